// The caption bar: its text and button rectangles, colours over a system
// colour change, the close button's command, the Office 2003 backgrounds,
// and the popup that holds the hidden pane (opened, closed once when the
// focus leaves, pinned back) on a driven clock.
#include "platform/base/Clock.h"
#include "platform/win/Hooks.h"
#include "platform/win/Input.h"
#include "platform/win/SystemProfile.h"
#include "tests/toolkit/ControlTestHost.h"
#include "tests/toolkit/ToolkitTestSupport.h"
#include "toolkit/controls/caption/XTCaption.h"
#include "toolkit/controls/caption/XTCaptionPopupWnd.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "toolkit/controls/common/XTGlobalData.h"
#include "toolkit/res/ToolkitIds.h"

#include <memory>

using namespace tavrin;
using tavrin::test::ColorText;
using tavrin::test::ControlTestHost;
using tavrin::test::FakeThemeLibrary;
using tavrin::test::PumpQueue;
using tavrin::test::SurfacePixel;
using tavrin::test::ColorIndex;

namespace {

// Gives every caption here a 200 by 22 client area; the 200 and 22 in the expected rectangles and
// pixel coordinates below come from it.
constexpr UINT kCaptionId = 77;
const CRect kCaptionRect(10, 10, 210, 32);

// Starts each test from the default theme with freshly read colours and its own host window, whose
// m_record list is set to the two popup notifications so that Count can tally them.
class CaptionTest : public tavrin::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        XTGetThemeManager()->SetTheme(xtThemeDefault);
        XTGetColorManager()->RefreshColors(FALSE);
        m_host = std::make_unique<ControlTestHost>();
        m_host->m_record = {WM_CAPTION_POPUP_CLOSE, WM_CAPTION_POPUP_PIN};
    }
    // Drops the host first, then removes any fake theme library and re-reads the colours, so
    // colours a test read with the fake library installed do not carry into the next test.
    void TearDown() override
    {
        m_host.reset();
        FakeThemeLibrary::Uninstall();
        XTGetColorManager()->RefreshColors(FALSE);
        ToolkitTest::TearDown();
    }
    // Tallies the host's logged messages with this id; each comparison adds 1 on a match, so two
    // closes give 2.
    int Count(UINT message) const
    {
        int n = 0;
        for (const auto& m : m_host->m_messages)
            n += m.message == message;
        return n;
    }
    std::unique_ptr<ControlTestHost> m_host;
};

// Within a gradient's first rows.
bool Near(COLORREF a, COLORREF b)
{
    // Each channel is compared on its own with an inclusive tolerance of 8: 200 against 208
    // passes, 200 against 209 fails.
    auto close = [](int x, int y) { return x - y <= 8 && y - x <= 8; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) && close(GetBValue(a), GetBValue(b));
}

// Width the caption is expected to give its text rect: the text's extent in the caption's own
// font, plus one average character width, plus 12. For an extent of 70 and an average width of 6
// that is 88.
int TextWidth(CXTCaption& caption, const char* text)
{
    CClientDC dc(&caption);
    CXTFontSelector font(&dc, caption.GetFont());
    TEXTMETRICA tm{};
    dc.GetTextMetrics(&tm);
    return dc.GetTextExtent(text, static_cast<int>(strlen(text))).cx + tm.tmAveCharWidth + 12;
}

} // namespace

TEST_F(CaptionTest, TextRectWithAndWithoutAnIcon)
{
    CXTCaption caption;
    ASSERT_TRUE(caption.Create(m_host.get(), "Caption Text", 0, WS_CHILD | WS_VISIBLE, kCaptionRect, kCaptionId));
    PumpQueue();
    // With no child window linked, the caption's button window exists but is not shown.
    EXPECT_FALSE(caption.GetCaptionButton().IsWindowVisible()) << "no child window: no button";
    const int width = TextWidth(caption, "Caption Text");
    // With border 0 the rect starts at the origin and takes the full 22 pixel height.
    EXPECT_EQ(caption.GetTextRect(), CRect(0, 0, width, 22));
    EXPECT_EQ(caption.GetButtonRect(), caption.GetTextRect()) << "the text button covers the text";

    // A border of 3 moves the rect in by 3 and takes 3 off both top and bottom, 22 - 6 = 16 high;
    // the long text is capped at a width of 200.
    caption.ModifyCaptionStyle(3, nullptr, "A much longer caption text that cannot fit the strip");
    EXPECT_EQ(caption.GetTextRect(), CRect(3, 3, 3 + 200, 19)) << "cut to the client width";

    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    // Null text leaves the caption's text as it was; only the icon and the border of 0 change.
    caption.ModifyCaptionStyle(0, nullptr, nullptr, icon);
    EXPECT_EQ(caption.GetTextRect().Width(), 200 - 18) << "the icon takes 18 pixels";
    caption.ModifyCaptionStyle(0, nullptr, "Short");
    EXPECT_EQ(caption.GetTextRect().Width(), TextWidth(caption, "Short"));

    // An empty text gives an empty rect rather than a padded one.
    caption.ModifyCaptionStyle(0, nullptr, "");
    EXPECT_TRUE(caption.GetTextRect().IsRectEmpty());
}

