// A toolbar in the Office 2000 look on a real display: the desktop's pointer
// moves over a button, presses and releases it, and moves over a split
// button; at each step the screen shows what the window drew, with the
// expected frames.
#include "tests/support/DisplayPump.h"
#include "tests/support/SolidIcon.h"
#include "tests/toolkit/CommandBarTestSupport.h"

#include "platform/display/GtkPresenter.h"
#include "platform/gdi/Png.h"
#include "platform/win/WindowSurface.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/services/XTPImageManager.h"
#include "toolkit/commandbars/themes/XTPOffice2000Theme.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tavrin;
using tavrin::test::PumpUntil;

namespace {

using test::DisplayHost;
using test::HoverBar;

// Each test here needs a live X display: SetUp skips the test when DISPLAY is unset and then
// starts the GTK presenter that captures and drives the screen. The test itself creates m_host and
// sets m_pBar, which it also destroys and releases.
class Office2000Display : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        m_presenter = display::StartGtkPresenter();
        ASSERT_TRUE(m_presenter);
    }
    // The screen once it shows what the window drew over the bar.
    std::unique_ptr<Surface> Shot(const char* step)
    {
        // The bar's client rectangle is moved into host coordinates because both the screen
        // capture and the window's own surface are addressed in host pixels.
        CRect rc;
        m_pBar->GetClientRect(&rc);
        m_pBar->MapWindowPoints(&m_host, &rc);
        std::unique_ptr<Surface> shot;
        // Each round repaints the bar at once, flushes the presenter and captures again, until the
        // screen agrees with the window's surface or the 5000 limit passes; a missing capture or
        // surface counts as not yet equal.
        const bool same = PumpUntil([&] {
            m_pBar->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW);
            m_presenter->Flush();
            shot = m_presenter->CaptureWindow(m_host.m_hWnd);
            auto own = win::GetWindowSurface(m_host.m_hWnd);
            if (!shot || !own)
                return false;
            // Only the bar's rectangle is compared, and only the low 24 bits of each pixel, so a
            // difference in the top byte alone never blocks the match.
            for (int y = rc.top; y < rc.bottom; ++y)
                for (int x = rc.left; x < rc.right; ++x)
                    if ((shot->GetPixel(x, y) & 0xFFFFFF) != (own->GetPixel(x, y) & 0xFFFFFF))
                        return false;
            return true;
        }, 5000);
        // EXPECT rather than ASSERT, so a mismatch is reported with the step's name but the last
        // capture is still saved and returned; the result is null only when no capture came back.
        EXPECT_TRUE(same) << step << ": the screen shows what the window drew";
        if (shot)
            SavePng(*shot, (std::string("office2000-") + step + ".png").c_str());
        return shot;
    }
    // A pixel of the shot at a point of the bar.
    COLORREF At(const Surface& shot, int x, int y)
    {
        CPoint pt(x, y);
        m_pBar->MapWindowPoints(&m_host, &pt, 1);
        return ColorFromPixel(shot.GetPixel(pt.x, pt.y)) & 0xFFFFFF;
    }
    // Simulated pointer and button events are aimed at the host window, so points given on the bar
    // are mapped into host coordinates first.
    CPoint InHost(CPoint pt)
    {
        m_pBar->MapWindowPoints(&m_host, &pt, 1);
        return pt;
    }

    display::GtkPresenter* m_presenter = nullptr;
    DisplayHost m_host;
    HoverBar* m_pBar = nullptr;
};

} // namespace

