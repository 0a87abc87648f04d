// The menu bar: made from a menu resource by the manager, driven by the
// mouse, the menu key (Alt alone, F10), arrows and Escape, and Alt+letter
// through the frame's message filter. Headless, input injected as the
// presenter injects it.
#include "ToolkitTestSupport.h"

#include "tests/toolkit/CommandBarTestSupport.h"
#include "tests/toolkit/MenuBarTestFrame.h"

#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/WindowPos.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/controls/XTPControlExt.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/bars/XTPDockBar.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/bars/XTPMenuBar.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"

#include <string>
#include <vector>

using tavrin::test::CMenuBarTestFrame;
using tavrin::test::ScopedTestTheme;
using tavrin::test::ScopedToolBarResources;
using tavrin::win::InjectKey;
using tavrin::win::InjectMouseButton;
using tavrin::win::InjectMouseMove;
using tavrin::win::MouseButton;

namespace {

class MenuBarTest : public tavrin::test::ToolkitTest {
protected:
    // Base setup runs first, then the toolbar resources and test theme. The pointer is parked at
    // (1200, 900), outside the (0,0)-(600,300) rectangle MakeFrame gives the frame, so no title
    // starts highlighted by hover.
    void SetUp() override
    {
        ToolkitTest::SetUp();
        m_pResources = new ScopedToolBarResources;
        m_pTheme = new ScopedTestTheme;
        InjectMouseMove(1200, 900);
        Pump();
    }
    void TearDown() override
    {
        // Any popup chain still tracked is dropped before its frame goes away. The frame is then
        // destroyed, and the theme and resources are deleted after it, the reverse of creation
        // order. IsWindow guards a frame whose window is already gone; deleting a null m_pFrame
        // does nothing.
        XTPMouseManager()->SendTrackLost();
        if (m_pFrame && ::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        delete m_pFrame;
        delete m_pTheme;
        delete m_pResources;
        Pump();
        ToolkitTest::TearDown();
    }
    // All message pumping goes through the test frame's Pump, so every helper drains the queue the
    // same way.
    static void Pump() { CMenuBarTestFrame::Pump(); }
    // A frame with its own menu, the fixture's accelerators, and the menu
    // bar from nMenu (none for 0).
    void MakeFrame(UINT nMenu = IDM_MAIN)
    {
        // ASSERT_TRUE inside this void helper only returns from MakeFrame, not from the test. The
        // test then runs on with a half-built frame and reports further failures.
        m_pFrame = new CMenuBarTestFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 300)));
        // The frame's own menu comes from IDM_TWO_F, not from the bar's resource. Keeping its
        // handle lets tests compare ::GetMenu and the bar's default menu against it.
        m_hOwnMenu = ::LoadMenuA(m_pResources->Module(), MAKEINTRESOURCEA(IDM_TWO_F));
        ::SetMenu(m_pFrame->m_hWnd, m_hOwnMenu);
        // Accelerators are loaded from IDM_MAIN; the shortcut texts shown in the menus are read
        // from this table.
        m_pFrame->m_hAccelTable = ::LoadAcceleratorsA(m_pResources->Module(), MAKEINTRESOURCEA(IDM_MAIN));
        // The options and SetMenu below go through Bars(), which only returns the frame's command
        // bars after this call.
        ASSERT_TRUE(m_pFrame->InitCommandBars(RUNTIME_CLASS(CXTPCommandBars)));
        // Menus show at once: an animation waits on the clock.
        Bars()->GetOptions()->animationType = xtpAnimateNone;
        // With nMenu 0 no menu bar is made and m_pMenuBar keeps its previous value, so Menu and
        // OpenMenu must not be used in that case.
        if (nMenu) {
            m_pMenuBar = Bars()->SetMenu("菜单条", nMenu);
            ASSERT_TRUE(m_pMenuBar);
        }
        // The frame is shown and laid out, then made foreground and focused so injected keys reach
        // it. Pump handles the resulting messages before the test starts.
        m_pFrame->ShowWindow(SW_SHOW);
        m_pFrame->RecalcLayout();
        ::SetForegroundWindow(m_pFrame->m_hWnd);
        ::SetFocus(m_pFrame->m_hWnd);
        Pump();
    }
    CXTPCommandBars* Bars() const { return m_pFrame->GetCommandBars(); }
    // nTitle must be a valid title index. The result is null for a title with no command bar.
    CXTPPopupBar* Menu(int nTitle) const
    {
        return static_cast<CXTPPopupBar*>(m_pMenuBar->GetControl(nTitle)->GetCommandBar());
    }
    // Which title's menu shows; -1 for none.
    int OpenMenu() const
    {
        // Returns the first title whose popup has a window and is visible. A popup with no window
        // counts as closed.
        for (int i = 0; i < m_pMenuBar->GetControlCount(); ++i)
            if (Menu(i) && Menu(i)->GetSafeHwnd() && Menu(i)->IsWindowVisible())
                return i;
        return -1;
    }
    // Modifiers are pressed in order, the key is tapped, then the modifiers are released in
    // reverse. Key('F', {VK_MENU}) sends Alt down, F down, F up, Alt up, and one Pump handles them
    // all.
    static void Key(UINT vk, std::vector<UINT> held = {})
    {
        for (UINT h : held)
            InjectKey(h, true);
        InjectKey(vk, true);
        InjectKey(vk, false);
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            InjectKey(*it, false);
        Pump();
    }
    // The centre of a control on screen.
    static CPoint Centre(CXTPControl* pControl)
    {
        // GetRect is in the parent bar's client coordinates; input injection takes screen
        // coordinates.
        CPoint pt = pControl->GetRect().CenterPoint();
        pControl->GetParent()->ClientToScreen(&pt);
        return pt;
    }
    // Every other click a few pixels aside: two clicks in a row are never a
    // double click.
    static void Click(CPoint pt)
    {
        // The counter is static, so it runs across all clicks and tests in the process: clicks
        // land at x+0, x+6, x+0 and so on. Pumping after each step lets every message be handled
        // before the next is sent.
        static int s_nClicks = 0;
        pt.x += (s_nClicks++ % 2) * 6;
        InjectMouseMove(pt.x, pt.y);
        Pump();
        InjectMouseButton(MouseButton::Left, true);
        Pump();
        InjectMouseButton(MouseButton::Left, false);
        Pump();
    }

    CWinApp m_app;
    // These are owned by the fixture and freed in TearDown.
    ScopedToolBarResources* m_pResources = nullptr;
    ScopedTestTheme* m_pTheme = nullptr;
    CMenuBarTestFrame* m_pFrame = nullptr;
    // Never deleted by the fixture; it is only a pointer to the bar SetMenu returned.
    CXTPMenuBar* m_pMenuBar = nullptr;
    HMENU m_hOwnMenu = nullptr;
};

