// Where an item list stands for its user, by records rather than row
// numbers: the stores' updates insert and remove rows above the ones the
// user looks at, and the list keeps those rows in their places on the
// screen and the selected records selected.
#pragma once

#include "core/model/StoreItem.h"
#include "platform/base/String.h"

#include <vector>

class CClassStore;
class CStoreItem;

namespace tavrin::app {

// A record as the list showed it, by what survives a renumbering.
using tavrin::RecordKey;

struct ListPosition {
    bool atTop = true;
    std::vector<RecordKey> inView; // the rows in view, the top one first
    std::vector<RecordKey> selected;
    RecordKey focused;             // the row the keyboard goes on from
    RecordKey current;             // the store's current record
};

// The keys of these custo_ids as the store holds them now; a custo_id that
// names no record gets a key that finds nothing.
std::vector<RecordKey> KeysOf(CClassStore* store, const std::vector<CString>& custoIds);

// The rows of the records in the store now, -1 for a record that is gone or
// cannot be told from another row for certain (CClassStore::FindRecords).
std::vector<int> RowsOf(CClassStore* store, const std::vector<RecordKey>& keys);

// The top row that keeps the rows in view where they were on the screen:
// the first of them that is still listed keeps its place. A list at its top
// stays there, showing what came above. -1 when none of them is left.
int KeptTopRow(const ListPosition& seen, const std::vector<int>& inViewRows);

} // namespace tavrin::app
