// The Office XP, Office 2003, default and native XP paint themes: button
// states, popup items, bars, grippers and the scheme tables, drawn into
// memory DCs with the pinned fonts and the default system colours; the
// native theme also against a recording visual-styles library.
#include "tests/support/SolidIcon.h"
#include "tests/toolkit/ToolBarTestFrame.h"
#include "tests/toolkit/ToolkitTestSupport.h"

#include "platform/win/OptionalLibrary.h"
#include "platform/win/WindowSurface.h"
#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlEdit.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/bars/XTPDockBar.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/themes/XTPNativeXPTheme.h"
#include "toolkit/commandbars/themes/XTPOffice2003Theme.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"
#include "toolkit/controls/common/XTDrawHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace tavrin;
using tavrin::test::Canvas;
using tavrin::test::ColorText;
using tavrin::test::FakeThemeLibrary;

namespace {

// Exercises the command-bar paint themes by drawing into off-screen canvases and comparing single
// pixels, returned sizes and colour-table entries against expected values. The ThemeTest fixture
// owns one command bar whose image manager holds a solid blue 16-pixel icon under kIconId. Each
// test picks a theme through CXTPPaintManager::SetTheme, and the fixture keeps it in m_pTheme so
// DrawAt and Color act on it. SetScheme installs a fake visual-styles library whose colour name
// and active flag drive the Office 2003 scheme tables. RecordingStyles replaces that library with
// one that logs every class opened and background drawn, for the native XP tests. DockedBars
// builds a real frame with dock bars and reads the painted pixels back from the frame's window
// surface.
constexpr COLORREF kIconColour = RGB(0, 0, 255);
// Id registered with the fixture's image manager, so any control created with it draws the solid
// blue icon.
constexpr int kIconId = 100;
// Id not registered with the image manager, so items created with it draw only their caption and
// backgrounds.
constexpr int kNoIconId = 200;

// Fixture for every test here: one command bar docked at the top by default, the theme under test,
// and cleanup that resets the global paint manager, the fake library and the colour manager.
class ThemeTest : public test::ToolkitTest {
protected:
    // The icon is built before the image manager so its handle can be registered under kIconId.
    // The bar starts at xtpBarTop so gripper and border checks begin from a docked horizontal bar.
    void SetUp() override
    {
        test::ToolkitTest::SetUp();
        m_icon = test::MakeSolidIcon(16, kIconColour);
        m_pBar = new CXTPCommandBar;
        auto* pImages = new CXTPImageManager;
        pImages->SetIcon(CXTPImageManagerIconHandle(m_icon), kIconId);
        m_pBar->SetImageManager(pImages);
        m_pBar->m_barPosition = xtpBarTop;
    }
    // Order matters here. The window goes before the bar's reference is released, and the icon
    // only after the bar is gone. The custom theme and the fake library are reset before
    // RefreshColors, so the recomputed colours no longer come from the last scheme.
    void TearDown() override
    {
        // Only some tests call CreateBar, so only an existing window is destroyed.
        if (m_pBar->m_hWnd)
            m_pBar->DestroyWindow();
        m_pBar->InternalRelease();
        DestroyIcon(m_icon);
        CXTPPaintManager::SetCustomTheme(nullptr);
        // Only tests that called SetScheme installed the fake library; m_bFakeStyles records that.
        if (m_bFakeStyles)
            FakeThemeLibrary::Uninstall();
        XTGetColorManager()->RefreshColors();
        test::ToolkitTest::TearDown();
    }
    // Switches the global theme and keeps it in m_pTheme. Returns null when the new theme is not a
    // T, which tests check with ASSERT_NE before using the pointer.
    template <typename T>
    T* Use(int nTheme)
    {
        m_pTheme = CXTPPaintManager::SetTheme(nTheme);
        return dynamic_cast<T*>(m_pTheme);
    }
    // The XP colour scheme through the visual styles: "NormalColor",
    // "HomeStead", "Metallic", or none.
    void SetScheme(const wchar_t* pszColor)
    {
        // The fake library is installed once per test; later calls only change its colour name and
        // active flag.
        if (!m_bFakeStyles)
            FakeThemeLibrary::Install();
        m_bFakeStyles = true;
        // A null scheme becomes an empty name with an inactive theme, the state the tests use for
        // no scheme at all.
        FakeThemeLibrary::colorName = pszColor ? pszColor : L"";
        FakeThemeLibrary::themeActive = pszColor != nullptr;
        // Colours are recomputed at once, so a theme created after this call is built for the new
        // scheme.
        XTGetColorManager()->RefreshColors();
    }
    // Appends a control of nType to the fixture's bar and captions it; the empty default gives
    // icon-only toolbar buttons.
    CXTPControl* Add(int nType, int nId, LPCTSTR lpszCaption = "")
    {
        CXTPControl* pControl = m_pBar->GetControls()->Add(nType, nId);
        pControl->SetCaption(lpszCaption);
        return pControl;
    }
    void CreateBar(CRect rc)
    {
        // The window gives FillCommandBar and the grippers a real size. The ASSERT ends only this
        // helper when creation fails, as gtest fatal assertions return from the current function.
        ASSERT_TRUE(m_pBar->CreateEx(0, AfxRegisterWndClass(0), "bar", WS_POPUP, rc, nullptr, 0));
    }
    // Turns the fixture's bar into a popup menu bar by type and position, without creating a popup
    // window.
    void MakePopupBar()
    {
        m_pBar->m_barType = xtpBarTypePopup;
        m_pBar->m_barPosition = xtpBarPopup;
    }
    // Clears the 200 by 100 area to clrBack, places the control and paints it with the current
    // theme. The white default lets tests see which pixels a state leaves undrawn.
    void DrawAt(Canvas& canvas, CXTPControl* pControl, CRect rc, COLORREF clrBack = RGB(255, 255, 255))
    {
        canvas.DC()->FillSolidRect(0, 0, 200, 100, clrBack);
        pControl->SetRect(rc);
        // TRUE paints. The same call with FALSE is used below only to measure the control,
        // returning its size.
        m_pTheme->DrawControl(canvas.DC(), pControl, TRUE);
    }
    // Looks up a colour of the current theme by index; system indexes such as COLOR_3DFACE and
    // theme indexes such as 30 go through the same GetColor.
    COLORREF Color(int nIndex) const { return m_pTheme->GetColor(nIndex); }
    // The icon column width of the fixture's bar.
    int Column() const { return std::max(16 + 4, m_pTheme->GetTextHeight() + 4); }

    // Set by Use. DrawAt and Color act on whatever it points to, including a local theme a test
    // assigns directly.
    CXTPPaintManager* m_pTheme = nullptr;
    // Reference counted: TearDown releases it with InternalRelease rather than deleting it.
    CXTPCommandBar* m_pBar = nullptr;
    HICON m_icon = nullptr;
    // Records whether SetScheme installed the fake library, so TearDown uninstalls it exactly
    // once.
    bool m_bFakeStyles = false;
};

// Compares through ColorText so a failure prints readable colours, then appends the coordinate;
// callers may stream a further message after it.
#define EXPECT_PIXEL(canvas, x, y, clr) \
    EXPECT_EQ(ColorText((canvas).At(x, y)), ColorText(clr)) << "at (" << (x) << ", " << (y) << ")"

// True when each of the three channels differs by at most tolerance, for gradient pixels whose
// rounding is not pinned; e.g. RGB(255,242,200) and RGB(252,245,200) are near at tolerance 4 but
// not at 2.
bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

} // namespace

