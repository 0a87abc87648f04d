// The main frame's side of the background work: the account and class
// events the workers post or send, the new-information popups, the popup's
// request to show its class, and the return from the tray.
#include "app/ComposeView.h"
#include "app/ItemListRules.h"
#include "app/MainFrm.h"
#include "app/MiscView.h"
#include "app/MsgDispView.h"
#include "app/MsgListView.h"
#include "app/NewInfoText.h"
#include "app/TaskbarNotifier.h"
#include "app/TavrinView.h"
#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/ModelEvents.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WindowPos.h"
#include "res/resource.h"

using namespace tavrin::app;

BOOL CMainFrame::IsListedAccount(CAccount* pAccount)
{
    if (!pAccount || !m_pTreeView)
        return FALSE;
    // Compared as addresses only: a removed account is already freed.
    CAccountList& accounts = m_pTreeView->GetAccountList();
    for (int i = 0; i < accounts.GetCount(); ++i) {
        if (accounts.GetAt(i) == pAccount)
            return TRUE;
    }
    return FALSE;
}

LRESULT CMainFrame::OnAccountEvent(WPARAM wParam, LPARAM lParam)
{
    auto* account = reinterpret_cast<CAccount*>(lParam);
    if (!IsListedAccount(account))
        return 1;
    CMsgDispView::BackgroundChange background(m_pDispView);
    const bool current = m_pTreeView->GetCurrentAccount() == account;
    switch (static_cast<int>(wParam)) {
    case 0:
        if (m_pMiscView)
            m_pMiscView->RefreshLog();
        break;
    case 1:
        // The new class list is on disk before the tree shows it.
        CTavrinView::SaveAccountNow(account);
        m_pTreeView->RebuildTree();
        if (m_pMiscView)
            m_pMiscView->ShowClassPage();
        m_pTreeView->SelectAccount(account);
        break;
    case 2:
        if (!current)
            m_pTreeView->SelectAccount(account);
        else if (m_pDispView)
            m_pDispView->ShowPage(account->GetDataFolder() + "\\profile.htm");
        break;
    case 4:
        if (current && m_pDispView)
            m_pDispView->ShowPage(account->GetDataFolder() + "\\profile.htm");
        break;
    case 5: {
        // A failed sign-in is shown once per account until one succeeds, so
        // timed updates do not raise a box on every tick.
        CString text;
        text.Format("帐号 %s 登录失败:\n%s", account->GetUserName(), account->GetSignInFailure());
        ::MessageBox(m_hWnd, text, "错误", MB_OK | MB_ICONERROR);
        break;
    }
    default:
        break;
    }
    return 1;
}

void CMainFrame::SetListTitle(CSchoolClass* pClass, int nTab)
{
    if (!m_pListView || !m_pListView->m_wndTab.m_hWnd)
        return;
    m_pListView->m_wndTab.SetTabText(nTab, PageCaption(nTab, ReadCaptionState(pClass, nTab)));
}

LRESULT CMainFrame::OnClassEvent(WPARAM wParam, LPARAM lParam)
{
    auto* schoolClass = reinterpret_cast<CSchoolClass*>(lParam);
    const int code = static_cast<int>(wParam);
    if (!IsListedClass(schoolClass))
        return 1;
    CMsgDispView::BackgroundChange background(m_pDispView);
    const bool current = m_pTreeView->GetCurrentClass() == schoolClass;
    const bool shown = current && IsWindowVisible();
    switch (code) {
    case 0:
        if (shown && m_pMiscView)
            m_pMiscView->RefreshLog();
        break;
    case 1:
        if (shown && m_pMiscView)
            m_pMiscView->ShowClassPage();
        break;
    case 2: {
        CAccount* account = schoolClass->GetAccount();
        const CString text = NotePopupText(schoolClass->GetName(), schoolClass->GetPrivateStore()->GetNewNoteCount(),
                                           account ? account->GetPrivateFeatureName() : CString());
        if (!text.IsEmpty())
            ShowNewInfoPopup(text, schoolClass, kNotePage);
        if (current)
            SetListTitle(schoolClass, kNotePage);
        m_pTreeView->UpdateBoldStates();
        break;
    }
    case 3:
        if (current)
            SetListTitle(schoolClass, kContactPage);
        break;
    case 4: {
        CMessageStore* messages = schoolClass->GetMessageStore();
        const CString text =
            MessagePopupText(schoolClass->GetName(), messages->GetNewMessageCount(), messages->GetNewReplyCount());
        if (!text.IsEmpty())
            ShowNewInfoPopup(text, schoolClass, kMessagePage);
        if (current)
            SetListTitle(schoolClass, kMessagePage);
        m_pTreeView->UpdateBoldStates();
        break;
    }
    case 7: {
        CPictureStore* pictures = schoolClass->GetPictureStore();
        const CString text = PicturePopupText(schoolClass->GetName(), pictures->GetNewPictureCount(),
                                              pictures->GetNewCommentCount());
        if (!text.IsEmpty())
            ShowNewInfoPopup(text, schoolClass, kPicturePage);
        if (current)
            SetListTitle(schoolClass, kPicturePage);
        m_pTreeView->UpdateBoldStates();
        break;
    }
    case 9:
    case 10:
    case 11:
    case 12:
    case 14:
    case 15:
    case 16:
    case 30:
    case 31:
    case 32:
        OnComposeEvent(code, schoolClass);
        // The dialog of 14 to 16 and 30 to 32 may have let the class go.
        if (code == 12 && shown && IsListedClass(schoolClass) && m_pTreeView->GetCurrentClass() == schoolClass &&
            m_pListView)
            m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
        break;
    case 17:
    case 18:
    case 19:
    case 20:
        if (shown && m_pListView)
            m_pListView->UpdateTabTitles(code == 17, code == 18, code == 19, code == 20);
        break;
    // A server delete takes its records out as the site confirms each: the
    // rows it leaves must be read again, as at the end of an update.
    case 5:
    case 6:
    case 8:
    case 21:
    case 22:
    case 23:
    case 24:
        if (shown && m_pListView) {
            m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
            m_pTreeView->UpdateItemStates();
        } else {
            // Any class's new or removed items change its bold state.
            m_pTreeView->UpdateBoldStates();
        }
        if (code == 5 || code == 6 || code == 8)
            OnServerDeleteEnded(schoolClass, code == 5 ? kMessagePage : code == 8 ? kPicturePage : kNotePage, shown);
        break;
    case kSaveFailedEvent: {
        // What an update or the user's change brought lives only in memory
        // until a later save succeeds: shown once, with the logged reason.
        CString text;
        for (CClassStore* store : {static_cast<CClassStore*>(schoolClass->GetMessageStore()),
                                   static_cast<CClassStore*>(schoolClass->GetPictureStore()),
                                   static_cast<CClassStore*>(schoolClass->GetContactStore()),
                                   static_cast<CClassStore*>(schoolClass->GetPrivateStore())}) {
            const CString line = store ? store->TakeSaveFailure() : CString();
            if (line.IsEmpty())
                continue;
            if (!text.IsEmpty())
                text += "\n";
            text += line;
        }
        if (!text.IsEmpty())
            ::MessageBox(m_hWnd, text, "错误", MB_OK | MB_ICONERROR);
        break;
    }
    case 25:
    case 26:
    case 27:
    case 28:
        if (current) {
            static const int kTabs[] = {kNotePage, kContactPage, kMessagePage, kPicturePage};
            SetListTitle(schoolClass, kTabs[code - 25]);
        }
        break;
    default:
        break;
    }
    return 1;
}

