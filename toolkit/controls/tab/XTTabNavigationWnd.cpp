/*
 * Puts flat navigation buttons over the right end of a tab row, either by subclassing the tab
 * control's native up-down arrows or by creating a child window of its own. Attach records the tab
 * control, AttachUpDown picks the window, and Show and Reposition place it. OnWindowPosChanged
 * puts the window back whenever something else moves it, and a shared flag keeps that from
 * starting another round. Painting lays the buttons out and draws them through the tab base's
 * theme. A click runs PressLoop, which captures the mouse and pumps messages until release,
 * scrolling one tab per pass for the arrows.
 */
#include "toolkit/controls/tab/XTTabNavigationWnd.h"

#include "platform/mfc/TabCtrl.h"
#include "toolkit/controls/common/XTColorManager.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "toolkit/controls/common/XTMemDC.h"
#include "toolkit/controls/tab/XTTabBase.h"
#include "toolkit/controls/tab/XTTabCtrlTheme.h"

BEGIN_MESSAGE_MAP(CXTTabNavigationWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

namespace {

// Indices into m_buttons, in the close, left, right order that the header gives.
enum { kClose = 0, kLeft = 1, kRight = 2 };
constexpr int kButtonWidth = 14;
constexpr int kButtonHeight = 15;
constexpr UINT_PTR kRepeatTimer = 1;
// Arrow repeat period: each WM_TIMER tick wakes PressLoop's GetMessage and so adds one scroll step
// while the mouse is held.
constexpr UINT kRepeatMs = 150;

// The native control moves its arrows on every layout; putting them back
// must not start another round.
bool g_bRepositioning = false;

} // namespace

CXTTabNavigationWnd::CXTTabNavigationWnd()
{
    // Each record starts with an empty rectangle and this window as its owner. Its flags hold only
    // its kind, and its tab control stays null until Attach.
    const DWORD glyphs[3] = {XT_NAVBTN_CLOSE, XT_NAVBTN_LEFT, XT_NAVBTN_RIGHT};
    for (int i = 0; i < 3; ++i)
        m_buttons[i] = XT_NAVBTNSTATE{{0, 0, 0, 0}, glyphs[i], nullptr, this};
}

CXTTabNavigationWnd::~CXTTabNavigationWnd()
{
    // Only a window this object created is destroyed; borrowed native arrows are unsubclassed and
    // handed back to their own procedure. Clearing m_hWnd afterwards leaves no handle for the base
    // class to act on.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        if (m_hWnd == m_hWndOwn)
            DestroyWindow();
        else
            UnsubclassWindow();
    }
    m_hWnd = nullptr;
}

void CXTTabNavigationWnd::Attach(CXTTabBase* pTabBase)
{
    m_pTabBase = pTabBase;
    // A null tab base detaches, and every button record gets the same control pointer.
    m_pTabCtrl = pTabBase ? pTabBase->GetTabCtrl() : nullptr;
    for (XT_NAVBTNSTATE& button : m_buttons)
        button.pTabCtrl = m_pTabCtrl;
}

void CXTTabNavigationWnd::AttachUpDown(CWnd* pUpDown)
{
    HWND native = AfxHwndOf(pUpDown);
    // Arrows that went with an earlier window of the control are no longer ours.
    if (m_hWndUpDown && (!::IsWindow(m_hWndUpDown) || m_hWnd != m_hWndUpDown))
        m_hWndUpDown = nullptr;
    // A new native arrows window replaces whatever was held: an owned window is destroyed, a
    // borrowed one is unsubclassed, and then the native one is subclassed.
    if (native && native != m_hWndUpDown) {
        m_hWndUpDown = native;
        if (m_hWnd) {
            if (m_hWnd == m_hWndOwn)
                DestroyWindow();
            else
                UnsubclassWindow();
            m_hWndOwn = nullptr;
        }
        // The procedure to pass on to is the native arrows' own, not the
        // one of a window this object held before.
        m_pfnSuper = nullptr;
        SubclassWindow(native);
        return;
    }
    // Without native arrows, one zero-sized child of the tab control is created once, and
    // Reposition gives it its size. m_hWndOwn marks it for destruction later.
    if (!m_hWnd && m_pTabCtrl && m_pTabCtrl->m_hWnd) {
        m_pfnSuper = nullptr;
        LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW));
        if (CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), m_pTabCtrl, 0))
            m_hWndOwn = m_hWnd;
    }
}

