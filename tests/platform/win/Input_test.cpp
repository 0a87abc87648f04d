/*
 * Drives the windowing layer's mouse and keyboard input end to end. Each test builds windows
 * through WindowLog, injects input with the Inject functions, pumps the queue, and then checks
 * which windows received which messages, in what order, and with what wParam and lParam. Clear
 * drops what window creation produced, so Steps and Of see only the input under test. m_handler
 * lets a test answer a message for one window itself. Tests that depend on time, such as double
 * clicks and hover, run under a tavrin::clock::ManualScope and move time only with Advance, so
 * results do not depend on machine speed.
 */
#include "WindowLog.h"

#include "platform/base/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using tavrin::test::Pump;
using tavrin::test::Step;
using tavrin::test::WindowLog;
using tavrin::win::InjectClick;
using tavrin::win::InjectKey;
using tavrin::win::InjectMouseButton;
using tavrin::win::InjectMouseMove;
using tavrin::win::MouseButton;

namespace {

// Takes left, top, right and bottom, not a width and height: Rect(50, 50, 150, 150) is a 100 by
// 100 window at (50, 50).
RECT Rect(int l, int t, int r, int b)
{
    return RECT{l, t, r, b};
}

} // namespace

TEST(MouseInput, AClickIsHitTestedAndArrivesInClientCoordinates)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_POPUP | WS_VISIBLE, Rect(100, 100, 400, 400));
    HWND child = log.Create("child", WS_CHILD | WS_VISIBLE | WS_BORDER, Rect(50, 50, 150, 150), frame);
    // Clearing after both windows exist makes the expected sequence start with the injected move
    // rather than with creation messages.
    log.Clear();
    InjectMouseMove(160, 170);
    InjectMouseButton(MouseButton::Left, true);
    Pump();
    // The deepest window is asked for its part; the child's default cursor
    // handling asks its parent before it decides.
    std::vector<Step> expected = {{"child", WM_NCHITTEST}, {"child", WM_SETCURSOR}, {"frame", WM_SETCURSOR},
                                  {"child", WM_MOUSEMOVE}, {"child", WM_NCHITTEST}, {"child", WM_SETCURSOR},
                                  {"frame", WM_SETCURSOR}, {"child", WM_LBUTTONDOWN}};
    // Steps keeps only the listed messages, in order. The press is hit tested again just like the
    // move, which is why the hit-test and cursor group appears twice.
    EXPECT_EQ(log.Steps({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN}), expected);
    auto down = log.Of(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    // The child's window starts at screen (150, 150): the frame is at 100 and the child at 50
    // inside it. WS_BORDER adds one pixel before the client area, so screen x 160 becomes client x
    // 160 - 150 - 1 = 9, and y 170 becomes 19.
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 160 - 150 - 1);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 170 - 150 - 1);
    EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    // Both the queue-synchronised state and the asynchronous state must show the button held,
    // since the release is injected only after these checks.
    EXPECT_NE(GetKeyState(VK_LBUTTON) & 0x8000, 0);
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
    // The border is non-client: a press there is WM_NCLBUTTONDOWN with the hit code.
    InjectMouseButton(MouseButton::Left, false);
    log.Clear();
    // Screen x 150 is the child's leftmost column, which WS_BORDER makes border. Press and release
    // are both injected before a single Pump.
    InjectMouseMove(150, 160);
    InjectMouseButton(MouseButton::Left, true);
    InjectMouseButton(MouseButton::Left, false);
    Pump();
    auto nc = log.Of(WM_NCLBUTTONDOWN);
    ASSERT_EQ(nc.size(), 1u);
    EXPECT_EQ(nc[0].hwnd, child);
    EXPECT_EQ(nc[0].wParam, static_cast<WPARAM>(HTBORDER));
    // Non-client mouse messages carry screen coordinates, so x stays 150 instead of becoming
    // client-relative.
    EXPECT_EQ(GET_X_LPARAM(nc[0].lParam), 150);
    DestroyWindow(frame);
}

