/*
 * Implements the bar combo box and its drop-down list. The list is a popup bar whose own window is
 * a list box, and each list call of the combo reaches that window through ListOf, so it returns
 * -1, 0 or empty text while no list window exists. Popup opens the list and locks mouse tracking.
 * SetTrackingMode(FALSE) closes it, undoing an unchosen selection for combos without an edit. A
 * left-button release in the list copies the selection to the edit text and runs the combo. The
 * optional edit box is handled through the CXTPEdit host helpers, placed by SetRect and rebuilt
 * when the label or thumb widths change.
 */
#include "toolkit/commandbars/controls/XTPControlComboBox.h"

#include "platform/mfc/Archive.h"
#include "platform/controls/ListBox.h"
#include "platform/win/Input.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/controls/XTPControlListBox.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/state/XTPPropExchange.h"

#include <algorithm>

namespace {

// The list shows at most this many rows, and at least one.
constexpr int kMaxRows = 12;
// The list's window: tool window and static edge; popup, clip children,
// border, vertical scroll bar.
constexpr DWORD kListExStyle = 0x20080;
constexpr DWORD kListStyle = 0x82A00000;

// DYNAMIC_DOWNCAST gives null when the combo's bar is not this list class, which is why every
// caller checks the result.
CXTPControlComboBoxList* ListOf(CXTPCommandBar* pBar)
{
    return DYNAMIC_DOWNCAST(CXTPControlComboBoxList, pBar);
}

} // namespace

// The drop-down list ---------------------------------------------------------------

IMPLEMENT_SERIAL(CXTPControlComboBoxList, CXTPPopupBar, VERSIONABLE_SCHEMA | 8)

CXTPControlComboBoxList::CXTPControlComboBoxList()
{
    m_barPosition = xtpBarListBox;
    // A width of 0 makes CalcDynamicLayout follow the combo's own width.
    m_nMRUWidth = 0;
    m_bShowShadow = FALSE;
    CreateListBox();
}

CXTPControlComboBoxList::~CXTPControlComboBoxList()
{
    // Drops the tracking lock taken by SetTrackingMode, in case the bar goes away while still
    // open.
    if (m_bMouseLocked)
        XTPMouseManager()->UnlockTracking();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CXTPControlComboBoxList::CreateListBox()
{
    // Idempotent: once the window exists, later calls such as the ones from DoPropExchange and
    // Copy do nothing.
    if (m_hWnd)
        return TRUE;
    tavrin::controls::RegisterListBox();
    // Created with an empty rectangle and no parent; Popup sizes and places it through
    // UpdateLocation, and SetParent later sets the owner.
    return CreateEx(kListExStyle, WC_LISTBOX, "", kListStyle, CRect(0, 0, 0, 0), nullptr, 0);
}

int CXTPControlComboBoxList::GetCount() const
{
    return m_hWnd ? static_cast<int>(::SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0)) : 0;
}

int CXTPControlComboBoxList::GetCurSel() const
{
    // -1 both without a window and when the list box has no selection.
    return m_hWnd ? static_cast<int>(::SendMessageA(m_hWnd, LB_GETCURSEL, 0, 0)) : -1;
}

BOOL CXTPControlComboBoxList::Popup(CXTPControl* pControl, BOOL bSelectFirst)
{
    auto* pCombo = DYNAMIC_DOWNCAST(CXTPControlComboBox, pControl);
    // Fails for any control that is not a combo box, or when the list window cannot be made.
    if (!pCombo || (!m_hWnd && !CreateListBox()))
        return FALSE;
    if (CXTPPaintManager* pPaintManager = GetPaintManager())
        SetFont(pPaintManager->GetIconFont(), FALSE);
    m_pCombo = pCombo;
    m_pControlPopup = pCombo;
    // Lets the command target see the list before it is shown, passing this bar in lParam.
    if (CWnd* pTarget = GetCommandTarget())
        if (::IsWindow(pTarget->m_hWnd))
            pTarget->SendMessage(WM_POPUP_OPENING, 0, reinterpret_cast<LPARAM>(this));
    // Hot tracking of a list without edit changes nothing until chosen.
    if (!pCombo->GetEditCtrl())
        pCombo->m_nLastSel = GetCurSel();
    SetTrackingMode(TRUE, bSelectFirst, FALSE);
    UpdateFlags();
    // Layout runs after tracking starts, so the height reflects the items present at this moment.
    UpdateLocation(CalcDynamicLayout(0, 0));
    EnableWindow(TRUE);
    return TRUE;
}

