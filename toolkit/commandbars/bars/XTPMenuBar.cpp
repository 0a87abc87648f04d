/*
 * Turns a menu resource into the bar's controls and takes the frame's own menu away, keeping it so
 * the bar can destroy it later. The bar hooks the site window through the hook manager. The hook
 * posts a refresh timer when the hooked child window resizes, and turns the menu key into keyboard
 * tracking of the bar. GetActiveMdiChild always yields null here, so SyncActiveMdiChild can only
 * drop an earlier hook and UpdateMDIButtons can only remove temporary child-window buttons. Cached
 * menus are control collections by resource id, each held by one reference that SetCachedMenu,
 * RemoveCachedMenus and RefreshMenuCache release.
 */
#include "toolkit/commandbars/bars/XTPMenuBar.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Menu.h"
#include "platform/win/MessageBox.h"
#include "platform/win/WindowPos.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/input/XTPHookManager.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/services/XTPResourceManager.h"
#include "toolkit/res/ToolkitIds.h"


IMPLEMENT_SERIAL(CXTPMenuBar, CXTPToolBar, VERSIONABLE_SCHEMA | 8)

namespace {

// The child window's system-menu control.
constexpr int kIdMdiSysMenu = 9406;

} // namespace

BEGIN_MESSAGE_MAP(CXTPMenuBar, CXTPToolBar)
ON_WM_TIMER()
END_MESSAGE_MAP()

CXTPMenuBar::CXTPMenuBar()
{
    m_barType = xtpBarTypeMenuBar;
}

// Every hook set for this bar is removed before the cached collections and the kept frame menu are
// released.
CXTPMenuBar::~CXTPMenuBar()
{
    XTPHookManager()->RemoveAll(this);
    RemoveCachedMenus();
    if (m_hMenuDefault)
        ::DestroyMenu(m_hMenuDefault);
}

BOOL CXTPMenuBar::LoadMenuBar(UINT nIDResource)
{
    // An id of zero skips loading: the current controls stay and only the hooking and the menu
    // takeover below run.
    if (nIDResource != 0) {
        CMenu menu;
        if (!menu.LoadMenu(nIDResource) || !LoadMenu(&menu) || GetControlCount() == 0)
            return FALSE;
        // Both ids are set only after a successful load that gave controls, so Reset later reloads
        // this same resource.
        m_nIDResource = m_nIDResourceCurrent = nIDResource;
    }

    CWnd* pSite = GetSite();
    m_bMdiApp = FALSE; // the framework has no multiple-document frame
    if (pSite && pSite->GetSafeHwnd())
        XTPHookManager()->SetHook(pSite->m_hWnd, this);
    // With no active child, this only drops a hook left on an earlier child.
    SyncActiveMdiChild();

    // The system menu's items show these glyphs.
    static const UINT kSystemCommands[] = {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};
    if (CXTPImageManager* pImageManager = GetImageManager())
        pImageManager->SetIcons(XTP_IDB_SYSTEM_COMMANDS, kSystemCommands, 4, CSize(16, 16));

    if (pSite && pSite->GetSafeHwnd()) {
        HMENU hMenu = ::GetMenu(pSite->m_hWnd);
        // A menu already taken is not destroyed again; a different one replaces the older kept
        // menu, which is destroyed.
        if (hMenu && hMenu != m_hMenuDefault) {
            if (m_hMenuDefault)
                ::DestroyMenu(m_hMenuDefault);
            m_hMenuDefault = hMenu;
        }
        ::SetMenu(pSite->m_hWnd, nullptr);
    }
    return TRUE;
}

HWND CXTPMenuBar::GetActiveMdiChild(BOOL* pbMaximized) const
{
    if (pbMaximized)
        *pbMaximized = FALSE;
    return nullptr;
}

void CXTPMenuBar::SyncActiveMdiChild()
{
    HWND hwndChild = GetActiveMdiChild();
    // Nothing changes while the same child, or none, stays active.
    if (hwndChild == m_hwndHookedChild)
        return;
    if (m_hwndHookedChild)
        XTPHookManager()->RemoveHook(m_hwndHookedChild, this);
    m_hwndHookedChild = hwndChild;
    if (hwndChild)
        XTPHookManager()->SetHook(hwndChild, this);
}

void CXTPMenuBar::UpdateMDIButtons()
{
    BOOL bMaximized = FALSE;
    const HWND hwndChild = GetActiveMdiChild(&bMaximized);
    // Only an active maximised child keeps its buttons; since GetActiveMdiChild yields null here,
    // this never returns early.
    if (hwndChild && bMaximized)
        return;
    // No maximised child: none of its buttons may stay.
    BOOL bRemoved = FALSE;
    // Controls are walked backwards so a removal does not shift indexes still to be visited; only
    // temporary controls go, so a user's own control with one of these ids stays.
    for (int nID : {kIdMdiSysMenu, XTP_IDS_MINIMIZE_WINDOW, XTP_IDS_RESTORE_WINDOW, XTP_IDS_CLOSE_WINDOW}) {
        for (int i = GetControlCount() - 1; i >= 0; --i) {
            CXTPControl* pControl = GetControl(i);
            if (pControl->IsTemporary() && pControl->GetID() == nID) {
                GetControls()->Remove(pControl);
                bRemoved = TRUE;
            }
        }
    }
    if (bRemoved)
        OnRecalcLayout();
}