// The wheel goes to the window under the pointer, not to the focus, with
// screen coordinates; a child that does not scroll passes it to its parent.
TEST(MouseInput, TheWheelGoesToTheWindowUnderThePointer)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_POPUP | WS_VISIBLE, Rect(100, 100, 400, 400));
    HWND left = log.Create("left", WS_CHILD | WS_VISIBLE, Rect(0, 0, 150, 300), frame);
    HWND right = log.Create("right", WS_CHILD | WS_VISIBLE, Rect(150, 0, 300, 300), frame);
    // Focus goes to left so the test can show that the wheel ignores it.
    SetFocus(left);
    log.Clear();
    // The right child covers client x 150 to 300, that is screen x 250 to 400 in a frame at 100,
    // so screen (320, 200) falls on it.
    InjectMouseMove(320, 200);
    tavrin::win::InjectMouseWheel(-WHEEL_DELTA);
    Pump();
    const std::vector<Step> expected = {{"right", WM_MOUSEWHEEL}, {"frame", WM_MOUSEWHEEL}};
    EXPECT_EQ(log.Steps({WM_MOUSEWHEEL}), expected);
    auto wheel = log.Of(WM_MOUSEWHEEL);
    ASSERT_FALSE(wheel.empty());
    // The delta sits in the high word of wParam as a signed short, so one notch down reads back as
    // -WHEEL_DELTA.
    EXPECT_EQ(static_cast<short>(HIWORD(wheel[0].wParam)), -WHEEL_DELTA);
    // Unlike button messages, the wheel's lParam keeps screen coordinates: 320, not 320 - 250.
    EXPECT_EQ(GET_X_LPARAM(wheel[0].lParam), 320);
    EXPECT_EQ(GET_Y_LPARAM(wheel[0].lParam), 200);
    (void)right;
    DestroyWindow(frame);
}

TEST(MouseInput, CursorShapesComeFromWmSetCursor)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 300, 300));
    InjectMouseMove(150, 150);
    Pump();
    // The pointer is in the frame's client area (0 to 300), so default WM_SETCURSOR handling
    // applies the class cursor.
    EXPECT_EQ(tavrin::win::SystemCursorId(GetCursor()), 32512u); // the class cursor: an arrow
    InjectMouseMove(299, 150);                                   // the right sizing border
    Pump();
    EXPECT_EQ(tavrin::win::SystemCursorId(GetCursor()), 32644u);
    // A parent may decide for its child.
    log.m_handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
        // The handler answers WM_SETCURSOR for the frame by setting the hand cursor itself and
        // reporting TRUE, which marks the message as handled, so the arrow from the first check no
        // longer wins.
        if (hwnd == frame && message == WM_SETCURSOR) {
            SetCursor(LoadCursorA(nullptr, IDC_HAND));
            *result = TRUE;
            return true;
        }
        return false;
    };
    InjectMouseMove(150, 150);
    Pump();
    // Moving back into the client area sends WM_SETCURSOR again, and the cursor is now the one the
    // handler loaded.
    EXPECT_EQ(tavrin::win::SystemCursorId(GetCursor()), 32649u);
    DestroyWindow(frame);
}

