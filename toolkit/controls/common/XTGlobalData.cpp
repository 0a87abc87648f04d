/*
 * Holds the toolkit's process-wide state: the Windows version record, the resource module, byte
 * and string copy helpers, and CXTGlobalData. The global data object is built on the first call to
 * XTGetGlobalData. Its constructor reads version flags, the common-controls version, colours and
 * metrics, then points the resource module at the executable before loading the cursors from it
 * and building the ten fonts. UpdateFonts, SetGlobalFonts and UpdateSysColors can be called again
 * later to refresh the shared copies, and the destructor frees the cursors and fonts at exit.
 */
#include "toolkit/controls/common/XTGlobalData.h"

#include "toolkit/commandbars/themes/XTPVisualStyleWrapper.h"
#include "toolkit/controls/common/XTColorManager.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "toolkit/res/ToolkitIds.h"
#include "platform/win/Cursor.h"
#include "platform/win/OptionalLibrary.h"
#include "platform/win/Resource.h"

#include <climits>
#include <cstring>

namespace {

// Null until the CXTGlobalData constructor sets it to the executable's module; XTSetResourceHandle
// can replace it at any time.
HMODULE g_hResourceModule = nullptr;

// The profile file name lives from start-up to exit, apart from any global
// data object.
CString& ProfileFileName()
{
    // As a function-local static it is constructed on first use, so the global data can point at
    // it whatever order statics are initialised in.
    static CString name;
    return name;
}

// The colour indexes copied into the global data, in field order.
constexpr int kCopiedColors[20] = {15, 16, 21, 20, 22, 18, 17, 13, 14, 4, 7, 5, 6, 8, 2, 3, 27, 28, 9, 19};

void SetFace(LOGFONTA& lf, LPCSTR face)
{
    // Truncates the face to LF_FACESIZE bytes including its NUL, without splitting a double-byte
    // character.
    XTStrCopy(lf.lfFaceName, LF_FACESIZE, face);
}

// A font of the LOGFONT, the old one deleted first.
BOOL Remake(CFont& font, const LOGFONTA& lf)
{
    font.DeleteObject();
    // If creation fails the font is left empty, because the old one is already gone.
    return font.CreateFontIndirect(&lf);
}

} // namespace

CXTOSVersionInfo::CXTOSVersionInfo()
{
    // Only the OSVERSIONINFOA part is cleared. If GetVersionExA fails the fields stay zero and
    // every Is... test returns FALSE.
    std::memset(static_cast<OSVERSIONINFOA*>(this), 0, sizeof(OSVERSIONINFOA));
    dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    ::GetVersionExA(this);
}

const CXTOSVersionInfo& XTOSVersionInfo()
{
    static const CXTOSVersionInfo info;
    return info;
}

void XTSetResourceHandle(HMODULE hModule)
{
    g_hResourceModule = hModule;
}

HMODULE XTGetResourceHandle()
{
    return g_hResourceModule;
}

void XTCopyMemory(void* pDest, const void* pSrc, UINT nCount)
{
    auto* dest = static_cast<unsigned char*>(pDest);
    const auto* src = static_cast<const unsigned char*>(pSrc);
    // nCount 10 moves two 4-byte blocks and then 2 single bytes.
    for (; nCount >= 4; nCount -= 4, dest += 4, src += 4)
        std::memcpy(dest, src, 4);
    for (; nCount; --nCount)
        *dest++ = *src++;
}

void XTStrCopy(char* pDest, UINT nSize, const char* pSrc)
{
    if (!pDest || !nSize)
        return;
    // A null source is copied as an empty string, and sizes above INT_MAX are clamped because the
    // callee takes an int.
    tavrin::win::CopyWholeCharacters(pSrc ? pSrc : "", pDest, nSize > INT_MAX ? INT_MAX : static_cast<int>(nSize));
}

