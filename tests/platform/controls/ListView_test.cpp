/*
 * Drives a report-style list view through its messages and through injected mouse and keyboard
 * input, and checks what it reports to its parent window. Each test builds its list with
 * ListFixture::Make inside a NotifyHost, which logs every WM_NOTIFY it receives. A test then
 * installs host.m_inspect to watch or answer notes as they arrive, or fills host.m_answers to make
 * the parent refuse a change. Make clears the host's log at its end, so a test sees only the notes
 * its own steps cause. Owner-data lists get their text from the inspector's LVN_GETDISPINFOA
 * handler rather than from stored items.
 */
#include "NotifyHost.h"

#include "platform/controls/ListView.h"
#include "platform/controls/ListViewScroll.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>

using namespace tavrin::test;

namespace {

// Holds a 400x300 host and the list under test; every test calls Make once before it touches list.
struct ListFixture : ::testing::Test {
    NotifyHost host{400, 300};
    HWND list = nullptr;

    // Creates a 300x200 list with two columns 120 and 80 wide, so rows span x 0 to 200. With
    // LVS_OWNERDATA only the count is set and text must come from the parent; otherwise row i gets
    // "row i", "sub i" in column 1 and item data 1000 + i. A failing ASSERT returns from Make
    // only, leaving the remaining rows unadded.
    void Make(DWORD style, int rows)
    {
        list = host.CreateControl(WC_LISTVIEWA, LVS_REPORT | style, RECT{0, 0, 300, 200});
        ASSERT_TRUE(list);
        SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        AddColumn(0, "标题", 120);
        AddColumn(1, "作者", 80);
        if (style & LVS_OWNERDATA) {
            SendMessageA(list, LVM_SETITEMCOUNT, rows, 0);
        } else {
            for (int i = 0; i < rows; ++i) {
                std::string text = "row " + std::to_string(i);
                LVITEMA item{};
                item.mask = LVIF_TEXT | LVIF_PARAM;
                item.iItem = i;
                item.pszText = text.data();
                item.lParam = 1000 + i;
                // Each insert must land at the index asked for, because later checks address rows
                // by number.
                ASSERT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), i);
                std::string sub = "sub " + std::to_string(i);
                item.iSubItem = 1;
                item.pszText = sub.data();
                // The same LVITEMA is reused with iSubItem 1 to set the second column's text.
                SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
            }
        }
        // Messages from creation are handled before the log is cleared, so their notes never show
        // in a test's Codes().
        PumpAll();
        host.Clear();
    }
    void AddColumn(int index, const char* text, int width)
    {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = const_cast<char*>(text);
        column.cx = width;
        column.fmt = LVCFMT_LEFT;
        ASSERT_EQ(SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column)), index);
    }
    // Only the selected and focused bits of row i's state are returned.
    UINT State(int i) { return static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, i, LVIS_SELECTED | LVIS_FOCUSED)); }
    // LVM_GETNEXTITEM from -1 searches from the first row; the walk stops when it returns -1,
    // collecting the selected rows in order.
    std::vector<int> Selected()
    {
        std::vector<int> rows;
        for (int i = -1; (i = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;)
            rows.push_back(i);
        return rows;
    }
    // LVIR_BOUNDS goes in rc.left as the message expects; the result is the client y of the row's
    // middle, used for clicking on that row.
    int RowY(int i)
    {
        RECT rc{};
        rc.left = LVIR_BOUNDS;
        SendMessageA(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&rc));
        return (rc.top + rc.bottom) / 2;
    }
    // Invalidates and paints at once, so notes sent while drawing arrive before the call returns.
    void Paint()
    {
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
    }
};

} // namespace

