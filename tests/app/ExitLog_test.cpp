// The ways the program can end by itself leave a line on stderr.
#include "app/ExitLog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>

TEST(ExitLogDeathTest, EveryEndWithoutAWordOfItsOwnIsLogged)
{
    // The threadsafe style runs each death statement in a freshly started copy of the test binary,
    // since a plain fork copies only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A thread's uncaught exception ends the process through std::terminate; the log must show its
    // message.
    EXPECT_DEATH(
        {
            tavrin::app::InstallExitLog();
            std::thread([] { throw std::runtime_error("worker failed"); }).join();
        },
        "ended by an unhandled exception: worker failed");
    // The process must still die of SIGTERM itself, signal 15, after the line is written.
    EXPECT_EXIT(
        {
            tavrin::app::InstallExitLog();
            std::raise(SIGTERM);
        },
        testing::KilledBySignal(SIGTERM), "ended by signal 15");
    // LogExit hands back the status it is given, so std::exit ends with 3.
    EXPECT_EXIT(std::exit(tavrin::app::LogExit(3)), testing::ExitedWithCode(3), "exiting with status 3");
}
