/*
 * Exercises the command-bar services through their public calls: accelerator texts and the choice
 * among a command's accelerators, string lookup across the toolkit and application modules, icon
 * ownership, the sound manager's worker thread, context-menu tracking and the transparent bitmap.
 * The sound tests install a LatchedPlayer as the process-wide player through SetSoundPlayer, so
 * each clears it before the player leaves scope. The resource test swaps both global resource
 * handles and restores them at its end. Every check there is an EXPECT, so a failure still reaches
 * the restore.
 */
#include "toolkit/commandbars/services/XTPShortcutManager.h"

#include "tests/toolkit/ToolkitTestSupport.h"
#include "toolkit/commandbars/services/XTPIconHolder.h"
#include "toolkit/commandbars/services/XTPResourceManager.h"
#include "toolkit/commandbars/services/XTPSoundManager.h"
#include "toolkit/commandbars/bars/XTPTrackContextMenu.h"
#include "toolkit/commandbars/services/XTPTransparentBitmap.h"
#include "toolkit/controls/common/XTGlobalData.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/Resource.h"
#include "platform/win/Input.h"
#include "platform/win/PopupMenu.h"
#include "platform/win/Sound.h"
#include "platform/base/Clock.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using tavrin::test::TestResourceModule;

namespace {

// Adds nothing to ToolkitTest and only gives these tests a shared suite name.
class CommandBarServicesTest : public tavrin::test::ToolkitTest {};

// Follows the field order of the Win32 ACCEL structure, so the tables below read as flags, key,
// command id.
ACCEL Accel(BYTE fVirt, WORD key, WORD cmd)
{
    return ACCEL{fVirt, key, cmd};
}

// An icon of one colour; the caller destroys it.
HICON MakeIcon(COLORREF clr)
{
    // Taking the screen DC gives a colour bitmap; one made from the fresh memory DC would be
    // monochrome.
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, colour);
    HBRUSH brush = CreateSolidBrush(clr);
    RECT rc{0, 0, 4, 4};
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    // The bitmap is deselected before the DC is deleted, so it is free to go into the icon.
    SelectObject(dc, old);
    DeleteDC(dc);
    // CreateIconIndirect requires a 1-bit mask of the same 4 x 4 size even for a colour icon.
    HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps into the icon, so the local ones are deleted here.
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

// GetIconInfo fails on a destroyed handle. On success it hands back copies of the icon's bitmaps,
// which must be deleted to avoid leaking them.
bool IconAlive(HICON icon)
{
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return false;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
}

} // namespace

// Format returns the text and writes a rank through its pointer. The expected ranks are 4 with no
// modifier, 3 with Ctrl (even alongside Shift), 2 with Alt and 1 with Shift alone.
TEST_F(CommandBarServicesTest, AcceleratorTexts)
{
    struct Case {
        ACCEL accel;
        const char* text;
        int priority;
    };
    const Case cases[] = {
        {Accel(FVIRTKEY | FCONTROL | FSHIFT, 'N', 1), "Ctrl+Shift+N", 3},
        {Accel(FVIRTKEY, VK_F5, 1), "F5", 4},
        {Accel(FVIRTKEY | FALT, VK_F4, 1), "Alt+F4", 2},
        {Accel(FVIRTKEY | FSHIFT, VK_DELETE, 1), "Shift+Delete", 1},
        {Accel(FVIRTKEY | FCONTROL, 0, 1), "Ctrl", 3},        // no key: no trailing plus
        {Accel(FVIRTKEY | FCONTROL, 3, 1), "Ctrl+Break", 3},  // key 3 names the modifiers itself
        {Accel(0, 'a', 1), "a", 4},                           // a character
        {Accel(FCONTROL, 27, 1), "Ctrl+", 3},                 // Esc as a character writes nothing
        {Accel(FVIRTKEY, 0xFA, 1), "Play", 4},                // no layout name: from the table
    };
    // Each message carries the expected text, so a failure names its row.
    for (const Case& c : cases) {
        int priority = 0;
        CString text = XTPShortcutManager()->Format(&c.accel, &priority);
        EXPECT_STREQ(text, c.text) << c.text;
        EXPECT_EQ(priority, c.priority) << c.text;
    }
}

