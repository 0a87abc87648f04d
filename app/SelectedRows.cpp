/*
 * Maps an item list's selected rows to the store records behind them.
 */
#include "app/SelectedRows.h"

#include "core/model/ClassStore.h"
#include "platform/mfc/ListCtrl.h"

namespace tavrin::app {

std::vector<SelectedRecord> SelectedRecords(CListCtrl& list, CClassStore* store)
{
    std::vector<SelectedRecord> records;
    // A list without a window has no selection to read.
    if (!store || !list.m_hWnd)
        return records;
    // The lock is held for the whole loop and freed on return, so every row index is read against
    // one store order.
    CClassStore::ItemsLock lock = store->LockItems();
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        if (CStoreItem* item = store->GetItem(row))
            records.push_back({row, item->m_custoId});
    }
    return records;
}

void SelectedCustoIds(CListCtrl& list, CClassStore* store, CStringArray& ids)
{
    for (const SelectedRecord& record : SelectedRecords(list, store))
        ids.Add(record.custoId);
}

} // namespace tavrin::app
