// Real windows under a display server: a top-level window with painted
// pixels and a browser child, links and form posts of a page reaching the
// program, and typed text reaching the window.
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/browser/BrowserWindow.h"
#include "platform/display/WebKitEngine.h"
#include "platform/display/GtkPresenter.h"
#include "platform/win/Focus.h"
#include "platform/win/Hooks.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/SystemProfile.h"
#include "platform/win/WindowPos.h"
#include "platform/gdi/Png.h"
#include "platform/win/WindowGeometry.h"
#include "platform/win/Window.h"
#include "tests/support/DisplayPump.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <ctime>
#include <vector>

using namespace tavrin;
using tavrin::test::PumpUntil;
using tavrin::test::RunPageScript;

namespace {

std::vector<MSG>* g_received = nullptr;

GtkWindow* ActiveToplevel()
{
    GList* all = gtk_window_list_toplevels();
    GtkWindow* active = nullptr;
    for (GList* it = all; it && !active; it = it->next)
        if (gtk_window_is_active(GTK_WINDOW(it->data)))
            active = GTK_WINDOW(it->data);
    g_list_free(all);
    return active;
}

// Ctrl with the key, as the desktop would send them, all stamped with one
// time: GDK's queue takes them as if from the display server.
void PutChord(GtkWindow* top, guint keyval)
{
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    const struct {
        GdkEventType type;
        guint keyval;
        guint state;
    } steps[] = {{GDK_KEY_PRESS, GDK_KEY_Control_L, 0},
                 {GDK_KEY_PRESS, keyval, GDK_CONTROL_MASK},
                 {GDK_KEY_RELEASE, keyval, GDK_CONTROL_MASK},
                 {GDK_KEY_RELEASE, GDK_KEY_Control_L, GDK_CONTROL_MASK}};
    for (const auto& step : steps) {
        GdkEvent* event = gdk_event_new(step.type);
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(top))));
        event->key.time = 4242;
        event->key.keyval = step.keyval;
        event->key.state = step.state;
        event->key.is_modifier = step.keyval == GDK_KEY_Control_L;
        GdkKeymapKey* entries = nullptr;
        gint count = 0;
        if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), step.keyval, &entries, &count) &&
            count > 0)
            event->key.hardware_keycode = static_cast<guint16>(entries[0].keycode);
        g_free(entries);
        gdk_event_set_device(event, keyboard);
        gdk_event_put(event);
        gdk_event_free(event);
    }
}

LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_received && (message == WM_CHAR || message == WM_KEYDOWN || message == WM_LBUTTONDOWN))
        g_received->push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
    if (message == WM_LBUTTONDOWN)
        SetFocus(hwnd); // as a control that takes the keyboard when clicked
    if (message == WM_PAINT) {
        // A grey client area with a red block where a painted child would be.
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH grey = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
        HBRUSH red = CreateSolidBrush(RGB(0xFF, 0, 0));
        FillRect(hdc, &client, grey);
        RECT block{10, 10, 110, 60};
        FillRect(hdc, &block, red);
        DeleteObject(grey);
        DeleteObject(red);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A shown frame whose keys, characters and clicks go to g_received.
HWND RecordingFrame(const char* title, int width, int height)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "TavrinDisplayFrame";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "TavrinDisplayFrame", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, width, height,
                           nullptr, nullptr, nullptr, nullptr);
}

const char* const kPage =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head>"
    "<body style=\"margin:0;background:#ffffff\">"
    "<div id=out></div>"
    "<script>document.getElementById('out').innerHTML ="
    " '<div style=\"background:#00c000;color:#000000;height:40px;font-size:20px\">脚本写的</div>';</script>"
    "<a id=link href=\"tavrin:点击查看[张三]的通讯录\" style=\"display:block;height:40px;background:#0000ff\">张三</a>"
    "<form id=vote action=\"tavrin:投票\" method=post><input name=choice value=\"同意\"></form>"
    "<form id=find action=\"tavrin:搜\" style=\"display:none\"><input name=q value=\"同学\"></form>"
    "<form id=up action=\"tavrin:上传照片\" method=post enctype=\"multipart/form-data\">"
    "<input id=file type=file name=photo style=\"display:block;width:200px;height:30px\"></form>"
    "<input id=box style=\"display:block;width:200px;height:24px\">"
    "<script>window.downs = 0; window.seen = ''; window.slowMoves = false;"
    " document.addEventListener('mousedown', function() { window.downs++; window.seen += 'press '; });"
    " document.addEventListener('keydown', function(e) { window.seen += e.key + ' '; });"
    // A busy page: the view holds a press back until the page has taken the moves before it.
    " document.addEventListener('mousemove', function() {"
    " for (var t = Date.now(); window.slowMoves && Date.now() - t < 300;) {} });"
    " document.addEventListener('contextmenu', function(e) { e.preventDefault(); });</script>"
    "</body></html>";

