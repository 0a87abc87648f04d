/*
 * Theme styles for the tab control, made by the factory from a theme number. The plain style lets
 * the native control paint its strip and only decides whether the navigation window replaces the
 * native scroll arrows. The Office XP style paints the strip itself. It fills a band on the tab
 * side, outlines the selected tab with four pens, draws labels and separators, then frames the
 * page. The pens are rebuilt from the colour manager in RefreshMetrics. The navigation buttons are
 * drawn per state by DrawNavigationButton.
 */
#include "toolkit/controls/tab/XTTabCtrlTheme.h"

#include "platform/controls/CommCtrl.h"
#include "platform/mfc/TabCtrl.h"
#include "toolkit/controls/common/XTColorManager.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "toolkit/controls/common/XTGlobalData.h"
#include "toolkit/controls/tab/XTTabBase.h"
#include "toolkit/controls/tab/XTTabNavigationWnd.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CXTTabCtrlThemeFactory, CXTThemeManagerStyleFactory)

namespace {

COLORREF Color(int nIndex)
{
    // Colours come from the toolkit colour manager, not straight from the system.
    return XTGetColorManager()->GetColor(nIndex);
}

// One centred line, cut with an ellipsis when the label is wider than its tab.
constexpr UINT kTabTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

// The native scroll arrows: child 1 of the control, an up-down window.
CWnd* FindNativeArrows(CTabCtrl* pTab)
{
    // Only direct children are searched. A match needs id 1 and the up-down class, and nullptr is
    // returned when none matches.
    for (HWND child = ::GetWindow(pTab->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // A class name longer than the buffer is truncated and cannot compare equal.
        char name[32] = {};
        ::GetClassNameA(child, name, sizeof(name));
        if (::GetDlgCtrlID(child) == 1 && std::strcmp(name, UPDOWN_CLASSA) == 0)
            return CWnd::FromHandle(child);
    }
    return nullptr;
}

} // namespace

CXTThemeManagerStyle* CXTTabCtrlThemeFactory::CreateTheme(int nTheme)
{
    CXTThemeManagerStyle* style = nullptr;
    // Office XP and Office 2003 both get the XP painting, and every other number gets the plain
    // style. Setting m_nTheme afterwards overrides the value the XP constructor wrote, so a 2003
    // style keeps its own number.
    if (nTheme == xtThemeOfficeXP || nTheme == xtThemeOffice2003)
        style = new CXTTabCtrlThemeOfficeXP;
    else
        style = new CXTTabCtrlTheme;
    style->m_nTheme = nTheme;
    return style;
}

void CXTTabCtrlTheme::RefreshMetrics()
{
    XTGetColorManager()->RefreshColors(FALSE);
}

void CXTTabCtrlTheme::DrawTabCtrl(CDC* pDC, CXTTabBase* pTab)
{
    UpdateNavigation(pTab);
    // The DC goes as wParam straight to the native window procedure. Sending WM_PAINT through this
    // control's map would come back into OnPaint.
    pTab->GetTabCtrl()->DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(pDC->m_hDC), 0);
}

void CXTTabCtrlTheme::UpdateNavigation(CXTTabBase* pTab)
{
    CXTTabNavigationWnd* nav = pTab->GetNavigationWnd();
    CTabCtrl* tab = pTab->GetTabCtrl();
    // Nothing to do before the navigation window and the control's window exist.
    if (!nav || !tab || !tab->m_hWnd)
        return;
    const DWORD style = tab->GetStyle();
    // The buttons show only for a nonzero theme on a single horizontal row without
    // auto-condensing. For example, theme 0 or TCS_MULTILINE hides them whatever else is set.
    if (m_nTheme != 0 && !(style & (TCS_VERTICAL | TCS_MULTILINE)) && !pTab->GetAutoCondense()) {
        // The native arrows are handed over again on every paint and may be nullptr.
        nav->AttachUpDown(FindNativeArrows(tab));
        nav->Show(TRUE);
    } else {
        nav->Show(FALSE);
    }
}

void CXTTabCtrlTheme::DrawNavigationButton(CDC*, XT_NAVBTNSTATE*, COLORREF) {}

