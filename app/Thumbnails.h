// Thumbnail pages of a class's photos: how many fit into a window, where a
// page starts and which photo paging moves to. Shared by the display pane's
// thumbnail page and the photo viewer's.
#pragma once

class CClassStore;

namespace tavrin::app {

struct ThumbnailGrid {
    int columns;  // at least 1
    int rows;
    int pageSize; // at least 1
};

// A cell is 120 x 138 pixels; the display pane's page keeps 54 x 52 for its
// margins, the viewer's 60 x 150.
ThumbnailGrid PaneThumbnailGrid(int width, int height);
ThumbnailGrid ViewerThumbnailGrid(int width, int height);

// The first photo of the page that holds the row (-1: no current photo).
int FirstPhotoOfPage(int row, int pageSize);
// The row paging moves to from the page of the row: after the last page
// comes the first, before the first the last photo's page.
int NextThumbnailPageRow(int row, int count, int pageSize);
int PreviousThumbnailPageRow(int row, int count, int pageSize);

// The row of the store's current item; -1 when there is none or it is gone.
int CurrentItemRow(CClassStore* store);

} // namespace tavrin::app