int g_hookedA = 0;
LRESULT CALLBACK KeyboardHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam == 'A' && !(lParam & (LPARAM(1) << 31)))
        ++g_hookedA;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

TEST(GtkPresenterDisplay, WindowWithPaintedChildAndBrowser)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    display::GtkPresenter* presenter = display::StartGtkPresenter();
    ASSERT_TRUE(presenter);

    std::vector<MSG> received;
    g_received = &received;
    HWND frame = RecordingFrame("显示测试", 420, 300);
    ASSERT_TRUE(frame);
    HWND pane = CreateWindowExA(0, browser::BrowserWindowClass(), "", WS_CHILD | WS_VISIBLE, 160, 10, 240, 260, frame,
                                nullptr, nullptr, nullptr);
    ASSERT_TRUE(pane);
    browser::Engine* engine = browser::GetBrowserEngine(pane);
    ASSERT_TRUE(engine);

    test::TempDir dir;
    auto pageFile = dir.Write(GbkToUtf8("班级/message.htm"), kPage);
    auto photo = dir.Write(GbkToUtf8("相册/照片.jpg"), std::string("\xFF\xD8\xFF\xE0", 4));
    const std::string pagePath = ProgramPath(pageFile.string()).Str();
    const std::string photoPath = ProgramPath(photo.string()).Str();

    std::vector<browser::BeforeNavigate> events;
    engine->SetBeforeNavigate([&](browser::BeforeNavigate& e) {
        events.push_back(e);
        if (e.url.rfind("tavrin:", 0) == 0)
            e.cancel = true;
    });
    ASSERT_TRUE(engine->Navigate(pagePath));
    ASSERT_TRUE(PumpUntil([&] { return !browser::IsWebKitLoading(pane) && !engine->GetLocationURL().empty(); }));
    const std::string location = engine->GetLocationURL();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].url, location);
    EXPECT_EQ(RunPageScript(pane, "document.getElementById('out').textContent"), GbkToUtf8("脚本写的"));
    EXPECT_EQ(RunPageScript(pane, "document.characterSet"), "GBK");

    // The screen shows the painted pixels and what the page's script wrote.
    std::unique_ptr<Surface> shot;
    const bool shown = PumpUntil([&] {
        presenter->Flush();
        shot = presenter->CaptureWindow(frame);
        return shot && shot->Width() >= 400 && (shot->GetPixel(390, 15) & 0x00FFFFFF) == 0x0000C000;
    }, 5000);
    ASSERT_TRUE(shot);
    SavePng(*shot, "/tmp/tavrin-display-window.png");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shot->GetPixel(20, 20) & 0x00FFFFFF, 0x00FF0000u);
    EXPECT_EQ(shot->GetPixel(5, 200) & 0x00FFFFFF, 0x00C0C0C0u);
    EXPECT_EQ(shot->GetPixel(170, 70) & 0x00FFFFFF, 0x000000FFu) << "the link's block";

    // A click on the link reaches the program as the decoded GBK URL; the page stays.
    events.clear();
    ASSERT_TRUE(presenter->SimulateClick(frame, 180, 70, 1));
    ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].url, "tavrin:点击查看[张三]的通讯录");
    EXPECT_TRUE(events[0].postData.empty());
    EXPECT_EQ(engine->GetLocationURL(), location);

    // A posted form arrives with its bytes in the page's charset.
    events.clear();
    RunPageScript(pane, "document.getElementById('vote').submit(); 1");
    ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].url, "tavrin:投票");
    EXPECT_EQ(events[0].headers, "Content-Type: application/x-www-form-urlencoded\r\n");
    EXPECT_EQ(events[0].postData, "choice=%CD%AC%D2%E2");
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(engine->GetLocationURL(), location);
    EXPECT_EQ(RunPageScript(pane, "document.getElementById('out').textContent"), GbkToUtf8("脚本写的"));

    // A GET form's query is read in the page's charset: GBK here, though
    // these bytes would read as UTF-8 too.
    events.clear();
    RunPageScript(pane, "document.getElementById('find').submit(); 1");
    ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].url, "tavrin:搜?q=同学");

    // An upload: the file picked in our chooser is named by its full path.
    browser::SetFileChooser([&](bool) { return std::vector<std::string>{photoPath}; });
    ASSERT_TRUE(presenter->SimulateClick(frame, 200, 138, 1));
    ASSERT_TRUE(PumpUntil([&] { return RunPageScript(pane, "document.getElementById('file').files.length") == "1"; }));
    events.clear();
    RunPageScript(pane, "document.getElementById('up').submit(); 1");
    ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].url, "tavrin:上传照片");
    EXPECT_NE(events[0].postData.find("name=\"photo\"; filename=\"" + photoPath + "\"\r\nContent-Type: image/jpeg\r\n\r\n" +
                                      std::string("\xFF\xD8\xFF\xE0", 4)),
              std::string::npos)
        << events[0].postData;
    browser::SetFileChooser(nullptr);

    // The program's loop sees the page's right clicks and keys first and may
    // swallow them: the page never hears of those.
    std::vector<MSG> swallowed;
    test::SetPumpFilter([&](const MSG& m) {
        const bool eat = m.hwnd == pane && (m.message == WM_RBUTTONDOWN || m.message == WM_RBUTTONUP ||
                                           (m.message == WM_KEYDOWN && m.wParam == 'X'));
        if (eat)
            swallowed.push_back(m);
        return eat;
    });
    const int downs = std::atoi(RunPageScript(pane, "String(window.downs)").c_str());
    ASSERT_TRUE(presenter->SimulateClick(frame, 300, 20, 3));
    ASSERT_TRUE(PumpUntil([&] { return swallowed.size() >= 2; }));
    EXPECT_EQ(swallowed[0].message, static_cast<UINT>(WM_RBUTTONDOWN));
    EXPECT_EQ(swallowed[0].lParam, MAKELPARAM(140, 10)) << "client coordinates of the pane";
    EXPECT_EQ(RunPageScript(pane, "String(window.downs)"), std::to_string(downs));
    const int boxTop = std::atoi(RunPageScript(pane, "String(document.getElementById('box').getBoundingClientRect().top)").c_str());
    ASSERT_GT(boxTop, 0);
    ASSERT_TRUE(presenter->SimulateClick(frame, 200, 10 + boxTop + 12, 1));
    ASSERT_TRUE(PumpUntil([&] { return RunPageScript(pane, "String(window.downs)") == std::to_string(downs + 1); }));
    EXPECT_EQ(GetFocus(), pane) << "a click gives the pane the focus";
    ASSERT_TRUE(PumpUntil([&] { return RunPageScript(pane, "document.activeElement.id") == "box"; }));
    ASSERT_TRUE(presenter->SimulateKey(frame, "x"));
    ASSERT_TRUE(presenter->SimulateKey(frame, "y"));
    ASSERT_TRUE(PumpUntil([&] { return RunPageScript(pane, "document.getElementById('box').value") == "y"; }));
    EXPECT_EQ(swallowed.back().wParam, static_cast<WPARAM>('X'));
    test::SetPumpFilter(nullptr);

    // Typed text reaches the focused window through the injected path (the
    // keyboard hook hears it): a key, and text from an input method.
    g_hookedA = 0;
    HHOOK hook = SetWindowsHookExA(WH_KEYBOARD, KeyboardHook, nullptr, GetCurrentThreadId());
    received.clear();
    ASSERT_TRUE(presenter->SimulateClick(frame, 50, 200, 1));
    ASSERT_TRUE(PumpUntil([&] { return !received.empty(); }));
    EXPECT_EQ(GetFocus(), frame);
    ASSERT_TRUE(presenter->SimulateKey(frame, "a"));
    auto chars = [&] {
        std::string text;
        for (const MSG& m : received)
            if (m.message == WM_CHAR)
                text += static_cast<char>(m.wParam);
        return text;
    };
    ASSERT_TRUE(PumpUntil([&] { return chars() == "a"; }));
    EXPECT_EQ(g_hookedA, 1);
    ASSERT_TRUE(presenter->SimulateImeCommit(frame, GbkToUtf8("中")));
    ASSERT_TRUE(PumpUntil([&] { return chars().size() >= 3; }));
    EXPECT_EQ(chars(), "a中");
    UnhookWindowsHookEx(hook);

    // Keys typed right after a click on the page, which the desktop gave to
    // the frame's own surface before our loop had taken the click, are the
    // page's all the same, and come after the click though the page is busy
    // with the pointer's move to it.
    RunPageScript(pane, "document.getElementById('box').value = ''; window.seen = ''; window.slowMoves = true; 1");
    ASSERT_EQ(GetFocus(), frame);
    auto glibUntil = [&](DWORD status) {
        const std::time_t end = std::time(nullptr) + 10;
        while (!(GetQueueStatus(status) & status) && std::time(nullptr) < end)
            presenter->Flush();
        return (GetQueueStatus(status) & status) != 0;
    };
    ASSERT_TRUE(presenter->SimulateClick(frame, 200, 10 + boxTop + 12, 1));
    ASSERT_TRUE(glibUntil(QS_MOUSEBUTTON)) << "the desktop gave us the click";
    ASSERT_TRUE(presenter->SimulateKey(frame, "p", display::GtkPresenter::kShift));
    ASSERT_TRUE(presenter->SimulateKey(frame, "q"));
    ASSERT_TRUE(glibUntil(QS_KEY)) << "and the keys";
    presenter->Flush();
    EXPECT_EQ(GetFocus(), frame) << "the click waits in our queue";
    EXPECT_TRUE(PumpUntil([&] { return RunPageScript(pane, "document.getElementById('box').value") == "Pq"; }, 5000))
        << RunPageScript(pane, "document.getElementById('box').value") << "; the page saw "
        << RunPageScript(pane, "window.seen");
    EXPECT_EQ(GetFocus(), pane);
    RunPageScript(pane, "window.slowMoves = false; 1");

    // Ctrl+A and Ctrl+C in one millisecond: the page wants no bare Ctrl, so
    // the view hands the first chord's Ctrl back while the second chord
    // arrives, just alike but for the order. Each key reaches our loop once,
    // in the order typed.
    GtkWindow* top = ActiveToplevel();
    ASSERT_NE(top, nullptr);
    std::vector<std::pair<UINT, WPARAM>> keys;
    bool secondSent = false;
    test::SetPumpFilter([&](const MSG& m) {
        if (m.hwnd == pane && (m.message == WM_KEYDOWN || m.message == WM_KEYUP)) {
            keys.emplace_back(m.message, m.wParam);
            // The first Ctrl goes to the page as this message is dispatched;
            // the second chord comes before the page has answered.
            if (!secondSent && m.message == WM_KEYDOWN && m.wParam == VK_CONTROL) {
                secondSent = true;
                PutChord(top, GDK_KEY_c);
            }
        }
        return false;
    });
    PutChord(top, GDK_KEY_a);
    const std::vector<std::pair<UINT, WPARAM>> typed = {
        {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYUP, VK_CONTROL},
        {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'C'}, {WM_KEYUP, 'C'}, {WM_KEYUP, VK_CONTROL}};
    PumpUntil([&] { return keys.size() > typed.size(); }, 2000);
    EXPECT_EQ(keys, typed);
    test::SetPumpFilter(nullptr);

    // On a UTF-8 page the same form's query is UTF-8, and reaches the
    // program as the same GBK text. The page is opened at a fragment.
    dir.Write(GbkToUtf8("班级/utf8.htm"), GbkToUtf8("<html><head><meta charset=\"utf-8\"></head><body>"
                                                    "<form id=find action=\"tavrin:搜\"><input name=q value=\"同学\">"
                                                    "</form></body></html>"));
    ASSERT_TRUE(engine->Navigate(location.substr(0, location.rfind('/') + 1) + "utf8.htm#find"));
    ASSERT_TRUE(PumpUntil([&] { return RunPageScript(pane, "document.characterSet") == "UTF-8"; }));
    events.clear();
    RunPageScript(pane, "document.getElementById('find').submit(); 1");
    ASSERT_TRUE(PumpUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].url, "tavrin:搜?q=同学");

    g_received = nullptr;
    DestroyWindow(frame);
    presenter->WindowDestroyed(frame);
}

