// An export in the real browser engine: the index lists exactly the files
// written and its links open them, and no page of the export runs anything
// that came from other people's text.
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/browser/BrowserWindow.h"
#include "platform/display/GtkPresenter.h"
#include "platform/display/WebKitEngine.h"
#include "platform/win/Window.h"
#include "core/services/Config.h"
#include "providers/5460/Account5460.h"
#include "reports/ExportWorker.h"
#include "reports/ReportProgress.h"
#include "tests/reports/ReportsTestSupport.h"
#include "tests/support/DisplayPump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <set>
#include <sstream>

using namespace tavrin;
using namespace tavrin::reports;
using tavrin::test::PumpUntil;
namespace fs = std::filesystem;

namespace {

// Runs a script in the page shown by host and returns its result as text.
std::string Script(HWND host, const std::string& script) { return test::RunPageScript(host, script); }

// Shows the file in the browser window once it has loaded.
bool LoadPage(HWND frame, browser::Engine* engine, const std::string& native)
{
    // The old location is kept so the wait below ends only after the new page has loaded, not on
    // the old page's "complete" state.
    std::string before = engine->GetLocationURL();
    EXPECT_TRUE(engine->Navigate(ProgramPath(native).Str()));
    // The wait ends when loading has stopped, readyState is "complete" and the location has
    // changed; PumpUntil's result is returned.
    return PumpUntil([&] {
        return !browser::IsWebKitLoading(frame) && Script(frame, "document.readyState") == "complete" &&
               engine->GetLocationURL() != before;
    });
}

// Each "%XY" becomes one byte, and a '%' with fewer than two characters after it is kept as is.
// For example, "a%20b" becomes "a b".
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// What a page holds that only other people's text could have put there.
const char kActiveContent[] =
    "(function () { var bad = [];"
    " var all = document.getElementsByTagName('*');"
    " for (var i = 0; i < all.length; i++) {"
    "  for (var a = 0; a < all[i].attributes.length; a++) {"
    "   var n = all[i].attributes[a].name.toLowerCase(), v = all[i].attributes[a].value;"
    "   if (n.indexOf('on') == 0) bad.push(n);"
    "   if (/^\\s*javascript:/i.test(v)) bad.push(n + '=' + v);"
    "  }"
    " }"
    " if (typeof window.pwned != 'undefined') bad.push('ran');"
    " return bad.join(','); })()";

class ExportPagesDisplay : public tavrin::test::ReportsFixture {};

} // namespace

