/*
 * Implements the program's main frame. It builds the nested splitters with their views, the
 * caption strip, the status bar, the command bars and the tray icon, sizing the window and panes
 * from stored configuration numbers. When the window closes, it saves the pane sizes, pane
 * visibility and bar layout back. Creation runs in a fixed order: the splash first, then the base
 * frame (whose creation calls OnCreateClient for the panes), then the status bar, the stored
 * style, the bars and the tray icon. Two panes are shown or hidden through their splitter's hidden
 * row, which the view commands toggle, their update handlers show as a check, and OnClose stores.
 */
#include "app/MainFrm.h"

#include <cstdio>

#include "app/ComposeView.h"
#include "app/MiscView.h"
#include "app/MsgDispView.h"
#include "app/MsgListView.h"
#include "app/PaneViews.h"
#include "app/SplashWnd.h"
#include "app/TaskbarNotifier.h"
#include "core/model/ModelEvents.h"
#include "core/services/Config.h"
#include "platform/base/CodePage.h"
#include "platform/base/FileApi.h"
#include "platform/base/Path.h"
#include "platform/mfc/Resource.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Registry.h"
#include "platform/win/ResourceImage.h"
#include "platform/win/Shell.h"
#include "platform/win/ShellTray.h"
#include "platform/win/UserFolder.h"
#include "res/resource.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/bars/XTPCommandBarsDefines.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"
#include "toolkit/controls/common/XTColorManager.h"
#include "toolkit/controls/common/XTGlobalData.h"

#include <cstdlib>