// Command 100 has Ctrl+R (rank 3) and F5 (rank 4), so the higher rank wins when nothing is shown
// yet.
TEST_F(CommandBarServicesTest, BestAcceleratorOfACommand)
{
    ACCEL table[] = {
        Accel(FVIRTKEY | FCONTROL, 'R', 100),
        Accel(FVIRTKEY, VK_F5, 100),
        Accel(FVIRTKEY | FSHIFT, 'X', 200),
    };
    HACCEL accel = CreateAcceleratorTable(table, 3);
    ASSERT_NE(accel, nullptr);
    CXTPShortcutManager* manager = XTPShortcutManager();

    CString shown;
    EXPECT_TRUE(manager->FindAccelerator(accel, 100, shown));
    EXPECT_STREQ(shown, "F5") << "priority 4 over 3";

    // A text that already matches one of the command's accelerators is kept, even though F5 ranks
    // higher.
    shown = "Ctrl+R";
    EXPECT_TRUE(manager->FindAccelerator(accel, 100, shown));
    EXPECT_STREQ(shown, "Ctrl+R") << "a text of the command already shown stays";

    // Command 300 has no entry, so the call fails and also empties the previous text.
    shown = "Ctrl+Q";
    EXPECT_FALSE(manager->FindAccelerator(accel, 300, shown));
    EXPECT_STREQ(shown, "") << "no accelerator clears the text";

    shown.Empty();
    // A null table fails before any lookup.
    EXPECT_FALSE(manager->FindAccelerator(nullptr, 100, shown));
    DestroyAcceleratorTable(accel);
}

// FindDefaultAccelerator reads the frame's m_hAccelTable. It fails while that is null, and with a
// null frame the test has no window to fall back on.
TEST_F(CommandBarServicesTest, FrameDefaultAccelerators)
{
    ACCEL table[] = {Accel(FVIRTKEY | FCONTROL, 'R', 100), Accel(FVIRTKEY, VK_F5, 100)};
    CFrameWnd frame;
    CString shown;
    EXPECT_FALSE(XTPShortcutManager()->FindDefaultAccelerator(100, shown, &frame)) << "no table";
    frame.m_hAccelTable = CreateAcceleratorTable(table, 2); // the frame destroys it
    EXPECT_TRUE(XTPShortcutManager()->FindDefaultAccelerator(100, shown, &frame));
    EXPECT_STREQ(shown, "F5");
    EXPECT_FALSE(XTPShortcutManager()->FindDefaultAccelerator(100, shown, nullptr)) << "no main window";
}

TEST_F(CommandBarServicesTest, MnemonicUpperCase)
{
    // Letters are upper-cased and other characters come back unchanged.
    EXPECT_EQ(CXTPShortcutManager::ToUpper('f'), 'F');
    EXPECT_EQ(CXTPShortcutManager::ToUpper('&'), '&');
}

// The toolkit module is asked first and the application module second. Ids id + 16 and id + 32 lie
// in other 16-string blocks than id, so each lookup reads a block of its own.
TEST_F(CommandBarServicesTest, ToolkitStringsWinOverTheApplications)
{
    const UINT id = 9990;
    TestResourceModule toolkit, application;
    toolkit.AddString(id, "toolkit");
    application.AddString(id, "application");
    application.AddString(id + 16, "application only");
    // Both handles are saved so the process-wide state is restored for later tests.
    HMODULE oldToolkit = XTGetResourceHandle();
    HINSTANCE oldApp = AfxGetResourceHandle();
    XTSetResourceHandle(toolkit.Module());
    AfxSetResourceHandle(application.Module());

    CString text;
    EXPECT_TRUE(XTPGetResourceManager()->LoadString(&text, id));
    EXPECT_STREQ(text, "toolkit");
    EXPECT_TRUE(XTPGetResourceManager()->LoadString(&text, id + 16));
    EXPECT_STREQ(text, "application only");
    // A string absent from both modules fails.
    EXPECT_FALSE(XTPGetResourceManager()->LoadString(&text, id + 32));
    // A miss leaves the manager marked valid.
    EXPECT_TRUE(XTPGetResourceManager()->m_bValid);

    XTSetResourceHandle(oldToolkit);
    AfxSetResourceHandle(oldApp);
}

