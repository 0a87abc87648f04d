// The browser panes on the headless engine: the hosting view's answers and
// its failure, the dialog control's link hand-over, the display pane's page
// fallbacks and in-page links (only a URL that begins with a link's text
// starts its operation, with the posted bytes unchanged), the
// other-information pane's log and class page with its width statement, and
// the frame's edit keys in the pages' text fields.
#include "app/ComposeView.h"
#include "app/CurrentSelection.h"
#include "app/DocHostHtmlView.h"
#include "app/HtmlCtrl.h"
#include "app/MiscView.h"
#include "app/MsgDispView.h"
#include "app/MsgListView.h"
#include "core/model/Account.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "imaging/GifDecoder.h"
#include "platform/base/Path.h"
#include "platform/browser/HeadlessEngine.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Static.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBox.h"
#include "platform/win/User.h"
#include "res/resource.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ClipboardText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

using tavrin::browser::HeadlessEngine;
using tavrin::test::ClipboardText;
using tavrin::test::PutOnClipboard;
namespace fs = std::filesystem;

// Empties the thread's queue so that messages posted during a window's destruction are handled
// before the next test; without it they could reach objects that are already gone.
void DrainMessages()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageA(&msg);
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    // The size check comes first so that the subtraction cannot wrap. For example, s = "/a.htm"
    // (6) and tail = "/page.htm" (9) gives false at once instead of comparing from a huge offset.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Bytes(const CByteArray& a)
{
    // Turns a posted form into a plain string of exactly GetSize() bytes, so that embedded or
    // percent-encoded bytes compare byte for byte in the expectations.
    return std::string(reinterpret_cast<const char*>(a.GetData()), static_cast<size_t>(a.GetSize()));
}

// The forms the doubles were handed, by operation, waited for without sleeping.
class Calls {
public:
    // Each record is appended under the lock and then every waiter is woken, so WaitFor sees it
    // even when the double runs on another thread.
    void Add(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(what);
        m_cv.notify_all();
    }
    // Blocks until at least count records exist. It returns false if 10 seconds pass first, so a
    // test that asserts on it fails instead of hanging.
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_calls.size() >= count; });
    }
    // Hands over every record gathered so far, under the lock, so that a later Add cannot
    // interleave with the copy-out.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_calls);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_calls;
};

// A message store whose Vote only records "vote <form bytes> <param>". An empty form therefore
// shows as two spaces, as in "vote  0".
class CPaneMessageStore : public CMessageStore {
public:
    explicit CPaneMessageStore(Calls* calls) : m_calls(calls) {}
    ~CPaneMessageStore() override { Close(); }
    // The form is recorded as given, so the test sees exactly the bytes the pane built from the
    // page.
    void Vote(CByteArray& form, int param) override { m_calls->Add("vote " + Bytes(form) + " " + std::to_string(param)); }

private:
    Calls* m_calls;
};

// A picture store whose Upload only records "upload <form bytes> <param>" into the shared Calls.
class CPanePictureStore : public CPictureStore {
public:
    explicit CPanePictureStore(Calls* calls) : m_calls(calls) {}
    ~CPanePictureStore() override { Close(); }
    void Upload(CByteArray& form, int param) override
    {
        m_calls->Add("upload " + Bytes(form) + " " + std::to_string(param));
    }

private:
    Calls* m_calls;
};

// A school class that builds the two recording stores instead of its own. Both stores are pointed
// back at the class so that they can reach it as the real stores would.
class CPaneClass : public CSchoolClass {
public:
    explicit CPaneClass(Calls* calls) : m_calls(calls) {}
    ~CPaneClass() override { Close(); }
    // Must run after SetId and SetAccount, as SetUp does. The stores are made here and not in the
    // constructor, so the class is fully set up before its stores see it.
    void CreateStores() override
    {
        m_messageStore = new CPaneMessageStore(m_calls);
        m_pictureStore = new CPanePictureStore(m_calls);
        m_messageStore->SetSchoolClass(this);
        m_pictureStore->SetSchoolClass(this);
    }

private:
    Calls* m_calls;
};

// An account whose UpdateProfile only records "profile <form bytes> <param>".
class CPaneAccount : public CAccount {
public:
    explicit CPaneAccount(Calls* calls) : m_calls(calls) {}
    ~CPaneAccount() override { Close(); }
    void UpdateProfile(CByteArray* form, int param) override
    {
        // A null form is recorded as an empty string, so a profile update without a form still
        // gives a readable record.
        m_calls->Add("profile " + (form ? Bytes(*form) : std::string()) + " " + std::to_string(param));
    }

private:
    Calls* m_calls;
};

// Fixture for a bare frame with one account and one class built from the recording doubles. The
// selection the panes see is read from selectedAccount and selectedClass at each call, so a test
// changes the selection by assigning those fields.
struct PanesTest : ::testing::Test {
    tavrin::test::TempDir program;
    tavrin::test::TempDir data;
    CFrameWnd* frame = nullptr;
    HWND frameWnd = nullptr;
    // Declared before account so that it is constructed first and destroyed last, because the
    // account and the class keep pointers to it.
    Calls calls;
    // Takes &calls, which is valid here because members are initialised in declaration order and
    // calls precedes it.
    CPaneAccount account{&calls};
    CPaneClass* schoolClass = nullptr;
    CAccount* selectedAccount = nullptr;
    CSchoolClass* selectedClass = nullptr;
    // A control made on the frame: its site goes with the frame.
    CWnd laterControl;

