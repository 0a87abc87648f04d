/*
 * Exercises the image manager through its public calls: cutting bitmap strips, toolbar resources
 * and image lists into per-command icon records, storing images per state, making scaled copies,
 * generating faded, disabled and shadow images, drawing, and saving and loading through archives
 * and the registry. Helpers build one-colour icons and 32-bit bitmaps, then read results back
 * either by drawing a record onto a white canvas or by reading the first pixel of an alpha bitmap.
 * The fixture points resource loading at a per-test module and restores the previous handle
 * afterwards. The stored-data tests hand-write archive streams to feed malformed icon blocks to
 * the loader and check that a failed set is dropped while the manager stays usable.
 */
#include "toolkit/commandbars/services/XTPImageManager.h"

#include "tests/support/UserConfigScope.h"
#include "tests/toolkit/ToolkitTestSupport.h"
#include "toolkit/commandbars/state/XTPPropExchange.h"
#include "toolkit/controls/common/XTColorManager.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfc/Resource.h"
#include "platform/mfc/Wnd.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using tavrin::test::Canvas;
using tavrin::test::ColorText;
using tavrin::test::TestResourceModule;

namespace {

// The corner colour the strip tests treat as transparent.
const COLORREF kMagenta = RGB(255, 0, 255);
// What IconPixel reads wherever a record leaves the canvas untouched.
const COLORREF kWhite = RGB(255, 255, 255);

// Body colour of strip image i; i runs 0 to 7, so red goes from 20 to 195 and blue from 200 to 60,
// all in range. Image 2, for example, is RGB(70, 100, 160).
COLORREF StripColour(int i)
{
    return RGB(20 + i * 25, 100, 200 - i * 20);
}

// Eight 16 x 16 images; each image's top-left pixel is magenta.
COLORREF StripPixel(int x, int y)
{
    // Column x belongs to image x / 16, so x = 37 lies in image 2; only columns 0, 16, 32 and so
    // on of row 0 are magenta.
    return x % 16 == 0 && y == 0 ? kMagenta : StripColour(x / 16);
}

// A 32-bit bitmap of one colour and alpha; the caller deletes it.
HBITMAP MakeAlpha(int size, COLORREF clr, BYTE alpha, BYTE** pBits = nullptr)
{
    BYTE* bits = nullptr;
    // Create32 returns the pixel memory through bits; each pixel is four bytes in blue, green,
    // red, alpha order, the order AlphaPixel reads back.
    HBITMAP bitmap = XTPImageBits::Create32(size, size, &bits);
    for (int i = 0; i < size * size; ++i) {
        bits[i * 4] = GetBValue(clr);
        bits[i * 4 + 1] = GetGValue(clr);
        bits[i * 4 + 2] = GetRValue(clr);
        bits[i * 4 + 3] = alpha;
    }
    // pBits is optional; MakeIcon uses it to change one pixel after the fill.
    if (pBits)
        *pBits = bits;
    return bitmap;
}

// An icon of one colour with a transparent top-left pixel; the caller destroys it.
HICON MakeIcon(int size, COLORREF clr)
{
    BYTE* colourBits = nullptr;
    // Every pixel gets alpha 0; the transparent corner comes from the mask built below.
    HBITMAP colour = MakeAlpha(size, clr, 0, &colourBits);
    // Monochrome rows are padded to 16 bits: (size + 15) / 16 * 2 bytes per row, so 2 bytes for 16
    // pixels and 4 for 24, times size rows.
    std::vector<BYTE> maskBits(static_cast<size_t>((size + 15) / 16 * 2 * size), 0);
    maskBits[0] = 0x80; // (0, 0) transparent, and black as icons keep it
    colourBits[0] = colourBits[1] = colourBits[2] = 0;
    // A set mask bit marks a transparent pixel; only the first byte's top bit, pixel (0, 0), is
    // set.
    HBITMAP mask = CreateBitmap(size, size, 1, 1, maskBits.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    // CreateIconIndirect copies both bitmaps, so they are deleted right away and only the icon is
    // returned.
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

// The first pixel of an alpha record: RGB with alpha in the top byte.
DWORD AlphaPixel(const CXTPImageManagerIconHandle& handle, int index = 0)
{
    int cx = 0, cy = 0;
    std::vector<BYTE> bits;
    // On a failed read a fixed value comes back instead of indexing an empty vector, so the
    // caller's comparison fails.
    if (!XTPImageBits::Read32(handle.GetBitmap(), cx, cy, bits))
        return 0xDEADBEEF;
    // index counts pixels of four bytes each, so index 1 starts at byte 4.
    const BYTE* p = &bits[static_cast<size_t>(index) * 4];
    // RGB puts red in the low byte, so red at alpha 200 (0xC8) reads back as 0xC80000FF.
    return RGB(p[2], p[1], p[0]) | (DWORD(p[3]) << 24);
}

// The colour an icon record shows at (x, y) over white.
COLORREF IconPixel(CXTPImageManagerIcon* icon, CXTPImageManagerIconHandle& handle, int x, int y)
{
    // The 64 x 64 canvas is larger than any record drawn through this helper, and the icon is
    // drawn at its own size at the origin.
    Canvas canvas(64, 64);
    icon->Draw(canvas.DC(), CPoint(0, 0), handle);
    return canvas.At(x, y);
}

// A manager holding a 16-pixel icon under command 1 and an alpha image under 2.
struct IconAndAlpha {
    // Members are built in declaration order, so icon and bitmap exist before the body hands them
    // to manager; plain is looked up at width 16 and blended at the alpha bitmap's own width, the
    // widths they were stored at.
    IconAndAlpha(COLORREF iconColour, int alphaSize, COLORREF alphaColour, BYTE alpha)
        : icon(MakeIcon(16, iconColour)), bitmap(MakeAlpha(alphaSize, alphaColour, alpha))
    {
        manager.SetIcon(CXTPImageManagerIconHandle(icon), 1);
        manager.SetIcon(CXTPImageManagerIconHandle(bitmap), 2);
        plain = manager.GetImage(1, 16);
        blended = manager.GetImage(2, alphaSize);
    }
    // The manager keeps its own copies, so destroying the originals here does not affect plain or
    // blended, which stay valid until manager is destroyed after this body.
    ~IconAndAlpha()
    {
        DestroyIcon(icon);
        DeleteObject(bitmap);
    }
    HICON icon;
    HBITMAP bitmap;
    CXTPImageManager manager;
    // Both pointers belong to manager and stay null if a lookup fails, which each test asserts
    // before use.
    CXTPImageManagerIcon* plain = nullptr;
    CXTPImageManagerIcon* blended = nullptr;
};

class ImageManagerTest : public tavrin::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // Saved after the base setup so TearDown can put back whatever handle was current,
        // whichever module a test installs.
        m_oldResources = AfxGetResourceHandle();
    }
    void TearDown() override
    {
        // Restored before the base teardown so a test's module, destroyed with the test, never
        // stays the current resource handle for later tests.
        AfxSetResourceHandle(m_oldResources);
        ToolkitTest::TearDown();
    }
    // Only the module's handle is installed, so the module must outlive every resource load in the
    // test.
    void UseResources(TestResourceModule& module) { AfxSetResourceHandle(module.Module()); }

    HINSTANCE m_oldResources = nullptr;
};

// One id per strip image, matched to the images in left-to-right order.
const UINT kStripIds[] = {32773, 32810, 151, 154, 32799, 32798, 32771, 57664};

} // namespace