TEST_F(ListFixture, OwnerDataAsksOnlyForRowsOnScreen)
{
    Make(LVS_OWNERDATA, 100000);
    std::vector<int> asked;
    // Records every row the list asks text for and answers with the row number; returning false
    // leaves the host's default reply of 0.
    host.m_inspect = [&](NMHDR* hdr, LRESULT*) {
        if (hdr->code == LVN_GETDISPINFOA) {
            auto* disp = reinterpret_cast<NMLVDISPINFOA*>(hdr);
            asked.push_back(disp->item.iItem);
            if (disp->item.mask & LVIF_TEXT)
                std::snprintf(disp->item.pszText, static_cast<size_t>(disp->item.cchTextMax), "%d", disp->item.iItem);
        }
        return false;
    };
    // LVM_GETCOUNTPERPAGE counts whole rows only; a partly shown row below them may also be asked
    // for, hence the bound row <= page.
    const int page = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(page, 3);
    Paint();
    ASSERT_FALSE(asked.empty());
    for (int row : asked)
        EXPECT_LE(row, page) << "row " << row << " is not on screen";

    // Scrolling to the end asks for the last page only.
    asked.clear();
    // SB_BOTTOM shows the last whole page, so with page rows visible the top row becomes 100000 -
    // page.
    SendMessageA(list, WM_VSCROLL, SB_BOTTOM, 0);
    UpdateWindow(list);
    const int top = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
    EXPECT_EQ(top, 100000 - page);
    ASSERT_FALSE(asked.empty());
    for (int row : asked) {
        EXPECT_GE(row, top);
        EXPECT_LT(row, 100000) << "a row that does not exist";
    }
    // A visible row can be asked once per column, two here, and up to page + 1 rows can show, so
    // more than 2 * (page + 1) requests would mean rows off screen were asked for.
    EXPECT_LE(asked.size(), static_cast<size_t>(2 * (page + 1)));

    // The window's scroll bar follows, and its thumb reaches rows past 16 bits.
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
    // The range runs from 0 to count - 1, the page equals the whole-row count and the position
    // equals the top row.
    EXPECT_EQ(si.nMax, 99999);
    EXPECT_EQ(si.nPage, static_cast<UINT>(page));
    EXPECT_EQ(si.nPos, top);
    // Back at the top, the thumb is dragged from its middle down to three quarters of the bar's
    // height.
    SendMessageA(list, WM_VSCROLL, SB_TOP, 0);
    tavrin::win::ScrollBarLayout layout;
    ASSERT_TRUE(tavrin::win::GetScrollBarLayout(list, SB_VERT, &layout));
    RECT window;
    GetWindowRect(list, &window);
    // Layout coordinates are relative to the window rectangle, so the window origin is added to
    // get the screen points injection needs.
    const int x = window.left + (layout.bar.left + layout.bar.right) / 2;
    const int thumbY = window.top + layout.bar.top + layout.thumbStart + layout.thumbSize / 2;
    tavrin::win::InjectMouseMove(x, thumbY);
    tavrin::win::InjectMouseButton(tavrin::win::MouseButton::Left, true);
    tavrin::win::InjectMouseMove(x, window.top + layout.bar.top + (layout.bar.bottom - layout.bar.top) * 3 / 4);
    tavrin::win::InjectMouseButton(tavrin::win::MouseButton::Left, false);
    PumpAll();
    const int dragged = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
    // A scroll message's thumb position in the high word holds only 16 bits; a drag to about three
    // quarters of 100000 rows, near row 75000, gives a top above 65535 only when the full position
    // is used.
    EXPECT_GT(dragged, 65535);
    EXPECT_LT(dragged, 100000 - page);
    asked.clear();
    // Any rows asked for while painting after the drag must lie on the new page.
    UpdateWindow(list);
    for (int row : asked) {
        EXPECT_GE(row, dragged);
        EXPECT_LE(row, dragged + page);
    }

    // Shrinking the count keeps what is asked below it.
    asked.clear();
    // Cutting the count to 3 from a top far down the list must bring the top back to 0 and ask for
    // no row at or past the new end.
    SendMessageA(list, LVM_SETITEMCOUNT, 3, 0);
    UpdateWindow(list);
    for (int row : asked)
        EXPECT_LT(row, 3);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);

    asked.clear();
    SendMessageA(list, LVM_SETITEMCOUNT, 100000, 0);
    // With FALSE, no partial view is allowed, so row 50000 becomes the last whole row and the top
    // is 50000 - page + 1; the partly shown row 50001 may also be asked.
    EXPECT_TRUE(SendMessageA(list, LVM_ENSUREVISIBLE, 50000, FALSE));
    UpdateWindow(list);
    for (int row : asked) {
        EXPECT_GE(row, 50000 - page + 1);
        EXPECT_LE(row, 50001);
    }
}

