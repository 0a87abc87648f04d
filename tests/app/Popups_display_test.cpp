// The new-information popups of the real program with the simulator as the
// provider's site: the first timed pass finds seeded messages and replies,
// a popup rises from the bottom right of the work area, a second one stacks
// above it, the close box only closes it, a click elsewhere selects its class
// and the messages tab, also bringing the frame back from the tray, and the
// docked tray icon animates while the frame is hidden. On a work area lower
// than two popups they come out side by side, both inside it. A stack of
// popups that went by themselves leaves the display pane below painted.
// Screenshots are saved under the build tree.
#include "platform/base/CodePage.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/SystemProfile.h"
#include "providers/5460/site.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/EndToEndChecks.h"
#include "tests/app/PanesTop.h"
#include "tests/app/ProgramEndToEnd.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/Demo.h"
#include "tests/sim/Simulator.h"
#include "tests/support/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

using namespace tavrin::test;

namespace {

// The account's profile page in the display pane: a colour no other part
// of the window uses.
constexpr unsigned kProfileColour = 0x2060C0;

const char* const kFirstText = "[高三(2)班]有3条新留言,1条新回复";
const char* const kSecondText = "[计算机系2002级]有1条新留言";

tavrin::sim::Message SiteMessage(const std::string& id, const std::string& title, const std::string& day)
{
    tavrin::sim::Message m;
    m.id = id;
    m.title = title;
    m.time = "2006-07-" + day + " 20:00";
    m.content = title;
    m.user = "王芳";
    m.userId = "100002";
    return m;
}

class PopupsEndToEnd : public ProgramEndToEnd {
protected:
    void SetUp() override
    {
        ProgramEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UseDemoSite("demo", "计算机系2002级");
        // Three messages on the first class's board, one of them with a
        // reply; one on the second's.
        m_sim.Edit([](tavrin::sim::Scenario& s) {
            auto& first = s.Class("20001").messages;
            first = {SiteMessage("7001", "聚会", "01"), SiteMessage("7002", "照片", "02"),
                     SiteMessage("7003", "近况", "03")};
            first[1].replies = {{"7101", "2006-07-02 21:00", "好的", "李明", "100001"}};
            s.Class("20002").messages = {SiteMessage("7201", "开学", "04")};
            return 0;
        });
    }
    unsigned long Start(ProgramRun& run)
    {
        if (!run.Start(m_folder))
            return 0;
        return m_x.WaitForWindow("Tavrin", run.Pid());
    }
    // A popup of the program by its text, once it is on screen.
    unsigned long WaitForPopup(ProgramRun& run, const char* text, int timeoutMs = 30000)
    {
        return m_x.WaitForWindow(tavrin::GbkToUtf8(text), run.Pid(), timeoutMs);
    }
    bool PopupShown(const char* text)
    {
        for (unsigned long w : m_x.FindWindows(tavrin::GbkToUtf8(text)))
            if (m_x.IsShown(w))
                return true;
        return false;
    }
    // Waits until the popup is out at its full 180x117; its place.
    bool WaitOut(unsigned long popup, int& x, int& y)
    {
        int w = 0, h = 0;
        return Eventually([&] { return m_x.Geometry(popup, x, y, w, h) && w == 180 && h == 117; });
    }
    // The two popups of the first pass and their places, once both are out.
    struct Stack {
        unsigned long first = 0, second = 0;
        int fx = 0, fy = 0, sx = 0, sy = 0;
    };
    bool WaitForStack(ProgramRun& run, Stack& stack)
    {
        stack.first = WaitForPopup(run, kFirstText);
        stack.second = WaitForPopup(run, kSecondText);
        return stack.first && stack.second && WaitOut(stack.first, stack.fx, stack.fy) &&
               WaitOut(stack.second, stack.sx, stack.sy);
    }
    // The popup's text as it paints it: 宋体 9 points on the skin's body.
    bool ShowsPopupText(const std::vector<unsigned>& shot, int w, int h, const char* text, COLORREF colour)
    {
        LOGFONT lf{};
        lf.lfHeight = -12;
        lf.lfCharSet = 134;
        std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "宋体");
        HFONT font = ::CreateFontIndirectA(&lf);
        const bool found = FindText(shot, w, h, text, font, colour, RGB(236, 242, 252));
        ::DeleteObject(font);
        return found;
    }
    bool CaptionShows(unsigned long window, const char* text)
    {
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = m_x.Capture(window, cw, ch);
        return ShowsCaptionText(shot, cw, ch, text);
    }
    size_t IconPictures(unsigned long icon) { return DistinctPictures(m_x, icon); }
    void RunHiddenInTheTray(bool popups);
    int CloseAndWait(ProgramRun& run, unsigned long window) { return CloseAnsweringUpdate(m_x, run, window, false); }
};

