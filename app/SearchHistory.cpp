/*
 * Keeps the search box history in an XML file through CXmlFile and holds small toolbar rules.
 * Loading reports a damaged or unreadable file as a notice. Saving edits the file in place, so the
 * rest of its content survives.
 */
#include "app/SearchHistory.h"

#include "app/ItemListRules.h"

#include "core/model/ClassStore.h"
#include "core/services/DamageNotices.h"
#include "core/services/XmlFile.h"
#include "platform/base/Path.h"

namespace tavrin::app {

std::vector<CString> LoadSearchHistory(const char* fileName)
{
    std::vector<CString> entries;
    CXmlFile xml;
    const BOOL loaded = xml.Load(fileName, FALSE);
    // A damaged file was moved aside and what could be read is still used. A kept file is left
    // untouched, and SaveSearchHistory then refuses to write over it.
    if (xml.IsDamaged())
        AddDamageNotice("搜索记录文件" + ShownPath(fileName) + "已损坏, 原文件另存为" + ShownPath(fileName) +
                        ".damaged, 读出的搜索记录照旧.");
    else if (xml.IsFileKept())
        AddDamageNotice("搜索记录文件" + ShownPath(fileName) + "无法读取, 文件保持不变, 本次运行的搜索记录不会保存.");
    // All three elements and at least one "item" must be found. The loop then reads that first
    // item and each following one through FindNextElem.
    if (!loaded || !xml.FindChildElem("search") || !xml.FindChildElem("text") || !xml.FindChildElem("item"))
        return entries;
    do
        entries.push_back(xml.GetData());
    while (xml.FindNextElem());
    return entries;
}

BOOL SaveSearchHistory(const char* fileName, const std::vector<CString>& entries)
{
    CXmlFile xml;
    xml.Load(fileName, TRUE);
    // An unreadable or damaged file may still hold someone's data.
    if (xml.IsFileKept() || !xml.FindChildElem("search", TRUE))
        return FALSE;
    // Dropping the old list and inserting the new "text" ahead of any remaining one keeps it
    // first. The FindChildElem after it puts the insert position inside it.
    xml.RemoveChildElem("text");
    // In the first one's place: the history is read from the first "text",
    // also when a hand-edited or damaged file holds more than one.
    if (!xml.InsertChildElemBefore("text", "text") || !xml.FindChildElem("text"))
        return FALSE;
    int written = 0;
    for (const CString& entry : entries) {
        // For example, 70 entries write the first 50; the other 20 stay only in memory.
        if (written == kSearchHistoryLimit)
            break;
        xml.AddChildElem("item", entry);
        ++written;
    }
    return xml.Save();
}

CClassStore* SearchStoreOfTab(CSchoolClass* pClass, int nTab) { return PageStore(pClass, nTab); }

BOOL IsSearchBoxEnabled(BOOL bComboControl, const CClassStore* pStore)
{
    return bComboControl && pStore && !pStore->IsSearching();
}

BOOL IsOnSearchWithinLabel(const RECT& rcBarWindow, POINT ptScreen)
{
    return ptScreen.x >= rcBarWindow.left + 165 && ptScreen.x < rcBarWindow.left + 255 &&
           ptScreen.y >= rcBarWindow.top + 11 && ptScreen.y < rcBarWindow.top + 24;
}

} // namespace tavrin::app