    void SetUp() override
    {
        // The fallback page that ShowPage and ShowClassPage load when they have nothing else to
        // show. It has to exist before the config is reloaded from this program folder.
        program.Write("styles/common/empty.htm", "<html><body></body></html>");
        // As the application does at start.
        AfxEnableControlContainer();
        tavrin::SetProgramFolder(tavrin::ProgramPath(program.Path().string()));
        tavrin::ReloadConfig();
        frame = new CFrameWnd;
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(frame->Create(nullptr, "panes", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
        frameWnd = frame->m_hWnd;
        // Starts with no scripted message-box answers and an emptied box log, so each test's
        // TakeMessageBoxLog holds only its own boxes.
        tavrin::win::ClearMessageBoxAnswers();
        tavrin::win::TakeMessageBoxLog();
        account.SetDataFolder(tavrin::ProgramPath(data.Path().string()));
        schoolClass = new CPaneClass(&calls);
        schoolClass->SetId("c1");
        schoolClass->SetAccount(&account);
        // Must come after SetId and SetAccount, because the stores are handed the class as soon as
        // they are made.
        schoolClass->CreateStores();
        account.AddClass(schoolClass);
        // The lambdas capture this, so the panes read the fixture's current fields every time they
        // ask for the selection.
        tavrin::app::SetSelectionSource({[this] { return selectedAccount; }, [this] { return selectedClass; }});
    }
    void TearDown() override
    {
        // Reset first so that no pane can call the lambdas into a fixture that is being torn down.
        tavrin::app::SetSelectionSource({});
        // A test may already have destroyed the frame; the views, created as its children, go with
        // it.
        if (::IsWindow(frameWnd))
            ::DestroyWindow(frameWnd);
        DrainMessages();
        tavrin::win::ClearMessageBoxAnswers();
        // An empty program folder and a reload put the global config back, so the next test starts
        // from its own SetUp.
        tavrin::SetProgramFolder("");
        tavrin::ReloadConfig();
    }
    std::string Page(const std::string& name, const std::string& html) const
    {
        // Writes the page under the data folder and returns its path in the program's own path
        // form, ready for ShowPage or Navigate2.
        return tavrin::ProgramPath(data.Write(name, html).string()).Str();
    }
    // Creates a view of any kind as a visible child pane of the frame with the first-pane id. It
    // returns nullptr if Create fails, which is how the creation-failure test is observed.
    template <class View> View* MakeView(const CRect& rect = CRect(0, 0, 300, 200))
    {
        auto* view = new View;
        if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, frame, AFX_IDW_PANE_FIRST))
            return nullptr;
        return view;
    }
};

// Hosting

TEST_F(PanesTest, TheHostingViewGivesItsAnswersAndInstallsItsManager)
{
    auto* view = MakeView<CDocHostHtmlView>();
    ASSERT_NE(view, nullptr);
    // Creating the view installs its own control-container manager as the application's manager.
    EXPECT_EQ(AfxGetOccManager(), view->m_pOccManager);
    HeadlessEngine* engine = HeadlessEngine::FromHost(view->m_wndBrowser.m_hWnd);
    ASSERT_NE(engine, nullptr);
    const tavrin::browser::HostUi& ui = engine->GetHostUi();
    EXPECT_FALSE(ui.border3d);
    EXPECT_FALSE(ui.externalObject);
    // The engine keeps its own context menu and message boxes.
    ASSERT_TRUE(ui.contextMenu);
    EXPECT_FALSE(ui.contextMenu(POINT{5, 5}));
    ASSERT_TRUE(ui.showMessage);
    EXPECT_FALSE(ui.showMessage("alert"));

    DOCHOSTUIINFO info{};
    // Seeded with a non-zero value so the test can see that OnGetHostInfo overwrites the field
    // with 0.
    info.dwDoubleClick = 7;
    EXPECT_EQ(view->OnGetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags, 0x40004u);
    EXPECT_EQ(info.dwDoubleClick, 0u);
    // Seeded with a non-null pointer so the test can see that OnGetExternal clears it to nullptr
    // while it answers E_NOTIMPL.
    IDispatch* external = reinterpret_cast<IDispatch*>(&info);
    EXPECT_EQ(view->OnGetExternal(&external), E_NOTIMPL);
    EXPECT_EQ(external, nullptr);
    MSG key{};
    // S_FALSE leaves the key to the engine rather than consuming it in the view.
    EXPECT_EQ(view->OnTranslateAccelerator(&key, nullptr, 0), S_FALSE);

    // Through the second handler only the override key path reaches the view.
    COleControlSite* site = COleControlSite::FromControlWindow(view->m_wndBrowser.m_hWnd);
    ASSERT_NE(site, nullptr);
    // Asks the control site for its UI handler directly, bypassing the view's own On… overrides.
    auto* handler2 = static_cast<IDocHostUIHandler2*>(site->GetInterface(&IID_IDocHostUIHandler2));
    ASSERT_NE(handler2, nullptr);
    EXPECT_EQ(handler2->GetHostInfo(&info), S_FALSE);
    EXPECT_EQ(handler2->ShowContextMenu(0, nullptr, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(handler2->GetOverrideKeyPath(nullptr, 0), E_NOTIMPL);
    auto* showUi = static_cast<IDocHostShowUI*>(site->GetInterface(&IID_IDocHostShowUI));
    ASSERT_NE(showUi, nullptr);
    char text[] = "x";
    EXPECT_EQ(showUi->ShowMessage(nullptr, text, text, 0, nullptr, 0, nullptr), E_NOTIMPL);

    // A view that goes takes its manager out of service.
    view->DestroyWindow();
    // After the view is destroyed there is still a manager. A control made later is hosted with
    // the default UI, where border3d is true, unlike the view's false.
    EXPECT_NE(AfxGetOccManager(), nullptr);
    CWnd& later = laterControl;
    ASSERT_TRUE(later.CreateControl(CLSID_WebBrowser, nullptr, WS_CHILD, CRect(0, 0, 10, 10), frame, 77));
    EXPECT_TRUE(HeadlessEngine::FromHost(later.m_hWnd)->GetHostUi().border3d);
}

TEST_F(PanesTest, ABrowserThatCannotBeMadeFailsTheViewsCreation)
{
    // A factory that returns an empty engine pointer makes every browser creation fail from here
    // on.
    tavrin::browser::SetEngineFactory([](HWND) { return std::unique_ptr<tavrin::browser::Engine>(); });
    auto* view = new CMsgDispView;
    const BOOL made = view->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 100, 100), frame, AFX_IDW_PANE_FIRST);
    // The default factory is restored before any expectation, so a failed check cannot leave later
    // tests without engines.
    tavrin::browser::SetEngineFactory({});
    EXPECT_FALSE(made);
    // The failed creation leaves no child window with the pane id on the frame.
    EXPECT_EQ(frame->GetDlgItem(AFX_IDW_PANE_FIRST), nullptr);
}

