/*
 * Hosts an application window inside a command bar control, and draws a plain text label control.
 * CXTPControlCustom watches the hosted window's messages through the hook manager and keeps the
 * window's size in m_szControl. On each SetRect it puts the window under the bar, moves it inside
 * the borders, and shows or hides it from m_bControlVisible and the hide flags. When no hosted
 * window is shown, sizing, drawing and clicks fall back to the button base. Loading through
 * property exchange finds the window again by its stored id among the site frame's children, then
 * the bars' children. CXTPControlStatic measures and draws its caption through the paint manager,
 * and is never shorter than m_nWidth along the bar.
 */
#include "toolkit/commandbars/controls/XTPControlCustom.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/ControlBar.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/win/Input.h"
#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/state/XTPPropExchange.h"
#include "toolkit/controls/common/XTDrawHelpers.h"

#include <algorithm>

namespace {

// SWP flags of showing or hiding a hosted window in place.
constexpr UINT kShowInPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

// True only for a bar docked left or right; a null bar counts as horizontal.
BOOL IsVerticalBar(CXTPCommandBar* pBar)
{
    return pBar && (pBar->GetPosition() == xtpBarLeft || pBar->GetPosition() == xtpBarRight);
}

} // namespace

// Custom control -------------------------------------------------------------------

IMPLEMENT_SERIAL(CXTPControlCustom, CXTPControlButton, VERSIONABLE_SCHEMA | 8)

CXTPControlCustom::CXTPControlCustom()
{
    m_dwFlags = xtpFlagNoMovable;
}

CXTPControlCustom::~CXTPControlCustom()
{
    // Passing null through SetControl removes the hook set on the last hooked handle before this
    // object goes.
    SetControl(nullptr);
}

CXTPControlCustom* CXTPControlCustom::CreateControlCustom(CWnd* pWnd)
{
    auto* pControl = new CXTPControlCustom;
    pControl->SetControl(pWnd);
    // With no live window, m_nControlID keeps the value the base left it.
    if (pWnd && ::IsWindow(pWnd->m_hWnd))
        pControl->m_nControlID = pWnd->GetDlgCtrlID();
    return pControl;
}

void CXTPControlCustom::SetControl(CWnd* pWnd)
{
    // The owner may have ended the window object already: only its handle is used.
    if (m_hwndHooked)
        XTPHookManager()->RemoveHook(m_hwndHooked, this);
    m_hwndHooked = nullptr;
    m_pControl = pWnd;
    // A null or dead window leaves m_pControl set but unhooked, with m_szControl unchanged.
    if (!pWnd || !::IsWindow(pWnd->m_hWnd))
        return;
    m_hwndHooked = pWnd->m_hWnd;
    XTPHookManager()->SetHook(m_hwndHooked, this);
    CRect rc;
    pWnd->GetWindowRect(&rc);
    // The size comes from the window's screen rectangle, so a 120x22 window gives m_szControl
    // 120x22, non-client border included.
    m_szControl = rc.Size();
}

void CXTPControlCustom::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_rcBorders.SetRect(cxLeft, cyTop, cxRight, cyBottom);
    // Borders change GetSize, so the parent bar is laid out again later.
    DelayLayoutParent();
}

BOOL CXTPControlCustom::IsWindowShownHere() const
{
    // The xtpVerticalButton option clears m_bControlVisible on vertical bars; the control then
    // measures and acts as a button.
    return m_pControl && ::IsWindow(m_pControl->m_hWnd) && m_bControlVisible;
}

