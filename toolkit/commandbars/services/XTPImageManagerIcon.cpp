/*
 * Holds one command icon at one size and builds its derived images: the hot and checked getters
 * fall back to the normal image, while faded, shadow and automatic disabled images are made from
 * the normal or hot image on first request and kept until a setter or Clear drops them. Effects
 * work either on a 32-bit alpha bitmap in place or by rebuilding an HICON from its colour and mask
 * bitmaps. Drawing picks DrawIconEx for HICON handles and the manager's alpha blend for bitmap
 * handles. Stored data is a height, a version and four images, each written as a colour block and
 * a mask block through XTPImageArchive, whose reader rejects malformed headers by throwing.
 */
#include "toolkit/commandbars/services/XTPImageManagerIcon.h"

#include "platform/base/MulDiv.h"
#include "platform/gdi/ImageList.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/Resource.h"
#include "platform/win/Resource.h"
#include "platform/win/ResourceImage.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/services/XTPImageManagerIconSet.h"
#include "toolkit/commandbars/state/XTPPropExchange.h"
#include "toolkit/controls/common/XTColorManager.h"
#include "toolkit/controls/common/XTDrawHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

// Exponent applied to the 0–1 luminance; 0.5 takes the square root, which lightens every grey
// except pure black and white.
double CXTPImageManagerIcon::m_dDisabledBrightnessFactor = 0.5;
// Divisor for the alpha of generated disabled alpha images; 1.0 leaves alpha as it is.
double CXTPImageManagerIcon::m_dDisabledAlphaFactor = 1.0;

