// The export run into a temporary tree: message pages from the plan with
// their navigation, photo and contact pages, the index blocks, the link
// rewrites, hostile names, refused folders and counted failures.
#include "core/services/Config.h"
#include "platform/base/CodePage.h"
#include "reports/ExportWorker.h"
#include "reports/ReportProgress.h"
#include "tests/reports/ReportsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tavrin::reports;
using tavrin::GbkToUtf8;
using tavrin::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Counts non-overlapping matches, resuming after the end of each one; for example, "aaaa" with
// "aa" gives 2.
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size()))
        ++n;
    return n;
}

class ExportWorkerTest : public tavrin::test::ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        // Every job's index file is placed in this folder, so it must exist before any run.
        fs::create_directories(Out());
    }
    fs::path Out() const { return m_temp.Path() / "out"; }
    CString Gbk(const fs::path& p) const { return CString(p.string().c_str()); }

    ExportJob Job(std::vector<ExportPage> pages, bool album = false, bool contacts = false)
    {
        ExportJob job;
        // The index name matches Index() and the "../../20050301_20050331.htm" links the pages are
        // expected to carry back to it.
        job.indexPath = Gbk(Out()) + "\\20050301_20050331.htm";
        job.plan.pages = std::move(pages);
        // messageCount is the sum of the ids over all pages; the plan 1 / 2,3 / 4,5 gives 5.
        for (const ExportPage& p : job.plan.pages)
            job.plan.messageCount += static_cast<int>(p.custoIds.size());
        job.album = album;
        job.contacts = contacts;
        job.classLabel = "第一中学-三班";
        job.appDir = Gbk(AppFolder());
        job.classFolder = Gbk(ClassFolder());
        // Copies each store record's custoId, id and title (photos) or real name (contacts) into
        // the job while holding that store's lock, so the job's lists follow the store's order.
        auto copy = [](CClassStore* store, std::vector<ExportRecord>& out, bool photo) {
            auto lock = store->LockItems();
            for (int i = 0; i < store->GetItemCount(); ++i) {
                if (photo) {
                    auto* item = dynamic_cast<CPictureItem*>(store->GetItem(i));
                    out.push_back({item->m_custoId, item->m_id, item->m_tile});
                } else {
                    auto* item = dynamic_cast<CContactItem*>(store->GetItem(i));
                    out.push_back({item->m_custoId, item->m_id, item->m_realName});
                }
            }
        };
        copy(m_class.GetPictureStore(), job.photos, true);
        copy(m_class.GetContactStore(), job.people, false);
        return job;
    }
    ExportResult Run(const ExportJob& job)
    {
        return RunExport(job, m_class.GetMessageStore(), m_class.GetPictureStore(), m_class.GetContactStore(),
                         m_progress);
    }
    // Exported pages live in a tavrin_export folder beside the index file.
    std::string Page(const std::string& relative) const { return TempDir::Read(Out() / "tavrin_export" / relative); }
    std::string Index() const { return TempDir::Read(Out() / "20050301_20050331.htm"); }

    NoProgress m_progress;
};

} // namespace

