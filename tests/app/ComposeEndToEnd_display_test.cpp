// The compose pane in the real program with the simulator as the provider's
// site: a class picked in the tree, a subject and a body typed with real
// keys, the automatic preview written as the keys pause, the send reaching the
// site while the pane waits with its controls off, and the pane emptied by
// the sent event. Screenshots are saved under the build tree.
#include "platform/gdi/Gdi.h"
#include "platform/win/SystemProfile.h"
#include "providers/5460/site.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/chinaren/SiteChinaRen.h"
#include "tests/sim/Demo.h"
#include "tests/sim/Simulator.h"
#include "tests/app/PanesTop.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TempDir.h"
#include "platform/base/CodePage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavrin::test;

namespace {

// A text in the form's font (宋体, 9 points) painted as a control of the
// form paints it; its place goes to *x, *y.
bool FindFormText(const std::vector<unsigned>& shot, int w, int h, const char* text, int textColour, int* x,
                  int* y)
{
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = 134;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "宋体");
    HFONT font = ::CreateFontIndirectA(&lf);
    bool found = false;
    for (int back : {COLOR_BTNFACE, COLOR_WINDOW, COLOR_HIGHLIGHT})
        found = found || FindText(shot, w, h, text, font, ::GetSysColor(textColour), ::GetSysColor(back), x, y);
    ::DeleteObject(font);
    return found;
}

// Deletes a file the moment it is written into a folder, as another program
// might: the code dialog that follows must show without it.
class DeleteOnArrival {
public:
    DeleteOnArrival(const std::filesystem::path& folder, std::string name)
        : m_fd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)), m_folder(folder), m_name(std::move(name))
    {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
        // Woken before the program's threads, so the file goes at once.
        sched_param realtime{};
        realtime.sched_priority = 1;
        m_realtime = ::sched_setscheduler(0, SCHED_FIFO, &realtime) == 0;
    }
    ~DeleteOnArrival()
    {
        if (m_realtime) {
            sched_param normal{};
            ::sched_setscheduler(0, SCHED_OTHER, &normal);
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The bytes that arrived, read and deleted; empty when none came in time.
    std::string Take(int timeoutMs = 30000)
    {
        alignas(inotify_event) char buffer[4096];
        for (int waited = 0; m_fd >= 0 && waited < timeoutMs; waited += 100) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len && m_name == event->name) {
                    const std::filesystem::path file = m_folder / m_name;
                    std::string bytes = TempDir::Read(file);
                    std::filesystem::remove(file);
                    return bytes;
                }
            }
        }
        return {};
    }

private:
    int m_fd;
    std::filesystem::path m_folder;
    std::string m_name;
    bool m_realtime = false;
};

class ComposeEndToEnd : public ProgramEndToEnd {
protected:
    using ProgramEndToEnd::WaitForText;
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseDemoSite();
        // Fixed panes: the compose pane gets the lower part of the right half.
        m_folder.WriteConfig({{"placement", "pane_2_2_h", "400"},
                              {"placement", "pane_2_1_1_h", "150"},
                              {"compose", "preview", "1"}});
    }
    std::filesystem::path ClassFile(const char* name) const
    {
        return std::filesystem::path(m_folder.Path()) / "accounts" / "demo" / "20001" / name;
    }
    std::string Preview() const { return TempDir::Read(ClassFile("compose.htm")); }
    std::vector<unsigned> Shot(unsigned long window, int& w, int& h, const std::string& name = "")
    {
        return m_x.CapturePainted(window, w, h, name);
    }
    // Waits until the text shows in that colour in the part of the window
    // from (x0, y0) on; its place in the window goes to *x, *y.
    bool WaitForText(unsigned long window, const char* text, int colour, int* x = nullptr, int* y = nullptr,
                     int x0 = 0, int y0 = 0, int timeoutMs = 10000)
    {
        int px = 0, py = 0;
        const bool shown = Eventually(
            [&] {
                int w = 0, h = 0;
                const std::vector<unsigned> shot = m_x.Capture(window, w, h);
                if (shot.empty() || x0 >= w || y0 >= h)
                    return false;
                // Only the part asked for is searched: a whole window is slow.
                std::vector<unsigned> part;
                part.reserve(static_cast<size_t>(w - x0) * (h - y0));
                for (int row = y0; row < h; ++row)
                    part.insert(part.end(), shot.begin() + row * w + x0, shot.begin() + (row + 1) * w);
                return FindFormText(part, w - x0, h - y0, text, colour, &px, &py);
            },
            (timeoutMs + 999) / 1000);
        if (x)
            *x = px + x0;
        if (y)
            *y = py + y0;
        return shown;
    }
    // The compose pane's part of the window: right of the tree, below the lists.
    bool WaitForPaneText(unsigned long window, const char* text, int colour, int* x = nullptr, int* y = nullptr,
                         int timeoutMs = 10000)
    {
        return WaitForText(window, text, colour, x, y, 250, 400, timeoutMs);
    }

    // Picks the mode box's entry by keys: a click opens it, the arrow moves,
    // Return takes the entry.
    void PickMode(unsigned long window, const char* shown, const char* arrow)
    {
        int mx = 0, my = 0;
        ASSERT_TRUE(WaitForModeText(window, shown, &mx, &my));
        m_x.Click(window, mx + 6, my + 4);
        m_x.Key(arrow);
        m_x.Key("Return");
    }
    // The mode box's entry, plain or, while the box has the focus, highlighted.
    bool WaitForModeText(unsigned long window, const char* text, int* x = nullptr, int* y = nullptr)
    {
        return Eventually([&] {
            return WaitForPaneText(window, text, COLOR_WINDOWTEXT, x, y, 0) ||
                   WaitForPaneText(window, text, COLOR_HIGHLIGHTTEXT, x, y, 0);
        });
    }

    // Starts the program, takes the splash away and clicks the class in the
    // tree; the main window, or 0 when it did not show.
    unsigned long StartAtClass(ProgramRun& run, const char* className)
    {
        if (!run.Start(m_folder))
            return 0;
        const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
        if (!window)
            return 0;
        int w = 0, h = 0;
        Shot(window, w, h);
        m_x.Key("Escape");
        // Bold or not: the start-up reading may have brought unread items.
        return ClickClass(window, className) ? window : 0;
    }

    // Whether the subject box, right of its label, shows the white of an
    // enabled edit.
    bool SubjectEnabled(unsigned long window, int lx, int ly)
    {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        if (shot.empty() || ly + 8 >= h)
            return false;
        const COLORREF white = ::GetSysColor(COLOR_WINDOW);
        const int n = CountPixels(shot, w, lx + 40, ly - 1, lx + 140, ly + 8, [&](int r, int g, int b) {
            return RGB(r, g, b) == white;
        });
        return n > 500;
    }
    // Clicks the row of the shown list that holds the text (bold while
    // unread), twice for a double click.
    bool ClickRow(unsigned long window, const char* text, bool twice = false, int dx = 10)
    {
        int x = 0, y = 0;
        bool found = false;
        for (int i = 0; i < 100 && !found; ++i) {
            int w = 0, h = 0;
            const std::vector<unsigned> shot = m_x.Capture(window, w, h);
            const int top = shot.empty() ? 0 : PanesTop(shot, w, h);
            for (bool bold : {true, false})
                found = found || ShowsText(shot, w, h, text, bold, top + 55, top + 350, &x, &y);
            if (!found)
                usleep(100000);
        }
        if (!found)
            return false;
        if (twice)
            m_x.DoubleClick(window, x + dx, y + 6);
        else
            m_x.Click(window, x + dx, y + 6);
        return true;
    }
    // A double click on a message toggles the pane: with the pane shown, one
    // hides it and a second (apart from the first, so no triple click)
    // shows it in reply mode.
    bool ReplyByDoubleClick(unsigned long window, const char* text)
    {
        int w = 0, h = 0;
        if (!ClickRow(window, text, true))
            return false;
        const bool hidden =
            Eventually([&] { return !WaitForPaneText(window, "主题:", COLOR_BTNTEXT, nullptr, nullptr, 0); }, 10);
        m_x.CapturePainted(window, w, h, "compose-pane-hidden");
        if (!hidden)
            return false;
        const bool shown = ClickRow(window, text, true, 40) && WaitForPaneText(window, "主题:", COLOR_BTNTEXT);
        m_x.CapturePainted(window, w, h, "compose-pane-shown");
        return shown;
    }
    // Clicks the tab whose title begins with the text.
    bool ClickTab(unsigned long window, const char* title, const std::string& shot)
    {
        int x = 0, y = 0;
        if (!WaitForText(window, title, false, 25, 60, shot, &x, &y))
            return false;
        m_x.Click(window, x + 10, y + 6);
        return true;
    }

    // The message the site holds with this title, as "title|content".
    std::string SiteMessage(const std::string& title)
    {
        return m_sim.Edit([&](tavrin::sim::Scenario& s) {
            tavrin::sim::SchoolClass* c = s.FindClass("20001");
            if (c) {
                for (const auto& m : c->messages) {
                    if (m.title == title)
                        return m.title + "|" + m.content;
                }
            }
            return std::string();
        });
    }

    std::string SiteMessages()
    {
        return m_sim.Edit([&](tavrin::sim::Scenario& s) {
            std::string out;
            if (tavrin::sim::SchoolClass* c = s.FindClass("20001")) {
                for (const auto& m : c->messages)
                    out += "[" + m.title + "|" + m.content + "]";
            }
            return out;
        });
    }

};

