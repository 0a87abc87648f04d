/*
 * Tests the list box: string messages with their indexes and LB_ERR returns, single and multiple
 * selection, scrolling by messages, wheel and scroll bar, and its drawing. Add, TextOf and Fill
 * wrap the string messages; TextOf asks for the length first so its buffer fits, and returns
 * "<err>" for a bad index. Most tests create the box in a ControlHost and read its notifications
 * from there; one creates a popup without a parent. Geometry checks derive their numbers from
 * LB_GETITEMHEIGHT and the client height rather than fixed pixels.
 */
#include "platform/controls/ListBox.h"
#include "platform/win/ScrollBar.h"
#include "tests/platform/controls/ControlHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrin::test;

namespace {

// Every box has a vertical scroll style, so overflowing items bring a bar.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL;

LRESULT Add(HWND list, const char* text)
{
    return SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

std::string TextOf(HWND list, int index)
{
    const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return "<err>";
    // One extra byte for the terminator LB_GETTEXT writes, cut off afterwards.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

void Fill(HWND list, int n)
{
    for (int i = 0; i < n; ++i)
        Add(list, ("item " + std::to_string(i)).c_str());
}

} // namespace

TEST(ListBox, StringMessages)
{
    ControlHost host;
    HWND list = host.Create(WC_LISTBOX, "", kChild, {10, 10, 160, 110}, 1);
    // Without LBS_SORT adding appends, giving indexes 0 then 1.
    EXPECT_EQ(Add(list, "beta"), 0);
    EXPECT_EQ(Add(list, "alpha"), 1);
    EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
    // -1 appends as index 3; an index past the count, 9 of 3, is refused.
    EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("last")), 3);
    EXPECT_EQ(SendMessageA(list, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(TextOf(list, 1), "beta");
    EXPECT_EQ(TextOf(list, 4), "<err>");
    // The exact search ignores case, so "ALPHA" finds 2; a prefix is not exact, though
    // LB_FINDSTRING accepts it.
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ALPHA")), 2);
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("alp")), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("alp")), 2);
    // The search starts after the given item and goes round.
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRING, 3, reinterpret_cast<LPARAM>("f")), 0);
    EXPECT_EQ(SendMessageA(list, LB_SETITEMDATA, 1, 77), TRUE);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 1, 0), 77);
    // Deleting returns the count left; "beta", holding 77, moves from 1 to 0.
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(SendMessageA(list, LB_DELETESTRING, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETITEMDATA, 0, 0), 77);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);

    HWND sorted = host.Create(WC_LISTBOX, "", kChild | LBS_SORT, {200, 10, 300, 110}, 2);
    for (const char* t : {"pear", "Apple", "fig"})
        Add(sorted, t);
    // Sorting ignores case: Apple, fig, pear.
    EXPECT_EQ(TextOf(sorted, 0), "Apple");
    EXPECT_EQ(TextOf(sorted, 2), "pear");
}

