/*
 * A popup bar is a tool window owned by the site. It opens at a point or beside the control that
 * popped it, and it closes by leaving tracking mode. Popup creates the window if needed, derives
 * placement flags from the parent (UpdateFlags) and lays the items out in one column
 * (CalcDynamicLayout). It then places and shows the window (UpdateLocation), animates it and adds
 * a shadow. When the column does not fit, AdjustScrolling hides rows outside a visible range, and
 * the scroll-button timers move that range; rarely used items can hide behind an expand row that
 * ExpandBar opens. CXTPPopupToolBar lays its buttons out in wrapped rows instead.
 */
#include "toolkit/commandbars/bars/XTPPopupBar.h"

#include "platform/mfc/Archive.h"

#include "platform/win/SystemProfile.h"
#include "platform/win/User.h"
#include "platform/win/WindowPos.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/controls/XTPControlCustom.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/bars/XTPPopupPlacement.h"
#include "toolkit/commandbars/themes/XTPShadowManager.h"
#include "toolkit/commandbars/services/XTPShortcutManager.h"
#include "toolkit/commandbars/services/XTPSoundManager.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "toolkit/controls/common/XTMemDC.h"
#include "toolkit/controls/common/XTMultiMonitor.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

IMPLEMENT_SERIAL(CXTPPopupBar, CXTPCommandBar, VERSIONABLE_SCHEMA | 8)

double CXTPPopupBar::s_dMaxWidthDivisor = 1.0 / 3.0;

namespace {

// Smallest content of a popup, and the height of an empty one.
constexpr int kMinContent = 22;
// Flags of the expand row: skips the keyboard walk, stays put, right-aligned.
constexpr DWORD kExpandButtonFlags = 0x1a;

} // namespace

BEGIN_MESSAGE_MAP(CXTPPopupBar, CXTPCommandBar)
ON_WM_MOUSEMOVE()
ON_WM_MOUSEACTIVATE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CXTPPopupBar::CXTPPopupBar()
{
    m_barType = xtpBarTypePopup;
    m_barPosition = xtpBarPopup;
    m_nMRUWidth = 0;
}

CXTPPopupBar::~CXTPPopupBar() = default;

CXTPPopupBar* CXTPPopupBar::CreatePopupBar(CXTPCommandBars* pCommandBars)
{
    // The bar starts with no window; Popup creates one.
    auto* pBar = new CXTPPopupBar;
    pBar->m_pCommandBars = pCommandBars;
    return pBar;
}

CXTPCommandBar* CXTPPopupBar::GetParentCommandBar() const
{
    // A popup opened at a point has no popping control and so no parent bar.
    return m_pControlPopup ? m_pControlPopup->GetParent() : nullptr;
}

BOOL CXTPPopupBar::IsVisible() const
{
    return m_hWnd && ::IsWindowVisible(m_hWnd);
}

// Opening ----------------------------------------------------------------------

BOOL CXTPPopupBar::CreatePopupWindow()
{
    // A tool window keeps the popup off the taskbar; the right-to-left layout follows the site's.
    DWORD dwExStyle = WS_EX_TOOLWINDOW;
    CWnd* pSite = GetSite();
    if (pSite && ::IsWindow(pSite->m_hWnd) && (pSite->GetExStyle() & WS_EX_LAYOUTRTL))
        dwExStyle |= WS_EX_LAYOUTRTL;
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    // The site owns the popup, so the popup goes with it.
    CWnd* pOwner = pSite && ::IsWindow(pSite->m_hWnd) ? pSite : nullptr;
    // The window starts with no size; UpdateLocation sizes it and shows it.
    return CreateEx(dwExStyle, lpszClass, "", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                    pOwner, 0);
}

BOOL CXTPPopupBar::Popup(int x, int y, LPCRECT rcExclude)
{
    // An absent exclusion rectangle becomes empty, and UpdateLocation then takes the work area at
    // the cursor.
    m_ptPopup = CPoint(x, y);
    m_rcExclude = rcExclude ? CRect(*rcExclude) : CRect(0, 0, 0, 0);
    // With no popping control, UpdateFlags leaves the point and flags as they were set here.
    return Popup(nullptr, FALSE);
}