// Each theme id maps to a class and to base-theme, flat-style and icon flags. Id 4 reports base 2
// like id 2, but only id 4 yields a CXTPDefaultTheme.
TEST_F(ThemeTest, SetThemeMakesEveryThemeClass)
{
    // id is passed to SetTheme and base is the expected BaseTheme. The three flags are the
    // expected flat style, faded icons and icon shadows.
    struct Case {
        int id;
        int base;
        BOOL flat, faded, shadow;
    } cases[] = {
        {0, 0, TRUE, TRUE, TRUE},
        {2, 2, TRUE, FALSE, FALSE},
        {3, 3, FALSE, TRUE, FALSE},
        {4, 2, TRUE, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        CXTPPaintManager* pManager = CXTPPaintManager::SetTheme(c.id);
        ASSERT_NE(pManager, nullptr) << c.id;
        EXPECT_EQ(pManager->GetCurrentTheme(), c.id);
        EXPECT_EQ(pManager->BaseTheme(), c.base) << c.id;
        EXPECT_EQ(pManager->IsFlatStyle(), c.flat) << c.id;
        EXPECT_EQ(pManager->GetIconsInfo()->bUseFadedIcons, c.faded) << c.id;
        EXPECT_EQ(pManager->GetIconsInfo()->bIconsWithShadow, c.shadow) << c.id;
        // No theme starts with disabled icons; the Office XP button test turns them on by hand.
        EXPECT_FALSE(pManager->GetIconsInfo()->bUseDisabledIcons) << c.id;
    }
    // Id 0 is an Office XP theme but not an Office 2003 one, and id 2 is an Office 2003 theme but
    // not the default theme.
    EXPECT_NE(dynamic_cast<CXTPOfficeXPTheme*>(CXTPPaintManager::SetTheme(0)), nullptr);
    EXPECT_EQ(dynamic_cast<CXTPOffice2003Theme*>(CXTPPaintManager::SetTheme(0)), nullptr);
    EXPECT_NE(dynamic_cast<CXTPOffice2003Theme*>(CXTPPaintManager::SetTheme(2)), nullptr);
    EXPECT_EQ(dynamic_cast<CXTPDefaultTheme*>(CXTPPaintManager::SetTheme(2)), nullptr);
    auto* pDefault = dynamic_cast<CXTPDefaultTheme*>(CXTPPaintManager::SetTheme(4));
    ASSERT_NE(pDefault, nullptr);
    EXPECT_EQ(pDefault->GetCurrentSystemTheme(), 0);
    auto* pNative = dynamic_cast<CXTPNativeXPTheme*>(CXTPPaintManager::SetTheme(3));
    ASSERT_NE(pNative, nullptr);
    // The native theme draws popup text in the system menu-text colour.
    EXPECT_EQ(pNative->m_nPopupBarText, COLOR_MENUTEXT);
}

// Office XP ---------------------------------------------------------------------

TEST_F(ThemeTest, OfficeXPButtonStates)
{
    // A hot, pressed, checked or normal toolbar button each gets its own frame and fill index,
    // checked on one 23-pixel square.
    ASSERT_NE(Use<CXTPOfficeXPTheme>(0), nullptr);
    Canvas canvas(200, 100);
    // The icon sits 3 pixels in from the corner, so its 16 pixels span x and y 13 to 28.
    const CRect rc(10, 10, 33, 33);
    const CPoint icon(rc.left + 3, rc.top + 3);
    CXTPControl* pButton = Add(xtpControlButton, kIconId);
    // Sets the three state fields and repaints. The cases below pass 2 as well as 1 for selected
    // and pressed.
    auto draw = [&](int checked, int selected, int pressed) {
        pButton->SetChecked(checked);
        pButton->m_bSelected = selected;
        pButton->SetPressed(pressed);
        DrawAt(canvas, pButton, rc);
    };

    // Hot (selected, not pressed): frame 32 and fill 31. The icon is drawn one pixel up and left,
    // so x 12 shows the icon.
    draw(0, 1, 0);
    EXPECT_PIXEL(canvas, rc.left, rc.top, Color(32)) << "hot: framed in 32";
    EXPECT_PIXEL(canvas, rc.left + 1, rc.top + 1, Color(31)) << "filled with 31";
    EXPECT_PIXEL(canvas, icon.x - 1, icon.y - 1, kIconColour) << "the icon lifted up-left";
    // Offset 15 is the icon's last pixel in its unlifted place; after the lift it is neither the
    // icon nor the fill, so a shadow covers it.
    const COLORREF shadow = canvas.At(icon.x + 15, icon.y + 15);
    EXPECT_NE(shadow, kIconColour) << "a shadow down-right";
    EXPECT_NE(shadow, Color(31));

    // Pressed: frame 50 and fill 33. The icon stays in place, so the pixel up-left of it shows the
    // fill.
    draw(0, 1, 1);
    EXPECT_PIXEL(canvas, rc.left, rc.top, Color(50)) << "pressed: framed in 50";
    EXPECT_PIXEL(canvas, rc.left + 1, rc.top + 1, Color(33));
    EXPECT_PIXEL(canvas, icon.x, icon.y, kIconColour) << "not lifted";
    EXPECT_PIXEL(canvas, icon.x - 1, icon.y - 1, Color(33));

    // Pressed 2 without selection frames like pressed. Checked alone gives frame 50 over fill 36,
    // and hot plus checked gives frame 37 over fill 33.
    draw(0, 0, 2);
    EXPECT_PIXEL(canvas, rc.left, rc.top, Color(50)) << "pressed value 2";
    draw(1, 0, 0);
    EXPECT_PIXEL(canvas, rc.left, rc.top, Color(50)) << "checked";
    EXPECT_PIXEL(canvas, rc.left + 1, rc.top + 1, Color(36));
    draw(1, 1, 0);
    EXPECT_PIXEL(canvas, rc.left, rc.top, Color(37)) << "hot checked";
    EXPECT_PIXEL(canvas, rc.left + 1, rc.top + 1, Color(33));
    // With no state set the button paints no background, leaving DrawAt's white.
    draw(0, 0, 0);
    EXPECT_PIXEL(canvas, rc.left, rc.top, RGB(255, 255, 255)) << "normal: nothing drawn";

    // Disabled: a silhouette in 40 unless disabled icons are asked for.
    pButton->SetEnabled(FALSE);
    // Offset 8 lies inside the solid icon, so it shows either the disabled silhouette colour or
    // the icon's own disabled drawing.
    draw(0, 0, 0);
    EXPECT_PIXEL(canvas, icon.x + 8, icon.y + 8, Color(40));
    // The flag lives on the theme's icon info, so it stays on for the rest of this test.
    m_pTheme->GetIconsInfo()->bUseDisabledIcons = TRUE;
    draw(0, 0, 0);
    EXPECT_NE(canvas.At(icon.x + 8, icon.y + 8), Color(40));
    // Selected by keyboard: framed in 32.
    draw(0, 2, 0);
    EXPECT_PIXEL(canvas, rc.left, rc.top, Color(32));
    EXPECT_PIXEL(canvas, rc.left + 1, rc.top + 1, Color(31));
}

// The Office XP fill of docked, menu and floating bars, and its gripper sizes for each position.
TEST_F(ThemeTest, OfficeXPBars)
{
    ASSERT_NE(Use<CXTPOfficeXPTheme>(0), nullptr);
    // The window gives the bar its 120 by 30 size; w and h below repeat that size for the expected
    // pixels.
    CreateBar(CRect(0, 0, 120, 30));
    Canvas canvas(200, 100);
    const int w = 120, h = 30;

    // Docked top toolbar: an outer ring of face colour, and the four pixels one in from each
    // corner also face, so the bar looks bevelled. Everything inside is filled with 30.
    m_pTheme->FillCommandBar(canvas.DC(), m_pBar);
    EXPECT_PIXEL(canvas, 0, 0, Color(COLOR_3DFACE)) << "docked toolbar: face frame";
    for (CPoint pt : {CPoint(1, 1), CPoint(w - 2, 1), CPoint(1, h - 2), CPoint(w - 2, h - 2)})
        EXPECT_PIXEL(canvas, pt.x, pt.y, Color(COLOR_3DFACE)) << "bevelled corner";
    EXPECT_PIXEL(canvas, 2, 1, Color(30));
    EXPECT_PIXEL(canvas, 60, 15, Color(30));

    // A menu bar gets neither bevel nor fill 30, only the face colour.
    m_pBar->m_barType = xtpBarTypeMenuBar;
    m_pTheme->FillCommandBar(canvas.DC(), m_pBar);
    EXPECT_PIXEL(canvas, 1, 1, Color(COLOR_3DFACE)) << "menu bar: plain face";
    EXPECT_PIXEL(canvas, 60, 15, Color(COLOR_3DFACE));

    // Floating: two frames in 43, inner corners set.
    m_pBar->m_barType = xtpBarTypeNormal;
    // Floating is set with type normal so the menu-bar case above does not carry over.
    m_pBar->m_barPosition = xtpBarFloating;
    canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    m_pTheme->FillCommandBar(canvas.DC(), m_pBar);
    EXPECT_PIXEL(canvas, 0, 0, Color(43));
    EXPECT_PIXEL(canvas, 1, 1, Color(43));
    EXPECT_PIXEL(canvas, 2, 2, Color(43));
    // Inside the two frames and the set corner, fill 30 starts at (3,3).
    EXPECT_PIXEL(canvas, 3, 3, Color(30));
    EXPECT_PIXEL(canvas, w - 2, h - 2, Color(43));

    // Grippers.
    const CSize szStrip = m_pTheme->DrawCommandBarGripper(canvas.DC(), m_pBar, TRUE);
    // The floating gripper is the title strip, 3 pixels in from each side: 120 - 6 = 114 wide,
    // starting at (3,3) in the shadow colour.
    EXPECT_EQ(szStrip.cx, w - 6);
    EXPECT_PIXEL(canvas, 3, 3, Color(COLOR_BTNSHADOW)) << "title strip";
    // Docked top, the gripper takes 6 in width. Row 5 is drawn from x 3 to 5 with x 6 clear, row 6
    // is clear, row 23 is drawn and row 25 stays clear.
    m_pBar->m_barPosition = xtpBarTop;
    canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    EXPECT_EQ(m_pTheme->DrawCommandBarGripper(canvas.DC(), m_pBar, TRUE), CSize(6, 0));
    EXPECT_PIXEL(canvas, 3, 5, Color(38));
    EXPECT_PIXEL(canvas, 5, 5, Color(38));
    EXPECT_PIXEL(canvas, 6, 5, RGB(255, 255, 255));
    EXPECT_PIXEL(canvas, 3, 6, RGB(255, 255, 255));
    EXPECT_PIXEL(canvas, 3, 23, Color(38));
    EXPECT_PIXEL(canvas, 3, 25, RGB(255, 255, 255)) << "stops 5 short of the bottom";
    // The returned size is the room the gripper takes: 8 high docked left, and nothing at all for
    // xtpBarNone.
    m_pBar->m_barPosition = xtpBarLeft;
    EXPECT_EQ(m_pTheme->DrawCommandBarGripper(canvas.DC(), m_pBar, FALSE), CSize(0, 8));
    m_pBar->m_barPosition = xtpBarNone;
    EXPECT_EQ(m_pTheme->DrawCommandBarGripper(canvas.DC(), m_pBar, FALSE), CSize(0, 0));
}

// Popup menu frame, the icon column, rarely-used bands, separators and an item's measured size in
// Office XP.
TEST_F(ThemeTest, OfficeXPPopupItems)
{
    ASSERT_NE(Use<CXTPOfficeXPTheme>(0), nullptr);
    // A 180 by 90 popup; g is the icon column width that the frame, items and separators share.
    MakePopupBar();
    CreateBar(CRect(0, 0, 180, 90));
    Canvas canvas(200, 100);
    const int g = Column();

    // The popup frame and its icon column.
    m_pTheme->FillCommandBar(canvas.DC(), m_pBar);
    // Frame 43. Inside it the column from x 1 to g + 1 is 30, and the item area from g + 2 on is
    // 41.
    EXPECT_PIXEL(canvas, 0, 0, Color(43));
    EXPECT_PIXEL(canvas, 1, 2, Color(30));
    EXPECT_PIXEL(canvas, g + 1, 2, Color(30));
    EXPECT_PIXEL(canvas, g + 2, 2, Color(41));

    CXTPControl* pItem = Add(xtpControlButton, kNoIconId, "Open");
    const CRect rc(2, 20, 178, 42);
    // The canvas is cleared to 41, so pixels the item leaves alone read as the bar's item area.
    DrawAt(canvas, pItem, rc, Color(41));
    EXPECT_PIXEL(canvas, 1, 30, Color(41)) << "a common item leaves the column to the bar";
    // A rarely used item paints its own column band, x 1 to g + 1, in 42, while its text area
    // keeps 41.
    pItem->SetRarelyUsed(TRUE);
    DrawAt(canvas, pItem, rc, Color(41));
    EXPECT_PIXEL(canvas, 1, 30, Color(42)) << "rarely used: 42";
    EXPECT_PIXEL(canvas, g + 1, 30, Color(42));
    EXPECT_PIXEL(canvas, g + 2, 30, Color(41));

    // Disabled and selected by keyboard: framed in 32 over 41.
    pItem->SetRarelyUsed(FALSE);
    // A disabled item still gets the keyboard selection frame when m_bSelected is 2.
    pItem->SetEnabled(FALSE);
    pItem->m_bSelected = 2;
    DrawAt(canvas, pItem, rc, Color(41));
    EXPECT_PIXEL(canvas, rc.left, rc.top, Color(32));
    EXPECT_PIXEL(canvas, rc.left + 1, rc.top + 1, Color(41));

    // Separators: 3 high, drawn 2 above the item, after the column.
    EXPECT_EQ(m_pTheme->DrawCommandBarSeparator(canvas.DC(), m_pBar, pItem, FALSE), CSize(0, 3));
    canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    // Drawing returns an empty size, unlike the measuring call above, which gave only the 3-pixel
    // height.
    EXPECT_EQ(m_pTheme->DrawCommandBarSeparator(canvas.DC(), m_pBar, pItem, TRUE), CSize(0, 0));
    // The line starts 10 past the column, so x 9 + g stays white. It reaches x 178 and is one row
    // high, leaving the row below untouched.
    EXPECT_PIXEL(canvas, 10 + g, rc.top - 2, Color(39));
    EXPECT_PIXEL(canvas, 9 + g, rc.top - 2, RGB(255, 255, 255));
    EXPECT_PIXEL(canvas, 178, rc.top - 2, Color(39));
    EXPECT_PIXEL(canvas, 50, rc.top - 1, RGB(255, 255, 255));
    // With a joined column the separator starts 10 past two column widths instead of one.
    pItem->m_nJoinedColumn = 1;
    canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    m_pTheme->DrawCommandBarSeparator(canvas.DC(), m_pBar, pItem, TRUE);
    EXPECT_PIXEL(canvas, 9 + 2 * g, rc.top - 2, RGB(255, 255, 255)) << "joined column: after both columns";
    EXPECT_PIXEL(canvas, 10 + 2 * g, rc.top - 2, Color(39));

    // Size of an item.
    pItem->m_nJoinedColumn = 0;
    // Expected size: caption width + g + 40 wide, and the larger of 22 and the text height. E.g. a
    // 30-pixel caption with g 20 gives 90 wide.
    Canvas measure(8, 8);
    // The theme's bar font stays selected into the measuring DC for this scope, so GetTextExtent
    // matches what DrawControl measures.
    CXTFontSelector font(measure.DC(), m_pTheme->GetCommandBarFont(m_pBar));
    const CSize szText = measure.DC()->GetTextExtent("Open");
    EXPECT_EQ(m_pTheme->DrawControl(measure.DC(), pItem, FALSE),
              CSize(szText.cx + g + 40, std::max(22, m_pTheme->GetTextHeight())));
}

// The customize row of a checked item with an icon: the check goes in the first column and the
// icon in a second one.
TEST_F(ThemeTest, OfficeXPOptionLineWithJoinedColumn)
{
    ASSERT_NE(Use<CXTPOfficeXPTheme>(0), nullptr);
    MakePopupBar();
    Canvas canvas(200, 100);
    const int g = Column();
    // Faded icons are turned off so the icon pixel reads exactly kIconColour.
    m_pTheme->GetIconsInfo()->bUseFadedIcons = FALSE;
    CXTPControl* pItem = Add(xtpControlButton, kIconId, "Reset");
    pItem->SetChecked(TRUE);
    pItem->SetRect(CRect(2, 30, 190, 52));
    Canvas measure(8, 8);
    // The customize row is one column wider than the same control measured as a popup parent:
    // width szItem.cx + g, same height.
    const CSize szItem = m_pTheme->DrawControlPopupParent(measure.DC(), pItem, FALSE);
    EXPECT_EQ(m_pTheme->DrawSpecialControl(measure.DC(), xtpButtonCustomize, pItem, m_pBar, FALSE, nullptr),
              CSize(szItem.cx + g, szItem.cy));

    auto draw = [&]() {
        canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
        m_pTheme->DrawSpecialControl(canvas.DC(), xtpButtonCustomize, pItem, m_pBar, TRUE, nullptr);
    };
    draw();
    // At y 30, the item's top, x g + 1 is column colour 30, while y 27, three rows higher, stays
    // white when the column is not joined.
    EXPECT_PIXEL(canvas, g + 1, 30, Color(30)) << "the icon column";
    EXPECT_PIXEL(canvas, g + 1, 27, RGB(255, 255, 255));
    // The icon is centred in the second column at x g + g / 2, on row 41, the vertical middle of
    // 30 to 52.
    EXPECT_PIXEL(canvas, g + g / 2, 41, kIconColour) << "the icon in the second column";
    // The check box's frame has its corner 10 left and 10 up from the first column's centre (2 + g
    // / 2, 41).
    EXPECT_EQ(canvas.At(2 + g / 2 - 10, 41 - 10), Color(50)) << "checked box frame in the first column";
    pItem->m_nJoinedColumn = 1;
    draw();
    // With a joined column the band reaches y 27, 3 above the item's top.
    EXPECT_PIXEL(canvas, g + 1, 27, Color(30)) << "joined: the column reaches 3 above";
}

// A popup opened from a menu-bar title leaves its top edge open beneath that title.
TEST_F(ThemeTest, OfficeXPPopupJoinsItsMenuTitle)
{
    ASSERT_NE(Use<CXTPOfficeXPTheme>(0), nullptr);
    // The menu bar sits at screen (100,100) and its title covers bar x 10 to 50, so the title
    // spans screen x 110 to 150.
    CreateBar(CRect(100, 100, 300, 122));
    m_pBar->m_barType = xtpBarTypeMenuBar;
    auto* pTitle = static_cast<CXTPControlPopup*>(Add(xtpControlPopup, 0, "File"));
    pTitle->SetRect(CRect(10, 0, 50, 22));

    // The popup opens at screen x 110, under the title. Its top edge is open from its own x 1 to
    // 38, and framed again from x 39.
    CXTPPopupBar* pPopup = CXTPPopupBar::CreatePopupBar(nullptr);
    pPopup->SetControlPopup(pTitle);
    ASSERT_TRUE(pPopup->CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(110, 121, 250, 200), nullptr, 0));
    Canvas canvas(200, 100);
    m_pTheme->FillCommandBar(canvas.DC(), pPopup);
    EXPECT_PIXEL(canvas, 0, 0, Color(43));
    EXPECT_PIXEL(canvas, 1, 0, Color(30)) << "the joint opens the top edge under the title";
    EXPECT_PIXEL(canvas, 38, 0, Color(30));
    EXPECT_PIXEL(canvas, 39, 0, Color(43));
    EXPECT_PIXEL(canvas, 60, 0, Color(43));
    // Teardown runs in reverse order of setup: the popup is detached from the title, its window
    // destroyed, then its reference released.
    pPopup->SetControlPopup(nullptr);
    pPopup->DestroyWindow();
    pPopup->InternalRelease();
}