TEST_F(ImageManagerTest, BitmapStripCutIntoIconsWithItsCornerColourTransparent)
{
    TestResourceModule module;
    // A 128 x 16 bitmap holds the eight 16-pixel images.
    module.AddBitmap(131, 128, 16, 24, StripPixel);
    UseResources(module);
    CXTPImageManager manager;
    ASSERT_TRUE(manager.SetIcons(131, kStripIds, 8, CSize(16, 16)));
    EXPECT_EQ(manager.GetIconSetCount(), 8);
    for (int i = 0; i < 8; ++i) {
        CXTPImageManagerIcon* icon = manager.GetImage(kStripIds[i], 16);
        ASSERT_NE(icon, nullptr) << i;
        EXPECT_EQ(icon->GetWidth(), 16);
        EXPECT_EQ(icon->GetHeight(), 16);
        EXPECT_FALSE(icon->IsAlpha());
        // Over white the magenta corner shows white because it is transparent, while (7, 9) shows
        // image i's body colour.
        EXPECT_EQ(ColorText(IconPixel(icon, icon->GetIcon(), 0, 0)), ColorText(kWhite)) << i;
        EXPECT_EQ(ColorText(IconPixel(icon, icon->GetIcon(), 7, 9)), ColorText(StripColour(i))) << i;
    }
    // Size (0, 0): the width is the bitmap's divided by the count.
    CXTPImageManager sized;
    // 128 / 8 = 16, so a zero size gives the same cut as an explicit 16 x 16.
    ASSERT_TRUE(sized.SetIcons(131, kStripIds, 8, CSize(0, 0)));
    EXPECT_EQ(sized.GetImage(57664, 16)->GetWidth(), 16);
    // A missing bitmap, and nothing to cut by, fail.
    EXPECT_FALSE(manager.SetIcons(999, kStripIds, 8, CSize(16, 16)));
    // With no ids and a zero count there is nothing to divide the bitmap width by, so the call
    // fails.
    EXPECT_FALSE(manager.SetIcons(131, nullptr, 0, CSize(0, 0)));
}

