/*
 * Puts a native edit box into a command bar control and keeps the bar's focus, tracking and
 * keyboard state in step with it. CXTPControlEdit owns one CXTPEdit, created as an object on the
 * first SetRect and given its window by XTPPlaceEditWindow under the bar. The box's window
 * procedure reports focus changes to its CXTPEditHost, forwards mouse moves to the bar and paints
 * through a buffer. The host remembers the window that had the focus before the box, gives the
 * focus back on Escape or deselection, and locks hot tracking while the box has the focus. The
 * text stays in the host's string while no window exists and is read back when the window ends;
 * cut, copy and paste run through a popup bar menu.
 */
#include "toolkit/commandbars/controls/XTPControlEdit.h"

#include "platform/mfc/Archive.h"
#include "platform/controls/Edit.h"
#include "platform/mfc/ControlBar.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Input.h"
#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/state/XTPPropExchange.h"
#include "toolkit/commandbars/services/XTPResourceManager.h"
#include "toolkit/controls/common/XTMemDC.h"

namespace {

constexpr UINT kIdCut = 57635;
constexpr UINT kIdCopy = 57634;
constexpr UINT kIdPaste = 57637;
// Edit windows: child, auto horizontal scroll.
constexpr DWORD kEditStyle = WS_CHILD | ES_AUTOHSCROLL;

// Builds a temporary popup bar holding cut, copy and paste items, tracks it at the screen point
// and returns the command id that TrackPopupBar reports.
UINT TrackEditMenu(CXTPEdit* pEdit, CPoint ptScreen)
{
    CXTPEditHost* pHost = pEdit->GetHost();
    CXTPControl* pControl = pHost ? pHost->GetHostControl() : nullptr;
    CXTPPopupBar* pPopup = CXTPPopupBar::CreatePopupBar(pControl ? pControl->GetCommandBars() : nullptr);
    for (UINT nId : {kIdCut, kIdCopy, kIdPaste}) {
        CXTPControl* pItem = pPopup->GetControls()->Add(xtpControlButton, static_cast<int>(nId));
        CString strCaption;
        if (pItem && XTPGetResourceManager()->LoadString(&strCaption, nId)) {
            // Only the part after the first newline becomes the caption: "Cut the selection\nCut"
            // gives "Cut", and a string with no newline is used whole.
            const int nBreak = strCaption.Find('\n');
            pItem->SetCaption(nBreak >= 0 ? strCaption.Mid(nBreak + 1) : strCaption);
        }
    }
    const UINT nCmd = CXTPCommandBars::TrackPopupBar(pPopup, TPM_RETURNCMD | TPM_NONOTIFY, ptScreen.x, ptScreen.y);
    // The popup is released here once tracking has returned.
    pPopup->InternalRelease();
    return nCmd;
}

} // namespace

// The edit host -------------------------------------------------------------------

void CXTPEditHost::OnEditSetFocus(CWnd* pOldWnd)
{
    CXTPControl* pControl = GetHostControl();
    // The host control is used without a null check, so every host must have one.
    CXTPCommandBar* pBar = pControl->GetParent();
    if (!pBar)
        return;
    // Only the first focus gain records where the focus came from; a null or dead previous window
    // falls back to the site frame's handle.
    if (!pBar->m_hwndFocus)
        pBar->m_hwndFocus = pOldWnd && ::IsWindow(pOldWnd->m_hWnd) ? pOldWnd->m_hWnd : AfxHwndOf(pBar->GetSite());
    // The bar closes any open popup, enters tracking, selects this control and sends keys to it.
    pBar->SetPopuped(-1);
    pBar->SetTrackingMode(1, FALSE, FALSE);
    pBar->SetSelected(pControl->GetIndex(), TRUE);
    pBar->SetKeyboardControl(pControl);
    // Hot tracking waits while the box has the focus; taken once per focus.
    if (!m_bMouseLocked) {
        XTPMouseManager()->LockTracking();
        m_bMouseLocked = TRUE;
    }
}

