/*
 * Exercises the tray-icon layer behind Shell_NotifyIconA and SHAppBarMessage through a fixture
 * that gives each test an empty icon list, an available tray and one window bound to a Recorder.
 * Record builds the same icon (window hwnd, id 128) for every call unless a test edits the copy,
 * so add, modify, focus and delete all find one entry. Drain empties the thread's queue, so a test
 * drains before an action and then counts exactly what that action posted or broadcast. The icon
 * list, tray availability and taskbar rect are process-wide, so SetUp and TearDown both put them
 * back.
 */
#include "TestWindow.h"

#include "platform/win/ShellTray.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tavrin::test;
using namespace tavrin::win;

namespace {

// The callback message every recorded icon asks for; a click on the icon must come back to the
// window as this message.
constexpr UINT kCallback = 0xDD8;

struct TrayTest : ::testing::Test {
    Recorder recorder;
    HWND hwnd = nullptr;

    void SetUp() override
    {
        // The icon list is global, so icons from an earlier test are cleared before this one adds
        // its own, and the tray is made available so NIM_ADD can succeed.
        ClearTrayIcons();
        SetTrayAvailable(true);
        hwnd = CreateRecorderWindow(&recorder);
        ASSERT_TRUE(hwnd);
    }
    void TearDown() override
    {
        DestroyWindow(hwnd);
        ClearTrayIcons();
        SetTrayAvailable(true);
        // An empty rect puts the taskbar back to the state TaskbarPosition expects first, where
        // ABM_GETTASKBARPOS finds no panel.
        SetTaskbarRect(ABE_BOTTOM, RECT{});
    }

    // Each call returns a fresh record with only the named flags set; the icon handle 0x10 is
    // never drawn, only compared, so a modify that must not touch the icon can be checked against
    // it.
    NOTIFYICONDATAA Record(UINT flags)
    {
        NOTIFYICONDATAA data{};
        data.cbSize = sizeof data;
        data.hWnd = hwnd;
        data.uID = 128;
        data.uFlags = flags;
        data.uCallbackMessage = kCallback;
        data.hIcon = reinterpret_cast<HICON>(0x10);
        std::strcpy(data.szTip, "Tavrin");
        return data;
    }

    std::vector<MSG> Drain()
    {
        std::vector<MSG> out;
        MSG msg;
        // A null window takes messages for every window of the thread, so broadcasts are counted
        // as well as posted callbacks.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            out.push_back(msg);
        return out;
    }
};

} // namespace

TEST_F(TrayTest, AddModifyHideDelete)
{
    NOTIFYICONDATAA data = Record(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    // A second add with the same window and id fails and leaves the list at one entry.
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data)) << "the same icon twice";
    ASSERT_EQ(GetTrayIcons().size(), 1u);
    EXPECT_EQ(GetTrayIcons()[0].tip, "Tavrin");
    EXPECT_FALSE(GetTrayIcons()[0].hidden);

    // Only the fields the flags name change.
    NOTIFYICONDATAA tip = Record(NIF_TIP);
    // Only NIF_TIP is set, so the new tip is taken while the new icon handle set next is ignored,
    // which the check on 0x10 proves.
    std::strcpy(tip.szTip, "新留言");
    tip.hIcon = reinterpret_cast<HICON>(0x20);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &tip));
    EXPECT_EQ(GetTrayIcons()[0].tip, "新留言");
    EXPECT_EQ(GetTrayIcons()[0].icon, reinterpret_cast<HICON>(0x10));

    NOTIFYICONDATAA hide = Record(NIF_STATE);
    // dwStateMask picks which state bits dwState sets: with the mask NIS_HIDDEN, dwState
    // NIS_HIDDEN hides the icon and dwState 0 shows it again.
    hide.dwState = hide.dwStateMask = NIS_HIDDEN;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &hide));
    EXPECT_TRUE(GetTrayIcons()[0].hidden);
    hide.dwState = 0;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &hide));
    EXPECT_FALSE(GetTrayIcons()[0].hidden);

    ASSERT_TRUE(Shell_NotifyIconA(NIM_SETFOCUS, &data));
    EXPECT_TRUE(GetTrayIcons()[0].focused);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    EXPECT_TRUE(GetTrayIcons().empty());
    // Once deleted, no entry matches the window and id, so each of these operations fails.
    for (DWORD m : {NIM_MODIFY, NIM_DELETE, NIM_SETFOCUS})
        EXPECT_FALSE(Shell_NotifyIconA(m, &data)) << m;
}

