/*
 * Four virtual list pages, for messages, pictures, contacts and notes, sit in a tab control, each
 * over the matching CClassStore of the current class as PageStore gives it. A list holds only a
 * row count from SetItemCountEx; each cell's text and image are read from the store under its item
 * lock when the list asks through LVN_GETDISPINFO. m_shown keeps per page the RecordKeys of the
 * rows as last counted, so selections, the scroll position and the current record can be found
 * again after the store numbers its rows anew, and m_kept holds the position a page showed while
 * its rows are being refilled. Selecting a row renders the record's page into a class file, shows
 * it in the display view, makes the record current and starts a read timer whose end marks it
 * read; deletes, sorts and searches move the current record and the selection too.
 */
#include "app/MsgListView.h"

#include "app/ComposeView.h"
#include "app/CurrentSelection.h"
#include "app/MainFrm.h"
#include "app/MsgDispView.h"
#include "app/PageFiles.h"
#include "app/PictureViewerDlg.h"
#include "app/TavrinView.h"
#include "app/Thumbnails.h"
#include "core/model/Account.h"
#include "core/model/ClassStore.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "core/services/FolderUtil.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Resource.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WndMessages.h"
#include "res/resource.h"
#include "toolkit/commandbars/bars/XTPTrackContextMenu.h"
#include "toolkit/controls/tab/XTTabBase.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

using namespace tavrin::app;

IMPLEMENT_DYNCREATE(CMsgListView, CXTResizeFormView)

BEGIN_MESSAGE_MAP(CMsgListView, CXTResizeFormView)
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_TIMER()
    ON_WM_CONTEXTMENU()
    ON_NOTIFY(NM_DBLCLK, IDC_MESSAGE_LIST, OnDblClkMessageList)
    ON_NOTIFY(NM_DBLCLK, IDC_PICTURE_LIST, OnDblClkList)
    ON_NOTIFY(NM_DBLCLK, IDC_CONTACT_LIST, OnDblClkList)
    ON_NOTIFY(NM_DBLCLK, IDC_NOTE_LIST, OnDblClkList)
    ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
    ON_COMMAND(ID_BROWSE_PHOTOS, OnBrowsePictures)
    ON_UPDATE_COMMAND_UI(ID_BROWSE_PHOTOS, OnUpdateBrowsePictures)
    ON_COMMAND(ID_THUMBNAILS, OnThumbnails)
    ON_NOTIFY_RANGE(NM_SETFOCUS, IDC_MESSAGE_LIST, IDC_NOTE_LIST, OnListSetFocus)
END_MESSAGE_MAP()