TEST_F(ListFixture, DisplayTextUsesTheCallersBufferAndIsCutAtACharacter)
{
    Make(LVS_OWNERDATA, 5);
    static const char kLong[] = "中文中文";
    bool ownBuffer = false;
    char* seenBuffer = nullptr;
    int seenMax = 0;
    // The inspector either points pszText at its own string, which the list must then copy into
    // the caller's buffer, or writes into the given buffer directly; either way the note must
    // carry the caller's buffer and size.
    host.m_inspect = [&](NMHDR* hdr, LRESULT*) {
        if (hdr->code != LVN_GETDISPINFOA)
            return false;
        auto* disp = reinterpret_cast<NMLVDISPINFOA*>(hdr);
        seenBuffer = disp->item.pszText;
        seenMax = disp->item.cchTextMax;
        if (ownBuffer)
            disp->item.pszText = const_cast<char*>(kLong);
        else {
            // A byte-wise copy that stops in the middle of a character.
            std::strncpy(disp->item.pszText, kLong, static_cast<size_t>(disp->item.cchTextMax - 1));
            // strncpy writes no terminator when it copies cchTextMax - 1 bytes of a longer source,
            // so the last byte is set to 0 by hand.
            disp->item.pszText[disp->item.cchTextMax - 1] = 0;
        }
        return false;
    };
    // The caller's buffer holds 6 bytes, room for 5 plus a terminator. The expected length 4
    // implies two bytes per character, so 5 bytes would end halfway through the third character;
    // the list must cut back to 4 bytes, the first two characters, and return that length.
    for (bool own : {true, false}) {
        ownBuffer = own;
        char buffer[6];
        // Filling with 'x' makes any byte the list leaves unwritten show up in the comparison.
        std::memset(buffer, 'x', sizeof buffer);
        LVITEMA item{};
        item.iSubItem = 0;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        EXPECT_EQ(SendMessageA(list, LVM_GETITEMTEXTA, 2, reinterpret_cast<LPARAM>(&item)), 4) << own;
        EXPECT_STREQ(buffer, "中文") << own;
        EXPECT_EQ(seenBuffer, buffer);
        EXPECT_EQ(seenMax, 6);
    }
    // A row beyond the count is never asked for.
    host.Clear();
    // Rows run 0 to 4, so row 5 is past the count; the log was cleared first, so any note at all
    // would show in Codes().
    char buffer[16];
    LVITEMA item{};
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMTEXTA, 5, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_TRUE(host.Codes().empty());
}

TEST_F(ListFixture, ProgrammaticStateChangesNotifyAtOnce)
{
    Make(0, 5);
    std::vector<std::pair<UINT, int>> seen;
    // Only change notes are kept, each with the row it names.
    host.m_inspect = [&](NMHDR* hdr, LRESULT*) {
        if (hdr->code == LVN_ITEMCHANGING || hdr->code == LVN_ITEMCHANGED)
            seen.emplace_back(hdr->code, reinterpret_cast<NMLISTVIEW*>(hdr)->iItem);
        return false;
    };
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    // wParam -1 applies the state to every row; the expected log holds one changing/changed pair
    // naming -1, not one pair per row.
    ASSERT_TRUE(SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state)));
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, int>>{{LVN_ITEMCHANGING, -1}, {LVN_ITEMCHANGED, -1}}));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0), 5);

    seen.clear();
    state.state = 0;
    // stateMask stays LVIS_SELECTED, so state 0 clears only row 3's selection.
    SendMessageA(list, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&state));
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, int>>{{LVN_ITEMCHANGING, 3}, {LVN_ITEMCHANGED, 3}}));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 4}));

    // A refusal leaves the row as it was.
    host.m_answers[LVN_ITEMCHANGING] = TRUE;
    // A nonzero reply to LVN_ITEMCHANGING is the parent's refusal: the call returns false and no
    // changed note follows.
    seen.clear();
    EXPECT_FALSE(SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state)));
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, int>>{{LVN_ITEMCHANGING, 0}}));
    // Row 0 keeps its selection and, as the expected value shows, the earlier programmatic calls
    // gave it no focus.
    EXPECT_EQ(State(0), static_cast<UINT>(LVIS_SELECTED));
}

