// Buttons, captions and the resizable dialog on a real desktop: the pointer
// and clicks come through the GTK presenter, the window manager resizes the
// dialog from its grip, and screenshots are checked at chosen pixels.
#include "platform/controls/CommCtrl.h"
#include "platform/display/GtkPresenter.h"
#include "platform/gdi/Png.h"
#include "tests/support/DisplayPump.h"
#include "tests/support/TestControls.h"
#include "tests/toolkit/ControlTestHost.h"
#include "toolkit/controls/button/XTButton.h"
#include "toolkit/controls/caption/XTCaption.h"
#include "toolkit/controls/caption/XTCaptionPopupWnd.h"
#include "toolkit/controls/resize/XTResizeDialog.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Resource.h"
#include "tests/toolkit/ResizeTestForm.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

using namespace tavrin;
using tavrin::test::ControlTestHost;
using tavrin::test::PumpUntil;
using tavrin::test::ColorIndex;

namespace {

// WS_CLIPCHILDREN keeps the host's painting off its child controls.
constexpr DWORD kFrameStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN;

std::string Text(COLORREF c)
{
    // Formats a colour as "r, g, b", so a failed EXPECT_EQ shows the channels rather than one
    // number.
    return std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " + std::to_string(GetBValue(c));
}

// A point of a control in its top-level window's client area.
CPoint InRoot(HWND control, int x, int y)
{
    // Maps from the control's client area to its top-level window's client area. The captures and
    // simulated input use those coordinates.
    POINT pt{x, y};
    MapWindowPoints(control, GetAncestor(control, GA_ROOT), &pt, 1);
    return CPoint(pt.x, pt.y);
}

// Skips when DISPLAY is unset. Otherwise each test starts with the GTK presenter running, the
// default theme and refreshed colours.
class ToolkitDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        m_presenter = display::StartGtkPresenter();
        ASSERT_TRUE(m_presenter);
        InitCommonControls();
        // TearDown sets the default theme again, because cases switch themes.
        XTGetThemeManager()->SetTheme(xtThemeDefault);
        XTGetColorManager()->RefreshColors(FALSE);
    }
    void TearDown() override { XTGetThemeManager()->SetTheme(xtThemeDefault); }

    // The colour the screen shows at a control's point once it equals the
    // expected one (or the last one seen after the time-out).
    COLORREF WaitPixel(HWND control, int x, int y, COLORREF expected)
    {
        // Polls for up to 5000 ms: flush, capture the top-level window, read the pixel. The value
        // is masked to its low 24 bits to compare with RGB values. It returns the last colour
        // seen, so a failure shows the real one. It stays CLR_INVALID if the point never fell
        // inside a capture.
        HWND root = GetAncestor(control, GA_ROOT);
        const CPoint at = InRoot(control, x, y);
        COLORREF seen = CLR_INVALID;
        PumpUntil([&] {
            m_presenter->Flush();
            auto shot = m_presenter->CaptureWindow(root);
            // A capture smaller than the point, such as a window not yet at full size, means keep
            // waiting.
            if (!shot || at.x >= shot->Width() || at.y >= shot->Height())
                return false;
            seen = ColorFromPixel(shot->GetPixel(at.x, at.y)) & 0xFFFFFF;
            return seen == expected;
        }, 5000);
        return seen;
    }
    bool Shown(HWND hwnd)
    {
        // True once a capture covers at least the client area, that is, once the window is on
        // screen at full size.
        return PumpUntil([&] {
            m_presenter->Flush();
            RECT client;
            GetClientRect(hwnd, &client);
            auto shot = m_presenter->CaptureWindow(hwnd);
            return shot && shot->Width() >= client.right && shot->Height() >= client.bottom;
        }, 5000);
    }
    // The condition is never true, so it pumps for the full ms.
    void Settle(int ms) { PumpUntil([] { return false; }, ms); }
    // A screenshot of the window for a look by eye, next to the test's other output.
    void Save(HWND hwnd, const std::string& name)
    {
        // Flushes first so pending drawing is in the shot. Nothing is saved if the capture fails.
        m_presenter->Flush();
        if (auto shot = m_presenter->CaptureWindow(hwnd))
            SavePng(*shot, name.c_str());
    }

    display::GtkPresenter* m_presenter = nullptr;
};

} // namespace