namespace {

// The page files of the class folder, by page.
const char* const kPageFiles[kListPageCount] = {"\\message.htm", "\\picture.htm", "\\contact.htm", "\\private.htm"};
// Context menus by page.
const UINT kPageMenus[kListPageCount] = {IDR_MESSAGE_LIST_MENU, IDR_PICTURE_LIST_MENU, IDR_CONTACT_LIST_MENU,
                                         IDR_PRIVATE_LIST_MENU};
// Header members by page (the members are kept in message, contact, photo, note order).
const int kHeaderOfPage[kListPageCount] = {0, 2, 1, 3};
// Read timers by page; -1 for the contact page, which starts no timer when a row is shown.
const int kTimerOfPage[kListPageCount] = {CMsgListView::kMessageTimer, CMsgListView::kPictureTimer, -1,
                                          CMsgListView::kNoteTimer};

// The rows among the shown keys of the wanted records, -1 for one not
// shown: by own id, else by what the row shows; rows alike by the custo_id,
// only when both keys come from one listing of the store.
std::vector<int> MatchingRows(const std::vector<RecordKey>& shown, const std::vector<RecordKey>& wanted)
{
    // Only rows with a custo_id are indexed: a row with its own id under byOwn, one without under
    // byFields by what it shows.
    std::unordered_map<CString, std::vector<int>> byOwn, byFields;
    for (size_t row = 0; row < shown.size(); ++row) {
        const RecordKey& key = shown[row];
        if (key.custoId.IsEmpty())
            continue;
        (key.ownId.IsEmpty() ? byFields[key.fields] : byOwn[key.ownId]).push_back(static_cast<int>(row));
    }
    std::vector<int> rows;
    for (const RecordKey& key : wanted) {
        // A wanted key without a custo_id matches no row.
        if (key.custoId.IsEmpty()) {
            rows.push_back(-1);
            continue;
        }
        // The wanted key's own id picks the index, so a key with an own id never matches a row
        // indexed by its fields.
        const auto& index = key.ownId.IsEmpty() ? byFields : byOwn;
        const auto found = index.find(key.ownId.IsEmpty() ? key.fields : key.ownId);
        int row = -1;
        // A single row under the key is taken at once. When several share it, only one from the
        // same listing with the same custo_id is taken, the last such when more fit; otherwise -1.
        // Example: two shown rows both show fields F; a wanted key for F matches neither unless
        // one came from the wanted key's listing with its custo_id.
        if (found != index.end() && found->second.size() == 1) {
            row = found->second.front();
        } else if (found != index.end()) {
            for (int candidate : found->second) {
                const RecordKey& at = shown[static_cast<size_t>(candidate)];
                if (at.listing == key.listing && at.custoId == key.custoId)
                    row = candidate;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// The read delay of key 17 in milliseconds; a negative value reads as 0.
UINT ReadDelayMs()
{
    // Example: a stored "5" gives 5000 ms; the product is formed in 64 bits and capped at
    // 0x7FFFFFFF, so a huge value cannot wrap.
    const long long seconds = std::max(LeadingNumber(GetConfig(CFG_READ_TIMEOUT)), 0);
    return static_cast<UINT>(std::min<long long>(seconds * 1000, 0x7FFFFFFF));
}

// The compose pane edits the texts of the current page's store.
void RefreshComposePane(CMainFrame* frame)
{
    // Nothing happens outside the main frame or before the compose view exists.
    if (frame && frame->m_pComposeView)
        frame->m_pComposeView->SetMode();
}

} // namespace

BOOL CListTabCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    CWnd* parent = GetParent();
    // Notifications the tab control sends itself, or ones without a sender, take the base path.
    if (hdr && parent && hdr->hwndFrom && hdr->hwndFrom != m_hWnd) {
        // Only what comes from a page or a page's child (a list's header).
        HWND top = hdr->hwndFrom;
        // Walks up from the sender to the ancestor whose parent is the tab; for a window outside
        // the tab this ends at null.
        while (top && ::GetParent(top) != m_hWnd)
            top = ::GetParent(top);
        // The parent's answer becomes this notification's result, which custom drawing needs back
        // from the list view.
        if (top && IsPageWindow(CWnd::FromHandle(top))) {
            *pResult = parent->SendMessage(WM_NOTIFY, wParam, lParam);
            return TRUE;
        }
    }
    return CXTTabCtrl::OnNotify(wParam, lParam, pResult);
}

CMsgListView::CMsgListView() : CXTResizeFormView(IDD_MSG_LIST_VIEW, 0) {}

CMsgListView::~CMsgListView() = default;

void CMsgListView::DoDataExchange(CDataExchange* pDX)
{
    CXTResizeFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST_TAB, m_wndTab);
    DDX_Control(pDX, IDC_NOTE_LIST, m_wndNoteList);
    DDX_Control(pDX, IDC_PICTURE_LIST, m_wndPictureList);
    DDX_Control(pDX, IDC_MESSAGE_LIST, m_wndMessageList);
    DDX_Control(pDX, IDC_CONTACT_LIST, m_wndContactList);
}

// An unknown page, including -1 from GetCurrentPage, falls to the message list.
CXTListCtrl& CMsgListView::GetList(int page)
{
    switch (page) {
    case kPicturePage:
        return m_wndPictureList;
    case kContactPage:
        return m_wndContactList;
    case kNotePage:
        return m_wndNoteList;
    default:
        return m_wndMessageList;
    }
}

CXTFlatHeaderCtrl& CMsgListView::GetHeader(int page)
{
    // The page is clamped into range, then mapped to the header member: message 0, picture 2,
    // contact 1, note 3.
    return m_wndHeaders[kHeaderOfPage[std::clamp(page, 0, kListPageCount - 1)]];
}

// -1 before the tab control is bound.
int CMsgListView::GetCurrentPage() const { return m_wndTab.m_hWnd ? m_wndTab.GetCurSel() : -1; }

CMsgDispView* CMsgListView::GetDispView() const
{
    auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    return frame ? frame->m_pDispView : nullptr;
}

int CMsgListView::GetDispWidth() const
{
    // 0 without a display view; it is passed on as the picture page's width.
    CMsgDispView* disp = GetDispView();
    if (!disp || !disp->m_hWnd)
        return 0;
    CRect client;
    disp->GetClientRect(&client);
    return client.Width();
}

void CMsgListView::OnInitialUpdate()
{
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    CXTResizeFormView::OnInitialUpdate();
    CBitmap bitmap;
    // The item images are 16-pixel icons from the account-tree bitmap, with magenta as the
    // transparent colour; when creation or loading fails nothing is added.
    HBITMAP hBitmap = ::LoadBitmap(AfxFindResourceHandle(MAKEINTRESOURCE(IDB_ACCOUNT_TREE), RT_BITMAP),
                                   MAKEINTRESOURCE(IDB_ACCOUNT_TREE));
    if (m_imageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 9, 1) && hBitmap && bitmap.Attach(hBitmap))
        m_imageList.Add(&bitmap, RGB(255, 0, 255));
    // Without the tab control no list is set up, but the picture viewer is still created.
    if (!m_wndTab.m_hWnd) {
        CreatePictureViewer();
        return;
    }
    CRect client;
    GetClientRect(&client);
    m_wndTab.MoveWindow(&client);
    for (int page = 0; page < kListPageCount; ++page)
        GetList(page).AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    for (int page = 0; page < kListPageCount; ++page) {
        // Each list becomes a tab with its idle caption; a failure leaves the remaining pages, the
        // columns and the picture viewer unmade.
        if (!m_wndTab.AddControl(IdleCaption(page, CString()), &GetList(page)))
            return;
    }
    m_wndTab.SetActiveView(0);
    // This loop runs in the header members' order, which kHeaderOfPage follows.
    for (int page : {kMessagePage, kContactPage, kPicturePage, kNotePage}) {
        CXTListCtrl& list = GetList(page);
        CRect rect;
        list.GetWindowRect(&rect);
        const std::vector<const char*> captions = ColumnCaptions(page);
        // The column widths share the list's width less a vertical scroll bar.
        const std::vector<int> widths = ColumnWidths(page, rect.Width(), ::GetSystemMetrics(SM_CXVSCROLL));
        for (size_t column = 0; column < captions.size(); ++column)
            list.InsertColumn(static_cast<int>(column), captions[column], LVCFMT_LEFT, widths[column]);
        list.SetImageList(&m_imageList, LVSIL_SMALL);
        CXTFlatHeaderCtrl& header = GetHeader(page);
        // The list's header is its child with ID 0; once subclassed it shows sort arrows and has
        // column 0 frozen, and if that fails the list keeps its plain header.
        if (HWND hHeader = ::GetDlgItem(list.m_hWnd, 0); hHeader && header.SubclassWindow(hHeader)) {
            header.FreezeColumn(0);
            header.ShowSortArrow(TRUE);
        }
    }
    CreatePictureViewer();
}

void CMsgListView::LayoutColumns(int page)
{
    CXTListCtrl& list = GetList(page);
    if (!list.m_hWnd)
        return;
    CRect rect;
    list.GetWindowRect(&rect);
    const std::vector<int> widths = ColumnWidths(page, rect.Width(), ::GetSystemMetrics(SM_CXVSCROLL));
    // Only columns both computed and present in the header are set, so a list whose columns are
    // not yet inserted is left alone.
    const int columns = std::min<int>(static_cast<int>(widths.size()), list.GetHeaderCtrl() ? list.GetHeaderCtrl()->GetItemCount() : 0);
    for (int column = 0; column < columns; ++column)
        list.SetColumnWidth(column, widths[static_cast<size_t>(column)]);
}

void CMsgListView::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CXTResizeFormView::OnWindowPosChanged(lpwndpos);
    CRect client;
    GetClientRect(&client);
    // The frame is given the new client rectangle for the list row's minimum height.
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        frame->SetListRowMinHeight(client);
    if (m_wndTab.m_hWnd)
        m_wndTab.MoveWindow(&client, TRUE);
    // The column widths follow each list's new width.
    for (int page : {kMessagePage, kContactPage, kPicturePage, kNotePage})
        LayoutColumns(page);
}

