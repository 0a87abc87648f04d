/*
 * Wraps the GDI chores shared by the toolkit's painters. Selector objects put a font, pen or brush
 * into a DC and put the previous object back when they go out of scope; rectangle and cursor
 * helpers come out empty when there is no window. The process-wide CXTDrawHelper loads msimg32.dll
 * once and fills gradients through its GradientFill, or in one-pixel bands when that export is
 * missing. The remaining free functions enumerate font families, pick a default face, mix colours
 * per channel and make icons and halftone fills from bitmaps.
 */
#include "toolkit/controls/common/XTDrawHelpers.h"

#include "platform/gdi/ImageList.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/OptionalLibrary.h"
#include "platform/win/SystemProfile.h"

#include <algorithm>

CXTFontSelector::CXTFontSelector(CDC* pDC, CFont* pFont) : m_hDC(pDC ? pDC->m_hDC : nullptr)
{
    // m_hOldFont stays null unless a font was selected, so the destructor restores only what it
    // changed.
    if (m_hDC && pFont && pFont->m_hObject)
        m_hOldFont = ::SelectObject(m_hDC, pFont->m_hObject);
}

CXTFontSelector::~CXTFontSelector()
{
    if (m_hOldFont)
        ::SelectObject(m_hDC, m_hOldFont);
}

COLORREF CXTPenSelector::GetColor()
{
    LOGPEN lp{};
    // A pen that cannot be read reports CLR_INVALID instead of a colour.
    return m_object.GetLogPen(&lp) ? lp.lopnColor : CLR_INVALID;
}

CXTWindowRect::CXTWindowRect(HWND hWnd)
{
    // Starts empty so that an invalid window, or a failed GetWindowRect, leaves (0,0,0,0).
    SetRectEmpty();
    if (::IsWindow(hWnd))
        ::GetWindowRect(hWnd, this);
}

CXTWindowRect::CXTWindowRect(const CWnd* pWnd) : CXTWindowRect(pWnd ? pWnd->GetSafeHwnd() : nullptr) {}

CXTClientRect::CXTClientRect(const CWnd* pWnd)
{
    SetRectEmpty();
    if (pWnd && ::IsWindow(pWnd->GetSafeHwnd()))
        ::GetClientRect(pWnd->GetSafeHwnd(), this);
}

CXTClientCursorPos::CXTClientCursorPos(const CWnd* pWnd)
{
    ::GetCursorPos(this);
    // Without a window the point stays in screen coordinates.
    if (pWnd && pWnd->GetSafeHwnd())
        ::ScreenToClient(pWnd->GetSafeHwnd(), this);
}

BOOL XTIsLowColorDisplay(HDC hDC)
{
    int bits = 0;
    // With no DC given, the desktop's window DC is measured and released at once; if it cannot be
    // obtained the display counts as not low-colour.
    if (hDC) {
        bits = ::GetDeviceCaps(hDC, BITSPIXEL);
    } else {
        HWND desktop = ::GetDesktopWindow();
        HDC screen = ::GetDC(desktop);
        if (!screen)
            return FALSE;
        bits = ::GetDeviceCaps(screen, BITSPIXEL);
        ::ReleaseDC(desktop, screen);
    }
    // Palette displays of 1 to 8 bits count as low colour; 16, 24 and 32 bits do not, and neither
    // does 0.
    return bits >= 1 && bits <= 8;
}

CXTDrawHelper::CXTDrawHelper()
{
    // The library stays loaded for the helper's lifetime and is freed in the destructor; if it or
    // its export is missing, m_pfnGradientFill stays null and GradientFill falls back to bands.
    m_hMsImgDll = LoadLibraryA("msimg32.dll");
    if (m_hMsImgDll)
        m_pfnGradientFill = reinterpret_cast<PFNGRADIENTFILL>(
            reinterpret_cast<void (*)()>(GetProcAddress(m_hMsImgDll, "GradientFill")));
}

CXTDrawHelper::~CXTDrawHelper()
{
    if (m_hMsImgDll)
        FreeLibrary(m_hMsImgDll);
}

COLORREF CXTDrawHelper::BlendColors(COLORREF clrFrom, COLORREF clrTo, float fWeight)
{
    auto mix = [fWeight](int from, int to) {
        // With fWeight 0.25, from red 200 and to red 0 give 0 * 0.75 + 200 * 0.25 = 50, while from
        // blue 0 and to blue 100 give 75. Weight 1 yields clrFrom and weight 0 yields clrTo.
        int v = static_cast<int>(static_cast<float>(to) * (1.0f - fWeight) + static_cast<float>(from) * fWeight);
        return std::min(v, 255);
    };
    return RGB(mix(GetRValue(clrFrom), GetRValue(clrTo)), mix(GetGValue(clrFrom), GetGValue(clrTo)),
               mix(GetBValue(clrFrom), GetBValue(clrTo)));
}