TEST_F(ExportPagesDisplay, TheIndexOpensExactlyTheWrittenPagesAndNothingRuns)
{
    // The test is skipped when there is no display to show the browser on.
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    // The GTK presenter is started before any browser window is created.
    display::GtkPresenter* presenter = display::StartGtkPresenter();
    ASSERT_TRUE(presenter);

    AddMessage("甲", "2005-03-01", "first");
    AddMessage("乙", "2005-04-01", "second");
    // A sanitised message: markup as text of a single-quoted attribute value,
    // after an in-page link that has no end of its own. Cutting from the link
    // to the backslash and quote inside the value would make the markup live.
    m_class.Messages()->render = [](const CMessageItem& item) -> CString {
        return "<html><head></head><body><!--留言模板开始--><p>\\\"tavrin:点击查看[" + item.m_title +
               "] more</p><p title='a\\\"b <img src=x onerror=window.pwned=1>'>" + item.m_title +
               "</p><!--留言模板结束--></body></html>";
    };
    // The names include closing and opening script tags, an onerror image, the `| separator, "..",
    // a quote and a backslash.
    const std::vector<std::string> hostile = {"</script><script>window.pwned=2</script>",
                                              "<img src=x onerror=window.pwned=3>", "a`|b", "..", "q\"uote\\"};
    // Each hostile string serves as both a photo title and a contact name.
    for (size_t i = 0; i < hostile.size(); ++i) {
        AddPicture("p" + std::to_string(i), hostile[i]);
        AddContact(hostile[i]);
    }

    fs::create_directories(m_temp.Path() / "out");
    ExportJob job;
    job.indexPath = CString((m_temp.Path() / "out").string().c_str()) + "\\index.htm";
    // Two month pages, each holding one message by its custo id.
    job.plan.pages = {{"2005年03月", {"1"}}, {"2005年04月", {"2"}}};
    job.album = job.contacts = true;
    // The class label ends in "<b>", which must appear as text in the index heading.
    job.classLabel = "第一中学-三班<b>";
    job.appDir = CString(AppFolder().string().c_str());
    job.classFolder = CString(ClassFolder().string().c_str());
    for (size_t i = 0; i < hostile.size(); ++i) {
        CString n;
        // Photos take ids 3 to 7 and people 8 to 12, so none of them clash with message ids 1 and
        // 2.
        n.Format("%d", static_cast<int>(i) + 3);
        job.photos.push_back({n, CString(("p" + std::to_string(i)).c_str()), CString(hostile[i].c_str())});
        n.Format("%d", static_cast<int>(i + hostile.size()) + 3);
        // The same id fills the first two fields of each person entry.
        job.people.push_back({n, n, CString(hostile[i].c_str())});
    }
    NoProgress progress;
    // The export runs to completion here, with NoProgress receiving its progress.
    ExportResult result = RunExport(job, m_class.GetMessageStore(), m_class.GetPictureStore(),
                                    m_class.GetContactStore(), progress);
    ASSERT_EQ(result.failures, 0);

    // Every page the export wrote.
    std::set<std::string> written;
    // Collects every regular file in the three output folders; the index must link to exactly this
    // set.
    for (const char* folder : {"messages", "pictures", "contacts"})
        for (auto& e : fs::directory_iterator(m_temp.Path() / "out" / "tavrin_export" / folder))
            if (e.is_regular_file())
                written.insert(e.path().string());

    HWND frame = CreateWindowExA(0, browser::BrowserWindowClass(), "导出", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame);
    browser::Engine* engine = browser::GetBrowserEngine(frame);
    ASSERT_TRUE(engine);
    auto load = [&](const std::string& native) { return LoadPage(frame, engine, native); };

    const std::string index = (m_temp.Path() / "out" / "index.htm").string();
    ASSERT_TRUE(load(index));
    EXPECT_EQ(Script(frame, kActiveContent), "");
    // Only the template's own script elements.
    std::string templ = test::TempDir::Read(AppFolder() / "styles" / "common" / "export.htm");
    int templateScripts = 0;
    for (size_t p = templ.find("<script"); p != std::string::npos; p = templ.find("<script", p + 1))
        ++templateScripts;
    EXPECT_EQ(Script(frame, "String(document.getElementsByTagName('script').length)"),
              std::to_string(templateScripts));
    // The label is converted from GBK, and its "<b>" comes back as text, not as an element.
    EXPECT_EQ(Script(frame, "document.getElementsByTagName('h1')[0].textContent"),
              GbkToUtf8("第一中学-三班<b>"));
    // The links of the index: exactly the written files.
    std::string hrefs = Script(frame, "var a = document.getElementsByTagName('a'), out = [];"
                                      " for (var i = 0; i < a.length; i++) out.push(a[i].href); out.join('\\n')");
    std::set<std::string> linked;
    std::istringstream lines(hrefs);
    for (std::string line; std::getline(lines, line);) {
        // Every link must be a file URL. The rest of the URL, percent-decoded, must equal a
        // written path.
        ASSERT_EQ(line.rfind("file://", 0), 0u) << line;
        linked.insert(PercentDecode(line.substr(7)));
    }
    EXPECT_EQ(linked, written);
    std::string names = Script(frame, "var a = document.getElementById('contacts').getElementsByTagName('a'), out = [];"
                                      " for (var i = 0; i < a.length; i++) out.push(a[i].textContent);"
                                      " out.join('\\u0001')");
    std::string expected;
    for (size_t i = 0; i < hostile.size(); ++i)
        expected += (i ? "\x01" : "") + GbkToUtf8(i == 2 ? std::string("a|b") : hostile[i]);
    EXPECT_EQ(names, expected);

    // A link of the index opens its page.
    Script(frame, "document.getElementById('messages').getElementsByTagName('a')[1].click(); 1");
    ASSERT_TRUE(PumpUntil([&] {
        return !browser::IsWebKitLoading(frame) && Script(frame, "document.readyState") == "complete" &&
               Script(frame, "document.body ? document.body.textContent.indexOf('second') >= 0 : false") == "true";
    }));

    // Every page: nothing of other people's runs.
    for (const std::string& page : written) {
        ASSERT_TRUE(load(page)) << page;
        EXPECT_EQ(Script(frame, kActiveContent), "") << page;
        // The export's own script alone, which only turns links into the
        // program into text.
        EXPECT_EQ(Script(frame, "String(document.querySelectorAll('script:not(#tavrin-export)').length)"), "0")
            << page;
        EXPECT_EQ(Script(frame, "String(document.querySelectorAll('script#tavrin-export').length)"), "1") << page;
    }
    DestroyWindow(frame);
}

