// The options command in the real program: opened from the menu bar by its
// keys, a reading interval beyond the timer refused with the framework's
// message, the corrected one written to config.xml on OK. Against the
// simulator, by keys and clicks: the search box, read all, deleting classes
// and accounts, the access password, renaming, and the timer the options arm.
#include "platform/base/CodePage.h"
#include "providers/5460/PhotoUpload.h"
#include "providers/chinaren/site.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/app/PanesTop.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/Demo.h"
#include "tests/sim/Pictures.h"
#include "tests/support/ProgramHarness.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavrin::test;

namespace {

// The framework's range message over the options dialog: a box of its own
// beside the frame; 0 when none shows within the seconds.
unsigned long WaitForRangeMessage(XSession& x, unsigned long frame, int seconds)
{
    unsigned long box = 0;
    Eventually(
        [&] {
            for (const char* title : {"Tavrin", "Error"})
                for (unsigned long found : x.FindWindows(title))
                    if (found != frame && x.IsShown(found))
                        box = found;
            return box != 0;
        },
        seconds);
    return box;
}

// The translation settings in the environment of the browser engine's web
// process started by the program ("LANGUAGE=... LC_MESSAGES=..."); empty
// when no such process runs.
std::string EngineLanguage(pid_t program)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (line.find("(WebKitWebProces") == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        if (parent != program)
            continue;
        std::ifstream environ(entry.path() / "environ");
        std::string language, messages, variable;
        while (std::getline(environ, variable, '\0')) {
            if (variable.rfind("LANGUAGE=", 0) == 0)
                language = variable;
            if (variable.rfind("LC_MESSAGES=", 0) == 0)
                messages = variable;
        }
        return language + " " + messages;
    }
    return "";
}

// A control of the options dialog in dialog units, as laid out.
struct DialogRect {
    int x, y, w, h;
};

// The dialog's size in dialog units.
constexpr int kOptionsWide = 310, kOptionsHigh = 288;

// The edits of the counts and of the time zone.
constexpr DialogRect kListNumber{85, 194, 40, 14}, kReadTimeout{202, 194, 40, 14}, kPeriod{103, 67, 27, 14},
    kViewNumber{85, 212, 40, 14}, kTimeZone{202, 228, 40, 14};

// The check boxes; a box's square lies at its left, its words right of it.
struct OptionsBox {
    const char* words;
    DialogRect place;
    bool ticked; // in a fresh configuration
};
constexpr OptionsBox kOptionsBoxes[] = {
    {"最新留言", {22, 31, 48, 10}, true},   {"所有留言", {22, 45, 48, 10}, false},
    {"最新索引", {88, 31, 48, 10}, false},  {"详细数据", {88, 45, 48, 10}, true},
    {"访问信息", {160, 31, 48, 10}, true},  {"全部资料", {160, 45, 48, 10}, false},
    {"最新信息", {225, 31, 48, 10}, true},  {"所有信息", {225, 45, 48, 10}, false},
    {"其他信息", {22, 69, 48, 10}, true},   {"启动后立即读取", {208, 68, 69, 10}, true},
    {"启动时检查更新", {15, 163, 72, 10}, true}, {"忽略非稳定版本", {184, 163, 72, 10}, false},
    {"有新信息时弹出提示窗口", {156, 214, 104, 10}, true}, {"启动后最小化", {15, 245, 64, 10}, false},
    {"最小化时隐藏主窗口", {85, 245, 88, 10}, true}, {"只允许运行一个 Tavrin 实例", {180, 245, 117, 10}, false},
};

// The options dialog's shot, read in dialog units.
struct OptionsShot {
    std::vector<unsigned> pixels;
    int w = 0, h = 0;

    // Takes the dialog's painted pixels, saved under the name.
    void Take(XSession& x, unsigned long dialog, const std::string& name)
    {
        pixels = x.CapturePainted(dialog, w, h, name);
    }

    int X(int units) const { return units * w / kOptionsWide; }
    int Y(int units) const { return units * h / kOptionsHigh; }
    // Whether the edit shows exactly this text among what it shows.
    bool EditShows(const DialogRect& r, const char* text) const
    {
        const int x0 = X(r.x), y0 = Y(r.y), x1 = X(r.x + r.w), y1 = Y(r.y + r.h);
        return ShowsTextIn(Crop(pixels, w, x0, y0, x1, y1), x1 - x0, y1 - y0, text, false);
    }
    // Dark ink in a check box's words: none while it is greyed.
    int Words(const DialogRect& r) const
    {
        return CountPixels(pixels, w, X(r.x) + 16, Y(r.y), X(r.x + r.w), Y(r.y + r.h),
                           [](int red, int green, int blue) { return red < 80 && green < 80 && blue < 80; });
    }
    // Dark ink in a check box's square: its tick, besides its frame.
    int Tick(const DialogRect& r) const
    {
        const int mid = Y(r.y) + Y(r.h) / 2;
        return CountPixels(pixels, w, X(r.x), mid - 7, X(r.x) + 14, mid + 7,
                           [](int red, int green, int blue) { return red < 80 && green < 80 && blue < 80; });
    }
};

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
    m_x.PlayTray();
    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder));
    const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
    ASSERT_NE(window, 0u) << run.Output();
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch);
    m_x.Key("Escape"); // the splash
    ASSERT_TRUE(WaitForSplashGone(window)) << "the splash closes";

    // F10 selects "文件", Down opens it on "选项(&O)...", Return runs it.
    ASSERT_TRUE(MenuKeys(window, {"Down", "Return"}));
    const unsigned long options = m_x.WaitForWindow(tavrin::GbkToUtf8("参数设置"), run.Pid());
    ASSERT_NE(options, 0u) << run.Output();
    int dw = 0, dh = 0;
    const std::vector<unsigned> shot = m_x.CapturePainted(options, dw, dh, "options-dialog");
    EXPECT_GT(dw, 300);
    EXPECT_GT(dh, 300);
    EXPECT_EQ(DialogTreatment(m_x, options, window), "");

    // The window manager minimises the dialog all the same, and the main
    // window with it, which goes to the tray; a double click on the icon
    // brings the main window back with the dialog over it, taking the keys.
    m_x.Iconify(options);
    ASSERT_TRUE(m_x.WaitForDockRequest()) << "the icon docks in the tray\n" << run.Output();
    ASSERT_TRUE(m_x.WaitForWmState(window, 0)) << "the main window in the tray";
    // Beside the dialog's place, not over it.
    const unsigned long icon = m_x.EmbedDockedIcon(1200, 900);
    ASSERT_NE(icon, 0u);
    m_x.CapturePainted(icon, dw, dh);
    m_x.DoubleClick(icon, 16, 16);
    EXPECT_TRUE(m_x.WaitForWmState(window, 1)) << "the main window is back";
    EXPECT_TRUE(m_x.WaitForWmState(options, 1)) << "and the dialog with it";
    EXPECT_TRUE(m_x.WaitForFocus(options)) << "the dialog has the keys";
    OptionsShot back;
    EXPECT_TRUE(Eventually(
        [&] {
            back.Take(m_x, options, "");
            // Its words in ink on the face, not a window still unpainted.
            const DialogRect& r = kOptionsBoxes[0].place;
            const int face = CountPixels(back.pixels, back.w, back.X(r.x) + 16, back.Y(r.y), back.X(r.x + r.w),
                                         back.Y(r.y + r.h),
                                         [](int red, int green, int blue) { return red > 150 && green > 150 && blue > 150; });
            return back.Words(r) > 20 && face > 100;
        },
        10))
        << "the dialog is drawn again";
    m_x.CapturePainted(options, dw, dh, "options-back-from-tray");

    // Into the tray once more, the main window minimised this time. The
    // icon's menu item 选项 opens no second dialog: the main window comes
    // back with this one over it, taking the keys.
    m_x.Iconify(window);
    ASSERT_TRUE(m_x.WaitForWmState(window, 0)) << "the main window in the tray again";
    ASSERT_TRUE(m_x.WaitForDockRequest()) << "the icon docks again\n" << run.Output();
    const unsigned long again = m_x.EmbedDockedIcon(1200, 900);
    ASSERT_NE(again, 0u);
    m_x.CapturePainted(again, dw, dh);
    const unsigned long root = m_x.Root();
    int sw = 0, sh = 0, ix = 0, iy = 0;
    m_x.ClickForMenu(again, 16, 16, 3);
    ASSERT_TRUE(Eventually(
        [&] {
            const std::vector<unsigned> menu = m_x.Capture(root, sw, sh);
            return ShowsTextIn(menu, sw, sh, "显示主窗口", true) && ShowsTextIn(menu, sw, sh, "选项", false, &ix, &iy);
        },
        10))
        << "the icon's menu opens";
    m_x.Capture(root, sw, sh, "options-tray-menu");
    m_x.Click(root, ix + 6, iy + 6);
    EXPECT_TRUE(m_x.WaitForWmState(window, 1)) << "the main window is back";
    EXPECT_TRUE(m_x.WaitForWmState(options, 1)) << "and the dialog with it";
    EXPECT_TRUE(m_x.WaitForFocus(options)) << "the running dialog has the keys";
    // The command that moved the focus is the one that would have opened a
    // second dialog.
    int shown = 0;
    for (unsigned long found : m_x.FindWindows(tavrin::GbkToUtf8("参数设置")))
        shown += m_x.IsShown(found);
    EXPECT_EQ(shown, 1) << "one options dialog";
    m_x.CapturePainted(options, dw, dh, "options-forward-from-tray-menu");
    m_x.StopTray();

    // The focus starts on the first box: nine boxes on, the interval, whose
    // text the tab selects.
    for (int i = 0; i < 9; ++i)
        m_x.Key("Tab");
    m_x.Type("40000");
    OptionsShot typed;
    EXPECT_TRUE(Eventually(
        [&] {
            typed.Take(m_x, options, "");
            return typed.EditShows(kPeriod, "40000");
        },
        10))
        << "the interval typed";
    m_x.CapturePainted(options, dw, dh, "options-typed");
    m_x.Key("Return");
    // The framework's range message: a box of its own over the dialog.
    const unsigned long box = WaitForRangeMessage(m_x, window, 10);
    const bool refused = box != 0;
    EXPECT_TRUE(refused) << "the framework's range message";
    if (refused) {
        int bw = 0, bh = 0;
        m_x.CapturePainted(box, bw, bh, "options-range-message");
        EXPECT_EQ(DialogTreatment(m_x, box, options), "") << "the message box";
        m_x.Key("Return");
        EXPECT_TRUE(Eventually([&] { return !m_x.IsShown(box); }, 10)) << "the message closes";
    }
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

    // 帮助 > 关于: a dialog too. Minimised from the desktop, it goes with the
    // main window and comes back with it; Esc closes it.
    ASSERT_TRUE(Eventually([&] { return !m_x.IsShown(options); }, 10));
    ASSERT_TRUE(MenuKeys(window, {"Left", "Down", "a"}));
    const unsigned long about = m_x.WaitForWindow(tavrin::GbkToUtf8("关于 Tavrin"), run.Pid(), 10000);
    ASSERT_NE(about, 0u) << run.Output();
    EXPECT_EQ(DialogTreatment(m_x, about, window), "");
    m_x.Iconify(about);
    EXPECT_TRUE(m_x.WaitForWmState(window, 3)) << "the main window minimised with the dialog";
    EXPECT_TRUE(m_x.WaitForWmState(about, 3));
    m_x.Activate(about);
    EXPECT_TRUE(m_x.WaitForWmState(window, 1)) << "and back with it";
    EXPECT_TRUE(m_x.WaitForWmState(about, 1));
    ASSERT_TRUE(m_x.WaitForFocus(about)) << "the dialog has the keys, not its disabled owner";
    m_x.CapturePainted(about, dw, dh, "about-back");
    m_x.Key("Escape");
    EXPECT_TRUE(Eventually([&] { return !m_x.IsShown(about); }, 10)) << "the about box closes";

    // A menu open over the bars: a click on the toolbar's 写留言 button only
    // closes the menu, and the compose pane stays; with no menu open the
    // same click hides the pane.
    auto shows = [&](const char* text) {
        int w = 0, h = 0;
        const std::vector<unsigned> now = m_x.Capture(window, w, h);
        return !now.empty() && ShowsTextIn(now, w, h, text, false);
    };
    ASSERT_TRUE(Eventually([&] { return shows("字数"); }, 10)) << "the compose pane shows";
    int fw = 0, fh = 0, tx = 0, ty = 0;
    const std::vector<unsigned> bars = m_x.CapturePainted(window, fw, fh);
    ASSERT_TRUE(ShowsText(bars, fw, fh, "文件", false, 0, PanesTop(bars, fw, fh), &tx, &ty));
    ASSERT_TRUE(PopupItem(window, tx + 6, ty + 6, 1, ty + 12, "退出", "menu-over-the-toolbar", false))
        << "the menu opens";
    m_x.Click(window, kComposeX, kButtonY);
    EXPECT_TRUE(Eventually([&] { return !shows("退出"); }, 10)) << "the click closes the menu";
    // The menu bar answering F10 and Esc shows the click behind them handled.
    EXPECT_TRUE(MenuKey(window, "F10"));
    EXPECT_TRUE(MenuKey(window, "Escape"));
    m_x.CapturePainted(window, fw, fh, "menu-closed-by-the-toolbar");
    EXPECT_TRUE(shows("字数")) << "the button did nothing";
    m_x.Click(window, kComposeX, kButtonY);
    EXPECT_TRUE(Eventually([&] { return !shows("字数"); }, 10)) << "with no menu open the click hides the pane";
    m_x.CapturePainted(window, fw, fh, "compose-hidden-by-the-toolbar");

    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// The search box, read all and delete class in the real program against the
