// The update and list commands in the real program against the simulator:
// a stalled message board seen in the list's caption and stopped from the
// menu, the contacts-first questions, and deleting through the dialog.
// Commands are picked with the keyboard in the menus as a user does;
// screenshots of each step are saved under the build tree.
#include "platform/base/CodePage.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/app/PanesTop.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/Demo.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

using namespace tavrin::test;
using tavrin::sim::Fault;
using tavrin::sim::Gate;

namespace {

constexpr char kBoard[] = "/gy5460/jsp/liuyan/liuyan.jsp";
// The menu bar's rows at the frame's top; the lists' tab strip below the panes' top.
constexpr int kMenuBar = 22, kTabs0 = 25, kTabs1 = 60;

// Pixels of rows y0 to y1 that differ between two shots; -1 when their sizes differ.
int Differing(const std::vector<unsigned>& a, const std::vector<unsigned>& b, int w, int y0, int y1)
{
    if (a.size() != b.size() || w <= 0)
        return -1;
    const size_t end = std::min(a.size(), static_cast<size_t>(std::max(y1, 0)) * w);
    int n = 0;
    for (size_t i = static_cast<size_t>(std::max(y0, 0)) * w; i < end; ++i)
        n += a[i] != b[i];
    return n;
}

class UpdatesEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseDemoSite("演示帐号");
        // No timed pass: every update here is ordered by a command.
        m_folder.WriteConfig({{"update", "after_startup", "0"}, {"update", "period", "0"}});
    }

    unsigned long Start(ProgramRun& run)
    {
        if (!run.Start(m_folder, {}, {"LANG=en_US.UTF-8", "LC_ALL=", "LC_MESSAGES="}))
            return 0;
        const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
        if (window && !tavrin::test::WaitForSplashGone(m_x, window))
            return 0;
        return window;
    }
    // A label in the tree's font, plain or bold, in one capture.
    bool ShowsEither(unsigned long window, const char* text, int* x = nullptr, int* y = nullptr)
    {
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        return ShowsLabel(shot, cw, ch, text, false, x, y) || ShowsLabel(shot, cw, ch, text, true, x, y);
    }
    // Clicks the class in the tree and waits until the lists' tabs show its counts.
    void SelectClass(unsigned long window)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(Eventually([&] { return ShowsEither(window, "高三(2)班", &x, &y); }));
        m_x.Click(window, x + 10, y + 5);
        ASSERT_TRUE(WaitForText(window, "通讯录(", false, kTabs0, kTabs1, "app-updates-class-selected"))
            << "the class selected";
    }
    // The window once more than `pixels` of rows y0 to y1 differ from the
    // shot; empty when they never did.
    std::vector<unsigned> Changed(unsigned long window, const std::vector<unsigned>& before, int y0, int y1,
                                  int pixels)
    {
        std::vector<unsigned> shot;
        const bool changed = Eventually(
            [&] {
                int w = 0, h = 0;
                shot = m_x.Capture(window, w, h);
                return Differing(shot, before, w, y0, y1 < 0 ? h : y1) > pixels;
            },
            10);
        return changed ? shot : std::vector<unsigned>();
    }
    // Opens the menu bar with F10 and follows the mnemonics, each key once
    // the one before it shows (the first title lit, then each menu open); a
    // shot of the menus open before the last key. False when a step never showed.
    [[nodiscard]] bool Menu(unsigned long window, std::initializer_list<const char*> keys, const std::string& name = "")
    {
        int w = 0, h = 0;
        std::vector<unsigned> shot = m_x.CapturePainted(window, w, h);
        m_x.Key("F10");
        shot = Changed(window, shot, 0, kMenuBar, 20);
        size_t n = 0;
        for (const char* key : keys) {
            if (shot.empty())
                return false;
            if (++n == keys.size()) {
                if (!name.empty())
                    m_x.Capture(window, w, h, name);
                m_x.Key(key);
                return true;
            }
            m_x.Key(key);
            shot = Changed(window, shot, kMenuBar, -1, 2000);
        }
        return !shot.empty();
    }
    // F10 lights the menu bar and Escape puts it out: once both showed, the
    // frame has handled every input before them.
    [[nodiscard]] bool HandledSoFar(unsigned long window)
    {
        int w = 0, h = 0;
        const std::vector<unsigned> before = m_x.CapturePainted(window, w, h);
        m_x.Key("F10");
        if (Changed(window, before, 0, kMenuBar, 20).empty())
            return false;
        m_x.Key("Escape");
        return Eventually(
            [&] {
                const std::vector<unsigned> shot = m_x.Capture(window, w, h);
                return Differing(shot, before, w, 0, kMenuBar) == 0;
            },
            10);
    }
    // The messages of the class's store.
    size_t StoredMessages()
    {
        const std::string xml =
            tavrin::test::TempDir::Read(std::filesystem::path(m_folder.Path()) / "accounts/demo/20001/message.xml");
        size_t items = 0;
        for (size_t at = xml.find("<item "); at != std::string::npos; at = xml.find("<item ", at + 1))
            ++items;
        return items;
    }
    static bool Arrived(const std::shared_ptr<Gate>& gate)
    {
        return Eventually([&] { return gate->Arrivals() >= 1; });
    }
    size_t Asked(const char* path, const char* classId = "20001")
    {
        size_t n = 0;
        for (const auto& request : m_sim.Requests(path))
            n += request.Field("classID") == classId;
        return n;
    }
    unsigned long WaitFor(ProgramRun& run, const char* title, int timeoutMs = 20000)
    {
        return m_x.WaitForWindow(tavrin::GbkToUtf8(title), run.Pid(), timeoutMs);
    }
    bool Gone(const char* title)
    {
        return Eventually([&] { return m_x.FindWindows(tavrin::GbkToUtf8(title)).empty(); }, 10);
    }
    // Closes the frame; an update still running is confirmed away.
    int Close(ProgramRun& run, unsigned long window) { return CloseAnsweringUpdate(m_x, run, window, true); }
};

