// The command-bars manager and its frame: what the frame's messages do
// before the frame sees them, and how the bars' notifications reach the
// frame's message map.
#include "ToolkitTestSupport.h"

#include "tests/toolkit/CommandBarTestSupport.h"
#include "tests/toolkit/ControlTestHost.h"

#include "platform/mfc/WinApp.h"
#include "platform/win/SystemProfile.h"
#include "platform/win/User.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/bars/XTPCommandBarsFrame.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/input/XTPHookManager.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/input/XTPKeyboardManager.h"
#include "toolkit/controls/common/XTColorManager.h"

#include <functional>
#include <vector>

using tavrin::test::ScopedTestTheme;
using tavrin::test::TestBar;

namespace {

// Tests the command-bars manager together with its frame. CTestFrame counts layouts and records,
// through its message map, the search box's notifications and the commands in 57600–57700. The
// fixture creates that frame, gives it a manager through InitCommandBars, and shows it without
// activating it. Notify sends a NotifyRecord with kWmBarControlNotify, the way a bar control
// reports to the frame. Other tests fill a manager by hand with CListedBars and CRecordingBar to
// follow hidden commands, tracking mode, layout requests, colour changes and the mouse-wheel hook.
constexpr UINT kSearchBox = 32928;
constexpr UINT kWmBarControlNotify = 0x052D;

// An NMHDR followed by a control pointer. Notify leaves the pointer null and fills only the header
// that is routed.
struct NotifyRecord {
    NMHDR hdr;
    void* pControl;
};

class CTestFrame : public CXTPCommandBarsFrame {
public:
    int m_nLayouts = 0;
    int m_nSearches = 0;
    std::vector<UINT> m_commands;
    // The value OnSearch writes to *pResult. It starts at 1, so the notification counts as
    // handled.
    LRESULT m_searchResult = 1;

    // Counts each call, then calls the base, so the real layout still happens.
    void RecalcLayout(BOOL bNotify = TRUE) override
    {
        ++m_nLayouts;
        CXTPCommandBarsFrame::RecalcLayout(bNotify);
    }
    // The message map sends only code 100 from kSearchBox here, and the check confirms no other
    // code arrives.
    void OnSearch(NMHDR* pNMHDR, LRESULT* pResult)
    {
        EXPECT_EQ(pNMHDR->code, 100u);
        ++m_nSearches;
        *pResult = m_searchResult;
    }
    // Returning TRUE marks the command as handled for the ON_COMMAND_EX_RANGE entry; every ID from
    // 57600 to 57700 is recorded.
    BOOL OnAnyCommand(UINT nID)
    {
        m_commands.push_back(nID);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestFrame, CXTPCommandBarsFrame)
    ON_NOTIFY(100, kSearchBox, OnSearch)
    ON_COMMAND_EX_RANGE(57600, 57700, OnAnyCommand)
END_MESSAGE_MAP()

// A frame that offers the Customize command.
class CCustomizingFrame : public CXTPCommandBarsFrame {
public:
    // The body is empty because only the presence of this handler in the message map matters when
    // the manager asks whether customizing is available.
    void OnCustomize() {}
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCustomizingFrame, CXTPCommandBarsFrame)
    ON_COMMAND(35001, OnCustomize)
END_MESSAGE_MAP()

class CCountingPaintManager : public tavrin::test::TestPaintManager {
public:
    int m_nRefreshes = 0;
    void RefreshMetrics() override
    {
        ++m_nRefreshes;
        TestPaintManager::RefreshMetrics();
    }
};

class WheelSink : public CXTPHookSink {
public:
    // The keyboard manager hands its sinks no window handle, which the check asserts. Returning 1
    // consumes the message, so PreTranslateMessage reports it as handled.
    int OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM&, LRESULT&) override
    {
        EXPECT_EQ(hWnd, nullptr);
        m_messages.push_back(nMessage);
        m_wParams.push_back(wParam);
        return 1;
    }
    std::vector<UINT> m_messages;
    std::vector<WPARAM> m_wParams;
};

class CommandBarsTest : public tavrin::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        m_pFrame = new CTestFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
        m_hFrame = m_pFrame->m_hWnd;
        // The frame handle is kept apart from the pointer, so TearDown checks the window itself
        // and skips a window that a test has already destroyed.
        ASSERT_TRUE(m_pFrame->InitCommandBars(RUNTIME_CLASS(CXTPCommandBars)));
        m_pFrame->ShowWindow(SW_SHOWNA);
    }
    void TearDown() override
    {
        if (::IsWindow(m_hFrame))
            ::DestroyWindow(m_hFrame);
        ToolkitTest::TearDown();
    }
    // Builds a record with no source window, idFrom nID and code nCode; the wParam also carries
    // the ID.
    LRESULT Notify(UINT nID, UINT nCode)
    {
        NotifyRecord record{{nullptr, nID, nCode}, nullptr};
        return m_pFrame->SendMessage(kWmBarControlNotify, nID, reinterpret_cast<LPARAM>(&record));
    }

    CWinApp m_app;
    CTestFrame* m_pFrame = nullptr;
    HWND m_hFrame = nullptr;
};

} // namespace

