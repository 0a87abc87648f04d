/*
 * Extends the framework splitter with theme colours, flat drawing, live full-window dragging, a
 * no-size mode, and hiding and swapping of panes. The theme factory chooses the colour set that
 * OnDrawSplitter uses. Hiding a row or column renumbers the pane control ids so the grid skips
 * that line, and the hidden pane is parked under an id outside the visible grid; ShowLine reverses
 * this. Only one row and one column can be hidden at a time, because hiding another line first
 * shows the previous one.
 */
#include "toolkit/controls/splitter/XTSplitterWnd.h"

#include "platform/mfc/Exception.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/win/User.h"
#include "toolkit/controls/common/XTColorManager.h"
#include "toolkit/controls/common/XTGlobalData.h"

#include <utility>
#include <vector>

// --- themes ------------------------------------------------------------------

void CXTSplitterTheme::RefreshMetrics()
{
    m_clrSplitterFace = ::GetSysColor(COLOR_BTNFACE);
    m_clrSplitterBorders = ::GetSysColor(COLOR_BTNSHADOW);
}

void CXTSplitterThemeOffice2003::RefreshMetrics()
{
    CXTSplitterTheme::RefreshMetrics();
    const CXTColorManager* pManager = XTGetColorManager();
    // When luna colours are disabled, or the luna theme is not listed, the system colours set by
    // the base stay.
    if (pManager->IsLunaColorsDisabled())
        return;
    switch (pManager->GetLunaTheme()) {
    case xtLunaBlue:
        m_clrSplitterFace = RGB(216, 231, 252);
        m_clrSplitterBorders = RGB(158, 190, 245);
        break;
    case xtLunaOlive:
        m_clrSplitterFace = RGB(226, 231, 191);
        m_clrSplitterBorders = RGB(171, 192, 138);
        break;
    case xtLunaSilver:
        m_clrSplitterFace = RGB(223, 223, 234);
        m_clrSplitterBorders = RGB(177, 176, 195);
        break;
    default:
        break;
    }
}

IMPLEMENT_DYNCREATE(CXTSplitterThemeFactory, CXTThemeManagerStyleFactory)

CXTThemeManagerStyle* CXTSplitterThemeFactory::CreateTheme(int nTheme)
{
    // Any theme other than Office 2003 gets the plain system-colour theme.
    if (nTheme == xtThemeOffice2003)
        return new CXTSplitterThemeOffice2003;
    return new CXTSplitterTheme;
}

// --- the splitter ------------------------------------------------------------

IMPLEMENT_DYNCREATE(CXTSplitterWnd, CSplitterWnd)

BEGIN_MESSAGE_MAP(CXTSplitterWnd, CSplitterWnd)
    ON_WM_SETTINGCHANGE()
    ON_WM_NCHITTEST()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CXTSplitterWnd::CXTSplitterWnd()
    : CXTThemeManagerStyleHost(RUNTIME_CLASS(CXTSplitterThemeFactory)), m_bFullDrag(SystemFullDrag())
{
    // The bar and the gap are both 6 pixels until EnableFlatLook changes them.
    m_cxSplitter = m_cySplitter = 6;
    m_cxSplitterGap = m_cySplitterGap = 6;
}

CXTSplitterWnd::~CXTSplitterWnd() = default;

BOOL CXTSplitterWnd::SystemFullDrag()
{
    // The value stays FALSE if the query fails.
    BOOL bFullDrag = FALSE;
    ::SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &bFullDrag, 0);
    return bFullDrag;
}

void CXTSplitterWnd::OnThemeChanged()
{
    if (m_hWnd)
        Invalidate(FALSE);
}

void CXTSplitterWnd::SetSplitterStyle(DWORD dwxStyle)
{
    m_dwxStyle = dwxStyle;
    // XT_SPLIT_NOFULLDRAG forces outline dragging. Otherwise the system setting decides.
    m_bFullDrag = (dwxStyle & XT_SPLIT_NOFULLDRAG) ? FALSE : SystemFullDrag();
}

void CXTSplitterWnd::EnableFlatLook(BOOL bFlatSplitter)
{
    m_bFlatSplit = bFlatSplitter;
    const int nSize = bFlatSplitter ? 6 : 7;
    m_cxSplitter = m_cySplitter = m_cxSplitterGap = m_cySplitterGap = nSize;
    // Only a created window is laid out again. Before creation, the new sizes wait for the first
    // layout.
    if (m_hWnd)
        RecalcLayout();
}

