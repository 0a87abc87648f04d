/*
 * Gives each thread its own message queue, created on first use, registered by thread id and shut
 * down by a thread_local holder when the thread ends. Posted messages, sends from other threads,
 * the quit request and timers are kept under the queue's lock, and Peek merges them with input and
 * paints into one stream. A send to another thread enqueues a SentMessage and waits on the
 * sender's own wake event, serving sends to itself meanwhile. GetMessageA, PeekMessageA,
 * WaitMessage and the wait functions reset the queue's manual-reset wake event, check for work,
 * then wait on it. Posts, sends, timer changes and clock moves set that event. Registered message
 * names get ids from 0xC000 up.
 */
#include "platform/win/MessageQueue.h"

#include "platform/base/Clock.h"
#include "platform/win/Broadcast.h"
#include "platform/win/Hooks.h"
#include "platform/win/Input.h"
#include "platform/win/Painting.h"
#include "platform/win/QueueWait.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <string>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

namespace tavrin::win {

namespace {

struct QueueRegistry {
    std::mutex lock;
    // Held by shared_ptr, so a sender that got a queue from ForThread keeps it alive after its
    // thread has removed the entry.
    std::unordered_map<DWORD, std::shared_ptr<MessageQueue>> queues;
};

QueueRegistry& Registry()
{
    // Allocated and never freed, so QueueHolder destructors that run late in process exit can
    // still lock it.
    static QueueRegistry* registry = new QueueRegistry;
    return *registry;
}

// Ends the thread's queue when the thread ends.
struct QueueHolder {
    std::shared_ptr<MessageQueue> queue;
    ~QueueHolder()
    {
        // Shutdown runs before the entry is removed. A sender that already holds the queue then
        // sees it ended and gets its send completed with 0.
        if (!queue)
            return;
        queue->Shutdown();
        std::lock_guard<std::mutex> lock(Registry().lock);
        Registry().queues.erase(queue->GetThreadId());
    }
};

thread_local QueueHolder t_holder;

int64_t NowMs()
{
    return tavrin::clock::NowMs();
}

// A wait for the next timer counts its time-out from when it starts: a move
// of the manual clock between reading the timers and that start would leave
// it waiting for a time that has already come. Every move wakes the queues,
// so such a wait returns and reads the timers again.
void WakeQueuesWhenTheClockMoves()
{
    // The static local adds the listener once per process, when the first queue is made. The
    // queues are copied under the registry lock and woken after it is released.
    static const int listener = tavrin::clock::AddListener([] {
        std::vector<std::shared_ptr<MessageQueue>> queues;
        {
            std::lock_guard<std::mutex> lock(Registry().lock);
            for (const auto& entry : Registry().queues)
                queues.push_back(entry.second);
        }
        for (const auto& queue : queues)
            queue->Wake();
    });
    (void)listener;
}

} // namespace

// The wake event is manual-reset and starts unsignalled. Waiters reset it before they check for
// work, so a wake arriving between the check and the wait leaves it set and the wait returns at
// once.
MessageQueue::MessageQueue(DWORD threadId)
    : m_threadId(threadId), m_wake(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
}

MessageQueue::~MessageQueue()
{
    CloseHandle(m_wake);
}

MessageQueue& MessageQueue::Current()
{
    if (!t_holder.queue) {
        WakeQueuesWhenTheClockMoves();
        auto queue = std::make_shared<MessageQueue>(GetCurrentThreadId());
        std::lock_guard<std::mutex> lock(Registry().lock);
        Registry().queues[queue->GetThreadId()] = queue;
        t_holder.queue = std::move(queue);
    }
    return *t_holder.queue;
}

std::shared_ptr<MessageQueue> MessageQueue::ForThread(DWORD threadId)
{
    std::lock_guard<std::mutex> lock(Registry().lock);
    auto it = Registry().queues.find(threadId);
    return it == Registry().queues.end() ? nullptr : it->second;
}

void MessageQueue::Wake()
{
    SetEvent(m_wake);
    NotifyQueueWake();
}

bool MessageQueue::Post(const MSG& msg)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Once the queue has ended, posts are refused, and the Post callers report this as an
        // invalid thread or window.
        if (m_ended)
            return false;
        m_posted.push_back(msg);
    }
    Wake();
    return true;
}

void MessageQueue::PostQuit(int exitCode)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_quit = true;
        m_quitCode = exitCode;
    }
    Wake();
}

