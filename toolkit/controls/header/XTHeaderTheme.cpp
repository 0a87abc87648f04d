/*
 * Header styles that paint a CXTHeaderCtrl. DrawHeader fills the whole client background, then
 * walks the columns in display order. For each column it draws the background, the optional image,
 * the text clipped and justified, and the sort arrow just after the text of the sorted column. The
 * subclasses change only the background strokes, the layout height or the arrow shape, while the
 * base class keeps the text and arrow geometry in its margin and arrow fields. Visual-style
 * drawing is tried first when m_bUseWinThemes is set, and the classic GDI drawing runs whenever it
 * is off or fails. SetBitmap and CleanUp own the image lists stored in the items' bitmap slots.
 */
#include "toolkit/controls/header/XTHeaderTheme.h"

#include "platform/gdi/ImageList.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "toolkit/commandbars/services/XTPResourceManager.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "toolkit/controls/header/XTHeaderCtrl.h"

#include <algorithm>
#include <cstring>
#include <vector>

IMPLEMENT_DYNCREATE(CXTHeaderThemeFactory, CXTThemeManagerStyleFactory)

namespace tavrin::toolkit {

// Example: a channel of 200 toward 100 with t = 0.6 gives 200 - 100 * 0.6 = 140; t = 0 keeps clrA
// and t = 1 gives clrB.
COLORREF HeaderBlend(COLORREF clrA, COLORREF clrB, double t)
{
    auto channel = [t](int a, int b) { return static_cast<int>(a - (a - b) * t); };
    return RGB(channel(GetRValue(clrA), GetRValue(clrB)), channel(GetGValue(clrA), GetGValue(clrB)),
               channel(GetBValue(clrA), GetBValue(clrB)));
}

} // namespace tavrin::toolkit

using tavrin::toolkit::HeaderBlend;

namespace {

// Size of the buffer DrawItem reads a heading into; longer headings come back cut to fit.
constexpr int kTextChars = 256;

CDC* DcOf(LPDRAWITEMSTRUCT lpDIS)
{
    return CDC::FromHandle(lpDIS->hDC);
}

// One-pixel vertical line drawn as a filled rectangle from y1 up to but not including y2; nothing
// is drawn when y2 is not below y1.
void VLine(CDC* pDC, int x, int y1, int y2, COLORREF clr)
{
    if (y2 > y1)
        pDC->FillSolidRect(x, y1, 1, y2 - y1, clr);
}

// Horizontal counterpart of VLine, spanning x1 up to but not including x2.
void HLine(CDC* pDC, int x1, int x2, int y, COLORREF clr)
{
    if (x2 > x1)
        pDC->FillSolidRect(x1, y, x2 - x1, 1, clr);
}

} // namespace

// Picks the style class by id, then stamps the requested id on it, so the stored id is nTheme even
// where a constructor set its own.
CXTThemeManagerStyle* CXTHeaderThemeFactory::CreateTheme(int nTheme)
{
    CXTThemeManagerStyle* style = nullptr;
    if (nTheme == xtThemeOfficeXP)
        style = new CXTHeaderThemeOfficeXP;
    else if (nTheme == xtThemeOffice2003)
        style = new CXTHeaderThemeOffice2003;
    else
        style = new CXTHeaderTheme;
    style->m_nTheme = nTheme;
    return style;
}

CXTHeaderTheme::CXTHeaderTheme()
{
    // Colors come from the system at once, so a new style can draw before anything else refreshes
    // it.
    RefreshMetrics();
}

void CXTHeaderTheme::RefreshMetrics()
{
    m_crText = ::GetSysColor(COLOR_BTNTEXT);
    m_cr3DFace = ::GetSysColor(COLOR_BTNFACE);
    m_cr3DShadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_cr3DDkShadow = ::GetSysColor(COLOR_3DDKSHADOW);
    m_cr3DHighLight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
}

// Opens the header theme data only while no handle is held and a window exists; returns TRUE only
// when theming is available and a handle is open, so a call made before the window exists returns
// FALSE.
BOOL CXTHeaderTheme::UseVisualStyles(CXTHeaderCtrl* pHeaderCtrl)
{
    if (!m_themeHeader.GetThemeHandle() && pHeaderCtrl && pHeaderCtrl->m_hWnd)
        m_themeHeader.OpenThemeData(pHeaderCtrl->m_hWnd, L"HEADER");
    return m_themeHeader.IsThemingAvailable() && m_themeHeader.GetThemeHandle();
}

