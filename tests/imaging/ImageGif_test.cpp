/*
 * Exercises the GIF codec, reached through CImageObj and directly through CImageGif. It pins the
 * encoder's byte layout and checks round trips at 1, 4 and 8 bits with each compression option. It
 * decodes hand-built files from GifBuilder covering screen fill, transparency, animation frames,
 * interlace and corrupt data, and checks failures, size-only requests, write errors and 24-bit
 * images that go out as tiles. When ImageMagick or giflib tools are installed, it also compares
 * against their reading and writing. The helpers keep test data top row first, while the image's y
 * runs from the bottom row.
 */
#include "imaging/ImageGif.h"

#include "imaging/GifLzw.h"
#include "imaging/ImageIOFile.h"
#include "tests/imaging/GifTestSupport.h"
#include "tests/imaging/ImagingTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

using namespace tavrin::test;
using tavrin::GIF_COMPRESS_LZW;
using tavrin::GIF_COMPRESS_NONE;
using tavrin::GIF_COMPRESS_RLE;

namespace {

// Reaches the frame attribute, which nothing in the program sets.
class FrameGif : public CImageGif {
public:
    // Picks which frame Decode draws, so it must be set before decoding. The tests show that frame
    // 1 comes out drawn over frame 0, and that a frame past the last makes Decode fail.
    void SetFrame(LONG frame) { m_info.frame = frame; }
    LONG GetFrame() const { return m_info.frame; }
};

// Blue is 250 - i wrapped modulo 256, so it differs for each i. Up to 256 colours are therefore
// all distinct, and a wrong index shows up as a wrong colour.
std::vector<Rgb> Colors(int n)
{
    std::vector<Rgb> c;
    for (int i = 0; i < n; ++i)
        c.push_back({static_cast<BYTE>(i * 37 + 5), static_cast<BYTE>(i * 11 + 100), static_cast<BYTE>(250 - i)});
    return c;
}

// Indexes run in diagonal bands of x / 3 + y / 2. About one pixel in four is pushed by a further
// random amount. The sum is taken modulo colors, so every value is a valid index. The fixed seed
// makes the pattern repeatable, which the digests at the end rely on.
std::vector<BYTE> Pattern(int width, int height, int colors, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    std::vector<BYTE> v(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            v[static_cast<size_t>(y * width + x)] =
                static_cast<BYTE>((x / 3 + y / 2 + (rng() % 4 == 0 ? rng() : 0)) % static_cast<unsigned>(colors));
    return v;
}

// The indexes of an image, top row first.
std::vector<BYTE> Indexes(const CImageObj& image)
{
    std::vector<BYTE> v;
    // Walking y down from height - 1 lists the top stored row first, the order that Pattern and
    // the GifBuilder frames use.
    for (LONG y = static_cast<LONG>(image.GetHeight()) - 1; y >= 0; --y)
        for (LONG x = 0; x < static_cast<LONG>(image.GetWidth()); ++x)
            v.push_back(image.GetPixelIndex(x, y));
    return v;
}

Rgb ColorAt(const CImageObj& image, LONG x, LONG topY)
{
    // topY counts from the top, so in a 5-row image topY 0 reads stored row 4.
    RGBQUAD c = image.GetPixelColor(x, static_cast<LONG>(image.GetHeight()) - 1 - topY);
    return {c.rgbRed, c.rgbGreen, c.rgbBlue};
}

bool DecodeBytes(CImageGif& gif, const std::string& bytes)
{
    MemoryStream stream(bytes);
    return gif.Decode(stream);
}

std::string EncodeBytes(CImageObj& image)
{
    MemoryStream stream;
    // This uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions
    // returning void. On a failed encode it still returns whatever bytes reached the stream.
    EXPECT_TRUE(image.Encode(stream, IMAGE_TYPE_GIF)) << image.GetLastError();
    return stream.Bytes();
}

// A palette image with the given indexes (top row first) and colours.
void MakeImage(CImageObj& image, int width, int height, int bpp, const std::vector<BYTE>& indexes,
               const std::vector<Rgb>& colors)
{
    // A failed ASSERT here only leaves this helper; the calling test goes on and fails on its own
    // later checks.
    ASSERT_TRUE(image.Create(static_cast<DWORD>(width), static_cast<DWORD>(height), static_cast<DWORD>(bpp),
                             IMAGE_TYPE_GIF));
    // At most GetNumColors entries are copied. Colours beyond a 1-bit palette are dropped, and a
    // short list leaves the remaining entries as Create set them. RGBQUAD order is blue, green,
    // red, reserved.
    for (size_t i = 0; i < colors.size() && i < image.GetNumColors(); ++i)
        image.SetPaletteColor(static_cast<BYTE>(i), RGBQUAD{colors[i].b, colors[i].g, colors[i].r, 0});
    // Row y of the top-first data goes to stored row height - 1 - y.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelIndex(x, height - 1 - y, indexes[static_cast<size_t>(y * width + x)]);
}

} // namespace

// Pins the whole file of a 1x1, 1-bit image byte for byte. Any change to the header, palette,
// control block, descriptor or LZW output fails here.
TEST(ImageGif, OnePixelGoldenBytes)
{
    CImageObj image;
    MakeImage(image, 1, 1, 1, {0}, {{1, 2, 3}, {250, 251, 252}});
    const BYTE expect[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 1, 2, 3, 250, 251, 252,
                           0x21, 0xF9, 4, 0, 0, 0, 0xFF, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expect), sizeof expect), EncodeBytes(image));
}

