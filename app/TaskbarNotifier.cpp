/*
 * Drives a skinned popup that slides out of the taskbar's edge. SetSkin loads the bitmap and can
 * cut one colour out of the window's shape, which needs Create to have run first. Show picks a
 * place through PlaceOnWorkArea and starts the appear timer. The three timers chain the phases
 * that m_nAnimState follows: appear ticks move the window kStep pixels, the stay timer fires once,
 * and disappear ticks run the motion back until Hide. GetOutRect, which HideCovered compares, is
 * empty only while the popup is hidden.
 */
#include "app/TaskbarNotifier.h"

#include "platform/mfc/Dc.h"
#include "platform/mfc/Resource.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Cursor.h"
#include "platform/win/Input.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/SystemProfile.h"
#include "platform/win/WindowPos.h"

#include <algorithm>
#include <cstdio>
#include <vector>

BEGIN_MESSAGE_MAP(CTaskbarNotifier, CWnd)
    ON_WM_PAINT()
    ON_WM_TIMER()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEHOVER()
    ON_WM_MOUSELEAVE()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CTaskbarNotifier::CTaskbarNotifier() = default;

// A window still open when the object goes is destroyed with it.
CTaskbarNotifier::~CTaskbarNotifier()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CTaskbarNotifier::Create(CWnd* pParent)
{
    m_pParent = pParent;
    m_hHandCursor = ::LoadCursor(nullptr, IDC_HAND);
    CString cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_WINDOW));
    // The desktop is the owner so the popup floats on its own. m_pParent only receives the click
    // message.
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, cls, nullptr, WS_POPUP, 0, 0, 0, 0, ::GetDesktopWindow(),
                    nullptr);
}

// The size is cleared before loading, so a failed load leaves a 0-by-0 skin, which Show refuses.
// The default component -1 skips the region.
BOOL CTaskbarNotifier::SetSkin(UINT nBitmapID, int red, int green, int blue)
{
    m_skin.DeleteObject();
    m_nSkinWidth = m_nSkinHeight = 0;
    HBITMAP bitmap = ::LoadBitmap(AfxFindResourceHandle(MAKEINTRESOURCE(nBitmapID), RT_BITMAP),
                                  MAKEINTRESOURCE(nBitmapID));
    if (!bitmap || !m_skin.Attach(bitmap))
        return FALSE;
    BITMAP bm{};
    m_skin.GetBitmap(&bm);
    m_nSkinWidth = bm.bmWidth;
    m_nSkinHeight = bm.bmHeight;
    m_rcText.SetRect(0, 0, m_nSkinWidth, m_nSkinHeight);
    auto isComponent = [](int c) { return c >= 0 && c <= 255; };
    if (isComponent(red) && isComponent(green) && isComponent(blue))
        ApplyRegion(red, green, blue);
    return TRUE;
}

void CTaskbarNotifier::ApplyRegion(int red, int green, int blue)
{
    // The width is rounded down to a multiple of 4: a 181-pixel skin tests 180 columns, and column
    // 180 keeps its pixels.
    const int width = m_nSkinWidth & ~3;
    const int height = m_nSkinHeight;
    if (width <= 0 || height <= 0 || !m_hWnd)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // 24-bit rows are padded to 4 bytes. With the width a multiple of 4, width*3 already is one,
    // so 180 pixels give a 540-byte row.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> bits(static_cast<size_t>(stride) * static_cast<size_t>(height));
    CClientDC dc(this);
    // Without the bits the window keeps its rectangular shape.
    if (!::GetDIBits(dc.GetSafeHdc(), m_skin, 0, static_cast<UINT>(height), bits.data(), &info, DIB_RGB_COLORS))
        return;
    HRGN region = ::CreateRectRgn(0, 0, m_nSkinWidth, m_nSkinHeight);
    for (int y = 0; y < height; ++y) {
        const BYTE* row = bits.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < width; ++x) {
            const BYTE* px = row + x * 3;
            // DIB pixels are stored blue, green, red, so px[2] is red. Each matching pixel is cut
            // out one at a time.
            if (px[2] != red || px[1] != green || px[0] != blue)
                continue;
            HRGN dot = ::CreateRectRgn(x, y, x + 1, y + 1);
            ::CombineRgn(region, region, dot, RGN_DIFF);
            ::DeleteObject(dot);
        }
    }
    // The window owns the region from here on.
    SetWindowRgn(region, TRUE);
}