// Office XP edit controls: measuring with and without the label, and their frames; then list-box
// entries.
TEST_F(ThemeTest, OfficeXPEditAndList)
{
    ASSERT_NE(Use<CXTPOfficeXPTheme>(0), nullptr);
    Canvas canvas(200, 100);
    m_pTheme->GetIconsInfo()->bUseFadedIcons = FALSE;
    auto* pEdit = static_cast<CXTPControlEdit*>(Add(xtpControlEdit, 300, "Find"));
    Canvas measure(8, 8);
    // An edit measures 100 wide. Its label width is the caption's width in the icon font plus 5.
    CSize sz = m_pTheme->DrawControl(measure.DC(), pEdit, FALSE);
    EXPECT_EQ(sz.cx, 100);
    CXTFontSelector font(measure.DC(), m_pTheme->GetIconFont());
    EXPECT_EQ(pEdit->GetLabelWidth(), measure.DC()->GetTextExtent("Find").cx + 5);
    // Hiding the label drops its width to 0 on the next measure.
    pEdit->ShowLabel(FALSE);
    sz = m_pTheme->DrawControl(measure.DC(), pEdit, FALSE);
    EXPECT_EQ(pEdit->GetLabelWidth(), 0);
    const CRect rc(10, 10, 110, 10 + sz.cy);
    // The field sits one pixel inside rc: (10,10) keeps the 30 background and (11,11) is the
    // field's own edge.
    DrawAt(canvas, pEdit, rc, Color(30));
    EXPECT_PIXEL(canvas, 11, 11, Color(COLOR_WINDOW)) << "not selected: plain field";
    EXPECT_PIXEL(canvas, 10, 10, Color(30)) << "a 1-pixel margin";
    // Selected, the field's edge becomes 32.
    pEdit->m_bSelected = 1;
    DrawAt(canvas, pEdit, rc, Color(30));
    EXPECT_PIXEL(canvas, 11, 11, Color(32)) << "selected: framed in 32";
    // Disabled: the edge is 40 and the inside the face colour.
    pEdit->SetEnabled(FALSE);
    pEdit->m_bSelected = 0;
    DrawAt(canvas, pEdit, rc, Color(30));
    EXPECT_PIXEL(canvas, 11, 11, Color(40));
    EXPECT_PIXEL(canvas, 12, 12, Color(COLOR_3DFACE));

    // A list-box entry: 41 with the icon column in 30, selected framed in 32.
    CXTPControl* pItem = Add(xtpControlButton, kIconId, "Open");
    // c is the icon column width, the same formula as the popup column.
    const int c = Column();
    const CRect rcLine(0, 40, 150, 62);
    canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    // The entry returns c as its width, and the larger of 22 and the text height. The column
    // covers x 0 to c in 30, the rest is 41, and the icon is centred at c / 2.
    EXPECT_EQ(m_pTheme->DrawListBoxControl(canvas.DC(), pItem, rcLine, FALSE, TRUE, nullptr),
              CSize(c, std::max(22, m_pTheme->GetTextHeight())));
    EXPECT_PIXEL(canvas, 0, 41, Color(30));
    EXPECT_PIXEL(canvas, c, 41, Color(30));
    EXPECT_PIXEL(canvas, c + 1, 41, Color(41));
    EXPECT_PIXEL(canvas, c / 2, 51, kIconColour);
    // Selected: frame 32 at the line's top-left, fill 31 inside.
    m_pTheme->DrawListBoxControl(canvas.DC(), pItem, rcLine, TRUE, TRUE, nullptr);
    EXPECT_PIXEL(canvas, 0, 40, Color(32));
    EXPECT_PIXEL(canvas, c + 4, 41, Color(31));
}

// Office 2003 and default -------------------------------------------------------------

