// The frame's account, class and tool commands: deleting and configuring
// accounts, the profile, the class list, renaming and deleting classes, the
// options, the upload page, the online upgrade, the maker's pages, the read of
// all messages and the tray icon's menu.
#include "app/ComposeView.h"
#include "app/FrameCommandRules.h"
#include "app/MainFrm.h"
#include "app/MsgDispView.h"
#include "app/MsgListView.h"
#include "app/PageFiles.h"
#include "app/TavrinView.h"
#include "app/UpdateRules.h"
#include "app/dialogs/AccountPropertiesDlg.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/ReadAllDlg.h"
#include "core/model/Account.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "core/services/FolderUtil.h"
#include "core/services/LaunchFailure.h"
#include "platform/base/Path.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Shell.h"
#include "platform/win/UserFolder.h"
#include "platform/win/WindowQuery.h"
#include "res/resource.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/controls/common/XTMultiMonitor.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kHomePage = "http://www.tavrin.org/";
constexpr const char* kGuestBook = "http://www.tavrin.org/guestbook/";
constexpr const char* kBusyRefusal = "请先停止更新数据再删除！";

// Guarded accounts take no command until their access password was typed.
bool IsOpen(CAccount* pAccount) { return !pAccount->IsAccessEnabled() || !pAccount->IsLocked(); }

// A page in the user's browser. The opener is not waited for; its failure,
// at once or when it comes, is told in a box over the frame.
void OpenInBrowser(HWND frame, const char* address, const char* what)
{
    const CString text = CString(what) + " " + address + ".";
    tavrin::win::ShellExecuteTold(frame, "open", address, nullptr, nullptr, SW_SHOWNORMAL, [frame, text](HINSTANCE result) {
        ::MessageBox(frame, tavrin::LaunchFailureText(text, result), "错误", MB_OK | MB_ICONERROR);
    });
}

struct OwnedModalSearch {
    HWND owner;
    HWND found;
};

// A dialog of the owner in its modal loop, or a shown box (a dialog the
// framework does not wrap); a modeless dialog of it is none.
BOOL CALLBACK FindOwnedModal(HWND hWnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<OwnedModalSearch*>(lParam);
    char cls[16] = {};
    if (::GetWindow(hWnd, GW_OWNER) != search->owner || !::GetClassNameA(hWnd, cls, sizeof cls) ||
        std::strcmp(cls, "#32770") != 0)
        return TRUE;
    // A dialog of the framework may run its loop before it is first shown.
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd ? !(pWnd->m_nFlags & WF_MODALLOOP) : !::IsWindowVisible(hWnd))
        return TRUE;
    search->found = hWnd;
    return FALSE;
}

// The window whose modal loop holds the frame: its modal dialog or box, or
// the box over that dialog when one disabled it in turn; null when the
// desktop shows it.
HWND FindModalWindow(HWND hFrame)
{
    HWND hModal = nullptr;
    for (HWND hOwner = hFrame; hOwner;) {
        OwnedModalSearch search{hOwner, nullptr};
        ::EnumWindows(&FindOwnedModal, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            break;
        hModal = search.found;
        hOwner = ::IsWindowEnabled(hModal) ? nullptr : hModal;
    }
    return hModal;
}

} // namespace

CAccount* CMainFrame::GetCommandAccount() { return m_pTreeView ? m_pTreeView->GetCurrentAccount() : nullptr; }

CSchoolClass* CMainFrame::GetCommandClass() { return m_pTreeView ? m_pTreeView->GetCurrentClass() : nullptr; }

