/*
 * Exercises the worker pool through Start, Post and Shutdown, using heap-allocated FunctionTask
 * objects that the pool runs and then deletes, and a CountingPool that tallies calls to the worker
 * start and exit hooks. Every test installs TestWait through SetThreadPoolWait, so each wait the
 * pool makes passes through g_onWait. A test can watch that wait, fake a timeout, or act at the
 * moment the pool blocks. Gates and latches hold workers inside tasks, so the tests can see how
 * many workers run, what stays queued and what Shutdown does with both.
 */
#include "core/services/ThreadPool.h"

#include "platform/base/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A task that runs a function; counts its deletions.
class FunctionTask : public ThreadPoolTask {
public:
    // A null counter means deletions go uncounted. Tests that pass one use it to tell whether the
    // pool freed the task or left it with the caller.
    FunctionTask(std::function<void(unsigned)> run, std::atomic<int>* deleted = nullptr)
        : m_run(std::move(run)), m_deleted(deleted)
    {
    }
    ~FunctionTask() override
    {
        // The pool destroys tasks through ThreadPoolTask pointers, so this override is where a
        // test learns that a task was deleted.
        if (m_deleted)
            ++*m_deleted;
    }
    // The worker's id is passed through unchanged, so a test can compare which worker ran each
    // task.
    void Run(unsigned threadId) override { m_run(threadId); }

private:
    std::function<void(unsigned)> m_run;
    std::atomic<int>* m_deleted;
};

// A gate that tasks wait at until the test opens it.
class Gate {
public:
    // A promise can be satisfied only once, so a second Open throws std::future_error; each gate
    // is opened at most once per test.
    void Open() { m_promise.set_value(); }
    void Wait() const { m_future.wait(); }

private:
    std::promise<void> m_promise;
    // Declared after m_promise so the promise exists before get_future runs. The future is shared
    // so several tasks on different threads can wait on the same gate and all wake on one Open.
    std::shared_future<void> m_future = m_promise.get_future().share();
};

// The injectable wait: tests see each wait of the pool and may act on it.
std::function<DWORD(HANDLE, DWORD)> g_onWait;
// Pool threads read g_onWait while the test thread replaces it, so both sides take this lock.
std::mutex g_onWaitLock;

// The hook is copied under the lock and called outside it. A hook that blocks for a long time, or
// that itself calls OnWait, therefore never holds the lock. With no hook set, the real wait runs.
DWORD TestWait(HANDLE handle, DWORD milliseconds)
{
    std::function<DWORD(HANDLE, DWORD)> onWait;
    {
        std::lock_guard<std::mutex> lock(g_onWaitLock);
        onWait = g_onWait;
    }
    return onWait ? onWait(handle, milliseconds) : WaitForSingleObject(handle, milliseconds);
}

class ThreadPoolTest : public ::testing::Test {
protected:
    // The wait is injected before any pool in the test exists, so every wait the pool makes goes
    // through TestWait.
    void SetUp() override { tavrin::SetThreadPoolWait(&TestWait); }
    void TearDown() override
    {
        // The pool stops using TestWait before the hook is cleared, so the next test starts with
        // real waits and no leftover hook.
        tavrin::SetThreadPoolWait(nullptr);
        std::lock_guard<std::mutex> lock(g_onWaitLock);
        g_onWait = nullptr;
    }
    static void OnWait(std::function<DWORD(HANDLE, DWORD)> onWait)
    {
        std::lock_guard<std::mutex> lock(g_onWaitLock);
        g_onWait = std::move(onWait);
    }
};

// started and exited count hook calls across worker threads, so tests can check how many workers
// were created and that each one exited.
class CountingPool : public ThreadPool {
public:
    using ThreadPool::ThreadPool;
    std::atomic<int> started{0};
    std::atomic<int> exited{0};

protected:
    void OnThreadStart(unsigned) override { ++started; }
    void OnThreadExit(unsigned) override { ++exited; }
};

} // namespace