TEST_F(ToolkitDisplay, ButtonsTurnHotAndPressedUnderTheRealPointerInEveryTheme)
{
    struct Case {
        int theme;
        CPoint where;   // the pixel checked, in the button
        COLORREF idle, hot, pressed;
    };
    const int w = 120, h = 32;
    // Classic checks the corner pixel (0, 0); Office XP and 2003 check the middle of the top edge
    // (60, 2). The expected colours come from the palette by index.
    const Case cases[] = {
        // Classic flat: no frame until hot; raised when hot, sunken when pressed.
        {xtThemeDefault, {0, 0}, ColorIndex(15), ColorIndex(20), ColorIndex(16)},
        // Office XP and 2003: the face changes.
        {xtThemeOfficeXP, {w / 2, 2}, ColorIndex(15), ColorIndex(31), ColorIndex(33)},
        {xtThemeOffice2003, {w / 2, 2}, ColorIndex(15), ColorIndex(31), ColorIndex(33)},
    };
    for (const Case& c : cases) {
        XTGetThemeManager()->SetTheme(c.theme);
        // Each case creates its host and button after the theme is set.
        ControlTestHost host(CRect(80, 80, 380, 260), kFrameStyle);
        CXTButton button;
        ASSERT_TRUE(button.Create("&Press", WS_CHILD | WS_VISIBLE, CRect(20, 20, 20 + w, 20 + h), &host, 50));
        ASSERT_TRUE(Shown(host.GetSafeHwnd()));
        const HWND b = button.GetSafeHwnd();
        // Horizontally centred, 6 px above the bottom (y 26 of 32), away from the checked pixel at
        // the top.
        const CPoint centre = InRoot(b, w / 2, h - 6);
        const std::string theme = "theme " + std::to_string(c.theme);

        EXPECT_EQ(Text(WaitPixel(b, c.where.x, c.where.y, c.idle)), Text(c.idle)) << theme << " idle";
        ASSERT_TRUE(m_presenter->SimulatePointer(host.GetSafeHwnd(), centre.x, centre.y));
        EXPECT_EQ(Text(WaitPixel(b, c.where.x, c.where.y, c.hot)), Text(c.hot)) << theme << " hot";
        EXPECT_TRUE(button.IsHot());
        Save(host.GetSafeHwnd(), "button-theme" + std::to_string(c.theme) + "-hot.png");
        ASSERT_TRUE(m_presenter->SimulateButton(host.GetSafeHwnd(), centre.x, centre.y, 1, true));
        EXPECT_EQ(Text(WaitPixel(b, c.where.x, c.where.y, c.pressed)), Text(c.pressed)) << theme << " pressed";
        Save(host.GetSafeHwnd(), "button-theme" + std::to_string(c.theme) + "-pressed.png");
        ASSERT_TRUE(m_presenter->SimulateButton(host.GetSafeHwnd(), centre.x, centre.y, 1, false));
        // The release over the button gives exactly one BN_CLICKED for ID 50.
        EXPECT_TRUE(PumpUntil([&] { return host.Codes(50) == std::vector<UINT>{BN_CLICKED}; }, 5000)) << theme;
        // (250, 150) in the host's client lies outside the button at 20..140 × 20..52, so the
        // button must turn idle and not hot.
        ASSERT_TRUE(m_presenter->SimulatePointer(host.GetSafeHwnd(), 250, 150));
        EXPECT_EQ(Text(WaitPixel(b, c.where.x, c.where.y, c.idle)), Text(c.idle)) << theme << " left";
        EXPECT_FALSE(button.IsHot());
    }
}

