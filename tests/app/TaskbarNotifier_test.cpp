// The new-information popup on the manual clock: where it slides out for
// each taskbar edge and stacking index, its states and their timing, the
// hover colours, the two kinds of click, and a popup without a skin.
#include "app/TaskbarNotifier.h"

#include "platform/base/Clock.h"
#include "platform/mfc/Resource.h"
#include "platform/mfc/WinApp.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/SystemProfile.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavrin;

namespace {

// The popup's parent: records the WM_SHOW_ITEM it receives.
class CRecorder : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOW_ITEM)
            shown.emplace_back(wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<WPARAM, LPARAM>> shown;
};

class TaskbarNotifierTest : public ::testing::Test {
protected:
    clock::ManualScope m_clock{1000000};
    CWinApp m_app;
    CRecorder m_parent;

    void SetUp() override
    {
        AfxSetResourceHandle(::GetModuleHandle(nullptr));
        win::SetScreenSize(1280, 1024);
        ASSERT_TRUE(m_parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 10, 10, nullptr,
                                      nullptr));
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        Pump();
        win::ResetSystemProfile();
        AfxSetResourceHandle(nullptr);
    }
    static void Pump()
    {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    // One timer tick: the shortest timer is 10 ms.
    static void Tick()
    {
        clock::Advance(10);
        Pump();
    }
    // Ticks until the state is no longer `state`; their number.
    static int TicksWhile(CTaskbarNotifier& popup, int state, int limit = 1000)
    {
        int ticks = 0;
        while (popup.GetAnimState() == state && ticks < limit) {
            Tick();
            ++ticks;
        }
        return ticks;
    }
    // A popup as the frame makes it.
    void Make(CTaskbarNotifier& popup, int index)
    {
        ASSERT_TRUE(popup.Create(&m_parent));
        ASSERT_TRUE(popup.SetSkin(IDB_NOTIFIER_SKIN, -1, -1, -1));
        popup.SetTextFont("宋体", 90, 0, 0);
        popup.SetTextRect(CRect(10, 50, 160, 92));
        popup.m_nStackIndex = index;
    }
    static CRect WindowRect(CTaskbarNotifier& popup)
    {
        CRect rect;
        popup.GetWindowRect(&rect);
        return rect;
    }
};

// Out fully: the skin's rectangle against the taskbar's edge, each further
// index one popup further in; from its first tick it grows from that edge.
TEST_F(TaskbarNotifierTest, EachTaskbarEdgeAndStackingIndex)
{
    struct Case {
        const char* edge;
        RECT work;
        int index;
        int direction;
        CRect firstTick;
        CRect out;
        int ticks; // until fully out
    };
    const Case cases[] = {
        {"bottom", {0, 0, 1280, 994}, 0, CTaskbarNotifier::kUp, {1100, 992, 1280, 994}, {1100, 877, 1280, 994}, 60},
        {"bottom", {0, 0, 1280, 994}, 1, CTaskbarNotifier::kUp, {1100, 875, 1280, 877}, {1100, 760, 1280, 877}, 60},
        {"hiding", {0, 0, 1280, 1024}, 0, CTaskbarNotifier::kUp, {1100, 1022, 1280, 1024}, {1100, 907, 1280, 1024}, 60},
        {"right", {0, 0, 1250, 1024}, 0, CTaskbarNotifier::kLeft, {1248, 907, 1250, 1024}, {1070, 907, 1250, 1024}, 91},
        {"right", {0, 0, 1250, 1024}, 1, CTaskbarNotifier::kLeft, {1068, 907, 1070, 1024}, {890, 907, 1070, 1024}, 91},
        {"left", {30, 0, 1280, 1024}, 0, CTaskbarNotifier::kRight, {-148, 907, 32, 1024}, {30, 907, 210, 1024}, 91},
        {"left", {30, 0, 1280, 1024}, 1, CTaskbarNotifier::kRight, {32, 907, 212, 1024}, {210, 907, 390, 1024}, 91},
        {"top", {0, 30, 1280, 1024}, 0, CTaskbarNotifier::kDown, {1100, -85, 1280, 32}, {1100, 30, 1280, 147}, 60},
        {"top", {0, 30, 1280, 1024}, 1, CTaskbarNotifier::kDown, {1100, 32, 1280, 149}, {1100, 147, 1280, 264}, 60},
    };
    for (const Case& c : cases) {
        win::SetWorkArea(c.work);
        CTaskbarNotifier popup;
        Make(popup, c.index);
        popup.Show("text", 500, 5000, 500, 1);
        EXPECT_EQ(popup.GetDirection(), c.direction) << c.edge;
        EXPECT_TRUE(popup.IsWindowVisible()) << c.edge;
        Tick();
        EXPECT_EQ(WindowRect(popup), c.firstTick) << c.edge << " " << c.index;
        EXPECT_EQ(1 + TicksWhile(popup, CTaskbarNotifier::kAppearing), c.ticks) << c.edge;
        EXPECT_EQ(popup.GetAnimState(), CTaskbarNotifier::kShown) << c.edge;
        EXPECT_EQ(WindowRect(popup), c.out) << c.edge << " " << c.index;
        // And back behind the edge, hidden at size 0.
        clock::Advance(5000);
        Pump();
        EXPECT_EQ(TicksWhile(popup, CTaskbarNotifier::kShown) + TicksWhile(popup, CTaskbarNotifier::kDisappearing),
                  c.ticks)
            << c.edge;
        EXPECT_FALSE(popup.IsWindowVisible()) << c.edge;
        EXPECT_EQ(WindowRect(popup).Size(), CSize(0, 0)) << c.edge;
    }
}