void CXTSplitterWnd::OnSettingChange(UINT, LPCTSTR)
{
    Default();
    // A settings change reads the drag setting again, still honouring the style flag, and
    // refreshes the theme colours.
    m_bFullDrag = (m_dwxStyle & XT_SPLIT_NOFULLDRAG) ? FALSE : SystemFullDrag();
    if (CXTSplitterTheme* pTheme = GetSplitterTheme())
        pTheme->RefreshMetrics();
}

LRESULT CXTSplitterWnd::OnNcHitTest(CPoint)
{
    // Reporting the border instead of the client area keeps client mouse messages, and so any
    // split drag, from reaching the splitter.
    if (m_dwxStyle & XT_SPLIT_NOSIZE)
        return HTBORDER;
    return Default();
}

void CXTSplitterWnd::SetSplitCursor(int ht)
{
    const CXTGlobalData* pData = XTGetGlobalData();
    HCURSOR hCursor = nullptr;
    // Vertical boxes and bars get the horizontal split cursor from the global data, and horizontal
    // ones get the vertical cursor. Other hit codes, or a missing cursor, fall back to the base.
    if (ht == vSplitterBox || (ht >= vSplitterBar1 && ht <= vSplitterBar15))
        hCursor = pData->hcurHSplitBar;
    else if (ht == hSplitterBox || (ht >= hSplitterBar1 && ht <= hSplitterBar15))
        hCursor = pData->hcurVSplitBar;
    if (hCursor)
        ::SetCursor(hCursor);
    else
        CSplitterWnd::SetSplitCursor(ht);
}

void CXTSplitterWnd::SetActivePane(int nRow, int nCol, CWnd* pWnd)
{
    // An explicit window takes priority over the pane at (nRow, nCol).
    CWnd* pPane = pWnd ? pWnd : GetPane(nRow, nCol);
    if (!pPane)
        return;
    CFrameWnd* pFrame = GetParentFrame();
    // A view is activated through its parent frame, so the frame's active view follows. Any other
    // pane just receives the focus.
    if (pFrame && pPane->IsKindOf(RUNTIME_CLASS(CView)))
        pFrame->SetActiveView(static_cast<CView*>(pPane), TRUE);
    else
        pPane->SetFocus();
}

// --- drawing -----------------------------------------------------------------

void CXTSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    // With no DC, the area is only invalidated so it is drawn later, and child windows are not
    // repainted.
    if (!pDC) {
        RedrawWindow(&rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    CXTSplitterTheme* pTheme = GetSplitterTheme();
    // Without a theme, the system button colours are used.
    const COLORREF clrFace = pTheme ? pTheme->m_clrSplitterFace : ::GetSysColor(COLOR_BTNFACE);
    const COLORREF clrShadow = pTheme ? pTheme->m_clrSplitterBorders : ::GetSysColor(COLOR_BTNSHADOW);
    const CXTColorManager* pColors = XTGetColorManager();
    const COLORREF clrFrame = pColors->GetColor(COLOR_WINDOWFRAME);
    const COLORREF clrHilite = pColors->GetColor(COLOR_BTNHIGHLIGHT);
    CRect rc = rect;
    switch (nType) {
    case splitBox:
        // A box gets two nested frames and a filled centre. In flat mode, the outer frame's
        // bottom-right edges use the face colour instead of the window-frame colour.
        pDC->Draw3dRect(&rc, clrFace, m_bFlatSplit ? clrFace : clrFrame);
        rc.DeflateRect(1, 1);
        pDC->Draw3dRect(&rc, clrHilite, clrShadow);
        rc.DeflateRect(1, 1);
        pDC->FillSolidRect(&rc, clrFace);
        break;
    case splitBorder:
        // The raised look draws two bevels. The flat look with XT_SPLIT_NOBORDER draws only face
        // colour, and the plain flat look draws one sunken bevel inside a face-coloured ring.
        if (!m_bFlatSplit) {
            pDC->Draw3dRect(&rc, clrShadow, clrHilite);
            rc.DeflateRect(1, 1);
            pDC->Draw3dRect(&rc, clrFrame, clrFace);
        } else if (m_dwxStyle & XT_SPLIT_NOBORDER) {
            pDC->Draw3dRect(&rc, clrFace, clrFace);
            rc.DeflateRect(1, 1);
            pDC->Draw3dRect(&rc, clrFace, clrFace);
        } else {
            pDC->Draw3dRect(&rc, clrFace, clrFace);
            rc.DeflateRect(1, 1);
            pDC->Draw3dRect(&rc, clrShadow, clrHilite);
        }
        break;
    case splitBar:
    case splitIntersection:
        pDC->FillSolidRect(&rc, clrFace);
        break;
    }
}

void CXTSplitterWnd::OnInvertTracker(const CRect& rect)
{
    if (m_bFlatSplit) {
        // Flat mode inverts with the white stock brush, and the raised look with the halftone
        // brush.
        InvertTracker(rect, CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))));
    } else {
        InvertTracker(rect, CBrush::FromHandle(AfxGetHalftoneBrush()));
    }
}

