// The selected rows of an item list with the records behind them. The rows
// are the store's current order, which a worker may change by reloading the
// store; the records are therefore read under the store's items lock.
#pragma once

#include "platform/base/Array.h"
#include "platform/base/String.h"

#include <vector>

class CClassStore;
class CListCtrl;

namespace tavrin::app {

struct SelectedRecord {
    int row = -1;
    CString custoId;
};

// The selected rows from the first onward and the custo_id of each row's
// record; a row without a record is left out. Empty without a store.
std::vector<SelectedRecord> SelectedRecords(CListCtrl& list, CClassStore* store);

// The custo_ids of the selected records, for a start operation.
void SelectedCustoIds(CListCtrl& list, CClassStore* store, CStringArray& ids);

} // namespace tavrin::app