// Menu 9014 and bitmap 9407 are expected among the resources the fixture provides. 9999 is in
// none, so the menu load fails and the dialog lookup returns null.
TEST_F(CommandBarServicesTest, ToolkitMenusAndBitmapsFromItsModule)
{
    CMenu menu;
    EXPECT_TRUE(XTPGetResourceManager()->LoadMenu(&menu, 9014));
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
    CBitmap bitmap;
    EXPECT_TRUE(XTPGetResourceManager()->LoadBitmap(&bitmap, 9407));
    CMenu missing;
    EXPECT_FALSE(XTPGetResourceManager()->LoadMenu(&missing, 9999));
    EXPECT_EQ(XTPGetResourceManager()->LoadDialogTemplate(MAKEINTRESOURCEA(9999)), nullptr);
}

// The holder owns whatever icon it is given. Replacing it with a different icon destroys the old
// one, and its destructor destroys the last, so the test never calls DestroyIcon itself.
TEST_F(CommandBarServicesTest, IconHolderDestroysEachIconOnce)
{
    HICON first = MakeIcon(RGB(255, 0, 0));
    HICON second = MakeIcon(RGB(0, 0, 255));
    {
        CXTPIconHolder holder;
        // A fresh holder holds no icon.
        EXPECT_EQ(static_cast<HICON>(holder), nullptr);
        holder = first;
        holder = first; // the same icon again stays alive
        EXPECT_TRUE(IconAlive(first));
        holder = second;
        // Taking the second icon destroyed the first.
        EXPECT_FALSE(IconAlive(first));
        EXPECT_TRUE(IconAlive(second));
        EXPECT_EQ(static_cast<HICON>(holder), second);
    }
    // Leaving the scope destroyed the icon still held.
    EXPECT_FALSE(IconAlive(second));
}

namespace {

// Records what is played; a play can be held until the test lets it go.
class LatchedPlayer : public tavrin::win::SoundPlayer {
public:
    // Runs on the manager's sound thread. It records the request and wakes WaitForPlays before
    // blocking, so the test can see a play that is still held. The wait releases the mutex, so
    // Hold can get in.
    bool Play(const tavrin::win::SoundRequest& request) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_played.push_back(request.kind == tavrin::win::SoundRequest::Kind::Stop ? "stop" : request.name);
        ++m_plays;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_hold; });
        return true;
    }
    // Clearing the hold wakes a Play that is blocked.
    void Hold(bool hold)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = hold;
        m_changed.notify_all();
    }
    // Returns once at least count plays have been recorded, held or not.
    void WaitForPlays(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_plays >= count; });
    }
    // Returns a copy taken under the lock, so the sound thread can keep appending.
    std::vector<std::string> Played()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_played;
    }

private:
    // Guards every field below.
    std::mutex m_mutex;
    // Shared by both waits, so each change notifies all waiters.
    std::condition_variable m_changed;
    std::vector<std::string> m_played;
    int m_plays = 0;
    bool m_hold = false;
};

} // namespace

// The thread starts lazily with the first sound and ends with StopThread, which also sends a stop
// request.
TEST_F(CommandBarServicesTest, MenuSoundsPlayOnTheirThread)
{
    LatchedPlayer player;
    tavrin::win::SetSoundPlayer(&player);
    {
        CXTPSoundManager sounds;
        EXPECT_FALSE(sounds.IsThreadRunning());
        sounds.PlaySystemSound(xtpSoundMenuCommand);
        EXPECT_TRUE(sounds.IsThreadRunning());
        // Waiting for each play keeps the next request from overtaking it.
        player.WaitForPlays(1);
        sounds.PlaySystemSound(xtpSoundMenuPopup);
        player.WaitForPlays(2);
        sounds.StopThread();
        EXPECT_FALSE(sounds.IsThreadRunning());
        sounds.StopThread(); // twice is harmless
    }
    // Aliases by SND_ALIAS | SND_NOWAIT | SND_NODEFAULT, synchronous; the purge at the end.
    EXPECT_EQ(player.Played(), (std::vector<std::string>{"menu-click", "menu-popup", "stop"}));
    // Clears the global before the player on the stack is destroyed.
    tavrin::win::SetSoundPlayer(nullptr);
}

