// Accounts and school classes: logs, start operations, busy state, the class
// array, the class's entry in the account file and teardown.
#include "tests/core/model/ModelTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

using namespace tavrin::test;

namespace {

// Reads the monotonic clock as fractional seconds, so the elapsed-time check below cannot be
// thrown off by changes to the wall clock; for example, tv_sec 12 and tv_nsec 500000000 give 12.5.
double RealSeconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Sets the account and id before CreateStores, so the stores are made for that class, and only
// then puts the class into the account's array. With stores false the class's CreateStores makes
// nothing, as MissingEntryOrStoresAreHandled shows.
CTestSchoolClass* AddClass(CTestAccount& account, const char* id, CallLog* log = nullptr, bool stores = true)
{
    auto* schoolClass = new CTestSchoolClass(log, stores);
    schoolClass->SetAccount(&account);
    schoolClass->SetId(id);
    schoolClass->CreateStores();
    account.AddClass(schoolClass);
    return schoolClass;
}

} // namespace

TEST(AccountLog, KeepsTheNewest256LinesAndPostsOneEventEach)
{
    NotifyWindow window;
    CTestAccount account;
    account.SetNotifyWnd(window.Handle());
    for (int i = 1; i <= 257; ++i) {
        CString line;
        line.Format("line %d", i);
        account.Log(line);
    }
    EXPECT_EQ(256, account.GetLogCount());
    CString first = account.GetLogLine(0);
    ASSERT_EQ(10 + 6, first.GetLength());  // "[HH:MM:SS]" then the text, no space
    EXPECT_EQ('[', first[0]);
    EXPECT_EQ(']', first[9]);
    EXPECT_STREQ("line 2", first.Mid(10));
    EXPECT_STREQ("line 257", account.GetLogLine(255).Mid(10));
    EXPECT_STREQ("", account.GetLogLine(256));
    window.Pump();
    auto messages = window.Events();
    ASSERT_EQ(257u, messages.size());
    for (const auto& m : messages) {
        EXPECT_EQ(static_cast<UINT>(WM_ACCOUNT_EVENT), m.message);
        EXPECT_EQ(0u, m.code);
        EXPECT_EQ(reinterpret_cast<LPARAM>(&account), m.lParam);
        EXPECT_FALSE(m.sent);
    }
}

// The class keeps its own 256-line log but posts WM_CLASS_EVENT to the account's window, with the
// class as lParam. An index of -1 reads as empty, the same as one past the end.
TEST(ClassLog, KeepsTheNewest256LinesAndPostsToTheAccountWindow)
{
    NotifyWindow window;
    CTestAccount account;
    account.SetNotifyWnd(window.Handle());
    CTestSchoolClass* schoolClass = AddClass(account, "c1", nullptr, false);
    for (int i = 1; i <= 257; ++i)
        schoolClass->Log("[留言]开始更新...");
    EXPECT_EQ(256, schoolClass->GetLogCount());
    EXPECT_STREQ("[留言]开始更新...", schoolClass->GetLogLine(255).Mid(10));
    EXPECT_STREQ("", schoolClass->GetLogLine(-1));
    window.Pump();
    EXPECT_EQ(257, window.Count(WM_CLASS_EVENT, 0));
    EXPECT_EQ(reinterpret_cast<LPARAM>(schoolClass), window.Events().back().lParam);

    CTestSchoolClass orphan;  // no account: logs without posting
    orphan.Log("x");
    EXPECT_EQ(1, orphan.GetLogCount());
}