TEST_F(ImageManagerTest, ToolbarResourceTakesItsSizeFromTheBitmap)
{
    TestResourceModule module;
    // The strip is 48 pixels wide, so it holds three 16-pixel images.
    module.AddBitmap(300, 48, 16, 24, StripPixel);
    module.AddToolBar(300, 99, 99, {11, 0, 12, 13});
    UseResources(module);
    CXTPImageManager manager;
    ASSERT_TRUE(manager.SetIcons(300));
    for (UINT id : {11u, 12u, 13u})
        EXPECT_NE(manager.GetImage(id, 16), nullptr) << id;
    // Items 11, 0, 12, 13 map to images 0, none, 1 and 2, since the separator takes no image; so
    // 13 shows StripColour(2).
    EXPECT_EQ(ColorText(IconPixel(manager.GetImage(13, 16), manager.GetImage(13, 16)->GetIcon(), 5, 5)),
              ColorText(StripColour(2)));
    EXPECT_EQ(manager.GetImage(0, 16), nullptr) << "separators take no image";
    // The module has no resource 301, so the call fails.
    EXPECT_FALSE(manager.SetIcons(301));
}

TEST_F(ImageManagerTest, ZeroIdsAreSeparatorsOnlyWhenTheListIsShort)
{
    // Builds a list of the given count, image i a solid StripColour(i); the list copies each icon,
    // so the icon is destroyed after Add.
    auto list = [](int images) {
        auto result = std::make_unique<CImageList>();
        result->Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
        for (int i = 0; i < images; ++i) {
            HICON icon = MakeIcon(16, StripColour(i));
            result->Add(icon);
            DestroyIcon(icon);
        }
        return result;
    };
    // Three ids where the middle one is zero.
    const UINT ids[] = {1, 0, 3};
    struct Case {
        int images;
        bool zeroHasIcon;
        int imageOf3;
    };
    // With three images the list matches the ids, so 0 is a real id taking image 1 and 3 takes
    // image 2; with two images 0 becomes a separator and 3 takes image 1.
    for (const Case& c : {Case{3, true, 2}, Case{2, false, 1}}) {
        auto images = list(c.images);
        CXTPImageManager manager;
        ASSERT_TRUE(manager.SetIcons(*images, ids, 3, CSize(16, 16)));
        EXPECT_EQ(manager.GetImage(0, 16) != nullptr, c.zeroHasIcon) << c.images;
        CXTPImageManagerIcon* icon = manager.GetImage(3, 16);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(ColorText(IconPixel(icon, icon->GetIcon(), 5, 5)), ColorText(StripColour(c.imageOf3))) << c.images;
    }
    // No ids, no count: every image under its index.
    auto images = list(2);
    CXTPImageManager manager;
    // With null ids the image at index i goes under id i, so two images give ids 0 and 1.
    ASSERT_TRUE(manager.SetIcons(*images, nullptr, 0, CSize(0, 0)));
    EXPECT_NE(manager.GetImage(0, 16), nullptr);
    EXPECT_NE(manager.GetImage(1, 16), nullptr);
    // Too many ids: the missing image fails the call, the ones set stay.
    const UINT more[] = {7, 8, 9};
    // Ids 7 and 8 take images 0 and 1; 9 has no image, so the call fails after the first two were
    // already stored.
    EXPECT_FALSE(manager.SetIcons(*images, more, 3, CSize(16, 16)));
    EXPECT_NE(manager.GetImage(8, 16), nullptr);
}

TEST_F(ImageManagerTest, ImagesByState)
{
    HICON normal = MakeIcon(16, RGB(0, 128, 0));
    HICON hot = MakeIcon(16, RGB(200, 0, 0));
    CXTPImageManager manager;
    // A state other than normal needs an existing set for the command, so this fails and creates
    // none.
    EXPECT_FALSE(manager.SetIcon(CXTPImageManagerIconHandle(hot), 77, CSize(16, 16), xtpImageHot))
        << "a hot image for a command without icons";
    EXPECT_EQ(manager.GetIconSet(77), nullptr);
    EXPECT_FALSE(manager.SetIcon(CXTPImageManagerIconHandle(), 77)) << "an empty image";

    ASSERT_TRUE(manager.SetIcon(CXTPImageManagerIconHandle(normal), 77));
    CXTPImageManagerIcon* icon = manager.GetImage(77, 16);
    ASSERT_NE(icon, nullptr) << "size from the icon's extent";
    // Until other states are set, hot and checked return the normal handle itself, which is why
    // addresses are compared.
    EXPECT_EQ(&icon->GetHotIcon(), &icon->GetIcon());
    EXPECT_EQ(&icon->GetCheckedIcon(), &icon->GetIcon());
    ASSERT_TRUE(manager.SetIcon(CXTPImageManagerIconHandle(hot), 77, CSize(16, 16), xtpImageHot));
    EXPECT_EQ(ColorText(IconPixel(icon, icon->GetHotIcon(), 4, 4)), ColorText(RGB(200, 0, 0)));
    EXPECT_EQ(&icon->GetCheckedIcon(), &icon->GetHotIcon()) << "checked falls back to hot";
    EXPECT_TRUE(manager.SetIcon(CXTPImageManagerIconHandle(hot), 77, CSize(16, 16), 9)) << "unknown state: nothing";
    // The manager keeps copies: the caller's icons stay the caller's.
    DestroyIcon(normal);
    DestroyIcon(hot);
    EXPECT_EQ(ColorText(IconPixel(icon, icon->GetIcon(), 4, 4)), ColorText(RGB(0, 128, 0)));
}

