/*
 * Holds the process-wide paint manager and the base paint behaviour the themes build on: a colour
 * table, fonts taken from system metrics, drawing primitives, control dispatch, status bar
 * painting and popup animation. SetTheme and SetCustomTheme swap the single global instance,
 * releasing the old one, and a static holder releases whatever is left at exit. Each colour index
 * holds a standard value, refreshed from the colour manager, and an optional custom override that
 * GetColor prefers. Fonts and the text height m_nTextHeight, which the themes use for sizing, come
 * from RefreshFonts and SetCommandBarsFontIndirect.
 */
#include "toolkit/commandbars/themes/XTPPaintManager.h"

#include "platform/base/Clock.h"
#include "platform/base/Sync.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/StatusBar.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/SystemMetrics.h"
#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/themes/XTPNativeXPTheme.h"
#include "toolkit/commandbars/themes/XTPOffice2000Theme.h"
#include "toolkit/commandbars/themes/XTPOffice2003Theme.h"
#include "toolkit/commandbars/themes/XTPOfficeXPTheme.h"
#include "toolkit/controls/common/XTDrawHelpers.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// The global instance; released at exit.
struct GlobalPaintManager {
    // The only owner of the current instance; the pointer is released through InternalRelease, not
    // deleted.
    CXTPPaintManager* pInstance = nullptr;
    ~GlobalPaintManager()
    {
        if (pInstance)
            pInstance->InternalRelease();
        pInstance = nullptr;
    }
};

GlobalPaintManager& Global()
{
    // A function-local static is built on first use, so XTPPaintManager returns null until a theme
    // is set.
    static GlobalPaintManager global;
    return global;
}

// A 32-bit top-down-free (bottom-up, BI_RGB) DIB section of w x h.
HBITMAP CreateBits32(HDC hDC, int cx, int cy, BYTE** ppBits)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = cx;
    // A positive height makes the DIB bottom-up, so the first bytes hold the bottom row.
    bmi.bmiHeader.biHeight = cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(hDC, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    *ppBits = static_cast<BYTE*>(pBits);
    return hBitmap;
}

} // namespace

CXTPPaintManager* XTPPaintManager()
{
    return Global().pInstance;
}

CXTPNonClientMetrics::CXTPNonClientMetrics()
{
    // Only the ANSI base struct is cleared and sized; if the system call fails, every field stays
    // zero.
    std::memset(static_cast<NONCLIENTMETRICSA*>(this), 0, sizeof(NONCLIENTMETRICSA));
    cbSize = sizeof(NONCLIENTMETRICSA);
    ::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(NONCLIENTMETRICSA), this, 0);
}

CXTPPaintManager::CXTPPaintManager()
{
    // A custom value of -1 marks "no override", and GetColor then falls back to the standard
    // colour.
    for (auto& c : m_arColor)
        c = {0, static_cast<COLORREF>(-1)};
    RefreshMetrics();
}

CXTPPaintManager::~CXTPPaintManager() = default;

CXTPPaintManager* CXTPPaintManager::SetTheme(int nTheme)
{
    GlobalPaintManager& global = Global();
    // The old instance is released before the new one is made; if allocation fails, the global
    // pointer ends up null.
    if (global.pInstance)
        global.pInstance->InternalRelease();
    global.pInstance = CreateTheme(nTheme);
    return global.pInstance;
}

// Allocation uses nothrow new, so a failure returns null instead of throwing.
CXTPPaintManager* CXTPPaintManager::CreateTheme(int nTheme)
{
    CXTPPaintManager* pManager = nullptr;
    switch (nTheme) {
    case xtpThemeOfficeXP:
        pManager = new (std::nothrow) CXTPOfficeXPTheme;
        break;
    case xtpThemeOffice2003:
        pManager = new (std::nothrow) CXTPOffice2003Theme;
        break;
    case xtpThemeNativeWinXP:
        pManager = new (std::nothrow) CXTPNativeXPTheme;
        break;
    case xtpThemeDefault:
        pManager = new (std::nothrow) CXTPDefaultTheme;
        break;
    // Unknown theme ids get the 2000-style theme but keep their own id in m_nTheme: 99 gives that
    // theme with m_nTheme = 99.
    default:
        pManager = new (std::nothrow) CXTPOffice2000Theme;
        break;
    }
    if (pManager)
        pManager->m_nTheme = nTheme;
    return pManager;
}