namespace {

LRESULT CALLBACK FilledProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
        FillRect(hdc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND FilledWindow(COLORREF colour, DWORD style)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = FilledProc;
    wc.lpszClassName = "TavrinDisplayFilled";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "TavrinDisplayFilled", "", WS_POPUP | style, 60, 60, 300, 200, nullptr, nullptr,
                                nullptr, nullptr);
    if (hwnd)
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    return hwnd;
}

uint32_t CapturedPixel(display::GtkPresenter* presenter, HWND hwnd, int x, int y)
{
    std::unique_ptr<Surface> shot = presenter->CaptureWindow(hwnd);
    return shot && x < shot->Width() && y < shot->Height() ? shot->GetPixel(x, y) & 0x00FFFFFF : 0xFFFFFFFFu;
}

} // namespace

// What a window shows between being shown and being drawn must be its own:
// a click aimed at what a capture showed then must land where it was aimed.
TEST(GtkPresenterDisplay, AWindowShownAgainShowsTheFaceColourUntilDrawnNotWhatLayBeneath)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    display::GtkPresenter* presenter = display::StartGtkPresenter();
    ASSERT_TRUE(presenter);
    constexpr uint32_t kBelow = 0xFF00FF, kAbove = 0x00C000;
    HWND below = FilledWindow(RGB(0xFF, 0, 0xFF), WS_VISIBLE);
    HWND above = FilledWindow(RGB(0, 0xC0, 0), 0);
    ASSERT_TRUE(below && above);
    ASSERT_TRUE(PumpUntil([&] { return CapturedPixel(presenter, below, 150, 100) == kBelow; }, 5000));

    const DWORD face = GetSysColor(COLOR_BTNFACE);
    const uint32_t faceRgb = (uint32_t(GetRValue(face)) << 16) | (uint32_t(GetGValue(face)) << 8) | GetBValue(face);
    for (const char* round : {"first", "again"}) {
        SCOPED_TRACE(round);
        ShowWindow(above, SW_SHOWNOACTIVATE);
        // Captured before our loop lets the toolkit draw: the window system
        // shows the window's own background.
        const uint32_t early = CapturedPixel(presenter, above, 150, 100);
        EXPECT_NE(early, kBelow);
        EXPECT_EQ(early, faceRgb);
        EXPECT_TRUE(PumpUntil([&] { return CapturedPixel(presenter, above, 150, 100) == kAbove; }, 5000));
        ShowWindow(above, SW_HIDE);
        EXPECT_TRUE(PumpUntil([&] { return CapturedPixel(presenter, below, 150, 100) == kBelow; }, 5000));
    }
    DestroyWindow(above);
    presenter->WindowDestroyed(above);
    DestroyWindow(below);
    presenter->WindowDestroyed(below);
}

