// End-to-end display tests of the real program: a program folder of its
// own, the providers' sites simulated behind its proxy setting, and the
// display it runs on.
#pragma once

#include "tests/sim/Simulator.h"
#include "tests/sim/chinaren/SiteChinaRen.h"
#include "tests/support/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tavrin::test {

// A text in black, highlight or grey ink in one of the program's fonts (the
// dialogs' and the toolkit's 宋体, the tree's), normal or bold, on one of the
// shot's most common colours; the place found goes to *x, *y. With
// commonInks the ink is one of those colours too (a greyed text).
bool ShowsTextIn(const std::vector<unsigned>& shot, int w, int h, const char* text, bool bold, int* x = nullptr,
                 int* y = nullptr, bool commonInks = false);
// The same within the rows y0 to y1 of the shot.
bool ShowsText(const std::vector<unsigned>& shot, int w, int h, const char* text, bool bold, int y0, int y1,
               int* x = nullptr, int* y = nullptr);

// A link of a flat colour (0xRRGGBB) that a click can find on screen, for
// the test's copies of the page templates.
std::string LinkBlock(const char* href, unsigned rgb);

// A class's messages as the message store keeps them ("message.xml"):
// custo_ids from the count down, each with the read mark given.
std::string StoredMessagesXml(const std::vector<tavrin::sim::Message>& messages, bool read);

class ProgramEndToEnd : public ::testing::Test {
protected:
    // Skips without a display or a built program. A derived SetUp calls it
    // first and returns when IsSkipped() or HasFatalFailure().
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        if (BuiltProgram().empty())
            GTEST_SKIP() << "the program is not built";
        ASSERT_TRUE(m_x.IsOpen());
        m_folder.UseProxy(m_sim.ProxyHost(), m_sim.ProxyPort());
    }

    // The 5460 site with its demo data behind the proxy, and the demo
    // account (demo/demo, shown under this name) in the program folder; a
    // second class "20002" when its name is given.
    void UseDemoSite(const char* custoName = "demo", const char* secondClassName = nullptr);
    // The ChinaRen site with its demo data, changed by edit, behind the
    // proxy (in m_chinaRen), and its account crdemo/demo in the program
    // folder, under the folder name "crdemo" (with both demo classes when
    // bothClasses is set).
    void UseChinaRenSite(const std::function<void(tavrin::sim::chinaren::Data&)>& edit = nullptr,
                         bool bothClasses = false);
    // Waits until the splash over the frame's middle is gone.
    bool WaitForSplashGone(unsigned long window);
    // Waits until the text shows in the window between y0 and y1, counted
    // from the panes' top below the bars; its place goes to *x, *y. The
    // shot is saved under the name (with "-missing" when not found).
    bool WaitForText(unsigned long window, const char* text, bool bold, int y0, int y1, const std::string& shotName,
                     int* x = nullptr, int* y = nullptr);
    // Opens the menu bar's menu of this title with a click and clicks its
    // item; false when either was not found on screen. With greyed given, a
    // greyed item is found too and *greyed tells which it was.
    bool ClickMenuItem(unsigned long window, const char* title, const char* item, const std::string& shotName,
                       bool* greyed = nullptr);
    // Clicks the point with the button and waits for a popup (the pixels
    // that changed from row `below` down) showing the item; clicks the item
    // when choose is set, else leaves the popup open.
    bool PopupItem(unsigned long window, int x, int y, unsigned button, int below, const char* item,
                   const std::string& shotName, bool choose, bool* greyed = nullptr);
    // Pixels of the colour in the window once the count satisfies done, or
    // after about ten seconds (the engine loads on its own time); the shot
    // is saved under the name.
    int CountWhen(unsigned long window, unsigned colour, const std::function<bool(int)>& done, const std::string& name);
    // Presses a key while the menu bar has the keyboard and waits for its
    // effect: the bar's selection moved, a menu opened or closed, or an open
    // menu's selection moved. False (a shot saved) when nothing changed.
    bool MenuKey(unsigned long window, const char* key);
    // Gives the menu bar the keyboard with F10 and presses the keys in turn,
    // each once the one before has shown its effect; the last one that runs a
    // command has closed the menus on return.
    bool MenuKeys(unsigned long window, std::initializer_list<const char*> keys);
    // Waits until the label shows selected in the tree (plain or bold).
    bool WaitForTreeSelection(unsigned long window, const char* label);
    // Clicks the demo class "高三(2)班" in the tree.
    bool ClickDemoClass(unsigned long window) { return ClickClass(window, "高三(2)班"); }
    // Clicks the class of that name in the tree (bold or not).
    bool ClickClass(unsigned long window, const char* name);

private:
    // The menu bar's row (rows y0 to y1 of the window) and the popups with
    // their pixels, as one comparable picture.
    void MenuBarRows(unsigned long window, int& y0, int& y1);
    std::vector<unsigned> MenuState(unsigned long window, int y0, int y1);

protected:
    tavrin::sim::Simulator m_sim;
    ProgramFolder m_folder;
    XSession m_x;
    std::unique_ptr<tavrin::sim::chinaren::Site> m_chinaRen; // goes before the simulator
};

} // namespace tavrin::test