void CXTPPaintManager::SetCustomTheme(CXTPPaintManager* pTheme)
{
    GlobalPaintManager& global = Global();
    // Setting the instance that is already current does not release it. Passing null releases the
    // current one and leaves none.
    if (global.pInstance && global.pInstance != pTheme)
        global.pInstance->InternalRelease();
    global.pInstance = pTheme;
    if (pTheme)
        pTheme->m_nTheme = xtpThemeCustom;
}

COLORREF CXTPPaintManager::GetColor(int nIndex) const
{
    // Values above XT_COLOR_LAST are taken as literal COLORREFs, which lets callers pass RGB
    // values wherever an index is expected. An RGB value not above XT_COLOR_LAST is read as an
    // index instead, and negative indices give black.
    if (nIndex > XT_COLOR_LAST)
        return static_cast<COLORREF>(nIndex);
    if (nIndex < 0)
        return 0;
    const ColorPair& c = m_arColor[nIndex];
    return c.clrCustom != static_cast<COLORREF>(-1) ? c.clrCustom : c.clrStandard;
}

// Only standard values are written, so custom overrides still win. RefreshMetrics overwrites them
// again, and out-of-range indices are skipped.
void CXTPPaintManager::SetColors(int nCount, const int* pIndexes, const COLORREF* pColors)
{
    for (int i = 0; i < nCount; ++i)
        if (pIndexes[i] >= 0 && pIndexes[i] <= XT_COLOR_LAST)
            m_arColor[pIndexes[i]].clrStandard = pColors[i];
}

// A custom colour survives RefreshMetrics because only standard values are refreshed there.
void CXTPPaintManager::SetCustomColor(int nIndex, COLORREF clr)
{
    if (nIndex >= 0 && nIndex <= XT_COLOR_LAST)
        m_arColor[nIndex].clrCustom = clr;
}

int CXTPPaintManager::GetCurrentSystemTheme() const
{
    CXTColorManager* pColors = XTGetColorManager();
    // A setting of 5 follows the colour manager's Luna theme unless Luna colours are disabled, in
    // which case it is 0; 4 follows the system Luna theme; any other value is returned as it
    // stands.
    if (m_nSystemTheme == 5)
        return pColors->IsLunaColorsDisabled() ? 0 : pColors->GetLunaTheme();
    if (m_nSystemTheme == 4)
        return pColors->GetSystemLunaTheme();
    return m_nSystemTheme;
}

void CXTPPaintManager::RefreshMetrics()
{
    // Fonts are rebuilt before colours; the status text colour is read after the table is filled,
    // so it reflects the new values and any custom override.
    RefreshFonts();
    CXTColorManager* pColors = XTGetColorManager();
    pColors->RefreshColors();
    for (int i = 0; i <= XT_COLOR_LAST; ++i)
        m_arColor[i].clrStandard = pColors->GetColor(i);
    m_clrShadowColor = 0;
    m_clrStatusTextColor = GetColor(COLOR_BTNTEXT);
}

void CXTPPaintManager::RefreshFonts()
{
    CXTPNonClientMetrics ncm;
    if (m_bUseStandardFont) {
        LOGFONTA lf{};
        lf.lfHeight = ncm.lfMenuFont.lfHeight;
        // Negative (character) heights between -1 and -10 are raised to -11, so -9 becomes -11
        // while -12 and positive heights stay as they are.
        if (lf.lfHeight < 0 && lf.lfHeight > -11)
            lf.lfHeight = -11;
        lf.lfWeight = ncm.lfMenuFont.lfWeight;
        lf.lfItalic = ncm.lfMenuFont.lfItalic;
        std::memcpy(lf.lfFaceName, ncm.lfMenuFont.lfFaceName, sizeof(lf.lfFaceName));
        HDC hScreen = ::GetDC(nullptr);
        // The character set is taken from the screen DC, not from the menu font.
        lf.lfCharSet = static_cast<BYTE>(::GetTextCharsetInfo(hScreen, nullptr, 0));
        ::ReleaseDC(nullptr, hScreen);
        SetCommandBarsFontIndirect(&lf, TRUE);
    }

    m_fontSmCaption.DeleteObject();
    m_fontSmCaption.CreateFontIndirect(&ncm.lfSmCaptionFont);

    LOGFONTA lfIcon{};
    ::SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof(lfIcon), &lfIcon, 0);
    m_fontIcon.DeleteObject();
    m_fontIcon.CreateFontIndirect(&lfIcon);

    // The Marlett glyph font matches the icon title font's height.
    LOGFONTA lfGlyph{};
    lfGlyph.lfHeight = lfIcon.lfHeight;
    lfGlyph.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(lfGlyph.lfFaceName, "Marlett");
    m_fontMarlettIcon.DeleteObject();
    m_fontMarlettIcon.CreateFontIndirect(&lfGlyph);

    // lfIcon still holds the icon title font, so the bold icon font differs from it only in
    // weight.
    lfIcon.lfWeight = FW_BOLD;
    m_fontIconBold.DeleteObject();
    m_fontIconBold.CreateFontIndirect(&lfIcon);
}