void CXTPEditHost::OnEditKillFocus()
{
    // The tracking lock is released before anything else, so it is freed even when the bar is gone
    // or another control holds the keyboard.
    if (m_bMouseLocked) {
        XTPMouseManager()->UnlockTracking();
        m_bMouseLocked = FALSE;
    }
    CXTPControl* pControl = GetHostControl();
    CXTPCommandBar* pBar = pControl->GetParent();
    // Only a bar whose keyboard control is still this one is reset.
    if (!pBar || pBar->GetKeyboardControl() != pControl)
        return;
    pBar->SetKeyboardControl(nullptr);
    // A bar left tracking after the box lost the focus would take the next
    // typed letters as its mnemonics.
    if (pBar->GetTrackingMode() != 0)
        pBar->SetTrackingMode(0, TRUE, FALSE);
}

void CXTPEditHost::RestoreFocus()
{
    CXTPCommandBar* pBar = GetHostControl()->GetParent();
    if (!pBar)
        return;
    // The focus goes back to the window saved at focus gain, or to the site frame when that window
    // is gone; with neither, the focus stays where it is.
    HWND hwndFocus = pBar->m_hwndFocus;
    if (!hwndFocus || !::IsWindow(hwndFocus))
        hwndFocus = AfxHwndOf(pBar->GetSite());
    if (hwndFocus)
        ::SetFocus(hwndFocus);
}

void CXTPEditHost::SetEditEnabled(CXTPEdit* pEdit, BOOL bEnabled)
{
    CXTPControl* pControl = GetHostControl();
    // An unchanged state returns early, so the window and the redraw are touched only on a change.
    if (pControl->m_bEnabled == bEnabled)
        return;
    pControl->m_bEnabled = bEnabled;
    if (pEdit && pEdit->m_hWnd)
        pEdit->EnableWindow(bEnabled);
    pControl->RedrawParent();
}

void CXTPEditHost::SetEditHideFlags(CXTPEdit* pEdit, DWORD dwFlags)
{
    CXTPControl* pControl = GetHostControl();
    pControl->m_dwHideFlags = dwFlags;
    if (pEdit && pEdit->m_hWnd)
        pEdit->ShowWindow(dwFlags ? SW_HIDE : SW_SHOWNA);
    pControl->DelayLayoutParent();
}

void CXTPEditHost::OnHostDeselected(CXTPEdit* pEdit, int bSelected)
{
    // Acts only when the control loses its selection while its box holds the focus, and gives the
    // focus back to where it came from.
    if (bSelected || !pEdit || !pEdit->HasFocus())
        return;
    RestoreFocus();
    GetHostControl()->RedrawParent();
}

void CXTPEditHost::CustomizeClick(CPoint pt)
{
    CXTPControl* pControl = GetHostControl();
    if (CXTPCommandBar* pBar = pControl->GetParent()) {
        // The bar clears its popup and selection before the control's customize mouse-down runs.
        pBar->SetPopuped(-1);
        pBar->SetSelected(-1);
    }
    pControl->OnCustomizeMouseDown(pt);
}

CString CXTPEditHost::ReadEditText(CXTPEdit* pEdit)
{
    // A live window's text refreshes the host string; with no window the stored text is returned.
    if (pEdit && pEdit->m_hWnd)
        pEdit->GetWindowText(GetHostText());
    return GetHostText();
}

void CXTPEditHost::WriteEditText(CXTPEdit* pEdit, const CString& strText)
{
    // The string is kept even when there is no window yet.
    GetHostText() = strText;
    if (pEdit && pEdit->m_hWnd)
        pEdit->SetWindowText(strText);
}

int CXTPEditHost::HookKeyDownShared(CXTPEdit* pEdit, UINT nChar)
{
    // Returns 2 for any key but Escape, 0 for Escape while the box lacks the focus, and 1 when
    // Escape gave the focus back and refreshed the bar.
    if (nChar != VK_ESCAPE)
        return 2;
    if (!pEdit || !pEdit->HasFocus())
        return 0;
    CXTPCommandBar* pBar = GetHostControl()->GetParent();
    RestoreFocus();
    if (pBar && ::IsWindow(pBar->m_hWnd)) {
        pBar->Redraw();
        pBar->OnUpdateCmdUI(TRUE);
    }
    return 1;
}

// The edit window ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CXTPEdit, CEdit)

