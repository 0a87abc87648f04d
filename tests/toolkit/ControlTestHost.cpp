/*
 * Provides a hidden host window and helpers for control tests. ControlTestHost creates its window
 * and drains the message queue, keeps every WM_COMMAND plus any message listed in m_record, and
 * Codes() reads the notification codes back for one child ID. The free helpers build a solid icon,
 * find a child's rectangle in its parent, drain the queue, map client points to the screen and
 * read a pixel back from the window surface.
 */
#include "tests/toolkit/ControlTestHost.h"

#include "platform/gdi/Surface.h"
#include "platform/win/WindowSurface.h"
#include "toolkit/commandbars/services/XTPImageManagerIconHandle.h"
#include "toolkit/controls/common/XTColorManager.h"

#include <algorithm>
#include <vector>

namespace tavrin::test {

ControlTestHost::ControlTestHost(CRect rect, DWORD style)
{
    // The background brush uses the system-colour convention of index plus one, so the host paints
    // in the button-face colour.
    CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), "host", style,
             rect, nullptr, 0);
    // Drains the creation messages so a test starts with an empty queue.
    PumpQueue();
}

ControlTestHost::~ControlTestHost()
{
    // The window may already be gone, for example if a test destroyed it itself.
    if (m_hWnd)
        DestroyWindow();
    PumpQueue();
}

// Returns the HIWORD notification codes of the recorded WM_COMMAND messages whose LOWORD is nID,
// in arrival order; an ID that never sent anything gives an empty vector.
std::vector<UINT> ControlTestHost::Codes(UINT nID) const
{
    std::vector<UINT> codes;
    for (const HostMessage& m : m_messages)
        if (m.message == WM_COMMAND && LOWORD(m.wParam) == nID)
            codes.push_back(HIWORD(m.wParam));
    return codes;
}

LRESULT ControlTestHost::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Each message is passed on to CWnd unchanged; the record is only a copy kept for the test to
    // inspect.
    if (message == WM_COMMAND || std::find(m_record.begin(), m_record.end(), message) != m_record.end())
        m_messages.push_back({message, wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
}

COLORREF ColorIndex(int nIndex)
{
    return XTGetColorManager()->GetColor(nIndex);
}

HICON MakeSolidIcon(int cx, int cy, COLORREF clr)
{
    BYTE* bits = nullptr;
    HBITMAP colour = XTPImageBits::Create32(cx, cy, &bits);
    // Writes each pixel in blue, green, red, alpha byte order, with the alpha byte cleared.
    for (int i = 0; i < cx * cy; ++i) {
        bits[i * 4] = GetBValue(clr);
        bits[i * 4 + 1] = GetGValue(clr);
        bits[i * 4 + 2] = GetRValue(clr);
        bits[i * 4 + 3] = 0;
    }
    // Monochrome rows are padded to 16-bit words, so for cx = 20 each row takes (20 + 15) / 16 * 2
    // = 4 bytes; all mask bits are zero.
    std::vector<BYTE> maskBits(static_cast<size_t>((cx + 15) / 16 * 2 * cy), 0);
    HBITMAP mask = ::CreateBitmap(cx, cy, 1, 1, maskBits.data());
    ICONINFO info{TRUE, 0, 0, mask, colour};
    // CreateIconIndirect keeps its own copies of both bitmaps, so they are deleted here and the
    // caller owns only the returned icon.
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(mask);
    ::DeleteObject(colour);
    return icon;
}

CRect ChildRect(const CWnd* pParent, UINT nID)
{
    // GetWindowRect gives screen coordinates, and mapping the rectangle's two corners from the
    // screen turns them into the parent's client coordinates.
    CRect rc;
    ::GetWindowRect(::GetDlgItem(pParent->GetSafeHwnd(), static_cast<int>(nID)), &rc);
    ::MapWindowPoints(nullptr, pParent->GetSafeHwnd(), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

void PumpQueue()
{
    MSG msg;
    // PeekMessage does not wait, so the loop stops once the queue is empty; the guard caps it at
    // 10000 messages so handlers that keep posting cannot hang a test.
    for (int guard = 0; guard < 10000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

CPoint ScreenOf(HWND hwnd, int x, int y)
{
    POINT pt{x, y};
    ::ClientToScreen(hwnd, &pt);
    return CPoint(pt.x, pt.y);
}

COLORREF SurfacePixel(HWND hwnd, int x, int y)
{
    // Pending paints are dispatched first so the surface shows the current state.
    PumpQueue();
    HWND root = ::GetAncestor(hwnd, GA_ROOT);
    auto surface = win::GetWindowSurface(root);
    // With no surface the result is 0xFFFFFFFF, which no masked colour can equal because those fit
    // in 24 bits.
    if (!surface)
        return 0xFFFFFFFF;
    POINT pt{x, y};
    ::ClientToScreen(hwnd, &pt);
    RECT rr;
    ::GetWindowRect(root, &rr);
    // The surface is addressed relative to the root window's top-left corner: a root at (100, 50)
    // and a point that maps to screen (130, 90) read surface pixel (30, 40).
    return ColorFromPixel(surface->GetPixel(pt.x - rr.left, pt.y - rr.top)) & 0xFFFFFF;
}

} // namespace tavrin::test
