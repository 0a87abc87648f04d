/*
 * Places child controls over the status-bar panes they were added for and paints the bar through
 * the command-bar paint manager, falling back to the base painting when themed paint is off or no
 * paint manager exists. The constructor builds the font from the non-client metrics, and
 * SetIndicators hands it to the bar before the panes are set. OnSize moves the controls again
 * after each resize.
 */
#include "toolkit/controls/statusbar/XTStatusBar.h"

#include "platform/win/User.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/controls/common/XTMemDC.h"

BEGIN_MESSAGE_MAP(CXTStatusBar, CStatusBar)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
END_MESSAGE_MAP()

CXTStatusBar::CXTStatusBar()
{
    CXTPNonClientMetrics metrics;
    m_font.CreateFontIndirect(&metrics.lfStatusFont);
}

CXTStatusBar::~CXTStatusBar()
{
    // Only controls added with bAutoDelete are deleted here; the others stay with whoever created
    // them.
    for (XT_STATUSPANE& pane : m_arControls)
        if (pane.bAutoDelete)
            delete pane.pWnd;
    m_arControls.clear();
    m_font.DeleteObject();
}

BOOL CXTStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    // The font goes to the bar before the base call, so the panes are set up with it already in
    // place.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.GetSafeHandle()), FALSE);
    if (!CStatusBar::SetIndicators(lpIDArray, nIDCount))
        return FALSE;
    // Sets the bar's minimum height to 20 pixels.
    SendMessage(SB_SETMINHEIGHT, 20);
    return TRUE;
}

BOOL CXTStatusBar::AddControl(CWnd* pWnd, UINT nID, BOOL bAutoDelete)
{
    if (!pWnd)
        return FALSE;
    m_arControls.push_back({pWnd, nID, bAutoDelete});
    PositionControls();
    return TRUE;
}

void CXTStatusBar::PositionControls()
{
    CRect rcClient;
    GetClientRect(&rcClient);
    const int cxEdge = ::GetSystemMetrics(SM_CXEDGE);
    for (XT_STATUSPANE& pane : m_arControls) {
        const int nIndex = CommandToIndex(pane.nID);
        if (nIndex < 0)
            continue; // no such pane: there is nowhere to put it
        CRect rc;
        GetItemRect(nIndex, &rc);
        UINT nPaneID = 0, nStyle = 0;
        int cxWidth = 0;
        GetPaneInfo(nIndex, nPaneID, nStyle, cxWidth);
        // The last pane is sized here. A fixed pane gets its width plus three edges: with cxEdge 2
        // and cxWidth 100, rc.right is rc.left + 106. A stretching pane runs to the client's right
        // edge, minus one small icon and one edge when the bar has a size grip.
        if (nIndex == GetCount() - 1) {
            if (!(nStyle & SBPS_STRETCH))
                rc.right = rc.left + cxWidth + 3 * cxEdge;
            else
                rc.right = rcClient.right -
                           ((GetStyle() & SBARS_SIZEGRIP) ? ::GetSystemMetrics(SM_CXSMICON) + cxEdge : 0);
        }
        // A bordered pane's control is pulled in by one edge on each side so it sits inside the
        // border.
        if (!(nStyle & SBPS_NOBORDERS))
            rc.DeflateRect(cxEdge, cxEdge);
        // A control that has no window yet is skipped but stays in the list, so a later call can
        // place it.
        if (pane.pWnd->GetSafeHwnd())
            pane.pWnd->MoveWindow(&rc, TRUE);
    }
}

void CXTStatusBar::OnPaint()
{
    CXTPPaintManager* pPaintManager = XTPPaintManager();
    // This matches the test in OnEraseBkgnd: either both handlers theme the bar or neither does.
    if (!m_bThemed || !pPaintManager) {
        CStatusBar::OnPaint();
        return;
    }
    CPaintDC dcPaint(this);
    CRect rcClient;
    GetClientRect(&rcClient);
    CXTBufferedDC dc(dcPaint.m_hDC, rcClient);
    pPaintManager->FillStatusBar(&dc, this);
    // Pane text uses the bar's own font; the old font is put back before the buffered DC goes
    // away.
    HGDIOBJ hOldFont = ::SelectObject(dc.m_hDC, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    for (int i = 0; i < GetCount(); ++i)
        pPaintManager->DrawStatusBarPane(&dc, this, i);
    CWnd* pParent = GetParent();
    // The gripper is drawn only when the parent has a sizing frame, the bar has the grip style and
    // the parent is not maximised.
    if (pParent && (pParent->GetStyle() & WS_THICKFRAME) && (GetStyle() & SBARS_SIZEGRIP) && !pParent->IsZoomed())
        pPaintManager->DrawStatusBarGripper(&dc, rcClient);
    ::SelectObject(dc.m_hDC, hOldFont);
}

BOOL CXTStatusBar::OnEraseBkgnd(CDC* pDC)
{
    // Erasing is skipped because the themed OnPaint fills the whole client area itself.
    if (m_bThemed && XTPPaintManager())
        return TRUE;
    return CStatusBar::OnEraseBkgnd(pDC);
}

void CXTStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CStatusBar::OnSize(nType, cx, cy);
    PositionControls();
    // Repaints without erasing, because the themed paint covers the whole client area.
    Invalidate(FALSE);
}
