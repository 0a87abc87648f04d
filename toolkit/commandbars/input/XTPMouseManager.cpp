/*
 * Each thread has its own mouse manager, which keeps a list of the bars that are tracking and
 * installs a WH_MOUSE hook for its whole life. MouseProc first drops releases marked for
 * swallowing and repeated moves at one point. It then asks ProcessHook whether the point lies
 * outside every tracked bar. If it does, moves are forwarded to each bar in its client
 * coordinates, and presses, or unlocked left releases, end tracking. SetTrack and RemoveTrack also
 * move the presenter's input hold to the first tracked popup. Separately, a MOUSELEAVE_ELAPSE
 * timer polls the cursor for the one window watched for mouse leave.
 */
#include "toolkit/commandbars/input/XTPMouseManager.h"

#include "platform/mfc/Wnd.h"
#include "platform/win/Hooks.h"
#include "platform/win/Input.h"
#include "platform/win/Presenter.h"

#include <algorithm>
#include <memory>

#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"

namespace {

// The last mouse position the hook saw, for all threads.
POINT g_ptLastMouse = {-1, -1};

// The button of a press or release: 1 left, 2 right, 3 middle, 0 none.
int PressedButton(UINT nMessage)
{
    // Client and non-client presses share a number, so a press in one area pairs with a release in
    // the other through m_nSwallowRelease.
    switch (nMessage) {
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: return 1;
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN: return 2;
    case WM_MBUTTONDOWN:
    case WM_NCMBUTTONDOWN: return 3;
    default: return 0;
    }
}

int ReleasedButton(UINT nMessage)
{
    switch (nMessage) {
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: return 1;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: return 2;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP: return 3;
    default: return 0;
    }
}

} // namespace

CXTPMouseManager* XTPMouseManager()
{
    // thread_local because the mouse hook is set for the creating thread only. The manager is
    // built on first use and destroyed at thread exit.
    thread_local std::unique_ptr<CXTPMouseManager> manager(new CXTPMouseManager);
    return manager.get();
}

CXTPMouseManager::CXTPMouseManager()
{
    // The hook stays for the manager's whole life. When nothing tracks, MouseProc passes messages
    // on after noting the position. If installing fails, the handle is null and IsMouseHooked
    // reports FALSE.
    m_hHookMouse = ::SetWindowsHookExA(WH_MOUSE, &MouseProc, nullptr, ::GetCurrentThreadId());
}

CXTPMouseManager::~CXTPMouseManager()
{
    if (m_hHookMouse)
        ::UnhookWindowsHookEx(m_hHookMouse);
    if (m_hwndLeave && ::IsWindow(m_hwndLeave))
        ::KillTimer(m_hwndLeave, TID_MOUSELEAVE);
}

BOOL CXTPMouseManager::IsTracked(CXTPCommandBar* pBar) const
{
    return std::find(m_arrTracked.begin(), m_arrTracked.end(), pBar) != m_arrTracked.end();
}

CXTPCommandBar* CXTPMouseManager::GetTrackedBar(int nIndex) const
{
    // An index out of range gives nullptr rather than a failure.
    return nIndex >= 0 && nIndex < GetTrackedCount() ? m_arrTracked[static_cast<size_t>(nIndex)] : nullptr;
}

void CXTPMouseManager::SetTrack(CXTPCommandBar* pBar)
{
    // Only the first bar to start tracking clears the selection of another selected bar. A bar
    // that is already tracked keeps its place in the list.
    if (m_arrTracked.empty() && m_pSelected && m_pSelected != pBar)
        m_pSelected->SetSelected(-1, FALSE);
    if (pBar && !IsTracked(pBar))
        m_arrTracked.push_back(pBar);
    HoldInputForPopups();
}

void CXTPMouseManager::HoldInputForPopups()
{
    HWND hHold = nullptr;
    // The first tracked bar in the popup position with a live window is the one that holds input.
    // A root menu bar that is docked does not qualify.
    for (CXTPCommandBar* pBar : m_arrTracked) {
        if (pBar->GetPosition() == xtpBarPopup && ::IsWindow(pBar->m_hWnd)) {
            hHold = pBar->m_hWnd;
            break;
        }
    }
    // The hold moves only when the chosen window changes, and the old one is released before the
    // new one is taken, so at most one window holds input.
    if (hHold == m_hwndHeld)
        return;
    if (m_hwndHeld)
        tavrin::display::GetPresenter().HoldInput(m_hwndHeld, false);
    m_hwndHeld = hHold;
    if (hHold)
        tavrin::display::GetPresenter().HoldInput(hHold, true);
}

