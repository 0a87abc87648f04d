/*
 * Reads and writes GIF streams for CImageGif. Decoding makes two passes over the blocks after the
 * header: CountFrames runs RunBlocks with a counting LoopState and seeks back, then RunBlocks
 * decodes frames until the wanted one. Each frame goes through DecodeFrameData, which drives one
 * GifLzwDecoder shared by all frames. Frames are drawn onto one paletted canvas, or into a 24-bit
 * picture when the stream looks like a tiled true-colour mosaic. Encoding writes the header, a
 * control block, the comment and one LZW image, or a mosaic of 17×15 tiles for images above 8 bits
 * per pixel; GifStreamSink keeps a sticky error flag checked once at the end.
 */
#include "imaging/ImageGif.h"

#include "imaging/GifLzw.h"
#include "imaging/ImageStream.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace tavrin {

// Buffered reading of a GIF stream: the decoder reads it a byte at a time.
class GifInput : public GifByteSource {
public:
    explicit GifInput(CImageStream& stream) : m_stream(stream) {}

    // Refills only when the buffer is used up; once Fill fails it keeps returning -1 until Seek.
    int GetByte() override
    {
        if (m_pos == m_len && !Fill())
            return -1;
        return m_buffer[m_pos++];
    }

    // Returns fewer than n bytes only when the stream runs out; a null out discards the bytes,
    // which is how Skip works.
    size_t ReadBytes(BYTE* out, size_t n) override
    {
        size_t done = 0;
        while (done < n) {
            if (m_pos == m_len && !Fill())
                break;
            size_t take = m_len - m_pos;
            if (take > n - done)
                take = n - done;
            if (out)
                std::memcpy(out + done, m_buffer + m_pos, take);
            m_pos += take;
            done += take;
        }
        return done;
    }

    size_t Skip(size_t n) { return ReadBytes(nullptr, n); }

    // Skips data sub-blocks up to the terminator; false when the input ends.
    bool SkipSubBlocks()
    {
        // Each sub-block is a length byte followed by that many bytes; a length of 0 is the
        // terminator.
        for (;;) {
            int len = GetByte();
            if (len < 0)
                return false;
            if (len == 0)
                return true;
            if (Skip(static_cast<size_t>(len)) < static_cast<size_t>(len))
                return false;
        }
    }

    // The stream position of the next byte to read.
    LONG Tell() { return m_stream.Tell() - static_cast<LONG>(m_len - m_pos); }

    // Drops the buffered bytes and the end-of-input latch, so the next GetByte reads from the new
    // position; CountFrames needs this to rewind.
    void Seek(LONG position)
    {
        m_pos = m_len = 0;
        m_eof = false;
        m_stream.Seek(position, SEEK_SET);
    }

    // Leaves the stream just after the bytes read.
    void Sync() { Seek(Tell()); }

private:
    // m_eof latches after a read of zero bytes, so later calls return at once without touching the
    // stream.
    bool Fill()
    {
        if (m_eof)
            return false;
        m_pos = 0;
        m_len = m_stream.Read(m_buffer, 1, sizeof m_buffer - 1);
        if (m_len == 0)
            m_eof = true;
        return m_len > 0;
    }

    CImageStream& m_stream;
    size_t m_pos = 0;
    size_t m_len = 0;
    bool m_eof = false;
    BYTE m_buffer[16384];
};

// Once a write comes up short, m_ok stays false: later writes are still attempted but report
// failure, and callers check IsOk only at the end.
class GifStreamSink : public GifByteSink {
public:
    explicit GifStreamSink(CImageStream& stream) : m_stream(stream) {}
    bool WriteBytes(const BYTE* data, size_t n) override
    {
        if (n > 0 && m_stream.Write(data, 1, n) != n)
            m_ok = false;
        return m_ok;
    }
    bool Put(std::initializer_list<BYTE> bytes) { return WriteBytes(bytes.begin(), bytes.size()); }
    // Little-endian, low byte first: 300 is written as 0x2C, 0x01.
    bool PutWord(LONG v) { return Put({static_cast<BYTE>(v & 0xFF), static_cast<BYTE>((v >> 8) & 0xFF)}); }
    bool IsOk() const { return m_ok; }

private:
    CImageStream& m_stream;
    bool m_ok = true;
};