// Hidden controls, such as placeholders, are skipped, so indices here are positions among visible
// controls only.
std::vector<std::string> Captions(CXTPCommandBar* pBar)
{
    std::vector<std::string> captions;
    for (int i = 0; i < pBar->GetControlCount(); ++i)
        if (pBar->GetControl(i)->IsVisible())
            captions.push_back(static_cast<LPCTSTR>(pBar->GetControl(i)->GetCaption()));
    return captions;
}

// The rows of a dock bar (its row array split at the breaks).
std::vector<std::vector<CXTPToolBar*>> Rows(CXTPDockBar* pDockBar)
{
    // A null entry in the row array marks a row break. A leading break or repeated breaks add no
    // empty row, and a trailing empty row is dropped. For example, [A, null, null, B, null] gives
    // {{A}} after the first break, then {{A},{B},{}}, which is trimmed to {{A},{B}}. An empty
    // array gives no rows.
    std::vector<std::vector<CXTPToolBar*>> rows(1);
    for (CXTPToolBar* pBar : pDockBar->GetRowArray()) {
        if (pBar)
            rows.back().push_back(pBar);
        else if (!rows.back().empty())
            rows.emplace_back();
    }
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

} // namespace

TEST_F(MenuBarTest, SetMenuDocksTheBarOnItsOwnTopRowAndTakesTheFramesMenu)
{
    MakeFrame();
    // The toolbar is added after the menu bar exists, so the checks below show where each one
    // lands.
    CXTPToolBar* pToolBar = Bars()->Add("标准", xtpBarTop);
    ASSERT_TRUE(pToolBar && pToolBar->LoadToolBar(IDT_STANDARD));
    // Layout runs again so the window rects compared below reflect the docking.
    m_pFrame->RecalcLayout();

    EXPECT_EQ(Bars()->GetMenuBar(), m_pMenuBar);
    EXPECT_EQ(Bars()->GetAt(0), m_pMenuBar);
    EXPECT_EQ(m_pMenuBar->GetType(), xtpBarTypeMenuBar);
    EXPECT_EQ(m_pMenuBar->GetBarID(), 1u);
    EXPECT_EQ(m_pMenuBar->GetFlags(), 0x5Fu);
    EXPECT_EQ(m_pMenuBar->GetPosition(), xtpBarTop);
    EXPECT_EQ(std::string(m_pMenuBar->GetTitle()), "菜单条");
    EXPECT_EQ(m_pMenuBar->GetMenuResource(), UINT(IDM_MAIN));
    EXPECT_EQ(m_pMenuBar->GetCurrentMenuResource(), UINT(IDM_MAIN));
    // Alone on the first row of the top dock bar; the toolbar on the next.
    CXTPDockBar* pTop = Bars()->GetDockBar(xtpBarTop);
    ASSERT_EQ(m_pMenuBar->GetDockBar(), pTop);
    EXPECT_EQ(Rows(pTop), (std::vector<std::vector<CXTPToolBar*>>{{m_pMenuBar}, {pToolBar}}));
    CRect rcMenu, rcTool;
    m_pMenuBar->GetWindowRect(&rcMenu);
    pToolBar->GetWindowRect(&rcTool);
    // The menu bar's rectangle ends at or above the toolbar's top.
    EXPECT_LE(rcMenu.bottom, rcTool.top);

    // The titles, each a popup filled from its submenu.
    EXPECT_EQ(Captions(m_pMenuBar), (std::vector<std::string>{"文件(&F)", "帐号(A)", "视图(&V)"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(m_pMenuBar->GetControl(i)->IsKindOf(RUNTIME_CLASS(CXTPControlPopup))) << i;
        EXPECT_TRUE(Menu(i)) << i;
    }
    // The separator in the resource adds no control of its own: the File menu holds two items and
    // marks the second as beginning a group.
    EXPECT_EQ(Menu(0)->GetControlCount(), 2);
    EXPECT_TRUE(Menu(0)->GetControl(1)->GetBeginGroup()) << "the separator starts a group";
    // The frame's own menu is gone from it and kept by the bar.
    EXPECT_EQ(::GetMenu(m_pFrame->m_hWnd), nullptr);
    EXPECT_EQ(m_pMenuBar->GetDefaultMenu(), m_hOwnMenu);
    // The initial set is recorded.
    ASSERT_TRUE(m_pMenuBar->GetControls()->GetOriginalControls());
    // The three titles are recorded as the bar's original controls.
    EXPECT_EQ(m_pMenuBar->GetControls()->GetOriginalControls()->GetCount(), 3);
    // The system commands' glyphs are registered.
    for (UINT nCommand : {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE})
        EXPECT_TRUE(Bars()->GetImageManager()->GetImage(nCommand, 16)) << nCommand;
}

TEST_F(MenuBarTest, AMenuThatCannotBeLoadedLeavesNothingBehind)
{
    // No menu bar is made, so the failing SetMenu below is the only attempt.
    MakeFrame(0);
    CXTPToolBar* pToolBar = Bars()->Add("标准", xtpBarTop);
    ASSERT_TRUE(pToolBar && pToolBar->LoadToolBar(IDT_STANDARD));
    EXPECT_EQ(Bars()->SetMenu("菜单条", IDM_MISSING), nullptr);
    EXPECT_EQ(Bars()->GetMenuBar(), nullptr);
    // Only the toolbar remains in the command bars list.
    EXPECT_EQ(Bars()->GetCount(), 1);
    CXTPDockBar* pTop = Bars()->GetDockBar(xtpBarTop);
    EXPECT_EQ(Rows(pTop), (std::vector<std::vector<CXTPToolBar*>>{{pToolBar}}));
    EXPECT_EQ(::GetMenu(m_pFrame->m_hWnd), m_hOwnMenu) << "the frame keeps its menu";
    // Laid out again after a resize, the row holds only the live toolbar.
    m_pFrame->SetWindowPos(nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_pFrame->RecalcLayout();
    CRect rcTool, rcDock;
    pToolBar->GetWindowRect(&rcTool);
    pTop->GetWindowRect(&rcDock);
    EXPECT_TRUE(rcDock.PtInRect(rcTool.TopLeft()));
    // A dock bar shorter than two toolbar heights can hold only one row.
    EXPECT_LT(rcDock.Height(), 2 * rcTool.Height()) << "one row only";
}

TEST_F(MenuBarTest, TheMenuKeySelectsTheFirstTitle)
{
    MakeFrame();
    struct Case {
        const char* name;
        UINT key;
        std::vector<UINT> held;
        bool tracks;
    };
    // Alt alone and F10 enter tracking on the first title. F10 with Shift or Ctrl does not.
    const Case cases[] = {
        {"Alt alone", VK_MENU, {}, true},
        {"F10", VK_F10, {}, true},
        {"Shift+F10", VK_F10, {VK_SHIFT}, false},
        {"Ctrl+F10", VK_F10, {VK_CONTROL}, false},
    };
    for (const Case& c : cases) {
        // Each case ends with Escape and checks that tracking is off, so the next case starts from
        // the same state.
        Key(c.key, c.held);
        // The tracking mode is a number, not a bool, so it is compared with zero.
        EXPECT_EQ(m_pMenuBar->GetTrackingMode() != 0, c.tracks) << c.name;
        EXPECT_EQ(m_pMenuBar->GetSelectedIndex(), c.tracks ? 0 : -1) << c.name;
        EXPECT_EQ(OpenMenu(), -1) << c.name << ": nothing opens";
        Key(VK_ESCAPE);
        EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0) << c.name;
        EXPECT_EQ(m_pMenuBar->GetSelectedIndex(), -1) << c.name;
    }
    // A hidden bar leaves the key to the frame.
    m_pMenuBar->SetVisible(FALSE);
    Key(VK_F10);
    EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0);
}

TEST_F(MenuBarTest, ArrowsAndEscapeWalkTitlesMenusAndSubmenus)
{
    MakeFrame();
    Key(VK_F10);
    ASSERT_EQ(m_pMenuBar->GetSelectedIndex(), 0);
    // Moving from title 0: Right gives 1, Left gives 0, Left again wraps to 2, and Right from 2
    // wraps back to 0.
    Key(VK_RIGHT);
    EXPECT_EQ(m_pMenuBar->GetSelectedIndex(), 1);
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_EQ(m_pMenuBar->GetSelectedIndex(), 2) << "wraps to the last title";
    Key(VK_RIGHT);
    EXPECT_EQ(m_pMenuBar->GetSelectedIndex(), 0);

    // Down opens the selected title's menu with its first item selected.
    Key(VK_DOWN);
    ASSERT_EQ(OpenMenu(), 0);
    EXPECT_EQ(Menu(0)->GetSelectedIndex(), 0);
    // Menu(0) has two controls, so index 1 is the item after the separator and the last one.
    Key(VK_DOWN);
    EXPECT_EQ(Menu(0)->GetSelectedIndex(), 1) << "the separator is passed";
    // Right in a menu without a submenu moves to the next title's menu.
    Key(VK_RIGHT);
    ASSERT_EQ(OpenMenu(), 1);
    EXPECT_EQ(m_pMenuBar->GetSelectedIndex(), 1);
    EXPECT_EQ(Menu(1)->GetSelectedIndex(), 0);
    // Down to the submenu item, Right opens it, Left closes it.
    Key(VK_DOWN);
    ASSERT_EQ(Menu(1)->GetSelectedIndex(), 1);
    Key(VK_RIGHT);
    // Item 1 of title 1 carries its own popup, the submenu checked here.
    auto* pSub = static_cast<CXTPPopupBar*>(Menu(1)->GetControl(1)->GetCommandBar());
    ASSERT_TRUE(pSub && pSub->GetSafeHwnd() && pSub->IsWindowVisible());
    EXPECT_EQ(pSub->GetSelectedIndex(), 0);
    // Left closes only the submenu. The parent menu stays open with the submenu item still
    // selected.
    Key(VK_LEFT);
    EXPECT_FALSE(pSub->GetSafeHwnd() && pSub->IsWindowVisible());
    EXPECT_EQ(OpenMenu(), 1);
    EXPECT_EQ(Menu(1)->GetSelectedIndex(), 1);
    // Escape closes one level at a time: submenu, menu, then the bar.
    Key(VK_RIGHT);
    ASSERT_TRUE(pSub->GetSafeHwnd() && pSub->IsWindowVisible());
    Key(VK_ESCAPE);
    EXPECT_FALSE(pSub->GetSafeHwnd() && pSub->IsWindowVisible());
    EXPECT_EQ(OpenMenu(), 1);
    Key(VK_ESCAPE);
    EXPECT_EQ(OpenMenu(), -1);
    EXPECT_NE(m_pMenuBar->GetTrackingMode(), 0);
    EXPECT_EQ(m_pMenuBar->GetSelectedIndex(), 1) << "the title stays selected";
    Key(VK_ESCAPE);
    EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0);
    EXPECT_EQ(m_pMenuBar->GetSelectedIndex(), -1);
    // Closing by Escape ran no command.
    EXPECT_TRUE(m_pFrame->m_commands.empty());

    // Return on an item runs it on the frame and closes the chain.
    Key(VK_F10);
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{ID_MB_EXIT});
    EXPECT_EQ(OpenMenu(), -1);
    EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0);
    // No popup remains tracked by the mouse manager.
    EXPECT_EQ(XTPMouseManager()->GetTrackedCount(), 0);
}