TEST(MouseInput, DoubleClicksOnlyForClassesThatAskWithinTimeAndDistance)
{
    // Time is frozen at 1000000 and moves only through Advance, so the waits in the table are
    // exact.
    tavrin::clock::ManualScope clock(1000000);
    WindowLog log;
    HWND plain = log.Create("plain", WS_POPUP | WS_VISIBLE, Rect(0, 0, 100, 100));
    // dbl differs from plain only in the trailing Create arguments, and only dbl is expected to
    // produce WM_LBUTTONDBLCLK.
    HWND dbl = log.Create("dbl", WS_POPUP | WS_VISIBLE, Rect(200, 0, 300, 100), nullptr, 0, 0, true);
    // target is the window clicked first, x2 the screen x of the second click, wait the time
    // advanced between the clicks, and second the message the second click must produce.
    struct Case {
        HWND target;
        int x2;
        int wait;
        UINT second;
    };
    const Case cases[] = {
        {plain, 50, 100, WM_LBUTTONDOWN},    // the class does not ask
        {dbl, 250, 100, WM_LBUTTONDBLCLK},   // within time and place
        {dbl, 250, 600, WM_LBUTTONDOWN},     // too slow
        {dbl, 260, 100, WM_LBUTTONDOWN},     // too far
    };
    for (const Case& c : cases) {
        RECT r;
        GetWindowRect(c.target, &r);
        // The first click lands 50 pixels into the target: x1 is 50 for plain and 250 for dbl, so
        // the "too far" case is 10 pixels off.
        const int x1 = r.left + 50;
        InjectClick(x1, 50);
        Pump();
        tavrin::clock::Advance(c.wait);
        // Clearing after the first click leaves only the second click's message to inspect.
        log.Clear();
        InjectClick(c.x2, 50);
        Pump();
        auto steps = log.Steps({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0].message, c.second) << c.x2 << "/" << c.wait;
        tavrin::clock::Advance(1000); // the next case starts afresh
    }
    // A third click after a double click is a plain press again.
    InjectClick(250, 50);
    // These clicks come 1000 after the last case with no time between them, so the first two form
    // a double click; the third, at the same instant, must still be a plain press.
    InjectClick(250, 50);
    Pump();
    log.Clear();
    InjectClick(250, 50);
    Pump();
    EXPECT_EQ(log.Of(WM_LBUTTONDOWN).size(), 1u);
    DestroyWindow(plain);
    DestroyWindow(dbl);
}

TEST(MouseInput, ALookWithoutRemovingDoesNotMakeADoubleClick)
{
    // Message loops look at the queue (PM_NOREMOVE) before they take the
    // message; the look must not count as the first click of a pair.
    tavrin::clock::ManualScope clock(1000000);
    WindowLog log;
    // The trailing Create arguments match the ones that gave double clicks in the previous test.
    HWND dbl = log.Create("dbl", WS_POPUP | WS_VISIBLE, Rect(0, 0, 100, 100), nullptr, 0, 0, true);
    InjectClick(50, 50);
    MSG msg{};
    std::vector<UINT> seen;
    // Each message is first looked at with PM_NOREMOVE and then taken with PM_REMOVE. If the look
    // counted as a click, the take would come out as WM_LBUTTONDBLCLK.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // The removing peek must find the message the look just saw.
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        seen.push_back(msg.message);
        DispatchMessageA(&msg);
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_LBUTTONDOWN)), seen.end());
    EXPECT_EQ(std::find(seen.begin(), seen.end(), static_cast<UINT>(WM_LBUTTONDBLCLK)), seen.end());
    DestroyWindow(dbl);
}

