// The account tree over a real frame built headless: rebuild, bold states,
// selection effects, renaming, the folder names of new accounts, the
// add-account, properties and access dialogs as the tree and the user
// drive them, and a class-list worker replacing classes during rebuilds.
#include "tests/app/AppTestSupport.h"
#include "app/MiscView.h"
#include "app/MsgDispView.h"

#include "app/dialogs/AccountPropertiesDlg.h"
#include "app/dialogs/AddAccountDlg.h"
#include "app/MsgListView.h"
#include "core/model/Account.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "platform/browser/HeadlessEngine.h"
#include "platform/win/Locale.h"
#include "platform/win/MessageBox.h"
#include "providers/5460/Account5460.h"
#include "res/resource.h"
#include "reports/res/ReportsIds.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace tavrin;
using test::DialogDriver;

namespace {

// Tests the account tree against a real frame built without a screen, and compares its shape
// through Outline() strings. Each label is followed by its image index in brackets. '+' marks an
// item whose children are expanded, and '*' marks a bold item. Tests add accounts and classes
// through fixture helpers, call RebuildTree, and then check the selection, caption, panes and
// dialogs. TearDown clears queued message box answers and the box log, and resets the user locale
// before the frame fixture's own teardown, so no test leaves answers or a locale for the next one.
// The NewAccountFolder tests call static helpers and need no frame.
class TavrinViewTest : public test::FrameFixture {
protected:
    void TearDown() override
    {
        // An answer queued but never used would otherwise answer a message box in a later test.
        win::ClearMessageBoxAnswers();
        // Taking the log empties it, and the entries are thrown away here.
        win::TakeMessageBoxLog();
        win::SetUserLocaleName("");
        FrameFixture::TearDown();
    }
    std::filesystem::path AccountFolder(const char* name) const { return AppPath() / "accounts" / name; }
    std::string ReadFile(const std::filesystem::path& path) const { return test::TempDir::Read(path); }
    // Returns the index-th account under the root, or nullptr when there are fewer accounts,
    // because the loop stops on a null item. Index 2, for example, takes two GetNextSiblingItem
    // steps from the first child.
    HTREEITEM AccountItem(int index)
    {
        HTREEITEM item = TreeCtrl().GetChildItem(TreeCtrl().GetRootItem());
        for (int i = 0; item && i < index; ++i)
            item = TreeCtrl().GetNextSiblingItem(item);
        return item;
    }
};

TEST_F(TavrinViewTest, AnEmptyListGivesTheRootOnlySelectedAndNotBoldAndAsksToAdd)
{
    // The root alone, with no '+' and no '*', because it has no children and nothing is unread.
    EXPECT_EQ(Outline(), "Tavrin[6]");
    EXPECT_EQ(TreeCtrl().GetSelectedItem(), TreeCtrl().GetRootItem());
    EXPECT_EQ(Caption(), "Tavrin");
    EXPECT_NE(m_frame->m_hCaptionIcon, nullptr);
    EXPECT_EQ(Tree().GetCurrentAccount(), nullptr);
    EXPECT_EQ(Tree().GetCurrentClass(), nullptr);
    // The question comes once the loop runs; No leaves the tree as it is.
    win::QueueMessageBoxAnswer(IDNO);
    // Pumping runs the loop that asks the question, and the IDNO queued above answers it.
    Pump();
    auto log = win::TakeMessageBoxLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "您还没有添加任何帐号，现在就添加吗？");
    EXPECT_EQ(log[0].caption, "提示");
    // A Yes/No box with the information icon.
    EXPECT_EQ(log[0].type, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));
    // No leaves the list empty, so the root is still the only item.
    EXPECT_EQ(Outline(), "Tavrin[6]");
}

