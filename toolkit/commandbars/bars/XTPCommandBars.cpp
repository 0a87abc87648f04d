/*
 * Keeps the command bars of one frame site (menu bar, toolbars and other bars) in a list that
 * holds one reference to each, together with the four dock bars and optional paint and image
 * managers, and releases all of them on destruction. Bars join through SetMenu, Add and
 * AddCustomBar, are placed with DockCommandBar and FloatCommandBar, and leave through Remove. The
 * frame forwards its messages through PreTranslateFrameMessage and OnFrameWndMsg for menu
 * mnemonics, ending popup tracking and reacting to system settings. SetSite has to come first,
 * because docking, layout and the Customize probe need the frame's window.
 */
#include "toolkit/commandbars/bars/XTPCommandBars.h"

#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Registry.h"
#include "toolkit/commandbars/bars/XTPCommandBar.h"
#include "toolkit/commandbars/bars/XTPCommandBarsDefines.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControlButton.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/bars/XTPDockBar.h"
#include "toolkit/commandbars/input/XTPDockContext.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/input/XTPKeyboardManager.h"
#include "toolkit/commandbars/bars/XTPMenuBar.h"
#include "toolkit/commandbars/bars/XTPTabClientWnd.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/bars/XTPPopupPlacement.h"
#include "toolkit/commandbars/state/XTPPropExchange.h"
#include "toolkit/commandbars/services/XTPShortcutManager.h"
#include "toolkit/commandbars/services/XTPSoundManager.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"
#include "toolkit/controls/common/XTColorManager.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_DYNCREATE(CXTPCommandBars, CCmdTarget)

namespace {

// The command of the Customize item.
constexpr UINT kIdCustomize = 35001;

// The dock bars: ids and control-bar styles, top, bottom, left, right.
constexpr UINT kDockBarIds[4] = {59419, 59422, 59420, 59421};
// Index i of kDockBarIds, kDockBarStyles and m_pDocks is the same dock bar, and GetDockBar takes
// that index as its position.
constexpr DWORD kDockBarStyles[4] = {0x2800, 0x8200, 0x1400, 0x4100};

// A line of the toolbars menu: shows or hides the bar its tag names.
class CToolbarsMenuItem : public CXTPControlButton {
public:
    // The bar set and the tag are read first and the toggle runs after the base execution. The tag
    // is an index into the bar list taken when the menu was built, and GetAt returns null for an
    // index that is out of range, so then nothing is toggled.
    void OnExecute() override
    {
        CXTPCommandBars* pCommandBars = GetCommandBars();
        const int nIndex = static_cast<int>(GetTag());
        CXTPControlButton::OnExecute();
        if (pCommandBars)
            pCommandBars->ToggleVisible(nIndex);
    }
};

} // namespace

// Each format is registered once, on the first call, and kept in a static. Registering the same
// name again gives the same id, so the value stays stable and only bAlpha chooses which format is
// returned.
UINT CXTPCommandBars::GetClipboardFormat(BOOL bAlpha)
{
    static const WORD s_cfToolBarImage = static_cast<WORD>(::RegisterClipboardFormatA("Vezeza ToolBar Image"));
    static const WORD s_cfAlphaBitmap = static_cast<WORD>(::RegisterClipboardFormatA("Alpha Bitmap Image"));
    return bAlpha ? s_cfAlphaBitmap : s_cfToolBarImage;
}

CXTPCommandBars::CXTPCommandBars()
{
    // The options object gets a pointer back to this bar set; the destructor releases it.
    m_pOptions = new CXTPCommandBarsOptions;
    m_pOptions->m_pCommandBars = this;
}

CXTPCommandBars::~CXTPCommandBars()
{
    // The drag control's reference is dropped first, before the bars that may contain it are
    // released.
    if (m_pDragControl) {
        m_pDragControl->InternalRelease();
        m_pDragControl = nullptr;
    }
    // The list is swapped into a local, so code reached while the bars are released already finds
    // it empty, and the menu bar pointer into it is cleared.
    std::vector<CXTPCommandBar*> bars;
    bars.swap(m_barList);
    m_pMenuBar = nullptr;
    for (CXTPCommandBar* pBar : bars)
        pBar->InternalRelease();
    for (CXTPDockBar*& pDock : m_pDocks) {
        delete pDock;
        pDock = nullptr;
    }
    DeleteDropSource();
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    if (m_hDesignerAccels)
        ::DestroyAcceleratorTable(m_hDesignerAccels);
    if (m_pOptions)
        m_pOptions->InternalRelease();
    // The sound thread is stopped last, after every bar and manager has been released.
    XTPSoundManager()->StopThread();
}