void CXTPPaintManager::SetCommandBarsFontIndirect(LOGFONTA* pLogFont, BOOL bUseStandardFont)
{
    // The standard-font flag is stored even when no font is given; a null font changes nothing
    // else.
    m_bUseStandardFont = bUseStandardFont;
    if (!pLogFont)
        return;
    m_fontRegular.DeleteObject();
    m_fontRegularBold.DeleteObject();
    m_fontVert.DeleteObject();
    m_fontVertBold.DeleteObject();

    LOGFONTA lf = *pLogFont;
    // Once a Tahoma face has been seen, m_bUseTahomaFont stays TRUE; nothing here resets it.
    if (CString(lf.lfFaceName).CompareNoCase("Tahoma") == 0)
        m_bUseTahomaFont = TRUE;
    // Tahoma replaces the face only for character sets up to 2, when the standard font is used,
    // the Tahoma flag is set and the font is installed.
    if (lf.lfCharSet <= 2 && bUseStandardFont && m_bUseTahomaFont && FontExists("Tahoma"))
        std::strcpy(lf.lfFaceName, "Tahoma");

    m_fontRegular.CreateFontIndirect(&lf);
    const LONG nWeight = lf.lfWeight;
    lf.lfWeight = FW_BOLD;
    m_fontRegularBold.CreateFontIndirect(&lf);
    lf.lfWeight = nWeight;

    // Vertical fonts are rotated by 270 degrees (2700 tenths) and use the default face. That face
    // is copied with truncation and always ends in a zero.
    lf.lfEscapement = 2700;
    lf.lfOrientation = 900;
    const CString strFace = XTGetDefaultFontFace(m_bUseTahomaFont);
    std::memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
    std::strncpy(lf.lfFaceName, strFace, sizeof(lf.lfFaceName) - 1);
    m_fontVert.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_fontVertBold.CreateFontIndirect(&lf);

    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* pOld = dc.SelectObject(&m_fontRegular);
    // The text height is the height of a space in the regular font plus 6: a 13-pixel font gives
    // 19.
    m_nTextHeight = dc.GetTextExtent(" ", 1).cy + 6;
    dc.SelectObject(pOld);
}

namespace {
// Returning 0 stops the enumeration at the first matching face. EnumFontFamiliesEx then returns 0,
// which FontExists reads as found.
int CALLBACK FontFound(const LOGFONTA* pLogFont, const TEXTMETRICA*, DWORD, LPARAM lParam)
{
    return CString(pLogFont->lfFaceName).CompareNoCase(*reinterpret_cast<const CString*>(lParam)) == 0 ? 0 : 1;
}
} // namespace

BOOL CXTPPaintManager::FontExists(const CString& strFaceName)
{
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    HDC hScreen = ::GetDC(nullptr);
    const int nResult =
        ::EnumFontFamiliesExA(hScreen, &lf, FontFound, reinterpret_cast<LPARAM>(&strFaceName), 0);
    ::ReleaseDC(nullptr, hScreen);
    return nResult == 0;
}

