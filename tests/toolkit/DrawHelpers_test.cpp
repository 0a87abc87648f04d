/*
 * Exercises the toolkit's drawing helpers on small canvases and windows: gradient fills with and
 * without the system gradient function, low-colour detection, GDI object selectors, off-screen and
 * bitmap device contexts, monitor work areas, default font faces, colour arithmetic, icon creation
 * and window rectangles. Each test first sets the simulated platform (library and entry-point
 * availability, display depth, monitors, cursor, version), then reads pixels or rectangles back.
 * Tests that switch a library off or change display depth do so before drawing, since the helpers
 * read that state when they paint. A Canvas starts white, so untouched pixels read RGB(255, 255,
 * 255).
 */
#include "toolkit/controls/common/XTDrawHelpers.h"

#include "tests/toolkit/ToolkitTestSupport.h"
#include "toolkit/controls/common/XTMemDC.h"
#include "toolkit/controls/common/XTMultiMonitor.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/Input.h"
#include "platform/win/OptionalLibrary.h"

#include <cstdlib>
#include <memory>

using tavrin::test::Canvas;
using tavrin::test::ColorText;

namespace {

// Shared fixture; all setup comes from ToolkitTest.
class DrawHelpersTest : public tavrin::test::ToolkitTest {};

// Only meaningful for greys, where all three channels are equal; the red channel then stands for
// the whole pixel.
int Grey(COLORREF clr)
{
    return GetRValue(clr);
}

} // namespace

TEST_F(DrawHelpersTest, BandedGradientWithoutTheSystemFill)
{
    // Without msimg32 the helper paints the gradient itself, one band per column or row.
    tavrin::win::SetLibraryAvailable("msimg32.dll", false);
    CXTDrawHelper helper;
    Canvas canvas(12, 12);
    CRect row(0, 0, 10, 1);
    helper.GradientFill(canvas.DC(), &row, RGB(0, 0, 0), RGB(255, 255, 255), TRUE);
    EXPECT_EQ(ColorText(canvas.At(0, 0)), ColorText(RGB(0, 0, 0))) << "the first column is the from colour";
    // The from-colour weight at column x is 1 - x/10, so column 9 gets 0.1 of black and 0.9 of
    // white: 255 * 0.9 = 229.5, stored as 229.
    EXPECT_EQ(ColorText(canvas.At(9, 0)), ColorText(RGB(229, 229, 229))) << "weight 0.1 for the from colour";
    // Every column must be strictly lighter than the one before, so no two of the ten bands repeat
    // a colour.
    for (int x = 1; x < 10; ++x)
        EXPECT_GT(Grey(canvas.At(x, 0)), Grey(canvas.At(x - 1, 0))) << x;
    EXPECT_EQ(canvas.At(10, 0), RGB(255, 255, 255)) << "nothing right of the rectangle";

    CRect column(11, 0, 12, 10);
    helper.GradientFill(canvas.DC(), &column, RGB(255, 0, 0), RGB(0, 0, 255), FALSE);
    EXPECT_EQ(ColorText(canvas.At(11, 0)), ColorText(RGB(255, 0, 0)));
    // Vertical case, same weights: row 9 keeps 0.1 of red (25.5 to 25) and takes 0.9 of blue
    // (229.5 to 229).
    EXPECT_EQ(ColorText(canvas.At(11, 9)), ColorText(RGB(25, 0, 229)));
    EXPECT_EQ(canvas.At(11, 10), RGB(255, 255, 255));
}

TEST_F(DrawHelpersTest, BandedGradientPaintsOnlyTheClippedPart)
{
    tavrin::win::SetLibraryAvailable("msimg32.dll", false);
    CXTDrawHelper helper;
    Canvas canvas(10, 3);
    // Only columns 4 and 5 are inside the clip, so only they may change.
    canvas.DC()->IntersectClipRect(4, 0, 6, 3);
    CRect rc(0, 0, 10, 3);
    helper.GradientFill(canvas.DC(), &rc, RGB(0, 0, 0), RGB(255, 255, 255), TRUE);
    canvas.DC()->SelectClipRgn(nullptr);
    EXPECT_EQ(canvas.At(3, 1), RGB(255, 255, 255));
    // Column 4 is measured against the full ten-column rectangle, not the clipped one: weight 1 -
    // 4/10 = 0.6 for black, giving 255 * 0.4 = 102 per channel.
    EXPECT_EQ(ColorText(canvas.At(4, 1)), ColorText(CXTDrawHelper::BlendColors(0, RGB(255, 255, 255), 0.6f)))
        << "the colour of its place in the whole rectangle";
    EXPECT_EQ(canvas.At(6, 1), RGB(255, 255, 255));
}

