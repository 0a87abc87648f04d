#include "providers/common/StoredNotes.h"

#include "core/model/PrivateStore.h"
#include "core/services/XmlCursor.h"
#include "core/services/XmlFile.h"
#include "core/services/NumericId.h"

#include <cstdlib>

namespace tavrin {

bool StoredNotes::IdLess::operator()(const CString& a, const CString& b) const { return CompareIds(a, b) < 0; }

StoredNotes::StoredNotes(CPrivateStore& store)
{
    CXmlFile& xml = *store.GetXmlFile();
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    if (cursor.FindChildElem("private", FALSE) && cursor.FindChildElem("item", FALSE)) {
        do
            Add(cursor.GetAttrib("id"), std::atoi(cursor.GetAttrib("read")), cursor.GetChildData("reply_status") == "yes");
        while (xml.FindNextElem(TRUE, cursor.GetId()));
    }
    // The record is what the user sees: a mark set on it counts also before
    // it reached the document.
    for (int i = 0; i < store.GetItemCount(); ++i) {
        if (const CPrivateItem* item = store.GetItem(i))
            Add(item->m_id, item->m_read, item->m_replyStatus == "yes");
    }
}

void StoredNotes::Add(const CString& id, int read, bool answered)
{
    // A note without a number cannot be told from another.
    if (!IsNumericId(id))
        return;
    NoteMarks& marks = m_byId[id];
    if (read)
        marks.read = read;
    marks.answered = marks.answered || answered;
}

const NoteMarks* StoredNotes::Find(const CString& id) const
{
    if (!IsNumericId(id))
        return nullptr;
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : &found->second;
}

} // namespace tavrin
