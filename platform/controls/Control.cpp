/*
 * The shared base of the custom controls. ControlProc keeps one Control subclass per window in its
 * extra bytes and passes each message to its Handle, whose default paints through PaintDc, keeps
 * the font and repaints on enabling or text changes. Controls reach their notify target, the
 * parent, for WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR brushes and owner drawing. The free helpers
 * measure and draw text and images, turn wheel notches into lines and answer buffer, selection and
 * IME messages in the shapes the standard controls use.
 */
#include "platform/controls/Control.h"

#include "platform/win/Resource.h"
#include "platform/win/ResourceImage.h"

#include <algorithm>

namespace tavrin::controls {

int WheelLines(HWND hwnd, WPARAM wParam)
{
    constexpr UINT kPageScroll = 0xFFFFFFFF; // the setting's "a page at a time"
    UINT perNotch = 3;
    SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
    long long lines = perNotch;
    if (perNotch == kPageScroll) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_PAGE;
        // A page is the vertical scroll bar's page size, at least 1; when that cannot be read a
        // notch scrolls one line.
        lines = GetScrollInfo(hwnd, SB_VERT, &info) ? std::max<long long>(info.nPage, 1) : 1;
    }
    // Up (a positive delta) goes towards the start.
    const int delta = static_cast<short>(HIWORD(wParam));
    // One notch up (delta 120) with 3 lines a notch gives -3; two notches down (delta -240) give
    // 6. The 64-bit product keeps a page-sized count from overflowing.
    return static_cast<int>(-delta * lines / WHEEL_DELTA);
}

LRESULT Control::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        // PaintDc restores the DC after Paint, so fonts and colours a Paint selects do not outlast
        // it.
        PaintDc dc(m_hwnd, wParam);
        Paint(dc.Get());
        return 0;
    }
    case WM_ERASEBKGND:
        return TRUE; // Paint covers it
    case WM_ENABLE:
        Redraw();
        return 0;
    case WM_SETTEXT: {
        // The default procedure stores the text; the repaint shows it.
        const LRESULT result = DefWindowProcA(m_hwnd, message, wParam, lParam);
        Redraw();
        return result;
    }
    case WM_SETFONT:
        // The handle is kept, not owned; a redraw follows only when the low word of lParam asks
        // for one.
        m_font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            Redraw();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(m_font);
    default:
        return DefWindowProcA(m_hwnd, message, wParam, lParam);
    }
}

HWND Control::NotifyTarget() const
{
    return GetParent(m_hwnd);
}

HFONT Control::Font() const
{
    // Without WM_SETFONT the stock GUI font is used.
    return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::string Control::Text() const
{
    int length = GetWindowTextLengthA(m_hwnd);
    // One byte more for the terminator; the string is then cut to what GetWindowTextA copied,
    // which may be shorter.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    length = GetWindowTextA(m_hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

void Control::Command(WORD code) const
{
    if (HWND target = NotifyTarget())
        SendMessageA(target, WM_COMMAND, MAKEWPARAM(Id(), code), reinterpret_cast<LPARAM>(m_hwnd));
}

LRESULT Control::Notify(UINT code, NMHDR* hdr) const
{
    NMHDR bare{};
    // A local NMHDR stands in when the caller has no larger structure to send.
    if (!hdr)
        hdr = &bare;
    hdr->hwndFrom = m_hwnd;
    hdr->idFrom = static_cast<UINT_PTR>(Id());
    hdr->code = code;
    HWND target = NotifyTarget();
    return target ? SendMessageA(target, WM_NOTIFY, static_cast<WPARAM>(Id()), reinterpret_cast<LPARAM>(hdr)) : 0;
}

HBRUSH Control::CtlColor(UINT message, HDC hdc) const
{
    HWND target = NotifyTarget();
    LRESULT brush = target ? SendMessageA(target, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(m_hwnd))
                           : 0;
    // A parent that answers nothing gets the default colours.
    if (!brush)
        brush = DefWindowProcA(m_hwnd, message, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(m_hwnd));
    return reinterpret_cast<HBRUSH>(brush);
}

PaintDc::PaintDc(HWND hwnd, WPARAM wParam) : m_hwnd(hwnd), m_hdc(reinterpret_cast<HDC>(wParam))
{
    if (!m_hdc) {
        // Without a DC in wParam this is a real paint, and the destructor's EndPaint is paired
        // with this BeginPaint only.
        m_hdc = BeginPaint(hwnd, &m_ps);
        m_began = true;
    }
    // Saving the DC state lets the destructor undo whatever Paint selected into it.
    m_saved = SaveDC(m_hdc);
}

PaintDc::~PaintDc()
{
    RestoreDC(m_hdc, m_saved);
    if (m_began)
        EndPaint(m_hwnd, &m_ps);
}

void DrawControlText(HDC hdc, const std::string& text, RECT* rect, UINT format, bool enabled)
{
    // Transparent mode leaves the background already filled by Paint showing around the glyphs.
    const int mode = SetBkMode(hdc, TRANSPARENT);
    if (enabled) {
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), rect, format);
    } else {
        // Disabled text is drawn in the highlight colour one pixel right and down, then in grey
        // over it, for the embossed look; the colour and mode are restored after.
        const COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
        RECT shifted = *rect;
        OffsetRect(&shifted, 1, 1);
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), rect, format);
        SetTextColor(hdc, old);
    }
    SetBkMode(hdc, mode);
}

