// A bar of buttons on a real display: the desktop's pointer presses a
// button, the screen shows the pressed look while it is held, and the
// release runs the command.
#include "tests/support/DisplayPump.h"
#include "tests/toolkit/CommandBarTestSupport.h"

#include "platform/display/GtkPresenter.h"
#include "platform/gdi/Png.h"
#include "toolkit/commandbars/bars/XTPCommandBars.h"
#include "toolkit/commandbars/controls/XTPControl.h"
#include "toolkit/commandbars/controls/XTPControls.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavrin;
using tavrin::test::PumpUntil;

namespace {

class CommandBarDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test needs a desktop, so it is skipped when the DISPLAY variable is unset, before
        // any presenter is started.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        m_presenter = display::StartGtkPresenter();
        // Every later step goes through the presenter, for both screenshots and simulated input,
        // so the test stops here if it failed to start.
        ASSERT_TRUE(m_presenter);
    }
    // The colour the desktop shows at a point of the bar's client area.
    COLORREF Shown(CWnd* pBar, CPoint pt)
    {
        // The presenter captures whole native windows, so the capture is of the bar's top-level
        // ancestor, and the point is mapped from bar client coordinates into that window.
        HWND root = ::GetAncestor(pBar->m_hWnd, GA_ROOT);
        // Pending drawing is flushed first, so that the capture shows what the bar last painted.
        m_presenter->Flush();
        auto shot = m_presenter->CaptureWindow(root);
        ::MapWindowPoints(pBar->m_hWnd, root, &pt, 1);
        // A missing shot or a point outside it gives 0xFFFFFFFF. A colour masked to 24 bits never
        // equals this value, so every comparison fails and PumpUntil keeps waiting.
        if (!shot || pt.x < 0 || pt.y < 0 || pt.x >= shot->Width() || pt.y >= shot->Height())
            return 0xFFFFFFFF;
        return ColorFromPixel(shot->GetPixel(pt.x, pt.y)) & 0xFFFFFF;
    }
    // Set in SetUp and null until then.
    display::GtkPresenter* m_presenter = nullptr;
};

} // namespace

TEST_F(CommandBarDisplay, AHeldButtonLooksPressedAndRunsOnRelease)
{
    test::ScopedTestTheme theme;
    test::TestSite site;
    site.MoveWindow(60, 60, 420, 200);
    auto* pCommandBars = new CXTPCommandBars;
    pCommandBars->SetSite(&site);
    auto* pBar = new test::TestBar;
    pBar->SetCommandBars(pCommandBars);
    ASSERT_TRUE(pBar->CreateIn(&site, CRect(10, 10, 310, 40)));
    // Four buttons with ids 10 to 13, so control 1 carries id 11, the command expected below.
    for (int i = 0; i < 4; ++i)
        pBar->GetControls()->Add(xtpControlButton, 10 + i);
    pBar->OnRecalcLayout();
    ::SetForegroundWindow(site.m_hWnd);
    // Waits up to 5000 ms for the presenter to map the site to a native window.
    ASSERT_TRUE(PumpUntil([&] { return m_presenter->GetNativeWindow(site.m_hWnd) != 0; }, 5000));
    const CPoint centre = pBar->GetControl(1)->GetRect().CenterPoint();
    // The bar counts as presented once control 1's centre shows the plain control fill.
    ASSERT_TRUE(PumpUntil([&] { return Shown(pBar, centre) == test::kControlFill; }, 5000)) << "the bar on screen";
    EXPECT_EQ(Shown(pBar, CPoint(1, 1)), test::kBarFill);

    // SimulateButton takes coordinates in the site's client area, so the bar point is mapped
    // there.
    CPoint inFrame = centre;
    ::MapWindowPoints(pBar->m_hWnd, site.m_hWnd, &inFrame, 1);
    // While held, a timer of the site looks at the screen, then lets go.
    bool bPressedShown = false;
    // This counts timer ticks. After 200 looks, about four seconds at 20 ms, the button is
    // released anyway, so a missing pressed look cannot hang the test.
    int nLooks = 0;
    // Only timer 77 is handled here; every other message returns false and goes on to the site.
    site.m_handler = [&](UINT message, WPARAM wParam, LPARAM, LRESULT*) {
        if (message != WM_TIMER || wParam != 77)
            return false;
        bPressedShown = Shown(pBar, centre) == test::kPressedFill;
        if (bPressedShown || ++nLooks > 200) {
            site.KillTimer(77);
            if (bPressedShown) {
                const auto shot = m_presenter->CaptureWindow(site.m_hWnd);
                if (shot)
                    SavePng(*shot, "commandbar-pressed.png");
            }
            // The release happens at the press point, so the press ends over the same button and
            // runs its command.
            m_presenter->SimulateButton(site.m_hWnd, inFrame.x, inFrame.y, 1, false);
        }
        return true;
    };
    // The timer starts before the press, so its ticks arrive while the button is held down.
    site.SetTimer(77, 20);
    ASSERT_TRUE(m_presenter->SimulateButton(site.m_hWnd, inFrame.x, inFrame.y, 1, true));
    ASSERT_TRUE(PumpUntil([&] { return !site.Messages(WM_COMMAND).empty(); }, 10000));
    EXPECT_TRUE(bPressedShown) << "the pressed look while held";
    EXPECT_EQ(site.Messages(WM_COMMAND), std::vector<UINT>{11});
    // When the press ends, the pointer capture must be given back.
    EXPECT_EQ(::GetCapture(), nullptr);

    // A press released over another button runs nothing.
    site.Clear();
    site.m_handler = nullptr;
    // Control 3 is a different button from the pressed one, so the release lands off the pressed
    // control.
    CPoint other = pBar->GetControl(3)->GetRect().CenterPoint();
    ::MapWindowPoints(pBar->m_hWnd, site.m_hWnd, &other, 1);
    ASSERT_TRUE(m_presenter->SimulateButton(site.m_hWnd, inFrame.x, inFrame.y, 1, true));
    ASSERT_TRUE(m_presenter->SimulatePointer(site.m_hWnd, other.x, other.y));
    ASSERT_TRUE(m_presenter->SimulateButton(site.m_hWnd, other.x, other.y, 1, false));
    // This waits for the press to end; its result is not checked, because the assertions that
    // follow cover the outcome.
    PumpUntil([&] { return ::GetCapture() == nullptr && pBar->GetControl(1)->GetPressed() == 0; }, 3000);
    // The predicate is always false, so this is a fixed 200 ms pump that gives any late WM_COMMAND
    // time to arrive.
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(site.Messages(WM_COMMAND).empty());
    // The release leaves a redraw for the frame's next idle update.
    pBar->OnUpdateCmdUI(FALSE);
    EXPECT_TRUE(PumpUntil([&] { return Shown(pBar, centre) == test::kControlFill; }, 5000))
        << "the pressed look is gone";

    // Release happens in reverse order of creation: the bar, then its manager, then the window
    // they live on.
    pBar->InternalRelease();
    pCommandBars->InternalRelease();
    site.DestroyWindow();
}
