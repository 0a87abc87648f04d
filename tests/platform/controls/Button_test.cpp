/*
 * Checks the button control against what the standard Win32 button class gives. ControlHost
 * creates each button and records the notices sent to its parent. Each test builds buttons in a
 * fresh host and drives them with messages, or with injected mouse and key input followed by
 * PumpAll. It then compares the notices taken, the check and push state, styles and pixels. Dialog
 * codes, check states by type, click rules, radio groups, owner drawing, painting, images and a
 * group box's hit testing are covered.
 */
#include "platform/controls/Button.h"
#include "platform/win/WindowQuery.h"
#include "tests/platform/controls/ControlHost.h"

#include <gtest/gtest.h>

using namespace tavrin::test;

namespace {

// Rectangle in the host's client area, 100 by 30.
constexpr RECT kRect{10, 10, 110, 40};

struct StyleCase {
    DWORD style;
    LRESULT dlgCode;
};

} // namespace

// WM_GETDLGCODE answers by button type. An owner-draw button counts as an ordinary push button and
// a group box as static.
TEST(Button, DialogCodesFollowTheType)
{
    ControlHost host;
    const StyleCase cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_AUTOCHECKBOX, DLGC_BUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_GROUPBOX, DLGC_STATIC},
        {BS_OWNERDRAW, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
    };
    for (const StyleCase& c : cases) {
        // Each case creates and destroys its own button, so one style cannot affect the next case.
        HWND b = host.Create(WC_BUTTON, "x", WS_CHILD | WS_VISIBLE | c.style, kRect, 1);
        EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0), c.dlgCode) << c.style;
        DestroyWindow(b);
    }
}

// BM_SETCHECK returns 0 in every case. The check is read back through BM_GETCHECK and through the
// low two bits of BM_GETSTATE.
TEST(Button, CheckMessagesByType)
{
    ControlHost host;
    struct Case {
        DWORD style;
        WPARAM set;
        LRESULT got;
    } cases[] = {
        {BS_PUSHBUTTON, BST_CHECKED, BST_UNCHECKED},        // push buttons have no check
        {BS_CHECKBOX, BST_CHECKED, BST_CHECKED},
        {BS_AUTOCHECKBOX, BST_INDETERMINATE, BST_CHECKED},   // two states only
        {BS_3STATE, BST_INDETERMINATE, BST_INDETERMINATE},
        {BS_RADIOBUTTON, BST_CHECKED, BST_CHECKED},
    };
    for (const Case& c : cases) {
        HWND b = host.Create(WC_BUTTON, "x", WS_CHILD | WS_VISIBLE | c.style, kRect, 1);
        EXPECT_EQ(SendMessageA(b, BM_SETCHECK, c.set, 0), 0);
        EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), c.got) << c.style;
        EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0) & 3, c.got);
        DestroyWindow(b);
    }
}

