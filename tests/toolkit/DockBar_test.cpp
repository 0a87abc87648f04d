// Dock bars and the manager's docking: the rows of the top dock bar, the
// four dock bars, adding, floating, docking and removing bars, the toolbars
// menu, the torn-off bar's close button and the context menu's pump.
#include "ToolkitTestSupport.h"

#include "tests/toolkit/CommandBarTestSupport.h"
#include "tests/toolkit/ToolBarTestFrame.h"

#include "platform/mfc/WinApp.h"
#include "toolkit/commandbars/state/XTPCommandBarsOptions.h"
#include "toolkit/commandbars/bars/XTPDockBar.h"
#include "toolkit/commandbars/input/XTPDockContext.h"
#include "toolkit/commandbars/bars/XTPPopupBar.h"
#include "toolkit/commandbars/bars/XTPPopupPlacement.h"
#include "toolkit/commandbars/bars/XTPToolBar.h"
#include "toolkit/res/ToolkitIds.h"

#include <vector>

using tavrin::test::CToolBarTestFrame;
using tavrin::test::ScopedTestTheme;
using tavrin::test::ScopedToolBarResources;

namespace {

class DockBarTest : public tavrin::test::ToolkitTest {
protected:
    // Resources and theme are created before the frame so that bars made later can load their
    // bitmaps and paint. The ASSERTs stop the test at once if the frame or its command bars cannot
    // be made. The expand button is shown only when needed, which lets the narrowing test see it
    // hidden again once both bars fit.
    void SetUp() override
    {
        ToolkitTest::SetUp();
        m_pResources = new ScopedToolBarResources;
        m_pTheme = new ScopedTestTheme;
        m_pFrame = new CToolBarTestFrame;
        ASSERT_TRUE(m_pFrame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 300)));
        ASSERT_TRUE(m_pFrame->InitCommandBars(RUNTIME_CLASS(CXTPCommandBars)));
        m_pFrame->ShowWindow(SW_SHOWNA);
        Bars()->GetOptions()->bShowExpandButtonAlways = FALSE;
    }
    // The IsWindow check lets a test destroy the frame itself without it being destroyed twice.
    // The heap objects go in the reverse order of SetUp, so the frame is gone before the theme and
    // resources it used.
    void TearDown() override
    {
        if (::IsWindow(m_pFrame->m_hWnd))
            m_pFrame->DestroyWindow();
        delete m_pFrame;
        delete m_pTheme;
        delete m_pResources;
        ToolkitTest::TearDown();
    }
    CXTPCommandBars* Bars() const { return m_pFrame->GetCommandBars(); }
    // Fetched from the manager on every call rather than cached, so it follows whatever dock bar
    // the manager holds at that moment.
    CXTPDockBar* Top() const { return Bars()->GetDockBar(xtpBarTop); }
    CXTPToolBar* AddLoaded(LPCTSTR lpszTitle, UINT nID)
    {
        // Unlike the docking-drag fixture's helper, this one does not lay out the frame; callers
        // call RecalcLayout when they need real positions.
        CXTPToolBar* pBar = Bars()->Add(lpszTitle, xtpBarTop);
        // The failure is non-fatal: the test goes on with the pointer, which may be null.
        EXPECT_TRUE(pBar && pBar->LoadToolBar(nID));
        return pBar;
    }
    // The bar's window in the top dock bar's client coordinates.
    CRect Place(CXTPToolBar* pBar) const
    {
        CRect rc;
        pBar->GetWindowRect(&rc);
        // Client coordinates of the top dock bar make positions independent of where the frame
        // sits on screen; a bar at the dock bar's top-left corner gives (0, 0).
        Top()->ScreenToClient(&rc);
        return rc;
    }
    // Rows of the top dock bar as bar lists.
    std::vector<std::vector<CXTPToolBar*>> Rows() const
    {
        // The row array marks rows with null separators: {null, A, B, null, C, null} gives the
        // rows {A, B} and {C}. An array holding only {null} gives no rows, which is what a dock
        // bar with nothing docked in it should yield.
        std::vector<std::vector<CXTPToolBar*>> rows;
        std::vector<CXTPToolBar*> row;
        const auto& arr = Top()->GetRowArray();
        EXPECT_FALSE(arr.empty() || arr.front() || arr.back()) << "breaks at both ends";
        // Starts at 1 to skip the leading separator; every later null closes the row gathered so
        // far.
        for (size_t i = 1; i < arr.size(); ++i) {
            if (arr[i]) {
                row.push_back(arr[i]);
                continue;
            }
            // Two separators in a row would be an empty row; it is reported and still pushed, so
            // the row counts the tests check also show it.
            EXPECT_FALSE(row.empty()) << "no empty rows";
            rows.push_back(row);
            row.clear();
        }
        return rows;
    }
    void Resize(int nWidth)
    {
        // Only the width changes; the height stays at 300.
        m_pFrame->SetWindowPos(nullptr, 0, 0, nWidth, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Lays out the dock bars at once, so positions can be read straight after the resize.
        m_pFrame->RecalcLayout();
    }
    // A drop with its top-left at pt of the top dock bar, of the bar's size.
    CRect DropAt(CXTPToolBar* pBar, CPoint pt) const
    {
        // The size comes from the bar's present window, wherever it is docked or floating. For
        // example, pt (60, 2) with a 100x26 bar gives the client rect (60,2)-(160,28). It is then
        // turned into screen coordinates, the form the tests pass to DockCommandBar.
        CRect rc(pt, CSize(Place(pBar).Width(), Place(pBar).Height()));
        Top()->ClientToScreen(&rc);
        return rc;
    }

    // Constructed before SetUp runs and destroyed after TearDown, so it outlives the frame and the
    // bars.
    CWinApp m_app;
    ScopedToolBarResources* m_pResources = nullptr;
    ScopedTestTheme* m_pTheme = nullptr;
    CToolBarTestFrame* m_pFrame = nullptr;
};

} // namespace

