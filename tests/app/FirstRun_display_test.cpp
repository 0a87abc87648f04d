// The first run of the real program with the simulator as the providers'
// sites: the question on an empty program folder, the add-account dialog
// driven by real clicks and keys, and the account with its classes after a
// restart. Screenshots at each step are saved under the build tree.
#include "platform/base/CodePage.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Registry.h"
#include "platform/win/RegistryFile.h"
#include "platform/win/SystemProfile.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/Demo.h"
#include "tests/sim/Simulator.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <csignal>
#include <memory>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tavrin::test;

namespace {

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        if (BuiltProgram().empty())
            GTEST_SKIP() << "the program is not built";
        ASSERT_TRUE(m_x.IsOpen());
        tavrin::sim::p5460::Install(m_sim);
        tavrin::sim::SeedDemo(m_sim);
    }
    std::filesystem::path Folder() const { return std::filesystem::path(m_folder.Path()); }
    // A window of the program by its (GBK) title.
    unsigned long WaitFor(ProgramRun& run, const char* title, int timeoutMs = 20000)
    {
        return m_x.WaitForWindow(tavrin::GbkToUtf8(title), run.Pid(), timeoutMs);
    }
    bool WaitForSplashGone(unsigned long window) { return tavrin::test::WaitForSplashGone(m_x, window); }
    // A window of that title on screen: one being taken down can stand
    // unmapped a while, and is missed now and then while the window manager
    // lets it go.
    bool Shows(const char* title)
    {
        for (unsigned long w : m_x.FindWindows(tavrin::GbkToUtf8(title)))
            if (m_x.IsShown(w))
                return true;
        return false;
    }
    // Whether the frame's tree shows the account's label, plain or bold
    // (bold once the start-up reading has brought unread items), captured
    // until it does: the tree paints it a moment after the dialog closes or
    // the frame comes up. The last capture is kept under name.
    bool ShowsAccount(unsigned long window, const std::string& name, int* x = nullptr, int* y = nullptr)
    {
        int cw = 0, ch = 0;
        std::vector<unsigned> shot;
        const bool shown = Eventually(
            [&] {
                shot = m_x.CapturePainted(window, cw, ch);
                return ShowsLabel(shot, cw, ch, "demo@5460(电信用户)", false, x, y) ||
                       ShowsLabel(shot, cw, ch, "demo@5460(电信用户)", true, x, y);
            },
            10);
        m_x.CapturePainted(window, cw, ch, name);
        return shown;
    }
    // Starts the program under a locale on the empty folder and waits for
    // the frame, the question and the end of the splash; the question box
    // goes to *box.
    unsigned long StartAsked(ProgramRun& run, const char* lang, unsigned long* box)
    {
        if (!run.Start(m_folder, {}, {std::string("LANG=") + lang, "LC_ALL=", "LC_MESSAGES="}))
            return 0;
        const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
        *box = window ? WaitFor(run, "提示") : 0;
        if (!*box || !WaitForSplashGone(window))
            return 0;
        return window;
    }
    // Picks "5460(电信用户)" from the focused provider list, then types the
    // user name, the password and the simulator's address into the fields
    // in tab order.
    void FillAddDialog(const std::string& userName, const std::string& password);
    // Starts on the empty folder, answers the question yes and adds the
    // demo account through the dialog; the frame, 0 when a step failed.
    unsigned long StartAndAddDemo(ProgramRun& run)
    {
        unsigned long box = 0;
        const unsigned long window = StartAsked(run, "en_US.UTF-8", &box);
        if (!window)
            return 0;
        ClickBoxButton(m_x, box, true);
        if (!WaitFor(run, "添加新帐号"))
            return 0;
        FillAddDialog("demo", "demo");
        m_x.Key("Return");
        return window;
    }
    // Closes the frame once no update runs: while one does, the frame asks
    // first and the question is cancelled. The exit status.
    int CloseWhenIdle(ProgramRun& run, unsigned long window);

    tavrin::sim::Simulator m_sim;
    ProgramFolder m_folder;
    XSession m_x;
};

// A popup menu shown beside a point: many pixels below and right of it
// changed between two captures of the frame.
bool MenuShownBeside(const std::vector<unsigned>& before, const std::vector<unsigned>& after, int w, int h, int x,
                     int y)
{
    if (before.size() != after.size() || static_cast<int>(after.size()) != w * h)
        return false;
    int changed = 0;
    for (int py = y; py < std::min(h, y + 100); ++py)
        for (int px = x; px < std::min(w, x + 150); ++px)
            changed += before[static_cast<size_t>(py) * w + px] != after[static_cast<size_t>(py) * w + px];
    return changed > 2000;
}

// Waits until a popup menu shows beside the point, painted; the shot with
// it (saved under the name when one is given), empty when none came.
std::vector<unsigned> WaitForMenuBeside(XSession& x, unsigned long window, const std::vector<unsigned>& plain, int px,
                                        int py, const std::string& name = "")
{
    int cw = 0, ch = 0;
    std::vector<unsigned> shot;
    const bool shown = Eventually(
        [&] {
            shot = x.CapturePainted(window, cw, ch);
            return MenuShownBeside(plain, shot, cw, ch, px, py);
        },
        15);
    if (!name.empty())
        x.Capture(window, cw, ch, shown ? name : name + "-missing");
    return shown ? shot : std::vector<unsigned>();
}