IMPLEMENT_DYNCREATE(CMainFrame, CXTPCommandBarsFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CXTPCommandBarsFrame)
    ON_WM_CREATE()
    ON_MESSAGE(WM_CREATE_BAR_CONTROL, OnCreateControl)
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_CLASS_EVENT, OnClassEvent)
    ON_MESSAGE(WM_ACCOUNT_EVENT, OnAccountEvent)
    ON_MESSAGE(WM_SHOW_ITEM, OnShowItem)
    ON_COMMAND(ID_REFRESH_BUTTON, OnRefreshButton)
    ON_COMMAND(ID_STOP_BUTTON, OnStopButton)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_BUTTON, OnUpdateNeedsClass)
    ON_UPDATE_COMMAND_UI(ID_STOP_BUTTON, OnUpdateStopButton)
    ON_COMMAND(ID_VIEW_COMPOSE, OnViewCompose)
    ON_UPDATE_COMMAND_UI(ID_VIEW_COMPOSE, OnUpdateViewCompose)
    ON_COMMAND(ID_VIEW_OTHER_INFO, OnViewOtherInfo)
    ON_UPDATE_COMMAND_UI(ID_VIEW_OTHER_INFO, OnUpdateViewOtherInfo)
    ON_COMMAND(ID_SHOW_MAIN_WINDOW, OnShowMainWindow)
    ON_COMMAND(ID_STYLE_DEFAULT, OnStyleDefault)
    ON_COMMAND(ID_STYLE_OFFICE_XP, OnStyleOfficeXP)
    ON_COMMAND(ID_STYLE_OFFICE_2003, OnStyleOffice2003)
    ON_COMMAND(ID_STYLE_OFFICE_2000, OnStyleOffice2000)
    ON_COMMAND(ID_STYLE_GNOME, OnStyleGnome)
    ON_UPDATE_COMMAND_UI(ID_STYLE_DEFAULT, OnUpdateStyleDefault)
    ON_UPDATE_COMMAND_UI(ID_STYLE_OFFICE_XP, OnUpdateStyleOfficeXP)
    ON_UPDATE_COMMAND_UI(ID_STYLE_OFFICE_2003, OnUpdateStyleOffice2003)
    ON_UPDATE_COMMAND_UI(ID_STYLE_OFFICE_2000, OnUpdateStyleOffice2000)
    ON_UPDATE_COMMAND_UI(ID_STYLE_GNOME, OnUpdateStyleGnome)
    ON_COMMAND(ID_EXPORT_DATA, OnExportData)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_DATA, OnUpdateNeedsClass)
    ON_COMMAND(ID_MESSAGE_STATISTICS, OnMessageStatistics)
    ON_UPDATE_COMMAND_UI(ID_MESSAGE_STATISTICS, OnUpdateNeedsClass)
    ON_COMMAND(ID_ADD_ACCOUNT, OnAddAccount)
    ON_UPDATE_COMMAND_UI(ID_SEARCH_COMBO, OnUpdateSearchCombo)
    ON_UPDATE_COMMAND_UI(ID_SEARCH_WITHIN, OnUpdateSearchWithin)
    ON_NOTIFY(CBN_XTP_EXECUTE, ID_SEARCH_COMBO, OnSearch)
    ON_COMMAND(ID_DELETE_ACCOUNT, OnDeleteAccount)
    ON_UPDATE_COMMAND_UI(ID_DELETE_ACCOUNT, OnUpdateDeleteAccount)
    ON_COMMAND(ID_READ_PROFILE, OnReadProfile)
    ON_UPDATE_COMMAND_UI(ID_READ_PROFILE, OnUpdateReadProfile)
    ON_COMMAND(ID_REFRESH_CLASS_INFO, OnRefreshClassInfo)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_CLASS_INFO, OnUpdateRefreshClassInfo)
    ON_COMMAND(ID_ACCOUNT_PROPERTIES, OnAccountProperties)
    ON_UPDATE_COMMAND_UI(ID_ACCOUNT_PROPERTIES, OnUpdateAccountProperties)
    ON_COMMAND(ID_RENAME_CLASS, OnRenameClass)
    ON_UPDATE_COMMAND_UI(ID_RENAME_CLASS, OnUpdateNeedsClass)
    ON_COMMAND(ID_DELETE_CLASS, OnDeleteClass)
    ON_UPDATE_COMMAND_UI(ID_DELETE_CLASS, OnUpdateDeleteClass)
    ON_COMMAND(ID_OPTIONS, OnOptions)
    ON_COMMAND(ID_UPLOAD_PHOTOS, OnUploadPhotos)
    ON_UPDATE_COMMAND_UI(ID_UPLOAD_PHOTOS, OnUpdateNeedsClass)
    ON_COMMAND(ID_ONLINE_UPGRADE, OnOnlineUpgrade)
    ON_COMMAND(ID_VISIT_HOME_PAGE, OnVisitHomePage)
    ON_COMMAND(ID_VISIT_GUEST_BOOK, OnVisitGuestBook)
    ON_COMMAND(ID_READ_ALL_MESSAGES, OnReadAllMessages)
    ON_UPDATE_COMMAND_UI(ID_READ_ALL_MESSAGES, OnUpdateReadMessages)
    ON_MESSAGE(WM_TRAY_NOTIFY, OnTrayNotify)
    ON_WM_TIMER()
    // Update commands (MainFrmUpdate.cpp)
    ON_COMMAND(ID_REFRESH_CLASS_ALL, OnRefreshClassAll)
    ON_COMMAND(ID_READ_NEWEST_MESSAGES, OnReadNewestMessages)
    ON_COMMAND(ID_STOP_READING_MESSAGES, OnStopReadingMessages)
    ON_COMMAND(ID_READ_NEWEST_PHOTO_INDEX, OnReadNewestPhotoIndex)
    ON_COMMAND(ID_READ_ALL_PHOTO_INDEX, OnReadAllPhotoIndex)
    ON_COMMAND(ID_READ_PHOTO_DETAILS, OnReadPhotoDetails)
    ON_COMMAND(ID_READ_SELECTED_PHOTO_DETAILS, OnReadSelectedPhotoDetails)
    ON_COMMAND(ID_STOP_READING_PHOTOS, OnStopReadingPhotos)
    ON_COMMAND(ID_READ_ALL_CONTACTS, OnReadAllContacts)
    ON_COMMAND(ID_READ_SELECTED_CONTACTS, OnReadSelectedContacts)
    ON_COMMAND(ID_READ_VISIT_INFO, OnReadVisitInfo)
    ON_COMMAND(ID_STOP_READING_CONTACTS, OnStopReadingContacts)
    ON_COMMAND(ID_READ_ALL_ONLINE_INFO, OnReadAllOnlineInfo)
    ON_COMMAND(ID_READ_NEWEST_ONLINE_INFO, OnReadNewestOnlineInfo)
    ON_COMMAND(ID_STOP_READING_ONLINE_INFO, OnStopReadingOnlineInfo)
    ON_COMMAND(ID_STOP_ALL, OnStopAll)
    ON_COMMAND(ID_REFRESH_ACCOUNT_ALL, OnRefreshAccountAll)
    ON_COMMAND(ID_REFRESH_ACCOUNT_MESSAGES, OnRefreshAccountMessages)
    ON_COMMAND(ID_REFRESH_ACCOUNT_PHOTOS, OnRefreshAccountPhotos)
    ON_COMMAND(ID_REFRESH_ACCOUNT_CONTACTS, OnRefreshAccountContacts)
    ON_COMMAND(ID_REFRESH_ACCOUNT_ONLINE_INFO, OnRefreshAccountOnlineInfo)
    ON_COMMAND(ID_REFRESH_ALL_MESSAGES, OnRefreshAllMessages)
    ON_COMMAND(ID_REFRESH_ALL_PHOTOS, OnRefreshAllPhotos)
    ON_COMMAND(ID_REFRESH_ALL_CONTACTS, OnRefreshAllContacts)
    ON_COMMAND(ID_REFRESH_ALL_ONLINE_INFO, OnRefreshAllOnlineInfo)
    ON_COMMAND(ID_REFRESH_ALL_ACCOUNTS, OnRefreshAllAccounts)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_CLASS_ALL, OnUpdateRefreshClassAll)
    ON_UPDATE_COMMAND_UI(ID_READ_NEWEST_MESSAGES, OnUpdateReadMessages)
    ON_UPDATE_COMMAND_UI(ID_STOP_READING_MESSAGES, OnUpdateStopReadingMessages)
    ON_UPDATE_COMMAND_UI(ID_READ_NEWEST_PHOTO_INDEX, OnUpdateReadPhotoIndex)
    ON_UPDATE_COMMAND_UI(ID_READ_ALL_PHOTO_INDEX, OnUpdateReadPhotoIndex)
    ON_UPDATE_COMMAND_UI(ID_READ_PHOTO_DETAILS, OnUpdateReadPhotoIndex)
    ON_UPDATE_COMMAND_UI(ID_READ_SELECTED_PHOTO_DETAILS, OnUpdateReadSelectedPhotoDetails)
    ON_UPDATE_COMMAND_UI(ID_STOP_READING_PHOTOS, OnUpdateStopReadingPhotos)
    ON_UPDATE_COMMAND_UI(ID_READ_ALL_CONTACTS, OnUpdateReadContacts)
    ON_UPDATE_COMMAND_UI(ID_READ_VISIT_INFO, OnUpdateReadContacts)
    ON_UPDATE_COMMAND_UI(ID_READ_SELECTED_CONTACTS, OnUpdateReadContacts)
    ON_UPDATE_COMMAND_UI(ID_STOP_READING_CONTACTS, OnUpdateStopReadingContacts)
    ON_UPDATE_COMMAND_UI(ID_READ_ALL_ONLINE_INFO, OnUpdateReadOnlineInfo)
    ON_UPDATE_COMMAND_UI(ID_READ_NEWEST_ONLINE_INFO, OnUpdateReadOnlineInfo)
    ON_UPDATE_COMMAND_UI(ID_STOP_READING_ONLINE_INFO, OnUpdateStopReadingOnlineInfo)
    ON_UPDATE_COMMAND_UI(ID_STOP_ALL, OnUpdateStopAll)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_ACCOUNT_ALL, OnUpdateRefreshAccountAll)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_ACCOUNT_MESSAGES, OnUpdateRefreshAccountMessages)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_ACCOUNT_PHOTOS, OnUpdateRefreshAccountPhotos)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_ACCOUNT_CONTACTS, OnUpdateRefreshAccountContacts)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_ACCOUNT_ONLINE_INFO, OnUpdateRefreshAccountOnlineInfo)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_ALL_MESSAGES, OnUpdateRefreshAllMessages)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_ALL_PHOTOS, OnUpdateRefreshAllPhotos)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_ALL_CONTACTS, OnUpdateRefreshAllContacts)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_ALL_ONLINE_INFO, OnUpdateRefreshAllOnlineInfo)
    ON_UPDATE_COMMAND_UI(ID_REFRESH_ALL_ACCOUNTS, OnUpdateRefreshAllAccounts)
    // List commands (MainFrmLists.cpp)
    ON_COMMAND(ID_SELECT_ALL_MESSAGES, OnSelectAllMessages)
    ON_COMMAND(ID_SELECT_ALL_PHOTOS, OnSelectAllPhotos)
    ON_COMMAND(ID_SELECT_ALL_CONTACTS, OnSelectAllContacts)
    ON_COMMAND(ID_SELECT_ALL_ONLINE_INFO, OnSelectAllOnlineInfo)
    ON_COMMAND(ID_MARK_MESSAGES_READ, OnMarkMessagesRead)
    ON_COMMAND(ID_MARK_PHOTOS_READ, OnMarkPhotosRead)
    ON_COMMAND(ID_MARK_ONLINE_INFO_READ, OnMarkOnlineInfoRead)
    ON_COMMAND(ID_MARK_ALL_MESSAGES_READ, OnMarkAllMessagesRead)
    ON_COMMAND(ID_MARK_ALL_PHOTOS_READ, OnMarkAllPhotosRead)
    ON_COMMAND(ID_MARK_ALL_ONLINE_INFO_READ, OnMarkAllOnlineInfoRead)
    ON_COMMAND(ID_MARK_ALL_DATA_READ, OnMarkAllDataRead)
    ON_COMMAND(ID_DELETE_MESSAGES, OnDeleteMessages)
    ON_COMMAND(ID_DELETE_PHOTOS, OnDeletePhotos)
    ON_COMMAND(ID_DELETE_ONLINE_INFO, OnDeleteOnlineInfo)
    ON_COMMAND(ID_DELETE_CONTACTS, OnDeleteContacts)
    ON_UPDATE_COMMAND_UI(ID_MARK_MESSAGES_READ, OnUpdateMarkMessagesRead)
    ON_UPDATE_COMMAND_UI(ID_MARK_PHOTOS_READ, OnUpdateMarkPhotosRead)
    ON_UPDATE_COMMAND_UI(ID_MARK_ONLINE_INFO_READ, OnUpdateMarkOnlineInfoRead)
    ON_UPDATE_COMMAND_UI(ID_MARK_ALL_MESSAGES_READ, OnUpdateMarkAllMessagesRead)
    ON_UPDATE_COMMAND_UI(ID_MARK_ALL_PHOTOS_READ, OnUpdateMarkAllPhotosRead)
    ON_UPDATE_COMMAND_UI(ID_MARK_ALL_ONLINE_INFO_READ, OnUpdateMarkAllOnlineInfoRead)
    ON_UPDATE_COMMAND_UI(ID_MARK_ALL_DATA_READ, OnUpdateMarkAllDataRead)
    ON_UPDATE_COMMAND_UI(ID_DELETE_MESSAGES, OnUpdateDeleteMessages)
    ON_UPDATE_COMMAND_UI(ID_DELETE_PHOTOS, OnUpdateDeletePhotos)
    ON_UPDATE_COMMAND_UI(ID_DELETE_ONLINE_INFO, OnUpdateDeleteOnlineInfo)
