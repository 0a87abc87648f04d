// The frame's account, class and tool commands and the options dialog,
// headless: their rules, what they write and what they start.
#include "tests/app/AppTestSupport.h"
#include "tests/support/TempDir.h"

#include "app/ComposeView.h"
#include "app/FrameCommandRules.h"
#include "app/MsgDispView.h"
#include "app/MsgListView.h"
#include "app/TavrinView.h"
#include "core/model/Account.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Shell.h"
#include "platform/win/UserFolder.h"
#include "res/resource.h"

#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using namespace tavrin;
using test::DialogDriver;

namespace {

// Reads a dialog check box's state; only BST_CHECKED counts, so an indeterminate box reads as
// unticked.
bool Checked(HWND dlg, int id) { return ::IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
// Tests the control's own enabled flag, not whether its parent dialog is enabled.
bool Enabled(HWND dlg, int id) { return ::IsWindowEnabled(::GetDlgItem(dlg, id)) != FALSE; }
// Sends BM_CLICK to the button so the dialog runs its own click handling, just as a real click
// would.
void Click(HWND dlg, int id) { ::SendMessageA(::GetDlgItem(dlg, id), BM_CLICK, 0, 0); }

// A launcher that starts nothing: it keeps a copy of each request in order and reports success, so
// the tests can check what a command would have started.
struct RecordingLauncher : win::ShellLauncher {
    std::vector<win::ShellLaunch> launches;
    bool Launch(const win::ShellLaunch& launch) override
    {
        launches.push_back(launch);
        return true;
    }
};

// The fixture for the frame's commands; each test runs against the frame built by the base
// fixture.
class FrameCommandsTest : public test::FrameFixture {
protected:
    // The base set-up runs first, then DeclineFirstAccount is called on the frame the base set-up
    // built.
    void SetUp() override
    {
        FrameFixture::SetUp();
        DeclineFirstAccount();
    }
    // Answers queued for message boxes are cleared before the base tear-down, so an answer one
    // test left unused cannot reach a box in the next test.
    void TearDown() override
    {
        win::ClearMessageBoxAnswers();
        FrameFixture::TearDown();
    }
    // Reads config.xml as raw text, so comparing two reads shows whether anything was written to
    // disk, not just changed in memory.
    std::string Config() { return tavrin::test::TempDir::Read(AppPath() / "config.xml"); }
    // Every rebuild asks each class for its class information; the
    // commands refuse busy accounts, so the reads are let end first. No
    // timed pass, and a closed loopback port refuses the reads at once.
    void RebuildTree()
    {
        SetConfig(CFG_UPDATE_AFTER_STARTUP, "0");
        SetConfig(CFG_PROXY_HOST, "127.0.0.1");
        SetConfig(CFG_PROXY_PORT, "1");
        Tree().RebuildTree();
        CAccountList& accounts = Tree().GetAccountList();
        // The wait gives up after 20 seconds and goes on anyway, so a read that never ends cannot
        // hang the run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            bool busy = false;
            for (int i = 0; i < accounts.GetCount(); ++i)
                busy = busy || accounts.GetAt(i)->IsBusy();
            if (!busy)
                break;
            // Pumping lets the accounts handle what their reads posted back; without it IsBusy
            // might never turn false on this thread.
            Pump();
            std::this_thread::yield();
        }
        // One more pump handles anything posted as the last read ended.
        Pump();
    }
    // Whether the frame's timer 0 runs; it is killed to find out.
    bool TimerRuns() { return ::KillTimer(m_hwnd, 0) != FALSE; }
};

} // namespace

