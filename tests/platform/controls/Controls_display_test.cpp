// The tree, report list, header and tab control on a real display: real
// clicks and drags through the display server, and the screen's pixels
// checked against what the controls mean to show and against the window's
// own surface.
#include "NotifyHost.h"

#include "platform/controls/ListView.h"
#include "platform/controls/TabControl.h"
#include "platform/controls/TreeView.h"
#include "platform/display/GtkPresenter.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Png.h"
#include "platform/win/WindowSurface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>

// Last: the X headers define macros (None, Bool, Status) others trip over.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace tavrin;

namespace {

// Milliseconds on the monotonic clock, so the deadlines in PumpUntil are unaffected by changes to
// the wall clock; whole seconds times 1000 plus nanoseconds divided by a million.
int64_t NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Our message loop until the condition holds (GLib's runs inside it).
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    const int64_t deadline = NowMs() + timeoutMs;
    while (NowMs() < deadline) {
        test::PumpAll();
        if (done())
            return true;
        // Waits at most 20 ms for new input before pumping and checking again, so an idle queue
        // doesn't spin the loop.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    // One last check after the deadline, so a condition that turned true during the final wait
    // still counts.
    return done();
}

// Repacks a COLORREF, which holds red in its low byte, as 0xRRGGBB, the form the captured pixels
// are compared in once their top byte is masked off; red 0x12, green 0x34, blue 0x56 gives
// 0x123456.
uint32_t Rgb(COLORREF c)
{
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// Each test gets a running presenter, a 480 by 320 host window and its own X connection for
// injecting input.
struct DisplayFixture : ::testing::Test {
    display::GtkPresenter* presenter = nullptr;
    std::unique_ptr<test::NotifyHost> host;
    Display* x11 = nullptr;

    void SetUp() override
    {
        // Without DISPLAY the test is skipped rather than failed; TearDown still runs, with x11
        // left null.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        presenter = display::StartGtkPresenter();
        ASSERT_TRUE(presenter);
        host = std::make_unique<test::NotifyHost>(480, 320);
        x11 = XOpenDisplay(nullptr);
        ASSERT_TRUE(x11);
        // Waits until the presenter can capture the host window at its full width, so no test
        // starts against a window that isn't on screen yet.
        ASSERT_TRUE(PumpUntil([&] {
            presenter->Flush();
            auto shot = presenter->CaptureWindow(host->Window());
            return shot && shot->Width() >= 480;
        }, 10000));
    }
    void TearDown() override
    {
        // The host window goes before the X connection closes; x11 is null when SetUp skipped or
        // stopped before opening it.
        host.reset();
        if (x11)
            XCloseDisplay(x11);
    }
    // The screen as the presenter shows the window, once it matches the
    // window's own surface over the whole control.
    std::unique_ptr<Surface> Shot(HWND control)
    {
        RECT rc;
        GetClientRect(control, &rc);
        // The rectangle's two corners are mapped into host coordinates, because both captures are
        // of the whole host window.
        MapWindowPoints(control, host->Window(), reinterpret_cast<POINT*>(&rc), 2);
        std::unique_ptr<Surface> shot;
        const bool same = PumpUntil([&] {
            // Forces pending paints of the host and all its children before each capture, so the
            // screen and the surface are compared after the same drawing.
            RedrawWindow(host->Window(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            presenter->Flush();
            shot = presenter->CaptureWindow(host->Window());
            auto own = win::GetWindowSurface(host->Window());
            if (!shot || !own)
                return false;
            // Only the control's rectangle is compared, on the low 24 bits; one differing pixel
            // retries the whole capture until the 5 second deadline.
            for (int y = rc.top; y < rc.bottom; ++y)
                for (int x = rc.left; x < rc.right; ++x)
                    if ((shot->GetPixel(x, y) & 0xFFFFFF) != (own->GetPixel(x, y) & 0xFFFFFF))
                        return false;
            return true;
        }, 5000);
        // On a timeout the last capture is still returned, so the pixel checks that follow report
        // what the screen did show.
        EXPECT_TRUE(same) << "the screen shows what the window drew";
        return shot;
    }
    // Takes a point in the control's client coordinates, since the shot covers the whole host
    // window.
    uint32_t PixelOf(const Surface& shot, HWND control, int x, int y)
    {
        POINT pt{x, y};
        MapWindowPoints(control, host->Window(), &pt, 1);
        return shot.GetPixel(pt.x, pt.y) & 0xFFFFFF;
    }
    // Moves the real pointer through XTest to a control point converted to screen coordinates;
    // XFlush sends it at once instead of leaving it buffered.
    void RealMove(HWND control, int x, int y)
    {
        POINT pt{x, y};
        ClientToScreen(control, &pt);
        XTestFakeMotionEvent(x11, -1, pt.x, pt.y, CurrentTime);
        XFlush(x11);
    }
    // Presses or releases button 1; a press is handed to display::SendDesktopPress as the step to
    // run, while a release is sent directly.
    void RealButton(bool down)
    {
        auto send = [&] {
            XTestFakeButtonEvent(x11, 1, down ? True : False, CurrentTime);
            XFlush(x11);
        };
        if (down)
            display::SendDesktopPress(send);
        else
            send();
    }
    // Converts to host-window coordinates and returns whether the presenter accepted the click.
    bool RealClick(HWND control, int x, int y)
    {
        POINT pt{x, y};
        MapWindowPoints(control, host->Window(), &pt, 1);
        return presenter->SimulateClick(host->Window(), pt.x, pt.y, 1);
    }
};

} // namespace

TEST_F(DisplayFixture, TreeSelectsAndOpensByRealClicks)
{
    // The tree fills the host rectangle from 10,10 to 230,300.
    HWND tree = host->CreateControl(WC_TREEVIEWA, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                                    RECT{10, 10, 230, 300});
    TVINSERTSTRUCTA in{};
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT;
    in.hParent = TVI_ROOT;
    in.item.pszText = const_cast<char*>("我的账号");
    // The same insert struct is reused, so the child differs only in its parent and text.
    auto account = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
    in.hParent = account;
    in.item.pszText = const_cast<char*>("高三(2)班");
    auto cls = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
    ASSERT_TRUE(cls);
    const int indent = static_cast<int>(SendMessageA(tree, TVM_GETINDENT, 0, 0));
    RECT label{};
    // TRUE asks TVM_GETITEMRECT for the label only, so label.left lies past the button column.
    std::memcpy(&label, &account, sizeof account); // the item goes in the rectangle
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label));
    const int midY = (label.top + label.bottom) / 2;

    // Half the indent, on the label's vertical middle, aims into the first indent column; the wait
    // requires the root to be expanded by that click.
    ASSERT_TRUE(RealClick(tree, indent / 2, midY)); // the button
    ASSERT_TRUE(PumpUntil([&] {
        return SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(account), TVIS_EXPANDED) != 0;
    }));
    // The child's rectangle is fetched only after the wait, because the child can't be shown until
    // its parent is expanded.
    RECT child{};
    std::memcpy(&child, &cls, sizeof cls); // the item goes in the rectangle
    ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&child)));
    // 5 pixels into the child's label, on its vertical middle.
    ASSERT_TRUE(RealClick(tree, child.left + 5, (child.top + child.bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] {
        return SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) == reinterpret_cast<LRESULT>(cls);
    }));
    auto shot = Shot(tree);
    ASSERT_TRUE(shot);
    SavePng(*shot, "tavrin-display-tree.png");
    // Highlight just inside the selected label's corner and window colour 10 pixels right of it:
    // the highlight covers the label, not the whole row.
    EXPECT_EQ(PixelOf(*shot, tree, child.left + 1, child.top + 1), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(PixelOf(*shot, tree, child.right + 10, child.top + 1), Rgb(GetSysColor(COLOR_WINDOW)));
    // The button's frame left of the account.
    EXPECT_EQ(PixelOf(*shot, tree, indent - indent / 2 - 4, midY), Rgb(GetSysColor(COLOR_GRAYTEXT)));
}