BOOL CXTPPopupBar::Popup(CXTPControl* pControl, BOOL bSelectFirst)
{
    // A control that is not a popup control leaves the bar with no parent.
    m_pControlPopup = DYNAMIC_DOWNCAST(CXTPControlPopup, pControl);
    if (!m_hWnd && !CreatePopupWindow())
        return FALSE;
    // Redraws are held while the bar opens; the lock is dropped at the end with a single
    // invalidate.
    LockRedraw();
    if (CWnd* pTarget = GetCommandTarget())
        if (::IsWindow(pTarget->m_hWnd))
            pTarget->SendMessage(WM_POPUP_OPENING, 0, reinterpret_cast<LPARAM>(this));
    m_bCollapsed = FALSE;
    CXTPCommandBars* pCommandBars = GetCommandBars();
    // Customize mode, or a forced expansion from an earlier expand, opens the popup fully
    // expanded.
    m_bExpanded = (pCommandBars && pCommandBars->IsCustomizeMode()) || XTPMouseManager()->IsForceExpanded();

    UpdateFlags();
    // The layout is measured before placement because UpdateLocation needs its size.
    UpdateLocation(CalcDynamicLayout(0, 0));
    SetTrackingMode(TRUE, bSelectFirst, FALSE);
    // Layout and redraw requests raised while opening are cleared, since the layout just done and
    // the invalidate below cover them.
    m_dwPendingFlags &= ~static_cast<DWORD>(XTP_PENDING_LAYOUT | XTP_PENDING_REDRAW);
    OnUpdateCmdUI(TRUE);
    Animate();
    XTPSoundManager()->PlaySystemSound(xtpSoundMenuPopup);
    if (m_barPosition == xtpBarPopup && m_bShowShadow) {
        XTPShadowManager()->RemoveShadows(this);
        XTPShadowManager()->SetShadow(this, m_rcExclude);
    }

    // The single invalidate happens only when this drop releases the last redraw lock.
    if (m_nLockRedraw > 0 && --m_nLockRedraw == 0) {
        m_dwPendingFlags &= ~static_cast<DWORD>(XTP_PENDING_REDRAW);
        Invalidate(FALSE);
    }
    return TRUE;
}

int CXTPPopupBar::GetAnimationType() const
{
    CXTPCommandBars* pCommandBars = GetCommandBars();
    // A popup hosting a child window, or one without command bars, is not animated.
    if (!pCommandBars || ::GetWindow(m_hWnd, GW_CHILD))
        return xtpAnimateNone;
    switch (pCommandBars->GetOptions()->animationType) {
    case xtpAnimateWindowsDefault: {
        BOOL bAnimation = FALSE;
        // The system default follows the user's menu animation setting: none when it is off or
        // cannot be read, fade when menu fade is on, otherwise slide.
        if (!::SystemParametersInfoA(SPI_GETMENUANIMATION, 0, &bAnimation, 0) || !bAnimation)
            return xtpAnimateNone;
        BOOL bFade = FALSE;
        return ::SystemParametersInfoA(SPI_GETMENUFADE, 0, &bFade, 0) && bFade ? xtpAnimateFade : xtpAnimateSlide;
    }
    case xtpAnimateRandom:
        // Random picks one of the three kinds by the remainder of rand.
        switch (std::rand() % 3) {
        case 0:
            return xtpAnimateFade;
        case 1:
            return xtpAnimateSlide;
        default:
            return xtpAnimateUnfold;
        }
    default:
        return pCommandBars->GetOptions()->animationType;
    }
}

void CXTPPopupBar::Animate()
{
    m_nLastAnimation = xtpAnimateNone;
    CXTPCommandBar* pParent = GetParentCommandBar();
    // A parent that is no longer mouse tracking means this is a follow-on popup, which opens
    // without animation; customize mode and a hosted child window also rule it out.
    const BOOL bAnimate = !(pParent && !pParent->m_bMouseTracking) && !IsCustomizeMode() &&
                          !::GetWindow(m_hWnd, GW_CHILD);
    const int nType = bAnimate ? GetAnimationType() : xtpAnimateNone;
    if (nType == xtpAnimateUnfold || nType == xtpAnimateSlide || nType == xtpAnimateFade) {
        // The parent and the site are painted first, so the animation starts from an up-to-date
        // screen behind the popup.
        if (pParent && ::IsWindow(pParent->m_hWnd)) {
            pParent->Invalidate(FALSE);
            pParent->UpdateWindow();
        }
        if (CWnd* pSite = GetSite())
            if (::IsWindow(pSite->m_hWnd))
                pSite->UpdateWindow();
        CClientDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        // The bar is drawn into a buffer, and the paint manager plays that image onto the window.
        CXTBufferedDC buffer(dc.m_hDC, rc);
        DrawCommandBar(&buffer, rc);
        GetPaintManager()->AnimatePopup(&dc, &buffer, rc, nType);
        m_nLastAnimation = nType;
    }
    // Only the first popup opened from a bar animates.
    if (pParent)
        pParent->m_bMouseTracking = FALSE;
}

