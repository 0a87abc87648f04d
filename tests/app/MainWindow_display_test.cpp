// The real program end to end: started in a temporary program folder on
// the test's display, looked at through screenshots and driven through the
// window manager and XTest as a user would.
#include "platform/base/CodePage.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/SystemProfile.h"
#include "tests/sim/Simulator.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/support/ProgramHarness.h"

#include "tests/app/PanesTop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <time.h>
#include <unistd.h>

using namespace tavrin::test;

namespace {

// The first line below the tree's white area at x 20: the splitter bar
// between the tree and the other-information pane.
int BarBelowTree(const std::vector<unsigned>& shot, int cw, int ch, int top)
{
    int y = top + 60; // below the tree's items
    while (y < ch && shot[static_cast<size_t>(y) * cw + 20] == 0xFFFFFF)
        ++y;
    return y;
}

// The status bar's idle prompt shows in the bottom rows: the frame has laid
// itself out in the window's size.
bool StatusBarAtTheBottom(const std::vector<unsigned>& shot, int cw, int ch)
{
    int tx = 0, ty = 0;
    return static_cast<int>(shot.size()) == cw * ch &&
           FindText(shot, cw, ch, "就绪", ::GetStockObject(DEFAULT_GUI_FONT), ::GetSysColor(COLOR_BTNTEXT),
                    ::GetSysColor(COLOR_BTNFACE), &tx, &ty) &&
           ty > ch - 30;
}

// Where panes begin along a line of a screenshot (down at x, or across at
// y): the dark line of a sunken edge right after a bar's face colour.
std::vector<int> EdgesAlong(const std::vector<unsigned>& shot, int cw, int ch, bool down, int at, unsigned face)
{
    auto px = [&](int i) { return down ? shot[static_cast<size_t>(i) * cw + at] : shot[static_cast<size_t>(at) * cw + i]; };
    std::vector<int> edges;
    for (int i = 4; i < (down ? ch : cw); ++i)
        if (px(i) == 0x808080 && px(i - 1) == face && px(i - 2) == face && px(i - 3) == face && px(i - 4) == face)
            edges.push_back(i);
    return edges;
}

// The status bar's top: the run of the bottom row's colour up the middle.
int StatusBarTop(const std::vector<unsigned>& shot, int cw, int ch)
{
    auto at = [&](int y) { return shot[static_cast<size_t>(y) * cw + cw / 2]; };
    int y = ch - 1;
    while (y > 0 && at(y - 1) == at(ch - 1))
        --y;
    return y;
}

class MainWindowEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // An account, so the first-run question stays away.
        ASSERT_TRUE(PrepareAccount(m_folder.Path(), "demo", "demo", "demo"));
    }

    // Starts the program and waits for its main window.
    unsigned long StartAndWait(ProgramRun& run, const std::vector<std::string>& args = {})
    {
        if (!run.Start(m_folder, args))
            return 0;
        return m_x.WaitForWindow("Tavrin", run.Pid());
    }

    // The splash's blue lower band in the screen's middle.
    bool SplashShows()
    {
        int sw = 0, sh = 0;
        m_x.ScreenSize(sw, sh);
        const unsigned p = m_x.PixelAt(m_x.Root(), sw / 2 + 100, sh / 2 + 40);
        return p != 0xFFFFFFFFu && (p & 0xFF) > ((p >> 16) & 0xFF) + 80;
    }

    // Milliseconds since the last program start.
    long long SinceStart() const
    {
        return Now() - m_started;
    }

    // Starts the program and watches the screen until the main window is
    // mapped; *splashFirst tells whether the splash showed while the main
    // window was not yet there (the screen is saved under the name then).
    unsigned long StartWatchingTheSplash(ProgramRun& run, bool* splashFirst, const std::string& name)
    {
        *splashFirst = false;
        m_started = Now();
        if (!run.Start(m_folder))
            return 0;
        int sw = 0, sh = 0;
        m_x.ScreenSize(sw, sh);
        for (int i = 0; i < 6000; ++i) {
            // The splash read first: seen before a frame that is not yet
            // mapped, it came first whatever the timing of this loop.
            const bool splash = SplashShows();
            for (unsigned long w : m_x.FindWindows("Tavrin"))
                if (m_x.WindowProcess(w) == run.Pid() && m_x.IsShown(w)) {
                    std::cout << "the main window mapped at " << SinceStart() << " ms\n";
                    return w;
                }
            if (splash && !*splashFirst) {
                std::cout << "the splash shown at " << SinceStart() << " ms\n";
                *splashFirst = true;
                m_x.Capture(m_x.Root(), sw, sh, name);
            }
            usleep(10000);
        }
        return 0;
    }

    // The window is too narrow for "标准": its chevron, the first dark glyph
    // down the bar's right end (the menu bar's rows leave that end empty),
    // opens the hidden buttons as a small toolbar below it, one row of
    // buttons with their pictures within 150 pixels, not a menu column.
    void ExpectChevronShowsAWrappedToolbar(unsigned long window)
    {
        // The splash shows in the screen's middle, away from this narrow
        // frame at the top left, from before the frame, and eats the first
        // click: it goes first, by itself.
        const unsigned long root = m_x.Root();
        int sw = 0, sh = 0;
        m_x.ScreenSize(sw, sh);
        ASSERT_TRUE(Eventually([&] { return !SplashShows(); }, 30)) << "the splash goes";
        int wx = 0, wy = 0, ww = 0, wh = 0;
        ASSERT_TRUE(m_x.Geometry(window, wx, wy, ww, wh));
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch, "app-narrow-window");
        auto dark = [](unsigned c) { return (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60; };
        int gx = -1, gy = -1;
        for (int y = 2; y < ch / 3 && gy < 0; ++y)
            for (int x = cw - 14; x < cw - 3; ++x)
                if (dark(shot[static_cast<size_t>(y) * cw + x])) {
                    gx = x;
                    gy = y;
                    break;
                }
        ASSERT_GE(gy, 0) << "no chevron at the bars' right end";
        // The popup: a window of its own over the screen, below the glyph
        // (its top at the chevron's bottom).
        const unsigned long frame = m_x.TopWindowAt(wx + gx, wy + gy);
        ASSERT_NE(frame, 0u);
        m_x.ClickForMenu(window, gx, gy + 4, 1);
        unsigned long popup = 0;
        int px = 0, py = 0, pw = 0, ph = 0, coloured = 0, first = 0, last = 0;
        std::vector<unsigned> pixels;
        // Opened and painted: a loaded machine maps the popup well before it
        // draws the buttons' pictures (coloured pixels, spread along the row).
        const bool shown = Eventually(
            [&] {
                for (int y = wy + gy; !popup && y < std::min(sh, wy + gy + 80); y += 2) {
                    const unsigned long at = m_x.TopWindowAt(wx + gx, y);
                    if (at && at != frame)
                        popup = at;
                }
                if (!popup || !m_x.Geometry(popup, px, py, pw, ph))
                    return false;
                pixels = m_x.Capture(popup, pw, ph);
                coloured = 0;
                first = pw;
                last = -1;
                for (int y = 0; y < ph && !pixels.empty(); ++y)
                    for (int x = 0; x < pw; ++x) {
                        const unsigned c = pixels[static_cast<size_t>(y) * pw + x];
                        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                        if (std::max({r, g, b}) - std::min({r, g, b}) > 80) {
                            ++coloured;
                            first = std::min(first, x);
                            last = std::max(last, x);
                        }
                    }
                return coloured > 100;
            },
            20);
        m_x.Capture(root, sw, sh, "app-narrow-window-chevron-popup");
        ASSERT_TRUE(shown) << "the chevron's popup opens and shows the buttons' pictures";
        EXPECT_LE(pw, 150) << "within 150 pixels";
        EXPECT_LT(ph, 60) << "one row of buttons";
        EXPECT_GT(last - first, pw / 2) << "side by side";
        EXPECT_GT(py, wy + gy) << "below the chevron";
        m_x.Key("Escape");
    }

    static long long Now()
    {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
    }
    long long m_started = 0;

    // Closes the window as the window manager does; the exit status.
    int CloseAndWait(ProgramRun& run, unsigned long window) { return CloseAnsweringUpdate(m_x, run, window, true); }

    // The close stored the compose pane hidden with its last height kept,
    // and the other-information pane shown.
    void ExpectComposeStoredHidden(const std::string& height)
    {
        EXPECT_EQ(m_folder.ConfigValue("pane_2_2_visible"), "0");
        EXPECT_EQ(m_folder.ConfigValue("pane_2_2_h"), height);
        EXPECT_EQ(m_folder.ConfigValue("pane_1_2_visible"), "1");
    }

};

