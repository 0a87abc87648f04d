// The frame's side of the background work over a real frame built headless:
// every account and class event code under the visible and current
// conditions, the list titles they set, the popup texts, events and popup
// clicks for a class or account that is gone, and the return from the tray.
#include "tests/app/AppTestSupport.h"

#include "app/ItemListRules.h"
#include "app/MiscView.h"
#include "app/MsgDispView.h"
#include "app/MsgListView.h"
#include "app/NewInfoText.h"
#include "app/TaskbarNotifier.h"
#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/ModelEvents.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "res/resource.h"
#include "platform/base/Clock.h"
#include "platform/win/MessageBox.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace tavrin;
using namespace tavrin::app;

namespace {

// These store subclasses give the tests write access to the store's protected counters and flags;
// each destructor closes its store.
class CEvMessages : public CMessageStore {
public:
    ~CEvMessages() override { Close(); }
    void SetNew(int messages, int replies)
    {
        m_newMessageCount = messages;
        m_newReplyCount = replies;
    }
    // While this flag is set, the message tab title carries "[更新中...]", as the expected titles
    // below show.
    void SetUpdating(bool on) { m_updateBusy = on ? 1 : 0; }
};

class CEvPictures : public CPictureStore {
public:
    ~CEvPictures() override { Close(); }
    void SetNew(int pictures, int comments)
    {
        m_newPictureCount = pictures;
        m_newCommentCount = comments;
    }
};

class CEvContacts : public CContactStore {
public:
    ~CEvContacts() override { Close(); }
};

class CEvNotes : public CPrivateStore {
public:
    ~CEvNotes() override { Close(); }
    void SetNew(int notes) { m_newNoteCount = notes; }
};

class CEvClass : public CSchoolClass {
public:
    ~CEvClass() override { Close(); }
    // The class's stores are replaced by the test subclasses, and typed pointers are kept so the
    // tests can set counters without casts.
    void CreateStores() override
    {
        m_messageStore = messages = new CEvMessages;
        m_pictureStore = pictures = new CEvPictures;
        m_contactStore = new CEvContacts;
        m_privateStore = notes = new CEvNotes;
        // Each of the four stores is pointed back at this class.
        for (CClassStore* store : {static_cast<CClassStore*>(m_messageStore),
                                   static_cast<CClassStore*>(m_pictureStore),
                                   static_cast<CClassStore*>(m_contactStore),
                                   static_cast<CClassStore*>(m_privateStore)})
            store->SetSchoolClass(this);
    }
    CEvMessages* messages = nullptr;
    CEvPictures* pictures = nullptr;
    CEvNotes* notes = nullptr;
};

class CEvAccount : public CAccount {
public:
    ~CEvAccount() override { Close(); }
    // This name is the one the note popup uses, as in "[高三(2)班]有4条新悄悄话".
    CString GetPrivateFeatureName() override { return "悄悄话"; }
};

template <class Item>
void AddItems(CClassStore* store, int count, int unread)
{
    for (int i = 0; i < count; ++i) {
        auto* item = new Item;
        item->m_custoId.Format("%d", store->GetItemCount() + 1);
        item->m_id = item->m_custoId;
        // The first unread items are unread and the rest are read; count 2 with unread 1 gives
        // item "1" unread and item "2" read.
        item->m_read = i < unread ? 0 : 1;
        store->AddItem(item);
    }
}

class BackgroundEventsTest : public test::FrameFixture {
protected:
    // Time comes from a manual clock that starts at 1000000 and moves only through Wait, so popup
    // timing and tray icon animation are deterministic.
    clock::ManualScope m_clock{1000000};
    CEvAccount* m_account = nullptr;
    CEvClass* m_class = nullptr;
    CEvClass* m_other = nullptr;

