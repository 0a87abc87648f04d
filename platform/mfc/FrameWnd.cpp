/*
 * Implements frame windows that own a client area laid out between control bars, keep an active
 * view, route commands from the focused view through the frame to the application, show menu
 * prompts in a status bar and keep the caption in step with the active document. Creation runs
 * LoadFrame, then Create, then CreateEx, and the resulting WM_CREATE goes through OnCreateHelper,
 * OnCreateClient and CreateView before a first RecalcLayout. Layout sends WM_SIZEPARENT to the
 * children so each bar takes its part of a shared rectangle, and the pane gets the rest. Idle
 * passes read m_nIdleFlags to redo the layout and the title. Menu tracking and status prompts
 * share m_nIDTracking, m_nIDLastMessage and the WF_NOPOPMSG flag. Mini frames reuse all of this as
 * tool windows without the client edge.
 */
#include "platform/mfc/FrameWnd.h"

#include "platform/mfc/ControlBar.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Resource.h"
#include "platform/mfc/Splitter.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Accelerator.h"
#include "platform/win/Input.h"
#include "platform/win/Menu.h"
#include "platform/win/ResourceImage.h"
#include "platform/win/WindowPos.h"

#include <algorithm>

// Registers runtime class information so each of the three frame classes can be built through
// CreateObject and checked with DYNAMIC_DOWNCAST.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// Handlers declared with ON_COMMAND_EX return FALSE to let routing go on: OnBarCheck does this
// when no bar has the id, and OnNextPaneCmd does it when there are fewer than two views.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ACTIVATE()
    ON_WM_NCACTIVATE()
    ON_WM_ENABLE()
    ON_WM_SHOWWINDOW()
    ON_WM_MENUSELECT()
    ON_WM_INITMENUPOPUP()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_POPMESSAGESTRING, OnPopMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_MESSAGE(WM_RECALCPARENT, OnRecalcParent)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_NEXT_PANE, OnUpdateNextPaneMenu)
    ON_COMMAND_EX(ID_NEXT_PANE, OnNextPaneCmd)
    ON_UPDATE_COMMAND_UI(ID_PREV_PANE, OnUpdateNextPaneMenu)
    ON_COMMAND_EX(ID_PREV_PANE, OnNextPaneCmd)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd()
{
    // Clears each registered bar's back pointer to this frame, since the bars hold the frame as
    // their dock site and the frame is going away.
    for (CControlBar* pBar : m_listControlBars)
        pBar->m_pDockSite = nullptr;
    // The frame owns the one table kept by LoadAccelTable and frees it here.
    if (m_hAccelTable)
        ::DestroyAcceleratorTable(m_hAccelTable);
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    // The menu is loaded before the window exists so it can be passed as CreateEx's hMenu. If
    // loading fails, PostNcDestroy runs as it would after a destroyed window, so the frame deletes
    // itself and the caller must not touch it again.
    HMENU hMenu = nullptr;
    if (lpszMenuName) {
        hMenu = ::LoadMenuA(AfxFindResourceHandle(lpszMenuName, RT_MENU), lpszMenuName);
        if (!hMenu) {
            PostNcDestroy(); // the object may free itself
            return FALSE;
        }
    }
    m_strTitle = lpszWindowName;
    // The default rectangle leaves place and size to the window system.
    bool byDefault = rect.left == CW_USEDEFAULT;
    // With rectDefault, left is CW_USEDEFAULT and right is 0, so right minus left is not a size;
    // both sizes are passed as CW_USEDEFAULT instead.
    int cx = byDefault ? CW_USEDEFAULT : rect.right - rect.left;
    int cy = byDefault ? CW_USEDEFAULT : rect.bottom - rect.top;
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
                  AfxHwndOf(pParentWnd), hMenu, pContext)) {
        // The menu is freed here only when creation fails; on success it belongs to the window.
        if (hMenu)
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // One resource id serves as the help id, the title string, the menu, the icon and the
    // accelerators. Only the first substring of the string becomes the title, so "Editor\nDoc"
    // gives "Editor".
    m_nIDHelp = nIDResource;
    CString strFullString;
    if (AfxLoadString(nIDResource, strFullString))
        AfxExtractSubString(m_strTitle, strFullString, 0);
    LPCSTR name = MAKEINTRESOURCEA(nIDResource);
    HICON hIcon = ::LoadIconA(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
    // A class is registered with this frame's icon, double-click messages, the arrow cursor and
    // the window-colour background.
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                            reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)), hIcon);
    // A copy is passed because Create assigns m_strTitle from lpszWindowName, and passing
    // m_strTitle itself would assign the string from its own buffer.
    CString title = m_strTitle;
    // On failure the frame has already been deleted, so nothing after this line may use it.
    if (!Create(lpszClass, title, dwDefaultStyle, rectDefault, pParentWnd, name, 0, pContext))
        return FALSE; // the frame has freed itself
    // Stores the menu now attached to the window, which was loaded in Create.
    m_hMenuDefault = ::GetMenu(m_hWnd);
    LoadAccelTable(name);
    // When a context is given, the initial update is left to InitialUpdateFrame. Without one, the
    // frame sends WM_INITIALUPDATE to all its descendants now.
    if (!pContext)
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName)
{
    // Only the first table is kept. A second call returns FALSE and leaves the first table in
    // place, so the destructor frees exactly one handle.
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = ::LoadAcceleratorsA(AfxFindResourceHandle(lpszResourceName, RT_ACCELERATOR), lpszResourceName);
    return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // When the caller names no class, a default one is registered with double-click messages, the
    // arrow cursor and the window-colour background.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)));
    // The document's name goes before the application's.
    if (cs.style & FWS_ADDTOTITLE)
        cs.style |= FWS_PREFIXTITLE;
    // Every frame gets the sunken client edge; CMiniFrameWnd::PreCreateWindow removes it again.
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // WM_CREATE expects 0 to go on and -1 to abort the creation, so the helper's BOOL is mapped to
    // those values.
    return OnCreateHelper(lpcs, static_cast<CCreateContext*>(lpcs->lpCreateParams)) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    // The order matters: base creation first, then the client views, then the idle prompt. The
    // prompt is posted rather than sent, so it is handled after creation returns.
    if (CWnd::OnCreate(lpcs) == -1)
        return FALSE;
    if (!OnCreateClient(lpcs, pContext))
        return FALSE;
    // The idle prompt once the frame is up.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    // Layout runs last, once the views exist, so RepositionBars finds the pane child to fill the
    // client.
    RecalcLayout();
    return TRUE;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // With no view class, nothing is created and creation still succeeds.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    // The view is built through its runtime class. An object that is not a CWnd is deleted here,
    // because no window will ever free it.
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    CWnd* pView = DYNAMIC_DOWNCAST(CWnd, pObject);
    if (!pView) {
        delete pObject;
        return nullptr;
    }
    // A view that fails to be created frees itself (PostNcDestroy).
    if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    // A view with the client edge drops WS_BORDER so it does not draw two borders.
    // SWP_FRAMECHANGED makes the non-client area pick up the change.
    if (pView->GetExStyle() & WS_EX_CLIENTEDGE)
        pView->ModifyStyle(WS_BORDER, 0, SWP_FRAMECHANGED);
    return pView;
}

