// Tearing a popup off into a floating toolbar: the gripper row's hot
// tracking and the modal drag that switches between the popup and the bar.
#include "toolkit/commandbars/bars/XTPPopupBar.h"

#include "platform/win/Capture.h"
#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/input/XTPDockContext.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"

namespace {

// Milliseconds between polls of the XTP_TID_TEAROFF_HOT timer that hot-tracks the gripper.
constexpr UINT kHotInterval = 80;
// How far the pointer may leave the gripper before the popup tears off.
constexpr int kMargin = 10;
// The floating bar's top stays this far above the pointer.
constexpr int kAbovePointer = 10;

} // namespace

// Only records the values. The toolbar is looked up or built by SwitchTearOff the first time the
// drag leaves the gripper.
void CXTPPopupBar::SetTearOffPopup(LPCTSTR lpszCaption, UINT nID, DWORD dwWidth)
{
    m_bTearOffPopup = TRUE;
    m_strTearOffCaption = lpszCaption;
    m_nTearOffID = nID;
    m_nTearOffWidth = static_cast<int>(dwWidth);
}

// Entering the gripper clears the hot control and any open submenu, then starts the poll. The
// highlight itself comes on at the timer's first tick. Leaving early when already selected keeps
// each move from restarting the timer.
void CXTPPopupBar::OnTearOffMouseMove(CPoint point)
{
    if (!m_bTearOffPopup || IsCustomizeMode() || m_bTearOffSelected || !m_rcTearOffGripper.PtInRect(point))
        return;
    SetSelected(-1, FALSE);
    SetPopuped(-1);
    m_nTearOffTimer = SetTimer(XTP_TID_TEAROFF_HOT, kHotInterval, nullptr);
}

// Reads the cursor directly, so the highlight can clear even when the pointer has left the window.
// During a drag (m_bTearOffTracking) it stays lit and the timer keeps running.
void CXTPPopupBar::OnTearOffTimer()
{
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    const BOOL bOnGripper = m_rcTearOffGripper.PtInRect(pt);
    if (!m_bTearOffSelected && bOnGripper) {
        m_bTearOffSelected = TRUE;
        Invalidate(FALSE);
    } else if (m_bTearOffSelected && !bOnGripper && !m_bTearOffTracking) {
        m_bTearOffSelected = FALSE;
        Invalidate(FALSE);
        KillTimer(m_nTearOffTimer);
        m_nTearOffTimer = 0;
    }
}

void CXTPPopupBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Tearing off closes the menus: the bar lives until this press returns.
    InternalAddRef();
    // While dragging, the mouse manager's tracking is locked, and m_bTearOffTracking keeps
    // OnTearOffTimer from dropping the highlight.
    if (m_bTearOffPopup && !IsCustomizeMode() && m_rcTearOffGripper.PtInRect(point)) {
        ::SetCursor(::LoadCursorA(nullptr, IDC_SIZEALL));
        XTPMouseManager()->LockTracking();
        m_bTearOffTracking = TRUE;
        TrackTearOff();
        m_bTearOffTracking = FALSE;
        XTPMouseManager()->UnlockTracking();
    }
    // The drag may have destroyed the window, so the base handling runs only while it still
    // exists.
    if (m_hWnd)
        CXTPCommandBar::OnLButtonDown(nFlags, point);
    InternalRelease();
}