TEST(ListBox, SelectionCaretTopAndRects)
{
    ControlHost host;
    HWND list = host.Create(WC_LISTBOX, "", kChild | LBS_NOTIFY, {10, 10, 160, 110}, 1);
    Fill(list, 20);
    const int h = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(h, 0);
    host.Clear();
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 15, 0), 15);
    EXPECT_TRUE(host.Take().empty()); // no notification for the program's own change
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 15);
    EXPECT_EQ(SendMessageA(list, LB_GETCARETINDEX, 0, 0), 15);
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 15, 0), 1);
    // A single-selection box answers LB_ERR to the multiple-selection messages.
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_SETSEL, TRUE, 3), LB_ERR);
    // Scrolled so that the selection shows.
    const int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    RECT client;
    GetClientRect(list, &client);
    const int rows = client.bottom / h;
    // Item 15 sits on the last full row; with 5 full rows the top would be 11.
    EXPECT_EQ(top, 15 - rows + 1);
    RECT r{};
    EXPECT_EQ(SendMessageA(list, LB_GETITEMRECT, 15, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
    // Item rectangles are measured from the top item.
    EXPECT_EQ(r.top, (15 - top) * h);
    EXPECT_EQ(r.bottom - r.top, h);
    // A high word of 0 means the point lies within the items; a point far below gives the last
    // item, 19, with high word 1.
    EXPECT_EQ(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, r.top + 1)), MAKELONG(15, 0));
    EXPECT_EQ(SendMessageA(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 5000)), MAKELONG(19, 1));
    EXPECT_EQ(SendMessageA(list, LB_SETTOPINDEX, 2, 0), LB_OKAY);
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 2);
    // The top never leaves empty rows below the last item.
    SendMessageA(list, LB_SETTOPINDEX, 19, 0);
    // With 20 items and 5 full rows the top would stop at 15.
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 20 - rows);
    // -1 clears the selection, yet the return is LB_ERR.
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST(ListBox, MultipleSelectionMessages)
{
    ControlHost host;
    HWND list = host.Create(WC_LISTBOX, "", kChild | LBS_MULTIPLESEL, {10, 10, 160, 110}, 1);
    Fill(list, 6);
    // A multiple-selection box refuses LB_SETCURSEL.
    EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 1, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_SETSEL, TRUE, 1), LB_OKAY);
    // Selects 3 and 4 inclusive, so with item 1 the count is 3.
    EXPECT_EQ(SendMessageA(list, LB_SELITEMRANGE, TRUE, MAKELPARAM(3, 4)), LB_OKAY);
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 3);
    int items[2] = {-1, -1};
    EXPECT_EQ(SendMessageA(list, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(items)), 2); // never more than asked
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 3);
    // Index -1 applies to every item.
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 0);
}

TEST(ListBox, MouseAndKeysInSingleSelection)
{
    ControlHost host;
    HWND list = host.Create(WC_LISTBOX, "", kChild | LBS_NOTIFY, {10, 10, 160, 110}, 4);
    Fill(list, 20);
    const int h = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    host.Clear();
    // h*2+1 lands inside row 2, with the top at 0.
    ClickAt(list, 10, h * 2 + 1);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(GetFocus(), list);
    PressKey(VK_DOWN);
    PressKey(VK_END);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 19);
    PressKey(VK_END); // no change, no notice
    PressKey(VK_HOME);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    // Focus from the click, then one change each for the click, Down, End and Home; the repeated
    // End sent none.
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
    host.Clear();
    // Typing a letter picks the next item that starts with it.
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    // "zebra" goes in at 5 after selecting 0, so typing z moves to it.
    SendMessageA(list, LB_INSERTSTRING, 5, reinterpret_cast<LPARAM>("zebra"));
    tavrin::win::InjectText("z");
    PumpAll();
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 5);
    // A double click selects and tells the parent.
    host.Clear();
    POINT pt = ScreenPoint(list, 10, 1);
    // With the top back at 0 the point at y 1 is item 0; the first click changes the selection
    // from 5, the second makes the double click.
    SendMessageA(list, LB_SETTOPINDEX, 0, 0);
    tavrin::win::InjectClick(pt.x, pt.y);
    tavrin::win::InjectClick(pt.x, pt.y);
    PumpAll();
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{LBN_SELCHANGE, LBN_DBLCLK}));
}

TEST(ListBox, MouseAndSpaceToggleInMultipleSelection)
{
    ControlHost host;
    HWND list = host.Create(WC_LISTBOX, "", kChild | LBS_NOTIFY | LBS_MULTIPLESEL, {10, 10, 160, 110}, 4);
    Fill(list, 5);
    const int h = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    // Rows 0 and 2 are clicked; each click toggles its row.
    ClickAt(list, 10, 1);
    ClickAt(list, 10, h * 2 + 1);
    EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 2);
    ClickAt(list, 10, 1); // toggles off
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 0, 0), 0);
    PressKey(VK_DOWN); // moves the caret only
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 1, 0), 0);
    // Space toggles the caret's item, here 1.
    PressKey(VK_SPACE);
    EXPECT_EQ(SendMessageA(list, LB_GETSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETCARETINDEX, 0, 0), 1);
}