// Presses Down in the menu open beside the point and waits until it shows
// its first item highlighted (the part beside the point, all menu, changed).
bool HighlightFirstItem(XSession& x, unsigned long window, const std::vector<unsigned>& menu, int px, int py)
{
    x.Key("Down");
    return Eventually(
        [&] {
            int cw = 0, ch = 0;
            const std::vector<unsigned> shot = x.Capture(window, cw, ch);
            return shot.size() == menu.size() &&
                   !SameArea(menu, shot, cw, px, py, std::min(cw, px + 150), std::min(ch, py + 100));
        },
        10);
}

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FirstRun::FillAddDialog(const std::string& userName, const std::string& password)
{
    for (int i = 0; i < 3; ++i)
        m_x.Key("Down");
    m_x.Key("Tab");
    TypeKeys(m_x, userName);
    m_x.Key("Tab");
    TypeKeys(m_x, password);
    m_x.Key("Tab");
    TypeKeys(m_x, m_sim.ProxyHost());
    m_x.Key("Tab");
    TypeKeys(m_x, m_sim.ProxyPort());
}

int FirstRun::CloseWhenIdle(ProgramRun& run, unsigned long window)
{
    return CloseAnsweringUpdate(m_x, run, window, false);
}

TEST_F(FirstRun, AskedOnAnEmptyFolderNoKeepsTheEmptyTree)
{
    ProgramRun run;
    unsigned long box = 0;
    const unsigned long window = StartAsked(run, "en_US.UTF-8", &box);
    ASSERT_NE(window, 0u) << run.Output();
    int bw = 0, bh = 0;
    m_x.CapturePainted(box, bw, bh, "app-first-run-question");
    int cw = 0, ch = 0;
    std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch, "app-first-run-question-frame");
    int tx = 0, ty = 0;
    EXPECT_TRUE(ShowsLabel(shot, cw, ch, "Tavrin", false, &tx, &ty)) << "the root";
    EXPECT_LT(tx, cw / 4) << "in the tree";
    EXPECT_FALSE(ShowsLabel(shot, cw, ch, "Tavrin", true)) << "not bold";
    // The caption bar above the lists.
    EXPECT_TRUE(ShowsCaptionText(shot, cw, ch, "Tavrin", &tx, &ty));
    EXPECT_GT(tx, cw / 4);

    ClickBoxButton(m_x, box, false);
    Eventually([&] { return !Shows("提示"); });
    EXPECT_FALSE(Shows("提示"));
    EXPECT_FALSE(Shows("添加新帐号"));
    EXPECT_FALSE(run.EndsWithin(300)) << "the window stays";
    shot = m_x.CapturePainted(window, cw, ch, "app-first-run-answered-no");
    EXPECT_TRUE(ShowsLabel(shot, cw, ch, "Tavrin", false));
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(std::filesystem::exists(Folder() / "accounts" / "demo@546028B5E7D0C5D3C3BBA729"));
}

// The program's toolbar layout in its registry file as a damaged one holds
// it: a summary for a screen 1 wide and -1 high, and a bar whose docked
// rectangle spans the whole integer range.
std::string DamagedLayoutRegistry()
{
    namespace registry = tavrin::win::registry;
    registry::Key root;
    registry::Key& app = root.AddSubkey("Software").AddSubkey("Tavrin").AddSubkey("Tavrin");
    auto set = [](registry::Key& key, const char* name, int32_t value) {
        std::string data(4, '\0');
        std::memcpy(data.data(), &value, 4);
        key.values.push_back({name, REG_DWORD, data});
    };
    registry::Key& summary = app.AddSubkey("TavrinCommandBars-Summary");
    set(summary, "Bars", 1);
    set(summary, "ScreenCX", 1);
    set(summary, "ScreenCY", -1);
    registry::Key& bar = app.AddSubkey("TavrinCommandBars-Bar0");
    set(bar, "BarID", 128);
    set(bar, "MRUDockLeftPos", 2147483647);
    set(bar, "MRUDockRightPos", -2147483647 - 1);
    return registry::Serialize(root);
}

