/*
 * Keeps a class's message board, held in an XML document, as CMessageItem records with title, time
 * and user. ListDocument builds the list from the root's item elements up to a configured count.
 * It marks pinned ones from the "top" section, puts a "vote" entry at the head, sorts, and drops
 * adjacent repeats. Update, send, reply, delete and vote each pair an atomic busy flag with its
 * own HTTP client. A Start call claims that pair and posts a task, and the Stop calls abort the
 * client of whatever is running. FirstPiece and OwnIdKey read the first part of a joined value,
 * and ShownCustoIds walks downward through the stored numeric custo_ids.
 */
#include "core/model/MessageStore.h"

#include "core/model/Account.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "core/services/StringTokenizer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

void WriteChild(CXmlCursor* cursor, const char* name, const CString& value)
{
    if (cursor->FindChildElem(name, TRUE)) {
        cursor->SetData(value);
        cursor->GetFile().OutOfElem(cursor->GetId());
    }
}

// The pieces of a joined value; an empty text gives one empty piece.
CStringArray& Split(const CString& text, CStringArray& pieces)
{
    // Splits on kReplySeparator, refilling pieces.
    SplitString(text, kReplySeparator, pieces);
    return pieces;
}

} // namespace

CString FirstPiece(const CString& joined)
{
    CStringArray pieces;
    // Index 0 always exists because even an empty text yields one piece.
    return Split(joined, pieces)[0];
}

CString OwnIdKey(const CString& joined)
{
    // Only the first piece counts. When it is all digits, leading zeros are dropped but one digit
    // is kept: "007" gives "7", and "000" gives "0" because the start is capped at size-1. Empty
    // or non-digit text such as "a01" is returned unchanged.
    const CString own = FirstPiece(joined);
    const std::string text = own.Str();
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return own;
    const size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
    return CString(text.c_str() + first);
}

void CMessageItem::ReadXml(CMessageItem* item, CXmlCursor* cursor)
{
    CStoreItem::ReadXml(item, cursor);
    item->m_title = cursor->GetChildData("title");
    item->m_time = cursor->GetChildData("time");
    item->m_user = cursor->GetChildData("user");
}

void CMessageItem::WriteXml(CMessageItem* item, CXmlCursor* cursor)
{
    CStoreItem::WriteXml(item, cursor);
    WriteChild(cursor, "title", item->m_title);
    WriteChild(cursor, "time", item->m_time);
    WriteChild(cursor, "user", item->m_user);
}

CMessageStore::CMessageStore()
{
    SetSort(kInitialSortColumn, FALSE);
    SetXmlFileName("message.xml");
    SetRootName("message");
}

CMessageStore::~CMessageStore()
{
    SaveAtEnd();
}

int CMessageStore::GetDisplayCount()
{
    // A missing or non-numeric setting gives 0 through atoi.
    return std::atoi(GetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER));
}

CString CMessageStore::RenderMessages(CString, int)
{
    return CString();
}

std::vector<CString> CMessageStore::ShownCustoIds(const CString& custoId, int count)
{
    std::vector<CString> shown;
    // No starting id means nothing is shown.
    if (custoId.IsEmpty())
        return shown;
    // The positive custo_ids of the message items as stored, ascending: the
    // walk goes down them instead of through numbers nobody has.
    std::vector<long long> numbers;
    bool firstStored = false;
    {
        CXmlFile& xml = Xml();
        CXmlCursor cursor(xml);
        xml.ResetPos(cursor.GetId());
        if (cursor.FindChildElem("message") && cursor.FindChildElem("item")) {
            do {
                const CString text = cursor.GetAttrib("custo_id");
                firstStored = firstStored || text == custoId;
                const long long number = StoreTextNumber(text);
                CString canonical;
                canonical.Format("%lld", number);
                // Keeps only texts that are a positive number in plain form, so "007", "0", "-3"
                // and non-numeric ids are left out of the walk.
                if (number > 0 && canonical == text)
                    numbers.push_back(number);
            } while (xml.FindNextElem(TRUE, cursor.GetId()));
        }
    }
    std::sort(numbers.begin(), numbers.end());
    // custoId leads only when it is stored. It is added before count is checked, so it appears
    // even when count is 0.
    if (firstStored)
        shown.push_back(custoId);
    // Each step takes the largest stored number below n. With stored 3, 7 and 12, custoId "12" and
    // count 3, the result is "12", "7", "3". An unstored "10" with count 2 gives "7", "3".
    long long n = StoreTextNumber(custoId);
    for (;;) {
        auto below = std::lower_bound(numbers.begin(), numbers.end(), n);
        if (static_cast<int>(shown.size()) >= count || below == numbers.begin())
            break;
        n = *(below - 1);
        CString next;
        next.Format("%lld", n);
        shown.push_back(next);
    }
    return shown;
}

CString CMessageStore::GetAuthImagePath(CString)
{
    // The argument is not used; the path is always the same file in the class folder.
    return GetClassFolder() + "\\auth_message.gif";
}

