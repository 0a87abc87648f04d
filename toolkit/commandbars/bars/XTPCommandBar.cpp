/*
 * A command bar window that owns a ref-counted CXTPControls collection and fills it from toolbar
 * resources, menus or an explicit id list. When the bar lacks its own settings, it finds its
 * owning CXTPCommandBars, paint and image managers, site and command target by walking up
 * GetParentCommandBar to the root. It paints the visible controls through the paint manager,
 * routes mouse, help and tooltip hits to the control under the point, and answers accessibility
 * queries with children numbered from 1. Changes mark redraw and layout in m_dwPendingFlags.
 * OnUpdateCmdUI carries those out and then clears the flags, and while m_nLockRedraw is above zero
 * a redraw is deferred instead.
 */
#include "toolkit/commandbars/bars/XTPCommandBar.h"

#include "platform/mfc/Archive.h"

#include "platform/base/CodePage.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Capture.h"
#include "platform/win/OptionalLibrary.h"
#include "platform/controls/ToolTip.h"
#include "platform/mfc/Resource.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/state/XTPCustomizeDropSource.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/services/XTPShortcutManager.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "toolkit/controls/common/XTMemDC.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// Also gives the class the dynamic creation that Clone relies on through
// GetRuntimeClass()->CreateObject().
IMPLEMENT_SERIAL(CXTPCommandBar, CWnd, VERSIONABLE_SCHEMA | 8)

// The default message of the status bar.
#ifndef AFX_IDS_IDLEMESSAGE
#define AFX_IDS_IDLEMESSAGE 0xE001
#endif

// Accessibility answers.
#define XTP_ROLE_SYSTEM_MENUITEM 12
#define XTP_STATE_SYSTEM_SELECTED 0x2
#define XTP_STATE_SYSTEM_FOCUSED 0x4
#define XTP_STATE_SYSTEM_FOCUSABLE 0x100000
#define XTP_STATE_SYSTEM_SELECTABLE 0x200000

namespace {

typedef void(WINAPI* PFNNOTIFYWINEVENT)(DWORD event, HWND hwnd, LONG idObject, LONG idChild);

// Looked up once: systems without it send no accessibility events.
PFNNOTIFYWINEVENT NotifyWinEventProc()
{
    // The static local runs GetProcAddress once, and the result stays null where user32 has no
    // NotifyWinEvent.
    static const PFNNOTIFYWINEVENT pfn = reinterpret_cast<PFNNOTIFYWINEVENT>(
        reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleA("USER32"), "NotifyWinEvent")));
    return pfn;
}

// EVENT_OBJECT_FOCUS and OBJID_MENU from the Win32 accessibility API.
constexpr DWORD kEventObjectFocus = 0x8005;
constexpr LONG kObjIdMenu = -3;

} // namespace

// Child ids start at 1 because 0 names the bar itself, so control index 0 is reported as child 1.
// Nothing is sent before the window exists.
void CXTPCommandBar::NotifyKeyboardFocus(int nIndex)
{
    if (m_hWnd)
        if (PFNNOTIFYWINEVENT pfn = NotifyWinEventProc())
            pfn(kEventObjectFocus, m_hWnd, kObjIdMenu, nIndex + 1);
}