namespace {

// A 5460 class of the program's own stores over files written here.
class ExportStoresDisplay : public tavrin::test::ReportsFixture {
protected:
    // Saves the messages-per-page setting so TearDown can restore it, then points the account at a
    // data folder under the app folder.
    void SetUp() override
    {
        ReportsFixture::SetUp();
        m_before = GetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER);
        m_account5460.SetProvider("5460(电信用户)");
        m_account5460.SetDataFolder(CString((AppFolder() / "accounts" / "acct").string().c_str()));
    }
    void TearDown() override
    {
        // The class is closed, torn down and deleted before the account is closed. The fixture
        // owns it through m_class5460.
        if (m_class5460) {
            m_class5460->BeginClose();
            m_class5460->TearDown();
            delete m_class5460;
        }
        m_account5460.Close();
        SetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER, m_before);
        ReportsFixture::TearDown();
    }
    // The text as the program's literals hold it: GBK.
    void Write(const std::string& name, const std::string& gbk) const
    {
        // Writes in binary so the GBK bytes reach the file unchanged.
        std::ofstream(ClassFolder() / name, std::ios::binary) << gbk;
    }
    // Creates class1 on this account and loads its message and picture stores from the XML files,
    // so Write must come first.
    CSchoolClass* MakeClass()
    {
        m_class5460 = m_account5460.CreateClass();
        m_class5460->SetAccount(&m_account5460);
        m_class5460->SetId("class1");
        m_class5460->CreateStores();
        m_class5460->GetMessageStore()->LoadItems(TRUE);
        m_class5460->GetPictureStore()->LoadItems(TRUE);
        return m_class5460;
    }

    CString m_before;
    CAccount5460 m_account5460;
    CSchoolClass* m_class5460 = nullptr;
};

} // namespace

