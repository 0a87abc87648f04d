// Bars that track: the keyboard and mouse managers route input to them, and
// the bars navigate by keys, mnemonics and the mouse. Headless, with input
// injected as the presenter injects it, and timers on the manual clock.
#include "ToolkitTestSupport.h"

#include "platform/base/Clock.h"
#include "platform/controls/CommCtrl.h"
#include "platform/win/User.h"
#include "tests/toolkit/CommandBarTestSupport.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlButton.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/input/XTPHookManager.h"
#include "toolkit/commandbars/input/XTPKeyboardManager.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"

#include <memory>
#include <string>
#include <vector>

using namespace tavrin::test;
using tavrin::win::InjectKey;
using tavrin::win::InjectMouseButton;
using tavrin::win::InjectMouseMove;
using tavrin::win::MouseButton;

namespace {

// A button that counts its hovers and its runs.
class CountingButton : public CXTPControlButton {
public:
    // Incremented once per OnMouseHover call; HoveringAControlFor300Ms reads it to check that a
    // hover fires at 300 ms and only once.
    int m_nHovers = 0;
    // Counts the hover, then calls the base so the button's own hover handling still runs.
    void OnMouseHover() override
    {
        ++m_nHovers;
        CXTPControlButton::OnMouseHover();
    }
};

// Counts the mouse moves a window gets.
class MoveCounter : public CXTPHookSink {
public:
    int m_nMoves = 0;
    int OnHookMessage(HWND, UINT nMessage, WPARAM&, LPARAM&, LRESULT&) override
    {
        // Adds 1 for WM_MOUSEMOVE and 0 for any other message, so only moves are counted.
        m_nMoves += nMessage == WM_MOUSEMOVE;
        return 0;
    }
};

// A bar that, as a menu does, ends and frees the bar it opened when it stops.
class ChainBar : public TestBar {
public:
    // The bar this one ends and releases when it stops tracking. The test sets it after both bars
    // are created.
    TestBar* m_pChild = nullptr;
    BOOL SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL bKeyboard) override
    {
        // The base call runs first, so this bar's own tracking has ended before its child is
        // touched.
        BOOL bChanged = TestBar::SetTrackingMode(bMode, bSelectFirst, bKeyboard);
        if (!bMode && m_pChild) {
            // The member is cleared before the child is ended. If the child's SetTrackingMode
            // re-enters this method, it then finds no child and does not release it a second time.
            TestBar* pChild = m_pChild;
            m_pChild = nullptr;
            pChild->SetTrackingMode(0, TRUE, FALSE);
            // The child is freed here, possibly while the managers are still walking the tracked
            // bars; EndingTheRootFreesItsChildrenSafely exercises this.
            pChild->InternalRelease();
        }
        return bChanged;
    }
};

void MoveTo(CPoint pt)
{
    // Injects the move and pumps, so the bar has handled it before the caller checks anything.
    InjectMouseMove(pt.x, pt.y);
    PumpMessages();
}

void Key(UINT vk)
{
    // A full press and release, pumped, as one keystroke.
    InjectKey(vk, true);
    InjectKey(vk, false);
    PumpMessages();
}