TEST_F(MainWindowEndToEnd, AFreshFolderOpensTheFrameOverTheScreenAndCloseStoresThePaneSizes)
{
    ProgramRun run;
    const unsigned long window = StartAndWait(run);
    ASSERT_NE(window, 0u) << run.Output();
    int sw = 0, sh = 0;
    m_x.ScreenSize(sw, sh);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(m_x.Geometry(window, x, y, w, h));
    // Over the whole width, less the window manager's borders.
    EXPECT_GE(w, sw - 16);
    EXPECT_LE(w, sw);

    // The window manager has the program's icon in the sizes it shows, a
    // picture of many colours.
    const std::map<int, std::vector<unsigned>> icons = m_x.WindowIcons(window);
    for (int size : {16, 24, 32, 48, 64, 128})
        EXPECT_EQ(icons.count(size), 1u) << size;
    if (icons.count(32)) {
        std::set<unsigned> colours;
        for (unsigned p : icons.at(32))
            if ((p >> 24) == 0xFF)
                colours.insert(p);
        EXPECT_GE(colours.size(), 12u) << "a picture, not a disc";
    }

    int cw = 0, ch = 0;
    std::vector<unsigned> shot;
    auto pixel = [&](int px, int py) { return shot[static_cast<size_t>(py) * cw + px]; };
    const unsigned white = 0xFFFFFF;
    ASSERT_TRUE(WaitForSplashGone(window));
    shot = m_x.CapturePainted(window, cw, ch, "app-main-window");
    ASSERT_EQ(static_cast<int>(shot.size()), cw * ch);
    EXPECT_EQ(pixel(cw / 2 - 100, ch / 2), white) << "the display pane where the splash was";
    // The bars, read from the screenshot: the status bar's face colour
    // between the left column (a quarter of the width) and the right one,
    // and between the tree and the other-information pane (half the height).
    // The panes begin below the toolbars, so their shares count from there.
    const unsigned face = pixel(cw / 2, ch - 4);
    const int top = PanesTop(shot, cw, ch);
    EXPECT_GT(top, 40) << "two rows of toolbars";
    EXPECT_EQ(pixel(2 + cw / 4 + 3, ch * 3 / 4), face);
    EXPECT_EQ(pixel(2 + cw / 4 - 6, ch * 3 / 4), white);
    // The tree takes half the client height the frame had when it made its
    // panes (the menu bar then leaves the frame's own menu line to them).
    const int bar = BarBelowTree(shot, cw, ch, top);
    EXPECT_NEAR(bar, top + 2 + ch / 2, 24);
    EXPECT_EQ(pixel(20, bar + 3), face) << "past the tree's border and the bar's light edge";
    EXPECT_EQ(pixel(20, bar - 6), white);
    // The status bar's idle prompt, in its own font and colours.
    int tx = 0, ty = 0;
    EXPECT_TRUE(FindText(shot, cw, ch, "就绪", ::GetStockObject(DEFAULT_GUI_FONT), ::GetSysColor(COLOR_BTNTEXT),
                         ::GetSysColor(COLOR_BTNFACE), &tx, &ty));
    EXPECT_GT(ty, ch - 30) << "at the bottom";
    EXPECT_FALSE(FindText(shot, cw, ch, "退出", ::GetStockObject(DEFAULT_GUI_FONT), ::GetSysColor(COLOR_BTNTEXT),
                          ::GetSysColor(COLOR_BTNFACE)));

    // Made small and grown back, as a user drags the frame's corner: while
    // small every pane shows, each in its share of the room; back at the
    // old size the old layout comes back. The panes' edges are read down the
    // left column, down the right one and across the tree.
    const int right = cw * 5 / 8;
    const int across = top + 100;
    const std::vector<int> leftEdges = EdgesAlong(shot, cw, ch, true, 20, face);
    const std::vector<int> rightEdges = EdgesAlong(shot, cw, ch, true, right, face);
    const std::vector<int> columnEdges = EdgesAlong(shot, cw, ch, false, across, face);
    ASSERT_EQ(leftEdges.size(), 2u) << "the other-information pane and its inside";
    ASSERT_GE(rightEdges.size(), 4u) << "the caption, the lists' tabs, the display and compose panes";
    ASSERT_FALSE(columnEdges.empty());
    const int statusTop = StatusBarTop(shot, cw, ch);
    auto layoutShown = [&](std::vector<unsigned>& pixels, int& pw, int& ph) {
        return Eventually(
            [&] {
                pixels = m_x.CapturePainted(window, pw, ph);
                return StatusBarAtTheBottom(pixels, pw, ph);
            },
            20);
    };
    int sw2 = 0, sh2 = 0;
    std::vector<unsigned> small;
    ASSERT_TRUE(m_x.Resize(window, 480, 360));
    ASSERT_TRUE(layoutShown(small, sw2, sh2)) << "laid out in the small window";
    small = m_x.CapturePainted(window, sw2, sh2, "app-main-window-small");
    {
        const std::vector<int> smallLeft = EdgesAlong(small, sw2, sh2, true, 20, face);
        const std::vector<int> smallRight = EdgesAlong(small, sw2, sh2, true, sw2 * 5 / 8, face);
        const std::vector<int> smallColumns = EdgesAlong(small, sw2, sh2, false, across, face);
        const int smallStatus = StatusBarTop(small, sw2, sh2);
        EXPECT_EQ(smallLeft.size(), leftEdges.size()) << "the other-information pane shows";
        EXPECT_EQ(smallRight.size(), rightEdges.size()) << "the display and compose panes show";
        ASSERT_FALSE(smallColumns.empty());
        // The tree's column keeps its share of the width.
        EXPECT_NEAR(smallColumns.front(), columnEdges.front() * sw2 / cw, 8);
        // Each pane down the right column at least 18 pixels high, the
        // compose pane's inside on the screen above the status bar.
        for (size_t i = 1; i < smallRight.size(); ++i)
            EXPECT_GE(smallRight[i] - smallRight[i - 1], 18) << i;
        if (!smallRight.empty()) {
            EXPECT_LT(smallRight.back() + 18, smallStatus);
        }
        if (!smallLeft.empty()) {
            EXPECT_LT(smallLeft.back() + 18, smallStatus);
        }
        // The display and compose panes' tops keep their shares of the
        // panes' height (the caption and the list's tabs and header, near
        // the top, keep theirs in pixels, as does the compose pane's inside).
        if (smallRight.size() == rightEdges.size()) {
            const int from = rightEdges.front();
            for (size_t i = 1; i + 1 < rightEdges.size(); ++i) {
                if (rightEdges[i] - from < 100)
                    continue;
                const double share = double(rightEdges[i] - from) / (statusTop - from);
                EXPECT_NEAR(smallRight[i] - from, share * (smallStatus - from), 20) << i;
            }
        }
    }
    ASSERT_TRUE(m_x.Resize(window, w, h));
    std::vector<unsigned> back;
    int bw = 0, bh = 0;
    ASSERT_TRUE(layoutShown(back, bw, bh)) << "laid out in the old size";
    back = m_x.CapturePainted(window, bw, bh, "app-main-window-grown-back");
    ASSERT_EQ(bw, cw);
    ASSERT_EQ(bh, ch);
    EXPECT_EQ(EdgesAlong(back, bw, bh, true, 20, face), leftEdges) << "the left column as before";
    EXPECT_EQ(EdgesAlong(back, bw, bh, true, right, face), rightEdges) << "the right column as before";
    EXPECT_EQ(EdgesAlong(back, bw, bh, false, across, face), columnEdges) << "the columns as before";
    // Closed while small: the sizes stored are the ones of the full window.
    ASSERT_TRUE(m_x.Resize(window, 480, 360));
    ASSERT_TRUE(layoutShown(small, sw2, sh2));

    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
    // Shares of the frame's client area at creation: H, a little less than
    // the final height, by the menu line the frame had then.
    EXPECT_EQ(m_folder.ConfigValue("pane_1_w"), std::to_string(w / 4));
    const int half = std::stoi(m_folder.ConfigValue("pane_1_1_h"));
    bool shares = false;
    for (int H : {2 * half, 2 * half + 1})
        shares = shares || (H <= h && H > h - 40 && m_folder.ConfigValue("pane_2_2_h") == std::to_string(2 * H / 3) &&
                            m_folder.ConfigValue("pane_2_1_1_h") == std::to_string(H / 3));
    EXPECT_TRUE(shares) << half << " " << m_folder.ConfigValue("pane_2_2_h") << " "
                        << m_folder.ConfigValue("pane_2_1_1_h") << " of " << h;
    EXPECT_EQ(m_folder.ConfigValue("pane_1_2_visible"), "1");
    EXPECT_EQ(m_folder.ConfigValue("pane_2_2_visible"), "1");
    EXPECT_EQ(m_folder.ConfigValue("port"), m_sim.ProxyPort()) << "the other settings stay";
}