BOOL CMessageStore::IsBusy()
{
    // Counts all five operations, while IsWritingDocument below leaves out delete.
    return m_deleteBusy.load() || m_updateBusy.load() || m_sendBusy.load() || m_replyBusy.load() ||
           m_voteBusy.load();
}

BOOL CMessageStore::IsWritingDocument()
{
    return m_updateBusy.load() || m_sendBusy.load() || m_replyBusy.load() || m_voteBusy.load();
}

void CMessageStore::AbortRequests()
{
    m_updateClient.Abort();
    m_sendClient.Abort();
    m_replyClient.Abort();
    m_deleteClient.Abort();
    m_voteClient.Abort();
}

// Base bodies: the providers override them.
void CMessageStore::Vote(CByteArray&, int) {}
void CMessageStore::Reply(CString, CString, CString, int) {}
void CMessageStore::Send(CString, CString, int) {}
void CMessageStore::Update(int, int) {}
void CMessageStore::Delete(CStringArray&, int) {}

void CMessageStore::StartUpdate(int count, int mode)
{
    // Posts only when both the flag and the client were claimed; otherwise the call does nothing.
    if (ClaimFor(m_updateBusy, m_updateClient))
        m_state.Post(m_pool, new CMessageUpdateTask(this, &m_state, &m_updateBusy, count, mode));
}

void CMessageStore::StopUpdate()
{
    if (m_updateBusy.load())
        m_updateClient.Abort();
}

void CMessageStore::StopAll()
{
    if (m_updateBusy.load())
        m_updateClient.Abort();
    if (m_sendBusy.load())
        m_sendClient.Abort();
    if (m_replyBusy.load())
        m_replyClient.Abort();
    if (m_deleteBusy.load())
        m_deleteClient.Abort();
    if (m_voteBusy.load())
        m_voteClient.Abort();
}

void CMessageStore::StartVote(const CByteArray& form, int param)
{
    if (ClaimFor(m_voteBusy, m_voteClient))
        m_state.Post(m_pool, new CMessageVoteTask(this, &m_state, &m_voteBusy, form, param));
}

void CMessageStore::StartSend(CString subject, CString text, int param)
{
    if (ClaimFor(m_sendBusy, m_sendClient))
        m_state.Post(m_pool, new CMessageSendTask(this, &m_state, &m_sendBusy, subject, text, param));
}

void CMessageStore::StartReply(CString subject, CString text, CString targetId, int param)
{
    if (ClaimFor(m_replyBusy, m_replyClient))
        m_state.Post(m_pool, new CMessageReplyTask(this, &m_state, &m_replyBusy, subject, text, targetId, param));
}

void CMessageStore::DeleteItems(const CStringArray& custoIds, BOOL localOnly, int param)
{
    // While a delete runs, any further delete request is dropped, a local-only one included.
    if (m_deleteBusy.load())
        return;
    if (!localOnly) {
        if (ClaimFor(m_deleteBusy, m_deleteClient))
            m_state.Post(m_pool, new CMessageDeleteTask(this, &m_state, &m_deleteBusy, custoIds, TakeAskedRecords(custoIds), param));
        return;
    }
    DeleteLocally(custoIds);
}

int CMessageStore::CompareInitialKey(const CStoreItem& a, const CStoreItem& b) const
{
    return CompareStoreText(static_cast<const CMessageItem&>(a).m_time, static_cast<const CMessageItem&>(b).m_time);
}

void CMessageStore::SortRange(int lo, int hi, int column, BOOL ascending)
{
    CString CMessageItem::*field = nullptr;
    switch (column) {
    case 1: field = &CMessageItem::m_title; break;
    case 2: field = &CMessageItem::m_user; break;
    case 3: field = &CMessageItem::m_time; break;
    default: return;
    }
    QuickSortRange(lo, hi, column, ascending, [field](CStoreItem* a, CStoreItem* b) {
        return CompareStoreText(static_cast<CMessageItem*>(a)->*field, static_cast<CMessageItem*>(b)->*field);
    });
}

void CMessageStore::InsertVoteItem(CXmlCursor& cursor)
{
    // The vote is read like a message, then its &nbsp; entities become spaces, it gets a fixed
    // label before its title, and it is pinned at index 0.
    CMessageItem* vote = new CMessageItem;
    CMessageItem::ReadXml(vote, &cursor);
    vote->m_element = cursor.GetNode();
    vote->m_title.Replace("&nbsp;", " ");
    vote->m_title = "[班级投票]" + vote->m_title;
    vote->m_pinned = 1;
    InsertItem(vote, 0);
}

CString CMessageStore::GetLoadKey()
{
    // The list keeps the first records up to the display limit, takes the
    // content for a missing title without subjects, and lists repeated
    // messages once after the sort.
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    // The key changes whenever the display count, the subject setting, the sort column or the
    // direction changes. For example, count 50, subjects on, column 3 descending give "message 50
    // 1 3 0".
    CString key;
    key.Format("message %d %d %d %d", atoi(GetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER)),
               account && account->HasMessageSubject() ? 1 : 0, GetSortColumn(), GetSortAscending() ? 1 : 0);
    return key;
}