TEST_F(ThemeTest, Office2003SchemeTables)
{
    // Expected values for one XP colour scheme: six named theme fields, colours 53 and 56, and
    // thirteen more entries listed in the order of indexes below.
    struct Case {
        const wchar_t* scheme;
        COLORREF dockLight, toolbarDark, toolbarLight, titleFill, paneBorder, shadow, c53, c56;
        COLORREF indexed[13];
    } cases[] = {
        {L"NormalColor", RGB(158, 190, 245), RGB(129, 169, 226), RGB(221, 236, 254), RGB(42, 102, 201),
         RGB(211, 211, 211), RGB(22, 30, 54), RGB(203, 225, 252), RGB(189, 211, 247),
         {RGB(39, 65, 118), RGB(106, 140, 203), RGB(109, 150, 208), RGB(246, 246, 246), RGB(0, 45, 150),
          RGB(255, 238, 194), RGB(0, 0, 128), RGB(0, 0, 128), RGB(0, 0, 128), RGB(254, 128, 62),
          RGB(255, 192, 111), RGB(158, 190, 245), RGB(0, 0, 0)}},
        {L"HomeStead", RGB(217, 217, 167), RGB(183, 198, 145), RGB(244, 247, 222), RGB(116, 134, 94),
         RGB(211, 211, 211), RGB(31, 34, 25), RGB(216, 227, 182), RGB(222, 227, 189),
         {RGB(81, 94, 51), RGB(96, 128, 88), RGB(159, 174, 122), RGB(244, 244, 238), RGB(117, 141, 94),
          RGB(255, 238, 194), RGB(63, 93, 56), RGB(63, 93, 56), RGB(63, 93, 56), RGB(254, 128, 62),
          RGB(255, 192, 111), RGB(217, 217, 167), RGB(0, 0, 0)}},
        {L"Metallic", RGB(215, 215, 229), RGB(153, 151, 181), RGB(243, 244, 250), RGB(122, 121, 153),
         RGB(236, 234, 218), RGB(36, 32, 41), RGB(214, 211, 231), RGB(214, 215, 231),
         {RGB(84, 84, 117), RGB(110, 109, 143), RGB(168, 167, 190), RGB(253, 250, 255), RGB(124, 124, 148),
          RGB(255, 238, 194), RGB(75, 75, 111), RGB(75, 75, 111), RGB(75, 75, 111), RGB(254, 128, 62),
          RGB(255, 192, 111), RGB(215, 215, 229), RGB(0, 0, 0)}},
    };
    // indexed[i] of each case is the expected Color(indexes[i]), so both arrays must keep the same
    // order and length.
    const int indexes[13] = {38, 39, 40, 41, 43, 31, 32, 37, 50, 33, 36, 30, 47};
    for (const Case& c : cases) {
        // The scheme is set before the theme is created, so the theme's tables are built for it.
        SetScheme(c.scheme);
        auto* pTheme = Use<CXTPOffice2003Theme>(2);
        ASSERT_NE(pTheme, nullptr);
        EXPECT_TRUE(pTheme->m_bLunaTheme);
        EXPECT_EQ(ColorText(pTheme->m_clrDockBarLight), ColorText(c.dockLight));
        EXPECT_EQ(ColorText(pTheme->m_clrToolbarDark), ColorText(c.toolbarDark));
        EXPECT_EQ(ColorText(pTheme->m_clrToolbarLight), ColorText(c.toolbarLight));
        EXPECT_EQ(ColorText(pTheme->m_clrFloatingGripper), ColorText(c.titleFill));
        EXPECT_EQ(ColorText(pTheme->m_clrStatusPaneBorder), ColorText(c.paneBorder));
        EXPECT_EQ(ColorText(pTheme->m_clrShadowColor), ColorText(c.shadow));
        EXPECT_EQ(ColorText(Color(53)), ColorText(c.c53));
        EXPECT_EQ(ColorText(Color(56)), ColorText(c.c56));
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(ColorText(Color(indexes[i])), ColorText(c.indexed[i])) << "index " << indexes[i];
    }

    // No scheme: the system-derived values, and Office XP hot buttons.
    SetScheme(nullptr);
    // With no scheme, the default values are set out below.
    auto* pTheme = Use<CXTPOffice2003Theme>(2);
    ASSERT_NE(pTheme, nullptr);
    EXPECT_FALSE(pTheme->m_bLunaTheme);
    EXPECT_EQ(pTheme->m_clrToolbarDark, Color(COLOR_3DFACE));
    EXPECT_EQ(pTheme->m_clrDockBarLight, Color(COLOR_3DFACE));
    // Toolbar light is XTBlendColors of face and window with 205; the status pane border uses the
    // same blend with 70.
    EXPECT_EQ(pTheme->m_clrToolbarLight, XTBlendColors(Color(COLOR_3DFACE), Color(COLOR_WINDOW), 205));
    EXPECT_EQ(pTheme->m_clrExpandedDark, Color(42));
    EXPECT_EQ(pTheme->m_clrFloatingGripper, Color(COLOR_BTNSHADOW));
    EXPECT_EQ(pTheme->m_clrStatusPaneBorder, XTBlendColors(Color(COLOR_3DFACE), Color(COLOR_WINDOW), 70));
    EXPECT_EQ(pTheme->m_clrShadowColor, RGB(0, 0, 0));
    Canvas canvas(60, 40);
    canvas.DC()->FillSolidRect(0, 0, 60, 40, RGB(255, 255, 255));
    // A hot enabled toolbar button with no scheme draws as in Office XP: frame 32, fill 31.
    pTheme->DrawControlBackground(canvas.DC(), CRect(5, 5, 28, 28), TRUE, FALSE, TRUE, FALSE, FALSE,
                                  xtpBarTypeNormal, xtpBarTop);
    EXPECT_PIXEL(canvas, 5, 5, Color(32));
    EXPECT_PIXEL(canvas, 6, 6, Color(31));
}

// The blue scheme's toolbar gradient, borders, hot button, dotted gripper and floating title.
TEST_F(ThemeTest, Office2003BlueToolbarAndHotButton)
{
    SetScheme(L"NormalColor");
    auto* pTheme = Use<CXTPOffice2003Theme>(2);
    ASSERT_NE(pTheme, nullptr);
    CreateBar(CRect(0, 0, 120, 30));
    Canvas canvas(200, 100);
    // The toolbar fills with a vertical gradient from toolbar light at y 1 to near toolbar dark at
    // y 28. Row 29 is a shadow line starting at x 5, while the left 3 pixels and the rounded
    // corner stay face.
    pTheme->FillCommandBar(canvas.DC(), m_pBar);
    EXPECT_PIXEL(canvas, 60, 1, RGB(221, 236, 254)) << "the vertical gradient starts light";
    EXPECT_TRUE(Near(canvas.At(60, 28), RGB(129, 169, 226), 8)) << ColorText(canvas.At(60, 28));
    EXPECT_PIXEL(canvas, 60, 29, pTheme->m_clrToolbarShadow) << "the shadow line";
    EXPECT_NE(canvas.At(4, 29), pTheme->m_clrToolbarShadow) << "the shadow starts at 5";
    EXPECT_PIXEL(canvas, 3, 1, Color(COLOR_3DFACE)) << "rounded corner";
    EXPECT_PIXEL(canvas, 1, 10, Color(COLOR_3DFACE)) << "the left 3 pixels";
    // Docked top, the left border is 4 and the others 2; docked left, all four are 2.
    EXPECT_EQ(pTheme->GetCommandBarBorders(m_pBar), CRect(4, 2, 2, 2));
    m_pBar->m_barPosition = xtpBarLeft;
    EXPECT_EQ(pTheme->GetCommandBarBorders(m_pBar), CRect(2, 2, 2, 2));
    m_pBar->m_barPosition = xtpBarTop;

    // Hot: the orange gradient framed in navy; popup items keep Office XP.
    canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    // Hot toolbar button: navy at both corners, and inside a gradient from about RGB(255,242,200)
    // at the top to about RGB(255,212,151) at the bottom.
    pTheme->DrawControlBackground(canvas.DC(), CRect(10, 10, 33, 33), TRUE, FALSE, TRUE, FALSE, FALSE,
                                  xtpBarTypeNormal, xtpBarTop);
    EXPECT_PIXEL(canvas, 10, 10, RGB(0, 0, 128));
    EXPECT_PIXEL(canvas, 32, 32, RGB(0, 0, 128));
    EXPECT_TRUE(Near(canvas.At(20, 11), RGB(255, 242, 200), 4)) << ColorText(canvas.At(20, 11));
    EXPECT_TRUE(Near(canvas.At(20, 31), RGB(255, 212, 151), 8)) << ColorText(canvas.At(20, 31));
    // The same hot state on a popup item keeps the navy frame but fills flat with 31.
    pTheme->DrawControlBackground(canvas.DC(), CRect(10, 40, 100, 60), TRUE, FALSE, TRUE, FALSE, FALSE,
                                  xtpBarTypeMenuBar, xtpBarPopup);
    EXPECT_PIXEL(canvas, 10, 40, RGB(0, 0, 128));
    EXPECT_PIXEL(canvas, 20, 50, Color(31)) << "popup items: flat";

    // Dotted gripper, 4 apart.
    canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    // Measuring gives 6 wide and drawing returns an empty size. Dots fall every 4 rows from y 5,
    // each with a highlight 2 right and 2 down; h is 30, so the last dot starts at 21 and y 25
    // stays clear.
    EXPECT_EQ(pTheme->DrawCommandBarGripper(canvas.DC(), m_pBar, FALSE), CSize(6, 0));
    EXPECT_EQ(pTheme->DrawCommandBarGripper(canvas.DC(), m_pBar, TRUE), CSize(0, 0));
    for (int y : {5, 9, 13, 17, 21})
        EXPECT_PIXEL(canvas, 5, y, Color(38)) << y;
    EXPECT_PIXEL(canvas, 7, 7, Color(COLOR_BTNHIGHLIGHT));
    EXPECT_PIXEL(canvas, 5, 7, RGB(255, 255, 255));
    EXPECT_PIXEL(canvas, 5, 25, RGB(255, 255, 255)) << "the last dot starts above h - 8";

    // Floating title in the title fill.
    m_pBar->m_barPosition = xtpBarFloating;
    // Floating, the title strip takes the scheme's title fill, RGB(42,102,201) on blue.
    pTheme->DrawCommandBarGripper(canvas.DC(), m_pBar, TRUE);
    EXPECT_PIXEL(canvas, 3, 3, RGB(42, 102, 201));
}

