// scripts/demo end to end with the test build's program and simulator (no
// release build): the program starts against the simulator in a demo folder
// of its own, both demo accounts list their classes, and closing the
// program ends the script cleanly with the simulator gone.
#include "tests/app/EndToEndChecks.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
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
    void TearDown() override
    {
        if (m_script > 0) {
            ::kill(m_script, SIGTERM);
            ::waitpid(m_script, nullptr, 0);
        }
    }
    // Starts the script; its output goes to a file of the temp folder.
    void Start()
    {
        m_script = ::fork();
        ASSERT_GE(m_script, 0);
        if (m_script == 0) {
            const int fd = ::open(Log().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::setenv("TAVRIN_DEMO_PROGRAM", BuiltProgram().c_str(), 1);
            ::setenv("TAVRIN_DEMO_SIM", kSimulator, 1);
            ::setenv("TAVRIN_DEMO_FOLDER", Folder().c_str(), 1);
            // Messages arrive while the program reads the sites.
            ::setenv("TAVRIN_DEMO_TICK", "2", 1);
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

} // namespace