TEST_F(ExportWorkerTest, ThreePagesLinkToTheirNeighboursAndTheIndexListsThem)
{
    for (int i = 0; i < 5; ++i)
        AddMessage("甲", "2005-03-01", "留言" + std::to_string(i));
    // AddMessage numbers custoIds from 1, so "2" and "3" are 留言1 and 留言2. That is why the second
    // page must show exactly those two.
    ExportResult result = Run(Job({{"2005年01月", {"1"}}, {"2005年02月", {"2", "3"}}, {"2005年03月", {"4", "5"}}}));
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.failures, 0);
    const std::string jan = GbkToUtf8("2005年01月.htm"), feb = GbkToUtf8("2005年02月.htm"),
                      mar = GbkToUtf8("2005年03月.htm");
    std::string first = Page("messages/" + jan), second = Page("messages/" + feb), third = Page("messages/" + mar);
    ASSERT_FALSE(second.empty());
    // Messages joined by the split block's comment; the head and tail of the last.
    EXPECT_NE(second.find("<div class=\"m\">留言1</div><hr><div class=\"m\">留言2</div>"), std::string::npos);
    // The rendered page links "../../../styles" from the class folder. Pages sit one level below
    // tavrin_export, so the link must become "../styles", and no three-level link may remain.
    EXPECT_NE(second.find("<link href=\"../styles/5460/default/message.css\">"), std::string::npos);
    EXPECT_EQ(Count(second, "../../../"), 0);
    // The title right after the body tag.
    EXPECT_NE(second.find("<body><table border=\"0\" align=\"center\""), std::string::npos);
    // Percent-encodes every byte of the UTF-8 name except letters, digits, '.', '-' and '_'. In
    // "2005年02月.htm" the digits and ".htm" stay, while each of the three bytes of 年 and 月 becomes
    // a %XX group.
    auto href = [](const std::string& gbkName) {
        std::string out;
        for (unsigned char c : GbkToUtf8(gbkName)) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += isalnum(c) || c == '.' || c == '-' || c == '_' ? std::string(1, static_cast<char>(c)) : buf;
        }
        return out;
    };
    // The first page has no previous page, so its navigation starts with the index link and is
    // followed by the next page only.
    EXPECT_NE(first.find("<a href=\"../../20050301_20050331.htm\">回目录</a>&nbsp;<a href=\"" +
                         href("2005年02月.htm") + "\">2005年02月</a></td>"),
              std::string::npos);
    // A middle page shows its previous page, then the index link, then its next page.
    EXPECT_NE(second.find("<a href=\"" + href("2005年01月.htm") + "\">2005年01月</a>&nbsp;<a href=\"../../"
                          "20050301_20050331.htm\">回目录</a>&nbsp;<a href=\"" + href("2005年03月.htm") +
                          "\">2005年03月</a>"),
              std::string::npos);
    // The last page ends with the index link followed by &nbsp; and no next link.
    EXPECT_NE(third.find("\">2005年02月</a>&nbsp;<a href=\"../../20050301_20050331.htm\">回目录</a>&nbsp;</td>"),
              std::string::npos);
    // The navigation before the end of the body.
    EXPECT_LT(third.find("回目录"), third.find("</body>"));

    std::string index = Index();
    // The call takes the class label, a range built from the first and last page labels joined by
    // " - ", then the labels and the file names, each joined by "`|".
    EXPECT_NE(index.find("exportedMessages(\"第一中学-三班\",\"2005年01月 - 2005年03月\","
                         "\"2005年01月`|2005年02月`|2005年03月\",\"2005年01月.htm`|2005年02月.htm`|2005年03月.htm\")"),
              std::string::npos);
    // Neither the album nor the contacts were asked for, so both lists are empty strings.
    EXPECT_NE(index.find("exportedPhotos(\"\",\"\")"), std::string::npos);
    EXPECT_NE(index.find("exportedContacts(\"\",\"\")"), std::string::npos);
    // The styles are copied beside the pages; the pictures folder exists all the same.
    EXPECT_TRUE(fs::exists(Out() / "tavrin_export" / "styles" / "common" / "export.htm"));
    EXPECT_TRUE(fs::is_directory(Out() / "tavrin_export" / "pictures"));
    EXPECT_TRUE(fs::is_directory(Out() / "tavrin_export" / "contacts"));
}