int CMsgListView::PageOfSender(HWND hwnd)
{
    for (int page = 0; page < kListPageCount; ++page) {
        CXTListCtrl& list = GetList(page);
        if (!list.m_hWnd)
            continue;
        // A list's header is its direct child, so header notifications count for that list's page.
        if (hwnd == list.m_hWnd || ::GetParent(hwnd) == list.m_hWnd)
            return page;
    }
    return -1;
}

BOOL CMsgListView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return CXTResizeFormView::OnNotify(wParam, lParam, pResult);
    if (hdr->hwndFrom == m_wndTab.m_hWnd && hdr->code == TCN_SELCHANGE) {
        // The tab control shows the new page first.
        const BOOL handled = CXTResizeFormView::OnNotify(wParam, lParam, pResult);
        OnTabChanged();
        return handled;
    }
    const int page = PageOfSender(hdr->hwndFrom);
    // Each notification is handled by the branch of the current page.
    if (page < 0 || page != GetCurrentPage())
        return CXTResizeFormView::OnNotify(wParam, lParam, pResult);
    // False for the header, whose clicks are handled below.
    const bool fromList = hdr->hwndFrom == GetList(page).m_hWnd;
    switch (hdr->code) {
    case LVN_GETDISPINFOA:
        if (!fromList)
            break;
        // The cell is filled here and the base handler is skipped.
        OnGetDispInfo(page, reinterpret_cast<NMLVDISPINFOA*>(hdr));
        *pResult = 0;
        return TRUE;
    case NM_CUSTOMDRAW:
        // Contacts have no read flag, so their rows draw with the list's own font.
        if (!fromList || page == kContactPage)
            break;
        *pResult = OnCustomDraw(page, reinterpret_cast<NMLVCUSTOMDRAW*>(hdr));
        return TRUE;
    case LVN_ITEMCHANGED:
        if (fromList)
            OnItemChanged(page, reinterpret_cast<NMLISTVIEW*>(hdr));
        break;
    // Both forms are read as the ANSI one: the fields used, iItem and iButton, sit at the same
    // places in both.
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW:
        if (!fromList)
            OnHeaderItemClick(page, reinterpret_cast<NMHEADERA*>(hdr));
        break;
    default:
        break;
    }
    // Item changes and header clicks still reach the base handler.
    return CXTResizeFormView::OnNotify(wParam, lParam, pResult);
}

void CMsgListView::OnGetDispInfo(int page, NMLVDISPINFOA* pInfo)
{
    LVITEMA& item = pInfo->item;
    if (!(item.mask & (LVIF_TEXT | LVIF_IMAGE)))
        return;
    CString text;
    // The image for a row without a record is the default one.
    int image = RowImage(page, nullptr);
    if (CClassStore* store = PageStore(GetCurrentClass(), page)) {
        // The record is read only while the lock is held; a row without a
        // record (the store changed before the row count) shows empty cells.
        CClassStore::ItemsLock lock = store->LockItems();
        if (const CStoreItem* record = store->GetItem(item.iItem)) {
            text = CellText(page, *record, item.iSubItem);
            image = RowImage(page, record);
        }
    }
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        // The text is cut to cchTextMax - 1 bytes without splitting a double-byte character,
        // leaving room for the zero: with a 260-byte buffer at most 259 bytes are copied.
        const CString cut = tavrin::toolkit::CutWholeCharacters(text, item.cchTextMax - 1);
        std::memcpy(item.pszText, cut.GetString(), static_cast<size_t>(cut.GetLength()));
        item.pszText[cut.GetLength()] = '\0';
    }
    if ((item.mask & LVIF_IMAGE) && item.iSubItem == 0)
        item.iImage = image;
}

void CMsgListView::MakeRowFonts(CXTListCtrl& list)
{
    // Both fonts are made once, on the first custom draw, from the list's font; later calls return
    // at once.
    if (m_fontNormal.GetSafeHandle())
        return;
    LOGFONT lf{};
    CFont* font = list.GetFont();
    // With no font on the list, or one that cannot be read, the default GUI font serves.
    if (!font || !font->GetLogFont(&lf))
        ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfWeight = FW_NORMAL;
    m_fontNormal.CreateFontIndirect(&lf);
    lf.lfWeight = FW_BOLD;
    m_fontBold.CreateFontIndirect(&lf);
}

LRESULT CMsgListView::OnCustomDraw(int page, NMLVCUSTOMDRAW* pDraw)
{
    switch (pDraw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // Asks for a notification per row, so each row can get its font.
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
        bool read = false;
        if (CClassStore* store = PageStore(GetCurrentClass(), page)) {
            CClassStore::ItemsLock lock = store->LockItems();
            const CStoreItem* record = store->GetItem(static_cast<int>(pDraw->nmcd.dwItemSpec));
            // A row whose record is missing counts as unread and draws bold.
            read = record && record->m_read;
        }
        MakeRowFonts(GetList(page));
        CFont& font = read ? m_fontNormal : m_fontBold;
        if (font.GetSafeHandle())
            ::SelectObject(pDraw->nmcd.hdc, font.GetSafeHandle());
        // Tells the list a font was selected into the device context.
        return CDRF_NEWFONT;
    }
    default:
        return CDRF_DODEFAULT;
    }
}

void CMsgListView::OnItemChanged(int page, const NMLISTVIEW* pItem)
{
    // Rows KeepPosition selects while m_bRestoring is set open no page; only a real row whose new
    // state holds the selection goes further.
    if (m_bRestoring || !(pItem->uChanged & LVIF_STATE) || !(pItem->uNewState & LVIS_SELECTED) || pItem->iItem == -1)
        return;
    // A selected row that only lost the focus (Ctrl with an arrow key) was
    // not chosen again: the record the user chose stays current.
    if (!(pItem->uNewState & ~pItem->uOldState & (LVIS_SELECTED | LVIS_FOCUSED)))
        return;
    ShowItemPage(page, pItem->iItem);
}