int LineHeight(HDC hdc)
{
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    return tm.tmHeight;
}

int LineHeight(HFONT font)
{
    // A memory DC compatible with the screen is enough to read the font's metrics.
    HDC hdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, font);
    const int height = LineHeight(hdc);
    SelectObject(hdc, old);
    DeleteDC(hdc);
    return height;
}

LRESULT ControlImage::Set(WPARAM newType, LPARAM image, unsigned acceptedTypes)
{
    // Types above IMAGE_CURSOR are refused before 1 is shifted by them.
    if (newType > IMAGE_CURSOR || !(acceptedTypes & (1u << newType)))
        return 0;
    // Replacing a bitmap with an icon answers 0, since Get matches only an image of the same type.
    const LRESULT old = Get(newType);
    handle = reinterpret_cast<HANDLE>(image);
    type = static_cast<UINT>(newType);
    return old;
}

SIZE ImageSize(HANDLE image, UINT type)
{
    SIZE size{0, 0};
    HBITMAP bitmap = nullptr;
    ICONINFO info{};
    if (type == IMAGE_BITMAP)
        bitmap = static_cast<HBITMAP>(image);
    else if (image && GetIconInfo(static_cast<HICON>(image), &info))
        bitmap = info.hbmColor ? info.hbmColor : info.hbmMask;
    BITMAP bm{};
    if (bitmap && GetObjectA(bitmap, sizeof(bm), &bm)) {
        size.cx = bm.bmWidth;
        // A monochrome icon's mask holds the AND and XOR halves.
        size.cy = (type != IMAGE_BITMAP && !info.hbmColor) ? bm.bmHeight / 2 : bm.bmHeight;
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

void DrawImage(HDC hdc, HANDLE image, UINT type, int x, int y)
{
    if (!image)
        return;
    const SIZE size = ImageSize(image, type);
    if (type == IMAGE_BITMAP) {
        HDC mem = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(mem, image);
        BitBlt(hdc, x, y, size.cx, size.cy, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    } else {
        DrawIconEx(hdc, x, y, static_cast<HICON>(image), size.cx, size.cy, 0, nullptr, DI_NORMAL);
    }
}

int CopyTextOut(const std::string& text, WPARAM size, LPARAM lParam)
{
    auto buffer = reinterpret_cast<LPSTR>(lParam);
    if (!buffer || size == 0)
        return 0;
    // The size is clamped to the int range that CopyWholeCharacters takes.
    return win::CopyWholeCharacters(text, buffer, static_cast<int>(std::min<WPARAM>(size, 0x7FFFFFFF)));
}

LRESULT GetSelAnswer(int start, int end, WPARAM wParam, LPARAM lParam)
{
    if (auto* s = reinterpret_cast<DWORD*>(wParam))
        *s = static_cast<DWORD>(start);
    if (auto* e = reinterpret_cast<DWORD*>(lParam))
        *e = static_cast<DWORD>(end);
    // Start 10 and end 70000 fill both pointers but return -1, since 70000 does not fit in 16
    // bits.
    return (start > 0xFFFF || end > 0xFFFF) ? -1 : MAKELONG(start, end);
}

std::string ImeDoubleByte(WPARAM wParam)
{
    const UINT ch = static_cast<UINT>(wParam);
    if (ch <= 0xFF)
        return std::string();
    // The lead byte, in the high byte of wParam, comes first in the string.
    const char pair[2] = {static_cast<char>(ch >> 8), static_cast<char>(ch & 0xFF)};
    return std::string(pair, 2);
}

bool RegisterControl(LPCSTR name, WNDPROC proc, UINT style, LPCSTR cursor)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    // CS_GLOBALCLASS is added to whatever style is given.
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    // The extra bytes hold the pointer to the state object that ControlProc stores and StateOf
    // reads.
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, cursor ? cursor : IDC_ARROW);
    wc.lpszClassName = name;
    // Registering twice is harmless: the first class stays.
    return RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

} // namespace tavrin::controls
