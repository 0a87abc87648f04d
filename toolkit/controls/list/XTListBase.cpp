/*
 * Adds list-control behaviour through m_pListCtrl: sort state mirrored into the XT header, column
 * helpers, row moves, per-row and sorted-column colors, and column widths saved in the current
 * user's profile as one comma-separated string. Header clicks reach OnNotify, which flips or sets
 * the direction, updates the header and calls SortList. Colors flow from RefreshColors and the
 * Get*Color methods into OnCustomDraw, which picks each cell's colors. They also reach
 * OnPaintList, which paints the background and the sorted column's stripe off screen before the
 * native list draws its rows on top. Many methods first check that the list window exists and do
 * nothing or return a failure value otherwise.
 */
#include "toolkit/controls/list/XTListBase.h"

#include "toolkit/commandbars/services/XTPResourceManager.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "toolkit/controls/common/XTGlobalData.h"
#include "toolkit/controls/header/XTHeaderTheme.h"
#include "toolkit/controls/common/XTMemDC.h"
#include "toolkit/controls/common/XTProfileManager.h"
#include "toolkit/res/ToolkitIds.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Buffer size for row and heading text; longer strings are cut to fit.
constexpr int kTextBuffer = 256;

} // namespace

CXTListBase::CXTListBase()
{
    // Sort colors are derived at construction, so custom draw has values before any color is set.
    RefreshColors();
}

CXTListBase::~CXTListBase()
{
    // Row color records are heap objects owned by the list and freed here.
    RemoveAllRowColors();
}

BOOL CXTListBase::IsReportView() const
{
    // Only report view has a header and columns, so the column features check this first.
    return m_pListCtrl && m_pListCtrl->m_hWnd && (m_pListCtrl->GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
}

CXTHeaderCtrl* CXTListBase::GetXTHeader() const
{
    if (!m_pListCtrl || !m_pListCtrl->m_hWnd)
        return nullptr;
    // The header is the list's child with id 0; only a header already subclassed by a
    // CXTHeaderCtrl object maps to a permanent window of that type, so a plain header gives
    // nullptr.
    return dynamic_cast<CXTHeaderCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(m_pListCtrl->m_hWnd, 0)));
}

void CXTListBase::RefreshColors()
{
    // The widest allowed column is the full-screen width, used as the upper clamp in
    // AutoSizeColumn.
    m_nMaxColWidth = ::GetSystemMetrics(SM_CXFULLSCREEN);
    const COLORREF base =
        m_bListColor && m_clrTextBk != XT_LIST_COLOR_UNSET ? m_clrTextBk : ::GetSysColor(COLOR_WINDOW);
    // The sorted column's shade is the list background with 8 taken from each channel, e.g. a
    // white background gives RGB(247, 247, 247); its text color is the list's text color.
    m_clrSortBk = CXTColorRef(base).Subtract(RGB(8, 8, 8));
    m_clrSortText = m_bListColor && m_clrText != XT_LIST_COLOR_UNSET ? m_clrText : ::GetSysColor(COLOR_WINDOWTEXT);
}

COLORREF CXTListBase::GetListBackColor() const
{
    // The custom color is used only after SetListColors and only while it is not the unset marker;
    // otherwise the system window color is used.
    return m_bListColor && m_clrTextBk != XT_LIST_COLOR_UNSET ? m_clrTextBk : ::GetSysColor(COLOR_WINDOW);
}

COLORREF CXTListBase::GetListTextColor() const
{
    return m_bListColor && m_clrText != XT_LIST_COLOR_UNSET ? m_clrText : ::GetSysColor(COLOR_WINDOWTEXT);
}

COLORREF CXTListBase::GetSortBackColor() const
{
    // Each sort color falls back to the plain list color while it is unset.
    return m_clrSortBk != XT_LIST_COLOR_UNSET ? m_clrSortBk : GetListBackColor();
}

COLORREF CXTListBase::GetSortTextColor() const
{
    return m_clrSortText != XT_LIST_COLOR_UNSET ? m_clrSortText : GetListTextColor();
}