CXTGlobalData::CXTGlobalData() : m_pstrProfileFile(&ProfileFileName())
{
    const CXTOSVersionInfo& version = XTOSVersionInfo();
    bWin95 = version.IsWin95();
    bWin98 = version.IsWin98();
    bWinNT4 = version.IsWinNT4();
    bWin2K = version.IsWin2000();
    bWinXP = version.IsWinXP();
    GetComCtlVersion();
    UpdateSysColors();
    UpdateSysMetrics();
    // Must run before LoadCursors, which falls back to XTGetResourceHandle when m_hResourceModule
    // is null; it also resets any module set earlier.
    XTSetResourceHandle(::GetModuleHandleA(nullptr));
    LoadCursors();
    // Empty face names select the default faces.
    UpdateFonts(CString(), CString());
}

CXTGlobalData::~CXTGlobalData()
{
    FreeCursors();
    DeleteFonts();
}

CFont* CXTGlobalData::Fonts(int index)
{
    CFont* fonts[10] = {&font,          &fontBold,          &fontULine,   &fontVert,   &fontVertBold,
                        &fontIconTitle, &fontIconTitleBold, &fontMarlett, &fontStatus, &fontSmCaption};
    // index must be 0 to 9; there is no range check.
    return fonts[index];
}

void CXTGlobalData::DeleteFonts()
{
    for (int i = 0; i < 10; ++i)
        if (Fonts(i)->m_hObject)
            Fonts(i)->DeleteObject();
}

BOOL CXTGlobalData::UpdateFonts(CString strHorzFace, CString strVertFace)
{
    // All ten fonts are emptied first, so each CreateFontIndirect below starts from an empty
    // CFont; an early FALSE leaves the later fonts empty.
    DeleteFonts();
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof(ncm);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    HWND desktop = ::GetDesktopWindow();
    HDC screen = ::GetWindowDC(desktop);
    // Uses the screen's charset, or DEFAULT_CHARSET when no DC is available.
    const int charset = screen ? ::GetTextCharsetInfo(screen, nullptr, 0) : DEFAULT_CHARSET;
    if (screen)
        ::ReleaseDC(desktop, screen);

    LOGFONTA lf{};
    // Only height, weight, italic and face come from the menu font; the other fields stay zero.
    lf.lfHeight = ncm.lfMenuFont.lfHeight;
    lf.lfWeight = ncm.lfMenuFont.lfWeight;
    lf.lfItalic = ncm.lfMenuFont.lfItalic;
    std::memcpy(lf.lfFaceName, ncm.lfMenuFont.lfFaceName, LF_FACESIZE);
    // Forces a terminator in case the menu face fills the field.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    lf.lfCharSet = static_cast<BYTE>(charset);

    // A named face that exists also replaces the status and small-caption faces. Tahoma is used
    // only when no face is named, bUseTahoma is set and the menu charset is at most
    // SYMBOL_CHARSET, and then only for the menu-based fonts. A named face that does not exist
    // keeps the menu face.
    if (!strHorzFace.IsEmpty() && FontExists(strHorzFace)) {
        SetFace(lf, strHorzFace);
        SetFace(ncm.lfStatusFont, strHorzFace);
        SetFace(ncm.lfSmCaptionFont, strHorzFace);
    } else if (strHorzFace.IsEmpty() && bUseTahoma && ncm.lfMenuFont.lfCharSet <= SYMBOL_CHARSET &&
               FontExists("Tahoma")) {
        SetFace(lf, "Tahoma");
    }

    LOGFONTA bold = lf, underlined = lf;
    bold.lfWeight = FW_BOLD;
    underlined.lfUnderline = 1;
    if (!font.CreateFontIndirect(&lf) || !fontBold.CreateFontIndirect(&bold) ||
        !fontULine.CreateFontIndirect(&underlined))
        return FALSE;

    LOGFONTA vert = lf;
    // Vertical face: a named face that exists; otherwise Arial when no face is named and the menu
    // face is not Tahoma; otherwise the horizontal face.
    if (!strVertFace.IsEmpty() && FontExists(strVertFace))
        SetFace(vert, strVertFace);
    else if (strVertFace.IsEmpty() && CString(ncm.lfMenuFont.lfFaceName).CompareNoCase("Tahoma") != 0 &&
             FontExists("Arial"))
        SetFace(vert, "Arial");
    // Angles are in tenths of a degree, so the escapement is 270 degrees.
    vert.lfEscapement = 2700;
    vert.lfOrientation = 900;
    LOGFONTA vertBold = vert;
    vertBold.lfWeight = FW_BOLD;
    if (!fontVert.CreateFontIndirect(&vert) || !fontVertBold.CreateFontIndirect(&vertBold))
        return FALSE;

    LOGFONTA icon{};
    ::SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof(icon), &icon, 0);
    LOGFONTA iconBold = icon;
    iconBold.lfWeight = FW_BOLD;
    if (!fontIconTitle.CreateFontIndirect(&icon) || !fontIconTitleBold.CreateFontIndirect(&iconBold))
        return FALSE;

    // These use the non-client metrics, with the horizontal face applied above if one was
    // accepted.
    if (!fontStatus.CreateFontIndirect(&ncm.lfStatusFont) || !fontSmCaption.CreateFontIndirect(&ncm.lfSmCaptionFont))
        return FALSE;

    LOGFONTA marlett{};
    // The symbol font takes only the icon-title height; its other fields stay zero.
    marlett.lfHeight = icon.lfHeight;
    marlett.lfCharSet = DEFAULT_CHARSET;
    SetFace(marlett, "Marlett");
    return fontMarlett.CreateFontIndirect(&marlett);
}

