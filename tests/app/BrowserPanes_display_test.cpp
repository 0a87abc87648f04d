// The browser panes in the real program: the tree's selection brings the
// account's profile page into the display pane and the class page, its width
// statement set to the pane, into the other-information pane.
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "providers/5460/site.h"
#include "providers/common/PageTemplate.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/chinaren/SiteChinaRen.h"
#include "tests/sim/Demo.h"
#include "tests/sim/Showcase.h"
#include "tests/sim/Simulator.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TempDir.h"

#include "tests/app/PanesTop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace tavrin::test;

namespace {

// Colours no other part of the window uses.
constexpr unsigned kProfileColour = 0x2060C0;
constexpr unsigned kClassColour = 0xC02060;
constexpr unsigned kSubmitColour = 0x30A050;
// The profile template's title box.
constexpr unsigned kProfileBoxColour = 0xF5F9FD;
// The profile's e-mail field.
constexpr unsigned kFieldColour = 0xE0C040;

// Bytes as a urlencoded form sends them.
std::string FormEncoded(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty())
            out += '&';
        out += name + '=';
        for (const unsigned char c : value) {
            if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
                out += static_cast<char>(c);
            } else if (c == ' ') {
                out += '+';
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
    }
    return out;
}

// The demo account's profile page as the provider writes it: the template
// filled with the values read. Only its submit button and its e-mail field
// are made large blocks of their own colours, for the test to find and click.
std::string FilledProfilePage(const std::string& programFolder)
{
    CString page;
    if (!tavrin::ReadTemplateFile(tavrin::ProgramPath(programFolder) + "\\styles\\5460\\default\\profile.html", page))
        return std::string();
    const std::vector<CString> values = {
        "2026年12月11日 08:00:00", "张三", "san", "男", "demo", "1985", "7", "9", "q", "a", "北京 1号", "checked",
        "c", "", "", "", "", "", "", "", "", "", "", "", "3", "hello world"};
    if (!tavrin::FillScriptDataBlock(page, "个人资料", values))
        return std::string();
    std::string text(page.GetString(), static_cast<size_t>(page.GetLength()));
    const size_t head = text.find("</head>");
    if (head == std::string::npos)
        return std::string();
    text.insert(head, "<style>input[type=submit]{position:fixed;right:0;bottom:0;width:160px;height:60px;"
                      "border:0;background:#30a050;color:#30a050}"
                      "input[name=Email]{position:fixed;left:0;bottom:0;width:240px;height:40px;border:0;"
                      "outline:none;padding:0 8px;background:#e0c040;color:#000000;font-size:16px}</style>");
    return text;
}

class BrowserPanesEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The demo account with its class 20001.
        ASSERT_TRUE(PrepareAccount(m_folder.Path(), "demo", "demo", "demo"));
        m_folder.Write("accounts/demo/profile.htm",
                       "<html><body style=\"margin:0;background:#2060c0\"></body></html>");
        WriteClassPage("", "<body style=\"margin:0;background:#c02060\"></body>");
    }

    // The class page: the template's script block (its width statement and
    // swap_size) after the script given, then the body.
    void WriteClassPage(const std::string& script, const std::string& body)
    {
        m_folder.Write("accounts/demo/20001/misc.htm",
                       "<html><head><script>" + script +
                           "\nvar width = 300;\nfunction swap_size(o) { o.width = width; }</script></head>" + body +
                           "</html>");
    }


    // Starts the program and waits for the frame without the splash.
    unsigned long Start(ProgramRun& run)
    {
        if (!run.Start(m_folder))
            return 0;
        const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
        if (!window)
            return 0;
        int cw = 0, ch = 0;
        m_x.CapturePainted(window, cw, ch);
        m_x.Key("Escape"); // the splash
        return WaitForSplashGone(window) ? window : 0;
    }

    // The box around the pixels of the colour; false when none shows.
    bool Bounds(unsigned long window, unsigned colour, RECT& box)
    {
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        return ColourBounds(shot, cw, ch, colour, box);
    }

    // Waits until key 16 reads the value (stored at once by the pane).
    bool WaitForKey16(const std::string& value)
    {
        for (int i = 0; i < 100; ++i) {
            if (m_folder.ConfigValue("cur_visible") == value)
                return true;
            usleep(50000);
        }
        return false;
    }

    // Selects the demo account (from the root, by the arrow key) and waits
    // for its profile page.
    void SelectAccount(unsigned long window, const std::string& name)
    {
        m_x.Click(window, 58, Top(window) + 10); // the root's label, selected already
        int cw = 0, ch = 0;
        m_x.CapturePainted(window, cw, ch);
        m_x.Key("Down");
        CountWhen(window, kProfileColour, [](int n) { return n > 20000; }, name);
    }

    // Starts the program and selects the demo account's class.
    unsigned long StartAtClass(ProgramRun& run)
    {
        const unsigned long window = Start(run);
        if (window) {
            SelectAccount(window, "");
            m_x.Key("Down");
        }
        return window;
    }

    // Where the panes begin below the bars.
    int Top(unsigned long window)
    {
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch);
        return shot.empty() ? 0 : PanesTop(shot, cw, ch);
    }

    std::string MiscPage() const
    {
        std::ifstream in(m_folder.Path() + "/accounts/demo/20001/misc.htm", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Columns of the box (its edges left out) where anything but its own
    // colour shows: the caret makes one or two once it has the focus, text
    // or a selection many.
    int InkColumns(unsigned long window, const RECT& box, unsigned colour)
    {
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        const int left = std::max(0, static_cast<int>(box.left) + 3);
        const int right = std::min(cw, static_cast<int>(box.right) - 3);
        const int top = std::max(0, static_cast<int>(box.top) + 3);
        const int bottom = std::min(ch, static_cast<int>(box.bottom) - 3);
        int columns = 0;
        for (int x = left; x < right; ++x) {
            bool ink = false;
            for (int y = top; y < bottom; ++y)
                ink = ink || (shot[static_cast<size_t>(y) * cw + x] & 0xFFFFFF) != colour;
            columns += ink;
        }
        return columns;
    }
};

TEST_F(BrowserPanesEndToEnd, TheSelectedAccountShowsItsProfileAndItsClassShowsTheClassPage)
{
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    int cw = 0, ch = 0;
    // The root's label at the tree's top left: selected already; the arrow
    // keys walk down to the account and its class.
    m_x.Click(window, 58, Top(window) + 10);
    std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch, "app-panes-root");
    EXPECT_EQ(std::count(shot.begin(), shot.end(), kProfileColour), 0) << "nothing shown for the root";

    m_x.Key("Down");
    EXPECT_GT(CountWhen(window, kProfileColour, [](int n) { return n > 20000; }, "app-panes-account"), 20000)
        << "the profile page fills the display pane";

    m_x.Key("Down");
    EXPECT_GT(CountWhen(window, kClassColour, [](int n) { return n > 2000; }, "app-panes-class"), 2000)
        << "the class page in the other-information pane";
    EXPECT_EQ(CountWhen(window, kProfileColour, [](int n) { return n == 0; }, "app-panes-class-display"), 0)
        << "the display pane is cleared for a class";
    const std::string page = MiscPage();
    EXPECT_EQ(page.find("var width = 300;"), std::string::npos) << page;
    const size_t at = page.find("var width = ");
    ASSERT_NE(at, std::string::npos) << page;
    const int width = std::atoi(page.c_str() + at + 12);
    EXPECT_GT(width, 100) << "the pane's width less 15";
    EXPECT_LT(width, cw / 2);

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// The other-information pane's own mouse handling over the engine's page:
// the right click shows menu 142 (its "状态记录" entry chosen by its key),
// a double click toggles between the log and the class page, and the
// caption's close button hides the pane, which the close stores.
TEST_F(BrowserPanesEndToEnd, ThePanesMenuDoubleClickAndCloseButtonOverTheClassPage)
{
    ProgramRun run;
    const unsigned long window = StartAtClass(run);
    ASSERT_NE(window, 0u) << run.Output();
    CountWhen(window, kClassColour, [](int n) { return n > 2000; }, "app-panes-misc-class");
    RECT page{};
    ASSERT_TRUE(Bounds(window, kClassColour, page)) << "the class page";
    const int px = (page.left + page.right) / 2;
    const int py = (page.top + page.bottom) / 2;
    EXPECT_EQ(m_folder.ConfigValue("cur_visible"), "(none)");

    ASSERT_TRUE(PopupItem(window, px, py, 3, py, "状态记录", "app-panes-misc-menu", false)) << "menu 142";
    // The key of its first entry, "状态记录(&S)", typed while the menu is open over the page.
    m_x.Key("s");
    EXPECT_TRUE(WaitForKey16("1")) << "menu 142 takes the keys, not the engine's page";
    EXPECT_EQ(CountWhen(window, kClassColour, [](int n) { return n == 0; }, "app-panes-misc-log"), 0)
        << "the log lies over the page";

    m_x.DoubleClick(window, px, py);
    EXPECT_TRUE(WaitForKey16("0")) << "a double click on the log";
    EXPECT_GT(CountWhen(window, kClassColour, [](int n) { return n > 2000; }, "app-panes-misc-page-again"), 2000);

    m_x.DoubleClick(window, px, py);
    EXPECT_TRUE(WaitForKey16("1")) << "a double click on the class page";
    // The setting is written before the page goes: clicks sent at once would
    // reach the page's window as the desktop takes it away, and be lost.
    EXPECT_EQ(CountWhen(window, kClassColour, [](int n) { return n == 0; }, "app-panes-misc-log-again"), 0);
    m_x.DoubleClick(window, px, py);
    EXPECT_TRUE(WaitForKey16("0"));
    CountWhen(window, kClassColour, [](int n) { return n > 2000; }, "app-panes-misc-page-third");

    // The close button at the caption's right end, just above the page.
    m_x.Click(window, page.right - 7, page.top - 10);
    EXPECT_EQ(CountWhen(window, kClassColour, [](int n) { return n == 0; }, "app-panes-misc-closed"), 0)
        << "the pane is hidden";
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_EQ(m_folder.ConfigValue("pane_1_2_visible"), "0");
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// An ordinary link of the profile page whose query holds the action texts
// is only followed: the pane shows the linked local page and no operation
// starts (nothing reaches the providers' sites).
TEST_F(BrowserPanesEndToEnd, AnOrdinaryLinkHoldingActionTextsIsOnlyFollowed)
{
    m_folder.Write("accounts/demo/profile.htm",
                   "<html><body style=\"margin:0;background:#2060c0\">"
                   "<a href=\"other.htm?a=tavrin:投票&b=tavrin:修改个人档案\" "
                   "style=\"display:block;width:100%;height:100%;position:absolute\">&nbsp;</a></body></html>");
    m_folder.Write("accounts/demo/other.htm", "<html><body style=\"margin:0;background:#20c060\"></body></html>");
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    SelectAccount(window, "app-panes-link-before");
    RECT page{};
    ASSERT_TRUE(Bounds(window, kProfileColour, page)) << "the profile page";
    m_sim.ClearLog();
    m_x.Click(window, (page.left + page.right) / 2, (page.top + page.bottom) / 2);
    EXPECT_GT(CountWhen(window, 0x20C060, [](int n) { return n > 20000; }, "app-panes-link-followed"), 20000)
        << "the linked page in the pane";
    EXPECT_TRUE(m_sim.Log().empty()) << "no operation went out";
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_TRUE(m_sim.Log().empty());
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// Copy (Ctrl+C) in the other-information pane copies from the class page
// only while the page is shown: with the log shown it copies nothing.
TEST_F(BrowserPanesEndToEnd, CopyInTheOtherInformationPaneTakesTheClassPageOnlyWhileItIsShown)
{
    m_folder.WriteConfig({{"misc", "cur_visible", "1"}});
    // The page turns green once it has taken a click. The engine hands its
    // page a click only after the pointer moves before it, while the copy and
    // select-all commands go at once: keys pressed before the page took the
    // click would be undone by it.
    WriteClassPage("document.addEventListener('mouseup', function() { document.body.style.background = '#30a050'; });",
                   "<body style=\"margin:0;background:#c02060;color:#ffffff\">Class news 2026</body>");
    ProgramRun run;
    const unsigned long window = StartAtClass(run);
    ASSERT_NE(window, 0u) << run.Output();
    // The log lies over the page: its middle is the pane's middle.
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, "app-panes-copy-log");
    const int px = cw / 8;
    const int py = ch * 3 / 4;
    m_x.Click(window, px, py);
    m_x.Chord("Control_L", "a");
    m_x.Chord("Control_L", "c");
    // The double click after the keys shows the page: the keys were handled by then.
    m_x.DoubleClick(window, px, py);
    ASSERT_TRUE(WaitForKey16("0"));
    EXPECT_EQ(m_x.ClipboardText(), "") << "nothing copied while the log is shown";
    EXPECT_GT(CountWhen(window, kClassColour, [](int n) { return n > 2000; }, "app-panes-copy-page"), 2000);
    // Away from the toggling clicks, which it would make a double click.
    m_x.Click(window, px, py + 40);
    EXPECT_GT(CountWhen(window, kSubmitColour, [](int n) { return n > 2000; }, "app-panes-copy-clicked"), 2000)
        << "the page took the click";
    m_x.Chord("Control_L", "a");
    m_x.Chord("Control_L", "c");
    std::string copied;
    for (int i = 0; i < 100 && copied.find("Class news 2026") == std::string::npos; ++i) {
        copied = m_x.ClipboardText();
        usleep(50000);
    }
    EXPECT_NE(copied.find("Class news 2026"), std::string::npos) << copied;
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// The profile form posted from the page reaches the site as the form's
// bytes, with a text pasted into a field by Ctrl+V; posted again while the
// first waits at a gate, it sends nothing more.
TEST_F(BrowserPanesEndToEnd, TheProfileFormPostedFromThePageReachesTheSiteOnce)
{
    tavrin::sim::p5460::Install(m_sim);
    tavrin::sim::SeedDemo(m_sim);
    const std::string page = FilledProfilePage(m_folder.Path());
    ASSERT_FALSE(page.empty());
    m_folder.Write("accounts/demo/profile.htm", page);
    auto gate = std::make_shared<tavrin::sim::Gate>();
    const std::string update = std::string(tavrin::p5460::kBasePath) + "register/updateInfo.jsp";
    m_sim.SetFault("", update, tavrin::sim::Fault::StallAt(gate));
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    m_x.Click(window, 58, Top(window) + 10);
    m_x.Key("Down");
    EXPECT_GT(CountWhen(window, kSubmitColour, [](int n) { return n > 5000; }, "app-panes-profile"), 5000)
        << "the profile page with its button";
    EXPECT_GT(CountWhen(window, kProfileBoxColour, [](int n) { return n > 2000; }, ""), 2000)
        << "the template's title box";
    RECT button{};
    ASSERT_TRUE(Bounds(window, kSubmitColour, button));

    // Another program copied a text. The frame's edit keys act on the page's
    // field as a browser's do: Ctrl+V pastes it, Ctrl+A and Ctrl+X cut it to
    // the clipboard, Ctrl+Z brings it back. Each key once the field shows
    // what the one before did.
    const std::string pasted = "粘贴 a@b.cn";
    ClipboardOwner copied(tavrin::GbkToUtf8(pasted));
    ASSERT_TRUE(copied.Owns());
    RECT field{};
    ASSERT_TRUE(Bounds(window, kFieldColour, field));
    const int needed = 3 * 9; // columns of ink for the text's nine characters and more
    m_x.Click(window, (field.left + field.right) / 2, (field.top + field.bottom) / 2);
    ASSERT_TRUE(Eventually([&] { return InkColumns(window, field, kFieldColour) > 0; }, 10)) << "the caret";
    m_x.Chord("Control_L", "v");
    EXPECT_TRUE(Eventually([&] { return InkColumns(window, field, kFieldColour) >= needed; }, 10)) << "pasted";
    int cw = 0, ch = 0;
    m_x.Capture(window, cw, ch, "app-panes-profile-pasted");
    m_x.Chord("Control_L", "a");
    m_x.Chord("Control_L", "x");
    EXPECT_TRUE(Eventually([&] { return copied.Lost() && m_x.ClipboardText() == tavrin::GbkToUtf8(pasted); }, 10))
        << "the field's text cut to the clipboard";
    EXPECT_TRUE(Eventually([&] { return InkColumns(window, field, kFieldColour) <= 2; }, 10)) << "cut";
    m_x.Capture(window, cw, ch, "app-panes-profile-cut");
    m_x.Chord("Control_L", "z");
    EXPECT_TRUE(Eventually([&] { return InkColumns(window, field, kFieldColour) >= needed; }, 10)) << "undone";
    m_x.Capture(window, cw, ch, "app-panes-profile-undone");

    m_x.Click(window, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    ASSERT_TRUE(gate->WaitArrivals(1)) << run.Output();
    const std::vector<tavrin::sim::Request> posts = m_sim.Requests(update);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].body, FormEncoded({{"cName", "张三"},
                                          {"NickName", "san"},
                                          {"sex", "男"},
                                          {"passwd1", "demo"},
                                          {"year", "1985"},
                                          {"month", "7"},
                                          {"day", "9"},
                                          {"question", "q"},
                                          {"answer", "a"},
                                          {"Address", "北京 1号"},
                                          {"addPm", "保密"},
                                          {"company", "c"},
                                          {"Tele", ""},
                                          {"mobileCode", ""},
                                          {"Email", pasted},
                                          {"Icq", ""},
                                          {"homePage", ""},
                                          {"Info", "hello world"},
                                          {"iconIndex", "3"}}));

    // The second post while the first waits starts nothing.
    m_x.Click(window, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    int waited = 0;
    for (; waited < 1500 && m_sim.Count(update) == 1; waited += 50)
        usleep(50000);
    EXPECT_EQ(m_sim.Count(update), 1u);
    gate->Open();
    // The update read back the profile: the first post has ended.
    const std::string read = std::string(tavrin::p5460::kBasePath) + "register/update.jsp";
    Eventually([&] { return m_sim.Count(read) != 0; }, 10);
    EXPECT_EQ(m_sim.Count(read), 1u);
    EXPECT_EQ(m_sim.Count(update), 1u);
    // The read writes the page it read: the account is idle again, and the
    // close asks nothing.
    const std::string profile = m_folder.Path() + "/accounts/demo/profile.htm";
    Eventually([&] { return TempDir::Read(profile).find("var c_name = \"张三\";") != std::string::npos; }, 10);
    EXPECT_NE(TempDir::Read(profile).find("var c_name = \"张三\";"), std::string::npos);
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// A class page whose script string holds "var width = " before the
// template's statement: the rewrite takes only the template's digits, so the
// value that follows stays a string and the page runs none of it.
TEST_F(BrowserPanesEndToEnd, AScriptStringHoldingTheWidthTextRunsNothingInTheClassPage)
{
    const std::string hostile =
        "var a = \"var width = x\"; var b = \";document.body.style.background='#ff0000';//\";";
    WriteClassPage(hostile, "<body style=\"margin:0;background:#c02060\"></body>");
    ProgramRun run;
    const unsigned long window = StartAtClass(run);
    ASSERT_NE(window, 0u) << run.Output();
    EXPECT_GT(CountWhen(window, kClassColour, [](int n) { return n > 2000; }, "app-panes-misc-hostile"), 2000)
        << "the page keeps its own colour";
    int cw = 0, ch = 0;
    const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
    EXPECT_EQ(std::count(shot.begin(), shot.end(), 0xFF0000u), 0) << "no script of the value ran";
    const std::string written = MiscPage();
    EXPECT_NE(written.find(hostile), std::string::npos) << written;
    EXPECT_EQ(written.find("var width = 300;"), std::string::npos) << written;
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// A ChinaRen class whose site page holds the class's values: the provider
// writes misc.htm from its template and the pane shows it from its top, the
// birthday list's cake from the program's styles. The updates keep refilling
// the status log meanwhile; the log stays hidden under the page (its grid
// lines and last rows once showed along the page's edges).
class ChinaRenClassPageEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseChinaRenSite([](tavrin::sim::chinaren::Data& d) {
            tavrin::sim::chinaren::Class& c = *d.FindClass("8801");
            c.heading = "上海市实验中学初三(4)班";
            c.voiceNumber = "12345";
            c.enrolYear = "2002";
            c.memberCount = "38";
            c.founder = "王老师";
            c.created = "2002-09-01";
            c.administrators = {"李雷", "韩梅梅"};
            c.announcement = "周五下午开班会。";
            // The demo's birthday list: a cake from the site's image host.
            c.birthdays = tavrin::sim::chinaren::ShowcaseBirthdays();
        });
    }
    std::string MiscPage() const
    {
        return TempDir::Read(std::filesystem::path(m_folder.Path()) / "accounts/crdemo/8801/misc.htm");
    }
    std::string ProfilePage() const
    {
        return TempDir::Read(std::filesystem::path(m_folder.Path()) / "accounts/crdemo/profile.htm");
    }

    // The query of the profile's verification picture the site handed out
    // last, and its code.
    std::string LastProfilePicture()
    {
        std::string query;
        for (const tavrin::sim::Request& request : m_sim.Requests("/verifyimg"))
            if (request.query.rfind("creg", 0) == 0)
                query = request.query;
        return query;
    }

    // The code the profile page shows in its picture, read off the screen
    // once it is the expected one and the page has come to rest, or after
    // about ten seconds; the picture's top left goes to *at. The End key
    // scrolls the page smoothly, and on a loaded machine for a good part of
    // a second: a place read on the way is left behind by the time a click
    // comes. So the place counts once two shots in a row agree on it.
    std::string ShownCode(unsigned long window, const std::string& expected, const std::string& shotName,
                          POINT* at = nullptr)
    {
        std::string code;
        POINT last{-1, -1};
        for (int i = 0; i < 100; ++i) {
            if (i > 0)
                usleep(100000);
            int cw = 0, ch = 0;
            const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
            RECT ink{};
            if (!ColourBounds(shot, cw, ch, tavrin::sim::chinaren::kCodeInk, ink)) {
                // The picture is at the form's end: a click beside the
                // form's title box and the End key scroll there.
                RECT title{};
                if (i % 10 == 0 && ColourBounds(shot, cw, ch, 0xF4FAEF, title) && title.left > cw / 4) {
                    m_x.Click(window, title.right - 20, title.bottom + 30);
                    m_x.Key("End");
                }
                last = POINT{-1, -1};
                continue;
            }
            // Every digit inks its top row and the first its left column.
            const POINT place{ink.left - 4, ink.top - 4};
            code = tavrin::sim::chinaren::ReadCode(4, [&](int x, int y) {
                const int sx = place.x + x, sy = place.y + y;
                return sx >= 0 && sy >= 0 && sx < cw && sy < ch &&
                       (shot[static_cast<size_t>(sy) * cw + sx] & 0xFFFFFF) == tavrin::sim::chinaren::kCodeInk;
            });
            if (at)
                *at = place;
            const bool still = place.x == last.x && place.y == last.y;
            last = place;
            if (code == expected && still)
                break;
        }
        int cw = 0, ch = 0;
        m_x.Capture(window, cw, ch, shotName);
        return code;
    }

    // Columns with dark ink in the code box left of the picture at its
    // place, or -1 when the picture is no longer there: the caret makes one
    // once the box has the focus, typed text several a character.
    int CodeBoxInk(unsigned long window, POINT picture, const std::string& shotName = "")
    {
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch, shotName);
        RECT ink{};
        if (!ColourBounds(shot, cw, ch, tavrin::sim::chinaren::kCodeInk, ink) || ink.left - 4 != picture.x ||
            ink.top - 4 != picture.y)
            return -1;
        const int px = static_cast<int>(picture.x), py = static_cast<int>(picture.y);
        int columns = 0;
        for (int x = std::max(0, px - 50); x < std::min(cw, px - 2); ++x) {
            bool dark = false;
            for (int y = std::max(0, py); y < std::min(ch, py + 20); ++y) {
                const unsigned p = shot[static_cast<size_t>(y) * cw + x];
                dark = dark || (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80);
            }
            columns += dark;
        }
        return columns;
    }

    // Types text into the code box left of the picture and sends the form
    // with the Return key, as a user does: the text once the box shows the
    // caret, Return once the box shows the text. False, with a shot saved
    // under the name, when the box showed either too late.
    bool SendCode(unsigned long window, POINT picture, const std::string& text, const std::string& shotName)
    {
        m_x.Click(window, picture.x - 15, picture.y + 10);
        if (!Eventually([&] { return CodeBoxInk(window, picture) > 0; }, 10)) {
            CodeBoxInk(window, picture, shotName + "-unfocused");
            return false;
        }
        m_x.Type(text);
        const int needed = 3 * static_cast<int>(text.size());
        if (!Eventually([&] { return CodeBoxInk(window, picture) >= needed; }, 10)) {
            CodeBoxInk(window, picture, shotName + "-untyped");
            return false;
        }
        m_x.Key("Return");
        return true;
    }

    size_t ProfilePosts()
    {
        size_t posts = 0;
        for (const tavrin::sim::Request& request : m_sim.Requests("/class/class_register.jsp"))
            posts += request.method == "POST";
        return posts;
    }
};

TEST_F(ChinaRenClassPageEndToEnd, TheProvidersPageShowsFromItsTopWithTheLogHiddenUnderIt)
{
    // The template's boxes.
    constexpr unsigned kBoxColour = 0xF4FAEF;
    // The sponge of styles/chinaren/default/images/cake.gif, and its pixels.
    constexpr unsigned kCakeColour = 0xB2703C;
    constexpr int kCakePixels = 277;
    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder));
    const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(WaitForSplashGone(window));
    ASSERT_TRUE(ClickClass(window, "初三(4)班")) << run.Output();
    ASSERT_TRUE(Eventually([&] { return MiscPage().find("王老师") != std::string::npos; })) << run.Output();
    EXPECT_GT(CountWhen(window, kBoxColour, [](int n) { return n > 3000; }, "app-panes-chinaren-class"), 3000)
        << "the class page's boxes";
    // The birthday list's cake is the picture of the styles folder (its
    // brown sponge), not a missing picture's sign.
    EXPECT_GE(CountWhen(window, kCakeColour, [](int n) { return n >= kCakePixels; }, "app-panes-chinaren-cake"),
              kCakePixels);
    // Let the class's updates end (each refills the log) before the shot.
    EXPECT_TRUE(WaitForText(window, "照片(3/3)", false, 25, 60, "app-panes-chinaren-lists"));
    int cw = 0, ch = 0;
    const std::vector<unsigned> shot = m_x.Capture(window, cw, ch, "app-panes-chinaren-settled");
    auto at = [&](int x, int y) { return shot[static_cast<size_t>(y) * cw + x]; };
    // The boxes in the left column (the display pane's item page has them too).
    RECT box{cw, ch, -1, -1};
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw / 4; ++x)
            if (at(x, y) == kBoxColour) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
            }
    ASSERT_LT(box.top, ch) << "no box in the other-information pane";
    // The page starts at the pane's top: above its first box only the body's
    // margin and the box's border lie before the pane's sunken edge.
    int edge = box.top;
    while (edge > 0 && (at(box.left + 20, edge) & 0xFFFFFF) > 0x909090)
        --edge;
    EXPECT_LT(box.top - edge, 20) << "first box at " << box.top << ", the pane's edge at " << edge;
    // Left of the page, down its height, the pane's edge is plain: no grid
    // line or row of the log shows beside it.
    ASSERT_GT(box.left, 3);
    for (int x = 0; x < 4; ++x) {
        int changes = 0;
        for (int y = box.top + 1; y < std::min<int>(box.top + 150, ch); ++y)
            changes += at(x, y) != at(x, y - 1);
        EXPECT_EQ(changes, 0) << "column " << x << " of the pane's left edge";
    }

    // The profile's verification picture on screen is always the one the
    // site handed out last, though each is written to the same file: after
    // a read, after a code the site refused (the form comes back with a new
    // one), and after a read again. The code as shown is then taken.
    ASSERT_TRUE(ClickClass(window, "crdemo"));
    ASSERT_TRUE(WaitForTreeSelection(window, "crdemo"));
    ASSERT_TRUE(ClickMenuItem(window, "帐号", "读取个人档案", "app-panes-chinaren-profile-menu"));
    ASSERT_TRUE(Eventually([&] { return ProfilePage().find("var tm = \"") != std::string::npos; })) << run.Output();
    std::string picture = LastProfilePicture();
    POINT corner{};
    EXPECT_EQ(ShownCode(window, m_chinaRen->CodeFor(picture), "app-panes-chinaren-profile", &corner),
              m_chinaRen->CodeFor(picture));
    ASSERT_TRUE(SendCode(window, corner, "abcd", "app-panes-chinaren-profile-code"));
    ASSERT_TRUE(Eventually([&] { return ProfilePosts() == 1 && LastProfilePicture() != picture; })) << run.Output();
    ASSERT_TRUE(Eventually([&] { return ProfilePage().find("个人档案更新失败.") != std::string::npos; }));
    picture = LastProfilePicture();
    EXPECT_EQ(ShownCode(window, m_chinaRen->CodeFor(picture), "app-panes-chinaren-profile-refused", &corner),
              m_chinaRen->CodeFor(picture))
        << "the refused form's new picture";
    ASSERT_TRUE(ClickMenuItem(window, "帐号", "读取个人档案", "app-panes-chinaren-profile-menu-again"));
    ASSERT_TRUE(Eventually([&] { return LastProfilePicture() != picture; }));
    picture = LastProfilePicture();
    const std::string shown = ShownCode(window, m_chinaRen->CodeFor(picture), "app-panes-chinaren-profile-again", &corner);
    EXPECT_EQ(shown, m_chinaRen->CodeFor(picture)) << "read again";
    ASSERT_TRUE(SendCode(window, corner, shown, "app-panes-chinaren-profile-code-again"));
    ASSERT_TRUE(Eventually([&] { return ProfilePosts() == 2; })) << run.Output();
    const std::vector<tavrin::sim::Request> posts = m_sim.Requests("/class/class_register.jsp");
    const auto sent = std::find_if(posts.rbegin(), posts.rend(), [](const auto& r) { return r.method == "POST"; });
    EXPECT_EQ(sent->Field("ark"), shown);
    EXPECT_EQ("creg" + sent->Field("tm"), picture);
    // Taken: the profile is read anew, without the failure.
    EXPECT_TRUE(Eventually([&] {
        const std::string page = ProfilePage();
        return LastProfilePicture() != picture && page.find("var tm = \"") != std::string::npos &&
               page.find("个人档案更新失败.") == std::string::npos;
    })) << run.Output();
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

} // namespace