namespace {

// Rounds a colour count up to a bitmap depth: 2 gives 1, 3 to 16 give 4, and 32 gives 8.
int BitsForColors(int colors)
{
    return colors <= 2 ? 1 : colors <= 16 ? 4 : 8;
}

// The index of pixel x in a packed row.
BYTE IndexAt(const BYTE* row, LONG x, WORD bpp)
{
    // At 4 bpp the high nibble is the left pixel; at 1 bpp the top bit is. For example x = 5 at 1
    // bpp reads bit 2 of row[0].
    switch (bpp) {
    case 8:
        return row[x];
    case 4:
        return static_cast<BYTE>((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
    case 1:
        return static_cast<BYTE>((row[x >> 3] >> (7 - (x & 7))) & 1);
    default:
        return 0;
    }
}

} // namespace

} // namespace tavrin

using tavrin::GifInput;

// A colour table as read from the stream; count is at most 256 because the size field gives 2 << n
// for n up to 7.
struct CImageGif::ColorTable {
    RGBQUAD colors[256] = {};
    int size = 0;
    bool present = false;

    bool Read(GifInput& in, int count)
    {
        BYTE rgb[3 * 256];
        if (in.ReadBytes(rgb, static_cast<size_t>(3 * count)) != static_cast<size_t>(3 * count))
            return false;
        std::memset(colors, 0, sizeof colors);
        // GIF stores red, green, blue, while RGBQUAD holds blue first; entries past count stay
        // zero.
        for (int i = 0; i < count; ++i)
            colors[i] = RGBQUAD{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
        size = count;
        present = true;
        return true;
    }
};

struct CImageGif::LoopState {
    bool counting = false;
    ColorTable table;
    LONG screenWidth = 0;
    LONG screenHeight = 0;
    // Each hint of a tiled mosaic adds one (no global table, or a first frame whose width and
    // height both differ from the screen); two or more switch to the 24-bit path.
    int trueColorSigns = 0;
    LONG frameNumber = 0;   // of the next frame that fits on the screen
    // Frame number to stop at; frame numbers count only frames that fit on the screen.
    LONG wanted = 0;
    LONG count = 0;         // frames counted
    bool haveControl = false; // a graphic control block since the last frame
    int previousDisposal = 0;
    // The first decoded frame's transparent index, used as the canvas's transparency and as the
    // colour for disposal method 2.
    LONG firstTrans = -1;
    bool done = false;      // the wanted frame is decoded
    bool failed = false;    // no image could be made
    bool escaped = false;
    std::unique_ptr<CImageObj> trueColor;
    std::unique_ptr<CImageGif> canvas; // the picture so far, drawn frame by frame
    RGBQUAD framePalette[256] = {};      // of the last frame decoded
    DWORD frameColors = 0;
    std::unique_ptr<tavrin::GifLzwDecoder> decoder;
    std::vector<BYTE> row;
};

CImageGif::CImageGif() : CImageObj(IMAGE_TYPE_GIF)
{
    m_comment[0] = '\0';
    m_loops = 0;
    m_disposal = 0;
}

CImageGif::~CImageGif() = default;

// Truncates to the buffer size; a null text gives an empty comment.
void CImageGif::SetComment(const char* text)
{
    std::snprintf(m_comment, sizeof m_comment, "%s", text ? text : "");
}

// ---------------------------------------------------------------- decoding

bool CImageGif::Decode(CImageStream& stream)
{
    auto in = std::make_unique<GifInput>(stream);
    BYTE header[13];
    // Thirteen bytes: the six-byte signature and the seven-byte screen descriptor. Only the first
    // four are checked, so both 87a and 89a pass.
    if (in->ReadBytes(header, 13) != 13 || std::memcmp(header, "GIF8", 4) != 0)
        return false;
    auto state = std::make_unique<LoopState>();
    state->screenWidth = header[6] | (header[7] << 8);
    state->screenHeight = header[8] | (header[9] << 8);
    // An escape of -1 asks only for the screen size.
    if (m_info.escape == -1) {
        m_head.biWidth = state->screenWidth;
        m_head.biHeight = state->screenHeight;
        return true;
    }
    // The size is set even without a global table, so frames without a local table use it with
    // present still false: a field of 7 gives 256, 0 gives 2.
    state->table.size = 2 << (header[10] & 7);
    if (header[10] & 0x80) {
        if (!state->table.Read(*in, state->table.size))
            return false;
    } else {
        ++state->trueColorSigns; // tiles carry their own tables
    }

    LONG count = CountFrames(*in, *state);
    m_info.frameCount = count;
    // Also fails when no frame fits the screen, because count is then 0.
    if (m_info.frame < 0 || m_info.frame >= count)
        return false;
    // A single frame is never treated as a mosaic.
    if (count == 1)
        state->trueColorSigns = 0;
    state->wanted = m_info.frame;

    bool ok = RunBlocks(*in, *state);
    in->Sync();
    if (!ok || state->failed)
        return false;
    // In the mosaic case transparency comes from the last control block read, and its colour from
    // the palette of the last tile decoded.
    if (state->trueColor) {
        CImageObj& image = *state->trueColor;
        if (m_control.flags & 1) {
            const BYTE index = m_control.transIndex;
            image.SetTransColor(index < state->frameColors ? state->framePalette[index] : RGBQUAD{0, 0, 0, 0});
            image.SetTransIndex(0);
        }
        return Transfer(image);
    }
    // False when the data ended before the wanted frame was reached.
    return state->done;
}

// The counting pass skips all frame data but still reads extensions, so the decoding pass reads
// them again; the position after the header and global table is restored.
LONG CImageGif::CountFrames(GifInput& in, const LoopState& start)
{
    LONG position = in.Tell();
    auto state = std::make_unique<LoopState>();
    state->counting = true;
    state->table = start.table;
    state->screenWidth = start.screenWidth;
    state->screenHeight = start.screenHeight;
    RunBlocks(in, *state);
    in.Seek(position);
    return state->count;
}

bool CImageGif::RunBlocks(GifInput& in, LoopState& state)
{
    // After a stray byte, bytes are skipped up to the next 0 (the end of
    // whatever block they belonged to).
    bool zero = true;
    for (;;) {
        // Escape is honoured only while decoding, never during counting.
        if (!state.counting && m_info.escape > 0)
            return false;
        int b = in.GetByte();
        if (b < 0)
            break;
        // Example: after a stray 0x05 every byte is ignored until a 0 appears; only after that can
        // '!', ',' or ';' start a block again.
        if (!zero && b != 0)
            continue;
        if (b == '!') {
            if (!ReadExtension(in, state.haveControl))
                break;
            continue;
        }
        if (b == ',') {
            if (!ReadFrame(in, state))
                break;
            if (state.done)
                break;
            continue;
        }
        if (b == ';')
            break;
        zero = b == 0;
    }
    // Running out of input, a trailer or a failed block all count as success here; callers test
    // done and failed separately.
    return !state.escaped;
}

bool CImageGif::ReadExtension(GifInput& in, bool& sawControl)
{
    int label = in.GetByte();
    if (label < 0)
        return false;
    int len;
    if (label == 0xF9) {
        BYTE record[4];
        // The graphic control block must declare exactly four bytes: flags, a little-endian delay
        // and a transparent index.
        if (in.GetByte() != 4 || in.ReadBytes(record, 4) != 4)
            return false;
        m_control.flags = record[0];
        m_control.delay = static_cast<WORD>(record[1] | (record[2] << 8));
        m_control.transIndex = record[3];
        sawControl = true;
        len = in.GetByte();
    } else if (label == 0xFE) {
        len = in.GetByte();
        // Only the first comment sub-block is kept; any others are skipped below.
        if (len < 0 || in.ReadBytes(reinterpret_cast<BYTE*>(m_comment), static_cast<size_t>(len)) != static_cast<size_t>(len))
            return false;
        m_comment[len] = '\0';
        if (len > 0)
            len = in.GetByte();
    } else if (label == 0xFF) {
        BYTE id[11];
        BYTE data[255];
        if (in.GetByte() != 11 || in.ReadBytes(id, 11) != 11)
            return false;
        len = in.GetByte();
        if (len < 0 || in.ReadBytes(data, static_cast<size_t>(len)) != static_cast<size_t>(len))
            return false;
        // Bytes 1 and 2 of the first application sub-block are taken as a little-endian loop count
        // whatever the 11-byte identifier says.
        if (len > 2)
            m_loops = data[1] + 256 * data[2];
        if (len > 0)
            len = in.GetByte();
    } else {
        // Unknown extensions are skipped whole.
        len = in.GetByte();
    }
    while (len > 0) {
        if (in.Skip(static_cast<size_t>(len)) != static_cast<size_t>(len))
            return false;
        len = in.GetByte();
    }
    // True only when the terminator was reached; -1 from the end of input gives false.
    return len == 0;
}

bool CImageGif::ReadFrame(GifInput& in, LoopState& state)
{
    BYTE d[9];
    if (in.ReadBytes(d, 9) != 9)
        return false;
    // A control block belongs to the frame that follows it.
    bool haveControl = state.haveControl;
    state.haveControl = false;
    const LONG left = d[0] | (d[1] << 8);
    const LONG top = d[2] | (d[3] << 8);
    const LONG width = d[4] | (d[5] << 8);
    const LONG height = d[6] | (d[7] << 8);
    const BYTE flags = d[8];
    // Frames reaching past the logical screen are skipped and not counted, so they have no frame
    // number.
    const bool fits = width > 0 && height > 0 && left + width <= state.screenWidth &&
                      top + height <= state.screenHeight;

    auto local = std::make_unique<ColorTable>();
    // The local table is read even for skipped frames so that the next byte is the minimum code
    // size.
    if ((flags & 0x80) && !local->Read(in, 2 << (flags & 7)))
        return false;
    if (!fits || state.counting) {
        if (fits) {
            ++state.count;
            if (local->present)
                state.table = *local;
        }
        // Consumes the minimum code size byte, then all data sub-blocks.
        return in.GetByte() >= 0 && in.SkipSubBlocks();
    }

    const bool first = state.frameNumber == 0;
    if (first && width != state.screenWidth && height != state.screenHeight)
        ++state.trueColorSigns;
    // A local table replaces the current table for this frame and every later one that has none.
    if (local->present)
        state.table = *local;
    const int tableSize = state.table.size;
    const WORD bpp = static_cast<WORD>(tavrin::BitsForColors(tableSize));
    // -1 unless a control block came before this frame with bit 0 of its flags set.
    const LONG frameTrans = haveControl && (m_control.flags & 1) ? m_control.transIndex : -1;
    // Disposal method from bits 2 to 4 of the control flags.
    const int disposal = haveControl ? (m_control.flags >> 2) & 7 : 0;
    m_info.transIndex = frameTrans;
    m_info.frameDelay = haveControl ? m_control.delay : 0;
    m_disposal = disposal;
    const bool trueColor = state.trueColorSigns >= 2;
    // Pixels after the point where the data ends take the transparent index, or 0.
    const BYTE fill = static_cast<BYTE>(frameTrans >= 0 ? frameTrans : 0);

    // The frame's palette: the current table, its unused entries white when
    // the frame has a transparent index; black without any table.
    const DWORD frameColors = bpp == 1 ? 2 : bpp == 4 ? 16 : 256;
    // Without any table the whole palette stays black.
    RGBQUAD palette[256] = {};
    if (state.table.present) {
        std::memcpy(palette, state.table.colors, sizeof palette);
        for (int i = tableSize; i < 256; ++i)
            palette[i] = frameTrans >= 0 ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 0, 0};
    }
    // Packed rows keep the low bits of an index.
    const BYTE indexMask = static_cast<BYTE>(bpp == 1 ? 0x01 : bpp == 4 ? 0x0F : 0xFF);
    const bool interlaced = (flags & 0x40) != 0;
    const LONG screenHeight = state.screenHeight;

