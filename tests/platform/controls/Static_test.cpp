/*
 * Checks the static control through a ControlHost parent: hit testing and click notes, images set
 * by message or loaded by name, and where frames, lines and text paint. Painted results are read
 * back with PixelAt and compared with system colours, and Inked counts the pixels in a band that
 * differ from the button-face background.
 */
#include "platform/controls/Static.h"
#include "platform/win/ResourceTable.h"
#include "tests/platform/controls/ControlHost.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace tavrin::test;

TEST(Static, MouseGoesThroughUnlessNotify)
{
    ControlHost host;
    HWND plain = host.Create(WC_STATIC, "plain", WS_CHILD | WS_VISIBLE, {10, 10, 110, 30}, 1);
    HWND notify = host.Create(WC_STATIC, "notify", WS_CHILD | WS_VISIBLE | SS_NOTIFY, {10, 40, 110, 60}, 2);
    // HTTRANSPARENT lets clicks on a plain static pass to what lies beneath, so only the SS_NOTIFY
    // control sends STN_CLICKED.
    EXPECT_EQ(SendMessageA(plain, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_EQ(SendMessageA(plain, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    host.Clear();
    ClickAt(plain, 5, 5);
    ClickAt(notify, 5, 5);
    EXPECT_EQ(host.Take(), (std::vector<Notice>{{WM_COMMAND, notify, 2, STN_CLICKED, 0}}));
    // Disabling and then enabling the notify control must report each change, in that order.
    EnableWindow(notify, FALSE);
    EnableWindow(notify, TRUE);
    EXPECT_EQ(host.Codes(), (std::vector<UINT>{STN_DISABLE, STN_ENABLE}));
}

TEST(Static, ImagesAreSetAndReturned)
{
    ControlHost host;
    HWND s = host.Create(WC_STATIC, "", WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE, {10, 10, 50, 50}, 1);
    HDC screen = GetDC(nullptr);
    // The bitmap is filled red through a memory DC and deselected before it is handed over, since
    // a bitmap can be selected into only one DC at a time.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 10, 10);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 10, 10};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(mem, &all, red);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    // STM_SETIMAGE returns the previous image, and there is none yet.
    EXPECT_EQ(SendMessageA(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
    EXPECT_EQ(SendMessageA(s, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
    EXPECT_EQ(SendMessageA(s, STM_GETIMAGE, IMAGE_ICON, 0), 0);
    // Centred: the 10x10 picture covers the middle of the 40x40 control.
    EXPECT_EQ(PixelAt(s, 20, 20), RGB(255, 0, 0));
    // Pixel 5,5 lies outside the image's span of 15 to 25 and shows the background.
    EXPECT_EQ(PixelAt(s, 5, 5), GetSysColor(COLOR_BTNFACE));
    DestroyWindow(s);
    DeleteObject(bmp);
    DeleteObject(red);
}

TEST(Static, FramesAndLinesPaintWhereTheStyleSays)
{
    ControlHost host;
    // Each style paints a 50x20 control; the points test the frame's left edge, a filled
    // rectangle's interior and the two rows of the etched line.
    struct Case {
        DWORD style;
        POINT pt;
        COLORREF color;
    } cases[] = {
        {SS_BLACKFRAME, {0, 5}, GetSysColor(COLOR_WINDOWFRAME)},
        {SS_BLACKRECT, {10, 5}, GetSysColor(COLOR_WINDOWFRAME)},
        {SS_WHITERECT, {10, 5}, GetSysColor(COLOR_WINDOW)},
        {SS_ETCHEDHORZ, {10, 0}, GetSysColor(COLOR_BTNSHADOW)},
        {SS_ETCHEDHORZ, {10, 1}, GetSysColor(COLOR_BTNHIGHLIGHT)},
    };
    for (const Case& c : cases) {
        HWND s = host.Create(WC_STATIC, "", WS_CHILD | WS_VISIBLE | c.style, {10, 10, 60, 30}, 1);
        EXPECT_EQ(PixelAt(s, c.pt.x, c.pt.y), c.color) << c.style;
        DestroyWindow(s);
    }
}

namespace {

// Pixels of a column band of the control that are not the background.
int Inked(HWND hwnd, int fromX, int toX, int height)
{
    // Each pixel that differs from COLOR_BTNFACE adds one; the band covers x from fromX up to but
    // not including toX, and rows 0 to height - 1.
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = fromX; x < toX; ++x)
            n += PixelAt(hwnd, x, y) != GetSysColor(COLOR_BTNFACE);
    return n;
}

} // namespace

TEST(Static, AlignmentAndPrefixes)
{
    ControlHost host;
    // Each control is 200x20. "Ab" is expected within the first 30 pixels when left-aligned,
    // within the last 30 when right-aligned, and around x 100 when centred.
    HWND left = host.Create(WC_STATIC, "Ab", WS_CHILD | WS_VISIBLE | SS_LEFT, {10, 10, 210, 30}, 1);
    HWND right = host.Create(WC_STATIC, "Ab", WS_CHILD | WS_VISIBLE | SS_RIGHT, {10, 40, 210, 60}, 2);
    HWND center = host.Create(WC_STATIC, "Ab", WS_CHILD | WS_VISIBLE | SS_CENTER, {10, 70, 210, 90}, 3);
    EXPECT_GT(Inked(left, 0, 30, 20), 0);
    EXPECT_EQ(Inked(left, 100, 200, 20), 0);
    EXPECT_EQ(Inked(right, 0, 150, 20), 0);
    EXPECT_GT(Inked(right, 170, 200, 20), 0);
    EXPECT_EQ(Inked(center, 0, 60, 20), 0);
    EXPECT_GT(Inked(center, 85, 115, 20), 0);
    // "&&" shows one ampersand; SS_NOPREFIX shows both.
    HWND prefixed = host.Create(WC_STATIC, "&&", WS_CHILD | WS_VISIBLE, {10, 100, 210, 120}, 4);
    HWND raw = host.Create(WC_STATIC, "&&", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, {10, 130, 210, 150}, 5);
    EXPECT_LT(Inked(prefixed, 0, 200, 20), Inked(raw, 0, 200, 20));
    // New text is painted.
    SetWindowTextA(left, "");
    EXPECT_EQ(Inked(left, 0, 200, 20), 0);
}

// An icon or bitmap control names its picture by its text, as a dialog
// template gives it: loaded from the creating module, and the control takes
// the picture's size unless it centres the picture.
TEST(Static, PictureNamedByTheTextIsLoadedFromTheModule)
{
    // A 4x2 picture, all blue.
    BYTE bitmap[40 + 24] = {40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
    for (int i = 40; i < 64; i += 3)
        bitmap[i] = 0xFF;
    // Type 2 is the standard bitmap resource type; this entry is resource number 5, which the text
    // "#5" names.
    const tavrin::win::ResourceEntry entries[] = {{2, nullptr, 5, nullptr, bitmap, sizeof bitmap}};
    HMODULE module = tavrin::win::CreateResourceModule(tavrin::win::ResourceTable{entries, std::size(entries)});
    ASSERT_TRUE(module);
    struct Case {
        const char* name;
        const char* text;
        DWORD style;
        bool loaded;
        SIZE size;
    };
    const Case cases[] = {
        {"by number", "#5", SS_BITMAP, true, {4, 2}},
        {"centred keeps its size", "#5", SS_BITMAP | SS_CENTERIMAGE, true, {40, 30}},
        {"missing", "#9", SS_BITMAP, false, {40, 30}},
        {"a text control", "#5", SS_LEFT, false, {40, 30}},
    };
    ControlHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The module is passed as the creating instance, and that is where the picture's name is
        // looked up.
        HWND s = CreateWindowExA(0, WC_STATIC, c.text, WS_CHILD | WS_VISIBLE | c.style, 10, 10, 40, 30, host.Handle(),
                                 nullptr, module, nullptr);
        ASSERT_TRUE(s);
        EXPECT_EQ(SendMessageA(s, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0, c.loaded);
        RECT r;
        GetClientRect(s, &r);
        // A picture loaded without SS_CENTERIMAGE resizes the client area to its 4x2 size; the
        // other cases keep the 40x30 given at creation.
        EXPECT_EQ(r.right, c.size.cx);
        EXPECT_EQ(r.bottom, c.size.cy);
        if (c.loaded) {
            // Centred in 40x30, the 4x2 picture spans x 18 to 21 and y 14 to 15, so 19,15 falls
            // inside it; uncentred, 1,1 does.
            const int x = c.style & SS_CENTERIMAGE ? 19 : 1, y = c.style & SS_CENTERIMAGE ? 15 : 1;
            EXPECT_EQ(PixelAt(s, x, y), RGB(0, 0, 0xFF));
        }
        DestroyWindow(s);
    }
    tavrin::win::DestroyResourceModule(module);
}