// msimg32 is left available here, so the system gradient is used and the last column only needs to
// come within 5 of the to colour.
TEST_F(DrawHelpersTest, SystemGradientRunsFromEndToEnd)
{
    CXTDrawHelper helper;
    Canvas canvas(64, 4);
    CRect rc(0, 0, 64, 4);
    helper.GradientFill(canvas.DC(), &rc, RGB(200, 0, 0), RGB(0, 0, 200), TRUE);
    EXPECT_EQ(ColorText(canvas.At(0, 2)), ColorText(RGB(200, 0, 0)));
    COLORREF last = canvas.At(63, 2);
    EXPECT_LE(GetRValue(last), 5) << ColorText(last);
    EXPECT_GE(GetBValue(last), 195) << ColorText(last);

    CXTColorGradient grc;
    grc.clrLight.SetStandardValue(RGB(10, 10, 10));
    grc.clrLight.SetCustomValue(RGB(0, 200, 0)); // the custom part wins
    grc.clrDark.SetStandardValue(RGB(0, 200, 0));
    // This overload takes its two ends from the gradient object; clrLight resolves to its custom
    // value, so both ends are the same green.
    helper.GradientFill(canvas.DC(), &rc, grc, FALSE);
    EXPECT_EQ(ColorText(canvas.At(30, 0)), ColorText(RGB(0, 200, 0))) << "equal colours: solid";
    EXPECT_EQ(ColorText(canvas.At(30, 3)), ColorText(RGB(0, 200, 0)));
}

TEST_F(DrawHelpersTest, NothingForAnEmptyRectangleAndSolidOnALowColourDisplay)
{
    CXTDrawHelper helper;
    Canvas canvas(8, 8);
    CRect empty(2, 0, 2, 8);
    // A zero-width rectangle and a null rectangle must both leave the canvas untouched.
    helper.GradientFill(canvas.DC(), &empty, RGB(0, 0, 0), RGB(0, 0, 255), TRUE);
    helper.GradientFill(canvas.DC(), nullptr, RGB(0, 0, 0), RGB(0, 0, 255), TRUE);
    EXPECT_EQ(canvas.At(2, 2), RGB(255, 255, 255));

    // At 8 bits per pixel the gradient becomes a solid fill in the from colour, so both ends of
    // the window read the same green.
    tavrin::SetDisplayBitsPerPixel(8);
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, nullptr, nullptr));
    {
        CClientDC dc(&wnd);
        CRect rc(0, 0, 40, 20);
        helper.GradientFill(&dc, &rc, RGB(0, 128, 0), RGB(255, 255, 255), TRUE);
        EXPECT_EQ(ColorText(dc.GetPixel(0, 5)), ColorText(RGB(0, 128, 0)));
        EXPECT_EQ(ColorText(dc.GetPixel(39, 5)), ColorText(RGB(0, 128, 0)));
    }
    wnd.DestroyWindow();
}

TEST_F(DrawHelpersTest, LowColourDisplayTest)
{
    struct Case {
        int bits;
        BOOL low;
    } const cases[] = {{1, TRUE}, {4, TRUE}, {8, TRUE}, {16, FALSE}, {24, FALSE}, {32, FALSE}, {0, FALSE}};
    for (const Case& c : cases) {
        tavrin::SetDisplayBitsPerPixel(c.bits);
        EXPECT_EQ(XTIsLowColorDisplay(), c.low) << c.bits;
    }
    tavrin::SetDisplayBitsPerPixel(32);
    CDC mono;
    mono.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(4, 4, 1, 1, nullptr);
    CBitmap* old = mono.SelectObject(&bitmap);
    // The DC's own depth decides even while the display is at 32 bits: a 1-bit bitmap makes it low
    // colour.
    EXPECT_TRUE(XTIsLowColorDisplay(mono.m_hDC)) << "a monochrome DC";
    mono.SelectObject(old);
    // An invalid handle gives no depth, which is reported as not low colour.
    EXPECT_FALSE(XTIsLowColorDisplay(reinterpret_cast<HDC>(0x1234))) << "a depth that cannot be read";
}

