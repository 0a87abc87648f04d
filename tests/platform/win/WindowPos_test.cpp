/*
 * Tests of window lifecycle message order, SetWindowPos and its flags, Z-order, deferred position
 * batches, frame geometry, show states, style changes, lookups and SetParent. Each test makes its
 * windows through a WindowLog, which records every message with its window so that a test can
 * compare the result. The log can filter its records by message (Of) or turn them into name and
 * message pairs (Steps). A test can also set m_handler to look at each message and edit its
 * parameters. Tests call Clear before the action they check, so messages from setting up the
 * windows stay out of the comparison.
 */
#include "WindowLog.h"

#include <gtest/gtest.h>
#include <thread>

using tavrin::test::Step;
using tavrin::test::WindowLog;

namespace {

// Only these messages are compared, so other traffic such as painting or hit testing does not
// affect the expected sequences.
const std::set<UINT> kLifecycle = {WM_GETMINMAXINFO, WM_NCCREATE,   WM_NCCALCSIZE,      WM_CREATE,
                                   WM_SIZE,          WM_MOVE,       WM_PARENTNOTIFY,    WM_SHOWWINDOW,
                                   WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP, WM_NCACTIVATE,
                                   WM_ACTIVATE,      WM_SETFOCUS,   WM_KILLFOCUS,       WM_DESTROY,
                                   WM_NCDESTROY};

// Create takes the window's left, top, right and bottom edges rather than a size: Rect(100, 100,
// 500, 400) is a 400 by 300 window.
RECT Rect(int l, int t, int r, int b)
{
    return RECT{l, t, r, b};
}

} // namespace

TEST(WindowLifecycle, CreatingAVisibleFrameAndChildSendsTheDocumentedSequence)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(100, 100, 500, 400));
    HWND child = log.Create("child", WS_CHILD | WS_VISIBLE, Rect(10, 10, 110, 60), frame, 0, 7);
    ASSERT_TRUE(frame && child);
    // The frame's whole creation comes first, activation included, and then the child's. The
    // parent hears of the child after the child's WM_MOVE and before the child is shown, and the
    // child gets no activation messages.
    std::vector<Step> expected = {
        {"?", WM_GETMINMAXINFO}, // before the window has a name in the log
        {"?", WM_NCCREATE},
        {"?", WM_NCCALCSIZE},
        {"?", WM_CREATE},
        {"?", WM_SIZE},
        {"?", WM_MOVE},
        {"?", WM_SHOWWINDOW},
        {"?", WM_WINDOWPOSCHANGING},
        {"?", WM_ACTIVATEAPP},
        {"?", WM_NCACTIVATE},
        {"?", WM_ACTIVATE},
        {"?", WM_SETFOCUS},
        {"?", WM_WINDOWPOSCHANGED},
        {"?", WM_NCCREATE},
        {"?", WM_NCCALCSIZE},
        {"?", WM_CREATE},
        {"?", WM_SIZE},
        {"?", WM_MOVE},
        {"frame", WM_PARENTNOTIFY},
        {"?", WM_SHOWWINDOW},
        {"?", WM_WINDOWPOSCHANGING},
        {"?", WM_WINDOWPOSCHANGED},
    };
    // Names are given after creation returns, so the log names the windows
    // by handle now.
    std::vector<Step> got;
    // Messages sent during Create arrive before the window has a name, so only the frame's
    // WM_PARENTNOTIFY is labelled, by comparing handles.
    for (const auto& e : log.Entries())
        if (kLifecycle.count(e.message))
            got.push_back(Step{e.hwnd == frame && e.message == WM_PARENTNOTIFY ? "frame" : "?", e.message});
    EXPECT_EQ(got, expected);

    auto notify = log.Of(WM_PARENTNOTIFY);
    ASSERT_EQ(notify.size(), 1u);
    // Low word is the event and high word is the child id, which is the last argument given to
    // Create (7).
    EXPECT_EQ(notify[0].wParam, MAKEWPARAM(WM_CREATE, 7));
    EXPECT_EQ(notify[0].lParam, reinterpret_cast<LPARAM>(child));
    // The first WM_SIZE carries the client size: the frame less its borders and caption.
    RECT client;
    GetClientRect(frame, &client);
    // Trace: 400 wide less a 4-pixel sizing frame on each side gives 392; 300 tall less 8 and a
    // 19-pixel caption gives 273.
    EXPECT_EQ(client.right, 400 - 2 * 4);
    EXPECT_EQ(client.bottom, 300 - 2 * 4 - 19);
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(GetFocus(), frame);
    EXPECT_EQ(GetForegroundWindow(), frame);

    log.Clear();
    // Focus moves to the child so that its WM_KILLFOCUS shows up during destruction; the Clear
    // after this drops the messages of the focus change itself.
    SetFocus(child);
    log.Clear();
    DestroyWindow(frame);
    // The frame is deactivated and hidden before anything is destroyed. WM_DESTROY then goes
    // parent first, and WM_NCDESTROY goes children first.
    std::vector<Step> destroy = {
        {"frame", WM_WINDOWPOSCHANGING}, {"frame", WM_NCACTIVATE},      {"frame", WM_ACTIVATE},
        {"frame", WM_ACTIVATEAPP},       {"child", WM_KILLFOCUS},       {"frame", WM_WINDOWPOSCHANGED},
        {"frame", WM_DESTROY},           {"child", WM_DESTROY},         {"child", WM_NCDESTROY},
        {"frame", WM_NCDESTROY},
    };
    EXPECT_EQ(log.Steps(kLifecycle), destroy);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST(WindowLifecycle, DestroyingAChildNotifiesItsParentFirst)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_POPUP, Rect(0, 0, 200, 200));
    HWND child = log.Create("child", WS_CHILD, Rect(0, 0, 10, 10), frame, 0, 3);
    HWND quiet = log.Create("quiet", WS_CHILD, Rect(0, 0, 10, 10), frame, WS_EX_NOPARENTNOTIFY, 4);
    log.Clear();
    DestroyWindow(child);
    DestroyWindow(quiet);
    std::vector<Step> expected = {{"frame", WM_PARENTNOTIFY}, {"child", WM_DESTROY}, {"child", WM_NCDESTROY},
                                  {"quiet", WM_DESTROY},      {"quiet", WM_NCDESTROY}};
    // The parent's notification comes before the child's WM_DESTROY; quiet has
    // WS_EX_NOPARENTNOTIFY and so sends no notification at all.
    EXPECT_EQ(log.Steps({WM_PARENTNOTIFY, WM_DESTROY, WM_NCDESTROY}), expected);
    EXPECT_EQ(log.Of(WM_PARENTNOTIFY)[0].wParam, MAKEWPARAM(WM_DESTROY, 3));
    DestroyWindow(frame);
}

