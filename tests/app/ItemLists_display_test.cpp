// The item lists in the real program: a prepared class of 40 stored
// messages, the class clicked in the tree, the captions and rows read from
// the screenshots, a message row clicked and marked read by its timer; the
// other pages, pinned rows and the menus; photo
// browsing: a class of photos on disk, the viewer opened with F7 and stepped
// with F8/F9, its thumbnail pages and those of the display pane paged by
// real clicks on their links, each photo seen by its colour.
#include "platform/base/CodePage.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/SystemProfile.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/app/PanesTop.h"
#include "tests/app/PhotoPixels.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/Demo.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <csignal>
#include <unistd.h>

using namespace tavrin::test;

namespace {

// Bands of the frame's own area: the tab strip and the first rows of the lists.
constexpr int kTabs0 = 25, kTabs1 = 60, kHeader0 = 50, kHeader1 = 70, kRows0 = 55, kRows1 = 200, kRows2 = 350;
// The menu bar's rows at the frame's top.
constexpr int kMenuBar = 22;

// Pixels of the menu bar that differ between two shots; -1 when their sizes differ.
int MenuBarChanges(const std::vector<unsigned>& a, const std::vector<unsigned>& b, int w)
{
    if (a.size() != b.size() || a.size() < static_cast<size_t>(kMenuBar) * w)
        return -1;
    int n = 0;
    for (size_t i = 0; i < static_cast<size_t>(kMenuBar) * w; ++i)
        n += a[i] != b[i];
    return n;
}

// F10 lights the menu bar and Escape puts it out: once both showed, the
// frame has handled every input before them (a box it had opened would
// have taken the keys instead).
bool HandledSoFar(XSession& x, unsigned long window)
{
    int w = 0, h = 0;
    const std::vector<unsigned> before = x.CapturePainted(window, w, h);
    x.Key("F10");
    if (!Eventually([&] { return MenuBarChanges(x.Capture(window, w, h), before, w) > 20; }, 10))
        return false;
    x.Key("Escape");
    return Eventually([&] { return MenuBarChanges(x.Capture(window, w, h), before, w) == 0; }, 10);
}

class ItemListsEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_folder.WriteConfig({{"read", "timeout", "1"}, {"update", "after_startup", "0"}, {"app_update", "startup", "0"}});
        ASSERT_TRUE(PrepareAccount(m_folder.Path(), "demo", "demo", "demo"));
        StoreMessages("");
    }
    // The 40 unread messages; top holds the pinned ones' <id> elements.
    void StoreMessages(const std::string& top) { m_folder.Write(ClassFolder() + "/message.xml", FortyMessagesXml(top)); }
    // The box (left, top, right, bottom) of the second group of rows that
    // hold the message page's link colour: the first is its title.
    std::vector<int> LinkBox(unsigned long window)
    {
        constexpr unsigned kLink = 0x1F4E8C;
        for (int i = 0; i < 100; ++i) {
            int w = 0, h = 0;
            const std::vector<unsigned> shot = m_x.Capture(window, w, h);
            std::vector<int> box;
            int group = 0;
            bool inRow = false;
            for (int y = 0; y < h && group < 3; ++y) {
                int left = w, right = -1;
                for (int x = 0; x < w; ++x)
                    if (shot[static_cast<size_t>(y) * w + x] == kLink) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                if (right >= 0 && !inRow)
                    ++group;
                inRow = right >= 0;
                if (inRow && group == 2) {
                    if (box.empty())
                        box = {left, y, right, y};
                    box[0] = std::min(box[0], left);
                    box[2] = std::max(box[2], right);
                    box[3] = y;
                }
            }
            if (group >= 2 && !box.empty()) {
                m_x.Capture(window, w, h, "lists-message-page");
                return box;
            }
            usleep(100000);
        }
        return {};
    }
    // Photos (2 of 5 unread), four members, notes (1 of 3 unread), messages
    // "主题05" and "主题33" pinned, key 27 at "3".
    void StoreOtherPages()
    {
        m_folder.WriteConfig({{"style", "view_message_number", "3"}});
        StoreMessages("\t<top>\n\t\t<id>1005</id>\n\t\t<id>1033</id>\n\t</top>\n");
        std::string photos = "<picture>\n";
        for (int i = 5; i >= 1; --i)
            photos += "\t<item custo_id=\"" + std::to_string(i) + "\" id=\"" + std::to_string(7000 + i) + "\" small_id=\"" +
                      std::to_string(8000 + i) + "\" read=\"" + (i > 2 ? "1" : "0") + "\">\n\t\t<tile>相片" +
                      std::to_string(i) + "</tile>\n\t\t<upload_user>王芳</upload_user>\n\t\t<upload_time>2006-06-0" +
                      std::to_string(i) + "</upload_time>\n\t\t<click>3</click>\n\t\t<comment_num>0</comment_num>\n\t</item>\n";
        m_folder.Write(ClassFolder() + "/picture.xml", photos + "</picture>\n");
        std::string contacts = "<contact>\n";
        const char* names[] = {"李明", "张三", "张伟", "刘洋"};
        for (int i = 0; i < 4; ++i)
            contacts += "\t<item custo_id=\"" + std::to_string(i + 1) + "\" id=\"" + std::to_string(100001 + i) +
                        "\">\n\t\t<real_name>" + names[i] + "</real_name>\n\t\t<user_name>u" + std::to_string(i) +
                        "</user_name>\n\t\t<last_visit>2006-06-01</last_visit>\n\t</item>\n";
        m_folder.Write(ClassFolder() + "/contact.xml", contacts + "</contact>\n");
        std::string notes = "<private>\n";
        for (int i = 3; i >= 1; --i)
            notes += "\t<item custo_id=\"" + std::to_string(i) + "\" id=\"" + std::to_string(9000 + i) + "\" read=\"" +
                     (i == 3 ? "0" : "1") + "\">\n\t\t<title>纸条" + std::to_string(i) +
                     "</title>\n\t\t<time>2006-06-0" + std::to_string(i) +
                     "</time>\n\t\t<real_name>刘洋</real_name>\n\t\t<reply_status>yes</reply_status>\n\t</item>\n";
        m_folder.Write(ClassFolder() + "/private.xml", notes + "</private>\n");
    }
    // Starts the program, waits for the frame without the splash and clicks
    // the class in the tree; 0 when any step failed.
    unsigned long StartWithTheClass(ProgramRun& run)
    {
        if (!run.Start(m_folder))
            return 0;
        const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
        return window && WaitForSplashGone(window) && ClickDemoClass(window) ? window : 0;
    }
    static std::string ClassFolder() { return "accounts/demo/20001"; }
    std::filesystem::path ClassPath() const { return std::filesystem::path(m_folder.Path()) / ClassFolder(); }
};

TEST_F(ItemListsEndToEnd, TheClassShowsItsCaptionsAndAClickedRowTurnsReadAfterItsDelay)
{
    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder));
    const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForSplashGone(window));
    // No class yet: the bare captions.
    EXPECT_TRUE(WaitForText(window, "通讯录", false, kTabs0, kTabs1, "lists-no-class"));
    EXPECT_TRUE(WaitForText(window, "在线消息", false, kTabs0, kTabs1, "lists-no-class"));

    ASSERT_TRUE(ClickDemoClass(window));
    EXPECT_TRUE(WaitForText(window, "留言(40/40)", false, kTabs0, kTabs1, "lists-class"));
    EXPECT_TRUE(WaitForText(window, "通讯录(0)", false, kTabs0, kTabs1, "lists-class"));
    EXPECT_TRUE(WaitForText(window, "悄悄话(0/0)", false, kTabs0, kTabs1, "lists-class"));

    // Unread rows are bold, newest first; the clicked one is shown and then read.
    int rx = 0, ry = 0;
    ASSERT_TRUE(WaitForText(window, "主题27", true, kRows0, kRows1, "lists-bold", &rx, &ry));
    m_x.Click(window, rx + 10, ry + 6);
    for (int i = 0; i < 100 && !std::filesystem::exists(ClassPath() / "message.htm"); ++i)
        usleep(100000);
    EXPECT_TRUE(std::filesystem::exists(ClassPath() / "message.htm"));
    EXPECT_TRUE(WaitForText(window, "留言(39/40)", false, kTabs0, kTabs1, "lists-read"));
    int sx = 0, sy = 0;
    EXPECT_TRUE(WaitForText(window, "主题27", false, kRows0, kRows1, "lists-read", &sx, &sy));
    EXPECT_TRUE(WaitForText(window, "主题26", true, kRows0, kRows1, "lists-read", &sx, &sy));

    // A click on the subject header sorts ascending, a second descending; the
    // current row stays selected and in view.
    int hx = 0, hy = 0;
    ASSERT_TRUE(WaitForText(window, "主题", false, kHeader0, kHeader1, "lists-header", &hx, &hy));
    int y26 = 0, y27 = 0, rowX = 0;
    m_x.Click(window, hx + 8, hy + 5);
    EXPECT_TRUE(WaitForText(window, "主题26", true, kRows0, kRows2, "lists-sorted-up", &rowX, &y26));
    EXPECT_TRUE(WaitForText(window, "主题27", false, kRows0, kRows2, "lists-sorted-up", &rowX, &y27));
    EXPECT_LT(y26, y27);
    m_x.Click(window, hx + 8, hy + 5);
    EXPECT_TRUE(WaitForText(window, "主题26", true, kRows0, kRows2, "lists-sorted-down", &rowX, &y26));
    EXPECT_TRUE(WaitForText(window, "主题27", false, kRows0, kRows2, "lists-sorted-down", &rowX, &y27));
    EXPECT_GT(y26, y27);

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0);
    const std::string stored = TempDir::Read(ClassPath() / "message.xml");
    const size_t at = stored.find("custo_id=\"27\"");
    ASSERT_NE(at, std::string::npos);
    const std::string tag = stored.substr(stored.rfind('<', at), stored.find('>', at) - stored.rfind('<', at));
    EXPECT_NE(tag.find("read=\"1\""), std::string::npos) << tag;
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}