TEST_F(CaptionTest, IconAtTheRightAndTextCentredInItsRect)
{
    CXTCaption caption;
    ASSERT_TRUE(caption.Create(m_host.get(), "Mm", 0, WS_CHILD | WS_VISIBLE, kCaptionRect, kCaptionId));
    // Border black, background dark blue, text yellow, so each drawn part can be told apart by its
    // colour.
    caption.SetCaptionColors(RGB(0, 0, 0), RGB(0, 0, 160), RGB(255, 255, 0));
    HICON icon = tavrin::test::MakeSolidIcon(16, 16, RGB(0, 192, 0));
    ASSERT_NE(icon, nullptr);
    caption.ModifyCaptionStyle(0, nullptr, nullptr, icon);
    caption.UpdateWindow();
    const CSize size = caption.GetIconSize();
    // With a 16 by 16 icon, x = 200 - 16 - 2 = 182 and y = (22 - 16) / 2 = 3, so the icon's centre
    // is sampled at (190, 11).
    const int x = 200 - size.cx - 2, y = (22 - size.cy) / 2;
    EXPECT_EQ(ColorText(SurfacePixel(caption.GetSafeHwnd(), x + size.cx / 2, y + size.cy / 2)), ColorText(RGB(0, 192, 0)))
        << "the icon 2 pixels from the right, centred";
    // One pixel left of the icon, and at the right edge, the background shows, so nothing else is
    // drawn beside the icon.
    EXPECT_EQ(ColorText(SurfacePixel(caption.GetSafeHwnd(), x - 1, y + size.cy / 2)), ColorText(RGB(0, 0, 160)));
    EXPECT_EQ(ColorText(SurfacePixel(caption.GetSafeHwnd(), 199, 11)), ColorText(RGB(0, 0, 160)));
    // Text pixels lie only inside the text rect.
    const CRect text = caption.GetTextRect();
    int inked = 0, outside = 0;
    // Scans every row left of the icon; any pixel that is not the background counts as ink.
    for (int py = 0; py < 22; ++py)
        for (int px = 0; px < x - 1; ++px) {
            const bool ink = SurfacePixel(caption.GetSafeHwnd(), px, py) != RGB(0, 0, 160);
            inked += ink;
            outside += ink && !text.PtInRect(CPoint(px, py));
        }
    // Requiring a few inked pixels shows the text was drawn at all, so a zero outside count cannot
    // come from drawing nothing.
    EXPECT_GT(inked, 5);
    EXPECT_EQ(outside, 0);
    DestroyIcon(icon);
}

