// The compose pane headless, over a test account that answers the provider
// flags of either kind: the controls per tab and busy state, the texts kept
// per store, smileys, the preview file, the sends of the four tabs with
// their warnings, the verification gate, the edit commands, and the frame
// asking again for a rejected code and resubmitting.
#include "app/ComposeView.h"
#include "app/MainFrm.h"
#include "app/MsgListView.h"
#include "app/TavrinView.h"
#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/ModelEvents.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "platform/base/Clock.h"
#include "platform/base/Path.h"
#include "platform/controls/CommCtrl.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/FrameWnd.h"
#include "platform/mfc/Resource.h"
#include "platform/win/MessageBox.h"
#include "res/resource.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ComposeTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tavrin;
using test::DialogDriver;

namespace {

// What the stores' workers were asked to do; with hold set, a worker waits
// in its operation (its busy flag stays set) until Release.
class Calls {
public:
    // Records the call and wakes any WaitFor, then blocks the calling worker for as long as Hold
    // is in force. Because a store's Send or Reply has not returned while it waits here, that
    // store's busy flag stays set. This lets tests see the pane's busy state on demand.
    void Add(const std::string& what)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_calls.push_back(what);
        m_cv.notify_all();
        // The wait releases the mutex while blocked, so Take, Hold and Release can still run from
        // the test thread. Only Release, which clears m_hold and notifies, lets a held worker
        // return.
        m_cv.wait(lock, [&] { return !m_hold; });
    }
    // Returns false if fewer than count calls have been recorded after 10 seconds. Tests wrap it
    // in ASSERT_TRUE, so a send that never reaches its store fails the case instead of hanging it.
    bool WaitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_calls.size() >= count; });
    }
    // Hands back the recorded calls by moving them out under the lock. Tests call it after each
    // send to compare the exact lines and to start the next case with nothing recorded.
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_calls);
    }
    // Affects only calls that reach Add after this point. Tests therefore set it before Send, so
    // the worker started by that send stalls inside its operation.
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = true;
    }
    // Wakes every worker blocked in Add. TearDown calls it first, so a test that fails while
    // holding a worker does not leave that worker waiting when the windows are destroyed.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = false;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    // One condition variable serves both waits: WaitFor waits for the count, and Add waits for
    // m_hold to clear. That is why Add and Release notify all waiters, not just one.
    std::condition_variable m_cv;
    std::vector<std::string> m_calls;
    bool m_hold = false;
};

// Narrows a CString to std::string through GetString. This lets the recorded calls, texts and
// paths be compared as plain strings in the expectations.
std::string S(const CString& text) { return text.GetString(); }

// Records sends and replies as single lines instead of posting them. RenderPreview returns
// subject, text and mode joined with "|" inside a paragraph, so tests can compare the written
// compose.htm exactly. For example, subject 主题, body 正文 and mode 0 give "<p>主题|正文|0</p>".
class CTestMessages : public CMessageStore {
public:
    explicit CTestMessages(Calls* calls) : m_calls(calls) {}
    // Runs inside the pane's refresh (its preview), on the UI thread.
    std::function<void()> onPreview;
    ~CTestMessages() override { Close(); }
    void Send(CString subject, CString text, int param) override
    {
        m_calls->Add("send " + S(subject) + "|" + S(text) + "|" + std::to_string(param));
    }
    void Reply(CString subject, CString text, CString targetId, int param) override
    {
        m_calls->Add("reply " + S(subject) + "|" + S(text) + "|" + S(targetId) + "|" + std::to_string(param));
    }
    // The hook runs before the text is built, so a test can act in the middle of the pane's
    // refresh. The flag-cleared test uses this to release a held worker at that point.
    CString RenderPreview(CString subject, CString text, int mode) override
    {
        if (onPreview)
            onPreview();
        return CString(("<p>" + S(subject) + "|" + S(text) + "|" + std::to_string(mode) + "</p>").c_str());
    }

private:
    Calls* m_calls;
};

// Records a comment as "comment first|text|pictureId|param". The send tests show first arriving
// empty, because a photo comment carries no subject.
class CTestPictures : public CPictureStore {
public:
    explicit CTestPictures(Calls* calls) : m_calls(calls) {}
    ~CTestPictures() override { Close(); }
    void SendComment(CString first, CString text, CString pictureId, int param) override
    {
        m_calls->Add("comment " + S(first) + "|" + S(text) + "|" + S(pictureId) + "|" + std::to_string(param));
    }

private:
    Calls* m_calls;
};

// Records new notes and note replies, each with the names and ids the pane took from the selected
// record. In the send table, a reply to the note with custo id 12 carries 12 as noteNumber and
// that note's user id u-44.
class CTestNotes : public CPrivateStore {
public:
    explicit CTestNotes(Calls* calls) : m_calls(calls) {}
    ~CTestNotes() override { Close(); }
    void Send(CString subject, CString content, CString realName, CString userName, CString receiverId,
              int param) override
    {
        m_calls->Add("note " + S(subject) + "|" + S(content) + "|" + S(realName) + "|" + S(userName) + "|" +
                     S(receiverId) + "|" + std::to_string(param));
    }
    void Reply(CString subject, CString content, CString realName, CString userName, CString userId,
               int noteNumber) override
    {
        m_calls->Add("note-reply " + S(subject) + "|" + S(content) + "|" + S(realName) + "|" + S(userName) + "|" +
                     S(userId) + "|" + std::to_string(noteNumber));
    }

private:
    Calls* m_calls;
};

class CTestClass : public CSchoolClass {
public:
    explicit CTestClass(Calls* calls) : m_calls(calls) {}
    ~CTestClass() override { Close(); }
    // Builds the three recording stores and a plain contact store, then points each store back at
    // this class. The array order (messages, pictures, contacts, notes) is the tab order that
    // StoreOf and the pane's tabs use.
    void CreateStores() override
    {
        m_messageStore = new CTestMessages(m_calls);
        m_pictureStore = new CTestPictures(m_calls);
        m_contactStore = new CContactStore;
        m_privateStore = new CTestNotes(m_calls);
        CClassStore* stores[] = {m_messageStore, m_pictureStore, m_contactStore, m_privateStore};
        for (CClassStore* store : stores)
            store->SetSchoolClass(this);
    }

private:
    Calls* m_calls;
};

// Answers the flags of the two kinds of provider: the one with subjects and
// no codes, and the one with smileys and verification codes.
class CTestAccount : public CAccount {
public:
    explicit CTestAccount(bool codes) : m_codes(codes) {}
    ~CTestAccount() override { Close(); }
    BOOL HasMessageSubject() override { return !m_codes; }
    BOOL SupportsSmileys() override { return m_codes; }
    BOOL HasPrivateSubject() override { return !m_codes; }
    // Only kinds 0 and 1 are gated, and only for the coded account. In the tests these are reached
    // from the message tab and the photo tab; tabs 2 and 3 send without a code.
    BOOL NeedsVerifyCode(int kind) override { return m_codes && (kind == 0 || kind == 1); }
    // The two names show up in the mode entries and the tab-2 and tab-3 captions in the per-tab
    // table. This makes them the visible mark of which provider kind a case ran against.
    CString GetPrivateFeatureName() override { return m_codes ? "小纸条" : "悄悄话"; }

private:
    bool m_codes;
};

