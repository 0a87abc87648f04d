// The item lists in the real program: a prepared class of 40 stored
// messages, the class clicked in the tree, the captions and rows read from
// the screenshots, a message row clicked and marked read by its timer.
#include "platform/base/CodePage.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tavrin::test;

namespace {

// Bands of the frame's own area: the tab strip and the first rows of the lists.
constexpr int kTabs0 = 25, kTabs1 = 60, kHeader0 = 50, kHeader1 = 70, kRows0 = 55, kRows1 = 200, kRows2 = 350;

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
    // 40 unread messages "主题01".."主题40", newest first as the store keeps
    // them (custo_ids count down); top holds the pinned ones' <id> elements.
    void StoreMessages(const std::string& top)
    {
        std::string xml = "<message>\n" + top;
        for (int i = 40; i >= 1; --i) {
            char item[512];
            std::snprintf(item, sizeof item,
                          "\t<item custo_id=\"%d\" id=\"%d\" read=\"0\">\n\t\t<title>主题%02d</title>\n"
                          "\t\t<time>2005-06-%02d 10:00</time>\n\t\t<user>张三</user>\n\t\t<content>内容%d</content>\n"
                          "\t</item>\n",
                          i, 1000 + i, i, 1 + i % 28, i);
            xml += item;
        }
        xml += "</message>\n";
        m_folder.Write(ClassFolder() + "/message.xml", xml);
    }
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
    for (const char* id : {"custo_id=\"38\"", "custo_id=\"37\"", "custo_id=\"36\"", "custo_id=\"35\""}) {
        const size_t at = stored.find(id);
        ASSERT_NE(at, std::string::npos);
        const std::string tag = stored.substr(stored.rfind('<', at), stored.find('>', at) - stored.rfind('<', at));
        EXPECT_EQ(tag.find("read=\"1\"") != std::string::npos, std::string(id) != "custo_id=\"35\"") << tag;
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
    // The tab strip follows: a click on the messages' tab brings them back.
    int mx = 0, my = 0;
    ASSERT_TRUE(WaitForText(window, "留言(37/40)", false, kTabs0, kTabs1, "lists-link-contact", &mx, &my));
    m_x.Click(window, mx + 10, my + 6);
    EXPECT_TRUE(WaitForText(window, "主题27", false, kRows0, kRows2, "lists-back-to-messages"));


    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_NE(TempDir::Read(ClassPath() / "private.xml").find("custo_id=\"3\" id=\"9003\" read=\"1\""),
              std::string::npos);
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

} // namespace
