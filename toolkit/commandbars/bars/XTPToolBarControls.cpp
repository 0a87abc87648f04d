/*
 * Implements three controls that a toolbar adds to itself: the expand chevron, the close button
 * and one line of the option list. The chevron tracks whether any sibling has wrapped off the row.
 * When it opens, it builds a popup that holds those controls and, when options are allowed, an
 * add-or-remove submenu that the command bars fill. The close button hides its toolbar. An option
 * line either toggles the customize-hidden flag of its target control or resets its bar. All three
 * draw through the paint manager's special-control entries, and their sizes are the rects that
 * layout gave them.
 */
#include "toolkit/commandbars/bars/XTPToolBarControls.h"

#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/services/XTPResourceManager.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"
#include "toolkit/res/ToolkitIds.h"

IMPLEMENT_SERIAL(CXTPToolBarExpandButton, CXTPControlPopup, 1)
IMPLEMENT_SERIAL(CXTPToolBarCloseButton, CXTPControlButton, 1)
IMPLEMENT_SERIAL(CXTPToolBarOptionItem, CXTPControlButton, 1)

// The expand chevron ---------------------------------------------------------

CXTPToolBarExpandButton::CXTPToolBarExpandButton()
{
    // A button-popup that opens to the left, is updated manually and cannot be moved.
    m_controlType = xtpControlButtonPopup;
    m_dwFlags = xtpFlagLeftPopup | xtpFlagManualUpdate | xtpFlagNoMovable;
    // The prompt has nothing before its newline, so the description stays empty and both the
    // tooltip and the caption get the text after it.
    SetPrompt("\n工具栏选项");
}

// Every placement rescans the parent. The flag is set only by a sibling whose hide flags are
// exactly xtpHideWrap, so a control that is also hidden for another reason does not count. The
// scan stops at the first match.
void CXTPToolBarExpandButton::SetRect(CRect rcControl)
{
    CXTPControlPopup::SetRect(rcControl);
    m_bHiddenExists = FALSE;
    if (m_pParent)
        for (int i = 0; i < m_pParent->GetControlCount() && !m_bHiddenExists; ++i)
            m_bHiddenExists = m_pParent->GetControl(i)->GetHideFlags() == xtpHideWrap;
}

// No measuring is done here: the size is whatever rect layout last set.
CSize CXTPToolBarExpandButton::GetSize(CDC*)
{
    return m_rcControl.Size();
}

void CXTPToolBarExpandButton::Draw(CDC* pDC)
{
    CXTPPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager || !m_pParent)
        return;
    // A floating bar draws the floating variant without the hidden flag. A docked bar passes
    // m_bHiddenExists so the theme can show that controls wrapped off the row.
    if (m_pParent->GetPosition() == xtpBarFloating)
        pPaintManager->DrawSpecialControl(pDC, xtpButtonExpandFloating, this, m_pParent, TRUE, nullptr);
    else
        pPaintManager->DrawSpecialControl(pDC, xtpButtonExpandToolbar, this, m_pParent, TRUE, &m_bHiddenExists);
}

// Does nothing in customize mode. Otherwise it puts the bar into tracking first, so the popup is
// tracked as a menu bar's would be, then marks this control's index as popped up.
void CXTPToolBarExpandButton::OnClick(BOOL bKeyboard, CPoint)
{
    if (IsCustomizeMode() || !m_pParent)
        return;
    // The bar tracks while the popup is open, as a menu bar does.
    if (!m_pParent->GetTrackingMode())
        m_pParent->SetTrackingMode(TRUE, FALSE, bKeyboard);
    m_pParent->SetPopuped(m_nIndex, bKeyboard);
}

CXTPPopupBar* CXTPToolBarExpandButton::BuildExpandPopup()
{
    // Drops any popup from an earlier opening before a new one is built.
    SetCommandBar(nullptr);
    auto* pBar = DYNAMIC_DOWNCAST(CXTPToolBar, m_pParent);
    if (!pBar)
        return nullptr;
    CXTPCommandBars* pCommandBars = pBar->GetCommandBars();

    CXTPPopupBar* pPopup = nullptr;
    if (CWnd* pSite = pBar->GetSite()) {
        CreateBarInfo info{nullptr, TRUE, TRUE, FALSE, FALSE, nullptr, 0};
        // The site window may supply the popup through WM_CREATE_COMMAND_BAR. Its result is used
        // only when the reply is non-zero and the bar is a CXTPPopupBar; otherwise a popup toolbar
        // is created.
        if (pSite->SendMessage(WM_CREATE_COMMAND_BAR, 0, reinterpret_cast<LPARAM>(&info)) && info.pCommandBar)
            pPopup = DYNAMIC_DOWNCAST(CXTPPopupBar, info.pCommandBar);
    }
    if (!pPopup)
        pPopup = CXTPPopupToolBar::CreatePopupToolBar(pCommandBars);
    pPopup->m_bCustomizable = FALSE;

    // GetHiddenControls is handed the bar and the popup to fill it.
    if (pCommandBars)
        pCommandBars->GetHiddenControls(pBar, pPopup);
    // Without the option list the popup gets a fixed width of 150. With it, an add-or-remove
    // submenu is appended, and it starts a group only when other items come before it: the count
    // already includes the new item.
    if (!ShowsOptions(pCommandBars)) {
        pPopup->SetWidth(150);
    } else {
        CString strCaption;
        XTPGetResourceManager()->LoadString(&strCaption, XTP_IDS_ADDORREMOVE);
        CXTPControl* pItem = pPopup->GetControls()->Add(xtpControlPopup, 0);
        pItem->SetCaption(strCaption);
        if (pPopup->GetControlCount() > 1)
            pItem->SetBeginGroup(TRUE);
        // GetToolbarOptions fills the submenu only when the submenu is a popup bar.
        if (pCommandBars && pItem->GetCommandBar())
            if (auto* pOptions = DYNAMIC_DOWNCAST(CXTPPopupBar, pItem->GetCommandBar()))
                pCommandBars->GetToolbarOptions(pBar, pOptions);
    }
    SetCommandBar(pPopup);
    pPopup->SetControlPopup(this);
    pPopup->InternalRelease();
    return pPopup;
}