    void SetUp() override
    {
        FrameFixture::SetUp();
        // No timed pass here: its starts would reset the counts the tests set.
        SetConfig(CFG_UPDATE_AFTER_STARTUP, "0");
        // A queued No answers the first-account question that the tree asks once the queue runs,
        // and the box's record is then dropped.
        win::QueueMessageBoxAnswer(IDNO);
        Pump();
        win::TakeMessageBoxLog();
        m_account = new CEvAccount;
        m_account->SetUserNameAndPassword("events", "pw");
        m_account->SetDataFolder(AppDir() + "\\accounts\\events");
        // On success the account list owns the account; its classes are freed when the list
        // removes it.
        ASSERT_TRUE(Tree().GetAccountList().Add(m_account));
        m_class = MakeClass("c1", "高三(2)班");
        m_other = MakeClass("c2", "初一(1)班");
        // Messages 1 of 2 unread, the update running; a photo unread; three
        // contacts; no notes.
        AddItems<CMessageItem>(m_class->messages, 2, 1);
        m_class->messages->SetUpdating(true);
        AddItems<CPictureItem>(m_class->pictures, 1, 1);
        AddItems<CContactItem>(m_class->GetContactStore(), 3, 0);
        // The tree is rebuilt so that both classes, which were added after the account was listed,
        // appear in it.
        Tree().RebuildTree();
        m_class->Log("一行");
        m_account->Log("帐号一行");
        Pump();
    }
    void TearDown() override
    {
        // The flag set by hand: the store's close waits for it.
        if (m_class)
            m_class->messages->SetUpdating(false);
        win::ClearMessageBoxAnswers();
        FrameFixture::TearDown();
    }

    CEvClass* MakeClass(const char* id, const char* name)
    {
        auto* schoolClass = new CEvClass;
        schoolClass->SetAccount(m_account);
        schoolClass->SetId(id);
        schoolClass->SetName(name);
        schoolClass->SetCustoName(name);
        schoolClass->CreateStores();
        m_account->AddClass(schoolClass);
        return schoolClass;
    }

