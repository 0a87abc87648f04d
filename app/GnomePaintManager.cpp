/*
 * Paints the program's flat grey command-bar look by replacing the classic theme's fills, button
 * states, grippers, separators and status grip with fixed colours. Each override draws straight
 * onto the given device context. The gripper and separator overrides also return the space they
 * take, and with bDraw FALSE they only report it. Two local helpers share the work: one skips
 * fills with no area, the other draws a button's dark outer frame and then its inner edges.
 */
#include "app/GnomePaintManager.h"

#include "platform/mfc/Wnd.h"
#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/controls/XTPControl.h"

namespace {

constexpr COLORREF kBackground = RGB(230, 230, 230);
constexpr COLORREF kDockedLight = RGB(245, 245, 245); // also the hot fill
constexpr COLORREF kDockedDark = RGB(196, 196, 196);
constexpr COLORREF kFrame = RGB(153, 153, 153);   // outer frames, ticks, grips
constexpr COLORREF kInnerDark = RGB(206, 206, 206);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kActive = RGB(221, 221, 221);
constexpr COLORREF kPressed = RGB(204, 204, 204);
constexpr COLORREF kHotFrame = RGB(92, 92, 92);
constexpr COLORREF kSeparator = RGB(161, 161, 161);
constexpr COLORREF kFloatingCaption = RGB(68, 100, 172);

// A fill that a bar too small for its separator leaves out.
void FillIfAny(CDC* pDC, int x, int y, int cx, int cy, COLORREF clr)
{
    // A separator is its row's length less 8 pixels, so a row of 8 pixels or fewer gives a width
    // or height of 0 or less, and nothing is filled.
    if (cx > 0 && cy > 0)
        pDC->FillSolidRect(x, y, cx, cy, clr);
}

// The outer frame of a hot or pressed button, then the inner edges.
void DrawButtonFrame(CDC* pDC, CRect rc, COLORREF clrFill, COLORREF clrInnerTopLeft, COLORREF clrInnerBottomRight)
{
    // The fill covers the whole rectangle, the frame sits on its outermost pixels, and the inner
    // pair goes one pixel in; a 20x20 rectangle at (0,0) gets its inner edges on the 18x18
    // rectangle from (1,1).
    pDC->FillSolidRect(&rc, clrFill);
    pDC->Draw3dRect(&rc, kHotFrame, kHotFrame);
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(&rc, clrInnerTopLeft, clrInnerBottomRight);
}

} // namespace

CGnomePaintManager::~CGnomePaintManager() = default;

void CGnomePaintManager::FillDockBar(CDC* pDC, CWnd* pDockBar)
{
    CRect rc;
    pDockBar->GetClientRect(&rc);
    pDC->FillSolidRect(&rc, kBackground);
}

void CGnomePaintManager::FillCommandBar(CDC* pDC, CXTPCommandBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    pDC->FillSolidRect(&rc, kBackground);
    const int nPosition = pBar->GetPosition();
    // Floating and popup bars get a grey frame with a white and light-grey bevel inside it. Any
    // position whose value lies from xtpBarTop to xtpBarRight counts as docked and gets a single
    // light-over-dark bevel. Other positions keep the plain fill.
    if (nPosition == xtpBarFloating || nPosition == xtpBarPopup) {
        pDC->Draw3dRect(&rc, kFrame, kFrame);
        rc.DeflateRect(1, 1);
        pDC->Draw3dRect(&rc, kWhite, kInnerDark);
    } else if (nPosition >= xtpBarTop && nPosition <= xtpBarRight) {
        pDC->Draw3dRect(&rc, kDockedLight, kDockedDark);
    }
}

