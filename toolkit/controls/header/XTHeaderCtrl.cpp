/*
 * A list-view header that hands its painting and layout to the header style from the theme
 * manager, and falls back to the stock control when there is no style. It adds frozen columns,
 * which cannot be changed, show an arrow cursor on their dividers and are left out of
 * fit-to-width. It also adds a minimum column width enforced on change notifications, a sort
 * column and direction, hover tracking through a timer when the style uses system themes, and a
 * right-click menu. OnRButtonDown stores the click point in m_pt, and the sort and alignment
 * commands later find their column from it, so those commands only act on the column under the
 * last right click. Sorting sends a made-up item click to the parent list.
 */
#include "toolkit/controls/header/XTHeaderCtrl.h"

#include "platform/controls/ListView.h"
#include "platform/mfc/Menu.h"
#include "toolkit/commandbars/services/XTPResourceManager.h"
#include "toolkit/commandbars/bars/XTPTrackContextMenu.h"
#include "toolkit/controls/common/XTDrawHelpers.h"
#include "toolkit/controls/common/XTGlobalData.h"
#include "toolkit/controls/header/XTHeaderTheme.h"
#include "toolkit/controls/common/XTMemDC.h"
#include "toolkit/res/ToolkitIds.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CXTHeaderCtrl, CHeaderCtrl)
IMPLEMENT_DYNAMIC(CXTFlatHeaderCtrl, CXTHeaderCtrl)

BEGIN_MESSAGE_MAP(CXTHeaderCtrl, CHeaderCtrl)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(HDM_LAYOUT, OnLayout)
    ON_WM_DESTROY()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
    ON_NOTIFY_REFLECT_EX(HDN_ITEMCHANGINGA, OnItemChanging)
    ON_NOTIFY_REFLECT_EX(HDN_ITEMCHANGINGW, OnItemChanging)
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_RBUTTONDOWN()
    ON_COMMAND(XT_IDC_SORTASC, OnSortAsc)
    ON_COMMAND(XT_IDC_SORTDSC, OnSortDsc)
    ON_COMMAND(XT_IDC_ALIGNLEFT, OnAlignLeft)
    ON_COMMAND(XT_IDC_ALIGNCENTER, OnAlignCenter)
    ON_COMMAND(XT_IDC_ALIGNRIGHT, OnAlignRight)
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kHoverTimer = 1;
// Used to test the screen DC's text alignment for right-to-left reading.
constexpr UINT kTaRtlReading = 0x0100; // TA_RTLREADING

} // namespace

// Passing the header factory class makes the control join the shared header factory at once.
CXTHeaderCtrl::CXTHeaderCtrl() : CXTThemeManagerStyleHost(RUNTIME_CLASS(CXTHeaderThemeFactory))
{
    // Right-to-left reading is read once at construction from the screen DC, not per window.
    DetermineRTL();
}

CXTHeaderCtrl::~CXTHeaderCtrl() = default;

CXTHeaderTheme* CXTHeaderCtrl::GetHeaderTheme()
{
    // Assumes every style that a header factory makes, or that is given to a header, derives from
    // CXTHeaderTheme.
    return static_cast<CXTHeaderTheme*>(GetTheme());
}

void CXTHeaderCtrl::SetDefaultTheme(CXTHeaderTheme* pTheme)
{
    // Replaces the shared style, so every header without a private style changes; the style is
    // taken over, and it is deleted when no factory exists.
    if (CXTThemeManagerStyleFactory* factory = XTGetThemeManager()->GetFactory(RUNTIME_CLASS(CXTHeaderThemeFactory)))
        factory->SetTheme(pTheme);
    else
        delete pTheme;
}

void CXTHeaderCtrl::DetermineRTL()
{
    HDC screen = ::GetDC(nullptr);
    // && binds tighter than ?:, so a missing DC or a clear flag both give 0.
    m_bRTL = screen && (::GetTextAlign(screen) & kTaRtlReading) ? 1 : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
}