    CMsgListView& Lists() { return *m_frame->m_pListView; }
    // cchTextMax counts characters, which here equals the buffer size in bytes.
    std::string TabText(int page)
    {
        char text[256] = {};
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        Lists().m_wndTab.GetItem(page, &item);
        return text;
    }
    std::vector<std::string> Titles() { return {TabText(0), TabText(1), TabText(2), TabText(3)}; }
    // Every title "x", every list 99 rows and the log empty, so that a
    // refresh shows.
    void Stale()
    {
        // A tab title still "x" or a list still at 99 rows afterwards means the event left that
        // page untouched.
        for (int page = 0; page < kListPageCount; ++page) {
            Lists().m_wndTab.SetTabText(page, "x");
            Lists().GetList(page).SetItemCountEx(99, 0);
        }
        m_frame->m_pMiscView->m_wndLog.DeleteAllItems();
    }
    void ClassEvent(int code, CSchoolClass* schoolClass)
    {
        // The message is sent rather than posted, so its effects are in place when the call
        // returns.
        m_frame->SendMessage(WM_CLASS_EVENT, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(schoolClass));
    }
    void AccountEvent(int code, CAccount* account)
    {
        m_frame->SendMessage(WM_ACCOUNT_EVENT, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(account));
    }
    std::vector<std::string> PopupTexts()
    {
        std::vector<std::string> texts;
        // A popup that has finished its animation and is hidden reads as "-".
        for (CTaskbarNotifier* notifier : m_frame->m_arrNotifiers)
            texts.push_back(notifier->GetAnimState() == CTaskbarNotifier::kHidden ? "-"
                                                                                   : notifier->GetText().GetString());
        return texts;
    }
    void SetVisible(bool visible) { m_frame->ShowWindow(visible ? SW_SHOW : SW_HIDE); }
    void Wait(int ms)
    {
        // Time moves in 10 ms steps, with the queue pumped at each, so Wait(25) advances 30 ms.
        for (int passed = 0; passed < ms; passed += 10) {
            clock::Advance(10);
            Pump();
        }
    }
};

TEST(NewInfoText, CountsAndNames)
{
    struct Case {
        const char* what;
        CString text;
        const char* expected;
    };
    // Each case pairs a label, the text built and the text expected; a zero count leaves out its
    // part and its comma, and all-zero counts give an empty text.
    const Case cases[] = {
        {"messages and replies", MessagePopupText("高三(2)班", 3, 1), "[高三(2)班]有3条新留言,1条新回复"},
        {"messages only", MessagePopupText("高三(2)班", 3, 0), "[高三(2)班]有3条新留言"},
        {"replies only, no comma", MessagePopupText("高三(2)班", 0, 2), "[高三(2)班]有2条新回复"},
        {"nothing new", MessagePopupText("高三(2)班", 0, 0), ""},
        {"tags of the name go", MessagePopupText("<b>高三</b>(2)班", 1, 0), "[高三(2)班]有1条新留言"},
        {"photos and comments", PicturePopupText("一班", 2, 5), "[一班]有2张新照片,5条新评论"},
        {"comments only", PicturePopupText("一班", 0, 5), "[一班]有5条新评论"},
        {"no photos", PicturePopupText("一班", 0, 0), ""},
        {"notes with the feature name", NotePopupText("一班", 4, "悄悄话"), "[一班]有4条新悄悄话"},
        {"no notes", NotePopupText("一班", 0, "悄悄话"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.text.GetString()), c.expected) << c.what;
}

// The titles and rows each class code leaves, for the selected class with the
// frame shown, with the frame hidden, and for another class.
TEST_F(BackgroundEventsTest, ClassEventsRefreshOnlyWhatTheirConditionsAllow)
{
    SetConfig(CFG_UPDATE_NEW_INFO_POPUP, "0");
    // kShown and kHidden send the event for the selected class with the frame shown or hidden;
    // kOther sends it for the unselected class with the frame shown.
    enum Cond { kShown, kHidden, kOther };
    const std::vector<std::string> all = {"留言(1/2)[更新中...]", "照片(1/1)", "通讯录(3)", "悄悄话(0/0)"};
    const std::vector<std::string> none = {"x", "x", "x", "x"};
    // For example, only(3) gives {"x","x","x","悄悄话(0/0)"}.
    auto only = [&](int page) {
        std::vector<std::string> titles = none;
        titles[static_cast<size_t>(page)] = all[static_cast<size_t>(page)];
        return titles;
    };
    struct Case {
        int code;
        Cond cond;
        std::vector<std::string> titles;
        int messageRows; // rows of the message list afterwards
        int logLines;
    };
    const std::vector<std::string> paging = {"留言(0/0)[更新中...]", "照片(1/1)", "通讯录(3)", "悄悄话(0/0)"};
    const std::vector<std::string> refreshedButPhotos = {"留言(1/2)[更新中...]", "x", "通讯录(3)", "悄悄话(0/0)"};
    // Each case gives the event code, the condition, the expected four titles, the message list
    // rows and the log lines.
    const Case cases[] = {
        {0, kShown, none, 99, 1},     {0, kHidden, none, 99, 0},   {0, kOther, none, 99, 0},
        {1, kShown, none, 99, 0},     {2, kShown, only(3), 99, 0}, {2, kHidden, only(3), 99, 0},
        {2, kOther, none, 99, 0},     {3, kHidden, only(2), 99, 0}, {4, kHidden, only(0), 99, 0},
        {4, kOther, none, 99, 0},     {5, kShown, all, 2, 0},      {5, kHidden, none, 99, 0},
        {5, kOther, none, 99, 0},     {6, kShown, all, 2, 0},      {8, kShown, all, 2, 0},
        {7, kHidden, only(1), 99, 0}, {12, kShown, all, 2, 0},
        {12, kHidden, none, 99, 0},   {13, kShown, none, 99, 0},   {17, kShown, paging, 0, 0},
        {17, kHidden, none, 99, 0},   {17, kOther, none, 99, 0},   {18, kShown, refreshedButPhotos, 2, 0},
        {21, kShown, all, 2, 0},      {21, kHidden, none, 99, 0},  {21, kOther, none, 99, 0},
        {22, kShown, all, 2, 0},      {23, kShown, all, 2, 0},     {24, kShown, all, 2, 0},
        {25, kHidden, only(3), 99, 0}, {26, kHidden, only(2), 99, 0}, {27, kHidden, only(0), 99, 0},
        {28, kHidden, only(1), 99, 0}, {28, kOther, none, 99, 0},  {29, kShown, none, 99, 0},
    };
    Tree().SelectClass(m_class);
    Pump();
    for (const Case& c : cases) {
        // Visibility is set before the stale state so the show or hide cannot refresh the lists
        // after Stale.
        SetVisible(c.cond != kHidden);
        Stale();
        ClassEvent(c.code, c.cond == kOther ? m_other : m_class);
        EXPECT_EQ(Titles(), c.titles) << "code " << c.code << " condition " << c.cond;
        EXPECT_EQ(Lists().GetList(kMessagePage).GetItemCount(), c.messageRows) << "code " << c.code;
        EXPECT_EQ(m_frame->m_pMiscView->m_wndLog.GetItemCount(), c.logLines) << "code " << c.code;
    }
    // Popups are turned off at the start of the test, so no event may create a notifier.
    EXPECT_TRUE(m_frame->m_arrNotifiers.empty());
}

// Whichever class an update or a delete changed, shown or not, its bold
// state in the tree follows at once.
TEST_F(BackgroundEventsTest, TheEndOfAnUpdateBoldsTheTreeForAnyClass)
{
    struct Case {
        int code;
        std::function<void(CEvClass*)> add;
        std::function<void(CEvClass*)> read;
    };
    auto readAll = [](CClassStore* store) {
        CClassStore::ItemsLock lock = store->LockItems();
        for (int i = 0; i < store->GetItemCount(); ++i)
            store->GetItem(i)->m_read = 1;
    };
    // Each case gives a code, a way to add unread items to a class and a way to mark them read, so
    // that both directions of the bold state are checked.
    const Case cases[] = {
        {4, [](CEvClass* c) { AddItems<CMessageItem>(c->messages, 1, 1); }, [&](CEvClass* c) { readAll(c->messages); }},
        {21, [](CEvClass* c) { AddItems<CMessageItem>(c->messages, 1, 1); }, [&](CEvClass* c) { readAll(c->messages); }},
        {7, [](CEvClass* c) { AddItems<CPictureItem>(c->pictures, 3, 3); }, [&](CEvClass* c) { readAll(c->pictures); }},
        {22, [](CEvClass* c) { AddItems<CPictureItem>(c->pictures, 1, 1); }, [&](CEvClass* c) { readAll(c->pictures); }},
        {2, [](CEvClass* c) { AddItems<CPrivateItem>(c->notes, 1, 1); }, [&](CEvClass* c) { readAll(c->notes); }},
        {24, [](CEvClass* c) { AddItems<CPrivateItem>(c->notes, 1, 1); }, [&](CEvClass* c) { readAll(c->notes); }},
    };
    for (bool visible : {true, false}) {
        SetVisible(visible);
        Tree().SelectClass(m_class);
        Pump();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            // The unselected class is used, so the check covers a class whose lists are not shown.
            c.add(m_other);
            ClassEvent(c.code, m_other);
            // "[8]" is the class's image in the outline and "*" marks it bold.
            EXPECT_NE(Outline().find("初一(1)班[8]*"), std::string::npos) << Outline();
            // Read elsewhere (a delete, another run): the next event clears it.
            c.read(m_other);
            ClassEvent(c.code, m_other);
            EXPECT_EQ(Outline().find("初一(1)班[8]*"), std::string::npos) << Outline();
        }
    }
}

TEST_F(BackgroundEventsTest, AccountEvents)
{
    SetVisible(false);
    // 0: the log of the selection, also with the frame hidden.
    Tree().SelectAccount(m_account);
    Pump();
    m_frame->m_pMiscView->m_wndLog.DeleteAllItems();
    AccountEvent(0, m_account);
    EXPECT_EQ(m_frame->m_pMiscView->m_wndLog.GetItemCount(), 1);

    // 1: the tree is built again from the list (the new class shows) and the
    // account selected.
    MakeClass("c3", "新班");
    Tree().SelectClass(m_class);
    Pump();
    AccountEvent(1, m_account);
    EXPECT_NE(Outline().find("新班[8]"), std::string::npos) << Outline();
    EXPECT_EQ(Tree().GetCurrentAccount(), m_account);

    // 2 and 4 show the profile page of the current account; 2 selects the
    // account first when another item is selected, 4 then does nothing.
    m_dir.Write("accounts/events/profile.htm", "<html>profile</html>");
    Tree().SelectClass(m_class);
    Pump();
    AccountEvent(4, m_account);
    EXPECT_EQ(Tree().GetCurrentClass(), m_class);
    AccountEvent(3, m_account);
    EXPECT_EQ(Tree().GetCurrentClass(), m_class);
    AccountEvent(2, m_account);
    EXPECT_EQ(Tree().GetCurrentAccount(), m_account);
    // An empty page is loaded first, so the check below can see that event 4 loads the profile
    // page.
    m_frame->m_pDispView->ShowPage(AppDir() + "\\styles\\common\\empty.htm");
    AccountEvent(4, m_account);
    const std::string shown = m_frame->m_pDispView->GetLocationURL().GetString();
    EXPECT_NE(shown.find("profile.htm"), std::string::npos) << shown;
    AccountEvent(7, m_account); // unknown: nothing
}

TEST_F(BackgroundEventsTest, PopupsForNewInformation)
{
    SetVisible(true);
    struct Case {
        int code;
        std::function<void()> counts;
        const char* text; // "" for none
        int tab;
    };
    // Each case gives the code, the counts to set, the popup text expected and the tab the popup
    // should open.
    const Case cases[] = {
        {4, [&] { m_class->messages->SetNew(3, 1); }, "[高三(2)班]有3条新留言,1条新回复", 0},
        {4, [&] { m_class->messages->SetNew(0, 0); }, "", 0},
        {7, [&] { m_class->pictures->SetNew(0, 2); }, "[高三(2)班]有2条新评论", 1},
        {2, [&] { m_class->notes->SetNew(4); }, "[高三(2)班]有4条新悄悄话", 3},
        {2, [&] { m_class->notes->SetNew(0); }, "", 3},
        {3, [] {}, "", 2},
    };
    for (const Case& c : cases) {
        c.counts();
        // Earlier popups are removed, so the size check counts only the one this event creates.
        m_frame->DestroyNotifiers();
        ClassEvent(c.code, m_class);
        if (!*c.text) {
            EXPECT_TRUE(m_frame->m_arrNotifiers.empty()) << "code " << c.code;
            continue;
        }
        ASSERT_EQ(m_frame->m_arrNotifiers.size(), 1u) << "code " << c.code;
        CTaskbarNotifier* popup = m_frame->m_arrNotifiers[0];
        EXPECT_EQ(std::string(popup->GetText().GetString()), c.text);
        EXPECT_EQ(popup->m_nTab, c.tab);
        EXPECT_EQ(popup->m_pClass, m_class);
        EXPECT_EQ(popup->GetAnimState(), CTaskbarNotifier::kAppearing);
        // The popup's skin size is fixed at 180 by 117.
        EXPECT_EQ(popup->GetSkinSize(), CSize(180, 117));
    }
}

TEST_F(BackgroundEventsTest, PopupsStackWhileShownAndAreReusedOnceHidden)
{
    SetVisible(true);
    m_class->messages->SetNew(3, 1);
    ClassEvent(4, m_class);
    m_other->messages->SetNew(1, 0);
    ClassEvent(4, m_other);
    ASSERT_EQ(m_frame->m_arrNotifiers.size(), 2u);
    // Two popups out at once get stack positions 0 and 1.
    EXPECT_EQ(m_frame->m_arrNotifiers[0]->m_nStackIndex, 0);
    EXPECT_EQ(m_frame->m_arrNotifiers[1]->m_nStackIndex, 1);
    EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"[高三(2)班]有3条新留言,1条新回复", "[初一(1)班]有1条新留言"}));
    // Out, stayed, back in: both free again.
    Wait(1000 + 5000 + 1000);
    // Wait(7000) runs 700 steps of 10 ms through appearing, staying and disappearing, so both
    // popups end hidden.
    EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"-", "-"}));
    ClassEvent(4, m_other);
    EXPECT_EQ(m_frame->m_arrNotifiers.size(), 2u);
    // The first free popup is reused for the new event, so no third notifier is created.
    EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"[初一(1)班]有1条新留言", "-"}));
    EXPECT_EQ(m_frame->m_arrNotifiers[0]->m_pClass, m_other);
}

