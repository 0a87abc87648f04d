#include "providers/common/NoteSenders.h"

#include "core/model/ContactStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/XmlText.h"
#include "providers/common/UpdateEnd.h"

namespace tavrin {

NoteSenders::NoteSenders(CClassStore& store, CHttpClient& client)
    : m_contacts(store.GetSchoolClass() ? store.GetSchoolClass()->GetContactStore() : nullptr)
    , m_client(client)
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

NoteSenders::Sender NoteSenders::Find(const CString& id, CString& realName)
{
    if (Lookup(id, realName))
        return Sender::Member;
    if (m_list == List::Stored) {
        const bool read = m_contacts && !m_client.IsStopped() && m_contacts->RefreshMembers(m_client);
        m_list = read ? List::Read : List::Unreadable;
        if (read && Lookup(id, realName))
            return Sender::Member;
    }
    if (m_list == List::Unreadable || !m_contacts || !m_contacts->HasMembers())
        return Sender::Unknown;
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
