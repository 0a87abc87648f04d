// The HTML view and the control container on the headless engine: a view
// navigates, reads its location, copies and selects all; links and posted
// forms reach OnBeforeNavigate2 with their bytes and a cancel keeps the
// page; the view's host answers reach the engine; a form's template control
// of the WebBrowser class id is a browser driven through dispatch ids; a
// site made by an installed manager answers for a control made later.
#include "platform/base/Path.h"
#include "platform/browser/BrowserWindow.h"
#include "platform/browser/HeadlessEngine.h"
#include "platform/controls/CommCtrl.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/HtmlView.h"
#include "tests/platform/mfc/FrameworkFixture.h"
#include "tests/platform/mfc/fixtures/mfc_fixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using tavrin::browser::Command;
using tavrin::browser::HeadlessEngine;

// Tests for a suffix; checking the sizes first keeps s.size() - tail.size() from wrapping below
// zero, so "a.htm" against "/page.htm" is false instead of a compare from a huge offset, and an
// empty tail always matches.
bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One OnBeforeNavigate2 call as the view received it: the URL, the headers and the posted body,
// kept as raw bytes.
struct Seen {
    std::string url;
    std::string headers;
    std::string posted;
};

// Records each navigation the browser reports and counts context menu requests; m_ownMenu decides
// whether the view claims the menu or leaves it to the base class.
class CRecordingView : public CHtmlView {
public:
    std::vector<Seen> m_seen;
    int m_menus = 0;
    bool m_ownMenu = false;
    // The body is built from the byte array's pointer and size, so zero bytes inside it survive;
    // any URL starting with "tavrin:" (rfind at position 0 is a prefix test) is cancelled, which
    // keeps the current page, while every other URL is allowed.
    void OnBeforeNavigate2(LPCTSTR lpszURL, DWORD, LPCTSTR, CByteArray& baPostedData, LPCTSTR lpszHeaders,
                           BOOL* pbCancel) override
    {
        std::string posted(reinterpret_cast<const char*>(baPostedData.GetData()),
                           static_cast<size_t>(baPostedData.GetSize()));
        m_seen.push_back({lpszURL, lpszHeaders, posted});
        if (std::string(lpszURL).rfind("tavrin:", 0) == 0)
            *pbCancel = TRUE;
    }
    // Each request is counted; returning S_OK when m_ownMenu is set makes the engine skip its own
    // menu, which the tests observe as ContextMenu returning false.
    HRESULT OnShowContextMenu(DWORD dwID, LPPOINT ppt, LPUNKNOWN a, LPDISPATCH b) override
    {
        ++m_menus;
        return m_ownMenu ? S_OK : CHtmlView::OnShowContextMenu(dwID, ppt, a, b);
    }
};

// What the program's form-hosted browser wrapper does: automation by dispatch id.
class CBrowserWrapper : public CWnd {
public:
    // Invokes the dispatch id with one BSTR and four optional variant arguments, all passed as
    // null pointers.
    void Navigate(LPCTSTR url)
    {
        static const BYTE parms[] = VTS_BSTR VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT;
        InvokeHelper(0x68, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, url, nullptr, nullptr, nullptr, nullptr);
    }
    // Invokes the dispatch id with two longs and two null variant pointers; nothing is returned,
    // and the test expects an unsupported command to change nothing.
    void ExecWB(long cmdID, long option)
    {
        static const BYTE parms[] = VTS_I4 VTS_I4 VTS_PVARIANT VTS_PVARIANT;
        InvokeHelper(0x1F6, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, cmdID, option, nullptr, nullptr);
    }
    // Reads a BSTR property by dispatch id straight into the CString.
    CString GetLocationURL()
    {
        CString result;
        InvokeHelper(0xD3, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
        return result;
    }
};

// A form from the IDD_BROWSER_FORM template; DoDataExchange attaches m_browser to the template's
// IDC_FORM_BROWSER window, so m_browser has no handle until data exchange has run.
class CBrowserForm : public CFormView {
public:
    CBrowserForm() : CFormView(IDD_BROWSER_FORM) {}
    CBrowserWrapper m_browser;
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_FORM_BROWSER, m_browser); }
};