// Key 25 "0" shows no popup; the tray icon animates while the frame is
// hidden, for every tab but the contacts.
TEST_F(BackgroundEventsTest, TheTrayIconAnimatesForNewInformationWhileTheFrameIsHidden)
{
    m_frame->m_wndTrayIcon.ShowIcon();
    // The icon is sampled three times, 500 ms apart; any change between samples counts as
    // animation.
    auto animates = [&] {
        std::vector<HICON> seen;
        for (int i = 0; i < 3; ++i) {
            Wait(500);
            seen.push_back(m_frame->m_wndTrayIcon.GetIcon());
        }
        return seen[0] != seen[1] || seen[1] != seen[2];
    };
    struct Case {
        const char* key25;
        bool visible;
        int code;
        bool popup;
        bool animates;
    };
    const Case cases[] = {
        {"1", true, 4, true, false}, {"1", false, 4, true, true}, {"0", false, 4, false, true},
        {"0", false, 7, false, true}, {"0", false, 2, false, true},
    };
    m_class->messages->SetNew(1, 0);
    m_class->pictures->SetNew(1, 0);
    m_class->notes->SetNew(1);
    // Counts for all three kinds are set once, before the loop, so each case differs only in its
    // key, visibility and code.
    for (const Case& c : cases) {
        SetConfig(CFG_UPDATE_NEW_INFO_POPUP, c.key25);
        SetVisible(c.visible);
        m_frame->DestroyNotifiers();
        // Any animation left from the previous case is stopped, so each case starts from a still
        // icon.
        m_frame->m_wndTrayIcon.StopAnimation();
        ClassEvent(c.code, m_class);
        EXPECT_EQ(!m_frame->m_arrNotifiers.empty(), c.popup) << "code " << c.code << " key " << c.key25;
        EXPECT_EQ(animates(), c.animates) << "code " << c.code << " visible " << c.visible;
    }
    // The return from the tray stops it and shows the normal icon.
    m_frame->SendMessage(WM_COMMAND, ID_SHOW_MAIN_WINDOW, 0);
    // Returning from the tray shows the frame maximized.
    EXPECT_TRUE(m_frame->IsWindowVisible());
    EXPECT_TRUE(m_frame->IsZoomed());
    EXPECT_FALSE(animates());
}

