// scripts/demo end to end with the test build's program and simulator (no
// release build): the program starts against the simulator in a demo folder
// of its own, both demo accounts list their classes, and closing the
// program ends the script cleanly with the simulator gone; a second start
// goes on where the sites stopped.
#include "platform/base/CodePage.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/sim/Fetch.h"
#include "tests/sim/Showcase.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavrin::test;

namespace {

#ifdef TAVRIN_SIM_RUNNER
const char kSimulator[] = TAVRIN_SIM_RUNNER;
#else
const char kSimulator[] = "";
#endif

// The processes whose command line names the folder (the simulator is
// started with it).
std::vector<pid_t> ProcessesNaming(const std::string& folder)
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string line = TempDir::Read(entry.path() / "cmdline");
        if (line.find(folder) != std::string::npos && ::getpid() != std::atoi(name.c_str()))
            found.push_back(std::atoi(name.c_str()));
    }
    return found;
}

class DemoScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        if (BuiltProgram().empty() || !*kSimulator)
            GTEST_SKIP() << "the program or the simulator is not built";
        ASSERT_TRUE(m_x.IsOpen());
    }
    void TearDown() override { EndScript(); }
    // Ends a demo that is still running, the program and the simulator with
    // it: a run left behind keeps its windows on the screen, and the next
    // test there would find them.
    void EndScript()
    {
        if (m_script <= 0)
            return;
        ::kill(m_script, SIGTERM);
        if (WaitForScript(5000) < 0) {
            ::kill(-m_script, SIGKILL);
            ::waitpid(m_script, nullptr, 0);
        }
        ::kill(-m_script, SIGKILL);
        m_script = -1;
    }
    // Runs the simulator alone on the demo folder's sites, as the demo
    // does, and posts a message to the first 5460 class as the demo user.
    void PostWhileTheDemoIsDown(const std::string& title)
    {
        const std::string log = (m_dir.Path() / "alone.log").string();
        const std::string state = Folder() + "/sites";
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::execl(kSimulator, kSimulator, "--state", state.c_str(), "--tick", "0", "0", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const int port = PortIn(log);
        if (port) {
            const std::string site = "http://www.5460.net/gy5460/jsp/";
            const tavrin::sim::Fetched signedIn =
                tavrin::sim::Fetch(port, "POST", site + "login/login.jsp", "username=demo&passwd=demo",
                                   {"Content-Type: application/x-www-form-urlencoded"});
            std::string cookie = "Cookie: ";
            for (const auto& [key, value] : signedIn.headers)
                if (tavrin::sim::ToLower(key) == "set-cookie")
                    cookie += value.substr(0, value.find(';')) + "; ";
            EXPECT_EQ(tavrin::sim::Fetch(port, "POST", site + "liuyan/input.jsp",
                                         "classID=20001&Subject=" + tavrin::sim::UrlEncode(title) + "&Info=x",
                                         {cookie, "Content-Type: application/x-www-form-urlencoded"})
                          .status,
                      200);
        }
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_NE(port, 0) << TempDir::Read(log);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << TempDir::Read(log);
    }
    // Starts the script; its output goes to a file of the temp folder.
    void Start(const char* tick = "2")
    {
        EndScript();
        m_script = ::fork();
        ASSERT_GE(m_script, 0);
        // The script, the program and the simulator in a group of their own,
        // so that what is left of a run can be ended at once.
        ::setpgid(m_script, m_script);
        if (m_script == 0) {
            ::setpgid(0, 0);
            const int fd = ::open(Log().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::setenv("TAVRIN_DEMO_PROGRAM", BuiltProgram().c_str(), 1);
            ::setenv("TAVRIN_DEMO_SIM", kSimulator, 1);
            ::setenv("TAVRIN_DEMO_FOLDER", Folder().c_str(), 1);
            // Messages arrive while the program reads the sites.
            ::setenv("TAVRIN_DEMO_TICK", tick, 1);
            const std::string script = std::string(TAVRIN_SOURCE_DIR) + "/scripts/demo";
            ::execl("/bin/bash", "bash", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    // The script's exit status, or -1 when it did not end in time.
    int WaitForScript(int timeoutMs)
    {
        for (int waited = 0; waited < timeoutMs; waited += 50) {
            int status = 0;
            if (::waitpid(m_script, &status, WNOHANG) == m_script) {
                m_script = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(50000);
        }
        return -1;
    }
    std::string Folder() const { return (m_dir.Path() / "demo folder").string(); }
    // The port a simulator's log names, once it does; 0 when not in time.
    static int PortIn(const std::string& logFile)
    {
        const std::regex port("127\\.0\\.0\\.1:([0-9]+)");
        for (int i = 0; i < 1200; ++i) {
            const std::string log = TempDir::Read(logFile);
            std::smatch m;
            if (std::regex_search(log, m, port))
                return std::atoi(m[1].str().c_str());
            usleep(50000);
        }
        return 0;
    }
    // The stored messages of the demo's first 5460 class, id to title and
    // read mark, in file order.
    struct Stored {
        std::string id, title;
        bool read = false;
    };
    std::vector<Stored> StoredMessages()
    {
        const std::string xml =
            TempDir::Read(std::filesystem::path(Folder()) / "accounts" / "demo" / "20001" / "message.xml");
        std::vector<Stored> out;
        const std::regex item("<item ([^>]*)>\\s*<title>([^<]*)</title>");
        const std::regex id("id=\"([^\"]*)\""), read("read=\"1\"");
        for (std::sregex_iterator m(xml.begin(), xml.end(), item), end; m != end; ++m) {
            const std::string attributes = (*m)[1].str();
            std::smatch found;
            std::regex_search(attributes, found, id);
            out.push_back({found[1].str(), (*m)[2].str(), std::regex_search(attributes, read)});
        }
        return out;
    }
    // Closes the program and waits for the script's end. A timed update
    // still running asks "警告" first: it is answered OK, as the user who
    // closes means it (on a slow machine the minute's update often runs).
    void Stop(unsigned long window)
    {
        for (int attempt = 0; attempt < 40 && m_script > 0; ++attempt) {
            m_x.Close(window);
            if (const int status = WaitForScript(1000); status >= 0) {
                EXPECT_EQ(status, 0) << TempDir::Read(Log());
                return;
            }
            if (const unsigned long warning = m_x.WaitForWindow(tavrin::GbkToUtf8("警告"), 0, 2000))
                ClickBoxButton(m_x, warning, true);
        }
        ADD_FAILURE() << "the demo did not end";
    }
    std::string Log() const { return (m_dir.Path() / "demo.log").string(); }

    XSession m_x;
    TempDir m_dir;
    pid_t m_script = -1;
};

TEST_F(DemoScript, StartsTheProgramOnTheSimulatorAndStopsTheSimulatorAfter)
{
    // A folder the user has tried before: the script adds the proxy to the
    // settings kept there. No reading at the start keeps the test short.
    m_dir.Write("demo folder/config.xml",
                "<config>\n\t<update>\n\t\t<after_startup>0</after_startup>\n\t</update>\n</config>\n");
    Start();
    const unsigned long window = m_x.WaitForWindow("Tavrin", 0, 90000);
    ASSERT_NE(window, 0u) << TempDir::Read(Log());
    ASSERT_TRUE(WaitForSplashGone(m_x, window));
    EXPECT_FALSE(ProcessesNaming(Folder()).empty()) << "the simulator runs beside the program";
    // The proxy setting names the simulator's port.
    const std::string config = TempDir::Read(std::filesystem::path(Folder()) / "config.xml");
    EXPECT_NE(config.find("<host>127.0.0.1</host>"), std::string::npos) << config;
    EXPECT_NE(config.find("<after_startup>0</after_startup>"), std::string::npos) << config;

    const char* const classes[] = {"高三(2)班", "计算机系2002级", "初三(4)班", "物理系2001级"};
    bool all = false;
    int w = 0, h = 0;
    for (int i = 0; i < 400 && !all; ++i) {
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        all = true;
        for (const char* name : classes)
            all = all && ShowsLabel(shot, w, h, name, false);
        if (!all)
            usleep(50000);
    }
    m_x.CapturePainted(window, w, h, "app-demo-script-classes");
    EXPECT_TRUE(all) << "both accounts list their classes";

    m_x.Close(window);
    EXPECT_EQ(WaitForScript(60000), 0) << TempDir::Read(Log());
    EXPECT_TRUE(ProcessesNaming(Folder()).empty()) << "no simulator left behind";
}

// A restart goes on where the sites stopped: a message posted on the site
// while the demo was down and the second run's arrivals come with its first
// timed update and pop up, each with an id of its own, and what the user had
// read stays read.
TEST_F(DemoScript, ARestartGoesOnWhereTheSitesStopped)
{
    // Only the boards are read: at the start and every minute.
    m_dir.Write("demo folder/config.xml",
                "<config>\n\t<update>\n\t\t<after_startup>1</after_startup>\n\t\t<period>1</period>\n"
                "\t\t<picture>0</picture>\n\t\t<contact>0</contact>\n\t\t<private_message>0</private_message>\n"
                "\t\t<other_info>0</other_info>\n\t</update>\n</config>\n");
    const std::string popup = tavrin::GbkToUtf8("[高三(2)班]有") + "*";
    Start();
    unsigned long window = m_x.WaitForWindow("Tavrin", 0, 90000);
    ASSERT_NE(window, 0u) << TempDir::Read(Log());
    // The first pass reads the whole board, with the messages that arrived.
    ASSERT_NE(m_x.WaitForWindow(popup, 0, 120000), 0u) << TempDir::Read(Log());
    Stop(window);
    ASSERT_FALSE(HasFailure()) << "the first run ended";
    std::vector<Stored> first = StoredMessages();
    ASSERT_GE(first.size(), static_cast<size_t>(tavrin::sim::kShowcaseMessages));
    // The user has read them all.
    const std::filesystem::path file = std::filesystem::path(Folder()) / "accounts/demo/20001/message.xml";
    std::string xml = TempDir::Read(file);
    xml = std::regex_replace(xml, std::regex("read=\"0\""), "read=\"1\"");
    m_dir.Write("demo folder/accounts/demo/20001/message.xml", xml);

    // A message is posted on the site while the demo is down; at the second
    // start messages arrive every second.
    const std::string title = "同学聚会通知";
    PostWhileTheDemoIsDown(title);
    Start("1");
    window = m_x.WaitForWindow("Tavrin", 0, 90000);
    ASSERT_NE(window, 0u) << TempDir::Read(Log());
    EXPECT_NE(m_x.WaitForWindow(popup, 0, 120000), 0u) << "the new messages pop up";
    Stop(window);

    const std::vector<Stored> second = StoredMessages();
    std::map<std::string, Stored> byId;
    for (const Stored& s : second)
        EXPECT_TRUE(byId.emplace(s.id, s).second) << "id " << s.id << " stored twice";
    std::set<std::string> old;
    for (const Stored& s : first) {
        old.insert(s.id);
        ASSERT_TRUE(byId.count(s.id)) << s.id;
        EXPECT_EQ(byId[s.id].title, s.title) << s.id;
        EXPECT_TRUE(byId[s.id].read) << s.id;
    }
    // The new ones head the list, unread, with ids of their own: the posted
    // message among them.
    ASSERT_GT(second.size(), first.size());
    bool posted = false;
    for (size_t i = 0; i < second.size() - first.size(); ++i) {
        EXPECT_FALSE(second[i].read) << second[i].id;
        EXPECT_FALSE(old.count(second[i].id)) << second[i].id;
        posted = posted || second[i].title == title;
    }
    EXPECT_TRUE(posted) << "the posted message is listed";
}

} // namespace
