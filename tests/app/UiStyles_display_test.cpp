// The UI styles in the real program: the Gnome look seen by its pixels on
// the bars, the docks and the status bar, and the style stored in key 0
// applied at the next start.
#include "tests/app/AppTestSupport.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/app/PanesTop.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/support/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

using namespace tavrin::test;

namespace {

int Count(const std::vector<unsigned>& shot, int w, int x0, int y0, int x1, int y1, unsigned rgb)
{
    int n = 0;
    const int h = w ? static_cast<int>(shot.size()) / w : 0;
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, w); ++x)
            n += shot[static_cast<size_t>(y) * w + x] == rgb;
    return n;
}

// The Gnome look's greys (app/GnomePaintManager.cpp).
constexpr unsigned kBackground = 0xE6E6E6, kDockedLight = 0xF5F5F5, kDockedDark = 0xC4C4C4, kGrip = 0x999999,
                   kWhite = 0xFFFFFF;

unsigned At(const std::vector<unsigned>& shot, int w, int x, int y)
{
    const int h = w ? static_cast<int>(shot.size()) / w : 0;
    return x >= 0 && y >= 0 && x < w && y < h ? shot[static_cast<size_t>(y) * w + x] : 0x1000000u;
}

struct Box {
    int x, y, cx, cy;
};

// Docked bars: boxes whose top and left edges are light and whose bottom
// and right edges are dark, as Draw3dRect draws a docked bar's edge.
std::vector<Box> DockedBars(const std::vector<unsigned>& shot, int w, int rows)
{
    std::vector<Box> bars;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < w; ++x) {
            if (At(shot, w, x, y) != kDockedLight || At(shot, w, x - 1, y) == kDockedLight ||
                At(shot, w, x, y - 1) == kDockedLight)
                continue;
            int cx = 1, cy = 1;
            while (At(shot, w, x + cx, y) == kDockedLight)
                ++cx;
            while (At(shot, w, x, y + cy) == kDockedLight)
                ++cy;
            // The dark edges take the last column and row.
            ++cx;
            ++cy;
            if (cx < 40 || cy < 16)
                continue;
            bool edges = true;
            for (int i = 0; i < cx && edges; ++i)
                edges = At(shot, w, x + i, y + cy - 1) == kDockedDark;
            for (int i = 0; i < cy && edges; ++i)
                edges = At(shot, w, x + cx - 1, y + i) == kDockedDark;
            if (edges)
                bars.push_back({x, y, cx, cy});
        }
    return bars;
}

// The gripper of a bar docked at the top: diagonal strokes every 5 pixels
// down its left end, each a grey line with a white one below it.
bool HasGripperStrokes(const std::vector<unsigned>& shot, int w, const Box& bar)
{
    int strokes = 0;
    for (int y = 7; y + 1 < bar.cy - 4; y += 5, ++strokes)
        for (int i = 0; i < 4; ++i)
            if (At(shot, w, bar.x + 3 + i, bar.y + y - i) != kGrip ||
                At(shot, w, bar.x + 3 + i, bar.y + y + 1 - i) != kWhite)
                return false;
    return strokes >= 2;
}

// The status bar's grip in the window's bottom right corner: four grey
// diagonals, each with a white one before it.
bool HasGnomeStatusGrip(const std::vector<unsigned>& shot, int w, int h)
{
    // The bar may end a border's width inside the shot.
    for (int right = w; right > w - 3; --right)
        for (int bottom = h; bottom > h - 3; --bottom) {
            bool grip = true;
            for (int k = 0; k < 4 && grip; ++k)
                for (int i = 0; i < 3 + 4 * k && grip; ++i)
                    grip = At(shot, w, right - 4 - 4 * k + i, bottom - 2 - i) == kGrip &&
                           At(shot, w, right - 5 - 4 * k + i, bottom - 2 - i) == kWhite;
            if (grip)
                return true;
        }
    return false;
}