TEST_F(Office2000Display, ButtonsMovedOverPressedAndReleased)
{
    // The expected frame colours come from the theme itself and not from fixed RGB values, so the
    // checks follow whatever palette it reports.
    CXTPOffice2000Theme* pTheme = static_cast<CXTPOffice2000Theme*>(CXTPPaintManager::SetTheme(xtpThemeOffice2000));
    ASSERT_TRUE(pTheme);
    const COLORREF face = pTheme->GetColor(COLOR_3DFACE), light = pTheme->GetColor(COLOR_BTNHIGHLIGHT),
                   shadow = pTheme->GetColor(COLOR_BTNSHADOW);

    // A visible 420 x 80 popup host at (60, 60) whose class brush is the button face;
    // COLOR_BTNFACE + 1 is the Win32 convention for passing a system colour as a brush.
    ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), "工具栏", WS_POPUP | WS_VISIBLE, 60, 60, 420, 80, nullptr,
                                nullptr));
    m_pBar = new HoverBar;
    auto* pImages = new CXTPImageManager;
    // Four solid icons under ids 10 to 13 give the first four controls distinct images; id 14 gets
    // none, so that control shows only its caption. The handles are kept so they can be destroyed
    // at the end.
    const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 150, 0), RGB(0, 0, 200), RGB(200, 120, 0)};
    std::vector<HICON> icons;
    for (int i = 0; i < 4; ++i) {
        icons.push_back(test::MakeSolidIcon(16, colours[i]));
        pImages->SetIcon(CXTPImageManagerIconHandle(icons.back()), 10 + i);
    }
    m_pBar->SetImageManager(pImages);
    ASSERT_TRUE(m_pBar->CreateIn(&m_host, CRect(10, 10, 400, 40)));
    CXTPControls* pControls = m_pBar->GetControls();
    // Control order sets the indices the test relies on: 0 is the plain button, 1 checked, 2
    // disabled, 3 the split button and 4 the captioned button that starts a new group.
    CXTPControl* pOpen = pControls->Add(xtpControlButton, 10);
    CXTPControl* pChecked = pControls->Add(xtpControlButton, 11);
    pChecked->SetChecked(1);
    CXTPControl* pDisabled = pControls->Add(xtpControlButton, 12);
    pDisabled->SetEnabled(FALSE);
    CXTPControl* pSplit = pControls->Add(xtpControlSplitButtonPopup, 13);
    pSplit->SetCaption("发送");
    pSplit->SetStyle(xtpButtonIconAndCaption);
    CXTPControl* pText = pControls->Add(xtpControlButton, 14);
    pText->SetCaption("搜索(&S)");
    pText->SetBeginGroup(TRUE);
    // The layout runs before any control rectangle is read, because the frame checks below use
    // GetRect.
    m_pBar->OnRecalcLayout();
    ::SetForegroundWindow(m_host.m_hWnd);
    // No capture is attempted until the presenter has a native window for the host.
    ASSERT_TRUE(PumpUntil([&] { return m_presenter->GetNativeWindow(m_host.m_hWnd) != 0; }, 5000));

    // At rest: the checked button sunken on its dither, the disabled icon as silhouettes.
    auto shot = Shot("rest");
    ASSERT_TRUE(shot);
    const CRect rcOpen = pOpen->GetRect(), rcChecked = pChecked->GetRect(), rcDisabled = pDisabled->GetRect();
    const CRect rcSplit = pSplit->GetRect();
    EXPECT_EQ(At(*shot, rcOpen.left, rcOpen.top), face);
    EXPECT_EQ(At(*shot, rcChecked.left, rcChecked.top), shadow);
    EXPECT_EQ(At(*shot, rcChecked.right - 1, rcChecked.bottom - 1), light);
    EXPECT_NE(At(*shot, rcChecked.left + 1, rcChecked.top + 1), At(*shot, rcChecked.left + 2, rcChecked.top + 1))
        << "the dither";
    // The disabled icon sits 3 from the button's left and is centred vertically; for a 23-high
    // button that is (23 - 16) / 2 = 3 down.
    const CPoint icon(rcDisabled.left + 3, rcDisabled.top + (rcDisabled.Height() - 16) / 2);
    // The silhouette is drawn twice: in the shadow at its own place and in the highlight one pixel
    // right and down, so (+16, +16) is reached only by the lower copy.
    EXPECT_EQ(At(*shot, icon.x + 5, icon.y + 5), shadow) << "the disabled silhouette";
    EXPECT_EQ(At(*shot, icon.x + 16, icon.y + 16), light) << "and its highlight below";
    // right - 12 is the first column of the split button's arrow part; at rest it has no frame.
    EXPECT_EQ(At(*shot, rcSplit.right - 12, rcSplit.top), face);

    // Moved over: raised.
    const CPoint ptOpen = InHost(rcOpen.CenterPoint());
    // The pointer moves to the plain button's centre; hot tracking is confirmed by the bar
    // selecting index 0 before any capture.
    ASSERT_TRUE(m_presenter->SimulatePointer(m_host.m_hWnd, ptOpen.x, ptOpen.y));
    ASSERT_TRUE(PumpUntil([&] { return m_pBar->GetSelectedIndex() == 0; }, 5000));
    shot = Shot("hot");
    EXPECT_EQ(At(*shot, rcOpen.left, rcOpen.top), light);
    EXPECT_EQ(At(*shot, rcOpen.right - 1, rcOpen.bottom - 1), shadow);

    // Pressed: sunken while held, looked at from a timer inside the press.
    bool bLooked = false;
    // The handler kills its own timer so it runs once, captures while the button is still held,
    // then releases button 1 at the same point, which ends the press.
    m_host.m_onTimer = [&] {
        m_host.KillTimer(DisplayHost::kTimerId);
        auto held = Shot("pressed");
        if (held) {
            bLooked = true;
            EXPECT_EQ(At(*held, rcOpen.left, rcOpen.top), shadow) << "pressed: sunken";
            EXPECT_EQ(At(*held, rcOpen.right - 1, rcOpen.bottom - 1), light);
        }
        m_presenter->SimulateButton(m_host.m_hWnd, ptOpen.x, ptOpen.y, 1, false);
    };
    // The 20 timer is armed before the press so it can fire while the press is being handled.
    m_host.SetTimer(DisplayHost::kTimerId, 20, nullptr);
    ASSERT_TRUE(m_presenter->SimulateButton(m_host.m_hWnd, ptOpen.x, ptOpen.y, 1, true));
    // The release inside the timer is what produces the command, so up to 10000 is allowed for it
    // to arrive.
    ASSERT_TRUE(PumpUntil([&] { return !m_host.m_commands.empty(); }, 10000));
    EXPECT_TRUE(bLooked);
    // Exactly one command, the plain button's id 10, must have run.
    EXPECT_EQ(m_host.m_commands, std::vector<UINT>{10});
    // Run: pressed value 2 keeps it sunken until the next command update.
    EXPECT_EQ(pOpen->GetPressed(), 2);
    shot = Shot("ran");
    EXPECT_EQ(At(*shot, rcOpen.left, rcOpen.top), shadow);
    // The command update is the step that clears the value 2, so the shot after it must no longer
    // show the button sunken.
    m_pBar->OnUpdateCmdUI(FALSE);
    shot = Shot("released");
    EXPECT_NE(At(*shot, rcOpen.left, rcOpen.top), shadow) << "released: no longer sunken";

    // Over the split button: both parts raised.
    const CPoint ptSplit = InHost(CPoint(rcSplit.left + 8, rcSplit.top + rcSplit.Height() / 2));
    ASSERT_TRUE(m_presenter->SimulatePointer(m_host.m_hWnd, ptSplit.x, ptSplit.y));
    // Index 3 is the split button in the order the controls were added.
    ASSERT_TRUE(PumpUntil([&] { return m_pBar->GetSelectedIndex() == 3; }, 5000));
    shot = Shot("split-hot");
    EXPECT_EQ(At(*shot, rcSplit.left, rcSplit.top), light);
    EXPECT_EQ(At(*shot, rcSplit.right - 13, rcSplit.bottom - 1), shadow) << "the button part ends 12 from the right";
    EXPECT_EQ(At(*shot, rcSplit.right - 12, rcSplit.top), light) << "the arrow part";
    EXPECT_EQ(At(*shot, rcSplit.right - 1, rcSplit.bottom - 1), shadow);

    // The bar's window is destroyed and its reference released before the host goes, then the
    // icons are freed and the theme is reset for later tests.
    m_pBar->DestroyWindow();
    m_pBar->InternalRelease();
    m_host.DestroyWindow();
    for (HICON hIcon : icons)
        DestroyIcon(hIcon);
    CXTPPaintManager::SetCustomTheme(nullptr);
}
