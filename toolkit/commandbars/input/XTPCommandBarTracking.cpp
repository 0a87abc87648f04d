// Tracking, selection, popups, hover timers, hot tracking and keyboard
// navigation of the command-bar base.
#include "toolkit/commandbars/bars/XTPCommandBar.h"

#include "platform/win/User.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/input/XTPKeyboardManager.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/services/XTPShortcutManager.h"

UINT CXTPCommandBar::s_nHoverDelay = 300;
UINT CXTPCommandBar::s_nExpandDelay = 800;

namespace {

// Floating bars count as horizontal, so their arrow keys act as they do on a top or bottom bar.
BOOL IsHorizontalPosition(int nPosition)
{
    return nPosition == xtpBarTop || nPosition == xtpBarBottom || nPosition == xtpBarFloating;
}

} // namespace

BOOL CXTPCommandBar::SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    // Entering tracking while already tracking only records the new mode value (2 for an open
    // popup, 1 after it closes) and returns FALSE, so the hooks, focus and caret steps run once
    // per tracking session.
    if (m_bTracking == bMode || (m_bTracking && bMode)) {
        m_bTracking = bMode;
        return FALSE;
    }
    m_bTracking = bMode;
    CXTPMouseManager* pMouseManager = XTPMouseManager();
    if (bMode) {
        if (m_barType == xtpBarTypeMenuBar)
            if (CWnd* pSite = GetSite())
                pSite->SendMessage(WM_TRACKING_MODE, reinterpret_cast<WPARAM>(this), 0);
        // Mouse tracking is set only when tracking starts neither from the keyboard nor with a
        // first-control selection.
        m_bMouseTracking = !bSelectFirst && !bKeyboard;
        // The focused window is kept so its caret can be hidden now and shown again when tracking
        // ends; the site's window is used when nothing has focus.
        if (!m_hwndFocus) {
            m_hwndFocus = ::GetFocus();
            if (!m_hwndFocus)
                m_hwndFocus = AfxHwndOf(GetSite());
            if (m_hwndFocus)
                ::HideCaret(m_hwndFocus);
        }
        pMouseManager->SetTrack(this);
        XTPKeyboardManager()->HookKeyboard(this);
        ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
        if (bSelectFirst)
            SetSelected(m_pControls->GetNext(-1, +1, TRUE, FALSE, TRUE), TRUE);
        return TRUE;
    }

    // Leaving undoes the entering steps; here bSelectFirst means the selection is cleared too.
    m_bMouseTracking = FALSE;
    pMouseManager->RemoveTrack(this);
    XTPKeyboardManager()->UnhookKeyboard(this);
    SetPopuped(-1);
    if (bSelectFirst)
        SetSelected(-1);
    if (m_hwndFocus) {
        ::ShowCaret(m_hwndFocus);
        m_hwndFocus = nullptr;
    }
    Redraw();
    // The forced-expanded state is reset only after the last tracked bar has left.
    if (pMouseManager->GetTrackedCount() == 0)
        pMouseManager->SetForceExpanded(FALSE);
    // A bar that holds the focus passes it to the next tab stop of its parent.
    if (m_hWnd && ::GetFocus() == m_hWnd) {
        if (HWND hwndParent = ::GetParent(m_hWnd))
            if (HWND hwndNext = ::GetNextDlgTabItem(hwndParent, m_hWnd, FALSE))
                ::SetFocus(hwndNext);
    }
    return TRUE;
}

BOOL CXTPCommandBar::SetSelected(int nSelected, BOOL bKeyboard)
{
    if (nSelected == m_nSelected || !::IsWindow(m_hWnd))
        return FALSE;
    // Valid values run from -1 (no selection) to GetControlCount()-1; anything else returns FALSE
    // with nothing changed.
    if (nSelected < -1 || nSelected >= GetControlCount())
        return FALSE;
    m_bSelectedByKeyboard = bKeyboard;
    LockRedraw();
    // m_nSelected is cleared before the old control is told, so its handler sees a bar with
    // nothing selected.
    if (CXTPControl* pOld = GetControl(m_nSelected)) {
        m_nSelected = -1;
        pOld->OnSetSelected(0);
    }
    m_nSelected = nSelected;
    if (CXTPControl* pNew = GetControl(nSelected)) {
        if (bKeyboard)
            NotifyKeyboardFocus(nSelected);
        // The control learns how it was chosen: 2 for keyboard, 1 for mouse, 0 when it loses the
        // selection.
        pNew->OnSetSelected(bKeyboard ? 2 : 1);
        XTPMouseManager()->SetSelectedBar(this);
        // Only a mouse selection starts the hover timer; clearing the selection stops it.
        if (!bKeyboard)
            SetTimer(XTP_TID_HOVER, s_nHoverDelay, nullptr);
    } else {
        KillTimer(XTP_TID_HOVER);
    }
    m_dwPendingFlags |= XTP_PENDING_REDRAW;
    UnlockRedraw();
    return TRUE;
}

