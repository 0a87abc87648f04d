/*
 * Implements a dialog bar: a toolbar whose body is one hosted child window set below a caption
 * strip. CalcLayout sizes the bar from a stored client size plus the margins and the paint
 * manager's gripper height. In the same pass it creates or updates the temporary close button and
 * caption control, and records the caption height that IsPointInside uses. OnSize then fits the
 * child into the area GetInsets leaves, and OnNcHitTest offers sizing edges. Resize turns a
 * dragged rectangle back into a floating or docked client size before the layout is recomputed.
 */
#include "toolkit/commandbars/bars/XTPDialogBar.h"

#include "platform/base/MulDiv.h"
#include "platform/mfc/Dc.h"
#include "platform/win/WindowPos.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/bars/XTPDockBar.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/bars/XTPPopupPlacement.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "toolkit/res/ToolkitIds.h"

#include <algorithm>

IMPLEMENT_SERIAL(CXTPDialogBarPopupBar, CXTPPopupBar, 1)
IMPLEMENT_SERIAL(CXTPDialogBarCloseButton, CXTPToolBarCloseButton, 1)
IMPLEMENT_SERIAL(CXTPDialogBarCaptionPopup, CXTPControlPopup, 1)
IMPLEMENT_SERIAL(CXTPDialogBar, CXTPToolBar, 0x80000008)

namespace {

constexpr int kBorder = 3;
constexpr int kButton = 16;

} // namespace

// The caption's menu ------------------------------------------------------------

void CXTPDialogBarPopupBar::UpdateFlags()
{
    // The base call runs first, so the point and direction set here are the ones that stay.
    CXTPPopupBar::UpdateFlags();
    // Down from the caption's lower left corner (with the left flag too the
    // placement would align it to the caption's right edge).
    m_ptPopup = CPoint(m_rcExclude.left, m_rcExclude.bottom);
    m_popupFlags = xtpPopupDown;
}

// The close button ----------------------------------------------------------------

CXTPDialogBarCloseButton::CXTPDialogBarCloseButton()
{
    m_dwFlags = 0x1a;
}

void CXTPDialogBarCloseButton::Draw(CDC* pDC)
{
    CXTPPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager)
        return;
    pPaintManager->DrawControlEntry(pDC, this);
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    // Eight points at 96 dots per inch: the same pixels at any resolution.
    CFont font;
    // CreatePointFont takes tenths of a point, so 80 scaled by 96 over the device's dots per inch
    // gives 80 at 96 dpi and 53 at 144 dpi, keeping the 96-dpi pixel height.
    font.CreatePointFont(::MulDiv(80, 96, pDC->GetDeviceCaps(LOGPIXELSX)), "Marlett", pDC);
    CXTFontSelector selector(pDC, &font);
    CRect rc = m_rcControl;
    pDC->DrawText("r", 1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SetBkMode(nOldMode);
}

// The caption control ------------------------------------------------------------

CXTPDialogBarCaptionPopup::CXTPDialogBarCaptionPopup()
{
    m_dwFlags = 0x1e;
}

void CXTPDialogBarCaptionPopup::Draw(CDC* pDC)
{
    CXTPPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager)
        return;
    CXTFontSelector font(pDC, pPaintManager->GetSmCaptionFont());
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    // With a menu to drop, the theme paints the control's button state; without one, only the text
    // colour is set and no button background is drawn.
    if (m_bHasPopup)
        pPaintManager->DrawControlEntry(pDC, m_rcControl, TRUE, GetSelected(), GetPressed(), GetChecked(), m_bPopup,
                                        0);
    else
        pDC->SetTextColor(pPaintManager->GetColor(18));
    const CRect& rc = m_rcControl;
    // The text stops 15 pixels short of the right edge when the drop arrow shows, leaving room for
    // the triangle drawn from right-13 to right-5; otherwise it keeps a 2-pixel gap.
    CRect rcText(rc.left + 2, rc.top, m_bHasPopup ? rc.right - 15 : rc.right - 2, rc.bottom);
    const CString strCaption = GetCaption();
    pDC->DrawText(strCaption, strCaption.GetLength(), &rcText, DT_SINGLELINE | DT_VCENTER);
    if (m_bHasPopup) {
        const int mid = rc.CenterPoint().y;
        // A downward triangle 8 pixels wide and 4 high, centred vertically, in the current text
        // colour.
        pPaintManager->Triangle(pDC, CPoint(rc.right - 13, mid - 2), CPoint(rc.right - 5, mid - 2),
                                CPoint(rc.right - 9, mid + 2), pDC->GetTextColor());
    }
    pDC->SetBkMode(nOldMode);
}