BOOL CXTTabNavigationWnd::HasTabs() const
{
    return m_pTabCtrl && m_pTabCtrl->m_hWnd && m_pTabCtrl->GetItemCount() > 0;
}

void CXTTabNavigationWnd::Show(BOOL bShow)
{
    if (bShow != m_bShown) {
        m_bShown = bShow;
        if (!bShow && m_hWnd && ::IsWindow(m_hWnd))
            ShowWindow(SW_HIDE);
    }
    if (m_bShown && m_hWnd && ::IsWindow(m_hWnd))
        Reposition();
}

void CXTTabNavigationWnd::GetNavigationRect(CRect& rc)
{
    CRect row(0, 0, 0, 0), client;
    m_pTabCtrl->GetItemRect(-1, &row);
    m_pTabCtrl->GetClientRect(&client);
    // The width is the buttons plus a 10 px margin. For example, arrows alone give left =
    // client.right - 38, and arrows with close give client.right - 52.
    rc.left = client.right - ((m_dwButtons & XT_NAVBTNSET_ARROWS) ? 2 * kButtonWidth : 0) -
              ((m_dwButtons & XT_NAVBTNSET_CLOSE) ? kButtonWidth : 0) - 10;
    // With tabs at the bottom the band starts 2 px higher; it ends one pixel below the row.
    rc.top = row.top - ((m_pTabCtrl->GetStyle() & TCS_BOTTOM) ? 2 : 0);
    rc.right = client.right;
    rc.bottom = row.bottom + 1;
}

