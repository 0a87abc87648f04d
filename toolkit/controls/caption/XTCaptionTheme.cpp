/*
 * Draws the caption bar and its button for each toolkit theme. CXTCaptionThemeFactory builds the
 * gradient theme for xtThemeOffice2003 and the classic theme for any other number. Each caption
 * theme then creates the matching button theme. Every button theme routes DrawButtonText through
 * DrawCaptionButtonText, which draws the caption's own text when the caption lacks the
 * close-button style. The two Office-derived button themes also share one hot-text colour rule and
 * one hot or pressed face.
 */
#include "toolkit/controls/caption/XTCaptionTheme.h"

#include "platform/mfc/Dc.h"
#include "toolkit/controls/caption/XTCaption.h"
#include "toolkit/controls/common/XTDrawHelpers.h"

#include <algorithm>

namespace {

// Reads the shared colour manager. An index above the last colour index comes back as the RGB
// value itself.
COLORREF Color(int nIndex)
{
    return XTGetColorManager()->GetColor(nIndex);
}

BOOL IsTextButton(CXTCaption* pCaption)
{
    // Text-button mode means any caption without CPWS_EX_CLOSEBUTTON. A null caption counts as not
    // in that mode, so the base text drawing is used.
    return pCaption && !(pCaption->GetCaptionStyle() & CPWS_EX_CLOSEBUTTON);
}

// In text-button mode the button shows the caption's text, never offset.
void DrawCaptionButtonText(CXTButtonTheme* pTheme, CXTCaption* pCaption, CDC* pDC, UINT nState, CRect rcItem,
                           CXTButton* pButton)
{
    if (!IsTextButton(pCaption)) {
        // The qualified call skips the virtual dispatch. Without it, the overriding DrawButtonText
        // would call back into this function without end.
        pTheme->CXTButtonTheme::DrawButtonText(pDC, nState, rcItem, pButton);
        return;
    }
    const CString& text = pCaption->GetCaptionText();
    if (text.IsEmpty())
        return;
    CXTFontSelector font(pDC, pTheme->GetFont(pButton));
    // GetTextColor is virtual, so the Office themes' hot colour applies here.
    pDC->SetTextColor(pTheme->GetTextColor(nState, pButton));
    pDC->DrawText(text, &rcItem, XT_CAPTION_TEXT_FORMAT);
}

COLORREF CaptionButtonTextColor(UINT nState, CXTButton* pButton, COLORREF clrHot, COLORREF clrText)
{
    // Disabled wins over hot and pressed.
    if (nState & ODS_DISABLED)
        return Color(COLOR_GRAYTEXT);
    if (pButton->IsHot() || CXTButtonTheme::IsPressedLook(nState, pButton))
        return clrHot;
    return clrText;
}

// The hot and pressed looks of the Office caption buttons; FALSE when the
// button is idle and the caller draws its own face.
BOOL DrawCaptionButtonHot(CDC* pDC, const CRect& rc, UINT nState, CXTButton* pButton)
{
    const BOOL pressed = CXTButtonTheme::IsPressedLook(nState, pButton);
    if (!pressed && !pButton->IsHot())
        return FALSE;
    // Pressed fills with colour 33 and hot with 31, and both are outlined in 32, all taken from
    // the colour manager's table.
    pDC->FillSolidRect(rc, Color(pressed ? 33 : 31));
    pDC->Draw3dRect(rc, Color(32), Color(32));
    return TRUE;
}

} // namespace

IMPLEMENT_DYNCREATE(CXTCaptionThemeFactory, CXTThemeManagerStyleFactory)

CXTThemeManagerStyle* CXTCaptionThemeFactory::CreateTheme(int nTheme)
{
    CXTThemeManagerStyle* style = nullptr;
    // Any other theme number, the default included, gets the classic theme. m_nTheme still records
    // the number that was asked for.
    if (nTheme == xtThemeOffice2003)
        style = new CXTCaptionThemeOffice2003(TRUE);
    else
        style = new CXTCaptionTheme();
    style->m_nTheme = nTheme;
    return style;
}

CXTCaptionTheme::CXTCaptionTheme()
{
    // Colours are read at construction, so the theme can draw before any later refresh.
    RefreshMetrics();
}