// Each test gets a theme, an active site and the pointer parked away from any bar. TearDown ends
// tracking and releases whatever bar m_pBar still holds.
class BarTrackingTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        m_theme = std::make_unique<ScopedTestTheme>();
        m_site = std::make_unique<TestSite>();
        // The site must be active: NoHotButtonOnABarOfAnInactiveFrame shows that a bar of an
        // inactive frame gets no hot button.
        m_site->SetActiveWindow();
        // The pointer starts away from every bar.
        InjectMouseMove(1200, 900);
        // Pumped so the parking move is handled before the test builds a bar under where the
        // pointer was.
        PumpMessages();
    }
    void TearDown() override
    {
        // Tests that release their own bars set m_pBar to nullptr, so TearDown does not release
        // them a second time.
        if (m_pBar) {
            // Tracking ends before the release, so the keyboard and mouse managers no longer list
            // the bar when it is freed.
            if (m_pBar->GetTrackingMode())
                m_pBar->SetTrackingMode(0, TRUE, FALSE);
            m_pBar->InternalRelease();
        }
        // The site goes only after the bar created in it has been released, and the theme last,
        // the reverse of SetUp.
        m_site.reset();
        m_theme.reset();
        PumpMessages();
        ToolkitTest::TearDown();
    }
    // A bar of buttons at (0, 0) of the site, 40 x 22 each from x = 2.
    TestBar* MakeBar(const std::vector<const char*>& captions, DWORD dwExStyle = 0, int nPosition = xtpBarTop)
    {
        // Overwrites m_pBar without releasing the old bar. Tests that build several bars release
        // theirs and null m_pBar before calling again.
        m_pBar = new TestBar;
        m_pBar->m_barPosition = nPosition;
        for (size_t i = 0; i < captions.size(); ++i) {
            auto* pButton = new CountingButton;
            // Command IDs start at 1000, so button i sends 1000 + i. For example, EscapeAndReturn
            // expects 1001 from the second button.
            m_pBar->GetControls()->Add(pButton, static_cast<int>(1000 + i));
            pButton->SetCaption(captions[i]);
            // m_buttons[i] is the control at index i of the bar, which the tests rely on when they
            // index both.
            m_buttons.push_back(pButton);
        }
        EXPECT_TRUE(m_pBar->CreateIn(m_site.get(), CRect(0, 0, 380, 26)));
        // The extended style, such as WS_EX_LAYOUTRTL, is applied after creation. The layout is
        // recalculated afterwards, so the control rects reflect it.
        if (dwExStyle)
            m_pBar->ModifyStyleEx(0, dwExStyle);
        // Computes the control rects that Middle and the navigation tests read.
        m_pBar->OnRecalcLayout();
        return m_pBar;
    }
    // The screen point at the middle of a control.
    CPoint Middle(int nIndex)
    {
        // GetRect is in the bar's client coordinates. It is mapped to the screen because the
        // injected moves take screen points.
        CRect rc = m_pBar->GetControl(nIndex)->GetRect();
        CPoint pt = rc.CenterPoint();
        m_pBar->ClientToScreen(&pt);
        return pt;
    }
    // The WM_COMMAND IDs the site received, in order. Tests call m_site->Clear() first when they
    // need only their own.
    std::vector<UINT> Commands() const { return m_site->Messages(WM_COMMAND); }

    std::unique_ptr<ScopedTestTheme> m_theme;
    std::unique_ptr<TestSite> m_site;
    TestBar* m_pBar = nullptr;
    std::vector<CountingButton*> m_buttons;
};

} // namespace

TEST_F(BarTrackingTest, HooksExistOnlyWhileABarTracks)
{
    MakeBar({"a", "b", "c"});
    EXPECT_FALSE(XTPKeyboardManager()->IsKeyboardHooked());
    // TRUE because the mode changed. With bSelectFirst and bKeyboard, the first control becomes
    // selected in its keyboard state.
    EXPECT_TRUE(m_pBar->SetTrackingMode(1, TRUE, TRUE));
    EXPECT_TRUE(XTPKeyboardManager()->IsKeyboardHooked());
    EXPECT_TRUE(XTPMouseManager()->IsTracked(m_pBar));
    EXPECT_EQ(m_pBar->GetSelectedIndex(), 0);
    EXPECT_EQ(m_buttons[0]->GetSelected(), 2) << "selected by keyboard";
    // Moving from 1 to 2 returns FALSE but still stores the new mode, as the next line checks.
    EXPECT_FALSE(m_pBar->SetTrackingMode(2, FALSE, FALSE)) << "already tracking";
    EXPECT_EQ(m_pBar->GetTrackingMode(), 2);
    EXPECT_TRUE(m_pBar->SetTrackingMode(0, TRUE, FALSE));
    EXPECT_FALSE(XTPKeyboardManager()->IsKeyboardHooked());
    EXPECT_EQ(XTPMouseManager()->GetTrackedCount(), 0);
    // Ending tracking removes both hooks and also clears the selection to -1.
    EXPECT_EQ(m_pBar->GetSelectedIndex(), -1);
}