TEST_F(MenuBarTest, ShortcutTextsComeFromTheFramesAcceleratorTable)
{
    MakeFrame();
    // Alt selects title 0, Left wraps to title 2, and Down opens that menu.
    Key(VK_MENU);
    Key(VK_LEFT);
    Key(VK_DOWN);
    ASSERT_EQ(OpenMenu(), 2);
    struct Case {
        UINT id;
        const char* shortcut;
    };
    // The first two items have accelerator entries; the status item has none and shows an empty
    // text.
    const Case cases[] = {{ID_MB_COMPOSE, "F8"}, {ID_MB_OTHER, "F9"}, {ID_MB_STATUS, ""}};
    for (const Case& c : cases) {
        CXTPControl* pItem = Menu(2)->GetControls()->FindControl(static_cast<int>(c.id));
        ASSERT_TRUE(pItem) << c.id;
        EXPECT_EQ(std::string(pItem->GetAutoShortcutText()), c.shortcut) << c.id;
    }
    // Escape closes the menu but keeps title 2 selected, so Down reopens the same one.
    Key(VK_ESCAPE);
    Key(VK_DOWN);
    ASSERT_EQ(OpenMenu(), 2);
    Key(VK_ESCAPE);
    // Two Lefts go from title 2 to 1 to 0.
    Key(VK_LEFT);
    Key(VK_LEFT);
    Key(VK_DOWN);
    ASSERT_EQ(OpenMenu(), 0);
    CXTPControl* pOptions = Menu(0)->GetControls()->FindControl(ID_MB_OPTIONS);
    ASSERT_TRUE(pOptions);
    EXPECT_EQ(std::string(pOptions->GetAutoShortcutText()), "Ctrl+O");
}