CSize CXTPControlComboBoxList::CalcDynamicLayout(int, DWORD)
{
    // 20 items of height 16 give min(20, 12) = 12 rows, so 12 * 16 + 4 = 196 pixels; an empty list
    // still gets one row, 16 + 4 = 20.
    const int nRows = std::max(1, std::min(GetCount(), kMaxRows));
    const int nItemHeight = m_hWnd ? static_cast<int>(::SendMessageA(m_hWnd, LB_GETITEMHEIGHT, 0, 0)) : 0;
    int nWidth = m_nMRUWidth;
    // A positive m_nMRUWidth wins; otherwise the combo's width is used, or 0 when no combo is
    // bound.
    if (nWidth <= 0)
        nWidth = m_pCombo ? m_pCombo->GetRect().Width() : 0;
    return CSize(nWidth, nRows * nItemHeight + 4);
}

BOOL CXTPControlComboBoxList::SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    const BOOL bResult = CXTPCommandBar::SetTrackingMode(bMode, bSelectFirst, bKeyboard);
    if (bMode) {
        // The lock is taken once per opening, and only if the base class accepted the change.
        if (bResult && !m_bMouseLocked) {
            XTPMouseManager()->LockTracking();
            m_bMouseLocked = TRUE;
        }
        return bResult;
    }
    if (!bResult)
        return bResult;
    // Holds a reference to this bar across the closing steps, which call out to the parent bar and
    // the combo.
    InternalAddRef();
    if (m_bMouseLocked) {
        XTPMouseManager()->UnlockTracking();
        m_bMouseLocked = FALSE;
    }
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    // Kept in a local because m_pCombo is cleared before RedrawParent is called.
    CXTPControlComboBox* pCombo = m_pCombo;
    // Rolls back hot tracking: opened on item 2, hovered to 5, then Escape restores 2. A click on
    // 5 runs OnExecute first, which sets m_nLastSel to 5, so nothing changes.
    if (pCombo && !pCombo->GetEditCtrl() && pCombo->m_nLastSel != GetCurSel())
        ::SendMessageA(m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(pCombo->m_nLastSel), 0);
    if (CXTPCommandBar* pParent = GetParentCommandBar())
        pParent->SetPopuped(-1);
    m_pCombo = nullptr;
    m_pControlPopup = nullptr;
    if (pCombo)
        pCombo->RedrawParent();
    InternalRelease();
    return bResult;
}

BOOL CXTPControlComboBoxList::OnKeyDown(UINT nChar)
{
    switch (nChar) {
    case VK_ESCAPE:
        // Escape closes through the bar's special-key path; Tab returns FALSE, leaving the key
        // unhandled.
        return ProcessSpecialKey(xtpKeyEscape);
    case VK_TAB:
        return FALSE;
    case VK_RETURN:
        if (m_pCombo)
            m_pCombo->OnExecute();
        return TRUE;
    default: {
        const int nOld = GetCurSel();
        ::SendMessageA(m_hWnd, WM_KEYDOWN, nChar, 0);
        if (GetCurSel() != nOld && m_pCombo)
            m_pCombo->OnSelChanged();
        return TRUE;
    }
    }
}

