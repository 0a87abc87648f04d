/*
 * Owns a class's four stores, its bounded log and its identity fields, and orders their shutdown.
 * Close is one-shot: it begins closing on the shared state and each store, aborts until the
 * class-info task lets go, shuts the pool down, then closes the stores. TearDown follows Close by
 * waiting until no other thread's walk holds the class, which Hold and LetGo track as a list of
 * thread ids, and then frees the stores. Log lines and the text fields each have their own mutex,
 * and a new log line posts a window message to the account's notify window.
 */
#include "core/model/SchoolClass.h"

#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/ModelEvents.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/services/XmlCursor.h"
#include "core/services/XmlText.h"

#include <algorithm>

CSchoolClass::CSchoolClass()
{
}

CSchoolClass::~CSchoolClass()
{
    // A second TearDown is harmless: Close returns at once, and GetStores finds only null
    // pointers, so nothing is deleted twice.
    TearDown();
}

void CSchoolClass::TearDown()
{
    Close();
    WaitForWalks();
    CClassStore* stores[4];
    // The stores are collected before the pointers are cleared, so the deletes still reach them
    // while readers of the pointers already see null.
    int count = GetStores(stores);
    m_privateStore = nullptr;
    m_pictureStore = nullptr;
    m_messageStore = nullptr;
    m_contactStore = nullptr;
    for (int i = 0; i < count; ++i)
        delete stores[i];
}

void CSchoolClass::Hold()
{
    std::lock_guard<std::mutex> lock(m_holdLock);
    // Each Hold adds one entry, so a thread that holds twice must let go twice.
    m_holders.push_back(std::this_thread::get_id());
}

void CSchoolClass::LetGo()
{
    std::lock_guard<std::mutex> lock(m_holdLock);
    auto it = std::find(m_holders.begin(), m_holders.end(), std::this_thread::get_id());
    // One entry is removed per call. Waiters are woken even when the thread held nothing.
    if (it != m_holders.end())
        m_holders.erase(it);
    m_letGo.notify_all();
}

void CSchoolClass::WaitForWalks()
{
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_holdLock);
    // The wait ends once every entry is this thread, an empty list included. For example, holders
    // {A, A} let thread A pass, while {A, B} wait for B to let go.
    m_letGo.wait(lock, [&] {
        return std::all_of(m_holders.begin(), m_holders.end(), [&](std::thread::id id) { return id == self; });
    });
}

int CSchoolClass::GetStores(CClassStore* stores[4]) const
{
    int count = 0;
    // The fixed order is private, picture, message, contact. Null stores are skipped, so the
    // result packs from the front and the count is 0 to 4.
    CClassStore* all[4] = {m_privateStore, m_pictureStore, m_messageStore, m_contactStore};
    for (CClassStore* store : all) {
        if (store)
            stores[count++] = store;
    }
    return count;
}

void CSchoolClass::UpdateClassInfo(int) {}
void CSchoolClass::CreateStores() {}

void CSchoolClass::StartUpdateClassInfo(int param)
{
    // A refused claim posts nothing.
    if (m_state.Claim(m_classInfoBusy))
        m_state.Post(m_pool, new CClassInfoTask(this, &m_state, &m_classInfoBusy, param));
}

BOOL CSchoolClass::IsBusy()
{
    if (m_classInfoBusy.load())
        return TRUE;
    if (m_contactStore && m_contactStore->IsBusy())
        return TRUE;
    if (m_messageStore && m_messageStore->IsBusy())
        return TRUE;
    if (m_pictureStore && m_pictureStore->IsBusy())
        return TRUE;
    return m_privateStore && m_privateStore->IsBusy();
}

int CSchoolClass::GetUnreadMessageCount()
{
    return m_messageStore ? m_messageStore->GetUnreadCount() : 0;
}

int CSchoolClass::GetUnreadPrivateCount()
{
    return m_privateStore ? m_privateStore->GetUnreadCount() : 0;
}

int CSchoolClass::GetUnreadPictureCount()
{
    return m_pictureStore ? m_pictureStore->GetUnreadCount() : 0;
}

void CSchoolClass::Log(const CString& text)
{
    std::lock_guard<std::mutex> lock(m_logLock);
    m_logLines.Add(CTime::GetCurrentTime().Format("[%H:%M:%S]") + text);
    // Each Add that passes the limit drops the oldest line, so the log holds at most 256 lines.
    if (m_logLines.GetSize() > m_logLimit)
        m_logLines.RemoveAt(0);
    // The message carries this class as its LPARAM, and it is posted without waiting, while the
    // log lock is still held.
    HWND wnd = m_account ? m_account->GetNotifyWnd() : nullptr;
    if (wnd)
        PostMessage(wnd, WM_CLASS_EVENT, 0, reinterpret_cast<LPARAM>(this));
}