TEST_F(MenuBarTest, AltAndALetter)
{
    struct Case {
        const char* situation;
        UINT nMenu;
        UINT key;
        std::vector<UINT> held;
        BOOL bShiftGuard;
        int nOpen;      // the title whose menu opens
        int nFirstItem; // the item selected in it: the first one the keys reach
        int nSelected;  // the title selected
        bool tracks;
        std::vector<UINT> commands;
        bool beeps;     // not consumed: the frame's own handling rang
    };
    // With two titles sharing F, no menu opens and the first is only selected. A title with no
    // popup runs its command directly. Unconsumed keys fall to the frame, which beeps.
    const Case cases[] = {
        {"one title marked F", IDM_MAIN, 'F', {VK_MENU}, FALSE, 0, 0, 0, true, {}, false},
        // The toolbars placeholder hides behind its items (none: no toolbar).
        {"a title marked V", IDM_MAIN, 'V', {VK_MENU}, FALSE, 2, 1, 2, true, {}, false},
        {"two titles marked F", IDM_TWO_F, 'F', {VK_MENU}, FALSE, -1, -1, 0, true, {}, false},
        {"a title that is a command", IDM_TWO_F, 'B', {VK_MENU}, FALSE, -1, -1, -1, false, {ID_MB_ABOUT}, false},
        {"no title carries the letter", IDM_MAIN, 'Q', {VK_MENU}, FALSE, -1, -1, -1, false, {}, true},
        {"Shift held without the guard", IDM_MAIN, 'F', {VK_MENU, VK_SHIFT}, FALSE, 0, 0, 0, true, {}, false},
        {"Shift held with the guard", IDM_MAIN, 'F', {VK_MENU, VK_SHIFT}, TRUE, -1, -1, -1, false, {}, true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh frame, because the menu resource differs between cases.
        MakeFrame(c.nMenu);
        // The Shift guard is set before the keys, so it governs this case alone.
        Bars()->SetIgnoreShiftMenuKey(c.bShiftGuard);
        // The beep count is read before the keys, so only beeps from this case count.
        const int nBeeps = tavrin::win::MessageBeepCount();
        Key(c.key, c.held);
        EXPECT_EQ(OpenMenu(), c.nOpen) << c.situation;
        if (c.nOpen >= 0) {
            EXPECT_EQ(Menu(c.nOpen)->GetSelectedIndex(), c.nFirstItem) << c.situation << ": first item selected";
        }
        EXPECT_EQ(m_pMenuBar->GetSelectedIndex(), c.nSelected) << c.situation;
        EXPECT_EQ(m_pMenuBar->GetTrackingMode() != 0, c.tracks) << c.situation;
        EXPECT_EQ(m_pFrame->m_commands, c.commands) << c.situation;
        EXPECT_EQ(tavrin::win::MessageBeepCount() > nBeeps, c.beeps) << c.situation;
        // The per-case cleanup matches TearDown's order. m_pFrame is reset to null so TearDown has
        // nothing left to free.
        XTPMouseManager()->SendTrackLost();
        m_pFrame->DestroyWindow();
        delete m_pFrame;
        m_pFrame = nullptr;
        Pump();
    }
}

TEST_F(MenuBarTest, AltAndALetterDoNothingWhileAMenuIsOpenOrAnotherWindowIsActive)
{
    MakeFrame();
    // The message is built by hand: WM_SYSKEYDOWN for 'V' with bit 29 of lParam set, the Windows
    // context code for Alt held. It is fed straight to PreTranslateFrameMessage, so the return
    // value shows whether it was consumed.
    MSG msg{m_pFrame->m_hWnd, WM_SYSKEYDOWN, 'V', LPARAM(1) << 29, 0, {0, 0}};
    // A menu opened with the mouse.
    Click(Centre(m_pMenuBar->GetControl(0)));
    ASSERT_EQ(OpenMenu(), 0);
    // While a menu opened with the mouse is showing, the message is not consumed and the open menu
    // does not change.
    EXPECT_FALSE(Bars()->PreTranslateFrameMessage(&msg));
    EXPECT_EQ(OpenMenu(), 0);
    // Dropping the tracked chain closes the menu before the next situation.
    XTPMouseManager()->SendTrackLost();
    Pump();
    ASSERT_EQ(OpenMenu(), -1);

    // Another top-level window is active.
    // Deletes itself when destroyed.
    auto* pOther = new CFrameWnd;
    ASSERT_TRUE(pOther->Create(nullptr, "other", WS_OVERLAPPEDWINDOW, CRect(300, 300, 500, 400)));
    pOther->ShowWindow(SW_SHOW);
    ::SetForegroundWindow(pOther->m_hWnd);
    // With another top-level window in front, the frame's bars do not consume the message.
    EXPECT_FALSE(Bars()->PreTranslateFrameMessage(&msg));
    EXPECT_EQ(OpenMenu(), -1);
    EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0);
    // Back in the frame the same message opens the menu.
    ::SetForegroundWindow(m_pFrame->m_hWnd);
    // The same message is consumed once the frame is foreground again, and it opens the View menu.
    EXPECT_TRUE(Bars()->PreTranslateFrameMessage(&msg));
    EXPECT_EQ(OpenMenu(), 2);
    // The chain is dropped before the other window is destroyed.
    XTPMouseManager()->SendTrackLost();
    pOther->DestroyWindow();
}

