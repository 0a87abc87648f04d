// The update commands: start and stop the background reading of the current
// class, of every class of the current account and of every class of every
// account, with their enabling rules. The stores ignore a start while their
// update runs, so nothing here waits or reports.
#include "app/MainFrm.h"

#include "app/ClassWalk.h"
#include "app/ItemListRules.h"
#include "app/MsgListView.h"
#include "app/SelectedRows.h"
#include "app/TavrinView.h"
#include "app/UpdateRules.h"
#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "platform/win/MessageBox.h"
#include "res/resource.h"

namespace {

using tavrin::app::ForEachClass;
using tavrin::app::ForEveryClass;

// The four updates of a class by kind.
enum Kind { kMessages, kPhotos, kContacts, kNotes };

// Reports whether the class has a store of that kind. The final false covers a value outside the
// four kinds.
bool HasStore(CSchoolClass* c, Kind kind)
{
    switch (kind) {
    case kMessages: return c->GetMessageStore() != nullptr;
    case kPhotos: return c->GetPictureStore() != nullptr;
    case kContacts: return c->GetContactStore() != nullptr;
    case kNotes: return c->GetPrivateStore() != nullptr;
    }
    return false;
}

bool HasAllStores(CSchoolClass* c)
{
    return HasStore(c, kMessages) && HasStore(c, kPhotos) && HasStore(c, kContacts) && HasStore(c, kNotes);
}

// The contact store reports through IsBusy, the others through IsUpdating. A missing store counts
// as not running.
bool IsRunning(CSchoolClass* c, Kind kind)
{
    switch (kind) {
    case kMessages: return c->GetMessageStore() && c->GetMessageStore()->IsUpdating();
    case kPhotos: return c->GetPictureStore() && c->GetPictureStore()->IsUpdating();
    case kContacts: return c->GetContactStore() && c->GetContactStore()->IsBusy();
    case kNotes: return c->GetPrivateStore() && c->GetPrivateStore()->IsUpdating();
    }
    return false;
}

// A store of that kind whose update is idle.
bool IsIdle(CSchoolClass* c, Kind kind) { return c && HasStore(c, kind) && !IsRunning(c, kind); }

// True when at least one kind has an idle store. This enables the account-wide and all-accounts
// refresh-all commands.
bool AnyIdle(CSchoolClass* c)
{
    return IsIdle(c, kMessages) || IsIdle(c, kPhotos) || IsIdle(c, kContacts) || IsIdle(c, kNotes);
}

// True when any kind is running; this drives Stop All and the stop button.
bool AnyRunning(CSchoolClass* c)
{
    return IsRunning(c, kMessages) || IsRunning(c, kPhotos) || IsRunning(c, kContacts) || IsRunning(c, kNotes);
}

// The starts of the class-wide, account-wide and tray commands.
void Start(CSchoolClass* c, Kind kind)
{
    // A missing store is skipped, and busy flags are not checked here. The photo, contact and note
    // modes match OnReadPhotoDetails, OnReadAllContacts and OnReadNewestOnlineInfo with no ids.
    // The message call (0, 0) differs from OnReadNewestMessages.
    const CStringArray none;
    switch (kind) {
    case kMessages:
        if (CMessageStore* store = c->GetMessageStore())
            store->StartUpdate(0, 0);
        break;
    case kPhotos:
        if (CPictureStore* store = c->GetPictureStore())
            store->StartUpdate(none, 2);
        break;
    case kContacts:
        if (CContactStore* store = c->GetContactStore())
            store->StartUpdate(none, 0);
        break;
    case kNotes:
        if (CPrivateStore* store = c->GetPrivateStore())
            store->StartUpdate(1);
        break;
    }
}

// Starts the four kinds in enum order, each store deciding for itself.
void StartAll(CSchoolClass* c)
{
    for (Kind kind : {kMessages, kPhotos, kContacts, kNotes})
        Start(c, kind);
}

// Every class of the account in index order.
template <typename F>
bool AnyClass(CAccount* account, F test)
{
    // Once a class matches, the || stops calling test, but ForEachClass still walks the remaining
    // classes.
    bool found = false;
    ForEachClass(account, [&](CSchoolClass* c) { found = found || test(c); });
    return found;
}

// Closed only when access control is on and the account is locked; either flag off counts as open.
bool IsOpen(CAccount* account) { return !(account->IsAccessEnabled() && account->IsLocked()); }

} // namespace