// The stored tag of the message with this custo_id; empty when it is gone.
std::string StoredTag(const std::filesystem::path& file, int custoId)
{
    const std::string stored = TempDir::Read(file);
    const size_t at = stored.find("custo_id=\"" + std::to_string(custoId) + "\"");
    if (at == std::string::npos)
        return std::string();
    const size_t open = stored.rfind('<', at);
    return stored.substr(open, stored.find('>', at) - open);
}

// Clicks a text of the dialogs' font in a dialog; false when it is not shown.
bool ClickDialogText(XSession& x, unsigned long dialog, const char* text)
{
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = 134;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "宋体");
    HFONT font = ::CreateFontIndirectA(&lf);
    int w = 0, h = 0, tx = 0, ty = 0;
    const std::vector<unsigned> shot = x.CapturePainted(dialog, w, h, "lists-crash-delete-question");
    const bool found = FindText(shot, w, h, text, font, ::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_BTNFACE),
                                &tx, &ty);
    ::DeleteObject(font);
    if (found)
        x.Click(dialog, tx + 4, ty + 5);
    return found;
}

// A member's message on the class's board, the newest.
void PostNewest(tavrin::sim::Scenario& s, const std::string& id, const std::string& title, const std::string& time,
                const char* user, const char* userId)
{
    tavrin::sim::Message m;
    m.id = id;
    m.title = title;
    m.time = time;
    m.content = "新内容";
    m.user = user;
    m.userId = userId;
    auto& messages = s.FindClass("20001")->messages;
    messages.insert(messages.begin(), m);
}

// Whether the list row whose text shows at (x, y) is drawn selected: the
// cell left of its text is not the window's colour.
bool RowSelected(XSession& x, unsigned long window, int tx, int ty)
{
    int w = 0, h = 0;
    const std::vector<unsigned> shot = x.Capture(window, w, h);
    if (shot.empty() || tx < 4 || ty + 4 >= h)
        return false;
    const unsigned p = shot[static_cast<size_t>(ty + 4) * w + tx - 3];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) != ::GetSysColor(COLOR_WINDOW);
}