    if (!trueColor) {
        // One canvas for all frames: each frame is drawn onto it row by row
        // as its data is decoded.
        const BYTE background = static_cast<BYTE>(haveControl ? m_control.transIndex : 0);
        // Only an 8-bit first frame covering the whole screen can be copied row for row into the
        // canvas.
        const bool covers = first && bpp == 8 && left == 0 && top == 0 && width == state.screenWidth &&
                            height == state.screenHeight;
        if (first) {
            state.canvas = std::make_unique<CImageGif>();
            // The canvas takes its depth from the first frame; later frames are drawn into that
            // depth, which is why the fast path checks the canvas's own depth.
            state.canvas->CopyInfo(*this);
            if (!state.canvas->Create(static_cast<DWORD>(state.screenWidth), static_cast<DWORD>(screenHeight), bpp,
                                      IMAGE_TYPE_GIF)) {
                SetLastError(state.canvas->GetLastError());
                state.failed = true;
                return false;
            }
            // The screen around the frame takes the control block's index,
            // whether or not that index is marked transparent. A frame over
            // the whole screen writes the rows its data reaches itself (the
            // first frame hides nothing): only the others are filled after.
            if (!covers)
                state.canvas->Clear(background);
            state.firstTrans = frameTrans;
        } else {
            // Later frames hand this frame's attributes to the canvas while the canvas keeps its
            // pixel buffer.
            state.canvas->TakeAttributes(*this);
            // Disposal 2 on the previous frame clears the whole canvas, not just that frame's
            // rectangle.
            if (state.previousDisposal == 2)
                state.canvas->Clear(static_cast<BYTE>(state.firstTrans >= 0 ? state.firstTrans : 0));
        }
        CImageGif& canvas = *state.canvas;
        // Only rows the data reached are placed; the rest keep the canvas.
        const bool canvasFast = bpp == 8 && canvas.GetBpp() == 8;
        const size_t rowBytes = canvas.GetEffWidth();
        // Tracks the rows drawn only in the covering case; other frames leave unreached rows as
        // the canvas had them.
        std::vector<BYTE> written(covers ? static_cast<size_t>(height) : 0, 0);
        DecodeFrameData(in, state, width, height, interlaced, fill, [&](LONG r, const BYTE* src) {
            // Bitmap rows run bottom-up: with a screen height of 100, top 10 and r 0, the row is
            // 89.
            const LONG cy = screenHeight - 1 - (top + r);
            if (covers) {
                // Where the canvas would have its background, the frame's
                // pixels are the same: a pixel skipped as transparent holds
                // that very index.
                BYTE* dst = canvas.GetBits(static_cast<DWORD>(cy));
                std::memcpy(dst, src, static_cast<size_t>(width));
                // Pads the row's alignment bytes past the frame with the background index.
                std::memset(dst + width, background, rowBytes - static_cast<size_t>(width));
                written[static_cast<size_t>(r)] = 1;
                return;
            }
            if (canvasFast) {
                BYTE* dst = canvas.GetBits(static_cast<DWORD>(cy)) + left;
                // With a transparent index those pixels are skipped so the canvas shows through.
                if (frameTrans < 0) {
                    std::memcpy(dst, src, static_cast<size_t>(width));
                } else {
                    for (LONG x = 0; x < width; ++x)
                        if (src[x] != frameTrans)
                            dst[x] = src[x];
                }
                return;
            }
            for (LONG x = 0; x < width; ++x) {
                const BYTE index = src[x] & indexMask;
                if (frameTrans < 0 || index != frameTrans)
                    canvas.SetPixelIndex(left + x, cy, index);
            }
        });
        if (m_info.escape > 0) {
            state.escaped = true;
            return false;
        }
        // Rows the data never reached get the background, since the covering frame skipped the
        // initial Clear.
        for (size_t r = 0; r < written.size(); ++r)
            if (!written[r])
                std::memset(canvas.GetBits(static_cast<DWORD>(screenHeight - 1 - static_cast<LONG>(r))), background,
                            rowBytes);
        canvas.SetTransIndex(state.firstTrans);
        // Palette and transparency are reset after every frame, so the canvas carries the latest
        // frame's palette.
        canvas.SetPalette(palette, frameColors);
    } else {
        // Every tile is read; each pixel goes to the 24-bit picture as a
        // colour.
        state.wanted = state.count - 1;
        if (!state.trueColor) {
            auto image = std::make_unique<CImageObj>(IMAGE_TYPE_GIF);
            image->CopyInfo(*this);
            if (!image->Create(static_cast<DWORD>(state.screenWidth), static_cast<DWORD>(screenHeight), 24,
                               IMAGE_TYPE_GIF)) {
                SetLastError(image->GetLastError());
                state.failed = true;
                return false;
            }
            // Created once, at the first tile, and cleared to black so any area no tile covers
            // stays black.
            image->Clear(0);
            image->SetTransIndex(-1);
            state.trueColor = std::move(image);
        }
        CImageObj& image = *state.trueColor;
        DecodeFrameData(in, state, width, height, interlaced, fill, [&](LONG r, const BYTE* src) {
            // Three bytes per pixel in blue, green, red order, at the same bottom-up row mapping
            // as the canvas.
            BYTE* dst = image.GetBits(static_cast<DWORD>(screenHeight - 1 - top - r)) + 3 * left;
            for (LONG x = 0; x < width; ++x) {
                const RGBQUAD c = palette[src[x] & indexMask];
                dst[3 * x] = c.rgbBlue;
                dst[3 * x + 1] = c.rgbGreen;
                dst[3 * x + 2] = c.rgbRed;
            }
        });
        if (m_info.escape > 0) {
            state.escaped = true;
            return false;
        }
        std::memcpy(state.framePalette, palette, sizeof palette);
        state.frameColors = frameColors;
    }

