// Customize mode in a frame that allows it: dragging controls between
// toolbars (moves, copies, cancels, drops outside every bar), the group
// lines a move leaves behind, the drop marker, a menu dropped on itself,
// resizing a control by its edge and a quit inside each loop.
#include "ToolkitTestSupport.h"

#include "tests/toolkit/CommandBarTestSupport.h"
#include "tests/toolkit/ToolBarTestFrame.h"

#include "platform/mfc/WinApp.h"
#include "platform/win/Input.h"
#include "platform/win/WinMessage.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/controls/XTPControlButton.h"
#include "toolkit/commandbars/controls/XTPControlPopup.h"
#include "toolkit/commandbars/controls/XTPControls.h"
#include "toolkit/commandbars/state/XTPCustomizeDropSource.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"
#include "toolkit/controls/common/XTColorManager.h"

#include <functional>
#include <vector>

using tavrin::test::CToolBarTestFrame;
using tavrin::test::ScopedTestTheme;
using tavrin::test::ScopedToolBarResources;

namespace {

// A control that can be resized by its edge, as edit boxes are.
class CSizableButton : public CXTPControlButton {
public:
    // Stays 0 until SetWidth is called, so tests reset it to 0 and read 0 as no resize.
    int m_nWidth = 0;
    BOOL IsCustomizeResizeAllow() const override { return TRUE; }
    // A resize never gives a width below 20.
    int GetCustomizeMinWidth() const override { return 20; }
    void SetWidth(int nWidth) override { m_nWidth = nWidth; }
};

// Every test gets an 800 by 400 frame in customize mode with two top toolbars loaded from
// IDT_STANDARD and IDT_SEARCH.
class CustomizeTest : public tavrin::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        m_pResources = new ScopedToolBarResources;
        m_pTheme = new ScopedTestTheme;
        m_pFrame = new CToolBarTestFrame;
        // Customizing has to be allowed on the frame before the command bars are created.
        m_pFrame->m_bCustomize = TRUE;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 400)));
        ASSERT_TRUE(m_pFrame->InitCommandBars(RUNTIME_CLASS(CXTPCommandBars)));
        m_pFrame->ShowWindow(SW_SHOWNA);
        // With the expand button hidden, the last visible control really is the end of the bar,
        // which AfterLast depends on.
        Bars()->GetOptions()->bShowExpandButtonAlways = FALSE;
        m_pStandard = Bars()->Add("标准", xtpBarTop);
        ASSERT_TRUE(m_pStandard->LoadToolBar(IDT_STANDARD));
        m_pSearch = Bars()->Add("搜索", xtpBarTop);
        ASSERT_TRUE(m_pSearch->LoadToolBar(IDT_SEARCH));
        // Lays out the bars so their controls have rectangles before customize mode starts.
        m_pFrame->RecalcLayout();
        Bars()->SetCustomizeMode(TRUE);
        // Drains the messages left over from setup so they do not reach the first drag loop.
        FlushQueue();
    }
    void TearDown() override
    {
        FlushQueue();
        if (::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        delete m_pFrame;
        delete m_pTheme;
        delete m_pResources;
        ToolkitTest::TearDown();
    }
    // A WM_QUIT is removed without being dispatched, so a quit left behind by one case does not
    // reach the next.
    static void FlushQueue()
    {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT)
                ::DispatchMessageA(&msg);
    }
    CXTPCommandBars* Bars() const { return m_pFrame->GetCommandBars(); }
    // The control IDs in bar order, so a vector compare catches both insertions and reordering.
    static std::vector<int> Ids(CXTPCommandBar* pBar)
    {
        std::vector<int> ids;
        for (int i = 0; i < pBar->GetControlCount(); ++i)
            ids.push_back(pBar->GetControl(i)->GetID());
        return ids;
    }
    // A point of the bar's client area in the frame's client coordinates.
    CPoint InFrame(CWnd* pWnd, CPoint pt) const
    {
        pWnd->ClientToScreen(&pt);
        m_pFrame->ScreenToClient(&pt);
        return pt;
    }
    // The index of the bar's last shown control (its chevron is hidden).
    static int LastShown(CXTPCommandBar* pBar)
    {
        // Stays -1 when the bar shows no control.
        int nLast = -1;
        for (int i = 0; i < pBar->GetControlCount(); ++i)
            if (pBar->GetControl(i)->IsVisible())
                nLast = i;
        return nLast;
    }
    // The right half of the bar's last shown control.
    CPoint AfterLast(CXTPCommandBar* pBar) const
    {
        const CRect rc = pBar->GetControl(LastShown(pBar))->GetRect();
        // Two pixels in from the right edge is past the control's centre, so a drop there lands
        // after it.
        return InFrame(pBar, CPoint(rc.right - 2, rc.CenterPoint().y));
    }
    // Posted, not sent: the message waits in the queue until the modal loop started next reads it,
    // which lets a test script a whole drag before starting it. pt is in the frame's client
    // coordinates.
    void Post(UINT message, WPARAM wParam, CPoint pt = CPoint(0, 0))
    {
        ::PostMessageA(m_pFrame->m_hWnd, message, wParam, MAKELPARAM(pt.x, pt.y));
    }

    ScopedToolBarResources* m_pResources = nullptr;
    ScopedTestTheme* m_pTheme = nullptr;
    CToolBarTestFrame* m_pFrame = nullptr;
    CXTPToolBar* m_pStandard = nullptr;
    CXTPToolBar* m_pSearch = nullptr;
};

} // namespace