TEST(MouseInput, HitTestingSkipsTransparentWindowsAndHonoursRegions)
{
    WindowLog log;
    HWND below = log.Create("below", WS_POPUP | WS_VISIBLE, Rect(0, 0, 200, 200));
    // shadow and shaped are WS_EX_TOPMOST, so they lie above below wherever they overlap it.
    HWND shadow = log.Create("shadow", WS_POPUP | WS_VISIBLE, Rect(50, 50, 100, 100), nullptr, WS_EX_TOPMOST);
    HWND shaped = log.Create("shaped", WS_POPUP | WS_VISIBLE, Rect(100, 100, 200, 200), nullptr, WS_EX_TOPMOST);
    // Answering HTTRANSPARENT makes shadow invisible to hit testing, so points inside it fall
    // through to the window beneath.
    log.m_handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (hwnd == shadow && message == WM_NCHITTEST) {
            *result = HTTRANSPARENT;
            return true;
        }
        return false;
    };
    // The shaped window is only its top-left quarter.
    SetWindowRgn(shaped, CreateRectRgn(0, 0, 50, 50), FALSE);
    struct Case {
        POINT pt;
        HWND expected;
    };
    // Worked through: (60, 60) is inside shadow but transparent, so below; (120, 120) is 20,20
    // into shaped and inside its 50 by 50 region; (170, 170) is inside shaped's rectangle but
    // outside the region, so below; (10, 10) touches only below.
    const Case cases[] = {{{60, 60}, below}, {{120, 120}, shaped}, {{170, 170}, below}, {{10, 10}, below}};
    for (const Case& c : cases) {
        // WindowFromPoint and a real click must agree, so each point checks both.
        EXPECT_EQ(WindowFromPoint(c.pt), c.expected) << c.pt.x << "," << c.pt.y;
        log.Clear();
        InjectClick(c.pt.x, c.pt.y);
        Pump();
        auto down = log.Of(WM_LBUTTONDOWN);
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(down[0].hwnd, c.expected) << c.pt.x << "," << c.pt.y;
    }
    // No window covers (900, 900), so the answer is the desktop window rather than null.
    EXPECT_EQ(WindowFromPoint(POINT{900, 900}), GetDesktopWindow());
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    // A window given a rectangular region reports SIMPLEREGION; one with no region reports ERROR.
    EXPECT_EQ(GetWindowRgn(shaped, copy), SIMPLEREGION);
    EXPECT_EQ(GetWindowRgn(below, copy), ERROR);
    DeleteObject(copy);

    // ChildWindowFromPointEx with its skip flags.
    HWND hidden = log.Create("hidden", WS_CHILD, Rect(0, 0, 50, 50), below);
    HWND disabled = log.Create("disabled", WS_CHILD | WS_VISIBLE | WS_DISABLED, Rect(0, 0, 50, 50), below);
    // Both children cover client (10, 10). With no skip flags, the plain call returns hidden even
    // though it is not visible.
    EXPECT_EQ(ChildWindowFromPoint(below, POINT{10, 10}), hidden);
    EXPECT_EQ(ChildWindowFromPointEx(below, POINT{10, 10}, CWP_SKIPINVISIBLE), disabled);
    // With both kinds skipped, no child qualifies, and a point inside the parent returns the
    // parent itself.
    EXPECT_EQ(ChildWindowFromPointEx(below, POINT{10, 10}, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED), below);
    // A point outside the parent's client area returns null.
    EXPECT_EQ(ChildWindowFromPoint(below, POINT{-1, 10}), nullptr);
    // A disabled child passes clicks to its parent.
    log.Clear();
    // hidden is invisible and disabled is disabled, so the click at screen (10, 10) reaches below.
    InjectClick(10, 10);
    Pump();
    ASSERT_EQ(log.Of(WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(log.Of(WM_LBUTTONDOWN)[0].hwnd, below);
    // Destroying below also destroys its children hidden and disabled.
    for (HWND h : {below, shadow, shaped})
        DestroyWindow(h);
}

TEST(MouseInput, SetCursorPosMakesAMouseMove)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_POPUP | WS_VISIBLE, Rect(0, 0, 100, 100));
    log.Clear();
    // Moving the cursor from code must queue a WM_MOUSEMOVE like a real move, seen only after
    // Pump.
    SetCursorPos(30, 40);
    POINT pt;
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 30);
    Pump();
    auto moves = log.Of(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 40);
    // Moves in a row collapse into the last.
    log.Clear();
    InjectMouseMove(1, 1);
    InjectMouseMove(2, 2);
    InjectMouseMove(3, 3);
    Pump();
    ASSERT_EQ(log.Of(WM_MOUSEMOVE).size(), 1u);
    // The surviving message carries the last position, 3.
    EXPECT_EQ(GET_X_LPARAM(log.Of(WM_MOUSEMOVE)[0].lParam), 3);
    DestroyWindow(frame);
}

