/*
 * Paints command bars and their controls in a flat style: tinted docked and floating bars, popup
 * menus with a shaded icon column, controls framed and filled in palette colours, and icons that
 * fade at rest and lift with a shadow when hot. Most draw methods run in two passes chosen by
 * bDraw: a measuring pass that only returns a size, and a painting pass that uses the control's
 * stored rectangle. The edit and combo painting pass reads label and button widths that its
 * measuring pass stored on the control, so a control must be measured before it is painted.
 * Colours go through GetColor indices, and IconColumnWidth sets the shared icon column geometry
 * that popup items, separators, list boxes and field labels line up on.
 */
#include "toolkit/commandbars/themes/XTPOfficeXPTheme.h"

#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlComboBox.h"
#include "toolkit/commandbars/controls/XTPControlEdit.h"
#include "toolkit/commandbars/controls/XTPControlListBox.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/services/XTPImageManagerIcon.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/controls/common/XTDrawHelpers.h"

#include <algorithm>

namespace {

// Prefers the control's own shortcut text and falls back to the automatic one only when that is
// empty.
CString ShortcutOf(CXTPControl* pControl)
{
    const CString strShortcut = pControl->GetShortcutText();
    return strShortcut.IsEmpty() ? pControl->GetAutoShortcutText() : strShortcut;
}

// A box of sz centred on (cx, cy).
CRect BoxAround(int cx, int cy, CSize sz)
{
    // Integer halving puts the odd pixel on the right and bottom: centre 10 with width 21 gives
    // left 0 and right 21.
    const int left = cx - sz.cx / 2, top = cy - sz.cy / 2;
    return CRect(left, top, left + sz.cx, top + sz.cy);
}

} // namespace

// Icons start faded and draw a shadow when hot; DrawImage reads both flags.
CXTPOfficeXPTheme::CXTPOfficeXPTheme()
{
    m_iconsInfo.bUseFadedIcons = TRUE;
    m_iconsInfo.bIconsWithShadow = TRUE;
}

CXTPOfficeXPTheme::~CXTPOfficeXPTheme() = default;

// Width g of the icon column: the larger of icon width plus 4 and text height plus 4. A 16-pixel
// icon with a text height of 19 gives max(20, 23) = 23. A null bar counts as having 16-pixel
// icons.
int CXTPOfficeXPTheme::IconColumnWidth(CXTPCommandBar* pBar) const
{
    const int cx = pBar ? static_cast<int>(pBar->GetIconSize().cx) : 16;
    return std::max(cx + 4, m_nTextHeight + 4);
}

void CXTPOfficeXPTheme::FillIconColumn(CDC* pDC, int x, int y, int cx, int cy, BOOL bExpandedOnly)
{
    // Items shown only in the expanded menu get index 42; every other column uses 30.
    pDC->FillSolidRect(x, y, cx, cy, GetColor(bExpandedOnly ? 42 : 30));
}

// Bars ------------------------------------------------------------------------

CRect CXTPOfficeXPTheme::PopupJoint(CXTPCommandBar* pBar)
{
    // Only popup bars opened by a popup control whose parent bar and both windows exist can have a
    // joint; every other case returns an empty rectangle.
    auto* pPopupBar = dynamic_cast<CXTPPopupBar*>(pBar);
    CXTPControlPopup* pControl = pPopupBar ? pPopupBar->GetControlPopup() : nullptr;
    CXTPCommandBar* pParent = pControl ? pControl->GetParent() : nullptr;
    if (!pParent || !pParent->GetSafeHwnd() || !pBar->GetSafeHwnd())
        return CRect(0, 0, 0, 0);
    CRect rcControl = pControl->GetRect();
    // The control rectangle is in its parent's client space, so both rectangles are moved to
    // screen space before intersecting.
    pParent->ClientToScreen(&rcControl);
    CRect rcPopup;
    pBar->GetWindowRect(&rcPopup);
    CRect rcJoint;
    if (!rcJoint.IntersectRect(&rcControl, &rcPopup))
        return CRect(0, 0, 0, 0);
    // Trimming one pixel off each end of the overlap, only when it is wider or taller than one
    // pixel, keeps the end pixels of the shared edge unpainted.
    if (rcJoint.Width() > 1)
        rcJoint.DeflateRect(1, 0);
    if (rcJoint.Height() > 1)
        rcJoint.DeflateRect(0, 1);
    // Returned in the popup's client coordinates so FillPopupBar can paint it straight onto the
    // popup DC.
    pBar->ScreenToClient(&rcJoint);
    return rcJoint;
}

void CXTPOfficeXPTheme::FillPopupBar(CDC* pDC, CXTPCommandBar* pBar, int nJoint)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    // The whole client area is framed first; bars that are not of popup type stop after this
    // frame.
    Rectangle(pDC, rc, 43, 41);
    if (pBar->GetType() != xtpBarTypePopup)
        return;
    // The column starts one pixel in from the left and two from the top and bottom, inside the
    // frame, and is one pixel wider than g.
    FillIconColumn(pDC, 1, 2, IconColumnWidth(pBar) + 1, rc.Height() - 4, FALSE);
    // The joint is painted last so it covers the frame where the popup meets its opening control.
    const CRect rcJoint = PopupJoint(pBar);
    if (!rcJoint.IsRectEmpty())
        pDC->FillSolidRect(&rcJoint, GetColor(nJoint));
}