TEST(ImageGif, HeaderFlagsAndControlBlockByBitCount)
{
    // Pairs each bit count with the packed flags byte the screen descriptor must carry at offset
    // 10.
    for (auto [bpp, flags] : {std::pair{1, 0x80}, std::pair{4, 0xB3}, std::pair{8, 0xF7}}) {
        SCOPED_TRACE(bpp);
        CImageObj image;
        MakeImage(image, 3, 2, bpp, {0, 1, 0, 1, 1, 0}, Colors(2));
        std::string gif = EncodeBytes(image);
        EXPECT_EQ("GIF89a", gif.substr(0, 6));
        EXPECT_EQ(flags, static_cast<BYTE>(gif[10]));
        // The control block follows the 13-byte header and a global table of 2^bpp entries at 3
        // bytes each. For example, bpp 4 gives 13 + 48 = 61.
        size_t control = 13 + 3 * (size_t{1} << bpp);
        // The control block is written even though this image has no transparent index; its flags
        // byte is zero.
        EXPECT_EQ(std::string("\x21\xF9\x04\x00\x00\x00\xFF\x00", 8), gif.substr(control, 8));
        EXPECT_EQ(',', gif[control + 8]);
        // control + 8 is the descriptor's ',' and its 10 bytes end just before control + 18, which
        // holds the LZW minimum code size. 1-bit images write 2 there, the smallest size GIF
        // allows.
        EXPECT_EQ(bpp == 1 ? 2 : bpp, gif[control + 18]);
    }
}

TEST(ImageGif, ControlBlockCarriesTransparencyDelayAndDisposal)
{
    CImageObj source;
    MakeImage(source, 2, 2, 4, {3, 1, 2, 3}, Colors(16));
    source.SetTransIndex(3);
    CImageGif gif;
    gif.Ghost(&source);
    gif.SetDisposalMethod(2);
    gif.SetComment("hello");
    MemoryStream out;
    ASSERT_TRUE(gif.Encode(out));
    const std::string& bytes = out.Bytes();
    // The 4-bit source gives a 16-entry global table: 13 + 16 * 3.
    size_t control = 13 + 48;
    // Packed byte 0x09 joins disposal 2 (0x08) with the transparency flag (0x01). The index byte
    // is 3, the source's transparent index.
    EXPECT_EQ(std::string("\x21\xF9\x04\x09\x00\x00\x03\x00", 8), bytes.substr(control, 8));
    // The comment extension comes straight after the control block: its label, one 5-byte
    // sub-block holding the text, then the zero terminator.
    EXPECT_EQ(std::string("\x21\xFE\x05hello\x00", 9), bytes.substr(control + 8, 9));

    CImageGif back;
    ASSERT_TRUE(DecodeBytes(back, bytes));
    EXPECT_STREQ("hello", back.GetComment());
    EXPECT_EQ(4, back.GetBpp());
    EXPECT_EQ(3, back.GetTransIndex());
    EXPECT_EQ((std::vector<BYTE>{3, 1, 2, 3}), Indexes(back));
}

// Every bit count is written with every compression option. Each must come back with the same
// indexes, bit count and palette, no transparent index and exactly one frame.
TEST(ImageGif, RoundTripsAtOneFourAndEightBits)
{
    TempDir dir;
    for (int bpp : {1, 4, 8}) {
        for (int method : {GIF_COMPRESS_LZW, GIF_COMPRESS_NONE, GIF_COMPRESS_RLE}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, method " << method);
            const int w = 123, h = 77, colors = 1 << bpp;
            auto indexes = Pattern(w, h, colors, static_cast<unsigned>(bpp));
            CImageObj image;
            MakeImage(image, w, h, bpp, indexes, Colors(colors));
            // The option selects the compression method used when this image is encoded as GIF.
            image.SetCodecOption(static_cast<DWORD>(method), IMAGE_TYPE_GIF);
            auto path = (dir.Path() / "r.gif").string();
            ASSERT_TRUE(image.Save(path.c_str(), IMAGE_TYPE_GIF)) << image.GetLastError();
            CImageObj back;
            ASSERT_TRUE(back.Load(path.c_str(), IMAGE_TYPE_GIF)) << back.GetLastError();
            EXPECT_EQ(IMAGE_TYPE_GIF, back.GetType());
            EXPECT_EQ(static_cast<WORD>(bpp), back.GetBpp());
            EXPECT_EQ(-1, back.GetTransIndex());
            EXPECT_EQ(1, back.GetNumFrames());
            EXPECT_EQ(indexes, Indexes(back));
            for (int i = 0; i < colors; ++i) {
                RGBQUAD a = image.GetPaletteColor(static_cast<BYTE>(i)), b = back.GetPaletteColor(static_cast<BYTE>(i));
                // Compares blue, green, red and the reserved byte of each palette entry.
                ASSERT_EQ(0, std::memcmp(&a, &b, 4)) << i;
            }
        }
    }
}