TEST_F(DisplayFixture, ReportListWithGridlinesAndBoldRows)
{
    // With LVS_OWNERDATA the list stores no items; each row's text comes from the LVN_GETDISPINFOA
    // answer given in m_inspect.
    HWND list = host->CreateControl(WC_LISTVIEWA, LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, RECT{10, 10, 410, 300});
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<char*>(c ? "作者" : "标题");
        // Column 0 is 200 wide and column 1 is 120, so column 0's last pixel is x 199 and the ink
        // count's range of x 2 to 189 stays inside it.
        column.cx = c ? 120 : 200;
        SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
    }
    // 50 virtual rows, none of them holding data.
    SendMessageA(list, LVM_SETITEMCOUNT, 50, 0);
    LOGFONTA lf{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    // A bold copy of the default GUI font, selected for odd rows during custom draw; it is deleted
    // only after the list that draws with it is destroyed.
    HFONT bold = CreateFontIndirectA(&lf);
    // Filling text returns false and leaves *result alone, while every custom-draw stage sets
    // *result and returns true.
    host->m_inspect = [&](NMHDR* hdr, LRESULT* result) {
        if (hdr->code == LVN_GETDISPINFOA) {
            auto* disp = reinterpret_cast<NMLVDISPINFOA*>(hdr);
            if (disp->item.mask & LVIF_TEXT)
                std::strcpy(disp->item.pszText, "WWWWWWWW");
            return false;
        }
        if (hdr->code != NM_CUSTOMDRAW)
            return false;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
        // Answering CDRF_NOTIFYITEMDRAW at prepaint is what makes CDDS_ITEMPREPAINT arrive; odd
        // rows (1, 3, ...) get the bold font with CDRF_NEWFONT, others draw by default.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
            *result = CDRF_NOTIFYITEMDRAW;
        } else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.dwItemSpec % 2 == 1) {
            SelectObject(cd->nmcd.hdc, bold); // unread rows
            *result = CDRF_NEWFONT;
        } else {
            *result = CDRF_DODEFAULT;
        }
        return true;
    };
    // Repaints the rows with m_inspect installed.
    InvalidateRect(list, nullptr, TRUE);
    RECT row0{}, row1{};
    // LVM_GETITEMRECT reads which part to measure from left; LVIR_BOUNDS asks for the whole row.
    row0.left = row1.left = LVIR_BOUNDS;
    SendMessageA(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row0));
    SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row1));
    auto shot = Shot(list);
    ASSERT_TRUE(shot);
    SavePng(*shot, "tavrin-display-list.png");
    // Gridlines under each row and at each column's right edge.
    EXPECT_EQ(PixelOf(*shot, list, 100, row0.bottom - 1), Rgb(GetSysColor(COLOR_BTNFACE)));
    // x 199 is the last pixel of column 0, where its right gridline falls.
    EXPECT_EQ(PixelOf(*shot, list, 199, (row0.top + row0.bottom) / 2), Rgb(GetSysColor(COLOR_BTNFACE)));
    // A bold row inks more pixels than a plain one with the same text.
    auto ink = [&](const RECT& row) {
        int n = 0;
        // Skips each row's top and bottom line, where gridlines sit, and counts only pixels
        // exactly in the window-text colour.
        for (int y = row.top + 1; y < row.bottom - 1; ++y)
            for (int x = 2; x < 190; ++x)
                if (PixelOf(*shot, list, x, y) == Rgb(GetSysColor(COLOR_WINDOWTEXT)))
                    ++n;
        return n;
    };
    // Row 1 is odd and so bold; the margin of 10 pixels keeps small differences from passing the
    // check.
    EXPECT_GT(ink(row1), ink(row0) + 10);

    // A real click selects the row, drawn in the highlight.
    ASSERT_TRUE(RealClick(list, 300, (row1.top + row1.bottom) / 2));
    // Starting from -1 the search returns the first selected row, which must be row 1.
    ASSERT_TRUE(PumpUntil([&] { return SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 1; }));
    shot = Shot(list);
    ASSERT_TRUE(shot);
    // x 300 lies in column 1; with full-row select the highlight must reach it.
    EXPECT_EQ(PixelOf(*shot, list, 300, row1.top + 2), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    // The handler goes before the list, since it captures bold and the locals by reference.
    host->m_inspect = nullptr;
    DestroyWindow(list);
    DeleteObject(bold);
}