namespace {

// Whether the desktop's keyboard focus is in the X window or a window inside it.
bool XFocusIn(Display* display, Window window)
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    for (Window w = focus; w && w != PointerRoot;) {
        if (w == window)
            return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (parent == root)
            return false;
        w = parent;
    }
    return false;
}

} // namespace

// A key the desktop gave a window of ours belongs to that window, also when
// another program takes the focus right after, before our loop got to the key.
TEST(GtkPresenterDisplay, AKeyTypedJustBeforeTheFocusLeftStillReachesTheWindow)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    display::GtkPresenter* presenter = display::StartGtkPresenter();
    ASSERT_TRUE(presenter);
    Display* other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);

    std::vector<MSG> received;
    g_received = &received;
    HWND frame = RecordingFrame("焦点", 300, 200);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(PumpUntil([&] { return presenter->GetNativeWindow(frame) != 0; }, 5000));
    const Window native = presenter->GetNativeWindow(frame);
    ASSERT_TRUE(presenter->SimulateClick(frame, 50, 100, 1));
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == frame && XFocusIn(other, native); }, 5000));

    // Another program's window, which takes the focus just after the key.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window away = XCreateWindow(other, DefaultRootWindow(other), 500, 500, 50, 50, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(other, away);
    XSync(other, False);
    ASSERT_TRUE(PumpUntil([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(other, away, &a) && a.map_state == IsViewable;
    }, 5000));

    // One connection: the server gives the key to our window, then moves the focus.
    received.clear();
    const KeyCode f7 = XKeysymToKeycode(other, XK_F7);
    XTestFakeKeyEvent(other, f7, True, CurrentTime);
    XTestFakeKeyEvent(other, f7, False, CurrentTime);
    XSetInputFocus(other, away, RevertToParent, CurrentTime);
    XSync(other, False);
    EXPECT_TRUE(PumpUntil([&] {
        for (const MSG& m : received)
            if (m.message == WM_KEYDOWN && m.wParam == VK_F7)
                return true;
        return false;
    }, 3000));
    // The focus-out is handled too, after the key.
    EXPECT_TRUE(PumpUntil([] { return GetForegroundWindow() == nullptr; }, 5000));

    g_received = nullptr;
    XDestroyWindow(other, away);
    XCloseDisplay(other);
    DestroyWindow(frame);
    presenter->WindowDestroyed(frame);
}