// A dialog-like parent that answers WM_LINK_CLICKED.
class CLinkParent : public CWnd {
public:
    std::vector<std::string> links;
    bool cancel = false;
    // Records every URL the control reports in wParam. When cancel is set, it writes TRUE through
    // the BOOL pointer in lParam, which stops that navigation.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LINK_CLICKED) {
            links.push_back(reinterpret_cast<LPCTSTR>(wParam));
            if (cancel)
                *reinterpret_cast<BOOL*>(lParam) = TRUE;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(PanesTest, TheHtmlControlTakesTheStaticsPlaceAndHandsEveryNavigationToItsParent)
{
    CLinkParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300,
                                frameWnd, nullptr));
    CStatic placeholder;
    // The placeholder's id and rectangle are what CreateFromStatic has to inherit.
    ASSERT_TRUE(placeholder.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 20, 210, 170), &parent, 1200));
    CHtmlCtrl ctrl;
    // No child with id 1201 exists, so creation fails without touching the placeholder.
    EXPECT_FALSE(ctrl.CreateFromStatic(1201, &parent));
    ASSERT_TRUE(ctrl.CreateFromStatic(1200, &parent));
    // The placeholder is destroyed and the control takes over its id 1200 and its rectangle
    // (10,20)-(210,170) in the parent's client coordinates.
    EXPECT_FALSE(::IsWindow(placeholder.m_hWnd));
    EXPECT_EQ(ctrl.GetDlgCtrlID(), 1200);
    CRect rect;
    ctrl.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(10, 20, 210, 170));

    const std::string page = Page("page.htm", "<html><body><a href=\"other.htm\">other</a></body></html>");
    Page("other.htm", "<html>other</html>");
    // The control's own Navigate2 is also handed to the parent, so it counts as the first of the
    // three links checked below.
    ctrl.Navigate2(page.c_str());
    HeadlessEngine* engine = HeadlessEngine::FromHost(ctrl.m_wndBrowser.m_hWnd);
    ASSERT_NE(engine, nullptr);
    const std::string at = static_cast<LPCTSTR>(ctrl.GetLocationURL());
    EXPECT_TRUE(EndsWith(at, "/page.htm")) << at;
    // With cancel set, the parent refuses the next link, so the location must stay at page.htm.
    parent.cancel = true;
    ASSERT_TRUE(engine->FollowLink("other"));
    EXPECT_EQ(std::string(ctrl.GetLocationURL()), at);
    parent.cancel = false;
    ASSERT_TRUE(engine->FollowLink("other"));
    EXPECT_TRUE(EndsWith(std::string(ctrl.GetLocationURL()), "/other.htm"));
    // There are three hand-overs: the first page, the refused follow (links[1]) and the allowed
    // follow. A refused navigation is still reported.
    ASSERT_EQ(parent.links.size(), 3u);
    EXPECT_TRUE(EndsWith(parent.links[1], "/other.htm"));
    ctrl.DestroyWindow();
    parent.DestroyWindow();
}

// The display pane

TEST_F(PanesTest, ShowPageFallsBackToTheEmptyPageAndKeepsThePageWithoutIt)
{
    auto* view = MakeView<CMsgDispView>();
    ASSERT_NE(view, nullptr);
    const std::string page = Page("message.htm", "<html>m</html>");
    // Each case navigates the same view in turn, so "the page again" checks that a fallback does
    // not stick once a real page is given.
    struct Case {
        const char* what;
        std::string path;
        const char* shows;
    } cases[] = {
        {"an existing page", page, "/message.htm"},
        {"a missing page", page + ".gone", "/styles/common/empty.htm"},
        {"the page again", page, "/message.htm"},
        {"an empty path", "", "/styles/common/empty.htm"},
    };
    for (const Case& c : cases) {
        view->ShowPage(c.path.c_str());
        const std::string at = static_cast<LPCTSTR>(view->GetLocationURL());
        EXPECT_TRUE(EndsWith(at, c.shows)) << c.what << ": " << at;
    }
    // Shows a real page and then deletes the fallback file, so the next empty path has nowhere to
    // fall back to.
    view->ShowPage(page.c_str());
    fs::remove(program.Path() / "styles/common/empty.htm");
    view->ShowPage("");
    // With no empty page on disk, ShowPage("") leaves the current page in place instead of
    // navigating.
    EXPECT_TRUE(EndsWith(std::string(view->GetLocationURL()), "/message.htm"));
}

TEST_F(PanesTest, ThumbnailsAreShownOnlyByAPageNamedExactlySo)
{
    auto* view = MakeView<CMsgDispView>();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsShowingThumbnails());
    // Only the name "thumbnail.html" in exactly that case turns the flag on. "Thumbnail.html" and
    // "thumbnail.htm" turn it off again.
    view->ShowPage(Page("thumbnail.html", "<html>t</html>").c_str());
    EXPECT_TRUE(view->IsShowingThumbnails());
    view->ShowPage(Page("Thumbnail.html", "<html>T</html>").c_str());
    EXPECT_FALSE(view->IsShowingThumbnails());
    view->ShowPage(Page("thumbnail.htm", "<html>t</html>").c_str());
    EXPECT_FALSE(view->IsShowingThumbnails());
}