// Pixels that differ between two shots from row top down.
int DifferingBelow(const std::vector<unsigned>& a, const std::vector<unsigned>& b, int w, int top)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (size_t i = static_cast<size_t>(top) * w; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// The bottom right corner of two shots of the same size agree.
bool SameCorner(const std::vector<unsigned>& a, const std::vector<unsigned>& b, int w, int h)
{
    if (a.size() != b.size())
        return false;
    for (int y = h - 20; y < h; ++y)
        for (int x = w - 120; x < w; ++x)
            if (a[static_cast<size_t>(y) * w + x] != b[static_cast<size_t>(y) * w + x])
                return false;
    return true;
}

bool Blue(unsigned c)
{
    return static_cast<int>(c & 0xFF) > static_cast<int>(c >> 16 & 0xFF) + 20;
}

// The middle row's colour of the first band of at least 10 rows, each of one
// colour across x0..x1 and not white, from row y0 down; 0x1000000 for none.
unsigned BandColour(const std::vector<unsigned>& shot, int w, int x0, int x1, int y0)
{
    const int h = w ? static_cast<int>(shot.size()) / w : 0;
    int run = 0;
    for (int y = std::max(y0, 0); y < h; ++y) {
        const unsigned c = shot[static_cast<size_t>(y) * w + x0];
        bool uniform = c != 0xFFFFFF;
        for (int x = x0; x <= x1 && uniform; ++x)
            uniform = shot[static_cast<size_t>(y) * w + x] == c;
        run = uniform ? run + 1 : 0;
        if (run >= 10) {
            // The band goes on while rows stay uniform; its middle row.
            int end = y;
            for (; end + 1 < h; ++end) {
                const unsigned d = shot[static_cast<size_t>(end + 1) * w + x0];
                bool more = d != 0xFFFFFF;
                for (int x = x0; x <= x1 && more; ++x)
                    more = shot[static_cast<size_t>(end + 1) * w + x] == d;
                if (!more)
                    break;
            }
            const int mid = (y - 9 + end) / 2;
            return shot[static_cast<size_t>(mid) * w + (x0 + x1) / 2];
        }
    }
    return 0x1000000u;
}

// What tells the looks apart: the empty end of the menu bar, the band of
// the toolbars, the two pane captions and the lists' tab strip.
struct Looks {
    unsigned menu, toolbar, miscCaption, composeCaption, tabs;
    bool operator==(const Looks&) const = default;
};

Looks LooksOf(const std::vector<unsigned>& shot, int w, int h)
{
    Looks looks{};
    looks.menu = At(shot, w, w * 9 / 10, 3);
    looks.toolbar = At(shot, w, w * 9 / 10, 40);
    // The other-information caption below the tree, the compose caption
    // below the display pane: clear of their texts and close buttons.
    looks.miscCaption = BandColour(shot, w, w / 16 + 40, w / 4 - 40, h / 2);
    looks.composeCaption = BandColour(shot, w, w / 4 + 200, w - 60, h * 3 / 5);
    // The tab strip right of the tabs, below the frame's 22-pixel caption.
    looks.tabs = At(shot, w, w * 3 / 4, PanesTop(shot, w, h) + 30);
    return looks;
}

std::string Describe(const Looks& l)
{
    char text[160];
    std::snprintf(text, sizeof text, "menu %06X toolbar %06X misc %06X compose %06X tabs %06X", l.menu, l.toolbar,
                  l.miscCaption, l.composeCaption, l.tabs);
    return text;
}

class UiStylesEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(PrepareAccount(m_folder.Path(), "demo", "demo", "demo"));
    }
    // Starts the program; its main window, 0 when none came.
    unsigned long Start(ProgramRun& run)
    {
        return run.Start(m_folder) ? m_x.WaitForWindow("Tavrin", run.Pid()) : 0;
    }
    // The window once it has settled: the splash gone (the lists' white
    // where it stood) and both browser panes showing their empty pages. The
    // engine draws a page seconds after its pane is laid out on a loaded
    // machine, and until then the pane shows the form's grey below it.
    // The frame saved is the one returned, so the picture is what was compared.
    std::vector<unsigned> Painted(unsigned long window, int& w, int& h, const std::string& name)
    {
        auto white = [&](const std::vector<unsigned>& shot, int x, int y) {
            return !shot.empty() && At(shot, w, x, y) == 0xFFFFFF;
        };
        for (int i = 0; i < 100; ++i) {
            const std::vector<unsigned> shot = m_x.CapturePainted(window, w, h);
            // The list where the splash stood; the other-information page
            // below the tree; the display page below the list.
            if (white(shot, w / 2 - 190, h / 2 - 110) && white(shot, w / 8, h * 4 / 5) &&
                white(shot, w * 5 / 8, h * 3 / 5))
                break;
            usleep(100000);
        }
        return m_x.Capture(window, w, h, name);
    }
    // The left edges of the menu bar's titles: runs of dark ink in the top rows.
    std::vector<int> MenuTitles(const std::vector<unsigned>& shot, int w)
    {
        std::vector<int> starts;
        int gap = 100;
        for (int x = 0; x < w; ++x) {
            bool ink = false;
            for (int y = 4; y < 18; ++y)
                ink = ink || (shot[static_cast<size_t>(y) * w + x] & 0xFF) < 90;
            if (ink && gap > 8)
                starts.push_back(x);
            gap = ink ? 0 : gap + 1;
        }
        return starts;
    }
    // Waits until more than `pixels` pixels below the menu bar differ from
    // the shot (a menu opened); the shot then.
    std::vector<unsigned> WaitForMenu(unsigned long window, const std::vector<unsigned>& before, int pixels)
    {
        std::vector<unsigned> shot;
        Eventually([&] {
            int w = 0, h = 0;
            shot = m_x.Capture(window, w, h);
            if (shot.size() != before.size())
                return false;
            int changed = 0;
            for (size_t i = static_cast<size_t>(22) * w; i < shot.size(); ++i)
                changed += shot[i] != before[i];
            return changed > pixels;
        }, 10);
        return shot;
    }
    // Chooses a style through 视图 > 界面风格 with the keys of the menus.
    void ChooseStyle(unsigned long window, const std::vector<const char*>& keys)
    {
        int w = 0, h = 0;
        std::vector<unsigned> shot = m_x.CapturePainted(window, w, h);
        const std::vector<int> titles = MenuTitles(shot, w);
        ASSERT_GE(titles.size(), 4u);
        // 视图 is the last title but one (a gripper may come before 文件).
        m_x.Click(window, titles[titles.size() - 2] + 10, 11);
        shot = WaitForMenu(window, shot, 4000);
        m_x.Key("y");
        WaitForMenu(window, shot, 4000);
        // The open menu shows the tick of the style in force, and only that one.
        m_x.Capture(window, w, h, "style-menu-open-" + std::to_string(++m_menus));
        for (const char* key : keys)
            m_x.Key(key);
    }
    int m_menus = 0;
    bool StoredStyleIs(const std::string& name)
    {
        for (int i = 0; i < 50; ++i) {
            // The configuration file writes a space as "&nbsp;".
            std::string value = m_folder.ConfigValue("cur_style");
            for (size_t at; (at = value.find("&nbsp;")) != std::string::npos;)
                value.replace(at, 6, " ");
            if (value == name)
                return true;
            usleep(100000);
        }
        return false;
    }
};