TEST_F(ToolkitDisplay, ADoubleClickPressesTheButtonTwice)
{
    ControlTestHost host(CRect(80, 80, 380, 260), kFrameStyle);
    CXTButton button;
    ASSERT_TRUE(button.Create("Twice", WS_CHILD | WS_VISIBLE, CRect(20, 20, 140, 52), &host, 51));
    ASSERT_TRUE(Shown(host.GetSafeHwnd()));
    // Waits for the host to be the foreground window and settles, so both presses reach the
    // button.
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == host.GetSafeHwnd(); }, 5000));
    Settle(200);
    const CPoint at = InRoot(button.GetSafeHwnd(), 40, 16);
    // Two quick presses of the real pointer, which the window system turns
    // into a click and a double click. The first one is taken in full (its
    // capture released) before the second, well within the double-click time.
    for (size_t i = 1; i <= 2; ++i) {
        ASSERT_TRUE(m_presenter->SimulateButton(host.GetSafeHwnd(), at.x, at.y, 1, true));
        ASSERT_TRUE(m_presenter->SimulateButton(host.GetSafeHwnd(), at.x, at.y, 1, false));
        if (i == 1) {
            ASSERT_TRUE(PumpUntil([&] { return host.Codes(51).size() == 1 && GetCapture() == nullptr; }, 300));
        }
    }
    // Waits for at least three codes, then settles, so any extra code would show in the exact
    // comparison.
    EXPECT_TRUE(PumpUntil([&] { return host.Codes(51).size() >= 3; }, 5000));
    Settle(200);
    EXPECT_EQ(host.Codes(51), (std::vector<UINT>{BN_CLICKED, BN_DOUBLECLICKED, BN_CLICKED}));
    // After the second release, the button is not left pushed.
    EXPECT_FALSE(button.IsPushed());
}

TEST_F(ToolkitDisplay, CaptionsDrawInEveryThemeAndTheCloseButtonCommandsTheOwner)
{
    for (int theme : {xtThemeDefault, xtThemeOfficeXP, xtThemeOffice2003}) {
        XTGetThemeManager()->SetTheme(theme);
        XTGetColorManager()->RefreshColors(FALSE);
        ControlTestHost host(CRect(80, 80, 380, 260), kFrameStyle);
        CXTCaption caption;
        ASSERT_TRUE(caption.Create(&host, "Caption Text", CPWS_EX_CLOSEBUTTON, WS_CHILD | WS_VISIBLE,
                                   CRect(10, 10, 250, 32), 90));
        ASSERT_TRUE(Shown(host.GetSafeHwnd()));
        // Office 2003 expects a palette colour at the caption's corner; the other themes expect
        // the button face.
        const COLORREF corner = theme == xtThemeOffice2003 ? ColorIndex(54) : ::GetSysColor(COLOR_BTNFACE);
        EXPECT_EQ(Text(WaitPixel(caption.GetSafeHwnd(), 0, 0, corner)), Text(corner)) << "theme " << theme;
        Save(host.GetSafeHwnd(), "caption-theme" + std::to_string(theme) + ".png");

        // (8, 7) lies inside the caption's close button.
        const CPoint at = InRoot(caption.GetCaptionButton().GetSafeHwnd(), 8, 7);
        ASSERT_TRUE(m_presenter->SimulateClick(host.GetSafeHwnd(), at.x, at.y, 1));
        EXPECT_TRUE(PumpUntil([&] { return !host.Codes(90).empty(); }, 5000)) << "theme " << theme;
        // One notification with code 0 for ID 90. The last recorded message carries the caption's
        // window handle in lParam.
        EXPECT_EQ(host.Codes(90), std::vector<UINT>{0});
        ASSERT_FALSE(host.m_messages.empty());
        EXPECT_EQ(host.m_messages.back().lParam, reinterpret_cast<LPARAM>(caption.GetSafeHwnd()));
    }
}