// Helpers reached by the handlers through the frame's tree.

namespace {

// Both return null without a tree, so every handler and enabling rule below does nothing or
// disables until the tree exists.
CSchoolClass* CurrentClass(CTavrinView* tree) { return tree ? tree->GetCurrentClass() : nullptr; }
CAccount* CurrentAccount(CTavrinView* tree) { return tree ? tree->GetCurrentAccount() : nullptr; }

// Works like AnyClass, but over every class of every account.
template <typename F>
bool AnyClassAnywhere(CTavrinView* tree, F test)
{
    bool found = false;
    ForEveryClass(tree, [&](CSchoolClass* c) { found = found || test(c); });
    return found;
}

} // namespace

// Returns TRUE when the class has no contact store or its contact list is non-empty. Otherwise it
// asks the given question and returns FALSE whatever the answer, so the caller's own update is
// never started in the same call.
BOOL CMainFrame::HaveContactsOrAsk(CSchoolClass* pClass, LPCTSTR lpszQuestion)
{
    CContactStore* contacts = pClass->GetContactStore();
    if (!contacts || contacts->GetItemCount() > 0)
        return TRUE;
    // OK orders only the member update; the note or visit update is ordered again afterwards.
    if (::MessageBox(m_hWnd, lpszQuestion, "在线信息", MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
        contacts->StartUpdate(CStringArray(), 0);
    return FALSE;
}

// Commands of the current class

void CMainFrame::OnRefreshClassAll()
{
    // Requires all four stores, the same condition as the first half of its enabling rule
    // AllStoresSomeIdle.
    CSchoolClass* c = CurrentClass(m_pTreeView);
    if (!c || !HasAllStores(c))
        return;
    StartAll(c);
}

// Unlike the photo commands, there is no idle check here. This is the kAllMessagePages, 0 call,
// not the (0, 0) start used by Start.
void CMainFrame::OnReadNewestMessages()
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    if (c && c->GetMessageStore())
        c->GetMessageStore()->StartUpdate(tavrin::app::kAllMessagePages, 0);
}

void CMainFrame::OnStopReadingMessages()
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    if (c && c->GetMessageStore())
        c->GetMessageStore()->StopUpdate();
}

namespace {

// IsIdle also rejects a null class and a missing picture store, so the three photo-index commands
// need no checks of their own. The mode 0, 1 or 2 comes from the caller.
void StartPhotoIndex(CSchoolClass* c, int mode)
{
    if (IsIdle(c, kPhotos))
        c->GetPictureStore()->StartUpdate(CStringArray(), mode);
}

} // namespace

void CMainFrame::OnReadNewestPhotoIndex() { StartPhotoIndex(CurrentClass(m_pTreeView), 0); }

void CMainFrame::OnReadAllPhotoIndex() { StartPhotoIndex(CurrentClass(m_pTreeView), 1); }

void CMainFrame::OnReadPhotoDetails() { StartPhotoIndex(CurrentClass(m_pTreeView), 2); }

// Without the list view, ids stays empty, and mode 2 then runs with no ids. That is the same call
// as OnReadPhotoDetails, but without its idle check.
void CMainFrame::OnReadSelectedPhotoDetails()
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    if (!c || !c->GetPictureStore())
        return;
    CStringArray ids;
    if (m_pListView)
        tavrin::app::SelectedCustoIds(m_pListView->GetList(tavrin::app::kPicturePage), c->GetPictureStore(), ids);
    c->GetPictureStore()->StartUpdate(ids, 2);
}

