/*
 * Checks the colour table that CXTColorManager builds when it is constructed or refreshed: 58
 * entries read from the system colours or blended from them, four two-colour gradients, and a Luna
 * scheme read through a theme library. Each test builds a fresh manager only after setting up the
 * profile, the display depth or the FakeThemeLibrary fields, because those are read while the
 * table is built. ExpectTable compares every index through ColorText, so a failure names the index
 * and both colours. The blending and distance helpers are then checked on fixed cases, and the
 * process-wide manager is checked last.
 */
#include "toolkit/controls/common/XTColorManager.h"

#include "tests/toolkit/ToolkitTestSupport.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/win/SystemProfile.h"
#include "toolkit/commandbars/themes/XTPVisualStyleWrapper.h"

#include <array>

using tavrin::test::ColorText;
using tavrin::test::FakeThemeLibrary;

namespace {

using Table = std::array<COLORREF, XT_COLOR_COUNT>;

// Worked out from the blending and contrast rules for the classic scheme
// (face 212, 208, 200; window white; highlight 10, 36, 106; shadow grey).
const Table kClassic = {
    RGB(0, 0, 0), RGB(58, 110, 165), RGB(10, 36, 106), RGB(128, 128, 128),
    RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0),
    RGB(0, 0, 0), RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(10, 36, 106), RGB(255, 255, 255), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64), RGB(227, 223, 215), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128), RGB(166, 202, 240),
    RGB(0, 0, 0), RGB(0, 0, 0), RGB(219, 216, 209), RGB(182, 189, 210),
    RGB(10, 36, 106), RGB(133, 146, 181), RGB(136, 141, 157), RGB(166, 166, 166),
    RGB(212, 213, 216), RGB(10, 36, 106), RGB(160, 160, 160), RGB(166, 166, 166),
    RGB(141, 141, 141), RGB(249, 248, 247), RGB(204, 200, 193), RGB(102, 102, 102),
    RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255),
    RGB(247, 242, 233), RGB(85, 85, 85), RGB(10, 36, 106), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(219, 216, 209), RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(212, 208, 200), RGB(128, 128, 128),
};

// 8 bits per pixel: the derived colours keep the colour they start from.
const Table kLowColor = {
    RGB(0, 0, 0), RGB(58, 110, 165), RGB(10, 36, 106), RGB(128, 128, 128),
    RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0),
    RGB(0, 0, 0), RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(10, 36, 106), RGB(255, 255, 255), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64), RGB(212, 208, 200), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128), RGB(166, 202, 240),
    RGB(0, 0, 0), RGB(0, 0, 0), RGB(212, 208, 200), RGB(255, 255, 255),
    RGB(10, 36, 106), RGB(10, 36, 106), RGB(128, 128, 128), RGB(128, 128, 128),
    RGB(255, 255, 255), RGB(10, 36, 106), RGB(128, 128, 128), RGB(128, 128, 128),
    RGB(128, 128, 128), RGB(255, 255, 255), RGB(128, 128, 128), RGB(128, 128, 128),
    RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(0, 0, 0), RGB(10, 36, 106), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(212, 208, 200), RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(212, 208, 200), RGB(128, 128, 128),
};

// The classic scheme with a custom face colour RGB(200, 220, 240).
const Table kCustomFace = {
    RGB(0, 0, 0), RGB(58, 110, 165), RGB(10, 36, 106), RGB(128, 128, 128),
    RGB(212, 208, 200), RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0),
    RGB(0, 0, 0), RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200),
    RGB(128, 128, 128), RGB(10, 36, 106), RGB(255, 255, 255), RGB(200, 220, 240),
    RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64), RGB(215, 235, 255), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 0, 128), RGB(166, 202, 240),
    RGB(0, 0, 0), RGB(0, 0, 0), RGB(209, 226, 242), RGB(182, 189, 210),
    RGB(10, 36, 106), RGB(133, 146, 181), RGB(136, 141, 157), RGB(166, 166, 166),
    RGB(207, 218, 233), RGB(10, 36, 106), RGB(160, 160, 160), RGB(166, 166, 166),
    RGB(141, 141, 141), RGB(247, 250, 253), RGB(193, 211, 229), RGB(102, 102, 102),
    RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255),
    RGB(212, 233, 255), RGB(85, 85, 85), RGB(10, 36, 106), RGB(200, 220, 240),
    RGB(128, 128, 128), RGB(209, 226, 242), RGB(128, 128, 128), RGB(200, 220, 240),
    RGB(200, 220, 240), RGB(128, 128, 128),
};

