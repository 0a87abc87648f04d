/*
 * Keeps a class's private notes: it reads and writes their XML elements, loads them into the item
 * list, sorts them, and runs update, send, reply and delete on the class pool. Each Start method
 * claims a busy flag with its HTTP client through ClaimFor, then posts a task that calls the
 * matching virtual; the base bodies here are empty. A reply carries a RecordKey, either set
 * beforehand on the window thread by SetReplyRecord or taken from the current list. ReplyTo holds
 * that key under the items lock while Reply runs, so FindAnsweredNote finds the note by key rather
 * than by a custo_id that a renumbering may have moved.
 */
#include "core/model/PrivateStore.h"

#include "core/model/Account.h"
#include "core/model/SchoolClass.h"
#include "core/services/HtmlTags.h"

#include <cstdlib>

// The two tables are parallel: entry i names the child element for the member at entry i, so they
// must keep the same length and order, because ReadXml and WriteXml take the count from
// kPrivateFields alone and index kPrivateMembers with it.
static const char* const kPrivateFields[] = {"user_name", "user_id", "time", "title", "reply_status", "real_name"};

static CString CPrivateItem::*const kPrivateMembers[] = {&CPrivateItem::m_userName, &CPrivateItem::m_userId,
                                                         &CPrivateItem::m_time,     &CPrivateItem::m_title,
                                                         &CPrivateItem::m_replyStatus, &CPrivateItem::m_realName};

void CPrivateItem::ReadXml(CPrivateItem* item, CXmlCursor* cursor)
{
    // The base fills read, custo_id and id from attributes first; the loop then fills the six text
    // members from child elements.
    CStoreItem::ReadXml(item, cursor);
    for (size_t i = 0; i < sizeof(kPrivateFields) / sizeof(kPrivateFields[0]); ++i)
        item->*kPrivateMembers[i] = cursor->GetChildData(kPrivateFields[i]);
}

void CPrivateItem::WriteXml(CPrivateItem* item, CXmlCursor* cursor)
{
    CStoreItem::WriteXml(item, cursor);
    for (size_t i = 0; i < sizeof(kPrivateFields) / sizeof(kPrivateFields[0]); ++i) {
        // Only fields whose child element the cursor finds or makes are written; stepping out of
        // the child with the cursor's id afterwards lets the next field be looked up among the
        // item's children and not inside this one.
        if (cursor->FindChildElem(kPrivateFields[i], TRUE)) {
            cursor->SetData(item->*kPrivateMembers[i]);
            cursor->GetFile().OutOfElem(cursor->GetId());
        }
    }
}

CPrivateStore::CPrivateStore()
{
    // FALSE means descending, and column 3 is m_time in SortRange.
    SetSort(kInitialSortColumn, FALSE);
    SetXmlFileName("private.xml");
    SetRootName("private");
}

CPrivateStore::~CPrivateStore()
{
    SaveAtEnd();
}

BOOL CPrivateStore::IsBusy()
{
    // A delete counts as busy here but not as writing the document, which counts only update, send
    // and reply.
    return m_deleting.load() || m_updating.load() || m_sending.load() || m_replying.load();
}

BOOL CPrivateStore::IsWritingDocument()
{
    return m_updating.load() || m_sending.load() || m_replying.load();
}

void CPrivateStore::NoteGoneAtSite(const tavrin::RecordKey& key)
{
    ItemsLock lock = LockItems();
    // Only keys with a site id are recorded, so a record known only by its shown fields is never
    // listed. A repeated id is stored again.
    if (!key.ownId.IsEmpty())
        m_goneAtSite.push_back(key.ownId);
}

void CPrivateStore::ForgetGoneAtSite()
{
    ItemsLock lock = LockItems();
    m_goneAtSite.clear();
}

