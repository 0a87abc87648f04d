/*
 * Pure geometry for popup bars, working only on rectangles, points and row records.
 * XTPCalcPopupFlags picks the side a popup opens to from where its control sits.
 * XTPCalcPopupLocation fits a popup of a given size into the work area: it places it beside the
 * exclude rectangle (or at a point), flips it to the other side at an edge, and cuts its height
 * when it cannot fit. XTPAdjustPopupScrolling then lays the rows of a cut popup between the up and
 * down scroll buttons, starting from either the first or the last shown row.
 */
#include "toolkit/commandbars/bars/XTPPopupPlacement.h"

#include "toolkit/commandbars/bars/XTPCommandBarsDefines.h"

#include <algorithm>

// A combo on a non-popup bar always drops straight down. Otherwise the popup starts on the left
// when the control asks for it or the layout is right-to-left. A bar docked right forces left and
// drops the down flag. A submenu inherits its parent's left side. Top, bottom and floating bars
// add down. For example, a top-docked bar in a right-to-left window gives xtpPopupLeft |
// xtpPopupDown.
DWORD XTPCalcPopupFlags(BOOL bControlLeft, BOOL bRtl, int nParentPosition, DWORD dwParentFlags, BOOL bComboOnBar)
{
    if (bComboOnBar)
        return xtpPopupDown;
    DWORD dwFlags = (bControlLeft || bRtl) ? xtpPopupLeft : 0;
    switch (nParentPosition) {
    case xtpBarRight:
        dwFlags = xtpPopupLeft;
        break;
    case xtpBarLeft:
        break;
    case xtpBarPopup:
        // A submenu keeps the side its parent popup opened to.
        if (dwParentFlags & xtpPopupLeft)
            dwFlags = xtpPopupLeft;
        break;
    default: // top, bottom, floating
        dwFlags |= xtpPopupDown;
        break;
    }
    return dwFlags;
}

XTPPopupLocation XTPCalcPopupLocation(const CRect& rcWork, CPoint pt, CSize sz, const CRect& rcExclude,
                                      DWORD dwFlags)
{
    const int bottom = rcWork.bottom - XTP_POPUP_BOTTOM_MARGIN;
    // A zero width or height marks an edge or a point; atPoint is true when either one is zero.
    const bool emptyWidth = rcExclude.Width() == 0;
    const bool emptyHeight = rcExclude.Height() == 0;
    const bool atPoint = rcExclude.IsRectEmpty();
    int x = pt.x, y = pt.y, cx = sz.cx, cy = sz.cy;
    BOOL bScroll = FALSE;

    // With exclude left 200, right 260 and cx 150: left plus down aligns the right edges (x =
    // 110), left alone sits wholly left of the control (x = 50), and a point opening to the left
    // ends at the point.
    if (dwFlags == (xtpPopupLeft | xtpPopupDown) && !emptyWidth)
        x = rcExclude.right - cx;
    else if ((dwFlags & xtpPopupLeft) && !emptyWidth)
        x = rcExclude.left - cx;
    else if (dwFlags & xtpPopupLeft)
        x -= cx;

    if (emptyHeight && y > bottom) {
        // Opens upwards from a point inside the bottom margin; its bottom
        // edge still stays out of the margin.
        y = bottom - cy;
        if (y < rcWork.top) {
            y = rcWork.top;
            cy = bottom - y;
            bScroll = TRUE;
        }
    } else if (y + cy > bottom) {
        if (emptyHeight) {
            y = y >= (bottom - rcWork.top) / 2 ? y - cy : bottom - cy;
        } else if (dwFlags & xtpPopupDown) {
            y = rcExclude.top - cy;
            if (y < rcWork.top) {
                bScroll = TRUE;
                // Too tall either way: take the larger side and scroll there.
                if ((rcExclude.top + rcExclude.bottom) / 2 > (bottom - rcWork.top) / 2) {
                    y = rcWork.top;
                    cy = rcExclude.top - rcWork.top;
                } else {
                    y = rcExclude.bottom;
                    cy = bottom - rcExclude.bottom;
                }
            }
        } else {
            y = bottom - cy;
        }
        // Whatever branch ran, the top is clamped to the work area and the height cut to the
        // bottom margin, marking the popup as scrolling.
        if (y < rcWork.top)
            y = rcWork.top;
        if (y + cy > bottom) {
            cy = bottom - y;
            bScroll = TRUE;
        }
    }

    // At the right edge a point popup flips to the left of its point only when the point itself is
    // off the area, else it is pinned to the edge. A popup beside a control pins a drop-down to
    // the edge, or moves a side popup to the control's left and records the flip.
    if (x + cx > rcWork.right) {
        if (atPoint) {
            x = x > rcWork.right ? x - cx : rcWork.right - cx;
        } else {
            x = ((dwFlags & xtpPopupDown) ? rcWork.right : rcExclude.left) - cx;
            dwFlags |= xtpPopupLeft;
        }
    }
    if (x < rcWork.left) {
        if (!atPoint) {
            x = (dwFlags & xtpPopupDown) ? rcWork.left : rcExclude.right;
            dwFlags &= ~xtpPopupLeft;
        } else {
            // A point opening to the right moves onto the work area too: a
            // caller's point left of it would leave the menu off the screen.
            x = rcWork.left;
            dwFlags &= ~xtpPopupLeft;
        }
    }

    XTPPopupLocation loc;
    loc.pt = CPoint(x, y);
    loc.size = CSize(cx, cy);
    loc.dwFlags = dwFlags;
    loc.bScroll = bScroll;
    return loc;
}