CXTTabCtrlThemeOfficeXP::CXTTabCtrlThemeOfficeXP()
{
    m_nTheme = xtThemeOfficeXP;
    RefreshMetrics();
}

void CXTTabCtrlThemeOfficeXP::RefreshMetrics()
{
    CXTTabCtrlTheme::RefreshMetrics();
    // The old pens are released first, so each call, for example after a colour change, rebuilds
    // all four from current colours.
    m_penText.DeleteObject();
    m_penHilight.DeleteObject();
    m_penFace.DeleteObject();
    m_penShadow.DeleteObject();
    m_penText.CreatePen(PS_SOLID, 1, Color(COLOR_BTNTEXT));
    m_penHilight.CreatePen(PS_SOLID, 1, Color(COLOR_BTNHIGHLIGHT));
    m_penFace.CreatePen(PS_SOLID, 1, Color(COLOR_BTNFACE));
    m_penShadow.CreatePen(PS_SOLID, 1, Color(COLOR_BTNSHADOW));
    // Used as the inset for tab images.
    m_cxEdge = ::GetSystemMetrics(SM_CXEDGE);
}

void CXTTabCtrlThemeOfficeXP::DrawTabCtrl(CDC* pDC, CXTTabBase* pTab)
{
    CTabCtrl* tab = pTab->GetTabCtrl();
    CRect rcClient;
    tab->GetClientRect(&rcClient);
    // With no tabs nothing is painted apart from the navigation update, and the DC is not saved.
    if (tab->GetItemCount() == 0) {
        UpdateNavigation(pTab);
        return;
    }
    // Restoring the DC afterwards undoes the pens, fonts, colours and background mode set by the
    // drawing below.
    const int saved = pDC->SaveDC();
    CRect rcSelItem(0, 0, 0, 0);
    // With no selection rcSelItem stays empty, and each side's drawing then skips the selected-tab
    // outline.
    if (tab->GetCurSel() >= 0)
        tab->GetItemRect(tab->GetCurSel(), &rcSelItem);
    const DWORD style = tab->GetStyle();
    // TCS_RIGHT and TCS_BOTTOM share a bit, so the vertical flag must be tested first. Vertical
    // with that bit means right, vertical alone means left, and only then does the bit mean
    // bottom.
    if ((style & TCS_VERTICAL) && (style & TCS_RIGHT))
        DrawRightTabs(pDC, pTab, rcClient, rcSelItem);
    else if (style & TCS_VERTICAL)
        DrawLeftTabs(pDC, pTab, rcClient, rcSelItem);
    else if (style & TCS_BOTTOM)
        DrawBottomTabs(pDC, pTab, rcClient, rcSelItem);
    else
        DrawTopTabs(pDC, pTab, rcClient, rcSelItem);
    UpdateNavigation(pTab);
    if (pTab->m_bXPBorder) {
        CRect page;
        pTab->GetChildRect(page);
        // Inflated by one so the frame sits just outside the child area.
        page.InflateRect(1, 1);
        pDC->Draw3dRect(&page, Color(COLOR_BTNSHADOW), Color(COLOR_BTNSHADOW));
    }
    pDC->RestoreDC(saved);
}