TEST_F(UpdatesEndToEnd, AStalledBoardShowsTheUpdateAndStopsFromTheMenu)
{
    auto first = std::make_shared<Gate>();
    auto second = std::make_shared<Gate>();
    m_sim.SetFault("", kBoard, Fault::StallAt(first).Times(1));
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    SelectClass(window);
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, "app-updates-idle");

    // 班级 > 读取 > 留言 > 最新留言.
    ASSERT_TRUE(Menu(window, {"c", "u", "m", "n"}, "app-updates-menu-newest")) << "the menus open";
    ASSERT_TRUE(Arrived(first)) << run.Output();
    std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch, "app-updates-first-page-stalled");
    EXPECT_TRUE(StopEnabled(shot, cw, ch)) << "the stop button is enabled";
    // The second page stalls after the first is stored.
    m_sim.SetFault("", kBoard, Fault::StallAt(second).Times(1));
    first->Open();
    ASSERT_TRUE(Arrived(second)) << run.Output();
    shot = m_x.CapturePainted(window, cw, ch, "app-updates-second-page-stalled");
    EXPECT_EQ(ListInk(shot, cw, ch), 0) << "the list is emptied while the stored page counts";
    // The messages tab's title, in the tab's own font.
    EXPECT_TRUE(ShowsTextIn(shot, cw, ch, "留言(0/0)[更新中...]", false)) << "the tab tells the update runs";
    EXPECT_TRUE(StopEnabled(shot, cw, ch));

    // 班级 > 读取 > 留言 > 停止读取: the stalled request is given up and the
    // stored page comes back.
    ASSERT_TRUE(Menu(window, {"c", "u", "m", "s"})) << "the menus open";
    EXPECT_TRUE(Eventually([&] {
        shot = m_x.Capture(window, cw, ch);
        return ListInk(shot, cw, ch) > 200 && !StopEnabled(shot, cw, ch);
    })) << "the stored page is back and nothing runs";
    m_x.CapturePainted(window, cw, ch, "app-updates-stopped");
    EXPECT_EQ(m_sim.Count(kBoard), 2u) << "no page after the stopped one";
    second->Open();
    EXPECT_EQ(Close(run, window), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// The class's four updates from the split button, the board and the member
// page hanging at the site, on a class whose member list was never read:
// the notes are kept only for members, so their update waits for the member
// list and stores nothing meanwhile. With the account selected in the tree,
// one press of the stop button ends them all: the member pass gives up
// without its visit pass, the notes' update with it, and the tabs leave
// their busy state.
TEST_F(UpdatesEndToEnd, TheSplitButtonsUpdateAndOneStopEndsEverything)
{
    auto gate = std::make_shared<Gate>();
    auto members = std::make_shared<Gate>();
    m_sim.SetFault("", kBoard, Fault::StallAt(gate).Times(1));
    m_sim.SetFault("", "/gy5460/jsp/person/person.jsp", Fault::StallAt(members).Times(1));
    m_sim.Edit([](tavrin::sim::Scenario& s) {
        auto note = [](const char* id, const char* subject, const char* name, const char* sender) {
            return tavrin::sim::MakeNote(id, subject, subject, name, sender, "100001");
        };
        s.Class("20001").notes = {note("903", "聚会", "王芳", "100002"), note("902", "新来的", "赵新", "100099"),
                                  note("901", "你好", "张伟", "100003")};
        return 0;
    });
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    SelectClass(window);
    int cw = 0, ch = 0;
    std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch, "app-updates-buttons-idle");
    EXPECT_FALSE(StopEnabled(shot, cw, ch)) << "nothing to stop yet";

    // The button part of the refresh button: the class's four updates.
    m_x.Click(window, kRefreshX, kButtonY);
    ASSERT_TRUE(Arrived(gate)) << run.Output();
    ASSERT_TRUE(Arrived(members)) << run.Output();
    EXPECT_TRUE(Eventually([&] {
        return Asked("/gy5460/jsp/picture/picture.jsp") >= 1 && Asked("/gy5460/jsp/privacy/privacyDisplay.jsp") >= 1;
    })) << "photos and notes besides the board and the members";
    const std::filesystem::path notes = std::filesystem::path(m_folder.Path()) / "accounts/demo/20001/private.xml";
    // The bars take their states when the frame is idle.
    ASSERT_TRUE(Eventually([&] {
        shot = m_x.Capture(window, cw, ch);
        return StopEnabled(shot, cw, ch);
    })) << "the stop button is enabled while the board stalls";
    shot = m_x.CapturePainted(window, cw, ch, "app-updates-buttons-running");
    EXPECT_TRUE(ShowsTextIn(shot, cw, ch, "[更新中...]", false)) << "a tab tells an update runs";

    // The account selected instead of its class: the stop still reaches
    // every update of every class.
    int ax = 0, ay = 0;
    ASSERT_TRUE(Eventually([&] { return ShowsEither(window, "演示帐号", &ax, &ay); }));
    m_x.Click(window, ax + 10, ay + 5);
    EXPECT_TRUE(Eventually([&] {
        shot = m_x.Capture(window, cw, ch);
        return StopEnabled(shot, cw, ch);
    })) << "enabled with the account selected";
    m_x.Click(window, kStopX, kButtonY);
    EXPECT_TRUE(Eventually([&] {
        shot = m_x.Capture(window, cw, ch);
        return !StopEnabled(shot, cw, ch);
    })) << "nothing left to stop after one press";
    m_x.CapturePainted(window, cw, ch, "app-updates-buttons-stopped");
    EXPECT_EQ(m_sim.Count(kBoard), 1u) << "the board's update ended at its stalled first page";
    EXPECT_EQ(Asked("/gy5460/jsp/txlClass/visitCount.jsp"), 0u) << "no visit pass after the stopped member pass";
    EXPECT_EQ(tavrin::test::TempDir::Read(notes).find("<item"), std::string::npos) << "no note judged without the list";
    SelectClass(window);
    EXPECT_TRUE(Eventually([&] {
        shot = m_x.Capture(window, cw, ch);
        return !ShowsTextIn(shot, cw, ch, "[更新中...]", false);
    })) << "the tabs leave their busy state";
    m_x.CapturePainted(window, cw, ch, "app-updates-buttons-stopped-class");
    gate->Open();
    members->Open();
    EXPECT_EQ(Asked("/gy5460/jsp/txlClass/visitCount.jsp"), 0u);
    EXPECT_EQ(Close(run, window), 0) << run.Output();
}

