/*
 * Captures, stores and restores where each command bar sits. GetDockState copies every bar's
 * visibility, position, width, dock memory and dialog-bar sizes into one CXTPBarInfo per bar.
 * SaveSummary writes these into numbered profile sections along with the bar count and screen
 * size, and SaveDockBarState writes the rows of the four dock bars and the status bar's
 * visibility. Loading runs the other way: LoadSummary reads and checks the bar sections and scales
 * them to this screen, LoadDockBarState rebuilds the dock rows, and SetDockState finds each bar by
 * ID and applies the list LoadSummary built.
 */
#include "toolkit/commandbars/state/XTPDockState.h"

#include "platform/base/MulDiv.h"
#include "platform/mfc/ControlBar.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/WindowPos.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/bars/XTPDialogBar.h"
#include "toolkit/commandbars/bars/XTPDockBar.h"
#include "toolkit/commandbars/input/XTPDockContext.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

constexpr UINT kStatusBarID = 59393;

// The profile name fills %s and the index fills %d; formats without %d, such as "%s-Summary",
// ignore the index.
CString Format(LPCTSTR lpszFormat, LPCTSTR lpszProfileName, int nIndex)
{
    char sz[512];
    std::snprintf(sz, sizeof(sz), lpszFormat, lpszProfileName, nIndex);
    return sz;
}

CString EntryName(LPCTSTR lpszFormat, int nIndex)
{
    char sz[64];
    std::snprintf(sz, sizeof(sz), lpszFormat, nIndex);
    return sz;
}

// A null entry and value make the profile remove the whole section, so no entries from an earlier
// save survive.
void DeleteSection(CWinApp* pApp, LPCTSTR lpszSection)
{
    pApp->WriteProfileString(lpszSection, nullptr, nullptr);
}

CXTPToolBar* AsToolBar(CXTPCommandBar* pBar)
{
    return pBar ? DYNAMIC_DOWNCAST(CXTPToolBar, pBar) : nullptr;
}

CControlBar* StatusBar(CXTPCommandBars* pCommandBars)
{
    CFrameWnd* pFrame = pCommandBars->GetSite();
    return pFrame && pFrame->GetSafeHwnd() ? pFrame->GetControlBar(kStatusBarID) : nullptr;
}

} // namespace

BOOL tavrin::commandbars::ReadProfileInt(CWinApp* pApp, LPCTSTR lpszSection, LPCTSTR lpszEntry, int& nValue,
                                         int nDefault)
{
    // Two different defaults tell a stored value from a missing one, in the
    // registry and in a profile file alike.
    const int nFirst = static_cast<int>(pApp->GetProfileInt(lpszSection, lpszEntry, 0));
    // If the value read with default 0 is nonzero, it is stored; if it is 0, a read with default 1
    // returning 0 shows a stored 0. For example, a stored 0 gives 0 both times and returns TRUE,
    // while a missing entry gives 0 then 1 and returns FALSE.
    if (nFirst != 0 || pApp->GetProfileInt(lpszSection, lpszEntry, 1) == 0) {
        nValue = nFirst;
        return TRUE;
    }
    nValue = nDefault;
    return FALSE;
}

using tavrin::commandbars::ReadProfileInt;

