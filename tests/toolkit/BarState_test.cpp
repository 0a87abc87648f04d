// The bars' saved layout: the exact registry contents of a save, a restart
// on the same registry file, scaling to another screen, and stored layouts
// that are damaged or hostile.
#include "ToolkitTestSupport.h"

#include "tests/support/UserConfigScope.h"
#include "tests/toolkit/CommandBarTestSupport.h"
#include "tests/toolkit/ToolBarTestFrame.h"

#include "platform/mfc/StatusBar.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Registry.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/SystemProfile.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/bars/XTPDialogBar.h"
#include "toolkit/commandbars/bars/XTPDockBar.h"
#include "toolkit/commandbars/input/XTPDockContext.h"
#include "toolkit/commandbars/state/XTPDockState.h"
#include "toolkit/commandbars/bars/XTPMenuBar.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

using tavrin::test::CToolBarTestFrame;
using tavrin::test::ScopedTestTheme;
using tavrin::test::ScopedToolBarResources;

namespace {

// Read opens this path under HKEY_CURRENT_USER directly, so it must name the key that the App's
// profile calls write to: the registry key "Tavrin" given in App, then the application name.
constexpr const char* kAppKey = "Software\\Tavrin\\TavrinApp";
// The profile name passed to SaveBarState and LoadBarState. Each section is this name plus a
// suffix, such as "-Summary", "-Bar0" or "-DockBar0". The bare name is the root section, which
// holds "StatusBar".
constexpr const char* kPrefix = "TavrinCommandBars";

// Constructing it makes it AfxGetApp(), which Write, WriteOneBar, LoadSummary and the bars' own
// state code use. SetRegistryKey sends the profile calls to the registry rather than to an ini
// file.
struct App : CWinApp {
    App() : CWinApp("TavrinApp") { SetRegistryKey("Tavrin"); }
};

// The values of one section: name to number (strings and blobs as -1).
using Section = std::map<std::string, int>;

// A frame with the program's bars: optionally the menu bar, then 128 and
// 176 docked at the top, 180 at the left; a status bar at the bottom.
class Frame {
public:
    // The menu bar, when asked for, is added before the toolbars, so it is first in the bar list
    // and is saved as "-Bar0". The Add order also sets the default rows: 128 and 176 on separate
    // top rows, and 180 alone at the left.
    explicit Frame(bool bMenuBar = false)
    {
        m_pFrame = new CToolBarTestFrame;
        EXPECT_TRUE(m_pFrame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 400)));
        EXPECT_TRUE(m_pFrame->InitCommandBars(RUNTIME_CLASS(CXTPCommandBars)));
        m_pStatus = new CStatusBar;
        EXPECT_TRUE(m_pStatus->Create(m_pFrame));
        m_pFrame->ShowWindow(SW_SHOWNA);
        Bars()->GetOptions()->bShowExpandButtonAlways = FALSE;
        if (bMenuBar) {
            m_pMenuBar = Bars()->SetMenu("菜单条", IDM_MAIN);
            EXPECT_TRUE(m_pMenuBar);
        }
        m_pStandard = Add("标准", IDT_STANDARD, xtpBarTop);
        m_pSearch = Add("搜索", IDT_SEARCH, xtpBarTop);
        m_pSmall = Add("小", IDT_STANDARD16, xtpBarLeft);
        // The positions read through TopLeft and the rows read through Row only match the docking
        // after a layout pass.
        m_pFrame->RecalcLayout();
    }
    // The window may already be destroyed, for example by a test, so it is checked first. Both
    // objects are owned here and deleted after the window is gone.
    ~Frame()
    {
        if (::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        delete m_pStatus;
        delete m_pFrame;
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    CXTPCommandBars* Bars() const { return m_pFrame->GetCommandBars(); }
    CXTPDockBar* Dock(int n) const { return Bars()->GetDockBar(n); }
    // Bar ids of a dock bar's row array, 0 for a break.
    std::vector<UINT> Row(int n) const
    {
        // A break of 0 separates rows. For example, {0, 128, 0, 176, 0} holds two rows of one bar
        // each, and a dock bar with no bars gives {0}.
        std::vector<UINT> ids;
        for (CXTPToolBar* pBar : Dock(n)->GetRowArray())
            ids.push_back(pBar ? pBar->GetBarID() : 0);
        return ids;
    }
    CPoint TopLeft(CXTPToolBar* pBar) const
    {
        CRect rc;
        pBar->GetWindowRect(&rc);
        return rc.TopLeft();
    }
    void Float(CXTPToolBar* pBar, CPoint pt)
    {
        // An ASSERT failing here returns only from Float, not from the test, so the caller goes on
        // with an unfloated bar.
        ASSERT_TRUE(pBar->SetPosition(xtpBarFloating));
        // The bar's size is kept, and only its top-left corner moves to the given screen point.
        pBar->SetWindowPos(nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    CToolBarTestFrame* m_pFrame = nullptr;
    CStatusBar* m_pStatus = nullptr;
    CXTPMenuBar* m_pMenuBar = nullptr;
    CXTPToolBar* m_pStandard = nullptr;
    CXTPToolBar* m_pSearch = nullptr;
    CXTPToolBar* m_pSmall = nullptr;

private:
    // EXPECT rather than ASSERT, so the constructor goes on even when loading fails and the member
    // may be null.
    CXTPToolBar* Add(LPCTSTR lpszTitle, UINT nID, int nPosition)
    {
        CXTPToolBar* pBar = Bars()->Add(lpszTitle, nPosition);
        EXPECT_TRUE(pBar && pBar->LoadToolBar(nID));
        return pBar;
    }
};

class BarStateTest : public tavrin::test::ToolkitTest {
protected:
    // SetUp's order matters. The screen size comes first so that a save records 1024x768. The
    // config scope exists before the App and outlives it, and TearDown releases everything in the
    // reverse order.
    void SetUp() override
    {
        ToolkitTest::SetUp();
        tavrin::win::SetScreenSize(1024, 768);
        m_config = std::make_unique<tavrin::test::UserConfigScope>();
        m_app = std::make_unique<App>();
        m_pResources = std::make_unique<ScopedToolBarResources>();
        m_pTheme = std::make_unique<ScopedTestTheme>();
    }
    void TearDown() override
    {
        m_pTheme.reset();
        m_pResources.reset();
        m_app.reset();
        m_config.reset();
        ToolkitTest::TearDown();
    }

    // For example, Name("-Bar0") gives "TavrinCommandBars-Bar0".
    static std::string Name(const char* suffix) { return std::string(kPrefix) + suffix; }
    // Null when the section does not exist.
    static std::unique_ptr<Section> Read(const std::string& section)
    {
        HKEY key = nullptr;
        const std::string path = std::string(kAppKey) + "\\" + section;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return nullptr;
        auto values = std::make_unique<Section>();
        for (DWORD i = 0;; ++i) {
            char name[256];
            DWORD size = sizeof(name), type = 0, data = 0, dataSize = sizeof(data);
            // Values are enumerated by index until there are no more. The data buffer is one
            // DWORD, and only REG_DWORD values keep their number; every other type becomes -1.
            if (RegEnumValueA(key, i, name, &size, nullptr, &type, reinterpret_cast<BYTE*>(&data), &dataSize) ==
                ERROR_NO_MORE_ITEMS)
                break;
            (*values)[std::string(name, size)] = type == REG_DWORD ? static_cast<int>(data) : -1;
        }
        RegCloseKey(key);
        return values;
    }
    // Only the named values are written. Values already in the section stay, so a test can change
    // one field of a saved layout and keep the rest.
    static void Write(const std::string& section, const Section& values)
    {
        for (const auto& [name, value] : values)
            AfxGetApp()->WriteProfileInt(section.c_str(), name.c_str(), value);
    }
    // A saved layout of one bar: the summary, and the bar's values over the base ones.
    static void WriteOneBar(Section summary, Section bar, const Section& over)
    {
        // A null entry deletes the whole section. Earlier loop cases or tests therefore leave no
        // stray values in these three sections.
        for (const char* suffix : {"-Summary", "-Bar0", "-DockBar0"})
            AfxGetApp()->WriteProfileString(Name(suffix).c_str(), nullptr, nullptr);
        summary["Bars"] = 1;
        Write(Name("-Summary"), summary);
        for (const auto& [name, value] : over)
            bar[name] = value;
        Write(Name("-Bar0"), bar);
    }
    // The screen less one icon's width and height. With 32-pixel icons on a 1024x768 screen, this
    // would be (0, 0, 992, 736). The tests expect clipped positions to land exactly on its right
    // or bottom edge.
    static CRect Clip()
    {
        return CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN) - ::GetSystemMetrics(SM_CXICON),
                     ::GetSystemMetrics(SM_CYSCREEN) - ::GetSystemMetrics(SM_CYICON));
    }

    std::unique_ptr<tavrin::test::UserConfigScope> m_config;
    std::unique_ptr<App> m_app;
    std::unique_ptr<ScopedToolBarResources> m_pResources;
    std::unique_ptr<ScopedTestTheme> m_pTheme;
};

} // namespace