// Only a single name directly under app\accounts counts. A trailing backslash, the accounts folder
// itself, "." and "..", a sibling like "accountsx", a deeper folder, another root, an empty path
// and a name with a forward slash all give false.
TEST(FrameCommandRulesTest, OnlyAFolderDirectlyUnderAccountsIsTheAccountsOwn)
{
    const CString app = "D:\\tavrin";
    struct Case {
        const char* folder;
        bool own;
    };
    const Case cases[] = {
        {"D:\\tavrin\\accounts\\u1@5460", true},
        {"D:\\tavrin\\accounts\\u1@5460\\sub", false},
        {"D:\\tavrin\\accounts\\", false},
        {"D:\\tavrin\\accounts", false},
        {"D:\\tavrin\\accounts\\..", false},
        {"D:\\tavrin\\accounts\\.", false},
        {"D:\\tavrin\\accountsx\\u1", false},
        {"D:\\tavrin", false},
        {"D:\\other\\accounts\\u1", false},
        {"", false},
        {"D:\\tavrin\\accounts\\a/b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::IsOwnAccountFolder(c.folder, app) != FALSE, c.own) << c.folder;
    EXPECT_FALSE(app::IsOwnAccountFolder("\\accounts\\u1", ""));
}

// The tray icon's menu opens left of the pointer where the work area has
// room there, else at the pointer, to its right.
TEST(FrameCommandRulesTest, TheTrayMenuOpensLeftOfThePointerWhereThereIsRoom)
{
    // In every case the left edge is pointerX − 168 when that is still at or right of workLeft,
    // else pointerX. For example, 1264 − 168 = 1096 ≥ 0 gives 1096, while 167 − 168 = −1 < 0 keeps
    // 167.
    struct Case {
        const char* where;
        int pointerX, workLeft, left;
    };
    // The last two cases have a work area starting at 64: 240 − 168 = 72 ≥ 64 opens at 72, but 100
    // − 168 = −68 < 64 stays at 100.
    const Case cases[] = {
        {"tray at the right", 1264, 0, 1096},
        {"middle", 656, 0, 488},
        {"just room", 168, 0, 0},
        {"tray at the left", 16, 0, 16},
        {"one pixel short", 167, 0, 167},
        {"second monitor on the left", -1008, -1024, -1008},
        {"right of a left panel", 240, 64, 72},
        {"beside a left panel", 100, 64, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::TrayMenuLeft(c.pointerX, c.workLeft), c.left) << c.where;
}

// The plan is in milliseconds, period × 60000, and comes only from the saved settings. All five
// kinds at "0" kill the timer whatever the period; a period of 0 with some kind on keeps the timer
// as it is.
TEST_F(FrameCommandsTest, TheUpdateTimerFollowsTheKindsAndThePeriod)
{
    struct Case {
        const char* kinds[5];
        const char* period;
        app::UpdateTimerPlan::Action action;
        UINT elapse;
    };
    // 35791 × 60000 = 2147460000 still fits in a signed 32-bit int, while 35792 × 60000 =
    // 2147520000 does not. That is where Set turns to Keep.
    const Case cases[] = {
        {{"0", "0", "0", "0", "0"}, "30", app::UpdateTimerPlan::Kill, 0},
        {{"1", "0", "0", "0", "0"}, "30", app::UpdateTimerPlan::Set, 1800000},
        {{"0", "0", "0", "0", "1"}, "1", app::UpdateTimerPlan::Set, 60000},
        {{"0", "2", "0", "0", "0"}, "0", app::UpdateTimerPlan::Keep, 0},
        {{"0", "0", "0", "0", "0"}, "0", app::UpdateTimerPlan::Kill, 0},
        {{"1", "2", "1", "1", "1"}, "35791", app::UpdateTimerPlan::Set, 35791u * 60000u},
        // Written by hand beyond what the options take: no timer is armed.
        {{"1", "2", "1", "1", "1"}, "35792", app::UpdateTimerPlan::Keep, 0},
        {{"1", "2", "1", "1", "1"}, "-5", app::UpdateTimerPlan::Keep, 0},
    };
    for (const Case& c : cases) {
        // The five kind keys are taken as consecutive values from CFG_UPDATE_MESSAGE: message,
        // picture, contact, private message and other info.
        for (int i = 0; i < 5; ++i)
            SetConfig(CFG_UPDATE_MESSAGE + i, c.kinds[i]);
        SetConfig(CFG_UPDATE_PERIOD, c.period);
        const app::UpdateTimerPlan plan = app::PlanUpdateTimer();
        EXPECT_EQ(plan.action, c.action) << c.period;
        EXPECT_EQ(plan.elapse, c.elapse) << c.period;
    }
}

// Reads every field as the dialog opens, then types and clicks before cancelling, to show that
// Cancel leaves the file byte for byte the same.
TEST_F(FrameCommandsTest, OptionsOpenWithTheDefaultsAndCancelWritesNothing)
{
    // Snapshot of the file before the dialog, compared at the end.
    const std::string before = Config();
    DialogDriver driver;
    std::map<int, std::string> texts;
    std::map<int, bool> checks;
    // The handler runs once the dialog titled 参数设置 is up; it must close the dialog itself, or
    // OnOptions would not return.
    driver.Then("参数设置", [&](HWND dlg) {
        for (int id : {IDC_OPT_LIST_NUMBER, IDC_OPT_READ_TIMEOUT, IDC_OPT_PERIOD, IDC_OPT_VIEW_NUMBER, IDC_OPT_TIME_ZONE,
                       IDC_OPT_PROXY_HOST, IDC_OPT_PROXY_PORT, IDC_OPT_PROXY_USERNAME, IDC_OPT_PROXY_PASSWORD})
            texts[id] = DialogDriver::Text(dlg, id);
        // The range loop assumes the nine content boxes have consecutive IDs from
        // IDC_OPT_NEWEST_MESSAGES to IDC_OPT_OTHER_INFO.
        for (int id = IDC_OPT_NEWEST_MESSAGES; id <= IDC_OPT_OTHER_INFO; ++id)
            checks[id] = Checked(dlg, id);
        for (int id : {IDC_OPT_AFTER_STARTUP, IDC_OPT_NEW_INFO_POPUP, IDC_OPT_STARTUP_MINIMIZED, IDC_OPT_CHECK_UPDATE,
                       IDC_OPT_STABLE_ONLY, IDC_OPT_MINIMIZE_HIDDEN, IDC_OPT_SINGLE_TAVRIN})
            checks[id] = Checked(dlg, id);
        // Typed and then cancelled.
        DialogDriver::SetText(dlg, IDC_OPT_PERIOD, "7");
        Click(dlg, IDC_OPT_ALL_MESSAGES);
        DialogDriver::Press(dlg, IDCANCEL);
    });
    // OnOptions runs the dialog modally; it returns only after the handler above presses Cancel.
    m_frame->OnOptions();
    // Nothing pending means the handler really ran, so the maps below were filled from the live
    // dialog.
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(texts[IDC_OPT_LIST_NUMBER], "5000");
    EXPECT_EQ(texts[IDC_OPT_READ_TIMEOUT], "3");
    EXPECT_EQ(texts[IDC_OPT_PERIOD], "30");
    EXPECT_EQ(texts[IDC_OPT_VIEW_NUMBER], "1");
    EXPECT_EQ(texts[IDC_OPT_TIME_ZONE], "0");
    for (int id : {IDC_OPT_PROXY_HOST, IDC_OPT_PROXY_PORT, IDC_OPT_PROXY_USERNAME, IDC_OPT_PROXY_PASSWORD})
        EXPECT_EQ(texts[id], "") << id;
    // The defaults tick at most one box of each pair, newest or all, and leave both photo boxes
    // apart from the details box.
    const std::map<int, bool> expected = {
        {IDC_OPT_NEWEST_MESSAGES, true},   {IDC_OPT_ALL_MESSAGES, false},     {IDC_OPT_NEWEST_PHOTO_INDEX, false},
        {IDC_OPT_PHOTO_DETAILS, true},     {IDC_OPT_CONTACT_VISITS, true},    {IDC_OPT_ALL_CONTACTS, false},
        {IDC_OPT_NEWEST_NOTES, true},      {IDC_OPT_ALL_NOTES, false},        {IDC_OPT_OTHER_INFO, true},
        {IDC_OPT_AFTER_STARTUP, true},     {IDC_OPT_NEW_INFO_POPUP, true},    {IDC_OPT_STARTUP_MINIMIZED, false},
        {IDC_OPT_CHECK_UPDATE, true},      {IDC_OPT_STABLE_ONLY, false},      {IDC_OPT_MINIMIZE_HIDDEN, true},
        {IDC_OPT_SINGLE_TAVRIN, false},
    };
    EXPECT_EQ(checks, expected);
    EXPECT_EQ(Config(), before);
    // Cancel re-arms the timer from the settings all the same.
    EXPECT_TRUE(TimerRuns());
}

// The content boxes are enabled only while there is something to read: a nonzero interval or the
// read after start-up.
TEST_F(FrameCommandsTest, TheContentBoxesFollowTheIntervalAndTheStartupRead)
{
    // Both triggers are off before the dialog opens, so it must start with every content box
    // disabled.
    SetConfig(CFG_UPDATE_PERIOD, "0");
    SetConfig(CFG_UPDATE_AFTER_STARTUP, "0");
    DialogDriver driver;
    std::vector<bool> seen;
    driver.Then("参数设置", [&](HWND dlg) {
        // True when every one of the nine boxes has the wanted state; a single odd box makes it
        // false.
        auto all = [&](bool enabled) {
            for (int id = IDC_OPT_NEWEST_MESSAGES; id <= IDC_OPT_OTHER_INFO; ++id)
                if (Enabled(dlg, id) != enabled)
                    return false;
            return true;
        };
        seen.push_back(all(false));
        Click(dlg, IDC_OPT_AFTER_STARTUP);
        seen.push_back(all(true));
        Click(dlg, IDC_OPT_AFTER_STARTUP);
        seen.push_back(all(false));
        // Typing in the interval field, without any click, must re-enable the boxes, so the dialog
        // reacts to the edit itself.
        DialogDriver::SetText(dlg, IDC_OPT_PERIOD, "5");
        seen.push_back(all(true));
        DialogDriver::SetText(dlg, IDC_OPT_PERIOD, "0");
        seen.push_back(all(false));
        DialogDriver::Press(dlg, IDCANCEL);
    });
    m_frame->OnOptions();
    // Each entry is true when the boxes matched the state expected after that step.
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true, true}));
}

