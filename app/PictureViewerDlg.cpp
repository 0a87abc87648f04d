/*
 * A modeless dialog that shows one class's photos in an embedded browser page, either one photo's
 * detail page or a paged grid of thumbnails, each written into the class folder and then navigated
 * to. m_pClass is the class being browsed and m_bThumbnails says which kind of page is up;
 * SetSchoolClass must come first, as the show methods do nothing without a class. F8, F9 and the
 * page's own links step through photos or thumbnail pages once CheckedClass confirms the main
 * frame still lists the class. Each step also selects the photo's row in the item lists when that
 * class is current there.
 */
#include "app/PictureViewerDlg.h"

#include "app/CurrentSelection.h"
#include "app/ItemListRules.h"
#include "app/MainFrm.h"
#include "app/MsgDispView.h"
#include "app/MsgListView.h"
#include "app/PageFiles.h"
#include "app/Thumbnails.h"
#include "core/model/PictureStore.h"
#include "core/model/SchoolClass.h"
#include "platform/mfc/WndMessages.h"
#include "res/resource.h"

using namespace tavrin::app;

BEGIN_MESSAGE_MAP(CPictureViewerDlg, CXTResizeDialog)
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_MESSAGE(WM_LINK_CLICKED, OnLinkClicked)
END_MESSAGE_MAP()

CPictureViewerDlg::CPictureViewerDlg(CWnd* pParent) : CXTResizeDialog(IDD_PICTURE_VIEWER, pParent) {}

CPictureViewerDlg::~CPictureViewerDlg() = default;

BOOL CPictureViewerDlg::OnInitDialog()
{
    CXTResizeDialog::OnInitDialog();
    m_wndPage.CreateFromStatic(IDC_PICTURE_VIEWER_PAGE, this);
    // The page grows and shrinks with the window.
    SetResize(IDC_PICTURE_VIEWER_PAGE, nullptr, CXTAnchorRect(CXTAnchorPoint(0, 0), CXTAnchorPoint(1, 1)));
    return TRUE;
}

void CPictureViewerDlg::SetSchoolClass(CSchoolClass* pClass) { m_pClass = pClass; }

// Reached through the parent window's frame; null when there is no parent or that frame is not the
// main frame.
CMainFrame* CPictureViewerDlg::GetMainFrame() const
{
    return m_pParentWnd ? dynamic_cast<CMainFrame*>(m_pParentWnd->GetParentFrame()) : nullptr;
}

CMsgListView* CPictureViewerDlg::GetListView() const
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->m_pListView : nullptr;
}

// The class may have left the main frame's class list since it was set; then the viewer forgets
// it, leaves thumbnail mode and hides, so later keys and links act on nothing.
CSchoolClass* CPictureViewerDlg::CheckedClass()
{
    CMainFrame* frame = GetMainFrame();
    if (m_pClass && frame && frame->IsListedClass(m_pClass))
        return m_pClass;
    m_pClass = nullptr;
    m_bThumbnails = FALSE;
    if (m_hWnd)
        ShowWindow(SW_HIDE);
    return nullptr;
}

void CPictureViewerDlg::ShowPage(CString path)
{
    if (m_wndPage.m_hWnd)
        NavigateToPage(m_wndPage, path);
}

// The detail page is rendered for the dialog's current client width. A failed write gives an empty
// path, which NavigateToPage turns into the empty page. The photo then becomes the store's current
// one, so the next step or thumbnail page starts from it.
void CPictureViewerDlg::ShowPicture(CString custoId, int)
{
    CPictureStore* store = m_pClass ? m_pClass->GetPictureStore() : nullptr;
    if (!store)
        return;
    CRect client;
    GetClientRect(&client);
    const CString text = store->RenderDetailPage(custoId, client.Width());
    ShowPage(WriteClassPage(m_pClass, "\\picture_viewer.htm", text));
    store->SetCurrentCustoId(custoId);
    m_bThumbnails = FALSE;
}