TEST_F(BarStateTest, SaveWritesOneSectionPerBarWithOnlyTheValuesThatDiffer)
{
    Frame frame(true);
    frame.m_pSearch->SetVisible(FALSE);
    frame.Float(frame.m_pSmall, CPoint(300, 200));
    frame.m_pFrame->RecalcLayout();
    frame.Bars()->SaveBarState(kPrefix);

    // Four bars: the menu bar and the three toolbars. The status bar is not counted among them.
    const Section summary{{"Bars", 4}, {"ScreenCX", 1024}, {"ScreenCY", 768}};
    ASSERT_TRUE(Read(Name("-Summary")));
    EXPECT_EQ(*Read(Name("-Summary")), summary);

    // A visible docked bar: no "Visible", no "Floating", no dialog sizes.
    auto docked = [&](CXTPToolBar* pBar) {
        // Docked positions are stored relative to the top dock bar's client area, not the screen.
        CPoint pt = frame.TopLeft(pBar);
        frame.Dock(0)->ScreenToClient(&pt);
        return Section{{"BarID", static_cast<int>(pBar->GetBarID())},
                       {"XPos", pt.x},
                       {"YPos", pt.y},
                       {"MRUDockID", 0},
                       {"MRUDockLeftPos", 0},
                       {"MRUDockTopPos", 0},
                       {"MRUDockRightPos", 0},
                       {"MRUDockBottomPos", 0},
                       {"MRUFloatXPos", 100},
                       {"MRUFloatYPos", 100},
                       {"DialogBar", 0}};
    };
    // Each Read re-reads the section, so the non-null check guards the dereferences that follow.
    ASSERT_TRUE(Read(Name("-Bar0")));
    EXPECT_EQ(*Read(Name("-Bar0")), docked(frame.m_pMenuBar)) << "the menu bar, first in the bar list";
    EXPECT_EQ(Read(Name("-Bar0"))->at("BarID"), 1);
    ASSERT_TRUE(Read(Name("-Bar1")));
    EXPECT_EQ(*Read(Name("-Bar1")), docked(frame.m_pStandard));

    // Hiding a docked bar writes "Visible" 0 but no "Floating" key, because the bar stays in its
    // dock row.
    auto hidden = Read(Name("-Bar2"));
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->at("BarID"), 176);
    EXPECT_EQ(hidden->at("Visible"), 0);
    EXPECT_EQ(hidden->count("Floating"), 0u);

    // The floated bar's XPos and YPos are the screen point Float moved it to, not offsets within a
    // dock bar.
    auto floating = Read(Name("-Bar3"));
    ASSERT_TRUE(floating);
    EXPECT_EQ(floating->at("BarID"), 180);
    EXPECT_EQ(floating->at("Floating"), 1);
    EXPECT_EQ(floating->at("XPos"), 300);
    EXPECT_EQ(floating->at("YPos"), 200);
    EXPECT_EQ(floating->count("Visible"), 0u);
    EXPECT_EQ(floating->count("MRUWidth"), 0u) << "never set: 32767 is not written";
    EXPECT_EQ(floating->count("DialogBarDockingClientCx"), 0u);
    EXPECT_FALSE(Read(Name("-Bar4"))) << "one section per bar";

    // The top dock bar's rows, the menu bar's first; the others hold only
    // their leading break. Each bar the program added has a row of its own.
    const Section top{{"Bar#0", 0},   {"Bar#1", 1}, {"Bar#2", 0},   {"Bar#3", 128},
                      {"Bar#4", 0},   {"Bar#5", 176}, {"Bar#6", 0}, {"Bars", 7}};
    ASSERT_TRUE(Read(Name("-DockBar0")));
    EXPECT_EQ(*Read(Name("-DockBar0")), top);
    // A dock bar with no bars may write nothing at all or an empty section; both are accepted.
    for (const char* empty : {"-DockBar1", "-DockBar2", "-DockBar3"}) {
        auto section = Read(Name(empty));
        EXPECT_TRUE(!section || section->empty()) << empty;
    }
    // The root section may be missing entirely while the status bar is shown.
    auto root = Read(kPrefix);
    EXPECT_TRUE(!root || root->count("StatusBar") == 0) << "the status bar is shown";
    EXPECT_FALSE(Read(Name("-Controls"))) << "no customisation: no blob";
}

