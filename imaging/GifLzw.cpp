/*
 * Decodes and encodes GIF LZW image data. The decoder pulls length-prefixed sub-blocks from
 * m_source and unpacks variable-width codes least significant bit first. It rebuilds each string
 * from the prefix, suffix and length tables, writing it straight into the caller's buffer when it
 * fits and otherwise onto a stack that later calls drain. GifRowOrder steps through a frame's
 * rows, plain or interlaced. The encoder sends pixels uncompressed, as LZW through a hash table,
 * or as run-length codes, and GifCodePacker packs those codes into length-prefixed blocks for a
 * sink; Start must come before Decode, and Finish ends the encoder's output.
 */
#include "imaging/GifLzw.h"

#include <cstring>

namespace tavrin {

namespace {

constexpr int kMaxCodes = 4096; // 12-bit codes
constexpr int kHashSize = 5003;  // prime, about 80% occupancy

} // namespace

// ---------------------------------------------------------------- decoder

int GifLzwDecoder::Start(int minCodeSize)
{
    // The status is set first, so a rejected code size leaves the decoder not running and Decode
    // defines no codes.
    m_status = kEnd;
    if (minCodeSize < 2 || minCodeSize > 9)
        return kBadCodeSize;
    // For minCodeSize 8 this gives clear code 256, end code 257, first free slot 258, 9-bit codes
    // and a slot limit of 512.
    m_minCodeSize = minCodeSize;
    m_codeSize = minCodeSize + 1;
    m_clearCode = 1 << minCodeSize;
    m_endCode = m_clearCode + 1;
    m_firstFree = m_nextSlot = m_endCode + 1;
    m_slotLimit = 1 << m_codeSize;
    m_oldCode = -1;
    m_firstChar = 0;
    m_bits = 0;
    m_bitCount = 0;
    m_blockLen = m_blockPos = 0;
    m_blocksDone = false;
    m_stackTop = 0;
    std::memset(m_prefix, 0, sizeof m_prefix);
    std::memset(m_suffix, 0, sizeof m_suffix);
    // Codes above the roots get their length when they are defined.
    for (int i = 0; i < m_clearCode; ++i)
        m_length[i] = 1;
    m_status = kRunning;
    return 0;
}

// Returns the next data byte of the sub-block chain, or -1 once a zero-length block, a failed
// length read or a short block has ended the data; a short block's bytes are still handed out
// first.
int GifLzwDecoder::NextByte()
{
    if (m_blockPos == m_blockLen) {
        if (m_blocksDone)
            return -1;
        int len = m_source.GetByte();
        if (len <= 0) {
            m_blocksDone = true;
            return -1;
        }
        size_t got = m_source.ReadBytes(m_block, static_cast<size_t>(len));
        if (got < static_cast<size_t>(len))
            m_blocksDone = true; // the input itself ended
        if (got == 0)
            return -1;
        m_blockLen = static_cast<int>(got);
        m_blockPos = 0;
    }
    return m_block[m_blockPos++];
}

// Fills up to n bytes and returns the count; it returns fewer than n only after the status has
// left kRunning.
size_t GifLzwDecoder::Decode(BYTE* out, size_t n)
{
    // The state lives in locals while decoding: the stores through out may
    // alias any member, which would reload them all for every index.
    size_t produced = 0;
    Status status = m_status;
    int stackTop = m_stackTop;
    int codeSize = m_codeSize;
    int slotLimit = m_slotLimit;
    int nextSlot = m_nextSlot;
    int oldCode = m_oldCode;
    BYTE firstChar = m_firstChar;
    DWORD bits = m_bits;
    int bitCount = m_bitCount;
    int blockPos = m_blockPos;
    int blockLen = m_blockLen;
    const int clearCode = m_clearCode;
    const int endCode = m_endCode;
    const int firstFree = m_firstFree;
    BYTE* const stack = m_stack;
    const BYTE* const suffix = m_suffix;
    const WORD* const prefix = m_prefix;
    const WORD* const lengths = m_length;
    // One slot is kept back for the first character that is pushed after a chain walk ends.
    constexpr int kStackLimit = static_cast<int>(sizeof m_stack) - 1;

    while (produced < n) {
        // Output left on the stack by an earlier string, possibly from a previous call, is drained
        // before any new code is read; pops reverse the push order.
        if (stackTop > 0) {
            size_t take = static_cast<size_t>(stackTop);
            if (take > n - produced)
                take = n - produced;
            for (size_t i = 0; i < take; ++i)
                out[produced++] = stack[--stackTop];
            continue;
        }
        if (status != kRunning)
            break;
        int code;
        // Bits collect least significant first: with 9-bit codes, two bytes give 16 bits, the low
        // 9 form the code and 7 stay for the next one.
        for (;;) {
            if (bitCount >= codeSize) {
                code = static_cast<int>(bits & ((1u << codeSize) - 1));
                bits >>= codeSize;
                bitCount -= codeSize;
                break;
            }
            int b;
            if (blockPos < blockLen) {
                b = m_block[blockPos++];
            } else {
                // NextByte works on the member position, so the local copy is written back before
                // the call and both locals are reloaded after it.
                m_blockPos = blockPos;
                b = NextByte();
                blockPos = m_blockPos;
                blockLen = m_blockLen;
            }
            if (b < 0) {
                code = -1;
                break;
            }
            bits |= static_cast<DWORD>(b) << bitCount;
            bitCount += 8;
        }
        if (code < 0) {
            status = kOutOfData;
            break;
        }
        // A clear resets the width and the table, but bits already buffered are kept for the next
        // code.
        if (code == clearCode) {
            codeSize = m_minCodeSize + 1;
            slotLimit = 1 << codeSize;
            nextSlot = firstFree;
            oldCode = -1;
            continue;
        }
        if (code == endCode) {
            status = kEnd;
            break;
        }
        // Right after Start or a clear, nextSlot equals the first free slot, so only a root index
        // passes; no table entry is made for it.
        if (oldCode < 0) {
            // The first code after a clear must be a single index.
            if (code >= nextSlot) {
                status = kBadCode;
                break;
            }
            firstChar = static_cast<BYTE>(code);
            oldCode = code;
            out[produced++] = firstChar;
            continue;
        }
        // A code equal to nextSlot is the one being defined: the old string plus its own first
        // character. With oldCode 97 and nextSlot 258, code 258 decodes as two 97 bytes.
        if (code > nextSlot) {
            // Not in the table and not the code being defined.
            status = kBadCode;
            break;
        }
        const int inCode = code;
        // The length comes from the table; for the code being defined it is the old string's
        // length plus one.
        const size_t length = code == nextSlot ? lengths[oldCode] + 1u : lengths[code];
        if (length <= n - produced) {
            // The whole string fits: written from its end straight into the
            // output. A chain's length is the one stored with its code; the
            // bound on its start is a second guard.
            BYTE* const start = out + produced;
            BYTE* p = start + length;
            if (code == nextSlot) {
                *--p = firstChar;
                code = oldCode;
            }
            // The chain is walked from the last byte backward, each suffix stored below the one
            // before, until a root is reached.
            while (code >= firstFree && p > start + 1) {
                *--p = suffix[code];
                code = prefix[code];
            }
            // A chain that does not end at a root on exactly the first byte of the string is
            // treated as corrupt data.
            if (code >= firstFree || p != start + 1) {
                status = kBadCode;
                break;
            }
            *--p = static_cast<BYTE>(code);
            firstChar = static_cast<BYTE>(code);
            produced += length;
        } else {
            // When the string does not fit, it is pushed reversed onto the stack and drained by
            // the loop's first branch.
            if (code == nextSlot) {
                stack[stackTop++] = firstChar;
                code = oldCode;
            }
            // Prefixes always point to lower codes, so the chain ends; the
            // stack bound is a second guard.
            while (code >= firstFree && stackTop < kStackLimit) {
                stack[stackTop++] = suffix[code];
                code = prefix[code];
            }
            // The stack filled before a root was reached: the partial string is dropped.
            if (code >= firstFree) {
                stackTop = 0;
                status = kBadCode;
                break;
            }
            firstChar = static_cast<BYTE>(code);
            stack[stackTop++] = firstChar;
        }
        // Each new entry is the old string plus the first character of the current one. Once 4096
        // entries exist the table stops growing and codes stay at 12 bits until a clear.
        if (nextSlot < kMaxCodes) {
            m_prefix[nextSlot] = static_cast<WORD>(oldCode);
            m_suffix[nextSlot] = firstChar;
            m_length[nextSlot] = static_cast<WORD>(lengths[oldCode] + 1);
            ++nextSlot;
            // The width grows when the slots reach the limit, for example from 9 to 10 bits at
            // slot 512.
            if (nextSlot >= slotLimit && codeSize < 12) {
                ++codeSize;
                slotLimit <<= 1;
            }
        }
        oldCode = inCode;
    }

    // The locals are stored back so the next call resumes at the same point.
    m_status = status;
    m_stackTop = stackTop;
    m_codeSize = codeSize;
    m_slotLimit = slotLimit;
    m_nextSlot = nextSlot;
    m_oldCode = oldCode;
    m_firstChar = firstChar;
    m_bits = bits;
    m_bitCount = bitCount;
    m_blockPos = blockPos;
    m_blockLen = blockLen;
    return produced;
}

// Drops pending output and the buffered block, then reads the remaining sub-blocks up to the
// terminator, so the source is left after the image data.
void GifLzwDecoder::SkipRest()
{
    m_blockPos = m_blockLen;
    m_stackTop = 0;
    if (m_status == kRunning)
        m_status = kEnd;
    while (!m_blocksDone) {
        int len = m_source.GetByte();
        if (len <= 0) {
            m_blocksDone = true;
            break;
        }
        if (m_source.ReadBytes(m_block, static_cast<size_t>(len)) < static_cast<size_t>(len))
            m_blocksDone = true;
    }
}

// ---------------------------------------------------------------- rows

bool GifRowOrder::Next()
{
    // Interlaced passes start at rows 0, 4, 2 and 1 with steps 8, 8, 4 and 2; for a height of 5,
    // after row 0 the order runs 4, 2, 1, 3, then false.
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    // Plain frames go down row by row until m_height.
    if (!m_interlaced)
        return ++m_row < m_height;
    m_row += kStep[m_pass];
    // A pass with no row inside the frame is passed over; after the last
    // pass there are no more rows.
    while (m_row >= m_height) {
        if (++m_pass >= 4)
            return false;
        m_row = kStart[m_pass];
    }
    return true;
}

// ---------------------------------------------------------------- packer

void GifCodePacker::Put(int code, int width)
{
    // Codes are packed least significant bit first, and whole bytes go out as soon as eight bits
    // have collected.
    m_accum |= static_cast<DWORD>(code) << m_bitCount;
    m_bitCount += width;
    while (m_bitCount >= 8) {
        PutByte(static_cast<BYTE>(m_accum & 0xFF));
        m_accum >>= 8;
        m_bitCount -= 8;
    }
}

void GifCodePacker::Flush()
{
    // The last partial byte goes out with its unused high bits zero, and a partly filled block is
    // then written.
    while (m_bitCount > 0) {
        PutByte(static_cast<BYTE>(m_accum & 0xFF));
        m_accum >>= 8;
        m_bitCount -= 8;
    }
    m_bitCount = 0;
    m_accum = 0;
    if (m_blockUsed > 0)
        WriteBlock();
}

// Blocks close at m_blockLength bytes: 255 for run-length coding, 254 for the other methods.
void GifCodePacker::PutByte(BYTE b)
{
    m_block[m_blockUsed++] = b;
    if (m_blockUsed >= m_blockLength)
        WriteBlock();
}

void GifCodePacker::WriteBlock()
{
    // A failed write of either the length byte or the data clears m_ok, and nothing shown sets it
    // again.
    BYTE len = static_cast<BYTE>(m_blockUsed);
    if (!m_sink.WriteBytes(&len, 1) || !m_sink.WriteBytes(m_block, static_cast<size_t>(m_blockUsed)))
        m_ok = false;
    m_blockUsed = 0;
}

// ---------------------------------------------------------------- encoder

GifLzwEncoder::GifLzwEncoder(GifByteSink& sink, int initialWidth, int method)
    : m_packer(sink, method == GIF_COMPRESS_RLE ? 255 : 254),
      m_method(method == GIF_COMPRESS_NONE || method == GIF_COMPRESS_RLE ? method : GIF_COMPRESS_LZW),
      m_initialWidth(initialWidth < 3 ? 3 : initialWidth > 12 ? 12 : initialWidth),
      m_clearCode(1 << (m_initialWidth - 1)), m_endCode(m_clearCode + 1), m_width(m_initialWidth),
      m_maxCode((1 << m_initialWidth) - 1), m_freeCode(m_clearCode + 2)
{
    // Only LZW needs the hash table. k counts the doublings from 5003 to at least 65536 (four), so
    // m_hashShift is 4 and a slot (c << 4) ^ current stays within 4095.
    if (m_method == GIF_COMPRESS_LZW) {
        m_hash = new LONG[kHashSize];
        m_codes = new WORD[kHashSize];
        int k = 0;
        for (long size = kHashSize; size < 65536; size *= 2)
            ++k;
        m_hashShift = 8 - k;
    }
    // For an initial width of 9 the clear code is 256, giving a budget of 3837 run-length codes.
    m_rlMaxCodes = 4093 - m_clearCode;
}

GifLzwEncoder::~GifLzwEncoder()
{
    delete[] m_hash;
    delete[] m_codes;
}

void GifLzwEncoder::ClearHash()
{
    for (int i = 0; i < kHashSize; ++i)
        m_hash[i] = -1;
}

// The code is written at the current width, and only then does the width change: back to the
// initial width after a clear, or one bit wider once m_freeCode exceeds m_maxCode; at 12 bits
// m_maxCode becomes 4096, so widening stops.
void GifLzwEncoder::Output(int code)
{
    m_packer.Put(code, m_width);
    if (m_freeCode > m_maxCode || m_clearFlag) {
        if (m_clearFlag) {
            m_width = m_initialWidth;
            m_maxCode = (1 << m_width) - 1;
            m_clearFlag = false;
        } else {
            ++m_width;
            m_maxCode = m_width >= 12 ? kMaxCodes : (1 << m_width) - 1;
        }
    }
}

void GifLzwEncoder::Add(const BYTE* pixels, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        BYTE c = pixels[i];
        // The first pixel is preceded by a clear code; LZW and run-length coding keep it as the
        // start of the current string or run, while uncompressed output falls through and sends it
        // as a code.
        if (!m_started) {
            m_started = true;
            if (m_method == GIF_COMPRESS_RLE) {
                RlReset();
                m_packer.Put(m_clearCode, m_width);
                m_runPixel = c;
                m_runLength = 1;
                continue;
            }
            if (m_method == GIF_COMPRESS_LZW) {
                ClearHash();
                Output(m_clearCode);
                m_current = c;
                continue;
            }
            Output(m_clearCode);
        }
        switch (m_method) {
        case GIF_COMPRESS_LZW:
            AddLzw(c);
            break;
        case GIF_COMPRESS_NONE:
            AddUncompressed(c);
            break;
        default:
            if (m_runLength > 0 && c == m_runPixel) {
                ++m_runLength;
            } else {
                if (m_runLength > 0)
                    RlFlush();
                m_runPixel = c;
                m_runLength = 1;
            }
            break;
        }
    }
}

