/*
 * Checks the activation, focus and capture rules of the window layer by logging what each named
 * window receives. Windows are made through WindowLog::Create. The log is cleared just before the
 * action under test, then log.Steps, filtered by kActivation, is compared with the expected
 * sequence of window name and message. log.Of picks out the entries for one message so their
 * wParam and lParam can be checked. An m_handler set on the log can answer a message itself by
 * setting the result and returning true. Injected input is delivered with Pump.
 */
#include "WindowLog.h"

#include <gtest/gtest.h>
#include <thread>

using tavrin::test::Step;
using tavrin::test::WindowLog;

namespace {

// The messages that make up activation, focus, capture and enable changes; Steps keeps only these,
// so the expected sequences list nothing else.
const std::set<UINT> kActivation = {WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS,
                                    WM_MOUSEACTIVATE, WM_CAPTURECHANGED, WM_CANCELMODE, WM_ENABLE};

RECT Rect(int l, int t, int r, int b)
{
    return RECT{l, t, r, b};
}

} // namespace

TEST(Activation, SwitchingBetweenTwoFramesDeactivatesBeforeActivating)
{
    WindowLog log;
    // b, the frame made last, starts active.
    HWND a = log.Create("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 200, 200));
    HWND b = log.Create("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(300, 0, 500, 200));
    HWND edit = log.Create("edit", WS_CHILD | WS_VISIBLE, Rect(0, 0, 50, 20), a);
    EXPECT_EQ(GetActiveWindow(), b);
    // a is made active and its edit focused, so the switch below has a focus to take away.
    SetActiveWindow(a);
    SetFocus(edit);
    log.Clear();

    // SetActiveWindow returns the window that was active before.
    EXPECT_EQ(SetActiveWindow(b), a);
    // a is fully deactivated before b hears anything, and the focus leaves edit only after b is
    // active, landing on b itself. No WM_ACTIVATEAPP appears because the application stays active.
    std::vector<Step> expected = {{"a", WM_NCACTIVATE}, {"a", WM_ACTIVATE}, {"b", WM_NCACTIVATE},
                                  {"b", WM_ACTIVATE},   {"edit", WM_KILLFOCUS}, {"b", WM_SETFOCUS}};
    EXPECT_EQ(log.Steps(kActivation), expected);
    auto activate = log.Of(WM_ACTIVATE);
    // The lParam of each WM_ACTIVATE names the other window of the switch.
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_INACTIVE);
    EXPECT_EQ(activate[0].lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(LOWORD(activate[1].wParam), WA_ACTIVE);
    EXPECT_EQ(activate[1].lParam, reinterpret_cast<LPARAM>(a));
    // WM_KILLFOCUS carries the window that gets the focus.
    EXPECT_EQ(log.Of(WM_KILLFOCUS)[0].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(GetForegroundWindow(), b);

    // Focusing a child of the inactive frame activates that frame first.
    log.Clear();
    // Returns the previous focus, b. The edit's frame a is activated first, which puts the focus
    // on a, and only then does it move to edit; so a gets WM_SETFOCUS and then WM_KILLFOCUS.
    EXPECT_EQ(SetFocus(edit), b);
    std::vector<Step> viaChild = {{"b", WM_NCACTIVATE}, {"b", WM_ACTIVATE}, {"a", WM_NCACTIVATE},
                                  {"a", WM_ACTIVATE},   {"b", WM_KILLFOCUS}, {"a", WM_SETFOCUS},
                                  {"a", WM_KILLFOCUS},  {"edit", WM_SETFOCUS}};
    EXPECT_EQ(log.Steps(kActivation), viaChild);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), edit);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(Activation, TheApplicationLosesAndRegainsActivation)
{
    WindowLog log;
    HWND a = log.Create("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 200, 200));
    HWND edit = log.Create("edit", WS_CHILD | WS_VISIBLE, Rect(0, 0, 50, 20), a);
    SetFocus(edit);
    log.Clear();
    // a is deactivated, then hears WM_ACTIVATEAPP with FALSE, and only then does edit lose the
    // focus; the active, foreground and focus windows all end up null.
    tavrin::win::SetApplicationActive(false);
    std::vector<Step> expected = {{"a", WM_NCACTIVATE}, {"a", WM_ACTIVATE}, {"a", WM_ACTIVATEAPP},
                                  {"edit", WM_KILLFOCUS}};
    EXPECT_EQ(log.Steps(kActivation), expected);
    EXPECT_EQ(log.Of(WM_ACTIVATEAPP)[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    log.Clear();
    // Coming back reactivates a, the window that was active before, and it hears WM_ACTIVATEAPP
    // with TRUE.
    tavrin::win::SetApplicationActive(true);
    EXPECT_EQ(GetActiveWindow(), a);
    ASSERT_FALSE(log.Of(WM_ACTIVATEAPP).empty());
    EXPECT_EQ(log.Of(WM_ACTIVATEAPP)[0].wParam, static_cast<WPARAM>(TRUE));
    DestroyWindow(a);
}

TEST(Activation, HidingTheActiveWindowActivatesItsOwner)
{
    WindowLog log;
    HWND owner = log.Create("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 200, 200));
    HWND other = log.Create("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 200, 200));
    // An owned popup made last, so it is both the active window and the owner's last active popup.
    HWND dialog = log.Create("dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, Rect(0, 0, 100, 100), owner);
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(GetLastActivePopup(owner), dialog);
    // Hiding the active popup passes the activation to its owner, even though other was created
    // more recently.
    ShowWindow(dialog, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner); // not the window that happens to be next
    EXPECT_EQ(GetLastActivePopup(owner), owner); // a hidden popup does not count
    (void)other;
    DestroyWindow(owner);
    DestroyWindow(other);
}

// A window disabled for its dialog, minimised with it or hidden to the tray,
// is shown again by the program: the dialog gets the activation and the keys,
// whichever of the two the desktop brought back first.
TEST(Activation, ADisabledOwnerShownAgainPassesTheActivationToItsDialog)
{
    // Four ways the pair can come back: the dialog restored first or not, and the owner minimised
    // or hidden. show is the ShowWindow command applied to the owner.
    const struct {
        const char* label;
        bool dialogFirst; // the dialog was restored before its owner
        bool tray;        // the owner was hidden, not minimised
        int show;
    } cases[] = {
        {"owner restored", false, false, SW_RESTORE},
        {"dialog restored, then the owner", true, false, SW_RESTORE},
        {"owner back from the tray", false, true, SW_SHOWNORMAL},
        {"dialog restored, then the owner from the tray", true, true, SW_SHOWNORMAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh log and fresh windows for each case, so no state carries over to the next.
        WindowLog log;
        HWND owner = log.Create("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 400, 300));
        HWND dialog = log.Create("dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, Rect(50, 50, 250, 200), owner);
        HWND edit = log.Create("edit", WS_CHILD | WS_VISIBLE, Rect(10, 10, 90, 30), dialog);
        // Disabled as a modal dialog's owner is, with the keyboard focus in the dialog's edit.
        EnableWindow(owner, FALSE);
        SetFocus(edit);
        // The dialog is minimised first, then the owner.
        for (HWND h : {dialog, owner})
            SendMessageA(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        if (c.tray)
            ShowWindow(owner, SW_HIDE);
        if (c.dialogFirst)
            SendMessageA(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
        // Whatever state the dialog is in, showing the disabled owner must restore the dialog and
        // give it the activation and the focus.
        ShowWindow(owner, c.show);
        EXPECT_FALSE(IsIconic(dialog));
        EXPECT_EQ(GetActiveWindow(), dialog) << log.NameOf(GetActiveWindow());
        EXPECT_EQ(GetLastActivePopup(owner), dialog);
        EXPECT_EQ(GetAncestor(GetFocus(), GA_ROOT), dialog);
        // Destroying the owner also destroys its owned dialog and that dialog's edit.
        DestroyWindow(owner);
    }
}

TEST(Activation, MouseActivationAsksTheWindowFirst)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 200, 200));
    // A WS_EX_TOOLWINDOW popup at x 300 to 400, clear of the frame, so a click at (350, 50) hits
    // it.
    HWND menu = log.Create("menu", WS_POPUP | WS_VISIBLE, Rect(300, 0, 400, 100), nullptr, WS_EX_TOOLWINDOW);
    SetActiveWindow(frame);
    // Answers WM_MOUSEACTIVATE for menu with MA_NOACTIVATE; returning true keeps the default
    // handling from running.
    log.m_handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (hwnd == menu && message == WM_MOUSEACTIVATE) {
            *result = MA_NOACTIVATE;
            return true;
        }
        return false;
    };
    log.Clear();
    // The click is only queued here; Pump delivers it.
    tavrin::win::InjectClick(350, 50);
    tavrin::test::Pump();
    // Exactly one activation query is made, and the button-down is still delivered, because
    // MA_NOACTIVATE does not drop the click.
    EXPECT_EQ(log.Of(WM_MOUSEACTIVATE).size(), 1u);
    EXPECT_EQ(GetActiveWindow(), frame); // the menu window stays inactive
    EXPECT_EQ(log.Of(WM_LBUTTONDOWN).size(), 1u);

    // The default answer activates, as a click.
    ShowWindow(frame, SW_HIDE);
    // With frame hidden, the click at (100, 100) hits plain, which covers the same rectangle. The
    // handler answers only for menu, so plain gets the default answer.
    HWND plain = log.Create("plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 200, 200));
    SetActiveWindow(menu);
    log.Clear();
    tavrin::win::InjectClick(100, 100);
    tavrin::test::Pump();
    EXPECT_EQ(GetActiveWindow(), plain);
    ASSERT_FALSE(log.Of(WM_ACTIVATE).empty());
    // The last WM_ACTIVATE is the one plain received, and it reports activation by a click.
    EXPECT_EQ(LOWORD(log.Of(WM_ACTIVATE).back().wParam), WA_CLICKACTIVE);
    for (HWND h : {frame, menu, plain})
        DestroyWindow(h);
}

TEST(Activation, EatingTheClickDropsIt)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 200, 200));
    // other is made last, so it is active and frame is the inactive window under the click at
    // (100, 100).
    HWND other = log.Create("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(300, 0, 500, 200));
    log.m_handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
        // MA_ACTIVATEANDEAT activates the frame but drops the click that did it.
        if (hwnd == frame && message == WM_MOUSEACTIVATE) {
            *result = MA_ACTIVATEANDEAT;
            return true;
        }
        return false;
    };
    log.Clear();
    tavrin::win::InjectClick(100, 100);
    tavrin::test::Pump();
    EXPECT_EQ(GetActiveWindow(), frame);
    // Only the button-down is eaten; the matching button-up still arrives, once.
    EXPECT_TRUE(log.Of(WM_LBUTTONDOWN).empty());
    EXPECT_EQ(log.Of(WM_LBUTTONUP).size(), 1u);
    DestroyWindow(frame);
    DestroyWindow(other);
}

TEST(Focus, RefusedForDisabledMinimisedAndOtherThreadsWindows)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 200, 200));
    HWND edit = log.Create("edit", WS_CHILD | WS_VISIBLE, Rect(0, 0, 50, 20), frame);
    HWND off = log.Create("off", WS_CHILD | WS_VISIBLE | WS_DISABLED, Rect(0, 0, 50, 20), frame);
    // A disabled window is refused: SetFocus returns null, and the focus stays on frame, which got
    // it on activation.
    EXPECT_EQ(SetFocus(off), nullptr);
    EXPECT_EQ(GetFocus(), frame);
    SetFocus(edit);

    // Disabling the focus window takes the focus away.
    log.Clear();
    // EnableWindow returns whether the window was disabled before, so FALSE here and TRUE when
    // re-enabling below. The focus window gets WM_CANCELMODE, loses the focus, then hears
    // WM_ENABLE; the focus is left null rather than handed to frame.
    EXPECT_FALSE(EnableWindow(edit, FALSE));
    std::vector<Step> expected = {{"edit", WM_CANCELMODE}, {"edit", WM_KILLFOCUS}, {"edit", WM_ENABLE}};
    EXPECT_EQ(log.Steps(kActivation), expected);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(edit));
    EXPECT_TRUE(EnableWindow(edit, TRUE));
    EXPECT_TRUE(IsWindowEnabled(edit));

    // Hiding the focus window hands the focus to its parent.
    SetFocus(edit);
    // Unlike disabling, hiding passes the focus to the parent.
    ShowWindow(edit, SW_HIDE);
    EXPECT_EQ(GetFocus(), frame);

    // A window of another thread cannot take this thread's focus.
    HWND foreign = nullptr;
    // SetFocus called from another thread on edit, a window of the test thread, returns null. join
    // waits for that thread, including its EXPECT, before the test goes on.
    std::thread([&] {
        foreign = CreateWindowExA(0, "TavrinLogged", "x", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(SetFocus(edit), nullptr);
        DestroyWindow(foreign);
    }).join();
    // SetFocus(nullptr) returns the previous focus, frame, and leaves no window focused.
    EXPECT_EQ(SetFocus(nullptr), frame);
    EXPECT_EQ(GetFocus(), nullptr);
    DestroyWindow(frame);
}

TEST(Focus, AHandlerMayMoveTheFocusOnDuringKillFocus)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 200, 200));
    HWND one = log.Create("one", WS_CHILD | WS_VISIBLE, Rect(0, 0, 50, 20), frame);
    HWND two = log.Create("two", WS_CHILD | WS_VISIBLE, Rect(0, 30, 50, 50), frame);
    HWND three = log.Create("three", WS_CHILD | WS_VISIBLE, Rect(0, 60, 50, 80), frame);
    SetFocus(one);
    // While one is losing the focus to two, its handler moves the focus on to three.
    log.m_handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (hwnd == one && message == WM_KILLFOCUS)
            SetFocus(three);
        return false;
    };
    // The nested call made inside WM_KILLFOCUS decides where the focus ends.
    SetFocus(two);
    EXPECT_EQ(GetFocus(), three);
    // "two" never heard WM_SETFOCUS: the focus moved on before it.
    for (const auto& e : log.Of(WM_SETFOCUS))
        EXPECT_NE(e.hwnd, two);
    DestroyWindow(frame);
}