void CMainFrame::ShowNewInfoPopup(const CString& strText, CSchoolClass* pClass, int nTab)
{
    if (GetConfig(CFG_UPDATE_NEW_INFO_POPUP) == "1") {
        CTaskbarNotifier* notifier = nullptr;
        for (CTaskbarNotifier* candidate : m_arrNotifiers) {
            if (candidate->GetAnimState() == CTaskbarNotifier::kHidden) {
                notifier = candidate;
                break;
            }
        }
        if (!notifier) {
            notifier = new CTaskbarNotifier;
            notifier->Create(this);
            notifier->SetSkin(IDB_NOTIFIER_SKIN, -1, -1, -1);
            notifier->SetTextFont("宋体", 90, 0, 0);
            notifier->SetTextColor(RGB(31, 51, 107), RGB(0, 0, 200));
            const CSize skin = notifier->GetSkinSize();
            notifier->SetTextRect(CRect(10, 50, skin.cx - 20, skin.cy - 25));
            notifier->m_nStackIndex = static_cast<int>(m_arrNotifiers.size());
            m_arrNotifiers.push_back(notifier);
        }
        notifier->m_pClass = pClass;
        notifier->m_nTab = nTab;
        notifier->Show(strText, 500, 5000, 500, 1);
        CTaskbarNotifier::HideCovered(m_arrNotifiers, notifier);
    }
    if (!IsWindowVisible() && nTab != kContactPage)
        m_wndTrayIcon.StartAnimation(500);
}

void CMainFrame::DestroyNotifiers()
{
    for (CTaskbarNotifier* notifier : m_arrNotifiers)
        delete notifier;
    m_arrNotifiers.clear();
}

namespace {

// The next waiting message that is neither a timer nor a paint: those come
// again as long as anything animates, and would keep the loop going.
bool TakeWaitingMessage(MSG& msg)
{
    return ::PeekMessage(&msg, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
           ::PeekMessage(&msg, nullptr, WM_PAINT + 1, WM_TIMER - 1, PM_REMOVE) ||
           ::PeekMessage(&msg, nullptr, WM_TIMER + 1, 0xFFFFFFFF, PM_REMOVE);
}

} // namespace

void CMainFrame::PumpMessages()
{
    MSG msg;
    // Bounded: a stream of posted messages must not hold the click forever.
    for (int handled = 0; handled < 10000 && TakeWaitingMessage(msg); ++handled) {
        if (msg.message == WM_QUIT) {
            // Left for the main loop, which ends on it.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
}

LRESULT CMainFrame::OnShowItem(WPARAM wParam, LPARAM lParam)
{
    auto* schoolClass = reinterpret_cast<CSchoolClass*>(wParam);
    const int tab = static_cast<int>(lParam);
    if (!IsListedClass(schoolClass))
        return 1;
    OnShowMainWindow();
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_pTreeView->SelectClass(schoolClass);
    PumpMessages();
    if (m_pListView && tab >= 0 && tab < kListPageCount)
        m_pListView->ShowListPage(tab);
    return 1;
}

void CMainFrame::OnShowMainWindow()
{
    if (IsWindowVisible())
        return;
    m_wndTrayIcon.RestoreFromTray(m_hWnd);
    ShowWindow(SW_SHOWMAXIMIZED);
    m_wndTrayIcon.StopAnimation();
    m_wndTrayIcon.HideIcon();
    if (m_pMiscView) {
        m_pMiscView->RefreshLog();
        m_pMiscView->ShowClassPage();
    }
    if (m_pListView)
        m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
    if (m_pTreeView)
        m_pTreeView->UpdateItemStates();
    if (m_pComposeView)
        m_pComposeView->SetMode();
}