// Damaged saved files on the real program, in one start: an account file
// cut inside its password, a config.xml cut short, a toolbar layout whose
// numbers overflow any arithmetic and a search history with a NUL inside;
// beside them a readable account whose class has a message store with a NUL
// a third in, a notes count file of bytes and a huge number, and a folder
// where the photos' count file goes.
// The program starts, says in one box which account could not be loaded and
// which files were damaged, with the copies kept (and asks no first-run
// question, since the account's folder is there), keeps a copy of each
// damaged file, tells the damaged store found later in a box too, never
// writes over the account file or the history, writes back the settings it
// knows only, lays out its bars by default and no sanitizer reports. The class's log
// names the damaged store and what was read of it; the update after start
// keeps those messages. A count file is only the store's count kept for the
// next start: a damaged one is counted again from its store.
TEST_F(FirstRun, DamagedFilesAreKeptAndTheUserIsTold)
{
    const std::string account =
        "<account>\n\t<global>\n\t\t<provider>5460(电信用户)</provider>\n\t\t<user_name>cut</user_name>\n"
        "\t\t<password>1234";
    // What is read of it holds: the simulator as the proxy, the status log
    // under a short tree, and only the messages updated after start.
    const std::string config = "<config>\n\t<proxy>\n\t\t<host>127.0.0.1</host>\n\t\t<port>" + m_sim.ProxyPort() +
                               "</port>\n\t</proxy>\n\t<zq\x8a\x13 a=\"\x01\xff\">garbage</zq\x8a\x13>\n\t<placement>\n\t\t<pane_1_1_h>120</pane_1_1_h>\n\t</placement>\n"
                               "\t<misc>\n\t\t<cur_visible>1</cur_visible>\n\t</misc>\n\t<update>\n"
                               "\t\t<period>0</period>\n\t\t<picture>0</picture>\n\t\t<contact>0</contact>\n"
                               "\t\t<private_message>0</private_message>\n\t\t<other_info>0</other_info>\n"
                               "\t\t<new_info_popup>0</new_info_popup>\n\t</update>\n\t<app_upd";
    static const char kSearch[] = "<search>\n\t<text>\n\t\t<item>ab\0cd</item>\n";
    const std::string search(kSearch, sizeof kSearch - 1);
    m_folder.Write("accounts/cut@5460/tavrin.xml", account);
    m_folder.Write("config.xml", config);
    m_folder.Write("search.xml", search);
    m_folder.Write("cfg/tavrin/registry", DamagedLayoutRegistry());

    ASSERT_TRUE(PrepareAccount(Folder(), "keep", "demo", "完好帐号"));
    const std::filesystem::path classFolder = Folder() / "accounts" / "keep" / "20001";
    // Twenty messages, a NUL after the seventh (主题20 down to 主题14).
    std::string messages = MessagesXml(20);
    size_t cut = 0;
    for (int i = 0; i < 7; ++i)
        cut = messages.find("</item>\n", cut) + 8;
    messages.insert(cut, 1, '\0');
    m_folder.Write("accounts/keep/20001/message.xml", messages);
    const std::string notes = "<private>\n\t<item custo_id=\"2\" id=\"9002\" read=\"0\">\n\t\t<title>纸条2</title>\n"
                              "\t\t<time>2006-06-02</time>\n\t\t<real_name>刘洋</real_name>\n\t</item>\n"
                              "\t<item custo_id=\"1\" id=\"9001\" read=\"1\">\n\t\t<title>纸条1</title>\n"
                              "\t\t<time>2006-06-01</time>\n\t\t<real_name>刘洋</real_name>\n\t</item>\n</private>\n";
    m_folder.Write("accounts/keep/20001/private.xml", notes);
    static const char kCount[] = "unread 1\n\0\xff\xfe 1 2\n99999999999999999999999\nend\n";
    m_folder.Write("accounts/keep/20001/private.xml.unread", std::string(kCount, sizeof kCount - 1));
    m_folder.Write("accounts/keep/20001/picture.xml", "<picture>\n</picture>\n");
    std::filesystem::remove(classFolder / "picture.xml.unread");
    std::filesystem::create_directory(classFolder / "picture.xml.unread");
    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder, {}, {"LANG=en_US.UTF-8", "LC_ALL=", "LC_MESSAGES="}));
    const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
    ASSERT_NE(window, 0u) << run.Output();
    const unsigned long box = WaitFor(run, "错误");
    ASSERT_NE(box, 0u) << run.Output();
    // Once the box shows, nothing covers it: the splash went before it came.
    ASSERT_TRUE(Eventually([&] { return m_x.IsShown(box); }));
    int bx = 0, by = 0, bw = 0, bh = 0;
    ASSERT_TRUE(m_x.Geometry(box, bx, by, bw, bh));
    EXPECT_TRUE(m_x.ShowsAt(box, bw / 2, bh / 2)) << "the box is not under the splash";
    m_x.CapturePainted(box, bw, bh, "app-damaged-files-told");
    // One box: the account that could not be loaded and the settings file,
    // each with its kept copy, by the names the file system gives them.
    const std::string folder = Folder().string();
    const std::string told = run.Output();
    for (const std::string& part :
         {folder + "/accounts/cut@5460/tavrin.xml" + tavrin::GbkToUtf8("已损坏, 原文件另存为") + folder +
              "/accounts/cut@5460/tavrin.xml.damaged",
          tavrin::GbkToUtf8("设置文件") + folder + "/config.xml" + tavrin::GbkToUtf8("已损坏, 原文件另存为") + folder +
              "/config.xml.damaged",
          tavrin::GbkToUtf8("文件 > 选项"),
          tavrin::GbkToUtf8("搜索记录文件") + folder + "/search.xml" + tavrin::GbkToUtf8("已损坏")})
        EXPECT_NE(told.find(part), std::string::npos) << part << " in " << told;
    EXPECT_EQ(told.find("\\config.xml"), std::string::npos) << "no Windows-style path";
    m_x.Close(box);
    Eventually([&] { return !Shows("错误"); });
    // The damaged store is found by the update after start and told as it
    // is found: in a box of its own unless it was found before the first.
    const std::string boxHead = tavrin::GbkToUtf8("以下文件已损坏或无法读取:");
    const std::string storeTold = tavrin::GbkToUtf8("班级“高三(2)班”的留言文件") + folder +
                                  "/accounts/keep/20001/message.xml" + tavrin::GbkToUtf8("已损坏, 只读出7项; 原文件另存为") +
                                  folder + "/accounts/keep/20001/message.xml.damaged";
    ASSERT_TRUE(Eventually([&] { return run.Output().find(storeTold) != std::string::npos; }, 30)) << run.Output();
    EXPECT_NE(run.Output().find(tavrin::GbkToUtf8("班级 > 读取 > 留言 > 所有留言")), std::string::npos)
        << "what brings the rest back";
    auto boxesTold = [&] {
        const std::string out = run.Output();
        int count = 0;
        for (size_t at = out.find(boxHead); at != std::string::npos; at = out.find(boxHead, at + 1))
            ++count;
        return count;
    };
    if (boxesTold() == 2) {
        const unsigned long storeBox = WaitFor(run, "错误");
        ASSERT_NE(storeBox, 0u) << run.Output();
        ASSERT_TRUE(Eventually([&] { return m_x.IsShown(storeBox); }));
        m_x.CapturePainted(storeBox, bw, bh, "app-damaged-store-box");
        m_x.Close(storeBox);
        Eventually([&] { return !Shows("错误"); });
    }
    EXPECT_FALSE(run.EndsWithin(500)) << "no other question follows";
    EXPECT_FALSE(Shows("提示")) << "the account's folder is there: no first-run question";
    EXPECT_FALSE(Shows("错误")) << "each file told once";
    EXPECT_EQ(boxesTold(), told.find(storeTold) != std::string::npos ? 1 : 2);
    EXPECT_EQ(FileText(Folder() / "accounts" / "cut@5460" / "tavrin.xml.damaged"), account);
    EXPECT_EQ(FileText(Folder() / "config.xml.damaged"), config);

    // The damaged store is read by the update after start; its class's
    // status log says so. A click while the splash shows only ends it.
    ASSERT_TRUE(WaitForSplashGone(window));
    int cx = 0, cy = 0;
    ASSERT_TRUE(Eventually([&] {
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        return ShowsLabel(shot, cw, ch, "高三(2)班", false, &cx, &cy) ||
               ShowsLabel(shot, cw, ch, "高三(2)班", true, &cx, &cy);
    })) << "the readable account's class in the tree";
    m_x.Click(window, cx + 10, cy + 6);
    EXPECT_TRUE(Eventually([&] {
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        return ShowsTextIn(shot, cw, ch, "[留言]message.xml已损坏, 读出7项", false);
    })) << run.Output();
    EXPECT_TRUE(Eventually([&] {
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        return ShowsTextIn(shot, cw, ch, "[留言]更新完成.", false);
    })) << run.Output();
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, "app-damaged-store-told");
    EXPECT_EQ(FileText(classFolder / "message.xml.damaged"), messages) << "kept before the update wrote the store";

    EXPECT_EQ(CloseWhenIdle(run, window), 0) << run.Output();
    const std::string stored = FileText(classFolder / "message.xml");
    for (const char* title : {"主题20", "主题14"})
        EXPECT_NE(stored.find(title), std::string::npos) << title << " was read and is kept";
    EXPECT_EQ(stored.find("主题13"), std::string::npos) << "what came after the damage is in the copy only";
    EXPECT_EQ(FileText(classFolder / "message.xml.damaged"), messages);
    EXPECT_EQ(FileText(classFolder / "private.xml"), notes);
    const std::string count = FileText(classFolder / "private.xml.unread");
    EXPECT_EQ(count.rfind("unread 1\n", 0), 0u) << count;
    EXPECT_EQ(count.substr(count.size() - 7), "\n1\nend\n") << "counted again from the notes: " << count;
    EXPECT_TRUE(std::filesystem::is_directory(classFolder / "picture.xml.unread")) << "a folder is left alone";
    EXPECT_EQ(FileText(Folder() / "accounts" / "cut@5460" / "tavrin.xml"), account) << "never written over";
    EXPECT_EQ(FileText(Folder() / "config.xml.damaged"), config);
    EXPECT_NE(FileText(Folder() / "config.xml").find("127.0.0.1"), std::string::npos) << "what was read is kept";
    for (const char* junk : {"zq", "garbage"})
        EXPECT_EQ(FileText(Folder() / "config.xml").find(junk), std::string::npos) << "no made-up element written back";
    EXPECT_NE(FileText(Folder() / "config.xml").find("<stable_only>0</stable_only>"), std::string::npos)
        << "a setting the damage took is written with its default";
    EXPECT_EQ(FileText(Folder() / "search.xml"), search) << "a history that cannot be read is never written over";
    // The default layout in place of the damaged one: the menu bar first.
    EXPECT_EQ(m_folder.RegistryInt("TavrinCommandBars-Bar0", "BarID"), 1);
    EXPECT_EQ(m_folder.RegistryInt("TavrinCommandBars-Summary", "Bars"), 3);
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

