/*
 * Moves, sizes, restacks, shows and hides windows, and saves and restores their placement. The
 * public calls SetWindowPos and ShowWindow check the handle on the calling thread, then run
 * ApplyWindowPos or ShowWindowHere on the window's own thread through RunOnWindowThread.
 * ApplyWindowPos sends WM_WINDOWPOSCHANGING, works out the new window and client rectangles
 * (asking WM_NCCALCSIZE when the size or frame changes), stores them, restacks siblings and sets
 * WS_VISIBLE. It then syncs the surface of top-level windows, invalidates, activates and ends with
 * WM_WINDOWPOSCHANGED. Deferred batches live in a mutex-guarded registry and are replayed as one
 * SetWindowPos per window when the batch ends.
 */
#include "platform/win/WindowPos.h"

#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/SystemProfile.h"
#include "platform/win/WindowSurface.h"

#include <algorithm>
#include <unordered_map>

namespace tavrin::win {

namespace {

// A window counts as top-level only by lacking WS_CHILD, whatever its parent or owner.
bool IsTopLevel(const Window& window)
{
    return !(window.GetStyle() & WS_CHILD);
}

bool SamePoint(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top;
}

// Compares widths and heights only, so {0,0,100,50} and {10,10,110,60} are the same size but not
// the same point.
bool SameSize(const RECT& a, const RECT& b)
{
    return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

// Owned windows stay above their owner when it comes to the top.
void RaiseOwnedWindows(HWND owner)
{
    // The recursion raises each owned window's own owned windows after it, so an owner, its popup
    // and that popup's popup end up stacked in that order from the bottom.
    std::vector<HWND> top = Window::TopLevelWindows();
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        auto w = Window::FromHandle(*it);
        if (w && w->GetOwner() == owner && *it != owner) {
            WindowTree::Get().Reorder(*it, HWND_TOP);
            RaiseOwnedWindows(*it);
        }
    }
}

// A window that cannot be minimised by its own styles (a dialog, a box) was
// minimised only with its owner, by the desktop: when the owner is back on
// screen, so is it, or a modal one would stay minimised under a disabled owner.
void RestoreOwnedPopups(HWND owner)
{
    // The list is taken once, and ShowWindow can change windows during the loop, so each handle is
    // looked up again and destroying windows are skipped.
    for (HWND hwnd : Window::TopLevelWindows()) {
        auto w = Window::FromHandle(hwnd);
        if (!w || hwnd == owner || w->GetOwner() != owner || w->IsDestroying())
            continue;
        const LONG style = w->GetStyle();
        if ((style & WS_VISIBLE) && (style & WS_MINIMIZE) && !(style & WS_MINIMIZEBOX))
            ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        // Checked again because ShowWindow sends messages that can destroy the window; the walk
        // only goes down through popups that are now on screen and not minimised.
        if (IsWindow(hwnd) && IsWindowVisible(hwnd) && !IsIconic(hwnd))
            RestoreOwnedPopups(hwnd);
    }
}

// Invalidates a rectangle of the parent's client area after a child left it.
void ExposeInParent(const Window& window, const RECT& oldRect)
{
    HWND parent = window.GetParent();
    if (!parent || IsRectEmpty(&oldRect))
        return;
    RedrawWindow(parent, &oldRect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Returns FALSE for an unknown handle, the desktop, or a window destroyed by WM_WINDOWPOSCHANGING
// or WM_NCCALCSIZE; once those steps pass it returns TRUE even if the window goes away later.
BOOL ApplyWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto window = Window::FromHandle(hwnd);
    if (!window || window->IsDesktop()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool topLevel = IsTopLevel(*window);
    const RECT oldRect = window->GetRect();
    const RECT oldClient = window->GetClientRect();
    const bool wasVisible = (window->GetStyle() & WS_VISIBLE) != 0;

    // Show on a visible window and hide on a hidden one are dropped, so later "shown" and "hidden"
    // mean real changes; if both flags remain, showing wins.
    if (wasVisible)
        flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
    else
        flags &= ~static_cast<UINT>(SWP_HIDEWINDOW);
    if ((flags & SWP_SHOWWINDOW) && (flags & SWP_HIDEWINDOW))
        flags &= ~static_cast<UINT>(SWP_HIDEWINDOW);
    // Inserting a window after itself leaves the z-order as it is.
    if (insertAfter == hwnd)
        flags |= SWP_NOZORDER;
    // Only top-level windows can be topmost; for children the topmost requests become a plain move
    // to the top.
    if (!topLevel && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
        insertAfter = HWND_TOP;
    if (window->IsMessageOnly())
        flags |= SWP_NOZORDER;

    // Negative sizes are clamped, so cx = -5 becomes 0.
    WINDOWPOS wp{hwnd, insertAfter, x, y, std::max(cx, 0), std::max(cy, 0), flags};
    // With NOMOVE or NOSIZE, the current position or size is filled in so the WM_WINDOWPOSCHANGING
    // handler sees real values.
    if (flags & SWP_NOMOVE) {
        wp.x = oldRect.left;
        wp.y = oldRect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = oldRect.right - oldRect.left;
        wp.cy = oldRect.bottom - oldRect.top;
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!IsWindow(hwnd))
            return FALSE;
    }
    // The handler may rewrite wp, flags included, so flags are read back and NOMOVE/NOSIZE are
    // applied again in case it added them.
    flags = wp.flags;
    if (flags & SWP_NOMOVE) {
        wp.x = oldRect.left;
        wp.y = oldRect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = oldRect.right - oldRect.left;
        wp.cy = oldRect.bottom - oldRect.top;
    }
    // Clamped again because the handler may have set a negative size.
    RECT newRect{wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
    const bool moved = !SamePoint(newRect, oldRect);
    const bool sized = !SameSize(newRect, oldRect);
    // Only the copy sent with WM_WINDOWPOSCHANGED gains these flags; moving a window to where it
    // already is reports SWP_NOMOVE.
    if (!moved)
        wp.flags |= SWP_NOMOVE;
    if (!sized)
        wp.flags |= SWP_NOSIZE;

    // Without a resize or frame change the client area just follows the move: a window moved from
    // (10,10) to (30,15) shifts its client by (20,5).
    RECT newClient = oldClient;
    OffsetRect(&newClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
    if (sized || (flags & SWP_FRAMECHANGED)) {
        // rgrc holds the new window rect, the old window rect and the old client rect; the handler
        // leaves the new client rect in rgrc[0].
        NCCALCSIZE_PARAMS params{{newRect, oldRect, oldClient}, &wp};
        SendMessageA(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        if (!IsWindow(hwnd))
            return FALSE;
        newClient = params.rgrc[0];
    }
    window->SetRects(newRect, newClient);
    if (SamePoint(newClient, oldClient))
        wp.flags |= SWP_NOCLIENTMOVE;
    if (SameSize(newClient, oldClient))
        wp.flags |= SWP_NOCLIENTSIZE;

    bool zordered = false;
    if (!(flags & SWP_NOZORDER)) {
        // The sibling order is compared before and after, so zordered is true only if the order
        // really changed, including changes made by raising owned windows.
        std::vector<HWND> before = WindowTree::Get().Siblings(window->GetParent());
        if (topLevel && insertAfter == HWND_TOPMOST)
            window->SetExStyle(window->GetExStyle() | WS_EX_TOPMOST);
        else if (topLevel && insertAfter == HWND_NOTOPMOST)
            window->SetExStyle(window->GetExStyle() & ~static_cast<LONG>(WS_EX_TOPMOST));
        WindowTree::Get().Reorder(hwnd, insertAfter);
        // Owned windows follow their owner only when it goes to the top or topmost and
        // SWP_NOOWNERZORDER is clear.
        if (topLevel && !(flags & SWP_NOOWNERZORDER) && (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST))
            RaiseOwnedWindows(hwnd);
        zordered = before != WindowTree::Get().Siblings(window->GetParent());
    }
    if (flags & SWP_SHOWWINDOW)
        window->SetStyle(window->GetStyle() | WS_VISIBLE);
    else if (flags & SWP_HIDEWINDOW)
        window->SetStyle(window->GetStyle() & ~static_cast<LONG>(WS_VISIBLE));
    const bool shown = (flags & SWP_SHOWWINDOW) != 0;
    const bool hidden = (flags & SWP_HIDEWINDOW) != 0;
    const bool frameChanged = (flags & SWP_FRAMECHANGED) != 0;

    // A top-level window's surface is synced whenever anything about its place, size, visibility,
    // frame or stacking changed.
    if (topLevel && (sized || moved || shown || hidden || frameChanged || zordered))
        SyncWindowSurface(hwnd);

    if (!(flags & SWP_NOREDRAW)) {
        // A visible child that left or changed its old area gets that area repainted in the
        // parent, hiding included.
        if (!topLevel && wasVisible && (moved || sized || hidden || zordered || frameChanged))
            ExposeInParent(*window, oldRect);
        const bool visibleNow = (window->GetStyle() & WS_VISIBLE) != 0;
        if (visibleNow) {
            const UINT all = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN;
            const UINT classStyle = window->GetClass()->m_info.style;
            const bool childMoved = !topLevel && (moved || zordered);
            // For example, width 200 to 250 under CS_HREDRAW repaints everything, while a
            // height-only change under CS_HREDRAW alone does not.
            const bool redrawOnSize = (sized && (newRect.right - newRect.left != oldRect.right - oldRect.left) &&
                                       (classStyle & CS_HREDRAW)) ||
                                      (sized && (newRect.bottom - newRect.top != oldRect.bottom - oldRect.top) &&
                                       (classStyle & CS_VREDRAW));
            // Otherwise a plain resize repaints only the client area that the new size uncovered,
            // and the frame.
            if (shown || childMoved || frameChanged || redrawOnSize || (flags & SWP_NOCOPYBITS)) {
                RedrawWindow(hwnd, nullptr, nullptr, all);
            } else if (sized) {
                // The old client pixels stay; only what the new size uncovered
                // is painted, and the frame.
                RECT clientNow{0, 0, newClient.right - newClient.left, newClient.bottom - newClient.top};
                // With a client of 100x80 growing to 120x80, the exposed region is the strip from
                // x = 100 to 120; shrinking leaves it empty.
                RECT kept{0, 0, oldClient.right - oldClient.left, oldClient.bottom - oldClient.top};
                HRGN exposed = CreateRectRgnIndirect(&clientNow);
                HRGN keep = CreateRectRgnIndirect(&kept);
                CombineRgn(exposed, exposed, keep, RGN_DIFF);
                RedrawWindow(hwnd, nullptr, exposed, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
                InvalidateNonClient(hwnd);
                DeleteObject(exposed);
                DeleteObject(keep);
            }
        }
    }

    // Hiding a top-level window hands activation to another window.
    if (hidden && topLevel)
        ActivateOtherWindow(hwnd);
    // Re-checked because the messages above can destroy the window; hiding and SWP_NOACTIVATE skip
    // activation.
    if (!(flags & (SWP_NOACTIVATE | SWP_HIDEWINDOW)) && IsWindow(hwnd)) {
        if (topLevel) {
            // A window disabled for a box of its own passes the activation to
            // that box: activated itself, it would take the keys the box
            // waits for and stop being the way back to it.
            if (window->GetStyle() & WS_VISIBLE)
                SetActiveWindow((window->GetStyle() & WS_DISABLED) ? GetLastActivePopup(hwnd) : hwnd);
        } else if (!(window->GetStyle() & WS_POPUP)) {
            // Only non-popup children get WM_CHILDACTIVATE.
            SendMessageA(hwnd, WM_CHILDACTIVATE, 0, 0);
        }
    }
    // A window destroyed during activation gets no WM_WINDOWPOSCHANGED, but the call still
    // succeeds.
    if (!IsWindow(hwnd))
        return TRUE;
    // wp carries the NOMOVE, NOSIZE, NOCLIENTMOVE and NOCLIENTSIZE flags added above for what did
    // not change.
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return TRUE;
}

// One pending batch: the window positions in the order they were first deferred, and the thread
// that began it.
struct DeferBatch {
    std::vector<WINDOWPOS> positions;
    DWORD threadId;
};

// The mutex guards both the map and the counter; next grows by 0x10 per batch, so each handle
// handed out is new.
struct DeferRegistry {
    std::mutex lock;
    std::unordered_map<HDWP, DeferBatch> batches;
    uintptr_t next = 0x30010;
};

DeferRegistry& Batches()
{
    // Allocated once and never freed, so it stays valid during static destruction at process exit.
    static DeferRegistry* registry = new DeferRegistry;
    return *registry;
}

// Where the window goes when maximised: the work area of its monitor, with
// the frame outside it (the client area of a child's parent for children).
RECT MaximizedRect(const Window& window)
{
    // A child fills its parent's client area with its frame outside it: a 400x300 client and
    // 4-pixel insets give {-4,-4,404,304}.
    if (window.GetStyle() & WS_CHILD) {
        auto parent = Window::FromHandle(window.GetParent());
        RECT r{0, 0, 0, 0};
        if (parent) {
            RECT c = parent->GetClientRect();
            r = RECT{0, 0, c.right - c.left, c.bottom - c.top};
        }
        Insets in = FrameInsets(static_cast<DWORD>(window.GetStyle()), static_cast<DWORD>(window.GetExStyle()));
        return RECT{r.left - in.left, r.top - in.top, r.right + in.right, r.bottom + in.bottom};
    }
    // Top-level windows start from the defaults and may change them in WM_GETMINMAXINFO; only
    // ptMaxPosition and ptMaxSize are used.
    MINMAXINFO mmi = DefaultMinMaxInfo(window.GetHandle());
    SendMessageA(window.GetHandle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
}

RECT MinimizedRect(const Window& window)
{
    // A minimised child keeps its normal rectangle's corner; a top-level one goes to
    // (-32000,-32000); both take the system's minimised size.
    if (window.GetStyle() & WS_CHILD) {
        RECT r = window.GetNormalRect();
        return RECT{r.left, r.top, r.left + GetSystemMetrics(SM_CXMINIMIZED), r.top + GetSystemMetrics(SM_CYMINIMIZED)};
    }
    return RECT{-32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED), -32000 + GetSystemMetrics(SM_CYMINIMIZED)};
}

// Returns the previous visibility; SW_HIDE on a hidden window does nothing and returns FALSE, and
// an unknown command sets ERROR_INVALID_PARAMETER.
BOOL ShowWindowHere(HWND hwnd, int command)
{
    auto window = Window::FromHandle(hwnd);
    if (!window || window->IsDesktop()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const LONG style = window->GetStyle();
    const bool wasVisible = (style & WS_VISIBLE) != 0;
    const bool child = (style & WS_CHILD) != 0;
    UINT swp = SWP_NOSIZE | SWP_NOMOVE;
    bool show = true;
    // Starts from the current minimised/maximised bits, so SW_SHOW and SW_SHOWNA keep the window's
    // state.
    LONG newState = style & (WS_MINIMIZE | WS_MAXIMIZE);
    switch (command) {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        show = false;
        swp |= SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE:
        // These minimise commands neither activate nor restack, then share the SW_SHOWMINIMIZED
        // path.
        swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        [[fallthrough]];
    case SW_SHOWMINIMIZED:
        newState = WS_MINIMIZE;
        swp |= SWP_SHOWWINDOW;
        break;
    case SW_SHOWMAXIMIZED:
        newState = WS_MAXIMIZE;
        swp |= SWP_SHOWWINDOW;
        break;
    case SW_SHOWNA:
        swp |= SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER;
        break;
    case SW_SHOW:
        swp |= SWP_SHOWWINDOW;
        break;
    case SW_SHOWNOACTIVATE:
        swp |= SWP_NOACTIVATE | SWP_NOZORDER;
        [[fallthrough]];
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_RESTORE:
        newState = 0;
        swp |= SWP_SHOWWINDOW;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return wasVisible;
    }
    // Children are never activated or restacked by a show command.
    if (child)
        swp |= SWP_NOACTIVATE | SWP_NOZORDER;

    RECT target = window->GetRect();
    const LONG oldState = style & (WS_MINIMIZE | WS_MAXIMIZE);
    if (newState != oldState) {
        // The normal rectangle is saved only when leaving the normal state, so going from
        // minimised to maximised keeps the earlier one.
        if (!oldState)
            window->SetNormalRect(window->GetRect());
        window->SetStyle((window->GetStyle() & ~static_cast<LONG>(WS_MINIMIZE | WS_MAXIMIZE)) | newState);
        target = newState == WS_MAXIMIZE ? MaximizedRect(*window)
                 : newState == WS_MINIMIZE ? MinimizedRect(*window)
                                           : window->GetNormalRect();
        // A state change always moves and sizes to the target and forces a frame recalculation.
        swp &= ~static_cast<UINT>(SWP_NOSIZE | SWP_NOMOVE);
        swp |= SWP_FRAMECHANGED;
    }
    // WM_SHOWWINDOW is sent only for a real change of visibility, before positioning.
    if (show != wasVisible) {
        SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!IsWindow(hwnd))
            return wasVisible;
    }
    SetWindowPos(hwnd, HWND_TOP, target.left, target.top, target.right - target.left, target.bottom - target.top,
                 swp);
    if (!IsWindow(hwnd))
        return wasVisible;
    if (!show) {
        // The focus leaves a hidden window for its parent.
        HWND focus = GetFocus();
        // A top-level window's focus is cleared rather than passed on.
        if (focus && (focus == hwnd || IsChild(hwnd, focus)))
            SetFocus(child ? window->GetParent() : nullptr);
    }
    // Minimising the active top-level window without activation passes activation elsewhere;
    // SW_SHOWMINIMIZED keeps it.
    if (newState == WS_MINIMIZE && newState != oldState && !child && GetActiveWindow() == hwnd &&
        (swp & SWP_NOACTIVATE))
        ActivateOtherWindow(hwnd);
    // A top-level window coming back from minimised or hidden brings back its minimised owned
    // popups.
    if (!child && show && newState != WS_MINIMIZE && (oldState == WS_MINIMIZE || !wasVisible))
        RestoreOwnedPopups(hwnd);
    return wasVisible;
}

} // namespace

MINMAXINFO DefaultMinMaxInfo(HWND hwnd)
{
    MINMAXINFO mmi{};
    auto window = Window::FromHandle(hwnd);
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Uses the primary monitor if the window is on none, and the full screen size if the monitor
    // info cannot be read.
    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
    if (GetMonitorInfoA(monitor, &info))
        work = info.rcWork;
    // WS_MINIMIZE is dropped so the insets are those of the normal frame; an unknown window gets
    // zero insets.
    Insets in = window ? FrameInsets(static_cast<DWORD>(window->GetStyle()) & ~static_cast<DWORD>(WS_MINIMIZE),
                                     static_cast<DWORD>(window->GetExStyle()))
                       : Insets{};
    // The frame lies just outside the work area: work {0,0,1920,1040} with 8-pixel insets gives a
    // 1936x1056 size at (-8,-8).
    mmi.ptMaxSize = POINT{work.right - work.left + in.left + in.right, work.bottom - work.top + in.top + in.bottom};
    mmi.ptMaxPosition = POINT{work.left - in.left, work.top - in.top};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    return mmi;
}

} // namespace tavrin::win

using tavrin::win::Window;

// Checks the handle on the calling thread, then runs ApplyWindowPos on the window's thread and
// returns its result.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto window = Window::FromHandle(hwnd);
    if (!window || window->IsDesktop()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return static_cast<BOOL>(tavrin::win::RunOnWindowThread(hwnd, [=]() -> LRESULT {
        return tavrin::win::ApplyWindowPos(hwnd, insertAfter, x, y, cx, cy, flags);
    }));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // Never restacks or activates; repaint FALSE becomes SWP_NOREDRAW.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
}

BOOL BringWindowToTop(HWND hwnd)
{
    // The zeros are ignored because of NOMOVE and NOSIZE; without SWP_NOACTIVATE the window is
    // also activated.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

HDWP BeginDeferWindowPos(int count)
{
    // Zero is accepted; the count only reserves room in the batch.
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& registry = tavrin::win::Batches();
    std::lock_guard<std::mutex> lock(registry.lock);
    HDWP batch = reinterpret_cast<HDWP>(registry.next);
    registry.next += 0x10;
    registry.batches[batch].threadId = GetCurrentThreadId();
    registry.batches[batch].positions.reserve(static_cast<size_t>(count));
    return batch;
}

HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    auto& registry = tavrin::win::Batches();
    std::lock_guard<std::mutex> lock(registry.lock);
    auto it = registry.batches.find(batch);
    if (it == registry.batches.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto window = Window::FromHandle(hwnd);
    if (!window || window->IsDesktop()) {
        registry.batches.erase(it); // a failed call loses the whole batch
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A second entry for the same window merges into the first.
    for (WINDOWPOS& wp : it->second.positions) {
        if (wp.hwnd != hwnd)
            continue;
        // Each part the later call sets replaces the earlier one: a move to (10,10) with NOSIZE,
        // followed by a 50x50 size with NOMOVE, leaves one entry that does both.
        if (!(flags & SWP_NOMOVE)) {
            wp.x = x;
            wp.y = y;
            wp.flags &= ~static_cast<UINT>(SWP_NOMOVE);
        }
        if (!(flags & SWP_NOSIZE)) {
            wp.cx = cx;
            wp.cy = cy;
            wp.flags &= ~static_cast<UINT>(SWP_NOSIZE);
        }
        if (!(flags & SWP_NOZORDER)) {
            wp.hwndInsertAfter = insertAfter;
            wp.flags &= ~static_cast<UINT>(SWP_NOZORDER);
        }
        // Other flags only accumulate, so an SWP_NOREDRAW from either call stays.
        wp.flags |= flags & ~static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        return batch;
    }
    it->second.positions.push_back(WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags});
    return batch;
}

BOOL EndDeferWindowPos(HDWP batch)
{
    // The entries are taken out and the batch erased under the lock, then applied after it is
    // released, so message handlers run by SetWindowPos can use the registry without blocking on
    // the non-recursive mutex.
    std::vector<WINDOWPOS> positions;
    {
        auto& registry = tavrin::win::Batches();
        std::lock_guard<std::mutex> lock(registry.lock);
        auto it = registry.batches.find(batch);
        if (it == registry.batches.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        positions = std::move(it->second.positions);
        registry.batches.erase(it);
    }
    BOOL ok = TRUE;
    // Entries are applied in order; windows destroyed meanwhile are skipped without failing, and
    // one failure makes the result FALSE while the rest are still applied.
    for (const WINDOWPOS& wp : positions)
        if (IsWindow(wp.hwnd) && !SetWindowPos(wp.hwnd, wp.hwndInsertAfter, wp.x, wp.y, wp.cx, wp.cy, wp.flags))
            ok = FALSE;
    return ok;
}

BOOL ShowWindow(HWND hwnd, int command)
{
    // The desktop is not refused here; ShowWindowHere refuses it on the window's thread.
    auto window = Window::FromHandle(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return static_cast<BOOL>(
        tavrin::win::RunOnWindowThread(hwnd, [=]() -> LRESULT { return tavrin::win::ShowWindowHere(hwnd, command); }));
}

BOOL IsWindowVisible(HWND hwnd)
{
    auto window = Window::FromHandle(hwnd);
    // Visible only if the window and every ancestor up to one with no parent have WS_VISIBLE; an
    // unknown handle or unresolvable parent gives FALSE.
    while (window) {
        if (!(window->GetStyle() & WS_VISIBLE))
            return FALSE;
        HWND parent = window->GetParent();
        if (!parent)
            return TRUE;
        window = Window::FromHandle(parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    auto window = Window::FromHandle(hwnd);
    return window && (window->GetStyle() & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd)
{
    auto window = Window::FromHandle(hwnd);
    return window && (window->GetStyle() & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    auto window = Window::FromHandle(hwnd);
    if (!window || !placement) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const LONG style = window->GetStyle();
    placement->length = sizeof(WINDOWPLACEMENT);
    placement->flags = 0;
    // The show command comes from the style bits; minimised and maximised positions are always
    // reported as (-1,-1).
    placement->showCmd = (style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                         : (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                                 : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    // In the minimised or maximised state the saved normal rectangle is reported, not the current
    // one.
    placement->rcNormalPosition = (style & (WS_MINIMIZE | WS_MAXIMIZE)) ? window->GetNormalRect() : window->GetRect();
    if (!(style & WS_CHILD)) {
        // Top-level placements are in work-area coordinates.
        RECT work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        OffsetRect(&placement->rcNormalPosition, -work.left, -work.top);
    }
    return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement)
{
    auto window = Window::FromHandle(hwnd);
    if (!window || !placement || placement->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT normal = placement->rcNormalPosition;
    // Undoes the work-area offset applied by GetWindowPlacement.
    if (!(window->GetStyle() & WS_CHILD)) {
        RECT work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        OffsetRect(&normal, work.left, work.top);
    }
    // A minimised or maximised window only gets its saved normal rectangle, which ShowWindowHere
    // uses when restoring.
    if (window->GetStyle() & (WS_MINIMIZE | WS_MAXIMIZE))
        window->SetNormalRect(normal);
    else
        SetWindowPos(hwnd, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    // The show command's result is ignored; the call returns TRUE once the rectangle is applied.
    ShowWindow(hwnd, static_cast<int>(placement->showCmd));
    return TRUE;
}

HWND SetParent(HWND hwnd, HWND parent)
{
    auto window = Window::FromHandle(hwnd);
    // Only the thread that owns the window may reparent it.
    if (!window || window->IsDesktop() || window->GetThreadId() != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The desktop as parent means becoming top-level.
    if (tavrin::win::IsDesktopHandle(parent))
        parent = nullptr;
    if (parent) {
        // A parent equal to the window or inside it would make a cycle in the tree.
        if (!IsWindow(parent) || parent == hwnd || IsChild(hwnd, parent)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    HWND old = window->GetParent();
    // The same parent again changes nothing: a top-level window would
    // otherwise lose its desktop window and come back as a new one.
    if (old == parent)
        return old ? old : GetDesktopWindow();
    const bool visible = (window->GetStyle() & WS_VISIBLE) != 0;
    // Hidden during the move and shown again without activation; a top-level window leaving the
    // top level loses its surface first.
    if (visible)
        ShowWindow(hwnd, SW_HIDE);
    if (!old)
        tavrin::win::ForgetWindowSurface(hwnd);
    tavrin::win::WindowTree::Get().Reparent(hwnd, parent);
    if (visible)
        ShowWindow(hwnd, SW_SHOWNA);
    // The old parent is returned, or the desktop window when the window was top-level.
    return old ? old : GetDesktopWindow();
}
