// The links of the item pages in the real program, clicked in the page
// WebKit shows: a message's photo links (by a photo's id and by its small
// id) bring up the photo list on that photo; previous and next page step
// through 12 messages by key 27 ("5"); and the ballot of a ChinaRen class's
// vote page reaches the site's vote route, after which the board is read
// again and the captions follow.
#include "platform/base/CodePage.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/app/PanesTop.h"
#include "tests/app/PhotoPixels.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/sim/chinaren/SiteChinaRen.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace tavrin::test;

namespace {

// Bands of the frame's own area: the tab strip and the rows of the lists.
constexpr int kTabs0 = 25, kTabs1 = 60, kHeader0 = 50, kHeader1 = 70, kRows0 = 55, kRows1 = 350;

// Flat colours a click can find: the blocks the test's pages add.
constexpr unsigned kPhotoById = 0xFF0000, kPhotoBySmallId = 0x00FF00, kPreviousBlock = 0x0000FF,
                   kNextBlock = 0xFF00FF;

std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : c == '&' ? "&amp;" : std::string(1, c);
    return out;
}

// The shared part of the link tests: a program folder, the program started
// at a class, the window's blocks found and clicked.
class PageLinksEndToEnd : public ProgramEndToEnd {
protected:
    // Starts the program and clicks the class in the tree; 0 when a step failed.
    unsigned long StartAtClass(ProgramRun& run, const char* className)
    {
        if (!run.Start(m_folder))
            return 0;
        const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
        return window && WaitForSplashGone(window) && ClickClass(window, className) ? window : 0;
    }
    // Puts the text after the anchor in the program folder's copy of a page template.
    void AddToTemplate(const std::string& relative, const std::string& anchor, const std::string& text)
    {
        std::string page = TempDir::Read(std::filesystem::path(TAVRIN_SOURCE_DIR) / relative);
        const size_t at = page.find(anchor);
        ASSERT_NE(at, std::string::npos) << relative;
        page.insert(at + anchor.size(), text);
        m_folder.Write(relative, page);
    }
    // Where the pixels of that colour show, once they do; when they never
    // do, the shot is saved under the name.
    bool FindBlock(unsigned long window, unsigned rgb, int* x, int* y, const std::string& shot)
    {
        const bool found = Eventually([&] {
            int w = 0, h = 0;
            const std::vector<unsigned> pixels = m_x.Capture(window, w, h);
            return !pixels.empty() && CentreOf(pixels, w, rgb, x, y);
        });
        if (!found) {
            int w = 0, h = 0;
            m_x.Capture(window, w, h, shot + "-block-missing");
        }
        return found;
    }
    // The pixels of the page below a block (the page's own content).
    std::vector<unsigned> PageBelow(unsigned long window, int x, int y)
    {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        std::vector<unsigned> part;
        for (int row = y + 20; row < std::min(h, y + 220); ++row)
            for (int col = std::max(0, x - 40); col < std::min(w, x + 400); ++col)
                part.push_back(shot[static_cast<size_t>(row) * w + col]);
        return part;
    }
    // Clicks the block of that colour, waits until done holds and the page
    // below the block shows something else than before the click.
    bool ClickBlockUntil(unsigned long window, unsigned rgb, const std::function<bool()>& done, const std::string& shot)
    {
        int x = 0, y = 0;
        if (!FindBlock(window, rgb, &x, &y, shot))
            return false;
        const std::vector<unsigned> before = PageBelow(window, x, y);
        m_x.Click(window, x, y);
        const bool ok = Eventually(done, 20) && Eventually([&] { return PageBelow(window, x, y) != before; }, 20);
        int w = 0, h = 0;
        m_x.Capture(window, w, h, ok ? shot : shot + "-missing");
        return ok;
    }
    // Clicks the row showing the text (bold or not) in the current list.
    bool ClickRow(unsigned long window, const char* text, const std::string& shot)
    {
        int x = 0, y = 0;
        const bool found = Eventually([&] {
            int w = 0, h = 0;
            const std::vector<unsigned> pixels = m_x.Capture(window, w, h);
            const int top = pixels.empty() ? 0 : PanesTop(pixels, w, h);
            return !pixels.empty() && (ShowsText(pixels, w, h, text, true, top + kRows0, top + kRows1, &x, &y) ||
                                       ShowsText(pixels, w, h, text, false, top + kRows0, top + kRows1, &x, &y));
        });
        int w = 0, h = 0;
        m_x.Capture(window, w, h, found ? shot : shot + "-missing");
        if (found)
            m_x.Click(window, x + 10, y + 6);
        return found;
    }
    // Clicks the tab whose caption begins with the text.
    bool ClickTab(unsigned long window, const char* caption, const std::string& shot)
    {
        int x = 0, y = 0;
        if (!WaitForText(window, caption, false, kTabs0, kTabs1, shot, &x, &y))
            return false;
        m_x.Click(window, x + 10, y + 6);
        return true;
    }
};