TEST(Capture, ChangesAreAnnouncedToTheWindowLosingIt)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_POPUP | WS_VISIBLE, Rect(0, 0, 200, 200));
    HWND a = log.Create("a", WS_CHILD | WS_VISIBLE, Rect(0, 0, 50, 50), frame);
    HWND b = log.Create("b", WS_CHILD | WS_VISIBLE, Rect(100, 100, 150, 150), frame);
    log.Clear();
    // SetCapture returns the previous capture window: none the first time, then a.
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // Each window that loses the capture is told, with lParam naming the new holder: b when a
    // loses it, 0 on release.
    std::vector<Step> expected = {{"a", WM_CAPTURECHANGED}, {"b", WM_CAPTURECHANGED}};
    EXPECT_EQ(log.Steps(kActivation), expected);
    EXPECT_EQ(log.Of(WM_CAPTURECHANGED)[0].lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(log.Of(WM_CAPTURECHANGED)[1].lParam, 0);

    // Every mouse message goes to the capture window, in its client coordinates.
    SetCapture(a);
    log.Clear();
    tavrin::win::InjectMouseMove(120, 130);
    tavrin::test::Pump();
    auto moves = log.Of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].hwnd, a);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 120);
    EXPECT_TRUE(log.Of(WM_NCHITTEST).empty()); // no hit-testing while captured

    // Disabling the capture window cancels its mode: the default releases it.
    log.Clear();
    // The capture window gets WM_CANCELMODE first, and its default handling releases the capture;
    // hence WM_CAPTURECHANGED comes before WM_ENABLE.
    EnableWindow(a, FALSE);
    std::vector<Step> cancel = {{"a", WM_CANCELMODE}, {"a", WM_CAPTURECHANGED}, {"a", WM_ENABLE}};
    EXPECT_EQ(log.Steps(kActivation), cancel);
    EXPECT_EQ(GetCapture(), nullptr);

    // Destroying the capture window releases it too.
    EnableWindow(a, TRUE);
    // b takes the capture, which a lost when it was disabled.
    SetCapture(b);
    DestroyWindow(b);
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyWindow(frame);
}