void CFrameWnd::OnDestroy()
{
    // The active view is cleared without notification before the children are destroyed, so
    // m_pViewActive never points at a destroyed view.
    SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CFrameWnd::OnClose()
{
    // The handle is saved because CloseAllDocuments can destroy this frame and its object; after
    // that, only the handle can be tested, with IsWindow.
    HWND self = m_hWnd;
    CDocument* pDocument = GetActiveDocument();
    // The document can refuse to let this frame close.
    if (pDocument && !pDocument->CanCloseFrame(this))
        return;
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
        // A main frame with no active document asks the application to save all modified
        // documents; a refusal cancels the close.
        if (!pDocument && !pApp->SaveAllModified())
            return;
        // Closing the documents destroys their frames, this one too.
        pApp->CloseAllDocuments(FALSE);
        if (!::IsWindow(self))
            return;
    }
    // For an auto-delete document whose views all sit in this frame, the document is closed
    // through PreCloseFrame and OnCloseDocument, and DestroyWindow is not called here. If any view
    // lies in another frame, only this frame is destroyed.
    if (pDocument && pDocument->m_bAutoDelete) {
        BOOL bOtherFrame = FALSE;
        POSITION pos = pDocument->GetFirstViewPosition();
        while (pos) {
            CView* pView = pDocument->GetNextView(pos);
            if (pView && pView->GetParentFrame() != this) {
                bOtherFrame = TRUE;
                break;
            }
        }
        if (!bOtherFrame) {
            pDocument->PreCloseFrame(this);
            pDocument->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int, int)
{
    // The default handler runs first. A minimized frame keeps its last layout until the next size
    // change that is not a minimize.
    Default();
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*)
{
    // Focus goes to the active view when it has a window; otherwise the frame takes it through
    // default handling.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        Default();
}

void CFrameWnd::OnActivate(UINT nState, CWnd*, BOOL bMinimized)
{
    Default();
    // The active view is told only when the frame becomes active and is not minimized.
    if (nState != WA_INACTIVE && !bMinimized && m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->OnActivateFrame(nState, this);
}

BOOL CFrameWnd::OnNcActivate(BOOL bActive)
{
    NotifyFloatingWindows(bActive ? FS_ACTIVATE : FS_DEACTIVATE);
    return static_cast<BOOL>(Default());
}

void CFrameWnd::OnEnable(BOOL bEnable)
{
    Default();
    // Only top-level frames track WF_MODALDISABLE, which marks that the frame was disabled, so a
    // later enable is seen as the end of that period.
    if (!(GetStyle() & WS_CHILD)) {
        if (!bEnable) {
            m_nFlags |= WF_MODALDISABLE;
        } else if (m_nFlags & WF_MODALDISABLE) {
            m_nFlags &= ~WF_MODALDISABLE;
            // A modal dialog ending activates the frame while it is still
            // disabled, when the view cannot take the focus: it takes it now.
            const HWND focus = ::GetFocus();
            if (::GetActiveWindow() == m_hWnd && (!focus || focus == m_hWnd) && m_pViewActive &&
                m_pViewActive->m_hWnd)
                m_pViewActive->SetFocus();
        }
    }
    // Owned floating windows are enabled or disabled along with the frame.
    NotifyFloatingWindows(bEnable ? FS_ENABLE : FS_DISABLE);
}

void CFrameWnd::OnShowWindow(BOOL bShow, UINT nStatus)
{
    Default();
    // A status of 0 means the change came from a ShowWindow call on the frame itself; changes
    // caused by the owner being minimized or restored are not passed on.
    if (nStatus == 0)
        NotifyFloatingWindows(bShow ? FS_SHOW : FS_HIDE);
}

void CFrameWnd::NotifyFloatingWindows(DWORD dwFlags)
{
    // Owned windows are collected first and checked with IsWindow before each send. A
    // WM_FLOATSTATUS handler that shows, hides or destroys windows changes the z-order, and
    // walking it while sending could skip or repeat windows.
    std::vector<HWND> owned;
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (h != m_hWnd && ::GetWindow(h, GW_OWNER) == m_hWnd)
            owned.push_back(h);
    }
    for (HWND h : owned) {
        if (::IsWindow(h))
            ::SendMessageA(h, WM_FLOATSTATUS, dwFlags, 0);
    }
}

LRESULT CFrameWnd::OnFloatStatus(WPARAM wParam, LPARAM)
{
    // Only a floating frame that follows its owner answers.
    if (!(GetStyle() & MFS_SYNCACTIVE) || !(GetStyle() & WS_POPUP))
        return 0;
    // Returns 1 when it acted. For example, FS_SHOW | FS_ACTIVATE shows the window without
    // activating it, then sends WM_NCACTIVATE TRUE so its caption is drawn active. SWP_NOACTIVATE
    // keeps activation with the owner.
    if (wParam & (FS_SHOW | FS_HIDE))
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     ((wParam & FS_SHOW) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOZORDER | SWP_NOMOVE |
                         SWP_NOSIZE | SWP_NOACTIVATE);
    if (wParam & (FS_ENABLE | FS_DISABLE))
        EnableWindow((wParam & FS_ENABLE) != 0);
    if (wParam & (FS_ACTIVATE | FS_DEACTIVATE))
        ::SendMessageA(m_hWnd, WM_NCACTIVATE, (wParam & FS_ACTIVATE) != 0, 0);
    return 1;
}

// Layout

void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect)
{
    // Nothing moves when there is no deferral batch, as in a query pass or after DeferWindowPos
    // has returned null.
    if (!lpLayout || !lpLayout->hDWP)
        return;
    // The current rectangle is converted from screen coordinates to the parent's client
    // coordinates so it can be compared with lpRect. Windows already in place are skipped to avoid
    // needless moves and repaints.
    RECT old;
    ::GetWindowRect(hWnd, &old);
    ::MapWindowPoints(nullptr, ::GetParent(hWnd), reinterpret_cast<LPPOINT>(&old), 2);
    if (old.left == lpRect->left && old.top == lpRect->top && old.right == lpRect->right &&
        old.bottom == lpRect->bottom)
        return;
    lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, hWnd, nullptr, lpRect->left, lpRect->top,
                                      lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                                      SWP_NOACTIVATE | SWP_NOZORDER);
}

