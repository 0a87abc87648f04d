// The toolkit button and its three styles: caption stripping, placement of
// image and caption, the frame and face of every state in every theme,
// hover tracking on a driven clock, double clicks and private styles.
#include "platform/base/Clock.h"
#include "platform/mfc/Resource.h"
#include "platform/win/Input.h"
#include "tests/toolkit/ControlTestHost.h"
#include "tests/toolkit/ToolkitTestSupport.h"
#include "toolkit/commandbars/services/XTPImageManagerIcon.h"
#include "toolkit/controls/button/XTButton.h"
#include "toolkit/controls/common/XTDrawHelpers.h"

#include <memory>
#include <typeinfo>

using namespace tavrin;
using tavrin::test::Canvas;
using tavrin::test::ColorText;
using tavrin::test::ControlTestHost;
using tavrin::test::FakeThemeLibrary;
using tavrin::test::PumpQueue;
using tavrin::test::TestResourceModule;
using tavrin::test::ColorIndex;

namespace {

// Control id given to Create, put in the DRAWITEMSTRUCT's CtlID, and used to look up the host's
// recorded notification codes in the double-click test.
constexpr UINT kButtonId = 41;
// The button and every canvas share this 100 x 40 size, so the expected pixel positions in the
// placement and frame tests are worked out against these two numbers.
constexpr int kWidth = 100;
constexpr int kHeight = 40;

// The flags the styles read are the button's own; tests set them directly.
class TestButton : public CXTButton {
public:
    using CXTButton::m_bHot;
    using CXTButton::m_bChecked;
    using CXTButton::m_dwxStyle;
};

// Each test begins and ends on the default theme with refreshed colours, so a theme switch or an
// installed fake theme library in one test never reaches the next.
class ButtonTest : public tavrin::test::ToolkitTest {
protected:
    void SetUp() override
    {
        // The base setup runs first. The theme and colours are then reset, so ColorIndex values
        // match what the styles read.
        ToolkitTest::SetUp();
        XTGetThemeManager()->SetTheme(xtThemeDefault);
        XTGetColorManager()->RefreshColors(FALSE);
        // A fresh host window per test, so every button is created as its child.
        m_host = std::make_unique<ControlTestHost>();
    }
    void TearDown() override
    {
        // The host and its child windows go before the theme is reset and the fake library
        // removed, so no live button is left on a style that is being replaced.
        m_host.reset();
        XTGetThemeManager()->SetTheme(xtThemeDefault);
        // Only the scheme test installs the fake library. Uninstalling here keeps the later tests
        // on the plain colour indexes.
        FakeThemeLibrary::Uninstall();
        XTGetColorManager()->RefreshColors(FALSE);
        ToolkitTest::TearDown();
    }
    // A button of kWidth x kHeight at (10, 10) in the host.
    void Make(TestButton& button, LPCTSTR caption, DWORD style = 0)
    {
        ASSERT_TRUE(button.Create(caption, WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 10 + kWidth, 10 + kHeight),
                                  m_host.get(), kButtonId));
        // Messages sent during creation are handled before the test reads or draws the button.
        PumpQueue();
    }
    // The style's whole drawing of the button in the given item state.
    void Draw(CXTButtonTheme& theme, TestButton& button, UINT state, Canvas& canvas)
    {
        // Zeroed first, so any field not set below is zero.
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = kButtonId;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = button.GetSafeHwnd();
        dis.hDC = canvas.DC()->GetSafeHdc();
        // The item rectangle starts at the origin of the canvas, so canvas coordinates are button
        // coordinates: (0, 0) is the outer top-left frame pixel and (kWidth - 1, kHeight - 1) the
        // bottom-right one.
        dis.rcItem = CRect(0, 0, kWidth, kHeight);
        // The pressed, focused and disabled states come from itemState. Hot, checked and the style
        // bits are read from the button's fields, which the tests set directly.
        theme.DrawButton(&dis, &button);
    }
    std::unique_ptr<ControlTestHost> m_host;
};

} // namespace

