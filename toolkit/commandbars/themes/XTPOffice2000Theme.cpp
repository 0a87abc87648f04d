/*
 * Paints command bars in a flat, classic 3-D style using only system colours: raised and sunken
 * edges for bars, grippers and buttons, a dithered pattern brush for checked buttons, and solid
 * highlight bars for popup menu items. Most drawing methods take a bDraw flag. With FALSE they
 * only measure and return a size; with TRUE they paint into rectangles the controls already hold,
 * so callers measure first and paint after layout. Popup items and list-box rows share one layout:
 * an icon column max(icon width + 4, text height) wide, then text. Edit and combo controls go
 * through DrawFieldLabel, whose label width is stored on the control while measuring and read back
 * when painting.
 */
#include "toolkit/commandbars/themes/XTPOffice2000Theme.h"

#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlComboBox.h"
#include "toolkit/commandbars/controls/XTPControlEdit.h"
#include "toolkit/commandbars/controls/XTPControlListBox.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/services/XTPImageManagerIcon.h"
#include "toolkit/controls/common/XTDrawHelpers.h"

#include <algorithm>

namespace {

// The image centred in a cell.
CPoint CentredIn(const CRect& rc, CSize sz)
{
    // Integer division rounds the offset down, so an odd leftover pixel falls on the right or
    // bottom. For example, a 16-wide image in a 23-wide cell starting at x 10 lands at x 13.
    return CPoint(rc.left + (rc.Width() - sz.cx) / 2, rc.top + (rc.Height() - sz.cy) / 2);
}

// A 20 x 20 square centred in a cell.
CRect CheckSquare(const CRect& rc)
{
    // Used for check marks in popup items. A 24 x 22 cell at (0,0) gives a square from (2,1) to
    // (22,21).
    const CPoint pt = CentredIn(rc, CSize(20, 20));
    return CRect(pt.x, pt.y, pt.x + 20, pt.y + 20);
}

// The control's explicit shortcut text wins; the automatically derived text is used only when that
// is empty.
CString ShortcutOf(CXTPControl* pControl)
{
    const CString strShortcut = pControl->GetShortcutText();
    return strShortcut.IsEmpty() ? pControl->GetAutoShortcutText() : strShortcut;
}

} // namespace

// Icons are drawn plain: no faded image at rest and no shadow when hot, because DrawImage checks
// both flags. The 8 x 8 monochrome bitmap becomes the pattern brush that FillCheckedBackground
// paints with.
CXTPOffice2000Theme::CXTPOffice2000Theme()
{
    m_iconsInfo.bUseFadedIcons = FALSE;
    m_iconsInfo.bIconsWithShadow = FALSE;
    // Rows of 0x55 and 0xAA: every other pixel.
    const WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    // Monochrome bitmap rows must be WORD-aligned, so each row is a WORD and only its first byte
    // covers the 8 pixels.
    m_bmpDither.CreateBitmap(8, 8, 1, 1, bits);
    m_brushDither.CreatePatternBrush(&m_bmpDither);
}

CXTPOffice2000Theme::~CXTPOffice2000Theme() = default;

// Bars ------------------------------------------------------------------------

void CXTPOffice2000Theme::FillCommandBar(CDC* pDC, CXTPCommandBar* pBar)
{
    // The whole client area is filled first. Floating and popup bars then get an outer frame and
    // shrink by one pixel, so the raised edge sits inside that frame. Docked bars get the raised
    // edge on their outer boundary.
    CRect rc;
    pBar->GetClientRect(&rc);
    pDC->FillSolidRect(&rc, GetColor(COLOR_3DFACE));
    const int nPosition = pBar->GetPosition();
    if (nPosition == xtpBarFloating || nPosition == xtpBarPopup) {
        Draw3dRect(pDC, rc, COLOR_3DFACE, 0);
        rc.DeflateRect(1, 1);
    }
    DrawRaised(pDC, rc);
}

CRect CXTPOffice2000Theme::GetCommandBarBorders(CXTPCommandBar* pBar)
{
    // Popup bars get a 3-pixel border on each side; every other bar, and a null bar, gets 2
    // pixels.
    return pBar && pBar->GetType() == xtpBarTypePopup ? CRect(3, 3, 3, 3) : CRect(2, 2, 2, 2);
}

CSize CXTPOffice2000Theme::DrawCommandBarGripper(CDC* pDC, CXTPCommandBar* pBar, BOOL bDraw)
{
    // Returns the space the gripper reserves. Dialog bars and floating bars are handled by their
    // own helpers. Any other position reserves nothing and draws nothing.
    if (pBar->IsDialogBar())
        return DrawDialogBarGripper(pDC, pBar, bDraw);
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    switch (pBar->GetPosition()) {
    case xtpBarFloating:
        return DrawFloatingTitle(pDC, pBar, bDraw, GetColor(COLOR_ACTIVECAPTION));
    // Bars docked left or right get a horizontal raised strip 3 pixels high across the top and
    // reserve 8 pixels of height. Bars docked top or bottom get a vertical strip at the left and
    // reserve 6 pixels of width.
    case xtpBarLeft:
    case xtpBarRight:
        if (bDraw)
            DrawRaised(pDC, CRect(3, 3, rcClient.Width() - 3, 6));
        return CSize(0, 8);
    case xtpBarTop:
    case xtpBarBottom:
        if (bDraw)
            DrawRaised(pDC, CRect(3, 3, 6, rcClient.Height() - 3));
        return CSize(6, 0);
    default:
        return CSize(0, 0);
    }
}