// A new account starts unlocked and idle, with no cookie, no window and no classes, and its cookie
// time starts at a fixed value. The second half checks that the plain CAccount base answers every
// provider operation with zero, null, empty or false.
TEST(Account, FreshAccountDefaults)
{
    CTestAccount account;
    EXPECT_EQ(CTime(2004, 11, 8, 0, 0, 0), account.GetCookieTime());
    EXPECT_STREQ("", account.GetCookie());
    EXPECT_FALSE(account.IsLocked());
    EXPECT_FALSE(account.IsAccessEnabled());
    EXPECT_EQ(nullptr, account.GetNotifyWnd());
    EXPECT_FALSE(account.IsBusy());
    EXPECT_EQ(0, account.GetClassCount());
    account.SetUserNameAndPassword("user", "secret");
    EXPECT_STREQ("user", account.GetUserName());
    EXPECT_STREQ("secret", account.GetPassword());

    CAccount plain;  // the base operations do nothing
    EXPECT_EQ(0, plain.Login(nullptr, nullptr));
    EXPECT_EQ(nullptr, plain.CreateClass());
    EXPECT_STREQ("", plain.GetPrivateFeatureName());
    EXPECT_FALSE(plain.HasMessageSubject() || plain.SupportsSmileys() || plain.HasPrivateSubject() ||
                 plain.NeedsVerifyCode(0) || plain.NeedsVerifyCode(1));
}

// Duplicate ids are allowed in the array. FindClass and DeleteClass act on the first match in
// array order, out-of-range indexes give null, and an unknown id deletes nothing. After the first
// "100" is deleted, b moves to index 0 and the second "100" moves to index 1.
TEST(Account, ClassArray)
{
    CallLog log;
    CTestAccount account(&log);
    CTestSchoolClass* a = AddClass(account, "100", &log, false);
    CTestSchoolClass* b = AddClass(account, "200", &log, false);
    AddClass(account, "100", &log, false);
    EXPECT_EQ(3, account.GetClassCount());
    EXPECT_EQ(a, account.GetClassAt(0));
    EXPECT_EQ(nullptr, account.GetClassAt(3));
    EXPECT_EQ(nullptr, account.GetClassAt(-1));
    EXPECT_EQ(a, account.FindClass("100"));
    EXPECT_EQ(nullptr, account.FindClass("1000"));
    account.DeleteClass("999");
    EXPECT_EQ(3, account.GetClassCount());
    account.DeleteClass("100");  // the first match only
    EXPECT_EQ(2, account.GetClassCount());
    EXPECT_EQ(b, account.GetClassAt(0));
    EXPECT_STREQ("100", account.GetClassAt(1)->GetId());
    account.DeleteAllClasses();
    EXPECT_EQ(0, account.GetClassCount());
}

// readProfile blocks, so the first read keeps running and the two later read starts are dropped,
// which leaves calls at 1. The profile update and the class-list update are different operations
// and still start while the read runs. After the release every operation has run once, and a later
// read start runs again.
TEST(Account, StartOperationsPostOnlyWhenNotBusy)
{
    CTestAccount account;
    account.readProfile.block = true;
    account.StartReadProfile(0);
    account.readProfile.entered.Wait();
    EXPECT_TRUE(account.IsReadingProfile());
    EXPECT_TRUE(account.IsBusy());
    account.StartReadProfile(0);
    account.StartReadProfile(0);

    CByteArray form;
    form.Add('a');
    form.Add('=');
    form.Add('1');
    account.StartUpdateProfile(form, 0);
    // lastForm still holds a=1 after the caller's array is cleared, which shows the task works
    // from its own copy.
    form.RemoveAll();  // the task owns a copy
    account.updateProfile.entered.Wait();
    account.StartUpdateClassList(0);
    account.classList.entered.Wait();

    account.readProfile.release.Open();
    ASSERT_TRUE(WaitUntil([&] { return !account.IsBusy(); }));
    EXPECT_EQ(1, account.readProfile.calls.load());
    EXPECT_EQ(1, account.updateProfile.calls.load());
    EXPECT_EQ(1, account.classList.calls.load());
    EXPECT_EQ((std::vector<BYTE>{'a', '=', '1'}), account.lastForm);

    account.StartReadProfile(0);
    ASSERT_TRUE(WaitUntil([&] { return account.readProfile.calls.load() == 2 && !account.IsBusy(); }));
}