TEST(MouseTracking, LeaveAndHoverOnTheManualClock)
{
    tavrin::clock::ManualScope clock(1000000);
    WindowLog log;
    HWND a = log.Create("a", WS_POPUP | WS_VISIBLE, Rect(0, 0, 100, 100));
    HWND b = log.Create("b", WS_POPUP | WS_VISIBLE, Rect(200, 0, 300, 100));
    InjectMouseMove(50, 50);
    Pump();
    // Hover and leave are tracked on a, which holds the pointer at (50, 50). HOVER_DEFAULT asks
    // for the system hover time, which the query below reads back as 400.
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, a, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    TRACKMOUSEEVENT query{sizeof(TRACKMOUSEEVENT), TME_QUERY, nullptr, 0};
    TrackMouseEvent(&query);
    EXPECT_EQ(query.hwndTrack, a);
    EXPECT_EQ(query.dwHoverTime, 400u);
    log.Clear();
    // One millisecond short of the hover time, so no WM_MOUSEHOVER yet.
    tavrin::clock::Advance(399);
    Pump();
    EXPECT_TRUE(log.Of(WM_MOUSEHOVER).empty());
    // A small move stays in the hover rectangle; a larger one starts the time again.
    InjectMouseMove(51, 51);
    Pump();
    // The one-pixel move did not restart timing, so one more millisecond reaches 400. The hover
    // fires with the new client x, 51, in lParam.
    tavrin::clock::Advance(1);
    Pump();
    ASSERT_EQ(log.Of(WM_MOUSEHOVER).size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(log.Of(WM_MOUSEHOVER)[0].lParam), 51);
    tavrin::clock::Advance(1000);
    Pump();
    EXPECT_EQ(log.Of(WM_MOUSEHOVER).size(), 1u); // once per request

    // GetMessage waits for the hover time, not for ever.
    TRACKMOUSEEVENT again{sizeof(TRACKMOUSEEVENT), TME_HOVER, a, 100};
    TrackMouseEvent(&again);
    // Moving from (51, 51) to (70, 70) leaves the hover rectangle, so the new 100 ms request times
    // from here.
    InjectMouseMove(70, 70);
    Pump();
    tavrin::clock::Advance(100);
    MSG msg;
    // The manual clock already reached the hover deadline, so GetMessageA returns the hover
    // instead of blocking.
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEHOVER));

    // Leaving for another window posts WM_MOUSELEAVE once.
    log.Clear();
    InjectMouseMove(250, 50);
    Pump();
    // Returning to a and leaving again must not post a second WM_MOUSELEAVE: tracking ended with
    // the first one.
    InjectMouseMove(50, 50);
    InjectMouseMove(250, 50);
    Pump();
    ASSERT_EQ(log.Of(WM_MOUSELEAVE).size(), 1u);
    EXPECT_EQ(log.Of(WM_MOUSELEAVE)[0].hwnd, a);

    // Asking while the cursor is elsewhere answers at once.
    log.Clear();
    // The pointer is on b at (250, 50) when leave tracking is asked for a, so WM_MOUSELEAVE is
    // posted straight away.
    TRACKMOUSEEVENT away{sizeof(TRACKMOUSEEVENT), TME_LEAVE, a, 0};
    TrackMouseEvent(&away);
    Pump();
    EXPECT_EQ(log.Of(WM_MOUSELEAVE).size(), 1u);
    // Leaving to the desktop counts too.
    TRACKMOUSEEVENT onB{sizeof(TRACKMOUSEEVENT), TME_LEAVE, b, 0};
    TrackMouseEvent(&onB);
    log.Clear();
    // (900, 900) lies outside every test window.
    InjectMouseMove(900, 900);
    Pump();
    EXPECT_EQ(log.Of(WM_MOUSELEAVE).size(), 1u);
    DestroyWindow(a);
    DestroyWindow(b);
}

