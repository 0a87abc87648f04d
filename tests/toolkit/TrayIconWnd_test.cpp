// The tray icon window against the recorded tray model: icon states across
// taskbar restarts, the animation on the manual clock, the default menu and
// command, and moving a window to and from the tray.
#include "tests/toolkit/ToolkitTestSupport.h"

#include "platform/base/Clock.h"
#include "platform/win/ShellTray.h"
#include "platform/win/SystemProfile.h"
#include "platform/win/User.h"
#include "res/resource.h"
#include "toolkit/controls/tray/XTTrayIconWnd.h"

#include <functional>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

// What the taskbar was asked to show or remove.
struct RecordingTray : win::TrayView {
    // When false, IsAvailable reports no taskbar, which makes ShowIcon fail in the tests below.
    bool available = true;
    // Records, in order, "show" or "show-hidden" for each Show and "remove" for each Remove.
    // RestartTaskbar clears it so a case sees only what the restart caused.
    std::vector<std::string> calls;
    bool IsAvailable() override { return available; }
    void Show(const win::TrayIcon& icon) override { calls.push_back(icon.hidden ? "show-hidden" : "show"); }
    void Remove(HWND, UINT) override { calls.push_back("remove"); }
};

class Owner : public CWnd {
public:
    std::vector<UINT> commands;
    std::vector<std::pair<WPARAM, LPARAM>> notifications;
    // Returned for every WM_TRAY_NOTIFY; non-zero tells the icon the owner handled it, so no
    // default command follows.
    LRESULT answer = 0;
    // -2 marks that no popup has opened yet, apart from the -1 that GetMenuDefaultItem returns for
    // a menu without a default.
    UINT menuDefault = static_cast<UINT>(-2);

    BOOL Make()
    {
        return CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                        nullptr, nullptr);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_TRAY_NOTIFY:
            // Records the notification and answers it directly, skipping default processing.
            notifications.emplace_back(wParam, lParam);
            return answer;
        case WM_COMMAND:
            commands.push_back(LOWORD(wParam));
            return 0;
        case WM_INITMENUPOPUP:
            // Reads the default item by command id, not position, as the popup opens, then lets
            // normal processing go on.
            menuDefault = GetMenuDefaultItem(reinterpret_cast<HMENU>(wParam), FALSE, 0);
            break;
        default:
            break;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Frames and timer open to the test.
class TrayIcon : public CXTTrayIconWnd {
public:
    HICON Frame(size_t i) const { return m_arTrayIcons[i].hIcon; }
    size_t FrameCount() const { return m_arTrayIcons.size(); }
    // True while the icon still needs adding, as after an add that failed.
    bool ReAdd() const { return m_bAddIcon; }
};

void Pump()
{
    MSG msg;
    // Dispatches until the queue is empty, so posted notifications and timer ticks run before the
    // test checks results.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class TrayIconTest : public test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // Clearing before the view is set keeps icons left by an earlier test out of this one.
        win::ClearTrayIcons();
        win::SetTrayView(&tray);
        ASSERT_TRUE(owner.Make());
    }
    void TearDown() override
    {
        // The icon goes first, while the recording view and the owner still exist, so its removal
        // reaches the taskbar model.
        icon.reset();
        owner.DestroyWindow();
        win::SetTrayView(nullptr);
        win::ClearTrayIcons();
        // Undoes any taskbar rect a test set, so the next test's GetTrayWindowRect starts with no
        // panel.
        win::SetTaskbarRect(ABE_BOTTOM, RECT{});
        Pump();
        ToolkitTest::TearDown();
    }
    void Make(UINT menu = IDR_TRAY_MENU, UINT item = ID_SHOW_MAIN_WINDOW, BOOL byPos = FALSE)
    {
        icon = std::make_unique<TrayIcon>();
        // The arguments are the tooltip, the owner, the icon resource, the menu id (which is also
        // the icon's taskbar id), the default item, and whether that item is a position.
        ASSERT_TRUE(icon->Create("Tavrin", &owner, IDR_MAINFRAME, menu, item, byPos));
    }
    // The icon as the taskbar holds it; hwnd null when it holds none.
    win::TrayIcon Held()
    {
        // Matches by window handle, so only this icon's entry is returned.
        for (const win::TrayIcon& i : win::GetTrayIcons())
            if (i.hwnd == icon->GetSafeHwnd())
                return i;
        return {};
    }
    // A taskbar that restarts holds no icons until they are added again.
    void RestartTaskbar()
    {
        win::ClearTrayIcons();
        tray.calls.clear();
        // Pumping afterwards lets the icon handle the restart before the caller looks at the calls
        // and held icons.
        win::TaskbarCreated();
        Pump();
    }

public:
    RecordingTray tray;
    Owner owner;
    std::unique_ptr<TrayIcon> icon;
    // Timers follow this manual clock, so clock::Advance decides when animation frames tick.
    clock::ManualScope manual{1000000};
};

} // namespace

