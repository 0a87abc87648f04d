/*
 * Null-tolerant wrappers over the class store's key and row lookups, together with the rule that
 * picks the list's new top row.
 */
#include "app/ListPosition.h"

#include "core/model/ClassStore.h"

#include <algorithm>

namespace tavrin::app {

std::vector<RecordKey> KeysOf(CClassStore* store, const std::vector<CString>& custoIds)
{
    if (!store)
        return std::vector<RecordKey>(custoIds.size());
    return store->KeysOf(custoIds);
}

std::vector<int> RowsOf(CClassStore* store, const std::vector<RecordKey>& keys)
{
    if (!store)
        return std::vector<int>(keys.size(), -1);
    return store->FindRecords(keys);
}

int KeptTopRow(const ListPosition& seen, const std::vector<int>& inViewRows)
{
    if (seen.atTop)
        return 0;
    for (size_t k = 0; k < inViewRows.size(); ++k) {
        if (inViewRows[k] >= 0)
            return std::max(0, inViewRows[k] - static_cast<int>(k));
    }
    return -1;
}

} // namespace tavrin::app