int CXTPControlComboBoxList::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam,
                                           LRESULT& lResult)
{
    // While open, the wheel scrolls the list instead of going elsewhere, and returning 1 consumes
    // the message.
    if (nMessage == WM_MOUSEWHEEL && m_bTracking && m_hWnd) {
        ::SendMessageA(m_hWnd, WM_MOUSEWHEEL, wParam, lParam);
        return 1;
    }
    return CXTPPopupBar::OnHookMessage(hWnd, nMessage, wParam, lParam, lResult);
}

void CXTPControlComboBoxList::DrawCommandBar(CDC* pDC, CRect rcClipBox)
{
    (void)rcClipBox;
    CRect rc;
    GetWindowRect(&rc);
    // The rectangle comes from the window in screen coordinates; it is moved to the origin because
    // the drawing uses the whole-window DC from WM_NCPAINT.
    rc.OffsetRect(-rc.left, -rc.top);
    CXTPPaintManager* pPaintManager = GetPaintManager();
    const COLORREF clrOuter = pPaintManager ? pPaintManager->GetColor(43) : ::GetSysColor(COLOR_WINDOWFRAME);
    // Two one-pixel frames: the outer one in the paint manager's colour or the system frame
    // colour, the inner one in the window colour.
    pDC->Draw3dRect(&rc, clrOuter, clrOuter);
    rc.DeflateRect(1, 1);
    const COLORREF clrWindow = ::GetSysColor(COLOR_WINDOW);
    pDC->Draw3dRect(&rc, clrWindow, clrWindow);
}

LRESULT CXTPControlComboBoxList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT:
        // The list box paints itself.
        return DefWindowProc(message, wParam, lParam);
    case WM_NCPAINT: {
        const LRESULT lResult = DefWindowProc(message, wParam, lParam);
        if (HDC hdc = ::GetWindowDC(m_hWnd)) {
            DrawCommandBar(CDC::FromHandle(hdc), CRect(0, 0, 0, 0));
            ::ReleaseDC(m_hWnd, hdc);
        }
        return lResult;
    }
    case WM_MOUSEACTIVATE:
        // Clicking the list does not activate it, so focus stays where it was.
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE: {
        const DWORD dwItem = static_cast<DWORD>(DefWindowProc(LB_ITEMFROMPOINT, 0, lParam));
        // A nonzero high word from LB_ITEMFROMPOINT means the point is outside the client area, so
        // hover changes the selection only over a real item. Both calls go through DefWindowProc
        // and bypass this handler.
        if (HIWORD(dwItem) == 0 && static_cast<int>(LOWORD(dwItem)) != GetCurSel())
            DefWindowProc(LB_SETCURSEL, LOWORD(dwItem), 0);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Presses never reach the list box; selection follows the mouse and the choice is made on
        // release.
        return 0;
    case WM_LBUTTONUP:
        if (CXTPControlComboBox* pCombo = m_pCombo) {
            // Keeps the combo referenced while OnExecute may close the list and rearrange the
            // bars.
            pCombo->InternalAddRef();
            pCombo->OnSelChanged();
            pCombo->OnExecute();
            pCombo->InternalRelease();
        }
        return 0;
    default:
        return CXTPPopupBar::WindowProc(message, wParam, lParam);
    }
}

void CXTPControlComboBoxList::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPPopupBar::DoPropExchange(pPX);
    // Loading needs the window to exist before stored items can be read into it.
    if (pPX->IsLoading())
        CreateListBox();
    XTPExchangeListBoxItems(pPX, m_hWnd);
}

void CXTPControlComboBoxList::Copy(CXTPCommandBar* pCommandBar, BOOL bRecursive)
{
    CXTPPopupBar::Copy(pCommandBar, bRecursive);
    auto* pList = DYNAMIC_DOWNCAST(CXTPControlComboBoxList, pCommandBar);
    // Items are copied only when the source has a window and this list has or can create one.
    if (!pList || !pList->m_hWnd || !CreateListBox())
        return;
    XTPCopyListBoxItems(m_hWnd, pList->m_hWnd);
}

// The combo box ------------------------------------------------------------------------