TEST(ImageGif, WithoutControlBlockTheScreenAroundTheFrameIsIndexZero)
{
    auto frame = Pattern(4, 3, 4, 2);
    for (auto& b : frame)
        b = static_cast<BYTE>(b | 1); // never 0 inside the frame
    CImageGif gif;
    // The 4x3 frame sits at (3,2) on a 10x8 screen, so only x 3..6 and y 2..4 come from the frame.
    ASSERT_TRUE(DecodeBytes(gif, GifBuilder().Header(10, 8, Colors(4)).Frame(3, 2, 4, 3, frame, 2).Trailer().String()));
    EXPECT_EQ(-1, gif.GetTransIndex());
    EXPECT_EQ(10u, gif.GetWidth());
    EXPECT_EQ(8u, gif.GetHeight());
    // A 4-entry table still yields a 4-bit image.
    EXPECT_EQ(4, gif.GetBpp());
    auto all = Indexes(gif);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
            BYTE expect = inside ? frame[static_cast<size_t>((y - 2) * 4 + x - 3)] : 0;
            ASSERT_EQ(expect, all[static_cast<size_t>(y * 10 + x)]) << x << "," << y;
        }
}

TEST(ImageGif, ScreenAroundTheFrameTakesTheControlBlocksIndex)
{
    // The index is not marked transparent, yet it fills the screen.
    auto frame = Pattern(2, 2, 16, 1);
    for (auto& b : frame)
        b = static_cast<BYTE>(b == 5 ? 6 : b);
    CImageGif gif;
    ASSERT_TRUE(DecodeBytes(gif, GifBuilder()
                                     .Header(6, 4, Colors(16))
                                     .Control(0x00, 0, 5)
                                     .Frame(1, 1, 2, 2, frame, 4)
                                     .Trailer()
                                     .String()));
    // Flags 0x00 leave the named index non-transparent, so no transparent index is reported.
    EXPECT_EQ(-1, gif.GetTransIndex());
    auto all = Indexes(gif);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            BYTE expect = inside ? frame[static_cast<size_t>((y - 1) * 2 + x - 1)] : 5;
            ASSERT_EQ(expect, all[static_cast<size_t>(y * 6 + x)]) << x << "," << y;
        }
}

TEST(ImageGif, TransparentSixteenColourFile)
{
    auto frame = Pattern(6, 6, 16, 3);
    CImageGif gif;
    ASSERT_TRUE(DecodeBytes(gif, GifBuilder()
                                     .Header(8, 6, Colors(16))
                                     .Control(0x01, 7, 3)
                                     .Frame(0, 0, 6, 6, frame, 4)
                                     .Trailer()
                                     .String()));
    EXPECT_EQ(4, gif.GetBpp());
    EXPECT_EQ(3, gif.GetTransIndex());
    // The delay comes back exactly as the control block stored it.
    EXPECT_EQ(7u, gif.GetAttributes().frameDelay);
    // Outside the frame: the transparent index.
    EXPECT_EQ(3, gif.GetPixelIndex(7, 0));
}

TEST(ImageGif, AnimationDecodesFrameZeroAndCountsFramesThatFit)
{
    auto a = Pattern(5, 5, 4, 1), b = Pattern(3, 2, 4, 2);
    std::string file = GifBuilder()
                           .Header(5, 5, Colors(4))
                           .Loop(7)
                           .Control(0x05, 10, 0) // transparent 0, disposal 1
                           .Frame(0, 0, 5, 5, a, 2)
                           .Frame(4, 4, 3, 2, b, 2) // off the screen: skipped
                           .Control(0x00, 20, 0)
                           .Frame(1, 2, 3, 2, b, 2)
                           .Trailer()
                           .String();
    CImageGif first;
    ASSERT_TRUE(DecodeBytes(first, file));
    // Only the two frames that fit are counted; the 3x2 frame at (4,4) runs past the 5x5 screen.
    EXPECT_EQ(2, first.GetNumFrames());
    EXPECT_EQ(7, first.GetLoopCount());
    EXPECT_EQ(a, Indexes(first));
    EXPECT_EQ(0, first.GetTransIndex());
    EXPECT_EQ(10u, first.GetAttributes().frameDelay);

    // Frame 1 is drawn over frame 0; it has no transparency of its own.
    FrameGif second;
    second.SetFrame(1);
    ASSERT_TRUE(DecodeBytes(second, file));
    // Starting from frame 0, b is pasted at screen row y + 2, column x + 1. Every pixel of b
    // replaces what was under it.
    auto expect = a;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            expect[static_cast<size_t>((y + 2) * 5 + x + 1)] = b[static_cast<size_t>(y * 3 + x)];
    EXPECT_EQ(expect, Indexes(second));
    // The delay is the second control block's 20, not the first one's 10.
    EXPECT_EQ(20u, second.GetAttributes().frameDelay);

    FrameGif beyond;
    beyond.SetFrame(2);
    // Asking for frame 2 of two fails without error text, yet still reports the frame count.
    EXPECT_FALSE(DecodeBytes(beyond, file));
    EXPECT_EQ(2, beyond.GetNumFrames());
    EXPECT_STREQ("", beyond.GetLastError());
}