void MessageQueue::EnqueueSent(const std::shared_ptr<SentMessage>& sent)
{
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A send that cannot be queued is completed with 0 below, so its sender does not wait
        // forever. This covers an ended queue and a target window that is missing or being
        // destroyed.
        if (!m_ended) {
            // Destruction marks the window before it forgets its sends under
            // this lock, so a send is either refused here or forgotten there.
            auto window = sent->hwnd ? Window::FromHandle(sent->hwnd) : nullptr;
            if (!sent->hwnd || (window && !window->IsDestroying())) {
                m_sent.push_back(sent);
                queued = true;
            }
        }
    }
    if (queued)
        Wake();
    else
        CompleteSent(sent, 0);
}

bool MessageQueue::DispatchSent()
{
    bool any = false;
    // Each send is taken under the lock but handled outside it, so the procedure may send or post
    // to this thread again. m_inSend counts the nesting that InSendMessage reports. A SentMessage
    // carrying a call function runs that instead of the window procedure.
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_sent.empty())
                break;
            sent = std::move(m_sent.front());
            m_sent.pop_front();
        }
        any = true;
        ++m_inSend;
        LRESULT result = sent->call ? sent->call()
                                    : CallWindowProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam);
        --m_inSend;
        CompleteSent(sent, result);
    }
    return any;
}

bool MessageQueue::Matches(HWND target, HWND hwnd, UINT message, UINT filterMin, UINT filterMax)
{
    // A minimum and maximum of 0 mean no range filter. A target of -1 takes only thread messages
    // (null hwnd). Any other target takes itself and its descendants.
    if ((filterMin || filterMax) && (message < filterMin || message > filterMax))
        return false;
    if (!target)
        return true;
    if (target == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
        return hwnd == nullptr;
    return hwnd == target || (hwnd && IsChild(target, hwnd));
}

bool MessageQueue::Peek(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove)
{
    // Order: sent, posted, input, quit, paint, timers.
    DispatchSent();
    // Checked before the posted list, so a hover that is due now can be returned in this same
    // pass.
    CheckHover(m_threadId);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Posted messages are taken first in, first out; ones that fail the filter stay where they
        // are.
        for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
            if (Matches(hwnd, it->hwnd, it->message, filterMin, filterMax)) {
                *msg = *it;
                if (remove)
                    m_posted.erase(it);
                m_lastTime = msg->time;
                m_lastPos = static_cast<DWORD>(MAKELONG(msg->pt.x, msg->pt.y));
                // Posted messages carry no extra information, so taking one clears what the last
                // input event left.
                if (remove)
                    m_lastExtraInfo = 0;
                return true;
            }
        }
    }
    ULONG_PTR extraInfo = 0;
    // A removed input event's extra information becomes what GetMessageExtraInfo returns.
    if (RetrieveInput(msg, hwnd, filterMin, filterMax, remove, &extraInfo)) {
        m_lastTime = msg->time;
        m_lastPos = static_cast<DWORD>(MAKELONG(msg->pt.x, msg->pt.y));
        // A look ahead leaves it to the message being handled.
        if (remove)
            m_lastExtraInfo = extraInfo;
        return true;
    }
    const int64_t now = NowMs();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Quit is checked only after posted messages and input, so a PostQuitMessage does not
        // overtake messages already waiting. It carries the current time and a zero point.
        if (m_quit) {
            // WM_QUIT passes every filter.
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0, static_cast<DWORD>(now), {0, 0}};
            if (remove)
                m_quit = false;
            return true;
        }
    }
    // Paints are only offered when the filter admits WM_PAINT. Nothing is consumed here;
    // DispatchMessageA calls FinishPaintDispatch after the procedure runs.
    if ((!filterMin && !filterMax) || (WM_PAINT >= filterMin && WM_PAINT <= filterMax)) {
        if (HWND paint = NextWindowToPaint(m_threadId, hwnd)) {
            POINT pt;
            GetCursorPos(&pt);
            *msg = MSG{paint, WM_PAINT, 0, 0, static_cast<DWORD>(now), pt};
            m_lastTime = msg->time;
            if (remove)
        m_lastExtraInfo = 0;
            return true;
        }
    }
    std::lock_guard<std::mutex> lock(m_lock);
    Timer* next = nullptr;
    // Among due timers that pass the filter, the earliest due wins; on a tie the one earlier in
    // the list wins. lParam carries the procedure so DispatchMessageA can call it.
    for (Timer& timer : m_timers) {
        if (timer.due <= now && Matches(hwnd, timer.hwnd, WM_TIMER, filterMin, filterMax) &&
            (!next || timer.due < next->due))
            next = &timer;
    }
    if (!next)
        return false;
    *msg = MSG{next->hwnd, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->proc), static_cast<DWORD>(now), {0, 0}};
    // The next due time counts from now, not from the old due time, so a late timer fires once
    // instead of catching up. With interval 100, due 1000 and a peek at 1350, it is next due at
    // 1450 and gives one WM_TIMER, not four.
    if (remove)
        next->due = now + next->interval;
    m_lastTime = msg->time;
    if (remove)
        m_lastExtraInfo = 0;
    return true;
}

