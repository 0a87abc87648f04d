/*
 * Shows a command bar as this control's popup, holding one counted reference to that bar.
 * SetCommandBar takes the new bar's reference before it drops the old one, and clears any
 * back-link the old popup bar has to this control. The mouse and keyboard handlers look at the
 * control type and at whether the parent is a popup bar. From those they decide whether input runs
 * the command, opens the popup through the parent's SetPopuped, or closes it. The parent then
 * calls OnSetPopup, which shows or hides the bar and records m_bPopup. Copy and Compare extend the
 * button versions with the bar, which Copy either clones or shares.
 */
#include "toolkit/commandbars/controls/XTPControlPopup.h"

#include "platform/mfc/Archive.h"

#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/themes/XTPShadowManager.h"

IMPLEMENT_SERIAL(CXTPControlPopup, CXTPControlButton, VERSIONABLE_SCHEMA | 8)

CXTPControlPopup::~CXTPControlPopup()
{
    // Releasing through SetCommandBar also clears a popup bar's link back to this control, so that
    // bar does not keep pointing at a destroyed control.
    SetCommandBar(nullptr);
}

// Only the type differs from a default-constructed control; no bar is attached yet.
CXTPControlPopup* CXTPControlPopup::CreateControlPopup(int controlType)
{
    auto* pControl = new CXTPControlPopup;
    pControl->m_controlType = controlType;
    return pControl;
}

void CXTPControlPopup::SetCommandBar(CXTPCommandBar* pBar)
{
    // The new bar is referenced before the old one is released, so passing the bar already held
    // never lets its count reach zero in between.
    if (pBar)
        pBar->InternalAddRef();
    if (m_pCommandBar) {
        // Only a popup bar whose owning control is this one loses its link; a bar shared with
        // another control keeps that control as its owner.
        auto* pPopupBar = DYNAMIC_DOWNCAST(CXTPPopupBar, m_pCommandBar);
        if (pPopupBar && pPopupBar->GetControlPopup() == this)
            pPopupBar->SetControlPopup(nullptr);
        m_pCommandBar->InternalRelease();
    }
    m_pCommandBar = pBar;
}

void CXTPControlPopup::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControlButton::Copy(pControl, bRecursive);
    // A source that is not a popup stops after the button fields and leaves this control's bar
    // unchanged.
    auto* pPopup = DYNAMIC_DOWNCAST(CXTPControlPopup, pControl);
    if (!pPopup)
        return;
    CXTPCommandBar* pBar = pPopup->GetCommandBar();
    // A recursive copy gets its own deep clone of the bar; otherwise both controls reference the
    // same bar.
    if (bRecursive && pBar) {
        CXTPCommandBar* pClone = pBar->Clone(TRUE);
        SetCommandBar(pClone);
        // SetCommandBar has taken its own reference, so the clone's creation reference is dropped
        // and the control's reference is the only one left.
        if (pClone)
            pClone->InternalRelease();
    } else {
        SetCommandBar(pBar);
    }
}

BOOL CXTPControlPopup::Compare(CXTPControl* pOther)
{
    if (!CXTPControlButton::Compare(pOther))
        return FALSE;
    auto* pPopup = DYNAMIC_DOWNCAST(CXTPControlPopup, pOther);
    if (!pPopup)
        return FALSE;
    CXTPCommandBar* pMine = m_pCommandBar;
    CXTPCommandBar* pTheirs = pPopup->GetCommandBar();
    // A missing bar on either side, or one bar shared by both, counts as equal; only two distinct
    // bars have their control lists compared.
    if (!pMine || !pTheirs || pMine == pTheirs)
        return TRUE;
    return pMine->GetControls()->Compare(pTheirs->GetControls());
}

namespace {

// The arrow part of a split button: in a popup, and on any other bar.
constexpr int kSplitArrowInPopup = 20;
constexpr int kSplitArrowOnBar = 11;

// Null counts as not a popup bar, so callers can pass m_pParent without checking it.
BOOL IsPopupBar(CXTPCommandBar* pBar)
{
    return pBar && pBar->GetType() == xtpBarTypePopup;
}

} // namespace

