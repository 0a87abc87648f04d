// CStoreItem: what every stored record has (local number, provider id, read
// and pinned marks, and the element of the store's document it came from).
#pragma once

#include "core/services/XmlNode.h"
#include "platform/base/String.h"

#include <initializer_list>

class CXmlCursor;

class CStoreItem {
public:
    CStoreItem() = default;
    CStoreItem(const CStoreItem& other) = default;
    CStoreItem& operator=(const CStoreItem& other) = default;
    virtual ~CStoreItem() = default;

    // The cursor stands on an item element.
    static void ReadXml(CStoreItem* item, CXmlCursor* cursor);
    static void WriteXml(CStoreItem* item, CXmlCursor* cursor);

    // What the row itself shows of the record (author, time, title, ...):
    // names a record that has no id of the site.
    virtual CString GetShownFields() const { return CString(); }

    CString m_custoId;
    CString m_id;
    int m_read = 0;
    int m_pinned = 0;
    // Does not own the node; reads as empty once the node is freed.
    CXmlNode m_element;
};

namespace tavrin {

// What names a record across a renumbering: a read-all numbers the stored
// records anew, so a custo_id taken before may name another record after.
struct RecordKey {
    CString custoId;       // as listed when the key was taken
    CString ownId;         // the site's id (a message's own piece); empty when the site gave none
    CString fields;        // what the row shows, for a record without an own id
    unsigned listing = 0;  // the store's listing the key was taken from
};

// The fields joined by a byte no stored text holds.
CString JoinShownFields(std::initializer_list<CString> fields);

} // namespace tavrin