void CXTDrawHelper::GradientFill(CDC* pDC, LPCRECT lpRect, const CXTColorGradient& grc, BOOL bHorz)
{
    GradientFill(pDC, lpRect, grc.clrLight, grc.clrDark, bHorz);
}

void CXTDrawHelper::GradientFill(CDC* pDC, LPCRECT lpRect, COLORREF clrFrom, COLORREF clrTo, BOOL bHorz)
{
    if (!pDC || !pDC->m_hDC || !lpRect || ::IsRectEmpty(lpRect))
        return;
    // Equal colours or a palette display get one solid fill, in clrFrom.
    if (clrFrom == clrTo || XTIsLowColorDisplay(pDC->m_hDC)) {
        pDC->FillSolidRect(lpRect, clrFrom);
        return;
    }
    if (m_pfnGradientFill) {
        auto vertex = [](LONG x, LONG y, COLORREF clr) {
            // TRIVERTEX channels are 16-bit, so each 8-bit value moves into the high byte; 255
            // becomes 0xFF00.
            return TRIVERTEX{x, y, static_cast<COLOR16>(GetRValue(clr) << 8), static_cast<COLOR16>(GetGValue(clr) << 8),
                             static_cast<COLOR16>(GetBValue(clr) << 8), 0};
        };
        TRIVERTEX vertices[2] = {vertex(lpRect->left, lpRect->top, clrFrom),
                                 vertex(lpRect->right, lpRect->bottom, clrTo)};
        // One rectangle spans vertex 0 (top-left, clrFrom) to vertex 1 (bottom-right, clrTo).
        GRADIENT_RECT mesh{0, 1};
        m_pfnGradientFill(pDC->m_hDC, vertices, 2, &mesh, 1, bHorz ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
        return;
    }

    // Banded: one line per pixel of the part that can be seen.
    const int width = std::max(1, static_cast<int>(lpRect->right - lpRect->left));
    // Clamped to at least 1 so the weight division below never divides by zero.
    const int height = std::max(1, static_cast<int>(lpRect->bottom - lpRect->top));
    CRect area;
    CRect clip;
    pDC->GetClipBox(&clip);
    // An empty clip box means nothing is known about clipping, so the whole rectangle is painted;
    // otherwise only its visible part is painted, and nothing if the two do not meet.
    if (clip.IsRectEmpty())
        area = *lpRect;
    else if (!area.IntersectRect(&clip, lpRect))
        return;
    if (bHorz) {
        for (int x = area.left; x < area.right; ++x) {
            // The weight runs from 1 at the left edge down towards 0. For a width of 100, column
            // left+50 gets 0.5 and the last column gets 0.01, so clrTo itself is only approached.
            float weight = 1.0f - static_cast<float>(x - lpRect->left) / static_cast<float>(width);
            pDC->FillSolidRect(x, area.top, 1, area.Height(), BlendColors(clrFrom, clrTo, weight));
        }
    } else {
        for (int y = area.top; y < area.bottom; ++y) {
            float weight = 1.0f - static_cast<float>(y - lpRect->top) / static_cast<float>(height);
            pDC->FillSolidRect(area.left, y, area.Width(), 1, BlendColors(clrFrom, clrTo, weight));
        }
    }
}

CXTDrawHelper& XTDrawHelper()
{
    // Built on the first call and destroyed at exit, which is when msimg32.dll is released.
    static CXTDrawHelper helper;
    return helper;
}

namespace {

int CALLBACK StopAtFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM data)
{
    // data carries the address of the caller's CString.
    const CString* wanted = reinterpret_cast<const CString*>(data);
    char face[LF_FACESIZE + 1] = {};
    // lfFaceName may fill all LF_FACESIZE bytes, so it is copied into a buffer one byte longer
    // that always ends in NUL.
    std::copy(lf->lfFaceName, lf->lfFaceName + LF_FACESIZE, face);
    // Returning 0 stops the enumeration, and EnumFontFamiliesExA passes that 0 back to the caller.
    return wanted->CompareNoCase(face) == 0 ? 0 : 1;
}

} // namespace

BOOL XTFontFamilyExists(LPCTSTR lpszFaceName)
{
    if (!lpszFaceName || !*lpszFaceName)
        return FALSE;
    const CString wanted(lpszFaceName);
    HWND desktop = ::GetDesktopWindow();
    HDC screen = ::GetWindowDC(desktop);
    if (!screen)
        return FALSE;
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // An empty face name with DEFAULT_CHARSET enumerates every family once, and the callback then
    // runs for each of them until it finds a match.
    int result = ::EnumFontFamiliesExA(screen, &lf, StopAtFace, reinterpret_cast<LPARAM>(&wanted), 0);
    ::ReleaseDC(desktop, screen);
    return result == 0;
}