// The program's own message and photo pages exported while a page of the
// display shows three messages: each message once in its page; no link into
// the program is left (authors, uploaders, the photo pages' 上一张, 下一张 and
// 缩略图), the photo pages step to their exported neighbours; a comment keeps
// its author's row before its text; a photo never downloaded says so.
TEST_F(ExportStoresDisplay, PagesOfTheStoresLeadNowhereOutsideTheExport)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    display::GtkPresenter* presenter = display::StartGtkPresenter();
    ASSERT_TRUE(presenter);
    // The display shows three messages per page.
    SetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER, "3");

    // Four messages are written newest first with custo ids 4 to 1. Message i is dated month i+2,
    // so 4 falls in 2006-06 and 1 in 2006-03.
    std::string messages = "<message>\n";
    for (int i = 4; i >= 1; --i)
        messages += "\t<item custo_id=\"" + std::to_string(i) + "\" id=\"" + std::to_string(100 + i) +
                    "\" read=\"1\">\n\t\t<title>主题" + std::to_string(i) + "</title>\n\t\t<time>2006-0" +
                    std::to_string(i + 2) + "-01 10:00</time>\n\t\t<user>张三</user>\n\t\t<user_id>7</user_id>\n"
                    "\t\t<content>内容" + std::to_string(i) + "</content>\n\t\t<reply_number>0</reply_number>\n"
                    "\t</item>\n";
    Write("message.xml", messages + "</message>\n");
    // Photo 2 is downloaded as 502.jpg and photo 1 is not, with an empty file name. Each carries
    // one comment of two entity-escaped rows: the author's line, then the text.
    std::string photos = "<picture>\n";
    for (int i = 2; i >= 1; --i)
        photos += "\t<item custo_id=\"" + std::to_string(i) + "\" id=\"" + std::to_string(500 + i) +
                  "\" status=\"" + (i == 2 ? "download" : "not download") + "\" read=\"1\">\n\t\t<tile>照片" +
                  std::to_string(i) + "</tile>\n\t\t<upload_user>李四</upload_user>\n\t\t<comment_num>1</comment_num>"
                  "\n\t\t<comment>&lt;tr&gt;&lt;td&gt;王五 2006-06-11 12:00&lt;/td&gt;&lt;/tr&gt;&lt;tr&gt;&lt;td&gt;好照片"
                  "&lt;/td&gt;&lt;/tr&gt;</comment>\n\t\t<file_name>" + (i == 2 ? "502.jpg" : "") + "</file_name>\n\t</item>\n";
    Write("picture.xml", photos + "</picture>\n");
    fs::create_directories(ClassFolder() / "pictures");
    // A small file so the downloaded photo has an image on disk.
    std::ofstream(ClassFolder() / "pictures" / "502.jpg", std::ios::binary) << "\xFF\xD8\xFF\xD9";
    CSchoolClass* schoolClass = MakeClass();

    fs::create_directories(m_temp.Path() / "out");
    ExportJob job;
    job.indexPath = CString((m_temp.Path() / "out").string().c_str()) + "\\index.htm";
    // The plan puts message 4 in June, 3 and 2 together in May, and 1 in March; each page holds
    // exactly the messages the plan gives it.
    job.plan.pages = {{"2006年06月", {"4"}}, {"2006年05月", {"3", "2"}}, {"2006年03月", {"1"}}};
    job.album = true;
    job.classLabel = "第一中学-三班";
    job.appDir = CString(AppFolder().string().c_str());
    job.classFolder = CString(ClassFolder().string().c_str());
    // Photos are listed 502 then 501, so 502's next link goes to 501 and 501's previous link goes
    // back to 502.
    job.photos = {{"2", "502", "照片2"}, {"1", "501", "照片1"}};
    NoProgress progress;
    // No contact store is passed, and job.contacts is left unset.
    ExportResult result = RunExport(job, schoolClass->GetMessageStore(), schoolClass->GetPictureStore(), nullptr,
                                    progress);
    ASSERT_EQ(result.failures, 0);

    HWND frame = CreateWindowExA(0, browser::BrowserWindowClass(), "导出", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                 640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame);
    browser::Engine* engine = browser::GetBrowserEngine(frame);
    ASSERT_TRUE(engine);
    auto load = [&](const fs::path& page) { return LoadPage(frame, engine, page.string()); };
    // Collects links whose href starts with "tavrin:"; an empty result means no link into the
    // program is left.
    const char kProgramLinks[] = "(function () { var a = document.getElementsByTagName('a'), out = [];"
                                 " for (var i = 0; i < a.length; i++)"
                                 "  if (/^\\s*tavrin:/i.test(a[i].getAttribute('href') || '')) out.push(a[i].href);"
                                 " return out.join(' '); })()";
    // Joins the text of every element with class "title", in page order.
    const char kTitles[] = "(function () { var s = document.getElementsByClassName('title'), out = [];"
                           " for (var i = 0; i < s.length; i++) out.push(s[i].textContent); return out.join(','); })()";
    const fs::path out = m_temp.Path() / "out" / "tavrin_export";
    const std::pair<const char*, const char*> pages[] = {
        {"2006年06月.htm", "主题4"}, {"2006年05月.htm", "主题3,主题2"}, {"2006年03月.htm", "主题1"}};
    for (const auto& [file, titles] : pages) {
        ASSERT_TRUE(load(out / "messages" / GbkToUtf8(file))) << file;
        EXPECT_EQ(Script(frame, kTitles), GbkToUtf8(titles)) << file;
        EXPECT_EQ(Script(frame, kProgramLinks), "") << file;
        EXPECT_NE(Script(frame, "document.body.textContent").find(GbkToUtf8("留言者：张三")), std::string::npos);
        // The shared style sheet came along with the export.
        EXPECT_EQ(Script(frame, "getComputedStyle(document.body).fontSize"), "12px") << file;
    }

    // The first photo: its next is the second's page; 缩略图 and the
    // uploader are text.
    ASSERT_TRUE(load(out / "pictures" / "502.htm"));
    EXPECT_EQ(Script(frame, kProgramLinks), "");
    const std::string next = Script(frame, "(function () { var a = document.getElementsByTagName('a');"
                                           " for (var i = 0; i < a.length; i++)"
                                           "  if (a[i].textContent == '\\u4e0b\\u4e00\\u5f20') return a[i].href;"
                                           " return ''; })()");
    // The last eight characters of the next link must be "/501.htm".
    EXPECT_EQ(next.substr(next.size() - 8), "/501.htm") << next;
    EXPECT_NE(Script(frame, "document.body.textContent").find(GbkToUtf8("缩略图")), std::string::npos);
    // Two rows show the comment kept its author row; the first cell must be that author line.
    EXPECT_EQ(Script(frame, "String(document.getElementById('comment').getElementsByTagName('tr').length)"), "2")
        << test::TempDir::Read(out / "pictures" / "502.htm");
    EXPECT_EQ(Script(frame, "document.getElementById('comment').getElementsByTagName('td')[0].textContent"),
              GbkToUtf8("王五 2006-06-11 12:00"));
    // The start of the not-downloaded notice must be absent from a downloaded photo's page.
    EXPECT_EQ(Script(frame, "document.body.textContent.indexOf('\\u6b64\\u7167\\u7247') < 0 ? 'shown' : 'said'"), "shown");
    EXPECT_EQ(Script(frame, "document.getElementById('photo').style.display"), "");

    // The second was never downloaded: the page says so, no empty box.
    ASSERT_TRUE(load(out / "pictures" / "501.htm"));
    EXPECT_EQ(Script(frame, kProgramLinks), "");
    EXPECT_NE(Script(frame, "document.body.textContent").find(GbkToUtf8("此照片的原图尚未下载")), std::string::npos);
    // Without a downloaded image, the photo element is hidden and the notice is shown instead.
    EXPECT_EQ(Script(frame, "document.getElementById('photo').style.display"), "none");
    const std::string previous = Script(frame, "(function () { var a = document.getElementsByTagName('a');"
                                               " for (var i = 0; i < a.length; i++)"
                                               "  if (a[i].textContent == '\\u4e0a\\u4e00\\u5f20') return a[i].href;"
                                               " return ''; })()");
    // The previous link leads back to the first photo's exported page.
    EXPECT_EQ(previous.substr(previous.size() - 8), "/502.htm") << previous;
    DestroyWindow(frame);
}
