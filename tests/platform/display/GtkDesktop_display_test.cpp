// Our windows as the desktop sees them: what the window manager does to a
// frame reaches the program as its messages, shaped windows let clicks
// through, the screen and work area come from the display, the tray and the
// clipboard are shared with other clients, and message boxes nest. The test
// plays the other clients (a pager, a tray, a clipboard owner) itself over its
// own connection to the display server.
#include "platform/base/CodePage.h"
#include "platform/display/GtkPresenter.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBox.h"
#include "platform/win/OptionalLibrary.h"
#include "platform/win/Painting.h"
#include "platform/gdi/RegionObject.h"
#include "platform/win/ShellTray.h"
#include "platform/win/SystemProfile.h"
#include "platform/win/Timer.h"
#include "platform/win/Window.h"
#include "platform/win/WindowGeometry.h"
#include "platform/win/WindowPos.h"
#include "tests/support/DisplayPump.h"
#include "tests/support/ProgramHarness.h"

#include <gtest/gtest.h>

#include <glib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace tavrin;
using tavrin::test::PumpUntil;

namespace {

constexpr WPARAM kScMinimize = 0xF020;
constexpr WPARAM kScMaximize = 0xF030;
constexpr WPARAM kScClose = 0xF060;
constexpr WPARAM kScRestore = 0xF120;

std::vector<MSG> g_received;
bool g_refuseMinimize = false;
COLORREF g_fill = RGB(0xC0, 0xC0, 0xC0);
LONG g_transparentFrom = -1; // client x from which the popup is HTTRANSPARENT

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SYSCOMMAND:
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
    case WM_CLOSE:
    case WM_LBUTTONDOWN:
        g_received.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
        break;
    default:
        break;
    }
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == kScMinimize && g_refuseMinimize)
        return 0;
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(g_fill);
        FillRect(hdc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK RedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCHITTEST && g_transparentFrom >= 0) {
        POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ScreenToClient(hwnd, &pt);
        if (pt.x >= g_transparentFrom)
            return HTTRANSPARENT;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH red = CreateSolidBrush(RGB(0xFF, 0, 0));
        FillRect(hdc, &client, red);
        DeleteObject(red);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return RecordingProc(hwnd, message, wParam, lParam);
}

bool Logged(HWND hwnd, UINT message, WPARAM wParam)
{
    for (const MSG& m : g_received)
        if (m.hwnd == hwnd && m.message == message && (message == WM_WINDOWPOSCHANGED || message == WM_CLOSE ||
                                                       message == WM_LBUTTONDOWN || m.wParam == wParam))
            return true;
    return false;
}

// The test's own connection: a pager, a tray, a clipboard owner.
class OtherClient {
public:
    OtherClient() : m_display(XOpenDisplay(nullptr)) {}
    ~OtherClient()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* Get() const { return m_display; }
    Atom Intern(const char* name) { return XInternAtom(m_display, name, False); }

    // A request to the window manager about a client window, as a pager sends it.
    void SendToManager(Window window, const char* type, long a, long b = 0, long c = 0, long d = 0, long e = 0)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = Intern(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = a;
        event.xclient.data.l[1] = b;
        event.xclient.data.l[2] = c;
        event.xclient.data.l[3] = d;
        event.xclient.data.l[4] = e;
        XSendEvent(m_display, DefaultRootWindow(m_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(m_display);
    }

    bool Viewable(Window window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // The window manager's state of a client window: 0 withdrawn, 1 normal, 3 iconic.
    int WmState(Window window)
    {
        const Atom state = Intern("WM_STATE");
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        int result = 0;
        if (XGetWindowProperty(m_display, window, state, 0, 2, False, state, &type, &format, &count, &after,
                               &data) == Success && data && count >= 1 && format == 32)
            result = static_cast<int>(reinterpret_cast<long*>(data)[0]);
        if (data)
            XFree(data);
        return result;
    }

    // The window the window manager last made active (_NET_ACTIVE_WINDOW).
    Window ActiveWindow()
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window result = 0;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), Intern("_NET_ACTIVE_WINDOW"), 0, 1, False,
                               XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
            data && count >= 1 && format == 32)
            result = static_cast<Window>(reinterpret_cast<long*>(data)[0]);
        if (data)
            XFree(data);
        return result;
    }

    // A pixel of the screen as shown (0x00RRGGBB).
    uint32_t ScreenPixel(int x, int y)
    {
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xFFFFFFFF;
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0x00FFFFFF;
        XDestroyImage(image);
        return pixel;
    }

private:
    Display* m_display;
};

display::GtkPresenter* Start()
{
    if (!std::getenv("DISPLAY"))
        return nullptr;
    return display::StartGtkPresenter();
}