TEST_F(TavrinViewTest, RebuildLabelsImagesDataExpansionAndTheDefaultNameStoredBack)
{
    // The arguments are the user name, the provider and an optional custom name, which becomes the
    // label.
    CAccount* alpha = AddAccount("alpha", "5460(电信用户)", "甲帐号");
    CSchoolClass* one = AddClass(alpha, "101", "高三(1)班");
    // An empty class name gives an empty label, shown in the outline as " [8]".
    CSchoolClass* two = AddClass(alpha, "102", "");
    // With no custom name, the label is built as user@provider.
    CAccount* plain = AddAccount("bob", "ChinaRen(Sohu用户)");
    AddClass(plain, "201", "二班");
    CAccount* guarded = AddAccount("carol", "5460(网通用户)", "丙");
    AddClass(guarded, "301", "三班");
    // Only this account has access enabled, a password set and is locked. In the outline it is the
    // only account without '+', so its class stays collapsed.
    guarded->SetAccessEnabled(TRUE);
    guarded->SetAccessPassword("secret");
    guarded->SetLocked(TRUE);
    // Protected but unlocked, and locked but unprotected: neither is guarded.
    CAccount* open1 = AddAccount("dave", "5460(电信用户)", "丁");
    open1->SetAccessEnabled(TRUE);
    AddClass(open1, "401", "四班");
    CAccount* open2 = AddAccount("eve", "5460(电信用户)", "戊");
    open2->SetLocked(TRUE);
    AddClass(open2, "501", "五班");
    // With no selection, the rebuild's own choice of the root can be seen at the check that
    // follows.
    TreeCtrl().SelectItem(nullptr);

    Tree().RebuildTree();
    EXPECT_EQ(Outline(), "Tavrin[6]+(甲帐号[7]+(高三(1)班[8] [8]) bob@ChinaRen(Sohu用户)[7]+(二班[8]) 丙[7](三班[8]) "
                         "丁[7]+(四班[8]) 戊[7]+(五班[8]))");
    EXPECT_EQ(plain->GetCustoName(), "bob@ChinaRen(Sohu用户)") << "the label is kept as the display name";
    EXPECT_EQ(TreeCtrl().GetSelectedItem(), TreeCtrl().GetRootItem());
    EXPECT_EQ(Caption(), "Tavrin");
    // The root carries 0 as its data. Account items carry their CAccount pointer and class items
    // their CSchoolClass pointer, so code can map an item back to its object.
    EXPECT_EQ(TreeCtrl().GetItemData(TreeCtrl().GetRootItem()), 0u);
    EXPECT_EQ(TreeCtrl().GetItemData(AccountItem(0)), reinterpret_cast<DWORD_PTR>(alpha));
    HTREEITEM first = TreeCtrl().GetChildItem(AccountItem(0));
    EXPECT_EQ(TreeCtrl().GetItemData(first), reinterpret_cast<DWORD_PTR>(one));
    EXPECT_EQ(TreeCtrl().GetItemData(TreeCtrl().GetNextSiblingItem(first)), reinterpret_cast<DWORD_PTR>(two));
    // The rebuild points each account's notifications at the fixture's window.
    EXPECT_EQ(alpha->GetNotifyWnd(), m_hwnd);

    // The stored name shows in the next rebuild; an account renamed meanwhile keeps its new name.
    alpha->SetCustoName("");
    // An account whose name is empty again gets user@provider, both stored and on its label.
    Tree().RebuildTree();
    EXPECT_EQ(alpha->GetCustoName(), "alpha@5460(电信用户)");
    EXPECT_EQ(TreeCtrl().GetItemText(AccountItem(0)), "alpha@5460(电信用户)");
}