TEST_F(MainWindowEndToEnd, AStoredColumnBelowTheMinimumShowsTheMinimum)
{
    m_folder.WriteConfig({{"placement", "pane_1_w", "10"}, {"placement", "x", "40"}, {"placement", "y", "40"},
                          {"placement", "cx", "220"}, {"placement", "cy", "500"}});
    ProgramRun run;
    const unsigned long window = StartAndWait(run);
    ASSERT_NE(window, 0u) << run.Output();
    ExpectChevronShowsAWrappedToolbar(window);
    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
    EXPECT_EQ(m_folder.ConfigValue("pane_1_w"), "18");
}

TEST_F(MainWindowEndToEnd, WithoutADisplayTheProgramSaysSoAndEnds)
{
    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder, {}, {"DISPLAY="}));
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_NE(run.Output().find("display"), std::string::npos) << run.Output();
}

// One copy per program folder, whatever key 32 says: a second start on the
// same folder ends, its file argument passed along or not. Key 32 at
// exactly "1" also keeps out a copy started from another program folder.
TEST_F(MainWindowEndToEnd, OneCopyPerFolderAlwaysAndOneInAllOnlyWhenTheKeyIsExactlyOne)
{
    struct Case {
        const char* value;
        bool single;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"&nbsp;1", false}}) {
        SCOPED_TRACE(std::string("[") + c.value + "]");
        m_folder.WriteConfig({{"other", "single_tavrin", c.value}});
        ProgramRun first;
        const unsigned long window = StartAndWait(first);
        ASSERT_NE(window, 0u) << first.Output();
        // The same folder: with key 32 at "1" with and without a file; off,
        // once for "0" (the folder's rule reads neither the key nor the file).
        for (bool withFile : {false, true}) {
            if (withFile ? !c.single : c.value[0] == '&')
                continue;
            SCOPED_TRACE(withFile ? "with a file" : "without a file");
            ProgramRun second;
            ASSERT_TRUE(
                second.Start(m_folder, withFile ? std::vector<std::string>{"some.file"} : std::vector<std::string>{}));
            EXPECT_EQ(second.Wait(), 0) << second.Output();
            EXPECT_EQ(m_x.FindWindows("Tavrin").size(), 1u);
        }
        // The same user, another program folder with an account of its own.
        ProgramFolder other;
        ASSERT_TRUE(PrepareAccount(other.Path(), "demo", "demo", "demo"));
        other.UseProxy(m_sim.ProxyHost(), m_sim.ProxyPort());
        other.WriteConfig({{"other", "single_tavrin", c.value}});
        ProgramRun elsewhere;
        ASSERT_TRUE(elsewhere.Start(other, {}, {"XDG_CONFIG_HOME=" + m_folder.Path() + "/cfg"}));
        if (c.single) {
            EXPECT_EQ(elsewhere.Wait(), 0) << elsewhere.Output();
            EXPECT_EQ(m_x.FindWindows("Tavrin").size(), 1u);
        } else {
            const unsigned long otherWindow = m_x.WaitForWindow("Tavrin", elsewhere.Pid());
            EXPECT_NE(otherWindow, 0u);
            EXPECT_EQ(CloseAndWait(elsewhere, otherWindow), 0) << elsewhere.Output();
        }
        EXPECT_EQ(CloseAndWait(first, window), 0) << first.Output();
        EXPECT_FALSE(first.SanitizerReported()) << first.Output();
    }
}

} // namespace