// A site that shows the page's message boxes itself.
class CBoxSite : public COleControlSite {
public:
    // Collects the text of each message box the page asks for instead of showing it.
    explicit CBoxSite(COleControlContainer* pCont) : COleControlSite(pCont) {}
    std::vector<std::string> m_boxes;
    // Adds an IDocHostShowUI part to the site; ShowHelp is refused with E_NOTIMPL.
    BEGIN_INTERFACE_PART(ShowUI, IDocHostShowUI)
    STDMETHOD(ShowMessage)(HWND, LPOLESTR text, LPOLESTR, DWORD, LPOLESTR, DWORD, LRESULT*) override;
    STDMETHOD(ShowHelp)(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) override { return E_NOTIMPL; }
    END_INTERFACE_PART(ShowUI)
    DECLARE_INTERFACE_MAP()
};
// Ties IID_IDocHostShowUI to the ShowUI part, so a query for that interface on the site reaches
// XShowUI.
BEGIN_INTERFACE_MAP(CBoxSite, COleControlSite)
    INTERFACE_PART(CBoxSite, IID_IDocHostShowUI, ShowUI)
END_INTERFACE_MAP()
IMPLEMENT_PART_UNKNOWN(CBoxSite, ShowUI)
HRESULT CBoxSite::XShowUI::ShowMessage(HWND, LPOLESTR text, LPOLESTR, DWORD, LPOLESTR, DWORD, LRESULT*)
{
    // METHOD_PROLOGUE recovers the enclosing CBoxSite as pThis; recording the text and returning
    // S_OK tells the engine the box was shown, so Alert returns false.
    METHOD_PROLOGUE(CBoxSite, ShowUI)
    pThis->m_boxes.push_back(text);
    return S_OK;
}

// Counts every site it is asked for and answers each with a new CBoxSite.
class CBoxManager : public COccManager {
public:
    int m_sites = 0;
    COleControlSite* CreateSite(COleControlContainer* pCont) override
    {
        ++m_sites;
        return new CBoxSite(pCont);
    }
};

// One link and one form whose targets start with "tavrin:", plus a link to other.htm; the form
// posts a hidden field and a named submit button, which the tests expect in document order in the
// body.
const char* const kPage = "<html><body><a href=\"tavrin:下一页\">下一页</a><a href=\"other.htm\">other</a>"
                          "<form action=\"tavrin:投票\" method=\"post\"><input type=hidden name=id value=\"42\">"
                          "<input type=submit name=ok value=\"投票\"></form></body></html>";

// SetUp writes both pages into a temporary directory and keeps the program path of page.htm, so
// relative links resolve beside it.
struct HtmlViewTest : tavrin::test::FramedTest {
    tavrin::test::TempDir dir;
    std::string page;
    void SetUp() override
    {
        FramedTest::SetUp();
        auto file = dir.Write("page.htm", kPage);
        dir.Write("other.htm", "<html>other</html>");
        page = tavrin::ProgramPath(file.string()).Str();
    }
    // Makes a recording view as the frame's main pane; nullptr when creation fails, so callers
    // assert on it.
    CRecordingView* MakeView()
    {
        auto* view = new CRecordingView;
        if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame, AFX_IDW_PANE_FIRST))
            return nullptr;
        return view;
    }
};

TEST_F(HtmlViewTest, TheViewNavigatesCopiesAndSelectsAll)
{
    CRecordingView* view = MakeView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->m_pBrowserApp, nullptr);
    EXPECT_EQ(view->m_wndBrowser.GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_EQ(CWnd::FromHandlePermanent(view->m_wndBrowser.m_hWnd), &view->m_wndBrowser);
    // Before any navigation the location is empty.
    EXPECT_STREQ(view->GetLocationURL(), "");
    view->Navigate2(page.c_str());
    std::string location = static_cast<LPCTSTR>(view->GetLocationURL());
    EXPECT_TRUE(EndsWith(location, "/page.htm")) << location;
    // Navigate2 raises exactly one OnBeforeNavigate2, and its URL equals the location read
    // afterwards.
    ASSERT_EQ(view->m_seen.size(), 1u);
    EXPECT_EQ(view->m_seen[0].url, location);

    HeadlessEngine* engine = HeadlessEngine::FromHost(view->m_wndBrowser.m_hWnd);
    ASSERT_NE(engine, nullptr);
    // A selection must exist first so that copying has something to act on.
    ASSERT_TRUE(engine->SelectOnPage("下一页"));
    view->ExecWB(OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr);
    view->ExecWB(OLECMDID_SELECTALL, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr);
    // The engine keeps the commands it ran in order, so both calls must arrive, copy first.
    EXPECT_EQ(engine->GetCommands(), (std::vector<Command>{Command::Copy, Command::SelectAll}));

    // The browser keeps to the view's client area.
    view->MoveWindow(10, 10, 240, 170);
    // The browser's screen rectangle, mapped into the view's client coordinates, must equal the
    // client rectangle after the move.
    CRect browser;
    view->m_wndBrowser.GetWindowRect(&browser);
    view->ScreenToClient(&browser);
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(browser, client);
}