// A blocked contact-store update in one class makes that class and the account busy, while the
// other class stays idle and none of the account's own operation flags are set. In the second
// half, a second class-info start made while the first is blocked is dropped: calls stays at 1 and
// the account stays busy until the release.
TEST(Account, BusyPassesUpFromStoresAndClasses)
{
    CTestAccount account;
    CTestSchoolClass* idle = AddClass(account, "1");
    CTestSchoolClass* working = AddClass(account, "2");
    auto* contacts = static_cast<CTestContactStore*>(working->GetContactStore());
    contacts->update.block = true;
    CStringArray ids;
    contacts->StartUpdate(ids, 0);
    contacts->update.entered.Wait();
    EXPECT_FALSE(idle->IsBusy());
    EXPECT_TRUE(working->IsBusy());
    EXPECT_TRUE(account.IsBusy());
    EXPECT_FALSE(account.IsUpdatingClassList() || account.IsReadingProfile() || account.IsUpdatingProfile());
    contacts->update.release.Open();
    ASSERT_TRUE(WaitUntil([&] { return !account.IsBusy(); }));

    working->classInfo.block = true;
    working->StartUpdateClassInfo(0);
    working->classInfo.entered.Wait();
    working->StartUpdateClassInfo(0);
    EXPECT_TRUE(account.IsBusy());
    working->classInfo.release.Open();
    ASSERT_TRUE(WaitUntil([&] { return !account.IsBusy(); }));
    EXPECT_EQ(1, working->classInfo.calls.load());
}

// Class a has three private items and only the first is read, which leaves 2 unread; its one new
// message item counts as unread. The storeless class adds 0 to every sum and is never busy.
TEST(Account, UnreadCountsSumOverClasses)
{
    CTestAccount account;
    CTestSchoolClass* a = AddClass(account, "1");
    AddClass(account, "2", nullptr, false);
    for (int i = 0; i < 3; ++i) {
        auto* item = new CPrivateItem;
        item->m_read = i == 0;
        a->GetPrivateStore()->AddItem(item);
    }
    a->GetMessageStore()->AddItem(new CMessageItem);
    EXPECT_EQ(2, account.GetUnreadPrivateCount());
    EXPECT_EQ(1, account.GetUnreadMessageCount());
    EXPECT_EQ(0, account.GetUnreadPictureCount());
    EXPECT_EQ(0, account.GetClassAt(1)->GetUnreadPictureCount());
    EXPECT_FALSE(account.GetClassAt(1)->IsBusy());
}

// The exact vector shows that a class deletes its four stores in the order private, picture,
// message, contact.
TEST(SchoolClass, DeletesStoresInOrder)
{
    CallLog log;
    CTestAccount account(&log);
    AddClass(account, "1", &log);
    account.DeleteClass("1");
    EXPECT_EQ((std::vector<std::string>{"delete private", "delete picture", "delete message", "delete contact"}),
              log.Entries());
}

// A walk over the classes holds a class while it works on it: a teardown on
// another thread (a class-list update retiring it) keeps the stores until
// the walk lets go; one on the walk's own thread cannot wait for itself and
// goes on.
TEST(SchoolClass, TeardownKeepsTheStoresForTheHoldsOfOtherThreads)
{
    // Runs both cases. HoldClass succeeds only while the account still has the class; after
    // ExchangeClasses with an empty array a new hold fails, but the earlier hold stays in force.
    // Teardown on another thread waits for that hold, while teardown on the holding thread returns
    // at once. In both cases the message store is deleted exactly once by the time LetGo has
    // returned and any waiting thread has been joined, and the test then deletes the class itself.
    for (const bool otherThread : {true, false}) {
        SCOPED_TRACE(otherThread ? "torn down on another thread" : "torn down on the holding thread");
        CallLog log;
        CTestAccount account(&log);
        CTestSchoolClass* schoolClass = AddClass(account, "1", &log);
        ASSERT_TRUE(account.HoldClass(schoolClass));
        CArray<CSchoolClass*, CSchoolClass*> none;
        account.ExchangeClasses(none);
        EXPECT_FALSE(account.HoldClass(schoolClass)) << "a class the account no longer has is not held";
        std::atomic<bool> done{false};
        std::thread other;
        if (otherThread) {
            other = std::thread([&] {
                schoolClass->TearDown();
                done = true;
            });
            // The 300 ms pause gives the teardown thread time to reach its wait, so the checks
            // that follow see the class closing while its stores are still in place.
            usleep(300000);
            EXPECT_FALSE(done.load()) << "the stores went under the walk";
            EXPECT_EQ(0, log.Count("delete message"));
            EXPECT_NE(nullptr, schoolClass->GetMessageStore());
            EXPECT_TRUE(schoolClass->IsClosing());
        } else {
            schoolClass->TearDown();
            done = true;
        }
        schoolClass->LetGo();
        if (other.joinable())
            other.join();
        EXPECT_TRUE(done.load());
        EXPECT_EQ(1, log.Count("delete message"));
        EXPECT_EQ(nullptr, schoolClass->GetMessageStore());
        delete schoolClass;
    }
}