void GifLzwEncoder::AddLzw(BYTE c)
{
    // The key joins the pixel and the current string's code; collisions are probed downward by a
    // fixed displacement, wrapping at kHashSize.
    LONG key = (static_cast<LONG>(c) << 12) + m_current;
    int slot = (static_cast<int>(c) << m_hashShift) ^ m_current;
    if (m_hash[slot] == key) {
        m_current = m_codes[slot];
        return;
    }
    if (m_hash[slot] >= 0) {
        int displacement = slot == 0 ? 1 : kHashSize - slot;
        do {
            slot -= displacement;
            if (slot < 0)
                slot += kHashSize;
            if (m_hash[slot] == key) {
                m_current = m_codes[slot];
                return;
            }
        } while (m_hash[slot] > 0);
    }
    // No match: the current string goes out, the pixel starts a new one, and either the new entry
    // fills the empty slot or, at 4096 codes, the table is cleared.
    Output(m_current);
    m_current = c;
    if (m_freeCode < kMaxCodes) {
        m_codes[slot] = static_cast<WORD>(m_freeCode++);
        m_hash[slot] = key;
    } else {
        ClearHash();
        m_freeCode = m_clearCode + 2;
        m_clearFlag = true;
        Output(m_clearCode);
    }
}

// m_freeCode advances for each pixel as a decoder's table would, so the widths match, and a clear
// at 4096 brings the width back down.
void GifLzwEncoder::AddUncompressed(BYTE c)
{
    Output(c);
    if (m_freeCode < kMaxCodes)
        ++m_freeCode;
    if (m_freeCode >= kMaxCodes) {
        m_freeCode = m_clearCode + 2;
        m_clearFlag = true;
        Output(m_clearCode);
    }
}