TEST_F(HtmlViewTest, LinksAndPostedFormsArriveWithTheirBytes)
{
    CRecordingView* view = MakeView();
    ASSERT_NE(view, nullptr);
    view->Navigate(page.c_str());
    const std::string location = static_cast<LPCTSTR>(view->GetLocationURL());
    HeadlessEngine* engine = HeadlessEngine::FromHost(view->m_wndBrowser.m_hWnd);
    ASSERT_NE(engine, nullptr);
    // Drops the record of the first navigation so that index 0 is the link and index 1 the form.
    view->m_seen.clear();

    ASSERT_TRUE(engine->FollowLink("下一页"));
    ASSERT_TRUE(engine->SubmitForm(0));
    // Both targets start with "tavrin:", so both are recorded and both are cancelled.
    ASSERT_EQ(view->m_seen.size(), 2u);
    EXPECT_EQ(view->m_seen[0].url, "tavrin:下一页");
    EXPECT_EQ(view->m_seen[0].posted, "");
    EXPECT_EQ(view->m_seen[1].url, "tavrin:投票");
    // The header must match exactly, the trailing CRLF included.
    EXPECT_EQ(view->m_seen[1].headers, "Content-Type: application/x-www-form-urlencoded\r\n");
    EXPECT_EQ(view->m_seen[1].posted, "id=42&ok=%CD%B6%C6%B1");
    // Cancelled: still on the page.
    EXPECT_EQ(std::string(view->GetLocationURL()), location);

    // A target without the prefix is not cancelled, so the location changes.
    ASSERT_TRUE(engine->FollowLink("other"));
    EXPECT_TRUE(EndsWith(std::string(view->GetLocationURL()), "/other.htm"));
}

TEST_F(HtmlViewTest, TheViewsHostAnswersReachTheEngine)
{
    CRecordingView* view = MakeView();
    ASSERT_NE(view, nullptr);
    tavrin::browser::Engine* engine = tavrin::browser::GetBrowserEngine(view->m_wndBrowser.m_hWnd);
    ASSERT_NE(engine, nullptr);
    const tavrin::browser::HostUi& ui = engine->GetHostUi();
    // The view's default host answers: no 3D border and no external object.
    EXPECT_FALSE(ui.border3d);
    EXPECT_FALSE(ui.externalObject);
    // The engine shows its own menu and message boxes until the view shows its own menu.
    HeadlessEngine* headless = HeadlessEngine::FromHost(view->m_wndBrowser.m_hWnd);
    ASSERT_NE(headless, nullptr);
    // True means the engine showed its own menu, as it does while the view defers to the base
    // class; once m_ownMenu is set it returns false, and m_menus reaches 2 because both requests
    // reached the override.
    EXPECT_TRUE(headless->ContextMenu(POINT{5, 5}));
    EXPECT_TRUE(headless->Alert("提示"));
    view->m_ownMenu = true;
    EXPECT_FALSE(headless->ContextMenu(POINT{5, 5}));
    EXPECT_EQ(view->m_menus, 2);
    // No edge: the page fills the browser's window.
    EXPECT_FALSE(view->m_wndBrowser.GetExStyle() & WS_EX_CLIENTEDGE);
    // Equal window and client sizes mean the browser window has no edge.
    CRect window, client;
    view->m_wndBrowser.GetWindowRect(&window);
    view->m_wndBrowser.GetClientRect(&client);
    EXPECT_EQ(window.Size(), client.Size());
}

// A view answering with the page's edge kept.
class CEdgedView : public CHtmlView {
public:
    // Takes the base class answer and then clears only the no-border flag, returning the base
    // result unchanged.
    HRESULT OnGetHostInfo(DOCHOSTUIINFO* pInfo) override
    {
        HRESULT hr = CHtmlView::OnGetHostInfo(pInfo);
        pInfo->dwFlags &= ~static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER);
        return hr;
    }
};