END_MESSAGE_MAP()

namespace {

// The bar layout is loaded and saved under this one profile name, on creation and on close.
constexpr const char* kCommandBarsProfile = "TavrinCommandBars";

// The message pane first, then the caps, num and scroll lock indicators; SetIndicators is given
// their count, 4.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// A configuration number: decimal digits up to the first other character.
int ConfigNumber(int id)
{
    CString text = GetConfig(id);
    // For example, "640px" gives 640, and text with no leading digits gives 0.
    return std::atoi(static_cast<LPCTSTR>(text));
}

} // namespace

// Null when the main window is not a CMainFrame, or when there is no main window.
CMainFrame* GetMainFrame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

// DestroyNotifiers also runs in OnClose, so a normal close calls it twice.
CMainFrame::~CMainFrame() { DestroyNotifiers(); }

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CXTPCommandBarsFrame::PreCreateWindow(cs))
        return FALSE;
    // The desktop's panel: its height is kept free when it lies along the
    // top or bottom edge (one along a side edge takes no height).
    APPBARDATA abd{};
    abd.cbSize = sizeof(abd);
    int panel = 0;
    // For example, a 40-pixel panel at the bottom and a stored height of 1000 give a 960-pixel
    // window. A panel on a side edge leaves panel at 0.
    if (::SHAppBarMessage(ABM_GETTASKBARPOS, &abd) && (abd.uEdge == ABE_TOP || abd.uEdge == ABE_BOTTOM))
        panel = abd.rc.bottom - abd.rc.top;
    // Without FWS_ADDTOTITLE, MFC leaves the window title as set, with no document name added.
    cs.style &= ~FWS_ADDTOTITLE;
    cs.cx = ConfigNumber(CFG_PLACEMENT_CX);
    cs.cy = ConfigNumber(CFG_PLACEMENT_CY) - panel;
    cs.x = ConfigNumber(CFG_PLACEMENT_X);
    cs.y = ConfigNumber(CFG_PLACEMENT_Y);
    // A private window class that carries the program's icon, with no class cursor or background
    // brush.
    cs.lpszClass = AfxRegisterWndClass(0, nullptr, nullptr, ::LoadIcon(AfxFindResourceHandle(MAKEINTRESOURCE(IDR_MAINFRAME), RT_GROUP_ICON),
                                                                        MAKEINTRESOURCE(IDR_MAINFRAME)));
    return TRUE;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // The pane tree: the main splitter has two columns. The left column holds the tree view over
    // the misc view. The right column holds the caption over the items splitter, whose top row is
    // the list-over-display splitter and whose bottom row is the compose view.
    const DWORD nested = WS_CHILD | WS_VISIBLE | WS_BORDER;
    if (!m_wndSplitterMain.CreateStatic(this, 1, 2))
        return FALSE;
    if (!m_wndSplitterLeft.CreateStatic(&m_wndSplitterMain, 2, 1, nested, m_wndSplitterMain.IdFromRowCol(0, 0)))
        return FALSE;
    if (!m_wndSplitterLeft.CreateView(0, 0, RUNTIME_CLASS(CTavrinView), CSize(0, 0), pContext))
        return FALSE;
    // These cached view pointers are what the commands and the close path use to reach the panes.
    m_pTreeView = static_cast<CTavrinView*>(m_wndSplitterLeft.GetPane(0, 0));
    if (!m_wndSplitterLeft.CreateView(1, 0, RUNTIME_CLASS(CMiscView), CSize(0, 0), pContext))
        return FALSE;
    m_pMiscView = static_cast<CMiscView*>(m_wndSplitterLeft.GetPane(1, 0));
    if (!m_wndSplitterRight.CreateStatic(&m_wndSplitterMain, 2, 1, nested, m_wndSplitterMain.IdFromRowCol(0, 1)))
        return FALSE;
    // The caption fills row 0 of the right splitter; the items splitter is then made in row 1.
    if (!CreateCaptionBar())
        return FALSE;
    if (!m_wndSplitterItems.CreateStatic(&m_wndSplitterRight, 2, 1, nested, m_wndSplitterRight.IdFromRowCol(1, 0)))
        return FALSE;
    if (!m_wndSplitterItems.CreateView(1, 0, RUNTIME_CLASS(CComposeView), CSize(0, 0), pContext))
        return FALSE;
    m_pComposeView = static_cast<CComposeView*>(m_wndSplitterItems.GetPane(1, 0));
    if (!m_wndSplitterListDisp.CreateStatic(&m_wndSplitterItems, 2, 1, nested,
                                            m_wndSplitterItems.IdFromRowCol(0, 0)))
        return FALSE;
    if (!m_wndSplitterListDisp.CreateView(0, 0, RUNTIME_CLASS(CMsgListView), CSize(0, 0), pContext))
        return FALSE;
    m_pListView = static_cast<CMsgListView*>(m_wndSplitterListDisp.GetPane(0, 0));
    if (!m_wndSplitterListDisp.CreateView(1, 0, RUNTIME_CLASS(CMsgDispView), CSize(0, 0), pContext))
        return FALSE;
    m_pDispView = static_cast<CMsgDispView*>(m_wndSplitterListDisp.GetPane(1, 0));

    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    // A stored 0 means the share of the client area is used instead; for example, a
    // 1200-pixel-wide client gives a 300-pixel left column.
    auto orDefault = [](int stored, int fallback) { return stored ? stored : fallback; };
    // 18 is the minimum for each of these panes. The second rows get an ideal of 0 and take what
    // space is left.
    m_wndSplitterMain.SetColumnInfo(0, orDefault(ConfigNumber(CFG_PLACEMENT_PANE_1_W), w / 4), 18);
    m_wndSplitterLeft.SetRowInfo(0, orDefault(ConfigNumber(CFG_PLACEMENT_PANE_1_1_H), h / 2), 18);
    m_wndSplitterLeft.SetRowInfo(1, 0, 18);
    m_wndSplitterListDisp.SetRowInfo(0, orDefault(ConfigNumber(CFG_PLACEMENT_PANE_2_1_1_H), h / 3), 18);
    m_wndSplitterListDisp.SetRowInfo(1, 0, 18);
    // The lists-and-display row holds the list and the display pane at their
    // minimums, so a small window shows both rather than pushing the
    // compose pane out.
    m_wndSplitterItems.SetRowInfo(0, orDefault(ConfigNumber(CFG_PLACEMENT_PANE_2_2_H), 2 * h / 3),
                                  m_wndSplitterListDisp.GetMinimumHeight());
    // The compose row's minimum is 19 pixels.
    m_wndSplitterItems.SetRowInfo(1, 0, 19);
    // Bars are dragged as a tracker; the caption's bar is flat and fixed.
    for (CXTSplitterWnd* splitter : {static_cast<CXTSplitterWnd*>(&m_wndSplitterMain),
                                     static_cast<CXTSplitterWnd*>(&m_wndSplitterLeft),
                                     static_cast<CXTSplitterWnd*>(&m_wndSplitterItems),
                                     static_cast<CXTSplitterWnd*>(&m_wndSplitterListDisp)})
        splitter->SetSplitterStyle(XT_SPLIT_NOFULLDRAG);
    // The caption's row cannot be dragged, and its splitter draws no border.
    m_wndSplitterRight.SetSplitterStyle(XT_SPLIT_NOFULLDRAG | XT_SPLIT_NOBORDER | XT_SPLIT_NOSIZE);
    return TRUE;
}