// The pane with the window around it answered by the test.
class CTestComposeView : public CComposeView {
public:
    // GetCurrentClass and GetCurrentTab answer from these two fields. Select sets both before
    // calling SetMode, much as the lists would before refreshing the pane.
    CSchoolClass* currentClass = nullptr;
    int tab = 0;
    // Every path ShowPage was given, in order. An empty string is what the pane passes for the
    // empty page, as the preview tests expect.
    std::vector<std::string> pages;
    // Indices passed to ShowMessageRow. Index 1 is the second message added, for example the one
    // with custo id "2" when "1" and "2" were added in that order.
    std::vector<int> rows;
    // What the display pane was given last.
    std::string last;
    int hides = 0;

protected:
    CSchoolClass* GetCurrentClass() override { return currentClass; }
    int GetCurrentTab() override { return tab; }
    void ShowPage(const CString& path) override
    {
        pages.push_back(S(path));
        last = "page " + S(path);
    }
    void ShowMessageRow(int nIndex) override
    {
        rows.push_back(nIndex);
        last = "row " + std::to_string(nIndex);
    }
    void HidePane() override { ++hides; }
};

// Creates an item and hands it to the store. m_custoId is what SetCurrentCustoId selects, and m_id
// is what a send carries: selecting "2" on an item with id m-22 makes the reply call end in m-22.
template <typename Item>
Item* AddItem(CClassStore* store, const char* custoId, const char* id)
{
    auto* item = new Item;
    item->m_custoId = custoId;
    item->m_id = id;
    store->AddItem(item);
    return item;
}

// Until the class's sends have ended (their busy flags cleared).
bool WaitIdle(CSchoolClass* schoolClass)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (schoolClass->GetMessageStore()->IsSending() || schoolClass->GetMessageStore()->IsReplying() ||
           schoolClass->GetPictureStore()->IsCommenting() || schoolClass->GetPrivateStore()->IsSending() ||
           schoolClass->GetPrivateStore()->IsReplying()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Maps tab 0 to 3 to its store in the same order as CreateStores. The send table reads the kept
// body through it after every case.
CClassStore* StoreOf(CSchoolClass* schoolClass, int tab)
{
    CClassStore* stores[] = {schoolClass->GetMessageStore(), schoolClass->GetPictureStore(),
                             schoolClass->GetContactStore(), schoolClass->GetPrivateStore()};
    return stores[tab];
}

// Dispatches everything queued for this thread. Edit-change notifications and other posted work
// therefore reach the pane before the next check.
void Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

struct ComposeViewTest : ::testing::Test {
    test::TempDir program;
    test::TempDir data;
    Calls calls;
    // The plain account answers with subjects and no codes; the coded one answers with smileys and
    // codes. The plain and coded classes below are built on them.
    CTestAccount account5460{false};
    CTestAccount accountCodes{true};
    CTestClass* plain = nullptr;
    CTestClass* coded = nullptr;
    CFrameWnd* frame = nullptr;
    HWND frameWnd = nullptr;
    CTestComposeView* view = nullptr;

    // Runs before each test and leaves the pane shown, with the plain class's folders under the
    // data directory and with automatic preview off.
    void SetUp() override
    {
        ::InitCommonControls();
        ::LoadLibraryA("RICHED32.DLL");
        // Points MFC at the test executable, so dialogs, strings and bitmaps load from the
        // resources linked into it.
        AfxSetResourceHandle(::GetModuleHandle(nullptr));
        SetProgramFolder(ProgramPath(program.Path().string()));
        ReloadConfig();
        // Each test starts with automatic preview off. Tests that need it on tick the box or set
        // this value before Select.
        SetConfigInt(CFG_COMPOSE_PREVIEW, 0);
        // Drops queued answers and discards earlier records, so Boxes() shows only the boxes
        // raised by this test.
        win::ClearMessageBoxAnswers();
        win::TakeMessageBoxLog();
        plain = MakeClass(account5460, "plain", "c1");
        coded = MakeClass(accountCodes, "coded", "c2");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "compose", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 300)));
        frameWnd = frame->m_hWnd;
        view = new CTestComposeView;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 700, 150), frame,
                                 AFX_IDW_PANE_FIRST));
        // Called directly, as the framework would call it after creation, so the controls exist
        // before any Select.
        view->OnInitialUpdate();
        // Placed as the splitter places its panes.
        view->MoveWindow(0, 0, 760, 170);
        frame->ShowWindow(SW_SHOW);
        Pump();
    }
    // Release comes first, so a held worker can finish before the frame (and the view inside it as
    // a child) is destroyed. The Pump then dispatches the messages of the destruction.
    void TearDown() override
    {
        calls.Release();
        if (::IsWindow(frameWnd))
            ::DestroyWindow(frameWnd);
        Pump();
        win::ClearMessageBoxAnswers();
        AfxSetResourceHandle(nullptr);
        SetProgramFolder("");
        ReloadConfig();
    }
    // The class folder is the account's data folder plus "\\" plus the class id. For example, the
    // plain class c1 gets <data>/plain/c1, which is where ClassPath finds compose.htm and the code
    // pictures.
    CTestClass* MakeClass(CAccount& account, const char* folder, const char* id)
    {
        account.SetDataFolder(ProgramPath((data.Path() / folder).string()));
        auto* schoolClass = new CTestClass(&calls);
        schoolClass->SetId(id);
        schoolClass->SetAccount(&account);
        schoolClass->CreateStores();
        const CString classFolder = account.GetDataFolder() + "\\" + id;
        CClassStore* stores[] = {schoolClass->GetMessageStore(), schoolClass->GetPictureStore(),
                                 schoolClass->GetContactStore(), schoolClass->GetPrivateStore()};
        for (CClassStore* store : stores)
            store->SetClassFolder(classFolder);
        account.AddClass(schoolClass);
        return schoolClass;
    }
    // Any class other than plain maps to the coded folder, which matches the two classes this
    // fixture builds.
    std::filesystem::path ClassPath(CTestClass* schoolClass) const
    {
        return data.Path() / (schoolClass == plain ? "plain" : "coded") / S(schoolClass->GetId());
    }
    // SetMode is the pane's refresh. The Pump lets the notifications raised by filling the
    // controls run before the checks.
    void Select(CTestClass* schoolClass, int tab)
    {
        view->currentClass = schoolClass;
        view->tab = tab;
        view->SetMode();
        Pump();
    }
    std::string Text(int id) const { return test::DialogDriver::Text(view->m_hWnd, id); }
    bool Enabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(view->m_hWnd, id)) != FALSE; }
    // Joins the mode box's entries with commas and marks the selected one with "*". For example,
    // the message tab in reply mode gives "新留言,*回复当前留言".
    std::string ModeEntries() const
    {
        std::string out;
        const int count = view->m_wndMode.GetCount();
        for (int i = 0; i < count; ++i) {
            CString entry;
            view->m_wndMode.GetLBText(i, entry);
            out += (i == view->m_wndMode.GetCurSel() ? "*" : "") + S(entry) + (i + 1 < count ? "," : "");
        }
        return out;
    }
    // "subject mode smiley body send preview" as 1 and 0.
    std::string Enables() const
    {
        std::string out;
        for (int id : {IDC_COMPOSE_SUBJECT, IDC_COMPOSE_MODE, IDC_SMILEY, IDC_COMPOSE_BODY, IDC_SEND, IDC_AUTO_PREVIEW})
            out += Enabled(id) ? '1' : '0';
        return out;
    }
    // SetWindowText raises the same change notification as typing. After the Pump the pane has
    // stored the subject in the current tab's store.
    void TypeSubject(const char* text)
    {
        view->m_wndSubject.SetWindowText(text);
        Pump();
    }
    void TypeBody(const char* text)
    {
        view->m_wndBody.SetWindowText(text);
        Pump();
    }
    // Counts the OLE objects in the body, which are the smiley pictures, and returns -1 if no OLE
    // interface is available. The interface is released after counting.
    int BodyPictures() const
    {
        IRichEditOle* ole = view->m_wndBody.GetIRichEditOle();
        const int count = ole ? static_cast<int>(ole->GetObjectCount()) : -1;
        if (ole)
            ole->Release();
        return count;
    }
    // Formats each logged box as "caption: text type". For example, a warning ends in 48, which is
    // MB_OK (0) plus MB_ICONWARNING (0x30).
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> out;
        for (const auto& record : win::TakeMessageBoxLog())
            out.push_back(record.caption + ": " + record.text + " " + std::to_string(record.type));
        return out;
    }
    // Calls the handler directly rather than clicking, so cases where the button is off still
    // reach it.
    void Send()
    {
        view->OnSend();
        Pump();
    }
};