void CXTCaptionTheme::RefreshMetrics()
{
    m_clrShadow.SetStandardValue(Color(COLOR_BTNSHADOW));
    m_clrHighlight.SetStandardValue(Color(COLOR_BTNHIGHLIGHT));
}

void CXTCaptionTheme::DrawCaptionBackground(CDC* pDC, CXTCaption* pCaption, CRect rc)
{
    pDC->SetBkMode(TRANSPARENT);
    // The whole rectangle first takes the border colour. An edge style then draws one ring
    // (raised) or two rings (groove) of 1-pixel 3D lines over it.
    pDC->FillSolidRect(rc, pCaption->GetBorderColor());
    const DWORD style = pCaption->GetCaptionStyle();
    const int border = pCaption->GetBorder();
    if (style & CPWS_EX_GROOVE_EDGE) {
        pDC->Draw3dRect(rc, m_clrShadow, m_clrHighlight);
        rc.DeflateRect(1, 1);
        pDC->Draw3dRect(rc, m_clrHighlight, m_clrShadow);
        // Only a caption without a border takes off an extra pixel for the rings. With a border,
        // the rings are drawn inside the border band.
        if (border == 0)
            rc.DeflateRect(1, 1);
    } else if (style & CPWS_EX_RAISED_EDGE) {
        pDC->Draw3dRect(rc, m_clrHighlight, m_clrShadow);
        if (border == 0)
            rc.DeflateRect(1, 1);
    }
    // Example: groove style, border 3, rc 0..100 x 0..20. The rings sit at 0 and 1, rc shrinks to
    // 1..99 x 1..19 and then to 4..96 x 4..16 for the background. With border 0 the background is
    // 2..98 x 2..18.
    rc.DeflateRect(border, border);
    pDC->FillSolidRect(rc, pCaption->GetBackgroundColor());
}

void CXTCaptionTheme::DrawCaptionText(CDC* pDC, CXTCaption* pCaption)
{
    const CString& text = pCaption->GetCaptionText();
    if (text.IsEmpty())
        return;
    CXTFontSelector font(pDC, pCaption->GetFont());
    CRect rc = pCaption->GetTextRect();
    pDC->SetTextColor(pCaption->GetTextColor());
    pDC->DrawText(text, &rc, XT_CAPTION_TEXT_FORMAT);
}

void CXTCaptionTheme::DrawCaptionIcon(CDC* pDC, CXTCaption* pCaption, CRect rc)
{
    HICON icon = pCaption->GetCaptionIcon();
    if (!icon)
        return;
    const CSize size = pCaption->GetIconSize();
    const int border = pCaption->GetBorder();
    // The icon is right-aligned 2 pixels inside the border, clamped at the left border, and
    // centred in rc's height. For right 100, border 2, a 16x16 icon and height 20: x = 100 - 2 -
    // 16 - 2 = 80 and y = 2.
    const int x = std::max(static_cast<int>(rc.right - border - size.cx - 2), border);
    const int y = (rc.Height() - size.cy) / 2;
    // An icon that would reach the right border, as happens once x is clamped, is not drawn at
    // all.
    if (x + size.cx >= rc.right - border)
        return;
    ::DrawIconEx(pDC->m_hDC, x, y, icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
}

CXTButtonTheme* CXTCaptionTheme::CreateButtonTheme(CXTCaption* pCaption)
{
    // Only xtThemeDefault keeps the classic button; every other number gets the OfficeXP button.
    // The Office2003 caption theme overrides this method.
    if (GetThemeID() == xtThemeDefault)
        return new CXTCaptionButtonTheme(pCaption);
    return new CXTCaptionButtonThemeOfficeXP(pCaption);
}

CXTCaptionThemeOffice2003::CXTCaptionThemeOffice2003(BOOL bGradient) : m_bGradient(bGradient)
{
    // Set here as well, so an instance not made by the factory still carries its number.
    m_nTheme = xtThemeOffice2003;
}

void CXTCaptionThemeOffice2003::DrawCaptionBackground(CDC* pDC, CXTCaption*, CRect rc)
{
    pDC->SetBkMode(TRANSPARENT);
    CXTColorManager* colors = XTGetColorManager();
    // The caption argument is unused: the look depends only on m_bGradient and the colour
    // manager's gradients.
    XTDrawHelper().GradientFill(pDC, rc, m_bGradient ? colors->m_grcGradient1 : colors->m_grcGradient4, FALSE);
    const COLORREF line = Color(54);
    if (m_bGradient)
        pDC->Draw3dRect(rc, line, line);
    else
        pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, line);
}