int CXTListBase::SetSortColumn(int nCol, BOOL bAscending)
{
    // The list keeps its own copy of the sort state and passes it on only when the header is an XT
    // header; the previous column is returned.
    const int previous = m_nSortedCol;
    m_nSortedCol = nCol;
    m_bAscending = static_cast<BYTE>(bAscending != FALSE);
    if (CXTHeaderCtrl* header = GetXTHeader())
        header->SetSortColumn(nCol, bAscending);
    return previous;
}

BOOL CXTListBase::SortList(int, BOOL)
{
    // No sorting happens at this level; OnNotify still calls this after every sort click with the
    // new column and direction.
    return TRUE;
}

void CXTListBase::AddExtendedStyle(DWORD dwExStyle)
{
    // Adds bits on top of the current extended style; nothing happens before the window exists.
    if (m_pListCtrl && m_pListCtrl->m_hWnd)
        m_pListCtrl->SetExtendedStyle(GetExtendedStyle() | dwExStyle);
}

DWORD CXTListBase::GetExtendedStyle()
{
    return m_pListCtrl && m_pListCtrl->m_hWnd ? m_pListCtrl->GetExtendedStyle() : 0;
}

BOOL CXTListBase::ModifyExtendedStyle(DWORD dwRemove, DWORD dwAdd)
{
    const DWORD current = GetExtendedStyle();
    // Example: current 0x21, remove 0x01, add 0x01 gives 0x21 again, so no call is made and FALSE
    // is returned.
    const DWORD style = (current & ~dwRemove) | dwAdd;
    if (style == current)
        return FALSE;
    m_pListCtrl->SetExtendedStyle(style);
    return TRUE;
}

BOOL CXTListBase::SubclassHeader(BOOL bBoldFont)
{
    // Works once: a second call, or a list not in report view, returns FALSE without subclassing.
    if (!IsReportView() || m_flatHeader.m_hWnd)
        return FALSE;
    HWND header = ::GetDlgItem(m_pListCtrl->m_hWnd, 0);
    if (!header || !m_flatHeader.SubclassWindow(header))
        return FALSE;
    m_flatHeader.SetFontBold(bBoldFont);
    return TRUE;
}

int CXTListBase::GetColumnCount()
{
    CHeaderCtrl* header = IsReportView() ? m_pListCtrl->GetHeaderCtrl() : nullptr;
    // -1 tells a missing header apart from a report list with zero columns.
    return header ? header->GetItemCount() : -1;
}

int CXTListBase::AddColumn(LPCTSTR lpszColHeading, int nWidth, int nFormat)
{
    const int count = GetColumnCount();
    if (count < 0)
        return -1;
    // A width of -1 copies the last column's width, or, for the first column, measures the heading
    // and adds 12 pixels.
    if (nWidth == -1)
        nWidth = count > 0 ? m_pListCtrl->GetColumnWidth(count - 1)
                           : m_pListCtrl->GetStringWidth(lpszColHeading ? lpszColHeading : "") + 12;
    return m_pListCtrl->InsertColumn(count, lpszColHeading, nFormat, nWidth);
}

BOOL CXTListBase::BuildColumns(int nCols, int* nWidth, LPCTSTR* lpszColHeading)
{
    // Stops at the first failed insert; columns inserted before it stay.
    for (int i = 0; i < nCols; ++i)
        if (m_pListCtrl->InsertColumn(i, lpszColHeading[i], LVCFMT_LEFT, nWidth[i]) == -1)
            return FALSE;
    return TRUE;
}

BOOL CXTListBase::BuildColumns(int nCols, int* nWidth, UINT* nColHeading)
{
    for (int i = 0; i < nCols; ++i) {
        CString heading;
        // Headings come from string resources; the same stop at the first failure applies.
        XTPGetResourceManager()->LoadString(&heading, nColHeading[i]);
        if (m_pListCtrl->InsertColumn(i, heading, LVCFMT_LEFT, nWidth[i]) == -1)
            return FALSE;
    }
    return TRUE;
}