    state.previousDisposal = disposal;
    // Only when the wanted frame is reached does the canvas go into this image; the mosaic case is
    // handed over in Decode instead.
    if (state.frameNumber == state.wanted) {
        state.done = true;
        if (state.canvas)
            Transfer(*state.canvas);
    } else {
        ++state.frameNumber;
    }
    return true;
}

template <typename PlaceRow>
void CImageGif::DecodeFrameData(GifInput& in, LoopState& state, LONG width, LONG height, bool interlaced, BYTE fill,
                                PlaceRow&& place)
{
    // -1 means the input ended, and no row is placed.
    int minCodeSize = in.GetByte();
    if (minCodeSize < 0)
        return;
    // One decoder and row for all frames of a decode.
    if (!state.decoder)
        state.decoder = std::make_unique<tavrin::GifLzwDecoder>(in);
    tavrin::GifLzwDecoder* decoder = state.decoder.get();
    // A code size outside 2 to 9 leaves every row untouched and only skips the data.
    if (decoder->Start(minCodeSize) != 0) {
        in.SkipSubBlocks();
        return;
    }
    std::vector<BYTE>& row = state.row;
    // The row buffer is shared across frames and grows to the widest frame plus one.
    if (row.size() < static_cast<size_t>(width) + 1)
        row.resize(static_cast<size_t>(width) + 1);
    tavrin::GifRowOrder order(height, interlaced);
    do {
        // Each call yields one row of width indexes; a shorter result means the data ended: the
        // partial row is padded with fill and placed, then the loop stops.
        size_t n = decoder->Decode(row.data(), static_cast<size_t>(width));
        if (n == 0)
            break;
        if (n < static_cast<size_t>(width))
            std::memset(row.data() + n, fill, static_cast<size_t>(width) - n);
        place(order.Row(), row.data());
        if (n < static_cast<size_t>(width))
            break;
    } while (order.Next());
    // Reads up to the terminator so the next block byte is in step.
    decoder->SkipRest();
}

void CImageGif::TakeAttributes(const CImageGif& source)
{
    // Everything but what ties this image to its buffers.
    const DWORD effWidth = m_info.effWidth;
    BYTE* pixels = m_info.pixels;
    const DWORD type = m_info.type;
    m_info = source.m_info;
    m_info.effWidth = effWidth;
    m_info.pixels = pixels;
    m_info.type = type;
    // The copied info has ghostOwner cleared and nearestValid reset to 0.
    m_info.ghostOwner = nullptr;
    m_info.nearestValid = 0;
}

// ---------------------------------------------------------------- encoding

bool CImageGif::Encode(CImageStream& stream)
{
    if (EncodeSafeCheck(&stream))
        return false;
    // GIF stores both dimensions in 16-bit fields.
    if (GetWidth() > 0xFFFF || GetHeight() > 0xFFFF) {
        SetLastError("GIF: image too large");
        return false;
    }
    if (GetBpp() > 8)
        return EncodeMosaic(stream);

    tavrin::GifStreamSink sink(stream);
    WriteHeader(sink, true);
    // Disposal goes in bits 2 to 4 and bit 0 marks transparency; a control block is written even
    // when neither is set.
    WriteControl(sink, static_cast<BYTE>(((m_disposal & 7) << 2) | (m_info.transIndex != -1 ? 1 : 0)),
                 static_cast<WORD>(m_info.frameDelay), static_cast<BYTE>(m_info.transIndex));
    WriteComment(sink);
    WriteImage(sink, false);
    sink.Put({';'});
    // Sink results are ignored along the way because its error flag latches and is tested here
    // once.
    if (!stream.Flush() || stream.Error() || !sink.IsOk()) {
        SetLastError("Write Error in GIF file");
        return false;
    }
    return true;
}

bool CImageGif::WriteHeader(tavrin::GifStreamSink& sink, bool withPalette)
{
    const RGBQUAD* palette = withPalette ? GetPalette() : nullptr;
    const int bpp = GetBpp();
    sink.WriteBytes(reinterpret_cast<const BYTE*>("GIF89a"), 6);
    sink.PutWord(static_cast<LONG>(GetWidth()));
    sink.PutWord(static_cast<LONG>(GetHeight()));
    if (!palette) {
        // No global table flag; the other fields hold 1 for the colour resolution and the table
        // size.
        sink.Put({0x11, 0, 0});
        return sink.IsOk();
    }
    // Table flag, colour resolution and size field: at 4 bpp this is 0x80 | 0x30 | 0x03 = 0xB3,
    // announcing 16 entries.
    sink.Put({static_cast<BYTE>(0x80 | ((bpp - 1) << 4) | (bpp - 1)), 0, 0});
    // The table size field says 2^bpp entries: a shorter palette is padded.
    const int entries = 1 << bpp;
    std::vector<BYTE> table(static_cast<size_t>(3 * entries), 0);
    for (int i = 0; i < entries && i < static_cast<int>(GetNumColors()); ++i) {
        table[static_cast<size_t>(3 * i)] = palette[i].rgbRed;
        table[static_cast<size_t>(3 * i + 1)] = palette[i].rgbGreen;
        table[static_cast<size_t>(3 * i + 2)] = palette[i].rgbBlue;
    }
    return sink.WriteBytes(table.data(), table.size());
}

bool CImageGif::WriteControl(tavrin::GifStreamSink& sink, BYTE flags, WORD delay, BYTE transIndex)
{
    // Extension introducer 0x21 and label 0xF9, block size 4, flags, little-endian delay,
    // transparent index and the terminator.
    return sink.Put({0x21, 0xF9, 4, flags, static_cast<BYTE>(delay & 0xFF), static_cast<BYTE>(delay >> 8), transIndex,
                     0});
}

bool CImageGif::WriteComment(tavrin::GifStreamSink& sink)
{
    size_t len = std::strlen(m_comment);
    if (len == 0)
        return true;
    // The comment is written as a single sub-block, so at most 255 bytes go out.
    if (len > 255)
        len = 255;
    sink.Put({0x21, 0xFE, static_cast<BYTE>(len)});
    sink.WriteBytes(reinterpret_cast<const BYTE*>(m_comment), len);
    return sink.Put({0});
}

bool CImageGif::WriteImage(tavrin::GifStreamSink& sink, bool localTable)
{
    const LONG width = static_cast<LONG>(GetWidth());
    const LONG height = static_cast<LONG>(GetHeight());
    const WORD bpp = GetBpp();
    sink.Put({','});
    sink.PutWord(m_info.xOffset);
    sink.PutWord(m_info.yOffset);
    sink.PutWord(width);
    sink.PutWord(height);
    // 0x80 | 7 announces a 256-entry local table; without a palette its entries are written as
    // zeros.
    sink.Put({static_cast<BYTE>(localTable ? 0x80 | 7 : 0)});
    if (localTable) {
        const RGBQUAD* palette = GetPalette();
        BYTE table[3 * 256] = {};
        for (DWORD i = 0; palette && i < 256 && i < GetNumColors(); ++i) {
            table[3 * i] = palette[i].rgbRed;
            table[3 * i + 1] = palette[i].rgbGreen;
            table[3 * i + 2] = palette[i].rgbBlue;
        }
        sink.WriteBytes(table, sizeof table);
    }
    // The minimum code size is at least 2, so 1-bit images use 2; 8 bpp gives 8 and a starting
    // code width of 9.
    const int codeSize = bpp == 1 ? 2 : bpp;
    sink.Put({static_cast<BYTE>(codeSize)});
    {
        // The block scope ends the encoder's life before the terminator byte is written below.
        tavrin::GifLzwEncoder encoder(sink, codeSize + 1, static_cast<int>(GetCodecOption(IMAGE_TYPE_GIF)));
        std::vector<BYTE> row(static_cast<size_t>(width));
        for (LONG y = 0; y < height; ++y) {
            // Buffer rows are bottom-up, so y = 0 reads the last buffer row, the top of the
            // picture.
            const BYTE* bits = GetBits(static_cast<DWORD>(height - 1 - y));
            for (LONG x = 0; x < width; ++x)
                row[static_cast<size_t>(x)] = tavrin::IndexAt(bits, x, bpp);
            encoder.Add(row.data(), row.size());
        }
        encoder.Finish();
    }
    return sink.Put({0});
}

bool CImageGif::EncodeMosaic(CImageStream& stream)
{
    // 17 × 15 = 255 pixels per tile: each pixel gets its own palette entry 1 to 255, and entry 0
    // is kept for the transparent colour.
    constexpr LONG kTileWidth = 17;
    constexpr LONG kTileHeight = 15;
    tavrin::GifStreamSink sink(stream);
    WriteHeader(sink, false);
    WriteComment(sink);

    const LONG width = static_cast<LONG>(GetWidth());
    const LONG height = static_cast<LONG>(GetHeight());
    const bool transparent = IsTransparent();
    const RGBQUAD transColor = GetTransColor();
    auto tile = std::make_unique<CImageGif>();
    for (LONG ty = 0; ty < height; ty += kTileHeight) {
        for (LONG tx = 0; tx < width; tx += kTileWidth) {
            const LONG tw = width - tx < kTileWidth ? width - tx : kTileWidth;
            const LONG th = height - ty < kTileHeight ? height - ty : kTileHeight;
            // The tile image is made again only when its size changes, at the right and bottom
            // edges.
            if (!tile->IsValid() || static_cast<LONG>(tile->GetWidth()) != tw ||
                static_cast<LONG>(tile->GetHeight()) != th) {
                if (!tile->Create(static_cast<DWORD>(tw), static_cast<DWORD>(th), 8, IMAGE_TYPE_GIF)) {
                    SetLastError(tile->GetLastError());
                    return false;
                }
            }
            tile->SetTransIndex(transparent ? 0 : -1);
            if (transparent)
                tile->SetPaletteColor(0, transColor);
            for (LONG j = 0; j < th; ++j) {
                for (LONG k = 0; k < tw; ++k) {
                    // The largest entry is 1 + 16 + 17 × 14 = 255, so it fits a byte.
                    const BYTE entry = static_cast<BYTE>(1 + k + kTileWidth * j);
                    tile->SetPaletteColor(entry, GetPixelColor(tx + k, height - 1 - (ty + j)));
                    tile->SetPixelIndex(k, th - 1 - j, tile->GetNearestIndex(tile->GetPaletteColor(entry)));
                }
            }
            tile->SetOffset(tx, ty);
            // Transparent images mark index 0 transparent; others write flags 0 with index 0xFF.
            WriteControl(sink, transparent ? 1 : 0, 0, static_cast<BYTE>(transparent ? 0 : 0xFF));
            // Each tile is a frame with its own 256-entry table placed at its offset on the
            // screen.
            tile->WriteImage(sink, true);
        }
    }
    sink.Put({';'});
    if (!stream.Flush() || stream.Error() || !sink.IsOk()) {
        SetLastError("Write Error in GIF file");
        return false;
    }
    return true;
}

namespace tavrin {

bool DecodeGifImage(CImageObj& target, CImageStream& stream)
{
    auto codec = std::make_unique<CImageGif>();
    // The codec starts from the target's info, which carries the wanted frame and the escape.
    codec->CopyInfo(target);
    if (codec->Decode(stream))
        return target.Transfer(*codec);
    target.SetLastError(codec->GetLastError());
    // The frame count goes back even on failure, so a caller asking for a frame past the end
    // learns how many there are.
    target.SetNumFrames(codec->GetNumFrames());
    return false;
}

bool EncodeGifImage(CImageObj& source, CImageStream& stream)
{
    auto codec = std::make_unique<CImageGif>();
    // The codec is made a ghost of source and encodes it; on failure its error message is copied
    // to source.
    codec->Ghost(&source);
    if (codec->Encode(stream))
        return true;
    source.SetLastError(codec->GetLastError());
    return false;
}

} // namespace tavrin