void CXTPControlCustom::ShowHostedWindow()
{
    if (!m_pControl || !::IsWindow(m_pControl->m_hWnd))
        return;
    // The window is shown only when it is visible here and no hide flag at all is set: flags 0
    // with m_bControlVisible TRUE shows it, and any nonzero flag hides it.
    const BOOL bShow = m_bControlVisible && m_dwHideFlags == 0;
    m_pControl->SetWindowPos(nullptr, 0, 0, 0, 0, kShowInPlace | (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void CXTPControlCustom::ParkHostedWindow()
{
    // Acts only while the window is still a child of this control's bar; under any other parent it
    // is left alone.
    if (!m_pControl || !::IsWindow(m_pControl->m_hWnd) || !m_pParent || !::IsWindow(m_pParent->m_hWnd) ||
        ::GetParent(m_pControl->m_hWnd) != m_pParent->m_hWnd)
        return;
    CXTPCommandBars* pCommandBars = GetCommandBars();
    CFrameWnd* pSite = pCommandBars ? pCommandBars->GetSite() : nullptr;
    if (!pSite || !::IsWindow(pSite->m_hWnd))
        return;
    // The window is hidden first, so it is never shown as a child of the site.
    m_pControl->SetWindowPos(nullptr, 0, 0, 0, 0, kShowInPlace | SWP_HIDEWINDOW);
    m_pControl->SetParent(pSite);
}

void CXTPControlCustom::SetEnabled(BOOL bEnabled)
{
    if (m_bEnabled == bEnabled)
        return;
    m_bEnabled = bEnabled;
    if (m_pControl && ::IsWindow(m_pControl->m_hWnd))
        m_pControl->EnableWindow(bEnabled);
    RedrawParent();
}

void CXTPControlCustom::SetRect(CRect rcControl)
{
    // bParented is true when there is no live window or the window already sits in m_pParent. An
    // unchanged rectangle then needs no work, but an unchanged rectangle with the window under
    // another bar still reparents it.
    const BOOL bParented = !m_pControl || !::IsWindow(m_pControl->m_hWnd) ||
                           (m_pParent && ::GetParent(m_pControl->m_hWnd) == m_pParent->m_hWnd);
    if (m_rcControl == rcControl && bParented)
        return;
    m_rcControl = rcControl;
    if (!m_pControl || !::IsWindow(m_pControl->m_hWnd) || !m_pParent || !::IsWindow(m_pParent->m_hWnd))
        return;
    if (::GetParent(m_pControl->m_hWnd) != m_pParent->m_hWnd)
        m_pControl->SetParent(m_pParent);
    // Borders shrink the rectangle: control 10,0-130,22 with borders 2,1,2,1 puts the window at
    // 12,1-128,21.
    CRect rcWindow(rcControl.left + m_rcBorders.left, rcControl.top + m_rcBorders.top,
                   rcControl.right - m_rcBorders.right, rcControl.bottom - m_rcBorders.bottom);
    // Moved without a repaint; ShowHostedWindow then sets the visibility from the current flags.
    m_pControl->MoveWindow(rcWindow, FALSE);
    ShowHostedWindow();
}

void CXTPControlCustom::SetHideFlags(DWORD dwFlags)
{
    // Stored before ShowHostedWindow reads it.
    m_dwHideFlags = dwFlags;
    ShowHostedWindow();
    DelayLayoutParent();
}

CSize CXTPControlCustom::GetSize(CDC* pDC)
{
    // Window size plus borders: 120x22 with borders 2,1,2,1 gives 124x24.
    if (IsWindowShownHere())
        return CSize(m_szControl.cx + m_rcBorders.left + m_rcBorders.right,
                     m_szControl.cy + m_rcBorders.top + m_rcBorders.bottom);
    return CXTPControlButton::GetSize(pDC);
}

void CXTPControlCustom::Draw(CDC* pDC)
{
    // A visible hosted window paints itself, so the button face is drawn only when the window is
    // hidden or gone.
    if (m_pControl && ::IsWindow(m_pControl->m_hWnd) && m_pControl->IsWindowVisible())
        return;
    CXTPControlButton::Draw(pDC);
}

void CXTPControlCustom::OnCalcDynamicSize(DWORD dwMode)
{
    // xtpVerticalHide hides the whole control on vertical docking; xtpVerticalButton keeps the
    // control as a button and hides only the window; xtpVerticalShow changes nothing.
    const BOOL bVertical = (dwMode & LM_VERTDOCK) != 0;
    if (m_verticalOptions == xtpVerticalHide) {
        SetHideFlag(xtpHideDockingPosition, bVertical);
    } else if (m_verticalOptions == xtpVerticalButton) {
        m_bControlVisible = !bVertical;
        ShowHostedWindow();
    }
}

void CXTPControlCustom::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPControlButton::DoPropExchange(pPX);
    PX_Rect(pPX, "Borders", m_rcBorders, CRect(0, 0, 0, 0));
    PX_Size(pPX, "ControlSize", m_szControl, CSize(0, 0));
    PX_Int(pPX, "VerticalOptions", m_verticalOptions, 0);
    // The id is exchanged only for schema above 5; with older data m_nControlID keeps its value.
    if (pPX->GetSchema() > 5)
        PX_Int(pPX, "ControlId", m_nControlID, 0);
    if (pPX->IsLoading() && m_nControlID != 0) {
        if (CWnd* pWnd = FindControlWindow(m_nControlID)) {
            // SetControl overwrites m_szControl with the window's current size, so the stored size
            // is saved first and put back unless it was zero.
            const CSize szStored = m_szControl;
            SetControl(pWnd);
            // The stored size wins over the window's present one.
            if (szStored != CSize(0, 0))
                m_szControl = szStored;
        }
    }
}

CWnd* CXTPControlCustom::FindControlWindow(int nID) const
{
    CXTPCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return nullptr;
    // The site frame's direct children are searched first, then each bar in order; the first match
    // wins.
    if (CFrameWnd* pFrame = pCommandBars->GetSite())
        if (::IsWindow(pFrame->m_hWnd))
            if (HWND hWnd = ::GetDlgItem(pFrame->m_hWnd, nID))
                return CWnd::FromHandle(hWnd);
    for (int i = 0; i < pCommandBars->GetCount(); ++i) {
        CXTPCommandBar* pBar = pCommandBars->GetAt(i);
        if (pBar && ::IsWindow(pBar->m_hWnd))
            if (HWND hWnd = ::GetDlgItem(pBar->m_hWnd, nID))
                return CWnd::FromHandle(hWnd);
    }
    return nullptr;
}

void CXTPControlCustom::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    // Hosted-window fields are copied only from another custom control. SetControl hooks the same
    // window for this control too, then the source's size replaces the one it just measured.
    if (auto* pCustom = DYNAMIC_DOWNCAST(CXTPControlCustom, pControl)) {
        m_rcBorders = pCustom->m_rcBorders;
        m_verticalOptions = pCustom->m_verticalOptions;
        SetControl(pCustom->m_pControl);
        m_szControl = pCustom->m_szControl;
        m_nControlID = pCustom->m_nControlID;
    }
    CXTPControlButton::Copy(pControl, bRecursive);
}

void CXTPControlCustom::OnClick(BOOL bKeyboard, CPoint pt)
{
    // Outside customize mode a visible hosted window takes its own clicks; the button click runs
    // only when the window is hidden or gone, or while customizing.
    if (m_pControl && ::IsWindow(m_pControl->m_hWnd) && m_pControl->IsWindowVisible() && !IsCustomizeMode())
        return;
    CXTPControlButton::OnClick(bKeyboard, pt);
}

BOOL CXTPControlCustom::IsCustomizeDragOverAvail(CXTPCommandBar* pCommandBar, CPoint)
{
    // Drag-over in customize mode is offered only on popup bars.
    return pCommandBar && pCommandBar->GetType() == xtpBarTypePopup;
}

int CXTPControlCustom::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT&)
{
    // Only mouse moves are forwarded, and only while the parent bar's window exists; every path
    // returns 0 and leaves wParam, lParam and the result untouched.
    if (nMessage != WM_MOUSEMOVE || !m_pParent || !::IsWindow(m_pParent->m_hWnd) || !hWnd)
        return 0;
    // The bar's hot tracking follows the mouse over the hosted window.
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    ::MapWindowPoints(hWnd, m_pParent->m_hWnd, &pt, 1);
    m_pParent->OnMouseMove(static_cast<UINT>(wParam), pt);
    return 0;
}