BOOL CMainFrame::CreateCaptionBar()
{
    if (!m_wndCaption.Create(&m_wndSplitterRight, "Caption Text", 0, WS_VISIBLE | SS_CENTERIMAGE | SS_CENTER,
                             CRect(0, 0, 0, 0), m_wndSplitterRight.IdFromRowCol(0, 0)))
        return FALSE;
    CXTColorManager* colours = XTGetColorManager();
    m_wndCaption.SetCaptionColors(colours->GetColor(15), colours->GetColor(16), colours->GetColor(5));
    LOGFONT lf{};
    XTGetGlobalData()->fontBold.GetLogFont(&lf);
    // A positive lfHeight asks for an 18-unit cell height; the rest of the bold UI font is
    // unchanged.
    lf.lfHeight = 18;
    m_fontCaption.CreateFontIndirect(&lf);
    m_wndCaption.ModifyCaptionStyle(0, &m_fontCaption, nullptr,
                                    ::LoadIcon(AfxFindResourceHandle(MAKEINTRESOURCE(IDR_MAINFRAME), RT_GROUP_ICON),
                                               MAKEINTRESOURCE(IDR_MAINFRAME)));
    // The caption row is fixed at 22 pixels, with no minimum.
    m_wndSplitterRight.SetRowInfo(0, 22, 0);
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    // The splash goes first: the panes made inside the base's creation (the
    // browser panes above all) take a while, and the splash stands for that
    // wait. Its three seconds run from here; it ends at the first idle
    // moment after them, so never before the frame is ready.
    CSplashWnd::ShowSplashScreen(3000, IDB_SPLASH, this);
    // Returning -1 from OnCreate makes the window's creation fail, and every failure below does
    // the same.
    if (CXTPCommandBarsFrame::OnCreate(lpcs) == -1)
        return -1;
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP,
                               AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, 4))
        return -1;
    // The bars' host is set up first, then the stored style is applied, then the bars themselves
    // are added.
    if (!InitCommandBars(RUNTIME_CLASS(CXTPCommandBars)))
        return -1;
    ApplyStoredStyle();
    if (!CreateCommandBars())
        return -1;
    if (!m_wndTrayIcon.Create("Tavrin", this, IDR_MAINFRAME, IDR_TRAY_MENU, ID_SHOW_MAIN_WINDOW, FALSE))
        return -1;
    // The tray icon alternates between these two icons; the count passed must match the array.
    const UINT animation[] = {IDR_MAINFRAME, IDI_TRAY_ANIMATION};
    m_wndTrayIcon.SetAnimationIcons(animation, 2, nullptr);
    // Any non-zero stored number starts the updater silently at every startup.
    if (ConfigNumber(CFG_APP_UPDATE_STARTUP) != 0)
        StartUpdaterSilently();
    return 0;
}

