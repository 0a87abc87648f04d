// The five style commands on a headless main frame: the stored name in
// key 0, the ticks, what each look installs and what Gnome keeps, and the
// stored look applied when the frame is made.
#include "app/GnomePaintManager.h"
#include "app/ComposeView.h"
#include "app/MainFrm.h"
#include "app/MiscView.h"
#include "app/MsgListView.h"
#include "core/services/Config.h"
#include "platform/base/Path.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/OleControl.h"
#include "platform/mfc/Resource.h"
#include "platform/mfc/WinApp.h"
#include "res/resource.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TempDir.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/controls/caption/XTCaption.h"
#include "toolkit/controls/caption/XTCaptionTheme.h"
#include "toolkit/controls/statusbar/XTStatusBar.h"
#include "toolkit/controls/common/XTThemeManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const UINT kStyleIds[] = {ID_STYLE_DEFAULT, ID_STYLE_GNOME, ID_STYLE_OFFICE_XP, ID_STYLE_OFFICE_2003,
                          ID_STYLE_OFFICE_2000};

class StyleCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavrin::SetProgramFolder(tavrin::ProgramPath(m_dir.Path().string()));
        tavrin::ReloadConfig();
        AfxSetResourceHandle(::GetModuleHandle(nullptr));
        // As the application does at start: the browser panes host controls.
        AfxEnableControlContainer();
        ResetLooks();
    }
    void TearDown() override
    {
        CloseFrame();
        AfxSetResourceHandle(nullptr);
        tavrin::SetProgramFolder("");
        tavrin::ReloadConfig();
        ResetLooks();
    }
    static void ResetLooks()
    {
        CXTPPaintManager::SetCustomTheme(nullptr);
        XTGetThemeManager()->SetTheme(xtThemeDefault);
    }
    // The frame made as the program makes it, with key 0 stored first
    // (nullptr: the key absent).
    void Start(const char* lpszStored)
    {
        if (lpszStored)
            SetConfig(CFG_STYLE_CUR_STYLE, lpszStored);
        m_app.m_pMainWnd = nullptr;
        // As the application does before its frame: the panes hold browser controls.
        AfxEnableControlContainer();
        m_frame = new CMainFrame;
        CCreateContext context;
        ASSERT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
        m_app.m_pMainWnd = m_frame;
        m_hwnd = m_frame->m_hWnd;
    }
    void CloseFrame()
    {
        tavrin::test::DestroyMainFrame(m_hwnd);
        m_hwnd = nullptr;
        m_frame = nullptr;
        m_app.m_pMainWnd = nullptr;
    }
    // The style entries ticked as the menu would show them; none is ever disabled.
    std::vector<UINT> Ticked()
    {
        std::vector<UINT> ticked;
        for (UINT id : kStyleIds) {
            CTestCmdUI ui;
            ui.m_nID = id;
            ui.DoUpdate(m_frame, TRUE);
            EXPECT_TRUE(ui.m_bEnabled) << id;
            if (ui.m_bChecked)
                ticked.push_back(id);
        }
        return ticked;
    }
    void Command(UINT id) { m_frame->SendMessage(WM_COMMAND, id, 0); }
    // Null while the frame's status bar or caption is a plain control.
    CXTStatusBar* StatusBar() { return dynamic_cast<CXTStatusBar*>(&m_frame->m_wndStatusBar); }
    CXTCaption* Caption() { return dynamic_cast<CXTCaption*>(&m_frame->m_wndCaption); }
    // The frame's caption and the two pane captions.
    std::vector<CXTCaption*> Captions()
    {
        EXPECT_NE(m_frame->m_pMiscView, nullptr);
        EXPECT_NE(m_frame->m_pComposeView, nullptr);
        if (!m_frame->m_pMiscView || !m_frame->m_pComposeView)
            return {};
        return {&m_frame->m_wndCaption, &m_frame->m_pMiscView->m_wndCaption, &m_frame->m_pComposeView->m_wndCaption};
    }
    // The theme id the lists' tab control draws with; -1 without one.
    int TabTheme()
    {
        if (!m_frame->m_pListView)
            return -1;
        CXTThemeManagerStyle* pStyle = m_frame->m_pListView->m_wndTab.GetTheme();
        return pStyle ? pStyle->GetThemeID() : -1;
    }
    // What the three captions and the tab control show: the close buttons'
    // bits among 0x41, the captions' theme ids, whether each pane caption
    // draws the private plain-gradient Office 2003 look, the tab's theme.
    struct Looks {
        std::vector<DWORD> buttonBits;
        std::vector<int> captionThemes;
        std::vector<bool> paneGradient2003;
        int tabTheme;
        bool operator==(const Looks&) const = default;
    };
    Looks CurrentLooks()
    {
        Looks looks{{}, {}, {}, TabTheme()};
        const std::vector<CXTCaption*> captions = Captions();
        for (size_t i = 0; i < captions.size(); ++i) {
            looks.buttonBits.push_back(captions[i]->GetCaptionButton().GetXButtonStyle() & 0x41);
            CXTCaptionTheme* pTheme = captions[i]->GetCaptionTheme();
            looks.captionThemes.push_back(pTheme ? pTheme->GetThemeID() : -1);
            if (i > 0)
                looks.paneGradient2003.push_back(dynamic_cast<CXTCaptionThemeOffice2003*>(pTheme) &&
                                                 !static_cast<CXTCaptionThemeOffice2003*>(pTheme)->m_bGradient);
        }
        return looks;
    }

    tavrin::test::TempDir m_dir;
    CWinApp m_app;
    CMainFrame* m_frame = nullptr;
    HWND m_hwnd = nullptr;
};

} // namespace

