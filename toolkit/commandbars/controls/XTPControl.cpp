/*
 * Implements the base command-bar control: its ids, texts, hide flags and state, and the lookup of
 * the paint manager, image manager and command bars through the parent bar, then the owning
 * collection, then the global instance. Executing writes to the root bar's return slot or sends a
 * notification, then WM_COMMAND, to the parent's command target. ClickToolBarButton runs its own
 * capture loop for a press. CXTPControlCmdUI applies update-UI calls to the control at an index in
 * a bar.
 */
#include "toolkit/commandbars/controls/XTPControl.h"

#include "platform/mfc/Archive.h"

#include "platform/mfc/Wnd.h"
#include "platform/win/Capture.h"
#include "platform/win/Input.h"
#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/services/XTPResourceManager.h"
#include "toolkit/commandbars/services/XTPSoundManager.h"

IMPLEMENT_SERIAL(CXTPControl, CCmdTarget, VERSIONABLE_SCHEMA | 8)

CXTPControl::CXTPControl()
{
    m_rcRow.SetRectEmpty();
    m_rcControl.SetRectEmpty();
}

CXTPControl::~CXTPControl() = default;

CString CXTPControl::GetTooltip(LPPOINT, LPRECT, int*) const
{
    return m_strTooltipText;
}

void CXTPControl::SetBeginGroup(BOOL bBeginGroup)
{
    m_bBeginGroup = bBeginGroup;
    DelayLayoutParent();
}

void CXTPControl::SetEnabled(BOOL bEnabled)
{
    if (m_bEnabled == bEnabled)
        return;
    m_bEnabled = bEnabled;
    RedrawParent();
}

BOOL CXTPControl::Compare(CXTPControl* pOther)
{
    if (!pOther)
        return FALSE;
    // Hide flags are compared only through the customize-hidden bit; a null other control never
    // compares equal.
    return GetStyle() == pOther->GetStyle() && m_controlType == pOther->m_controlType && m_nId == pOther->m_nId &&
           m_bBeginGroup == pOther->m_bBeginGroup && GetIconId() == pOther->GetIconId() &&
           m_strCaption == pOther->m_strCaption && m_strTooltipText == pOther->m_strTooltipText &&
           m_strDescriptionText == pOther->m_strDescriptionText &&
           m_strCustomCaption == pOther->m_strCustomCaption && m_buttonCustomStyle == pOther->m_buttonCustomStyle &&
           m_strParameter == pOther->m_strParameter &&
           ((m_dwHideFlags & xtpHideCustomize) != 0) == ((pOther->m_dwHideFlags & xtpHideCustomize) != 0);
}

void CXTPControl::OnExecute()
{
    XTPSoundManager()->PlaySystemSound(xtpSoundMenuCommand);
    m_bPressed = 2;

    CXTPCommandBar* pParent = m_pParent;
    CXTPCommandBar* pRoot = pParent ? pParent->GetRootParent() : nullptr;
    // When the root bar has a return slot, tracking ends, the id is stored there and nothing is
    // sent.
    if (pRoot && pRoot->GetReturnCmd()) {
        XTPMouseManager()->SendTrackLost();
        *pRoot->GetReturnCmd() = static_cast<UINT>(m_nId);
        return;
    }
    // Usage is recorded for this id and also for the popup control that opened the parent popup
    // bar.
    if (CXTPCommandBars* pCommandBars = GetCommandBars()) {
        if (m_nId != 0)
            pCommandBars->SetCommandUsed(static_cast<UINT>(m_nId));
        auto* pPopupBar = DYNAMIC_DOWNCAST(CXTPPopupBar, pParent);
        if (pPopupBar && pPopupBar->GetControlPopup() && pPopupBar->GetControlPopup()->GetID() != 0)
            pCommandBars->SetCommandUsed(static_cast<UINT>(pPopupBar->GetControlPopup()->GetID()));
    }
    // Found before the menus close: a closed submenu no longer knows its parent.
    CWnd* pTarget = pParent ? pParent->GetCommandTarget() : nullptr;
    if (m_bCloseSubMenuOnClick)
        XTPMouseManager()->SendTrackLost();
    if (m_nId == 0 || !pParent)
        return;

    // The handlers may remove this control or its bar.
    InternalAddRef();
    pParent->InternalAddRef();
    if (pTarget && ::IsWindow(pTarget->m_hWnd)) {
        BarControlNotifyInfo info{{nullptr, static_cast<UINT_PTR>(m_nId), CBN_XTP_EXECUTE}, this};
        // WM_COMMAND is sent only when the notification returns 0.
        if (pTarget->SendMessage(WM_BAR_CONTROL_NOTIFY, static_cast<WPARAM>(m_nId),
                                 reinterpret_cast<LPARAM>(&info)) == 0)
            pTarget->SendMessage(WM_COMMAND, static_cast<WPARAM>(m_nId), 0);
    }
    if (!m_bCloseSubMenuOnClick) {
        // A toggled item shows its new state while the menu stays open.
        pParent->OnUpdateCmdUI(FALSE, FALSE);
        if (::IsWindow(pParent->m_hWnd))
            pParent->Invalidate(FALSE);
    }
    pParent->InternalRelease();
    InternalRelease();
}