// A null bar counts as top-docked; left and right bars get the rotated fonts.
CFont* CXTPPaintManager::GetCommandBarFont(CXTPCommandBar* pBar, BOOL bBold)
{
    const int nPosition = pBar ? pBar->GetPosition() : xtpBarTop;
    if (nPosition == xtpBarLeft || nPosition == xtpBarRight)
        return bBold ? &m_fontVertBold : &m_fontVert;
    return bBold ? &m_fontRegularBold : &m_fontRegular;
}

void CXTPPaintManager::Draw3dRect(CDC* pDC, CRect rc, int nTopLeft, int nBottomRight)
{
    pDC->Draw3dRect(&rc, GetColor(nTopLeft), GetColor(nBottomRight));
}

// Fills first, then frames the outermost pixel ring in the pen colour over the fill.
void CXTPPaintManager::Rectangle(CDC* pDC, CRect rc, int nPen, int nBrush)
{
    pDC->FillSolidRect(&rc, GetColor(nBrush));
    pDC->Draw3dRect(&rc, GetColor(nPen), GetColor(nPen));
}

void CXTPPaintManager::Line(CDC* pDC, int x0, int y0, int x1, int y1)
{
    pDC->MoveTo(x0, y0);
    pDC->LineTo(x1, y1);
}

// The pen selector puts the previous pen back when it goes out of scope at the end of the call.
void CXTPPaintManager::Line(CDC* pDC, int x0, int y0, int x1, int y1, int nPen)
{
    CXTPenSelector pen(pDC->m_hDC, GetColor(nPen));
    Line(pDC, x0, y0, x1, y1);
}

// The same colour is used for pen and brush, so the outline and the fill match.
void CXTPPaintManager::Triangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2, COLORREF clr)
{
    CXTPenSelector pen(pDC->m_hDC, clr);
    CXTBrushSelector brush(pDC->m_hDC, clr);
    const POINT pts[] = {pt0, pt1, pt2};
    pDC->Polygon(pts, 3);
}

// Draws two polylines one pixel apart to make a stroke 2 pixels thick around the centre of rc. RTL
// layouts use their own set of points.
void CXTPPaintManager::DrawCheckMark(CDC* pDC, CRect rc, COLORREF clr, BOOL bLayoutRTL)
{
    const int cx = rc.left + rc.Width() / 2;
    const int cy = rc.top + rc.Height() / 2;
    CXTPenSelector pen(pDC->m_hDC, clr);
    if (bLayoutRTL) {
        pDC->MoveTo(cx - 4, cy - 3);
        pDC->LineTo(cx, cy + 1);
        pDC->LineTo(cx + 3, cy - 2);
        pDC->MoveTo(cx - 4, cy - 2);
        pDC->LineTo(cx, cy + 2);
        pDC->LineTo(cx + 3, cy - 1);
    } else {
        pDC->MoveTo(cx - 4, cy - 1);
        pDC->LineTo(cx - 2, cy + 1);
        pDC->LineTo(cx + 3, cy - 4);
        pDC->MoveTo(cx - 4, cy);
        pDC->LineTo(cx - 2, cy + 2);
        pDC->LineTo(cx + 3, cy - 3);
    }
}

void CXTPPaintManager::GradientFill(CDC* pDC, LPCRECT lpRect, COLORREF crFrom, COLORREF crTo, BOOL bHorz)
{
    XTDrawHelper().GradientFill(pDC, lpRect, crFrom, crTo, bHorz);
}

// Pixels are 4 bytes; only the first three bytes of each are blended and the fourth is left
// unchanged. Blending from 0 to 255 with nAlpha = 128 gives (127 * 0 + 128 * 255) >> 8 = 127, and
// shifting by 8 means nAlpha = 255 gives 254, not 255.
void CXTPPaintManager::BlendBits(BYTE* pDest, const BYTE* pFrom, int cx, int cy, const BYTE* pTo, int nAlpha)
{
    const long nCount = static_cast<long>(cx) * cy;
    for (long i = 0; i < nCount; ++i) {
        for (int b = 0; b < 3; ++b)
            pDest[b] = static_cast<BYTE>(((255 - nAlpha) * pFrom[b] + nAlpha * pTo[b]) >> 8);
        pDest += 4;
        pFrom += 4;
        pTo += 4;
    }
}