// What the user did is on disk before a crash can take it: a message read
// by its timer and one deleted here only stay so after a kill -9 and a
// restart. Each kill follows the write it needs, never a guessed delay.
// Then new messages come with an update and go above the stored ones: the
// message selected in a list scrolled down stays selected where it was on
// the screen, as do the rows around it, so a right click there deletes that
// message and no other; the next message then takes its place, selected,
// and its page is shown. Last, updates end while a row's menu, the delete's
// question or another dialog is open: the chosen row alone stays selected,
// whichever record is current, and the delete takes it alone. Sorted by
// author, a member's rows stand in one order: an update that brings another
// member's messages, listed below the view, leaves every row in view and
// the chosen row's focus frame as they were, and a right click there
// deletes the chosen message.
TEST_F(ItemListsEndToEnd, AReadMarkAndALocalDeleteOutliveAKillAndAnUpdateLeavesTheSelectedRowInPlace)
{
    tavrin::sim::p5460::Install(m_sim);
    tavrin::sim::SeedDemo(m_sim);
    // The board holds five messages newer than every stored one.
    m_sim.Edit([](tavrin::sim::Scenario& s) {
        tavrin::sim::SchoolClass* c = s.FindClass("20001");
        c->messages.clear();
        for (int i = 5; i >= 1; --i) {
            tavrin::sim::Message m;
            m.id = std::to_string(2000 + i);
            m.title = "新留言" + std::to_string(i);
            m.time = "2006-06-10 08:0" + std::to_string(i);
            m.content = "新内容";
            // The first is another member's: the site refuses the user its delete.
            m.user = i == 1 ? "王芳" : "李明";
            m.userId = i == 1 ? "100002" : "100001";
            c->messages.push_back(m);
        }
    });
    const std::filesystem::path file = ClassPath() / "message.xml";
    {
        ProgramRun run;
        const unsigned long window = StartWithTheClass(run);
        ASSERT_NE(window, 0u) << run.Output();
        int rx = 0, ry = 0;
        ASSERT_TRUE(WaitForText(window, "主题27", true, kRows0, kRows1, "lists-crash-bold", &rx, &ry));
        m_x.Click(window, rx + 10, ry + 6);
        EXPECT_TRUE(WaitForText(window, "主题27", false, kRows0, kRows1, "lists-crash-read"));
        EXPECT_TRUE(Eventually([&] { return StoredTag(file, 27).find("read=\"1\"") != std::string::npos; }, 15))
            << StoredTag(file, 27);

        // "主题26" selected, then its menu's delete, here only.
        ASSERT_TRUE(WaitForText(window, "主题26", true, kRows0, kRows1, "lists-crash-before-delete", &rx, &ry));
        m_x.Click(window, rx + 10, ry + 6);
        ASSERT_TRUE(WaitForText(window, "主题26", false, kRows0, kRows1, "lists-crash-selected", &rx, &ry));
        ASSERT_TRUE(PopupItem(window, rx + 10, ry + 6, 3, 0, "删除", "lists-crash-row-menu", true));
        const unsigned long question = m_x.WaitForWindow(tavrin::GbkToUtf8("警告"), run.Pid(), 20000);
        ASSERT_NE(question, 0u);
        EXPECT_EQ(DialogTreatment(m_x, question, window), "") << "the delete confirmation";
        // The desktop's warning sign at its top left (its orange triangle),
        // not the program's icon.
        int qw = 0, qh = 0;
        const std::vector<unsigned> asked = m_x.CapturePainted(question, qw, qh, "lists-delete-question");
        int sign = 0;
        for (int y = 0; y < std::min(qh, 60); ++y)
            for (int x = 0; x < std::min(qw, 60); ++x) {
                const unsigned p = asked[static_cast<size_t>(y) * qw + x];
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                sign += r > 220 && g >= 90 && g <= 140 && b < 60;
            }
        EXPECT_GT(sign, 30) << "the warning sign";
        ASSERT_TRUE(ClickDialogText(m_x, question, "只删除本地的数据"));
        m_x.Key("Return");
        EXPECT_TRUE(Eventually([&] { return StoredTag(file, 26).empty(); }, 15));
        EXPECT_TRUE(WaitForText(window, "留言(38/39)", false, kTabs0, kTabs1, "lists-crash-deleted"));
        ::kill(run.Pid(), SIGKILL);
        EXPECT_EQ(run.Wait(), -1);
    }
    EXPECT_TRUE(StoredTag(file, 26).empty());
    EXPECT_NE(StoredTag(file, 27).find("read=\"1\""), std::string::npos);

    ProgramRun run;
    const unsigned long window = StartWithTheClass(run);
    ASSERT_NE(window, 0u) << run.Output();
    EXPECT_TRUE(WaitForText(window, "留言(38/39)", false, kTabs0, kTabs1, "lists-crash-restarted"));
    EXPECT_TRUE(WaitForText(window, "主题27", false, kRows0, kRows1, "lists-crash-restarted"));
    EXPECT_TRUE(WaitForText(window, "主题25", true, kRows0, kRows1, "lists-crash-restarted"));

    // A row by its text, unread (bold) or read, in one shot.
    auto rowAt = [&](const char* text, const std::string& shotName, int& x, int& y) {
        return Eventually(
            [&] {
                int w = 0, h = 0;
                const std::vector<unsigned> shot = m_x.Capture(window, w, h);
                const int top = shot.empty() ? 0 : PanesTop(shot, w, h);
                for (bool bold : {true, false}) {
                    if (!shot.empty() && ShowsText(shot, w, h, text, bold, top + kRows0, top + kRows2, &x, &y)) {
                        m_x.Capture(window, w, h, shotName);
                        return true;
                    }
                }
                return false;
            },
            10);
    };
    int rx = 0, ry = 0;
    ASSERT_TRUE(rowAt("主题27", "lists-kept-start", rx, ry));
    // Two notches of the wheel: six rows up, "主题20" on top.
    m_x.Click(window, rx + 10, ry + 6, 5);
    m_x.Click(window, rx + 10, ry + 6, 5);
    int tx = 0, ty = 0;
    ASSERT_TRUE(Eventually([&] { return rowAt("主题20", "lists-kept-scrolled", tx, ty) && ty == ry; }, 20));
    int sx = 0, sy = 0;
    ASSERT_TRUE(rowAt("主题18", "lists-kept-before-click", sx, sy));
    m_x.Click(window, sx + 10, sy + 6);
    ASSERT_TRUE(WaitForText(window, "主题18", false, kRows0, kRows2, "lists-kept-selected", &sx, &sy));
    EXPECT_TRUE(RowSelected(m_x, window, sx, sy));
    const std::filesystem::path page = ClassPath() / "message.htm";
    EXPECT_TRUE(Eventually([&] { return TempDir::Read(page).find("主题18") != std::string::npos; }, 10));

    // The update brings the five above.
    m_x.Click(window, kRefreshX, kButtonY);
    ASSERT_TRUE(WaitForText(window, "留言(42/44)", false, kTabs0, kTabs1, "lists-kept-updated")) << run.Output();
    int ax = 0, ay = 0;
    EXPECT_TRUE(Eventually([&] { return rowAt("主题18", "lists-kept-after-update", ax, ay) && ay == sy; }, 20))
        << "the selected row moved from " << sy << " to " << ay;
    EXPECT_TRUE(RowSelected(m_x, window, ax, ay));
    EXPECT_TRUE(rowAt("主题20", "lists-kept-after-update", tx, ty));
    EXPECT_EQ(ty, ry) << "the top row stays on top";

    // A right click at the same point: its menu's delete, here only.
    ASSERT_TRUE(PopupItem(window, sx + 10, sy + 6, 3, 0, "删除", "lists-kept-row-menu", true));
    const unsigned long question = m_x.WaitForWindow(tavrin::GbkToUtf8("警告"), run.Pid(), 20000);
    ASSERT_NE(question, 0u);
    ASSERT_TRUE(ClickDialogText(m_x, question, "只删除本地的数据"));
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return StoredTag(file, 18).empty(); }, 15)) << "the selected message went";
    for (int other : {17, 19, 20})
        EXPECT_FALSE(StoredTag(file, other).empty()) << other;
    EXPECT_TRUE(WaitForText(window, "/43)", false, kTabs0, kTabs1, "lists-kept-deleted"));
    // The next message in its place, selected and shown.
    int nx = 0, ny = 0;
    EXPECT_TRUE(Eventually([&] { return rowAt("主题17", "lists-kept-next", nx, ny) && ny == sy; }, 20));
    EXPECT_TRUE(RowSelected(m_x, window, nx, ny));
    EXPECT_TRUE(Eventually([&] { return TempDir::Read(page).find("主题17") != std::string::npos; }, 10))
        << TempDir::Read(page);
    int w = 0, h = 0;
    m_x.CapturePainted(window, w, h, "lists-kept-next-shown");

    // "新留言1" is another member's: deleted on the site too, the site
    // refuses. The message stays, selected and shown; a box and the status
    // bar say so.
    for (int i = 0; i < 8; ++i)
        m_x.Click(window, nx + 10, ny + 6, 4);
    int fx = 0, fy = 0;
    ASSERT_TRUE(rowAt("新留言1", "lists-refused-before", fx, fy));
    m_x.Click(window, fx + 10, fy + 6);
    ASSERT_TRUE(Eventually([&] { return TempDir::Read(page).find("新留言1") != std::string::npos; }, 10));
    ASSERT_TRUE(rowAt("新留言1", "lists-refused-selected", fx, fy));
    ASSERT_TRUE(PopupItem(window, fx + 10, fy + 6, 3, 0, "删除", "lists-refused-row-menu", true));
    const unsigned long ask = m_x.WaitForWindow(tavrin::GbkToUtf8("警告"), run.Pid(), 20000);
    ASSERT_NE(ask, 0u);
    ASSERT_TRUE(ClickDialogText(m_x, ask, "同时删除服务器上的数据"));
    m_x.Key("Return");
    const unsigned long told = m_x.WaitForWindow(tavrin::GbkToUtf8("错误"), run.Pid(), 20000);
    ASSERT_NE(told, 0u) << run.Output();
    int bw = 0, bh = 0;
    m_x.CapturePainted(told, bw, bh, "lists-refused-box");
    EXPECT_TRUE(Eventually(
        [&] {
            const std::vector<unsigned> shot = m_x.Capture(window, w, h);
            int tx = 0, ty = 0;
            return !shot.empty() &&
                   FindText(shot, w, h, "网站拒绝删除1条留言，留言仍然保留", ::GetStockObject(DEFAULT_GUI_FONT),
                            ::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_BTNFACE), &tx, &ty) &&
                   ty > h - 30;
        },
        10))
        << "the status bar tells it";
    m_x.CapturePainted(window, w, h, "lists-refused-told");
    m_x.Close(told);
    EXPECT_TRUE(Eventually([&] { return m_x.FindWindows(tavrin::GbkToUtf8("错误")).empty(); }));
    // Kept where it was, still selected and shown, stored and on the site.
    int kx = 0, ky = 0;
    EXPECT_TRUE(Eventually([&] { return rowAt("新留言1", "lists-refused-kept", kx, ky) && ky == fy; }, 20));
    EXPECT_TRUE(RowSelected(m_x, window, kx, ky));
    EXPECT_NE(TempDir::Read(page).find("新留言1"), std::string::npos);
    EXPECT_NE(TempDir::Read(file).find("新留言1"), std::string::npos);
    bool onSite = false;
    m_sim.Edit([&](tavrin::sim::Scenario& s) {
        for (const tavrin::sim::Message& m : s.FindClass("20001")->messages)
            onSite = onSite || m.id == "2001";
    });
    EXPECT_TRUE(onSite);
    m_x.CapturePainted(window, w, h, "lists-refused-kept");

    // Updates that bring a message above the selection while a row's menu,
    // the delete's question or another dialog is open. Each waits at a
    // gate until the window is open, so it ends there. After each exactly
    // the row the user selected is selected, though another record is
    // current (its page shown, the row's selection taken back with
    // Ctrl+Space), and a delete goes for the chosen record only.
    int added = 0, total = 43;
    auto startStalledUpdate = [&](std::shared_ptr<tavrin::sim::Gate>& gate) {
        ++added;
        m_sim.Edit([&](tavrin::sim::Scenario& s) {
            PostNewest(s, std::to_string(2005 + added), "近况" + std::to_string(added),
                       "2006-06-11 08:0" + std::to_string(added), "李明", "100001");
        });
        gate = std::make_shared<tavrin::sim::Gate>();
        m_sim.SetFault("", "/gy5460/jsp/liuyan/liuyan.jsp", tavrin::sim::Fault::StallAt(gate));
        m_x.Click(window, kRefreshX, kButtonY);
        return Eventually([&] { return gate->Arrivals() >= 1; }, 20);
    };
    // Lets the update end and waits for its rows in the list.
    auto endUpdate = [&](const std::shared_ptr<tavrin::sim::Gate>& gate, const std::string& shot) {
        ++total;
        gate->Open();
        m_sim.ClearFault("", "/gy5460/jsp/liuyan/liuyan.jsp");
        const std::string caption = "/" + std::to_string(total) + ")";
        return WaitForText(window, caption.c_str(), false, kTabs0, kTabs1, shot);
    };
    // The row clicked and shown; the one below made current with Ctrl+Space
    // and taken out of the selection again.
    auto selectWithAnotherCurrent = [&](const char* chosen, const char* below, const std::string& shot) {
        int cx = 0, cy = 0, bx = 0, by = 0;
        if (!rowAt(chosen, shot + "-rows", cx, cy) || !rowAt(below, shot + "-rows", bx, by))
            return false;
        m_x.Click(window, cx + 10, cy + 6);
        if (!Eventually([&] { return TempDir::Read(page).find(chosen) != std::string::npos; }, 10))
            return false;
        m_x.Chord("Control_L", "Down");
        m_x.Chord("Control_L", "space");
        if (!Eventually([&] { return TempDir::Read(page).find(below) != std::string::npos; }, 10))
            return false;
        m_x.Chord("Control_L", "space");
        return Eventually([&] { return !RowSelected(m_x, window, bx, by) && RowSelected(m_x, window, cx, cy); }, 10);
    };
    // The rows in view drawn selected: runs of pixels, left of the subject
    // column's texts, not in the window's colour (a grid line is one pixel).
    auto selectedRows = [&](const std::string& shot) {
        int x = 0, y = 0;
        if (!rowAt("主题27", shot, x, y))
            return -1;
        int w = 0, h = 0;
        const std::vector<unsigned> img = m_x.Capture(window, w, h);
        const int top = img.empty() ? 0 : PanesTop(img, w, h);
        int runs = 0, length = 0;
        bool inRows = false;  // past the header's foot
        for (int py = top + kHeader1 - 10; py < std::min(h, top + kRows2); ++py) {
            const unsigned p = img[static_cast<size_t>(py) * w + x - 3];
            const bool marked = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) != ::GetSysColor(COLOR_WINDOW);
            inRows = inRows || !marked;
            length = marked && inRows ? length + 1 : 0;
            runs += length == 8;
        }
        return runs;
    };
    // One row is drawn selected, and none of these others.
    auto onlySelected = [&](std::initializer_list<const char*> others, const std::string& shot) {
        if (selectedRows(shot) != 1)
            return false;
        for (const char* other : others) {
            int x = 0, y = 0;
            if (!rowAt(other, shot, x, y) || RowSelected(m_x, window, x, y))
                return false;
        }
        return true;
    };
    auto deleteHereOnly = [&](unsigned long ask) {
        return ClickDialogText(m_x, ask, "只删除本地的数据") && (m_x.Key("Return"), true);
    };
    {
        SCOPED_TRACE("a row's menu open");
        ASSERT_TRUE(selectWithAnotherCurrent("新留言3", "新留言2", "lists-upd-menu-chosen"));
        std::shared_ptr<tavrin::sim::Gate> gate;
        ASSERT_TRUE(startStalledUpdate(gate)) << run.Output();
        int cx = 0, cy = 0;
        ASSERT_TRUE(rowAt("新留言3", "lists-upd-menu-before", cx, cy));
        ASSERT_TRUE(PopupItem(window, cx + 10, cy + 6, 3, cy - 2, "删除", "lists-upd-menu-open", false));
        EXPECT_TRUE(endUpdate(gate, "lists-upd-menu-updated")) << run.Output();
        m_x.Key("d");
        const unsigned long ask = m_x.WaitForWindow(tavrin::GbkToUtf8("警告"), run.Pid(), 20000);
        ASSERT_NE(ask, 0u);
        ASSERT_TRUE(deleteHereOnly(ask));
        EXPECT_TRUE(Eventually([&] { return TempDir::Read(file).find("新留言3") == std::string::npos; }, 15));
        EXPECT_NE(TempDir::Read(file).find("新留言2"), std::string::npos) << "the current record was not chosen";
        --total;
        EXPECT_TRUE(WaitForText(window, ("/" + std::to_string(total) + ")").c_str(), false, kTabs0, kTabs1,
                                "lists-upd-menu-deleted"));
        EXPECT_TRUE(Eventually([&] { return onlySelected({"新留言4", "新留言1"}, "lists-upd-menu-next"); }, 20))
            << selectedRows("lists-upd-menu-next");
        EXPECT_TRUE(Eventually([&] { return TempDir::Read(page).find("新留言2") != std::string::npos; }, 10))
            << "the next one in its place";
    }
    {
        SCOPED_TRACE("the delete's question open");
        int cx = 0, cy = 0;
        ASSERT_TRUE(rowAt("新留言4", "lists-upd-ask-rows", cx, cy));
        m_x.Click(window, cx + 10, cy + 6);
        ASSERT_TRUE(Eventually([&] { return TempDir::Read(page).find("新留言4") != std::string::npos; }, 10));
        std::shared_ptr<tavrin::sim::Gate> gate;
        ASSERT_TRUE(startStalledUpdate(gate)) << run.Output();
        ASSERT_TRUE(rowAt("新留言4", "lists-upd-ask-before", cx, cy));
        ASSERT_TRUE(PopupItem(window, cx + 10, cy + 6, 3, cy - 2, "删除", "lists-upd-ask-menu", true));
        const unsigned long ask = m_x.WaitForWindow(tavrin::GbkToUtf8("警告"), run.Pid(), 20000);
        ASSERT_NE(ask, 0u);
        EXPECT_TRUE(endUpdate(gate, "lists-upd-ask-updated")) << run.Output();
        int qw = 0, qh = 0;
        m_x.CapturePainted(window, qw, qh, "lists-upd-ask-greyed");
        ASSERT_TRUE(deleteHereOnly(ask));
        EXPECT_TRUE(Eventually([&] { return TempDir::Read(file).find("新留言4") == std::string::npos; }, 15));
        for (const char* other : {"新留言5", "新留言2", "近况2"})
            EXPECT_NE(TempDir::Read(file).find(other), std::string::npos) << other;
        --total;
        EXPECT_TRUE(Eventually([&] { return onlySelected({"新留言5", "新留言1"}, "lists-upd-ask-next"); }, 20))
            << selectedRows("lists-upd-ask-next");
        EXPECT_TRUE(Eventually([&] { return TempDir::Read(page).find("新留言2") != std::string::npos; }, 10))
            << "the next one in its place";
    }
    {
        SCOPED_TRACE("another dialog open");
        ASSERT_TRUE(selectWithAnotherCurrent("新留言5", "新留言2", "lists-upd-export-chosen"));
        std::shared_ptr<tavrin::sim::Gate> gate;
        ASSERT_TRUE(startStalledUpdate(gate)) << run.Output();
        ASSERT_TRUE(ClickMenuItem(window, "班级", "导出数据", "lists-upd-export-menu"));
        const unsigned long dialog = m_x.WaitForWindow(tavrin::GbkToUtf8("导出数据"), run.Pid(), 20000);
        ASSERT_NE(dialog, 0u);
        EXPECT_TRUE(endUpdate(gate, "lists-upd-export-updated")) << run.Output();
        m_x.Close(dialog);
        EXPECT_TRUE(Eventually([&] { return m_x.FindWindows(tavrin::GbkToUtf8("导出数据")).empty(); }));
        EXPECT_TRUE(Eventually([&] { return onlySelected({"新留言2", "近况3"}, "lists-upd-export-after"); }, 20))
            << selectedRows("lists-upd-export-after");
        EXPECT_NE(TempDir::Read(page).find("新留言2"), std::string::npos) << "the current record's page stays";
    }
    {
        SCOPED_TRACE("sorted by author");
        // Ascending by author: 李明's rows, 王芳's one, then 张三's many.
        int hx = 0, hy = 0;
        ASSERT_TRUE(WaitForText(window, "留言人", false, kHeader0, kHeader1, "lists-author-header", &hx, &hy));
        m_x.Click(window, hx + 8, hy + 5);
        int fx = 0, fy = 0, lx = 0, ly = 0;
        ASSERT_TRUE(Eventually(
            [&] { return rowAt("新留言1", "lists-author-sorted", fx, fy) && rowAt("近况3", "lists-author-sorted", lx, ly) && ly < fy; },
            20));
        // Three rows below 王芳's, by the keyboard: 张三's rows stand newest
        // first, "主题27", "主题25" ("主题26" was deleted), then the one chosen,
        // selected, read and shown.
        m_x.Click(window, fx + 10, fy + 6);
        for (int i = 0; i < 3; ++i)
            m_x.Key("Down");
        const std::string chosen = "主题24";
        ASSERT_TRUE(Eventually([&] { return TempDir::Read(page).find(chosen) != std::string::npos; }, 10));
        int cx = 0, cy = 0;
        ASSERT_TRUE(WaitForText(window, chosen.c_str(), false, kRows0, kRows2, "lists-author-chosen", &cx, &cy));
        ASSERT_TRUE(RowSelected(m_x, window, cx, cy)) << chosen;
        // The rows in view, left of the scroll bar, the chosen one's focus
        // frame among them.
        int w0 = 0, h0 = 0;
        const std::vector<unsigned> before = m_x.Capture(window, w0, h0, "lists-author-before");
        ASSERT_FALSE(before.empty());
        const int top = PanesTop(before, w0, h0);
        auto rowsMoved = [&](const std::vector<unsigned>& shot) {
            int moved = 0;
            for (int y = top + kRows0; y < top + kRows2 - 20; ++y)
                for (int x = cx - 20; x < w0 - 40; ++x)
                    moved += shot[static_cast<size_t>(y) * w0 + x] != before[static_cast<size_t>(y) * w0 + x];
            return moved;
        };
        auto items = [&] {
            const std::string xml = TempDir::Read(file);
            int n = 0;
            for (size_t at = xml.find("<item "); at != std::string::npos; at = xml.find("<item ", at + 1))
                ++n;
            return n;
        };

        // An update brings three messages of a member whose rows sort below
        // every row in view.
        m_sim.Edit([&](tavrin::sim::Scenario& s) {
            for (int i = 1; i <= 3; ++i)
                PostNewest(s, std::to_string(2100 + i), "赵六" + std::to_string(i), "2006-06-12 08:0" + std::to_string(i),
                           "赵六", "100009");
        });
        total += 3;
        m_x.Click(window, kRefreshX, kButtonY);
        ASSERT_TRUE(WaitForText(window, ("/" + std::to_string(total) + ")").c_str(), false, kTabs0, kTabs1,
                                "lists-author-updated"))
            << run.Output();
        int moved = -1;
        EXPECT_TRUE(Eventually(
            [&] {
                int w = 0, h = 0;
                const std::vector<unsigned> shot = m_x.Capture(window, w, h);
                moved = w == w0 && h == h0 ? rowsMoved(shot) : -1;
                return moved == 0;
            },
            20))
            << moved << " pixels of the rows in view changed";
        m_x.Capture(window, w, h, "lists-author-after");
        EXPECT_TRUE(RowSelected(m_x, window, cx, cy)) << chosen;

        // A right click where the chosen row stands: its menu's delete, here
        // only, takes that message and no other.
        const int stored = items();
        ASSERT_TRUE(PopupItem(window, cx + 10, cy + 6, 3, 0, "删除", "lists-author-row-menu", true));
        const unsigned long ask = m_x.WaitForWindow(tavrin::GbkToUtf8("警告"), run.Pid(), 20000);
        ASSERT_NE(ask, 0u);
        ASSERT_TRUE(deleteHereOnly(ask));
        EXPECT_TRUE(Eventually([&] { return TempDir::Read(file).find(chosen) == std::string::npos; }, 15)) << chosen;
        EXPECT_EQ(items(), stored - 1);
    }
    m_x.CapturePainted(window, w, h, "lists-upd-end");
    EXPECT_EQ(CloseAnsweringUpdate(m_x, run, window, false), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// The class's pages with data: the four captions with their counts; pinned
// messages in front through a header click and the header's own menu; key 27
// at "3" marking three rows; the row's menu whose "统计报表" reaches the frame.
TEST_F(ItemListsEndToEnd, CaptionsPinnedRowsTheHeadersMenuAndTheRowsMenu)
{
    StoreOtherPages();
    ProgramRun run;
    const unsigned long window = StartWithTheClass(run);
    ASSERT_NE(window, 0u) << run.Output();
    int photoX = 0, photoY = 0, contactX = 0, contactY = 0, noteX = 0, noteY = 0;
    EXPECT_TRUE(WaitForText(window, "留言(40/40)", false, kTabs0, kTabs1, "lists-pages"));
    EXPECT_TRUE(WaitForText(window, "照片(2/5)", false, kTabs0, kTabs1, "lists-pages", &photoX, &photoY));
    EXPECT_TRUE(WaitForText(window, "通讯录(4)", false, kTabs0, kTabs1, "lists-pages", &contactX, &contactY));
    EXPECT_TRUE(WaitForText(window, "悄悄话(1/3)", false, kTabs0, kTabs1, "lists-pages", &noteX, &noteY));

    // The pinned ones stand first (newest time first, as stored: the two share one day).
    int x = 0, y05 = 0, y33 = 0, y01 = 0, y40 = 0, y27 = 0;
    EXPECT_TRUE(WaitForText(window, "主题33", true, kRows0, kRows1, "lists-pinned", &x, &y33));
    EXPECT_TRUE(WaitForText(window, "主题05", true, kRows0, kRows1, "lists-pinned", &x, &y05));
    EXPECT_TRUE(WaitForText(window, "主题27", true, kRows0, kRows1, "lists-pinned", &x, &y27));
    EXPECT_LT(y05, y27);
    EXPECT_LT(y33, y27);

    // Ascending by a header click: still in front.
    int hx = 0, hy = 0;
    ASSERT_TRUE(WaitForText(window, "主题", false, kHeader0, kHeader1, "lists-pinned-header", &hx, &hy));
    m_x.Click(window, hx + 8, hy + 5);
    EXPECT_TRUE(WaitForText(window, "主题01", true, kRows0, kRows1, "lists-pinned-up", &x, &y01));
    EXPECT_TRUE(WaitForText(window, "主题05", true, kRows0, kRows1, "lists-pinned-up", &x, &y05));
    EXPECT_LT(y05, y01);
    // The header's own menu: "降序排序" reverses, the pinned still first.
    ASSERT_TRUE(PopupItem(window, hx + 8, hy + 5, 3, 0, "降序排序", "lists-header-menu", true));
    EXPECT_TRUE(WaitForText(window, "主题40", true, kRows0, kRows1, "lists-pinned-down", &x, &y40));
    EXPECT_TRUE(WaitForText(window, "主题33", true, kRows0, kRows1, "lists-pinned-down", &x, &y33));
    EXPECT_LT(y33, y40);

    // Key 27 at "3": the clicked row and the next two are read, the fourth not.
    int rx = 0, ry = 0;
    ASSERT_TRUE(WaitForText(window, "主题38", true, kRows0, kRows1, "lists-three-before", &rx, &ry));
    m_x.Click(window, rx + 10, ry + 6);
    EXPECT_TRUE(WaitForText(window, "留言(37/40)", false, kTabs0, kTabs1, "lists-three-read"));
    for (const char* title : {"主题38", "主题37", "主题36"})
        EXPECT_TRUE(WaitForText(window, title, false, kRows0, kRows1, "lists-three-read")) << title;
    EXPECT_TRUE(WaitForText(window, "主题35", true, kRows0, kRows2, "lists-three-read"));

    // Ascending by a header click (the list keeps "主题38" in view): the page
    // of "主题30" shows it and the next older ones, "主题29" and "主题28",
    // which its timer marks; not the rows below it in this order.
    m_x.Click(window, hx + 8, hy + 5);
    // The list scrolls to the selected row after the sort: the place counts
    // once two looks agree.
    int ax = 0, ay = -1, lastY = -2;
    for (int i = 0; i < 50 && ay != lastY; ++i) {
        lastY = ay;
        ASSERT_TRUE(WaitForText(window, "主题30", true, kRows0, kRows2, "lists-sorted-before", &ax, &ay));
        usleep(200000);
    }
    m_x.Click(window, ax + 10, ay + 6);
    EXPECT_TRUE(WaitForText(window, "留言(34/40)", false, kTabs0, kTabs1, "lists-sorted-read"));
    for (const char* title : {"主题30", "主题29", "主题28"})
        EXPECT_TRUE(WaitForText(window, title, false, kRows0, kRows2, "lists-sorted-read")) << title;
    for (const char* title : {"主题31", "主题32"})
        EXPECT_TRUE(WaitForText(window, title, true, kRows0, kRows2, "lists-sorted-read")) << title;
    // A header click shows the same page again: nothing more is marked
    // once the delay has passed.
    m_x.Click(window, hx + 8, hy + 5);
    int y30 = 0, y29 = 0;
    EXPECT_TRUE(Eventually([&] {
        return WaitForText(window, "主题30", false, kRows0, kRows2, "lists-resorted", &ax, &y30) &&
               WaitForText(window, "主题29", false, kRows0, kRows2, "lists-resorted", &ax, &y29) && y29 > y30;
    })) << "descending again";
    // Past twice the delay of key 17.
    bool kept = true;
    for (int i = 0; i < 25 && kept; ++i) {
        kept = WaitForText(window, "留言(34/40)", false, kTabs0, kTabs1, "lists-resorted-marks");
        usleep(100000);
    }
    EXPECT_TRUE(kept) << "marked by the header click";

    // The row's menu (143): its "统计报表" goes to the frame, which writes
    // the statistics pages.
    ASSERT_TRUE(PopupItem(window, rx + 10, ry + 6, 3, 0, "统计报表", "lists-row-menu", true));
    for (int i = 0; i < 100 && !std::filesystem::exists(ClassPath() / "statistic_by_author_11.htm"); ++i)
        usleep(100000);
    EXPECT_TRUE(std::filesystem::exists(ClassPath() / "statistic_by_author_11.htm"));
    for (int i = 0; i < 100 && !m_x.FindWindows(tavrin::GbkToUtf8("留言统计")).empty(); ++i)
        usleep(100000);

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0);
    const std::string stored = TempDir::Read(ClassPath() / "message.xml");
    const std::pair<const char*, bool> marks[] = {{"38", true}, {"37", true}, {"36", true}, {"35", false},
                                                  {"32", false}, {"31", false}, {"30", true}, {"29", true},
                                                  {"28", true},  {"27", false}};
    for (const auto& [number, read] : marks) {
        const std::string id = std::string("custo_id=\"") + number + "\"";
        const size_t at = stored.find(id);
        ASSERT_NE(at, std::string::npos);
        const std::string tag = stored.substr(stored.rfind('<', at), stored.find('>', at) - stored.rfind('<', at));
        EXPECT_EQ(tag.find("read=\"1\"") != std::string::npos, read) << tag;
    }
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// The other pages through their tabs: a photo read by its timer and its menu
// (none outside the rows), the contacts and their menu, a note read by its
// timer and its menu; then the author's link of a message page in WebKit
// brings up that member, and the messages' tab brings the messages back.
TEST_F(ItemListsEndToEnd, TheOtherPagesTheirMenusAndTheAuthorsLink)
{
    StoreOtherPages();
    // The site holds the stored note 9003.
    tavrin::sim::p5460::Install(m_sim);
    tavrin::sim::SeedDemo(m_sim);
    m_sim.Edit([](tavrin::sim::Scenario& s) {
        tavrin::sim::Note note;
        note.id = "9003";
        note.subject = "纸条3";
        note.content = "内容";
        note.senderName = "刘洋";
        note.senderId = "100004";
        note.receiverId = "100001";  // the demo member's
        note.time = "2006-06-03 10:00";
        s.FindClass("20001")->notes.push_back(note);
    });
    ProgramRun run;
    const unsigned long window = StartWithTheClass(run);
    ASSERT_NE(window, 0u) << run.Output();
    int photoX = 0, photoY = 0, contactX = 0, contactY = 0, noteX = 0, noteY = 0;
    EXPECT_TRUE(WaitForText(window, "照片(2/5)", false, kTabs0, kTabs1, "lists-other", &photoX, &photoY));
    EXPECT_TRUE(WaitForText(window, "通讯录(4)", false, kTabs0, kTabs1, "lists-other", &contactX, &contactY));
    EXPECT_TRUE(WaitForText(window, "悄悄话(1/3)", false, kTabs0, kTabs1, "lists-other", &noteX, &noteY));
    int rx = 0, ry = 0;
    ASSERT_TRUE(WaitForText(window, "主题27", true, kRows0, kRows2, "lists-other", &rx, &ry));
    m_x.Click(window, rx + 10, ry + 6);
    EXPECT_TRUE(WaitForText(window, "留言(37/40)", false, kTabs0, kTabs1, "lists-other-read"));

    // The photo page and its menu (145); a right click outside the rows shows none.
    m_x.Click(window, photoX + 10, photoY + 6);
    int px = 0, py = 0;
    ASSERT_TRUE(WaitForText(window, "相片2", true, kRows0, kRows1, "lists-photos", &px, &py));
    m_x.Click(window, px + 10, py + 6);
    EXPECT_TRUE(WaitForText(window, "照片(1/5)", false, kTabs0, kTabs1, "lists-photo-read"));
    EXPECT_TRUE(WaitForText(window, "相片2", false, kRows0, kRows1, "lists-photo-read"));
    EXPECT_TRUE(PopupItem(window, px + 10, py + 6, 3, 0, "缩略图", "lists-photo-menu", false));
    m_x.Key("Escape");
    EXPECT_FALSE(PopupItem(window, px + 10, py + 100, 3, 0, "缩略图", "lists-no-menu", false));

    // The contacts (148): the page shown, plain rows.
    m_x.Click(window, contactX + 10, contactY + 6);
    ASSERT_TRUE(WaitForText(window, "张伟", false, kRows0, kRows1, "lists-contacts", &px, &py));
    m_x.Click(window, px + 10, py + 6);
    for (int i = 0; i < 100 && !std::filesystem::exists(ClassPath() / "contact.htm"); ++i)
        usleep(100000);
    EXPECT_TRUE(std::filesystem::exists(ClassPath() / "contact.htm"));
    EXPECT_TRUE(PopupItem(window, px + 10, py + 6, 3, 0, "全选", "lists-contact-menu", false));
    m_x.Key("Escape");

    // The notes (147): the unread one read by its timer.
    m_x.Click(window, noteX + 10, noteY + 6);
    ASSERT_TRUE(WaitForText(window, "纸条3", true, kRows0, kRows1, "lists-notes", &px, &py));
    EXPECT_TRUE(WaitForText(window, "是", false, kRows0, kRows1, "lists-notes"));
    m_x.Click(window, px + 10, py + 6);
    EXPECT_TRUE(WaitForText(window, "悄悄话(0/3)", false, kTabs0, kTabs1, "lists-note-read"));
    EXPECT_TRUE(PopupItem(window, px + 10, py + 6, 3, 0, "标记为已读", "lists-note-menu", false));
    m_x.Key("Escape");
    // A read-all of the notes (班级 > 读取 > 在线信息 > 所有信息): the site lists
    // 9003 alone, which stays read and answered; the others go.
    ASSERT_TRUE(MenuKeys(window, {"c", "u", "o", "a"}));
    EXPECT_TRUE(WaitForText(window, "悄悄话(0/1)", false, kTabs0, kTabs1, "lists-notes-read-all"));
    EXPECT_TRUE(WaitForText(window, "纸条3", false, kRows0, kRows1, "lists-notes-read-all"));
    EXPECT_TRUE(Eventually([&] {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        const int top = shot.empty() ? 0 : PanesTop(shot, w, h);
        return !shot.empty() && ShowsText(shot, w, h, "是", false, top + kRows0, top + kRows1) &&
               !ShowsText(shot, w, h, "否", false, top + kRows0, top + kRows1) &&
               !ShowsText(shot, w, h, "纸条2", false, top + kRows0, top + kRows1);
    })) << "the answered note listed alone";

    int bx = 0, by = 0;
    ASSERT_TRUE(WaitForText(window, "留言(37/40)", false, kTabs0, kTabs1, "lists-messages-again", &bx, &by));
    m_x.Click(window, bx + 10, by + 6);
    ASSERT_TRUE(WaitForText(window, "主题27", false, kRows0, kRows2, "lists-messages-again", &rx, &ry));
    m_x.Click(window, rx + 10, ry + 6);
    // Back on the messages, the row clicked again. The author's link in the
    // page WebKit shows (the page's link colour,
    // below its title): the contacts come up with that member selected.
    const std::vector<int> link = LinkBox(window);
    ASSERT_EQ(link.size(), 4u) << "the author's link on the message page";
    m_x.Click(window, (link[0] + link[2]) / 2, (link[1] + link[3]) / 2);
    for (int i = 0; i < 100 && !std::filesystem::exists(ClassPath() / "contact.htm"); ++i)
        usleep(100000);
    EXPECT_TRUE(std::filesystem::exists(ClassPath() / "contact.htm")) << "the link selected a member";
    EXPECT_TRUE(WaitForText(window, "张三", false, kRows0, kRows1, "lists-link-contact"));
    // The compose pane went along to the contacts: a new note, not a message.
    EXPECT_TRUE(WaitForText(window, "新悄悄话", false, 0, 2000, "lists-link-compose-mode"));
    // The tab strip follows: a click on the messages' tab brings them back.
    int mx = 0, my = 0;
    ASSERT_TRUE(WaitForText(window, "留言(37/40)", false, kTabs0, kTabs1, "lists-link-contact", &mx, &my));
    m_x.Click(window, mx + 10, my + 6);
    EXPECT_TRUE(WaitForText(window, "主题27", false, kRows0, kRows2, "lists-back-to-messages"));

    // The note deleted on the site too, which answers with an error page:
    // the note stays, listed, stored and on the site, and a box and the
    // status bar say so.
    m_sim.SetFault("", "/gy5460/jsp/privacy/privacySubmit.jsp", tavrin::sim::Fault::WithStatus(500));
    m_x.Click(window, noteX + 10, noteY + 6);
    ASSERT_TRUE(WaitForText(window, "纸条3", false, kRows0, kRows1, "lists-note-delete", &px, &py));
    m_x.Click(window, px + 10, py + 6);
    ASSERT_TRUE(PopupItem(window, px + 10, py + 6, 3, 0, "删除", "lists-note-delete-menu", true));
    const unsigned long ask = m_x.WaitForWindow(tavrin::GbkToUtf8("警告"), run.Pid(), 20000);
    ASSERT_NE(ask, 0u);
    ASSERT_TRUE(ClickDialogText(m_x, ask, "同时删除服务器上的数据"));
    m_x.Key("Return");
    const unsigned long told = m_x.WaitForWindow(tavrin::GbkToUtf8("错误"), run.Pid(), 30000);
    if (!told) {
        std::string asked;
        for (const auto& r : m_sim.Log())
            asked += r.target + "\n";
        int sw = 0, sh = 0;
        m_x.CapturePainted(window, sw, sh, "lists-note-kept-missing");
        FAIL() << "no box; requests:\n" << asked << run.Output();
    }
    int bw = 0, bh = 0;
    // Mapped is not yet painted: what lay under the box would pass for it.
    // The box's own error sign is red.
    EXPECT_TRUE(Eventually([&] {
        const std::vector<unsigned> shot = m_x.Capture(told, bw, bh);
        return !shot.empty() &&
               CountPixels(shot, bw, 0, 0, bw, bh, [](int r, int g, int b) { return r > 180 && g < 90 && b < 90; }) > 50;
    })) << "the box is painted";
    m_x.CapturePainted(told, bw, bh, "lists-note-kept-box");
    EXPECT_TRUE(StatusBarShows(m_x, window, {"1条悄悄话没能从网站上删除，仍然保留"})) << run.Output();
    m_x.Close(told);
    EXPECT_TRUE(Eventually([&] { return m_x.FindWindows(tavrin::GbkToUtf8("错误")).empty(); }));
    EXPECT_TRUE(WaitForText(window, "纸条3", false, kRows0, kRows1, "lists-note-kept"));
    bool onSite = false;
    m_sim.Edit([&](tavrin::sim::Scenario& s) {
        for (const tavrin::sim::Note& n : s.FindClass("20001")->notes)
            onSite = onSite || n.id == "9003";
    });
    EXPECT_TRUE(onSite);

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0);
    const std::string notesFile = TempDir::Read(ClassPath() / "private.xml");
    // Read and answered, the note alone.
    const size_t note = notesFile.find("<item read=\"1\" custo_id=\"1\" id=\"9003\">");
    EXPECT_NE(note, std::string::npos) << notesFile;
    EXPECT_EQ(notesFile.find("<item", note + 1), std::string::npos) << notesFile;
    EXPECT_NE(notesFile.find("<reply_status>yes</reply_status>", note), std::string::npos) << notesFile;
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// A double click on a message row hides the compose pane's row; a second
// shows it again. Delete in the list (its key-up swallowed by the view)
// deletes nothing and asks nothing.
TEST_F(ItemListsEndToEnd, DoubleClicksToggleTheComposeRowAndDeleteInTheListDoesNothing)
{
    ProgramRun run;
    const unsigned long window = StartWithTheClass(run);
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(WaitForText(window, "留言(40/40)", false, kTabs0, kTabs1, "lists-dbl-class"));
    int rx = 0, ry = 0;
    ASSERT_TRUE(WaitForText(window, "主题27", true, kRows0, kRows1, "lists-dbl-rows", &rx, &ry));
    m_x.Click(window, rx + 10, ry + 6);
    for (int i = 0; i < 100 && !std::filesystem::exists(ClassPath() / "message.htm"); ++i)
        usleep(100000);
    ASSERT_TRUE(WaitForText(window, "发送", false, 0, 2000, "lists-dbl-compose"));
    // Gone from the screen within the time.
    auto gone = [&](const char* text, const std::string& shot) {
        for (int i = 0; i < 50; ++i) {
            int w = 0, h = 0;
            const std::vector<unsigned> pixels = m_x.Capture(window, w, h);
            if (!pixels.empty() && !ShowsTextIn(pixels, w, h, text, false)) {
                m_x.Capture(window, w, h, shot);
                return true;
            }
            usleep(100000);
        }
        return false;
    };
    auto doubleClick = [&] {
        m_x.DoubleClick(window, rx + 10, ry + 6);
    };

    doubleClick();
    EXPECT_TRUE(gone("发送", "lists-dbl-hidden")) << "the compose row hidden";

    // The store's reply mode is checked headless: the mode box is not yet
    // refreshed by the double click (it still reads "新留言").
    doubleClick();
    EXPECT_TRUE(WaitForText(window, "发送", false, 0, 2000, "lists-dbl-shown"));

    // Delete with the row selected and the list focused.
    m_x.Click(window, rx + 10, ry + 6);
    m_x.Key("Delete");
    ASSERT_TRUE(HandledSoFar(m_x, window)) << "the frame handled the Delete";
    EXPECT_TRUE(m_x.FindWindows(tavrin::GbkToUtf8("警告")).empty()) << "no question";
    EXPECT_TRUE(WaitForText(window, "主题27", false, kRows0, kRows1, "lists-after-delete"));
    EXPECT_TRUE(WaitForText(window, "留言(39/40)", false, kTabs0, kTabs1, "lists-after-delete"));

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0);
    const std::string stored = TempDir::Read(ClassPath() / "message.xml");
    EXPECT_NE(stored.find("custo_id=\"27\""), std::string::npos);
    EXPECT_NE(stored.find("custo_id=\"1\""), std::string::npos);
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

} // namespace