TEST_F(ButtonTest, CaptionsLoseTheirSingleAmpersands)
{
    struct Case {
        const char* text;
        const char* stripped;
    } const cases[] = {
        {"&OK", "OK"}, {"a&&b", "a&&b"}, {"&&&x", "&&x"}, {"end&", "end&"}, {"中&文", "中文"}, {"", ""}, {"&", "&"},
    };
    for (const Case& c : cases) {
        // A new window per case, destroyed at the end of the loop, so no caption carries over.
        TestButton button;
        Make(button, c.text);
        EXPECT_EQ(std::string(button.GetButtonText(TRUE)), c.stripped) << c.text;
        // FALSE returns the caption exactly as it was given.
        EXPECT_EQ(std::string(button.GetButtonText(FALSE)), c.text);
        button.DestroyWindow();
    }
}

TEST_F(ButtonTest, CaptionIsDrawnWithTheDoubledAmpersandShownOnceAndNothingUnderlined)
{
    // What the button draws equals the plain text at the same place.
    struct Case {
        const char* caption;
        const char* shown;
    } const cases[] = {{"a&&b", "a&b"}, {"&OK", "OK"}};
    for (const Case& c : cases) {
        TestButton button;
        Make(button, c.caption);
        CXTButtonTheme* theme = button.GetButtonTheme();
        ASSERT_NE(theme, nullptr);
        Canvas drawn(kWidth, kHeight), expected(kWidth, kHeight);
        // The button's own caption drawing, in state 0, on a fresh canvas.
        theme->DrawButtonText(drawn.DC(), 0, CRect(0, 0, kWidth, kHeight), &button);

        CDC* dc = expected.DC();
        // The theme's font is selected into the reference DC so that the extent and the glyphs
        // match the button's.
        CXTFontSelector font(dc, theme->GetFont(&button));
        // The position comes from the theme's caption, the same way the theme places it, but the
        // text drawn is the plain string. Any underline or extra ampersand therefore shows up as
        // differing pixels.
        const CSize size = dc->GetTextExtent(theme->GetCaption(&button));
        const CPoint at = theme->CalcTextPosition(0, CRect(0, 0, kWidth, kHeight), size, &button);
        // Transparent, so only the glyphs change the canvas. The count below treats every
        // non-white pixel as ink.
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(ColorIndex(COLOR_BTNTEXT));
        dc->TextOut(at.x, at.y, c.shown, static_cast<int>(strlen(c.shown)));
        int differing = 0, inked = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                differing += drawn.At(x, y) != expected.At(x, y);
                inked += expected.At(x, y) != RGB(255, 255, 255);
            }
        // Guards against a blank comparison. If neither canvas had text, zero differing pixels
        // would pass trivially.
        EXPECT_GT(inked, 10) << c.caption;
        EXPECT_EQ(differing, 0) << c.caption;
        button.DestroyWindow();
    }
}

