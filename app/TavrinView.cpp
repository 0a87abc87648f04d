/*
 * Keeps the account tree in step with the account list and the other panes. OnInitialUpdate loads
 * the accounts, builds the tree and posts a message that, once the frame is up, reports damaged
 * files and may ask for a first account. Each item's data says what it is by its level: the root
 * holds 0, an account item its CAccount and a class item its CSchoolClass, so a cast is only made
 * after GetItemLevel has fixed the level. A selection change sends the caption, the profile page
 * and the class to the frame's panes. Additions and renames write the account file at once through
 * SaveAccountNow.
 */
#include "app/TavrinView.h"

#include <cstdio>

#include "app/CurrentSelection.h"
#include "app/ItemImages.h"
#include "app/ComposeView.h"
#include "app/MainFrm.h"
#include "app/MiscView.h"
#include "app/MsgDispView.h"
#include "app/MsgListView.h"
#include "app/PictureViewerDlg.h"
#include "app/SplashWnd.h"
#include "app/dialogs/AccountAccessDlg.h"
#include "app/dialogs/AddAccountDlg.h"
#include "app/dialogs/OptionsDlg.h"
#include "core/model/Account.h"
#include "core/model/AccountFactory.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "core/services/DamageNotices.h"
#include "core/services/FolderUtil.h"
#include "core/services/TextUtil.h"
#include "platform/base/AtomicWrite.h"
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/base/FileApi.h"
#include "platform/mfc/GdiObject.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Resource.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Locale.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "providers/common/PageTemplate.h"
#include "res/resource.h"
#include "toolkit/commandbars/bars/XTPTrackContextMenu.h"

#include <cstdio>

// Lets the document template create the view at run time from its class.
IMPLEMENT_DYNCREATE(CTavrinView, CXTTreeView)

namespace {

// Posted by the initial update: the first-run question waits until the
// frame is on screen.
const UINT WM_ASK_FIRST_ACCOUNT = WM_APP + 113;
// Posted for a stored file found damaged once the start is over.
const UINT WM_DAMAGE_NOTICE = WM_APP + 114;

// Ends the splash: a box is read at once, and the splash would cover it.
void EndSplash()
{
    if (CSplashWnd* splash = CSplashWnd::GetCurrent())
        splash->HideSplashScreen();
}

} // namespace

BEGIN_MESSAGE_MAP(CTavrinView, CXTTreeView)
    ON_WM_CONTEXTMENU()
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, OnItemExpanding)
    ON_NOTIFY_REFLECT(NM_SETFOCUS, OnTreeSetFocus)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
    ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, OnEndLabelEdit)
    ON_MESSAGE(WM_ASK_FIRST_ACCOUNT, OnAskFirstAccount)
    ON_MESSAGE(WM_DAMAGE_NOTICE, OnDamageNotice)
END_MESSAGE_MAP()

CTavrinView::CTavrinView() = default;

// Clears both registrations made for this view, so neither the panes nor the damage reporting
// reach it after it is gone; the caption icon belongs to the view and is freed here.
CTavrinView::~CTavrinView()
{
    // The panes must not ask a tree that is gone.
    tavrin::app::SetSelectionSource({});
    tavrin::SetDamageNoticeWindow(nullptr, 0);
    if (m_hCaptionIcon)
        ::DestroyIcon(m_hCaptionIcon);
}

void CTavrinView::OnInitialUpdate()
{
    CXTTreeView::OnInitialUpdate();
    // TVS_EDITLABELS allows the F2 and OnEndLabelEdit renames; TVS_SHOWSELALWAYS keeps the
    // selection visible while another pane has the focus.
    ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS);
    // Without an image list the tree has no images, and OnSelChanged then passes a null caption
    // icon.
    if (tavrin::app::MakeItemImageList(m_imageList))
        GetTreeCtrl().SetImageList(&m_imageList, TVSIL_NORMAL);
    // The panes learn the selection from this tree from now on.
    tavrin::app::SetSelectionSource(
        {[this] { return GetCurrentAccount(); }, [this] { return GetCurrentClass(); }});
    // Accounts that fail to load are kept as load failures, which the first TellDamage pass lists.
    m_accounts.LoadAll();
    RebuildTree();
    // Once the frame is up: what was found damaged, then the first-run question.
    PostMessage(WM_ASK_FIRST_ACCOUNT);
}