// Placement ------------------------------------------------------------------------

void CXTPPopupBar::UpdateFlags()
{
    CXTPCommandBar* pParent = m_pControlPopup ? m_pControlPopup->GetParent() : nullptr;
    // A popup opened at a point keeps the flags and the point that Popup set.
    if (!pParent)
        return;
    auto* pParentPopup = DYNAMIC_DOWNCAST(CXTPPopupBar, pParent);
    // A combo box on a non-popup bar opens below its own rectangle, which is not adjusted.
    const BOOL bComboOnBar =
        m_pControlPopup->GetType() == xtpControlComboBox && pParent->GetPosition() != xtpBarPopup;
    m_popupFlags = XTPCalcPopupFlags((m_pControlPopup->GetFlags() & xtpFlagLeftPopup) != 0, IsLayoutRTL(),
                                     pParent->GetPosition(), pParentPopup ? pParentPopup->m_popupFlags : 0,
                                     bComboOnBar);
    m_rcExclude = m_pControlPopup->GetRect();
    if (!bComboOnBar)
        m_pControlPopup->AdjustExcludeRect(m_rcExclude);
    // The control's rectangle is in the parent's client coordinates and is converted to the screen
    // only when the parent has a window.
    if (::IsWindow(pParent->m_hWnd))
        pParent->ClientToScreen(&m_rcExclude);
    m_ptPopup = XTPPopupPointOfExclude(m_rcExclude, m_popupFlags);
}

void CXTPPopupBar::UpdateLocation(CSize sz)
{
    // The work area is that of the monitor holding the exclusion rectangle, or the one under the
    // cursor when the rectangle is empty.
    const CRect rcWork = m_rcExclude.IsRectEmpty() ? XTGetWorkAreaAtCursor() : XTGetWorkAreaOfRect(&m_rcExclude);
    XTPPopupLocation loc = XTPCalcPopupLocation(rcWork, m_ptPopup, sz, m_rcExclude, m_popupFlags);
    // The flags returned by the placement replace the requested ones, and child popups read them
    // through UpdateFlags.
    m_popupFlags = loc.dwFlags;
    m_bScrolling = loc.bScroll;
    m_rcScrollUp.SetRectEmpty();
    m_rcScrollDown.SetRectEmpty();
    // A popup that must scroll starts from its first item, and AdjustScrolling may change the size
    // before the window is shown.
    if (m_bScrolling) {
        m_nFirstScrolled = 0;
        AdjustScrolling(&loc.size, FALSE, FALSE);
    }
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, loc.pt.x, loc.pt.y, loc.size.cx, loc.size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void CXTPPopupBar::AdjustScrolling(CSize* pSize, BOOL bBottomAnchored, BOOL bInvalidate)
{
    CSize sz;
    // Without a given size, the current client size is used, as when scrolling an open popup.
    if (pSize) {
        sz = *pSize;
    } else {
        CRect rcClient;
        GetClientRect(&rcClient);
        sz = rcClient.Size();
    }
    CClientDC dc(this);
    int nExpand = 0;
    const CRect rcBorders = GetBorders(&dc, &nExpand);
    const int nSeparator = GetSeparatorHeight(&dc);
    CXTPControl* pExpand = m_pControls->FindControl(XTP_ID_POPUPBAR_EXPAND);

    // Each row is described by its height, visibility and group start; the expand row and items
    // hidden for any reason besides scrolling count as invisible.
    std::vector<XTPPopupScrollRow> rows(static_cast<size_t>(GetControlCount()));
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        rows[i].nHeight = pControl->GetRect().Height();
        rows[i].bVisible = pControl != pExpand && (pControl->GetHideFlags() & ~static_cast<DWORD>(xtpHideScroll)) == 0;
        rows[i].bBeginGroup = pControl->GetBeginGroup();
    }
    XTPPopupScrollState state;
    state.nFirst = m_nFirstScrolled;
    state.nEnd = m_nEndScrolled;
    // The calculation moves the first and end indexes and decides, row by row, whether the row is
    // scrolled out and where it goes.
    XTPAdjustPopupScrolling(rows, sz, rcBorders, nSeparator, bBottomAnchored, state);
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        // The expand row is never scroll-hidden; it is pinned to the bottom below.
        if (pControl == pExpand)
            continue;
        pControl->SetHideFlag(xtpHideScroll, rows[i].bScrolledOut);
        // Only rows that stay shown get a new rectangle.
        if (!rows[i].bScrolledOut && rows[i].bVisible)
            pControl->SetRect(rows[i].rc);
    }
    m_nFirstScrolled = state.nFirst;
    m_nEndScrolled = state.nEnd;
    m_rcScrollUp = state.rcUp;
    m_rcScrollDown = state.rcDown;
    // The expand row sits in the bottom strip that the borders reserve for it: a height of 300
    // with a bottom border of 20, including an expand height of 16, places it from 280 to 296.
    if (m_bCollapsed && pExpand)
        pExpand->SetRect(CRect(rcBorders.left, sz.cy - rcBorders.bottom, sz.cx - rcBorders.right,
                               sz.cy - rcBorders.bottom + nExpand));
    // Under a redraw lock, the invalidate is left to whoever unlocks.
    if (bInvalidate && m_nLockRedraw == 0) {
        m_dwPendingFlags &= ~static_cast<DWORD>(XTP_PENDING_REDRAW);
        Invalidate(FALSE);
    }
}