BOOL CXTGlobalData::SetGlobalFonts(CFont* pHorzFont, CFont* pVertFont)
{
    LOGFONTA lf{};
    // GetLogFont overwrites lf completely, so the vertical branch can reuse it. The status font
    // takes the plain horizontal LOGFONT; fontSmCaption and the icon-title fonts are left as they
    // are.
    if (pHorzFont && pHorzFont->m_hObject && pHorzFont->GetLogFont(&lf)) {
        LOGFONTA bold = lf, underlined = lf;
        bold.lfWeight = FW_BOLD;
        underlined.lfUnderline = 1;
        // A failure here returns before the vertical fonts are touched.
        if (!Remake(font, lf) || !Remake(fontBold, bold) || !Remake(fontULine, underlined) || !Remake(fontStatus, lf))
            return FALSE;
    }
    if (pVertFont && pVertFont->m_hObject && pVertFont->GetLogFont(&lf)) {
        lf.lfEscapement = 2700;
        lf.lfOrientation = 900;
        LOGFONTA bold = lf;
        bold.lfWeight = FW_BOLD;
        if (!Remake(fontVert, lf) || !Remake(fontVertBold, bold))
            return FALSE;
    }
    return TRUE;
}

void CXTGlobalData::UpdateSysColors()
{
    CXTColorManager* colors = XTGetColorManager();
    // The colour manager is refreshed first so the copies below are current.
    colors->RefreshColors(FALSE);
    static COLORREF CXTGlobalData::* const fields[20] = {
        &CXTGlobalData::clr3DFace,         &CXTGlobalData::clr3DShadow,        &CXTGlobalData::clr3DDkShadow,
        &CXTGlobalData::clr3DHilight,      &CXTGlobalData::clr3DLight,         &CXTGlobalData::clrBtnText,
        &CXTGlobalData::clrGrayText,       &CXTGlobalData::clrHighlight,       &CXTGlobalData::clrHighlightText,
        &CXTGlobalData::clrMenu,           &CXTGlobalData::clrMenuText,        &CXTGlobalData::clrWindow,
        &CXTGlobalData::clrWindowFrame,    &CXTGlobalData::clrWindowText,      &CXTGlobalData::clrActiveCaption,
        &CXTGlobalData::clrInActiveCaption, &CXTGlobalData::clrGradActiveCapt, &CXTGlobalData::clrGradInActiveCapt,
        &CXTGlobalData::clrActiveCaptText, &CXTGlobalData::clrInactiveCaptText,
    };
    for (int i = 0; i < 20; ++i)
        this->*fields[i] = colors->GetColor(kCopiedColors[i]);
    for (int i = 0; i < 20; ++i)
        clrDerived[i] = colors->GetColor(30 + i);
}