// Static control ---------------------------------------------------------------------

IMPLEMENT_SERIAL(CXTPControlStatic, CXTPControl, VERSIONABLE_SCHEMA | 8)

CSize CXTPControlStatic::GetSize(CDC* pDC)
{
    CXTPPaintManager* pPaintManager = GetPaintManager();
    // Without a paint manager the size is m_nWidth by 22 and no text is measured.
    if (!pPaintManager)
        return CSize(m_nWidth, 22);
    const BOOL bVertical = IsVerticalBar(m_pParent);
    CXTFontSelector font(pDC, pPaintManager->GetCommandBarFont(m_pParent));
    // Called with an empty rectangle to get the caption's extent for the current font.
    const CSize szText =
        pPaintManager->DrawControlCaption(pDC, GetCaption(), CRect(0, 0, 0, 0), FALSE, bVertical, FALSE, FALSE, FALSE);
    // On vertical bars the axes swap and m_nWidth bounds the height. With m_nWidth 80 and
    // horizontal text 40x15, the size is 80x22.
    if (bVertical)
        return CSize(std::max(22, static_cast<int>(szText.cx)), std::max(m_nWidth, static_cast<int>(szText.cy)));
    return CSize(std::max(m_nWidth, static_cast<int>(szText.cx)), std::max(22, static_cast<int>(szText.cy)));
}

void CXTPControlStatic::Draw(CDC* pDC)
{
    CXTPPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager)
        return;
    // Without a parent the control is drawn as on a top bar.
    const int nPosition = m_pParent ? m_pParent->GetPosition() : xtpBarTop;
    CXTFontSelector font(pDC, pPaintManager->GetCommandBarFont(m_pParent));
    pPaintManager->DrawControlEntry(pDC, m_rcControl, m_bEnabled, FALSE, FALSE, FALSE, FALSE, nPosition);
    pPaintManager->DrawControlCaption(pDC, GetCaption(), m_rcControl, TRUE, IsVerticalBar(m_pParent), FALSE, FALSE,
                                      !m_bEnabled);
}

void CXTPControlStatic::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPControl::DoPropExchange(pPX);
    // A width of 0 leaves the size to the caption alone.
    PX_Int(pPX, "Width", m_nWidth, 0);
}

void CXTPControlStatic::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    if (auto* pStatic = DYNAMIC_DOWNCAST(CXTPControlStatic, pControl))
        m_nWidth = pStatic->m_nWidth;
    CXTPControl::Copy(pControl, bRecursive);
}

void CXTPControlStatic::SetWidth(int nWidth)
{
    if (m_nWidth == nWidth)
        return;
    m_nWidth = nWidth;
    // Width feeds GetSize, so the bar is laid out again.
    DelayLayoutParent();
}
