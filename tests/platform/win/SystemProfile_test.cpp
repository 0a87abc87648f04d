/*
 * Tests the process-wide system profile behind version, colours, metrics, SystemParametersInfoA
 * and monitor calls, and the lookups of optional libraries and entry points. ResetSystemProfile
 * and ResetOptionalLibraries restore defaults; SetVersion, SetSysColors, the SPI_SET actions,
 * SetMonitors and the availability switches change them. A WindowLog window records what it
 * receives, so a test clears the log before a change and then counts WM_SYSCOLORCHANGE or
 * WM_SETTINGCHANGE. Because the state is global, each test resets or restores what it changed.
 */
#include "WindowLog.h"
#include "tests/platform/gdi/GdiTestSurface.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(SystemProfile, DefaultsDescribeAClassicXpMachine)
{
    // Reset first, since earlier tests may have changed the profile.
    tavrin::win::ResetSystemProfile();
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExA(&version));
    EXPECT_EQ(version.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(version.dwMajorVersion, 5u);
    EXPECT_EQ(version.dwMinorVersion, 1u);
    OSVERSIONINFOA wrong{};
    wrong.dwOSVersionInfoSize = 100;
    // A size other than the structure's is rejected.
    EXPECT_FALSE(GetVersionExA(&wrong));
    // The low word holds the major version in its low byte and the minor in its high byte: 5 and 1
    // give 0x0105.
    EXPECT_EQ(GetVersion() & 0xFFFF, 0x0105u);

    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
    struct Metric {
        int index;
        int value;
    };
    // SM_CYFULLSCREEN is the work-area height less the caption: 994 - 19 = 975.
    const Metric metrics[] = {{SM_CXSCREEN, 1280}, {SM_CYSCREEN, 1024}, {SM_CYCAPTION, 19}, {SM_CXEDGE, 2},
                              {SM_CXVSCROLL, 16},  {SM_CXSMICON, 16},   {SM_CYMENU, 19},    {SM_CXFRAME, 4},
                              {SM_CXFULLSCREEN, 1280}, {SM_CYFULLSCREEN, 994 - 19}, {SM_CMONITORS, 1},
                              {SM_DBCSENABLED, 1}};
    for (const Metric& m : metrics)
        EXPECT_EQ(GetSystemMetrics(m.index), m.value) << m.index;

    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    // The work area is the full 1280 width but 30 rows short of the 1024-row screen.
    EXPECT_TRUE(EqualRect(&work, &(const RECT&)RECT{0, 0, 1280, 994}));
    BOOL value = FALSE;
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETDROPSHADOW, 0, &value, 0));
    EXPECT_TRUE(value);
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETMENUANIMATION, 0, &value, 0));
    EXPECT_TRUE(value);
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETMENUFADE, 0, &value, 0));
    EXPECT_FALSE(value);
    // The call checks both uiParam and cbSize, so the second query with uiParam 0 and cbSize 4
    // fails.
    ANIMATIONINFO animation{sizeof animation, 0};
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETANIMATION, sizeof animation, &animation, 0));
    EXPECT_EQ(animation.iMinAnimate, 1);
    ANIMATIONINFO bad{4, 0};
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETANIMATION, 0, &bad, 0));

    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    EXPECT_STREQ(ncm.lfMenuFont.lfFaceName, "\xcb\xce\xcc\xe5");
    EXPECT_EQ(ncm.lfMenuFont.lfCharSet, GB2312_CHARSET);
    EXPECT_EQ(ncm.lfCaptionFont.lfWeight, FW_BOLD);
    EXPECT_EQ(ncm.iCaptionHeight, 18);
    ncm.cbSize = 300;
    // cbSize 300 is not the structure's size, so the query fails.
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 0, &ncm, 0));
    LOGFONTA icon{};
    EXPECT_TRUE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0));
    EXPECT_EQ(icon.lfHeight, -12);
}