// For each position, the dock bar must exist after InitCommandBars, carry the control ID given in
// the table and report that position. It must also be a direct child of the frame, be visible and
// clip its siblings.
TEST_F(DockBarTest, FourDockBarsWithTheirIdsAndStyles)
{
    struct Case {
        int nPosition;
        int nID;
    } cases[] = {{xtpBarTop, 59419}, {xtpBarBottom, 59422}, {xtpBarLeft, 59420}, {xtpBarRight, 59421}};
    for (const Case& c : cases) {
        CXTPDockBar* pDock = Bars()->GetDockBar(c.nPosition);
        ASSERT_TRUE(pDock);
        EXPECT_EQ(pDock->GetDlgCtrlID(), c.nID);
        EXPECT_EQ(pDock->GetPosition(), c.nPosition);
        EXPECT_EQ(::GetParent(pDock->m_hWnd), m_pFrame->m_hWnd);
        EXPECT_TRUE(pDock->GetStyle() & WS_VISIBLE);
        EXPECT_TRUE(pDock->GetStyle() & WS_CLIPSIBLINGS);
    }
}

TEST_F(DockBarTest, NoDockBarsNoManager)
{
    // Without a window the dock bars cannot be made: FALSE, nothing thrown, no manager.
    CToolBarTestFrame frame;
    EXPECT_FALSE(frame.InitCommandBars(RUNTIME_CLASS(CXTPCommandBars)));
    EXPECT_EQ(frame.GetCommandBars(), nullptr);
}

// A single added bar docks in the top dock bar, as a child window of it, and can be found by its
// toolbar ID. The dock bar is exactly as tall as that bar, and the bar sits at its origin. The
// flags value is the default the test expects.
TEST_F(DockBarTest, AddedBarsShowInTheTopDockBarAndCanBeFound)
{
    CXTPToolBar* pBar = AddLoaded("标准", IDT_STANDARD16);
    m_pFrame->RecalcLayout();
    EXPECT_EQ(pBar->GetPosition(), xtpBarTop);
    EXPECT_EQ(pBar->GetDockBar(), Top());
    EXPECT_EQ(pBar->GetFlags(), DWORD(0x3F));
    EXPECT_EQ(::GetParent(pBar->m_hWnd), Top()->m_hWnd);
    EXPECT_TRUE(pBar->IsWindowVisible());
    EXPECT_EQ(Bars()->GetToolBar(IDT_STANDARD16), pBar);
    CRect rcTop;
    Top()->GetClientRect(&rcTop);
    EXPECT_EQ(rcTop.Height(), Place(pBar).Height());
    EXPECT_EQ(Place(pBar).TopLeft(), CPoint(0, 0));
}