BEGIN_MESSAGE_MAP(CXTPCommandBar, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
ON_WM_NCMOUSEMOVE()
ON_MESSAGE(WM_PRINT, OnPrint)
ON_MESSAGE(WM_PRINTCLIENT, OnPrint)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_NCHITTEST()
ON_WM_NCLBUTTONDOWN()
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
ON_MESSAGE(WM_GETOBJECT, OnGetObject)
END_MESSAGE_MAP()

CXTPCommandBar::CXTPCommandBar()
{
    // Does the one-time lookup of NotifyWinEvent as soon as a bar is built.
    NotifyWinEventProc();
    m_rcMarker.SetRectEmpty();
    // The bar holds one reference to its collection. The destructor and SetControls give it back
    // with InternalRelease.
    m_pControls = new CXTPControls;
    m_pControls->SetParent(this);
}

CXTPCommandBar::~CXTPCommandBar()
{
    // The window goes while the object is still a bar.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
    // Leaves tracking mode, drops hooks and clears the mouse manager's selected bar, so none of
    // them keeps a pointer to this object.
    if (m_bTracking)
        SetTrackingMode(0, TRUE, FALSE);
    XTPHookManager()->RemoveAll(this);
    if (XTPMouseManager()->GetSelectedBar() == this)
        XTPMouseManager()->SetSelectedBar(nullptr);
    if (m_pControls) {
        // The collection is detached before the release, so it is no longer parented to this bar.
        m_pControls->SetParent(nullptr);
        m_pControls->InternalRelease();
        m_pControls = nullptr;
    }
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
}

BOOL CXTPCommandBar::LoadToolBar(UINT nIDResource, BOOL bLoadIcons)
{
    // The controls are removed first, so a resource that fails to load leaves the bar empty.
    m_pControls->RemoveAll();
    LPCTSTR lpszName = MAKEINTRESOURCEA(nIDResource);
    HINSTANCE hInst = AfxFindResourceHandle(lpszName, RT_TOOLBAR);
    HRSRC hRsrc = ::FindResourceA(hInst, lpszName, RT_TOOLBAR);
    if (!hRsrc)
        return FALSE;
    HGLOBAL hGlobal = ::LoadResource(hInst, hRsrc);
    const auto* pData = hGlobal ? static_cast<const WORD*>(::LockResource(hGlobal)) : nullptr;
    const DWORD nSize = ::SizeofResource(hInst, hRsrc);
    // Version, bitmap width and height, item count, then one id per item.
    if (!pData || nSize < 4 * sizeof(WORD))
        return FALSE;
    // For example, words {1, 16, 15, 3, ID_A, 0, ID_B} give a count of 3, need (4 + 3) * 2 = 14
    // bytes, and pass the ids ID_A, 0, ID_B on to SetButtons.
    const int nCount = pData[3];
    if (nSize < (4 + static_cast<DWORD>(nCount)) * sizeof(WORD))
        return FALSE;
    const CSize szIcon(pData[1], pData[2]);
    std::vector<UINT> ids(pData + 4, pData + 4 + nCount);
    SetButtons(ids.data(), nCount);

    BOOL bResult = TRUE;
    if (bLoadIcons) {
        CXTPImageManager* pImageManager = GetImageManager();
        if (!pImageManager || !pImageManager->SetIcons(nIDResource, ids.data(), nCount, szIcon, xtpImageNormal))
            bResult = FALSE;
        // Only an icon width other than 16 is stored on the bar. With a width of 16 the bar keeps
        // deriving its size from the options.
        if (szIcon.cx != 16)
            m_szIcons = szIcon;
    }
    return bResult;
}

// An id of 0 makes no control; it marks the next control as the start of a group. For example,
// {ID_NEW, 0, 0, ID_OPEN} gives two buttons, the second with BeginGroup, and a trailing 0 has no
// effect. Each id is first offered to the site, which may change the id, type or style, or hand
// over a ready control. The result is TRUE in every case.
BOOL CXTPCommandBar::SetButtons(const UINT* pButtons, int nCount)
{
    BOOL bGroup = FALSE;
    CWnd* pSite = GetSite();
    for (int i = 0; i < nCount; ++i) {
        int nID = static_cast<int>(pButtons[i]);
        if (nID == 0) {
            bGroup = TRUE;
            continue;
        }
        int controlType = xtpControlButton;
        int buttonStyle = xtpButtonAutomatic;
        CXTPControl* pControl = nullptr;
        if (pSite && pSite->GetSafeHwnd()) {
            CreateBarControlInfo info{nID, nullptr, TRUE, i, nullptr, this, m_strTitle, controlType, buttonStyle};
            // A nonzero reply means the site has filled info.
            if (pSite->SendMessage(WM_CREATE_BAR_CONTROL, 0, reinterpret_cast<LPARAM>(&info))) {
                nID = info.nID;
                controlType = info.controlType;
                buttonStyle = info.buttonStyle;
                pControl = info.pControl;
            }
        }
        if (!pControl) {
            pControl = m_pControls->Add(controlType, nID);
            // A control that cannot be added is skipped, and a pending group mark passes to the
            // next control.
            if (!pControl)
                continue;
            pControl->SetStyle(buttonStyle);
            m_dwPendingFlags |= XTP_PENDING_LAYOUT;
            // A popup takes its icon from its own id.
            if (controlType == xtpControlPopup)
                pControl->SetIconId(nID);
        } else {
            m_pControls->Add(pControl, nID);
        }
        if (bGroup) {
            pControl->SetBeginGroup(TRUE);
            bGroup = FALSE;
        }
    }
    return TRUE;
}

INT_PTR CXTPCommandBar::OnToolHitTest(CPoint point, TTTOOLINFOA* pTI) const
{
    // Child windows of the bar are hit-tested first. The later checks refuse a tip while another
    // bar is tracked, while tracking is locked, while a non-popup bar is in tracking mode 2, or
    // when screen tips are turned off.
    const INT_PTR nHit = CWnd::OnToolHitTest(point, pTI);
    if (nHit != -1)
        return nHit;
    CXTPMouseManager* pMouseManager = XTPMouseManager();
    if (pMouseManager->GetTrackedCount() > 0 && !pMouseManager->IsTracked(const_cast<CXTPCommandBar*>(this)))
        return -1;
    if (pMouseManager->IsTrackingLocked())
        return -1;
    if (m_barType != xtpBarTypePopup && m_bTracking == 2)
        return -1;
    CXTPCommandBars* pCommandBars = GetCommandBars();
    if (pCommandBars && !pCommandBars->GetOptions()->bToolBarScreenTips)
        return -1;

    CXTPControl* pControl = nullptr;
    // The first visible control whose rectangle holds the point wins.
    for (int i = 0; i < GetControlCount() && !pControl; ++i) {
        CXTPControl* p = GetControl(i);
        if (p->IsVisible() && p->GetRect().PtInRect(point))
            pControl = p;
    }
    if (!pControl)
        return -1;
    CRect rc = pControl->GetRect();
    int nID = pControl->GetID();
    CString strTip = pControl->GetTooltip(&point, &rc, &nID);
    if (strTip.IsEmpty())
        return -1;
    CString strShortcut;
    // With accelerator tips on, the default shortcut is added to the tip, as in "Open (Ctrl+O)".
    if (pCommandBars && pCommandBars->GetOptions()->bToolBarAccelTips &&
        XTPShortcutManager()->FindDefaultAccelerator(static_cast<UINT>(nID), strShortcut, GetFrameSite()))
        strTip += " (" + strShortcut + ")";
    if (pTI && pTI->cbSize >= 40) {
        pTI->hwnd = m_hWnd;
        pTI->rect = rc;
        pTI->uId = static_cast<UINT_PTR>(nID);
        // The framework frees the copy once the tool holds the text.
        pTI->lpszText = static_cast<LPSTR>(std::malloc(static_cast<size_t>(strTip.GetLength()) + 1));
        if (pTI->lpszText)
            std::memcpy(pTI->lpszText, static_cast<LPCTSTR>(strTip), static_cast<size_t>(strTip.GetLength()) + 1);
    }
    // A control with id 0 reports no tool.
    return nID == 0 ? -1 : nID;
}

BOOL CXTPCommandBar::Popup(CXTPControl*, BOOL)
{
    // The base bar opens no popups, so it answers FALSE.
    return FALSE;
}

// Controls -------------------------------------------------------------------

CXTPControl* CXTPCommandBar::GetControl(int nIndex) const
{
    // A bar without a collection reads as having no controls.
    return m_pControls ? m_pControls->GetAt(nIndex) : nullptr;
}

int CXTPCommandBar::GetControlCount() const
{
    return m_pControls ? m_pControls->GetCount() : 0;
}

// Takes over the caller's reference without adding one. The old collection is detached and
// released first.
void CXTPCommandBar::SetControls(CXTPControls* pControls)
{
    if (m_pControls) {
        m_pControls->SetParent(nullptr);
        m_pControls->InternalRelease();
    }
    m_pControls = pControls;
    if (m_pControls)
        m_pControls->SetParent(this);
}

void CXTPCommandBar::OnControlsChanged()
{
    // The selected and popped-up indices are reset because they may point past the end of the new
    // list.
    m_nSelected = -1;
    m_nPopuped = -1;
    m_dwPendingFlags |= XTP_PENDING_LAYOUT;
}

// Copies the settings and shares the source's owning CXTPCommandBars. The controls are duplicated,
// with their children when bRecursive is set. The paint and image managers are not copied.
void CXTPCommandBar::Copy(CXTPCommandBar* pCommandBar, BOOL bRecursive)
{
    m_barType = pCommandBar->m_barType;
    m_barPosition = pCommandBar->m_barPosition;
    m_nBarID = pCommandBar->m_nBarID;
    m_dwFlags = pCommandBar->m_dwFlags;
    m_dwStyle = pCommandBar->m_dwStyle;
    m_strTitle = pCommandBar->m_strTitle;
    m_bCustomizable = pCommandBar->m_bCustomizable;
    m_nMRUWidth = pCommandBar->m_nMRUWidth;
    m_szIcons = pCommandBar->m_szIcons;
    m_szButtons = pCommandBar->m_szButtons;
    m_pCommandBars = pCommandBar->m_pCommandBars;
    SetControls(pCommandBar->GetControls()->Duplicate(bRecursive));
}

CXTPCommandBar* CXTPCommandBar::Clone(BOOL bRecursive)
{
    // The copy is created as the same derived class as this bar, and the result is null when
    // creation fails.
    auto* pBar = static_cast<CXTPCommandBar*>(GetRuntimeClass()->CreateObject());
    if (pBar)
        pBar->Copy(this, bRecursive);
    return pBar;
}

int CXTPCommandBar::IsPointInside(CPoint pt) const
{
    CRect rc;
    GetWindowRect(&rc);
    // pt is in screen coordinates and is checked against the window rectangle, giving 1 inside and
    // 0 outside.
    return rc.PtInRect(pt) ? 1 : 0;
}

// Where the bar belongs -------------------------------------------------------

CXTPCommandBars* CXTPCommandBar::GetCommandBars() const
{
    // Returns the m_pCommandBars of the nearest bar up the chain that has one, so popups use their
    // root's collection.
    for (const CXTPCommandBar* p = this; p; p = p->GetParentCommandBar())
        if (p->m_pCommandBars)
            return p->m_pCommandBars;
    return nullptr;
}

CXTPCommandBar* CXTPCommandBar::GetRootParent() const
{
    const CXTPCommandBar* p = this;
    while (CXTPCommandBar* pParent = p->GetParentCommandBar())
        p = pParent;
    return const_cast<CXTPCommandBar*>(p);
}

CXTPPaintManager* CXTPCommandBar::GetPaintManager() const
{
    // Lookup order: this bar's own manager, then the owning CXTPCommandBars', then the root bar's,
    // then the global one. Of these, only the owning collection's answer could be null.
    if (m_pPaintManager)
        return m_pPaintManager;
    if (CXTPCommandBars* pCommandBars = GetCommandBars())
        return pCommandBars->GetPaintManager();
    if (CXTPPaintManager* pRootManager = GetRootParent()->m_pPaintManager)
        return pRootManager;
    return XTPPaintManager();
}

void CXTPCommandBar::SetPaintManager(CXTPPaintManager* pPaintManager)
{
    // Releases the old manager and takes the passed reference as it is. SetImageManager works the
    // same way.
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    m_pPaintManager = pPaintManager;
}

CXTPImageManager* CXTPCommandBar::GetImageManager() const
{
    if (m_pImageManager)
        return m_pImageManager;
    if (CXTPCommandBars* pCommandBars = GetCommandBars())
        return pCommandBars->GetImageManager();
    if (CXTPImageManager* pRootManager = GetRootParent()->m_pImageManager)
        return pRootManager;
    return XTPImageManager();
}

void CXTPCommandBar::SetImageManager(CXTPImageManager* pImageManager)
{
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pImageManager = pImageManager;
}

CWnd* CXTPCommandBar::GetSite() const
{
    // Lookup order: the owning CXTPCommandBars' site, then the root's m_pOwner, then this window's
    // owner or parent, and finally the application's main window.
    if (CXTPCommandBars* pCommandBars = GetCommandBars())
        return pCommandBars->GetSite();
    const CXTPCommandBar* pRoot = GetRootParent();
    if (pRoot->m_pOwner)
        return pRoot->m_pOwner;
    if (m_hWnd) {
        if (CWnd* pOwner = GetOwner())
            return pOwner;
        if (CWnd* pParent = GetParent())
            return pParent;
    }
    return AfxGetMainWnd();
}

CWnd* CXTPCommandBar::GetCommandTarget() const
{
    const CXTPCommandBar* pRoot = GetRootParent();
    // A command target set on the root bar overrides the site.
    return pRoot->m_pCommandTarget ? pRoot->m_pCommandTarget : GetSite();
}

CFrameWnd* CXTPCommandBar::GetFrameSite() const
{
    CXTPCommandBars* pCommandBars = GetCommandBars();
    // Gives null when there is no owning CXTPCommandBars or its site is not a CFrameWnd.
    return pCommandBars ? DYNAMIC_DOWNCAST(CFrameWnd, pCommandBars->GetSite()) : nullptr;
}

BOOL CXTPCommandBar::IsCustomizeMode() const
{
    CXTPCommandBars* pCommandBars = GetCommandBars();
    return pCommandBars ? pCommandBars->IsCustomizeMode() : FALSE;
}

BOOL CXTPCommandBar::IsLayoutRTL() const
{
    return m_hWnd && (GetExStyle() & WS_EX_LAYOUTRTL) != 0;
}

BOOL CXTPCommandBar::IsTextBelowIcons() const
{
    // A value of 2 means the bar follows the option, and 0 or 1 is used as given. A value of 2
    // with no owning CXTPCommandBars gives FALSE.
    if (m_nTextBelowIcons != 2)
        return m_nTextBelowIcons;
    CXTPCommandBars* pCommandBars = GetCommandBars();
    return pCommandBars ? pCommandBars->GetOptions()->bShowTextBelowIcons : FALSE;
}

CSize CXTPCommandBar::GetIconSize() const
{
    if (m_szIcons.cx > 0 && m_szIcons.cy > 0)
        return m_szIcons;
    return GetCommandBarsIconSize(GetCommandBars(), m_barType == xtpBarTypePopup);
}

CSize CXTPCommandBar::GetCommandBarsIconSize(CXTPCommandBars* pCommandBars, BOOL bPopup)
{
    // Worked case: szIcons of 0x0 with bLargeIcons set and szLargeIcons unset gives 16x16 doubled
    // to 32x32. Popups take szPopupIcons without any check.
    if (!pCommandBars)
        return CSize(16, 16);
    const CXTPCommandBarsOptions* pOptions = pCommandBars->GetOptions();
    if (bPopup)
        return pOptions->szPopupIcons;
    CSize sz = pOptions->szIcons;
    if (sz.cx <= 0 || sz.cy <= 0)
        sz = CSize(16, 16);
    if (pOptions->bLargeIcons)
        sz = (pOptions->szLargeIcons.cx > 0 && pOptions->szLargeIcons.cy > 0) ? pOptions->szLargeIcons
                                                                               : CSize(sz.cx * 2, sz.cy * 2);
    return sz;
}

CSize CXTPCommandBar::GetButtonSize() const
{
    if (m_szButtons.cx > 0 && m_szButtons.cy > 0)
        return m_szButtons;
    const CSize szIcon = GetIconSize();
    // The margin is 7 pixels in each direction, so a 16x16 icon gives a 23x23 button.
    return CSize(szIcon.cx + 7, szIcon.cy + 7);
}

// Redrawing -------------------------------------------------------------------

void CXTPCommandBar::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    Redraw();
}