// The box types the pane uses for a missing selection and for errors. The expected box strings end
// in these values.
constexpr UINT kWarn = MB_OK | MB_ICONWARNING;
constexpr UINT kError = MB_OK | MB_ICONERROR;

// ---- The controls per tab ----

TEST_F(ComposeViewTest, WithoutAClassEveryControlIsOffAndTheCountIsZero)
{
    Select(plain, 0);
    TypeSubject("主题");
    TypeBody("正文");
    // The count follows the body only and counts characters, not bytes: here two characters give
    // 2. A later test types a 4-character subject with a 3-character body and gets 3.
    EXPECT_EQ(Text(IDC_COMPOSE_COUNT), "字数: 2");
    // With no class the pane turns every control off but keeps whatever the boxes held.
    Select(nullptr, 0);
    EXPECT_EQ(Enables(), "000000");
    EXPECT_EQ(Text(IDC_COMPOSE_COUNT), "字数: 0");
    // The texts stay where they are, and a send that still arrives does nothing.
    EXPECT_EQ(Text(IDC_COMPOSE_SUBJECT), "主题");
    // The handler is called directly because the button is off. With no class the send must return
    // before any store is touched or any box is raised.
    view->OnSend();
    Pump();
    EXPECT_TRUE(calls.Take().empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ComposeViewTest, EachTabShowsItsStoresTextsEntriesAndEnabledControls)
{
    struct Case {
        bool codes;
        int tab;
        int messageMode;
        const char* enables;  // subject mode smiley body send preview
        const char* entries;
        const char* subject;
        const char* body;
    };
    // Reading the plain-account rows: the message tab enables subject and preview; reply mode
    // turns the subject off; the coded account never enables the subject but enables smileys. The
    // photo and member tabs never enable preview.
    const Case cases[] = {
        {false, 0, 0, "110111", "*新留言,回复当前留言", "留言主题", "留言正文"},
        {false, 0, 1, "010111", "新留言,*回复当前留言", "留言主题", "留言正文"},
        {true, 0, 0, "011111", "*新留言,回复当前留言", "留言主题", "留言正文"},
        {false, 1, 0, "010110", "*新照片评论", "", "评论正文"},
        {true, 1, 0, "010110", "*新照片评论", "", "评论正文"},
        {false, 2, 0, "110110", "*新悄悄话", "成员主题", "成员正文"},
        {true, 2, 0, "010110", "*新小纸条", "成员主题", "成员正文"},
        {false, 3, 0, "110110", "*回复当前悄悄话", "纸条主题", "纸条正文"},
        {true, 3, 0, "010110", "*回复当前小纸条", "纸条主题", "纸条正文"},
    };
    // Each store gets its own texts, so the body and subject shown after a Select prove which
    // store the pane read. The photo store's subject is set but must show as empty.
    for (CTestClass* schoolClass : {plain, coded}) {
        schoolClass->GetMessageStore()->SetComposeSubject("留言主题");
        schoolClass->GetMessageStore()->SetComposeContent("留言正文");
        schoolClass->GetPictureStore()->SetComposeSubject("不显示");
        schoolClass->GetPictureStore()->SetComposeContent("评论正文");
        schoolClass->GetContactStore()->SetComposeSubject("成员主题");
        schoolClass->GetContactStore()->SetComposeContent("成员正文");
        schoolClass->GetPrivateStore()->SetComposeSubject("纸条主题");
        schoolClass->GetPrivateStore()->SetComposeContent("纸条正文");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codes ? "codes" : "plain") + " tab " + std::to_string(c.tab) + " mode " +
                     std::to_string(c.messageMode));
        CTestClass* schoolClass = c.codes ? coded : plain;
        // The mode lives in the message store and is read on refresh. It is set back to 0 after
        // each case so later rows start in new-message mode.
        schoolClass->GetMessageStore()->SetComposeMode(c.messageMode);
        Select(schoolClass, c.tab);
        EXPECT_EQ(Enables(), c.enables);
        EXPECT_EQ(ModeEntries(), c.entries);
        EXPECT_EQ(Text(IDC_COMPOSE_SUBJECT), c.subject);
        // Read through GetTextWithSmileyCodes, because on the coded account the body may show
        // pictures where the stored text has codes.
        EXPECT_EQ(S(view->m_wndBody.GetTextWithSmileyCodes()), c.body);
        EXPECT_EQ(Text(IDC_COMPOSE_COUNT), "字数: 4");
        schoolClass->GetMessageStore()->SetComposeMode(0);
    }
    // Another tab value changes nothing.
    Select(plain, 2);
    const std::string before = Enables() + ModeEntries() + Text(IDC_COMPOSE_SUBJECT);
    // Tab 7 belongs to no store. The controls are left as the plain class's tab 2 set them, even
    // though the class differs.
    Select(coded, 7);
    EXPECT_EQ(Enables() + ModeEntries() + Text(IDC_COMPOSE_SUBJECT), before);
}

TEST_F(ComposeViewTest, TypingGoesIntoTheTabsStoreAndMovingAroundBringsEachBack)
{
    Select(plain, 0);
    TypeSubject("周末聚会");
    TypeBody("大家好");
    EXPECT_EQ(Text(IDC_COMPOSE_COUNT), "字数: 3");
    // SetCurSel sends no selection notification, so the handler is called directly. It writes the
    // mode into the message store.
    view->m_wndMode.SetCurSel(1);
    view->OnModeChange();
    Pump();
    EXPECT_EQ(plain->GetMessageStore()->GetComposeMode(), 1);

    Select(plain, 2);
    EXPECT_EQ(Text(IDC_COMPOSE_SUBJECT), "");
    TypeSubject("hi");
    TypeBody("note body");
    EXPECT_EQ(Text(IDC_COMPOSE_COUNT), "字数: 9");
    Select(plain, 1);
    // The photo tab has no subject. Typing into the box while it is off does not reach the photo
    // store, whose subject stays empty.
    TypeSubject("ignored");
    TypeBody("好照片");
    // Another class keeps its own texts: the coded class's message body does not touch the plain
    // class's stores.
    Select(coded, 0);
    TypeBody("另一个班");
    Select(plain, 3);
    TypeBody("re");

    Select(plain, 0);
    EXPECT_EQ(Text(IDC_COMPOSE_SUBJECT), "周末聚会");
    EXPECT_EQ(Text(IDC_COMPOSE_BODY), "大家好");
    EXPECT_EQ(ModeEntries(), "新留言,*回复当前留言");
    EXPECT_FALSE(Enabled(IDC_COMPOSE_SUBJECT)) << "reply mode";
    Select(plain, 2);
    EXPECT_EQ(Text(IDC_COMPOSE_SUBJECT), "hi");
    EXPECT_EQ(Text(IDC_COMPOSE_BODY), "note body");
    EXPECT_EQ(S(plain->GetContactStore()->GetComposeContent()), "note body");
    EXPECT_EQ(S(plain->GetPictureStore()->GetComposeSubject()), "");
    EXPECT_EQ(S(plain->GetPictureStore()->GetComposeContent()), "好照片");
    EXPECT_EQ(S(plain->GetPrivateStore()->GetComposeContent()), "re");
    EXPECT_EQ(S(coded->GetMessageStore()->GetComposeContent()), "另一个班");
    EXPECT_EQ(S(plain->GetMessageStore()->GetComposeContent()), "大家好");
    // The mode box of the other tabs has one entry; choosing it changes nothing.
    Select(plain, 1);
    view->m_wndMode.SetCurSel(0);
    view->OnModeChange();
    EXPECT_EQ(plain->GetMessageStore()->GetComposeMode(), 1);
}