TEST_F(UiStylesEndToEnd, GnomeStoredInKeyZeroDrawsGreyBarsAndDocksWithSeparatorsAndTheHotFrame)
{
    m_folder.WriteConfig({{"style", "cur_style", "Gnome"}});
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u);
    int w = 0, h = 0;
    const std::vector<unsigned> shot = Painted(window, w, h, "style-gnome");
    // Bars and docks: the flat grey over most of the band above the panes.
    EXPECT_GT(Count(shot, w, 0, 0, w, 80, 0xE6E6E6), w * 40);
    // Toolbar separators.
    EXPECT_GT(Count(shot, w, 0, 20, w / 2, 80, 0xA1A1A1), 20);
    // Docked bars: light top and left edges, dark bottom and right ones;
    // the toolbars' grippers.
    const std::vector<Box> bars = DockedBars(shot, w, 100);
    EXPECT_GE(bars.size(), 3u) << "the menu bar and two toolbars";
    const int grippers = static_cast<int>(
        std::count_if(bars.begin(), bars.end(), [&](const Box& bar) { return HasGripperStrokes(shot, w, bar); }));
    EXPECT_GE(grippers, 2);
    // The status bar's grip.
    EXPECT_TRUE(HasGnomeStatusGrip(shot, w, h));
    // The hot frame of a toolbar button under the pointer.
    EXPECT_EQ(Count(shot, w, 0, 20, w / 2, 80, 0x5C5C5C), 0);
    // The frame made active by a click on its status bar, then the pointer moves onto the first button.
    m_x.Click(window, w / 2, h - 8);
    ASSERT_TRUE(m_x.WaitForFocus(window)) << "the frame active";
    int hot = 0;
    auto framed = [&] {
        hot = Count(m_x.Capture(window, w, h), w, 0, 20, 80, 80, 0x5C5C5C);
        return hot >= 20;
    };
    m_x.Hover(window, 14, 40);
    EXPECT_TRUE(Eventually(framed, 10)) << "framed as the pointer comes onto the button";
    m_x.Hover(window, 24, 40);
    Eventually(framed, 5);
    m_x.Capture(window, w, h, "style-gnome-hot");
    EXPECT_GE(hot, 20);
    // Chosen from the menu after a fresh start's look, Gnome draws the panes,
    // the tabs and the status bar exactly as it did from key 0.
    ChooseStyle(window, {"Down", "Down", "Return"});
    ASSERT_TRUE(StoredStyleIs("Office XP")) << m_folder.ConfigValue("cur_style");
    ChooseStyle(window, {"Down", "Return"});
    ASSERT_TRUE(StoredStyleIs("Gnome")) << m_folder.ConfigValue("cur_style");
    std::vector<unsigned> switched;
    EXPECT_TRUE(Eventually([&] {
        switched = m_x.CapturePainted(window, w, h);
        return Count(switched, w, 0, 0, w, 80, kBackground) > w * 40 &&
               DifferingBelow(switched, shot, w, PanesTop(shot, w, h)) == 0;
    }, 10)) << DifferingBelow(switched, shot, w, PanesTop(shot, w, h)) << " pixels differ below the bars";
    m_x.Capture(window, w, h, "style-gnome-switched");
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

