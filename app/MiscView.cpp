/*
 * Shows, below a caption bar, either the status-log list or the current class's page in a browser
 * control, both laid over the same rectangle; the stored value of CFG_MISC_CUR_VISIBLE picks which
 * one is visible. ShowLog stores a choice, then ShowChosenView reads it back to show one window
 * and hide the other, and the caption's text follows. Layout runs at the first update and on each
 * position change and sizes the caption and both windows from the client rectangle.
 * PreTranslateMessage catches button presses anywhere inside the pane: they make it the active
 * view, open its menu on a right click, or swap the two windows on a double click. ShowClassPage
 * sets the class page's width statement to the pane's width through RewriteWidth before navigating
 * to it.
 */
#include "app/MiscView.h"

#include "app/CurrentSelection.h"
#include "app/ItemImages.h"
#include "app/PageFiles.h"
#include "app/MainFrm.h"
#include "core/model/Account.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "platform/base/AtomicWrite.h"
#include "platform/base/FileApi.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/WndMessages.h"
#include "res/resource.h"
#include "toolkit/commandbars/bars/XTPTrackContextMenu.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

IMPLEMENT_DYNCREATE(CMiscView, CFormView)

BEGIN_MESSAGE_MAP(CMiscView, CFormView)
    ON_WM_CREATE()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_SYSCOLORCHANGE()
    ON_COMMAND(ID_MISC_SHOW_LOG, OnShowLog)
    ON_UPDATE_COMMAND_UI(ID_MISC_SHOW_LOG, OnUpdateShowLog)
    ON_COMMAND(ID_MISC_SHOW_CLASS_INFO, OnShowClassInfo)
    ON_UPDATE_COMMAND_UI(ID_MISC_SHOW_CLASS_INFO, OnUpdateShowClassInfo)
    ON_COMMAND(ID_MISC_HIDE, OnHide)
    ON_UPDATE_COMMAND_UI(ID_MISC_HIDE, OnUpdateHide)
    ON_COMMAND(IDC_MISC_CAPTION, OnHide)
    ON_COMMAND(ID_COPY, OnCopy)
    ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
    ON_COMMAND(ID_CUT, OnCut)
    ON_COMMAND(ID_PASTE, OnPaste)
    ON_COMMAND(ID_UNDO, OnUndo)
END_MESSAGE_MAP()

namespace {

// Height in pixels of the caption bar; Layout places the log list and the browser from this offset
// down.
const int kCaptionHeight = 19;

// Any stored value other than "0" picks the log; ShowChosenView, the edit commands and
// OnUpdateShowClassInfo decide by this test.
bool LogShown() { return GetConfig(CFG_MISC_CUR_VISIBLE) != "0"; }

// Case-insensitive search for an ASCII needle.
size_t FindNoCase(const std::string& text, const std::string& needle, size_t from)
{
    // The start is clamped to the text's size, so a from past the end searches an empty range and
    // gives npos. Each byte goes through unsigned char before tolower, which keeps bytes above 127
    // out of its negative range. Example: "<script" in "x<SCRIPT>" from 0 matches at 1. An empty
    // needle matches at the clamped start, unless that start is the end.
    auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())), text.end(),
                          needle.begin(), needle.end(), [](char a, char b) {
                              return std::tolower(static_cast<unsigned char>(a)) ==
                                     std::tolower(static_cast<unsigned char>(b));
                          });
    // The offset counts from the beginning of text, not from from, so a caller can pass it
    // straight back as the next start.
    return it == text.end() ? std::string::npos : static_cast<size_t>(it - text.begin());
}

} // namespace

// The dialog template supplies the log list and the browser control, which DoDataExchange binds to
// the members.
CMiscView::CMiscView() : CFormView(IDD_MISC_VIEW) {}

CMiscView::~CMiscView() = default;

void CMiscView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MISC_LOG, m_wndLog);
    DDX_Control(pDX, IDC_MISC_BROWSER, m_wndBrowser);
}

int CMiscView::OnCreate(LPCREATESTRUCT lpcs)
{
    // The window must exist before the caption can be created as its child; a failed base creation
    // ends creation with -1.
    if (CFormView::OnCreate(lpcs) == -1)
        return -1;
    // The caption starts with an empty rectangle and gets its size from Layout. Its ID is
    // IDC_MISC_CAPTION, which the message map routes to OnHide.
    if (!m_wndCaption.Create(this, "其他信息", CPWS_EX_RAISED_EDGE | CPWS_EX_CLOSEBUTTON,
                             WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, CRect(0, 0, 0, 0), IDC_MISC_CAPTION))
        return -1;
    // The caption shows the log's title only when the stored value is exactly "1".
    m_wndCaption.UpdateCaption(GetConfig(CFG_MISC_CUR_VISIBLE) == "1" ? "状态记录" : "班级信息",
                               nullptr);
    return 0;
}