void CXTPBarInfo::SaveState(CWinApp* pApp, LPCTSTR lpszSection) const
{
    // The section is cleared first because entries equal to their load defaults are skipped below
    // and must not keep older values.
    DeleteSection(pApp, lpszSection);
    pApp->WriteProfileInt(lpszSection, "BarID", static_cast<int>(m_nBarID));
    if (!m_bVisible)
        pApp->WriteProfileInt(lpszSection, "Visible", 0);
    if (m_bFloating)
        pApp->WriteProfileInt(lpszSection, "Floating", m_bFloating);
    if (m_pointPos.x != -1)
        pApp->WriteProfileInt(lpszSection, "XPos", m_pointPos.x);
    if (m_pointPos.y != -1)
        pApp->WriteProfileInt(lpszSection, "YPos", m_pointPos.y);
    if (m_nMRUWidth != 32767)
        pApp->WriteProfileInt(lpszSection, "MRUWidth", m_nMRUWidth);
    pApp->WriteProfileInt(lpszSection, "MRUDockID", m_uMRUDockID);
    pApp->WriteProfileInt(lpszSection, "MRUDockLeftPos", m_rectMRUDockPos.left);
    pApp->WriteProfileInt(lpszSection, "MRUDockTopPos", m_rectMRUDockPos.top);
    pApp->WriteProfileInt(lpszSection, "MRUDockRightPos", m_rectMRUDockPos.right);
    pApp->WriteProfileInt(lpszSection, "MRUDockBottomPos", m_rectMRUDockPos.bottom);
    pApp->WriteProfileInt(lpszSection, "MRUFloatXPos", m_ptMRUFloatPos.x);
    pApp->WriteProfileInt(lpszSection, "MRUFloatYPos", m_ptMRUFloatPos.y);
    pApp->WriteProfileInt(lpszSection, "DialogBar", m_bDialogBar);
    if (m_bDialogBar) {
        pApp->WriteProfileInt(lpszSection, "DialogBarDockingClientCx", m_szDialogBarDocking.cx);
        pApp->WriteProfileInt(lpszSection, "DialogBarDockingClientCy", m_szDialogBarDocking.cy);
        pApp->WriteProfileInt(lpszSection, "DialogBarFloatingClientCx", m_szDialogBarFloating.cx);
        pApp->WriteProfileInt(lpszSection, "DialogBarFloatingClientCy", m_szDialogBarFloating.cy);
    }
}

BOOL CXTPBarInfo::LoadState(CWinApp* pApp, LPCTSTR lpszSection)
{
    int nID = 0;
    // A section without a BarID is treated as the end of the bar list by LoadSummary.
    if (!ReadProfileInt(pApp, lpszSection, "BarID", nID, 0))
        return FALSE;
    auto get = [&](LPCTSTR lpszEntry, int nDefault) {
        return static_cast<int>(pApp->GetProfileInt(lpszSection, lpszEntry, nDefault));
    };
    m_nBarID = static_cast<UINT>(nID);
    m_bVisible = get("Visible", 1);
    m_bFloating = get("Floating", 0);
    m_pointPos.y = get("YPos", -1);
    m_pointPos.x = get("XPos", -1);
    m_nMRUWidth = get("MRUWidth", 32767);
    m_uMRUDockID = get("MRUDockID", 0);
    // The dock context indexes the four dock bars with it.
    if (m_uMRUDockID < 0 || m_uMRUDockID > 3)
        m_uMRUDockID = 0;
    m_rectMRUDockPos.bottom = get("MRUDockBottomPos", 0);
    m_rectMRUDockPos.right = get("MRUDockRightPos", 0);
    m_rectMRUDockPos.top = get("MRUDockTopPos", 0);
    m_rectMRUDockPos.left = get("MRUDockLeftPos", 0);
    m_ptMRUFloatPos.y = get("MRUFloatYPos", 0);
    m_ptMRUFloatPos.x = get("MRUFloatXPos", 0);
    m_bDialogBar = get("DialogBar", 0);
    // Dialog-bar sizes missing from the store keep the values the info already had.
    if (m_bDialogBar) {
        m_szDialogBarDocking.cx = get("DialogBarDockingClientCx", m_szDialogBarDocking.cx);
        m_szDialogBarDocking.cy = get("DialogBarDockingClientCy", m_szDialogBarDocking.cy);
        m_szDialogBarFloating.cx = get("DialogBarFloatingClientCx", m_szDialogBarFloating.cx);
        m_szDialogBarFloating.cy = get("DialogBarFloatingClientCy", m_szDialogBarFloating.cy);
    }
    return TRUE;
}

BOOL CXTPBarInfo::IsSane(int nLimit) const
{
    // Each position must lie within nLimit of the origin, and the width within 1..32767.
    auto within = [nLimit](LONG n) { return n >= -nLimit && n <= nLimit; };
    return within(m_pointPos.x) && within(m_pointPos.y) && within(m_rectMRUDockPos.left) &&
           within(m_rectMRUDockPos.top) && within(m_rectMRUDockPos.right) && within(m_rectMRUDockPos.bottom) &&
           within(m_ptMRUFloatPos.x) && within(m_ptMRUFloatPos.y) && m_nMRUWidth > 0 && m_nMRUWidth <= 32767;
}