// Deleting a class or removing an account frees it at once while its events
// and popups may still wait; they must be dropped without reading it.
TEST_F(BackgroundEventsTest, EventsAndClicksForAGoneClassOrAccountAreIgnored)
{
    SetVisible(true);
    m_other->messages->SetNew(2, 0);
    ClassEvent(4, m_other);
    ASSERT_EQ(m_frame->m_arrNotifiers.size(), 1u);
    // The pointer is kept only to be passed as a message argument after the class is freed; it is
    // never dereferenced.
    CSchoolClass* gone = m_other;
    m_account->DeleteClass("c2");
    // The member is cleared so that TearDown and later steps never use the freed class.
    m_other = nullptr;
    Tree().RebuildTree();
    Tree().SelectClass(m_class);
    Pump();
    // A freed class: the sanitizer reports any read of it (codes 14 to 16
    // would ask for a code).
    for (int code = 0; code <= kSaveFailedEvent; ++code)
        ClassEvent(code, gone);
    // Events for the freed class create no popup, so the one popup from before remains.
    EXPECT_EQ(m_frame->m_arrNotifiers.size(), 1u);
    // Its popup, still out, is clicked.
    CTaskbarNotifier* popup = m_frame->m_arrNotifiers[0];
    // The click point is in popup client coordinates.
    popup->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(60, 70));
    EXPECT_EQ(popup->GetAnimState(), CTaskbarNotifier::kHidden);
    Pump();
    EXPECT_EQ(Tree().GetCurrentClass(), m_class);
    EXPECT_EQ(Lists().GetCurrentPage(), 0);

    CAccount* removed = m_account;
    // The flag is cleared first because the store's close waits for it, and removing the account
    // closes its classes.
    m_class->messages->SetUpdating(false);
    Tree().GetAccountList().Remove(m_account);
    // Removing the account frees both its classes and itself, so all three members are cleared
    // before TearDown.
    m_account = nullptr;
    m_class = nullptr;
    Tree().RebuildTree();
    Pump();
    for (int code = 0; code <= 4; ++code)
        AccountEvent(code, removed);
    // Events for the removed account must show no message box.
    EXPECT_EQ(win::TakeMessageBoxLog().size(), 0u);
}