// Every row starts as scrolled out with an empty rectangle. Only the rows inside the window taken
// from nFirst (or back from nEnd) are marked shown, so rows on either side stay hidden. Hidden
// controls inside the window count as shown but keep an empty rectangle.
void XTPAdjustPopupScrolling(std::vector<XTPPopupScrollRow>& rows, CSize sz, const CRect& rcBorders,
                             int nSeparator, BOOL bBottomAnchored, XTPPopupScrollState& state)
{
    const int count = static_cast<int>(rows.size());
    const int button = XTP_POPUP_SCROLL_BUTTON_HEIGHT;
    const int left = rcBorders.left, right = sz.cx - rcBorders.right;
    const int top = rcBorders.top, bottom = sz.cy - rcBorders.bottom;
    state.rcUp.SetRectEmpty();
    state.rcDown.SetRectEmpty();
    auto placeUp = [&] { state.rcUp.SetRect(left, top, right, top + button); };
    auto placeDown = [&] { state.rcDown.SetRect(left, bottom - button, right, bottom); };
    for (XTPPopupScrollRow& row : rows) {
        row.bScrolledOut = TRUE;
        row.rc.SetRectEmpty();
    }

    if (!bBottomAnchored) {
        // A first row of 1 snaps back to 0, so the up button never appears just to hide the top
        // row; other values are clamped to 0..count.
        state.nFirst = state.nFirst == 1 ? 0 : std::max(0, std::min(state.nFirst, count));
        int p = top;
        if (state.nFirst != 0) {
            placeUp();
            p += button;
        }
        int stop = state.nFirst;
        for (; stop < count; ++stop) {
            XTPPopupScrollRow& row = rows[stop];
            row.bScrolledOut = FALSE;
            if (!row.bVisible)
                continue;
            if (row.bBeginGroup)
                p += nSeparator;
            // Room for the down button is always kept below a row. For example, with a height of
            // 300, a bottom border of 4 and a 16-pixel button, a row fits only when it ends at 280
            // or above. When every row fits, stop reaches count and no down button is placed.
            if (sz.cy - (p + row.nHeight) < rcBorders.bottom + button) {
                row.bScrolledOut = TRUE;
                break;
            }
            row.rc.SetRect(left, p, right, p + row.nHeight);
            p += row.nHeight;
        }
        state.nEnd = stop;
        if (stop != count)
            placeDown();
        return;
    }

    // The mirror rule: an end of count-1 snaps to count, so the down button never appears to hide
    // only the last row.
    state.nEnd = state.nEnd == count - 1 ? count : std::max(0, std::min(state.nEnd, count));
    int p = bottom;
    if (state.nEnd != count) {
        placeDown();
        p -= button;
    }
    int stop = state.nEnd - 1;
    for (; stop >= 0; --stop) {
        XTPPopupScrollRow& row = rows[stop];
        row.bScrolledOut = FALSE;
        if (!row.bVisible)
            continue;
        if (p - row.nHeight < top + button) {
            row.bScrolledOut = TRUE;
            break;
        }
        row.rc.SetRect(left, p - row.nHeight, right, p);
        p -= row.nHeight;
        // Going upwards, a group's gap lies above its first row, so it is taken off after that row
        // is placed.
        if (row.bBeginGroup)
            p -= nSeparator;
    }
    // If the loop stopped early, rows remain above, so the up button shows.
    state.nFirst = stop + 1;
    if (stop >= 0)
        placeUp();
}
