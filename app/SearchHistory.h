// The search toolbar's rules that need no window: the history file
// (search.xml: search/text/item, most recent first), which store a list tab
// searches, when the search box is enabled, and where the check box's label
// lies on the toolbar.
#pragma once

#include "platform/base/String.h"
#include "platform/base/Types.h"

#include <vector>

class CClassStore;
class CSchoolClass;

namespace tavrin::app {

// Entries written to the file; the box keeps every entry of the run.
constexpr int kSearchHistoryLimit = 50;

// The history in document order; empty when the file, its "search" or
// "text" element or any "item" is missing, or the file cannot be read.
std::vector<CString> LoadSearchHistory(const char* fileName);
// Replaces the first "text" element with the first 50 entries, keeping
// everything else of the file. A file that exists but cannot be read or
// parsed is left as it is: FALSE, nothing written.
BOOL SaveSearchHistory(const char* fileName, const std::vector<CString>& entries);

// The store a search of the item lists' tab runs in: 0 messages, 1 photos,
// 2 contacts, 3 private notes; null for other tabs or without a class.
CClassStore* SearchStoreOfTab(CSchoolClass* pClass, int nTab);
// The search box takes input only as a combo box control whose store is
// not searching already.
BOOL IsSearchBoxEnabled(BOOL bComboControl, const CClassStore* pStore);
// The words " 在结果中搜索 " on the toolbar: a screen point inside
// (left + 165, top + 11) to (left + 255, top + 24) of the bar's window,
// the right and bottom edges outside.
BOOL IsOnSearchWithinLabel(const RECT& rcBarWindow, POINT ptScreen);

} // namespace tavrin::app
