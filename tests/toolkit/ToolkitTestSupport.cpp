/*
 * Resets the platform's global state around every toolkit test, and gives tests a theme library, a
 * drawing surface and an in-memory resource module. ToolkitTest's SetUp and TearDown both run the
 * same reset, so each test starts and ends alike. FakeThemeLibrary answers the theme API from
 * static fields and counters. Install resets them and registers the functions under UxTheme.dll,
 * Uninstall takes them away, and both reload the visual style library afterwards. Canvas is a
 * white, screen-format bitmap in a memory DC. TestResourceModule serialises strings, bitmaps and
 * toolbars into raw entries and builds them into a module on the first call to Module.
 */
#include "tests/toolkit/ToolkitTestSupport.h"

#include "toolkit/commandbars/themes/XTPVisualStyleWrapper.h"
#include "toolkit/controls/common/XTGlobalData.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/OptionalLibrary.h"
#include "platform/win/Resource.h"
#include "platform/win/SystemProfile.h"

#include <cstring>
#include <cwchar>

namespace tavrin::test {

namespace {

// Puts back the system profile, optional libraries and a 32-bit display, then reloads the visual
// style library so it rebinds against the reset library set.
void ResetEverything()
{
    win::ResetSystemProfile();
    win::ResetOptionalLibraries();
    SetDisplayBitsPerPixel(32);
    XTPVisualStyleLibrary().Load();
    // The toolkit's global data points its resources at the program module;
    // a fresh process looks in the module the test installed instead.
    XTSetResourceHandle(nullptr);
}

// Theme handles are addresses of this array, one per open.
char g_handles[64];

HTHEME WINAPI OpenThemeData(HWND, LPCWSTR classes)
{
    // A null class list fails. After 64 opens the array is used up and every further open fails,
    // since closing never frees a slot and only Install resets the count.
    if (!classes || FakeThemeLibrary::opened >= 64)
        return nullptr;
    // Each success returns a distinct non-null address and bumps opened, so tests can compare
    // opens against closed.
    return &g_handles[FakeThemeLibrary::opened++];
}

HRESULT WINAPI CloseThemeData(HTHEME theme)
{
    if (!theme)
        return E_FAIL;
    ++FakeThemeLibrary::closed;
    return S_OK;
}

HRESULT WINAPI DrawThemeBackground(HTHEME theme, HDC, int, int, const RECT*, const RECT*)
{
    if (!theme)
        return E_FAIL;
    ++FakeThemeLibrary::drawn;
    return S_OK;
}

HRESULT WINAPI GetThemeColor(HTHEME theme, int, int, int prop, COLORREF* color)
{
    // Only the border colour property is answered; any other property reports failure.
    if (!theme || !color || prop != TMT_BORDERCOLOR)
        return E_FAIL;
    *color = FakeThemeLibrary::borderColor;
    return S_OK;
}

HRESULT WINAPI GetCurrentThemeName(LPWSTR file, int fileChars, LPWSTR color, int colorChars, LPWSTR, int)
{
    // With no active theme both buffers are left untouched.
    if (!FakeThemeLibrary::themeActive)
        return E_FAIL;
    // Copies at most fileChars wide characters; the third buffer pair is ignored.
    if (file && fileChars > 0)
        std::wcsncpy(file, FakeThemeLibrary::fileName.c_str(), static_cast<size_t>(fileChars));
    if (color && colorChars > 0)
        std::wcsncpy(color, FakeThemeLibrary::colorName.c_str(), static_cast<size_t>(colorChars));
    return S_OK;
}

BOOL WINAPI IsThemeActive()
{
    return FakeThemeLibrary::themeActive;
}

BOOL WINAPI IsAppThemed()
{
    return FakeThemeLibrary::appThemed;
}

} // namespace

void ToolkitTest::SetUp()
{
    ResetEverything();
}

void ToolkitTest::TearDown()
{
    ResetEverything();
}

std::wstring FakeThemeLibrary::fileName = L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles";
std::wstring FakeThemeLibrary::colorName = L"NormalColor";
BOOL FakeThemeLibrary::themeActive = TRUE;
BOOL FakeThemeLibrary::appThemed = TRUE;
COLORREF FakeThemeLibrary::borderColor = RGB(127, 157, 185);
int FakeThemeLibrary::opened = 0;
int FakeThemeLibrary::closed = 0;
int FakeThemeLibrary::drawn = 0;

void FakeThemeLibrary::Install()
{
    // Restores every answer to its default and zeroes the counters before registering, so each
    // install starts like the first.
    fileName = L"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles";
    colorName = L"NormalColor";
    themeActive = appThemed = TRUE;
    borderColor = RGB(127, 157, 185);
    opened = closed = drawn = 0;
    // Registers these functions under the UxTheme.dll name, where the platform's optional-library
    // lookup finds them.
    win::RegisterStandInLibrary("UxTheme.dll", {
                                                   {"OpenThemeData", win::AsFarProc(&OpenThemeData)},
                                                   {"CloseThemeData", win::AsFarProc(&CloseThemeData)},
                                                   {"DrawThemeBackground", win::AsFarProc(&DrawThemeBackground)},
                                                   {"GetThemeColor", win::AsFarProc(&GetThemeColor)},
                                                   {"GetCurrentThemeName", win::AsFarProc(&GetCurrentThemeName)},
                                                   {"IsThemeActive", win::AsFarProc(&IsThemeActive)},
                                                   {"IsAppThemed", win::AsFarProc(&IsAppThemed)},
                                               });
    // Reloads the visual style library so it binds to the functions just registered.
    XTPVisualStyleLibrary().Load();
}

void FakeThemeLibrary::Uninstall()
{
    win::RemoveStandInLibrary("UxTheme.dll");
    // Reloads so the visual style library picks up the removal.
    XTPVisualStyleLibrary().Load();
}

std::string ColorText(COLORREF clr)
{
    // For example, RGB(127, 157, 185) becomes "127, 157, 185".
    return std::to_string(GetRValue(clr)) + ", " + std::to_string(GetGValue(clr)) + ", " +
           std::to_string(GetBValue(clr));
}

Canvas::Canvas(int width, int height)
{
    HDC screen = GetDC(nullptr);
    m_dc.CreateCompatibleDC(nullptr);
    // The bitmap takes the screen's format; one compatible with the fresh memory DC would be
    // monochrome.
    m_bitmap.Attach(CreateCompatibleBitmap(screen, width, height));
    ReleaseDC(nullptr, screen);
    m_old = m_dc.SelectObject(&m_bitmap);
    // Every pixel starts white, so drawn pixels stand apart from untouched ones.
    m_dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
}

Canvas::~Canvas()
{
    // Selects the original bitmap back so m_bitmap is no longer selected when it is destroyed.
    m_dc.SelectObject(m_old);
}

TestResourceModule::~TestResourceModule()
{
    if (m_module)
        tavrin::win::DestroyResourceModule(m_module);
}

void TestResourceModule::AddRaw(WORD typeId, UINT id, std::vector<BYTE> bytes)
{
    // The entry keeps a pointer into the stored buffer, so that buffer must stay unchanged until
    // the module is built. Only a 16-bit id and the type are kept, with null names.
    m_data.push_back(std::move(bytes));
    const std::vector<BYTE>& data = m_data.back();
    m_entries.push_back({typeId, nullptr, static_cast<WORD>(id), nullptr, data.data(), static_cast<DWORD>(data.size())});
}

void TestResourceModule::AddString(UINT id, const std::string& text)
{
    std::vector<BYTE> block;
    for (UINT i = 0; i < 16; ++i) {
        // Builds one block of 16 length-prefixed slots, and only slot id & 15 holds text. Lengths
        // count bytes of text, and each byte becomes a little-endian 16-bit unit with a zero high
        // byte.
        size_t count = i == (id & 15) ? text.size() : 0;
        block.push_back(static_cast<BYTE>(count & 0xFF));
        block.push_back(static_cast<BYTE>(count >> 8));
        for (size_t k = 0; k < count; ++k) {
            block.push_back(static_cast<BYTE>(text[k]));
            block.push_back(0);
        }
    }
    // The block number is (id >> 4) + 1, so id 17 lands in block 2, slot 1. Two ids in the same
    // group of 16 give two separate blocks, not one merged block.
    AddRaw(6, (id >> 4) + 1, std::move(block));
}

void TestResourceModule::AddBitmap(UINT id, int width, int height, int bitsPerPixel, COLORREF (*pixel)(int x, int y))
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bitsPerPixel);
    header.biCompression = BI_RGB;
    // Rows are padded to a multiple of 4 bytes. For example, width 3 at 24 bits gives (72 + 31) /
    // 32 * 4 = 12 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
    header.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(height));
    std::vector<BYTE> bytes(sizeof header + stride * static_cast<size_t>(height), 0);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (int y = 0; y < height; ++y) {
        // A positive height means bottom-up rows, so y = 0 is written into the last row of the
        // buffer.
        BYTE* row = bytes.data() + sizeof header + stride * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            COLORREF c = pixel(x, y);
            // Bytes per pixel come from bitsPerPixel / 8 and are written blue, green, red. At 32
            // bits the fourth byte takes the COLORREF's top byte.
            BYTE* p = row + static_cast<size_t>(x) * static_cast<size_t>(bitsPerPixel / 8);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
            if (bitsPerPixel == 32)
                p[3] = static_cast<BYTE>(c >> 24);
        }
    }
    AddRaw(2, id, std::move(bytes));
}

void TestResourceModule::AddToolBar(UINT id, int width, int height, const std::vector<WORD>& commands)
{
    // The words are a leading 1, the button width and height, the command count, then the
    // commands. Each is stored low byte first.
    std::vector<WORD> words = {1, static_cast<WORD>(width), static_cast<WORD>(height),
                               static_cast<WORD>(commands.size())};
    words.insert(words.end(), commands.begin(), commands.end());
    std::vector<BYTE> bytes;
    for (WORD w : words) {
        bytes.push_back(static_cast<BYTE>(w & 0xFF));
        bytes.push_back(static_cast<BYTE>(w >> 8));
    }
    AddRaw(241, id, std::move(bytes));
}

HMODULE TestResourceModule::Module()
{
    // Built once, from the entries added so far, so resources added after the first call are not
    // in it. The destructor frees it.
    if (!m_module)
        m_module = tavrin::win::CreateResourceModule({m_entries.data(), m_entries.size()});
    return m_module;
}

} // namespace tavrin::test