// Customize is available when the frame's command routing finds a handler for kIdCustomize.
// Without a frame window the probe is skipped and m_bCustomizeAvail keeps its earlier value; both
// toolbar menus read it.
void CXTPCommandBars::SetSite(CFrameWnd* pFrame)
{
    m_pFrame = pFrame;
    if (pFrame && pFrame->GetSafeHwnd()) {
        AFX_CMDHANDLERINFO info{};
        m_bCustomizeAvail = pFrame->OnCmdMsg(kIdCustomize, 0, this, &info);
    }
}

// A command is hidden only while it is in the hidden map and not yet in the used map. Example: id
// 100 in the hidden map gives TRUE, and after SetCommandUsed(100) it gives FALSE.
BOOL CXTPCommandBars::IsCommandHidden(UINT nID)
{
    BOOL bValue = FALSE;
    return m_pOptions->m_mapHiddenCommands.Lookup(nID, bValue) && !m_pOptions->m_mapUsedCommands.Lookup(nID, bValue);
}

BOOL CXTPCommandBars::IsControlHidden(CXTPControl* pControl)
{
    if (IsCommandHidden(static_cast<UINT>(pControl->GetID())))
        return TRUE;
    // From here on, a popup control counts as hidden only when auto-hiding is on and every control
    // in its bar is hidden, checked recursively through nested popups. An empty or missing bar
    // counts as shown.
    if (!m_pOptions->bAutoHideUnusedPopups)
        return FALSE;
    const int nType = pControl->GetType();
    if (nType != xtpControlPopup && nType != xtpControlButtonPopup && nType != xtpControlSplitButtonPopup)
        return FALSE;
    CXTPCommandBar* pPopupBar = pControl->GetCommandBar();
    if (!pPopupBar || pPopupBar->GetControlCount() == 0)
        return FALSE;
    for (int i = 0; i < pPopupBar->GetControlCount(); ++i)
        if (!IsControlHidden(pPopupBar->GetControl(i)))
            return FALSE;
    return TRUE;
}

CXTPCommandBar* CXTPCommandBars::GetAt(int nIndex) const
{
    // An index outside 0..count-1 gives null instead of reading past the list.
    return nIndex >= 0 && nIndex < GetCount() ? m_barList[static_cast<size_t>(nIndex)] : nullptr;
}

CXTPCommandBar* CXTPCommandBars::GetToolBar(UINT nBarID) const
{
    // Id 0 never matches, so bars without an id can't be found here; when ids repeat, the first
    // bar in list order wins.
    if (nBarID == 0)
        return nullptr;
    for (CXTPCommandBar* pBar : m_barList)
        if (pBar->GetBarID() == nBarID)
            return pBar;
    return nullptr;
}

void CXTPCommandBars::ToggleVisible(int nIndex)
{
    if (CXTPCommandBar* pBar = GetAt(nIndex))
        pBar->SetVisible(!pBar->IsVisible());
}

// m_bRecalcLayout stays set during the pass, so the RecalcFrameLayout and OnSystemSettingChanged
// calls it triggers return at once. The frame is laid out a single time, at the end.
void CXTPCommandBars::RedrawCommandBars()
{
    m_bRecalcLayout = TRUE;
    for (CXTPCommandBar* pBar : m_barList)
        if (pBar->IsVisible())
            pBar->OnRecalcLayout();
    // The tabs over the site's document client follow the new look.
    if (m_pFrame && m_pFrame->GetSafeHwnd())
        for (HWND hChild = ::GetWindow(m_pFrame->m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT))
            if (auto* pTabClient = DYNAMIC_DOWNCAST(CXTPTabClientWnd, CWnd::FromHandlePermanent(hChild)))
                pTabClient->Refresh();
    m_bRecalcLayout = FALSE;
    if (m_pFrame && m_pFrame->GetSafeHwnd())
        m_pFrame->RecalcLayout(FALSE);
}

CXTPPaintManager* CXTPCommandBars::GetPaintManager() const
{
    // Without a manager of its own, the bar set uses the global manager; the same holds for the
    // image manager below.
    return m_pPaintManager ? m_pPaintManager : XTPPaintManager();
}

// The old manager is released and the new pointer is stored without an added reference, so the
// caller's reference passes to this object, which releases it in the destructor.
void CXTPCommandBars::SetPaintManager(CXTPPaintManager* pPaintManager)
{
    if (m_pPaintManager)
        m_pPaintManager->InternalRelease();
    m_pPaintManager = pPaintManager;
}

