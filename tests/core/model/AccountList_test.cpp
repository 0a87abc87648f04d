// The account list on a temporary program folder: loading account folders of
// both providers, skipping broken, unknown and repeated ones, saving at exit.
#include "core/model/AccountList.h"

#include "core/model/AccountFactory.h"
#include "core/model/ProviderNameList.h"
#include "core/services/Config.h"
#include "platform/base/Path.h"
#include "tests/core/model/ModelTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace tavrin::test;

namespace {

// Converts a filesystem path to the CString form that account data folders are compared in.
CString ProgramPath(const fs::path& path)
{
    return tavrin::ProgramPath(path.string());
}

// Stand-ins for the two providers' accounts: no fields of their own.
class CStand5460Account : public CTestAccount {
};
class CStandChinaRenAccount : public CTestAccount {
};

// Each factory returns a new object that the caller, or the list it is added to, then owns.
CAccount* Make5460() { return new CStand5460Account; }
CAccount* MakeChinaRen() { return new CStandChinaRenAccount; }

// The optional class markup goes before <global>, and custo_name repeats the user name.
std::string AccountXml(const std::string& provider, const std::string& user, const std::string& classes = "")
{
    return "<account>\n" + classes + "\t<global>\n\t\t<provider>" + provider + "</provider>\n\t\t<user_name>" + user +
           "</user_name>\n\t\t<custo_name>" + user + "</custo_name>\n\t</global>\n</account>\n";
}

class AccountListTest : public testing::Test {
protected:
    void SetUp() override
    {
        tavrin::SetProgramFolder(ProgramPath(m_program.Path()));
        tavrin::ReloadConfig();
        // Provider names 0 and 1 make the first class, 2 and 3 the second.
        RegisterAccountClass(GetProviderName(0), &Make5460);
        RegisterAccountClass(GetProviderName(1), &Make5460);
        RegisterAccountClass(GetProviderName(2), &MakeChinaRen);
        RegisterAccountClass(GetProviderName(3), &MakeChinaRen);
    }
    void TearDown() override
    {
        // Registering nullptr unregisters each provider, so no factory leaks into later tests.
        for (int i = 0; i < GetProviderCount(); ++i)
            RegisterAccountClass(GetProviderName(i), nullptr);
        tavrin::SetProgramFolder(CString());
        tavrin::ReloadConfig();
    }

    void WriteAccount(const std::string& folder, const std::string& xml)
    {
        m_program.Write("accounts/" + folder + "/tavrin.xml", xml);
    }

    fs::path Accounts() const { return m_program.Path() / "accounts"; }

    TempDir m_program;
};

} // namespace

TEST_F(AccountListTest, FactoryMakesTheRegisteredClass)
{
    // CreateAccount needs the full provider name: the bare prefix below gives nullptr.
    CAccount* account = CreateAccount("5460(网通用户)");
    ASSERT_NE(account, nullptr);
    EXPECT_NE(dynamic_cast<CStand5460Account*>(account), nullptr);
    EXPECT_EQ(account->GetProvider(), CString("5460(网通用户)"));
    delete account;
    account = CreateAccount("ChinaRen(Sohu用户)");
    EXPECT_NE(dynamic_cast<CStandChinaRenAccount*>(account), nullptr);
    delete account;
    EXPECT_EQ(CreateAccount(""), nullptr);
    EXPECT_EQ(CreateAccount("5460"), nullptr);
    // Only names on the provider list can be registered.
    EXPECT_FALSE(RegisterAccountClass("Other", &Make5460));
    EXPECT_EQ(CreateAccount("Other"), nullptr);
    // Once unregistered, the provider creates nothing.
    RegisterAccountClass(GetProviderName(0), nullptr);
    EXPECT_EQ(CreateAccount(GetProviderName(0)), nullptr);
}