TEST_F(TavrinViewTest, BoldClassesAccountsAndRoot)
{
    // Counts of unread messages, pictures and notes passed to AddClass for class 甲, and whether
    // the outline should show bold.
    struct Case {
        const char* what;
        int messages, pictures, notes;
        bool bold;
    };
    const Case cases[] = {
        {"nothing unread", 0, 0, 0, false},
        {"an unread message", 1, 0, 0, true},
        {"an unread photo", 0, 2, 0, true},
        {"an unread note", 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a single fresh account "a", which is removed at the end of the
        // loop.
        CAccount* account = AddAccount("a");
        ASSERT_NE(account, nullptr);
        AddClass(account, "1", "甲", c.messages, c.pictures, c.notes);
        AddClass(account, "2", "乙");
        Tree().RebuildTree();
        const char* b = c.bold ? "*" : "";
        // Bold spreads upward. For an unread message the expected outline is
        // "Tavrin[6]+*(a@5460(电信用户)[7]+*(甲[8]* 乙[8]))": '*' follows the class label, and it comes
        // before the children of the account and of the root.
        EXPECT_EQ(Outline(), std::string("Tavrin[6]+") + b + "(a@5460(电信用户)[7]+" + b + "(甲[8]" + b + " 乙[8]))");
        // Reading everything clears the bold states at the next update.
        for (int i = 0; i < account->GetClassCount(); ++i)
            for (CClassStore* store : {static_cast<CClassStore*>(account->GetClassAt(i)->GetMessageStore()),
                                       static_cast<CClassStore*>(account->GetClassAt(i)->GetPictureStore()),
                                       static_cast<CClassStore*>(account->GetClassAt(i)->GetPrivateStore())})
                for (int k = 0; k < store->GetItemCount(); ++k)
                    store->GetItem(k)->m_read = 1;
        // UpdateItemStates recomputes the bold states on the existing items without a rebuild.
        Tree().UpdateItemStates();
        EXPECT_EQ(Outline(), "Tavrin[6]+(a@5460(电信用户)[7]+(甲[8] 乙[8]))");
        Tree().GetAccountList().Remove(account);
    }
    // Two accounts: only the one with unread data is bold, and the root.
    CAccount* quiet = AddAccount("q");
    AddClass(quiet, "1", "甲");
    CAccount* busy = AddAccount("b");
    AddClass(busy, "1", "乙", 3);
    Tree().RebuildTree();
    // The root is bold because one of its accounts is. The quiet account stays plain.
    EXPECT_EQ(Outline(), "Tavrin[6]+*(q@5460(电信用户)[7]+(甲[8]) b@5460(电信用户)[7]+*(乙[8]*))");
}

TEST_F(TavrinViewTest, SelectingSetsTheCaptionAndWritesAMissingProfilePage)
{
    CAccount* withFolder = AddAccount("has");
    CAccount* withPage = AddAccount("page");
    CAccount* without = AddAccount("none");
    CSchoolClass* schoolClass = AddClass(withFolder, "7", "高三(2)班");
    // Three setups: a folder without a page, a folder with a page, and no folder at all.
    std::filesystem::create_directories(AccountFolder("has"));
    std::filesystem::create_directories(AccountFolder("page"));
    std::ofstream(AccountFolder("page") / "profile.htm") << "downloaded";
    Tree().RebuildTree();

    struct Case {
        const char* what;
        std::function<void()> select;
        std::string caption;
    };
    const Case cases[] = {
        {"account with a folder", [&] { Tree().SelectAccount(withFolder); }, "has@5460(电信用户)"},
        {"account with its page", [&] { Tree().SelectAccount(withPage); }, "page@5460(电信用户)"},
        {"account without a folder", [&] { Tree().SelectAccount(without); }, "none@5460(电信用户)"},
        {"class", [&] { Tree().SelectClass(schoolClass); }, "第一中学 - 高三(2)班"},
        {"root", [&] { TreeCtrl().SelectItem(TreeCtrl().GetRootItem()); }, "Tavrin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        EXPECT_EQ(Caption(), c.caption);
        // Every selection, the root included, leaves a caption icon set.
        EXPECT_NE(m_frame->m_hCaptionIcon, nullptr);
    }
    EXPECT_EQ(Tree().GetCurrentClass(), nullptr);
    const std::string page = ReadFile(AccountFolder("has") / "profile.htm");
    // Selecting an account whose folder has no profile page writes one from the template. The
    // check requires the not-downloaded text to be present and the bracketed marker text to be
    // absent.
    EXPECT_NE(page.find("个人档案尚未下载."), std::string::npos);
    EXPECT_EQ(page.find("[当前状态]"), std::string::npos);
    // A page that is already there is never overwritten.
    EXPECT_EQ(ReadFile(AccountFolder("page") / "profile.htm"), "downloaded");
    // Selecting an account does not create its folder.
    EXPECT_FALSE(std::filesystem::exists(AccountFolder("none")));

    // Without the template nothing is written.
    std::filesystem::remove(AccountFolder("has") / "profile.htm");
    // Removes the profile_status.htm template itself.
    std::filesystem::remove(AppPath() / "styles" / "common" / "profile_status.htm");
    Tree().SelectAccount(withFolder);
    EXPECT_FALSE(std::filesystem::exists(AccountFolder("has") / "profile.htm"));

    // The current account and class follow the selection.
    Tree().SelectClass(schoolClass);
    // Selecting a class clears the current account, and selecting an account clears the current
    // class.
    EXPECT_EQ(Tree().GetCurrentClass(), schoolClass);
    EXPECT_EQ(Tree().GetCurrentAccount(), nullptr);
    Tree().SelectAccount(withFolder);
    EXPECT_EQ(Tree().GetCurrentAccount(), withFolder);
    EXPECT_EQ(Tree().GetCurrentClass(), nullptr);
}

// The selection drives the two browser panes: the account's profile in the
// display pane, the class page and the log in the other-information pane.
TEST_F(TavrinViewTest, SelectingFillsTheDisplayPaneAndTheOtherInformationPane)
{
    // Without the compose pane's automatic preview, which fills the display pane too.
    SetConfigInt(CFG_COMPOSE_PREVIEW, 0);
    CAccount* account = AddAccount("a");
    CSchoolClass* schoolClass = AddClass(account, "7", "高三(2)班");
    std::filesystem::create_directories(AccountFolder("a") / "7");
    // The class page carries a width variable that selecting the class rewrites, as checked below.
    std::ofstream(AccountFolder("a") / "7" / "misc.htm")
        << "<html><script>var width = 300;\nfunction swap_size(o) { o.width = width; }</script></html>";
    Tree().RebuildTree();
    // The rebuild asks the class for its class information; the lines of
    // that update are in the logs before the test's own.
    // Peeking serves what the worker sends; posted messages stay queued.
    while (schoolClass->IsUpdatingClassInfo()) {
        MSG msg;
        ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
        std::this_thread::yield();
    }
    // The counts are taken after that update, so the expected totals are these counts plus the
    // test's own lines.
    const int accountLines = account->GetLogCount();
    const int classLines = schoolClass->GetLogCount();
    account->Log("account line 1.");
    account->Log("account line 2.");
    schoolClass->Log("class line.");
    CMsgDispView* display = m_frame->m_pDispView;
    CMiscView* misc = m_frame->m_pMiscView;
    ASSERT_NE(display, nullptr);
    ASSERT_NE(misc, nullptr);
    // The URL the headless engine in a browser window shows, or "(no engine)" when the window
    // hosts none.
    auto shown = [](HWND browser) {
        tavrin::browser::HeadlessEngine* engine = tavrin::browser::HeadlessEngine::FromHost(browser);
        return engine ? engine->GetLocationURL() : std::string("(no engine)");
    };
    auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    auto firstLogLine = [&] { return std::string(misc->m_wndLog.GetItemText(0, 1)); };

    Tree().SelectAccount(account);
    EXPECT_TRUE(endsWith(shown(display->m_wndBrowser.m_hWnd), "/accounts/a/profile.htm"))
        << shown(display->m_wndBrowser.m_hWnd);
    EXPECT_TRUE(endsWith(shown(misc->m_wndBrowser.m_hWnd), "/styles/common/empty.htm"));
    // The pane lists all of the account's lines: the earlier ones plus the two added here.
    ASSERT_EQ(misc->m_wndLog.GetItemCount(), accountLines + 2);
    EXPECT_TRUE(endsWith(firstLogLine(), "account line 2.")) << firstLogLine();

    Tree().SelectClass(schoolClass);
    EXPECT_TRUE(endsWith(shown(display->m_wndBrowser.m_hWnd), "/styles/common/empty.htm")) << shown(display->m_wndBrowser.m_hWnd);
    EXPECT_TRUE(endsWith(shown(misc->m_wndBrowser.m_hWnd), "/accounts/a/7/misc.htm"));
    CRect client;
    misc->GetClientRect(&client);
    // Selecting the class rewrites the width as the pane's client width minus 15. A 315-pixel-wide
    // pane, for example, gives "var width = 300;".
    EXPECT_NE(ReadFile(AccountFolder("a") / "7" / "misc.htm").find("var width = " + std::to_string(client.Width() - 15) + ";"),
              std::string::npos);
    // Only the class's own lines are shown, and the account's lines are not.
    ASSERT_EQ(misc->m_wndLog.GetItemCount(), classLines + 1);
    EXPECT_TRUE(endsWith(firstLogLine(), "class line."));

    TreeCtrl().SelectItem(TreeCtrl().GetRootItem());
    EXPECT_TRUE(endsWith(shown(display->m_wndBrowser.m_hWnd), "/styles/common/empty.htm"));
    EXPECT_TRUE(endsWith(shown(misc->m_wndBrowser.m_hWnd), "/styles/common/empty.htm"));
    // Selecting the root empties the log.
    EXPECT_EQ(misc->m_wndLog.GetItemCount(), 0);

    // The log's small images are the tree's nine.
    CImageList* images = misc->m_wndLog.GetImageList(LVSIL_SMALL);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetImageCount(), 9);
}

// The class reports from the frame: enabled only with a class; the export
// dialog gets the class; the statistics run shows its first page.
TEST_F(TavrinViewTest, ExportAndStatisticsWorkOnTheSelectedClass)
{
    CAccount* account = AddAccount("a");
    CSchoolClass* schoolClass = AddClass(account, "7", "高三(2)班");
    std::filesystem::create_directories(AccountFolder("a") / "7");
    // Four messages with ids "1" to "4". Their authors alternate, starting with 乙 at i = 0.
    for (int i = 0; i < 4; ++i) {
        auto* item = new CMessageItem;
        item->m_custoId.Format("%d", i + 1);
        item->m_id = item->m_custoId;
        item->m_user = i % 2 ? "甲" : "乙";
        item->m_time = "2005-03-01 10:00";
        schoolClass->GetMessageStore()->AddItem(item);
    }
    Tree().RebuildTree();
    // Runs the frame's update handler for a command id and reports whether it left the command
    // enabled.
    auto enabled = [&](UINT id) {
        CTestCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(m_frame, TRUE);
        return ui.m_bEnabled != FALSE;
    };
    for (UINT id : {ID_EXPORT_DATA, ID_MESSAGE_STATISTICS}) {
        SCOPED_TRACE(id);
        Tree().SelectAccount(account);
        // Both commands are disabled while an account is selected, and enabled once a class is.
        EXPECT_FALSE(enabled(id)) << "an account is no class";
        Tree().SelectClass(schoolClass);
        EXPECT_TRUE(enabled(id));
    }

    // The first-run question, asked because the frame began without accounts.
    win::QueueMessageBoxAnswer(IDNO);
    Pump();
    // The driver answers dialogs by title. This handler reads the planned count and then quits the
    // export dialog.
    DialogDriver driver;
    std::string count;
    driver.Then("导出数据", [&](HWND dlg) {
        count = DialogDriver::Text(dlg, IDC_EXPORT_MESSAGE_COUNT);
        DialogDriver::Press(dlg, IDC_EXPORT_QUIT);
    });
    m_frame->SendMessage(WM_COMMAND, ID_EXPORT_DATA);
    // No handler is left waiting, so the export dialog did open and was answered.
    EXPECT_EQ(driver.Pending(), 0u);
    // rfind with position 0 tests whether the text starts with the given prefix.
    EXPECT_EQ(count.rfind("共有 ", 0), 0u) << "the dialog planned the class's messages: " << count;

    // The statistics dialog closes by itself once its pages are written.
    m_frame->SendMessage(WM_COMMAND, ID_MESSAGE_STATISTICS);
    // seen lists the titles of the dialogs met, in order: export first, then statistics.
    ASSERT_EQ(driver.seen.size(), 2u);
    EXPECT_EQ(driver.seen[1], "留言统计");
    tavrin::browser::HeadlessEngine* engine =
        tavrin::browser::HeadlessEngine::FromHost(m_frame->m_pDispView->m_wndBrowser.m_hWnd);
    ASSERT_NE(engine, nullptr);
    const std::string shown = engine->GetLocationURL();
    // The first statistics page is written into the selected class's folder.
    const std::string page = "/accounts/a/7/statistic_by_author_11.htm";
    EXPECT_TRUE(shown.size() >= page.size() && shown.compare(shown.size() - page.size(), page.size(), page) == 0)
        << shown;
}

TEST_F(TavrinViewTest, TheCaptionIconIsTheSelectedItemsImage)
{
    CAccount* account = AddAccount("a");
    Tree().RebuildTree();
    // Each caption icon matches the image list's own icon of that index, pixel for pixel.
    auto centre = [](HICON icon) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        CClientDC screen(nullptr);
        bitmap.CreateCompatibleBitmap(&screen, 16, 16);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 16, 16, RGB(1, 2, 3));
        ::DrawIconEx(dc.GetSafeHdc(), 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pixels.push_back(dc.GetPixel(x, y));
        dc.SelectObject(old);
        return pixels;
    };
    CImageList* images = TreeCtrl().GetImageList(TVSIL_NORMAL);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetImageCount(), 9);
    const auto rootPixels = centre(m_frame->m_hCaptionIcon);
    // ExtractIcon creates a new icon, which is destroyed once it has been compared.
    HICON six = images->ExtractIcon(6);
    EXPECT_EQ(rootPixels, centre(six));
    ::DestroyIcon(six);
    Tree().SelectAccount(account);
    HICON seven = images->ExtractIcon(7);
    EXPECT_EQ(centre(m_frame->m_hCaptionIcon), centre(seven));
    // The account image differs from the root image, so this comparison can tell the two apart.
    EXPECT_NE(centre(seven), rootPixels);
    ::DestroyIcon(seven);
    // Magenta is transparent: the corner of the house shows the background.
    EXPECT_EQ(rootPixels[0], RGB(1, 2, 3));
}