BOOL CMainFrame::CreateCommandBars()
{
    CXTPCommandBars* pCommandBars = GetCommandBars();
    pCommandBars->GetOptions()->bShowExpandButtonAlways = FALSE;

    // The menu bar takes the frame's own menu and docks first, on its own row.
    if (!pCommandBars->SetMenu("菜单条", IDR_MAINFRAME))
        return FALSE;
    // Both toolbars dock on top after the menu bar. If adding or loading either one fails,
    // creation fails.
    CXTPToolBar* pStandard = pCommandBars->Add("标准", xtpBarTop);
    if (!pStandard || !pStandard->LoadToolBar(IDR_MAINFRAME))
        return FALSE;
    CXTPToolBar* pSearch = pCommandBars->Add("搜索", xtpBarTop);
    if (!pSearch || !pSearch->LoadToolBar(IDR_SEARCH_TOOLBAR))
        return FALSE;

    // The saved layout is loaded only after every bar exists, so it can place each of them.
    LoadCommandBars(kCommandBarsProfile);

    SetIconOptions(pCommandBars->GetPaintManager());
    // The same 8 commands get images at 24 and 16 pixels, and the count passed must match this
    // array. The standard bar shows the 24-pixel set.
    static const UINT kIconCommands[] = {ID_ADD_ACCOUNT, ID_REFRESH_CLASS_INFO, ID_REFRESH_BUTTON, ID_STOP_BUTTON,
                                         ID_VIEW_OTHER_INFO, ID_VIEW_COMPOSE, ID_OPTIONS, ID_APP_ABOUT};
    CXTPImageManager* pImages = pCommandBars->GetImageManager();
    pImages->SetIcons(IDB_COMMAND_ICONS_24, kIconCommands, 8, CSize(24, 24));
    pImages->SetIcons(IDB_COMMAND_ICONS_16, kIconCommands, 8, CSize(16, 16));
    pStandard->SetIconSize(CSize(24, 24));
    return TRUE;
}