TEST_F(ButtonTest, TextAndImagePlacement)
{
    HICON icon = tavrin::test::MakeSolidIcon(16, 16, RGB(200, 0, 0));
    const CRect item(0, 0, kWidth, kHeight);
    // With a 30 x 12 text and a 16 x 16 icon in a 100 x 40 item: text y 14 = (40 - 12) / 2, image
    // y 12 = (40 - 16) / 2, right text x 66 = 100 - 4 - 30, centred two-row text x 35 = (100 - 30)
    // / 2, centred image x 42 = (100 - 16) / 2, and right image x 80 = 100 - 4 - 16.
    const CSize text(30, 12);
    struct Case {
        const char* what;
        DWORD style;
        DWORD xstyle;
        const char* caption;
        bool user;
        CPoint textAt;
        CPoint imageAt; // (-1, -1): the image's y depends on the font, checked below
    } const cases[] = {
        {"left", BS_LEFT, 0, "Text", false, {28, 14}, {4, 12}},
        {"right", BS_RIGHT, 0, "Text", false, {66, 14}, {4, 12}},
        {"centred", BS_CENTER, 0, "Text", false, {43, 14}, {4, 12}},
        {"no alignment centres", 0, 0, "Text", false, {43, 14}, {4, 12}},
        {"image above, centred", BS_CENTER, BS_XT_TWOROWS, "Text", false, {35, 26}, {42, -1}},
        {"image above, left", BS_LEFT, BS_XT_TWOROWS, "Text", false, {4, 26}, {42, -1}},
        {"image above, right", BS_RIGHT, BS_XT_TWOROWS, "Text", false, {66, 26}, {80, -1}},
        {"image only, centred both ways", BS_CENTER | BS_VCENTER, 0, "", false, {43, 14}, {42, 12}},
        {"image only, left", BS_LEFT | BS_VCENTER, 0, "", false, {28, 14}, {4, 12}},
        {"user positions", BS_CENTER, 0, "Text", true, {7, 9}, {3, 5}},
    };
    for (const Case& c : cases) {
        TestButton button;
        Make(button, c.caption, c.style);
        // Set after creation, so the extra style the button was created with is replaced for the
        // case. Only the BS_XT_TWOROWS cases stack the image above the text.
        button.m_dwxStyle = c.xstyle;
        ASSERT_TRUE(button.SetIcon(CSize(16, 16), icon, nullptr, FALSE));
        if (c.user)
            button.SetTextAndImagePos(CPoint(3, 5), CPoint(7, 9), FALSE);
        CXTButtonTheme* theme = button.GetButtonTheme();
        ASSERT_NE(theme, nullptr);
        EXPECT_EQ(theme->CalcTextPosition(0, item, text, &button), c.textAt) << c.what;
        // A DC for the button, because in the two-row cases the image's height depends on the
        // caption's measured size.
        CClientDC dc(&button);
        const CPoint image = theme->CalcImagePosition(&dc, 0, item, &button);
        EXPECT_EQ(image.x, c.imageAt.x) << c.what;
        if (c.imageAt.y >= 0) {
            EXPECT_EQ(image.y, c.imageAt.y) << c.what;
        } else {
            const int textHeight = theme->GetCaptionSize(&dc, &button).cy;
            EXPECT_GT(textHeight, 0);
            // The image sits above centre by half the 8-pixel gap plus half the caption height.
            // For example, a 14-pixel caption gives 12 - (4 + 7) = 1.
            EXPECT_EQ(image.y, 12 - (8 / 2 + textHeight / 2)) << c.what;
        }
        button.DestroyWindow();
    }
    // With images hidden the layout reserves no room for one.
    TestButton hidden;
    Make(hidden, "Text", BS_LEFT);
    hidden.m_dwxStyle = 0;
    hidden.SetIcon(CSize(16, 16), icon, nullptr, FALSE);
    // Hiding the image makes GetImageSize report 0 x 0. The left text then moves from 28 to 12,
    // exactly the 16-pixel width the image took.
    hidden.ToggleShowImage();
    EXPECT_EQ(hidden.GetImageSize(), CSize(0, 0));
    EXPECT_EQ(hidden.GetButtonTheme()->CalcTextPosition(0, item, text, &hidden), CPoint(12, 14));
    // A second toggle shows the image again.
    hidden.ToggleShowImage();
    DestroyIcon(icon);
}