DWORD MessageQueue::GetStatus()
{
    DWORD status = 0;
    ThreadHasInput(m_threadId, &status);
    if (ThreadNeedsPaint(m_threadId))
        status |= QS_PAINT;
    std::lock_guard<std::mutex> lock(m_lock);
    // A pending quit counts as a posted message.
    if (!m_posted.empty() || m_quit)
        status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (!m_sent.empty())
        status |= QS_SENDMESSAGE;
    const int64_t now = NowMs();
    for (const Timer& timer : m_timers)
        if (timer.due <= now)
            status |= QS_TIMER;
    return status;
}

DWORD MessageQueue::TimeToNextTimer()
{
    // The hover deadline counts as a timer. Every timer is considered, whatever filter the caller
    // will later use.
    int64_t hover = NextHoverDue(m_threadId);
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_timers.empty() && hover < 0)
        return INFINITE;
    int64_t next = hover >= 0 ? hover : m_timers.front().due;
    for (const Timer& timer : m_timers)
        next = std::min(next, timer.due);
    int64_t wait = next - NowMs();
    // An overdue deadline gives 0, and long waits are capped at USER_TIMER_MAXIMUM. With now 1000,
    // no hover and timers due at 1200 and 1050, the result is 50.
    return wait <= 0 ? 0 : static_cast<DWORD>(std::min<int64_t>(wait, USER_TIMER_MAXIMUM));
}

UINT_PTR MessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT interval, TIMERPROC proc)
{
    interval = std::clamp<UINT>(interval, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    UINT_PTR result;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_ended)
            return 0;
        auto same = [&](UINT_PTR i) {
            return std::find_if(m_timers.begin(), m_timers.end(),
                                [&](const Timer& t) { return t.hwnd == hwnd && t.id == i; });
        };
        // A thread timer (null hwnd) set with id 0, or with an id not already in use, gets a fresh
        // id from the counter. The counter skips 0 and ids in use, so only an existing id replaces
        // a thread timer. Window timers keep the id they are given.
        if (!hwnd && (id == 0 || same(id) == m_timers.end())) {
            do
                id = m_nextThreadTimer++;
            while (id == 0 || same(id) != m_timers.end());
        }
        const int64_t due = NowMs() + interval;
        auto it = same(id);
        if (it != m_timers.end())
            *it = Timer{hwnd, id, interval, proc, due};
        else
            m_timers.push_back(Timer{hwnd, id, interval, proc, due});
        // A window timer set with id 0 still returns nonzero.
        result = hwnd ? (id ? id : 1) : id;
    }
    // Wakes the thread so a waiter recomputes its time-out against the new due time.
    Wake();
    return result;
}

bool MessageQueue::KillTimer(HWND hwnd, UINT_PTR id)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

bool MessageQueue::HasTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The procedure must match too; DispatchMessageA relies on this before calling one.
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