// Clicks one box of a pair to show it clears its partner, then fills every field and presses OK to
// check what each key holds afterwards.
TEST_F(FrameCommandsTest, APairBoxUnticksItsPartnerAndOkWritesEveryKey)
{
    // With the picture kind at "3" neither photo box is ticked, and OK then writes "0" for
    // pictures.
    SetConfig(CFG_UPDATE_PICTURE, "3"); // by hand: neither box
    DialogDriver driver;
    std::vector<bool> seen;
    driver.Then("参数设置", [&](HWND dlg) {
        seen.push_back(Checked(dlg, IDC_OPT_NEWEST_PHOTO_INDEX) || Checked(dlg, IDC_OPT_PHOTO_DETAILS));
        // Ticking All messages clears Newest messages; clicking it again leaves both off, so the
        // message kind is written as "0".
        Click(dlg, IDC_OPT_ALL_MESSAGES);
        seen.push_back(Checked(dlg, IDC_OPT_NEWEST_MESSAGES));
        seen.push_back(Checked(dlg, IDC_OPT_ALL_MESSAGES));
        Click(dlg, IDC_OPT_ALL_MESSAGES); // unticked: both stay off
        seen.push_back(Checked(dlg, IDC_OPT_NEWEST_MESSAGES));
        // Contact visits was ticked by default, so ticking All contacts clears it and the contact
        // kind is written as "2".
        Click(dlg, IDC_OPT_ALL_CONTACTS);
        Click(dlg, IDC_OPT_STABLE_ONLY);
        Click(dlg, IDC_OPT_MINIMIZE_HIDDEN);
        DialogDriver::SetText(dlg, IDC_OPT_PROXY_HOST, "proxy.local");
        DialogDriver::SetText(dlg, IDC_OPT_PROXY_PORT, "8080");
        DialogDriver::SetText(dlg, IDC_OPT_PROXY_USERNAME, "pu");
        DialogDriver::SetText(dlg, IDC_OPT_PROXY_PASSWORD, "pp");
        DialogDriver::SetText(dlg, IDC_OPT_LIST_NUMBER, "200");
        DialogDriver::SetText(dlg, IDC_OPT_READ_TIMEOUT, "9");
        DialogDriver::SetText(dlg, IDC_OPT_PERIOD, "45");
        DialogDriver::SetText(dlg, IDC_OPT_VIEW_NUMBER, "50");
        // A fractional, negative zone is kept exactly as typed.
        DialogDriver::SetText(dlg, IDC_OPT_TIME_ZONE, "-0.7");
        DialogDriver::Press(dlg, IDOK);
    });
    m_frame->OnOptions();
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false}));
    // The keys that were not touched keep the dialog's defaults: private message "1" from the
    // ticked newest-notes box, other info "1" and after-start-up "1".
    const std::pair<int, const char*> written[] = {
        {CFG_UPDATE_MESSAGE, "0"},        {CFG_UPDATE_PICTURE, "0"},       {CFG_UPDATE_CONTACT, "2"},
        {CFG_UPDATE_PRIVATE_MESSAGE, "1"}, {CFG_UPDATE_OTHER_INFO, "1"},   {CFG_UPDATE_AFTER_STARTUP, "1"},
        {CFG_APP_UPDATE_STABLE_ONLY, "1"}, {CFG_OTHER_MINIMIZE_HIDDEN, "0"}, {CFG_PROXY_HOST, "proxy.local"},
        {CFG_PROXY_PORT, "8080"},         {CFG_PROXY_USERNAME, "pu"},      {CFG_PROXY_PASSWORD, "pp"},
        {CFG_MESSAGE_LIST_DISPALY_NUMBER, "200"}, {CFG_READ_TIMEOUT, "9"}, {CFG_UPDATE_PERIOD, "45"},
        {CFG_STYLE_VIEW_MESSAGE_NUMBER, "50"}, {CFG_OTHER_TIME_ZONE, "-0.7"}, {CFG_OTHER_SINGLE_TAVRIN, "0"},
    };
    for (const auto& [key, value] : written)
        EXPECT_EQ(std::string(GetConfig(key).GetString()), value) << key;
    // The file holds them too, the password enciphered.
    ReloadConfig();
    EXPECT_EQ(std::string(GetConfig(CFG_PROXY_PASSWORD).GetString()), "pp");
    EXPECT_EQ(Config().find(">pp<"), std::string::npos);
    // A 45-minute interval with kinds on must leave the timer running after OK.
    EXPECT_TRUE(TimerRuns());
}