TEST(WindowLifecycle, ACbtHookCanRefuseCreationBeforeAnyMessage)
{
    WindowLog log;
    // Static because the hook is a lambda without captures, which is what lets it convert to a
    // HOOKPROC.
    static int calls;
    calls = 0;
    HHOOK hook = SetWindowsHookExA(
        WH_CBT,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (code == HCBT_CREATEWND) {
                ++calls;
                auto* cbt = reinterpret_cast<CBT_CREATEWNDA*>(lParam);
                // The handle already exists when the hook runs, even for a window that will be
                // refused.
                EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(wParam)));
                // A nonzero return refuses the window, and Create then returns nullptr.
                return std::string(cbt->lpcs->lpszName) == "refused" ? 1 : 0;
            }
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, GetCurrentThreadId());
    EXPECT_EQ(log.Create("refused", WS_POPUP, Rect(0, 0, 10, 10)), nullptr);
    // A refused window sends no message at all, not even WM_NCCREATE.
    EXPECT_TRUE(log.Entries().empty());
    HWND ok = log.Create("fine", WS_POPUP, Rect(0, 0, 10, 10));
    EXPECT_NE(ok, nullptr);
    // The hook ran once for each of the two creations.
    EXPECT_EQ(calls, 2);
    UnhookWindowsHookEx(hook);
    DestroyWindow(ok);
}

// One SetWindowPos call on the test's child and the messages it should cause; the five flags say
// whether each message is expected.
struct PosCase {
    const char* name;
    int x, y, cx, cy;
    UINT flags;
    bool changing;
    bool ncCalcSize;
    bool move;
    bool size;
    RECT after; // in the parent's client coordinates
};

class SetWindowPosFlags : public ::testing::TestWithParam<PosCase> {};