void CXTHeaderCtrl::OnThemeChanged()
{
    // Theme notifications can arrive before the window is created or after it is destroyed.
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    CRect rc;
    GetClientRect(&rc);
    WINDOWPOS pos{};
    HDLAYOUT layout{&rc, &pos};
    // The style's Layout fills pos with the header's position and height for the client rectangle.
    Layout(&layout);
    SetWindowPos(CWnd::FromHandle(pos.hwndInsertAfter), pos.x, pos.y, pos.cx, pos.cy, pos.flags | SWP_SHOWWINDOW);
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CRect window;
    parent->GetWindowRect(&window);
    // The first call keeps the parent's size; the second grows it by one pixel in each direction,
    // for example from 300x200 to 301x201, so the parent gets a real size change and lays out its
    // header again.
    parent->SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    parent->SetWindowPos(nullptr, 0, 0, window.Width() + 1, window.Height() + 1,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Invalidates the frame and all children and repaints at once.
    parent->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

int CXTHeaderCtrl::SetSortColumn(int nCol, BOOL bAscending)
{
    // The previous column is returned so a caller can restore it.
    const int previous = m_nSortedCol;
    m_nSortedCol = nCol;
    m_bAscending = bAscending;
    if (m_hWnd)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return previous;
}

int CXTHeaderCtrl::GetSortColumn(BOOL* pbAscending) const
{
    if (pbAscending)
        *pbAscending = m_bAscending;
    return m_nSortedCol;
}

void CXTHeaderCtrl::ShowSortArrow(BOOL bSortArrow)
{
    CXTHeaderTheme* theme = GetHeaderTheme();
    if (!theme)
        return;
    const DWORD style = theme->GetDrawStyle();
    // This changes the style object itself, which other headers on the same shared factory also
    // draw with.
    theme->SetDrawStyle(bSortArrow ? (style | XTTHEME_SORTARROW) : (style & ~XTTHEME_SORTARROW), this);
}

void CXTHeaderCtrl::FreezeColumn(int nCol)
{
    // There is no duplicate check: a column frozen twice is counted twice by ResizeColumnsToFit
    // and GetFrozenColWidth.
    m_arFrozenCols.AddTail(nCol);
}

BOOL CXTHeaderCtrl::IsColFrozen(int nCol) const
{
    return m_arFrozenCols.Find(nCol) != nullptr;
}

int CXTHeaderCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    // The item starts at -1, which is also what HDM_HITTEST returns when no item is hit.
    HDHITTESTINFO info{pt, 0, -1};
    const int item = static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (pFlags)
        *pFlags = info.flags;
    return item;
}

void CXTHeaderCtrl::SetFontBold(BOOL bBoldFont)
{
    InitializeHeader(bBoldFont);
    if (m_hWnd)
        RedrawWindow();
}

void CXTHeaderCtrl::InitializeHeader(BOOL bBoldFont)
{
    CXTGlobalData* data = XTGetGlobalData();
    // The font is only set on an existing window; before creation the call does nothing.
    if (m_hWnd)
        SetFont(bBoldFont ? &data->fontBold : &data->font);
}

void CXTHeaderCtrl::SetMenuID(UINT nMenuID, int nPos)
{
    m_nMenuID = nMenuID;
    // With a menu ID of 0, right clicks show the built-in menu instead.
    m_nPos = nPos;
}

CWnd* CXTHeaderCtrl::GetParentList() const
{
    // A list control or a list view: both are list view windows.
    HWND parent = ::GetParent(m_hWnd);
    char name[32] = {};
    // Anything other than a list-view parent gives null, and the sort-click and alignment features
    // then do nothing.
    if (!parent || !::GetClassNameA(parent, name, sizeof(name)) || std::strcmp(name, WC_LISTVIEWA) != 0)
        return nullptr;
    return CWnd::FromHandle(parent);
}

void CXTHeaderCtrl::SetAlignment(int nFormat)
{
    // The column is the one under the last right click.
    const int col = HitTest(m_pt);
    CWnd* list = GetParentList();
    if (col < 0 || !list)
        return;
    LVCOLUMNA column{};
    column.mask = LVCF_FMT;
    if (!list->SendMessage(LVM_GETCOLUMNA, col, reinterpret_cast<LPARAM>(&column)))
        return;
    // Only the justification bits are replaced, so other format flags such as an image flag are
    // kept.
    column.fmt = (column.fmt & ~LVCFMT_JUSTIFYMASK) | nFormat;
    list->SendMessage(LVM_SETCOLUMNA, col, reinterpret_cast<LPARAM>(&column));
    list->SendMessage(LVM_SETWORKAREAS, 0, 0);
    list->Invalidate();
}

int CXTHeaderCtrl::GetFrozenColWidth()
{
    int width = 0;
    for (POSITION pos = m_arFrozenCols.GetHeadPosition(); pos;) {
        CRect rc;
        // A frozen index past the last item has no rectangle and adds nothing.
        if (GetItemRect(m_arFrozenCols.GetNext(pos), &rc))
            width += rc.Width();
    }
    return width;
}

void CXTHeaderCtrl::ResizeColumnsToFit(int nWidth)
{
    const int count = GetItemCount();
    // If every column is frozen, or more are listed than exist, nothing is resized.
    const int unfrozen = count - static_cast<int>(m_arFrozenCols.GetCount());
    CWnd* parent = GetParent();
    if (unfrozen <= 0 || !parent)
        return;
    // Integer division: 500 pixels over 3 columns gives 166 each, and the remaining 2 pixels go
    // unused; a share at or below the minimum width leaves every column unchanged.
    const int share = nWidth / unfrozen;
    if (share <= m_nMinColWidth)
        return;
    for (int i = 0; i < count; ++i)
        if (!IsColFrozen(i))
            parent->SendMessage(LVM_SETCOLUMNWIDTH, i, MAKELPARAM(share, 0));
}

void CXTHeaderCtrl::FitFieldWidths(int nWidth)
{
    // A width below 1 means the header's own window width.
    if (nWidth < 1) {
        CRect rc;
        GetWindowRect(&rc);
        nWidth = rc.Width();
    }
    CWnd* parent = GetParent();
    if (parent && (parent->GetStyle() & WS_VSCROLL))
        nWidth -= ::GetSystemMetrics(SM_CXVSCROLL);
    // For example, a 600-pixel header with a 17-pixel scroll bar and 100 pixels of frozen columns
    // leaves 483 pixels to share.
    nWidth -= GetFrozenColWidth();
    ResizeColumnsToFit(nWidth);
}

BOOL CXTHeaderCtrl::IsItemPressed(int iItem)
{
    if (!m_bLBtnDown)
        return FALSE;
    CXTClientCursorPos cursor(this);
    UINT flags = 0;
    const int item = HitTest(cursor, &flags);
    // Pressed means the left button is down and the cursor is on that item's body, not on a
    // divider.
    return (flags & HHT_ONHEADER) && item == iItem;
}

void CXTHeaderCtrl::OnPaint()
{
    CXTHeaderTheme* theme = GetHeaderTheme();
    if (!theme) {
        Default();
        return;
    }
    CPaintDC paint(this);
    CXTClientRect rc(this);
    // Drawing goes to a buffer over the client rectangle, which is copied to the screen when dc
    // goes out of scope.
    CXTBufferedDC dc(paint.m_hDC, rc);
    theme->DrawHeader(&dc, this);
}

LRESULT CXTHeaderCtrl::OnLayout(WPARAM, LPARAM lParam)
{
    if (CXTHeaderTheme* theme = GetHeaderTheme())
        return theme->Layout(reinterpret_cast<LPHDLAYOUT>(lParam), this);
    return Default();
}

void CXTHeaderCtrl::OnDestroy()
{
    // The style releases its per-window data while the window still exists.
    if (CXTHeaderTheme* theme = GetHeaderTheme())
        theme->CleanUp(this);
    Default();
}

void CXTHeaderCtrl::OnSysColorChange()
{
    // The stock control updates its colours first, then the style reloads its metrics.
    Default();
    if (CXTHeaderTheme* theme = GetHeaderTheme())
        theme->RefreshMetrics();
}

void CXTHeaderCtrl::OnLButtonDown(UINT, CPoint)
{
    m_bLBtnDown = TRUE;
    Default();
}

void CXTHeaderCtrl::OnLButtonUp(UINT, CPoint)
{
    m_bLBtnDown = FALSE;
    Default();
}

void CXTHeaderCtrl::OnMouseMove(UINT, CPoint)
{
    CXTHeaderTheme* theme = GetHeaderTheme();
    // The timer is only started for styles that use system themes; calling SetTimer again with the
    // same id resets its interval.
    if (theme && theme->m_bUseWinThemes)
        SetTimer(kHoverTimer, 10);
    Default();
}

void CXTHeaderCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kHoverTimer) {
        Default();
        return;
    }
    CXTClientCursorPos cursor(this);
    const int item = HitTest(cursor);
    // Once the cursor leaves every item the timer stops, and one repaint clears the hot look if
    // one was drawn.
    if (item < 0) {
        KillTimer(kHoverTimer);
        if (m_bPainted)
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        m_bPainted = FALSE;
        return;
    }
    // m_bPainted limits repaints to one per change of hot item instead of one per 10 ms tick.
    if (item != m_iHotItem) {
        m_iHotItem = item;
        m_bPainted = FALSE;
    }
    if (!m_bPainted) {
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        m_bPainted = TRUE;
    }
}

