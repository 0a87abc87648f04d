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

std::vector<CString> RemoveListedItems(CClassStore& store, const char* /*the store's own root*/, const CStringArray& asked)
{
    std::vector<CString> ids;
    CClassStore::ItemsLock lock = store.LockItems();
    CStringArray custoIds;
    custoIds.Copy(asked);
    store.FindDeleteTargets(custoIds);
    for (INT_PTR n = 0; n < custoIds.GetSize(); ++n) {
        const CString& custoId = custoIds[n];
        int index = -1;
        for (int i = 0; i < store.GetItemCount() && index < 0; ++i)
            if (store.GetItem(i)->m_custoId == custoId)
                index = i;
        // The element the record was listed from, whatever number the
        // document gives it now: its id is what the site is asked about.
        CString id;
        if (index >= 0 && store.RemoveListedRecord(index, &id))
            ids.push_back(id);
    }
    return ids;
}

void MarkNoteReplied(CPrivateStore& store, int noteNumber)
{
    CString key;
    key.Format("%d", noteNumber);
    CClassStore::ItemsLock lock = store.LockItems();
    CPrivateItem* item = store.FindItem(CString(), key);
    if (!item)
        return;
    item->m_replyStatus = "yes";
    CXmlFile& xml = *store.GetXmlFile();
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    if (cursor.FindChildElem("private") && cursor.FindChildElemWithAttrib("item", "custo_id", XmlEscapeString(key))) {
        cursor.SetChildData("reply_status", "yes");
        store.SaveDocument();
    }
}

} // namespace tavrin