TEST_F(ToolkitDisplay, CaptionPopupClosesOnceWhenTheFocusLeavesAndPinsBack)
{
    ControlTestHost host(CRect(80, 80, 420, 340), kFrameStyle);
    // The host records these two popup messages; count tallies each one.
    host.m_record = {WM_CAPTION_POPUP_CLOSE, WM_CAPTION_POPUP_PIN};
    auto count = [&](UINT message) {
        int n = 0;
        for (const auto& m : host.m_messages)
            n += m.message == message;
        return n;
    };
    CWnd view, child, other;
    // The view is the edit's parent and fixes where the popup appears. The other edit sits
    // directly on the host, as a click target outside the popup.
    ASSERT_TRUE(view.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), "view",
                              WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(10, 40, 230, 220), &host, 5));
    ASSERT_TRUE(child.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "pane", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                               CRect(0, 20, 220, 180), &view, 6));
    ASSERT_TRUE(other.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "other", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                               CRect(240, 40, 320, 64), &host, 7));
    CXTCaption caption;
    ASSERT_TRUE(caption.Create(&host, "Pane", 0, WS_CHILD | WS_VISIBLE, CRect(10, 10, 230, 32), 91));
    // The edit becomes the caption's pane. Its screen rect is saved to check it returns exactly
    // after the pin.
    caption.SetChildWindow(&child, &host);
    ASSERT_TRUE(Shown(host.GetSafeHwnd()));
    CRect before;
    child.GetWindowRect(&before);

    auto open = [&] {
        // (6, 6) inside the caption button opens the popup. open succeeds only once the popup
        // exists and is visible.
        const CPoint at = InRoot(caption.GetCaptionButton().GetSafeHwnd(), 6, 6);
        return m_presenter->SimulateClick(host.GetSafeHwnd(), at.x, at.y, 1) &&
               PumpUntil([&] { return caption.GetPopupWnd() && caption.GetPopupWnd()->IsWindowVisible(); }, 5000);
    };
    ASSERT_TRUE(open());
    CXTCaptionPopupWnd* popup = caption.GetPopupWnd();
    CRect expected;
    view.GetClientRect(&expected);
    // The view's client grown by twice the edge size on each side. For example, a 220 × 180 client
    // with a 2 px edge gives 228 × 188, starting 4 px above and left of the view.
    expected.InflateRect(2 * GetSystemMetrics(SM_CXEDGE), 2 * GetSystemMetrics(SM_CYEDGE));
    view.ClientToScreen(&expected);
    CRect shown;
    popup->GetWindowRect(&shown);
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(Shown(popup->GetSafeHwnd()));
    Settle(200);
    // The focus is inside the popup, so it stays open after 200 ms.
    EXPECT_EQ(caption.GetPopupWnd(), popup) << "open while the focus is in it";
    Save(popup->GetSafeHwnd(), "caption-popup.png");

    // A click on another window: closed once.
    const CPoint elsewhere = InRoot(other.GetSafeHwnd(), 10, 10);
    ASSERT_TRUE(m_presenter->SimulateClick(host.GetSafeHwnd(), elsewhere.x, elsewhere.y, 1));
    EXPECT_TRUE(PumpUntil([&] { return caption.GetPopupWnd() == nullptr; }, 5000));
    Settle(200);
    // Losing the focus sends exactly one close, and the edit is back in the view.
    EXPECT_EQ(count(WM_CAPTION_POPUP_CLOSE), 1);
    EXPECT_EQ(child.GetParent(), &view);

    // The pin puts the pane back where it was.
    ASSERT_TRUE(open());
    popup = caption.GetPopupWnd();
    CXTCaptionButton& pin = popup->GetPinButton();
    ASSERT_TRUE(Shown(popup->GetSafeHwnd()));
    CRect pinRect;
    pin.GetWindowRect(&pinRect);
    CRect popupClient;
    popup->GetClientRect(&popupClient);
    popup->ClientToScreen(&popupClient);
    // The pin's position in the popup's client coordinates, 5 px inside its top-left corner.
    const CPoint pinAt(pinRect.left - popupClient.left + 5, pinRect.top - popupClient.top + 5);
    ASSERT_TRUE(m_presenter->SimulateClick(popup->GetSafeHwnd(), pinAt.x, pinAt.y, 1));
    EXPECT_TRUE(PumpUntil([&] { return caption.GetPopupWnd() == nullptr; }, 5000));
    Settle(100);
    EXPECT_EQ(count(WM_CAPTION_POPUP_PIN), 1);
    // The pin sends one pin message and no extra close; the edit returns to its old screen rect.
    EXPECT_EQ(count(WM_CAPTION_POPUP_CLOSE), 1);
    EXPECT_EQ(child.GetParent(), &view);
    CRect after;
    child.GetWindowRect(&after);
    EXPECT_EQ(after, before);
}