// A store that cannot write its file (a file stands where its folder goes):
// the user sees the logged line once in a box, not at every retry; once a
// save succeeds, the next failure is shown again.
TEST_F(BackgroundEventsTest, AFailedSaveIsShownOnceUntilASaveSucceeds)
{
    // The contacts store of the second class is pointed at a folder under the program folder that
    // a plain file named "blocked" will block.
    CClassStore* contacts = m_other->GetContactStore();
    const CString folder = AppDir() + "\\blocked";
    contacts->SetClassFolder(folder);
    contacts->SetXmlFileName("contact.xml");
    contacts->GetXmlFile()->Load(folder + "\\contact.xml", TRUE);
    // The file is written after the load, so the store's folder path is taken by a file when the
    // save runs.
    m_dir.Write("blocked", "in the way");
    win::TakeMessageBoxLog();
    auto fail = [&] {
        EXPECT_FALSE(contacts->SaveDocument());
        Pump();
        return win::TakeMessageBoxLog();
    };
    // The first failure shows one error box captioned "错误" that names the store and the file.
    std::vector<win::MessageBoxRecord> boxes = fail();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "错误");
    EXPECT_NE(boxes[0].text.find("[通讯录]无法保存"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("contact.xml"), std::string::npos) << boxes[0].text;
    EXPECT_TRUE(fail().empty()) << "shown once while the saves keep failing";

    // Once the blocking file is gone the save succeeds, which makes the next failure show a box
    // again.
    std::filesystem::remove(AppPath() / "blocked");
    EXPECT_TRUE(contacts->SaveDocument());
    Pump();
    EXPECT_TRUE(win::TakeMessageBoxLog().empty());
    // The successful save left a folder at that path, so it is removed before the blocking file is
    // written again.
    std::filesystem::remove_all(AppPath() / "blocked");
    m_dir.Write("blocked", "in the way");
    EXPECT_EQ(fail().size(), 1u) << "a new failure after a success is shown again";
    std::filesystem::remove(AppPath() / "blocked");
}

