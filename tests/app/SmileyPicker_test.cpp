// The smiley picker headless: the 8 x 8 grid of 25-pixel cells opening flush
// above the button, a pick posted to the button's parent, the second press
// and a lost focus closing it, hover drawing, no popup without pictures, and
// the pictures themselves.
#include "app/ComposeEdit.h"
#include "app/SmileyPicker.h"
#include "platform/mfc/ImageList.h"
#include "platform/win/Input.h"
#include "platform/win/User.h"
#include "res/resource.h"
#include "tests/app/ComposeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

using namespace tavrin::test;

namespace {

// Each test gets a borderless visible popup view at screen (300,400), 400 by 200, with the smiley
// button as its child at client (200,150)-(260,172), and a freshly built image list; the button
// holds no pictures until a test calls SetImageList.
class SmileyPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no border the view's client origin is its window origin, so the button lands at
        // screen (500,550)-(560,572) and the view's point (310,410) lies 10 pixels in from its
        // top-left corner.
        ASSERT_TRUE(m_view.CreateEx(0, AfxRegisterWndClass(0), "view", WS_POPUP | WS_VISIBLE, 300, 400, 400, 200,
                                    nullptr, nullptr));
        ASSERT_TRUE(m_button.Create("表情", WS_CHILD | WS_VISIBLE, CRect(200, 150, 260, 172), &m_view, IDC_SMILEY));
        ASSERT_TRUE(CreateSmileyImageList(m_images));
        // Drains any WM_INSERT_SMILEY already queued for the view, so the first call in a test
        // returns only what that test posted.
        Posted();
    }
    void TearDown() override
    {
        m_button.DestroyWindow();
        m_view.DestroyWindow();
    }
    // The WM_INSERT_SMILEY indexes posted to the view since the last call.
    std::vector<int> Posted()
    {
        std::vector<int> out;
        MSG msg;
        // The filter takes only this one message for this one window, and PM_REMOVE takes each, so
        // the loop ends when none is left and returns the indexes in posting order.
        while (::PeekMessageA(&msg, m_view.m_hWnd, WM_INSERT_SMILEY, WM_INSERT_SMILEY, PM_REMOVE)) {
            EXPECT_EQ(msg.lParam, 0);
            out.push_back(static_cast<int>(msg.wParam));
        }
        return out;
    }
    // A press as the mouse makes it: the cursor is over the button.
    void Press()
    {
        CRect r;
        m_button.GetWindowRect(&r);
        ::SetCursorPos(r.left + 5, r.top + 5);
        // The client point (5,5) matches the cursor placed at r.left + 5, r.top + 5, so the
        // message and the real cursor agree about where the press is.
        m_button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    }
    // A click on an icon, the cursor over it.
    void Pick(CSmileyPopupWnd* popup, int index)
    {
        CRect r;
        popup->GetIconButton(index)->GetWindowRect(&r);
        ::SetCursorPos(r.left + 5, r.top + 5);
        // The cursor is put over the icon first, so a focus check made during the click finds the
        // cursor on the icon.
        popup->GetIconButton(index)->SendMessage(BM_CLICK);
    }
    // The button keeps BST_PUSHED while its popup is open; the tests read that to see whether the
    // popup let it go.
    bool Pressed() const { return (m_button.GetState() & BST_PUSHED) != 0; }
    CWnd m_view;
    CSmileyButton m_button;
    CImageList m_images;
};

} // namespace