TEST_F(UpdatesEndToEnd, NotesAndVisitsAskForTheMembersFirst)
{
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    SelectClass(window);

    // 班级 > 读取 > 通讯录 > 访问信息, cancelled: nothing is read.
    ASSERT_TRUE(Menu(window, {"c", "u", "c", "b"}, "app-updates-menu-visits")) << "the menus open";
    unsigned long box = WaitFor(run, "在线信息");
    ASSERT_NE(box, 0u) << run.Output();
    int bw = 0, bh = 0;
    m_x.CapturePainted(box, bw, bh, "app-updates-visits-asked");
    ClickBoxButton(m_x, box, false);
    ASSERT_TRUE(Gone("在线信息"));
    ASSERT_TRUE(m_x.WaitForFocus(window)) << "the frame active again";
    ASSERT_TRUE(HandledSoFar(window)) << "the frame handled the answer";
    EXPECT_EQ(Asked("/gy5460/jsp/person/person.jsp"), 0u) << "cancelled: nothing read";

    // 班级 > 读取 > 在线信息 > 所有信息, OK: only the members are read.
    ASSERT_TRUE(Menu(window, {"c", "u", "o", "a"})) << "the menus open";
    box = WaitFor(run, "在线信息");
    ASSERT_NE(box, 0u) << run.Output();
    m_x.CapturePainted(box, bw, bh, "app-updates-notes-asked");
    ClickBoxButton(m_x, box, true);
    ASSERT_TRUE(Gone("在线信息"));
    EXPECT_TRUE(Eventually([&] { return Asked("/gy5460/jsp/person/person.jsp") >= 1; }));
    // The member update ends with its list stored; nothing else was ordered.
    const std::filesystem::path members = std::filesystem::path(m_folder.Path()) / "accounts/demo/20001/contact.xml";
    int cw = 0, ch = 0;
    EXPECT_TRUE(Eventually([&] {
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        return tavrin::test::TempDir::Read(members).find("<item ") != std::string::npos && !shot.empty() &&
               !ShowsTextIn(shot, cw, ch, "[更新中...]", false);
    })) << "the member update ended";
    ASSERT_TRUE(HandledSoFar(window)) << "the frame handled the update's end";
    m_x.CapturePainted(window, cw, ch, "app-updates-members-read");
    EXPECT_EQ(Asked("/gy5460/jsp/privacy/privacyDisplay.jsp"), 0u) << "the notes are ordered again afterwards";
    EXPECT_EQ(Close(run, window), 0) << run.Output();
}