TEST(Keyboard, MessagesCarryTheirLParamBits)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_POPUP | WS_VISIBLE, Rect(0, 0, 100, 100));
    SetFocus(frame);
    struct Case {
        std::vector<std::pair<UINT, bool>> keys;
        std::vector<std::pair<UINT, DWORD>> expected; // message, lParam
    };
    // Each lParam holds repeat count 1 in the low word, the scan code in bits 16 to 23, the
    // extended flag in bit 24, the Alt context flag in bit 29, previous state in bit 30 and
    // transition in bit 31. So a key up adds 0xC0000000, an auto-repeat down adds 0x40000000, keys
    // with Alt held add 0x20000000, and the extended VK_LEFT adds 0x01000000.
    const Case cases[] = {
        {{{'A', true}, {'A', false}}, {{WM_KEYDOWN, 0x001E0001}, {WM_KEYUP, 0xC01E0001}}},
        {{{'A', true}, {'A', true}, {'A', false}},
         {{WM_KEYDOWN, 0x001E0001}, {WM_KEYDOWN, 0x401E0001}, {WM_KEYUP, 0xC01E0001}}},
        {{{VK_MENU, true}, {'X', true}, {'X', false}, {VK_MENU, false}},
         {{WM_SYSKEYDOWN, 0x20380001}, {WM_SYSKEYDOWN, 0x202D0001}, {WM_SYSKEYUP, 0xE02D0001},
          {WM_SYSKEYUP, 0xE0380001}}},
        {{{VK_LEFT, true}, {VK_LEFT, false}}, {{WM_KEYDOWN, 0x014B0001}, {WM_KEYUP, 0xC14B0001}}},
        {{{VK_F10, true}, {VK_F10, false}}, {{WM_SYSKEYDOWN, 0x00440001}, {WM_SYSKEYUP, 0xC0440001}}},
    };
    // F10 arrives as WM_SYSKEYDOWN without the Alt bit. While Alt is held, X and Alt's own
    // messages are all system messages, releases included.
    for (const Case& c : cases) {
        log.Clear();
        for (auto [key, down] : c.keys)
            InjectKey(key, down);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg); // no TranslateMessage: only key messages
        std::vector<std::pair<UINT, DWORD>> got;
        // Only messages in the key range are compared, so other messages the frame receives do not
        // disturb the check.
        for (const auto& e : log.Entries())
            if (e.message >= WM_KEYFIRST && e.message <= WM_KEYLAST)
                got.emplace_back(e.message, static_cast<DWORD>(e.lParam));
        EXPECT_EQ(got, c.expected);
    }
    DestroyWindow(frame);
}

TEST(Keyboard, TranslateMessageUsesTheShiftStateAndKeysGoToTheFocus)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_POPUP | WS_VISIBLE, Rect(0, 0, 100, 100));
    HWND edit = log.Create("edit", WS_CHILD | WS_VISIBLE, Rect(0, 0, 50, 20), frame);
    SetFocus(edit);
    log.Clear();
    InjectKey('H', true);
    InjectKey('H', false);
    InjectKey(VK_SHIFT, true);
    InjectKey('I', true);
    InjectKey('I', false);
    InjectKey('1', true);
    InjectKey(VK_SHIFT, false);
    InjectKey(VK_CONTROL, true);
    InjectKey('C', true);
    InjectKey(VK_CONTROL, false);
    tavrin::win::InjectText("\xc4\xe3"); // one GBK character: two bytes
    Pump();
    std::string typed;
    // Each WM_CHAR carries one byte in wParam, so the two-byte character arrives as two messages,
    // all of them to edit, the focus window.
    for (const auto& e : log.Of(WM_CHAR)) {
        EXPECT_EQ(e.hwnd, edit);
        typed += static_cast<char>(e.wParam);
    }
    EXPECT_EQ(typed, std::string("hI!\x03\xc4\xe3"));
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // The 1 key was pressed but never released, so it reads down, while Shift, released, reads up.
    EXPECT_NE(GetKeyState('1') & 0x8000, 0);
    // Without a focus window keys go to the active window as system keys.
    SetFocus(nullptr);
    log.Clear();
    InjectKey('Q', true);
    Pump();
    ASSERT_EQ(log.Of(WM_SYSKEYDOWN).size(), 1u);
    EXPECT_EQ(log.Of(WM_SYSKEYDOWN)[0].hwnd, frame);
    DestroyWindow(frame);
}