namespace {

// Control IDs 101 to 104.
enum { IDC_RIGHT = 101, IDC_GROW, IDC_HALF, IDC_GROUP };

class GripDialog : public CXTResizeDialog {
public:
    GripDialog() : CXTResizeDialog(0, nullptr, 0)
    {
        // The template is built in code in dialog units, a 200 × 140 resizable popup. The builder
        // is kept in a member alongside the dialog.
        m_builder = std::make_unique<tavrin::test::TemplateBuilder>(
            "缩放", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, 40, 40, 200, 140, "宋体", 9);
        const DWORD child = WS_CHILD | WS_VISIBLE;
        m_builder->Add("STATIC", "right", IDC_RIGHT, child | SS_BLACKRECT, 10, 10, 30, 10)
            .Add("STATIC", "grow", IDC_GROW, child | SS_GRAYRECT, 10, 30, 40, 20)
            .Add("STATIC", "half", IDC_HALF, child | SS_BLACKRECT, 10, 60, 30, 10)
            .Add("BUTTON", "组", IDC_GROUP, child | BS_GROUPBOX, 100, 10, 80, 60);
        // Created in the constructor, so the dialog exists once the object does; the test checks
        // its handle.
        CreateIndirect(m_builder->Get(), nullptr);
    }
    BOOL OnInitDialog() override
    {
        CXTResizeDialog::OnInitDialog();
        // Anchors as fractions of the size change. (1,0,1,0) moves right by dx; (0,0,1,1) grows by
        // dx and dy; (0.5,0,0.5,0) moves by dx / 2 and keeps its width. For example, dx 100 moves
        // it 50.
        SetResize(IDC_RIGHT, nullptr, CXTAnchorRect(1, 0, 1, 0));
        SetResize(IDC_GROW, nullptr, CXTAnchorRect(0, 0, 1, 1));
        SetResize(IDC_HALF, nullptr, CXTAnchorRect(0.5f, 0, 0.5f, 0));
        SetResize(IDC_GROUP, nullptr, CXTAnchorRect(0, 0, 1, 1));
        return TRUE;
    }
    CRect Item(UINT id) const { return tavrin::test::ChildRect(this, id); }
    std::unique_ptr<tavrin::test::TemplateBuilder> m_builder;
};

} // namespace