// simulator's demo class "高三(2)班" (20001) of account "演示帐号".
namespace {

// Bands below the panes' top: the list's tab strip and its first rows.
constexpr int kTabs0 = 25, kTabs1 = 60, kRows0 = 55, kRows1 = 350;
constexpr char kBoard[] = "/gy5460/jsp/liuyan/liuyan.jsp";

class ClassCommandsEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseDemoSite("演示帐号");
        m_folder.WriteConfig({{"update", "after_startup", "0"}, {"update", "period", "0"},
                              {"app_update", "startup", "0"}});
        m_folder.Write("accounts/demo/20001/message.xml", FortyMessagesXml());
    }

    unsigned long Start(ProgramRun& run)
    {
        if (!run.Start(m_folder))
            return 0;
        const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
        return window && WaitForSplashGone(window) ? window : 0;
    }
    // Presses F8, which hides the compose pane, and waits until its send
    // button is gone: the program has then handled what came before the key.
    bool HideComposeByKey(unsigned long window)
    {
        m_x.Key("F8");
        return Eventually(
            [&] {
                int w = 0, h = 0;
                const std::vector<unsigned> now = m_x.Capture(window, w, h);
                return !now.empty() && !ShowsTextIn(now, w, h, "发送", false);
            },
            10);
    }
    // 文件 > 选项: the options dialog, or 0.
    unsigned long OpenOptions(ProgramRun& run, unsigned long window)
    {
        if (!MenuKeys(window, {"Down", "Return"}))
            return 0;
        return m_x.WaitForWindow(tavrin::GbkToUtf8("参数设置"), run.Pid());
    }
    // The label in the tree (plain or bold) in one capture, above the lists' rows.
    bool TreeShows(unsigned long window, const char* label, int* x = nullptr, int* y = nullptr)
    {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        const int top = shot.empty() ? 0 : PanesTop(shot, w, h);
        return ShowsText(shot, w, h, label, true, top, top + 120, x, y) ||
               ShowsText(shot, w, h, label, false, top, top + 120, x, y);
    }
    // The place of the search box: right of its label "搜索:" on the bars.
    bool SearchBox(unsigned long window, int& x, int& y)
    {
        for (int i = 0; i < 50; ++i) {
            int w = 0, h = 0;
            const std::vector<unsigned> shot = m_x.Capture(window, w, h);
            int lx = 0, ly = 0;
            if (!shot.empty() && ShowsText(shot, w, h, "搜索:", false, 0, PanesTop(shot, w, h), &lx, &ly)) {
                x = lx + 60;
                y = ly + 6;
                return true;
            }
            usleep(100000);
        }
        int w = 0, h = 0;
        m_x.Capture(window, w, h, "search-box-missing");
        return false;
    }
    // The box's field is white while it is enabled, the bar's face while disabled.
    int WhiteInSearchBox(unsigned long window, int bx, int by)
    {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        return shot.empty() ? 0
                            : CountPixels(shot, w, bx - 20, by - 4, bx + 40, by + 4,
                                          [](int r, int g, int b) { return r == 255 && g == 255 && b == 255; });
    }
    // Waits until the open drop-down below the search box (the pixels that
    // changed below it since before) shows the text; the shot is saved.
    bool DropDownShows(unsigned long window, int by, const std::vector<unsigned>& before, const char* text,
                       const std::string& name)
    {
        int w = 0, h = 0;
        const bool listed = Eventually(
            [&] {
                const std::vector<unsigned> shot = m_x.Capture(window, w, h);
                if (shot.size() != before.size())
                    return false;
                int left = w, upper = h, right = -1, bottom = -1;
                for (int py = by + 8; py < h; ++py)
                    for (int px = 0; px < w; ++px)
                        if (shot[static_cast<size_t>(py) * w + px] != before[static_cast<size_t>(py) * w + px]) {
                            left = std::min(left, px);
                            upper = std::min(upper, py);
                            right = std::max(right, px);
                            bottom = std::max(bottom, py);
                        }
                if (right - left < 20 || bottom - upper < 10)
                    return false;
                return ShowsTextIn(Crop(shot, w, left, upper, right + 1, bottom + 1), right - left + 1,
                                   bottom - upper + 1, text, false);
            },
            10);
        m_x.Capture(window, w, h, listed ? name : name + "-missing");
        return listed;
    }
    std::string SearchFile() const
    {
        return TempDir::Read(std::filesystem::path(m_folder.Path()) / "search.xml");
    }
    // Closes the frame; an update still running is confirmed away.
    int Close(ProgramRun& run, unsigned long window) { return CloseAnsweringUpdate(m_x, run, window, true); }
    void ExpectCleanClose(ProgramRun& run, unsigned long window)
    {
        EXPECT_EQ(Close(run, window), 0) << run.Output();
        EXPECT_FALSE(run.SanitizerReported()) << run.Output();
    }
    // Clicks a label of the tree.
    bool ClickTreeLabel(unsigned long window, const char* label)
    {
        int x = 0, y = 0;
        if (!Eventually([&] { return TreeShows(window, label, &x, &y); }, 10))
            return false;
        m_x.Click(window, x + 10, y + 6);
        return WaitForTreeSelection(window, label);
    }
    // Clicks a control of a dialog at its place in dialog units; the
    // dialog's size in units gives the scale.
    void ClickDialogUnits(unsigned long dialog, int unitsWide, int unitsHigh, int ux, int uy)
    {
        int dx = 0, dy = 0, dw = 0, dh = 0;
        m_x.Geometry(dialog, dx, dy, dw, dh);
        m_x.Click(dialog, ux * dw / unitsWide, uy * dh / unitsHigh);
    }
    // Pixels of a box of a dialog, given in dialog units, that match.
    // The box's pixels go to *crop when given.
    int DialogPixels(unsigned long dialog, int unitsWide, int unitsHigh, const DialogRect& r,
                     const std::function<bool(int, int, int)>& match, std::vector<unsigned>* crop = nullptr,
                     int* cw = nullptr, int* ch = nullptr)
    {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = m_x.Capture(dialog, w, h);
        const int x0 = r.x * w / unitsWide, y0 = r.y * h / unitsHigh, x1 = (r.x + r.w) * w / unitsWide,
                  y1 = (r.y + r.h) * h / unitsHigh;
        if (shot.empty() || y1 > h || x1 > w)
            return 0;
        if (crop) {
            *crop = Crop(shot, w, x0, y0, x1, y1);
            *cw = x1 - x0;
            *ch = y1 - y0;
        }
        return CountPixels(shot, w, x0, y0, x1, y1, match);
    }
    // The search box's field around its place: its text and caret.
    std::vector<unsigned> SearchField(unsigned long window, int bx, int by, int& fw, int& fh)
    {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, w, h);
        fw = 120;
        fh = 18;
        if (shot.empty() || bx < 40 || by < 9 || bx + 80 > w || by + 9 > h)
            return {};
        return Crop(shot, w, bx - 40, by - 9, bx + 80, by + 9);
    }
    // Clicks the search box once it is enabled and waits for its caret.
    bool ClickSearchBox(unsigned long window, int bx, int by)
    {
        if (!Eventually([&] { return WhiteInSearchBox(window, bx, by) > 200; }, 30))
            return false;
        int fw = 0, fh = 0;
        const std::vector<unsigned> before = SearchField(window, bx, by, fw, fh);
        m_x.Click(window, bx, by);
        return Eventually([&] { return SearchField(window, bx, by, fw, fh) != before; }, 10);
    }
    // The text shows in the search box (selected or not).
    bool SearchBoxShows(unsigned long window, int bx, int by, const char* text)
    {
        int fw = 0, fh = 0;
        const std::vector<unsigned> field = SearchField(window, bx, by, fw, fh);
        return !field.empty() && ShowsTextIn(field, fw, fh, text, false);
    }
    // The search box's text shows selected.
    bool SearchBoxSelected(unsigned long window, int bx, int by)
    {
        int fw = 0, fh = 0;
        const std::vector<unsigned> field = SearchField(window, bx, by, fw, fh);
        const unsigned highlight = static_cast<unsigned>(::GetSysColor(COLOR_HIGHLIGHT));
        return !field.empty() && CountPixels(field, fw, 0, 0, fw, fh, [&](int r, int g, int b) {
                                     return RGB(r, g, b) == highlight;
                                 }) > 20;
    }
    // Runs the step and waits for the tree's edit box over the label: its
    // dark frame, a line longer than the label's strokes along its top.
    bool LabelEditOpens(unsigned long window, const char* label, const std::function<void()>& step)
    {
        int x = 0, y = 0;
        if (!TreeShows(window, label, &x, &y))
            return false;
        auto framed = [&] {
            int w = 0, h = 0;
            const std::vector<unsigned> shot = m_x.Capture(window, w, h);
            if (shot.empty() || x < 10 || y < 8 || x + 150 > w || y + 4 > h)
                return false;
            for (int py = y - 8; py < y + 4; ++py) {
                int run = 0;
                for (int px = x - 10; px < x + 150; ++px) {
                    const unsigned c = shot[static_cast<size_t>(py) * w + px];
                    run = ((c >> 16) & 0xFF) < 80 && ((c >> 8) & 0xFF) < 80 && (c & 0xFF) < 80 ? run + 1 : 0;
                    if (run >= 60)
                        return true;
                }
            }
            return false;
        };
        if (framed())
            return false;
        step();
        return Eventually(framed, 10);
    }
    std::filesystem::path AccountFolder(const char* name) const
    {
        return std::filesystem::path(m_folder.Path()) / "accounts" / name;
    }
};

} // namespace