void CMiscView::Layout()
{
    CRect client;
    GetClientRect(&client);
    // Layout can run from OnWindowPosChanged before the caption is created or the controls are
    // bound, so each child is moved only once it has a window.
    if (m_wndCaption.m_hWnd)
        m_wndCaption.SetWindowPos(nullptr, 0, 0, client.Width(), kCaptionHeight,
                                  SWP_NOZORDER | SWP_NOACTIVATE);
    // The bottom is held at least at the caption's height, so a client area shorter than the
    // caption gives an empty rectangle rather than an inverted one: with a client 10 pixels high
    // the rectangle runs from 19 to 19.
    const CRect rest(0, kCaptionHeight, client.Width(), std::max<int>(client.bottom, kCaptionHeight));
    if (m_wndBrowser.m_hWnd)
        m_wndBrowser.MoveWindow(&rest);
    if (m_wndLog.m_hWnd) {
        m_wndLog.MoveWindow(&rest);
        CRect list;
        m_wndLog.GetWindowRect(&list);
        // Column 0 was inserted with width 0, so column 1, which holds the log lines, takes the
        // list's whole width less a vertical scroll bar: a 300-pixel list with a 17-pixel bar
        // gives it 283.
        m_wndLog.SetColumnWidth(1, list.Width() - ::GetSystemMetrics(SM_CXVSCROLL));
    }
}

void CMiscView::OnInitialUpdate()
{
    // A zero scroll size keeps the form view from scrolling; its children are sized to the client
    // area instead.
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    // The base OnInitialUpdate runs DoDataExchange, so the m_hWnd tests below see the bound
    // controls.
    CFormView::OnInitialUpdate();
    if (m_wndBrowser.m_hWnd) {
        // The browser is laid out before its first navigation, so the empty page opens at the
        // pane's size.
        Layout();
        m_wndBrowser.Navigate(tavrin::app::EmptyPagePath());
    }
    tavrin::app::MakeItemImageList(m_imageList);
    if (m_wndLog.m_hWnd) {
        m_wndLog.AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        if (m_imageList.GetSafeHandle())
            m_wndLog.SetImageList(&m_imageList, LVSIL_SMALL);
        // Both columns start with no caption and no width; Layout then gives column 1 its width.
        m_wndLog.InsertColumn(0, "", LVCFMT_LEFT, 0);
        m_wndLog.InsertColumn(1, "", LVCFMT_LEFT, 0);
        Layout();
    }
    // Both windows fill the same rectangle: the list is raised above the browser, and
    // ShowChosenView then hides whichever one the stored choice does not show.
    if (m_wndBrowser.m_hWnd && m_wndLog.m_hWnd) {
        ::SetWindowPos(m_wndLog.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ShowChosenView();
    }
    CMainFrame* frame = dynamic_cast<CMainFrame*>(GetParentFrame());
    // The stored visibility is read with atoi, so "0", or a value that does not begin with a
    // number, hides the pane at start.
    if (frame && std::atoi(static_cast<LPCTSTR>(GetConfig(CFG_PLACEMENT_PANE_1_2_VISIBLE))) == 0)
        frame->ShowOtherInfoPane(FALSE);
}

void CMiscView::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CFormView::OnWindowPosChanged(lpwndpos);
    // Layout runs after the base handler, from the client size the new position gives.
    Layout();
}

void CMiscView::OnSysColorChange()
{
    CFormView::OnSysColorChange();
    // The caption takes its colours from the system again, so it follows a change of the system
    // colour scheme.
    m_wndCaption.SetCaptionColors(::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_BTNFACE),
                                  ::GetSysColor(COLOR_BTNTEXT));
}