TEST(SystemProfile, TestsSetItAndWindowsHearOfChanges)
{
    tavrin::test::WindowLog log;
    HWND hwnd = log.Create("w", WS_POPUP, RECT{0, 0, 10, 10});
    // The second field becomes dwMinorVersion, checked below.
    tavrin::win::SetVersion(tavrin::win::VersionProfile{4, 10, 1998, VER_PLATFORM_WIN32_WINDOWS, "", 0});
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    EXPECT_EQ(version.dwMinorVersion, 10u);

    INT index = COLOR_BTNFACE;
    COLORREF color = RGB(1, 2, 3);
    // Cleared so only messages caused by SetSysColors are counted.
    log.Clear();
    EXPECT_TRUE(SetSysColors(1, &index, &color));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
    EXPECT_EQ(log.Of(WM_SYSCOLORCHANGE).size(), 1u);
    // The system colour brush follows the colour.
    LOGBRUSH lb{};
    GetObjectA(GetSysColorBrush(COLOR_BTNFACE), sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    // A stock brush: deleting it does no harm.
    DeleteObject(GetSysColorBrush(COLOR_BTNFACE));
    LOGBRUSH after{};
    // GetObjectA still fills the whole LOGBRUSH after the delete, so the brush survives it.
    EXPECT_EQ(GetObjectA(GetSysColorBrush(COLOR_BTNFACE), sizeof after, &after), static_cast<int>(sizeof after));

    RECT work{0, 0, 800, 570};
    log.Clear();
    // SPIF_SENDCHANGE makes the call send WM_SETTINGCHANGE with wParam set to the action.
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETWORKAREA, 0, &work, SPIF_SENDCHANGE));
    ASSERT_EQ(log.Of(WM_SETTINGCHANGE).size(), 1u);
    EXPECT_EQ(log.Of(WM_SETTINGCHANGE)[0].wParam, static_cast<WPARAM>(SPI_SETWORKAREA));
    // SPI_SETDROPSHADOW takes its value from pvParam, so null turns the shadow off.
    EXPECT_TRUE(SystemParametersInfoA(SPI_SETDROPSHADOW, 0, nullptr, 0));
    BOOL shadow = TRUE;
    SystemParametersInfoA(SPI_GETDROPSHADOW, 0, &shadow, 0);
    EXPECT_FALSE(shadow);

    // Two monitors side by side.
    tavrin::win::SetMonitors({{{0, 0, 1024, 768}, {0, 0, 1024, 738}}, {{1024, 0, 2048, 768}, {1024, 0, 2048, 768}}});
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2048);
    // SM_CXSCREEN reports the primary monitor alone, while the virtual screen spans both, 0 to
    // 2048.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    RECT mostlyRight{1000, 10, 1200, 100};
    // The rect covers 24 columns of the left monitor and 176 of the right, so the right one wins.
    HMONITOR right = MonitorFromRect(&mostlyRight, MONITOR_DEFAULTTONULL);
    MONITORINFO info{sizeof info, {}, {}, 0};
    ASSERT_TRUE(GetMonitorInfoA(right, &info));
    EXPECT_EQ(info.rcMonitor.left, 1024);
    EXPECT_EQ(info.dwFlags, 0u);
    EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
    // (5000, 10) lies on neither monitor; the nearest is the right one.
    HMONITOR nearest = MonitorFromPoint(POINT{5000, 10}, MONITOR_DEFAULTTONEAREST);
    GetMonitorInfoA(nearest, &info);
    EXPECT_EQ(info.rcMonitor.left, 1024);
    MONITORINFOEXA ex{};
    ex.cbSize = sizeof ex;
    // The window at (0, 0) lies on the first monitor, reported as primary with its device name
    // when the larger MONITORINFOEXA size is given.
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &ex));
    EXPECT_EQ(ex.dwFlags, static_cast<DWORD>(MONITORINFOF_PRIMARY));
    EXPECT_STREQ(ex.szDevice, "\\\\.\\DISPLAY1");
    int count = 0;
    // The LPARAM carries the counter's address, so each enumerated monitor adds one.
    EnumDisplayMonitors(nullptr, nullptr, [](HMONITOR, HDC, LPRECT, LPARAM data) {
        ++*reinterpret_cast<int*>(data);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 2);
    // The reset also undoes the colour set earlier.
    tavrin::win::ResetSystemProfile();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    DestroyWindow(hwnd);
}