TEST(ImageGif, InterlacedHeightsOneToSeventeen)
{
    // Heights 1 to 17 include images too short for some interlace passes to hold any row.
    for (int height = 1; height <= 17; ++height) {
        SCOPED_TRACE(height);
        auto frame = Pattern(9, height, 256, static_cast<unsigned>(height));
        CImageGif gif;
        ASSERT_TRUE(DecodeBytes(gif, GifBuilder()
                                         .Header(9, height, Colors(256))
                                         .Frame(0, 0, 9, height, frame, 8, {}, true)
                                         .Trailer()
                                         .String()));
        EXPECT_EQ(frame, Indexes(gif));
    }
}

TEST(ImageGif, InterlacedRowsArePlacedInPassOrder)
{
    // Data row i holds the value i.
    std::vector<BYTE> data;
    for (int i = 0; i < 10; ++i)
        data.push_back(static_cast<BYTE>(i));
    CImageGif gif;
    // 0x40 is the descriptor's interlace flag. The ten indexes are compressed as one stream in
    // data order.
    ASSERT_TRUE(DecodeBytes(gif, GifBuilder()
                                     .Header(1, 10, Colors(16))
                                     .RawFrame(0, 0, 1, 10, 4, CompressIndexes(data, 4), 0x40)
                                     .Trailer()
                                     .String()));
    // The passes take rows 0 and 8, then 4, then 2 and 6, then the odd rows. Data rows 0..9
    // therefore land on rows 0, 8, 4, 2, 6, 1, 3, 5, 7, 9: for example, row 1 reads 5 and row 8
    // reads 1.
    EXPECT_EQ((std::vector<BYTE>{0, 5, 3, 6, 2, 7, 4, 8, 1, 9}), Indexes(gif));
}

TEST(ImageGif, CorruptDataKeepsTheRowsDecoded)
{
    // Two full rows of 4, then a code beyond the table: the frame ends there
    // and the decode still succeeds; the rest keeps the screen's fill.
    auto data = SubBlocks(PackCodes({{4, 3}, {1, 3}, {1, 3}, {6, 3}, {6, 4}, {2, 4}, {2, 4}, {15, 4}, {5, 4}}));
    CImageGif gif;
    // Traced: Colors(4) gives clear 4, end 5 and first free code 6, starting at 3 bits. Codes 1, 1
    // add entry 6. Code 6 gives 1, 1 and adds 7, which widens codes to 4 bits. Codes 6, 2, 2 give
    // 1, 1, 2, 2 and add entries up to 10. Code 15 is past the next free code 11, so decoding
    // stops after 8 indexes.
    ASSERT_TRUE(DecodeBytes(gif, GifBuilder().Header(4, 3, Colors(4)).RawFrame(0, 0, 4, 3, 2, data).Trailer().String()));
    // The third row was never reached and keeps the fill index 0.
    EXPECT_EQ((std::vector<BYTE>{1, 1, 1, 1, 1, 1, 2, 2, 0, 0, 0, 0}), Indexes(gif));
}

TEST(ImageGif, FailuresAndSizeOnlyRequests)
{
    CImageGif wrong;
    // A wrong signature fails with no error text.
    EXPECT_FALSE(DecodeBytes(wrong, "GIF7xa\x01\x00\x01\x00\x00\x00\x00"));
    EXPECT_STREQ("", wrong.GetLastError());

    CImageGif empty;
    // A zero-sized screen fails and leaves the frame count at 0.
    EXPECT_FALSE(DecodeBytes(empty, GifBuilder().Header(0, 0, Colors(2)).Frame(0, 0, 1, 1, {1}, 2).Trailer().String()));
    EXPECT_EQ(0, empty.GetNumFrames());

    CImageGif size;
    // An escape of -1 asks for the size alone. Decode succeeds with width and height set, but no
    // pixels, so IsValid is false.
    size.SetEscape(-1);
    ASSERT_TRUE(DecodeBytes(size, GifBuilder().Header(300, 200, Colors(2)).Trailer().String()));
    EXPECT_EQ(300u, size.GetWidth());
    EXPECT_EQ(200u, size.GetHeight());
    EXPECT_FALSE(size.IsValid());

    CImageGif escaped;
    // An escape of 1 set before decoding makes Decode return false even for a well-formed file.
    escaped.SetEscape(1);
    EXPECT_FALSE(DecodeBytes(escaped, GifBuilder().Header(2, 2, Colors(2)).Frame(0, 0, 2, 2, {1, 0, 0, 1}, 2)
                                          .Trailer().String()));

    // The dispatch passes the frame count of a failed decode on.
    CImageObj image;
    // The only frame, 2x2 at (3,3), runs past the 4x4 screen, so no frame fits and the decode
    // fails.
    MemoryStream none(GifBuilder().Header(4, 4, Colors(2)).Frame(3, 3, 2, 2, {1, 0, 0, 1}, 2).Trailer().String());
    EXPECT_FALSE(image.Decode(none, IMAGE_TYPE_GIF));
    EXPECT_EQ(0, image.GetNumFrames());
}