CSize CXTPControl::GetSize(CDC* pDC)
{
    CXTPPaintManager* pPaintManager = GetPaintManager();
    return pPaintManager ? pPaintManager->DrawControl(pDC, this, FALSE) : CSize(0, 0);
}

void CXTPControl::Draw(CDC* pDC)
{
    if (CXTPPaintManager* pPaintManager = GetPaintManager())
        pPaintManager->DrawControl(pDC, this, TRUE);
}

// Id 0 means no image. The image manager comes from the parent bar, then the command bars, then
// the global one.
CXTPImageManagerIcon* CXTPControl::GetImage(int nWidth) const
{
    const int nId = GetIconId();
    if (nId == 0)
        return nullptr;
    CXTPImageManager* pImageManager = nullptr;
    if (m_pParent)
        pImageManager = m_pParent->GetImageManager();
    else if (CXTPCommandBars* pCommandBars = GetCommandBars())
        pImageManager = pCommandBars->GetImageManager();
    else
        pImageManager = XTPImageManager();
    return pImageManager ? pImageManager->GetImage(static_cast<UINT>(nId), nWidth) : nullptr;
}

// Copies the flat settings only: the parent, index, rect and selection are left as they are, and
// the second argument is not used.
void CXTPControl::Copy(CXTPControl* pControl, BOOL)
{
    m_nId = pControl->m_nId;
    m_nTag = pControl->m_nTag;
    m_dwFlags = pControl->m_dwFlags;
    m_controlType = pControl->m_controlType;
    m_strCaption = pControl->m_strCaption;
    m_strShortcutText = pControl->m_strShortcutText;
    m_strShortcutTextAuto = pControl->m_strShortcutTextAuto;
    m_strTooltipText = pControl->m_strTooltipText;
    m_strDescriptionText = pControl->m_strDescriptionText;
    m_strParameter = pControl->m_strParameter;
    m_nCustomIconId = pControl->m_nCustomIconId;
    m_nIconId = pControl->m_nIconId;
    m_bTemporary = pControl->m_bTemporary;
    m_strCustomCaption = pControl->m_strCustomCaption;
    m_strCategory = pControl->m_strCategory;
    m_dwHideFlags = pControl->m_dwHideFlags;
    m_bDefaultItem = pControl->m_bDefaultItem;
    m_bEnabled = pControl->m_bEnabled;
    m_bChecked = pControl->m_bChecked;
    m_buttonCustomStyle = pControl->m_buttonCustomStyle;
    m_buttonStyle = pControl->m_buttonStyle;
    m_bBeginGroup = pControl->m_bBeginGroup;
    m_bKeepWithNext = pControl->m_bKeepWithNext;
    m_bCloseSubMenuOnClick = pControl->m_bCloseSubMenuOnClick;
    m_mapDocTemplatesAssigned = pControl->m_mapDocTemplatesAssigned;
    m_mapDocTemplatesExcluded = pControl->m_mapDocTemplatesExcluded;
}

CXTPControl* CXTPControl::Clone(BOOL bRecursive)
{
    // Creates an object of the same runtime class, so subclasses clone as themselves; returns null
    // if creation fails.
    auto* pControl = static_cast<CXTPControl*>(GetRuntimeClass()->CreateObject());
    if (!pControl)
        return nullptr;
    pControl->Copy(this, bRecursive);
    return pControl;
}

BOOL CXTPControl::OnLButtonDblClk(CPoint point)
{
    // A double click is handled as a single click.
    OnClick(FALSE, point);
    return TRUE;
}