int CXTPMenuBar::OnHookMessage(HWND hWnd, UINT nMessage, WPARAM& wParam, LPARAM& lParam, LRESULT& lResult)
{
    // Size changes of the hooked child are only posted, and OnTimer refreshes the buttons later.
    if (hWnd && hWnd == m_hwndHookedChild && (nMessage == WM_SIZE || nMessage == WM_WINDOWPOSCHANGED)) {
        PostMessage(WM_TIMER, XTP_TID_MDI_REFRESH, 0);
        return 0;
    }
    // The low four bits of the command word are masked off; an lParam of 0 marks the bare menu key
    // rather than an Alt mnemonic character.
    if (hWnd && nMessage == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam == 0) {
        // F10 or Alt alone: the bar takes the keyboard instead of the frame's menu loop.
        CXTPCommandBars* pCommandBars = GetCommandBars();
        // A hidden bar, locked tracking, Shift held down or customize mode leave the key to the
        // frame.
        if (!IsVisible() || XTPMouseManager()->IsTrackingLocked() || ::GetKeyState(VK_SHIFT) < 0 ||
            (pCommandBars && pCommandBars->IsCustomizeMode()))
            return 0;
        // The first reachable control is selected as if by keyboard, and returning 1 with lResult
        // 0 swallows the message so the frame starts no menu loop of its own.
        SetTrackingMode(TRUE, FALSE, FALSE);
        SetSelected(GetControls()->GetNext(-1, +1, TRUE, FALSE, TRUE), TRUE);
        lResult = 0;
        return 1;
    }
    // Keys come from the keyboard hook only; the frame's own key messages
    // were let through by it and must not move the selection twice.
    if (hWnd)
        return 0;
    return CXTPToolBar::OnHookMessage(hWnd, nMessage, wParam, lParam, lResult);
}

void CXTPMenuBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == XTP_TID_MDI_REFRESH) {
        SyncActiveMdiChild();
        if (IsVisible())
            UpdateMDIButtons();
    }
    // The base timer handling runs for every id, the refresh one included.
    CXTPCommandBar::OnTimer(nIDEvent);
}

void CXTPMenuBar::Reset()
{
    CXTPControls* pOriginal = GetControls()->GetOriginalControls();
    // With no original controls but a resource id, the user is asked first and the menu is
    // reloaded from that resource; with originals, the toolbar reset restores them; with neither,
    // no controls are restored.
    if (!pOriginal && m_nIDResourceCurrent != 0) {
        CString strFormat, strMessage;
        XTPGetResourceManager()->LoadString(&strFormat, XTP_IDS_CONFIRM_RESET);
        strMessage.Format(strFormat, static_cast<LPCTSTR>(GetTitle()));
        if (::MessageBoxA(GetSafeHwnd(), strMessage, nullptr, MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
            CMenu menu;
            if (menu.LoadMenu(m_nIDResourceCurrent))
                LoadMenu(&menu);
        }
    } else if (pOriginal) {
        CXTPToolBar::Reset();
    }
    // Whichever branch ran, the child hook, the buttons, the command states and the layout are
    // brought up to date.
    SyncActiveMdiChild();
    if (IsVisible())
        UpdateMDIButtons();
    OnUpdateCmdUI(TRUE);
    OnRecalcLayout();
}

void CXTPMenuBar::Copy(CXTPCommandBar* pCommandBar, BOOL bRecursive)
{
    CXTPToolBar::Copy(pCommandBar, bRecursive);
    // The menu-bar fields are copied only from another menu bar; any other command bar gives just
    // the toolbar part.
    if (auto* pMenuBar = DYNAMIC_DOWNCAST(CXTPMenuBar, pCommandBar)) {
        m_nIDResource = pMenuBar->m_nIDResource;
        m_nIDResourceCurrent = pMenuBar->m_nIDResourceCurrent;
        // Skipping a self-copy keeps the loop from walking collections that RemoveCachedMenus has
        // just released.
        if (pMenuBar != this) {
            RemoveCachedMenus();
            for (const auto& [nID, pControls] : pMenuBar->m_mapMenus)
                SetCachedMenu(nID, pControls->Duplicate(TRUE));
        }
    }
}

void CXTPMenuBar::SetCachedMenu(UINT nIDMenu, CXTPControls* pControls)
{
    auto it = m_mapMenus.find(nIDMenu);
    if (it != m_mapMenus.end()) {
        // Setting the same collection again does nothing, so its single reference is not released.
        if (it->second == pControls)
            return;
        // The older collection's reference is released before its entry is erased.
        it->second->InternalRelease();
        m_mapMenus.erase(it);
    }
    // A null collection only removes the entry.
    if (pControls)
        m_mapMenus[nIDMenu] = pControls;
}

void CXTPMenuBar::RemoveCachedMenus()
{
    // Swapping into a local empties the member before any release, so code reached from
    // InternalRelease sees an empty cache.
    std::map<UINT, CXTPControls*> map;
    map.swap(m_mapMenus);
    for (const auto& entry : map)
        entry.second->InternalRelease();
}

void CXTPMenuBar::RefreshMenuCache()
{
    for (auto it = m_mapMenus.begin(); it != m_mapMenus.end();) {
        // Changed collections are kept; unchanged ones are released and erased, and erase returns
        // the next iterator.
        if (it->second->IsChanged()) {
            ++it;
            continue;
        }
        it->second->InternalRelease();
        it = m_mapMenus.erase(it);
    }
}