TEST_F(DrawHelpersTest, SelectorsRestoreTheDC)
{
    Canvas canvas(8, 8);
    HDC hdc = canvas.DC()->m_hDC;
    // These originals are what the selectors must put back when they go out of scope.
    HGDIOBJ pen = GetCurrentObject(hdc, OBJ_PEN), brush = GetCurrentObject(hdc, OBJ_BRUSH);
    HGDIOBJ font = GetCurrentObject(hdc, OBJ_FONT);
    CFont bold;
    bold.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    {
        CXTPenSelector penSel(hdc, RGB(255, 0, 0));
        CXTBrushSelector brushSel(hdc, RGB(0, 0, 255));
        CXTFontSelector fontSel(canvas.DC(), &bold);
        EXPECT_EQ(GetCurrentObject(hdc, OBJ_FONT), bold.m_hObject);
        EXPECT_EQ(penSel.GetColor(), RGB(255, 0, 0));
        // Rectangle draws its outline with the pen at (0,0) and fills the inside with the brush at
        // (2,2).
        canvas.DC()->Rectangle(0, 0, 4, 4);
        EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
        EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 255));
        // SetColor changes the colour of the selected objects in place, so the next drawing uses
        // the new colours without a new selector.
        penSel.SetColor(RGB(0, 255, 0));
        brushSel.SetColor(RGB(255, 255, 0));
        EXPECT_EQ(penSel.GetColor(), RGB(0, 255, 0));
        canvas.DC()->Rectangle(4, 4, 8, 8);
        EXPECT_EQ(canvas.At(4, 4), RGB(0, 255, 0));
        EXPECT_EQ(canvas.At(6, 6), RGB(255, 255, 0));
        // A null font selects nothing, leaving bold current; its scope ends with the others.
        CXTFontSelector none(canvas.DC(), nullptr);
        EXPECT_EQ(GetCurrentObject(hdc, OBJ_FONT), bold.m_hObject) << "no font: nothing selected";
    }
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_FONT), font);
}

TEST_F(DrawHelpersTest, MemDCDrawsRelativeToItsRectangleAndCopiesBack)
{
    Canvas canvas(20, 20);
    {
        // The memory DC is filled with red first, and its origin maps to the rectangle's top-left
        // corner (5,5).
        CXTMemDC mem(canvas.DC(), CRect(5, 5, 15, 15), RGB(255, 0, 0));
        ASSERT_TRUE(mem.IsValid());
        EXPECT_TRUE(mem.IsKindOf(RUNTIME_CLASS(CDC)));
        EXPECT_STREQ(mem.GetRuntimeClass()->m_lpszClassName, "CXTMemDC");
        mem.SetPixel(0, 0, RGB(0, 0, 255));
        mem.SetPixel(9, 9, RGB(0, 255, 0));
        // Drawing stays in the buffer until the memory DC is destroyed.
        EXPECT_EQ(canvas.At(5, 5), RGB(255, 255, 255)) << "nothing reaches the target before the end";
    }
    EXPECT_EQ(canvas.At(5, 5), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(14, 14), RGB(0, 255, 0));
    // (10,10) was never drawn, so it shows the red background fill.
    EXPECT_EQ(canvas.At(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(4, 4), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(15, 15), RGB(255, 255, 255));

    // An empty rectangle takes the target's clip box.
    canvas.DC()->IntersectClipRect(2, 3, 6, 8);
    {
        // An empty rectangle makes the memory DC cover the target's clip box, here (2,3)-(6,8);
        // black is copied back only there.
        CXTMemDC mem(canvas.DC(), CRect(), RGB(0, 0, 0));
        ASSERT_TRUE(mem.IsValid());
        EXPECT_EQ(mem.GetRect(), CRect(2, 3, 6, 8));
    }
    canvas.DC()->SelectClipRgn(nullptr);
    EXPECT_EQ(canvas.At(2, 3), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(1, 3), RGB(255, 255, 255));
}

TEST_F(DrawHelpersTest, BufferedDCDrawsInTheDestinationsCoordinates)
{
    Canvas canvas(20, 20);
    {
        // Unlike CXTMemDC, drawing uses the destination's coordinates: (5,5) here is (5,5) on the
        // canvas.
        CXTBufferedDC buffered(canvas.DC()->m_hDC, RECT{5, 5, 15, 15});
        ASSERT_TRUE(buffered.IsBuffered());
        // The fill covers the whole canvas area, but only the 10x10 rectangle is copied back on
        // destruction.
        buffered.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 255));
        buffered.SetPixel(5, 5, RGB(255, 0, 0));
        EXPECT_EQ(canvas.At(5, 5), RGB(255, 255, 255));
    }
    EXPECT_EQ(canvas.At(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(14, 14), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(4, 4), RGB(255, 255, 255)) << "only the rectangle is copied back";
    EXPECT_EQ(canvas.At(15, 15), RGB(255, 255, 255));
    // Destroying the buffered DC must not delete the destination DC.
    EXPECT_NE(GetObjectType(canvas.DC()->m_hDC), 0u) << "the destination lives on";
}