TEST_F(ImageManagerTest, ScaledCopiesComeFromTheNearestIconAndGoOnRefresh)
{
    HICON big = MakeIcon(24, RGB(255, 0, 0));
    HICON small = MakeIcon(16, RGB(0, 0, 255));
    CXTPImageManager manager;
    // Two real icons for command 5, the 24-pixel one inserted first.
    ASSERT_TRUE(manager.SetIcon(CXTPImageManagerIconHandle(big), 5, CSize(24, 24)));
    ASSERT_TRUE(manager.SetIcon(CXTPImageManagerIconHandle(small), 5, CSize(16, 16)));

    // No 20-pixel icon exists, so the lookup makes a scaled 20 x 20 copy from a nearest icon and
    // keeps it in the set.
    CXTPImageManagerIcon* copy = manager.GetImage(5, 20);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsScaled());
    EXPECT_EQ(copy->GetWidth(), 20);
    EXPECT_EQ(copy->GetHeight(), 20);
    EXPECT_EQ(ColorText(IconPixel(copy, copy->GetIcon(), 10, 10)), ColorText(RGB(0, 0, 255)))
        << "both are 4 away; the later insertion in bucket 1 wins";
    // A repeated lookup returns the cached copy rather than making another.
    EXPECT_EQ(manager.GetImage(5, 20), copy);
    EXPECT_EQ(manager.GetIconSet(5)->GetIcon(20, FALSE), copy);
    // GetIcon with FALSE only finds widths already present, so 22 gives null.
    EXPECT_EQ(manager.GetIconSet(5)->GetIcon(22, FALSE), nullptr);

    // A copy from a scaled copy, then from a real icon.
    CXTPImageManagerIcon* from20 = manager.GetImage(5, 21);
    ASSERT_NE(from20, nullptr);
    EXPECT_EQ(from20->GetWidth(), 21);
    EXPECT_EQ(ColorText(IconPixel(from20, from20->GetIcon(), 10, 10)), ColorText(RGB(0, 0, 255)));
    CXTPImageManagerIcon* from16 = manager.GetImage(5, 18);
    ASSERT_NE(from16, nullptr);
    EXPECT_EQ(from16->GetWidth(), 18);
    EXPECT_EQ(manager.GetImage(5, 20), copy) << "making copies deletes no other icon";
    // Five records: the real 24 and 16, and the copies at 20, 21 and 18.
    EXPECT_EQ(manager.GetIconSet(5)->GetIcons().GetCount(), 5);

    // A new normal image for any width drops the copies.
    HICON other = MakeIcon(24, RGB(0, 255, 0));
    // Replacing the 24-pixel normal image drops all three copies, leaving the two real icons.
    manager.SetIcon(CXTPImageManagerIconHandle(other), 5, CSize(24, 24));
    EXPECT_EQ(manager.GetIconSet(5)->GetIcon(18, FALSE), nullptr);
    EXPECT_EQ(manager.GetIconSet(5)->GetIcons().GetCount(), 2);
    // Makes a 30-pixel copy, which RefreshAll removes again, so the count returns to two.
    manager.GetImage(5, 30);
    manager.RefreshAll();
    EXPECT_EQ(manager.GetIconSet(5)->GetIcons().GetCount(), 2);
    EXPECT_NE(manager.GetImage(5, 0), nullptr) << "width 0: the nearest icon itself";
    EXPECT_FALSE(manager.GetImage(5, 0)->IsScaled());
    DestroyIcon(big);
    DestroyIcon(small);
    DestroyIcon(other);
}