// Each case types one bad number, then presses OK; a single box must name the limit, focus must
// return to that field, and nothing may be saved.
TEST_F(FrameCommandsTest, OutOfRangeNumbersAreRefusedAndNothingIsWritten)
{
    struct Case {
        int id;
        const char* typed;
        const char* message;
    };
    // Each message must contain the bound that was crossed: 1 or 50 for the view number, 35791 for
    // the interval. For "x" only one box is required.
    const Case cases[] = {
        {IDC_OPT_VIEW_NUMBER, "0", "1"},      {IDC_OPT_VIEW_NUMBER, "51", "50"}, {IDC_OPT_PERIOD, "-1", "35791"},
        {IDC_OPT_PERIOD, "40000", "35791"},   {IDC_OPT_LIST_NUMBER, "x", nullptr},
    };
    for (const Case& c : cases) {
        const std::string before = Config();
        DialogDriver driver;
        HWND focused = nullptr;
        HWND field = nullptr;
        driver.Then("参数设置", [&](HWND dlg) {
            DialogDriver::SetText(dlg, c.id, c.typed);
            // A valid zone is typed as well, so a partial save would show up as "5" in the check
            // below.
            DialogDriver::SetText(dlg, IDC_OPT_TIME_ZONE, "5");
            field = ::GetDlgItem(dlg, c.id);
            ::SendMessageA(dlg, WM_COMMAND, IDOK, 0);
            focused = ::GetFocus();
            DialogDriver::Press(dlg, IDCANCEL);
        });
        m_frame->OnOptions();
        const auto log = win::TakeMessageBoxLog();
        ASSERT_EQ(log.size(), 1u) << c.typed;
        if (c.message) {
            EXPECT_NE(log[0].text.find(c.message), std::string::npos) << log[0].text;
        }
        EXPECT_EQ(focused, field) << c.typed;
        EXPECT_EQ(Config(), before) << c.typed;
        // The zone is still "0" in memory, so nothing from the form was applied.
        EXPECT_EQ(std::string(GetConfig(CFG_OTHER_TIME_ZONE).GetString()), "0");
    }
}