// The boundary of CanDock's reach above the top dock bar lies between 19 and 21 pixels, and a
// point just inside the bar also finds it. Passing the bottom dock bar as the preferred one does
// not win when the point is near only the top.
TEST_F(DockBarTest, CanDockWithinTwentyPixels)
{
    AddLoaded("标准", IDT_STANDARD16);
    m_pFrame->RecalcLayout();
    CRect rc;
    Top()->GetWindowRect(&rc);
    const int x = rc.CenterPoint().x;
    EXPECT_EQ(Bars()->CanDock(CPoint(x, rc.top - 19)), Top());
    EXPECT_EQ(Bars()->CanDock(CPoint(x, rc.top - 21)), nullptr);
    EXPECT_EQ(Bars()->CanDock(CPoint(x, rc.top + 2)), Top());
    CXTPDockBar* pBottom = Bars()->GetDockBar(xtpBarBottom);
    EXPECT_EQ(Bars()->CanDock(CPoint(x, rc.top + 2), pBottom), Top()) << "the preferred one only when near";
}

// The bar starts in the left dock bar with the flags set by EnableDocking(0x5F). Dropped into the
// top dock bar at x = 60, it does not share the standard bar's row: it takes a first row of its
// own and spans the whole width.
TEST_F(DockBarTest, StretchedBarGetsARowOfItsOwn)
{
    CXTPToolBar* pBar = AddLoaded("标准", IDT_STANDARD16);
    m_pFrame->RecalcLayout();
    CXTPToolBar* pStretched = Bars()->Add("菜单条", xtpBarLeft);
    ASSERT_TRUE(pStretched);
    pStretched->EnableDocking(0x5F);
    ASSERT_TRUE(pStretched->LoadToolBar(IDT_SEARCH));
    const CRect rcDrop = DropAt(pBar, CPoint(60, 2));
    ASSERT_TRUE(Bars()->DockCommandBar(pStretched, &rcDrop, Top()));
    m_pFrame->RecalcLayout();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::vector<CXTPToolBar*>{pStretched});
    EXPECT_EQ(rows[1], std::vector<CXTPToolBar*>{pBar});
    CRect rcTop;
    Top()->GetClientRect(&rcTop);
    EXPECT_EQ(Place(pStretched).Width(), rcTop.Width()) << "it fills its row";
    EXPECT_EQ(Place(pBar).top, Place(pStretched).bottom);
    // A size of 1 means only the leading separator is left, so the left dock bar has no rows.
    EXPECT_EQ(Bars()->GetDockBar(xtpBarLeft)->GetRowArray().size(), 1u) << "it left the left dock bar";
}

// A drop over the first bar's place joins that bar's row rather than making a new one. The bars
// are then laid out edge to edge in row-array order, starting from x = 0.
TEST_F(DockBarTest, OverlappingBarsSitSideBySideInArrayOrder)
{
    CXTPToolBar* pFirst = AddLoaded("标准", IDT_STANDARD16);
    m_pFrame->RecalcLayout();
    CXTPToolBar* pSecond = Bars()->Add("搜索", xtpBarBottom);
    ASSERT_TRUE(pSecond->LoadToolBar(IDT_SEARCH));
    // Dropped over the first bar's place: it goes first in the row array.
    const CRect rcDrop = DropAt(pFirst, CPoint(0, 0));
    ASSERT_TRUE(Bars()->DockCommandBar(pSecond, &rcDrop, Top()));
    m_pFrame->RecalcLayout();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<CXTPToolBar*>{pSecond, pFirst}));
    EXPECT_EQ(Place(pSecond).left, 0);
    EXPECT_EQ(Place(pFirst).left, Place(pSecond).right);
    EXPECT_EQ(Place(pFirst).top, Place(pSecond).top);
}