TEST_F(FirstRun, YesAddsTheAccountAndARestartShowsItsClasses)
{
    const std::string folderName = "demo@546028B5E7D0C5D3C3BBA729";
    {
        ProgramRun run;
        unsigned long box = 0;
        const unsigned long window = StartAsked(run, "en_US.UTF-8", &box);
        ASSERT_NE(window, 0u) << run.Output();
        ClickBoxButton(m_x, box, true);
        const unsigned long dlg = WaitFor(run, "添加新帐号");
        ASSERT_NE(dlg, 0u) << run.Output();
        int dw = 0, dh = 0;
        std::vector<unsigned> shot = m_x.CapturePainted(dlg, dw, dh, "app-first-run-add-account");
        EXPECT_TRUE(ShowsDialogText(shot, dw, dh, "ChinaRen(Sohu用户)")) << "selected first";
        EXPECT_FALSE(ShowsDialogText(shot, dw, dh, "127.0.0.1")) << "no proxy yet";

        // The keyboard: the provider list has the focus; the fields follow in tab order.
        FillAddDialog("demo", "demo");
        shot = m_x.CapturePainted(dlg, dw, dh, "app-first-run-add-account-filled");
        EXPECT_TRUE(ShowsDialogText(shot, dw, dh, "5460(电信用户)"));
        EXPECT_TRUE(ShowsDialogText(shot, dw, dh, "demo"));
        EXPECT_TRUE(ShowsDialogText(shot, dw, dh, m_sim.ProxyHost().c_str()));
        m_x.Key("Return");

        // Signed in and the classes read through the proxy just typed.
        Eventually([&] { return m_sim.Count("/gy5460/jsp/class/class.jsp") >= 2; }, 20);
        EXPECT_GE(m_sim.Count("/gy5460/jsp/login/login.jsp"), 1u);
        EXPECT_GE(m_sim.Count("/gy5460/jsp/class/class.jsp"), 2u);
        EXPECT_EQ(m_folder.ConfigValue("host"), m_sim.ProxyHost());
        EXPECT_EQ(m_folder.ConfigValue("port"), m_sim.ProxyPort());
        EXPECT_NE(m_folder.ConfigValue("username"), "(none)");
        EXPECT_NE(m_folder.ConfigValue("password"), "(none)");
        EXPECT_TRUE(ShowsAccount(window, "app-first-run-account-added"));

        EXPECT_EQ(CloseWhenIdle(run, window), 0) << run.Output();
        EXPECT_FALSE(run.SanitizerReported()) << run.Output();
    }
    const std::filesystem::path accountFile = Folder() / "accounts" / folderName / "tavrin.xml";
    ASSERT_TRUE(std::filesystem::exists(accountFile));
    const std::string file = FileText(accountFile);
    EXPECT_NE(file.find("<custo_name>demo@5460(电信用户)</custo_name>"), std::string::npos) << file;
    // The classes' display names as stored.
    std::vector<std::string> classes;
    for (size_t at = file.find("<class"); at != std::string::npos; at = file.find("<class", at + 1)) {
        const size_t name = file.find("<custo_name>", at);
        if (name == std::string::npos)
            break;
        const size_t end = file.find("</custo_name>", name);
        classes.push_back(file.substr(name + 12, end - name - 12));
    }
    ASSERT_EQ(classes.size(), 2u) << file;

    // Started again: nothing is asked, the tree shows the account and its classes.
    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder, {}, {"LANG=en_US.UTF-8", "LC_ALL=", "LC_MESSAGES="}));
    const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(WaitForSplashGone(window));
    int cw = 0, ch = 0;
    const std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch, "app-first-run-restarted");
    EXPECT_FALSE(Shows("提示"));
    int ax = 0, ay = 0;
    // Bold where the first run's timed pass left unread data.
    EXPECT_TRUE(ShowsLabel(shot, cw, ch, "demo@5460(电信用户)", false, &ax, &ay) ||
                ShowsLabel(shot, cw, ch, "demo@5460(电信用户)", true, &ax, &ay));
    for (const std::string& name : classes) {
        int x = 0, y = 0;
        EXPECT_TRUE(ShowsLabel(shot, cw, ch, name.c_str(), false, &x, &y) ||
                    ShowsLabel(shot, cw, ch, name.c_str(), true, &x, &y))
            << name;
        EXPECT_GT(x, ax) << "under the account";
        EXPECT_GT(y, ay);
    }
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
}