BOOL CXTPPopupBar::SetSelected(int nSelected, BOOL bKeyboard)
{
    if (!CXTPCommandBar::SetSelected(nSelected, bKeyboard))
        return FALSE;
    CXTPControl* pControl = GetControl(nSelected);
    // Selecting a scrolled-out item brings it into view. At or past the end, the range is anchored
    // at the bottom with that item last (end 10, selection 12 gives end 13). Before the start, the
    // range is anchored at the top with that item first.
    if (m_bScrolling && pControl && (pControl->GetHideFlags() & xtpHideScroll)) {
        if (nSelected >= m_nEndScrolled) {
            m_nEndScrolled = nSelected + 1;
            AdjustScrolling(nullptr, TRUE, TRUE);
        } else {
            m_nFirstScrolled = nSelected;
            AdjustScrolling(nullptr, FALSE, TRUE);
        }
    }
    return TRUE;
}

void CXTPPopupBar::OnMouseMove(UINT nFlags, CPoint point)
{
    OnTearOffMouseMove(point);
    CRect rcClient;
    GetClientRect(&rcClient);
    CXTPCommandBar* pParent = GetParentCommandBar();
    // While the pointer is inside the popup, the popping control stays selected in the parent.
    if (pParent && m_pControlPopup && rcClient.PtInRect(point))
        pParent->SetSelected(m_pControlPopup->GetIndex(), FALSE);
    if (m_bScrolling) {
        // The down button first; the up one only when the pointer is not on it.
        UINT_PTR nTimer = 0;
        if (m_rcScrollDown.PtInRect(point))
            nTimer = XTP_TID_SCROLL_DOWN;
        else if (m_rcScrollUp.PtInRect(point))
            nTimer = XTP_TID_SCROLL_UP;
        // The timer is restarted only when the pointer moves to a different button or off both.
        if (nTimer != m_nScrollTimer) {
            if (m_nScrollTimer)
                KillTimer(m_nScrollTimer);
            m_nScrollTimer = nTimer;
            if (nTimer)
                SetTimer(nTimer, XTP_POPUP_SCROLL_INTERVAL, nullptr);
        }
        // Over a scroll button, any open child popup closes and the base hover handling is
        // skipped.
        if (nTimer) {
            SetPopuped(-1);
            return;
        }
    }
    CXTPCommandBar::OnMouseMove(nFlags, point);
}

void CXTPPopupBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == XTP_TID_TEAROFF_HOT) {
        OnTearOffTimer();
        return;
    }
    if (nIDEvent == XTP_TID_SCROLL_DOWN || nIDEvent == XTP_TID_SCROLL_UP) {
        const BOOL bDown = nIDEvent == XTP_TID_SCROLL_DOWN;
        // A direction that has reached its limit stops its timer: the end index at the control
        // count going down, the first index at zero going up.
        if (bDown ? m_nEndScrolled >= GetControlCount() : m_nFirstScrolled <= 0) {
            KillTimer(nIDEvent);
            m_nScrollTimer = 0;
            return;
        }
        // Each tick moves the range by one item and lays it out again, anchored to the side it
        // moves toward.
        if (bDown)
            ++m_nEndScrolled;
        else
            --m_nFirstScrolled;
        AdjustScrolling(nullptr, bDown, TRUE);
    }
    // The base timer handling runs for every other id and after each scroll tick.
    CXTPCommandBar::OnTimer(nIDEvent);
}

int CXTPPopupBar::OnMouseActivate(CWnd*, UINT, UINT)
{
    // Clicks never activate the popup, so activation stays with the window that had it.
    return MA_NOACTIVATE;
}