BOOL CXTPCommandBar::SetPopuped(int nPopuped, BOOL bKeyboard)
{
    if (nPopuped == m_nPopuped)
        return FALSE;
    LockRedraw();
    // The old popup is closed first, with m_nPopuped reset before OnSetPopup(FALSE).
    if (m_nPopuped != -1) {
        CXTPControl* pOld = GetControl(m_nPopuped);
        m_nPopuped = -1;
        if (pOld)
            pOld->OnSetPopup(FALSE);
    }
    if (nPopuped != -1) {
        CXTPControl* pControl = GetControl(nPopuped);
        // Only an enabled CXTPControlPopup opens; otherwise the old popup stays closed and FALSE
        // is returned.
        if (!pControl || !pControl->IsKindOf(RUNTIME_CLASS(CXTPControlPopup)) || !pControl->GetEnabled()) {
            UnlockRedraw();
            return FALSE;
        }
        m_nPopuped = nPopuped;
        SetTrackingMode(2, FALSE, bKeyboard);
        SetSelected(nPopuped, bKeyboard);
        pControl->OnSetPopup(TRUE);
        CXTPCommandBars* pCommandBars = GetCommandBars();
        if (pCommandBars && pCommandBars->GetOptions()->bShowFullAfterDelay)
            SetTimer(XTP_TID_EXPANDED_POPUP, s_nExpandDelay, nullptr);
    }
    m_dwPendingFlags |= XTP_PENDING_REDRAW;
    UnlockRedraw();
    return TRUE;
}

void CXTPCommandBar::OnTimer(UINT_PTR nIDEvent)
{
    // Both timers are one-shot: each is killed before its handler runs.
    if (nIDEvent == XTP_TID_HOVER) {
        KillTimer(XTP_TID_HOVER);
        if (CXTPControl* pControl = GetControl(m_nSelected))
            pControl->OnMouseHover();
        return;
    }
    if (nIDEvent == XTP_TID_EXPANDED_POPUP) {
        KillTimer(XTP_TID_EXPANDED_POPUP);
        auto* pControl = DYNAMIC_DOWNCAST(CXTPControlPopup, GetControl(m_nSelected));
        CXTPCommandBars* pCommandBars = GetCommandBars();
        // After the delay the popup expands only if the selected control is still an open popup
        // and the option is still on.
        if (pControl && pControl->GetPopuped() && pCommandBars && pCommandBars->GetOptions()->bShowFullAfterDelay)
            pControl->ExpandCommandBar();
        return;
    }
    Default();
}

void CXTPCommandBar::OnMouseMove(UINT, CPoint point)
{
    CXTPMouseManager* pMouseManager = XTPMouseManager();
    // A toolbar of an application in the background shows no hot item.
    if (!m_bTracking && m_barPosition != xtpBarPopup && !CXTPMouseManager::IsTopParentActive(m_hWnd))
        return;
    // While other bars are tracked, only a tracked bar reacts to the mouse.
    if (pMouseManager->GetTrackedCount() > 0 && !pMouseManager->IsTracked(this))
        return;
    if (pMouseManager->IsTrackingLocked() || IsCustomizeMode())
        return;
    // A tracked toolbar, or a popup bar with an open popup or a keyboard selection, keeps its
    // selection when the mouse is off every control; otherwise the selection is cleared.
    int nHot = -1;
    if (m_bTracking && (m_barPosition != xtpBarPopup || m_nPopuped != -1 || m_bSelectedByKeyboard))
        nHot = m_nSelected;
    // Every control is checked, so where rectangles overlap the last one wins; TrackMouseLeave
    // asks for the WM_MOUSELEAVE that OnMouseLeave handles.
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        if (pControl->IsVisible() && pControl->GetRect().PtInRect(point)) {
            nHot = i;
            pMouseManager->TrackMouseLeave(m_hWnd);
            pControl->OnMouseMove(point);
        }
    }
    SetSelected(nHot, FALSE);
}

