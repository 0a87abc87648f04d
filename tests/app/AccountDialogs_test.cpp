// The account dialogs as the tree and the user drive them: adding an
// account (folder, configuration, refusals), the properties dialog's OK,
// and the access password that guards a protected account.
#include "tests/app/AppTestSupport.h"

#include "app/dialogs/AccountPropertiesDlg.h"
#include "core/model/Account.h"
#include "core/model/AccountFactory.h"
#include "core/model/ModelEvents.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "platform/base/CodePage.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Edit.h"
#include "platform/win/Input.h"
#include "platform/win/Locale.h"
#include "platform/win/MessageBox.h"
#include "res/resource.h"
#include "tests/sim/Simulator.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include <unistd.h>

using namespace tavrin;
using test::DialogDriver;

namespace {

// Fixture for the account dialogs. Each test starts from an empty tree whose first-run question
// has been answered and whose message-box log has been emptied, so log checks in a test see only
// the boxes that test caused.
class AccountDialogsTest : public test::FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // The first-run question of the empty tree: No.
        win::QueueMessageBoxAnswer(IDNO);
        Pump();
        win::TakeMessageBoxLog();
    }
    // An account "守" with one class, locked by the access password
    // "Secret", in the rebuilt tree; its item.
    HTREEITEM GuardedAccount(CAccount** guarded = nullptr)
    {
        // The account is built with the shared helpers, so it is the only account in the tree;
        // SetUp refused the first-run question and left the tree empty.
        CAccount* account = AddAccount("g", "5460(网通用户)", "守");
        AddClass(account, "1", "甲");
        // Access enabled, a password and the locked flag together give the guarded state that the
        // later tests expand against. The rebuild that follows makes the tree item reflect it.
        account->SetAccessEnabled(TRUE);
        account->SetAccessPassword("Secret");
        account->SetLocked(TRUE);
        Tree().RebuildTree();
        if (guarded)
            *guarded = account;
        // With one account in the tree, the root's first child is this account's item.
        return TreeCtrl().GetChildItem(TreeCtrl().GetRootItem());
    }
    void TearDown() override
    {
        // The queued answers, the log and the locale are reset before the base teardown, so a
        // failed case leaves none of them to the next test.
        win::ClearMessageBoxAnswers();
        win::TakeMessageBoxLog();
        win::SetUserLocaleName("");
        FrameFixture::TearDown();
    }
    // Fills the add-account dialog and presses OK.
    void FillAdd(DialogDriver& driver, std::string provider, std::string user, std::string password,
                 std::string host = "", std::string port = "")
    {
        // The step is matched by caption and runs only when the dialog opens during a later
        // AddAccount call. The arguments are captured by value because FillAdd has returned by
        // then.
        driver.Then("添加新帐号", [=](HWND dlg) {
            HWND combo = ::GetDlgItem(dlg, IDC_ADD_PROVIDER);
            ::SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(provider.c_str()));
            DialogDriver::SetText(dlg, IDC_ADD_USERNAME, user.c_str());
            DialogDriver::SetText(dlg, IDC_ADD_PASSWORD, password.c_str());
            DialogDriver::SetText(dlg, IDC_PROXY_HOST, host.c_str());
            DialogDriver::SetText(dlg, IDC_PROXY_PORT, port.c_str());
            // The proxy user and password are fixed so that the tests can find "pu" and "pp" in
            // the configuration after a successful add.
            DialogDriver::SetText(dlg, IDC_PROXY_USERNAME, "pu");
            DialogDriver::SetText(dlg, IDC_PROXY_PASSWORD, "pp");
            DialogDriver::Press(dlg, IDOK);
        });
    }
    sim::Simulator m_sim;
};