void CMainFrame::OnStopReadingPhotos()
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    if (c && c->GetPictureStore())
        c->GetPictureStore()->StopUpdate();
}

void CMainFrame::OnReadAllContacts()
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    if (c && c->GetContactStore())
        c->GetContactStore()->StartUpdate(CStringArray(), 0);
}

// Same pattern as the selected photos, with contact mode 0. An empty id list matches
// OnReadAllContacts.
void CMainFrame::OnReadSelectedContacts()
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    if (!c || !c->GetContactStore())
        return;
    CStringArray ids;
    if (m_pListView)
        tavrin::app::SelectedCustoIds(m_pListView->GetList(tavrin::app::kContactPage), c->GetContactStore(), ids);
    c->GetContactStore()->StartUpdate(ids, 0);
}

// Mode 1 runs only when the class already has contacts. Otherwise the user may get mode 0 started
// instead and must choose this command again afterwards.
void CMainFrame::OnReadVisitInfo()
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    if (!c || !c->GetContactStore())
        return;
    if (HaveContactsOrAsk(c, "请先更新所有资料，再更新访问信息！\n\n现在就更新所有资料吗？"))
        c->GetContactStore()->StartUpdate(CStringArray(), 1);
}

void CMainFrame::OnStopReadingContacts()
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    if (c && c->GetContactStore())
        c->GetContactStore()->StopUpdate();
}

namespace {

// One question shared by both online-info commands.
constexpr const char* kContactsFirst = "请先更新通讯录，再读取在线信息！\n\n现在就更新通讯录吗？";

} // namespace

// The notes store is checked before asking, so a class without one never shows the question. This
// command uses mode 0 and the next one mode 1.
void CMainFrame::OnReadAllOnlineInfo()
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    if (c && c->GetPrivateStore() && HaveContactsOrAsk(c, kContactsFirst))
        c->GetPrivateStore()->StartUpdate(0);
}

void CMainFrame::OnReadNewestOnlineInfo()
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    if (c && c->GetPrivateStore() && HaveContactsOrAsk(c, kContactsFirst))
        c->GetPrivateStore()->StartUpdate(1);
}

void CMainFrame::OnStopReadingOnlineInfo()
{
    CSchoolClass* c = CurrentClass(m_pTreeView);
    if (c && c->GetPrivateStore())
        c->GetPrivateStore()->StopUpdate();
}

// Every update of every class of every account, whatever the tree shows.
void CMainFrame::OnStopAll()
{
    // Each existing store gets StopUpdate, running or not.
    tavrin::app::ForEveryClass(m_pTreeView, [](CSchoolClass* c) {
        if (CMessageStore* store = c->GetMessageStore())
            store->StopUpdate();
        if (CPictureStore* store = c->GetPictureStore())
            store->StopUpdate();
        if (CContactStore* store = c->GetContactStore())
            store->StopUpdate();
        if (CPrivateStore* store = c->GetPrivateStore())
            store->StopUpdate();
    });
}

// Commands of the current account: every class, without looking at the
// busy flags (the stores ignore starts while busy).

void CMainFrame::OnRefreshAccountAll()
{
    // StartAll is passed as a plain function. This handler itself does not check whether the
    // account is locked; its enabling rule does.
    if (CAccount* account = CurrentAccount(m_pTreeView))
        ForEachClass(account, StartAll);
}

void CMainFrame::OnRefreshAccountMessages()
{
    if (CAccount* account = CurrentAccount(m_pTreeView))
        ForEachClass(account, [](CSchoolClass* c) { Start(c, kMessages); });
}

void CMainFrame::OnRefreshAccountPhotos()
{
    if (CAccount* account = CurrentAccount(m_pTreeView))
        ForEachClass(account, [](CSchoolClass* c) { Start(c, kPhotos); });
}