BOOL CXTPDialogBarCaptionPopup::OnSetPopup(BOOL bPopup)
{
    // With no menu, returns TRUE without calling the base, so no popup opens.
    if (!m_bHasPopup)
        return TRUE;
    return CXTPControlPopup::OnSetPopup(bPopup);
}

void CXTPDialogBarCaptionPopup::AdjustExcludeRect(CRect& rc)
{
    if (CXTPPaintManager* pPaintManager = GetPaintManager())
        pPaintManager->AdjustExcludeRect(rc, this, FALSE);
}

// The bar ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CXTPDialogBar, CXTPToolBar)
ON_WM_NCHITTEST()
ON_WM_SIZE()
END_MESSAGE_MAP()

CXTPDialogBar::CXTPDialogBar()
{
    m_bCustomizable = FALSE;
    // Made once per bar; CalcLayout attaches it to the caption control when that control is first
    // created.
    m_pPopupBar = new CXTPDialogBarPopupBar;
    m_pPopupBar->SetPopupFlags(2);
}

CXTPDialogBar::~CXTPDialogBar()
{
    // Released through its reference count rather than deleted.
    m_pPopupBar->InternalRelease();
}

void CXTPDialogBar::SetChild(CWnd* pChildWnd)
{
    // Only the handle is kept; OnSize checks it with IsWindow before each move, so a destroyed
    // child is skipped.
    m_hwndChild = pChildWnd ? pChildWnd->GetSafeHwnd() : nullptr;
}

void CXTPDialogBar::Copy(CXTPCommandBar* pCommandBar, BOOL bRecursive)
{
    CXTPToolBar::Copy(pCommandBar, bRecursive);
    // Only when the source is itself a dialog bar are its margins, flags, sizes and caption
    // copied; the child handle and popup bar stay this bar's own.
    if (auto* pBar = DYNAMIC_DOWNCAST(CXTPDialogBar, pCommandBar)) {
        m_rcMargins = pBar->m_rcMargins;
        m_bResizable = pBar->m_bResizable;
        m_bShowCaption = pBar->m_bShowCaption;
        m_bCaptionPopup = pBar->m_bCaptionPopup;
        m_szDockingClient = pBar->m_szDockingClient;
        m_szFloatingClient = pBar->m_szFloatingClient;
        m_strCaption = pBar->m_strCaption;
    }
}

CRect CXTPDialogBar::GetInsets()
{
    CRect rc = m_rcMargins;
    CXTPPaintManager* pPaintManager = GetPaintManager();
    if (!m_bShowCaption || !pPaintManager)
        return rc;
    // With no window yet, a DC for the screen still lets the gripper be measured.
    CClientDC dc(m_hWnd ? this : nullptr);
    CXTFontSelector font(&dc, pPaintManager->GetCommandBarFont(this, FALSE));
    // Only the top inset grows, by the gripper height measured in the bar font; the sides and
    // bottom stay the margins.
    rc.top += pPaintManager->DrawCommandBarGripper(&dc, this, FALSE).cy;
    return rc;
}

CSize CXTPDialogBar::CalcDynamicLayout(int, DWORD dwMode)
{
    // 32000 acts as an unlimited length, so the floating size comes from the stored client size
    // alone.
    return CalcLayout(m_szFloatingClient, 32000, dwMode);
}

CSize CXTPDialogBar::CalcDockingLayout(int nLength, DWORD dwMode, int)
{
    return CalcLayout(m_szDockingClient, nLength, dwMode);
}