// Many popups at once on small and large screens: every one inside the
// work area and none over another; where the edge is full the stack goes on
// in a further column (or row) beside the first.
TEST_F(TaskbarNotifierTest, AStackStaysInsideTheWorkAreaWithoutOverlapping)
{
    struct Case {
        const char* name;
        SIZE screen;
        RECT work;
        int count;
        int index;    // one popup whose place is given
        CRect placed; // where it stands fully out
    };
    const Case cases[] = {
        {"1024x600, panel at the bottom", {1024, 600}, {0, 0, 1024, 568}, 6, 4, {664, 451, 844, 568}},
        {"1024x600, panel at the top", {1024, 600}, {0, 32, 1024, 600}, 6, 5, {664, 149, 844, 266}},
        {"1024x600, panel on the right", {1024, 600}, {0, 0, 960, 600}, 7, 5, {780, 366, 960, 483}},
        {"1024x600, panel on the left", {1024, 600}, {64, 0, 1024, 600}, 7, 5, {64, 366, 244, 483}},
        {"1400x900, panel at the bottom", {1400, 900}, {0, 0, 1400, 864}, 9, 7, {1040, 747, 1220, 864}},
        {"a work area lower than two popups", {1280, 1024}, {0, 0, 1280, 200}, 3, 2, {740, 83, 920, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win::SetScreenSize(c.screen.cx, c.screen.cy);
        win::SetWorkArea(c.work);
        std::vector<std::unique_ptr<CTaskbarNotifier>> popups;
        for (int i = 0; i < c.count; ++i) {
            popups.push_back(std::make_unique<CTaskbarNotifier>());
            Make(*popups.back(), i);
            popups.back()->Show("text", 500, 5000, 500, 1);
        }
        TicksWhile(*popups.back(), CTaskbarNotifier::kAppearing);
        const CRect work(c.work);
        for (int i = 0; i < c.count; ++i) {
            ASSERT_EQ(popups[i]->GetAnimState(), CTaskbarNotifier::kShown) << i;
            const CRect out = WindowRect(*popups[i]);
            EXPECT_EQ(out.Size(), CSize(180, 117)) << i;
            CRect inside;
            inside.IntersectRect(out, work);
            EXPECT_EQ(inside, out) << "popup " << i << " leaves the work area";
            for (int j = 0; j < i; ++j) {
                CRect common;
                EXPECT_FALSE(common.IntersectRect(out, WindowRect(*popups[j]))) << i << " over " << j;
            }
        }
        EXPECT_EQ(WindowRect(*popups[c.index]), c.placed);
    }
}

// More popups than the work area holds: a further one comes out where the
// first did, and the first goes; the rest stay.
TEST_F(TaskbarNotifierTest, AStackFullerThanTheWorkAreaLetsTheEarlierPopupGo)
{
    win::SetScreenSize(400, 250);
    win::SetWorkArea({0, 0, 400, 250}); // two columns of two
    std::vector<std::unique_ptr<CTaskbarNotifier>> owned;
    std::vector<CTaskbarNotifier*> popups;
    for (int i = 0; i < 5; ++i) {
        owned.push_back(std::make_unique<CTaskbarNotifier>());
        Make(*owned.back(), i);
        popups.push_back(owned.back().get());
        popups.back()->Show("text", 500, 5000, 500, 1);
        CTaskbarNotifier::HideCovered(popups, popups.back());
        TicksWhile(*popups.back(), CTaskbarNotifier::kAppearing);
    }
    EXPECT_EQ(popups[0]->GetAnimState(), CTaskbarNotifier::kHidden);
    EXPECT_FALSE(popups[0]->IsWindowVisible());
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(popups[i]->GetAnimState(), CTaskbarNotifier::kShown) << i;
    EXPECT_EQ(WindowRect(*popups[4]), CRect(220, 133, 400, 250));
    EXPECT_EQ(WindowRect(*popups[3]), CRect(40, 16, 220, 133));
}

// The frame's times with the 180x117 skin at the bottom: 58 steps of 8 ms
// each way, 5 s shown.
TEST_F(TaskbarNotifierTest, TheStatesFollowTheTimesOnTheClock)
{
    win::SetWorkArea({0, 0, 1280, 994});
    CTaskbarNotifier popup;
    Make(popup, 0);
    EXPECT_EQ(popup.GetAnimState(), CTaskbarNotifier::kHidden);
    popup.Show("[高三(2)班]有3条新留言,1条新回复", 500, 5000, 500, 1);
    EXPECT_EQ(popup.GetAppearInterval(), 8u);
    EXPECT_EQ(popup.GetDisappearInterval(), 8u);
    EXPECT_EQ(popup.GetAnimState(), CTaskbarNotifier::kAppearing);
    EXPECT_EQ(TicksWhile(popup, CTaskbarNotifier::kAppearing), 60);
    EXPECT_EQ(popup.GetAnimState(), CTaskbarNotifier::kShown);
    clock::Advance(4990);
    Pump();
    EXPECT_EQ(popup.GetAnimState(), CTaskbarNotifier::kShown);
    EXPECT_EQ(WindowRect(popup), CRect(1100, 877, 1280, 994));
    clock::Advance(10);
    Pump();
    Tick();
    EXPECT_EQ(popup.GetAnimState(), CTaskbarNotifier::kDisappearing);
    EXPECT_EQ(WindowRect(popup), CRect(1100, 879, 1280, 994));
    EXPECT_EQ(TicksWhile(popup, CTaskbarNotifier::kDisappearing), 59);
    EXPECT_EQ(popup.GetAnimState(), CTaskbarNotifier::kHidden);
    // Nothing runs on once hidden.
    Tick();
    EXPECT_EQ(popup.GetAnimState(), CTaskbarNotifier::kHidden);
    // Shown again, it starts from the edge.
    popup.Show("again", 500, 5000, 500, 1);
    Tick();
    EXPECT_EQ(WindowRect(popup), CRect(1100, 992, 1280, 994));
}

TEST_F(TaskbarNotifierTest, HoverChangesTheTextColourAndLeavingRestoresIt)
{
    win::SetWorkArea({0, 0, 1280, 994});
    CTaskbarNotifier popup;
    Make(popup, 0);
    EXPECT_EQ(popup.GetCurrentTextColor(), RGB(133, 146, 181));
    popup.SetTextColor(RGB(31, 51, 107), RGB(0, 0, 200));
    popup.Show("text", 500, 5000, 500, 1);
    TicksWhile(popup, CTaskbarNotifier::kAppearing);
    EXPECT_EQ(popup.GetCurrentTextColor(), RGB(31, 51, 107));
    win::InjectMouseMove(1190, 940);
    Pump();
    Tick();
    EXPECT_TRUE(popup.IsHovering());
    EXPECT_EQ(popup.GetCurrentTextColor(), RGB(0, 0, 200));
    win::InjectMouseMove(500, 500);
    Pump();
    Tick();
    EXPECT_FALSE(popup.IsHovering());
    EXPECT_EQ(popup.GetCurrentTextColor(), RGB(31, 51, 107));
}

// The close box only closes; anywhere else, also while it still grows, the
// popup closes and asks its parent to show its class and tab.
TEST_F(TaskbarNotifierTest, ClicksInAndOutsideTheCloseBox)
{
    win::SetWorkArea({0, 0, 1280, 994});
    struct Case {
        const char* where;
        POINT at;
        int ticks; // of appearing before the click
        bool shows;
    };
    const Case cases[] = {
        {"close box, top left", {166, 11}, 100, false},
        {"close box, bottom right", {174, 19}, 100, false},
        {"right of the box", {175, 15}, 100, true},
        {"below the box", {170, 20}, 100, true},
        {"the text while growing", {60, 70}, 5, true},
    };
    auto* schoolClass = reinterpret_cast<CSchoolClass*>(0x1234);
    for (const Case& c : cases) {
        m_parent.shown.clear();
        CTaskbarNotifier popup;
        Make(popup, 0);
        popup.m_pClass = schoolClass;
        popup.m_nTab = 1;
        popup.Show("text", 500, 5000, 500, 1);
        for (int i = 0; i < c.ticks; ++i)
            Tick();
        popup.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
        Pump();
        EXPECT_EQ(popup.GetAnimState(), CTaskbarNotifier::kHidden) << c.where;
        EXPECT_FALSE(popup.IsWindowVisible()) << c.where;
        if (c.shows) {
            ASSERT_EQ(m_parent.shown.size(), 1u) << c.where;
            EXPECT_EQ(m_parent.shown[0].first, reinterpret_cast<WPARAM>(schoolClass));
            EXPECT_EQ(m_parent.shown[0].second, 1);
        } else {
            EXPECT_TRUE(m_parent.shown.empty()) << c.where;
        }
    }
}

// Without a skin the step count would be 0: the popup is not shown.
TEST_F(TaskbarNotifierTest, APopupWithoutASkinIsNotShown)
{
    CTaskbarNotifier popup;
    ASSERT_TRUE(popup.Create(&m_parent));
    EXPECT_FALSE(popup.SetSkin(9999, -1, -1, -1));
    EXPECT_EQ(popup.GetSkinSize(), CSize(0, 0));
    popup.Show("text", 500, 5000, 500, 1);
    EXPECT_EQ(popup.GetAnimState(), CTaskbarNotifier::kHidden);
    EXPECT_FALSE(popup.IsWindowVisible());
    Tick();
    EXPECT_EQ(popup.GetAnimState(), CTaskbarNotifier::kHidden);
}

} // namespace