namespace {

TEST_F(MainWindowEndToEnd, MinimisingWithATrayHidesTheFrameBehindTheIcon)
{
    m_x.PlayTray();
    ProgramRun run;
    const unsigned long window = StartAndWait(run);
    ASSERT_NE(window, 0u) << run.Output();
    m_x.Iconify(window);
    EXPECT_TRUE(m_x.WaitForDockRequest()) << "the icon docks in the tray";
    EXPECT_TRUE(m_x.WaitForWmState(window, 0)) << "the frame is withdrawn, not iconic";
    EXPECT_FALSE(run.EndsWithin(500));
    EXPECT_EQ(m_x.WmState(window), 0);
    EXPECT_FALSE(m_x.IsShown(window));
    // Closed while in the tray: the pane sizes of the previous run stay.
    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
    EXPECT_EQ(m_folder.ConfigValue("pane_1_w"), "(none)");
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

TEST_F(MainWindowEndToEnd, MinimisingWithoutATrayLeavesANormalIconicWindow)
{
    ProgramRun run;
    const unsigned long window = StartAndWait(run);
    ASSERT_NE(window, 0u) << run.Output();
    m_x.Iconify(window);
    EXPECT_TRUE(m_x.WaitForWmState(window, 3));
    // Past the splash's three seconds: its end activates the frame, which
    // must stay minimised.
    EXPECT_FALSE(run.EndsWithin(3500));
    EXPECT_EQ(m_x.WmState(window), 3) << "still there to be brought back";
    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
}

TEST_F(MainWindowEndToEnd, KeyTwentyEightStartsMinimised)
{
    m_folder.WriteConfig({{"startup", "minimized", "1"}, {"other", "minimize_hidden", "0"}});
    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder));
    unsigned long window = 0;
    const long long deadline = 20000;
    for (long long waited = 0; !window && waited < deadline; waited += 50) {
        for (unsigned long w : m_x.FindWindows("Tavrin"))
            if (m_x.WmState(w) != 0)
                window = w;
        if (!window)
            usleep(50000);
    }
    ASSERT_NE(window, 0u) << run.Output();
    EXPECT_TRUE(m_x.WaitForWmState(window, 3));
    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
}

