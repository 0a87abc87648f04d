/*
 * Exercises the Win32-style synchronization layer: manual- and auto-reset events, named events,
 * semaphores, waits on one or many objects, critical sections, interlocked counters and threads.
 * Most checks use zero time-outs, so each one tests the signalled state at that moment without
 * blocking. The last two tests replace the clock with a manual one inside a ManualScope. They
 * advance it by hand, which makes timed waits and sleeps end on simulated time, and use
 * IsInTimedWait to learn when a thread has taken its deadline.
 */
#include "platform/base/Clock.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/base/TimedWait.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// A manual-reset event stays signalled through any number of satisfied waits until ResetEvent
// clears it.
TEST(Event, ManualResetReleasesEveryWaitUntilReset)
{
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(e));
}

TEST(Event, AutoResetReleasesOneWait)
{
    // Created already signalled, so the first zero-time wait succeeds and consumes the signal; the
    // second finds it cleared.
    HANDLE e = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    CloseHandle(e);
}

TEST(Event, WakesAWaitingThread)
{
    HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // The reply event is manual-reset, so the main thread's wait cannot miss a SetEvent that
    // happens before it starts waiting.
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread t([&] {
        EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
        SetEvent(done);
    });
    SetEvent(e);
    EXPECT_EQ(WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
    t.join();
    CloseHandle(e);
    CloseHandle(done);
}

TEST(Event, NamedEventsAreShared)
{
    // The first create of a name reports ERROR_SUCCESS; a second create of the same name gives a
    // distinct handle to the same object and reports ERROR_ALREADY_EXISTS, so setting through a is
    // seen through b.
    HANDLE a = CreateEventA(nullptr, TRUE, FALSE, "tavrin-test-event");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE b = CreateEventA(nullptr, TRUE, FALSE, "tavrin-test-event");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_NE(a, b);
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    CloseHandle(a);
    CloseHandle(b);
    // Once both handles are closed the name is free again: a new create succeeds fresh and starts
    // unsignalled rather than inheriting the old set state.
    HANDLE c = CreateEventA(nullptr, TRUE, FALSE, "tavrin-test-event");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_TIMEOUT);
    CloseHandle(c);
}

TEST(Semaphore, CountsAndRefusesToPassItsMaximum)
{
    HANDLE s = CreateSemaphoreA(nullptr, 0, 2, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // Releasing 2 from a count of 0 reaches the maximum of 2 and reports the previous count 0; one
    // more release would exceed it and fails with ERROR_TOO_MANY_POSTS, leaving the count at 2 for
    // the two waits below.
    EXPECT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    // An initial count above the maximum is rejected outright with a null handle.
    EXPECT_EQ(CreateSemaphoreA(nullptr, 3, 2, nullptr), nullptr);
    CloseHandle(s);
}

TEST(Wait, AnyReportsTheFirstSignalledIndex)
{
    HANDLE e[3] = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr),
                   CreateSemaphoreA(nullptr, 0, 5, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_TIMEOUT);
    // The semaphore is released before the event is set, yet the wait reports index 1: the lowest
    // signalled index wins, not the first one signalled.
    ReleaseSemaphore(e[2], 1, nullptr);
    SetEvent(e[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);
    // Each satisfied wait consumes that object: the auto-reset event cleared on the first wait and
    // the semaphore's single count on the second, while e[0] was never set, so the third wait
    // times out.
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_TIMEOUT);
    for (HANDLE h : e)
        CloseHandle(h);
}

TEST(Wait, AllTakesNothingUntilEveryObjectIsSignalled)
{
    HANDLE e[2] = {CreateEventA(nullptr, FALSE, TRUE, nullptr), CreateSemaphoreA(nullptr, 0, 5, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 0), WAIT_TIMEOUT);
    // The auto-reset event kept its signal while the semaphore was empty.
    ReleaseSemaphore(e[1], 1, nullptr);
    // With both signalled the wait-all takes from every object at once, so afterwards the event is
    // reset and the semaphore is back to zero.
    EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e[0], 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(e[1], 0), WAIT_TIMEOUT);
    for (HANDLE h : e)
        CloseHandle(h);
}

TEST(Wait, BadHandlesFail)
{
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_TRUE(CloseHandle(e));
    EXPECT_FALSE(CloseHandle(e));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(e));
    // A count of zero is refused as WAIT_FAILED rather than treated as an empty, already satisfied
    // set.
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
}

TEST(Wait, TimesOutAfterTheGivenTime)
{
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Uses the real clock: a 5 ms wait on an event nobody sets must return WAIT_TIMEOUT.
    EXPECT_EQ(WaitForSingleObject(e, 5), WAIT_TIMEOUT);
    CloseHandle(e);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // The owner can enter again, so the section is recursive; another thread's try fails while it
    // is held.
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    std::thread([&] { EXPECT_FALSE(TryEnterCriticalSection(&cs)); }).join();
    LeaveCriticalSection(&cs);
    // Two leaves balance the two enters; only then can another thread take the section.
    LeaveCriticalSection(&cs);
    std::thread([&] {
        EXPECT_TRUE(TryEnterCriticalSection(&cs));
        LeaveCriticalSection(&cs);
    }).join();
    DeleteCriticalSection(&cs);
}

