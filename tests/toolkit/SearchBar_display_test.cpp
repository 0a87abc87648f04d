// The search toolbar of the main window's shape on a real display: a
// framework frame whose site builds it, driven by the presenter's real
// pointer, keys and input-method text. Screen captures are saved at each
// step and their key pixels checked.
#include "platform/base/CodePage.h"
#include "platform/display/GtkPresenter.h"
#include "platform/gdi/Png.h"
#include "platform/gdi/Surface.h"
#include "platform/mfc/WinApp.h"
#include "tests/support/DisplayPump.h"
#include "tests/toolkit/SearchBarFrame.h"
#include "tests/toolkit/ToolBarTestFrame.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"
#include "toolkit/commandbars/themes/XTPPaintManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavrin;
using namespace tavrin::test;

namespace {

display::GtkPresenter* g_presenter = nullptr;

// Reads the colour the display really shows at a point of a window. The whole top-level window is
// captured, the point is mapped from hwnd's client coordinates into the root's, and the pixel's
// low 24 bits are returned. A failed capture, or a point outside it, gives 0xFFFFFFFF, which no
// masked colour equals, so a comparison with a real colour fails rather than matches.
COLORREF Shown(HWND hwnd, int x, int y)
{
    HWND root = GetAncestor(hwnd, GA_ROOT);
    g_presenter->Flush();
    auto shot = g_presenter->CaptureWindow(root);
    POINT pt{x, y};
    MapWindowPoints(hwnd, root, &pt, 1);
    if (!shot || pt.x < 0 || pt.y < 0 || pt.x >= shot->Width() || pt.y >= shot->Height())
        return 0xFFFFFFFF;
    // The top byte is masked off so the result compares directly with a GetSysColor value.
    return ColorFromPixel(shot->GetPixel(pt.x, pt.y)) & 0xFFFFFF;
}

void Save(HWND top, const char* name)
{
    // A condition that never holds makes PumpUntil just pump messages for 150 ms, so pending
    // painting happens before the capture.
    PumpUntil([] { return false; }, 150);
    g_presenter->Flush();
    // A failed capture only skips the file; Save never fails the test.
    if (auto shot = g_presenter->CaptureWindow(top))
        SavePng(*shot, name);
}

CString TextOf(CWnd* pWnd)
{
    CString strText;
    pWnd->GetWindowText(strText);
    return strText;
}

} // namespace

