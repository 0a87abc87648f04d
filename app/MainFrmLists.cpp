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
#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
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

// Some selected row's record is unread: the records the rows show, where
// the store holds them now.
bool AnySelectedUnread(CMsgListView* lists, CClassStore* store, int page)
{
    if (!lists || !store)
        return false;
    const std::vector<tavrin::RecordKey> records = lists->GetSelectedRecords(page);
    CClassStore::ItemsLock lock = store->LockItems();
    for (int row : store->FindRecords(records)) {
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
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
        rows.push_back(row);
    // The records the rows show, wherever an update has put them since.
    const std::vector<tavrin::RecordKey> records = m_pListView->GetSelectedRecords(nPage);
    bool changed = false;
    {
        CClassStore::ItemsLock lock = store->LockItems();
        for (int row : store->FindRecords(records)) {
            CStoreItem* item = store->GetItem(row);
            if (item && !item->m_read) {
                item->m_read = 1;
                changed = true;
            }
        }
        // Into the document before the lock is let go: an update that
        // writes the store anew reads the marks from it under this lock.
        if (changed)
            store->SaveReadMarks();
    }
    // Every row leaves the selection, also those read already.
    for (int row : rows)
        list.SetItemState(row, 0, LVIS_SELECTED);
    if (!changed)
        return;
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
        store->SaveReadMarks();
    }
    if (m_pListView && m_pListView->GetList(nPage).m_hWnd)
        m_pListView->GetList(nPage).Invalidate(TRUE);
    m_pTreeView->UpdateItemStates();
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

namespace {

// The word the user knows the page's records by.
CString RecordWord(CSchoolClass* pClass, int nPage)
{
    switch (nPage) {
    case kPicturePage: return "照片";
    case kContactPage: return "通讯录";
    case kNotePage: {
        CAccount* account = pClass ? pClass->GetAccount() : nullptr;
        return account ? account->GetPrivateFeatureName() : CString("在线消息");
    }
    default: return "留言";
    }
}

// The records by the titles their rows show, one a line.
CString TitleLines(CClassStore* store, int nPage, const std::vector<tavrin::RecordKey>& records)
{
    CString lines;
    CClassStore::ItemsLock lock = store->LockItems();
    const std::vector<int> rows = store->FindRecords(records);
    for (size_t k = 0; k < records.size(); ++k) {
        const CStoreItem* item = rows[k] >= 0 ? store->GetItem(rows[k]) : nullptr;
        lines += "\n“" + (item ? tavrin::app::CellText(nPage, *item, 1) : CString()) + "”";
    }
    return lines;
}

} // namespace

void CMainFrame::DeleteSelected(int nPage, BOOL bLocalOnly, CSchoolClass* pClass,
                                const std::vector<tavrin::RecordKey>& records)
{
    // The records were chosen in this class's list.
    CSchoolClass* c = CurrentClass(m_pTreeView);
    CClassStore* store = PageStore(c, nPage);
    if (!store || !m_pListView || c != pClass)
        return;
    std::vector<tavrin::RecordKey> found;
    std::vector<CString> custoIds;
    int before = 0;
    size_t lost = 0;
    {
        // Held from finding the records to the local delete: a load of the
        // list between them would number the records anew.
        CClassStore::ItemsLock lock = store->LockItems();
        const std::vector<int> rows = store->FindRecords(records);
        CStringArray ids;
        for (size_t k = 0; k < records.size(); ++k) {
            CString id;
            if (rows[k] >= 0 && store->GetCustoIdAt(rows[k], id)) {
                found.push_back(records[k]);
                custoIds.push_back(id);
                ids.Add(id);
            }
        }
        lost = records.size() - found.size();
        before = store->GetItemCount();
        if (!found.empty() && bLocalOnly) {
            switch (nPage) {
            case kMessagePage: c->GetMessageStore()->DeleteItems(ids, TRUE, 0); break;
            case kPicturePage: c->GetPictureStore()->DeleteItems(ids, TRUE, 0); break;
            case kNotePage: c->GetPrivateStore()->DeleteItems(ids, TRUE, 0); break;
            case kContactPage: c->GetContactStore()->DeleteItems(ids, TRUE); break;
            }
        } else if (!found.empty()) {
            // The server delete finds them again by these keys when it runs.
            store->SetAskedRecords(found);
        }
    }
    if (!found.empty() && !bLocalOnly) {
        CStringArray ids;
        for (const CString& id : custoIds)
            ids.Add(id);
        switch (nPage) {
        case kMessagePage: c->GetMessageStore()->DeleteItems(ids, FALSE, 0); break;
        case kPicturePage: c->GetPictureStore()->DeleteItems(ids, FALSE, 0); break;
        case kNotePage: c->GetPrivateStore()->DeleteItems(ids, FALSE, 0); break;
        default: break;
        }
        // A delete that was posted took the keys; the rows stay as they are
        // until the site has answered.
        if (!store->HasAskedRecords())
            m_pListView->OnServerDeleteAsked(nPage, store, found);
        store->SetAskedRecords({});
    }
    std::vector<tavrin::RecordKey> kept;
    if (bLocalOnly && !found.empty()) {
        const std::vector<int> after = store->FindRecords(found);
        std::vector<tavrin::RecordKey> deleted;
        for (size_t k = 0; k < found.size(); ++k)
            (after[k] >= 0 ? kept : deleted).push_back(found[k]);
        const bool removed = store->GetItemCount() == before - static_cast<int>(deleted.size());
        if (!removed) {
            // The store changed meanwhile: the rows are read again.
            m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
        }
        m_pListView->OnItemsDeleted(nPage, deleted, removed);
    }
    m_pTreeView->UpdateItemStates();
    if (lost == 0 && kept.empty())
        return;
    // Never another record in its place: what cannot be found for certain stays.
    const CString word = RecordWord(c, nPage);
    CString text;
    if (lost > 0) {
        text.Format("%d条%s已经不在，或者无法和别的%s区分开，没有删除。", static_cast<int>(lost), word.GetString(),
                    word.GetString());
    }
    if (!kept.empty()) {
        if (!text.IsEmpty())
            text += "\n";
        text += "下列" + word + "没有删除，仍然保留：" + TitleLines(store, nPage, kept);
    }
    ::MessageBox(m_hWnd, text, "错误", MB_OK | MB_ICONERROR);
}

void CMainFrame::OnServerDeleteEnded(CSchoolClass* pClass, int nPage, BOOL bShown)
{
    CClassStore* store = PageStore(pClass, nPage);
    if (!store || !m_pListView)
        return;
    const std::vector<CString> refused = store->TakeRefusedDeletes();
    const std::vector<tavrin::RecordKey> kept = m_pListView->OnServerDeleteEnded(nPage, store, bShown);
    if (kept.empty())
        return;
    std::vector<tavrin::RecordKey> denied, failed;
    for (const tavrin::RecordKey& key : kept) {
        // A record the site gave no id of its own (a message the user may
        // not delete there) cannot be deleted on the site: as refused.
        const bool wasRefused =
            key.ownId.IsEmpty() || std::find(refused.begin(), refused.end(), key.ownId) != refused.end();
        (wasRefused ? denied : failed).push_back(key);
    }
    const CString word = RecordWord(pClass, nPage);
    // The status bar keeps it in sight after the box is gone.
    CString status;
    if (!denied.empty())
        status.Format("网站拒绝删除%d条%s，%s仍然保留", static_cast<int>(denied.size()), word.GetString(),
                      word.GetString());
    else
        status.Format("%d条%s没能从网站上删除，仍然保留", static_cast<int>(failed.size()), word.GetString());
    SetMessageText(status);
    CString text;
    if (!denied.empty())
        text = "网站拒绝删除下列" + word + "，它们仍然保留：" + TitleLines(store, nPage, denied);
    if (!failed.empty()) {
        if (!text.IsEmpty())
            text += "\n";
        text += "下列" + word + "没能从网站上删除，仍然保留：" + TitleLines(store, nPage, failed);
    }
    ::MessageBox(m_hWnd, text, "错误", MB_OK | MB_ICONERROR);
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
    // What the user selected before the question, by what names each record
    // across a renumbering: a read-all run that ends while the question is
    // open numbers the records anew, and a custo_id taken before may then
    // name another record.
    CSchoolClass* c = CurrentClass(m_pTreeView);
    const std::vector<tavrin::RecordKey> records =
        m_pListView ? m_pListView->GetSelectedRecords(nPage) : std::vector<tavrin::RecordKey>();
    int choice = 0;
    if (nPage == kContactPage) {
        if (::MessageBox(m_hWnd, "确定要删除选中的通讯录吗？", "警告", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return;
    } else if ((choice = AskDeleteChoice()) < 0) {
        return;
    }
    if (CurrentClass(m_pTreeView) != c || records.empty())
        return;
    // Members are only ever deleted here, never on the server.
    DeleteSelected(nPage, nPage == kContactPage || choice == 0, c, records);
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