TEST(ImageGif, WriteErrorsAreReported)
{
    CImageObj image;
    MakeImage(image, 40, 40, 8, Pattern(40, 40, 256), Colors(256));
    MemoryStream failing;
    // From here on, every write to this stream fails.
    failing.FailWrites();
    EXPECT_FALSE(image.Encode(failing, IMAGE_TYPE_GIF));
    EXPECT_STREQ("Write Error in GIF file", image.GetLastError());

    // On Linux, /dev/full opens but fails writes for lack of space. Where it cannot be opened,
    // this part is skipped.
    FILE* full = std::fopen("/dev/full", "wb");
    if (full) {
        EXPECT_FALSE(image.Encode(full, IMAGE_TYPE_GIF));
        EXPECT_STREQ("Write Error in GIF file", image.GetLastError());
        std::fclose(full);
    }
}

TEST(ImageGif, TrueColourImagesGoOutAsMosaicsAndComeBack)
{
    const int w = 40, h = 20;
    CImageObj image;
    // Created with the JPEG type; that type does not stop a GIF encode.
    ASSERT_TRUE(image.Create(w, h, 24, IMAGE_TYPE_JPEG));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixelColor(x, y, RGBQUAD{static_cast<BYTE>(x * 6), static_cast<BYTE>(y * 12), static_cast<BYTE>(x * y), 0});
    std::string bytes = EncodeBytes(image);
    // The screen descriptor's high bit is clear, so there is no global table and every tile
    // carries its own.
    EXPECT_EQ(0x11, static_cast<BYTE>(bytes[10]));
    // Six tiles, each with a local 256-entry table.
    std::vector<std::array<int, 4>> tiles;
    // Walks the blocks after the 13-byte header up to the ';' trailer. It skips extensions and
    // records each image descriptor's left, top, width and height as little-endian words.
    for (size_t at = 13; at < bytes.size() && bytes[at] != ';';) {
        if (bytes[at] == '!') {
            // Steps past '!' and the label, then over sub-blocks until the zero-length one.
            at += 2;
            while (bytes[at] != 0)
                at += 1 + static_cast<BYTE>(bytes[at]);
            ++at;
            continue;
        }
        ASSERT_EQ(',', bytes[at]);
        auto word = [&](size_t i) { return static_cast<BYTE>(bytes[i]) | (static_cast<BYTE>(bytes[i + 1]) << 8); };
        tiles.push_back({word(at + 1), word(at + 3), word(at + 5), word(at + 7)});
        // 0x87 sets the local table flag with size field 7, a 256-entry table.
        EXPECT_EQ(0x87, static_cast<BYTE>(bytes[at + 9]));
        // Skips the 10 descriptor bytes, the 768 table bytes (256 x 3) and the LZW code size byte,
        // then the data sub-blocks.
        at += 10 + 768 + 1;
        while (bytes[at] != 0)
            at += 1 + static_cast<BYTE>(bytes[at]);
        ++at;
    }
    // A full tile is 17 x 15 = 255 pixels, no more than its 256-entry table. The edge tiles take
    // what remains: 40 = 17 + 17 + 6 and 20 = 15 + 5.
    const std::vector<std::array<int, 4>> expect = {{0, 0, 17, 15}, {17, 0, 17, 15}, {34, 0, 6, 15},
                                                    {0, 15, 17, 5}, {17, 15, 17, 5}, {34, 15, 6, 5}};
    EXPECT_EQ(expect, tiles);

    CImageObj back;
    MemoryStream in(bytes);
    ASSERT_TRUE(back.Decode(in, IMAGE_TYPE_GIF)) << back.GetLastError();
    // Decoding rebuilds a single 24-bit image whose pixels match the source exactly.
    EXPECT_EQ(24, back.GetBpp());
    ASSERT_EQ(static_cast<DWORD>(w), back.GetWidth());
    ASSERT_EQ(static_cast<DWORD>(h), back.GetHeight());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBQUAD a = image.GetPixelColor(x, y), b = back.GetPixelColor(x, y);
            // Three bytes compare blue, green and red, ignoring the reserved byte.
            ASSERT_EQ(0, std::memcmp(&a, &b, 3)) << x << "," << y;
        }
}