TEST_F(StyleCommands, EachCommandStoresItsNameAndTicksOnlyItself)
{
    Start(nullptr);
    struct Case {
        UINT id;
        const char* stored;
        int paintTheme;
        int controlsTheme;
        BOOL statusThemed;
        DWORD buttonBits; // of the caption's close button, among 0x41
    };
    const Case cases[] = {
        {ID_STYLE_DEFAULT, "default", xtpThemeDefault, xtThemeOfficeXP, TRUE, 0x40},
        {ID_STYLE_OFFICE_2003, "Office 2003", xtpThemeOffice2003, xtThemeOffice2003, FALSE, 0x40},
        {ID_STYLE_OFFICE_XP, "Office XP", xtpThemeOfficeXP, xtThemeOfficeXP, TRUE, 0x40},
        {ID_STYLE_OFFICE_2000, "Office 2000", xtpThemeOffice2000, xtThemeOfficeXP, TRUE, 0x01},
        // Gnome changes the paint theme only: the rest stays as Office 2000 set it.
        {ID_STYLE_GNOME, "Gnome", xtpThemeCustom, xtThemeOfficeXP, TRUE, 0x01},
    };
    for (const Case& c : cases) {
        Command(c.id);
        EXPECT_EQ(GetConfig(CFG_STYLE_CUR_STYLE), c.stored) << c.id;
        EXPECT_EQ(Ticked(), std::vector<UINT>{c.id});
        CXTPPaintManager* pManager = XTPPaintManager();
        ASSERT_NE(pManager, nullptr) << c.id;
        EXPECT_EQ(pManager->GetCurrentTheme(), c.paintTheme) << c.id;
        EXPECT_EQ(dynamic_cast<CGnomePaintManager*>(pManager) != nullptr, c.id == ID_STYLE_GNOME) << c.id;
        EXPECT_TRUE(pManager->GetIconsInfo()->bUseDisabledIcons) << c.id;
        EXPECT_FALSE(pManager->GetIconsInfo()->bIconsWithShadow) << c.id;
        EXPECT_EQ(XTGetThemeManager()->GetTheme(), c.controlsTheme) << c.id;
        if (CXTStatusBar* pBar = StatusBar()) {
            EXPECT_EQ(pBar->IsThemedPaint(), c.statusThemed) << c.id;
        }
        // The frame's caption, both pane captions and the lists' tabs follow.
        const Looks looks = CurrentLooks();
        EXPECT_EQ(looks.buttonBits, std::vector<DWORD>(3, c.buttonBits)) << c.id;
        EXPECT_EQ(looks.captionThemes, std::vector<int>(3, c.controlsTheme)) << c.id;
        EXPECT_EQ(looks.paneGradient2003, std::vector<bool>(2, c.id == ID_STYLE_OFFICE_2003))
            << c.id;
        EXPECT_EQ(looks.tabTheme, c.controlsTheme) << c.id;
        // Written at once: a fresh read of the file agrees.
        tavrin::ReloadConfig();
        EXPECT_EQ(GetConfig(CFG_STYLE_CUR_STYLE), c.stored) << c.id;
    }
}