TEST(MsgDispLinks, OnlyAUrlThatBeginsWithALinksTextIsThatLink)
{
    // MatchLink is static and needs no window. It returns the link kind, and for the contact and
    // photo links it puts the bracketed text in name.
    struct Case {
        const char* url;
        CMsgDispView::Link link;
        const char* name;
    } cases[] = {
        {"tavrin:修改个人档案", CMsgDispView::LinkUpdateProfile, ""},
        {"tavrin:点击查看[张三]的通讯录", CMsgDispView::LinkShowContact, "张三"},
        {"tavrin:点击查看[a]的通讯录]的通讯录", CMsgDispView::LinkShowContact, "a"},
        {"tavrin:点击查看编号[1234]的照片", CMsgDispView::LinkShowPhoto, "1234"},
        {"tavrin:上传照片", CMsgDispView::LinkUploadPhotos, ""},
        {"tavrin:投票", CMsgDispView::LinkVote, ""},
        {"tavrin:上一页", CMsgDispView::LinkPreviousPage, ""},
        {"tavrin:下一页", CMsgDispView::LinkNextPage, ""},
        {"tavrin:缩略图", CMsgDispView::LinkThumbnails, ""},
        // Two texts: only the one it begins with.
        {"tavrin:投票?next=tavrin:上传照片", CMsgDispView::LinkVote, ""},
        {"tavrin:上一页tavrin:下一页", CMsgDispView::LinkPreviousPage, ""},
        // Texts elsewhere in an ordinary address start nothing.
        {"http://example.com/a?x=tavrin:投票&y=tavrin:上传照片", CMsgDispView::LinkNone, ""},
        {"file:///data/p.htm?tavrin:修改个人档案", CMsgDispView::LinkNone, ""},
        {" tavrin:投票", CMsgDispView::LinkNone, ""},
        {"TAVRIN:投票", CMsgDispView::LinkNone, ""},
        {"tavrin:点击查看[张三]", CMsgDispView::LinkNone, ""},
        {"", CMsgDispView::LinkNone, ""},
    };
    // name starts empty for each case and has to stay empty for every case that is not a contact
    // or photo link.
    for (const Case& c : cases) {
        CString name;
        EXPECT_EQ(CMsgDispView::MatchLink(c.url, &name), c.link) << c.url;
        EXPECT_STREQ(name, c.name) << c.url;
    }
}

// The page declares GBK. Its first link percent-encodes a link text, and its "ordinary" link holds
// link texts only in the query. Forms 0, 1 and 2 post to the profile, upload and vote links, in
// that order.
const char* const kLinkPage =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\"></head><body>"
    "<a href=\"tavrin:%E6%8A%95%E7%A5%A8\">encoded</a>"
    "<a href=\"other.htm?go=tavrin:%E6%8A%95%E7%A5%A8&b=tavrin:修改个人档案\">ordinary</a>"
    "<form action=\"tavrin:修改个人档案\" method=\"post\"><input type=hidden name=real value=\"张三\">"
    "<input type=submit name=ok value=\"保存\"></form>"
    "<form action=\"tavrin:上传照片\" method=\"post\"><input type=hidden name=t value=\"a b\">"
    "<input type=submit value=\"上传\"></form>"
    "<form action=\"tavrin:投票\" method=\"post\"><input type=hidden name=v value=\"3\">"
    "<input type=submit value=\"投票\"></form>"
    "</body></html>";

// The checks depend on the order of the doubles' records: profile, two uploads, a vote and a
// form-less vote, each awaited by count before the next step.
TEST_F(PanesTest, LinksAndFormsStartTheirOperationsWithThePostedBytes)
{
    auto* view = MakeView<CMsgDispView>();
    ASSERT_NE(view, nullptr);
    Page("other.htm", "<html>other</html>");
    const std::string page = Page("page.htm", kLinkPage);
    view->ShowPage(page.c_str());
    HeadlessEngine* engine = HeadlessEngine::FromHost(view->m_wndBrowser.m_hWnd);
    ASSERT_NE(engine, nullptr);
    // Kept so the test can show that no caught link ever moves the page.
    const std::string at = static_cast<LPCTSTR>(view->GetLocationURL());

    // Nothing is selected: the links are caught and start nothing.
    ASSERT_TRUE(engine->FollowLink("encoded"));
    // Every link operation needs an account or a class. With neither selected, all of them are
    // swallowed, with no record and no box.
    ASSERT_TRUE(engine->SubmitForm(0));
    ASSERT_TRUE(engine->SubmitForm(1));
    ASSERT_TRUE(engine->SubmitForm(2));
    EXPECT_EQ(std::string(view->GetLocationURL()), at);
    EXPECT_TRUE(tavrin::win::TakeMessageBoxLog().empty());

    selectedAccount = &account;
    // The profile link needs only an account, so the account alone is selected for it.
    ASSERT_TRUE(engine->SubmitForm(0));
    ASSERT_TRUE(calls.WaitFor(1));
    // The account is cleared and the class selected, so the upload and vote forms run against the
    // class's stores.
    selectedAccount = nullptr;
    selectedClass = schoolClass;
    ASSERT_TRUE(engine->SubmitForm(1));
    ASSERT_TRUE(engine->SubmitForm(1));
    ASSERT_TRUE(calls.WaitFor(3));
    ASSERT_TRUE(engine->SubmitForm(2));
    ASSERT_TRUE(calls.WaitFor(4));
    // A vote is refused while one runs, and the first is released only after
    // its double has been called: wait for the release before the second.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls with yield rather than sleeping, until the store reports idle or 10 seconds pass. The
    // following assert catches the timeout.
    while (schoolClass->GetMessageStore()->IsBusy() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    ASSERT_FALSE(schoolClass->GetMessageStore()->IsBusy());
    // The percent-encoded UTF-8 link reaches the pane as GBK: a vote without a form.
    ASSERT_TRUE(engine->FollowLink("encoded"));
    ASSERT_TRUE(calls.WaitFor(5));
    std::vector<std::string> seen = calls.Take();
    ASSERT_EQ(seen.size(), 5u);
    // The GBK page's non-ASCII field values arrive percent-encoded, and the submit button's name
    // and value are posted along with the hidden field.
    EXPECT_EQ(seen[0], "profile real=%D5%C5%C8%FD&ok=%B1%A3%B4%E6 0");
    // Form encoding turns the space in "a b" into "+".
    EXPECT_EQ(seen[1], "upload t=a+b 0");
    EXPECT_EQ(seen[2], "upload t=a+b 0");
    EXPECT_EQ(seen[3], "vote v=3 0");
    // The link without a form posts nothing, so the record carries an empty form between its two
    // spaces.
    EXPECT_EQ(seen[4], "vote  0");
    EXPECT_EQ(std::string(view->GetLocationURL()), at);

    // One box per upload, owned by the pane.
    auto boxes = tavrin::win::TakeMessageBoxLog();
    // Two uploads give two boxes. The profile and vote operations show none.
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.text, "上传任务已添加，你可以继续添加任务。");
        EXPECT_EQ(box.caption, "上传照片");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
        EXPECT_EQ(box.owner, view->m_hWnd);
    }

    // An ordinary link that holds link texts in its query is followed and starts nothing.
    ASSERT_TRUE(engine->FollowLink("ordinary"));
    const std::string now = static_cast<LPCTSTR>(view->GetLocationURL());
    EXPECT_NE(now.find("/other.htm"), std::string::npos) << now;
    // Two history entries: page.htm and other.htm. None of the caught links added one.
    ASSERT_EQ(engine->GetHistory().size(), 2u);
}