void CXTSplitterWnd::InvertTracker(const CRect& rect, CBrush* pBrush)
{
    // With full drag, the panes move live, so no tracker is drawn.
    if (m_bFullDrag || rect.IsRectEmpty())
        return;
    CDC* pDC = GetDC();
    if (!pDC)
        return;
    // A rectangle taller than it is wide belongs to a vertical bar.
    const BOOL bVertical = rect.Height() > rect.Width();
    if (m_dwxStyle & XT_SPLIT_DOTTRACKER) {
        CRect rcInside;
        GetInsideRect(rcInside);
        // The dotted tracker spans from the inside rectangle's top-left corner to the tracker's
        // right edge. Its bottom is the tracker's bottom for a vertical bar and the tracker's top
        // for a horizontal one.
        CRect rcFocus(rcInside.left, rcInside.top, rect.right, bVertical ? rect.bottom : rect.top);
        pDC->DrawFocusRect(&rcFocus);
    } else {
        CRect rc = rect;
        // Otherwise, a 4-pixel strip at the right or top edge is inverted. For example, a vertical
        // tracker from x 100 to 106 inverts x 102 to 106.
        if (bVertical)
            rc.left = rc.right - 4;
        else
            rc.bottom = rc.top + 4;
        // PATINVERT XORs the brush with the screen, so drawing the same rectangle again erases the
        // tracker. The previous brush is selected back before the DC is released.
        HGDIOBJ hOld = ::SelectObject(pDC->m_hDC, pBrush ? pBrush->m_hObject : ::GetStockObject(WHITE_BRUSH));
        pDC->PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATINVERT);
        ::SelectObject(pDC->m_hDC, hOld);
    }
    ReleaseDC(pDC);
}

// --- dragging ----------------------------------------------------------------

void CXTSplitterWnd::StartTracking(int ht)
{
    if (m_dwxStyle & XT_SPLIT_NOSIZE)
        return;
    // The inverted tracker must show over the panes.
    if (!m_bFullDrag && !m_bTracking && (GetStyle() & WS_CLIPCHILDREN)) {
        // The clip styles removed here are restored when tracking stops, or straight away if the
        // base did not start tracking.
        ModifyStyle(WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0);
        m_bClipStyles = TRUE;
    }
    CSplitterWnd::StartTracking(ht);
    if (!m_bTracking && m_bClipStyles) {
        ModifyStyle(0, WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
        m_bClipStyles = FALSE;
    }
}

void CXTSplitterWnd::StopTracking(BOOL bAccept)
{
    CSplitterWnd::StopTracking(bAccept);
    if (m_bClipStyles) {
        ModifyStyle(0, WS_CLIPCHILDREN | WS_CLIPSIBLINGS);
        m_bClipStyles = FALSE;
    }
}

void CXTSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    CSplitterWnd::OnLButtonUp(nFlags, point);
    Invalidate();
}

void CXTSplitterWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    // If another window has taken the capture, the drag is cancelled without being applied.
    if (m_bTracking && ::GetCapture() != m_hWnd) {
        StopTracking(FALSE);
        return;
    }
    if (!m_bTracking) {
        // Outside a drag, only the cursor is updated, and not at all when sizing is disabled.
        if (!(m_dwxStyle & XT_SPLIT_NOSIZE))
            SetSplitCursor(HitTest(point));
        return;
    }
    CSplitterWnd::OnMouseMove(nFlags, point);
    if (!m_bFullDrag)
        return;
    // Apply the position at once and go on tracking from there: the panes
    // follow the mouse. The drag keeps its offset and the focus to give back.
    const int ht = m_htTrack;
    const CPoint ptOffset = m_ptTrackOffset;
    const HWND hWndFocus = m_hWndFocusBeforeTracking;
    m_hWndFocusBeforeTracking = nullptr;
    // The focus handle is cleared before the stop and set back after StartTracking, so the window
    // that had focus before the whole drag is the one that gets it at the end.
    StopTracking(TRUE);
    Invalidate();
    m_ptTrackOffset = ptOffset;
    StartTracking(ht);
    m_hWndFocusBeforeTracking = hWndFocus;
    // The panes are repainted at once only when the mouse has actually moved.
    if (point != m_point) {
        m_point = point;
        RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

// --- hiding rows and columns -------------------------------------------------

void CXTSplitterWnd::HideLine(BOOL bColumn, int nHide)
{
    int& nHidden = bColumn ? m_nHiddenCol : m_nHiddenRow;
    const int nCountNow = bColumn ? m_nCols : m_nRows;
    // The call is ignored for the line already hidden, for an index outside the grid, or for a
    // grid of one line.
    if (nHide == nHidden || nHide < 0 || nHide >= nCountNow || nCountNow < 2)
        return;
    if (nHidden != -1)
        bColumn ? ShowColumn() : ShowRow();
    int& nCount = bColumn ? m_nCols : m_nRows;
    const int nOther = bColumn ? m_nRows : m_nCols;
    CRowColInfo* pInfo = bColumn ? m_pColInfo : m_pRowInfo;
    auto id = [&](int nLine, int nAcross) { return bColumn ? IdFromRowCol(nAcross, nLine) : IdFromRowCol(nLine, nAcross); };

    nHidden = nHide;
    int nRow = 0, nCol = 0;
    // When the active pane is on the line being hidden, activation moves to the next line,
    // wrapping to 0. For example, hiding column 2 of 3 moves it to column 0.
    if (GetActivePane(&nRow, &nCol)) {
        int& nLine = bColumn ? nCol : nRow;
        if (nLine == nHide) {
            if (++nLine >= nCount)
                nLine = 0;
            SetActivePane(nRow, nCol);
        }
    }
    for (int nAcross = 0; nAcross < nOther; ++nAcross) {
        if (CWnd* pHide = GetDlgItem(id(nHide, nAcross))) {
            pHide->ShowWindow(SW_HIDE);
            // The hidden pane leaves its id before the shift below, so no two panes ever hold the
            // same id.
            pHide->SetDlgCtrlID(id(nCount, nAcross));
        }
        // Each later line moves down one id to close the gap.
        for (int nLine = nHide + 1; nLine < nCount; ++nLine)
            if (CWnd* pPane = GetDlgItem(id(nLine, nAcross)))
                pPane->SetDlgCtrlID(id(nLine - 1, nAcross));
    }
    --nCount;
    // The hidden line's size is kept in the slot just past the shrunk grid, where ShowLine reads
    // it back.
    pInfo[nCount].nCurSize = pInfo[nHide].nCurSize;
    RecalcLayout();
}

void CXTSplitterWnd::ShowLine(BOOL bColumn)
{
    int& nHidden = bColumn ? m_nHiddenCol : m_nHiddenRow;
    int& nCount = bColumn ? m_nCols : m_nRows;
    // Nothing happens when nothing is hidden or when the grid is already at its maximum.
    if (nHidden == -1 || nCount >= (bColumn ? m_nMaxCols : m_nMaxRows))
        return;
    const int nOther = bColumn ? m_nRows : m_nCols;
    CRowColInfo* pInfo = bColumn ? m_pColInfo : m_pRowInfo;
    auto id = [&](int nLine, int nAcross) { return bColumn ? IdFromRowCol(nAcross, nLine) : IdFromRowCol(nLine, nAcross); };

    const int nShow = nHidden;
    const int nOld = nCount;
    const int nKept = pInfo[nOld].nCurSize;
    for (int nAcross = 0; nAcross < nOther; ++nAcross) {
        // Every pane is found before any id changes; the hidden one holds
        // the id past the end of the full grid.
        CWnd* pShow = GetDlgItem(id(nOld + 1, nAcross));
        std::vector<std::pair<CWnd*, int>> moves;
        for (int nLine = nShow; nLine < nOld; ++nLine)
            if (CWnd* pPane = GetDlgItem(id(nLine, nAcross)))
                moves.emplace_back(pPane, id(nLine + 1, nAcross));
        for (auto& [pPane, nID] : moves)
            pPane->SetDlgCtrlID(nID);
        if (pShow) {
            pShow->SetDlgCtrlID(id(nShow, nAcross));
            // SW_SHOWNA shows the pane without activating it.
            pShow->ShowWindow(SW_SHOWNA);
        }
    }
    ++nCount;
    // Lines after the restored one each moved up a place, so each takes the previous line's
    // current size as its ideal size. The restored line gets its saved size, and RecalcLayout
    // applies these sizes.
    for (int nLine = nCount - 1; nLine > nShow; --nLine)
        pInfo[nLine].nIdealSize = pInfo[nLine - 1].nCurSize;
    pInfo[nShow].nIdealSize = nKept;
    nHidden = -1;
    RecalcLayout();
}

void CXTSplitterWnd::HideColumn(int nColHide) { HideLine(TRUE, nColHide); }
void CXTSplitterWnd::ShowColumn() { ShowLine(TRUE); }
void CXTSplitterWnd::HideRow(int nRowHide) { HideLine(FALSE, nRowHide); }
void CXTSplitterWnd::ShowRow() { ShowLine(FALSE); }

// --- views -------------------------------------------------------------------

BOOL CXTSplitterWnd::SwitchView(int nRow, int nCol, CView* pView)
{
    CWnd* pOld = GetPane(nRow, nCol);
    // This fails for a missing pane or view, or when the view already fills that pane.
    if (!pOld || !pView || pOld == pView)
        return FALSE;
    const int nOldID = pOld->GetDlgCtrlID();
    const int nNewID = pView->GetDlgCtrlID();
    pOld->ShowWindow(SW_HIDE);
    pView->ShowWindow(SW_HIDE);
    // The two windows swap control ids, so pView takes the pane's place in the grid and the old
    // pane takes pView's former id.
    pOld->SetDlgCtrlID(nNewID);
    pView->SetDlgCtrlID(nOldID);
    pOld->ShowWindow(SW_SHOW);
    pView->ShowWindow(SW_SHOW);
    RecalcLayout();
    return TRUE;
}

CView* CXTSplitterWnd::ReplaceView(int nRow, int nCol, CView* pView)
{
    CView* pOld = DYNAMIC_DOWNCAST(CView, GetPane(nRow, nCol));
    // The call fails when the pane holds no view, when no view is given, or when the view already
    // fills the pane.
    if (!pOld || !pView || pOld == pView)
        return nullptr;
    const int nID = pOld->GetDlgCtrlID();
    // With id 0, the old view leaves the grid but is not destroyed, and it is returned to the
    // caller.
    pOld->SetDlgCtrlID(0);
    pView->SetDlgCtrlID(nID);
    pOld->ShowWindow(SW_HIDE);
    pView->ShowWindow(SW_SHOW);
    RecalcLayout();
    return pOld;
}

CView* CXTSplitterWnd::ReplaceView(int nRow, int nCol, CRuntimeClass* pViewClass)
{
    CView* pOld = DYNAMIC_DOWNCAST(CView, GetPane(nRow, nCol));
    // A view of the same class leaves nothing to replace.
    if (!pOld || !pViewClass || pOld->GetRuntimeClass() == pViewClass)
        return nullptr;
    int cyCur = 0, cyMin = 0, cxCur = 0, cxMin = 0;
    // The row's and column's current and minimum sizes are saved and put back once the new view
    // exists.
    GetRowInfo(nRow, cyCur, cyMin);
    GetColumnInfo(nCol, cxCur, cxMin);
    CDocument* pDoc = pOld->GetDocument();
    CCreateContext context;
    context.m_pNewViewClass = pViewClass;
    // The new view is created on the old view's document and that document's template.
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = pDoc ? pDoc->GetDocTemplate() : nullptr;
    const int nID = pOld->GetDlgCtrlID();
    CView* pNew = nullptr;
    try {
        pNew = static_cast<CView*>(pViewClass->CreateObject());
        // An object that is not a view is rejected and deleted.
        if (!pNew || !pNew->IsKindOf(RUNTIME_CLASS(CView))) {
            delete pNew;
            return nullptr;
        }
        if (!pNew->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID, &context))
            return nullptr; // a view that fails frees itself
    } catch (CException* e) {
        e->Delete();
        return nullptr;
    }
    pOld->ShowWindow(SW_HIDE);
    // The old view leaves the grid only after the new view has been created, so any failure above
    // leaves the splitter unchanged.
    pOld->SetDlgCtrlID(0);
    SetRowInfo(nRow, cyCur, cyMin);
    SetColumnInfo(nCol, cxCur, cxMin);
    RecalcLayout();
    // The new view receives its first update only after it has been placed in the grid.
    pNew->SendMessage(WM_INITIALUPDATE);
    return pOld;
}