void CMainFrame::OnDeleteAccount()
{
    CAccount* pAccount = GetCommandAccount();
    if (!pAccount) {
        ::MessageBox(m_hWnd, "请先选择希望删除的帐号！", "警告", MB_OK | MB_ICONWARNING);
        return;
    }
    if (pAccount->IsBusy()) {
        ::MessageBox(m_hWnd, kBusyRefusal, "警告", MB_OK | MB_ICONWARNING);
        return;
    }
    if (::MessageBox(m_hWnd, "确定要删除选中的帐号及其班级吗？\n\n注意：本操作将永久删除此帐号的所有数据！", "警告",
                     MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    const CString folder = pAccount->GetDataFolder();
    m_pTreeView->GetAccountList().Remove(pAccount);
    // Only a folder the program made for an account is removed with it.
    if (tavrin::app::IsOwnAccountFolder(folder, GetAppDir()))
        DeleteFolderTree(folder);
    m_pTreeView->RebuildTree();
}

void CMainFrame::OnUpdateDeleteAccount(CCmdUI* pCmdUI)
{
    CAccount* pAccount = GetCommandAccount();
    pCmdUI->Enable(pAccount && !pAccount->IsBusy() && IsOpen(pAccount));
}

void CMainFrame::OnReadProfile()
{
    if (CAccount* pAccount = GetCommandAccount())
        pAccount->StartReadProfile(0);
}

void CMainFrame::OnUpdateReadProfile(CCmdUI* pCmdUI)
{
    CAccount* pAccount = GetCommandAccount();
    pCmdUI->Enable(pAccount && !pAccount->IsReadingProfile() && !pAccount->IsUpdatingProfile() && IsOpen(pAccount));
}

void CMainFrame::OnRefreshClassInfo()
{
    CAccount* pAccount = GetCommandAccount();
    if (!pAccount || pAccount->IsBusy())
        return;
    // The class items come back when the account reports its new list.
    CTreeCtrl& tree = m_pTreeView->GetTreeCtrl();
    if (HTREEITEM hAccount = tree.GetSelectedItem())
        while (HTREEITEM hChild = tree.GetChildItem(hAccount))
            tree.DeleteItem(hChild);
    pAccount->StartUpdateClassList(0);
}

void CMainFrame::OnUpdateRefreshClassInfo(CCmdUI* pCmdUI)
{
    CAccount* pAccount = GetCommandAccount();
    pCmdUI->Enable(pAccount && !pAccount->IsBusy() && IsOpen(pAccount));
}

void CMainFrame::OnAccountProperties()
{
    CAccount* pAccount = GetCommandAccount();
    if (!pAccount)
        return;
    CAccountPropertiesDlg dlg;
    dlg.SetAccount(pAccount);
    if (dlg.DoModal() == IDOK)
        CTavrinView::SaveAccountNow(pAccount);
}

void CMainFrame::OnUpdateAccountProperties(CCmdUI* pCmdUI)
{
    CAccount* pAccount = GetCommandAccount();
    pCmdUI->Enable(pAccount && IsOpen(pAccount));
}

void CMainFrame::OnRenameClass()
{
    if (!GetCommandClass())
        return;
    CTreeCtrl& tree = m_pTreeView->GetTreeCtrl();
    if (HTREEITEM hItem = tree.GetSelectedItem()) {
        tree.SetFocus();
        tree.EditLabel(hItem);
    }
}

void CMainFrame::OnDeleteClass()
{
    CSchoolClass* pClass = GetCommandClass();
    if (!pClass)
        return;
    if (pClass->IsBusy()) {
        ::MessageBox(m_hWnd, kBusyRefusal, "警告", MB_OK | MB_ICONWARNING);
        return;
    }
    if (::MessageBox(m_hWnd,
                     "确定要删除选中的班级吗？\n\n注意：本操作不会删除已经下载的数据，你\n可以通过更新帐号恢复这些数据。",
                     "警告", MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    CTreeCtrl& tree = m_pTreeView->GetTreeCtrl();
    const HTREEITEM hItem = tree.GetSelectedItem();
    // The class object goes; its folder and downloaded data stay on disk.
    CAccount* pAccount = pClass->GetAccount();
    pAccount->DeleteClass(pClass->GetId());
    CTavrinView::SaveAccountNow(pAccount);
    if (hItem)
        tree.DeleteItem(hItem);
    m_pTreeView->UpdateItemStates();
}

void CMainFrame::OnUpdateDeleteClass(CCmdUI* pCmdUI)
{
    CSchoolClass* pClass = GetCommandClass();
    pCmdUI->Enable(pClass && !pClass->IsBusy());
}

void CMainFrame::OnOptions()
{
    const CString viewNumber = GetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER);
    COptionsDlg dlg;
    dlg.DoModal();
    // The timer follows the settings after OK and after Cancel alike.
    const tavrin::app::UpdateTimerPlan plan = tavrin::app::PlanUpdateTimer();
    if (plan.action == tavrin::app::UpdateTimerPlan::Kill)
        KillTimer(tavrin::app::kUpdateTimerId);
    else if (plan.action == tavrin::app::UpdateTimerPlan::Set)
        SetTimer(tavrin::app::kUpdateTimerId, plan.elapse, nullptr);
    // A new count of messages shown at once: the shown message again.
    if (std::atoi(viewNumber) == std::atoi(GetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER)))
        return;
    CSchoolClass* pClass = GetCommandClass();
    CMessageStore* pStore = pClass ? pClass->GetMessageStore() : nullptr;
    if (!pStore || !m_pListView || !m_pListView->m_hWnd)
        return;
    const CString custoId = pStore->GetCurrentCustoId();
    if (custoId.IsEmpty())
        return;
    int index = -1;
    {
        CClassStore::ItemsLock lock = pStore->LockItems();
        if (!pStore->LookupItem(CString(), custoId, &index))
            index = -1;
    }
    if (index < 0)
        return;
    CXTListCtrl& list = m_pListView->GetList(0);
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
}

void CMainFrame::OnUploadPhotos()
{
    CSchoolClass* pClass = GetCommandClass();
    CAccount* pAccount = pClass ? pClass->GetAccount() : nullptr;
    if (!pAccount || !pClass->GetPictureStore())
        return;
    // A page that cannot be written shows the empty page, never an older file.
    const CString path =
        tavrin::app::WriteClassPage(pClass, "\\upload_picture.htm", pClass->GetPictureStore()->RenderUploadPage());
    if (m_pListView && m_pListView->m_wndTab.m_hWnd) {
        m_pListView->m_wndTab.SetActiveView(1);
        // Switched by us, not by a click: the compose pane follows the page.
        if (m_pComposeView)
            m_pComposeView->SetMode();
    }
    if (m_pDispView)
        m_pDispView->ShowUploadForm(path, pClass);
}

CString CMainFrame::UpdaterParameters(const char* prefix)
{
    // The updater is a program of this system: it takes the folder as the
    // file system names it, as one parameter.
    return CString("\"") + prefix + tavrin::NativePath(GetAppDir().GetString()).c_str() + "\"";
}

CString CMainFrame::CopyUpdater()
{
    // The copy goes to a folder only this user can write, so no one else can
    // swap what is started; a running updater can replace the original.
    const CString source = GetAppDir() + "\\Updater.exe";
    if (::GetFileAttributes(source) == INVALID_FILE_ATTRIBUTES || !tavrin::win::EnsureUserConfigFolder("updater"))
        return CString();
    const CString target = tavrin::ProgramPath(tavrin::win::GetUserConfigFolder() + "/updater") + "\\Updater.exe";
    if (!::CopyFile(source, target, FALSE))
        return CString();
    return target;
}

void CMainFrame::OnOnlineUpgrade()
{
    const CString target = CopyUpdater();
    if (target.IsEmpty()) {
        const CString source = GetAppDir() + "\\Updater.exe";
        const CString text =
            ::GetFileAttributes(source) == INVALID_FILE_ATTRIBUTES
                ? "无法在线升级: 找不到升级程序" + tavrin::ShownPath(source) + "."
                : "无法在线升级: 无法把升级程序" + tavrin::ShownPath(source) + "复制到" +
                      tavrin::ShownNativePath(tavrin::win::GetUserConfigFolder()) + "/updater.";
        ::MessageBox(m_hWnd, text, "错误", MB_OK | MB_ICONERROR);
        return;
    }
    const HINSTANCE result = ::ShellExecute(m_hWnd, "open", target, UpdaterParameters(""), nullptr, SW_SHOWNORMAL);
    if (reinterpret_cast<ULONG_PTR>(result) <= 32)
        ::MessageBox(m_hWnd, tavrin::LaunchFailureText("无法启动升级程序.", result), "错误", MB_OK | MB_ICONERROR);
}

void CMainFrame::OnVisitHomePage() { OpenInBrowser(m_hWnd, kHomePage, "无法打开主页"); }

void CMainFrame::OnVisitGuestBook() { OpenInBrowser(m_hWnd, kGuestBook, "无法打开留言簿"); }

void CMainFrame::OnReadAllMessages()
{
    CSchoolClass* pClass = GetCommandClass();
    if (!pClass || !pClass->GetMessageStore())
        return;
    CReadAllDlg dlg;
    if (dlg.DoModal() != IDOK)
        return;
    // The class may have gone while the dialog was open.
    if (GetCommandClass() == pClass)
        pClass->GetMessageStore()->StartUpdate(CReadAllDlg::PagesToRead(dlg.m_nPages), 1);
}

LRESULT CMainFrame::OnTrayNotify(WPARAM, LPARAM lParam)
{
    if (LOWORD(lParam) != WM_RBUTTONUP)
        return 0;
    CMenu menu;
    if (!menu.LoadMenu(IDR_TRAY_MENU))
        return 0;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup)
        return 0;
    pPopup->SetDefaultItem(ID_SHOW_MAIN_WINDOW);
    POINT pt{};
    ::GetCursorPos(&pt);
    SetForegroundWindow();
    const int x = tavrin::app::TrayMenuLeft(pt.x, XTGetWorkAreaAtCursor().left);
    CXTPCommandBars::TrackPopupMenu(pPopup, 0, x, pt.y, this);
    PostMessage(WM_NULL, 0, 0);
    return 1;
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The frame is disabled exactly while a modal window of it runs; a
    // modeless one leaves it enabled and its commands as they are.
    if (lParam == 0 && m_hWnd && !IsWindowEnabled() && tavrin::app::OpensModalWindow(LOWORD(wParam))) {
        BringModalForward();
        return TRUE;
    }
    return CXTPCommandBarsFrame::OnCommand(wParam, lParam);
}

void CMainFrame::BringModalForward()
{
    // The dialog comes back with the frame from the tray or the taskbar.
    if (!IsWindowVisible())
        OnShowMainWindow();
    else if (IsIconic())
        ShowWindow(SW_RESTORE);
    HWND hModal = FindModalWindow(m_hWnd);
    if (!hModal) {
        // A box the desktop shows for us comes forward with its owner.
        ::SetForegroundWindow(m_hWnd);
        return;
    }
    if (::IsIconic(hModal))
        ::ShowWindow(hModal, SW_RESTORE);
    ::SetForegroundWindow(hModal);
}
