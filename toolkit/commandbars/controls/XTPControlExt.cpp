/*
 * Implements the placeholder buttons that rebuild their items at each layout of their bar, and the
 * grid selector. Each placeholder's OnCalcDynamicSize first calls BeginGenerating with a test that
 * recognizes the items it made before, and that call removes them from the bar's controls. The
 * placeholder then hides itself, or shows itself, or (for the toolbars list) adds fresh items
 * through AddGenerated, which inserts them right after the placeholder and counts them in
 * m_nGenerated. The selector keeps its visible grid, its selection and its executed size in CSize
 * fields. Pointer moves recompute the selection, and each change reaches the site as
 * XTP_SN_SELECTION_CHANGED.
 */
#include "toolkit/commandbars/controls/XTPControlExt.h"

#include "platform/mfc/Archive.h"
#include "platform/win/Input.h"
#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/state/XTPPropExchange.h"
#include "toolkit/controls/common/XTColorManager.h"

#include <algorithm>

IMPLEMENT_SERIAL(CXTPControlWindowList, CXTPControlButton, VERSIONABLE_SCHEMA | 8)
IMPLEMENT_SERIAL(CXTPControlWorkspaceActions, CXTPControlButton, VERSIONABLE_SCHEMA | 8)
IMPLEMENT_SERIAL(CXTPControlToolbars, CXTPControlButton, VERSIONABLE_SCHEMA | 8)
IMPLEMENT_SERIAL(CXTPControlRecentFileList, CXTPControlButton, VERSIONABLE_SCHEMA | 8)
IMPLEMENT_SERIAL(CXTPControlOleItems, CXTPControlButton, VERSIONABLE_SCHEMA | 8)
IMPLEMENT_SERIAL(CXTPControlSelector, CXTPControl, VERSIONABLE_SCHEMA | 8)

namespace {

// The parameter that marks the items of the toolbars list.
constexpr const char* kToolbarItem = "CXTPControlToolbar";
// Ids of the window list's items start here.
constexpr int kFirstMdiChild = 0xFF00;

// An item of the toolbars list: closes the menus and shows or hides the bar
// whose place in the bar list its tag holds.
class CToolbarItem : public CXTPControlButton {
public:
    // The bar list and the index are read before SendTrackLost closes the menus. The tag is the
    // bar's position in the list when the item was generated.
    void OnExecute() override
    {
        CXTPCommandBars* pCommandBars = GetCommandBars();
        const int nIndex = static_cast<int>(GetTag());
        XTPMouseManager()->SendTrackLost();
        if (pCommandBars)
            pCommandBars->ToggleVisible(nIndex);
    }
};

// Generated toolbar items are recognized by their parameter and not by id, because each one is
// added with the placeholder's own id.
BOOL IsToolbarItem(CXTPControl* pControl)
{
    return pControl->GetParameter() == kToolbarItem;
}

// Window items are recognized by id alone: every id from kFirstMdiChild upward counts.
BOOL IsWindowItem(CXTPControl* pControl)
{
    return pControl->GetID() >= kFirstMdiChild;
}

BOOL IsWorkspaceAction(CXTPControl* pControl)
{
    return pControl->GetID() >= 9420 && pControl->GetID() <= 9423;
}

BOOL IsRecentFile(CXTPControl* pControl)
{
    return pControl->GetID() >= 0xE110 && pControl->GetID() <= 0xE11F;
}

BOOL IsOleMenu(CXTPControl* pControl)
{
    return pControl->GetParameter() == "OLEMENUPOPUP";
}

} // namespace

// A null target bar refuses the drop.
BOOL CXTPControlPlaceholder::IsCustomizeDragOverAvail(CXTPCommandBar* pCommandBar, CPoint)
{
    return pCommandBar && pCommandBar->GetType() == xtpBarTypePopup;
}

// The loop walks backward so that Remove does not shift the indices still to visit, and it skips
// the placeholder even if the test matches it. m_nGenerated is reset first so that the next
// AddGenerated inserts right after the placeholder. With no controls, nothing is removed and FALSE
// is returned. In customize mode the hide flags are cleared so the placeholder itself shows, and
// FALSE tells the caller to add nothing.
BOOL CXTPControlPlaceholder::BeginGenerating(BOOL (*pfnGenerated)(CXTPControl*))
{
    m_nGenerated = 0;
    CXTPControls* pControls = GetControls();
    if (!pControls)
        return FALSE;
    for (int i = pControls->GetCount() - 1; i >= 0; --i) {
        CXTPControl* pControl = pControls->GetAt(i);
        if (pControl != this && pfnGenerated(pControl))
            pControls->Remove(pControl);
    }
    if (IsCustomizeMode()) {
        SetHideFlags(0);
        return FALSE;
    }
    return TRUE;
}

