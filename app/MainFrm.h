// The main window: five panes in nested splitters, the caption bar above the
// item lists, the status bar and the tray icon. It restores the pane sizes
// at creation, stores them at close, hides itself in the tray when
// minimised and asks before closing while an update runs.
#pragma once

#include "app/MainSplitterWnd.h"
#include "app/MainTrayIcon.h"
#include "platform/mfc/Button.h"
#include "platform/mfc/FrameWnd.h"
#include "toolkit/commandbars/bars/XTPCommandBarsFrame.h"
#include "platform/mfc/GdiObject.h"
#include "toolkit/controls/caption/XTCaption.h"
#include "toolkit/controls/statusbar/XTStatusBar.h"

#include <functional>
#include <vector>

class CTavrinView;
class CComposeView;
class CMiscView;
class CMsgDispView;
class CMsgListView;
class CTaskbarNotifier;
class CXTPPaintManager;
class CClassStore;
struct CreateBarControlInfo;
class CSchoolClass;
class CAccount;
namespace tavrin {
struct RecordKey;
}

class CMainFrame : public CXTPCommandBarsFrame {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame() = default;
    ~CMainFrame() override;

    CTavrinView* m_pTreeView = nullptr;
    CComposeView* m_pComposeView = nullptr;
    CMiscView* m_pMiscView = nullptr;
    CMsgDispView* m_pDispView = nullptr;
    CMsgListView* m_pListView = nullptr;
    CXTStatusBar m_wndStatusBar;
    CFont m_fontCaption;
    CXTCaption m_wndCaption;
    CMainTrayIcon m_wndTrayIcon;
    CButton m_wndSearchWithin;
    CMainSplitterWnd m_wndSplitterListDisp;
    CMainSplitterWnd m_wndSplitterItems;
    CXTSplitterWnd m_wndSplitterRight;
    CMainSplitterWnd m_wndSplitterLeft;
    CMainSplitterWnd m_wndSplitterMain;
    std::vector<CTaskbarNotifier*> m_arrNotifiers;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    BOOL CreateCaptionBar();

    void ShowOtherInfoPane(BOOL bShow);
    void ShowComposePane(BOOL bShow);
    void SetListRowMinHeight(const CRect& rect);
    // The caption bar's text and icon; the icon stays the caller's.
    void SetCaption(LPCTSTR lpszText, HICON hIcon);
    HICON m_hCaptionIcon = nullptr;

    // The item lists' tab: 0 messages, 1 photos, 2 contacts, 3 notes.
    int GetCurrentListTab();
    // Selects the row of a list again so that its page shows.
    void ShowListRow(int nTab, int nIndex);
    // A class still listed in the tree; events may outlive a deleted class.
    BOOL IsListedClass(CSchoolClass* pClass);
    // An account still in the tree's list; a removed one is compared, never read.
    BOOL IsListedAccount(CAccount* pAccount);

    int OnCreate(LPCREATESTRUCT lpcs);
    // The bars' request for a control of a toolbar item: the split buttons.
    LRESULT OnCreateControl(WPARAM wParam, LPARAM lParam);
    // Background events and popups (MainFrmEvents.cpp).
    LRESULT OnAccountEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnClassEvent(WPARAM wParam, LPARAM lParam);
    // A popup's click: shows the frame, selects the class and the list tab.
    LRESULT OnShowItem(WPARAM wParam, LPARAM lParam);
    // A popup for the class and tab when key 25 is "1"; the tray icon
    // animates while the frame is hidden, except for contacts.
    void ShowNewInfoPopup(const CString& strText, CSchoolClass* pClass, int nTab);
    // Handles every message waiting in the thread's queue.
    void PumpMessages();
    void DestroyNotifiers();
    // Class events of the compose pane: 9 to 12 the sends ended, 14 to 16 a
    // code the provider rejected, 30 to 32 the same kinds asking for the code
    // of a new picture before anything was sent (MainFrmCompose.cpp).
    void OnComposeEvent(int nCode, CSchoolClass* pClass);
    // Asks for a new code and submits the kept texts again.
    void AskCodeAgain(int nCode, CSchoolClass* pClass);
    void OnSize(UINT nType, int cx, int cy);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The search toolbar (MainFrmSearch.cpp): the controls of toolbar 176,
    // the search of the current list tab and its history.
    BOOL CreateSearchControl(CreateBarControlInfo* pInfo);
    // The store of the item lists' current tab for the selected class; null
    // when there is none.
    CClassStore* GetSearchStore();
    // Stands in for the tree's class and the lists' tab where those are not
    // at hand (the tests).
    std::function<CClassStore*()> m_searchStoreSource;
    void OnUpdateSearchCombo(CCmdUI* pCmdUI);
    void OnUpdateSearchWithin(CCmdUI* pCmdUI);
    void OnSearch(NMHDR* pNotifyStruct, LRESULT* pResult);
    void OnClose();

