// The item lists' photo browsing: the photo viewer opened on the current
// photo, and the paged thumbnail page in the display pane.
#include "app/CurrentSelection.h"
#include "app/MsgDispView.h"
#include "app/MsgListView.h"
#include "platform/mfc/FrameWnd.h"
#include "app/PageFiles.h"
#include "app/PictureViewerDlg.h"
#include "app/Thumbnails.h"
#include "core/model/PictureStore.h"
#include "core/model/SchoolClass.h"
#include "res/resource.h"

using namespace tavrin::app;

namespace {

// The current class's photo store when it holds a photo.
CPictureStore* PhotosToBrowse(CSchoolClass* schoolClass)
{
    // Null when there is no class, no photo store or no photo, so callers need only check the
    // result.
    CPictureStore* store = schoolClass ? schoolClass->GetPictureStore() : nullptr;
    return store && store->GetItemCount() > 0 ? store : nullptr;
}

} // namespace

void CMsgListView::CreatePictureViewer()
{
    // Made once; later calls keep the existing viewer.
    if (m_pPictureViewer)
        return;
    auto viewer = std::make_unique<CPictureViewerDlg>(this);
    // A viewer whose window failed to be created is destroyed with the local pointer, leaving
    // m_pPictureViewer empty so that a later call tries again.
    if (viewer->Create(IDD_PICTURE_VIEWER, this))
        m_pPictureViewer = std::move(viewer);
}

void CMsgListView::OnUpdateBrowsePictures(CCmdUI*) {}

void CMsgListView::OnListSetFocus(UINT, NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CFrameWnd* frame = GetParentFrame();
    // Makes this view the frame's active view so the frame's commands reach it; skipped when it
    // already is.
    if (frame && frame->GetActiveView() != this)
        frame->SetActiveView(this);
}

void CMsgListView::OnBrowsePictures()
{
    CSchoolClass* schoolClass = GetCurrentClass();
    CPictureStore* store = PhotosToBrowse(schoolClass);
    CPictureViewerDlg* viewer = m_pPictureViewer.get();
    if (!store || !viewer || !viewer->m_hWnd)
        return;
    // With no current photo, the first row's photo becomes current, so the viewer and
    // CurrentItemRow agree on it.
    CString custoId = store->GetCurrentCustoId();
    if (custoId.IsEmpty() && store->GetCustoIdAt(0, custoId))
        store->SetCurrentCustoId(custoId);
    // Shown maximized before ShowPicture, which renders the detail page for the viewer's client
    // width at that moment.
    viewer->CenterWindow();
    viewer->ShowWindow(SW_SHOWMAXIMIZED);
    viewer->SetSchoolClass(schoolClass);
    viewer->ShowPicture(custoId, CurrentItemRow(store));
}

void CMsgListView::OnThumbnails()
{
    CMsgDispView* disp = GetDispView();
    // A thumbnail page the display pane is still showing is not rendered again; PageThumbnails
    // clears the flag to force a new page.
    if (m_bThumbnailPageCurrent && disp && disp->IsShowingThumbnails())
        return;
    CSchoolClass* schoolClass = GetCurrentClass();
    CPictureStore* store = PhotosToBrowse(schoolClass);
    if (!store)
        return;
    m_bThumbnailPageCurrent = TRUE;
    const int row = CurrentItemRow(store);
    CRect client;
    if (disp && disp->m_hWnd)
        disp->GetClientRect(&client);
    // The grid is fitted to the display pane's client area, and its page size is kept for
    // PageThumbnails.
    const ThumbnailGrid grid = PaneThumbnailGrid(client.Width(), client.Height());
    m_nThumbnailPageSize = grid.pageSize;
    const CString text = store->RenderThumbnails(FirstPhotoOfPage(row, grid.pageSize), grid.pageSize, grid.columns);
    // An empty rendering leaves the display pane as it was.
    if (text.IsEmpty())
        return;
    // Same file name as the viewer's thumbnail page, in the same class folder.
    const CString path = WriteClassPage(schoolClass, "\\thumbnail.html", text);
    if (disp)
        disp->ShowPage(path);
}

void CMsgListView::PageThumbnails(int direction)
{
    CSchoolClass* schoolClass = GetCurrentClass();
    if (!schoolClass)
        return;
    // 0 shows the page around the current photo without moving it.
    if (direction == 0) {
        OnThumbnails();
        return;
    }
    CPictureStore* store = schoolClass->GetPictureStore();
    // Before the first page the size is unknown: one photo a page.
    const int size = m_nThumbnailPageSize > 0 ? m_nThumbnailPageSize : 1;
    const int count = store ? store->GetItemCount() : 0;
    // All photos fit on one page, so there is nothing to page to. Without a store the count is 0,
    // which returns here before the store is used.
    if (count <= size)
        return;
    const int row = CurrentItemRow(store);
    const int target = direction > 0 ? NextThumbnailPageRow(row, count, size) : PreviousThumbnailPageRow(row, count, size);
    CString custoId;
    if (!store->GetCustoIdAt(target, custoId))
        return;
    // The store's current photo moves to the target page's row. Clearing the flag makes
    // OnThumbnails render that page instead of returning early.
    store->SetCurrentCustoId(custoId);
    m_bThumbnailPageCurrent = FALSE;
    OnThumbnails();
}