// The stored row array repeats each break, but the saved section holds only one break between two
// bars.
TEST_F(BarStateTest, DockBarRowsCollapseRunsOfBreaks)
{
    Frame frame;
    CXTPDockBar* pBottom = frame.Dock(xtpBarBottom);
    // [break, 128, break, break, 176, break], built entry by entry.
    pBottom->InsertRowEntry(1, frame.m_pSearch);
    pBottom->InsertRowEntry(2, nullptr);
    pBottom->InsertRowEntry(1, nullptr);
    pBottom->InsertRowEntry(1, nullptr);
    pBottom->InsertRowEntry(1, frame.m_pStandard);
    ASSERT_EQ(frame.Row(xtpBarBottom), (std::vector<UINT>{0, 128, 0, 0, 176, 0}));
    frame.Bars()->SaveBarState(kPrefix);
    // The two adjacent breaks are saved as one, so 6 entries become 5.
    const Section expected{{"Bar#0", 0}, {"Bar#1", 128}, {"Bar#2", 0}, {"Bar#3", 176}, {"Bar#4", 0}, {"Bars", 5}};
    ASSERT_TRUE(Read(Name("-DockBar1")));
    EXPECT_EQ(*Read(Name("-DockBar1")), expected);
    // The bars still belong to the top dock bar: take the extra entries away.
    pBottom->RemoveCommandBar(frame.m_pSearch);
    pBottom->RemoveCommandBar(frame.m_pStandard);
}