TEST_F(ListFixture, MouseAndKeySelectionWithShiftAndCtrl)
{
    // Clicks at x 50 fall in column 0 (0 to 120) and at x 150 in column 1 (120 to 200).
    Make(LVS_SHOWSELALWAYS, 12);
    ClickAt(list, 50, RowY(2));
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    EXPECT_EQ(State(2), static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    std::vector<UINT> codes = host.Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), NM_CLICK);
    // Selecting and focusing row 2 together arrives as a single changed note.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), LVN_ITEMCHANGED), 1);

    tavrin::win::InjectKey(VK_CONTROL, true);
    // Ctrl adds row 5 and makes it the anchor for the Shift click that follows.
    ClickAt(list, 50, RowY(5));
    tavrin::win::InjectKey(VK_CONTROL, false);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 5}));

    tavrin::win::InjectKey(VK_SHIFT, true);
    ClickAt(list, 150, RowY(7)); // a sub-item cell selects the row with full-row select
    tavrin::win::InjectKey(VK_SHIFT, false);
    // Shift selects from anchor row 5 to row 7 and drops row 2, which lies outside that range.
    EXPECT_EQ(Selected(), (std::vector<int>{5, 6, 7}));

    // Down moves focus from 7 to 8 and selects only row 8; two Shift+Down presses then extend from
    // anchor 8 to 10.
    Press(VK_DOWN);
    EXPECT_EQ(Selected(), (std::vector<int>{8}));
    Press(VK_DOWN, true);
    Press(VK_DOWN, true);
    EXPECT_EQ(Selected(), (std::vector<int>{8, 9, 10}));
    Press(VK_UP, false, true); // Ctrl moves the focus only
    EXPECT_EQ(Selected(), (std::vector<int>{8, 9, 10}));
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 9);
    // Ctrl+Space toggles the focused row 9 out of the selection.
    Press(VK_SPACE, false, true);
    EXPECT_EQ(Selected(), (std::vector<int>{8, 10}));

    // A click below the rows clears the selection; right and double clicks are reported.
    host.Clear();
    // x 250 lies right of both columns (120 + 80 = 200), so the click hits no row and clears the
    // selection while still reporting NM_CLICK.
    ClickAt(list, 250, RowY(9));
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(host.Codes().back(), NM_CLICK);
    // Keyboard moves down to row 10 may have scrolled the list, so row 0 is brought back first to
    // keep RowY(1) on screen.
    SendMessageA(list, LVM_ENSUREVISIBLE, 0, FALSE);
    host.Clear();
    RightClickAt(list, 50, RowY(1));
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    EXPECT_EQ(host.Codes().back(), NM_RCLICK);
    // Not taken by the parent: the list asks for its context menu, which
    // reaches the parent.
    EXPECT_EQ(std::count(host.m_other.begin(), host.m_other.end(), WM_CONTEXTMENU), 1);
    host.m_other.clear();
    // Replying 1 to NM_RCLICK marks the right click as handled, so the list sends no
    // WM_CONTEXTMENU.
    host.m_answers[NM_RCLICK] = 1;
    RightClickAt(list, 50, RowY(1));
    EXPECT_EQ(std::count(host.m_other.begin(), host.m_other.end(), WM_CONTEXTMENU), 0);
    host.m_answers.erase(NM_RCLICK);
    host.Clear();
    DoubleClickAt(list, 50, RowY(1));
    codes = host.Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), NM_DBLCLK), codes.end());
    // Return, with focus on row 1, must report NM_RETURN as the last note.
    Press(VK_RETURN);
    EXPECT_EQ(host.Codes().back(), NM_RETURN);
}

