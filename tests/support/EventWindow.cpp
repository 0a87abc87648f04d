/*
 * A hidden window on the constructing thread records each WM_ACCOUNT_EVENT and WM_CLASS_EVENT it
 * receives, noting whether it came by another thread's SendMessage. The window procedure finds its
 * EventWindow through GWLP_USERDATA and appends to m_events under m_lock; it may also take the one
 * pending OnceSent action. Events, Codes and Count read a copy of the list under the same lock.
 * RunOnWorker runs work on a new thread while pumping this one, so messages the worker sends are
 * served as they come.
 */
#include "tests/support/EventWindow.h"

#include "core/model/ModelEvents.h"
#include "platform/win/Window.h"
#include "platform/win/WindowClass.h"

#include <atomic>
#include <thread>

namespace tavrin::test {

namespace {
const char kClassName[] = "TavrinTestEvents";
}

EventWindow::EventWindow()
{
    static std::once_flag registered;
    // Registers the class only once per process, however many EventWindows are made.
    std::call_once(registered, [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &EventWindow::Procedure;
        wc.lpszClassName = kClassName;
        RegisterClassA(&wc);
    });
    m_hwnd = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

EventWindow::~EventWindow()
{
    // Clearing the pointer first makes the procedure ignore what still arrives while the window
    // goes away. The loop then empties this thread's queue without dispatching.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

LRESULT CALLBACK EventWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<EventWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && (message == WM_ACCOUNT_EVENT || message == WM_CLASS_EVENT)) {
        const bool sent = InSendMessage() != 0;
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(self->m_lock);
            self->m_events.push_back({message, wParam, lParam, sent});
            // Only a sent message with the stored message and code takes the action. It is moved
            // out and cleared, so it runs once.
            if (sent && self->m_onceSent.action && self->m_onceSent.message == message &&
                self->m_onceSent.code == wParam)
                action = std::move(self->m_onceSent.action);
            if (action)
                self->m_onceSent.action = nullptr;
        }
        // Outside the lock: the action may serve further events.
        if (action)
            action();
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void EventWindow::Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

std::vector<EventWindow::Event> EventWindow::Events()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
}

std::vector<int> EventWindow::Codes(UINT message, bool sent)
{
    std::vector<int> out;
    for (const Event& e : Events())
        if (e.message == message && e.sent == sent)
            out.push_back(static_cast<int>(e.code));
    return out;
}

int EventWindow::Count(UINT message, WPARAM code)
{
    int n = 0;
    for (const Event& e : Events())
        n += e.message == message && e.code == code;
    return n;
}

void EventWindow::OnceSent(UINT message, WPARAM code, std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_onceSent = {message, code, std::move(action)};
}

void EventWindow::RunOnWorker(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    // While the worker runs, this thread must keep pumping, because a SendMessage from the worker
    // waits until this thread serves it.
    while (!done) {
        Pump();
        std::this_thread::yield();
    }
    worker.join();
    // Dispatches what the worker posted just before it finished.
    Pump();
}

} // namespace tavrin::test