void CMainFrame::OnRefreshAccountContacts()
{
    if (CAccount* account = CurrentAccount(m_pTreeView))
        ForEachClass(account, [](CSchoolClass* c) { Start(c, kContacts); });
}

void CMainFrame::OnRefreshAccountOnlineInfo()
{
    if (CAccount* account = CurrentAccount(m_pTreeView))
        ForEachClass(account, [](CSchoolClass* c) { Start(c, kNotes); });
}

// Commands of all accounts (the tray menu): also the classes of locked
// accounts, each only while that update is idle.

namespace {

// Skips each class whose store of this kind is missing or running, in every account.
void StartEverywhere(CTavrinView* tree, Kind kind)
{
    ForEveryClass(tree, [kind](CSchoolClass* c) {
        if (IsIdle(c, kind))
            Start(c, kind);
    });
}

} // namespace

void CMainFrame::OnRefreshAllMessages() { StartEverywhere(m_pTreeView, kMessages); }

void CMainFrame::OnRefreshAllPhotos() { StartEverywhere(m_pTreeView, kPhotos); }

void CMainFrame::OnRefreshAllContacts() { StartEverywhere(m_pTreeView, kContacts); }

void CMainFrame::OnRefreshAllOnlineInfo() { StartEverywhere(m_pTreeView, kNotes); }

// Posts the four all-accounts commands rather than calling their handlers. They run later from the
// message queue in this order and go through normal command routing.
void CMainFrame::OnRefreshAllAccounts()
{
    for (UINT id : {ID_REFRESH_ALL_MESSAGES, ID_REFRESH_ALL_PHOTOS, ID_REFRESH_ALL_CONTACTS,
                    ID_REFRESH_ALL_ONLINE_INFO})
        PostMessage(WM_COMMAND, id, 0);
}

// Enabling rules

namespace {

// Disabled without a current class; otherwise the rule decides.
void EnableForClass(CCmdUI* pCmdUI, CTavrinView* tree, bool (*rule)(CSchoolClass*))
{
    CSchoolClass* c = CurrentClass(tree);
    pCmdUI->Enable(c && rule(c));
}

// Needs a current account that is open and at least one class passing the rule. For example, a
// locked account with access control on stays disabled even if every store is idle.
void EnableForAccount(CCmdUI* pCmdUI, CTavrinView* tree, bool (*rule)(CSchoolClass*))
{
    CAccount* account = CurrentAccount(tree);
    pCmdUI->Enable(account && IsOpen(account) && AnyClass(account, rule));
}

// Has no lock check: any class of any account passing the rule enables the item.
void EnableAnywhere(CCmdUI* pCmdUI, CTavrinView* tree, bool (*rule)(CSchoolClass*))
{
    pCmdUI->Enable(AnyClassAnywhere(tree, rule));
}

// These templates turn a kind into a plain bool (*)(CSchoolClass*), so they can be passed as
// rules. Read commands enable on an idle store, stop commands on a running one.
template <Kind kind>
bool Idle(CSchoolClass* c)
{
    return IsIdle(c, kind);
}

template <Kind kind>
bool Running(CSchoolClass* c)
{
    return HasStore(c, kind) && IsRunning(c, kind);
}

// Enables the class-wide refresh only when all four stores exist and at least one is idle.
bool AllStoresSomeIdle(CSchoolClass* c) { return HasAllStores(c) && AnyIdle(c); }

} // namespace

void CMainFrame::OnUpdateRefreshClassAll(CCmdUI* pCmdUI) { EnableForClass(pCmdUI, m_pTreeView, AllStoresSomeIdle); }

void CMainFrame::OnUpdateReadMessages(CCmdUI* pCmdUI) { EnableForClass(pCmdUI, m_pTreeView, Idle<kMessages>); }