// The other-information pane

struct MiscTest : PanesTest {
    CMiscView* view = nullptr;
    // MakeView only creates the window, so the fixture calls OnInitialUpdate itself to set up the
    // log, the caption and the browser.
    void SetUp() override
    {
        PanesTest::SetUp();
        view = MakeView<CMiscView>(CRect(0, 0, 240, 300));
        ASSERT_NE(view, nullptr);
        view->OnInitialUpdate();
    }
};

TEST_F(MiscTest, TheLogShowsTheSelectedAccountsOrClasssLinesNewestFirst)
{
    // 300 lines exceed what the pane shows, which lets the test see where the list is cut off.
    for (int i = 0; i < 300; ++i)
        account.Log(CString(("account line " + std::to_string(i) + ".").c_str()));
    schoolClass->Log("class line.");
    view->RefreshLog();
    // With nothing selected the log is empty, even though both the account and the class hold
    // lines.
    EXPECT_EQ(view->m_wndLog.GetItemCount(), 0);

    selectedAccount = &account;
    view->RefreshLog();
    ASSERT_EQ(view->m_wndLog.GetItemCount(), 256);
    EXPECT_TRUE(EndsWith(std::string(view->m_wndLog.GetItemText(0, 1)), "account line 299.")) << view->m_wndLog.GetItemText(0, 1);
    EXPECT_TRUE(EndsWith(std::string(view->m_wndLog.GetItemText(255, 1)), "account line 44."));

    selectedAccount = nullptr;
    selectedClass = schoolClass;
    view->RefreshLog();
    ASSERT_EQ(view->m_wndLog.GetItemCount(), 1);
    EXPECT_TRUE(EndsWith(std::string(view->m_wndLog.GetItemText(0, 1)), "class line."));
}

// Refilling the log leaves the pane on the view key 16 names: a hidden log
// must not come back over (or around) the class page.
TEST_F(MiscTest, RefreshingTheLogKeepsTheChosenView)
{
    schoolClass->Log("class line.");
    selectedClass = schoolClass;
    // Switches to the class page, then the log, then the class page again, refreshing after each
    // switch. The log is refilled each time, but only the chosen control stays visible.
    for (const bool log : {false, true, false}) {
        SCOPED_TRACE(log ? "log shown" : "class page shown");
        view->SendMessage(WM_COMMAND, log ? ID_MISC_SHOW_LOG : ID_MISC_SHOW_CLASS_INFO);
        view->RefreshLog();
        EXPECT_EQ(view->m_wndLog.GetItemCount(), 1);
        EXPECT_EQ((view->m_wndLog.GetStyle() & WS_VISIBLE) != 0, log);
        EXPECT_EQ((view->m_wndBrowser.GetStyle() & WS_VISIBLE) != 0, !log);
    }
}