void CMsgListView::ShowItemPage(int page, int row)
{
    CSchoolClass* schoolClass = GetCurrentClass();
    CClassStore* store = PageStore(schoolClass, page);
    if (!store)
        return;
    // The record the row shows, wherever the store holds it now: an update
    // may have moved the store's rows before the list was counted again.
    // The page and the current item come from that record.
    const RecordKey shown = ShownKeys(page, {row}).front();
    CString custoId;
    {
        CClassStore::ItemsLock lock = store->LockItems();
        int at = -1;
        // A row without a custo_id has no record, so nothing is shown.
        if (shown.custoId.IsEmpty())
            return;
        // Within the same listing the custo_id finds the record; from an older listing the whole
        // key must match through FindRecord.
        if (shown.listing == store->GetListing())
            store->LookupItem(CString(), shown.custoId, &at);
        else
            at = store->FindRecord(shown);
        // The custo_id is copied under the lock, and the page is rendered after the lock is let
        // go.
        if (at < 0 || !store->GetCustoIdAt(at, custoId))
            return;
    }
    // Picture pages are rendered to the display view's width.
    const CString text = page == kPicturePage ? store->RenderDetailPage(custoId, GetDispWidth())
                                              : store->RenderPage(custoId);
    if (text.IsEmpty())
        return;
    // A page the user is filling in was kept: the item was not seen.
    if (!WriteAndShowPage(schoolClass, page, text))
        return;
    // The record becomes current only once its page is shown. The page's read timer is then set by
    // its ID, and SetTimer with a running ID replaces that timer, so each new selection restarts
    // the delay.
    store->SetCurrentCustoId(custoId);
    // A sort shows the same item again: the user has read nothing new.
    if (kTimerOfPage[page] >= 0 && !m_bSorting)
        SetTimer(static_cast<UINT_PTR>(kTimerOfPage[page]), ReadDelayMs(), nullptr);
}

BOOL CMsgListView::WriteAndShowPage(CSchoolClass* pClass, int page, const CString& text)
{
    // Byte for byte as the store rendered it; a page that cannot be written
    // must not show an older file of that name, which is another item's.
    const CString path = WriteClassPage(pClass, kPageFiles[page], text);
    CMsgDispView* disp = GetDispView();
    // With no display view the page counts as shown.
    return !disp || disp->ShowPage(path);
}

void CMsgListView::ShowEmptyPage()
{
    if (CMsgDispView* disp = GetDispView())
        disp->ShowPage(CString());
}

void CMsgListView::ClearSelection(CXTListCtrl& list)
{
    // Row -1 applies the state to every row.
    if (list.m_hWnd)
        list.SetItemState(-1, 0, LVIS_SELECTED);
}