IMPLEMENT_SERIAL(CXTPControlComboBox, CXTPControlPopup, VERSIONABLE_SCHEMA | 8)

CXTPControlComboBox::CXTPControlComboBox()
{
    m_controlType = xtpControlComboBox;
    // The list is created together with the combo; releasing the creation reference after
    // SetCommandBar leaves the list held only as this control's bar.
    auto* pList = new CXTPControlComboBoxList;
    SetCommandBar(pList);
    pList->InternalRelease();
}

CXTPControlComboBox::~CXTPControlComboBox()
{
    if (m_bMouseLocked)
        XTPMouseManager()->UnlockTracking();
    // The edit object belongs to the combo, even after SetParent destroyed its window.
    delete m_pEdit;
}

void CXTPControlComboBox::SetLabelWidth(int nWidth)
{
    if (m_nLabelWidth != nWidth) {
        m_nLabelWidth = nWidth;
        // Flags a reposition so the next SetRect places the edit again even though the rectangle
        // is unchanged; SetDropDownWidth does the same for the thumb width.
        m_bDelayReposition = TRUE;
    }
}

void CXTPControlComboBox::SetDropDownWidth(int nWidth)
{
    if (m_nThumbWidth != nWidth) {
        m_nThumbWidth = nWidth;
        m_bDelayReposition = TRUE;
    }
}


int CXTPControlComboBox::AddString(LPCTSTR lpszText)
{
    CXTPControlComboBoxList* pList = ListOf(m_pCommandBar);
    if (!pList || !pList->m_hWnd)
        return -1;
    // Gives the list box's own result, the new item's index or a negative error, or -1 when there
    // is no list window.
    return static_cast<int>(pList->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszText)));
}

int CXTPControlComboBox::InsertString(int nIndex, LPCTSTR lpszText)
{
    CXTPControlComboBoxList* pList = ListOf(m_pCommandBar);
    if (!pList || !pList->m_hWnd)
        return -1;
    return static_cast<int>(
        pList->SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)));
}

int CXTPControlComboBox::FindStringExact(int nStart, LPCTSTR lpszText) const
{
    CXTPControlComboBoxList* pList = ListOf(m_pCommandBar);
    if (!pList || !pList->m_hWnd)
        return -1;
    return static_cast<int>(
        pList->SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nStart), reinterpret_cast<LPARAM>(lpszText)));
}

int CXTPControlComboBox::GetCount() const
{
    CXTPControlComboBoxList* pList = ListOf(m_pCommandBar);
    return pList ? pList->GetCount() : 0;
}

int CXTPControlComboBox::GetCurSel() const
{
    CXTPControlComboBoxList* pList = ListOf(m_pCommandBar);
    return pList ? pList->GetCurSel() : -1;
}

void CXTPControlComboBox::SetCurSel(int nIndex)
{
    CXTPControlComboBoxList* pList = ListOf(m_pCommandBar);
    // Unchanged selections are skipped, so OnSelChanged runs only on a real change; -1 clears the
    // selection and then empties the text.
    if (!pList || !pList->m_hWnd || GetCurSel() == nIndex)
        return;
    pList->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nIndex));
    OnSelChanged();
}

CString CXTPControlComboBox::GetListBoxText() const
{
    CString strText;
    CXTPControlComboBoxList* pList = ListOf(m_pCommandBar);
    const int nSel = GetCurSel();
    if (!pList || !pList->m_hWnd || nSel < 0)
        return strText;
    const int nLength = static_cast<int>(pList->SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(nSel)));
    if (nLength <= 0)
        return strText;
    pList->SendMessage(LB_GETTEXT, static_cast<WPARAM>(nSel),
                       reinterpret_cast<LPARAM>(strText.GetBuffer(nLength + 1)));
    strText.ReleaseBuffer(nLength);
    return strText;
}

BOOL CXTPControlComboBox::IsDroppedDown() const
{
    CXTPControlComboBoxList* pList = ListOf(m_pCommandBar);
    // The list is shared by no other combo, but it counts as dropped only while tracking and bound
    // to this one.
    return pList && pList->GetTrackingMode() && pList->GetComboBox() == this;
}