TEST_F(ClassCommandsEndToEnd, TheSearchBoxSearchesTheListAndItsHistoryOutlivesARestart)
{
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(ClickDemoClass(window));
    ASSERT_TRUE(WaitForText(window, "留言(40/40)", false, kTabs0, kTabs1, "search-class"));

    int bx = 0, by = 0;
    ASSERT_TRUE(SearchBox(window, bx, by));
    ASSERT_TRUE(ClickSearchBox(window, bx, by)) << "the caret in the search box";
    // "33" is in one message only: its title 主题33 and its content.
    m_x.Type("33");
    EXPECT_TRUE(Eventually([&] { return SearchBoxShows(window, bx, by, "33"); }, 10)) << "typed into the box";
    int w = 0, h = 0;
    m_x.CapturePainted(window, w, h, "search-typed");
    m_x.Key("Return");
    EXPECT_TRUE(WaitForText(window, "留言(1/1)[搜索]", false, kTabs0, kTabs1, "search-result"));
    EXPECT_TRUE(WaitForText(window, "主题33", true, kRows0, kRows1, "search-result"));
    std::vector<unsigned> shot = m_x.Capture(window, w, h);
    const int top = PanesTop(shot, w, h);
    EXPECT_FALSE(ShowsText(shot, w, h, "主题40", true, top + kRows0, top + kRows1)) << "only the match is listed";
    ASSERT_TRUE(Eventually([&] { return SearchFile().find("<item>33</item>") != std::string::npos; }, 10))
        << SearchFile();

    // An update brings one message with "33" and one without: the list stays
    // the search, over the updated board, and the box keeps the words.
    m_sim.Edit([](tavrin::sim::Scenario& s) {
        auto message = [](const char* id, const char* title, const char* time, const char* content) {
            tavrin::sim::Message m;
            m.id = id;
            m.title = title;
            m.time = time;
            m.content = content;
            m.user = "王芳";
            m.userId = "100002";
            return m;
        };
        s.Class("20001").messages = {message("3002", "新学期", "2006-06-11 10:00", "开学了"),
                                     message("3001", "第33次聚会", "2006-06-10 10:00", "周末见")};
        return 0;
    });
    // 班级 > 读取 > 留言 > 最新留言.
    ASSERT_TRUE(MenuKeys(window, {"c", "u", "m", "n"}));
    EXPECT_TRUE(WaitForText(window, "留言(2/2)[搜索]", false, kTabs0, kTabs1, "search-updated"));
    EXPECT_TRUE(WaitForText(window, "第33次聚会", true, kRows0, kRows1, "search-updated"));
    shot = m_x.Capture(window, w, h);
    EXPECT_TRUE(ShowsText(shot, w, h, "主题33", true, top + kRows0, top + kRows1)) << "the match stored before";
    EXPECT_FALSE(ShowsText(shot, w, h, "新学期", true, top + kRows0, top + kRows1)) << "only the matches are listed";
    EXPECT_TRUE(SearchBoxShows(window, bx, by, "33")) << "the box keeps the words";
    ExpectCleanClose(run, window);

    // After a restart the box's drop-down holds the text.
    ProgramRun again;
    const unsigned long second = Start(again);
    ASSERT_NE(second, 0u) << again.Output();
    ASSERT_TRUE(ClickDemoClass(second));
    ASSERT_TRUE(WaitForText(second, "留言(42/42)", false, kTabs0, kTabs1, "search-restarted"));
    ASSERT_TRUE(SearchBox(second, bx, by));
    ASSERT_TRUE(ClickSearchBox(second, bx, by)) << "the caret in the search box";
    const std::vector<unsigned> before = m_x.CapturePainted(second, w, h);
    m_x.Key("F4");
    EXPECT_TRUE(DropDownShows(second, by, before, "33", "search-history")) << "the drop-down lists the stored text";
    m_x.Key("Escape");
    ExpectCleanClose(again, second);
}

// A read-all run over a class whose board is stored and read: the messages
// stored before keep their read marks and none is announced as new.
TEST_F(ClassCommandsEndToEnd, ReadAllFromTheMenuReadsTheGivenNumberOfPages)
{
    // Five messages a page: the demo board's 19 regular ones fill four pages.
    std::vector<tavrin::sim::Message> board;
    m_sim.Edit([&](tavrin::sim::Scenario& s) {
        for (auto& c : s.classes)
            c.messagesPerPage = 5;
        board = s.Class("20001").messages;
        return 0;
    });
    const std::string stored = StoredMessagesXml(board, true);
    m_folder.Write("accounts/demo/20001/message.xml", stored);
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(ClickDemoClass(window));
    const std::string read = "留言(0/" + std::to_string(board.size()) + ")";
    ASSERT_TRUE(WaitForText(window, read.c_str(), false, kTabs0, kTabs1, "readall-stored"));

    // 班级 > 读取 > 留言 > 所有留言: the dialog opens with "0" selected.
    ASSERT_TRUE(MenuKeys(window, {"c", "u", "m", "a"}));
    unsigned long dialog = m_x.WaitForWindow(tavrin::GbkToUtf8("读取全部"), run.Pid());
    ASSERT_NE(dialog, 0u) << run.Output();
    int dw = 0, dh = 0;
    std::vector<unsigned> shot = m_x.CapturePainted(dialog, dw, dh, "readall-dialog");
    EXPECT_EQ(DialogTreatment(m_x, dialog, window), "");
    EXPECT_TRUE(ShowsDialogText(shot, dw, dh, "请输入最大读取页面的数量:"));
    EXPECT_TRUE(ShowsTextIn(shot, dw, dh, "0", false)) << "the count shows";
    // The selected "0" is replaced by the typed count.
    m_x.Type("2");
    EXPECT_TRUE(Eventually(
        [&] {
            shot = m_x.Capture(dialog, dw, dh);
            return ShowsTextIn(shot, dw, dh, "2", false);
        },
        10))
        << "the typed count shows";
    m_x.CapturePainted(dialog, dw, dh, "readall-two");
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return m_sim.Count(kBoard) >= 2; })) << run.Output();
    // The update ends after its second page: nothing more is asked.
    EXPECT_TRUE(Eventually([&] { return !m_x.IsShown(dialog); }, 5));
    // Its end greys the stop button.
    auto updateEnded = [&] {
        int sw = 0, sh = 0;
        const std::vector<unsigned> now = m_x.Capture(window, sw, sh);
        return !now.empty() && !StopEnabled(now, sw, sh);
    };
    EXPECT_TRUE(Eventually(updateEnded, 30)) << "the update ended";
    std::vector<std::string> pages;
    for (const auto& request : m_sim.Requests(kBoard))
        pages.push_back(request.Field("PageNum"));
    EXPECT_EQ(pages.size(), 2u) << ::testing::PrintToString(pages);
    // The two pages' messages replace the stored board, each still read.
    const std::filesystem::path file = std::filesystem::path(m_folder.Path()) / "accounts/demo/20001/message.xml";
    std::string after;
    ASSERT_TRUE(Eventually([&] { return (after = TempDir::Read(file)) != stored; }, 20));
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    const int kept = count(after, "<item ");
    EXPECT_GE(kept, 10);
    EXPECT_EQ(count(after, "read=\"1\""), kept) << after;
    const std::string caption = "留言(0/" + std::to_string(kept) + ")";
    EXPECT_TRUE(WaitForText(window, caption.c_str(), false, kTabs0, kTabs1, "readall-kept-read"));

    // Again with 0: every page of the board.
    ASSERT_TRUE(MenuKeys(window, {"c", "u", "m", "a"}));
    dialog = m_x.WaitForWindow(tavrin::GbkToUtf8("读取全部"), run.Pid());
    ASSERT_NE(dialog, 0u) << run.Output();
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return m_sim.Count(kBoard) >= 6; })) << run.Output();
    EXPECT_TRUE(Eventually(updateEnded, 30)) << "the update ended";
    pages.clear();
    for (const auto& request : m_sim.Requests(kBoard))
        pages.push_back(request.Field("PageNum"));
    EXPECT_EQ(pages.size(), 6u) << ::testing::PrintToString(pages);
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, "readall-done");
    ExpectCleanClose(run, window);
}

TEST_F(ClassCommandsEndToEnd, ADeletedClassLeavesTheTreeAndComesBackWithItsDataOnReadingTheClassList)
{
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(ClickDemoClass(window));
    ASSERT_TRUE(WaitForText(window, "留言(40/40)", false, kTabs0, kTabs1, "delclass-class"));

    // 班级 > 删除: the question, confirmed.
    ASSERT_TRUE(MenuKeys(window, {"c", "d"}));
    const unsigned long box = m_x.WaitForWindow(tavrin::GbkToUtf8("警告"), run.Pid());
    ASSERT_NE(box, 0u) << run.Output();
    int bw = 0, bh = 0;
    // A desktop message box, in the desktop's own font.
    m_x.CapturePainted(box, bw, bh, "delclass-question");
    EXPECT_EQ(DialogTreatment(m_x, box, window), "");
    ClickBoxButton(m_x, box, true);
    EXPECT_TRUE(Eventually([&] { return !TreeShows(window, "高三(2)班"); }, 10)) << "the class left the tree";
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, "delclass-gone");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(m_folder.Path()) / "accounts/demo/20001/message.xml"))
        << "the downloaded data stays";

    // The account, then 帐号 > 设置 > 更新班级信息 (32810).
    ASSERT_TRUE(ClickTreeLabel(window, "演示帐号"));
    ASSERT_TRUE(MenuKeys(window, {"Right", "Down", "s", "c"}));
    EXPECT_TRUE(Eventually([&] { return TreeShows(window, "高三(2)班"); })) << "the class is back";
    m_x.CapturePainted(window, cw, ch, "delclass-back");
    ASSERT_TRUE(ClickDemoClass(window));
    EXPECT_TRUE(WaitForText(window, "留言(40/40)", false, kTabs0, kTabs1, "delclass-data")) << "with its stored data";
    ExpectCleanClose(run, window);
}

TEST_F(ClassCommandsEndToEnd, ADeletedAccountLeavesTheTreeAndItsFolderGoes)
{
    ASSERT_TRUE(PrepareAccount(m_folder.Path(), "other", "other", "其他帐号"));
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(ClickTreeLabel(window, "演示帐号"));

    // 帐号 > 删除此帐号: the question, confirmed.
    ASSERT_TRUE(MenuKeys(window, {"Right", "Down", "d"}));
    const unsigned long box = m_x.WaitForWindow(tavrin::GbkToUtf8("警告"), run.Pid());
    ASSERT_NE(box, 0u) << run.Output();
    int bw = 0, bh = 0;
    m_x.CapturePainted(box, bw, bh, "delaccount-question");
    ClickBoxButton(m_x, box, true);
    EXPECT_TRUE(Eventually([&] { return !TreeShows(window, "演示帐号"); }, 10)) << "the account left the tree";
    EXPECT_TRUE(TreeShows(window, "其他帐号")) << "the other account stays";
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, "delaccount-gone");
    EXPECT_FALSE(std::filesystem::exists(AccountFolder("demo"))) << "its folder with its data is gone";
    EXPECT_TRUE(std::filesystem::exists(AccountFolder("other") / "tavrin.xml"));
    ExpectCleanClose(run, window);
}