TEST_F(TrayTest, WithoutATrayAddingFails)
{
    SetTrayAvailable(false);
    EXPECT_FALSE(IsTrayAvailable());
    NOTIFYICONDATAA data = Record(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &data));
    EXPECT_TRUE(GetTrayIcons().empty());
}

// The area went away after the icon was added: showing the kept icon again
// fails instead of reporting a change nobody sees; deleting it still works.
TEST_F(TrayTest, WhenTheTrayGoesAwayChangingTheIconFails)
{
    NOTIFYICONDATAA data = Record(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    SetTrayAvailable(false);
    NOTIFYICONDATAA show = Record(NIF_STATE);
    show.dwState = 0;
    show.dwStateMask = NIS_HIDDEN;
    // With the tray gone a modify that would show the kept icon fails, while the delete that
    // follows still succeeds and empties the list.
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &show));
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    EXPECT_TRUE(GetTrayIcons().empty());
}

TEST_F(TrayTest, MouseOnTheIconPostsTheCallback)
{
    NOTIFYICONDATAA data = Record(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    // Drained first so the count below holds only what NotifyTrayIcon posts.
    Drain();
    // NotifyTrayIcon acts as a mouse event on the icon (window, id): it posts the icon's callback
    // with wParam the id and lParam the mouse message; id 129 has no icon, posts nothing and
    // returns false, which is why exactly one message is queued.
    ASSERT_TRUE(NotifyTrayIcon(hwnd, 128, WM_LBUTTONDBLCLK));
    EXPECT_FALSE(NotifyTrayIcon(hwnd, 129, WM_LBUTTONDBLCLK));
    auto msgs = Drain();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].hwnd, hwnd);
    EXPECT_EQ(msgs[0].message, kCallback);
    EXPECT_EQ(msgs[0].wParam, 128u);
    EXPECT_EQ(msgs[0].lParam, WM_LBUTTONDBLCLK);

    // A hidden icon cannot be clicked.
    NOTIFYICONDATAA hide = Record(NIF_STATE);
    hide.dwState = hide.dwStateMask = NIS_HIDDEN;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &hide));
    EXPECT_FALSE(NotifyTrayIcon(hwnd, 128, WM_RBUTTONUP));
}

TEST_F(TrayTest, TaskbarCreatedIsBroadcastAndIconsStay)
{
    NOTIFYICONDATAA data = Record(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    Drain();
    // TaskbarCreated broadcasts the registered "TaskbarCreated" message and leaves the added icon
    // in the list.
    TaskbarCreated();
    auto msgs = Drain();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, RegisterWindowMessageA("TaskbarCreated"));
    EXPECT_EQ(GetTrayIcons().size(), 1u);
}

// The area went away: its icons went with it, so a click can reach none,
// and every window hears of it.
TEST_F(TrayTest, TaskbarGoneIsBroadcastAndTheIconsGoWithIt)
{
    NOTIFYICONDATAA data = Record(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    Drain();
    SetTrayAvailable(false);
    // The tray is made unavailable before TaskbarGone, which drops every icon and broadcasts its
    // own registered message.
    TaskbarGone();
    auto msgs = Drain();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].message, RegisterWindowMessageA("TaskbarGone"));
    EXPECT_TRUE(GetTrayIcons().empty());
    EXPECT_FALSE(NotifyTrayIcon(hwnd, 128, WM_RBUTTONUP));
    // A tray that comes back holds none of them until they are added again.
    SetTrayAvailable(true);
    TaskbarCreated();
    Drain();
    EXPECT_TRUE(GetTrayIcons().empty());
    // The add succeeds only because the earlier entry is gone; a kept entry would make a second
    // add fail.
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
}

TEST_F(TrayTest, TaskbarPosition)
{
    APPBARDATA abd{};
    abd.cbSize = sizeof abd;
    EXPECT_FALSE(SHAppBarMessage(ABM_GETTASKBARPOS, &abd)) << "no panel";
    SetTaskbarRect(ABE_BOTTOM, RECT{0, 738, 1024, 768});
    ASSERT_TRUE(SHAppBarMessage(ABM_GETTASKBARPOS, &abd));
    EXPECT_EQ(abd.uEdge, static_cast<UINT>(ABE_BOTTOM));
    EXPECT_EQ(abd.rc.top, 738);
    // Message 0 is not answered even though a panel is now set.
    EXPECT_FALSE(SHAppBarMessage(0, &abd));
}