TEST_F(MiscTest, TheMenuCommandsAndTheCaptionSwitchAndStoreTheView)
{
    // Text of the class page selected: there is something to copy.
    HeadlessEngine* engine = HeadlessEngine::FromHost(view->m_wndBrowser.m_hWnd);
    ASSERT_NE(engine, nullptr);
    // The page has visible text, so the copy check below can tell "no command issued" apart from
    // "nothing to copy".
    const fs::path page = data.Write("page.htm", "<html><body>班级信息</body></html>");
    view->m_wndBrowser.Navigate(tavrin::ProgramPath(page.string()).Str().c_str());
    ASSERT_TRUE(engine->SelectOnPage("信息"));
    // The stored view is "0" for the class page and "1" for the log. The caption follows the same
    // switch.
    EXPECT_EQ(GetConfig(CFG_MISC_CUR_VISIBLE), "0");
    EXPECT_FALSE((view->m_wndLog.GetStyle() & WS_VISIBLE));
    EXPECT_STREQ(view->m_wndCaption.GetCaptionText(), "班级信息");
    view->SendMessage(WM_COMMAND, ID_MISC_SHOW_LOG);
    EXPECT_EQ(GetConfig(CFG_MISC_CUR_VISIBLE), "1");
    EXPECT_TRUE((view->m_wndLog.GetStyle() & WS_VISIBLE));
    EXPECT_STREQ(view->m_wndCaption.GetCaptionText(), "状态记录");
    // Copying works only on the class page.
    view->SendMessage(WM_COMMAND, ID_COPY);
    EXPECT_TRUE(engine->GetCommands().empty());
    view->SendMessage(WM_COMMAND, ID_MISC_SHOW_CLASS_INFO);
    EXPECT_EQ(GetConfig(CFG_MISC_CUR_VISIBLE), "0");
    EXPECT_FALSE((view->m_wndLog.GetStyle() & WS_VISIBLE));
    EXPECT_STREQ(view->m_wndCaption.GetCaptionText(), "班级信息");
    view->SendMessage(WM_COMMAND, ID_COPY);
    view->SendMessage(WM_COMMAND, ID_SELECT_ALL);
    // On the class page, copy and select all go to the engine as its own commands, in the order
    // they were sent.
    EXPECT_EQ(engine->GetCommands(),
              (std::vector<tavrin::browser::Command>{tavrin::browser::Command::Copy,
                                                     tavrin::browser::Command::SelectAll}));
    // A double click anywhere in the pane toggles.
    MSG dbl{view->m_wndBrowser.m_hWnd, WM_LBUTTONDBLCLK, 0, 0, 0, {}};
    EXPECT_TRUE(view->PreTranslateMessage(&dbl));
    EXPECT_EQ(GetConfig(CFG_MISC_CUR_VISIBLE), "1");
    EXPECT_TRUE(view->PreTranslateMessage(&dbl));
    EXPECT_EQ(GetConfig(CFG_MISC_CUR_VISIBLE), "0");
}

// A template page with the width statement twice, once before swap_size in the head script and
// once in the body script.
const char* const kMisc = "<html><head><script>var width = 300;\nvar other = 1;\n"
                          "function swap_size(o) { o.width = width; }</script></head>"
                          "<body><script>var width = 300;</script></body></html>";

TEST_F(MiscTest, TheClassPageGetsThePaneWidthLessFifteenAtEveryOccurrence)
{
    const fs::path misc = data.Write("c1/misc.htm", kMisc);
    view->ShowClassPage();
    HeadlessEngine* engine = HeadlessEngine::FromHost(view->m_wndBrowser.m_hWnd);
    ASSERT_NE(engine, nullptr);
    // With no class selected there is no class page, so the empty fallback page is shown.
    EXPECT_TRUE(EndsWith(engine->GetLocationURL(), "/styles/common/empty.htm")) << "no class";

    selectedClass = schoolClass;
    view->ShowClassPage();
    CRect client;
    view->GetClientRect(&client);
    // The pane's client width less 15. For example, a client width of 240 would give "var width =
    // 225;".
    const std::string statement = "var width = " + std::to_string(client.Width() - 15) + ";";
    std::string expected = kMisc;
    // The search restarts from the beginning each time, so it ends only because the new statement
    // differs from "var width = 300;". With a pane 240 wide, the new number stays below 300.
    for (size_t at = expected.find("var width = 300;"); at != std::string::npos;
         at = expected.find("var width = 300;"))
        expected.replace(at, 16, statement);
    // Both occurrences are rewritten, including the one in the body script after swap_size. The
    // file is changed on disk, not only in the browser.
    EXPECT_EQ(tavrin::test::TempDir::Read(misc), expected);
    EXPECT_TRUE(EndsWith(engine->GetLocationURL(), "/c1/misc.htm"));
    // Shown again at that width: not written again (a replacement is a new file).
    struct stat before {}, after {};
    ASSERT_EQ(::stat(misc.c_str(), &before), 0);
    view->ShowClassPage();
    ASSERT_EQ(::stat(misc.c_str(), &after), 0);
    // The same inode shows that the file was not replaced by a new one at an unchanged width.
    EXPECT_EQ(before.st_ino, after.st_ino);

    // Again after a resize: the new width.
    view->MoveWindow(0, 0, 200, 300);
    view->ShowClassPage();
    view->GetClientRect(&client);
    EXPECT_NE(tavrin::test::TempDir::Read(misc).find("var width = " + std::to_string(client.Width() - 15) + ";"),
              std::string::npos);

    // A page without the statement is left as it is.
    const std::string plain = "<html><script>function swap_size(o) {}</script></html>";
    data.Write("c1/misc.htm", plain);
    view->ShowClassPage();
    // The page has no digit width statement before swap_size, so it is left byte for byte as
    // written.
    EXPECT_EQ(tavrin::test::TempDir::Read(misc), plain);
}

// RewriteWidth returns whether it changed the page and edits it in place. The last check shows
// that the page is untouched whenever it returns false.
TEST(MiscWidth, OnlyTheTemplatesOwnDigitStatementIsRewritten)
{
    struct Case {
        const char* what;
        std::string page;
        bool rewritten;
        std::string expected;
    } cases[] = {
        {"the template's statement, twice",
         "<script>var width = 300; function swap_size(o){}</script><p>var width = 300;</p>", true,
         "<script>var width = 85; function swap_size(o){}</script><p>var width = 85;</p>"},
        {"a remote string value before it is never taken",
         "<script>var t = \"var width = \\\";alert(1);//\";\nvar width = 300; function swap_size(o){}</script>", true,
         "<script>var t = \"var width = \\\";alert(1);//\";\nvar width = 85; function swap_size(o){}</script>"},
        {"a statement that is not digits", "<script>var width = w + 1; function swap_size(o){}</script>", false, ""},
        {"no swap_size after it", "<script>var width = 300;</script>", false, ""},
        {"a statement after swap_size", "<script>function swap_size(o){} var width = 300;</script>", false, ""},
        {"no script", "var width = 300; function swap_size(o)", false, ""},
        {"tags in capitals", "<SCRIPT>var width = 300; FUNCTION SWAP_SIZE(o){}</SCRIPT>", true,
         "<SCRIPT>var width = 85; FUNCTION SWAP_SIZE(o){}</SCRIPT>"},
        {"an empty number", "<script>var width = ; function swap_size(o){}</script>", false, ""},
    };
    for (const Case& c : cases) {
        std::string page = c.page;
        EXPECT_EQ(CMiscView::RewriteWidth(page, 85), c.rewritten) << c.what;
        EXPECT_EQ(page, c.rewritten ? c.expected : c.page) << c.what;
    }
}