CXTButtonTheme* CXTCaptionThemeOffice2003::CreateButtonTheme(CXTCaption* pCaption)
{
    return new CXTCaptionButtonThemeOffice2003(pCaption, m_bGradient);
}

CXTCaptionButtonTheme::CXTCaptionButtonTheme(CXTCaption* pCaption) : m_pCaption(pCaption)
{
    // Turns off the base theme's shift of the text while pressed.
    m_bOffsetHiliteText = FALSE;
}

void CXTCaptionButtonTheme::DrawButtonText(CDC* pDC, UINT nState, CRect rcItem, CXTButton* pButton)
{
    DrawCaptionButtonText(this, m_pCaption, pDC, nState, rcItem, pButton);
}

template <class TBase>
CXTCaptionButtonThemeOfficeT<TBase>::CXTCaptionButtonThemeOfficeT(CXTCaption* pCaption) : m_pCaption(pCaption)
{
    // this-> is needed because unqualified lookup in a template does not search a dependent base.
    this->m_bOffsetHiliteText = FALSE;
    this->m_bFadedIcon = FALSE;
    this->m_bShadowIcon = FALSE;
}

template <class TBase>
COLORREF CXTCaptionButtonThemeOfficeT<TBase>::GetTextColor(UINT nState, CXTButton* pButton)
{
    return CaptionButtonTextColor(nState, pButton, this->m_crHotText, this->m_crText);
}

template <class TBase>
void CXTCaptionButtonThemeOfficeT<TBase>::DrawButtonText(CDC* pDC, UINT nState, CRect rcItem, CXTButton* pButton)
{
    DrawCaptionButtonText(this, m_pCaption, pDC, nState, rcItem, pButton);
}

// The template's members are defined only in this file, so the two bases the derived classes use
// are instantiated here.
template class CXTCaptionButtonThemeOfficeT<CXTButtonThemeOfficeXP>;
template class CXTCaptionButtonThemeOfficeT<CXTButtonThemeOffice2003>;

CXTCaptionButtonThemeOfficeXP::CXTCaptionButtonThemeOfficeXP(CXTCaption* pCaption)
    : CXTCaptionButtonThemeOfficeT(pCaption)
{
}

void CXTCaptionButtonThemeOfficeXP::DrawFrame(DRAWITEMSTRUCT* lpDIS, CXTButton* pButton)
{
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    const CRect rc(lpDIS->rcItem);
    // The hot and pressed looks come from the shared helper; only the idle face differs between
    // the themes.
    if (DrawCaptionButtonHot(pDC, rc, lpDIS->itemState, pButton))
        return;
    pDC->FillSolidRect(rc, m_crFace);
    // A framed idle button adds a shadow-coloured outline.
    if (m_bFramed)
        pDC->Draw3dRect(rc, m_crShadow, m_crShadow);
}

CXTCaptionButtonThemeOffice2003::CXTCaptionButtonThemeOffice2003(CXTCaption* pCaption, BOOL bGradient)
    : CXTCaptionButtonThemeOfficeT(pCaption), m_bGradient(bGradient)
{
}

void CXTCaptionButtonThemeOffice2003::DrawFrame(DRAWITEMSTRUCT* lpDIS, CXTButton* pButton)
{
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    const CRect rc(lpDIS->rcItem);
    if (DrawCaptionButtonHot(pDC, rc, lpDIS->itemState, pButton))
        return;
    CXTColorManager* colors = XTGetColorManager();
    // The idle face uses the same gradient as the caption background.
    XTDrawHelper().GradientFill(pDC, rc, m_bGradient ? colors->m_grcGradient1 : colors->m_grcGradient4, FALSE);
    if (m_bGradient)
        m_crText.SetCustomValue(Color(COLOR_WINDOW));
}