TEST_F(MainWindowEndToEnd, TheFrameEndsAboveTheDesktopsBottomPanel)
{
    const int panel = 40;
    m_x.PlayBottomPanel(panel);
    ProgramRun run;
    const unsigned long window = StartAndWait(run);
    ASSERT_NE(window, 0u) << run.Output();
    int sw = 0, sh = 0;
    m_x.ScreenSize(sw, sh);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(m_x.Geometry(window, x, y, w, h));
    EXPECT_LE(y + h, sh - panel);
    EXPECT_GE(y + h, sh - panel - 16);
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, "app-main-window-above-panel");
    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
}

} // namespace

namespace {

TEST_F(MainWindowEndToEnd, AHiddenComposePaneStaysHiddenAndKeepsItsStoredHeight)
{
    m_folder.WriteConfig({{"placement", "pane_2_2_h", "300"}, {"placement", "pane_2_2_visible", "0"}});
    ProgramRun run;
    const unsigned long window = StartAndWait(run);
    ASSERT_NE(window, 0u) << run.Output();
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, "app-main-window-compose-hidden");
    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
    ExpectComposeStoredHidden("300");
}

} // namespace

namespace {

// With key 32 "1" a second start brings the running copy back, from the
// taskbar's iconic state and from the tray alike, and ends without a window;
// also when the running copy was busy (stopped) while the desktop minimised
// it and the second start asked, so that the request comes in before the
// desktop's news.
TEST_F(MainWindowEndToEnd, ASecondStartBringsTheFirstBackFromIconicAndFromTheTray)
{
    m_x.PlayTray();
    struct Case {
        const char* tray;
        bool busy;
    };
    for (const Case& c : {Case{"0", false}, Case{"1", false}, Case{"0", true}, Case{"1", true}}) {
        SCOPED_TRACE(std::string("minimize_hidden ") + c.tray + (c.busy ? ", busy" : ""));
        const long minimised = c.tray[0] == '1' ? 0 : 3;
        m_folder.WriteConfig({{"other", "single_tavrin", "1"}, {"other", "minimize_hidden", c.tray}});
        ProgramRun first;
        const unsigned long window = StartAndWait(first);
        ASSERT_NE(window, 0u) << first.Output();
        if (c.busy)
            kill(first.Pid(), SIGSTOP);
        m_x.Iconify(window);
        ASSERT_TRUE(m_x.WaitForWmState(window, c.busy ? 3 : minimised));
        ProgramRun second;
        ASSERT_TRUE(second.Start(m_folder));
        EXPECT_EQ(second.Wait(), 0) << second.Output();
        if (c.busy)
            kill(first.Pid(), SIGCONT);
        EXPECT_TRUE(m_x.WaitForWmState(window, 1)) << "the first copy is shown again";
        EXPECT_TRUE(m_x.IsShown(window));
        EXPECT_EQ(m_x.FindWindows("Tavrin").size(), 1u);
        EXPECT_EQ(CloseAndWait(first, window), 0) << first.Output();
        EXPECT_FALSE(first.SanitizerReported()) << first.Output();
    }
}

// The splash shows before the main window and goes by itself after its 3
// seconds; F8 then hides the compose pane, and the close stores it hidden
// with its last height kept.
TEST_F(MainWindowEndToEnd, TheSplashEndsByItselfAndAHiddenComposePaneIsStoredHidden)
{
    m_folder.WriteConfig({{"placement", "pane_2_2_h", "300"}});
    ProgramRun run;
    bool splashFirst = false;
    const unsigned long window = StartWatchingTheSplash(run, &splashFirst, "app-start-splash");
    ASSERT_NE(window, 0u) << run.Output();
    EXPECT_TRUE(splashFirst) << "the splash shows before the main window, while its panes are made";
    int cw = 0, ch = 0;
    std::vector<unsigned> shot;
    const unsigned white = 0xFFFFFF;
    auto centre = [&] { return shot[static_cast<size_t>(ch / 2) * cw + cw / 2 - 100]; };
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        usleep(100000);
        shot = m_x.Capture(window, cw, ch);
        gone = static_cast<int>(shot.size()) == cw * ch && centre() == white;
    }
    EXPECT_TRUE(gone) << "the splash is still there";
    std::cout << "the splash gone by " << SinceStart() << " ms\n";
    EXPECT_FALSE(run.EndsWithin(100));
    m_x.Key("F8");
    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
    ExpectComposeStoredHidden("300");
}