BOOL CXTHeaderCtrl::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_arFrozenCols.IsEmpty()) {
        CXTClientCursorPos cursor(this);
        const int item = HitTest(cursor);
        if (item >= 0) {
            if (IsColFrozen(item)) {
                ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
                return TRUE;
            }
            // The divider of a frozen column also lies in its neighbour.
            const int neighbour = m_bRTL ? item + 1 : item - 1;
            if (neighbour >= 0 && IsColFrozen(neighbour)) {
                CRect rc;
                GetItemRect(item, &rc);
                const BOOL nearHalf = m_bRTL ? cursor.x >= rc.CenterPoint().x : cursor.x < rc.CenterPoint().x;
                if (nearHalf) {
                    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
                    return TRUE;
                }
            }
        }
    }
    // Everywhere else the stock control picks the cursor, which includes the resize cursor.
    return static_cast<BOOL>(Default());
}

BOOL CXTHeaderCtrl::OnItemChanging(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHEADERA*>(pNMHDR);
    // A frozen column refuses every change, not only a change of width.
    BOOL refuse = IsColFrozen(nm->iItem);
    if (!refuse && nm->pitem && (nm->pitem->mask & HDI_WIDTH) && nm->pitem->cxy < m_nMinColWidth)
        refuse = TRUE;
    // FALSE lets the notification go on to the parent; TRUE with a result of 1 cancels the change
    // and keeps it from the parent.
    if (!refuse)
        return FALSE;
    *pResult = 1;
    return TRUE;
}

