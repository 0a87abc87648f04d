/*
 * Implements an owner-drawn push button that leaves all painting to the button style its style
 * host supplies. The window gets BS_OWNERDRAW whether it is created or subclassed. OnPaint paints
 * through a memory DC, and the native button then calls DrawItem, which hands the item to the
 * style. Mouse handlers keep m_bPushed and, through a short polling timer, m_bHot, and repaint on
 * each change so the style sees them. The icon object is owned here: each SetIcon or SetBitmap
 * builds a new one and deletes the old one.
 */
#include "toolkit/controls/button/XTButton.h"

#include "platform/mfc/Resource.h"
#include "platform/mfc/WndMessages.h"
#include "platform/win/ResourceImage.h"
#include "toolkit/commandbars/services/XTPImageManagerIcon.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "toolkit/controls/common/XTGlobalData.h"
#include "toolkit/controls/common/XTMemDC.h"

namespace {
// Polls the pointer every 10 ms while hover is tracked, since the code here notices the pointer
// leaving only through this poll.
constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT kHoverElapse = 10;

bool IsLeadByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    // Bytes 0x81 through 0xFE count as the first byte of a double-byte character.
    return b >= 0x81 && b <= 0xFE;
}
} // namespace

IMPLEMENT_DYNAMIC(CXTButton, CButton)

BEGIN_MESSAGE_MAP(CXTButton, CButton)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CXTButton::CXTButton() : CXTThemeManagerStyleHost(RUNTIME_CLASS(CXTButtonThemeFactory)) {}

CXTButton::~CXTButton()
{
    // Generated images are cleared before the object is deleted, and the pointer is nulled
    // afterwards.
    if (m_pIcon) {
        m_pIcon->ClearGeneratedIcons();
        delete m_pIcon;
        m_pIcon = nullptr;
    }
}

CString CXTButton::StripMnemonics(const CString& strText)
{
    CString result;
    const int length = strText.GetLength();
    for (int i = 0; i < length; ++i) {
        const char c = strText[i];
        // The byte after a lead byte is copied without being examined, so it is never taken for an
        // '&'.
        if (IsLeadByte(c) && i + 1 < length) {
            result += c;
            result += strText[++i];
        } else if (c == '&' && i + 1 < length && strText[i + 1] == '&') {
            result += "&&";
            ++i;
        } else if (c != '&' || i + 1 == length) {
            result += c;
        }
    }
    return result;
}

CString CXTButton::GetButtonText(BOOL bStripMnemonic)
{
    CString text;
    // Without a window the text is empty.
    if (m_hWnd)
        GetWindowText(text);
    return bStripMnemonic ? StripMnemonics(text) : text;
}