// Sends the pending string or run, then the end code, pads the last byte and writes the final
// block; the result reports whether every write succeeded.
bool GifLzwEncoder::Finish()
{
    if (!m_started) {
        // No pixels: a clear and the end code still make valid data.
        m_started = true;
        if (m_method == GIF_COMPRESS_RLE)
            RlReset();
        m_packer.Put(m_clearCode, m_width);
    } else if (m_method == GIF_COMPRESS_LZW) {
        Output(m_current);
    } else if (m_method == GIF_COMPRESS_RLE && m_runLength > 0) {
        RlFlush();
    }
    m_packer.Put(m_endCode, m_width);
    m_packer.Flush();
    return m_packer.IsOk();
}

// Run-length coding: runs of one index p are sent as codes for p, pp, ppp,
// ... which a decoder builds in its own table as it reads them, so no code
// is ever used before the decoder holds it.

void GifLzwEncoder::RlReset()
{
    m_width = m_initialWidth;
    m_bump = (1 << (m_initialWidth - 1)) - 1;
    m_threshold = m_initialWidth <= 3 ? 9 : (1 << (m_initialWidth - 1)) - 2;
    m_outCount = 0;
    m_tableMax = 0;
    m_justCleared = true;
}

void GifLzwEncoder::RlClear()
{
    m_packer.Put(m_clearCode, m_width);
    RlReset();
}