TEST_F(ListFixture, HitTestsAndRectangles)
{
    Make(0, 12);
    // Mask LVS_EX_FULLROWSELECT with value 0 clears the full-row select Make turned on, so
    // LVM_HITTEST counts only the label as the item.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, 0);
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&bounds)));
    EXPECT_EQ(bounds.left, 0);
    // The bounds still cover both columns: 120 + 80 = 200.
    EXPECT_EQ(bounds.right, 200);
    RECT sub{};
    // For LVM_GETSUBITEMRECT, top carries the sub-item index, here column 1, which starts at x
    // 120.
    sub.top = 1;
    sub.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(list, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&sub)));
    EXPECT_EQ(sub.left, 120);
    EXPECT_EQ(sub.top, bounds.top);
    const int y = (bounds.top + bounds.bottom) / 2;
    // Each case pairs a point with the message used and the row, sub-item and flags expected: x
    // 150 is in column 1, x 250 past both columns and y 250 below the 200-pixel list.
    struct Case {
        UINT message;
        POINT pt;
        int item;
        int subItem;
        UINT flags;
    } cases[] = {
        {LVM_HITTEST, {10, y}, 1, 0, LVHT_ONITEMLABEL},
        {LVM_HITTEST, {150, y}, -1, 0, LVHT_NOWHERE}, // without full-row select
        {LVM_SUBITEMHITTEST, {150, y}, 1, 1, LVHT_ONITEMLABEL},
        {LVM_HITTEST, {250, y}, -1, 0, LVHT_NOWHERE},
        {LVM_HITTEST, {10, 250}, -1, 0, LVHT_BELOW},
    };
    for (const Case& c : cases) {
        LVHITTESTINFO info{};
        info.pt = c.pt;
        EXPECT_EQ(SendMessageA(list, c.message, 0, reinterpret_cast<LPARAM>(&info)), c.item) << c.pt.x;
        EXPECT_EQ(info.iSubItem, c.subItem) << c.pt.x;
        EXPECT_EQ(info.flags, c.flags) << c.pt.x;
    }
    // Visibility by row.
    const int page = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    // Making the last row, 11, wholly visible scrolls it to the bottom whole row, leaving the top
    // at 12 - page.
    SendMessageA(list, LVM_ENSUREVISIBLE, 11, FALSE);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 12 - page);
    SendMessageA(list, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);
    // SB_LINEDOWN moves the top by exactly one row.
    SendMessageA(list, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 1);
}

TEST_F(ListFixture, ColumnsAndTheHeadersNotesReachTheParent)
{
    Make(0, 3);
    // The width travels in 16 bits.
    EXPECT_TRUE(SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, static_cast<LPARAM>(0xFFFF0000u | 90)));
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 90);
    // LVSCW_AUTOSIZE is -1; masked to the low word it becomes 0xFFFF, which the list must still
    // read as auto-size. The expected bounds put the result above 20 and below the starting 120.
    EXPECT_TRUE(SendMessageA(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE & 0xFFFF));
    const int autoWidth = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0));
    EXPECT_GT(autoWidth, 20);
    EXPECT_LT(autoWidth, 120);

    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    ASSERT_TRUE(header);
    // The header's control ID is 0, and the notes it sends carry that ID.
    EXPECT_EQ(GetDlgCtrlID(header), 0);
    host.Clear();
    // Column 0 is autoWidth wide, so x autoWidth + 20 falls in column 1's header. The parent
    // receives the header's own HDN_ITEMCLICKA, still marked as from the header, then the list's
    // LVN_COLUMNCLICK.
    ClickAt(header, autoWidth + 20, 5);
    ASSERT_EQ(host.Codes(), (std::vector<UINT>{HDN_ITEMCLICKA, LVN_COLUMNCLICK}));
    EXPECT_EQ(host.Log()[0].from, header);
    EXPECT_EQ(host.Log()[0].id, 0u);

    // The parent's refusal of a header change holds for the list's own request.
    host.m_answers[HDN_ITEMCHANGINGA] = TRUE;
    // The list's own width change goes through the header, whose changing note reaches the parent;
    // the refusal makes the call fail, and column 1 stays at 90.
    EXPECT_FALSE(SendMessageA(list, LVM_SETCOLUMNWIDTH, 1, 40));
    EXPECT_EQ(SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 90);
    host.m_answers.clear();

    // Without sort header, the header takes no clicks; without header it is hidden.
    SetWindowLongA(list, GWL_STYLE, GetWindowLongA(list, GWL_STYLE) | LVS_NOSORTHEADER | LVS_NOCOLUMNHEADER);
    // WM_STYLECHANGED makes the list apply both new styles: the header is hidden, loses
    // HDS_BUTTONS, and rows start at y 0 with no header above them.
    SendMessageA(list, WM_STYLECHANGED, GWL_STYLE, 0);
    EXPECT_FALSE(IsWindowVisible(header));
    EXPECT_EQ(GetWindowLongA(header, GWL_STYLE) & HDS_BUTTONS, 0);
    RECT rc{};
    rc.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rc));
    EXPECT_EQ(rc.top, 0);
}