TEST_F(AccountDialogsTest, TheAddDialogOffersTheProvidersAndTheCurrentProxy)
{
    // The proxy settings are stored first because the dialog is expected to open with the current
    // proxy already filled in.
    SetConfig(CFG_PROXY_HOST, "proxy.example");
    SetConfig(CFG_PROXY_PORT, "3128");
    SetConfig(CFG_PROXY_USERNAME, "u");
    SetConfig(CFG_PROXY_PASSWORD, "p");
    DialogDriver driver;
    std::vector<std::string> rows;
    std::string selected, host, port, user, password;
    LONG_PTR portStyle = 0, passwordStyle = 0;
    driver.Then("添加新帐号", [&](HWND dlg) {
        HWND combo = ::GetDlgItem(dlg, IDC_ADD_PROVIDER);
        const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = {};
            ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            rows.emplace_back(text);
        }
        char text[64] = {};
        ::GetWindowTextA(combo, text, sizeof(text));
        selected = text;
        host = DialogDriver::Text(dlg, IDC_PROXY_HOST);
        port = DialogDriver::Text(dlg, IDC_PROXY_PORT);
        user = DialogDriver::Text(dlg, IDC_PROXY_USERNAME);
        password = DialogDriver::Text(dlg, IDC_PROXY_PASSWORD);
        portStyle = ::GetWindowLongPtrA(::GetDlgItem(dlg, IDC_PROXY_PORT), GWL_STYLE);
        passwordStyle = ::GetWindowLongPtrA(::GetDlgItem(dlg, IDC_ADD_PASSWORD), GWL_STYLE);
        DialogDriver::Press(dlg, IDCANCEL);
    });
    Tree().AddAccount();
    // No step is left pending, so the dialog did open during AddAccount and the callback ran.
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(rows, (std::vector<std::string>{"ChinaRen(Sohu用户)", "ChinaRen(ChinaRen用户)", "5460(网通用户)",
                                              "5460(电信用户)"}));
    EXPECT_EQ(selected, "ChinaRen(Sohu用户)");
    EXPECT_EQ(host + "|" + port + "|" + user + "|" + password, "proxy.example|3128|u|p");
    // ES_NUMBER limits the port edit to digits, and ES_PASSWORD masks the account password.
    EXPECT_TRUE(portStyle & ES_NUMBER);
    EXPECT_TRUE(passwordStyle & ES_PASSWORD);
    // Cancel adds nothing.
    EXPECT_EQ(Tree().GetAccountList().GetCount(), 0);
}

TEST_F(AccountDialogsTest, AnAddedAccountGetsItsFolderByLocaleTheProxyKeysAndItsClassList)
{
    struct Case {
        const char* locale;
        const char* folder;
    };
    // The same account is added under two user locales, and each gives a different folder name.
    // The outline of the tree is the same in both cases.
    for (const Case& c : {Case{"en_US.UTF-8", "demo@546028B5E7D0C5D3C3BBA729"}, Case{"zh_CN.GBK", "demo@5460(电信用户)"}}) {
        SCOPED_TRACE(c.locale);
        win::SetUserLocaleName(c.locale);
        m_sim.ClearLog();
        DialogDriver driver;
        // The proxy points at the simulator, so the class-list update that the add starts is
        // answered there.
        FillAdd(driver, "5460(电信用户)", "demo", "demo", "127.0.0.1", m_sim.ProxyPort());
        // The add goes through the frame's command rather than a direct call, so the command
        // routing is exercised as well.
        m_frame->SendMessage(WM_COMMAND, ID_ADD_ACCOUNT, 0);
        EXPECT_EQ(driver.Pending(), 0u);
        ASSERT_EQ(Tree().GetAccountList().GetCount(), 1);
        CAccount* account = Tree().GetAccountList().GetAt(0);
        EXPECT_EQ(account->GetDataFolder(), AppDir() + "\\accounts\\" + c.folder);
        EXPECT_EQ(account->GetUserName(), "demo");
        EXPECT_EQ(account->GetPassword(), "demo");
        EXPECT_EQ(account->GetNotifyWnd(), m_hwnd);
        EXPECT_EQ(Outline(), "Tavrin[6]+(demo@5460(电信用户)[7])");
        EXPECT_EQ(std::string(GetConfig(CFG_PROXY_HOST)), "127.0.0.1");
        EXPECT_EQ(std::string(GetConfig(CFG_PROXY_PORT)), m_sim.ProxyPort());
        EXPECT_EQ(std::string(GetConfig(CFG_PROXY_USERNAME)), "pu");
        EXPECT_EQ(std::string(GetConfig(CFG_PROXY_PASSWORD)), "pp");
        // Written at once, before the class-list update that was started:
        // a crash now still finds the account at the next start.
        const std::filesystem::path file = AppPath() / "accounts" / tavrin::GbkToUtf8(c.folder) / "tavrin.xml";
        EXPECT_TRUE(std::filesystem::exists(file));
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("<user_name>demo</user_name>"), std::string::npos) << text;
        // Removing the account lets the next locale case start from an empty list, which the count
        // assertion of exactly one requires.
        Tree().GetAccountList().Remove(account);
    }
}