TEST(Button, StateAndStyleMessages)
{
    ControlHost host;
    HWND b = host.Create(WC_BUTTON, "OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kRect, 7);
    // BM_SETSTATE only sets or clears the pushed flag.
    SendMessageA(b, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0), BST_PUSHED);
    SendMessageA(b, BM_SETSTATE, FALSE, 0);
    EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0), 0);
    SendMessageA(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // BM_SETSTYLE changes only the type bits, so WS_VISIBLE is kept.
    EXPECT_EQ(GetWindowLongA(b, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_NE(GetWindowLongA(b, GWL_STYLE) & WS_VISIBLE, 0);
    SetFocus(b);
    // Focus shows as BST_FOCUS, now that pushed has been cleared.
    EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0), BST_FOCUS);
    // No font set: WM_GETFONT answers null, then the font given.
    EXPECT_EQ(SendMessageA(b, WM_GETFONT, 0, 0), 0);
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(SendMessageA(b, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
}

TEST(Button, ClickByMouseNotifiesOnReleaseInsideOnly)
{
    ControlHost host;
    HWND b = host.Create(WC_BUTTON, "Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kRect, 5);
    host.Clear();
    // A single click gives the button focus and sends exactly one BN_CLICKED carrying the id 5.
    ClickAt(b, 20, 10);
    EXPECT_EQ(GetFocus(), b);
    auto notices = host.Take();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], (Notice{WM_COMMAND, b, 5, BN_CLICKED, 0}));

    // Pressed, dragged out and released outside: no click, no longer pushed.
    POINT in = ScreenPoint(b, 20, 10), out = ScreenPoint(b, 200, 10);
    tavrin::win::InjectMouseMove(in.x, in.y);
    tavrin::win::InjectMouseButton(tavrin::win::MouseButton::Left, true);
    PumpAll();
    EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    tavrin::win::InjectMouseMove(out.x, out.y);
    PumpAll();
    EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    tavrin::win::InjectMouseButton(tavrin::win::MouseButton::Left, false);
    PumpAll();
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(Button, SpaceClicksOnRelease)
{
    ControlHost host;
    HWND b = host.Create(WC_BUTTON, "Go", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, kRect, 5);
    SetFocus(b);
    host.Clear();
    tavrin::win::InjectKey(VK_SPACE, true);
    PumpAll();
    EXPECT_TRUE(host.Take().empty());
    // Pressing space marks the button pushed without a notice. The click and the toggle of the
    // auto check box come only on release.
    EXPECT_EQ(SendMessageA(b, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
    tavrin::win::InjectKey(VK_SPACE, false);
    PumpAll();
    EXPECT_EQ(host.Codes(), std::vector<UINT>{BN_CLICKED});
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST(Button, AutoRadioButtonsCheckOneOfTheirGroup)
{
    ControlHost host;
    const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    HWND a = host.Create(WC_BUTTON, "a", radio | WS_GROUP, {10, 10, 100, 30}, 1);
    HWND b = host.Create(WC_BUTTON, "b", radio, {10, 40, 100, 60}, 2);
    HWND c = host.Create(WC_BUTTON, "c", radio, {10, 70, 100, 90}, 3);
    HWND d = host.Create(WC_BUTTON, "d", radio | WS_GROUP, {10, 100, 100, 120}, 4); // next group
    SendMessageA(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(d, BM_SETCHECK, BST_CHECKED, 0);
    host.Clear();
    // BM_CLICK acts as a user click. It unchecks every radio from a, the WS_GROUP start, up to d,
    // which starts the next group and stays checked. It sends a single notice.
    SendMessageA(c, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(c, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(d, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(host.Take(), (std::vector<Notice>{{WM_COMMAND, c, 3, BN_CLICKED, 0}}));
    // The checked one is the group's tab stop.
    EXPECT_NE(GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP, 0);
    EXPECT_EQ(GetWindowLongA(a, GWL_STYLE) & WS_TABSTOP, 0);
}

TEST(Button, AutoCheckBoxesCycle)
{
    ControlHost host;
    // These buttons are never shown; BM_CLICK still works on them.
    HWND two = host.Create(WC_BUTTON, "2", WS_CHILD | BS_AUTOCHECKBOX, kRect, 1);
    HWND three = host.Create(WC_BUTTON, "3", WS_CHILD | BS_AUTO3STATE, kRect, 2);
    std::vector<LRESULT> seen2, seen3;
    for (int i = 0; i < 3; ++i) {
        SendMessageA(two, BM_CLICK, 0, 0);
        SendMessageA(three, BM_CLICK, 0, 0);
        seen2.push_back(SendMessageA(two, BM_GETCHECK, 0, 0));
        seen3.push_back(SendMessageA(three, BM_GETCHECK, 0, 0));
    }
    // Three clicks move the two-state box through 1, 0, 1 and the three-state box through checked,
    // indeterminate and unchecked.
    EXPECT_EQ(seen2, (std::vector<LRESULT>{1, 0, 1}));
    EXPECT_EQ(seen3, (std::vector<LRESULT>{1, 2, 0}));
}

TEST(Button, DisabledButtonsIgnoreClicks)
{
    ControlHost host;
    HWND b = host.Create(WC_BUTTON, "x", WS_CHILD | WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX, kRect, 1);
    host.Clear();
    // Neither BM_CLICK nor a mouse click affects a disabled button.
    SendMessageA(b, BM_CLICK, 0, 0);
    ClickAt(b, 5, 5);
    EXPECT_TRUE(host.Take().empty());
    EXPECT_EQ(SendMessageA(b, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST(Button, OwnerDrawAsksTheParentWithStates)
{
    ControlHost host;
    // An owner-draw button sends WM_DRAWITEM to its parent: a full draw when it is first painted,
    // then a draw for each focus or selection change, with the states at that moment.
    HWND b = host.Create(WC_BUTTON, "o", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, kRect, 9);
    PumpAll();
    auto first = host.Take();
    ASSERT_FALSE(first.empty());
    // Creation may send other notices, so only the last one is checked.
    EXPECT_EQ(first.back(), (Notice{WM_DRAWITEM, b, 9, ODA_DRAWENTIRE, 0}));
    SetFocus(b);
    SendMessageA(b, BM_SETSTATE, TRUE, 0);
    SendMessageA(b, BM_SETSTATE, FALSE, 0);
    EnableWindow(b, FALSE);
    PumpAll();
    std::vector<Notice> drawn;
    for (const Notice& n : host.Take())
        if (n.message == WM_DRAWITEM)
            drawn.push_back(n);
    std::vector<Notice> expected = {
        {WM_DRAWITEM, b, 9, ODA_FOCUS, ODS_FOCUS},
        {WM_DRAWITEM, b, 9, ODA_SELECT, ODS_SELECTED | ODS_FOCUS},
        {WM_DRAWITEM, b, 9, ODA_SELECT, ODS_FOCUS},
    };
    // Focus, push and release give the first three draws. Disabling then redraws the whole button
    // with ODS_DISABLED, which is checked on the last draw.
    ASSERT_GE(drawn.size(), expected.size());
    EXPECT_EQ(std::vector<Notice>(drawn.begin(), drawn.begin() + 3), expected);
    EXPECT_EQ(drawn.back().code, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_NE(drawn.back().state & ODS_DISABLED, 0u);
}

TEST(Button, PaintsIntoTheDcOfWmPaint)
{
    ControlHost host;
    HWND b = host.Create(WC_BUTTON, "", WS_CHILD | BS_PUSHBUTTON, {0, 0, 40, 20}, 1);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 20);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 40, 20};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // A DC in wParam makes the button paint into it instead of beginning its own paint, so the
    // white bitmap can be read back.
    SendMessageA(b, WM_PAINT, reinterpret_cast<WPARAM>(mem), 0);
    // The face is the button colour, the bottom-right edge the dark shadow.
    EXPECT_EQ(GetPixel(mem, 20, 10), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(mem, 39, 19), GetSysColor(COLOR_3DDKSHADOW));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

TEST(Button, CheckBoxPixels)
{
    ControlHost host;
    HWND b = host.Create(WC_BUTTON, "Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, {10, 10, 110, 30}, 1);
    // The box sits at the left, centred: white inside with the sunken edge.
    EXPECT_EQ(PixelAt(b, 6, 9), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(PixelAt(b, 0, 3), GetSysColor(COLOR_BTNSHADOW));
    SendMessageA(b, BM_SETCHECK, BST_CHECKED, 0);
    // The check mark darkens the middle of the box.
    int dark = 0;
    for (int y = 5; y < 14; ++y)
        for (int x = 3; x < 11; ++x)
            dark += PixelAt(b, x, y) == GetSysColor(COLOR_WINDOWTEXT);
    EXPECT_GT(dark, 5);
}

TEST(Button, ImagesReplaceTheText)
{
    ControlHost host;
    // With BS_BITMAP the image is drawn and the text is not.
    HWND b = host.Create(WC_BUTTON, "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_BITMAP, {10, 10, 50, 50}, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 8, 8};
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(mem, &all, green);
    // The bitmap is taken out of the memory DC before it is handed to the button.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    // BM_SETIMAGE returns the previous image, which is null before any image is set.
    EXPECT_EQ(SendMessageA(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bmp)), 0);
    EXPECT_EQ(SendMessageA(b, BM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bmp));
    // The 40 by 40 button centres the 8 by 8 bitmap at 16 to 23, so 20,20 falls on it and 6,6 on
    // the bare face.
    EXPECT_EQ(PixelAt(b, 20, 20), RGB(0, 200, 0)); // centred
    EXPECT_EQ(PixelAt(b, 6, 6), GetSysColor(COLOR_BTNFACE));
    // The button goes first, since it still holds the bitmap that BM_GETIMAGE returned.
    DestroyWindow(b);
    DeleteObject(bmp);
    DeleteObject(green);
}

// A group box made before the radios it frames lies above them; clicks still
// reach the radios, and a click on its own frame goes to the dialog.
TEST(Button, AGroupBoxAboveItsRadiosLetsTheirClicksThrough)
{
    ControlHost host;
    HWND group = host.Create(WC_BUTTON, "选项", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, RECT{5, 5, 200, 100}, 1);
    HWND radio = host.Create(WC_BUTTON, "a", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, RECT{20, 30, 150, 50}, 2);
    ASSERT_TRUE(group && radio);
    // The group box answers HTTRANSPARENT, so hit testing passes to the window below. That is the
    // radio at 40,40, and the host itself on the frame at 100,80.
    EXPECT_EQ(SendMessageA(group, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_EQ(WindowFromPoint(ScreenPoint(host.Handle(), 40, 40)), radio);
    EXPECT_EQ(WindowFromPoint(ScreenPoint(host.Handle(), 100, 80)), host.Handle());
    // A real click through the box reaches the radio and checks it.
    ClickAt(host.Handle(), 40, 40);
    EXPECT_EQ(SendMessageA(radio, BM_GETCHECK, 0, 0), BST_CHECKED);
}
