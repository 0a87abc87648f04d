// The framework's views: a form view made from its template scrolls when it
// is smaller than the form and exchanges its data; WM_INITDIALOG reaches the
// view after the dialog's own handling; tree and list views are their
// controls and get their notifications reflected; a mouse click activates a
// view in its frame, and commands a view leaves go to its document.
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/View.h"
#include "platform/win/Input.h"
#include "platform/win/ScrollBar.h"
#include "tests/platform/mfc/FrameworkFixture.h"
#include "tests/platform/mfc/fixtures/mfc_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared record of handler calls. ViewTest::SetUp clears it, so each test's counts and order
// checks see only its own entries.
std::vector<std::string> g_log;

// Form view built from the IDD_FORM template. Its three members are exchanged with the name edit,
// the count edit and the check box. Its WM_INITDIALOG handler notes whether the controls exist
// once the dialog's own handling is done.
class CNameForm : public CFormView {
public:
    CNameForm() : CFormView(IDD_FORM) {}
    CString m_name = "张三";
    int m_count = 7;
    int m_check = 1;
    bool m_editsAtInit = false;
    // pDX sets the direction: UpdateData(TRUE) copies the controls into the members, otherwise the
    // members fill the controls. The int exchange fails on non-numeric text, so UpdateData returns
    // FALSE with "x1" and m_count keeps its old value.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_FORM_NAME, m_name);
        DDX_Text(pDX, IDC_FORM_COUNT, m_count);
        DDX_Check(pDX, IDC_FORM_CHECK, m_check);
    }
    LRESULT OnInitDialogMsg(WPARAM wParam, LPARAM lParam)
    {
        // The default handling runs first, so the template's controls already exist when
        // m_editsAtInit is read just after.
        LRESULT result = HandleInitDialog(wParam, lParam);
        m_editsAtInit = GetDlgItem(IDC_FORM_NAME) != nullptr;
        g_log.push_back("init dialog");
        return result;
    }
    // Counts EN_CHANGE from the name edit. The tests expect none from the initial exchange and one
    // per SetDlgItemText.
    void OnNameChange() { g_log.push_back("name changed"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNameForm, CFormView)
    ON_MESSAGE(WM_INITDIALOG, OnInitDialogMsg)
    ON_EN_CHANGE(IDC_FORM_NAME, OnNameChange)
END_MESSAGE_MAP()

class CTestDoc : public CDocument {
public:
    // Reached only through command routing, because neither the frame nor the views map
    // ID_FIXTURE_ACTION.
    void OnAction() { g_log.push_back("document action"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
    ON_COMMAND(ID_FIXTURE_ACTION, OnAction)
END_MESSAGE_MAP()

class CReflectTree : public CTreeView {
public:
    // TVN_SELCHANGED is sent to the tree's parent and reflected back here, because this view is
    // itself the tree control.
    void OnSelChanged(NMHDR*, LRESULT* pResult)
    {
        g_log.push_back("tree selection");
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectTree, CTreeView)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, OnSelChanged)
END_MESSAGE_MAP()

struct ViewTest : tavrin::test::FramedTest {
    void SetUp() override
    {
        FramedTest::SetUp();
        g_log.clear();
    }
    // Converts the control's window rectangle into the parent's client coordinates, so a scrolled
    // form shows up as shifted coordinates.
    CRect ChildRect(CWnd* parent, int id)
    {
        CRect r;
        ::GetWindowRect(::GetDlgItem(parent->m_hWnd, id), &r);
        parent->ScreenToClient(&r);
        return r;
    }
};

TEST_F(ViewTest, AFormSmallerThanItsTemplateScrollsItsControls)
{
    auto* form = new CNameForm;
    // At 120 by 60 the form is smaller than its template, so both scroll bars come on.
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 60), frame, AFX_IDW_PANE_FIRST));
    EXPECT_TRUE(form->m_editsAtInit);
    EXPECT_EQ(form->GetDlgCtrlID(), AFX_IDW_PANE_FIRST);
    EXPECT_TRUE(form->GetStyle() & WS_CHILD);
    EXPECT_FALSE(form->GetStyle() & WS_CAPTION);
    CSize total = form->GetTotalSize();
    EXPECT_GT(total.cx, 120);
    EXPECT_GT(total.cy, 60);
    EXPECT_TRUE(form->GetStyle() & WS_VSCROLL);
    EXPECT_TRUE(form->GetStyle() & WS_HSCROLL);

    CRect before = ChildRect(form, IDC_FORM_COUNT);
    form->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    CPoint pos = form->GetScrollPosition();
    EXPECT_GT(pos.y, 0);
    // Scrolling moves the children up by the position: a top of 20 at position 10 becomes 10.
    EXPECT_EQ(ChildRect(form, IDC_FORM_COUNT).top, before.top - pos.y);
    // Past the end it stops where the form's bottom meets the client's.
    form->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    CRect client;
    form->GetClientRect(&client);
    // SB_BOTTOM clamps at the total height less the client height: a 200 high form in a 40 high
    // client stops at 160.
    EXPECT_EQ(form->GetScrollPosition().y, total.cy - client.Height());
    form->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), 0);
    EXPECT_GT(form->GetScrollPosition().x, 0);

    // Large enough again: no bars, the controls back at their places.
    form->MoveWindow(0, 0, total.cx + 40, total.cy + 40);
    // Enlarging past the total size removes both bars and resets the position to zero, so the
    // control returns to its first place.
    EXPECT_FALSE(form->GetStyle() & (WS_VSCROLL | WS_HSCROLL));
    EXPECT_EQ(form->GetScrollPosition(), CPoint(0, 0));
    EXPECT_EQ(ChildRect(form, IDC_FORM_COUNT), before);
}