TEST(ListBox, PopupWithoutParentAndItsPixels)
{
    // The box is created outside any ControlHost, so the common controls are set up first.
    InitCommonControls();
    HWND list = CreateWindowExA(0x20080, WC_LISTBOX, "", 0x82A00000 | WS_VISIBLE, 100, 100, 150, 100, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    Add(list, "one");
    Add(list, "two");
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    const int h = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    // Row 1, selected, shows the highlight at its middle; row 0 shows the window colour.
    EXPECT_EQ(PixelAt(list, 100, h + h / 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(PixelAt(list, 100, h / 2), GetSysColor(COLOR_WINDOW));
    DestroyWindow(list);
}

TEST(ListBox, ScrollRequestsAndTheWheelMoveTheTop)
{
    ControlHost host;
    HWND list = host.Create(WC_LISTBOX, "", kChild, {10, 10, 160, 110}, 1);
    Fill(list, 30);
    // The steps run in order on one box, each starting from the top the last one left.
    struct Step {
        UINT message;
        WPARAM wParam;
        int top;
    } steps[] = {
        {WM_VSCROLL, 1, 1},                        // a line down
        {WM_VSCROLL, 0, 0},                        // a line up
        {WM_VSCROLL, 0, 0},                        // not above the first
        {WM_VSCROLL, MAKEWPARAM(5, 12), 12},       // the thumb dragged
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 15},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA * 2), 9},
        {WM_VSCROLL, 6, 0},                        // to the top
    };
    // The wheel cases move 3 lines a notch under the system setting then in force: one notch down
    // goes 12 to 15, two up 15 to 9.
    for (const Step& s : steps) {
        SendMessageA(list, s.message, s.wParam, 0);
        EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), s.top) << s.message << " " << s.wParam;
    }
}

// The wheel scrolls by the system's lines a notch; "a page at a time" by the
// lines the box shows.
TEST(ListBox, TheWheelScrollsByTheSystemsWheelLines)
{
    ControlHost host;
    HWND list = host.Create(WC_LISTBOX, "", kChild, {10, 10, 160, 110}, 1);
    Fill(list, 60);
    SCROLLINFO si{sizeof(si), SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(list, SB_VERT, &si);
    const int page = static_cast<int>(si.nPage);
    struct Case {
        UINT lines;
        int top;
    } cases[] = {{1, 1}, {5, 5}, {0xFFFFFFFF, 0}};
    for (Case& c : cases) {
        SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, c.lines, nullptr, 0);
        // Each case starts from the top, so the result is exactly one notch's move.
        SendMessageA(list, LB_SETTOPINDEX, 0, 0);
        SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
        const int expected = c.lines == 0xFFFFFFFF ? page : c.top;
        EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), expected) << c.lines;
    }
    // Puts the system setting back to 3 after the cases changed it.
    SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
    // A page above 1 keeps the page case distinct from the one-line case.
    EXPECT_GT(page, 1);
}

TEST(ListBox, TheScrollBarFollowsTheItemsAndTheTop)
{
    ControlHost host;
    HWND list = host.Create(WC_LISTBOX, "", kChild, {10, 10, 160, 110}, 1);
    RECT before;
    GetClientRect(list, &before);
    Fill(list, 3); // all fit: no bar
    RECT client;
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, before.right);
    // 27 more, 30 items in all.
    Fill(list, 27);
    GetClientRect(list, &client);
    EXPECT_LT(client.right, before.right); // the bar took its width
    SendMessageA(list, LB_SETTOPINDEX, 5, 0);
    SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &si));
    const int h = static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(si.nMin, 0);
    // nMax is the last item's index, 29; nPage is the count of full rows that fit.
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(si.nPage, static_cast<UINT>(client.bottom / h));
    EXPECT_EQ(si.nPos, 5);
}