// Dragging the bar between the tree and the other-information pane down to
// the bottom stops where the lower pane keeps its 18 pixels.
TEST_F(MainWindowEndToEnd, DraggingABarStopsAtThePanesMinimum)
{
    ProgramRun run;
    const unsigned long window = StartAndWait(run);
    ASSERT_NE(window, 0u) << run.Output();
    int cw = 0, ch = 0;
    m_x.Key("Escape"); // the splash
    ASSERT_TRUE(WaitForSplashGone(window));
    std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch);
    // The lower pane's height, whatever it shows: from the dark line of its
    // sunken edge (the first below the tree's white inside) down to the
    // status bar (the run of the bottom row's colour in the middle column).
    auto lowerPane = [&](const std::vector<unsigned>& pixels) {
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * cw + x]; };
        int statusTop = ch - 1;
        while (statusTop > 0 && at(cw / 2, statusTop - 1) == at(cw / 2, ch - 1))
            --statusTop;
        int y = ch / 4;
        while (y < statusTop && at(20, y) == 0xFFFFFF)
            ++y;
        while (y < statusTop && at(20, y) != 0x808080)
            ++y;
        return statusTop - y;
    };
    ASSERT_GT(lowerPane(shot), ch / 3);
    const int top = PanesTop(shot, cw, ch);
    const int bar = BarBelowTree(shot, cw, ch, top);
    m_x.Drag(window, 20, bar + 1, 20, ch + 40);
    for (int i = 0; i < 50 && lowerPane(shot) > ch / 4; ++i) {
        usleep(100000);
        shot = m_x.Capture(window, cw, ch);
    }
    shot = m_x.CapturePainted(window, cw, ch, "app-main-window-bar-dragged-down");
    const int lower = lowerPane(shot);
    EXPECT_GE(lower, 18) << "the pane keeps its minimum";
    EXPECT_LE(lower, 18 + 6) << "and no more than its edges besides";

    // The bar above the compose pane dragged up: the compose pane grows
    // into the display pane, the list above keeps its height.
    const unsigned face = shot[static_cast<size_t>(ch - 4) * cw + cw / 2];
    const int right = cw * 5 / 8;
    const std::vector<int> edges = EdgesAlong(shot, cw, ch, true, right, face);
    ASSERT_GE(edges.size(), 4u);
    const int composeTop = edges[edges.size() - 2];
    const int displayTop = edges[edges.size() - 3];
    ASSERT_GT(composeTop - displayTop, 200);
    m_x.Drag(window, right, composeTop - 3, right, composeTop - 3 - 150);
    std::vector<int> moved;
    for (int i = 0; i < 50 && (moved.size() != edges.size() || moved[moved.size() - 2] == composeTop); ++i) {
        usleep(100000);
        shot = m_x.Capture(window, cw, ch);
        moved = EdgesAlong(shot, cw, ch, true, right, face);
    }
    m_x.CapturePainted(window, cw, ch, "app-main-window-compose-bar-dragged-up");
    ASSERT_EQ(moved.size(), edges.size());
    EXPECT_NEAR(moved[moved.size() - 2], composeTop - 150, 4) << "the compose pane's top follows the bar";
    EXPECT_EQ(moved[moved.size() - 3], displayTop) << "the list keeps its height";
    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
    EXPECT_GT(std::stoi(m_folder.ConfigValue("pane_1_1_h")), ch / 2 + 100);
}

} // namespace