void CMainFrame::OnUpdateStopReadingMessages(CCmdUI* pCmdUI)
{
    EnableForClass(pCmdUI, m_pTreeView, Running<kMessages>);
}

void CMainFrame::OnUpdateReadPhotoIndex(CCmdUI* pCmdUI) { EnableForClass(pCmdUI, m_pTreeView, Idle<kPhotos>); }

void CMainFrame::OnUpdateReadSelectedPhotoDetails(CCmdUI* pCmdUI)
{
    EnableForClass(pCmdUI, m_pTreeView, Idle<kPhotos>);
}

void CMainFrame::OnUpdateStopReadingPhotos(CCmdUI* pCmdUI) { EnableForClass(pCmdUI, m_pTreeView, Running<kPhotos>); }

void CMainFrame::OnUpdateReadContacts(CCmdUI* pCmdUI) { EnableForClass(pCmdUI, m_pTreeView, Idle<kContacts>); }

void CMainFrame::OnUpdateStopReadingContacts(CCmdUI* pCmdUI)
{
    EnableForClass(pCmdUI, m_pTreeView, Running<kContacts>);
}

void CMainFrame::OnUpdateReadOnlineInfo(CCmdUI* pCmdUI) { EnableForClass(pCmdUI, m_pTreeView, Idle<kNotes>); }

void CMainFrame::OnUpdateStopReadingOnlineInfo(CCmdUI* pCmdUI)
{
    EnableForClass(pCmdUI, m_pTreeView, Running<kNotes>);
}

void CMainFrame::OnUpdateStopAll(CCmdUI* pCmdUI) { EnableAnywhere(pCmdUI, m_pTreeView, AnyRunning); }

// The stop button shares the Stop All rule.
void CMainFrame::OnUpdateStopButton(CCmdUI* pCmdUI) { OnUpdateStopAll(pCmdUI); }

void CMainFrame::OnUpdateRefreshAccountAll(CCmdUI* pCmdUI) { EnableForAccount(pCmdUI, m_pTreeView, AnyIdle); }

void CMainFrame::OnUpdateRefreshAccountMessages(CCmdUI* pCmdUI)
{
    EnableForAccount(pCmdUI, m_pTreeView, Idle<kMessages>);
}

void CMainFrame::OnUpdateRefreshAccountPhotos(CCmdUI* pCmdUI) { EnableForAccount(pCmdUI, m_pTreeView, Idle<kPhotos>); }

void CMainFrame::OnUpdateRefreshAccountContacts(CCmdUI* pCmdUI)
{
    EnableForAccount(pCmdUI, m_pTreeView, Idle<kContacts>);
}

void CMainFrame::OnUpdateRefreshAccountOnlineInfo(CCmdUI* pCmdUI)
{
    EnableForAccount(pCmdUI, m_pTreeView, Idle<kNotes>);
}

void CMainFrame::OnUpdateRefreshAllMessages(CCmdUI* pCmdUI) { EnableAnywhere(pCmdUI, m_pTreeView, Idle<kMessages>); }

void CMainFrame::OnUpdateRefreshAllPhotos(CCmdUI* pCmdUI) { EnableAnywhere(pCmdUI, m_pTreeView, Idle<kPhotos>); }

void CMainFrame::OnUpdateRefreshAllContacts(CCmdUI* pCmdUI) { EnableAnywhere(pCmdUI, m_pTreeView, Idle<kContacts>); }

void CMainFrame::OnUpdateRefreshAllOnlineInfo(CCmdUI* pCmdUI) { EnableAnywhere(pCmdUI, m_pTreeView, Idle<kNotes>); }

// Enabled when any class anywhere has an idle store. Each of the four posted commands checks
// idleness again itself.
void CMainFrame::OnUpdateRefreshAllAccounts(CCmdUI* pCmdUI) { EnableAnywhere(pCmdUI, m_pTreeView, AnyIdle); }
