// The class information page "misc.htm" from the class home page.
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "core/model/ModelEvents.h"
#include "providers/chinaren/site.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tavrin::test {
namespace {

// Image host that the site's cells use. Addresses under it are either rewritten to the local style
// folder or fetched into the class's images folder.
const char kImage[] = "http://img.chinaren.com";

// Fixture with one class, 301, with every cell of its page filled. The class object is kept in
// schoolClass for the per-class update.
class ChinaRenClassPage : public ChinaRenTest {
protected:
    ChinaRenClassPage()
    {
        SeedUser();
        site.Edit([](sim::chinaren::Data& d) {
            d.users[0].classIds = {"301"};
            auto& c = d.AddClass("301");
            c.schoolId = "77";
            c.schoolName = "北京四中";
            c.name = "高三(2)班";
            c.heading = "北京四中 高三(2)班";
            c.voiceNumber = "12345678";
            c.enrolYear = "2001";
            c.memberCount = "45";
            c.founder = "李雷";
            c.created = "2003-09-01";
            c.homePage = "<a href=\"http://www.example.com/\">班级主页</a>";
            c.administrators = {"Li", "Wang"};
            // The birthday cell holds an image from the image host, a linked name and an embedded
            // sound. Each part is rewritten differently, as the first test shows.
            c.birthdays = std::string("<img src=\"") + kImage +
                          "/product/tavrin3/images/cake.gif\" width=300 >&nbsp;<a href=\"/u\">韩梅梅</a>\r\n"
                          "<embed src=\"" + kImage + "/cs/sms/tavrin3/sound/birthday.mid\" hidden=true>";
            c.online = std::string("<a href=\"/user/li\" class=cr4>Li</a>\r\n<img src=\"") + kImage +
                       "/cs/sms/crm/images/online.gif\">";
        });
        // AddClass gives the object whose UpdateClassInfo the tests call.
        schoolClass = AddClass("301");
    }

    void SetAnnouncement(const std::string& html)
    {
        site.Edit([&](sim::chinaren::Data& d) { d.FindClass("301")->announcement = html; });
    }
    // Runs one class information update on the window's worker helper.
    void Update() { window.RunOnWorker([&] { schoolClass->UpdateClassInfo(0); }); }
    std::string Misc() { return TempDir::Read(dir.Path() / (ClassFolder("301") + "/misc.htm")); }
    std::string Value(const std::string& name)
    {
        const std::string page = Misc();
        const std::string start = "var " + name + " = \"";
        size_t at = page.find(start);
        if (at == std::string::npos)
            return "<none>";
        at += start.size();
        // If the closing `";` plus CRLF is missing, find gives npos and the rest of the page is
        // returned.
        return page.substr(at, page.find("\";\r\n", at) - at);
    }
    std::vector<std::string> ClassLog()
    {
        std::vector<std::string> out;
        for (int i = 0; i < schoolClass->GetLogCount(); ++i)
            out.push_back(schoolClass->GetLogLine(i).Mid(10).Str());
        return out;
    }

    CSchoolClassChinaRen* schoolClass = nullptr;
};

TEST_F(ChinaRenClassPage, ElevenValuesOfARealisticPage)
{
    // The same picture appears twice, once with apostrophes and once with double quotes, to check
    // both quote styles and the single fetch.
    SetAnnouncement(std::string("欢迎！<img src='") + kImage +
                    "/upload/a.gif' border=0 onload='javascript:adjustImg(this);'> <img src=\"" + kImage +
                    "/upload/a.gif\" alt=x>");
    Update();
    EXPECT_EQ(ClassLog().back(), "[班级信息]更新完成.");
    EXPECT_EQ(window.Count(WM_CLASS_EVENT, 1), 1);
    EXPECT_EQ(Value("class_title"), "北京四中 高三(2)班");
    // The voice number is expected to keep a trailing space.
    EXPECT_EQ(Value("voice_number"), "12345678 ");
    EXPECT_EQ(Value("enrol_year"), "2001");
    EXPECT_EQ(Value("member_count"), "45");
    EXPECT_EQ(Value("founder"), "李雷");
    EXPECT_EQ(Value("created"), "2003-09-01");
    // Every value is escaped for a double-quoted script string: < and > become \x3C and \x3E, and
    // quotes get a backslash.
    EXPECT_EQ(Value("home_page"), "\\x3Ca href=\\\"http://www.example.com/\\\"\\x3E班级主页\\x3C/a\\x3E");
    EXPECT_EQ(Value("administrators"), "Li Wang");
    // Addresses on the image host become the local style folder, and embed becomes bgsound. The
    // width attribute, the &nbsp; and the link tags are dropped, but the name text stays.
    EXPECT_EQ(Value("birthdays"), "\\x3Cimg src=\\\"../../../styles/chinaren/default/images/cake.gif\\\" \\x3E韩梅梅"
                                  "\\x3Cbgsound src=\\\"../../../styles/chinaren/default/images/birthday.mid\\\"\\x3E");
    EXPECT_EQ(Value("online"), "Li\\x3Cimg src=\\\"../../../styles/chinaren/default/images/online.gif\\\"\\x3E");
    // The image moves to images/ with its quote style kept. The page's onload is replaced by the
    // swap_size and bbimg handlers and a pointer cursor.
    EXPECT_EQ(Value("announcement"),
              "欢迎！\\x3Cimg src=\\'images/a.gif\\' border=0 style=\\\"CURSOR: pointer\\\" "
              "onload=\\\"javascript:swap_size(this)\\\" onclick=\\\"swap_size(this)\\\" "
              "onmousewheel=\\\"bbimg(this)\\\"\\x3E \\x3Cimg src=\\\"images/a.gif\\\" alt=x\\x3E");
    // The same address is one file, fetched once.
    EXPECT_EQ(sim.Count("/upload/a.gif"), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / (ClassFolder("301") + "/images/a.gif")));
    auto requests = sim.Requests("/class/class_index.jsp");
    ASSERT_EQ(requests.size(), 1u);
    // The class page is requested with the class album page as its Referer.
    EXPECT_EQ(requests[0].Header("Referer"), "http://alumni.chinaren.com/album/classpic_index.jsp?classuuid=301");
}