// Then the site forgets every session (as a restart does) while the
// program's cookie is still fresh: the next message reaches it after one new
// sign-in. Forgotten again with the sign-in refused too, the send fails where
// the user sees it: the refusal in a box, the failure in the status log, the
// text kept. Last the site goes away altogether: the class's updates each
// end with their failure in the log, none with "更新完成".
TEST_F(ComposeEndToEnd, ANewMessageIsPreviewedAsTypedSentAndThePaneEmptiedAfterwards)
{
    auto gate = std::make_shared<tavrin::sim::Gate>();
    m_sim.SetFault("", std::string(tavrin::p5460::kBasePath) + "liuyan/input.jsp",
                   tavrin::sim::Fault::StallAt(gate));
    // The status log in the pane under a short tree; no timed updates.
    m_folder.WriteConfig({{"placement", "pane_1_1_h", "120"},
                          {"misc", "cur_visible", "1"},
                          {"update", "after_startup", "0"},
                          {"update", "period", "0"}});
    ProgramRun run;
    const unsigned long window = StartAtClass(run, "高三(2)班");
    ASSERT_NE(window, 0u) << run.Output();
    int w = 0, h = 0;

    int lx = 0, ly = 0;
    ASSERT_TRUE(WaitForPaneText(window, "主题:", COLOR_BTNTEXT, &lx, &ly)) << run.Output();
    Shot(window, w, h, "compose-class");
    // The body is below the subject's label, the subject box right of it.
    m_x.Click(window, lx + 80, ly + 60);
    m_x.Type("see you ");
    // Chinese comes as the input method's commit.
    m_x.TypeUnicode(reinterpret_cast<const char*>(u8"再见"));
    EXPECT_TRUE(Eventually([&] { return Preview().find("see you 再见") != std::string::npos; })) << Preview();
    EXPECT_TRUE(WaitForPaneText(window, "字数: 10", COLOR_BTNTEXT));
    Shot(window, w, h, "compose-typed");
    m_x.Click(window, lx + 80, ly + 4);
    m_x.Type("Reunion");
    EXPECT_TRUE(Eventually([&] { return Preview().find("Reunion") != std::string::npos; })) << Preview();

    int sx = 0, sy = 0;
    ASSERT_TRUE(WaitForPaneText(window, "发送", COLOR_BTNTEXT, &sx, &sy));
    m_x.Click(window, sx + 6, sy + 4);
    ASSERT_TRUE(gate->WaitArrivals(1));
    // While the site holds the send, the pane's controls are off.
    EXPECT_TRUE(Eventually([&] { return !WaitForPaneText(window, "发送", COLOR_BTNTEXT, nullptr, nullptr, 0); }));
    Shot(window, w, h, "compose-sending");
    gate->Open();
    EXPECT_TRUE(Eventually([&] { return SiteMessage("Reunion") == "Reunion|see you 再见"; })) << SiteMessages();
    // The sent event empties the pane (its preview is written again empty)
    // and gives the controls back.
    EXPECT_TRUE(Eventually([&] { return Preview().find("see you") == std::string::npos; })) << Preview();
    EXPECT_TRUE(WaitForPaneText(window, "发送", COLOR_BTNTEXT));
    EXPECT_TRUE(WaitForPaneText(window, "字数: 0", COLOR_BTNTEXT));
    Shot(window, w, h, "compose-sent");

    const char kLogin[] = "/gy5460/jsp/login/login.jsp";
    auto signIns = [&] {
        size_t n = 0;
        for (const auto& request : m_sim.Requests(kLogin))
            n += request.method == "POST";
        return n;
    };
    // Typed as a quick hand types, 30 keys a second, and on into the body
    // right after the click there, before the window manager has let the
    // click go on to the program: every key lands in its own box, in order,
    // once (the site gets exactly the texts typed).
    auto compose = [&](const char* subject, const char* body) {
        m_x.Click(window, lx + 80, ly + 4);
        m_x.Type(subject, 33);
        m_x.ClickForMenu(window, lx + 80, ly + 60, 1);
        m_x.Type(body, 33);
        EXPECT_TRUE(Eventually([&] { return Preview().find(body) != std::string::npos; })) << Preview();
        m_x.Click(window, sx + 6, sy + 4);
    };
    const size_t signedIn = signIns();
    m_sim.ExpireSessions();
    compose("Again", "after restart");
    EXPECT_TRUE(Eventually([&] { return SiteMessage("Again") == "Again|after restart"; })) << SiteMessages();
    EXPECT_EQ(signIns(), signedIn + 1) << "one new sign-in";
    EXPECT_TRUE(Eventually([&] { return Preview().find("after restart") == std::string::npos; })) << Preview();
    EXPECT_TRUE(WaitForPaneText(window, "字数: 0", COLOR_BTNTEXT));

    // The site answers a send as usual but keeps nothing: read back, the
    // board lacks it, so the send failed and the text stays.
    m_sim.Edit([](tavrin::sim::Scenario& s) { s.Class("20001").losePosts = true; });
    compose("Lost", "gone");
    int fx = 0, fy = 0;
    EXPECT_TRUE(Eventually([&] {
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        return ShowsText(shot, w, h, "[留言]发送失败.", false, 0, h, &fx, &fy);
    })) << "the lost send's failure in the status log";
    EXPECT_TRUE(WaitForPaneText(window, "发送", COLOR_BTNTEXT));
    EXPECT_TRUE(WaitForPaneText(window, "字数: 4", COLOR_BTNTEXT)) << "the text is kept";
    EXPECT_TRUE(SiteMessage("Lost").empty()) << SiteMessages();
    Shot(window, w, h, "compose-send-lost");
    m_sim.Edit([](tavrin::sim::Scenario& s) { s.Class("20001").losePosts = false; });

    m_sim.ExpireSessions();
    m_sim.SetFault("", kLogin, tavrin::sim::Fault::WithoutCookies());
    // Typed after the kept texts.
    compose("Third", "kept");
    const unsigned long box = m_x.WaitForWindow(tavrin::GbkToUtf8("错误"), run.Pid(), 20000);
    ASSERT_NE(box, 0u) << run.Output();
    ASSERT_TRUE(m_x.WaitForFocus(box));
    m_x.CapturePainted(box, w, h, "compose-sign-in-refused");
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return m_x.FindWindows(tavrin::GbkToUtf8("错误")).empty(); }));
    EXPECT_TRUE(WaitForPaneText(window, "发送", COLOR_BTNTEXT)) << "the pane takes input again";
    EXPECT_TRUE(WaitForPaneText(window, "字数: 8", COLOR_BTNTEXT)) << "the text is kept";
    EXPECT_NE(Preview().find("gonekept"), std::string::npos) << Preview();
    EXPECT_TRUE(SiteMessage("LostThird").empty()) << SiteMessages();
    EXPECT_TRUE(Eventually([&] {
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        return ShowsText(shot, w, h, "[留言]发送失败.", false, 0, h, &fx, &fy);
    })) << "the failure in the status log";
    Shot(window, w, h, "compose-send-failed");
    m_sim.ClearFaults();

    // The site gone: nothing listens on the proxy port any more.
    m_sim.Stop();
    m_x.Click(window, kRefreshX, kButtonY);
    const char* failures[] = {"[留言]登录失败, 更新失败.", "[照片]登录失败, 更新失败.", "[通讯录]登录失败, 更新失败.",
                              "[悄悄话]登录失败, 更新失败."};
    int lowest = 0;
    EXPECT_TRUE(Eventually(
        [&] {
            const std::vector<unsigned> shot = m_x.Capture(window, w, h);
            lowest = 0;
            for (const char* line : failures) {
                int x = 0, y = 0;
                if (!ShowsText(shot, w, h, line, false, 0, h, &x, &y))
                    return false;
                lowest = std::max(lowest, y);
            }
            return true;
        },
        30))
        << "each update's failure in the status log";
    const std::vector<unsigned> shot = Shot(window, w, h, "compose-updates-failed");
    // The log is newest first: the lines of these updates stand above every
    // older one, and none of them says it finished.
    EXPECT_FALSE(ShowsText(shot, w, h, "更新完成", false, 0, lowest + 12));
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// One start for the desktop's everyday keys and wheel: the wheel scrolls the
// list and the status log under the pointer by three lines a notch; in the
// body and the subject Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+Z act on the
// focused box (the clipboard and the preview written at every change tell),
// the body's menu selects all, and Ctrl+Enter sends as the button does.
TEST_F(ComposeEndToEnd, EditKeysActOnTheFocusedBoxCtrlEnterSendsAndTheWheelScrollsWhatItPointsAt)
{
    // A long board (the newest first) and a short log pane low in the left
    // column, showing the log.
    m_sim.Edit([](tavrin::sim::Scenario& s) {
        auto& board = s.FindClass("20001")->messages;
        for (int i = 1; i <= 180; ++i) {
            tavrin::sim::Message m;
            m.id = std::to_string(8000 + i);
            char title[32];
            std::snprintf(title, sizeof title, "wheel%03d", i);
            m.title = title;
            char time[32];
            std::snprintf(time, sizeof time, "2007-%02d-%02d %02d:%02d", 1 + i / 28 % 12, 1 + i % 28, i / 60, i % 60);
            m.time = time;
            m.content = "row " + std::to_string(i);
            m.user = "张伟";
            m.userId = "100003";
            board.insert(board.begin(), m);
        }
    });
    m_folder.WriteConfig({{"misc", "cur_visible", "1"}, {"placement", "pane_1_1_h", "760"}});
    ProgramRun run;
    const unsigned long window = StartAtClass(run, "高三(2)班");
    ASSERT_NE(window, 0u) << run.Output();
    int w = 0, h = 0;
    ASSERT_TRUE(ProgramEndToEnd::WaitForText(window, "wheel180", true, 55, 200, "edit-keys-list"))
        << "the update brought the board";
    int lx = 0, ly = 0;
    ASSERT_TRUE(WaitForPaneText(window, "主题:", COLOR_BTNTEXT, &lx, &ly)) << run.Output();

    // The wheel over the list: one notch down moves three rows up, one up
    // brings them back.
    int rx = 0, ry = 0;
    ASSERT_TRUE(ProgramEndToEnd::WaitForText(window, "wheel180", true, 55, 200, "edit-keys-wheel", &rx, &ry));
    // Whether the row shows where the first row was.
    auto rowOnTop = [&](const char* row, const std::string& shot) {
        int x = 0, y = 0;
        return Eventually([&] { return ProgramEndToEnd::WaitForText(window, row, true, 55, 200, shot, &x, &y) && y == ry; },
                          10);
    };
    m_x.Click(window, rx + 10, ry + 6, 5);
    EXPECT_TRUE(rowOnTop("wheel177", "edit-keys-wheeled")) << "three rows a notch";
    m_x.Click(window, rx + 10, ry + 6, 4);
    EXPECT_TRUE(rowOnTop("wheel180", "edit-keys-wheeled-back"));

    // The log, low in the left column above the status bar, once the start's
    // update has ended: its last line on top, every store idle (the stop
    // button off), nothing more to write.
    m_x.CapturePainted(window, w, h);
    const int logX0 = 4, logX1 = 200, logY1 = h - 26, logY0 = logY1 - 60;
    std::vector<unsigned> settled;
    ASSERT_TRUE(Eventually([&] {
        settled = m_x.CapturePainted(window, w, h);
        return !StopEnabled(settled, w, h) && ShowsText(settled, w, h, "更新完成", false, logY1 - 150, logY1);
    }, 60)) << "the start's update ended";
    m_x.Capture(window, w, h, "edit-keys-log");
    m_x.Click(window, 100, logY1 - 20, 5);
    EXPECT_TRUE(Eventually([&] { return !SameArea(settled, m_x.Capture(window, w, h), w, logX0, logY0, logX1, logY1); },
                           10)) << "the log scrolled";
    m_x.Capture(window, w, h, "edit-keys-log-wheeled");
    m_x.Click(window, 100, logY1 - 20, 4);
    EXPECT_TRUE(Eventually([&] { return SameArea(settled, m_x.Capture(window, w, h), w, logX0, logY0, logX1, logY1); },
                           10)) << "and back";

    auto clipboardIs = [&](const std::string& text) {
        std::string now;
        const bool same = Eventually([&] { return (now = m_x.ClipboardText()) == text; }, 10);
        EXPECT_TRUE(same) << "clipboard " << now << " for " << text;
    };

    // The display pane: a message's page, all of it selected and copied by
    // the keys, through the page's own commands.
    m_x.Click(window, rx + 10, ry + 6);
    EXPECT_TRUE(Eventually([&] { return TempDir::Read(ClassFile("message.htm")).find("row 180") != std::string::npos; },
                           10));
    std::string copied;
    EXPECT_TRUE(Eventually([&] {
        m_x.Click(window, lx + 200, ly - 60);
        m_x.Chord("Control_L", "a");
        m_x.Chord("Control_L", "c");
        copied = m_x.ClipboardText();
        return copied.find("row 180") != std::string::npos;
    }, 20)) << "the page copied: " << copied;
    Shot(window, w, h, "edit-keys-page-copied");

    // The body: select all and copy, cut, paste twice, undo a typed word.
    auto previewHas = [&](const std::string& text, bool has) {
        EXPECT_TRUE(Eventually([&] { return (Preview().find(text) != std::string::npos) == has; }, 10))
            << text << (has ? " missing from " : " still in ") << Preview();
    };
    m_x.Click(window, lx + 80, ly + 60);
    m_x.Type("hello world");
    previewHas("hello world", true);
    m_x.Chord("Control_L", "a");
    m_x.Chord("Control_L", "x");
    clipboardIs("hello world");
    previewHas("hello world", false);
    m_x.Chord("Control_L", "v");
    m_x.Chord("Control_L", "v");
    previewHas("hello worldhello world", true);
    m_x.Chord("Control_L", "a");
    m_x.Chord("Control_L", "c");
    clipboardIs("hello worldhello world");
    m_x.Key("End");
    m_x.Type(" xyz");
    previewHas("hello worldhello world xyz", true);
    m_x.Chord("Control_L", "z");
    previewHas("xyz", false);
    previewHas("hello worldhello world", true);
    Shot(window, w, h, "edit-keys-body");

    // The subject box: its own text, not the body's.
    m_x.Click(window, lx + 80, ly + 4);
    m_x.Type("Greet");
    previewHas("Greet", true);
    m_x.Chord("Control_L", "a");
    m_x.Chord("Control_L", "x");
    clipboardIs("Greet");
    previewHas("Greet", false);
    m_x.Chord("Control_L", "v");
    m_x.Chord("Control_L", "v");
    previewHas("GreetGreet", true);
    m_x.Chord("Control_L", "z");
    previewHas("GreetGreet", false);
    previewHas("Greet", true);
    m_x.Chord("Control_L", "a");
    m_x.Chord("Control_L", "c");
    clipboardIs("Greet");

    // The body's menu: 全选, then Ctrl+C copies the whole body.
    m_x.Click(window, lx + 80, ly + 60);
    EXPECT_TRUE(PopupItem(window, lx + 80, ly + 60, 3, 0, "全选", "edit-keys-menu", true));
    m_x.Chord("Control_L", "c");
    clipboardIs("hello worldhello world");

    // Ctrl+Enter sends as the button does.
    m_x.Key("End");
    m_x.Chord("Control_L", "Return");
    EXPECT_TRUE(Eventually([&] { return SiteMessage("Greet") == "Greet|hello worldhello world"; })) << SiteMessages();
    EXPECT_TRUE(WaitForPaneText(window, "字数: 0", COLOR_BTNTEXT));
    Shot(window, w, h, "edit-keys-sent");
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// The pane driven by the item lists of a class with stored items: the mode
// box's reply without a current message warns; each tab edits its own store's
// texts, which come back when the user returns to it; a note goes to the
// clicked member, a note reply to the clicked note's sender, and a
// double-clicked message switches to reply mode (subject off) and is replied to.
class ComposeListsEndToEnd : public ComposeEndToEnd {
protected:
    void SetUp() override
    {
        ComposeEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_folder.WriteConfig({{"compose", "preview", "0"}, {"update", "after_startup", "0"},
                              {"app_update", "startup", "0"}, {"read", "timeout", "1"}});
        const std::string folder = "accounts/demo/20001/";
        m_folder.Write(folder + "message.xml", FortyMessagesXml());
        m_folder.Write(folder + "contact.xml",
                       "<contact>\n\t<item custo_id=\"1\" id=\"100003\">\n\t\t<real_name>张伟</real_name>\n"
                       "\t\t<user_name>zw</user_name>\n\t</item>\n\t<item custo_id=\"2\" id=\"100004\">\n"
                       "\t\t<real_name>刘洋</real_name>\n\t\t<user_name>ly</user_name>\n\t</item>\n</contact>\n");
        m_folder.Write(folder + "private.xml",
                       "<private>\n\t<item custo_id=\"12\" id=\"12\" read=\"1\">\n\t\t<title>纸条</title>\n"
                       "\t\t<time>2006-06-01</time>\n\t\t<real_name>刘洋</real_name>\n\t\t<user_name>ly</user_name>\n"
                       "\t\t<user_id>100004</user_id>\n\t\t<reply_status>no</reply_status>\n\t</item>\n</private>\n");
        // The site's side of the stored message "主题27".
        m_sim.Edit([](tavrin::sim::Scenario& s) {
            tavrin::sim::Message m;
            m.id = "1027";
            m.title = "主题27";
            m.time = "2005-06-28 10:00";
            m.content = "内容27";
            m.user = "张三";
            m.userId = "100009";
            s.FindClass("20001")->messages.push_back(m);
        });
    }
    // The notes the site holds, as "[from>to|subject|content]".
    std::string SiteNotes()
    {
        return m_sim.Edit([](tavrin::sim::Scenario& s) {
            std::string out;
            for (const auto& n : s.FindClass("20001")->notes)
                out += "[" + n.senderId + ">" + n.receiverId + "|" + n.subject + "|" + n.content + "]";
            return out;
        });
    }
    std::string SiteReplies(const std::string& id)
    {
        return m_sim.Edit([&](tavrin::sim::Scenario& s) {
            std::string out;
            for (const auto& m : s.FindClass("20001")->messages)
                if (m.id == id)
                    for (const auto& r : m.replies)
                        out += "[" + r.content + "]";
            return out;
        });
    }
    // Types the subject and the body (their boxes right of and below the
    // subject's label) and waits for the count.
    void TypeTexts(unsigned long window, int lx, int ly, const char* subject, const char* body, const char* count)
    {
        m_x.Click(window, lx + 80, ly + 4);
        m_x.Type(subject);
        m_x.Click(window, lx + 80, ly + 60);
        m_x.Type(body);
        EXPECT_TRUE(WaitForPaneText(window, count, COLOR_BTNTEXT)) << count;
    }
};

TEST_F(ComposeListsEndToEnd, EachTabEditsItsOwnStoreAndSendsToTheClickedItem)
{
    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder));
    const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(WaitForSplashGone(window));
    ASSERT_TRUE(ClickDemoClass(window));
    int w = 0, h = 0;
    int lx = 0, ly = 0, sx = 0, sy = 0;
    ASSERT_TRUE(WaitForPaneText(window, "主题:", COLOR_BTNTEXT, &lx, &ly)) << run.Output();
    ASSERT_TRUE(WaitForPaneText(window, "发送", COLOR_BTNTEXT, &sx, &sy));
    EXPECT_TRUE(SubjectEnabled(window, lx, ly));

    // Reply by the mode box with no message selected: the subject box goes
    // off and the send warns.
    PickMode(window, "新留言", "Down");
    EXPECT_TRUE(WaitForModeText(window, "回复当前留言"));
    EXPECT_TRUE(Eventually([&] { return !SubjectEnabled(window, lx, ly); }));
    m_x.Click(window, sx + 6, sy + 4);
    const unsigned long box = m_x.WaitForWindow(tavrin::GbkToUtf8("回复留言"), run.Pid(), 10000);
    ASSERT_NE(box, 0u) << run.Output();
    // The desktop's own box, titled as the warning of a reply without a message.
    m_x.CapturePainted(box, w, h, "compose-lists-no-message");
    EXPECT_EQ(DialogTreatment(m_x, box, window), "") << "the warning";
    ASSERT_TRUE(m_x.WaitForFocus(box));
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return m_x.FindWindows(tavrin::GbkToUtf8("回复留言")).empty(); }));
    PickMode(window, "回复当前留言", "Up");
    EXPECT_TRUE(WaitForModeText(window, "新留言"));
    EXPECT_TRUE(Eventually([&] { return SubjectEnabled(window, lx, ly); }));

    // A draft on the messages tab.
    TypeTexts(window, lx, ly, "Draft", "draft", "字数: 5");

    // The notes tab: its own empty texts; a reply to the clicked note.
    ASSERT_TRUE(ClickTab(window, "悄悄话(", "compose-lists-notes-tab"));
    EXPECT_TRUE(WaitForModeText(window, "回复当前悄悄话"));
    EXPECT_TRUE(WaitForPaneText(window, "字数: 0", COLOR_BTNTEXT));
    ASSERT_TRUE(ClickRow(window, "纸条"));
    TypeTexts(window, lx, ly, "Re", "ok", "字数: 2");
    Shot(window, w, h, "compose-lists-note-reply");
    m_x.Click(window, sx + 6, sy + 4);
    EXPECT_TRUE(Eventually([&] { return SiteNotes().find("[100001>100004|Re|ok]") != std::string::npos; }))
        << SiteNotes();
    EXPECT_TRUE(WaitForPaneText(window, "字数: 0", COLOR_BTNTEXT));
    // The note answered is marked so, and saved.
    EXPECT_TRUE(Eventually([&] {
        return TempDir::Read(ClassFile("private.xml")).find("<reply_status>yes</reply_status>") != std::string::npos;
    })) << TempDir::Read(ClassFile("private.xml"));

    // The contacts tab: a note to the clicked member, left unsent while the
    // user looks at the messages, whose draft comes back, and back again.
    ASSERT_TRUE(ClickTab(window, "通讯录(", "compose-lists-contacts-tab"));
    EXPECT_TRUE(WaitForModeText(window, "新悄悄话"));
    ASSERT_TRUE(ClickRow(window, "张伟"));
    TypeTexts(window, lx, ly, "Hi", "note body", "字数: 9");
    ASSERT_TRUE(ClickTab(window, "留言(", "compose-lists-messages-tab"));
    EXPECT_TRUE(WaitForModeText(window, "新留言"));
    EXPECT_TRUE(WaitForPaneText(window, "字数: 5", COLOR_BTNTEXT)) << "the draft is back";
    ASSERT_TRUE(ClickTab(window, "通讯录(", "compose-lists-contacts-again"));
    EXPECT_TRUE(WaitForPaneText(window, "字数: 9", COLOR_BTNTEXT)) << "the note is back";
    m_x.Click(window, sx + 6, sy + 4);
    EXPECT_TRUE(Eventually([&] { return SiteNotes().find("[100001>100003|Hi|note body]") != std::string::npos; }))
        << SiteNotes();
    EXPECT_TRUE(WaitForPaneText(window, "字数: 0", COLOR_BTNTEXT));

    // Back on the messages: a double click on a message switches to reply
    // mode with the subject off; the draft's body is the reply.
    ASSERT_TRUE(ClickTab(window, "留言(", "compose-lists-messages-again"));
    EXPECT_TRUE(WaitForPaneText(window, "字数: 5", COLOR_BTNTEXT));
    ASSERT_TRUE(ReplyByDoubleClick(window, "主题27"));
    EXPECT_TRUE(WaitForModeText(window, "回复当前留言"));
    EXPECT_TRUE(Eventually([&] { return !SubjectEnabled(window, lx, ly); }));
    Shot(window, w, h, "compose-lists-reply");
    m_x.Click(window, sx + 6, sy + 4);
    EXPECT_TRUE(Eventually([&] { return SiteReplies("1027") == "[draft]"; })) << SiteReplies("1027");
    EXPECT_TRUE(WaitForPaneText(window, "字数: 0", COLOR_BTNTEXT));
    Shot(window, w, h, "compose-lists-replied");

    // The reply's update stores the message again, with its reply, under a
    // new number: it stays the selected one, and its page with the reply
    // stays in the display pane.
    EXPECT_TRUE(Eventually([&] { return TempDir::Read(ClassFile("message.htm")).find("draft") != std::string::npos; },
                           30))
        << TempDir::Read(ClassFile("message.htm"));
    std::vector<unsigned> shot;
    int panesTop = 0;
    EXPECT_TRUE(Eventually([&] {
        shot = Shot(window, w, h);
        panesTop = shot.empty() ? 0 : PanesTop(shot, w, h);
        // The page's title ink between the list and the compose pane.
        return !shot.empty() && CountPixels(shot, w, 330, panesTop + 170, w - 20, h - 420, [](int r, int g, int b) {
                                    return r == 0x1F && g == 0x4E && b == 0x8C;
                                }) > 20;
    }, 20)) << "the message page in the display pane";
    Shot(window, w, h, "compose-lists-reply-shown");
    // The list stayed at its top: the wheel brings the row into view.
    bool selected = false;
    for (int notch = 0; notch < 12 && !selected; ++notch) {
        int rx = 0, ry = 0;
        shot = Shot(window, w, h);
        for (bool bold : {true, false}) {
            if (!selected && ShowsText(shot, w, h, "主题27", bold, panesTop + 55, panesTop + 170, &rx, &ry)) {
                const unsigned p = shot[static_cast<size_t>(ry + 4) * w + rx - 3];
                selected = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) != ::GetSysColor(COLOR_WINDOW);
            }
        }
        if (!selected) {
            m_x.Click(window, 700, panesTop + 100, 5);
            usleep(300000);
        }
    }
    Shot(window, w, h, "compose-lists-reply-selected");
    EXPECT_TRUE(selected) << "the replied message stays selected";
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// The ChinaRen code dialog in the real program: the pane's send asks for the
// code over the class's picture; a wrong length keeps the dialog open with
// its error; two double-byte characters pass; the site rejects them, the
// provider fetches a new picture and the frame asks again over it; the code
// of that picture resubmits the kept body, which the site then takes.
class ChinaRenComposeEndToEnd : public ComposeEndToEnd {
protected:
    void SetUp() override
    {
        ComposeEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseChinaRenSite();
        m_folder.WriteConfig({{"compose", "preview", "0"}});
        // A picture stands in the class folder, as an earlier sign-in leaves it.
        m_folder.Write("accounts/crdemo/8801/auth_message.gif", tavrin::sim::chinaren::DrawCode("0000"));
    }
    std::filesystem::path ClassFolder() const
    {
        return std::filesystem::path(m_folder.Path()) / "accounts" / "crdemo" / "8801";
    }
    std::string PictureFile(const char* name = "auth_message.gif") const
    {
        return TempDir::Read(ClassFolder() / name);
    }
    // The code the site drew in the picture (by default the one the class
    // folder holds now).
    std::string CodeOfPicture(std::string picture = std::string())
    {
        if (picture.empty())
            picture = PictureFile();
        return m_chinaRen->Edit([&](tavrin::sim::chinaren::Data& d) {
            for (const auto& [query, code] : d.codes)
                if (tavrin::sim::chinaren::DrawCode(code) == picture)
                    return code;
            return std::string();
        });
    }
    std::string Board()
    {
        return m_chinaRen->Edit([](tavrin::sim::chinaren::Data& d) {
            std::string out;
            for (const auto& c : d.classes)
                if (c.id == "8801")
                    for (const auto& row : c.board)
                        out += "[" + row.content + "]";
            return out;
        });
    }
    // The album's comments as "[photo|author|text]".
    std::string Comments()
    {
        return m_chinaRen->Edit([](tavrin::sim::chinaren::Data& d) {
            std::string out;
            for (const auto& k : d.FindClass("8801")->albumComments)
                out += "[" + k.photoId + "|" + k.realName + "|" + k.text + "]";
            return out;
        });
    }
    // The box around the pixels of a colour in the window as shown.
    bool Bounds(unsigned long window, unsigned colour, RECT& box)
    {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        return ColourBounds(shot, w, h, colour, box);
    }
    unsigned long WaitForDialog(ProgramRun& run, const char* title)
    {
        return m_x.WaitForWindow(tavrin::GbkToUtf8(title), run.Pid(), 10000);
    }

};

