/*
 * Provides Win32-style critical sections, events, semaphores, waits and Sleep on top of the
 * Waitable objects. Each handle wraps a shared Waitable, and named objects are found through a
 * table of weak pointers. Every signal check and change runs under KernelLock(). A wait checks the
 * signals, adds its own Waiter to each object, sleeps on the Waiter's condition variable, then
 * removes it and checks again; SetEvent and ReleaseSemaphore notify the waiters. Waits with a
 * time-out count against the program clock and are kept in a set, so a clock listener can wake
 * them and the test hooks can see them.
 */
#include "platform/base/Sync.h"

#include "platform/base/Clock.h"
#include "platform/base/Thread.h"
#include "platform/base/TimedWait.h"
#include "platform/base/Waitable.h"

#include <algorithm>
#include <sched.h>
#include <time.h>
#include <set>
#include <unordered_map>

namespace tavrin::detail {

namespace {

// All three members are read and changed only with KernelLock() held.
struct WaitState {
    // Named objects live while a handle or a wait holds them.
    std::unordered_map<std::string, std::weak_ptr<Waitable>> names;
    // Waits with a time-out, woken when the clock moves.
    std::set<Waiter*> timed;
    // How many such waits each thread has begun under the manual clock (only
    // tests drive it, so the map never grows in the program).
    std::unordered_map<DWORD, unsigned> timedBegun;
};

// Never destroyed: threads may still wait while static objects go away.
WaitState& Table()
{
    static WaitState* table = new WaitState;
    return *table;
}

} // namespace

std::mutex& KernelLock()
{
    // Like the table, never destroyed, so waits that are still running can lock it.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

void Waitable::Notify()
{
    // notify_one is enough, because each Waiter's condition variable belongs to a single waiting
    // thread.
    for (Waiter* waiter : m_waiters)
        waiter->cv.notify_one();
}

void Waitable::RemoveWaiter(Waiter* waiter)
{
    // Removes one entry; a wait that lists one object twice also adds itself twice and removes
    // itself twice.
    auto it = std::find(m_waiters.begin(), m_waiters.end(), waiter);
    if (it != m_waiters.end())
        m_waiters.erase(it);
}

HANDLE RegisterWaitable(std::shared_ptr<Waitable> object)
{
    return RegisterHandle(std::make_shared<WaitableHandle>(std::move(object)));
}

std::shared_ptr<Waitable> LookupWaitable(HANDLE handle)
{
    auto h = LookupHandleAs<WaitableHandle>(handle);
    return h ? h->m_target : nullptr;
}

} // namespace tavrin::detail

using tavrin::detail::KernelLock;
using tavrin::detail::LookupWaitable;
using tavrin::detail::Waitable;
using tavrin::detail::Waiter;

namespace {

class EventObject : public Waitable {
public:
    EventObject(bool manual, bool signalled) : Waitable(Kind::Event), m_manual(manual), m_signalled(signalled) {}
    bool IsSignalled() const override { return m_signalled; }
    // An auto-reset event is cleared by the wait that takes it, so one SetEvent ends one wait; a
    // manual-reset event stays set until ResetEvent.
    void Acquire() override
    {
        if (!m_manual)
            m_signalled = false;
    }
    bool m_manual;
    bool m_signalled;
};

class SemaphoreObject : public Waitable {
public:
    SemaphoreObject(LONG count, LONG maximum) : Waitable(Kind::Semaphore), m_count(count), m_maximum(maximum) {}
    bool IsSignalled() const override { return m_count > 0; }
    // Called only right after IsSignalled returned true under the same lock, so the count never
    // goes below zero.
    void Acquire() override { --m_count; }
    LONG m_count;
    LONG m_maximum;
};

// Waits measure their time-outs on the program clock; in manual mode they
// sleep until the clock moves.
uint64_t ClockNowMs()
{
    return static_cast<uint64_t>(tavrin::clock::NowMs());
}

void WatchClock()
{
    // The static is initialised once, on the first timed wait. From then on, every clock move
    // wakes all timed waits.
    static const int listener = tavrin::clock::AddListener([] { tavrin::WakeTimedWaits(); });
    (void)listener;
}

// Creates a named object or opens the existing one of that name and kind.
template <class Make>
HANDLE CreateNamed(LPCSTR name, Waitable::Kind kind, Make make)
{
    // An unnamed object skips the table: each call makes a new object, and ERROR_ALREADY_EXISTS is
    // never reported.
    if (!name || !*name) {
        SetLastError(ERROR_SUCCESS);
        return tavrin::detail::RegisterWaitable(make());
    }
    std::shared_ptr<Waitable> object;
    bool existed = false;
    {
        std::lock_guard<std::mutex> lock(KernelLock());
        auto& names = tavrin::detail::Table().names;
        auto it = names.find(name);
        // A name whose object has died gives a null pointer here, and a new object replaces it
        // below.
        if (it != names.end())
            object = it->second.lock();
        if (object) {
            // A live object of a different kind under this name makes the call fail.
            if (object->GetKind() != kind) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            existed = true;
        } else {
            object = make();
            object->m_name = name;
            names[name] = object;
        }
    }
    HANDLE handle = tavrin::detail::RegisterWaitable(object);
    // Set after registration, so the caller can see whether an existing object was opened.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

template <class T>
std::shared_ptr<T> LookupAs(HANDLE handle, Waitable::Kind kind)
{
    std::shared_ptr<Waitable> object = LookupWaitable(handle);
    if (!object || object->GetKind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The kind check above is what makes this static cast match T.
    return std::static_pointer_cast<T>(object);
}

DWORD WaitObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD milliseconds)
{
    const bool infinite = milliseconds == INFINITE;
    if (!infinite)
        WatchClock();
    // The deadline is taken once. For example, 500 ms asked at clock 1000 gives 1500, so waking up
    // does not restart the time-out.
    const uint64_t deadline = infinite ? 0 : ClockNowMs() + milliseconds;
    Waiter waiter;
    std::unique_lock<std::mutex> lock(KernelLock());
    for (;;) {
        if (waitAll) {
            // all_of is true for an empty list, so the empty check keeps an empty wait-all from
            // ever being satisfied.
            bool all = !objects.empty() && std::all_of(objects.begin(), objects.end(),
                                                       [](const auto& o) { return o->IsSignalled(); });
            if (all) {
                // Every object is taken in one step under the lock, so no other wait can take just
                // some of them.
                for (const auto& o : objects)
                    o->Acquire();
                return WAIT_OBJECT_0;
            }
        } else {
            // The lowest signalled index wins and only its signal is taken; for example, index 2
            // returns WAIT_OBJECT_0 + 2.
            for (size_t i = 0; i < objects.size(); ++i) {
                if (objects[i]->IsSignalled()) {
                    objects[i]->Acquire();
                    return WAIT_OBJECT_0 + static_cast<DWORD>(i);
                }
            }
        }
        uint64_t now = 0;
        if (!infinite) {
            now = ClockNowMs();
            // Signals are checked before the deadline, so an object that is already signalled wins
            // even after time is up.
            if (now >= deadline)
                return WAIT_TIMEOUT;
        }
        // Adding the waiter while the lock is still held means a Notify cannot slip in between the
        // check and the sleep, since the notifier needs the lock too.
        for (const auto& o : objects)
            o->AddWaiter(&waiter);
        if (infinite) {
            waiter.cv.wait(lock);
        } else {
            waiter.thread = GetCurrentThreadId();
            tavrin::detail::Table().timed.insert(&waiter);
            // With the manual clock the wait has no time limit, and only a signal or a clock
            // listener wakes it. The counter lets a test see that this thread has reached the
            // wait.
            if (tavrin::clock::IsManual()) {
                ++tavrin::detail::Table().timedBegun[waiter.thread];
                waiter.cv.wait(lock);
            } else {
                waiter.cv.wait_for(lock, std::chrono::milliseconds(deadline - now));
            }
            tavrin::detail::Table().timed.erase(&waiter);
        }
        // After any wake-up, whether by signal, time-out or spuriously, the waiter leaves every
        // object and the loop checks again.
        for (const auto& o : objects)
            o->RemoveWaiter(&waiter);
    }
}

} // namespace

void tavrin::WakeTimedWaits()
{
    std::lock_guard<std::mutex> lock(KernelLock());
    // Each woken wait compares the clock with its own deadline and either returns or sleeps again.
    for (Waiter* waiter : tavrin::detail::Table().timed)
        waiter->cv.notify_one();
}

BOOL tavrin::IsInTimedWait(DWORD threadId)
{
    std::lock_guard<std::mutex> lock(KernelLock());
    for (Waiter* waiter : tavrin::detail::Table().timed)
        if (waiter->thread == threadId)
            return TRUE;
    return FALSE;
}

unsigned tavrin::TimedWaitsBegun(DWORD threadId)
{
    std::lock_guard<std::mutex> lock(KernelLock());
    const auto& begun = tavrin::detail::Table().timedBegun;
    const auto it = begun.find(threadId);
    return it == begun.end() ? 0 : it->second;
}

void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    // Recursive, so a thread can enter a section it already holds, as Win32 critical sections
    // allow.
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&cs->m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

// The spin count is ignored.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD)
{
    InitializeCriticalSection(cs);
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutex_destroy(&cs->m_mutex);
}

void EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutex_lock(&cs->m_mutex);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    // True only when the lock was taken; the owner entering again also succeeds.
    return pthread_mutex_trylock(&cs->m_mutex) == 0;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutex_unlock(&cs->m_mutex);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    return CreateNamed(name, Waitable::Kind::Event,
                       [&] { return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE); });
}