TEST_F(CaptionTest, FramesOfTheClassicStyle)
{
    // One caption per case: its extended style, its border width, and the colours expected on the
    // diagonal at (0,0), (1,1) and (2,2).
    struct Case {
        DWORD style;
        int border;
        COLORREF at00, at11, at22;
    };
    const COLORREF shadow = ColorIndex(16), hilite = ColorIndex(20);
    const COLORREF border = RGB(10, 20, 30), back = RGB(40, 50, 60);
    // Border 2 fills two pixels with the border colour. A raised edge is one hilite pixel. A
    // groove is shadow then hilite. A border of 3 under a groove shows the border colour only from
    // pixel 2 on, inside the edge.
    const Case cases[] = {
        {0, 0, back, back, back},
        {0, 2, border, border, back},
        {CPWS_EX_RAISED_EDGE, 0, hilite, back, back},
        {CPWS_EX_GROOVE_EDGE, 0, shadow, hilite, back},
        {CPWS_EX_GROOVE_EDGE, 3, shadow, hilite, border},
    };
    for (const Case& c : cases) {
        CXTCaption caption;
        ASSERT_TRUE(caption.Create(m_host.get(), "", c.style, WS_CHILD | WS_VISIBLE, kCaptionRect, kCaptionId));
        caption.SetCaptionColors(border, back, RGB(0, 0, 0));
        caption.ModifyCaptionStyle(c.border);
        caption.UpdateWindow();
        EXPECT_EQ(ColorText(SurfacePixel(caption.GetSafeHwnd(), 0, 0)), ColorText(c.at00)) << c.style << "/" << c.border;
        EXPECT_EQ(ColorText(SurfacePixel(caption.GetSafeHwnd(), 1, 1)), ColorText(c.at11)) << c.style << "/" << c.border;
        EXPECT_EQ(ColorText(SurfacePixel(caption.GetSafeHwnd(), 2, 2)), ColorText(c.at22)) << c.style << "/" << c.border;
        // Every case reuses the same id and rect, so each caption is destroyed before the next one
        // is made.
        caption.DestroyWindow();
    }
}

TEST_F(CaptionTest, CustomColoursSurviveASystemColourChange)
{
    CXTCaption plain, custom;
    ASSERT_TRUE(plain.Create(m_host.get(), "p", 0, WS_CHILD | WS_VISIBLE, kCaptionRect, 1));
    // With a close button, the custom caption also has a button whose face colour is checked
    // below.
    ASSERT_TRUE(custom.Create(m_host.get(), "c", CPWS_EX_CLOSEBUTTON, WS_CHILD | WS_VISIBLE,
                              CRect(10, 40, 210, 62), 2));
    custom.SetCaptionColors(ColorIndex(15), ColorIndex(16), ColorIndex(5));
    const INT indexes[] = {COLOR_BTNFACE, COLOR_BTNTEXT};
    const COLORREF colours[] = {RGB(90, 100, 110), RGB(1, 2, 3)};
    // Changes the system button face and text colours, so the WM_SYSCOLORCHANGE sent next has new
    // values to pick up.
    ASSERT_TRUE(SetSysColors(2, indexes, colours));
    plain.SendMessage(WM_SYSCOLORCHANGE);
    custom.SendMessage(WM_SYSCOLORCHANGE);
    // The plain caption follows the system: the face colour for both background and border, the
    // button text colour for its text.
    EXPECT_EQ(plain.GetBackgroundColor(), RGB(90, 100, 110));
    EXPECT_EQ(plain.GetBorderColor(), RGB(90, 100, 110));
    EXPECT_EQ(plain.GetTextColor(), RGB(1, 2, 3));
    // Colours set through SetCaptionColors are kept across the change.
    EXPECT_EQ(custom.GetBackgroundColor(), ColorIndex(16));
    EXPECT_EQ(custom.GetTextColor(), ColorIndex(5));
    EXPECT_EQ(custom.GetCaptionButton().GetColorFace(), ColorIndex(16)) << "the button keeps the caption's face";
}

TEST_F(CaptionTest, CloseButtonClickCommandsTheOwner)
{
    CXTCaption caption;
    ASSERT_TRUE(caption.Create(m_host.get(), "Close me", CPWS_EX_CLOSEBUTTON, WS_CHILD | WS_VISIBLE, kCaptionRect,
                               kCaptionId));
    PumpQueue();
    CXTCaptionButton& button = caption.GetCaptionButton();
    ASSERT_TRUE(button.IsWindowVisible());
    EXPECT_EQ(button.GetDlgCtrlID(), XT_IDC_CAPTION_BUTTON);
    // The close button sits 2 pixels from the right and 3 from the top, 198 - 182 = 16 wide and 18
    // - 3 = 15 high, the size of its image.
    EXPECT_EQ(caption.GetButtonRect(), CRect(200 - 18, 3, 200 - 2, 18));
    CRect rc;
    button.GetWindowRect(&rc);
    caption.ScreenToClient(&rc);
    EXPECT_EQ(rc, caption.GetButtonRect()) << "placed when the caption is";
    EXPECT_EQ(button.GetImageSize(), CSize(16, 15));

    // The click lands at (8, 7), roughly the middle of the 16 by 15 button.
    const CPoint at = test::ScreenOf(button.GetSafeHwnd(), 8, 7);
    win::InjectClick(at.x, at.y);
    PumpQueue();
    // One command reaches the parent: wParam carries the caption's id with notification code 0,
    // and lParam carries the caption's window.
    ASSERT_EQ(m_host->m_messages.size(), 1u);
    EXPECT_EQ(m_host->m_messages[0].wParam, MAKEWPARAM(kCaptionId, 0));
    EXPECT_EQ(m_host->m_messages[0].lParam, reinterpret_cast<LPARAM>(caption.GetSafeHwnd()));

    // A separate owner takes the command instead of the parent.
    ControlTestHost owner(CRect(500, 100, 600, 200));
    // With an owner set, the same click goes to the owner and the parent's log stays empty.
    caption.SetOwner(&owner);
    m_host->m_messages.clear();
    win::InjectClick(at.x, at.y);
    PumpQueue();
    EXPECT_TRUE(m_host->m_messages.empty());
    EXPECT_EQ(owner.Codes(kCaptionId), std::vector<UINT>{0});
}