void MessageQueue::ForgetWindow(HWND hwnd)
{
    std::vector<std::shared_ptr<SentMessage>> orphans;
    {
        // Pending sends to the window are completed with 0 after the lock is released, so their
        // senders wake up.
        std::lock_guard<std::mutex> lock(m_lock);
        std::erase_if(m_posted, [&](const MSG& m) { return m.hwnd == hwnd; });
        std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
        for (auto it = m_sent.begin(); it != m_sent.end();) {
            if ((*it)->hwnd == hwnd) {
                orphans.push_back(std::move(*it));
                it = m_sent.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& sent : orphans)
        CompleteSent(sent, 0);
}

void MessageQueue::Shutdown()
{
    // The thread's windows are destroyed while the queue still works. Only then is it marked
    // ended, its pending sends completed with 0, and its posts and timers dropped.
    for (HWND hwnd : Window::ThreadWindows(m_threadId))
        DestroyWindow(hwnd);
    ForgetThreadInput(m_threadId);
    std::deque<std::shared_ptr<SentMessage>> orphans;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_ended = true;
        orphans.swap(m_sent);
        m_posted.clear();
        m_timers.clear();
    }
    for (auto& sent : orphans)
        CompleteSent(sent, 0);
}

void CompleteSent(const std::shared_ptr<SentMessage>& sent, LRESULT result)
{
    // The result is written before done is stored with release order, so the sender's acquire load
    // of done also sees the result.
    sent->result = result;
    sent->done.store(true, std::memory_order_release);
    if (sent->senderWake)
        SetEvent(sent->senderWake);
}

LRESULT SendToThread(DWORD threadId, const std::shared_ptr<SentMessage>& sent)
{
    MessageQueue& self = MessageQueue::Current();
    auto target = MessageQueue::ForThread(threadId);
    // With no queue for the thread the send returns 0 without running.
    if (!target)
        return 0;
    // Completion sets the sender's own wake event, so the same wait also sees sends arriving for
    // this thread.
    sent->senderWake = self.GetWakeEvent();
    target->EnqueueSent(sent);
    for (;;) {
        // Reset before checking done, so a completion that comes after the check leaves the event
        // set and the wait below returns.
        ResetEvent(self.GetWakeEvent());
        if (sent->done.load(std::memory_order_acquire))
            break;
        // Serve sends to this thread meanwhile, so that two threads sending
        // to each other cannot deadlock.
        self.DispatchSent();
        if (sent->done.load(std::memory_order_acquire))
            break;
        WaitForSingleObject(self.GetWakeEvent(), INFINITE);
    }
    return sent->result;
}

} // namespace tavrin::win

using tavrin::win::MessageQueue;
using tavrin::win::SentMessage;
using tavrin::win::Window;

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Makes the calling thread's queue first, so a post to itself is not refused just because it
    // never touched its queue.
    if (threadId == GetCurrentThreadId())
        MessageQueue::Current();
    auto queue = MessageQueue::ForThread(threadId);
    if (!queue || !queue->Post(MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}})) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd)
        return PostThreadMessageA(GetCurrentThreadId(), message, wParam, lParam);
    // Posts to every top-level window and returns TRUE whatever the single posts return.
    if (hwnd == HWND_BROADCAST) {
        for (HWND top : Window::TopLevelWindows())
            PostMessageA(top, message, wParam, lParam);
        return TRUE;
    }
    auto window = Window::FromHandle(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto queue = MessageQueue::ForThread(window->GetThreadId());
    POINT pt;
    GetCursorPos(&pt);
    if (!queue || !queue->Post(MSG{hwnd, message, wParam, lParam, GetTickCount(), pt})) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    MessageQueue::Current().PostQuit(exitCode);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        for (HWND top : Window::TopLevelWindows())
            SendMessageA(top, message, wParam, lParam);
        return 0;
    }
    auto window = Window::FromHandle(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A send within the thread calls the procedure directly and never touches the queue.
    if (window->GetThreadId() == GetCurrentThreadId())
        return tavrin::win::CallWindowProcedure(hwnd, message, wParam, lParam);
    auto sent = std::make_shared<SentMessage>();
    sent->hwnd = hwnd;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    return tavrin::win::SendToThread(window->GetThreadId(), sent);
}