namespace {

// Largest width or height accepted when loading a bitmap resource or reading a stored bitmap or
// icon height.
const int kMaxSide = 4096;

// The bitmap resource's header, when it is one.
const BITMAPINFOHEADER* BitmapResourceHeader(UINT nIDResource, DWORD* pSize)
{
    // Returns a pointer into the locked resource data rather than a copy; null when the resource
    // is missing or smaller than a BITMAPINFOHEADER. pSize is optional.
    HMODULE module = AfxFindResourceHandle(MAKEINTRESOURCEA(nIDResource), RT_BITMAP);
    HRSRC resource = ::FindResourceA(module, MAKEINTRESOURCEA(nIDResource), RT_BITMAP);
    if (!resource)
        return nullptr;
    DWORD dwSize = ::SizeofResource(module, resource);
    const void* pData = ::LockResource(::LoadResource(module, resource));
    if (!pData || dwSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    if (pSize)
        *pSize = dwSize;
    return static_cast<const BITMAPINFOHEADER*>(pData);
}

// Writes the pixels of a 32-bit DIB section in place.
template <typename F>
BOOL ForEachPixel(HBITMAP hBitmap, F f)
{
    // Returns FALSE and touches nothing unless the handle is a DIB section with 32 bits per pixel.
    // The pixel count is width times the absolute height, and such rows need no padding, so the
    // pixels form one unbroken run of 4-byte groups.
    DIBSECTION ds{};
    if (!hBitmap || ::GetObjectA(hBitmap, sizeof ds, &ds) != static_cast<int>(sizeof ds) || !ds.dsBm.bmBits ||
        ds.dsBm.bmBitsPixel != 32)
        return FALSE;
    auto* pBits = static_cast<BYTE*>(ds.dsBm.bmBits);
    size_t nCount = static_cast<size_t>(ds.dsBm.bmWidth) * static_cast<size_t>(std::abs(ds.dsBm.bmHeight));
    for (size_t i = 0; i < nCount; ++i)
        f(pBits + i * 4);
    return TRUE;
}

// Moves a channel 30% of the way toward white: 0 becomes 76 and 255 stays 255.
BYTE Faded(BYTE c) { return static_cast<BYTE>(c * 0.7 + 76.5); }

BYTE Grey(BYTE r, BYTE g, BYTE b)
{
    // Weighted luminance brought to 0–1 and raised to the brightness exponent; with 0.5, a grey of
    // 64 gives about 0.251, whose root 0.501 yields 127.
    double dLum = (0.299 * r + 0.587 * g + 0.114 * b) * 0.00392156862745098;
    return static_cast<BYTE>(255 * std::pow(dLum, CXTPImageManagerIcon::m_dDisabledBrightnessFactor));
}

} // namespace

CXTPImageManagerIcon::CXTPImageManagerIcon(UINT nID, int nWidth, int nHeight, CXTPImageManagerIconSet* pIconSet)
    : m_nID(nID), m_nWidth(nWidth), m_nHeight(nHeight), m_pIconSet(pIconSet)
{
}

CXTPImageManagerIcon::~CXTPImageManagerIcon()
{
    // Releases every handle the icon holds, the normal image included.
    Clear(TRUE);
}

CXTPImageManagerIconHandle& CXTPImageManagerIcon::GetHotIcon()
{
    // Falls back to the normal image when no hot image is set.
    return m_hHot.IsEmpty() ? m_hIcon : m_hHot;
}

CXTPImageManagerIconHandle& CXTPImageManagerIcon::GetCheckedIcon()
{
    // Falls back to the hot image, and through it to the normal one.
    return m_hChecked.IsEmpty() ? GetHotIcon() : m_hChecked;
}

CXTPImageManagerIconHandle& CXTPImageManagerIcon::GetFadedIcon()
{
    // Built once and kept; when building fails the handle stays empty, so the next call tries
    // again.
    if (m_hFaded.IsEmpty())
        CreateEffect(m_hFaded, m_hIcon, effectFaded);
    return m_hFaded;
}

CXTPImageManagerIconHandle& CXTPImageManagerIcon::GetShadowIcon()
{
    // The shadow follows the hot image when there is one.
    if (m_hShadow.IsEmpty())
        CreateEffect(m_hShadow, m_hHot.IsEmpty() ? m_hIcon : m_hHot, effectShadow);
    return m_hShadow;
}

CXTPImageManagerIconHandle& CXTPImageManagerIcon::GetDisabledIcon()
{
    // An explicitly set disabled image wins over the generated one.
    if (!m_hDisabled.IsEmpty())
        return m_hDisabled;
    if (m_hDisabledAuto.IsEmpty())
        CreateEffect(m_hDisabledAuto, m_hIcon, effectDisabled);
    return m_hDisabledAuto;
}

void CXTPImageManagerIcon::SetIcon(const CXTPImageManagerIconHandle& hIcon)
{
    // Drops every variant, since all were made for the previous image, then takes the new width
    // and height from the handle's own extent.
    Clear(TRUE);
    m_hIcon.CopyHandle(hIcon);
    CSize size = m_hIcon.GetExtent();
    m_nWidth = size.cx;
    m_nHeight = size.cy;
    m_bScaled = FALSE;
    // Lets the owning set update after the image changed.
    if (m_pIconSet)
        m_pIconSet->RefreshAll();
}

void CXTPImageManagerIcon::SetHotIcon(const CXTPImageManagerIconHandle& hIcon)
{
    // The generated images are dropped so none is left derived from an earlier image.
    ClearGeneratedIcons();
    m_hHot.CopyHandle(hIcon);
}

void CXTPImageManagerIcon::SetCheckedIcon(const CXTPImageManagerIconHandle& hIcon)
{
    ClearGeneratedIcons();
    m_hChecked.CopyHandle(hIcon);
}

void CXTPImageManagerIcon::SetDisabledIcon(const CXTPImageManagerIconHandle& hIcon)
{
    ClearGeneratedIcons();
    m_hDisabled.CopyHandle(hIcon);
}

void CXTPImageManagerIcon::ClearGeneratedIcons()
{
    m_hFaded.Clear();
    m_hShadow.Clear();
    m_hDisabledAuto.Clear();
}

void CXTPImageManagerIcon::Clear(BOOL bNormalToo)
{
    ClearGeneratedIcons();
    m_hHot.Clear();
    m_hChecked.Clear();
    m_hDisabled.Clear();
    if (bNormalToo)
        m_hIcon.Clear();
}

// Colour manager colour at three-quarters strength, e.g. (200, 100, 40) becomes (150, 75, 30).
COLORREF CXTPImageManagerIcon::ShadowColor() const
{
    COLORREF clr = XTGetColorManager()->GetColor(31);
    return RGB(static_cast<BYTE>(GetRValue(clr) * 0.75), static_cast<BYTE>(GetGValue(clr) * 0.75),
               static_cast<BYTE>(GetBValue(clr) * 0.75));
}

void CXTPImageManagerIcon::CreateEffect(CXTPImageManagerIconHandle& hTarget, const CXTPImageManagerIconHandle& hSource,
                                        Effect effect)
{
    COLORREF clrShadow = effect == effectShadow ? ShadowColor() : 0;
    // Alpha images are copied and then edited pixel by pixel; if the copy is not a 32-bit DIB
    // section, ForEachPixel changes nothing and the target is left as an unchanged copy.
    if (hSource.IsAlpha()) {
        hTarget.CopyHandle(hSource);
        // Pixels are blue, green, red, alpha.
        ForEachPixel(hTarget.GetBitmap(), [&](BYTE* p) {
            switch (effect) {
            case effectFaded:
                p[0] = Faded(p[0]), p[1] = Faded(p[1]), p[2] = Faded(p[2]);
                break;
            case effectShadow:
                p[0] = GetBValue(clrShadow), p[1] = GetGValue(clrShadow), p[2] = GetRValue(clrShadow);
                break;
            case effectDisabled: {
                BYTE grey = Grey(p[2], p[1], p[0]);
                p[0] = p[1] = p[2] = grey;
                // With the default factor of 1.0 the alpha is unchanged.
                p[3] = static_cast<BYTE>(p[3] / m_dDisabledAlphaFactor);
                break;
            }
            }
        });
        return;
    }
    // An empty source leaves the target empty.
    if (!hSource.GetIcon())
        return;
    // On a low-colour display the faded image is just a copy of the source.
    if (effect == effectFaded && XTIsLowColorDisplay()) {
        hTarget.CopyHandle(hSource);
        return;
    }
    ICONINFO info{};
    // GetIconInfo hands back colour and mask bitmaps that this function owns and deletes at the
    // end.
    if (!::GetIconInfo(hSource.GetIcon(), &info))
        return;
    int cx = 0, cy = 0, mx = 0, my = 0;
    std::vector<BYTE> colour, mask;
    BYTE* pDest = nullptr;
    HBITMAP hColour = nullptr;
    // Both bitmaps are read as 32-bit pixels; the mask must be as wide as the colour image and at
    // least as tall, so indexing it at the colour pixel's offset stays in range.
    if (info.hbmColor && XTPImageBits::Read32(info.hbmColor, cx, cy, colour) &&
        XTPImageBits::Read32(info.hbmMask, mx, my, mask) && mx == cx && my >= cy &&
        (hColour = XTPImageBits::Create32(cx, cy, &pDest)) != nullptr) {
        for (size_t i = 0; i < colour.size(); i += 4) {
            BYTE* p = &colour[i];
            // The mask decides what shows, not an alpha byte.
            p[3] = 0;
            // A zero mask byte marks a pixel that shows; transparent pixels keep their colour
            // unchanged.
            if (mask[i] == 0) {
                switch (effect) {
                case effectFaded:
                    for (int c = 0; c < 3; ++c)
                        p[c] = static_cast<BYTE>(p[c] * (1 - 0.3) + 0.3 * 255);
                    break;
                case effectShadow:
                    p[0] = GetBValue(clrShadow), p[1] = GetGValue(clrShadow), p[2] = GetRValue(clrShadow);
                    break;
                case effectDisabled:
                    p[0] = p[1] = p[2] = Grey(p[2], p[1], p[0]);
                    break;
                }
            }
        }
        std::memcpy(pDest, colour.data(), colour.size());
        // The new icon takes the original mask and the rewritten colour bitmap; CreateIconIndirect
        // copies both, so the temporary colour bitmap is deleted right after.
        ICONINFO result{TRUE, 0, 0, info.hbmMask, hColour};
        HICON hIcon = ::CreateIconIndirect(&result);
        if (hIcon)
            hTarget.Attach(hIcon);
        ::DeleteObject(hColour);
    }
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
}

void CXTPImageManagerIcon::Draw(CDC* pDC, CPoint pt, CXTPImageManagerIconHandle& hIcon, CSize sz)
{
    // Nothing is drawn for an empty handle or a zero width, which also keeps the division below
    // from dividing by zero.
    if (!pDC || hIcon.IsEmpty() || m_nWidth <= 0)
        return;
    int cx = sz.cx ? sz.cx : m_nWidth;
    // A zero height keeps the aspect ratio: a 16×15 icon drawn 24 wide gets 15·24/16 = 22
    // (truncated). The 64-bit product avoids overflow.
    int cy = sz.cy ? sz.cy : static_cast<int>(static_cast<long long>(m_nHeight) * cx / m_nWidth);
    if (hIcon.GetIcon()) {
        ::DrawIconEx(pDC->GetSafeHdc(), pt.x, pt.y, hIcon.GetIcon(), cx, cy, 0, nullptr, DI_NORMAL);
        return;
    }
    // Alpha bitmaps are drawn from the handle's premultiplied copy, stretched from the icon's own
    // size to the target size.
    HBITMAP hCache = hIcon.PreMultiply();
    if (hCache)
        CXTPImageManager::DrawAlphaBitmap(pDC, pt, hCache, CSize(cx, cy), CSize(m_nWidth, m_nHeight));
}

void CXTPImageManagerIcon::DrawMono(CDC* pDC, CPoint pt, CXTPImageManagerIconHandle& hIcon, COLORREF clr)
{
    // Only HICON handles are drawn; an alpha bitmap handle draws nothing.
    if (!pDC || !hIcon.GetIcon())
        return;
    CBrush brush(clr);
    pDC->DrawState(pt, CSize(0, 0), hIcon.GetIcon(), DST_ICON | DSS_MONO, &brush);
}

CSize CXTPImageManagerIcon::GetExtent(HICON hIcon)
{
    // Measures a bare HICON by wrapping it in a temporary handle.
    CXTPImageManagerIconHandle handle(hIcon);
    return handle.GetExtent();
}

BOOL CXTPImageManagerIcon::IsAlphaBitmapResource(UINT nIDResource)
{
    const BITMAPINFOHEADER* pHeader = BitmapResourceHeader(nIDResource, nullptr);
    return pHeader && pHeader->biBitCount == 32;
}

HBITMAP CXTPImageManagerIcon::LoadAlphaBitmap(UINT nIDResource)
{
    DWORD dwSize = 0;
    const BITMAPINFOHEADER* pHeader = BitmapResourceHeader(nIDResource, &dwSize);
    // Only 32-bit resources qualify; header values are checked before any size is worked out from
    // them.
    if (!pHeader || pHeader->biBitCount != 32 || pHeader->biSize < sizeof(BITMAPINFOHEADER))
        return nullptr;
    LONG cx = pHeader->biWidth;
    // A negative height marks a top-down bitmap; the copied header keeps the sign, so row order is
    // preserved.
    LONG cy = pHeader->biHeight < 0 ? -pHeader->biHeight : pHeader->biHeight;
    if (cx <= 0 || cy <= 0 || cx > kMaxSide || cy > kMaxSide)
        return nullptr;
    size_t nBytes = static_cast<size_t>(cx) * 4 * static_cast<size_t>(cy);
    // BI_BITFIELDS puts 12 bytes of masks between header and pixels. Example: a 16×16 BI_RGB image
    // needs 40 + 1024 bytes of resource.
    size_t nOffset = pHeader->biSize + (pHeader->biCompression == BI_BITFIELDS ? 12 : 0);
    if (dwSize < nOffset + nBytes)
        return nullptr;
    BITMAPINFO bmi{};
    bmi.bmiHeader = *pHeader;
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // The pixels are copied as stored, so the new section is declared plain BI_RGB.
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (!hBitmap || !pBits) {
        if (hBitmap)
            ::DeleteObject(hBitmap);
        return nullptr;
    }
    std::memcpy(pBits, reinterpret_cast<const BYTE*>(pHeader) + nOffset, nBytes);
    return hBitmap;
}

HICON CXTPImageManagerIcon::ScaleIcon(HICON hIcon, int nWidth, int nHeight, int nNewWidth)
{
    // Returns a new icon the caller owns, or null on a zero target width, a zero-sized source or a
    // failed image list step.
    if (!hIcon || nNewWidth == 0 || (nWidth == 0 && nHeight == 0))
        return nullptr;
    // Same width: a plain copy, whatever the height.
    if (nNewWidth == nWidth)
        return ::CopyIcon(hIcon);
    if (nWidth == 0)
        return nullptr;
    // Height follows in proportion: 16×12 scaled to 24 wide becomes 24×18. The image list
    // stretches the icon to that size when it is added.
    int nNewHeight = ::MulDiv(nHeight, nNewWidth, nWidth);
    HIMAGELIST hList = ::ImageList_Create(nNewWidth, nNewHeight, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (!hList)
        return nullptr;
    HICON hResult = nullptr;
    if (::ImageList_ReplaceIcon(hList, -1, hIcon) >= 0)
        hResult = ::ImageList_GetIcon(hList, 0, ILD_NORMAL);
    ::ImageList_Destroy(hList);
    return hResult;
}

// Stored data -----------------------------------------------------------

namespace XTPImageArchive {

namespace {

// Room for a 40-byte BITMAPINFOHEADER plus 12 more bytes; the whole room is always written, and a
// reader rejects any header block larger than it.
const UINT kHeaderRoom = 52;

[[noreturn]] void Damaged()
{
    // Every malformed block ends the read with this archive exception.
    AfxThrowArchiveException(CArchiveException::badIndex);
}

DWORD Stride(const BITMAPINFOHEADER& h)
{
    // Bytes per row padded to a 4-byte multiple: 16 pixels at 1 bit take 4 bytes, at 24 bits 48.
    return ((static_cast<DWORD>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
}

} // namespace

void WriteBitmap(CArchive& ar, HBITMAP hBitmap)
{
    BYTE header[kHeaderRoom] = {};
    auto* pInfo = reinterpret_cast<BITMAPINFO*>(header);
    pInfo->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    HDC hdc = ::CreateCompatibleDC(nullptr);
    std::vector<BYTE> bits;
    // The first GetDIBits call only fills in the header; 4- and 8-bit bitmaps are refused and
    // stored as an empty block.
    BOOL bOk = hBitmap && ::GetDIBits(hdc, hBitmap, 0, 0, nullptr, pInfo, DIB_RGB_COLORS) &&
               pInfo->bmiHeader.biBitCount != 4 && pInfo->bmiHeader.biBitCount != 8;
    if (bOk) {
        BITMAPINFOHEADER& h = pInfo->bmiHeader;
        // With no image size in the header, 4 bytes per pixel are assumed.
        DWORD nSize = h.biSizeImage ? h.biSizeImage
                                    : static_cast<DWORD>(h.biWidth) * 4 * static_cast<DWORD>(std::abs(h.biHeight));
        bits.assign(nSize, 0);
        bOk = ::GetDIBits(hdc, hBitmap, 0, static_cast<UINT>(std::abs(h.biHeight)), bits.data(), pInfo,
                          DIB_RGB_COLORS) != 0;
    }
    ::DeleteDC(hdc);
    if (!bOk) {
        // An empty block is a single zero count, which ReadBitmap turns back into null.
        ar.WriteCount(0);
        return;
    }
    ar.WriteCount(kHeaderRoom);
    ar.Write(header, kHeaderRoom);
    ar.WriteCount(bits.size());
    ar.Write(bits.data(), static_cast<UINT>(bits.size()));
}

HBITMAP ReadBitmap(CArchive& ar)
{
    DWORD_PTR nHeader = ar.ReadCount();
    if (nHeader == 0)
        return nullptr;
    // A header count of zero means an empty block; any other count must at least hold a
    // BITMAPINFOHEADER and fit the fixed room.
    if (nHeader < sizeof(BITMAPINFOHEADER) || nHeader > kHeaderRoom)
        Damaged();
    BYTE header[kHeaderRoom] = {};
    ar.EnsureRead(header, static_cast<UINT>(nHeader));
    auto* pInfo = reinterpret_cast<BITMAPINFO*>(header);
    BITMAPINFOHEADER& h = pInfo->bmiHeader;
    // Widened: the lowest height has no positive in a LONG.
    const int64_t cy = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight;
    WORD bpp = h.biBitCount;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > nHeader || h.biPlanes != 1 || h.biWidth < 1 ||
        h.biWidth > kMaxSide || cy < 1 || cy > kMaxSide ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) ||
        (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) || h.biClrUsed > 2)
        Damaged();
    // Only a 1-bit bitmap's two colours fit the header's room.
    if (bpp == 4 || bpp == 8)
        Damaged();
    // The pixel count must match the header's image size (or width·4·height when that is zero) and
    // also the padded row total; without an image size only 32-bit data can pass.
    DWORD nRows = Stride(h) * static_cast<DWORD>(cy);
    DWORD nExpected = h.biSizeImage ? h.biSizeImage : static_cast<DWORD>(h.biWidth) * 4 * static_cast<DWORD>(cy);
    DWORD_PTR nCount = ar.ReadCount();
    if (nCount != nExpected || nExpected != nRows)
        Damaged();
    std::vector<BYTE> bits;
    if (!CXTPPropExchangeArchive::ReadBytes(ar, static_cast<DWORD>(nCount), bits))
        Damaged();
    // Any colour table or masks read into the buffer stay right after the header, where
    // CreateDIBSection looks for them.
    h.biSize = sizeof(BITMAPINFOHEADER);
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, pInfo, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (!hBitmap || !pBits) {
        if (hBitmap)
            ::DeleteObject(hBitmap);
        Damaged();
    }
    std::memcpy(pBits, bits.data(), bits.size());
    return hBitmap;
}

} // namespace XTPImageArchive

void CXTPImageManagerIcon::SerializeImage(CArchive& ar, CXTPImageManagerIconHandle& hIcon)
{
    if (ar.IsStoring()) {
        // Every image is two blocks, colour then mask; an alpha bitmap stores an empty mask, and
        // an empty handle or failed query stores two empty blocks.
        if (hIcon.IsAlpha()) {
            XTPImageArchive::WriteBitmap(ar, hIcon.GetBitmap());
            XTPImageArchive::WriteBitmap(ar, nullptr);
        } else if (hIcon.GetIcon()) {
            ICONINFO info{};
            if (::GetIconInfo(hIcon.GetIcon(), &info)) {
                XTPImageArchive::WriteBitmap(ar, info.hbmColor);
                XTPImageArchive::WriteBitmap(ar, info.hbmMask);
                if (info.hbmColor)
                    ::DeleteObject(info.hbmColor);
                if (info.hbmMask)
                    ::DeleteObject(info.hbmMask);
            } else {
                XTPImageArchive::WriteBitmap(ar, nullptr);
                XTPImageArchive::WriteBitmap(ar, nullptr);
            }
        } else {
            XTPImageArchive::WriteBitmap(ar, nullptr);
            XTPImageArchive::WriteBitmap(ar, nullptr);
        }
        return;
    }
    // The handle is emptied first, so it stays empty if reading throws.
    hIcon.Clear();
    HBITMAP hColour = XTPImageArchive::ReadBitmap(ar);
    HBITMAP hMask = nullptr;
    try {
        hMask = XTPImageArchive::ReadBitmap(ar);
    } catch (...) {
        if (hColour)
            ::DeleteObject(hColour);
        throw;
    }
    // No colour block leaves the handle empty.
    if (!hColour) {
        if (hMask)
            ::DeleteObject(hMask);
        return;
    }
    // A colour block without a mask is restored as an alpha bitmap handle.
    if (!hMask) {
        hIcon.Attach(hColour);
        return;
    }
    BITMAP bm{};
    ::GetObjectA(hColour, sizeof bm, &bm);
    // The colour and mask pair is merged back into an HICON through a one-image list; both bitmaps
    // are deleted afterwards either way.
    HIMAGELIST hList = ::ImageList_Create(bm.bmWidth, std::abs(bm.bmHeight), ILC_COLOR24 | ILC_MASK, 0, 1);
    if (hList) {
        if (::ImageList_Add(hList, hColour, hMask) >= 0) {
            HICON hResult = ::ImageList_GetIcon(hList, 0, ILD_NORMAL);
            if (hResult)
                hIcon.Attach(hResult);
        }
        ::ImageList_Destroy(hList);
    }
    ::DeleteObject(hColour);
    ::DeleteObject(hMask);
}

void CXTPImageManagerIcon::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_nHeight);
        // Format version; readers treat 8 and above as including the checked image.
        ar << static_cast<DWORD>(8);
        SerializeImage(ar, m_hIcon);
        SerializeImage(ar, m_hDisabled);
        SerializeImage(ar, m_hHot);
        SerializeImage(ar, m_hChecked);
        return;
    }
    DWORD dwHeight = 0, dwVersion = 0;
    ar >> dwHeight;
    ar >> dwVersion;
    // The height is checked before Clear, so a rejected stream leaves the current images
    // untouched. The width is not stored and keeps its value.
    if (dwHeight > static_cast<DWORD>(kMaxSide))
        AfxThrowArchiveException(CArchiveException::badIndex);
    Clear(TRUE);
    m_nHeight = static_cast<int>(dwHeight);
    SerializeImage(ar, m_hIcon);
    SerializeImage(ar, m_hDisabled);
    SerializeImage(ar, m_hHot);
    // Versions up to 7 carry no checked image.
    if (dwVersion > 7)
        SerializeImage(ar, m_hChecked);
}