// Layout -----------------------------------------------------------------------------

int CXTPPopupBar::GetSeparatorHeight(CDC* pDC)
{
    return GetPaintManager()->DrawCommandBarSeparator(pDC, this, nullptr, FALSE).cy;
}

CRect CXTPPopupBar::GetBorders(CDC* pDC, int* pnExpandHeight)
{
    // The borders grow at the bottom by the expand row's height when the bar is collapsed, and at
    // the top by the tear-off gripper's height, so callers lay items out inside them.
    CRect rcBorders = GetPaintManager()->GetCommandBarBorders(this);
    *pnExpandHeight = 0;
    CXTPControl* pExpand = m_pControls->FindControl(XTP_ID_POPUPBAR_EXPAND);
    if (m_bCollapsed && pExpand) {
        *pnExpandHeight =
            GetPaintManager()->DrawSpecialControl(pDC, xtpButtonExpandMenu, pExpand, this, FALSE, nullptr).cy;
        rcBorders.bottom += *pnExpandHeight;
    }
    if (m_bTearOffPopup) {
        const int nGripper = GetPaintManager()->DrawTearOffGripper(pDC, CRect(0, 0, 0, 0), FALSE, FALSE).cy;
        // The width is the content's, known once the layout has measured it.
        const int nRight = std::max(static_cast<int>(m_rcTearOffGripper.right), static_cast<int>(rcBorders.left));
        m_rcTearOffGripper = CRect(rcBorders.left, rcBorders.top, nRight, rcBorders.top + nGripper);
        rcBorders.top += nGripper;
    }
    return rcBorders;
}

void CXTPPopupBar::UpdateExpandingState()
{
    CXTPCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return;
    // With full menus always shown, no control is marked rarely used and the popup counts as
    // expanded.
    if (pCommandBars->GetOptions()->bAlwaysShowFullMenus) {
        for (int i = 0; i < GetControlCount(); ++i)
            GetControl(i)->SetRarelyUsed(FALSE);
        m_bExpanded = TRUE;
        return;
    }
    m_bCollapsed = FALSE;
    BOOL bUsedShown = FALSE;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        // Controls the command bars treat as hidden become rarely used. Any other control counts
        // as a shown used item when it is not the expand row and has no hide flag besides scroll
        // and expand.
        if (pCommandBars->IsControlHidden(pControl)) {
            pControl->SetRarelyUsed(TRUE);
            continue;
        }
        pControl->SetRarelyUsed(FALSE);
        if (pControl->GetID() != XTP_ID_POPUPBAR_EXPAND &&
            (pControl->GetHideFlags() & ~static_cast<DWORD>(xtpHideScroll | xtpHideExpand)) == 0)
            bUsedShown = TRUE;
    }
    // A popup of nothing but rarely used commands shows them all.
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        pControl->SetHideFlag(xtpHideExpand, FALSE);
        // For example, three rarely used items with one used item collapse the bar and hide those
        // three; four rarely used items and no used item stay all shown.
        if (pControl->IsRarelyUsed() && !m_bExpanded && bUsedShown) {
            pControl->SetHideFlag(xtpHideExpand, TRUE);
            m_bCollapsed = TRUE;
        }
    }
}