TEST_F(ViewTest, AFormViewExchangesItsDataAndRefusesBadInput)
{
    auto* form = new CNameForm;
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame, AFX_IDW_PANE_FIRST));
    // WM_INITIALUPDATE performs the members-to-controls exchange.
    form->SendMessage(WM_INITIALUPDATE);
    CString text;
    form->GetDlgItemText(IDC_FORM_NAME, text);
    EXPECT_STREQ(text, "张三");
    form->GetDlgItemText(IDC_FORM_COUNT, text);
    EXPECT_STREQ(text, "7");
    EXPECT_EQ(::IsDlgButtonChecked(form->m_hWnd, IDC_FORM_CHECK), static_cast<UINT>(BST_CHECKED));
    // The exchange itself raised no change notices.
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "name changed"), 0);

    form->SetDlgItemText(IDC_FORM_NAME, "李四");
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "name changed"), 1);
    form->SetDlgItemText(IDC_FORM_COUNT, "12");
    ::CheckDlgButton(form->m_hWnd, IDC_FORM_CHECK, BST_UNCHECKED);
    // The unchecked box reads back as 0.
    ASSERT_TRUE(form->UpdateData(TRUE));
    EXPECT_STREQ(form->m_name, "李四");
    EXPECT_EQ(form->m_count, 12);
    EXPECT_EQ(form->m_check, 0);

    // Called once to discard earlier boxes, so the later size counts only the box raised by the
    // failed exchange.
    tavrin::win::TakeMessageBoxLog();
    form->SetDlgItemText(IDC_FORM_COUNT, "x1");
    EXPECT_FALSE(form->UpdateData(TRUE));
    EXPECT_EQ(form->m_count, 12);
    EXPECT_EQ(tavrin::win::TakeMessageBoxLog().size(), 1u);
}

TEST_F(ViewTest, TabMovesThroughTheFormsControls)
{
    auto* form = new CNameForm;
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), frame, AFX_IDW_PANE_FIRST));
    HWND name = ::GetDlgItem(form->m_hWnd, IDC_FORM_NAME);
    HWND count = ::GetDlgItem(form->m_hWnd, IDC_FORM_COUNT);
    ::SetFocus(name);
    // The fields are hwnd, message, wParam, lParam, time and pt. A Tab meant for a form control is
    // taken as dialog navigation and moves the focus to the next control in tab order.
    MSG tab{name, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(form->PreTranslateMessage(&tab));
    EXPECT_EQ(::GetFocus(), count);
    // Keys of other windows are not the form's.
    MSG other{frame->m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    // The frame's own window is not inside the form, so the form leaves the message alone.
    EXPECT_FALSE(form->PreTranslateMessage(&other));
    // Focus given to the view goes on to the control that had it.
    form->OnActivateView(FALSE, nullptr, form);
    ::SetFocus(frame->m_hWnd);
    // Deactivation saved the focused control, count, and giving the view focus passes it back
    // there.
    form->SetFocus();
    EXPECT_EQ(::GetFocus(), count);
}

TEST_F(ViewTest, AFormViewWithoutItsTemplateFailsCleanly)
{
    struct CMissingForm : CFormView {
        // The template id is absent, so Create fails.
        CMissingForm() : CFormView(9999u) {}
    };
    auto* form = new CMissingForm; // frees itself on failure
    EXPECT_FALSE(form->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST));
}