// ExpectTable walks indexes 0 to XT_COLOR_COUNT - 1 against a table. ExpectGradient checks a
// gradient's light and dark ends, with a name that tells the four gradients apart in failures.
class ColorManagerTest : public tavrin::test::ToolkitTest {
protected:
    static void ExpectTable(const CXTColorManager& colors, const Table& expected)
    {
        for (int i = 0; i < XT_COLOR_COUNT; ++i)
            EXPECT_EQ(ColorText(colors.GetColor(i)), ColorText(expected[static_cast<size_t>(i)])) << "index " << i;
    }
    static void ExpectGradient(const CXTColorGradient& g, COLORREF light, COLORREF dark, const char* name)
    {
        EXPECT_EQ(ColorText(g.clrLight), ColorText(light)) << name;
        EXPECT_EQ(ColorText(g.clrDark), ColorText(dark)) << name;
    }
};

} // namespace

TEST_F(ColorManagerTest, ClassicProfileGivesTheWorkedOutTable)
{
    CXTColorManager colors;
    // Under the test's classic profile every entry matches kClassic, and no Luna scheme is found.
    ExpectTable(colors, kClassic);
    EXPECT_EQ(colors.GetLunaTheme(), xtLunaNone);
    EXPECT_FALSE(colors.IsLunaColorsDisabled());
    // Without visual styles: G2's dark colour is 20.5 % face, 79.5 % window.
    ExpectGradient(colors.m_grcGradient1, RGB(128, 128, 128), RGB(128, 128, 128), "G1");
    // 0.205 * 212 + 0.795 * 255 = 246.2, 0.205 * 208 + 0.795 * 255 = 245.4 and 0.205 * 200 + 0.795
    // * 255 = 243.7, which round to 246, 245 and 244.
    ExpectGradient(colors.m_grcGradient2, RGB(212, 208, 200), RGB(246, 245, 244), "G2");
    ExpectGradient(colors.m_grcGradient3, RGB(212, 208, 200), RGB(128, 128, 128), "G3");
    ExpectGradient(colors.m_grcGradient4, RGB(246, 245, 244), RGB(212, 208, 200), "G4");
}

TEST_F(ColorManagerTest, LowColorDisplayKeepsSimpleDerivedValues)
{
    // Set before the manager is constructed, since the depth is read when the table is built.
    tavrin::SetDisplayBitsPerPixel(8);
    CXTColorManager colors;
    ExpectTable(colors, kLowColor);
    // Entry 30, a blend made from the face at the classic depth, is the face itself here.
    EXPECT_EQ(colors.GetColor(30), colors.GetColor(COLOR_BTNFACE));
    ExpectGradient(colors.m_grcGradient2, RGB(212, 208, 200), RGB(246, 245, 244), "G2");
}

TEST_F(ColorManagerTest, LowColorDisplayStillTakesTheSchemesGradientsAndIndex54)
{
    FakeThemeLibrary::Install();
    tavrin::SetDisplayBitsPerPixel(8);
    CXTColorManager colors;
    Table expected = kLowColor;
    // Only entry 54 takes the scheme's colour; copying kLowColor and changing that single entry
    // shows that nothing else moves.
    expected[54] = RGB(0, 45, 150);
    ExpectTable(colors, expected); // 57 stays the shadow: no theme colour on low colour
    ExpectGradient(colors.m_grcGradient1, RGB(89, 135, 214), RGB(0, 45, 150), "G1");
    FakeThemeLibrary::Uninstall();
}

TEST_F(ColorManagerTest, CustomFaceMovesDerivedColoursAtTheNextRefresh)
{
    CXTColorManager colors;
    // SetColor replaces the face entry at once, while the entries derived from it keep their old
    // values until RefreshColors.
    colors.SetColor(COLOR_BTNFACE, RGB(200, 220, 240));
    EXPECT_EQ(colors.GetColor(COLOR_BTNFACE), RGB(200, 220, 240));
    EXPECT_EQ(colors.GetColor(30), kClassic[30]) << "derived colours wait for a refresh";
    colors.RefreshColors();
    ExpectTable(colors, kCustomFace);
    ExpectGradient(colors.m_grcGradient2, RGB(200, 220, 240), RGB(244, 248, 252), "G2");
    // XT_COLOR_NONE drops the custom face, so the next refresh reads the system face again and the
    // whole classic table returns.
    colors.SetColor(COLOR_BTNFACE, XT_COLOR_NONE);
    colors.RefreshColors();
    ExpectTable(colors, kClassic);
}