HWND MakeWindow(const char* className, WNDPROC proc, DWORD style, int x, int y, int w, int h, HWND owner = nullptr)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    return CreateWindowExA(0, className, "桌面测试", style, x, y, w, h, owner, nullptr, nullptr, nullptr);
}

} // namespace

TEST(GtkDesktopDisplay, ScreenTrayAndLayeredWindowsFollowTheDesktop)
{
    display::GtkPresenter* presenter = Start();
    if (!presenter)
        GTEST_SKIP() << "no display";
    OtherClient other;
    ASSERT_TRUE(other.Get());
    Display* x = other.Get();

    // Screen size and work area come from the display; with no panel there
    // is no taskbar to report.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), DisplayWidth(x, DefaultScreen(x)));
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), DisplayHeight(x, DefaultScreen(x)));
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    APPBARDATA bar{};
    bar.cbSize = sizeof bar;
    const bool panel = SHAppBarMessage(ABM_GETTASKBARPOS, &bar) != FALSE;
    EXPECT_EQ(panel, work.right - work.left < GetSystemMetrics(SM_CXSCREEN) ||
                         work.bottom - work.top < GetSystemMetrics(SM_CYSCREEN));

    // Per-pixel alpha needs a compositor; without one the lookup says so.
    const bool composited = XGetSelectionOwner(x, other.Intern("_NET_WM_CM_S0")) != None;
    const FARPROC update = GetProcAddress(GetModuleHandleA("user32"), "UpdateLayeredWindow");
    EXPECT_EQ(update != nullptr, composited);
    EXPECT_TRUE(GetProcAddress(GetModuleHandleA("user32"), "SetLayeredWindowAttributes"));

    // No tray on the desktop: the service says so and adds nothing.
    HWND owner = MakeWindow("TavrinTrayOwner", RecordingProc, WS_POPUP, 0, 0, 10, 10);
    ASSERT_TRUE(owner);
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    const Atom traySelection = other.Intern(("_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(x))).c_str());
    ASSERT_EQ(XGetSelectionOwner(x, traySelection), static_cast<Window>(None)) << "a desktop without a tray";
    NOTIFYICONDATAA icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = owner;
    icon.uID = 7;
    icon.uFlags = NIF_MESSAGE | NIF_TIP;
    icon.uCallbackMessage = WM_USER + 7;
    std::strcpy(icon.szTip, "同学录");
    EXPECT_FALSE(win::IsTrayAvailable());
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &icon));

    // A tray appears: "TaskbarCreated" goes round and icons can be added.
    bool announced = false;
    test::SetPumpFilter([&](const MSG& m) {
        announced = announced || (m.message == taskbarCreated && m.hwnd == owner);
        return false;
    });
    Window tray = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(x, traySelection, tray, CurrentTime);
    XFlush(x);
    EXPECT_TRUE(PumpUntil([&] { return announced; }, 5000));
    test::SetPumpFilter(nullptr);
    EXPECT_TRUE(win::IsTrayAvailable());
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &icon));
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &icon));
    XDestroyWindow(x, tray);
    XFlush(x);
    EXPECT_TRUE(PumpUntil([] { return !win::IsTrayAvailable(); }, 5000));
    DestroyWindow(owner);
}

