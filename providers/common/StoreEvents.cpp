#include "providers/common/StoreEvents.h"

#include "core/model/Account.h"
#include "core/model/ClassStore.h"
#include "core/model/ModelEvents.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/XmlFile.h"
#include "core/services/XmlText.h"
#include "platform/win/WinMessage.h"

#include <algorithm>

namespace tavrin {

namespace {

HWND NotifyWnd(CClassStore& store)
{
    CSchoolClass* schoolClass = store.GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    return account ? account->GetNotifyWnd() : nullptr;
}

} // namespace

void LogToClass(CClassStore& store, const CString& text)
{
    if (CSchoolClass* schoolClass = store.GetSchoolClass())
        schoolClass->Log(text);
}

void PostClassEvent(CClassStore& store, WPARAM code)
{
    if (HWND wnd = NotifyWnd(store))
        PostMessage(wnd, WM_CLASS_EVENT, code, reinterpret_cast<LPARAM>(store.GetSchoolClass()));
}

void SendClassEvent(CClassStore& store, WPARAM code)
{
    if (HWND wnd = NotifyWnd(store))
        SendMessage(wnd, WM_CLASS_EVENT, code, reinterpret_cast<LPARAM>(store.GetSchoolClass()));
}

int SignInFor(CClassStore& store, CHttpClient* client)
{
    CSchoolClass* schoolClass = store.GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    CString page;
    return account ? account->Login(client, &page) : 0;
}

void ShowSignInFailure(CClassStore& store)
{
    CSchoolClass* schoolClass = store.GetSchoolClass();
    if (CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr)
        account->ShowSignInFailure();
}

std::vector<SiteDeleteTarget> ListedDeleteTargets(CClassStore& store, const CStringArray& asked)
{
    std::vector<SiteDeleteTarget> targets;
    CClassStore::ItemsLock lock = store.LockItems();
    CStringArray custoIds;
    custoIds.Copy(asked);
    store.FindDeleteTargets(custoIds);
    for (INT_PTR n = 0; n < custoIds.GetSize(); ++n) {
        bool asked = false;
        for (INT_PTR m = 0; m < n && !asked; ++m)
            asked = custoIds[m] == custoIds[n];
        for (int i = 0; i < store.GetItemCount() && !asked; ++i) {
            const CStoreItem* item = store.GetItem(i);
            if (item && item->m_custoId == custoIds[n]) {
                // The site is asked about the id of the element the record
                // was listed from, as long as that element is there.
                CString id = item->m_id;
                if (!item->m_element.IsEmpty()) {
                    auto document = store.GetXmlFile()->Lock();
                    id = XmlUnescapeString(item->m_element.FindAttribute("id").GetValue());
                }
                targets.push_back({store.KeyOf(*item), id});
                break;
            }
        }
    }
    return targets;
}

bool RemoveDeletedRecord(CClassStore& store, const RecordKey& key)
{
    {
        CClassStore::ItemsLock lock = store.LockItems();
        // Remembered in the same hold: an update that writes the list anew
        // from a page read before does so before this or knows of it.
        store.NoteGoneAtSite(key);
        const int row = store.FindRecord(key);
        if (row < 0 || !store.RemoveListedRecord(row))
            return false;
    }
    // Past the items lock: the window does not wait for the write.
    store.SaveSiteChange();
    return true;
}

void MarkNoteReplied(CPrivateStore& store, int noteNumber)
{
    // The list and the document agree while the items lock is held: an
    // update writes the notes anew and lists them under it.
    CClassStore::ItemsLock lock = store.LockItems();
    CPrivateItem* item = store.FindAnsweredNote(noteNumber);
    if (!item)
        return;
    item->m_replyStatus = "yes";
    CXmlFile& xml = *store.GetXmlFile();
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    if (cursor.FindChildElem("private") &&
        cursor.FindChildElemWithAttrib("item", "custo_id", XmlEscapeString(item->m_custoId))) {
        cursor.SetChildData("reply_status", "yes");
        store.SaveDocument();
    }
}

} // namespace tavrin
