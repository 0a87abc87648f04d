// The five looks of the main window and the key that keeps the chosen one.
#include "app/GnomePaintManager.h"
#include "app/MainFrm.h"
#include "app/ComposeView.h"
#include "app/MiscView.h"
#include "app/MsgListView.h"

#include "core/services/Config.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/controls/caption/XTCaption.h"
#include "toolkit/controls/caption/XTCaptionTheme.h"
#include "toolkit/controls/statusbar/XTStatusBar.h"
#include "toolkit/controls/common/XTThemeManager.h"

#include <array>
#include <new>

namespace {

// Stored names of key 0.
constexpr const char* kStyleDefault = "default";
// Each stored name belongs to one style command. ApplyStoredStyle compares the key against four of
// them, and any other value, "default" included, gets the default look.
constexpr const char* kStyleOfficeXP = "Office XP";
constexpr const char* kStyleOffice2003 = "Office 2003";
constexpr const char* kStyleOffice2000 = "Office 2000";
constexpr const char* kStyleGnome = "Gnome";

// These are the nStyle values of ApplyStyleSteps. ApplyStyle also passes the same number to
// CXTPPaintManager::SetTheme as the paint theme.
constexpr int kStyleXP = 0;
constexpr int kStyle2000 = 1;
constexpr int kStyle2003 = 2;

// Checks the item only when the stored key equals this name. The five names differ, so at most one
// style item is checked at a time.
void SetCheckForStyle(CCmdUI* pCmdUI, const char* lpszStored)
{
    pCmdUI->SetCheck(GetConfig(CFG_STYLE_CUR_STYLE) == lpszStored);
}

} // namespace

// Faded icons stay as the theme set them.
void CMainFrame::SetIconOptions(CXTPPaintManager* pManager)
{
    // Nothing to set without a manager.
    if (!pManager)
        return;
    pManager->GetIconsInfo()->bUseDisabledIcons = TRUE;
    pManager->GetIconsInfo()->bIconsWithShadow = FALSE;
}

// Uses one number for both the paint theme and the caption, tab and status-bar style. The default
// and Gnome looks need different pairs, so they call ApplyStyleSteps or InstallGnomeStyle
// directly.
void CMainFrame::ApplyStyle(int nStyle)
{
    ApplyStyleSteps(nStyle, nStyle);
}

// The paint theme goes first, then caption buttons, toolkit and tab theme, status bar and caption
// themes. A single RedrawStyle at the end repaints everything once.
void CMainFrame::ApplyStyleSteps(int nPaintTheme, int nStyle)
{
    SetIconOptions(CXTPPaintManager::SetTheme(nPaintTheme));

    // The frame's caption, then the other-information and compose captions
    // (null before the panes exist).
    const std::array<CXTCaption*, 3> captions{&m_wndCaption, m_pMiscView ? &m_pMiscView->m_wndCaption : nullptr,
                                              m_pComposeView ? &m_pComposeView->m_wndCaption : nullptr};
    // Pane captions are skipped while their view does not exist yet.
    for (CXTCaption* pCaption : captions) {
        if (!pCaption)
            continue;
        CXTCaptionButton& button = pCaption->GetCaptionButton();
        // Clears bits 0x01 and 0x40 and keeps every other bit. The next line sets exactly one of
        // them: 0x01 for the 2000 style, 0x40 for XP and 2003.
        DWORD bits = button.GetXButtonStyle() & ~DWORD(0x41);
        bits |= nStyle == kStyle2000 ? 0x01 : 0x40;
        button.SetXButtonStyle(bits, FALSE);
    }

    // Only the 2003 style gets the Office 2003 toolkit theme. For example, nStyle 1 (2000) gets
    // xtThemeOfficeXP, like XP.
    const int nTheme = nStyle == kStyle2003 ? xtThemeOffice2003 : xtThemeOfficeXP;
    XTGetThemeManager()->SetTheme(nTheme);
    if (m_pListView)
        m_pListView->m_wndTab.SetTheme(nTheme);

    // Themed paint is on for XP and 2000 and off for 2003. If the status bar is not a
    // CXTStatusBar, the cast yields null and this step is skipped.
    if (auto* pStatusBar = dynamic_cast<CXTStatusBar*>(&m_wndStatusBar))
        pStatusBar->EnableThemedPaint(nStyle != kStyle2003);

    // The frame caption always takes the theme number. For 2003 the two pane captions instead get
    // a new Office 2003 caption theme object; if that allocation fails, the caption keeps its
    // theme.
    if (captions[0])
        captions[0]->SetTheme(nTheme);
    for (size_t i = 1; i < captions.size(); ++i) {
        if (!captions[i])
            continue;
        if (nStyle != kStyle2003)
            captions[i]->SetTheme(nTheme);
        else if (auto* pTheme = new (std::nothrow) CXTCaptionThemeOffice2003(FALSE))
            captions[i]->SetTheme(pTheme);
    }
    RedrawStyle();
}