TEST_F(HtmlViewTest, AnEdgeAskedForSinksThePage)
{
    auto* view = new CEdgedView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame,
                             AFX_IDW_PANE_FIRST));
    // With the flag cleared the browser gets a client edge, so its client area is smaller than its
    // window in both directions.
    EXPECT_TRUE(view->m_wndBrowser.GetExStyle() & WS_EX_CLIENTEDGE);
    CRect window, client;
    view->m_wndBrowser.GetWindowRect(&window);
    view->m_wndBrowser.GetClientRect(&client);
    EXPECT_LT(client.Width(), window.Width());
    EXPECT_LT(client.Height(), window.Height());
}

TEST_F(HtmlViewTest, AFormsTemplateBrowserIsDrivenByDispatchIds)
{
    // Called with no manager so the form template's browser control can be created with the
    // default site.
    AfxEnableControlContainer();
    auto* form = new CBrowserForm;
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame, AFX_IDW_PANE_FIRST));
    HWND hBrowser = ::GetDlgItem(form->m_hWnd, IDC_FORM_BROWSER);
    ASSERT_NE(hBrowser, nullptr);
    EXPECT_NE(tavrin::browser::GetBrowserEngine(hBrowser), nullptr);
    // The template's tab-stop style is kept and its other control, the list, is made too.
    EXPECT_TRUE(::GetWindowLongA(hBrowser, GWL_STYLE) & WS_TABSTOP);
    EXPECT_NE(::GetDlgItem(form->m_hWnd, IDC_FORM_LIST), nullptr);
    // WM_INITIALUPDATE runs data exchange, which attaches m_browser to the template window checked
    // next.
    form->SendMessage(WM_INITIALUPDATE);
    ASSERT_EQ(form->m_browser.m_hWnd, hBrowser);

    form->m_browser.Navigate(page.c_str());
    EXPECT_TRUE(EndsWith(std::string(form->m_browser.GetLocationURL()), "/page.htm"));
    ASSERT_TRUE(HeadlessEngine::FromHost(hBrowser)->SelectOnPage("下一页"));
    form->m_browser.ExecWB(OLECMDID_COPY, OLECMDEXECOPT_DONTPROMPTUSER);
    form->m_browser.ExecWB(OLECMDID_SELECTALL, OLECMDEXECOPT_DONTPROMPTUSER);
    // An unsupported command id must leave the command list as it was.
    form->m_browser.ExecWB(99, OLECMDEXECOPT_DONTPROMPTUSER); // not supported: nothing happens
    EXPECT_EQ(HeadlessEngine::FromHost(hBrowser)->GetCommands(),
              (std::vector<Command>{Command::Copy, Command::SelectAll}));
    // The default site answers nothing: the engine's own menu, boxes and sunken edge.
    EXPECT_TRUE(HeadlessEngine::FromHost(hBrowser)->ContextMenu(POINT{1, 1}));
    EXPECT_TRUE(HeadlessEngine::FromHost(hBrowser)->Alert("提示"));
    EXPECT_TRUE(::GetWindowLongA(hBrowser, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // No navigation handler on a plain control: links are followed.
    ASSERT_TRUE(HeadlessEngine::FromHost(hBrowser)->FollowLink("other"));
    EXPECT_TRUE(EndsWith(std::string(form->m_browser.GetLocationURL()), "/other.htm"));
}

TEST_F(HtmlViewTest, AnInstalledManagersSiteAnswersForALaterControl)
{
    CBoxManager manager;
    // Installs the manager for controls made from now on; the plain call at the end removes it
    // again, since this manager lives on the stack.
    AfxEnableControlContainer(&manager);
    CWnd* host = new CFrameWnd;
    ASSERT_TRUE(static_cast<CFrameWnd*>(host)->Create(nullptr, "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200)));
    CWnd control;
    // A well-formed but unknown class id fails after a site was made for it.
    EXPECT_FALSE(control.CreateControl("{00000000-0000-0000-0000-000000000000}", nullptr, WS_CHILD, CRect(0, 0, 5, 5),
                                       host, 7)); // an unknown class
    EXPECT_FALSE(control.CreateControl("not a class id", nullptr, WS_CHILD, CRect(0, 0, 5, 5), host, 7));
    ASSERT_TRUE(control.CreateControl("{8856F961-340A-11D0-A96B-00C04FD705A2}", nullptr, WS_CHILD | WS_VISIBLE,
                                      CRect(0, 0, 100, 100), host, 7));
    // Two sites: one for the unknown id and one for the browser; the malformed string fails before
    // any site is asked for.
    EXPECT_EQ(manager.m_sites, 2); // a malformed id never gets a site
    auto* site = dynamic_cast<CBoxSite*>(control.m_pCtrlSite);
    ASSERT_NE(site, nullptr);
    tavrin::browser::Engine* engine = tavrin::browser::GetBrowserEngine(control.m_hWnd);
    ASSERT_NE(engine, nullptr);
    auto* headless = HeadlessEngine::FromHost(control.m_hWnd);
    ASSERT_NE(headless, nullptr);
    // False because the site's ShowMessage took the box.
    EXPECT_FALSE(headless->Alert("提示")); // the site showed it
    ASSERT_EQ(site->m_boxes.size(), 1u);
    EXPECT_EQ(site->m_boxes[0], "提示");
    // No handler of its own: the engine's context menu and edge.
    EXPECT_FALSE(engine->GetHostUi().contextMenu);
    EXPECT_TRUE(headless->ContextMenu(POINT{1, 1}));
    EXPECT_TRUE(control.GetExStyle() & WS_EX_CLIENTEDGE);
    // The control's unknown must answer IWebBrowser2 and report the control's own window; Release
    // balances the QueryInterface.
    IWebBrowser2* browser = nullptr;
    ASSERT_EQ(control.GetControlUnknown()->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)), S_OK);
    HWND hWnd = nullptr;
    browser->get_HWND(&hWnd);
    EXPECT_EQ(hWnd, control.m_hWnd);
    browser->Release();
    // Destroying the host destroys the child control and clears its m_hWnd.
    host->DestroyWindow();
    EXPECT_EQ(control.m_hWnd, nullptr);
    AfxEnableControlContainer();
}

// A view that makes its browser itself, as a hosting view with a manager of
// its own does; the browser's events still reach its overridable.
class CSelfMadeView : public CRecordingView {
public:
    // Builds its browser itself instead of through CHtmlView::Create, with a manager of its own,
    // and must still receive the browser's navigation events in the recording overrides.
    CBoxManager m_manager;
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, void* pContext) override
    {
        // The manager is installed before any control is made; the creation context is kept in
        // m_pCreateContext before CView::Create runs.
        AfxEnableControlContainer(&m_manager);
        m_pCreateContext = static_cast<CCreateContext*>(pContext);
        if (!CView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
            return FALSE;
        CRect client;
        GetClientRect(&client);
        // The browser fills the client area as the main pane; success also requires the
        // IWebBrowser2 query that fills m_pBrowserApp.
        if (!m_wndBrowser.CreateControl(CLSID_WebBrowser, "", WS_VISIBLE | WS_CHILD, client, this,
                                        AFX_IDW_PANE_FIRST))
            return FALSE;
        return SUCCEEDED(m_wndBrowser.GetControlUnknown()->QueryInterface(IID_IWebBrowser2,
                                                                           reinterpret_cast<void**>(&m_pBrowserApp)));
    }
    // Every site for this view comes from the view's manager; a null site reports failure.
    BOOL CreateControlSite(COleControlContainer* pContainer, COleControlSite** ppSite, UINT, const GUID&) override
    {
        *ppSite = m_manager.CreateSite(pContainer);
        return *ppSite != nullptr;
    }
};

TEST_F(HtmlViewTest, AViewMakingItsOwnBrowserHearsItsNavigations)
{
    auto* view = new CSelfMadeView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame,
                             AFX_IDW_PANE_FIRST, nullptr));
    // Exactly one site, the browser's, and it is a CBoxSite from the view's manager.
    EXPECT_EQ(view->m_manager.m_sites, 1);
    EXPECT_NE(dynamic_cast<CBoxSite*>(view->m_wndBrowser.m_pCtrlSite), nullptr);
    view->Navigate(page.c_str());
    HeadlessEngine* engine = HeadlessEngine::FromHost(view->m_wndBrowser.m_hWnd);
    ASSERT_NE(engine, nullptr);
    const std::string location = static_cast<LPCTSTR>(view->GetLocationURL());
    ASSERT_TRUE(engine->SubmitForm(0));
    // Two records: the Navigate itself and the cancelled form post, whose body arrives intact and
    // leaves the location unchanged.
    ASSERT_EQ(view->m_seen.size(), 2u);
    EXPECT_EQ(view->m_seen[1].url, "tavrin:投票");
    EXPECT_EQ(view->m_seen[1].posted, "id=42&ok=%CD%B6%C6%B1");
    EXPECT_EQ(std::string(view->GetLocationURL()), location);
    // Removes the view's manager so later controls use the default sites.
    AfxEnableControlContainer();
}