// Dock bar fills on the blue scheme: one plain colour, or a horizontal gradient measured against
// half the screen width.
TEST_F(ThemeTest, Office2003DockBars)
{
    SetScheme(L"NormalColor");
    auto* pTheme = Use<CXTPOffice2003Theme>(2);
    ASSERT_NE(pTheme, nullptr);
    CWnd dock;
    // With the style bits passed here, FillDockBar paints the whole 30 by 60 window in one colour,
    // as the two corner pixels show.
    ASSERT_TRUE(dock.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | 0x4000, CRect(0, 0, 30, 60), nullptr, 0));
    Canvas canvas(200, 100);
    pTheme->FillDockBar(canvas.DC(), &dock);
    EXPECT_PIXEL(canvas, 0, 0, RGB(196, 218, 250)) << "right dock bar: plain dock dark";
    EXPECT_PIXEL(canvas, 29, 59, RGB(196, 218, 250));
    dock.DestroyWindow();

    ASSERT_TRUE(dock.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 40, 20), nullptr, 0));
    // half is half the full-screen width; the wide canvas holds a window that wide plus 10.
    const int half = GetSystemMetrics(SM_CXFULLSCREEN) / 2;
    std::vector<BYTE> row;
    Canvas wide(half + 10, 20);
    wide.DC()->FillSolidRect(0, 0, half + 10, 20, RGB(255, 255, 255));
    pTheme->FillDockBar(wide.DC(), &dock);
    // Without the extra style the fill is a horizontal gradient whose first pixel is dock light.
    EXPECT_PIXEL(wide, 0, 5, RGB(158, 190, 245)) << "top dock bar from dock light";
    // The bar is narrower than half the screen: its 40 pixels are the start
    // of a gradient that reaches dock dark at half the screen width.
    EXPECT_TRUE(Near(wide.At(39, 5), RGB(158, 190, 245), 4)) << ColorText(wide.At(39, 5));
    dock.DestroyWindow();
    // A window exactly half the screen wide reaches dock dark, within 2, at its last pixel.
    ASSERT_TRUE(dock.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, half, 20), nullptr, 0));
    pTheme->FillDockBar(wide.DC(), &dock);
    EXPECT_TRUE(Near(wide.At(half - 1, 5), RGB(196, 218, 250), 2)) << ColorText(wide.At(half - 1, 5));
    dock.DestroyWindow();
}

// Office 2003 expand buttons: placement on the bar, the gradient drawn, and the ball glyph of a
// popup's expand row.
TEST_F(ThemeTest, Office2003ExpandButtonsAndBallGlyph)
{
    SetScheme(L"NormalColor");
    auto* pTheme = Use<CXTPOffice2003Theme>(2);
    ASSERT_NE(pTheme, nullptr);
    CXTPControl* pExpand = Add(xtpControlButton, 500);
    Canvas canvas(200, 100);
    CSize szBar(120, 26);
    // Measuring with a bar size places the button instead of sizing it: 12 wide at the right end
    // from y 1, or 12 high at the bottom when docked left.
    EXPECT_EQ(pTheme->DrawSpecialControl(canvas.DC(), xtpButtonExpandToolbar, pExpand, m_pBar, FALSE, &szBar),
              CSize(0, 0));
    EXPECT_EQ(pExpand->GetRect(), CRect(108, 1, 120, 26)) << "12 wide at the bar's end";
    m_pBar->m_barPosition = xtpBarLeft;
    szBar = CSize(26, 120);
    pTheme->DrawSpecialControl(canvas.DC(), xtpButtonExpandToolbar, pExpand, m_pBar, FALSE, &szBar);
    EXPECT_EQ(pExpand->GetRect(), CRect(0, 108, 26, 120));
    m_pBar->m_barPosition = xtpBarTop;
    pExpand->SetRect(CRect(108, 1, 120, 26));
    canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    // The last argument carries a bar size when measuring and a BOOL when drawing, as these calls
    // pass.
    BOOL bHidden = FALSE;
    pTheme->DrawSpecialControl(canvas.DC(), xtpButtonExpandToolbar, pExpand, m_pBar, TRUE, &bHidden);
    // The drawn gradient leaves the top-right corner and the inner left column white, and starts
    // at the scheme's expand light.
    EXPECT_PIXEL(canvas, 119, 1, RGB(255, 255, 255)) << "corner left out";
    EXPECT_PIXEL(canvas, 108, 10, RGB(255, 255, 255)) << "inner edge left out";
    EXPECT_PIXEL(canvas, 109, 1, RGB(117, 166, 241)) << "expand light at the top";
    EXPECT_TRUE(Near(canvas.At(109, 25), RGB(0, 53, 145), 8)) << ColorText(canvas.At(109, 25));

    // The expand row of a popup: 18 high, the ball glyph at its centre.
    MakePopupBar();
    pExpand->SetRect(CRect(2, 40, 102, 58));
    // Measuring and drawing the popup expand row both return a height of 18.
    EXPECT_EQ(pTheme->DrawSpecialControl(canvas.DC(), xtpButtonExpandMenu, pExpand, m_pBar, FALSE, nullptr),
              CSize(0, 18));
    canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    EXPECT_EQ(pTheme->DrawSpecialControl(canvas.DC(), xtpButtonExpandMenu, pExpand, m_pBar, TRUE, nullptr),
              CSize(0, 18));
    // The glyph box starts 7 left of the row's centre, 52, so x 45, and one row below its top, 40.
    const int gx = 52 - 7, gy = 41;
    const COLORREF dark = RGB(129, 169, 226), light = RGB(227, 239, 254);
    // shade(w) moves toolbar dark towards light by w / 255. E.g. w 144 on red: 129 - (129 - 227) *
    // 144 / 255 = 129 + 55 = 184, and shade(0) is dark itself.
    auto shade = [&](int w) {
        auto ch = [&](int d, int l) { return d - (d - l) * w / 255; };
        return RGB(ch(GetRValue(dark), GetRValue(light)), ch(GetGValue(dark), GetGValue(light)),
                   ch(GetBValue(dark), GetBValue(light)));
    };
    // The box's corner is masked, (13,12) has weight 0, and the other samples check weights in
    // between.
    EXPECT_PIXEL(canvas, gx + 0, gy + 0, RGB(255, 255, 255)) << "masked";
    EXPECT_PIXEL(canvas, gx + 13, gy + 12, shade(0));
    EXPECT_PIXEL(canvas, gx + 4, gy + 0, shade(234));
    EXPECT_PIXEL(canvas, gx + 10, gy + 2, shade(144));
    EXPECT_PIXEL(canvas, gx + 8, gy + 8, shade(126));
    // The whole glyph, as the weight table gives it.
    Canvas glyph(16, 16);
    // An odd background colour separates masked pixels from any shade.
    glyph.DC()->FillSolidRect(0, 0, 16, 16, RGB(1, 2, 3));
    // Image 0 of the theme's glyph list is the ball, drawn unscaled at the origin.
    pTheme->GetGlyphs()->Draw(glyph.DC(), 0, CPoint(0, 0), ILD_NORMAL);
    int nWrong = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Weight 255 marks a masked pixel that keeps the RGB(1,2,3) background; any other
            // weight must equal shade(w).
            const int w = CXTPOffice2003Theme::s_ballWeights[y][x];
            nWrong += glyph.At(x, y) != (w == 255 ? RGB(1, 2, 3) : shade(w));
        }
    EXPECT_EQ(nWrong, 0);
}

// Office 2003 status-bar pane borders, the hand-drawn and styled size grippers, and the dialog-bar
// gripper.
TEST_F(ThemeTest, Office2003StatusBarAndDialogBar)
{
    SetScheme(L"NormalColor");
    auto* pTheme = Use<CXTPOffice2003Theme>(2);
    ASSERT_NE(pTheme, nullptr);
    Canvas canvas(200, 100);
    canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    // An unthemed pane gets a one-pixel frame in the scheme's pane-border colour, and its interior
    // is untouched.
    pTheme->DrawStatusBarPaneBorder(canvas.DC(), CRect(10, 10, 60, 30), FALSE);
    EXPECT_PIXEL(canvas, 10, 10, RGB(211, 211, 211));
    EXPECT_PIXEL(canvas, 59, 29, RGB(211, 211, 211));
    EXPECT_PIXEL(canvas, 11, 11, RGB(255, 255, 255));

    // Without the status visual style: three groups of diagonal lines.
    FakeThemeLibrary::appThemed = FALSE;
    // appThemed is cleared first so the gripper is drawn by hand, not through the fake library.
    const int w = 40, h = 20;
    pTheme->DrawStatusBarGripper(canvas.DC(), CRect(0, 0, w, h));
    // At the bottom-right, two shadow pixels sit left of a highlight, and the group repeats 5
    // pixels further left with a clear pixel between.
    EXPECT_PIXEL(canvas, w - 1, h - 1, Color(COLOR_BTNSHADOW));
    EXPECT_PIXEL(canvas, w - 2, h - 1, Color(COLOR_BTNSHADOW));
    EXPECT_PIXEL(canvas, w - 3, h - 1, Color(COLOR_BTNHIGHLIGHT));
    EXPECT_PIXEL(canvas, w - 1, h - 3, Color(COLOR_BTNHIGHLIGHT));
    EXPECT_PIXEL(canvas, w - 6, h - 1, Color(COLOR_BTNSHADOW)) << "the second group, 5 further";
    EXPECT_PIXEL(canvas, w - 4, h - 1, RGB(255, 255, 255));
    // The fake library counts its draw calls, so the themed case is checked by that count rising
    // by exactly one.
    const int nDrawn = FakeThemeLibrary::drawn;
    FakeThemeLibrary::appThemed = TRUE;
    pTheme->DrawStatusBarGripper(canvas.DC(), CRect(0, 0, w, h));
    EXPECT_EQ(FakeThemeLibrary::drawn, nDrawn + 1) << "themed: the visual style's gripper";

    // The dialog-bar gripper: the toolbar gradient and dots.
    CreateBar(CRect(0, 0, 60, 40));
    canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    // The dialog-bar gripper takes 8 in width, and a height of the larger of 25 and the text
    // height plus 6; e.g. a 22-pixel text gives 28.
    EXPECT_EQ(pTheme->DrawDialogBarGripper(canvas.DC(), m_pBar, TRUE),
              CSize(8, std::max(25, pTheme->GetTextHeight() + 6)));
    // The gripper's gradient starts at toolbar light, and its dots start at (5,7) with a highlight
    // 2 right and 2 down; x 2 stays clear.
    EXPECT_PIXEL(canvas, 30, 3, RGB(221, 236, 254));
    EXPECT_PIXEL(canvas, 5, 7, Color(38));
    EXPECT_PIXEL(canvas, 7, 9, Color(COLOR_BTNHIGHLIGHT));
    EXPECT_PIXEL(canvas, 2, 10, RGB(255, 255, 255));
}