BOOL CMiscView::PreTranslateMessage(MSG* pMsg)
{
    // IsChild accepts any descendant, so messages for the list, the browser and the browser's
    // inner windows all count as the pane's.
    const bool ours = pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd);
    const bool press = pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_RBUTTONDOWN ||
                       pMsg->message == WM_MBUTTONDOWN || pMsg->message == WM_LBUTTONDBLCLK;
    // A click in the pane makes it the frame's active view, so the commands
    // of its menu and of the copy and select-all keys reach it.
    if (ours && press) {
        if (CFrameWnd* frame = GetParentFrame())
            frame->SetActiveView(this, FALSE);
    }
    // The right-button press is swallowed by returning TRUE, so neither the list nor the page
    // opens its own menu; the pane's menu appears at the cursor instead.
    if (ours && pMsg->message == WM_RBUTTONDOWN) {
        CMenu menu;
        if (menu.LoadMenu(IDR_MISC_MENU)) {
            if (CMenu* popup = menu.GetSubMenu(0)) {
                POINT pt;
                ::GetCursorPos(&pt);
                // The main window owns the menu, so its commands go through the frame to the
                // active view, which the press above has just made this one.
                XTPTrackContextMenu(popup, 0, pt.x, pt.y, AfxGetMainWnd());
            }
        }
        return TRUE;
    }
    // A double click anywhere in the pane swaps the log and the class page; it is swallowed, so
    // the list or page never sees it.
    if (ours && pMsg->message == WM_LBUTTONDBLCLK) {
        ShowLog(!LogShown());
        return TRUE;
    }
    return CFormView::PreTranslateMessage(pMsg);
}

void CMiscView::ShowLog(BOOL bLog)
{
    // The choice is stored first, because ShowChosenView reads it back through LogShown rather
    // than taking bLog.
    SetConfigInt(CFG_MISC_CUR_VISIBLE, bLog ? 1 : 0);
    ShowChosenView();
    m_wndCaption.UpdateCaption(bLog ? "状态记录" : "班级信息", nullptr);
}

void CMiscView::ShowChosenView()
{
    if (!m_wndLog.m_hWnd)
        return;
    m_wndLog.ShowWindow(LogShown() ? SW_SHOW : SW_HIDE);
    // The page's engine draws above our windows: it goes while the log lies over it.
    if (m_wndBrowser.m_hWnd)
        m_wndBrowser.ShowWindow(LogShown() ? SW_HIDE : SW_SHOW);
}

void CMiscView::OnShowLog() { ShowLog(TRUE); }

void CMiscView::OnShowClassInfo() { ShowLog(FALSE); }

void CMiscView::OnHide()
{
    if (CMainFrame* frame = dynamic_cast<CMainFrame*>(GetParentFrame()))
        frame->ShowOtherInfoPane(FALSE);
}

// The log item is checked only for a stored "1".
void CMiscView::OnUpdateShowLog(CCmdUI* pCmdUI) { pCmdUI->SetCheck(GetConfig(CFG_MISC_CUR_VISIBLE) == "1"); }

void CMiscView::OnUpdateShowClassInfo(CCmdUI* pCmdUI) { pCmdUI->SetCheck(!LogShown()); }

void CMiscView::OnUpdateHide(CCmdUI*) {}

void CMiscView::OnCopy()
{
    // The browser gets the command only while it is the visible window; with the log shown these
    // commands do nothing.
    if (!LogShown() && m_wndBrowser.m_hWnd)
        m_wndBrowser.ExecWB(OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER);
}

void CMiscView::OnSelectAll()
{
    if (!LogShown() && m_wndBrowser.m_hWnd)
        m_wndBrowser.ExecWB(OLECMDID_SELECTALL, OLECMDEXECOPT_DONTPROMPTUSER);
}

// The frame's keys would keep these from a form field of the class page: the
// page's engine does them there, and nothing elsewhere.
void CMiscView::OnCut()
{
    if (!LogShown() && m_wndBrowser.m_hWnd)
        m_wndBrowser.ExecWB(OLECMDID_CUT, OLECMDEXECOPT_DONTPROMPTUSER);
}

void CMiscView::OnPaste()
{
    if (!LogShown() && m_wndBrowser.m_hWnd)
        m_wndBrowser.ExecWB(OLECMDID_PASTE, OLECMDEXECOPT_DONTPROMPTUSER);
}

void CMiscView::OnUndo()
{
    if (!LogShown() && m_wndBrowser.m_hWnd)
        m_wndBrowser.ExecWB(OLECMDID_UNDO, OLECMDEXECOPT_DONTPROMPTUSER);
}