void CTaskbarNotifier::SetTextFont(LPCTSTR lpszFace, int nSize, int nNormalStyle, int nHoverStyle)
{
    // Both fonts are rebuilt on each call. A font that fails to be created stays empty, and
    // OnPaint then draws with the DC's font.
    auto make = [&](CFont& font, int style) {
        font.DeleteObject();
        LOGFONT lf{};
        // snprintf cuts an overlong face name to fit LF_FACESIZE, terminator included.
        std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", lpszFace);
        lf.lfHeight = nSize;
        lf.lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (style & 2) ? TRUE : FALSE;
        lf.lfUnderline = (style & 4) ? TRUE : FALSE;
        lf.lfCharSet = DEFAULT_CHARSET;
        font.CreatePointFontIndirect(&lf);
    };
    make(m_fontNormal, nNormalStyle);
    make(m_fontHover, nHoverStyle);
}

void CTaskbarNotifier::SetTextColor(COLORREF normal, COLORREF hover)
{
    m_crNormal = normal;
    m_crHover = hover;
    // Repaints at once when the window exists, since the colour is read only in OnPaint.
    if (m_hWnd)
        Invalidate();
}

void CTaskbarNotifier::SetTextRect(const RECT& rect) { m_rcText = rect; }

void CTaskbarNotifier::Show(LPCTSTR lpszText, DWORD dwAppear, DWORD dwStay, DWORD dwDisappear, int)
{
    // Without a skin of at least one step there is nothing to slide.
    if (!m_hWnd || m_nSkinWidth < kStep || m_nSkinHeight < kStep)
        return;
    m_strText = lpszText;
    // The window's text is what it says, for whoever lists the windows.
    SetWindowText(m_strText);
    m_dwAppear = dwAppear;
    m_dwStay = dwStay;
    m_dwDisappear = dwDisappear;

    CRect work;
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    const SIZE screen{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const Placement place = PlaceOnWorkArea(work, screen, SIZE{m_nSkinWidth, m_nSkinHeight}, m_nStackIndex);
    m_nDirection = place.direction;
    m_nAnchorX = place.anchor.x;
    m_nAnchorY = place.anchor.y;
    m_rcOut = place.out;
    // Show's guard keeps the skin at least kStep in both sizes, so steps is at least 1 and the
    // divisions are safe. For example, a 120-pixel-high skin sliding up gives 60 steps, and
    // dwAppear 600 gives a tick every 10 ms.
    const int steps = (m_nDirection == kLeft || m_nDirection == kRight ? m_nSkinWidth : m_nSkinHeight) / kStep;
    m_dwAppearInterval = dwAppear / static_cast<DWORD>(steps);
    m_dwDisappearInterval = dwDisappear / static_cast<DWORD>(steps);
    m_nCurrentX = m_nAnchorX;
    m_nCurrentY = m_nAnchorY;
    m_bHover = FALSE;
    ShowWindow(SW_SHOWNOACTIVATE);
    // A popup shown again mid-animation drops its pending stay or disappear phase and starts over
    // from the anchor. SetTimer with the same ID replaces a running appear timer.
    KillTimer(kStayTimer);
    KillTimer(kDisappearTimer);
    SetTimer(kAppearTimer, m_dwAppearInterval, nullptr);
    m_nAnimState = kAppearing;
}

// With the work area 0,0,1920,1040, a 1920×1080 screen, a 180×120 skin and index 9: down = 8 and
// across = 10, so r = 1 and c = 1. That gives x = 1560 and direction kUp, with anchor 1560,920 and
// out 1560,800 to 1740,920. Index 80 wraps to r = 0, c = 0.
CTaskbarNotifier::Placement CTaskbarNotifier::PlaceOnWorkArea(const RECT& work, SIZE screen, SIZE skin, int index)
{
    const int W = skin.cx;
    const int H = skin.cy;
    const int workWidth = work.right - work.left;
    const int workHeight = work.bottom - work.top;
    // Places along the edge and places across it; one at least, even where
    // a single popup is larger than the work area.
    const int across = std::max(1, workWidth / std::max(1, W));
    const int down = std::max(1, workHeight / std::max(1, H));
    const int i = std::max(0, index);
    Placement place;
    // A work area narrower than the screen means the taskbar is on a side. Starting at x 0 puts it
    // on the right; otherwise it is on the left, and the anchor lies one skin width outside the
    // place so the popup slides right into it.
    if (workWidth < screen.cx) {
        // The taskbar on the right or on the left: a row along the bottom.
        const int c = i % across;
        const int r = (i / across) % down;
        const LONG y = work.bottom - H - r * H;
        if (work.left == 0) {
            place.direction = kLeft;
            place.anchor = POINT{work.right - c * W, y};
            place.out = RECT{place.anchor.x - W, y, place.anchor.x, y + H};
        } else {
            place.direction = kRight;
            place.anchor = POINT{work.left + (c - 1) * W, y};
            place.out = RECT{place.anchor.x + W, y, place.anchor.x + 2 * W, y + H};
        }
        return place;
    }
    // At the top or at the bottom (also hiding itself): a column at the right.
    const int r = i % down;
    const int c = (i / down) % across;
    const LONG x = work.right - W - c * W;
    // A work area shorter than the screen and not starting at the top means the taskbar is at the
    // top. Every other case, a work area as large as the screen included, slides up from the
    // bottom.
    if (workHeight < screen.cy && work.top != 0) {
        place.direction = kDown;
        place.anchor = POINT{x, work.top + (r - 1) * H};
        place.out = RECT{x, place.anchor.y + H, x + W, place.anchor.y + 2 * H};
    } else {
        place.direction = kUp;
        place.anchor = POINT{x, work.bottom - r * H};
        place.out = RECT{x, place.anchor.y - H, x + W, place.anchor.y};
    }
    return place;
}

void CTaskbarNotifier::HideCovered(const std::vector<CTaskbarNotifier*>& popups, const CTaskbarNotifier* shown)
{
    if (!shown)
        return;
    const CRect out = shown->GetOutRect();
    for (CTaskbarNotifier* other : popups) {
        CRect common;
        // Hidden popups have an empty out rectangle, so they never intersect. Null entries and the
        // shown popup itself are skipped.
        if (other != shown && other && common.IntersectRect(out, other->GetOutRect()))
            other->Hide();
    }
}

void CTaskbarNotifier::Hide()
{
    KillTimer(kAppearTimer);
    KillTimer(kStayTimer);
    KillTimer(kDisappearTimer);
    if (m_hWnd) {
        // Shrinking to nothing first means the next ShowWindow in Show reveals no old area before
        // the first step places the window.
        Place(0, 0, 0, 0);
        ShowWindow(SW_HIDE);
    }
    m_bHover = FALSE;
    m_nAnimState = kHidden;
}

void CTaskbarNotifier::Place(int x, int y, int cx, int cy)
{
    SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CTaskbarNotifier::AppearStep()
{
    m_nAnimState = kAppearing;
    const int W = m_nSkinWidth;
    const int H = m_nSkinHeight;
    bool out = false;
    // The growing edges stop at the skin's size, so that a stacked popup
    // never covers its neighbour by the odd pixel.
    switch (m_nDirection) {
    case kUp:
        // Upward, the top edge climbs 2 pixels a tick while the bottom stays at the anchor. With H
        // = 120 it reaches full height on tick 60, and tick 61 finds it out.
        if (m_nCurrentY <= m_nAnchorY - H)
            out = true;
        else
            m_nCurrentY = std::max(m_nCurrentY - kStep, m_nAnchorY - H);
        Place(m_nAnchorX, m_nCurrentY, W, m_nAnchorY - m_nCurrentY);
        break;
    case kLeft:
        if (m_nCurrentX <= m_nAnchorX - W)
            out = true;
        else
            m_nCurrentX = std::max(m_nCurrentX - kStep, m_nAnchorX - W);
        Place(m_nCurrentX, m_nAnchorY, m_nAnchorX - m_nCurrentX, H);
        break;
    case kDown:
        // Downward and rightward, the window keeps its full size and moves from behind the taskbar
        // until it is H (or W) past the anchor, which is the out rectangle.
        if (m_nCurrentY - m_nAnchorY < H) {
            m_nCurrentY = std::min(m_nCurrentY + kStep, m_nAnchorY + H);
            Place(m_nAnchorX, m_nCurrentY, W, H);
        } else {
            out = true;
        }
        break;
    default: // kRight
        if (m_nCurrentX - m_nAnchorX < W) {
            m_nCurrentX = std::min(m_nCurrentX + kStep, m_nAnchorX + W);
            Place(m_nCurrentX, m_nAnchorY, W, H);
        } else {
            out = true;
        }
        break;
    }
    // The step that finds the popup already out only switches to the stay timer.
    if (!out)
        return;
    KillTimer(kAppearTimer);
    SetTimer(kStayTimer, m_dwStay, nullptr);
    m_nAnimState = kShown;
}

void CTaskbarNotifier::DisappearStep()
{
    m_nAnimState = kDisappearing;
    const int W = m_nSkinWidth;
    const int H = m_nSkinHeight;
    switch (m_nDirection) {
    case kUp:
        if (m_nCurrentY >= m_nAnchorY)
            break;
        m_nCurrentY = std::min(m_nCurrentY + kStep, m_nAnchorY);
        Place(m_nAnchorX, m_nCurrentY, W, m_nAnchorY - m_nCurrentY);
        return;
    case kLeft:
        if (m_nCurrentX >= m_nAnchorX)
            break;
        m_nCurrentX = std::min(m_nCurrentX + kStep, m_nAnchorX);
        Place(m_nCurrentX, m_nAnchorY, m_nAnchorX - m_nCurrentX, H);
        return;
    case kDown:
        if (m_nCurrentY <= m_nAnchorY)
            break;
        m_nCurrentY = std::max(m_nCurrentY - kStep, m_nAnchorY);
        Place(m_nAnchorX, m_nCurrentY, W, H);
        return;
    default: // kRight
        if (m_nCurrentX <= m_nAnchorX)
            break;
        m_nCurrentX = std::max(m_nCurrentX - kStep, m_nAnchorX);
        Place(m_nCurrentX, m_nAnchorY, W, H);
        return;
    }
    // Back at the anchor, Hide kills the disappear timer and marks the popup hidden.
    Hide();
}

void CTaskbarNotifier::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent) {
    case kAppearTimer:
        AppearStep();
        break;
    case kStayTimer:
        // The stay timer is one-shot. Hover changes only the font and colour, so the timers run on
        // under the mouse.
        KillTimer(kStayTimer);
        SetTimer(kDisappearTimer, m_dwDisappearInterval, nullptr);
        break;
    case kDisappearTimer:
        DisappearStep();
        break;
    default:
        break;
    }
}

