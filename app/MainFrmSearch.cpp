// The search toolbar of the main frame: its controls, the history kept in
// search.xml, the search of the current list tab and the check box's label.
#include "app/MainFrm.h"
#include "app/MsgListView.h"
#include "app/SearchHistory.h"
#include "app/TavrinView.h"

#include "core/model/ClassStore.h"
#include "core/services/FolderUtil.h"
#include "res/resource.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/bars/XTPCommandBarsDefines.h"
#include "toolkit/commandbars/controls/XTPControlComboBox.h"
#include "toolkit/commandbars/controls/XTPControlCustom.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"

#include <string>

namespace {

CString SearchHistoryFile() { return GetAppDir() + "\\search.xml"; }

std::vector<CString> ComboEntries(CXTPControlComboBox* pCombo)
{
    std::vector<CString> entries;
    CXTPControlComboBoxList* pList = pCombo->GetComboList();
    if (!pList || !pList->m_hWnd)
        return entries;
    for (int i = 0; i < pCombo->GetCount(); ++i) {
        const LRESULT length = pList->SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(i));
        if (length < 0)
            continue;
        std::string text(static_cast<size_t>(length) + 1, '\0');
        pList->SendMessage(LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        entries.emplace_back(text.c_str());
    }
    return entries;
}

} // namespace

BOOL CMainFrame::CreateSearchControl(CreateBarControlInfo* pInfo)
{
    if (!pInfo->pCommandBar || pInfo->pCommandBar->GetBarID() != IDR_SEARCH_TOOLBAR)
        return FALSE;
    switch (pInfo->nID) {
    case ID_SEARCH_LABEL:
    case ID_SEARCH_WITHIN_LABEL: {
        auto* pStatic = static_cast<CXTPControlStatic*>(CXTPControlStatic::CreateObject());
        pStatic->SetCaption(pInfo->nID == ID_SEARCH_LABEL ? "搜索:" : " 在结果中搜索 ");
        pStatic->SetFlags(xtpFlagManualUpdate);
        pStatic->SetID(pInfo->nID);
        pInfo->pControl = pStatic;
        return TRUE;
    }
    case ID_SEARCH_WITHIN: {
        // The toolkit may rebuild the bar; the check box keeps its state.
        if (!m_wndSearchWithin.m_hWnd &&
            !m_wndSearchWithin.Create("", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 0, 13, 13), this,
                                      ID_SEARCH_WITHIN))
            return FALSE;
        CXTPControlCustom* pCustom = CXTPControlCustom::CreateControlCustom(&m_wndSearchWithin);
        pCustom->SetID(ID_SEARCH_WITHIN);
        m_wndSearchWithin.SetWindowText("");
        pCustom->SetVerticalPositionOption(xtpVerticalHide);
        pCustom->SetFlags(xtpFlagManualUpdate);
        pCustom->SetBorders(7, 0, 0, 0);
        // The box and its words go to the chevron's popup together.
        pCustom->SetKeepWithNext(TRUE);
        pInfo->pControl = pCustom;
        return TRUE;
    }
    case ID_SEARCH_COMBO: {
        auto* pCombo = static_cast<CXTPControlComboBox*>(CXTPControlComboBox::CreateObject());
        for (const CString& text : tavrin::app::LoadSearchHistory(SearchHistoryFile()))
            pCombo->AddString(text);
        pCombo->SetWidth(120);
        pCombo->GetCommandBar()->SetWidth(200);
        pCombo->SetDropDownListStyle(TRUE);
        pCombo->SetID(ID_SEARCH_COMBO);
        pInfo->pControl = pCombo;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

CClassStore* CMainFrame::GetSearchStore()
{
    if (m_searchStoreSource)
        return m_searchStoreSource();
    if (!m_pTreeView || !m_pListView || !m_pListView->m_hWnd)
        return nullptr;
    return tavrin::app::SearchStoreOfTab(m_pTreeView->GetCurrentClass(), m_pListView->GetCurrentPage());
}

void CMainFrame::OnUpdateSearchCombo(CCmdUI* pCmdUI)
{
    BOOL bCombo = FALSE;
    if (auto* pUI = dynamic_cast<CXTPControlCmdUI*>(pCmdUI); pUI && pUI->m_pBar)
        bCombo = DYNAMIC_DOWNCAST(CXTPControlComboBox, pUI->m_pBar->GetControl(static_cast<int>(pUI->m_nIndex))) !=
                 nullptr;
    pCmdUI->Enable(tavrin::app::IsSearchBoxEnabled(bCombo, GetSearchStore()));
}

void CMainFrame::OnUpdateSearchWithin(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CMainFrame::OnSearch(NMHDR* pNotifyStruct, LRESULT* pResult)
{
    auto* pInfo = reinterpret_cast<BarControlNotifyInfo*>(pNotifyStruct);
    auto* pCombo = DYNAMIC_DOWNCAST(CXTPControlComboBox, pInfo->pControl);
    if (!pCombo)
        return;
    if (CClassStore* pStore = GetSearchStore()) {
        const CString text = pCombo->GetEditText();
        pStore->StartSearch(text, m_wndSearchWithin.GetCheck() == BST_CHECKED);
        if (!text.IsEmpty() && pCombo->FindStringExact(0, text) < 0) {
            pCombo->InsertString(0, text);
            tavrin::app::SaveSearchHistory(SearchHistoryFile(), ComboEntries(pCombo));
        }
    }
    *pResult = 1;
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    // A quick second click arrives as a double click (the bar's class asks
    // for them); it is a click on the label all the same. Only a click the
    // bar itself gets: a menu open over the words takes its own clicks.
    if ((pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONDBLCLK) && m_wndSearchWithin.m_hWnd) {
        CXTPCommandBars* pCommandBars = GetCommandBars();
        CXTPCommandBar* pBar = pCommandBars ? pCommandBars->GetToolBar(IDR_SEARCH_TOOLBAR) : nullptr;
        if (pBar && pBar->m_hWnd && pMsg->hwnd == pBar->m_hWnd) {
            CRect rcBar;
            pBar->GetWindowRect(&rcBar);
            if (tavrin::app::IsOnSearchWithinLabel(rcBar, pMsg->pt)) {
                m_wndSearchWithin.SetCheck(m_wndSearchWithin.GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
                return TRUE;
            }
        }
    }
    // Through the bars' pre-translation: a focused search box keeps its
    // editing keys (copy, paste, select all, undo).
    return CXTPCommandBarsFrame::PreTranslateMessage(pMsg);
}