// However many messages a page of the display shows, the export puts each
// message once into the page its plan gives it.
TEST_F(ExportWorkerTest, EachMessageOnceWhateverTheDisplayCount)
{
    const CString before = GetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER);
    // The destructor puts the previous display count back when the test's scope ends, however its
    // checks turn out, so later tests see the original setting.
    struct Restore {
        CString value;
        ~Restore() { SetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER, value); }
    } restore{before};
    SetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER, "3");
    for (int i = 1; i <= 6; ++i)
        AddMessage("甲", "2005-0" + std::to_string(i) + "-01", "留言" + std::to_string(i));
    // The plan runs newest first. With a display count of 3, rendering "5" alone would give 5, 4
    // and 3, so the May page must drop 留言3 and keep only its two planned messages.
    ExportResult result = Run(Job({{"2005年06月", {"6"}}, {"2005年05月", {"5", "4"}}, {"2005年03月", {"3", "2", "1"}}}));
    EXPECT_EQ(result.failures, 0);
    const std::string june = Page("messages/" + GbkToUtf8("2005年06月.htm"));
    const std::string may = Page("messages/" + GbkToUtf8("2005年05月.htm"));
    const std::string march = Page("messages/" + GbkToUtf8("2005年03月.htm"));
    EXPECT_EQ(Count(june, "<div class=\"m\">"), 1);
    EXPECT_NE(june.find("留言6"), std::string::npos);
    EXPECT_EQ(Count(may, "<div class=\"m\">"), 2);
    EXPECT_EQ(may.find("留言3"), std::string::npos);
    EXPECT_EQ(Count(march, "<div class=\"m\">"), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(Count(march, "留言" + std::to_string(i) + "<"), 1) << i;
}

TEST_F(ExportWorkerTest, OnePageHasOnlyTheIndexLinkAndNamesTheRange)
{
    AddMessage("甲", "2005-03-01", "一");
    Run(Job({{"2005年03月01日_2005年03月31日", {"1"}}}));
    std::string page = Page("messages/" + GbkToUtf8("2005年03月01日_2005年03月31日.htm"));
    // With a single page there is no neighbour, so only the index link remains. The index's range
    // is then that page's label alone, with no " - ".
    EXPECT_NE(page.find("<td><a href=\"../../20050301_20050331.htm\">回目录</a></td>"), std::string::npos);
    EXPECT_NE(Index().find("\"第一中学-三班\",\"2005年03月01日_2005年03月31日\""), std::string::npos);
}

TEST_F(ExportWorkerTest, AnEmptyPlanStillCopiesAndFillsTheIndex)
{
    fs::create_directories(ClassFolder() / "images");
    // This path lies inside ClassFolder(). Its images folder is copied to messages/images even
    // when the plan has no pages.
    m_temp.Write("app/accounts/acct/class1/images/face.gif", "GIF89a");
    ExportResult result = Run(Job({}));
    EXPECT_EQ(result.failures, 0);
    EXPECT_TRUE(fs::exists(Out() / "tavrin_export" / "messages" / "images" / "face.gif"));
    EXPECT_NE(Index().find("exportedMessages(\"第一中学-三班\",\"\",\"\",\"\")"), std::string::npos);
}

TEST_F(ExportWorkerTest, BodiesWithoutEndOrWithAttributes)
{
    AddMessage("甲", "2005-03-01", "一");
    AddMessage("甲", "2005-03-02", "二");
    auto* store = m_class.Messages();
    // Page A has a body tag with attributes but no "</body>"; page B has neither.
    store->render = [](const CMessageItem& item) -> CString {
        if (item.m_title == "一")
            return "<html><body class=\"x\"><!--留言模板开始-->一<!--留言模板结束-->";
        return "<!--留言模板开始-->二<!--留言模板结束-->";
    };
    Run(Job({{"A", {"1"}}, {"B", {"2"}}}));
    std::string a = Page("messages/A.htm"), b = Page("messages/B.htm");
    // Without "</body>" the navigation goes first; the title follows the body tag.
    EXPECT_EQ(a.find("<br><table border=\"0\" align=\"right\""), 0u) << a;
    EXPECT_NE(a.find("<html><body class=\"x\"><table border=\"0\" align=\"center\""), std::string::npos) << a;
    EXPECT_EQ(b.find("<br><table border=\"0\" align=\"right\""), 0u) << b;
    // Without a body tag there is nowhere to put the title table, so none is written.
    EXPECT_EQ(Count(b, "align=\"center\""), 0) << "no body, no title table";
}

