// The item lists (upper right pane): a tab control with four report lists,
// the current class's messages, photos, contacts and notes. The lists are
// owner-data lists: they keep a row count, and each cell is read from the
// store when it is drawn. Selecting a row writes the item's page into the
// class folder and shows it in the display pane; a one-shot timer per list
// then marks the shown item read.
#pragma once

#include "app/ItemListRules.h"
#include "app/ListPosition.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/ImageList.h"
#include "toolkit/controls/header/XTHeaderCtrl.h"
#include "toolkit/controls/list/XTListCtrl.h"
#include "toolkit/controls/resize/XTResizeFormView.h"
#include "toolkit/controls/tab/XTTabCtrl.h"

#include <memory>
#include <optional>
#include <vector>

class CMsgDispView;
class CPictureViewerDlg;
class CSchoolClass;

// The lists' tab control. The lists become its pages, so their
// notifications reach it; it hands them on to the view as they stand.
class CListTabCtrl : public CXTTabCtrl {
public:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CMsgListView : public CXTResizeFormView {
    DECLARE_DYNCREATE(CMsgListView)
public:
    CMsgListView();
    ~CMsgListView() override;

    // Row counts and captions of all pages from the current class's stores;
    // a set flag empties that page instead (a store is storing a page).
    // Re-selects the current page's current item, or shows the empty page.
    void UpdateTabTitles(BOOL bMessages, BOOL bPictures, BOOL bContacts, BOOL bNotes);
    // The four captions from the class's stores.
    void SetCaptions(CSchoolClass* pClass);
    // Selects a row of the photo list for the photo viewer and restarts its
    // read timer.
    void SelectItem(int nRow);
    // The records of the page's selected rows as the list shows them,
    // whatever the store has done since the rows were last counted.
    std::vector<tavrin::app::RecordKey> GetSelectedRecords(int page);
    // After the user deleted these records: a local delete's rows leave the
    // list (the rows in view keep their places), and the record after the
    // first deleted one, or else the last before it, is selected and shown;
    // with none left the display pane shows the empty page.
    void OnItemsDeleted(int page, const std::vector<tavrin::app::RecordKey>& records, BOOL bRemoved);
    // A server delete of these records was posted: the rows and the
    // selection stay until the site has answered.
    void OnServerDeleteAsked(int page, CClassStore* store, const std::vector<tavrin::app::RecordKey>& records);
    // The store's server delete has ended: when the current record went, the
    // first asked record the site kept, else the record after the first
    // asked one, becomes current (shown when the page is). Returns the asked
    // records still stored.
    std::vector<tavrin::app::RecordKey> OnServerDeleteEnded(int page, CClassStore* store, BOOL bShown);

    // The display pane's list links: the first contact of that real name,
    // the photo of that id or small id, the previous or next page of the
    // current page.
    void ShowContact(const CString& realName);
    void ShowPicture(const CString& id);
    void ShowPreviousPage();
    void ShowNextPage();

    // Photo browsing (MsgListViewPhotos.cpp): command 32914 opens the viewer
    // on the current photo, 32940 shows the thumbnail page in the display
    // pane; PageThumbnails pages it (-1, +1) or shows it (0).
    void OnBrowsePictures();
    void OnUpdateBrowsePictures(CCmdUI* pCmdUI);
    void OnThumbnails();
    void PageThumbnails(int direction);
    // A list that takes the focus makes the lists the frame's active view,
    // so the commands they handle (F7) reach them.
    void OnListSetFocus(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);

    // The page the tab control shows.
    int GetCurrentPage() const;
    // Shows the page as a click on its tab does.
    void ShowListPage(int page);
    CXTListCtrl& GetList(int page);
    CXTFlatHeaderCtrl& GetHeader(int page);

    // The read timers by page; the contact page has none.
    enum { kNoteTimer = 0, kMessageTimer = 1, kPictureTimer = 2 };

    CListTabCtrl m_wndTab;
    CXTListCtrl m_wndNoteList;
    CXTListCtrl m_wndPictureList;
    CXTListCtrl m_wndMessageList;
    CXTListCtrl m_wndContactList;
    CImageList m_imageList;
    // Message, contact, photo and note headers, in that order.
    CXTFlatHeaderCtrl m_wndHeaders[4];
    int m_nThumbnailPageSize = 0;
    BOOL m_bThumbnailPageCurrent = FALSE;
    // Created hidden with the lists; lives until they are destroyed.
    std::unique_ptr<CPictureViewerDlg> m_pPictureViewer;

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnInitialUpdate() override;

    void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    void OnTimer(UINT_PTR nIDEvent);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnDblClkMessageList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblClkList(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelectAll();

protected:
    // The page whose list (or its header) sent the notification; -1 for none.
    int PageOfSender(HWND hwnd);
    void OnGetDispInfo(int page, NMLVDISPINFOA* pInfo);
    LRESULT OnCustomDraw(int page, NMLVCUSTOMDRAW* pDraw);
    void OnItemChanged(int page, const NMLISTVIEW* pItem);
    void OnHeaderItemClick(int page, const NMHEADERA* pHeader);
    void OnTabChanged();
    // Renders the row's item, writes and shows its page, makes it the
    // store's current item and starts the page's read timer; an item whose
    // page the display pane kept out is none of these.
    void ShowItemPage(int page, int row);
    // Writes the page text into the page's file of the class folder and
    // shows it; a page that cannot be written shows the empty page. FALSE
    // when the display pane kept the page the user is filling in.
    BOOL WriteAndShowPage(CSchoolClass* pClass, int page, const CString& text);
    void ShowEmptyPage();
    void MarkRead(int page);
    void ClearSelection(CXTListCtrl& list);
    void SelectRow(CXTListCtrl& list, int row);
    void LayoutColumns(int page);
    // Moves the given page's list to a row found by the match.
    void ShowFoundRow(int page, const CString& text);
    void ShowPagedRow(bool bNext);
    CMsgDispView* GetDispView() const;
    int GetDispWidth() const;
    void MakeRowFonts(CXTListCtrl& list);
    void CreatePictureViewer();
    // What the user sees of a page's list; none while it shows no rows of
    // this store.
    std::optional<tavrin::app::ListPosition> SeenPosition(int page, CClassStore* store);
    // The records of the list's rows, as it counted them.
    std::vector<tavrin::app::RecordKey> ShownKeys(int page, const std::vector<int>& rows);
    // Counts the store's rows and gives the list that many.
    void TakeShownRows(int page, CClassStore* store);
    // Puts the rows in view back in their places and selects exactly the
    // records selected before (the current row of the current page, when
    // one of them, is left to the caller); finds the current record stored
    // again under a new custo_id. currentRow gets its row, currentSelected
    // whether it was selected. FALSE when none of the rows in view is left.
    BOOL KeepPosition(int page, CClassStore* store, const tavrin::app::ListPosition& seen, int& currentRow,
                      bool& currentSelected);
    void ScrollToRow(CXTListCtrl& list, int top);

    CFont m_fontNormal;
    CFont m_fontBold;
    // Set while a header click re-selects the current row: no read timer.
    bool m_bSorting = false;
    // Set while rows are selected again after a refresh: no page, no timer.
    bool m_bRestoring = false;
    // The records of the rows each list shows, counted at its last
    // refresh: the row numbers the user acts on mean these records.
    struct ShownRows {
        CClassStore* store = nullptr;
        std::vector<tavrin::app::RecordKey> keys;
    };
    ShownRows m_shown[tavrin::app::kListPageCount];
    // What a list showed before an update emptied it, for its refill.
    struct KeptPosition {
        CClassStore* store = nullptr;
        std::optional<tavrin::app::ListPosition> position;
    };
    KeptPosition m_kept[tavrin::app::kListPageCount];
    // The server deletes waiting for the site, one per store: each class's
    // stores delete apart.
    struct PendingDelete {
        CClassStore* store = nullptr;
        int page = 0;
        std::vector<tavrin::app::RecordKey> asked;
        tavrin::app::RecordKey next;  // the record after the first asked one
    };
    std::vector<PendingDelete> m_pendingDeletes;

    DECLARE_MESSAGE_MAP()
};