// ---- Smileys ----

TEST_F(ComposeViewTest, CodesBecomePicturesOnlyInMessagesOfASmileyProvider)
{
    Select(coded, 0);
    // The two codes in this body become two pictures, while the store keeps the text with codes.
    // The count is 7, so each code counts as the characters it is written with.
    TypeBody("a:)b=:|");
    EXPECT_EQ(BodyPictures(), 2);
    EXPECT_EQ(S(coded->GetMessageStore()->GetComposeContent()), "a:)b=:|");
    EXPECT_EQ(Text(IDC_COMPOSE_COUNT), "字数: 7");

    // Smileys are drawn only on the message tab of the smiley provider. The member-reply tab and
    // the plain account keep codes as text.
    Select(coded, 3);
    TypeBody("x:)y");
    EXPECT_EQ(BodyPictures(), 0) << "notes keep their codes as text";
    Select(plain, 0);
    TypeBody("x:)y");
    EXPECT_EQ(BodyPictures(), 0);

    // Coming back, the stored codes are shown as pictures again.
    Select(coded, 0);
    EXPECT_EQ(BodyPictures(), 2);
    EXPECT_EQ(S(view->m_wndBody.GetTextWithSmileyCodes()), "a:)b=:|");
}

TEST_F(ComposeViewTest, APickedSmileyGoesInAtTheCaretAndADismissalIsIgnored)
{
    Select(coded, 0);
    TypeBody("甲乙");
    view->m_wndBody.SetSel(2, 2);
    // A negative index is treated as a dismissed picker: nothing is inserted, and the stored text
    // stays as typed.
    view->SendMessage(WM_INSERT_SMILEY, static_cast<WPARAM>(-3), 0);
    EXPECT_EQ(BodyPictures(), 0);
    // An accepted pick returns 1 and goes in at the caret, which sits between the two characters.
    // The stored text gets that picture's code at the same place.
    EXPECT_EQ(view->SendMessage(WM_INSERT_SMILEY, 48, 0), 1);
    Pump();
    EXPECT_EQ(BodyPictures(), 1);
    EXPECT_EQ(S(coded->GetMessageStore()->GetComposeContent()), "甲//sun乙");
    // No picture exists for this index, so nothing is inserted and the stored text is unchanged.
    view->SendMessage(WM_INSERT_SMILEY, 64, 0);
    EXPECT_EQ(BodyPictures(), 1) << "no such picture";
}

// ---- Preview ----

// Typing previews once the keys pause for 200 ms, once for all the keys
// before, and leaves the focus where the user put it.
TEST_F(ComposeViewTest, WithAutomaticPreviewTypingIsPreviewedOnceTheKeysPause)
{
    // Holds the clock at a fixed time, so only Advance moves it and the 200 ms pause can be
    // stepped through exactly.
    clock::ManualScope manual(1700000000);
    Select(plain, 0);
    TypeBody("no preview");
    EXPECT_FALSE(std::filesystem::exists(ClassPath(plain) / "compose.htm"));
    EXPECT_TRUE(view->pages.empty());

    // SetCheck sends no notification, so the handler runs by hand. It saves the setting as "1" and
    // writes and shows a preview at once, which gives the single page checked below.
    view->m_wndAutoPreview.SetCheck(BST_CHECKED);
    view->OnAutoPreview();
    EXPECT_EQ(GetConfig(CFG_COMPOSE_PREVIEW), CString("1"));
    const std::string path = S(ProgramPath(ClassPath(plain).string())) + "\\compose.htm";
    ASSERT_EQ(view->pages, std::vector<std::string>{path});
    const std::string before = test::TempDir::Read(ClassPath(plain) / "compose.htm");
    // Keys 150 ms apart never leave a 200 ms gap, so no preview is written while they go on,
    // although 300 ms pass in all.
    TypeSubject("主题");
    clock::Advance(150);
    Pump();
    TypeBody("正文");
    clock::Advance(150);
    Pump();
    EXPECT_EQ(view->pages.size(), 1u) << "no preview while the keys go on";
    EXPECT_EQ(test::TempDir::Read(ClassPath(plain) / "compose.htm"), before);
    // The focus moves before the pause ends, to show that the preview written then does not take
    // the focus back.
    view->m_wndSubject.SetFocus();
    // 150 + 50 = 200 ms since the last key. The preview now carries both the subject and the body
    // typed before it.
    clock::Advance(50);
    Pump();
    EXPECT_EQ(test::TempDir::Read(ClassPath(plain) / "compose.htm"), "<p>主题|正文|0</p>");
    EXPECT_EQ(view->pages.size(), 2u);
    EXPECT_EQ(::GetFocus(), view->m_wndSubject.m_hWnd) << "the focus stays";
    // A longer wait adds nothing: one pause gives one preview.
    clock::Advance(1000);
    Pump();
    EXPECT_EQ(view->pages.size(), 2u) << "one preview for the pause";
    // A reply preview is rendered as one.
    view->m_wndMode.SetCurSel(1);
    view->OnModeChange();
    EXPECT_EQ(test::TempDir::Read(ClassPath(plain) / "compose.htm"), "<p>主题|正文|1</p>");
    // Other tabs never preview.
    view->pages.clear();
    Select(plain, 2);
    TypeBody("note");
    EXPECT_TRUE(view->pages.empty());
}

TEST_F(ComposeViewTest, APreviewThatCannotBeWrittenShowsTheEmptyPageNotWhatIsThere)
{
    Select(plain, 0);
    TypeBody("old");
    // OnPreview writes and shows the file immediately, without waiting for a pause.
    view->OnPreview();
    ASSERT_EQ(view->pages.size(), 1u);
    EXPECT_EQ(test::TempDir::Read(ClassPath(plain) / "compose.htm"), "<p>|old|0</p>");
    // Something that no file can replace stands at the path.
    std::filesystem::remove(ClassPath(plain) / "compose.htm");
    // A directory with content now stands where the file goes, so the write fails. The pane must
    // show the empty page and leave the directory as it is.
    std::filesystem::create_directories(ClassPath(plain) / "compose.htm" / "kept");
    TypeBody("new");
    view->OnPreview();
    ASSERT_EQ(view->pages.size(), 2u);
    EXPECT_EQ(view->pages[1], "");
    EXPECT_TRUE(std::filesystem::is_directory(ClassPath(plain) / "compose.htm" / "kept"));
}