TEST_F(DockBarTest, NarrowingShrinksHideWrapBarsThenWrapsTheRightOne)
{
    CXTPToolBar* pFirst = AddLoaded("标准", IDT_STANDARD16);
    m_pFrame->RecalcLayout();
    CXTPToolBar* pSecond = Bars()->Add("搜索", xtpBarBottom);
    ASSERT_TRUE(pSecond->LoadToolBar(IDT_SEARCH));
    // Dropped at x = 400, so the second bar starts in the same row, to the right of the first.
    const CRect rcDrop = DropAt(pFirst, CPoint(400, 0));
    ASSERT_TRUE(Bars()->DockCommandBar(pSecond, &rcDrop, Top()));
    m_pFrame->RecalcLayout();
    ASSERT_EQ(Rows().size(), 1u);
    const int nOne = 2 + 40 + 2 + 11; // one button and the chevron

    BOOL bBothShrunk = FALSE, bWrapped = FALSE;
    // The width falls in steps of 5 down to 200, then in steps of 1: 205, 200, 199, 198 and so on.
    // The loop stops at the first wrap or at 60. While the two bars share a line, the right one
    // must fit and must not overlap the left one. When their tops first differ, both must already
    // have shrunk to nOne, and the second must start a new line at x = 0.
    for (int nWidth = 600; nWidth >= 60 && !bWrapped; nWidth -= nWidth > 200 ? 5 : 1) {
        Resize(nWidth);
        CRect rcTop;
        Top()->GetClientRect(&rcTop);
        const CRect a = Place(pFirst), b = Place(pSecond);
        if (a.top == b.top) {
            EXPECT_LE(b.right, rcTop.right) << nWidth;
            EXPECT_LE(a.right, b.left) << nWidth;
            if (a.Width() == nOne && b.Width() == nOne)
                bBothShrunk = TRUE;
        } else {
            bWrapped = TRUE;
            EXPECT_TRUE(bBothShrunk) << "both shrank to one button and the chevron first";
            EXPECT_EQ(b.top, a.bottom) << "the right one moved to a new row";
            EXPECT_EQ(b.left, 0);
        }
    }
    EXPECT_TRUE(bWrapped);
    EXPECT_EQ(Rows().size(), 1u) << "the row array keeps one row; only the layout wraps";
    // Widened again, both come back side by side.
    Resize(600);
    EXPECT_EQ(Place(pFirst).top, Place(pSecond).top);
    // Once both bars fit again, the first bar's expand control is hidden again.
    EXPECT_FALSE(pFirst->GetControls()->FindControl(XTP_ID_TOOLBAR_EXPAND)->IsVisible());
}

TEST_F(DockBarTest, RowTable)
{
    // One bar longer than the row stays in it, from 0, at the row's length.
    CXTPToolBar* pLong = AddLoaded("标准", IDT_STANDARD16);
    pLong->EnableDocking(0x1F); // no hide-wrap: it cannot shrink
    // At 120 pixels the row is shorter than the bar, which cannot shrink.
    Resize(120);
    CRect rcTop;
    Top()->GetClientRect(&rcTop);
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Place(pLong).left, 0);
    EXPECT_LE(Place(pLong).right, rcTop.right);
    EXPECT_GT(Place(pLong).Height(), 26) << "committed at the row's length it wraps its buttons";
    // The frame is widened again so that the later drops have room.
    Resize(600);

    // Dropped below every row: a new last row.
    CXTPToolBar* pSecond = AddLoaded("搜索", IDT_SEARCH);
    m_pFrame->RecalcLayout();
    CXTPToolBar* pThird = Bars()->Add("三", xtpBarBottom);
    ASSERT_TRUE(pThird->LoadToolBar(IDT_NO_BITMAP, FALSE));
    // Five pixels below the bottom of the second bar, which is below every row, since each of the
    // first two bars has a row of its own.
    const CRect rcBelow = DropAt(pThird, CPoint(10, Place(pSecond).bottom + 5));
    ASSERT_TRUE(Bars()->DockCommandBar(pThird, &rcBelow, Top()));
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], std::vector<CXTPToolBar*>{pThird});
    // Dropped above the first row: a new first row.
    const CRect rcAbove = DropAt(pThird, CPoint(10, -20));
    ASSERT_TRUE(Bars()->DockCommandBar(pThird, &rcAbove, Top()));
    rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], std::vector<CXTPToolBar*>{pThird});

    // The only bar of a row removed: the row goes.
    Bars()->Remove(pThird);
    rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // Remove also drops the bar from the manager, not only from the row array.
    EXPECT_EQ(Bars()->GetCount(), 2);

    // A hidden dock bar takes no space.
    Top()->ShowWindow(SW_HIDE);
    // For a visible dock bar, WM_SIZEPARENT takes its height off the top of layout.rect. Hidden,
    // it leaves the rect untouched and adds nothing to sizeTotal.
    AFX_SIZEPARENTPARAMS layout{};
    layout.rect = CRect(0, 0, 600, 300);
    layout.bStretch = TRUE;
    Top()->SendMessage(WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    EXPECT_EQ(CRect(layout.rect), CRect(0, 0, 600, 300));
    EXPECT_EQ(layout.sizeTotal.cy, 0);
    Top()->ShowWindow(SW_SHOWNA);
    // The same layout is sent again: its rect is still (0,0,600,300), because the hidden bar left
    // it alone. Shown, the dock bar moves rect.top down to the bottom of its last row, which is
    // now the second bar's.
    Top()->SendMessage(WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    EXPECT_EQ(layout.rect.top, Place(pSecond).bottom);
}

TEST_F(DockBarTest, FloatAndDockAgain)
{
    CXTPToolBar* pBar = AddLoaded("标准", IDT_STANDARD16);
    m_pFrame->RecalcLayout();
    // SetPosition floats the bar at (100, 100) on screen and empties the top dock bar's rows.
    ASSERT_TRUE(pBar->SetPosition(xtpBarFloating));
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(pBar->GetPosition(), xtpBarFloating);
    CRect rc;
    pBar->GetWindowRect(&rc);
    EXPECT_EQ(rc.TopLeft(), CPoint(100, 100));
    EXPECT_GT(rc.Width(), 0);
    // A double click on the caption docks it again.
    pBar->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(pBar->GetPosition(), xtpBarTop);
    EXPECT_EQ(Rows().size(), 1u);
    // A double click on a docked bar floats it only with "DblClickFloat".
    m_pFrame->RecalcLayout();
    pBar->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(pBar->GetPosition(), xtpBarTop);
    Bars()->GetOptions()->bDblClickFloat = TRUE;
    pBar->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(1, 1));
    EXPECT_EQ(pBar->GetPosition(), xtpBarFloating);
}

