/*
 * Holds one image either as an icon or as a 32-bit bitmap with alpha, together with a
 * premultiplied copy that is built on demand, and supplies the DIB helpers both need. Read32 pulls
 * any bitmap's pixels into a top-down 32-bit buffer, Create32 makes a new DIB section, and Copy32
 * chains the two. CopyHandle and PreMultiply both go through these helpers. m_bOwned decides
 * whether Clear destroys the icon and the bitmap. The premultiplied bitmap is made only by
 * PreMultiply and is deleted by Clear whatever m_bOwned says.
 */
#include "toolkit/commandbars/services/XTPImageManagerIconHandle.h"

#include <cstring>
#include <new>

namespace XTPImageBits {

namespace {

BITMAPINFO TopDown32(int cx, int cy)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    // A negative height makes the DIB top-down, so row 0 comes first in memory. Create32 and
    // Read32 share this layout, which lets their buffers be copied byte for byte.
    bmi.bmiHeader.biHeight = -cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

} // namespace

HBITMAP Create32(int cx, int cy, BYTE** ppBits)
{
    // This is the same 1..4096 limit that Read32 checks, so anything Read32 accepts can be made
    // again here. At most that is 4096*4096*4 = 64 MiB of pixels.
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return nullptr;
    BITMAPINFO bmi = TopDown32(cx, cy);
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    // A section without a pixel pointer gives callers nothing to write into, so it is deleted and
    // null is returned.
    if (hBitmap && !pBits) {
        ::DeleteObject(hBitmap);
        return nullptr;
    }
    if (ppBits)
        *ppBits = static_cast<BYTE*>(pBits);
    return hBitmap;
}

BOOL Read32(HBITMAP hBitmap, int& cx, int& cy, std::vector<BYTE>& bits)
{
    BITMAP bm{};
    if (!hBitmap || !::GetObjectA(hBitmap, sizeof bm, &bm))
        return FALSE;
    cx = bm.bmWidth;
    // Top-down DIBs report a negative height; the absolute value is the row count.
    cy = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096)
        return FALSE;
    BITMAPINFO bmi = TopDown32(cx, cy);
    try {
        // The size is computed in size_t as cx*4*cy, for example 16x16 gives 1024 bytes. A failed
        // allocation becomes FALSE rather than an exception.
        bits.assign(static_cast<size_t>(cx) * 4 * static_cast<size_t>(cy), 0);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    HDC hdc = ::CreateCompatibleDC(nullptr);
    // GetDIBits converts the source, whatever its format, into the layout bmi describes. The read
    // counts as a success only when every row arrives.
    int nLines = ::GetDIBits(hdc, hBitmap, 0, static_cast<UINT>(cy), bits.data(), &bmi, DIB_RGB_COLORS);
    ::DeleteDC(hdc);
    return nLines == cy;
}

HBITMAP Copy32(HBITMAP hBitmap)
{
    int cx = 0, cy = 0;
    std::vector<BYTE> bits;
    if (!Read32(hBitmap, cx, cy, bits))
        return nullptr;
    BYTE* pDest = nullptr;
    HBITMAP hCopy = Create32(cx, cy, &pDest);
    if (hCopy)
        std::memcpy(pDest, bits.data(), bits.size());
    return hCopy;
}

} // namespace XTPImageBits

void CXTPImageManagerIconHandle::Clear()
{
    // Handles taken from the caller without ownership are only forgotten.
    if (m_bOwned) {
        if (m_hIcon)
            ::DestroyIcon(m_hIcon);
        if (m_hBitmap)
            ::DeleteObject(m_hBitmap);
    }
    // The premultiplied bitmap is always made by this class, so it is deleted whatever m_bOwned
    // says.
    if (m_hBitmapPreMultiplied)
        ::DeleteObject(m_hBitmapPreMultiplied);
    m_hIcon = nullptr;
    m_hBitmap = nullptr;
    m_hBitmapPreMultiplied = nullptr;
}

void CXTPImageManagerIconHandle::CopyHandle(const CXTPImageManagerIconHandle& other)
{
    if (&other == this)
        return;
    Clear();
    // The other's handles are duplicated, so each record frees its own. The premultiplied copy is
    // not taken; PreMultiply rebuilds it from the copied bitmap. If Copy32 fails, the bitmap stays
    // null and IsAlpha turns FALSE.
    m_hIcon = other.m_hIcon ? ::CopyIcon(other.m_hIcon) : nullptr;
    m_hBitmap = other.m_hBitmap ? XTPImageBits::Copy32(other.m_hBitmap) : nullptr;
    m_bOwned = TRUE;
}

// Whatever was held before is released through Clear first, so owned handles are not leaked.
void CXTPImageManagerIconHandle::Attach(HICON hIcon)
{
    Clear();
    m_hIcon = hIcon;
    m_bOwned = TRUE;
}

void CXTPImageManagerIconHandle::Attach(HBITMAP hBitmap)
{
    Clear();
    m_hBitmap = hBitmap;
    m_bOwned = TRUE;
}

CSize CXTPImageManagerIconHandle::GetExtent() const
{
    // An icon wins over a bitmap when both are set.
    if (m_hIcon) {
        ICONINFO info{};
        if (!::GetIconInfo(m_hIcon, &info))
            return CSize(0, 0);
        BITMAP bm{};
        CSize size(0, 0);
        // GetIconInfo hands back new bitmaps, which is why both are deleted below. An icon without
        // a colour bitmap has a mask holding two stacked halves, so a 32x64 mask gives 32x32.
        if (info.hbmColor && ::GetObjectA(info.hbmColor, sizeof bm, &bm))
            size = CSize(bm.bmWidth, bm.bmHeight);
        else if (info.hbmMask && ::GetObjectA(info.hbmMask, sizeof bm, &bm))
            size = CSize(bm.bmWidth, bm.bmHeight / 2);
        if (info.hbmColor)
            ::DeleteObject(info.hbmColor);
        if (info.hbmMask)
            ::DeleteObject(info.hbmMask);
        return size;
    }
    BITMAP bm{};
    if (m_hBitmap && ::GetObjectA(m_hBitmap, sizeof bm, &bm))
        return CSize(bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
    return CSize(0, 0);
}

HBITMAP CXTPImageManagerIconHandle::PreMultiply()
{
    // Returns the cached result. Without a bitmap it returns null. A failed build is not cached,
    // so the next call tries again.
    if (m_hBitmapPreMultiplied || !m_hBitmap)
        return m_hBitmapPreMultiplied;
    int cx = 0, cy = 0;
    std::vector<BYTE> bits;
    if (!XTPImageBits::Read32(m_hBitmap, cx, cy, bits))
        return nullptr;
    BYTE* pDest = nullptr;
    HBITMAP hBitmap = XTPImageBits::Create32(cx, cy, &pDest);
    if (!hBitmap)
        return nullptr;
    for (size_t i = 0; i < bits.size(); i += 4) {
        int nAlpha = bits[i + 3];
        for (int c = 0; c < 3; ++c)
            pDest[i + static_cast<size_t>(c)] = static_cast<BYTE>(bits[i + static_cast<size_t>(c)] * nAlpha / 255);
        pDest[i + 3] = static_cast<BYTE>(nAlpha);
    }
    m_hBitmapPreMultiplied = hBitmap;
    return hBitmap;
}