// Home page, guest book and upgrade go through the recording launcher; the upgrade runs a copy of
// the updater placed in the user's folder.
TEST_F(FrameCommandsTest, TheToolCommandsOpenThePagesAndStartTheUpdaterCopy)
{
    RecordingLauncher launcher;
    win::SetShellLauncher(&launcher);
    const auto home = AppPath() / "home";
    // Points the user folder into the temporary program folder, so the updater copy lands where
    // the test can read it.
    win::SetUserConfigFolder(home.string());
    // Without an updater beside the program nothing starts.
    m_frame->OnOnlineUpgrade();
    EXPECT_TRUE(launcher.launches.empty());
    {
        // The contents only need to be readable later; the launcher never runs it.
        std::ofstream(AppPath() / "Updater.exe", std::ios::binary) << "#!/bin/sh\nexit 0\n";
    }
    // Makes the file executable for the owner, so it counts as an updater that can be started.
    std::filesystem::permissions(AppPath() / "Updater.exe", std::filesystem::perms::owner_all);
    m_frame->OnVisitHomePage();
    m_frame->OnVisitGuestBook();
    m_frame->OnOnlineUpgrade();
    // Both global overrides are reset before any ASSERT can return early, so no later test
    // inherits them.
    win::SetShellLauncher(nullptr);
    win::SetUserConfigFolder("");
    ASSERT_EQ(launcher.launches.size(), 3u);
    EXPECT_EQ(launcher.launches[0].kind, win::ShellLaunch::Kind::OpenWithDesktop);
    EXPECT_EQ(launcher.launches[0].target.rfind("http://", 0), 0u);
    EXPECT_EQ(launcher.launches[1].kind, win::ShellLaunch::Kind::OpenWithDesktop);
    // The guest book's address is the home page's address with "guestbook/" added.
    EXPECT_EQ(launcher.launches[1].target, launcher.launches[0].target + "guestbook/");
    const win::ShellLaunch& upgrade = launcher.launches[2];
    EXPECT_EQ(upgrade.kind, win::ShellLaunch::Kind::StartProgram);
    // What starts is the copy under home/updater, not the file beside the program.
    EXPECT_EQ(upgrade.target, (home / "updater" / "Updater.exe").string());
    EXPECT_EQ(tavrin::test::TempDir::Read(upgrade.target), "#!/bin/sh\nexit 0\n");
    // The program folder is its only parameter, without "silience-".
    EXPECT_EQ(upgrade.arguments, std::vector<std::string>{AppPath().string()});
    // The silent run at start-up gives the same parameter after its prefix.
    EXPECT_EQ(win::SplitParameters(CMainFrame::UpdaterParameters("silience-").GetString()),
              std::vector<std::string>{"silience-" + AppPath().string()});
}

// The browser for 访问主页 and 留言簿: a failure to start is told at once, and
// an opener that gives up after it was started (told on a thread of its own)
// is told in a box over the frame, shown on the frame's thread.
TEST_F(FrameCommandsTest, ThePagesTellABrowserThatDidNotStart)
{
    // When later is false the start fails at once; otherwise it succeeds, and a thread of its own
    // reports the failure through failedLater.
    struct FailingLauncher : win::ShellLauncher {
        bool later = false;
        std::vector<std::thread> threads;
        bool Launch(const win::ShellLaunch& launch) override
        {
            win::NoteShellAttempt("/usr/bin/xdg-open", later ? "exit status 3" : "not installed");
            if (!later)
                return false;
            // failedLater is copied into the thread, which may run after Launch has returned and
            // the request is gone.
            threads.emplace_back([failed = launch.failedLater] {
                win::NoteShellAttempt("/usr/bin/xdg-open", "exit status 3");
                failed();
            });
            return true;
        }
    } launcher;
    win::SetShellLauncher(&launcher);
    // Empties the log, so each case below sees only its own box.
    win::TakeMessageBoxLog();
    const struct {
        const char* label;
        bool later;
        bool guestBook; // else the home page
        const char* words;
    } cases[] = {
        {"home page, at once", false, false, "无法打开主页 http://"},
        {"guest book, later", true, true, "无法打开留言簿 http://"},
        {"home page, later", true, false, "无法打开主页 http://"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        launcher.later = c.later;
        if (c.guestBook)
            m_frame->OnVisitGuestBook();
        else
            m_frame->OnVisitHomePage();
        std::vector<win::MessageBoxRecord> log;
        // Waits up to 500 × 10 ms = 5 s, pumping each time, because a failure reported from the
        // thread reaches the box only through the frame's message queue.
        for (int i = 0; i < 500 && log.empty(); ++i) {
            Pump();
            log = win::TakeMessageBoxLog();
            if (log.empty())
                usleep(10000);
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].caption, "错误");
        EXPECT_EQ(log[0].owner, m_frame->m_hWnd);
        EXPECT_EQ(log[0].threadId, ::GetCurrentThreadId()) << "shown on the frame's thread";
        EXPECT_NE(log[0].text.find(c.words), std::string::npos) << log[0].text;
        EXPECT_NE(log[0].text.find(c.later ? "exit status 3" : "not installed"), std::string::npos) << log[0].text;
    }
    // The threads are joined before the launcher leaves scope, since each captured a copy of the
    // launcher's callback.
    for (std::thread& t : launcher.threads)
        t.join();
    win::SetShellLauncher(nullptr);
}