int CSchoolClass::GetLogCount()
{
    std::lock_guard<std::mutex> lock(m_logLock);
    return static_cast<int>(m_logLines.GetSize());
}

CString CSchoolClass::GetLogLine(int index)
{
    std::lock_guard<std::mutex> lock(m_logLock);
    // An index out of range gives an empty string, not an error.
    if (index < 0 || index >= m_logLines.GetSize())
        return CString();
    return m_logLines[index];
}

int CSchoolClass::LoadFromAccountFile()
{
    if (!m_account)
        return 0;
    CXmlFile file;
    CXmlCursor cursor(file);
    // It returns 0 when there is no account, the file does not load, there is no account element,
    // or no class element whose id attribute matches the escaped id. The fields are set only after
    // all of these succeed.
    if (!cursor.Load(m_account->GetDataFolder() + "\\tavrin.xml", FALSE))
        return 0;
    file.ResetPos(cursor.GetId());
    if (!cursor.FindChildElem("account", FALSE))
        return 0;
    if (!cursor.FindChildElemWithAttrib("class", "id", XmlEscapeString(GetId())))
        return 0;
    SetSchoolName(cursor.GetChildData("school_name"));
    SetSchoolId(cursor.GetChildData("school_id"));
    SetName(cursor.GetChildData("name"));
    CString custoName = cursor.GetChildData("custo_name");
    // An empty custo_name falls back to the class name.
    SetCustoName(custoName.IsEmpty() ? GetName() : custoName);
    CreateStores();
    // A provider whose CreateStores made no store leaves the codes unread.
    if (m_messageStore)
        m_messageStore->SetAuthCode(cursor.GetChildData("message_auth_code"), CString());
    if (m_pictureStore)
        m_pictureStore->SetAuthCode(cursor.GetChildData("picture_auth_code"), CString());
    return 1;
}

// Each use defines a getter and setter under m_fieldsLock. The getter returns its copy made while
// locked.
#define LOCKED_TEXT(Name, member)                          \
    CString CSchoolClass::Get##Name()                      \
    {                                                      \
        std::lock_guard<std::mutex> lock(m_fieldsLock);    \
        return member;                                     \
    }                                                      \
    void CSchoolClass::Set##Name(const CString& value)     \
    {                                                      \
        std::lock_guard<std::mutex> lock(m_fieldsLock);    \
        member = value;                                    \
    }
LOCKED_TEXT(Id, m_id)
LOCKED_TEXT(Name, m_name)
LOCKED_TEXT(CustoName, m_custoName)
LOCKED_TEXT(SchoolName, m_schoolName)
LOCKED_TEXT(SchoolId, m_schoolId)
#undef LOCKED_TEXT

void CSchoolClass::AbortTree()
{
    m_classInfoClient.Abort();
    CClassStore* stores[4];
    int count = GetStores(stores);
    for (int i = 0; i < count; ++i)
        stores[i]->AbortTree();
}

void CSchoolClass::BeginClose()
{
    // Only the first call that BeginClosing accepts reaches the stores; later calls return at
    // once.
    if (!m_state.BeginClosing())
        return;
    CClassStore* stores[4];
    int count = GetStores(stores);
    for (int i = 0; i < count; ++i)
        stores[i]->BeginClose();
    m_classInfoClient.Abort();
}

void CSchoolClass::Close()
{
    // The exchange makes Close one-shot. A concurrent second caller returns at once, without
    // waiting for the first to finish.
    if (m_closed.exchange(true))
        return;
    BeginClose();
    for (;;) {
        // Each round arms the wait before reading the busy flag, then aborts the whole tree again
        // and waits, bounded by 100, before it checks again.
        m_state.ArmWait();
        if (!m_classInfoBusy.load())
            break;
        AbortTree();
        m_state.WaitForRelease(100);
    }
    // The pool is shut down only after the class-info task has released its flag; the stores close
    // after that.
    m_pool.Shutdown();
    CClassStore* stores[4];
    int count = GetStores(stores);
    for (int i = 0; i < count; ++i)
        stores[i]->Close();
}

bool IsSafeClassId(const CString& id)
{
    if (id.IsEmpty())
        return false;
    // Every character must be an ASCII letter, digit, '_' or '-'; for example, "ab-1" passes,
    // while "a/b" and ".." fail.
    for (char c : id.View()) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok)
            return false;
    }
    return true;
}
