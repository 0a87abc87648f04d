/*
 * Keeps a class's member list, held in an XML document, as CContactItem records carrying real
 * name, user name, membership, last visit and visit count. LoadItems rebuilds the in-memory list
 * from the document's item elements under the items lock and then sorts it; SortRange orders a
 * range by one of five columns. StartUpdate claims the m_busy flag together with m_connection and
 * posts a pool task that runs Update. RefreshMembers lets another operation wait for that same
 * flag, then either skip reading when its own lookup already succeeds or run ReadMembers on its
 * own client. Here Update does nothing and ReadMembers reports false.
 */
#include "core/model/ContactStore.h"

#include "core/services/HtmlTags.h"

void CContactItem::ReadXml(CContactItem* item, CXmlCursor* cursor)
{
    // Base fields come first; the five contact fields are then read from the child elements of the
    // same names.
    CStoreItem::ReadXml(item, cursor);
    item->m_lastVisit = cursor->GetChildData("last_visit");
    item->m_membership = cursor->GetChildData("membership");
    item->m_realName = cursor->GetChildData("real_name");
    item->m_userName = cursor->GetChildData("user_name");
    item->m_visitTime = cursor->GetChildData("visit_time");
}

static void WriteChild(CXmlCursor* cursor, const char* name, const CString& value)
{
    // The data is set only when the lookup with TRUE succeeds. Stepping back out afterwards leaves
    // the cursor on the item, so the next name is looked up among the same children.
    if (cursor->FindChildElem(name, TRUE)) {
        cursor->SetData(value);
        cursor->GetFile().OutOfElem(cursor->GetId());
    }
}

void CContactItem::WriteXml(CContactItem* item, CXmlCursor* cursor)
{
    CStoreItem::WriteXml(item, cursor);
    WriteChild(cursor, "last_visit", item->m_lastVisit);
    WriteChild(cursor, "membership", item->m_membership);
    WriteChild(cursor, "real_name", item->m_realName);
    WriteChild(cursor, "user_name", item->m_userName);
    WriteChild(cursor, "visit_time", item->m_visitTime);
}

CContactStore::CContactStore()
{
    // Column 5 sorts by m_lastVisit in SortRange, and FALSE makes it descending.
    SetSort(kInitialSortColumn, FALSE);
    SetXmlFileName("contact.xml");
    SetRootName("contact");
}

CContactStore::~CContactStore()
{
    // Any pending changes are written when the store goes away.
    SaveAtEnd();
}

BOOL CContactStore::IsBusy()
{
    // Nonzero while an update task holds the flag.
    return m_busy.load() != 0;
}

void CContactStore::AbortRequests()
{
    m_connection.Abort();
}

void CContactStore::Update(CStringArray&, int) {}

bool CContactStore::ReadMembers(CHttpClient&) { return false; }

bool CContactStore::HasMembers()
{
    CXmlCursor cursor(Xml());
    // The lookups start from the document's top, wherever the cursor was left before.
    Xml().ResetPos(cursor.GetId());
    // Both lookups pass FALSE, and "item" is only searched for inside the "contact" root.
    return cursor.FindChildElem("contact", FALSE) && cursor.FindChildElem("item", FALSE);
}

bool CContactStore::SaveMembers()
{
    CXmlCursor cursor(Xml());
    Xml().ResetPos(cursor.GetId());
    // An unmodified document is never saved and counts as success. A modified one is saved only
    // when its root holds an "item" or, failing that, a "last" element.
    if (Xml().IsModified() && cursor.FindChildElem("contact") &&
        (cursor.FindChildElem("item") || cursor.FindChildElem("last")))
        return SaveDocument() != FALSE;
    return true;
}

CContactStore::MemberPass CContactStore::RefreshMembers(CHttpClient& client, const std::function<bool()>& found)
{
    // The store's own update may be reading the list just now (an "all"
    // reading starts both): its release wakes the wait at once. The wait
    // gives up in slices only so that a stop of the caller or the store's end
    // ends it too.
    while (!m_state.Claim(m_busy)) {
        // Checked before every wait, so a stop or close during a long update ends the loop within
        // one slice.
        if (client.IsStopped() || m_state.IsClosing())
            return MemberPass::Failed;
        m_state.WaitForNextRelease(100);
    }
    // Gives the flag back on every return after a successful claim, Found and Failed alike.
    struct Release {
        CContactStore& store;
        ~Release() { store.m_state.Release(store.m_busy); }
    } release{*this};
    // An empty found skips straight to reading.
    if (found && found())
        return MemberPass::Found;
    return ReadMembers(client) ? MemberPass::Read : MemberPass::Failed;
}