void CXTPCommandBar::Redraw()
{
    // After this, the pending flag is set only if the redraw was deferred by a lock.
    m_dwPendingFlags &= ~XTP_PENDING_REDRAW;
    if (m_nLockRedraw > 0) {
        m_dwPendingFlags |= XTP_PENDING_REDRAW;
        return;
    }
    if (::IsWindow(m_hWnd))
        Invalidate(FALSE);
}

void CXTPCommandBar::UnlockRedraw()
{
    // An unlock while the count is already 0 does nothing. A deferred redraw runs only when the
    // last lock goes.
    if (m_nLockRedraw > 0 && --m_nLockRedraw == 0 && (m_dwPendingFlags & XTP_PENDING_REDRAW))
        Redraw();
}

void CXTPCommandBar::InvalidateParents()
{
    // Invalidates this bar and each parent bar that has a window.
    for (CXTPCommandBar* p = this; p; p = p->GetParentCommandBar())
        if (::IsWindow(p->m_hWnd))
            p->Invalidate(FALSE);
}

BOOL CXTPCommandBar::LoadMenu(CMenu* pMenu, BOOL bRemoveControls)
{
    // A missing or invalid menu returns before any control is removed.
    if (!pMenu || !::IsMenu(pMenu->m_hMenu))
        return FALSE;
    if (bRemoveControls)
        m_pControls->RemoveAll();
    if (!m_pControls->LoadMenu(pMenu))
        return FALSE;
    // Asks the parent frame to send notifications and redo its layout at the next idle time.
    if (m_hWnd)
        if (CFrameWnd* pFrame = GetParentFrame())
            pFrame->m_nIdleFlags |= CFrameWnd::idleNotify | CFrameWnd::idleLayout;
    return TRUE;
}