TEST_F(MenuBarTest, TheMouseOpensClosesAndCrossesTitles)
{
    MakeFrame();
    // Hovering with no menu open only highlights.
    InjectMouseMove(Centre(m_pMenuBar->GetControl(1)).x, Centre(m_pMenuBar->GetControl(1)).y);
    Pump();
    EXPECT_EQ(m_pMenuBar->GetSelectedIndex(), 1);
    EXPECT_EQ(OpenMenu(), -1);
    EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0);

    // A click opens the title's menu, a second click closes it.
    Click(Centre(m_pMenuBar->GetControl(0)));
    ASSERT_EQ(OpenMenu(), 0);
    EXPECT_EQ(Menu(0)->GetSelectedIndex(), -1) << "by the mouse nothing is selected";
    // Click alternates its x offset, so this second click on the same title is not a double click
    // and simply closes the menu.
    Click(Centre(m_pMenuBar->GetControl(0)));
    EXPECT_EQ(OpenMenu(), -1);

    // With a menu open, moving to the next title opens that one.
    Click(Centre(m_pMenuBar->GetControl(0)));
    ASSERT_EQ(OpenMenu(), 0);
    // With a menu open, moving over another title switches the open menu without a click.
    InjectMouseMove(Centre(m_pMenuBar->GetControl(2)).x, Centre(m_pMenuBar->GetControl(2)).y);
    Pump();
    EXPECT_EQ(OpenMenu(), 2);

    // An item chosen runs its command on the frame and closes the chain.
    CXTPControl* pItem = Menu(2)->GetControls()->FindControl(ID_MB_OTHER);
    ASSERT_TRUE(pItem);
    Click(Centre(pItem));
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{ID_MB_OTHER});
    EXPECT_EQ(OpenMenu(), -1);
    // Running the item also ends tracking and leaves nothing tracked by the mouse manager.
    EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0);
    EXPECT_EQ(XTPMouseManager()->GetTrackedCount(), 0);
}