// Runs once, from the message OnInitialUpdate posts, so the boxes appear over a frame that is
// already shown.
LRESULT CTavrinView::OnAskFirstAccount(WPARAM, LPARAM)
{
    CFrameWnd* frame = GetParentFrame();
    // Damage found from now on is told as it is found.
    tavrin::SetDamageNoticeWindow(GetSafeHwnd(), WM_DAMAGE_NOTICE);
    // Only this first pass also lists the accounts that could not be loaded.
    TellDamage(true);
    // An account that could not be loaded is still the user's.
    HTREEITEM root = GetTreeRoot();
    // The question is skipped when the tree has an account item, or when an account folder exists
    // even though its account failed to load.
    if ((root && GetTreeCtrl().GetChildItem(root)) || m_accounts.HasAccountFolders())
        return 0;
    EndSplash();
    // A Yes posts ID_ADD_ACCOUNT to the frame, so the command runs after this handler has
    // returned, not inside it.
    if (::MessageBox(frame ? frame->GetSafeHwnd() : GetSafeHwnd(), "您还没有添加任何帐号，现在就添加吗？", "提示",
                     MB_YESNO | MB_ICONINFORMATION) == IDYES &&
        frame)
        frame->PostMessage(WM_COMMAND, ID_ADD_ACCOUNT);
    return 0;
}

LRESULT CTavrinView::OnDamageNotice(WPARAM, LPARAM)
{
    TellDamage(false);
    return 0;
}

// MessageBox runs its own message loop, so a WM_DAMAGE_NOTICE can re-enter here while a box is
// open; the re-entered call only sets m_damageWaiting, and the loop below shows one more box. For
// example, two notices arriving during one box give exactly one further box.
void CTavrinView::TellDamage(bool atStart)
{
    // Found while the box is open: told in the next one, not on top of it.
    if (m_tellingDamage) {
        m_damageWaiting = true;
        return;
    }
    m_tellingDamage = true;
    do {
        m_damageWaiting = false;
        CString text;
        const CStringArray& failures = m_accounts.GetLoadFailures();
        if (atStart && failures.GetSize()) {
            text = "以下帐号无法加载, 文件保持不变:";
            for (INT_PTR i = 0; i < failures.GetSize(); ++i)
                text += "\n" + failures[i];
        }
        std::vector<CString> lines = tavrin::TakeDamageNotices();
        std::string registry, aside;
        if (tavrin::win::TakeRegistryDamage(registry, aside))
            lines.push_back("工具栏布局文件" + tavrin::ShownNativePath(registry) + "已损坏, 原文件另存为" +
                            tavrin::ShownNativePath(aside) + ", 工具栏恢复为默认布局.");
        if (!lines.empty()) {
            if (!text.IsEmpty())
                text += "\n\n";
            text += "以下文件已损坏或无法读取:";
            for (const CString& line : lines)
                text += "\n" + line;
        }
        // A repeated pass must not list the load failures again.
        atStart = false;
        // With nothing to report no box is shown, and m_damageWaiting is still false from the top
        // of the pass, so the loop ends.
        if (text.IsEmpty())
            break;
        EndSplash();
        // The same text also goes to stderr, converted from GBK to UTF-8.
        fprintf(stderr, "%s\n", tavrin::GbkToUtf8(text.View()).c_str());
        CFrameWnd* frame = GetParentFrame();
        ::MessageBox(frame ? frame->GetSafeHwnd() : GetSafeHwnd(), text, "错误", MB_OK | MB_ICONERROR);
    } while (m_damageWaiting);
    m_tellingDamage = false;
}

HTREEITEM CTavrinView::GetTreeRoot() const { return GetTreeCtrl().GetRootItem(); }

// Counts the parents above the item: the root has none (0), an account item one (1), a class item
// two (2).
int CTavrinView::GetItemLevel(HTREEITEM hItem) const
{
    if (!hItem)
        return -1;
    int level = 0;
    for (HTREEITEM parent = GetTreeCtrl().GetParentItem(hItem); parent; parent = GetTreeCtrl().GetParentItem(parent))
        ++level;
    return level;
}

