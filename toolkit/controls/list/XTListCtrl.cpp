/*
 * Binds the list extension to this list control and runs the extension's one-time setup,
 * InitializeList, through the WM_DEFERRED_INIT message. Subclassing posts that message and
 * creation sends it, and m_bPreSubclassInit limits the setup to the first one handled. On
 * destruction the column widths are saved when auto-save is on.
 */
#include "toolkit/controls/list/XTListCtrl.h"

IMPLEMENT_DYNAMIC(CXTListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CXTListCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDrawReflect)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SETTINGCHANGE()
    ON_WM_DESTROY()
    ON_WM_CREATE()
    ON_MESSAGE(WM_DEFERRED_INIT, OnDeferredInit)
END_MESSAGE_MAP()

CXTListCtrl::CXTListCtrl()
{
    ImplAttach(this);
}

CXTListCtrl::~CXTListCtrl() = default;

void CXTListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    // Posted rather than sent, so the setup runs only after subclassing has finished and the
    // message loop reaches it.
    PostMessage(WM_DEFERRED_INIT);
}

BOOL CXTListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The extension sees header notifications first. TRUE means it refused the notification and
    // set the result, so the list control's own handling is skipped.
    if (CXTListBase::OnNotify(wParam, reinterpret_cast<NMHDR*>(lParam), pResult))
        return TRUE;
    return CListCtrl::OnNotify(wParam, lParam, pResult);
}

void CXTListCtrl::OnSettingChange(UINT, LPCTSTR)
{
    Default();
    RefreshColors();
}

void CXTListCtrl::OnDestroy()
{
    if (m_bAutoSave)
        SaveColumnWidths();
    Default();
}

int CXTListCtrl::OnCreate(LPCREATESTRUCT)
{
    const int result = static_cast<int>(Default());
    if (result == -1)
        return -1;
    SendMessage(WM_DEFERRED_INIT);
    return result;
}

LRESULT CXTListCtrl::OnDeferredInit(WPARAM, LPARAM)
{
    if (m_bPreSubclassInit) {
        m_bPreSubclassInit = FALSE;
        InitializeList();
    }
    return 0;
}