TEST_F(MenuBarTest, TheToolbarsItemListsTheToolbarsCheckedWhileShown)
{
    MakeFrame();
    CXTPToolBar* pStandard = Bars()->Add("标准", xtpBarTop);
    CXTPToolBar* pSearch = Bars()->Add("搜索", xtpBarTop);
    ASSERT_TRUE(pStandard && pSearch);
    pStandard->LoadToolBar(IDT_STANDARD);
    pSearch->LoadToolBar(IDT_SEARCH);
    m_pFrame->RecalcLayout();
    // Every generated toolbar item carries ID_MB_TOOLBARS. Only visible ones are collected, in
    // order, with their checked state.
    auto items = [&] {
        std::vector<std::pair<std::string, int>> list;
        for (int i = 0; i < Menu(2)->GetControlCount(); ++i) {
            CXTPControl* pControl = Menu(2)->GetControl(i);
            if (pControl->IsVisible() && pControl->GetID() == ID_MB_TOOLBARS)
                list.emplace_back(static_cast<LPCTSTR>(pControl->GetCaption()), pControl->GetChecked());
        }
        return list;
    };
    using Items = std::vector<std::pair<std::string, int>>;

    Key('V', {VK_MENU});
    ASSERT_EQ(OpenMenu(), 2);
    EXPECT_EQ(items(), (Items{{"标准", 1}, {"搜索", 1}})) << "the placeholder hides behind its items";
    EXPECT_EQ(Captions(Menu(2))[2], "状态栏(&S)") << "the items sit where the placeholder is";
    // The first Escape closes the menu and the second ends tracking.
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);

    // Hidden, the toolbar's item shows unchecked when the menu opens again.
    pSearch->SetVisible(FALSE);
    Key('V', {VK_MENU});
    ASSERT_EQ(OpenMenu(), 2);
    EXPECT_EQ(items(), (Items{{"标准", 1}, {"搜索", 0}})) << "generated afresh, not added twice";
    // Choosing it shows the toolbar again and closes the menus; no command goes out.
    CXTPControl* pItem = nullptr;
    // Both generated items share one ID, so the item is found by caption instead.
    for (int i = 0; i < Menu(2)->GetControlCount(); ++i)
        if (Menu(2)->GetControl(i)->IsVisible() && Menu(2)->GetControl(i)->GetCaption() == "搜索")
            pItem = Menu(2)->GetControl(i);
    ASSERT_TRUE(pItem);
    // The click shows the hidden toolbar and leaves the other visible. Nothing reaches the frame's
    // command list.
    Click(Centre(pItem));
    EXPECT_TRUE(pSearch->IsVisible());
    EXPECT_TRUE(pStandard->IsVisible());
    EXPECT_EQ(OpenMenu(), -1);
    EXPECT_EQ(m_pMenuBar->GetTrackingMode(), 0);
    EXPECT_TRUE(m_pFrame->m_commands.empty());
}

TEST_F(MenuBarTest, LabelsAreNeverHighlightedNorReachedByKeys)
{
    MakeFrame();
    CXTPControls* pItems = Menu(0)->GetControls();
    // The label is inserted at index 1, between the File menu's two items. The old item 1 moves to
    // index 2.
    CXTPControl* pLabel = pItems->Add(xtpControlLabel, 0, nullptr, 1);
    ASSERT_TRUE(pLabel);
    pLabel->SetCaption("标签");
    EXPECT_EQ(pLabel->GetFlags(), DWORD(xtpFlagSkipFocus | xtpFlagNoMovable));
    Key('F', {VK_MENU});
    ASSERT_EQ(OpenMenu(), 0);
    ASSERT_EQ(Menu(0)->GetSelectedIndex(), 0);
    // Down from item 0 passes the label at 1 to reach 2, and Up from 2 passes it again to reach 0.
    Key(VK_DOWN);
    EXPECT_EQ(Menu(0)->GetSelectedIndex(), 2) << "the label is passed";
    Key(VK_UP);
    EXPECT_EQ(Menu(0)->GetSelectedIndex(), 0);
    // Under the pointer it is the selected control but never drawn as such.
    InjectMouseMove(Centre(pLabel).x, Centre(pLabel).y);
    Pump();
    EXPECT_EQ(Menu(0)->GetSelectedIndex(), 1);
    EXPECT_FALSE(pLabel->GetSelected());
    // A click on it runs nothing.
    Click(Centre(pLabel));
    EXPECT_TRUE(m_pFrame->m_commands.empty());
}