TEST(Interlocked, CountsFromManyThreads)
{
    volatile LONG counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // Each iteration adds a net 2 (+1, +2, -1), so 8 threads times 1000 iterations end at
            // 16000 only if no update is lost.
            for (int j = 0; j < 1000; ++j) {
                InterlockedIncrement(&counter);
                InterlockedExchangeAdd(&counter, 2);
                InterlockedDecrement(&counter);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 16000);
    // Compare-exchange always returns the prior value: the first call matches 16000 and stores 5,
    // the second finds 5, not 16000, and leaves it unchanged.
    EXPECT_EQ(InterlockedCompareExchange(&counter, 5, 16000), 16000);
    EXPECT_EQ(InterlockedCompareExchange(&counter, 7, 16000), 5);
    EXPECT_EQ(InterlockedExchange(&counter, 9), 5);
    EXPECT_EQ(counter, 9);
}

namespace {

// Records the thread's own id for the test to compare with the one returned at creation, then ends
// with exit code 42.
unsigned WINAPI RecordThread(void* argument)
{
    auto* seen = static_cast<std::atomic<DWORD>*>(argument);
    seen->store(GetCurrentThreadId());
    _endthreadex(42);
}

DWORD WINAPI ReturnSeven(LPVOID) { return 7; }

} // namespace

TEST(Thread, StartsSuspendedAndRunsWhenResumed)
{
    std::atomic<DWORD> seen{0};
    unsigned id = 0;
    HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RecordThread, &seen, CREATE_SUSPENDED, &id));
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    EXPECT_EQ(seen.load(), 0u);
    // ResumeThread returns the suspend count before the call, 1 for a thread created suspended; on
    // the finished thread it returns 0.
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(seen.load(), id);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(ResumeThread(thread), 0u);
    CloseHandle(thread);
}

TEST(Thread, CreateThreadRunsAtOnceAndReportsItsResult)
{
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, ReturnSeven, nullptr, 0, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(GetThreadId(thread), id);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);
}

TEST(Thread, WaitForSeveralThreads)
{
    HANDLE threads[4];
    // Four threads start at once, and the wait-all returns WAIT_OBJECT_0 only after every one has
    // ended.
    for (HANDLE& t : threads)
        t = CreateThread(nullptr, 0, ReturnSeven, nullptr, 0, nullptr);
    EXPECT_EQ(WaitForMultipleObjects(4, threads, TRUE, INFINITE), WAIT_OBJECT_0);
    for (HANDLE t : threads)
        CloseHandle(t);
}

TEST(Wait, TimeOutsFollowTheManualClock)
{
    // Inside the scope the clock only moves when Advance is called, so the 1000 ms wait and the
    // 500 ms sleep end on simulated time.
    tavrin::clock::ManualScope manual(1000000);
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> result{0xdead};
    std::atomic<bool> slept{false};
    std::thread waiter([&] { result = WaitForSingleObject(e, 1000); });
    std::thread sleeper([&] {
        Sleep(500);
        slept = true;
    });
    // A wait that started after the clock moved measures from its own start;
    // so keep moving until both have ended.
    int64_t advanced = 0;
    // The clock moves in 100 ms steps until both threads are done; advanced must reach at least
    // the waiter's 1000 ms, and more if its wait began after some steps.
    while (result.load() == 0xdead || !slept.load()) {
        tavrin::clock::Advance(100);
        advanced += 100;
        std::this_thread::yield();
    }
    EXPECT_EQ(result.load(), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_GE(advanced, 1000);
    waiter.join();
    sleeper.join();
    CloseHandle(e);
}

// A test that drives the manual clock moves it once a worker has taken its
// deadline: only a wait with a time-out is seen, and only while it waits.
TEST(Wait, ATimedWaitIsSeenWhileItWaits)
{
    tavrin::clock::ManualScope manual(1000000);
    // Polls a condition on the real steady clock for up to 10 seconds and returns its final value,
    // so a stuck thread fails the test instead of hanging it.
    auto waitFor = [](const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        return done();
    };
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> sleeperId{0}, waiterId{0};
    std::atomic<bool> slept{false}, waiting{false};
    std::thread sleeper([&] {
        sleeperId = GetCurrentThreadId();
        Sleep(50);
        slept = true;
    });
    std::thread waiter([&] {
        waiterId = GetCurrentThreadId();
        waiting = true;
        WaitForSingleObject(e, INFINITE);
    });
    // The clock must not move until the sleeper is inside its timed wait; an Advance before that
    // would be lost, because the sleeper would take its deadline from the already advanced clock.
    ASSERT_TRUE(waitFor([&] { return sleeperId != 0 && tavrin::IsInTimedWait(sleeperId); }));
    // Its deadline was taken before: one step to it ends the sleep.
    tavrin::clock::Advance(50);
    const bool ended = waitFor([&] { return slept.load(); });
    EXPECT_TRUE(ended);
    // If the sleep did not end, a large step releases it so the join below cannot hang.
    if (!ended)
        tavrin::clock::Advance(1000);
    sleeper.join();
    EXPECT_FALSE(tavrin::IsInTimedWait(sleeperId));
    // A wait without a time-out has no deadline.
    ASSERT_TRUE(waitFor([&] { return waiting.load(); }));
    // The waiter is blocked with INFINITE and so is not reported; nor is the main thread, which is
    // not waiting at all.
    EXPECT_FALSE(tavrin::IsInTimedWait(waiterId));
    EXPECT_FALSE(tavrin::IsInTimedWait(GetCurrentThreadId()));
    SetEvent(e);
    waiter.join();
    CloseHandle(e);
}