void CMsgListView::SelectRow(CXTListCtrl& list, int row)
{
    // Selecting raises LVN_ITEMCHANGED, which shows the row's page through OnItemChanged.
    list.EnsureVisible(row, FALSE);
    list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

void CMsgListView::ShowListPage(int page)
{
    if (!m_wndTab.m_hWnd || page < 0 || page >= kListPageCount)
        return;
    // SetActiveView sends no TCN_SELCHANGE to this view, so the change is handled directly.
    m_wndTab.SetActiveView(page);
    OnTabChanged();
}

void CMsgListView::OnTabChanged()
{
    // The compose pane follows the new page even when the page has no store.
    RefreshComposePane(dynamic_cast<CMainFrame*>(GetParentFrame()));
    const int page = GetCurrentPage();
    CClassStore* store = PageStore(GetCurrentClass(), page);
    if (!store)
        return;
    const CString custoId = store->GetCurrentCustoId();
    // A page without a current record shows the empty page.
    if (custoId.IsEmpty()) {
        ShowEmptyPage();
        return;
    }
    CXTListCtrl& list = GetList(page);
    const int row = CurrentItemRow(store);
    if (row < 0) {
        // The current item was deleted or the store reloaded.
        ShowEmptyPage();
        return;
    }
    list.EnsureVisible(row, FALSE);
    const int selected = list.GetNextItem(-1, LVNI_SELECTED);
    // With nothing selected, selecting the current row shows its page and starts its read timer
    // through OnItemChanged.
    if (selected < 0) {
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        return;
    }
    // The rows the user selected stay as they are, with or without the
    // current one: its page again, without a timer.
    const CString text = page == kPicturePage ? store->RenderDetailPage(custoId, GetDispWidth())
                                              : store->RenderPage(custoId);
    if (!text.IsEmpty())
        WriteAndShowPage(GetCurrentClass(), page, text);
}

void CMsgListView::SetCaptions(CSchoolClass* pClass)
{
    if (!pClass || !m_wndTab.m_hWnd)
        return;
    for (int page = 0; page < kListPageCount; ++page)
        m_wndTab.SetTabText(page, PageCaption(page, ReadCaptionState(pClass, page)));
}

void CMsgListView::UpdateTabTitles(BOOL bMessages, BOOL bPictures, BOOL bContacts, BOOL bNotes)
{
    if (!m_wndTab.m_hWnd)
        return;
    CSchoolClass* schoolClass = GetCurrentClass();
    // Without a class each list is emptied and forgets its rows, and each tab shows its idle
    // caption with the account's private-feature name, empty without an account.
    if (!schoolClass) {
        CAccount* account = GetCurrentAccount();
        const CString privateName = account ? account->GetPrivateFeatureName() : CString();
        for (int page = 0; page < kListPageCount; ++page) {
            GetList(page).SetItemCountEx(0, 0);
            m_shown[page] = {};
            m_kept[page] = {};
            m_wndTab.SetTabText(page, IdleCaption(page, privateName));
        }
        return;
    }
    // In page order: messages, pictures, contacts, notes.
    const BOOL flags[kListPageCount] = {bMessages, bPictures, bContacts, bNotes};
    const int current = GetCurrentPage();
    for (int page = 0; page < kListPageCount; ++page) {
        CXTListCtrl& list = GetList(page);
        CClassStore* store = PageStore(schoolClass, page);
        // A page whose class has no store for it is emptied.
        if (!store) {
            list.SetItemCountEx(0, 0);
            m_shown[page] = {};
            m_kept[page] = {};
            continue;
        }
        if (flags[page]) {
            // What the user saw waits for the rows to come back.
            if (std::optional<ListPosition> seen = SeenPosition(page, store))
                m_kept[page] = {store, std::move(seen)};
            // The list is emptied and m_shown names the store with no keys, so a second refresh
            // before the rows return gets no position from SeenPosition, and the one saved first
            // stays in m_kept.
            list.SetItemCountEx(0, 0);
            m_shown[page] = {store, {}};
            // The message tab's caption depends on whether a search was last run.
            if (page == kMessagePage)
                m_wndTab.SetTabText(page, store->GetLastSearch().IsEmpty() ? "留言(0/0)[更新中...]"
                                                                          : "留言(0/0)[搜索中...]");
            continue;
        }
        std::optional<ListPosition> seen = SeenPosition(page, store);
        // A list emptied by a refresh gives no position of its own; the one kept for the same
        // store then serves.
        if (!seen && m_kept[page].store == store)
            seen = std::move(m_kept[page].position);
        // The kept position is used once.
        m_kept[page] = {};
        // The rows are counted before the captions and the matching, which rely on m_shown.
        TakeShownRows(page, store);
        m_wndTab.SetTabText(page, PageCaption(page, ReadCaptionState(schoolClass, page)));
        // All selection goes here; KeepPosition or the code below selects again.
        ClearSelection(list);
        if (!seen) {
            // Another class, or a list that showed nothing: it starts afresh
            // at the current record.
            const int row = MatchingRows(m_shown[page].keys, KeysOf(store, {store->GetCurrentCustoId()})).front();
            // Pages not shown get no selection and no page.
            if (page != current)
                continue;
            if (row < 0)
                ShowEmptyPage();
            else
                SelectRow(list, row);
            continue;
        }
        // Rows inserted or removed above leave the rows in view where they
        // were, and exactly the rows the user selected are selected again:
        // the current record is selected when it was one of them, or when
        // none is left selected.
        int row = -1;
        bool rowSelected = false;
        const BOOL placed = KeepPosition(page, store, *seen, row, rowSelected);
        if (page != current)
            continue;
        // A user selection that does not hold the current record stays alone and the page is not
        // changed. When KeepPosition scrolled, only the state is set, so the list does not scroll
        // away from the kept rows; otherwise SelectRow also brings the row into view.
        if (row < 0)
            ShowEmptyPage();
        else if (!rowSelected && list.GetNextItem(-1, LVNI_SELECTED) >= 0)
            continue;
        else if (placed)
            list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        else
            SelectRow(list, row);
    }
}

std::vector<RecordKey> CMsgListView::ShownKeys(int page, const std::vector<int>& rows)
{
    std::vector<RecordKey> keys;
    CXTListCtrl& list = GetList(page);
    CClassStore* store = PageStore(GetCurrentClass(), page);
    const ShownRows& shown = m_shown[page];
    const int count = list.m_hWnd ? list.GetItemCount() : 0;
    // The stored keys serve only when they were counted from this store and their number still
    // equals the list's rows; otherwise each row is read from the store under its lock, taken once
    // for all rows.
    const bool counted = store && shown.store == store && static_cast<int>(shown.keys.size()) == count;
    std::optional<CClassStore::ItemsLock> lock;
    if (!counted && store)
        lock.emplace(store->LockItems());
    for (int row : rows) {
        RecordKey key;
        // A row outside the counted range gives an empty key.
        if (counted && row >= 0 && row < count) {
            key = shown.keys[static_cast<size_t>(row)];
        } else if (!counted && store) {
            // A row the store has no record for gives an empty key.
            if (const CStoreItem* item = store->GetItem(row))
                key = store->KeyOf(*item);
        }
        keys.push_back(key);
    }
    return keys;
}

void CMsgListView::TakeShownRows(int page, CClassStore* store)
{
    ShownRows& shown = m_shown[page];
    shown.store = store;
    shown.keys.clear();
    {
        // The rows and their count from one state of the store.
        CClassStore::ItemsLock lock = store->LockItems();
        const int count = store->GetItemCount();
        shown.keys.reserve(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row) {
            const CStoreItem* item = store->GetItem(row);
            shown.keys.push_back(item ? store->KeyOf(*item) : RecordKey());
        }
    }
    // The list's row count is the number of keys, taken from the same locked state.
    GetList(page).SetItemCountEx(static_cast<int>(shown.keys.size()), 0);
}

std::optional<ListPosition> CMsgListView::SeenPosition(int page, CClassStore* store)
{
    CXTListCtrl& list = GetList(page);
    // Nothing when the list is empty or its rows were not counted from this store.
    if (!store || !list.m_hWnd || list.GetItemCount() <= 0 || m_shown[page].store != store)
        return std::nullopt;
    const int count = list.GetItemCount();
    const int top = std::clamp(list.GetTopIndex(), 0, count - 1);
    std::vector<int> rows;
    // The rows in view, with one shown in part at the bottom.
    for (int row = top; row < std::min(count, top + std::max(1, list.GetCountPerPage()) + 1); ++row)
        rows.push_back(row);
    // Example: with the top at row 10, 20 rows per page and 100 rows, rows 10 to 30 are in view,
    // 21 keys.
    const size_t inView = rows.size();
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
        rows.push_back(row);
    const size_t selectedEnd = rows.size();
    // -1 when no row has the focus, which gives an empty key.
    rows.push_back(list.GetNextItem(-1, LVNI_FOCUSED));
    // The rows' records as they were counted: the store may have numbered
    // them anew since.
    std::vector<RecordKey> keys = ShownKeys(page, rows);
    // The current record's key comes from the store, not from the list.
    keys.push_back(KeysOf(store, {store->GetCurrentCustoId()}).front());
    ListPosition seen;
    seen.atTop = top == 0;
    seen.inView.assign(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(inView));
    for (size_t k = inView; k < selectedEnd; ++k) {
        // Selected rows without a record are dropped.
        if (!keys[k].custoId.IsEmpty())
            seen.selected.push_back(keys[k]);
    }
    seen.focused = keys[selectedEnd];
    seen.current = keys.back();
    return seen;
}

BOOL CMsgListView::KeepPosition(int page, CClassStore* store, const ListPosition& seen, int& currentRow,
                                bool& currentSelected)
{
    // Keys in the order: in view, selected, focused, current; the last two are read from the end.
    std::vector<RecordKey> keys = seen.inView;
    keys.insert(keys.end(), seen.selected.begin(), seen.selected.end());
    keys.push_back(seen.focused);
    keys.push_back(seen.current);
    // Among the rows as the list counted them: the store may change again
    // before its next refresh.
    const std::vector<RecordKey>& shown = m_shown[page].keys;
    const std::vector<int> rows = MatchingRows(shown, keys);
    const size_t inView = seen.inView.size();
    // The current record is the one the user had, wherever the store lists
    // it now (stored again with its replies, or the board numbered anew):
    // its old custo_id may name another record. One that is gone or cannot
    // be told apart for certain leaves no current record.
    const int found = rows.back();
    // By default the current row is where the store's current custo_id lies among the counted
    // rows.
    currentRow = MatchingRows(shown, KeysOf(store, {store->GetCurrentCustoId()})).front();
    // With no current record when the position was taken, the store's current one stays as it is.
    if (!seen.current.custoId.IsEmpty()) {
        if (found >= 0) {
            store->SetCurrentCustoId(shown[static_cast<size_t>(found)].custoId);
            currentRow = found;
        } else if (store->GetCurrentCustoId() == seen.current.custoId) {
            // The old current record is gone but the store still names its custo_id, which may now
            // name another record, so it is cleared.
            store->SetCurrentCustoId(CString());
            currentRow = -1;
        }
    }
    const std::vector<int> inViewRows(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(inView));
    // KeptTopRow picks the top row from where the rows seen in view lie now; -1 means no
    // scrolling.
    const int top = KeptTopRow(seen, inViewRows);
    CXTListCtrl& list = GetList(page);
    if (top >= 0)
        ScrollToRow(list, top);
    // The current page's current row, when selected, is selected by the
    // caller, which shows it.
    const bool leaveCurrent = page == GetCurrentPage();
    currentSelected = false;
    // Suppresses OnItemChanged, so restoring selects rows without showing their pages.
    m_bRestoring = true;
    // The focused row sits just before the current record at the end.
    const size_t selectedEnd = rows.size() - 2;
    for (size_t k = inView; k < selectedEnd; ++k) {
        if (rows[k] < 0)
            continue;
        if (rows[k] == currentRow) {
            currentSelected = true;
            if (leaveCurrent)
                continue;
        }
        list.SetItemState(rows[k], LVIS_SELECTED, LVIS_SELECTED);
    }
    // The list was emptied while the update ran, which took its focused row:
    // the arrow keys go on from where the user left them, not from the top.
    if (const int focused = rows[selectedEnd]; focused >= 0)
        list.SetItemState(focused, LVIS_FOCUSED, LVIS_FOCUSED);
    m_bRestoring = false;
    // TRUE when the list was scrolled to keep the rows in view.
    return top >= 0;
}

void CMsgListView::ScrollToRow(CXTListCtrl& list, int top)
{
    const int now = list.GetTopIndex();
    CRect row;
    // No scrolling when the list has no row to measure.
    if (top == now || !list.GetItemRect(now, &row, LVIR_BOUNDS) || row.Height() <= 0)
        return;
    // Scroll takes pixels: the row difference times a row's height. Example: from top 10 to 40
    // with 17-pixel rows scrolls 510 pixels.
    list.Scroll(CSize(0, (top - now) * row.Height()));
}

std::vector<RecordKey> CMsgListView::GetSelectedRecords(int page)
{
    CXTListCtrl& list = GetList(page);
    std::vector<int> rows;
    if (list.m_hWnd) {
        for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
            rows.push_back(row);
    }
    std::vector<RecordKey> keys = ShownKeys(page, rows);
    // Rows with no record behind them are left out.
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const RecordKey& key) { return key.custoId.IsEmpty(); }),
               keys.end());
    return keys;
}