void CXTPControl::OnMouseHover()
{
    CXTPCommandBar* pParent = m_pParent;
    if (!pParent || pParent->GetPopupedIndex() == -1)
        return;
    // Hovering while another popup is open closes it. A non-popup bar in tracking mode 2 then
    // leaves tracking once nothing is popped up.
    pParent->SetPopuped(-1);
    if (pParent->GetPopupedIndex() == -1 && pParent->GetTrackingMode() == 2 &&
        pParent->GetType() != xtpBarTypePopup)
        pParent->SetTrackingMode(0, TRUE, FALSE);
}

BOOL CXTPControl::OnSetSelected(int bSelected)
{
    // Returns FALSE when the state does not change, so callers can skip a repaint.
    if (bSelected == m_bSelected)
        return FALSE;
    // A keyboard selection closes another control's popup, never the one
    // this control is opening.
    if (bSelected == 2 && m_pParent && m_pParent->GetPopupedIndex() != m_nIndex)
        m_pParent->SetPopuped(-1);
    m_bSelected = bSelected;
    if (m_pParent) {
        m_pParent->OnControlSelected(bSelected, this);
        if (::IsWindow(m_pParent->m_hWnd))
            m_pParent->DelayRedraw();
    }
    return TRUE;
}

void CXTPControl::OnCustomizeDragOver(CXTPControl*, CPoint)
{
    if (m_pParent) {
        m_pParent->SetPopuped(-1);
        m_pParent->SetSelected(-1);
    }
}

void CXTPControl::SetID(int nID)
{
    // The prompt for the new id is loaded only when the id changes and the caption is empty, and
    // then it also sets the caption.
    if (m_nId != nID && m_strCaption.IsEmpty()) {
        CString strPrompt;
        if (XTPGetResourceManager()->LoadString(&strPrompt, static_cast<UINT>(nID)))
            SetPrompt(strPrompt);
    }
    m_nId = nID;
}

void CXTPControl::SetPrompt(LPCTSTR lpszPrompt)
{
    const CString strPrompt(lpszPrompt ? lpszPrompt : "");
    if (strPrompt.IsEmpty())
        return;
    // For example, "Save file\nSave" gives the description "Save file" and the tooltip and caption
    // "Save". Without a newline all three get the whole text, and an empty or null prompt changes
    // nothing.
    const int nBreak = strPrompt.Find('\n');
    if (nBreak >= 0) {
        m_strDescriptionText = strPrompt.Left(nBreak);
        m_strTooltipText = strPrompt.Mid(nBreak + 1);
    } else {
        m_strDescriptionText = strPrompt;
        m_strTooltipText = strPrompt;
    }
    m_strCaption = m_strTooltipText;
}

void CXTPControl::SetCaption(LPCTSTR lpszCaption)
{
    CString strCaption(lpszCaption ? lpszCaption : "");
    // For example, "Copy\tCtrl+C" stores "Ctrl+C" as the automatic shortcut and "Copy" as the
    // caption. The shortcut is stored even when the caption is unchanged, and layout is delayed
    // only on a caption change.
    const int nTab = strCaption.Find('\t');
    if (nTab >= 0) {
        m_strShortcutTextAuto = strCaption.Mid(nTab + 1);
        strCaption = strCaption.Left(nTab);
    }
    if (m_strCaption != strCaption) {
        m_strCaption = strCaption;
        DelayLayoutParent();
    }
}

BOOL CXTPControl::SetHideFlag(DWORD dwFlag, BOOL bSet)
{
    const DWORD dwFlags = bSet ? (m_dwHideFlags | dwFlag) : (m_dwHideFlags & ~dwFlag);
    // Returns TRUE only when the flags actually change.
    if (dwFlags == m_dwHideFlags)
        return FALSE;
    SetHideFlags(dwFlags);
    return TRUE;
}

void CXTPControl::SetRarelyUsed(BOOL bRarelyUsed)
{
    m_bRarelyUsed = bRarelyUsed;
    // Becoming frequently used also clears any hiding by the expand feature.
    if (!bRarelyUsed)
        SetHideFlag(xtpHideExpand, FALSE);
}

void CXTPControl::SetDefaultItem(BOOL bDefault)
{
    if (m_bDefaultItem == bDefault)
        return;
    m_bDefaultItem = bDefault;
    DelayLayoutParent();
}

void CXTPControl::SetChecked(int nChecked)
{
    // No redraw here; CXTPControlCmdUI::SetCheck redraws when it changes the state.
    m_bChecked = nChecked;
}

CXTPPaintManager* CXTPControl::GetPaintManager() const
{
    if (m_pParent)
        return m_pParent->GetPaintManager();
    if (CXTPCommandBars* pCommandBars = GetCommandBars())
        return pCommandBars->GetPaintManager();
    return XTPPaintManager();
}