void CXTTabNavigationWnd::Reposition()
{
    CRect rc;
    GetNavigationRect(rc);
    const BOOL show = HasTabs();
    CRect now;
    GetWindowRect(&now);
    m_pTabCtrl->ScreenToClient(&now);
    // Placed only when something changes: an unchanged placement would
    // invalidate the control that is painting right now.
    if (now != rc || IsWindowVisible() != show || ::GetWindow(m_pTabCtrl->m_hWnd, GW_CHILD) != m_hWnd) {
        // The previous flag value is restored rather than cleared, so a call made during an outer
        // repositioning keeps that call's guard in place.
        const bool was = g_bRepositioning;
        g_bRepositioning = true;
        ::SetWindowPos(m_hWnd, HWND_TOP, rc.left, rc.top, rc.Width(), rc.Height(),
                       SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        g_bRepositioning = was;
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // The buttons may now sit under a different point, so the hot state is recomputed from the
    // cursor.
    UpdateHot(cursor);
    Invalidate(FALSE);
}

void CXTTabNavigationWnd::OnWindowPosChanged(WINDOWPOS*)
{
    // The window's own procedure sees the change first. Only a move made by someone else while
    // shown, such as the native control laying out its arrows, is undone here.
    Default();
    if (g_bRepositioning || !m_bShown || !HasTabs())
        return;
    CRect rc, now;
    GetNavigationRect(rc);
    GetWindowRect(&now);
    m_pTabCtrl->ScreenToClient(&now);
    if (now == rc && IsWindowVisible())
        return;
    g_bRepositioning = true;
    ::SetWindowPos(m_hWnd, HWND_TOP, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOACTIVATE | SWP_SHOWWINDOW);
    g_bRepositioning = false;
}

void CXTTabNavigationWnd::UpdateButtons(const CRect& rcClient)
{
    // Centres a 13 px glyph; buttons are 15 px tall. With a client height of 23, y = 5 and each
    // button spans 5 to 20.
    const int y = (rcClient.Height() - 13) / 2;
    // Slots fill from 5 px inside the right edge: close takes the rightmost slot and the arrows go
    // to its left, with the right arrow nearest the close button.
    int x = rcClient.right - 5;
    const CRect empty(0, 0, 0, 0);
    if (m_dwButtons & XT_NAVBTNSET_CLOSE) {
        m_buttons[kClose].rc = CRect(x - kButtonWidth, y, x, y + kButtonHeight);
        x -= kButtonWidth;
    } else {
        m_buttons[kClose].rc = empty;
    }
    if (!(m_dwButtons & XT_NAVBTNSET_ARROWS)) {
        m_buttons[kLeft].rc = m_buttons[kRight].rc = empty;
        return;
    }
    const int count = m_pTabCtrl->GetItemCount();
    BOOL leftEnabled = FALSE, rightEnabled = FALSE;
    if (count > 0) {
        CRect first, last, client;
        m_pTabCtrl->GetItemRect(0, &first);
        m_pTabCtrl->GetItemRect(count - 1, &last);
        m_pTabCtrl->GetClientRect(&client);
        // This matches the width GetNavigationRect reserves. With a client width of 300 and arrows
        // only, the right arrow is enabled once the last tab's right edge passes 262.
        const int reserved = 2 * kButtonWidth + ((m_dwButtons & XT_NAVBTNSET_CLOSE) ? kButtonWidth : 0) + 10;
        rightEnabled = last.right > client.Width() - reserved;
        // The left arrow is enabled once the first tab has scrolled past the left edge. With no
        // tabs, both arrows stay disabled.
        leftEnabled = first.left < 0;
    }
    m_buttons[kRight].rc = CRect(x - kButtonWidth, y, x, y + kButtonHeight);
    m_buttons[kLeft].rc = CRect(x - 2 * kButtonWidth, y, x - kButtonWidth, y + kButtonHeight);
    auto setEnabled = [](XT_NAVBTNSTATE& b, BOOL enabled) {
        b.dwFlags = enabled ? (b.dwFlags & ~XT_NAVBTN_DISABLED) : (b.dwFlags | XT_NAVBTN_DISABLED);
    };
    setEnabled(m_buttons[kLeft], leftEnabled);
    setEnabled(m_buttons[kRight], rightEnabled);
}

void CXTTabNavigationWnd::OnPaint()
{
    CPaintDC paint(this);
    CXTClientRect rc(this);
    CXTBufferedDC dc(paint.m_hDC, rc);
    // Hidden or empty: the default procedure paints into the buffer, so subclassed native arrows
    // draw themselves.
    if (!m_bShown || !HasTabs()) {
        DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
        return;
    }
    CXTColorManager* colors = XTGetColorManager();
    dc.FillSolidRect(&rc, colors->GetColor(48));
    // A one-pixel line runs along the edge that faces the page: the top in text colour when tabs
    // are at the bottom, otherwise the bottom in highlight colour.
    if (m_pTabCtrl->GetStyle() & TCS_BOTTOM)
        dc.FillSolidRect(rc.left, rc.top, rc.Width(), 1, colors->GetColor(COLOR_BTNTEXT));
    else
        dc.FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, colors->GetColor(COLOR_BTNHIGHLIGHT));
    // The layout is redone on each paint, so the enabled states follow the current scroll
    // position.
    UpdateButtons(rc);
    // Without a theme, only the band and its line are drawn.
    auto* theme = m_pTabBase ? static_cast<CXTTabCtrlTheme*>(m_pTabBase->GetTheme()) : nullptr;
    if (!theme)
        return;
    const COLORREF glyph = colors->GetColor(49);
    for (XT_NAVBTNSTATE& button : m_buttons)
        if (!::IsRectEmpty(&button.rc))
            theme->DrawNavigationButton(&dc, &button, glyph);
}

void CXTTabNavigationWnd::UpdateHot(CPoint point)
{
    for (XT_NAVBTNSTATE& button : m_buttons) {
        // A button is hot only while the window is shown, its rectangle is non-empty and the point
        // lies inside it.
        const BOOL inside = m_bShown && !::IsRectEmpty(&button.rc) && ::PtInRect(&button.rc, point);
        const BOOL hot = (button.dwFlags & XT_NAVBTN_HOT) != 0;
        if (inside && !hot) {
            button.dwFlags |= XT_NAVBTN_HOT;
            // Becoming hot arms a leave notification, so OnMouseLeave clears the state when the
            // mouse exits.
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&track);
            Invalidate(FALSE);
        } else if (!inside && hot) {
            button.dwFlags &= ~XT_NAVBTN_HOT;
            Invalidate(FALSE);
        }
    }
}

void CXTTabNavigationWnd::OnMouseMove(UINT, CPoint point)
{
    if (!m_bShown) {
        Default();
        return;
    }
    UpdateHot(point);
}

void CXTTabNavigationWnd::OnMouseLeave()
{
    for (XT_NAVBTNSTATE& button : m_buttons)
        if (button.dwFlags & XT_NAVBTN_HOT) {
            button.dwFlags &= ~XT_NAVBTN_HOT;
            Invalidate(FALSE);
        }
    Default();
}