BOOL SetEvent(HANDLE event)
{
    auto object = LookupAs<EventObject>(event, Waitable::Kind::Event);
    if (!object)
        return FALSE;
    std::lock_guard<std::mutex> lock(KernelLock());
    object->m_signalled = true;
    // All waiters wake; for an auto-reset event, only the first one to check it again takes the
    // signal.
    object->Notify();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    auto object = LookupAs<EventObject>(event, Waitable::Kind::Event);
    if (!object)
        return FALSE;
    std::lock_guard<std::mutex> lock(KernelLock());
    object->m_signalled = false;
    return TRUE;
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name)
{
    // Bad counts are rejected before the name lookup, even when an existing named semaphore would
    // be opened.
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Opening an existing named semaphore keeps its current counts.
    return CreateNamed(name, Waitable::Kind::Semaphore,
                       [&] { return std::make_shared<SemaphoreObject>(initialCount, maximumCount); });
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount)
{
    auto object = LookupAs<SemaphoreObject>(semaphore, Waitable::Kind::Semaphore);
    if (!object)
        return FALSE;
    if (releaseCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(KernelLock());
    // The check is written as maximum minus count so the sum cannot overflow; with maximum 5 and
    // count 3, at most 2 can be released.
    if (releaseCount > object->m_maximum - object->m_count) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    if (previousCount)
        *previousCount = object->m_count;
    object->m_count += releaseCount;
    object->Notify();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Waitable>> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto object = LookupWaitable(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // Shared pointers compare objects, so two handles to one named object also count as a
        // duplicate.
        if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    return WaitObjects(objects, waitAll != FALSE, milliseconds);
}

void Sleep(DWORD milliseconds)
{
    // Zero gives up the processor instead of waiting.
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // An empty wait-any list is never signalled, so the call ends only at the time-out, measured
    // on the program clock.
    WaitObjects({}, false, milliseconds);
}
