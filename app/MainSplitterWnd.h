// The main window's splitter: a pane is never collapsed for lack of room,
// a bar cannot be dragged past a pane's minimum, and the splitter never
// becomes smaller than its panes' minimums. The sizes the user gave (by a
// drag, or stored and read at start) stay through any resize: a window
// smaller than the one they were given in scales them down for the time it
// is small, and the old size gives the old layout back.
#pragma once

#include "toolkit/controls/splitter/XTSplitterWnd.h"

class CMainSplitterWnd : public CXTSplitterWnd {
    DECLARE_DYNAMIC(CMainSplitterWnd)
public:
    CMainSplitterWnd() = default;

    void RecalcLayout() override;

    // Shares nSize among the panes (minimum, ideal, current sizes) with
    // nSizeSplitter between them; no pane ends below its minimum. When
    // nReference (the extent the ideal sizes were given in) is larger than
    // nSize, every pane but the last gets its ideal size scaled down by the
    // same ratio. Ideal sizes below the minimum are raised to it and
    // otherwise left as they are.
    static void LayoutRowColMin(CRowColInfo* pInfo, int nCount, int nSize, int nSizeSplitter, int nBorderAdjust,
                                int nReference = 0);
    // Where the tracked edge of the bar after pane k may go along its
    // direction: [*pLow, *pHigh] in client coordinates.
    static void TrackLimits(const CRowColInfo* pInfo, int nCount, int k, int nExtent, int nBorder, int nBar,
                            int* pLow, int* pHigh);
    // The smallest extent that holds every pane at its minimum.
    static int MinimumExtent(const CRowColInfo* pInfo, int nCount, int nBorder, int nBar);

    // The sizes the user gave, whatever the window's size now; these are
    // the ones to store.
    int GetRowIdeal(int row) const;
    int GetColumnIdeal(int col) const;
    // The smallest height of this splitter that holds its rows' minimums.
    int GetMinimumHeight() const;
    // A dragged bar leaves the row at least this high; the window's own
    // layout keeps only to the row's minimum (0: no more than that).
    void SetRowTrackMinimum(int row, int cyMin);

    // Border adjustment beside bars (2 pixels on every system we run on).
    static const int c_cxBorderAdjust = 2;
    static const int c_cyBorderAdjust = 2;

    void OnMouseMove(UINT nFlags, CPoint pt);
    void OnWindowPosChanging(WINDOWPOS* lpwndpos);

protected:
    // A drag gives the sizes the user sees now as the ideal ones, in the
    // extent of now; a splitter in a pane the drag resizes keeps the sizes
    // it shows, its last pane taking what the drag gave or took.
    void TrackRowSize(int y, int row) override;
    void TrackColumnSize(int x, int col) override;
    void StopTracking(BOOL bAccept) override;
    // The sizes shown become the given ones, for the extent of the next
    // layout (nReference -1) or the one given.
    void TakeShownSizes(bool bRows, int nReference);
    void KeepDraggedSize(bool bRows, int index);
    template <typename F> void ForEachInnerSplitter(F f);

    // The inside extents the ideal sizes were given in; 0 until the first
    // resize of the shown splitter (the layout the user first saw) or a drag.
    int m_cxReference = 0;
    int m_cyReference = 0;
    int m_cyTrackMin[16] = {};

    DECLARE_MESSAGE_MAP()
};