// Width and height are taken before deflating, so the corner pixels land on the inner frame's
// corners.
void CXTPOfficeXPTheme::FillFloatingFrame(CDC* pDC, CRect rc, int nPen, int nBrush)
{
    const int w = rc.Width(), h = rc.Height();
    Rectangle(pDC, rc, nPen, nBrush);
    rc.DeflateRect(1, 1);
    Rectangle(pDC, rc, nPen, nBrush);
    const COLORREF clr = GetColor(nPen);
    // Setting the four inner corners to the pen colour fills in the corners of the second frame.
    pDC->SetPixel(2, 2, clr);
    pDC->SetPixel(w - 2, 2, clr);
    pDC->SetPixel(2, h - 2, clr);
    pDC->SetPixel(w - 2, h - 2, clr);
}

// Chooses the fill by position first and bar type second: floating, popup, docked menu bar, then
// every other docked bar.
void CXTPOfficeXPTheme::FillCommandBar(CDC* pDC, CXTPCommandBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    const int nPosition = pBar->GetPosition();
    if (nPosition == xtpBarFloating) {
        // Floating menu bars keep the dialog face colour inside the frame; other floating bars use
        // index 30.
        FillFloatingFrame(pDC, rc, 43, pBar->GetType() == xtpBarTypeMenuBar ? COLOR_3DFACE : 30);
        return;
    }
    if (nPosition == xtpBarPopup) {
        // Popup-positioned bars paint their joint in the bar colour 30.
        FillPopupBar(pDC, pBar, 30);
        return;
    }
    if (pBar->GetType() == xtpBarTypeMenuBar) {
        pDC->FillSolidRect(&rc, GetColor(COLOR_3DFACE));
        return;
    }
    // Docked toolbars get a tinted fill framed in the face colour, and the four pixels just inside
    // the corners are set to that colour as well, which rounds the corners off.
    pDC->FillSolidRect(&rc, GetColor(30));
    Draw3dRect(pDC, rc, COLOR_3DFACE, COLOR_3DFACE);
    // Bevelled corners.
    const COLORREF clr = GetColor(COLOR_3DFACE);
    const int w = rc.Width(), h = rc.Height();
    pDC->SetPixel(1, 1, clr);
    pDC->SetPixel(w - 2, 1, clr);
    pDC->SetPixel(1, h - 2, clr);
    pDC->SetPixel(w - 2, h - 2, clr);
}

// Returns the space the gripper takes along the bar even when bDraw is FALSE, so layout can
// reserve it.
CSize CXTPOfficeXPTheme::DrawCommandBarGripper(CDC* pDC, CXTPCommandBar* pBar, BOOL bDraw)
{
    // Dialog bars always use their own gripper whatever their position.
    if (pBar->IsDialogBar())
        return DrawDialogBarGripper(pDC, pBar, bDraw);
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    switch (pBar->GetPosition()) {
    case xtpBarFloating:
        return DrawFloatingTitle(pDC, pBar, bDraw, GetColor(COLOR_BTNSHADOW));
    case xtpBarLeft:
    case xtpBarRight:
        // Vertical bars get a horizontal row of short vertical ticks every 2 pixels near the top,
        // reserving 8 pixels of height.
        if (bDraw)
            for (int x = 5; x < rcClient.Width() - 5; x += 2)
                Line(pDC, x, 3, x, 6, 38);
        return CSize(0, 8);
    case xtpBarTop:
    case xtpBarBottom:
        // Horizontal bars get a column of short horizontal ticks every 2 pixels, reserving 6
        // pixels of width.
        if (bDraw)
            for (int y = 5; y < rcClient.Height() - 5; y += 2)
                Line(pDC, 3, y, 6, y, 38);
        return CSize(6, 0);
    default:
        return CSize(0, 0);
    }
}

CSize CXTPOfficeXPTheme::DrawDialogBarGripper(CDC* pDC, CXTPCommandBar*, BOOL bDraw)
{
    // The gripper height follows the text but is never less than 22 pixels; its ticks start at y =
    // 6 and stop 2 pixels short of that height.
    const int nHeight = std::max(22, m_nTextHeight + 4);
    if (bDraw)
        for (int y = 6; y < nHeight - 2; y += 2)
            Line(pDC, 3, y, 6, y, 38);
    return CSize(6, nHeight);
}

