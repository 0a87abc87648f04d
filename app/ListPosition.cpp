#include "app/ListPosition.h"

#include "core/model/ClassStore.h"
#include "core/model/MessageStore.h"
#include "core/model/StoreItem.h"

#include <algorithm>
#include <unordered_map>

namespace tavrin::app {

std::vector<RecordKey> KeysOf(CClassStore* store, const std::vector<CString>& custoIds)
{
    std::vector<RecordKey> keys;
    std::unordered_map<CString, std::vector<size_t>> wanted;
    for (size_t k = 0; k < custoIds.size(); ++k) {
        keys.push_back({custoIds[k], CString()});
        if (!custoIds[k].IsEmpty())
            wanted[custoIds[k]].push_back(k);
    }
    if (!store || wanted.empty())
        return keys;
    CClassStore::ItemsLock lock = store->LockItems();
    for (int row = 0, count = store->GetItemCount(); row < count; ++row) {
        const CStoreItem* item = store->GetItem(row);
        const auto found = item ? wanted.find(item->m_custoId) : wanted.end();
        if (found == wanted.end())
            continue;
        for (size_t k : found->second)
            keys[k].ownId = FirstPiece(item->m_id);
        wanted.erase(found);
    }
    return keys;
}

std::vector<int> RowsOf(CClassStore* store, const std::vector<RecordKey>& keys)
{
    std::vector<int> rows(keys.size(), -1);
    if (!store || keys.empty())
        return rows;
    std::unordered_map<CString, std::vector<size_t>> byCusto;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (!keys[k].custoId.IsEmpty())
            byCusto[keys[k].custoId].push_back(k);
    }
    CClassStore::ItemsLock lock = store->LockItems();
    const int count = store->GetItemCount();
    for (int row = 0; row < count; ++row) {
        const CStoreItem* item = store->GetItem(row);
        const auto found = item ? byCusto.find(item->m_custoId) : byCusto.end();
        if (found == byCusto.end())
            continue;
        const CString own = FirstPiece(item->m_id);
        for (size_t k : found->second) {
            if (rows[k] < 0 && (keys[k].ownId.IsEmpty() || keys[k].ownId == own))
                rows[k] = row;
        }
    }
    // The rest by their own ids: stored again under a new custo_id.
    std::unordered_map<CString, std::vector<size_t>> byOwn;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (rows[k] < 0 && !keys[k].ownId.IsEmpty())
            byOwn[keys[k].ownId].push_back(k);
    }
    for (int row = 0; row < count && !byOwn.empty(); ++row) {
        const CStoreItem* item = store->GetItem(row);
        const auto found = item ? byOwn.find(FirstPiece(item->m_id)) : byOwn.end();
        if (found == byOwn.end())
            continue;
        for (size_t k : found->second)
            rows[k] = row;
        byOwn.erase(found);
    }
    return rows;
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