void CXTPBarInfo::SetBarInfo(CXTPCommandBar* pBar) const
{
    // The width is applied first, before the window is moved or shown.
    pBar->SetWidth(m_nMRUWidth);
    auto* pDialogBar = DYNAMIC_DOWNCAST(CXTPDialogBar, pBar);
    if (m_bDialogBar && pDialogBar) {
        pDialogBar->SetDockingClientSize(m_szDialogBarDocking);
        pDialogBar->SetFloatingClientSize(m_szDialogBarFloating);
    }
    CXTPToolBar* pToolBar = AsToolBar(pBar);
    if (pToolBar && pToolBar->GetDockContext()) {
        CXTPDockContext* pContext = pToolBar->GetDockContext();
        pContext->m_uMRUDockPosition = m_uMRUDockID;
        pContext->m_rectMRUDockPos = m_rectMRUDockPos;
        pContext->m_ptMRUFloatPos = m_ptMRUFloatPos;
    }
    if (pBar->GetSafeHwnd()) {
        UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE;
        // A floating bar is moved to the stored point. A docked bar with a dock bar is moved in
        // that dock bar's client coordinates, and any other docked bar is neither moved nor sized.
        if (!m_bFloating)
            nFlags |= pToolBar && pToolBar->GetDockBar() ? SWP_NOSIZE : SWP_NOSIZE | SWP_NOMOVE;
        nFlags |= m_bVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
        pBar->SetWindowPos(nullptr, m_pointPos.x, m_pointPos.y, 0, 0, nFlags);
    }
    pBar->m_bVisible = m_bVisible;
    // A floating bar is re-laid out after its window has been moved and shown or hidden.
    if (m_bFloating)
        pBar->OnRecalcLayout();
}

CXTPDockState::CXTPDockState()
    : m_rectDevice(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)), m_rectClip(m_rectDevice)
{
    // The clip rectangle stops one icon size short of the right and bottom edges, so a bar's
    // top-left corner stays that far inside.
    m_rectClip.right -= ::GetSystemMetrics(SM_CXICON);
    m_rectClip.bottom -= ::GetSystemMetrics(SM_CYICON);
}

void CXTPDockState::GetDockState(CXTPCommandBars* pCommandBars)
{
    // The list is rebuilt from scratch, one info per bar in the command bars' order.
    Clear();
    for (int i = 0; i < pCommandBars->GetCount(); ++i) {
        CXTPCommandBar* pBar = pCommandBars->GetAt(i);
        auto pInfo = std::make_unique<CXTPBarInfo>(pBar);
        pInfo->m_nBarID = pBar->GetBarID();
        pInfo->m_bVisible = pBar->IsVisible();
        pInfo->m_nMRUWidth = pBar->GetMRUWidth();
        CXTPToolBar* pToolBar = AsToolBar(pBar);
        CXTPDockContext* pContext = pToolBar ? pToolBar->GetDockContext() : nullptr;
        if (pBar->GetSafeHwnd()) {
            CRect rc;
            pBar->GetWindowRect(&rc);
            CPoint pt = rc.TopLeft();
            // A docked bar's position is kept in its dock bar's client coordinates, and any other
            // bar's in screen coordinates.
            if (pToolBar && pToolBar->GetDockBar())
                pToolBar->GetDockBar()->ScreenToClient(&pt);
            pInfo->m_pointPos = pt;
        } else if (pContext) {
            pInfo->m_pointPos = pContext->m_ptMRUFloatPos;
        }
        pInfo->m_bFloating = pBar->GetPosition() == xtpBarFloating;
        if (pContext) {
            pInfo->m_uMRUDockID = pContext->m_uMRUDockPosition;
            pInfo->m_rectMRUDockPos = pContext->m_rectMRUDockPos;
            pInfo->m_ptMRUFloatPos = pContext->m_ptMRUFloatPos;
        }
        pInfo->m_bDialogBar = pBar->IsDialogBar();
        if (auto* pDialogBar = DYNAMIC_DOWNCAST(CXTPDialogBar, pBar)) {
            pInfo->m_szDialogBarDocking = pDialogBar->GetDockingClientSize();
            pInfo->m_szDialogBarFloating = pDialogBar->GetFloatingClientSize();
        }
        m_arrBarInfo.push_back(std::move(pInfo));
    }
}

