/*
 * Pumps the calling thread's messages for display tests until a condition holds, first offering
 * each message to an optional filter that can swallow it. The filter and the timer step live in
 * function-local statics, so only one of each exists. TimerSteps stores its step there, and
 * StepTick runs it from a 20 ms thread timer until it returns true. Then StepTick kills the timer
 * and clears the step, which is what Done reads. RunPageScript starts a script and pumps until its
 * callback has stored the result.
 */
#include "tests/support/DisplayPump.h"

#include "platform/display/WebKitEngine.h"
#include "platform/win/Timer.h"

#include <algorithm>
#include <ctime>

namespace tavrin::test {

namespace {

std::function<bool(const MSG&)>& Filter()
{
    static std::function<bool(const MSG&)> filter;
    return filter;
}

std::function<bool()>& Step()
{
    static std::function<bool()> step;
    return step;
}

void CALLBACK StepTick(HWND, UINT, UINT_PTR id, DWORD)
{
    // Clearing the step is the signal Done sees, and it tells the destructor that the timer is
    // already gone.
    if (Step() && Step()()) {
        KillTimer(nullptr, id);
        Step() = nullptr;
    }
}

int64_t NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

void SetPumpFilter(std::function<bool(const MSG&)> filter)
{
    Filter() = std::move(filter);
}

TimerSteps::TimerSteps(std::function<bool()> step)
{
    Step() = std::move(step);
    m_id = SetTimer(nullptr, 0, 20, &StepTick);
}

TimerSteps::~TimerSteps()
{
    if (Step())
        KillTimer(nullptr, m_id);
    Step() = nullptr;
}

bool TimerSteps::Done() const
{
    return !Step();
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const int64_t deadline = NowMs() + timeoutMs;
    MSG msg;
    for (;;) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (Filter() && Filter()(msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done())
            return true;
        const int64_t left = deadline - NowMs();
        if (left <= 0)
            return false;
        // Waits for new input at most 50 ms, so done() is checked at least that often when nothing
        // arrives. For example, 120 ms left waits 50.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<int64_t>(left, 50)), QS_ALLINPUT);
    }
}

std::string RunPageScript(HWND host, const std::string& utf8Script)
{
    bool done = false;
    std::string result;
    browser::RunWebKitScript(host, utf8Script, [&](const std::string& r) {
        result = r;
        done = true;
    });
    PumpUntil([&] { return done; });
    return result;
}

} // namespace tavrin::test