TEST_F(ImageManagerTest, GeneratedImagesOfIconsAndAlphaBitmaps)
{
    // The expected shadow is the colour manager's colour 31 with each channel times 0.75,
    // truncated by the BYTE cast: a channel of 201 becomes 150.
    COLORREF shadowBase = XTGetColorManager()->GetColor(31);
    COLORREF shadow = RGB(BYTE(GetRValue(shadowBase) * 0.75), BYTE(GetGValue(shadowBase) * 0.75),
                          BYTE(GetBValue(shadowBase) * 0.75));
    struct Case {
        COLORREF colour;
        COLORREF faded;
        COLORREF disabled;
    };
    // Expected pixels per body colour: faded lifts each zero channel to 76, and white and black
    // keep their value in the disabled column.
    const Case cases[] = {
        {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
        {RGB(0, 0, 0), RGB(76, 76, 76), RGB(0, 0, 0)},
        {RGB(255, 0, 0), RGB(255, 76, 76), RGB(139, 139, 139)},
        {RGB(0, 0, 255), RGB(76, 76, 255), RGB(86, 86, 86)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ColorText(c.colour));
        // Both records get the case colour; the alpha bitmap is 16 pixels at alpha 200, which
        // AlphaPixel returns as 0xC8 in the top byte.
        IconAndAlpha images(c.colour, 16, c.colour, 200);
        CXTPImageManagerIcon* plain = images.plain;
        CXTPImageManagerIcon* blended = images.blended;
        ASSERT_TRUE(plain && blended);
        ASSERT_TRUE(blended->IsAlpha());

        EXPECT_EQ(ColorText(IconPixel(plain, plain->GetFadedIcon(), 5, 5)), ColorText(c.faded));
        EXPECT_EQ(ColorText(IconPixel(plain, plain->GetDisabledIcon(), 5, 5)), ColorText(c.disabled));
        EXPECT_EQ(ColorText(IconPixel(plain, plain->GetShadowIcon(), 5, 5)), ColorText(shadow));
        EXPECT_EQ(ColorText(IconPixel(plain, plain->GetDisabledIcon(), 0, 0)), ColorText(kWhite))
            << "transparent pixels stay transparent";

        // The generated alpha images keep the source alpha and change only the colour, to the same
        // values the icon's images get.
        EXPECT_EQ(AlphaPixel(blended->GetFadedIcon()), c.faded | 0xC8000000u);
        EXPECT_EQ(AlphaPixel(blended->GetDisabledIcon()), c.disabled | 0xC8000000u);
        EXPECT_EQ(AlphaPixel(blended->GetShadowIcon()), shadow | 0xC8000000u);
        EXPECT_EQ(AlphaPixel(blended->GetIcon()), c.colour | 0xC8000000u) << "the normal image is untouched";
        // Kept until cleared.
        HBITMAP faded = blended->GetFadedIcon().GetBitmap();
        EXPECT_EQ(blended->GetFadedIcon().GetBitmap(), faded);
    }
}

TEST_F(ImageManagerTest, FadedImageOnALowColourDisplayIsTheIcon)
{
    // The faded image is made while the display reports 8 bits per pixel; the depth is set back to
    // 32 before drawing so later tests run at the usual depth.
    tavrin::SetDisplayBitsPerPixel(8);
    HICON icon = MakeIcon(16, RGB(0, 0, 0));
    CXTPImageManager manager;
    manager.SetIcon(CXTPImageManagerIconHandle(icon), 1);
    CXTPImageManagerIcon* plain = manager.GetImage(1, 16);
    CXTPImageManagerIconHandle& faded = plain->GetFadedIcon();
    tavrin::SetDisplayBitsPerPixel(32);
    EXPECT_EQ(ColorText(IconPixel(plain, faded, 5, 5)), ColorText(RGB(0, 0, 0)));
    DestroyIcon(icon);
}

TEST_F(ImageManagerTest, DrawingAtOtherSizes)
{
    // A 16-pixel blue icon and a 4-pixel red alpha bitmap at alpha 128.
    IconAndAlpha images(RGB(0, 0, 255), 4, RGB(255, 0, 0), 128);
    ASSERT_TRUE(images.plain && images.blended);
    Canvas canvas(40, 40);
    // Width 32 with height 0 draws the 16-pixel icon at 32 x 32, so (31, 31) is inside and (33,
    // 33) outside.
    images.plain->Draw(canvas.DC(), CPoint(0, 0), images.plain->GetIcon(), CSize(32, 0));
    EXPECT_EQ(ColorText(canvas.At(31, 31)), ColorText(RGB(0, 0, 255))) << "height follows the width";
    EXPECT_EQ(ColorText(canvas.At(33, 33)), ColorText(kWhite));

    // Premultiplied red at alpha 128 over white.
    Canvas blend(40, 40);
    // The 4-pixel image is stretched to 8 x 8 at draw time, so (7, 7) is covered and (9, 9) is
    // not.
    images.blended->Draw(blend.DC(), CPoint(0, 0), images.blended->GetIcon(), CSize(8, 8));
    // Premultiplied red over white keeps red at 255 and gives green 255 * (255 - 128) / 255 = 127,
    // hence the tolerance of 2.
    COLORREF mixed = blend.At(7, 7);
    EXPECT_NEAR(GetRValue(mixed), 255, 2) << ColorText(mixed);
    EXPECT_NEAR(GetGValue(mixed), 127, 2) << ColorText(mixed);
    EXPECT_EQ(ColorText(blend.At(9, 9)), ColorText(kWhite));
    EXPECT_EQ(images.manager.GetImage(2, 8), images.blended) << "alpha images are never scaled";
}

TEST_F(ImageManagerTest, MonochromeSilhouette)
{
    IconAndAlpha images(RGB(0, 200, 0), 4, RGB(255, 0, 0), 255);
    ASSERT_TRUE(images.plain && images.blended);
    Canvas canvas(20, 20);
    // DrawMono paints every opaque pixel in the given colour and leaves masked pixels alone.
    images.plain->DrawMono(canvas.DC(), CPoint(0, 0), images.plain->GetIcon(), RGB(0, 0, 128));
    EXPECT_EQ(ColorText(canvas.At(5, 5)), ColorText(RGB(0, 0, 128)));
    // (0, 0) is the icon's masked pixel, so the canvas stays white there.
    EXPECT_EQ(ColorText(canvas.At(0, 0)), ColorText(kWhite));
    Canvas empty(20, 20);
    images.blended->DrawMono(empty.DC(), CPoint(0, 0), images.blended->GetIcon(), RGB(0, 0, 128));
    EXPECT_EQ(ColorText(empty.At(1, 1)), ColorText(kWhite)) << "alpha images draw no silhouette";
}

TEST_F(ImageManagerTest, AlphaStripCutIntoImages)
{
    TestResourceModule module;
    // A 32 x 16 strip of two images, red then blue, each pixel carrying alpha 0x80 in the top
    // byte.
    module.AddBitmap(400, 32, 16, 32, [](int x, int) -> COLORREF {
        return (x < 16 ? RGB(255, 0, 0) : RGB(0, 0, 255)) | 0x80000000u;
    });
    UseResources(module);
    EXPECT_TRUE(CXTPImageManagerIcon::IsAlphaBitmapResource(400));
    CXTPImageManager manager;
    const UINT ids[] = {1, 2};
    ASSERT_TRUE(manager.SetIcons(400, ids, 2, CSize(16, 16)));
    ASSERT_TRUE(manager.GetImage(2, 16) && manager.GetImage(2, 16)->IsAlpha());
    // Image 2 is the right half, so its first pixel is blue at alpha 0x80.
    EXPECT_EQ(AlphaPixel(manager.GetImage(2, 16)->GetIcon()), RGB(0, 0, 255) | 0x80000000u);
    // 32 = 2 * 12 + 8, so the strip cannot be cut into 12-pixel images.
    EXPECT_FALSE(manager.SetIcons(400, ids, 2, CSize(12, 16))) << "the width must divide evenly";
}

// Stored data ------------------------------------------------------------

namespace {

std::vector<BYTE> Store(const std::function<void(CArchive&)>& write)
{
    // The archive is closed inside its own scope so all buffered data reaches the file before its
    // length is read.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Takes the bytes by value so the buffer the memory file is attached to lives for the whole load.
BOOL Load(CXTPImageManager& manager, std::vector<BYTE> bytes)
{
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    CXTPPropExchangeArchive px(ar);
    return manager.DoPropExchange(&px);
}

// One icon set holding one icon whose blocks the caller writes.
std::vector<BYTE> OneIconStream(const char* checkSum, DWORD version,
                                const std::function<void(CArchive&)>& blocks, DWORD height = 16)
{
    // Writes one set for id 9 holding one 16-pixel-wide icon; height and version vary the icon's
    // header, and blocks supply the image data after it.
    return Store([&](CArchive& ar) {
        ar.WriteCount(1);           // "IconSet" sections
        ar << static_cast<LONG>(9); // "Id"
        ar << CString(checkSum);
        ar.WriteCount(1);            // "Icon" sections
        ar << static_cast<LONG>(16); // "Width"
        ar << height << version;
        blocks(ar);
    });
}

struct Header {
    // A 40-byte info header for a 16 x 16 24-bit bitmap; each row is 16 * 3 = 48 bytes, already a
    // multiple of four, so the image is 48 * 16 = 768 bytes.
    DWORD size = 40;
    LONG width = 16, height = 16;
    WORD planes = 1, bits = 24;
    DWORD sizeImage = 16 * 3 * 16;
};

void WriteBlock(CArchive& ar, const Header& h, DWORD headerCount, DWORD pixelCount, DWORD pixelsWritten)
{
    // 52 bytes hold the 40-byte header plus 12 zero bytes; headerCount sets the size announced,
    // and at most 52 bytes are written.
    BYTE header[52] = {};
    BITMAPINFOHEADER bih{};
    bih.biSize = h.size;
    bih.biWidth = h.width;
    bih.biHeight = h.height;
    bih.biPlanes = h.planes;
    bih.biBitCount = h.bits;
    bih.biSizeImage = h.sizeImage;
    std::memcpy(header, &bih, sizeof bih);
    // The announced count is written apart from the bytes, so a count can disagree with the data
    // that follows it.
    ar.WriteCount(headerCount);
    ar.Write(header, std::min<DWORD>(headerCount, 52));
    ar.WriteCount(pixelCount);
    // pixelsWritten below pixelCount leaves the stream short of the announced pixels.
    std::vector<BYTE> pixels(pixelsWritten, 0x40);
    if (!pixels.empty())
        ar.Write(pixels.data(), static_cast<UINT>(pixels.size()));
}

} // namespace

TEST_F(ImageManagerTest, ArchiveRoundTripOfEveryImageKind)
{
    HICON normal = MakeIcon(16, RGB(0, 0, 255));
    HICON hot = MakeIcon(16, RGB(255, 0, 0));
    HICON disabled = MakeIcon(16, RGB(128, 128, 128));
    HICON checked = MakeIcon(16, RGB(0, 255, 0));
    HBITMAP alpha = MakeAlpha(8, RGB(10, 20, 30), 99);
    CXTPImageManager stored;
    stored.SetIcon(CXTPImageManagerIconHandle(normal), 1);
    stored.SetIcon(CXTPImageManagerIconHandle(hot), 1, CSize(16, 16), xtpImageHot);
    stored.SetIcon(CXTPImageManagerIconHandle(disabled), 1, CSize(16, 16), xtpImageDisabled);
    stored.SetIcon(CXTPImageManagerIconHandle(checked), 1, CSize(16, 16), xtpImageChecked);
    stored.SetIcon(CXTPImageManagerIconHandle(alpha), 2);
    stored.GetImage(1, 20); // a scaled copy is not stored
    std::vector<BYTE> bytes = Store([&](CArchive& ar) { stored.Serialize(ar); });

    CXTPImageManager loaded;
    // Id 3 is set only on the loaded manager so the test can see that loading clears it.
    loaded.SetIcon(CXTPImageManagerIconHandle(hot), 3); // loading replaces what was there
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(loaded.GetIconSetCount(), 2);
    EXPECT_EQ(loaded.GetImage(3, 16), nullptr);
    // Only the 16-pixel icon was stored for id 1; the 20-pixel scaled copy made above is not in
    // the stream.
    EXPECT_EQ(loaded.GetIconSet(1)->GetIcons().GetCount(), 1);
    CXTPImageManagerIcon* icon = loaded.GetImage(1, 16);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetHeight(), 16);
    EXPECT_EQ(ColorText(IconPixel(icon, icon->GetIcon(), 5, 5)), ColorText(RGB(0, 0, 255)));
    EXPECT_EQ(ColorText(IconPixel(icon, icon->GetIcon(), 0, 0)), ColorText(kWhite)) << "the mask survives";
    EXPECT_EQ(ColorText(IconPixel(icon, icon->GetHotIcon(), 5, 5)), ColorText(RGB(255, 0, 0)));
    EXPECT_EQ(ColorText(IconPixel(icon, icon->GetDisabledIcon(), 5, 5)), ColorText(RGB(128, 128, 128)));
    EXPECT_EQ(ColorText(IconPixel(icon, icon->GetCheckedIcon(), 5, 5)), ColorText(RGB(0, 255, 0)));
    CXTPImageManagerIcon* blended = loaded.GetImage(2, 8);
    ASSERT_TRUE(blended && blended->IsAlpha());
    // Alpha 99 is 0x63, so the loaded bitmap keeps both its colour and its alpha.
    EXPECT_EQ(AlphaPixel(blended->GetIcon()), RGB(10, 20, 30) | 0x63000000u);
    DestroyIcon(normal);
    DestroyIcon(hot);
    DestroyIcon(disabled);
    DestroyIcon(checked);
    DeleteObject(alpha);
}

TEST_F(ImageManagerTest, VersionSevenStreamHasNoCheckedBlock)
{
    HICON normal = MakeIcon(16, RGB(0, 0, 255));
    // GetIconInfo hands back colour and mask bitmaps that the test deletes at the end.
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(normal, &info));
    // A version 7 icon carries three pairs of blocks, normal, disabled and hot, each a colour
    // bitmap followed by its mask.
    std::vector<BYTE> bytes = OneIconStream("CXTPImageManagerIcons", 7, [&](CArchive& ar) {
        XTPImageArchive::WriteBitmap(ar, info.hbmColor); // normal
        XTPImageArchive::WriteBitmap(ar, info.hbmMask);
        XTPImageArchive::WriteBitmap(ar, nullptr); // disabled
        XTPImageArchive::WriteBitmap(ar, nullptr);
        XTPImageArchive::WriteBitmap(ar, nullptr); // hot
        XTPImageArchive::WriteBitmap(ar, nullptr);
    });
    CXTPImageManager manager;
    ASSERT_TRUE(Load(manager, bytes));
    CXTPImageManagerIcon* icon = manager.GetImage(9, 16);
    ASSERT_NE(icon, nullptr);
    // With no checked block, the checked image falls back to the normal blue one.
    EXPECT_EQ(ColorText(IconPixel(icon, icon->GetCheckedIcon(), 5, 5)), ColorText(RGB(0, 0, 255)));
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(normal);
}