TEST_F(ChinaRenComposeEndToEnd, TheCodeIsAskedOverThePictureAskedAgainWhenRejectedAndTheBodyResubmitted)
{
    ProgramRun run;
    const unsigned long window = StartAtClass(run, "初三(4)班");
    ASSERT_NE(window, 0u) << run.Output();
    int w = 0, h = 0;
    int lx = 0, ly = 0, sx = 0, sy = 0;
    ASSERT_TRUE(WaitForPaneText(window, "主题:", COLOR_BTNTEXT, &lx, &ly)) << run.Output();
    ASSERT_TRUE(WaitForPaneText(window, "发送", COLOR_BTNTEXT, &sx, &sy));
    m_x.Click(window, lx + 80, ly + 60);
    m_x.Type("hello");
    EXPECT_TRUE(WaitForPaneText(window, "字数: 5", COLOR_BTNTEXT));
    // A smiley from the picker: its popup opens above the button, framed in
    // its own blue; a click on the first cell puts picture 0 (":)") at the caret.
    int bx = 0, by = 0;
    ASSERT_TRUE(WaitForPaneText(window, "表情", COLOR_BTNTEXT, &bx, &by));
    m_x.Click(window, bx + 6, by + 4);
    RECT popup{};
    EXPECT_TRUE(Eventually([&] { return Bounds(window, 0x4F6BA0, popup); }));
    Shot(window, w, h, "compose-code-smileys");
    EXPECT_EQ(popup.right - popup.left + 1, 200);
    EXPECT_EQ(popup.bottom - popup.top + 1, 200);
    EXPECT_LE(popup.bottom, by) << "above the button";
    m_x.Click(window, popup.left + 12, popup.top + 12);
    EXPECT_TRUE(WaitForPaneText(window, "字数: 7", COLOR_BTNTEXT)) << "the picture stored as its code";
    m_x.Click(window, sx + 6, sy + 4);

    unsigned long dialog = WaitForDialog(run, "认证信息");
    ASSERT_NE(dialog, 0u) << run.Output();
    EXPECT_EQ(DialogTreatment(m_x, dialog, window), "") << "the code dialog";
    // The picture's own two colours show in the dialog.
    std::vector<unsigned> shot = m_x.CapturePainted(dialog, w, h, "compose-code-dialog");
    EXPECT_TRUE(ShowsDialogText(shot, w, h, "请输入上图中的验证信息:"));
    EXPECT_GT(std::count(shot.begin(), shot.end(), 0xFFF8F0u), 50) << "the picture's ground";
    EXPECT_GT(std::count(shot.begin(), shot.end(), 0x102080u), 20) << "its digits";
    // Three characters: the error, and the dialog stays.
    ASSERT_TRUE(m_x.WaitForFocus(dialog));
    m_x.Type("123");
    m_x.Key("Return");
    const unsigned long error = WaitForDialog(run, "错误");
    ASSERT_NE(error, 0u) << run.Output();
    ASSERT_TRUE(m_x.WaitForFocus(error));
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return m_x.FindWindows(tavrin::GbkToUtf8("错误")).empty(); }));
    EXPECT_FALSE(m_x.FindWindows(tavrin::GbkToUtf8("认证信息")).empty());
    // Two double-byte characters (the text is selected after the error) pass;
    // the site has no such code and rejects them.
    ASSERT_TRUE(m_x.WaitForFocus(dialog));
    m_x.TypeUnicode(reinterpret_cast<const char*>(u8"甲乙"));
    m_x.Key("Return");
    // Asked again, in a dialog of its own, over the new picture the provider
    // fetched (written before the frame hears of the rejection).
    const unsigned long first = dialog;
    EXPECT_TRUE(Eventually([&] {
        const std::vector<unsigned long> shown = m_x.FindWindows(tavrin::GbkToUtf8("认证信息"));
        return !shown.empty() && shown[0] != first;
    })) << run.Output();
    const std::string code = CodeOfPicture();
    ASSERT_EQ(code.size(), 4u);
    dialog = WaitForDialog(run, "认证信息");
    ASSERT_NE(dialog, 0u);
    shot = m_x.CapturePainted(dialog, w, h, "compose-code-again");
    EXPECT_TRUE(ShowsDialogText(shot, w, h, "验证码错误, 请重新输入:")) << "the rejection said";
    ASSERT_TRUE(m_x.WaitForFocus(dialog));
    EXPECT_EQ(Board().find("[hello:)]"), std::string::npos) << Board();
    m_x.Type(code);
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return Board().find("[hello:)]") != std::string::npos; })) << Board();
    Shot(window, w, h, "compose-code-sent");
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}