void CContactStore::StartUpdate(const CStringArray& ids, int mode)
{
    // When the flag cannot be claimed, for example because an update is already running, nothing
    // is posted.
    if (!ClaimFor(m_busy, m_connection))
        return;
    // The task gets its own copy of ids and releases m_busy through m_state when Update returns.
    m_state.Post(m_pool, new CContactUpdateTask(this, &m_state, &m_busy, ids, mode));
}

void CContactStore::StopUpdate()
{
    // Aborting only while the flag is set keeps an idle connection untouched.
    if (m_busy.load())
        m_connection.Abort();
}

int CContactStore::CompareInitialKey(const CStoreItem& a, const CStoreItem& b) const
{
    return CompareStoreText(static_cast<const CContactItem&>(a).m_lastVisit, static_cast<const CContactItem&>(b).m_lastVisit);
}

int CContactStore::CompareCounts(const CStoreItem& a, const CStoreItem& b) const
{
    const CContactItem& x = static_cast<const CContactItem&>(a);
    const CContactItem& y = static_cast<const CContactItem&>(b);
    // Compares the visit counts as text through CompareStoreText, whereas column 4 in SortRange
    // compares their numeric values.
    return CompareStoreText(x.m_visitTime, y.m_visitTime);
}

void CContactStore::SortRange(int lo, int hi, int column, BOOL ascending)
{
    // Any other column leaves the range as it is.
    if (column < 1 || column > 5)
        return;
    // The visit count is compared as a number, so "10" sorts after "9".
    if (column == 4) {
        QuickSortRange(lo, hi, column, ascending, [](CStoreItem* a, CStoreItem* b) {
            long long x = StoreTextNumber(static_cast<CContactItem*>(a)->m_visitTime);
            long long y = StoreTextNumber(static_cast<CContactItem*>(b)->m_visitTime);
            return x < y ? -1 : (x > y ? 1 : 0);
        });
        return;
    }
    // Columns 1 to 3 pick a field; column 5 falls through to m_lastVisit.
    CString CContactItem::*field = column == 1   ? &CContactItem::m_realName
                                   : column == 2 ? &CContactItem::m_userName
                                   : column == 3 ? &CContactItem::m_membership
                                                 : &CContactItem::m_lastVisit;
    QuickSortRange(lo, hi, column, ascending, [field](CStoreItem* a, CStoreItem* b) {
        return CompareStoreText(static_cast<CContactItem*>(a)->*field, static_cast<CContactItem*>(b)->*field);
    });
}

void CContactStore::DeleteItems(const CStringArray& custoIds, BOOL)
{
    // Contacts are never deleted at the provider.
    DeleteLocally(custoIds);
}

void CContactStore::LoadItems(BOOL reload)
{
    // The whole rebuild under the items lock: readers see the old list or the
    // new one, never a half-built one.
    ItemsLock lock = LockItems();
    CurrentRecordKeeper current(*this);
    CXmlCursor cursor(Xml());
    // When this fails, the list is left as BeginItemsLoad leaves it. Otherwise the do-while takes
    // the cursor to be on the first item.
    if (!BeginItemsLoad(cursor, reload))
        return;
    do {
        CContactItem* item = new CContactItem;
        item->m_element = cursor.GetNode();
        item->m_realName = cursor.GetChildData("real_name");
        item->m_userName = cursor.GetChildData("user_name");
        item->m_lastVisit = cursor.GetChildData("last_visit");
        item->m_visitTime = cursor.GetChildData("visit_time");
        item->m_membership = cursor.GetChildData("membership");
        // Tags are stripped only in the loaded copy; ReadXml and the document keep the raw text.
        StripHtmlTags(item->m_membership);
        item->m_custoId = cursor.GetAttrib("custo_id");
        item->m_id = cursor.GetAttrib("id");
        AddItem(item);
    } while (Xml().FindNextElem(TRUE, cursor.GetId()));
    // A single sort after all items are added, using the store's current column and direction.
    SortItems(GetSortColumn(), GetSortAscending());
}

CString CContactItem::GetShownFields() const
{
    // Real name, user name and membership are the fields shown.
    return tavrin::JoinShownFields({m_realName, m_userName, m_membership});
}