LRESULT CMainFrame::OnCreateControl(WPARAM, LPARAM lParam)
{
    // The toolkit asks here about each control it creates. Only toolbar controls are changed; a
    // FALSE return leaves a control as the toolkit makes it.
    auto* pInfo = reinterpret_cast<CreateBarControlInfo*>(lParam);
    if (!pInfo || !pInfo->bToolBar)
        return FALSE;
    // Refresh and Stop become split buttons with a drop-down menu. Other ids are handed to
    // CreateSearchControl, whose answer is returned.
    if (pInfo->nID == ID_REFRESH_BUTTON || pInfo->nID == ID_STOP_BUTTON) {
        pInfo->controlType = xtpControlSplitButtonPopup;
        return TRUE;
    }
    return CreateSearchControl(pInfo);
}

void CMainFrame::StartUpdaterSilently()
{
    // Nothing is launched when CopyUpdater gives back an empty path.
    const CString target = CopyUpdater();
    if (!target.IsEmpty())
        ::ShellExecute(nullptr, "open", target, UpdaterParameters("silience-"), nullptr, SW_SHOWNORMAL);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    CXTPCommandBarsFrame::OnSize(nType, cx, cy);
    // Into the tray only when the icon could be placed: without a
    // notification area the window stays a normal minimised one.
    if (nType == SIZE_MINIMIZED && GetConfig(CFG_OTHER_MINIMIZE_HIDDEN) == "1" && m_wndTrayIcon.ShowIcon())
        m_wndTrayIcon.MinimizeToTray(m_hWnd);
}