TEST_F(DisplayFixture, HeaderDividerDraggedByRealMouse)
{
    // Both columns are 100 wide, so the first divider stands at x 100 in header coordinates.
    HWND list = host->CreateControl(WC_LISTVIEWA, LVS_REPORT, RECT{10, 10, 410, 200});
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>("标题");
    column.cx = 100;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = const_cast<char*>("日期");
    SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    ASSERT_TRUE(header);
    RECT hr;
    GetClientRect(header, &hr);
    const int y = hr.bottom / 2;
    // Each move is followed by a 100 ms pump whose condition never holds, only to let the event
    // arrive and be handled.
    RealMove(header, 100, y);
    PumpUntil([] { return false; }, 100);
    RealButton(true);
    // A press on the divider must start tracking, which shows as the header taking the mouse
    // capture.
    ASSERT_TRUE(PumpUntil([&] { return GetCapture() == header; }));
    RealMove(header, 160, y);
    PumpUntil([] { return false; }, 100);
    RealButton(false);
    // Dragging from x 100 to 160 widens column 0 by 60, to exactly 160.
    ASSERT_TRUE(PumpUntil([&] { return SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0) == 160; }));
    // Tracking must begin first, end somewhere in between, and the change must be the last notice.
    std::vector<UINT> codes = host->Codes();
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), HDN_BEGINTRACKA);
    EXPECT_NE(std::find(codes.begin(), codes.end(), HDN_ENDTRACKA), codes.end());
    EXPECT_EQ(codes.back(), HDN_ITEMCHANGEDA);
    // The header's edge moved with the divider.
    auto shot = Shot(header);
    ASSERT_TRUE(shot);
    SavePng(*shot, "tavrin-display-header.png");
    // x 159 is where the divider now stands, so it must not be plain face colour.
    EXPECT_NE(PixelOf(*shot, header, 159, y), Rgb(GetSysColor(COLOR_BTNFACE)));
    // x 120 is now inside the widened column; on the top row it must match x 50, so no divider is
    // left there.
    EXPECT_EQ(PixelOf(*shot, header, 120, 1), PixelOf(*shot, header, 50, 1)) << "no edge left at the old place";
}