UINT (*CXTPEdit::s_pfnTrackContextMenu)(CXTPEdit* pEdit, CPoint ptScreen) = &TrackEditMenu;

CXTPEdit::~CXTPEdit()
{
    // A window still alive is destroyed along with its object.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CXTPEdit::CreateEdit(CWnd* pParent)
{
    tavrin::controls::RegisterEdit();
    // Created with a zero rectangle and id 0, and without WS_VISIBLE; XTPPlaceEditWindow sizes and
    // shows it.
    return CWnd::Create(WC_EDIT, nullptr, kEditStyle, CRect(0, 0, 0, 0), pParent, 0);
}

BOOL CXTPEdit::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Only the cut, copy and paste ids are handled here; all others go to CEdit.
    if (nID != kIdCut && nID != kIdCopy && nID != kIdPaste)
        return CEdit::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // A handler-info probe is answered TRUE to claim the three commands.
    if (pHandlerInfo)
        return TRUE;
    if (nCode == CN_UPDATE_COMMAND_UI) {
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        if (!pCmdUI)
            return FALSE;
        if (nID == kIdPaste) {
            // Paste is enabled when the clipboard holds text; cut and copy need a non-empty
            // selection, so GetSel giving 3,3 disables them.
            pCmdUI->Enable(::IsClipboardFormatAvailable(CF_TEXT));
        } else {
            int nStart = 0, nEnd = 0;
            GetSel(nStart, nEnd);
            pCmdUI->Enable(nStart != nEnd);
        }
        return TRUE;
    }
    if (nCode != CN_COMMAND)
        return FALSE;
    // Each command becomes the matching edit message.
    SendMessage(nID == kIdCut ? WM_CUT : nID == kIdCopy ? WM_COPY : WM_PASTE);
    return TRUE;
}

BOOL CXTPEdit::ShowContextMenu(CPoint ptScreen)
{
    CString strCut;
    // No menu when the cut caption can't be loaded; FALSE lets the caller pass the message on to
    // the edit.
    if (!XTPGetResourceManager()->LoadString(&strCut, kIdCut))
        return FALSE;
    if (!HasFocus()) {
        // Without the focus the whole text is selected, so the menu acts on all of it.
        SetSel(0, -1);
    }
    XTPMouseManager()->SendTrackLost();
    // The menu's loop may end this window: hold on to the handle only.
    HWND hWnd = m_hWnd;
    const UINT nCmd = s_pfnTrackContextMenu(this, ptScreen);
    // If the window ended during the menu, nothing more is touched; TRUE still marks the message
    // handled.
    if (!::IsWindow(hWnd))
        return TRUE;
    if (nCmd != 0) {
        // Paste always takes the focus first; cut and copy take it only when it was elsewhere.
        if (!HasFocus() || nCmd == kIdPaste)
            SetFocus();
        // Null handler info sends this through the CN_COMMAND branch.
        OnCmdMsg(nCmd, CN_COMMAND, nullptr, nullptr);
    }
    // The bar, if its window still exists, is repainted at once after the menu closes.
    if (m_pHost)
        if (CXTPCommandBar* pBar = m_pHost->GetHostControl()->GetParent())
            if (::IsWindow(pBar->m_hWnd))
                pBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return TRUE;
}