void CPictureViewerDlg::ShowThumbnails()
{
    // Already on a thumbnail page: nothing is redrawn. A caller that wants a new page clears the
    // flag first, as StepThumbnailPage does.
    if (m_bThumbnails)
        return;
    CPictureStore* store = m_pClass ? m_pClass->GetPictureStore() : nullptr;
    if (!store || store->GetItemCount() < 1)
        return;
    // Set before rendering, so an empty rendering below also counts as being on the thumbnail
    // page.
    m_bThumbnails = TRUE;
    const int row = CurrentItemRow(store);
    CRect client;
    GetClientRect(&client);
    const ThumbnailGrid grid = ViewerThumbnailGrid(client.Width(), client.Height());
    m_nThumbnailPageSize = grid.pageSize;
    const CString text = store->RenderThumbnails(FirstPhotoOfPage(row, grid.pageSize), grid.pageSize, grid.columns);
    if (text.IsEmpty())
        return;
    ShowPage(WriteClassPage(m_pClass, "\\thumbnail.html", text));
}

void CPictureViewerDlg::SelectInList(int row)
{
    // Another class's list would show and mark another photo.
    CMsgListView* lists = GetListView();
    // Passing through this check also requires the item lists to be reachable through the main
    // frame.
    if (lists && GetCurrentClass() == m_pClass)
        lists->SelectItem(row);
}

// FALSE when there is no photo or no photo at the stepped row, so PreTranslateMessage hands the
// key on.
BOOL CPictureViewerDlg::StepPicture(int direction)
{
    CPictureStore* store = m_pClass ? m_pClass->GetPictureStore() : nullptr;
    const int count = store ? store->GetItemCount() : 0;
    if (count < 1)
        return FALSE;
    const int current = CurrentItemRow(store);
    const int row = direction > 0 ? NextPictureRow(current, count) : PreviousPictureRow(current, count);
    CString custoId;
    if (!store->GetCustoIdAt(row, custoId))
        return FALSE;
    ShowPicture(custoId, row);
    SelectInList(row);
    return TRUE;
}

BOOL CPictureViewerDlg::StepThumbnailPage(int direction)
{
    CPictureStore* store = m_pClass ? m_pClass->GetPictureStore() : nullptr;
    const int count = store ? store->GetItemCount() : 0;
    // Before any thumbnail page was measured the size is 0, so one photo counts as a page. With 12
    // photos and a page size of 12, everything fits on one page, and FALSE means nothing to step
    // to.
    const int size = m_nThumbnailPageSize > 0 ? m_nThumbnailPageSize : 1;
    if (count < 1 || count <= size)
        return FALSE;
    const int current = CurrentItemRow(store);
    const int row = direction > 0 ? NextThumbnailPageRow(current, count, size)
                                  : PreviousThumbnailPageRow(current, count, size);
    CString custoId;
    if (!store->GetCustoIdAt(row, custoId))
        return FALSE;
    // The row is selected in the lists before the store's current photo moves to it.
    SelectInList(row);
    // The page follows the store's current photo, also when the photo list
    // is not the lists' current page and its selection shows nothing.
    store->SetCurrentCustoId(custoId);
    m_bThumbnails = FALSE;
    ShowThumbnails();
    return TRUE;
}

BOOL CPictureViewerDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        // F7 hides the viewer and is consumed, so the lists never receive it from here.
        if (pMsg->wParam == VK_F7) {
            ShowWindow(SW_HIDE);
            return TRUE;
        }
        if (pMsg->wParam == VK_F8 || pMsg->wParam == VK_F9) {
            // F9 steps forward and F8 back, by photo or by thumbnail page depending on the page
            // that is up.
            const int direction = pMsg->wParam == VK_F9 ? 1 : -1;
            // A key that stepped is consumed: handed on, the page's own
            // handling would bring it back as a second step.
            if (CheckedClass() && (m_bThumbnails ? StepThumbnailPage(direction) : StepPicture(direction)))
                return TRUE;
        }
    }
    return CXTResizeDialog::PreTranslateMessage(pMsg);
}

