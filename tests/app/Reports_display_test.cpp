// The class reports in the real program, opened from its menu bar with real
// clicks over the simulator's demo class stored in the program folder: the
// export by author into three pages through the desktop's save dialog, and
// the message statistics whose first page the display pane shows.
#include "platform/base/CodePage.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/SystemProfile.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/sim/Demo.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace tavrin::test;
namespace fs = std::filesystem;

namespace {

// The statistics pages' header cells (statistic.css).
constexpr unsigned kStatisticHeader = 0xDCE8F6;
// An older page's background, used nowhere else.
constexpr unsigned kOlderPage = 0x20C060;

std::string Utf8(const char* gbk) { return tavrin::GbkToUtf8(gbk); }

// A text of a dialog in its 宋体 with the given ink on the button face.
bool DialogShows(const std::vector<unsigned>& shot, int w, int h, const char* text, COLORREF ink, int* x = nullptr,
                 int* y = nullptr)
{
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = 134;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "宋体");
    HFONT font = ::CreateFontIndirectA(&lf);
    const bool found = FindText(shot, w, h, text, font, ink, ::GetSysColor(COLOR_BTNFACE), x, y);
    ::DeleteObject(font);
    return found;
}

// A button's text, enabled, in the export dialog's bottom row.
bool ButtonShows(const std::vector<unsigned>& shot, int w, int h, const char* text)
{
    const int rows = std::min(h, 60);
    const std::vector<unsigned> bottom(shot.end() - static_cast<std::ptrdiff_t>(rows) * w, shot.end());
    return DialogShows(bottom, w, rows, text, ::GetSysColor(COLOR_BTNTEXT));
}

// The statistics dialog's status line, in its own 8-point font.
bool StatusShows(const std::vector<unsigned>& shot, int w, int h, const char* text)
{
    LOGFONT lf{};
    lf.lfHeight = -11;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "MS Shell Dlg");
    HFONT font = ::CreateFontIndirectA(&lf);
    const bool found = FindText(shot, w, h, text, font, ::GetSysColor(COLOR_BTNTEXT), ::GetSysColor(COLOR_BTNFACE));
    ::DeleteObject(font);
    return found;
}

class ReportsEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_folder.WriteConfig({{"update", "after_startup", "0"}, {"app_update", "startup", "0"}});
        ASSERT_TRUE(PrepareAccount(m_folder.Path(), "demo", "demo", "demo"));
        tavrin::sim::SeedDemo(m_sim);
        m_sim.Edit([&](tavrin::sim::Scenario& s) { m_demo = s.Class("20001"); });
    }

    // The demo class's messages and members stored as the stores keep them.
    void StoreDemoClass()
    {
        m_folder.Write(ClassFolder() + "/message.xml", StoredMessagesXml(m_demo.messages, true));
        std::string xml = "<contact>\n";
        int n = 0;
        for (const auto& c : m_demo.members) {
            xml += "\t<item custo_id=\"" + std::to_string(++n) + "\" id=\"" + c.id + "\">\n\t\t<real_name>" +
                   c.realName + "</real_name>\n\t\t<user_name>" + c.realName + "</user_name>\n\t\t<phone>" + c.phone +
                   "</phone>\n\t\t<last_visit>" + c.lastVisit + "</last_visit>\n\t\t<membership>" + c.membership +
                   "</membership>\n\t</item>\n";
        }
        m_folder.Write(ClassFolder() + "/contact.xml", xml + "</contact>\n");
    }
    int MessagesBy(const std::string& user) const
    {
        return static_cast<int>(std::count_if(m_demo.messages.begin(), m_demo.messages.end(),
                                               [&](const auto& m) { return m.user == user; }));
    }
    // The message page's caption for the stored demo class (all read).
    std::string Caption() const { return "留言(0/" + std::to_string(m_demo.messages.size()) + ")"; }
    static std::string ClassFolder() { return "accounts/demo/20001"; }
    fs::path ClassPath() const { return fs::path(m_folder.Path()) / ClassFolder(); }

    // Starts the program and waits for its frame without the splash.
    unsigned long Start(ProgramRun& run)
    {
        if (!run.Start(m_folder))
            return 0;
        const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
        return window && WaitForSplashGone(window) ? window : 0;
    }
    // Whether a window of the title comes up (or stays away) within the time.
    bool Shows(const char* title, pid_t pid, int timeoutMs = 20000)
    {
        return m_x.WaitForWindow(Utf8(title), pid, timeoutMs) != 0;
    }
    bool Gone(const char* title, int timeoutMs = 20000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            if (m_x.FindWindows(Utf8(title)).empty())
                return true;
            usleep(100000);
        }
        return false;
    }
    // Clicks a text of a dialog window (normal ink) at or below the row
    // `below`; false when not shown.
    bool ClickDialogText(unsigned long dialog, const char* text, const std::string& shotName, int* px = nullptr,
                         int* py = nullptr, int below = 0)
    {
        for (int i = 0; i < 50; ++i) {
            int w = 0, h = 0;
            std::vector<unsigned> shot = m_x.Capture(dialog, w, h);
            below = std::clamp(below, 0, h);
            shot.erase(shot.begin(), shot.begin() + static_cast<std::ptrdiff_t>(below) * w);
            int x = 0, y = 0;
            if (DialogShows(shot, w, h - below, text, ::GetSysColor(COLOR_BTNTEXT), &x, &y)) {
                y += below;
                if (px)
                    *px = x;
                if (py)
                    *py = y;
                m_x.Click(dialog, x + 4, y + 6);
                return true;
            }
            usleep(100000);
        }
        int w = 0, h = 0;
        m_x.Capture(dialog, w, h, shotName + "-missing");
        return false;
    }
    // Waits until the dialog shows the text (normal ink on its face).
    bool WaitForDialogText(unsigned long dialog, const char* text, const std::string& shotName)
    {
        for (int i = 0; i < 50; ++i) {
            int w = 0, h = 0;
            const std::vector<unsigned> shot = m_x.Capture(dialog, w, h);
            if (DialogShows(shot, w, h, text, ::GetSysColor(COLOR_BTNTEXT))) {
                m_x.Capture(dialog, w, h, shotName);
                return true;
            }
            usleep(100000);
        }
        int w = 0, h = 0;
        m_x.Capture(dialog, w, h, shotName + "-missing");
        return false;
    }
    // The export dialog's row of buttons, at its bottom.
    int ButtonsRow(unsigned long dialog)
    {
        int x = 0, y = 0, w = 0, h = 0;
        m_x.Geometry(dialog, x, y, w, h);
        return h - 60;
    }
    // The save dialog of the desktop: the path typed over the suggested name.
    bool AnswerSaveDialog(pid_t pid, const std::string& path)
    {
        const unsigned long chooser = m_x.WaitForWindow(Utf8("另存为"), pid);
        if (!chooser)
            return false;
        int w = 0, h = 0;
        m_x.CapturePainted(chooser, w, h, "app-export-save-dialog");
        m_x.Type(path);
        m_x.Key("Return");
        return Gone("另存为");
    }

    tavrin::sim::SchoolClass m_demo;
};