TEST_F(SmileyPickerTest, TheGridOpensFlushAboveTheButton)
{
    // 64 pictures make the 8 by 8 grid checked below.
    EXPECT_EQ(m_images.GetImageCount(), 64);
    m_button.SetImageList(&m_images);
    Press();
    CSmileyPopupWnd* popup = m_button.GetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsWindowVisible());
    EXPECT_TRUE(popup->IsShown());
    EXPECT_TRUE(Pressed());
    EXPECT_EQ(::GetFocus(), popup->m_hWnd);
    EXPECT_EQ(popup->GetColumns(), 8);
    EXPECT_EQ(popup->GetRows(), 8);
    CRect button;
    m_button.GetWindowRect(&button);
    CRect frame;
    popup->GetWindowRect(&frame);
    // Eight 25-pixel cells give 200 pixels each way; with the button at (500,550)-(560,572) the
    // popup is (360,350)-(560,550), its right edge on the button's right and its bottom on the
    // button's top.
    EXPECT_EQ(frame, CRect(button.right - 200, button.top - 200, button.right, button.top));
    // A top-level window, so the view does not clip it; WS_EX_TOOLWINDOW keeps it off the taskbar.
    EXPECT_EQ(popup->GetParent(), nullptr);
    EXPECT_TRUE(popup->GetExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(popup->GetStyle() & (WS_CAPTION | WS_BORDER));
    // One 21-pixel button per picture, 2 pixels inside its 25-pixel cell.
    for (int i : {0, 7, 8, 35, 63}) {
        CSmileyIconButton* icon = popup->GetIconButton(i);
        ASSERT_NE(icon, nullptr) << i;
        EXPECT_EQ(icon->GetDlgCtrlID(), 2000 + i);
        EXPECT_TRUE(icon->GetStyle() & BS_OWNERDRAW);
        CRect r;
        icon->GetWindowRect(&r);
        popup->ScreenToClient(&r);
        // For i = 35: column 3, row 4, so the icon is (77,102)-(98,123), 21 pixels each way.
        EXPECT_EQ(r, CRect(i % 8 * 25 + 2, i / 8 * 25 + 2, i % 8 * 25 + 23, i / 8 * 25 + 23)) << i;
    }
    // 64 is one past the last picture, so there is no button for it.
    EXPECT_EQ(popup->GetIconButton(64), nullptr);
    // Border, row lines and column lines as drawn.
    popup->UpdateWindow();
    HWND p = popup->m_hWnd;
    EXPECT_EQ(ShownPixel(p, 0, 0), Rgb(79, 107, 160));
    EXPECT_EQ(ShownPixel(p, 199, 100), Rgb(79, 107, 160));
    // (12,25) is on the line between rows 0 and 1, and (25,12) is on the line between columns 0
    // and 1; the two kinds of line have different colours.
    EXPECT_EQ(ShownPixel(p, 12, 25), Rgb(222, 222, 222));
    EXPECT_EQ(ShownPixel(p, 25, 12), Rgb(165, 182, 222));
    EXPECT_EQ(ShownPixel(p, 1, 25), Rgb(255, 255, 255)) << "row lines start 2 pixels in";
    EXPECT_EQ(Posted(), std::vector<int>{});
}

TEST_F(SmileyPickerTest, APickIsPostedAndTheSecondPressCloses)
{
    m_button.SetImageList(&m_images);
    Press();
    CSmileyPopupWnd* popup = m_button.GetPopup();
    ASSERT_NE(popup, nullptr);
    Pick(popup, 20);
    // The pick posts its index, then hides the popup and lets the button go.
    EXPECT_EQ(Posted(), std::vector<int>{20});
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(Pressed());

    // A press after a pick makes a new popup; a second press closes it unpicked.
    Press();
    ASSERT_NE(m_button.GetPopup(), nullptr);
    EXPECT_TRUE(m_button.GetPopup()->IsWindowVisible());
    // A press while the popup is open only hides it; nothing is posted.
    Press();
    EXPECT_FALSE(m_button.GetPopup()->IsWindowVisible());
    EXPECT_FALSE(Pressed());
    EXPECT_EQ(Posted(), std::vector<int>{});
}

TEST_F(SmileyPickerTest, FocusLostOutsideDismissesWithMinusThree)
{
    m_button.SetImageList(&m_images);
    CRect button;
    m_button.GetWindowRect(&button);
    // Only a cursor outside both the button and the popup makes a lost focus post -3; the icon
    // point is 12 pixels into cell 0, inside its 2-to-23 button.
    struct Case {
        const char* where;
        CPoint cursor;
        std::vector<int> posted;
    } cases[] = {
        {"over the button, whose press closes", button.CenterPoint(), {}},
        {"over an icon being clicked", CPoint(button.right - 200 + 12, button.top - 200 + 12), {}},
        {"elsewhere on the view", CPoint(310, 410), {-3}},
    };
    for (const Case& c : cases) {
        Press();
        CSmileyPopupWnd* popup = m_button.GetPopup();
        ASSERT_TRUE(popup && popup->IsShown()) << c.where;
        ::SetCursorPos(c.cursor.x, c.cursor.y);
        m_view.SetFocus();
        EXPECT_EQ(Posted(), c.posted) << c.where;
        EXPECT_EQ(popup->IsShown() != 0, c.posted.empty()) << c.where;
        // A popup that was not dismissed is closed here; one that was dismissed is left, and the
        // next case's press opens it again.
        if (popup->IsShown())
            Press(); // closes it for the next case
    }
}