void CMsgListView::OnItemsDeleted(int page, const std::vector<RecordKey>& records, BOOL bRemoved)
{
    CClassStore* store = PageStore(GetCurrentClass(), page);
    CXTListCtrl& list = GetList(page);
    if (!store || !list.m_hWnd || records.empty())
        return;
    const int count = list.GetItemCount();
    // All of the list's rows, to match the deleted records against.
    std::vector<int> all(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
        all[static_cast<size_t>(row)] = row;
    const std::vector<RecordKey> shown = ShownKeys(page, all);
    std::vector<int> gone;
    for (int row : MatchingRows(shown, records)) {
        if (row >= 0)
            gone.push_back(row);
    }
    // Sorted and without duplicates, so the lowest deleted row comes first and each row is removed
    // once.
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    if (gone.empty())
        return;
    const std::unordered_set<int> deleted(gone.begin(), gone.end());
    // The record after the first deleted one takes its place, as in a mail reader.
    int nextRow = -1;
    // Example: deleted rows 3 and 4 of 6 make row 5 next; deleted rows 4 and 5 of 6 make row 3
    // next, as no row follows.
    for (int row = gone.front() + 1; row < count && nextRow < 0; ++row) {
        if (!deleted.count(row))
            nextRow = row;
    }
    for (int row = gone.front() - 1; row >= 0 && nextRow < 0; --row) {
        if (!deleted.count(row))
            nextRow = row;
    }
    // The next record's key is taken before any row is removed, since removal renumbers the rows.
    const RecordKey next = nextRow >= 0 ? shown[static_cast<size_t>(nextRow)] : RecordKey();
    // With bRemoved the rows leave the list now; otherwise only the selection and the current
    // record move.
    if (bRemoved) {
        // The rows in view are recorded before the deletion so they can be scrolled back to.
        const std::optional<ListPosition> seen = SeenPosition(page, store);
        ShownRows& rows = m_shown[page];
        const bool counted = rows.store == store && static_cast<int>(rows.keys.size()) == count;
        // From the last row up, so that the others keep their index.
        for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
            list.DeleteItem(*it);
            // The kept keys are shortened in step only while they match the list; otherwise they
            // are left as they were.
            if (counted)
                rows.keys.erase(rows.keys.begin() + *it);
        }
        if (seen) {
            // RowsOf finds the seen rows in the store's present order.
            const int top = KeptTopRow(*seen, RowsOf(store, seen->inView));
            if (top >= 0)
                ScrollToRow(list, top);
        }
    }
    ClearSelection(list);
    // The next record's row is looked up in the store as it is now.
    const int row = next.custoId.IsEmpty() ? -1 : RowsOf(store, {next}).front();
    CString custoId;
    // Without a next record the custo_id stays empty and the store has no current record.
    if (row >= 0)
        store->GetCustoIdAt(row, custoId);
    store->SetCurrentCustoId(custoId);
    if (page != GetCurrentPage())
        return;
    // The row must also lie within the list, which may hold fewer rows than the store.
    if (row >= 0 && row < list.GetItemCount())
        SelectRow(list, row);
    else
        ShowEmptyPage();
}