TEST_F(ClassCommandsEndToEnd, ABusyAccountCannotBeDeleted)
{
    auto gate = std::make_shared<tavrin::sim::Gate>();
    m_sim.SetFault("", kBoard, tavrin::sim::Fault::StallAt(gate).Times(1));
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(ClickDemoClass(window));
    // 班级 > 读取 > 留言 > 最新留言: the update waits at the gate.
    ASSERT_TRUE(MenuKeys(window, {"c", "u", "m", "n"}));
    ASSERT_TRUE(Eventually([&] { return gate->Arrivals() >= 1; })) << run.Output();
    ASSERT_TRUE(ClickTreeLabel(window, "演示帐号"));

    // The command is greyed, and choosing it asks nothing and deletes nothing.
    bool greyed = false;
    ASSERT_TRUE(ClickMenuItem(window, "帐号", "删除此帐号", "busy-delete-menu", &greyed));
    EXPECT_TRUE(greyed);
    // The menu stays open on the greyed item: once Down has moved its
    // selection there, the click before it has been handled.
    EXPECT_TRUE(MenuKey(window, "Down")) << "the menu still open after the click";
    EXPECT_TRUE(m_x.FindWindows(tavrin::GbkToUtf8("警告")).empty()) << "no question while the update runs";
    EXPECT_TRUE(MenuKey(window, "Escape")) << "the menu closes";
    m_x.Key("Escape");
    EXPECT_TRUE(Eventually([&] { return TreeShows(window, "演示帐号"); }, 5));
    EXPECT_TRUE(std::filesystem::exists(AccountFolder("demo") / "tavrin.xml"));

    // Once the update ended the command is there again.
    gate->Open();
    bool enabled = false;
    for (int i = 0; i < 30 && !enabled; ++i) {
        bool off = true;
        enabled = ClickMenuItem(window, "帐号", "删除此帐号", "busy-delete-menu-again", &off) && !off;
        if (!enabled) {
            m_x.Key("Escape");
            usleep(500000);
        }
    }
    EXPECT_TRUE(enabled) << "enabled after the update";
    if (const unsigned long box = m_x.WaitForWindow(tavrin::GbkToUtf8("警告"), run.Pid(), 5000))
        ClickBoxButton(m_x, box, false);
    EXPECT_TRUE(std::filesystem::exists(AccountFolder("demo") / "tavrin.xml")) << "the question was cancelled";
    ExpectCleanClose(run, window);
}

TEST_F(ClassCommandsEndToEnd, APasswordProtectedAccountAsksForThePasswordOnItsNextExpansion)
{
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(ClickTreeLabel(window, "演示帐号"));

    // 帐号 > 设置 > 帐号属性: "密码保护" ticked with an access password, OK.
    ASSERT_TRUE(MenuKeys(window, {"Right", "Down", "s", "p"}));
    const unsigned long dialog = m_x.WaitForWindow(tavrin::GbkToUtf8("帐号属性"), run.Pid());
    ASSERT_NE(dialog, 0u) << run.Output();
    int dw = 0, dh = 0;
    std::vector<unsigned> shot = m_x.CapturePainted(dialog, dw, dh, "properties-dialog");
    EXPECT_TRUE(ShowsDialogText(shot, dw, dh, "密码保护"));
    // The tick enables the access password's box: white once enabled.
    constexpr DialogRect kAccess{140, 43, 58, 14}, kAccessInside{136, 44, 56, 12};
    ClickDialogUnits(dialog, 202, 84, 42, 50);
    EXPECT_TRUE(Eventually(
        [&] {
            return DialogPixels(dialog, 202, 84, kAccess,
                                [](int r, int g, int b) { return r == 255 && g == 255 && b == 255; }) > 500;
        },
        10))
        << "the access password enabled";
    ClickDialogUnits(dialog, 202, 84, 160, 50);
    m_x.Type("pw7");
    EXPECT_TRUE(Eventually(
        [&] {
            // Three stars of five dark columns each, where the caret has one.
            std::vector<unsigned> field;
            int fw = 0, fh = 0;
            DialogPixels(dialog, 202, 84, kAccessInside, [](int, int, int) { return false; }, &field, &fw, &fh);
            int inked = 0;
            for (int x = 0; x < fw; ++x)
                inked += CountPixels(field, fw, x, 0, x + 1, fh, [](int r, int g, int b) {
                             return r < 80 && g < 80 && b < 80;
                         }) > 0;
            return inked >= 12;
        },
        10))
        << "the password typed";
    m_x.CapturePainted(dialog, dw, dh, "properties-protected");
    m_x.Key("Return");
    ASSERT_TRUE(Eventually([&] { return !m_x.IsShown(dialog); }, 10));

    // The tree has the keys back on its account: folded, the account asks
    // for its password when it opens again.
    m_x.Key("Left");
    EXPECT_TRUE(Eventually([&] { return !TreeShows(window, "高三(2)班"); }, 10)) << "folded";
    m_x.Key("Right");
    unsigned long access = m_x.WaitForWindow(tavrin::GbkToUtf8("请输入访问密码"), run.Pid());
    ASSERT_NE(access, 0u) << run.Output();
    int aw = 0, ah = 0;
    m_x.CapturePainted(access, aw, ah, "properties-access");
    // A wrong password keeps it folded.
    m_x.Type("nope");
    m_x.Key("Return");
    ASSERT_TRUE(Eventually([&] { return !m_x.IsShown(access); }, 10));
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, "properties-refused");
    EXPECT_FALSE(TreeShows(window, "高三(2)班")) << "still folded";
    // The keys go to the tree again: Right asks once more.
    m_x.Key("Right");
    access = m_x.WaitForWindow(tavrin::GbkToUtf8("请输入访问密码"), run.Pid());
    ASSERT_NE(access, 0u) << run.Output();
    // Every key before has been handled by now.
    EXPECT_FALSE(TreeShows(window, "高三(2)班")) << "still folded when asked again";
    m_x.Type("pw7");
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return TreeShows(window, "高三(2)班"); }, 10)) << "open with the password";
    m_x.CapturePainted(window, cw, ch, "properties-open");
    ExpectCleanClose(run, window);
}

TEST_F(ClassCommandsEndToEnd, F2AndTheRenameCommandRenameAndTheNamesAreStoredAndOutliveAClassListUpdate)
{
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();

    // F2 on the account.
    ASSERT_TRUE(ClickTreeLabel(window, "演示帐号"));
    ASSERT_TRUE(LabelEditOpens(window, "演示帐号", [&] { m_x.Key("F2"); })) << "the account's label edited";
    m_x.Type("AcctNine");
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return TreeShows(window, "AcctNine"); }, 10)) << "the account renamed";

    // 班级 > 重命名 (32790) on the class.
    ASSERT_TRUE(ClickDemoClass(window));
    ASSERT_TRUE(WaitForTreeSelection(window, "高三(2)班"));
    bool chosen = false;
    EXPECT_TRUE(LabelEditOpens(window, "高三(2)班", [&] { chosen = MenuKeys(window, {"c", "n"}); }))
        << "the class's label edited";
    ASSERT_TRUE(chosen);
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, "rename-editing");
    m_x.Type("ClassNine");
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return TreeShows(window, "ClassNine"); }, 10)) << "the class renamed";
    m_x.CapturePainted(window, cw, ch, "rename-done");
    // Stored at once.
    const std::filesystem::path accountFile = AccountFolder("demo") / "tavrin.xml";
    ASSERT_TRUE(Eventually([&] {
        return TempDir::Read(accountFile).find("<custo_name>ClassNine</custo_name>") != std::string::npos;
    })) << TempDir::Read(accountFile);

    // 帐号 > 设置 > 更新班级信息: the site's list still holds the class, which
    // keeps the name the user gave it.
    auto stamp = [&] {
        struct stat st{};
        stat(accountFile.c_str(), &st);
        return std::to_string(st.st_ino) + ":" + std::to_string(st.st_mtim.tv_nsec);
    };
    const std::string before = stamp();
    ASSERT_TRUE(ClickTreeLabel(window, "AcctNine"));
    ASSERT_TRUE(MenuKeys(window, {"Right", "Down", "s", "c"}));
    ASSERT_TRUE(Eventually([&] { return stamp() != before; }, 30)) << "the new list is stored";
    EXPECT_TRUE(Eventually([&] { return TreeShows(window, "ClassNine"); }, 10)) << "the name stays";
    m_x.CapturePainted(window, cw, ch, "rename-after-class-list");

    // 帮助 > 在线升级 with no updater beside the program says so.
    ASSERT_TRUE(ClickMenuItem(window, "帮助", "在线升级", "upgrade-menu"));
    const unsigned long box = m_x.WaitForWindow(tavrin::GbkToUtf8("错误"), run.Pid(), 10000);
    ASSERT_NE(box, 0u) << run.Output();
    int bw = 0, bh = 0;
    m_x.CapturePainted(box, bw, bh, "upgrade-no-updater");
    ASSERT_TRUE(m_x.WaitForFocus(box));
    m_x.Key("Return");
    EXPECT_TRUE(Eventually([&] { return m_x.FindWindows(tavrin::GbkToUtf8("错误")).empty(); }));
    ExpectCleanClose(run, window);

    const std::string file = TempDir::Read(accountFile);
    EXPECT_NE(file.find("<custo_name>AcctNine</custo_name>"), std::string::npos) << file;
    EXPECT_NE(file.find("<custo_name>ClassNine</custo_name>"), std::string::npos) << file;
}