// Deleting an account: a refusal with no selection, a cancelled question, then OK, which removes
// the account and its folder under accounts.
TEST_F(FrameCommandsTest, DeletingAnAccountRemovesItsOwnFolderAfterTheQuestion)
{
    CAccount* kept = AddAccount("u1");
    AddClass(kept, "c1", "甲班");
    const auto folder = AppPath() / "accounts" / "u1";
    // The folder is made beforehand, so its removal can be seen.
    std::filesystem::create_directories(folder / "c1");
    RebuildTree();
    // No account selected: the refusal.
    m_frame->OnDeleteAccount();
    auto log = win::TakeMessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "请先选择希望删除的帐号！");
    EXPECT_EQ(log[0].caption, "警告");
    // Cancel keeps everything.
    Tree().SelectAccount(kept);
    // Queued answers are taken in order by the next boxes; here the question is answered with
    // Cancel.
    win::QueueMessageBoxAnswer(IDCANCEL);
    m_frame->OnDeleteAccount();
    log = win::TakeMessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "确定要删除选中的帐号及其班级吗？\n\n注意：本操作将永久删除此帐号的所有数据！");
    // The question must offer OK and Cancel, with a warning icon.
    EXPECT_EQ(log[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_EQ(Tree().GetAccountList().GetCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(folder));
    // The same question, now answered with OK.
    win::QueueMessageBoxAnswer(IDOK);
    m_frame->OnDeleteAccount();
    EXPECT_EQ(Tree().GetAccountList().GetCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(Outline(), "Tavrin[6]");
}

// The account's data folder is set outside accounts\, so IsOwnAccountFolder refuses it; the
// account goes, but the folder and its file stay.
TEST_F(FrameCommandsTest, AnAccountWhoseFolderLiesElsewhereLeavesThatFolderAlone)
{
    CAccount* account = AddAccount("u2");
    const auto outside = AppPath() / "elsewhere";
    std::filesystem::create_directories(outside);
    { std::ofstream(outside / "precious.txt") << "keep"; }
    account->SetDataFolder(AppDir() + "\\elsewhere");
    RebuildTree();
    Tree().SelectAccount(account);
    win::QueueMessageBoxAnswer(IDOK);
    m_frame->OnDeleteAccount();
    EXPECT_EQ(Tree().GetAccountList().GetCount(), 0);
    EXPECT_EQ(tavrin::test::TempDir::Read(outside / "precious.txt"), "keep");
}

// Deleting a class asks first and, on OK, removes only the class from the account and the tree;
// its downloaded files stay on disk.
TEST_F(FrameCommandsTest, DeletingAClassKeepsItsDataOnDisk)
{
    CAccount* account = AddAccount("u1");
    CSchoolClass* first = AddClass(account, "c1", "甲班", 2);
    AddClass(account, "c2", "乙班");
    const auto classFolder = AppPath() / "accounts" / "u1" / "c1";
    std::filesystem::create_directories(classFolder / "pictures");
    { std::ofstream(classFolder / "pictures" / "a.jpg") << "jpeg"; }
    RebuildTree();
    Tree().SelectClass(first);
    win::QueueMessageBoxAnswer(IDCANCEL);
    m_frame->OnDeleteClass();
    EXPECT_EQ(account->GetClassCount(), 2);
    win::QueueMessageBoxAnswer(IDOK);
    m_frame->OnDeleteClass();
    // One box per attempt: the cancelled question and the confirmed one.
    const auto log = win::TakeMessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].text,
              "确定要删除选中的班级吗？\n\n注意：本操作不会删除已经下载的数据，你\n可以通过更新帐号恢复这些数据。");
    EXPECT_EQ(account->GetClassCount(), 1);
    EXPECT_EQ(tavrin::test::TempDir::Read(classFolder / "pictures" / "a.jpg"), "jpeg");
    EXPECT_EQ(Outline().find("甲班"), std::string::npos) << Outline();
}