void CXTTabCtrlThemeOfficeXP::DrawTabLabels(CDC* pDC, CXTTabBase* pTab, BOOL bVertical)
{
    CTabCtrl* tab = pTab->GetTabCtrl();
    CXTGlobalData* data = XTGetGlobalData();
    CImageList* images = tab->GetImageList();
    const int sel = tab->GetCurSel();
    pDC->SetBkMode(TRANSPARENT);
    for (int i = 0; i < tab->GetItemCount(); ++i) {
        CRect rcItem;
        tab->GetItemRect(i, &rcItem);
        char text[256] = {};
        TCITEM item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        // A tab whose item cannot be read is skipped entirely.
        if (!tab->GetItem(i, &item))
            continue;
        CRect rcText = rcItem;
        int cxImage = 0, cyImage = 0;
        // An image is drawn only when there is a list, the item has an image index and the icon
        // size can be read.
        const BOOL image = images && item.iImage >= 0 && ::ImageList_GetIconSize(images->m_hImageList, &cxImage, &cyImage);
        const BOOL selected = i == sel;
        pDC->SetTextColor(Color(selected ? COLOR_BTNTEXT : 49));
        CFont* font = nullptr;
        if (bVertical)
            font = selected && pTab->m_bBoldFont ? &data->fontVertBold : &data->fontVert;
        else
            font = selected && pTab->m_bBoldFont ? &data->fontBold : &data->font;
        CXTFontSelector select(pDC, font);
        if (!bVertical) {
            if (image) {
                images->Draw(pDC, item.iImage, CPoint(rcItem.left + 2 + m_cxEdge, rcItem.top + m_cxEdge), ILD_TRANSPARENT);
                // The text box starts after the image, so the label centres in the remaining
                // width.
                rcText.left += m_cxEdge + cxImage;
            }
            pDC->DrawText(text, -1, &rcText, kTabTextFormat);
            continue;
        }
        if (image) {
            images->Draw(pDC, item.iImage, CPoint(rcItem.left + m_cxEdge, rcItem.top + m_cxEdge), ILD_TRANSPARENT);
            rcText.top += m_cxEdge + cxImage;
        }
        const CSize size = pDC->GetTextExtent(text, static_cast<int>(std::strlen(text)));
        // Vertical text swaps the extent, with cy as the width and cx as the height. For example,
        // a 20x100 tab with a 60x14 extent gives x = right-3 and y = top+20 for a 14x60 box, and
        // DT_NOCLIP lets the rotated glyphs draw outside it.
        const int x = rcText.right - (rcText.Width() - size.cy + 1) / 2;
        const int y = rcText.top + (rcText.Height() - size.cx + 1) / 2;
        CRect rcDraw(x, y, x + size.cy, y + size.cx);
        pDC->DrawText(text, -1, &rcDraw, DT_SINGLELINE | DT_NOCLIP);
    }
}

void CXTTabCtrlThemeOfficeXP::DrawSeparators(CDC* pDC, CXTTabBase* pTab, BOOL bVertical, int nFrom, int nTo)
{
    CTabCtrl* tab = pTab->GetTabCtrl();
    const int sel = tab->GetCurSel();
    CPen* old = pDC->SelectObject(&m_penShadow);
    for (int i = 0; i < tab->GetItemCount(); ++i) {
        // The selected tab and the one before it get no separator, because their edges are the
        // selected outline. With sel = 2, tabs 1 and 2 are skipped, and with no selection every
        // tab gets one.
        if (i == sel || i == sel - 1)
            continue;
        CRect rc;
        tab->GetItemRect(i, &rc);
        if (bVertical) {
            pDC->MoveTo(rc.left + 2, rc.bottom);
            pDC->LineTo(rc.right - 2, rc.bottom);
        } else {
            // nFrom and nTo shorten the line at top and bottom, and vertical separators ignore
            // them.
            pDC->MoveTo(rc.right, rc.top + nFrom);
            pDC->LineTo(rc.right, rc.bottom - nTo);
        }
    }
    pDC->SelectObject(old);
}

void CXTTabCtrlThemeOfficeXP::DrawTopTabs(CDC* pDC, CXTTabBase* pTab, CRect rcClient, CRect rcSelItem)
{
    // The band's bottom is the selected tab's height plus the client top, times the row count. For
    // example, 20 px tabs at top 0 in one row give 20.
    const int yTabs = (rcSelItem.Height() + rcClient.top) * pTab->GetTabCtrl()->GetRowCount();
    CRect band = rcClient;
    band.bottom = yTabs;
    pDC->FillSolidRect(&band, Color(48));
    CPen* old = pDC->SelectObject(&m_penHilight);
    pDC->MoveTo(band.left, yTabs);
    pDC->LineTo(band.right, yTabs);
    if (!rcSelItem.IsRectEmpty()) {
        // Highlight on the left and top and text colour on the right. The face pen then covers the
        // band line under the tab, so the selected tab joins the page.
        pDC->FillSolidRect(&rcSelItem, Color(COLOR_BTNFACE));
        pDC->MoveTo(rcSelItem.left, yTabs + 1);
        pDC->LineTo(rcSelItem.left, rcSelItem.top);
        pDC->LineTo(rcSelItem.right, rcSelItem.top);
        pDC->SelectObject(&m_penText);
        pDC->MoveTo(rcSelItem.right, yTabs - 1);
        pDC->LineTo(rcSelItem.right, rcSelItem.top - 1);
        pDC->SelectObject(&m_penFace);
        pDC->MoveTo(rcSelItem.left + 1, yTabs);
        pDC->LineTo(rcSelItem.right, yTabs);
    }
    pDC->SelectObject(old);
    DrawTabLabels(pDC, pTab, FALSE);
    DrawSeparators(pDC, pTab, FALSE, 3, 3);
}