CSize CXTPDialogBar::CalcLayout(CSize szClient, int nLength, DWORD dwMode)
{
    // A 200x200 client with 3-pixel margins gives 206x206 before the caption is added.
    CSize sz(szClient.cx + m_rcMargins.left + m_rcMargins.right, szClient.cy + m_rcMargins.top + m_rcMargins.bottom);
    CXTPPaintManager* pPaintManager = GetPaintManager();
    if (!m_bShowCaption || !pPaintManager)
        return sz;
    CClientDC dc(m_hWnd ? this : nullptr);
    CXTFontSelector font(&dc, pPaintManager->GetCommandBarFont(this, FALSE));
    const CSize szGripper = pPaintManager->DrawCommandBarGripper(&dc, this, FALSE);
    sz.cy += szGripper.cy;
    // Recorded for IsPointInside: the strip from the window top to the gripper's bottom.
    m_nCaptionHeight = m_rcMargins.top + szGripper.cy;

    // A stretched bar grows to nLength along its axis; the LM_HORZ test then caps that side at
    // nLength, so a stretched bar ends exactly nLength long.
    if (dwMode & LM_STRETCH) {
        if (dwMode & LM_VERTDOCK)
            sz.cy = std::max(static_cast<int>(sz.cy), nLength);
        else
            sz.cx = std::max(static_cast<int>(sz.cx), nLength);
    }
    if (dwMode & LM_HORZ)
        sz.cx = std::min(static_cast<int>(sz.cx), nLength);
    else
        sz.cy = std::min(static_cast<int>(sz.cy), nLength);

    // Centres the 16-pixel buttons on the gripper: with a 20-pixel gripper and top margin 3, y0 =
    // 10 + 3 - 8 = 5, so a button spans 5 to 21 around y 13.
    const int y0 = szGripper.cy / 2 + m_rcMargins.top - 8;
    int right = sz.cx - m_rcMargins.right;

    // The close button and caption control are temporary controls found by id and made on the
    // first layout, so later layouts reuse them.
    CXTPControl* pClose = FindTemporary(XTP_ID_TOOLBAR_HIDE);
    if (m_bCloseable) {
        if (!pClose) {
            pClose = new CXTPDialogBarCloseButton;
            m_pControls->Add(pClose, XTP_ID_TOOLBAR_HIDE, nullptr, -1, TRUE);
        }
        pClose->SetHideFlag(xtpHideGeneric, FALSE);
        pClose->SetRect(CRect(right - kButton, y0, right, y0 + kButton));
        right -= kButton;
    } else if (pClose) {
        // A bar that cannot close keeps its button hidden rather than removed.
        pClose->SetHideFlag(xtpHideGeneric, TRUE);
    }

    auto* pCaption = static_cast<CXTPDialogBarCaptionPopup*>(FindTemporary(XTP_ID_DIALOGBAR_CAPTION));
    if (!pCaption) {
        pCaption = new CXTPDialogBarCaptionPopup;
        m_pControls->Add(pCaption, XTP_ID_DIALOGBAR_CAPTION, nullptr, -1, TRUE);
        pCaption->SetCommandBar(m_pPopupBar);
    }
    // The drop arrow and menu show only if enabled and the popup bar has controls.
    pCaption->SetHasPopup(m_bCaptionPopup && m_pPopupBar->GetControlCount() > 0);
    // The caption runs from past the gripper to the close button's left edge, or to the right
    // margin when there is no button.
    pCaption->SetRect(CRect(m_rcMargins.left + szGripper.cx, y0, right, y0 + kButton));
    CString strCaption = m_strCaption;
    // The caption text falls back from the set caption to the window text, then to the bar's
    // title.
    if (strCaption.IsEmpty() && m_hWnd)
        GetWindowText(strCaption);
    if (strCaption.IsEmpty())
        strCaption = GetTitle();
    pCaption->SetCaption(strCaption);
    return sz;
}