void CXTButton::Repaint()
{
    if (m_hWnd) {
        // Invalidates without erasing, then paints at once so a state change shows before the
        // handler returns.
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CXTButton::ReplaceIcon(CXTPImageManagerIcon* pIcon)
{
    // Takes ownership of pIcon; the previous object is deleted.
    delete m_pIcon;
    m_pIcon = pIcon;
}

BOOL CXTButton::SetIcon(CSize size, HICON hIcon, HICON hIconHot, BOOL bRedraw)
{
    // A zero or negative size takes the icon's own extent.
    if (size.cx <= 0 || size.cy <= 0)
        size = CXTPImageManagerIcon::GetExtent(hIcon);
    m_sizeImage = size;
    auto* icon = new CXTPImageManagerIcon(0, size.cx, size.cy);
    icon->SetIcon(CXTPImageManagerIconHandle(hIcon));
    if (hIconHot)
        icon->SetHotIcon(CXTPImageManagerIconHandle(hIconHot));
    ReplaceIcon(icon);
    if (m_hWnd && bRedraw)
        Repaint();
    // Always TRUE, because this overload has no failure path.
    return TRUE;
}

BOOL CXTButton::SetIcon(CSize size, UINT nID, UINT nHotID, BOOL bRedraw)
{
    // The old image's generated icons are cleared even if loading below fails, while the old
    // object itself stays.
    ClearGeneratedIcons();
    auto load = [&](UINT id) {
        LPCTSTR name = MAKEINTRESOURCEA(id);
        // Loads at the requested size from the module that holds the icon group.
        return static_cast<HICON>(::LoadImageA(AfxFindResourceHandle(name, RT_GROUP_ICON), name, IMAGE_ICON,
                                               size.cx, size.cy, 0));
    };
    HICON hIcon = load(nID);
    if (!hIcon)
        return FALSE;
    HICON hHot = nullptr;
    if (nHotID) {
        hHot = load(nHotID);
        // A missing hot icon fails the whole call; the normal icon is destroyed, and the old image
        // stays in place.
        if (!hHot) {
            ::DestroyIcon(hIcon);
            return FALSE;
        }
    }
    SetIcon(size, hIcon, hHot, bRedraw);
    // The image object keeps copies.
    ::DestroyIcon(hIcon);
    if (hHot)
        ::DestroyIcon(hHot);
    return TRUE;
}

BOOL CXTButton::SetIcon(CSize size, WORD nID, WORD nHotID, BOOL bRedraw)
{
    // Widens the WORD IDs and calls the UINT overload.
    return SetIcon(size, static_cast<UINT>(nID), static_cast<UINT>(nHotID), bRedraw);
}

BOOL CXTButton::SetBitmap(CSize size, UINT nID, BOOL bRedraw)
{
    ClearGeneratedIcons();
    // A plain bitmap is converted to an icon and sent through the HICON overload; an alpha bitmap
    // is attached to an icon handle without conversion.
    if (!CXTPImageManagerIcon::IsAlphaBitmapResource(nID)) {
        LPCTSTR name = MAKEINTRESOURCEA(nID);
        HBITMAP hBitmap = ::LoadBitmapA(AfxFindResourceHandle(name, RT_BITMAP), name);
        if (!hBitmap)
            return FALSE;
        HICON hIcon = XTCreateIconFromBitmap(hBitmap);
        ::DeleteObject(hBitmap);
        if (!hIcon)
            return FALSE;
        SetIcon(size, hIcon, nullptr, bRedraw);
        ::DestroyIcon(hIcon);
        return TRUE;
    }
    HBITMAP hBitmap = CXTPImageManagerIcon::LoadAlphaBitmap(nID);
    if (!hBitmap)
        return FALSE;
    CXTPImageManagerIconHandle handle;
    handle.Attach(hBitmap);
    const CSize extent = handle.GetExtent();
    // The icon object is built at the bitmap's extent, while the layout size uses the given size
    // when both parts are positive.
    m_sizeImage = (size.cx <= 0 || size.cy <= 0) ? extent : size;
    auto* icon = new CXTPImageManagerIcon(0, extent.cx, extent.cy);
    icon->SetIcon(handle);
    ReplaceIcon(icon);
    if (m_hWnd && bRedraw)
        Repaint();
    return TRUE;
}

BOOL CXTButton::SetTextAndImagePos(CPoint ptImage, CPoint ptText, BOOL bRedraw)
{
    m_ptImage = ptImage;
    m_ptText = ptText;
    // From now on the styles use these points instead of computing them.
    m_bUserPosition = TRUE;
    if (m_hWnd && bRedraw)
        Repaint();
    return TRUE;
}

DWORD CXTButton::SetXButtonStyle(DWORD dwxStyle, BOOL bRedraw)
{
    const DWORD old = m_dwxStyle;
    m_dwxStyle = dwxStyle;
    // The XP flat bit is tested first, so it wins when both bits are set; each call builds a fresh
    // style object, so colours set on the previous one are lost.
    if (dwxStyle & BS_XT_XPFLAT)
        CXTThemeManagerStyleHost::SetTheme(new CXTButtonThemeOfficeXP(FALSE));
    else if (dwxStyle & BS_XT_FLAT)
        CXTThemeManagerStyleHost::SetTheme(new CXTButtonTheme());
    else
        CXTThemeManagerStyleHost::SetTheme(static_cast<CXTThemeManagerStyle*>(nullptr));
    if (m_hWnd && bRedraw)
        Repaint();
    return old;
}

void CXTButton::OnThemeChanged()
{
    if (m_hWnd)
        Invalidate(FALSE);
}

void CXTButton::SetColors(COLORREF clrFace, COLORREF clrLight, COLORREF clrShadow, COLORREF clrText)
{
    // The colour setters change only the current style object; with no style they do nothing.
    if (CXTButtonTheme* theme = GetButtonTheme())
        theme->SetColors(clrFace, clrLight, clrShadow, clrText);
}

void CXTButton::SetColorFace(COLORREF clr)
{
    if (CXTButtonTheme* theme = GetButtonTheme())
        theme->SetColorFace(clr);
}

COLORREF CXTButton::GetColorFace()
{
    if (CXTButtonTheme* theme = GetButtonTheme())
        return theme->GetColorFace();
    // Falls back to the system face colour when there is no style.
    return XTGetGlobalData()->clr3DFace;
}

void CXTButton::SetColorLight(COLORREF clr)
{
    if (CXTButtonTheme* theme = GetButtonTheme())
        theme->SetColorLight(clr);
}

void CXTButton::SetColorShadow(COLORREF clr)
{
    if (CXTButtonTheme* theme = GetButtonTheme())
        theme->SetColorShadow(clr);
}

void CXTButton::SetColorText(COLORREF clr)
{
    if (CXTButtonTheme* theme = GetButtonTheme())
        theme->SetColorText(clr);
}

void CXTButton::SetXPColors(COLORREF clrBorder, COLORREF clrHotFace, COLORREF clrPushedFace)
{
    CXTButtonTheme* theme = GetButtonTheme();
    // The ID check shuts out CXTButtonThemeOffice2003, even though it derives from the XP class.
    if (!theme || theme->GetThemeID() != xtThemeOfficeXP)
        return;
    auto* xp = dynamic_cast<CXTButtonThemeOfficeXP*>(theme);
    if (!xp)
        return;
    // The border colour goes into both light and shadow; the XP frame is drawn with m_crLight.
    xp->m_crLight.SetCustomValue(clrBorder);
    xp->m_crShadow.SetCustomValue(clrBorder);
    xp->m_crHotFace.SetCustomValue(clrHotFace);
    xp->m_crPushedFace.SetCustomValue(clrPushedFace);
}

void CXTButton::ToggleShowImage()
{
    if (CXTButtonTheme* theme = GetButtonTheme()) {
        theme->SetShowImage(!theme->GetShowImage());
        Repaint();
    }
}

CFont* CXTButton::SetFont(CFont* pFont)
{
    CFont* old = GetFont();
    // A null font sends a null handle; the TRUE lParam asks for a redraw.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), TRUE);
    return old;
}

void CXTButton::ClearGeneratedIcons()
{
    if (m_pIcon)
        m_pIcon->ClearGeneratedIcons();
}

CSize CXTButton::GetImageSize()
{
    CXTButtonTheme* theme = GetButtonTheme();
    // Also zero when there is no style at all.
    return theme && theme->GetShowImage() ? m_sizeImage : CSize(0, 0);
}

CPoint CXTButton::GetImagePoint()
{
    CXTButtonTheme* theme = GetButtonTheme();
    // Same rule as GetImageSize, so user positions are ignored while images are hidden.
    return theme && theme->GetShowImage() ? m_ptImage : CPoint(0, 0);
}

CPoint CXTButton::GetTextPoint()
{
    CXTButtonTheme* theme = GetButtonTheme();
    return theme && theme->GetShowImage() ? m_ptText : CPoint(0, 0);
}

void CXTButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // With no style, nothing is drawn.
    if (CXTButtonTheme* theme = GetButtonTheme())
        theme->DrawButton(lpDrawItemStruct, this);
}

void CXTButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // Subclassed windows, such as dialog controls, get BS_OWNERDRAW here; created windows get it
    // in OnCreate.
    ModifyStyle(0, BS_OWNERDRAW);
}