void CMiscView::RefreshLog()
{
    if (!m_wndLog.m_hWnd)
        return;
    // Drawing is held off while every row is removed and inserted again, so the list repaints
    // once.
    m_wndLog.SetRedraw(FALSE);
    m_wndLog.DeleteAllItems();
    // Each line goes on top: the newest ends first.
    if (CAccount* account = tavrin::app::GetCurrentAccount()) {
        // Inserting each line at row 0 reverses the order: account lines A0, A1 and class line C0
        // end as C0, A1, A0, so class lines come above account lines. The text goes into column 1,
        // the visible one.
        for (int i = 0; i < account->GetLogCount(); ++i) {
            m_wndLog.InsertItem(0, "");
            m_wndLog.SetItemText(0, 1, account->GetLogLine(i));
        }
    }
    if (CSchoolClass* schoolClass = tavrin::app::GetCurrentClass()) {
        for (int i = 0; i < schoolClass->GetLogCount(); ++i) {
            m_wndLog.InsertItem(0, "");
            m_wndLog.SetItemText(0, 1, schoolClass->GetLogLine(i));
        }
    }
    m_wndLog.SetRedraw(TRUE);
    // Switching drawing on shows a hidden list: it would lie over the class page.
    ShowChosenView();
}

bool CMiscView::RewriteWidth(std::string& page, int width)
{
    static const std::string kStatement = "var width = ";
    // The statement is searched for only after the first "<script" tag and before the swap_size
    // function that follows it; a page lacking either is left untouched.
    const size_t script = FindNoCase(page, "<script", 0);
    if (script == std::string::npos)
        return false;
    const size_t swap = FindNoCase(page, "function swap_size(o)", script);
    if (swap == std::string::npos)
        return false;
    // Only digits may stand between the text and its semicolon: a remote
    // value in a script string never becomes the statement replaced.
    std::string statement;
    // Candidates are tried in turn from the script tag, stepping one byte past each hit, until one
    // lies before swap_size and is followed by digits and a semicolon; that text becomes
    // statement.
    for (size_t at = FindNoCase(page, kStatement, script); at != std::string::npos && at < swap;
         at = FindNoCase(page, kStatement, at + 1)) {
        size_t end = at + kStatement.size();
        while (end < page.size() && std::isdigit(static_cast<unsigned char>(page[end])))
            ++end;
        // At least one digit is required, so "var width = ;" is skipped, and a statement that
        // reaches the end of the page without its semicolon does not count.
        if (end > at + kStatement.size() && end < page.size() && page[end] == ';') {
            statement = page.substr(at, end + 1 - at);
            break;
        }
    }
    if (statement.empty())
        return false;
    // The replacement is written in this exact spelling, even where the page's statement differed
    // in case.
    const std::string replacement = "var width = " + std::to_string(width) + ";";
    // Every exact copy of the found statement is replaced, wherever it lies in the page; each
    // search resumes after the text just inserted, so that text is never matched again. Example:
    // width 600 turns each "var width = 580;" into "var width = 600;".
    for (size_t at = page.find(statement); at != std::string::npos;
         at = page.find(statement, at + replacement.size())) {
        page.replace(at, statement.size(), replacement);
    }
    // True also when the new statement equals the old one; ShowClassPage compares the texts to
    // decide whether to write.
    return true;
}

void CMiscView::ShowClassPage()
{
    if (!m_wndBrowser.m_hWnd)
        return;
    CString path;
    if (CSchoolClass* schoolClass = tavrin::app::GetCurrentClass()) {
        CAccount* account = schoolClass->GetAccount();
        // Without an account the folder part is empty, so the path begins with the backslash.
        path.Format("%s\\%s\\misc.htm", account ? static_cast<LPCTSTR>(account->GetDataFolder()) : "",
                    static_cast<LPCTSTR>(schoolClass->GetId()));
        // A page that cannot be read whole is shown as it is.
        std::string page;
        CRect client;
        GetClientRect(&client);
        // Written only when the width changed: the page holds the class's
        // only copy of its information, so a write waits for the disk.
        std::string sized;
        // The rewrite works on a copy (sized = page), so page keeps the text as read for the
        // comparison. The width is the pane's client width less 15: a 600-pixel pane writes 585.
        if (tavrin::ReadWholeFile(path, page) && RewriteWidth(sized = page, client.Width() - 15) && sized != page)
            tavrin::WriteFileAtomic(path, sized.data(), sized.size());
    }
    // Without a class, or when the class's page is missing, the empty page is shown instead.
    if (!tavrin::app::PageFileExists(path))
        path = tavrin::app::EmptyPagePath();
    // When no page file exists at all, the browser keeps what it shows.
    if (tavrin::app::PageFileExists(path))
        m_wndBrowser.Navigate(path);
}