void CXTPCommandBar::OnControlSelected(int bSelected, CXTPControl* pControl)
{
    CWnd* pSite = GetSite();
    if (!pSite || !::IsWindow(pSite->m_hWnd))
        return;
    const CString strDescription = pControl ? pControl->GetDescription() : CString();
    // Shows the control's description in the status bar, or puts back the idle message when the
    // control is deselected or has no description.
    if (bSelected && !strDescription.IsEmpty())
        pSite->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(strDescription)));
    else
        pSite->SendMessage(WM_POPMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    pSite->SendMessage(WM_CONTROL_SELECTED, bSelected ? reinterpret_cast<WPARAM>(pControl) : 0, 0);
}

// Command updates --------------------------------------------------------------

void CXTPCommandBar::UpdateDocTemplateControls()
{
    // Does nothing unless the owning collection reports an active menu resource.
    CXTPCommandBars* pCommandBars = GetCommandBars();
    const UINT nResource = pCommandBars ? pCommandBars->GetActiveMenuResource() : 0;
    if (nResource == 0)
        return;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        BOOL bValue = FALSE;
        BOOL bHide = FALSE;
        // A control is hidden if it lists assigned templates that leave out the active resource,
        // or if its excluded templates include that resource. For example, assigned {IDR_A} with
        // IDR_B active hides the control.
        if (!pControl->GetAssignedTemplates().IsEmpty() && !pControl->GetAssignedTemplates().Lookup(nResource, bValue))
            bHide = TRUE;
        if (!pControl->GetExcludedTemplates().IsEmpty() && pControl->GetExcludedTemplates().Lookup(nResource, bValue))
            bHide = TRUE;
        // Layout is marked pending when SetHideFlag returns nonzero.
        if (pControl->SetHideFlag(xtpHideDocTemplate, bHide))
            m_dwPendingFlags |= XTP_PENDING_LAYOUT;
    }
}