CSize CXTPPopupBar::CalcDynamicLayout(int, DWORD)
{
    CXTPPaintManager* pPaintManager = GetPaintManager();
    m_bDynamicLayout = TRUE;
    // Without a window, the client device context is the screen's, so a bar can be measured before
    // its window exists.
    CClientDC dc(m_hWnd ? this : nullptr);
    CXTFontSelector font(&dc, pPaintManager->GetCommandBarFont(this, FALSE));
    // The normal bar type takes the wrapped toolbar form instead of the menu column.
    if (m_barType == xtpBarTypeNormal)
        return CalcToolBarLayout(&dc);

    // The width limit comes from the primary work area.
    CRect rcWork(0, 0, 0, 0);
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcWork, 0);
    const int nSeparator = GetSeparatorHeight(&dc);

    for (int i = 0; i < GetControlCount(); ++i)
        GetControl(i)->OnCalcDynamicSize(0);
    UpdateExpandingState();
    CXTPControl* pExpand = m_pControls->FindControl(XTP_ID_POPUPBAR_EXPAND);
    // The expand row is added on the first collapse and reused afterwards; it is hidden during the
    // item pass so it takes no place in the column.
    if (m_bCollapsed && !pExpand) {
        pExpand = m_pControls->Add(new CXTPControlExpandButton, XTP_ID_POPUPBAR_EXPAND, "", -1, TRUE);
        pExpand->SetFlags(kExpandButtonFlags);
    }
    int nExpand = 0;
    // The borders are read after UpdateExpandingState, because the collapsed state decides the
    // extra bottom strip.
    const CRect rcBorders = GetBorders(&dc, &nExpand);
    if (pExpand)
        pExpand->SetHideFlag(xtpHideGeneric, TRUE);
    UpdateShortcuts();

    // For example, a work area ending at 1920 with a divisor of one third caps items at 640
    // pixels.
    const double dMaxWidth = rcWork.right * s_dMaxWidthDivisor;
    int y = rcBorders.top, nWidth = 0;
    BOOL bFirst = TRUE;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        // Scroll hiding is cleared so every item is measured again; UpdateLocation scrolls again
        // if needed.
        pControl->SetHideFlag(xtpHideScroll, FALSE);
        if (pControl->GetHideFlags())
            continue;
        // A group start adds a separator gap, except on the first shown item.
        if (pControl->GetBeginGroup() && !bFirst)
            y += nSeparator;
        bFirst = FALSE;
        // A default item is measured in its own font.
        CXTFontSelector itemFont(&dc, pPaintManager->GetCommandBarFont(this, pControl->GetDefaultItem()));
        CSize sz = pControl->GetSize(&dc);
        if (s_dMaxWidthDivisor > 0 && static_cast<double>(sz.cx) > dMaxWidth)
            sz.cx = static_cast<int>(dMaxWidth);
        pControl->SetRect(CRect(rcBorders.left, y, rcBorders.left + sz.cx, y + sz.cy));
        pControl->SetWrap(FALSE);
        y += sz.cy;
        nWidth = std::max(nWidth, static_cast<int>(sz.cx));
    }
    // Every visible item is widened to the column's width: widths of 80 and 120 both end at the
    // left border plus 120.
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        if (pControl->IsVisible()) {
            CRect rc = pControl->GetRect();
            pControl->SetRect(CRect(rc.left, rc.top, rcBorders.left + nWidth, rc.bottom));
        }
    }
    if (m_bCollapsed && pExpand) {
        pExpand->SetHideFlag(xtpHideGeneric, FALSE);
        pExpand->SetRect(CRect(rcBorders.left, y, rcBorders.left + nWidth, y + nExpand));
    }
    // A narrow popup is at least kMinContent wide; if bFirst is still set, no item was shown and
    // the height above the bottom border becomes kMinContent.
    nWidth = std::max(nWidth, kMinContent);
    // The gripper spans the content width, which GetBorders reads on the next layout.
    if (m_bTearOffPopup)
        m_rcTearOffGripper.right = m_rcTearOffGripper.left + nWidth;
    if (bFirst)
        y = kMinContent;
    m_bDynamicLayout = FALSE;
    return CSize(rcBorders.left + rcBorders.right + nWidth, y + rcBorders.bottom);
}

// The popup-toolbar form: the buttons wrap in rows as wide as the bar's
// width, inside the borders field (and under the tear-off gripper).
CSize CXTPPopupBar::CalcToolBarLayout(CDC* pDC)
{
    // This form uses the bar's own border field rather than the paint manager's borders.
    CRect rcBorders = m_rcBorders;
    int nGripper = 0;
    if (m_bTearOffPopup) {
        nGripper = GetPaintManager()->DrawTearOffGripper(pDC, CRect(0, 0, 0, 0), FALSE, FALSE).cy;
        rcBorders.top += nGripper;
    }
    UpdateShortcuts();
    // The controls are laid out and committed in wrapped rows; the right edge of the returned
    // size, less the right border, ends the gripper.
    const CSize sz = m_pControls->CalcDynamicSize(pDC, 0, LM_POPUP | LM_COMMIT | LM_HORZ, rcBorders);
    if (m_bTearOffPopup)
        m_rcTearOffGripper = CRect(rcBorders.left, rcBorders.top - nGripper, sz.cx - rcBorders.right, rcBorders.top);
    m_bDynamicLayout = FALSE;
    return sz;
}

// Each shown control with a command id gets the frame's default accelerator as its automatic
// shortcut text; without command bars or a frame site, nothing changes.
void CXTPPopupBar::UpdateShortcuts()
{
    CXTPCommandBars* pCommandBars = GetCommandBars();
    CFrameWnd* pFrame = GetFrameSite();
    if (!pCommandBars || !pFrame)
        return;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        if (pControl->GetHideFlags() || pControl->GetID() == 0)
            continue;
        CString strShortcut;
        XTPShortcutManager()->FindDefaultAccelerator(static_cast<UINT>(pControl->GetID()), strShortcut, pFrame);
        pControl->m_strShortcutTextAuto = strShortcut;
    }
}

