/*
 * Implements a report-style list control as a window procedure over a per-window ListView record.
 * Rows live in `rows`; in owner-data mode only one state word per row is kept in `ownerStates`,
 * and text and images are fetched from the parent through display-info notices. Columns mirror the
 * items of a child header window, which owns their widths, text and display order; geometry
 * helpers derive every row, cell and icon rectangle from the header, the row height, `top` and
 * `scrollX`. State changes go through ChangeState, which tells the parent before and after. Mouse
 * and keyboard handlers build selection on top of ChangeState, and Paint draws through the
 * parent's custom-draw replies.
 */
#include "platform/controls/ListView.h"

#include "platform/controls/Control.h"

#include "platform/controls/ListViewScroll.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/ImageList.h"
#include "platform/win/User.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tavrin::controls {
namespace {

// Size of the stack buffers used when asking the parent or the header for text; longer text comes
// back cut to this many bytes, terminator included.
constexpr int kTextBuffer = 260;
// Horizontal padding in pixels on each side of a cell's text; AutoWidth adds it twice to a
// measured width.
constexpr int kCellMargin = 6;

// One row of a list that stores its own data. `texts` and `callback` always have the same length,
// since SetRowText grows them together.
struct Row {
    std::vector<std::string> texts; // by sub-item
    std::vector<bool> callback;     // by sub-item: text asked of the parent
    // Small image list index, or I_IMAGECALLBACK to ask the parent each time it is drawn or read.
    int image = 0;
    LPARAM lParam = 0;
    // LVIS_* bits; the focused bit is kept on at most the row in `ListView::focus` by ChangeState.
    UINT state = 0;
};

// Per-column data the header does not hold; indexed like the header items, so inserts and deletes
// must touch both together.
struct Column {
    // Which sub-item's text this column shows; defaults to the column's insert position.
    int subItem = 0;
    int image = 0;
    int fmt = LVCFMT_LEFT;
};

// Per-window state, created by ControlProc for each list window and reached through Handle.
struct ListView {
    explicit ListView(HWND window) : hwnd(window) {}
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    HWND hwnd = nullptr;
    // Child header window made in WM_CREATE; column widths, captions and display order are read
    // back from it rather than stored here.
    HWND header = nullptr;
    std::vector<Row> rows;         // without owner data
    std::vector<UINT> ownerStates; // with owner data: one state per row
    std::vector<Column> columns;
    DWORD exStyle = 0;
    HFONT font = nullptr;
    // Indexed by LVSIL_NORMAL, LVSIL_SMALL and LVSIL_STATE; only the small list is drawn and
    // measured.
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
    COLORREF bk = 0, text = 0, textBk = 0;
    // Whether bk, text and textBk were set by message; unset colours fall back to system colours.
    bool colorsSet[3] = {false, false, false};
    // Index of the first row shown under the header; kept within 0..MaxTop by ScrollTo and the
    // resize and delete paths.
    int top = 0;
    // Horizontal scroll offset in pixels, subtracted from every header-based x position.
    int scrollX = 0;
    // Row holding LVIS_FOCUSED, or -1.
    int focus = -1;
    // Selection anchor for shift-extended ranges, or -1; shifted along with inserts and deletes.
    int mark = -1;
    bool redraw = true;
    // Row under the last button press (from the plain hit test), or -1; with pressPoint and
    // pressRight it lets mouse moves start a drag and button releases report the click.
    int pressItem = -1;
    POINT pressPoint{0, 0};
    bool pressRight = false;
    // Set once a drag notice has gone out, so the release sends no click.
    bool dragSent = false;
    // Re-entry guard for UpdateScrollBars.
    bool updatingBars = false;
};

// The owner-data style decides which store Count, RawState and SetRawState use.
bool OwnerData(const ListView& lv)
{
    return (Style(lv) & LVS_OWNERDATA) != 0;
}

int Count(const ListView& lv)
{
    // Owner data counts the state vector, sized by LVM_SETITEMCOUNT; otherwise the row vector.
    return static_cast<int>(OwnerData(lv) ? lv.ownerStates.size() : lv.rows.size());
}

bool Valid(const ListView& lv, int i)
{
    return i >= 0 && i < Count(lv);
}

// Callers check Valid first; the index is not checked here.
UINT RawState(const ListView& lv, int i)
{
    return OwnerData(lv) ? lv.ownerStates[static_cast<size_t>(i)] : lv.rows[static_cast<size_t>(i)].state;
}

void SetRawState(ListView& lv, int i, UINT state)
{
    if (OwnerData(lv))
        lv.ownerStates[static_cast<size_t>(i)] = state;
    else
        lv.rows[static_cast<size_t>(i)].state = state;
}

void Invalidate(ListView& lv, const RECT* rect = nullptr)
{
    // With WM_SETREDRAW off, repaints are dropped; turning it back on invalidates the whole
    // window.
    if (lv.redraw)
        InvalidateRect(lv.hwnd, rect, TRUE);
}

int RowHeight(const ListView& lv)
{
    // Line height plus 4 pixels, raised to icon height plus 1 when a small image list is set: a
    // 16-pixel line gives 20, and 24-pixel icons raise it to 25.
    int h = FontLineHeight(lv.font) + 4;
    int cx = 0, cy = 0;
    if (lv.images[LVSIL_SMALL] && ImageList_GetIconSize(lv.images[LVSIL_SMALL], &cx, &cy))
        h = std::max(h, cy + 1);
    return h;
}

int HeaderHeight(const ListView& lv)
{
    // A hidden header takes no room, so rows start at the client top.
    if (!ShownByStyle(lv.header))
        return 0;
    RECT rc;
    GetWindowRect(lv.header, &rc);
    return rc.bottom - rc.top;
}

RECT Client(const ListView& lv)
{
    RECT rc;
    GetClientRect(lv.hwnd, &rc);
    return rc;
}

int CountPerPage(const ListView& lv)
{
    const RECT rc = Client(lv);
    // Whole rows only: a 200-pixel client with a 20-pixel header and 18-pixel rows gives 180 / 18
    // = 10. A client shorter than the header gives 0.
    return std::max(0, (rc.bottom - HeaderHeight(lv)) / RowHeight(lv));
}

int ColumnCount(const ListView& lv)
{
    return static_cast<int>(lv.columns.size());
}

int ColumnWidth(const ListView& lv, int column)
{
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    // A column the header does not know, or a failed call, counts as zero width.
    if (!SendMessageA(lv.header, HDM_GETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
        return 0;
    return item.cxy;
}

int TotalWidth(const ListView& lv)
{
    int total = 0;
    // Sum of all header item widths, i.e. the scrollable content width.
    for (int c = 0; c < ColumnCount(lv); ++c)
        total += ColumnWidth(lv, c);
    return total;
}

// Columns in display order.
std::vector<int> DisplayOrder(const ListView& lv)
{
    // Sized to the column count because HDM_GETORDERARRAY fills exactly that many entries with
    // column indices.
    std::vector<int> order(lv.columns.size());
    if (!order.empty())
        SendMessageA(lv.header, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
    return order;
}

// Left and right of a column in client coordinates.
RECT ColumnSpan(const ListView& lv, int column)
{
    RECT rc{};
    // The header window is itself shifted left by scrollX in LayoutHeader; subtracting scrollX
    // again puts the span in list client coordinates. Only left and right are filled.
    SendMessageA(lv.header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&rc));
    return RECT{rc.left - lv.scrollX, 0, rc.right - lv.scrollX, 0};
}

RECT RowRect(const ListView& lv, int i)
{
    const int h = RowHeight(lv);
    // Rows above `top` get negative offsets, so the rectangle can lie above the client area;
    // callers use that to test visibility.
    const int y = HeaderHeight(lv) + (i - lv.top) * h;
    // Spans the columns' total width, not the client width.
    return RECT{-lv.scrollX, y, -lv.scrollX + TotalWidth(lv), y + h};
}

int IconWidth(const ListView& lv)
{
    int cx = 0, cy = 0;
    if (lv.images[LVSIL_SMALL] && ImageList_GetIconSize(lv.images[LVSIL_SMALL], &cx, &cy))
        return cx + 2;
    return 0;
}

// The column's horizontal span crossed with the row's vertical span.
RECT CellRect(const ListView& lv, int i, int column)
{
    const RECT row = RowRect(lv, i);
    const RECT span = ColumnSpan(lv, column);
    return RECT{span.left, row.top, span.right, row.bottom};
}

RECT IconRect(const ListView& lv, int i)
{
    RECT rc = CellRect(lv, i, 0);
    // Both icon and label are clamped to the column-0 cell, so a column narrower than the icon
    // gives an icon rect of the cell and an empty label at its right edge.
    rc.right = std::min<LONG>(rc.right, rc.left + IconWidth(lv));
    return rc;
}

RECT LabelRect(const ListView& lv, int i)
{
    RECT rc = CellRect(lv, i, 0);
    rc.left = std::min<LONG>(rc.right, rc.left + IconWidth(lv));
    return rc;
}

void UpdateScrollBars(ListView& lv)
{
    // A bar that comes or goes resizes the client area, which brings us back
    // here: the outer call goes round once more instead.
    if (lv.updatingBars)
        return;
    // The loop stops once the client size stays the same; three passes bound the case where
    // showing one bar forces the other.
    lv.updatingBars = true;
    for (int pass = 0; pass < 3; ++pass) {
        const RECT before = Client(lv);
        // Vertical range is row indices 0..Count-1 with a page of whole visible rows; horizontal
        // range is pixels with a page of the client width.
        SetControlScroll(lv.hwnd, SB_VERT, Count(lv) - 1, CountPerPage(lv), lv.top);
        SetControlScroll(lv.hwnd, SB_HORZ, TotalWidth(lv) - 1, Client(lv).right, lv.scrollX);
        const RECT after = Client(lv);
        if (after.right == before.right && after.bottom == before.bottom)
            break;
    }
    lv.updatingBars = false;
}

void LayoutHeader(ListView& lv)
{
    if (!lv.header)
        return;
    // The header spans the client width from an x moved left by scrollX, widened so its right edge
    // reaches the last column even when the columns are wider than the client.
    RECT rc = Client(lv);
    rc.left -= lv.scrollX;
    rc.right = std::max<LONG>(rc.right, rc.left + TotalWidth(lv));
    WINDOWPOS pos{};
    HDLAYOUT layout{&rc, &pos};
    // HDM_LAYOUT computes the header's position and height into `pos` for the given area.
    SendMessageA(lv.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    // LVS_NOCOLUMNHEADER hides the header window, which makes HeaderHeight return 0.
    const bool hidden = (Style(lv) & LVS_NOCOLUMNHEADER) != 0;
    SetWindowPos(lv.header, nullptr, pos.x, pos.y, pos.cx, pos.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | (hidden ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
}

int MaxTop(const ListView& lv)
{
    // Largest `top` that still fills the page: 25 rows with 10 per page gives 15; fewer rows than
    // a page give 0.
    return std::max(0, Count(lv) - CountPerPage(lv));
}

void ScrollTo(ListView& lv, int top, int x)
{
    top = std::clamp(top, 0, MaxTop(lv));
    // Horizontal offset stops where the last column's right edge meets the client edge: 500 pixels
    // of columns in a 300-pixel client allow 0..200.
    x = std::clamp(x, 0, std::max(0, TotalWidth(lv) - static_cast<int>(Client(lv).right)));
    if (top == lv.top && x == lv.scrollX)
        return;
    // Read before scrollX is overwritten; only horizontal moves need the header repositioned.
    const bool moveHeader = x != lv.scrollX;
    lv.top = top;
    lv.scrollX = x;
    if (moveHeader)
        LayoutHeader(lv);
    // The thumb positions come from top and scrollX, so the bars are refreshed after they change.
    UpdateScrollBars(lv);
    Invalidate(lv);
}

bool EnsureVisible(ListView& lv, int i, bool partialOk)
{
    if (!Valid(lv, i))
        return false;
    // At least one row counts as a page, so a client shorter than one row still scrolls to the
    // row.
    const int page = std::max(1, CountPerPage(lv));
    if (i < lv.top)
        ScrollTo(lv, i, lv.scrollX);
    else if (i >= lv.top + page) {
        const RECT row = RowRect(lv, i);
        // The row just below the last whole row counts as partly shown when its top is inside the
        // client. With top 0 and page 10, row 10 may stay put when partialOk; row 15 scrolls to
        // top 6 so that it is the last whole row.
        const bool partlyShown = row.top < Client(lv).bottom && i == lv.top + page;
        if (!(partialOk && partlyShown))
            ScrollTo(lv, i - page + 1, lv.scrollX);
    }
    return true;
}

LRESULT NotifyItem(ListView& lv, UINT code, int item, int subItem, UINT newState, UINT oldState, UINT changed,
                   POINT pt = POINT{0, 0})
{
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = subItem;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.ptAction = pt;
    // Only rows that are stored carry an lParam; owner-data rows and item -1 send 0.
    if (item >= 0 && !OwnerData(lv) && Valid(lv, item))
        nm.lParam = lv.rows[static_cast<size_t>(item)].lParam;
    // The parent's reply is returned; LVN_ITEMCHANGING treats non-zero as a refusal.
    return SendNotify(lv.hwnd, code, &nm.hdr);
}

void InvalidateRow(ListView& lv, int i)
{
    if (!Valid(lv, i))
        return;
    RECT rc = RowRect(lv, i);
    // Widened to the whole client width so drawing beyond the last column, such as gridlines, is
    // also repainted.
    rc.left = 0;
    rc.right = Client(lv).right;
    Invalidate(lv, &rc);
}

// Changes the state bits of one row (or every row for -1); the parent hears
// of it before and after. Returns false when refused.
bool ChangeState(ListView& lv, int i, UINT state, UINT mask)
{
    // Bits outside the mask are dropped, so callers may pass a full state word.
    state &= mask;
    if (i == -1) {
        // Owner-data lists send no changing notice and so cannot be refused; the whole-list change
        // is a single notice with item -1.
        if (!OwnerData(lv) && NotifyItem(lv, LVN_ITEMCHANGING, -1, 0, state, 0, LVIF_STATE))
            return false;
        const bool single = (Style(lv) & LVS_SINGLESEL) != 0;
        for (int r = 0; r < Count(lv); ++r) {
            // Applied to every row without per-row notices; only the one changed notice below
            // reports it.
            UINT newState = (RawState(lv, r) & ~mask) | state;
            // One selected row at most in a single-selection list.
            if (single && (state & LVIS_SELECTED) && r != 0)
                newState &= ~static_cast<UINT>(LVIS_SELECTED);
            SetRawState(lv, r, newState);
        }
        // Setting focus on all rows gives it to row 0; clearing it leaves no focused row.
        if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
            lv.focus = Count(lv) > 0 ? 0 : -1;
        else if (mask & LVIS_FOCUSED)
            lv.focus = -1;
        // Row 0 keeps the focus bit and every later row loses it, so at most one row stays
        // focused.
        if ((mask & LVIS_FOCUSED) && lv.focus >= 0)
            for (int r = 1; r < Count(lv); ++r)
                SetRawState(lv, r, RawState(lv, r) & ~static_cast<UINT>(LVIS_FOCUSED));
        NotifyItem(lv, LVN_ITEMCHANGED, -1, 0, state, 0, LVIF_STATE);
        Invalidate(lv);
        return true;
    }
    if (!Valid(lv, i))
        return false;
    const UINT old = RawState(lv, i);
    const UINT next = (old & ~mask) | state;
    // Nothing changes, so no notice is sent, and the call still counts as done.
    if (next == old)
        return true;
    if (!OwnerData(lv) && NotifyItem(lv, LVN_ITEMCHANGING, i, 0, next, old, LVIF_STATE))
        return false;
    // The parent may delete rows while handling the changing notice, so the index is checked
    // again.
    if (!Valid(lv, i))
        return false;
    // The focus and, in a single-selection list, the selection belong to one row.
    if ((next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
        // The previous focus is cleared after `focus` already points at i, which keeps the nested
        // call from clearing `focus` through the check near the end.
        const int previous = lv.focus;
        lv.focus = i;
        if (previous != i && Valid(lv, previous))
            ChangeState(lv, previous, 0, LVIS_FOCUSED);
    }
    // Each other selected row is cleared through its own ChangeState call, so each gets its own
    // notices.
    if ((next & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (Style(lv) & LVS_SINGLESEL))
        for (int r = 0; r < Count(lv); ++r)
            if (r != i && (RawState(lv, r) & LVIS_SELECTED))
                ChangeState(lv, r, 0, LVIS_SELECTED);
    if (!Valid(lv, i))
        return false;
    // State is read again because the nested changes and their notices may have altered row i; the
    // new state is built from that fresh value.
    const UINT before = RawState(lv, i);
    const UINT after = (before & ~mask) | state;
    SetRawState(lv, i, after);
    // Dropping focus from the focused row leaves the list with none.
    if (!(after & LVIS_FOCUSED) && lv.focus == i)
        lv.focus = -1;
    NotifyItem(lv, LVN_ITEMCHANGED, i, 0, after, before, LVIF_STATE);
    InvalidateRow(lv, i);
    return true;
}

void SelectOnly(ListView& lv, int keep)
{
    // Pass -1 to clear every selection; each deselected row gets its own notices.
    for (int r = 0; r < Count(lv); ++r)
        if (r != keep && (RawState(lv, r) & LVIS_SELECTED))
            ChangeState(lv, r, 0, LVIS_SELECTED);
}

void SelectRange(ListView& lv, int from, int to, bool keepOthers)
{
    // Inclusive range in either direction: from 7 to 3 selects rows 3 through 7.
    const int lo = std::min(from, to), hi = std::max(from, to);
    for (int r = 0; r < Count(lv); ++r) {
        if (r >= lo && r <= hi)
            ChangeState(lv, r, LVIS_SELECTED, LVIS_SELECTED);
        else if (!keepOthers && (RawState(lv, r) & LVIS_SELECTED))
            ChangeState(lv, r, 0, LVIS_SELECTED);
    }
}

// Asks the parent for what the list does not keep. `text` is the caller's
// buffer; what the parent hands back is cut to size at a character boundary.
void AskDisplayInfo(ListView& lv, int item, int subItem, UINT mask, char* text, int size, int* image)
{
    NMLVDISPINFOA disp{};
    disp.item.mask = mask;
    disp.item.iItem = item;
    disp.item.iSubItem = subItem;
    disp.item.pszText = text;
    disp.item.cchTextMax = size;
    // Stored rows pass their lParam so the parent can identify the row.
    if (!OwnerData(lv) && Valid(lv, item))
        disp.item.lParam = lv.rows[static_cast<size_t>(item)].lParam;
    if ((mask & LVIF_TEXT) && text && size > 0)
        text[0] = 0;
    SendNotify(lv.hwnd, LVN_GETDISPINFOA, &disp.hdr);
    if (mask & LVIF_TEXT)
        FinishDisplayText(text, size, disp.item.pszText);
    if ((mask & LVIF_IMAGE) && image)
        *image = disp.item.iImage;
}

std::string ItemText(ListView& lv, int item, int subItem)
{
    if (!Valid(lv, item))
        return {};
    if (!OwnerData(lv)) {
        const Row& row = lv.rows[static_cast<size_t>(item)];
        const size_t s = static_cast<size_t>(subItem);
        // A sub-item never set has no text.
        if (s >= row.texts.size())
            return {};
        // Owner-data rows and callback sub-items skip this and ask the parent each time.
        if (!row.callback[s])
            return row.texts[s];
    }
    char buffer[kTextBuffer];
    AskDisplayInfo(lv, item, subItem, LVIF_TEXT, buffer, kTextBuffer, nullptr);
    // The buffer holds whatever AskDisplayInfo left, at most kTextBuffer bytes.
    return buffer;
}

int ItemImage(ListView& lv, int item)
{
    if (!OwnerData(lv)) {
        const Row& row = lv.rows[static_cast<size_t>(item)];
        // Stored images are returned as they are; I_IMAGECALLBACK and owner-data rows ask the
        // parent.
        if (row.image != I_IMAGECALLBACK)
            return row.image;
    }
    int image = 0;
    AskDisplayInfo(lv, item, 0, LVIF_IMAGE, nullptr, 0, &image);
    return image;
}

void SetRowText(Row& row, int subItem, const char* text)
{
    const size_t s = static_cast<size_t>(subItem);
    // Grows both vectors together so `callback` can be indexed wherever `texts` can; gaps are
    // empty, non-callback sub-items.
    if (row.texts.size() <= s) {
        row.texts.resize(s + 1);
        row.callback.resize(s + 1, false);
    }
    // The callback marker is compared as a pointer and stored only as the flag, with empty text; a
    // null text also stores an empty string.
    row.callback[s] = text == LPSTR_TEXTCALLBACKA;
    row.texts[s] = (text && text != LPSTR_TEXTCALLBACKA) ? text : "";
}

COLORREF BkColour(const ListView& lv)
{
    // The fallback is read each call, so a change to the system colours shows without a message to
    // the list.
    return lv.colorsSet[0] ? lv.bk : GetSysColor(COLOR_WINDOW);
}

COLORREF TextColour(const ListView& lv)
{
    return lv.colorsSet[1] ? lv.text : GetSysColor(COLOR_WINDOWTEXT);
}

COLORREF TextBkColour(const ListView& lv)
{
    // Text background defaults to the list background, not a system colour.
    return lv.colorsSet[2] ? lv.textBk : BkColour(lv);
}

LRESULT CustomDraw(ListView& lv, NMLVCUSTOMDRAW& cd, DWORD stage, HDC hdc, const RECT& rc, int item, int subItem,
                   UINT itemState)
{
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = hdc;
    cd.nmcd.rc = rc;
    // Item -1, used for the whole-control stages, is sent as item 0.
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item < 0 ? 0 : item);
    cd.nmcd.uItemState = itemState;
    // The shared struct is filled per stage, so fields the parent changed in one stage are
    // overwritten in the next; the colour fields are left as the caller set them.
    cd.nmcd.lItemlParam = (!OwnerData(lv) && Valid(lv, item)) ? lv.rows[static_cast<size_t>(item)].lParam : 0;
    cd.iSubItem = subItem;
    return SendNotify(lv.hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
}

void DrawCell(ListView& lv, HDC hdc, int item, int column, bool selectedLook, const NMLVCUSTOMDRAW& cd)
{
    // `column` is a header index; the column's subItem picks the text.
    const Column& col = lv.columns[static_cast<size_t>(column)];
    RECT cell = CellRect(lv, item, column);
    const bool fullRow = (lv.exStyle & LVS_EX_FULLROWSELECT) != 0;
    RECT textRect = cell;
    if (column == 0) {
        const int iconWidth = IconWidth(lv);
        // Only column 0 gets an icon, centred vertically and inset 2 pixels from the cell's left
        // edge.
        if (iconWidth && lv.images[LVSIL_SMALL]) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(lv.images[LVSIL_SMALL], &cx, &cy);
            ImageList_Draw(lv.images[LVSIL_SMALL], ItemImage(lv, item), hdc, cell.left + 2,
                           cell.top + (cell.bottom - cell.top - cy) / 2, ILD_TRANSPARENT);
        }
        // Text and highlight in column 0 start after the icon, so the icon is never covered by the
        // selection fill.
        textRect.left += iconWidth;
    }
    // Without full-row selection only the first column shows the selected look.
    const bool highlight = selectedLook && (fullRow || column == 0);
    RECT back = textRect;
    if (highlight) {
        const bool focused = GetFocus() == lv.hwnd;
        // Highlight colours when the list has keyboard focus; a button-face fill with normal text
        // otherwise, used when LVS_SHOWSELALWAYS lets selection show without focus.
        FillSolid(hdc, back, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        SetTextColor(hdc, GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    } else {
        // The body is already filled with the background colour, so the cell is filled only when
        // custom draw asked for a different one.
        if (cd.clrTextBk != CLR_NONE && cd.clrTextBk != BkColour(lv))
            FillSolid(hdc, back, cd.clrTextBk);
        SetTextColor(hdc, cd.clrText);
    }
    const std::string text = ItemText(lv, item, col.subItem);
    if (text.empty())
        return;
    // Column 0 text sits 2 pixels after the icon; other columns get the full margin on the left.
    // Every column keeps the margin on the right.
    RECT inner{textRect.left + (column == 0 ? 2 : kCellMargin), textRect.top, textRect.right - kCellMargin,
               textRect.bottom};
    // Cells narrower than their margins draw no text.
    if (inner.right <= inner.left)
        return;
    // One line, centred vertically, cut with an ellipsis; DT_NOPREFIX keeps '&' from being drawn
    // as an underline.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT)
        format |= DT_RIGHT;
    else if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER)
        format |= DT_CENTER;
    DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &inner, format);
}

void Paint(ListView& lv, HDC hdc)
{
    const RECT client = Client(lv);
    const int headerHeight = HeaderHeight(lv);
    const int saved = SaveDC(hdc);
    // Clips out the header strip so rows scrolled partly under it are not drawn over it.
    ExcludeClipRect(hdc, 0, 0, client.right, headerHeight);
    NMLVCUSTOMDRAW cd{};
    const LRESULT global = CustomDraw(lv, cd, CDDS_PREPAINT, hdc, client, -1, 0, 0);
    // The parent drew everything itself; the DC is restored and nothing else is drawn.
    if (global & CDRF_SKIPDEFAULT) {
        RestoreDC(hdc, saved);
        return;
    }
    RECT body{0, headerHeight, client.right, client.bottom};
    // The whole body is filled here, which is why WM_ERASEBKGND does nothing.
    if (BkColour(lv) != CLR_NONE)
        FillSolid(hdc, body, BkColour(lv));
    SelectObject(hdc, ControlFont(lv.font));
    SetBkMode(hdc, TRANSPARENT);
    const int rowHeight = RowHeight(lv);
    // One row past the page is drawn so a partly visible bottom row appears; capped at the row
    // count.
    const int last = std::min(Count(lv), lv.top + CountPerPage(lv) + 1);
    // Selection is shown while focused, or always with LVS_SHOWSELALWAYS.
    const bool showSelection = GetFocus() == lv.hwnd || (Style(lv) & LVS_SHOWSELALWAYS);
    for (int i = lv.top; i < last; ++i) {
        const UINT state = RawState(lv, i);
        UINT itemState = 0;
        if (state & LVIS_SELECTED)
            itemState |= CDIS_SELECTED;
        if (state & LVIS_FOCUSED)
            itemState |= CDIS_FOCUS;
        const RECT row = RowRect(lv, i);
        // Each row gets its own saved DC, so changes the parent makes in item custom draw do not
        // leak to later rows.
        const int rowSaved = SaveDC(hdc);
        cd.clrText = TextColour(lv);
        cd.clrTextBk = TextBkColour(lv);
        LRESULT itemResult = CDRF_DODEFAULT;
        if (global & CDRF_NOTIFYITEMDRAW)
            itemResult = CustomDraw(lv, cd, CDDS_ITEMPREPAINT, hdc, row, i, 0, itemState);
        if (!(itemResult & CDRF_SKIPDEFAULT)) {
            const bool selectedLook = (state & LVIS_SELECTED) && showSelection;
            // Row colours as the item stage left them; each sub-item starts from these, not from
            // an earlier sub-item's changes.
            const COLORREF rowText = cd.clrText, rowBk = cd.clrTextBk;
            // Cells are drawn in header display order.
            for (int column : DisplayOrder(lv)) {
                NMLVCUSTOMDRAW sub = cd;
                sub.clrText = rowText;
                sub.clrTextBk = rowBk;
                const int subSaved = SaveDC(hdc);
                LRESULT subResult = CDRF_DODEFAULT;
                if (itemResult & CDRF_NOTIFYSUBITEMDRAW)
                    subResult = CustomDraw(lv, sub, CDDS_ITEMPREPAINT | CDDS_SUBITEM, hdc,
                                           CellRect(lv, i, column), i, lv.columns[static_cast<size_t>(column)].subItem,
                                           itemState);
                if (!(subResult & CDRF_SKIPDEFAULT))
                    DrawCell(lv, hdc, i, column, selectedLook, sub);
                RestoreDC(hdc, subSaved);
            }
            // The focus rectangle appears only while the list itself has keyboard focus; it covers
            // the row with full-row selection and the label otherwise.
            if ((state & LVIS_FOCUSED) && GetFocus() == lv.hwnd) {
                RECT focusRect = (lv.exStyle & LVS_EX_FULLROWSELECT) ? row : LabelRect(lv, i);
                DrawFocusRect(hdc, &focusRect);
            }
        }
        // Post-paint is sent even when the item's default drawing was skipped.
        if (itemResult & CDRF_NOTIFYPOSTPAINT)
            CustomDraw(lv, cd, CDDS_ITEMPOSTPAINT, hdc, row, i, 0, itemState);
        RestoreDC(hdc, rowSaved);
        // Selects the control font again for the next row.
        SelectObject(hdc, ControlFont(lv.font));
    }
    if (lv.exStyle & LVS_EX_GRIDLINES) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
        HGDIOBJ oldPen = SelectObject(hdc, pen);
        // Horizontal lines at each row's bottom pixel, continued through the empty area below the
        // last row.
        for (int y = headerHeight + rowHeight - 1; y < client.bottom; y += rowHeight) {
            MoveToEx(hdc, 0, y, nullptr);
            LineTo(hdc, client.right, y);
        }
        for (int column : DisplayOrder(lv)) {
            // Vertical lines at each column's right edge, minus one pixel so the line lies inside
            // the column.
            const int x = ColumnSpan(lv, column).right - 1;
            MoveToEx(hdc, x, headerHeight, nullptr);
            LineTo(hdc, x, client.bottom);
        }
        SelectObject(hdc, oldPen);
        DeleteObject(pen);
    }
    if (global & CDRF_NOTIFYPOSTPAINT)
        CustomDraw(lv, cd, CDDS_POSTPAINT, hdc, client, -1, 0, 0);
    RestoreDC(hdc, saved);
}

// Which row and column a point lies on; the flags as the hit tests report them.
void HitTest(ListView& lv, LVHITTESTINFO* info, bool subItems)
{
    const RECT client = Client(lv);
    const POINT pt = info->pt;
    // Reset first, so every return leaves -1 and known flags.
    info->flags = 0;
    info->iItem = -1;
    info->iSubItem = 0;
    // A point on the header strip is reported as nowhere; a hidden header has no strip.
    if (pt.y < HeaderHeight(lv) && pt.y >= 0 && HeaderHeight(lv) > 0) {
        info->flags = LVHT_NOWHERE;
        return;
    }
    if (pt.y < 0)
        info->flags |= LVHT_ABOVE;
    else if (pt.y >= client.bottom)
        info->flags |= LVHT_BELOW;
    if (pt.x < 0)
        info->flags |= LVHT_TOLEFT;
    else if (pt.x >= client.right)
        info->flags |= LVHT_TORIGHT;
    // Any point outside the client area returns with only its direction flags and no item.
    if (info->flags)
        return;
    // Row index from the vertical offset below the header: top 5, header 20, row height 18 and y
    // 60 give 5 + 40 / 18 = 7.
    const int row = lv.top + (pt.y - HeaderHeight(lv)) / RowHeight(lv);
    int column = -1;
    // The last column whose span holds the point wins.
    for (int c = 0; c < ColumnCount(lv); ++c) {
        const RECT span = ColumnSpan(lv, c);
        if (pt.x >= span.left && pt.x < span.right)
            column = c;
    }
    if (!Valid(lv, row) || column < 0) {
        info->flags = LVHT_NOWHERE;
        return;
    }
    if (column == 0) {
        const RECT icon = IconRect(lv, row);
        // Column 0 splits into icon and label at the icon's right edge; with no icon the whole
        // cell is label.
        info->flags = (pt.x < icon.right && icon.right > icon.left) ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    } else if (subItems || (lv.exStyle & LVS_EX_FULLROWSELECT)) {
        info->flags = LVHT_ONITEMLABEL;
    } else {
        info->flags = LVHT_NOWHERE;
        return;
    }
    info->iItem = row;
    // A plain hit test always reports sub-item 0, whatever column was hit.
    info->iSubItem = subItems ? column : 0;
}

// Modifier keys as the LVKF_* flags of activation notices.
UINT KeyFlags()
{
    UINT flags = 0;
    if (KeyDown(VK_CONTROL))
        flags |= LVKF_CONTROL;
    if (KeyDown(VK_SHIFT))
        flags |= LVKF_SHIFT;
    if (KeyDown(VK_MENU))
        flags |= LVKF_ALT;
    return flags;
}

LRESULT NotifyActivate(ListView& lv, UINT code, const LVHITTESTINFO& hit)
{
    NMITEMACTIVATE nm{};
    nm.iItem = hit.iItem;
    nm.iSubItem = hit.iSubItem;
    nm.ptAction = hit.pt;
    nm.uKeyFlags = KeyFlags();
    // lParam only for stored rows that exist; a click on empty space keeps item -1 and lParam 0.
    if (Valid(lv, hit.iItem) && !OwnerData(lv))
        nm.lParam = lv.rows[static_cast<size_t>(hit.iItem)].lParam;
    return SendNotify(lv.hwnd, code, &nm.hdr);
}

void SelectByClick(ListView& lv, int item, bool shift, bool control)
{
    const bool single = (Style(lv) & LVS_SINGLESEL) != 0;
    // A click on no row clears the selection unless shift or control is held.
    if (item < 0) {
        if (!shift && !control)
            SelectOnly(lv, -1);
        return;
    }
    // Shift extends from the anchor, or from the clicked row when there is no valid anchor, and
    // also keeps other selections when control is down. The anchor itself does not move.
    if (shift && !single) {
        const int anchor = Valid(lv, lv.mark) ? lv.mark : item;
        SelectRange(lv, anchor, item, control);
        ChangeState(lv, item, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (control && !single) {
        // Control toggles the clicked row's selection, gives it the focus and makes it the anchor.
        const bool selected = (RawState(lv, item) & LVIS_SELECTED) != 0;
        ChangeState(lv, item, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        lv.mark = item;
    } else {
        // A plain click, or any click in a single-selection list, leaves only the clicked row
        // selected and focused.
        SelectOnly(lv, item);
        ChangeState(lv, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        lv.mark = item;
    }
}

void MoveByKey(ListView& lv, int target)
{
    // Nothing to move to in an empty list.
    if (Count(lv) == 0)
        return;
    // Keys may ask for rows before the first or past the last; they are pulled back to the ends.
    target = std::clamp(target, 0, Count(lv) - 1);
    const bool shift = KeyDown(VK_SHIFT), control = KeyDown(VK_CONTROL);
    // Shift replaces the selection with the anchor-to-target range.
    if (shift && !(Style(lv) & LVS_SINGLESEL)) {
        const int anchor = Valid(lv, lv.mark) ? lv.mark : target;
        SelectRange(lv, anchor, target, false);
        ChangeState(lv, target, LVIS_FOCUSED, LVIS_FOCUSED);
    } else if (control) {
        ChangeState(lv, target, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        SelectOnly(lv, target);
        ChangeState(lv, target, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        lv.mark = target;
    }
    // The new row is scrolled fully into view.
    EnsureVisible(lv, target, false);
}

void OnKey(ListView& lv, UINT key)
{
    NMLVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(key);
    // The parent hears of every key first, including keys the list then ignores.
    SendNotify(lv.hwnd, LVN_KEYDOWN, &nm.hdr);
    const int page = std::max(1, CountPerPage(lv));
    const int focus = lv.focus;
    switch (key) {
    case VK_UP:
        // With no focused row, both arrows go to row 0.
        MoveByKey(lv, focus < 0 ? 0 : focus - 1);
        break;
    case VK_DOWN:
        MoveByKey(lv, focus < 0 ? 0 : focus + 1);
        break;
    case VK_HOME:
        MoveByKey(lv, 0);
        break;
    case VK_END:
        MoveByKey(lv, Count(lv) - 1);
        break;
    case VK_PRIOR:
        // Page Up goes to the top visible row, or a page further up when the focus is already at
        // or above it: top 10, focus 10 and page 10 give row 1.
        MoveByKey(lv, focus <= lv.top ? focus - page + 1 : lv.top);
        break;
    case VK_NEXT: {
        // Page Down goes to the last whole visible row, or a page further down from there: top 10
        // and page 10 give row 19, and from row 19 it gives 28.
        const int bottom = lv.top + page - 1;
        MoveByKey(lv, focus >= bottom ? focus + page - 1 : bottom);
        break;
    }
    case VK_SPACE:
        // Ctrl+Space toggles the focused row's selection and makes it the anchor; plain Space does
        // nothing.
        if (KeyDown(VK_CONTROL) && Valid(lv, focus)) {
            const bool selected = (RawState(lv, focus) & LVIS_SELECTED) != 0;
            ChangeState(lv, focus, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
            lv.mark = focus;
        }
        break;
    case VK_RETURN:
        SendSimpleNotify(lv.hwnd, NM_RETURN);
        break;
    default:
        break;
    }
}

void OnScroll(ListView& lv, bool vertical, WPARAM wParam)
{
    const int code = LOWORD(wParam);
    // Thumb position as reported for the bar the message is about; used only by the thumb codes.
    const int pos = ScrollThumbPosition(lv.hwnd, vertical ? SB_VERT : SB_HORZ, wParam);
    if (vertical) {
        const int page = std::max(1, CountPerPage(lv));
        int top = lv.top;
        switch (code) {
        // Vertical scrolling counts rows; ScrollTo clamps whatever the arithmetic gives.
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: top = pos; break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = MaxTop(lv); break;
        // Codes such as SB_ENDSCROLL change nothing.
        default: return;
        }
        ScrollTo(lv, top, lv.scrollX);
    } else {
        const int width = Client(lv).right;
        int x = lv.scrollX;
        switch (code) {
        // Horizontal lines move 8 pixels and pages a client width.
        case SB_LINELEFT: x -= 8; break;
        case SB_LINERIGHT: x += 8; break;
        case SB_PAGELEFT: x -= width; break;
        case SB_PAGERIGHT: x += width; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: x = pos; break;
        case SB_LEFT: x = 0; break;
        // The total width is past the limit; ScrollTo clamps it to the furthest offset.
        case SB_RIGHT: x = TotalWidth(lv); break;
        default: return;
        }
        ScrollTo(lv, lv.top, x);
    }
}

int AutoWidth(ListView& lv, int column, bool useHeader)
{
    const size_t c = static_cast<size_t>(column);
    int width = 0;
    // Owner data: only the rows on screen are asked for.
    const int first = OwnerData(lv) ? lv.top : 0;
    const int last = OwnerData(lv) ? std::min(Count(lv), lv.top + CountPerPage(lv) + 1) : Count(lv);
    for (int i = first; i < last; ++i)
        width = std::max(width, TextWidth(lv.font, ItemText(lv, i, lv.columns[c].subItem)));
    // Widest text plus both margins, plus the icon in column 0: 80 pixels of text under an
    // 18-pixel icon give 80 + 12 + 18 = 110.
    width += 2 * kCellMargin + (column == 0 ? IconWidth(lv) : 0);
    if (useHeader) {
        char text[kTextBuffer] = "";
        HDITEMA item{};
        item.mask = HDI_TEXT;
        item.pszText = text;
        item.cchTextMax = kTextBuffer;
        SendMessageA(lv.header, HDM_GETITEMA, c, reinterpret_cast<LPARAM>(&item));
        // The caption is measured with both margins and 6 pixels more; the larger of caption and
        // contents wins.
        width = std::max(width, TextWidth(lv.font, text) + 2 * kCellMargin + 6);
        // The last column fills what is left of the client area.
        if (column == ColumnCount(lv) - 1) {
            // The column's left edge in content coordinates, so the fill width does not depend on
            // scrolling.
            const int left = ColumnSpan(lv, column).left + lv.scrollX;
            width = std::max(width, static_cast<int>(Client(lv).right) - left);
        }
    }
    return width;
}

BOOL SetColumnWidth(ListView& lv, int column, int width)
{
    // Out-of-range columns are refused before any measuring.
    if (column < 0 || column >= ColumnCount(lv))
        return FALSE;
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = AutoWidth(lv, column, width == LVSCW_AUTOSIZE_USEHEADER);
    HDITEMA item{};
    item.mask = HDI_WIDTH;
    // Other negative widths are stored as 0.
    item.cxy = std::max(0, width);
    return static_cast<BOOL>(SendMessageA(lv.header, HDM_SETITEMA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)));
}

LRESULT InsertColumn(ListView& lv, int index, const LVCOLUMNA& in)
{
    // Positions past the end append.
    index = std::clamp(index, 0, ColumnCount(lv));
    Column column;
    // Without LVCF_SUBITEM a column shows the sub-item equal to its insert position.
    column.subItem = (in.mask & LVCF_SUBITEM) ? in.iSubItem : index;
    column.fmt = (in.mask & LVCF_FMT) ? in.fmt : LVCFMT_LEFT;
    column.image = (in.mask & LVCF_IMAGE) ? in.iImage : 0;
    HDITEMA item{};
    item.mask = HDI_FORMAT | HDI_WIDTH;
    // Only the justification bits of the column format reach the header item.
    item.fmt = HDF_STRING | (column.fmt & HDF_JUSTIFYMASK);
    item.cxy = (in.mask & LVCF_WIDTH) ? in.cx : 0;
    if ((in.mask & LVCF_TEXT) && in.pszText) {
        item.mask |= HDI_TEXT;
        item.pszText = in.pszText;
    }
    if (in.mask & LVCF_ORDER) {
        item.mask |= HDI_ORDER;
        item.iOrder = in.iOrder;
    }
    const LRESULT at = SendMessageA(lv.header, HDM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    // The header decides the real index; a failure adds nothing to `columns`.
    if (at < 0)
        return -1;
    // Inserted at the header's index so `columns` stays aligned with the header items.
    lv.columns.insert(lv.columns.begin() + at, column);
    LayoutHeader(lv);
    UpdateScrollBars(lv);
    Invalidate(lv);
    return at;
}

BOOL ColumnInfo(ListView& lv, int index, LVCOLUMNA* out)
{
    if (!out || index < 0 || index >= ColumnCount(lv))
        return FALSE;
    const Column& column = lv.columns[static_cast<size_t>(index)];
    HDITEMA item{};
    // Width and order are always read from the header; text only when asked, into the caller's own
    // buffer.
    item.mask = HDI_WIDTH | HDI_ORDER | ((out->mask & LVCF_TEXT) ? HDI_TEXT : 0);
    item.pszText = out->pszText;
    item.cchTextMax = out->cchTextMax;
    // The header call's result is not checked; index is already in range.
    SendMessageA(lv.header, HDM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    if (out->mask & LVCF_FMT)
        out->fmt = column.fmt;
    if (out->mask & LVCF_WIDTH)
        out->cx = item.cxy;
    if (out->mask & LVCF_SUBITEM)
        out->iSubItem = column.subItem;
    if (out->mask & LVCF_IMAGE)
        out->iImage = column.image;
    if (out->mask & LVCF_ORDER)
        out->iOrder = item.iOrder;
    return TRUE;
}

BOOL SetColumn(ListView& lv, int index, const LVCOLUMNA& in)
{
    if (index < 0 || index >= ColumnCount(lv))
        return FALSE;
    Column& column = lv.columns[static_cast<size_t>(index)];
    HDITEMA item{};
    // Format is stored both here and, as header format bits, in the header.
    if (in.mask & LVCF_FMT) {
        column.fmt = in.fmt;
        item.mask |= HDI_FORMAT;
        item.fmt = HDF_STRING | (in.fmt & HDF_JUSTIFYMASK);
    }
    if (in.mask & LVCF_WIDTH) {
        item.mask |= HDI_WIDTH;
        item.cxy = in.cx;
    }
    if ((in.mask & LVCF_TEXT) && in.pszText) {
        item.mask |= HDI_TEXT;
        item.pszText = in.pszText;
    }
    // Sub-item and image are kept only here; the header is not told of them.
    if (in.mask & LVCF_SUBITEM)
        column.subItem = in.iSubItem;
    if (in.mask & LVCF_IMAGE)
        column.image = in.iImage;
    // The header is called only when a field it holds changed.
    if (item.mask)
        SendMessageA(lv.header, HDM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    Invalidate(lv);
    return TRUE;
}

BOOL GetItem(ListView& lv, LVITEMA* out)
{
    if (!out || !Valid(lv, out->iItem))
        return FALSE;
    const int i = out->iItem;
    // Only the bits in stateMask are reported.
    if (out->mask & LVIF_STATE)
        out->state = RawState(lv, i) & out->stateMask;
    if (OwnerData(lv)) {
        // Owner-data lists hold no text, image, param or indent, so the parent is asked once for
        // all requested fields.
        const UINT asked = out->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
        if (asked) {
            NMLVDISPINFOA disp{};
            disp.item = *out;
            disp.item.mask = asked;
            char* buffer = out->pszText;
            const int size = out->cchTextMax;
            // Emptied first, so a parent that writes nothing returns an empty string.
            if ((asked & LVIF_TEXT) && buffer && size > 0)
                buffer[0] = 0;
            SendNotify(lv.hwnd, LVN_GETDISPINFOA, &disp.hdr);
            if (asked & LVIF_TEXT)
                FinishDisplayText(buffer, size, disp.item.pszText);
            if (asked & LVIF_IMAGE)
                out->iImage = disp.item.iImage;
            if (asked & LVIF_PARAM)
                out->lParam = disp.item.lParam;
            if (asked & LVIF_INDENT)
                out->iIndent = disp.item.iIndent;
        }
        return TRUE;
    }
    const Row& row = lv.rows[static_cast<size_t>(i)];
    if (out->mask & LVIF_TEXT) {
        const size_t s = static_cast<size_t>(out->iSubItem);
        // Callback sub-items ask the parent into the caller's buffer; stored text, or an empty
        // string for unset sub-items, is copied in with CopyGbkText.
        if (s < row.callback.size() && row.callback[s])
            AskDisplayInfo(lv, i, out->iSubItem, LVIF_TEXT, out->pszText, out->cchTextMax, nullptr);
        else
            CopyGbkText(s < row.texts.size() ? row.texts[s].c_str() : "", out->pszText, out->cchTextMax);
    }
    if (out->mask & LVIF_IMAGE)
        out->iImage = row.image == I_IMAGECALLBACK ? ItemImage(lv, i) : row.image;
    if (out->mask & LVIF_PARAM)
        out->lParam = row.lParam;
    return TRUE;
}

BOOL SetItem(ListView& lv, const LVITEMA& in)
{
    if (!Valid(lv, in.iItem))
        return FALSE;
    // Owner-data lists store only state; text, image and param there are ignored.
    if (!OwnerData(lv)) {
        Row& row = lv.rows[static_cast<size_t>(in.iItem)];
        if (in.mask & LVIF_TEXT)
            SetRowText(row, in.iSubItem, in.pszText);
        // Image and param belong to the row, so they are taken only for sub-item 0.
        if ((in.mask & LVIF_IMAGE) && in.iSubItem == 0)
            row.image = in.iImage;
        if ((in.mask & LVIF_PARAM) && in.iSubItem == 0)
            row.lParam = in.lParam;
    }
    // A refused state change makes the call return FALSE, though text, image or param already set
    // stay set.
    if (in.mask & LVIF_STATE)
        if (!ChangeState(lv, in.iItem, in.state, in.stateMask))
            return FALSE;
    InvalidateRow(lv, in.iItem);
    return TRUE;
}

LRESULT InsertItem(ListView& lv, const LVITEMA& in)
{
    // Owner-data lists grow only through LVM_SETITEMCOUNT, and items are inserted only at sub-item
    // 0.
    if (OwnerData(lv) || in.iSubItem != 0)
        return -1;
    // Insert positions past the end, or negative, are pulled into 0..Count.
    const int at = std::clamp(in.iItem, 0, Count(lv));
    Row row;
    // Text is stored even when not supplied, so column 0 always exists in `texts`.
    SetRowText(row, 0, (in.mask & LVIF_TEXT) ? in.pszText : "");
    if (in.mask & LVIF_IMAGE)
        row.image = in.iImage;
    if (in.mask & LVIF_PARAM)
        row.lParam = in.lParam;
    lv.rows.insert(lv.rows.begin() + at, row);
    // Focus and anchor at or after the new row shift down one to stay on the same rows.
    if (lv.focus >= at)
        ++lv.focus;
    if (lv.mark >= at)
        ++lv.mark;
    if (in.mask & LVIF_STATE)
        lv.rows[static_cast<size_t>(at)].state = in.state & in.stateMask & ~static_cast<UINT>(LVIS_FOCUSED);
    NotifyItem(lv, LVN_INSERTITEM, at, 0, 0, 0, 0);
    // Focus is given after the insert notice, through ChangeState, so the old focused row is
    // cleared and the parent hears of both.
    if ((in.mask & LVIF_STATE) && (in.state & in.stateMask & LVIS_FOCUSED))
        ChangeState(lv, at, LVIS_FOCUSED, LVIS_FOCUSED);
    UpdateScrollBars(lv);
    Invalidate(lv);
    return at;
}

BOOL DeleteItem(ListView& lv, int i)
{
    if (!Valid(lv, i))
        return FALSE;
    // The parent hears of the row while it still exists; owner-data lists send no notice.
    if (!OwnerData(lv))
        NotifyItem(lv, LVN_DELETEITEM, i, 0, 0, 0, 0);
    // The parent may change the list while handling the notice, so the index is checked again.
    if (!Valid(lv, i))
        return FALSE;
    if (OwnerData(lv))
        lv.ownerStates.erase(lv.ownerStates.begin() + i);
    else
        lv.rows.erase(lv.rows.begin() + i);
    // A deleted focus or anchor is lost; later ones shift up to stay on their rows.
    if (lv.focus == i)
        lv.focus = -1;
    else if (lv.focus > i)
        --lv.focus;
    if (lv.mark == i)
        lv.mark = -1;
    else if (lv.mark > i)
        --lv.mark;
    // Fewer rows may lower the largest valid top.
    lv.top = std::min(lv.top, MaxTop(lv));
    UpdateScrollBars(lv);
    Invalidate(lv);
    return TRUE;
}

BOOL DeleteAll(ListView& lv)
{
    // Notices go out only for stored rows; owner-data states are dropped silently.
    if (!OwnerData(lv) && !lv.rows.empty()) {
        // A parent answering TRUE wants no note per row.
        if (!NotifyItem(lv, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0))
            for (int i = 0; i < Count(lv); ++i)
                NotifyItem(lv, LVN_DELETEITEM, i, 0, 0, 0, 0);
    }
    // Both stores are cleared whatever the mode, and focus, anchor and scroll position reset.
    lv.rows.clear();
    lv.ownerStates.clear();
    lv.focus = lv.mark = -1;
    lv.top = 0;
    UpdateScrollBars(lv);
    Invalidate(lv);
    return TRUE;
}

int NextItem(ListView& lv, int start, UINT flags)
{
    // Only the state flags among the LVNI_* bits are kept; a row matches when it has every one of
    // them.
    const UINT want = flags & (LVNI_SELECTED | LVNI_FOCUSED | LVNI_CUT | LVNI_DROPHILITED);
    auto matches = [&](int i) { return (RawState(lv, i) & want) == want; };
    if (flags & LVNI_ABOVE) {
        // Upward search starts just above `start`.
        for (int i = start - 1; i >= 0; --i)
            if (matches(i))
                return i;
        return -1;
    }
    // A focus-only search is answered from `focus`, which counts when it lies after `start` or
    // when start is negative.
    if (want == LVNI_FOCUSED && !(flags & LVNI_BELOW))
        return (lv.focus > start || start < 0) && Valid(lv, lv.focus) ? lv.focus : -1;
    // Downward search starts at row 0 for a negative start, else after it; with no state flags
    // asked for, the next row matches.
    for (int i = start < 0 ? 0 : start + 1; i < Count(lv); ++i)
        if (matches(i))
            return i;
    return -1;
}

BOOL ItemRect(ListView& lv, int i, RECT* out, bool subItem)
{
    if (!out || !Valid(lv, i))
        return FALSE;
    // The caller passes the LVIR_* code in `left`, and for sub-items the column index in `top`.
    const int code = out->left;
    // Sub-item 0 falls through to the whole-item codes below.
    if (subItem && out->top > 0) {
        const int column = out->top;
        if (column >= ColumnCount(lv))
            return FALSE;
        *out = CellRect(lv, i, column);
        // A sub-item's icon rect is the zero-width left edge of its cell.
        if (code == LVIR_ICON)
            out->right = out->left;
        return TRUE;
    }
    switch (code) {
    case LVIR_BOUNDS:
        *out = RowRect(lv, i);
        break;
    case LVIR_ICON:
        *out = IconRect(lv, i);
        break;
    case LVIR_LABEL:
        *out = LabelRect(lv, i);
        break;
    case LVIR_SELECTBOUNDS:
        *out = (lv.exStyle & LVS_EX_FULLROWSELECT) ? RowRect(lv, i) : CellRect(lv, i, 0);
        break;
    default:
        return FALSE;
    }
    return TRUE;
}

void OnButtonDown(ListView& lv, LPARAM lParam, bool right, bool doubleClick)
{
    LVHITTESTINFO hit{};
    hit.pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // The sub-item hit test is kept for what the notices report; the plain one decides which row a
    // click selects, so without full-row selection a click on other columns selects nothing.
    HitTest(lv, &hit, true);
    const int item = (hit.flags & LVHT_ONITEM) ? hit.iItem : -1;
    LVHITTESTINFO plain{};
    plain.pt = hit.pt;
    HitTest(lv, &plain, false);
    const int selectable = (plain.flags & LVHT_ONITEM) ? plain.iItem : -1;
    // Focus is taken before selection changes, so selection paints in focused colours.
    if (GetFocus() != lv.hwnd)
        SetFocus(lv.hwnd);
    const bool shift = KeyDown(VK_SHIFT), control = KeyDown(VK_CONTROL);
    if (right) {
        // A right click on an unselected row selects only it; on a selected row it moves the focus
        // and keeps the selection; on empty space it clears the selection unless a modifier is
        // held.
        if (selectable >= 0 && !(RawState(lv, selectable) & LVIS_SELECTED))
            SelectByClick(lv, selectable, false, false);
        else if (selectable >= 0)
            ChangeState(lv, selectable, LVIS_FOCUSED, LVIS_FOCUSED);
        else if (!shift && !control)
            SelectOnly(lv, -1);
    } else if (!doubleClick) {
        SelectByClick(lv, selectable, shift, control);
    }
    // The reported item is the sub-item hit's row, or -1 where a plain click would select nothing.
    if (selectable < 0)
        hit.iItem = -1;
    else
        hit.iItem = item;
    if (doubleClick) {
        NotifyActivate(lv, right ? NM_RDBLCLK : NM_DBLCLK, hit);
        return;
    }
    // The press is recorded and the mouse captured so moves can start a drag and the release can
    // report a click.
    lv.pressItem = selectable;
    lv.pressPoint = hit.pt;
    lv.pressRight = right;
    lv.dragSent = false;
    SetCapture(lv.hwnd);
}

void OnButtonUp(ListView& lv, LPARAM lParam, bool right)
{
    // Only the release of the button that started the press counts, and only while capture is
    // still held.
    if (GetCapture() != lv.hwnd || lv.pressRight != right)
        return;
    ReleaseCapture();
    // A drag already went out for this press, so no click follows.
    if (lv.dragSent)
        return;
    LVHITTESTINFO hit{};
    // The click is reported at the press point, not where the button came up.
    hit.pt = lv.pressPoint;
    HitTest(lv, &hit, true);
    // A press on no selectable row reports item -1.
    if (!(hit.flags & LVHT_ONITEM) || lv.pressItem < 0)
        hit.iItem = -1;
    // The parent may take the right click; else the list asks for a context
    // menu at the point of the release.
    if (NotifyActivate(lv, right ? NM_RCLICK : NM_CLICK, hit) || !right)
        return;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // WM_CONTEXTMENU wants screen coordinates.
    ClientToScreen(lv.hwnd, &pt);
    SendMessageA(lv.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(lv.hwnd), MAKELPARAM(pt.x, pt.y));
}

void OnMouseMove(ListView& lv, LPARAM lParam)
{
    // Only a press on a row, while captured and before a drag was sent, can start a drag.
    if (GetCapture() != lv.hwnd || lv.dragSent || lv.pressItem < 0)
        return;
    const int dx = std::abs(GET_X_LPARAM(lParam) - lv.pressPoint.x);
    const int dy = std::abs(GET_Y_LPARAM(lParam) - lv.pressPoint.y);
    // Movement within the system drag distance in both directions is still a click.
    if (dx <= GetSystemMetrics(SM_CXDRAG) && dy <= GetSystemMetrics(SM_CYDRAG))
        return;
    lv.dragSent = true;
    // Capture is released at the start of a drag, which also makes the later release send no
    // click.
    ReleaseCapture();
    NotifyItem(lv, lv.pressRight ? LVN_BEGINRDRAG : LVN_BEGINDRAG, lv.pressItem, 0, 0, 0, 0, lv.pressPoint);
}

LRESULT OnHeaderNotify(ListView& lv, WPARAM wParam, NMHDR* hdr)
{
    // What the header says goes on to the list's parent as it stands.
    HWND parent = GetParent(lv.hwnd);
    // The parent's reply is kept and returned to the header.
    LRESULT answer = parent ? SendMessageA(parent, WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(hdr)) : 0;
    const UINT code = hdr->code;
    // A column resize moves everything right of it, so the header is laid out again and the bars
    // and body refreshed.
    if (code == HDN_ITEMCHANGEDA || code == HDN_ITEMCHANGEDW || code == HDN_TRACKA || code == HDN_TRACKW) {
        LayoutHeader(lv);
        UpdateScrollBars(lv);
        Invalidate(lv);
    } else if (code == HDN_ITEMCLICKA || code == HDN_ITEMCLICKW) {
        const auto* nm = reinterpret_cast<NMHEADERA*>(hdr);
        // A header item click becomes a column click, with the header index in iSubItem and no
        // item.
        NotifyItem(lv, LVN_COLUMNCLICK, -1, nm->iItem, 0, 0, 0);
    } else if ((code == HDN_DIVIDERDBLCLICKA || code == HDN_DIVIDERDBLCLICKW) && !answer) {
        const auto* nm = reinterpret_cast<NMHEADERA*>(hdr);
        SetColumnWidth(lv, nm->iItem, LVSCW_AUTOSIZE);
    }
    return answer;
}

void ApplyHeaderStyle(ListView& lv)
{
    if (!lv.header)
        return;
    LONG style = GetWindowLongA(lv.header, GWL_STYLE);
    // LVS_NOSORTHEADER turns header items into plain captions; otherwise they act as buttons.
    if (Style(lv) & LVS_NOSORTHEADER)
        style &= ~static_cast<LONG>(HDS_BUTTONS);
    else
        style |= HDS_BUTTONS;
    // Laid out again so the header's shown or hidden state follows LVS_NOCOLUMNHEADER.
    SetWindowLongA(lv.header, GWL_STYLE, style);
    LayoutHeader(lv);
}

LRESULT ListView::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    ListView* lv = this;
    switch (message) {
    case WM_CREATE:
        RegisterHeaderClass();
        // The header starts at zero size; ApplyHeaderStyle lays it out against the client area.
        lv->header = CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | HDS_HORZ | HDS_BUTTONS, 0, 0, 0, 0, hwnd, nullptr,
                                     nullptr, nullptr);
        ApplyHeaderStyle(*lv);
        return 0;
    case WM_DESTROY:
        // Stored rows send their delete notices before the window goes.
        if (!OwnerData(*lv) && !lv->rows.empty())
            DeleteAll(*lv);
        break;
    case WM_SIZE:
        LayoutHeader(*lv);
        // A taller client can hold more rows, lowering the largest valid top.
        lv->top = std::min(lv->top, MaxTop(*lv));
        UpdateScrollBars(*lv);
        Invalidate(*lv);
        return 0;
    case WM_STYLECHANGED:
        ApplyHeaderStyle(*lv);
        Invalidate(*lv);
        return 0;
    case WM_SETFONT:
        lv->font = reinterpret_cast<HFONT>(wParam);
        SendMessageA(lv->header, WM_SETFONT, wParam, lParam);
        LayoutHeader(*lv);
        // The low word of lParam asks for a repaint.
        if (LOWORD(lParam))
            Invalidate(*lv);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(lv->font);
    case WM_SETREDRAW:
        lv->redraw = wParam != 0;
        // DefWindowProcA also receives the message; on re-enabling, the bars skipped while drawing
        // was off are refreshed and the window invalidated directly, since Invalidate checks the
        // flag.
        DefWindowProcA(hwnd, message, wParam, lParam);
        if (lv->redraw) {
            UpdateScrollBars(*lv);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the body itself, so erasing here would only flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        // wParam carries the target DC for WM_PRINTCLIENT.
        PaintDc dc(hwnd, wParam);
        Paint(*lv, dc.Get());
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The whole list is repainted because selection colours and the focus rectangle depend on
        // focus.
        Invalidate(*lv);
        SendSimpleNotify(hwnd, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        // Arrow keys and characters are kept from the dialog manager so they reach OnKey.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
        OnKey(*lv, static_cast<UINT>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        OnButtonDown(*lv, lParam, message == WM_RBUTTONDOWN, false);
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        OnButtonDown(*lv, lParam, message == WM_RBUTTONDBLCLK, true);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        OnButtonUp(*lv, lParam, message == WM_RBUTTONUP);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(*lv, lParam);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        OnScroll(*lv, message == WM_VSCROLL, wParam);
        return 0;
    case WM_MOUSEWHEEL: {
        // WheelLines gives the row change for the wheel message; ScrollTo clamps it.
        ScrollTo(*lv, lv->top + WheelLines(lv->hwnd, wParam), lv->scrollX);
        return 0;
    }
    case WM_NOTIFY: {
        NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Only the list's own header is handled; other notices go to the default procedure.
        if (hdr && hdr->hwndFrom == lv->header && lv->header)
            return OnHeaderNotify(*lv, wParam, hdr);
        break;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(lv->header);
    case LVM_GETITEMCOUNT:
        return Count(*lv);
    case LVM_SETITEMCOUNT: {
        // Stored lists accept and ignore the count.
        if (!OwnerData(*lv))
            return TRUE;
        const int count = std::max(0, static_cast<int>(wParam));
        // New rows start with no state bits; rows past the new count lose theirs.
        lv->ownerStates.resize(static_cast<size_t>(count), 0);
        // A focus or anchor past the new end is lost.
        if (lv->focus >= count)
            lv->focus = -1;
        if (lv->mark >= count)
            lv->mark = -1;
        // LVSICF_NOSCROLL keeps the current top even past the new end.
        if (!(lParam & LVSICF_NOSCROLL))
            lv->top = std::min(lv->top, MaxTop(*lv));
        UpdateScrollBars(*lv);
        Invalidate(*lv);
        return TRUE;
    }
    case LVM_INSERTITEMA: {
        const LVITEMA* in = reinterpret_cast<const LVITEMA*>(lParam);
        return in ? InsertItem(*lv, *in) : -1;
    }
    case LVM_DELETEITEM:
        return DeleteItem(*lv, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS:
        return DeleteAll(*lv);
    case LVM_GETITEMA:
        return GetItem(*lv, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMA: {
        const LVITEMA* in = reinterpret_cast<const LVITEMA*>(lParam);
        return in ? SetItem(*lv, *in) : FALSE;
    }
    case LVM_GETITEMTEXTA: {
        LVITEMA* out = reinterpret_cast<LVITEMA*>(lParam);
        // A missing buffer returns 0 and writes nothing.
        if (!out || !out->pszText || out->cchTextMax <= 0)
            return 0;
        // Copied so the caller's mask and item index are left unchanged; the item index comes from
        // wParam.
        LVITEMA item = *out;
        item.iItem = static_cast<int>(wParam);
        item.mask = LVIF_TEXT;
        if (!GetItem(*lv, &item)) {
            out->pszText[0] = 0;
            return 0;
        }
        // Returns the length of what was written to the caller's buffer.
        return static_cast<LRESULT>(std::strlen(out->pszText));
    }
    case LVM_SETITEMTEXTA: {
        const LVITEMA* in = reinterpret_cast<const LVITEMA*>(lParam);
        // Owner-data lists hold no text, so setting it fails.
        if (!in || OwnerData(*lv))
            return FALSE;
        LVITEMA item = *in;
        item.iItem = static_cast<int>(wParam);
        item.mask = LVIF_TEXT;
        return SetItem(*lv, item);
    }
    case LVM_SETITEMSTATE: {
        const LVITEMA* in = reinterpret_cast<const LVITEMA*>(lParam);
        if (!in)
            return FALSE;
        // wParam -1 changes every row, as ChangeState handles.
        return ChangeState(*lv, static_cast<int>(wParam), in->state, in->stateMask);
    }
    case LVM_GETITEMSTATE:
        // lParam is the mask of state bits asked for.
        return Valid(*lv, static_cast<int>(wParam)) ? (RawState(*lv, static_cast<int>(wParam)) & lParam) : 0;
    case LVM_GETNEXTITEM:
        // Only the low word of lParam carries the LVNI_* flags.
        return NextItem(*lv, static_cast<int>(wParam), static_cast<UINT>(LOWORD(lParam)));
    case LVM_GETSELECTEDCOUNT: {
        int n = 0;
        for (int i = 0; i < Count(*lv); ++i)
            if (RawState(*lv, i) & LVIS_SELECTED)
                ++n;
        return n;
    }
    case LVM_GETSELECTIONMARK:
        return lv->mark;
    case LVM_SETSELECTIONMARK: {
        const int old = lv->mark;
        // The new anchor is stored without range checking; Valid checks it where it is used.
        lv->mark = static_cast<int>(lParam);
        return old;
    }
    case LVM_ENSUREVISIBLE:
        return EnsureVisible(*lv, static_cast<int>(wParam), lParam != 0);
    case LVM_SCROLL: {
        // lParam is in pixels and scrolls whole rows, rounded toward zero: 40 pixels with 18-pixel
        // rows scroll 2 rows. wParam scrolls pixels.
        const int dy = static_cast<int>(lParam) / RowHeight(*lv);
        ScrollTo(*lv, lv->top + dy, lv->scrollX + static_cast<int>(wParam));
        return TRUE;
    }
    case LVM_GETTOPINDEX:
        return lv->top;
    case LVM_GETCOUNTPERPAGE:
        return CountPerPage(*lv);
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        LVHITTESTINFO* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        HitTest(*lv, info, message == LVM_SUBITEMHITTEST);
        // Returns the hit row, or -1.
        return info->iItem;
    }
    case LVM_GETITEMRECT:
        return ItemRect(*lv, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam), false);
    case LVM_GETSUBITEMRECT:
        return ItemRect(*lv, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam), true);
    case LVM_REDRAWITEMS:
        // Inclusive range; rows out of range are skipped by InvalidateRow.
        for (int i = static_cast<int>(wParam); i <= static_cast<int>(lParam); ++i)
            InvalidateRow(*lv, i);
        return TRUE;
    case LVM_UPDATE:
        InvalidateRow(*lv, static_cast<int>(wParam));
        return TRUE;
    case LVM_INSERTCOLUMNA: {
        const LVCOLUMNA* in = reinterpret_cast<const LVCOLUMNA*>(lParam);
        return in ? InsertColumn(*lv, static_cast<int>(wParam), *in) : -1;
    }
    case LVM_SETCOLUMNA: {
        const LVCOLUMNA* in = reinterpret_cast<const LVCOLUMNA*>(lParam);
        return in ? SetColumn(*lv, static_cast<int>(wParam), *in) : FALSE;
    }
    case LVM_GETCOLUMNA:
        return ColumnInfo(*lv, static_cast<int>(wParam), reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN: {
        const int c = static_cast<int>(wParam);
        if (c < 0 || c >= ColumnCount(*lv))
            return FALSE;
        // The header item and the column record are removed together to keep them aligned.
        SendMessageA(lv->header, HDM_DELETEITEM, wParam, 0);
        lv->columns.erase(lv->columns.begin() + c);
        LayoutHeader(*lv);
        Invalidate(*lv);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return ColumnWidth(*lv, static_cast<int>(wParam));
    case LVM_SETCOLUMNWIDTH:
        // The width travels in the low 16 bits.
        return SetColumnWidth(*lv, static_cast<int>(wParam), static_cast<short>(LOWORD(lParam)));
    case LVM_GETCOLUMNORDERARRAY:
        return SendMessageA(lv->header, HDM_GETORDERARRAY, wParam, lParam);
    case LVM_SETCOLUMNORDERARRAY: {
        const LRESULT ok = SendMessageA(lv->header, HDM_SETORDERARRAY, wParam, lParam);
        Invalidate(*lv);
        return ok;
    }
    case LVM_SETWORKAREAS:
        Invalidate(*lv);
        return 0;
    case LVM_SETIMAGELIST: {
        // Only the three lists LVSIL_NORMAL to LVSIL_STATE have slots.
        if (wParam > LVSIL_STATE)
            return 0;
        HIMAGELIST old = lv->images[wParam];
        lv->images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        // The small list sets row height and icon width, which change paging and scroll ranges.
        UpdateScrollBars(*lv);
        Invalidate(*lv);
        // The previous list is handed back; the control does not destroy it.
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return wParam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(lv->images[wParam]) : 0;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = lv->exStyle;
        // A zero mask means every bit: with wParam 0 the whole extended style is replaced by
        // lParam.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        lv->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
        Invalidate(*lv);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return lv->exStyle;
    case LVM_GETBKCOLOR:
        return BkColour(*lv);
    case LVM_SETBKCOLOR:
        lv->bk = static_cast<COLORREF>(lParam);
        lv->colorsSet[0] = true;
        Invalidate(*lv);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return TextColour(*lv);
    case LVM_SETTEXTCOLOR:
        lv->text = static_cast<COLORREF>(lParam);
        lv->colorsSet[1] = true;
        Invalidate(*lv);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return TextBkColour(*lv);
    case LVM_SETTEXTBKCOLOR:
        lv->textBk = static_cast<COLORREF>(lParam);
        lv->colorsSet[2] = true;
        Invalidate(*lv);
        return TRUE;
    case LVM_GETSTRINGWIDTHA:
        // Measured with the control's current font.
        return lParam ? TextWidth(lv->font, reinterpret_cast<const char*>(lParam)) : 0;
    default:
        break;
    }
    // Unhandled messages, and WM_DESTROY after its notices, go to the default procedure.
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

} // namespace

void RegisterListViewClass()
{
    // CS_DBLCLKS makes the window get the double-click messages that OnButtonDown turns into
    // NM_DBLCLK and NM_RDBLCLK.
    RegisterControl(WC_LISTVIEWA, ControlProc<ListView>, CS_DBLCLKS);
}

} // namespace tavrin::controls