TEST_F(ButtonTest, ZeroSizesTakeTheImagesOwnSize)
{
    HICON icon = tavrin::test::MakeSolidIcon(20, 12, RGB(0, 128, 0));
    TestButton button;
    Make(button, "Icon");
    // A 0 x 0 size takes the icon's own 20 x 12. An explicit size replaces it, as the next call
    // shows.
    ASSERT_TRUE(button.SetIcon(CSize(0, 0), icon));
    EXPECT_EQ(button.GetImageSize(), CSize(20, 12));
    ASSERT_TRUE(button.SetIcon(CSize(16, 16), icon));
    EXPECT_EQ(button.GetImageSize(), CSize(16, 16));
    DestroyIcon(icon);

    TestResourceModule module;
    // A 32-bit bitmap whose pixels all carry a full alpha byte, so it loads as an alpha image.
    module.AddBitmap(501, 24, 10, 32, [](int, int) -> COLORREF { return RGB(10, 20, 30) | 0xFF000000; });
    // A 24-bit bitmap with no alpha. Column 0 has a different colour from the rest.
    module.AddBitmap(502, 8, 8, 24, [](int x, int) -> COLORREF { return x ? RGB(0, 0, 200) : RGB(255, 0, 255); });
    HINSTANCE old = AfxGetResourceHandle();
    // Resource ids are loaded from the test module while this handle is set. The old one is
    // restored at the end.
    AfxSetResourceHandle(module.Module());
    ASSERT_TRUE(button.SetBitmap(CSize(0, 0), 501));
    EXPECT_EQ(button.GetImageSize(), CSize(24, 10)) << "the alpha bitmap's size";
    ASSERT_NE(button.GetIconObject(), nullptr);
    EXPECT_TRUE(button.GetIconObject()->IsAlpha());
    ASSERT_TRUE(button.SetBitmap(CSize(0, 0), 502));
    EXPECT_EQ(button.GetImageSize(), CSize(8, 8)) << "the converted icon's size";
    EXPECT_FALSE(button.GetIconObject()->IsAlpha());
    CXTPImageManagerIcon* kept = button.GetIconObject();
    // Unknown ids fail for both bitmaps and icons, and the object loaded from 502 stays in place.
    EXPECT_FALSE(button.SetBitmap(CSize(0, 0), 999));
    EXPECT_FALSE(button.SetIcon(CSize(16, 16), 998u));
    EXPECT_EQ(button.GetIconObject(), kept) << "a failed load keeps the image";
    AfxSetResourceHandle(old);
}

TEST_F(ButtonTest, ClassicFramesForEachState)
{
    // Indexes 15 and 20 serve as the face and the highlight, 16 and 21 as the shadow and the dark
    // edge. "light" is index 15 again, so the 3D inner highlight is face-coloured.
    const COLORREF face = ColorIndex(15), shadow = ColorIndex(16), hilite = ColorIndex(20), dark = ColorIndex(21), light = ColorIndex(15);
    struct Case {
        const char* what;
        DWORD xstyle;
        BOOL hot;
        BOOL checked;
        UINT state;
        COLORREF topLeft;
        COLORREF bottomRight;
        COLORREF inner; // at (1, 1)
    } const cases[] = {
        {"flat idle", BS_XT_FLAT, FALSE, FALSE, 0, face, face, face},
        {"flat hot", BS_XT_FLAT, TRUE, FALSE, 0, hilite, shadow, face},
        {"flat pressed", BS_XT_FLAT, FALSE, FALSE, ODS_SELECTED, shadow, hilite, face},
        {"flat checked", BS_XT_FLAT, FALSE, TRUE, 0, shadow, hilite, face},
        {"flat disabled", BS_XT_FLAT, FALSE, FALSE, ODS_DISABLED, face, face, face},
        {"semi-flat idle", BS_XT_SEMIFLAT, FALSE, FALSE, 0, hilite, shadow, face},
        {"semi-flat pressed", BS_XT_SEMIFLAT, TRUE, FALSE, ODS_SELECTED, shadow, hilite, face},
        {"3D idle", 0, FALSE, FALSE, 0, hilite, dark, light},
        {"3D hot", 0, TRUE, FALSE, 0, hilite, dark, light},
        {"3D pressed", 0, FALSE, FALSE, ODS_SELECTED, dark, hilite, shadow},
        {"3D disabled", 0, FALSE, FALSE, ODS_DISABLED, hilite, dark, light},
    };
    TestButton button;
    Make(button, "");
    // A stand-alone classic style, not the button's own, drawn with the button's fields.
    // RefreshMetrics loads its colours before any drawing.
    CXTButtonTheme theme;
    theme.RefreshMetrics();
    // Flat draws no frame when idle or disabled, a raised one when hot, and a sunken one when
    // pressed or checked. Semi-flat is raised even when idle. Classic 3D draws the same two-pixel
    // frame when idle, hot or disabled, and reverses it with a shadow inner edge only when
    // pressed. The centre is the face in every case.
    for (const Case& c : cases) {
        button.m_dwxStyle = c.xstyle;
        button.m_bHot = c.hot;
        button.m_bChecked = c.checked;
        Canvas canvas(kWidth, kHeight);
        Draw(theme, button, c.state, canvas);
        EXPECT_EQ(ColorText(canvas.At(0, 0)), ColorText(c.topLeft)) << c.what;
        EXPECT_EQ(ColorText(canvas.At(kWidth - 1, kHeight - 1)), ColorText(c.bottomRight)) << c.what;
        EXPECT_EQ(ColorText(canvas.At(1, 1)), ColorText(c.inner)) << c.what;
        EXPECT_EQ(ColorText(canvas.At(kWidth / 2, kHeight / 2)), ColorText(face)) << c.what;
    }
}