void CXTPPopupBar::Copy(CXTPCommandBar* pCommandBar, BOOL bRecursive)
{
    CXTPCommandBar::Copy(pCommandBar, bRecursive);
    // The popup-only settings are copied only from another popup bar.
    auto* pPopupBar = dynamic_cast<CXTPPopupBar*>(pCommandBar);
    if (!pPopupBar)
        return;
    m_bTearOffPopup = pPopupBar->m_bTearOffPopup;
    m_strTearOffCaption = pPopupBar->m_strTearOffCaption;
    m_nTearOffID = pPopupBar->m_nTearOffID;
    m_nTearOffWidth = pPopupBar->m_nTearOffWidth;
    m_bShowShadow = pPopupBar->m_bShowShadow;
    m_rcBorders = pPopupBar->m_rcBorders;
}

void CXTPPopupBar::OnControlsChanged()
{
    // Changes made during its own layout, before the window exists or while not tracking are
    // ignored; otherwise the open popup is laid out, placed and redrawn again.
    if (m_bDynamicLayout || !m_hWnd || !m_bTracking)
        return;
    // The old shadow is removed before the move, and a new one is set for the new place.
    XTPShadowManager()->RemoveShadows(this);
    UpdateShortcuts();
    UpdateFlags();
    UpdateLocation(CalcDynamicLayout(0, 0));
    // Only an expansion started by ExpandBar animates the newly shown items and plays the sound.
    if (m_bExpanding) {
        const int nType = GetAnimationType();
        if (nType == xtpAnimateUnfold || nType == xtpAnimateSlide || nType == xtpAnimateFade) {
            CClientDC dc(this);
            CRect rc;
            GetClientRect(&rc);
            CXTBufferedDC buffer(dc.m_hDC, rc);
            DrawCommandBar(&buffer, rc);
            GetPaintManager()->AnimateExpanding(this, &dc, &buffer);
        }
        XTPSoundManager()->PlaySystemSound(xtpSoundMenuPopup);
    }
    if (m_barPosition == xtpBarPopup && m_bShowShadow)
        XTPShadowManager()->SetShadow(this, m_rcExclude);
    if (m_pControlPopup)
        m_pControlPopup->UpdateShadow();
    if (m_nLockRedraw == 0) {
        m_dwPendingFlags &= ~static_cast<DWORD>(XTP_PENDING_REDRAW);
        Invalidate(FALSE);
    }
    // Clearing the flag makes later control changes relayout without animation.
    m_bExpanding = FALSE;
}

void CXTPPopupBar::ExpandBar()
{
    // Nothing happens when the popup is already expanded or nothing hides behind the expand row.
    if (m_bExpanded || !m_bCollapsed)
        return;
    m_bExpanding = TRUE;
    m_bExpanded = TRUE;
    // Open child popups and the selection are dropped before the layout changes the rows under
    // them.
    SetPopuped(-1);
    SetSelected(-1, FALSE);
    // The relayout shows the rarely used items, because m_bExpanded now keeps UpdateExpandingState
    // from hiding them.
    OnRecalcLayout();
    // Every further popup opens expanded until tracking ends, and the
    // release that follows a click on the expand row does nothing.
    XTPMouseManager()->SetForceExpanded(TRUE);
    XTPMouseManager()->SetIgnoreRelease();
}

int CXTPPopupBar::FindDefaultItem(BOOL bByPosition) const
{
    // The first shown default item wins; -1 when there is none, both as an index and as an id.
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        if (pControl->GetHideFlags() == 0 && pControl->GetDefaultItem())
            return bByPosition ? i : pControl->GetID();
    }
    return -1;
}

// Tracking and drawing ----------------------------------------------------------------