TEST_F(AccountDialogsTest, ADuplicateIsRefusedAndWritesNothing)
{
    CAccount* existing = AddAccount("demo", "5460(电信用户)");
    Tree().RebuildTree();
    // A known proxy host is stored first, so the test can show that a refused add leaves the
    // configuration as it was.
    SetConfig(CFG_PROXY_HOST, "before");
    DialogDriver driver;
    FillAdd(driver, "5460(电信用户)", "demo", "x", "after");
    Tree().AddAccount();
    // Exactly one box is expected: the duplicate warning, with an exclamation icon, carrying the
    // add dialog's caption.
    auto log = win::TakeMessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "相同的帐号已经存在！");
    EXPECT_EQ(log[0].caption, "添加新帐号");
    EXPECT_TRUE(log[0].type & MB_ICONEXCLAMATION);
    EXPECT_EQ(Tree().GetAccountList().GetCount(), 1);
    EXPECT_EQ(Tree().GetAccountList().GetAt(0), existing);
    EXPECT_EQ(std::string(GetConfig(CFG_PROXY_HOST)), "before");
    // The same user at another provider is another account.
    FillAdd(driver, "5460(网通用户)", "demo", "x", "after");
    Tree().AddAccount();
    EXPECT_EQ(Tree().GetAccountList().GetCount(), 2);
}

TEST_F(AccountDialogsTest, AUserNameWithAFolderSeparatorIsRefusedInTheDialog)
{
    DialogDriver driver;
    int okAnswered = -1;
    driver.Then("添加新帐号", [&](HWND dlg) {
        DialogDriver::SetText(dlg, IDC_ADD_USERNAME, "..\\..\\x");
        DialogDriver::SetText(dlg, IDC_PROXY_HOST, "h");
        // OK is refused and the dialog stays for the next button.
        DialogDriver::Press(dlg, IDOK);
        DialogDriver::Press(dlg, IDCANCEL);
    });
    // The presenter records whether the box's owner window still exists when the box appears,
    // which shows that the dialog is still open at that moment.
    win::SetMessageBoxPresenter([&](HWND owner, const std::string&, const std::string&, UINT) {
        okAnswered = ::IsWindow(owner) ? 1 : 0;
        return IDOK;
    });
    Tree().AddAccount();
    // The presenter is reset so that later boxes use the default behaviour again.
    win::SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(okAnswered, 1) << "the box belongs to the open dialog";
    auto log = win::TakeMessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].caption, "添加新帐号");
    EXPECT_EQ(Tree().GetAccountList().GetCount(), 0);
    // Nothing is written: the proxy host stays empty and no account folder is created.
    EXPECT_EQ(std::string(GetConfig(CFG_PROXY_HOST)), "");
    EXPECT_FALSE(std::filesystem::exists(AppPath() / "x@546028B5E7D0C5D3C3BBA729"));
}