// Uploading photos writes upload_picture.htm into the class folder, switches the list to page 1,
// sets the compose pane to a photo comment and shows the page. When the file cannot be written,
// empty.htm is shown.
TEST_F(FrameCommandsTest, TheUploadPageIsWrittenAndShownOnThePhotoTab)
{
    CAccount* account = AddAccount("u1");
    CSchoolClass* schoolClass = AddClass(account, "c1", "甲班");
    RebuildTree();
    Tree().SelectClass(schoolClass);
    const auto page = AppPath() / "accounts" / "u1" / "c1" / "upload_picture.htm";
    m_frame->OnUploadPhotos();
    EXPECT_EQ(m_frame->m_pListView->GetCurrentPage(), 1);
    // The compose pane follows the switch: a photo comment, no subject.
    CString mode;
    // The mode box's current item tells which kind of message the compose pane will send.
    m_frame->m_pComposeView->m_wndMode.GetLBText(m_frame->m_pComposeView->m_wndMode.GetCurSel(), mode);
    EXPECT_EQ(std::string(mode.GetString()), "新照片评论");
    EXPECT_FALSE(m_frame->m_pComposeView->m_wndSubject.IsWindowEnabled());
    ASSERT_TRUE(std::filesystem::is_regular_file(page));
    // The file holds exactly what the picture store renders.
    EXPECT_EQ(tavrin::test::TempDir::Read(page), std::string(schoolClass->GetPictureStore()->RenderUploadPage().GetString()));
    EXPECT_NE(std::string(m_frame->m_pDispView->GetLocationURL().GetString()).find("upload_picture.htm"),
              std::string::npos);
    // A page that cannot be written: the empty page, not the older file.
    std::filesystem::remove(page);
    // A folder now sits where the file goes, so writing it must fail.
    std::filesystem::create_directories(page / "blocked");
    // Back on tab 0, so the switch to page 1 made by the second command can be seen.
    m_frame->m_pListView->m_wndTab.SetActiveView(0);
    m_frame->OnUploadPhotos();
    EXPECT_EQ(m_frame->m_pListView->GetCurrentPage(), 1);
    EXPECT_NE(std::string(m_frame->m_pDispView->GetLocationURL().GetString()).find("empty.htm"), std::string::npos)
        << m_frame->m_pDispView->GetLocationURL().GetString();
}

namespace {

// A window of the test's own: runs the steps posted to it in turn, as the
// desktop's events would come while a dialog runs.
class StepWindow {
public:
    // Registers the window class and creates a small visible popup; the same class also serves the
    // modeless window made later.
    StepWindow()
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = "TavrinTestSteps";
        ::RegisterClassA(&wc);
        // The object's pointer is stored after creation, so messages sent during CreateWindowExA
        // find no object and go to DefWindowProcA.
        m_hwnd = ::CreateWindowExA(0, "TavrinTestSteps", "steps", WS_POPUP | WS_VISIBLE, 600, 500, 40, 40, nullptr,
                                   nullptr, nullptr, nullptr);
        ::SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~StepWindow() { ::DestroyWindow(m_hwnd); }
    // Posts one WM_APP message for each step queued, so each message runs exactly one step, in
    // order.
    void Post(std::function<void()> step)
    {
        m_steps.push_back(std::move(step));
        ::PostMessageA(m_hwnd, WM_APP, 0, 0);
    }
    HWND m_hwnd = nullptr;

private:
    // Runs the oldest step on WM_APP; other messages, a missing object or an empty queue fall
    // through to the default handling.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<StepWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (message != WM_APP || !self || self->m_steps.empty())
            return ::DefWindowProcA(hwnd, message, wParam, lParam);
        // The step is taken off the queue before it runs, since a step may run a message loop or
        // post more steps and must find the queue already moved on.
        auto step = std::move(self->m_steps.front());
        self->m_steps.pop_front();
        step();
        return 0;
    }
    // Steps waiting to run, oldest first.
    std::deque<std::function<void()>> m_steps;
};

} // namespace