TEST_F(BarStateTest, StatusBarValueIsWrittenOnlyWhileItIsHidden)
{
    {
        // Each block's frame is destroyed at the closing brace. The registry persists, so the
        // second frame loads what the first one saved.
        Frame frame;
        frame.m_pFrame->ShowControlBar(frame.m_pStatus, FALSE, FALSE);
        frame.Bars()->SaveBarState(kPrefix);
        ASSERT_TRUE(Read(kPrefix));
        EXPECT_EQ(Read(kPrefix)->at("StatusBar"), 0);
    }
    {
        Frame frame;
        ASSERT_TRUE(frame.m_pStatus->IsVisible());
        // The saved "StatusBar" 0 hides a status bar that was visible when created.
        frame.Bars()->LoadBarState(kPrefix);
        EXPECT_FALSE(frame.m_pStatus->IsVisible()) << "loaded hidden";
        frame.m_pFrame->ShowControlBar(frame.m_pStatus, TRUE, FALSE);
        frame.Bars()->SaveBarState(kPrefix);
        EXPECT_EQ(Read(kPrefix)->count("StatusBar"), 0u) << "deleted once shown";
    }
}

TEST_F(BarStateTest, ANewFrameOnTheSameFileGetsTheSameLayout)
{
    std::vector<UINT> top, left;
    CPoint ptFloat;
    {
        Frame frame(true);
        // 176 first, the menu bar and 128 on rows of their own below, 180
        // floating and hidden.
        CXTPDockBar* pTop = frame.Dock(xtpBarTop);
        // Removing a bar from the top dock bar and docking it again puts it on a new row after the
        // existing ones. Done for the menu bar and then 128, this gives 176 first.
        for (CXTPToolBar* pBar : {static_cast<CXTPToolBar*>(frame.m_pMenuBar), frame.m_pStandard}) {
            pTop->RemoveCommandBar(pBar);
            frame.Bars()->DockCommandBar(pBar, xtpBarTop);
        }
        frame.Float(frame.m_pSmall, CPoint(420, 260));
        frame.m_pSmall->SetVisible(FALSE);
        frame.m_pFrame->RecalcLayout();
        top = frame.Row(xtpBarTop);
        left = frame.Row(xtpBarLeft);
        ptFloat = frame.TopLeft(frame.m_pSmall);
        ASSERT_EQ(top, (std::vector<UINT>{0, 176, 0, 1, 0, 128, 0}));
        frame.m_pFrame->SaveCommandBars(kPrefix);
    }
    // The first frame's save is now read back from the file, so the second frame depends only on
    // what was stored.
    tavrin::win::ReloadRegistry(); // read back from the file
    Frame frame(true);
    // The default layout must differ from the saved one, or the equality checks after loading
    // would prove nothing.
    ASSERT_NE(frame.Row(xtpBarTop), top) << "the program's own layout differs";
    frame.m_pFrame->LoadCommandBars(kPrefix);
    frame.m_pFrame->RecalcLayout();
    EXPECT_EQ(frame.Row(xtpBarTop), top);
    EXPECT_EQ(frame.Bars()->GetMenuBar(), frame.m_pMenuBar);
    EXPECT_EQ(frame.m_pMenuBar->GetParent(), frame.Dock(xtpBarTop));
    EXPECT_TRUE(frame.m_pMenuBar->IsWindowVisible());
    EXPECT_EQ(::GetMenu(frame.m_pFrame->m_hWnd), nullptr) << "the frame's own menu stays away";
    EXPECT_LT(frame.TopLeft(frame.m_pSearch).y, frame.TopLeft(frame.m_pMenuBar).y);
    EXPECT_LT(frame.TopLeft(frame.m_pMenuBar).y, frame.TopLeft(frame.m_pStandard).y);
    EXPECT_EQ(frame.Row(xtpBarLeft), left);
    EXPECT_EQ(frame.m_pSmall->GetPosition(), xtpBarFloating);
    EXPECT_FALSE(frame.m_pSmall->IsVisible());
    EXPECT_FALSE(frame.m_pSmall->IsWindowVisible());
    // A hidden floating bar still gets back the exact screen point it was saved at.
    EXPECT_EQ(frame.TopLeft(frame.m_pSmall), ptFloat);
    EXPECT_EQ(frame.m_pStandard->GetDockBar(), frame.Dock(xtpBarTop));
    EXPECT_EQ(frame.m_pStandard->GetParent(), frame.Dock(xtpBarTop));
    // Loading a layout leaves the state marked as not dirty.
    EXPECT_FALSE(frame.Bars()->GetOptions()->bDirtyState);
}

