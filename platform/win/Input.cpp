/*
 * Simulates the desktop input system inside the process. Injection calls update a shared cursor
 * and async key table, stamp an event and append it to the input queue of the thread that owns the
 * held, capture, foreground or top-level window under the point. RetrieveInput runs on that thread
 * and pops events in order. It turns each one into a window message, runs hooks, mouse activation
 * and WM_SETCURSOR, and hands it back; an event whose target belongs to another thread moves to
 * that thread's queue. Leave and hover tracking from TrackMouseEvent is updated as mouse messages
 * are removed, and is timed by NextHoverDue and CheckHover. One mutex in a single process-wide
 * InputState guards all shared tables, and messages are posted or sent only while it is not held.
 */
#include "platform/win/Input.h"

#include "platform/base/Clock.h"
#include "platform/win/Capture.h"
#include "platform/win/Focus.h"
#include "platform/win/Hooks.h"
#include "platform/win/MessageQueue.h"
#include "platform/gdi/Region.h"
#include "platform/win/SystemProfile.h"
#include "platform/win/WindowGeometry.h"

#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace tavrin::win {

// One queued input event as captured at injection time; Translate turns it into a message only
// when the receiving thread takes it.
struct InputEvent {
    enum class Kind { Move, Button, Wheel, Key, Char } kind;
    POINT pt{0, 0};
    // Indexes the kButton tables directly, so it must stay within 0 to 2.
    int button = 0; // 0 left, 1 right, 2 middle
    bool down = false;
    int delta = 0;
    // A virtual-key code for Key events, or the character byte for Char events.
    UINT key = 0;
    // Set when the key was already down in the async table at injection; Translate turns it into
    // lParam bit 30.
    bool repeat = false;
    WORD keyFlags = 0; // MK_ flags at the time of the event
    bool alt = false;
    bool ctrl = false;
    // Tick count from GetTickCount; the double-click test subtracts two of these.
    DWORD time = 0;
    // Handed back through RetrieveInput's extraInfo out-parameter with the message built from this
    // event.
    ULONG_PTR extraInfo = 0;
    HWND held = nullptr; // the window that takes it as if it had the capture
};

