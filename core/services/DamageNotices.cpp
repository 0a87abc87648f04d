#include "core/services/DamageNotices.h"

#include <mutex>

namespace tavrin {

namespace {

struct Notices {
    std::mutex lock;
    std::vector<CString> lines;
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