BOOL CXTPEdit::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Each WM_CTLCOLOR message asks the host for a brush; a null brush leaves the colouring to
    // CEdit.
    if (m_pHost && message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        if (HBRUSH hBrush = m_pHost->OnEditCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)))) {
            if (pResult)
                *pResult = reinterpret_cast<LRESULT>(hBrush);
            return TRUE;
        }
    }
    return CEdit::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CXTPEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Host, control and bar may each be null; the cases below check before use.
    CXTPControl* pControl = m_pHost ? m_pHost->GetHostControl() : nullptr;
    CXTPCommandBar* pBar = pControl ? pControl->GetParent() : nullptr;
    const BOOL bCustomize = pControl && pControl->IsCustomizeMode();
    switch (message) {
    case WM_SETFOCUS: {
        // The host sees the focus change before the edit handles it, with the window that lost the
        // focus passed as pOldWnd.
        if (m_pHost)
            m_pHost->OnEditSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
        const LRESULT lResult = CEdit::WindowProc(message, wParam, lParam);
        // Posted rather than sent, so the select-all runs after the current input has been
        // handled.
        PostMessage(EM_SETSEL, 0, -1);
        return lResult;
    }
    case WM_KILLFOCUS: {
        // The edit handles the loss first; the host then releases tracking and resets the bar.
        const LRESULT lResult = CEdit::WindowProc(message, wParam, lParam);
        if (m_pHost)
            m_pHost->OnEditKillFocus();
        return lResult;
    }
    case WM_DESTROY:
        if (m_pHost)
            GetWindowText(m_pHost->GetHostText());
        break;
    case WM_ERASEBKGND:
        // No separate erase: WM_PAINT fills the background in its buffer.
        return TRUE;
    case WM_PAINT:
        // Disabled boxes get the button-face colour behind their text.
        XTPPaintBuffered(this, ::GetSysColor(IsWindowEnabled() ? COLOR_WINDOW : COLOR_BTNFACE));
        return 0;
    case WM_LBUTTONDOWN:
        // Outside customize mode the click goes to the edit. In customize mode the box never gets
        // it, and only a movable control on a customizable bar takes it as a click.
        if (!bCustomize)
            break;
        if (pBar && pBar->IsCustomizable() && !(pControl->GetFlags() & xtpFlagNoMovable))
            pControl->OnClick(FALSE, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_RBUTTONDOWN: {
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // In customize mode the right press goes to the bar in the bar's own coordinates.
        if (bCustomize) {
            if (pBar) {
                MapWindowPoints(pBar, &pt, 1);
                pBar->SendMessage(WM_RBUTTONDOWN, wParam, MAKELPARAM(pt.x, pt.y));
            }
            return 0;
        }
        // No context menu inside popup bars.
        if (pBar && pBar->GetType() == xtpBarTypePopup)
            return 0;
        ClientToScreen(&pt);
        if (ShowContextMenu(pt)) {
            m_bSwallowRButtonUp = TRUE;
            return 0;
        }
        break;
    }
    case WM_RBUTTONUP:
        // The press showed the menu already: no second one from the release.
        if (m_bSwallowRButtonUp) {
            m_bSwallowRButtonUp = FALSE;
            return 0;
        }
        break;
    case WM_CONTEXTMENU: {
        if (bCustomize || (pBar && pBar->GetType() == xtpBarTypePopup))
            break;
        // The point is taken in the window's own coordinates.
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ClientToScreen(&pt);
        if (ShowContextMenu(pt))
            return 0;
        break;
    }
    case WM_MOUSEMOVE: {
        // The edit handles the move first; the bar then gets it in its own coordinates, if both
        // windows still exist.
        const LRESULT lResult = CEdit::WindowProc(message, wParam, lParam);
        if (pBar && ::IsWindow(pBar->m_hWnd) && ::IsWindow(m_hWnd)) {
            CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            MapWindowPoints(pBar, &pt, 1);
            pBar->OnMouseMove(static_cast<UINT>(wParam), pt);
        }
        return lResult;
    }
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

// Fills a buffer with clrBack and passes the buffer's DC to DefWindowProc through wParam; the
// inner block ends the buffer before EndPaint.
void XTPPaintBuffered(CWnd* pWnd, COLORREF clrBack)
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(pWnd->m_hWnd, &ps);
    CRect rc;
    pWnd->GetClientRect(&rc);
    {
        CXTBufferedDC buffer(hdc, rc);
        buffer.FillSolidRect(&rc, clrBack);
        pWnd->DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(buffer.GetSafeHdc()), 0);
    }
    ::EndPaint(pWnd->m_hWnd, &ps);
}

// Shared placement -------------------------------------------------------------------

void XTPHideOnVerticalBars(CXTPControl* pControl, DWORD dwMode)
{
    // Vertical docking sets the docking-position hide flag, and horizontal docking clears it.
    pControl->SetHideFlag(xtpHideDockingPosition, (dwMode & LM_VERTDOCK) != 0);
}