// Each child whose id lies in [nIDFirst, nIDLast] gets WM_SIZEPARENT and takes its part of
// layout.rect. The child with nIDLeftOver then gets whatever remains. reposQuery only reports the
// result; reposExtra also shrinks the rest by lpRectParam.
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch)
{
    // reposNoPosLeftOver is a flag bit that can be combined with a mode, so it is stripped before
    // the mode is compared.
    UINT mode = nFlag & ~static_cast<UINT>(reposNoPosLeftOver);
    AFX_SIZEPARENTPARAMS layout{};
    layout.bStretch = bStretch;
    if (lpRectClient)
        layout.rect = *lpRectClient;
    else
        ::GetClientRect(m_hWnd, &layout.rect);
    if (mode != reposQuery)
        layout.hDWP = ::BeginDeferWindowPos(8);
    HWND hWndLeftOver = nullptr;
    for (HWND hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        UINT nIDC = static_cast<UINT>(::GetDlgCtrlID(hChild));
        // The leftover id is tested first, so the pane never gets WM_SIZEPARENT even when its id
        // lies in the range, as it does for RecalcLayout's range of 0 to 0xFFFF.
        if (nIDC == nIDLeftOver)
            hWndLeftOver = hChild;
        else if (nIDC >= nIDFirst && nIDC <= nIDLast)
            ::SendMessageA(hChild, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    if (mode == reposQuery) {
        if (lpRectParam) {
            // A stretching query returns the remaining rectangle. Otherwise the query returns the
            // size the bars added to sizeTotal, with its origin at 0,0.
            if (bStretch) {
                *lpRectParam = layout.rect;
            } else {
                lpRectParam->left = lpRectParam->top = 0;
                lpRectParam->right = layout.sizeTotal.cx;
                lpRectParam->bottom = layout.sizeTotal.cy;
            }
        }
        return;
    }
    // The fields of lpRectParam are border widths, not coordinates. For example, a border of
    // (2,30,2,0) on a client of (0,0,800,600) leaves (2,30,798,600).
    if (mode == reposExtra && lpRectParam) {
        layout.rect.left += lpRectParam->left;
        layout.rect.top += lpRectParam->top;
        layout.rect.right -= lpRectParam->right;
        layout.rect.bottom -= lpRectParam->bottom;
    }
    if (hWndLeftOver && !(nFlag & reposNoPosLeftOver)) {
        // When the bars take more than the client, the rest is made empty rather than negative.
        // For example, a width of 100 with bars taking 120 gets right set to left.
        if (layout.rect.right < layout.rect.left)
            layout.rect.right = layout.rect.left;
        if (layout.rect.bottom < layout.rect.top)
            layout.rect.bottom = layout.rect.top;
        AfxRepositionWindow(&layout, hWndLeftOver, &layout.rect);
    }
    // All deferred moves are applied together, so the bars and the pane change in one step.
    if (layout.hDWP)
        ::EndDeferWindowPos(layout.hDWP);
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // A layout pass can raise messages that lead back here; the flag makes such nested calls
    // return at once. A frame with no window has nothing to lay out.
    if (m_bInRecalcLayout || !m_hWnd)
        return;
    m_bInRecalcLayout = TRUE;
    // This pass satisfies any pending idle layout, so its flags are cleared.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    // Every child id is a candidate bar, the first pane is the leftover, and m_rectBorder reserves
    // border widths through reposExtra.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
    m_bInRecalcLayout = FALSE;
}

// The flags are consumed by OnIdleUpdateCmdUI, which lets several requests collapse into one
// layout pass.
void CFrameWnd::DelayRecalcLayout(BOOL bNotify) { m_nIdleFlags |= idleLayout | (bNotify ? idleNotify : 0); }

LRESULT CFrameWnd::OnSizeParent(WPARAM, LPARAM lParam)
{
    // A frame inside another frame is laid out like the rest of the client.
    auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // Only a child frame takes part, and it takes the whole remaining rectangle, like a pane.
    if (lpLayout && (GetStyle() & WS_CHILD))
        AfxRepositionWindow(lpLayout, m_hWnd, &lpLayout->rect);
    return 0;
}

LRESULT CFrameWnd::OnRecalcParent(WPARAM, LPARAM)
{
    RecalcLayout();
    return 0;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // Bars shown or hidden since the last pass, and any layout asked for.
    for (CControlBar* pBar : m_listControlBars) {
        // A bar with a pending delayed show or hide changes the layout, so one is scheduled.
        if (pBar->m_nStateFlags & (CControlBar::delayShow | CControlBar::delayHide))
            m_nIdleFlags |= idleLayout;
    }
    if (m_nIdleFlags & idleLayout)
        RecalcLayout((m_nIdleFlags & idleNotify) != 0);
    if (m_nIdleFlags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    // Every flag is cleared after the pass, including idleMenu, which this handler does not act
    // on.
    m_nIdleFlags = 0;
    return 0;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 means no explicit command. A hidden frame gets SW_SHOWNORMAL and a minimized one gets
    // SW_RESTORE. A visible, normal frame keeps -1 and is neither shown nor raised.
    if (nCmdShow == -1) {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1) {
        ShowWindow(nCmdShow);
        BringWindowToTop();
    }
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible)
{
    // With no active view, the child with id AFX_IDW_PANE_FIRST becomes active if it is a CView.
    // This is done without notification, because activation is reported after the frame is shown.
    CView* pView = m_pViewActive;
    if (!pView) {
        pView = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
        if (pView)
            SetActiveView(pView, FALSE);
    }
    // Every descendant gets its initial update before the frame is shown.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (bMakeVisible) {
        // The view is told of the frame with WA_INACTIVE before showing and is activated after
        // showing. Each call is made only while it is still the active view, since handlers may
        // change that.
        if (pView && m_pViewActive == pView)
            pView->OnActivateFrame(WA_INACTIVE, this);
        CWinApp* pApp = AfxGetApp();
        int nCmdShow = -1;
        if (pApp && pApp->m_pMainWnd == this) {
            // The main frame uses the application's show command once; resetting it to -1 means
            // later calls use the default rule in ActivateFrame.
            nCmdShow = pApp->m_nCmdShow;
            pApp->m_nCmdShow = -1; // only the first frame takes it
        }
        ActivateFrame(nCmdShow);
        if (pView && m_pViewActive == pView)
            pView->OnActivateView(TRUE, pView, pView);
    }
    // The title is updated whether or not the frame was shown.
    OnUpdateFrameTitle(TRUE);
}

// Views

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    // Nothing happens when the view is unchanged, including null to null. m_pViewActive is null
    // while the old view is notified, so code run there does not see it as active; the new view is
    // stored before its own notification.
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    m_pViewActive = nullptr;
    if (bNotify && pViewOld)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    m_pViewActive = pViewNew;
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CView* CFrameWnd::FocusedView() const
{
    // Walks up from the focused window until it reaches this frame. A frame met on the way means
    // an inner frame owns the focus. The IsChild test rejects a view found outside this frame.
    for (HWND h = ::GetFocus(); h && h != m_hWnd; h = ::GetParent(h)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd && pWnd->IsFrameWnd())
            return nullptr; // an inner frame routes its own views
        if (CView* pView = DYNAMIC_DOWNCAST(CView, pWnd))
            return ::IsChild(m_hWnd, h) ? pView : nullptr;
    }
    return nullptr;
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* pView = GetActiveView();
    return pView ? pView->GetDocument() : nullptr;
}

std::vector<CView*> CFrameWnd::FrameViews() const
{
    std::vector<CView*> views;
    std::vector<HWND> stack;
    // The lambda recurses through its self parameter, collecting views depth-first in z-order. An
    // inner frame and its whole subtree are skipped.
    auto collect = [&](auto& self, HWND parent) -> void {
        for (HWND h = ::GetTopWindow(parent); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            CWnd* pWnd = CWnd::FromHandlePermanent(h);
            if (pWnd && pWnd->IsFrameWnd())
                continue; // views of inner frames are theirs
            if (CView* pView = DYNAMIC_DOWNCAST(CView, pWnd))
                views.push_back(pView);
            self(self, h);
        }
    };
    collect(collect, m_hWnd);
    return views;
}

void CFrameWnd::OnUpdateNextPaneMenu(CCmdUI* pCmdUI)
{
    // If the active view sits in a splitter, the splitter decides; otherwise the command is
    // enabled when the frame has at least two views.
    if (CSplitterWnd* pSplitter = CView::GetParentSplitter(m_pViewActive, FALSE)) {
        pCmdUI->Enable(pSplitter->CanActivateNext(pCmdUI->m_nID == ID_PREV_PANE));
        return;
    }
    pCmdUI->Enable(FrameViews().size() > 1);
}

BOOL CFrameWnd::OnNextPaneCmd(UINT nID)
{
    // The panes of the active view's splitter, in their grid order.
    if (CSplitterWnd* pSplitter = CView::GetParentSplitter(m_pViewActive, FALSE)) {
        pSplitter->ActivateNext(nID == ID_PREV_PANE);
        return TRUE;
    }
    std::vector<CView*> views = FrameViews();
    if (views.size() < 2)
        return FALSE;
    auto it = std::find(views.begin(), views.end(), m_pViewActive);
    size_t n = views.size();
    // With views A, B, C and B active (i = 1), next gives 2 (C) and previous gives (1 + 3 - 1) % 3
    // = 0 (A). From C, next wraps to A. When the active view is not in the list, either direction
    // goes to the first view.
    size_t i = it == views.end() ? 0 : static_cast<size_t>(it - views.begin());
    size_t next = nID == ID_PREV_PANE ? (i + n - 1) % n : (i + 1) % n;
    if (it == views.end())
        next = 0;
    // The view is activated with notification, then given the keyboard focus.
    SetActiveView(views[next]);
    views[next]->SetFocus();
    return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    // Any id other than caps or num lock maps to scroll lock. The low bit of GetKeyState is the
    // toggle state.
    int key = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL
              : pCmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK
                                                  : VK_SCROLL;
    pCmdUI->Enable((::GetKeyState(key) & 1) != 0);
}

// Bars

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // A duplicate is ignored, so a bar appears once; RemoveControlBar removes every copy.
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) == m_listControlBars.end())
        m_listControlBars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), pBar),
                            m_listControlBars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    for (CControlBar* pBar : m_listControlBars) {
        // Bars without a window are skipped, and the first match wins.
        if (pBar->m_hWnd && static_cast<UINT>(pBar->GetDlgCtrlID()) == nID)
            return pBar;
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar)
        return;
    // The bar records the request. Without delay, it is applied and the layout redone now. With
    // delay, the idle pass picks it up through the bar's delay flags and idleLayout.
    pBar->DelayShow(bShow);
    if (bDelay) {
        DelayRecalcLayout();
    } else {
        pBar->ApplyDelayedShow();
        RecalcLayout();
    }
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    if (!pBar) {
        // With no bar of that id, ContinueRouting lets other handlers update the item.
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck(pBar->IsVisible() ? 1 : 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* pBar = GetControlBar(nID);
    if (!pBar)
        return FALSE;
    // The bar is toggled and the layout redone at once.
    ShowControlBar(pBar, !pBar->IsVisible(), FALSE);
    return TRUE;
}

// Title

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // Without FWS_ADDTOTITLE, the caption is left as it is.
    if (!(GetStyle() & FWS_ADDTOTITLE))
        return;
    CDocument* pDocument = GetActiveDocument();
    if (bAddToTitle && pDocument)
        UpdateFrameTitleForDocument(pDocument->GetTitle());
    else
        UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName)
{
    CString text;
    // With the title "Editor" and the document "a.txt", FWS_PREFIXTITLE gives "a.txt - Editor" and
    // its absence gives "Editor - a.txt". A null or empty document name gives "Editor".
    if (!lpszDocName || !*lpszDocName) {
        text = m_strTitle;
    } else if (GetStyle() & FWS_PREFIXTITLE) {
        text = lpszDocName;
        if (!m_strTitle.IsEmpty()) {
            text += " - ";
            text += m_strTitle;
        }
    } else {
        text = m_strTitle;
        if (!text.IsEmpty())
            text += " - ";
        text += lpszDocName;
    }
    AfxSetWindowText(m_hWnd, text);
}