void CXTPDockState::SaveSummary(CWinApp* pApp, LPCTSTR lpszProfileName) const
{
    int nIndex = 0;
    for (const auto& pInfo : m_arrBarInfo)
        pInfo->SaveState(pApp, Format("%s-Bar%d", lpszProfileName, nIndex++));
    const CString strSummary = Format("%s-Summary", lpszProfileName, 0);
    pApp->WriteProfileInt(strSummary, "Bars", nIndex);
    pApp->WriteProfileInt(strSummary, "ScreenCX", m_rectDevice.Width());
    pApp->WriteProfileInt(strSummary, "ScreenCY", m_rectDevice.Height());
}

BOOL CXTPDockState::LoadSummary(CWinApp* pApp, LPCTSTR lpszProfileName)
{
    // Earlier infos are dropped, so on a FALSE return the list is empty.
    Clear();
    const CString strSummary = Format("%s-Summary", lpszProfileName, 0);
    const int nBars = static_cast<int>(pApp->GetProfileInt(strSummary, "Bars", 0));
    m_sizeSaved.cx = static_cast<int>(pApp->GetProfileInt(strSummary, "ScreenCX", 0));
    m_sizeSaved.cy = static_cast<int>(pApp->GetProfileInt(strSummary, "ScreenCY", 0));
    // Every stored number is checked before any arithmetic on it: a saved
    // screen is no bigger than kMaxScreen, positions lie within a few
    // screens of the origin, so scaling and clipping cannot overflow.
    constexpr LONG kMaxScreen = 65536;
    // A saved screen size outside 0..65536 rejects the whole layout before any bar is read.
    if (m_sizeSaved.cx < 0 || m_sizeSaved.cy < 0 || m_sizeSaved.cx > kMaxScreen || m_sizeSaved.cy > kMaxScreen) {
        m_sizeSaved = CSize(0, 0);
        return FALSE;
    }
    // For example, with this screen at 1920×1080 and a saved one at 2560×1440, nLimit is 16×2560 =
    // 40960 and nScreens is 16×1920 = 30720.
    const int nLimit = 16 * static_cast<int>(std::max({m_rectDevice.Width(), m_rectDevice.Height(), m_sizeSaved.cx,
                                                      m_sizeSaved.cy, LONG(1024)}));
    // Scaled, the positions lie within the same few screens of this display,
    // so the layout saved from them passes the check above at the next start.
    const LONG nScreens = 16 * std::max({m_rectDevice.Width(), m_rectDevice.Height(), LONG(1024)});
    // A size of 0 cannot be scaled from.
    m_bScaling = m_sizeSaved.cx > 0 && m_sizeSaved.cy > 0 &&
                 (m_sizeSaved.cx != m_rectDevice.Width() || m_sizeSaved.cy != m_rectDevice.Height());
    for (int i = 0; i < nBars; ++i) {
        auto pInfo = std::make_unique<CXTPBarInfo>();
        if (!pInfo->LoadState(pApp, Format("%s-Bar%d", lpszProfileName, i)))
            break;
        // One bar with out-of-range values discards every bar, and the caller then applies no
        // layout.
        if (!pInfo->IsSane(nLimit)) {
            Clear();
            return FALSE;
        }
        ScalePoint(pInfo->m_pointPos, pInfo->m_bFloating);
        ScaleRectPos(pInfo->m_rectMRUDockPos);
        ScalePoint(pInfo->m_ptMRUFloatPos, TRUE);
        // Clamping to nScreens keeps the next save within the nLimit check, as the comment above
        // explains.
        for (LONG* pn : {&pInfo->m_pointPos.x, &pInfo->m_pointPos.y, &pInfo->m_rectMRUDockPos.left,
                         &pInfo->m_rectMRUDockPos.top, &pInfo->m_rectMRUDockPos.right,
                         &pInfo->m_rectMRUDockPos.bottom, &pInfo->m_ptMRUFloatPos.x, &pInfo->m_ptMRUFloatPos.y})
            *pn = std::clamp(*pn, -nScreens, nScreens);
        ClampClientSize(pInfo->m_szDialogBarDocking);
        ClampClientSize(pInfo->m_szDialogBarFloating);
        m_arrBarInfo.push_back(std::move(pInfo));
    }
    return TRUE;
}