void CGnomePaintManager::DrawControlBackground(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled,
                                               BOOL bChecked, BOOL bPopuped, int, int)
{
    // A disabled control draws nothing, except the sunken system-colour edge when bSelected holds
    // the value 2 rather than TRUE.
    if (!bEnabled) {
        if (bSelected == 2)
            Draw3dRect(pDC, rc, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
        return;
    }
    if (bSelected || bPressed || bPopuped)
        pDC->FillSolidRect(&rc, kActive);
    // Traced: checked and idle draws a sunken edge with no frame; checked and hot or pressed draws
    // the pressed frame; unchecked and popped up, or bPressed 2, or selected and pressed, draws
    // the pressed frame; selected alone or pressed alone draws the raised hot frame; unchecked and
    // idle draws nothing.
    BOOL bPressedLook = FALSE;
    if (bChecked) {
        if (!bSelected && !bPressed) {
            pDC->Draw3dRect(&rc, kFrame, kWhite);
            return;
        }
        bPressedLook = TRUE;
    } else if (bPopuped || bPressed == 2 || (bSelected && bPressed)) {
        bPressedLook = TRUE;
    } else if (!bSelected && !bPressed) {
        return;
    }
    // For example, bSelected 1, bPressed 0 and unchecked reach here with bPressedLook FALSE: light
    // fill, white top-left and light-grey bottom-right inner edges.
    if (bPressedLook)
        DrawButtonFrame(pDC, rc, kPressed, kPressed, kWhite);
    else
        DrawButtonFrame(pDC, rc, kDockedLight, kWhite, kInnerDark);
}

CSize CGnomePaintManager::DrawCommandBarGripper(CDC* pDC, CXTPCommandBar* pBar, BOOL bDraw)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    switch (pBar->GetPosition()) {
    // The floating title is drawn by the base theme's helper in the blue caption colour, and its
    // size is returned.
    case xtpBarFloating:
        return DrawFloatingTitle(pDC, pBar, bDraw, kFloatingCaption);
    case xtpBarLeft:
    case xtpBarRight:
        // On side bars the ticks run across the top, one every 5 pixels from x=4 while x is below
        // right-4. A 30-pixel-wide bar gives x = 4, 9, 14, 19, 24, five ticks, each a dark line
        // with a white one a pixel below. The test guarantees room for the first tick.
        if (pDC && bDraw && rc.right - 4 > 4) {
            for (int x = 4; x < rc.right - 4; x += 5) {
                Line(pDC, x, 7, x + 4, 3, kFrame);
                Line(pDC, x, 8, x + 4, 4, kWhite);
            }
        }
        return CSize(0, 8);
    case xtpBarTop:
    case xtpBarBottom:
        // On top and bottom bars the ticks run down the left edge from y=7 while y+1 is below
        // bottom-4. A 26-pixel-tall bar gives y = 7, 12, 17, three ticks. The test requires
        // bottom-4 above 8, which is exactly what the first tick needs.
        if (pDC && bDraw && rc.bottom - 4 > 8) {
            for (int y = 7; y + 1 < rc.bottom - 4; y += 5) {
                Line(pDC, 3, y + 1, 7, y - 3, kWhite);
                Line(pDC, 3, y, 7, y - 4, kFrame);
            }
        }
        return CSize(8, 0);
    default:
        return CSize(0, 0);
    }
}

CSize CGnomePaintManager::DrawCommandBarSeparator(CDC* pDC, CXTPCommandBar* pBar, CXTPControl* pControl,
                                                  BOOL bDraw)
{
    // When measuring, every separator reports 0 by 8 pixels, whatever the bar's orientation.
    if (!bDraw)
        return CSize(0, 8);
    const CRect rc = pControl->GetRect();
    const CRect rcRow = pControl->GetRowRect();
    const int nPosition = pBar->GetPosition();
    // In popup menus the separator is an engraved 2-pixel line, 14 pixels in from each side and
    // ending 3 pixels above the control.
    if (pBar->GetType() == xtpBarTypePopup) {
        CRect rcClient;
        pBar->GetClientRect(&rcClient);
        const CRect rcLine(14, rc.top - 5, rcClient.right - 14, rc.top - 3);
        pDC->Draw3dRect(&rcLine, kInnerDark, kWhite);
    } else if (nPosition == xtpBarLeft || nPosition == xtpBarRight) {
        // A control that starts a new column gets its line beside the column.
        if (!pControl->GetWrap())
            FillIfAny(pDC, rcRow.left + 4, rc.top - 4, rcRow.Width() - 8, 1, kSeparator);
        else
            FillIfAny(pDC, rcRow.right + 2, rcRow.top + 4, 1, rcRow.Height() - 8, kSeparator);
    } else {
        // A control that starts a new row gets its line above the row.
        if (!pControl->GetWrap())
            FillIfAny(pDC, rc.left - 4, rcRow.top + 4, 1, rcRow.Height() - 8, kSeparator);
        else
            FillIfAny(pDC, rcRow.left + 4, rcRow.top - 4, rcRow.Width() - 8, 1, kSeparator);
    }
    // The drawing pass reports no size; only the measuring pass above does.
    return CSize(0, 0);
}

void CGnomePaintManager::DrawStatusBarGripper(CDC* pDC, CRect rcClient)
{
    // Four dark diagonals step 4 pixels further from the corner each time, and each has a white
    // diagonal one pixel up and left of it.
    const int w = rcClient.Width(), h = rcClient.Height();
    for (int k = 0; k < 4; ++k)
        Line(pDC, w - 4 - 4 * k, h - 2, w - 1, h - 5 - 4 * k, kFrame);
    for (int k = 0; k < 4; ++k)
        Line(pDC, w - 5 - 4 * k, h - 2, w - 1, h - 6 - 4 * k, kWhite);
}