// IsCustomizeAvail follows whether the site's message map handles 35001. CTestFrame has no such
// entry, and CCustomizingFrame has one.
TEST_F(CommandBarsTest, TheSiteIsAskedOnceWhetherItCustomizes)
{
    EXPECT_EQ(m_pFrame->GetCommandBars()->GetSite(), m_pFrame);
    EXPECT_FALSE(m_pFrame->GetCommandBars()->IsCustomizeAvail());
    auto* pFrame = new CCustomizingFrame;
    ASSERT_TRUE(pFrame->Create(nullptr, "customizing", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100)));
    ASSERT_TRUE(pFrame->InitCommandBars(RUNTIME_CLASS(CXTPCommandBars)));
    EXPECT_TRUE(pFrame->GetCommandBars()->IsCustomizeAvail());
    pFrame->DestroyWindow();
    // Only the manager's class or one derived from it is made.
    EXPECT_FALSE(m_pFrame->InitCommandBars(RUNTIME_CLASS(CCmdTarget)));
}

TEST_F(CommandBarsTest, ExecutedNotificationsReachTheMessageMapAsChildNotifications)
{
    // The search box's handler answers 1: handled, so no command follows.
    EXPECT_EQ(Notify(kSearchBox, 100), 1);
    EXPECT_EQ(m_pFrame->m_nSearches, 1);
    m_pFrame->m_searchResult = 0;
    EXPECT_EQ(Notify(kSearchBox, 100), 0);
    EXPECT_EQ(m_pFrame->m_nSearches, 2);
    // Another control or another code finds no handler; commands are not
    // notifications.
    EXPECT_EQ(Notify(kSearchBox + 1, 100), 0);
    EXPECT_EQ(Notify(kSearchBox, 101), 0);
    // With lParam 0 there is no header to read, so the message returns 0 and no handler runs.
    EXPECT_EQ(m_pFrame->SendMessage(kWmBarControlNotify, kSearchBox, 0), 0) << "no record: nothing to route";
    EXPECT_EQ(m_pFrame->m_nSearches, 2);
    EXPECT_TRUE(m_pFrame->m_commands.empty());
    // Other messages still reach the frame's own handling.
    m_pFrame->SendMessage(WM_COMMAND, 57600);
    EXPECT_EQ(m_pFrame->m_commands, (std::vector<UINT>{57600}));
}