TEST_F(BackgroundEventsTest, AClickOnAPopupSelectsItsClassAndTab)
{
    SetVisible(false);
    m_frame->m_wndTrayIcon.ShowIcon();
    Tree().SelectAccount(m_account);
    Pump();
    // wParam carries the class and lParam the tab; the message is posted, then pumped, the way a
    // popup click delivers it.
    m_frame->PostMessage(WM_SHOW_ITEM, reinterpret_cast<WPARAM>(m_other), 3);
    Pump();
    EXPECT_TRUE(m_frame->IsWindowVisible());
    EXPECT_TRUE(m_frame->IsZoomed());
    EXPECT_EQ(Tree().GetCurrentClass(), m_other);
    EXPECT_EQ(Lists().GetCurrentPage(), 3);
    // The second class has no items, so every title shows zero counts and no update mark.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"留言(0/0)", "照片(0/0)", "通讯录(0)", "悄悄话(0/0)"}));
    // A null class and a tab out of range change nothing.
    m_frame->SendMessage(WM_SHOW_ITEM, 0, 1);
    // The page stays at 3 after a tab number outside the four pages.
    m_frame->SendMessage(WM_SHOW_ITEM, reinterpret_cast<WPARAM>(m_class), 9);
    EXPECT_EQ(Tree().GetCurrentClass(), m_class);
    EXPECT_EQ(Lists().GetCurrentPage(), 3);
}

} // namespace