TEST_F(ExportWorkerTest, ClassLinksBecomeInertOnlyWhenTheirTargetIsPlain)
{
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"a(\\\"tavrin:点击查看[张三]\\\")b", "a(\\\"#\\\")b"},
        {"\\\"tavrin:点击查看1\\\" \\\"tavrin:点击查看2\\\"", "\\\"#\\\" \\\"#\\\""},
        // Markup, a quote or a line break before the closing \" stays as it is.
        {"title=\\\"tavrin:点击查看 <img src=x onerror=y>\\\"", "title=\\\"tavrin:点击查看 <img src=x onerror=y>\\\""},
        {"\\\"tavrin:点击查看a\"b\\\"", "\\\"tavrin:点击查看a\"b\\\""},
        {"\\\"tavrin:点击查看a\nb\\\"", "\\\"tavrin:点击查看a\nb\\\""},
        {"\\\"tavrin:点击查看a\\nb\\\"", "\\\"tavrin:点击查看a\\nb\\\""},
        {"\\\"tavrin:点击查看 no end", "\\\"tavrin:点击查看 no end"},
        // A GBK character whose second byte is a backslash is no end.
        {"\\\"tavrin:点击查看\xD5\\\\\"", "\\\"#\\\""},
    };
    for (const Case& c : cases) {
        CString page(c.in.c_str());
        // The page is rewritten in place, so the check reads the same CString back.
        MakeClassLinksInert(page);
        EXPECT_EQ(std::string(page.View()), c.out) << c.in;
    }
}

// Static links into the program in a rendered photo page: previous and
// next lead to the exported neighbours, any other is its text; a photo
// whose picture was never downloaded says so.
TEST_F(ExportWorkerTest, LinksIntoTheProgramLeadToExportedPagesOrBecomeText)
{
    AddPicture("p1", "一");
    AddPicture("p2", "二");
    AddPicture("p3", "三");
    // Only p2 has its picture file, so only p1 and p3 should carry the not-yet-downloaded notice.
    m_temp.Write("app/accounts/acct/class1/pictures/p2.jpg", "jpeg");
    m_class.Pictures()->render = [](const CPictureItem& item) -> CString {
        // Each photo page carries four links into the program: previous, next, thumbnails and a
        // contact link wrapped around bold text.
        return "<html><body><a href=\"tavrin:上一页\">上一张</a> <a href=\"tavrin:下一页\">下一张</a> "
               "<a href=\"tavrin:缩略图\">缩略图</a><a href=\"tavrin:点击查看[李四]的通讯录\"><b>李四</b></a>" +
               item.m_tile + "</body></html>";
    };
    ExportResult result = Run(Job({}, true));
    EXPECT_EQ(result.failures, 0);
    const std::string first = Page("pictures/p1.htm"), middle = Page("pictures/p2.htm"), last = Page("pictures/p3.htm");
    // On a middle page, previous and next point to the neighbouring exported pages; the thumbnail
    // and contact links keep only their inner text or markup.
    EXPECT_NE(middle.find("<a href=\"p1.htm\">上一张</a> <a href=\"p3.htm\">下一张</a> 缩略图<b>李四</b>二"),
              std::string::npos)
        << middle;
    // The first photo has no previous one, so "上一张" is bare text. The notice goes directly after
    // the body tag.
    EXPECT_NE(first.find("<body><p align=\"center\">此照片的原图尚未下载。</p>上一张 <a href=\"p2.htm\">下一张</a>"),
              std::string::npos)
        << first;
    EXPECT_NE(last.find("<a href=\"p2.htm\">上一张</a> 下一张 缩略图"), std::string::npos) << last;
    EXPECT_EQ(middle.find("此照片的原图尚未下载"), std::string::npos);
    for (const std::string& page : {first, middle, last})
        EXPECT_EQ(page.find("href=\"tavrin:"), std::string::npos) << page;
}