// The edit keys


// The main frame, a class selected, with a form in the display pane and
// another in the class page of the other-information pane; keys go through
// the program's loop.
class EditKeysTest : public tavrin::test::FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        DeclineFirstAccount();
        // No preview of the compose pane's text: the cases clear it, and a
        // moment later its preview would replace the display pane's form.
        SetConfigInt(CFG_COMPOSE_PREVIEW, 0);
        // A class selected: the compose pane takes text.
        CSchoolClass* schoolClass = AddClass(AddAccount("u1"), "c1", "甲班");
        // The tree is rebuilt before the class is selected, so the new class has an item to
        // select. Pump lets the selection reach the panes.
        Tree().RebuildTree();
        Tree().SelectClass(schoolClass);
        Pump();
        // Field "t" starts as "ab" and the textarea "note" as "n". The cases check that only "t"
        // changes.
        m_page = m_dir.Write("form.htm", "<html><body><p>班级表单</p><form action=\"tavrin:x\" method=\"post\">"
                                         "<input name=\"t\" value=\"ab\"><textarea name=\"note\">n</textarea>"
                                         "</form></body></html>")
                     .string();
    }

    // Each pane shows the form afresh.
    void ShowForms()
    {
        const CString path = tavrin::ProgramPath(m_page).Str().c_str();
        m_frame->m_pDispView->ShowPage(path);
        // The class page is chosen before navigating, so a case that showed the log does not leave
        // the page hidden.
        m_frame->m_pMiscView->SendMessage(WM_COMMAND, ID_MISC_SHOW_CLASS_INFO);
        m_frame->m_pMiscView->m_wndBrowser.Navigate(path);
        Pump();
    }

    // The result of FromHost is dereferenced without a check, so it is only used after the panes
    // have been created in SetUp.
    HeadlessEngine& Display() { return *HeadlessEngine::FromHost(m_frame->m_pDispView->m_wndBrowser.m_hWnd); }
    HeadlessEngine& ClassPage() { return *HeadlessEngine::FromHost(m_frame->m_pMiscView->m_wndBrowser.m_hWnd); }

    // Ctrl with each letter in turn, as the desktop sends them.
    void PressWithControl(const std::string& letters)
    {
        for (const char letter : letters) {
            tavrin::win::InjectKey(VK_CONTROL, true);
            tavrin::win::InjectKey(static_cast<UINT>(letter), true);
            tavrin::win::InjectKey(static_cast<UINT>(letter), false);
            tavrin::win::InjectKey(VK_CONTROL, false);
            MSG msg;
            while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // Messages that AfxPreTranslateMessage takes, such as accelerators, are not
                // dispatched again.
                if (!AfxPreTranslateMessage(&msg)) {
                    ::TranslateMessage(&msg);
                    ::DispatchMessage(&msg);
                }
            }
        }
    }

    std::string m_page;
};

