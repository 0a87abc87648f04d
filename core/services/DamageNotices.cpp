#include "core/services/DamageNotices.h"

#include <mutex>

namespace tavrin {

namespace {

constexpr size_t kMostNotices = 50;

struct Notices {
    std::mutex lock;
    std::vector<CString> lines;  // not taken yet
    HWND wnd = nullptr;
    UINT message = 0;
};

Notices& State()
{
    static Notices* notices = new Notices; // used by exit-time saves too
    return *notices;
}

} // namespace

void AddDamageNotice(const CString& text)
{
    Notices& n = State();
    std::lock_guard<std::mutex> guard(n.lock);
    // Nobody reads a box longer than this; a run without a window (a tool,
    // a test) never takes them, and must not grow without end.
    if (n.lines.size() >= kMostNotices)
        return;
    // The same file found the same way twice before the box shows is told once.
    for (const CString& line : n.lines)
        if (line == text)
            return;
    n.lines.push_back(text);
    if (n.wnd)
        PostMessage(n.wnd, n.message, 0, 0);
}

std::vector<CString> TakeDamageNotices()
{
    Notices& n = State();
    std::lock_guard<std::mutex> guard(n.lock);
    std::vector<CString> lines;
    lines.swap(n.lines);
    return lines;
}

void SetDamageNoticeWindow(HWND wnd, UINT message)
{
    Notices& n = State();
    std::lock_guard<std::mutex> guard(n.lock);
    n.wnd = wnd;
    n.message = message;
}

} // namespace tavrin