TEST_F(ImageManagerTest, HostileStoredIconsAreRejected)
{
    // 16 pixels * 3 bytes * 16 rows = 768 bytes, the pixel size a valid header announces.
    const DWORD rows24 = 16 * 3 * 16;
    struct Case {
        const char* what;
        std::function<void(CArchive&)> blocks;
    };
    // Turns a header and three counts into a block writer, copying the header into the returned
    // lambda.
    auto with = [](Header h, DWORD headerCount, DWORD pixelCount, DWORD written) {
        return [=](CArchive& ar) { WriteBlock(ar, h, headerCount, pixelCount, written); };
    };
    Header big;
    // 0x8000 * 0x8000 * 4 = 2^32, one past what 32 bits hold; a zero sizeImage leaves the image
    // size to be worked out from the dimensions.
    big.width = 0x8000;
    big.height = 0x8000;
    big.bits = 32;
    big.sizeImage = 0;
    Header size39, size53;
    size39.size = 39;
    size53.size = 53;
    Header lowest;
    // Written as -2147483647 - 1 because 2147483648 does not fit in a 32-bit int literal.
    lowest.height = -2147483647 - 1;
    Header fourBits;
    fourBits.bits = 4;
    // A 4-bit row of 16 pixels is 8 bytes, so 16 rows are 128; its 16-entry colour table needs 64
    // bytes, more than the 12 after the 40-byte header.
    fourBits.sizeImage = 8 * 16;
    const Case cases[] = {
        {"header count 39", with(Header{}, 39, rows24, rows24)},
        {"header count 53", with(Header{}, 53, rows24, rows24)},
        {"header size 39", with(size39, 52, rows24, rows24)},
        {"header size 53", with(size53, 52, rows24, rows24)},
        {"pixel count one short", with(Header{}, 52, rows24 - 1, rows24 - 1)},
        {"pixel count one long", with(Header{}, 52, rows24 + 1, rows24 + 1)},
        {"width x height x 4 past 32 bits", with(big, 52, 0, 0)},
        {"the lowest height, which has no positive", with(lowest, 52, rows24, rows24)},
        {"a 4-bit bitmap has no room for its colours", with(fourBits, 52, 8 * 16, 8 * 16)},
        {"pixels missing", with(Header{}, 52, rows24, 10)},
        {"header count 0xFFFF then 0x7FFFFFFF",
         [](CArchive& ar) {
             // Writes the 0xFFFF marker WriteCount uses for large counts, then a count of
             // 0x7FFFFFFF with no bytes after it.
             ar << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(0x7FFFFFFF);
         }},
        {"pixel count 0xFFFF then 0x7FFFFFFF",
         [](CArchive& ar) {
             Header h;
             h.sizeImage = 0x7FFFFFFF;
             // WriteCount gives the pixel count the same marked form, and no pixels follow.
             WriteBlock(ar, h, 52, 0x7FFFFFFF, 0);
         }},
    };
    std::vector<std::pair<const char*, std::vector<BYTE>>> streams;
    for (const Case& c : cases)
        streams.emplace_back(c.what, OneIconStream("CXTPImageManagerIcons", 8, c.blocks));
    // Here the icon's own height field, not the bitmap header, carries 0x7FFFFFFF.
    streams.emplace_back("a height past 4096",
                         OneIconStream("CXTPImageManagerIcons", 8, with(Header{}, 52, rows24, rows24), 0x7FFFFFFF));
    for (const auto& [what, bytes] : streams) {
        CXTPImageManager manager;
        EXPECT_FALSE(Load(manager, bytes)) << what;
        EXPECT_EQ(manager.GetIconSetCount(), 0) << what << ": the failed set is dropped";
        // Still usable.
        HICON icon = MakeIcon(16, RGB(1, 2, 3));
        EXPECT_TRUE(manager.SetIcon(CXTPImageManagerIconHandle(icon), 10)) << what;
        EXPECT_NE(manager.GetImage(10, 16), nullptr) << what;
        DestroyIcon(icon);
    }
}