TEST_F(TrayIconTest, CreatingRecordsButShowingAdds)
{
    Make();
    EXPECT_TRUE(icon->IsHidden());
    // Create only keeps the icon in its own record; nothing reaches the taskbar until ShowIcon.
    EXPECT_TRUE(win::GetTrayIcons().empty());
    EXPECT_EQ(icon->GetTooltipText(), "Tavrin");
    // Changes while hidden stay in the record until the icon is shown.
    EXPECT_TRUE(icon->SetTooltipText("更新中"));
    EXPECT_TRUE(win::GetTrayIcons().empty());
    ASSERT_TRUE(icon->ShowIcon());
    win::TrayIcon held = Held();
    ASSERT_TRUE(held.hwnd);
    EXPECT_EQ(held.tip, "更新中");
    EXPECT_EQ(held.icon, icon->GetIcon());
    EXPECT_TRUE(held.icon);
    EXPECT_EQ(held.callbackMessage, static_cast<UINT>(WM_TRAY_NOTIFY));
    EXPECT_EQ(held.id, static_cast<UINT>(IDR_TRAY_MENU));
    // Hiding keeps the icon registered, marked hidden; showing un-hides it.
    EXPECT_TRUE(icon->HideIcon());
    EXPECT_TRUE(Held().hidden);
    EXPECT_TRUE(icon->ShowIcon());
    EXPECT_FALSE(Held().hidden);
    EXPECT_TRUE(icon->RemoveIcon());
    // Unlike hiding, removing drops the icon from the taskbar entirely.
    EXPECT_FALSE(Held().hwnd);
    EXPECT_TRUE(icon->IsRemoved());
}

TEST_F(TrayIconTest, LongTooltipsAreCutAtWholeCharacters)
{
    // A 200-byte tip keeps 126 bytes. 124 bytes plus a two-byte character make 126 and fit, while
    // 125 plus one would make 127, so the character is dropped whole.
    struct Case {
        std::string tip;
        std::string kept;
    } cases[] = {
        {std::string(200, 'x'), std::string(126, 'x')},
        // The GBK character at bytes 125 and 126 does not fit: it goes whole.
        {std::string(125, 'x') + "中文", std::string(125, 'x')},
        {std::string(124, 'x') + "中文", std::string(124, 'x') + "中"},
    };
    for (const Case& c : cases) {
        TrayIcon t;
        // Default item 0 leaves these icons without a double-click command.
        ASSERT_TRUE(t.Create(c.tip.c_str(), &owner, IDR_MAINFRAME, IDR_TRAY_MENU, 0, FALSE));
        EXPECT_EQ(std::string(t.GetTooltipText()), c.kept) << c.tip.size();
        ASSERT_TRUE(t.ShowIcon());
        // Later texts stop at the tooltip's limit the same way.
        const std::string longer = std::string(125, 'y') + "中";
        EXPECT_TRUE(t.SetTooltipText(longer.c_str()));
        // 125 bytes plus the two-byte character would make 127, past the 126 kept, so only the run
        // of y stays.
        EXPECT_EQ(std::string(t.GetTooltipText()), std::string(125, 'y'));
    }
}