TEST_F(CommandBarsTest, AColourChangeRefreshesColoursAndLaysTheFrameOutOnce)
{
    // The manager's own paint manager counts its metric refreshes.
    auto* pPaintManager = new CCountingPaintManager;
    // The manager takes both the paint manager and the image manager made here; the test does not
    // delete them.
    m_pFrame->GetCommandBars()->SetPaintManager(pPaintManager);
    // Its own image manager holds a copy scaled from a 16-pixel icon, made
    // with the old colours.
    auto* pImageManager = new CXTPImageManager;
    m_pFrame->GetCommandBars()->SetImageManager(pImageManager);
    HICON hIcon = tavrin::test::MakeSolidIcon(16, 16, RGB(64, 128, 192));
    ASSERT_TRUE(pImageManager->SetIcon(CXTPImageManagerIconHandle(hIcon), 5, CSize(16, 16)));
    ::DestroyIcon(hIcon);
    ASSERT_TRUE(pImageManager->GetImage(5, 20));
    ASSERT_TRUE(pImageManager->GetIconSet(5)->GetIcon(20, FALSE));
    // A toolkit colour derived from the face colour when the colours are refreshed.
    const int derived = 30;
    const COLORREF before = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF derivedBefore = XTGetColorManager()->GetColor(derived);
    const INT index = COLOR_BTNFACE;
    const COLORREF changed = RGB(10, 200, 30);
    m_pFrame->m_nLayouts = 0;
    // The change is sent to every top-level window, the frame among them.
    ::SetSysColors(1, &index, &changed);
    // One colour change gives exactly one frame layout and one metrics refresh.
    EXPECT_EQ(m_pFrame->m_nLayouts, 1);
    EXPECT_EQ(pPaintManager->m_nRefreshes, 1);
    EXPECT_FALSE(pImageManager->GetIconSet(5)->GetIcon(20, FALSE)) << "the images made from icons are made again";
    EXPECT_TRUE(pImageManager->GetIconSet(5)->GetIcon(16, FALSE)) << "the icon itself stays";
    const COLORREF derivedAfter = XTGetColorManager()->GetColor(derived);
    EXPECT_NE(derivedAfter, derivedBefore);
    ::ValidateRect(m_hFrame, nullptr);
    m_pFrame->m_nLayouts = 0;
    m_pFrame->SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(m_pFrame->m_nLayouts, 1);
    RECT update;
    EXPECT_TRUE(::GetUpdateRect(m_hFrame, &update, FALSE)) << "the frame is redrawn";
    // A setting change lays out again and keeps the colours.
    ASSERT_TRUE(pImageManager->GetImage(5, 20));
    m_pFrame->m_nLayouts = 0;
    m_pFrame->SendMessage(WM_SETTINGCHANGE);
    EXPECT_EQ(m_pFrame->m_nLayouts, 1);
    // Each of the three messages refreshes the metrics once: the broadcast colour change, the
    // direct WM_SYSCOLORCHANGE and WM_SETTINGCHANGE.
    EXPECT_EQ(pPaintManager->m_nRefreshes, 3);
    EXPECT_TRUE(pImageManager->GetIconSet(5)->GetIcon(20, FALSE)) << "a setting change keeps the images";
    ::SetSysColors(1, &index, &before);
    EXPECT_EQ(XTGetColorManager()->GetColor(derived), derivedBefore);
}

TEST_F(CommandBarsTest, TheMouseWheelGoesToAKeyboardSink)
{
    MSG wheel{m_hFrame, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, 0, {0, 0}};
    // With no sink hooked, the frame does not consume the wheel message.
    EXPECT_FALSE(m_pFrame->PreTranslateMessage(&wheel));
    WheelSink sink;
    XTPKeyboardManager()->HookKeyboard(&sink);
    EXPECT_TRUE(m_pFrame->PreTranslateMessage(&wheel));
    // The sink is a local object, so it is unhooked before it goes out of scope.
    XTPKeyboardManager()->UnhookKeyboard(&sink);
    EXPECT_EQ(sink.m_messages, (std::vector<UINT>{WM_MOUSEWHEEL}));
    EXPECT_EQ(sink.m_wParams, (std::vector<WPARAM>{MAKEWPARAM(0, 120)}));
}

namespace {

// A manager whose bar list a test fills by hand, as the bar makers do.
class CListedBars : public CXTPCommandBars {
public:
    // Sets the bar's manager, then lists the bar. The manager releases the listed bars when it is
    // released itself.
    void Adopt(CXTPCommandBar* pBar)
    {
        pBar->SetCommandBars(this);
        m_barList.push_back(pBar);
    }
};

// A bar that records what the manager asks of it.
class CRecordingBar : public TestBar {
public:
    BOOL m_bVisible = TRUE;
    int m_nRecalcs = 0;
    int m_nUpdates = 0;
    // Lets a test call back into the manager while that manager is laying out its bars.
    std::function<void()> m_onRecalc;
    BOOL IsVisible() const override { return m_bVisible; }
    void SetVisible(BOOL bVisible) override { m_bVisible = bVisible; }
    void OnRecalcLayout() override
    {
        ++m_nRecalcs;
        if (m_onRecalc)
            m_onRecalc();
    }
    void OnUpdateCmdUI(BOOL, BOOL) override { ++m_nUpdates; }
};

} // namespace