TEST(ImageGif, TransparentMosaicKeepsItsTransparentColour)
{
    CImageObj image;
    ASSERT_TRUE(image.Create(20, 16, 24, IMAGE_TYPE_GIF));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            image.SetPixelColor(x, y, (x + y) % 3 ? RGBQUAD{9, 8, 7, 0} : RGBQUAD{200, static_cast<BYTE>(x), 1, 0});
    image.SetTransColor(RGBQUAD{9, 8, 7, 0});
    image.SetTransIndex(0);
    std::string bytes = EncodeBytes(image);
    CImageObj back;
    MemoryStream in(bytes);
    ASSERT_TRUE(back.Decode(in, IMAGE_TYPE_GIF));
    EXPECT_EQ(24, back.GetBpp());
    // The transparent colour survives the tiles; blue 9 and red 7 identify it.
    EXPECT_TRUE(back.IsTransparent());
    RGBQUAD t = back.GetTransColor();
    EXPECT_EQ(9, t.rgbBlue);
    EXPECT_EQ(7, t.rgbRed);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            RGBQUAD a = image.GetPixelColor(x, y), b = back.GetPixelColor(x, y);
            ASSERT_EQ(0, std::memcmp(&a, &b, 3)) << x << "," << y;
        }
}

// ImageMagick makes the files; our decode of frame 0 must show the colours
// ImageMagick's own decode shows.
TEST(ImageGif, DecodesWhatImageMagickWrites)
{
    // Without ImageMagick there is nothing to compare against, so the test is skipped.
    if (!HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    TempDir dir;
    // Each case is a convert argument list. For the animations, only frame 0 is compared.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"two colours", "-size 33x21 plasma:fractal -seed 1 -colors 2"},
        {"sixteen colours interlaced", "-size 64x41 plasma:fractal -seed 2 -colors 16 -interlace GIF"},
        {"256 colours", "-size 150x100 plasma:fractal -seed 3 -colors 256"},
        {"transparency", "-size 40x30 plasma:fractal -seed 4 -colors 8 -fill white -draw 'rectangle 5,5 20,20' -transparent white"},
        {"transparent animation", "-dispose background -size 20x20 xc:white -fill black -draw 'circle 10,10 5,5' "
                                  "-transparent white ( -size 20x20 xc:green )"},
        {"animation", "-delay 20 -size 30x20 xc:navy ( -size 10x8 xc:orange ) -loop 0"},
        {"animation with offsets", "-size 30x20 xc:red -colors 4 ( -size 10x8 plasma:fractal -colors 4 -repage +5+6 ) "
                                   "-set dispose previous"},
    };
    for (const auto& [name, options] : cases) {
        SCOPED_TRACE(name);
        auto path = dir.Path() / "im.gif";
        std::string command = "convert " + options + " '" + path.string() + "' 2>/dev/null";
        // Puts a backslash before each parenthesis for the shell, then steps past both the
        // backslash and the parenthesis.
        for (size_t i = 0; (i = command.find_first_of("()", i)) != std::string::npos; i += 2)
            command.insert(i, "\\");
        ASSERT_EQ(0, RunShell(command));
        CImageObj image;
        ASSERT_TRUE(image.Load(path.string().c_str(), IMAGE_TYPE_GIF)) << image.GetLastError();
        int w = 0, h = 0;
        std::vector<BYTE> rgba;
        // MagickRgba returns ImageMagick's own decode as RGBA bytes, top row first.
        ASSERT_TRUE(MagickRgba(path, w, h, rgba));
        ASSERT_EQ(static_cast<DWORD>(w), image.GetWidth());
        ASSERT_EQ(static_cast<DWORD>(h), image.GetHeight());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const BYTE* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
                BYTE index = image.GetPixelIndex(x, h - 1 - y);
                // Pixels ImageMagick shows as fully transparent must hold our transparent index;
                // their colour is not compared.
                if (p[3] == 0) {
                    ASSERT_EQ(image.GetTransIndex(), index) << x << "," << y;
                    continue;
                }
                ASSERT_EQ((Rgb{p[0], p[1], p[2]}), ColorAt(image, x, y)) << x << "," << y;
            }
    }
}