TEST_F(TavrinViewTest, F2EditsAccountsAndClassesAndIsAlwaysTaken)
{
    CAccount* account = AddAccount("a");
    CSchoolClass* schoolClass = AddClass(account, "1", "甲");
    Tree().RebuildTree();
    struct Case {
        const char* what;
        std::function<void()> select;
        bool edits;
    };
    const Case cases[] = {
        {"root", [&] { TreeCtrl().SelectItem(TreeCtrl().GetRootItem()); }, false},
        {"nothing", [&] { TreeCtrl().SelectItem(nullptr); }, false},
        {"account", [&] { Tree().SelectAccount(account); }, true},
        {"class", [&] { Tree().SelectClass(schoolClass); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        // A hand-built F2 key-down sent straight to PreTranslateMessage.
        MSG msg{Tree().GetSafeHwnd(), WM_KEYDOWN, VK_F2, 0, 0, {}};
        // F2 is taken in every case. An edit only starts on an account or a class.
        EXPECT_TRUE(Tree().PreTranslateMessage(&msg));
        EXPECT_EQ(TreeCtrl().GetEditControl() != nullptr, c.edits);
        // Cancels any edit, so the next case starts without an open editor.
        TreeCtrl().EndEditLabelNow(TRUE);
    }
    // Other keys go on to the tree's own handling.
    MSG other{Tree().GetSafeHwnd(), WM_KEYDOWN, VK_F3, 0, 0, {}};
    // F3 is not taken, so the message goes on to the tree.
    EXPECT_FALSE(Tree().PreTranslateMessage(&other));
}

TEST_F(TavrinViewTest, LabelEditsRenameAccountsAndClasses)
{
    CAccount* account = AddAccount("a", "5460(电信用户)", "旧名");
    CSchoolClass* schoolClass = AddClass(account, "1", "甲");
    Tree().RebuildTree();
    // Edits the selected item's label: text, or null to cancel.
    auto edit = [&](const char* text) {
        HTREEITEM item = TreeCtrl().GetSelectedItem();
        CEdit* editor = TreeCtrl().EditLabel(item);
        ASSERT_NE(editor, nullptr);
        if (text) {
            editor->SetWindowText(text);
            TreeCtrl().EndEditLabelNow(FALSE);
        } else {
            // Typing text before cancelling shows that a cancelled edit discards what was typed.
            editor->SetWindowText("不要");
            TreeCtrl().EndEditLabelNow(TRUE);
        }
    };
    struct Case {
        const char* what;
        std::function<void()> select;
        const char* text;
        std::string label;
        std::function<std::string()> stored;
    };
    // The cases run in order on the same objects. The cancelled case therefore expects "新名" from
    // the case before it.
    const Case cases[] = {
        {"account renamed", [&] { Tree().SelectAccount(account); }, "新名", "新名",
         [&] { return std::string(account->GetCustoName()); }},
        {"account edit cancelled", [&] { Tree().SelectAccount(account); }, nullptr, "新名",
         [&] { return std::string(account->GetCustoName()); }},
        {"class renamed", [&] { Tree().SelectClass(schoolClass); }, "乙班", "乙班",
         [&] { return std::string(schoolClass->GetCustoName()); }},
        {"class emptied", [&] { Tree().SelectClass(schoolClass); }, "", "",
         [&] { return std::string(schoolClass->GetCustoName()); }},
        {"account emptied", [&] { Tree().SelectAccount(account); }, "", "",
         [&] { return std::string(account->GetCustoName()); }},
        {"root renamed until the next rebuild", [&] { TreeCtrl().SelectItem(TreeCtrl().GetRootItem()); }, "根", "根",
         [&] { return std::string(account->GetCustoName()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        edit(c.text);
        EXPECT_EQ(std::string(TreeCtrl().GetItemText(TreeCtrl().GetSelectedItem())), c.label);
        // For the root only the label is checked, because no stored name goes with it.
        if (std::string(c.what).rfind("root", 0) != 0) {
            EXPECT_EQ(c.stored(), c.label);
        }
    }
    // The rebuild names the emptied account again and keeps the empty class name.
    Tree().RebuildTree();
    // The root label is back to "Tavrin". The class keeps its empty name.
    EXPECT_EQ(Outline(), "Tavrin[6]+(a@5460(电信用户)[7]+([8]))");
    EXPECT_EQ(account->GetCustoName(), "a@5460(电信用户)");
}

TEST_F(TavrinViewTest, AClassListWorkerReplacingTheClassesWhileTheTreeRebuilds)
{
    CAccount* account = AddAccount("w");
    // Builds a class belonging to the account, with its stores, for the worker to swap in.
    auto make = [&](const char* id, const char* name) {
        CSchoolClass* schoolClass = account->CreateClass();
        schoolClass->SetAccount(account);
        schoolClass->SetId(id);
        schoolClass->SetCustoName(name);
        schoolClass->CreateStores();
        return schoolClass;
    };
    const std::vector<CSchoolClass*> sets[2] = {{make("1", "甲"), make("2", "乙")}, {make("3", "丙")}};
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread worker([&] {
        // k flips between 0 and 1, so the worker alternates the two sets until it is stopped.
        for (int k = 0; !stop.load(); k ^= 1) {
            CArray<CSchoolClass*, CSchoolClass*> next;
            for (CSchoolClass* schoolClass : sets[k])
                next.Add(schoolClass);
            account->ExchangeClasses(next);
            swaps.fetch_add(1);
        }
    });
    // The only acceptable outlines: either set of classes, or the account with no class children.
    const std::string whole[] = {"Tavrin[6]+(w@5460(电信用户)[7]+(甲[8] 乙[8]))",
                                 "Tavrin[6]+(w@5460(电信用户)[7]+(丙[8]))", "Tavrin[6]+(w@5460(电信用户)[7])"};
    // At least 200 rebuilds, and more until the worker has swapped twice, so both sets have been
    // in the account.
    for (int i = 0; i < 200 || swaps.load() < 2; ++i) {
        Tree().RebuildTree();
        const std::string outline = Outline();
        EXPECT_TRUE(outline == whole[0] || outline == whole[1] || outline == whole[2]) << outline;
    }
    stop = true;
    worker.join();
    // The classes left outside the array are ours to end.
    CArray<CSchoolClass*, CSchoolClass*> none;
    // Emptying the account, then rebuilding, means neither the account nor the tree holds these
    // classes when they are deleted below.
    account->ExchangeClasses(none);
    Tree().RebuildTree();
    for (const auto& set : sets) {
        for (CSchoolClass* schoolClass : set) {
            // Closes, tears down and then deletes, in that order.
            schoolClass->BeginClose();
            schoolClass->TearDown();
            delete schoolClass;
        }
    }
}

namespace {

// A 5460 account whose class-list update holds until it is let go.
class CListingAccount : public CAccount5460 {
public:
    ~CListingAccount() override
    {
        // Release comes first, so an update still waiting in UpdateClassList can return before
        // Close.
        Release();
        Close();
    }
    // Blocks the class-list update until Release. The predicate also covers a Release that happens
    // before the wait starts.
    void UpdateClassList(int) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_wake.wait(lock, [&] { return m_released; });
    }
    // Sets the flag under the lock and notifies after the lock is dropped.
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_released = true;
        }
        m_wake.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_released = false;
};

} // namespace

// A class that a class-list update has taken out of its account and torn
// down is no class to work on, even while its item is still selected; and
// a rebuild while the update runs leaves that account's classes out.
TEST_F(TavrinViewTest, AClassRetiredByAClassListUpdateIsNeverUsed)
{
    DeclineFirstAccount();
    auto* account = new CListingAccount;
    account->SetProvider("5460(电信用户)");
    account->SetUserNameAndPassword("r", "pw");
    account->SetDataFolder(AppDir() + "\\accounts\\r");
    ASSERT_TRUE(Tree().GetAccountList().Add(account));
    // Unread counts are given, so the class would be bold if it were still counted.
    CSchoolClass* retired = AddClass(account, "1", "甲", 2, 1, 1);
    Tree().RebuildTree();
    Tree().SelectClass(retired);
    Pump();
    ASSERT_EQ(Tree().GetCurrentClass(), retired);

    // As the worker does: out of the array first, then torn down.
    CArray<CSchoolClass*, CSchoolClass*> none;
    account->ExchangeClasses(none);
    retired->BeginClose();
    retired->TearDown();
    // The item is still selected, yet the class is no longer reported as current.
    EXPECT_EQ(Tree().GetCurrentClass(), nullptr);
    m_frame->m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
    Tree().UpdateItemStates();
    Pump();
    // The old item stays in the tree but is no longer bold, so the torn-down class was not read.
    EXPECT_EQ(Outline(), "Tavrin[6]+(r@5460(电信用户)[7]+(甲[8]))") << "not bold";

    CSchoolClass* listed = AddClass(account, "2", "乙", 0, 0, 0);
    // Starts the update, which holds in UpdateClassList. The loop polls for up to about 1000 tries
    // of 1 ms until it is seen running.
    account->StartUpdateClassList(0);
    for (int i = 0; i < 1000 && !account->IsUpdatingClassList(); ++i)
        ::Sleep(1);
    ASSERT_TRUE(account->IsUpdatingClassList());
    Tree().RebuildTree();
    // While the update runs, the rebuild shows the account without any of its classes.
    EXPECT_EQ(Outline(), "Tavrin[6]+(r@5460(电信用户)[7])") << "left out while the update runs";
    account->Release();
    // After the release, polls for up to about 5000 ms for the update to finish.
    for (int i = 0; i < 5000 && account->IsUpdatingClassList(); ++i)
        ::Sleep(1);
    Tree().RebuildTree();
    // Only the class added after the retirement is listed.
    EXPECT_EQ(Outline(), "Tavrin[6]+(r@5460(电信用户)[7]+(乙[8]))");
    EXPECT_NE(listed, nullptr);
    // The retired class was taken out of the account, so the test deletes it.
    delete retired;
}

TEST(NewAccountFolder, TheProviderPartByLocaleLanguage)
{
    struct Case {
        const char* provider;
        const char* english;
    };
    const Case cases[] = {
        {"5460(电信用户)", "546028B5E7D0C5D3C3BBA729"},
        {"5460(网通用户)", "546028CDF8CDA8D3C3BBA729"},
        {"ChinaRen(ChinaRen用户)", "ChinaRen28ChinaRenD3C3BBA729"},
        {"ChinaRen(Sohu用户)", "ChinaRen28SohuD3C3BBA729"},
    };
    for (const Case& c : cases) {
        // Only the exact language name "Chinese", and the empty name, keep the provider as
        // written. Other languages, including "chinese" in lower case, give the other form.
        EXPECT_EQ(CTavrinView::ProviderFolderPart(c.provider, "English"), c.english);
        EXPECT_EQ(CTavrinView::ProviderFolderPart(c.provider, "German"), c.english);
        EXPECT_EQ(CTavrinView::ProviderFolderPart(c.provider, "Chinese"), c.provider);
        EXPECT_EQ(CTavrinView::ProviderFolderPart(c.provider, ""), c.provider);
        EXPECT_EQ(CTavrinView::ProviderFolderPart(c.provider, "chinese"), c.english) << "exactly Chinese";
    }
    struct Locale {
        const char* name;
        const char* language;
    };
    // GetLocaleLanguage maps the user locale name to a language. "C" gives English.
    for (const Locale& l : {Locale{"en_US.UTF-8", "English"}, Locale{"zh_CN.GBK", "Chinese"}, Locale{"C", "English"}}) {
        win::SetUserLocaleName(l.name);
        EXPECT_EQ(CTavrinView::GetLocaleLanguage(), l.language) << l.name;
    }
    win::SetUserLocaleName("");
}

TEST(NewAccountFolder, UserNamesWithFolderSeparatorsAreRefused)
{
    struct Case {
        const char* name;
        BOOL safe;
    };
    const Case cases[] = {
        {"demo", TRUE},
        {"", TRUE},
        {"..", TRUE}, // "..@provider" is a name, not the parent
        {"a/b", FALSE},
        {"..\\..\\x", FALSE},
        {"x\\", FALSE},
        {"\x81\\", TRUE}, // a GBK character whose trail byte is 0x5C
        {"\x81/", FALSE},  // 0x2F is no trail byte: a slash after a stray lead byte
        {"\x81", TRUE},    // a lone lead byte at the end
        {"\xB5\xE7/", FALSE},
    };
    // IsFolderSafeUserName returns a BOOL, compared here with the TRUE or FALSE of each case.
    for (const Case& c : cases)
        EXPECT_EQ(IsFolderSafeUserName(c.name), c.safe) << c.name;
}

} // namespace