void CXTGlobalData::UpdateSysMetrics()
{
    cxSmIcon = ::GetSystemMetrics(SM_CXSMICON);
    cySmIcon = ::GetSystemMetrics(SM_CYSMICON);
    // Fixed at 18 rather than taken from the system metrics.
    cxSize = cySize = 18;
    cxHThumb = ::GetSystemMetrics(SM_CXHTHUMB);
    cyVThumb = ::GetSystemMetrics(SM_CYVTHUMB);
    cyMenuItem = ::GetSystemMetrics(SM_CYMENU);
}

BOOL CXTGlobalData::LoadCursors()
{
    HMODULE module = m_hResourceModule ? m_hResourceModule : XTGetResourceHandle();
    // Freed first so a reload does not leak the previous cursors.
    FreeCursors();
    struct {
        HCURSOR* field;
        UINT id;
    } const cursors[] = {
        {&hcurCursorD, XT_IDC_CURSOR_D}, {&hcurCursorA, XT_IDC_CURSOR_A},      {&hcurCursorB, XT_IDC_CURSOR_B},
        {&hcurCursorC, XT_IDC_CURSOR_C}, {&hcurCursorE, XT_IDC_CURSOR_E},      {&hcurVSplitBar, XT_IDC_VSPLITBAR},
        {&hcurHSplitBar, XT_IDC_HSPLITBAR},
    };
    for (const auto& c : cursors) {
        *c.field = ::LoadCursorA(module, MAKEINTRESOURCEA(c.id));
        // Stops at the first cursor that is missing; the cursors loaded before it stay loaded and
        // the later ones stay null.
        if (!*c.field)
            return FALSE;
    }
    // The system's shared size-all cursor comes from a null module; FreeCursors leaves it out of
    // its list.
    hcurSizeAll = ::LoadCursorA(nullptr, IDC_SIZEALL);
    return hcurSizeAll != nullptr;
}

void CXTGlobalData::FreeCursors()
{
    for (HCURSOR* cursor :
         {&hcurCursorA, &hcurCursorB, &hcurCursorD, &hcurCursorC, &hcurCursorE, &hcurVSplitBar, &hcurHSplitBar}) {
        if (*cursor)
            ::DestroyCursor(*cursor);
        *cursor = nullptr;
    }
}

DWORD CXTGlobalData::GetComCtlVersion()
{
    // 0xFFFFFFFF means not yet known. A version of 0 leaves that marker in place, so the next call
    // loads the library and asks again; callers get 0 until then.
    if (m_dwComCtlVersion == 0xFFFFFFFF) {
        if (HMODULE comctl = ::LoadLibraryA("COMCTL32.DLL")) {
            DWORD version = CXTPVisualStyleWrapper::GetComCtlVersion(comctl);
            if (version)
                m_dwComCtlVersion = version;
            ::FreeLibrary(comctl);
        }
    }
    return m_dwComCtlVersion == 0xFFFFFFFF ? 0 : m_dwComCtlVersion;
}

BOOL CXTGlobalData::FontExists(const CString& strFaceName)
{
    return XTFontFamilyExists(strFaceName);
}

CXTGlobalData* XTGetGlobalData()
{
    // Created on the first call; its destructor runs at exit and frees the cursors and fonts.
    static CXTGlobalData data;
    return &data;
}