CXTPControl* CXTPControlPlaceholder::AddGenerated(CXTPControl* pItem, int nID, LPCTSTR lpszCaption,
                                                  LPCTSTR lpszParameter)
{
    CXTPControls* pControls = GetControls();
    // Example: with the placeholder at index 3 and two items already generated, nBefore is 6, so
    // the items keep the order in which they were added.
    const int nBefore = GetIndex() + 1 + m_nGenerated;
    CXTPControl* pControl = pItem ? pControls->Add(pItem, nID, lpszParameter, nBefore, TRUE)
                                  : pControls->Add(xtpControlButton, nID, lpszParameter, nBefore, TRUE);
    if (!pControl)
        return nullptr;
    pControl->SetCaption(lpszCaption);
    pControl->SetFlags(pControl->GetFlags() | xtpFlagManualUpdate);
    // Only the first generated item begins a group, which separates the generated run from the
    // controls before it.
    if (m_nGenerated == 0)
        pControl->SetBeginGroup(TRUE);
    ++m_nGenerated;
    return pControl;
}

void CXTPControlWindowList::OnCalcDynamicSize(DWORD)
{
    if (!BeginGenerating(&IsWindowItem))
        return;
    // Only a frame with an area of child windows lists them.
    SetHideFlags(0);
}

void CXTPControlWorkspaceActions::OnCalcDynamicSize(DWORD)
{
    if (!BeginGenerating(&IsWorkspaceAction))
        return;
    // Outside customize mode the placeholder hides itself and nothing is generated.
    SetHideFlag(xtpHideGeneric, TRUE);
}

void CXTPControlRecentFileList::OnCalcDynamicSize(DWORD)
{
    if (!BeginGenerating(&IsRecentFile)) {
        // In customize mode the placeholder is also enabled before it returns.
        SetEnabled(TRUE);
        return;
    }
    SetHideFlag(xtpHideGeneric, TRUE);
}

void CXTPControlOleItems::OnCalcDynamicSize(DWORD)
{
    if (!BeginGenerating(&IsOleMenu))
        return;
    SetHideFlag(xtpHideGeneric, TRUE);
}

void CXTPControlToolbars::OnCalcDynamicSize(DWORD)
{
    if (!BeginGenerating(&IsToolbarItem))
        return;
    // The placeholder always hides. Items are added only when there is a bar list: one per bar
    // that is of normal type, closeable and marked as having a context menu. Each item carries the
    // bar's title and is checked while the bar is visible.
    SetHideFlag(xtpHideGeneric, TRUE);
    CXTPCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return;
    for (int i = 0; i < pCommandBars->GetCount(); ++i) {
        CXTPCommandBar* pBar = pCommandBars->GetAt(i);
        if (pBar->GetType() != xtpBarTypeNormal || !pBar->m_bCloseable || !pBar->m_bContextMenuPresent)
            continue;
        if (CXTPControl* pItem = AddGenerated(new CToolbarItem, GetID(), pBar->GetTitle(), kToolbarItem)) {
            // The tag stores i, and CToolbarItem::OnExecute passes it back to ToggleVisible.
            pItem->SetTag(static_cast<DWORD_PTR>(i));
            pItem->SetChecked(pBar->IsVisible());
        }
    }
}

// Selector ------------------------------------------------------------------------

CXTPControlSelector::CXTPControlSelector() = default;

CSize CXTPControlSelector::GetSize(CDC*)
{
    // Example: 5 by 4 visible cells of 28 by 28 pixels give 140 by 112.
    return CSize(m_szItemsVisible.cx * m_szItem.cx, m_szItemsVisible.cy * m_szItem.cy);
}

void CXTPControlSelector::Draw(CDC* pDC)
{
    CXTPPaintManager* pPaintManager = GetPaintManager();
    CXTColorManager* pColors = XTGetColorManager();
    const CRect rc = GetRect();
    for (int c = 0; c < m_szItemsVisible.cx; ++c) {
        for (int r = 0; r < m_szItemsVisible.cy; ++r) {
            // Each cell is inset one pixel on every side, so a 28-pixel cell paints 26 pixels and
            // neighbouring cells are two pixels apart.
            const CRect rcCell(rc.left + c * m_szItem.cx + 1, rc.top + r * m_szItem.cy + 1,
                               rc.left + (c + 1) * m_szItem.cx - 1, rc.top + (r + 1) * m_szItem.cy - 1);
            // A cell is selected when it lies inside the top-left block of m_szSelected. Example:
            // a selection of 3 by 2 colours columns 0 to 2 in rows 0 and 1.
            const BOOL bSelected = c < m_szSelected.cx && r < m_szSelected.cy;
            pDC->FillSolidRect(&rcCell, pColors->GetColor(bSelected ? 13 : 5));
            const COLORREF clrItem =
                bSelected ? pColors->GetColor(14) : (pPaintManager ? pPaintManager->GetColor(46) : 0);
            const COLORREF clrFrame = pPaintManager ? pPaintManager->GetColor(43) : 0;
            pDC->Draw3dRect(&rcCell, clrFrame, clrFrame);
            DrawSelectorItem(pDC, rcCell, clrItem);
        }
    }
}