void CXTPCommandBar::OnUpdateCmdUI(BOOL bDisableIfNoHndler, BOOL)
{
    // Hidden bars or bars without a window are not updated.
    if (!::IsWindow(m_hWnd) || !IsWindowVisible())
        return;
    UpdateDocTemplateControls();
    CWnd* pTarget = GetCommandTarget();
    if (!pTarget)
        return;
    const BOOL bNoNotify = GetRootParent()->m_bNoNotify;

    CXTPControlCmdUI state;
    state.m_pOther = this;
    state.m_pBar = this;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        // A pressed state left over is cleared, and the repaint is deferred.
        if (pControl->GetPressed()) {
            pControl->SetPressed(0);
            DelayRedraw();
        }
        // With m_bNoNotify set on the root bar, or for manually updated controls, only the pressed
        // reset above is done.
        if (bNoNotify || (pControl->GetFlags() & xtpFlagManualUpdate))
            continue;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(GetControlCount());
        state.m_nID = static_cast<UINT>(pControl->GetID());
        state.m_bEnableChanged = FALSE;
        // Each control is offered first to the bar's own command routing with this code, then as
        // CN_UPDATE_COMMAND_UI for its id. Only if neither handles it does customize mode enable
        // it, or DoUpdate ask the command target.
        if (CWnd::OnCmdMsg(0, static_cast<int>(MAKELONG(0xFFFF, 0xBD11)), &state, nullptr))
            continue;
        if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        if (IsCustomizeMode())
            pControl->SetEnabled(TRUE);
        else
            state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
    // Pending work runs before the flags are cleared. Clearing them first would drop a layout that
    // was marked during this pass.
    if (m_dwPendingFlags & XTP_PENDING_REDRAW)
        Invalidate(FALSE);
    if (m_dwPendingFlags & XTP_PENDING_LAYOUT)
        OnRecalcLayout();
    m_dwPendingFlags = 0;
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

LRESULT CXTPCommandBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam)
{
    // wParam carries the disable-if-no-handler flag.
    OnUpdateCmdUI(static_cast<BOOL>(wParam), static_cast<BOOL>(lParam));
    return 0;
}

