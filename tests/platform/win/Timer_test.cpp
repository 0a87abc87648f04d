/*
 * Tests for timers that run on a manual clock, which moves only when a test calls Advance. The
 * fixture starts that clock, builds a recording window on this thread and destroys the window in
 * TearDown. Each test arms a timer, moves the clock and reads the queue. The tests check when
 * WM_TIMER appears and how it ranks against posted messages. They also check that SetTimer
 * restarts a timer, that thread timers call their procedure, that a waiting GetMessage wakes when
 * the clock moves, and that destroying a window kills its timers.
 */
#include "platform/base/Clock.h"
#include "platform/win/QueueWait.h"

#include "TestWindow.h"

#include <gtest/gtest.h>
#include <thread>

using tavrin::test::CreateRecorderWindow;
using tavrin::test::Recorder;

namespace {

class TimerTest : public ::testing::Test {
protected:
    // Declared first so the clock is set before the window and its timers exist and is torn down
    // after them; every due time below is counted from 1000000.
    tavrin::clock::ManualScope m_clock{1000000};
    Recorder m_recorder;
    // The initializer takes the address of m_recorder, which is declared above and so is already
    // built.
    HWND m_hwnd = CreateRecorderWindow(&m_recorder);
    void TearDown() override { DestroyWindow(m_hwnd); }

    // Removes the next message of any window and any range on this thread, and reports whether
    // there was one.
    bool Peek(MSG* msg) { return PeekMessageA(msg, nullptr, 0, 0, PM_REMOVE) != FALSE; }
};

// Holds the id passed to OnTimer on each call, so a real timer call can be told apart from a
// dispatched message that merely looks like one.
std::vector<UINT_PTR> g_fired;
void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    g_fired.push_back(id);
}

} // namespace

TEST_F(TimerTest, FiresOnTheManualClockAndDoesNotPileUp)
{
    EXPECT_EQ(SetTimer(m_hwnd, 7, 100, nullptr), 7u);
    MSG msg;
    EXPECT_FALSE(Peek(&msg));
    // Trace: the timer armed at 1000000 with 100 ms is due at 1000100; at 1000099 nothing is due
    // yet.
    tavrin::clock::Advance(99);
    EXPECT_FALSE(Peek(&msg));
    tavrin::clock::Advance(1);
    ASSERT_TRUE(Peek(&msg));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.hwnd, m_hwnd);
    EXPECT_EQ(msg.wParam, 7u);
    // Removing the WM_TIMER restarts the interval, so nothing more is due at 1000100.
    EXPECT_FALSE(Peek(&msg));
    // A long gap gives one message, not ten.
    tavrin::clock::Advance(1000);
    ASSERT_TRUE(Peek(&msg));
    EXPECT_FALSE(Peek(&msg));
    EXPECT_TRUE(KillTimer(m_hwnd, 7));
    // The id is already gone, so the second kill fails.
    EXPECT_FALSE(KillTimer(m_hwnd, 7));
    tavrin::clock::Advance(1000);
    EXPECT_FALSE(Peek(&msg));
}

TEST_F(TimerTest, ComesOnlyWhenNothingElseIsQueued)
{
    SetTimer(m_hwnd, 1, 50, nullptr);
    tavrin::clock::Advance(50);
    PostMessageA(m_hwnd, WM_USER + 1, 0, 0);
    PostMessageA(m_hwnd, WM_USER + 2, 0, 0);
    MSG msg;
    std::vector<UINT> order;
    while (Peek(&msg))
        order.push_back(msg.message);
    // The timer was due before either post, yet WM_TIMER comes out only after the posted messages
    // are drained.
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_TIMER}));
    // Peeking without removing leaves the timer due.
    tavrin::clock::Advance(50);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // The filtered remove still finds the timer, which shows the PM_NOREMOVE peek left it due.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
}