// Photo browsing

namespace {

constexpr int kPhotoCount = 100;

// The link blocks the test's page templates add: flat colours a click can find.
constexpr unsigned kPreviousBlock = 0xFF0000, kNextBlock = 0x00FF00, kThumbnailsBlock = 0x0000FF,
                   kContactBlock = 0xFF00FF;

} // namespace

class PhotoBrowsingEndToEnd : public ItemListsEndToEnd {
protected:
    void SetUp() override
    {
        ItemListsEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // More photos than a maximised viewer's thumbnail page holds on this screen.
        std::string xml = "<picture>\n";
        for (int n = kPhotoCount; n >= 1; --n) {
            char item[640];
            std::snprintf(item, sizeof item,
                          "\t<item custo_id=\"%d\" id=\"%d\" read=\"0\" small_id=\"s%d\" status=\"download\">\n"
                          "\t\t<click>1</click>\n\t\t<comment_num>0</comment_num>\n\t\t<upload_time>05-12-31 10:20</upload_time>\n"
                          "\t\t<tile>照片%03d</tile>\n\t\t<upload_user>张三</upload_user>\n\t\t<file_name>p%d.jpg</file_name>\n"
                          "\t\t<rank>7</rank>\n\t</item>\n",
                          n, 3000 + n, n, n, n);
            xml += item;
            m_folder.Write(ClassFolder() + "/pictures/p" + std::to_string(n) + ".jpg", FlatJpeg(200, 150, PhotoColour(n)));
        }
        xml += "</picture>\n";
        m_folder.Write(ClassFolder() + "/picture.xml", xml);
        m_folder.Write(ClassFolder() + "/contact.xml",
                       "<contact>\n\t<item custo_id=\"1\" id=\"77\" read=\"1\">\n\t\t<real_name>张三</real_name>\n"
                       "\t\t<user_name>zs</user_name>\n\t</item>\n</contact>\n");
        // The photo and thumbnail pages get blocks for their links; the
        // template's own uploader link is only coloured.
        char contact[160];
        std::snprintf(contact, sizeof contact,
                      "<style>#upload_user a{display:inline-block;width:60px;height:30px;background:#%06x}</style>",
                      kContactBlock);
        AddBlocks("styles/5460/default/picture.html",
                  std::string(contact) + LinkBlock("tavrin:上一页", kPreviousBlock) +
                      LinkBlock("tavrin:下一页", kNextBlock) + LinkBlock("tavrin:缩略图", kThumbnailsBlock));
        AddBlocks("styles/common/thumbnail.html",
                  LinkBlock("tavrin:上一页", kPreviousBlock) + LinkBlock("tavrin:下一页", kNextBlock));
    }
    void AddBlocks(const std::string& relative, const std::string& blocks)
    {
        std::string page = TempDir::Read(std::filesystem::path(TAVRIN_SOURCE_DIR) / relative);
        const size_t body = page.find("<body>");
        ASSERT_NE(body, std::string::npos) << relative;
        page.insert(body + 6, "<div>" + blocks + "</div>");
        m_folder.Write(relative, page);
    }
    std::string ClassFile(const char* name) const { return TempDir::Read(ClassPath() / name); }
    // The photo a page shows ("p<n>.jpg" of its data), 0 when none.
    int PagePhoto(const char* name) const
    {
        std::smatch m;
        const std::string page = ClassFile(name);
        return std::regex_search(page, m, std::regex("file_name = \"p([0-9]+)\\.jpg\"")) ? std::stoi(m[1]) : 0;
    }
    // Where a photo page's photo stands in the list ("1/100").
    std::string PagePosition(const char* name) const
    {
        std::smatch m;
        const std::string page = ClassFile(name);
        return std::regex_search(page, m, std::regex("position = \"[^\"]*?([0-9]+/[0-9]+)\"")) ? m[1].str() : std::string();
    }
    // The photos of a thumbnail page, in page order.
    std::vector<int> PagePhotos() const
    {
        std::vector<int> photos;
        const std::string page = ClassFile("thumbnail.html");
        const std::regex thumb("s_p([0-9]+)\\.jpg");
        for (auto it = std::sregex_iterator(page.begin(), page.end(), thumb); it != std::sregex_iterator(); ++it)
            photos.push_back(std::stoi((*it)[1]));
        return photos;
    }
    bool Eventually(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 200; ++i) {
            if (condition())
                return true;
            usleep(50000);
        }
        return condition();
    }
    bool ShowsPhoto(unsigned long window, int n, int minPixels, const std::string& name)
    {
        return tavrin::test::ShowsPhoto(m_x, window, n, minPixels, name);
    }
    // Clicks the link block of that colour once it shows.
    bool ClickBlock(unsigned long window, unsigned rgb)
    {
        int x = 0, y = 0;
        const bool found = Eventually([&] {
            int w = 0, h = 0;
            const std::vector<unsigned> shot = m_x.Capture(window, w, h);
            return CentreOf(shot, w, rgb, &x, &y);
        });
        int w = 0, h = 0;
        m_x.Capture(window, w, h, found ? "block-clicked" : "block-missing");
        if (found)
            m_x.Click(window, x, y);
        return found;
    }
    // Clicks the class in the tree until the photo tab shows its count (a
    // click while the tree is still being filled may miss); the tab's place.
    bool SelectTheClass(unsigned long window, const std::string& shot, int* tx, int* ty)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            int x = 0, y = 0;
            if (!WaitForText(window, "高三(2)班", true, 0, 80, shot + "-tree", &x, &y) &&
                !WaitForText(window, "高三(2)班", false, 0, 80, shot + "-tree", &x, &y))
                return false;
            m_x.Click(window, x + 10, y + 6);
            if (WaitForText(window, "照片(100/100)", false, kTabs0, kTabs1, shot + "-class", tx, ty))
                return true;
        }
        return false;
    }
    // Starts the program and shows the class's photo list: the main window
    // (0 when that failed), the photo tab's place in *tx, *ty.
    unsigned long OpenPhotoList(ProgramRun& run, const std::string& shot, int* tx, int* ty)
    {
        if (!run.Start(m_folder))
            return 0;
        const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
        if (!window || !WaitForSplashGone(window) || !SelectTheClass(window, shot, tx, ty))
            return 0;
        m_x.Click(window, *tx + 10, *ty + 6);
        return WaitForText(window, "上传者", false, kHeader0, kHeader1, shot + "-list") ? window : 0;
    }
    unsigned long WaitForViewer(pid_t pid) { return m_x.WaitForWindow(tavrin::GbkToUtf8("照片查看"), pid); }
};