    // Commands
    void OnRefreshButton();
    void OnStopButton();
    void OnViewCompose();
    void OnViewOtherInfo();
    void OnShowMainWindow();
    void OnAddAccount();
    void OnUpdateViewCompose(CCmdUI* pCmdUI);
    void OnUpdateViewOtherInfo(CCmdUI* pCmdUI);
    // Commands that need a selected class or account: disabled while the
    // tree has none.
    void OnUpdateNeedsClass(CCmdUI* pCmdUI);
    void OnUpdateNeedsAccount(CCmdUI* pCmdUI);
    // Account, class and tool commands (MainFrmCommands.cpp).
    CAccount* GetCommandAccount();
    CSchoolClass* GetCommandClass();
    void OnDeleteAccount();
    void OnUpdateDeleteAccount(CCmdUI* pCmdUI);
    void OnReadProfile();
    void OnUpdateReadProfile(CCmdUI* pCmdUI);
    void OnRefreshClassInfo();
    void OnUpdateRefreshClassInfo(CCmdUI* pCmdUI);
    void OnAccountProperties();
    void OnUpdateAccountProperties(CCmdUI* pCmdUI);
    void OnRenameClass();
    void OnDeleteClass();
    void OnUpdateDeleteClass(CCmdUI* pCmdUI);
    void OnOptions();
    void OnUploadPhotos();
    void OnOnlineUpgrade();
    void OnVisitHomePage();
    void OnVisitGuestBook();
    void OnReadAllMessages();
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    // Menus and keys reach the frame also while a dialog or box of it runs
    // modally (the tray's menu, a modeless window's keys): a command that
    // would open another such window brings the running one forward instead.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Shows the frame from the tray or the taskbar and activates the dialog
    // or box whose modal loop holds it.
    void BringModalForward();
    // The updater's one parameter: the prefix and the program folder.
    static CString UpdaterParameters(const char* prefix);
    // Reports of the current class (in MainFrmReports.cpp).
    void OnExportData();
    void OnMessageStatistics();

    // Update commands of the current class, account and all accounts, and
    // their enabling rules (MainFrmUpdate.cpp).
    void OnRefreshClassAll();
    void OnReadNewestMessages();
    void OnStopReadingMessages();
    void OnReadNewestPhotoIndex();
    void OnReadAllPhotoIndex();
    void OnReadPhotoDetails();
    void OnReadSelectedPhotoDetails();
    void OnStopReadingPhotos();
    void OnReadAllContacts();
    void OnReadSelectedContacts();
    void OnReadVisitInfo();
    void OnStopReadingContacts();
    void OnReadAllOnlineInfo();
    void OnReadNewestOnlineInfo();
    void OnStopReadingOnlineInfo();
    void OnStopAll();
    void OnRefreshAccountAll();
    void OnRefreshAccountMessages();
    void OnRefreshAccountPhotos();
    void OnRefreshAccountContacts();
    void OnRefreshAccountOnlineInfo();
    void OnRefreshAllMessages();
    void OnRefreshAllPhotos();
    void OnRefreshAllContacts();
    void OnRefreshAllOnlineInfo();
    void OnRefreshAllAccounts();
    void OnUpdateRefreshClassAll(CCmdUI* pCmdUI);
    void OnUpdateReadMessages(CCmdUI* pCmdUI);
    void OnUpdateStopReadingMessages(CCmdUI* pCmdUI);
    void OnUpdateReadPhotoIndex(CCmdUI* pCmdUI);
    void OnUpdateReadSelectedPhotoDetails(CCmdUI* pCmdUI);
    void OnUpdateStopReadingPhotos(CCmdUI* pCmdUI);
    void OnUpdateReadContacts(CCmdUI* pCmdUI);
    void OnUpdateStopReadingContacts(CCmdUI* pCmdUI);
    void OnUpdateReadOnlineInfo(CCmdUI* pCmdUI);
    void OnUpdateStopReadingOnlineInfo(CCmdUI* pCmdUI);
    void OnUpdateStopAll(CCmdUI* pCmdUI);
    void OnUpdateStopButton(CCmdUI* pCmdUI);
    void OnUpdateRefreshAccountAll(CCmdUI* pCmdUI);
    void OnUpdateRefreshAccountMessages(CCmdUI* pCmdUI);
    void OnUpdateRefreshAccountPhotos(CCmdUI* pCmdUI);
    void OnUpdateRefreshAccountContacts(CCmdUI* pCmdUI);
    void OnUpdateRefreshAccountOnlineInfo(CCmdUI* pCmdUI);
    void OnUpdateRefreshAllMessages(CCmdUI* pCmdUI);
    void OnUpdateRefreshAllPhotos(CCmdUI* pCmdUI);
    void OnUpdateRefreshAllContacts(CCmdUI* pCmdUI);
    void OnUpdateRefreshAllOnlineInfo(CCmdUI* pCmdUI);
    void OnUpdateRefreshAllAccounts(CCmdUI* pCmdUI);

