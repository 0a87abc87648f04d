/*
 * Reads and writes the read, custo_id and id attributes every stored item shares, and joins a
 * record's shown fields into one string.
 */
#include "core/model/StoreItem.h"

#include "core/services/XmlCursor.h"
#include "core/services/XmlText.h"

#include <cstdlib>

void CStoreItem::ReadXml(CStoreItem* item, CXmlCursor* cursor)
{
    // A missing read attribute reads as 0.
    item->m_read = atoi(cursor->GetAttrib("read"));
    item->m_custoId = cursor->GetAttrib("custo_id");
    item->m_id = cursor->GetAttrib("id");
}

void CStoreItem::WriteXml(CStoreItem* item, CXmlCursor* cursor)
{
    cursor->SetAttribInt("read", item->m_read);
    cursor->SetAttrib("custo_id", item->m_custoId);
    cursor->SetAttrib("id", item->m_id);
}

CString tavrin::JoinShownFields(std::initializer_list<CString> fields)
{
    CString joined;
    for (const CString& field : fields) {
        joined += field;
        // The separator follows every field, the last one too, so {"a", "b"} gives "a\x1Fb\x1F".
        joined += '\x1F';
    }
    return joined;
}