TEST_F(CommandBarsTest, HiddenCommandsAndPopupsOfHiddenItems)
{
    ScopedTestTheme theme;
    CXTPCommandBars* pBars = m_pFrame->GetCommandBars();
    CXTPCommandBarsOptions* pOptions = pBars->GetOptions();
    pOptions->m_mapHiddenCommands.SetAt(100, TRUE);
    pOptions->m_mapHiddenCommands.SetAt(101, TRUE);

    auto* pBar = new TestBar;
    pBar->SetCommandBars(pBars);
    CXTPControls* pControls = pBar->GetControls();
    CXTPControl* pHidden = pControls->Add(xtpControlButton, 100);
    CXTPControl* pShown = pControls->Add(xtpControlButton, 200);
    // Adds a popup holding buttons with the given IDs. When withBar is false, the popup's bar is
    // removed, leaving a popup with no bar at all.
    auto MakePopup = [&](std::vector<int> ids, bool withBar) {
        CXTPControl* pPopup = pControls->Add(xtpControlPopup, 0);
        CXTPCommandBar* pPopupBar = pPopup->GetCommandBar();
        if (!withBar) {
            static_cast<CXTPControlPopup*>(pPopup)->SetCommandBar(nullptr);
            return pPopup;
        }
        for (int id : ids)
            pPopupBar->GetControls()->Add(xtpControlButton, id);
        return pPopup;
    };
    CXTPControl* pAllHidden = MakePopup({100, 101}, true);
    CXTPControl* pOneShown = MakePopup({100, 200}, true);
    CXTPControl* pEmpty = MakePopup({}, true);
    CXTPControl* pNoBar = MakePopup({}, false);
    CXTPControl* pNested = pControls->Add(xtpControlPopup, 0);
    // The clone of pAllHidden goes inside another popup, so hiding has to look through two levels.
    pNested->GetCommandBar()->GetControls()->AddClone(pAllHidden, -1, TRUE);

    struct Case {
        const char* name;
        CXTPControl* control;
        bool autoHide;
        bool hidden;
    };
    // A popup is hidden only when auto-hide is on and its bar has at least one item, all of them
    // hidden. An empty popup or a popup with no bar stays shown.
    const Case cases[] = {
        {"hidden command", pHidden, true, true},
        {"shown command", pShown, true, false},
        {"popup of hidden items", pAllHidden, true, true},
        {"popup of hidden items, no auto-hide", pAllHidden, false, false},
        {"popup with a shown item", pOneShown, true, false},
        {"empty popup", pEmpty, true, false},
        {"popup without a bar", pNoBar, true, false},
        {"popup of a popup of hidden items", pNested, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pOptions->bAutoHideUnusedPopups = c.autoHide;
        EXPECT_EQ(pBars->IsControlHidden(c.control) != FALSE, c.hidden);
    }
    // Once used, a hidden command shows, and so does its popup.
    pOptions->bAutoHideUnusedPopups = TRUE;
    // 101 now shows, so pAllHidden has a shown item and is no longer hidden, while 100 stays
    // hidden.
    pBars->SetCommandUsed(101);
    EXPECT_FALSE(pBars->IsCommandHidden(101));
    EXPECT_TRUE(pBars->IsCommandHidden(100));
    EXPECT_FALSE(pBars->IsControlHidden(pAllHidden));
    pBar->InternalRelease();
}

TEST_F(CommandBarsTest, ToggleVisibleIgnoresAnIndexThatNamesNoBar)
{
    auto* pBars = new CListedBars;
    auto* pBar = new CRecordingBar;
    pBars->Adopt(pBar);
    // With one bar only index 0 is valid, so 1 and -1 change nothing.
    pBars->ToggleVisible(1);
    pBars->ToggleVisible(-1);
    EXPECT_TRUE(pBar->m_bVisible);
    pBars->ToggleVisible(0);
    EXPECT_FALSE(pBar->m_bVisible);
    pBars->ToggleVisible(0);
    EXPECT_TRUE(pBar->m_bVisible);
    EXPECT_EQ(pBars->GetAt(0), pBar);
    EXPECT_EQ(pBars->GetAt(1), nullptr);
    pBar->SetBarID(176);
    // GetToolBar searches by bar ID, not by position, so ID 0 matches nothing here.
    EXPECT_EQ(pBars->GetToolBar(176), pBar);
    EXPECT_EQ(pBars->GetToolBar(0), nullptr);
    pBars->InternalRelease(); // releases the bar too
}

TEST_F(CommandBarsTest, RedrawCommandBarsLaysOutVisibleBarsThenTheFrameOnce)
{
    auto* pBars = new CListedBars;
    pBars->SetSite(m_pFrame);
    auto* pShown = new CRecordingBar;
    auto* pHidden = new CRecordingBar;
    pHidden->m_bVisible = FALSE;
    pBars->Adopt(pShown);
    pBars->Adopt(pHidden);
    // A bar that asks for a frame layout while the bars are laid out.
    pShown->m_onRecalc = [&] { pBars->RecalcFrameLayout(); };
    m_pFrame->m_nLayouts = 0;
    pBars->RedrawCommandBars();
    EXPECT_EQ(pShown->m_nRecalcs, 1);
    EXPECT_EQ(pHidden->m_nRecalcs, 0);
    EXPECT_EQ(m_pFrame->m_nLayouts, 1);
    // Outside the redraw a request lays out at once, or at the next idle time.
    pBars->RecalcFrameLayout();
    EXPECT_EQ(m_pFrame->m_nLayouts, 2);
    // The flags are cleared first, so the check below sees only the flag set by the delayed
    // request.
    m_pFrame->m_nIdleFlags = 0;
    pBars->RecalcFrameLayout(TRUE);
    EXPECT_EQ(m_pFrame->m_nLayouts, 2);
    EXPECT_TRUE(m_pFrame->m_nIdleFlags & CFrameWnd::idleLayout);
    // The idle pass reaches the floating bars only.
    pHidden->m_barPosition = xtpBarFloating;
    pBars->OnFrameWndMsg(WM_IDLEUPDATECMDUI, TRUE, 0, nullptr);
    EXPECT_EQ(pShown->m_nUpdates, 0);
    EXPECT_EQ(pHidden->m_nUpdates, 1);
    pBars->InternalRelease();
}

TEST_F(CommandBarsTest, ContextMenusAndSystemKeyReleasesWaitWhileABarTracks)
{
    ScopedTestTheme theme;
    auto* pBar = new TestBar;
    pBar->GetControls()->Add(xtpControlButton, 57600);
    ASSERT_TRUE(pBar->CreateIn(m_pFrame, CRect(0, 0, 200, 26)));
    MSG contextMenu{m_hFrame, WM_CONTEXTMENU, 0, 0, 0, {0, 0}};
    MSG sysKeyUp{m_hFrame, WM_SYSKEYUP, VK_MENU, 0, 0, {0, 0}};
    EXPECT_FALSE(m_pFrame->PreTranslateMessage(&contextMenu));
    EXPECT_FALSE(m_pFrame->PreTranslateMessage(&sysKeyUp));
    // While a bar tracks, the frame consumes context menus and the release of the Alt key.
    pBar->SetTrackingMode(1, TRUE, TRUE);
    EXPECT_TRUE(m_pFrame->PreTranslateMessage(&contextMenu));
    EXPECT_TRUE(m_pFrame->PreTranslateMessage(&sysKeyUp));
    // Leaving the application, or a system command, ends the tracking.
    m_pFrame->SendMessage(WM_SYSCOMMAND, SC_KEYMENU);
    // SC_KEYMENU leaves the tracking in place, while leaving the application and SC_MINIMIZE both
    // end it.
    EXPECT_EQ(pBar->GetTrackingMode(), 1);
    m_pFrame->SendMessage(WM_ACTIVATEAPP, FALSE);
    EXPECT_EQ(pBar->GetTrackingMode(), 0);
    pBar->SetTrackingMode(1, TRUE, TRUE);
    m_pFrame->GetCommandBars()->OnFrameWndMsg(WM_SYSCOMMAND, SC_MINIMIZE, 0, nullptr);
    EXPECT_EQ(pBar->GetTrackingMode(), 0);
    pBar->InternalRelease();
}

TEST_F(CommandBarsTest, ARunningControlsNotificationHandledByTheFrameSendsNoCommand)
{
    ScopedTestTheme theme;
    auto* pBar = new TestBar;
    pBar->SetCommandBars(m_pFrame->GetCommandBars());
    CXTPControl* pSearch = pBar->GetControls()->Add(xtpControlButton, kSearchBox);
    CXTPControl* pOther = pBar->GetControls()->Add(xtpControlButton, 57601);
    ASSERT_TRUE(pBar->CreateIn(m_pFrame, CRect(0, 0, 200, 26)));
    // Executing the search control sends its notification to the frame. A result of 1 means
    // handled, so no command follows.
    pSearch->OnExecute();
    EXPECT_EQ(m_pFrame->m_nSearches, 1);
    EXPECT_TRUE(m_pFrame->m_commands.empty());
    m_pFrame->m_searchResult = 0;
    pSearch->OnExecute();
    EXPECT_EQ(m_pFrame->m_nSearches, 2);
    // When the handler answers 0, kSearchBox (32928) still gets no command because it lies outside
    // the 57600–57700 range, while 57601 inside it is recorded.
    EXPECT_TRUE(m_pFrame->m_commands.empty()) << "the search box has no command handler";
    pOther->OnExecute();
    EXPECT_EQ(m_pFrame->m_commands, (std::vector<UINT>{57601}));
    pBar->InternalRelease();
}