void CXTTabNavigationWnd::OnLButtonDown(UINT, CPoint point)
{
    if (!m_bShown) {
        Default();
        return;
    }
    CXTClientRect rc(this);
    // The layout is refreshed before hit-testing, since the client area may have changed since the
    // last paint.
    UpdateButtons(rc);
    if (!::IsRectEmpty(&m_buttons[kClose].rc) && ::PtInRect(&m_buttons[kClose].rc, point)) {
        // Close does not repeat, and the command is sent only when the mouse is released over the
        // button.
        if (PressLoop(m_buttons[kClose], FALSE))
            m_pTabCtrl->SendMessage(WM_COMMAND, XT_IDC_TAB_CLOSE);
        return;
    }
    for (int i : {kLeft, kRight})
        if (!::IsRectEmpty(&m_buttons[i].rc) && ::PtInRect(&m_buttons[i].rc, point)) {
            // Arrows scroll while held; PressLoop's return value is not used for them.
            PressLoop(m_buttons[i], TRUE);
            return;
        }
}

void CXTTabNavigationWnd::ScrollOne(const XT_NAVBTNSTATE& button)
{
    CRect row(0, 0, 0, 0);
    m_pTabCtrl->GetItemRect(-1, &row);
    // Hit-testing 5 px into the middle of the row gives the index of the first visible tab. For
    // example, if it is 3, left asks for position 2 and right for 4.
    TCHITTESTINFO hit{{5, (row.top + row.bottom) / 2}, 0};
    const int first = m_pTabCtrl->HitTest(&hit);
    if (button.dwFlags & XT_NAVBTN_LEFT) {
        if (first >= 1)
            m_pTabCtrl->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, first - 1));
    } else if (m_pTabCtrl->GetItemCount() > 0) {
        m_pTabCtrl->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, first + 1));
    }
    m_pTabCtrl->Invalidate(FALSE);
    Invalidate(FALSE);
}

BOOL CXTTabNavigationWnd::PressLoop(XT_NAVBTNSTATE& button, BOOL bRepeat)
{
    HWND capture = ::GetCapture();
    // A press is refused while another window holds the capture or the button is disabled.
    if ((capture && capture != m_hWnd) || (button.dwFlags & XT_NAVBTN_DISABLED))
        return FALSE;
    SetCapture();
    if (bRepeat)
        SetTimer(kRepeatTimer, kRepeatMs);
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    BOOL result = FALSE;
    for (;;) {
        // An arrow can become disabled mid-press once scrolling reaches the end, and that stops
        // further steps.
        if (bRepeat && !(button.dwFlags & XT_NAVBTN_DISABLED))
            ScrollOne(button);
        // The pressed look follows whether the last known point is on the button.
        const BOOL inside = ::PtInRect(&button.rc, point);
        const DWORD pressed = inside ? (button.dwFlags | XT_NAVBTN_PRESSED) : (button.dwFlags & ~XT_NAVBTN_PRESSED);
        if (pressed != button.dwFlags) {
            button.dwFlags = pressed;
            Invalidate(FALSE);
        }
        // WM_QUIT passes every filter: whoever meets it posts it again for
        // the loop that ends the thread, and the press ends.
        MSG msg;
        bool quit = false;
        // Pending paints are dispatched before waiting, so each scroll and pressed state appears
        // on screen.
        while (!quit && ::PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                quit = true;
            else
                ::DispatchMessageA(&msg);
        }
        if (quit || !::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // When the capture moves elsewhere, the message is passed on and the press ends.
        if (::GetCapture() != m_hWnd) {
            ::DispatchMessageA(&msg);
            break;
        }
        bool stop = false;
        switch (msg.message) {
        case WM_MOUSEMOVE:
            point = CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            // Points from other windows are mapped into this window's client coordinates.
            if (msg.hwnd != m_hWnd)
                ::MapWindowPoints(msg.hwnd, m_hWnd, &point, 1);
            break;
        case WM_CANCELMODE:
        case WM_RBUTTONDOWN:
            stop = true;
            break;
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE)
                stop = true;
            else
                ::DispatchMessageA(&msg);
            break;
        case WM_LBUTTONUP:
            point = CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            if (msg.hwnd != m_hWnd)
                ::MapWindowPoints(msg.hwnd, m_hWnd, &point, 1);
            // The result is TRUE only when the button is released over the button itself.
            result = ::PtInRect(&button.rc, point);
            stop = true;
            break;
        default:
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
            break;
        }
        if (stop)
            break;
    }
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (bRepeat)
        KillTimer(kRepeatTimer);
    // After the loop, the capture and timer are released, the pressed state is cleared, and the
    // hot state is recomputed from the cursor.
    button.dwFlags &= ~XT_NAVBTN_PRESSED;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    UpdateHot(cursor);
    Invalidate(FALSE);
    return result;
}