void CXTHeaderTheme::SetDrawStyle(DWORD dwDrawStyle, CXTHeaderCtrl* pHeaderCtrl)
{
    m_dwDrawStyle = dwDrawStyle;
    // Themed drawing is turned on only when the caller asks for it and the themes can actually be
    // opened for this header.
    m_bUseWinThemes = (dwDrawStyle & XTTHEME_WINXPTHEMES) && UseVisualStyles(pHeaderCtrl);
}

void CXTHeaderTheme::DrawHeader(CDC* pDC, CXTHeaderCtrl* pHeaderCtrl)
{
    CRect rcClient;
    pHeaderCtrl->GetClientRect(&rcClient);
    // One DRAWITEMSTRUCT serves as the paint context: every helper takes the DC and rectangle from
    // it, first for the whole client area and then for each item.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = 4;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = pHeaderCtrl->m_hWnd;
    dis.hDC = pDC->m_hDC;
    dis.rcItem = rcClient;
    // If themes are off or the themed background fails, the classic background is drawn instead.
    if (!m_bUseWinThemes || !DrawVisualStyleBackground(&dis))
        DrawBackground(&dis);

    CFont* oldFont = pDC->SelectObject(pHeaderCtrl->GetFont());
    pDC->SetBkColor(m_cr3DFace);
    pDC->SetTextColor(m_crText);
    pDC->SetBkMode(TRANSPARENT);

    const int count = pHeaderCtrl->GetItemCount();
    // order maps display position to item index; a slot stays -1 when an item's order cannot be
    // read or falls outside 0..count-1, and such slots are skipped below. Example: items with
    // iOrder 2, 0, 1 give order = {1, 2, 0}.
    std::vector<int> order(static_cast<size_t>(std::max(count, 0)), -1);
    for (int i = 0; i < count; ++i) {
        HDITEM item{};
        item.mask = HDI_ORDER;
        if (pHeaderCtrl->GetItem(i, &item) && item.iOrder >= 0 && item.iOrder < count)
            order[static_cast<size_t>(item.iOrder)] = i;
    }
    // The cursor, in client coordinates, decides which item gets the hot-track state.
    CPoint cursor;
    ::GetCursorPos(&cursor);
    pHeaderCtrl->ScreenToClient(&cursor);
    // x advances by each drawn item's width, so items sit side by side from the left edge in
    // display order.
    int x = rcClient.left;
    for (int index : order) {
        if (index < 0)
            continue;
        HDITEM item{};
        item.mask = HDI_WIDTH;
        if (!pHeaderCtrl->GetItem(index, &item))
            continue;
        CRect rcItem(x, rcClient.top, x + item.cxy, rcClient.bottom);
        dis.itemID = static_cast<UINT>(index);
        dis.rcItem = rcItem;
        dis.itemState = 0;
        // Hot tracking uses the cursor position at paint time and shows only while the style has
        // the hot-tracking bit.
        if ((m_dwDrawStyle & XTTHEME_HOTTRACKING) && rcItem.PtInRect(cursor))
            dis.itemState |= ODS_HOTLIGHT;
        if (pHeaderCtrl->IsItemPressed(index))
            dis.itemState |= ODS_SELECTED;
        if (!m_bUseWinThemes || !DrawVisualStyleItemBackground(&dis))
            DrawItemBackground(&dis);
        // Text, image and arrow go on top of either kind of item background.
        DrawItem(&dis, pHeaderCtrl);
        x += item.cxy;
    }
    pDC->SelectObject(oldFont);
}