int CXTButton::OnCreate(LPCREATESTRUCT)
{
    // The native create runs first, then the style bit is added to the new window.
    const int result = static_cast<int>(Default());
    ModifyStyle(0, BS_OWNERDRAW);
    return result;
}

void CXTButton::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // Filled with the button face before the native paint, so any area the style leaves alone
    // shows that colour.
    CXTMemDC memDC(&dc, rc, ::GetSysColor(COLOR_BTNFACE));
    // The native button paints the owner-drawn face through DrawItem.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memDC.IsValid() ? memDC.m_hDC : dc.m_hDC), 0);
}

void CXTButton::OnMouseMove(UINT, CPoint)
{
    CXTButtonTheme* theme = GetButtonTheme();
    // SetTimer with the same ID replaces the running timer, so each move restarts the poll;
    // CheckHover also runs at once, so the hot look needs no first tick.
    if (theme && theme->NeedsHover(this)) {
        SetTimer(kHoverTimer, kHoverElapse);
        CheckHover();
    }
    Default();
}

void CXTButton::CheckHover()
{
    CPoint pt;
    ::GetCursorPos(&pt);
    CRect rc;
    GetWindowRect(&rc);
    // Inside and not pushed: the hot look is drawn once, and m_bHoverDrawn stops later ticks from
    // repainting.
    if (rc.PtInRect(pt) && !m_bPushed) {
        CXTButtonTheme* theme = GetButtonTheme();
        if (!theme || !theme->NeedsHover(this) || m_bHoverDrawn)
            return;
        m_bHot = TRUE;
        Repaint();
        m_bHoverDrawn = TRUE;
        return;
    }
    // Outside or pushed: the poll stops and the hot state clears, with a repaint only if the hot
    // look was drawn; the next mouse move starts the poll again.
    KillTimer(kHoverTimer);
    m_bHot = FALSE;
    if (m_bHoverDrawn)
        Repaint();
    m_bHoverDrawn = FALSE;
}

void CXTButton::OnTimer(UINT_PTR nIDEvent)
{
    // Other timers go to the default handler.
    if (nIDEvent == kHoverTimer)
        CheckHover();
    else
        Default();
}

void CXTButton::OnLButtonDown(UINT, CPoint)
{
    // Only a change of state repaints.
    if (!m_bPushed) {
        m_bPushed = TRUE;
        Repaint();
    }
    Default();
}

void CXTButton::OnLButtonUp(UINT, CPoint)
{
    if (m_bPushed) {
        m_bPushed = FALSE;
        Repaint();
    }
    Default();
}

void CXTButton::OnLButtonDblClk(UINT nFlags, CPoint)
{
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    // The double click is resent as a press, so the pushed look appears as it does for a first
    // click.
    SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(pt.x, pt.y));
    Default();
}

void CXTButton::OnSysColorChange()
{
    // The native handler runs first, then the style reloads its colours.
    Default();
    if (CXTButtonTheme* theme = GetButtonTheme())
        theme->RefreshMetrics();
}