TEST(GtkDesktopDisplay, DesktopActionsArriveAsSystemCommands)
{
    display::GtkPresenter* presenter = Start();
    if (!presenter)
        GTEST_SKIP() << "no display";
    OtherClient other;
    ASSERT_TRUE(other.Get());
    g_received.clear();
    HWND frame = MakeWindow("TavrinDesktopFrame", RecordingProc, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 360, 240);
    ASSERT_TRUE(frame);
    const Window xid = presenter->GetNativeWindow(frame);
    ASSERT_NE(xid, 0u);
    ASSERT_TRUE(PumpUntil([&] { return other.Viewable(xid); }));
    Display* x = other.Get();
    const int screen = DefaultScreen(x);

    // Minimised from the desktop (a pager's request).
    g_received.clear();
    XIconifyWindow(other.Get(), xid, screen);
    XFlush(other.Get());
    ASSERT_TRUE(PumpUntil([&] { return Logged(frame, WM_SIZE, SIZE_MINIMIZED); }));
    EXPECT_TRUE(Logged(frame, WM_SYSCOMMAND, kScMinimize));
    EXPECT_TRUE(IsIconic(frame));

    // Brought back.
    g_received.clear();
    other.SendToManager(xid, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
    ASSERT_TRUE(PumpUntil([&] { return Logged(frame, WM_SIZE, SIZE_RESTORED); }));
    EXPECT_TRUE(Logged(frame, WM_SYSCOMMAND, kScRestore));
    EXPECT_FALSE(IsIconic(frame));
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == frame; }));

    // Moved by the desktop: the client area lands where the desktop put it.
    g_received.clear();
    const long flags = 10 /* StaticGravity */ | (1 << 8) | (1 << 9) | (2 << 12);
    other.SendToManager(xid, "_NET_MOVERESIZE_WINDOW", flags, 200, 150);
    ASSERT_TRUE(PumpUntil([&] {
        POINT origin{0, 0};
        ClientToScreen(frame, &origin);
        return origin.x == 200 && origin.y == 150;
    }));
    EXPECT_TRUE(Logged(frame, WM_WINDOWPOSCHANGED, 0));

    // Maximised and restored.
    g_received.clear();
    const Atom vert = other.Intern("_NET_WM_STATE_MAXIMIZED_VERT");
    const Atom horz = other.Intern("_NET_WM_STATE_MAXIMIZED_HORZ");
    other.SendToManager(xid, "_NET_WM_STATE", 1 /* add */, static_cast<long>(vert), static_cast<long>(horz), 2);
    ASSERT_TRUE(PumpUntil([&] { return Logged(frame, WM_SIZE, SIZE_MAXIMIZED); }));
    EXPECT_TRUE(Logged(frame, WM_SYSCOMMAND, kScMaximize));
    EXPECT_TRUE(IsZoomed(frame));
    g_received.clear();
    other.SendToManager(xid, "_NET_WM_STATE", 0 /* remove */, static_cast<long>(vert), static_cast<long>(horz), 2);
    ASSERT_TRUE(PumpUntil([&] { return Logged(frame, WM_SIZE, SIZE_RESTORED); }));
    EXPECT_TRUE(Logged(frame, WM_SYSCOMMAND, kScRestore));
    EXPECT_FALSE(IsZoomed(frame));

    // A program that refuses to be minimised stays on screen.
    g_received.clear();
    g_refuseMinimize = true;
    XIconifyWindow(other.Get(), xid, screen);
    XFlush(other.Get());
    ASSERT_TRUE(PumpUntil([&] { return Logged(frame, WM_SYSCOMMAND, kScMinimize); }));
    EXPECT_TRUE(PumpUntil([&] { return other.Viewable(xid); }));
    EXPECT_FALSE(IsIconic(frame));
    g_refuseMinimize = false;

    // The close box: the system command, then WM_CLOSE, and the window goes.
    g_received.clear();
    other.SendToManager(xid, "_NET_CLOSE_WINDOW", CurrentTime, 2);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(frame); }));
    ASSERT_GE(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].message, static_cast<UINT>(WM_SYSCOMMAND));
    EXPECT_EQ(g_received[0].wParam & 0xFFF0, kScClose);
    EXPECT_TRUE(Logged(frame, WM_CLOSE, 0));
}

// An owned window that hides itself when minimised (a viewer beside the main
// window): the desktop may minimise the owner with it; shown again by the
// program, it comes back normal and drawn, not left iconic.
LRESULT CALLBACK HidesWhenMinimisedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE && wParam == SIZE_MINIMIZED)
        ShowWindow(hwnd, SW_HIDE);
    return RedProc(hwnd, message, wParam, lParam);
}

