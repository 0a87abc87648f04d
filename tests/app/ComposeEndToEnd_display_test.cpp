// The compose pane in the real program with the simulator as the provider's
// site: a class picked in the tree, a subject and a body typed with real
// keys, the automatic preview written at every key, the send reaching the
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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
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
    for (int back : {COLOR_BTNFACE, COLOR_WINDOW})
        found = found || FindText(shot, w, h, text, font, ::GetSysColor(textColour), ::GetSysColor(back), x, y);
    ::DeleteObject(font);
    return found;
}

class ComposeEndToEnd : public ProgramEndToEnd {
protected:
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
            timeoutMs);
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
        int cx = 0, cy = 0;
        if (!WaitForText(window, className, COLOR_WINDOWTEXT, &cx, &cy))
            return 0;
        m_x.Click(window, cx + 10, cy + 5);
        return window;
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

TEST_F(ComposeEndToEnd, ANewMessageIsPreviewedAtEveryKeySentAndThePaneEmptiedAfterwards)
{
    auto gate = std::make_shared<tavrin::sim::Gate>();
    m_sim.SetFault("", std::string(tavrin::p5460::kBasePath) + "liuyan/input.jsp",
                   tavrin::sim::Fault::StallAt(gate));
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
        m_site = std::make_unique<tavrin::sim::chinaren::Site>(m_sim);
        tavrin::sim::chinaren::SeedDemo(*m_site);
        m_folder.WriteConfig({{"compose", "preview", "0"}});
        ASSERT_TRUE(PrepareChinaRenAccount(m_folder.Path(), "crdemo", "crdemo", "demo"));
        // A picture stands in the class folder, as an earlier sign-in leaves it.
        m_folder.Write("accounts/crdemo/8801/auth_message.gif", tavrin::sim::chinaren::DrawCode("0000"));
    }
    std::string PictureFile() const
    {
        return TempDir::Read(std::filesystem::path(m_folder.Path()) / "accounts" / "crdemo" / "8801" / "auth_message.gif");
    }
    // The code the site drew in the picture the class folder holds now.
    std::string CodeOfPicture()
    {
        const std::string picture = PictureFile();
        return m_site->Edit([&](tavrin::sim::chinaren::Data& d) {
            for (const auto& [query, code] : d.codes)
                if (tavrin::sim::chinaren::DrawCode(code) == picture)
                    return code;
            return std::string();
        });
    }
    std::string Board()
    {
        return m_site->Edit([](tavrin::sim::chinaren::Data& d) {
            std::string out;
            for (const auto& c : d.classes)
                if (c.id == "8801")
                    for (const auto& row : c.board)
                        out += "[" + row.content + "]";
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

    std::unique_ptr<tavrin::sim::chinaren::Site> m_site;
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
    // The picture's own two colours show in the dialog.
    std::vector<unsigned> shot = m_x.CapturePainted(dialog, w, h, "compose-code-dialog");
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
    m_x.CapturePainted(dialog, w, h, "compose-code-again");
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

} // namespace