// The 5460 demo class with 12 stored messages ("主题01".."主题12", the
// newest first as rows 0..11) and five photos; message 12 links photo 3 by
// its id and photo 5 by its small id; the message page has blocks for
// previous and next, and key 27 is "5".
class ItemPageLinksEndToEnd : public PageLinksEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_folder.WriteConfig({{"read", "timeout", "100000"},
                              {"update", "after_startup", "0"},
                              {"app_update", "startup", "0"},
                              {"style", "view_message_number", "5"}});
        ASSERT_TRUE(PrepareAccount(m_folder.Path(), "demo", "demo", "demo"));
        std::string messages = "<message>\n";
        for (int i = 12; i >= 1; --i) {
            std::string content = "内容" + std::to_string(i);
            if (i == 12)
                content += "<a href=\"tavrin:点击查看编号[7003]的照片\"><table bgcolor=\"#ff0000\" width=\"60\" "
                           "height=\"30\"><tr><td></td></tr></table></a>"
                           "<a href=\"tavrin:点击查看编号[8005]的照片\"><table bgcolor=\"#00ff00\" width=\"60\" "
                           "height=\"30\"><tr><td></td></tr></table></a>";
            char item[256];
            std::snprintf(item, sizeof item,
                          "\t<item custo_id=\"%d\" id=\"%d\" read=\"0\">\n\t\t<title>主题%02d</title>\n"
                          "\t\t<time>2005-06-%02d 10:00</time>\n\t\t<user>张三</user>\n\t\t<user_id>77</user_id>\n",
                          i, 1000 + i, i, i);
            messages += item + ("\t\t<content>" + XmlEscaped(content) + "</content>\n\t</item>\n");
        }
        m_folder.Write(ClassFolder() + "/message.xml", messages + "</message>\n");
        std::string photos = "<picture>\n";
        for (int i = 5; i >= 1; --i)
            photos += "\t<item custo_id=\"" + std::to_string(i) + "\" id=\"" + std::to_string(7000 + i) +
                      "\" small_id=\"" + std::to_string(8000 + i) + "\" read=\"1\">\n\t\t<tile>相片" +
                      std::to_string(i) + "</tile>\n\t\t<upload_user>王芳</upload_user>\n\t\t<upload_time>2006-06-0" +
                      std::to_string(i) + "</upload_time>\n\t\t<click>3</click>\n\t\t<comment_num>0</comment_num>\n\t</item>\n";
        m_folder.Write(ClassFolder() + "/picture.xml", photos + "</picture>\n");
        AddToTemplate("styles/5460/default/message.html", "<body>",
                      "<div>" + LinkBlock("tavrin:上一页", kPreviousBlock) + LinkBlock("tavrin:下一页", kNextBlock) + "</div>");
    }
    static std::string ClassFolder() { return "accounts/demo/20001"; }
    std::string ClassFile(const char* name) const
    {
        return TempDir::Read(std::filesystem::path(m_folder.Path()) / ClassFolder() / name);
    }
    // The number of the first message message.htm shows, 0 when none.
    int FirstShown() const
    {
        const std::string page = ClassFile("message.htm");
        const size_t at = page.find("内容");
        return at == std::string::npos ? 0 : std::atoi(page.c_str() + at + std::string("内容").size());
    }
    // Whether picture.htm shows the photo of that title.
    bool PhotoShown(const char* title) const { return ClassFile("picture.htm").find(title) != std::string::npos; }
};