TEST_F(DisplayFixture, OverflowingTabsScrollByTheirArrows)
{
    // 220 pixels is too narrow for seven tabs, so the control shows its arrow child, fetched by id
    // 1.
    HWND tabs = host->CreateControl(WC_TABCONTROLA, 0, RECT{10, 10, 230, 150});
    static const char* const names[] = {"留言", "照片", "通讯录", "在线消息", "投票", "资料", "日志"};
    for (int i = 0; i < 7; ++i) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(names[i]);
        SendMessageA(tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    HWND arrows = GetDlgItem(tabs, 1);
    ASSERT_TRUE(arrows);
    ASSERT_TRUE(IsWindowVisible(arrows));
    RECT ar;
    GetClientRect(arrows, &ar);
    // 4 pixels in from the arrows' right edge, on their middle, then mapped into the tab control's
    // coordinates for the click.
    POINT right{ar.right - 4, ar.bottom / 2};
    MapWindowPoints(arrows, tabs, &right, 1);
    ASSERT_TRUE(RealClick(tabs, right.x, right.y));
    // The wait ends once tab 1's rectangle starts at x 2, after a scroll by one tab.
    ASSERT_TRUE(PumpUntil([&] {
        RECT rc{};
        SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rc));
        return rc.left == 2;
    }));
    // A real click on the tab now first switches to it.
    RECT second{};
    // Tab 2's rectangle is taken after scrolling, and the notices are cleared so only this click's
    // are compared.
    SendMessageA(tabs, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&second));
    host->Clear();
    ASSERT_TRUE(RealClick(tabs, (second.left + second.right) / 2, (second.top + second.bottom) / 2));
    // The press switches; the click is told on the release, which may come later.
    ASSERT_TRUE(PumpUntil([&] { return SendMessageA(tabs, TCM_GETCURSEL, 0, 0) == 2 && host->Codes().size() >= 3; }));
    // Exactly three notices, in this order: the change is asked, made, then the click reported.
    EXPECT_EQ(host->Codes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}));
    auto shot = Shot(tabs);
    ASSERT_TRUE(shot);
    SavePng(*shot, "tavrin-display-tabs.png");
    // The selected tab stands out above the row: its raised edge where the others leave face colour.
    EXPECT_NE(PixelOf(*shot, tabs, (second.left + second.right) / 2, second.top - 2), Rgb(GetSysColor(COLOR_BTNFACE)));
    // Tab 1 is not selected, so 2 pixels above its top stays face colour.
    RECT first{};
    SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&first));
    EXPECT_EQ(PixelOf(*shot, tabs, (first.left + first.right) / 2, first.top - 2), Rgb(GetSysColor(COLOR_BTNFACE)));
}