TEST_F(BarStateTest, PositionsFollowTheScreenSizeAndStayWithinTheClipRectangle)
{
    struct Case {
        const char* what;
        SIZE saved;
        SIZE now;
        CPoint stored;
        // A value of -1 stands for the clip rectangle's edge, which is computed at run time
        // because it depends on the icon size.
        CPoint expected; // -1: the clip rectangle's edge
    };
    const Case cases[] = {
        {"scaled up", {1024, 768}, {1280, 1024}, {512, 384}, {640, 512}},
        {"same size, past the right edge", {1024, 768}, {1024, 768}, {1010, 100}, {-1, 100}},
        {"same size, past the bottom edge", {1024, 768}, {1024, 768}, {100, 760}, {100, -1}},
        {"saved width 0: no scaling", {0, 768}, {1280, 1024}, {512, 384}, {512, 384}},
        {"left of the screen", {1024, 768}, {1024, 768}, {-5000, -20}, {0, 0}},
    };
    // Each case writes over the previous case's values in place. The keys are the same every time,
    // so no earlier value stays in effect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The screen size is set before the frame is created, so both loading and Clip() see the
        // current screen.
        tavrin::win::SetScreenSize(c.now.cx, c.now.cy);
        Write(Name("-Summary"), {{"Bars", 1}, {"ScreenCX", c.saved.cx}, {"ScreenCY", c.saved.cy}});
        Write(Name("-Bar0"), {{"BarID", 180}, {"Floating", 1}, {"XPos", c.stored.x}, {"YPos", c.stored.y}});
        Frame frame;
        frame.Bars()->LoadBarState(kPrefix);
        // A -1 in the expectation is turned into Clip()'s right or bottom edge.
        const CPoint expected(c.expected.x == -1 ? Clip().right : c.expected.x,
                              c.expected.y == -1 ? Clip().bottom : c.expected.y);
        EXPECT_EQ(frame.m_pSmall->GetPosition(), xtpBarFloating);
        EXPECT_EQ(frame.TopLeft(frame.m_pSmall), expected);
    }
}