TEST_F(ClassCommandsEndToEnd, TheSearchBoxWaitsForAClassItsLabelTicksTheBoxAndItTakesPaste)
{
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    int bx = 0, by = 0;
    ASSERT_TRUE(SearchBox(window, bx, by));
    // An enabled box has a white field; a disabled one the bar's face.
    auto whiteInBox = [&] { return WhiteInSearchBox(window, bx, by); };
    int w = 0, h = 0;
    m_x.CapturePainted(window, w, h, "search-no-class");
    EXPECT_EQ(whiteInBox(), 0) << "disabled without a class";

    ASSERT_TRUE(ClickDemoClass(window));
    ASSERT_TRUE(WaitForText(window, "留言(40/40)", false, kTabs0, kTabs1, "search-with-class"));
    EXPECT_TRUE(Eventually([&] { return whiteInBox() > 200; }, 10)) << "enabled with the class";

    // The words " 在结果中搜索 " tick and untick the box left of them.
    std::vector<unsigned> shot = m_x.Capture(window, w, h);
    int lx = 0, ly = 0;
    ASSERT_TRUE(ShowsText(shot, w, h, "在结果中搜索", false, 0, PanesTop(shot, w, h), &lx, &ly));
    auto inkInCheckBox = [&] {
        const std::vector<unsigned> now = m_x.Capture(window, w, h);
        return now.empty() ? 0
                           : CountPixels(now, w, lx - 24, ly - 3, lx - 2, ly + 15,
                                         [](int r, int g, int b) { return r < 80 && g < 80 && b < 80; });
    };
    const int unticked = inkInCheckBox();
    m_x.Click(window, lx + 20, ly + 6);
    EXPECT_TRUE(Eventually([&] { return inkInCheckBox() > unticked + 5; }, 5)) << "ticked";
    m_x.Capture(window, w, h, "search-within-ticked");
    m_x.Click(window, lx + 20, ly + 6);
    EXPECT_TRUE(Eventually([&] { return inkInCheckBox() == unticked; }, 5)) << "unticked again";
    // A quick second click comes as a double click and counts as well: the
    // box ends as it was. F8 after it hides the compose pane, so once its
    // send button is gone both clicks have been handled.
    m_x.DoubleClick(window, lx + 20, ly + 6);
    EXPECT_TRUE(HideComposeByKey(window)) << "the compose pane hidden";
    EXPECT_EQ(inkInCheckBox(), unticked) << "ticked and unticked by the two clicks";
    m_x.Capture(window, w, h, "search-within-double-click");
    m_x.Key("F8");

    // While an update runs, the stop button's drop-down opens over the
    // words; its first item, "全部停止", chosen where the words lie stops the
    // update and leaves the box below the menu alone.
    auto gate = std::make_shared<tavrin::sim::Gate>();
    m_sim.SetFault("", kBoard, tavrin::sim::Fault::StallAt(gate).Times(1));
    ASSERT_TRUE(MenuKeys(window, {"c", "u", "m", "n"})); // 班级 > 读取 > 留言 > 最新留言
    ASSERT_TRUE(Eventually([&] { return gate->Arrivals() >= 1; })) << run.Output();
    auto stopEnabled = [&] {
        const std::vector<unsigned> now = m_x.Capture(window, w, h);
        return !now.empty() && StopEnabled(now, w, h);
    };
    ASSERT_TRUE(Eventually(stopEnabled, 10)) << "the stop button enabled";
    m_x.Click(window, kStopX + 19, kButtonY);
    std::vector<unsigned long> menus;
    const bool covered = Eventually(
        [&] { return !(menus = m_x.Popups()).empty() && !m_x.ShowsAt(window, lx + 20, ly + 6); }, 10);
    m_x.Capture(m_x.Root(), w, h, "search-within-stop-menu");
    ASSERT_TRUE(covered) << "the drop-down over the words";
    int fx = 0, fy = 0, fw = 0, fh = 0;
    ASSERT_TRUE(m_x.Geometry(window, fx, fy, fw, fh));
    // The topmost popup over the words: the menu.
    unsigned long menu = 0;
    int mx = 0, my = 0, mw = 0, mh = 0;
    for (auto it = menus.rbegin(); it != menus.rend() && !menu; ++it)
        if (m_x.Geometry(*it, mx, my, mw, mh) && fx + lx + 20 >= mx && fx + lx + 20 < mx + mw &&
            fy + ly + 6 >= my && fy + ly + 6 < my + mh)
            menu = *it;
    ASSERT_NE(menu, 0u);
    m_x.Click(menu, fx + lx + 20 - mx, fy + ly + 6 - my);
    EXPECT_TRUE(Eventually(
        [&] {
            const std::vector<unsigned long> now = m_x.Popups();
            return std::find(now.begin(), now.end(), menu) == now.end();
        },
        10))
        << "the menu closes";
    EXPECT_TRUE(Eventually([&] { return !stopEnabled(); }, 30)) << "the update stopped";
    gate->Open();
    EXPECT_TRUE(HideComposeByKey(window)) << "the compose pane hidden";
    EXPECT_EQ(inkInCheckBox(), unticked) << "the box under the menu item stays unticked";
    m_x.Capture(window, w, h, "search-within-after-stop-menu");
    m_x.Key("F8");

    // Cut and paste in the focused box, not the frame's copy and paste.
    ASSERT_TRUE(ClickSearchBox(window, bx, by)) << "the caret in the search box";
    m_x.Type("33");
    ASSERT_TRUE(Eventually([&] { return SearchBoxShows(window, bx, by, "33"); }, 10)) << "typed into the box";
    m_x.Chord("Control_L", "a");
    ASSERT_TRUE(Eventually([&] { return SearchBoxSelected(window, bx, by); }, 10)) << "the text selected";
    m_x.Chord("Control_L", "x");
    std::string cut;
    EXPECT_TRUE(Eventually([&] { return (cut = m_x.ClipboardText()) == "33"; }, 5)) << cut;
    m_x.CapturePainted(window, w, h, "search-cut");
    shot = m_x.Capture(window, w, h);
    EXPECT_EQ(CountPixels(shot, w, bx - 20, by - 4, bx + 40, by + 4,
                          [](int r, int g, int b) { return r < 80 && g < 80 && b < 80; }),
              0)
        << "the box is empty";
    m_x.Chord("Control_L", "v");
    EXPECT_TRUE(Eventually([&] { return SearchBoxShows(window, bx, by, "33"); }, 10)) << "pasted into the box";
    m_x.Key("Return");
    EXPECT_TRUE(WaitForText(window, "留言(1/1)[搜索]", false, kTabs0, kTabs1, "search-pasted"));
    ExpectCleanClose(run, window);
}

// A fresh configuration, read from the screen; a pair's second box unticks
// its first; counts out of range are refused with the framework's message
// and write nothing; Cancel writes nothing.
TEST_F(ClassCommandsEndToEnd, TheOptionsShowAFreshConfigurationAndRefuseCountsOutOfRange)
{
    // Nothing but the simulator's proxy.
    m_folder.Write("config.xml", "<config>\n\t<proxy>\n\t\t<host>" + m_sim.ProxyHost() + "</host>\n\t\t<port>" +
                                     m_sim.ProxyPort() + "</port>\n\t</proxy>\n</config>\n");
    const std::string fresh = m_folder.ConfigText();
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    const unsigned long options = OpenOptions(run, window);
    ASSERT_NE(options, 0u) << run.Output();
    OptionsShot shot;
    auto capture = [&](const std::string& name) { shot.Take(m_x, options, name); };
    capture("options-fresh");
    ASSERT_FALSE(shot.pixels.empty());

    EXPECT_TRUE(shot.EditShows(kListNumber, "5000"));
    EXPECT_TRUE(shot.EditShows(kReadTimeout, "3"));
    EXPECT_TRUE(shot.EditShows(kPeriod, "30"));
    EXPECT_TRUE(shot.EditShows(kViewNumber, "1"));
    EXPECT_TRUE(shot.EditShows(kTimeZone, "0"));
    // Every ticked box shows more ink than any unticked one.
    int leastTicked = 1 << 20, mostUnticked = 0;
    for (const OptionsBox& box : kOptionsBoxes) {
        const int ink = shot.Tick(box.place);
        if (box.ticked)
            leastTicked = std::min(leastTicked, ink);
        else
            mostUnticked = std::max(mostUnticked, ink);
    }
    ASSERT_GT(leastTicked, mostUnticked + 5) << "the ticked boxes stand out";
    const int tickedInk = (leastTicked + mostUnticked) / 2;
    for (const OptionsBox& box : kOptionsBoxes)
        EXPECT_EQ(shot.Tick(box.place) > tickedInk, box.ticked) << tavrin::GbkToUtf8(box.words);

    // A click on "所有留言" ticks it and unticks "最新留言".
    const DialogRect& newest = kOptionsBoxes[0].place;
    const DialogRect& all = kOptionsBoxes[1].place;
    m_x.Click(options, shot.X(all.x + 20), shot.Y(all.y + all.h / 2));
    EXPECT_TRUE(Eventually(
        [&] {
            capture("");
            return shot.Tick(all) > tickedInk && shot.Tick(newest) <= tickedInk;
        },
        10));
    capture("options-all-messages");

    // Out of range: the framework's message, nothing written, and the focus
    // back on the field with its text selected, so the valid count typed
    // next replaces it.
    struct Refused {
        DialogRect field;
        const char* typed;
        const char* valid;
    };
    const Refused refused[] = {{kViewNumber, "0", "1"}, {kViewNumber, "51", "1"}, {kPeriod, "-1", "30"}};
    std::vector<std::vector<unsigned>> messages;
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.typed);
        m_x.Click(options, shot.X(c.field.x + c.field.w / 2), shot.Y(c.field.y + c.field.h / 2));
        m_x.Key("End");
        m_x.Chord("Shift_L", "Home");
        m_x.Type(c.typed);
        ASSERT_TRUE(Eventually([&] {
            capture("");
            return shot.EditShows(c.field, c.typed);
        }, 10));
        m_x.Key("Return");
        const unsigned long box = WaitForRangeMessage(m_x, window, 30);
        ASSERT_NE(box, 0u) << "the framework's range message";
        int bw = 0, bh = 0;
        messages.push_back(m_x.CapturePainted(box, bw, bh, std::string("options-refused-") + c.typed));
        // The user answers the box once it has the focus; a key sent while
        // the window manager still gives it goes to the dialog behind.
        ASSERT_TRUE(m_x.WaitForFocus(box)) << "the box takes the focus";
        m_x.Key("Return");
        ASSERT_TRUE(Eventually([&] { return !m_x.IsShown(box); }, 10));
        EXPECT_TRUE(m_x.IsShown(options)) << "the dialog stays";
        EXPECT_EQ(m_folder.ConfigText(), fresh) << "nothing written";
        m_x.Type(c.valid);
        EXPECT_TRUE(Eventually([&] {
            capture("");
            return shot.EditShows(c.field, c.valid) && !shot.EditShows(c.field, c.typed);
        }, 10)) << "the typed count replaced the refused one";
    }
    capture("options-corrected");
    // The same range gives the same message; the interval's range another.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], messages[1]);
    EXPECT_NE(messages[0], messages[2]);

    // Cancel: the dialog goes and config.xml is as it was.
    m_x.Click(options, shot.X(189 + 25), shot.Y(267 + 7));
    ASSERT_TRUE(Eventually([&] { return !m_x.IsShown(options); }, 10));
    EXPECT_EQ(m_folder.ConfigText(), fresh) << "Cancel wrote nothing";
    ExpectCleanClose(run, window);
}

// Interval 0 and "启动后立即读取" unticked: the nine boxes of timed reading
// are disabled, and ticking it enables them. OK with an interval of one
// minute arms the timer.
TEST_F(ClassCommandsEndToEnd, OptionsOkArmsTheUpdateTimerWithTheNewPeriod)
{
    // No timer at the start: no reading after start-up and period 0.
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    const unsigned long options = OpenOptions(run, window);
    ASSERT_NE(options, 0u) << run.Output();
    OptionsShot shot;
    auto capture = [&](const std::string& name) { shot.Take(m_x, options, name); };
    capture("timer-options");
    ASSERT_FALSE(shot.pixels.empty());
    const OptionsBox& afterStartup = kOptionsBoxes[9];
    auto enabledBoxes = [&] {
        int n = 0;
        for (int i = 0; i < 9; ++i)
            n += shot.Words(kOptionsBoxes[i].place) > 20;
        return n;
    };
    EXPECT_EQ(enabledBoxes(), 0) << "the nine boxes are greyed";
    const int boxX = shot.X(afterStartup.place.x + 20), boxY = shot.Y(afterStartup.place.y + afterStartup.place.h / 2);
    m_x.Click(options, boxX, boxY);
    EXPECT_TRUE(Eventually(
        [&] {
            capture("");
            return enabledBoxes() == 9;
        },
        10))
        << "ticking it enables them";
    capture("timer-after-startup");
    m_x.Click(options, boxX, boxY);
    EXPECT_TRUE(Eventually(
        [&] {
            capture("");
            return enabledBoxes() == 0;
        },
        10))
        << "unticking it greys them again";

    // One minute.
    m_x.Click(options, shot.X(kPeriod.x + kPeriod.w / 2), shot.Y(kPeriod.y + kPeriod.h / 2));
    m_x.Key("End");
    m_x.Chord("Shift_L", "Home");
    m_x.Type("1");
    EXPECT_TRUE(Eventually(
        [&] {
            capture("");
            return shot.EditShows(kPeriod, "1") && enabledBoxes() == 9;
        },
        10))
        << "an interval enables the boxes too";
    capture("timer-one-minute");
    m_x.Key("Return");
    ASSERT_TRUE(Eventually([&] { return m_folder.ConfigValue("period") == "1"; }, 10));
    EXPECT_EQ(m_folder.ConfigValue("after_startup"), "0");
    EXPECT_EQ(m_sim.Count(kBoard), 0u);
    // The timer's first pass a minute later reads the class's newest messages.
    EXPECT_TRUE(Eventually([&] { return m_sim.Count(kBoard) >= 1; }, 90)) << run.Output();
    ExpectCleanClose(run, window);
}

// Messages "filler" beside the searched ones: enough that a search finding
// them all takes a while.
constexpr int kSearchFillers = 30000;