TEST_F(DrawHelpersTest, BitmapDCHoldsTheBitmapForItsScope)
{
    Canvas canvas(4, 4);
    CBitmap bitmap;
    HDC screen = GetDC(nullptr);
    bitmap.Attach(CreateCompatibleBitmap(screen, 3, 3));
    ReleaseDC(nullptr, screen);
    {
        // The bitmap stays selected into this DC until the end of its scope.
        CXTBitmapDC dc(canvas.DC(), &bitmap);
        dc.FillSolidRect(0, 0, 3, 3, RGB(1, 2, 3));
        EXPECT_EQ(GetCurrentObject(dc.m_hDC, OBJ_BITMAP), bitmap.m_hObject);
    }
    // Reading the corner colour needs the bitmap out of the DC, so this also checks that it was
    // released.
    EXPECT_EQ(XTGetBitmapCornerColor(bitmap), RGB(1, 2, 3)) << "free again to be selected elsewhere";
}

TEST_F(DrawHelpersTest, WorkAreasWithAndWithoutTheMonitorFunctions)
{
    // The two work areas differ in height, so each result shows which monitor answered.
    const RECT primaryWork{0, 0, 1280, 994}, secondWork{1280, 0, 2560, 1000};
    tavrin::win::SetMonitors({{RECT{0, 0, 1280, 1024}, primaryWork}, {RECT{1280, 0, 2560, 1024}, secondWork}});
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP, 1400, 100, 100, 100, nullptr, nullptr));
    const RECT onSecond{1300, 10, 1400, 60}, nowhere{-500, -500, -400, -400};
    // The cursor is placed on the second monitor for the at-cursor lookups.
    SetCursorPos(1500, 500);
    {
        CXTMultiMonitor monitors;
        EXPECT_TRUE(monitors.Init());
        EXPECT_EQ(monitors.GetWorkArea(&onSecond), CRect(secondWork));
        EXPECT_EQ(monitors.GetWorkArea(&nowhere), CRect(primaryWork)) << "no monitor there";
        // The window at x = 1400 lies on the second monitor.
        EXPECT_EQ(monitors.GetWorkArea(&wnd), CRect(secondWork));
        EXPECT_EQ(monitors.GetWorkAreaAtCursor(), CRect(secondWork));
    }
    EXPECT_EQ(XTGetWorkAreaOfRect(&onSecond), CRect(secondWork));
    EXPECT_EQ(XTGetWorkAreaOfWindow(&wnd), CRect(secondWork));
    EXPECT_EQ(XTGetWorkAreaAtCursor(), CRect(secondWork));

    // One function missing: none is used, every answer is the primary's.
    tavrin::win::SetEntryPointAvailable("USER32", "MonitorFromPoint", false);
    CXTMultiMonitor monitors;
    EXPECT_FALSE(monitors.Init());
    EXPECT_EQ(monitors.GetWorkArea(&onSecond), CRect(primaryWork));
    EXPECT_EQ(monitors.GetWorkArea(&wnd), CRect(primaryWork));
    EXPECT_EQ(monitors.GetWorkAreaAtCursor(), CRect(primaryWork));
    wnd.DestroyWindow();
}

TEST_F(DrawHelpersTest, DefaultFontFace)
{
    // A Chinese system: the default GUI font is SimSun, which stays.
    EXPECT_EQ(std::string(XTGetDefaultFontFace(FALSE)), "宋体");
    EXPECT_EQ(std::string(XTGetDefaultFontFace(TRUE)), "宋体");
    ASSERT_TRUE(XTFontFamilyExists("Arial"));
    // Face names match regardless of case.
    ASSERT_TRUE(XTFontFamilyExists("tahoma"));
    EXPECT_TRUE(XTFontFamilyExists("宋体"));
    EXPECT_FALSE(XTFontFamilyExists("NoSuchFace"));
    // An empty name never matches a family.
    EXPECT_FALSE(XTFontFamilyExists(""));

    // Before NT 5 the character set does not count: the Western rule applies.
    tavrin::win::VersionProfile version;
    version.platform = VER_PLATFORM_WIN32_WINDOWS;
    version.major = 4;
    version.minor = 10;
    tavrin::win::SetVersion(version);
    EXPECT_EQ(std::string(XTGetDefaultFontFace(FALSE)), "Arial");
    EXPECT_EQ(std::string(XTGetDefaultFontFace(TRUE)), "Tahoma");
}