// Null unless a class item is selected, so at most one of GetCurrentClass and GetCurrentAccount is
// not null.
CSchoolClass* CTavrinView::GetCurrentClass() const
{
    HTREEITEM selected = GetTreeCtrl().GetSelectedItem();
    if (GetItemLevel(selected) != 2)
        return nullptr;
    return ListedClassOf(selected);
}

// A class item's parent is always an account item, whose data is the CAccount that owns the class.
CSchoolClass* CTavrinView::ListedClassOf(HTREEITEM classItem) const
{
    const CTreeCtrl& tree = GetTreeCtrl();
    auto* schoolClass = reinterpret_cast<CSchoolClass*>(tree.GetItemData(classItem));
    auto* account = reinterpret_cast<CAccount*>(tree.GetItemData(tree.GetParentItem(classItem)));
    // A class that a class-list update has retired since the tree was built
    // has no stores any more: it is no class to work on.
    return schoolClass && account && account->HasClass(schoolClass) ? schoolClass : nullptr;
}

CAccount* CTavrinView::GetCurrentAccount() const
{
    HTREEITEM selected = GetTreeCtrl().GetSelectedItem();
    if (GetItemLevel(selected) != 1)
        return nullptr;
    return reinterpret_cast<CAccount*>(GetTreeCtrl().GetItemData(selected));
}

// Walks the account items and compares pointers; with no match the selection stays as it was.
void CTavrinView::SelectAccount(CAccount* pAccount)
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM root = GetTreeRoot();
    for (HTREEITEM item = root ? tree.GetChildItem(root) : nullptr; item; item = tree.GetNextSiblingItem(item)) {
        if (reinterpret_cast<CAccount*>(tree.GetItemData(item)) == pAccount) {
            tree.SelectItem(item);
            return;
        }
    }
}

// Walks the class items under every account; with no match the selection stays as it was.
void CTavrinView::SelectClass(CSchoolClass* pClass)
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM root = GetTreeRoot();
    for (HTREEITEM account = root ? tree.GetChildItem(root) : nullptr; account;
         account = tree.GetNextSiblingItem(account)) {
        for (HTREEITEM item = tree.GetChildItem(account); item; item = tree.GetNextSiblingItem(item)) {
            if (reinterpret_cast<CSchoolClass*>(tree.GetItemData(item)) == pClass) {
                tree.SelectItem(item);
                return;
            }
        }
    }
}

// Deleting the old root also deletes all its children. The root's data is 0, which
// UpdateBoldStates and the level checks rely on.
void CTavrinView::RebuildTree()
{
    CTreeCtrl& tree = GetTreeCtrl();
    if (HTREEITEM old = GetTreeRoot())
        tree.DeleteItem(old);
    HTREEITEM root = tree.InsertItem("Tavrin", kRootImage, kRootImage, TVI_ROOT, TVI_LAST);
    tree.SetItemData(root, 0);
    CFrameWnd* frame = GetParentFrame();
    for (int i = 0; i < m_accounts.GetCount(); ++i) {
        CAccount* account = m_accounts.GetAt(i);
        if (!account)
            continue;
        account->SetNotifyWnd(frame ? frame->GetSafeHwnd() : nullptr);
        CString label = account->GetCustoName();
        if (label.IsEmpty())
            label.Format("%s@%s", account->GetUserName().GetString(), account->GetProvider().GetString());
        // An account with no custom name is labelled user@provider, and that label is then stored
        // as its custom name, so later rebuilds and renames start from it.
        account->SetCustoName(label);
        HTREEITEM accountItem = tree.InsertItem(label, kAccountImage, kAccountImage, root, TVI_LAST);
        tree.SetItemData(accountItem, reinterpret_cast<DWORD_PTR>(account));
        // A class-list worker replaces the class objects: while it runs the
        // account shows no classes, and its completion rebuilds the tree.
        if (account->IsUpdatingClassList())
            ::Sleep(100);
        if (!account->IsUpdatingClassList()) {
            // A class-list worker replaces the array in one step under this lock.
            CAccount::ClassesLock lock = account->LockClasses();
            // The lock is held for the whole walk, so the array cannot be swapped between
            // GetClassCount and GetClassAt.
            for (int j = 0; j < account->GetClassCount(); ++j) {
                CSchoolClass* schoolClass = account->GetClassAt(j);
                if (!schoolClass)
                    continue;
                HTREEITEM classItem =
                    tree.InsertItem(schoolClass->GetCustoName(), kClassImage, kClassImage, accountItem, TVI_LAST);
                tree.SetItemData(classItem, reinterpret_cast<DWORD_PTR>(schoolClass));
            }
        }
        // A guarded account that is still locked stays collapsed; opening it later goes through
        // OnItemExpanding and CheckAccess.
        if (!(account->IsAccessEnabled() && account->IsLocked()))
            tree.Expand(accountItem, TVE_EXPAND);
    }
    tree.Expand(root, TVE_EXPAND);
    // Selecting the root raises OnSelChanged with neither an account nor a class, which clears the
    // display pane.
    tree.SelectItem(root);
    UpdateItemStates();
    // Every rebuild restarts the automatic updates.
    if (CMainFrame* main = dynamic_cast<CMainFrame*>(frame))
        main->StartUpdateTimer();
}