// The toolbars menu has one entry per bar whose context menu is present, in the order the bars
// were added. Each entry is checked when its bar is visible, has ID 0 and is updated by hand.
// Executing an entry toggles its bar's visibility. The test releases the popup itself.
TEST_F(DockBarTest, TheToolbarsMenuListsBarsCheckedByVisibility)
{
    CXTPToolBar* pFirst = AddLoaded("标准", IDT_STANDARD16);
    CXTPToolBar* pSecond = AddLoaded("搜索", IDT_SEARCH);
    CXTPToolBar* pUnlisted = AddLoaded("三", IDT_SEARCH);
    pUnlisted->SetContextMenuPresent(FALSE);
    pSecond->SetVisible(FALSE);
    CXTPPopupBar* pPopup = Bars()->GetToolbarsPopup();
    ASSERT_EQ(pPopup->GetControlCount(), 2);
    EXPECT_EQ(pPopup->GetControl(0)->GetCaption(), "标准");
    EXPECT_TRUE(pPopup->GetControl(0)->GetChecked());
    EXPECT_EQ(pPopup->GetControl(1)->GetCaption(), "搜索");
    EXPECT_FALSE(pPopup->GetControl(1)->GetChecked());
    EXPECT_EQ(pPopup->GetControl(1)->GetID(), 0);
    EXPECT_EQ(pPopup->GetControl(1)->GetFlags(), DWORD(xtpFlagManualUpdate));
    pPopup->GetControl(1)->OnExecute();
    EXPECT_TRUE(pSecond->IsVisible());
    pPopup->GetControl(0)->OnExecute();
    EXPECT_FALSE(pFirst->IsVisible());
    pPopup->InternalRelease();
}

TEST_F(DockBarTest, AFrameThatCustomizesGetsTheCustomizeItem)
{
    // With the site set to a frame whose m_bCustomize is TRUE, the menu gains one more entry after
    // the bar entries.
    m_pFrame->m_bCustomize = TRUE;
    Bars()->SetSite(m_pFrame);
    AddLoaded("标准", IDT_STANDARD16);
    CXTPPopupBar* pPopup = Bars()->GetToolbarsPopup();
    ASSERT_EQ(pPopup->GetControlCount(), 2);
    // The entry carries the ID the test expects and begins a group.
    EXPECT_EQ(pPopup->GetControl(1)->GetID(), 35001);
    EXPECT_TRUE(pPopup->GetControl(1)->GetBeginGroup());
    pPopup->InternalRelease();
}