void CMainFrame::OnClose()
{
    // The layout is kept even when the close is then refused.
    SaveCommandBars(kCommandBarsProfile);
    std::string registryFile;
    // When saving the layout could not be written, the file is named in a box and on stderr, in
    // UTF-8 there. The close then carries on.
    if (tavrin::win::TakeRegistryWriteFailure(registryFile)) {
        const CString text = "无法保存工具栏布局到" + tavrin::ShownNativePath(registryFile) +
                             " (磁盘已满或无法写入), 下次启动时工具栏恢复为上次保存的布局.";
        fprintf(stderr, "%s\n", tavrin::GbkToUtf8(text.View()).c_str());
        ::MessageBox(m_hWnd, text, "错误", MB_OK | MB_ICONERROR);
    }
    CAccountList* accounts = m_pTreeView ? &m_pTreeView->GetAccountList() : nullptr;
    // The question is asked only while an account reports an update in progress. Any answer but OK
    // stops the close, leaving the panes, notifiers and tray icon as they were.
    if (accounts && accounts->IsAnyBusy() &&
        ::MessageBox(m_hWnd, "正在更新数据，确定要退出吗？", "警告", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // Sizes are stored only from a visible window, so a frame hidden in the tray keeps the sizes
    // stored before.
    if (IsWindowVisible()) {
        // The sizes the user gave, not what a window made small shows now.
        SetConfigInt(CFG_PLACEMENT_PANE_1_W, m_wndSplitterMain.GetColumnIdeal(0));
        // A hidden row stores only its visibility flag; its height keeps the value stored earlier.
        if (m_wndSplitterLeft.GetHiddenRowIndex() < 0) {
            SetConfigInt(CFG_PLACEMENT_PANE_1_1_H, m_wndSplitterLeft.GetRowIdeal(0));
            SetConfigInt(CFG_PLACEMENT_PANE_1_2_VISIBLE, 1);
        } else {
            SetConfigInt(CFG_PLACEMENT_PANE_1_2_VISIBLE, 0);
        }
        if (m_wndSplitterItems.GetHiddenRowIndex() < 0) {
            SetConfigInt(CFG_PLACEMENT_PANE_2_2_H, m_wndSplitterItems.GetRowIdeal(0));
            SetConfigInt(CFG_PLACEMENT_PANE_2_2_VISIBLE, 1);
        } else {
            SetConfigInt(CFG_PLACEMENT_PANE_2_2_VISIBLE, 0);
        }
        SetConfigInt(CFG_PLACEMENT_PANE_2_1_1_H, m_wndSplitterListDisp.GetRowIdeal(0));
    }
    // The notifiers and the tray icon are removed before the base close destroys the window.
    DestroyNotifiers();
    m_wndTrayIcon.HideIcon();
    CXTPCommandBarsFrame::OnClose();
}

void CMainFrame::ShowOtherInfoPane(BOOL bShow)
{
    // ShowRow brings back whichever row is hidden. Hiding happens only when no row is hidden
    // already.
    if (bShow)
        m_wndSplitterLeft.ShowRow();
    else if (m_wndSplitterLeft.GetHiddenRowIndex() < 0)
        m_wndSplitterLeft.HideRow(1);
}

void CMainFrame::ShowComposePane(BOOL bShow)
{
    if (bShow)
        m_wndSplitterItems.ShowRow();
    else if (m_wndSplitterItems.GetHiddenRowIndex() < 0)
        m_wndSplitterItems.HideRow(1);
}

void CMainFrame::SetListRowMinHeight(const CRect& rect)
{
    // While the compose row is hidden, this does nothing.
    if (m_wndSplitterItems.GetHiddenRowIndex() >= 0)
        return;
    // Only a dragged bar keeps to it: were it the row's minimum, the list's
    // height would hold the row when the window shrinks.
    m_wndSplitterItems.SetRowTrackMinimum(0, rect.Height() + 23);
}

void CMainFrame::SetCaption(LPCTSTR lpszText, HICON hIcon)
{
    // The text goes both to the window and to the caption's style. The icon is also kept in
    // m_hCaptionIcon.
    m_wndCaption.SetWindowText(lpszText);
    m_wndCaption.ModifyCaptionStyle(0, nullptr, lpszText, hIcon);
    m_hCaptionIcon = hIcon;
}

// Commands

void CMainFrame::OnAddAccount()
{
    if (m_pTreeView)
        m_pTreeView->AddAccount();
}

// Posted, so the whole-class refresh runs through the normal command routing after this handler
// returns; Stop below works the same way with ID_STOP_ALL.
void CMainFrame::OnRefreshButton() { PostMessage(WM_COMMAND, ID_REFRESH_CLASS_ALL, 0); }

void CMainFrame::OnStopButton() { PostMessage(WM_COMMAND, ID_STOP_ALL, 0); }

void CMainFrame::OnViewCompose()
{
    // A toggle: a hidden compose row is shown, and a shown one is hidden.
    ShowComposePane(m_wndSplitterItems.GetHiddenRowIndex() >= 0);
}

void CMainFrame::OnViewOtherInfo()
{
    ShowOtherInfoPane(m_wndSplitterLeft.GetHiddenRowIndex() >= 0);
}

void CMainFrame::OnUpdateViewCompose(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndSplitterItems.GetHiddenRowIndex() < 0); }

void CMainFrame::OnUpdateViewOtherInfo(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_wndSplitterLeft.GetHiddenRowIndex() < 0);
}

void CMainFrame::OnUpdateNeedsClass(CCmdUI* pCmdUI)
{
    // Enabled only when there is a tree view and it has a current class.
    pCmdUI->Enable(m_pTreeView && m_pTreeView->GetCurrentClass());
}

// Every command routed to this handler is shown disabled.
void CMainFrame::OnUpdateNeedsAccount(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
