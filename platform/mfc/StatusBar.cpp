/*
 * Keeps a status bar's panes (id, text, text width and style) in a vector and mirrors them into
 * the status control. SetIndicators loads and measures each pane's string, and UpdateAllPanes
 * turns the widths into part edges and sends each pane's text. Setters change the vector first and
 * then call UpdateAllPanes; SetPaneStyle recomputes the edges only when the stretch flag flips.
 * The frame sizes the bar through CalcFixedLayout, and OnUpdateCmdUI runs each non-separator
 * pane's update handler through a CCmdUI subclass that writes back into the panes. The first
 * ID_SEPARATOR pane also serves as the window text.
 */
#include "platform/mfc/StatusBar.h"

#include "platform/mfc/Resource.h"
#include "platform/mfc/StatusBarCtrl.h"
#include "platform/mfc/res/FrameworkIds.h"
#include "platform/win/Input.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(WM_GETTEXT, OnGetText)
    ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
    ON_MESSAGE(SB_SETMINHEIGHT, OnSetMinHeight)
    ON_MESSAGE(WM_SETFONT, OnSetFont)
END_MESSAGE_MAP()

namespace {

constexpr int kPaneMargin = 6; // room around a pane's text

// What a pane's update handler changes: its text, its disabled (empty) or
// popped-out look.
class CStatusCmdUI : public CCmdUI {
public:
    // m_pOther carries the bar and m_nIndex the pane; OnUpdateCmdUI sets both before each update.
    CStatusBar* Bar() const { return static_cast<CStatusBar*>(m_pOther); }
    int Index() const { return static_cast<int>(m_nIndex); }
    // Clears SBPS_DISABLED and sets it again only when disabling; SetPaneStyle then re-sends the
    // text, so a disabled pane goes blank and a re-enabled one shows its text again.
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        UINT style = Bar()->GetPaneStyle(Index()) & ~SBPS_DISABLED;
        Bar()->SetPaneStyle(Index(), bOn ? style : style | SBPS_DISABLED);
    }
    // Any non-zero check state, including the indeterminate 2, gives the pane the popped-out look;
    // zero removes it.
    void SetCheck(int nCheck) override
    {
        UINT style = Bar()->GetPaneStyle(Index()) & ~SBPS_POPOUT;
        Bar()->SetPaneStyle(Index(), nCheck ? style | SBPS_POPOUT : style);
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR lpszText) override { Bar()->SetPaneText(Index(), lpszText); }
};

} // namespace

CStatusBar::CStatusBar()
{
    // The control draws its own borders.
    m_cxLeftBorder = m_cxRightBorder = 0;
    m_cyTopBorder = m_cyBottomBorder = 0;
}

CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