// m_bPopup is recorded even when there is no bar, in which case FALSE is returned.
BOOL CXTPControlPopup::OnSetPopup(BOOL bPopup)
{
    m_bPopup = bPopup;
    if (!m_pCommandBar)
        return FALSE;
    if (bPopup) {
        // A bar that is already tracking is left alone, so a repeated call does not pop it up
        // twice.
        if (m_pCommandBar->GetTrackingMode())
            return TRUE;
        m_pCommandBar->Popup(this, m_bSelected == 2);
        UpdateShadow();
        return TRUE;
    }
    // Hiding ends the bar's tracking and schedules a redraw of the parent, but only while the
    // parent's window still exists.
    m_pCommandBar->SetTrackingMode(FALSE, TRUE, FALSE);
    if (m_pParent && ::IsWindow(m_pParent->m_hWnd))
        m_pParent->DelayRedraw();
    return TRUE;
}

void CXTPControlPopup::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (!m_bEnabled || !m_pParent)
        return;
    CXTPCommandBars* pCommandBars = GetCommandBars();
    const BOOL bCustomize = IsCustomizeMode();
    if (bCustomize && pCommandBars)
        pCommandBars->SetDragControl(this);
    // The branches are tried in order: a re-click on an open popup outside a popup bar, a split
    // button inside a popup bar, a split button on any other bar, and finally opening the popup.
    const BOOL bInPopup = IsPopupBar(m_pParent);
    if (m_bPopup && !bInPopup) {
        // A menu title or drop-down clicked again closes its popup.
        m_pParent->SetTrackingMode(FALSE, FALSE, FALSE);
    } else if (!bCustomize && m_controlType == xtpControlSplitButtonPopup && bInPopup &&
               (bKeyboard || pt.x - m_rcControl.left < m_rcControl.Width() - kSplitArrowInPopup)) {
        // In a popup bar, a keyboard press or a click on a split button's left part runs the
        // command instead of opening the submenu. For example, a 120-pixel control clicked 90
        // pixels in is within its first 100 pixels.
        if (bKeyboard) {
            OnExecute();
            return;
        }
        // The command runs on the release.
        m_pParent->KillTimer(XTP_TID_HOVER);
        return;
    } else if (!bCustomize && m_controlType == xtpControlSplitButtonPopup && !bInPopup && !bKeyboard &&
               pt.x - m_rcControl.left < m_rcControl.Width() - kSplitArrowOnBar) {
        // On a toolbar, a click left of the arrow presses only the button part, using the
        // control's rectangle with the arrow's width cut off.
        CRect rcButton = m_rcControl;
        rcButton.right -= kSplitArrowOnBar;
        ClickToolBarButton(rcButton);
    } else if (!bCustomize || (m_pCommandBar && m_pCommandBar->IsCustomizable())) {
        // In customize mode the popup opens only when its bar can be customized.
        m_pParent->SetPopuped(m_nIndex, bKeyboard);
    }
    // Drag handling runs after every branch except the early returns, and those returns are only
    // taken outside customize mode.
    if (bCustomize)
        OnCustomizeMouseDown(pt);
}

void CXTPControlPopup::OnLButtonUp(CPoint point)
{
    // Completes the split-button click that OnClick deferred: a release left of the arrow inside a
    // popup bar runs the command.
    if (m_bEnabled && m_controlType == xtpControlSplitButtonPopup && IsPopupBar(m_pParent) &&
        point.x < m_rcControl.right - kSplitArrowInPopup)
        OnExecute();
}