TEST_F(ComposeViewTest, ClearingAutomaticPreviewShowsTheCurrentMessageAgainOrTheEmptyPage)
{
    AddItem<CMessageItem>(plain->GetMessageStore(), "1", "m1");
    AddItem<CMessageItem>(plain->GetMessageStore(), "2", "m2");
    // Preview is set on before Select, so the box starts ticked. Unticking it then has something
    // to undo.
    SetConfigInt(CFG_COMPOSE_PREVIEW, 1);
    Select(plain, 0);
    view->m_wndAutoPreview.SetCheck(BST_UNCHECKED);
    view->pages.clear();
    // With no current message, clearing the box shows the empty page and saves the setting as "0".
    view->OnAutoPreview();
    EXPECT_EQ(GetConfig(CFG_COMPOSE_PREVIEW), CString("0"));
    EXPECT_EQ(view->pages, std::vector<std::string>{""});
    // With custo id "2" current, the pane shows that stored message's row, index 1.
    plain->GetMessageStore()->SetCurrentCustoId("2");
    view->OnAutoPreview();
    EXPECT_EQ(view->rows, std::vector<int>{1});
    // A ticked box with no class shows the empty page; another tab does nothing.
    view->currentClass = nullptr;
    view->m_wndAutoPreview.SetCheck(BST_CHECKED);
    view->pages.clear();
    view->OnAutoPreview();
    EXPECT_EQ(view->pages, std::vector<std::string>{""});
    // On the photo tab neither handler shows a page, so the single empty page from before stays
    // the only one.
    view->tab = 1;
    view->OnAutoPreview();
    view->OnPreview();
    EXPECT_EQ(view->pages.size(), 1u);
}

// ---- Sending ----

TEST_F(ComposeViewTest, TheSendsOfTheFourTabsAndTheirMissingSelections)
{
    CMessageStore* messages = plain->GetMessageStore();
    AddItem<CMessageItem>(messages, "2", "m-22");
    AddItem<CPictureItem>(plain->GetPictureStore(), "5", "p-55");
    auto* member = AddItem<CContactItem>(plain->GetContactStore(), "3", "u-33");
    member->m_realName = "张三";
    member->m_userName = "zhang";
    auto* note = AddItem<CPrivateItem>(plain->GetPrivateStore(), "12", "n-12");
    note->m_realName = "李四";
    note->m_userName = "li";
    note->m_userId = "u-44";
    struct Case {
        int tab;
        int mode;
        CClassStore* store;  // whose current custo_id is set
        const char* current;
        const char* call;
        const char* box;
    };
    // Unknown custo ids (9, 6, 4, 13) count as no selection and raise the same warning as an empty
    // one. A reply carries the selected message's id, a comment the photo's id, and a note reply
    // the note's custo id with its user id.
    const Case cases[] = {
        {0, 0, messages, "", "send 主题|正文|0", nullptr},
        {0, 1, messages, "2", "reply 主题|正文|m-22|0", nullptr},
        {0, 1, messages, "", nullptr, "回复留言: 请先选择想要回复的留言！"},
        // A record deleted since it was selected is no selection.
        {0, 1, messages, "9", nullptr, "回复留言: 请先选择想要回复的留言！"},
        {1, 0, plain->GetPictureStore(), "5", "comment |正文|p-55|0", nullptr},
        {1, 0, plain->GetPictureStore(), "", nullptr, "评论照片: 请先选择想要评论的照片！"},
        {1, 0, plain->GetPictureStore(), "6", nullptr, "评论照片: 请先选择想要评论的照片！"},
        {2, 0, plain->GetContactStore(), "3", "note 主题|正文|张三|zhang|u-33|0", nullptr},
        {2, 0, plain->GetContactStore(), "", nullptr, "发送悄悄话: 请先选择想要发送悄悄话的成员！"},
        {2, 0, plain->GetContactStore(), "4", nullptr, "发送悄悄话: 请先选择想要发送悄悄话的成员！"},
        {3, 0, plain->GetPrivateStore(), "12", "note-reply 主题|正文|李四|li|u-44|12", nullptr},
        {3, 0, plain->GetPrivateStore(), "", nullptr, "回复悄悄话: 请先选择想要回复的悄悄话！"},
        {3, 0, plain->GetPrivateStore(), "13", nullptr, "回复悄悄话: 请先选择想要回复的悄悄话！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tab " + std::to_string(c.tab) + " current '" + c.current + "'");
        // The mode is read from the message store at Select, so it has to be set before Select for
        // each case.
        messages->SetComposeMode(c.mode);
        c.store->SetCurrentCustoId(c.current);
        Select(plain, c.tab);
        // Typed in the pane, so also the subject of a reply, whose box is off.
        c.store->SetComposeSubject("主题");
        TypeBody("正文");
        Send();
        // A case either reaches its store exactly once with no box, or raises exactly one warning
        // box and sends nothing.
        if (c.call) {
            ASSERT_TRUE(calls.WaitFor(1));
            EXPECT_EQ(calls.Take(), std::vector<std::string>{c.call});
            EXPECT_TRUE(Boxes().empty());
        } else {
            EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(c.box) + " " + std::to_string(kWarn)});
        }
        // The texts stay until the provider's send empties them.
        EXPECT_EQ(S(StoreOf(plain, c.tab)->GetComposeContent()), "正文");
        // Waits for the send to end, so the next case's Send is not refused as a second press.
        ASSERT_TRUE(WaitIdle(plain));
    }
}

TEST_F(ComposeViewTest, WhileASendWaitsTheControlsAreOffAndComeBackAfterIt)
{
    clock::ManualScope manual(1700000000);
    AddItem<CPictureItem>(plain->GetPictureStore(), "5", "p-55");
    plain->GetPictureStore()->SetCurrentCustoId("5");
    // The contact is added only when tab 2 comes round. The photo is selected before the loop, so
    // tabs 1 and 2 each have a target.
    for (int tab : {0, 1, 2}) {
        SCOPED_TRACE(tab);
        if (tab == 2) {
            AddItem<CContactItem>(plain->GetContactStore(), "3", "u-33");
            plain->GetContactStore()->SetCurrentCustoId("3");
        }
        Select(plain, tab);
        const std::string idle = Enables();
        // The worker started by this Send stays in Add, which keeps its store's busy flag set
        // until Release.
        calls.Hold();
        Send();
        ASSERT_TRUE(calls.WaitFor(1));
        // The pane does not change its controls at the click. It waits for the refresh 100 ms
        // later.
        EXPECT_EQ(Enables(), idle) << "not before 100 ms";
        clock::Advance(100);
        Pump();
        // While the send runs everything is off, except the preview box on the message tab.
        EXPECT_EQ(Enables(), tab == 0 ? "000001" : "000000");
        // A second press while it runs starts nothing.
        Send();
        // The sent event arrives while the worker still holds its flag: the
        // controls come back once it lets go.
        view->SetModeWhenIdle();
        EXPECT_EQ(Enables(), tab == 0 ? "000001" : "000000");
        calls.Release();
        ASSERT_TRUE(WaitIdle(plain));
        EXPECT_EQ(calls.Take().size(), 1u);
        // The refresh 100 ms after the event finds the flag clear and restores the idle state
        // recorded before the send.
        clock::Advance(100);
        Pump();
        EXPECT_EQ(Enables(), idle);
    }
}

// The worker lets go of its flag while the refresh on the sent event runs
// (the refresh saw the flag set and turned the controls off): they still
// come back.
TEST_F(ComposeViewTest, AFlagClearedDuringTheRefreshOnTheSentEventGivesTheControlsBack)
{
    clock::ManualScope manual(1700000000);
    // With preview on, the refresh calls RenderPreview. The hook can therefore let the worker go
    // partway through that refresh.
    SetConfigInt(CFG_COMPOSE_PREVIEW, 1);
    Select(plain, 0);
    const std::string idle = Enables();
    calls.Hold();
    Send();
    ASSERT_TRUE(calls.WaitFor(1));
    clock::Advance(100);
    Pump();
    auto* messages = static_cast<CTestMessages*>(plain->GetMessageStore());
    bool released = false;
    // Only the first preview releases the worker and waits until every flag is clear. Later
    // previews in the same refresh do nothing.
    messages->onPreview = [&] {
        if (released)
            return;
        released = true;
        calls.Release();
        ASSERT_TRUE(WaitIdle(plain));
    };
    view->SetModeWhenIdle();
    messages->onPreview = nullptr;
    ASSERT_TRUE(released) << "the refresh previews the subject it sets";
    // Right after that refresh the controls are still off, because it read the flag before the
    // worker let go.
    EXPECT_EQ(Enables(), "000001");
    // The later refresh brings the controls back even though no further event arrives.
    clock::Advance(100);
    Pump();
    EXPECT_EQ(Enables(), idle);
}