// These do nothing in the base, so a started operation only claims its flag and runs an empty
// call.
void CPrivateStore::Reply(CString, CString, CString, CString, CString, int) {}
void CPrivateStore::Send(CString, CString, CString, CString, CString, int) {}
void CPrivateStore::Update(int) {}
void CPrivateStore::Delete(CStringArray&, int) {}

void CPrivateStore::StartUpdate(int mode)
{
    // The new-note count is reset and the task posted only when the claim succeeds. A refused
    // start leaves the count as the last update left it.
    if (ClaimFor(m_updating, m_updateClient)) {
        m_newNoteCount.store(0);
        m_state.Post(m_pool, new CPrivateUpdateTask(this, &m_state, &m_updating, mode));
    }
}

void CPrivateStore::StopUpdate()
{
    // Logging and aborting happen only while an update runs, so closing an idle store writes no
    // stop line.
    if (m_updating.load())
        LogStopAndAbort();
}

void CPrivateStore::LogStopAndAbort()
{
    CSchoolClass* schoolClass = GetSchoolClass();
    if (schoolClass) {
        CAccount* account = schoolClass->GetAccount();
        CString line;
        // The feature name comes from the account; with no account the brackets are left empty.
        line.Format("[%s]停止更新...", account ? account->GetPrivateFeatureName() : CString());
        schoolClass->Log(line);
    }
    // The abort happens even without a school class; only the log line needs one.
    m_updateClient.Abort();
}

void CPrivateStore::StartSend(CString subject, CString content, CString realName, CString userName,
                              CString receiverId, int param)
{
    if (ClaimFor(m_sending, m_sendClient))
        m_state.Post(m_pool, new CPrivateSendTask(this, &m_state, &m_sending, subject, content, realName, userName,
                                                  receiverId, param));
}

void CPrivateStore::StartReply(CString subject, CString content, CString realName, CString userName,
                               CString userId, int noteNumber)
{
    CString custoId;
    // The note number becomes the custo_id text; for example, 7 gives "7".
    custoId.Format("%d", noteNumber);
    // The key set with this very custo_id names the note as the compose
    // view saw it; any other is left over from a start refused.
    tavrin::RecordKey key = m_askedReply;
    // The asked key is used only when one was set and its custo_id is also "7". The flag is
    // cleared either way, so a key serves at most one StartReply.
    const bool asked = m_haveAskedReply && key.custoId == custoId;
    m_haveAskedReply = false;
    if (!asked)
        key = KeysOf({custoId}).front();
    // The key is settled and the asked key used up before the claim, so a refused start still
    // spends it.
    if (ClaimFor(m_replying, m_replyClient))
        m_state.Post(m_pool, new CPrivateReplyTask(this, &m_state, &m_replying, subject, content, realName, userName,
                                                   userId, noteNumber, key));
}

void CPrivateStore::SetReplyRecord(const tavrin::RecordKey& key)
{
    m_askedReply = key;
    m_haveAskedReply = true;
}

void CPrivateStore::ReplyTo(const tavrin::RecordKey& key, CString subject, CString content, CString realName,
                            CString userName, CString userId, int noteNumber)
{
    // KeyScope publishes the key under the items lock for exactly the span of Reply, and its
    // destructor withdraws it even when Reply leaves by an exception.
    struct KeyScope {
        explicit KeyScope(CPrivateStore& store, const tavrin::RecordKey& key) : store(store)
        {
            ItemsLock lock = store.LockItems();
            store.m_replyKey = key;
            store.m_haveReplyKey = true;
        }
        ~KeyScope()
        {
            ItemsLock lock = store.LockItems();
            store.m_haveReplyKey = false;
        }
        CPrivateStore& store;
    } scope(*this, key);
    Reply(subject, content, realName, userName, userId, noteNumber);
}

CPrivateItem* CPrivateStore::FindAnsweredNote(int noteNumber)
{
    ItemsLock lock = LockItems();
    // While a reply runs, the note is looked up by key only: if the record is gone the result is
    // null, with no fallback to the custo_id.
    if (m_haveReplyKey) {
        const int row = FindRecord(m_replyKey);
        return row >= 0 ? GetItem(row) : nullptr;
    }
    CString custoId;
    custoId.Format("%d", noteNumber);
    return FindItem(CString(), custoId);
}