void CXTPDockState::SaveDockBarState(CXTPCommandBars* pCommandBars, CWinApp* pApp, LPCTSTR lpszProfileName) const
{
    for (int nDock = 0; nDock < 4; ++nDock) {
        const CString strSection = Format("%s-DockBar%d", lpszProfileName, nDock);
        DeleteSection(pApp, strSection);
        CXTPDockBar* pDock = pCommandBars->GetDockBar(nDock);
        // A dock bar whose row array has at most one entry has no section, and LoadDockBarState
        // skips it the same way.
        if (!pDock || pDock->GetRowArray().size() <= 1)
            continue;
        const auto& arr = pDock->GetRowArray();
        int nCount = 0;
        for (size_t i = 0; i < arr.size(); ++i) {
            // Runs of breaks collapse into one.
            if (!arr[i] && i > 0 && !arr[i - 1])
                continue;
            // A null row entry is a break and is written as ID 0. For example, [A, break, break,
            // B] is written as Bar#0 = A, Bar#1 = 0, Bar#2 = B and Bars = 3.
            pApp->WriteProfileInt(strSection, EntryName("Bar#%d", nCount++),
                                  arr[i] ? static_cast<int>(arr[i]->GetBarID()) : 0);
        }
        pApp->WriteProfileInt(strSection, "Bars", nCount);
    }
    CControlBar* pStatusBar = StatusBar(pCommandBars);
    // Only a hidden status bar is recorded; otherwise the entry is removed, so the load default of
    // 1 leaves it shown.
    if (pStatusBar && !pStatusBar->IsVisible())
        pApp->WriteProfileInt(lpszProfileName, "StatusBar", 0);
    else
        pApp->WriteProfileString(lpszProfileName, "StatusBar", nullptr);
}

void CXTPDockState::LoadDockBarState(CXTPCommandBars* pCommandBars, CWinApp* pApp, LPCTSTR lpszProfileName)
{
    // A bar named twice is placed once; later mentions are row breaks.
    std::set<CXTPToolBar*> placed;
    for (int nDock = 0; nDock < 4; ++nDock) {
        CXTPDockBar* pDock = pCommandBars->GetDockBar(nDock);
        if (!pDock)
            continue;
        const CString strSection = Format("%s-DockBar%d", lpszProfileName, nDock);
        const int nBars = static_cast<int>(pApp->GetProfileInt(strSection, "Bars", 0));
        if (nBars <= 1)
            continue;
        for (int i = 0; i < nBars; ++i) {
            int nID = 0;
            // A missing Bar# entry ends that dock bar's rows.
            if (!ReadProfileInt(pApp, strSection, EntryName("Bar#%d", i), nID, 0))
                break;
            // An ID of 0, an unknown ID, or a bar that is not a toolbar becomes a row break.
            CXTPToolBar* pBar = nID ? AsToolBar(pCommandBars->GetToolBar(static_cast<UINT>(nID))) : nullptr;
            if (pBar && !placed.insert(pBar).second)
                pBar = nullptr;
            if (pBar) {
                // A bar whose window belongs to another parent is created for the site and moved
                // under this dock bar's window.
                if (pBar->GetSafeHwnd() && pDock->GetSafeHwnd() && ::GetParent(pBar->m_hWnd) != pDock->m_hWnd) {
                    pBar->CreateToolBar(pCommandBars->GetSite(), FALSE);
                    ::SetParent(pBar->m_hWnd, pDock->m_hWnd);
                }
                // The bar leaves its previous dock bar before joining this one, so it is never
                // listed in two.
                if (CXTPDockBar* pOld = pBar->GetDockBar())
                    pOld->RemoveCommandBar(pBar);
                pBar->SetDockBar(pDock);
                pBar->m_barPosition = pDock->GetPosition();
            }
            pDock->InsertRowEntry(i, pBar);
        }
        // Rows are compacted once every stored entry has been inserted.
        pDock->CompactRows();
    }
    CControlBar* pStatusBar = StatusBar(pCommandBars);
    if (pStatusBar && pApp->GetProfileInt(lpszProfileName, "StatusBar", 1) == 0)
        pCommandBars->GetSite()->ShowControlBar(pStatusBar, FALSE, FALSE);
}