// m_outCount counts codes since the last clear; for an initial width of 9, m_bump starts at 255,
// and after 255 codes the width becomes 10 and m_bump 767.
void GifLzwEncoder::RlPlain(int code)
{
    m_justCleared = false;
    m_packer.Put(code, m_width);
    ++m_outCount;
    if (m_outCount >= m_bump) {
        ++m_width;
        m_bump += 1 << (m_width - 1);
    }
    if (m_outCount >= m_threshold)
        RlClear();
}

void GifLzwEncoder::RlResetThreshold()
{
    m_threshold = m_initialWidth <= 3 ? 9 : (1 << (m_initialWidth - 1)) - 2;
    if (m_outCount >= m_threshold)
        RlClear();
}

// Counts the codes needed to send n pixels as runs of length 1, 2, 3 and so on: each full series
// up to m covers m(m+1)/2 pixels with m codes, and a remainder needs the smallest k with k(k+1)/2
// >= n. For n = 11, k is 5.
int GifLzwEncoder::Triangle(int n, int m) const
{
    int cost = 0;
    int perRepeat = m * (m + 1) / 2;
    while (n >= perRepeat) {
        cost += m;
        n -= perRepeat;
    }
    if (n > 0) {
        int k = 1;
        while ((k + 1) * (k + 1) <= n)
            ++k; // integer square root
        while (k > 0 && k * (k + 1) >= 2 * n)
            --k;
        while (k * (k + 1) < 2 * n)
            ++k;
        cost += k;
    }
    return cost;
}