TEST_F(ButtonTest, LatchedInButtonShowsTheHalftone)
{
    TestButton button;
    Make(button, "");
    CXTButtonTheme theme;
    theme.RefreshMetrics();
    // Checked together with BS_XT_HILITEPRESSED fills the inside with a halftone instead of the
    // plain face.
    button.m_dwxStyle = BS_XT_FLAT | BS_XT_HILITEPRESSED;
    button.m_bChecked = TRUE;
    Canvas canvas(kWidth, kHeight);
    Draw(theme, button, 0, canvas);
    // A checkerboard of face and highlight inside the frame.
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            EXPECT_EQ(ColorText(canvas.At(x, y)), ColorText((x + y) % 2 ? ColorIndex(20) : ColorIndex(15))) << x << "," << y;
    // Not latched in: the plain face.
    button.m_bChecked = FALSE;
    Canvas idle(kWidth, kHeight);
    Draw(theme, button, 0, idle);
    EXPECT_EQ(ColorText(idle.At(3, 2)), ColorText(ColorIndex(15)));
    EXPECT_EQ(ColorText(idle.At(2, 2)), ColorText(ColorIndex(15)));
}

TEST_F(ButtonTest, FocusRectangleOnlyWithItsBit)
{
    TestButton button;
    Make(button, "");
    CXTButtonTheme theme;
    theme.RefreshMetrics();
    // Draws with ODS_FOCUS set and counts the non-face pixels in column 2 from y = 2 to kHeight -
    // 3, where the dotted focus rectangle's left side would lie.
    auto marked = [&](DWORD xstyle) {
        button.m_dwxStyle = xstyle;
        Canvas canvas(kWidth, kHeight);
        Draw(theme, button, ODS_FOCUS, canvas);
        int count = 0;
        for (int y = 2; y < kHeight - 2; ++y)
            count += canvas.At(2, y) != ColorIndex(15);
        return count;
    };
    EXPECT_GT(marked(BS_XT_FLAT | BS_XT_SHOWFOCUS), 5) << "the dotted rectangle 2 pixels in";
    // ODS_FOCUS alone draws nothing without BS_XT_SHOWFOCUS.
    EXPECT_EQ(marked(BS_XT_FLAT), 0);
}