BOOL CXTPPopupBar::SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    const BOOL bResult = CXTPCommandBar::SetTrackingMode(bMode, bSelectFirst, bKeyboard);
    // Opening, or a change that failed, needs nothing more; the rest runs only on closing.
    if (bMode || !bResult)
        return bResult;
    // The object may be released by whoever hears that it closed.
    InternalAddRef();
    // A running scroll timer is killed while the window still exists.
    if (m_nScrollTimer && m_hWnd)
        KillTimer(m_nScrollTimer);
    m_nScrollTimer = 0;
    if (m_hWnd) {
        // A window a custom control shows here is the bar's it came from.
        for (int i = 0; i < GetControlCount(); ++i)
            if (auto* pCustom = DYNAMIC_DOWNCAST(CXTPControlCustom, GetControl(i)))
                pCustom->ParkHostedWindow();
        // The hosted windows are parked before the popup window is destroyed, so they are not
        // destroyed with it.
        DestroyWindow();
    }
    // The parent forgets its open popup, and the site hears of the close after it repaints.
    CXTPCommandBar* pParent = GetParentCommandBar();
    if (pParent)
        pParent->SetPopuped(-1);
    if (CWnd* pSite = GetSite()) {
        if (::IsWindow(pSite->m_hWnd)) {
            pSite->UpdateWindow();
            pSite->SendMessage(WM_POPUP_CLOSED, 0, reinterpret_cast<LPARAM>(this));
        }
    }
    // The popping control is cleared only here, since GetParentCommandBar above still needs it;
    // the release may end the object's life, so only the local result is used afterwards.
    m_pControlPopup = nullptr;
    InternalRelease();
    return bResult;
}

BOOL CXTPPopupBar::OnKeyDown(UINT nChar)
{
    // In a collapsed popup, Down expands the bar when Control is held or when the next item would
    // wrap back to the top; the base handler then moves the selection.
    if (m_bCollapsed && nChar == VK_DOWN) {
        const BOOL bWraps = m_pControls->GetNext(m_nSelected, +1, TRUE, FALSE, TRUE) <= m_nSelected;
        if (::GetKeyState(VK_CONTROL) < 0 || bWraps)
            ExpandBar();
    }
    return CXTPCommandBar::OnKeyDown(nChar);
}

void CXTPPopupBar::DrawCommandBar(CDC* pDC, CRect rcClipBox)
{
    CXTPCommandBar::DrawCommandBar(pDC, rcClipBox);
    // The gripper is drawn only when the bar has controls.
    if (m_bTearOffPopup && GetControlCount() > 0)
        GetPaintManager()->DrawTearOffGripper(pDC, m_rcTearOffGripper, m_bTearOffSelected, TRUE);
    if (!m_bScrolling)
        return;
    CXTPPaintManager* pPaintManager = GetPaintManager();
    const COLORREF clr = pPaintManager->GetColor(COLOR_BTNTEXT);
    // Each scroll button shows a triangle 3 pixels from its centre to each side, pointing down or
    // up.
    if (!m_rcScrollDown.IsRectEmpty()) {
        const CPoint c = m_rcScrollDown.CenterPoint();
        pPaintManager->Triangle(pDC, CPoint(c.x - 3, c.y), CPoint(c.x + 3, c.y), CPoint(c.x, c.y + 3), clr);
    }
    if (!m_rcScrollUp.IsRectEmpty()) {
        const CPoint c = m_rcScrollUp.CenterPoint();
        pPaintManager->Triangle(pDC, CPoint(c.x - 3, c.y), CPoint(c.x + 3, c.y), CPoint(c.x, c.y - 3), clr);
    }
}

// The expand row ------------------------------------------------------------------------

void CXTPControlExpandButton::OnExecute()
{
    // The row expands only a parent that is a popup bar.
    if (auto* pPopup = DYNAMIC_DOWNCAST(CXTPPopupBar, m_pParent))
        pPopup->ExpandBar();
}

void CXTPControlExpandButton::Draw(CDC* pDC)
{
    if (CXTPPaintManager* pPaintManager = GetPaintManager())
        pPaintManager->DrawSpecialControl(pDC, xtpButtonExpandMenu, this, m_pParent, TRUE, nullptr);
}

void CXTPControlExpandButton::OnMouseHover()
{
    CXTPCommandBars* pCommandBars = GetCommandBars();
    // Hovering expands the popup only when the option to show full menus after a delay is on.
    if (pCommandBars && pCommandBars->GetOptions()->bShowFullAfterDelay)
        OnExecute();
}

IMPLEMENT_SERIAL(CXTPPopupToolBar, CXTPPopupBar, VERSIONABLE_SCHEMA | 8)

CXTPPopupToolBar::CXTPPopupToolBar()
{
    // The normal bar type makes CalcDynamicLayout take the toolbar form.
    m_barType = xtpBarTypeNormal;
}

CXTPPopupToolBar* CXTPPopupToolBar::CreatePopupToolBar(CXTPCommandBars* pCommandBars)
{
    auto* pBar = new CXTPPopupToolBar;
    pBar->m_pCommandBars = pCommandBars;
    return pBar;
}