CXTPImageManager* CXTPCommandBars::GetImageManager() const
{
    return m_pImageManager ? m_pImageManager : XTPImageManager();
}

void CXTPCommandBars::SetImageManager(CXTPImageManager* pImageManager)
{
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pImageManager = pImageManager;
}

// Setting the current control again returns early, so its reference count does not change.
// Otherwise the old control's bar is repainted and its reference dropped, the new control gets a
// reference and its bar is repainted, and the frame is told through WM_DRAG_CONTROL_CHANGED.
void CXTPCommandBars::SetDragControl(CXTPControl* pControl)
{
    if (pControl == m_pDragControl)
        return;
    if (m_pDragControl) {
        if (CXTPCommandBar* pBar = m_pDragControl->GetParent())
            if (pBar->GetSafeHwnd())
                pBar->Invalidate(FALSE);
        m_pDragControl->InternalRelease();
    }
    m_pDragControl = pControl;
    if (m_pDragControl) {
        m_pDragControl->InternalAddRef();
        if (CXTPCommandBar* pBar = m_pDragControl->GetParent())
            if (pBar->GetSafeHwnd())
                pBar->Invalidate(FALSE);
    }
    if (m_pFrame && m_pFrame->GetSafeHwnd())
        m_pFrame->SendMessage(WM_DRAG_CONTROL_CHANGED, 0, 0);
}

void CXTPCommandBars::SetCommandUsed(UINT nID)
{
    // Only hidden commands are recorded, so the used map stays a subset of the hidden map.
    if (IsCommandHidden(nID))
        m_pOptions->m_mapUsedCommands.SetAt(nID, TRUE);
}

// Both mode flags are set together, the options are marked dirty and any drag control is let go.
void CXTPCommandBars::SetCustomizeMode(BOOL bMode)
{
    m_pOptions->bDirtyState = TRUE;
    m_bCustomizeMode = bMode;
    m_bCustomizeModeCopy = bMode;
    SetDragControl(nullptr);
}

// With bDelay the frame gets its idle layout flag and lays out at its next idle pass instead of at
// once. The call does nothing during a RedrawCommandBars pass or without a frame window.
void CXTPCommandBars::RecalcFrameLayout(BOOL bDelay)
{
    if (m_bRecalcLayout || !m_pFrame || !m_pFrame->GetSafeHwnd())
        return;
    if (bDelay)
        m_pFrame->m_nIdleFlags |= CFrameWnd::idleLayout;
    else
        m_pFrame->RecalcLayout(FALSE);
}

// WM_SYSCOLORCHANGE calls this with TRUE and WM_SETTINGCHANGE with FALSE. Colors and images are
// refreshed only for a color change, paint metrics in both cases, and the frame is laid out and
// repainted last.
void CXTPCommandBars::OnSystemSettingChanged(BOOL bColors)
{
    if (bColors) {
        XTGetColorManager()->RefreshColors();
        if (CXTPImageManager* pImageManager = GetImageManager())
            pImageManager->RefreshAll();
    }
    if (CXTPPaintManager* pPaintManager = GetPaintManager())
        pPaintManager->RefreshMetrics();
    if (m_bRecalcLayout || !m_pFrame || !m_pFrame->GetSafeHwnd())
        return;
    m_pFrame->RecalcLayout(FALSE);
    m_pFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

namespace {

// The frame the desktop's active window belongs to; a floating bar's frame
// counts as its owner's.
CFrameWnd* ActiveTopLevelFrame()
{
    // The walk climbs parents starting from the foreground window. Mini-frames are passed over, so
    // a floating bar's window leads on to the frame above it.
    for (HWND hwnd = ::GetForegroundWindow(); hwnd; hwnd = ::GetParent(hwnd)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(hwnd);
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) && !pWnd->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
            return static_cast<CFrameWnd*>(pWnd);
    }
    return nullptr;
}

} // namespace

CXTPMenuBar* CXTPCommandBars::SetMenu(LPCTSTR lpszName, UINT nID)
{
    // The menu bar always gets bar id 1, the id GetToolBar finds it by.
    auto* pBar = static_cast<CXTPMenuBar*>(RUNTIME_CLASS(CXTPMenuBar)->CreateObject());
    if (!pBar)
        return nullptr;
    pBar->SetCommandBars(this);
    pBar->EnableDocking(0x5F);
    pBar->SetTitle(lpszName);
    pBar->SetBarID(1);
    if (!pBar->SetPosition(xtpBarTop) || !pBar->LoadMenuBar(nID)) {
        // Out of its dock bar before it goes: a row keeping a freed bar
        // would be laid out with it at the next resize.
        if (CXTPDockBar* pDockBar = pBar->GetDockBar()) {
            pDockBar->RemoveCommandBar(pBar);
            pBar->SetDockBar(nullptr);
            RecalcFrameLayout();
        }
        pBar->InternalRelease();
        return nullptr;
    }
    // With nID 0 the menu bar stays empty and m_nIDMenu keeps its earlier value.
    if (nID != 0) {
        pBar->GetControls()->CreateInitialControls();
        m_nIDMenu = nID;
    }
    // On success the list takes the reference and m_pMenuBar points at the same bar.
    m_barList.push_back(pBar);
    m_pMenuBar = pBar;
    return pBar;
}