void CMessageStore::LoadItems(BOOL reload, const std::function<void()>& refine)
{
    // The whole rebuild under the items lock: readers see the old list or the
    // new one, never a half-built one.
    ItemsLock lock = LockItems();
    CurrentRecordKeeper current(*this);
    ListDocument(reload);
    // refine runs after the listing while the items lock is still held, so readers never see the
    // list before it.
    if (refine)
        refine();
}

void CMessageStore::ListDocument(BOOL reload)
{
    CSchoolClass* schoolClass = GetSchoolClass();
    CAccount* account = schoolClass ? schoolClass->GetAccount() : nullptr;
    BOOL hasSubject = account ? account->HasMessageSubject() : FALSE;
    int limit = atoi(GetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER));

    ItemsLock lock = LockItems();
    CXmlCursor cursor(Xml());
    if (!BeginItemsLoad(cursor, reload))
        return;
    // Steps back out of the first item so that the "top" and "item" lookups below search the
    // root's children.
    Xml().OutOfElem(cursor.GetId());

    // Pinned messages: by id, and as copies compared by time and user.
    CStringArray pinnedIds;
    std::vector<CMessageItem> pinnedCopies;
    // Each inner walk ends with OutOfElem, and so does the section itself, so the cursor is back
    // at the root for the message items.
    if (cursor.FindChildElem("top", FALSE)) {
        if (cursor.FindChildElem("id", FALSE)) {
            do
                pinnedIds.Add(cursor.GetData());
            while (Xml().FindNextElem(TRUE, cursor.GetId()));
            Xml().OutOfElem(cursor.GetId());
        }
        if (cursor.FindChildElem("item", FALSE)) {
            do {
                CMessageItem copy;
                CMessageItem::ReadXml(&copy, &cursor);
                pinnedCopies.push_back(copy);
            } while (Xml().FindNextElem(TRUE, cursor.GetId()));
            Xml().OutOfElem(cursor.GetId());
        }
        Xml().OutOfElem(cursor.GetId());
    }

    cursor.FindChildElem("item", FALSE);
    CStringArray pieces;
    int listed = 0;
    do {
        CMessageItem* item = new CMessageItem;
        item->m_element = cursor.GetNode();
        item->m_title = cursor.GetChildData("title");
        if (item->m_title.IsEmpty() && !hasSubject)
            item->m_title = cursor.GetChildData("content");
        item->m_title.Replace("&nbsp;", " ");
        Split(cursor.GetChildData("time"), pieces);
        // A joined time with two or more pieces shows its second piece; a single piece is shown as
        // it is.
        item->m_time = pieces.GetSize() >= 2 ? pieces[1] : pieces[0];
        item->m_user = FirstPiece(cursor.GetChildData("user"));
        item->m_custoId = cursor.GetAttrib("custo_id");
        item->m_id = FirstPiece(cursor.GetAttrib("id"));
        item->m_read = atoi(cursor.GetAttrib("read"));
        // Matching by id is tried first; the copy comparison runs only for items not yet pinned.
        for (INT_PTR i = 0; i < pinnedIds.GetSize() && !item->m_pinned; ++i)
            item->m_pinned = item->m_id == pinnedIds[i];
        for (size_t i = 0; i < pinnedCopies.size() && !item->m_pinned; ++i)
            item->m_pinned = *item == pinnedCopies[i];
        // Pinned records stand at the head, the last one found first.
        if (item->m_pinned)
            InsertItem(item, 0);
        else
            AddItem(item);
        ++listed;
        // The display limit counts the records listed; at least one is.
    } while (listed < limit && Xml().FindNextElem(TRUE, cursor.GetId()));

    // Restarts from the document top to reach root/vote/item.
    Xml().ResetPos(cursor.GetId());
    if (cursor.FindChildElem(GetRootName(), FALSE) && cursor.FindChildElem("vote", FALSE) &&
        cursor.FindChildElem("item", FALSE))
        InsertVoteItem(cursor);

    SortItems(GetSortColumn(), GetSortAscending());

    // Repeated messages (same id, time, title and user side by side after
    // the sort) are listed once; the document keeps them all.
    for (int i = 1; i < GetItemCount();) {
        CMessageItem* a = GetItem(i - 1);
        CMessageItem* b = GetItem(i);
        if (a->m_id == b->m_id && a->m_time == b->m_time && a->m_title == b->m_title && a->m_user == b->m_user) {
            RemoveItem(i);
            // The removed item is deleted here.
            delete b;
        } else {
            ++i;
        }
    }
    NoteListedDocument();
}

CString CMessageItem::GetShownFields() const
{
    // Title, user and time are the fields shown.
    return tavrin::JoinShownFields({m_title, m_user, m_time});
}