// The first run continued: the tree shows both classes as soon as the class
// list is read, and the first timed pass a second later reads the newest
// messages, photo details, visit information, newest notes and class
// information of both classes; the lists fill with nothing more done.
TEST_F(FirstRun, TheFirstTimedPassReadsBothClasses)
{
    ProgramRun run;
    const unsigned long window = StartAndAddDemo(run);
    ASSERT_NE(window, 0u) << run.Output();

    int cw = 0, ch = 0;
    int ax = 0, ay = 0, bx = 0, by = 0;
    bool both = false;
    // Plain, or bold once the timed pass has read unread data: on a slow
    // machine that pass may end before the first look.
    auto shows = [&](const std::vector<unsigned>& shot, const char* name, int* x, int* y) {
        return ShowsLabel(shot, cw, ch, name, false, x, y) || ShowsLabel(shot, cw, ch, name, true, x, y);
    };
    for (int i = 0; i < 400 && !both; ++i) {
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        both = shows(shot, "高三(2)班", &ax, &ay) && shows(shot, "计算机系2002级", &bx, &by);
        if (!both)
            usleep(50000);
    }
    m_x.CapturePainted(window, cw, ch, "app-first-run-classes-listed");
    EXPECT_TRUE(both) << "both classes under the account";

    // Per class: the pages of the first timed pass, the class page twice
    // (the class list and the class information).
    auto asked = [&](const char* path, const char* classId) {
        size_t n = 0;
        for (const auto& request : m_sim.Requests(path))
            n += request.Field("classID") == classId;
        return n;
    };
    const std::pair<const char*, size_t> pages[] = {{"/gy5460/jsp/liuyan/liuyan.jsp", 1},
                                                    {"/gy5460/jsp/picture/picture.jsp", 1},
                                                    {"/gy5460/jsp/txlClass/visitCount.jsp", 1},
                                                    {"/gy5460/jsp/privacy/privacyDisplay.jsp", 1},
                                                    {"/gy5460/jsp/class/class.jsp", 2}};
    auto passDone = [&] {
        for (const char* classId : {"20001", "20002"})
            for (const auto& [path, count] : pages)
                if (asked(path, classId) < count)
                    return false;
        return true;
    };
    Eventually([&] { return passDone(); }, 30);
    for (const char* classId : {"20001", "20002"})
        for (const auto& [path, count] : pages)
            EXPECT_GE(asked(path, classId), count) << path << " " << classId;
    EXPECT_EQ(m_sim.Count("/gy5460/jsp/person/person.jsp"), 0u) << "visits only, no member data";

    // The messages of the first class show once it is chosen.
    m_x.Click(window, ax + 10, ay + 5);
    bool listed = false;
    for (int i = 0; i < 400 && !listed; ++i) {
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        listed = ListInk(shot, cw, ch) > 200;
        if (!listed)
            usleep(50000);
    }
    m_x.CapturePainted(window, cw, ch, "app-first-run-first-pass");
    EXPECT_TRUE(listed) << "the message list filled";
    EXPECT_EQ(CloseWhenIdle(run, window), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// The data files two copies on one folder would both write: every XML file
// below the folder, outside the user configuration, by its size and time.
std::map<std::string, std::string> DataFiles(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string relative = std::filesystem::relative(entry.path(), folder).string();
        if (relative.rfind("cfg", 0) == 0 || !entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        files[relative] = std::to_string(entry.file_size()) + " " +
                          std::to_string(entry.last_write_time().time_since_epoch().count());
    }
    return files;
}

// What the user added outlives a crash: the account added through the
// first-run question, killed as soon as the tree shows its classes, is there
// with them after a restart. A second copy on the same folder (key 32 off,
// as it comes) only brings the running one forward and ends, writing nothing.
TEST_F(FirstRun, AnAddedAccountOutlivesAKillAndASecondCopyOnlyBringsTheFirstForward)
{
    // No timed pass: the running copy stays idle while the second one starts.
    m_folder.WriteConfig({{"update", "after_startup", "0"}, {"app_update", "startup", "0"}});
    const char* classNames[] = {"高三(2)班", "计算机系2002级"};
    auto showsClasses = [&](unsigned long window, const std::string& shotName) {
        int ax = 0, ay = 0;
        bool all = false;
        for (int i = 0; i < 400 && !all; ++i) {
            int cw = 0, ch = 0;
            const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
            all = ShowsLabel(shot, cw, ch, "demo@5460(电信用户)", false, &ax, &ay);
            for (const char* name : classNames) {
                int x = 0, y = 0;
                all = all && ShowsLabel(shot, cw, ch, name, false, &x, &y) && x > ax && y > ay;
            }
            if (!all)
                usleep(50000);
        }
        int cw = 0, ch = 0;
        m_x.CapturePainted(window, cw, ch, shotName);
        return all;
    };
    {
        ProgramRun run;
        const unsigned long window = StartAndAddDemo(run);
        ASSERT_NE(window, 0u) << run.Output();
        EXPECT_TRUE(showsClasses(window, "app-first-run-crash-classes-shown"));
        ::kill(run.Pid(), SIGKILL);
        EXPECT_EQ(run.Wait(), -1);
    }
    const std::string file = FileText(Folder() / "accounts" / "demo@546028B5E7D0C5D3C3BBA729" / "tavrin.xml");
    EXPECT_NE(file.find("<user_name>demo</user_name>"), std::string::npos) << file;
    EXPECT_NE(file.find("<class id=\"20001\">"), std::string::npos) << file;
    EXPECT_NE(file.find("<class id=\"20002\">"), std::string::npos) << file;

    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder, {}, {"LANG=en_US.UTF-8", "LC_ALL=", "LC_MESSAGES="}));
    const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(WaitForSplashGone(window));
    EXPECT_FALSE(Shows("提示")) << "no first-run question: the account is there";
    EXPECT_TRUE(showsClasses(window, "app-first-run-crash-restarted"));

    m_x.Iconify(window);
    ASSERT_TRUE(m_x.WaitForWmState(window, 3));
    const auto before = DataFiles(Folder());
    ProgramRun second;
    ASSERT_TRUE(second.Start(m_folder, {}, {"LANG=en_US.UTF-8", "LC_ALL=", "LC_MESSAGES="}));
    EXPECT_EQ(second.Wait(), 0) << second.Output();
    EXPECT_TRUE(m_x.WaitForWmState(window, 1)) << "the first copy is brought forward";
    EXPECT_EQ(m_x.FindWindows("Tavrin").size(), 1u);
    EXPECT_EQ(DataFiles(Folder()), before);
    EXPECT_FALSE(second.SanitizerReported()) << second.Output();

    EXPECT_EQ(CloseWhenIdle(run, window), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// A guarded account: an account file written by the model with protection on
// and an access password, and one class under it.
class GuardedAccount : public FirstRun {
protected:
    void SetUp() override
    {
        FirstRun::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(PrepareAccount(Folder(), "guard", "demo", "守护帐号", "key9"));
    }

    // Starts the program and waits for the tree without the splash.
    unsigned long Start(ProgramRun& run)
    {
        if (!run.Start(m_folder, {}, {"LANG=en_US.UTF-8", "LC_ALL=", "LC_MESSAGES="}))
            return 0;
        const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
        if (window && !WaitForSplashGone(window))
            return 0;
        return window;
    }
    // Where a tree label is in the frame; false when it does not show.
    bool Locate(unsigned long window, const char* label, int& x, int& y, const std::string& name = "")
    {
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch, name);
        return ShowsLabel(shot, cw, ch, label, false, &x, &y);
    }
    // The access dialog, when one comes within the time.
    unsigned long WaitForAccess(ProgramRun& run, int timeoutMs = 10000)
    {
        return WaitFor(run, "请输入访问密码", timeoutMs);
    }
    void WaitGone(const char* title)
    {
        Eventually([&] { return !Shows(title); });
    }
    void RightClick(unsigned long window, int x, int y)
    {
        m_x.Click(window, x, y, 3);
    }
};

TEST_F(GuardedAccount, StartsCollapsedAndOpensOnlyWithItsAccessPassword)
{
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    int ax = 0, ay = 0, x = 0, y = 0;
    ASSERT_TRUE(Locate(window, "守护帐号", ax, ay, "app-guarded-collapsed"));
    EXPECT_FALSE(Locate(window, "高三(2)班", x, y)) << "collapsed";
    EXPECT_FALSE(Shows("提示")) << "an account exists: nothing is asked";
    // The expand button sits left of the face icon, level with the label.
    const int buttonX = ax - 31, buttonY = ay + 5;

    struct Attempt {
        const char* what;
        const char* typed;
        const char* key;
    };
    for (const Attempt& a : {Attempt{"cancel", "key9", "Escape"}, Attempt{"wrong", "key8", "Return"}}) {
        SCOPED_TRACE(a.what);
        m_x.Click(window, buttonX, buttonY);
        const unsigned long access = WaitForAccess(run);
        ASSERT_NE(access, 0u) << run.Output();
        // The cursor is in the password field: typing shows there masked.
        TypeKeys(m_x, a.typed);
        int dw = 0, dh = 0;
        std::vector<unsigned> shot;
        Eventually(
            [&] {
                shot = m_x.CapturePainted(access, dw, dh);
                return ShowsDialogText(shot, dw, dh, "****");
            },
            10);
        m_x.Capture(access, dw, dh, std::string("app-guarded-asked-") + a.what);
        EXPECT_TRUE(ShowsDialogText(shot, dw, dh, "5460(电信用户)"));
        EXPECT_TRUE(ShowsDialogText(shot, dw, dh, "demo"));
        EXPECT_TRUE(ShowsDialogText(shot, dw, dh, "****"));
        m_x.Key(a.key);
        WaitGone("请输入访问密码");
        EXPECT_FALSE(Shows("请输入访问密码"));
        EXPECT_FALSE(Shows("错误")) << "no message";
        EXPECT_FALSE(Locate(window, "高三(2)班", x, y, std::string("app-guarded-still-shut-") + a.what));
    }

    // The right text opens it for the rest of the run.
    m_x.Click(window, buttonX, buttonY);
    const unsigned long access = WaitForAccess(run);
    ASSERT_NE(access, 0u);
    TypeKeys(m_x, "key9");
    m_x.Key("Return");
    WaitGone("请输入访问密码");
    int cx = 0, cy = 0;
    Eventually([&] { return Locate(window, "高三(2)班", cx, cy); });
    ASSERT_TRUE(Locate(window, "高三(2)班", cx, cy, "app-guarded-opened")) << "expanded";
    // Its context menu no longer asks.
    int cw = 0, ch = 0;
    const std::vector<unsigned> plain = m_x.CapturePainted(window, cw, ch);
    RightClick(window, ax + 10, ay + 5);
    EXPECT_EQ(WaitForAccess(run, 1500), 0u);
    EXPECT_FALSE(WaitForMenuBeside(m_x, window, plain, ax + 10, ay + 5, "app-guarded-account-menu").empty())
        << "the account menu";
    m_x.Key("Escape");
    Eventually(
        [&] {
            const std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch);
            return !MenuShownBeside(plain, shot, cw, ch, ax + 10, ay + 5);
        },
        10);
    // A class item under it: the class menu, without asking.
    RightClick(window, cx + 10, cy + 5);
    EXPECT_EQ(WaitForAccess(run, 1500), 0u);
    EXPECT_FALSE(WaitForMenuBeside(m_x, window, plain, cx + 10, cy + 5, "app-guarded-class-menu").empty())
        << "the class menu";
    m_x.Key("Escape");
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
}