BOOL CXTPCommandBars::OnMenuMnemonic(const MSG* pMsg)
{
    CXTPMouseManager* pMouseManager = XTPMouseManager();
    // Only WM_SYSKEYDOWN with bit 29 of lParam set passes, the bit Windows sets while Alt is held.
    if (pMsg->message != WM_SYSKEYDOWN || !(pMsg->lParam & (LPARAM(1) << 29)))
        return FALSE;
    // No mnemonic is handled while the menu bar is hidden, while tracking is locked or while any
    // popup is tracked, nor when another frame is active.
    if (!m_pMenuBar || !m_pMenuBar->IsVisible() || pMouseManager->IsTrackingLocked() ||
        pMouseManager->GetTrackedCount() > 0)
        return FALSE;
    if (!m_pFrame || ActiveTopLevelFrame() != m_pFrame)
        return FALSE;
    if (m_bIgnoreShiftMenuKey && ::GetKeyState(VK_SHIFT) < 0)
        return FALSE;
    // Map type 2 turns the virtual key into its character, for example Alt+F into 'F'; 0 means the
    // key has no character.
    const UINT nChar = ::MapVirtualKeyA(static_cast<UINT>(pMsg->wParam), 2);
    if (nChar == 0)
        return FALSE;
    BOOL bMore = FALSE;
    const int nIndex = m_pMenuBar->FindAccel(CXTPShortcutManager::ToUpper(static_cast<char>(nChar)), &bMore);
    CXTPControl* pControl = m_pMenuBar->GetControl(nIndex);
    if (!pControl)
        return FALSE;
    // When several controls share the letter, the bar only enters keyboard tracking with the found
    // one selected. A single popup match opens its popup, and any other single match runs its
    // command.
    if (bMore) {
        m_pMenuBar->SetTrackingMode(TRUE, FALSE, FALSE);
        m_pMenuBar->SetSelected(nIndex, TRUE);
    } else if (pControl->IsKindOf(RUNTIME_CLASS(CXTPControlPopup))) {
        m_pMenuBar->SetPopuped(nIndex, TRUE);
    } else {
        pControl->OnExecute();
    }
    return TRUE;
}