TEST_F(ListFixture, CustomDrawStagesAndANewFontPerRow)
{
    Make(LVS_OWNERDATA, 4);
    LOGFONTA lf{};
    lf.lfHeight = -12;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "SimSun");
    HFONT bold = CreateFontIndirectA(&lf);
    std::vector<std::pair<DWORD, int>> stages;
    std::vector<HGDIOBJ> subFonts;
    // Returning true makes the host reply with *result. The parent asks for item and sub-item
    // stages, and for row 1 it selects a bold font and returns CDRF_NEWFONT.
    host.m_inspect = [&](NMHDR* hdr, LRESULT* result) {
        if (hdr->code == LVN_GETDISPINFOA) {
            auto* disp = reinterpret_cast<NMLVDISPINFOA*>(hdr);
            if (disp->item.mask & LVIF_TEXT)
                std::strcpy(disp->item.pszText, "x");
            return false;
        }
        if (hdr->code != NM_CUSTOMDRAW)
            return false;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        // dwItemSpec is the row; at the prepaint stage the expected value is 0.
        stages.emplace_back(cd->nmcd.dwDrawStage, static_cast<int>(cd->nmcd.dwItemSpec));
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
            *result = CDRF_NOTIFYITEMDRAW;
        } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            if (cd->nmcd.dwItemSpec == 1) {
                SelectObject(cd->nmcd.hdc, bold);
                *result = CDRF_NEWFONT | CDRF_NOTIFYSUBITEMDRAW;
            } else {
                *result = CDRF_NOTIFYSUBITEMDRAW;
            }
        } else if (cd->nmcd.dwDrawStage == (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) {
            // Records the font selected in the DC as each cell is drawn.
            subFonts.push_back(GetCurrentObject(cd->nmcd.hdc, OBJ_FONT));
            *result = CDRF_DODEFAULT;
        }
        return true;
    };
    Paint();
    // All 4 rows fit on screen: one prepaint, then for each row an item stage followed by one
    // sub-item stage per column. No post-paint stages appear because none were asked for.
    const std::vector<std::pair<DWORD, int>> expected = {
        {CDDS_PREPAINT, 0},
        {CDDS_ITEMPREPAINT, 0}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0},
        {CDDS_ITEMPREPAINT, 1}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1},
        {CDDS_ITEMPREPAINT, 2}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 2}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 2},
        {CDDS_ITEMPREPAINT, 3}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 3}, {CDDS_ITEMPREPAINT | CDDS_SUBITEM, 3},
    };
    EXPECT_EQ(stages, expected);
    // 4 rows times 2 columns gives 8 cells; entries 2 and 3 are row 1's cells and entry 4 is row
    // 2's first cell.
    ASSERT_EQ(subFonts.size(), 8u);
    EXPECT_EQ(subFonts[2], bold);
    EXPECT_EQ(subFonts[3], bold);
    EXPECT_NE(subFonts[4], bold) << "the next row starts with the list's font";

    // Drawing switched off paints nothing until it is on again; the rows keep their place.
    RECT before{}, during{};
    before.left = during.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&before));
    stages.clear();
    // With drawing off, shrinking the count and updating must paint nothing, and row 0's rectangle
    // must stay where it was.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LVM_SETITEMCOUNT, 3, 0);
    UpdateWindow(list);
    EXPECT_TRUE(stages.empty());
    SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&during));
    EXPECT_EQ(during.top, before.top);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    UpdateWindow(list);
    EXPECT_FALSE(stages.empty());
    // The list is destroyed while the font and the locals the inspector captured still exist, so
    // no later note reaches them.
    DestroyWindow(list);
    DeleteObject(bold);
}

TEST_F(ListFixture, HeaderNotesInEitherFormGoOnToTheParent)
{
    Make(0, 2);
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    // Notes are forged as if from the header and sent straight to the list. Both the ANSI and the
    // wide click codes must be passed on unchanged, each followed by LVN_COLUMNCLICK.
    for (UINT code : {HDN_ITEMCLICKA, HDN_ITEMCLICKW}) {
        host.Clear();
        NMHEADERA nm{};
        nm.hdr.hwndFrom = header;
        nm.hdr.idFrom = 0;
        nm.hdr.code = code;
        nm.iItem = 1;
        SendMessageA(list, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
        EXPECT_EQ(host.Codes(), (std::vector<UINT>{code, LVN_COLUMNCLICK}));
        EXPECT_EQ(host.Log()[0].from, header);
    }
}