// What we write, ImageMagick and giflib read as the same picture.
TEST(ImageGif, PeersReadWhatWeWrite)
{
    // Each peer is used only when its tool is installed.
    bool magick = HaveTool("convert"), giflib = HaveTool("gif2rgb");
    if (!magick && !giflib)
        GTEST_SKIP() << "neither ImageMagick nor giflib's tools are installed";
    TempDir dir;
    for (int bpp : {1, 4, 8, 24}) {
        SCOPED_TRACE(bpp);
        const int w = 57, h = 33;
        CImageObj image;
        if (bpp == 24) {
            ASSERT_TRUE(image.Create(w, h, 24, IMAGE_TYPE_GIF));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    image.SetPixelColor(x, y, RGBQUAD{static_cast<BYTE>(x * 4), static_cast<BYTE>(y * 7), 99, 0});
        } else {
            MakeImage(image, w, h, bpp, Pattern(w, h, 1 << bpp, 5), Colors(1 << bpp));
        }
        auto path = (dir.Path() / "ours.gif").string();
        ASSERT_TRUE(image.Save(path.c_str(), IMAGE_TYPE_GIF)) << image.GetLastError();
        // The expected bytes are packed RGB, top row first, the layout both rgb:- and gif2rgb
        // produce.
        std::string expect;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgb c = ColorAt(image, x, y);
                expect += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
            }
        if (magick) {
            std::string out;
            // -coalesce and -flatten compose all frames, so the tiles of a 24-bit image join into
            // one picture.
            ASSERT_EQ(0, RunShell("convert '" + path + "' -coalesce -flatten -depth 8 rgb:- 2>/dev/null", &out));
            EXPECT_TRUE(out == expect) << "ImageMagick";
        }
        if (giflib && bpp != 24) {
            // gif2rgb draws one frame; the mosaic needs every tile.
            auto rgb = dir.Path() / "out.rgb";
            ASSERT_EQ(0, RunShell("gif2rgb -1 -o '" + rgb.string() + "' '" + path + "' 2>/dev/null"));
            EXPECT_TRUE(TempDir::Read(rgb) == expect) << "giflib";
        }
        if (giflib) {
            std::string text;
            // giftext must exit cleanly on the file; its output is printed on failure.
            EXPECT_EQ(0, RunShell("giftext '" + path + "' 2>&1", &text)) << text;
        }
    }
}