BOOL CXTPCommandBar::ClearsSelectionOnLeave() const
{
    CXTPMouseManager* pMouseManager = XTPMouseManager();
    // The highlight is kept while tracking is locked or any bar is tracked.
    if (pMouseManager->IsTrackingLocked() || pMouseManager->GetTrackedCount() > 0)
        return FALSE;
    return !m_bTracking || (m_barPosition == xtpBarPopup && m_nPopuped == -1);
}

LRESULT CXTPCommandBar::OnMouseLeave(WPARAM, LPARAM)
{
    if (ClearsSelectionOnLeave())
        SetSelected(-1);
    return 0;
}

void CXTPCommandBar::OnNcMouseMove(UINT, CPoint)
{
    if (ClearsSelectionOnLeave())
        SetSelected(-1);
    Default();
}

int CXTPCommandBar::OnHookMessage(HWND, UINT nMessage, WPARAM& wParam, LPARAM&, LRESULT&)
{
    // Only key presses during tracking are handled; a 0 result lets the message pass on.
    if (m_bTracking && nMessage == WM_KEYDOWN)
        return OnKeyDown(static_cast<UINT>(wParam));
    return 0;
}

BOOL CXTPCommandBar::OnKeyDown(UINT nChar)
{
    if (IsCustomizeMode())
        return FALSE;
    // Tab and Enter are handled before the keyboard control, so it never sees them.
    if (nChar == VK_TAB)
        return ProcessSpecialKey(::GetKeyState(VK_SHIFT) < 0 ? xtpKeyPrev : xtpKeyNext);
    if (nChar == VK_RETURN)
        return ProcessSpecialKey(xtpKeyReturn);
    if (m_pKeyboardControl) {
        BOOL bResult = m_pKeyboardControl->OnHookKeyDown(nChar, 0);
        // The keyboard control ends the handling only by returning 1 or 2.
        if (bResult == 1 || bResult == 2)
            return bResult;
    }
    // Horizontal bars step with Left and Right and open with Down; vertical bars step with Up and
    // Down and open with Right; right-to-left layout swaps Left and Right.
    const BOOL bHorz = IsHorizontalPosition(m_barPosition);
    const BOOL bRTL = IsLayoutRTL();
    switch (nChar) {
    case VK_ESCAPE:
        return ProcessSpecialKey(xtpKeyEscape);
    case VK_END:
        return ProcessSpecialKey(xtpKeyEnd);
    case VK_HOME:
        return ProcessSpecialKey(xtpKeyHome);
    case VK_LEFT:
        if (bHorz)
            return ProcessSpecialKey(bRTL ? xtpKeyNext : xtpKeyPrev);
        return ProcessSpecialKey(bRTL ? xtpKeyPopup : xtpKeyBack);
    case VK_UP:
        return ProcessSpecialKey(bHorz ? xtpKeyBack : xtpKeyPrev);
    case VK_RIGHT:
        if (bHorz)
            return ProcessSpecialKey(bRTL ? xtpKeyPrev : xtpKeyNext);
        return ProcessSpecialKey(bRTL ? xtpKeyBack : xtpKeyPopup);
    case VK_DOWN:
        return ProcessSpecialKey(bHorz ? xtpKeyPopup : xtpKeyNext);
    default:
        break;
    }
    // Keys without a character (Shift, Ctrl, function keys) are taken quietly.
    UINT nCharacter = ::MapVirtualKeyA(nChar, 2);
    if (nCharacter == 0)
        return TRUE;
    BOOL bMore = FALSE;
    // With Ctrl held no accelerator is searched, so the key only beeps.
    int nIndex = ::GetKeyState(VK_CONTROL) < 0
                     ? -1
                     : FindAccel(CXTPShortcutManager::ToUpper(static_cast<char>(nCharacter)), &bMore);
    if (nIndex == -1) {
        ::MessageBeep(0);
        return TRUE;
    }
    SetSelected(nIndex, TRUE);
    // A unique match is clicked at once; with several matches the key only moves the selection, so
    // pressing it again steps to the next one.
    if (!bMore)
        if (CXTPControl* pControl = GetControl(nIndex))
            pControl->OnClick(TRUE, CPoint(0, 0));
    return TRUE;
}