BOOL CXTPToolBarExpandButton::ShowsOptions(CXTPCommandBars* pCommandBars)
{
    // True when there are no command bars, when the expand button is always shown, or when
    // customizing is available.
    return !pCommandBars || pCommandBars->GetOptions()->bShowExpandButtonAlways || pCommandBars->IsCustomizeAvail();
}

// Always returns TRUE. If the popup cannot be built or shown, m_bPopup falls back to FALSE so the
// chevron is not left marked as open. Closing ends the popup bar's tracking, and the parent is
// redrawn in both cases.
BOOL CXTPToolBarExpandButton::OnSetPopup(BOOL bPopup)
{
    m_bPopup = bPopup;
    if (bPopup) {
        CXTPPopupBar* pPopup = BuildExpandPopup();
        if (!pPopup || !pPopup->Popup(this, FALSE)) {
            m_bPopup = FALSE;
        }
    } else if (m_pCommandBar) {
        m_pCommandBar->SetTrackingMode(FALSE);
    }
    if (m_pParent)
        m_pParent->Redraw();
    return TRUE;
}

// The close button -------------------------------------------------------------------

CXTPToolBarCloseButton::CXTPToolBarCloseButton()
{
    // Skips keyboard focus, is updated manually and cannot be moved.
    m_dwFlags = xtpFlagSkipFocus | xtpFlagManualUpdate | xtpFlagNoMovable;
    SetPrompt("\n关闭");
}

CSize CXTPToolBarCloseButton::GetSize(CDC*)
{
    return m_rcControl.Size();
}

void CXTPToolBarCloseButton::Draw(CDC* pDC)
{
    if (CXTPPaintManager* pPaintManager = GetPaintManager())
        pPaintManager->DrawSpecialControl(pDC, xtpButtonCloseToolbar, this, m_pParent, TRUE, nullptr);
}

void CXTPToolBarCloseButton::OnExecute()
{
    // Only a CXTPToolBar parent is affected. The bar is hidden rather than destroyed.
    if (auto* pBar = DYNAMIC_DOWNCAST(CXTPToolBar, m_pParent))
        pBar->SetVisible(FALSE);
}

// One line of the option list --------------------------------------------------------

CSize CXTPToolBarOptionItem::GetSize(CDC* pDC)
{
    // The paint manager is probed without drawing. A (0,0) answer means the theme has no special
    // look for this item, so the plain button size is used.
    CXTPPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager)
        return CSize(0, 0);
    const CSize sz = pPaintManager->DrawSpecialControl(pDC, xtpButtonCustomize, this, m_pParent, FALSE, nullptr);
    return sz == CSize(0, 0) ? CXTPControlButton::GetSize(pDC) : sz;
}

void CXTPToolBarOptionItem::Draw(CDC* pDC)
{
    CXTPPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager)
        return;
    // The same probe picks the path: the plain button draw, or the special entry with drawing on.
    if (pPaintManager->DrawSpecialControl(pDC, xtpButtonCustomize, this, m_pParent, FALSE, nullptr) == CSize(0, 0))
        CXTPControlButton::Draw(pDC);
    else
        pPaintManager->DrawSpecialControl(pDC, xtpButtonCustomize, this, m_pParent, TRUE, nullptr);
}

void CXTPToolBarOptionItem::OnExecute()
{
    // Marks the command bars' state as changed before either action.
    if (CXTPCommandBars* pCommandBars = GetCommandBars())
        pCommandBars->GetOptions()->bDirtyState = TRUE;
    if (m_pTarget) {
        // bHidden is the new state, the opposite of the current one. For example, a visible target
        // becomes hidden and its line loses its check mark.
        const BOOL bHidden = !(m_pTarget->GetHideFlags() & xtpHideCustomize);
        m_pTarget->SetHideFlag(xtpHideCustomize, bHidden);
        SetChecked(!bHidden);
        // The target's bar is laid out again so it closes up or makes room. The option popup is
        // repainted and its parent bars are invalidated.
        if (CXTPCommandBar* pBar = m_pTarget->GetParent())
            pBar->OnRecalcLayout();
        if (m_pParent) {
            if (m_pParent->GetSafeHwnd())
                m_pParent->Invalidate(FALSE);
            m_pParent->InvalidateParents();
        }
        // A line with a target never also resets a bar.
        return;
    }
    if (m_pResetBar) {
        // Menu tracking is ended before Reset, which may show a confirmation box.
        XTPMouseManager()->SendTrackLost();
        m_pResetBar->Reset();
    }
}
