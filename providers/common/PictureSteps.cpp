/*
 * Helpers the photo stores share: the state and position text of the pages, the conditional save
 * of picture.xml, the thumbnail page built from a template, the details update after a comment,
 * and the highest custo_id number. Store items are read only under the items lock. Work that can
 * wait, such as starting an update, runs after the lock is released.
 */
#include "providers/common/PictureSteps.h"
#include "providers/common/PageTemplate.h"
#include "providers/common/PhotoMerge.h"

#include "core/model/PictureStore.h"
#include "core/services/FolderUtil.h"
#include "core/services/XmlFile.h"
#include "platform/base/FileApi.h"

#include <algorithm>
#include <cstdlib>

namespace tavrin {

CString DownloadState(const CString& status)
{
    if (status == "download" || status == "missing")
        return status;
    return "not download";
}

CString PagePosition(int current, int total)
{
    CString text;
    text.Format("当前: %d/%d", current, total);
    return text;
}

CString DecimalText(int value)
{
    CString text;
    text.Format("%d", value);
    return text;
}

bool IsPlainFile(const CString& path)
{
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool SavePicturesIfModified(CPictureStore& store)
{
    CXmlFile& xml = *store.GetXmlFile();
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    // Nothing is written when the document is unchanged or has no "picture" child, and both cases
    // count as success.
    if (!xml.IsModified() || !cursor.FindChildElem("picture"))
        return true;
    if (cursor.FindChildElem("item") || cursor.FindChildElem("last"))
        return store.SaveDocument() != FALSE;
    return true;
}

CString ListPosition(CPictureStore& store, const CString& custoId)
{
    // The index stays -1 for an empty or unlisted custo_id, so the position reads 0/count. Lookup
    // and count share one lock, so they describe the same list.
    int index = -1;
    int count = 0;
    {
        CClassStore::ItemsLock lock = store.LockItems();
        if (!custoId.IsEmpty())
            store.LookupItem(CString(), custoId, &index);
        count = store.GetItemCount();
    }
    return PagePosition(index + 1, count);
}

CString RenderThumbnailPage(CPictureStore& store, int first, int perPage, int columns,
                            const std::function<bool(const CString& custoId, ThumbnailEntry& entry)>& entryOf)
{
    CString page;
    if (!ReadTemplateFile(GetAppDir() + "\\styles\\common\\thumbnail.html", page))
        return CString();
    if (perPage < 1)
        perPage = 1;
    if (first < 0)
        first = 0;
    CString files, titles, ids;
    bool haveEntry = false;
    int count = 0;
    {
        CClassStore::ItemsLock lock = store.LockItems();
        count = store.GetItemCount();
        // The loop rechecks the live count. An entry that entryOf drops adds no separator, so the
        // three joined lists stay aligned with each other.
        for (int k = 0; k < perPage && first + k < store.GetItemCount(); ++k) {
            CPictureItem* listed = store.GetItem(first + k);
            ThumbnailEntry entry;
            if (!listed || !entryOf(listed->m_custoId, entry))
                continue;
            const char* separator = haveEntry ? "`|" : "";
            files += separator + entry.file;
            titles += separator + entry.title;
            ids += separator + entry.id;
            haveEntry = true;
        }
    }
    // Pages are rounded up in 64 bits, so a count near INT_MAX cannot overflow. For example, 25
    // photos at 10 per page give 3 pages, and first 20 shows as page 3.
    const long long pages = (static_cast<long long>(count) + perPage - 1) / perPage;
    FillScriptDataBlock(page, "照片",
                        {files, titles, ids, DecimalText(columns), PagePosition(first / perPage + 1, static_cast<int>(pages))});
    return page;
}

void StartPhotoDetails(CPictureStore& store, const CString& id)
{
    CString custoId;
    {
        CClassStore::ItemsLock lock = store.LockItems();
        if (CPictureItem* item = store.FindItem(id, CString()))
            custoId = item->m_custoId;
    }
    // The custo_id is copied under the lock, and the update starts only after the lock is
    // released.
    if (custoId.IsEmpty())
        return;
    CStringArray ids;
    ids.Add(custoId);
    store.StartUpdate(ids, 2);
}

int HighestPhotoNumber(CXmlFile& xml)
{
    int highest = 0;
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    if (cursor.FindChildElem("picture") && cursor.FindChildElem("item")) {
        do {
            // atoi gives 0 for a missing or non-numeric attribute. Because the search starts from
            // 0, the result is never negative.
            highest = std::max(highest, atoi(cursor.GetAttrib("custo_id")));
        } while (xml.FindNextElem(TRUE, cursor.GetId()));
    }
    return highest;
}

} // namespace tavrin