void CXTTabCtrlThemeOfficeXP::DrawBottomTabs(CDC* pDC, CXTTabBase* pTab, CRect rcClient, CRect rcSelItem)
{
    CRect band = rcClient;
    band.top = rcSelItem.top;
    pDC->FillSolidRect(&band, Color(48));
    CPen* old = pDC->SelectObject(&m_penText);
    pDC->MoveTo(band.left, band.top);
    pDC->LineTo(band.right, band.top);
    if (!rcSelItem.IsRectEmpty()) {
        // Raised one pixel to cover the band's top line drawn just above.
        rcSelItem.top -= 1;
        pDC->FillSolidRect(&rcSelItem, Color(COLOR_BTNFACE));
        pDC->MoveTo(rcSelItem.right, rcSelItem.top);
        pDC->LineTo(rcSelItem.right, rcSelItem.bottom - 1);
        pDC->LineTo(rcSelItem.left, rcSelItem.bottom - 1);
        pDC->SelectObject(&m_penHilight);
        pDC->MoveTo(rcSelItem.left, rcSelItem.top);
        pDC->LineTo(rcSelItem.left, rcSelItem.bottom - 1);
        pDC->SelectObject(&m_penFace);
        pDC->MoveTo(rcSelItem.left + 1, rcSelItem.bottom - 2);
        pDC->LineTo(rcSelItem.right, rcSelItem.bottom - 2);
    }
    pDC->SelectObject(old);
    DrawTabLabels(pDC, pTab, FALSE);
    DrawSeparators(pDC, pTab, FALSE, 4, 2);
}

void CXTTabCtrlThemeOfficeXP::DrawLeftTabs(CDC* pDC, CXTTabBase* pTab, CRect rcClient, CRect rcSelItem)
{
    CRect band = rcClient;
    // Band up to the selected tab's right edge, with its border drawn as a highlight line.
    band.right = rcSelItem.right;
    pDC->FillSolidRect(&band, Color(48));
    CPen* old = pDC->SelectObject(&m_penHilight);
    pDC->MoveTo(band.right, band.top);
    pDC->LineTo(band.right, band.bottom);
    if (!rcSelItem.IsRectEmpty()) {
        pDC->FillSolidRect(&rcSelItem, Color(COLOR_BTNFACE));
        pDC->MoveTo(rcSelItem.left, rcSelItem.bottom);
        pDC->LineTo(rcSelItem.left, rcSelItem.top);
        pDC->LineTo(rcSelItem.right, rcSelItem.top);
        pDC->SelectObject(&m_penText);
        pDC->MoveTo(rcSelItem.left, rcSelItem.bottom);
        pDC->LineTo(rcSelItem.right, rcSelItem.bottom);
        pDC->SelectObject(&m_penFace);
        pDC->MoveTo(rcSelItem.right, rcSelItem.top + 1);
        pDC->LineTo(rcSelItem.right, rcSelItem.bottom);
    }
    pDC->SelectObject(old);
    DrawTabLabels(pDC, pTab, TRUE);
    DrawSeparators(pDC, pTab, TRUE, 0, 0);
}