TEST_F(ButtonTest, OfficeFacesForEachStateThemeAndScheme)
{
    struct Scheme {
        const wchar_t* color; // null: no visual styles
        COLORREF hot, pushed, checked, frame; // CLR_INVALID: the colour index's
    };
    const COLORREF none = CLR_INVALID;
    const Scheme schemes[] = {
        {nullptr, none, none, none, none},
        {L"NormalColor", RGB(255, 238, 194), RGB(254, 128, 62), RGB(255, 192, 111), RGB(0, 0, 128)},
        {L"HomeStead", RGB(255, 238, 194), RGB(254, 128, 62), RGB(255, 192, 111), RGB(63, 93, 56)},
        {L"Metallic", RGB(255, 238, 194), RGB(254, 128, 62), RGB(255, 192, 111), RGB(75, 75, 11)},
    };
    TestButton button;
    Make(button, "");
    for (int themeId : {1, 2}) {
        for (const Scheme& s : schemes) {
            if (s.color) {
                // The fake library stands in for the visual-styles library and reports the given
                // colour scheme name. A null entry runs the case with no visual styles at all.
                FakeThemeLibrary::Install();
                FakeThemeLibrary::colorName = s.color;
            } else {
                FakeThemeLibrary::Uninstall();
            }
            // A new factory and style per scheme, created after the library state changes, so
            // RefreshMetrics reads that state. Ids 1 and 2 both give a style that casts to the
            // Office XP class.
            CXTButtonThemeFactory factory;
            std::unique_ptr<CXTThemeManagerStyle> style(factory.CreateStyle(themeId));
            auto* theme = dynamic_cast<CXTButtonThemeOfficeXP*>(style.get());
            ASSERT_NE(theme, nullptr);
            theme->RefreshMetrics();
            // The XP look and the 2003 look without a scheme keep the colour indexes.
            const bool scheme = themeId == 2 && s.color;
            const COLORREF hot = scheme ? s.hot : ColorIndex(31);
            const COLORREF pushed = scheme ? s.pushed : ColorIndex(33);
            const COLORREF checked = scheme ? s.checked : ColorIndex(36);
            const COLORREF frame = scheme ? s.frame : ColorIndex(32);
            struct State {
                const char* what;
                BOOL hot;
                BOOL checked;
                UINT state;
                COLORREF edge;
                COLORREF fill;
            } const states[] = {
                {"idle", FALSE, FALSE, 0, ColorIndex(15), ColorIndex(15)},
                {"hot", TRUE, FALSE, 0, frame, hot},
                {"pressed", TRUE, FALSE, ODS_SELECTED, frame, pushed},
                {"checked", FALSE, TRUE, 0, frame, checked},
                {"checked and hot", TRUE, TRUE, 0, frame, pushed},
                {"disabled", FALSE, FALSE, ODS_DISABLED, ColorIndex(15), ColorIndex(15)},
            };
            for (const State& st : states) {
                button.m_dwxStyle = BS_XT_FLAT;
                button.m_bHot = st.hot;
                button.m_bChecked = st.checked;
                Canvas canvas(kWidth, kHeight);
                Draw(*theme, button, st.state, canvas);
                const std::string where = std::to_string(themeId) + " " + (s.color ? "scheme " : "") + st.what;
                EXPECT_EQ(ColorText(canvas.At(0, 0)), ColorText(st.edge)) << where;
                EXPECT_EQ(ColorText(canvas.At(kWidth - 1, kHeight - 1)), ColorText(st.edge)) << where;
                EXPECT_EQ(ColorText(canvas.At(kWidth / 2, kHeight / 2)), ColorText(st.fill)) << where;
            }
        }
    }
}