namespace {
// Kept global because the hook procedure needs the handle to pass other events down the chain.
HHOOK g_hook = nullptr;
// A CBT hook that vetoes only the creation of windows with the caption button's id. Returning
// nonzero for HCBT_CREATEWND stops that window being made; every other event goes on to the next
// hook.
LRESULT CALLBACK RefuseCaptionButton(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && GetDlgCtrlID(reinterpret_cast<HWND>(wParam)) == XT_IDC_CAPTION_BUTTON)
        return 1;
    return CallNextHookEx(g_hook, code, wParam, lParam);
}
} // namespace

TEST_F(CaptionTest, FailedButtonCreationFailsTheCaption)
{
    g_hook = SetWindowsHookExA(WH_CBT, RefuseCaptionButton, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    // Creation fails both with and without the close button style, so the caption makes its button
    // in both cases and fails when it cannot.
    for (DWORD style : {DWORD(0), CPWS_EX_CLOSEBUTTON}) {
        CXTCaption caption;
        EXPECT_FALSE(caption.Create(m_host.get(), "x", style, WS_CHILD | WS_VISIBLE, kCaptionRect, kCaptionId))
            << style;
    }
    // Unhooked before the last Create, which then succeeds with the same arguments.
    UnhookWindowsHookEx(g_hook);
    CXTCaption caption;
    EXPECT_TRUE(caption.Create(m_host.get(), "x", CPWS_EX_CLOSEBUTTON, WS_CHILD | WS_VISIBLE, kCaptionRect,
                               kCaptionId));
}

TEST_F(CaptionTest, Office2003Backgrounds)
{
    // The fake library is installed and the colours refreshed before the cases are built, since
    // the expected colours are read from the manager's current values.
    FakeThemeLibrary::Install();
    XTGetColorManager()->RefreshColors(FALSE);
    CXTColorManager* colors = XTGetColorManager();
    const COLORREF line = ColorIndex(54);
    // With the gradient on, the top row is near the first gradient's light end, and both the
    // corner and the last row are the line colour. With it off, the fourth gradient's light colour
    // fills the corner and the top, and the last row keeps the line colour.
    struct Case {
        BOOL gradient;
        COLORREF top;    // (5, 1)
        COLORREF corner; // (0, 0)
        COLORREF bottom; // (5, 21)
    } const cases[] = {
        {TRUE, colors->m_grcGradient1.clrLight, line, line},
        {FALSE, colors->m_grcGradient4.clrLight, colors->m_grcGradient4.clrLight, line},
    };
    for (const Case& c : cases) {
        CXTCaption caption;
        ASSERT_TRUE(caption.Create(m_host.get(), "", 0, WS_CHILD | WS_VISIBLE, kCaptionRect, kCaptionId));
        // Setting the caption theme also gives its button the matching Office 2003 button theme
        // with the same gradient flag, as checked below.
        caption.SetTheme(new CXTCaptionThemeOffice2003(c.gradient));
        caption.UpdateWindow();
        EXPECT_EQ(ColorText(SurfacePixel(caption.GetSafeHwnd(), 0, 0)), ColorText(c.corner)) << c.gradient;
        EXPECT_TRUE(Near(SurfacePixel(caption.GetSafeHwnd(), 5, 1), c.top))
            << ColorText(SurfacePixel(caption.GetSafeHwnd(), 5, 1)) << " near " << ColorText(c.top);
        EXPECT_EQ(ColorText(SurfacePixel(caption.GetSafeHwnd(), 5, 21)), ColorText(c.bottom)) << c.gradient;
        // Row 1 and row 19 differ, so the fill changes from top to bottom.
        EXPECT_NE(SurfacePixel(caption.GetSafeHwnd(), 5, 1), SurfacePixel(caption.GetSafeHwnd(), 5, 19)) << "a vertical gradient";
        auto* button = dynamic_cast<CXTCaptionButtonThemeOffice2003*>(caption.GetCaptionButton().GetTheme());
        ASSERT_NE(button, nullptr) << "the caption's style makes its button's";
        EXPECT_EQ(button->m_bGradient, c.gradient);
        caption.DestroyWindow();
    }
    // The shared styles: a classic button for id 0, the XP one for id 1, the
    // gradient caption for id 2.
    CXTCaption caption;
    ASSERT_TRUE(caption.Create(m_host.get(), "", 0, WS_CHILD | WS_VISIBLE, kCaptionRect, kCaptionId));
    // Under the default theme the button has the classic button theme.
    EXPECT_NE(dynamic_cast<CXTCaptionButtonTheme*>(caption.GetCaptionButton().GetTheme()), nullptr);
    // Switching the global theme restyles this existing caption and its button without any call on
    // the caption.
    XTGetThemeManager()->SetTheme(xtThemeOfficeXP);
    EXPECT_NE(dynamic_cast<CXTCaptionButtonThemeOfficeXP*>(caption.GetCaptionButton().GetTheme()), nullptr);
    XTGetThemeManager()->SetTheme(xtThemeOffice2003);
    auto* style = dynamic_cast<CXTCaptionThemeOffice2003*>(caption.GetTheme());
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->m_bGradient);
    // Set back to the default so the theme change does not reach later tests.
    XTGetThemeManager()->SetTheme(xtThemeDefault);
}