TEST_F(ImageManagerTest, ForeignCheckSumFailsItsSet)
{
    HICON icon = MakeIcon(16, RGB(0, 0, 255));
    CXTPImageManager stored;
    stored.SetIcon(CXTPImageManagerIconHandle(icon), 1);
    // good begins with the set count and id that Serialize writes for its one set.
    std::vector<BYTE> good = Store([&](CArchive& ar) { stored.Serialize(ar); });
    // Two sets: the first good, the second with another check sum.
    std::vector<BYTE> bytes = Store([&](CArchive& ar) {
        ar.WriteCount(2);
        ar << static_cast<LONG>(1);
        // Skips the 2-byte count and 4-byte id, so only set 1's check sum and icons follow the new
        // id.
        ar.Write(good.data() + 2 + 4, static_cast<UINT>(good.size() - 6)); // the first set's own data
        ar << static_cast<LONG>(2);
        // The second set's check sum differs in its last letter, and nothing follows it.
        ar << CString("CXTPImageManagerIconz");
    });
    CXTPImageManager manager;
    EXPECT_FALSE(Load(manager, bytes));
    EXPECT_NE(manager.GetImage(1, 16), nullptr) << "the set loaded before stays";
    EXPECT_TRUE(manager.SetIcon(CXTPImageManagerIconHandle(icon), 3));
    DestroyIcon(icon);
}

TEST_F(ImageManagerTest, IconsThroughTheRegistryExchange)
{
    tavrin::test::UserConfigScope config;
    HICON icon = MakeIcon(16, RGB(0, 0, 255));
    CXTPImageManager stored;
    stored.SetIcon(CXTPImageManagerIconHandle(icon), 1);
    {
        CXTPPropExchangeRegistry px(FALSE, HKEY_CURRENT_USER, "Software\\Tavrin\\Icons");
        EXPECT_TRUE(stored.DoPropExchange(&px));
    }
    CXTPImageManager loaded;
    {
        CXTPPropExchangeRegistry px(TRUE, HKEY_CURRENT_USER, "Software\\Tavrin\\Icons");
        EXPECT_TRUE(loaded.DoPropExchange(&px));
    }
    CXTPImageManagerIcon* result = loaded.GetImage(1, 16);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ColorText(IconPixel(result, result->GetIcon(), 5, 5)), ColorText(RGB(0, 0, 255)));
    DestroyIcon(icon);
}