// After a scheme change, RefreshMetrics rebuilds an existing theme's colours, shadow colour and
// glyph.
TEST_F(ThemeTest, SchemeChangeRebuildsColoursShadowAndGlyph)
{
    SetScheme(L"NormalColor");
    auto* pTheme = Use<CXTPOffice2003Theme>(2);
    ASSERT_NE(pTheme, nullptr);
    Canvas glyph(16, 16);
    // Redraws the glyph over RGB(1,2,3) and returns (13,12), the weight-0 pixel, which on blue
    // equals toolbar dark.
    auto glyphPixel = [&]() {
        glyph.DC()->FillSolidRect(0, 0, 16, 16, RGB(1, 2, 3));
        pTheme->GetGlyphs()->Draw(glyph.DC(), 0, CPoint(0, 0), ILD_NORMAL);
        return glyph.At(13, 12);
    };
    EXPECT_EQ(ColorText(glyphPixel()), ColorText(RGB(129, 169, 226)));
    // The theme object is kept, so RefreshMetrics must rebuild its colours, shadow and glyph for
    // HomeStead.
    SetScheme(L"HomeStead");
    pTheme->RefreshMetrics(); // what WM_SYSCOLORCHANGE runs
    EXPECT_EQ(ColorText(pTheme->m_clrShadowColor), ColorText(RGB(31, 34, 25)));
    EXPECT_EQ(ColorText(Color(32)), ColorText(RGB(63, 93, 56)));
    EXPECT_EQ(ColorText(glyphPixel()), ColorText(RGB(184, 198, 147)));
    // Clearing the scheme turns the Luna flag off and the shadow back to black.
    SetScheme(nullptr);
    pTheme->RefreshMetrics();
    EXPECT_FALSE(pTheme->m_bLunaTheme);
    EXPECT_EQ(pTheme->m_clrShadowColor, RGB(0, 0, 0));
}

// The default theme keeps system colours under every scheme, adjusting only toolbar dark and
// shadow for some of them.
TEST_F(ThemeTest, DefaultThemeKeepsSystemColoursWithSchemeAdjustments)
{
    // adjusted marks the schemes for which toolbar dark and shadow take the listed values; the
    // others keep face and 30.
    struct Case {
        const wchar_t* scheme;
        bool adjusted;
        COLORREF toolbarDark, toolbarShadow;
    } cases[] = {
        {L"NormalColor", true, RGB(199, 198, 176), RGB(146, 146, 118)},
        {L"Metallic", true, RGB(173, 172, 196), RGB(124, 124, 148)},
        {L"HomeStead", false, 0, 0},
        {nullptr, false, 0, 0},
    };
    // In every case dock light stays face, the shadow stays black and colour 32 is not navy, so no
    // case applies the blue scheme table.
    for (const Case& c : cases) {
        SetScheme(c.scheme);
        auto* pTheme = Use<CXTPDefaultTheme>(4);
        ASSERT_NE(pTheme, nullptr);
        EXPECT_FALSE(pTheme->m_bLunaTheme);
        EXPECT_EQ(pTheme->m_clrDockBarLight, Color(COLOR_3DFACE));
        EXPECT_EQ(pTheme->m_clrShadowColor, RGB(0, 0, 0));
        EXPECT_NE(Color(32), RGB(0, 0, 128)) << "no scheme table";
        if (c.adjusted) {
            EXPECT_EQ(ColorText(pTheme->m_clrToolbarDark), ColorText(c.toolbarDark));
            EXPECT_EQ(ColorText(pTheme->m_clrToolbarShadow), ColorText(c.toolbarShadow));
        } else {
            EXPECT_EQ(pTheme->m_clrToolbarDark, Color(COLOR_3DFACE));
            EXPECT_EQ(pTheme->m_clrToolbarShadow, Color(30));
        }
    }
    // Toolbar light is checked once, for Metallic only.
    SetScheme(L"Metallic");
    auto* pTheme = Use<CXTPDefaultTheme>(4);
    EXPECT_EQ(ColorText(pTheme->m_clrToolbarLight), ColorText(RGB(245, 245, 252)));
}

// Native XP -------------------------------------------------------------------------

namespace {

// A visual-styles library that records what it is asked to draw.
struct RecordingStyles {
    // One DrawThemeBackground call: the class its handle was opened for, the part, the state and
    // the rectangle.
    struct Draw {
        std::wstring cls;
        int part, state;
        CRect rc;
    };
    // Class names in the order OpenThemeData was called; a handle is its 1-based index into this
    // list.
    static std::vector<std::wstring> classes;
    static std::vector<Draw> draws;
    static COLORREF colours[4]; // text, edge shadow, fill hint, border

    // Returns the list's size after the push, so handles start at 1 and are never 0;
    // DrawBackground subtracts 1 to find the class.
    static HTHEME WINAPI Open(HWND, LPCWSTR pszClass)
    {
        classes.push_back(pszClass);
        return reinterpret_cast<HTHEME>(classes.size());
    }
    static HRESULT WINAPI Close(HTHEME) { return S_OK; }
    // Records the call instead of drawing, so the canvas keeps whatever was there before.
    static HRESULT WINAPI DrawBackground(HTHEME h, HDC, int part, int state, const RECT* rc, const RECT*)
    {
        draws.push_back({classes[reinterpret_cast<size_t>(h) - 1], part, state, CRect(*rc)});
        return S_OK;
    }
    // Answers four properties from colours, in array order; any other property fails with E_FAIL.
    static HRESULT WINAPI Color(HTHEME, int, int, int prop, COLORREF* clr)
    {
        switch (prop) {
        case TMT_TEXTCOLOR: *clr = colours[0]; return S_OK;
        case TMT_EDGESHADOWCOLOR: *clr = colours[1]; return S_OK;
        case TMT_FILLCOLORHINT: *clr = colours[2]; return S_OK;
        case TMT_BORDERCOLOR: *clr = colours[3]; return S_OK;
        default: return E_FAIL;
        }
    }
    // Serves as both IsThemeActive and IsAppThemed, so both report true.
    static BOOL WINAPI Yes() { return TRUE; }
    // Clears earlier recordings and registers these functions as UxTheme.dll's exports. Then it
    // reloads the visual-style library so it binds to them; a theme created afterwards uses them.
    static void Install()
    {
        classes.clear();
        draws.clear();
        win::RegisterStandInLibrary("UxTheme.dll", {{"OpenThemeData", win::AsFarProc(&Open)},
                                                    {"CloseThemeData", win::AsFarProc(&Close)},
                                                    {"DrawThemeBackground", win::AsFarProc(&DrawBackground)},
                                                    {"GetThemeColor", win::AsFarProc(&Color)},
                                                    {"IsThemeActive", win::AsFarProc(&Yes)},
                                                    {"IsAppThemed", win::AsFarProc(&Yes)}});
        XTPVisualStyleLibrary().Load();
    }
    // The last recorded draw; callers must have drawn at least once since the last clear.
    static const Draw& Last() { return draws.back(); }
};
std::vector<std::wstring> RecordingStyles::classes;
std::vector<RecordingStyles::Draw> RecordingStyles::draws;
// Four distinct colours, so each value read back identifies the property it came from.
COLORREF RecordingStyles::colours[4] = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), RGB(10, 11, 12)};

} // namespace

// With no visual-styles library, the native theme paints hot and pressed controls exactly like
// theme 1 and fades icons that are not hot.
TEST_F(ThemeTest, NativeXPWithoutVisualStylesDrawsAsOffice2000)
{
    // UxTheme is marked unavailable and the library reloaded, so the native theme has no visual
    // styles to ask.
    win::SetLibraryAvailable("UxTheme.dll", false);
    XTPVisualStyleLibrary().Load();
    CreateBar(CRect(0, 0, 120, 30));
    CXTPControl* pButton = Add(xtpControlButton, kIconId);
    CXTPControl* pSplit = Add(xtpControlSplitButtonPopup, kIconId);
    // With theme nTheme, paints the bar, its gripper, a hot button and a hot pressed split button
    // into canvas.
    auto paint = [&](int nTheme, Canvas& canvas) {
        CXTPPaintManager* pTheme = CXTPPaintManager::SetTheme(nTheme);
        canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
        pTheme->FillCommandBar(canvas.DC(), m_pBar);
        pTheme->DrawCommandBarGripper(canvas.DC(), m_pBar, TRUE);
        pButton->m_bSelected = 1;
        pButton->SetRect(CRect(10, 3, 33, 26));
        pTheme->DrawControl(canvas.DC(), pButton, TRUE);
        pSplit->m_bSelected = 1;
        pSplit->SetPressed(1);
        pSplit->SetRect(CRect(40, 3, 74, 26));
        pTheme->DrawControl(canvas.DC(), pSplit, TRUE);
    };
    Canvas a(200, 100), b(200, 100);
    paint(1, a);
    paint(3, b);
    // Differing pixels are counted over the bar's 120 by 30 area only.
    int nDiff = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            nDiff += a.At(x, y) != b.At(x, y);
    EXPECT_EQ(nDiff, 0) << "hot and pressed controls draw their icons alike";

    // Not hot: faded icons; popup text in the menu text colour.
    auto* pNative = Use<CXTPNativeXPTheme>(3);
    // Canvas b is repainted with the native theme, and canvas a with a local Office 2000 theme,
    // for the faded-icon comparison.
    pButton->m_bSelected = 0;
    DrawAt(b, pButton, CRect(10, 3, 33, 26));
    // The local theme is swapped into m_pTheme so DrawAt paints with it; m_pTheme is set back to
    // the native theme before it goes out of scope.
    CXTPOffice2000Theme office2000;
    m_pTheme = &office2000;
    DrawAt(a, pButton, CRect(10, 3, 33, 26));
    EXPECT_PIXEL(a, 20, 14, kIconColour);
    EXPECT_NE(b.At(20, 14), kIconColour) << "faded";
    m_pTheme = pNative;
    // Without visual styles the dialog-bar gripper is 8 wide, and high the larger of 22 and the
    // text height plus 4.
    EXPECT_EQ(pNative->DrawDialogBarGripper(b.DC(), m_pBar, FALSE),
              CSize(8, std::max(22, pNative->GetTextHeight() + 4)));
}