void CXTPControlSelector::NotifySite()
{
    // Nothing is sent unless the bar has a site that is a live window. SendMessage returns only
    // after the site has handled the message, so the info on the stack stays valid throughout.
    CWnd* pSite = m_pParent ? m_pParent->GetSite() : nullptr;
    if (!pSite || !::IsWindow(pSite->m_hWnd))
        return;
    BarControlNotifyInfo info{{nullptr, static_cast<UINT_PTR>(m_nId), XTP_SN_SELECTION_CHANGED}, this};
    pSite->SendMessage(WM_BAR_CONTROL_NOTIFY, static_cast<WPARAM>(m_nId), reinterpret_cast<LPARAM>(&info));
}

void CXTPControlSelector::SetSelectedCells(CSize szSelected, BOOL bForce)
{
    // An unchanged selection is ignored unless forced. Otherwise the new value is stored, the bar
    // repaints, and the site is told.
    if (szSelected == m_szSelected && !bForce)
        return;
    m_szSelected = szSelected;
    InvalidateParent();
    NotifySite();
}

// A column counts when its left edge lies strictly left of the pointer. Example: left 0, cells 28
// wide, x = 30 gives columns at 0 and 28, so cx is 2. At x = 0 nothing is selected.
void CXTPControlSelector::OnMouseMove(CPoint point)
{
    const CRect rc = GetRect();
    CSize sz(0, 0);
    for (int c = 0; c < m_szItemsVisible.cx; ++c)
        if (rc.left + c * m_szItem.cx < point.x)
            ++sz.cx;
    for (int r = 0; r < m_szItemsVisible.cy; ++r)
        if (rc.top + r * m_szItem.cy < point.y)
            ++sz.cy;
    if (sz == m_szSelected)
        return;
    m_szSelected = sz;
    InvalidateParent();
    NotifySite();
}

BOOL CXTPControlSelector::OnSetSelected(int bSelected)
{
    // This acts only when the control loses selection while the left button is held, that is, when
    // the pointer is dragged out. The cursor is taken in the bar's client coordinates.
    if (!bSelected && m_pParent && ::IsWindow(m_pParent->m_hWnd) && ::GetKeyState(VK_LBUTTON) < 0) {
        CPoint pt;
        ::GetCursorPos(&pt);
        m_pParent->ScreenToClient(&pt);
        const CRect rc = GetRect();
        CSize szVisible = m_szItemsVisible;
        if (pt.x >= rc.right)
            szVisible.cx = std::min(static_cast<int>(m_szItemsMax.cx), static_cast<int>((pt.x - rc.left) / m_szItem.cx + 1));
        if (pt.y >= rc.bottom)
            szVisible.cy = std::min(static_cast<int>(m_szItemsMax.cy), static_cast<int>((pt.y - rc.top) / m_szItem.cy + 1));
        // The grid only grows. m_bLockUpdate is set during the relayout so that OnCalcDynamicSize
        // does not reset the grid. OnMouseMove then stretches the selection to the pointer.
        if (szVisible.cx > m_szItemsVisible.cx || szVisible.cy > m_szItemsVisible.cy) {
            m_szItemsVisible = CSize(std::max(szVisible.cx, m_szItemsVisible.cx), std::max(szVisible.cy, m_szItemsVisible.cy));
            SetSelectedCells(m_szSelected, TRUE);
            m_bLockUpdate = TRUE;
            m_pParent->OnRecalcLayout();
            m_bLockUpdate = FALSE;
            OnMouseMove(pt);
        } else {
            // Leaving toward the left or the top clears the selection.
            SetSelectedCells(CSize(0, 0), FALSE);
        }
    }
    return CXTPControl::OnSetSelected(bSelected);
}

void CXTPControlSelector::OnLButtonUp(CPoint)
{
    // A release with an empty selection executes nothing. Otherwise the selection is stored first,
    // so handlers of OnExecute can read it through GetExecutedCells.
    if (m_szSelected == CSize(0, 0))
        return;
    m_szResult = m_szSelected;
    OnExecute();
}

void CXTPControlSelector::OnCalcDynamicSize(DWORD)
{
    // Skipped during the relayout that OnSetSelected triggers. At any other layout the grid
    // shrinks back to m_szItemsCount with no selection, and the site is told.
    if (m_bLockUpdate)
        return;
    m_szSelected = CSize(0, 0);
    m_szItemsVisible = m_szItemsCount;
    SetSelectedCells(m_szSelected, TRUE);
}

void CXTPControlSelector::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControl::Copy(pControl, bRecursive);
    // Only the grid dimensions are copied; selection, visible grid and result keep their own
    // values.
    if (auto* pSelector = DYNAMIC_DOWNCAST(CXTPControlSelector, pControl)) {
        m_szItemsCount = pSelector->m_szItemsCount;
        m_szItemsMax = pSelector->m_szItemsMax;
        m_szItem = pSelector->m_szItem;
    }
}

void CXTPControlSelector::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPControl::DoPropExchange(pPX);
    PX_Size(pPX, "ItemsCount", m_szItemsCount, CSize(5, 4));
    PX_Size(pPX, "ItemsMax", m_szItemsMax, CSize(12, 12));
    PX_Size(pPX, "ItemSize", m_szItem, CSize(28, 28));
}