// Prompts

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    CString full;
    // Id 0 or a missing string gives an empty prompt; otherwise the prompt is the text before the
    // first "\n".
    if (nID && AfxLoadString(nID, full))
        AfxExtractSubString(rMessage, full, 0);
    else
        rMessage.Empty();
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    // Returns the id shown before this call, which is 0 after a text message, since
    // m_nIDLastMessage then takes wParam's 0.
    UINT nIDLast = m_nIDLastMessage;
    // Any explicit set clears WF_NOPOPMSG, so pops work again.
    m_nFlags &= ~WF_NOPOPMSG;
    CWnd* pMessageBar = GetMessageBar();
    if (pMessageBar) {
        CString strMessage;
        LPCTSTR lpsz = nullptr;
        if (lParam) {
            lpsz = reinterpret_cast<LPCTSTR>(lParam);
        } else if (wParam) {
            GetMessageString(static_cast<UINT>(wParam), strMessage);
            lpsz = strMessage;
        }
        // The bar is cleared when neither a text nor an id is given.
        pMessageBar->SetWindowText(lpsz ? lpsz : "");
        // The bar may be hidden: the next pass of its owner paints it.
    }
    m_nIDLastMessage = static_cast<UINT>(wParam);
    m_nIDTracking = static_cast<UINT>(wParam);
    return nIDLast;
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam)
{
    // While a menu is tracked, WF_NOPOPMSG blocks pops so the menu prompt stays on the bar.
    if (m_nFlags & WF_NOPOPMSG)
        return 0;
    return SendMessage(WM_SETMESSAGESTRING, wParam, lParam);
}