TEST(GtkDesktopDisplay, AnOwnedWindowHiddenWhenMinimisedComesBackWhenShownAgain)
{
    display::GtkPresenter* presenter = Start();
    if (!presenter)
        GTEST_SKIP() << "no display";
    OtherClient other;
    ASSERT_TRUE(other.Get());
    g_received.clear();
    HWND frame = MakeWindow("TavrinOwnerFrame", RecordingProc, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 500, 400);
    ASSERT_TRUE(frame);
    HWND owned = MakeWindow("TavrinOwnedViewer", HidesWhenMinimisedProc, WS_OVERLAPPEDWINDOW, 120, 120, 300, 200,
                            frame);
    ASSERT_TRUE(owned);
    const Window frameXid = presenter->GetNativeWindow(frame);
    ASSERT_TRUE(PumpUntil([&] { return other.Viewable(frameXid); }));
    struct Case {
        const char* name;
        int show;
        bool restoreOwnerFirst;
    };
    const Case cases[] = {
        {"shown maximised, owner restored first", SW_SHOWMAXIMIZED, true},
        {"shown normal, owner restored first", SW_SHOWNORMAL, true},
        {"shown maximised, owner still minimised", SW_SHOWMAXIMIZED, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowWindow(owned, SW_SHOWNORMAL);
        const Window xid = presenter->GetNativeWindow(owned);
        ASSERT_NE(xid, 0u);
        ASSERT_TRUE(PumpUntil([&] { return other.Viewable(xid) && other.WmState(xid) == 1; }));

        // Minimised from the desktop: the program hides it (withdrawn).
        XIconifyWindow(other.Get(), xid, DefaultScreen(other.Get()));
        XFlush(other.Get());
        ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(owned) && other.WmState(xid) == 0; }));
        EXPECT_FALSE(other.Viewable(xid));
        if (c.restoreOwnerFirst && (IsIconic(frame) || other.WmState(frameXid) == 3)) {
            other.SendToManager(frameXid, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
            ASSERT_TRUE(PumpUntil([&] { return !IsIconic(frame) && other.WmState(frameXid) == 1; }));
        }

        // Shown again: mapped, normal, drawn.
        ShowWindow(owned, c.show);
        UpdateWindow(owned);
        EXPECT_FALSE(IsIconic(owned));
        ASSERT_TRUE(PumpUntil([&] { return other.Viewable(xid) && other.WmState(xid) == 1; }, 5000))
            << "viewable " << other.Viewable(xid) << ", WM_STATE " << other.WmState(xid);
        EXPECT_TRUE(PumpUntil([&] {
            presenter->Flush();
            POINT p{10, 10};
            ClientToScreen(owned, &p);
            return other.ScreenPixel(p.x, p.y) == 0xFF0000;
        }, 5000));
        EXPECT_TRUE(IsWindowVisible(owned));
        EXPECT_FALSE(IsIconic(owned));
        if (IsIconic(frame))
            ShowWindow(frame, SW_RESTORE);
        ASSERT_TRUE(PumpUntil([&] { return other.WmState(frameXid) == 1; }));
    }
    DestroyWindow(owned);
    DestroyWindow(frame);
}