TEST_F(ViewTest, TreeAndListViewsAreTheirControls)
{
    auto* tree = new CReflectTree;
    ASSERT_TRUE(tree->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), frame, AFX_IDW_PANE_FIRST));
    EXPECT_TRUE(tree->GetStyle() & WS_BORDER);
    CTreeCtrl& ctrl = tree->GetTreeCtrl();
    // The view and its control share one window handle.
    EXPECT_EQ(ctrl.m_hWnd, tree->m_hWnd);
    HTREEITEM root = ctrl.InsertItem("班级");
    HTREEITEM child = ctrl.InsertItem("同学", root);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ctrl.GetChildItem(root), child);
    // Selecting fires the reflected notification exactly once.
    ctrl.SelectItem(child);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "tree selection"), 1);
    // The permanent handle map gives back the view object itself.
    EXPECT_EQ(CWnd::FromHandlePermanent(tree->m_hWnd), tree);

    // A plain CListView with the report style, so the inserted column holds the item text.
    auto* list = new CListView;
    ASSERT_TRUE(list->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 200), frame,
                             AFX_IDW_PANE_FIRST + 1));
    CListCtrl& lc = list->GetListCtrl();
    lc.InsertColumn(0, "名字", LVCFMT_LEFT, 80);
    EXPECT_EQ(lc.InsertItem(0, "甲"), 0);
    EXPECT_EQ(lc.GetItemCount(), 1);
    EXPECT_STREQ(lc.GetItemText(0, 0), "甲");
}

TEST_F(ViewTest, AClickActivatesTheViewAndCommandsReachItsDocument)
{
    CTestDoc doc;
    // The document lives on the stack, so it must not be deleted when its last view goes away.
    doc.m_bAutoDelete = FALSE;
    CCreateContext context;
    // Both views join this document at creation, which is why GetDocument returns it.
    context.m_pCurrentDoc = &doc;
    auto* form = new CNameForm;
    ASSERT_TRUE(form->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame,
                             AFX_IDW_PANE_FIRST, &context));
    EXPECT_EQ(form->GetDocument(), &doc);
    auto* tree = new CTreeView;
    ASSERT_TRUE(tree->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(300, 0, 500, 200), frame,
                             AFX_IDW_PANE_FIRST + 1, &context));
    // No view is active until one is activated.
    EXPECT_EQ(frame->GetActiveView(), nullptr);
    // A client-area left press activates the view that gets WM_MOUSEACTIVATE.
    form->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(frame->GetActiveView(), form);
    tree->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame->m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(frame->GetActiveView(), tree);

    // No frame or view handler exists, so routing falls through to the active view's document.
    frame->SendMessage(WM_COMMAND, ID_FIXTURE_ACTION);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "document action"), 1);
    frame->DestroyWindow();
    // Destroying the frame destroys its views, and each removes itself from the document, leaving
    // its view list empty.
    EXPECT_EQ(doc.GetFirstViewPosition(), nullptr);
}

// A tree view that notes the commands it takes.
class CCommandTree : public CTreeView {
public:
    // Used as the prefix of the log entry, so the order check can tell the two views apart.
    explicit CCommandTree(const char* name) : m_name(name) {}
    void OnAction() { g_log.push_back(m_name + " action"); }
    std::string m_name;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CCommandTree, CTreeView)
    ON_COMMAND(ID_FIXTURE_ACTION, OnAction)
END_MESSAGE_MAP()

// Keys typed into a view reach it even when a click did not make it the
// active view (the focus came by Tab or by the program); a press on a child
// of the active frame asks WM_MOUSEACTIVATE, so a click makes a view active.
TEST_F(ViewTest, CommandsGoToTheFocusedViewAndAClickInTheActiveFrameActivatesAView)
{
    auto* left = new CCommandTree("left");
    auto* right = new CCommandTree("right");
    ASSERT_TRUE(left->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), frame,
                             AFX_IDW_PANE_FIRST, nullptr));
    ASSERT_TRUE(right->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(200, 0, 400, 200), frame,
                              AFX_IDW_PANE_FIRST + 1, nullptr));
    frame->ShowWindow(SW_SHOW);
    ::SetActiveWindow(frame->m_hWnd);
    // Left becomes the active view while right gets the focus, so the two routes below reach
    // different views.
    frame->SetActiveView(left, FALSE);
    right->SetFocus();
    // Goes to the focused right view. After focus moves to the frame, the next command goes to the
    // active left view.
    frame->SendMessage(WM_COMMAND, ID_FIXTURE_ACTION);
    ::SetFocus(frame->m_hWnd);
    frame->SendMessage(WM_COMMAND, ID_FIXTURE_ACTION);
    EXPECT_EQ(g_log, (std::vector<std::string>{"right action", "left action"}))
        << "the focused view first; with none focused the active one";

    CRect r;
    right->GetWindowRect(&r);
    // A real click at the centre of the right view's screen rectangle. Once the queue is drained,
    // its WM_MOUSEACTIVATE has made right the active view.
    tavrin::win::InjectClick(r.CenterPoint().x, r.CenterPoint().y);
    tavrin::test::DrainMessages();
    EXPECT_EQ(frame->GetActiveView(), right);
    frame->DestroyWindow();
}

} // namespace