void CPrivateStore::DeleteItems(const CStringArray& custoIds, BOOL localOnly, int param)
{
    // While a delete runs, any further call returns without deleting anything, local deletes
    // included.
    if (m_deleting.load())
        return;
    if (!localOnly) {
        if (ClaimFor(m_deleting, m_deleteClient))
            m_state.Post(m_pool, new CPrivateDeleteTask(this, &m_state, &m_deleting, custoIds, TakeAskedRecords(custoIds), param));
        return;
    }
    DeleteLocally(custoIds);
}

void CPrivateStore::OnClose()
{
    // The stop line is logged once; the wait that follows aborts quietly.
    StopUpdate();
}

void CPrivateStore::AbortRequests()
{
    m_updateClient.Abort();
    m_sendClient.Abort();
    m_replyClient.Abort();
    m_deleteClient.Abort();
}

int CPrivateStore::CompareInitialKey(const CStoreItem& a, const CStoreItem& b) const
{
    // Times compare as stored text, with no date parsing.
    return CompareStoreText(static_cast<const CPrivateItem&>(a).m_time, static_cast<const CPrivateItem&>(b).m_time);
}

void CPrivateStore::SortRange(int lo, int hi, int column, BOOL ascending)
{
    CString CPrivateItem::*field = nullptr;
    // Only columns 1 to 3 sort; any other column returns with the range left as it was.
    switch (column) {
    case 1: field = &CPrivateItem::m_title; break;
    case 2: field = &CPrivateItem::m_realName; break;
    case 3: field = &CPrivateItem::m_time; break;
    default: return;
    }
    QuickSortRange(lo, hi, column, ascending, [field](CStoreItem* a, CStoreItem* b) {
        return CompareStoreText(static_cast<CPrivateItem*>(a)->*field, static_cast<CPrivateItem*>(b)->*field);
    });
}

void CPrivateStore::LoadItems(BOOL reload)
{
    ItemsLock lock = LockItems();
    CurrentRecordKeeper current(*this);
    CXmlCursor cursor(Xml());
    // When BeginItemsLoad refuses, nothing is added and no sort runs. After it succeeds, the
    // cursor stands on the first item, because the loop reads before it advances.
    if (!BeginItemsLoad(cursor, reload))
        return;
    do {
        CPrivateItem* item = new CPrivateItem;
        item->m_element = cursor.GetNode();
        item->m_title = cursor.GetChildData("title");
        // An empty title falls back to the content text. The tags are then stripped and the text
        // left-trimmed, so a title made only of tags ends up empty.
        if (item->m_title.IsEmpty())
            item->m_title = cursor.GetChildData("content");
        item->m_time = cursor.GetChildData("time");
        item->m_userName = cursor.GetChildData("user_name");
        item->m_realName = cursor.GetChildData("real_name");
        item->m_userId = cursor.GetChildData("user_id");
        item->m_replyStatus = cursor.GetChildData("reply_status");
        item->m_custoId = cursor.GetAttrib("custo_id");
        item->m_id = cursor.GetAttrib("id");
        StripHtmlTags(item->m_title);
        item->m_title.TrimLeft();
        // A missing or non-numeric read attribute gives 0 through atoi.
        item->m_read = atoi(cursor.GetAttrib("read"));
        AddItem(item);
    } while (Xml().FindNextElem(TRUE, cursor.GetId()));
    SortItems(GetSortColumn(), GetSortAscending());
}

CString CPrivateItem::GetShownFields() const
{
    // The order is title, real name, user name, user id and time, and a key's fields compare in
    // this order.
    return tavrin::JoinShownFields({m_title, m_realName, m_userName, m_userId, m_time});
}