// A box open over a window that goes to the tray when minimised: the window
// manager minimises the box and its owner together, the owner hides itself;
// shown again by the program, the owner brings the box back, mapped and
// asking for no minimising.
TEST(GtkDesktopDisplay, ABoxMinimisedWithItsOwnerComesBackWithIt)
{
    display::GtkPresenter* presenter = Start();
    if (!presenter)
        GTEST_SKIP() << "no display";
    static OtherClient* other;
    OtherClient client;
    ASSERT_TRUE(client.Get());
    other = &client;
    win::ClearMessageBoxAnswers();
    win::TakeMessageBoxLog();
    HWND frame = MakeWindow("TavrinTrayLikeOwner", HidesWhenMinimisedProc, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 80,
                            400, 300);
    ASSERT_TRUE(frame);
    const Window frameXid = presenter->GetNativeWindow(frame);
    ASSERT_TRUE(PumpUntil([&] { return client.Viewable(frameXid); }));

    // Played from a timer inside the box's loop, one step a tick.
    struct Play {
        HWND frame = nullptr;
        Window frameXid = 0, box = 0;
        int step = 0;
        gint64 deadline = 0;
        bool upWhileBusy = false, minimised = false, back = false;
        long motif[3] = {};
        // What step 1 saw last, told when it never saw both minimised.
        bool frameVisible = false;
        long frameState = -1, boxState = -1;
    } play;
    play.frame = frame;
    play.frameXid = frameXid;
    play.deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    static Play* current;
    current = &play;
    static display::GtkPresenter* shown;
    shown = presenter;
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != WM_TIMER || wParam != 1)
            return DefWindowProcA(hwnd, message, wParam, lParam);
        Play& p = *current;
        Display* x = other->Get();
        if (g_get_monotonic_time() > p.deadline) {
            KillTimer(hwnd, 1);
            shown->AnswerDialog(IDOK);
            return 0;
        }
        switch (p.step) {
        case 0: { // the box on screen
            GList* windows = gtk_window_list_toplevels();
            for (GList* w = windows; w; w = w->next)
                if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_window(GTK_WIDGET(w->data)))
                    p.box = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(w->data)));
            g_list_free(windows);
            if (!p.box)
                break;
            SetTimer(hwnd, 1, 50, nullptr);
            // The first tick comes before the box's loop has read anything
            // from the desktop, and holds the thread as a busy program would:
            // the desktop shows the box and makes it active meanwhile only if
            // all the box asked for left as it was shown. Minimised then, the
            // box must stay so: a request of its own arriving later would
            // bring it back.
            for (int waited = 0; waited < 5000 && (other->WmState(p.box) != 1 || other->ActiveWindow() != p.box);
                 waited += 10)
                usleep(10000);
            if (other->WmState(p.box) != 1 || other->ActiveWindow() != p.box)
                break;
            p.upWhileBusy = true;
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const Atom hints = XInternAtom(x, "_MOTIF_WM_HINTS", False);
            if (XGetWindowProperty(x, p.box, hints, 0, 5, False, hints, &type, &format, &count, &after, &data) ==
                    Success &&
                data) {
                for (unsigned long i = 0; i < count && i < 3; ++i)
                    p.motif[i] = reinterpret_cast<long*>(data)[i];
                XFree(data);
            }
            XIconifyWindow(x, p.box, DefaultScreen(x));
            XFlush(x);
            p.step = 1;
            break;
        }
        case 1: // minimised with its owner, which hid itself
            p.frameVisible = IsWindowVisible(p.frame);
            p.frameState = other->WmState(p.frameXid);
            p.boxState = other->WmState(p.box);
            if (p.frameVisible || p.boxState == 1)
                break;
            p.minimised = true;
            // As from the tray, at once: the desktop's news of the box being
            // minimised may not have reached the program yet.
            ShowWindow(p.frame, SW_RESTORE);
            p.step = 2;
            break;
        case 2: // both back
            if (other->WmState(p.frameXid) == 1 && other->WmState(p.box) == 1 && other->Viewable(p.box)) {
                p.back = true;
                KillTimer(hwnd, 1);
                shown->AnswerDialog(IDOK);
            }
            break;
        }
        return 0;
    };
    wc.lpszClassName = "TavrinBoxPlayer";
    RegisterClassA(&wc);
    HWND player = CreateWindowExA(0, "TavrinBoxPlayer", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(player);
    SetTimer(player, 1, 1, nullptr);
    EXPECT_EQ(MessageBoxA(frame, "最小化时也回来", "回来", MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_NE(play.box, 0u) << "the box was found";
    EXPECT_TRUE(play.upWhileBusy) << "the desktop showed the box and made it active while the program was busy";
    // Functions and decorations named, neither offering to minimise.
    EXPECT_EQ(play.motif[0] & 3, 3);
    EXPECT_EQ(play.motif[1] & (1 | 8), 0);
    EXPECT_EQ(play.motif[2] & (1 | 0x20), 0);
    EXPECT_TRUE(play.minimised) << "the window manager minimised the box with its owner (seen last: owner "
                                << (play.frameVisible ? "visible" : "hidden") << ", its WM_STATE "
                                << play.frameState << ", the box's " << play.boxState << ", step " << play.step
                                << ")";
    EXPECT_TRUE(play.back) << "the box came back with its owner, WM_STATE " << client.WmState(play.box);
    EXPECT_TRUE(IsWindowEnabled(frame));
    DestroyWindow(player);
    DestroyWindow(frame);
}

TEST(GtkDesktopDisplay, RegionShapesTheWindowAndTransparentPartsPassClicks)
{
    display::GtkPresenter* presenter = Start();
    if (!presenter)
        GTEST_SKIP() << "no display";
    OtherClient other;
    ASSERT_TRUE(other.Get());
    g_received.clear();
    HWND frame = MakeWindow("TavrinUnderFrame", RecordingProc, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 80, 400, 300);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(PumpUntil([&] { return other.Viewable(presenter->GetNativeWindow(frame)); }));
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    // A popup over the frame, shaped to its left half.
    HWND popup = MakeWindow("TavrinShapedPopup", RedProc, WS_POPUP, origin.x + 40, origin.y + 40, 200, 100, frame);
    ASSERT_TRUE(popup);
    SetWindowRgn(popup, CreateRectRgn(0, 0, 100, 100), TRUE);
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    UpdateWindow(popup);
    UpdateWindow(frame);
    ASSERT_TRUE(PumpUntil([&] {
        presenter->Flush();
        return other.ScreenPixel(origin.x + 60, origin.y + 60) == 0xFF0000 &&
               other.ScreenPixel(origin.x + 200, origin.y + 60) == 0xC0C0C0;
    }, 5000)) << "inside the region the popup, outside it the frame below";

    // Outside the region a click goes to the frame below, inside to the popup.
    ASSERT_TRUE(presenter->SimulateClick(frame, 200, 60, 1));
    ASSERT_TRUE(PumpUntil([&] { return Logged(frame, WM_LBUTTONDOWN, 0); }));
    EXPECT_EQ(g_received.back().lParam, MAKELPARAM(200, 60));
    EXPECT_FALSE(Logged(popup, WM_LBUTTONDOWN, 0));
    g_received.clear();
    ASSERT_TRUE(presenter->SimulateClick(frame, 60, 60, 1));
    ASSERT_TRUE(PumpUntil([&] { return Logged(popup, WM_LBUTTONDOWN, 0); }));
    EXPECT_EQ(g_received.back().lParam, MAKELPARAM(20, 20));

    // Where the popup answers HTTRANSPARENT, the click goes through to the frame.
    g_received.clear();
    g_transparentFrom = 50;
    ASSERT_TRUE(presenter->SimulateClick(frame, 120, 70, 1));
    ASSERT_TRUE(PumpUntil([&] { return Logged(frame, WM_LBUTTONDOWN, 0); }));
    EXPECT_EQ(g_received.back().lParam, MAKELPARAM(120, 70));
    EXPECT_FALSE(Logged(popup, WM_LBUTTONDOWN, 0));
    g_transparentFrom = -1;
    DestroyWindow(popup);

    // A timer whose handler outlasts its period is due at every turn of the
    // loop: a click still comes through between its ticks.
    g_received.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_TIMER)
            usleep(60000);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    wc.lpszClassName = "TavrinSlowTimer";
    RegisterClassA(&wc);
    HWND slow = CreateWindowExA(0, "TavrinSlowTimer", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(slow);
    SetTimer(slow, 1, 20, nullptr);
    usleep(30000);
    // Clicked by another client, a user's hand: nothing here waits for it.
    POINT at{200, 60};
    ClientToScreen(frame, &at);
    XTestFakeMotionEvent(other.Get(), -1, at.x, at.y, CurrentTime);
    XTestFakeButtonEvent(other.Get(), 1, True, CurrentTime);
    XTestFakeButtonEvent(other.Get(), 1, False, CurrentTime);
    XFlush(other.Get());
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    MSG msg;
    while (!Logged(frame, WM_LBUTTONDOWN, 0) && g_get_monotonic_time() < deadline && GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    EXPECT_TRUE(Logged(frame, WM_LBUTTONDOWN, 0)) << "the click came through while the slow timer ran";
    DestroyWindow(slow);
    DestroyWindow(frame);
}

TEST(GtkDesktopDisplay, ClipboardTextGoesBothWays)
{
    display::GtkPresenter* presenter = Start();
    if (!presenter)
        GTEST_SKIP() << "no display";
    OtherClient owner;
    ASSERT_TRUE(owner.Get());
    Display* x = owner.Get();
    const Atom clipboard = owner.Intern("CLIPBOARD");
    const Atom utf8 = owner.Intern("UTF8_STRING");
    const std::string theirs = GbkToUtf8("别的程序复制的");

    // Another program owns the clipboard and serves its text until it loses it.
    test::ClipboardOwner theirsOwner(theirs);
    ASSERT_TRUE(theirsOwner.Owns());
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    // The program reads and writes through the clipboard calls.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(data);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "别的程序复制的");
    GlobalUnlock(data);
    ASSERT_TRUE(CloseClipboard());

    // We copy: the other program loses the clipboard and reads our text.
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, sizeof("程序复制的"));
    std::memcpy(GlobalLock(copy), "程序复制的", sizeof("程序复制的"));
    GlobalUnlock(copy);
    ASSERT_EQ(SetClipboardData(CF_TEXT, copy), copy);
    ASSERT_TRUE(CloseClipboard());
    ASSERT_TRUE(PumpUntil([&] { return theirsOwner.Lost(); }));
    const Atom property = owner.Intern("TAVRIN_TEST_PASTE");
    XConvertSelection(x, clipboard, utf8, property, window, CurrentTime);
    XFlush(x);
    std::atomic<bool> pasted{false};
    std::string ours;
    std::thread reader([&] {
        XEvent event;
        do
            XNextEvent(x, &event);
        while (event.type != SelectionNotify);
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (event.xselection.property != None &&
            XGetWindowProperty(x, window, property, 0, 4096, True, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            ours.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        pasted = true;
    });
    const bool served = PumpUntil([&] { return pasted.load(); }, 5000);
    if (!served) {
        // Wake the reader so the test can end.
        XEvent wake{};
        wake.xselection.type = SelectionNotify;
        wake.xselection.property = None;
        Display* other = XOpenDisplay(nullptr);
        XSendEvent(other, window, False, 0, &wake);
        XFlush(other);
        XCloseDisplay(other);
    }
    reader.join();
    EXPECT_TRUE(served);
    EXPECT_EQ(ours, GbkToUtf8("程序复制的"));
    XDestroyWindow(x, window);
}

TEST(GtkDesktopDisplay, MessageBoxesNestInsideTheirModalLoops)
{
    display::GtkPresenter* presenter = Start();
    if (!presenter)
        GTEST_SKIP() << "no display";
    win::ClearMessageBoxAnswers();
    win::TakeMessageBoxLog();
    HWND frame = MakeWindow("TavrinBoxOwner", RecordingProc, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(PumpUntil([&] { return presenter->GetNativeWindow(frame) != 0; }));

    // Inside the outer box's loop a message opens an inner box; inside that
    // one a timer still runs and answers it; then the outer one is answered.
    struct Nest {
        int inner = 0;
        bool ownerDisabled = false;
        int ticks = 0;
    } nest;
    static Nest* current;
    current = &nest;
    static display::GtkPresenter* shown;
    shown = presenter;
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_USER + 1) {
            SetTimer(hwnd, 1, 10, nullptr);
            current->inner = MessageBoxA(hwnd, "里面的问题?", "内层", MB_YESNO | MB_ICONQUESTION);
            current->ownerDisabled = !IsWindowEnabled(GetWindow(hwnd, GW_OWNER));
            PostMessageA(hwnd, WM_USER + 2, 0, 0);
            return 0;
        }
        if (message == WM_TIMER && wParam == 1) {
            if (++current->ticks == 3) {
                KillTimer(hwnd, 1);
                shown->AnswerDialog(IDNO);
            }
            return 0;
        }
        if (message == WM_USER + 2) {
            shown->AnswerDialog(IDOK);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    wc.lpszClassName = "TavrinBoxHelper";
    RegisterClassA(&wc);
    HWND helper = CreateWindowExA(0, "TavrinBoxHelper", "", WS_POPUP, 0, 0, 1, 1, frame, nullptr, nullptr, nullptr);
    ASSERT_TRUE(helper);
    PostMessageA(helper, WM_USER + 1, 0, 0);
    const int outer = MessageBoxA(frame, "外面的消息", "外层", MB_OKCANCEL);
    EXPECT_EQ(outer, IDOK);
    EXPECT_EQ(nest.inner, IDNO);
    EXPECT_EQ(nest.ticks, 3);
    EXPECT_TRUE(nest.ownerDisabled) << "the outer box keeps its owner disabled";
    EXPECT_TRUE(IsWindowEnabled(frame));
    const auto log = win::TakeMessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].caption, "内层");
    EXPECT_EQ(log[1].caption, "外层");
    DestroyWindow(helper);
    DestroyWindow(frame);
}

// The box with this title once it is on the screen; 0 after ten seconds.
unsigned long WaitForBox(test::XSession& x, const char* title)
{
    for (int i = 0; i < 200; ++i) {
        const std::vector<unsigned long> found = x.FindWindows(title);
        if (!found.empty())
            return found[0];
        usleep(50000);
    }
    return 0;
}

// Warnings and criticals of the toolkit and its object system while alive:
// a call on a dialog the toolkit has already freed shows as one of them.
class ToolkitComplaints {
public:
    ToolkitComplaints()
    {
        for (const char* domain : {"GLib-GObject", "Gtk", "Gdk", "GLib"})
            m_handlers.emplace_back(domain, g_log_set_handler(domain,
                                                              static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING |
                                                                                          G_LOG_LEVEL_CRITICAL),
                                                              &ToolkitComplaints::Count, &m_text));
    }
    ~ToolkitComplaints()
    {
        for (const auto& [domain, id] : m_handlers)
            g_log_remove_handler(domain, id);
    }
    const std::string& Text() const { return m_text; }

private:
    static void Count(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer text)
    {
        *static_cast<std::string*>(text) += std::string(domain ? domain : "") + ": " + message + "\n";
    }
    std::vector<std::pair<const char*, guint>> m_handlers;
    std::string m_text;
};

// A box closed from its title bar answers as its close answer; a box whose
// owner goes while it shows goes with it and answers the same. Neither
// leaves the program calling the toolkit on a freed dialog, and the next box
// works.
TEST(GtkDesktopDisplay, ABoxClosedByTheDesktopOrWithItsOwnerAnswersAsClosed)
{
    display::GtkPresenter* presenter = Start();
    if (!presenter)
        GTEST_SKIP() << "no display";
    win::ClearMessageBoxAnswers();
    HWND frame = MakeWindow("TavrinClosedBoxOwner", RecordingProc, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(PumpUntil([&] { return presenter->GetNativeWindow(frame) != 0; }));
    ToolkitComplaints complaints;

    // The title bar's close button, pressed by the user through the desktop.
    auto closeFromDesktop = [](const char* title) {
        return std::thread([title] {
            test::XSession x;
            if (const unsigned long box = WaitForBox(x, title)) {
                int w = 0, h = 0;
                x.CapturePainted(box, w, h);
                x.Close(box);
            }
        });
    };
    std::thread closer = closeFromDesktop("closed-box");
    EXPECT_EQ(MessageBoxA(frame, "关掉我。", "closed-box", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    closer.join();
    EXPECT_TRUE(IsWindowEnabled(frame));
    closer = closeFromDesktop("closed-ok-box");
    EXPECT_EQ(MessageBoxA(frame, "关掉我。", "closed-ok-box", MB_OK), IDOK);
    closer.join();

    // An owner destroyed under its box: a popup of the frame, destroyed by
    // its own timer once the box shows.
    HWND owner = MakeWindow("TavrinDoomedBoxOwner", [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_TIMER) {
            DestroyWindow(hwnd);
            return 0;
        }
        return RecordingProc(hwnd, message, wParam, lParam);
    }, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 150, 150, 200, 150, frame);
    ASSERT_TRUE(owner);
    ASSERT_TRUE(PumpUntil([&] { return presenter->GetNativeWindow(owner) != 0; }));
    SetTimer(owner, 1, 500, nullptr);
    EXPECT_EQ(MessageBoxA(owner, "我的主人要走了。", "orphan-box", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_TRUE(IsWindowEnabled(frame));

    closer = closeFromDesktop("after-box");
    EXPECT_EQ(MessageBoxA(frame, "还能用。", "after-box", MB_YESNO), IDNO) << "a yes/no box closes as no";
    closer.join();
    EXPECT_EQ(complaints.Text(), "");
    win::TakeMessageBoxLog();
    DestroyWindow(frame);
}

// Each kind of box shows the desktop's picture for it left of the text; a
// box of no kind shows none. Another thread looks at the box on the screen and then
// has it answered.
TEST(GtkDesktopDisplay, EachKindOfMessageBoxShowsItsPicture)
{
    display::GtkPresenter* presenter = Start();
    if (!presenter)
        GTEST_SKIP() << "no display";
    win::ClearMessageBoxAnswers();
    HWND frame = MakeWindow("TavrinIconBoxOwner", RecordingProc, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(PumpUntil([&] { return presenter->GetNativeWindow(frame) != 0; }));
    static display::GtkPresenter* shown;
    shown = presenter;
    HWND answerer = MakeWindow("TavrinIconBoxAnswer", [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_USER + 3) {
            shown->AnswerDialog(IDOK);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }, WS_POPUP, 0, 0, 1, 1, frame);
    ASSERT_TRUE(answerer);

    struct Case {
        UINT icon;
        const char* title;
        bool picture;
    };
    const Case cases[] = {{MB_ICONQUESTION, "box-question", true},
                          {MB_ICONEXCLAMATION, "box-warning", true},
                          {MB_ICONHAND, "box-error", true},
                          {MB_ICONASTERISK, "box-information", true},
                          {0, "box-plain", false}};
    for (const Case& c : cases) {
        int coloured = -1;
        std::thread watcher([&] {
            test::XSession x;
            if (const unsigned long box = WaitForBox(x, c.title)) {
                int w = 0, h = 0;
                const std::vector<unsigned> shot = x.CapturePainted(box, w, h, std::string("msgbox-") + c.title);
                // Pixels apart from the box's own background left of the
                // text and above the button, where the picture stands. The
                // text's left edge: its first near-black pixels in the rows
                // of the text line, where ink first shows.
                const unsigned back = shot[static_cast<size_t>(2) * w + 2];
                auto dark = [&](int x, int y) {
                    const unsigned p = shot[static_cast<size_t>(y) * w + x];
                    return (p >> 16 & 0xFF) < 0x40 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
                };
                int textTop = -1;
                for (int y = 0; y < h / 2 && textTop < 0; ++y)
                    for (int px = 0; px < w && textTop < 0; ++px)
                        if (dark(px, y))
                            textTop = y;
                int textLeft = w;
                for (int y = std::max(textTop, 0); y < std::min(textTop + 12, h); ++y)
                    for (int px = 0; px < textLeft; ++px)
                        if (dark(px, y))
                            textLeft = px;
                coloured = 0;
                for (int y = 0; y < h / 2; ++y)
                    for (int px = 0; px + 4 < textLeft; ++px) {
                        const unsigned p = shot[static_cast<size_t>(y) * w + px];
                        int apart = 0;
                        for (int shift : {0, 8, 16})
                            apart = std::max(apart, std::abs(static_cast<int>(p >> shift & 0xFF) -
                                                             static_cast<int>(back >> shift & 0xFF)));
                        coloured += apart > 40;
                    }
            }
            PostMessageA(answerer, WM_USER + 3, 0, 0);
        });
        const int answer = MessageBoxA(frame, "这是一条消息。", c.title, MB_OK | c.icon);
        watcher.join();
        EXPECT_EQ(answer, IDOK) << c.title;
        if (c.picture)
            EXPECT_GT(coloured, 100) << c.title;
        else
            EXPECT_EQ(coloured, 0) << c.title;
    }
    win::TakeMessageBoxLog();
    DestroyWindow(answerer);
    DestroyWindow(frame);
}