TEST_F(PhotoBrowsingEndToEnd, TheViewerStepsThroughThePhotosInStepWithTheListAndPagesItsThumbnails)
{
    ProgramRun run;
    int tx = 0, ty = 0;
    const unsigned long window = OpenPhotoList(run, "photos", &tx, &ty);
    ASSERT_NE(window, 0u);
    // A click on a photo's row makes the list the active view and the photo the current one.
    int rx = 0, ry = 0;
    ASSERT_TRUE(WaitForText(window, "张三", true, kRows0, kRows1, "photos-row", &rx, &ry));
    m_x.Click(window, rx + 10, ry + 6);
    ASSERT_TRUE(Eventually([&] { return PagePhoto("picture.htm") != 0; }));

    // F7 opens the viewer maximised on the current photo.
    m_x.Key("F7");
    const unsigned long viewer = WaitForViewer(run.Pid());
    ASSERT_NE(viewer, 0u) << run.Output();
    int vx = 0, vy = 0, vw = 0, vh = 0, sw = 0, sh = 0;
    ASSERT_TRUE(m_x.Geometry(viewer, vx, vy, vw, vh));
    m_x.ScreenSize(sw, sh);
    EXPECT_GE(vw, sw * 9 / 10);
    EXPECT_GE(vh, sh * 8 / 10);
    ASSERT_TRUE(Eventually([&] { return PagePhoto("picture_viewer.htm") != 0; }));
    const int first = PagePhoto("picture_viewer.htm");
    EXPECT_TRUE(ShowsPhoto(viewer, first, 20000, "viewer-first"));

    // F9 and F8 step and wrap; the photo list selects the same photo, whose
    // page the display pane shows.
    int shown = first;
    for (const char* key : {"F9", "F8", "F8", "F9", "F9"}) {
        m_x.Key(key);
        ASSERT_TRUE(Eventually([&] { return PagePhoto("picture_viewer.htm") != shown; })) << key;
        shown = PagePhoto("picture_viewer.htm");
        EXPECT_TRUE(Eventually([&] { return PagePhoto("picture.htm") == shown; })) << key << " " << shown;
        EXPECT_TRUE(ShowsPhoto(viewer, shown, 20000, std::string("viewer-") + key));
    }
    // Back past the first: the last; on past the last: the first again.
    const int second = shown;
    m_x.Key("F8");
    m_x.Key("F8");
    ASSERT_TRUE(Eventually([&] { return PagePhoto("picture_viewer.htm") != second && PagePhoto("picture_viewer.htm") != first; }));
    const int last = PagePhoto("picture_viewer.htm");
    EXPECT_TRUE(ShowsPhoto(viewer, last, 20000, "viewer-wrapped-back"));
    m_x.Key("F9");
    EXPECT_TRUE(Eventually([&] { return PagePhoto("picture_viewer.htm") == first; }));
    EXPECT_TRUE(Eventually([&] { return PagePhoto("picture.htm") == first; }));

    // Enter and Esc leave it open; F7 hides it and F7 in the list opens it again.
    // F9 and F8 after them still step the viewer: it has handled both.
    m_x.Key("Return");
    m_x.Key("Escape");
    m_x.Key("F9");
    EXPECT_TRUE(Eventually([&] { return PagePhoto("picture_viewer.htm") != first; })) << "F9 after Enter and Esc";
    m_x.Key("F8");
    EXPECT_TRUE(Eventually([&] { return PagePhoto("picture_viewer.htm") == first; })) << "F8 after Enter and Esc";
    EXPECT_TRUE(Eventually([&] { return PagePhoto("picture.htm") == first; }));
    EXPECT_TRUE(m_x.IsShown(viewer));
    m_x.Key("F7");
    EXPECT_TRUE(Eventually([&] { return !m_x.IsShown(viewer); }));
    m_x.Click(window, tx + 10, ty + 6);
    m_x.Key("F7");
    EXPECT_TRUE(Eventually([&] { return m_x.IsShown(viewer); }));
    EXPECT_TRUE(ShowsPhoto(viewer, first, 20000, "viewer-again"));
    // The close box hides it.
    m_x.Close(viewer);
    EXPECT_TRUE(Eventually([&] { return !m_x.IsShown(viewer); }));
    m_x.Click(window, tx + 10, ty + 6);
    m_x.Key("F7");
    ASSERT_TRUE(Eventually([&] { return m_x.IsShown(viewer); }));
    // Minimising hides it (withdrawn, not iconic); F7 brings it back maximised.
    // The desktop may minimise the main window along with it: brought back first.
    m_x.Iconify(viewer);
    EXPECT_TRUE(Eventually([&] { return !m_x.IsMapped(viewer) && m_x.WmState(viewer) == 0; }));
    if (m_x.WmState(window) == 3) {
        m_x.Activate(window);
        ASSERT_TRUE(m_x.WaitForWmState(window, 1));
    }
    // The click waits until the desktop has finished bringing the window back.
    m_x.Click(window, tx + 10, ty + 6);
    m_x.Key("F7");
    ASSERT_TRUE(Eventually([&] { return m_x.IsShown(viewer) && m_x.WmState(viewer) == 1; }));
    ASSERT_TRUE(m_x.Geometry(viewer, vx, vy, vw, vh));
    EXPECT_GE(vw, sw * 9 / 10);
    EXPECT_GE(vh, sh * 8 / 10);

    // The thumbnail link, clicked at once in the viewer shown again: a page
    // of thumbnails, paged by its links.
    ASSERT_TRUE(ClickBlock(viewer, kThumbnailsBlock));
    ASSERT_TRUE(Eventually([&] { return !PagePhotos().empty(); }));
    const std::vector<int> page1 = PagePhotos();
    ASSERT_LT(page1.size(), static_cast<size_t>(kPhotoCount));
    EXPECT_TRUE(ShowsPhoto(viewer, page1.front(), 5000, "viewer-thumbnails"));
    EXPECT_TRUE(ShowsPhoto(viewer, page1.back(), 5000, "viewer-thumbnails"));
    ASSERT_TRUE(ClickBlock(viewer, kNextBlock));
    ASSERT_TRUE(Eventually([&] { return !PagePhotos().empty() && PagePhotos() != page1; }));
    const std::vector<int> page2 = PagePhotos();
    EXPECT_TRUE(ShowsPhoto(viewer, page2.front(), 5000, "viewer-thumbnails-next"));
    // The list selected the page's first photo.
    EXPECT_TRUE(Eventually([&] { return PagePhoto("picture.htm") == page2.front(); }));
    ASSERT_TRUE(ClickBlock(viewer, kPreviousBlock));
    EXPECT_TRUE(Eventually([&] { return PagePhotos() == page1; }));
    // Back from the first page: the page that holds the last photo.
    m_x.Key("F8");
    EXPECT_TRUE(Eventually([&] { return !PagePhotos().empty() && PagePhotos().back() == last; }));
    EXPECT_TRUE(ShowsPhoto(viewer, last, 5000, "viewer-thumbnails-wrapped"));

    // A thumbnail shows its photo; the photo page's contact link hides the
    // viewer and shows the member in the main window.
    int w = 0, h = 0, px = 0, py = 0;
    const std::vector<unsigned> thumbs = m_x.Capture(viewer, w, h);
    ASSERT_TRUE(CentreOf(thumbs, w, PhotoColour(last), &px, &py, false));
    m_x.Click(viewer, px, py);
    EXPECT_TRUE(Eventually([&] { return PagePhoto("picture_viewer.htm") == last && ClassFile("thumbnail.html").size() > 0; }));
    EXPECT_TRUE(ShowsPhoto(viewer, last, 20000, "viewer-from-thumbnail"));
    ASSERT_TRUE(ClickBlock(viewer, kContactBlock));
    EXPECT_TRUE(Eventually([&] { return !m_x.IsShown(viewer); }));
    EXPECT_TRUE(Eventually([&] { return ClassFile("contact.htm").size() > 0; }));
    EXPECT_TRUE(WaitForText(window, "zs", false, kRows0, kRows1, "photos-contact"));

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

TEST_F(PhotoBrowsingEndToEnd, TheDisplayPaneShowsThumbnailPagesFromTheListAndPagesThem)
{
    ProgramRun run;
    int tx = 0, ty = 0;
    const unsigned long window = OpenPhotoList(run, "thumbs", &tx, &ty);
    ASSERT_NE(window, 0u);
    int rx = 0, ry = 0;
    ASSERT_TRUE(WaitForText(window, "张三", true, kRows0, kRows1, "thumbs-list", &rx, &ry));

    // No photo chosen yet: F7 opens the viewer on the list's first photo; F7 hides it.
    m_x.Key("F7");
    const unsigned long viewer = WaitForViewer(run.Pid());
    ASSERT_NE(viewer, 0u) << run.Output();
    EXPECT_TRUE(Eventually([&] { return PagePosition("picture_viewer.htm") == "1/" + std::to_string(kPhotoCount); }));
    EXPECT_TRUE(ShowsPhoto(viewer, PagePhoto("picture_viewer.htm"), 20000, "thumbs-viewer-first"));
    m_x.Key("F7");
    EXPECT_TRUE(Eventually([&] { return !m_x.IsShown(viewer); }));

    // The photo's page in the display pane, then its thumbnail link.
    m_x.Click(window, rx + 10, ry + 6);
    ASSERT_TRUE(Eventually([&] { return PagePhoto("picture.htm") != 0; }));
    ASSERT_TRUE(ClickBlock(window, kThumbnailsBlock));
    ASSERT_TRUE(Eventually([&] { return !PagePhotos().empty(); }));
    const std::vector<int> page1 = PagePhotos();
    ASSERT_LT(page1.size(), static_cast<size_t>(kPhotoCount));
    EXPECT_TRUE(ShowsPhoto(window, page1.front(), 3000, "thumbs-page"));
    ASSERT_TRUE(ClickBlock(window, kNextBlock));
    ASSERT_TRUE(Eventually([&] { return !PagePhotos().empty() && PagePhotos() != page1; }));
    const std::vector<int> page2 = PagePhotos();
    EXPECT_EQ(page2.size(), page1.size());
    EXPECT_TRUE(ShowsPhoto(window, page2.front(), 3000, "thumbs-next"));
    ASSERT_TRUE(ClickBlock(window, kPreviousBlock));
    EXPECT_TRUE(Eventually([&] { return PagePhotos() == page1; }));
    ASSERT_TRUE(ClickBlock(window, kPreviousBlock));
    // Before the first page: the page that holds the last photo of the list.
    EXPECT_TRUE(Eventually([&] { return !PagePhotos().empty() && PagePhotos() != page1 && PagePhotos().size() <= page1.size(); }));
    EXPECT_TRUE(ShowsPhoto(window, PagePhotos().back(), 3000, "thumbs-wrapped"));

    // A thumbnail's photo, then its page's thumbnail link.
    int w = 0, h = 0, px = 0, py = 0;
    const int target = PagePhotos().front();
    const std::vector<unsigned> thumbs = m_x.Capture(window, w, h);
    ASSERT_TRUE(CentreOf(thumbs, w, PhotoColour(target), &px, &py, false));
    m_x.Click(window, px, py);
    EXPECT_TRUE(Eventually([&] { return PagePhoto("picture.htm") == target; }));
    EXPECT_TRUE(ShowsPhoto(window, target, 10000, "thumbs-photo"));
    std::filesystem::remove(ClassPath() / "thumbnail.html");
    ASSERT_TRUE(ClickBlock(window, kThumbnailsBlock));
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(ClassPath() / "thumbnail.html"); }));
    EXPECT_TRUE(ShowsPhoto(window, target, 3000, "thumbs-again"));

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}