// A post that ended, sent or not, leaves the display pane on the message as
// the store has it: a preview would show the unsent reply among the replies.
TEST_F(ComposeViewTest, AtTheEndOfAPostThePaneShowsTheStoredMessageNotThePreview)
{
    clock::ManualScope manual(1700000000);
    CMessageStore* messages = plain->GetMessageStore();
    AddItem<CMessageItem>(messages, "1", "m-1");
    AddItem<CMessageItem>(messages, "2", "m-2");
    // Reply mode on the second message, with preview on: typing shows a preview page, not the
    // stored message.
    messages->SetCurrentCustoId("2");
    messages->SetComposeMode(1);
    SetConfigInt(CFG_COMPOSE_PREVIEW, 1);
    Select(plain, 0);
    TypeBody("未发出的回复");
    clock::Advance(200);
    Pump();
    ASSERT_EQ(view->last.rfind("page ", 0), 0u);
    calls.Hold();
    Send();
    ASSERT_TRUE(calls.WaitFor(1));
    // The ended event comes while the worker still holds its flag, before
    // the refresh 100 ms after the click; the refreshes after it keep the
    // stored message.
    view->SetModeAfterPost();
    EXPECT_EQ(view->last, "row 1");
    calls.Release();
    ASSERT_TRUE(WaitIdle(plain));
    clock::Advance(100);
    Pump();
    // The refresh after the post keeps the row instead of previewing again. The reply text stays
    // in the store.
    EXPECT_EQ(view->last, "row 1");
    EXPECT_EQ(S(messages->GetComposeContent()), "未发出的回复");
    // Typing again previews again, and so does a later refresh.
    TypeBody("再试一次");
    clock::Advance(200);
    Pump();
    EXPECT_EQ(view->last.rfind("page ", 0), 0u);
    view->SetMode();
    EXPECT_EQ(view->last.rfind("page ", 0), 0u);
    // Without the automatic preview the pane is left alone.
    SetConfigInt(CFG_COMPOSE_PREVIEW, 0);
    view->last.clear();
    view->SetModeAfterPost();
    EXPECT_EQ(view->last, "");
    calls.Take();
}

// ---- The verification gate ----

TEST_F(ComposeViewTest, TheGateUsesAStoredCodeElseAsksForOneAndStoresIt)
{
    // The code picture is written into the class folder. Without it the gate stops the send with
    // an error, as the next test shows.
    std::filesystem::create_directories(ClassPath(coded));
    test::WriteFile(ClassPath(coded) / "auth_message.gif", test::SolidFramesGif(8, 8, {{0, 0, 8, 8, 1}}));
    CMessageStore* messages = coded->GetMessageStore();
    Select(coded, 0);
    TypeBody("hello");

    // Cancel sends nothing and says nothing.
    {
        // The driver answers the dialog with this caption using the given step. Pending() being 0
        // shows that the step ran.
        DialogDriver driver;
        driver.Then("认证信息", [](HWND dialog) { DialogDriver::Press(dialog, IDCANCEL); });
        Send();
        EXPECT_EQ(driver.Pending(), 0u);
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(S(messages->GetAuthCode("")), "");
    // Three characters keep the dialog open with its error; then cancelled.
    {
        DialogDriver driver;
        driver.Then("认证信息", [](HWND dialog) {
            DialogDriver::SetText(dialog, IDC_VERIFY_CODE, "abc");
            DialogDriver::Press(dialog, IDOK);
            DialogDriver::Press(dialog, IDCANCEL);
        });
        Send();
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{"错误: 请正确输入图中的4位验证码字符！ " + std::to_string(kError)});
    EXPECT_TRUE(calls.Take().empty());

    // Two double-byte characters are four: stored and sent.
    {
        DialogDriver driver;
        driver.Then("认证信息", [](HWND dialog) {
            DialogDriver::SetText(dialog, IDC_VERIFY_CODE, "甲乙");
            DialogDriver::Press(dialog, IDOK);
        });
        Send();
        EXPECT_EQ(driver.seen, std::vector<std::string>{"认证信息"});
    }
    ASSERT_TRUE(calls.WaitFor(1));
    EXPECT_EQ(calls.Take(), std::vector<std::string>{"send |hello|0"});
    // The code typed is stored as it was entered, and the same send goes through.
    EXPECT_EQ(S(messages->GetAuthCode("")), "甲乙");
    ASSERT_TRUE(WaitIdle(coded));

    // A stored code passes without asking.
    {
        DialogDriver driver;
        Send();
        EXPECT_TRUE(driver.seen.empty());
    }
    ASSERT_TRUE(calls.WaitFor(1));
    EXPECT_EQ(calls.Take(), std::vector<std::string>{"send |hello|0"});
}

TEST_F(ComposeViewTest, AMissingCodePictureStopsTheSendWithItsError)
{
    struct Case {
        int tab;
        const char* box;
    };
    // Each tab reports its own missing-picture error, and no code dialog is shown.
    const Case cases[] = {
        {0, "错误: 找不到验证信息图片，请更新帐号！"},
        {1, "错误: 找不到验证信息图片，请更新！"},
    };
    // A photo is selected so that the photo tab gets as far as the gate; with none selected it
    // would warn about the photo instead.
    AddItem<CPictureItem>(coded->GetPictureStore(), "5", "p-55");
    coded->GetPictureStore()->SetCurrentCustoId("5");
    for (const Case& c : cases) {
        Select(coded, c.tab);
        TypeBody("text");
        DialogDriver driver;
        Send();
        EXPECT_TRUE(driver.seen.empty());
        EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(c.box) + " " + std::to_string(kError)});
    }
    EXPECT_TRUE(calls.Take().empty());
}

TEST_F(ComposeViewTest, AReplyAsksTheCodeBeforeItsSelectionButACommentTestsThePhotoFirst)
{
    std::filesystem::create_directories(ClassPath(coded));
    test::WriteFile(ClassPath(coded) / "auth_message.gif", test::SolidFramesGif(8, 8, {{0, 0, 8, 8, 1}}));
    test::WriteFile(ClassPath(coded) / "auth_picture.gif", test::SolidFramesGif(8, 8, {{0, 0, 8, 8, 2}}));
    // Reply mode with no current message: the code is asked for and stored before the missing
    // selection is found and warned about.
    coded->GetMessageStore()->SetComposeMode(1);
    Select(coded, 0);
    {
        DialogDriver driver;
        driver.Then("认证信息", [](HWND dialog) {
            DialogDriver::SetText(dialog, IDC_VERIFY_CODE, "wxyz");
            DialogDriver::Press(dialog, IDOK);
        });
        Send();
        EXPECT_EQ(driver.seen.size(), 1u);
    }
    EXPECT_EQ(S(coded->GetMessageStore()->GetAuthCode("")), "wxyz");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"回复留言: 请先选择想要回复的留言！ " + std::to_string(kWarn)});

    // On the photo tab the missing photo is found first, so the warning comes without any dialog.
    Select(coded, 1);
    {
        DialogDriver driver;
        Send();
        EXPECT_TRUE(driver.seen.empty());
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>{"评论照片: 请先选择想要评论的照片！ " + std::to_string(kWarn)});
    // With a photo: its code is asked for that photo, and the comment has no subject.
    AddItem<CPictureItem>(coded->GetPictureStore(), "5", "p-55");
    coded->GetPictureStore()->SetCurrentCustoId("5");
    TypeBody("好看");
    {
        DialogDriver driver;
        driver.Then("认证信息", [](HWND dialog) {
            DialogDriver::SetText(dialog, IDC_VERIFY_CODE, "pq12");
            DialogDriver::Press(dialog, IDOK);
        });
        Send();
    }
    ASSERT_TRUE(calls.WaitFor(1));
    EXPECT_EQ(calls.Take(), std::vector<std::string>{"comment |好看|p-55|0"});
    EXPECT_EQ(S(coded->GetPictureStore()->GetAuthCode("p-55")), "pq12");
}