int CXTListBase::HitTestEx(CPoint& point, int* pCol)
{
    // Outside report view there is one column, so any hit reports column 0.
    if (!IsReportView()) {
        const int row = m_pListCtrl->HitTest(point);
        if (pCol)
            *pCol = 0;
        return row;
    }
    CHeaderCtrl* header = m_pListCtrl->GetHeaderCtrl();
    if (!header)
        return -1;
    // Only rows on screen are tested, up to the item count when the last page is short.
    const int top = m_pListCtrl->GetTopIndex();
    const int bottom = std::min(top + m_pListCtrl->GetCountPerPage(), m_pListCtrl->GetItemCount());
    const int columns = header->GetItemCount();
    for (int row = top; row < bottom; ++row) {
        CRect bounds;
        if (!m_pListCtrl->GetItemRect(row, &bounds, LVIR_BOUNDS) || !bounds.PtInRect(point))
            continue;
        // Columns are walked in display order from the row's left edge, which already includes
        // horizontal scrolling; e.g. widths 50 and 80 with order {1, 0} and point.x = 60 land in
        // column 1, which spans 0 to 80.
        int x = bounds.left;
        for (int order = 0; order < columns; ++order) {
            const int column = header->OrderToIndex(order);
            const int width = m_pListCtrl->GetColumnWidth(column);
            if (point.x >= x && point.x < x + width) {
                if (pCol)
                    *pCol = column;
                return row;
            }
            x += width;
        }
        // A point on the row but to the right of the last column is not a hit.
        return -1;
    }
    return -1;
}

int CXTListBase::CopyRow(int nFrom, int nTo)
{
    // The same row, or a negative index, is refused.
    if (nFrom == nTo || nFrom < 0 || nTo < 0)
        return -1;
    char text[kTextBuffer] = {};
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = nFrom;
    item.pszText = text;
    item.cchTextMax = kTextBuffer;
    // Only column 0's label, image and item data are read here; subitems follow below.
    if (!m_pListCtrl->GetItem(&item))
        return -1;
    item.iItem = nTo;
    item.iSubItem = 0;
    const int inserted = m_pListCtrl->InsertItem(&item);
    if (inserted < 0)
        return -1;
    // Inserting at or above the source pushes it down one row: nFrom 5 and nTo 2 insert at 2 and
    // read the rest from row 6.
    const int source = inserted <= nFrom ? nFrom + 1 : nFrom;
    const int columns = GetColumnCount();
    for (int sub = 1; sub < columns; ++sub) {
        const CString value = m_pListCtrl->GetItemText(source, sub);
        // Empty subitems are skipped, since the new row starts with them empty.
        if (!value.IsEmpty())
            m_pListCtrl->SetItemText(inserted, sub, value);
    }
    // Returning the source's current index lets MoveRow delete the right row.
    return source;
}

BOOL CXTListBase::MoveRow(int nFrom, int nTo)
{
    const int source = CopyRow(nFrom, nTo);
    if (source < 0)
        return FALSE;
    // Deleting the old row after the copy finishes the move; with nFrom 5 and nTo 2, row 6 is
    // deleted and the copy stays at 2.
    m_pListCtrl->DeleteItem(source);
    return TRUE;
}