TEST_F(ItemPageLinksEndToEnd, APhotoLinkByIdAndBySmallIdShowsThatPhoto)
{
    ProgramRun run;
    const unsigned long window = StartAtClass(run, "高三(2)班");
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(WaitForText(window, "留言(12/12)", false, kTabs0, kTabs1, "links-class"));
    ASSERT_TRUE(ClickRow(window, "主题12", "links-message"));
    ASSERT_TRUE(Eventually([&] { return FirstShown() == 12; })) << "message.htm of row 0";

    // By id: photo 3 on the photo page, its list shown.
    ASSERT_TRUE(ClickBlockUntil(window, kPhotoById, [&] { return PhotoShown("相片3"); }, "links-photo-by-id"));
    EXPECT_TRUE(WaitForText(window, "上传者", false, kHeader0, kHeader1, "links-photo-list"));
    EXPECT_FALSE(PhotoShown("相片5"));

    // Back to the message; by small id: photo 5.
    ASSERT_TRUE(ClickTab(window, "留言(", "links-messages-tab"));
    ASSERT_TRUE(ClickRow(window, "主题12", "links-message-again"));
    ASSERT_TRUE(
        ClickBlockUntil(window, kPhotoBySmallId, [&] { return PhotoShown("相片5"); }, "links-photo-by-small-id"));
    EXPECT_TRUE(WaitForText(window, "上传者", false, kHeader0, kHeader1, "links-photo-list-again"));

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// Key 27 at "5" over 12 messages: previous from row 8 gives 3, from 3 gives
// 0, from 0 gives 7 (12 - 5); next from row 10 gives 0 (past the end) and
// from 0 gives 5. Each step shows the page from the new row's message.
TEST_F(ItemPageLinksEndToEnd, PreviousAndNextStepByFiveMessages)
{
    ProgramRun run;
    const unsigned long window = StartAtClass(run, "高三(2)班");
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(WaitForText(window, "留言(12/12)", false, kTabs0, kTabs1, "paging-class"));
    // Row r shows message 12 - r first.
    ASSERT_TRUE(ClickRow(window, "主题04", "paging-row8"));
    ASSERT_TRUE(Eventually([&] { return FirstShown() == 4; })) << FirstShown();
    struct Step {
        unsigned block;
        int first;
        const char* shot;
    } steps[] = {
        {kPreviousBlock, 9, "paging-8-to-3"},
        {kPreviousBlock, 12, "paging-3-to-0"},
        {kPreviousBlock, 5, "paging-0-to-7"},
    };
    for (const Step& s : steps)
        EXPECT_TRUE(ClickBlockUntil(window, s.block, [&] { return FirstShown() == s.first; }, s.shot))
            << s.shot << ": " << FirstShown();

    ASSERT_TRUE(ClickRow(window, "主题02", "paging-row10"));
    ASSERT_TRUE(Eventually([&] { return FirstShown() == 2; })) << FirstShown();
    EXPECT_TRUE(ClickBlockUntil(window, kNextBlock, [&] { return FirstShown() == 12; }, "paging-10-to-0"))
        << FirstShown();
    EXPECT_TRUE(ClickBlockUntil(window, kNextBlock, [&] { return FirstShown() == 7; }, "paging-0-to-5"))
        << FirstShown();

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// A ChinaRen class whose site shows a ballot: the startup update lists the
// vote; its page's form (styled by the test so its controls show as flat
// colours) is filled and sent by real clicks; the site takes the ballot, the
// program reads the board again and the list and captions follow.
class VoteEndToEnd : public PageLinksEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseChinaRenSite([](tavrin::sim::chinaren::Data& d) {
            tavrin::sim::chinaren::Class& c = *d.FindClass("8801");
            c.vote = tavrin::sim::chinaren::VoteForm::Ballot;
            c.voteTitle = "秋游去哪里";
            c.voteCreator = "王老师";
            c.voteReason = "定一下";
            tavrin::sim::chinaren::BoardRow row;
            row.id = "777";
            row.user = "王芳";
            row.time = "2005-05-31 20:00:00 星期二";
            row.content = "明天见";
            c.board.push_back(row);
        });
        m_folder.WriteConfig({{"compose", "preview", "0"}, {"update", "new_info_popup", "0"}});
        AddToTemplate("styles/chinaren/default/vote.html", "<head>",
                      "<style type=\"text/css\">\n"
                      "input[type=radio] { -webkit-appearance: none; width: 24px; height: 24px; margin: 4px; "
                      "border: 0; background: #ff8000; }\n"
                      "input[type=radio][value=\"2\"] { background: #ff0000; }\n"
                      "input[type=radio]:checked { background: #0000ff; }\n"
                      "input.txtbtn { -webkit-appearance: none; width: 80px; height: 30px; border: 0; "
                      "background: #00ff00; }\n</style>");
    }
    std::string MessageXml() const
    {
        return TempDir::Read(std::filesystem::path(m_folder.Path()) / "accounts" / "crdemo" / "8801" / "message.xml");
    }
    std::vector<std::string> Ballots()
    {
        return m_chinaRen->Edit([](tavrin::sim::chinaren::Data& d) { return d.FindClass("8801")->ballots; });
    }

};