TEST_F(ToolkitDisplay, ResizableDialogKeepsItsAnchorsWhileTheDesktopResizesIt)
{
    GripDialog dialog;
    ASSERT_TRUE(dialog.GetSafeHwnd());
    ASSERT_TRUE(Shown(dialog.GetSafeHwnd()));
    Settle(300);
    const CRect right = dialog.Item(IDC_RIGHT), grow = dialog.Item(IDC_GROW), half = dialog.Item(IDC_HALF);
    const CRect group = dialog.Item(IDC_GROUP);
    CRect before;
    dialog.GetWindowRect(&before);
    CRect client;
    dialog.GetClientRect(&client);

    // Drag the grip 100 right and 50 down: the desktop resizes the window.
    const CPoint at(client.right - 6, client.bottom - 6);
    // Press, move 100 right and 50 down, and release on the grip, settling between steps so the
    // window manager follows the drag.
    ASSERT_TRUE(m_presenter->SimulateButton(dialog.GetSafeHwnd(), at.x, at.y, 1, true));
    Settle(300);
    ASSERT_TRUE(m_presenter->SimulatePointer(dialog.GetSafeHwnd(), at.x + 100, at.y + 50));
    Settle(300);
    ASSERT_TRUE(m_presenter->SimulateButton(dialog.GetSafeHwnd(), at.x + 100, at.y + 50, 1, false));
    CRect after;
    // Accepts a growth of at least 60 by 30. The checks below use the dx and dy the window manager
    // actually gave.
    ASSERT_TRUE(PumpUntil([&] {
        dialog.GetWindowRect(&after);
        return after.Width() >= before.Width() + 60 && after.Height() >= before.Height() + 30;
    }, 5000)) << "width " << after.Width() << " was " << before.Width();
    Settle(300);
    dialog.GetWindowRect(&after);
    const int dx = after.Width() - before.Width(), dy = after.Height() - before.Height();

    EXPECT_EQ(dialog.Item(IDC_RIGHT), CRect(right.left + dx, right.top, right.right + dx, right.bottom));
    EXPECT_EQ(dialog.Item(IDC_GROW), CRect(grow.left, grow.top, grow.right + dx, grow.bottom + dy));
    // Integer halving: dx 101 expects a move of 50.
    EXPECT_EQ(dialog.Item(IDC_HALF).left, half.left + dx / 2) << "dx " << dx;
    EXPECT_EQ(dialog.Item(IDC_HALF).Width(), half.Width());
    CRect grip;
    dialog.GetSizeGrip().GetWindowRect(&grip);
    dialog.ScreenToClient(&grip);
    CRect nowClient;
    dialog.GetClientRect(&nowClient);
    // The grip is repositioned, so its bottom-right corner stays one pixel inside the new client
    // corner.
    EXPECT_EQ(grip.BottomRight(), CPoint(nowClient.right - 1, nowClient.bottom - 1)) << "the grip stays in the corner";

    // The screen: the moved block at its new place, the old place and the
    // group box's old right edge cleared.
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // The moved black block is drawn at its new place, and the face colour shows at its old place
    // and along the group box's old right edge.
    EXPECT_EQ(Text(WaitPixel(dialog.GetSafeHwnd(), right.left + dx + 2, right.top + 2, RGB(0, 0, 0))),
              Text(RGB(0, 0, 0)));
    EXPECT_EQ(Text(WaitPixel(dialog.GetSafeHwnd(), right.left + 2, right.top + 2, face)), Text(face));
    EXPECT_EQ(Text(WaitPixel(dialog.GetSafeHwnd(), group.right - 1, group.top + 30, face)), Text(face))
        << "no trail of the group box";
    Save(dialog.GetSafeHwnd(), "resize-dialog-grown.png");

    // Smaller than it started: the desktop stops at the minimum size.
    dialog.GetClientRect(&client);
    // Drags 250 left and 200 up from the grown corner.
    const CPoint corner(client.right - 6, client.bottom - 6);
    ASSERT_TRUE(m_presenter->SimulateButton(dialog.GetSafeHwnd(), corner.x, corner.y, 1, true));
    Settle(300);
    ASSERT_TRUE(m_presenter->SimulatePointer(dialog.GetSafeHwnd(), corner.x - 250, corner.y - 200));
    Settle(300);
    ASSERT_TRUE(m_presenter->SimulateButton(dialog.GetSafeHwnd(), corner.x - 250, corner.y - 200, 1, false));
    CRect smallest;
    // Waits until the window shrinks at all, then settles and reads the final size.
    PumpUntil([&] {
        dialog.GetWindowRect(&smallest);
        return smallest.Width() < after.Width();
    }, 5000);
    Settle(300);
    dialog.GetWindowRect(&smallest);
    // It stops no smaller than the size it started at. The right block keeps its offset for the
    // width still gained over the start.
    EXPECT_GE(smallest.Width(), before.Width());
    EXPECT_GE(smallest.Height(), before.Height());
    EXPECT_EQ(dialog.Item(IDC_RIGHT).TopLeft(), right.TopLeft() + CSize(smallest.Width() - before.Width(), 0));
    dialog.DestroyWindow();
}