CSize CXTPOffice2000Theme::DrawDialogBarGripper(CDC* pDC, CXTPCommandBar*, BOOL bDraw)
{
    // At least 22 pixels tall. With a text height of 20 the gripper is 24 high and the strip runs
    // from y 3 to y 24.
    const int nHeight = std::max(22, m_nTextHeight + 4);
    if (bDraw)
        DrawRaised(pDC, CRect(3, 3, 6, nHeight));
    return CSize(6, nHeight);
}

CSize CXTPOffice2000Theme::DrawCommandBarSeparator(CDC* pDC, CXTPCommandBar* pBar, CXTPControl* pControl,
                                                   BOOL bDraw)
{
    // Measuring reserves 8 pixels of height whatever the bar's orientation. Painting returns zero
    // because the separator draws into space already laid out.
    if (!bDraw)
        return CSize(0, 8);
    const CRect rc = pControl->GetRect();
    const CRect rcRow = pControl->GetRowRect();
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    const int nPosition = pBar->GetPosition();
    // Popup separators are a 2-pixel sunken line, 14 pixels in from each side, just above the
    // control. In a vertical bar the line runs horizontally above the control, or vertically
    // beside the row when the control wraps. In a horizontal bar it runs vertically left of the
    // control, or horizontally above a wrapped row.
    if (pBar->GetType() == xtpBarTypePopup)
        DrawSunken(pDC, CRect(14, rc.top - 5, rcClient.right - 14, rc.top - 3));
    else if (nPosition == xtpBarLeft || nPosition == xtpBarRight) {
        if (!pControl->GetWrap())
            DrawSunken(pDC, CRect(rcClient.left, rc.top - 4, rcRow.right, rc.top - 2));
        else
            DrawSunken(pDC, CRect(rcRow.right + 2, rcRow.top + 4, rcRow.right + 4, rcRow.bottom));
    } else {
        if (!pControl->GetWrap())
            DrawSunken(pDC, CRect(rc.left - 4, rcRow.top, rc.left - 2, rcRow.bottom));
        else
            DrawSunken(pDC, CRect(rcRow.left + 4, rcRow.top - 4, rcRow.right, rcRow.top - 2));
    }
    return CSize(0, 0);
}

void CXTPOffice2000Theme::AdjustExcludeRect(CRect& rc, CXTPControl* pControl, BOOL bVertical)
{
    // Adjusts rc in place. Combo boxes keep it unchanged. Controls on popup bars shrink it 1 pixel
    // left and right. On other bars it grows 1 pixel along the bar's direction: up and down when
    // vertical, left and right otherwise.
    if (pControl->GetType() == xtpControlComboBox)
        return;
    CXTPCommandBar* pParent = pControl->GetParent();
    if (pParent && pParent->GetType() == xtpBarTypePopup)
        rc.DeflateRect(1, 0);
    else if (bVertical)
        rc.InflateRect(0, 1);
    else
        rc.InflateRect(1, 0);
}