TEST_F(DockBarTest, ATornOffBarClosedByItsOwnButtonGoesAfterTheClick)
{
    Bars()->SetPaintManager(new tavrin::test::CaptionTheme);
    // AddCustomBar with TRUE gives a floating tear-off bar that is not built in; the caption theme
    // gives it a caption.
    CXTPToolBar* pBar = Bars()->AddCustomBar("撕下", 700, TRUE);
    ASSERT_TRUE(pBar);
    EXPECT_EQ(pBar->GetPosition(), xtpBarFloating);
    EXPECT_TRUE(pBar->IsTearOff());
    EXPECT_FALSE(pBar->IsBuiltIn());
    pBar->GetControls()->Add(xtpControlButton, ID_TB_FIND);
    // Lays out the bar so that the close control gets a rectangle and can be found and clicked.
    pBar->OnRecalcLayout();
    CXTPControl* pClose = pBar->GetControls()->FindControl(XTP_ID_TOOLBAR_HIDE);
    ASSERT_TRUE(pClose);
    ASSERT_TRUE(pClose->IsVisible());
    const int nCount = Bars()->GetCount();
    const CPoint pt = pClose->GetRect().CenterPoint();
    HWND hBar = pBar->m_hWnd;
    // The release waits in the queue for the press's own loop.
    ::PostMessageA(hBar, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    ::SendMessageA(hBar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    // The bar has left the manager, and its window is destroyed, by the time SendMessage returns.
    EXPECT_EQ(Bars()->GetCount(), nCount - 1);
    EXPECT_FALSE(::IsWindow(hBar));
    // Drains whatever the click left in the queue before TearDown runs.
    tavrin::test::PumpMessages();
}

namespace {

// A popup that "shows" by tracking, and a quit posted meanwhile.
class QuitPopup : public CXTPPopupBar {
public:
    BOOL Popup(int, int, LPCRECT) override
    {
        // Acts as if shown: tracking is set and TRUE is returned, while a WM_QUIT with exit code 5
        // now waits in the queue for ContextMenu's pump.
        m_bTracking = 1;
        ::PostQuitMessage(5);
        return TRUE;
    }
};

class QuitBars : public CXTPCommandBars {
public:
    CXTPPopupBar* GetToolbarsPopup() override
    {
        // A new popup each time, holding one button so that the menu has an item.
        CXTPPopupBar* pPopup = new QuitPopup;
        pPopup->GetControls()->Add(xtpControlButton, 1);
        return pPopup;
    }
};

// A popup that records the flags it is shown with, and shows nothing.
class FlagPopup : public CXTPPopupBar {
public:
    // Static, because the popup is made inside ContextMenu and the test cannot reach it.
    static DWORD s_flags;
    BOOL Popup(int, int, LPCRECT) override
    {
        s_flags = GetPopupFlags();
        // Reports that it was not shown, so ContextMenu returns without tracking anything.
        return FALSE;
    }
};
DWORD FlagPopup::s_flags = 0;

class FlagBars : public CXTPCommandBars {
public:
    CXTPPopupBar* GetToolbarsPopup() override
    {
        CXTPPopupBar* pPopup = new FlagPopup;
        pPopup->GetControls()->Add(xtpControlButton, 1);
        return pPopup;
    }
};

} // namespace

TEST_F(DockBarTest, TheToolbarsMenuOpensLeftwardsForARightToLeftSite)
{
    // Runs once left-to-right and once right-to-left. ModifyStyleEx removes the RTL layout style
    // or adds it, whichever the pass needs. Only the RTL pass may see xtpPopupLeft in the recorded
    // flags.
    for (bool bRTL : {false, true}) {
        // A new manager for each pass, sited on the frame and released at the end of the pass.
        auto* pBars = new FlagBars;
        pBars->SetSite(m_pFrame);
        m_pFrame->ModifyStyleEx(bRTL ? 0 : WS_EX_LAYOUTRTL, bRTL ? WS_EX_LAYOUTRTL : 0);
        FlagPopup::s_flags = 0;
        pBars->ContextMenu(100, 100);
        EXPECT_EQ(FlagPopup::s_flags & xtpPopupLeft, bRTL ? DWORD(xtpPopupLeft) : 0u) << bRTL;
        pBars->InternalRelease();
    }
    // Returns the frame to left-to-right for the tests and the TearDown that follow.
    m_pFrame->ModifyStyleEx(WS_EX_LAYOUTRTL, 0);
}

TEST_F(DockBarTest, QuitDuringTheToolbarsMenuStaysQueued)
{
    auto* pBars = new QuitBars;
    pBars->ContextMenu(10, 10);
    MSG msg;
    // The quit posted while the menu was up must still be in the queue after ContextMenu returns,
    // with its exit code.
    ASSERT_TRUE(::PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(5));
    pBars->InternalRelease();
}
