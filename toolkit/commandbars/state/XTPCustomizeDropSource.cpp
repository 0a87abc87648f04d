/*
 * Runs the drag of a control between command bars in customize mode. DoDragDrop captures the mouse
 * on the drag window, or the site frame, and pumps messages itself until the button is released,
 * Escape or a right click ends it, or capture is lost. Each mouse move goes through HitTest, which
 * picks the topmost visible registered bar under the pointer as m_pTarget, and Drop hands the
 * control to that bar. m_bMove, m_bCopyOnly and m_pTarget are shared state that UpdateCursor turns
 * into the no-drop, move or copy cursor. The control and the context popup are held by reference
 * counts while in use.
 */
#include "toolkit/commandbars/state/XTPCustomizeDropSource.h"

#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Resource.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Capture.h"
#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/WinMessage.h"
#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"

#include <algorithm>

namespace {

// The drag's cursors from the resources, else the system's.
HCURSOR Cursor(UINT nID, LPCSTR lpszFallback)
{
    // The resource cursor is used when the resource handle has it; otherwise the named system
    // cursor is used.
    HCURSOR hCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nID));
    return hCursor ? hCursor : ::LoadCursorA(nullptr, lpszFallback);
}

} // namespace

CXTPCustomizeDropSource::CXTPCustomizeDropSource(CXTPCommandBars* pCommandBars)
    : m_pCommandBars(pCommandBars), m_hcurNoDrop(Cursor(9303, IDC_NO)), m_hcurMove(Cursor(9302, IDC_ARROW)),
      m_hcurCopy(Cursor(9301, IDC_ARROW))
{
}

CXTPCustomizeDropSource::~CXTPCustomizeDropSource()
{
    // Releases the context popup's reference held by the drop source.
    SetContextPopup(nullptr);
}

void CXTPCustomizeDropSource::SetContextPopup(CXTPPopupBar* pPopup)
{
    // The new popup gains its reference before the old one is released, so passing the current
    // popup again never drops its count to zero.
    if (pPopup)
        pPopup->InternalAddRef();
    if (m_pContextPopup)
        m_pContextPopup->InternalRelease();
    m_pContextPopup = pPopup;
}

BOOL CXTPCustomizeDropSource::ShowContextMenu(CPoint ptScreen)
{
    if (!m_pDragWindow || !m_pContextPopup)
        return FALSE;
    CWnd* pOwner = m_pCommandBars->GetSite();
    // An owner with right-to-left layout gets its menu right-aligned at the point.
    const UINT nFlags =
        pOwner && pOwner->GetSafeHwnd() && (pOwner->GetExStyle() & WS_EX_LAYOUTRTL) ? TPM_RIGHTALIGN : 0;
    // Held for the tracking: a command may replace the menu meanwhile.
    CXTPPopupBar* pPopup = m_pContextPopup;
    pPopup->InternalAddRef();
    pPopup->SetOwner(pOwner);
    pPopup->SetCommandTarget(m_pDragWindow);
    CXTPCommandBars::TrackPopupBar(pPopup, nFlags, ptScreen.x, ptScreen.y);
    pPopup->InternalRelease();
    return TRUE;
}

void CXTPCustomizeDropSource::Register(CXTPCommandBar* pBar)
{
    m_arrTargets.push_back(pBar);
}

void CXTPCustomizeDropSource::Unregister(CXTPCommandBar* pBar)
{
    // Clearing the target as well keeps HitTest and Drop from calling a bar that is no longer
    // registered.
    m_arrTargets.erase(std::remove(m_arrTargets.begin(), m_arrTargets.end(), pBar), m_arrTargets.end());
    if (m_pTarget == pBar)
        m_pTarget = nullptr;
}

void CXTPCustomizeDropSource::UpdateCursor()
{
    if (!m_pTarget)
        ::SetCursor(m_hcurNoDrop);
    else
        ::SetCursor(m_bMove && !m_bCopyOnly ? m_hcurMove : m_hcurCopy);
}

void CXTPCustomizeDropSource::ForgetTarget()
{
    if (m_pTarget)
        m_pTarget->ClearDropMarker();
    m_pTarget = nullptr;
}

void CXTPCustomizeDropSource::HitTest(CPoint ptScreen)
{
    CXTPCommandBar* pCandidate = nullptr;
    // The list is walked from the end, so a bar registered later wins where windows overlap.
    for (auto it = m_arrTargets.rbegin(); it != m_arrTargets.rend(); ++it) {
        CXTPCommandBar* pBar = *it;
        if (!pBar->GetSafeHwnd() || !pBar->IsWindowVisible())
            continue;
        CRect rc;
        pBar->GetWindowRect(&rc);
        if (rc.PtInRect(ptScreen)) {
            pCandidate = pBar;
            break;
        }
    }
    if (pCandidate) {
        CPoint pt = ptScreen;
        pCandidate->ScreenToClient(&pt);
        // The bar already targeted only gets another drag-over; a new bar must first accept entry,
        // and the old bar's drop marker is cleared either way.
        if (pCandidate == m_pTarget) {
            pCandidate->OnCustomizeDragOver(m_pControl, pt);
        } else {
            ForgetTarget();
            if (pCandidate->IsCustomizeDragEnter(m_pControl, pt)) {
                m_pTarget = pCandidate;
                pCandidate->OnCustomizeDragOver(m_pControl, pt);
            }
        }
    } else {
        ForgetTarget();
    }
    UpdateCursor();
}

