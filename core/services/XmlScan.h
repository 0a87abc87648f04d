// Byte search and short copies for the XML parser and the entity decoder.
// Most searches end within a few dozen bytes (a tag, a field's text, the run
// before an entity): done inline, without the call and set-up of memchr,
// which takes over for a long run; nothing is read outside [p, end). Only
// for the XML sources: it brings in the SSE2 intrinsics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrin {

namespace detail {
// The lowest byte of word equal to ch, as a byte index; 8 when none.
inline unsigned FindInWord(uint64_t word, char ch)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t v = word ^ (kOnes * static_cast<unsigned char>(ch));
    // Exact for the lowest zero byte; a borrow only marks bytes above it.
    const uint64_t zero = (v - kOnes) & ~v & (kOnes << 7);
    return zero ? static_cast<unsigned>(__builtin_ctzll(zero)) / 8 : 8;
}

inline uint64_t Load8(const char* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline uint32_t Load4(const char* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}
} // namespace detail

// The first ch in [p, end), or null.
inline const char* XmlFindByte(const char* p, const char* end, char ch)
{
    const size_t n = static_cast<size_t>(end - p);
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i needle = _mm_set1_epi8(ch);
        for (int i = 0; i < 16 && end - p >= 16; ++i, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle))))
                return p + __builtin_ctz(mask);
        }
        const size_t left = static_cast<size_t>(end - p);
        if (left == 0)
            return nullptr;
        if (left < 16) {
            // The last 16 bytes again, less those already seen.
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16));
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle))) >> (16 - left);
            return mask ? p + __builtin_ctz(mask) : nullptr;
        }
        return static_cast<const char*>(std::memchr(p, ch, left));
    }
#else
    if (n >= 16)
        return static_cast<const char*>(std::memchr(p, ch, n));
#endif
    if (n >= 8) {
        // Two words that overlap in the middle cover it all.
        unsigned at = detail::FindInWord(detail::Load8(p), ch);
        if (at < 8)
            return p + at;
        at = detail::FindInWord(detail::Load8(end - 8), ch);
        return at < 8 ? end - 8 + at : nullptr;
    }
    if (n >= 4) {
        const uint64_t word = detail::Load4(p) | (uint64_t{detail::Load4(end - 4)} << 32);
        const unsigned at = detail::FindInWord(word, ch);
        return at < 4 ? p + at : at < 8 ? end - 8 + at : nullptr;
    }
    for (; p < end; ++p) {
        if (*p == ch)
            return p;
    }
    return nullptr;
}

// Copies fewer than 16 bytes between buffers that do not overlap, inline.
inline void XmlCopyShort(char* to, const char* from, size_t size)
{
    if (size >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

} // namespace tavrin