BOOL CXTPCommandBar::ProcessSpecialKey(int nKey)
{
    switch (nKey) {
    case xtpKeyNext:
    case xtpKeyPrev:
    case xtpKeyHome:
    case xtpKeyEnd: {
        // Home walks forward from -1 and End backward from the count, so each lands on the first
        // or last control the keyboard walk reaches.
        int nStart = nKey == xtpKeyHome ? -1 : nKey == xtpKeyEnd ? GetControlCount() : m_nSelected;
        int nStep = (nKey == xtpKeyNext || nKey == xtpKeyHome) ? +1 : -1;
        SetSelected(m_pControls->GetNext(nStart, nStep, TRUE, FALSE, TRUE), TRUE);
        return TRUE;
    }
    case xtpKeyBack:
        // Back only closes an open popup; otherwise FALSE leaves the key to others.
        if (m_nPopuped == -1)
            return FALSE;
        SetPopuped(-1);
        SetTrackingMode(1, FALSE, FALSE);
        return TRUE;
    case xtpKeyPopup: {
        CXTPControl* pControl = GetControl(m_nSelected);
        // Nothing happens when no control is selected or the selected one is already open.
        if (!pControl || m_nPopuped == m_nSelected)
            return FALSE;
        pControl->OnSetSelected(2);
        return SetPopuped(m_nSelected, FALSE);
    }
    case xtpKeyEscape:
        // Escape puts the parent bar back in tracking mode 1 and ends tracking here, clearing the
        // selection.
        if (CXTPCommandBar* pParent = GetParentCommandBar())
            pParent->SetTrackingMode(1, FALSE, FALSE);
        SetTrackingMode(0, TRUE, FALSE);
        return TRUE;
    case xtpKeyReturn:
        if (CXTPControl* pControl = GetControl(m_nSelected)) {
            pControl->OnSetSelected(2);
            pControl->OnClick(TRUE, CPoint(0, 0));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

int CXTPCommandBar::FindAccel(int chAccel, BOOL* pbMoreThanOne)
{
    BOOL bMore = FALSE;
    const int nCount = GetControlCount();
    const char chKey = CXTPShortcutManager::ToUpper(static_cast<char>(chAccel));
    int nAmpersand = -1, nFirstLetter = -1;
    BOOL bMoreFirstLetter = FALSE;
    // The search starts after the selection and wraps: with 5 controls and m_nSelected 2 it visits
    // 3, 4, 0, 1, 2; with -1 it starts at 0; an empty bar gives -1.
    for (int k = 1; k <= nCount; ++k) {
        const int nIndex = (m_nSelected + k + nCount) % nCount;
        CXTPControl* pControl = GetControl(nIndex);
        // The controls a keyboard walk reaches: hidden ones (rarely used
        // ones too) are not, scrolled-out ones are.
        if (!pControl || (pControl->GetHideFlags() & ~static_cast<DWORD>(xtpHideScroll)) ||
            (pControl->GetFlags() & xtpFlagSkipFocus))
            continue;
        const CString strCaption = pControl->GetCaption();
        const int nAmp = strCaption.Find('&');
        // A character after an ampersand is the accelerator; a caption ending in '&' falls back to
        // its first letter.
        if (nAmp >= 0 && nAmp < strCaption.GetLength() - 1) {
            if (CXTPShortcutManager::ToUpper(strCaption[nAmp + 1]) != chKey)
                continue;
            // A second ampersand match stops the search and reports more than one.
            if (nAmpersand != -1) {
                bMore = TRUE;
                break;
            }
            nAmpersand = nIndex;
        } else if (!strCaption.IsEmpty() && CXTPShortcutManager::ToUpper(strCaption[0]) == chKey) {
            if (nFirstLetter == -1)
                nFirstLetter = nIndex;
            else
                bMoreFirstLetter = TRUE;
        }
    }
    // First-letter matches count only when no ampersand match was found.
    if (nAmpersand == -1 && nFirstLetter != -1)
        bMore = bMoreFirstLetter;
    if (pbMoreThanOne)
        *pbMoreThanOne = bMore;
    return nAmpersand != -1 ? nAmpersand : nFirstLetter;
}