TEST(OptionalLibraries, LookupsFindWhatExistsAndTestsSwitchItOff)
{
    // Reset first, since an earlier test may have switched a library or entry point off.
    tavrin::win::ResetOptionalLibraries();
    HMODULE msimg = LoadLibraryA("msimg32.dll");
    ASSERT_NE(msimg, nullptr);
    EXPECT_EQ(reinterpret_cast<void (*)()>(GetProcAddress(msimg, "GradientFill")),
              reinterpret_cast<void (*)()>(&::GradientFill));
    EXPECT_NE(GetProcAddress(msimg, "AlphaBlend"), nullptr);
    EXPECT_EQ(GetProcAddress(msimg, "NoSuchThing"), nullptr);
    // An unknown entry point gives null and sets ERROR_PROC_NOT_FOUND.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(msimg));
    // One load and one free leave the library unloaded.
    EXPECT_EQ(GetModuleHandleA("MSIMG32"), nullptr); // freed: no longer loaded

    HMODULE user = GetModuleHandleA("USER32");
    ASSERT_NE(user, nullptr);
    auto update = reinterpret_cast<decltype(&::UpdateLayeredWindow)>(
        reinterpret_cast<void (*)()>(GetProcAddress(user, "UpdateLayeredWindow")));
    EXPECT_EQ(update, &::UpdateLayeredWindow);
    EXPECT_NE(GetProcAddress(user, "GetMonitorInfoA"), nullptr);

    // Services that do not exist here.
    EXPECT_EQ(LoadLibraryA("oleacc.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    // A full path in upper case finds the same library by its file name.
    HMODULE comctl = LoadLibraryA("C:\\WINDOWS\\system32\\COMCTL32.DLL");
    ASSERT_NE(comctl, nullptr);
    auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(
        reinterpret_cast<void (*)()>(GetProcAddress(comctl, "DllGetVersion")));
    ASSERT_NE(getVersion, nullptr);
    DLLVERSIONINFO dvi{sizeof dvi, 0, 0, 0, 0};
    EXPECT_EQ(getVersion(&dvi), S_OK);
    EXPECT_EQ(dvi.dwMajorVersion, 6u);
    FreeLibrary(comctl);

    // Switched off one by one.
    tavrin::win::SetEntryPointAvailable("USER32", "UpdateLayeredWindow", false);
    EXPECT_EQ(GetProcAddress(user, "UpdateLayeredWindow"), nullptr);
    EXPECT_NE(GetProcAddress(user, "GetMonitorInfoA"), nullptr);
    tavrin::win::SetLibraryAvailable("msimg32.dll", false);
    // The name without ".dll" still matches the library switched off.
    EXPECT_EQ(LoadLibraryA("msimg32"), nullptr);
    tavrin::win::ResetOptionalLibraries();
    EXPECT_NE(GetProcAddress(user, "UpdateLayeredWindow"), nullptr);
    HMODULE again = LoadLibraryA("msimg32");
    EXPECT_NE(again, nullptr);
    FreeLibrary(again);
    // A null name gives the program's own module.
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
}

TEST(Edge, ColoursFollowTheSystemProfile)
{
    INT indexes[2] = {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
    // The old colours are kept to be set back at the end, since the profile is shared.
    COLORREF was[2] = {GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT)};
    COLORREF now[2] = {RGB(1, 2, 3), RGB(4, 5, 6)};
    ASSERT_TRUE(SetSysColors(2, indexes, now));
    TestSurface s(6, 6);
    RECT r{0, 0, 6, 6};
    // A sunken outer edge draws the top-left in the shadow colour and the bottom-right in the
    // highlight; pixels read as 0xRRGGBB, so RGB(1, 2, 3) shows as 0x010203.
    DrawEdge(s.Dc(), &r, BDR_SUNKENOUTER, BF_RECT);
    EXPECT_EQ(s.Pixel(0, 0), 0x010203u);
    EXPECT_EQ(s.Pixel(5, 5), 0x040506u);
    SetSysColors(2, indexes, was);
}
