/*
 * Lays out splitter panes from ideal sizes given against a reference extent. When the inside is
 * smaller than that reference, panes shrink in proportion, and a pane that cannot fit borrows room
 * from the panes before it. A drag freezes the shown sizes as new ideal sizes. It also marks the
 * references of nested splitters next to the bar as unknown, and StopTracking refills them after
 * layout. Dragging is clamped to the pane minimums, with extra per-row tracking minimums for rows.
 * Resizes below the sum of minimums, borders and bars are raised to that sum.
 */
#include "app/MainSplitterWnd.h"

#include <algorithm>
#include <climits>

IMPLEMENT_DYNAMIC(CMainSplitterWnd, CXTSplitterWnd)

BEGIN_MESSAGE_MAP(CMainSplitterWnd, CXTSplitterWnd)
    ON_WM_MOUSEMOVE()
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

void CMainSplitterWnd::LayoutRowColMin(CRowColInfo* pInfo, int nCount, int nSize, int nSizeSplitter,
                                       int nBorderAdjust, int nReference)
{
    // With no panes there is nothing to lay out.
    if (nCount < 1)
        return;
    nSize = std::max(nSize, 0);
    // In less room than the ideal sizes were given in, the panes share it
    // in their given proportions (the bars keep their width).
    const long long bars = static_cast<long long>(nCount - 1) * std::max(nSizeSplitter, 0);
    // Scales only when the reference exceeds both the room and the bars, so a reference of 0 or -1
    // never scales. Example: two columns, bar 6, reference 606, size 306. Then room is 300 and
    // span 600, and an ideal of 400 gives (400*300+300)/600 = 200.
    const bool scale = nReference > nSize && nReference > bars;
    const long long room = std::max<long long>(nSize - bars, 0);
    const long long span = nReference - bars;
    for (int i = 0; i < nCount - 1; ++i) {
        // Raising the ideal size to the minimum is written back, so it persists.
        pInfo[i].nIdealSize = std::max(pInfo[i].nIdealSize, pInfo[i].nMinSize);
        long long size = pInfo[i].nIdealSize;
        if (scale)
            size = (size * room + span / 2) / span;
        pInfo[i].nCurSize = std::max(static_cast<int>(size), pInfo[i].nMinSize);
    }
    // The last pane takes whatever remains once it is clipped to nSize below.
    pInfo[nCount - 1].nCurSize = INT_MAX;
    for (int i = 0; i < nCount; ++i) {
        CRowColInfo& info = pInfo[i];
        // The first pane is exempt from the minimum test unless nothing is left.
        if (nSize == 0 || (nSize < info.nMinSize && i != 0)) {
            // Too little room: the pane takes what it lacks from the panes
            // already laid out, the nearest first, each down to its minimum.
            // Their ideal sizes stay: the room comes back with the window.
            info.nCurSize = nSize;
            int missing = info.nMinSize - nSize;
            for (int j = i - 1; j >= 0 && missing > 0; --j) {
                const int spare = pInfo[j].nCurSize - pInfo[j].nMinSize;
                if (spare <= 0)
                    continue;
                const int take = std::min(spare, missing);
                pInfo[j].nCurSize -= take;
                info.nCurSize += take;
                missing -= take;
            }
            // With nSize at 0, every later pane also takes this branch and borrows what it can.
            nSize = 0;
            continue;
        }
        // A zero-size pane consumes no room.
        if (info.nCurSize != 0) {
            if (info.nCurSize > nSize)
                info.nCurSize = nSize;
            nSize -= info.nCurSize;
        }
        if (i != nCount - 1) {
            // If the bar no longer fits, the leftover goes to this pane, less the bar width
            // adjusted by the border, and the rest of the panes get nothing.
            if (nSize > nSizeSplitter) {
                nSize -= nSizeSplitter;
            } else {
                info.nCurSize += nSize;
                if (info.nCurSize > nSizeSplitter - nBorderAdjust)
                    info.nCurSize -= nSizeSplitter - nBorderAdjust;
                nSize = 0;
            }
        }
    }
    // The final clamp to the minimums can make the sizes add up to more than the extent.
    for (int i = 0; i < nCount; ++i)
        pInfo[i].nCurSize = std::max(pInfo[i].nCurSize, pInfo[i].nMinSize);
}

// Does nothing until the window and both info arrays exist. Columns are sized against the width
// reference and rows against the height reference before the panes are placed.
void CMainSplitterWnd::RecalcLayout()
{
    if (!m_hWnd || !m_pRowInfo || !m_pColInfo)
        return;
    CRect inside;
    GetInsideRect(inside);
    LayoutRowColMin(m_pColInfo, m_nCols, inside.Width(), m_cxSplitterGap, c_cxBorderAdjust, m_cxReference);
    LayoutRowColMin(m_pRowInfo, m_nRows, inside.Height(), m_cySplitterGap, c_cyBorderAdjust, m_cyReference);
    LayoutPanes();
}