// Under a Chinese locale: a user name with "/" is refused by the dialog, the
// folder keeps the provider type name, and the account menu's "添加新帐号"
// refuses the same account again.
TEST_F(FirstRun, RefusalsAndTheFolderNameUnderAChineseLocale)
{
    ProgramRun run;
    unsigned long box = 0;
    const unsigned long window = StartAsked(run, "zh_CN.UTF-8", &box);
    ASSERT_NE(window, 0u) << run.Output();
    EXPECT_EQ(DialogTreatment(m_x, box, window), "") << "the question";
    ClickBoxButton(m_x, box, true);
    const unsigned long dlg = WaitFor(run, "添加新帐号");
    ASSERT_NE(dlg, 0u) << run.Output();
    EXPECT_EQ(DialogTreatment(m_x, dlg, window), "") << "the add-account dialog";
    FillAddDialog("a/b", "demo");
    m_x.Key("Return");
    // The refusal comes over the dialog, which stays. Boxes are told apart
    // by window and counted only while shown: a closed box stands unmapped
    // a moment before it is destroyed.
    const std::string title = tavrin::GbkToUtf8("添加新帐号");
    const auto boxesOver = [&] {
        std::vector<unsigned long> boxes;
        for (unsigned long w : m_x.FindWindows(title))
            if (w != dlg && m_x.IsShown(w))
                boxes.push_back(w);
        return boxes;
    };
    std::vector<unsigned long> refusals;
    Eventually([&] {
        refusals = boxesOver();
        return !refusals.empty();
    });
    ASSERT_EQ(refusals.size(), 1u) << "one box over the dialog";
    const unsigned long slashBox = refusals[0];
    {
        int bw = 0, bh = 0;
        m_x.CapturePainted(slashBox, bw, bh, "app-add-account-slash-refused");
    }
    // The key goes to the box only once it has the focus; before, the
    // dialog under it would take it.
    ASSERT_TRUE(m_x.WaitForFocus(slashBox));
    m_x.Key("Return");
    ASSERT_TRUE(Eventually([&] { return !m_x.IsShown(slashBox); }, 10)) << "the box closes";
    EXPECT_TRUE(boxesOver().empty()) << "no box comes again";
    EXPECT_TRUE(m_x.IsShown(dlg));
    // Back in the user name, whole text selected: a new name replaces it.
    TypeKeys(m_x, "demo");
    int dw = 0, dh = 0;
    std::vector<unsigned> shot;
    Eventually(
        [&] {
            shot = m_x.CapturePainted(dlg, dw, dh);
            return ShowsDialogText(shot, dw, dh, "demo");
        },
        10);
    m_x.Capture(dlg, dw, dh, "app-add-account-slash-corrected");
    EXPECT_FALSE(ShowsDialogText(shot, dw, dh, "a/b"));
    m_x.Key("Return");
    Eventually([&] { return !Shows("添加新帐号"); });
    EXPECT_FALSE(Shows("添加新帐号"));
    int ax = 0, ay = 0, cw = 0, ch = 0;
    ASSERT_TRUE(ShowsAccount(window, "app-add-account-chinese", &ax, &ay));

    // The same account again, from the account's menu.
    Eventually([&] { return m_sim.Count("/gy5460/jsp/class/class.jsp") >= 2; }, 20);
    const std::vector<unsigned> plain = m_x.CapturePainted(window, cw, ch);
    m_x.Click(window, ax + 10, ay + 5, 3);
    // The popup is a command-bar popup in the look of the bars: seen by the
    // pixels it changes beside the click.
    std::vector<unsigned> menu = WaitForMenuBeside(m_x, window, plain, ax + 10, ay + 5);
    ASSERT_FALSE(menu.empty()) << "the account's menu";
    ASSERT_TRUE(HighlightFirstItem(m_x, window, menu, ax + 10, ay + 5)) << "the menu took the key";
    m_x.Key("Return");
    const unsigned long again = WaitFor(run, "添加新帐号");
    ASSERT_NE(again, 0u);
    for (int i = 0; i < 3; ++i)
        m_x.Key("Down");
    m_x.Key("Tab");
    TypeKeys(m_x, "demo");
    m_x.Key("Tab");
    TypeKeys(m_x, "other");
    m_x.Key("Return");
    // The dialog closes and the refusal shows alone under the same title.
    unsigned long refusal = 0;
    for (int i = 0; i < 200 && !refusal; ++i) {
        const auto windows = m_x.FindWindows(title);
        if (windows.size() == 1 && windows[0] != again && m_x.IsShown(windows[0]))
            refusal = windows[0];
        else
            usleep(50000);
    }
    ASSERT_NE(refusal, 0u);
    int bw = 0, bh = 0;
    m_x.CapturePainted(refusal, bw, bh, "app-add-account-duplicate");
    m_x.Key("Return");
    Eventually([&] { return !Shows("添加新帐号"); });

    // An account whose password the site refuses: it is added without
    // classes, and the refusal is shown once in a box of its own.
    m_sim.Edit([](tavrin::sim::Scenario& s) {
        tavrin::sim::User u;
        u.name = "li";
        u.password = "pw";
        s.users.push_back(u);
    });
    m_x.Click(window, ax + 10, ay + 5, 3);
    menu = WaitForMenuBeside(m_x, window, plain, ax + 10, ay + 5);
    ASSERT_FALSE(menu.empty()) << "the account's menu";
    ASSERT_TRUE(HighlightFirstItem(m_x, window, menu, ax + 10, ay + 5)) << "the menu took the key";
    m_x.Key("Return");
    ASSERT_NE(WaitFor(run, "添加新帐号"), 0u);
    for (int i = 0; i < 3; ++i)
        m_x.Key("Down");
    m_x.Key("Tab");
    TypeKeys(m_x, "li");
    m_x.Key("Tab");
    TypeKeys(m_x, "wrong");
    m_x.Key("Return");
    const unsigned long failure = WaitFor(run, "错误");
    ASSERT_NE(failure, 0u) << run.Output();
    ASSERT_TRUE(m_x.WaitForFocus(failure));
    m_x.CapturePainted(failure, bw, bh, "app-add-account-wrong-password");
    EXPECT_EQ(m_x.FindWindows(tavrin::GbkToUtf8("错误")).size(), 1u) << "shown once";
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return !Shows("错误"); }));
    shot = m_x.CapturePainted(window, cw, ch, "app-add-account-wrong-password-added");
    EXPECT_TRUE(ShowsLabel(shot, cw, ch, "li@5460(电信用户)", false));

    EXPECT_EQ(CloseWhenIdle(run, window), 0) << run.Output();
    // The accounts' folders named with the provider type name; the proxy of the first OK.
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(Folder() / "accounts"))
        folders.push_back(entry.path().filename().string());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{tavrin::GbkToUtf8("demo@5460(电信用户)"),
                                                 tavrin::GbkToUtf8("li@5460(电信用户)")}));
    EXPECT_TRUE(std::filesystem::exists(Folder() / "accounts" / folders[0] / "tavrin.xml"));
    EXPECT_EQ(m_folder.ConfigValue("host"), m_sim.ProxyHost());
    EXPECT_FALSE(std::filesystem::exists(Folder() / "a"));
}

