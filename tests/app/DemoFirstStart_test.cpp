// scripts/demo's first start with stand-ins for the program and the
// simulator: the settings it writes read the members' full details with the
// timer, and the simulator keeps the sites in the demo folder.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace tavrin::test {
namespace {

TEST(DemoFirstStart, TheTimerReadsTheContactsAndTheSitesAreKeptInTheFolder)
{
    TempDir dir;
    // The simulator stand-in names its arguments and its port, then waits to
    // be stopped; the program stand-in ends at once.
    dir.Write("bin/sim", "#!/bin/sh\necho \"$@\" > \"" + (dir.Path() / "sim-args").string() +
                             "\"\necho 'on 127.0.0.1:4321'\nexec sleep 30\n");
    dir.Write("bin/tavrin", "#!/bin/sh\nexit 0\n");
    dir.Write("bin/styles/keep", "");
    for (const char* name : {"bin/sim", "bin/tavrin"})
        ::chmod((dir.Path() / name).c_str(), 0755);

    const std::string folder = (dir.Path() / "demo").string();
    const std::string command = "TAVRIN_DEMO_PROGRAM='" + (dir.Path() / "bin/tavrin").string() +
                                "' TAVRIN_DEMO_SIM='" + (dir.Path() / "bin/sim").string() + "' TAVRIN_DEMO_FOLDER='" +
                                folder + "' /bin/bash '" + TAVRIN_SOURCE_DIR + "/scripts/demo' >'" +
                                (dir.Path() / "out").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << TempDir::Read(dir.Path() / "out");

    const std::string config = TempDir::Read(std::filesystem::path(folder) / "config.xml");
    EXPECT_NE(config.find("<port>4321</port>"), std::string::npos) << config;
    EXPECT_NE(config.find("<period>1</period>"), std::string::npos) << config;
    EXPECT_NE(config.find("<contact>2</contact>"), std::string::npos) << config;
    const std::string args = TempDir::Read(dir.Path() / "sim-args");
    EXPECT_NE(args.find("--state " + folder + "/sites "), std::string::npos) << args;
}

} // namespace
} // namespace tavrin::test