// Creates the box under the bar on first placement, then moves it into rcEdit and shows or hides
// it; it does nothing without an edit object or a live bar window.
void XTPPlaceEditWindow(CXTPControl* pControl, CXTPEdit* pEdit, const CString& strText, CRect rcEdit)
{
    CXTPCommandBar* pBar = pControl->GetParent();
    if (!pEdit || !pBar || !::IsWindow(pBar->m_hWnd))
        return;
    if (!pEdit->m_hWnd) {
        // A new window takes the paint manager's icon font, the saved text and the disabled state.
        if (!pEdit->CreateEdit(pBar))
            return;
        if (CXTPPaintManager* pPaintManager = pControl->GetPaintManager())
            pEdit->SetFont(pPaintManager->GetIconFont(), FALSE);
        if (!strText.IsEmpty())
            pEdit->SetWindowText(strText);
        if (!pControl->GetEnabled())
            pEdit->EnableWindow(FALSE);
    }
    // A box left under another bar is moved back to this one.
    if (::GetParent(pEdit->m_hWnd) != pBar->m_hWnd)
        pEdit->SetParent(pBar);
    pEdit->SetMargins(3, 3);
    pEdit->MoveWindow(rcEdit, FALSE);
    // Any hide flag hides the box.
    const UINT nShow = pControl->GetHideFlags() ? SWP_HIDEWINDOW : SWP_SHOWWINDOW;
    pEdit->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | nShow);
    pEdit->Invalidate(FALSE);
}

// The edit control --------------------------------------------------------------------

IMPLEMENT_SERIAL(CXTPControlEdit, CXTPControl, VERSIONABLE_SCHEMA | 8)

CXTPControlEdit::~CXTPControlEdit()
{
    // Releases a tracking lock still held when the control ends.
    if (m_bMouseLocked)
        XTPMouseManager()->UnlockTracking();
    // Deleting the CXTPEdit destroys its window if that window is still alive.
    delete m_pEdit;
}

void CXTPControlEdit::SetLabelWidth(int nWidth)
{
    if (m_nLabelWidth != nWidth) {
        m_nLabelWidth = nWidth;
        // A width change forces the next SetRect to place the box even when the rectangle is
        // unchanged.
        m_bDelayReposition = TRUE;
    }
}

void CXTPControlEdit::CreateEditWindow()
{
    if (m_pEdit)
        return;
    // Only the object is made here; XTPPlaceEditWindow creates its window.
    m_pEdit = new CXTPEdit;
    m_pEdit->SetHost(this);
}

CString CXTPControlEdit::GetEditText() const
{
    // const_cast because ReadEditText refreshes the stored text.
    return const_cast<CXTPControlEdit*>(this)->ReadEditText(m_pEdit);
}

void CXTPControlEdit::SetEditText(const CString& strText)
{
    WriteEditText(m_pEdit, strText);
}

void CXTPControlEdit::SetReadOnly(BOOL bReadOnly)
{
    m_bReadOnly = bReadOnly;
    // Also kept in m_bReadOnly, so a window made later gets it in SetRect.
    if (m_pEdit && m_pEdit->m_hWnd)
        m_pEdit->SetReadOnly(bReadOnly);
}

void CXTPControlEdit::SetEnabled(BOOL bEnabled)
{
    SetEditEnabled(m_pEdit, bEnabled);
}

void CXTPControlEdit::SetRect(CRect rcControl)
{
    CreateEditWindow();
    // Placement is skipped only when the rectangle, the window, its parent and the label width are
    // all unchanged.
    if (m_rcControl == rcControl && m_pEdit->m_hWnd && m_pParent && ::GetParent(m_pEdit->m_hWnd) == m_pParent->m_hWnd &&
        !m_bDelayReposition)
        return;
    m_rcControl = rcControl;
    // Label width plus 4 on the left and 3 on the other sides: control 0,0-200,22 with a 50 label
    // gives 54,3-197,19.
    const CRect rcEdit(rcControl.left + m_nLabelWidth + 4, rcControl.top + 3, rcControl.right - 3,
                       rcControl.bottom - 3);
    XTPPlaceEditWindow(this, m_pEdit, m_strEditText, rcEdit);
    if (m_pEdit->m_hWnd)
        m_pEdit->SetReadOnly(m_bReadOnly);
    m_bDelayReposition = FALSE;
}