BOOL InSendMessage()
{
    return MessageQueue::Current().InSend() ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    // Returns -1 on bad arguments, 0 for WM_QUIT and nonzero for any other message.
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<intptr_t>(-1)) && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    MessageQueue& queue = MessageQueue::Current();
    for (;;) {
        ResetEvent(queue.GetWakeEvent());
        // The desktop's input goes before a timer, as real input goes before
        // WM_TIMER: a timer whose handler outlasts its period would otherwise
        // be due at every call and hold back every key, click and request of
        // our windows for as long as it runs.
        MSG next;
        // A look-ahead without removal sees whether the due timer would win. If so, QueuePoll is
        // run first.
        if (queue.TimeToNextTimer() == 0 && queue.Peek(&next, hwnd, filterMin, filterMax, false) &&
            next.message == WM_TIMER)
            tavrin::win::QueuePoll();
        if (queue.Peek(msg, hwnd, filterMin, filterMax, true)) {
            if (tavrin::win::HasHooks(WH_GETMESSAGE))
                tavrin::win::CallHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(msg));
            return msg->message != WM_QUIT;
        }
        HANDLE wake = queue.GetWakeEvent();
        // Sleeps until the wake event fires or the next timer or hover is due, then checks again.
        tavrin::win::QueueWait(1, &wake, queue.TimeToNextTimer());
    }
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Real input arrives through the presenter's own loop: let it run first,
    // unless a window of ours waits for a paint this call may return. That
    // loop also draws the desktop's frames of our pixels: one drawn before
    // the paint shows the window half done and holds the finished window
    // back until the next frame. Each window is painted first once between
    // two runs of that loop: one that keeps asking for paints holds nothing.
    thread_local std::unordered_set<HWND> paintedFirst;
    const bool paintPasses = (!filterMin && !filterMax) || (WM_PAINT >= filterMin && WM_PAINT <= filterMax);
    // Example: window A needs paint. The first call adds A to the set and skips the poll. The next
    // call, with A still pending, fails to add it, so it clears the set and polls.
    const HWND paint = paintPasses ? tavrin::win::NextWindowToPaint(GetCurrentThreadId(), hwnd) : nullptr;
    if (!paint || !paintedFirst.insert(paint).second) {
        paintedFirst.clear();
        tavrin::win::QueuePoll();
    }
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    if (!MessageQueue::Current().Peek(msg, hwnd, filterMin, filterMax, remove))
        return FALSE;
    if (tavrin::win::HasHooks(WH_GETMESSAGE))
        tavrin::win::CallHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(msg));
    return TRUE;
}

BOOL WaitMessage()
{
    // Serves sends but removes nothing. It returns once any QS_ALLINPUT status bit is set.
    MessageQueue& queue = MessageQueue::Current();
    for (;;) {
        ResetEvent(queue.GetWakeEvent());
        queue.DispatchSent();
        if (queue.GetStatus() & QS_ALLINPUT)
            return TRUE;
        HANDLE wake = queue.GetWakeEvent();
        tavrin::win::QueueWait(1, &wake, queue.TimeToNextTimer());
    }
}

DWORD GetQueueStatus(UINT flags)
{
    DWORD status = MessageQueue::Current().GetStatus() & flags;
    // Both halves hold the same masked status.
    return (status << 16) | status;
}

DWORD GetMessageTime()
{
    return MessageQueue::Current().GetLastMessageTime();
}

DWORD GetMessagePos()
{
    return MessageQueue::Current().GetLastMessagePos();
}

LPARAM GetMessageExtraInfo()
{
    return static_cast<LPARAM>(MessageQueue::Current().GetLastExtraInfo());
}