void GifLzwEncoder::RlFlush()
{
    int n = m_runLength;
    m_runLength = 0;
    if (n == 1)
        RlPlain(m_runPixel);
    else if (m_justCleared)
        RlFromClear(n);
    else if (m_tableMax < 2 || m_tablePixel != m_runPixel)
        RlClearOrRepeat(n);
    else
        RlWithTable(n);
}

// After a clear, code clearCode+k stands for a run of k pixels; a run of 7 goes out as p,
// clearCode+2, clearCode+3, then p.
void GifLzwEncoder::RlFromClear(int n)
{
    // The clear threshold is raised to the code budget while the run is sent, and RlResetThreshold
    // brings it back afterwards.
    m_threshold = m_rlMaxCodes;
    m_tablePixel = m_runPixel;
    int k = 1;
    while (n > 0) {
        if (k == 1) {
            m_tableMax = 1;
            RlPlain(m_runPixel);
            --n;
        } else if (n >= k) {
            m_tableMax = k;
            RlPlain(m_clearCode + 2 + k - 2);
            n -= k;
        } else if (n == 1) {
            ++m_tableMax;
            RlPlain(m_runPixel);
            n = 0;
        } else {
            ++m_tableMax;
            RlPlain(m_clearCode + 2 + n - 2);
            n = 0;
        }
        // k starts over at 1 when a code triggered a clear, because the decoder's run table is
        // empty again.
        k = m_outCount == 0 ? 1 : k + 1;
    }
    RlResetThreshold();
}