TEST_F(StyleCommands, GnomeAfterOffice2003KeepsTheControlsAndThePlainStatusBar)
{
    Start(nullptr);
    Command(ID_STYLE_OFFICE_2003);
    Command(ID_STYLE_GNOME);
    EXPECT_NE(dynamic_cast<CGnomePaintManager*>(XTPPaintManager()), nullptr);
    EXPECT_EQ(XTGetThemeManager()->GetTheme(), xtThemeOffice2003);
    if (CXTStatusBar* pBar = StatusBar()) {
        EXPECT_FALSE(pBar->IsThemedPaint()) << "the Gnome grip waits for another style";
    }
    EXPECT_EQ(CurrentLooks().paneGradient2003, std::vector<bool>(2, true)) << "the gradient pane captions stay";
    Command(ID_STYLE_DEFAULT);
    EXPECT_EQ(XTGetThemeManager()->GetTheme(), xtThemeOfficeXP);
    if (CXTStatusBar* pBar = StatusBar()) {
        EXPECT_TRUE(pBar->IsThemedPaint());
    }
}

TEST_F(StyleCommands, TheStoredStyleIsAppliedWhenTheFrameIsMade)
{
    struct Case {
        const char* stored; // nullptr: key 0 absent
        int paintTheme;
        std::vector<UINT> ticked;
        int controlsTheme;
    };
    const Case cases[] = {
        {nullptr, xtpThemeOfficeXP, {ID_STYLE_OFFICE_XP}, xtThemeOfficeXP},
        {"Office XP", xtpThemeOfficeXP, {ID_STYLE_OFFICE_XP}, xtThemeOfficeXP},
        {"Office 2003", xtpThemeOffice2003, {ID_STYLE_OFFICE_2003}, xtThemeOffice2003},
        {"Office 2000", xtpThemeOffice2000, {ID_STYLE_OFFICE_2000}, xtThemeOfficeXP},
        {"default", xtpThemeDefault, {ID_STYLE_DEFAULT}, xtThemeOfficeXP},
        // Names are compared exactly: another case or text is the default look with no tick.
        {"office xp", xtpThemeDefault, {}, xtThemeOfficeXP},
        {"Gnome ", xtpThemeDefault, {}, xtThemeOfficeXP},
        {"默认", xtpThemeDefault, {}, xtThemeOfficeXP},
        // Gnome puts its paint manager over a fresh start's look.
        {"Gnome", xtpThemeCustom, {ID_STYLE_GNOME}, xtThemeOfficeXP},
    };
    for (const Case& c : cases) {
        const char* name = c.stored ? c.stored : "(absent)";
        ResetLooks();
        Start(c.stored);
        CXTPPaintManager* pManager = XTPPaintManager();
        ASSERT_NE(pManager, nullptr) << name;
        EXPECT_EQ(pManager->GetCurrentTheme(), c.paintTheme) << name;
        EXPECT_EQ(Ticked(), c.ticked) << name;
        EXPECT_EQ(XTGetThemeManager()->GetTheme(), c.controlsTheme) << name;
        const bool gnome = c.paintTheme == xtpThemeCustom;
        EXPECT_EQ(dynamic_cast<CGnomePaintManager*>(pManager) != nullptr, gnome) << name;
        // The frame sets the icon options once its bars exist, whatever the look.
        EXPECT_TRUE(pManager->GetIconsInfo()->bUseDisabledIcons) << name;
        EXPECT_FALSE(pManager->GetIconsInfo()->bIconsWithShadow) << name;
        // Start-up stores nothing.
        EXPECT_EQ(GetConfig(CFG_STYLE_CUR_STYLE), c.stored ? c.stored : "Office XP") << name;
        CloseFrame();
    }
}

TEST_F(StyleCommands, AStoredLookDrawsAsTheSameLookChosenAfterAFreshStart)
{
    struct Case {
        UINT id;
        const char* stored;
    };
    const Case cases[] = {{ID_STYLE_DEFAULT, "default"},
                          {ID_STYLE_GNOME, "Gnome"},
                          {ID_STYLE_OFFICE_XP, "Office XP"},
                          {ID_STYLE_OFFICE_2003, "Office 2003"},
                          {ID_STYLE_OFFICE_2000, "Office 2000"}};
    for (const Case& c : cases) {
        ResetLooks();
        Start(nullptr);
        Command(c.id);
        const Looks chosen = CurrentLooks();
        const int chosenControls = XTGetThemeManager()->GetTheme();
        const BOOL chosenStatus = StatusBar() ? StatusBar()->IsThemedPaint() : FALSE;
        CloseFrame();

        ResetLooks();
        Start(c.stored);
        EXPECT_EQ(CurrentLooks(), chosen) << c.stored;
        EXPECT_EQ(XTGetThemeManager()->GetTheme(), chosenControls) << c.stored;
        EXPECT_EQ(StatusBar() ? StatusBar()->IsThemedPaint() : FALSE, chosenStatus) << c.stored;
        CloseFrame();
    }
}