// While the options dialog runs, commands that would open any of the three dialogs must not open a
// second one. They must bring the frame back from the tray and hand the keys to the running
// dialog.
TEST_F(FrameCommandsTest, WhileADialogRunsACommandForAnotherBringsItForward)
{
    CAccount* account = AddAccount("u1");
    CSchoolClass* schoolClass = AddClass(account, "c1", "甲班");
    RebuildTree();
    Tree().SelectClass(schoolClass);
    // The steps run inside the options dialog's own message loop, because it dispatches the WM_APP
    // messages posted to this window.
    StepWindow steps;
    // Each would open a dialog of its own, as the tray's menu and the keys send them.
    const UINT commands[] = {ID_OPTIONS, ID_ADD_ACCOUNT, ID_READ_ALL_MESSAGES};
    // Filled in by the steps, read after the dialog has closed.
    HWND hOptions = nullptr, hActive = nullptr;
    bool frameShown = false;
    std::vector<std::string> seen;
    {
        DialogDriver driver;
        // Steps are posted only once the dialog is up, so they reach the frame while it is blocked
        // by the modal loop.
        driver.Then("参数设置", [&](HWND dlg) {
            hOptions = dlg;
            // The frame goes to the tray and another window takes the keys.
            steps.Post([&] {
                ::ShowWindow(m_hwnd, SW_HIDE);
                ::SetActiveWindow(steps.m_hwnd);
            });
            for (UINT id : commands)
                steps.Post([this, id] { ::SendMessageA(m_hwnd, WM_COMMAND, id, 0); });
            // The last step records the result before Cancel closes the options dialog.
            steps.Post([&] {
                hActive = ::GetActiveWindow();
                frameShown = ::IsWindowVisible(m_hwnd) != FALSE;
                DialogDriver::Press(hOptions, IDCANCEL);
            });
        });
        // A second dialog is closed at once, so a faulty run ends.
        for (const char* title : {"参数设置", "添加新帐号", "读取全部"})
            driver.Then(title, [](HWND dlg) { DialogDriver::Press(dlg, IDCANCEL); });
        // Returns only when the last step cancels the dialog, or when a second dialog is closed by
        // a fallback handler.
        m_frame->OnOptions();
        // Copied before the driver leaves scope.
        seen = driver.seen;
    }
    EXPECT_EQ(seen, std::vector<std::string>{"参数设置"}) << "no second dialog";
    EXPECT_TRUE(frameShown) << "the frame is back from the tray";
    EXPECT_EQ(hActive, hOptions) << "the running dialog has the keys";
    EXPECT_TRUE(::IsWindowEnabled(m_hwnd));

    // A modeless window of the frame leaves it enabled: its commands act.
    HWND hModeless = ::CreateWindowExA(0, "TavrinTestSteps", "modeless", WS_POPUP | WS_VISIBLE, 100, 100, 40, 40,
                                       m_hwnd, nullptr, nullptr, nullptr);
    ::SetActiveWindow(hModeless);
    // With an owned modeless window active and no dialog running, ID_OPTIONS must open the dialog
    // as usual.
    DialogDriver again;
    again.Then("参数设置", [](HWND dlg) { DialogDriver::Press(dlg, IDCANCEL); });
    ::SendMessageA(m_hwnd, WM_COMMAND, ID_OPTIONS, 0);
    EXPECT_EQ(again.seen, std::vector<std::string>{"参数设置"});
    ::DestroyWindow(hModeless);
}

// Read all needs a selected class, and Cancel starts no update. The update handlers enable account
// commands only on the account item, and only while a guarded account is unlocked.
TEST_F(FrameCommandsTest, ReadAllStartsNothingOnCancelAndTheEnablingRules)
{
    CAccount* account = AddAccount("u1");
    CSchoolClass* schoolClass = AddClass(account, "c1", "甲班");
    RebuildTree();
    DialogDriver driver;
    driver.Then("读取全部", [&](HWND dlg) { DialogDriver::Press(dlg, IDCANCEL); });
    // Without a class no dialog opens.
    m_frame->OnReadAllMessages();
    // The handler is still pending, so no dialog opened.
    EXPECT_EQ(driver.Pending(), 1u);
    Tree().SelectClass(schoolClass);
    m_frame->OnReadAllMessages();
    EXPECT_EQ(driver.Pending(), 0u);
    // Cancel must not leave the class's message store updating.
    EXPECT_FALSE(schoolClass->GetMessageStore()->IsUpdating());
    // The account's commands need the account item itself.
    struct Probe : CCmdUI {
        BOOL enabled = -1;
        void Enable(BOOL bOn) override { enabled = bOn; }
    };
    CMainFrame* frame = m_frame;
    // Calls one of the frame's update handlers through a pointer to member and returns what it
    // passed to Enable.
    auto state = [frame](void (CMainFrame::*update)(CCmdUI*)) {
        Probe probe;
        (frame->*update)(&probe);
        return probe.enabled;
    };
    // With a class selected, the class commands are enabled but Delete account is not.
    EXPECT_FALSE(state(&CMainFrame::OnUpdateDeleteAccount));
    EXPECT_TRUE(state(&CMainFrame::OnUpdateDeleteClass));
    EXPECT_TRUE(state(&CMainFrame::OnUpdateReadMessages));
    Tree().SelectAccount(account);
    EXPECT_TRUE(state(&CMainFrame::OnUpdateDeleteAccount));
    EXPECT_TRUE(state(&CMainFrame::OnUpdateRefreshClassInfo));
    EXPECT_TRUE(state(&CMainFrame::OnUpdateAccountProperties));
    EXPECT_TRUE(state(&CMainFrame::OnUpdateReadProfile));
    EXPECT_FALSE(state(&CMainFrame::OnUpdateDeleteClass));
    // A guarded account takes none of them until its password was typed.
    account->SetAccessPassword("ap");
    account->SetAccessEnabled(TRUE);
    account->SetLocked(TRUE);
    EXPECT_FALSE(state(&CMainFrame::OnUpdateDeleteAccount));
    EXPECT_FALSE(state(&CMainFrame::OnUpdateRefreshClassInfo));
    EXPECT_FALSE(state(&CMainFrame::OnUpdateAccountProperties));
    EXPECT_FALSE(state(&CMainFrame::OnUpdateReadProfile));
}
