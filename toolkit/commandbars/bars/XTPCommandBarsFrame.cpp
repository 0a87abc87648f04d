/*
 * The frame window that owns one command-bars manager and routes its messages through it.
 * InitCommandBars creates the manager from a runtime class, makes this frame its site and gives it
 * dock bars before it replaces any earlier manager; loading and saving then pass one profile name
 * to both the options and the bar state. Keys skip accelerators while a bar's edit box has the
 * focus, commands reach that box first, and frame messages go to the manager before the base
 * frame, with bar notifications routed again as WM_NOTIFY.
 */
#include "toolkit/commandbars/bars/XTPCommandBarsFrame.h"

#include "platform/win/Registry.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/bars/XTPCommandBarsDefines.h"
#include "toolkit/commandbars/controls/XTPControlEdit.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"

CXTPCommandBarsFrame::~CXTPCommandBarsFrame()
{
    // The frame holds one reference on the manager.
    if (m_pCommandBars)
        m_pCommandBars->InternalRelease();
}

BOOL CXTPCommandBarsFrame::InitCommandBars(CRuntimeClass* pCommandBarsClass)
{
    if (!pCommandBarsClass || !pCommandBarsClass->IsDerivedFrom(RUNTIME_CLASS(CXTPCommandBars)))
        return FALSE;
    // A theme is set only when XTPPaintManager() returns null, so one already in place is kept.
    if (!XTPPaintManager())
        CXTPPaintManager::SetTheme(1);
    auto* pCommandBars = static_cast<CXTPCommandBars*>(pCommandBarsClass->CreateObject());
    if (!pCommandBars)
        return FALSE;
    pCommandBars->SetSite(this);
    if (!pCommandBars->EnableDocking()) {
        // The new manager is dropped and any earlier one stays in place.
        pCommandBars->InternalRelease();
        return FALSE;
    }
    if (m_pCommandBars)
        m_pCommandBars->InternalRelease();
    m_pCommandBars = pCommandBars;
    return TRUE;
}

void CXTPCommandBarsFrame::LoadCommandBars(LPCTSTR lpszProfileName, BOOL bSilent)
{
    if (!m_pCommandBars)
        return;
    m_pCommandBars->LoadOptions(lpszProfileName);
    m_pCommandBars->LoadBarState(lpszProfileName, bSilent);
}

void CXTPCommandBarsFrame::SaveCommandBars(LPCTSTR lpszProfileName)
{
    if (!m_pCommandBars)
        return;
    tavrin::win::RegistryBatch batch;
    m_pCommandBars->SaveOptions(lpszProfileName);
    m_pCommandBars->SaveBarState(lpszProfileName, TRUE);
}

void CXTPCommandBarsFrame::OnSetPreviewMode(BOOL bPreview, void* pState)
{
    // The bars change for preview before the base frame switches its view.
    if (m_pCommandBars)
        m_pCommandBars->OnSetPreviewMode(bPreview);
    CFrameWnd::OnSetPreviewMode(bPreview, pState);
}

namespace {

// The edit window of a bar's edit or combo box that has the focus.
CXTPEdit* FocusedBarEdit()
{
    return DYNAMIC_DOWNCAST(CXTPEdit, CWnd::FromHandlePermanent(::GetFocus()));
}

} // namespace

BOOL CXTPCommandBarsFrame::PreTranslateMessage(MSG* pMsg)
{
    // Typed keys belong to a focused box on a bar, never to accelerators.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_UNICHAR && pMsg->wParam != VK_RETURN &&
        pMsg->wParam != VK_TAB && pMsg->wParam != VK_ESCAPE && FocusedBarEdit())
        return FALSE;
    if (CFrameWnd::PreTranslateMessage(pMsg))
        return TRUE;
    // The manager sees only messages the base frame did not translate.
    return m_pCommandBars && m_pCommandBars->PreTranslateFrameMessage(pMsg);
}

BOOL CXTPCommandBarsFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Cut, copy and paste go to a focused box on a bar first.
    if (CXTPEdit* pEdit = FocusedBarEdit())
        if (pEdit->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CXTPCommandBarsFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (m_pCommandBars && m_pCommandBars->OnFrameWndMsg(message, wParam, lParam, pResult))
        return TRUE;
    if (message != WM_BAR_CONTROL_NOTIFY)
        return CFrameWnd::OnWndMsg(message, wParam, lParam, pResult);

    // Routed as a child control's WM_NOTIFY, so a message map takes the
    // bars' notifications with ON_NOTIFY.
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    // With no header there is nothing to route, so the message counts as unhandled.
    if (!pHeader)
        return FALSE;
    LRESULT lResult = 0;
    AFX_NOTIFY notify{&lResult, pHeader};
    // The low word carries the notification code and the high word WM_NOTIFY, as for a child's
    // WM_NOTIFY; the handler's result is passed back only when a handler took it.
    if (!OnCmdMsg(static_cast<UINT>(pHeader->idFrom), MAKELONG(LOWORD(pHeader->code), WM_NOTIFY), &notify, nullptr))
        return FALSE;
    if (pResult)
        *pResult = lResult;
    return TRUE;
}