BOOL CXTPControlPopup::OnLButtonDblClk(CPoint point)
{
    // Only plain and button popups with a popup bar handle the double click themselves. A closed
    // popup is first opened by a button-down sent to the parent. The bar's default item then runs
    // or, without one, its hidden items are shown.
    auto* pPopupBar = DYNAMIC_DOWNCAST(CXTPPopupBar, m_pCommandBar);
    if ((m_controlType != xtpControlPopup && m_controlType != xtpControlButtonPopup) || !pPopupBar)
        return CXTPControlButton::OnLButtonDblClk(point);
    if (!m_bPopup && m_pParent)
        m_pParent->OnLButtonDown(0, point);
    if (!m_bPopup)
        return FALSE;
    const int nDefault = pPopupBar->FindDefaultItem(TRUE);
    if (nDefault != -1) {
        pPopupBar->GetControl(nDefault)->OnExecute();
        return TRUE;
    }
    if (pPopupBar->HasHiddenControls()) {
        pPopupBar->ExpandBar();
        return TRUE;
    }
    return FALSE;
}

void CXTPControlPopup::OnMouseHover()
{
    // Hovering opens the popup while the parent is a popup bar or its tracking mode is 2;
    // otherwise the button's hover handling applies.
    if (m_bEnabled && m_pParent && (m_pParent->GetTrackingMode() == 2 || IsPopupBar(m_pParent))) {
        m_pParent->SetPopuped(m_nIndex, FALSE);
        return;
    }
    CXTPControlButton::OnMouseHover();
}

BOOL CXTPControlPopup::OnSetSelected(int bSelected)
{
    if (!CXTPControlButton::OnSetSelected(bSelected))
        return FALSE;
    CXTPCommandBar* pParent = m_pParent;
    if (!pParent)
        return TRUE;
    const BOOL bInPopup = IsPopupBar(pParent);
    // Button and split-button popups outside a popup bar open only when selected with 2 while the
    // parent's tracking mode is 2, and are never closed from here.
    if ((m_controlType == xtpControlButtonPopup || m_controlType == xtpControlSplitButtonPopup) && !bInPopup) {
        if (m_bEnabled && bSelected == 2 && pParent->GetTrackingMode() == 2)
            pParent->SetPopuped(m_nIndex, TRUE);
        return TRUE;
    }
    if (bInPopup)
        return TRUE; // submenus open on hover
    // A plain popup on a tracking bar follows the selection, and losing the selection closes the
    // open popup by passing -1.
    if (m_bEnabled && bSelected && pParent->GetTrackingMode() == 2)
        pParent->SetPopuped(m_nIndex, bSelected == 2);
    else if (!bSelected && m_bPopup)
        pParent->SetPopuped(-1);
    return TRUE;
}

void CXTPControlPopup::AdjustExcludeRect(CRect& rc)
{
    // Side-docked and popup parents make the third argument TRUE; without a parent the position is
    // taken as top.
    const int nPosition = m_pParent ? m_pParent->GetPosition() : xtpBarTop;
    if (CXTPPaintManager* pPaintManager = GetPaintManager())
        pPaintManager->AdjustExcludeRect(
            rc, this, nPosition == xtpBarLeft || nPosition == xtpBarRight || nPosition == xtpBarPopup);
}

void CXTPControlPopup::ExpandCommandBar()
{
    auto* pPopupBar = DYNAMIC_DOWNCAST(CXTPPopupBar, m_pCommandBar);
    // Only an open, plain popup expands its bar.
    if (m_bPopup && pPopupBar && m_controlType == xtpControlPopup)
        pPopupBar->ExpandBar();
}

void CXTPControlPopup::UpdateShadow()
{
    // No shadow is set inside popup bars, for types the paint manager does not treat as popups, or
    // when the bar has shadows turned off.
    if (!m_pParent || m_pParent->GetPosition() == xtpBarPopup || !CXTPPaintManager::IsPopupControlType(m_controlType))
        return;
    auto* pPopupBar = DYNAMIC_DOWNCAST(CXTPPopupBar, m_pCommandBar);
    if (pPopupBar && pPopupBar->GetShowShadow())
        XTPShadowManager()->SetShadow(this);
}
