// What the user did to the notes a store holds, by the site's note id: read
// marks and answers. A read-all writes the notes anew and carries these over
// to the notes the site still lists; a note it did not hold before is new.
#pragma once

#include "core/model/PrivateStore.h"
#include "core/services/XmlCursor.h"
#include "core/services/XmlFile.h"
#include "platform/base/String.h"
#include "core/services/NumericId.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tavrin {

struct NoteMarks {
    int read = 0;
    bool answered = false;
};

class StoredNotes {
public:
    // Reads the notes of the store's document and list. The caller holds the
    // store's items lock from here until the document is written anew, so
    // that no mark set meanwhile is left behind.
    explicit StoredNotes(CPrivateStore& store);

    // The marks of the held note with this id (compared as a number); null
    // when none is held or id is not a number.
    const NoteMarks* Find(const CString& id) const;

    // Ids in their order as numbers.
    struct IdLess {
        bool operator()(const CString& a, const CString& b) const;
    };

private:
    void Add(const CString& id, int read, bool answered);

    std::map<CString, NoteMarks, IdLess> m_byId;
};

// The class log's line for a note the list page names but that does not
// read ("悄悄话", "小纸条").
inline CString UnreadNoteLine(const char* feature, const CString& id)
{
    CString line;
    line.Format("[%s]无法读取%s, 编号%s.", feature, feature, static_cast<const char*>(id));
    return line;
}

// One note a read of the list met: read and kept, or only named by the
// number of its check box (its row did not read, or the store keeps no
// such note, a stranger's say). A read-all keeps a held note so named as
// it is: the site still lists it.
template <class Item>
struct PageNote {
    CString id;
    std::optional<Item> note;
};

// The held note whose id (compared as a number) is id, read into item;
// false when the document holds none.
template <class Item>
bool ReadHeldNote(CXmlFile& xml, const CString& id, Item& item)
{
    if (!IsNumericId(id))
        return false;
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    if (!cursor.FindChildElem("private", FALSE) || !cursor.FindChildElem("item", FALSE))
        return false;
    do {
        if (IdsEqual(cursor.GetAttrib("id"), id)) {
            Item::ReadXml(&item, &cursor);
            return true;
        }
    } while (xml.FindNextElem(TRUE, cursor.GetId()));
    return false;
}

// Writes the notes one read of the list met (lastFirst: the last on the
// page first) into the store's document: on top of the notes it holds, or
// in their place when replace; none the site deleted since the update
// began. The caller holds the store's items lock from
// before this until the list is rebuilt. A held note keeps its read mark and
// answer, and is written again only in place of the old ones, from the page
// or, where the page only names it, as it was held; counter numbers the
// written notes on from the highest held. The stop mark is the first note on
// the page that was read or written, numbered one above the counter, and is
// written whenever a note was, since a replaced document has lost it.
// Returns the count of notes not held before.
template <class Item>
int WriteReadNotes(CPrivateStore& store, std::vector<PageNote<Item>>& lastFirst, bool replace, long long& counter)
{
    const StoredNotes stored(store);
    CXmlFile& xml = *store.GetXmlFile();
    // The held notes the page only names, read before a replace empties the
    // document.
    std::map<CString, Item, StoredNotes::IdLess> held;
    if (replace) {
        for (const PageNote<Item>& entry : lastFirst) {
            Item item;
            if (!entry.note && !held.count(entry.id) && stored.Find(entry.id) && ReadHeldNote(xml, entry.id, item))
                held.emplace(entry.id, std::move(item));
        }
    }
    CXmlCursor cursor(xml);
    if (replace) {
        xml.Clear();
        xml.ResetPos(cursor.GetId());
        cursor.FindChildElem("private", TRUE);
    }
    int count = 0;
    int written = 0;
    std::optional<Item> newest;
    // A note the page lists twice is one note at the site: stored once.
    std::set<CString, StoredNotes::IdLess> taken;
    const std::vector<CString>& gone = store.GetGoneAtSite();
    for (PageNote<Item>& entry : lastFirst) {
        // Deleted at the site since the page was read: it stays deleted.
        if (std::any_of(gone.begin(), gone.end(), [&](const CString& id) { return IdsEqual(id, entry.id); }))
            continue;
        if (entry.note)
            newest = *entry.note;
        const auto kept = held.find(entry.id);
        Item* note = entry.note ? &*entry.note : kept != held.end() ? &kept->second : nullptr;
        if (!note)
            continue;
        const NoteMarks* before = stored.Find(note->m_id);
        if ((before && !replace) || (IsNumericId(note->m_id) && !taken.insert(note->m_id).second))
            continue;
        xml.ResetPos(cursor.GetId());
        if (!cursor.FindChildElem("private", TRUE) || !cursor.InsertChildElemBefore("item", "item") ||
            !cursor.FindChildElem("item"))
            continue;
        note->m_custoId.Format("%lld", ++counter);
        note->m_read = before ? before->read : 0;
        note->m_pinned = 0;
        if (before && before->answered)
            note->m_replyStatus = "yes";
        else if (!before)
            ++count;
        Item::WriteXml(note, &cursor);
        newest = *note;
        ++written;
    }
    if (written > 0 && newest) {
        xml.ResetPos(cursor.GetId());
        if (cursor.FindChildElem("private", TRUE)) {
            cursor.RemoveChildElem("last");
            if (cursor.InsertChildElemBefore("item", "last") && cursor.FindChildElem("last")) {
                newest->m_custoId.Format("%lld", counter + 1);
                newest->m_read = 0;
                newest->m_pinned = 0;
                newest->m_replyStatus = "no";
                Item::WriteXml(&*newest, &cursor);
            }
        }
    }
    return count;
}

} // namespace tavrin