// With the recording library, the native theme's colours, button states, split parts, grippers,
// combo, edit and status drawing all map to visual-style classes, parts and states.
TEST_F(ThemeTest, NativeXPAsksTheVisualStyles)
{
    RecordingStyles::Install();
    auto* pTheme = Use<CXTPNativeXPTheme>(3);
    ASSERT_NE(pTheme, nullptr);
    // Creating the theme opens the toolbar, rebar, combobox and status classes last, in that
    // order; earlier opens are not checked.
    ASSERT_GE(RecordingStyles::classes.size(), 4u);
    EXPECT_EQ(std::vector<std::wstring>(RecordingStyles::classes.end() - 4, RecordingStyles::classes.end()),
              (std::vector<std::wstring>{L"TOOLBAR", L"REBAR", L"COMBOBOX", L"STATUS"}));
    EXPECT_EQ(Color(COLOR_BTNTEXT), RGB(1, 2, 3)) << "18 from the toolbar's text colour";
    EXPECT_EQ(Color(COLOR_3DFACE), RGB(7, 8, 9)) << "15 from the rebar's fill hint";
    EXPECT_EQ(pTheme->m_clrStatusTextColor, RGB(1, 2, 3));
    EXPECT_EQ(pTheme->m_clrEdgeShadowColor, RGB(4, 5, 6));

    Canvas canvas(200, 100);
    const CRect rc(10, 10, 33, 33);
    // The first six fields are DrawControlBackground's arguments, and state is the toolbar-button
    // state expected. E.g. on bar type 1 a disabled checked button gets 4, an enabled checked one
    // 5, and hot plus checked 6.
    struct Case {
        BOOL selected, pressed, enabled, checked, popuped;
        int barType;
        int state;
    } cases[] = {
        {0, 0, 0, 1, 0, 0, 3}, {0, 0, 0, 1, 0, 1, 4}, {0, 0, 0, 0, 0, 1, 4}, {0, 0, 1, 0, 1, 1, 3},
        {1, 0, 1, 1, 0, 1, 6}, {0, 0, 1, 1, 0, 1, 5}, {1, 1, 1, 0, 0, 1, 3}, {0, 2, 1, 0, 0, 1, 3},
        {1, 0, 1, 0, 0, 1, 2}, {0, 0, 1, 0, 0, 1, 1}, {0, 1, 1, 0, 0, 1, 1},
    };
    // Every case draws part 1 of the toolbar class into the rectangle passed, unchanged.
    for (const Case& c : cases) {
        pTheme->DrawControlBackground(canvas.DC(), rc, c.selected, c.pressed, c.enabled, c.checked, c.popuped,
                                      c.barType, xtpBarTop);
        const auto& d = RecordingStyles::Last();
        EXPECT_EQ(d.cls, L"TOOLBAR");
        EXPECT_EQ(d.part, 1);
        EXPECT_EQ(d.state, c.state) << c.selected << c.pressed << c.enabled << c.checked << c.popuped;
        EXPECT_EQ(d.rc, rc);
    }

    // Split buttons: parts 3 and 4.
    CXTPControl* pSplit = Add(xtpControlSplitButtonPopup, kIconId);
    // A hot split button is drawn as two parts: the button from x 10 to 32 in state 2, and the
    // 12-pixel drop-down from 32 to 44.
    pSplit->m_bSelected = 1;
    RecordingStyles::draws.clear();
    pTheme->DrawSplitButtonFrame(canvas.DC(), pSplit, CRect(10, 0, 44, 23));
    ASSERT_EQ(RecordingStyles::draws.size(), 2u);
    EXPECT_EQ(RecordingStyles::draws[0].part, 3);
    EXPECT_EQ(RecordingStyles::draws[0].state, 2);
    EXPECT_EQ(RecordingStyles::draws[0].rc, CRect(10, 0, 32, 23));
    EXPECT_EQ(RecordingStyles::draws[1].part, 4);
    EXPECT_EQ(RecordingStyles::draws[1].rc, CRect(32, 0, 44, 23));

    // Rebar grippers.
    CreateBar(CRect(0, 0, 120, 30));
    // Docked top: rebar part 1 on x 2 to 8 at full height, using 8 in width. Docked left: part 2
    // on y 2 to 8 at full width, using 8 in height.
    EXPECT_EQ(pTheme->DrawCommandBarGripper(canvas.DC(), m_pBar, TRUE), CSize(8, 0));
    EXPECT_EQ(RecordingStyles::Last().cls, L"REBAR");
    EXPECT_EQ(RecordingStyles::Last().part, 1);
    EXPECT_EQ(RecordingStyles::Last().rc, CRect(2, 0, 8, 30));
    m_pBar->m_barPosition = xtpBarLeft;
    EXPECT_EQ(pTheme->DrawCommandBarGripper(canvas.DC(), m_pBar, TRUE), CSize(0, 8));
    EXPECT_EQ(RecordingStyles::Last().part, 2);
    EXPECT_EQ(RecordingStyles::Last().rc, CRect(0, 2, 120, 8));

    // Combo button states and the edit border.
    pTheme->DrawComboBoxButton(canvas.DC(), CRect(50, 10, 65, 30), TRUE, 1, FALSE);
    // The first call draws combobox state 2 into (48,11,64,29) rather than the rectangle passed.
    // Setting the last flag gives 3, and clearing the first flag as well gives 4.
    EXPECT_EQ(RecordingStyles::Last().cls, L"COMBOBOX");
    EXPECT_EQ(RecordingStyles::Last().state, 2);
    EXPECT_EQ(RecordingStyles::Last().rc, CRect(48, 11, 64, 29));
    pTheme->DrawComboBoxButton(canvas.DC(), CRect(50, 10, 65, 30), TRUE, 1, TRUE);
    EXPECT_EQ(RecordingStyles::Last().state, 3);
    pTheme->DrawComboBoxButton(canvas.DC(), CRect(50, 10, 65, 30), FALSE, 1, TRUE);
    EXPECT_EQ(RecordingStyles::Last().state, 4);
    canvas.DC()->FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    // The edit frame is a one-pixel border in the fourth recorded colour, the border colour.
    pTheme->DrawEditFrame(canvas.DC(), CRect(100, 10, 150, 30), TRUE, 0);
    EXPECT_PIXEL(canvas, 100, 10, RGB(10, 11, 12));
    EXPECT_PIXEL(canvas, 149, 29, RGB(10, 11, 12));

    // Status parts.
    pTheme->DrawStatusBarPaneBorder(canvas.DC(), CRect(0, 0, 50, 20), TRUE);
    // Pane borders use status part 2 or 1 depending on the flag. The gripper is part 3 on the last
    // 18 pixels of the rectangle, 182 to 200.
    EXPECT_EQ(RecordingStyles::Last().cls, L"STATUS");
    EXPECT_EQ(RecordingStyles::Last().part, 2);
    pTheme->DrawStatusBarPaneBorder(canvas.DC(), CRect(0, 0, 50, 20), FALSE);
    EXPECT_EQ(RecordingStyles::Last().part, 1);
    pTheme->DrawStatusBarGripper(canvas.DC(), CRect(0, 0, 200, 20));
    EXPECT_EQ(RecordingStyles::Last().part, 3);
    EXPECT_EQ(RecordingStyles::Last().rc, CRect(182, 0, 200, 20));
}

// The native theme draws a rebar background only for top dock bars and toolbars docked at the top;
// the other sides get plain face.
TEST_F(ThemeTest, NativeXPRebarBackgroundOnlyAtTheTop)
{
    RecordingStyles::Install();
    auto* pTheme = Use<CXTPNativeXPTheme>(3);
    ASSERT_NE(pTheme, nullptr);
    Canvas canvas(200, 100);
    CWnd dock;
    ASSERT_TRUE(dock.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | CBRS_ALIGN_TOP, CRect(0, 0, 100, 30),
                              nullptr, 0));
    RecordingStyles::draws.clear();
    // A dock bar aligned top makes exactly one library call, the rebar background, part 0.
    pTheme->FillDockBar(canvas.DC(), &dock);
    ASSERT_EQ(RecordingStyles::draws.size(), 1u);
    EXPECT_EQ(RecordingStyles::Last().cls, L"REBAR");
    EXPECT_EQ(RecordingStyles::Last().part, 0);
    dock.DestroyWindow();
    // Bottom, left and right dock bars make no library call and fill with plain face.
    for (DWORD dwAlign : {CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT}) {
        ASSERT_TRUE(dock.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | dwAlign, CRect(0, 0, 100, 30), nullptr,
                                  0));
        RecordingStyles::draws.clear();
        pTheme->FillDockBar(canvas.DC(), &dock);
        EXPECT_TRUE(RecordingStyles::draws.empty()) << dwAlign;
        EXPECT_PIXEL(canvas, 50, 15, Color(COLOR_3DFACE));
        dock.DestroyWindow();
    }

    // A toolbar docked at the top continues its parent's rebar.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 300, 100), nullptr, 0));
    auto* pDocked = new CXTPCommandBar;
    // A child at (10,20) in a 300 by 100 parent. Its rebar is drawn in the bar's own coordinates
    // over the parent's whole client area, (-10,-20) to (290,80), so it lines up with the parent's
    // background.
    ASSERT_TRUE(pDocked->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(10, 20, 110, 50), &parent, 0));
    pDocked->m_barPosition = xtpBarTop;
    RecordingStyles::draws.clear();
    pTheme->FillCommandBar(canvas.DC(), pDocked);
    ASSERT_EQ(RecordingStyles::draws.size(), 1u);
    EXPECT_EQ(RecordingStyles::Last().cls, L"REBAR");
    EXPECT_EQ(RecordingStyles::Last().rc, CRect(-10, -20, 290, 80));
    // The bottom-right pixel of the 100 by 30 bar takes the edge shadow colour.
    EXPECT_PIXEL(canvas, 99, 29, RGB(4, 5, 6)) << "the edge colour";
    pDocked->DestroyWindow();
    // The bar is released only after its window is destroyed, and the parent goes last.
    pDocked->InternalRelease();
    parent.DestroyWindow();

    // A toolbar docked left is plain face, framed in 20 and the edge colour.
    CreateBar(CRect(0, 0, 30, 100));
    // A bar docked left: no library call, highlight at the top-left, edge colour at the
    // bottom-right, face inside.
    m_pBar->m_barPosition = xtpBarLeft;
    RecordingStyles::draws.clear();
    pTheme->FillCommandBar(canvas.DC(), m_pBar);
    EXPECT_TRUE(RecordingStyles::draws.empty());
    EXPECT_PIXEL(canvas, 0, 0, Color(COLOR_BTNHIGHLIGHT));
    EXPECT_PIXEL(canvas, 29, 99, RGB(4, 5, 6));
    EXPECT_PIXEL(canvas, 15, 50, Color(COLOR_3DFACE));
}

// The frame's own dock bars and the toolbars docked in them ---------------------