TEST_F(AccountListTest, LoadsValidFoldersInNameOrderAndSkipsTheRest)
{
    const std::string chinaRen = "ChinaRen(ChinaRen用户)";
    // Folders are named so that name order decides load order: a, then b, then d.
    WriteAccount("b@5460", AccountXml("5460(网通用户)", "bob",
                                      "\t<class id=\"7\">\n\t\t<name>一班</name>\n\t</class>\n"));
    WriteAccount("a@chinaren", AccountXml(chinaRen, "amy"));
    // Same user and provider as b@5460, which loads first, so this one is dropped without a
    // message.
    WriteAccount("c@dup", AccountXml("5460(网通用户)", "bob"));  // bob at 5460 again
    // A different provider makes a different account, so this one loads.
    WriteAccount("d@other", AccountXml(chinaRen, "bob"));        // same user, other provider
    WriteAccount("e@unknown", AccountXml("Foo", "eve"));
    WriteAccount("f@empty-provider", AccountXml("", "fay"));
    WriteAccount("g@broken", "<account><global><provider>5460(电信用户)");
    WriteAccount("h@no-user", "<account>\n\t<global>\n\t\t<provider>5460(电信用户)</provider>\n\t</global>\n</account>\n");
    WriteAccount("i@no-global", "<account>\n\t<class id=\"1\"/>\n</account>\n");
    fs::create_directories(Accounts() / "j@no-file");
    // A plain file under accounts/ is ignored rather than reported.
    m_program.Write("accounts/k.txt", "a file, not a folder");

    CAccountList list;
    // LoadAll reports skipped folders on stderr; the capture lets each folder name be checked.
    testing::internal::CaptureStderr();
    list.LoadAll();
    const std::string said = testing::internal::GetCapturedStderr();
    // A folder that gives no account stays, but is said; a duplicate is no loss.
    for (const char* folder : {"e@unknown", "f@empty-provider", "g@broken", "h@no-user", "i@no-global", "j@no-file"})
        EXPECT_NE(said.find(std::string("/") + folder + " skipped"), std::string::npos) << folder << "\n" << said;
    EXPECT_EQ(said.find("c@dup"), std::string::npos) << said;
    // 3 accounts: a@chinaren, b@5460 and d@other.
    ASSERT_EQ(list.GetCount(), 3);
    CAccount* amy = list.GetAt(0);
    EXPECT_EQ(amy->GetUserName(), CString("amy"));
    EXPECT_NE(dynamic_cast<CStandChinaRenAccount*>(amy), nullptr);
    EXPECT_EQ(amy->GetDataFolder(), ProgramPath(Accounts() / "a@chinaren"));
    CAccount* bob = list.GetAt(1);
    EXPECT_NE(dynamic_cast<CStand5460Account*>(bob), nullptr);
    EXPECT_EQ(bob->GetProvider(), CString("5460(网通用户)"));
    EXPECT_EQ(bob->GetDataFolder(), ProgramPath(Accounts() / "b@5460"));  // the first of the two
    ASSERT_EQ(bob->GetClassCount(), 1);
    EXPECT_EQ(bob->GetClassAt(0)->GetName(), CString("一班"));
    EXPECT_EQ(list.GetAt(2)->GetProvider(), CString(chinaRen.c_str()));
    // An index past the end gives nullptr.
    EXPECT_EQ(list.GetAt(3), nullptr);
    // Find matches on user and provider together.
    EXPECT_TRUE(list.Find("bob", "5460(网通用户)"));
    EXPECT_FALSE(list.Find("bob", "5460(电信用户)"));
    EXPECT_FALSE(list.IsAnyBusy());
}