TEST_F(BarStateTest, ADialogBarGetsItsClientSizesBack)
{
    // With no menu bar, the frame holds the three toolbars as bars 0 to 2. A dialog bar added
    // after them is therefore saved as "-Bar3".
    auto addDialogBar = [](Frame& frame) {
        auto* pBar = static_cast<CXTPDialogBar*>(
            frame.Bars()->Add("对话栏", xtpBarRight, RUNTIME_CLASS(CXTPDialogBar)));
        EXPECT_TRUE(pBar);
        pBar->SetBarID(300);
        frame.m_pFrame->RecalcLayout();
        return pBar;
    };
    {
        Frame frame;
        CXTPDialogBar* pBar = addDialogBar(frame);
        pBar->SetDockingClientSize(CSize(260, 140));
        pBar->SetFloatingClientSize(CSize(310, 220));
        frame.Bars()->SaveBarState(kPrefix);
        auto section = Read(Name("-Bar3"));
        ASSERT_TRUE(section);
        EXPECT_EQ(section->at("BarID"), 300);
        EXPECT_EQ(section->at("DialogBar"), 1);
        EXPECT_EQ(section->at("DialogBarDockingClientCx"), 260);
        EXPECT_EQ(section->at("DialogBarDockingClientCy"), 140);
        EXPECT_EQ(section->at("DialogBarFloatingClientCx"), 310);
        EXPECT_EQ(section->at("DialogBarFloatingClientCy"), 220);
    }
    tavrin::win::ReloadRegistry();
    {
        Frame frame;
        CXTPDialogBar* pBar = addDialogBar(frame);
        // 200x200 is the size before loading, so the sizes read afterwards must come from the
        // registry.
        ASSERT_EQ(pBar->GetDockingClientSize(), CSize(200, 200));
        frame.Bars()->LoadBarState(kPrefix);
        frame.m_pFrame->RecalcLayout();
        EXPECT_EQ(pBar->GetDockingClientSize(), CSize(260, 140));
        EXPECT_EQ(pBar->GetFloatingClientSize(), CSize(310, 220));
        CRect rc;
        pBar->GetWindowRect(&rc);
        // A bar docked at the right takes the width of its docking client area plus the left and
        // right insets.
        EXPECT_EQ(rc.Width(), 260 + pBar->GetInsets().left + pBar->GetInsets().right) << "docked at the right";
    }
    {
        SCOPED_TRACE("damaged sizes: from none to the whole screen");
        // Only these two values are replaced. The section keeps the rest of the save above, so the
        // other two sizes are still 140 and 310.
        Write(Name("-Bar3"), {{"DialogBarDockingClientCx", -7}, {"DialogBarFloatingClientCy", 999999}});
        Frame frame;
        CXTPDialogBar* pBar = addDialogBar(frame);
        frame.Bars()->LoadBarState(kPrefix);
        // -7 is raised to 0, and 999999 is lowered to the 768-pixel screen height.
        EXPECT_EQ(pBar->GetDockingClientSize(), CSize(0, 140));
        EXPECT_EQ(pBar->GetFloatingClientSize(), CSize(310, 768));
    }
}

TEST_F(BarStateTest, ScaledDockRectangleMovesWithoutResizing)
{
    // Both the scaling and Clip() below use this 1280x1024 screen.
    tavrin::win::SetScreenSize(1280, 1024);
    CXTPDockState state;
    state.m_sizeSaved = CSize(1024, 768);
    state.m_bScaling = TRUE;
    CRect rc(512, 384, 612, 414);
    state.ScaleRectPos(rc);
    // Only the corner is scaled: 512 × 1280 / 1024 = 640 and 384 × 1024 / 768 = 512. The 100x30
    // size is kept.
    EXPECT_EQ(rc, CRect(640, 512, 740, 542));
    state.m_bScaling = FALSE;
    CRect far(5000, 10, 5100, 40);
    state.ScaleRectPos(far);
    // Without scaling, a rectangle past the right edge is moved so that its left side is at the
    // clip edge, and its width of 100 is kept.
    EXPECT_EQ(far, CRect(Clip().right, 10, Clip().right + 100, 40));
}