void CXTHeaderCtrl::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    if (!m_bAutoSize) {
        Default();
        return;
    }
    CRect rc;
    GetWindowRect(&rc);
    // Columns are refitted to the new width only when the size really changes and there are items
    // to fit.
    if (GetItemCount() > 0 && !(lpwndpos->flags & SWP_NOSIZE) && lpwndpos->cx != rc.Width())
        FitFieldWidths(lpwndpos->cx);
}

void CXTHeaderCtrl::OnRButtonDown(UINT, CPoint point)
{
    m_pt = point;
    CWnd* parent = GetParent();
    // A list that does not sort on header clicks, or disabled menus, gives the stock right-click
    // behaviour.
    if (!parent || (parent->GetStyle() & LVS_NOSORTHEADER) || !m_bEnableMenus) {
        Default();
        return;
    }
    CPoint screen = point;
    ClientToScreen(&screen);
    // The application's own menu goes to the owner, or else the parent, which receives its
    // commands.
    if (m_nMenuID) {
        CMenu menu;
        if (menu.LoadMenu(m_nMenuID)) {
            if (CMenu* popup = menu.GetSubMenu(m_nPos)) {
                CWnd* owner = GetOwner();
                popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, owner ? owner : parent);
            }
            menu.DestroyMenu();
        }
        return;
    }
    const int col = HitTest(point);
    // The built-in menu only appears over a column.
    if (col < 0)
        return;
    CMenu menu;
    if (!XTPGetResourceManager()->LoadMenu(&menu, XT_IDM_POPUP))
        return;
    CMenu* popup = menu.GetSubMenu(2);
    if (popup) {
        // The sort direction is checked only for the column that is sorted now.
        if (col == m_nSortedCol)
            popup->CheckMenuItem(m_bAscending ? XT_IDC_SORTASC : XT_IDC_SORTDSC, MF_BYCOMMAND | MF_CHECKED);
        if (CWnd* list = GetParentList()) {
            LVCOLUMNA column{};
            column.mask = LVCF_FMT;
            if (list->SendMessage(LVM_GETCOLUMNA, col, reinterpret_cast<LPARAM>(&column))) {
                const int justify = column.fmt & LVCFMT_JUSTIFYMASK;
                // Any justification other than right or center is shown as left.
                const UINT id = justify == LVCFMT_RIGHT    ? XT_IDC_ALIGNRIGHT
                                : justify == LVCFMT_CENTER ? XT_IDC_ALIGNCENTER
                                                           : XT_IDC_ALIGNLEFT;
                popup->CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
            }
        }
        // Commands go to this header, which maps them to Sort and SetAlignment.
        XTPTrackContextMenu(popup, TPM_RIGHTBUTTON, screen.x, screen.y, this, XT_IDR_HEADER_MENU);
    }
    menu.DestroyMenu();
}