TEST_F(UiStylesEndToEnd, AStoredNameOfAnotherCaseStartsTheDefaultLook)
{
    m_folder.WriteConfig({{"style", "cur_style", "office xp"}});
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u);
    int w = 0, h = 0;
    const std::vector<unsigned> shot = Painted(window, w, h, "style-office-xp-lower");
    EXPECT_LT(Count(shot, w, 0, 0, w, 80, 0xE6E6E6), w * 4);
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_EQ(m_folder.ConfigValue("cur_style"), "office xp");
}

TEST_F(UiStylesEndToEnd, TheMenuStoresEachStyleAndGnomeGreysTheBars)
{
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u);
    int w = 0, h = 0;
    std::vector<unsigned> shot = Painted(window, w, h, "style-menu-start");
    EXPECT_LT(Count(shot, w, 0, 0, w, 80, 0xE6E6E6), w * 4);
    std::vector<Looks> looks{LooksOf(shot, w, h)};
    // Gnome is the second entry and has no mnemonic.
    ChooseStyle(window, {"Down", "Return"});
    EXPECT_TRUE(StoredStyleIs("Gnome")) << m_folder.ConfigValue("cur_style");
    shot = Painted(window, w, h, "style-menu-gnome");
    EXPECT_GT(Count(shot, w, 0, 0, w, 80, 0xE6E6E6), w * 40);
    looks.push_back(LooksOf(shot, w, h));
    ChooseStyle(window, {"Down", "Down", "Down", "Return"});
    EXPECT_TRUE(StoredStyleIs("Office 2003")) << m_folder.ConfigValue("cur_style");
    // The blue scheme's gradients on the bars, both pane captions and the tabs.
    ASSERT_TRUE(Eventually([&] {
        shot = m_x.CapturePainted(window, w, h);
        const Looks office = LooksOf(shot, w, h);
        return Blue(office.toolbar) && Blue(office.miscCaption) && Blue(office.composeCaption) && Blue(office.tabs);
    }, 10)) << Describe(LooksOf(shot, w, h));
    shot = Painted(window, w, h, "style-menu-2003");
    looks.push_back(LooksOf(shot, w, h));
    ChooseStyle(window, {"Down", "Down", "Down", "Down", "Return"});
    EXPECT_TRUE(StoredStyleIs("Office 2000")) << m_folder.ConfigValue("cur_style");
    shot = Painted(window, w, h, "style-menu-2000");
    looks.push_back(LooksOf(shot, w, h));
    ChooseStyle(window, {"Return"});
    EXPECT_TRUE(StoredStyleIs("default")) << m_folder.ConfigValue("cur_style");
    shot = Painted(window, w, h, "style-menu-default");
    EXPECT_LT(Count(shot, w, 0, 0, w, 80, 0xE6E6E6), w * 4);
    looks.push_back(LooksOf(shot, w, h));
    // Office XP, Gnome, Office 2003, Office 2000, default: each its own.
    for (size_t i = 0; i < looks.size(); ++i) {
        std::printf("look %zu: %s\n", i, Describe(looks[i]).c_str());
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(looks[i] == looks[j]) << i << " and " << j << ": " << Describe(looks[i]);
    }
    // Only Office 2003 draws the panes blue.
    for (size_t i : {0u, 1u, 3u, 4u})
        EXPECT_FALSE(Blue(looks[i].miscCaption) || Blue(looks[i].composeCaption) || Blue(looks[i].tabs)) << i;
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