TEST_F(BarStateTest, DamagedLayoutsLoadHarmlessly)
{
    // The stored layout sections, then what the frame's bars show after loading.
    {
        // No block clears the registry. Sections written by an earlier block stay there and are
        // loaded again by the blocks after it.
        SCOPED_TRACE("a bar count far beyond the stored records");
        Write(Name("-Summary"), {{"Bars", 100000}, {"ScreenCX", 1024}, {"ScreenCY", 768}});
        Write(Name("-Bar0"), {{"BarID", 128}});
        Write(Name("-Bar1"), {{"BarID", 176}, {"Visible", 0}});
        CXTPDockState state;
        state.LoadSummary(AfxGetApp(), kPrefix);
        // Only "-Bar0" and "-Bar1" exist, so of the 100000 bars announced only two records are
        // read.
        EXPECT_EQ(state.m_arrBarInfo.size(), 2u) << "reading stops at the first missing record";
        Frame frame;
        frame.Bars()->LoadBarState(kPrefix);
        EXPECT_TRUE(frame.m_pStandard->IsVisible());
        EXPECT_FALSE(frame.m_pSearch->IsVisible());
    }
    {
        SCOPED_TRACE("one bar named twice in a dock bar, without the leading break");
        Write(Name("-DockBar0"), {{"Bar#0", 128}, {"Bar#1", 0}, {"Bar#2", 128}, {"Bars", 3}});
        Frame frame;
        frame.Bars()->LoadBarState(kPrefix);
        // 128 appears only once, despite being named twice in the stored section.
        EXPECT_EQ(frame.Row(xtpBarTop), (std::vector<UINT>{0, 128, 176, 0}));
    }
    {
        SCOPED_TRACE("a bar named in two dock bars stays in the first");
        Write(Name("-DockBar0"), {{"Bar#0", 0}, {"Bar#1", 128}, {"Bar#2", 0}, {"Bars", 3}});
        Write(Name("-DockBar1"), {{"Bar#0", 0}, {"Bar#1", 128}, {"Bar#2", 0}, {"Bars", 3}});
        Frame frame;
        frame.Bars()->LoadBarState(kPrefix);
        EXPECT_EQ(frame.Row(xtpBarTop), (std::vector<UINT>{0, 128, 0, 176, 0}));
        // The bottom dock bar keeps only its leading break, and 128 is not placed there.
        EXPECT_EQ(frame.Row(xtpBarBottom), (std::vector<UINT>{0}));
        EXPECT_EQ(frame.m_pStandard->GetPosition(), xtpBarTop);
    }
    {
        SCOPED_TRACE("ids that name no bar, and a count beyond the stored entries");
        Write(Name("-DockBar0"), {{"Bar#0", 0}, {"Bar#1", 4242}, {"Bar#2", 0}, {"Bar#3", 176}, {"Bar#4", 0},
                                  {"Bar#5", 99}, {"Bars", 1000000}});
        // This clears the bottom row that the previous block stored with 128 in it.
        Write(Name("-DockBar1"), {{"Bars", 0}});
        Frame frame;
        frame.Bars()->LoadBarState(kPrefix);
        EXPECT_EQ(frame.Row(xtpBarTop), (std::vector<UINT>{0, 176, 0, 128, 0}));
        EXPECT_EQ(frame.Row(xtpBarLeft), (std::vector<UINT>{0, 180, 0}));
    }
    {
        SCOPED_TRACE("a dock id outside the four dock bars");
        Write(Name("-Summary"), {{"Bars", 1}, {"ScreenCX", 1024}, {"ScreenCY", 768}});
        Write(Name("-Bar0"), {{"BarID", 180}, {"Floating", 1}, {"XPos", 50}, {"YPos", 60}, {"MRUDockID", 7}});
        Write(Name("-DockBar0"), {{"Bars", 0}});
        Frame frame;
        frame.Bars()->LoadBarState(kPrefix);
        ASSERT_EQ(frame.m_pSmall->GetPosition(), xtpBarFloating);
        // An MRUDockID of 7 is not one of the four dock bars, so the remembered dock position is
        // 0.
        EXPECT_EQ(frame.m_pSmall->GetDockContext()->m_uMRUDockPosition, 0);
        // Double-clicking the floating bar docks it again, at the position remembered above.
        frame.m_pSmall->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(1, 1));
        EXPECT_EQ(frame.m_pSmall->GetPosition(), xtpBarTop);
    }
}