CSize CXTPOfficeXPTheme::DrawCommandBarSeparator(CDC* pDC, CXTPCommandBar* pBar, CXTPControl* pControl, BOOL bDraw)
{
    // Only the measuring pass reserves space (3 pixels); the painting pass returns zero.
    if (!bDraw)
        return CSize(0, 3);
    const CRect rc = pControl->GetRect();
    const CRect rcRow = pControl->GetRowRect();
    const int nPosition = pBar->GetPosition();
    if (pBar->GetType() == xtpBarTypePopup) {
        CRect rcClient;
        pBar->GetClientRect(&rcClient);
        // In popups the line starts 10 pixels past the icon column. A control in a joined column
        // starts one more column width to the right, past the customize column that
        // DrawSpecialControl paints.
        int x0 = 10 + IconColumnWidth(pBar);
        if (pControl->m_nJoinedColumn != 0)
            x0 += IconColumnWidth(pBar);
        Line(pDC, x0, rc.top - 2, rcClient.right - 1, rc.top - 2, 39);
    } else if (nPosition == xtpBarLeft || nPosition == xtpBarRight) {
        // In vertical bars a control that does not wrap gets a line across its row 4 pixels above
        // it; a wrapping control starts a new column, so the line runs down beside the previous
        // row.
        if (!pControl->GetWrap())
            Line(pDC, rcRow.left, rc.top - 4, rcRow.right, rc.top - 4, 39);
        else
            Line(pDC, rcRow.right + 2, rcRow.top + 4, rcRow.right + 2, rcRow.bottom, 39);
    } else {
        // In horizontal bars the line stands 4 pixels left of the control; a wrapping control
        // starts a new row, so the line runs along above it.
        if (!pControl->GetWrap())
            Line(pDC, rc.left - 4, rcRow.top, rc.left - 4, rcRow.bottom, 39);
        else
            Line(pDC, rcRow.left + 4, rcRow.top - 4, rcRow.right, rcRow.top - 4, 39);
    }
    return CSize(0, 0);
}

void CXTPOfficeXPTheme::AdjustExcludeRect(CRect& rc, CXTPControl* pControl, BOOL bVertical)
{
    CXTPCommandBar* pParent = pControl->GetParent();
    // Popup items widen the excluded area by one pixel on each side. Combo boxes on other bars
    // keep it as it is, and other toolbar controls shrink it by one pixel across the bar's
    // thickness.
    if (pParent && pParent->GetType() == xtpBarTypePopup)
        rc.InflateRect(1, 0);
    else if (pControl->GetType() == xtpControlComboBox)
        return;
    else if (bVertical)
        rc.DeflateRect(1, 0);
    else
        rc.DeflateRect(0, 1);
}

CSize CXTPOfficeXPTheme::DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bSelected, BOOL bDraw)
{
    if (bDraw) {
        // The strip starts at (1, 1) and takes its right edge and height from rc, which moves it
        // to the top of the DC.
        CRect rcStrip(1, 1, rc.right + 1, rc.bottom - rc.top + 1);
        pDC->FillSolidRect(&rcStrip, GetColor(41));
        rcStrip.DeflateRect(1, 1);
        // Each half of the tick lines is at most 16 pixels and shrinks with narrow strips: a width
        // of 60 gives 16, 30 gives 5, and 20 gives 0, in which case no lines are drawn.
        const int nHalf = std::min(16, rc.Width() / 2 - 10);
        const int mid = rcStrip.left + rcStrip.Width() / 2;
        const int x0 = mid - nHalf, x1 = mid + nHalf;
        if (bSelected) {
            Rectangle(pDC, rcStrip, 32, 31);
            if (x0 < x1)
                for (int y : {4, 6})
                    Line(pDC, x0, y, x1, y, 45);
        } else {
            pDC->FillSolidRect(&rcStrip, GetColor(30));
            if (x0 < x1)
                for (int y : {3, 5, 7})
                    Line(pDC, x0, y, x1, y, 38);
        }
    }
    // The gripper always reserves 9 pixels of height, drawn or not.
    return CSize(0, 9);
}