LRESULT CXTPCommandBar::OnInitialUpdate(WPARAM, LPARAM)
{
    // The first update disables controls that have no handler.
    OnUpdateCmdUI(TRUE, FALSE);
    return 0;
}

// Painting ---------------------------------------------------------------------

void CXTPCommandBar::DrawCommandBar(CDC* pDC, CRect)
{
    CXTPPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager)
        return;
    pPaintManager->FillCommandBar(pDC, this);
    const BOOL bCustomize = IsCustomizeMode();
    if (m_dwStyle & CBRS_GRIPPER)
        pPaintManager->DrawCommandBarGripper(pDC, this, TRUE);
    // A separator is drawn only before a grouped control that is not the first visible one. For
    // example, a hidden first control followed by a grouped second one gives no separator.
    BOOL bFirst = TRUE;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* pControl = GetControl(i);
        if (!pControl->IsVisible())
            continue;
        if (pControl->GetBeginGroup() && !bFirst)
            pPaintManager->DrawCommandBarSeparator(pDC, this, pControl, TRUE);
        bFirst = FALSE;
        // The selector keeps the control's font selected only for this iteration.
        CXTFontSelector font(pDC, pPaintManager->GetCommandBarFont(this, pControl->GetDefaultItem()));
        pControl->Draw(pDC);
        // GetCommandBars() is not null here: IsCustomizeMode answers TRUE only when an owning
        // collection exists.
        if (bCustomize && GetCommandBars()->GetDragControl() == pControl) {
            // The drag control gets a double black frame, one pixel inside the other.
            CRect rc = pControl->GetRect();
            pDC->Draw3dRect(rc, RGB(0, 0, 0), RGB(0, 0, 0));
            rc.DeflateRect(1, 1);
            pDC->Draw3dRect(rc, RGB(0, 0, 0), RGB(0, 0, 0));
        }
    }
    if (bCustomize && !m_rcMarker.IsRectEmpty())
        DrawDropMarker(pDC);
}