// Start returns the number of running workers: 1 here, and 0 once the pool has been shut down.
TEST_F(ThreadPoolTest, PostIsRefusedBeforeStartAndAfterShutdown)
{
    ThreadPool pool(5, 100);
    std::atomic<int> deleted{0};
    FunctionTask early([](unsigned) {}, &deleted);
    EXPECT_THROW(pool.Post(&early), ThreadPoolShutdownException);

    EXPECT_EQ(pool.Start(), 1);
    pool.Shutdown();
    FunctionTask late([](unsigned) {}, &deleted);
    EXPECT_THROW(pool.Post(&late), ThreadPoolShutdownException);
    // Refused tasks stay the caller's.
    EXPECT_EQ(deleted.load(), 0);
    EXPECT_EQ(pool.Start(), 0);  // a pool is not restarted
}

TEST_F(ThreadPoolTest, StartTwiceStartsOneWorkerOnce)
{
    // The second Start creates no worker and reports the one already running.
    CountingPool pool(5, 100);
    EXPECT_EQ(pool.Start(), 1);
    EXPECT_EQ(pool.Start(), 1);
    pool.Shutdown();
    EXPECT_EQ(pool.started.load(), 1);
    EXPECT_EQ(pool.exited.load(), 1);
}

// Many classes each start a pool for one task: that costs one thread each.
// Tasks that wait bring more workers, never more than the pool's count.
TEST_F(ThreadPoolTest, WorkersJoinWhileTasksWaitUpToTheCount)
{
    CountingPool pool(5, 100);
    ASSERT_EQ(pool.Start(), 1);
    Gate gate;
    // The latch reaches zero only when all five tasks are inside Run at the same time. With one
    // worker started, that needs the pool to add a worker each time a task blocks.
    std::latch allBusy(5);
    std::atomic<int> ran{0};
    for (int i = 0; i < 5; ++i)
        pool.Post(new FunctionTask([&](unsigned) {
            allBusy.count_down();
            gate.Wait();
            ++ran;
        }));
    allBusy.wait(); // five at once: each waiting task brought a worker
    // All five workers are held at the gate, so these twenty tasks can only queue, which is why
    // ran is still 0 below.
    for (int i = 0; i < 20; ++i)
        pool.Post(new FunctionTask([&ran](unsigned) { ++ran; }));
    EXPECT_EQ(pool.Start(), 5);
    EXPECT_EQ(ran.load(), 0);
    gate.Open();
    pool.Shutdown();
    // 25 is the 5 gated tasks plus the 20 queued ones. Shutdown has run all of them before it
    // returns.
    EXPECT_EQ(ran.load(), 25);
    EXPECT_EQ(pool.started.load(), 5);
    EXPECT_EQ(pool.exited.load(), 5);
}

// Owners start their pool at the first task, which may come from several
// threads at once: never more workers than the count, every task run.
TEST_F(ThreadPoolTest, StartFromSeveralThreadsAtOnceCreatesTheWorkersOnce)
{
    constexpr int kThreads = 8;
    CountingPool pool(5, 100);
    std::atomic<int> ran{0};
    std::latch start(kThreads);
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&] {
            // All eight threads are released together, so their Start calls overlap as much as
            // possible.
            start.arrive_and_wait();
            const int running = pool.Start();
            EXPECT_GE(running, 1);
            EXPECT_LE(running, 5);
            pool.Post(new FunctionTask([&ran](unsigned) { ++ran; }));
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    pool.Shutdown();
    EXPECT_EQ(ran.load(), kThreads);
    EXPECT_GE(pool.started.load(), 1);
    EXPECT_LE(pool.started.load(), 5);
    // Each worker that started, however many the race produced, exits exactly once.
    EXPECT_EQ(pool.exited.load(), pool.started.load());
}

