// The list commands: select all rows, mark selected rows or whole stores
// read, and delete the selected records locally or also on the server.
// Rows are read and read marks written under the store's items lock: a
// worker may reload the store while the window works on its rows.
#include "app/MainFrm.h"

#include "app/ItemListRules.h"
#include "app/ListPosition.h"
#include "app/MsgListView.h"
#include "app/TavrinView.h"
#include "app/dialogs/DeleteConfirmDlg.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "platform/win/MessageBox.h"

#include <vector>

using tavrin::app::kContactPage;
using tavrin::app::kMessagePage;
using tavrin::app::kNotePage;
using tavrin::app::kPicturePage;
using tavrin::app::PageStore;

namespace {

CSchoolClass* CurrentClass(CTavrinView* tree) { return tree ? tree->GetCurrentClass() : nullptr; }

void SelectAllRows(CMsgListView* lists, int page)
{
    if (lists && lists->GetList(page).m_hWnd)
        lists->GetList(page).SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
}

// Some selected row's record is unread.
bool AnySelectedUnread(CMsgListView* lists, CClassStore* store, int page)
{
    if (!lists || !store)
        return false;
    CListCtrl& list = lists->GetList(page);
    if (!list.m_hWnd)
        return false;
    CClassStore::ItemsLock lock = store->LockItems();
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        if (CStoreItem* item = store->GetItem(row); item && !item->m_read)
            return true;
    }
    return false;
}

bool HasUnread(CClassStore* store) { return store && store->GetUnreadCount() > 0; }

} // namespace

void CMainFrame::OnSelectAllMessages() { SelectAllRows(m_pListView, kMessagePage); }

void CMainFrame::OnSelectAllPhotos() { SelectAllRows(m_pListView, kPicturePage); }

void CMainFrame::OnSelectAllContacts() { SelectAllRows(m_pListView, kContactPage); }

void CMainFrame::OnSelectAllOnlineInfo() { SelectAllRows(m_pListView, kNotePage); }

void CMainFrame::MarkSelectedRead(int nPage)
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    CClassStore* store = PageStore(c, nPage);
    if (!store || !m_pListView || !m_pListView->GetList(nPage).m_hWnd)
        return;
    CListCtrl& list = m_pListView->GetList(nPage);
    std::vector<int> rows;
    bool changed = false;
    {
        CClassStore::ItemsLock lock = store->LockItems();
        for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
            rows.push_back(row);
            CStoreItem* item = store->GetItem(row);
            if (item && !item->m_read) {
                item->m_read = 1;
                changed = true;
            }
        }
    }
    // Every row leaves the selection, also those read already.
    for (int row : rows)
        list.SetItemState(row, 0, LVIS_SELECTED);
    if (!changed)
        return;
    store->SaveReadMarks();
    m_pTreeView->UpdateItemStates();
}

void CMainFrame::MarkAllRead(int nPage)
{
    CClassStore* store = PageStore(CurrentClass(m_pTreeView), nPage);
    if (!store)
        return;
    {
        CClassStore::ItemsLock lock = store->LockItems();
        for (int i = 0; i < store->GetItemCount(); ++i) {
            if (CStoreItem* item = store->GetItem(i))
                item->m_read = 1;
        }
    }
    if (m_pListView && m_pListView->GetList(nPage).m_hWnd)
        m_pListView->GetList(nPage).Invalidate(TRUE);
    m_pTreeView->UpdateItemStates();
    store->SaveReadMarks();
}

void CMainFrame::OnMarkMessagesRead() { MarkSelectedRead(kMessagePage); }

void CMainFrame::OnMarkPhotosRead() { MarkSelectedRead(kPicturePage); }

void CMainFrame::OnMarkOnlineInfoRead() { MarkSelectedRead(kNotePage); }

void CMainFrame::OnMarkAllMessagesRead() { MarkAllRead(kMessagePage); }

void CMainFrame::OnMarkAllPhotosRead() { MarkAllRead(kPicturePage); }

void CMainFrame::OnMarkAllOnlineInfoRead() { MarkAllRead(kNotePage); }

void CMainFrame::OnMarkAllDataRead()
{
    OnMarkAllMessagesRead();
    OnMarkAllPhotosRead();
    OnMarkAllOnlineInfoRead();
}

void CMainFrame::UpdateMarkSelectedRead(CCmdUI* pCmdUI, int nPage)
{
    pCmdUI->Enable(AnySelectedUnread(m_pListView, PageStore(CurrentClass(m_pTreeView), nPage), nPage));
}

void CMainFrame::OnUpdateMarkMessagesRead(CCmdUI* pCmdUI) { UpdateMarkSelectedRead(pCmdUI, kMessagePage); }

void CMainFrame::OnUpdateMarkPhotosRead(CCmdUI* pCmdUI) { UpdateMarkSelectedRead(pCmdUI, kPicturePage); }

void CMainFrame::OnUpdateMarkOnlineInfoRead(CCmdUI* pCmdUI) { UpdateMarkSelectedRead(pCmdUI, kNotePage); }