// The menu's export: disabled without a class; with the demo class by author
// (typed in the script's own keys) in three equal pages, saved where the
// desktop's dialog was told; while the final question is open the bar and
// the phase show and both buttons are off; answered No they come back; a
// folder under the styles is refused.
TEST_F(ReportsEndToEnd, TheMenusExportWritesThreePagesOfOneAuthor)
{
    // A page of the display shows three messages; the export still lists
    // each message once.
    m_folder.WriteConfig({{"style", "view_message_number", "3"}});
    StoreDemoClass();
    TempDir out;
    const std::string index = (out.Path() / "zhangwei.htm").string();
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();

    // No class yet: the item is greyed and does nothing.
    bool greyed = false;
    ASSERT_TRUE(ClickMenuItem(window, "班级", "导出数据", "app-export-menu-off", &greyed));
    EXPECT_TRUE(greyed);
    EXPECT_FALSE(Shows("导出数据", run.Pid(), 1500)) << "disabled without a class";
    m_x.Key("Escape");

    ASSERT_TRUE(ClickDemoClass(window));
    ASSERT_TRUE(WaitForText(window, Caption().c_str(), false, 25, 60, "app-export-class"));
    ASSERT_TRUE(ClickMenuItem(window, "班级", "导出数据", "app-export-menu", &greyed));
    EXPECT_FALSE(greyed);
    const unsigned long dialog = m_x.WaitForWindow(Utf8("导出数据"), run.Pid());
    ASSERT_NE(dialog, 0u) << run.Output();
    EXPECT_EQ(DialogTreatment(m_x, dialog, window), "") << "the export dialog";

    // By author: the radio, then its edit by Tab; three equal pages.
    ASSERT_TRUE(ClickDialogText(dialog, "按作者过滤", "app-export-author"));
    int w = 0, h = 0;
    m_x.CapturePainted(dialog, w, h); // the click has moved the focus
    m_x.Key("Tab");
    m_x.CapturePainted(dialog, w, h);
    m_x.TypeUnicode(Utf8("张伟"));
    char counts[64];
    std::snprintf(counts, sizeof counts, "共有 %d 条留言", MessagesBy("张伟"));
    EXPECT_TRUE(WaitForDialogText(dialog, counts, "app-export-by-author"));
    int ex = 0, ey = 0;
    ASSERT_TRUE(ClickDialogText(dialog, "按留言数量平均分成", "app-export-equal", &ex, &ey));
    EXPECT_TRUE(WaitForDialogText(dialog, "共有 1 页留言", "app-export-equal"));
    // The count's edit right of the radio's label: "3" after its "1" makes
    // 13 pages (one per message); then the "1" is taken away (an empty
    // count would read as 1 again).
    m_x.Click(dialog, ex + 150, ey + 6);
    m_x.CapturePainted(dialog, w, h); // the click has moved the focus
    m_x.Type("3");
    EXPECT_TRUE(WaitForDialogText(dialog, "共有 9 页留言", "app-export-thirteen"));
    m_x.Key("Left");
    m_x.Key("BackSpace");
    EXPECT_TRUE(WaitForDialogText(dialog, "共有 3 页留言", "app-export-planned"));

    ASSERT_TRUE(ClickDialogText(dialog, "导出", "app-export-start", nullptr, nullptr, ButtonsRow(dialog)));
    ASSERT_TRUE(AnswerSaveDialog(run.Pid(), index));
    const unsigned long question = m_x.WaitForWindow(Utf8("提示"), run.Pid());
    ASSERT_NE(question, 0u) << run.Output();
    EXPECT_EQ(DialogTreatment(m_x, question, dialog), "") << "the question over the export dialog";
    std::vector<unsigned> shot = m_x.CapturePainted(dialog, w, h, "app-export-question");
    EXPECT_FALSE(ButtonShows(shot, w, h, "导出")) << "导出 is off";
    EXPECT_FALSE(ButtonShows(shot, w, h, "退出")) << "退出 is off";
    const auto highlight = static_cast<unsigned>(::GetSysColor(COLOR_HIGHLIGHT));
    const unsigned bar = ((highlight & 0xFF) << 16) | (highlight & 0xFF00) | ((highlight >> 16) & 0xFF);
    EXPECT_GT(std::count(shot.begin(), shot.end(), bar), 100) << "the full bar";
    EXPECT_TRUE(DialogShows(shot, w, h, "通讯录", ::GetSysColor(COLOR_BTNTEXT))) << "the last phase's label";

    m_x.Key("Escape"); // No: nothing is opened
    ASSERT_TRUE(Gone("提示"));
    bool back = false;
    for (int i = 0; i < 50 && !back; ++i) {
        shot = m_x.Capture(dialog, w, h);
        back = ButtonShows(shot, w, h, "导出") && ButtonShows(shot, w, h, "退出");
        if (!back)
            usleep(100000);
    }
    m_x.Capture(dialog, w, h, "app-export-done");
    EXPECT_TRUE(back) << "both buttons on again";

    ASSERT_TRUE(fs::exists(index));
    int pages = 0, calls = 0, byAuthor = 0;
    for (const auto& entry : fs::directory_iterator(out.Path() / "tavrin_export" / "messages")) {
        if (entry.path().extension() != ".htm")
            continue;
        ++pages;
        const std::string page = TempDir::Read(entry.path());
        // One showMessage call per message, each with the author's name.
        for (size_t at = page.find("showMessage(\""); at != std::string::npos; at = page.find("showMessage(\"", at + 1))
            ++calls;
        for (size_t at = page.find("\", \"张伟\", \""); at != std::string::npos; at = page.find("\", \"张伟\", \"", at + 1))
            ++byAuthor;
        // No link into the program is left in the page as written; the
        // export's script turns those the page's scripts make into text.
        EXPECT_EQ(page.find("href=\"tavrin:"), std::string::npos) << entry.path();
        EXPECT_NE(page.find("id=\"tavrin-export\""), std::string::npos) << entry.path();
    }
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(calls, MessagesBy("张伟")) << "each message of the author once";
    EXPECT_EQ(byAuthor, MessagesBy("张伟"));
    EXPECT_TRUE(fs::exists(out.Path() / "tavrin_export" / "contacts"));
    const std::string written = TempDir::Read(index);
    EXPECT_NE(written.find("exportedMessages("), std::string::npos);

    // Into the styles folder: refused, nothing written there.
    ASSERT_TRUE(ClickDialogText(dialog, "导出", "app-export-again", nullptr, nullptr, ButtonsRow(dialog)));
    const std::string inside = m_folder.Path() + "/styles/inside.htm";
    ASSERT_TRUE(AnswerSaveDialog(run.Pid(), inside));
    ASSERT_TRUE(Shows("错误", run.Pid())) << run.Output();
    m_x.Key("Return");
    ASSERT_TRUE(Gone("错误"));
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_FALSE(fs::exists(fs::path(m_folder.Path()) / "styles" / "tavrin_export"));

    ASSERT_TRUE(ClickDialogText(dialog, "退出", "app-export-quit", nullptr, nullptr, ButtonsRow(dialog)));
    EXPECT_TRUE(Gone("导出数据"));
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// The menu's statistics over three classes of the same account folder: the
// demo class (the dialog closes by itself and the pane shows the first
// page), an empty class (closes at once, writes nothing, the empty page),
// and one whose run cannot write a page beside an older one (the dialog
// stays, saying so; the pane never shows the older page).
TEST_F(ReportsEndToEnd, TheMenusStatisticsShowTheFirstPageOnlyWhenThisRunWroteIt)
{
    struct Case {
        const char* what;
        bool messages;
        bool templateGone;
    } cases[] = {
        {"the demo class", true, false},
        {"an empty class", false, false},
        {"no page can be written", true, true},
    };
    const fs::path templ = fs::path(m_folder.Path()) / "styles" / "common" / "statistic_by_author.htm";
    const std::string saved = TempDir::Read(templ);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ClassPath());
        if (c.messages)
            StoreDemoClass();
        if (c.templateGone) {
            fs::remove(templ);
            m_folder.Write(ClassFolder() + "/statistic_by_author_11.htm",
                           "<html><body style=\"margin:0;background:#20c060\"></body></html>");
        } else {
            m_folder.Write("styles/common/statistic_by_author.htm", saved);
        }
        ProgramRun run;
        const unsigned long window = Start(run);
        ASSERT_NE(window, 0u) << run.Output();
        if (c.messages) {
            bool greyed = false;
            ASSERT_TRUE(ClickMenuItem(window, "班级", "留言统计", "app-statistic-menu-off", &greyed));
            EXPECT_TRUE(greyed);
            EXPECT_FALSE(Shows("留言统计", run.Pid(), 1500)) << "disabled without a class";
            m_x.Key("Escape");
        }
        ASSERT_TRUE(ClickDemoClass(window));
        ASSERT_TRUE(WaitForText(window, c.messages ? Caption().c_str() : "留言(0/0)", false, 25, 60,
                                "app-statistic-class"));
        ASSERT_TRUE(ClickMenuItem(window, "班级", "留言统计", "app-statistic-menu"));

        if (!c.templateGone) {
            // The dialog ends by itself (it may come and go between two looks).
            EXPECT_TRUE(Gone("留言统计")) << run.Output();
            if (c.messages) {
                EXPECT_GT(CountWhen(window, kStatisticHeader, [](int n) { return n > 500; }, "app-statistic-page"), 500)
                    << "the first page in the display pane";
                const std::string page = TempDir::Read(ClassPath() / "statistic_by_author_11.htm");
                for (const char* author : {"张伟", "刘洋", "李明", "王芳"})
                    EXPECT_NE(page.find(std::string("statisticRow(\"") + author + "\""), std::string::npos)
                        << author;
                char row[64];
                std::snprintf(row, sizeof row, "statisticRow(\"张伟\",\"%d\"", MessagesBy("张伟"));
                EXPECT_NE(page.find(row), std::string::npos) << row;
            } else {
                EXPECT_FALSE(fs::exists(ClassPath() / "statistic_by_author_11.htm"));
                EXPECT_EQ(CountWhen(window, kStatisticHeader, [](int n) { return n == 0; }, "app-statistic-empty"), 0);
            }
        } else {
            const unsigned long dialog = m_x.WaitForWindow(Utf8("留言统计"), run.Pid());
            ASSERT_NE(dialog, 0u);
            EXPECT_EQ(DialogTreatment(m_x, dialog, window), "") << "the statistics dialog";
            // Still open after the run, saying so.
            bool said = false;
            for (int i = 0; i < 100 && !said; ++i) {
                int w = 0, h = 0;
                const std::vector<unsigned> shot = m_x.Capture(dialog, w, h);
                said = StatusShows(shot, w, h, "没有写出任何统计页面");
                if (!said)
                    usleep(100000);
            }
            int w = 0, h = 0;
            m_x.Capture(dialog, w, h, "app-statistic-none-written");
            EXPECT_TRUE(said);
            // Enter and Esc do nothing; the window manager's close ends it.
            m_x.Key("Return");
            m_x.Key("Escape");
            EXPECT_FALSE(Gone("留言统计", 1000));
            m_x.Close(dialog);
            EXPECT_TRUE(Gone("留言统计"));
            EXPECT_EQ(CountWhen(window, kOlderPage, [](int n) { return n == 0; }, "app-statistic-none-shown"), 0)
                << "the older page is not shown as this run's";
            EXPECT_NE(TempDir::Read(ClassPath() / "statistic_by_author_11.htm").find("#20c060"), std::string::npos);
        }
        m_x.Close(window);
        EXPECT_EQ(run.Wait(), 0) << run.Output();
        EXPECT_FALSE(run.SanitizerReported()) << run.Output();
    }
}

} // namespace