// The message is sent, not posted, so the text only has to live for the length of the call.
void CFrameWnd::SetMessageText(LPCTSTR lpszText) { SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText)); }

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID); }

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    // Flags of 0xFFFF with a null menu is how WM_MENUSELECT reports that the menu closed.
    if (nFlags == 0xFFFF && !hSysMenu) {
        // The menu closed: back to the idle prompt.
        m_nFlags &= ~WF_NOPOPMSG;
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;
        SendMessage(WM_SETMESSAGESTRING, m_nIDTracking);
        return;
    }
    // Separators, popups and item 0 track id 0, which shows an empty prompt.
    if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP))) {
        m_nIDTracking = 0;
    } else if (nItemID >= 0xF000 && nItemID < 0xF1F0) {
        // System commands map to a block of strings in steps of 16 ids. SC_SIZE (0xF000) gives
        // AFX_IDS_SCSIZE, and SC_MOVE (0xF010) gives AFX_IDS_SCSIZE + 1.
        m_nIDTracking = AFX_IDS_SCSIZE + (nItemID - 0xF000) / 16; // system commands
    } else {
        m_nIDTracking = nItemID;
    }
    // The bar is only rewritten when the item changes, not on every move over the same item.
    if (m_nIDTracking != m_nIDLastMessage)
        SendMessage(WM_SETMESSAGESTRING, m_nIDTracking);
    // This is set after the send because OnSetMessageString clears it.
    m_nFlags |= WF_NOPOPMSG;
}

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu)
{
    // System menus and a null menu are left alone.
    if (bSysMenu || !pMenu)
        return;
    CCmdUI state;
    state.m_pMenu = pMenu;
    state.m_nIndexMax = pMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = pMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        // GetMenuItemID returns 0 for separators and -1 for submenu items.
        if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1))
            continue; // separators and submenus
        state.m_pSubMenu = nullptr;
        // m_bAutoMenuEnable is passed only for ids below 0xF000, so system-command ids never get
        // it.
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        // An update handler may have removed items.
        UINT count = pMenu->GetMenuItemCount();
        // If 10 items drop to 8 while the index is 4, the index becomes 2 and the maximum 8, and
        // the loop goes on from 3.
        if (count < state.m_nIndexMax) {
            state.m_nIndex -= state.m_nIndexMax - count;
            state.m_nIndexMax = count;
        }
    }
}