TEST(SearchBarDisplay, TypingTheDropDownAndTheCheckBox)
{
    // Without a DISPLAY variable there is no display to present on, so the test is skipped rather
    // than failed.
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display";
    g_presenter = display::StartGtkPresenter();
    ASSERT_TRUE(g_presenter);
    ScopedToolBarResources resources;
    CXTPPaintManager::SetTheme(1);
    CWinApp app;
    CSearchBarFrame frame;
    ASSERT_TRUE(frame.CreateWithSearchBar(WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 700, 360)));
    app.m_pMainWnd = &frame;
    HWND hFrame = frame.m_hWnd;
    // Every pumped message is first offered to the frame's PreTranslateMessage, as a framework
    // message loop would, so the frame's accelerators and the toolbar's keyboard handling see the
    // simulated keys. The IsWindow check keeps the filter from touching the frame once its window
    // is gone.
    SetPumpFilter([&](const MSG& msg) { return ::IsWindow(hFrame) && frame.PreTranslateMessage(const_cast<MSG*>(&msg)); });
    // Waits until the presenter has a native window for the frame, then pumps 300 ms more so it is
    // shown and painted before any pointer event arrives.
    ASSERT_TRUE(PumpUntil([&] { return g_presenter->GetNativeWindow(hFrame) != 0; }, 5000));
    PumpUntil([] { return false; }, 300);
    // The focus starts on the view, so each click into the edit is a real move of the focus.
    frame.SetActiveWindow();
    frame.m_view.SetFocus();

    CXTPToolBar* pBar = frame.m_pSearchBar;
    CXTPControlComboBox* pCombo = frame.Combo();
    ASSERT_TRUE(pCombo && pCombo->GetEditCtrl());
    CXTPEdit* pEdit = pCombo->GetEditCtrl();
    CXTPControlComboBoxList* pList = pCombo->GetComboList();
    // A point of a bar's child, or of the bar, in the frame's client coordinates.
    auto inFrame = [&](HWND hwnd, CPoint pt) {
        ::MapWindowPoints(hwnd, hFrame, &pt, 1);
        return pt;
    };
    // Clicks the middle of the edit as a user would and returns whether the edit got the keyboard
    // focus within 5 s. On failure it records focus, activation, capture and the bar's tracking
    // state, which shows where the click went.
    auto clickInto = [&]() {
        CRect rc;
        pEdit->GetClientRect(&rc);
        const CPoint pt = inFrame(pEdit->m_hWnd, rc.CenterPoint());
        // The pointer comes from elsewhere, as a hand would bring it.
        g_presenter->SimulatePointer(hFrame, pt.x, pt.y + 60);
        PumpUntil([] { return false; }, 100);
        g_presenter->SimulatePointer(hFrame, pt.x, pt.y);
        PumpUntil([] { return false; }, 100);
        g_presenter->SimulateClick(hFrame, pt.x, pt.y, 1);
        const bool bFocused = PumpUntil([&] { return ::GetFocus() == pEdit->m_hWnd; }, 5000);
        if (!bFocused)
            ADD_FAILURE() << "focus " << ::GetFocus() << " edit " << pEdit->m_hWnd << " view " << frame.m_view.m_hWnd
                          << " frame " << hFrame << " active " << ::GetActiveWindow() << " capture " << ::GetCapture()
                          << " tracking " << pBar->GetTrackingMode() << " locked "
                          << XTPMouseManager()->IsTrackingLocked() << " at " << pt.x << "," << pt.y;
        return bFocused;
    };

    // Typed letters and input-method text, then Enter: one notification.
    ASSERT_TRUE(clickInto());
    // Keys go to the frame's native window; the test expects them to reach the focused edit.
    g_presenter->SimulateKey(hFrame, "a");
    g_presenter->SimulateKey(hFrame, "b");
    ASSERT_TRUE(PumpUntil([&] { return TextOf(pEdit) == "ab"; }, 5000)) << TextOf(pEdit).GetString();
    // The input-method text is converted to UTF-8 before it is committed; the edit must then read
    // "ab" followed by it.
    g_presenter->SimulateImeCommit(hFrame, GbkToUtf8("甲班"));
    ASSERT_TRUE(PumpUntil([&] { return TextOf(pEdit) == "ab甲班"; }, 5000)) << TextOf(pEdit).GetString();
    {
        CRect rc;
        pEdit->GetClientRect(&rc);
        EXPECT_TRUE(PumpUntil([&] {
            // The pixel 2 inside the edit's right edge, at mid-height, must show the window
            // colour, so the edit's background reaches across the whole box after the text.
            return Shown(pEdit->m_hWnd, rc.right - 2, rc.CenterPoint().y) == ::GetSysColor(COLOR_WINDOW);
        }, 3000));
    }
    Save(hFrame, "searchbar-typed.png");
    // Delete edits the box; the frame's Delete accelerator stays quiet.
    g_presenter->SimulateKey(hFrame, "Home");
    g_presenter->SimulateKey(hFrame, "Delete");
    ASSERT_TRUE(PumpUntil([&] { return TextOf(pEdit) == "b甲班"; }, 5000)) << TextOf(pEdit).GetString();
    // Return submits the box once: m_searches gets exactly one entry, equal to the edit's text.
    g_presenter->SimulateKey(hFrame, "Return");
    ASSERT_TRUE(PumpUntil([&] { return !frame.m_searches.empty(); }, 5000));
    ASSERT_EQ(frame.m_searches.size(), 1u);
    EXPECT_EQ(frame.m_searches[0], "b甲班");
    EXPECT_TRUE(frame.m_commands.empty());

    // Escape gives the focus back to the view.
    frame.m_view.SetFocus();
    ASSERT_TRUE(clickInto());
    g_presenter->SimulateKey(hFrame, "Escape");
    EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == frame.m_view.m_hWnd; }, 5000));

    // F4 opens the list below the box, Escape closes it, the text stays.
    ASSERT_TRUE(clickInto());
    g_presenter->SimulateKey(hFrame, "F4");
    ASSERT_TRUE(PumpUntil([&] { return pList->IsWindowVisible() == TRUE; }, 5000));
    {
        CRect rcList, rcCombo = pCombo->GetRect();
        pList->GetWindowRect(&rcList);
        pBar->ClientToScreen(&rcCombo);
        // The list's top must meet the combo's bottom once the combo's bar-relative rect is mapped
        // to the screen, and the list must be exactly 200 pixels wide.
        EXPECT_EQ(rcList.top, rcCombo.bottom);
        EXPECT_EQ(rcList.Width(), 200);
    }
    Save(hFrame, "searchbar-list.png");
    // The list is a window of its own, so it is also captured and saved on its own.
    if (auto shot = g_presenter->CaptureWindow(pList->m_hWnd))
        SavePng(*shot, "searchbar-list-popup.png");
    g_presenter->SimulateKey(hFrame, "Escape");
    ASSERT_TRUE(PumpUntil([&] { return !pList->IsWindowVisible(); }, 5000));
    EXPECT_EQ(TextOf(pEdit), "b甲班");
    // Closing the list with Escape submits nothing: there is still one search.
    EXPECT_EQ(frame.m_searches.size(), 1u);

    // The drop-down button pressed with the pointer, an item chosen.
    {
        const CRect rcCombo = pCombo->GetRect();
        // Four pixels in from the combo's right edge, at mid-height, lies the drop-down button.
        // The point is mapped from the bar to the frame because the click is sent to the frame.
        const CPoint pt = inFrame(pBar->m_hWnd, CPoint(rcCombo.right - 4, rcCombo.CenterPoint().y));
        g_presenter->SimulateClick(hFrame, pt.x, pt.y, 1);
    }
    ASSERT_TRUE(PumpUntil([&] { return pList->IsWindowVisible() == TRUE; }, 5000));
    {
        CRect rcItem;
        // Item 2's rect is in the list's client coordinates, so the pointer and the click are sent
        // to the list window itself.
        pList->SendMessage(LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rcItem));
        const CPoint pt = rcItem.CenterPoint();
        g_presenter->SimulatePointer(pList->m_hWnd, pt.x, pt.y);
        // Hovering should select item 2; the wait's result is not checked, and the click follows
        // either way.
        PumpUntil([&] { return pCombo->GetCurSel() == 2; }, 3000);
        g_presenter->SimulateClick(pList->m_hWnd, pt.x, pt.y, 1);
    }
    // Choosing an item submits it as the second search and puts its text in the edit.
    ASSERT_TRUE(PumpUntil([&] { return frame.m_searches.size() == 2; }, 5000));
    EXPECT_EQ(frame.m_searches[1], "留言");
    EXPECT_EQ(TextOf(pEdit), "留言");
    EXPECT_TRUE(PumpUntil([&] { return !pList->IsWindowVisible(); }, 5000));
    // A further 200 ms pump gives any second submission time to arrive; the count must still be
    // two.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(frame.m_searches.size(), 2u);
    EXPECT_TRUE(frame.m_commands.empty());

    // The hosted check box: 7 pixels into its control, hot tracking, a real click.
    CXTPControlCustom* pCheck = frame.CheckControl();
    {
        CRect rcBox;
        frame.m_checkBox.GetWindowRect(&rcBox);
        pBar->ScreenToClient(&rcBox);
        // The check box window sits 7 pixels right of its control's left edge, both in the bar's
        // client coordinates.
        EXPECT_EQ(rcBox.left, pCheck->GetRect().left + 7);
        g_presenter->SimulatePointer(hFrame, inFrame(frame.m_checkBox.m_hWnd, CPoint(6, 6)).x,
                                     inFrame(frame.m_checkBox.m_hWnd, CPoint(6, 6)).y);
        // The pointer at (6, 6) inside the check box window must make the bar select the check
        // box's control, so hot tracking works over a hosted window.
        EXPECT_TRUE(PumpUntil([&] { return pBar->GetSelected() == pCheck; }, 5000));
        const CPoint pt = inFrame(frame.m_checkBox.m_hWnd, CPoint(6, 6));
        g_presenter->SimulateClick(hFrame, pt.x, pt.y, 1);
        EXPECT_TRUE(PumpUntil([&] { return frame.m_checkBox.GetCheck() == BST_CHECKED; }, 5000));
    }
    Save(hFrame, "searchbar-checked.png");

    // Docked on the left: the combo, its edit and the check box go.
    ASSERT_TRUE(pBar->SetPosition(xtpBarLeft));
    frame.RecalcLayout();
    EXPECT_TRUE(PumpUntil([&] { return !pEdit->IsWindowVisible() && !frame.m_checkBox.IsWindowVisible(); }, 5000));
    EXPECT_NE(pCombo->GetHideFlags(), 0u);
    Save(hFrame, "searchbar-vertical.png");

    // The filter captures the frame by reference, so it is removed before the frame is destroyed.
    SetPumpFilter(nullptr);
    frame.DestroyWindow();
}