TEST_F(PopupsEndToEnd, NewMessagesRiseFromTheBottomRightStackAndAClickShowsTheirClass)
{
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    int wx = 0, wy = 0, ww = 0, wh = 0;
    ASSERT_TRUE(m_x.WorkArea(wx, wy, ww, wh));

    // The first timed pass reads both boards: two popups, one above the other.
    Stack stack;
    ASSERT_TRUE(WaitForStack(run, stack)) << run.Output();
    const unsigned long first = stack.first, second = stack.second;
    const int fx = stack.fx, fy = stack.fy, sx = stack.sx, sy = stack.sy;
    EXPECT_EQ(fx + 180, wx + ww) << "at the right edge of the work area";
    EXPECT_EQ(sx, fx);
    const int lower = std::max(fy, sy);
    const int upper = std::min(fy, sy);
    EXPECT_EQ(lower + 117, wy + wh) << "on the bottom edge of the work area";
    EXPECT_EQ(upper + 117, lower) << "the later one right above";
    int pw = 0, ph = 0;
    std::vector<unsigned> shot = m_x.CapturePainted(first, pw, ph, "app-popup-out");
    ASSERT_EQ(pw, 180);
    ASSERT_EQ(ph, 117);
    EXPECT_EQ(shot[12 * 180 + 167] & 0xFFFFFF, 0xC83C32u) << "the close box of the skin";
    EXPECT_TRUE(ShowsPopupText(shot, pw, ph, "[高三(2)班]", RGB(31, 51, 107)));
    // Each popup stays five seconds: what needs them comes first, and the
    // checks of the window after.
    // The close box only closes.
    m_x.Click(first, 170, 15);
    EXPECT_TRUE(Eventually([&] { return !PopupShown(kFirstText); }));
    EXPECT_TRUE(PopupShown(kSecondText));
    m_x.CapturePainted(second, pw, ph, "app-popup-stacked");
    EXPECT_FALSE(CaptionShows(window, "北京市第一中学 - 高三(2)班"));
    // Neither class is selected: the tree shows both in bold at once.
    int cw = 0, ch = 0;
    std::vector<unsigned> tree;
    EXPECT_TRUE(Eventually([&] {
        tree = m_x.Capture(window, cw, ch);
        return ShowsLabel(tree, cw, ch, "高三(2)班", true) && ShowsLabel(tree, cw, ch, "计算机系2002级", true);
    })) << "both classes bold in the tree";
    // Elsewhere: the class and its messages tab.
    m_x.Click(second, 90, 70);
    EXPECT_TRUE(Eventually([&] { return !PopupShown(kSecondText); }));
    EXPECT_TRUE(Eventually([&] { return CaptionShows(window, "北京大学 - 计算机系2002级"); }));
    m_x.CapturePainted(window, cw, ch, "app-popup-clicked");
    m_x.CapturePainted(window, cw, ch, "app-popup-gone");
    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// The popups rise over the display pane (the compose pane hidden), showing
// the account's profile page, and slide away by themselves: the pane shows
// its page again where they were. The page engine runs as a user's does,
// free to composite: when it did, what the popups uncovered stayed white.
TEST_F(PopupsEndToEnd, AStackGoneByItselfLeavesTheDisplayPanePainted)
{
    m_folder.Write("accounts/demo/profile.htm", "<html><body style=\"margin:0;background:#2060c0\"></body></html>");
    auto gate = std::make_shared<tavrin::sim::Gate>();
    m_sim.SetFault("", std::string(tavrin::p5460::kBasePath) + "liuyan/liuyan.jsp", tavrin::sim::Fault::StallAt(gate));
    ProgramRun run;
    ASSERT_TRUE(run.Start(m_folder, {}, {"WEBKIT_DISABLE_COMPOSITING_MODE="}));
    const unsigned long window = m_x.WaitForWindow("Tavrin", run.Pid());
    ASSERT_NE(window, 0u) << run.Output();
    m_x.Key("Escape"); // the splash goes
    ASSERT_TRUE(WaitForSplashGone(window));
    int cw = 0, ch = 0;
    std::vector<unsigned> shot = m_x.CapturePainted(window, cw, ch);
    // The tree's root is selected; the account is the next item.
    m_x.Click(window, 58, PanesTop(shot, cw, ch) + 10);
    m_x.Key("Down");
    m_x.Key("F8");
    RECT pane{};
    ASSERT_TRUE(Eventually([&] {
        shot = m_x.Capture(window, cw, ch);
        return ColourBounds(shot, cw, ch, kProfileColour, pane) && pane.bottom > ch - 60;
    })) << "the profile page fills the display pane down to the status bar";
    ASSERT_TRUE(gate->WaitArrivals(1));
    gate->Open();

    Stack stack;
    ASSERT_TRUE(WaitForStack(run, stack)) << run.Output();
    const int fx = stack.fx, fy = stack.fy, sx = stack.sx, sy = stack.sy;
    m_x.Capture(window, cw, ch, "app-popup-over-pane");
    EXPECT_TRUE(Eventually([&] { return !PopupShown(kFirstText) && !PopupShown(kSecondText); }))
        << "both slide away";
    // Where the stack stood, in the window, as far as the pane reaches.
    int wx = 0, wy = 0, ww = 0, wh = 0;
    ASSERT_TRUE(m_x.Geometry(window, wx, wy, ww, wh));
    const RECT under{std::max<LONG>(pane.left, std::min(fx, sx) - wx), std::max<LONG>(pane.top, std::min(fy, sy) - wy),
                     std::min<LONG>(pane.right + 1, std::max(fx, sx) + 180 - wx),
                     std::min<LONG>(pane.bottom + 1, std::max(fy, sy) + 117 - wy)};
    ASSERT_LT(under.left, under.right);
    ASSERT_LT(under.top, under.bottom);
    int unpainted = -1;
    EXPECT_TRUE(Eventually([&] {
        shot = m_x.Capture(window, cw, ch);
        unpainted = (under.right - under.left) * (under.bottom - under.top) -
                    CountPixels(shot, cw, under.left, under.top, under.right, under.bottom,
                                [](int r, int g, int b) { return unsigned(r << 16 | g << 8 | b) == kProfileColour; });
        return unpainted == 0;
    }, 10)) << unpainted << " pixels of the pane left unpainted where the popups were";
    m_x.Capture(window, cw, ch, "app-popup-pane-after");
    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

// Hidden in the tray until the site answers: the docked icon animates on
// new messages; with key 25 "0" no popup comes (the icon still animates),
// with "1" a click on the popup brings the frame back maximised on its class.
// Panels at the top and the bottom leave a work area lower than two popups,
// as on a small screen: the second one comes out beside the first, both
// inside it.
void PopupsEndToEnd::RunHiddenInTheTray(bool popups)
{
    m_folder.WriteConfig({{"update", "new_info_popup", popups ? "1" : "0"}});
    constexpr int kTopPanel = 300, kLow = 224;
    int sw = 0, sh = 0;
    m_x.ScreenSize(sw, sh);
    if (popups) {
        m_x.PlayTopPanel(kTopPanel);
        m_x.PlayBottomPanel(sh - kTopPanel - kLow);
    }
    auto gate = std::make_shared<tavrin::sim::Gate>();
    m_sim.SetFault("", std::string(tavrin::p5460::kBasePath) + "liuyan/liuyan.jsp", tavrin::sim::Fault::StallAt(gate));
    m_x.PlayTray();
    ProgramRun run;
    const unsigned long window = Start(run);
    ASSERT_NE(window, 0u) << run.Output();
    m_x.Iconify(window);
    ASSERT_TRUE(m_x.WaitForDockRequest()) << "the icon docks in the tray";
    ASSERT_TRUE(m_x.WaitForWmState(window, 0));
    const unsigned long icon = m_x.EmbedDockedIcon();
    ASSERT_NE(icon, 0u);
    // Once it has painted in its new place it stands still until the news.
    IconPictures(icon);
    EXPECT_EQ(IconPictures(icon), 1u) << "still before any news";
    ASSERT_TRUE(gate->WaitArrivals(1));
    gate->Open();
    if (!popups) {
        EXPECT_GT(IconPictures(icon), 1u) << "animated";
        EXPECT_FALSE(PopupShown(kFirstText));
        EXPECT_FALSE(PopupShown(kSecondText));
        int iw = 0, ih = 0;
        m_x.Capture(icon, iw, ih, "app-popup-none-tray-animated");
        EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
        EXPECT_FALSE(run.SanitizerReported()) << run.Output();
        return;
    }
    const unsigned long popup = WaitForPopup(run, kFirstText);
    const unsigned long other = WaitForPopup(run, kSecondText);
    ASSERT_NE(popup, 0u) << run.Output();
    ASSERT_NE(other, 0u) << run.Output();
    int wx = 0, wy = 0, ww = 0, wh = 0;
    ASSERT_TRUE(m_x.WorkArea(wx, wy, ww, wh));
    ASSERT_EQ(wy, kTopPanel) << "the panels' work area";
    ASSERT_EQ(wh, kLow) << "the panels' work area";
    // From the top edge a popup slides down at its full size: it is out
    // once it stands wholly inside the work area.
    RECT places[2]{};
    auto inside = [&](unsigned long w, RECT& place) {
        int x = 0, y = 0, pw = 0, ph = 0;
        if (!m_x.Geometry(w, x, y, pw, ph) || pw != 180 || ph != 117)
            return false;
        place = RECT{x, y, x + pw, y + ph};
        return x >= wx && y >= wy && x + pw <= wx + ww && y + ph <= wy + wh;
    };
    EXPECT_TRUE(Eventually([&] { return inside(popup, places[0]) && inside(other, places[1]); }, 10))
        << "out inside the work area: " << places[0].left << "," << places[0].top << " and " << places[1].left
        << "," << places[1].top;
    EXPECT_TRUE(places[0].right <= places[1].left || places[1].right <= places[0].left ||
                places[0].bottom <= places[1].top || places[1].bottom <= places[0].top)
        << "one over the other";
    int rw = 0, rh = 0;
    m_x.Capture(m_x.Root(), rw, rh, "app-popup-small-work-area");
    EXPECT_GT(IconPictures(icon), 1u) << "animated";
    int iw = 0, ih = 0;
    m_x.Capture(icon, iw, ih, "app-popup-tray-animated");
    int pw = 0, ph = 0;
    m_x.CapturePainted(popup, pw, ph, "app-popup-from-tray");
    m_x.Click(popup, 90, 70);
    EXPECT_TRUE(Eventually([&] { return !PopupShown(kFirstText); })) << "the click closes it";
    EXPECT_TRUE(m_x.WaitForWmState(window, 1)) << "the frame is back";
    EXPECT_TRUE(m_x.IsShown(window));
    int fx = 0, fy = 0, fw = 0, fh = 0;
    EXPECT_TRUE(Eventually([&] { return m_x.Geometry(window, fx, fy, fw, fh) && fw >= ww - 16; }))
        << "maximised: " << fw << " of " << ww;
    EXPECT_TRUE(Eventually([&] { return CaptionShows(window, "北京市第一中学 - 高三(2)班"); }));
    EXPECT_LE(IconPictures(icon), 1u) << "the animation stops with the frame shown";
    int cw = 0, ch = 0;
    m_x.CapturePainted(window, cw, ch, "app-popup-back-from-tray");
    EXPECT_EQ(CloseAndWait(run, window), 0) << run.Output();
    EXPECT_FALSE(run.SanitizerReported()) << run.Output();
}

TEST_F(PopupsEndToEnd, HiddenInTheTrayTheIconAnimatesAndAClickOnThePopupBringsTheFrameBack)
{
    RunHiddenInTheTray(true);
}

TEST_F(PopupsEndToEnd, HiddenInTheTrayWithKeyTwentyFiveOffTheIconAnimatesWithoutAPopup)
{
    RunHiddenInTheTray(false);
}

} // namespace