void GifLzwEncoder::RlClearOrRepeat(int n)
{
    // A clear and a rebuild are used only when they take fewer codes than n plain ones: for n = 10
    // that is 1 + 4 = 5 < 10, while for n = 3 it is 3, so plain codes win.
    if (1 + Triangle(n, m_rlMaxCodes) < n) {
        RlClear();
        RlFromClear(n);
    } else {
        for (; n > 0; --n)
            RlPlain(m_runPixel);
    }
}

void GifLzwEncoder::RlWithTable(int n)
{
    // The longest known run code is repeated; with m_tableMax 3 and n 10 that is three repeats
    // plus one leftover code, four in all.
    int repeats = n / m_tableMax;
    int leftover = n % m_tableMax;
    int extra = leftover ? 1 : 0;
    // Past the code budget, the repeats are capped and the leftover is costed as a clear plus a
    // fresh series.
    if (m_outCount + repeats + extra > m_rlMaxCodes) {
        repeats = m_rlMaxCodes - m_outCount;
        leftover = n - repeats * m_tableMax;
        extra = 1 + Triangle(leftover, m_rlMaxCodes);
    }
    if (1 + Triangle(n, m_rlMaxCodes) < repeats + extra) {
        RlClear();
        RlFromClear(n);
        return;
    }
    m_threshold = m_rlMaxCodes;
    for (; repeats > 0; --repeats)
        RlPlain(m_clearCode + 2 + m_tableMax - 2);
    if (leftover > 0) {
        if (m_justCleared)
            RlFromClear(leftover);
        else if (leftover == 1)
            RlPlain(m_runPixel);
        else
            RlPlain(m_clearCode + 2 + leftover - 2);
    }
    RlResetThreshold();
}

} // namespace tavrin
