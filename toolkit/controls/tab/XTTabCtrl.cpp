/*
 * Connects the native tab control's messages to the page logic it inherits from CXTTabBase. The
 * constructor binds that logic to this control. Creation or subclassing runs the shared
 * initialisation. Painting goes to OnPaintTabs, and Ctrl+Tab and F6 are handled before the native
 * control sees them. Commands reach the page on top first. A selection change comes in two
 * reflected notifications: the first turns drawing off and the second turns it back on, so the
 * page swap appears in one repaint.
 */
#include "toolkit/controls/tab/XTTabCtrl.h"

#include "toolkit/controls/tab/XTTabCtrlTheme.h"

IMPLEMENT_DYNAMIC(CXTTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CXTTabCtrl, CTabCtrl)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETTINGCHANGE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_RBUTTONDOWN()
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_WINDOWPOSCHANGED()
    ON_NOTIFY_REFLECT_EX(TCN_SELCHANGING, OnSelChangingReflect)
    ON_NOTIFY_REFLECT_EX(TCN_SELCHANGE, OnSelChangeReflect)
    ON_MESSAGE(WM_DEFERRED_INIT, OnDeferredInitMessage)
    ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
END_MESSAGE_MAP()

CXTTabCtrl::CXTTabCtrl()
{
    // Binding here, before any window exists, means PreSubclassWindow and OnCreate both find the
    // control already set when they call OnInitCreate.
    ImplAttach(this);
}

CXTTabCtrl::~CXTTabCtrl() = default;

BOOL CXTTabCtrl::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (RouteToActivePage(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CTabCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CXTTabCtrl::PreSubclassWindow()
{
    CTabCtrl::PreSubclassWindow();
    // A window attached by subclassing gets no WM_CREATE through this map, so initialisation also
    // runs on this path.
    OnInitCreate();
}

BOOL CXTTabCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (TranslateTabKey(pMsg))
        return TRUE;
    return CTabCtrl::PreTranslateMessage(pMsg);
}

void CXTTabCtrl::OnThemeChanged()
{
    if (m_hWnd)
        Invalidate(FALSE);
}

void CXTTabCtrl::OnPaint()
{
    OnPaintTabs();
}

void CXTTabCtrl::OnSettingChange(UINT, LPCTSTR)
{
    // The native control updates itself first, so the page logic refreshes against its new
    // metrics.
    Default();
    OnTabSettingChange();
}

void CXTTabCtrl::OnSysColorChange()
{
    Default();
    OnTabSettingChange();
}

void CXTTabCtrl::OnRButtonDown(UINT, CPoint point)
{
    // Only the menu: the native control never sees the press.
    OnTabRButtonDown(point);
}

int CXTTabCtrl::OnCreate(LPCREATESTRUCT)
{
    const int result = static_cast<int>(Default());
    // Creation failed: -1 aborts the window and the page logic is never initialised.
    if (result == -1)
        return -1;
    OnInitCreate();
    return result;
}

void CXTTabCtrl::OnDestroy()
{
    // Pages are removed while the control and its children still exist, before default
    // destruction.
    DeleteAllViews(TRUE);
    Default();
}

void CXTTabCtrl::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    OnTabWindowPosChanged(lpwndpos);
    Default();
    // Condensing runs after the native move, so labels are measured against the new size.
    if (m_bAutoCondense)
        Condense();
}

BOOL CXTTabCtrl::OnSelChangingReflect(NMHDR*, LRESULT* pResult)
{
    // Drawing stays off until OnSelChangeReflect turns it back on.
    SetRedraw(FALSE);
    OnSelChanging();
    *pResult = 0;
    // A zero result allows the change, and FALSE lets the parent receive the notification too.
    return FALSE;
}

BOOL CXTTabCtrl::OnSelChangeReflect(NMHDR*, LRESULT* pResult)
{
    OnSelChange();
    SetRedraw(TRUE);
    // The pages were shown and hidden while drawing was off: they are drawn
    // again with the strip, or the old page's pixels stay on screen.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    *pResult = 0;
    return FALSE;
}

LRESULT CXTTabCtrl::OnDeferredInitMessage(WPARAM, LPARAM lParam)
{
    OnDeferredInit(lParam);
    return 0;
}

LRESULT CXTTabCtrl::OnInitialUpdate(WPARAM, LPARAM)
{
    Initialize();
    return 0;
}
