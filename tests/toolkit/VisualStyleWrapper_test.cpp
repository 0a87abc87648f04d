/*
 * Tests for CXTPVisualStyleWrapper and the shared XTPVisualStyleLibrary() object it reads from.
 * Each test changes what the platform reports (whether UxTheme is there, the active visual style,
 * the common controls version, single entry points), then calls Load() again so the shared object
 * picks up the change, and finally restores the setting. Order matters: a wrapper consults the
 * library's state at call time, so Load() has to run after the platform change and before the
 * calls under test.
 */
#include "toolkit/commandbars/themes/XTPVisualStyleWrapper.h"

#include "tests/toolkit/ToolkitTestSupport.h"

#include "platform/win/OptionalLibrary.h"
#include "platform/win/SystemProfile.h"

#include <stdexcept>
#include <string>

using tavrin::test::FakeThemeLibrary;

namespace {

// Uses the toolkit's test fixture; it adds nothing of its own.
class VisualStyleWrapperTest : public tavrin::test::ToolkitTest {};

// Has the DrawThemeBackground signature so it can be registered in its place; it throws so the
// wrapper has to turn the exception into a failure code.
HRESULT WINAPI ThrowingDraw(HTHEME, HDC, int, int, const RECT*, const RECT*)
{
    throw std::runtime_error("drawing failed");
}

} // namespace

// With UxTheme missing, every call must report failure and leave its out-parameters alone: color
// keeps RGB(1, 2, 3).
TEST_F(VisualStyleWrapperTest, WithoutTheLibraryEveryCallFailsQuietly)
{
    tavrin::win::SetLibraryAvailable("UxTheme.dll", false);
    XTPVisualStyleLibrary().Load();
    EXPECT_EQ(XTPVisualStyleLibrary().m_hThemeDll, nullptr);
    CXTPVisualStyleWrapper theme;
    theme.OpenThemeData(nullptr, L"TREEVIEW");
    EXPECT_EQ(theme.GetThemeHandle(), nullptr);
    RECT rc{0, 0, 10, 10};
    EXPECT_EQ(theme.DrawThemeBackground(nullptr, 1, 1, &rc, nullptr), E_FAIL);
    COLORREF color = RGB(1, 2, 3);
    EXPECT_EQ(theme.GetThemeColor(0, 0, TMT_BORDERCOLOR, &color), E_FAIL);
    EXPECT_EQ(color, RGB(1, 2, 3));
    wchar_t file[260] = L"", name[260] = L"";
    EXPECT_EQ(theme.GetCurrentThemeName(file, 260, name, 260, nullptr, 0), E_FAIL);
    EXPECT_FALSE(theme.IsThemeActive());
    EXPECT_FALSE(theme.IsAppThemed());
    EXPECT_FALSE(theme.IsThemingAvailable());
    theme.CloseThemeData();
    EXPECT_EQ(theme.GetThemeHandle(), nullptr);
    // The common controls version is read apart from UxTheme, so it stays 0x60000 (major 6 in the
    // high word, minor 0 in the low word).
    EXPECT_EQ(XTPVisualStyleLibrary().m_dwComCtlVersion, 0x60000u) << "the common controls answer apart";
    // The library object is shared across tests, so availability is restored and Load() runs again
    // before the test ends.
    tavrin::win::SetLibraryAvailable("UxTheme.dll", true);
    XTPVisualStyleLibrary().Load();
}

// The platform's own library names the system profile's style and nothing
// else: no style is active, so nothing asks it to draw.
TEST_F(VisualStyleWrapperTest, ThePlatformNamesTheProfilesStyleOnly)
{
    XTPVisualStyleLibrary().Load();
    CXTPVisualStyleWrapper theme;
    wchar_t file[260] = L"", name[260] = L"";
    // No visual style is set yet, so asking for the theme name fails.
    EXPECT_EQ(theme.GetCurrentThemeName(file, 260, name, 260, nullptr, 0), E_FAIL) << "the classic look";
    tavrin::win::SetVisualStyle(tavrin::win::BlueVisualStyle());
    EXPECT_EQ(theme.GetCurrentThemeName(file, 260, name, 260, nullptr, 0), S_OK);
    EXPECT_EQ(std::wstring(name), L"NormalColor");
    EXPECT_NE(std::wstring(file).find(L"Luna.msstyles"), std::wstring::npos);
    wchar_t small[5] = L"";
    // A five-character buffer holds four characters plus the terminator, so the path comes back as
    // "C:\W" and the call still reports S_OK.
    EXPECT_EQ(theme.GetCurrentThemeName(small, 5, nullptr, 0, nullptr, 0), S_OK);
    EXPECT_EQ(std::wstring(small), L"C:\\W") << "cut to the buffer";
    EXPECT_FALSE(theme.IsThemeActive());
    EXPECT_FALSE(theme.IsAppThemed());
    theme.OpenThemeData(nullptr, L"TREEVIEW");
    EXPECT_EQ(theme.GetThemeHandle(), nullptr);
    // Restores the classic look so later tests start from it.
    tavrin::win::ResetSystemProfile();
}