TEST_P(SetWindowPosFlags, SendExactlyTheMessagesTheChangeCalls)
{
    const PosCase& c = GetParam();
    WindowLog log;
    HWND parent = log.Create("parent", WS_POPUP | WS_VISIBLE, Rect(0, 0, 300, 300));
    // The child sits at (10, 20) and is 100 by 50, with a 1-pixel border on each side, so its
    // client width is the window width less 2.
    HWND child = log.Create("child", WS_CHILD | WS_VISIBLE | WS_BORDER, Rect(10, 20, 110, 70), parent);
    log.Clear();
    // SWP_NOZORDER is added to every case, so only moving, sizing and the case's own flags are
    // under test.
    EXPECT_TRUE(SetWindowPos(child, nullptr, c.x, c.y, c.cx, c.cy, c.flags | SWP_NOZORDER));
    auto has = [&](UINT m) { return !log.Of(m).empty(); };
    EXPECT_EQ(has(WM_WINDOWPOSCHANGING), c.changing) << c.name;
    EXPECT_EQ(has(WM_NCCALCSIZE), c.ncCalcSize) << c.name;
    EXPECT_TRUE(has(WM_WINDOWPOSCHANGED)) << c.name;
    EXPECT_EQ(has(WM_MOVE), c.move) << c.name;
    EXPECT_EQ(has(WM_SIZE), c.size) << c.name;
    RECT r;
    GetWindowRect(child, &r);
    // The two corners of the screen rectangle are mapped as two points into the parent's client
    // coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(EqualRect(&r, &c.after)) << c.name << ": " << r.left << "," << r.top << "," << r.right << ","
                                         << r.bottom;
    if (c.size) {
        auto size = log.Of(WM_SIZE).back();
        // Trace for "size": 50 wide gives a client width of 48. For "negative size" the window is
        // 0 wide, and max keeps the value at 0 instead of -2.
        EXPECT_EQ(LOWORD(size.lParam), std::max(0, static_cast<int>(c.after.right - c.after.left) - 2))
            << c.name; // less the border
    }
    DestroyWindow(parent);
}

// "same place" repeats the current rectangle, so there is no move, size or WM_NCCALCSIZE.
// SWP_NOSENDCHANGING drops only WM_WINDOWPOSCHANGING. SWP_FRAMECHANGED forces WM_NCCALCSIZE
// without a move or size. Negative sizes are clamped to zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetWindowPosFlags,
    ::testing::Values(PosCase{"move", 30, 40, 0, 0, SWP_NOSIZE, true, false, true, false, {30, 40, 130, 90}},
                      PosCase{"size", 0, 0, 50, 60, SWP_NOMOVE, true, true, false, true, {10, 20, 60, 80}},
                      PosCase{"both", 5, 6, 70, 80, 0, true, true, true, true, {5, 6, 75, 86}},
                      PosCase{"same place", 10, 20, 100, 50, 0, true, false, false, false, {10, 20, 110, 70}},
                      PosCase{"no changing", 1, 2, 0, 0, SWP_NOSIZE | SWP_NOSENDCHANGING, false, false, true,
                              false, {1, 2, 101, 52}},
                      PosCase{"frame changed", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED, true, true,
                              false, false, {10, 20, 110, 70}},
                      PosCase{"negative size", 0, 0, -5, -5, SWP_NOMOVE, true, true, false, true, {10, 20, 10, 20}}),
    [](const ::testing::TestParamInfo<PosCase>& info) {
        // The case name becomes the test name, and spaces are changed to underscores since test
        // names cannot contain them.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

TEST(SetWindowPos, ChangingCanAlterThePlacement)
{
    WindowLog log;
    HWND parent = log.Create("parent", WS_POPUP | WS_VISIBLE, Rect(0, 0, 300, 300));
    HWND child = log.Create("child", WS_CHILD | WS_VISIBLE, Rect(0, 0, 10, 10), parent);
    // The handler edits the WINDOWPOS in place; whatever it leaves there is the size that gets
    // applied.
    log.m_handler = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
        if (hwnd == child && message == WM_WINDOWPOSCHANGING) {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            wp->cx = std::min(wp->cx, 50); // a child with a maximum width
        }
        return false;
    };
    SetWindowPos(child, nullptr, 0, 0, 200, 20, SWP_NOMOVE | SWP_NOZORDER);
    RECT r;
    GetClientRect(child, &r);
    // The request was 200 wide and was clamped to 50; the child has no border, so its client width
    // is 50.
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 20);
    DestroyWindow(parent);
}