void CXTPControlComboBox::SetDropDownListStyle(BOOL bDropDown)
{
    m_bDropDown = bDropDown;
    if (bDropDown) {
        // Only the edit object is made here; its window comes when SetRect places it.
        CreateEditWindow();
    } else if (m_pEdit) {
        if (m_pEdit->m_hWnd)
            m_pEdit->DestroyWindow();
        delete m_pEdit;
        m_pEdit = nullptr;
    }
    // Either style changes the edit area, so the edit is placed again and the parent's layout is
    // delayed.
    m_bDelayReposition = TRUE;
    DelayLayoutParent();
}

void CXTPControlComboBox::CreateEditWindow()
{
    if (m_pEdit)
        return;
    m_pEdit = new CXTPEdit;
    m_pEdit->SetHost(this);
}

CString CXTPControlComboBox::GetEditText() const
{
    // The host helper needs a non-const host, so constness is cast away.
    return const_cast<CXTPControlComboBox*>(this)->ReadEditText(m_pEdit);
}

void CXTPControlComboBox::SetEditText(const CString& strText)
{
    WriteEditText(m_pEdit, strText);
}

void CXTPControlComboBox::OnSelChanged()
{
    SetEditText(GetListBoxText());
    RedrawParent();
}

void CXTPControlComboBox::SetEnabled(BOOL bEnabled)
{
    SetEditEnabled(m_pEdit, bEnabled);
}

void CXTPControlComboBox::SetRect(CRect rcControl)
{
    // Skips work only when the rectangle is unchanged, any edit window exists and sits on this
    // bar's window, and no reposition is pending; a destroyed or moved edit window is placed
    // again.
    if (m_rcControl == rcControl && (!m_pEdit || (m_pEdit->m_hWnd && m_pParent &&
                                                  ::GetParent(m_pEdit->m_hWnd) == m_pParent->m_hWnd)) &&
        !m_bDelayReposition)
        return;
    m_rcControl = rcControl;
    if (m_pEdit) {
        // rc (0,0,100,22), label 30 and thumb 12 give an edit box of (34,3,85,19).
        const CRect rcEdit(rcControl.left + m_nLabelWidth + 4, rcControl.top + 3,
                           rcControl.right - 3 - m_nThumbWidth, rcControl.bottom - 3);
        XTPPlaceEditWindow(this, m_pEdit, m_strEditText, rcEdit);
    }
    m_bDelayReposition = FALSE;
}

BOOL CXTPControlComboBox::Compare(CXTPControl* pOther)
{
    if (!CXTPControlPopup::Compare(pOther))
        return FALSE;
    auto* pCombo = DYNAMIC_DOWNCAST(CXTPControlComboBox, pOther);
    // Combos also need equal widths to count as the same.
    return pCombo && pCombo->m_nWidth == m_nWidth;
}

void CXTPControlComboBox::SetHideFlags(DWORD dwFlags)
{
    SetEditHideFlags(m_pEdit, dwFlags);
}

void CXTPControlComboBox::OnExecute()
{
    // Records the chosen item before running, so the closing list keeps it instead of rolling
    // back.
    m_nLastSel = GetCurSel();
    CXTPControlPopup::OnExecute();
}

void CXTPControlComboBox::OnCalcDynamicSize(DWORD dwMode)
{
    XTPHideOnVerticalBars(this, dwMode);
}

void CXTPControlComboBox::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPControlPopup::DoPropExchange(pPX);
    // Stored values default to a drop-down with width 0 and style 0; on loading, the style is
    // applied so the edit box exists or not as stored.
    PX_Bool(pPX, "DropDown", m_bDropDown, TRUE);
    PX_Int(pPX, "Width", m_nWidth, 0);
    PX_Int(pPX, "ComboStyle", m_comboStyle, 0);
    if (pPX->IsLoading())
        SetDropDownListStyle(m_bDropDown);
}