// Every frame of small animations that exercise the drawing of a frame over
// the ones before (transparency, disposal 2, offsets, a table of another
// size, interlace, data cut short, off-screen frames, true-colour tiles),
// decoded to the same image as before the canvas was kept between frames:
// a digest of the size, bit count, transparency, delay, palette and every
// pixel byte (row padding included).
TEST(ImageGif, EveryFrameOfAnimationsDecodesAsBefore)
{
    // Folds each byte into h by xor then multiply. A change to the size, bit count, transparent
    // index, delay, colour count, palette, first three bytes of the transparent colour or any
    // pixel byte moves the digest.
    auto digest = [](const CImageObj& image) {
        unsigned long long h = 1469598103934665603ULL;
        auto add = [&h](const void* data, size_t n) {
            for (size_t i = 0; i < n; ++i) {
                h ^= static_cast<const BYTE*>(data)[i];
                h *= 1099511628211ULL;
            }
        };
        const LONG values[] = {static_cast<LONG>(image.GetWidth()), static_cast<LONG>(image.GetHeight()),
                               image.GetBpp(), image.GetTransIndex(),
                               static_cast<LONG>(image.GetAttributes().frameDelay),
                               static_cast<LONG>(image.GetNumColors())};
        add(values, sizeof values);
        if (image.GetPalette())
            add(image.GetPalette(), image.GetNumColors() * sizeof(RGBQUAD));
        const RGBQUAD trans = image.GetTransColor();
        add(&trans, 3);
        // GetEffWidth is the padded row length, so row padding is hashed too.
        add(image.GetBits(), static_cast<size_t>(image.GetEffWidth()) * image.GetHeight());
        return h;
    };
    const auto cut = [](std::vector<BYTE> data, size_t keep) {
        // The sub-blocks of compressed data, cut after keep payload bytes.
        std::vector<BYTE> payload;
        // Each sub-block is a length byte followed by that many bytes; a zero length ends the
        // data.
        for (size_t i = 0; i < data.size() && data[i] != 0; i += data[i] + 1u)
            payload.insert(payload.end(), data.begin() + static_cast<long>(i) + 1,
                           data.begin() + static_cast<long>(i) + 1 + data[i]);
        // A keep beyond the payload keeps it all.
        payload.resize(std::min(keep, payload.size()));
        return SubBlocks(payload);
    };
    struct Case {
        const char* name;
        std::string file;
        std::vector<unsigned long long> frames; // the digest of each frame
    };
    // Each digest belongs to one frame in order. In the true-colour tiles case all four are equal,
    // so every frame request gives the same picture.
    const std::vector<Case> cases = {
        {"transparent partial frames over a full one",
         GifBuilder()
             .Header(8, 6, Colors(256))
             .Control(0x04, 5, 0)
             .Frame(0, 0, 8, 6, Pattern(8, 6, 256, 3), 8)
             .Control(0x05, 6, 7)
             .Frame(2, 1, 5, 4, Pattern(5, 4, 12, 4), 8)
             .Control(0x09, 7, 2)
             .Frame(0, 3, 8, 3, Pattern(8, 3, 6, 5), 8)
             .Trailer()
             .String(),
         {0x67e519a9b0804ca4ULL, 0xd6e9997620dfbd12ULL, 0xc234eab9d9182d97ULL}},
        {"disposal 2 clears to the first transparent index",
         GifBuilder()
             .Header(7, 5, Colors(16))
             .Control(0x09, 1, 3)
             .Frame(1, 1, 4, 3, Pattern(4, 3, 16, 6), 4)
             .Control(0x08, 2, 0)
             .Frame(3, 0, 4, 2, Pattern(4, 2, 16, 7), 4)
             .Frame(0, 2, 3, 3, Pattern(3, 3, 16, 8), 4)
             .Trailer()
             .String(),
         {0xd5655965a6a5c305ULL, 0xfa46856d3b063a30ULL, 0x3aed48eb021f65f2ULL}},
        {"a local table of another size, then one-bit frames",
         GifBuilder()
             .Header(9, 4, Colors(16))
             .Frame(0, 0, 9, 4, Pattern(9, 4, 16, 9), 4)
             .Control(0x01, 3, 200)
             .Frame(1, 0, 6, 4, Pattern(6, 4, 256, 10), 8, Colors(256))
             .Control(0x01, 4, 1)
             .Frame(2, 1, 7, 2, Pattern(7, 2, 2, 11), 2, Colors(2))
             .Trailer()
             .String(),
         {0x244717629af0871dULL, 0x7bd27d1dfd548eceULL, 0xbecb4fd459dbed89ULL}},
        {"an interlaced frame, an off-screen one and data cut short",
         GifBuilder()
             .Header(6, 9, Colors(64))
             .Frame(0, 0, 6, 9, Pattern(6, 9, 64, 12), 6)
             .Frame(1, 0, 4, 9, Pattern(4, 9, 64, 13), 6, {}, true)
             .Frame(4, 8, 4, 4, Pattern(4, 4, 64, 14), 6)
             .Control(0x01, 9, 5)
             .RawFrame(0, 1, 6, 7, 6, cut(CompressIndexes(Pattern(6, 7, 64, 15), 6), 9))
             .Frame(2, 2, 2, 2, Pattern(2, 2, 64, 16), 6)
             .Trailer()
             .String(),
         {0xfcf0d881247e073aULL, 0x7a9ba8ea9b9f1f16ULL, 0x95df98703b50a3eeULL, 0x5a322984c88576a4ULL}},
        {"true-colour tiles with their own tables",
         GifBuilder()
             .Header(6, 4, {}, 7)
             .Control(0x01, 0, 0)
             .Frame(0, 0, 3, 2, Pattern(3, 2, 7, 17), 3, Colors(7))
             .Control(0x01, 0, 0)
             .Frame(3, 0, 3, 2, Pattern(3, 2, 5, 18), 3, Colors(8))
             .Frame(0, 2, 3, 2, Pattern(3, 2, 4, 19), 2, Colors(4))
             .Frame(3, 2, 3, 2, Pattern(3, 2, 16, 20), 4, Colors(16))
             .Trailer()
             .String(),
         {0xf86b26c1cab735a7ULL, 0xf86b26c1cab735a7ULL, 0xf86b26c1cab735a7ULL, 0xf86b26c1cab735a7ULL}},
        {"a first frame over the whole screen, transparent and cut short, then one drawn over it",
         GifBuilder()
             .Header(7, 6, Colors(256))
             .Control(0x01, 2, 9)
             .RawFrame(0, 0, 7, 6, 8, cut(CompressIndexes(Pattern(7, 6, 20, 22), 8), 12))
             .Control(0x00, 3, 0)
             .Frame(1, 1, 5, 5, Pattern(5, 5, 256, 23), 8)
             .Trailer()
             .String(),
         {0x7574c485ccd4b17cULL, 0xa9e2d7bf9d26ee98ULL}},
        {"no colour table at all",
         GifBuilder().Header(4, 3, {}, 3).Frame(0, 0, 4, 3, Pattern(4, 3, 8, 21), 3).Trailer().String(),
         {0x22746badaa8d96b8ULL}},
    };
    // Every frame is decoded from scratch in a fresh FrameGif, so nothing carries over between the
    // decodes of different frames.
    for (const Case& c : cases) {
        for (size_t frame = 0; frame < c.frames.size(); ++frame) {
            SCOPED_TRACE(std::string(c.name) + ", frame " + std::to_string(frame));
            FrameGif gif;
            gif.SetFrame(static_cast<LONG>(frame));
            ASSERT_TRUE(DecodeBytes(gif, c.file));
            // Whichever frame is drawn, the full frame count of the file is reported.
            EXPECT_EQ(static_cast<LONG>(c.frames.size()), gif.GetNumFrames());
            // On mismatch, the new digest is printed in the form of the literals above.
            EXPECT_EQ(c.frames[frame], digest(gif)) << std::hex << "0x" << digest(gif) << "ULL";
        }
    }
}
