#include "app/Thumbnails.h"

#include "core/model/ClassStore.h"

namespace tavrin::app {

namespace {

// Divisions truncate toward zero, so a window lower than its margins gives a
// negative row count; a page still holds one photo.
ThumbnailGrid Grid(int columns, int rows)
{
    const int size = columns * rows;
    return {columns > 0 ? columns : 1, rows, size > 0 ? size : 1};
}

} // namespace

ThumbnailGrid PaneThumbnailGrid(int width, int height) { return Grid((width - 54) / 120, (height - 52) / 138); }

ThumbnailGrid ViewerThumbnailGrid(int width, int height) { return Grid((width - 60) / 120, (height - 150) / 138); }

int FirstPhotoOfPage(int row, int pageSize)
{
    const int first = row / pageSize * pageSize;
    return first < 0 ? 0 : first;
}

int NextThumbnailPageRow(int row, int count, int pageSize)
{
    const int target = (row / pageSize + 1) * pageSize;
    return target < 0 || target >= count ? 0 : target;
}

int PreviousThumbnailPageRow(int row, int count, int pageSize)
{
    const int target = (row / pageSize - 1) * pageSize;
    return target < 0 || target >= count ? count - 1 : target;
}

int CurrentItemRow(CClassStore* store)
{
    const CString custoId = store->GetCurrentCustoId();
    if (custoId.IsEmpty())
        return -1;
    int row = -1;
    store->LookupItem(CString(), custoId, &row);
    return row;
}

} // namespace tavrin::app