TEST_F(TrayIconTest, StatesAcrossTaskbarRestartsAndWorkAreaChanges)
{
    // Each case sets a state, restarts the taskbar, then gives the calls the restart made and
    // whether the icon is held and hidden. Only icons meant to be visible, whether shown or
    // waiting after a failed add, are added again.
    struct Case {
        const char* name;
        std::function<void(TrayIconTest&)> before;
        std::vector<std::string> calls; // by the restart
        bool heldAfter;
        bool hiddenAfter;
    } cases[] = {
        {"shown", [](TrayIconTest& t) { ASSERT_TRUE(t.icon->ShowIcon()); }, {"show"}, true, false},
        {"hidden", [](TrayIconTest& t) {
             ASSERT_TRUE(t.icon->ShowIcon());
             ASSERT_TRUE(t.icon->HideIcon());
         }, {}, false, true},
        {"first add failed", [](TrayIconTest& t) {
             t.tray.available = false;
             ASSERT_FALSE(t.icon->ShowIcon());
             t.tray.available = true;
         }, {"show"}, true, false},
        {"removed", [](TrayIconTest& t) {
             ASSERT_TRUE(t.icon->ShowIcon());
             ASSERT_TRUE(t.icon->RemoveIcon());
         }, {}, false, true},
        {"failed, then hidden by the program", [](TrayIconTest& t) {
             t.tray.available = false;
             ASSERT_FALSE(t.icon->ShowIcon());
             t.tray.available = true;
             ASSERT_TRUE(t.icon->HideIcon());
         }, {}, false, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make();
        c.before(*this);
        RestartTaskbar();
        EXPECT_EQ(tray.calls, c.calls);
        EXPECT_EQ(Held().hwnd != nullptr, c.heldAfter);
        EXPECT_EQ(icon->IsHidden() != FALSE, c.hiddenAfter);
        // Whatever the state, the next ShowIcon puts the icon on the new taskbar.
        EXPECT_TRUE(icon->ShowIcon());
        EXPECT_TRUE(Held().hwnd);
        EXPECT_FALSE(Held().hidden);
        // Destroying the icon removes it, as the next line checks, so each case starts with an
        // empty taskbar.
        icon.reset();
        EXPECT_TRUE(win::GetTrayIcons().empty());
    }
}

TEST_F(TrayIconTest, AReAddedIconIsNotAddedAgainByAWorkAreaChange)
{
    Make();
    tray.available = false;
    ASSERT_FALSE(icon->ShowIcon());
    // A failed add leaves the icon marked for adding again.
    EXPECT_TRUE(icon->ReAdd());
    // The work area changes while there is still no taskbar: nothing changes.
    icon->SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_TRUE(icon->ReAdd());
    tray.available = true;
    RestartTaskbar();
    ASSERT_TRUE(Held().hwnd);
    // The restart added the icon, which clears the mark.
    EXPECT_FALSE(icon->ReAdd());
    tray.calls.clear();
    icon->SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    // With the mark cleared, a work area change makes no call, so the icon is not added a second
    // time.
    EXPECT_TRUE(tray.calls.empty());
    EXPECT_FALSE(icon->IsHidden());
    // So hiding still works.
    EXPECT_TRUE(icon->HideIcon());
    EXPECT_TRUE(Held().hidden);
}

TEST_F(TrayIconTest, AWorkAreaChangeAddsAnIconWhoseAddFailed)
{
    Make();
    tray.available = false;
    ASSERT_FALSE(icon->ShowIcon());
    tray.available = true;
    // With the mark set and a taskbar back, a work area change alone adds the icon.
    icon->SendMessage(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_TRUE(Held().hwnd);
    EXPECT_FALSE(icon->IsHidden());
}

TEST_F(TrayIconTest, AnimationCyclesFramesAndStopRestores)
{
    Make();
    ASSERT_TRUE(icon->ShowIcon());
    const HICON normal = icon->GetIcon();
    const UINT ids[] = {IDR_MAINFRAME, IDR_MAINFRAME, IDR_MAINFRAME};
    // The third tip is empty, which keeps the tip of the frame before it.
    const CString tips[] = {"甲", "乙", ""};
    ASSERT_TRUE(icon->SetAnimationIcons(ids, 3, tips));
    ASSERT_EQ(icon->FrameCount(), 3u);
    // One frame per 500 units of the manual clock.
    icon->StartAnimation(500);
    struct Step {
        size_t frame;
        const char* tip;
    } steps[] = {{0, "甲"}, {1, "乙"}, {2, "乙"}, {0, "甲"}};
    for (const Step& s : steps) {
        clock::Advance(500);
        Pump();
        EXPECT_EQ(Held().icon, icon->Frame(s.frame)) << s.frame;
        EXPECT_EQ(Held().tip, s.tip) << s.frame;
    }
    // Stopping restores the tooltip from Create and a freshly loaded icon, unlike both the first
    // frame and the icon held before the animation.
    icon->StopAnimation();
    EXPECT_EQ(Held().tip, "Tavrin");
    EXPECT_TRUE(Held().icon);
    EXPECT_NE(Held().icon, icon->Frame(0));
    EXPECT_NE(Held().icon, normal); // loaded afresh
    // The timer is gone, so later ticks change nothing.
    clock::Advance(5000);
    Pump();
    EXPECT_EQ(Held().tip, "Tavrin");
}

TEST_F(TrayIconTest, AnimationFramesFailOnAMissingIcon)
{
    Make();
    const UINT ids[] = {IDR_MAINFRAME, 4711, IDR_MAINFRAME};
    // Resource 4711 does not exist, so loading fails at the second id; the frame loaded before it
    // stays, giving a count of 1.
    EXPECT_FALSE(icon->SetAnimationIcons(ids, 3, nullptr));
    EXPECT_EQ(icon->FrameCount(), 1u);
    // A count of 0 succeeds and clears every frame.
    EXPECT_TRUE(icon->SetAnimationIcons(ids, 0, nullptr));
    EXPECT_EQ(icon->FrameCount(), 0u);
    // No frames: a tick does nothing.
    icon->StartAnimation(100);
    clock::Advance(100);
    Pump();
}

TEST_F(TrayIconTest, DoubleClickSendsTheDefaultCommand)
{
    // By position, item 2 is the menu's third entry. A separator or submenu at the chosen position
    // sends no command, yet the owner still gets exactly one notification.
    struct Case {
        UINT item;
        BOOL byPos;
        std::vector<UINT> commands;
    } cases[] = {
        {ID_SHOW_MAIN_WINDOW, FALSE, {ID_SHOW_MAIN_WINDOW}},
        {2, TRUE, {ID_ADD_ACCOUNT}}, // the third item
        {1, TRUE, {}},               // a separator names no command
        {3, TRUE, {}},               // nor does a submenu
    };
    for (const Case& c : cases) {
        Make(IDR_TRAY_MENU, c.item, c.byPos);
        ASSERT_TRUE(icon->ShowIcon());
        owner.commands.clear();
        owner.notifications.clear();
        // Delivers a double click for this icon's id as the taskbar would.
        ASSERT_TRUE(win::NotifyTrayIcon(icon->GetSafeHwnd(), IDR_TRAY_MENU, WM_LBUTTONDBLCLK));
        Pump();
        EXPECT_EQ(owner.commands, c.commands) << c.item;
        ASSERT_EQ(owner.notifications.size(), 1u);
        EXPECT_EQ(owner.notifications[0].first, static_cast<WPARAM>(IDR_TRAY_MENU));
        EXPECT_EQ(owner.notifications[0].second, static_cast<LPARAM>(WM_LBUTTONDBLCLK));
    }
}

TEST_F(TrayIconTest, NotificationsTheOwnerHandlesOrOfOtherIconsStopThere)
{
    Make();
    owner.answer = 1;
    // A non-zero answer from the owner stops the default command.
    EXPECT_EQ(icon->OnTrayNotification(IDR_TRAY_MENU, WM_LBUTTONDBLCLK), 1);
    EXPECT_TRUE(owner.commands.empty());
    owner.answer = 0;
    // A notification for another id returns 0 without reaching the owner, as the unchanged count
    // shows.
    EXPECT_EQ(icon->OnTrayNotification(IDR_TRAY_MENU + 1, WM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(owner.notifications.size(), 1u);
    // A mouse move for its own id returns 1 and sends no command.
    EXPECT_EQ(icon->OnTrayNotification(IDR_TRAY_MENU, WM_MOUSEMOVE), 1);
}

TEST_F(TrayIconTest, RightClickShowsTheMenuWithItsDefaultAndFocusesTheIcon)
{
    Make(IDR_TRAY_MENU, ID_SHOW_MAIN_WINDOW, FALSE);
    ASSERT_TRUE(icon->ShowIcon());
    EXPECT_FALSE(Held().focused);
    // Down twice and Enter choose the third item; the menu runs its own loop.
    for (UINT key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
        win::InjectKey(key, true);
        win::InjectKey(key, false);
    }
    EXPECT_EQ(icon->OnTrayNotification(IDR_TRAY_MENU, WM_RBUTTONUP), 1);
    Pump();
    // The menu opened with the default item given to Create.
    EXPECT_EQ(owner.menuDefault, static_cast<UINT>(ID_SHOW_MAIN_WINDOW));
    EXPECT_EQ(owner.commands, std::vector<UINT>{ID_ADD_ACCOUNT});
    // Showing the menu gives the icon the focus in the taskbar model.
    EXPECT_TRUE(Held().focused);
    // Without its menu the icon shows none.
    Make(4711, 0, FALSE);
    // Menu 4711 cannot be loaded, so no menu appears and 0 is returned.
    EXPECT_EQ(icon->OnTrayNotification(4711, WM_CONTEXTMENU), 0);
}

TEST_F(TrayIconTest, MinimizeToTrayAndBackWithAndWithoutAnimation)
{
    Make();
    for (UINT animate : {0u, 1u}) {
        SCOPED_TRACE(animate);
        ANIMATIONINFO info{sizeof(ANIMATIONINFO), static_cast<int>(animate)};
        // Runs once with window animation off and once with it on; both must end the same way.
        SystemParametersInfoA(SPI_SETANIMATION, sizeof info, &info, 0);
        HWND frame = owner.GetSafeHwnd();
        // Minimised first, as the frame is when it goes into the tray.
        ShowWindow(frame, SW_MINIMIZE);
        icon->MinimizeToTray(frame);
        EXPECT_FALSE(IsWindowVisible(frame));
        // Reparented away from the desktop so the window drops off the taskbar.
        EXPECT_NE(GetAncestor(frame, GA_PARENT), GetDesktopWindow()); // parked off the taskbar
        icon->RestoreFromTray(frame);
        EXPECT_TRUE(IsWindowVisible(frame));
        EXPECT_FALSE(IsIconic(frame)) << "back un-minimised";
        EXPECT_EQ(GetAncestor(frame, GA_PARENT), GetDesktopWindow());
        // Restoring also activates the window.
        EXPECT_EQ(GetActiveWindow(), frame);
    }
}

TEST_F(TrayIconTest, NotificationAreaByTaskbarEdge)
{
    // In these cases a horizontal bar gives an area at its right end and a vertical bar one near
    // its bottom, spanning the bar's full thickness.
    struct Case {
        UINT edge;
        RECT bar;
        RECT expected;
    } cases[] = {
        {ABE_BOTTOM, {0, 738, 1024, 768}, {924, 738, 1008, 768}},
        {ABE_TOP, {0, 0, 1024, 30}, {924, 0, 1008, 30}},
        {ABE_LEFT, {0, 0, 60, 768}, {0, 668, 60, 752}},
        {ABE_RIGHT, {964, 0, 1024, 768}, {964, 668, 1024, 752}},
    };
    for (const Case& c : cases) {
        win::SetTaskbarRect(c.edge, c.bar);
        CRect r;
        ASSERT_TRUE(CXTTrayIconWnd::GetTrayWindowRect(r));
        EXPECT_EQ(r, CRect(c.expected)) << c.edge;
    }
    // No panel: the corner of the work area.
    win::SetTaskbarRect(ABE_BOTTOM, RECT{});
    win::SetWorkArea(RECT{0, 0, 800, 570});
    CRect r;
    ASSERT_TRUE(CXTTrayIconWnd::GetTrayWindowRect(r));
    // Without a panel the area is a 150 by 30 block in the work area's bottom-right corner: 800 -
    // 150 = 650 and 570 - 30 = 540.
    EXPECT_EQ(r, CRect(650, 540, 800, 570));
}

// The taskbar goes away while the window is hidden behind the icon: the
// window comes back minimised; when a taskbar returns it goes behind the icon
// again if still minimised, and a window restored meanwhile keeps the icon
// out of sight.
TEST_F(TrayIconTest, WhenTheTaskbarGoesTheHiddenWindowComesBackAndReturnsWithIt)
{
    Make();
    HWND frame = owner.GetSafeHwnd();
    // Runs once with the window left minimised and once with it restored while there is no
    // taskbar.
    for (bool restoredMeanwhile : {false, true}) {
        SCOPED_TRACE(restoredMeanwhile);
        ShowWindow(frame, SW_MINIMIZE);
        ASSERT_TRUE(icon->ShowIcon());
        icon->MinimizeToTray(frame);
        ASSERT_FALSE(IsWindowVisible(frame));

        tray.available = false;
        // Losing the taskbar arrives through the message pump, and the window must reappear
        // minimised on the desktop.
        win::TaskbarGone();
        Pump();
        EXPECT_TRUE(IsWindowVisible(frame)) << "not left without a way back";
        EXPECT_TRUE(IsIconic(frame));
        EXPECT_EQ(GetAncestor(frame, GA_PARENT), GetDesktopWindow());
        EXPECT_EQ(Held().hwnd, nullptr) << "the icon went with the taskbar";
        EXPECT_FALSE(icon->ShowIcon()) << "no taskbar to show it in";

        if (restoredMeanwhile)
            ShowWindow(frame, SW_RESTORE);
        tray.available = true;
        // When a taskbar returns the icon is added again. The window goes back behind it only if
        // still minimised; otherwise the icon is added hidden.
        win::TaskbarCreated();
        Pump();
        EXPECT_EQ(IsWindowVisible(frame), restoredMeanwhile ? TRUE : FALSE);
        EXPECT_EQ(Held().hwnd, icon->GetSafeHwnd());
        EXPECT_EQ(Held().hidden, restoredMeanwhile) << "the icon shows only with the window behind it";
        // Returns the window and icon to the starting state for the next pass.
        icon->RestoreFromTray(frame);
        icon->HideIcon();
    }
    // A window shown from the tray before the taskbar went stays as it is.
    tray.available = false;
    win::TaskbarGone();
    Pump();
    EXPECT_TRUE(IsWindowVisible(frame));
    EXPECT_FALSE(IsIconic(frame));
}