// A reply and a photo comment whose codes the site rejects: the message
// double-clicked in the list is replied to (the count holds the "To " line
// naming its author), the rejected reply's code is asked again (code 16) and
// the reply resubmitted; on the photos tab the subject is off, and the first
// comment of this start is asked for its code over the picture that the
// start's album reading fetched for the store's new key (no class-list
// reading ever ran for this account); the comment on the clicked photo is
// rejected, its new picture is deleted the moment it arrives, and the dialog
// asking again (code 15) shows the missing-picture image; the code typed
// there resubmits the comment. Unsent texts and the class's own name
// outlive a class-list update.
TEST_F(ChinaRenComposeEndToEnd, ARejectedReplyAndPhotoCommentAreAskedAgainAndResubmitted)
{
    m_chinaRen->Edit([](tavrin::sim::chinaren::Data& d) {
        tavrin::sim::chinaren::BoardRow row;
        row.id = "777";
        row.user = "王芳";
        row.time = "2005-05-31 20:00:00 星期二";
        row.content = "明天见";
        // Another member's: the board offers the user no delete link for it.
        row.deletable = false;
        d.FindClass("8801")->board.push_back(row);
    });
    // No popups over the pane.
    m_folder.WriteConfig({{"update", "new_info_popup", "0"}});
    // The user renamed the class in an earlier run.
    const std::filesystem::path accountFile = std::filesystem::path(m_folder.Path()) / "accounts/crdemo/tavrin.xml";
    std::string account = TempDir::Read(accountFile);
    const std::string siteName = "<custo_name>初三(4)班</custo_name>";
    ASSERT_NE(account.find(siteName), std::string::npos) << account;
    account.replace(account.find(siteName), siteName.size(), "<custo_name>CRNine</custo_name>");
    m_folder.Write("accounts/crdemo/tavrin.xml", account);
    ProgramRun run;
    const unsigned long window = StartAtClass(run, "CRNine");
    ASSERT_NE(window, 0u) << run.Output();
    int w = 0, h = 0;
    int lx = 0, ly = 0, sx = 0, sy = 0;
    ASSERT_TRUE(WaitForPaneText(window, "主题:", COLOR_BTNTEXT, &lx, &ly)) << run.Output();
    ASSERT_TRUE(WaitForPaneText(window, "发送", COLOR_BTNTEXT, &sx, &sy));

    // Reply mode by a double click on the board's message.
    ASSERT_TRUE(ReplyByDoubleClick(window, "明天见")) << run.Output();
    EXPECT_TRUE(WaitForModeText(window, "回复当前留言"));
    m_x.Click(window, lx + 80, ly + 60);
    m_x.Type("see you");
    // "To 王芳: " comes before the body.
    EXPECT_TRUE(WaitForPaneText(window, "字数: 14", COLOR_BTNTEXT));
    Shot(window, w, h, "compose-reply-typed");
    m_x.Click(window, sx + 6, sy + 4);
    unsigned long dialog = WaitForDialog(run, "认证信息");
    ASSERT_NE(dialog, 0u) << run.Output();
    ASSERT_TRUE(m_x.WaitForFocus(dialog));
    // Letters: the site's codes are digits, so it rejects them.
    m_x.Type("abcd");
    m_x.Key("Return");
    const unsigned long first = dialog;
    ASSERT_TRUE(Eventually([&] {
        const std::vector<unsigned long> shown = m_x.FindWindows(tavrin::GbkToUtf8("认证信息"));
        return !shown.empty() && shown[0] != first;
    })) << run.Output();
    dialog = WaitForDialog(run, "认证信息");
    const std::string replyCode = CodeOfPicture();
    ASSERT_EQ(replyCode.size(), 4u);
    m_x.CapturePainted(dialog, w, h, "compose-reply-again");
    ASSERT_TRUE(m_x.WaitForFocus(dialog));
    m_x.Type(replyCode);
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return Board().find("[To 王芳: see you]") != std::string::npos; })) << Board();

    // The photos tab: the subject box off, one entry in the mode box.
    int tx = 0, ty = 0;
    ASSERT_TRUE(WaitForText(window, "照片(", false, 25, 60, "compose-photo-tab", &tx, &ty));
    m_x.Click(window, tx + 10, ty + 6);
    EXPECT_TRUE(WaitForModeText(window, "新照片评论"));
    EXPECT_FALSE(SubjectEnabled(window, lx, ly));
    ASSERT_TRUE(ClickRow(window, "春游"));
    m_x.Click(window, lx + 80, ly + 60);
    m_x.Type("nice");
    EXPECT_TRUE(WaitForPaneText(window, "字数: 4", COLOR_BTNTEXT));
    // The start's album reading fetched the picture of the store's key.
    ASSERT_TRUE(Eventually([&] {
        const std::string fetched = PictureFile("auth_picture.gif");
        return !fetched.empty() && CodeOfPicture(fetched).size() == 4;
    })) << run.Output();
    m_x.Click(window, sx + 6, sy + 4);
    dialog = WaitForDialog(run, "认证信息");
    ASSERT_NE(dialog, 0u) << run.Output();
    ASSERT_TRUE(m_x.WaitForFocus(dialog));
    std::string picture;
    {
        DeleteOnArrival deleter(ClassFolder(), "auth_picture.gif");
        m_x.Type("abcd");
        m_x.Key("Return");
        picture = deleter.Take();
    }
    ASSERT_FALSE(picture.empty()) << "the new picture after the rejection";
    const std::string commentCode = CodeOfPicture(picture);
    ASSERT_EQ(commentCode.size(), 4u);
    const unsigned long asked = dialog;
    ASSERT_TRUE(Eventually([&] {
        const std::vector<unsigned long> shown = m_x.FindWindows(tavrin::GbkToUtf8("认证信息"));
        return !shown.empty() && shown[0] != asked;
    })) << run.Output();
    dialog = WaitForDialog(run, "认证信息");
    // The missing-picture image (its red), not a code picture.
    std::vector<unsigned> shot;
    ASSERT_TRUE(Eventually([&] {
        shot = m_x.CapturePainted(dialog, w, h, "compose-comment-missing");
        return std::count(shot.begin(), shot.end(), 0xCC0000u) > 20;
    })) << "auth_missing.gif";
    EXPECT_EQ(std::count(shot.begin(), shot.end(), 0xFFF8F0u), 0) << "no code picture";
    ASSERT_TRUE(m_x.WaitForFocus(dialog));
    m_x.Type(commentCode);
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return Comments().find("[202|陈晨|nice]") != std::string::npos; })) << Comments();
    EXPECT_TRUE(WaitForPaneText(window, "字数: 0", COLOR_BTNTEXT));
    Shot(window, w, h, "compose-comment-sent");

    // Unsent texts on the photo and message tabs, then the account's
    // class-list update (帐号 > 设置 > 更新班级信息): the class comes back as a
    // new object, with the name the user gave it and both texts.
    m_x.Click(window, lx + 80, ly + 60);
    m_x.Type("later");
    EXPECT_TRUE(WaitForPaneText(window, "字数: 5", COLOR_BTNTEXT));
    ASSERT_TRUE(WaitForText(window, "留言(", false, 25, 60, "compose-drafts-message-tab", &tx, &ty));
    m_x.Click(window, tx + 10, ty + 6);
    PickMode(window, "回复当前留言", "Up");
    EXPECT_TRUE(WaitForModeText(window, "新留言"));
    m_x.Click(window, lx + 80, ly + 60);
    m_x.Type("draft!");
    EXPECT_TRUE(WaitForPaneText(window, "字数: 6", COLOR_BTNTEXT));
    auto stamp = [&] {
        struct stat st{};
        stat(accountFile.c_str(), &st);
        return std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_nsec);
    };
    ASSERT_TRUE(ClickClass(window, "crdemo"));
    ASSERT_TRUE(WaitForTreeSelection(window, "crdemo"));
    const std::string before = stamp();
    ASSERT_TRUE(MenuKeys(window, {"Right", "Down", "s", "c"}));
    // The new list is written before the tree shows it.
    ASSERT_TRUE(Eventually([&] { return stamp() != before; }, 30)) << run.Output();
    EXPECT_FALSE(m_sim.Requests("/index.jsp").empty()) << "the home page was read";
    EXPECT_NE(TempDir::Read(accountFile).find("<custo_name>CRNine</custo_name>"), std::string::npos)
        << TempDir::Read(accountFile);
    Shot(window, w, h, "compose-drafts-list-updated");
    ASSERT_TRUE(ClickClass(window, "CRNine")) << "the name the user gave";
    EXPECT_TRUE(WaitForModeText(window, "新留言"));
    EXPECT_TRUE(WaitForPaneText(window, "字数: 6", COLOR_BTNTEXT)) << "the message draft";
    ASSERT_TRUE(WaitForText(window, "照片(", false, 25, 60, "compose-drafts-photo-tab", &tx, &ty));
    m_x.Click(window, tx + 10, ty + 6);
    EXPECT_TRUE(WaitForModeText(window, "新照片评论"));
    EXPECT_TRUE(WaitForPaneText(window, "字数: 5", COLOR_BTNTEXT)) << "the comment draft";
    Shot(window, w, h, "compose-drafts-kept");

    // Deletes the site does not do: the album keeps its photo, and the
    // board's message of another member has no delete link. Each stays in
    // the list and on the site, and a box and the status bar say so.
    m_chinaRen->Edit([](tavrin::sim::chinaren::Data& d) { d.FindClass("8801")->keepDeleted = true; });
    auto deleteOnTheSite = [&](const char* text, const std::string& shotName) {
        int x = 0, y = 0;
        const bool shown = Eventually(
            [&] {
                const std::vector<unsigned> rows = m_x.Capture(window, w, h);
                const int top = rows.empty() ? 0 : PanesTop(rows, w, h);
                return !rows.empty() && (ShowsText(rows, w, h, text, false, top + 55, top + 350, &x, &y) ||
                                         ShowsText(rows, w, h, text, true, top + 55, top + 350, &x, &y));
            },
            10);
        if (!shown)
            return 0ul;
        m_x.Click(window, x + 10, y + 6);
        if (!PopupItem(window, x + 10, y + 6, 3, 0, "删除", shotName + "-menu", true))
            return 0ul;
        const unsigned long ask = WaitForDialog(run, "警告");
        if (!ask)
            return 0ul;
        // The second choice: also on the site.
        m_x.Click(ask, 130, 111);
        m_x.Key("Return");
        const unsigned long told = m_x.WaitForWindow(tavrin::GbkToUtf8("错误"), run.Pid(), 30000);
        if (told)
            m_x.CapturePainted(told, w, h, shotName + "-box");
        return told;
    };
    unsigned long told = deleteOnTheSite("春游", "compose-kept-photo");
    ASSERT_NE(told, 0ul) << run.Output();
    EXPECT_TRUE(StatusBarShows(m_x, window, {"网站拒绝删除1条照片，照片仍然保留", "1条照片没能从网站上删除，仍然保留"}));
    m_x.Close(told);
    EXPECT_TRUE(Eventually([&] { return m_x.FindWindows(tavrin::GbkToUtf8("错误")).empty(); }));
    EXPECT_TRUE(ClickRow(window, "春游")) << "the photo stays";

    ASSERT_TRUE(WaitForText(window, "留言(", false, 25, 60, "compose-kept-message-tab", &tx, &ty));
    m_x.Click(window, tx + 10, ty + 6);
    told = deleteOnTheSite("明天见", "compose-kept-message");
    ASSERT_NE(told, 0ul) << run.Output();
    EXPECT_TRUE(StatusBarShows(m_x, window, {"网站拒绝删除1条留言，留言仍然保留"}));
    m_x.Close(told);
    EXPECT_TRUE(Eventually([&] { return m_x.FindWindows(tavrin::GbkToUtf8("错误")).empty(); }));
    EXPECT_TRUE(ClickRow(window, "明天见")) << "the message stays";
    const std::string site = m_chinaRen->Edit([](tavrin::sim::chinaren::Data& d) {
        std::string out;
        for (const auto& p : d.FindClass("8801")->album)
            out += "[" + p.id + "]";
        for (const auto& row : d.FindClass("8801")->board)
            out += "[" + row.id + "]";
        return out;
    });
    EXPECT_NE(site.find("[202]"), std::string::npos) << site;
    EXPECT_NE(site.find("[777]"), std::string::npos) << site;
    Shot(window, w, h, "compose-kept");
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

} // namespace