namespace {

// A frame with one toolbar docked at the top and one at the right, each
// window painting itself into the frame's surface.
class DockedBars {
public:
    // Creates a visible 500 by 300 frame, then adds one toolbar at the top and one at the right,
    // each with three icon-less buttons. RecalcLayout runs before any test reads rectangles, so
    // the dock bars and toolbars have their final positions.
    DockedBars()
    {
        EXPECT_TRUE(m_frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 300)));
        EXPECT_TRUE(m_frame.InitCommandBars(RUNTIME_CLASS(CXTPCommandBars)));
        CXTPCommandBars* pBars = m_frame.GetCommandBars();
        m_pTop = pBars->Add("标准", xtpBarTop);
        m_pRight = pBars->Add("搜索", xtpBarRight);
        for (CXTPToolBar* pBar : {m_pTop, m_pRight})
            for (int i = 0; i < 3; ++i)
                pBar->GetControls()->Add(xtpControlButton, kNoIconId + i);
        m_frame.RecalcLayout();
    }
    // Copying is deleted so the frame window is destroyed once, by this object.
    ~DockedBars() { m_frame.DestroyWindow(); }
    DockedBars(const DockedBars&) = delete;
    DockedBars& operator=(const DockedBars&) = delete;

    CXTPDockBar* Dock(int nPosition) { return m_frame.GetCommandBars()->GetDockBar(nPosition); }
    // Invalidates the frame and every child and paints them at once, so the surface holds the
    // current theme's drawing before At reads it.
    void Paint() { m_frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }
    // A pixel of the window's client area as the frame's surface (its
    // whole window, border included) holds it.
    COLORREF At(CWnd* pWnd, int x, int y)
    {
        auto surface = win::GetWindowSurface(m_frame.m_hWnd);
        CPoint pt(x, y);
        // Client point to screen, then to frame-window coordinates, which are what index the
        // surface.
        pWnd->ClientToScreen(&pt);
        CRect rcFrame;
        m_frame.GetWindowRect(&rcFrame);
        pt -= rcFrame.TopLeft();
        // The surface pixel holds red, green and blue in its low 24 bits, highest byte red, and is
        // rebuilt as a COLORREF.
        const uint32_t p = surface->GetPixel(pt.x, pt.y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    static CRect Client(CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetClientRect(&rc);
        return rc;
    }
    // The bar's window in its dock bar's client coordinates.
    static CRect InParent(CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        pWnd->GetParent()->ScreenToClient(&rc);
        return rc;
    }

    // The frame owns the command bars; m_pTop and m_pRight point to toolbars it holds.
    test::CToolBarTestFrame m_frame;
    CXTPToolBar* m_pTop = nullptr;
    CXTPToolBar* m_pRight = nullptr;
};

// The horizontal dock gradient from light to dark over span pixels, at x.
COLORREF GradientAt(COLORREF clrFrom, COLORREF clrTo, int span, int x)
{
    // Linear, with integer division over span - 1 steps, and span clamped to at least 1. E.g. from
    // 158 to 196 over 10 pixels, x 4 gives 158 + 152 / 9 = 174 and x 9 gives 196.
    auto mix = [&](int a, int b) { return a + (b - a) * x / std::max(1, span - 1); };
    return RGB(mix(GetRValue(clrFrom), GetRValue(clrTo)), mix(GetGValue(clrFrom), GetGValue(clrTo)),
               mix(GetBValue(clrFrom), GetBValue(clrTo)));
}

} // namespace

// In a real frame, Office XP leaves dock bars plain face, while Office 2003 blue paints the top
// dock gradient and continues it into the docked toolbar's margin.
TEST_F(ThemeTest, DockBarsAndDockedToolbarsInTheOfficeThemes)
{
    SetScheme(L"NormalColor");
    DockedBars bars;
    CXTPDockBar* pTopDock = bars.Dock(xtpBarTop);
    CXTPDockBar* pRightDock = bars.Dock(xtpBarRight);
    const CRect rcTopDock = DockedBars::Client(pTopDock), rcRightDock = DockedBars::Client(pRightDock);
    const CRect rcTop = DockedBars::Client(bars.m_pTop), rcRight = DockedBars::Client(bars.m_pRight);
    // The checks read dock-bar pixels beyond their toolbars, so each dock bar needs more than 10
    // pixels of room past its toolbar.
    ASSERT_GT(rcTopDock.Width(), rcTop.Width() + 10) << "dock area right of the toolbar";
    ASSERT_GT(rcRightDock.Height(), rcRight.Height() + 10) << "dock area below the toolbar";
    // The toolbar's position in its dock bar places its left margin on the dock gradient.
    const CRect rcTopInDock = DockedBars::InParent(bars.m_pTop);

    // Office XP: plain face around the bevelled toolbars.
    ASSERT_NE(Use<CXTPOfficeXPTheme>(0), nullptr);
    // Painting is repeated after each theme change so the surface shows the current theme.
    bars.Paint();
    const COLORREF face = Color(COLOR_3DFACE);
    EXPECT_EQ(ColorText(bars.At(pTopDock, rcTopDock.right - 1, 1)), ColorText(face));
    EXPECT_EQ(ColorText(bars.At(pRightDock, 1, rcRightDock.bottom - 1)), ColorText(face));
    EXPECT_EQ(ColorText(bars.At(bars.m_pTop, 1, 1)), ColorText(face)) << "bevelled corner";
    EXPECT_EQ(ColorText(bars.At(bars.m_pTop, 2, 1)), ColorText(Color(30)));
    EXPECT_EQ(ColorText(bars.At(bars.m_pRight, 1, 1)), ColorText(face));

    // Office 2003, blue: the top dock bar's gradient, the right one plain
    // dock dark, the toolbars' margins continuing their dock bar.
    auto* pTheme = Use<CXTPOffice2003Theme>(2);
    ASSERT_NE(pTheme, nullptr);
    bars.Paint();
    const COLORREF light = pTheme->m_clrDockBarLight, dark = pTheme->m_clrDockBarDark;
    EXPECT_EQ(ColorText(light), ColorText(RGB(158, 190, 245)));
    // The gradient spans half the screen, but never less than the dock bar's width. Both ends of
    // the bar are compared against GradientAt over that span.
    const int half = std::max(static_cast<int>(rcTopDock.Width()), GetSystemMetrics(SM_CXFULLSCREEN) / 2);
    for (int x : {0, static_cast<int>(rcTopDock.right) - 1}) {
        const COLORREF shown = bars.At(pTopDock, x, rcTopDock.bottom - 1);
        EXPECT_TRUE(Near(shown, GradientAt(light, dark, half, x), 3)) << x << ": " << ColorText(shown);
    }
    EXPECT_EQ(ColorText(bars.At(pRightDock, 1, rcRightDock.bottom - 1)), ColorText(dark));
    const int full = GetSystemMetrics(SM_CXFULLSCREEN);
    // The toolbar's left margin is compared with GradientAt over the full screen width, at the
    // toolbar's x in the dock plus one.
    const COLORREF margin = bars.At(bars.m_pTop, 1, rcTop.Height() / 2);
    EXPECT_TRUE(Near(margin, GradientAt(light, dark, full, rcTopInDock.left + 1), 3))
        << "left margin shows the dock: " << ColorText(margin);
    EXPECT_EQ(ColorText(bars.At(bars.m_pTop, rcTop.right - 3, 1)), ColorText(RGB(221, 236, 254)))
        << "the toolbar's vertical gradient starts light";
    const COLORREF low = bars.At(bars.m_pTop, rcTop.right - 3, rcTop.bottom - 3);
    EXPECT_TRUE(Near(low, RGB(129, 169, 226), 12)) << "and ends dark: " << ColorText(low);
    // The bottom row is the toolbar's shadow line.
    EXPECT_EQ(ColorText(bars.At(bars.m_pTop, rcTop.right - 3, rcTop.bottom - 1)),
              ColorText(pTheme->m_clrToolbarShadow));
    // A toolbar in the right dock bar shows plain dock dark, with no gradient.
    EXPECT_EQ(ColorText(bars.At(bars.m_pRight, 1, 1)), ColorText(dark)) << "in the right dock bar: dock dark";
}

// In a real frame, the native theme draws a rebar background for the top dock bar and its toolbar
// only.
TEST_F(ThemeTest, NativeXPRebarOnTheTopDockBarAndItsToolbars)
{
    RecordingStyles::Install();
    ASSERT_NE(Use<CXTPNativeXPTheme>(3), nullptr);
    DockedBars bars;
    CXTPDockBar* pTopDock = bars.Dock(xtpBarTop);
    CXTPDockBar* pRightDock = bars.Dock(xtpBarRight);
    const CRect rcTopDock = DockedBars::Client(pTopDock);
    const CRect rcIn = DockedBars::InParent(bars.m_pTop);
    // Only the paint triggered by Paint is recorded.
    RecordingStyles::draws.clear();
    bars.Paint();
    // Collects the rectangle of every rebar background, part 0, drawn during that paint.
    std::vector<CRect> rebars;
    for (const auto& draw : RecordingStyles::draws)
        if (draw.cls == L"REBAR" && draw.part == 0)
            rebars.push_back(draw.rc);
    // The dock bar against itself, the top toolbar against its dock bar;
    // nothing for the right dock bar or its toolbar.
    ASSERT_EQ(rebars.size(), 2u);
    EXPECT_NE(std::find(rebars.begin(), rebars.end(), rcTopDock), rebars.end());
    // The toolbar's rebar is the dock bar's client area shifted by the toolbar's position in it.
    // E.g. a toolbar at (3,2) in a 500 by 26 dock bar draws (-3,-2,497,24).
    const CRect rcAgainstDock(-rcIn.left, -rcIn.top, rcTopDock.right - rcIn.left, rcTopDock.bottom - rcIn.top);
    EXPECT_NE(std::find(rebars.begin(), rebars.end(), rcAgainstDock), rebars.end());
    const CRect rcRightDock = DockedBars::Client(pRightDock);
    // The right dock bar is plain face. Its toolbar is framed with highlight at the top-left and
    // the edge colour at the bottom-right.
    EXPECT_EQ(ColorText(bars.At(pRightDock, 1, rcRightDock.bottom - 1)), ColorText(Color(COLOR_3DFACE)));
    const CRect rcRight = DockedBars::Client(bars.m_pRight);
    EXPECT_EQ(ColorText(bars.At(bars.m_pRight, 0, 0)), ColorText(Color(COLOR_BTNHIGHLIGHT)));
    EXPECT_EQ(ColorText(bars.At(bars.m_pRight, rcRight.right - 1, rcRight.bottom - 1)), ColorText(RGB(4, 5, 6)))
        << "framed in the edge colour";
}