// An account file that is there but cannot be read whole loads no account,
// so exit writes nothing over it; a damaged one gets a copy beside it. Each
// is listed for the user by folder and reason, and the folders still count
// as accounts (no first-run question).
TEST_F(AccountListTest, DamagedAccountFilesAreLeftAloneAndListed)
{
    // 300 unclosed nested tags.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<account>";
    const struct {
        const char* folder;
        // Each why is the reason text the failure entry must contain.
        std::string bytes;  // empty: a folder in the file's place
        const char* why;
    } cases[] = {
        {"a@cut-in-password",
         "<account>\n\t<global>\n\t\t<provider>5460(网通用户)</provider>\n\t\t<user_name>bob</user_name>\n"
         "\t\t<password>1234",
         "已损坏"},
        {"b@random", "\x8a\x13zq&;\xff\x01 junk <<", "已损坏"},
        {"c@deep", deep, "已损坏"},
        {"d@folder", "", "不是文件"},
        {"e@utf16", std::string("\xff\xfe<\0a\0>\0", 8), "已损坏"},
    };
    for (const auto& c : cases) {
        // An empty bytes value becomes a directory named tavrin.xml, so the file path exists but
        // is not a file.
        if (c.bytes.empty())
            fs::create_directories(Accounts() / c.folder / "tavrin.xml");
        else
            WriteAccount(c.folder, c.bytes);
    }
    WriteAccount("f@good", AccountXml("5460(网通用户)", "amy"));
    {
        CAccountList list;
        list.LoadAll();
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list.GetAt(0)->GetUserName(), CString("amy"));
        // The damaged folders still count, even though only one account loaded.
        EXPECT_TRUE(list.HasAccountFolders());
        const CStringArray& failures = list.GetLoadFailures();
        // One failure per case, in folder order; f@good adds none.
        ASSERT_EQ(failures.GetSize(), static_cast<INT_PTR>(std::size(cases)));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].folder);
            EXPECT_NE(failures[i].Find(cases[i].folder), -1);
            EXPECT_NE(failures[i].Find(cases[i].why), -1);
            // The file as the file system names it.
            const std::string file = (Accounts() / cases[i].folder / "tavrin.xml").string();
            // The path is matched in the form ShownNativePath gives it.
            EXPECT_NE(failures[i].Find(tavrin::ShownNativePath(file)), -1) << failures[i].GetString();
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.bytes.empty())
            continue;
        const fs::path file = Accounts() / c.folder / "tavrin.xml";
        // The list was destroyed above, so this also checks the save at exit.
        EXPECT_EQ(TempDir::Read(file), c.bytes) << "never written over";
        // The copy is written beside the original with a .damaged suffix and the same bytes; the
        // folder case has no copy and is skipped above.
        EXPECT_EQ(TempDir::Read(fs::path(file.string() + ".damaged")), c.bytes);
    }
}

// The account files hold the password and the cookie: accounts/, each
// account folder and tavrin.xml are the owner's only, on a fresh folder and
// on one an older build left readable by everyone, through every rewrite.
TEST_F(AccountListTest, AccountFilesAreTheOwnersOnly)
{
    // Only the permission bits, for example 0700 or 0600.
    auto mode = [](const fs::path& path) { return static_cast<int>(fs::status(path).permissions() & fs::perms::mask); };
    WriteAccount("old@5460", AccountXml("5460(网通用户)", "amy"));
    // Loosened first, so LoadAll must tighten modes it did not create.
    fs::permissions(Accounts(), fs::perms(0755));
    fs::permissions(Accounts() / "old@5460", fs::perms(0755));
    fs::permissions(Accounts() / "old@5460" / "tavrin.xml", fs::perms(0644));
    {
        CAccountList list;
        list.LoadAll();
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(mode(Accounts()), 0700);
        EXPECT_EQ(mode(Accounts() / "old@5460"), 0700);
        EXPECT_EQ(mode(Accounts() / "old@5460" / "tavrin.xml"), 0600);
        // Loosened again, so the save in the destructor must tighten it once more.
        fs::permissions(Accounts() / "old@5460" / "tavrin.xml", fs::perms(0644));
    }
    EXPECT_EQ(mode(Accounts() / "old@5460" / "tavrin.xml"), 0600) << "written again at exit";

    // With no accounts/ folder, SaveAccountFile must create both folders with owner-only modes.
    fs::remove_all(Accounts());
    CTestAccount fresh;
    fresh.SetProvider("5460(网通用户)");
    fresh.SetUserNameAndPassword("bob", "secret");
    fresh.SetDataFolder(ProgramPath(Accounts() / "new@5460"));
    ASSERT_TRUE(fresh.SaveAccountFile());
    EXPECT_EQ(mode(Accounts()), 0700);
    EXPECT_EQ(mode(Accounts() / "new@5460"), 0700);
    EXPECT_EQ(mode(Accounts() / "new@5460" / "tavrin.xml"), 0600);
}