TEST_F(AccountDialogsTest, PropertiesOkStoresPasswordProtectionAndAlwaysLocks)
{
    struct Case {
        const char* what;
        bool protectedBefore;
        bool check;         // the box as OK finds it
        const char* access; // the access edit's text at OK
        bool enabled;
        const char* stored;
    };
    // A ticked box with no password stores no protection. Clearing the box turns protection off
    // but keeps the shown password stored. Every case ends locked.
    const Case cases[] = {
        {"unprotected, unchanged", false, false, "", false, ""},
        {"box on with a password", false, true, "open", true, "open"},
        {"box on without a password", false, true, "", false, ""},
        {"protected, box cleared: the shown password stays stored", true, false, "old", false, "old"},
        {"protected, kept", true, true, "old", true, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each account starts unlocked, so the locked state after OK can only come from the
        // dialog's OK.
        CAccount* account = AddAccount("p");
        account->SetUserNameAndPassword("p", "pw");
        account->SetAccessEnabled(c.protectedBefore);
        account->SetAccessPassword(c.protectedBefore ? "old" : "");
        account->SetLocked(FALSE);
        DialogDriver driver;
        std::string site, user, password, shownAccess;
        bool editEnabled = true, checked = false;
        driver.Then("帐号属性", [&](HWND dlg) {
            site = DialogDriver::Text(dlg, IDC_PROP_SITE);
            user = DialogDriver::Text(dlg, IDC_PROP_USERNAME);
            password = DialogDriver::Text(dlg, IDC_PROP_PASSWORD);
            shownAccess = DialogDriver::Text(dlg, IDC_PROP_ACCESS_PASSWORD);
            HWND edit = ::GetDlgItem(dlg, IDC_PROP_ACCESS_PASSWORD);
            editEnabled = ::IsWindowEnabled(edit);
            checked = ::SendMessageA(::GetDlgItem(dlg, IDC_PROP_ACCESS_CHECK), BM_GETCHECK, 0, 0) == BST_CHECKED;
            // BM_CLICK toggles the box and notifies the dialog the way a user's click does, so the
            // handler that enables or disables the edit runs. The click is sent only when the
            // current state differs from the wanted one.
            if (checked != c.check)
                ::SendMessageA(::GetDlgItem(dlg, IDC_PROP_ACCESS_CHECK), BM_CLICK, 0, 0);
            EXPECT_EQ(::IsWindowEnabled(edit) != FALSE, c.check) << "the edit follows the box";
            // The access text is set after the click, so the edit holds the case's text when OK is
            // pressed.
            DialogDriver::SetText(dlg, IDC_PROP_ACCESS_PASSWORD, c.access);
            DialogDriver::SetText(dlg, IDC_PROP_PASSWORD, "new");
            DialogDriver::Press(dlg, IDOK);
        });
        CAccountPropertiesDlg dlg;
        dlg.SetAccount(account);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(site, "5460(电信用户)");
        EXPECT_EQ(user, "p");
        EXPECT_EQ(password, "pw");
        EXPECT_EQ(checked, c.protectedBefore);
        EXPECT_EQ(editEnabled, c.protectedBefore);
        EXPECT_EQ(shownAccess, c.protectedBefore ? "old" : "");
        EXPECT_EQ(account->GetPassword(), "new");
        EXPECT_EQ(account->GetUserName(), "p");
        EXPECT_TRUE(account->IsLocked());
        EXPECT_EQ(account->IsAccessEnabled() != FALSE, c.enabled);
        EXPECT_EQ(account->GetAccessPassword(), c.stored);
        Tree().GetAccountList().Remove(account);
    }
    // Without an account the fields stay empty and OK changes nothing.
    DialogDriver driver;
    std::string site = "x";
    driver.Then("帐号属性", [&](HWND dlg) {
        site = DialogDriver::Text(dlg, IDC_PROP_SITE);
        DialogDriver::Press(dlg, IDOK);
    });
    // No account is set, so the dialog shows empty fields and OK has nothing to store.
    CAccountPropertiesDlg empty;
    EXPECT_EQ(empty.DoModal(), IDOK);
    EXPECT_EQ(site, "");
}

// Changes the user makes to an account reach its file at once, not only at
// the exit: the properties, a class deleted, a class list rebuilt.
TEST_F(AccountDialogsTest, AccountChangesAreWrittenWhenMade)
{
    CAccount* account = AddAccount("w");
    AddClass(account, "1", "甲");
    CSchoolClass* second = AddClass(account, "2", "乙");
    Tree().RebuildTree();
    // "password|class ids" as a fresh start reads the file.
    auto stored = [&] {
        std::unique_ptr<CAccount> copy(CreateAccount("5460(电信用户)"));
        std::string text = copy->Load(account->GetDataFolder()) ? std::string(copy->GetPassword()) + "|" : "none|";
        for (int i = 0; i < copy->GetClassCount(); ++i)
            text += std::string(copy->GetClassAt(i)->GetId()) + " ";
        // The copy is closed before the unique_ptr destroys it.
        copy->Close();
        return text;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* expected;
    };
    // The steps run in order, and each expectation builds on the one before. The password stays
    // "new" after the first step, and class 2 is gone after the second.
    const Step steps[] = {
        {"properties, OK",
         [&] {
             Tree().SelectAccount(account);
             DialogDriver driver;
             driver.Then("帐号属性", [](HWND dlg) {
                 DialogDriver::SetText(dlg, IDC_PROP_PASSWORD, "new");
                 DialogDriver::Press(dlg, IDOK);
             });
             m_frame->SendMessage(WM_COMMAND, ID_ACCOUNT_PROPERTIES, 0);
             EXPECT_EQ(driver.Pending(), 0u);
         },
         "new|1 2 "},
        {"a class deleted",
         [&] {
             // Refused while the class information the tree started is read.
             for (int i = 0; i < 3000 && second->IsBusy(); ++i) {
                 Pump();
                 usleep(10000);
             }
             Tree().SelectClass(second);
             // The confirmation box is answered OK, and the log is expected to hold exactly that
             // one box.
             win::QueueMessageBoxAnswer(IDOK);
             m_frame->SendMessage(WM_COMMAND, ID_DELETE_CLASS, 0);
             win::ClearMessageBoxAnswers();
             EXPECT_EQ(win::TakeMessageBoxLog().size(), 1u);
         },
         "new|1 "},
        {"the class list rebuilt by the worker",
         [&] {
             // A third class is added to the account in memory, and the account event tells the
             // frame that the list was rebuilt. The stored ids must then include 3.
             AddClass(account, "3", "丙");
             m_frame->SendMessage(WM_ACCOUNT_EVENT, 1, reinterpret_cast<LPARAM>(account));
         },
         "new|1 3 "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(stored(), step.expected);
    }
    Tree().GetAccountList().Remove(account);
}

TEST_F(AccountDialogsTest, AGuardedAccountOpensOnlyWithItsAccessPassword)
{
    CAccount* account = nullptr;
    HTREEITEM item = GuardedAccount(&account);
    auto expanded = [&] { return (TreeCtrl().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) != 0; };
    EXPECT_FALSE(expanded());

    struct Case {
        const char* what;
        int button;
        const char* typed;
        bool opens;
    };
    // The comparison is case-sensitive, so "secret" is refused, and an empty password is refused
    // too. Cancel and refusals leave the account locked. The right password comes last because it
    // unlocks the account for the rest of the run.
    const Case cases[] = {
        {"cancel", IDCANCEL, "Secret", false},
        {"wrong case", IDOK, "secret", false},
        {"empty", IDOK, "", false},
        {"right", IDOK, "Secret", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogDriver driver;
        std::string site, user;
        driver.Then("请输入访问密码", [&](HWND dlg) {
            site = DialogDriver::Text(dlg, IDC_ACCESS_SITE);
            user = DialogDriver::Text(dlg, IDC_ACCESS_USERNAME);
            DialogDriver::SetText(dlg, IDC_ACCESS_PASSWORD, c.typed);
            DialogDriver::Press(dlg, c.button);
        });
        TreeCtrl().Expand(item, TVE_EXPAND);
        // Each expand shows the password dialog exactly once, whatever the answer, and no message
        // box follows.
        EXPECT_EQ(driver.seen, std::vector<std::string>{"请输入访问密码"});
        EXPECT_EQ(site, "5460(网通用户)");
        EXPECT_EQ(user, "g");
        EXPECT_EQ(expanded(), c.opens);
        EXPECT_EQ(account->IsLocked() == FALSE, c.opens);
        EXPECT_TRUE(win::TakeMessageBoxLog().empty()) << "no message";
    }
    // Open for the rest of the run: collapsing and expanding again asks nothing.
    DialogDriver driver;
    TreeCtrl().Expand(item, TVE_COLLAPSE);
    TreeCtrl().Expand(item, TVE_EXPAND);
    EXPECT_TRUE(expanded());
    EXPECT_TRUE(driver.seen.empty());
    // A rebuild expands it now that it is unlocked.
    Tree().RebuildTree();
    // The rebuild recreates the tree items, so the account's item handle is fetched again.
    item = TreeCtrl().GetChildItem(TreeCtrl().GetRootItem());
    EXPECT_TRUE(expanded());
}

} // namespace

namespace {

// The password is asked while the tree handles the key that opens the
// account; once the dialog is gone, the keys go to the tree again. The tree
// is clicked in the active frame first, as a user does.
TEST_F(AccountDialogsTest, TheTreeHasTheFocusBackAfterTheAccessPassword)
{
    HTREEITEM item = GuardedAccount();
    // On screen, where a click finds the tree.
    ::SetWindowPos(m_hwnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    ::ShowWindow(m_hwnd, SW_SHOW);
    ::SetActiveWindow(m_hwnd);
    Pump();
    ASSERT_EQ(::GetActiveWindow(), m_hwnd);
    RECT label{};
    ASSERT_TRUE(TreeCtrl().GetItemRect(item, &label, TRUE));
    // The centre of the item's text rectangle is converted to screen coordinates for the injected
    // click.
    POINT pt{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    ::ClientToScreen(TreeCtrl().m_hWnd, &pt);
    win::InjectClick(pt.x, pt.y);
    Pump();
    ASSERT_EQ(TreeCtrl().GetSelectedItem(), item);
    ASSERT_EQ(::GetFocus(), TreeCtrl().m_hWnd);
    EXPECT_EQ(m_frame->GetActiveView(), &Tree()) << "the clicked view is the frame's active view";

    // Cancel runs first and leaves the account locked, so the second key press asks again. OK then
    // opens the account, which the final check confirms.
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        DialogDriver driver;
        driver.Then("请输入访问密码", [&](HWND dlg) {
            DialogDriver::SetText(dlg, IDC_ACCESS_PASSWORD, "Secret");
            DialogDriver::Press(dlg, button);
        });
        // The right arrow on the selected, collapsed item expands it, and the expand is what
        // brings up the password dialog.
        win::InjectKey(VK_RIGHT, true);
        win::InjectKey(VK_RIGHT, false);
        Pump();
        EXPECT_EQ(driver.seen, std::vector<std::string>{"请输入访问密码"});
        // After the dialog closes, the frame is active again and the keyboard focus is back on the
        // tree.
        EXPECT_EQ(::GetActiveWindow(), m_hwnd);
        EXPECT_EQ(::GetFocus(), TreeCtrl().m_hWnd);
    }
    EXPECT_TRUE(TreeCtrl().GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED);
}

} // namespace