TEST_F(UiStylesEndToEnd, Office2003ThenGnomeKeepsThePlainStatusBarAndTheGradientCaptions)
{
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u);
    int w = 0, h = 0;
    std::vector<unsigned> shot = Painted(window, w, h, "style-2003-start");
    EXPECT_FALSE(Blue(LooksOf(shot, w, h).miscCaption)) << "plain captions in the default look";
    EXPECT_FALSE(HasGnomeStatusGrip(shot, w, h)) << "the default look draws its own grip";
    ChooseStyle(window, {"Down", "Down", "Down", "Return"});
    ASSERT_TRUE(StoredStyleIs("Office 2003")) << m_folder.ConfigValue("cur_style");
    std::vector<unsigned> office;
    ASSERT_TRUE(Eventually([&] {
        office = m_x.CapturePainted(window, w, h);
        return Blue(LooksOf(office, w, h).miscCaption) && Blue(LooksOf(office, w, h).composeCaption);
    }, 10)) << "the pane captions of Office 2003: " << Describe(LooksOf(office, w, h));
    m_x.Capture(window, w, h, "style-2003");

    ChooseStyle(window, {"Down", "Return"});
    ASSERT_TRUE(StoredStyleIs("Gnome")) << m_folder.ConfigValue("cur_style");
    ASSERT_TRUE(Eventually([&] {
        shot = m_x.CapturePainted(window, w, h);
        return Count(shot, w, 0, 0, w, 80, kBackground) > w * 40;
    }, 10)) << "grey bars";
    m_x.Capture(window, w, h, "style-2003-gnome");
    EXPECT_FALSE(DockedBars(shot, w, 100).empty());
    // Below the bars nothing changed: the pane captions keep the Office 2003
    // look and the status bar stays plain, with the classic grip.
    // (The blue bars hold dark pixels: the panes' top is read from the grey ones.)
    EXPECT_EQ(DifferingBelow(shot, office, w, PanesTop(shot, w, h)), 0);
    EXPECT_FALSE(HasGnomeStatusGrip(shot, w, h));
    EXPECT_TRUE(SameCorner(shot, office, w, h));
    m_x.Close(window);
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

} // namespace