void CXTPMouseManager::RemoveTrack(CXTPCommandBar* pBar)
{
    m_arrTracked.erase(std::remove(m_arrTracked.begin(), m_arrTracked.end(), pBar), m_arrTracked.end());
    // Removing any bar also cancels a pending SetIgnoreRelease.
    m_bIgnoreRelease = FALSE;
    HoldInputForPopups();
    if (m_arrTracked.empty()) {
        // The windows under the cursor get a fresh mouse move.
        POINT pt;
        if (::GetCursorPos(&pt))
            ::SetCursorPos(pt.x, pt.y);
    }
}

void CXTPMouseManager::SendTrackLost()
{
    // Only the root is told; ending it is what takes its popups down.
    if (!m_arrTracked.empty())
        m_arrTracked.front()->SetTrackingMode(0, TRUE, FALSE);
}

BOOL CXTPMouseManager::IsTopParentActive(HWND hWnd)
{
    CWnd* pWnd = CWnd::FromHandle(hWnd);
    CWnd* pTop = pWnd ? pWnd->GetTopLevelParent() : nullptr;
    // A handle with no CWnd, or no top-level parent, counts as not active.
    if (!pTop)
        return FALSE;
    return ::GetForegroundWindow() == ::GetLastActivePopup(pTop->GetSafeHwnd());
}

void CXTPMouseManager::TrackMouseLeave(HWND hWnd)
{
    // Watching the same window again does nothing, so its polling timer is not restarted.
    if (hWnd == m_hwndLeave)
        return;
    HWND hwndOld = m_hwndLeave;
    m_hwndLeave = hWnd;
    if (hwndOld && ::IsWindow(hwndOld)) {
        // One watch at a time: the old timer would otherwise end the new watch.
        ::KillTimer(hwndOld, TID_MOUSELEAVE);
        ::SendMessageA(hwndOld, WM_MOUSELEAVE, 0, 0);
    }
    // WM_MOUSELEAVE is sent synchronously above, and its handler may start another watch. So the
    // timer starts only if hWnd is still the watched window. A null hWnd just ends the current
    // watch.
    if (hWnd && hWnd == m_hwndLeave)
        ::SetTimer(hWnd, TID_MOUSELEAVE, MOUSELEAVE_ELAPSE, &MouseLeaveTimerProc);
}

void CALLBACK CXTPMouseManager::MouseLeaveTimerProc(HWND hWnd, UINT, UINT_PTR, DWORD)
{
    CXTPMouseManager* pManager = XTPMouseManager();
    if (::IsWindow(hWnd)) {
        POINT pt;
        RECT rc;
        ::GetCursorPos(&pt);
        ::GetWindowRect(hWnd, &rc);
        // The watch continues while the cursor is inside and the window is top-level or its top
        // parent is active. Example: for a child bar of an inactive frame, the cursor being inside
        // still counts as having left.
        if (::PtInRect(&rc, pt) && (!::GetParent(hWnd) || IsTopParentActive(hWnd)))
            return;
        ::KillTimer(hWnd, TID_MOUSELEAVE);
        if (pManager->m_hwndLeave == hWnd)
            pManager->m_hwndLeave = nullptr;
        ::PostMessageA(hWnd, WM_MOUSELEAVE, 0, 0);
        return;
    }
    // For a destroyed window the timer died with it; only the watch is cleared.
    if (pManager->m_hwndLeave == hWnd)
        pManager->m_hwndLeave = nullptr;
}

void CXTPMouseManager::AddTrustedWindow(HWND hWnd)
{
    // Null handles and duplicates are ignored.
    if (hWnd && std::find(m_arrTrusted.begin(), m_arrTrusted.end(), hWnd) == m_arrTrusted.end())
        m_arrTrusted.push_back(hWnd);
}

void CXTPMouseManager::RemoveTrustedWindow(HWND hWnd)
{
    m_arrTrusted.erase(std::remove(m_arrTrusted.begin(), m_arrTrusted.end(), hWnd), m_arrTrusted.end());
}

BOOL CXTPMouseManager::IsTrustedPoint(POINT point) const
{
    // Destroyed windows are skipped but stay in the list until removed.
    for (HWND hWnd : m_arrTrusted) {
        RECT rc;
        if (::IsWindow(hWnd) && ::GetWindowRect(hWnd, &rc) && ::PtInRect(&rc, point))
            return TRUE;
    }
    return FALSE;
}