TEST_F(ThreadPoolTest, OneWorkerRunsTasksInPostingOrder)
{
    // With a limit of one worker, a single thread runs every task. The vector is therefore written
    // by one thread and only read after Shutdown.
    ThreadPool pool(1, 100);
    pool.Start();
    Gate gate;
    // The first task holds the only worker, so all fifty tasks are queued before any of them runs.
    pool.Post(new FunctionTask([&gate](unsigned) { gate.Wait(); }));
    std::vector<int> order;
    for (int i = 0; i < 50; ++i)
        pool.Post(new FunctionTask([&order, i](unsigned) { order.push_back(i); }));
    gate.Open();
    pool.Shutdown();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

TEST_F(ThreadPoolTest, PostWaitsWhileOneHundredTasksAreQueued)
{
    ThreadPool pool(1, 100);
    pool.Start();
    Gate gate;
    std::latch running(1);
    pool.Post(new FunctionTask([&](unsigned) { running.count_down(); gate.Wait(); }));
    // Waiting here guarantees the gate task has left the queue, so the next kQueueLimit posts fill
    // it exactly.
    running.wait();  // the worker holds the gate task; the queue is empty
    std::atomic<int> ran{0};
    for (size_t i = 0; i < ThreadPool::kQueueLimit; ++i)
        pool.Post(new FunctionTask([&ran](unsigned) { ++ran; }));

    std::latch blocked(1);
    // A zero-timeout probe finds the handle not yet signalled only when Post really has to wait
    // for room. The hook then signals the test and performs the real wait.
    OnWait([&blocked](HANDLE handle, DWORD ms) {
        if (WaitForSingleObject(handle, 0) == WAIT_TIMEOUT)
            blocked.count_down();
        return WaitForSingleObject(handle, ms);
    });
    std::atomic<bool> posted{false};
    std::thread producer([&] {
        pool.Post(new FunctionTask([&ran](unsigned) { ++ran; }));
        posted = true;
    });
    blocked.wait();
    // Still false after the hook fired, which shows Post is blocked rather than merely slow.
    EXPECT_FALSE(posted.load());
    // The hook is removed before room is made, so later waits no longer touch the latch.
    OnWait(nullptr);
    gate.Open();  // the worker takes the next task, which makes room
    producer.join();
    EXPECT_TRUE(posted.load());
    pool.Shutdown();
    // The gate task does not touch ran, so the count is the kQueueLimit queued tasks plus the
    // producer's one.
    EXPECT_EQ(ran.load(), 101);
}

TEST_F(ThreadPoolTest, ThrowingTaskIsDeletedAndTheWorkerGoesOn)
{
    // One task throws a std exception and another throws an int. Each task must still be deleted,
    // and all three report the same nonzero worker id, so the one worker kept going.
    ThreadPool pool(1, 100);
    pool.Start();
    std::atomic<int> deleted{0};
    unsigned first = 0, second = 0, third = 0;
    pool.Post(new FunctionTask([&first](unsigned id) { first = id; throw std::runtime_error("failed"); }, &deleted));
    pool.Post(new FunctionTask([&second](unsigned id) { second = id; throw 42; }, &deleted));
    pool.Post(new FunctionTask([&third](unsigned id) { third = id; }, &deleted));
    pool.Shutdown();
    EXPECT_EQ(deleted.load(), 3);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(second, first);
    EXPECT_EQ(third, first);
}

TEST_F(ThreadPoolTest, ShutdownRunsEveryQueuedTaskFirst)
{
    // Five workers are held at the gate and ten tasks are queued behind them. The hook opens the
    // gate on Shutdown's first wait, which proves Shutdown began while none of the ten had run.
    // call_once keeps later waits from opening the gate again.
    CountingPool pool(5, 100);
    pool.Start();
    Gate gate;
    std::latch allBusy(5);
    for (int i = 0; i < 5; ++i)
        pool.Post(new FunctionTask([&](unsigned) { allBusy.count_down(); gate.Wait(); }));
    allBusy.wait();
    std::atomic<int> ran{0};
    std::atomic<int> deleted{0};
    for (int i = 0; i < 10; ++i)
        pool.Post(new FunctionTask([&ran](unsigned) { ++ran; }, &deleted));

    // Shutdown starts with all ten still queued; its first wait opens the gate.
    std::once_flag opened;
    OnWait([&](HANDLE handle, DWORD ms) {
        std::call_once(opened, [&] {
            EXPECT_EQ(ran.load(), 0);
            gate.Open();
        });
        return WaitForSingleObject(handle, ms);
    });
    pool.Shutdown();
    // Every queued task was run and deleted, and all five workers exited.
    EXPECT_EQ(ran.load(), 10);
    EXPECT_EQ(deleted.load(), 10);
    EXPECT_EQ(pool.exited.load(), 5);
}

TEST_F(ThreadPoolTest, ShutdownKeepsWaitingForABusyWorker)
{
    ThreadPool pool(5, 100);
    pool.Start();
    Gate gate;
    std::latch running(1);
    std::atomic<bool> finished{false};
    std::atomic<int> deleted{0};
    // The hook compares this value with GetThreadId of the waited handle, so the test expects the
    // id passed to Run to be the worker's OS thread id.
    std::atomic<unsigned> busyId{0};
    pool.Post(new FunctionTask(
        [&](unsigned id) {
            busyId = id;
            running.count_down();
            gate.Wait();
            finished = true;
        },
        &deleted));
    running.wait();

    // The busy worker's first wait "runs out"; the pool must log and wait on.
    std::vector<DWORD> waits;
    std::mutex waitsLock;
    // Each timeout is recorded. Every bounded shutdown wait on the busy worker is faked as timed
    // out; an INFINITE wait opens the gate so the real wait can finish.
    OnWait([&](HANDLE handle, DWORD ms) {
        {
            std::lock_guard<std::mutex> lock(waitsLock);
            waits.push_back(ms);
        }
        if (ms == ThreadPool::kShutdownWaitMs && GetThreadId(handle) == busyId.load())
            return static_cast<DWORD>(WAIT_TIMEOUT);
        if (ms == INFINITE)
            gate.Open();
        return WaitForSingleObject(handle, ms);
    });
    // Stderr is captured so the test can look for the pool's "still busy" message.
    testing::internal::CaptureStderr();
    pool.Shutdown();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(deleted.load(), 1);
    EXPECT_NE(log.find("still busy"), std::string::npos);
    std::lock_guard<std::mutex> lock(waitsLock);
    // Exactly one unbounded wait happens, for the one worker that stayed busy.
    EXPECT_EQ(std::count(waits.begin(), waits.end(), INFINITE), 1);
}

TEST_F(ThreadPoolTest, ManyProducersLoseNoTask)
{
    // 8 × 300 = 2400 tasks from racing producers, each of which may block when the queue is full.
    // Every task must run and be deleted once.
    constexpr int kProducers = 8;
    constexpr int kTasksEach = 300;
    ThreadPool pool(5, 100);
    pool.Start();
    std::atomic<int> ran{0};
    std::atomic<int> deleted{0};
    std::latch start(kProducers);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = 0; i < kTasksEach; ++i)
                pool.Post(new FunctionTask([&ran](unsigned) { ++ran; }, &deleted));
        });
    }
    for (std::thread& producer : producers)
        producer.join();
    pool.Shutdown();
    EXPECT_EQ(ran.load(), kProducers * kTasksEach);
    EXPECT_EQ(deleted.load(), kProducers * kTasksEach);
}

TEST_F(ThreadPoolTest, WorkersMayPostToTheirOwnPool)
{
    ThreadPool pool(5, 100);
    pool.Start();
    std::atomic<int> ran{0};
    std::latch done(1);
    // The test waits on done before Shutdown, so the inner Post happens while the pool still
    // accepts tasks instead of racing with Shutdown.
    pool.Post(new FunctionTask([&](unsigned) {
        pool.Post(new FunctionTask([&](unsigned) {
            ++ran;
            done.count_down();
        }));
    }));
    done.wait();
    pool.Shutdown();
    EXPECT_EQ(ran.load(), 1);
}