void CPictureViewerDlg::ShowContact(const CString& realName)
{
    CMsgListView* lists = GetListView();
    if (!lists)
        return;
    // The lists clear the contact selection and select the contact when found.
    lists->ShowContact(realName);
    CXTListCtrl& contacts = lists->GetList(kContactPage);
    // Only a found contact hides the viewer, so the display pane can show it; when none is
    // selected, the viewer stays up.
    if (contacts.m_hWnd && contacts.GetNextItem(-1, LVNI_SELECTED) >= 0)
        ShowWindow(SW_HIDE);
}

void CPictureViewerDlg::ShowPhotoById(const CString& id)
{
    // Its call in OnLinkClicked follows CheckedClass, which only returns with m_pClass set.
    CPictureStore* store = m_pClass->GetPictureStore();
    int found = -1;
    CString custoId;
    {
        // The store's items stay locked for the scan, so rows and their custo ids cannot change
        // under it. The first row whose id or small id matches wins. Selecting and showing happen
        // after the lock is released.
        CClassStore::ItemsLock lock = store->LockItems();
        const int count = store->GetItemCount();
        for (int row = 0; row < count && found < 0; ++row) {
            const CPictureItem* photo = store->GetItem(row);
            if (photo && (photo->m_id == id || photo->m_smallId == id)) {
                found = row;
                custoId = photo->m_custoId;
            }
        }
    }
    if (found < 0)
        return;
    SelectInList(found);
    ShowPicture(custoId, found);
}

LRESULT CPictureViewerDlg::OnLinkClicked(WPARAM wParam, LPARAM lParam)
{
    // wParam carries the link's URL and lParam a flag that cancels the navigation. Every path
    // returns 1.
    auto* pbCancel = reinterpret_cast<BOOL*>(lParam);
    const auto* url = reinterpret_cast<LPCTSTR>(wParam);
    CString name;
    const CMsgDispView::Link link = CMsgDispView::MatchLink(url ? CString(url) : CString(), &name);
    switch (link) {
    case CMsgDispView::LinkShowContact:
    case CMsgDispView::LinkShowPhoto:
    case CMsgDispView::LinkNextPage:
    case CMsgDispView::LinkPreviousPage:
    case CMsgDispView::LinkThumbnails:
        break;
    // Only these five links are handled here; the navigation is cancelled for them before the
    // class check, so a link of a class no longer listed does nothing at all.
    default:
        // Any other page or link is followed.
        return 1;
    }
    if (pbCancel)
        *pbCancel = TRUE;
    if (!CheckedClass())
        return 1;
    switch (link) {
    case CMsgDispView::LinkShowContact:
        ShowContact(name);
        break;
    case CMsgDispView::LinkShowPhoto:
        ShowPhotoById(name);
        break;
    case CMsgDispView::LinkNextPage:
    case CMsgDispView::LinkPreviousPage: {
        const int direction = link == CMsgDispView::LinkNextPage ? 1 : -1;
        if (m_bThumbnails)
            StepThumbnailPage(direction);
        else
            StepPicture(direction);
        break;
    }
    // Only LinkThumbnails reaches here, as the first switch returned for every other link.
    default:
        ShowThumbnails();
        break;
    }
    return 1;
}

void CPictureViewerDlg::OnClose()
{
    // The framework's OK ending only hides a modeless dialog.
    CDialog::OnOK();
    // Cleared so the next ShowThumbnails renders afresh instead of returning early.
    m_bThumbnails = FALSE;
}

void CPictureViewerDlg::OnSize(UINT nType, int cx, int cy)
{
    CXTResizeDialog::OnSize(nType, cx, cy);
    // A minimized viewer is hidden instead, leaving no minimized window behind.
    if (nType == SIZE_MINIMIZED)
        ShowWindow(SW_HIDE);
}