TEST_F(BarTrackingTest, TypedLettersNeverReachTheFocusedEdit)
{
    // With the manual clock, timers fire only when the test advances it.
    tavrin::clock::ManualScope clock(1000000);
    ::InitCommonControls();
    MakeBar({"&Open", "&Save"});
    HWND hEdit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 100, 200, 24, m_site->m_hWnd,
                                   reinterpret_cast<HMENU>(5), nullptr, nullptr);
    ::SetFocus(hEdit);
    PumpMessages();
    // Precondition: the focused edit shows its caret before tracking starts.
    ASSERT_TRUE(tavrin::win::IsCaretDrawn());
    m_pBar->SetTrackingMode(1, TRUE, TRUE);
    // While the bar tracks, the caret is hidden and typed keys go to the keyboard hook instead of
    // the edit.
    EXPECT_FALSE(tavrin::win::IsCaretDrawn());
    Key('X');
    char text[16] = {};
    ::GetWindowTextA(hEdit, text, sizeof(text));
    EXPECT_STREQ(text, "");
    Key(VK_ESCAPE);
    EXPECT_EQ(m_pBar->GetTrackingMode(), 0);
    // After Escape ends tracking, the caret returns and the next letter reaches the edit as a
    // lower-case x, since Shift is not held.
    EXPECT_TRUE(tavrin::win::IsCaretDrawn());
    Key('X');
    ::GetWindowTextA(hEdit, text, sizeof(text));
    EXPECT_STREQ(text, "x");
    ::DestroyWindow(hEdit);
}

TEST_F(BarTrackingTest, AltAloneEndsTrackingButItsRepeatDoesNot)
{
    MakeBar({"a", "b"});
    // Alt goes down before tracking begins. That press, its repeat and its release are all
    // expected to leave tracking alone.
    InjectKey(VK_MENU, true);
    PumpMessages();
    m_pBar->SetTrackingMode(1, TRUE, TRUE);
    InjectKey(VK_MENU, true); // held: an auto-repeat
    PumpMessages();
    EXPECT_EQ(m_pBar->GetTrackingMode(), 1);
    // Releasing the Alt that was already down when tracking started does not end tracking either.
    InjectKey(VK_MENU, false);
    PumpMessages();
    EXPECT_EQ(m_pBar->GetTrackingMode(), 1);
    // Only a fresh Alt press, after a full release, ends tracking and empties the mouse manager.
    InjectKey(VK_MENU, true);
    PumpMessages();
    EXPECT_EQ(m_pBar->GetTrackingMode(), 0);
    EXPECT_EQ(XTPMouseManager()->GetTrackedCount(), 0);
    // Alt is released so it is not left down for later tests.
    InjectKey(VK_MENU, false);
    PumpMessages();
}