TEST_F(ChinaRenClassPage, AnnouncementPictures)
{
    struct Case {
        const char* name;
        std::string html;
        std::function<void()> arrange;
        std::string value;
    } cases[] = {
        {"src directly before the bracket is not matched", std::string("<img src=") + kImage + "/upload/c.gif>", [] {},
         std::string("\\x3Cimg src=") + kImage + "/upload/c.gif\\x3E"},
        {"404", std::string("<img src=") + kImage + "/upload/d.gif border=0>",
         [&] { sim.SetFault("", "/upload/d.gif", sim::Fault::WithStatus(404)); },
         "\\x3Cimg src=../../../styles/chinaren/default/images/s_missing.png border=0\\x3E"},
        {"500", std::string("<img src=") + kImage + "/upload/d.gif border=0>",
         [&] { sim.SetFault("", "/upload/d.gif", sim::Fault::WithStatus(500)); },
         "\\x3Cimg src=../../../styles/chinaren/default/images/s_missing.png border=0\\x3E"},
        {"dropped", std::string("<img src=") + kImage + "/upload/d.gif border=0>",
         [&] { sim.SetFault("", "/upload/d.gif", sim::Fault::DropConnection()); },
         "\\x3Cimg src=../../../styles/chinaren/default/images/s_missing.png border=0\\x3E"},
        {"script, handler and script link removed",
         "<script>alert(1)</script><img src=x onerror=\"alert(1)\" ><a href=\"javascript:alert(2)\">go</a>", [] {},
         "\\x3Cimg src=x \\x3E\\x3Ca\\x3Ego\\x3C/a\\x3E"},
    };
    // The three failure cases (404, 500 and a dropped connection) all put the same missing-picture
    // icon in place of the address.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAnnouncement(c.html);
        c.arrange();
        Update();
        EXPECT_EQ(Value("announcement"), c.value);
        // Clears the faults so one case's failure does not carry into the next.
        sim.ClearFaults();
    }
}

TEST_F(ChinaRenClassPage, ForeignPictureHostGetsNoCookie)
{
    // The host after '@' is foreign.example. The picture is fetched from there and stored under
    // images/.
    SetAnnouncement(std::string("<img src=") + kImage + ":80@foreign.example/f.gif border=0>");
    Update();
    EXPECT_EQ(Value("announcement"), "\\x3Cimg src=images/f.gif border=0\\x3E");
    bool fetched = false;
    for (const auto& request : sim.Log()) {
        if (request.host == "foreign.example") {
            fetched = true;
            // A request to the foreign host must carry no Cookie header.
            EXPECT_TRUE(request.Header("Cookie").empty());
        }
    }
    EXPECT_TRUE(fetched);
    // The class page itself went with the cookie.
    EXPECT_FALSE(sim.Requests("/class/class_index.jsp").at(0).Header("Cookie").empty());
}