// Bounds are checked against m_nMaxRows, not the current row count. The result is 0 when out of
// range or without info.
int CMainSplitterWnd::GetRowIdeal(int row) const
{
    return m_pRowInfo && row >= 0 && row < m_nMaxRows ? std::max(m_pRowInfo[row].nIdealSize, m_pRowInfo[row].nMinSize)
                                                      : 0;
}

int CMainSplitterWnd::GetColumnIdeal(int col) const
{
    return m_pColInfo && col >= 0 && col < m_nMaxCols ? std::max(m_pColInfo[col].nIdealSize, m_pColInfo[col].nMinSize)
                                                      : 0;
}

int CMainSplitterWnd::GetMinimumHeight() const
{
    return m_pRowInfo ? MinimumExtent(m_pRowInfo, m_nRows, m_cyBorder, m_cySplitterGap) : 0;
}

// Only rows 0 to 15 are stored, matching the 16-row copy in OnMouseMove. Negative values become 0.
void CMainSplitterWnd::SetRowTrackMinimum(int row, int cyMin)
{
    if (row >= 0 && row < 16)
        m_cyTrackMin[row] = std::max(cyMin, 0);
}

// Uses the permanent handle map, so only panes created as CMainSplitterWnd objects match, not
// temporary wrappers.
template <typename F> void CMainSplitterWnd::ForEachInnerSplitter(F f)
{
    for (int row = 0; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (CWnd* pane = GetPane(row, col))
                if (auto* inner = DYNAMIC_DOWNCAST(CMainSplitterWnd, CWnd::FromHandlePermanent(pane->m_hWnd)))
                    f(inner, row, col);
}

// The last pane is left out because layout gives it the remainder. A reference of -1 disables
// scaling until StopTracking replaces it.
void CMainSplitterWnd::TakeShownSizes(bool bRows, int nReference)
{
    CRowColInfo* info = bRows ? m_pRowInfo : m_pColInfo;
    const int count = bRows ? m_nRows : m_nCols;
    for (int i = 0; info && i < count - 1; ++i)
        info[i].nIdealSize = info[i].nCurSize;
    (bRows ? m_cyReference : m_cxReference) = nReference;
}

// The base tracking runs first, so KeepDraggedSize sees the ideal size it set.
void CMainSplitterWnd::TrackRowSize(int y, int row)
{
    CXTSplitterWnd::TrackRowSize(y, row);
    KeepDraggedSize(true, row);
}

void CMainSplitterWnd::TrackColumnSize(int x, int col)
{
    CXTSplitterWnd::TrackColumnSize(x, col);
    KeepDraggedSize(false, col);
}

// Every other pane is frozen at its shown size against the current extent, while the dragged one
// keeps the base tracking's ideal. Nested splitters in the panes on both sides of the bar change
// extent with the drag, so their references are marked unknown.
void CMainSplitterWnd::KeepDraggedSize(bool bRows, int index)
{
    if (index < 0 || index >= (bRows ? m_nRows : m_nCols))
        return;
    CRowColInfo* info = bRows ? m_pRowInfo : m_pColInfo;
    const int dragged = info[index].nIdealSize;
    CRect inside;
    GetInsideRect(inside);
    TakeShownSizes(bRows, bRows ? inside.Height() : inside.Width());
    info[index].nIdealSize = dragged;
    ForEachInnerSplitter([&](CMainSplitterWnd* inner, int row, int col) {
        const int at = bRows ? row : col;
        if (at == index || at == index + 1)
            inner->TakeShownSizes(bRows, -1);
    });
}

void CMainSplitterWnd::StopTracking(BOOL bAccept)
{
    CXTSplitterWnd::StopTracking(bAccept);
    // The splitters the drag resized have been laid out in their new extent:
    // that is the one their sizes are given in now.
    ForEachInnerSplitter([](CMainSplitterWnd* inner, int, int) {
        CRect inside;
        inner->GetInsideRect(inside);
        // Only references marked unknown (-1) are refilled.
        if (inner->m_cxReference < 0)
            inner->m_cxReference = inside.Width();
        if (inner->m_cyReference < 0)
            inner->m_cyReference = inside.Height();
    });
}

// When pane k sits at its minimum, the earlier panes count at their current sizes so the bar
// cannot squeeze them. Otherwise they count at their minimums. Example: border 2, bar 6, k 0, pane
// 0 above its minimum of 50: low is 52, and *pLow is 52 + 3 - 2 = 53.
void CMainSplitterWnd::TrackLimits(const CRowColInfo* pInfo, int nCount, int k, int nExtent, int nBorder, int nBar,
                                   int* pLow, int* pHigh)
{
    const bool atMin = pInfo[k].nCurSize == pInfo[k].nMinSize;
    auto size = [&](int j) { return atMin ? pInfo[j].nCurSize : pInfo[j].nMinSize; };
    int low = nBorder;
    for (int j = 0; j < k; ++j)
        low += size(j) + nBar;
    low += size(k);
    int high = nExtent - nBorder;
    for (int j = k + 2; j < nCount; ++j)
        high -= pInfo[j].nMinSize + nBar;
    if (k + 1 < nCount)
        high -= pInfo[k + 1].nMinSize;
    high -= nBar / 2;
    *pLow = low + nBar / 2 - 2;
    *pHigh = high - nBar / 2;
}

// Example: rows with minimums 100 and 50, border 2 and bar 7 give 4 + 100 + 50 + 7 = 161.
int CMainSplitterWnd::MinimumExtent(const CRowColInfo* pInfo, int nCount, int nBorder, int nBar)
{
    int total = 2 * nBorder;
    for (int i = 0; i < nCount; ++i)
        total += pInfo[i].nMinSize + (i ? nBar : 0);
    return total;
}

void CMainSplitterWnd::OnMouseMove(UINT nFlags, CPoint pt)
{
    // Clamps the point only during a drag that holds the capture, before the base class sees it.
    if (m_bTracking && ::GetCapture() == m_hWnd) {
        CRect client;
        GetClientRect(&client);
        CPoint tracked = pt + m_ptTrackOffset;
        const bool rowBar = m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15;
        const bool colBar = m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15;
        const bool both = m_htTrack >= splitterIntersection1 && m_htTrack <= splitterIntersection225;
        int low = 0, high = 0;
        if (rowBar || both) {
            // An intersection code gives both bars. For example, offset 17 from the first
            // intersection gives row bar 17 / 15 = 1 and column bar 17 % 15 = 2.
            const int k = both ? (m_htTrack - splitterIntersection1) / 15 : m_htTrack - vSplitterBar1;
            // Works on a copy so the per-row tracking minimums never change the layout's own
            // minimums.
            CRowColInfo rows[16];
            for (int i = 0; i < m_nRows && i < 16; ++i) {
                rows[i] = m_pRowInfo[i];
                rows[i].nMinSize = std::max(rows[i].nMinSize, m_cyTrackMin[i]);
            }
            TrackLimits(rows, std::min(m_nRows, 16), k, client.Height(), m_cyBorder, m_cySplitter, &low, &high);
            tracked.y = std::max<LONG>(std::min<LONG>(tracked.y, high), low);
        }
        if (colBar || both) {
            const int k = both ? (m_htTrack - splitterIntersection1) % 15 : m_htTrack - hSplitterBar1;
            TrackLimits(m_pColInfo, m_nCols, k, client.Width(), m_cxBorder, m_cxSplitter, &low, &high);
            tracked.x = std::max<LONG>(std::min<LONG>(tracked.x, high), low);
        }
        pt = tracked - m_ptTrackOffset;
    }
    CXTSplitterWnd::OnMouseMove(nFlags, pt);
}

void CMainSplitterWnd::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    if (m_pColInfo && m_pRowInfo && !(lpwndpos->flags & SWP_NOSIZE)) {
        CRect current;
        GetWindowRect(&current);
        if (CWnd* parent = GetParent())
            parent->ScreenToClient(&current);
        // The first resize the user sees: the layout before it is the one
        // the ideal sizes were given for.
        if (IsWindowVisible() && (lpwndpos->cx != current.Width() || lpwndpos->cy != current.Height())) {
            CRect inside;
            GetInsideRect(inside);
            // Only a zero reference is filled here; the -1 left by a drag waits for StopTracking.
            if (!m_cxReference)
                m_cxReference = inside.Width();
            if (!m_cyReference)
                m_cyReference = inside.Height();
        }
        const int minWidth = MinimumExtent(m_pColInfo, m_nCols, m_cxBorder, m_cxSplitterGap);
        if (lpwndpos->cx < minWidth) {
            // Narrowed from the left: the right edge stays where it was asked to be.
            if (!(lpwndpos->flags & SWP_NOMOVE) && current.left < lpwndpos->x)
                lpwndpos->x -= minWidth - lpwndpos->cx;
            lpwndpos->cx = minWidth;
        }
        // Same floor for the height, keeping the bottom edge when shrunk from the top.
        const int minHeight = MinimumExtent(m_pRowInfo, m_nRows, m_cyBorder, m_cySplitterGap);
        if (lpwndpos->cy < minHeight) {
            if (!(lpwndpos->flags & SWP_NOMOVE) && current.top < lpwndpos->y)
                lpwndpos->y -= minHeight - lpwndpos->cy;
            lpwndpos->cy = minHeight;
        }
    }
    CXTSplitterWnd::OnWindowPosChanging(lpwndpos);
}