TEST_F(ColorManagerTest, BlackFaceGivesFixedShades)
{
    CXTColorManager colors;
    // With a black face, entries 48, 49 and 22 are expected as the greys below, none of which is
    // black.
    colors.SetColor(COLOR_BTNFACE, RGB(0, 0, 0));
    colors.RefreshColors();
    EXPECT_EQ(ColorText(colors.GetColor(48)), ColorText(RGB(35, 35, 35)));
    EXPECT_EQ(ColorText(colors.GetColor(49)), ColorText(RGB(127, 127, 127)));
    EXPECT_EQ(ColorText(colors.GetColor(22)), ColorText(RGB(15, 15, 15)));
}

TEST_F(ColorManagerTest, IndexesAboveTheTableAreColours)
{
    CXTColorManager colors;
    // 58 is one past the last index, so it is returned as the colour value 58 itself, while 57 is
    // still looked up as an index.
    EXPECT_EQ(colors.GetColor(58), 58u);
    EXPECT_EQ(colors.GetColor(57), kClassic[57]);
    // RGB(1, 2, 3) is the number 0x030201, far above the table, so it comes back unchanged.
    EXPECT_EQ(colors.GetColor(RGB(1, 2, 3)), RGB(1, 2, 3));
    colors.SetColor(58, RGB(9, 9, 9)); // not an index: ignored
    EXPECT_EQ(colors.GetColor(58), 58u);
}