// The pattern of an HTML control inside a dialog: it lives as the dialog's
// member, answers mouse activation plainly and never frees itself.
class CDialogHtml : public CHtmlView {
public:
    // Empty so the window's destruction never deletes the object, which lives as a dialog member.
    void PostNcDestroy() override {}
    // Answers through CWnd, bypassing the view's own handling; the test expects MA_ACTIVATE and no
    // active view in the frame.
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
    {
        return CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    }
    // Destruction also goes straight to CWnd.
    void OnDestroy() { CWnd::OnDestroy(); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDialogHtml, CHtmlView)
    ON_WM_MOUSEACTIVATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

class CHtmlDialog : public CDialog {
public:
    CDialogHtml m_html;
    // The HTML child is created after the dialog's own initialisation, and the dialog returns the
    // result of that creation.
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        return m_html.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), this, 1065);
    }
};

TEST_F(HtmlViewTest, AnHtmlViewLivesInADialog)
{
    // Date picker classes must be registered or the template's controls fail to create.
    InitCommonControls(); // the template's date pickers
    CHtmlDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_EXPORT, frame));
    ASSERT_NE(dialog.m_html.m_hWnd, nullptr);
    dialog.m_html.Navigate(page.c_str());
    EXPECT_TRUE(EndsWith(std::string(dialog.m_html.GetLocationURL()), "/page.htm"));
    LRESULT answer = dialog.m_html.SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(dialog.m_hWnd),
                                               MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(answer, MA_ACTIVATE);
    // Activating the view inside the dialog must not make it the frame's active view.
    EXPECT_EQ(frame->GetActiveView(), nullptr);
    dialog.DestroyWindow();
    // The member object survives its window; only its handle is cleared.
    EXPECT_EQ(dialog.m_html.m_hWnd, nullptr); // the member outlives its window
}