TEST_F(AccountListTest, MissingOrEmptyAccountsFolder)
{
    {
        CAccountList list;
        list.LoadAll();
        EXPECT_EQ(list.GetCount(), 0);
    }
    fs::create_directories(Accounts());
    CAccountList list;
    list.LoadAll();
    EXPECT_EQ(list.GetCount(), 0);
    // An empty folder holds no account folders and lists no failures.
    EXPECT_FALSE(list.HasAccountFolders());
    EXPECT_EQ(list.GetLoadFailures().GetSize(), 0);
}

TEST_F(AccountListTest, AddRefusesAListedAccountAndRemoveDeletes)
{
    CAccountList list;
    CAccount* first = CreateAccount(GetProviderName(0));
    first->SetUserNameAndPassword("u", "p");
    // Add takes ownership only when it returns true.
    EXPECT_TRUE(list.Add(first));
    CAccount* again = CreateAccount(GetProviderName(0));
    again->SetUserNameAndPassword("u", "other");
    // Same user and provider as first, so it is refused whatever the password; the test still owns
    // it and deletes it below.
    EXPECT_FALSE(list.Add(again));  // stays the caller's
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_EQ(list.GetCount(), 1);
    delete again;
    CAccount* other = CreateAccount(GetProviderName(1));
    other->SetUserNameAndPassword("u", "p");
    // Same user under another provider is a separate account.
    EXPECT_TRUE(list.Add(other));

    CTestAccount stranger;
    list.Remove(&stranger);  // not listed: nothing
    EXPECT_EQ(list.GetCount(), 2);
    list.Remove(first);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0), other);
    // Never saved: removing is not exiting.
    EXPECT_FALSE(fs::exists(Accounts()));
}

TEST_F(AccountListTest, DestructorSavesEveryAccountAfterItsWorkEnded)
{
    WriteAccount("a", AccountXml("5460(电信用户)", "amy", "\t<class id=\"7\">\n\t\t<name>c</name>\n\t</class>\n"));
    WriteAccount("b", AccountXml("ChinaRen(Sohu用户)", "bob"));
    // accepted.Wait() blocks until the request's connection is taken, so the update is still in
    // flight when the list goes out of scope.
    StalledServer server;
    std::atomic<int> result{-1};
    {
        CAccountList list;
        list.LoadAll();
        ASSERT_EQ(list.GetCount(), 2);
        // Renamed in memory only, so the new name must come from the save at exit.
        list.GetAt(1)->SetCustoName("renamed");
        CAccount* amy = list.GetAt(0);
        auto* contacts = static_cast<CTestContactStore*>(amy->GetClassAt(0)->GetContactStore());
        contacts->onUpdate = [&](CTestContactStore* store) {
            CByteArray reply;
            CString url;
            url.Format("http://127.0.0.1:%d/stall", server.Port());
            store->PrepareHttpClient(store->Connection());
            // A single retry keeps the aborted request from being tried again at length.
            store->Connection()->SetRetryCount(1);
            result = store->Connection()->Request(url, "", reply, "") ? 1 : 0;
            // Written after the abort: must reach the file.
            store->GetSchoolClass()->GetAccount()->SetCustoName("after the abort");
        };
        contacts->StartUpdate(CStringArray(), 0);
        server.accepted.Wait();
        // The pending request keeps the account busy.
        EXPECT_TRUE(list.IsAnyBusy());
    }
    EXPECT_NE(result.load(), -1);
    std::string amy = TempDir::Read(Accounts() / "a" / "tavrin.xml");
    // Spaces in custo_name are written as &nbsp;; the name set after the abort must be in the
    // saved file.
    EXPECT_NE(amy.find("<custo_name>after&nbsp;the&nbsp;abort</custo_name>"), std::string::npos) << amy;
    // The class loaded from the file is written back too.
    EXPECT_NE(amy.find("<class id=\"7\">"), std::string::npos);
    std::string bob = TempDir::Read(Accounts() / "b" / "tavrin.xml");
    EXPECT_NE(bob.find("<custo_name>renamed</custo_name>"), std::string::npos) << bob;
}