CSize CXTPOffice2000Theme::DrawTearOffGripper(CDC* pDC, CRect rc, BOOL bSelected, BOOL bDraw)
{
    // The bottom pixel row is left unpainted, and the caption colour shows whether the strip is
    // selected.
    if (bDraw)
        pDC->FillSolidRect(rc.left, rc.top, rc.Width(), rc.Height() - 1,
                           GetColor(bSelected ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    return CSize(0, 8);
}

// Button states ----------------------------------------------------------------

void CXTPOffice2000Theme::FillCheckedBackground(CDC* pDC, CRect rc)
{
    // The dither's two pixel values map to the DC's text and background colours, so the fill
    // alternates highlight and face pixels. Both colours and the old brush are restored afterward.
    const COLORREF clrOldBk = pDC->SetBkColor(GetColor(COLOR_3DFACE));
    const COLORREF clrOldText = pDC->SetTextColor(GetColor(COLOR_BTNHIGHLIGHT));
    CBrush* pOld = pDC->SelectObject(&m_brushDither);
    pDC->PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATCOPY);
    pDC->SelectObject(pOld);
    pDC->SetTextColor(clrOldText);
    pDC->SetBkColor(clrOldBk);
}

void CXTPOffice2000Theme::DrawControlBackground(CDC* pDC, CRect rc, BOOL bSelected, BOOL bPressed, BOOL bEnabled,
                                                BOOL bChecked, BOOL bPopuped, int nBarType, int)
{
    // Enabled and checked buttons get the dither fill only when neither hot nor pressed, then a
    // sunken edge. An open popup or bPressed of 2 sinks. Otherwise hot and pressed together sink,
    // either one alone rises, and neither draws nothing. For example, bSelected 1 with bPressed 0
    // draws a raised edge. The bar position is ignored.
    if (bEnabled) {
        if (bChecked) {
            if (!bSelected && !bPressed)
                FillCheckedBackground(pDC, rc);
            DrawSunken(pDC, rc);
        } else if (!bPopuped && bPressed != 2) {
            if (bSelected && bPressed)
                DrawSunken(pDC, rc);
            else if (bSelected || bPressed)
                DrawRaised(pDC, rc);
        } else {
            DrawSunken(pDC, rc);
        }
        return;
    }
    // Disabled controls sink only when checked on a menu bar or when bSelected is 2; otherwise
    // nothing is drawn.
    if ((bChecked && nBarType == xtpBarTypeMenuBar) || bSelected == 2)
        DrawSunken(pDC, rc);
}

int CXTPOffice2000Theme::DrawControlEntry(CDC* pDC, CRect rc, BOOL bEnabled, BOOL bSelected, BOOL bPressed,
                                          BOOL bChecked, BOOL bPopuped, int nBarPosition)
{
    // Always passes the normal bar type, so the disabled, checked menu-bar case above never
    // applies through this path.
    DrawControlBackground(pDC, rc, bSelected, bPressed, bEnabled, bChecked, bPopuped, xtpBarTypeNormal,
                          nBarPosition);
    // The text colour is grey when disabled, the popup text colour index on popup bars, and button
    // text elsewhere. The return value is the previous background mode.
    const int nText = !bEnabled ? COLOR_GRAYTEXT : nBarPosition == xtpBarPopup ? m_nPopupBarText : COLOR_BTNTEXT;
    pDC->SetTextColor(GetColor(nText));
    return pDC->SetBkMode(TRANSPARENT);
}

// Splits the button into a main part and a 12-pixel drop part at the right.
void CXTPOffice2000Theme::DrawSplitButtonFrame(CDC* pDC, CXTPControl* pControl, CRect rc)
{
    CXTPCommandBar* pParent = pControl->GetParent();
    // A control with no parent bar is treated as if it sat on a top-docked bar.
    const int nPosition = pParent ? pParent->GetPosition() : xtpBarTop;
    const BOOL bPopuped = IsControlPopuped(pControl);
    const BOOL bEnabled = pControl->GetEnabled();
    const int nSelected = pControl->GetSelected();
    const int nPressed = pControl->GetPressed();

    // The main part counts as hot when selected or when its popup is open.
    DrawControlEntry(pDC, CRect(rc.left, rc.top, rc.right - 12, rc.bottom), bEnabled, nSelected || bPopuped,
                     nPressed, pControl->GetChecked(), FALSE, nPosition);
    // The drop part is edged only while enabled and hot, pressed or open. It rises when hot and
    // sinks when open.
    if (bEnabled && (nSelected || nPressed || bPopuped))
        DrawControlEntry(pDC, CRect(rc.right - 12, rc.top, rc.right, rc.bottom), TRUE, TRUE, FALSE, FALSE, bPopuped,
                         nPosition);
    // The down-pointing arrow uses whatever text colour the last DrawControlEntry set. With
    // rc.right 100 its corners are (91, mid-1), (95, mid-1) and (93, mid+1).
    const int mid = rc.top + rc.Height() / 2;
    Triangle(pDC, CPoint(rc.right - 9, mid - 1), CPoint(rc.right - 5, mid - 1), CPoint(rc.right - 7, mid + 1),
             pDC->GetTextColor());
}

void CXTPOffice2000Theme::DrawImage(CDC* pDC, CPoint pt, CSize sz, CXTPImageManagerIcon* pImage, BOOL bSelected,
                                    BOOL bPressed, BOOL bEnabled, BOOL bChecked, BOOL bPopuped, BOOL)
{
    // Picks an icon variant and offset from the control state; a null image draws nothing.
    if (!pImage)
        return;
    if (!bEnabled) {
        // Unless disabled icons are in use or the image has alpha, an embossed look is made from
        // two one-colour copies: the highlight copy offset by (1,1) beneath the shadow copy.
        if (!m_iconsInfo.bUseDisabledIcons && !pImage->IsAlpha()) {
            pImage->DrawMono(pDC, CPoint(pt.x + 1, pt.y + 1), pImage->GetIcon(), GetColor(COLOR_BTNHIGHLIGHT));
            pImage->DrawMono(pDC, pt, pImage->GetIcon(), GetColor(COLOR_BTNSHADOW));
        } else {
            pImage->Draw(pDC, pt, pImage->GetDisabledIcon(), sz);
        }
        return;
    }
    // For controls that are neither checked nor open: at rest the normal or faded icon. Pressed
    // while hot, or bPressed 2 while not hot, draws the hot icon moved 1 pixel down-right. Hot
    // alone, or bPressed 1, draws the hot icon, optionally over its shadow with the icon lifted 1
    // pixel up-left.
    if (!bChecked && !bPopuped) {
        if (!bSelected && !bPressed) {
            pImage->Draw(pDC, pt, m_iconsInfo.bUseFadedIcons ? pImage->GetFadedIcon() : pImage->GetIcon(), sz);
        } else if ((bSelected && bPressed) || (!bSelected && bPressed == 2)) {
            pImage->Draw(pDC, CPoint(pt.x + 1, pt.y + 1), pImage->GetHotIcon(), sz);
        } else if (bSelected || bPressed == 1) {
            if (m_iconsInfo.bIconsWithShadow) {
                pImage->Draw(pDC, CPoint(pt.x + 1, pt.y + 1), pImage->GetShadowIcon(), sz);
                pImage->Draw(pDC, CPoint(pt.x - 1, pt.y - 1), pImage->GetHotIcon(), sz);
            } else {
                pImage->Draw(pDC, pt, pImage->GetHotIcon(), sz);
            }
        }
        return;
    }
    // Checked or open controls never shift. They show the checked icon at rest, the hot icon when
    // hot or pressed, and the normal icon for an open, unchecked control at rest.
    if (!bSelected && !bPressed && bChecked)
        pImage->Draw(pDC, pt, pImage->GetCheckedIcon(), sz);
    else if (bSelected || bPressed)
        pImage->Draw(pDC, pt, pImage->GetHotIcon(), sz);
    else
        pImage->Draw(pDC, pt, pImage->GetIcon(), sz);
}

int CXTPOffice2000Theme::DrawControlText(CDC* pDC, const CString& strText, CRect* pRect, UINT nFormat, BOOL bDraw,
                                         BOOL bSelected, BOOL bEnabled)
{
    // With DT_CALCRECT, *pRect is only resized to the single-line text extent and nFormat is
    // ignored.
    if (!bDraw)
        return pDC->DrawText(strText, pRect, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    // Disabled text that is not selected first gets a highlight copy 1 pixel down-right, so the
    // grey text drawn on top looks etched.
    if (!bEnabled && !bSelected) {
        const COLORREF clrText = pDC->SetTextColor(GetColor(COLOR_BTNHIGHLIGHT));
        CRect rcShadow = *pRect;
        rcShadow.OffsetRect(1, 1);
        pDC->DrawText(strText, &rcShadow, nFormat | DT_SINGLELINE | DT_VCENTER);
        pDC->SetTextColor(clrText);
    }
    return pDC->DrawText(strText, pRect, nFormat | DT_SINGLELINE | DT_VCENTER);
}

// Popup items ------------------------------------------------------------------

CSize CXTPOffice2000Theme::DrawControlPopupParent(CDC* pDC, CXTPControl* pControl, BOOL bDraw)
{
    // A popup parent is drawn as a plain popup item with no check column.
    return DrawPopupItem(pDC, pControl, bDraw, 0);
}

CSize CXTPOffice2000Theme::DrawPopupItem(CDC* pDC, CXTPControl* pControl, BOOL bDraw, int nCheckColumn)
{
    // Layout from the left: an optional check column of nCheckColumn pixels, an icon gutter g
    // wide, the caption, then a right-aligned shortcut. A control with no parent bar yields an
    // empty size.
    CXTPCommandBar* pParent = pControl->GetParent();
    if (!pParent)
        return CSize(0, 0);
    CXTFontSelector font(pDC, GetCommandBarFont(pParent, pControl->GetDefaultItem()));
    const int nType = pControl->GetType();
    const CSize szIcon = pParent->GetIconSize();
    CXTPImageManagerIcon* pImage = GetControlImage(pControl, szIcon.cx);
    const BOOL bRtl = pParent->IsLayoutRTL();
    CString strCaption = pControl->GetCaption();
    if (bRtl)
        FormatCaptionRtl(strCaption);
    const CString strShortcut = ShortcutOf(pControl);
    // For example, 16-pixel icons and 18-pixel text give g = max(20, 18) = 20 and an item height
    // of 20.
    const int g = std::max(static_cast<int>(szIcon.cx) + 4, m_nTextHeight);
    const int nItemHeight = std::max(static_cast<int>(szIcon.cy) + 4, m_nTextHeight);

    if (!bDraw) {
        CRect rcCaption(0, 0, 0, 0), rcShortcut(0, 0, 0, 0);
        DrawControlText(pDC, strCaption, &rcCaption, 0, FALSE, FALSE, TRUE);
        if (!strShortcut.IsEmpty())
            DrawControlText(pDC, strShortcut, &rcShortcut, 0, FALSE, FALSE, TRUE);
        // Adds 40 pixels of padding. With no check column, g 20, a 60-pixel caption and a 40-pixel
        // shortcut, the item is 160 wide.
        return CSize(nCheckColumn + g + rcCaption.Width() + rcShortcut.Width() + 40, nItemHeight);
    }

    const CRect rcItem = pControl->GetRect();
    const BOOL bEnabled = pControl->GetEnabled();
    const int nSelected = pControl->GetSelected();
    const int nChecked = pControl->GetChecked();
    const BOOL bPopuped = IsControlPopuped(pControl);

    // Rarely used items get a lighter fill across the whole item before anything else is drawn
    // over it.
    if (pControl->IsRarelyUsed())
        pDC->FillSolidRect(&rcItem, GetColor(COLOR_3DLIGHT));
    // nText is a colour index, reused later for the submenu arrow.
    const int nText = !bEnabled ? COLOR_GRAYTEXT : nSelected ? COLOR_HIGHLIGHTTEXT : m_nPopupBarText;
    pDC->SetTextColor(GetColor(nText));
    pDC->SetBkMode(TRANSPARENT);

    // The option lines have a check column in front of the icon column.
    if (nCheckColumn > 0 && nChecked) {
        // The check cell is as tall as the item and always sinks; the mark is centred as a 20 x 20
        // square inside it.
        const CRect rcCheck(rcItem.left, rcItem.top, rcItem.left + nCheckColumn, rcItem.bottom);
        DrawControlBackground(pDC, rcCheck, nSelected, FALSE, bEnabled, TRUE, FALSE, xtpBarTypeMenuBar, xtpBarPopup);
        DrawCheckMark(pDC, CheckSquare(rcCheck), GetColor(m_nPopupBarText), bRtl);
    }
    // The icon column, and where the text part begins.
    CRect rc = rcItem;
    // The extra pixel separates the gutter from the check column. nTextLeft leaves it out, so
    // nTextLeft + 1 used for the highlight equals the gutter's right edge.
    if (nCheckColumn > 0)
        rc.left += nCheckColumn + 1;
    const int nTextLeft = rcItem.left + nCheckColumn + g;

    const CRect rcGutter(rc.left, rc.top, rc.left + g, rc.bottom);
    BOOL bMark = FALSE;
    // With an icon, the gutter gets a state background, and the icon shows as checked, only when
    // there is no check column. Otherwise the check state lives in the check column.
    if (pImage) {
        if (nCheckColumn == 0)
            DrawControlBackground(pDC, rcGutter, nSelected, FALSE, bEnabled, nChecked, FALSE, xtpBarTypeMenuBar,
                                  xtpBarPopup);
        const CSize sz = GetImageDrawSize(pImage, szIcon.cx);
        DrawImage(pDC, CentredIn(rcGutter, sz), sz, pImage, nSelected, FALSE, bEnabled,
                  nCheckColumn == 0 && nChecked, FALSE, FALSE);
        bMark = TRUE;
    } else if (nChecked && nCheckColumn == 0) {
        DrawControlBackground(pDC, rcGutter, nSelected, FALSE, bEnabled, nChecked, FALSE, xtpBarTypeMenuBar,
                              xtpBarPopup);
        DrawCheckMark(pDC, CheckSquare(rcGutter), GetColor(m_nPopupBarText), bRtl);
        bMark = TRUE;
    }

    // The highlight starts after the gutter when the gutter holds something or a check column
    // exists; otherwise it covers the item from rc.left.
    CRect rcHighlight(bMark || nCheckColumn > 0 ? nTextLeft + 1 : rc.left, rc.top, rc.right, rc.bottom);
    if (IsPopupControlType(nType)) {
        COLORREF clrArrow = GetColor(nText);
        // Enabled split items have a 20-pixel drop part at the right. When open and hot, that part
        // sinks, the highlight stops before it, and the arrow uses the normal text colour.
        // Otherwise a 1-pixel divider marks the drop part's left edge.
        if (nType == xtpControlSplitButtonPopup && bEnabled) {
            if (bPopuped && nSelected) {
                DrawSunken(pDC, CRect(rc.right - 20, rc.top, rc.right, rc.bottom));
                rcHighlight.right = rc.right - 20;
                Rectangle(pDC, rcHighlight, COLOR_HIGHLIGHT, COLOR_HIGHLIGHT);
                clrArrow = GetColor(m_nPopupBarText);
            } else {
                if (nSelected)
                    Rectangle(pDC, rcHighlight, COLOR_HIGHLIGHT, COLOR_HIGHLIGHT);
                Line(pDC, rc.right - 20, rc.top + 1, rc.right - 20, rc.bottom - 1,
                     nSelected ? COLOR_BTNSHADOW : m_nPopupBarText);
            }
        } else if (nSelected) {
            Rectangle(pDC, rcHighlight, COLOR_HIGHLIGHT, COLOR_HIGHLIGHT);
        }
        // A right-pointing arrow 3 pixels wide and 6 tall, with its tip 8 pixels from the right
        // edge.
        const int x = rc.right - 11, cy = rc.top + rc.Height() / 2;
        Triangle(pDC, CPoint(x, cy - 3), CPoint(x + 3, cy), CPoint(x, cy + 3), clrArrow);
    } else if (nSelected) {
        Rectangle(pDC, rcHighlight, COLOR_HIGHLIGHT, COLOR_HIGHLIGHT);
    }

    // The caption starts 4 pixels past the gutter and is cut with an ellipsis at the item's right
    // edge.
    CRect rcText(nTextLeft + 4, rc.top, rc.right, rc.bottom);
    DrawControlText(pDC, strCaption, &rcText, DT_END_ELLIPSIS, TRUE, nSelected, bEnabled);
    // Only plain buttons show a shortcut, right-aligned 19 pixels in from the item's right edge.
    if (nType == xtpControlButton && !strShortcut.IsEmpty()) {
        CRect rcShortcut(nTextLeft + 8, rc.top, rc.right - 19, rc.bottom);
        DrawControlText(pDC, strShortcut, &rcShortcut, DT_RIGHT, TRUE, nSelected, bEnabled);
    }
    return rcItem.Size();
}

CSize CXTPOffice2000Theme::DrawSpecialControl(CDC* pDC, int nKind, CXTPControl* pControl, CXTPCommandBar* pBar,
                                              BOOL bDraw, void* pParam)
{
    // A null control yields an empty size.
    if (!pControl)
        return CSize(0, 0);
    // Close and expand buttons get a face-coloured fill when pressed or hot, and the expand button
    // also when its popup is open. The base painter then draws them.
    if (nKind == xtpButtonCloseToolbar || nKind == xtpButtonExpandFloating) {
        const BOOL bHot = pControl->GetPressed() || pControl->GetSelected() ||
                          (nKind == xtpButtonExpandFloating && IsControlPopuped(pControl));
        if (bDraw && bHot) {
            const CRect rc = pControl->GetRect();
            pDC->FillSolidRect(&rc, GetColor(COLOR_3DFACE));
        }
    } else if (nKind == xtpButtonCustomize && pControl->GetParent()) {
        const CSize szIcon = pControl->GetParent()->GetIconSize();
        const int g = std::max(static_cast<int>(szIcon.cx) + 4, m_nTextHeight);
        return DrawPopupItem(pDC, pControl, bDraw, g);
    }
    return CXTPPaintManager::DrawSpecialControl(pDC, nKind, pControl, pBar, bDraw, pParam);
}

// Edit, combo and list-box controls --------------------------------------------

void CXTPOffice2000Theme::DrawEditFrame(CDC* pDC, CRect rc, BOOL bEnabled, int nSelected)
{
    // Enabled fields get a sunken edge. Disabled fields get a flat one-colour frame: shadow when
    // nSelected is 2, highlight otherwise.
    if (bEnabled) {
        DrawSunken(pDC, rc);
        return;
    }
    const int nColor = nSelected == 2 ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
    Draw3dRect(pDC, rc, nColor, nColor);
}

void CXTPOffice2000Theme::DrawComboBoxButton(CDC* pDC, CRect rc, BOOL bEnabled, int nSelected, BOOL)
{
    // When enabled, the button moves 1 pixel left and loses 1 pixel top and bottom; for example
    // (100,2,116,20) becomes (99,3,115,19). It is filled with the face colour, then framed flat in
    // shadow when hot, or given an outer frame plus a raised inner edge at rest. The dropped flag
    // is ignored.
    if (bEnabled) {
        rc = CRect(rc.left - 1, rc.top + 1, rc.right - 1, rc.bottom - 1);
        Rectangle(pDC, rc, COLOR_3DFACE, COLOR_3DFACE);
        if (nSelected) {
            Draw3dRect(pDC, rc, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
        } else {
            Draw3dRect(pDC, rc, COLOR_3DFACE, 0);
            CRect rcInner = rc;
            rcInner.DeflateRect(1, 1);
            DrawRaised(pDC, rcInner);
        }
    }
    // The glyph, one character of the Marlett icon font, is drawn centred in button-text colour
    // whether the control is enabled or not.
    CXTFontSelector font(pDC, &m_fontMarlettIcon);
    const COLORREF clrOld = pDC->SetTextColor(GetColor(COLOR_BTNTEXT));
    CRect rcGlyph(rc.left + 1, rc.top + 1, rc.right, rc.bottom);
    pDC->DrawText("u", 1, &rcGlyph, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SetTextColor(clrOld);
}

CSize CXTPOffice2000Theme::DrawFieldLabel(CDC* pDC, CXTPControl* pControl, BOOL bDraw, BOOL bShowLabel, int nWidth,
                                          int& nLabelWidth, CRect& rcField)
{
    // Measuring returns a height of the font's text height + 8. On popup bars nLabelWidth becomes
    // caption + gutter + 9, and that width is added to the field width. Elsewhere it is caption +
    // 5 when a label shows and 0 otherwise. For example, a 50-pixel caption with 16-pixel icons
    // and 18-pixel text gives 50 + 20 + 9 = 79.
    CXTPCommandBar* pParent = pControl->GetParent();
    const BOOL bPopupBar = pParent && pParent->GetType() == xtpBarTypePopup;
    CString strCaption = pControl->GetCaption();
    StripMnemonics(strCaption);
    const int h = pDC->GetTextExtent(" ", 1).cy;
    const int nIconWidth = pParent ? pParent->GetIconSize().cx : 16;
    const int nItemHeight = std::max(m_nTextHeight, nIconWidth + 4);
    // Popup bars always show the label.
    bShowLabel = bShowLabel || bPopupBar;

    if (!bDraw) {
        const int nCaption = pDC->GetTextExtent(strCaption).cx;
        if (bPopupBar) {
            nLabelWidth = nCaption + nItemHeight + 9;
            return CSize(nWidth + nLabelWidth, h + 8);
        }
        nLabelWidth = bShowLabel ? nCaption + 5 : 0;
        return CSize(nWidth, h + 8);
    }

    const CRect rc = pControl->GetRect();
    const BOOL bEnabled = pControl->GetEnabled();
    pDC->SetBkMode(TRANSPARENT);
    rcField = rc;
    if (bShowLabel) {
        pDC->SetTextColor(GetColor(bEnabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        CRect rcLabel = rc;
        // On popup bars the label starts gutter + 4 pixels in, the same offset DrawPopupItem gives
        // captions without a check column; elsewhere it starts 2 pixels in.
        rcLabel.left += bPopupBar ? nItemHeight + 4 : 2;
        DrawControlText(pDC, strCaption, &rcLabel, 0, TRUE, FALSE, bEnabled);
        // nLabelWidth here is the value the caller passes in, which edit and combo controls take
        // from what they stored while measuring.
        rcField.left += nLabelWidth;
    }
    rcField.left += 1;
    return CSize(0, 0);
}

CSize CXTPOffice2000Theme::DrawControlEdit(CDC* pDC, CXTPControlEdit* pEdit, BOOL bDraw)
{
    // The measured label width is stored on the control so the paint pass reuses it. Painting
    // fills the field with the window colour only when enabled, then frames it.
    CXTFontSelector font(pDC, &m_fontIcon);
    int nLabelWidth = pEdit->GetLabelWidth();
    CRect rcField;
    const CSize sz = DrawFieldLabel(pDC, pEdit, bDraw, pEdit->GetHasLabel(), pEdit->GetWidth(), nLabelWidth, rcField);
    if (!bDraw) {
        pEdit->SetLabelWidth(nLabelWidth);
        return sz;
    }
    if (pEdit->GetEnabled())
        pDC->FillSolidRect(&rcField, GetColor(COLOR_WINDOW));
    DrawEditFrame(pDC, rcField, pEdit->GetEnabled(), pEdit->GetSelected());
    return CSize(0, 0);
}

CSize CXTPOffice2000Theme::DrawControlComboBox(CDC* pDC, CXTPControlComboBox* pCombo, BOOL bDraw)
{
    CXTFontSelector font(pDC, &m_fontIcon);
    // The drop-down button width, the font height + 2, is computed only while measuring, and the
    // paint pass reads that stored value back.
    if (!bDraw)
        pCombo->SetDropDownWidth(pDC->GetTextExtent(" ", 1).cy + 2);
    int nLabelWidth = pCombo->GetLabelWidth();
    CRect rcField;
    const CSize sz =
        DrawFieldLabel(pDC, pCombo, bDraw, pCombo->GetComboStyle() == 1, pCombo->GetWidth(), nLabelWidth, rcField);
    if (!bDraw) {
        pCombo->SetLabelWidth(nLabelWidth);
        return sz;
    }
    const BOOL bEnabled = pCombo->GetEnabled();
    const CRect rcButton(rcField.right - pCombo->GetDropDownWidth(), rcField.top, rcField.right, rcField.bottom);
    if (bEnabled) {
        Rectangle(pDC, rcField, COLOR_WINDOW, COLOR_WINDOW);
        // Without an edit control, the list-box text is drawn between a 3-pixel left margin and
        // the button, with no prefix handling.
        if (!pCombo->GetEditCtrl()) {
            pDC->SetTextColor(GetColor(COLOR_WINDOWTEXT));
            CRect rcText(rcField.left + 3, rcField.top + 1, rcButton.left - 2, rcField.bottom - 1);
            pDC->DrawText(pCombo->GetListBoxText(), &rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    // The button is drawn before the frame, so the frame edge lies on top of the button.
    DrawComboBoxButton(pDC, rcButton, bEnabled, pCombo->GetSelected(), pCombo->IsDroppedDown());
    DrawEditFrame(pDC, rcField, bEnabled, pCombo->GetSelected());
    return CSize(0, 0);
}

CSize CXTPOffice2000Theme::DrawListBoxControl(CDC* pDC, CXTPControl* pButton, CRect rc, BOOL bSelected, BOOL bDraw,
                                              CXTPControlListBox* pListBox)
{
    // A null button paints a face-coloured blank and returns an empty size.
    if (!pButton) {
        if (bDraw)
            pDC->FillSolidRect(&rc, GetColor(COLOR_3DFACE));
        return CSize(0, 0);
    }
    // Icons default to 16 x 16 when no list box is given. The row's measured size is the icon
    // cell, max(icon + 4, text height) each way, and painting returns the same size.
    const CSize szIcon = pListBox ? pListBox->GetIconSize() : CSize(16, 16);
    const CSize szCell(std::max(static_cast<int>(szIcon.cx) + 4, m_nTextHeight),
                       std::max(static_cast<int>(szIcon.cy) + 4, m_nTextHeight));
    if (!bDraw)
        return szCell;

    pDC->FillSolidRect(&rc, GetColor(COLOR_3DFACE));
    // The highlight starts 1 pixel in, or 1 pixel past the icon cell when an icon is drawn.
    int nHighlightLeft = rc.left + 1;
    if (CXTPImageManagerIcon* pImage = GetControlImage(pButton, szIcon.cx)) {
        const CRect rcCell(rc.left, rc.top, rc.left + szCell.cx, rc.bottom);
        DrawControlBackground(pDC, rcCell, bSelected, FALSE, TRUE, FALSE, FALSE, xtpBarTypeMenuBar, xtpBarPopup);
        const CSize sz = GetImageDrawSize(pImage, szIcon.cx);
        DrawImage(pDC, CentredIn(rcCell, sz), sz, pImage, bSelected, FALSE, TRUE, FALSE, FALSE, FALSE);
        nHighlightLeft = rcCell.right + 1;
    }
    if (bSelected)
        Rectangle(pDC, CRect(nHighlightLeft, rc.top, rc.right - 1, rc.bottom), COLOR_HIGHLIGHT, COLOR_HIGHLIGHT);

    const COLORREF clrText = GetColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    pDC->SetTextColor(clrText);
    pDC->SetBkMode(TRANSPARENT);
    CString strCaption = pButton->GetCaption();
    StripMnemonics(strCaption);
    CXTFontSelector font(pDC, &m_fontRegular);
    CRect rcText(rc.left + szCell.cx + 4, rc.top, rc.right, rc.bottom);
    pDC->DrawText(strCaption, &rcText, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);

    const int nType = pButton->GetType();
    const int mid = rc.top + rc.Height() / 2;
    // Popup types get a right-pointing arrow 5 pixels wide and 10 tall. Split popups also get a
    // divider 20 pixels from the right.
    if (IsPopupControlType(nType)) {
        Triangle(pDC, CPoint(rc.right - 7, mid), CPoint(rc.right - 12, mid - 5), CPoint(rc.right - 12, mid + 5),
                 clrText);
        if (nType == xtpControlSplitButtonPopup)
            Line(pDC, rc.right - 20, rc.top + 1, rc.right - 20, rc.bottom - 1,
                 bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    } else if (nType == xtpControlComboBox || nType == xtpControlEdit) {
        CRect rcCaption(0, 0, 0, 0);
        pDC->DrawText(strCaption, &rcCaption, DT_CALCRECT | DT_SINGLELINE);
        // The field starts 9 pixels past the caption measured in the regular font. For example,
        // with rc.left 0, a 20-pixel cell and a 50-pixel caption, the field starts at x 79.
        const CRect rcField(rc.left + szCell.cx + rcCaption.Width() + 9, rc.top, rc.right, rc.bottom);
        Rectangle(pDC, rcField, bSelected ? COLOR_HIGHLIGHT : COLOR_3DFACE, COLOR_WINDOW);
        if (nType == xtpControlComboBox) {
            // Computed the same way as DrawControlComboBox's drop-down width, from the font
            // selected at this point.
            const int nButton = pDC->GetTextExtent(" ", 1).cy + 2;
            const CRect rcButton(rcField.right - nButton, rcField.top, rcField.right, rcField.bottom);
            if (bSelected) {
                Rectangle(pDC, rcButton, COLOR_HIGHLIGHT, COLOR_3DFACE);
            } else {
                CRect rcInside = rcButton;
                rcInside.DeflateRect(2, 2);
                pDC->FillSolidRect(&rcInside, GetColor(COLOR_3DFACE));
            }
            CXTFontSelector glyph(pDC, &m_fontMarlettIcon);
            pDC->SetTextColor(GetColor(bSelected ? 45 : 46));
            CRect rcGlyph(rcButton.left + 1, rcButton.top + 1, rcButton.right, rcButton.bottom);
            pDC->DrawText("u", 1, &rcGlyph, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
    return szCell;
}