void CTavrinView::UpdateItemStates()
{
    UpdateBoldStates();
    CMainFrame* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    if (CSchoolClass* schoolClass = GetCurrentClass(); schoolClass && frame && frame->m_pListView)
        frame->m_pListView->SetCaptions(schoolClass);
}

// Bold moves upward: a class is bold when it has unread messages, pictures or private messages, an
// account by its own counts, and the root when any item below it is bold. A retired class is
// always shown plain.
void CTavrinView::UpdateBoldStates()
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM root = GetTreeRoot();
    if (!root)
        return;
    BOOL anyBold = FALSE;
    for (HTREEITEM accountItem = tree.GetChildItem(root); accountItem;
         accountItem = tree.GetNextSiblingItem(accountItem)) {
        for (HTREEITEM classItem = tree.GetChildItem(accountItem); classItem;
             classItem = tree.GetNextSiblingItem(classItem)) {
            CSchoolClass* schoolClass = ListedClassOf(classItem);
            if (!schoolClass) {
                SetItemBold(classItem, FALSE);
                continue;
            }
            const BOOL bold = schoolClass->GetUnreadMessageCount() > 0 || schoolClass->GetUnreadPictureCount() > 0 ||
                              schoolClass->GetUnreadPrivateCount() > 0;
            SetItemBold(classItem, bold);
            anyBold = anyBold || bold;
        }
        auto* account = reinterpret_cast<CAccount*>(tree.GetItemData(accountItem));
        if (!account)
            continue;
        const BOOL bold = account->GetUnreadMessageCount() > 0 || account->GetUnreadPictureCount() > 0 ||
                          account->GetUnreadPrivateCount() > 0;
        SetItemBold(accountItem, bold);
        anyBold = anyBold || bold;
    }
    SetItemBold(root, anyBold);
}

// GetLocaleInfo returns 0 on failure; the empty result is then treated by ProviderFolderPart like
// a Chinese locale.
CString CTavrinView::GetLocaleLanguage()
{
    char language[128] = {};
    if (::GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, language, sizeof(language)) <= 0)
        return CString();
    return CString(language);
}

// An empty language or "Chinese" keeps the provider as it is; any other language uses its URL
// encoding with every '%' removed, so the folder name has no '%' in it.
CString CTavrinView::ProviderFolderPart(const CString& provider, const CString& language)
{
    if (language.IsEmpty() || language == "Chinese")
        return provider;
    CString part = UrlEncode(provider);
    part.Remove('%');
    return part;
}