TEST_F(ExportWorkerTest, FileNamesFromOtherPeoplesText)
{
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"张三", "张三"},     {"a/b\\c", "a_b_c"},   {"..", "_"}, {".", "_"}, {"", "_"},
        {"x:y*?\"<>|", "x_y______"}, {std::string(150, 'a'), std::string(100, 'a')},
        // A GBK character whose second byte is a backslash stays whole.
        {"\xD5\\", "\xD5\\"},
        // A lead byte before a byte that cannot end a character is a byte of
        // its own: no separator is hidden behind it.
        {"\x81/..", "__.."}, {"\x81\x1F", "__"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ExportFileName(CString(c.in.c_str())).View()), c.out) << c.in;
}

TEST_F(ExportWorkerTest, PhotosAndContactsWithHostileNames)
{
    const std::vector<std::string> hostile = {"a\\b", "c/d", "..", "say \"x\"", "</script><script>pwned()</script>",
                                              "e`|f", "<img src=x onerror=pwned()>"};
    for (size_t i = 0; i < hostile.size(); ++i)
        AddPicture(i == 2 ? "../evil" : "p" + std::to_string(i), hostile[i]);
    m_temp.Write("app/accounts/acct/class1/pictures/p0.jpg", "jpeg");
    // p0 has both a full and a small picture, so both copies are checked under pictures/pictures.
    m_temp.Write("app/accounts/acct/class1/pictures/p0.s.jpg", "small");
    m_temp.Write("app/accounts/acct/evil.jpg", "outside");
    for (const std::string& name : hostile)
        AddContact(name);
    AddContact("张三");
    AddContact("张三");
    // This adds ten contacts: the seven hostile names, two with the same name and one with no
    // name.
    AddContact("");
    ExportResult result = Run(Job({}, true, true));
    EXPECT_EQ(result.failures, 0);

    // Photo pages by id; an unsafe id gets a made-safe name and no file copies.
    EXPECT_FALSE(Page("pictures/p0.htm").empty());
    EXPECT_EQ(Page("pictures/pictures/p0.jpg"), "jpeg");
    EXPECT_EQ(Page("pictures/pictures/p0.s.jpg"), "small");
    EXPECT_FALSE(fs::exists(Out() / "tavrin_export" / "pictures" / "evil.jpg"));
    EXPECT_FALSE(fs::exists(Out() / "tavrin_export" / "evil.htm"));
    // Neighbours' titles as text in the navigation.
    std::string p3 = Page("pictures/p3.htm");
    EXPECT_NE(p3.find(">上一张[..]</a>"), std::string::npos) << p3;
    // The neighbour's title is HTML-escaped inside the link text, so the script title stays text.
    EXPECT_NE(p3.find(">下一张[&lt;/script&gt;&lt;script&gt;pwned()&lt;/script&gt;]</a>"), std::string::npos);
    // No script but the export's own, which turns links into the program into text.
    EXPECT_EQ(Count(p3, "<script"), 1);
    EXPECT_EQ(Count(p3, "<script type=\"text/javascript\" id=\"tavrin-export\">"), 1);

    // Contact pages by safe names; two of one name share a file, the nameless one.
    for (const char* file : {"a_b.htm", "c_d.htm", "_.htm", "say _x_.htm", "e`_f.htm"})
        EXPECT_TRUE(fs::exists(Out() / "tavrin_export" / "contacts" / file)) << file;
    EXPECT_TRUE(fs::exists(Out() / "tavrin_export" / "contacts" / GbkToUtf8("张三.htm")));
    EXPECT_TRUE(fs::exists(Out() / "tavrin_export" / "contacts" / GbkToUtf8("[无名氏].htm")));
    int files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(Out() / "tavrin_export" / "contacts"))
        ++files;
    // Nine files: seven from the distinct hostile names, one shared by both 张三 contacts, and
    // [无名氏].htm for the empty name.
    EXPECT_EQ(files, 9);

    // Every list entry escaped for its script string, no separator of its own.
    std::string index = Index();
    EXPECT_EQ(Count(index, "pwned()</script>"), 0);
    // Inside the index's script strings, '<' and '>' are written as \x3C and \x3E, so no closing
    // script tag appears in the page.
    EXPECT_NE(index.find("\\x3C/script\\x3E\\x3Cscript\\x3Epwned()\\x3C/script\\x3E"), std::string::npos);
    // In the contacts list, backslashes are doubled and quotes are backslash-escaped.
    EXPECT_NE(index.find("exportedContacts(\"a\\\\b`|c/d`|..`|say \\\"x\\\"`|"), std::string::npos);
    // The entry's own "`|" shows up as "e|f", so the list separator never appears inside an entry.
    EXPECT_NE(index.find("`|e|f`|"), std::string::npos);
    // The name list keeps both 张三 entries even though they share one file, and the empty name is
    // listed as [无名氏].
    EXPECT_NE(index.find("`|张三`|张三`|[无名氏]\",\"a_b.htm`|c_d.htm`|_.htm`|say _x_.htm`|"), std::string::npos)
        << index;
}