void CXTPCommandBar::OnPaint()
{
    PAINTSTRUCT ps;
    CDC* pPaintDC = BeginPaint(&ps);
    CRect rcClient;
    GetClientRect(&rcClient);
    {
        // The block ends the buffered DC's life before EndPaint.
        CXTBufferedDC dc(pPaintDC->m_hDC, rcClient);
        DrawCommandBar(&dc, rcClient);
    }
    EndPaint(&ps);
}

LRESULT CXTPCommandBar::OnPrint(WPARAM wParam, LPARAM)
{
    // WM_PRINT and WM_PRINTCLIENT draw straight into the given DC, without the buffer.
    CDC* pDC = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
    if (pDC) {
        CRect rcClient;
        GetClientRect(&rcClient);
        DrawCommandBar(pDC, rcClient);
    }
    return 0;
}

// Messages -----------------------------------------------------------------------

int CXTPCommandBar::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Only non-popup bars enable tooltips. Registering with the drop source lets controls be
    // dragged in customize mode.
    if (m_barType != xtpBarTypePopup)
        EnableToolTips(TRUE);
    if (CXTPCommandBars* pCommandBars = GetCommandBars())
        pCommandBars->GetDropSource()->Register(this);
    return 0;
}

void CXTPCommandBar::OnDestroy()
{
    if (CXTPCommandBars* pCommandBars = GetCommandBars())
        if (CXTPCustomizeDropSource* pDropSource = pCommandBars->FindDropSource())
            pDropSource->Unregister(this);
    // Tracking is left before the base destroy, while the window still exists.
    if (m_bTracking)
        SetTrackingMode(0, TRUE, FALSE);
    CWnd::OnDestroy();
}

CXTPControl* CXTPCommandBar::HitTestControl(CPoint point) const
{
    return m_pControls ? m_pControls->HitTest(point) : nullptr;
}

void CXTPCommandBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    CXTPControl* pControl = HitTestControl(point);
    if (!pControl) {
        CWnd::OnLButtonDown(nFlags, point);
        return;
    }
    // In customize mode, a press on a fixed control or on a bar that cannot be customized is
    // ignored.
    if (IsCustomizeMode() && ((pControl->GetFlags() & xtpFlagNoMovable) || !IsCustomizable()))
        return;
    // Alt+drag moves a toolbar's control without the customize dialog.
    CXTPCommandBars* pCommandBars = GetCommandBars();
    if (!IsCustomizeMode() && pCommandBars && pCommandBars->IsCustomizeAvail() && m_barType == xtpBarTypeNormal &&
        IsCustomizable() && ::GetKeyState(VK_MENU) < 0 && pCommandBars->GetOptions()->bAltDragCustomization &&
        !(pControl->GetFlags() & xtpFlagNoMovable)) {
        // Customize mode is switched on only around the control's mouse-down handling. The frame
        // is then laid out again and tracking is ended.
        pCommandBars->SetCustomizeMode(TRUE);
        pControl->OnCustomizeMouseDown(point);
        pCommandBars->SetCustomizeMode(FALSE);
        pCommandBars->RecalcFrameLayout();
        XTPMouseManager()->SendTrackLost();
        return;
    }
    pControl->OnClick(FALSE, point);
}

void CXTPCommandBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    // In customize mode, button releases and double clicks are not passed to controls.
    if (IsCustomizeMode())
        return;
    if (CXTPControl* pControl = HitTestControl(point))
        pControl->OnLButtonUp(point);
    else
        CWnd::OnLButtonUp(nFlags, point);
}

void CXTPCommandBar::OnLButtonDblClk(UINT, CPoint point)
{
    if (IsCustomizeMode())
        return;
    if (CXTPControl* pControl = HitTestControl(point))
        pControl->OnLButtonDblClk(point);
}