void CXTPDialogBar::OnSize(UINT nType, int cx, int cy)
{
    CXTPToolBar::OnSize(nType, cx, cy);
    if (!m_hwndChild || !::IsWindow(m_hwndChild))
        return;
    // The child fills the size minus the insets: 206x226 with insets 3,23,3,3 gives a 200x200
    // child at (3,23).
    const CRect rcInsets = GetInsets();
    ::SetWindowPos(m_hwndChild, nullptr, rcInsets.left, rcInsets.top, cx - rcInsets.left - rcInsets.right,
                   cy - rcInsets.top - rcInsets.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(m_hwndChild, nullptr, FALSE);
}

LRESULT CXTPDialogBar::OnNcHitTest(CPoint point)
{
    if (!m_bResizable)
        return CXTPToolBar::OnNcHitTest(point);
    CRect rc;
    GetWindowRect(&rc);
    // The sizing zones are the 3-pixel band inside the window edge.
    rc.DeflateRect(kBorder, kBorder);
    const BOOL bAbove = point.y < rc.top, bBelow = point.y >= rc.bottom;
    const BOOL bLeft = point.x < rc.left, bRight = point.x >= rc.right;
    const int nPosition = GetPosition();
    // A floating bar sizes from any edge or corner.
    if (nPosition == xtpBarFloating) {
        if (bAbove)
            return bLeft ? HTTOPLEFT : bRight ? HTTOPRIGHT : HTTOP;
        if (bBelow)
            return bLeft ? HTBOTTOMLEFT : bRight ? HTBOTTOMRIGHT : HTBOTTOM;
        if (bLeft)
            return HTLEFT;
        if (bRight)
            return HTRIGHT;
        return CXTPToolBar::OnNcHitTest(point);
    }
    // Docked, the bar offers its top edge only at the bottom and otherwise its bottom edge, and
    // its left edge only at the right and otherwise its right edge; with this bit set, vertical
    // bars lose the bottom edge and horizontal bars the right edge.
    const BOOL bStretched = (m_dwFlags & 0x40) != 0;
    const BOOL bVertical = nPosition == xtpBarLeft || nPosition == xtpBarRight;
    if (nPosition == xtpBarBottom) {
        if (point.y <= rc.top)
            return HTTOP;
    } else if (point.y >= rc.bottom && !(bStretched && bVertical)) {
        return HTBOTTOM;
    }
    if (nPosition == xtpBarRight) {
        if (point.x <= rc.left)
            return HTLEFT;
    } else if (point.x >= rc.right && !(bStretched && !bVertical)) {
        return HTRIGHT;
    }
    return CXTPToolBar::OnNcHitTest(point);
}

void CXTPDialogBar::Resize(CRect rcWindow, int nHitTest)
{
    const CRect rcInsets = GetInsets();
    // The new client size is the dragged window less the insets.
    const CSize szClient(rcWindow.Width() - rcInsets.left - rcInsets.right,
                         rcWindow.Height() - rcInsets.top - rcInsets.bottom);
    // A drag that would make the client smaller than the minimum (50x50 by default) is ignored and
    // the bar stays as it was.
    if (szClient.cx < m_szMinimumClient.cx || szClient.cy < m_szMinimumClient.cy)
        return;
    if (IsFloating()) {
        m_szFloatingClient = szClient;
        // Recomputed so the caption controls match the new width before the window moves.
        CalcDynamicLayout(0, 0);
        MoveWindow(&rcWindow, TRUE);
        Invalidate(FALSE);
        return;
    }
    // Docked, a side edge changes only the stored width and any other edge only the height; the
    // frame layout then places the bar.
    if (nHitTest == HTLEFT || nHitTest == HTRIGHT)
        m_szDockingClient.cx = szClient.cx;
    else
        m_szDockingClient.cy = szClient.cy;
    if (CXTPCommandBars* pCommandBars = GetCommandBars())
        pCommandBars->RecalcFrameLayout(TRUE);
}

int CXTPDialogBar::IsPointInside(CPoint point) const
{
    CRect rc;
    GetWindowRect(&rc);
    // Only the caption strip, m_nCaptionHeight tall from the window top, counts as inside.
    rc.bottom = rc.top + m_nCaptionHeight;
    return rc.PtInRect(point) ? 1 : -2;
}