TEST_F(BarTrackingTest, APressOutsideEndsTrackingAReleaseOverTheBarDoesNot)
{
    MakeBar({"a", "b"});
    CRect rcWindow, rcClient;
    m_site->GetWindowRect(&rcWindow);
    m_site->GetClientRect(&rcClient);
    m_site->ClientToScreen(&rcClient);
    const CPoint client(rcClient.left + 200, rcClient.top + 150);
    // The vertical middle of the title bar. For example, window top 100 and client top 130 give y
    // = 100 + 15 = 115.
    const CPoint caption(rcWindow.CenterPoint().x, rcWindow.top + (rcClient.top - rcWindow.top) / 2);
    struct Case {
        const char* name;
        CPoint point;
        bool press;
        bool locked;
        int trackingAfter;
    };
    // Presses end tracking anywhere off the bar, including the caption. A release alone ends it
    // off the bar, but not over the bar and not while the mouse manager is locked.
    const Case cases[] = {
        {"press in the client area", client, true, false, 0},
        {"press on the caption", caption, true, false, 0},
        {"release over the bar", Middle(1), false, false, 1},
        {"release outside", client, false, false, 0},
        {"release outside while locked", client, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pBar->SetTrackingMode(1, TRUE, TRUE);
        // The lock is taken after tracking starts and held through the pump, so it covers the
        // handling of the release.
        if (c.locked)
            XTPMouseManager()->LockTracking();
        InjectMouseMove(c.point.x, c.point.y);
        // Release-only cases send no press, which tests that a lone button-up is judged by where
        // it happens.
        if (c.press)
            InjectMouseButton(MouseButton::Left, true);
        InjectMouseButton(MouseButton::Left, false);
        PumpMessages();
        if (c.locked)
            XTPMouseManager()->UnlockTracking();
        EXPECT_EQ(m_pBar->GetTrackingMode(), c.trackingAfter);
        m_pBar->SetTrackingMode(0, TRUE, FALSE);
        // Reactivates the site and pumps, so each case starts with the site active and nothing
        // tracking.
        m_site->SetActiveWindow();
        PumpMessages();
    }
}

// Counts the presses and releases of the left button a window gets.
class ClickCounter : public CXTPHookSink {
public:
    int m_nPresses = 0, m_nReleases = 0;
    int OnHookMessage(HWND, UINT nMessage, WPARAM&, LPARAM&, LRESULT&) override
    {
        m_nPresses += nMessage == WM_LBUTTONDOWN;
        m_nReleases += nMessage == WM_LBUTTONUP;
        return 0;
    }
};

TEST_F(BarTrackingTest, TheClickThatEndsTrackingGoesNoFurtherUnlessOnTheMenuBar)
{
    MakeBar({"a", "b"});
    // A toolbar under the tracked bar, as under an open menu.
    auto* pOther = new TestBar;
    pOther->m_barPosition = xtpBarTop;
    for (int i = 0; i < 2; ++i)
        pOther->GetControls()->Add(xtpControlButton, 2000 + i)->SetCaption("x");
    // Placed below the tracked bar at y 40..66, so its buttons do not overlap it.
    ASSERT_TRUE(pOther->CreateIn(m_site.get(), CRect(0, 40, 380, 66)));
    pOther->OnRecalcLayout();
    CRect rcClient;
    m_site->GetClientRect(&rcClient);
    m_site->ClientToScreen(&rcClient);
    const CPoint client(rcClient.left + 200, rcClient.top + 150);
    auto middle = [](CXTPCommandBar* pBar, int nIndex) {
        CPoint pt = pBar->GetControl(nIndex)->GetRect().CenterPoint();
        pBar->ClientToScreen(&pt);
        return pt;
    };
    auto click = [](CPoint pt) {
        InjectMouseMove(pt.x, pt.y);
        InjectMouseButton(MouseButton::Left, true);
        InjectMouseButton(MouseButton::Left, false);
        PumpMessages();
    };
    enum Target { kOtherButton, kSiteClient, kOwnButton };
    struct Case {
        const char* name;
        int tracking; // the menu bar's mode, 0 for none
        Target target;
        std::vector<UINT> commands;
        int siteClicks; // presses and releases the site gets
    };
    // tracking 1 is the keyboard mode, 2 an open menu. With a menu open, the click is swallowed
    // unless it lands on the menu bar; in keyboard mode, the bar lets go and the click goes on.
    const Case cases[] = {
        {"nothing tracks: the button runs", 0, kOtherButton, {2000}, 0},
        {"nothing tracks: the window gets the click", 0, kSiteClient, {}, 1},
        {"a menu is open: the click closes it, the button does nothing", 2, kOtherButton, {}, 0},
        {"a menu is open: the window gets neither press nor release", 2, kSiteClient, {}, 0},
        {"the menu bar has the keyboard: it lets go, the button runs", 1, kOtherButton, {2000}, 0},
        {"the menu bar has the keyboard: it lets go, the window gets the click", 1, kSiteClient, {}, 1},
        {"a menu is open: a click on the menu bar is the menu bar's", 2, kOwnButton, {1001}, 0},
    };
    // Set after MakeBar and kept for every case. The last case, a click on the bar's own button,
    // depends on the bar being a menu bar.
    m_pBar->m_barType = xtpBarTypeMenuBar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickCounter counter;
        // The counter is a loop local, so its hook is removed with RemoveAll at the end of each
        // case, before it is destroyed.
        XTPHookManager()->SetHook(m_site->m_hWnd, &counter);
        // Clears the site's recorded messages, so Commands() holds only this case's.
        m_site->Clear();
        // bSelectFirst and bKeyboard are FALSE, so no control is selected when tracking starts.
        if (c.tracking)
            m_pBar->SetTrackingMode(c.tracking, FALSE, FALSE);
        click(c.target == kSiteClient ? client : c.target == kOtherButton ? middle(pOther, 0) : middle(m_pBar, 1));
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(counter.m_nPresses, c.siteClicks);
        EXPECT_EQ(counter.m_nReleases, c.siteClicks);
        // Only when nothing ran: the click must also have ended every tracked bar.
        if (c.tracking && c.commands.empty()) {
            EXPECT_EQ(XTPMouseManager()->GetTrackedCount(), 0) << "the click closed the menus";
        }
        // Some cases leave tracking on, such as the keyboard cases if the bar does not let go;
        // this ends it before the follow-up click.
        if (m_pBar->GetTrackingMode())
            m_pBar->SetTrackingMode(0, TRUE, FALSE);
        // The next click is the window's again.
        counter.m_nPresses = counter.m_nReleases = 0;
        // A second click on the site must arrive whole, which shows that no tracking or hook is
        // left swallowing clicks.
        click(client);
        EXPECT_EQ(counter.m_nPresses, 1);
        EXPECT_EQ(counter.m_nReleases, 1);
        XTPHookManager()->RemoveAll(&counter);
        m_site->SetActiveWindow();
        // The pointer leaves the bars, so no hot button carries into the next case.
        InjectMouseMove(1200, 900);
        PumpMessages();
    }
    pOther->InternalRelease();
}