// Each choice of the delete dialog reached through the row's menu (a real
// right click) on the first row. The second choice posts the delete to the
// site; the demo member may delete only his own message, the pinned first
// row, which the site drops and the program then drops too. Neither choice
// and the first delete the next first rows here only.
TEST_F(UpdatesEndToEnd, DeleteThroughTheDialog)
{
    const char* deletePage = "/gy5460/jsp/liuyan/deleteLiuyan.jsp";
    const char* messagePage = "/gy5460/jsp/liuyan/critique.jsp";
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    SelectClass(window);
    // The board first: 班级 > 读取 > 留言 > 最新留言; both pages read.
    ASSERT_TRUE(Menu(window, {"c", "u", "m", "n"})) << "the menus open";
    ASSERT_TRUE(Eventually([&] { return m_sim.Count(kBoard) >= 2; })) << run.Output();
    int cw = 0, ch = 0;
    // The first row of the message list, on its subject (the menu comes only on an item label).
    const int rowX = 372, rowY = 163;
    auto firstRowShows = [&](const char* subject) {
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        return ShowsText(shot, cw, ch, subject, true, rowY - 12, rowY + 12) ||
               ShowsText(shot, cw, ch, subject, false, rowY - 12, rowY + 12);
    };
    ASSERT_TRUE(Eventually([&] { return firstRowShows("班级聚会通知"); })) << "the pinned message first";
    m_x.CapturePainted(window, cw, ch, "app-updates-board-read");

    struct Case {
        const char* what;
        int radioY; // the radio clicked in the dialog before Return, 0 for none
        bool server;
    };
    const Case cases[] = {
        {"the second choice", 111, true},
        {"neither choice", 0, false},
        {"the first choice", 88, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_x.Click(window, rowX, rowY);
        ASSERT_TRUE(PopupItem(window, rowX, rowY, 3, 0, "删除", "app-updates-delete-menu-" + std::to_string(n + 1),
                              true));
        const unsigned long dlg = WaitFor(run, "警告");
        ASSERT_NE(dlg, 0u) << run.Output();
        int dw = 0, dh = 0;
        if (c.radioY) {
            const std::vector<unsigned> unticked = m_x.CapturePainted(dlg, dw, dh);
            m_x.Click(dlg, 130, c.radioY);
            // Ticked: the radio's row is drawn anew.
            EXPECT_TRUE(Eventually([&] {
                return Differing(m_x.Capture(dlg, dw, dh), unticked, dw, c.radioY - 10, c.radioY + 10) > 10;
            }, 10)) << "the radio ticked";
        }
        const std::vector<unsigned> shot =
            m_x.CapturePainted(dlg, dw, dh, "app-updates-delete-dialog-" + std::to_string(++n));
        EXPECT_TRUE(ShowsDialogText(shot, dw, dh, "确定要删除选中的留言吗？"));
        const size_t before = m_sim.Count(deletePage);
        const size_t stored = StoredMessages();
        m_x.Key("Return");
        ASSERT_TRUE(Gone("警告"));
        if (c.server) {
            EXPECT_TRUE(Eventually([&] { return m_sim.Count(deletePage) > before; })) << "posted to the site";
            // The program asks the message's page whether it is gone, then
            // drops it and refreshes the list.
            EXPECT_TRUE(Eventually([&] { return m_sim.Count(messagePage) >= 1; }));
            EXPECT_TRUE(Eventually([&] { return !firstRowShows("班级聚会通知"); })) << "dropped here too";
        } else {
            // Dropped from the store; a delete posted to the site would have come first.
            EXPECT_TRUE(Eventually([&] { return StoredMessages() < stored; })) << "dropped here";
            EXPECT_EQ(m_sim.Count(deletePage), before) << "nothing on the site";
        }
        m_x.CapturePainted(window, cw, ch, "app-updates-deleted-" + std::to_string(n));
    }
    EXPECT_EQ(Close(run, window), 0) << run.Output();
    size_t onSite = 0;
    m_sim.Edit([&](tavrin::sim::Scenario& s) {
        onSite = s.Class("20001").messages.size();
        return 0;
    });
    EXPECT_EQ(onSite, 19u) << "the site deleted one";
    // One deleted on the site and then here, two here only: 20 messages less 3.
    const std::string file = m_folder.Path() + "/accounts/demo/20001/message.xml";
    FILE* in = std::fopen(file.c_str(), "rb");
    ASSERT_NE(in, nullptr) << file;
    std::string xml;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
        xml.append(chunk, got);
    std::fclose(in);
    size_t items = 0;
    for (size_t at = xml.find("<item "); at != std::string::npos; at = xml.find("<item ", at + 1))
        ++items;
    EXPECT_EQ(items, 17u) << xml.substr(0, 400);
    EXPECT_EQ(xml.find("id=\"5001"), std::string::npos) << "the pinned message is gone from the file";
}

} // namespace