TEST_F(MenuBarTest, AToolbarButtonRunsOnPressAndRelease)
{
    MakeFrame();
    CXTPToolBar* pBar = Bars()->Add("标准", xtpBarTop);
    ASSERT_TRUE(pBar && pBar->LoadToolBar(IDT_STANDARD));
    m_pFrame->RecalcLayout();
    CXTPControl* pButton = pBar->GetControls()->FindControl(ID_TB_ABOUT);
    ASSERT_TRUE(pButton);
    const CPoint pt = Centre(pButton);
    InjectMouseMove(pt.x, pt.y);
    Pump();
    // Press and release are queued back to back and handled by one Pump, both at the button's
    // centre.
    InjectMouseButton(MouseButton::Left, true);
    InjectMouseButton(MouseButton::Left, false);
    Pump();
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{ID_TB_ABOUT});
    // Released away from it: nothing runs.
    m_pFrame->m_commands.clear();
    // The release lands 200 pixels below the button, so the press does not turn into a command.
    InjectMouseButton(MouseButton::Left, true);
    InjectMouseMove(pt.x, pt.y + 200);
    InjectMouseButton(MouseButton::Left, false);
    Pump();
    EXPECT_TRUE(m_pFrame->m_commands.empty());
}

TEST_F(MenuBarTest, AWindowListWithoutChildWindowsGeneratesNothingAndStaysVisible)
{
    MakeFrame();
    CXTPControls* pItems = Menu(0)->GetControls();
    // Adding a button with XTP_ID_WINDOWLIST yields a CXTPControlWindowList, and
    // XTP_ID_WORKSPACE_ACTIONS yields the workspace control.
    CXTPControl* pList = pItems->Add(xtpControlButton, XTP_ID_WINDOWLIST);
    ASSERT_TRUE(pList && pList->IsKindOf(RUNTIME_CLASS(CXTPControlWindowList)));
    pList->SetCaption("窗口");
    // Placeholders that need services the framework lacks stay hidden.
    CXTPControl* pWorkspace = pItems->Add(xtpControlButton, XTP_ID_WORKSPACE_ACTIONS);
    ASSERT_TRUE(pWorkspace && pWorkspace->IsKindOf(RUNTIME_CLASS(CXTPControlWorkspaceActions)));
    const int nCount = pItems->GetCount();
    Key('F', {VK_MENU});
    ASSERT_EQ(OpenMenu(), 0);
    // The control count is unchanged: with no child windows the list adds no entries, yet the list
    // control itself stays visible.
    EXPECT_EQ(pItems->GetCount(), nCount);
    EXPECT_TRUE(pList->IsVisible());
    EXPECT_FALSE(pWorkspace->IsVisible());
}

TEST_F(MenuBarTest, TheSelectorGrowsWhileDraggedAndRunsOnRelease)
{
    MakeFrame();
    CXTPControls* pItems = Menu(0)->GetControls();
    auto* pSelector = new CXTPControlSelector;
    // The selector is inserted at index 0 of the File menu with command ID 700.
    pItems->Add(pSelector, 700, nullptr, 0);
    Key('F', {VK_MENU});
    ASSERT_EQ(OpenMenu(), 0);
    CXTPPopupBar* pPopup = Menu(0);
    // A 140 by 112 grid showing 5 by 4 cells gives cells of 28 by 28 pixels.
    EXPECT_EQ(pSelector->GetRect().Size(), CSize(140, 112));
    EXPECT_EQ(pSelector->GetVisibleGrid(), CSize(5, 4));
    // Notifications from opening the menu are dropped, so the counts below are cumulative from the
    // first move.
    m_pFrame->m_notifications.clear();

    // The selection follows the pointer: columns and rows whose start lies before it.
    const CRect rc = pSelector->GetRect();
    struct Move {
        CPoint pt;
        CSize selected;
        size_t notifications;
    };
    // With 28 pixel cells, x 60 passes column starts 0, 28 and 56, giving 3 columns. y 30 passes
    // row starts 0 and 28, giving 2 rows: (3, 2). x 139 and y 111 reach all 5 columns and 4 rows.
    const Move moves[] = {
        {CPoint(rc.left + 5, rc.top + 5), CSize(1, 1), 1},
        {CPoint(rc.left + 20, rc.top + 20), CSize(1, 1), 1},  // unchanged: no notification
        {CPoint(rc.left + 60, rc.top + 30), CSize(3, 2), 2},
        {CPoint(rc.left + 139, rc.top + 111), CSize(5, 4), 3},
    };
    for (const Move& m : moves) {
        CPoint pt = m.pt;
        pPopup->ClientToScreen(&pt);
        InjectMouseMove(pt.x, pt.y);
        Pump();
        EXPECT_EQ(pSelector->GetSelectedCells(), m.selected) << m.pt.x << "," << m.pt.y;
        EXPECT_EQ(m_pFrame->m_notifications.size(), m.notifications) << m.pt.x << "," << m.pt.y;
    }
    // Every notification sent while moving is a selection change.
    for (UINT nCode : m_pFrame->m_notifications)
        EXPECT_EQ(nCode, UINT(XTP_SN_SELECTION_CHANGED));

    // Dragged beyond the right and bottom edges with the button held, it grows.
    CPoint ptIn = CPoint(rc.left + 139, rc.top + 111);
    pPopup->ClientToScreen(&ptIn);
    // The button is pressed at the last cell reached by the moves above.
    InjectMouseButton(MouseButton::Left, true);
    Pump();
    struct Drag {
        CPoint offset;  // from the grid's bottom-right corner
        CSize grid;
    };
    // At or beyond an edge counts; columns and rows grow by the cells passed.
    const Drag drags[] = {
        {CPoint(30, -1), CSize(7, 4)},
        {CPoint(-1, 60), CSize(7, 7)},
        {CPoint(600, 600), CSize(12, 12)},
    };
    for (const Drag& d : drags) {
        // Over the grid first (the pointer selects it), then out beyond its edge.
        CPoint ptCorner = pSelector->GetRect().BottomRight() - CPoint(2, 2);
        pPopup->ClientToScreen(&ptCorner);
        InjectMouseMove(ptCorner.x, ptCorner.y);
        Pump();
        ASSERT_EQ(pPopup->GetSelectedIndex(), pSelector->GetIndex());
        CPoint pt = pSelector->GetRect().BottomRight() + d.offset;
        pPopup->ClientToScreen(&pt);
        ::SetCursorPos(pt.x, pt.y);
        InjectMouseMove(pt.x, pt.y);
        Pump();
        pPopup->SetSelected(-1);
        EXPECT_EQ(pSelector->GetVisibleGrid(), d.grid) << d.offset.x << "," << d.offset.y;
        // The rect keeps 28 pixels per cell as the grid grows.
        EXPECT_EQ(pSelector->GetRect().Size(), CSize(d.grid.cx * 28, d.grid.cy * 28));
    }
    // Released over the grid: the selection runs (notification 100, then the command).
    CPoint ptLast = pSelector->GetRect().TopLeft() + CPoint(3 * 28 - 1, 2 * 28 - 1);
    pPopup->ClientToScreen(&ptLast);
    InjectMouseMove(ptLast.x, ptLast.y);
    Pump();
    EXPECT_EQ(pSelector->GetSelectedCells(), CSize(3, 2));
    // Only notifications sent by the release are kept for the check.
    m_pFrame->m_notifications.clear();
    InjectMouseButton(MouseButton::Left, false);
    Pump();
    EXPECT_EQ(pSelector->GetExecutedCells(), CSize(3, 2));
    EXPECT_EQ(m_pFrame->m_notifications, std::vector<UINT>{100});
    EXPECT_EQ(m_pFrame->m_commands, std::vector<UINT>{700});
}