TEST_F(BarTrackingTest, RepeatedMovesAtOnePointAreDroppedWhileTracking)
{
    MakeBar({"a", "b"});
    MoveCounter counter;
    XTPHookManager()->SetHook(m_pBar->m_hWnd, &counter);
    const CPoint pt = Middle(0);
    // Untracked, two moves to the same point, pumped separately, both reach the bar: untracked is
    // 2.
    MoveTo(pt);
    MoveTo(pt);
    const int untracked = counter.m_nMoves;
    m_pBar->SetTrackingMode(1, FALSE, FALSE);
    counter.m_nMoves = 0;
    // While tracking, the pointer is already at pt, so these two moves are dropped. Only the later
    // move to pt.x + 1 counts, giving 1.
    InjectMouseMove(pt.x, pt.y);
    InjectMouseMove(pt.x, pt.y);
    MoveTo(CPoint(pt.x + 1, pt.y));
    EXPECT_EQ(counter.m_nMoves, 1);
    EXPECT_EQ(untracked, 2) << "without tracking both moves arrive";
    // Removed before the counter, a local, goes out of scope.
    XTPHookManager()->RemoveAll(&counter);
}

TEST_F(BarTrackingTest, LosingActivationEndsTracking)
{
    MakeBar({"a", "b"});
    m_pBar->SetTrackingMode(1, TRUE, TRUE);
    tavrin::win::SetApplicationActive(false);
    PumpMessages();
    EXPECT_EQ(m_pBar->GetTrackingMode(), 0);
    tavrin::win::SetApplicationActive(true);
    PumpMessages();
}

TEST_F(BarTrackingTest, TheHotButtonClearsAtTheNextTickAfterAFastExit)
{
    tavrin::clock::ManualScope clock(1000000);
    MakeBar({"a", "b"});
    const CPoint pt = Middle(1);
    MoveTo(pt);
    EXPECT_EQ(m_pBar->GetSelectedIndex(), 1);
    // State 1 is the mouse selection, as against 2 from the keyboard in
    // HooksExistOnlyWhileABarTracks.
    EXPECT_EQ(m_buttons[1]->GetSelected(), 1) << "by the mouse";
    // The cursor jumps far away: the bar never sees a move outside its controls.
    ::SetCursorPos(1200, 900);
    PumpMessages();
    EXPECT_EQ(m_pBar->GetSelectedIndex(), 1);
    // 50 ms on the manual clock is enough for the bar's timer to see the pointer gone and clear
    // the hot button.
    tavrin::clock::Advance(50);
    PumpMessages();
    EXPECT_EQ(m_pBar->GetSelectedIndex(), -1);
}