void CXTHeaderTheme::DrawItem(LPDRAWITEMSTRUCT lpDIS, CXTHeaderCtrl* pHeaderCtrl)
{
    CDC* pDC = DcOf(lpDIS);
    const int index = static_cast<int>(lpDIS->itemID);
    char text[kTextChars] = {};
    HDITEM item{};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_BITMAP;
    item.pszText = text;
    item.cchTextMax = kTextChars;
    // An item that cannot be read gets nothing beyond its background.
    if (!pHeaderCtrl->GetItem(index, &item))
        return;
    const BOOL pressed = (lpDIS->itemState & ODS_SELECTED) != 0;
    const BOOL sorted = pHeaderCtrl->GetSortColumn() == index;
    const CRect rcItem = lpDIS->rcItem;
    CRect rcText = rcItem;
    rcText.DeflateRect(m_nTextMargin, 0);
    // Room for the arrow is taken from the text box up front; with the default fields that is 2 *
    // 10 + 8 = 28 pixels.
    if (sorted)
        rcText.right -= 2 * m_iArrowPadding + m_cxArrow;
    const CSize size = pDC->GetTextExtent(text, static_cast<int>(std::strlen(text)));
    // A positive m_nTextTop puts the text that many pixels below the item top; otherwise the text
    // is centred, e.g. an item 24 high with text 14 high puts the text 5 pixels down.
    rcText.top = m_nTextTop >= 1 ? rcItem.top + m_nTextTop : rcItem.top + (rcItem.Height() - size.cy) / 2;
    rcText.bottom = rcText.top + size.cy;
    // The image draws at the text's left and, when it fits, pushes rcText.left past itself before
    // the text is justified.
    if ((item.fmt & HDF_BITMAP) && item.hbm)
        DrawItemBitmap(lpDIS, rcText, pHeaderCtrl);
    // Each case shrinks rcText to the text width where there is room, so rcText.right ends where
    // the text ends and the arrow follows the text, not the item edge; right-justified text keeps
    // the right edge and clamps left so the text never starts before the box.
    switch (item.fmt & HDF_JUSTIFYMASK) {
    case HDF_RIGHT:
        rcText.left = std::max(rcText.left, rcText.right - size.cx);
        break;
    case HDF_CENTER:
        if (rcText.Width() > size.cx) {
            rcText.left += (rcText.Width() - size.cx) / 2;
            rcText.right = rcText.left + size.cx;
        }
        break;
    default:
        rcText.right = std::min(rcText.right, rcText.left + size.cx);
        break;
    }
    // The arrow gets a copy of the draw struct whose rcItem is the text box, because
    // DrawSortArrowFor positions itself from that box; the direction is read from the header.
    if ((m_dwDrawStyle & XTTHEME_SORTARROW) && sorted) {
        DRAWITEMSTRUCT arrow = *lpDIS;
        arrow.rcItem = rcText;
        BOOL ascending = TRUE;
        pHeaderCtrl->GetSortColumn(&ascending);
        DrawSortArrowFor(&arrow, ascending);
    }
    // Pressed items shift their text one pixel right and down, like the image and the arrow; text
    // too wide for the box ends in an ellipsis.
    if (rcText.Width() > 0) {
        if (pressed)
            rcText.OffsetRect(1, 1);
        pDC->DrawText(text, -1, &rcText, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
}

BOOL CXTHeaderTheme::DrawItemBitmap(LPDRAWITEMSTRUCT lpDIS, CRect& rcText, CXTHeaderCtrl* pHeaderCtrl)
{
    HDITEM item{};
    item.mask = HDI_BITMAP;
    if (!pHeaderCtrl->GetItem(static_cast<int>(lpDIS->itemID), &item) || !item.hbm)
        return FALSE;
    // The item's bitmap slot holds an image list, as SetBitmap stores it, and only image 0 is
    // drawn.
    auto images = reinterpret_cast<HIMAGELIST>(item.hbm);
    int cx = 0, cy = 0;
    if (!::ImageList_GetIconSize(images, &cx, &cy))
        return FALSE;
    const CRect& rcItem = lpDIS->rcItem;
    const BOOL pressed = (lpDIS->itemState & ODS_SELECTED) != 0;
    // Nothing is drawn when the image would reach past the text box's right edge, and rcText is
    // left unchanged.
    if (rcText.left + cx > rcText.right)
        return FALSE;
    // The image is placed by the item rectangle, not by rcText: one text margin from the left,
    // centred vertically, and one pixel further right and down when pressed.
    const int x = rcItem.left + m_nTextMargin + (pressed ? 1 : 0);
    const int y = rcItem.top + (rcItem.Height() - cy) / 2 + (pressed ? 1 : 0);
    ::ImageList_Draw(images, 0, lpDIS->hDC, x, y, ILD_TRANSPARENT);
    // The text then starts after the image plus one more margin.
    rcText.left += cx + m_nTextMargin;
    return TRUE;
}

void CXTHeaderTheme::DrawSortArrowFor(LPDRAWITEMSTRUCT lpDIS, BOOL bAscending)
{
    const CRect& rcText = lpDIS->rcItem;
    // The arrow starts m_iArrowPadding to the right of the end of the text.
    int x = rcText.right + m_iArrowPadding;
    if (x < rcText.left)
        return;
    // The arrow is centred on the text box and raised one pixel; e.g. a text box 14 high and an
    // arrow 7 high give y = top + 2.
    int y = rcText.top + (rcText.Height() - m_cyArrow) / 2 - 1;
    if (lpDIS->itemState & ODS_SELECTED) {
        ++x;
        ++y;
    }
    POINT pts[3];
    // Ascending puts the apex on top with the base below it; descending flips this, with the apex
    // at the bottom and the base on top.
    if (bAscending) {
        pts[0] = POINT{x + m_cxArrow / 2, y};
        pts[1] = POINT{x, y + m_cyArrow};
        pts[2] = POINT{x + m_cxArrow, y + m_cyArrow};
    } else {
        pts[0] = POINT{x + m_cxArrow / 2, y + m_cyArrow};
        pts[1] = POINT{x, y};
        pts[2] = POINT{x + m_cxArrow, y};
    }
    DrawSortArrow(DcOf(lpDIS), pts, bAscending);
}

void CXTHeaderTheme::DrawSortArrow(CDC* pDC, LPPOINT pts, BOOL bAscending)
{
    // Edges use two colors for a raised look: ascending draws the right edge and the base in
    // highlight and the left edge in shadow; descending draws the left edge and the top in shadow
    // and the right edge in highlight.
    CXTPenSelector pen(pDC->m_hDC, bAscending ? m_cr3DHighLight : m_cr3DShadow);
    if (bAscending) {
        pDC->MoveTo(pts[0]);
        pDC->LineTo(pts[2]);
        pDC->LineTo(pts[1]);
        pen.SetColor(m_cr3DShadow);
        pDC->MoveTo(pts[1]);
        pDC->LineTo(pts[0]);
    } else {
        pDC->MoveTo(pts[0]);
        pDC->LineTo(pts[1]);
        pDC->LineTo(pts[2]);
        pen.SetColor(m_cr3DHighLight);
        pDC->MoveTo(pts[0]);
        pDC->LineTo(pts[2]);
    }
}

CRect CXTHeaderTheme::BackgroundRect(LPDRAWITEMSTRUCT lpDIS) const
{
    CRect rc = lpDIS->rcItem;
    rc.right += 2;
    return rc;
}

// Classic look: a face fill inside two nested 3D frames, highlight and dark shadow outside, face
// and shadow one pixel in.
void CXTHeaderTheme::DrawBackground(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = DcOf(lpDIS);
    CRect rc = BackgroundRect(lpDIS);
    pDC->FillSolidRect(&rc, m_cr3DFace);
    pDC->Draw3dRect(&rc, m_cr3DHighLight, m_cr3DDkShadow);
    rc.DeflateRect(1, 1);
    pDC->Draw3dRect(&rc, m_cr3DFace, m_cr3DShadow);
}

BOOL CXTHeaderTheme::DrawVisualStyleBackground(LPDRAWITEMSTRUCT lpDIS)
{
    // A negative HRESULT gives FALSE, which makes DrawHeader fall back to DrawBackground.
    return m_themeHeader.DrawThemeBackground(lpDIS->hDC, 0, 0, &lpDIS->rcItem, nullptr) >= 0;
}

void CXTHeaderTheme::DrawItemBackground(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = DcOf(lpDIS);
    const CRect& rc = lpDIS->rcItem;
    const int r = rc.right;
    // Pressed items get a flat shadow frame, a highlight line at the right edge and a face-colored
    // line two pixels above the bottom.
    if (lpDIS->itemState & ODS_SELECTED) {
        pDC->Draw3dRect(&rc, m_cr3DShadow, m_cr3DShadow);
        VLine(pDC, r, rc.top, rc.bottom, m_cr3DHighLight);
        HLine(pDC, rc.left + 1, r - 1, rc.bottom - 2, m_cr3DFace);
        return;
    }
    // Unpressed items get only a divider at their right end: shadow, dark shadow and highlight
    // columns at right - 2, right - 1 and right.
    VLine(pDC, r - 2, 1, rc.bottom - 1, m_cr3DShadow);
    VLine(pDC, r - 1, 0, rc.bottom - 1, m_cr3DDkShadow);
    VLine(pDC, r, 1, rc.bottom - 1, m_cr3DHighLight);
}

BOOL CXTHeaderTheme::DrawVisualStyleItemBackground(LPDRAWITEMSTRUCT lpDIS)
{
    // The theme state is chosen as pressed over hot over normal, so a pressed item under the
    // cursor draws as pressed.
    const int state = (lpDIS->itemState & ODS_SELECTED) ? 3 : (lpDIS->itemState & ODS_HOTLIGHT) ? 2 : 1;
    return m_themeHeader.DrawThemeBackground(lpDIS->hDC, 1, state, &lpDIS->rcItem, nullptr) >= 0;
}

BOOL CXTHeaderTheme::Layout(LPHDLAYOUT lpHDL, CXTHeaderCtrl* pHeaderCtrl)
{
    // The native header computes its own layout.
    return static_cast<BOOL>(pHeaderCtrl->DefWindowProc(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(lpHDL)));
}

BOOL CXTHeaderTheme::LayoutByFont(LPHDLAYOUT lpHDL, CXTHeaderCtrl* pHeaderCtrl, int nExtra)
{
    // Both the rectangle and the window position are written, so a missing pointer fails the
    // layout.
    if (!lpHDL || !lpHDL->prc || !lpHDL->pwpos)
        return FALSE;
    CClientDC dc(pHeaderCtrl);
    CFont* old = dc.SelectObject(pHeaderCtrl->GetFont());
    TEXTMETRICA tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    // Header height is the font height plus nExtra, e.g. 13 + 10 = 23 pixels for the Office 2003
    // style.
    const int height = tm.tmHeight + nExtra;
    RECT* prc = lpHDL->prc;
    WINDOWPOS* pos = lpHDL->pwpos;
    pos->hwnd = pHeaderCtrl->m_hWnd;
    pos->hwndInsertAfter = nullptr;
    pos->x = prc->left;
    pos->y = prc->top;
    pos->cx = prc->right - prc->left;
    pos->cy = height;
    pos->flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // The header takes the top of the rectangle and leaves the rest below it for the list's rows.
    prc->top += height;
    return TRUE;
}

void CXTHeaderTheme::CleanUp(CXTHeaderCtrl* pHeaderCtrl)
{
    if (!pHeaderCtrl || !pHeaderCtrl->m_hWnd)
        return;
    // Only items flagged with a bitmap are touched; each image list is destroyed and the item is
    // cleared so no handle to it stays behind.
    for (int i = 0; i < pHeaderCtrl->GetItemCount(); ++i) {
        HDITEM item{};
        item.mask = HDI_FORMAT | HDI_BITMAP;
        if (pHeaderCtrl->GetItem(i, &item) && (item.fmt & HDF_BITMAP) && item.hbm) {
            ::ImageList_Destroy(reinterpret_cast<HIMAGELIST>(item.hbm));
            item.fmt &= ~HDF_BITMAP;
            item.hbm = nullptr;
            pHeaderCtrl->SetItem(i, &item);
        }
    }
}

BOOL CXTHeaderTheme::SetBitmap(int iCol, UINT uBitmapID, BOOL bRemove, COLORREF crMask, CXTHeaderCtrl* pHeaderCtrl)
{
    HDITEM item{};
    item.mask = HDI_FORMAT | HDI_BITMAP;
    if (!pHeaderCtrl->GetItem(iCol, &item))
        return FALSE;
    // Only a list that the item flags as its bitmap is treated as owned here and destroyed.
    HIMAGELIST own = (item.fmt & HDF_BITMAP) ? reinterpret_cast<HIMAGELIST>(item.hbm) : nullptr;
    // Removal clears the flag and the handle and returns FALSE, the same value a failed load
    // gives.
    if (bRemove) {
        if (own)
            ::ImageList_Destroy(own);
        item.fmt &= ~HDF_BITMAP;
        item.hbm = nullptr;
        pHeaderCtrl->SetItem(iCol, &item);
        return FALSE;
    }
    CBitmap bitmap;
    if (!XTPGetResourceManager()->LoadBitmap(&bitmap, uBitmapID))
        return FALSE;
    BITMAP bm{};
    if (!bitmap.GetBitmap(&bm))
        return FALSE;
    // The list holds one image the size of the whole bitmap, masked by crMask.
    HIMAGELIST images = ::ImageList_Create(bm.bmWidth, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1);
    if (!images)
        return FALSE;
    if (::ImageList_AddMasked(images, static_cast<HBITMAP>(bitmap.m_hObject), crMask) < 0) {
        ::ImageList_Destroy(images);
        return FALSE;
    }
    // The old list is destroyed only once the new one is built, so any failure above keeps the
    // item's current image.
    if (own)
        ::ImageList_Destroy(own);
    // The justification and the text flag stay: the item still draws its
    // text where it did.
    item.fmt |= HDF_BITMAP;
    item.hbm = reinterpret_cast<HBITMAP>(images);
    pHeaderCtrl->SetItem(iCol, &item);
    return TRUE;
}

void CXTHeaderThemeOffice2003::DrawBackground(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = DcOf(lpDIS);
    CRect rc = BackgroundRect(lpDIS);
    pDC->FillSolidRect(&rc, m_cr3DFace);
    // Blends lean from face toward shadow: 0.6 for the outer frame's dark edges, 0.4 and 0.25 for
    // two lines above the bottom; e.g. face 212 and shadow 128 give 161, 178 and 191.
    pDC->Draw3dRect(&rc, m_cr3DHighLight, HeaderBlend(m_cr3DFace, m_cr3DShadow, 0.6));
    HLine(pDC, rc.left, rc.right, rc.bottom - 2, HeaderBlend(m_cr3DFace, m_cr3DShadow, 0.4));
    HLine(pDC, rc.left, rc.right, rc.bottom - 3, HeaderBlend(m_cr3DFace, m_cr3DShadow, 0.25));
}

void CXTHeaderThemeOffice2003::DrawItemBackground(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = DcOf(lpDIS);
    const int r = lpDIS->rcItem.right;
    // A two-pixel divider inset 2 pixels from the top and 4 from the bottom; the Office XP style
    // below stops 2 from the bottom.
    VLine(pDC, r - 2, 2, lpDIS->rcItem.bottom - 4, m_cr3DShadow);
    VLine(pDC, r - 1, 2, lpDIS->rcItem.bottom - 4, m_cr3DHighLight);
}

CXTHeaderThemeOfficeXP::CXTHeaderThemeOfficeXP()
{
    m_dwDrawStyle = XTTHEME_SORTARROW;
    m_nTheme = xtThemeOfficeXP;
}

void CXTHeaderThemeOfficeXP::DrawBackground(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = DcOf(lpDIS);
    CRect rc = BackgroundRect(lpDIS);
    pDC->FillSolidRect(&rc, m_cr3DFace);
    pDC->Draw3dRect(&rc, m_cr3DHighLight, m_cr3DShadow);
}

void CXTHeaderThemeOfficeXP::DrawItemBackground(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = DcOf(lpDIS);
    const int r = lpDIS->rcItem.right;
    VLine(pDC, r - 2, 2, lpDIS->rcItem.bottom - 2, m_cr3DShadow);
    VLine(pDC, r - 1, 2, lpDIS->rcItem.bottom - 2, m_cr3DHighLight);
}

CXTHeaderThemeOffice2003::CXTHeaderThemeOffice2003()
{
    m_dwDrawStyle = XTTHEME_SORTARROW;
    // Text sits 2 pixels below the item top instead of being centred.
    m_nTextTop = 2;
    m_nTheme = xtThemeOffice2003;
}

BOOL CXTHeaderThemeOffice2003::Layout(LPHDLAYOUT lpHDL, CXTHeaderCtrl* pHeaderCtrl)
{
    return LayoutByFont(lpHDL, pHeaderCtrl, 10);
}

CXTHeaderThemeVisualStyle::CXTHeaderThemeVisualStyle()
{
    // Setting the bits here does not turn on themed drawing; m_bUseWinThemes changes only in
    // SetDrawStyle.
    m_dwDrawStyle = XTTHEME_WINXPTHEMES | XTTHEME_HOTTRACKING | XTTHEME_SORTARROW;
    m_nTextTop = 0;
    // A flatter arrow, 4 pixels high.
    m_cyArrow = 4;
    m_nTheme = xtThemeDefault;
}

BOOL CXTHeaderThemeVisualStyle::Layout(LPHDLAYOUT lpHDL, CXTHeaderCtrl* pHeaderCtrl)
{
    return LayoutByFont(lpHDL, pHeaderCtrl, 6);
}

BOOL CXTHeaderThemeVisualStyle::DrawVisualStyleItemBackground(LPDRAWITEMSTRUCT lpDIS)
{
    return CXTHeaderTheme::DrawVisualStyleItemBackground(lpDIS);
}

void CXTHeaderThemeVisualStyle::DrawSortArrow(CDC* pDC, LPPOINT pts, BOOL)
{
    // The direction comes only from the order of the points, so both directions draw as one filled
    // triangle in the same color.
    CXTPenSelector pen(pDC->m_hDC, RGB(172, 168, 153));
    CXTBrushSelector brush(pDC->m_hDC, RGB(172, 168, 153));
    const int oldMode = pDC->SetPolyFillMode(WINDING);
    pDC->Polygon(pts, 3);
    pDC->SetPolyFillMode(oldMode);
}