TEST_F(ButtonTest, CustomColoursSurviveRefreshes)
{
    CXTButtonThemeOfficeXP theme;
    theme.SetColorFace(RGB(1, 2, 3));
    theme.SetColorHotFace(RGB(4, 5, 6));
    // Colours set by hand are kept across RefreshMetrics. Setting XT_COLOR_NONE gives the face
    // back to index 15.
    theme.RefreshMetrics();
    EXPECT_EQ(theme.GetColorFace(), RGB(1, 2, 3));
    EXPECT_EQ(static_cast<COLORREF>(theme.m_crHotFace), RGB(4, 5, 6));
    theme.SetColorFace(XT_COLOR_NONE);
    EXPECT_EQ(theme.GetColorFace(), ColorIndex(15)) << "back to the standard face";

    // Through the button, over a system colour change.
    TestButton button;
    Make(button, "");
    button.SetXButtonStyle(BS_XT_XPFLAT, FALSE);
    button.SetColorFace(RGB(9, 8, 7));
    // The first colour sets both m_crLight and m_crShadow, the second the hot face and the third
    // the pushed face. The checks after WM_SYSCOLORCHANGE show that all four and the face colour
    // outlast a system colour refresh.
    button.SetXPColors(RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3));
    button.SendMessage(WM_SYSCOLORCHANGE);
    auto* xp = dynamic_cast<CXTButtonThemeOfficeXP*>(button.GetButtonTheme());
    ASSERT_NE(xp, nullptr);
    EXPECT_EQ(button.GetColorFace(), RGB(9, 8, 7));
    EXPECT_EQ(static_cast<COLORREF>(xp->m_crLight), RGB(1, 1, 1));
    EXPECT_EQ(static_cast<COLORREF>(xp->m_crShadow), RGB(1, 1, 1));
    EXPECT_EQ(static_cast<COLORREF>(xp->m_crHotFace), RGB(2, 2, 2));
    EXPECT_EQ(static_cast<COLORREF>(xp->m_crPushedFace), RGB(3, 3, 3));
    // The XP colours belong to the XP look only.
    button.SetXButtonStyle(BS_XT_FLAT, FALSE);
    // With the classic flat style in place, SetXPColors leaves its m_crLight untouched.
    button.SetXPColors(RGB(5, 5, 5), RGB(5, 5, 5), RGB(5, 5, 5));
    EXPECT_NE(static_cast<COLORREF>(button.GetButtonTheme()->m_crLight), RGB(5, 5, 5));
}

TEST_F(ButtonTest, PrivateStylesAndBackToTheSharedOne)
{
    TestButton button;
    Make(button, "Go");
    CXTThemeManagerStyle* shared = button.GetTheme();
    ASSERT_NE(shared, nullptr);
    // A new button is on the shared style and reports BS_XT_FLAT.
    EXPECT_EQ(button.GetXButtonStyle(), BS_XT_FLAT) << "flat by default";

    // SetXButtonStyle returns the previous style. Even setting the same BS_XT_FLAT gives the
    // button a private classic style, distinct from the shared one.
    EXPECT_EQ(button.SetXButtonStyle(BS_XT_FLAT, FALSE), BS_XT_FLAT);
    EXPECT_EQ(typeid(*button.GetTheme()), typeid(CXTButtonTheme));
    EXPECT_NE(button.GetTheme(), shared);

    // BS_XT_XPFLAT swaps the private style for an Office XP one with m_bFramed cleared.
    EXPECT_EQ(button.SetXButtonStyle(BS_XT_XPFLAT, FALSE), BS_XT_FLAT);
    auto* xp = dynamic_cast<CXTButtonThemeOfficeXP*>(button.GetTheme());
    ASSERT_NE(xp, nullptr);
    EXPECT_EQ(typeid(*xp), typeid(CXTButtonThemeOfficeXP));
    EXPECT_FALSE(xp->m_bFramed);

    // Style 0 drops the private style and the button uses the shared one again.
    EXPECT_EQ(button.SetXButtonStyle(0, FALSE), BS_XT_XPFLAT);
    EXPECT_EQ(button.GetTheme(), shared) << "the shared style again";
    // The shared style follows the theme id.
    XTGetThemeManager()->SetTheme(xtThemeOffice2003);
    EXPECT_EQ(typeid(*button.GetTheme()), typeid(CXTButtonThemeOffice2003));
    XTGetThemeManager()->SetTheme(xtThemeDefault);
}