BOOL TranslateMessage(const MSG* msg)
{
    // Only key-down messages make characters, and only when CharFromKey finds one. The character
    // is posted with the key's lParam, so it arrives after messages already posted.
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    int ch = tavrin::win::CharFromKey(static_cast<UINT>(msg->wParam));
    if (ch < 0)
        return FALSE;
    UINT message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    return PostMessageA(msg->hwnd, message, static_cast<WPARAM>(ch), msg->lParam);
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only the procedure of a live timer is called: a posted WM_TIMER
        // cannot make us jump to an address it carries.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (MessageQueue::Current().HasTimer(msg->hwnd, msg->wParam, proc)) {
            proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
            return 0;
        }
    }
    // Thread messages have no procedure to call and give 0.
    if (!msg->hwnd)
        return 0;
    auto window = Window::FromHandle(msg->hwnd);
    // Only windows of the calling thread are dispatched to.
    if (!window || window->GetThreadId() != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT result = tavrin::win::DispatchToProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT)
        tavrin::win::FinishPaintDispatch(msg->hwnd);
    return result;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask)
{
    // The queue's wake event takes the last slot, so at most MAXIMUM_WAIT_OBJECTS - 1 handles are
    // accepted, and waiting for all is refused.
    if (waitAll || count >= MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    MessageQueue& queue = MessageQueue::Current();
    const bool infinite = milliseconds == INFINITE;
    const int64_t deadline = tavrin::clock::NowMs() + (infinite ? 0 : milliseconds);
    std::vector<HANDLE> all(handles, handles + count);
    all.push_back(queue.GetWakeEvent());
    for (;;) {
        ResetEvent(queue.GetWakeEvent());
        // The handles are polled without waiting before the queue status, so a signalled handle
        // wins over a message.
        if (count) {
            DWORD r = WaitForMultipleObjects(count, handles, FALSE, 0);
            if (r != WAIT_TIMEOUT)
                return r;
        }
        if (queue.GetStatus() & wakeMask)
            return WAIT_OBJECT_0 + count;
        DWORD timeout = INFINITE;
        if (!infinite) {
            int64_t left = deadline - tavrin::clock::NowMs();
            if (left <= 0)
                return WAIT_TIMEOUT;
            timeout = static_cast<DWORD>(left);
        }
        // When the mask includes QS_TIMER, the wait is cut short at the next timer or hover
        // deadline, so a due timer is reported.
        if (wakeMask & QS_TIMER)
            timeout = std::min(timeout, queue.TimeToNextTimer());
        DWORD r = tavrin::win::QueueWait(count + 1, all.data(), timeout);
        // A handle's result returns at once. A wake or a time-out goes round again: the status
        // check or the deadline check then decides.
        if (r == WAIT_FAILED || r < WAIT_OBJECT_0 + count)
            return r;
    }
}

DWORD tavrin::WaitServingSends(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    const bool infinite = milliseconds == INFINITE;
    const int64_t deadline = tavrin::clock::NowMs() + (infinite ? 0 : milliseconds);
    auto left = [&]() -> DWORD {
        if (infinite)
            return INFINITE;
        int64_t ms = deadline - tavrin::clock::NowMs();
        return ms <= 0 ? 0 : static_cast<DWORD>(ms);
    };
    // Each handle is waited for in turn, with whatever time remains of the one deadline. The first
    // result other than WAIT_OBJECT_0 ends the wait.
    if (waitAll && count > 1) {
        // One at a time: each wait serves sends; all share the time-out.
        for (DWORD i = 0; i < count; ++i) {
            DWORD r = WaitServingSends(handles[i], left());
            if (r != WAIT_OBJECT_0)
                return r;
        }
        return WAIT_OBJECT_0;
    }
    MessageQueue& queue = MessageQueue::Current();
    for (;;) {
        // Sends are served before every wait. A send arriving during the wait returns
        // WAIT_OBJECT_0 + count, which loops back to serve it.
        queue.DispatchSent();
        DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, left(), QS_SENDMESSAGE);
        if (r != WAIT_OBJECT_0 + count)
            return r;
    }
}

DWORD tavrin::WaitServingSends(HANDLE handle, DWORD milliseconds)
{
    return WaitServingSends(1, &handle, FALSE, milliseconds);
}

namespace {

// Messages are registered from static initialisers too (a window class's
// "TaskbarCreated"), so the table is made on first use and never destroyed.
struct RegisteredMessages {
    std::mutex lock;
    std::vector<std::string> names;
};

RegisteredMessages& Registered()
{
    static RegisteredMessages* table = new RegisteredMessages;
    return *table;
}

} // namespace

bool tavrin::win::GetRegisteredMessageName(UINT message, std::string& name)
{
    RegisteredMessages& table = Registered();
    std::lock_guard<std::mutex> guard(table.lock);
    // Ids run from 0xC000 by index: the third name registered gets 0xC002.
    if (message < 0xC000 || message - 0xC000 >= table.names.size())
        return false;
    name = table.names[message - 0xC000];
    return true;
}

UINT RegisterWindowMessageA(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    RegisteredMessages& table = Registered();
    std::vector<std::string>* names = &table.names;
    std::lock_guard<std::mutex> guard(table.lock);
    // Names are matched without regard to case, and a name already registered gets its existing id
    // back.
    for (size_t i = 0; i < names->size(); ++i)
        if (strcasecmp((*names)[i].c_str(), name) == 0)
            return static_cast<UINT>(0xC000 + i);
    // 0x4000 names fill 0xC000 to 0xFFFF, the last id that fits in a 16-bit range.
    if (names->size() >= 0x4000) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return 0;
    }
    names->push_back(name);
    return static_cast<UINT>(0xC000 + names->size() - 1);
}