// Registers the control class before the window is created; the window starts with an empty
// rectangle until the frame lays it out.
BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    tavrin::controls::RegisterStatusBar();
    // The bar styles stay with the bar; the frame's layout places the control.
    m_dwStyle = dwStyle & CBRS_ALL;
    // Bits outside CBRS_ALL go to the window, and the CCS flags keep the control from moving,
    // sizing or drawing a divider on its own.
    DWORD windowStyle = (dwStyle & ~CBRS_ALL) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER |
                        CCS_NORESIZE;
    // The bar of a window the user can resize shows the size grip.
    if (pParentWnd && (pParentWnd->GetStyle() & WS_THICKFRAME))
        windowStyle |= SBARS_SIZEGRIP;
    return CWnd::Create(STATUSCLASSNAME, nullptr, windowStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

CStatusBarCtrl& CStatusBar::GetStatusBarCtrl() const
{
    // A wrapper of the control's handle (temporary, freed at idle time).
    return *CWnd::FromHandleAs<CStatusBarCtrl>(m_hWnd);
}

// Measures in the font the control reports, or in the DC's default font when WM_GETFONT returns
// null; the previous font is put back before the DC is released.
int CStatusBar::TextWidth(LPCTSTR lpszText) const
{
    HDC hdc = ::GetDC(m_hWnd);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? ::SelectObject(hdc, font) : nullptr;
    SIZE size{};
    ::GetTextExtentPoint32A(hdc, lpszText, static_cast<int>(std::strlen(lpszText)), &size);
    if (old)
        ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    return size.cx;
}

// Fails on a negative count, or on a null array with a positive count, leaving the panes as they
// were. Otherwise every pane is rebuilt: separators keep empty text and zero width, and a pane
// whose string fails to load stays empty and makes the result FALSE while the remaining panes are
// still filled.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (nIDCount < 0 || (nIDCount > 0 && !lpIDArray))
        return FALSE;
    m_panes.assign(static_cast<size_t>(nIDCount), Pane{0, 0, SBPS_NORMAL, CString()});
    m_nCount = nIDCount;
    BOOL bResult = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        Pane& pane = m_panes[static_cast<size_t>(i)];
        pane.nID = lpIDArray[i];
        if (pane.nID == ID_SEPARATOR)
            continue;
        if (!AfxLoadString(pane.nID, pane.strText)) {
            bResult = FALSE; // a pane without its string stays empty
            continue;
        }
        pane.cxText = TextWidth(pane.strText);
        // A lock's pane shows its lock from the start, not only after the
        // first idle pass (which the first paint does not bring).
        const int lockKey = pane.nID == ID_INDICATOR_CAPS ? VK_CAPITAL
                            : pane.nID == ID_INDICATOR_NUM ? VK_NUMLOCK
                            : pane.nID == ID_INDICATOR_SCRL ? VK_SCROLL
                                                            : 0;
        // The low bit of GetKeyState is the toggle state, so a lock that is off starts disabled
        // and therefore blank.
        if (lockKey && !(::GetKeyState(lockKey) & 1))
            pane.nStyle |= SBPS_DISABLED;
    }
    // A leading separator becomes the borderless pane that takes the spare width, since
    // UpdateAllPanes gives the first SBPS_STRETCH pane what the fixed panes leave.
    if (nIDCount > 0 && m_panes[0].nID == ID_SEPARATOR)
        m_panes[0].nStyle |= SBPS_STRETCH | SBPS_NOBORDERS;
    UpdateAllPanes(TRUE, TRUE);
    return bResult;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_nCount ? m_panes[static_cast<size_t>(nIndex)].nID : 0;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (int i = 0; i < m_nCount; ++i) {
        if (m_panes[static_cast<size_t>(i)].nID == nIDFind)
            return i;
    }
    return -1;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    *lpRect = RECT{0, 0, 0, 0};
    if (nIndex >= 0 && nIndex < m_nCount)
        ::SendMessageA(m_hWnd, SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect));
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_nCount ? m_panes[static_cast<size_t>(nIndex)].strText : CString();
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return FALSE;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    // Null text is stored as empty, and an unchanged text returns TRUE without touching the
    // control. With bUpdate FALSE the text is only stored and appears on the next UpdateAllPanes
    // that sends text.
    CString text(lpszNewText ? lpszNewText : "");
    if (pane.strText == text)
        return TRUE;
    pane.strText = text;
    if (bUpdate && m_hWnd) {
        // A disabled pane shows nothing.
        LPCTSTR shown = (pane.nStyle & SBPS_DISABLED) ? "" : static_cast<LPCTSTR>(pane.strText);
        // The low byte of wParam is the part index, and the style's high byte travels with it as
        // drawing flags; DefWindowProc hands the message straight to the control, past the bar's
        // message map.
        DefWindowProc(SB_SETTEXT, static_cast<WPARAM>(nIndex) | (pane.nStyle & 0xFF00),
                      reinterpret_cast<LPARAM>(shown));
    }
    return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    if (nIndex < 0 || nIndex >= m_nCount) {
        nID = nStyle = 0;
        cxWidth = 0;
        return;
    }
    const Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    nID = pane.nID;
    nStyle = pane.nStyle;
    cxWidth = pane.cxText;
}

// Stores the width as the pane's text width, clamped at zero, then always re-lays out and re-sends
// every pane.
void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    pane.nID = nID;
    pane.nStyle = nStyle;
    pane.cxText = std::max(0, cxWidth);
    UpdateAllPanes(TRUE, TRUE);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_nCount ? m_panes[static_cast<size_t>(nIndex)].nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= m_nCount)
        return;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    if (pane.nStyle == nStyle)
        return;
    // Only a change of SBPS_STRETCH moves edges; disabled or popout changes just need the text
    // sent again.
    bool rects = ((pane.nStyle ^ nStyle) & SBPS_STRETCH) != 0;
    pane.nStyle = nStyle;
    UpdateAllPanes(rects, TRUE);
}