TEST_F(BarTrackingTest, NoHotButtonOnABarOfAnInactiveFrame)
{
    MakeBar({"a", "b"});
    // A second site, activated, leaves m_site inactive.
    TestSite other;
    other.SetActiveWindow();
    PumpMessages();
    // The other window covers nothing of the bar.
    other.SetWindowPos(nullptr, 600, 400, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
    const CPoint pt = Middle(0);
    MoveTo(pt);
    EXPECT_EQ(m_pBar->GetSelectedIndex(), -1);
    m_site->SetActiveWindow();
    // A move to a new point after m_site is active again. Now the same control turns hot.
    MoveTo(CPoint(pt.x + 1, pt.y));
    EXPECT_EQ(m_pBar->GetSelectedIndex(), 0);
}

TEST_F(BarTrackingTest, TheLockSuspendsHotTracking)
{
    MakeBar({"a", "b"});
    // While locked, moving over a control makes nothing hot.
    XTPMouseManager()->LockTracking();
    const CPoint pt = Middle(0);
    MoveTo(pt);
    EXPECT_EQ(m_pBar->GetSelectedIndex(), -1);
    // Alt passes on while locked.
    m_pBar->SetTrackingMode(1, TRUE, TRUE);
    InjectKey(VK_MENU, true);
    InjectKey(VK_MENU, false);
    PumpMessages();
    EXPECT_EQ(m_pBar->GetTrackingMode(), 1);
    XTPMouseManager()->UnlockTracking();
    // After unlocking, one new move 1 px over makes control 0 hot again.
    MoveTo(CPoint(pt.x + 1, pt.y));
    EXPECT_EQ(m_pBar->GetSelectedIndex(), 0);
}

TEST_F(BarTrackingTest, HoveringAControlFor300Ms)
{
    tavrin::clock::ManualScope clock(1000000);
    MakeBar({"a", "b"});
    const CPoint pt = Middle(1);
    MoveTo(pt);
    // At 299 ms no hover has fired. At 300 ms one has, and 1000 ms more adds none.
    tavrin::clock::Advance(299);
    PumpMessages();
    EXPECT_EQ(m_buttons[1]->m_nHovers, 0);
    tavrin::clock::Advance(1);
    PumpMessages();
    EXPECT_EQ(m_buttons[1]->m_nHovers, 1);
    tavrin::clock::Advance(1000);
    PumpMessages();
    EXPECT_EQ(m_buttons[1]->m_nHovers, 1) << "once";
}

TEST_F(BarTrackingTest, ArrowsHomeEndAndTabWalkTheBar)
{
    struct Case {
        int position;
        bool rtl;
        UINT key;
        bool shift;
        int from;
        int expected;
    };
    // Four buttons, indices 0 to 3. Arrows wrap (Right from 3 gives 0). Arrows across a bar's axis
    // do nothing. RTL swaps Left and Right only on a horizontal bar. Home, End and Tab work in any
    // position.
    const Case cases[] = {
        {xtpBarTop, false, VK_RIGHT, false, 1, 2},
        {xtpBarTop, false, VK_LEFT, false, 1, 0},
        {xtpBarTop, false, VK_RIGHT, false, 3, 0},
        {xtpBarTop, false, VK_LEFT, false, 0, 3},
        {xtpBarTop, false, VK_DOWN, false, 1, 1},
        {xtpBarTop, false, VK_UP, false, 1, 1},
        {xtpBarTop, false, VK_HOME, false, 2, 0},
        {xtpBarTop, false, VK_END, false, 0, 3},
        {xtpBarTop, false, VK_TAB, false, 1, 2},
        {xtpBarTop, false, VK_TAB, true, 1, 0},
        {xtpBarTop, true, VK_RIGHT, false, 1, 0},
        {xtpBarTop, true, VK_LEFT, false, 1, 2},
        {xtpBarFloating, false, VK_RIGHT, false, 1, 2},
        {xtpBarLeft, false, VK_DOWN, false, 1, 2},
        {xtpBarLeft, false, VK_UP, false, 1, 0},
        {xtpBarLeft, false, VK_RIGHT, false, 1, 1},
        {xtpBarLeft, false, VK_LEFT, false, 1, 1},
        {xtpBarLeft, true, VK_DOWN, false, 1, 2},
        {xtpBarRight, false, VK_HOME, false, 2, 0},
        {xtpBarPopup, false, VK_DOWN, false, 3, 0},
        {xtpBarPopup, false, VK_TAB, true, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << (c.rtl ? " rtl" : "") << " key " << c.key
                                        << (c.shift ? " shift" : "") << " from " << c.from);
        MakeBar({"a", "b", "c", "d"}, c.rtl ? WS_EX_LAYOUTRTL : 0, c.position);
        // No first selection here; SetSelected places the start explicitly.
        m_pBar->SetTrackingMode(1, FALSE, TRUE);
        m_pBar->SetSelected(c.from, TRUE);
        // Shift is held around the key only for the Shift+Tab cases.
        if (c.shift)
            InjectKey(VK_SHIFT, true);
        Key(c.key);
        if (c.shift) {
            InjectKey(VK_SHIFT, false);
            PumpMessages();
        }
        EXPECT_EQ(m_pBar->GetSelectedIndex(), c.expected);
        // Navigation keeps tracking and runs no command.
        EXPECT_EQ(m_pBar->GetTrackingMode(), 1);
        EXPECT_TRUE(Commands().empty());
        m_pBar->SetTrackingMode(0, TRUE, FALSE);
        // Released and nulled so the next MakeBar starts fresh and TearDown does not release it
        // again. m_buttons is cleared to match the new bar.
        m_pBar->InternalRelease();
        m_pBar = nullptr;
        m_buttons.clear();
    }
}

TEST_F(BarTrackingTest, EscapeAndReturn)
{
    MakeBar({"a", "b"});
    m_pBar->SetTrackingMode(1, TRUE, TRUE);
    // Right moves from button 0 to 1, so Return runs 1001.
    Key(VK_RIGHT);
    Key(VK_RETURN);
    EXPECT_EQ(Commands(), (std::vector<UINT>{1001}));
    EXPECT_EQ(m_pBar->GetTrackingMode(), 0) << "a control that runs ends tracking";
    m_pBar->SetTrackingMode(1, TRUE, TRUE);
    Key(VK_ESCAPE);
    EXPECT_EQ(m_pBar->GetTrackingMode(), 0);
    EXPECT_EQ(m_pBar->GetSelectedIndex(), -1);
}

TEST_F(BarTrackingTest, MnemonicsSelectAndRunAndBeep)
{
    struct Press {
        UINT key;
        UINT modifier; // held while the key is pressed, 0 for none
    };
    struct Case {
        const char* name;
        std::vector<const char*> captions;
        int selectedBefore;
        std::vector<Press> keys;
        std::vector<int> selectedAfter; // after each key
        std::vector<UINT> commands;
        int beeps;
    };
    // Several matches cycle the selection without running. Without ampersands, first letters
    // match. A single match runs its command and ends tracking (selection -1). An unmatched
    // letter, or Ctrl+letter, beeps once. Lone modifier or function keys do nothing and do not
    // beep.
    const Case cases[] = {
        {"two ampersand matches", {"&Open", "&Options", "Exit"}, -1, {{'O', 0}, {'O', 0}}, {0, 1}, {}, 0},
        {"two first-letter matches", {"Close", "Copy", "Exit"}, 0, {{'C', 0}}, {1}, {}, 0},
        {"one match runs", {"&Save", "Exit"}, -1, {{'S', 0}}, {-1}, {1000}, 0},
        {"no match", {"&Save", "Exit"}, 1, {{'Q', 0}}, {1}, {}, 1},
        {"with Ctrl", {"&Save", "Exit"}, 1, {{'S', VK_CONTROL}}, {1}, {}, 1},
        {"Shift alone", {"&Save", "Exit"}, 1, {{VK_SHIFT, 0}}, {1}, {}, 0},
        {"Ctrl alone", {"&Save", "Exit"}, 1, {{VK_CONTROL, 0}}, {1}, {}, 0},
        {"F5 alone", {"&Save", "Exit"}, 1, {{VK_F5, 0}}, {1}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeBar(c.captions);
        m_site->Clear();
        m_pBar->SetTrackingMode(1, FALSE, TRUE);
        if (c.selectedBefore >= 0)
            m_pBar->SetSelected(c.selectedBefore, TRUE);
        // The beep count only grows, so each case compares against its own starting value.
        const int beeps = tavrin::win::MessageBeepCount();
        for (size_t i = 0; i < c.keys.size(); ++i) {
            if (c.keys[i].modifier)
                InjectKey(c.keys[i].modifier, true);
            Key(c.keys[i].key);
            if (c.keys[i].modifier) {
                InjectKey(c.keys[i].modifier, false);
                PumpMessages();
            }
            EXPECT_EQ(m_pBar->GetSelectedIndex(), c.selectedAfter[i]) << "after key " << i;
            // The keyboard selection state 2 is checked only when nothing ran, since a run ends
            // tracking.
            if (c.selectedAfter[i] >= 0 && c.commands.empty()) {
                EXPECT_EQ(m_buttons[static_cast<size_t>(c.selectedAfter[i])]->GetSelected(), 2);
            }
        }
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(tavrin::win::MessageBeepCount() - beeps, c.beeps);
        if (m_pBar->GetTrackingMode())
            m_pBar->SetTrackingMode(0, TRUE, FALSE);
        m_pBar->InternalRelease();
        m_pBar = nullptr;
        m_buttons.clear();
    }
}

TEST_F(BarTrackingTest, EndingTheRootFreesItsChildrenSafely)
{
    // Every way of ending all tracking walks the tracked bars while the root
    // frees the child that tracks after it.
    const char* ways[] = {"press outside", "Alt", "activation lost"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        auto* pRoot = new ChainBar;
        pRoot->GetControls()->Add(xtpControlButton, 1);
        ASSERT_TRUE(pRoot->CreateIn(m_site.get(), CRect(0, 0, 100, 26)));
        auto* pChild = new TestBar;
        pChild->GetControls()->Add(xtpControlButton, 2);
        ASSERT_TRUE(pChild->CreateIn(m_site.get(), CRect(0, 30, 100, 56)));
        // Linked so that ending the root releases the child from inside ChainBar::SetTrackingMode.
        pRoot->m_pChild = pChild;
        pRoot->SetTrackingMode(1, TRUE, TRUE);
        // Root first, then child: the mouse manager lists both, root before child.
        pChild->SetTrackingMode(1, TRUE, TRUE);
        ASSERT_EQ(XTPMouseManager()->GetTrackedCount(), 2);
        // Comparing pointers works because way walks the same array elements.
        if (way == ways[0]) {
            CRect rc;
            m_site->GetClientRect(&rc);
            m_site->ClientToScreen(&rc);
            InjectMouseMove(rc.left + 200, rc.top + 150);
            InjectMouseButton(MouseButton::Left, true);
            InjectMouseButton(MouseButton::Left, false);
        } else if (way == ways[1]) {
            InjectKey(VK_MENU, true);
            InjectKey(VK_MENU, false);
        } else {
            tavrin::win::SetApplicationActive(false);
        }
        PumpMessages();
        EXPECT_EQ(pRoot->GetTrackingMode(), 0);
        EXPECT_EQ(XTPMouseManager()->GetTrackedCount(), 0);
        EXPECT_FALSE(XTPKeyboardManager()->IsKeyboardHooked());
        // Restores activation after the "activation lost" case, so the next iteration starts
        // active.
        tavrin::win::SetApplicationActive(true);
        m_site->SetActiveWindow();
        // Only the root is released here; the child was already released when the root stopped
        // tracking.
        pRoot->InternalRelease();
        PumpMessages();
    }
}