void CXTTabCtrlThemeOfficeXP::DrawRightTabs(CDC* pDC, CXTTabBase* pTab, CRect rcClient, CRect rcSelItem)
{
    CRect band = rcClient;
    // Band from the selected tab's left edge, with its border in the text colour.
    band.left = rcSelItem.left;
    pDC->FillSolidRect(&band, Color(48));
    CPen* old = pDC->SelectObject(&m_penText);
    pDC->MoveTo(band.left, band.top);
    pDC->LineTo(band.left, band.bottom);
    if (!rcSelItem.IsRectEmpty()) {
        pDC->FillSolidRect(&rcSelItem, Color(COLOR_BTNFACE));
        pDC->MoveTo(rcSelItem.right, rcSelItem.top);
        pDC->LineTo(rcSelItem.right, rcSelItem.bottom);
        pDC->LineTo(rcSelItem.left, rcSelItem.bottom);
        pDC->SelectObject(&m_penHilight);
        pDC->MoveTo(rcSelItem.left, rcSelItem.top);
        pDC->LineTo(rcSelItem.right, rcSelItem.top);
        pDC->SelectObject(&m_penFace);
        pDC->MoveTo(rcSelItem.left, rcSelItem.top + 1);
        pDC->LineTo(rcSelItem.left, rcSelItem.bottom);
    }
    pDC->SelectObject(old);
    DrawTabLabels(pDC, pTab, TRUE);
    DrawSeparators(pDC, pTab, TRUE, 0, 0);
}

void CXTTabCtrlThemeOfficeXP::DrawNavigationButton(CDC* pDC, XT_NAVBTNSTATE* pButton, COLORREF clrGlyph)
{
    CRect rc = pButton->rc;
    const BOOL disabled = (pButton->dwFlags & XT_NAVBTN_DISABLED) != 0;
    // Disabled buttons get no frame and an unfilled glyph. Pressed buttons look sunken with the
    // glyph moved by 1,1, and hot buttons look raised.
    if (!disabled) {
        if (pButton->dwFlags & XT_NAVBTN_PRESSED) {
            pDC->Draw3dRect(&rc, RGB(0, 0, 0), ::GetSysColor(COLOR_3DLIGHT));
            rc.OffsetRect(1, 1);
        } else if (pButton->dwFlags & XT_NAVBTN_HOT) {
            pDC->Draw3dRect(&rc, ::GetSysColor(COLOR_3DLIGHT), RGB(0, 0, 0));
        }
    }
    CXTPenSelector pen(pDC->m_hDC, clrGlyph);
    CBrush brush;
    HGDIOBJ oldBrush = nullptr;
    if (disabled) {
        oldBrush = pDC->SelectObject(::GetStockObject(NULL_BRUSH));
    } else {
        brush.CreateSolidBrush(clrGlyph);
        oldBrush = pDC->SelectObject(brush.m_hObject);
    }
    if (pButton->dwFlags & XT_NAVBTN_CLOSE) {
        // Each stroke of the cross is a pair of lines one pixel apart, making it two pixels wide.
        pDC->MoveTo(rc.left + 3, rc.top + 3);
        pDC->LineTo(rc.right - 4, rc.bottom - 5);
        pDC->MoveTo(rc.left + 4, rc.top + 3);
        pDC->LineTo(rc.right - 3, rc.bottom - 5);
        pDC->MoveTo(rc.left + 3, rc.bottom - 6);
        pDC->LineTo(rc.right - 4, rc.top + 2);
        pDC->MoveTo(rc.left + 4, rc.bottom - 6);
        pDC->LineTo(rc.right - 3, rc.top + 2);
    } else if (pButton->dwFlags & XT_NAVBTN_LEFT) {
        // A triangle pointing left, 4 px wide and 8 px tall, and the right arrow mirrors it from
        // the left edge.
        const POINT pts[3] = {{rc.right - 5, rc.top + 2}, {rc.right - 9, rc.top + 6}, {rc.right - 5, rc.top + 10}};
        pDC->Polygon(pts, 3);
    } else if (pButton->dwFlags & XT_NAVBTN_RIGHT) {
        const POINT pts[3] = {{rc.left + 4, rc.top + 2}, {rc.left + 8, rc.top + 6}, {rc.left + 4, rc.top + 10}};
        pDC->Polygon(pts, 3);
    }
    // The previous brush is put back before the local brush is destroyed at return.
    pDC->SelectObject(oldBrush);
}