// ---- Edit commands ----

struct UpdateState {
    bool changed;
    bool enabled;
};

// Routes an update-UI request for the command through the view's command map with a test command
// item. changed is true only if some handler called Enable on it.
UpdateState Update(CCmdTarget* target, UINT id)
{
    CTestCmdUI ui;
    ui.m_nID = id;
    target->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return {ui.m_bEnableChanged != FALSE, ui.m_bEnabled != FALSE};
}

TEST_F(ComposeViewTest, EditCommandsActOnTheFocusedFieldAndTheirRulesFollowTheBody)
{
    Select(plain, 0);
    TypeSubject("subject");
    TypeBody("body text");
    // Focus elsewhere: nothing happens and the items stay as they are.
    view->m_wndSend.SetFocus();
    view->OnSelectAll();
    view->OnDeleteSelection();
    EXPECT_EQ(Text(IDC_COMPOSE_BODY), "body text");
    for (UINT id : {ID_UNDO, ID_CUT, ID_COPY, ID_PASTE, ID_DELETE_SELECTION})
        EXPECT_FALSE(Update(view, id).changed) << id;

    view->m_wndBody.SetFocus();
    // An empty selection in the body leaves cut, copy and delete handled but disabled.
    view->m_wndBody.SetSel(0, 0);
    for (UINT id : {ID_CUT, ID_COPY, ID_DELETE_SELECTION}) {
        const UpdateState state = Update(view, id);
        EXPECT_TRUE(state.changed && !state.enabled) << id << " with no selection";
    }
    view->OnSelectAll();
    for (UINT id : {ID_CUT, ID_COPY, ID_DELETE_SELECTION})
        EXPECT_TRUE(Update(view, id).enabled) << id;
    // After copying, paste is enabled.
    view->OnCopy();
    EXPECT_TRUE(Update(view, ID_PASTE).enabled);
    // Deleting the first five characters of "body text" leaves "text". The change is stored as
    // typing would store it.
    view->m_wndBody.SetSel(0, 5);
    view->OnDeleteSelection();
    Pump();
    EXPECT_EQ(Text(IDC_COMPOSE_BODY), "text");
    EXPECT_EQ(S(plain->GetMessageStore()->GetComposeContent()), "text") << "stored like typing";
    // The caret is at 0 after the deletion, so pasting the copied "body text" there gives "body
    // texttext".
    view->OnPaste();
    Pump();
    EXPECT_EQ(Text(IDC_COMPOSE_BODY), "body texttext");

    // The subject box: select all and cut through the same commands.
    view->m_wndSubject.SetFocus();
    view->OnSelectAll();
    view->OnCut();
    Pump();
    EXPECT_EQ(Text(IDC_COMPOSE_SUBJECT), "");
    EXPECT_EQ(S(plain->GetMessageStore()->GetComposeSubject()), "");
    // The update rules follow only the body, so with the subject focused the cut item is not
    // touched.
    EXPECT_FALSE(Update(view, ID_CUT).changed) << "rules follow the body only";
    view->OnUndo();
    Pump();
    EXPECT_EQ(Text(IDC_COMPOSE_SUBJECT), "subject");
}

TEST_F(ComposeViewTest, TheCaptionSpansThePaneAndItsCloseButtonHidesIt)
{
    CRect caption;
    view->m_wndCaption.GetWindowRect(&caption);
    CRect client;
    view->GetClientRect(&client);
    // The caption matches the client width and is 19 pixels tall. A command carrying its id hides
    // the pane once.
    EXPECT_EQ(caption.Width(), client.Width());
    EXPECT_EQ(caption.Height(), 19);
    view->SendMessage(WM_COMMAND, IDC_COMPOSE_CAPTION, 0);
    EXPECT_EQ(view->hides, 1);
}

// ---- A rejected code asked for again by the frame ----

class CodeAgainTest : public test::FrameFixture {
protected:
    Calls calls;
    CTestAccount* account = nullptr;
    CTestClass* schoolClass = nullptr;

    // Builds a coded account with one class listed under it, a message and a photo with custo ids
    // "2" and "5", and kept texts that the events resubmit.
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The first-run question of the empty tree is answered first.
        win::QueueMessageBoxAnswer(IDNO);
        Pump();
        win::ClearMessageBoxAnswers();
        win::TakeMessageBoxLog();
        account = new CTestAccount(true);
        account->SetUserNameAndPassword("cr", "pw");
        account->SetDataFolder(AppDir() + "\\accounts\\cr");
        ASSERT_TRUE(Tree().GetAccountList().Add(account));
        schoolClass = NewClass("c9");
        account->AddClass(schoolClass);
        AddItem<CMessageItem>(schoolClass->GetMessageStore(), "2", "m-2");
        AddItem<CPictureItem>(schoolClass->GetPictureStore(), "5", "p-5");
        schoolClass->GetMessageStore()->SetComposeSubject("主题");
        schoolClass->GetMessageStore()->SetComposeContent("重发的留言");
        schoolClass->GetPictureStore()->SetComposeContent("重发的评论");
    }
    // Release comes first, so a held worker ends before the frame is torn down.
    void TearDown() override
    {
        calls.Release();
        FrameFixture::TearDown();
        win::ClearMessageBoxAnswers();
    }
    // The class is not added to any account. Callers list it themselves, or keep it unlisted, as
    // the last event test does.
    CTestClass* NewClass(const char* id)
    {
        auto* made = new CTestClass(&calls);
        made->SetId(id);
        made->SetAccount(account);
        made->CreateStores();
        return made;
    }
    // Sends the event with the dialog answered by step (none: not expected).
    std::vector<std::string> Event(int code, CSchoolClass* target, std::function<void(HWND)> step)
    {
        DialogDriver driver;
        if (step)
            driver.Then("认证信息", step);
        ::SendMessage(m_hwnd, WM_CLASS_EVENT, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(target));
        return driver.seen;
    }
    static std::function<void(HWND)> Answer(const char* code)
    {
        // Types the code and presses OK. If the code is accepted the dialog has already closed, so
        // the Cancel does nothing.
        return [code](HWND dialog) {
            DialogDriver::SetText(dialog, IDC_VERIFY_CODE, code);
            DialogDriver::Press(dialog, IDOK);
            // Only reached when the code was refused.
            DialogDriver::Press(dialog, IDCANCEL);
        };
    }
};