    // List commands on the rows of the item lists (MainFrmLists.cpp).
    void OnSelectAllMessages();
    void OnSelectAllPhotos();
    void OnSelectAllContacts();
    void OnSelectAllOnlineInfo();
    void OnMarkMessagesRead();
    void OnMarkPhotosRead();
    void OnMarkOnlineInfoRead();
    void OnMarkAllMessagesRead();
    void OnMarkAllPhotosRead();
    void OnMarkAllOnlineInfoRead();
    void OnMarkAllDataRead();
    void OnDeleteMessages();
    void OnDeletePhotos();
    void OnDeleteOnlineInfo();
    void OnDeleteContacts();
    void OnUpdateMarkMessagesRead(CCmdUI* pCmdUI);
    void OnUpdateMarkPhotosRead(CCmdUI* pCmdUI);
    void OnUpdateMarkOnlineInfoRead(CCmdUI* pCmdUI);
    void OnUpdateMarkAllMessagesRead(CCmdUI* pCmdUI);
    void OnUpdateMarkAllPhotosRead(CCmdUI* pCmdUI);
    void OnUpdateMarkAllOnlineInfoRead(CCmdUI* pCmdUI);
    void OnUpdateMarkAllDataRead(CCmdUI* pCmdUI);
    void OnUpdateDeleteMessages(CCmdUI* pCmdUI);
    void OnUpdateDeletePhotos(CCmdUI* pCmdUI);
    void OnUpdateDeleteOnlineInfo(CCmdUI* pCmdUI);

    // The automatic update timer (MainFrmTimer.cpp): armed at every rebuild
    // of the tree, which also asks every class for its class information.
    void StartUpdateTimer();
    void OnTimer(UINT_PTR nIDEvent);

    // Styles: the look stored in key 0 (the style commands live in MainFrmStyles.cpp).
    // nStyle 0 Office XP, 1 Office 2000, 2 Office 2003.
    void ApplyStyle(int nStyle);
    // The stored look at creation; nothing is stored.
    void ApplyStoredStyle();
    void OnStyleDefault();
    void OnStyleOfficeXP();
    void OnStyleOffice2003();
    void OnStyleOffice2000();
    void OnStyleGnome();
    void OnUpdateStyleDefault(CCmdUI* pCmdUI);
    void OnUpdateStyleOfficeXP(CCmdUI* pCmdUI);
    void OnUpdateStyleOffice2003(CCmdUI* pCmdUI);
    void OnUpdateStyleOffice2000(CCmdUI* pCmdUI);
    void OnUpdateStyleGnome(CCmdUI* pCmdUI);

protected:
    // The contacts-first question of 32829, 32830 and 32838 when the class
    // has no member stored; TRUE when the command may go on.
    BOOL HaveContactsOrAsk(CSchoolClass* pClass, LPCTSTR lpszQuestion);
    // Marks the selected rows of a list page read; deletes the selected rows
    // of a page from its store (MainFrmLists.cpp).
    void MarkSelectedRead(int nPage);
    void MarkAllRead(int nPage);
    // Asks how, then deletes the records selected when the command came.
    void AskAndDelete(int nPage);
    // The records are those the keys name now; one that cannot be found
    // again for certain is not deleted, and the user is told.
    void DeleteSelected(int nPage, BOOL bLocalOnly, CSchoolClass* pClass, const std::vector<tavrin::RecordKey>& records);
    // A server delete of the page's store has ended: what the site kept is
    // told, and stays selected.
    void OnServerDeleteEnded(CSchoolClass* pClass, int nPage, BOOL bShown);
    void UpdateMarkSelectedRead(CCmdUI* pCmdUI, int nPage);
    // The title of one list from the class's store.
    void SetListTitle(CSchoolClass* pClass, int nTab);
    // Menu bar, toolbars, the saved layout and the command icons; FALSE
    // when a bar cannot be made.
    BOOL CreateCommandBars();
    // The silent run of the updater at start-up.
    void StartUpdaterSilently();
    // Copies the updater beside the program to the user's own folder; the
    // copy's path, empty when there is none.
    CString CopyUpdater();

    // ApplyStyle's steps with a paint theme of its own.
    void ApplyStyleSteps(int nPaintTheme, int nStyle);
    void InstallGnomeStyle(BOOL bRedraw);
    static void SetIconOptions(CXTPPaintManager* pManager);
    void RedrawStyle();
    DECLARE_MESSAGE_MAP()
};

// The main frame of the running program; null before it is made.
CMainFrame* GetMainFrame();