BOOL CXTPControlEdit::Compare(CXTPControl* pOther)
{
    if (!CXTPControl::Compare(pOther))
        return FALSE;
    auto* pEdit = DYNAMIC_DOWNCAST(CXTPControlEdit, pOther);
    // Equal only when the base agrees, the other is an edit control and the widths match; text,
    // label and read-only are not compared.
    return pEdit && pEdit->m_nWidth == m_nWidth;
}

void CXTPControlEdit::SetHideFlags(DWORD dwFlags)
{
    SetEditHideFlags(m_pEdit, dwFlags);
}

void CXTPControlEdit::OnCalcDynamicSize(DWORD dwMode)
{
    XTPHideOnVerticalBars(this, dwMode);
}

void CXTPControlEdit::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPControl::DoPropExchange(pPX);
    PX_Bool(pPX, "HasLabel", m_bLabel, FALSE);
    // Width needs schema above 5 and read-only needs schema 8 or more; loading also pushes
    // read-only into a live window.
    if (pPX->GetSchema() > 5)
        PX_Int(pPX, "Width", m_nWidth, 0);
    if (pPX->GetSchema() >= 8) {
        PX_Bool(pPX, "ReadOnly", m_bReadOnly, FALSE);
        if (pPX->IsLoading())
            SetReadOnly(m_bReadOnly);
    }
}

BOOL CXTPControlEdit::OnHookKeyDown(UINT nChar, LPARAM)
{
    // Returns 2 when there is no window, the same as for keys other than Escape.
    if (!m_pEdit || !m_pEdit->m_hWnd)
        return 2;
    return HookKeyDownShared(m_pEdit, nChar);
}

void CXTPControlEdit::SetParent(CXTPCommandBar* pParent)
{
    m_pParent = pParent;
    // Detaching from all bars destroys the window; the object and the host text stay.
    if (!pParent && m_pEdit && m_pEdit->m_hWnd)
        m_pEdit->DestroyWindow();
}

void CXTPControlEdit::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    if (auto* pEdit = DYNAMIC_DOWNCAST(CXTPControlEdit, pControl)) {
        m_nWidth = pEdit->m_nWidth;
        // Text is taken through GetEditText, so a source box's live text is copied.
        SetEditText(pEdit->GetEditText());
        m_bLabel = pEdit->m_bLabel;
        SetReadOnly(pEdit->m_bReadOnly);
    }
    CXTPControl::Copy(pControl, bRecursive);
}

void CXTPControlEdit::OnClick(BOOL bKeyboard, CPoint pt)
{
    // In customize mode a click is handled as a customize click instead of focusing the box.
    if (IsCustomizeMode()) {
        CustomizeClick(pt);
        return;
    }
    if (!m_bEnabled || !m_pEdit || !m_pEdit->m_hWnd)
        return;
    // A keyboard press on a focused box executes the control; any other click gives the box the
    // focus.
    if (bKeyboard && m_pEdit->HasFocus())
        OnExecute();
    else
        m_pEdit->SetFocus();
}

void CXTPControlEdit::OnMouseHover()
{
    // No hover while tracking is locked, as it is while this box holds the focus.
    if (!XTPMouseManager()->IsTrackingLocked())
        CXTPControl::OnMouseHover();
}

BOOL CXTPControlEdit::OnSetSelected(int bSelected)
{
    if (!CXTPControl::OnSetSelected(bSelected))
        return FALSE;
    // Runs only after the base accepts the change.
    OnHostDeselected(m_pEdit, bSelected);
    return TRUE;
}

void CXTPControlEdit::SetWidth(int nWidth)
{
    if (m_nWidth == nWidth)
        return;
    m_nWidth = nWidth;
    DelayLayoutParent();
}

HBRUSH CXTPControlEdit::OnEditCtlColor(CDC* pDC)
{
    // Disabled boxes get no brush, which leaves CEdit's colours.
    if (!m_bEnabled)
        return nullptr;
    // Enabled boxes use the window colour for both the text background and the brush.
    pDC->SetBkColor(::GetSysColor(COLOR_WINDOW));
    return ::GetSysColorBrush(COLOR_WINDOW);
}