BOOL CXTPControlComboBox::OnHookKeyDown(UINT nChar, LPARAM)
{
    // Without an edit window the key goes no further than returning 1; F4 opens the list as a
    // mouse click would and returns 2.
    if (!m_pEdit || !m_pEdit->m_hWnd)
        return 1;
    if (nChar == VK_F4) {
        OnClick(FALSE, CPoint(0, 0));
        return 2;
    }
    return HookKeyDownShared(m_pEdit, nChar);
}

void CXTPControlComboBox::SetParent(CXTPCommandBar* pParent)
{
    // Only a move to a different, non-null bar changes the list's owner window to that bar's site.
    const BOOL bNewBar = pParent && pParent != m_pParent;
    m_pParent = pParent;
    if (bNewBar) {
        CXTPControlComboBoxList* pList = ListOf(m_pCommandBar);
        CWnd* pSite = pParent->GetSite();
        if (pList && pList->m_hWnd && pSite && ::IsWindow(pSite->m_hWnd))
            ::SetWindowLongPtrA(pList->m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(pSite->m_hWnd));
    }
    // Detaching destroys only the edit window; the object stays, and SetRect creates the window
    // again.
    if (!pParent && m_pEdit && m_pEdit->m_hWnd)
        m_pEdit->DestroyWindow();
}

void CXTPControlComboBox::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    if (auto* pCombo = DYNAMIC_DOWNCAST(CXTPControlComboBox, pControl)) {
        m_comboStyle = pCombo->m_comboStyle;
        m_nWidth = pCombo->m_nWidth;
        // The edit box is created or removed before the text is set, so the text has a box to go
        // into.
        SetDropDownListStyle(pCombo->m_pEdit != nullptr);
        SetEditText(pCombo->GetEditText());
        // The list is this combo's own: its items are copied, never shared.
        CXTPControlButton::Copy(pControl, bRecursive);
        CXTPControlComboBoxList* pList = ListOf(m_pCommandBar);
        CXTPControlComboBoxList* pSource = ListOf(pCombo->m_pCommandBar);
        if (pList && pSource)
            pList->Copy(pSource, bRecursive);
        return;
    }
    CXTPControlPopup::Copy(pControl, bRecursive);
}

BOOL CXTPControlComboBox::OnSetPopup(BOOL bPopup)
{
    return CXTPControlPopup::OnSetPopup(bPopup);
}

void CXTPControlComboBox::OnClick(BOOL bKeyboard, CPoint pt)
{
    // Customizing comes before the enabled check, so a disabled combo can still be customized.
    if (IsCustomizeMode()) {
        CustomizeClick(pt);
        return;
    }
    if (!m_bEnabled)
        return;
    // By keyboard with an edit window, the first press focuses the edit and the second runs the
    // combo.
    if (bKeyboard && m_pEdit && m_pEdit->m_hWnd) {
        if (m_pEdit->HasFocus())
            OnExecute();
        else
            m_pEdit->SetFocus();
        return;
    }
    CXTPControlPopup::OnClick(bKeyboard, pt);
}

void CXTPControlComboBox::OnMouseHover()
{
    // While the list holds the tracking lock, hovering does nothing.
    if (XTPMouseManager()->IsTrackingLocked())
        return;
    // Hovering never opens the list.
    CXTPControlButton::OnMouseHover();
}

BOOL CXTPControlComboBox::OnSetSelected(int bSelected)
{
    if (!CXTPControlPopup::OnSetSelected(bSelected))
        return FALSE;
    // The edit is told about the change only when the base class accepted the selection.
    OnHostDeselected(m_pEdit, bSelected);
    return TRUE;
}

void CXTPControlComboBox::SetWidth(int nWidth)
{
    // Equal widths change nothing; a new one delays the parent's layout.
    if (m_nWidth == nWidth)
        return;
    m_nWidth = nWidth;
    DelayLayoutParent();
}