namespace {

// A pager's request to the window manager: the window's new size.
bool AskDesktopToResize(unsigned long window, int width, int height)
{
    // Opens its own display connection and closes it after sending the request.
    Display* display = XOpenDisplay(nullptr);
    if (!display || !window)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_MOVERESIZE_WINDOW", False);
    event.xclient.format = 32;
    // Under the window-manager hints standard: bits 0–7 give static gravity (10), bits 10 and 11
    // mark width and height as given, and the value 2 in bits 12–13 marks a pager. Bits 8 and 9
    // are clear, so l[1] and l[2], the position, are unused.
    event.xclient.data.l[0] = 10 /* static gravity */ | (1 << 10) | (1 << 11) | (2 << 12) /* from a pager */;
    event.xclient.data.l[3] = width;
    event.xclient.data.l[4] = height;
    // Sent to the root window with the substructure masks, the form in which the window manager
    // receives such requests.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

} // namespace

TEST_F(ToolkitDisplay, FormViewKeepsItsAnchorsWhileItsFrameIsResizedOnScreen)
{
    // Saves the resource handle. The module with the fixture's resources is set for the form's
    // creation, and the old handle is restored at the end.
    HINSTANCE old = AfxGetResourceHandle();
    HMODULE module = tavrin::win::CreateResourceModule(TavrinMfcFixtureResources());
    AfxSetResourceHandle(module);
    auto* frame = new CFrameWnd; // frees itself when destroyed
    ASSERT_TRUE(frame->Create(nullptr, "表单", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 260, 200)));
    auto* form = new tavrin::test::TestResizeForm;
    // With the pane ID, the frame's RecalcLayout sizes the form to fill its client area.
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST));
    frame->RecalcLayout();
    ASSERT_TRUE(Shown(frame->GetSafeHwnd()));
    // The form's full designed size. The frame starts smaller, so the form shows scroll bars.
    const CSize total = form->GetTotalSize();
    const CRect name = form->Item(IDC_FORM_NAME), check = form->Item(IDC_FORM_CHECK);
    EXPECT_TRUE(form->GetStyle() & (WS_HSCROLL | WS_VSCROLL)) << "smaller than its form: it scrolls";

    // The desktop makes the frame larger than the form.
    CRect frameRect, client;
    frame->GetWindowRect(&frameRect);
    form->GetClientRect(&client);
    // Grows the frame by the form's shortfall plus 120 (and 60 in height). For example, a frame
    // 200 wide, form client 180 and total 300 ask for 200 + 120 + 120 = 440.
    const int wantW = frameRect.Width() + (total.cx - client.Width()) + 120;
    const int wantH = frameRect.Height() + (total.cy - client.Height()) + 60;
    ASSERT_TRUE(AskDesktopToResize(m_presenter->GetNativeWindow(frame->GetSafeHwnd()), wantW, wantH));
    ASSERT_TRUE(PumpUntil([&] {
        CRect rc;
        form->GetClientRect(&rc);
        return rc.Width() >= total.cx + 60 && rc.Height() >= total.cy + 30;
    }, 5000)) << [&] {
        CRect f, c, v;
        frame->GetWindowRect(&f);
        frame->GetClientRect(&c);
        form->GetWindowRect(&v);
        return "frame " + std::to_string(f.Width()) + "x" + std::to_string(f.Height()) + " client " +
               std::to_string(c.Width()) + "x" + std::to_string(c.Height()) + " view " + std::to_string(v.Width()) +
               "x" + std::to_string(v.Height()) + " want " + std::to_string(wantW) + "x" + std::to_string(wantH) +
               " total " + std::to_string(total.cx) + "x" + std::to_string(total.cy);
    }();
    Settle(300);
    CRect now;
    form->GetClientRect(&now);
    // How far the client now exceeds the total size. The name field grows by dx and the check box
    // moves down by dy from where they were measured at the start.
    const int dx = now.Width() - total.cx, dy = now.Height() - total.cy;
    EXPECT_EQ(form->Item(IDC_FORM_NAME), CRect(name.left, name.top, name.right + dx, name.bottom));
    EXPECT_EQ(form->Item(IDC_FORM_CHECK), check + CPoint(0, dy));

    // On screen: the check box drawn at its new place, its old place cleared.
    const HWND formWnd = form->GetSafeHwnd();
    // A pixel 3 px in from the top-right corner serves as the background colour.
    const COLORREF face = tavrin::test::SurfacePixel(formWnd, now.right - 3, 3);
    // Counts pixels that differ from the background in the first 12 columns of the rect.
    auto inked = [&](const CRect& rc) {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.left + 12; ++x)
                n += tavrin::test::SurfacePixel(formWnd, x, y) != face;
        return n;
    };
    m_presenter->Flush();
    // More than 5 drawn pixels at the check box's new place, and none left at its old one.
    EXPECT_GT(inked(check + CPoint(0, dy)), 5);
    Save(frame->GetSafeHwnd(), "form-view-grown.png");
    EXPECT_EQ(inked(check), 0);
    frame->DestroyWindow();
    // The resource handle is restored and the module destroyed only after the frame is gone.
    AfxSetResourceHandle(old);
    tavrin::win::DestroyResourceModule(module);
}