// While Play is held inside the sound thread, StopThread must not return. It is therefore called
// from a second thread, and the main thread releases the hold.
TEST_F(CommandBarServicesTest, StopWaitsForTheSoundBeingPlayed)
{
    LatchedPlayer player;
    tavrin::win::SetSoundPlayer(&player);
    CXTPSoundManager sounds;
    player.Hold(true);
    sounds.PlaySystemSound(xtpSoundMenuPopup);
    player.WaitForPlays(1);
    // On the test thread this call would block, because the held Play would never be released.
    std::thread stopper([&] { sounds.StopThread(); });
    player.Hold(false);
    stopper.join();
    // The thread ended before StopThread returned: its purge is recorded.
    EXPECT_EQ(player.Played(), (std::vector<std::string>{"menu-popup", "stop"}));
    EXPECT_FALSE(sounds.IsThreadRunning());
    tavrin::win::SetSoundPlayer(nullptr);
}

// The thread is woken by requests, not by a timer: with the clock held
// still (as a test holds it) the stop still ends it.
TEST_F(CommandBarServicesTest, StopEndsTheThreadWhileTheClockStandsStill)
{
    LatchedPlayer player;
    tavrin::win::SetSoundPlayer(&player);
    {
        // The frozen clock also covers the manager's destructor, since the manager is declared
        // inside the same scope.
        tavrin::clock::ManualScope still(1000000);
        CXTPSoundManager sounds;
        sounds.PlaySystemSound(xtpSoundMenuCommand);
        player.WaitForPlays(1);
        sounds.PlaySystemSound(xtpSoundMenuPopup);
        player.WaitForPlays(2);
        sounds.StopThread();
        EXPECT_FALSE(sounds.IsThreadRunning());
    }
    EXPECT_EQ(player.Played(), (std::vector<std::string>{"menu-click", "menu-popup", "stop"}));
    tavrin::win::SetSoundPlayer(nullptr);
}

// No player is installed because nothing may be played, and the thread must stay unstarted.
TEST_F(CommandBarServicesTest, DisabledSoundsStartNoThread)
{
    CXTPSoundManager sounds;
    sounds.EnableSystemSounds(FALSE);
    sounds.PlaySystemSound(xtpSoundMenuCommand);
    EXPECT_FALSE(sounds.IsThreadRunning());
}

TEST_F(CommandBarServicesTest, ContextMenuWithoutAPaintManagerTracksThePlainMenu)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "TavrinContextOwner";
    // The return value is ignored: a class already registered by an earlier run still serves the
    // window below.
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, "TavrinContextOwner", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner);
    // The menu's loop takes the injected keys from this thread's queue, with the owner holding the
    // focus.
    SetFocus(owner);
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 9158, "Up");
    menu.AppendMenu(MF_STRING, 9159, "Down");
    // Keys waiting in the queue choose the second item.
    for (UINT key : {VK_DOWN, VK_DOWN, VK_RETURN}) {
        tavrin::win::InjectKey(key, true);
        tavrin::win::InjectKey(key, false);
    }
    CWnd* pOwner = CWnd::FromHandle(owner);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND.
    EXPECT_EQ(XTPTrackContextMenu(&menu, TPM_RETURNCMD | TPM_NONOTIFY, 120, 120, pOwner), 9159);
    // A null menu tracks nothing and yields 0.
    EXPECT_EQ(XTPTrackContextMenu(nullptr, TPM_RETURNCMD, 10, 10, pOwner), 0);
    DestroyWindow(owner);
}

TEST_F(CommandBarServicesTest, TransparentBitmapLeavesItsBitmapAlone)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SetPixel(dc, 0, 0, RGB(255, 0, 255));
    // Deselected so the wrapper below can use the bitmap.
    SelectObject(dc, old);
    DeleteDC(dc);
    {
        CXTPTransparentBitmap transparent(bitmap);
        // The colour set at pixel (0, 0) is the one reported as transparent.
        EXPECT_EQ(transparent.GetTransparentColor(), RGB(255, 0, 255));
        HICON icon = transparent.ConvertToIcon();
        EXPECT_NE(icon, nullptr);
        DestroyIcon(icon);
    }
    BITMAP bm{};
    EXPECT_NE(GetObject(bitmap, sizeof bm, &bm), 0) << "not owned";
    DeleteObject(bitmap);
    // A null bitmap converts to no icon.
    EXPECT_EQ(CXTPTransparentBitmap(nullptr).ConvertToIcon(), nullptr);
}