// The history of the search box: a running search disables the box, a text
// searched again is kept once, the file holds the fifty newest texts and the
// drop-down every text of the run.
TEST_F(ClassCommandsEndToEnd, TheSearchHistoryKeepsEachTextOnceAndItsFileTheFiftyNewest)
{
    // Sixty messages "主题01".."主题60", each found by its number alone, and
    // enough others "filler" that searching them all takes a while.
    std::string xml = MessagesXml(60);
    std::string fillers;
    for (int i = 0; i < kSearchFillers; ++i)
        fillers += "\t<item custo_id=\"" + std::to_string(100000 + kSearchFillers - i) + "\" id=\"" +
                   std::to_string(200000 + i) + "\" read=\"1\">\n\t\t<title>filler</title>\n"
                   "\t\t<time>2005-05-01 10:00</time>\n\t\t<user>filler</user>\n\t\t<content>filler</content>\n\t</item>\n";
    xml.insert(xml.find('\n') + 1, fillers);
    m_folder.Write("accounts/demo/20001/message.xml", xml);

    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(ClickDemoClass(window));
    int bx = 0, by = 0;
    ASSERT_TRUE(SearchBox(window, bx, by));
    ASSERT_TRUE(Eventually([&] { return WhiteInSearchBox(window, bx, by) > 200; }, 60)) << "the box waits for the class";

    // Every filler matches: the box is disabled until the search has ended.
    m_x.Click(window, bx, by);
    m_x.Type("filler");
    int w = 0, h = 0;
    m_x.Key("Return");
    bool disabled = false;
    EXPECT_TRUE(Eventually([&] { return disabled = WhiteInSearchBox(window, bx, by) == 0; }, 30))
        << "disabled while the search runs";
    if (disabled)
        m_x.Capture(window, w, h, "search-running");
    EXPECT_TRUE(Eventually([&] { return WhiteInSearchBox(window, bx, by) > 200; }, 120)) << "enabled at its end";
    m_x.Capture(window, w, h, "search-fillers");

    // Sixty texts, each listing its own message.
    auto search = [&](const std::string& text) {
        m_x.Click(window, bx, by);
        m_x.Chord("Control_L", "a");
        m_x.Type(text);
        m_x.Key("Return");
        const std::string title = "主题" + text;
        const bool listed = Eventually(
            [&] {
                const std::vector<unsigned> shot = m_x.Capture(window, w, h);
                const int top = shot.empty() ? 0 : PanesTop(shot, w, h);
                // The first row only: the one match.
                return !shot.empty() &&
                       ShowsText(shot, w, h, title.c_str(), true, top + kRows0, top + kRows0 + 40);
            },
            60);
        return listed && Eventually([&] { return WhiteInSearchBox(window, bx, by) > 200; }, 60);
    };
    char text[8];
    for (int i = 1; i <= 60; ++i) {
        std::snprintf(text, sizeof text, "%02d", i);
        ASSERT_TRUE(search(text)) << text;
    }
    m_x.Capture(window, w, h, "search-sixty");
    // The file: the fifty newest, newest first.
    std::string expected = "<text>";
    for (int i = 60; i > 10; --i) {
        std::snprintf(text, sizeof text, "%02d", i);
        expected += std::string("<item>") + text + "</item>";
    }
    auto items = [&] {
        std::string file = SearchFile();
        file.erase(std::remove_if(file.begin(), file.end(), [](char c) { return c == '\n' || c == '\t' || c == '\r'; }),
                   file.end());
        const size_t at = file.find("<text>");
        return at == std::string::npos ? file : file.substr(at, file.find("</text>") - at);
    };
    EXPECT_EQ(items(), expected);
    // A text searched again is neither stored again nor moved up.
    const std::string before = SearchFile();
    ASSERT_TRUE(search("07"));
    EXPECT_EQ(SearchFile(), before);

    // The drop-down: the newest on top, at its end the oldest texts of the run.
    m_x.Click(window, bx, by);
    const std::vector<unsigned> closed = m_x.CapturePainted(window, w, h);
    m_x.Key("F4");
    EXPECT_TRUE(DropDownShows(window, by, closed, "60", "search-drop-newest"));
    m_x.Key("End");
    EXPECT_TRUE(DropDownShows(window, by, closed, "01", "search-drop-oldest")) << "all sixty and the first text";
    EXPECT_TRUE(DropDownShows(window, by, closed, "filler", "search-drop-first"));
    m_x.Key("Escape");
    ExpectCleanClose(run, window);
}

namespace {

// The leftmost pixel that differs between two shots of the screen in the
// rows y0 to y1 and left of x1; false when none did.
bool ChangedLeft(const std::vector<unsigned>& before, const std::vector<unsigned>& after, int w, int y0, int y1, int x1,
                 int& left)
{
    if (before.size() != after.size() || static_cast<int>(before.size()) < w * y1)
        return false;
    left = x1;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < left; ++x)
            if (before[static_cast<size_t>(y) * w + x] != after[static_cast<size_t>(y) * w + x])
                left = x;
    return left < x1;
}

// The topmost differing pixel of a column.
int ChangedTop(const std::vector<unsigned>& before, const std::vector<unsigned>& after, int w, int h, int x)
{
    for (int y = 0; y < h; ++y)
        if (before[static_cast<size_t>(y) * w + x] != after[static_cast<size_t>(y) * w + x])
            return y;
    return h;
}

} // namespace

// Hidden in the tray: a left click on the docked icon does nothing, a right
// click opens menu 157 left of the pointer (right of it where the screen's
// left edge leaves no room; wholly on the screen at either edge), and
// "显示主窗口" brings the frame back maximised, the icon gone.
// Esc or a click elsewhere closes the menu. Once the tray has gone a
// minimised frame stays iconic; a tray started later takes the icon again.
// A frame hidden behind the icon comes back when the tray goes, and goes
// behind it again when the tray returns.
TEST_F(ClassCommandsEndToEnd, TheTrayIconsMenuOpensLeftOfThePointerAndShowsTheFrame)
{
    // News on the start-up pass makes the icon animate; held at a gate
    // until the icon is docked.
    m_folder.WriteConfig({{"update", "after_startup", "1"}, {"update", "new_info_popup", "0"}});
    auto gate = std::make_shared<tavrin::sim::Gate>();
    m_sim.SetFault("", kBoard, tavrin::sim::Fault::StallAt(gate));
    m_x.PlayTray();
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    const unsigned long root = m_x.Root();
    int sw = 0, sh = 0;

    m_x.Iconify(window);
    ASSERT_TRUE(m_x.WaitForDockRequest()) << "the icon docks in the tray";
    ASSERT_TRUE(m_x.WaitForWmState(window, 0));
    // Away from the screen's edges, so the menu is not moved back onto it.
    constexpr int kIconX = 640, kIconY = 400;
    const unsigned long icon = m_x.EmbedDockedIcon(kIconX, kIconY);
    ASSERT_NE(icon, 0u);
    DistinctPictures(m_x, icon);
    const std::vector<unsigned> before = m_x.CapturePainted(root, sw, sh, "tray-before");

    // The menu's top rows lie left of the icon, beside it: only the menu
    // changes them (the icon's tooltip shows below it).
    const int band0 = kIconY + 16, band1 = kIconY + 32;

    // A left click: nothing opens and the frame stays hidden.
    m_x.Click(icon, 16, 16);
    usleep(1500000);
    int left = 0;
    std::vector<unsigned> shot = m_x.Capture(root, sw, sh);
    EXPECT_FALSE(ChangedLeft(before, shot, sw, band0, band1, kIconX, left)) << "no menu";
    EXPECT_EQ(m_x.WmState(window), 0) << "still in the tray";

    // The news: the icon animates.
    gate->Open();
    EXPECT_TRUE(Eventually([&] { return DistinctPictures(m_x, icon) > 1; }, 30)) << "animated";
    m_x.Capture(icon, sw, sh, "tray-animated");

    // A right click: the menu's left edge 168 pixels left of the pointer.
    auto openMenu = [&](unsigned long at, const std::string& name) {
        m_x.ClickForMenu(at, 16, 16, 3);
        const bool opened = Eventually(
            [&] {
                shot = m_x.Capture(root, sw, sh);
                return ChangedLeft(before, shot, sw, band0, band1, kIconX, left) &&
                       ShowsTextIn(shot, sw, sh, "显示主窗口", true);
            },
            10);
        m_x.Capture(root, sw, sh, name);
        return opened;
    };
    // Anywhere on the screen: the menu's first item shows.
    auto openMenuAt = [&](unsigned long at, const std::string& name) {
        m_x.ClickForMenu(at, 16, 16, 3);
        const bool opened = Eventually(
            [&] {
                shot = m_x.Capture(root, sw, sh);
                return ShowsTextIn(shot, sw, sh, "显示主窗口", true);
            },
            10);
        m_x.Capture(root, sw, sh, name);
        return opened;
    };
    auto menuGone = [&] {
        return Eventually(
            [&] { return !ChangedLeft(before, m_x.Capture(root, sw, sh), sw, band0, band1, kIconX, left); }, 10);
    };
    // The menu's window, found by its first item in the screen's shot.
    auto menuRect = [&](RECT& menu) {
        int tx = 0, ty = 0;
        if (!ShowsTextIn(shot, sw, sh, "显示主窗口", true, &tx, &ty))
            return false;
        for (unsigned long popup : m_x.Popups()) {
            int px = 0, py = 0, pw = 0, ph = 0;
            if (m_x.Geometry(popup, px, py, pw, ph) && tx >= px && tx < px + pw && ty >= py && ty < py + ph) {
                menu = RECT{px, py, px + pw, py + ph};
                return true;
            }
        }
        return false;
    };
    // Wholly on the screen.
    auto onScreen = [&](const RECT& menu) {
        return menu.left >= 0 && menu.top >= 0 && menu.right <= sw && menu.bottom <= sh;
    };
    ASSERT_TRUE(openMenu(icon, "tray-menu")) << "the menu opens\n" << run.Output();
    EXPECT_EQ(left, kIconX + 16 - 168);
    EXPECT_EQ(ChangedTop(before, shot, sw, sh, left + 2), kIconY + 16) << "its top at the pointer";
    RECT menu{};
    ASSERT_TRUE(menuRect(menu));
    EXPECT_EQ(menu.left, kIconX + 16 - 168);

    // Esc closes it, and so does a click elsewhere on the desktop; the frame
    // stays in the tray.
    m_x.Key("Escape");
    EXPECT_TRUE(menuGone()) << "Esc closes the menu";
    ASSERT_TRUE(openMenu(icon, "tray-menu-again"));
    m_x.Click(root, 40, sh - 40);
    EXPECT_TRUE(menuGone()) << "a click elsewhere closes the menu";
    EXPECT_EQ(m_x.WmState(window), 0) << "still in the tray";

    // 显示主窗口, the default item in bold.
    ASSERT_TRUE(openMenu(icon, "tray-menu-third"));
    int ix = 0, iy = 0;
    ASSERT_TRUE(ShowsTextIn(shot, sw, sh, "显示主窗口", true, &ix, &iy));
    m_x.Click(root, ix + 6, iy + 6);
    EXPECT_TRUE(m_x.WaitForWmState(window, 1)) << "the frame is back";
    int wx = 0, wy = 0, ww = 0, wh = 0, fx = 0, fy = 0, fw = 0, fh = 0;
    ASSERT_TRUE(m_x.WorkArea(wx, wy, ww, wh));
    EXPECT_TRUE(Eventually([&] { return m_x.Geometry(window, fx, fy, fw, fh) && fw >= ww - 16; }))
        << "maximised: " << fw << " of " << ww;
    EXPECT_TRUE(Eventually([&] { return !m_x.IsShown(icon); }, 10)) << "the icon is gone";
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, "tray-frame-back");

    // The notification area goes away: minimising leaves a plain iconic
    // window that comes back as any other.
    m_x.StopTray();
    m_x.Iconify(window);
    EXPECT_TRUE(m_x.WaitForWmState(window, 3)) << "iconic, not withdrawn into a missing tray";
    EXPECT_FALSE(run.EndsWithin(500));
    EXPECT_EQ(m_x.WmState(window), 3);
    m_x.Activate(window);
    EXPECT_TRUE(m_x.WaitForWmState(window, 1)) << "back from the taskbar";

    // A tray started later: minimising goes into it again, and its menu
    // brings the frame back.
    // The new tray's arrival reaches the program before a key typed after
    // it: F8 hides the compose pane, and once its send button is gone the
    // program knows of the tray.
    m_x.PlayTray();
    EXPECT_TRUE(HideComposeByKey(window)) << "the compose pane hidden";
    m_x.Iconify(window);
    ASSERT_TRUE(m_x.WaitForWmState(window, 0)) << "hidden behind the icon of the new tray";
    EXPECT_TRUE(m_x.WaitForDockRequest()) << "the icon docks in the new tray";
    // This tray sits at the left end of a bottom panel: no room left of
    // the pointer, so the menu opens to its right, and upwards.
    const unsigned long again = m_x.EmbedDockedIcon(0, sh - 32);
    ASSERT_NE(again, 0u);
    ASSERT_TRUE(openMenuAt(again, "tray-menu-left-edge"));
    ASSERT_TRUE(menuRect(menu));
    EXPECT_TRUE(onScreen(menu)) << "menu at " << menu.left << "," << menu.top << " to " << menu.right << ","
                                << menu.bottom;
    EXPECT_EQ(menu.left, 16) << "at the pointer, opening to its right";
    EXPECT_LE(menu.bottom, sh - 16) << "above the pointer";
    ASSERT_TRUE(ShowsTextIn(shot, sw, sh, "显示主窗口", true, &ix, &iy));
    m_x.Click(root, ix + 6, iy + 6);
    EXPECT_TRUE(m_x.WaitForWmState(window, 1)) << "the frame is back from the new tray";
    m_x.CapturePainted(window, cw, ch, "tray-frame-back-again");

    // The tray goes away while the frame is hidden behind its icon: the
    // frame comes back minimised; the tray returning takes it behind the
    // icon again, and the icon's menu brings it back.
    m_x.Iconify(window);
    ASSERT_TRUE(m_x.WaitForWmState(window, 0)) << "hidden behind the icon";
    ASSERT_TRUE(m_x.WaitForDockRequest());
    m_x.StopTray();
    EXPECT_TRUE(m_x.WaitForWmState(window, 3)) << "back as an iconic window once the tray has gone";
    m_x.PlayTray();
    EXPECT_TRUE(m_x.WaitForWmState(window, 0)) << "behind the icon of the returned tray";
    ASSERT_TRUE(m_x.WaitForDockRequest()) << "the icon docks in the returned tray";
    // This one at the right end of a top panel: left of the pointer, below it.
    const unsigned long third = m_x.EmbedDockedIcon(sw - 32, 0);
    ASSERT_NE(third, 0u);
    ASSERT_TRUE(openMenuAt(third, "tray-menu-right-edge"));
    ASSERT_TRUE(menuRect(menu));
    EXPECT_TRUE(onScreen(menu)) << "menu at " << menu.left << "," << menu.top << " to " << menu.right << ","
                                << menu.bottom;
    EXPECT_EQ(menu.left, sw - 16 - 168);
    EXPECT_EQ(menu.top, 16);
    ASSERT_TRUE(ShowsTextIn(shot, sw, sh, "显示主窗口", true, &ix, &iy));
    m_x.Click(root, ix + 6, iy + 6);
    EXPECT_TRUE(m_x.WaitForWmState(window, 1)) << "the frame is back from the returned tray";
    m_x.CapturePainted(window, cw, ch, "tray-frame-back-third");
    ExpectCleanClose(run, window);
}