// Doubled ampersands are parked as placeholder pairs so that removing single ampersands keeps
// them: "Save &As && Exit" becomes "Save As & Exit". A placeholder pair already in the text also
// turns into "&".
void CXTPPaintManager::StripMnemonics(CString& strClear)
{
    strClear.Replace("&&", "\x01\x01");
    strClear.Remove('&');
    strClear.Replace("\x01\x01", "&");
}

namespace {
bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace

void CXTPPaintManager::FormatCaptionRtl(CString& strCaption)
{
    StripMnemonics(strCaption);
    const int n = strCaption.GetLength();
    // Captions shorter than 3 characters are left as they are, apart from the stripped mnemonics.
    if (n < 3)
        return;
    // A trailing "..." that follows a letter moves to the front. The length does not change, so n
    // stays valid.
    if (n > 3 && strCaption.Right(3) == "..." && IsAsciiLetter(strCaption[n - 4]))
        strCaption = "..." + strCaption.Left(n - 3);

    // A leading run of digits (or ampersands), then a space and a letter, moves to the end: "1
    // File" gives i = 1, j = 2 and "File 1".
    const int nLimit = n - 2;
    int i = 0;
    while (i < nLimit && ((strCaption[i] >= '0' && strCaption[i] <= '9') || strCaption[i] == '&'))
        ++i;
    // With no leading digits, a prefix reaching the last two characters, or no space after the
    // digits, the caption stays as it is.
    if (i == 0 || i >= nLimit || strCaption[i] != ' ')
        return;
    int j = i;
    while (j < nLimit && strCaption[j] == ' ')
        ++j;
    if (j < nLimit && IsAsciiLetter(strCaption[j]))
        strCaption = strCaption.Mid(i + 1) + " " + strCaption.Left(i);
}

// Edits and combos are routed by type; every other control goes to the popup or toolbar painter
// according to its parent bar's type.
CSize CXTPPaintManager::DrawControl(CDC* pDC, CXTPControl* pControl, BOOL bDraw)
{
    // The edit windows' fonts and margins are set by the edit controls
    // themselves once they host a window.
    switch (pControl->GetType()) {
    case xtpControlEdit:
        return DrawControlEdit(pDC, reinterpret_cast<CXTPControlEdit*>(pControl), bDraw);
    case xtpControlComboBox:
        return DrawControlComboBox(pDC, reinterpret_cast<CXTPControlComboBox*>(pControl), bDraw);
    default:
        break;
    }
    // A control without a parent is painted as a toolbar control.
    CXTPCommandBar* pBar = pControl->GetParent();
    if (pBar && pBar->GetType() == xtpBarTypePopup)
        return DrawControlPopupParent(pDC, pControl, bDraw);
    return DrawControlToolBarParent(pDC, pControl, bDraw);
}

// Collects the control's state and passes it to the rectangle overload; a control without a parent
// counts as on a top-docked bar.
void CXTPPaintManager::DrawControlEntry(CDC* pDC, CXTPControl* pControl)
{
    CXTPCommandBar* pBar = pControl->GetParent();
    DrawControlEntry(pDC, pControl->GetRect(), pControl->GetEnabled(), pControl->GetSelected(),
                     pControl->GetPressed(), pControl->GetChecked(), IsControlPopuped(pControl),
                     pBar ? pBar->GetPosition() : xtpBarTop);
}

void CXTPPaintManager::DrawStatusBarPane(CDC* pDC, CStatusBar* pBar, int nIndex)
{
    CRect rc;
    pBar->GetItemRect(nIndex, &rc);
    UINT nID = 0, nStyle = 0;
    int cxWidth = 0;
    pBar->GetPaneInfo(nIndex, nID, nStyle, cxWidth);
    const BOOL bLast = nIndex == pBar->GetCount() - 1;
    // A last pane that does not stretch is cut to its width plus three edge widths; a stretching
    // last pane on a bar with a size grip stops a small icon and an edge short of the client's
    // right edge.
    if (bLast) {
        if (!(nStyle & SBPS_STRETCH)) {
            rc.right = rc.left + 3 * ::GetSystemMetrics(SM_CXEDGE) + cxWidth;
        } else if (pBar->GetStyle() & SBARS_SIZEGRIP) {
            CRect rcClient;
            pBar->GetClientRect(&rcClient);
            rc.right = rcClient.right - ::GetSystemMetrics(SM_CXSMICON) - ::GetSystemMetrics(SM_CXEDGE);
        }
    }
    // The border and the text are gated by separate style bits, so a pane can show text without a
    // border or a border without text.
    if (!(nStyle & SBPS_NOBORDERS))
        DrawStatusBarPaneBorder(pDC, rc, bLast);
    // Text is inset by 2 and 1 pixels, and the DC's background mode and text colour are put back
    // afterwards.
    if (!(nStyle & SBPS_DISABLED)) {
        rc.DeflateRect(2, 1);
        const int nOldMode = pDC->SetBkMode(TRANSPARENT);
        const COLORREF clrOld = pDC->SetTextColor(m_clrStatusTextColor);
        pDC->DrawText(pBar->GetPaneText(nIndex), &rc, DT_SINGLELINE | DT_VCENTER);
        pDC->SetTextColor(clrOld);
        pDC->SetBkMode(nOldMode);
    }
}

void CXTPPaintManager::DrawStatusBarPaneBorder(CDC* pDC, CRect rc, BOOL)
{
    Draw3dRect(pDC, rc, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
}

void CXTPPaintManager::DrawStatusBarGripper(CDC* pDC, CRect rcClient)
{
    const int w = rcClient.Width(), h = rcClient.Height();
    // Three diagonal ridges, 4 pixels apart, run from the bottom-right corner; each is two shadow
    // lines and one highlight line.
    for (int k = 0; k < 3; ++k) {
        Line(pDC, w - 4 - 4 * k + 1, h - 2, w - 1, h - 5 - 4 * k + 1, COLOR_BTNSHADOW);
        Line(pDC, w - 4 - 4 * k, h - 2, w - 1, h - 5 - 4 * k, COLOR_BTNSHADOW);
        Line(pDC, w - 5 - 4 * k, h - 2, w - 1, h - 6 - 4 * k, COLOR_BTNHIGHLIGHT);
    }
}

void CXTPPaintManager::FillDockBar(CDC* pDC, CWnd* pDockBar)
{
    CRect rc;
    pDockBar->GetClientRect(&rc);
    pDC->FillSolidRect(&rc, GetColor(COLOR_3DFACE));
}

void CXTPPaintManager::FillStatusBar(CDC* pDC, CStatusBar* pBar)
{
    CRect rc;
    pBar->GetClientRect(&rc);
    pDC->FillSolidRect(&rc, GetColor(COLOR_3DFACE));
}

CRect CXTPPaintManager::GetCommandBarBorders(CXTPCommandBar*)
{
    return CRect(2, 2, 2, 2);
}

// Copies the new popup image from pSrcDC onto pDestDC in m_nAnimationSteps stages.
void CXTPPaintManager::AnimatePopup(CDC* pDestDC, CDC* pSrcDC, CRect rc, int nType)
{
    const int nSteps = m_nAnimationSteps;
    // Zero or negative steps and unknown animation types draw nothing.
    if (nSteps < 1 || nType < xtpAnimateUnfold || nType > xtpAnimateFade)
        return;
    const int w = rc.Width(), h = rc.Height();
    // The delay per step is the total time divided evenly: 200 ms over 10 steps gives 20 ms.
    const DWORD nDelay = static_cast<DWORD>(m_nAnimationTime / nSteps);

    if (nType == xtpAnimateUnfold || nType == xtpAnimateSlide) {
        for (int i = 1; i <= nSteps; ++i) {
            const int hi = h * i / nSteps;
            if (nType == xtpAnimateUnfold) {
                const int wi = w * i / nSteps;
                // Unfold grows a copy from the top-left corner in both directions, taking the
                // bottom-right part of the source, so the content slides in diagonally.
                pDestDC->BitBlt(0, 0, wi, hi, pSrcDC, rc.right - wi, rc.bottom - hi, SRCCOPY);
            } else {
                // Slide keeps the full width and shows the source's bottom rows growing downward
                // from the top.
                pDestDC->BitBlt(0, 0, w, hi, pSrcDC, 0, h - hi, SRCCOPY);
            }
            ::Sleep(nDelay);
        }
        return;
    }

    // Fade: the old and the new image blended on DIB bits.
    CDC dc;
    // Without a memory DC the fade is skipped entirely.
    if (!dc.CreateCompatibleDC(pDestDC))
        return;
    BYTE* pNew = nullptr;
    BYTE* pOld = nullptr;
    BYTE* pWork = nullptr;
    // Three DIBs hold the new image, the old screen contents and the blend target.
    HBITMAP hNew = CreateBits32(pDestDC->m_hDC, w, h, &pNew);
    HBITMAP hOld = CreateBits32(pDestDC->m_hDC, w, h, &pOld);
    HBITMAP hWork = CreateBits32(pDestDC->m_hDC, w, h, &pWork);
    // The blend runs only if all three bitmaps were created; otherwise nothing is drawn.
    if (hNew && hOld && hWork) {
        HGDIOBJ hPrev = dc.SelectObject(hNew);
        dc.BitBlt(0, 0, w, h, pSrcDC, 0, 0, SRCCOPY);
        dc.SelectObject(hOld);
        dc.BitBlt(0, 0, w, h, pDestDC, 0, 0, SRCCOPY);
        dc.SelectObject(hWork);
        // Steps run from 1 to nSteps - 1, so the final, fully new image is never blitted here.
        for (int k = 1; k < nSteps; ++k) {
            // Pending GDI drawing into the DIBs is flushed before their bits are written directly.
            const DWORD dwStart = ::GetTickCount();
            ::GdiFlush();
            BlendBits(pWork, pOld, w, h, pNew, 255 * k / nSteps);
            pDestDC->BitBlt(rc.left, rc.top, w, h, &dc, 0, 0, SRCCOPY);
            // The time spent blending is subtracted from the delay so that each step takes about
            // nDelay.
            const DWORD dwTaken = ::GetTickCount() - dwStart;
            if (dwTaken < nDelay)
                ::Sleep(nDelay - dwTaken);
        }
        dc.SelectObject(hPrev);
    }
    // Each bitmap that was created is deleted, even when the others failed.
    for (HBITMAP hBitmap : {hNew, hOld, hWork})
        if (hBitmap)
            ::DeleteObject(hBitmap);
}

// Expands a popup in steps: bands of rarely used controls grow from zero to full height while the
// rest keep their size and are pushed down.
void CXTPPaintManager::AnimateExpanding(CXTPCommandBar* pBar, CDC* pDestDC, CDC* pSrcDC)
{
    CRect rcClient;
    pBar->GetClientRect(&rcClient);
    const int nSteps = m_nAnimationSteps;
    const int cx = rcClient.Width();
    CXTPControls* pControls = pBar->GetControls();
    for (int s = 1; s <= nSteps; ++s) {
        // f goes from 1/nSteps up to 1, so the last step copies every band at full height.
        const double f = static_cast<double>(s) / nSteps;
        int nDestY = 0, nBandTop = 0;
        BOOL bRunRarely = FALSE;
        // Copies the source rows from nBandTop to nBandBottom to nDestY, squashed to fraction f
        // when the band holds rarely used controls, then moves both the destination and the band
        // start on.
        auto drawBand = [&](int nBandBottom) {
            const int nBand = nBandBottom - nBandTop;
            // A 60-pixel rarely used band at f = 0.5 is drawn 30 pixels high.
            const int nHeight = bRunRarely ? static_cast<int>(nBand * f) : nBand;
            pDestDC->StretchBlt(0, nDestY, cx, nHeight, pSrcDC, 0, nBandTop, cx, nBand, SRCCOPY);
            nDestY += nHeight;
            nBandTop = nBandBottom;
        };
        for (int i = 0; i < pControls->GetCount(); ++i) {
            CXTPControl* pControl = pControls->GetAt(i);
            // Hidden controls take no part in forming bands.
            if (pControl->GetHideFlags() != 0)
                continue;
            const BOOL bRarely = pControl->IsRarelyUsed();
            // A band ends where the run of rarely used or normal controls changes, at the top of
            // the first control of the new run.
            if (bRarely != bRunRarely) {
                drawBand(pControl->GetRect().top);
                bRunRarely = bRarely;
            }
        }
        // The last band runs to the client bottom and keeps the state of the last run.
        drawBand(rcClient.bottom);
        ::Sleep(static_cast<DWORD>(m_nAnimationTime / nSteps));
    }
}