void CFrameWnd::OnSetPreviewMode(BOOL, void*) {}

// Routing and keys

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // The base class goes first. Key messages then go through the frame's accelerator table, if it
    // has one.
    if (CWnd::PreTranslateMessage(pMsg))
        return TRUE;
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL hAccel = GetDefaultAccelerator();
        return hAccel && ::TranslateAcceleratorA(m_hWnd, hAccel, pMsg);
    }
    return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The view holding the keyboard focus (else the active view), and
    // through it its document, first; then the frame, then the application.
    // The focus can move into a view without a click (Tab, a pane that
    // moves it), and the keys the user types belong there.
    CView* pView = FocusedView();
    // Falls back to the active view when the focus is not in one of this frame's views.
    if (!pView)
        pView = GetActiveView();
    if (pView) {
        if (pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    }
    // The frame's own map comes next, then the application's.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Mini frames

BOOL CMiniFrameWnd::Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID)
{
    // Identical to CreateEx with no extended style of the caller's.
    return CreateEx(0, lpClassName, lpWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CMiniFrameWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle,
                             const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The title is kept for the caption code, and WS_EX_TOOLWINDOW is always added. nID goes in
    // the hMenu slot, where it becomes a child window's id; no creation context is passed.
    m_strTitle = lpWindowName;
    return CWnd::CreateEx(dwExStyle | WS_EX_TOOLWINDOW, lpClassName, lpWindowName, dwStyle, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, AfxHwndOf(pParentWnd),
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), nullptr);
}

BOOL CMiniFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Removes the client edge that CFrameWnd::PreCreateWindow adds to every frame.
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return TRUE;
}