namespace {

// The top left of the upload page's heading box, in the template's own
// colour (the 5460 pale blue by default) and wider than the class pane's box
// of the same colour; false when none shows.
bool FindUploadHeading(const std::vector<unsigned>& shot, int w, int h, int& bx, int& by,
                       unsigned colour = 0xF5F9FD)
{
    constexpr int kWide = 500;
    for (int y = 0; y < h; ++y)
        for (int x = 0, run = 0; x < w; ++x) {
            run = shot[static_cast<size_t>(y) * w + x] == colour ? run + 1 : 0;
            if (run == kWide) {
                bx = x - kWide + 1;
                by = y;
                return true;
            }
        }
    return false;
}

} // namespace

// 班级 > 上传照片 (32788): the upload page in the display pane; a photo picked
// through the desktop's file chooser and posted reaches the site with its
// bytes, the program says so once, and the album lists the new photo. The
// timed update's photo reading, held at the site, ends while the form is
// filled in: the form stays with its title and file.
TEST_F(ClassCommandsEndToEnd, APhotoPickedOnTheUploadPageReachesTheSite)
{
    const std::string photo = JpegBytes(64, 48);
    m_folder.Write("pictures/photo7.jpg", photo);
    const std::string photoPath = m_folder.Path() + "/pictures/photo7.jpg";
    // One timed pass a second after start-up, reading only the newest photos.
    m_folder.WriteConfig({{"update", "after_startup", "1"}, {"update", "message", "0"}, {"update", "picture", "1"},
                          {"update", "contact", "0"}, {"update", "private_message", "0"},
                          {"update", "other_info", "0"}});
    auto album = std::make_shared<tavrin::sim::Gate>();
    const std::string albumPath = "/gy5460/jsp/picture/picture.jsp";
    m_sim.SetFault("", albumPath, tavrin::sim::Fault::StallAt(album));
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(ClickDemoClass(window));
    ASSERT_TRUE(WaitForText(window, "留言(40/40)", false, kTabs0, kTabs1, "upload-class"));
    ASSERT_TRUE(album->WaitArrivals(1)) << "the timed pass reads the album";
    EXPECT_TRUE(WaitForText(window, "照片(0/0)[更新中...]", false, kTabs0, kTabs1, "upload-class-updating"));

    ASSERT_TRUE(MenuKeys(window, {"c", "p"}));
    EXPECT_TRUE(Eventually([&] { return std::filesystem::exists(AccountFolder("demo") / "20001/upload_picture.htm"); },
                           10));
    // The page is placed by its heading once the pane has settled on it.
    int bx = 0, by = 0, cw = 0, ch = 0;
    std::vector<unsigned> page;
    const bool shown = Eventually(
        [&] {
            page = m_x.CapturePainted(window, cw, ch);
            return FindUploadHeading(page, cw, ch, bx, by);
        },
        20);
    m_x.Capture(window, cw, ch, shown ? "upload-page" : "upload-page-missing");
    ASSERT_TRUE(shown) << "the upload page shows";
    // The file button's own words ("选择文件", "未选择文件") come from the
    // engine's process, which speaks the program's language.
    EXPECT_EQ(EngineLanguage(run.Pid()), "LANGUAGE=zh_CN LC_MESSAGES=zh_CN.UTF-8");
    // The switch to the photos took the compose pane along: a photo
    // comment, no longer the messages' modes.
    EXPECT_TRUE(WaitForText(window, "新照片评论", false, 0, ch, "upload-compose-mode"));

    // The title box and the file button, by their places on the page.
    // The page queues keys and clicks apart, each in turn: a key goes in
    // before a click still waiting. So the title box is typed into once it
    // shows the focus, and the file is picked once the description box
    // shows it after the Tab behind the title's keys.
    auto changed = [&](int x0, int y0, int x1, int y1) {
        return Eventually(
            [&] {
                const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
                return !SameArea(page, shot, cw, bx + x0, by + y0, bx + x1, by + y1);
            },
            20);
    };
    m_x.Click(window, bx + 215, by + 96);
    ASSERT_TRUE(changed(85, 80, 345, 108)) << "the focus in the title box";
    m_x.Type("Photo7");
    m_x.Key("Tab");
    const bool titled = changed(85, 114, 420, 166);
    m_x.Capture(window, cw, ch, "upload-titled");
    ASSERT_TRUE(titled) << "the focus in the description box";
    // One click: a second one while the chooser is still coming would land
    // on the main window and raise it over the chooser.
    m_x.Click(window, bx + 135, by + 181);
    const unsigned long chooser = m_x.WaitForWindow(tavrin::GbkToUtf8("选择文件"), run.Pid(), 30000);
    ASSERT_NE(chooser, 0u) << run.Output();
    int dw = 0, dh = 0;
    m_x.CapturePainted(chooser, dw, dh, "upload-chooser");
    // Keys typed before the chooser has the desktop's focus go elsewhere.
    ASSERT_TRUE(m_x.WaitForFocus(chooser));
    // The path goes into the location entry (the chooser's top strip); a
    // leading slash opens the entry when it is not up yet. Typed again until
    // the strip shows it.
    auto pathShown = [&] {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = m_x.Capture(chooser, w, h);
        int dark = 0;
        for (int y = 0; y < std::min(h, 45); ++y)
            for (int x = 300; x < w; ++x)
                dark += (shot[static_cast<size_t>(y) * w + x] & 0xFF) < 0x60;
        return dark > 40;
    };
    // On a loaded machine the chooser may take seconds to draw what was
    // typed: it is judged once it has settled, and typed again only then.
    bool typed = false;
    for (int attempt = 0; attempt < 4 && !typed; ++attempt) {
        if (attempt == 0)
            m_x.Chord("Control_L", "l");
        m_x.Chord("Control_L", "a");
        m_x.Type(photoPath);
        m_x.CapturePainted(chooser, dw, dh);
        typed = Eventually(pathShown, 3);
    }
    m_x.CapturePainted(chooser, dw, dh, "upload-chooser-typed");
    ASSERT_TRUE(typed) << "the path in the chooser's location entry";
    // The chooser's own accept button by its mnemonic; it takes the path
    // only once the chooser has looked it up, so again until it closes.
    bool picked = false;
    for (int attempt = 0; attempt < 4 && !picked; ++attempt) {
        m_x.Chord("Alt_L", "o");
        picked = Eventually([&] { return !m_x.IsShown(chooser); }, 4);
    }
    ASSERT_TRUE(picked) << "the chooser closes";
    // Off the file button, whose tooltip would otherwise cover the submit.
    m_x.Hover(window, bx + 400, by + 8);
    // The page has the file when its name replaces the words beside the
    // button; the submit button is clicked once it shows as it did at first.
    std::vector<unsigned> shot;
    const bool hasFile = Eventually(
        [&] {
            shot = m_x.Capture(window, cw, ch);
            return !SameArea(page, shot, cw, bx + 180, by + 172, bx + 300, by + 192) &&
                   SameArea(page, shot, cw, bx + 80, by + 198, bx + 170, by + 222);
        },
        20);
    m_x.Capture(window, cw, ch, "upload-picked");
    ASSERT_TRUE(hasFile) << "the page shows the picked file";
    // The timed update ends: the photo tab is read again, and the form is
    // still there with the title and the file the user gave it.
    album->Open();
    auto updating = [&] {
        int w = 0, h = 0;
        const std::vector<unsigned> now = m_x.Capture(window, w, h);
        const int top = now.empty() ? 0 : PanesTop(now, w, h);
        return ShowsText(now, w, h, "更新中", false, top + kTabs0, top + kTabs1);
    };
    const bool ended = Eventually([&] { return !updating(); }, 20);
    // A replaced page would be loading by now.
    usleep(1500000);
    std::vector<unsigned> after = m_x.CapturePainted(window, cw, ch);
    m_x.Capture(window, cw, ch, "upload-after-update");
    ASSERT_TRUE(ended) << "the timed photo update ended";
    EXPECT_TRUE(FindUploadHeading(after, cw, ch, bx, by)) << "the upload page stays";
    EXPECT_TRUE(SameArea(shot, after, cw, bx + 80, by + 80, bx + 420, by + 222))
        << "the title and the picked file stay";
    // The submit button below the file, by its place on the page.
    m_x.Click(window, bx + 124, by + 209);

    const unsigned long box = m_x.WaitForWindow(tavrin::GbkToUtf8("上传照片"), run.Pid());
    ASSERT_NE(box, 0u) << run.Output();
    EXPECT_TRUE(Eventually([&] { return m_x.IsShown(box); }, 5));
    int bw = 0, bh = 0;
    m_x.CapturePainted(box, bw, bh, "upload-added");
    EXPECT_EQ(m_x.FindWindows(tavrin::GbkToUtf8("上传照片")).size(), 1u) << "one message for the click";
    m_x.Key("Return");
    ASSERT_TRUE(Eventually([&] { return !m_sim.Requests(tavrin::p5460::kUploadPath).empty(); }, 20)) << run.Output();
    const std::vector<tavrin::sim::Request> uploads = m_sim.Requests(tavrin::p5460::kUploadPath);
    ASSERT_EQ(uploads.size(), 1u);
    const tavrin::sim::Part* title = uploads[0].FindPart("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->data, "Photo7");
    const tavrin::sim::Part* file = nullptr;
    for (const tavrin::sim::Part& part : uploads[0].parts)
        if (part.hasFileName)
            file = &part;
    ASSERT_NE(file, nullptr) << "a file part";
    EXPECT_TRUE(file->data == photo) << "the photo's bytes: " << file->data.size() << " of " << photo.size();
    EXPECT_TRUE(Eventually([&] { return !m_x.IsShown(box); }, 5));
    // The album's newest page is read after the upload: the photo is listed.
    bool listed = false;
    for (bool bold : {true, false})
        listed = listed || WaitForText(window, "Photo7", bold, kRows0, kRows1, "upload-listed");
    EXPECT_TRUE(listed) << "the new photo in the photo list";
    // By then a second message for the one click would show.
    for (unsigned long other : m_x.FindWindows(tavrin::GbkToUtf8("上传照片")))
        EXPECT_FALSE(m_x.IsShown(other)) << "no second message";
    ExpectCleanClose(run, window);
}

namespace {

// 班级 > 上传照片 on a ChinaRen class of an account in both demo classes.
class ChinaRenUploadEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseChinaRenSite(nullptr, true);
        m_folder.WriteConfig({{"update", "after_startup", "0"}, {"update", "period", "0"},
                              {"app_update", "startup", "0"}, {"update", "new_info_popup", "0"}});
    }
    std::filesystem::path AccountFolder(const char* name) const
    {
        return std::filesystem::path(m_folder.Path()) / "accounts" / name;
    }
    // The titles of a class's album on the site.
    std::vector<std::string> Album(const char* classId)
    {
        return m_chinaRen->Edit([&](tavrin::sim::chinaren::Data& d) {
            std::vector<std::string> titles;
            for (const tavrin::sim::chinaren::AlbumPhoto& p : d.FindClass(classId)->album)
                titles.push_back(p.title);
            return titles;
        });
    }
};

} // namespace