TEST_F(DrawHelpersTest, ColourOperations)
{
    struct Case {
        const char* what;
        COLORREF got, expected;
    } const cases[] = {
        {"blend white with black at 30", CXTColorRef(RGB(255, 255, 255)).Blend(RGB(0, 0, 0), 30), RGB(178, 178, 178)},
        {"blend at 0 keeps", CXTColorRef(RGB(10, 20, 30)).Blend(RGB(200, 200, 200), 0), RGB(10, 20, 30)},
        {"blend at 100 takes", CXTColorRef(RGB(10, 20, 30)).Blend(RGB(200, 100, 50), 100), RGB(200, 100, 50)},
        {"blend past 100 is limited", CXTColorRef(RGB(0, 0, 0)).Blend(RGB(255, 255, 255), 150), RGB(255, 255, 255)},
        {"subtract", CXTColorRef(RGB(10, 200, 30)).Subtract(RGB(20, 100, 30)), RGB(0, 100, 0)},
        {"helper blend", CXTDrawHelper::BlendColors(RGB(255, 0, 0), RGB(0, 0, 255), 0.5f), RGB(127, 0, 127)},
        {"helper blend capped", CXTDrawHelper::BlendColors(RGB(200, 200, 200), RGB(0, 0, 0), 1.5f),
         RGB(255, 255, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorText(c.got), ColorText(c.expected)) << c.what;
}

TEST_F(DrawHelpersTest, IconFromABitmapWithItsCornerColourTransparent)
{
    // A null bitmap gives CLR_INVALID and no icon.
    EXPECT_EQ(XTGetBitmapCornerColor(nullptr), CLR_INVALID);
    EXPECT_EQ(XTCreateIconFromBitmap(nullptr), nullptr);

    CBitmap bitmap;
    HDC screen = GetDC(nullptr);
    bitmap.Attach(CreateCompatibleBitmap(screen, 4, 4));
    ReleaseDC(nullptr, screen);
    {
        // A null target DC still gives a DC the bitmap can be selected into.
        CXTBitmapDC dc(nullptr, &bitmap);
        dc.FillSolidRect(0, 0, 4, 4, RGB(255, 0, 255));
        // A magenta border around a 2x2 blue centre: the corner pixel (0,0) is magenta.
        dc.FillSolidRect(1, 1, 2, 2, RGB(0, 0, 255));
    }
    EXPECT_EQ(XTGetBitmapCornerColor(bitmap), RGB(255, 0, 255));
    HICON icon = XTCreateIconFromBitmap(bitmap);
    ASSERT_NE(icon, nullptr);
    Canvas canvas(4, 4);
    DrawIconEx(canvas.DC()->m_hDC, 0, 0, icon, 4, 4, 0, nullptr, DI_NORMAL);
    // Pixels in the corner colour are masked out, so the white canvas shows through.
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255)) << "the corner colour is transparent";
    EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 255));
    DestroyIcon(icon);
}

TEST_F(DrawHelpersTest, RectanglesOfMissingWindowsAreEmpty)
{
    EXPECT_TRUE(CXTEmptyRect().IsRectEmpty());
    // Both overloads give an empty rectangle for a null window.
    EXPECT_TRUE(CXTWindowRect(static_cast<HWND>(nullptr)).IsRectEmpty());
    EXPECT_TRUE(CXTWindowRect(static_cast<const CWnd*>(nullptr)).IsRectEmpty());
    EXPECT_TRUE(CXTClientRect(nullptr).IsRectEmpty());

    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP, 30, 40, 100, 50, nullptr, nullptr));
    // The window rectangle is in screen coordinates: origin (30,40) plus the 100x50 size.
    EXPECT_EQ(CXTWindowRect(&wnd), CRect(30, 40, 130, 90));
    EXPECT_EQ(CXTClientRect(&wnd), CRect(0, 0, 100, 50));
    SetCursorPos(35, 45);
    // Screen cursor minus window origin: (35 - 30, 45 - 40) = (5, 5), since this popup has no
    // border.
    CPoint cursor = CXTClientCursorPos(&wnd);
    EXPECT_EQ(cursor.x, 5);
    EXPECT_EQ(cursor.y, 5);
    wnd.DestroyWindow();
    // After DestroyWindow the client rectangle is empty again.
    EXPECT_TRUE(CXTClientRect(&wnd).IsRectEmpty());
}
