#include "platform/browser/Browser.h"
#include "platform/browser/HeadlessEngine.h"
#include "platform/display/HeadlessPresenter.h"
#include "platform/win/Painting.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QueueWait.h"
#include "platform/win/Window.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

using namespace tavrin;
using namespace tavrin::display;

TEST(HeadlessPresenter, IsTheDefaultAndKeepsPushedPixels)
{
    EXPECT_EQ(&GetPresenter(), &GetHeadlessPresenter());
    HeadlessPresenter presenter;
    HWND hwnd = reinterpret_cast<HWND>(0x5000);
    auto surface = Surface::Create(4, 3);
    surface->Fill(RECT{0, 0, 4, 3}, 0x00FF0000);
    presenter.WindowShown(hwnd);
    EXPECT_TRUE(presenter.IsShown(hwnd));
    presenter.SurfaceDamaged(hwnd, *surface, RECT{1, 1, 3, 2});
    const Surface* pixels = presenter.GetPixels(hwnd);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->GetPixel(1, 1), 0x00FF0000u);
    EXPECT_EQ(pixels->GetPixel(0, 0), 0u) << "only the damaged part is pushed";
    // Damage beyond the surface is clipped.
    presenter.SurfaceDamaged(hwnd, *surface, RECT{-5, -5, 50, 50});
    EXPECT_EQ(presenter.GetPixels(hwnd)->GetPixel(0, 0), 0x00FF0000u);
    EXPECT_EQ(presenter.TakeDamage(hwnd).size(), 2u);

    test::TempDir dir;
    EXPECT_TRUE(presenter.SavePng(hwnd, (dir.Path() / "w.png").c_str()));
    presenter.WindowDestroyed(hwnd);
    EXPECT_FALSE(presenter.IsShown(hwnd));
    EXPECT_FALSE(presenter.SavePng(hwnd, (dir.Path() / "gone.png").c_str()));
}

TEST(HeadlessPresenter, Clipboard)
{
    HeadlessPresenter presenter;
    std::string text;
    EXPECT_FALSE(presenter.GetClipboardText(text));
    EXPECT_TRUE(presenter.SetClipboardText("复制"));
    ASSERT_TRUE(presenter.GetClipboardText(text));
    EXPECT_EQ(text, "复制");
}

TEST(HeadlessPresenter, BrowsersAreHeadlessByDefault)
{
    auto engine = browser::CreateEngine(reinterpret_cast<HWND>(0x5001));
    EXPECT_EQ(browser::HeadlessEngine::FromHost(reinterpret_cast<HWND>(0x5001)), engine.get());
}

namespace {
int g_waits = 0;
int g_polls = 0;
std::atomic<int> g_wakes{0};
std::function<void()> g_onWait;
DWORD CountingWait(DWORD count, const HANDLE* handles, DWORD ms)
{
    ++g_waits;
    if (auto run = std::exchange(g_onWait, nullptr))
        run();
    return WaitForMultipleObjects(count, handles, FALSE, ms);
}
void CountingPoll() { ++g_polls; }
void CountingWake() { ++g_wakes; }
} // namespace

// Another loop (GLib's) runs inside ours: every blocking message wait goes
// through the installed wait, PeekMessage lets it run first, and a post from
// another thread wakes it.
TEST(QueueWait, AnotherLoopRunsInsideOurs)
{
    win::SetQueueWait(CountingWait, CountingPoll);
    win::SetQueueWakeNotifier(CountingWake);
    g_waits = g_polls = 0;
    g_wakes = 0;
    const DWORD self = GetCurrentThreadId();
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(g_polls, 1);
    // Nothing queued: GetMessage blocks in the installed wait, where a post
    // from another thread wakes it.
    std::thread poster;
    g_onWait = [&] { poster = std::thread([self] { PostThreadMessageA(self, WM_USER + 5, 0, 0); }); };
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    poster.join();
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
    EXPECT_GE(g_wakes.load(), 1);
    EXPECT_GE(g_waits, 1);
    PostThreadMessageA(self, WM_USER + 6, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    win::SetQueueWait(nullptr, nullptr);
    win::SetQueueWakeNotifier(nullptr);
}

namespace {
std::vector<bool> g_pollsSawPaint; // per poll: whether a window of ours still waited for its paint
int g_paints = 0;
bool g_paintAgain = false; // the window asks for the next paint while painting
void PaintNotingPoll() { g_pollsSawPaint.push_back(win::ThreadNeedsPaint(GetCurrentThreadId())); }
DWORD PlainWait(DWORD count, const HANDLE* handles, DWORD ms) { return WaitForMultipleObjects(count, handles, FALSE, ms); }
LRESULT CALLBACK PaintingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    ++g_paints;
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    if (g_paintAgain)
        InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}
} // namespace

// The other loop draws the desktop's frames of our pixels: PeekMessage lets
// it run only once no window waits for a paint that call may return, so no
// frame shows a window half painted. A window that keeps asking for paints
// is painted first only once; a filter that leaves paints out holds nothing
// back.
TEST(QueueWait, PeekMessageLetsTheOtherLoopRunOnceTheWindowsArePainted)
{
    win::SetQueueWait(PlainWait, PaintNotingPoll);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintingProc;
    wc.lpszClassName = "TavrinPaintFirst";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "TavrinPaintFirst", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 40, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);

    g_pollsSawPaint.clear();
    g_paints = 0;
    InvalidateRect(hwnd, nullptr, FALSE);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_EQ(g_paints, 1);
    EXPECT_EQ(g_pollsSawPaint, std::vector<bool>{false}) << "polled only after the paint";

    // Only posted messages asked for: the paint is not this call's to return.
    g_pollsSawPaint.clear();
    InvalidateRect(hwnd, nullptr, FALSE);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(g_pollsSawPaint, std::vector<bool>{true});
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);

    // Each paint asks for another: the loop runs after the first.
    g_pollsSawPaint.clear();
    g_paints = 0;
    g_paintAgain = true;
    InvalidateRect(hwnd, nullptr, FALSE);
    while (g_pollsSawPaint.empty() && g_paints < 20 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    g_paintAgain = false;
    EXPECT_EQ(g_paints, 2) << "the second paint comes after the loop ran";
    EXPECT_EQ(g_pollsSawPaint, std::vector<bool>{true});

    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    DestroyWindow(hwnd);
    win::SetQueueWait(nullptr, nullptr);
}