// Places on the ChinaRen upload page from its heading box's top left: the
// title box, the other class's check box, the file button and the words
// right of it, the submit button.
constexpr int kTitleX = 150, kTitleY = 46;
constexpr int kBoxX = 101, kBoxY = 71;
constexpr int kFileButtonX = 135, kFileX = 186, kFileY = 99, kSubmitY = 129;

// The upload page in the WebKit pane: a title typed, the other class ticked
// under "同时上传到", a photo picked in the desktop's chooser and the form
// posted as the browser writes it. The class's box goes with the photo (the
// upload keeps the form up to the file's part), and the site stores the
// photo in both classes.
TEST_F(ChinaRenUploadEndToEnd, APhotoTickedForTheOtherClassReachesBothClasses)
{
    const std::string photo = JpegBytes(64, 48);
    m_folder.Write("pictures/photo8.jpg", photo);
    const std::string photoPath = m_folder.Path() + "/pictures/photo8.jpg";
    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder));
    const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
    ASSERT_NE(window, 0u) << run.Output();
    ASSERT_TRUE(WaitForSplashGone(window));
    ASSERT_TRUE(ClickClass(window, "初三(4)班")) << run.Output();
    ASSERT_TRUE(WaitForText(window, "照片(0/0)", false, 25, 60, "cr-upload-class")) << run.Output();

    ASSERT_TRUE(MenuKeys(window, {"c", "p"}));
    EXPECT_TRUE(Eventually(
        [&] { return std::filesystem::exists(AccountFolder("crdemo") / "8801/upload_picture.htm"); }, 10));
    constexpr unsigned kBoxGreen = 0xF4FAEF;
    int bx = 0, by = 0, cw = 0, ch = 0;
    std::vector<unsigned> page;
    const bool shown = Eventually(
        [&] {
            page = m_x.CapturePainted(window, cw, ch);
            return FindUploadHeading(page, cw, ch, bx, by, kBoxGreen);
        },
        20);
    m_x.Capture(window, cw, ch, shown ? "cr-upload-page" : "cr-upload-page-missing");
    ASSERT_TRUE(shown) << "the upload page shows";

    // The title box by its place on the page, typed into once it shows the
    // focus; the Tab after the title's keys takes the other class's box,
    // which the space ticks. The file button is clicked once the tick shows
    // (the page takes keys and clicks apart, each in turn).
    auto changed = [&](int x0, int y0, int x1, int y1) {
        return Eventually(
            [&] {
                const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
                return !SameArea(page, shot, cw, bx + x0, by + y0, bx + x1, by + y1);
            },
            20);
    };
    m_x.Click(window, bx + kTitleX, by + kTitleY);
    ASSERT_TRUE(changed(kTitleX - 40, kTitleY - 10, kTitleX + 100, kTitleY + 10)) << "the focus in the title box";
    m_x.Type("Photo8");
    m_x.Key("Tab");
    m_x.Key("space");
    const bool ticked = changed(kBoxX - 4, kBoxY - 4, kBoxX + 4, kBoxY + 4);
    m_x.Capture(window, cw, ch, "cr-upload-ticked");
    ASSERT_TRUE(ticked) << "the other class's box";
    m_x.Click(window, bx + kFileButtonX, by + kFileY);
    const unsigned long chooser = m_x.WaitForWindow(tavrin::GbkToUtf8("选择文件"), run.Pid(), 30000);
    ASSERT_NE(chooser, 0u) << run.Output();
    int dw = 0, dh = 0;
    ASSERT_TRUE(m_x.WaitForFocus(chooser));
    auto pathShown = [&] {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = m_x.Capture(chooser, w, h);
        int dark = 0;
        for (int y = 0; y < std::min(h, 45); ++y)
            for (int x = 300; x < w; ++x)
                dark += (shot[static_cast<size_t>(y) * w + x] & 0xFF) < 0x60;
        return dark > 40;
    };
    // On a loaded machine the chooser may take seconds to draw what was
    // typed: it is judged once it has settled, and typed again only then.
    bool typed = false;
    for (int attempt = 0; attempt < 4 && !typed; ++attempt) {
        if (attempt == 0)
            m_x.Chord("Control_L", "l");
        m_x.Chord("Control_L", "a");
        m_x.Type(photoPath);
        m_x.CapturePainted(chooser, dw, dh);
        typed = Eventually(pathShown, 3);
    }
    m_x.CapturePainted(chooser, dw, dh, "cr-upload-chooser-typed");
    ASSERT_TRUE(typed) << "the path in the chooser's location entry";
    bool picked = false;
    for (int attempt = 0; attempt < 4 && !picked; ++attempt) {
        m_x.Chord("Alt_L", "o");
        picked = Eventually([&] { return !m_x.IsShown(chooser); }, 4);
    }
    ASSERT_TRUE(picked) << "the chooser closes";
    // Off the file button, whose tooltip would otherwise cover the submit.
    m_x.Hover(window, bx + 400, by + 8);
    // The page has the file when its name replaces the words beside the
    // button; the submit button is clicked once it shows as it did at first.
    std::vector<unsigned> shot;
    const bool hasFile = Eventually(
        [&] {
            shot = m_x.Capture(window, cw, ch);
            return !SameArea(page, shot, cw, bx + kFileX, by + kFileY - 7, bx + kFileX + 100, by + kFileY + 7) &&
                   SameArea(page, shot, cw, bx + 88, by + kSubmitY - 12, bx + 162, by + kSubmitY + 12);
        },
        20);
    m_x.Capture(window, cw, ch, "cr-upload-picked");
    ASSERT_TRUE(hasFile) << "the page shows the picked file";
    m_x.Click(window, bx + 124, by + kSubmitY);

    const unsigned long box = m_x.WaitForWindow(tavrin::GbkToUtf8("上传照片"), run.Pid());
    ASSERT_NE(box, 0u) << run.Output();
    EXPECT_TRUE(Eventually([&] { return m_x.IsShown(box); }, 5));
    m_x.Key("Return");
    ASSERT_TRUE(Eventually([&] { return !m_sim.Requests("/album/classalbum_upload.jsp").empty(); }, 20))
        << run.Output();
    const std::vector<tavrin::sim::Request> uploads = m_sim.Requests("/album/classalbum_upload.jsp");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].query, "classuuid=8801");
    // As the browser wrote them: the class's box before the file.
    std::vector<std::string> names;
    for (const tavrin::sim::Part& part : uploads[0].parts)
        names.push_back(part.name + (part.hasFileName ? "[file]" : "=" + part.data));
    EXPECT_EQ(names, (std::vector<std::string>{"classid=8801", "PICINTRO=Photo8", "chkid=8802", "PICFILE[file]"}));
    const tavrin::sim::Part* file = uploads[0].FindPart("PICFILE");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->data == photo) << "the photo's bytes: " << file->data.size() << " of " << photo.size();
    // The site keeps the photo in both classes, at the head of each album.
    EXPECT_EQ(Album("8801").front(), "Photo8");
    ASSERT_FALSE(Album("8802").empty());
    EXPECT_EQ(Album("8802").front(), "Photo8");

    // 帐号 > 设置 > 更新班级信息 replaces the account's classes and then
    // waits at their verification pictures: the tree offers none of the
    // retired classes to select meanwhile, and the new ones once the list
    // is in.
    auto gate = std::make_shared<tavrin::sim::Gate>();
    m_sim.SetFault(tavrin::chinaren::kVerifyHost, "/verifyimg", tavrin::sim::Fault::StallAt(gate));
    ASSERT_TRUE(ClickClass(window, "crdemo"));
    ASSERT_TRUE(WaitForTreeSelection(window, "crdemo"));
    ASSERT_TRUE(MenuKeys(window, {"Right", "Down", "s", "c"}));
    ASSERT_TRUE(Eventually([&] { return gate->Arrivals() >= 1; }, 20)) << "the list waits at the pictures";
    auto treeShows = [&](const char* name) {
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        const int top = shot.empty() ? 0 : PanesTop(shot, cw, ch);
        return ShowsText(shot, cw, ch, name, false, top, top + 80) || ShowsText(shot, cw, ch, name, true, top, top + 80);
    };
    EXPECT_TRUE(Eventually([&] { return !treeShows("物理系2001级") && !treeShows("初三(4)班"); }, 10))
        << "no retired class in the tree";
    m_x.Capture(window, cw, ch, "cr-classes-retired");
    EXPECT_FALSE(run.EndsWithin(500)) << run.Output();
    gate->Open();
    ASSERT_TRUE(ClickClass(window, "初三(4)班")) << run.Output();
    EXPECT_TRUE(WaitForText(window, "照片(", false, 25, 60, "cr-new-class-selected")) << run.Output();
    EXPECT_EQ(CloseAnsweringUpdate(m_x, run, window, true), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}