int CXTPCustomizeDropSource::Drop(CPoint ptScreen)
{
    if (!m_pTarget)
        return XTP_DROPEFFECT_NONE;
    const int nEffect = m_bMove ? XTP_DROPEFFECT_MOVE : XTP_DROPEFFECT_COPY;
    CXTPCommandBar* pTarget = m_pTarget;
    // The target is cleared before the drop, so the ForgetTarget that ends DoDragDrop does not
    // call ClearDropMarker on the bar that took it.
    m_pTarget = nullptr;
    CPoint pt = ptScreen;
    pTarget->ScreenToClient(&pt);
    pTarget->OnCustomizeDrop(m_pControl, nEffect, pt);
    return nEffect;
}

int CXTPCustomizeDropSource::DoDragDrop(CXTPControl* pControl, BOOL bCopyOnly)
{
    CWnd* pCapture = m_pDragWindow;
    if (!pCapture && m_pCommandBars)
        pCapture = m_pCommandBars->GetSite();
    if (!pCapture || !pCapture->GetSafeHwnd() || !pControl)
        return XTP_DROPEFFECT_NONE;
    // Capture is set on the window's handle, and the loop below runs only while that handle keeps
    // capture.
    m_hwndCapture = pCapture->m_hWnd;
    ::SetCapture(m_hwndCapture);
    m_pControl = pControl;
    // The control is held for the whole drag and released after cleanup, whatever ends the loop.
    m_pControl->InternalAddRef();
    m_bMove = FALSE;
    m_pTarget = nullptr;
    m_bCopyOnly = bCopyOnly;
    ::GetCursorPos(&m_ptCursor);
    BOOL bFirstMove = TRUE;

    // The result stays XTP_DRAG_CANCELLED unless a drop happens, so Escape, a right click, a quit
    // or lost capture all report cancellation.
    int nResult = XTP_DRAG_CANCELLED;
    while (::GetCapture() == m_hwndCapture) {
        MSG msg;
        BOOL bQuit = FALSE;
        // A quit passes the paint filter too.
        while (!bQuit && ::PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                bQuit = TRUE;
            else
                ::DispatchMessageA(&msg);
        }
        const BOOL bGot = bQuit ? 0 : ::GetMessageA(&msg, nullptr, 0, 0);
        if (bGot <= 0) {
            // The quit stays queued for the loop that owns it.
            if (bGot == 0)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (::GetCapture() != m_hwndCapture)
            break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // Coordinates in the message are client-relative to msg.hwnd and are turned into
            // screen coordinates for the hit test.
            CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            ::ClientToScreen(msg.hwnd, &pt);
            m_ptCursor = pt;
        }
        if (msg.message == WM_MOUSEMOVE) {
            if (bFirstMove) {
                bFirstMove = FALSE;
                // On the first move, the control's own drag-over is called with the point in its
                // parent's client coordinates.
                if (CXTPCommandBar* pParent = m_pControl->GetParent()) {
                    CPoint pt = m_ptCursor;
                    if (pParent->GetSafeHwnd())
                        pParent->ScreenToClient(&pt);
                    m_pControl->OnCustomizeDragOver(m_pControl, pt);
                }
            }
            // Holding Ctrl during the move makes the drop a copy.
            m_bMove = !(msg.wParam & MK_CONTROL);
            HitTest(m_ptCursor);
            // A move with the left button already up means the release was missed, so it drops
            // there.
            if (!(msg.wParam & MK_LBUTTON)) {
                nResult = Drop(m_ptCursor);
                break;
            }
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_CONTROL) {
            m_bMove = FALSE;
            UpdateCursor();
        } else if (msg.message == WM_KEYUP && msg.wParam == VK_CONTROL) {
            m_bMove = TRUE;
            UpdateCursor();
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            break;
        } else if (msg.message == WM_LBUTTONUP) {
            nResult = Drop(m_ptCursor);
            break;
        } else if (msg.message == WM_RBUTTONDOWN) {
            break;
        } else {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    // Cleanup runs on every exit: the marker is cleared, capture released, the arrow cursor
    // restored and the control's reference returned.
    ForgetTarget();
    if (::GetCapture() == m_hwndCapture)
        ::ReleaseCapture();
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    m_hwndCapture = nullptr;
    CXTPControl* pDragged = m_pControl;
    m_pControl = nullptr;
    pDragged->InternalRelease();
    return nResult;
}