TEST_F(BarStateTest, OutOfRangeLayoutNumbersDropTheLayoutForTheDefault)
{
    // Each stored layout would float bar 180 and put 176 before 128, were it
    // taken; one number out of range drops it whole before any arithmetic.
    struct Case {
        const char* what;
        Section summary;
        Section bar;
    };
    // kMin is written as a subtraction because the literal 2147483648 does not fit in an int.
    const int kMax = 2147483647, kMin = -2147483647 - 1;
    const Case cases[] = {
        {"dock rectangle at the ends of the range, a negative screen height",
         {{"ScreenCX", 1}, {"ScreenCY", -1}},
         {{"MRUDockLeftPos", kMax}, {"MRUDockRightPos", kMin}}},
        {"a floating position far off every screen", {{"ScreenCX", 1024}, {"ScreenCY", 768}}, {{"XPos", kMax}}},
        {"a float position far off every screen", {{"ScreenCX", 1024}, {"ScreenCY", 768}}, {{"MRUFloatYPos", kMin}}},
        {"a negative width", {{"ScreenCX", 1024}, {"ScreenCY", 768}}, {{"MRUWidth", -5}}},
        {"a saved screen no display has", {{"ScreenCX", kMax}, {"ScreenCY", 768}}, {{"XPos", 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Before the case's overrides, the bar floats at (50, 60). Were the layout taken, 180
        // would leave the left dock bar.
        WriteOneBar(c.summary, {{"BarID", 180}, {"Floating", 1}, {"XPos", 50}, {"YPos", 60}}, c.bar);
        Write(Name("-DockBar0"), {{"Bar#0", 0}, {"Bar#1", 176}, {"Bar#2", 128}, {"Bar#3", 0}, {"Bars", 4}});
        CXTPDockState state;
        // A single bad number makes LoadSummary fail, and it then keeps no bar records.
        EXPECT_FALSE(state.LoadSummary(AfxGetApp(), kPrefix));
        EXPECT_TRUE(state.m_arrBarInfo.empty());
        Frame frame;
        frame.Bars()->LoadBarState(kPrefix);
        // 180 stays at the left, and the top keeps 128 before 176, as the Frame constructor set
        // them up.
        EXPECT_EQ(frame.m_pSmall->GetPosition(), xtpBarLeft);
        EXPECT_EQ(frame.Row(xtpBarTop), (std::vector<UINT>{0, 128, 0, 176, 0})) << "the default rows";
    }
}

TEST_F(BarStateTest, LayoutFromAnotherScreenSavesOneTheNextStartTakes)
{
    // Numbers within the few screens of the saved size, which scale to far
    // outside those of this 1024x768 display: they land within its own.
    struct Case {
        const char* what;
        Section summary;
        Section bar;
    };
    // 16 × 1024 = 16384 is passed to IsSane as its bound.
    const int kScreens = 16 * 1024;
    const Case cases[] = {
        {"a docked bar far left, saved on a very tall screen",
         {{"ScreenCX", 1024}, {"ScreenCY", 12806}},
         {{"XPos", -65536}}},
        {"a dock rectangle far left, saved on a very tall screen",
         {{"ScreenCX", 1024}, {"ScreenCY", 12806}},
         {{"MRUDockLeftPos", -100000}, {"MRUDockRightPos", -99000}}},
        {"a position scaled up from a small screen", {{"ScreenCX", 512}, {"ScreenCY", 384}}, {{"XPos", -16000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // WriteOneBar also clears "-DockBar0", so a dock section left by earlier tests cannot
        // change the rows.
        WriteOneBar(c.summary, {{"BarID", 128}}, c.bar);
        {
            CXTPDockState state;
            ASSERT_TRUE(state.LoadSummary(AfxGetApp(), kPrefix));
            ASSERT_EQ(state.m_arrBarInfo.size(), 1u);
            const CXTPBarInfo& info = *state.m_arrBarInfo[0];
            // Unlike the out-of-range cases above, these stored numbers pass the check and are
            // loaded.
            EXPECT_TRUE(info.IsSane(kScreens));
        }
        Frame frame;
        frame.Bars()->LoadBarState(kPrefix);
        // Saving after loading must write numbers that the next LoadSummary accepts again.
        frame.Bars()->SaveBarState(kPrefix);
        CXTPDockState again;
        EXPECT_TRUE(again.LoadSummary(AfxGetApp(), kPrefix)) << "the saved layout is taken at the next start";
        // Three records: the frame without a menu bar saves each of its three toolbars.
        EXPECT_EQ(again.m_arrBarInfo.size(), 3u);
    }
}

TEST_F(BarStateTest, LoadedRowEntriesStayBetweenTheEndBreaks)
{
    Frame frame;
    CXTPDockBar* pRight = frame.Dock(xtpBarRight);
    struct Step {
        int nIndex;
        CXTPToolBar* pBar;
        std::vector<UINT> expected;
    };
    const Step steps[] = {
        {0, frame.m_pStandard, {0, 128}},       // never before the leading break
        {99, nullptr, {0, 128, 0}},             // never past the end
        {99, frame.m_pSearch, {0, 128, 176, 0}} // before the trailing break
    };
    for (const Step& step : steps) {
        pRight->InsertRowEntry(step.nIndex, step.pBar);
        EXPECT_EQ(frame.Row(xtpBarRight), step.expected);
    }
    // These two breaks at index 1 give [0, 0, 0, 128, 176, 0]. CompactRows then collapses the run
    // back to one leading break.
    pRight->InsertRowEntry(1, nullptr);
    pRight->InsertRowEntry(1, nullptr);
    pRight->CompactRows();
    EXPECT_EQ(frame.Row(xtpBarRight), (std::vector<UINT>{0, 128, 176, 0}));
    pRight->RemoveCommandBar(frame.m_pStandard);
    pRight->RemoveCommandBar(frame.m_pSearch);
}