// The birthday list's sound keeps the source our rewrite gives it, written
// as the site writes it, and nothing else a page could put there.
TEST_F(ChinaRenClassPage, BirthdaySound)
{
    // The only sound folder a source may come from.
    const std::string sound = std::string(kImage) + "/cs/sms/tavrin3/sound/";
    const std::string own = "../../../styles/chinaren/default/images/";
    // Only the site's folder with unquoted or apostrophe values keeps a src. Another host, a path
    // climbing out with "..", a bgsound aimed beside the folder, and a value running into a quote
    // all lose it. Extra attributes such as handlers are dropped.
    struct Case {
        const char* name;
        std::string cell;
        std::string value;
    } cases[] = {
        {"unquoted, as the site writes it", "<embed src=" + sound + "birthday.mid hidden=true autostart=true>",
         "\\x3Cbgsound src=" + own + "birthday.mid\\x3E"},
        {"in apostrophes", "<embed src='" + sound + "song.mid'>", "\\x3Cbgsound src=\\'" + own + "song.mid\\'\\x3E"},
        {"another host", "<embed src=http://evil.example/cs/sms/tavrin3/sound/a.mid>", "\\x3Cbgsound\\x3E"},
        {"out of the folder", "<embed src=" + sound + "../../x.mid>", "\\x3Cbgsound\\x3E"},
        {"a page's own sound beside the folder", "<bgsound src=" + own + "../a.mid>", "\\x3Cbgsound\\x3E"},
        {"a handler", "<embed src=" + sound + "b.mid onload=x()>", "\\x3Cbgsound src=" + own + "b.mid\\x3E"},
        {"a value running on", "<embed src=" + sound + "c.mid\"onload=x()>", "\\x3Cbgsound\\x3E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.Edit([&](sim::chinaren::Data& d) { d.FindClass("301")->birthdays = c.cell; });
        Update();
        EXPECT_EQ(Value("birthdays"), c.value);
    }
}

// The demo site's classes have the founder every class page shows, so their
// information page is written.
class ChinaRenDemoClassPage : public ChinaRenTest {};

TEST_F(ChinaRenDemoClassPage, IsWritten)
{
    // The demo site has its own users and classes, 8801 and 8802.
    sim::chinaren::SeedDemo(site);
    account.SetUserNameAndPassword("crdemo", "demo");
    for (const char* id : {"8801", "8802"}) {
        SCOPED_TRACE(id);
        CSchoolClassChinaRen* schoolClass = AddClass(id);
        window.RunOnWorker([&] { schoolClass->UpdateClassInfo(0); });
        EXPECT_EQ(ClassLog(schoolClass).back(), "[班级信息]更新完成.");
        const std::string misc = TempDir::Read(dir.Path() / (ClassFolder(id) + "/misc.htm"));
        // The founder is present, so misc.htm is written with that founder's value.
        EXPECT_NE(misc.find("var founder = \"陈晨\";"), std::string::npos);
    }
}

TEST_F(ChinaRenClassPage, NoFounderNoPage)
{
    // Without a founder, the update reports an unknown error and writes no misc.htm.
    site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->founder.clear(); });
    SetAnnouncement(std::string("<img src=") + kImage + "/upload/e.gif border=0>");
    Update();
    EXPECT_EQ(ClassLog().back(), "[班级信息]未知错误, 更新失败.");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / (ClassFolder("301") + "/misc.htm")));
    // The pictures are still fetched.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / (ClassFolder("301") + "/images/e.gif")));
}

TEST_F(ChinaRenClassPage, TemplateWithoutMarkersIsCopied)
{
    // A template placed in the data folder replaces the default one. It has no markers, so it is
    // copied unchanged.
    dir.Write("styles/chinaren/default/misc.html", "<html>no block</html>");
    Update();
    EXPECT_EQ(Misc(), "<html>no block</html>");
}

TEST_F(ChinaRenClassPage, Failures)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* line;
    } cases[] = {
        {"sign-in", [&] { account.SetUserNameAndPassword("Tom", "wrong"); }, "[班级信息]登录失败, 无法更新."},
        {"request", [&] { sim.SetFault("", "/class/class_index.jsp", sim::Fault::DropConnection()); },
         "[班级信息]网络错误, 更新失败."},
        {"empty page", [&] { sim.SetFault("", "/class/class_index.jsp", sim::Fault::Empty()); },
         "[班级信息]读取网页错误, 更新失败."},
    };
    // Starts from zero because the fixture's constructor runs no update, so each failing case must
    // add exactly one class event.
    int events = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        Update();
        EXPECT_EQ(ClassLog().back(), c.line);
        EXPECT_EQ(window.Count(WM_CLASS_EVENT, 1), ++events);
        // No case may leave a half-written misc.htm.
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / (ClassFolder("301") + "/misc.htm")));
        account.SetUserNameAndPassword("Tom", "pw");
        sim.ClearFaults();
    }
}

TEST_F(ChinaRenClassPage, FilledScriptsStayValidWithHostileCells)
{
    // Skips the test when node is not available, since node does the syntax check.
    if (std::system("node --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed (scripts/setup installs it)";
    site.Edit([](sim::chinaren::Data& d) {
        auto& c = *d.FindClass("301");
        // Cells with quotes, backslashes and closing script tags that must not end or break the
        // generated scripts.
        c.heading = "a\"b</script><script>x()</script>";
        c.founder = "c\\";
        c.homePage = "it's \"quoted\" \\";
    });
    SetAnnouncement("</td>\"'\\<script>y()</script>");
    Update();
    const std::string page = Misc();
    std::string scripts;
    // Joins the body of every script element, each followed by a semicolon on its own line, so
    // node parses them as one file. A missing closing tag fails the test.
    for (size_t at = 0; (at = page.find("<script", at)) != std::string::npos;) {
        size_t open = page.find('>', at);
        size_t close = page.find("</script>", open);
        ASSERT_NE(close, std::string::npos);
        scripts += page.substr(open + 1, close - open - 1) + "\n;\n";
        at = close;
    }
    auto file = dir.Write("check.js", scripts);
    // node --check only parses the file and does not run it. A non-zero result means some script
    // was broken.
    EXPECT_EQ(std::system(("node --check '" + file.string() + "' 2>&1").c_str()), 0) << scripts;
}

} // namespace
} // namespace tavrin::test
