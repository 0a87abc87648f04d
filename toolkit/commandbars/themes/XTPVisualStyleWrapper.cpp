/*
 * Loads the visual-styles library by name into one process-wide record and sends each wrapper call
 * through an entry point that the record resolves and caches on first use. A wrapper holds one
 * theme handle: OpenThemeData closes the old handle first, and the destructor closes whatever is
 * left. Each forwarded call returns the caller's failure value when the library or the export is
 * missing, or when the call throws. Load can run again to drop the module and the cached slots and
 * start over.
 */
#include "toolkit/commandbars/themes/XTPVisualStyleWrapper.h"

namespace {

// Indexed by Slot, so the order must match the enum; each name is passed to GetProcAddress.
const char* const kSlotNames[CXTPVisualStyleLibrary::slotCount] = {
    "OpenThemeData", "CloseThemeData", "DrawThemeBackground", "GetThemeColor",
    "GetCurrentThemeName", "IsThemeActive", "IsAppThemed",
};

// Calls an entry point of the library; the failure value when it is missing
// or the call throws.
template <typename Fn, typename R, typename... Args>
R CallEntry(CXTPVisualStyleLibrary::Slot slot, R failure, Args... args)
{
    // R is deduced from the failure value, which is why callers cast it, as in BOOL(FALSE) or
    // HTHEME(nullptr).
    FARPROC proc = XTPVisualStyleLibrary().Resolve(slot);
    if (!proc)
        return failure;
    try {
        return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc))(args...);
    } catch (...) {
        return failure;
    }
}

} // namespace

CXTPVisualStyleLibrary::CXTPVisualStyleLibrary()
{
    Load();
}

CXTPVisualStyleLibrary::~CXTPVisualStyleLibrary()
{
    Free();
}

void CXTPVisualStyleLibrary::Free()
{
    if (m_hThemeDll)
        FreeLibrary(m_hThemeDll);
    m_hThemeDll = nullptr;
    // With the slots cleared, Resolve looks each entry up again in the next module.
    for (FARPROC& slot : m_slots)
        slot = nullptr;
}

void CXTPVisualStyleLibrary::Load()
{
    // Freeing first means repeated Load calls hold no extra reference to the old module.
    Free();
    m_hThemeDll = LoadLibraryA("UxTheme.dll");
    m_dwComCtlVersion = 0;
    if (HMODULE comctl = LoadLibraryA("comctl32.dll")) {
        // The version is read here once; the module is only borrowed for the query and freed
        // straight after.
        m_dwComCtlVersion = CXTPVisualStyleWrapper::GetComCtlVersion(comctl);
        FreeLibrary(comctl);
    }
}

FARPROC CXTPVisualStyleLibrary::Resolve(Slot slot)
{
    if (!m_hThemeDll || slot < 0 || slot >= slotCount)
        return nullptr;
    // A missing export stays null and is looked up again on every call.
    if (!m_slots[slot])
        m_slots[slot] = GetProcAddress(m_hThemeDll, kSlotNames[slot]);
    return m_slots[slot];
}

CXTPVisualStyleLibrary& XTPVisualStyleLibrary()
{
    // Built on first use rather than at start-up: the library table it reads
    // is itself built by static initialisers.
    static CXTPVisualStyleLibrary library;
    return library;
}

CXTPVisualStyleWrapper::~CXTPVisualStyleWrapper()
{
    CloseThemeData();
}

void CXTPVisualStyleWrapper::OpenThemeData(HWND hWnd, LPCWSTR pszClassList)
{
    CloseThemeData();
    m_hTheme = CallEntry<PFNOPENTHEMEDATA>(CXTPVisualStyleLibrary::slotOpenThemeData, HTHEME(nullptr), hWnd,
                                           pszClassList);
}

void CXTPVisualStyleWrapper::CloseThemeData()
{
    if (m_hTheme)
        CallEntry<PFNCLOSETHEMEDATA>(CXTPVisualStyleLibrary::slotCloseThemeData, E_FAIL, m_hTheme);
    m_hTheme = nullptr;
}

HRESULT CXTPVisualStyleWrapper::DrawThemeBackground(HDC hDC, int iPartId, int iStateId, const RECT* pRect,
                                                    const RECT* pClipRect)
{
    return CallEntry<PFNDRAWTHEMEBACKGROUND>(CXTPVisualStyleLibrary::slotDrawThemeBackground, E_FAIL, m_hTheme, hDC,
                                             iPartId, iStateId, pRect, pClipRect);
}

HRESULT CXTPVisualStyleWrapper::GetThemeColor(int iPartId, int iStateId, int iPropId, COLORREF* pColor)
{
    return CallEntry<PFNGETTHEMECOLOR>(CXTPVisualStyleLibrary::slotGetThemeColor, E_FAIL, m_hTheme, iPartId,
                                       iStateId, iPropId, pColor);
}

HRESULT CXTPVisualStyleWrapper::GetCurrentThemeName(LPWSTR pszThemeFileName, int cchMaxNameChars,
                                                    LPWSTR pszColorBuff, int cchMaxColorChars, LPWSTR pszSizeBuff,
                                                    int cchMaxSizeChars)
{
    return CallEntry<PFNGETCURRENTTHEMENAME>(CXTPVisualStyleLibrary::slotGetCurrentThemeName, E_FAIL,
                                             pszThemeFileName, cchMaxNameChars, pszColorBuff, cchMaxColorChars,
                                             pszSizeBuff, cchMaxSizeChars);
}

BOOL CXTPVisualStyleWrapper::IsThemeActive()
{
    return CallEntry<PFNISTHEMEACTIVE>(CXTPVisualStyleLibrary::slotIsThemeActive, BOOL(FALSE));
}

BOOL CXTPVisualStyleWrapper::IsAppThemed()
{
    if (!m_hTheme)
        return FALSE;
    return CallEntry<PFNISAPPTHEMED>(CXTPVisualStyleLibrary::slotIsAppThemed, BOOL(FALSE));
}

BOOL CXTPVisualStyleWrapper::IsThemingAvailable()
{
    const CXTPVisualStyleLibrary& library = XTPVisualStyleLibrary();
    // HIWORD is the major version, so 6.0 gives (6 << 16) | 0 and passes, while 5.82 gives 5 and
    // fails; because IsAppThemed is FALSE without a handle, the wrapper must have opened its data
    // first.
    return library.m_hThemeDll && IsThemeActive() && IsAppThemed() && HIWORD(library.m_dwComCtlVersion) > 5;
}

DWORD CXTPVisualStyleWrapper::GetComCtlVersion(HMODULE hModule)
{
    if (!hModule)
        return 0;
    auto proc = reinterpret_cast<DLLGETVERSIONPROC>(
        reinterpret_cast<void (*)()>(GetProcAddress(hModule, "DllGetVersion")));
    if (!proc)
        return 0;
    DLLVERSIONINFO info{};
    info.cbSize = sizeof(info);
    // DllGetVersion returns an HRESULT, and a negative one is a failure.
    if (proc(&info) < 0)
        return 0;
    // Example: version 6.10 gives 0x0006000A.
    return (info.dwMajorVersion << 16) | info.dwMinorVersion;
}