TEST_F(FirstRun, ACloseDuringAnUpdateAsksCancelKeepsRunningWithTheBarLayoutSavedOrTellsItCouldNotBe)
{
    // The new account's class list waits at the site until the test opens it.
    auto gate = std::make_shared<tavrin::sim::Gate>();
    m_sim.SetFault("", "/gy5460/jsp/class/class.jsp", tavrin::sim::Fault::StallAt(gate));
    ProgramRun run;
    const unsigned long window = StartAndAddDemo(run);
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(gate->WaitArrivals(1)) << run.Output();
    EXPECT_EQ(m_folder.RegistryInt("TavrinCommandBars-Summary", "Bars"), -1) << "nothing saved before the close";

    m_x.Close(window);
    const unsigned long warning = WaitFor(run, "警告");
    ASSERT_NE(warning, 0u) << run.Output();
    int ww = 0, wh = 0;
    m_x.CapturePainted(warning, ww, wh, "app-close-during-update"); // the desktop's own box
    ClickBoxButton(m_x, warning, false);
    EXPECT_FALSE(run.EndsWithin(1000)) << "Cancel keeps the program running";
    int gx = 0, gy = 0, gw = 0, gh = 0;
    EXPECT_TRUE(m_x.Geometry(window, gx, gy, gw, gh)) << "with its window";
    // The layout was saved all the same: the menu bar and both toolbars,
    // docked at the top in that order.
    EXPECT_EQ(m_folder.RegistryInt("TavrinCommandBars-Summary", "Bars"), 3);
    EXPECT_EQ(m_folder.RegistryInt("TavrinCommandBars-Bar0", "BarID"), 1);
    EXPECT_EQ(m_folder.RegistryInt("TavrinCommandBars-Bar1", "BarID"), 128);
    EXPECT_EQ(m_folder.RegistryInt("TavrinCommandBars-Bar2", "BarID"), 176);
    EXPECT_EQ(m_folder.RegistryInt("TavrinCommandBars-DockBar0", "Bar#1"), 1);

    // The disk gives out before the next close: the layout cannot be saved,
    // and the user is told before the question.
    const std::filesystem::path settings = Folder() / "cfg" / "tavrin";
    std::filesystem::remove_all(settings);
    m_folder.Write("cfg/tavrin", "");
    m_x.Close(window);
    const unsigned long unsaved = WaitFor(run, "错误");
    ASSERT_NE(unsaved, 0u) << run.Output();
    m_x.CapturePainted(unsaved, ww, wh, "app-close-layout-unsaved");
    EXPECT_NE(run.Output().find(tavrin::GbkToUtf8("无法保存工具栏布局到") + (settings / "registry").string()),
              std::string::npos)
        << run.Output();
    ASSERT_TRUE(m_x.WaitForFocus(unsaved));
    m_x.Key("Return");

    // Asked again, OK ends the program cleanly while the update still waits.
    const unsigned long again = WaitFor(run, "警告");
    ASSERT_NE(again, 0u) << run.Output();
    ClickBoxButton(m_x, again, true);
    gate->Open();
    EXPECT_EQ(run.Wait(60000), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

} // namespace