TEST_F(SmileyPickerTest, HoverDrawsTheFrame)
{
    m_button.SetImageList(&m_images);
    Press();
    CSmileyPopupWnd* popup = m_button.GetPopup();
    ASSERT_NE(popup, nullptr);
    CSmileyIconButton* icon = popup->GetIconButton(9);
    popup->UpdateWindow();
    // Before any hover, the icon's corner is not the frame colour, which is the same colour as the
    // popup's border.
    const DWORD before = ShownPixel(icon->m_hWnd, 0, 0);
    EXPECT_NE(before, Rgb(79, 107, 160));
    // The move and hover messages are sent directly, in the order the mouse would bring them.
    icon->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    icon->SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(icon->IsHovering());
    icon->UpdateWindow();
    // Both opposite corners of the 21-pixel icon, (0,0) and (20,20), take the frame colour.
    EXPECT_EQ(ShownPixel(icon->m_hWnd, 0, 0), Rgb(79, 107, 160));
    EXPECT_EQ(ShownPixel(icon->m_hWnd, 20, 20), Rgb(79, 107, 160));
    icon->SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(icon->IsHovering());
    icon->UpdateWindow();
    EXPECT_EQ(ShownPixel(icon->m_hWnd, 0, 0), before);
}

TEST_F(SmileyPickerTest, NoPicturesNoPopup)
{
    Press();
    EXPECT_EQ(m_button.GetPopup(), nullptr);
    EXPECT_FALSE(Pressed());
    CImageList empty;
    // A 21 by 21 list with no images and no growth: an empty list opens nothing, just as no list
    // does.
    ASSERT_TRUE(empty.Create(21, 21, ILC_COLOR24 | ILC_MASK, 0, 0));
    m_button.SetImageList(&empty);
    Press();
    EXPECT_EQ(m_button.GetPopup(), nullptr);
    EXPECT_FALSE(Pressed());
}

TEST_F(SmileyPickerTest, TheButtonTakesItsPopupAlong)
{
    m_button.SetImageList(&m_images);
    Press();
    HWND popup = m_button.GetPopup()->m_hWnd;
    HWND icon = m_button.GetPopup()->GetIconButton(0)->m_hWnd;
    // Destroying the button destroys the popup and its icon windows, and clears the button's popup
    // pointer.
    m_button.DestroyWindow();
    EXPECT_FALSE(::IsWindow(popup));
    EXPECT_FALSE(::IsWindow(icon));
    EXPECT_EQ(m_button.GetPopup(), nullptr);
}

// The strip of bitmap 160: 64 pictures of 21 x 21 in 24 bits, each on the
// white mask colour, each a shaded picture (many colours, not a flat
// drawing), no two alike.
TEST(SmileyStrip, SixtyFourDistinctShadedPicturesOnWhite)
{
    HRSRC found = ::FindResource(nullptr, MAKEINTRESOURCE(IDB_SMILEYS), RT_BITMAP);
    ASSERT_NE(found, nullptr);
    // The resource is read as a bare DIB: the code expects the pixel rows to follow the header
    // directly at biSize.
    const auto* dib = static_cast<const BYTE*>(::LockResource(::LoadResource(nullptr, found)));
    const DWORD size = ::SizeofResource(nullptr, found);
    ASSERT_GE(size, sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    ASSERT_EQ(header.biWidth, 64 * 21);
    ASSERT_EQ(std::abs(header.biHeight), 21);
    ASSERT_EQ(header.biBitCount, 24);
    // Each DIB row is padded to 4 bytes; 1344 pixels times 3 bytes is 4032, already a multiple of
    // 4, so here the stride is 4032.
    const size_t stride = (static_cast<size_t>(header.biWidth) * 3 + 3) & ~size_t{3};
    ASSERT_GE(size, header.biSize + stride * 21);
    auto pixel = [&](int x, int y) {
        // A positive height means bottom-up rows, so picture row y is stored at row 20 - y; the
        // bytes are blue, green, red, hence p[2] is red.
        const BYTE* p = dib + header.biSize + stride * static_cast<size_t>(header.biHeight > 0 ? 20 - y : y) + x * 3;
        return static_cast<COLORREF>(RGB(p[2], p[1], p[0]));
    };
    const COLORREF white = RGB(255, 255, 255);
    std::set<std::vector<COLORREF>> pictures;
    for (int i = 0; i < 64; ++i) {
        SCOPED_TRACE(i);
        std::vector<COLORREF> picture;
        std::set<COLORREF> colours;
        for (int y = 0; y < 21; ++y)
            for (int x = 21 * i; x < 21 * i + 21; ++x) {
                picture.push_back(pixel(x, y));
                if (pixel(x, y) != white)
                    colours.insert(pixel(x, y));
            }
        // Row-major indexes into the 441 pixels: 0 top left, 20 top right, 420 bottom left, 440
        // bottom right.
        for (int corner : {0, 20, 21 * 20, 21 * 21 - 1})
            EXPECT_EQ(picture[static_cast<size_t>(corner)], white) << "the mask around the picture";
        EXPECT_GE(colours.size(), 24u) << "a shaded picture";
        // insert returns false in .second when an identical pixel vector is already in the set.
        EXPECT_TRUE(pictures.insert(picture).second) << "a picture of its own";
    }
}
