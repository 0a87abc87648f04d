// The options command in the real program: opened from the menu bar by its
// keys, a reading interval beyond the timer refused with the framework's
// message, the corrected one written to config.xml on OK.
#include "platform/base/CodePage.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/support/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using namespace tavrin::test;

namespace {

class OptionsEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_folder.WriteConfig({{"update", "after_startup", "0"}, {"app_update", "startup", "0"}});
        ASSERT_TRUE(PrepareAccount(m_folder.Path(), "demo", "demo", "demo"));
    }
};

} // namespace

TEST_F(OptionsEndToEnd, TheMenuOpensTheOptionsAndAnIntervalBeyondTheTimerIsRefused)
{
    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder));
    const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
    ASSERT_NE(window, 0u) << run.Output();
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch);
    m_x.Key("Escape"); // the splash
    usleep(300000);

    // F10 selects "文件", Down opens it on "选项(&O)...", Return runs it.
    m_x.Key("F10");
    usleep(200000);
    m_x.Key("Down");
    usleep(200000);
    m_x.Key("Return");
    const unsigned long options = m_x.WaitForWindow(tavrin::GbkToUtf8("参数设置"), run.Pid());
    ASSERT_NE(options, 0u) << run.Output();
    int dw = 0, dh = 0;
    const std::vector<unsigned> shot = m_x.CapturePainted(options, dw, dh, "options-dialog");
    EXPECT_GT(dw, 300);
    EXPECT_GT(dh, 300);

    // The focus starts on the first box: nine boxes on, the interval, whose
    // text the tab selects.
    for (int i = 0; i < 9; ++i)
        m_x.Key("Tab");
    m_x.Type("40000");
    usleep(300000);
    m_x.CapturePainted(options, dw, dh, "options-typed");
    m_x.Key("Return");
    // The framework's range message: a box of its own over the dialog.
    bool refused = false;
    for (int i = 0; i < 100 && !refused; ++i) {
        refused = m_x.FindWindows("Tavrin").size() >= 2 || !m_x.FindWindows("Error").empty();
        if (!refused)
            usleep(100000);
    }
    EXPECT_TRUE(refused) << "the framework's range message";
    if (refused) {
        const std::vector<unsigned long> boxes = m_x.FindWindows("Error");
        int bw = 0, bh = 0;
        m_x.CapturePainted(boxes.empty() ? m_x.FindWindows("Tavrin").back() : boxes.front(), bw, bh,
                           "options-range-message");
        m_x.Key("Return");
    }
    usleep(300000);
    EXPECT_TRUE(m_x.IsShown(options)) << "the dialog stays";
    m_x.CapturePainted(options, dw, dh, "options-refused");
    EXPECT_EQ(m_folder.ConfigValue("period"), "(none)") << "nothing written";
    // The focus is back on the interval with its text selected.
    m_x.Type("45");
    m_x.Key("Return");
    for (int i = 0; i < 100 && m_folder.ConfigValue("period") != "45"; ++i)
        usleep(100000);
    EXPECT_EQ(m_folder.ConfigValue("period"), "45");
    EXPECT_EQ(m_folder.ConfigValue("view_message_number"), "1");

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}