TEST_F(VoteEndToEnd, TheBallotReachesTheSiteAndTheBoardIsReadAgain)
{
    ProgramRun run;
    const unsigned long window = StartAtClass(run, "初三(4)班");
    ASSERT_NE(window, 0u) << run.Output();
    // The startup update lists the vote with the board.
    EXPECT_TRUE(WaitForText(window, "留言(1/2)", false, kTabs0, kTabs1, "vote-class"));
    ASSERT_TRUE(ClickRow(window, "秋游去哪里", "vote-row")) << run.Output();
    ASSERT_TRUE(Eventually([&] {
        return TempDir::Read(std::filesystem::path(m_folder.Path()) / "accounts/crdemo/8801/message.htm")
                   .find("tavrin:投票") != std::string::npos;
    })) << "the vote page with its form";
    // A message the site gets meanwhile: only a new reading of the board lists it.
    m_chinaRen->Edit([](tavrin::sim::chinaren::Data& d) {
        tavrin::sim::chinaren::BoardRow row;
        row.id = "778";
        row.user = "李雷";
        row.time = "2005-06-01 09:00:00 星期三";
        row.content = "投票了吗";
        d.FindClass("8801")->board.insert(d.FindClass("8801")->board.begin(), row);
    });

    // The second choice, then the vote button.
    int rx = 0, ry = 0, bx = 0, by = 0;
    ASSERT_TRUE(FindBlock(window, 0xFF0000, &rx, &ry, "vote-choice")) << "the second choice";
    m_x.Click(window, rx, ry);
    EXPECT_TRUE(FindBlock(window, 0x0000FF, &rx, &ry, "vote-checked")) << "the choice checked";
    int w = 0, h = 0;
    m_x.Capture(window, w, h, "vote-ballot");
    ASSERT_TRUE(FindBlock(window, 0x00FF00, &bx, &by, "vote-button")) << "the vote button";
    EXPECT_TRUE(Ballots().empty());
    m_x.Click(window, bx, by);
    ASSERT_TRUE(Eventually([&] { return !Ballots().empty(); })) << run.Output();
    ASSERT_EQ(Ballots().size(), 1u);
    EXPECT_NE(Ballots()[0].find("voteitem=2"), std::string::npos) << Ballots()[0];
    EXPECT_NE(Ballots()[0].find("classuuid=8801"), std::string::npos) << Ballots()[0];

    // The board read again: the new message in the list, the results in
    // place of the ballot.
    EXPECT_TRUE(ClickRow(window, "投票了吗", "vote-board-again")) << run.Output();
    EXPECT_TRUE(WaitForText(window, "留言(2/3)", false, kTabs0, kTabs1, "vote-captions"));
    EXPECT_TRUE(Eventually([&] { return MessageXml().find("doSubmit") == std::string::npos; })) << MessageXml();
    m_x.Capture(window, w, h, "vote-after");
    // The row is still bold here, as key 17 asks (three seconds by default);
    // then the shown message is read: its row turns normal, one unread fewer.
    EXPECT_TRUE(WaitForText(window, "留言(1/3)", false, kTabs0, kTabs1, "vote-read"));
    EXPECT_TRUE(WaitForText(window, "投票了吗", false, kRows0, kRows1, "vote-read"));

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

} // namespace