int CXTPMouseManager::ProcessHook(UINT nMessage, POINT point)
{
    for (CXTPCommandBar* pBar : m_arrTracked) {
        HWND hWnd = pBar->GetSafeHwnd();
        if (!hWnd)
            continue;
        // A result of -2 leaves this bar out of the check. Any other nonzero result, or a child
        // window of the bar under the point, means the message is inside a tracked bar and goes on
        // normally.
        int nInside = pBar->IsPointInside(point);
        if (nInside == -2)
            continue;
        if (nInside)
            return 0;
        HWND hWndUnder = ::WindowFromPoint(point);
        if (hWndUnder && ::IsChild(hWnd, hWndUnder))
            return 0;
    }
    // The customize-mode test and the trusted windows are taken from the root bar's command bars.
    CXTPCommandBars* pCommandBars = m_arrTracked.empty() ? nullptr : m_arrTracked.front()->GetCommandBars();
    if (pCommandBars && pCommandBars->IsCustomizeMode() && IsTrustedPoint(point))
        return 0;

    // Ending the root's tracking ends its popups too: walk a copy.
    const std::vector<CXTPCommandBar*> snapshot = m_arrTracked;
    // Only a click that closes an open menu is the menus' own; a menu bar
    // that merely has the keyboard (F10, or Esc out of its menu) lets go and
    // the click goes on to where it was aimed.
    const bool bMenuOpen = std::any_of(snapshot.begin(), snapshot.end(), [](CXTPCommandBar* pBar) {
        return pBar->GetType() == xtpBarTypePopup || pBar->GetTrackingMode() == 2;
    });
    bool bEnded = false;
    for (CXTPCommandBar* pBar : snapshot) {
        // Ending one bar can end others, such as the root's popups, so bars no longer tracked are
        // skipped.
        if (!IsTracked(pBar))
            continue;
        switch (nMessage) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            // Moves outside, non-client moves included, are sent to every tracked bar as
            // client-coordinate WM_MOUSEMOVE. They do not set bEnded, so the move also reaches the
            // window beneath.
            if (HWND hWnd = pBar->GetSafeHwnd()) {
                POINT pt = point;
                ::ScreenToClient(hWnd, &pt);
                ::SendMessageA(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
            pBar->SetTrackingMode(0, TRUE, FALSE);
            bEnded = true;
            break;
        case WM_LBUTTONUP:
        case WM_NCLBUTTONUP:
            // Right and middle releases never end tracking, and a left release ends it only while
            // tracking is unlocked.
            if (!IsTrackingLocked()) {
                pBar->SetTrackingMode(0, TRUE, FALSE);
                bEnded = true;
            }
            break;
        default:
            break;
        }
    }
    // The click that closes the menus is theirs, as a system menu's is: the
    // window beneath never sees it.
    return bEnded && bMenuOpen ? 1 : 0;
}

LRESULT CALLBACK CXTPMouseManager::MouseProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    CXTPMouseManager* pManager = XTPMouseManager();
    HHOOK hHook = pManager->m_hHookMouse;
    auto* pInfo = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
    if (nCode != HC_ACTION || !pInfo)
        return ::CallNextHookEx(hHook, nCode, wParam, lParam);

    const UINT nMessage = static_cast<UINT>(wParam);
    // A new left press cancels a pending SetIgnoreRelease, so the flag only drops the release of a
    // press already under way. A TRUE return from a WH_MOUSE hook discards the message.
    if (nMessage == WM_LBUTTONDOWN) {
        pManager->m_bIgnoreRelease = FALSE;
    } else if (nMessage == WM_LBUTTONUP && pManager->m_bIgnoreRelease) {
        pManager->m_bIgnoreRelease = FALSE;
        return TRUE;
    }
    // The release of a press that closed the menus goes with it.
    const int nPressed = PressedButton(nMessage);
    // Example: a left press outside closes the menus and sets the marker to 1. The next left
    // release, client or non-client, is dropped and the marker cleared. If another left press
    // comes first, the marker is cleared and both go through.
    if (nPressed && nPressed == pManager->m_nSwallowRelease) {
        pManager->m_nSwallowRelease = 0;
    } else if (const int nReleased = ReleasedButton(nMessage); nReleased && nReleased == pManager->m_nSwallowRelease) {
        pManager->m_nSwallowRelease = 0;
        return TRUE;
    }

    const POINT pt = pInfo->pt;
    // The position is recorded even when nothing tracks, so the first move after tracking starts
    // is compared with a real position.
    const bool bSamePoint = pt.x == g_ptLastMouse.x && pt.y == g_ptLastMouse.y;
    g_ptLastMouse = pt;
    if (pManager->m_arrTracked.empty())
        return ::CallNextHookEx(hHook, nCode, wParam, lParam);
    // Mouse-move storms at one point do not hit-test the menus again.
    if ((nMessage == WM_MOUSEMOVE || nMessage == WM_NCMOUSEMOVE) && bSamePoint)
        return TRUE;
    // Only presses set the swallow marker. A left release that ended tracking returns 1 but leaves
    // nothing to swallow after it.
    if (pManager->ProcessHook(nMessage, pt)) {
        if (nPressed)
            pManager->m_nSwallowRelease = nPressed;
        return TRUE;
    }
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}