TEST(SetWindowPos, ShowAndHideFlagsChangeVisibilityAndNotify)
{
    WindowLog log;
    HWND parent = log.Create("parent", WS_POPUP | WS_VISIBLE, Rect(0, 0, 300, 300));
    HWND child = log.Create("child", WS_CHILD, Rect(0, 0, 10, 10), parent);
    std::vector<UINT> changedFlags;
    log.m_handler = [&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
        if (message == WM_WINDOWPOSCHANGED)
            changedFlags.push_back(reinterpret_cast<WINDOWPOS*>(lParam)->flags);
        return false;
    };
    log.Clear();
    SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    EXPECT_TRUE(IsWindowVisible(child));
    ASSERT_EQ(changedFlags.size(), 1u);
    EXPECT_TRUE(changedFlags[0] & SWP_SHOWWINDOW);
    // SWP_SHOWWINDOW changes visibility but sends no WM_SHOWWINDOW.
    EXPECT_TRUE(log.Of(WM_SHOWWINDOW).empty()); // only ShowWindow sends that
    // Showing a visible window again is no show at all.
    changedFlags.clear();
    SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    ASSERT_EQ(changedFlags.size(), 1u);
    // The window was already visible, so the flag is dropped from the WINDOWPOS that
    // WM_WINDOWPOSCHANGED reports.
    EXPECT_FALSE(changedFlags[0] & SWP_SHOWWINDOW);
    log.Clear();
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child));
    ASSERT_EQ(log.Of(WM_SHOWWINDOW).size(), 1u);
    EXPECT_EQ(log.Of(WM_SHOWWINDOW)[0].wParam, 0u);
    // ShowWindow returns whether the window was visible before the call.
    EXPECT_FALSE(ShowWindow(child, SW_HIDE)); // was hidden already
    // A child of a hidden parent has WS_VISIBLE but is not visible.
    ShowWindow(child, SW_SHOW);
    ShowWindow(parent, SW_HIDE);
    EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE);
    // IsWindowVisible also needs every ancestor to be visible, while the child's own WS_VISIBLE
    // stays set.
    EXPECT_FALSE(IsWindowVisible(child));
    DestroyWindow(parent);
}

