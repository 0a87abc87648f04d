/*
 * Decides for each note of an update whether its sender is in the class's member list, refreshing
 * that list through CContactStore::RefreshMembers when a sender is missing. It also records, in a
 * shared NoteStrangers, the senders still missing after such a refresh. Find checks the stored
 * list with Lookup first, then earlier judgements, and only then the refresh; m_list tells whether
 * a refresh is still allowed, was made, or failed.
 */
#include "providers/common/NoteSenders.h"

#include "core/model/ContactStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/XmlText.h"
#include "core/services/NumericId.h"
#include "providers/common/UpdateEnd.h"

namespace tavrin {

bool NoteStrangers::Judged(const CString& sender, const CString& note) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_newest.find(sender.Str());
    // True only for a known sender whose note compares by CompareIds no newer than the newest
    // remembered one, so a newer note from the same sender is checked again.
    return found != m_newest.end() && CompareIds(note, found->second) <= 0;
}

void NoteStrangers::Remember(const CString& sender, const CString& note)
{
    std::lock_guard<std::mutex> lock(m_lock);
    CString& newest = m_newest[sender.Str()];
    // An empty slot, just made by operator[], takes the first note; after that only a note that
    // CompareIds ranks newer replaces it.
    if (newest.IsEmpty() || CompareIds(note, newest) > 0)
        newest = note;
}

NoteSenders::NoteSenders(CClassStore& store, CHttpClient& client, NoteStrangers& strangers)
    : m_contacts(store.GetSchoolClass() ? store.GetSchoolClass()->GetContactStore() : nullptr)
    , m_client(client)
    , m_strangers(strangers)
{
}

bool NoteSenders::Lookup(const CString& id, CString& realName)
{
    if (!m_contacts || id.IsEmpty())
        return false;
    CXmlFile& xml = *m_contacts->GetXmlFile();
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    if (!cursor.FindChildElem("contact", FALSE) ||
        !cursor.FindChildElemWithAttrib("item", "id", XmlEscapeString(id, TRUE)))
        return false;
    realName = cursor.GetChildData("real_name");
    return true;
}

NoteSenders::Sender NoteSenders::Find(const CString& id, const CString& note, CString& realName)
{
    if (id.IsEmpty())
        return Sender::Stranger;
    if (Lookup(id, realName))
        return Sender::Member;
    // An earlier judgement spares the refresh only while the stored list holds members.
    if (m_contacts && m_contacts->HasMembers() && m_strangers.Judged(id, note))
        return Sender::Stranger;
    if (m_list == List::Stored) {
        // Set to Unreadable before trying, so a stopped client or a failed refresh leaves it
        // there, and no later miss in this object tries again.
        m_list = List::Unreadable;
        if (m_contacts && !m_client.IsStopped()) {
            // A contact update that ran meanwhile may have listed the sender:
            // looked up again before the list is read here.
            switch (m_contacts->RefreshMembers(m_client, [&] { return Lookup(id, realName); })) {
            case CContactStore::MemberPass::Found:
                // Found means the callback's lookup hit; m_list goes back to Stored, so a later
                // miss may refresh the list once more.
                m_list = List::Stored;
                return Sender::Member;
            case CContactStore::MemberPass::Read:
                m_list = List::Read;
                // Read means the list was refreshed but the callback missed, so the sender is
                // looked up once more in the fresh list.
                if (Lookup(id, realName))
                    return Sender::Member;
                break;
            case CContactStore::MemberPass::Failed:
                break;
            }
        }
    }
    // Without a readable, non-empty list, a miss proves nothing about the sender.
    if (m_list == List::Unreadable || !m_contacts || !m_contacts->HasMembers())
        return Sender::Unknown;
    // Missed by a list read in this update, after the note was on its page.
    m_strangers.Remember(id, note);
    return Sender::Stranger;
}

CString NoteSenders::FailureLine(const char* feature) const
{
    if (m_client.IsStopped())
        return UpdateEndLine(feature, UpdateEnd::Stopped);
    CString line;
    line.Format("[%s]无法读取班级成员名单, 更新失败.", feature);
    return line;
}

} // namespace tavrin