void CXTPCommandBar::OnRButtonDown(UINT nFlags, CPoint point)
{
    // In customize mode a movable control becomes the drag control and the
    // customize menu opens for it.
    CXTPCommandBars* pCommandBars = GetCommandBars();
    // Right-clicking a control falls through to the default handling unless it is in customize
    // mode, on a customizable bar, and on a visible, movable control.
    CXTPControl* pControl = IsCustomizeMode() && IsCustomizable() ? HitTestControl(point) : nullptr;
    if (!pCommandBars || !pControl || !pControl->IsVisible() || (pControl->GetFlags() & xtpFlagNoMovable)) {
        CWnd::OnRButtonDown(nFlags, point);
        return;
    }
    pCommandBars->SetDragControl(pControl);
    ClientToScreen(&point);
    pCommandBars->GetDropSource()->ShowContextMenu(point);
}

void CXTPCommandBar::OnRButtonUp(UINT nFlags, CPoint point)
{
    CXTPControl* pControl = IsCustomizeMode() ? nullptr : HitTestControl(point);
    if (!pControl) {
        CWnd::OnRButtonUp(nFlags, point);
        return;
    }
    // When the root bar sets m_bRightButtonSelects, a right release acts like a left one.
    if (GetRootParent()->m_bRightButtonSelects)
        pControl->OnLButtonUp(point);
    else
        pControl->OnRButtonUp(point);
}

LRESULT CXTPCommandBar::OnNcHitTest(CPoint point)
{
    CFrameWnd* pFrame = GetFrameSite();
    if (pFrame && pFrame->m_bHelpMode) {
        CPoint ptClient = point;
        ScreenToClient(&ptClient);
        CXTPControl* pControl = HitTestControl(ptClient);
        // In help mode, a popup item with id 0 answers HTMENU and anything else answers HTCLIENT.
        if (pControl && pControl->GetID() == 0 &&
            (pControl->GetType() == xtpControlPopup || pControl->GetType() == xtpControlButtonPopup ||
             pControl->GetType() == xtpControlSplitButtonPopup))
            return HTMENU;
        return HTCLIENT;
    }
    return CWnd::OnNcHitTest(point);
}

void CXTPCommandBar::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    // In context-help mode a popup item is a menu area: its press still
    // opens it, so that the help for one of its items can be asked.
    CFrameWnd* pFrame = GetFrameSite();
    if (pFrame && pFrame->m_bHelpMode) {
        ScreenToClient(&point);
        OnLButtonDown(0, point);
        return;
    }
    CWnd::OnNcLButtonDown(nHitTest, point);
}

LRESULT CXTPCommandBar::OnHelpHitTest(WPARAM, LPARAM lParam)
{
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (CXTPControl* pControl = HitTestControl(point))
        return pControl->GetID() != 0 ? 0x10000 + pControl->GetID() : 0;
    const int nID = GetDlgCtrlID();
    return nID != 0 ? 0x50000 + nID : 0;
}

// The platform offers no accessibility server: there is no object to hand
// out, so the answers below stay plain operations.
LRESULT CXTPCommandBar::OnGetObject(WPARAM, LPARAM)
{
    return 0;
}

long CXTPCommandBar::GetAccessibleRole(long nChild) const
{
    // Child 0 is the bar and children 1 to count are its controls; only the controls get the menu
    // item role.
    return (nChild > 0 && nChild <= GetControlCount()) ? XTP_ROLE_SYSTEM_MENUITEM : 0;
}

long CXTPCommandBar::GetAccessibleState(long nChild) const
{
    if (nChild <= 0 || nChild > GetControlCount())
        return 0;
    long nState = XTP_STATE_SYSTEM_SELECTABLE | XTP_STATE_SYSTEM_FOCUSABLE;
    // m_nSelected counts from 0, and the child number is one more.
    if (nChild - 1 == m_nSelected)
        nState |= XTP_STATE_SYSTEM_SELECTED | XTP_STATE_SYSTEM_FOCUSED;
    return nState;
}

BOOL CXTPCommandBar::GetAccessibleLocation(long nChild, CRect& rcScreen) const
{
    if (nChild < 0 || nChild > GetControlCount() || !::IsWindow(m_hWnd))
        return FALSE;
    // Child 0 is the whole window. Other children convert their control's client rectangle to
    // screen coordinates.
    if (nChild == 0) {
        GetWindowRect(&rcScreen);
        return TRUE;
    }
    rcScreen = GetControl(static_cast<int>(nChild - 1))->GetRect();
    ClientToScreen(&rcScreen);
    return TRUE;
}

std::wstring CXTPCommandBar::GetAccessibleName(long nChild) const
{
    if (nChild <= 0 || nChild > GetControlCount())
        return std::wstring();
    const CString strCaption = GetControl(static_cast<int>(nChild - 1))->GetCaption();
    // Captions are GBK bytes, widened here. The explicit length means no terminator is needed.
    return tavrin::GbkToWide(std::string_view(strCaption, static_cast<size_t>(strCaption.GetLength())));
}