// Each case posts its ending first; DoDragDrop then reads those messages in its own loop and
// returns the drop effect.
TEST_F(CustomizeTest, DragResultsByHowTheDragEnds)
{
    enum End { kReleaseOutside, kReleaseOverSearch, kCtrlReleaseOverSearch, kEscape, kRightButton, kCtrlKeyThenRelease };
    struct Case {
        const char* what;
        End end;
        int nResult;
        BOOL bSearchGetsCopy;
    };
    const Case cases[] = {
        {"release outside every bar", kReleaseOutside, XTP_DROPEFFECT_NONE, FALSE},
        {"release over another toolbar", kReleaseOverSearch, XTP_DROPEFFECT_MOVE, TRUE},
        {"Ctrl held while releasing", kCtrlReleaseOverSearch, XTP_DROPEFFECT_COPY, TRUE},
        {"Ctrl pressed during the drag", kCtrlKeyThenRelease, XTP_DROPEFFECT_COPY, TRUE},
        {"Escape", kEscape, XTP_DRAG_CANCELLED, FALSE},
        {"the right button", kRightButton, XTP_DRAG_CANCELLED, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Snapshots taken before the drag are what the bars are compared against afterwards.
        const std::vector<int> standard = Ids(m_pStandard), search = Ids(m_pSearch);
        CXTPControl* pDragged = m_pStandard->GetControl(0);
        const CPoint ptSearch = AfterLast(m_pSearch);
        const CPoint ptOutside(400, 350);
        // The drop point sits on the right half of the search bar's last shown control, so a copy
        // is expected just after it.
        const int nInsertAt = LastShown(m_pSearch) + 1;
        switch (c.end) {
        case kReleaseOutside:
            Post(WM_MOUSEMOVE, MK_LBUTTON, ptOutside);
            Post(WM_LBUTTONUP, 0, ptOutside);
            break;
        case kReleaseOverSearch:
            Post(WM_MOUSEMOVE, MK_LBUTTON, ptSearch);
            Post(WM_LBUTTONUP, 0, ptSearch);
            break;
        case kCtrlReleaseOverSearch:
            Post(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, ptSearch);
            Post(WM_LBUTTONUP, MK_CONTROL, ptSearch);
            break;
        case kCtrlKeyThenRelease:
            Post(WM_MOUSEMOVE, MK_LBUTTON, ptSearch);
            Post(WM_KEYDOWN, VK_CONTROL);
            Post(WM_LBUTTONUP, MK_CONTROL, ptSearch);
            break;
        case kEscape:
            Post(WM_MOUSEMOVE, MK_LBUTTON, ptSearch);
            Post(WM_KEYDOWN, VK_ESCAPE);
            break;
        case kRightButton:
            Post(WM_MOUSEMOVE, MK_LBUTTON, ptSearch);
            // The right button goes down while the left is still held.
            Post(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, ptSearch);
            break;
        }
        EXPECT_EQ(Bars()->GetDropSource()->DoDragDrop(pDragged), c.nResult);
        // Every ending, cancels included, must release the mouse capture.
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_EQ(Ids(m_pStandard), standard) << "the drag alone never removes the source";
        std::vector<int> expected = search;
        if (c.bSearchGetsCopy)
            expected.insert(expected.begin() + nInsertAt, pDragged->GetID());
        EXPECT_EQ(Ids(m_pSearch), expected);
        EXPECT_TRUE(m_pSearch->GetDropMarker().IsRectEmpty());
        // Removes anything the loop left in the queue before the next case posts its own messages.
        FlushQueue();
        // Back to the search bar's own controls for the next case.
        if (c.bSearchGetsCopy)
            m_pSearch->GetControls()->Remove(nInsertAt);
    }
}

// Unlike DoDragDrop alone, OnCustomizeMouseDown also removes the moved control from its source
// bar.
TEST_F(CustomizeTest, AMoveBetweenToolbarsKeepsTheGroupLines)
{
    // The first control after a separator begins a group.
    int nGroup = -1;
    // The search starts at 1 and stops one short of the end, so the control after the group's
    // first always exists.
    for (int i = 1; i + 1 < m_pStandard->GetControlCount(); ++i)
        if (m_pStandard->GetControl(i)->GetBeginGroup()) {
            nGroup = i;
            break;
        }
    ASSERT_GT(nGroup, 0);
    CXTPControl* pMoved = m_pStandard->GetControl(nGroup);
    const int nMovedID = pMoved->GetID();
    const int nNextID = m_pStandard->GetControl(nGroup + 1)->GetID();
    ASSERT_FALSE(m_pStandard->GetControl(nGroup + 1)->GetBeginGroup());
    const CPoint ptSearch = AfterLast(m_pSearch);
    // Queued before OnCustomizeMouseDown, which starts the drag loop that reads them.
    Post(WM_MOUSEMOVE, MK_LBUTTON, ptSearch);
    Post(WM_LBUTTONUP, 0, ptSearch);
    pMoved->OnCustomizeMouseDown(pMoved->GetRect().CenterPoint());
    EXPECT_EQ(m_pStandard->GetControls()->FindControl(nMovedID), nullptr);
    CXTPControl* pNext = m_pStandard->GetControls()->FindControl(nNextID);
    ASSERT_TRUE(pNext);
    EXPECT_TRUE(pNext->GetBeginGroup()) << "the group line stays where it was";
    CXTPControl* pLanded = m_pSearch->GetControl(LastShown(m_pSearch));
    EXPECT_EQ(pLanded->GetID(), nMovedID);
    EXPECT_FALSE(pLanded->GetBeginGroup());
    EXPECT_EQ(Bars()->GetDragControl(), pLanded);

    // Moving the first control away: the new first one has no group line.
    m_pStandard->GetControl(1)->SetBeginGroup(TRUE);
    CXTPControl* pFirst = m_pStandard->GetControl(0);
    // Released outside the bars, so the first control is dropped rather than landing on another
    // bar.
    Post(WM_MOUSEMOVE, MK_LBUTTON, CPoint(400, 350));
    Post(WM_LBUTTONUP, 0, CPoint(400, 350));
    pFirst->OnCustomizeMouseDown(pFirst->GetRect().CenterPoint());
    EXPECT_FALSE(m_pStandard->GetControl(0)->GetBeginGroup());
}

TEST_F(CustomizeTest, DropMarkerIsDrawnBetweenControls)
{
    // A magenta button face makes the bar fill differ from the marker colour, which the ASSERT
    // below checks before any pixel is compared.
    tavrin::win::SetSystemColor(COLOR_BTNFACE, RGB(255, 0, 255));
    XTGetColorManager()->RefreshColors();
    const COLORREF clrMarker = XTGetColorManager()->GetColor(15);
    ASSERT_NE(clrMarker, tavrin::test::kBarFill);
    CXTPControl* pSecond = m_pSearch->GetControl(1);
    const CRect rcSecond = pSecond->GetRect();
    // Over the left half of the second control: before it.
    const CPoint pt(rcSecond.left + 2, rcSecond.CenterPoint().y);
    ASSERT_TRUE(m_pSearch->IsCustomizeDragEnter(m_pStandard->GetControl(0), pt));
    m_pSearch->OnCustomizeDragOver(m_pStandard->GetControl(0), pt);
    const CRect rcMarker = m_pSearch->GetDropMarker();
    // The marker is six pixels wide and centred on the left edge of the second control: with a
    // left edge of 50 it spans x = 47 to 53.
    EXPECT_EQ(rcMarker, CRect(rcSecond.left - 3, rcSecond.top, rcSecond.left + 3, rcSecond.bottom));
    CRect rcClient;
    m_pSearch->GetClientRect(&rcClient);
    tavrin::test::Canvas canvas(rcClient.Width(), rcClient.Height());
    m_pSearch->DrawCommandBar(canvas.DC(), rcClient);
    const int x = rcMarker.CenterPoint().x;
    // Samples the centre and two opposite corners, each of which has to be painted in the marker
    // colour.
    EXPECT_EQ(canvas.At(x, rcMarker.CenterPoint().y), clrMarker) << "the stem";
    EXPECT_EQ(canvas.At(rcMarker.left, rcMarker.top), clrMarker) << "the top end";
    EXPECT_EQ(canvas.At(rcMarker.right - 1, rcMarker.bottom - 1), clrMarker) << "the bottom end";
    m_pSearch->ClearDropMarker();
    tavrin::test::Canvas after(rcClient.Width(), rcClient.Height());
    m_pSearch->DrawCommandBar(after.DC(), rcClient);
    // After ClearDropMarker, the marker's top-left corner has to be painted in some other colour.
    EXPECT_NE(after.At(rcMarker.left, rcMarker.top), clrMarker);
}

TEST_F(CustomizeTest, AMenuIsNeverDroppedIntoItself)
{
    // Builds menu 900 holding submenu 901, plus a separate menu 902, on the search bar; the test
    // releases each popup bar once a control has been given it.
    auto* pMenu = static_cast<CXTPControlPopup*>(m_pSearch->GetControls()->Add(xtpControlPopup, 900));
    CXTPPopupBar* pPopupBar = CXTPPopupBar::CreatePopupBar(Bars());
    auto* pInner = static_cast<CXTPControlPopup*>(pPopupBar->GetControls()->Add(xtpControlPopup, 901));
    CXTPPopupBar* pInnerBar = CXTPPopupBar::CreatePopupBar(Bars());
    pInner->SetCommandBar(pInnerBar);
    pInnerBar->InternalRelease();
    pMenu->SetCommandBar(pPopupBar);
    pPopupBar->InternalRelease();
    auto* pOther = static_cast<CXTPControlPopup*>(m_pSearch->GetControls()->Add(xtpControlPopup, 902));
    CXTPPopupBar* pOtherBar = CXTPPopupBar::CreatePopupBar(Bars());
    pOther->SetCommandBar(pOtherBar);
    pOtherBar->InternalRelease();
    // Lays the bar out again so the new controls have rectangles to drag over.
    m_pFrame->RecalcLayout();

    struct Case {
        const char* what;
        CXTPControl* pDragged;
        CXTPControlPopup* pOver;
        BOOL bOpens;
    };
    const Case cases[] = {
        {"the menu over itself", pMenu, pMenu, FALSE},
        {"its submenu over the menu", pInner, pMenu, FALSE},
        {"the menu over another menu", pMenu, pOther, TRUE},
        {"a button over a menu", m_pStandard->GetControl(0), pOther, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A menu opens under a drag only when the dragged control is neither the menu itself nor
        // one of its own submenus.
        c.pOver->OnCustomizeDragOver(c.pDragged, c.pOver->GetRect().CenterPoint());
        EXPECT_EQ(m_pSearch->GetPopupedIndex() == c.pOver->GetIndex(), c.bOpens);
        // Closes any open menu so each case starts with none open.
        m_pSearch->SetPopuped(-1);
        FlushQueue();
    }
}

TEST_F(CustomizeTest, AControlIsResizedByItsEdge)
{
    // Passed to Add directly, as a pointer created here.
    auto* pSizable = new CSizableButton;
    m_pSearch->GetControls()->Add(pSizable, 950);
    m_pFrame->RecalcLayout();
    const CRect rc = pSizable->GetRect();
    struct Case {
        const char* what;
        int nMoveTo;         // bar client x
        bool bEscape;
        int nExpectedWidth;  // 0: unchanged
    };
    // If rc spans 100 to 150, moving to 180 gives 50 + 30 = 80; moving to 105 would give 5 and is
    // raised to 20.
    const Case cases[] = {
        {"wider", static_cast<int>(rc.right) + 30, false, rc.Width() + 30},
        {"never below the minimum", static_cast<int>(rc.left) + 5, false, 20},
        {"Escape cancels", static_cast<int>(rc.right) + 30, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A width still 0 afterwards means SetWidth was never called.
        pSizable->m_nWidth = 0;
        ::PostMessageA(m_pSearch->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.nMoveTo, rc.CenterPoint().y));
        if (c.bEscape)
            ::PostMessageA(m_pSearch->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        ::PostMessageA(m_pSearch->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(c.nMoveTo, rc.CenterPoint().y));
        // rc.right - 1 lies on the control's right edge, so the call starts a resize and returns
        // TRUE.
        EXPECT_TRUE(pSizable->OnCustomizeResize(CPoint(rc.right - 1, rc.CenterPoint().y)));
        EXPECT_EQ(pSizable->m_nWidth, c.nExpectedWidth);
        EXPECT_EQ(::GetCapture(), nullptr);
        FlushQueue();
    }
    // A point away from the edges starts no resize, so the call returns FALSE.
    EXPECT_FALSE(pSizable->OnCustomizeResize(rc.CenterPoint())) << "away from the edges";
}

TEST_F(CustomizeTest, AQuitInsideEachLoopStaysQueued)
{
    // Takes the quit out of the queue and checks that it still carries exit code 7.
    auto quitStaysQueued = [] {
        MSG msg;
        return ::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && msg.wParam == 7;
    };
    ::PostQuitMessage(7);
    // A quit posted before the drag ends the drag as cancelled, and the quit has to be queued
    // again afterwards rather than lost.
    EXPECT_EQ(Bars()->GetDropSource()->DoDragDrop(m_pStandard->GetControl(0)), XTP_DRAG_CANCELLED);
    EXPECT_TRUE(quitStaysQueued()) << "drag";
    EXPECT_EQ(::GetCapture(), nullptr);

    auto* pSizable = new CSizableButton;
    m_pSearch->GetControls()->Add(pSizable, 950);
    m_pFrame->RecalcLayout();
    const CRect rc = pSizable->GetRect();
    ::PostQuitMessage(7);
    // The press at rc.right still counts as the edge; the quit ends the resize without setting a
    // width.
    EXPECT_TRUE(pSizable->OnCustomizeResize(CPoint(rc.right, rc.CenterPoint().y)));
    EXPECT_EQ(pSizable->m_nWidth, 0);
    EXPECT_TRUE(quitStaysQueued()) << "resize";
}

namespace {

// The customize dialog's stand-in: it takes the commands of its menu and
// runs the test's step, again later while the step answers "not yet".
class CDragWindow : public CWnd {
public:
    // A private message that runs m_step from within whichever loop is pumping at the time.
    static constexpr UINT kStep = WM_APP + 41;
    std::vector<UINT> m_commands;
    std::function<bool()> m_step;
    // Counts reposts so that a step which never succeeds gives up after 5000 tries.
    int m_nWaits = 0;

    // Its menu's command has a handler here, so the item is enabled.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // The menu item's ID is claimed here so the item is enabled.
        if (nID == 35100)
            return TRUE;
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND) {
            // Records the command ID and swallows the message so tests can compare the list
            // afterwards.
            m_commands.push_back(LOWORD(wParam));
            return 0;
        }
        if (message == kStep && m_step) {
            // The step runs again on every repost until it returns true or the wait limit is
            // reached, then it is cleared.
            if (m_step() || ++m_nWaits > 5000) {
                m_step = nullptr;
                m_nWaits = 0;
            } else {
                PostMessage(kStep);
            }
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace

TEST_F(CustomizeTest, ARightClickOpensTheDragWindowsMenuForAMovableControl)
{
    CDragWindow drag;
    // A small popup window stands in for the dialog that receives the menu's commands.
    ASSERT_TRUE(drag.CreateEx(0, AfxRegisterWndClass(0), "customize", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // The dialog's own menu, outside the bars' customize mode.
    CXTPPopupBar* pMenu = CXTPPopupBar::CreatePopupBar(nullptr);
    pMenu->GetControls()->Add(xtpControlButton, 35100)->SetCaption("删除");
    CXTPCustomizeDropSource* pSource = Bars()->GetDropSource();
    pSource->SetDragWindow(&drag);
    // The window's rectangle in screen coordinates.
    auto windowOf = [](CWnd* pWnd) {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        return rc;
    };
    // Sent, not posted, so the bar handles the click at once; any menu loop runs inside this call
    // and pumps the kStep message posted before it. Returns the click point on the screen.
    auto rightClick = [&](CXTPControl* pControl) {
        CPoint pt = pControl->GetRect().CenterPoint();
        m_pSearch->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(pt.x, pt.y));
        m_pSearch->ClientToScreen(&pt);
        return pt;
    };

    // Without a menu nothing opens; the control still becomes the drag control.
    CXTPControl* pFirst = m_pSearch->GetControl(0);
    rightClick(pFirst);
    EXPECT_EQ(Bars()->GetDragControl(), pFirst);

    // From here on, a right click on a movable control opens this menu.
    pSource->SetContextPopup(pMenu);
    pMenu->InternalRelease();
    CXTPControl* pSecond = m_pSearch->GetControl(1);
    CRect rcMenu;
    // Waits until the menu is tracking, then chooses its first item with Enter.
    drag.m_step = [&] {
        if (!pMenu->GetTrackingMode())
            return false;
        rcMenu = windowOf(pMenu);
        EXPECT_EQ(Bars()->GetDragControl(), pSecond) << "chosen before the menu opens";
        pMenu->SetSelected(0, TRUE);
        pMenu->OnKeyDown(VK_RETURN);
        return true;
    };
    drag.PostMessage(CDragWindow::kStep);
    const CPoint ptScreen = rightClick(pSecond);
    // The menu's top-left corner is at the clicked point.
    EXPECT_EQ(rcMenu.TopLeft(), ptScreen) << "at the click";
    EXPECT_EQ(drag.m_commands, (std::vector<UINT>{35100})) << "the command goes to the drag window";
    EXPECT_FALSE(pMenu->GetTrackingMode());

    // A control that cannot move opens nothing and stays undragged.
    pFirst->SetFlags(pFirst->GetFlags() | xtpFlagNoMovable);
    bool bOpened = false;
    drag.m_step = [&] {
        bOpened = pMenu->GetTrackingMode();
        pMenu->OnKeyDown(VK_ESCAPE);
        return true;
    };
    // If no menu opens, nothing runs the step during the click, so FlushQueue afterwards runs it
    // instead.
    drag.PostMessage(CDragWindow::kStep);
    rightClick(pFirst);
    FlushQueue();
    EXPECT_FALSE(bOpened);
    // The earlier drag control stays because the unmovable control is never chosen.
    EXPECT_EQ(Bars()->GetDragControl(), pSecond);

    // Clears the drag window and drag control before the window is destroyed.
    pSource->SetDragWindow(nullptr);
    Bars()->SetDragControl(nullptr);
    drag.DestroyWindow();
}