TEST_F(CodeAgainTest, EachRejectedCodeIsAskedAgainAndTheKeptTextsAreResubmitted)
{
    struct Case {
        int code;
        const char* currentMessage;
        const char* currentPhoto;
        const char* typed;  // null: cancelled
        bool asked;
        const char* call;   // null: nothing resubmitted
        const char* box;
    };
    // From the table: 14 resends a new message whatever is selected; 16 replies to the current
    // message, sends a new one when none is selected, and does nothing for a deleted record; 15
    // comments on the current photo and does nothing without one.
    const Case cases[] = {
        {14, "", "", "abcd", true, "send 主题|重发的留言|0", nullptr},
        {14, "2", "", "abcd", true, "send 主题|重发的留言|0", nullptr},
        {16, "2", "", "abcd", true, "reply 主题|重发的留言|m-2|0", nullptr},
        {16, "", "", "abcd", true, "send 主题|重发的留言|0", nullptr},
        // A record deleted since it was selected takes nothing, and no code is asked.
        {16, "7", "", "abcd", false, nullptr, nullptr},
        {15, "", "5", "甲乙", true, "comment |重发的评论|p-5|0", nullptr},
        {15, "", "", "abcd", false, nullptr, nullptr},
        {15, "", "8", "abcd", false, nullptr, nullptr},
        {14, "", "", nullptr, true, nullptr, nullptr},
        {16, "2", "", "abcde", true, nullptr, "错误: 请正确输入图中的4位验证码字符！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " message '" + c.currentMessage + "' photo '" +
                     c.currentPhoto + "'");
        CMessageStore* messages = schoolClass->GetMessageStore();
        CPictureStore* photos = schoolClass->GetPictureStore();
        messages->SetCurrentCustoId(c.currentMessage);
        photos->SetCurrentCustoId(c.currentPhoto);
        messages->SetAuthCode("", "");
        photos->SetAuthCode("", "");
        // A null typed value cancels the dialog instead of answering it.
        auto step = c.typed ? Answer(c.typed) : [](HWND dialog) { DialogDriver::Press(dialog, IDCANCEL); };
        // The step is passed only when a dialog is expected. In the other cases an unexpected
        // dialog would go unanswered.
        const std::vector<std::string> seen = Event(c.code, schoolClass, c.asked ? step : nullptr);
        EXPECT_EQ(seen.size(), c.asked ? 1u : 0u);
        if (c.call) {
            ASSERT_TRUE(calls.WaitFor(1));
            EXPECT_EQ(calls.Take(), std::vector<std::string>{c.call});
            // The accepted code is stored in the photo store for 15 and in the message store
            // otherwise.
            EXPECT_EQ(S((c.code == 15 ? static_cast<CClassStore*>(photos) : messages)->GetAuthCode("")), c.typed);
        }
        ASSERT_TRUE(WaitIdle(schoolClass));
        // After the resend ends, nothing more has been recorded: each event sends at most once.
        EXPECT_TRUE(calls.Take().empty());
        std::vector<std::string> boxes;
        for (const auto& record : win::TakeMessageBoxLog())
            boxes.push_back(record.caption + ": " + record.text);
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    }
}

// A code kept from an older picture is never sent: the store asks for the
// current picture's code with 30 to 32 (as 14 to 16), and the dialog does not
// say that a code was refused.
TEST_F(CodeAgainTest, ACodeNeverSentIsAskedWithoutSayingItWasRefused)
{
    struct Case {
        int code;
        const char* prompt;
        const char* call;
    };
    const Case cases[] = {
        {14, "验证码错误, 请重新输入:", "send 主题|重发的留言|0"},
        {30, "请输入上图中的验证信息:", "send 主题|重发的留言|0"},
        {15, "验证码错误, 请重新输入:", "comment |重发的评论|p-5|0"},
        {31, "请输入上图中的验证信息:", "comment |重发的评论|p-5|0"},
        {16, "验证码错误, 请重新输入:", "reply 主题|重发的留言|m-2|0"},
        {32, "请输入上图中的验证信息:", "reply 主题|重发的留言|m-2|0"},
    };
    // A current message and photo are selected, so every code in the table has a target to reply
    // to or comment on.
    schoolClass->GetMessageStore()->SetCurrentCustoId("2");
    schoolClass->GetPictureStore()->SetCurrentCustoId("5");
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        std::string prompt;
        // The prompt is read before answering, to tell "refused" codes from "never sent" ones.
        const std::vector<std::string> seen = Event(c.code, schoolClass, [&](HWND dialog) {
            prompt = DialogDriver::Text(dialog, IDC_VERIFY_PROMPT);
            Answer("abcd")(dialog);
        });
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_EQ(prompt, c.prompt);
        ASSERT_TRUE(calls.WaitFor(1));
        EXPECT_EQ(calls.Take(), std::vector<std::string>{c.call});
        ASSERT_TRUE(WaitIdle(schoolClass));
    }
}

TEST_F(CodeAgainTest, AnEventForAClassNoLongerListedDoesNothing)
{
    // The class is never added to an account. Events for it open no dialog and send nothing, so
    // the test closes and deletes it itself.
    CTestClass* gone = NewClass("c10");
    gone->GetMessageStore()->SetComposeContent("x");
    EXPECT_TRUE(Event(14, gone, nullptr).empty());
    EXPECT_TRUE(Event(9, gone, nullptr).empty());
    gone->Close();
    delete gone;
    EXPECT_TRUE(calls.Take().empty());
}

// The lists refresh the pane: a change of tab brings that page's store's
// texts, and a double click on a message that shows the pane shows it in
// reply mode.
TEST_F(CodeAgainTest, TheListsTabChangeAndMessageDoubleClickRefreshThePane)
{
    schoolClass->GetContactStore()->SetComposeContent("给成员");
    // The tree is rebuilt and the class selected, so the frame's lists and pane refresh for it.
    // The pane then shows the message store's kept body.
    Tree().RebuildTree();
    Tree().SelectClass(schoolClass);
    Pump();
    CMsgListView& lists = *m_frame->m_pListView;
    CComposeView& pane = *m_frame->m_pComposeView;
    auto body = [&] {
        CString text;
        pane.GetDlgItemText(IDC_COMPOSE_BODY, text);
        return S(text);
    };
    // Clicks the centre of the given tab with a button-down and button-up, as a user click would.
    // The Pump then lets the page change refresh the pane.
    auto clickTab = [&](int page) {
        CRect rect;
        lists.m_wndTab.GetItemRect(page, &rect);
        const LPARAM at = MAKELPARAM(rect.CenterPoint().x, rect.CenterPoint().y);
        lists.m_wndTab.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        lists.m_wndTab.SendMessage(WM_LBUTTONUP, 0, at);
        Pump();
    };
    EXPECT_EQ(body(), "重发的留言");
    clickTab(2);
    ASSERT_EQ(lists.GetCurrentPage(), 2);
    EXPECT_EQ(body(), "给成员");
    clickTab(0);
    EXPECT_EQ(body(), "重发的留言");

    const int mode = IDC_COMPOSE_MODE;
    EXPECT_EQ(::SendMessage(::GetDlgItem(pane.m_hWnd, mode), CB_GETCURSEL, 0, 0), 0);
    // The pane is hidden first, so the double click is what shows it again and switches the
    // message store to reply mode.
    m_frame->ShowComposePane(FALSE);
    // The notification is built by hand from the message list's window and id, and passed straight
    // to the handler.
    NMHDR hdr{lists.GetList(0).m_hWnd, IDC_MESSAGE_LIST, NM_DBLCLK};
    LRESULT result = 1;
    lists.OnDblClkMessageList(&hdr, &result);
    EXPECT_EQ(schoolClass->GetMessageStore()->GetComposeMode(), 1);
    EXPECT_EQ(::SendMessage(::GetDlgItem(pane.m_hWnd, mode), CB_GETCURSEL, 0, 0), 1) << "reply mode shown";
}

} // namespace