void CMainFrame::OnUpdateMarkAllMessagesRead(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasUnread(PageStore(CurrentClass(m_pTreeView), kMessagePage)));
}

void CMainFrame::OnUpdateMarkAllPhotosRead(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasUnread(PageStore(CurrentClass(m_pTreeView), kPicturePage)));
}

void CMainFrame::OnUpdateMarkAllOnlineInfoRead(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasUnread(PageStore(CurrentClass(m_pTreeView), kNotePage)));
}

void CMainFrame::OnUpdateMarkAllDataRead(CCmdUI* pCmdUI)
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    pCmdUI->Enable(c && (HasUnread(PageStore(c, kMessagePage)) || HasUnread(PageStore(c, kPicturePage)) ||
                         HasUnread(PageStore(c, kNotePage))));
}

void CMainFrame::DeleteSelected(int nPage, BOOL bLocalOnly, CSchoolClass* pClass,
                                const std::vector<CString>& custoIds)
{
    // The records were chosen in this class's list.
    CSchoolClass* c = CurrentClass(m_pTreeView);
    CClassStore* store = PageStore(c, nPage);
    if (!store || !m_pListView || c != pClass)
        return;
    CStringArray ids;
    for (const CString& id : custoIds)
        ids.Add(id);
    const int before = store->GetItemCount();
    switch (nPage) {
    case kMessagePage: c->GetMessageStore()->DeleteItems(ids, bLocalOnly, 0); break;
    case kPicturePage: c->GetPictureStore()->DeleteItems(ids, bLocalOnly, 0); break;
    case kNotePage: c->GetPrivateStore()->DeleteItems(ids, bLocalOnly, 0); break;
    case kContactPage: c->GetContactStore()->DeleteItems(ids, TRUE); break;
    }
    // Only a local delete took the records out now; a server delete takes
    // them out as the site confirms each, and its end refreshes the list.
    const bool removed = bLocalOnly && store->GetItemCount() == before - static_cast<int>(custoIds.size());
    if (bLocalOnly && !removed) {
        // The store refused or changed meanwhile: the rows are read again.
        m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
    }
    m_pListView->OnItemsDeleted(nPage, custoIds, removed);
    m_pTreeView->UpdateItemStates();
}

namespace {

// OK with neither choice made deletes here only: a delete on the server cannot be undone.
int AskDeleteChoice()
{
    CDeleteConfirmDlg dlg;
    if (dlg.DoModal() != IDOK)
        return -1;
    return dlg.m_nChoice == 1 ? 1 : 0;
}

} // namespace

void CMainFrame::AskAndDelete(int nPage)
{
    // What the user selected before the question: an update while it is
    // open may move the rows, never the records deleted.
    CSchoolClass* c = CurrentClass(m_pTreeView);
    const std::vector<CString> ids = m_pListView ? m_pListView->GetSelectedCustoIds(nPage) : std::vector<CString>();
    const std::vector<tavrin::app::RecordKey> records = tavrin::app::KeysOf(PageStore(c, nPage), ids);
    int choice = 0;
    if (nPage == kContactPage) {
        if (::MessageBox(m_hWnd, "确定要删除选中的通讯录吗？", "警告", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return;
    } else if ((choice = AskDeleteChoice()) < 0) {
        return;
    }
    if (CurrentClass(m_pTreeView) != c)
        return;
    // Found again by their own ids: a read-all run that ended while the
    // question was open numbers the records anew, and a custo_id taken
    // before may now name another record.
    std::vector<CString> current;
    if (CClassStore* store = PageStore(c, nPage)) {
        CClassStore::ItemsLock lock = store->LockItems();
        for (int row : tavrin::app::RowsOf(store, records)) {
            CString id;
            if (row >= 0 && store->GetCustoIdAt(row, id))
                current.push_back(id);
        }
    }
    if (current.empty())
        return;
    // Members are only ever deleted here, never on the server.
    DeleteSelected(nPage, nPage == kContactPage || choice == 0, c, current);
}

void CMainFrame::OnDeleteMessages() { AskAndDelete(kMessagePage); }

void CMainFrame::OnDeletePhotos() { AskAndDelete(kPicturePage); }

void CMainFrame::OnDeleteOnlineInfo() { AskAndDelete(kNotePage); }

void CMainFrame::OnDeleteContacts() { AskAndDelete(kContactPage); }

void CMainFrame::OnUpdateDeleteMessages(CCmdUI* pCmdUI)
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    pCmdUI->Enable(c && c->GetMessageStore() && !c->GetMessageStore()->IsDeleting());
}

void CMainFrame::OnUpdateDeletePhotos(CCmdUI* pCmdUI)
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    pCmdUI->Enable(c && c->GetPictureStore() && !c->GetPictureStore()->IsDeleting());
}

void CMainFrame::OnUpdateDeleteOnlineInfo(CCmdUI* pCmdUI)
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    pCmdUI->Enable(c && c->GetPrivateStore() && !c->GetPrivateStore()->IsDeleting());
}