TEST_F(MainWindowEndToEnd, AToolbarDraggedOutOfItsRowFloatsThereAgainAfterARestart)
{
    const std::string title = tavrin::GbkToUtf8("搜索");
    int fx = 0, fy = 0, top = 0;
    {
        ProgramRun run;
        // The leak checker's summary of its suppressions stays out of the
        // output, which must be the program's alone.
        const char* leaks = std::getenv("LSAN_OPTIONS");
        ASSERT_TRUE(run.Start(m_folder, {}, {std::string("LSAN_OPTIONS=") + (leaks ? leaks : "") + ":print_suppressions=0"}));
        const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
        ASSERT_NE(window, 0u) << run.Output();
        m_x.Key("Escape"); // the splash goes
        ASSERT_TRUE(WaitForSplashGone(window));
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch, "app-bars-before-move");
        top = PanesTop(shot, cw, ch);
        ASSERT_GT(top, 40) << "the menu bar and two toolbars";
        // The search bar is the last row above the panes: grabbed by its
        // left edge and dropped over the middle of the frame.
        m_x.Drag(window, 2, top - 8, cw / 2, ch / 2);
        const unsigned long bar = m_x.WaitForWindow(title, run.Pid());
        ASSERT_NE(bar, 0u);
        // Docked, the bar's window lies above the panes; floating, over the middle.
        int w = 0, h = 0;
        Eventually([&] { return !(m_x.Geometry(bar, fx, fy, w, h) && fy < ch / 4); }, 5);
        ASSERT_GT(fy, ch / 4) << "floating where it was dropped";
        m_x.CapturePainted(window, cw, ch, "app-bars-moved");

        // A menu: the about box, with the program's icon below its banner
        // (the people's orange and red clothes) and in the window manager's
        // hands as its owner's.
        ASSERT_TRUE(ClickMenuItem(window, "帮助", "关于 Tavrin", "app-about-menu"));
        const unsigned long about = m_x.WaitForWindow(tavrin::GbkToUtf8("关于 Tavrin"), run.Pid(), 20000);
        ASSERT_NE(about, 0u);
        int aw = 0, ah = 0;
        const std::vector<unsigned> box = m_x.CapturePainted(about, aw, ah, "app-about-box");
        int orange = 0, red = 0;
        for (int y = 100; y < ah; ++y) // below the 100-pixel banner
            for (int x = 0; x < aw / 3; ++x) {
                const unsigned p = box[static_cast<size_t>(y) * aw + x];
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                orange += r > 200 && g > 130 && g < 190 && b < 80;
                red += r > 180 && g < 100 && b < 90;
            }
        EXPECT_GT(orange, 8) << "the icon's picture";
        EXPECT_GT(red, 8) << "the icon's picture";
        EXPECT_EQ(m_x.WindowIcons(about).count(48), 1u) << "the dialog shows the program's icon";
        m_x.Key("Return");
        ASSERT_TRUE(Eventually([&] { return m_x.FindWindows(tavrin::GbkToUtf8("关于 Tavrin")).empty(); }, 10));
        EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
        // Start, drag, menu and box said nothing on the way: no library's
        // complaints about a settings store or a sound device.
        EXPECT_EQ(run.Output(), "");
    }
    EXPECT_EQ(m_folder.RegistryInt("TavrinCommandBars-Bar2", "BarID"), 176);
    EXPECT_EQ(m_folder.RegistryInt("TavrinCommandBars-Bar2", "Floating"), 1);

    ProgramRun run;
    const unsigned long window = StartAndWait(run);
    ASSERT_NE(window, 0u) << run.Output();
    const unsigned long bar = m_x.WaitForWindow(title, run.Pid());
    ASSERT_NE(bar, 0u) << "floating again";
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(m_x.Geometry(bar, x, y, w, h));
    EXPECT_NEAR(x, fx, 2);
    EXPECT_NEAR(y, fy, 2);
    m_x.Key("Escape"); // the splash goes
    ASSERT_TRUE(WaitForSplashGone(window));
    int cw = 0, ch = 0;
    const std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch, "app-bars-restarted");
    EXPECT_LT(PanesTop(shot, cw, ch), top) << "one row of bars less above the panes";
    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}