CXTPCommandBars* CXTPControl::GetCommandBars() const
{
    if (m_pParent)
        return m_pParent->GetCommandBars();
    return m_pControls ? m_pControls->GetCommandBars() : nullptr;
}

BOOL CXTPControl::IsCustomizeMode() const
{
    return m_pParent ? m_pParent->IsCustomizeMode() : FALSE;
}

BOOL CXTPControl::IsCursorOver() const
{
    if (!m_pParent)
        return FALSE;
    CPoint pt;
    ::GetCursorPos(&pt);
    // m_rcControl is in the parent bar's client coordinates.
    m_pParent->ScreenToClient(&pt);
    return m_rcControl.PtInRect(pt);
}

void CXTPControl::DelayLayoutParent()
{
    // Only marks the layout as pending; nothing is laid out here.
    if (m_pParent)
        m_pParent->m_dwPendingFlags |= XTP_PENDING_LAYOUT;
}

void CXTPControl::RedrawParent()
{
    if (m_pParent && ::IsWindow(m_pParent->m_hWnd))
        m_pParent->DelayRedraw();
}

void CXTPControl::InvalidateParent()
{
    if (m_pParent && ::IsWindow(m_pParent->m_hWnd))
        m_pParent->Invalidate(FALSE);
}

// Runs a press modally. The bar captures the mouse, the pressed look follows the cursor in and out
// of the active rect, and releasing the button decides whether the command runs. An empty rect
// means the control's own rect.
void CXTPControl::ClickToolBarButton(CRect rcActiveRect)
{
    CXTPCommandBar* pParent = m_pParent;
    if (!pParent || !::IsWindow(pParent->m_hWnd))
        return;
    if (rcActiveRect.IsRectEmpty())
        rcActiveRect = m_rcControl;

    InternalAddRef();
    pParent->InternalAddRef();
    pParent->SetSelected(m_nIndex, FALSE);
    m_bPressed = 1;
    pParent->Invalidate(FALSE);
    pParent->SetCapture();

    BOOL bRun = FALSE;
    MSG msg;
    // The loop ends when the capture is lost, on quit or error, or on button up.
    while (::GetCapture() == pParent->m_hWnd) {
        const BOOL bGot = ::GetMessageA(&msg, nullptr, 0, 0);
        if (bGot <= 0) {
            // Quitting ends the press; the loop that owns the quit sees it.
            if (bGot == 0)
                ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == WM_LBUTTONUP) {
            const CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            // The command runs only if the control is still selected and the release is inside the
            // active rect, or is reported at (0,0).
            bRun = m_bSelected && ((pt.x == 0 && pt.y == 0) || rcActiveRect.PtInRect(pt));
            break;
        }
        // Moves over the bar are handled here rather than dispatched. The selected state becomes 1
        // inside the rect and 0 outside.
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == pParent->m_hWnd) {
            const CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            if (OnSetSelected(rcActiveRect.PtInRect(pt)))
                pParent->Invalidate(FALSE);
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }

    if (::GetCapture() == pParent->m_hWnd)
        ::ReleaseCapture();
    // Moving off the control cleared its state but not the bar's selection.
    if (pParent->GetSelectedIndex() == m_nIndex)
        pParent->SetSelected(-1, FALSE);
    m_bSelected = 0;
    m_bPressed = 0;
    pParent->DelayRedraw();
    // The command runs only after the capture is released and the press state is cleared, with
    // both references still held.
    if (bRun)
        OnExecute();
    pParent->InternalRelease();
    InternalRelease();
}

CXTPControl* CXTPControlCmdUI::Control() const
{
    // Looks the control up by m_nIndex each time; with no bar there is none.
    return m_pBar ? m_pBar->GetControl(static_cast<int>(m_nIndex)) : nullptr;
}

void CXTPControlCmdUI::Enable(BOOL bOn)
{
    // The enable change is recorded even when no control is found.
    m_bEnableChanged = TRUE;
    if (CXTPControl* pControl = Control())
        pControl->SetEnabled(bOn);
}

void CXTPControlCmdUI::SetCheck(int nCheck)
{
    CXTPControl* pControl = Control();
    // Redraws only when the check state changes.
    if (pControl && pControl->GetChecked() != nCheck) {
        pControl->SetChecked(nCheck);
        pControl->RedrawParent();
    }
}

void CXTPControlCmdUI::SetText(LPCTSTR lpszText)
{
    if (CXTPControl* pControl = Control())
        pControl->SetCaption(lpszText);
}