// The contact update sends one request, with a retry count of 1, to a local server that accepts
// the connection. Close followed by delete must finish within 10 s, which shows that closing the
// account ends the pending request. requestResult is no longer -1, so Request did return, and the
// contact store is deleted once.
TEST(Account, DestructorAbortsAStalledRequestQuickly)
{
    StalledServer server;
    CallLog log;
    auto* account = new CTestAccount(&log);
    CTestSchoolClass* schoolClass = AddClass(*account, "1", &log);
    auto* contacts = static_cast<CTestContactStore*>(schoolClass->GetContactStore());
    std::atomic<int> requestResult{-1};
    contacts->onUpdate = [&](CTestContactStore* store) {
        CByteArray reply;
        CString url;
        url.Format("http://127.0.0.1:%d/stall", server.Port());
        store->PrepareHttpClient(store->Connection());
        store->Connection()->SetRetryCount(1);
        requestResult = store->Connection()->Request(url, "", reply, "") ? 1 : 0;
    };
    CStringArray ids;
    contacts->StartUpdate(ids, 0);
    server.accepted.Wait();
    EXPECT_TRUE(account->IsBusy());

    double start = RealSeconds();
    account->Close();
    delete account;
    EXPECT_LT(RealSeconds() - start, 10.0);  // the socket time-out is 30 s
    EXPECT_NE(-1, requestResult.load());
    EXPECT_EQ(1, log.Count("delete contact"));
}

// After Close, every start is refused, whether on the account, the class or a store: nothing
// becomes busy and both call counters stay at 0.
TEST(Account, ClosingRefusesNewWork)
{
    CTestAccount account;
    CTestSchoolClass* schoolClass = AddClass(account, "1");
    account.Close();
    account.StartReadProfile(0);
    schoolClass->StartUpdateClassInfo(0);
    CStringArray ids;
    schoolClass->GetContactStore()->StartUpdate(ids, 0);
    EXPECT_FALSE(account.IsBusy());
    EXPECT_EQ(0, account.readProfile.calls.load());
    EXPECT_EQ(0, schoolClass->classInfo.calls.load());
}

// The class-list task rebuilds the array on the worker, replacing "old" with "a" and "b" by the
// same steps AddClass uses. Each new class logs one line, which posts one WM_CLASS_EVENT to the
// account's window, so two events arrive.
TEST(Account, ClassListRebuildOnAWorker)
{
    NotifyWindow window;
    CTestAccount account;
    account.SetNotifyWnd(window.Handle());
    AddClass(account, "old");
    account.onClassList = [](CTestAccount* self) {
        self->DeleteAllClasses();
        for (const char* id : {"a", "b"}) {
            CSchoolClass* c = self->CreateClass();
            c->SetAccount(self);
            c->SetId(id);
            c->CreateStores();
            self->AddClass(c);
            c->Log("new");
        }
    };
    account.StartUpdateClassList(0);
    ASSERT_TRUE(WaitUntil([&] { return account.classList.calls.load() == 1 && !account.IsBusy(); }));
    EXPECT_EQ(2, account.GetClassCount());
    EXPECT_EQ(nullptr, account.FindClass("old"));
    window.Pump();
    EXPECT_EQ(2, window.Count(WM_CLASS_EVENT, 0));
}

