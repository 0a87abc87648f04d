#include "platform/gdi/Surface.h"

#include "platform/base/ArrayAllocator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tavrin {

// ThreadSanitizer runs the clones' resolver before it is set up and crashes
// every program at load: that build takes the default clone only.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_THREAD__)
// SSE2 stores write half of what a core can per cycle: a large fill took 1.6x
// memset of the same bytes.
__attribute__((target_clones("avx2", "default")))
#endif
void FillPixels(uint32_t* row, size_t count, uint32_t pixel)
{
    // Stores that straddle cache lines run at half speed: align first. Then
    // blocks of a constant count become straight vector stores, unrolled.
    for (; count > 0 && (reinterpret_cast<uintptr_t>(row) & 63) != 0; --count)
        *row++ = pixel;
    for (; count >= 32; count -= 32, row += 32)
        for (size_t i = 0; i < 32; ++i)
            row[i] = pixel;
    for (size_t i = 0; i < count; ++i)
        row[i] = pixel;
}

void FreePixels::operator()(uint32_t* p) const noexcept
{
    if (mappedBytes)
        detail::UnmapLargeBlock(p, mappedBytes);
    else
        std::free(p);
}

PixelBuffer NewZeroedPixels(size_t count)
{
    if (count > SIZE_MAX / sizeof(uint32_t))
        return nullptr;
    const size_t bytes = count * sizeof(uint32_t);
    if (detail::kMapLargeBlocks && bytes >= detail::kLargeBlock)
        if (void* block = detail::MapLargeBlock(bytes))
            return PixelBuffer(static_cast<uint32_t*>(block), FreePixels{bytes});
    return PixelBuffer(static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t))));
}

std::unique_ptr<Surface> Surface::Create(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide
        || int64_t(width) * height > kMaxPixels)
        return nullptr;
    std::unique_ptr<Surface> s(new Surface);
    s->m_owned = NewZeroedPixels(size_t(width) * size_t(height));
    if (!s->m_owned)
        return nullptr;
    s->m_top = reinterpret_cast<unsigned char*>(s->m_owned.get());
    s->m_pitch = ptrdiff_t(width) * 4;
    s->m_width = width;
    s->m_height = height;
    return s;
}

std::unique_ptr<Surface> Surface::Wrap(void* topRow, int width, int height, ptrdiff_t pitch)
{
    if (!topRow || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    std::unique_ptr<Surface> s(new Surface);
    s->m_top = static_cast<unsigned char*>(topRow);
    s->m_pitch = pitch;
    s->m_width = width;
    s->m_height = height;
    return s;
}

void Surface::Fill(const RECT& r, uint32_t pixel)
{
    int l = std::max<int>(r.left, 0), t = std::max<int>(r.top, 0);
    int rr = std::min<int>(r.right, m_width), b = std::min<int>(r.bottom, m_height);
    for (int y = t; y < b && l < rr; ++y)
        FillPixels(Scanline(y) + l, size_t(rr - l), pixel);
}

} // namespace tavrin