TEST_F(ExportWorkerTest, FoldersInsideWhatTheExportCopiesAreRefused)
{
    AddMessage("甲", "2005-03-01", "一");
    fs::create_directories(ClassFolder() / "images" / "sub");
    // The index is pointed at the styles folder, a folder below it, the class images folder and a
    // folder below that; each is something the export copies from.
    for (const fs::path& folder : {AppFolder() / "styles", AppFolder() / "styles" / "common" / "x",
                                   ClassFolder() / "images", ClassFolder() / "images" / "sub"}) {
        ExportJob job = Job({{"A", {"1"}}});
        job.indexPath = Gbk(folder) + "\\index.htm";
        ExportResult result = Run(job);
        EXPECT_TRUE(result.refused) << folder;
        // A refused run creates neither the export folder nor the index file.
        EXPECT_FALSE(fs::exists(folder / "tavrin_export")) << folder;
        EXPECT_FALSE(fs::exists(folder / "index.htm")) << folder;
    }
    // A folder beside them is fine.
    ExportJob job = Job({{"A", {"1"}}});
    // The program folder itself holds the styles but is not inside them, so an index there is
    // accepted.
    job.indexPath = Gbk(AppFolder()) + "\\index.htm";
    EXPECT_FALSE(Run(job).refused);
}

TEST_F(ExportWorkerTest, FailuresAreCountedAndReported)
{
    AddMessage("甲", "2005-03-01", "一");
    // With the index template gone, writing the index fails. The folder in place of A.htm makes
    // the page fail too, for two failures.
    RemoveTemplate("export.htm");
    ExportJob job = Job({{"A", {"1"}}});
    // A folder where the page should go.
    fs::create_directories(Out() / "tavrin_export" / "messages" / "A.htm");
    ExportResult result = Run(job);
    EXPECT_EQ(result.failures, 2);
    // The index file is still created, empty, when its template is missing.
    EXPECT_TRUE(fs::exists(Out() / "20050301_20050331.htm"));
    EXPECT_EQ(Index(), "");
    // A nonzero failure count chooses the not-written message. With no failures, a second argument
    // of 3 chooses the invalid-time message, and with both zero the plain completion text is
    // shown.
    EXPECT_EQ(std::string(ExportDoneText(result, 0).View()), "导出数据结束，2 项未能写出或复制。马上打开查看吗？");
    EXPECT_EQ(std::string(ExportDoneText({}, 3).View()), "导出数据结束，3 条留言的时间无效未能分页导出。马上打开查看吗？");
    EXPECT_EQ(std::string(ExportDoneText({}, 0).View()), "导出数据完成！马上打开查看吗？");
}