void CMsgListView::OnServerDeleteAsked(int page, CClassStore* store, const std::vector<RecordKey>& records)
{
    // Each store's delete apart: another class's delete may run meanwhile.
    std::erase_if(m_pendingDeletes, [&](const PendingDelete& other) { return other.store == store; });
    m_pendingDeletes.push_back({store, page, records, RecordKey()});
    PendingDelete& pending = m_pendingDeletes.back();
    CXTListCtrl& list = GetList(page);
    const int count = list.m_hWnd ? list.GetItemCount() : 0;
    std::vector<int> all(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
        all[static_cast<size_t>(row)] = row;
    const std::vector<int> asked = MatchingRows(ShownKeys(page, all), records);
    const std::unordered_set<int> askedRows(asked.begin(), asked.end());
    // A row not found (-1) orders after every found row, so the lowest found row is taken; -1
    // results when none was found. Example: asked rows -1, 7, 4 give 4.
    const int first = asked.empty() ? -1 : *std::min_element(asked.begin(), asked.end(), [](int a, int b) {
        return b < 0 || (a >= 0 && a < b);
    });
    if (first < 0)
        return;
    // As a local delete would choose it: after the first asked row, else before.
    int next = -1;
    // The next record is chosen as OnItemsDeleted chooses it: the first unasked row after, else
    // before.
    for (int row = first + 1; row < count && next < 0; ++row) {
        if (!askedRows.count(row))
            next = row;
    }
    for (int row = first - 1; row >= 0 && next < 0; --row) {
        if (!askedRows.count(row))
            next = row;
    }
    // Kept as a key, as the refresh will number the rows anew.
    if (next >= 0)
        pending.next = ShownKeys(page, {next}).front();
}

std::vector<RecordKey> CMsgListView::OnServerDeleteEnded(int page, CClassStore* store, BOOL bShown)
{
    std::vector<RecordKey> kept;
    const auto at = std::find_if(m_pendingDeletes.begin(), m_pendingDeletes.end(), [&](const PendingDelete& pending) {
        // Only the pending delete for this store and page; a null store finds none.
        return store && pending.store == store && pending.page == page;
    });
    if (at == m_pendingDeletes.end())
        return kept;
    // Moved out before erasing, as erasing ends the element.
    const PendingDelete pending = std::move(*at);
    m_pendingDeletes.erase(at);
    // Asked records still in the store were not deleted by the server; they are returned to the
    // caller.
    const std::vector<int> rows = RowsOf(store, pending.asked);
    int firstKept = -1;
    for (size_t k = 0; k < rows.size(); ++k) {
        if (rows[k] < 0)
            continue;
        kept.push_back(pending.asked[k]);
        if (firstKept < 0)
            firstKept = rows[k];
    }
    // The current record still stored stays current, as the refresh left it.
    if (!bShown || PageStore(GetCurrentClass(), page) != store || CurrentItemRow(store) >= 0)
        return kept;
    // The first kept record takes precedence over the successor chosen when the delete was asked.
    const int target = firstKept >= 0 ? firstKept : RowsOf(store, {pending.next}).front();
    CXTListCtrl& list = GetList(page);
    if (target < 0 || !list.m_hWnd || target >= list.GetItemCount())
        return kept;
    CString custoId;
    if (store->GetCustoIdAt(target, custoId))
        store->SetCurrentCustoId(custoId);
    // On the shown page, a row already selected raises no change notification, so its page is
    // shown directly; another row is selected, which shows its page.
    if (page != GetCurrentPage())
        return kept;
    // A kept row the refresh selected again shows its page now.
    if (list.GetItemState(target, LVIS_SELECTED) != 0)
        ShowItemPage(page, target);
    else
        SelectRow(list, target);
    return kept;
}

void CMsgListView::OnHeaderItemClick(int page, const NMHEADERA* pHeader)
{
    CClassStore* store = PageStore(GetCurrentClass(), page);
    const int column = pHeader->iItem;
    // Column 0 does not sort, nor does a click outside a column.
    if (!store || column <= 0)
        return;
    BOOL ascending = TRUE;
    // A left click (iButton 0) on the sorted column reverses it and on another column sorts
    // ascending; a right click (1) takes the direction the header shows; any other button does
    // nothing.
    if (pHeader->iButton == 0)
        ascending = column == store->GetSortColumn() ? !store->GetSortAscending() : TRUE;
    else if (pHeader->iButton == 1)
        GetHeader(page).GetSortColumn(&ascending);
    else
        return;
    store->SortItems(column, ascending);
    // The header shows the sort the store actually applied.
    GetHeader(page).SetSortColumn(store->GetSortColumn(), store->GetSortAscending());
    // A new order: the rows in view are not kept where they were.
    m_shown[page] = {};
    // m_bSorting keeps ShowItemPage from starting a read timer while the current row is selected
    // again.
    m_bSorting = true;
    UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
    const int row = CurrentItemRow(store);
    if (row >= 0)
        SelectRow(GetList(page), row);
    m_bSorting = false;
}

void CMsgListView::SelectItem(int nRow)
{
    // Acts on the picture list only, whatever page is shown.
    CXTListCtrl& list = m_wndPictureList;
    if (!list.m_hWnd)
        return;
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
        list.SetItemState(row, 0, LVIS_SELECTED);
    list.SetItemState(nRow, LVIS_SELECTED, LVIS_SELECTED);
    list.EnsureVisible(nRow, FALSE);
    // The read timer restarts for the newly selected picture.
    KillTimer(kPictureTimer);
    SetTimer(kPictureTimer, ReadDelayMs(), nullptr);
}

void CMsgListView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kNoteTimer || nIDEvent == kMessageTimer || nIDEvent == kPictureTimer) {
        // Each read timer fires once.
        KillTimer(nIDEvent);
        MarkRead(nIDEvent == kMessageTimer ? kMessagePage : nIDEvent == kPictureTimer ? kPicturePage : kNotePage);
    }
    CXTResizeFormView::OnTimer(nIDEvent);
}

void CMsgListView::MarkRead(int page)
{
    CClassStore* store = PageStore(GetCurrentClass(), page);
    if (!store)
        return;
    const CString custoId = store->GetCurrentCustoId();
    if (custoId.IsEmpty())
        return;
    // The messages the page showed, whatever order the list has; read
    // before the item lock, which is never held around the document's.
    std::vector<CString> shown;
    if (page == kMessagePage)
        shown = static_cast<CMessageStore*>(store)->ShownCustoIds(custoId, CMessageStore::GetDisplayCount());
    std::vector<int> changed;
    {
        // The flags are set on the records found now, under the lock: a
        // worker may have reloaded the store since the page was shown.
        CClassStore::ItemsLock lock = store->LockItems();
        int row = -1;
        CStoreItem* record = store->LookupItem(CString(), custoId, &row);
        if (!record)
            return;
        // On other pages an already read record changes nothing, and nothing is saved.
        if (page != kMessagePage && record->m_read)
            return;
        if (!record->m_read) {
            record->m_read = 1;
            changed.push_back(row);
        }
        if (page == kMessagePage) {
            for (size_t k = 1; k < shown.size(); ++k) {
                int at = -1;
                CStoreItem* next = store->LookupItem(CString(), shown[k], &at);
                if (next && !next->m_read) {
                    next->m_read = 1;
                    changed.push_back(at);
                }
            }
        }
        // Into the document before the lock is let go: an update that
        // writes the store anew reads the marks from it under this lock.
        store->SaveReadMarks();
    }
    CXTListCtrl& list = GetList(page);
    for (int row : changed) {
        CRect bounds;
        // Only the changed rows are redrawn, now in the normal font.
        if (list.m_hWnd && list.GetItemRect(row, &bounds, LVIR_BOUNDS))
            list.InvalidateRect(&bounds);
    }
    // The tree view is told, so its item states follow the new read marks.
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame()); frame && frame->m_pTreeView)
        frame->m_pTreeView->UpdateItemStates();
}