TEST_F(VisualStyleWrapperTest, OpeningASecondClassListClosesTheFirst)
{
    // Installs a theme library that counts opened, closed and drawn handles.
    FakeThemeLibrary::Install();
    {
        CXTPVisualStyleWrapper theme;
        theme.OpenThemeData(nullptr, L"TREEVIEW");
        HTHEME first = theme.GetThemeHandle();
        ASSERT_NE(first, nullptr);
        theme.OpenThemeData(nullptr, L"HEADER");
        EXPECT_NE(theme.GetThemeHandle(), nullptr);
        EXPECT_NE(theme.GetThemeHandle(), first);
        // The second OpenThemeData closed the TREEVIEW handle before it opened HEADER.
        EXPECT_EQ(FakeThemeLibrary::closed, 1);
        RECT rc{0, 0, 4, 4};
        EXPECT_EQ(theme.DrawThemeBackground(nullptr, 1, 1, &rc, nullptr), S_OK);
        EXPECT_EQ(FakeThemeLibrary::drawn, 1);
    }
    EXPECT_EQ(FakeThemeLibrary::opened, 2);
    EXPECT_EQ(FakeThemeLibrary::closed, 2) << "the destructor closes the held handle";
    FakeThemeLibrary::Uninstall();
}

TEST_F(VisualStyleWrapperTest, ThemingAvailableNeedsAnOpenHandleAndCommonControlsAbove5)
{
    FakeThemeLibrary::Install();
    CXTPVisualStyleWrapper theme;
    // IsThemeActive needs no open handle, while IsAppThemed and IsThemingAvailable both report
    // FALSE until theme data is open.
    EXPECT_TRUE(theme.IsThemeActive());
    EXPECT_FALSE(theme.IsAppThemed()) << "no theme data open yet";
    EXPECT_FALSE(theme.IsThemingAvailable());
    theme.OpenThemeData(nullptr, L"BUTTON");
    EXPECT_TRUE(theme.IsThemingAvailable());

    FakeThemeLibrary::appThemed = FALSE;
    EXPECT_FALSE(theme.IsThemingAvailable());
    FakeThemeLibrary::appThemed = TRUE;

    // Version 5.82 packs as 0x50052 (5 in the high word, 82 = 0x52 in the low word). Theming needs
    // a version above 5, so it turns off even with a handle open.
    tavrin::win::SetCommonControlsVersion(5, 82);
    XTPVisualStyleLibrary().Load();
    EXPECT_EQ(XTPVisualStyleLibrary().m_dwComCtlVersion, 0x50052u);
    EXPECT_FALSE(theme.IsThemingAvailable());
    theme.CloseThemeData();
    FakeThemeLibrary::Uninstall();
}

TEST_F(VisualStyleWrapperTest, MissingOrThrowingEntryPointsFail)
{
    FakeThemeLibrary::Install();
    // Only GetThemeColor is withheld. The handle still opens, and just that call fails.
    tavrin::win::SetEntryPointAvailable("uxtheme", "GetThemeColor", false);
    XTPVisualStyleLibrary().Load();
    CXTPVisualStyleWrapper theme;
    theme.OpenThemeData(nullptr, L"TREEVIEW");
    ASSERT_NE(theme.GetThemeHandle(), nullptr);
    COLORREF color = 0;
    EXPECT_EQ(theme.GetThemeColor(0, 0, TMT_BORDERCOLOR, &color), E_FAIL);
    theme.CloseThemeData();

    // After this library loads, the throwing draw must come back as E_FAIL rather than escape from
    // the wrapper.
    tavrin::win::RegisterStandInLibrary("UxTheme.dll", {{"DrawThemeBackground", tavrin::win::AsFarProc(&ThrowingDraw)}});
    XTPVisualStyleLibrary().Load();
    RECT rc{0, 0, 4, 4};
    EXPECT_EQ(theme.DrawThemeBackground(nullptr, 1, 1, &rc, nullptr), E_FAIL);
    FakeThemeLibrary::Uninstall();
}

TEST_F(VisualStyleWrapperTest, CommonControlsVersionFromDllGetVersion)
{
    HMODULE comctl = LoadLibraryA("comctl32.dll");
    ASSERT_NE(comctl, nullptr);
    // GetComCtlVersion returns major << 16 | minor. After 5.81 is set it is 0x50051. A missing
    // DllGetVersion or a null module gives 0.
    EXPECT_EQ(CXTPVisualStyleWrapper::GetComCtlVersion(comctl), 0x60000u);
    tavrin::win::SetCommonControlsVersion(5, 81);
    EXPECT_EQ(CXTPVisualStyleWrapper::GetComCtlVersion(comctl), 0x50051u);
    tavrin::win::SetEntryPointAvailable("comctl32.dll", "DllGetVersion", false);
    EXPECT_EQ(CXTPVisualStyleWrapper::GetComCtlVersion(comctl), 0u);
    EXPECT_EQ(CXTPVisualStyleWrapper::GetComCtlVersion(nullptr), 0u);
    FreeLibrary(comctl);
}