void CXTHeaderCtrl::SendItemClick(int nCol)
{
    CWnd* list = GetParentList();
    if (!list)
        return;
    char text[256] = {};
    HDITEMA item{};
    item.mask = 0xBF;
    item.pszText = text;
    // The text buffer's size is given in characters, 256 of them.
    item.cchTextMax = sizeof(text);
    GetItem(nCol, &item);
    NMHEADERA nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = HDN_ITEMCLICKA;
    nm.iItem = nCol;
    // 1 marks the right mouse button in header click notifications.
    nm.iButton = 1;
    nm.pitem = &item;
    list->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    // After the list, every permanent descendant gets the same notification.
    list->SendMessageToDescendants(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm), TRUE, TRUE);
}

void CXTHeaderCtrl::Sort(BOOL bAscending)
{
    const int col = HitTest(m_pt);
    if (col < 0)
        return;
    // Choosing the current column and direction sends no click.
    if (col == m_nSortedCol && m_bAscending == bAscending)
        return;
    // The new state is stored before the click, so handlers that call GetSortColumn see the new
    // column and direction.
    m_bAscending = bAscending;
    m_nSortedCol = col;
    SendItemClick(col);
}

void CXTHeaderCtrl::OnSortAsc()
{
    Sort(TRUE);
}

void CXTHeaderCtrl::OnSortDsc()
{
    Sort(FALSE);
}

void CXTHeaderCtrl::OnAlignLeft()
{
    SetAlignment(LVCFMT_LEFT);
}

void CXTHeaderCtrl::OnAlignCenter()
{
    SetAlignment(LVCFMT_CENTER);
}

void CXTHeaderCtrl::OnAlignRight()
{
    SetAlignment(LVCFMT_RIGHT);
}

CXTFlatHeaderCtrl::CXTFlatHeaderCtrl()
{
    // A private style means manager-wide theme switches leave this control alone; its
    // OnThemeChanged returns early here because the window does not exist yet.
    SetTheme(new CXTHeaderThemeOfficeXP);
}