CString XTGetDefaultFontFace(BOOL bPreferTahoma)
{
    LOGFONTA lf{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    const bool nt5 = ::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
                     version.dwMajorVersion >= 5;
    // Only an NT system of major version 5 or later whose GUI font uses a charset above
    // SYMBOL_CHARSET counts as non-Western; it keeps the GUI font's own face.
    const bool western = !(nt5 && lf.lfCharSet > SYMBOL_CHARSET);
    if (western && XTFontFamilyExists("Arial"))
        return bPreferTahoma && XTFontFamilyExists("Tahoma") ? CString("Tahoma") : CString("Arial");
    char face[LF_FACESIZE + 1] = {};
    // Copied into a longer buffer so the face is NUL-terminated even when it fills the whole
    // field.
    std::copy(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, face);
    return CString(face);
}

XTColorScheme XTGetLunaTheme()
{
    return XTGetColorManager()->GetLunaTheme();
}

CXTColorRef& CXTColorRef::Blend(COLORREF clrOther, int nPercent)
{
    auto mix = [nPercent](int self, int other) {
        // With red 200, other 100 and 25 percent: (200 * 75 + 100 * 25) / 100 = 175. A percentage
        // outside 0 to 100 can overshoot; -100 gives (200 * 200 - 100 * 100) / 100 = 300, which is
        // clamped to 255.
        return std::clamp((self * (100 - nPercent) + other * nPercent) / 100, 0, 255);
    };
    m_clr = RGB(mix(GetRValue(m_clr), GetRValue(clrOther)), mix(GetGValue(m_clr), GetGValue(clrOther)),
                mix(GetBValue(m_clr), GetBValue(clrOther)));
    return *this;
}

CXTColorRef& CXTColorRef::Subtract(COLORREF clrOther)
{
    auto less = [](int self, int other) { return std::max(0, self - other); };
    m_clr = RGB(less(GetRValue(m_clr), GetRValue(clrOther)), less(GetGValue(m_clr), GetGValue(clrOther)),
                less(GetBValue(m_clr), GetBValue(clrOther)));
    return *this;
}

COLORREF XTGetBitmapCornerColor(HBITMAP hBitmap)
{
    if (!hBitmap)
        return CLR_INVALID;
    HDC dc = ::CreateCompatibleDC(nullptr);
    if (!dc)
        return CLR_INVALID;
    // SelectObject returns null when the bitmap cannot be selected, and the result is then
    // CLR_INVALID.
    HGDIOBJ old = ::SelectObject(dc, hBitmap);
    COLORREF clr = old ? ::GetPixel(dc, 0, 0) : CLR_INVALID;
    // The original object is selected back before DeleteDC so that the bitmap is released from the
    // DC.
    if (old)
        ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return clr;
}

HICON XTCreateIconFromBitmap(HBITMAP hBitmap)
{
    BITMAP bm{};
    if (!hBitmap || !::GetObjectA(hBitmap, sizeof(bm), &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;
    // The list's image size equals the bitmap's, so the whole bitmap becomes image 0.
    HIMAGELIST list = ImageList_Create(bm.bmWidth, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1);
    if (!list)
        return nullptr;
    HICON icon = nullptr;
    if (ImageList_AddMasked(list, hBitmap, XTGetBitmapCornerColor(hBitmap)) >= 0)
        icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
    ImageList_Destroy(list);
    return icon;
}

void XTFillHalftoneRect(CDC* pDC, const CRect& rect)
{
    if (!pDC || !pDC->m_hDC)
        return;
    // Monochrome rows are WORD-aligned: 0x55 and 0xAA alternate.
    static const WORD kRows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    CBitmap bitmap;
    CBrush brush;
    if (!bitmap.CreateBitmap(8, 8, 1, 1, kRows) || !brush.CreatePatternBrush(&bitmap))
        return;
    CXTColorManager* colors = XTGetColorManager();
    // A monochrome pattern brush paints its 0 bits in the text colour and its 1 bits in the
    // background colour, which gives the face/highlight checkerboard.
    const COLORREF oldText = pDC->SetTextColor(colors->GetColor(COLOR_3DFACE));
    const COLORREF oldBack = pDC->SetBkColor(colors->GetColor(COLOR_3DHIGHLIGHT));
    CBrush* oldBrush = pDC->SelectObject(&brush);
    pDC->PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), PATCOPY);
    // The brush is deselected before it goes out of scope, then the colours are restored as well.
    pDC->SelectObject(oldBrush);
    pDC->SetTextColor(oldText);
    pDC->SetBkColor(oldBack);
}