void CXTPOfficeXPTheme::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, BOOL)
{
    Draw3dRect(pDC, rc, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
}

// Button states ----------------------------------------------------------------

void CXTPOfficeXPTheme::DrawControlBackground(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled,
                                              BOOL bChecked, BOOL bPopuped, int nBarType, int)
{
    // The BOOL flags carry a third state: a value of 2 means more than TRUE here. A disabled
    // control only gets a frame when it is a checked menu-bar item, or when bSelected is 2.
    if (!bEnabled) {
        if (bChecked && nBarType == xtpBarTypeMenuBar)
            Rectangle(pDC, rc, 40, 30);
        if (bSelected == 2)
            Rectangle(pDC, rc, 32, nBarType != xtpBarTypeMenuBar ? 31 : 41);
        return;
    }
    // The branch order decides overlaps: a popuped control wins over every checked, selected or
    // pressed state, and a control with no state set gets no background.
    if (bPopuped)
        Rectangle(pDC, rc, 43, 30);
    else if (bChecked && !bSelected && !bPressed)
        Rectangle(pDC, rc, 50, 36);
    else if (bChecked && bSelected && !bPressed)
        Rectangle(pDC, rc, 37, 33);
    else if (bPressed == 2 || (bSelected && bPressed))
        Rectangle(pDC, rc, 50, 33);
    else if (bSelected || bPressed)
        Rectangle(pDC, rc, 32, 31);
}

// Paints the background as a normal bar type and then picks the text colour in the same priority
// order. The result is the previous background mode returned by SetBkMode. The position goes to
// DrawControlBackground, which ignores it in this class.
int CXTPOfficeXPTheme::DrawControlEntry(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
                                        BOOL bChecked, BOOL bPopuped, int nBarPosition)
{
    DrawControlBackground(pDC, rc, bSelected, bPressed, bEnabled, bChecked, bPopuped, xtpBarTypeNormal,
                          nBarPosition);
    // A pressed value of 2 gives colour 47 even when the control is not selected; a plain control
    // is drawn in 44 on popups and 46 elsewhere.
    int nText;
    if (!bEnabled)
        nText = 40;
    else if (bPopuped)
        nText = 46;
    else if (bChecked && !bSelected && !bPressed)
        nText = 45;
    else if (bPressed == 2)
        nText = 47;
    else if (bSelected)
        nText = bPressed || bChecked ? 47 : 45;
    else if (bPressed)
        nText = 45;
    else
        nText = nBarPosition == xtpBarPopup ? 44 : 46;
    pDC->SetTextColor(GetColor(nText));
    return pDC->SetBkMode(TRANSPARENT);
}

void CXTPOfficeXPTheme::DrawImage(CDC* pDC, CPoint pt, CSize sz, CXTPImageManagerIcon* pImage, BOOL bSelected,
                                  BOOL bPressed, BOOL bEnabled, BOOL bChecked, BOOL bPopuped, BOOL)
{
    // A missing image draws nothing.
    if (!pImage)
        return;
    if (!bEnabled) {
        // Disabled non-alpha icons become a one-colour silhouette in colour 40 unless disabled
        // icons are turned on; alpha icons always use their disabled image.
        if (!m_iconsInfo.bUseDisabledIcons && !pImage->IsAlpha())
            pImage->DrawMono(pDC, pt, pImage->GetIcon(), GetColor(40));
        else
            pImage->Draw(pDC, pt, pImage->GetDisabledIcon(), sz);
        return;
    }
    // Neither popuped nor checked: resting icons are faded when enabled, hot but not fully pressed
    // icons lift, and fully pressed icons sit flat in their hot form.
    if (!bPopuped && !bChecked) {
        if (!bSelected && !bPressed) {
            pImage->Draw(pDC, pt, m_iconsInfo.bUseFadedIcons ? pImage->GetFadedIcon() : pImage->GetIcon(), sz);
        } else if ((bSelected && !bPressed) || (!bSelected && bPressed == 1)) {
            // The lift draws the shadow one pixel down and right, then the hot icon one pixel up
            // and left of pt.
            if (m_iconsInfo.bIconsWithShadow) {
                pImage->Draw(pDC, CPoint(pt.x + 1, pt.y + 1), pImage->GetShadowIcon(), sz);
                pImage->Draw(pDC, CPoint(pt.x - 1, pt.y - 1), pImage->GetHotIcon(), sz);
            } else {
                pImage->Draw(pDC, pt, pImage->GetHotIcon(), sz);
            }
        } else {
            pImage->Draw(pDC, pt, pImage->GetHotIcon(), sz);
        }
        return;
    }
    // A popuped, unchecked control shows its plain icon; a checked one shows its hot icon while
    // selected or pressed and its checked icon otherwise.
    if (bPopuped && !bChecked)
        pImage->Draw(pDC, pt, pImage->GetIcon(), sz);
    else if (bSelected || bPressed)
        pImage->Draw(pDC, pt, pImage->GetHotIcon(), sz);
    else
        pImage->Draw(pDC, pt, pImage->GetCheckedIcon(), sz);
}

// Popup items ------------------------------------------------------------------

CSize CXTPOfficeXPTheme::DrawControlPopupParent(CDC* pDC, CXTPControl* pControl, BOOL bDraw)
{
    // A control without a parent bar has no size and draws nothing.
    CXTPCommandBar* pParent = pControl->GetParent();
    if (!pParent)
        return CSize(0, 0);
    CXTFontSelector font(pDC, GetCommandBarFont(pParent, pControl->GetDefaultItem()));
    const int nType = pControl->GetType();
    const CSize szIcon = pParent->GetIconSize();
    const BOOL bRtl = pParent->IsLayoutRTL();
    CString strCaption = pControl->GetCaption();
    // In RTL layouts the caption has its mnemonics stripped and its parts reordered. Otherwise it
    // keeps its ampersands, which DrawText without DT_NOPREFIX shows as underlined mnemonics.
    if (bRtl)
        FormatCaptionRtl(strCaption);
    const CString strShortcut = ShortcutOf(pControl);
    const int g = IconColumnWidth(pParent);
    // The item height is the icon height plus 6, but never less than the text height.
    const int nItemHeight = std::max(static_cast<int>(szIcon.cy) + 6, m_nTextHeight);

    if (!bDraw) {
        CRect rcCaption(0, 0, 0, 0), rcShortcut(0, 0, 0, 0);
        pDC->DrawText(strCaption, &rcCaption, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
        // Only plain buttons measure and show a shortcut; popup items keep that space for their
        // arrow.
        if (nType == xtpControlButton && !strShortcut.IsEmpty())
            pDC->DrawText(strShortcut, &rcShortcut, DT_SINGLELINE | DT_VCENTER | DT_CALCRECT);
        // The 40 pixels cover the text margins and the arrow area. A 60-pixel caption, a 30-pixel
        // shortcut and g = 23 give a width of 153.
        return CSize(rcCaption.Width() + rcShortcut.Width() + g + 40, nItemHeight);
    }

    const CRect rc = pControl->GetRect();
    const BOOL bEnabled = pControl->GetEnabled();
    const int nSelected = pControl->GetSelected();
    const int nChecked = pControl->GetChecked();
    const BOOL bPopuped = IsControlPopuped(pControl);
    const int cy = rc.top + rc.Height() / 2;
    // The check box is the icon size plus 4 on each axis, centred in the icon column on the item's
    // middle line.
    const CRect rcBox = BoxAround(rc.left + g / 2, cy, CSize(szIcon.cx + 4, szIcon.cy + 4));

    // Items shown only in the expanded menu repaint their slice of the icon column in the
    // expanded-only tint.
    if (pControl->IsRarelyUsed())
        FillIconColumn(pDC, 1, rc.top, g + 1, rc.Height(), TRUE);
    // Labels get a flat band in colour 56 from just past the icon column; other items get the
    // selection background.
    if (pControl->IsLabel())
        pDC->FillSolidRect(g + 3, rc.top, rc.right - (g + 3), rc.Height(), GetColor(56));
    else
        DrawControlBackground(pDC, rc, nSelected, FALSE, bEnabled, FALSE, FALSE, xtpBarTypeMenuBar, xtpBarPopup);
    // Enabled checked items frame the icon area as a checked box behind the image or the check
    // mark.
    if (nChecked && bEnabled)
        DrawControlBackground(pDC, rcBox, nSelected, FALSE, bEnabled, nChecked, FALSE, xtpBarTypeMenuBar,
                              xtpBarPopup);
    // An image takes the place of the check mark, so a checked item with an image shows only the
    // box behind the image.
    if (CXTPImageManagerIcon* pImage = GetControlImage(pControl, szIcon.cx)) {
        const CSize sz = GetImageDrawSize(pImage, szIcon.cx);
        DrawImage(pDC, CPoint(rc.left + g / 2 - szIcon.cx / 2, cy - sz.cy / 2), sz, pImage, nSelected, FALSE,
                  bEnabled, nChecked, FALSE, FALSE);
    } else if (nChecked) {
        DrawCheckMark(pDC, rcBox, RGB(0, 0, 0), bRtl);
    }

    // Text colour: 35 when disabled, 45 when selected, 44 otherwise. The arrow reuses it.
    const int nText = !bEnabled ? 35 : nSelected ? 45 : 44;
    pDC->SetTextColor(GetColor(nText));
    pDC->SetBkMode(TRANSPARENT);

    if (IsPopupControlType(nType)) {
        const int x = rc.right - 11;
        COLORREF clrArrow = GetColor(nText);
        // Enabled split buttons set apart a 20-pixel strip at the right edge: highlighted while
        // their submenu is open and the item is selected, otherwise marked by a single divider
        // line.
        if (nType == xtpControlSplitButtonPopup && bEnabled) {
            if (bPopuped && nSelected) {
                Rectangle(pDC, CRect(rc.right - 20, rc.top, rc.right, rc.bottom), 32, 33);
                clrArrow = GetColor(47);
            } else {
                Line(pDC, rc.right - 20, rc.top + 1, rc.right - 20, rc.bottom - 1, nSelected ? 32 : 16);
            }
        }
        // The arrow points right from 11 pixels inside the right edge and spans 3 pixels above and
        // below the middle line.
        Triangle(pDC, CPoint(x, cy - 3), CPoint(x + 3, cy), CPoint(x, cy + 3), clrArrow);
    }

    CRect rcText(rc.left + g + 8, rc.top, rc.right, rc.bottom);
    pDC->DrawText(strCaption, &rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    if (nType == xtpControlButton && !strShortcut.IsEmpty()) {
        // The shortcut is right-aligned and ends 19 pixels before the right edge, clear of the
        // arrow area.
        CRect rcShortcut(rc.left + g + 8, rc.top, rc.right - 19, rc.bottom);
        pDC->DrawText(strShortcut, &rcShortcut, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    return rc.Size();
}

CSize CXTPOfficeXPTheme::DrawSpecialControl(CDC* pDC, int nKind, CXTPControl* pControl, CXTPCommandBar* pBar,
                                            BOOL bDraw, void* pParam)
{
    // Only customize buttons that have a parent bar are drawn here; every other kind and case goes
    // to the base paint manager.
    if (nKind != xtpButtonCustomize || !pControl || !pControl->GetParent())
        return CXTPPaintManager::DrawSpecialControl(pDC, nKind, pControl, pBar, bDraw, pParam);

    CXTPCommandBar* pParent = pControl->GetParent();
    const int g = IconColumnWidth(pParent);
    // Measures like a popup item and then adds one more icon column, because these items carry a
    // second column for their image.
    if (!bDraw) {
        CSize sz = DrawControlPopupParent(pDC, pControl, FALSE);
        sz.cx += g;
        return sz;
    }
    CXTFontSelector font(pDC, GetCommandBarFont(pParent, pControl->GetDefaultItem()));
    const CSize szIcon = pParent->GetIconSize();
    const CRect rc = pControl->GetRect();
    const BOOL bEnabled = pControl->GetEnabled();
    const int nSelected = pControl->GetSelected();
    const int cy = rc.top + rc.Height() / 2;

    // Fills the second icon column, from g + 1 to 2g + 1, in colour 30. Items in a joined column
    // start it 3 pixels higher to close the gap left by the separator above.
    pDC->FillSolidRect(CRect(g + 1, pControl->m_nJoinedColumn > 0 ? rc.top - 3 : rc.top, 2 * g + 1, rc.bottom),
                       GetColor(30));
    DrawControlBackground(pDC, rc, nSelected, FALSE, bEnabled, FALSE, FALSE, xtpBarTypeMenuBar, xtpBarPopup);
    if (CXTPImageManagerIcon* pImage = GetControlImage(pControl, szIcon.cx)) {
        const CSize sz = GetImageDrawSize(pImage, szIcon.cx);
        // The image is centred in the second column, at g + g / 2.
        DrawImage(pDC, CPoint(rc.left + g + g / 2 - szIcon.cx / 2, cy - sz.cy / 2), sz, pImage, nSelected, FALSE,
                  bEnabled, FALSE, FALSE, FALSE);
    }
    // The check box stays in the first column; a disabled item draws its check mark in colour 40.
    if (pControl->GetChecked()) {
        const CRect rcBox = BoxAround(rc.left + g / 2, cy, CSize(szIcon.cx + 4, szIcon.cy + 4));
        DrawControlBackground(pDC, rcBox, nSelected, FALSE, bEnabled, TRUE, FALSE, xtpBarTypeMenuBar, xtpBarPopup);
        DrawCheckMark(pDC, rcBox, bEnabled ? RGB(0, 0, 0) : GetColor(40), pParent->IsLayoutRTL());
    }
    pDC->SetTextColor(GetColor(!bEnabled ? 35 : nSelected ? 45 : 44));
    pDC->SetBkMode(TRANSPARENT);
    // The text starts 8 pixels past both columns, and the shortcut is right-aligned 19 pixels from
    // the edge.
    CRect rcText(rc.left + 2 * g + 8, rc.top, rc.right, rc.bottom);
    pDC->DrawText(pControl->GetCaption(), &rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    const CString strShortcut = ShortcutOf(pControl);
    if (!strShortcut.IsEmpty()) {
        CRect rcShortcut(rc.left + 2 * g + 8, rc.top, rc.right - 19, rc.bottom);
        pDC->DrawText(strShortcut, &rcShortcut, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    return CSize(0, 0);
}

// Edit, combo and list-box controls --------------------------------------------

CSize CXTPOfficeXPTheme::DrawFieldControl(CDC* pDC, CXTPControl* pControl, BOOL bDraw, BOOL bCombo)
{
    // The casts trust bCombo, so callers must pass a combo box with TRUE and an edit control with
    // FALSE, as DrawControlComboBox and DrawControlEdit do.
    auto* pCombo = bCombo ? static_cast<CXTPControlComboBox*>(pControl) : nullptr;
    auto* pEdit = bCombo ? nullptr : static_cast<CXTPControlEdit*>(pControl);
    CXTPCommandBar* pParent = pControl->GetParent();
    const BOOL bPopupBar = pParent && pParent->GetType() == xtpBarTypePopup;
    // Combos show a label only in combo style 1, edits only when they have a label. On popup bars
    // the label is drawn whatever these flags say.
    const BOOL bShowLabel = bCombo ? pCombo->GetComboStyle() == 1 : pEdit->GetHasLabel();
    const int nWidth = bCombo ? pCombo->GetWidth() : pEdit->GetWidth();
    CString strCaption = pControl->GetCaption();
    StripMnemonics(strCaption);

    CXTFontSelector font(pDC, &m_fontIcon);
    // The measuring pass stores the label width, and for combos the drop-down button width, on the
    // control; the painting pass reads them back.
    if (!bDraw) {
        const int h = pDC->GetTextExtent(" ", 1).cy;
        const int nCaption = pDC->GetTextExtent(strCaption).cx;
        // A text height h = 13, caption width 40 and g = 23 on a popup give a label of 23 + 40 +
        // 13 = 76, a button of 15 and a size of (width + 76, 21). On a toolbar with a label the
        // label is 45 but is not added to the width; with no label it is 0.
        const int nLabel = bPopupBar ? IconColumnWidth(pParent) + nCaption + 13 : bShowLabel ? nCaption + 5 : 0;
        if (bCombo) {
            pCombo->SetLabelWidth(nLabel);
            pCombo->SetDropDownWidth(h + 2);
        } else {
            pEdit->SetLabelWidth(nLabel);
        }
        return CSize(bPopupBar ? nWidth + nLabel : nWidth, h + 8);
    }

    const CRect rc = pControl->GetRect();
    const BOOL bEnabled = pControl->GetEnabled();
    const int nSelected = pControl->GetSelected();
    pDC->SetBkMode(TRANSPARENT);
    CRect rcField = rc;
    // The label is painted only on popups or when shown, and the field then starts after the
    // stored label width.
    if (bPopupBar || bShowLabel) {
        if (bPopupBar && nSelected)
            DrawControlBackground(pDC, rc, nSelected, FALSE, TRUE, FALSE, FALSE, xtpBarTypeMenuBar, xtpBarPopup);
        int nText;
        if (bPopupBar)
            nText = !bEnabled ? 35 : nSelected ? 45 : 44;
        else
            nText = bEnabled ? 46 : 40;
        pDC->SetTextColor(GetColor(nText));
        CRect rcLabel(rc.left + (bPopupBar ? IconColumnWidth(pParent) + 1 + 7 : 2), rc.top, rc.right, rc.bottom);
        pDC->DrawText(strCaption, &rcLabel, DT_SINGLELINE | DT_VCENTER);
        rcField.left += bCombo ? pCombo->GetLabelWidth() : pEdit->GetLabelWidth();
    }
    // The field frame sits one pixel inside the control rectangle.
    rcField.DeflateRect(1, 1);

    // Disabled fields get a frame in colour 40, or 32 when nSelected is 2. A disabled edit stops
    // there; a disabled combo goes on to draw its glyph in colour 40.
    if (!bEnabled) {
        Rectangle(pDC, rcField, nSelected == 2 ? 32 : 40, COLOR_3DFACE);
        if (!bCombo)
            return CSize(0, 0);
    } else if (!bCombo) {
        // Enabled edits get a window-coloured fill, then a highlight frame when selected or a
        // frame in colour 53 on popups.
        pDC->FillSolidRect(&rcField, GetColor(COLOR_WINDOW));
        if (nSelected)
            Rectangle(pDC, rcField, 32, COLOR_WINDOW);
        else if (bPopupBar)
            Draw3dRect(pDC, rcField, 53, 53);
        return CSize(0, 0);
    }

    const BOOL bDropped = pCombo->IsDroppedDown();
    // The drop-down button takes the stored button width at the right end of the field.
    CRect rcButton(rcField.right - pCombo->GetDropDownWidth(), rcField.top, rcField.right, rcField.bottom);
    if (bEnabled) {
        Rectangle(pDC, rcField, COLOR_WINDOW, COLOR_WINDOW);
        // A selected combo frames both field and button in the highlight colour and fills the
        // button in 33 while its list is open, 31 otherwise.
        if (nSelected) {
            Rectangle(pDC, rcField, 32, COLOR_WINDOW);
            Rectangle(pDC, rcButton, 32, bDropped ? 33 : 31);
        } else if (bPopupBar) {
            Draw3dRect(pDC, rcField, 53, 53);
            Rectangle(pDC, rcButton, COLOR_WINDOW, 53);
        } else {
            Draw3dRect(pDC, rcButton, COLOR_WINDOW, COLOR_WINDOW);
        }
        // Combos without an edit window draw the selected list text themselves, between the
        // field's left edge and the button, with ampersands shown as written.
        if (!pCombo->GetEditCtrl()) {
            pDC->SetTextColor(GetColor(COLOR_WINDOWTEXT));
            CRect rcText(rcField.left + 3, rcField.top + 1, rcButton.left - 2, rcField.bottom - 1);
            pDC->DrawText(pCombo->GetListBoxText(), &rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    // The button glyph is one Marlett character, centred one pixel down and right of the button's
    // corner, with colour chosen by disabled, dropped, selected and plain state in that order.
    CXTFontSelector glyph(pDC, &m_fontMarlettIcon);
    pDC->SetTextColor(GetColor(!bEnabled ? 40 : bDropped ? 47 : nSelected ? 45 : 46));
    rcButton.left += 1;
    rcButton.top += 1;
    pDC->DrawText("u", 1, &rcButton, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return CSize(0, 0);
}

CSize CXTPOfficeXPTheme::DrawControlEdit(CDC* pDC, CXTPControlEdit* pEdit, BOOL bDraw)
{
    return DrawFieldControl(pDC, pEdit, bDraw, FALSE);
}

CSize CXTPOfficeXPTheme::DrawControlComboBox(CDC* pDC, CXTPControlComboBox* pCombo, BOOL bDraw)
{
    return DrawFieldControl(pDC, pCombo, bDraw, TRUE);
}

CSize CXTPOfficeXPTheme::DrawListBoxControl(CDC* pDC, CXTPControl* pButton, CRect rc, BOOL bSelected, BOOL bDraw,
                                            CXTPControlListBox* pListBox)
{
    // Without a list box the icons are taken as 16 by 16.
    const CSize szIcon = pListBox ? pListBox->GetIconSize() : CSize(16, 16);
    const int nItemHeight = std::max(static_cast<int>(szIcon.cy) + 6, m_nTextHeight);
    // Column width c follows the same rule as IconColumnWidth but uses the list's icon size. The
    // measuring pass returns c with the item height.
    const int c = std::max(static_cast<int>(szIcon.cx) + 4, m_nTextHeight + 4);
    if (!bDraw)
        return CSize(c, nItemHeight);

    // The whole row gets the popup background 41 and an icon column starting at x = 0, even when
    // there is no button to draw.
    pDC->FillSolidRect(&rc, GetColor(41));
    FillIconColumn(pDC, 0, rc.top, c + 1, rc.Height(), FALSE);
    if (!pButton)
        return CSize(0, 0);
    if (bSelected)
        DrawControlBackground(pDC, rc, bSelected, FALSE, TRUE, FALSE, FALSE, xtpBarTypeMenuBar, xtpBarPopup);
    const int cy = rc.top + rc.Height() / 2;
    if (CXTPImageManagerIcon* pImage = GetControlImage(pButton, szIcon.cx)) {
        const CSize sz = GetImageDrawSize(pImage, szIcon.cx);
        DrawImage(pDC, CPoint(rc.left + c / 2 - szIcon.cx / 2, cy - sz.cy / 2), sz, pImage, bSelected, FALSE, TRUE,
                  FALSE, FALSE, FALSE);
    }
    const COLORREF clrText = GetColor(bSelected ? 45 : 44);
    pDC->SetTextColor(clrText);
    pDC->SetBkMode(TRANSPARENT);
    CString strCaption = pButton->GetCaption();
    // The list's window shares its bar's layout.
    if (pListBox && pListBox->GetParent() && pListBox->GetParent()->IsLayoutRTL())
        FormatCaptionRtl(strCaption);
    else
        StripMnemonics(strCaption);
    // The caption is drawn in the regular bar font, 8 pixels past the icon column.
    CXTFontSelector font(pDC, &m_fontRegular);
    CRect rcText(rc.left + c + 8, rc.top, rc.right, rc.bottom);
    pDC->DrawText(strCaption, &rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);

    // Popup items get a right-pointing arrow 5 pixels high each way, and split buttons add the
    // divider 20 pixels from the right; edits and combos get a field frame after their caption.
    const int nType = pButton->GetType();
    if (IsPopupControlType(nType)) {
        Triangle(pDC, CPoint(rc.right - 7, cy), CPoint(rc.right - 12, cy - 5), CPoint(rc.right - 12, cy + 5),
                 clrText);
        if (nType == xtpControlSplitButtonPopup)
            Line(pDC, rc.right - 20, rc.top + 1, rc.right - 20, rc.bottom - 1, bSelected ? 32 : 16);
    } else if (nType == xtpControlComboBox || nType == xtpControlEdit) {
        // The caption is measured again with the font selected above, and the field starts 13
        // pixels past it.
        CRect rcCaption(0, 0, 0, 0);
        pDC->DrawText(strCaption, &rcCaption, DT_CALCRECT | DT_SINGLELINE);
        const CRect rcField(rc.left + c + rcCaption.Width() + 13, rc.top, rc.right, rc.bottom);
        Rectangle(pDC, rcField, bSelected ? 32 : COLOR_3DFACE, COLOR_WINDOW);
        if (nType == xtpControlComboBox) {
            // The combo button is as wide as the current font's line height plus 2.
            const int b = pDC->GetTextExtent(" ", 1).cy + 2;
            CRect rcButton(rcField.right - b, rcField.top, rcField.right, rcField.bottom);
            if (bSelected) {
                DrawControlBackground(pDC, rcButton, TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypeMenuBar,
                                      xtpBarPopup);
            } else {
                CRect rcInside = rcButton;
                rcInside.DeflateRect(2, 2);
                pDC->FillSolidRect(&rcInside, GetColor(COLOR_3DFACE));
            }
            rcButton.left += 1;
            rcButton.top += 1;
            CXTFontSelector glyph(pDC, &m_fontMarlettIcon);
            pDC->SetTextColor(GetColor(bSelected ? 45 : 46));
            pDC->DrawText("u", 1, &rcButton, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    // Both passes return the column width and item height, unlike the other draw methods, whose
    // painting pass returns zero.
    return CSize(c, nItemHeight);
}