// Each refusal (cancel, duplicate, unsafe name, unknown provider, failed add) returns before
// anything is saved or configured.
void CTavrinView::AddAccount()
{
    CAddAccountDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    if (m_accounts.Find(dlg.m_strUserName, dlg.m_strProvider)) {
        ::MessageBox(GetSafeHwnd(), "相同的帐号已经存在！", "添加新帐号", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The dialog refuses such names; the folder must lie directly under accounts.
    if (!IsFolderSafeUserName(dlg.m_strUserName))
        return;
    CAccount* account = CreateAccount(dlg.m_strProvider);
    if (!account)
        return;
    account->SetUserNameAndPassword(dlg.m_strUserName, dlg.m_strPassword);
    CString folder;
    // For example, an app folder C:\T, user "li" and a Chinese locale give C:\T\accounts\li@
    // followed by the provider.
    folder.Format("%s\\accounts\\%s@%s", GetAppDir().GetString(), dlg.m_strUserName.GetString(),
                  ProviderFolderPart(dlg.m_strProvider, GetLocaleLanguage()).GetString());
    account->SetDataFolder(folder);
    CFrameWnd* frame = GetParentFrame();
    account->SetNotifyWnd(frame ? frame->GetSafeHwnd() : nullptr);
    // When the list does not take the account, the view still owns it and frees it.
    if (!m_accounts.Add(account)) {
        delete account;
        return;
    }
    SaveAccountNow(account);
    // The new account appears without classes; StartUpdateClassList at the end fetches them.
    RebuildTree();
    SetConfig(CFG_PROXY_HOST, dlg.m_strProxyHost);
    SetConfig(CFG_PROXY_PORT, dlg.m_strProxyPort);
    SetConfig(CFG_PROXY_USERNAME, dlg.m_strProxyUserName);
    SetConfig(CFG_PROXY_PASSWORD, dlg.m_strProxyPassword);
    ReportUnsavedSettings(frame ? frame->GetSafeHwnd() : GetSafeHwnd());
    account->StartUpdateClassList(0);
}

// A null account is ignored.
void CTavrinView::SaveAccountNow(CAccount* pAccount)
{
    if (pAccount && !pAccount->SaveAccountFile())
        pAccount->Log("[帐号]无法写入帐号文件tavrin.xml, 退出时再试.");
}

// Asks only for a guarded account that is still locked. A cancel or a wrong password gives FALSE;
// the right one unlocks the account until the program ends, so it is not asked again.
BOOL CTavrinView::CheckAccess(CAccount* pAccount)
{
    if (!pAccount || !pAccount->IsAccessEnabled() || !pAccount->IsLocked())
        return TRUE;
    CAccountAccessDlg dlg;
    dlg.m_strSite = pAccount->GetProvider();
    dlg.m_strUserName = pAccount->GetUserName();
    if (dlg.DoModal() != IDOK || dlg.m_strAccessPassword != pAccount->GetAccessPassword())
        return FALSE;
    pAccount->SetLocked(FALSE);
    return TRUE;
}

void CTavrinView::OnTreeSetFocus(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // The tree focused (a click, a key) is the frame's active view, so the
    // focus comes back to it when the frame is active again.
    CFrameWnd* frame = GetParentFrame();
    if (frame && frame->GetActiveView() != this)
        frame->SetActiveView(this);
}

// Only expansion is checked, never collapse; a TRUE result cancels the expansion of a locked
// account whose password was refused.
void CTavrinView::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    if (nm->action != TVE_EXPAND)
        return;
    HTREEITEM item = nm->itemNew.hItem;
    if (GetItemLevel(item) == 1 && !CheckAccess(reinterpret_cast<CAccount*>(GetTreeCtrl().GetItemData(item))))
        *pResult = TRUE;
}

// The point comes in screen coordinates and is turned into client coordinates for the hit test.
// The click only has to land on some item; the menu always serves the selected item, and a locked
// account whose password is refused gets no menu.
void CTavrinView::OnContextMenu(CWnd*, CPoint point)
{
    CTreeCtrl& tree = GetTreeCtrl();
    CPoint client = point;
    ScreenToClient(&client);
    UINT flags = 0;
    tree.HitTest(client, &flags);
    if (!(flags & TVHT_ONITEM))
        return;
    HTREEITEM selected = tree.GetSelectedItem();
    const int level = GetItemLevel(selected);
    if (level == 1 && !CheckAccess(reinterpret_cast<CAccount*>(tree.GetItemData(selected))))
        return;
    if (level != 1 && level != 2)
        return;
    CMenu menu;
    if (!menu.LoadMenu(IDR_MAINFRAME))
        return;
    // The account menu "帐号(A)" and the class menu "班级(&C)" of the main menu.
    CMenu* popup = menu.GetSubMenu(level == 2 ? 2 : 1);
    if (popup)
        XTPTrackContextMenu(popup, 0, point.x, point.y, AfxGetMainWnd());
    menu.DestroyMenu();
}

// Writes nothing when the page already exists, the folder is missing or the template cannot be
// read. The template's status placeholder is filled with a "not yet downloaded" text before the
// atomic write.
void CTavrinView::WriteMissingProfilePage(CAccount* pAccount)
{
    const CString folder = pAccount->GetDataFolder();
    const CString page = folder + "\\profile.htm";
    // Only into a folder that is there: a new account's folder comes with its first save.
    if (::GetFileAttributes(page) != INVALID_FILE_ATTRIBUTES || ::GetFileAttributes(folder) == INVALID_FILE_ATTRIBUTES)
        return;
    CString text;
    if (!tavrin::ReadTemplateFile(GetAppDir() + "\\styles\\common\\profile_status.htm", text))
        return;
    text.Replace("[当前状态]", "个人档案尚未下载.");
    tavrin::WriteFileAtomic(page, text.GetString(), static_cast<size_t>(text.GetLength()));
}

// The caption is "Tavrin" for the root, user@provider for an account and "school - name" for a
// class; only an account sets a profile page, so any other selection clears the display pane.
void CTavrinView::OnSelChanged(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CTreeCtrl& tree = GetTreeCtrl();
    CAccount* account = GetCurrentAccount();
    CSchoolClass* schoolClass = GetCurrentClass();
    int image = 0;
    if (HTREEITEM selected = tree.GetSelectedItem()) {
        int selectedImage = 0;
        tree.GetItemImage(selected, image, selectedImage);
    }
    CString caption = "Tavrin";
    // The display pane shows the account's profile; anything else clears it.
    CString page;
    if (account) {
        caption.Format("%s@%s", account->GetUserName().GetString(), account->GetProvider().GetString());
        WriteMissingProfilePage(account);
        page = account->GetDataFolder() + "\\profile.htm";
    } else if (schoolClass) {
        caption.Format("%s - %s", schoolClass->GetSchoolName().GetString(), schoolClass->GetCustoName().GetString());
    }
    // ExtractIcon makes a new icon on every change; the view keeps it in m_hCaptionIcon and frees
    // the one before once the frame has the new one.
    HICON icon = m_imageList.GetSafeHandle() ? m_imageList.ExtractIcon(image) : nullptr;
    CMainFrame* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    if (frame)
        frame->SetCaption(caption, icon);
    if (frame && frame->m_pDispView)
        frame->m_pDispView->ShowPage(page);
    if (schoolClass && frame && frame->m_pListView && frame->m_pListView->m_pPictureViewer)
        frame->m_pListView->m_pPictureViewer->SetSchoolClass(schoolClass);
    if (frame && frame->m_pMiscView) {
        frame->m_pMiscView->RefreshLog();
        frame->m_pMiscView->ShowClassPage();
    }
    // The caption bar shows the new icon now; the old one is no longer drawn.
    if (m_hCaptionIcon)
        ::DestroyIcon(m_hCaptionIcon);
    m_hCaptionIcon = icon;
    // The lists show the new selection's rows.
    if (frame && frame->m_pListView)
        frame->m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
    if (frame && frame->m_pComposeView)
        frame->m_pComposeView->SetMode();
}

// F2 starts a label edit on an account or class item only; it is consumed even on the root, where
// nothing happens.
BOOL CTavrinView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F2) {
        HTREEITEM selected = GetTreeCtrl().GetSelectedItem();
        const int level = GetItemLevel(selected);
        if (level == 1 || level == 2)
            GetTreeCtrl().EditLabel(selected);
        return TRUE;
    }
    return CXTTreeView::PreTranslateMessage(pMsg);
}

// A null text means the edit was cancelled, and FALSE drops it. Otherwise the object is taken from
// the current selection, its custom name is set and its account file is written; TRUE keeps the
// new label in the tree.
void CTavrinView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    if (!info->item.pszText) {
        *pResult = FALSE;
        return;
    }
    const CString text = info->item.pszText;
    if (CSchoolClass* schoolClass = GetCurrentClass()) {
        schoolClass->SetCustoName(text);
        // A class has no file of its own; renaming it writes its account's file.
        SaveAccountNow(schoolClass->GetAccount());
    } else if (CAccount* account = GetCurrentAccount()) {
        account->SetCustoName(text);
        SaveAccountNow(account);
    }
    *pResult = TRUE;
}