namespace {

// host -> view (the child's parent) -> child; the caption sits above the view.
struct PopupScene {
    // Builds the windows, then links the caption to the child with the host as the window to
    // notify; the caption's button becomes visible once a child is linked. The final pump lets
    // messages posted during creation run before the test starts.
    explicit PopupScene(ControlTestHost* host)
    {
        view.CreateEx(0, AfxRegisterWndClass(0), "view", WS_CHILD | WS_VISIBLE, CRect(10, 40, 210, 200), host, 5);
        child.CreateEx(0, AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 20, 200, 160),
                       &view, 6);
        // A second focusable window outside both the view and the popup, used to move the focus
        // away.
        other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                       CRect(220, 40, 300, 100), host, 7);
        caption.Create(host, "Pane", 0, WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 32), kCaptionId);
        caption.SetChildWindow(&child, host);
        PumpQueue();
    }
    // Clicks the caption's button at (5, 5) in the button's own coordinates and pumps, so the
    // click is handled before the caller checks anything.
    void ClickButton()
    {
        const CPoint at = test::ScreenOf(caption.GetCaptionButton().GetSafeHwnd(), 5, 5);
        win::InjectClick(at.x, at.y);
        PumpQueue();
    }
    CWnd view, child, other;
    CXTCaption caption;
};

// Moves the manual clock by ms and pumps, so work that is due by then runs; the popup tests step
// in 10 ms.
void Tick(int ms)
{
    clock::Advance(ms);
    PumpQueue();
}

} // namespace