// Runs a local capture loop. The gripper, in screen coordinates, is grown by kMargin on each side,
// so a 100x6 gripper becomes a 120x26 zone. Nothing happens when the window is gone or another
// window already holds the capture.
void CXTPPopupBar::TrackTearOff()
{
    CRect rcGripper = m_rcTearOffGripper;
    ClientToScreen(&rcGripper);
    rcGripper.InflateRect(kMargin, kMargin);
    m_pTearOffBar = nullptr;
    BOOL bInside = TRUE;
    HWND hWnd = m_hWnd;
    if (!hWnd || ::GetCapture())
        return;
    ::SetCapture(hWnd);
    // The press's own point: moves queued behind it count from there.
    const DWORD dwPos = ::GetMessagePos();
    // The casts to short keep negative coordinates, such as those on a monitor left of the primary
    // one.
    CPoint ptLast(static_cast<short>(LOWORD(dwPos)), static_cast<short>(HIWORD(dwPos)));
    MSG msg;
    while (::GetCapture() == hWnd) {
        if (!XTPGetTrackMessage(&msg))
            break;
        // Other messages, and moves that do not change the position, are handed on untouched.
        if (msg.message != WM_MOUSEMOVE || CPoint(msg.pt) == ptLast) {
            ::DispatchMessageA(&msg);
            continue;
        }
        const CPoint pt(msg.pt);
        ptLast = pt;
        // Only crossing the zone's border switches. A failed switch leaves bInside as it was, so
        // the next move tries again.
        const BOOL bNowInside = rcGripper.PtInRect(pt);
        // Without a toolbar to move the popup stays, as if never left.
        if (bNowInside != bInside && SwitchTearOff(bNowInside, pt))
            bInside = bNowInside;
        // The toolbar follows the pointer: centred on it horizontally, with its top kAbovePointer
        // pixels above it.
        if (m_pTearOffBar)
            m_pTearOffBar->MoveWindow(pt.x - m_szTearOffBar.cx / 2, pt.y - kAbovePointer, m_szTearOffBar.cx,
                                      m_szTearOffBar.cy, TRUE);
    }
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    // When a toolbar was produced, the mouse manager is told its tracking is lost.
    if (m_pTearOffBar)
        XTPMouseManager()->SendTrackLost();
}

// Back inside the zone: the popup shows again and the toolbar is hidden and forgotten, so a later
// exit finds it afresh. Outside: the current toolbar is reused; else one with the tear-off id is
// floated and shown; else a custom bar is made from clones of this popup's controls.
BOOL CXTPPopupBar::SwitchTearOff(BOOL bInside, CPoint point)
{
    if (bInside) {
        ShowWindow(SW_SHOWNA);
        if (m_pTearOffBar) {
            CXTPToolBar* pBar = m_pTearOffBar;
            m_pTearOffBar = nullptr;
            pBar->SetVisible(FALSE);
        }
        return TRUE;
    }
    CXTPCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return FALSE;
    CXTPToolBar* pBar = m_pTearOffBar;
    if (!pBar) {
        pBar = DYNAMIC_DOWNCAST(CXTPToolBar, pCommandBars->GetToolBar(m_nTearOffID));
        if (pBar) {
            pBar->SetPosition(xtpBarFloating);
            pBar->SetVisible(TRUE);
            pCommandBars->RecalcFrameLayout();
        } else {
            pBar = pCommandBars->AddCustomBar(m_strTearOffCaption, m_nTearOffID, TRUE);
            if (!pBar)
                return FALSE;
            pBar->SetWidth(m_nTearOffWidth);
            for (int i = 0; i < GetControlCount(); ++i) {
                CXTPControl* pControl = GetControl(i);
                // The expand row is skipped, and clearing the scroll and expand hide flags lets
                // every copied control show on the toolbar.
                if (pControl->GetID() == XTP_ID_POPUPBAR_EXPAND)
                    continue;
                CXTPControl* pCopy = pBar->GetControls()->AddClone(pControl);
                pCopy->SetHideFlag(xtpHideScroll, FALSE);
                pCopy->SetHideFlag(xtpHideExpand, FALSE);
            }
        }
        m_pTearOffBar = pBar;
    }
    ShowWindow(SW_HIDE);
    // The popup is hidden first. The bar is then measured horizontally at its most recently used
    // width, and that size is committed.
    m_szTearOffBar = pBar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
    pBar->MoveWindow(point.x - m_szTearOffBar.cx / 2, point.y - kAbovePointer, m_szTearOffBar.cx, m_szTearOffBar.cy,
                     TRUE);
    pBar->OnUpdateCmdUI(TRUE, FALSE);
    pBar->Invalidate(FALSE);
    return TRUE;
}