TEST(OleValues, ClassIdsStringsAndArrays)
{
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromString("{8856F961-340A-11D0-A96B-00C04FD705A2}", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_WebBrowser);
    // Each string must be refused: empty, unbraced, non-hex digit, trailing text, wrong separator.
    for (const char* bad : {"", "8856F961-340A-11D0-A96B-00C04FD705A2", "{8856F961-340A-11D0-A96B-00C04FD705AZ}",
                            "{8856F961-340A-11D0-A96B-00C04FD705A2}x", "{8856F961+340A-11D0-A96B-00C04FD705A2}"})
        EXPECT_EQ(CLSIDFromString(bad, &clsid), CO_E_CLASSSTRING) << bad;

    // The length is stored with the string, so the embedded zero is kept, and a copied variant
    // keeps all three characters.
    BSTR text = SysAllocStringLen("a\0b", 3);
    EXPECT_EQ(SysStringLen(text), 3u);
    COleVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = text;
    COleVariant copy(v);
    EXPECT_EQ(SysStringLen(copy.bstrVal), 3u);
    EXPECT_EQ(std::string(copy.bstrVal, 3), std::string("a\0b", 3));

    // Four elements with lower bound 0 give an upper bound of 3.
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 4);
    ASSERT_NE(bytes, nullptr);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(bytes, &data), S_OK);
    std::memcpy(data, "abcd", 4);
    // Destroying fails while SafeArrayAccessData holds the lock; it succeeds after
    // SafeArrayUnaccessData.
    EXPECT_NE(SafeArrayDestroy(bytes), S_OK); // locked
    SafeArrayUnaccessData(bytes);
    LONG upper = 0;
    SafeArrayGetUBound(bytes, 1, &upper);
    EXPECT_EQ(upper, 3);
    EXPECT_EQ(SafeArrayDestroy(bytes), S_OK);
    // Creating a vector of VT_DISPATCH is expected to return null.
    EXPECT_EQ(SafeArrayCreateVector(VT_DISPATCH, 0, 1), nullptr);
}

} // namespace