void CMsgListView::OnSelectAll()
{
    // Only for keys typed in the lists: with the focus elsewhere (a bar's
    // edit field, no window) Ctrl+A must not select every row.
    const HWND focus = ::GetFocus();
    if (!focus || (focus != m_hWnd && !::IsChild(m_hWnd, focus)))
        return;
    const int page = GetCurrentPage();
    // Row -1 selects every row of the shown page.
    if (page >= 0)
        GetList(page).SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
}

void CMsgListView::OnContextMenu(CWnd*, CPoint point)
{
    const int page = GetCurrentPage();
    if (page < 0)
        return;
    CXTListCtrl& list = GetList(page);
    CPoint client = point;
    list.ScreenToClient(&client);
    UINT flags = 0;
    // The menu opens only over an item's label; elsewhere the click does nothing.
    if (list.HitTest(client, &flags) < 0 || !(flags & LVHT_ONITEMLABEL))
        return;
    CMenu menu;
    if (!menu.LoadMenu(kPageMenus[page]))
        return;
    if (CMenu* popup = menu.GetSubMenu(0))
        XTPTrackContextMenu(popup, 0, point.x, point.y, AfxGetMainWnd());
    menu.DestroyMenu();
}

void CMsgListView::OnDblClkList(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    if (!frame || !GetCurrentClass())
        return;
    // The compose pane is shown when the items splitter has a hidden row and hidden otherwise.
    frame->ShowComposePane(frame->m_wndSplitterItems.GetHiddenRowIndex() >= 0);
}

void CMsgListView::OnDblClkMessageList(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    auto* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    CSchoolClass* schoolClass = GetCurrentClass();
    if (!frame || !schoolClass)
        return;
    // A hidden row means the compose pane is hidden: it is shown, with the message store's compose
    // mode set to 1. Otherwise it is hidden and the class's message page is shown again.
    if (frame->m_wndSplitterItems.GetHiddenRowIndex() >= 0) {
        frame->ShowComposePane(TRUE);
        schoolClass->GetMessageStore()->SetComposeMode(1);
        RefreshComposePane(frame);
    } else {
        frame->ShowComposePane(FALSE);
        if (CMsgDispView* disp = GetDispView())
            disp->ShowPage(ClassFolderPath(schoolClass) + "\\message.htm");
    }
}

BOOL CMsgListView::PreTranslateMessage(MSG* pMsg)
{
    // The Delete key's release is swallowed here, so neither the list nor the base view handles
    // it.
    if (pMsg->message == WM_KEYUP && pMsg->wParam == VK_DELETE)
        return TRUE;
    return CXTResizeFormView::PreTranslateMessage(pMsg);
}

void CMsgListView::ShowFoundRow(int page, const CString& text)
{
    CClassStore* store = PageStore(GetCurrentClass(), page);
    if (!store)
        return;
    int found = -1;
    {
        CClassStore::ItemsLock lock = store->LockItems();
        const int count = store->GetItemCount();
        // The first matching row wins: contacts by real name, pictures by either id; records of
        // other kinds never match.
        for (int row = 0; row < count && found < 0; ++row) {
            const CStoreItem* record = store->GetItem(row);
            if (const auto* contact = dynamic_cast<const CContactItem*>(record)) {
                if (contact->m_realName == text)
                    found = row;
            } else if (const auto* picture = dynamic_cast<const CPictureItem*>(record)) {
                if (picture->m_id == text || picture->m_smallId == text)
                    found = row;
            }
        }
    }
    CXTListCtrl& list = GetList(page);
    // The old selection goes even when nothing is found.
    ClearSelection(list);
    if (found < 0)
        return;
    m_wndTab.SetActiveView(page);
    // A tab change of ours tells no one: the compose pane follows the page.
    RefreshComposePane(dynamic_cast<CMainFrame*>(GetParentFrame()));
    SelectRow(list, found);
}

void CMsgListView::ShowContact(const CString& realName) { ShowFoundRow(kContactPage, realName); }

void CMsgListView::ShowPicture(const CString& id) { ShowFoundRow(kPicturePage, id); }

void CMsgListView::ShowPagedRow(bool bNext)
{
    const int page = GetCurrentPage();
    // Paging applies to the message and picture pages only.
    if (page != kMessagePage && page != kPicturePage)
        return;
    CClassStore* store = PageStore(GetCurrentClass(), page);
    if (!store)
        return;
    CMsgDispView* disp = GetDispView();
    // While the thumbnails are shown, paging moves through them instead.
    if (page == kPicturePage && disp && disp->IsShowingThumbnails()) {
        PageThumbnails(bNext ? 1 : -1);
        return;
    }
    if (store->GetCurrentCustoId().IsEmpty()) {
        ShowEmptyPage();
        return;
    }
    const int row = CurrentItemRow(store);
    const int count = store->GetItemCount();
    int target = 0;
    if (page == kMessagePage) {
        // Messages page by the configured number per page, at least 1.
        const int size = std::max(LeadingNumber(GetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER)), 1);
        target = bNext ? NextMessageRow(row, count, size) : PreviousMessageRow(row, count, size);
    } else {
        target = bNext ? NextPictureRow(row, count) : PreviousPictureRow(row, count);
    }
    CXTListCtrl& list = GetList(page);
    ClearSelection(list);
    // A target outside the store's rows leaves nothing selected.
    if (target >= 0 && target < count)
        SelectRow(list, target);
}

void CMsgListView::ShowPreviousPage() { ShowPagedRow(false); }

void CMsgListView::ShowNextPage() { ShowPagedRow(true); }