// Writes an account file with two class entries and a global section, and points the account's
// data folder at the temp dir, so that LoadFromAccountFile in each test reads this file.
class AccountFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir.Write("tavrin.xml",
                    "<account>\n"
                    "\t<class id=\"11\">\n\t\t<school_name>一中</school_name>\n\t\t<school_id>s1</school_id>\n"
                    "\t\t<name>高三(2)班</name>\n\t\t<custo_name></custo_name>\n"
                    "\t\t<message_auth_code>abcd</message_auth_code>\n"
                    "\t\t<picture_auth_code>wxyz</picture_auth_code>\n\t</class>\n"
                    "\t<class id=\"a&nbsp;b\">\n\t\t<name>n</name>\n\t\t<custo_name>mine</custo_name>\n\t</class>\n"
                    "\t<global>\n\t\t<provider>5460(电信用户)</provider>\n\t</global>\n"
                    "</account>\n");
        m_account.SetDataFolder(m_dir.Path().string().c_str());
    }

    TempDir m_dir;
    CTestAccount m_account;
};

// A matching entry makes LoadFromAccountFile return 1 and fills the school name, school id and
// class name. The two auth codes go to the message and picture stores, while the auth key stays
// empty.
TEST_F(AccountFileTest, ClassEntryFillsIdentityAndCodes)
{
    CTestSchoolClass schoolClass;
    schoolClass.SetAccount(&m_account);
    schoolClass.SetId("11");
    ASSERT_EQ(1, schoolClass.LoadFromAccountFile());
    EXPECT_STREQ("一中", schoolClass.GetSchoolName());
    EXPECT_STREQ("s1", schoolClass.GetSchoolId());
    EXPECT_STREQ("高三(2)班", schoolClass.GetName());
    EXPECT_STREQ("高三(2)班", schoolClass.GetCustoName());  // empty display name: the name
    ASSERT_NE(nullptr, schoolClass.GetMessageStore());
    EXPECT_STREQ("abcd", schoolClass.GetMessageStore()->GetAuthCode(""));
    EXPECT_STREQ("wxyz", schoolClass.GetPictureStore()->GetAuthCode(""));
    EXPECT_STREQ("", schoolClass.GetMessageStore()->GetAuthKey(""));
}

// The id "a b" matches the attribute written as "a&nbsp;b", so the id is escaped the same way
// before it is compared.
TEST_F(AccountFileTest, ClassIdsAreMatchedEscaped)
{
    CTestSchoolClass schoolClass;
    schoolClass.SetAccount(&m_account);
    schoolClass.SetId("a b");
    ASSERT_EQ(1, schoolClass.LoadFromAccountFile());
    EXPECT_STREQ("mine", schoolClass.GetCustoName());
}

// Covers three outcomes: an id with no entry gives 0; an entry found for a class without stores
// still gives 1 but creates no store; and a data folder that has no account file gives 0.
TEST_F(AccountFileTest, MissingEntryOrStoresAreHandled)
{
    CTestSchoolClass missing;
    missing.SetAccount(&m_account);
    missing.SetId("12");
    EXPECT_EQ(0, missing.LoadFromAccountFile());

    // A provider whose CreateStores made nothing: the codes are not handed out.
    CTestSchoolClass storeless(nullptr, false);
    storeless.SetAccount(&m_account);
    storeless.SetId("11");
    EXPECT_EQ(1, storeless.LoadFromAccountFile());
    EXPECT_EQ(nullptr, storeless.GetMessageStore());

    CTestAccount elsewhere;
    elsewhere.SetDataFolder((m_dir.Path() / "none").string().c_str());
    CTestSchoolClass lost;
    lost.SetAccount(&elsewhere);
    lost.SetId("11");
    EXPECT_EQ(0, lost.LoadFromAccountFile());
}