namespace {

using KeyTable = std::array<BYTE, 256>;

// A TrackMouseEvent request. Each entry is found by hwnd; TrackMouseEvent keeps at most one per
// thread.
struct Tracking {
    HWND hwnd;
    DWORD flags;
    DWORD hoverTime;
    // Screen point where the current hover wait began; moving far enough from it restarts the
    // wait.
    POINT hoverStart;
    // Absolute time on tavrin::clock::NowMs at which hover fires, compared in NextHoverDue and
    // CheckHover.
    int64_t hoverDue;
};

// The last committed button press, used to recognise the second press of a double click.
struct LastClick {
    HWND hwnd = nullptr;
    // -1 marks no remembered click, so no button index can match it.
    int button = -1;
    bool nonClient = false;
    DWORD time = 0;
    POINT pt{0, 0};
};

// Shared input state for all threads; every field is read or written only under lock.
struct InputState {
    std::mutex lock;
    POINT cursor{0, 0};
    // Key table as of injection: bit 0x80 is down, bit 0x01 flips on each press. GetAsyncKeyState
    // and Stamp read it.
    KeyTable async{};
    // Pending events per thread id, in arrival order.
    std::unordered_map<DWORD, std::deque<InputEvent>> queues;
    // Each thread's own key table, changed only as that thread takes events off its queue.
    // GetKeyState and GetKeyboardState read it, so it lags the async table while events wait.
    std::unordered_map<DWORD, KeyTable> threadKeys;
    std::vector<Tracking> tracking;
    LastClick lastClick;
};

InputState& State()
{
    // Allocated on first use and never deleted, so no destructor ever runs on it.
    static InputState* state = new InputState;
    return *state;
}

// Message tables indexed by InputEvent::button (0 left, 1 right, 2 middle), for client and
// non-client areas.
constexpr UINT kButtonDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
constexpr UINT kButtonUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
constexpr UINT kButtonDouble[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
constexpr UINT kNcButtonDown[] = {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN};
constexpr UINT kNcButtonUp[] = {WM_NCLBUTTONUP, WM_NCRBUTTONUP, WM_NCMBUTTONUP};
constexpr UINT kNcButtonDouble[] = {WM_NCLBUTTONDBLCLK, WM_NCRBUTTONDBLCLK, WM_NCMBUTTONDBLCLK};
// The virtual keys that track each button's pressed state, indexed the same way.
constexpr UINT kButtonKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

// Caller holds the state lock.
WORD MouseKeyFlags(const KeyTable& keys)
{
    // Builds MK_ flags from the down bits. For example, with left button and Shift down the result
    // is MK_LBUTTON | MK_SHIFT.
    WORD flags = 0;
    if (keys[VK_LBUTTON] & 0x80)
        flags |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & 0x80)
        flags |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & 0x80)
        flags |= MK_MBUTTON;
    if (keys[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    return flags;
}

// Updates a key table for a press or release. Any left or right Shift, Ctrl or Alt key also
// updates the generic key.
void SetKey(KeyTable& keys, UINT key, bool down)
{
    auto one = [&](UINT k) {
        if (down) {
            // The toggle bit flips only on the transition to down. An auto-repeat press of a key
            // already down leaves it as it was.
            if (!(keys[k] & 0x80))
                keys[k] ^= 0x01;
            keys[k] |= 0x80;
        } else {
            keys[k] &= static_cast<BYTE>(~0x80);
        }
    };
    // Masked to the table's 256 entries.
    one(key & 0xFF);
    switch (key) {
    case VK_LSHIFT:
    case VK_RSHIFT: one(VK_SHIFT); break;
    case VK_LCONTROL:
    case VK_RCONTROL: one(VK_CONTROL); break;
    case VK_LMENU:
    case VK_RMENU: one(VK_MENU); break;
    default: break;
    }
}

// True when pt lies in the window's screen rectangle and, if the window has a region, in that
// region. The region is tested in window-relative coordinates.
bool InWindowShape(const Window& window, POINT pt)
{
    RECT r = ScreenRect(window);
    if (!PtInRect(&r, pt))
        return false;
    auto region = window.GetRegion();
    return !region || region->Contains(pt.x - r.left, pt.y - r.top);
}

// The top-level window under the point by shape alone (input routing).
HWND TopLevelAt(POINT pt)
{
    // Returns the first match in the order TopLevelWindows gives. No message is sent, so this only
    // picks whose queue gets the event. Translate later does the full hit test on that thread and
    // may reroute.
    for (HWND top : Window::TopLevelWindows()) {
        auto window = Window::FromHandle(top);
        if (!window || !(window->GetStyle() & WS_VISIBLE))
            continue;
        // A window that is both layered and transparent lets the mouse pass through to windows
        // behind it.
        if ((window->GetExStyle() & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT))
            continue;
        if (InWindowShape(*window, pt))
            return top;
    }
    return nullptr;
}

// The window that gets a mouse event at the point: the deepest visible,
// enabled window containing it whose WM_NCHITTEST is not HTTRANSPARENT.
HWND SearchChildren(HWND parent, POINT pt, LRESULT* hit);

// Writes *hit only when it returns a window. A caller's hit therefore comes from the window
// actually found, even after a failed search of another branch.
HWND SearchWindow(HWND hwnd, POINT pt, LRESULT* hit)
{
    auto window = Window::FromHandle(hwnd);
    if (!window || !(window->GetStyle() & WS_VISIBLE) || !InWindowShape(*window, pt))
        return nullptr;
    if (window->GetStyle() & WS_DISABLED) {
        // A disabled child passes the point to its parent; a disabled
        // top-level window refuses it.
        if (window->GetStyle() & WS_CHILD)
            return nullptr;
        *hit = HTERROR;
        return hwnd;
    }
    // Children are searched only when the point is in the client area, and before this window's
    // own hit test, so the deepest child wins.
    RECT client = ScreenClientRect(*window);
    if (PtInRect(&client, pt))
        if (HWND child = SearchChildren(hwnd, pt, hit))
            return child;
    // A window that answers HTTRANSPARENT is skipped, and the search goes on with its later
    // siblings or, for a top-level window, later top-level windows.
    LRESULT answer = SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    if (answer == HTTRANSPARENT)
        return nullptr;
    *hit = answer;
    return hwnd;
}

// Tries children in GetChildren order and returns the first one that takes the point.
HWND SearchChildren(HWND parent, POINT pt, LRESULT* hit)
{
    auto window = Window::FromHandle(parent);
    if (!window)
        return nullptr;
    for (HWND child : window->GetChildren())
        if (HWND found = SearchWindow(child, pt, hit))
            return found;
    return nullptr;
}

// The full hit test used on the receiving thread and by TrackMouseEvent. Unlike TopLevelAt,
// visibility, disabled state and WM_NCHITTEST all count here.
HWND MouseTarget(POINT pt, LRESULT* hit)
{
    for (HWND top : Window::TopLevelWindows()) {
        auto window = Window::FromHandle(top);
        if (!window)
            continue;
        if ((window->GetExStyle() & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT))
            continue;
        if (HWND found = SearchWindow(top, pt, hit))
            return found;
    }
    return nullptr;
}

// Appends under the lock, then wakes the thread's message queue after releasing it.
void Enqueue(DWORD threadId, const InputEvent& event)
{
    {
        std::lock_guard<std::mutex> lock(State().lock);
        auto& queue = State().queues[threadId];
        // Mouse moves collapse into the latest one.
        if (event.kind == InputEvent::Kind::Move && !queue.empty() && queue.back().kind == InputEvent::Kind::Move)
            queue.back() = event;
        else
            queue.push_back(event);
    }
    if (auto queue = MessageQueue::ForThread(threadId))
        queue->Wake();
}

// Posts a leave to every tracked window except except that asked for TME_LEAVE, and drops those
// entries. Hover-only entries stay.
void LeaveAll(HWND except)
{
    std::vector<Tracking> left;
    {
        std::lock_guard<std::mutex> lock(State().lock);
        auto& tracking = State().tracking;
        for (auto it = tracking.begin(); it != tracking.end();) {
            if (it->hwnd != except && (it->flags & TME_LEAVE)) {
                left.push_back(*it);
                it = tracking.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Posted after the lock is released.
    for (const Tracking& t : left)
        PostMessageA(t.hwnd, (t.flags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

// Chooses the thread queue for a mouse event on the injecting thread. The exact target window is
// chosen later by Translate.
void MouseInput(const InputEvent& event)
{
    // An event held for a window that no longer exists is dropped outright.
    if (event.held && !IsWindow(event.held))
        return;
    HWND capture = event.held ? event.held : GetSystemCapture();
    // Capture takes precedence over position. With neither, the pointer is over no window, so
    // every leave request fires.
    HWND routed = capture ? capture : TopLevelAt(event.pt);
    if (!routed) {
        LeaveAll(nullptr);
        return;
    }
    Enqueue(GetWindowThreadProcessId(routed, nullptr), event);
}

// Key and character events go to the thread of the foreground window and are dropped when there is
// none.
void KeyInput(const InputEvent& event)
{
    HWND foreground = GetForegroundWindow();
    if (!foreground)
        return;
    Enqueue(GetWindowThreadProcessId(foreground, nullptr), event);
}

// The caller updates cursor and async before stamping. A button-down event's keyFlags therefore
// include its own button, and a release's do not.
InputEvent Stamp(InputEvent event)
{
    event.time = GetTickCount();
    std::lock_guard<std::mutex> lock(State().lock);
    event.pt = State().cursor;
    event.keyFlags = MouseKeyFlags(State().async);
    event.alt = (State().async[VK_MENU] & 0x80) != 0;
    event.ctrl = (State().async[VK_CONTROL] & 0x80) != 0;
    return event;
}

// Keys that get bit 24 of the key-message lParam.
bool IsExtendedKey(UINT key)
{
    switch (key) {
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT:
    case VK_DOWN: case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK: case VK_RCONTROL:
    case VK_RMENU: case VK_LWIN: case VK_RWIN: case VK_APPS:
        return true;
    default:
        return false;
    }
}

// The leave and hover bookkeeping after a mouse message went to target.
void UpdateTracking(HWND target, LRESULT hit, POINT pt)
{
    // Runs for every tracking entry of any thread. A message to one window can end another
    // window's tracking.
    std::vector<Tracking> left;
    {
        std::lock_guard<std::mutex> lock(State().lock);
        const int width = static_cast<int>(GetSystemParameter(SPI_GETMOUSEHOVERWIDTH));
        const int height = static_cast<int>(GetSystemParameter(SPI_GETMOUSEHOVERHEIGHT));
        auto& tracking = State().tracking;
        for (auto it = tracking.begin(); it != tracking.end();) {
            const bool nonClient = (it->flags & TME_NONCLIENT) != 0;
            // A non-client request counts as inside on any hit other than HTCLIENT; a client
            // request counts only on HTCLIENT.
            const bool inside = it->hwnd == target && (nonClient ? hit != HTCLIENT : hit == HTCLIENT);
            if (!inside && (it->flags & TME_LEAVE)) {
                left.push_back(*it);
                it = tracking.erase(it);
                continue;
            }
            // The hover wait restarts when the point leaves a box of half the hover size around
            // hoverStart. For example, with a hover width of 4, a move of 3 pixels on x restarts
            // it. The firing itself happens in CheckHover.
            if (inside && (it->flags & TME_HOVER) &&
                (std::abs(pt.x - it->hoverStart.x) > width / 2 || std::abs(pt.y - it->hoverStart.y) > height / 2)) {
                it->hoverStart = pt;
                it->hoverDue = tavrin::clock::NowMs() + it->hoverTime;
            }
            ++it;
        }
    }
    for (const Tracking& t : left)
        PostMessageA(t.hwnd, (t.flags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

// The result of Translate for one event.
struct Translated {
    MSG msg{};
    LRESULT hit = HTCLIENT;
    // The target came from capture or a held window, so no hit test was made, hit stays HTCLIENT,
    // and coordinates are client-relative.
    bool captured = false;
    bool valid = false;
    // The event was moved to its target window's thread and must not be handled here.
    bool rerouted = false;
};

// Turns an event into the message it becomes on this thread. A mouse event
// over another thread's window moves to that thread.
// A look without removing (commit false) leaves the double-click state as
// it was, so the click taken afterwards is judged the same way.
Translated Translate(const InputEvent& event, bool commit)
{
    // valid stays false on every early return, and RetrieveInput then drops the event after
    // updating key state.
    Translated t;
    const DWORD self = GetCurrentThreadId();
    // Keys go to this thread's focus window, not to a window under the pointer.
    if (event.kind == InputEvent::Kind::Key || event.kind == InputEvent::Kind::Char) {
        HWND target = ThreadFocusWindow(self);
        bool sys = false;
        if (!target || !IsWindow(target)) {
            target = ThreadActiveWindow(self);
            sys = true; // keys without a focus window go to the active window as system keys
        }
        if (!target || !IsWindow(target))
            return t;
        if (event.kind == InputEvent::Kind::Char) {
            t.msg = MSG{target, WM_CHAR, event.key, 1, event.time, event.pt};
            t.valid = true;
            return t;
        }
        // Alt without Ctrl makes a system key, while Ctrl+Alt does not. F10 and Alt itself are
        // always system keys.
        const bool altKey = event.alt && !event.ctrl;
        sys = sys || altKey || event.key == VK_F10 || event.key == VK_MENU;
        UINT message = event.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        // lParam packs a repeat count of 1 and the scan code from MapVirtualKeyA in bits 16 to 23.
        // Bit 24 marks extended keys, bit 29 Alt, bit 30 a key already down, and bit 31 a release.
        // For example, a release sets both 30 and 31.
        DWORD bits = 1 | (MapVirtualKeyA(event.key, 0) << 16);
        if (IsExtendedKey(event.key))
            bits |= 1u << 24;
        if (event.alt)
            bits |= 1u << 29;
        if (!event.down || event.repeat)
            bits |= 1u << 30;
        if (!event.down)
            bits |= 1u << 31;
        t.msg = MSG{target, message, event.key, static_cast<LPARAM>(bits), event.time, event.pt};
        t.valid = true;
        return t;
    }

    // A held window wins over the system capture, as in MouseInput.
    HWND target = event.held ? event.held : GetSystemCapture();
    LRESULT hit = HTCLIENT;
    if (event.held && !IsWindow(event.held))
        return t; // the menu went meanwhile
    if (target) {
        t.captured = true;
    } else {
        target = MouseTarget(event.pt, &hit);
        if (!target) {
            LeaveAll(nullptr);
            return t;
        }
    }
    // Rerouting happens in both look and remove mode. The event leaves this queue for the owner
    // thread's queue.
    if (GetWindowThreadProcessId(target, nullptr) != self) {
        Enqueue(GetWindowThreadProcessId(target, nullptr), event);
        t.rerouted = true;
        return t;
    }
    t.hit = hit;
    // hit is HTERROR only for a disabled top-level window found by SearchWindow.
    if (hit == HTERROR)
        return t; // a disabled window takes no mouse input
    // Captured input always counts as client input, whatever the point.
    const bool client = t.captured || hit == HTCLIENT;
    POINT local = event.pt;
    if (client)
        ScreenToClient(target, &local);
    UINT message = 0;
    // Client messages carry MK_ flags, and non-client messages carry the hit-test code.
    WPARAM wParam = client ? event.keyFlags : static_cast<WPARAM>(hit);
    LPARAM lParam = MAKELPARAM(local.x, local.y);
    switch (event.kind) {
    case InputEvent::Kind::Move:
        message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
        break;
    case InputEvent::Kind::Wheel:
        // The wheel goes to the window under the pointer, as the desktop
        // scrolls what the user points at, with screen coordinates; a child
        // that does not scroll passes it up to its parent.
        message = WM_MOUSEWHEEL;
        // keyFlags go in the low word and the signed delta in the high word. For example, a delta
        // of -120 is stored as its 16-bit two's complement.
        wParam = MAKEWPARAM(event.keyFlags, static_cast<WORD>(static_cast<short>(event.delta)));
        lParam = MAKELPARAM(event.pt.x, event.pt.y);
        break;
    case InputEvent::Kind::Button:
        if (!event.down) {
            message = client ? kButtonUp[event.button] : kNcButtonUp[event.button];
            break;
        }
        message = client ? kButtonDown[event.button] : kNcButtonDown[event.button];
        {
            std::lock_guard<std::mutex> lock(State().lock);
            LastClick& last = State().lastClick;
            const int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
            // Non-client presses always can become double clicks; client presses only when the
            // window class has CS_DBLCLKS.
            const bool wantsDouble =
                !client || (Window::FromHandle(target) &&
                            (Window::FromHandle(target)->GetClass()->m_info.style & CS_DBLCLKS));
            // Needs the same window, button and area, a time gap within GetDoubleClickTime, and a
            // distance within half the double-click box on each axis. For example, presses at
            // ticks 1000 and 1300 with a 500 ms limit qualify.
            if (wantsDouble && last.hwnd == target && last.button == event.button && last.nonClient == !client &&
                event.time - last.time <= GetDoubleClickTime() && std::abs(event.pt.x - last.pt.x) <= cx &&
                std::abs(event.pt.y - last.pt.y) <= cy) {
                message = client ? kButtonDouble[event.button] : kNcButtonDouble[event.button];
                if (commit)
                    last = LastClick{}; // a third click starts anew
            } else if (commit) {
                // A press that is not a double click becomes the new first click. This happens
                // even for a class without CS_DBLCLKS.
                last = LastClick{target, event.button, !client, event.time, event.pt};
            }
        }
        break;
    default:
        break;
    }
    t.msg = MSG{target, message, wParam, lParam, event.time, event.pt};
    t.valid = true;
    return t;
}

// True for client mouse messages and for the non-client move and button messages.
bool IsMouseMessage(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

// Double-click messages count as presses too, so they also trigger mouse activation.
bool IsButtonDown(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: case WM_NCRBUTTONDBLCLK: case WM_NCMBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

// Takes the oldest event of thread self, if any.
bool Pop(DWORD self, InputEvent* event)
{
    std::lock_guard<std::mutex> lock(State().lock);
    auto it = State().queues.find(self);
    if (it == State().queues.end() || it->second.empty())
        return false;
    *event = it->second.front();
    it->second.pop_front();
    return true;
}

// Used to put filtered or looked-at events back ahead of the rest.
void PushFront(DWORD self, const InputEvent& event)
{
    std::lock_guard<std::mutex> lock(State().lock);
    State().queues[self].push_front(event);
}

// Applies a button or key transition to the thread's own table; moves, wheel and characters leave
// it unchanged.
void ApplyToThreadKeys(DWORD self, const InputEvent& event)
{
    std::lock_guard<std::mutex> lock(State().lock);
    KeyTable& keys = State().threadKeys[self];
    if (event.kind == InputEvent::Kind::Button)
        SetKey(keys, kButtonKeys[event.button], event.down);
    else if (event.kind == InputEvent::Kind::Key)
        SetKey(keys, event.key, event.down);
}

} // namespace

// Handles this thread's queue until one message passes the filter, hooks and activation, or the
// queue runs dry. Every event examined on the way is returned, rerouted, dropped or put back.
bool RetrieveInput(MSG* msg, HWND filter, UINT filterMin, UINT filterMax, bool remove, ULONG_PTR* extraInfo)
{
    const DWORD self = GetCurrentThreadId();
    // Events are taken in order; one that does not pass the filter stays,
    // with those behind it.
    std::deque<InputEvent> skipped;
    bool found = false;
    InputEvent event;
    while (!found && Pop(self, &event)) {
        Translated t = Translate(event, remove);
        // The event now sits in another thread's queue.
        if (t.rerouted)
            continue;
        // Even a dropped key or button still updates the thread's key table, so GetKeyState stays
        // consistent with the async table.
        if (!t.valid) {
            ApplyToThreadKeys(self, event);
            continue;
        }
        if (!MessageQueue::Matches(filter, t.msg.hwnd, t.msg.message, filterMin, filterMax)) {
            skipped.push_back(event);
            continue;
        }
        const bool mouse = IsMouseMessage(t.msg.message);
        if (!remove) {
            // A look without removing: the hooks hear of it as such.
            int code = HC_NOREMOVE;
            LRESULT swallow = 0;
            // Character messages never reach the keyboard hook.
            if (mouse && HasHooks(WH_MOUSE)) {
                MOUSEHOOKSTRUCT info{t.msg.pt, t.msg.hwnd, static_cast<UINT>(t.hit), 0};
                swallow = CallHooks(WH_MOUSE, code, t.msg.message, reinterpret_cast<LPARAM>(&info));
            } else if (!mouse && t.msg.message != WM_CHAR && HasHooks(WH_KEYBOARD)) {
                swallow = CallHooks(WH_KEYBOARD, code, t.msg.wParam, t.msg.lParam);
            }
            // A nonzero hook answer drops the event from the queue, even on a look.
            if (swallow)
                continue;
            // The looked-at event is put back, so a later removing call sees it again. Its key
            // state is not applied yet.
            skipped.push_back(event);
            *msg = t.msg;
            *extraInfo = event.extraInfo;
            found = true;
            break;
        }
        // Key state changes before the hooks run, so a hook reading GetKeyState sees this event as
        // already applied.
        ApplyToThreadKeys(self, event);
        if (mouse) {
            if (HasHooks(WH_MOUSE)) {
                MOUSEHOOKSTRUCT info{t.msg.pt, t.msg.hwnd, static_cast<UINT>(t.hit), 0};
                if (CallHooks(WH_MOUSE, HC_ACTION, t.msg.message, reinterpret_cast<LPARAM>(&info)))
                    continue;
            }
            // A hook may have destroyed the target window; its message is then dropped.
            if (!IsWindow(t.msg.hwnd))
                continue;
            // Captured input counts as client for tracking, whatever the point.
            if (t.msg.message != WM_MOUSEWHEEL)
                UpdateTracking(t.msg.hwnd, t.captured ? HTCLIENT : t.hit, t.msg.pt);
            // Only uncaptured presses activate. The press is offered to the pressed window, with
            // its top-level window as wParam and the hit code and message in lParam.
            if (IsButtonDown(t.msg.message) && !t.captured) {
                HWND top = GetAncestor(t.msg.hwnd, GA_ROOT);
                auto topWindow = Window::FromHandle(top);
                // Every press outside the active window itself asks, children
                // of the active window too: a view learns it was clicked.
                const HWND active = GetActiveWindow();
                if (topWindow && t.msg.hwnd != active) {
                    LRESULT answer = SendMessageA(t.msg.hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                                  MAKELPARAM(t.hit, t.msg.message));
                    // The top-level window is activated only if the answer asks for it, it is not
                    // already active, it lacks WS_EX_NOACTIVATE, and it still exists after the
                    // send.
                    if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT) && active != top &&
                        !(topWindow->GetExStyle() & WS_EX_NOACTIVATE) && IsWindow(top))
                        ActivateByMouse(top);
                    // The eat answers consume the press, and the loop goes on with the next event.
                    if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT)
                        continue;
                }
            }
            // WM_SETCURSOR carries the hit code and the mouse message; captured input and the
            // wheel do not send it.
            if (!t.captured && t.msg.message != WM_MOUSEWHEEL && IsWindow(t.msg.hwnd))
                SendMessageA(t.msg.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(t.msg.hwnd),
                             MAKELPARAM(t.hit, t.msg.message));
            // Either message handler may have destroyed the target window.
            if (!IsWindow(t.msg.hwnd))
                continue;
        } else if (t.msg.message != WM_CHAR && HasHooks(WH_KEYBOARD)) {
            // A nonzero keyboard hook answer drops the key message after its key state was
            // applied.
            if (CallHooks(WH_KEYBOARD, HC_ACTION, t.msg.wParam, t.msg.lParam))
                continue;
        }
        *msg = t.msg;
        *extraInfo = event.extraInfo;
        found = true;
    }
    // Reverse order with push_front keeps the original order. For example, skipped A then B yields
    // a queue front of A, B, then the rest.
    for (auto it = skipped.rbegin(); it != skipped.rend(); ++it)
        PushFront(self, *it);
    return found;
}

// ORs QS_ bits for every pending event into *status, which the caller initialises. Characters
// count as QS_KEY. With no events it returns false and leaves *status as it was.
bool ThreadHasInput(DWORD threadId, DWORD* status)
{
    std::lock_guard<std::mutex> lock(State().lock);
    auto it = State().queues.find(threadId);
    if (it == State().queues.end() || it->second.empty())
        return false;
    for (const InputEvent& e : it->second) {
        if (e.kind == InputEvent::Kind::Move)
            *status |= QS_MOUSEMOVE;
        else if (e.kind == InputEvent::Kind::Button || e.kind == InputEvent::Kind::Wheel)
            *status |= QS_MOUSEBUTTON;
        else
            *status |= QS_KEY;
    }
    return true;
}

// After this call, no leave or hover post and no double-click match can name hwnd.
void ForgetMouseTracking(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(State().lock);
    std::erase_if(State().tracking, [&](const Tracking& t) { return t.hwnd == hwnd; });
    if (State().lastClick.hwnd == hwnd)
        State().lastClick = LastClick{};
}

// A later GetKeyState on the same thread id starts again from an all-up table.
void ForgetThreadInput(DWORD threadId)
{
    std::lock_guard<std::mutex> lock(State().lock);
    State().queues.erase(threadId);
    State().threadKeys.erase(threadId);
}

// Earliest hoverDue among this thread's hover entries, or -1 when there is none; the value is on
// tavrin::clock::NowMs.
int64_t NextHoverDue(DWORD threadId)
{
    std::lock_guard<std::mutex> lock(State().lock);
    int64_t due = -1;
    for (const Tracking& t : State().tracking) {
        if (!(t.flags & TME_HOVER))
            continue;
        auto window = Window::FromHandle(t.hwnd);
        if (window && window->GetThreadId() == threadId && (due < 0 || t.hoverDue < due))
            due = t.hoverDue;
    }
    return due;
}

// Fires hover for this thread's due entries. They are collected under the lock, and messages are
// sent and posted after it is released.
void CheckHover(DWORD threadId)
{
    std::vector<std::pair<Tracking, WORD>> due;
    POINT cursor;
    {
        std::lock_guard<std::mutex> lock(State().lock);
        if (State().tracking.empty())
            return;
        const int64_t now = tavrin::clock::NowMs();
        cursor = State().cursor;
        for (auto it = State().tracking.begin(); it != State().tracking.end();) {
            auto window = Window::FromHandle(it->hwnd);
            // Only windows of threadId qualify, so the WM_NCHITTEST send below stays on the
            // window's own thread.
            if ((it->flags & TME_HOVER) && window && window->GetThreadId() == threadId && now >= it->hoverDue) {
                due.emplace_back(*it, MouseKeyFlags(State().async));
                // Hover fires once per request. An entry that still wants a leave stays; an entry
                // with nothing left goes.
                it->flags &= ~static_cast<DWORD>(TME_HOVER);
                if (!(it->flags & TME_LEAVE)) {
                    it = State().tracking.erase(it);
                    continue;
                }
            }
            ++it;
        }
    }
    for (const auto& [t, keys] : due) {
        if (t.flags & TME_NONCLIENT) {
            // The non-client hover carries the hit code at the cursor and screen coordinates; the
            // client hover carries MK_ flags and client coordinates.
            LRESULT hit = SendMessageA(t.hwnd, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y));
            PostMessageA(t.hwnd, WM_NCMOUSEHOVER, static_cast<WPARAM>(hit), MAKELPARAM(cursor.x, cursor.y));
        } else {
            POINT local = cursor;
            ScreenToClient(t.hwnd, &local);
            PostMessageA(t.hwnd, WM_MOUSEHOVER, keys, MAKELPARAM(local.x, local.y));
        }
    }
}

// The cursor is updated before Stamp, so the move carries its new position.
void InjectMouseMove(int x, int y)
{
    {
        std::lock_guard<std::mutex> lock(State().lock);
        State().cursor = POINT{x, y};
    }
    InputEvent event{};
    event.kind = InputEvent::Kind::Move;
    MouseInput(Stamp(event));
}

// A non-null held window receives the event as if it had the capture, even when another window
// holds it.
void InjectMouseButtonTo(HWND held, MouseButton button, bool down)
{
    InputEvent event{};
    event.kind = InputEvent::Kind::Button;
    event.button = button == MouseButton::Left ? 0 : button == MouseButton::Right ? 1 : 2;
    event.down = down;
    event.held = held;
    {
        std::lock_guard<std::mutex> lock(State().lock);
        // Updated before Stamp, so the event's keyFlags include this press or exclude this
        // release.
        SetKey(State().async, kButtonKeys[event.button], down);
    }
    MouseInput(Stamp(event));
}

void InjectMouseButton(MouseButton button, bool down) { InjectMouseButtonTo(nullptr, button, down); }

// The wheel moves no cursor and changes no key table; the event is routed like any mouse event.
void InjectMouseWheel(int delta)
{
    InputEvent event{};
    event.kind = InputEvent::Kind::Wheel;
    event.delta = delta;
    MouseInput(Stamp(event));
}

void InjectKey(UINT virtualKey, bool down) { InjectKey(virtualKey, down, 0); }

// Keys are masked to one byte, and each press or release updates the async table before the event
// is queued to the foreground thread.
void InjectKey(UINT virtualKey, bool down, ULONG_PTR extraInfo)
{
    InputEvent event{};
    event.kind = InputEvent::Kind::Key;
    event.key = virtualKey & 0xFF;
    event.down = down;
    event.extraInfo = extraInfo;
    {
        std::lock_guard<std::mutex> lock(State().lock);
        // Read before SetKey, so it tells whether the key was already down.
        event.repeat = down && (State().async[event.key] & 0x80);
        SetKey(State().async, event.key, down);
    }
    InputEvent stamped = Stamp(event);
    // SetKey has just cleared Alt in the async table, so Stamp read alt as false.
    if (virtualKey == VK_MENU && !down)
        stamped.alt = true; // the Alt release is still an Alt key
    KeyInput(stamped);
}

// Each byte becomes one Char event as it stands. No key table changes and no key messages are
// made.
void InjectText(const std::string& text)
{
    for (unsigned char ch : text) {
        InputEvent event{};
        event.kind = InputEvent::Kind::Char;
        event.key = ch;
        KeyInput(Stamp(event));
    }
}

// Three separate events. The move does not merge with the press, because only consecutive moves
// collapse.
void InjectClick(int x, int y, MouseButton button)
{
    InjectMouseMove(x, y);
    InjectMouseButton(button, true);
    InjectMouseButton(button, false);
}

// Reads this thread's own key table, as of the events it has already taken.
int CharFromKey(UINT key)
{
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (key >= 'A' && key <= 'Z') {
        // Ctrl with a letter gives a control code. For example, Ctrl+C gives 3.
        if (control)
            return static_cast<int>(key - 'A' + 1);
        // Shift and Caps Lock cancel each other. For example, Shift with Caps Lock on gives
        // lowercase.
        return (shift != caps) ? static_cast<int>(key) : static_cast<int>(key - 'A' + 'a');
    }
    // Ctrl with any key that is not a letter gives no character.
    if (control)
        return -1;
    if (key == VK_BACK || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE)
        return static_cast<int>(key);
    // Keypad digits ignore Shift.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return static_cast<int>('0' + key - VK_NUMPAD0);
    static const char* const digitsShifted = ")!@#$%^&*(";
    // Shifted digits take the symbol at the digit's index. For example, Shift+8 gives '*'.
    if (key >= '0' && key <= '9')
        return shift ? digitsShifted[key - '0'] : static_cast<int>(key);
    struct Punct {
        UINT key;
        char plain;
        char shifted;
    };
    static const Punct punct[] = {{VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},  {VK_OEM_COMMA, ',', '<'},
                                  {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
                                  {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},
                                  {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},    {VK_MULTIPLY, '*', '*'},
                                  {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},  {VK_DECIMAL, '.', '.'},
                                  {VK_DIVIDE, '/', '/'}};
    for (const Punct& p : punct)
        if (p.key == key)
            return shift ? p.shifted : p.plain;
    return -1;
}

} // namespace tavrin::win

using tavrin::win::State;

// operator[] creates an all-up table for a thread that has none, so an unknown thread reads every
// key as up.
SHORT GetKeyState(int key)
{
    std::lock_guard<std::mutex> lock(State().lock);
    BYTE value = State().threadKeys[GetCurrentThreadId()][static_cast<size_t>(key & 0xFF)];
    // Down gives a negative SHORT, and the low bit is the toggle. For example, a stored 0x81
    // returns 0xFF81.
    return static_cast<SHORT>(((value & 0x80) ? 0xFF80 : 0) | (value & 0x01));
}

// Only the down bit is reported, from the injection-time table.
SHORT GetAsyncKeyState(int key)
{
    std::lock_guard<std::mutex> lock(State().lock);
    return (State().async[static_cast<size_t>(key & 0xFF)] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

// The buffer must hold 256 bytes, the full table.
BOOL GetKeyboardState(LPBYTE keys)
{
    if (!keys)
        return FALSE;
    std::lock_guard<std::mutex> lock(State().lock);
    const auto& table = State().threadKeys[GetCurrentThreadId()];
    // Copies the calling thread's table, creating an all-up one when the thread has none.
    std::memcpy(keys, table.data(), table.size());
    return TRUE;
}

// The last injected position.
BOOL GetCursorPos(LPPOINT pt)
{
    if (!pt)
        return FALSE;
    std::lock_guard<std::mutex> lock(State().lock);
    *pt = State().cursor;
    return TRUE;
}

// Injects a full move event, so the move is routed and queued like any pointer movement.
BOOL SetCursorPos(int x, int y)
{
    tavrin::win::InjectMouseMove(x, y);
    return TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    // A wrong cbSize is rejected before any flag is read.
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto& state = State();
    // Reports the first entry of the calling thread, or all zeros when there is none; both return
    // TRUE.
    if (track->dwFlags & TME_QUERY) {
        std::lock_guard<std::mutex> lock(state.lock);
        for (const auto& t : state.tracking) {
            auto window = tavrin::win::Window::FromHandle(t.hwnd);
            if (window && window->GetThreadId() == GetCurrentThreadId()) {
                track->dwFlags = t.flags;
                track->hwndTrack = t.hwnd;
                track->dwHoverTime = t.hoverTime;
                return TRUE;
            }
        }
        track->dwFlags = 0;
        track->hwndTrack = nullptr;
        track->dwHoverTime = 0;
        return TRUE;
    }
    HWND hwnd = track->hwndTrack;
    // Checked before cancel as well, so cancelling for a window that no longer exists fails.
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const DWORD kinds = track->dwFlags & (TME_HOVER | TME_LEAVE);
    // Cancel removes only the requested kinds and drops the entry once neither hover nor leave
    // remains; it returns TRUE even with no entry.
    if (track->dwFlags & TME_CANCEL) {
        std::lock_guard<std::mutex> lock(state.lock);
        for (auto it = state.tracking.begin(); it != state.tracking.end(); ++it) {
            if (it->hwnd == hwnd) {
                it->flags &= ~kinds;
                if (!(it->flags & (TME_HOVER | TME_LEAVE)))
                    state.tracking.erase(it);
                // The loop ends right after any erase, so the invalid iterator is never advanced.
                break;
            }
        }
        return TRUE;
    }
    // Is the cursor over the tracked part of the window now?
    POINT cursor;
    GetCursorPos(&cursor);
    LRESULT hit = HTNOWHERE;
    HWND under = tavrin::win::MouseTarget(cursor, &hit);
    const bool nonClient = (track->dwFlags & TME_NONCLIENT) != 0;
    const bool inside = under == hwnd && (nonClient ? hit != HTCLIENT : hit == HTCLIENT);
    // A pointer already outside fires the leave at once, and nothing is recorded, so a hover
    // request is dropped too.
    if (!inside) {
        if (kinds & TME_LEAVE)
            PostMessageA(hwnd, nonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    DWORD hoverTime = track->dwHoverTime;
    // HOVER_DEFAULT takes the system hover time.
    if (hoverTime == HOVER_DEFAULT)
        hoverTime = tavrin::win::GetSystemParameter(SPI_GETMOUSEHOVERTIME);
    std::lock_guard<std::mutex> lock(state.lock);
    // One tracked window per thread: a new window replaces the old one.
    std::erase_if(state.tracking, [&](const tavrin::win::Tracking& t) {
        auto window = tavrin::win::Window::FromHandle(t.hwnd);
        // Entries whose window no longer resolves are removed along with this thread's other
        // windows.
        return t.hwnd != hwnd && (!window || window->GetThreadId() == GetCurrentThreadId());
    });
    for (auto& t : state.tracking) {
        if (t.hwnd == hwnd) {
            // A repeat request keeps the old hover and leave kinds, adds the new ones, and takes
            // NONCLIENT from the new request alone.
            t.flags = (t.flags & ~static_cast<DWORD>(TME_NONCLIENT)) | track->dwFlags;
            if (kinds & TME_HOVER) {
                t.hoverTime = hoverTime;
                t.hoverStart = cursor;
                t.hoverDue = tavrin::clock::NowMs() + hoverTime;
            }
            return TRUE;
        }
    }
    // A new entry keeps only the hover, leave and non-client bits, and always gets a hover
    // deadline, even for a leave-only request.
    state.tracking.push_back(tavrin::win::Tracking{hwnd, track->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT),
                                                   hoverTime, cursor, tavrin::clock::NowMs() + hoverTime});
    return TRUE;
}

// Type 0 maps a virtual key to a scan code, type 1 maps a scan code back, and type 2 maps a key to
// its unshifted character. Any other type, or a code not in the tables, gives 0.
UINT MapVirtualKeyA(UINT code, UINT mapType)
{
    // Set-1 scan codes of a US keyboard.
    static const std::pair<UINT, UINT> scans[] = {
        {VK_ESCAPE, 0x01}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07},
        {'7', 0x08}, {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {VK_OEM_MINUS, 0x0C}, {VK_OEM_PLUS, 0x0D},
        {VK_BACK, 0x0E}, {VK_TAB, 0x0F}, {'Q', 0x10}, {'W', 0x11}, {'E', 0x12}, {'R', 0x13}, {'T', 0x14},
        {'Y', 0x15}, {'U', 0x16}, {'I', 0x17}, {'O', 0x18}, {'P', 0x19}, {VK_OEM_4, 0x1A}, {VK_OEM_6, 0x1B},
        {VK_RETURN, 0x1C}, {VK_CONTROL, 0x1D}, {'A', 0x1E}, {'S', 0x1F}, {'D', 0x20}, {'F', 0x21}, {'G', 0x22},
        {'H', 0x23}, {'J', 0x24}, {'K', 0x25}, {'L', 0x26}, {VK_OEM_1, 0x27}, {VK_OEM_7, 0x28}, {VK_OEM_3, 0x29},
        {VK_SHIFT, 0x2A}, {VK_OEM_5, 0x2B}, {'Z', 0x2C}, {'X', 0x2D}, {'C', 0x2E}, {'V', 0x2F}, {'B', 0x30},
        {'N', 0x31}, {'M', 0x32}, {VK_OEM_COMMA, 0x33}, {VK_OEM_PERIOD, 0x34}, {VK_OEM_2, 0x35},
        {VK_RSHIFT, 0x36}, {VK_MULTIPLY, 0x37}, {VK_MENU, 0x38}, {VK_SPACE, 0x39}, {VK_CAPITAL, 0x3A},
        {VK_F1, 0x3B}, {VK_F2, 0x3C}, {VK_F3, 0x3D}, {VK_F4, 0x3E}, {VK_F5, 0x3F}, {VK_F6, 0x40}, {VK_F7, 0x41},
        {VK_F8, 0x42}, {VK_F9, 0x43}, {VK_F10, 0x44}, {VK_NUMLOCK, 0x45}, {VK_SCROLL, 0x46}, {VK_HOME, 0x47},
        {VK_UP, 0x48}, {VK_PRIOR, 0x49}, {VK_SUBTRACT, 0x4A}, {VK_LEFT, 0x4B}, {VK_CLEAR, 0x4C},
        {VK_RIGHT, 0x4D}, {VK_ADD, 0x4E}, {VK_END, 0x4F}, {VK_DOWN, 0x50}, {VK_NEXT, 0x51}, {VK_INSERT, 0x52},
        {VK_DELETE, 0x53}, {VK_F11, 0x57}, {VK_F12, 0x58}, {VK_LSHIFT, 0x2A}, {VK_LCONTROL, 0x1D},
        {VK_RCONTROL, 0x1D}, {VK_LMENU, 0x38}, {VK_RMENU, 0x38}, {VK_LWIN, 0x5B}, {VK_RWIN, 0x5C},
        {VK_APPS, 0x5D}, {VK_DIVIDE, 0x35}, {VK_DECIMAL, 0x53},
    };
    switch (mapType) {
    case 0:
        for (auto [vk, scan] : scans)
            if (vk == code)
                return scan;
        return 0;
    case 1:
        // Several keys share one scan code, such as the left and right variants of the generic
        // modifiers. The reverse lookup returns the earliest entry, so it yields the generic key.
        for (auto [vk, scan] : scans)
            if (scan == code)
                return vk;
        return 0;
    case 2: {
        // Letters map to their uppercase code, and digits map to themselves.
        if (code >= 'A' && code <= 'Z')
            return code;
        if (code >= '0' && code <= '9')
            return code;
        static const std::pair<UINT, char> chars[] = {
            {VK_SPACE, ' '},   {VK_BACK, '\b'},     {VK_TAB, '\t'},        {VK_RETURN, '\r'},   {VK_ESCAPE, 0x1B},
            {VK_OEM_1, ';'},   {VK_OEM_PLUS, '='},  {VK_OEM_COMMA, ','},   {VK_OEM_MINUS, '-'}, {VK_OEM_PERIOD, '.'},
            {VK_OEM_2, '/'},   {VK_OEM_3, '`'},     {VK_OEM_4, '['},       {VK_OEM_5, '\\'},    {VK_OEM_6, ']'},
            {VK_OEM_7, '\''},  {VK_MULTIPLY, '*'},  {VK_ADD, '+'},         {VK_SUBTRACT, '-'},  {VK_DIVIDE, '/'},
        };
        for (auto [vk, ch] : chars)
            if (vk == code)
                return static_cast<UINT>(static_cast<unsigned char>(ch));
        return 0;
    }
    default:
        return 0;
    }
}

// The name comes from the scan code in bits 16 to 23 and the extended flag in bit 24 of a
// key-message lParam.
int GetKeyNameTextA(LONG lParam, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const UINT scan = (static_cast<DWORD>(lParam) >> 16) & 0xFF;
    const bool extended = (static_cast<DWORD>(lParam) >> 24) & 1;
    std::string name;
    static const std::pair<UINT, const char*> named[] = {
        {0x01, "Esc"},   {0x0E, "Backspace"}, {0x0F, "Tab"},    {0x1C, "Enter"},     {0x1D, "Ctrl"},
        {0x2A, "Shift"}, {0x36, "Right Shift"}, {0x38, "Alt"},  {0x39, "Space"},     {0x3A, "Caps Lock"},
        {0x45, "Num Lock"}, {0x46, "Scroll Lock"}, {0x37, "Num *"}, {0x4A, "Num -"}, {0x4E, "Num +"},
    };
    static const std::pair<UINT, const char*> extendedNames[] = {
        {0x47, "Home"}, {0x48, "Up"},   {0x49, "Page Up"}, {0x4B, "Left"},   {0x4D, "Right"},    {0x4F, "End"},
        {0x50, "Down"}, {0x51, "Page Down"}, {0x52, "Insert"}, {0x53, "Delete"}, {0x1D, "Right Ctrl"},
        {0x38, "Right Alt"}, {0x35, "Num /"}, {0x1C, "Num Enter"},
    };
    // Extended names are tried first. Extended keys without one fall back to the plain names.
    if (extended)
        for (auto [s, n] : extendedNames)
            if (s == scan)
                name = n;
    if (name.empty())
        for (auto [s, n] : named)
            if (s == scan)
                name = n;
    // Last resort: F-key numbers from the reverse mapping, then a printable unshifted character. A
    // keypad-block scan whose key has no character gets a pad name; for example, the scan shared
    // by Home gives "Num 7".
    if (name.empty()) {
        UINT vk = MapVirtualKeyA(scan, 1);
        if (vk >= VK_F1 && vk <= VK_F12)
            name = "F" + std::to_string(vk - VK_F1 + 1);
        else if (UINT ch = MapVirtualKeyA(vk, 2); ch > ' ' && ch < 0x7F)
            name = std::string(1, static_cast<char>(ch));
        else if (scan >= 0x47 && scan <= 0x53) {
            // The empty entries sit at the two positions of the block that carry no pad name.
            static const char* const pad[] = {"Num 7", "Num 8", "Num 9", "", "Num 4", "Num 5", "Num 6", "",
                                              "Num 1", "Num 2", "Num 3", "Num 0", "Num Del"};
            name = pad[scan - 0x47];
        }
    }
    // Truncates to size - 1 and always terminates. For example, "Backspace" with size 4 writes
    // "Bac" and returns 3. An unknown scan writes just the terminator and returns 0.
    int n = std::min(static_cast<int>(name.size()), size - 1);
    std::memcpy(buffer, name.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

// Returns the virtual key in the low byte and 0x100 when Shift is needed, or -1 when no key types
// ch.
SHORT VkKeyScanA(CHAR ch)
{
    const unsigned char c = static_cast<unsigned char>(ch);
    // Lowercase letters map to the letter key with no Shift.
    if (c >= 'a' && c <= 'z')
        return static_cast<SHORT>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return static_cast<SHORT>(0x100 | c);
    for (UINT vk = 0; vk < 256; ++vk) {
        // Keypad keys are skipped, so symbols shared with the main keyboard map to the main keys.
        // For example, '-' maps to VK_OEM_MINUS.
        if (MapVirtualKeyA(vk, 2) == c && !(vk >= VK_NUMPAD0 && vk <= VK_DIVIDE))
            return static_cast<SHORT>(vk);
    }
    // Only a character not found unshifted gets here. For example, '*' is skipped on the keypad
    // and becomes Shift+8.
    static const char* const digitsShifted = ")!@#$%^&*(";
    for (int i = 0; i < 10; ++i)
        if (digitsShifted[i] == ch)
            return static_cast<SHORT>(0x100 | ('0' + i));
    // The remaining shifted symbols each map to the main key that carries them.
    static const std::pair<char, UINT> shifted[] = {{':', VK_OEM_1}, {'+', VK_OEM_PLUS}, {'<', VK_OEM_COMMA},
                                                    {'_', VK_OEM_MINUS}, {'>', VK_OEM_PERIOD}, {'?', VK_OEM_2},
                                                    {'~', VK_OEM_3}, {'{', VK_OEM_4}, {'|', VK_OEM_5},
                                                    {'}', VK_OEM_6}, {'"', VK_OEM_7}};
    for (auto [s, vk] : shifted)
        if (s == ch)
            return static_cast<SHORT>(0x100 | vk);
    return -1;
}