void CTaskbarNotifier::OnPaint()
{
    CPaintDC dc(this);
    CDC memDC;
    // The skin is copied through a memory DC, and the text is drawn over it without a background.
    if (m_skin.GetSafeHandle() && memDC.CreateCompatibleDC(&dc)) {
        CBitmap* old = memDC.SelectObject(&m_skin);
        dc.BitBlt(0, 0, m_nSkinWidth, m_nSkinHeight, &memDC, 0, 0, SRCCOPY);
        memDC.SelectObject(old);
    }
    CFont& font = m_bHover ? m_fontHover : m_fontNormal;
    CFont* oldFont = font.GetSafeHandle() ? dc.SelectObject(&font) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_bHover ? m_crHover : m_crNormal);
    CRect rect = m_rcText;
    dc.DrawText(m_strText, m_strText.GetLength(), &rect,
                DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_END_ELLIPSIS);
    if (oldFont)
        dc.SelectObject(oldFont);
}

void CTaskbarNotifier::OnMouseMove(UINT, CPoint)
{
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = m_hWnd;
    // Hover and leave are each reported once per request, so every move asks again. The 1 ms hover
    // time makes the hover look come almost at once.
    track.dwHoverTime = 1;
    ::TrackMouseEvent(&track);
}

void CTaskbarNotifier::OnMouseHover(UINT, CPoint)
{
    // Repaints only when the hover state really changes.
    if (m_bHover)
        return;
    m_bHover = TRUE;
    Invalidate();
}

void CTaskbarNotifier::OnMouseLeave()
{
    if (!m_bHover)
        return;
    m_bHover = FALSE;
    Invalidate();
}

BOOL CTaskbarNotifier::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Only the client area shows the hand; the frame keeps the default cursor.
    if (nHitTest == HTCLIENT && m_hHandCursor) {
        ::SetCursor(m_hHandCursor);
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CTaskbarNotifier::OnLButtonUp(UINT, CPoint point)
{
    const bool inCloseBox = point.x >= kCloseBox.left && point.x < kCloseBox.right && point.y >= kCloseBox.top &&
                            point.y < kCloseBox.bottom;
    CSchoolClass* schoolClass = m_pClass;
    const int tab = m_nTab;
    Hide();
    // The message is posted, so the parent handles it after this handler has hidden the popup. A
    // parent whose window is gone gets nothing.
    if (!inCloseBox && m_pParent && m_pParent->GetSafeHwnd())
        m_pParent->PostMessage(WM_SHOW_ITEM, reinterpret_cast<WPARAM>(schoolClass), tab);
}