TEST(ZOrder, TopBottomAfterAndTopmost)
{
    WindowLog log;
    HWND parent = log.Create("parent", WS_POPUP, Rect(0, 0, 300, 300));
    HWND a = log.Create("a", WS_CHILD, Rect(0, 0, 10, 10), parent);
    HWND b = log.Create("b", WS_CHILD, Rect(0, 0, 10, 10), parent);
    HWND c = log.Create("c", WS_CHILD, Rect(0, 0, 10, 10), parent);
    // Walks the children from top to bottom, using GW_CHILD and then GW_HWNDNEXT, and joins their
    // names.
    auto order = [&] {
        std::string s;
        for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            s += log.NameOf(h);
        return s;
    };
    EXPECT_EQ(order(), "abc"); // new children go to the bottom
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), "cab");
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), "abc");
    // Inserting a after b places it just below b, which gives "bac".
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), "bac");
    // With SWP_NOZORDER the insert-after window is ignored, so the order does not change.
    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(order(), "bac");
    EXPECT_EQ(GetWindow(a, GW_HWNDFIRST), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    EXPECT_EQ(GetTopWindow(parent), b);

    // Top-level windows: topmost ones stay above the rest.
    HWND t1 = log.Create("1", WS_POPUP | WS_VISIBLE, Rect(0, 0, 10, 10));
    HWND t2 = log.Create("2", WS_POPUP | WS_VISIBLE, Rect(0, 0, 10, 10), nullptr, WS_EX_TOPMOST);
    HWND t3 = log.Create("3", WS_POPUP | WS_VISIBLE, Rect(0, 0, 10, 10));
    // Lists only the three test windows, top first, in the order TopLevelWindows gives them.
    auto tops = [&] {
        std::string s;
        for (HWND h : tavrin::win::Window::TopLevelWindows())
            if (h == t1 || h == t2 || h == t3)
                s += log.NameOf(h);
        return s;
    };
    // t2 is topmost, so it is above t3, and t3 is above t1 because it was created later.
    EXPECT_EQ(tops(), "231");
    SetWindowPos(t1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // HWND_TOP brings t1 only to the top of the windows that are not topmost, so it stays below
    // t2.
    EXPECT_EQ(tops(), "213");
    SetWindowPos(t3, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(tops(), "321");
    EXPECT_TRUE(GetWindowLongA(t3, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(t2, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A window that leaves the topmost band becomes the highest of the rest: t2 stays where it was
    // and loses WS_EX_TOPMOST.
    EXPECT_EQ(tops(), "321");
    EXPECT_FALSE(GetWindowLongA(t2, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(t1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Now that t2 is no longer topmost, HWND_TOP puts t1 above it.
    EXPECT_EQ(tops(), "312");
    for (HWND h : {t1, t2, t3, parent})
        DestroyWindow(h);
}

TEST(ZOrder, OwnedWindowsStayAboveTheirOwner)
{
    WindowLog log;
    HWND owner = log.Create("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 200, 200));
    // For a popup, the window given as parent becomes its owner, as GW_OWNER shows.
    HWND popup = log.Create("popup", WS_POPUP | WS_VISIBLE, Rect(0, 0, 50, 50), owner);
    HWND other = log.Create("other", WS_POPUP | WS_VISIBLE, Rect(0, 0, 50, 50));
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    auto top = tavrin::win::Window::TopLevelWindows();
    ASSERT_GE(top.size(), 3u);
    // Bringing the owner to the top carries its owned popup above it.
    EXPECT_EQ(top[0], popup);
    EXPECT_EQ(top[1], owner);
    EXPECT_EQ(top[2], other);
    DestroyWindow(other);
    DestroyWindow(owner);
    // Destroying an owner also destroys the windows it owns.
    EXPECT_FALSE(IsWindow(popup));
}

TEST(DeferWindowPos, BatchesApplyTogetherAndMergePerWindow)
{
    WindowLog log;
    HWND parent = log.Create("parent", WS_POPUP | WS_VISIBLE, Rect(0, 0, 300, 300));
    HWND a = log.Create("a", WS_CHILD | WS_VISIBLE, Rect(0, 0, 10, 10), parent);
    HWND b = log.Create("b", WS_CHILD | WS_VISIBLE, Rect(0, 0, 10, 10), parent);
    // The batch is sized for 2 entries but takes 3; the third entry names a again and is merged
    // with the first.
    HDWP batch = BeginDeferWindowPos(2);
    ASSERT_NE(batch, nullptr);
    batch = DeferWindowPos(batch, a, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    batch = DeferWindowPos(batch, b, nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER);
    batch = DeferWindowPos(batch, a, nullptr, 0, 0, 20, 20, SWP_NOMOVE | SWP_NOZORDER); // merges: move and size
    ASSERT_NE(batch, nullptr);
    RECT r;
    GetWindowRect(a, &r);
    EXPECT_EQ(r.left, 0); // nothing happens before the end of the batch
    EXPECT_TRUE(EndDeferWindowPos(batch));
    GetWindowRect(a, &r);
    // The parent is at the origin and has no frame, so screen coordinates equal the parent's
    // client coordinates.
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{5, 5, 25, 25}));
    GetWindowRect(b, &r);
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{0, 0, 40, 30}));
    // A handle that EndDeferWindowPos has already applied cannot be ended a second time.
    EXPECT_FALSE(EndDeferWindowPos(batch)); // used up

    // A failing entry loses the whole batch.
    batch = BeginDeferWindowPos(1);
    batch = DeferWindowPos(batch, a, nullptr, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // A handle that is not a window makes DeferWindowPos fail and return nullptr.
    EXPECT_EQ(DeferWindowPos(batch, reinterpret_cast<HWND>(0x7777), nullptr, 0, 0, 0, 0, 0), nullptr);
    EXPECT_FALSE(EndDeferWindowPos(batch));
    GetWindowRect(a, &r);
    // a stays at 5: the move to (1, 1) queued earlier in the failed batch was never applied.
    EXPECT_EQ(r.left, 5);
    DestroyWindow(parent);
}

TEST(Geometry, RectanglesFollowTheStylesAndMapBetweenWindows)
{
    WindowLog log;
    struct Case {
        DWORD style;
        DWORD exStyle;
        RECT insets; // left, top, right, bottom
    };
    // Each case gives the non-client thickness on each side for one style; every window is 200 by
    // 200 at (100, 50).
    const Case cases[] = {
        {WS_POPUP, 0, {0, 0, 0, 0}},
        {WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
        {WS_POPUP | WS_DLGFRAME, 0, {3, 3, 3, 3}},
        {WS_POPUP | WS_CAPTION, 0, {3, 3 + 19, 3, 3}},
        {WS_OVERLAPPEDWINDOW, 0, {4, 4 + 19, 4, 4}},
        {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, {3, 3 + 16, 3, 3}},
        {WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 2, 2}},
        {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 3, 3}},
        {WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 16, 16}},
        {WS_POPUP, WS_EX_STATICEDGE, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        HWND hwnd = log.Create("w", c.style, Rect(100, 50, 300, 250), nullptr, c.exStyle);
        RECT client{0, 0, 0, 0};
        GetClientRect(hwnd, &client);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        // Trace for WS_OVERLAPPEDWINDOW: the client origin is (104, 73) and the client size is 192
        // by 173.
        EXPECT_EQ(origin.x, 100 + c.insets.left) << c.style << "/" << c.exStyle;
        EXPECT_EQ(origin.y, 50 + c.insets.top) << c.style << "/" << c.exStyle;
        EXPECT_EQ(client.right, 200 - c.insets.left - c.insets.right) << c.style << "/" << c.exStyle;
        EXPECT_EQ(client.bottom, 200 - c.insets.top - c.insets.bottom) << c.style << "/" << c.exStyle;
        // AdjustWindowRectEx gives back the window rectangle (scroll bars aside).
        if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
            RECT r{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
            DWORD style = GetWindowLongA(hwnd, GWL_STYLE);
            AdjustWindowRectEx(&r, style, FALSE, GetWindowLongA(hwnd, GWL_EXSTYLE));
            EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{100, 50, 300, 250})) << c.style << "/" << c.exStyle;
        }
        DestroyWindow(hwnd);
    }

    HWND frame = log.Create("frame", WS_POPUP | WS_BORDER, Rect(100, 100, 300, 300));
    HWND child = log.Create("child", WS_CHILD | WS_BORDER, Rect(10, 20, 60, 70), frame);
    HWND grandchild = log.Create("grand", WS_CHILD, Rect(5, 5, 15, 15), child);
    POINT pt{0, 0};
    ClientToScreen(grandchild, &pt);
    // Trace: the frame's client starts at 101, the child at 10 inside that, the child's border
    // adds 1 and the grandchild adds 5, giving 117 and 127.
    EXPECT_EQ(pt.x, 101 + 10 + 1 + 5);
    EXPECT_EQ(pt.y, 101 + 20 + 1 + 5);
    ScreenToClient(frame, &pt);
    EXPECT_EQ(pt.x, 16);
    POINT pts[2] = {{0, 0}, {3, 4}};
    // The return value packs the x and y offset of the mapping (16 and 26) into a low and a high
    // word, each read as signed.
    int offset = MapWindowPoints(grandchild, frame, pts, 2);
    EXPECT_EQ(pts[1].x, 19);
    EXPECT_EQ(pts[1].y, 30);
    EXPECT_EQ(static_cast<short>(LOWORD(offset)), 16);
    EXPECT_EQ(static_cast<short>(HIWORD(offset)), 26);
    DestroyWindow(frame);
}

TEST(Geometry, MaximiseMinimiseAndRestore)
{
    // Resets the system settings so that the maximised rectangle below has known values.
    tavrin::win::ResetSystemProfile();
    WindowLog log;
    HWND frame = log.Create("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(100, 100, 500, 400));
    log.Clear();
    ShowWindow(frame, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(frame));
    RECT r;
    GetWindowRect(frame, &r);
    // A maximised window fills the work area, with its 4-pixel frame lying just outside each edge.
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{-4, -4, 1284, 998})); // the work area, frame outside it
    auto sizes = log.Of(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
    ShowWindow(frame, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(frame));
    EXPECT_FALSE(IsZoomed(frame));
    EXPECT_EQ(log.Of(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(WINDOWPLACEMENT);
    GetWindowPlacement(frame, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // While minimised, the placement keeps the rectangle the window is restored to.
    EXPECT_TRUE(EqualRect(&wp.rcNormalPosition, &(const RECT&)RECT{100, 100, 500, 400}));
    ShowWindow(frame, SW_RESTORE);
    GetWindowRect(frame, &r);
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{100, 100, 500, 400}));
    EXPECT_EQ(log.Of(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
    DestroyWindow(frame);
}

// The desktop minimises a dialog with its owner; the owner then goes to the
// tray (hidden) or stays minimised. Whichever way the owner comes back on
// screen, the dialogs it owns that cannot be minimised by themselves come
// back with it; a window that has a minimise button of its own stays as the
// user left it.
TEST(Geometry, DialogsMinimisedWithTheirOwnerComeBackWithIt)
{
    tavrin::win::ResetSystemProfile();
    const struct {
        const char* label;
        bool hidden; // the owner went to the tray
        int show;    // how the program shows it again
    } cases[] = {
        {"from the tray, restored", true, SW_RESTORE},
        {"from the tray, shown maximised", true, SW_SHOWMAXIMIZED},
        {"restored from the taskbar", false, SW_RESTORE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WindowLog log;
        HWND owner = log.Create("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(0, 0, 400, 300));
        // Neither dialog nor nested has WS_MINIMIZEBOX, so each is minimised only along with its
        // owner; own has one and is minimised by its own choice.
        HWND dialog = log.Create("dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, Rect(50, 50, 250, 200), owner);
        HWND nested = log.Create("nested", WS_POPUP | WS_CAPTION | WS_VISIBLE, Rect(60, 60, 160, 120), dialog);
        HWND own = log.Create("own", WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX | WS_VISIBLE, Rect(0, 0, 90, 90), owner);
        // Disables the owner, as it would be while a modal dialog is open.
        EnableWindow(owner, FALSE);
        for (HWND h : {dialog, nested, own, owner})
            SendMessageA(h, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        if (c.hidden)
            ShowWindow(owner, SW_HIDE);
        ShowWindow(owner, c.show);
        EXPECT_FALSE(IsIconic(owner));
        for (HWND h : {dialog, nested}) {
            EXPECT_FALSE(IsIconic(h)) << log.NameOf(h);
            EXPECT_TRUE(IsWindowVisible(h)) << log.NameOf(h);
        }
        RECT r;
        GetWindowRect(dialog, &r);
        EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{50, 50, 250, 200}));
        // own has its own minimise button, so it stays minimised when the owner comes back.
        EXPECT_TRUE(IsIconic(own));
        DestroyWindow(owner);
    }
}

TEST(Styles, ChangesAreAnnouncedAndAdjustable)
{
    WindowLog log;
    HWND hwnd = log.Create("w", WS_POPUP, Rect(0, 0, 10, 10));
    log.m_handler = [](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT*) {
        if (message == WM_STYLECHANGING && wParam == static_cast<WPARAM>(GWL_EXSTYLE))
            reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew |= WS_EX_TOOLWINDOW;
        return false;
    };
    log.Clear();
    LONG old = SetWindowLongA(hwnd, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
    EXPECT_EQ(old & WS_EX_CLIENTEDGE, 0);
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_EXSTYLE), static_cast<LONG>(WS_EX_CLIENTEDGE | WS_EX_TOOLWINDOW));
    std::vector<Step> expected = {{"w", WM_STYLECHANGING}, {"w", WM_STYLECHANGED}};
    EXPECT_EQ(log.Steps({WM_STYLECHANGING, WM_STYLECHANGED}), expected);
    // The frame follows only when told so.
    RECT client;
    GetClientRect(hwnd, &client);
    // The new edge is not applied to the frame until SWP_FRAMECHANGED.
    EXPECT_EQ(client.right, 10);
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    GetClientRect(hwnd, &client);
    // Trace: the client edge takes 2 pixels on each side, so 10 - 4 = 6. A tool window with no
    // caption adds nothing.
    EXPECT_EQ(client.right, 6);
    DestroyWindow(hwnd);
}

TEST(Queries, EnumerateFindAndDialogItems)
{
    WindowLog log;
    HWND frame = log.Create("frame", WS_POPUP, Rect(0, 0, 100, 100));
    HWND a = log.Create("a", WS_CHILD, Rect(0, 0, 10, 10), frame, 0, 101);
    HWND a1 = log.Create("a1", WS_CHILD, Rect(0, 0, 10, 10), a, 0, 102);
    HWND b = log.Create("b", WS_CHILD, Rect(0, 0, 10, 10), frame, 0, 103);
    std::vector<HWND> seen;
    // Descendants are visited depth first: a, then a1 inside a, then b.
    EnumChildWindows(
        frame, [](HWND hwnd, LPARAM data) {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{a, a1, b}));
    // Stopping early, and destroying windows while enumerating.
    seen.clear();
    EnumChildWindows(
        frame, [](HWND hwnd, LPARAM data) {
            auto* list = reinterpret_cast<std::vector<HWND>*>(data);
            list->push_back(hwnd);
            DestroyWindow(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    // Destroying a inside its callback also destroys a1, so a1 is never visited.
    EXPECT_EQ(seen, (std::vector<HWND>{a, b})); // a1 went with a
    EXPECT_EQ(GetWindow(frame, GW_CHILD), nullptr);

    HWND c = log.Create("c", WS_CHILD, Rect(0, 0, 10, 10), frame, 0, 201);
    EXPECT_EQ(GetDlgItem(frame, 201), c);
    EXPECT_EQ(GetDlgItem(frame, 999), nullptr);
    EXPECT_EQ(GetDlgCtrlID(c), 201);
    EXPECT_TRUE(SetDlgItemTextA(frame, 201, "hello"));
    char text[16];
    // Returns the number of characters copied, not counting the terminating null.
    EXPECT_EQ(GetDlgItemTextA(frame, 201, text, sizeof text), 5u);
    EXPECT_STREQ(text, "hello");
    // The class name and the window text are both matched without regard to case.
    EXPECT_EQ(FindWindowA("tavrinlogged", "frame"), frame);
    EXPECT_EQ(FindWindowA(nullptr, "nothing"), nullptr);
    // c was found by the text set through SetDlgItemTextA, which shows that call changed the
    // window text.
    EXPECT_EQ(FindWindowExA(frame, nullptr, "TavrinLogged", "hello"), c);

    // Properties by name and by atom.
    EXPECT_TRUE(SetPropA(frame, "Tavrin.Thing", reinterpret_cast<HANDLE>(5)));
    EXPECT_TRUE(SetPropA(frame, MAKEINTATOM(0xC123), reinterpret_cast<HANDLE>(6)));
    // Property names are matched without regard to case, and atom keys work alongside string keys.
    EXPECT_EQ(GetPropA(frame, "TAVRIN.THING"), reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(GetPropA(frame, MAKEINTATOM(0xC123)), reinterpret_cast<HANDLE>(6));
    // RemovePropA returns the value it removed.
    EXPECT_EQ(RemovePropA(frame, "tavrin.thing"), reinterpret_cast<HANDLE>(5));
    EXPECT_EQ(GetPropA(frame, "tavrin.thing"), nullptr);
    DestroyWindow(frame);
}

TEST(Queries, SetParentMovesAWindowBetweenParents)
{
    WindowLog log;
    HWND one = log.Create("one", WS_POPUP, Rect(0, 0, 100, 100));
    HWND two = log.Create("two", WS_POPUP, Rect(200, 0, 300, 100));
    HWND child = log.Create("child", WS_CHILD, Rect(10, 10, 20, 20), one);
    // Returns the old parent. The child keeps its place within its parent's client area, so it
    // moves to 200 + 10 = 210 on screen.
    EXPECT_EQ(SetParent(child, two), one);
    EXPECT_EQ(GetParent(child), two);
    EXPECT_EQ(GetWindow(one, GW_CHILD), nullptr);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 210);
    EXPECT_EQ(SetParent(child, child), nullptr);
    // A window cannot become its own parent, nor the parent of one of its ancestors; both calls
    // fail with nullptr.
    EXPECT_EQ(SetParent(two, child), nullptr); // no cycles
    DestroyWindow(two);
    // The child now belongs to two, so it is destroyed along with two.
    EXPECT_FALSE(IsWindow(child));
    DestroyWindow(one);
}

// A shown top-level window handed the desktop again (as a window brought
// back from the tray is) is not hidden and shown: on a desktop it would lose
// its window there and come back as a new one.
TEST(Queries, SetParentToTheSameParentChangesNothing)
{
    WindowLog log;
    HWND top = log.Create("top", WS_POPUP | WS_VISIBLE, Rect(0, 0, 100, 100));
    HWND child = log.Create("child", WS_CHILD | WS_VISIBLE, Rect(10, 10, 20, 20), top);
    log.Clear();
    // The previous parent of a top-level window is reported as the desktop window.
    EXPECT_EQ(SetParent(top, nullptr), GetDesktopWindow());
    EXPECT_EQ(SetParent(child, top), top);
    EXPECT_TRUE(log.Of(WM_SHOWWINDOW).empty());
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(GetParent(child), top);
    DestroyWindow(top);
}

TEST(Queries, CallsFromAnotherThreadRunOnTheWindowsThread)
{
    WindowLog log;
    HWND hwnd = log.Create("w", WS_POPUP, Rect(0, 0, 10, 10));
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Calling SetWindowPos on another thread's window sends the work to the window's thread and
    // blocks until that thread has done it.
    std::thread worker([&] {
        SetWindowPos(hwnd, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetEvent(done);
    });
    // The worker waits until this thread serves its call.
    EXPECT_EQ(tavrin::WaitServingSends(done, INFINITE), WAIT_OBJECT_0);
    worker.join();
    CloseHandle(done);
    RECT r;
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_FALSE(log.Of(WM_WINDOWPOSCHANGED).empty());
    DestroyWindow(hwnd);
}