BOOL CXTPCommandBars::PreTranslateFrameMessage(MSG* pMsg)
{
    // The mnemonic check runs first; TRUE from this method means the frame must not process the
    // message.
    if (OnMenuMnemonic(pMsg))
        return TRUE;
    CXTPMouseManager* pMouseManager = XTPMouseManager();
    // Context-menu and system key-up messages are swallowed while a popup is tracked.
    if ((pMsg->message == WM_CONTEXTMENU || pMsg->message == WM_SYSKEYUP) && pMouseManager->GetTrackedCount() > 0)
        return TRUE;
    // The mouse wheel goes to the keyboard hooks whenever any hook sink is registered.
    if (pMsg->message == WM_MOUSEWHEEL) {
        CXTPKeyboardManager* pKeyboardManager = XTPKeyboardManager();
        if (pKeyboardManager->GetSinkCount() > 0) {
            pKeyboardManager->ProcessKeyboardHooks(pMsg->message, pMsg->wParam, pMsg->lParam);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CXTPCommandBars::OnFrameWndMsg(UINT message, WPARAM wParam, LPARAM, LRESULT*)
{
    switch (message) {
    case WM_IDLEUPDATECMDUI: {
        // Floating bars have no frame pass of their own.
        const std::vector<CXTPCommandBar*> bars = m_barList;
        for (CXTPCommandBar* pBar : bars)
            if (pBar->GetPosition() == xtpBarFloating)
                pBar->OnUpdateCmdUI(TRUE, TRUE);
        break;
    }
    case WM_SYSCOLORCHANGE:
        OnSystemSettingChanged(TRUE);
        break;
    case WM_SETTINGCHANGE:
        OnSystemSettingChanged(FALSE);
        break;
    default:
        break;
    }
    // This method always returns FALSE, so the frame still handles every message. Tracked popups
    // end when the application is deactivated, and on most system commands other than the keyboard
    // menu unless the bars are in customize mode.
    CXTPMouseManager* pMouseManager = XTPMouseManager();
    if (pMouseManager->GetTrackedCount() > 0) {
        if (message == WM_ACTIVATEAPP && !wParam)
            pMouseManager->SendTrackLost();
        if (message == WM_SYSCOMMAND && (wParam == 0 || LOWORD(wParam) != 0) && wParam != SC_KEYMENU &&
            !m_bCustomizeMode)
            pMouseManager->SendTrackLost();
    }
    return FALSE;
}

void CXTPCommandBars::ExchangeOptions(LPCTSTR lpszProfileName, BOOL bLoading)
{
    CWinApp* pApp = AfxGetApp();
    HKEY hAppKey = pApp ? pApp->GetAppRegistryKey() : nullptr;
    if (!hAppKey)
        return;
    // The section is "<profile>-Options", for example "Main" gives "Main-Options"; longer names
    // are cut to fit the 300-byte buffer.
    char szSection[300];
    std::snprintf(szSection, sizeof(szSection), "%s-Options", lpszProfileName);
    {
        // Stored values reach the registry file in one write.
        tavrin::win::RegistryBatch batch;
        CXTPPropExchangeRegistry px(bLoading, hAppKey, szSection);
        m_pOptions->DoPropExchange(&px, TRUE);
    }
    ::RegCloseKey(hAppKey);
}

void CXTPCommandBars::SaveOptions(LPCTSTR lpszProfileName)
{
    ExchangeOptions(lpszProfileName, FALSE);
}

void CXTPCommandBars::LoadOptions(LPCTSTR lpszProfileName)
{
    ExchangeOptions(lpszProfileName, TRUE);
}

UINT CXTPCommandBars::TrackPopupMenu(CMenu* pMenu, UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT rcExclude,
                                     CWnd* pWndTarget, CXTPCommandBars* pCommandBars)
{
    // The temporary popup takes its items from the menu. When loading fails it is never shown and
    // 0 is returned, and it is released in both cases.
    CXTPPopupBar* pPopup = CXTPPopupBar::CreatePopupBar(pCommandBars);
    pPopup->SetOwner(pWnd);
    pPopup->SetCommandTarget(pWndTarget);
    UINT nReturn = FALSE;
    if (pPopup->LoadMenu(pMenu, TRUE))
        nReturn = TrackPopupBar(pPopup, nFlags, x, y, rcExclude);
    pPopup->InternalRelease();
    return nReturn;
}

UINT CXTPCommandBars::TrackPopupBar(CXTPPopupBar* pPopup, UINT nFlags, int x, int y, LPCRECT rcExclude)
{
    // The result is TRUE, FALSE when the popup could not open, or with TPM_RETURNCMD the command
    // written through the pointer into nCommand, which starts at 0.
    UINT nReturn = TRUE;
    UINT nCommand = 0;
    if (nFlags & TPM_RETURNCMD)
        pPopup->SetReturnCmd(&nCommand);
    pPopup->m_bRightButtonSelects = (nFlags & TPM_RIGHTBUTTON) != 0;
    pPopup->SetNoNotify((nFlags & TPM_NONOTIFY) != 0);
    if (nFlags & TPM_RIGHTALIGN)
        pPopup->SetPopupFlags(xtpPopupLeft);
    // Unless the popup keeps other popups, those close, the next mouse release is ignored and the
    // capture is let go before this one opens.
    if (!pPopup->GetKeepPopups()) {
        XTPMouseManager()->SendTrackLost();
        XTPMouseManager()->SetIgnoreRelease();
        ::ReleaseCapture();
    }
    if (!pPopup->Popup(x, y, rcExclude)) {
        // The pointer is cleared on every exit because it points at the local nCommand.
        pPopup->SetReturnCmd(nullptr);
        return FALSE;
    }

    MSG msg;
    // A message loop of its own runs until the popup leaves tracking mode.
    while (pPopup->GetTrackingMode()) {
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            // The program is quitting: the menu closes and the quit stays
            // queued for the loop that owns it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            pPopup->SetTrackingMode(FALSE, TRUE, FALSE);
            break;
        }
        if (!pPopup->GetTrackingMode()) {
            // The popup closed while the message was fetched (the activation
            // went): the message belongs to the window beneath. A click that
            // closes it never comes here; the mouse hook keeps it.
            ::PostMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            break;
        }
        // Idle kick messages are dropped rather than dispatched.
        if (msg.message == WM_KICKIDLE)
            continue;
        CWinThread* pThread = AfxGetThread();
        // The thread's PreTranslateMessage gets each message first, as in the main loop; dispatch
        // happens only when it declines.
        if (!pThread || !pThread->PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    if (nFlags & TPM_RETURNCMD)
        nReturn = nCommand;
    pPopup->SetReturnCmd(nullptr);
    return nReturn;
}

// Docking ------------------------------------------------------------------------

BOOL CXTPCommandBars::EnableDocking()
{
    // All four dock bars are created before any existing one is replaced. If one fails, the new
    // ones are deleted and the old set stays. The call needs the site's window as parent.
    if (!m_pFrame || !m_pFrame->GetSafeHwnd())
        return FALSE;
    CXTPDockBar* pDocks[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 4; ++i) {
        pDocks[i] = new CXTPDockBar(this);
        if (!pDocks[i]->Create(m_pFrame, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | kDockBarStyles[i],
                               kDockBarIds[i])) {
            for (CXTPDockBar* pDock : pDocks)
                delete pDock;
            return FALSE;
        }
    }
    for (int i = 0; i < 4; ++i) {
        delete m_pDocks[i];
        m_pDocks[i] = pDocks[i];
    }
    return TRUE;
}

CXTPDockBar* CXTPCommandBars::GetDockBar(int nPosition) const
{
    // Positions 0 to 3 are top, bottom, left and right; any other value gives null.
    return nPosition >= 0 && nPosition < 4 ? m_pDocks[nPosition] : nullptr;
}

CXTPToolBar* CXTPCommandBars::Add(LPCTSTR lpszName, int nBarPosition, CRuntimeClass* pToolbarClass)
{
    CRuntimeClass* pClass = pToolbarClass ? pToolbarClass : RUNTIME_CLASS(CXTPToolBar);
    // A class that does not derive from CXTPToolBar gives null, and no bar is made.
    if (!pClass->IsDerivedFrom(RUNTIME_CLASS(CXTPToolBar)))
        return nullptr;
    auto* pBar = static_cast<CXTPToolBar*>(pClass->CreateObject());
    if (!pBar)
        return nullptr;
    pBar->SetCommandBars(this);
    pBar->EnableDocking(0x3F);
    pBar->SetTitle(lpszName);
    // When the position can't be set, the new bar is released and never enters the list.
    if (!pBar->SetPosition(nBarPosition)) {
        pBar->InternalRelease();
        return nullptr;
    }
    m_barList.push_back(pBar);
    return pBar;
}

CXTPToolBar* CXTPCommandBars::AddCustomBar(LPCTSTR lpszName, UINT nID, BOOL bTearOffBar)
{
    // The frame gets WM_CREATE_COMMAND_BAR and may set the bar up first. Docking is enabled here
    // only when the frame did not give the bar a dock context.
    auto* pBar = new CXTPToolBar;
    pBar->SetCommandBars(this);
    if (m_pFrame && m_pFrame->GetSafeHwnd()) {
        CreateBarInfo info{pBar, FALSE, FALSE, TRUE, bTearOffBar, lpszName, nID};
        m_pFrame->SendMessage(WM_CREATE_COMMAND_BAR, 0, reinterpret_cast<LPARAM>(&info));
    }
    if (!pBar->GetDockContext())
        pBar->EnableDocking(0x3F);
    pBar->SetTitle(lpszName);
    // Tear-off bars start floating and the others at the top. The bar is marked as not built in,
    // and only a docked bar causes a frame layout.
    if (!pBar->SetPosition(bTearOffBar ? xtpBarFloating : xtpBarTop)) {
        pBar->InternalRelease();
        return nullptr;
    }
    m_barList.push_back(pBar);
    pBar->SetBarID(nID);
    pBar->SetBuiltIn(FALSE);
    pBar->SetTearOff(bTearOffBar);
    if (!bTearOffBar)
        RecalcFrameLayout();
    OnToolBarAdded(pBar);
    return pBar;
}

void CXTPCommandBars::Remove(CXTPCommandBar* pBar)
{
    // A bar that is not in the list is ignored.
    if (std::find(m_barList.begin(), m_barList.end(), pBar) == m_barList.end())
        return;
    if (pBar->GetSafeHwnd())
        pBar->ShowWindow(SW_HIDE);
    // The bar is hidden and taken out of its dock bar before the hook runs. Erasing it drops the
    // list's reference, so pBar must not be used afterwards unless the caller holds one of its
    // own.
    pBar->m_bVisible = FALSE;
    auto* pToolBar = DYNAMIC_DOWNCAST(CXTPToolBar, pBar);
    if (pToolBar && pToolBar->GetDockBar()) {
        pToolBar->GetDockBar()->RemoveCommandBar(pToolBar);
        RecalcFrameLayout();
    }
    if (pToolBar)
        OnToolBarRemoved(pToolBar);
    auto it = std::find(m_barList.begin(), m_barList.end(), pBar);
    if (it != m_barList.end()) {
        m_barList.erase(it);
        pBar->InternalRelease();
    }
}

void CXTPCommandBars::OnToolBarRemoved(CXTPToolBar* pBar)
{
    // Removing the menu bar clears m_pMenuBar, so mnemonics stop reaching it.
    if (reinterpret_cast<CXTPCommandBar*>(m_pMenuBar) == pBar)
        m_pMenuBar = nullptr;
}

BOOL CXTPCommandBars::DockCommandBar(CXTPToolBar* pBar, int nPosition)
{
    CXTPDockBar* pDock = GetDockBar(nPosition);
    // The bar's window is made a child of the frame (FALSE) before it docks; an invalid position
    // gives FALSE. Its position is then copied from the dock bar.
    if (!pDock || !pBar->CreateToolBar(m_pFrame, FALSE))
        return FALSE;
    pDock->DockCommandBar(pBar);
    pBar->m_barPosition = pDock->GetPosition();
    return TRUE;
}

BOOL CXTPCommandBars::DockCommandBar(CXTPToolBar* pBar, LPCRECT lpRect, CXTPDockBar* pDockBar)
{
    if (!pDockBar || !pBar->CreateToolBar(m_pFrame, FALSE))
        return FALSE;
    pDockBar->DockCommandBar(pBar, lpRect);
    pBar->m_barPosition = pDockBar->GetPosition();
    return TRUE;
}

BOOL CXTPCommandBars::FloatCommandBar(CXTPToolBar* pBar)
{
    // Whether the bar was docked is read first, before it is recreated as floating and leaves its
    // dock bar.
    const BOOL bWasDocked = pBar->GetSafeHwnd() && pBar->GetDockBar();
    if (!pBar->CreateToolBar(m_pFrame, TRUE))
        return FALSE;
    if (CXTPDockBar* pDock = pBar->GetDockBar())
        pDock->RemoveCommandBar(pBar);
    pBar->m_barPosition = xtpBarFloating;
    if (bWasDocked) {
        // A child's place means nothing on the screen: it floats where it last floated.
        const CPoint pt = pBar->GetDockContext() ? pBar->GetDockContext()->m_ptMRUFloatPos : CPoint(100, 100);
        pBar->SetWindowPos(nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    pBar->OnRecalcLayout();
    return TRUE;
}

CXTPDockBar* CXTPCommandBars::CanDock(CPoint pt, CXTPDockBar* pPreferred) const
{
    // Each dock bar's window rectangle is widened by 20 pixels on every side, so a point 15 pixels
    // outside the top dock still matches it. The preferred bar is tried first, then the four in
    // index order.
    auto near = [pt](CXTPDockBar* pDock) {
        if (!pDock || !pDock->GetSafeHwnd())
            return false;
        CRect rc;
        pDock->GetWindowRect(&rc);
        rc.InflateRect(20, 20);
        return rc.PtInRect(pt) != FALSE;
    };
    if (near(pPreferred))
        return pPreferred;
    for (CXTPDockBar* pDock : m_pDocks)
        if (near(pDock))
            return pDock;
    return nullptr;
}

void CXTPCommandBars::OnSetPreviewMode(BOOL bPreview)
{
    // Only toolbars react to preview mode, and a copy of the list is walked.
    const std::vector<CXTPCommandBar*> bars = m_barList;
    for (CXTPCommandBar* pBar : bars)
        if (auto* pToolBar = DYNAMIC_DOWNCAST(CXTPToolBar, pBar))
            pToolBar->OnSetPreviewMode(bPreview);
}

// Menus of the bar area --------------------------------------------------------------

CXTPPopupBar* CXTPCommandBars::GetToolbarsPopup()
{
    // Only normal bars that are closeable and allow the context menu are listed. Each item's tag
    // is the bar's index in m_barList, and manual update keeps the check mark set here. The caller
    // owns the returned reference.
    CXTPPopupBar* pPopup = CXTPPopupBar::CreatePopupBar(this);
    int nListed = 0;
    for (size_t i = 0; i < m_barList.size(); ++i) {
        CXTPCommandBar* pBar = m_barList[i];
        if (pBar->GetType() != xtpBarTypeNormal || !pBar->m_bCloseable || !pBar->m_bContextMenuPresent)
            continue;
        auto* pItem = new CToolbarsMenuItem;
        pPopup->GetControls()->Add(pItem, 0, nullptr, -1, TRUE);
        pItem->SetTag(i);
        pItem->SetCaption(pBar->GetTitle());
        pItem->SetFlags(xtpFlagManualUpdate);
        pItem->SetChecked(pBar->IsVisible());
        ++nListed;
    }
    // The Customize item, behind a group line, appears only when Customize is available and at
    // least one bar is listed.
    if (m_bCustomizeAvail && nListed > 0) {
        CXTPControl* pCustomize = pPopup->GetControls()->Add(xtpControlButton, kIdCustomize, nullptr, -1, TRUE);
        pCustomize->SetBeginGroup(TRUE);
    }
    return pPopup;
}

void CXTPCommandBars::ContextMenu(int x, int y)
{
    // No context menu is shown in customize mode.
    if (m_bCustomizeMode)
        return;
    CXTPPopupBar* pPopup = GetToolbarsPopup();
    if (!pPopup)
        return;
    // A right-to-left site gets the menu on the left of the point.
    if (m_pFrame && m_pFrame->GetSafeHwnd() && (m_pFrame->GetExStyle() & WS_EX_LAYOUTRTL))
        pPopup->SetPopupFlags(xtpPopupLeft);
    // An empty popup is never shown, but it is released in every case.
    if (pPopup->GetControlCount() > 0 && pPopup->Popup(x, y, nullptr)) {
        MSG msg;
        while (pPopup->GetTrackingMode()) {
            if (!::GetMessageA(&msg, nullptr, 0, 0)) {
                // The application is quitting: its own loop must see it.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            // Idle kicks are skipped, and AfxPreTranslateMessage gets each message before it is
            // dispatched.
            if (msg.message != WM_KICKIDLE && !AfxPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
    }
    pPopup->InternalRelease();
}

void CXTPCommandBars::GetHiddenControls(CXTPToolBar* pBar, CXTPPopupBar* pPopup)
{
    CXTPDockBar* pDock = pBar->GetDockBar();
    // Floating and undocked bars add nothing.
    if (!pDock || pBar->GetPosition() == xtpBarFloating)
        return;
    std::vector<CXTPToolBar*> row;
    // Each visible bar in the same dock row adds clones of its controls that were hidden by
    // wrapping. The clones are shown and lose their group lines.
    pDock->GetVisibleToolBarsInRow(pDock->FindBar(pBar), row);
    for (CXTPToolBar* pRowBar : row) {
        for (int i = 0; i < pRowBar->GetControlCount(); ++i) {
            CXTPControl* pControl = pRowBar->GetControl(i);
            if (pControl->GetHideFlags() != xtpHideWrap)
                continue;
            CXTPControl* pCopy = pPopup->GetControls()->AddClone(pControl);
            pCopy->SetHideFlags(xtpNoHide);
            pCopy->m_bBeginGroup = FALSE;
        }
    }
}

void CXTPCommandBars::GetToolbarOptions(CXTPToolBar* pBar, CXTPPopupBar* pPopup)
{
    std::vector<CXTPToolBar*> bars;
    CXTPDockBar* pDock = pBar->GetDockBar();
    // A docked bar lists every visible bar in its row, while a floating or undocked bar lists only
    // itself.
    if (pDock && pBar->GetPosition() != xtpBarFloating)
        pDock->GetVisibleToolBarsInRow(pDock->FindBar(pBar), bars);
    else
        bars.push_back(pBar);
    for (CXTPToolBar* pRowBar : bars) {
        CXTPControl* pItem = pPopup->GetControls()->Add(xtpControlPopup, 0, nullptr, -1, TRUE);
        pItem->SetCaption(pRowBar->GetTitle());
        pItem->SetFlags(xtpFlagManualUpdate);
        // An item is enabled only when Customize is available and the bar is both built in and
        // customizable; only then does the bar fill its submenu.
        const BOOL bEnabled = m_bCustomizeAvail && pRowBar->IsBuiltIn() && pRowBar->IsCustomizable();
        pItem->SetEnabled(bEnabled);
        if (bEnabled)
            if (auto* pSub = DYNAMIC_DOWNCAST(CXTPPopupBar, pItem->GetCommandBar()))
                pRowBar->BuildCustomizePopup(pSub);
    }
    if (m_bCustomizeAvail) {
        CXTPControl* pCustomize = pPopup->GetControls()->Add(xtpControlButton, kIdCustomize, nullptr, -1, TRUE);
        pCustomize->SetBeginGroup(TRUE);
    }
}