// Ctrl+V, X, C, A and Z act on a page's focused text field as a browser's
// do; elsewhere they keep their own meaning: the page's selection for copy
// and select all, nothing for the others, and other panes' own commands.
// A copy or cut with nothing selected leaves what another program copied.
TEST_F(EditKeysTest, TheEditKeysActOnThePagesFocusedTextFieldOnly)
{
    using tavrin::browser::Command;
    enum class Pane { Display, ClassPage };
    enum class Focus {
        Field,       // a click into the field
        Page,        // a click on the page away from its text fields
        Selection,   // a drag over the page's text "表单", away from its text fields
        Tree,        // the field had it, then the tree took it
        Frame,       // the field had it, then the frame itself took it
        Log,         // the field had it, then the log was shown over the page
        ComposeBody, // the field had it, then the compose pane's body took it
    };
    struct Case {
        const char* what;
        Pane pane;
        Focus focus;
        std::string keys;
        // Sets the expected text of field "t" after the keys.
        std::string field;     // the text field afterwards, "ab" before
        std::string clipboard; // "xy" before
        std::vector<Command> pageCommands;
        bool edited; // the user's input to the form, as typing is
    } cases[] = {
        {"paste at the caret", Pane::Display, Focus::Field, "V", "abxy", "xy", {}, true},
        {"paste over the whole text", Pane::Display, Focus::Field, "AV", "xy", "xy", {}, true},
        {"cut the whole text", Pane::Display, Focus::Field, "AX", "", "ab", {}, true},
        {"copy the whole text", Pane::Display, Focus::Field, "AC", "ab", "ab", {}, false},
        {"copy and cut with nothing selected", Pane::Display, Focus::Field, "CX", "ab", "xy", {}, false},
        {"copy and cut with nothing selected on the page", Pane::Display, Focus::Page, "CX", "ab", "xy", {}, false},
        {"copy the page's selection, which no cut takes", Pane::Display, Focus::Selection, "XC", "ab", "表单",
         {Command::Copy}, false},
        {"undo a paste", Pane::Display, Focus::Field, "VZ", "ab", "xy", {}, true},
        {"undo a cut, then paste it twice", Pane::Display, Focus::Field, "AXZVV", "ababab", "ab", {}, true},
        {"the page without a text field", Pane::Display, Focus::Page, "VXZAC", "ab", "班级表单",
         {Command::SelectAll, Command::Copy}, false},
        {"the tree has the focus", Pane::Display, Focus::Tree, "VXZAC", "ab", "xy", {}, false},
        {"the frame has the focus, the pane still active", Pane::Display, Focus::Frame, "VXZAC", "ab", "班级表单",
         {Command::SelectAll, Command::Copy}, false},
        {"the compose body has the focus", Pane::Display, Focus::ComposeBody, "V", "ab", "xy", {}, false},
        {"the class page's field", Pane::ClassPage, Focus::Field, "AXVV", "abab", "ab", {}, true},
        {"copy the class page's field text", Pane::ClassPage, Focus::Field, "AC", "ab", "ab", {}, false},
        {"copy and cut with nothing selected in the class page's field", Pane::ClassPage, Focus::Field, "CX", "ab",
         "xy", {}, false},
        {"copy and cut with nothing selected on the class page", Pane::ClassPage, Focus::Page, "CX", "ab", "xy", {},
         false},
        {"copy the class page's selection, which no cut takes", Pane::ClassPage, Focus::Selection, "XC", "ab", "表单",
         {Command::Copy}, false},
        {"the class page without a text field", Pane::ClassPage, Focus::Page, "VXZAC", "ab", "班级表单",
         {Command::SelectAll, Command::Copy}, false},
        {"the log over the class page", Pane::ClassPage, Focus::Log, "VXZAC", "ab", "xy", {}, false},
    };
    // Every case starts from reloaded forms and "xy" on the clipboard, so no case depends on the
    // one before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowForms();
        PutOnClipboard("xy");
        HeadlessEngine& engine = c.pane == Pane::Display ? Display() : ClassPage();
        HeadlessEngine& other = c.pane == Pane::Display ? ClassPage() : Display();
        // Commands from earlier cases stay in the engine's list, so only those added after this
        // point are compared.
        const std::vector<Command> before = engine.GetCommands();
        const std::vector<Command> otherBefore = other.GetCommands();
        // Every case first places the focus in the chosen pane: on the page, on its text
        // selection, or in field "t". The later switch then moves the focus elsewhere for the
        // Tree, Frame, Log and ComposeBody cases.
        if (c.focus == Focus::Page)
            engine.FocusPage();
        else if (c.focus == Focus::Selection)
            ASSERT_TRUE(engine.SelectOnPage("表单"));
        else
            ASSERT_TRUE(engine.FocusField(0, "t"));
        // The browser window of the chosen pane must hold the focus before the keys; otherwise the
        // case would test the wrong window.
        ASSERT_EQ(::GetFocus(), (c.pane == Pane::Display ? m_frame->m_pDispView->m_wndBrowser.m_hWnd
                                                          : m_frame->m_pMiscView->m_wndBrowser.m_hWnd));
        // As the click makes its pane the active view.
        m_frame->SetActiveView(c.pane == Pane::Display ? static_cast<CView*>(m_frame->m_pDispView)
                                                       : static_cast<CView*>(m_frame->m_pMiscView),
                               FALSE);
        CComposeView& compose = *m_frame->m_pComposeView;
        // Cleared for every case, so the compose-body case can check that its own paste gave
        // exactly "xy".
        compose.m_wndBody.SetWindowText("");
        switch (c.focus) {
        case Focus::Tree: TreeCtrl().SetFocus(); break;
        case Focus::Frame: m_frame->SetFocus(); break;
        case Focus::Log:
            // The log is shown over the class page and takes the focus, so the page's field no
            // longer receives the keys.
            m_frame->m_pMiscView->SendMessage(WM_COMMAND, ID_MISC_SHOW_LOG);
            m_frame->m_pMiscView->m_wndLog.SetFocus();
            break;
        case Focus::ComposeBody:
            // The compose pane must be shown before its body can take the focus, as the following
            // assert checks.
            m_frame->ShowComposePane(TRUE);
            compose.m_wndBody.SetFocus();
            ASSERT_EQ(::GetFocus(), compose.m_wndBody.m_hWnd);
            break;
        default: break;
        }

        PressWithControl(c.keys);
        EXPECT_EQ(engine.FieldText(0, "t"), c.field);
        EXPECT_EQ(engine.FieldText(0, "note"), "n") << "the other field";
        EXPECT_EQ(ClipboardText(), c.clipboard);
        // The slice starts at the count recorded before the keys, so only commands from this
        // case's keys are compared.
        std::vector<Command> commands(engine.GetCommands().begin() + static_cast<long>(before.size()),
                                      engine.GetCommands().end());
        EXPECT_EQ(commands, c.pageCommands);
        // The pane without the focus must not receive any command from the keys.
        EXPECT_EQ(other.GetCommands(), otherBefore) << "the other pane";
        // Pastes, cuts and their undos count as user input to the form. Copying or a blocked key
        // does not.
        EXPECT_EQ(engine.HasFormInput(), c.edited);
        if (c.focus == Focus::ComposeBody) {
            CString body;
            compose.m_wndBody.GetWindowText(body);
            EXPECT_STREQ(body, "xy") << "the body's own paste";
        }
    }
}

// The style folder files

TEST(StyleFiles, TheEmptyPageIsGbkAndTheMissingPictureIsASmallGif)
{
    // Reads the real files from the source tree, not from a temporary folder.
    const fs::path common = fs::path(TAVRIN_SOURCE_DIR) / "styles/common";
    const std::string empty = tavrin::test::TempDir::Read(common / "empty.htm");
    EXPECT_NE(empty.find("charset=gbk"), std::string::npos);
    EXPECT_NE(empty.find("<title>\xBF\xD5\xB0\xD7\xD2\xB3</title>"), std::string::npos); // 空白页 in GBK
    CGifDecoder gif;
    // Load returns 1 when the file has been decoded.
    ASSERT_EQ(gif.Load(tavrin::ProgramPath((common / "images/auth_missing.gif").string()).Str().c_str()), 1);
    EXPECT_EQ(gif.GetWidth(), 48);
    EXPECT_EQ(gif.GetHeight(), 36);
}

} // namespace