TEST(ExtendedControls, CopiesAndClonesKeepTheirClass)
{
    const char* names[] = {"CXTPControlButton",         "CXTPControlLabel",        "CXTPControlWindowList",
                           "CXTPControlToolbars",       "CXTPControlOleItems",     "CXTPControlRecentFileList",
                           "CXTPControlSelector",       "CXTPControlWorkspaceActions"};
    // The names are matched by index, and both arrays hold eight entries.
    CRuntimeClass* classes[] = {RUNTIME_CLASS(CXTPControlButton),         RUNTIME_CLASS(CXTPControlLabel),
                                RUNTIME_CLASS(CXTPControlWindowList),     RUNTIME_CLASS(CXTPControlToolbars),
                                RUNTIME_CLASS(CXTPControlOleItems),       RUNTIME_CLASS(CXTPControlRecentFileList),
                                RUNTIME_CLASS(CXTPControlSelector),       RUNTIME_CLASS(CXTPControlWorkspaceActions)};
    for (size_t i = 0; i < std::size(classes); ++i) {
        // Each control is made through its runtime class, the way a serialised or dynamically
        // created control would be.
        auto* pControl = static_cast<CXTPControl*>(classes[i]->CreateObject());
        ASSERT_TRUE(pControl) << names[i];
        EXPECT_STREQ(pControl->GetRuntimeClass()->m_lpszClassName, names[i]);
        pControl->SetID(300 + static_cast<int>(i));
        pControl->SetCaption("x");
        // A clone keeps its class, its ID (300 plus the index) and its flags.
        CXTPControl* pClone = pControl->Clone(TRUE);
        ASSERT_TRUE(pClone) << names[i];
        EXPECT_STREQ(pClone->GetRuntimeClass()->m_lpszClassName, names[i]);
        EXPECT_EQ(pClone->GetID(), 300 + static_cast<int>(i));
        EXPECT_EQ(pClone->GetFlags(), pControl->GetFlags()) << names[i];
        // Both the clone and the original are freed through their reference count.
        pClone->InternalRelease();
        pControl->InternalRelease();
    }
    // The selector's grid settings go with it.
    CXTPControlSelector selector;
    selector.m_szItemsCount = CSize(3, 3);
    selector.m_szItemsMax = CSize(8, 6);
    selector.m_szItem = CSize(20, 20);
    // The selector's cell count, maximum and cell size are copied into the clone.
    auto* pCopy = static_cast<CXTPControlSelector*>(selector.Clone());
    EXPECT_EQ(pCopy->m_szItemsCount, CSize(3, 3));
    EXPECT_EQ(pCopy->m_szItemsMax, CSize(8, 6));
    EXPECT_EQ(pCopy->m_szItem, CSize(20, 20));
    pCopy->InternalRelease();
}