void CXTListBase::SetListColors(COLORREF clrText, COLORREF clrBack)
{
    m_clrText = clrText;
    m_clrTextBk = clrBack;
    // From now on the Get*Color methods use these colors instead of the system colors.
    m_bListColor = TRUE;
    // The sorted column's shade follows the new background at once.
    RefreshColors();
    if (m_pListCtrl && m_pListCtrl->m_hWnd)
        m_pListCtrl->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CXTListBase::SetRowColor(const XT_ROWCOLOR& record)
{
    SetRowColor(record.iItem, record.crText, record.crBack);
}

void CXTListBase::SetRowColor(int iItem, COLORREF crText, COLORREF crBack)
{
    // There is one record per item index: a second call for the same item only updates its colors.
    XT_ROWCOLOR* record = FindRowColor(iItem);
    if (!record) {
        // The list owns the record until RemoveAllRowColors deletes it.
        record = new XT_ROWCOLOR{iItem, crBack, crText};
        m_arRowColors.AddTail(record);
    }
    record->crBack = crBack;
    record->crText = crText;
    if (m_pListCtrl && m_pListCtrl->m_hWnd)
        m_pListCtrl->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CXTListBase::RemoveAllRowColors()
{
    while (!m_arRowColors.IsEmpty())
        delete m_arRowColors.RemoveHead();
}

XT_ROWCOLOR* CXTListBase::FindRowColor(int iItem)
{
    // A linear search where the first record with the index wins; nullptr means the row has no
    // custom color.
    for (POSITION pos = m_arRowColors.GetHeadPosition(); pos;) {
        XT_ROWCOLOR* record = m_arRowColors.GetNext(pos);
        if (record->iItem == iItem)
            return record;
    }
    return nullptr;
}

void CXTListBase::InitializeList()
{
    // The global font is applied only when m_bInitControl is set.
    if (m_bInitControl && m_pListCtrl && m_pListCtrl->m_hWnd)
        m_pListCtrl->SetFont(&XTGetGlobalData()->font, TRUE);
}

void CXTListBase::AutoSizeColumn(int nCol)
{
    if (!IsReportView())
        return;
    CHeaderCtrl* header = m_pListCtrl->GetHeaderCtrl();
    if (!header)
        return;
    // Redraw is off while each column is resized twice, so the intermediate auto-size width never
    // shows.
    m_pListCtrl->SetRedraw(FALSE);
    auto* flat = dynamic_cast<CXTFlatHeaderCtrl*>(CWnd::FromHandlePermanent(header->m_hWnd));
    CXTHeaderTheme* theme = flat ? flat->GetHeaderTheme() : nullptr;
    const BOOL arrow = theme && (theme->GetDrawStyle() & XTTHEME_SORTARROW);
    // A negative nCol sizes every column.
    const int first = nCol < 0 ? 0 : nCol;
    const int last = nCol < 0 ? header->GetItemCount() - 1 : nCol;
    CClientDC dc(header);
    CXTFontSelector select(&dc, header->GetFont());
    for (int col = first; col <= last; ++col) {
        // LVSCW_AUTOSIZE sizes the column to its contents first, and the result is read back to
        // compare with the heading.
        m_pListCtrl->SetColumnWidth(col, LVSCW_AUTOSIZE);
        const int contents = m_pListCtrl->GetColumnWidth(col);
        char text[kTextBuffer] = {};
        HDITEM item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = kTextBuffer;
        header->GetItem(col, &item);
        // The heading needs its text width plus padding: 36 pixels on the sorted column when the
        // header draws an arrow, 12 otherwise; e.g. contents 60 and heading text 40 on the sorted
        // column give 76.
        const int heading = dc.GetTextExtent(text, static_cast<int>(std::strlen(text))).cx +
                            (arrow && col == m_nSortedCol ? 36 : 12);
        int width = std::max(contents, heading);
        // The minimum is applied before the maximum, so m_nMaxColWidth wins when the two conflict.
        width = std::max(width, m_nMinColWidth);
        width = std::min(width, m_nMaxColWidth);
        m_pListCtrl->SetColumnWidth(col, width);
    }
    m_pListCtrl->SetRedraw(TRUE);
    m_pListCtrl->Invalidate();
}

void CXTListBase::AutoSaveColumns(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    m_bAutoSave = TRUE;
    // A missing section or entry name falls back to a string resource.
    if (lpszSection)
        m_strSection = lpszSection;
    else
        XTPGetResourceManager()->LoadString(&m_strSection, XT_IDS_REG_SETTINGS);
    if (lpszEntry)
        m_strEntry = lpszEntry;
    else
        XTPGetResourceManager()->LoadString(&m_strEntry, XT_IDS_REG_COLINFO);
    m_strDefault = lpszDefault ? lpszDefault : "";
    // Stored widths are applied right away.
    LoadColumnWidths();
}

void CXTListBase::SaveColumnWidths()
{
    if (!IsReportView())
        return;
    CString value;
    const int columns = GetColumnCount();
    for (int col = 0; col < columns; ++col) {
        CString width;
        // Every width is followed by a comma, e.g. "100,80," for two columns.
        width.Format("%d,", m_pListCtrl->GetColumnWidth(col));
        value += width;
    }
    CXTProfileManager profile(HKEY_CURRENT_USER);
    profile.WriteProfileString(m_strSection, m_strEntry, value);
}

int CXTListBase::GetStoredColumnWidth(int nCol)
{
    CXTProfileManager profile(HKEY_CURRENT_USER);
    const CString value = profile.GetProfileString(m_strSection, m_strEntry, m_strDefault);
    int start = 0;
    // Skips nCol commas to reach the field; too few commas mean no stored width and give 0.
    for (int field = 0; field < nCol; ++field) {
        const int comma = value.Find(',', start);
        if (comma < 0)
            return 0;
        start = comma + 1;
    }
    const int comma = value.Find(',', start);
    // The last field runs to the end of the string; with "100,80," column 1 reads "80" and column
    // 2 reads an empty field, which gives 0.
    const CString text = comma < 0 ? value.Mid(start) : value.Mid(start, comma - start);
    return text.IsEmpty() ? 0 : std::atoi(text);
}

void CXTListBase::RestoreColumnWidth(int nCol)
{
    // A missing or empty field sets the column to width 0.
    m_pListCtrl->SetColumnWidth(nCol, GetStoredColumnWidth(nCol));
}

void CXTListBase::LoadColumnWidths()
{
    if (!IsReportView())
        return;
    // Nothing stored yet: the columns keep their widths rather than all
    // collapsing to nothing.
    CXTProfileManager profile(HKEY_CURRENT_USER);
    if (profile.GetProfileString(m_strSection, m_strEntry, m_strDefault).IsEmpty())
        return;
    const int columns = GetColumnCount();
    // With a string present every column is restored, and a column past the stored fields gets
    // width 0.
    for (int col = 0; col < columns; ++col)
        RestoreColumnWidth(col);
}

BOOL CXTListBase::OnNotify(WPARAM, NMHDR* pNMHDR, LRESULT* pResult)
{
    CHeaderCtrl* header = m_pListCtrl ? m_pListCtrl->GetHeaderCtrl() : nullptr;
    // Only notifications from this list's own header are handled.
    if (!pNMHDR || !header || pNMHDR->hwndFrom != header->m_hWnd)
        return FALSE;
    auto* nm = reinterpret_cast<NMHEADERA*>(pNMHDR);
    switch (pNMHDR->code) {
    case HDN_BEGINTRACKA:
    case HDN_BEGINTRACKW:
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW:
        // While the header is locked, starting a resize or double-clicking a divider is refused by
        // setting the result to 1 and returning TRUE.
        if (m_bLockHeader) {
            *pResult = 1;
            return TRUE;
        }
        break;
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW: {
        // Sort clicks are handled only when the header is a CXTFlatHeaderCtrl.
        auto* flat = dynamic_cast<CXTFlatHeaderCtrl*>(CWnd::FromHandlePermanent(header->m_hWnd));
        if (!flat)
            break;
        if (nm->iButton == 0) {
            // Left click: the same column flips its direction, and a new column starts ascending.
            m_bAscending = nm->iItem == m_nSortedCol ? static_cast<BYTE>(!m_bAscending) : TRUE;
        } else if (nm->iButton == 1) {
            // Right click takes the direction the header already holds.
            BOOL ascending = TRUE;
            flat->GetSortColumn(&ascending);
            m_bAscending = static_cast<BYTE>(ascending != FALSE);
        } else {
            // Any other button leaves the sort state alone.
            break;
        }
        // The sort state is stored, mirrored into the header and then handed to SortList.
        m_nSortedCol = nm->iItem;
        flat->SetSortColumn(m_nSortedCol, m_bAscending);
        SortList(m_nSortedCol, m_bAscending);
        break;
    }
    case HDN_ITEMCHANGINGA:
    case HDN_ITEMCHANGINGW:
    case HDN_ENDTRACKA:
        // A width change below m_nMinColWidth is raised to it in place, both while an item changes
        // and when a drag ends.
        if (nm->pitem && (nm->pitem->mask & HDI_WIDTH) && nm->pitem->cxy < m_nMinColWidth)
            nm->pitem->cxy = m_nMinColWidth;
        break;
    default:
        break;
    }
    return FALSE;
}

void CXTListBase::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    const DWORD stage = cd->nmcd.dwDrawStage;
    // Both prepaint stages ask for further item notifications; colors are set only at the subitem
    // stage below.
    if (stage == CDDS_PREPAINT || stage == CDDS_ITEMPREPAINT) {
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM))
        return;
    const int item = static_cast<int>(cd->nmcd.dwItemSpec);
    // Priority: a disabled list gives every cell a button-face background, then comes a row color,
    // then the sorted column's shade, then the list colors.
    const BOOL sorted = m_bSortColor && cd->iSubItem == m_nSortedCol;
    XT_ROWCOLOR* record = m_bRowColor ? FindRowColor(item) : nullptr;
    // Selected rows ignore their row color, so they fall through to the sorted or list colors.
    if (record && (m_pListCtrl->GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED))
        record = nullptr;
    if (!m_pListCtrl->IsWindowEnabled()) {
        cd->clrText = ::GetSysColor(COLOR_WINDOWTEXT);
        cd->clrTextBk = ::GetSysColor(COLOR_BTNFACE);
    } else if (record) {
        cd->clrText = record->crText;
        // A colored row in the sorted column blends its background with the sort shade at a weight
        // of 50.
        cd->clrTextBk = sorted ? static_cast<COLORREF>(CXTColorRef(record->crBack).Blend(GetSortBackColor(), 50))
                               : record->crBack;
    } else if (sorted) {
        cd->clrText = GetSortTextColor();
        cd->clrTextBk = GetSortBackColor();
    } else {
        cd->clrText = GetListTextColor();
        cd->clrTextBk = GetListBackColor();
    }
}