// A pane asked for page after page in one step (a class click shows the
// empty page, the current message, then the compose preview) ends on the
// last. Its load waits for our paints, yet the pane reports it as its
// location and as loading at once, as an engine that started it would.
TEST(GtkPresenterDisplay, PagesAskedForInOneStepEndOnTheLastReportedAtOnce)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    display::GtkPresenter* presenter = display::StartGtkPresenter();
    ASSERT_TRUE(presenter);
    HWND frame = FilledWindow(RGB(0xC0, 0xC0, 0xC0), WS_VISIBLE);
    ASSERT_TRUE(frame);
    HWND pane = CreateWindowExA(0, browser::BrowserWindowClass(), "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 150, frame,
                                nullptr, nullptr, nullptr);
    ASSERT_TRUE(pane);
    browser::Engine* engine = browser::GetBrowserEngine(pane);
    ASSERT_TRUE(engine);
    test::TempDir dir;
    std::vector<std::string> pages;
    for (const char* name : {"empty", "message", "compose"})
        pages.push_back(ProgramPath(dir.Write(std::string(name) + ".htm",
                                              std::string("<html><body><p id=name>") + name + "</p></body></html>")
                                        .string())
                            .Str());
    std::vector<std::string> asked;
    engine->SetBeforeNavigate([&](browser::BeforeNavigate& e) { asked.push_back(e.url); });

    for (const std::string& page : pages)
        ASSERT_TRUE(engine->Navigate(page));
    EXPECT_EQ(asked.size(), 3u) << "each is asked about";
    const std::string location = engine->GetLocationURL();
    EXPECT_EQ(location, asked.back());
    EXPECT_TRUE(browser::IsWebKitLoading(pane)) << "a load waiting to start counts as loading";
    ASSERT_TRUE(PumpUntil([&] { return !browser::IsWebKitLoading(pane); }));
    EXPECT_EQ(engine->GetLocationURL(), location);
    EXPECT_EQ(RunPageScript(pane, "document.getElementById('name').textContent"), "compose");

    // One page alone.
    ASSERT_TRUE(engine->Navigate(pages[1]));
    EXPECT_TRUE(browser::IsWebKitLoading(pane));
    ASSERT_TRUE(PumpUntil([&] { return !browser::IsWebKitLoading(pane); }));
    EXPECT_EQ(RunPageScript(pane, "document.getElementById('name').textContent"), "message");
    DestroyWindow(frame);
    presenter->WindowDestroyed(frame);
}