// The presenter tags each desktop key; the window that gets the key's
// message reads the tag back, and only for that message: a look ahead at
// the next one leaves it alone.
TEST(Keyboard, AKeysExtraInfoIsReadBackWhileItsMessageIsHandled)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_POPUP | WS_VISIBLE, Rect(0, 0, 100, 100));
    SetFocus(frame);
    // The third argument tags the key: 7 for the press of A and 8 for its release. B has no tag.
    InjectKey('A', true, 7);
    InjectKey('A', false, 8);
    InjectKey('B', true);
    // Queued after the keys but expected first: posted messages are retrieved ahead of input.
    PostMessageA(frame, WM_USER, 0, 0);
    std::vector<std::pair<UINT, LPARAM>> got;
    MSG msg;
    // Looking at the first key without removing it must leave GetMessageExtraInfo at 0.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
    got.emplace_back(msg.message, GetMessageExtraInfo());
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_USER || msg.message == WM_KEYDOWN || msg.message == WM_KEYUP)
            got.emplace_back(msg.message, GetMessageExtraInfo());
        DispatchMessageA(&msg);
    }
    const std::vector<std::pair<UINT, LPARAM>> expected = {
        {WM_KEYDOWN, 0}, {WM_USER, 0}, {WM_KEYDOWN, 7}, {WM_KEYUP, 8}, {WM_KEYDOWN, 0}};
    EXPECT_EQ(got, expected);
    DestroyWindow(frame);
}

TEST(Keyboard, KeyNamesAndMappings)
{
    char name[32];
    // The lParam is shaped like a key message's: the scan code from MapVirtualKeyA in bits 16 to
    // 23, with repeat count 1.
    EXPECT_GT(GetKeyNameTextA(static_cast<LONG>(MapVirtualKeyA(VK_CONTROL, 0) << 16 | 1), name, sizeof name), 0);
    EXPECT_STREQ(name, "Ctrl");
    GetKeyNameTextA(static_cast<LONG>(MapVirtualKeyA('N', 0) << 16 | 1), name, sizeof name);
    EXPECT_STREQ(name, "N");
    GetKeyNameTextA(static_cast<LONG>(MapVirtualKeyA(VK_F5, 0) << 16 | 1), name, sizeof name);
    EXPECT_STREQ(name, "F5");
    // Bit 24, the extended flag, is set for Delete alongside its scan code.
    GetKeyNameTextA(static_cast<LONG>((MapVirtualKeyA(VK_DELETE, 0) << 16) | (1 << 24) | 1), name, sizeof name);
    EXPECT_STREQ(name, "Delete");
    // Mode 2 maps a virtual key to its unshifted character, or 0 when there is none, as for Shift.
    // Mode 1 maps a scan code to a virtual key.
    EXPECT_EQ(MapVirtualKeyA('A', 2), static_cast<UINT>('A'));
    EXPECT_EQ(MapVirtualKeyA(VK_OEM_2, 2), static_cast<UINT>('/'));
    EXPECT_EQ(MapVirtualKeyA(VK_SHIFT, 2), 0u);
    EXPECT_EQ(MapVirtualKeyA(0x1E, 1), static_cast<UINT>('A'));
    // VkKeyScanA puts the virtual key in the low byte and the needed shift state in the high byte,
    // 1 meaning Shift, which 'A' and '?' both need.
    EXPECT_EQ(VkKeyScanA('a'), 'A');
    EXPECT_EQ(VkKeyScanA('A'), 0x100 | 'A');
    EXPECT_EQ(VkKeyScanA('?'), 0x100 | VK_OEM_2);
}