void CXTPDockState::SetDockState(CXTPCommandBars* pCommandBars)
{
    for (const auto& pInfo : m_arrBarInfo) {
        // Bars are matched by ID, and an info whose bar no longer exists is skipped with a null
        // m_pBar.
        CXTPCommandBar* pBar = pCommandBars->GetToolBar(pInfo->m_nBarID);
        pInfo->m_pBar = pBar;
        if (!pBar)
            continue;
        if (CXTPToolBar* pToolBar = AsToolBar(pBar)) {
            if (!pInfo->m_bFloating) {
                // A docked toolbar is created only if it already has a window or a dock bar, and
                // is then parented to that dock bar.
                if (pToolBar->GetSafeHwnd() || pToolBar->GetDockBar()) {
                    pToolBar->CreateToolBar(pCommandBars->GetSite(), FALSE);
                    CXTPDockBar* pDock = pToolBar->GetDockBar();
                    if (pDock && pDock->GetSafeHwnd() && pToolBar->GetSafeHwnd())
                        ::SetParent(pToolBar->m_hWnd, pDock->m_hWnd);
                }
            } else {
                pCommandBars->FloatCommandBar(pToolBar);
            }
        }
        // Width, dock memory, position and visibility are applied to every bar found, including
        // bars that are not toolbars.
        pInfo->SetBarInfo(pBar);
    }
}

void CXTPDockState::ScalePoint(CPoint& pt, BOOL bFloating) const
{
    if (m_bScaling) {
        // MulDiv rounds the scaled value. For example, x = 2000 saved on a 2560-wide screen
        // becomes 1500 on a 1920-wide one.
        pt.x = MulDiv(pt.x, m_rectDevice.Width(), m_sizeSaved.cx);
        pt.y = MulDiv(pt.y, m_rectDevice.Height(), m_sizeSaved.cy);
    }
    // Right and bottom are always clipped. With a 1920×1080 screen and a 32-pixel icon, x is
    // capped at 1888.
    pt.x = std::min(pt.x, static_cast<LONG>(m_rectClip.right));
    pt.y = std::min(pt.y, static_cast<LONG>(m_rectClip.bottom));
    // A floating bar left of or above the screen could not be reached.
    if (bFloating) {
        pt.x = std::max(pt.x, static_cast<LONG>(m_rectClip.left));
        pt.y = std::max(pt.y, static_cast<LONG>(m_rectClip.top));
    }
}

void CXTPDockState::ClampClientSize(CSize& sz) const
{
    // A stored dialog-bar client size is limited to 0..this screen's width and height.
    sz.cx = std::clamp(sz.cx, LONG(0), static_cast<LONG>(m_rectDevice.Width()));
    sz.cy = std::clamp(sz.cy, LONG(0), static_cast<LONG>(m_rectDevice.Height()));
}

void CXTPDockState::ScaleRectPos(CRect& rc) const
{
    CPoint pt = rc.TopLeft();
    if (m_bScaling) {
        pt.x = MulDiv(pt.x, m_rectDevice.Width(), m_sizeSaved.cx);
        pt.y = MulDiv(pt.y, m_rectDevice.Height(), m_sizeSaved.cy);
    }
    // The rectangle keeps its size and moves so its top-left is the scaled point.
    rc.OffsetRect(pt.x - rc.left, pt.y - rc.top);
    // Only the left and top edges are pulled back into the clip rectangle; a rectangle above or
    // left of the screen stays where it is.
    if (rc.left > m_rectClip.right)
        rc.OffsetRect(m_rectClip.right - rc.left, 0);
    if (rc.top > m_rectClip.bottom)
        rc.OffsetRect(0, m_rectClip.bottom - rc.top);
}