TEST_F(TimerTest, ResettingATimerRestartsItsInterval)
{
    SetTimer(m_hwnd, 3, 100, nullptr);
    tavrin::clock::Advance(60);
    // Trace: armed at t, then reset at t+60 with the same id, so it is next due at t+160 instead
    // of t+100.
    SetTimer(m_hwnd, 3, 100, nullptr);
    tavrin::clock::Advance(60);
    MSG msg;
    EXPECT_FALSE(Peek(&msg));
    tavrin::clock::Advance(40);
    EXPECT_TRUE(Peek(&msg));
}

TEST_F(TimerTest, ThreadTimerCallsItsProcedure)
{
    g_fired.clear();
    // With no window the id argument is not used: the returned id is the one to use with
    // KillTimer.
    UINT_PTR id = SetTimer(nullptr, 0, 20, OnTimer);
    ASSERT_NE(id, 0u);
    tavrin::clock::Advance(20);
    MSG msg;
    ASSERT_TRUE(Peek(&msg));
    EXPECT_EQ(msg.hwnd, nullptr);
    // The message has no window, so dispatch goes to the timer's procedure, which records the id.
    DispatchMessageA(&msg);
    EXPECT_EQ(g_fired, (std::vector<UINT_PTR>{id}));
    // A posted WM_TIMER carrying some address is not a call to it.
    MSG forged{m_hwnd, WM_TIMER, 12223, reinterpret_cast<LPARAM>(&OnTimer), 0, {0, 0}};
    DispatchMessageA(&forged);
    EXPECT_EQ(g_fired.size(), 1u);
    // The forged message reaches the window procedure as an ordinary WM_TIMER, and OnTimer is not
    // called again.
    EXPECT_EQ(m_recorder.Messages(WM_TIMER), (std::vector<UINT>{WM_TIMER}));
    KillTimer(nullptr, id);
}

TEST_F(TimerTest, WaitingGetMessageWakesWhenTheClockMoves)
{
    SetTimer(m_hwnd, 9, 500, nullptr);
    // The clock moves on another thread while this thread sleeps in GetMessage, so the move itself
    // must wake the wait.
    std::thread driver([] { tavrin::clock::Advance(500); });
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 9u);
    driver.join();
}

// The clock moves after GetMessage has read the timers but before its wait
// starts: the wait counts its time-out from the moved clock, so only a wake
// of the queue keeps it from sleeping past the timer (for good, on the
// manual clock).
namespace {
DWORD g_wakeSeen = WAIT_FAILED;
// Installed as the queue's wait function. It moves the clock by the full interval inside the wait,
// then polls the handles with a zero time-out, so g_wakeSeen shows whether the move signalled the
// queue.
DWORD MoveTheClockThenLook(DWORD count, const HANDLE* handles, DWORD)
{
    tavrin::clock::Advance(500);
    g_wakeSeen = WaitForMultipleObjects(count, handles, FALSE, 0);
    return g_wakeSeen;
}
} // namespace

TEST_F(TimerTest, AClockMoveJustBeforeTheWaitWakesTheQueue)
{
    SetTimer(m_hwnd, 9, 500, nullptr);
    g_wakeSeen = WAIT_FAILED;
    tavrin::win::SetQueueWait(MoveTheClockThenLook, nullptr);
    MSG msg;
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    // Removed before the assertions, so a failed ASSERT cannot leave the wait function installed
    // for later tests.
    tavrin::win::SetQueueWait(nullptr, nullptr);
    EXPECT_EQ(g_wakeSeen, WAIT_OBJECT_0);
    ASSERT_EQ(got, TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
}

TEST_F(TimerTest, DestroyingTheWindowKillsItsTimers)
{
    SetTimer(m_hwnd, 1, 10, nullptr);
    DestroyWindow(m_hwnd);
    tavrin::clock::Advance(100);
    MSG msg;
    EXPECT_FALSE(Peek(&msg));
    // The handle no longer names a window, so SetTimer returns 0.
    EXPECT_EQ(SetTimer(m_hwnd, 1, 10, nullptr), 0u);
}