void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText)
{
    // Before the window exists, or with no panes, nothing is sent; the vector still keeps the
    // values for the next call.
    if (!m_hWnd || m_panes.empty())
        return;
    if (bUpdateRects) {
        CRect client;
        GetClientRect(&client);
        // The panes end where the size grip begins, so it covers none of them.
        if (GetStyle() & SBARS_SIZEGRIP)
            client.right -= std::min<int>(::GetSystemMetrics(SM_CXVSCROLL), client.Height());
        // borders[2] is the gap between parts as SB_GETBORDERS reports it.
        int borders[3] = {0, 0, 0};
        DefWindowProc(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
        // Fixed panes take their text's width; the first stretching one the rest.
        int fixed = 0;
        // Only the first SBPS_STRETCH pane stretches; any later one is sized like a fixed pane.
        int stretch = -1;
        for (size_t i = 0; i < m_panes.size(); ++i) {
            if ((m_panes[i].nStyle & SBPS_STRETCH) && stretch < 0)
                stretch = static_cast<int>(i);
            else
                fixed += m_panes[i].cxText + kPaneMargin;
            if (i + 1 < m_panes.size())
                fixed += borders[2];
        }
        // Example: client left 0 and width 400, gap 2, a stretching separator, then panes with
        // text widths 30 and 40: fixed = 2 + 36 + 2 + 46 = 86, so the separator is 314 wide and
        // the right edges are 314, 352 and 400.
        std::vector<int> rights(m_panes.size());
        int x = client.left;
        for (size_t i = 0; i < m_panes.size(); ++i) {
            int width = static_cast<int>(i) == stretch ? std::max(0, client.Width() - fixed)
                                                       : m_panes[i].cxText + kPaneMargin;
            x += width;
            rights[i] = x;
            x += borders[2];
        }
        // SB_SETPARTS takes each part's right edge, so rights holds running positions, not widths.
        DefWindowProc(SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
    }
    if (bUpdateText) {
        for (size_t i = 0; i < m_panes.size(); ++i) {
            const Pane& pane = m_panes[i];
            LPCTSTR shown = (pane.nStyle & SBPS_DISABLED) ? "" : static_cast<LPCTSTR>(pane.strText);
            DefWindowProc(SB_SETTEXT, i | (pane.nStyle & 0xFF00), reinterpret_cast<LPARAM>(shown));
        }
    }
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    // The control's height: a line of its font and a little room inside its
    // vertical borders, at least the minimum height.
    HDC hdc = ::GetDC(m_hWnd);
    // GetDC(nullptr) gives the screen's DC, so before the window exists the height is measured in
    // that DC's default font with borders taken as 0, 2, 2.
    HFONT font = m_hWnd ? reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)) : nullptr;
    HGDIOBJ old = font ? ::SelectObject(hdc, font) : nullptr;
    TEXTMETRICA tm{};
    ::GetTextMetricsA(hdc, &tm);
    if (old)
        ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    int borders[3] = {0, 2, 2};
    if (m_hWnd)
        DefWindowProc(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    // Example: a 13-pixel font, no minimum height and a vertical border of 2 give max(15, 0) + 4 =
    // 19 pixels.
    size.cy = std::max<int>(tm.tmHeight + 2, m_nMinHeight) + 2 * borders[1];
    return size;
}

void CStatusBar::OnSize(UINT, int, int)
{
    // The control handles the size change first; the panes are then spread over the new width,
    // with their text left as it is.
    Default();
    UpdateAllPanes(TRUE, FALSE);
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam)
{
    // WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH all act on the first ID_SEPARATOR pane; without
    // one, setting returns FALSE and the others report an empty text.
    int nIndex = CommandToIndex(ID_SEPARATOR);
    if (nIndex < 0)
        return FALSE;
    SetPaneText(nIndex, reinterpret_cast<LPCTSTR>(lParam));
    return TRUE;
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam)
{
    int nIndex = CommandToIndex(ID_SEPARATOR);
    CString text = nIndex >= 0 ? GetPaneText(nIndex) : CString();
    auto* buffer = reinterpret_cast<LPTSTR>(lParam);
    // A null buffer or zero size copies nothing and returns 0.
    if (!buffer || wParam == 0)
        return 0;
    return tavrin::win::CopyWholeCharacters(std::string(static_cast<LPCTSTR>(text)), buffer,
                                            static_cast<int>(wParam));
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM)
{
    int nIndex = CommandToIndex(ID_SEPARATOR);
    return nIndex >= 0 ? GetPaneText(nIndex).GetLength() : 0;
}

LRESULT CStatusBar::OnSetMinHeight(WPARAM wParam, LPARAM)
{
    // The minimum is stored for CalcFixedLayout before the control sees the message, and the
    // docking frame is asked to redo its layout later so the bar's height follows.
    m_nMinHeight = static_cast<int>(wParam);
    LRESULT result = Default();
    if (CFrameWnd* pFrame = GetDockingFrame())
        pFrame->DelayRecalcLayout();
    return result;
}

LRESULT CStatusBar::OnSetFont(WPARAM, LPARAM)
{
    // Default runs first so the control already holds the new font when TextWidth asks for it with
    // WM_GETFONT; only the edges are recomputed, since the texts are unchanged.
    LRESULT result = Default();
    // Text widths follow the font.
    for (Pane& pane : m_panes) {
        if (pane.nID != ID_SEPARATOR)
            pane.cxText = TextWidth(pane.strText);
    }
    UpdateAllPanes(TRUE, FALSE);
    return result;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    // The loop counter is the CCmdUI's own m_nIndex, so each handler reaches the pane it updates
    // through Index().
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_nCount);
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[state.m_nIndex].nID;
        if (state.m_nID == ID_SEPARATOR)
            continue;
        // The bar's own handlers first; a pane nobody handles stays as it is.
        if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        // Routes the update through the target frame's command handlers.
        state.DoUpdate(pTarget, FALSE);
    }
}