void CXTListBase::OnPaintList()
{
    CPaintDC dc(m_pListCtrl);
    CRect client;
    m_pListCtrl->GetClientRect(&client);
    CHeaderCtrl* header = IsReportView() ? m_pListCtrl->GetHeaderCtrl() : nullptr;
    // The header's area is clipped out so this paint does not cover it.
    if (header && header->m_hWnd && header->IsWindowVisible()) {
        CRect rcHeader;
        header->GetWindowRect(&rcHeader);
        m_pListCtrl->ScreenToClient(&rcHeader);
        dc.ExcludeClipRect(&rcHeader);
    }
    // The memory DC starts filled with this color; a disabled list uses the button face.
    const COLORREF back = m_pListCtrl->IsWindowEnabled() ? GetListBackColor() : ::GetSysColor(COLOR_BTNFACE);
    {
        CXTMemDC memDC(&dc, client, back);
        // The stripe is drawn only when sort coloring is on and the sorted column exists.
        if (m_bSortColor && header && m_nSortedCol >= 0 && m_nSortedCol < header->GetItemCount()) {
            // x starts at minus the horizontal scroll and adds the widths of the columns before
            // the sorted one; e.g. scroll 30 and widths 100 and 80 before column 2 give x = 150.
            int x = -::GetScrollPos(m_pListCtrl->m_hWnd, SB_HORZ);
            for (int col = 0; col < m_nSortedCol; ++col)
                x += m_pListCtrl->GetColumnWidth(col);
            memDC.FillSolidRect(x, client.top, m_pListCtrl->GetColumnWidth(m_nSortedCol), client.Height(),
                                GetSortBackColor());
        }
        // The background is ours: the native list paints its rows only.
        if (m_pListCtrl->GetBkColor() != CLR_NONE)
            m_pListCtrl->SendMessage(LVM_SETBKCOLOR, 0, CLR_NONE);
        // The row paint goes into the memory DC handed over as WPARAM, not into the paint DC.
        m_pListCtrl->DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memDC.m_hDC), 0);
    }
    // The header was clipped out of this paint, so it is repainted here, after the memory DC's
    // scope has ended.
    if (header && header->m_hWnd) {
        header->Invalidate();
        header->UpdateWindow();
    }
}