TEST_F(ColorManagerTest, XTBlendColorsWeighsByHundredthsOrThousandths)
{
    // The weight goes to the first colour. 30 of white over black gives 255 * 0.30 = 76.5, rounded
    // to 77. 165 is read as thousandths: 255 * 0.165 = 42.1, so 42. 205 of white over the face
    // gives 0.205 * 255 + 0.795 * 212 = 220.8, so 221. Weight 0 gives the second colour.
    struct Case {
        COLORREF a, b;
        int weight;
        COLORREF expected;
    } const cases[] = {
        {RGB(255, 255, 255), RGB(0, 0, 0), 30, RGB(77, 77, 77)},
        {RGB(255, 255, 255), RGB(0, 0, 0), 165, RGB(42, 42, 42)},
        {RGB(255, 255, 255), RGB(0, 0, 0), 0, RGB(0, 0, 0)},
        {RGB(255, 255, 255), RGB(212, 208, 200), 205, RGB(221, 218, 211)},
        {RGB(10, 20, 30), RGB(30, 20, 10), 50, RGB(20, 20, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorText(XTBlendColors(c.a, c.b, c.weight)), ColorText(c.expected)) << "weight " << c.weight;
}

TEST_F(ColorManagerTest, FarApartUsesAThresholdThatDoublesTowardsBlack)
{
    // Black against dark grey 69.15 apart: inside black's doubled threshold
    // of 70, outside the plain 35.
    EXPECT_FALSE(CXTColorManager::IsFarApart(RGB(0, 0, 0), RGB(40, 40, 40), TRUE, 35));
    // With the third argument FALSE the doubling is off, and the same pair counts as far.
    EXPECT_TRUE(CXTColorManager::IsFarApart(RGB(0, 0, 0), RGB(40, 40, 40), FALSE, 35));
    // White keeps 35: light grey 43.2 apart is far.
    EXPECT_TRUE(CXTColorManager::IsFarApart(RGB(255, 255, 255), RGB(230, 230, 230), TRUE, 35));
    EXPECT_FALSE(CXTColorManager::IsFarApart(RGB(255, 255, 255), RGB(250, 250, 250), TRUE, 35));
    // A distance of 0 does not exceed a threshold of 0, so the distance must go strictly beyond
    // the threshold to count as far.
    EXPECT_FALSE(CXTColorManager::IsFarApart(RGB(9, 9, 9), RGB(9, 9, 9), FALSE, 0)) << "equal is not far";
}

TEST_F(ColorManagerTest, PullAndPushOnChosenColours)
{
    // In both functions b is the colour that moves and a is the colour it is measured against. In
    // the second case, for example, the highlight ends near the face at 179, 180, 185.
    struct Case {
        const char* what;
        bool push;
        COLORREF a, b;
        float f;
        COLORREF expected;
    } const cases[] = {
        {"black pulled to 35 from white", false, RGB(255, 255, 255), RGB(0, 0, 0), 35, RGB(235, 235, 235)},
        {"highlight pulled towards the face", false, RGB(212, 208, 200), RGB(10, 36, 106), 50, RGB(179, 180, 185)},
        {"darker, room below: from black", true, RGB(128, 128, 128), RGB(110, 110, 110), 50, RGB(99, 99, 99)},
        {"lighter, room above: from white", true, RGB(128, 128, 128), RGB(120, 130, 140), 50, RGB(150, 158, 166)},
        {"lighter than the face", true, RGB(212, 208, 200), RGB(220, 215, 210), 30, RGB(229, 225, 222)},
        {"darker, no room below: from white", true, RGB(20, 20, 20), RGB(10, 10, 10), 50, RGB(73, 73, 73)},
        {"lighter, no room above: from black", true, RGB(250, 250, 250), RGB(255, 255, 255), 50, RGB(221, 221, 221)},
        {"black on black", true, RGB(0, 0, 0), RGB(0, 0, 0), 35, RGB(40, 40, 40)},
        // Further apart than the threshold: the ray's nearest point, never a
        // number made from the root of a negative one.
        {"far apart", true, RGB(255, 0, 0), RGB(0, 0, 255), 35, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        COLORREF got = c.push ? CXTColorManager::PushAwayFrom(c.a, c.b, c.f) : CXTColorManager::PullTowards(c.a, c.b, c.f);
        EXPECT_EQ(ColorText(got), ColorText(c.expected)) << c.what;
    }
    EXPECT_EQ(CXTColorManager::PullTowards(RGB(5, 5, 5), RGB(5, 5, 5), 35), RGB(5, 5, 5)) << "no direction: unchanged";
}

TEST_F(ColorManagerTest, LunaSchemesThroughTheVisualStyles)
{
    // Each case gives the style file and colour name the fake library reports, the scheme
    // expected, entry 54, and the light and dark ends of the four gradients.
    struct Case {
        const wchar_t* file;
        const wchar_t* color;
        XTColorScheme scheme;
        COLORREF index54;
        COLORREF g[4][2];
    } const cases[] = {
        {L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"NormalColor", xtLunaBlue, RGB(0, 45, 150),
         {{RGB(89, 135, 214), RGB(0, 45, 150)},
          {RGB(158, 190, 245), RGB(196, 218, 250)},
          {RGB(89, 135, 214), RGB(0, 45, 150)},
          {RGB(221, 236, 254), RGB(129, 169, 226)}}},
        {L"c:\\windows\\resources\\themes\\luna\\LUNA.MSSTYLES", L"HomeStead", xtLunaOlive, RGB(96, 128, 88),
         {{RGB(175, 192, 130), RGB(99, 122, 68)},
          {RGB(217, 217, 167), RGB(242, 241, 228)},
          {RGB(120, 142, 111), RGB(73, 91, 67)},
          {RGB(244, 247, 222), RGB(183, 198, 145)}}},
        {L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"Metallic", xtLunaSilver, RGB(124, 124, 148),
         {{RGB(168, 167, 191), RGB(112, 111, 145)},
          {RGB(215, 215, 229), RGB(243, 243, 247)},
          {RGB(168, 167, 191), RGB(119, 118, 151)},
          {RGB(243, 244, 250), RGB(153, 151, 181)}}},
    };
    for (const Case& c : cases) {
        FakeThemeLibrary::Install();
        // Set after Install and before the manager is built, which is when they are read; the
        // lower-case path in the olive case shows that the file name is matched without regard to
        // case.
        FakeThemeLibrary::fileName = c.file;
        FakeThemeLibrary::colorName = c.color;
        CXTColorManager colors;
        EXPECT_EQ(colors.GetSystemLunaTheme(), c.scheme);
        EXPECT_EQ(colors.GetLunaTheme(), c.scheme);
        EXPECT_EQ(ColorText(colors.GetColor(54)), ColorText(c.index54));
        const CXTColorGradient* g[4] = {&colors.m_grcGradient1, &colors.m_grcGradient2, &colors.m_grcGradient3,
                                        &colors.m_grcGradient4};
        for (int i = 0; i < 4; ++i)
            ExpectGradient(*g[i], c.g[i][0], c.g[i][1], "scheme gradient");
        // With the application themed, entry 57 is the library's border colour.
        EXPECT_EQ(ColorText(colors.GetColor(57)), ColorText(FakeThemeLibrary::borderColor)) << "the tree's border";
        EXPECT_EQ(colors.GetColor(30), kClassic[30]) << "derived colours do not depend on the scheme";
        // Every theme data handle opened while building the table was closed again.
        EXPECT_EQ(FakeThemeLibrary::opened, FakeThemeLibrary::closed) << "theme data closed again";
        FakeThemeLibrary::Uninstall();
    }
}

TEST_F(ColorManagerTest, OtherStylesAndFailuresGiveNoScheme)
{
    struct Case {
        const wchar_t* file;
        const wchar_t* color;
        // The third case keeps the Luna names but makes the library report no active theme.
        BOOL active;
    } const cases[] = {
        {L"C:\\WINDOWS\\Resources\\Themes\\Royale\\Royale.msstyles", L"NormalColor", TRUE},
        {L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"Aqua", TRUE},
        {L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", L"NormalColor", FALSE}, // the call fails
    };
    for (const Case& c : cases) {
        FakeThemeLibrary::Install();
        FakeThemeLibrary::fileName = c.file;
        FakeThemeLibrary::colorName = c.color;
        FakeThemeLibrary::themeActive = c.active;
        CXTColorManager colors;
        EXPECT_EQ(colors.GetLunaTheme(), xtLunaNone);
        // Without a scheme, entry 54 keeps its classic value.
        EXPECT_EQ(colors.GetColor(54), kClassic[54]);
        FakeThemeLibrary::Uninstall();
    }
}

TEST_F(ColorManagerTest, UnthemedApplicationKeepsTheShadowAt57)
{
    FakeThemeLibrary::Install();
    // Visual styles are present but the application is not themed: the scheme is still found, yet
    // entry 57 stays the system shadow.
    FakeThemeLibrary::appThemed = FALSE;
    CXTColorManager colors;
    EXPECT_EQ(colors.GetColor(57), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(colors.GetLunaTheme(), xtLunaBlue);
    FakeThemeLibrary::Uninstall();
}

// The platform's own theme library names the system profile's visual
// style: the blue scheme gives the blue gradients, the classic look none.
TEST_F(ColorManagerTest, TheProfilesVisualStyleGivesTheScheme)
{
    // Loads the platform's theme library through the wrapper, so the manager's theme calls answer
    // from the system profile set below.
    XTPVisualStyleLibrary().Load();
    struct Case {
        tavrin::win::VisualStyleProfile style;
        XTColorScheme scheme;
    };
    // An empty profile has no visual style and gives no scheme.
    const Case cases[] = {
        {tavrin::win::BlueVisualStyle(), xtLunaBlue},
        {{"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", "HomeStead"}, xtLunaOlive},
        {{}, xtLunaNone},
    };
    for (const Case& c : cases) {
        tavrin::win::SetVisualStyle(c.style);
        CXTColorManager colors;
        EXPECT_EQ(colors.GetSystemLunaTheme(), c.scheme) << c.style.colourName;
        // The scheme's gradients differ from the classic face and shadow ones.
        const bool classic = COLORREF(colors.m_grcGradient1.clrLight) == GetSysColor(COLOR_BTNSHADOW);
        EXPECT_EQ(classic, c.scheme == xtLunaNone) << c.style.colourName;
    }
    // Restores the default profile so later tests see the classic look again.
    tavrin::win::ResetSystemProfile();
}

TEST_F(ColorManagerTest, OneManagerForTheProcess)
{
    // XTGetColorManager returns the same object on every call, and that object reads the live
    // system face.
    EXPECT_EQ(XTGetColorManager(), XTGetColorManager());
    EXPECT_EQ(XTGetColorManager()->GetColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(XTGetLunaTheme(), xtLunaNone);
}