TEST_F(ButtonTest, HotWithinATickOfEnteringAndGoneAfterLeavingOrPressing)
{
    // The clock stands still unless the tick helper advances it, so hover checks happen only when
    // the test moves time on.
    clock::ManualScope manual(1700000000);
    TestButton button;
    Make(button, "Hover");
    button.SetXButtonStyle(BS_XT_XPFLAT, FALSE);
    const CPoint inside = test::ScreenOf(button.GetSafeHwnd(), 20, 20);
    const CPoint outside = test::ScreenOf(m_host->GetSafeHwnd(), 200, 200);
    // Advances the manual clock by ms, then pumps, so timer work due by then runs.
    auto tick = [](int ms) {
        clock::Advance(ms);
        PumpQueue();
    };

    win::InjectMouseMove(inside.x, inside.y);
    PumpQueue();
    EXPECT_TRUE(button.IsHot()) << "at the first move";
    // The XP style paints the hot face, index 31, near the top edge at once.
    EXPECT_EQ(ColorText(test::SurfacePixel(button.GetSafeHwnd(), kWidth / 2, 2)), ColorText(ColorIndex(31)));

    win::InjectMouseMove(outside.x, outside.y);
    tick(5);
    EXPECT_TRUE(button.IsHot()) << "before the tick";
    // Still hot after 5 ms and cleared by 10 ms, so the hover check falls in that window.
    tick(5);
    EXPECT_FALSE(button.IsHot()) << "one tick after leaving";
    EXPECT_EQ(ColorText(test::SurfacePixel(button.GetSafeHwnd(), kWidth / 2, 2)), ColorText(ColorIndex(15)));

    win::InjectMouseMove(inside.x, inside.y);
    PumpQueue();
    ASSERT_TRUE(button.IsHot());
    win::InjectMouseButton(win::MouseButton::Left, true);
    PumpQueue();
    EXPECT_TRUE(button.IsPushed());
    tick(10);
    EXPECT_FALSE(button.IsHot()) << "a press ends the hot state at the next tick";
    // Hot is cleared while the button is held, yet the surface shows the pushed colour, index 33.
    EXPECT_EQ(ColorText(test::SurfacePixel(button.GetSafeHwnd(), kWidth / 2, 2)), ColorText(ColorIndex(33)));
    win::InjectMouseButton(win::MouseButton::Left, false);
    PumpQueue();
    EXPECT_FALSE(button.IsPushed());
    win::InjectMouseMove(inside.x + 1, inside.y);
    PumpQueue();
    EXPECT_TRUE(button.IsHot()) << "the next move after the release";
    // No check follows. The pointer is moved out and a tick passes before the button is destroyed.
    win::InjectMouseMove(outside.x, outside.y);
    tick(10);
}

TEST_F(ButtonTest, DoubleClickIsASecondPress)
{
    clock::ManualScope manual(1700000000);
    TestButton button;
    Make(button, "Twice");
    const CPoint at = test::ScreenOf(button.GetSafeHwnd(), 30, 20);
    // No time passes between the clicks on the manual clock, so the second click at the same point
    // arrives as a double click.
    win::InjectClick(at.x, at.y);
    PumpQueue();
    win::InjectClick(at.x, at.y);
    PumpQueue();
    // The double click yields BN_DOUBLECLICKED followed by another BN_CLICKED, so a double click
    // counts as a second press. After the release the button is not left pushed.
    EXPECT_EQ(m_host->Codes(kButtonId), (std::vector<UINT>{BN_CLICKED, BN_DOUBLECLICKED, BN_CLICKED}));
    EXPECT_FALSE(button.IsPushed());
}