TEST_F(CaptionTest, PopupOverTheViewClosedOnceWhenTheFocusLeaves)
{
    // Pins the clock to a fixed start for this test, so time passes only through Tick.
    clock::ManualScope manual(1700000000);
    PopupScene scene(m_host.get());
    ASSERT_TRUE(scene.caption.GetCaptionButton().IsWindowVisible());
    // With a child linked and no icon, the button covers the text, as in the text-only layout.
    EXPECT_EQ(scene.caption.GetButtonRect(), scene.caption.GetTextRect());

    scene.ClickButton();
    CXTCaptionPopupWnd* popup = scene.caption.GetPopupWnd();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsWindowVisible());
    CRect expected;
    scene.view.GetClientRect(&expected);
    // The popup covers the view's client area grown by twice the edge size on each side. With
    // edges of 2, a 200 by 160 client becomes 208 by 168, which is then moved to screen
    // coordinates.
    expected.InflateRect(2 * GetSystemMetrics(SM_CXEDGE), 2 * GetSystemMetrics(SM_CYEDGE));
    scene.view.ClientToScreen(&expected);
    CRect shown;
    popup->GetWindowRect(&shown);
    EXPECT_EQ(shown, expected) << "over the view's recorded rect";
    EXPECT_EQ(scene.child.GetParent(), popup) << "the pane moved into the popup";
    EXPECT_TRUE(scene.caption.GetCaptionButton().GetState() & BST_PUSHED) << "the button stays pressed";
    // Kept as a raw handle so the window's destruction can be checked after the popup object is
    // gone.
    const HWND popupHwnd = popup->GetSafeHwnd();

    // Shown, it takes the focus; the focus inside keeps it open.
    Tick(10);
    EXPECT_EQ(scene.caption.GetPopupWnd(), popup);
    scene.child.SetFocus();
    Tick(10);
    Tick(10);
    EXPECT_EQ(scene.caption.GetPopupWnd(), popup);
    EXPECT_EQ(Count(WM_CAPTION_POPUP_CLOSE), 0);

    // Elsewhere: one close, the pane back home.
    scene.other.SetFocus();
    Tick(10);
    Tick(10);
    // The close is checked after three 10 ms ticks with the focus on the other window.
    Tick(10);
    EXPECT_EQ(scene.caption.GetPopupWnd(), nullptr);
    // The window itself is destroyed, not only hidden.
    EXPECT_FALSE(IsWindow(popupHwnd));
    EXPECT_EQ(Count(WM_CAPTION_POPUP_CLOSE), 1);
    EXPECT_EQ(scene.child.GetParent(), &scene.view);
    EXPECT_FALSE(scene.caption.GetCaptionButton().GetState() & BST_PUSHED);

    // A request of a popup that is gone changes nothing.
    scene.ClickButton();
    ASSERT_NE(scene.caption.GetPopupWnd(), nullptr);
    // Close and pin requests naming the destroyed popup's handle are ignored: the new popup stays,
    // and the host gets no further notification.
    scene.caption.PostMessage(WM_CAPTION_POPUP_CLOSE, 0, reinterpret_cast<LPARAM>(popupHwnd));
    scene.caption.PostMessage(WM_CAPTION_POPUP_PIN, 0, reinterpret_cast<LPARAM>(popupHwnd));
    PumpQueue();
    EXPECT_NE(scene.caption.GetPopupWnd(), nullptr);
    EXPECT_EQ(Count(WM_CAPTION_POPUP_CLOSE), 1);
    EXPECT_EQ(Count(WM_CAPTION_POPUP_PIN), 0);
}

TEST_F(CaptionTest, PinPutsThePaneBackWhereItWas)
{
    clock::ManualScope manual(1700000000);
    PopupScene scene(m_host.get());
    CRect before;
    // Screen rect of the pane before it moves, compared with its place after pinning.
    scene.child.GetWindowRect(&before);
    scene.ClickButton();
    CXTCaptionPopupWnd* popup = scene.caption.GetPopupWnd();
    ASSERT_NE(popup, nullptr);
    scene.child.SetFocus();
    Tick(10);
    // The popup carries its own pin button, separate from the caption's button.
    CXTCaptionButton& pin = popup->GetPinButton();
    ASSERT_TRUE(pin.IsWindowVisible());
    const CPoint at = test::ScreenOf(pin.GetSafeHwnd(), 5, 5);
    win::InjectClick(at.x, at.y);
    PumpQueue();
    // One more tick after the click. By then the popup is gone, the host has seen one pin and no
    // close, and the child is back in the view at its old screen rect.
    Tick(10);
    EXPECT_EQ(scene.caption.GetPopupWnd(), nullptr);
    EXPECT_EQ(Count(WM_CAPTION_POPUP_PIN), 1);
    EXPECT_EQ(Count(WM_CAPTION_POPUP_CLOSE), 0);
    EXPECT_EQ(scene.child.GetParent(), &scene.view);
    CRect after;
    scene.child.GetWindowRect(&after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(scene.caption.GetCaptionButton().IsWindowVisible()) << "pinned: the text button goes";
}
