/*
 * Keeps the notification-area model behind Shell_NotifyIconA and the taskbar position behind
 * SHAppBarMessage in one process-wide TrayState, guarded by its mutex. Each change to the icon
 * list is passed to the installed TrayView while the lock is still held, so the view sees changes
 * in the order the model made them. Shell_NotifyIconA works on a zero-filled copy of the caller's
 * record, never on the record itself. Messages to windows are posted only after the lock is
 * released.
 */
#include "platform/win/ShellTray.h"

#include "platform/win/Window.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace tavrin::win {

namespace {

struct TrayState {
    std::mutex lock;
    std::vector<TrayIcon> icons;
    TrayView* view = nullptr;
    bool available = true;
    UINT taskbarEdge = ABE_BOTTOM;
    RECT taskbar{};
};

// The state is allocated once and never deleted, so tray calls made while the process exits still
// find it.
TrayState& State()
{
    static TrayState* state = new TrayState;
    return *state;
}

// An icon is identified by the pair of window and id. Because NIM_ADD refuses a pair that is
// already present, at most one entry matches.
std::vector<TrayIcon>::iterator Find(std::vector<TrayIcon>& icons, HWND hwnd, UINT id)
{
    return std::find_if(icons.begin(), icons.end(), [&](const TrayIcon& i) { return i.hwnd == hwnd && i.id == id; });
}

// Copies the fields the flags name.
void Apply(TrayIcon& icon, const NOTIFYICONDATAA& data)
{
    if (data.uFlags & NIF_MESSAGE)
        icon.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON)
        icon.icon = data.hIcon;
    if (data.uFlags & NIF_TIP)
        icon.tip.assign(data.szTip, strnlen(data.szTip, sizeof data.szTip));
    // The hidden flag changes only when the mask names NIS_HIDDEN; dwState then decides. For
    // example, a mask with NIS_HIDDEN and a state of 0 shows the icon again, while a mask of 0
    // leaves it as it was.
    if ((data.uFlags & NIF_STATE) && (data.dwStateMask & NIS_HIDDEN))
        icon.hidden = (data.dwState & NIS_HIDDEN) != 0;
}

} // namespace

void SetTrayView(TrayView* view)
{
    TrayState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.view = view;
}

void SetTrayAvailable(bool available)
{
    TrayState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.available = available;
}

bool IsTrayAvailable()
{
    TrayState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // An installed view's own answer overrides the flag, which only counts when no view is
    // installed.
    return s.view ? s.view->IsAvailable() : s.available;
}

std::vector<TrayIcon> GetTrayIcons()
{
    TrayState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.icons;
}

void ClearTrayIcons()
{
    TrayState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.view)
        for (const TrayIcon& icon : s.icons)
            s.view->Remove(icon.hwnd, icon.id);
    s.icons.clear();
}

bool NotifyTrayIcon(HWND hwnd, UINT id, UINT mouseMessage)
{
    UINT callback = 0;
    {
        TrayState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        auto it = Find(s.icons, hwnd, id);
        // Hidden icons and icons without a callback message take no mouse events.
        if (it == s.icons.end() || it->hidden || !it->callbackMessage)
            return false;
        callback = it->callbackMessage;
    }
    // The callback is copied out under the lock and posted after the lock is released.
    return PostMessageA(hwnd, callback, id, static_cast<LPARAM>(mouseMessage)) != FALSE;
}

void TaskbarCreated()
{
    // Registered on the first call and reused after that; registering the same name returns the
    // same message.
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    {
        TrayState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.view)
            for (const TrayIcon& icon : s.icons)
                s.view->Show(icon);
    }
    // The broadcast goes out after the view has shown the icons again and the lock is released.
    PostMessageA(HWND_BROADCAST, message, 0, 0);
}

void TaskbarGone()
{
    static const UINT message = RegisterWindowMessageA("TaskbarGone");
    {
        TrayState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.view)
            for (const TrayIcon& icon : s.icons)
                s.view->Remove(icon.hwnd, icon.id);
        s.icons.clear();
    }
    PostMessageA(HWND_BROADCAST, message, 0, 0);
}

void SetTaskbarRect(UINT edge, const RECT& rect)
{
    TrayState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.taskbarEdge = edge;
    s.taskbar = rect;
}

} // namespace tavrin::win

using namespace tavrin::win;

BOOL Shell_NotifyIconA(DWORD message, PNOTIFYICONDATAA data)
{
    // An icon may be deleted after its window is gone; only a new one needs a live window.
    if (!data || data->cbSize < offsetof(NOTIFYICONDATAA, szTip) ||
        (message == NIM_ADD && !IsWindow(data->hWnd)))
        return FALSE;
    // Older, shorter records carry no state.
    NOTIFYICONDATAA record{};
    // At most cbSize bytes are copied, so fields beyond a short record stay zero rather than being
    // read past the caller's data.
    std::memcpy(&record, data, std::min<size_t>(data->cbSize, sizeof record));
    if (record.cbSize < offsetof(NOTIFYICONDATAA, szInfo))
        record.uFlags &= ~NIF_STATE;
    // A tip that fills the whole buffer is cut by one byte so that it always ends in a terminator.
    record.szTip[sizeof record.szTip - 1] = '\0';

    TrayState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Availability is read once, under the same lock as the change it guards.
    const bool available = s.view ? s.view->IsAvailable() : s.available;
    auto it = Find(s.icons, record.hWnd, record.uID);
    switch (message) {
    case NIM_ADD: {
        // Adding fails without a tray, and it also fails for a window and id pair that is already
        // present.
        if (!available || it != s.icons.end())
            return FALSE;
        TrayIcon icon;
        icon.hwnd = record.hWnd;
        icon.id = record.uID;
        Apply(icon, record);
        s.icons.push_back(icon);
        if (s.view)
            s.view->Show(icon);
        return TRUE;
    }
    case NIM_MODIFY:
        // With the notification area gone nothing shows the change: a caller
        // must not take the icon for shown (and hide a window behind it).
        if (it == s.icons.end() || !available)
            return FALSE;
        Apply(*it, record);
        if (s.view)
            s.view->Show(*it);
        return TRUE;
    case NIM_DELETE:
        if (it == s.icons.end())
            return FALSE;
        s.icons.erase(it);
        if (s.view)
            s.view->Remove(record.hWnd, record.uID);
        return TRUE;
    case NIM_SETFOCUS:
        if (it == s.icons.end())
            return FALSE;
        // Focus is exclusive: the matched icon becomes focused and every other icon loses focus.
        for (TrayIcon& icon : s.icons)
            icon.focused = &icon == &*it;
        return TRUE;
    case NIM_SETVERSION:
        // Nothing is stored for the version; the call only reports whether the icon exists.
        return it != s.icons.end();
    default:
        return FALSE;
    }
}

UINT_PTR SHAppBarMessage(DWORD message, PAPPBARDATA data)
{
    if (message != ABM_GETTASKBARPOS || !data)
        return FALSE;
    TrayState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Until SetTaskbarRect stores a non-empty rectangle, the zero-filled default counts as empty,
    // so the query fails.
    if (s.taskbar.right <= s.taskbar.left || s.taskbar.bottom <= s.taskbar.top)
        return FALSE;
    data->uEdge = s.taskbarEdge;
    data->rc = s.taskbar;
    return TRUE;
}
