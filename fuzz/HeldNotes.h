// The note stores' fuzz targets hold notes before an update of a hostile
// list page, so that they can check what a read-all keeps: the senders the
// page names are members, and every note the page lists is held, read and
// answered, beside one the page does not list.
#pragma once

#include "core/model/ContactStore.h"
#include "core/model/PrivateStore.h"
#include "core/services/XmlCursor.h"
#include "core/services/XmlFile.h"
#include "fuzz/FuzzText.h"
#include "core/services/NumericId.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fuzz {

// The contact list holds exactly these members.
inline void HoldMembers(CContactStore& contacts, const std::vector<CString>& ids)
{
    CXmlFile& xml = *contacts.GetXmlFile();
    xml.Clear();
    CXmlCursor cursor(xml);
    for (const CString& id : ids) {
        xml.ResetPos(cursor.GetId());
        if (cursor.FindChildElem("contact", TRUE) && cursor.InsertChildElemBefore("item", "item") &&
            cursor.FindChildElem("item"))
            cursor.SetAttrib("id", id);
    }
    contacts.LoadItems(FALSE);
}

// The note store holds a read, answered note for each id, top down.
template <class Item>
void HoldNotes(CPrivateStore& store, const std::vector<CString>& ids)
{
    CXmlFile& xml = *store.GetXmlFile();
    xml.Clear();
    CXmlCursor cursor(xml);
    // Each goes on top: the last first.
    int custoId = 1;
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        xml.ResetPos(cursor.GetId());
        if (!cursor.FindChildElem("private", TRUE) || !cursor.InsertChildElemBefore("item", "item") ||
            !cursor.FindChildElem("item"))
            return;
        Item item;
        item.m_custoId.Format("%d", custoId++);
        item.m_id = *id;
        item.m_read = 1;
        item.m_replyStatus = "yes";
        Item::WriteXml(&item, &cursor);
    }
    store.LoadItems(FALSE);
}

// "id:read:reply_status" of the notes the store's document holds, top down.
inline std::vector<std::string> HeldNotes(CPrivateStore& store)
{
    std::vector<std::string> out;
    CXmlFile& xml = *store.GetXmlFile();
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    if (!cursor.FindChildElem("private") || !cursor.FindChildElem("item"))
        return out;
    do
        out.push_back((cursor.GetAttrib("id") + ":" + cursor.GetAttrib("read") + ":" +
                       cursor.GetChildData("reply_status"))
                          .Str());
    while (xml.FindNextElem(TRUE, cursor.GetId()));
    return out;
}

// Every held note that listed names (by number) is still held, read and
// answered.
inline void CheckListedKept(CPrivateStore& store, const std::vector<CString>& listed)
{
    const std::vector<std::string> held = HeldNotes(store);
    for (const CString& id : listed) {
        const bool kept = std::any_of(held.begin(), held.end(), [&](const std::string& note) {
            const size_t colon = note.find(':');
            return tavrin::IdsEqual(CString(note.substr(0, colon).c_str()), id) &&
                   note.substr(colon) == ":1:yes";
        });
        FUZZ_CHECK(kept);
    }
}

// The page cut just before the end of its last check box named name: a
// page cut inside its last note. Empty when the page has no such box.
inline std::string CutInsideLastBox(const std::string& page, const std::vector<CString>& boxes)
{
    if (boxes.empty())
        return std::string();
    const size_t at = page.rfind(boxes.back().View());
    if (at == std::string::npos || boxes.back().IsEmpty())
        return std::string();
    return page.substr(0, at + static_cast<size_t>(boxes.back().GetLength()) - 1);
}

} // namespace fuzz