// Replaces only the paint manager. Captions, tabs and the status bar keep what the previous look
// set. With bRedraw FALSE, the icon options are not set on the new manager and nothing is redrawn.
void CMainFrame::InstallGnomeStyle(BOOL bRedraw)
{
    auto* pManager = new (std::nothrow) CGnomePaintManager;
    if (!pManager)
        return; // the look in force stays
    CXTPPaintManager::SetCustomTheme(pManager);
    if (!bRedraw)
        return;
    SetIconOptions(pManager);
    RedrawStyle();
}

void CMainFrame::RedrawStyle()
{
    // Before the frame window exists, only the command bars, if present, are redrawn.
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (GetCommandBars())
        GetCommandBars()->RedrawCommandBars();
}

// Maps the stored key back onto a look without writing the key again.
void CMainFrame::ApplyStoredStyle()
{
    const CString strStyle = GetConfig(CFG_STYLE_CUR_STYLE);
    if (strStyle == kStyleOffice2003)
        ApplyStyle(kStyle2003);
    else if (strStyle == kStyleOfficeXP)
        ApplyStyle(kStyleXP);
    else if (strStyle == kStyleOffice2000)
        ApplyStyle(kStyle2000);
    else if (strStyle == kStyleGnome) {
        // What a switch from a fresh start's look leaves under the Gnome bars.
        ApplyStyleSteps(xtpThemeOfficeXP, kStyleXP);
        // FALSE leaves the new manager's icon options unset, unlike OnStyleGnome. The options set
        // above went to the XP manager.
        InstallGnomeStyle(FALSE);
    }
    else
        ApplyStyleSteps(xtpThemeDefault, kStyleXP);
}

// Each style handler applies its look first and then stores its name. This uses the same steps
// ApplyStoredStyle takes for an unknown key.
void CMainFrame::OnStyleDefault()
{
    ApplyStyleSteps(xtpThemeDefault, kStyleXP);
    SetConfig(CFG_STYLE_CUR_STYLE, kStyleDefault);
}

void CMainFrame::OnStyleOfficeXP()
{
    ApplyStyle(kStyleXP);
    SetConfig(CFG_STYLE_CUR_STYLE, kStyleOfficeXP);
}

void CMainFrame::OnStyleOffice2003()
{
    ApplyStyle(kStyle2003);
    SetConfig(CFG_STYLE_CUR_STYLE, kStyleOffice2003);
}

void CMainFrame::OnStyleOffice2000()
{
    ApplyStyle(kStyle2000);
    SetConfig(CFG_STYLE_CUR_STYLE, kStyleOffice2000);
}

// Captions, tab and status bar keep whatever the previous look left.
void CMainFrame::OnStyleGnome()
{
    InstallGnomeStyle(TRUE);
    SetConfig(CFG_STYLE_CUR_STYLE, kStyleGnome);
}

void CMainFrame::OnUpdateStyleDefault(CCmdUI* pCmdUI) { SetCheckForStyle(pCmdUI, kStyleDefault); }
void CMainFrame::OnUpdateStyleOfficeXP(CCmdUI* pCmdUI) { SetCheckForStyle(pCmdUI, kStyleOfficeXP); }
void CMainFrame::OnUpdateStyleOffice2003(CCmdUI* pCmdUI) { SetCheckForStyle(pCmdUI, kStyleOffice2003); }
void CMainFrame::OnUpdateStyleOffice2000(CCmdUI* pCmdUI) { SetCheckForStyle(pCmdUI, kStyleOffice2000); }
void CMainFrame::OnUpdateStyleGnome(CCmdUI* pCmdUI) { SetCheckForStyle(pCmdUI, kStyleGnome); }
