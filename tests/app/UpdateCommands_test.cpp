// The update commands, the list commands and the automatic update timer over
// a real frame built headless. The classes' stores record what their
// workers are asked to do, so a command's starts show as the calls that
// reach the pools; busy flags are set directly to stand for running updates.
#include "tests/app/AppTestSupport.h"

#include "app/ClassWalk.h"
#include "app/ItemListRules.h"
#include "app/MsgDispView.h"
#include "app/MsgListView.h"
#include "app/UpdateRules.h"
#include "core/model/Account.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/ModelEvents.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "core/services/ThreadPool.h"
#include "core/services/XmlFile.h"
#include "platform/base/Clock.h"
#include "platform/base/Path.h"
#include "platform/browser/HeadlessEngine.h"
#include "platform/controls/Static.h"
#include "platform/win/MessageBox.h"
#include "platform/win/ResourceImage.h"
#include "providers/common/ClassSwap.h"
#include "res/resource.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace tavrin;
using namespace tavrin::app;
namespace fs = std::filesystem;

namespace {

// What the workers were asked, as "<class> <kind> <arguments>".
std::mutex g_lock;
std::vector<std::string> g_calls;
// The stores freed so far (under g_lock).
std::set<const void*> g_freed;

bool Freed(const void* store)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_freed.count(store) != 0;
}

void Record(const std::string& call)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_calls.push_back(call);
}

std::string Ids(const CStringArray& ids)
{
    std::string text = "[";
    for (INT_PTR i = 0; i < ids.GetSize(); ++i)
        text += (i ? "," : "") + std::string(ids[i].GetString());
    return text + "]";
}

// Holds a pool full: its five workers wait here until the gate opens.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;

    void Open()
    {
        std::lock_guard<std::mutex> hold(lock);
        open = true;
        changed.notify_all();
    }
};

class GateTask : public ThreadPoolTask {
public:
    explicit GateTask(std::shared_ptr<Gate> gate) : m_gate(std::move(gate)) {}
    void Run(unsigned) override
    {
        if (!m_gate)
            return;
        std::unique_lock<std::mutex> hold(m_gate->lock);
        ++m_gate->waiting;
        m_gate->changed.notify_all();
        m_gate->changed.wait(hold, [this] { return m_gate->open; });
    }

private:
    std::shared_ptr<Gate> m_gate; // a worker may still leave it after the test
};

template <class Base>
class CRecStore : public Base {
public:
    ~CRecStore() override
    {
        this->Close();
        std::lock_guard<std::mutex> lock(g_lock);
        g_freed.insert(this);
    }
    std::string Name() const { return this->GetSchoolClass()->GetId().GetString(); }
};

class CRecMessageStore : public CRecStore<CMessageStore> {
public:
    void Update(int count, int mode) override
    {
        Record(Name() + " messages " + std::to_string(count) + " " + std::to_string(mode));
    }
    void Delete(CStringArray& ids, int) override
    {
        if (beforeDelete)
            beforeDelete();
        if (actsAsSite) {
            // As the providers' deletes do: the asked records found again
            // under the items lock, the refused ones kept and told.
            CStringArray gone;
            {
                ItemsLock lock = LockItems();
                FindDeleteTargets(ids);
                for (INT_PTR n = 0; n < ids.GetSize(); ++n) {
                    const CStoreItem* item = FindItem(CString(), ids[n]);
                    const CString own = item ? FirstPiece(item->m_id) : CString();
                    if (own.IsEmpty() && keepsWithoutId)
                        continue;
                    if (refused.count(own.GetString()))
                        NoteRefusedDelete(own);
                    else
                        gone.Add(ids[n]);
                }
                DeleteLocally(gone);
            }
        }
        Record(Name() + " delete messages " + Ids(ids));
    }
    // A page naming its record, when asked for; else none, as the base renders.
    CString RenderPage(CString custoId) override
    {
        return rendersPages ? "<html><body>message " + custoId + "</body></html>" : CString();
    }
    bool rendersPages = false;
    void SetBusy(bool busy) { m_updateBusy.store(busy); }
    void SetDeleting(bool busy) { m_deleteBusy.store(busy); }
    // Runs on the worker before the delete finds its records.
    std::function<void()> beforeDelete;
    bool actsAsSite = false;
    std::set<std::string> refused;  // own ids the site does not delete
    bool keepsWithoutId = false;    // a record without an own id stays, as on a site that cannot name it
    // Every worker waits at the gate and a hundred tasks wait behind them:
    // the next start waits for a slot until the gate opens.
    void Jam(const std::shared_ptr<Gate>& gate)
    {
        m_pool.Start();
        for (int i = 0; i < 5; ++i)
            m_pool.Post(new GateTask(gate));
        std::unique_lock<std::mutex> hold(gate->lock);
        gate->changed.wait(hold, [&] { return gate->waiting == 5; });
        hold.unlock();
        for (int i = 0; i < 100; ++i)
            m_pool.Post(new GateTask(nullptr));
    }
};

// The class's upload form: a title and a photo, posted to the program.
const char kUploadPage[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\"></head><body>"
    "<form action=\"tavrin:上传照片\" method=\"post\" enctype=\"multipart/form-data\">"
    "<input name=\"title\"><input type=\"file\" name=\"photo\"><input type=\"submit\" value=\"上传\"></form>"
    "</body></html>";

class CRecPictureStore : public CRecStore<CPictureStore> {
public:
    CString RenderUploadPage() override { return kUploadPage; }
    CString RenderDetailPage(CString custoId, int) override
    {
        return "<html><body>photo " + custoId + "</body></html>";
    }
    // Named by the class's display name: a replaced class keeps its id.
    void Upload(CByteArray& form, int) override
    {
        Record(std::string(GetSchoolClass()->GetCustoName().GetString()) + " upload " +
               std::string(reinterpret_cast<const char*>(form.GetData()), form.GetSize()));
    }
    void UpdateIndex(CStringArray& ids, int mode) override
    {
        Record(Name() + " photos " + Ids(ids) + " " + std::to_string(mode));
    }
    void Delete(CStringArray& ids, int) override { Record(Name() + " delete photos " + Ids(ids)); }
    void SetBusy(bool busy) { m_updateBusy.store(busy); }
};

class CRecContactStore : public CRecStore<CContactStore> {
public:
    void Update(CStringArray& ids, int mode) override
    {
        Record(Name() + " contacts " + Ids(ids) + " " + std::to_string(mode));
    }
    void SetBusy(bool busy) { m_busy.store(busy); }
};

class CRecPrivateStore : public CRecStore<CPrivateStore> {
public:
    void Update(int mode) override { Record(Name() + " notes " + std::to_string(mode)); }
    void Delete(CStringArray& ids, int) override { Record(Name() + " delete notes " + Ids(ids)); }
    void SetBusy(bool busy) { m_updating.store(busy); }
};

class CRecClass : public CSchoolClass {
public:
    ~CRecClass() override { Close(); }
    void CreateStores() override
    {
        m_messageStore = messages = new CRecMessageStore;
        m_pictureStore = pictures = new CRecPictureStore;
        m_contactStore = contacts = new CRecContactStore;
        m_privateStore = notes = new CRecPrivateStore;
        for (CClassStore* store : {static_cast<CClassStore*>(m_messageStore), static_cast<CClassStore*>(m_pictureStore),
                                   static_cast<CClassStore*>(m_contactStore),
                                   static_cast<CClassStore*>(m_privateStore)})
            store->SetSchoolClass(this);
    }
    void UpdateClassInfo(int param) override
    {
        Record(std::string(GetId().GetString()) + " info " + std::to_string(param));
    }
    void SetAllBusy(bool busy)
    {
        messages->SetBusy(busy);
        pictures->SetBusy(busy);
        contacts->SetBusy(busy);
        notes->SetBusy(busy);
    }
    CRecMessageStore* messages = nullptr;
    CRecPictureStore* pictures = nullptr;
    CRecContactStore* contacts = nullptr;
    CRecPrivateStore* notes = nullptr;
};

class CRecAccount : public CAccount {
public:
    ~CRecAccount() override { Close(); }
};

class UpdateCommandsTest : public test::FrameFixture {
protected:
    clock::ManualScope m_clock{1000000};
    CRecAccount* m_first = nullptr;
    CRecAccount* m_second = nullptr;
    CRecClass* m_a = nullptr;
    CRecClass* m_b = nullptr;
    CRecClass* m_c = nullptr;
    std::vector<CRecClass*> m_classes;

    void SetUp() override
    {
        FrameFixture::SetUp();
        win::QueueMessageBoxAnswer(IDNO);
        Pump();
        win::TakeMessageBoxLog();
        m_first = AddRecAccount("first");
        m_second = AddRecAccount("second");
        m_a = AddRecClass(m_first, "a");
        m_b = AddRecClass(m_first, "b");
        m_c = AddRecClass(m_second, "c");
        // Members stored: the note and visit commands go ahead without asking.
        for (CRecClass* c : {m_a, m_b, m_c})
            AddRows(c, kContactPage, 3);
        Tree().RebuildTree();
        Settle();
        Take();
    }
    void TearDown() override
    {
        for (CRecClass* c : m_classes) {
            c->SetAllBusy(false);
            c->messages->SetDeleting(false);
        }
        win::ClearMessageBoxAnswers();
        FrameFixture::TearDown();
        std::lock_guard<std::mutex> lock(g_lock);
        g_calls.clear();
        g_freed.clear();
    }

    CRecAccount* AddRecAccount(const char* name)
    {
        auto* account = new CRecAccount;
        account->SetUserNameAndPassword(name, "pw");
        account->SetDataFolder(AppDir() + "\\accounts\\" + name);
        EXPECT_TRUE(Tree().GetAccountList().Add(account));
        return account;
    }
    CRecClass* AddRecClass(CRecAccount* account, const char* id)
    {
        auto* c = new CRecClass;
        c->SetAccount(account);
        c->SetId(id);
        c->SetCustoName(id);
        c->CreateStores();
        account->AddClass(c);
        m_classes.push_back(c);
        return c;
    }
    // Records with custo_ids 1.. on a page's store, unread.
    void AddRows(CRecClass* c, int page, int count)
    {
        CClassStore* store = PageStore(c, page);
        for (int i = 0; i < count; ++i) {
            CStoreItem* item = nullptr;
            switch (page) {
            case kMessagePage: item = new CMessageItem; break;
            case kPicturePage: item = new CPictureItem; break;
            case kContactPage: item = new CContactItem; break;
            default: item = new CPrivateItem; break;
            }
            item->m_custoId.Format("%d", store->GetItemCount() + 1);
            item->m_id = item->m_custoId;
            store->AddItem(item);
        }
    }

    // Waits until every start has run on its pool: a start claims the busy
    // flag at once and the worker clears it after the call was recorded.
    void Settle()
    {
        auto idle = [&] {
            for (CRecClass* c : m_classes) {
                if (c->IsUpdatingClassInfo())
                    return false;
            }
            return true;
        };
        // Real seconds, not the manual clock: the workers run on their own.
        const std::time_t deadline = std::time(nullptr) + 20;
        while (!(idle() && StoresIdle()) && std::time(nullptr) < deadline)
            std::this_thread::yield();
        Pump();
    }
    // Busy flags that are not held by the test: workers still running.
    bool StoresIdle()
    {
        for (CRecClass* c : m_classes) {
            if ((c->messages->IsUpdating() != FALSE) != Held(c->messages) ||
                (c->pictures->IsUpdating() != FALSE) != Held(c->pictures) ||
                (c->contacts->IsBusy() != FALSE) != Held(c->contacts) || (c->notes->IsUpdating() != FALSE) != Held(c->notes))
                return false;
            // Server deletes run on the pools as well.
            if (c->messages->IsDeleting() || c->pictures->IsDeleting() || c->notes->IsDeleting())
                return false;
        }
        return true;
    }
    template <class Store>
    void Hold(Store* store)
    {
        m_held.insert(store);
        store->SetBusy(true);
    }
    bool Held(const void* store) const { return m_held.count(store) != 0; }
    std::set<const void*> m_held;

    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> lock(g_lock);
        std::vector<std::string> calls;
        calls.swap(g_calls);
        std::sort(calls.begin(), calls.end());
        return calls;
    }
    // The command as a menu pick, then its workers' calls.
    std::vector<std::string> Run(UINT id)
    {
        m_frame->SendMessage(WM_COMMAND, id, 0);
        Pump();
        Settle();
        return Take();
    }
    bool Enabled(UINT id)
    {
        CTestCmdUI ui;
        ui.m_nID = id;
        ui.DoUpdate(m_frame, TRUE);
        return ui.m_bEnabled != FALSE;
    }
    void SelectRows(CRecClass* c, int page, std::initializer_list<int> rows)
    {
        Tree().SelectClass(c);
        Pump();
        CXTListCtrl& list = m_frame->m_pListView->GetList(page);
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (int row : rows)
            list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    std::vector<int> Selected(int page)
    {
        CXTListCtrl& list = m_frame->m_pListView->GetList(page);
        std::vector<int> rows;
        for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED))
            rows.push_back(row);
        return rows;
    }
};

using Calls = std::vector<std::string>;

TEST_F(UpdateCommandsTest, ClassCommandsPassTheirArguments)
{
    AddRows(m_a, kPicturePage, 5);
    struct Case {
        const char* what;
        UINT id;
        std::initializer_list<int> photoRows;
        std::initializer_list<int> contactRows;
        Calls calls;
    };
    const Case cases[] = {
        {"all of the class", ID_REFRESH_CLASS_ALL, {}, {},
         {"a contacts [] 0", "a messages 0 0", "a notes 1", "a photos [] 2"}},
        {"newest messages", ID_READ_NEWEST_MESSAGES, {}, {}, {"a messages 841219 0"}},
        {"newest photo index", ID_READ_NEWEST_PHOTO_INDEX, {}, {}, {"a photos [] 0"}},
        {"whole photo index", ID_READ_ALL_PHOTO_INDEX, {}, {}, {"a photos [] 1"}},
        {"photo details", ID_READ_PHOTO_DETAILS, {}, {}, {"a photos [] 2"}},
        {"selected photos, none", ID_READ_SELECTED_PHOTO_DETAILS, {}, {}, {"a photos [] 2"}},
        {"selected photos", ID_READ_SELECTED_PHOTO_DETAILS, {1, 3}, {}, {"a photos [2,4] 2"}},
        {"all contacts", ID_READ_ALL_CONTACTS, {}, {}, {"a contacts [] 0"}},
        {"selected contacts, none", ID_READ_SELECTED_CONTACTS, {}, {}, {"a contacts [] 0"}},
        {"selected contacts", ID_READ_SELECTED_CONTACTS, {}, {0, 2}, {"a contacts [1,3] 0"}},
        {"visit information", ID_READ_VISIT_INFO, {}, {}, {"a contacts [] 1"}},
        {"all notes", ID_READ_ALL_ONLINE_INFO, {}, {}, {"a notes 0"}},
        {"newest notes", ID_READ_NEWEST_ONLINE_INFO, {}, {}, {"a notes 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectRows(m_a, kPicturePage, c.photoRows);
        SelectRows(m_a, kContactPage, c.contactRows);
        EXPECT_EQ(Run(c.id), c.calls);
    }
    EXPECT_TRUE(win::TakeMessageBoxLog().empty()) << "members are stored: nothing asked";
}

TEST_F(UpdateCommandsTest, AccountAndTrayCommandsWalkTheirClasses)
{
    // The second account is guarded and locked: the tray still updates it.
    m_second->SetAccessEnabled(TRUE);
    m_second->SetLocked(TRUE);
    Tree().SelectAccount(m_first);
    Pump();
    struct Case {
        const char* what;
        UINT id;
        Calls calls;
    };
    const Case cases[] = {
        {"account: all", ID_REFRESH_ACCOUNT_ALL,
         {"a contacts [] 0", "a messages 0 0", "a notes 1", "a photos [] 2", "b contacts [] 0", "b messages 0 0",
          "b notes 1", "b photos [] 2"}},
        {"account: messages", ID_REFRESH_ACCOUNT_MESSAGES, {"a messages 0 0", "b messages 0 0"}},
        {"account: photos", ID_REFRESH_ACCOUNT_PHOTOS, {"a photos [] 2", "b photos [] 2"}},
        {"account: contacts", ID_REFRESH_ACCOUNT_CONTACTS, {"a contacts [] 0", "b contacts [] 0"}},
        {"account: notes", ID_REFRESH_ACCOUNT_ONLINE_INFO, {"a notes 1", "b notes 1"}},
        {"tray: messages", ID_REFRESH_ALL_MESSAGES, {"a messages 0 0", "b messages 0 0", "c messages 0 0"}},
        {"tray: photos", ID_REFRESH_ALL_PHOTOS, {"a photos [] 2", "b photos [] 2", "c photos [] 2"}},
        {"tray: contacts", ID_REFRESH_ALL_CONTACTS, {"a contacts [] 0", "b contacts [] 0", "c contacts [] 0"}},
        {"tray: notes", ID_REFRESH_ALL_ONLINE_INFO, {"a notes 1", "b notes 1", "c notes 1"}},
        {"tray: everything", ID_REFRESH_ALL_ACCOUNTS,
         {"a contacts [] 0", "a messages 0 0", "a notes 1", "a photos [] 2", "b contacts [] 0", "b messages 0 0",
          "b notes 1", "b photos [] 2", "c contacts [] 0", "c messages 0 0", "c notes 1", "c photos [] 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.id), c.calls);
    }
}

TEST_F(UpdateCommandsTest, BusyStoresAreSkippedOrIgnored)
{
    Tree().SelectClass(m_a);
    Pump();
    // One of four busy: the class-wide update starts the other three.
    Hold(m_a->messages);
    EXPECT_EQ(Run(ID_REFRESH_CLASS_ALL), (Calls{"a contacts [] 0", "a notes 1", "a photos [] 2"}));
    // The tray skips a busy store and still reaches the others.
    Hold(m_b->messages);
    EXPECT_EQ(Run(ID_REFRESH_ALL_MESSAGES), (Calls{"c messages 0 0"}));
}

TEST_F(UpdateCommandsTest, ContactsFirstQuestion)
{
    // A class without members: the note and visit commands ask first.
    CRecClass* bare = AddRecClass(m_second, "d");
    Tree().RebuildTree();
    Settle();
    Take();
    Tree().SelectClass(bare);
    Pump();
    const std::string contactsFirst = "请先更新通讯录，再读取在线信息！\n\n现在就更新通讯录吗？";
    struct Case {
        const char* what;
        UINT id;
        int answer;
        std::string question;
        Calls calls;
    };
    const Case cases[] = {
        {"visit, OK", ID_READ_VISIT_INFO, IDOK, "请先更新所有资料，再更新访问信息！\n\n现在就更新所有资料吗？",
         {"d contacts [] 0"}},
        {"all notes, OK", ID_READ_ALL_ONLINE_INFO, IDOK, contactsFirst, {"d contacts [] 0"}},
        {"newest notes, OK", ID_READ_NEWEST_ONLINE_INFO, IDOK, contactsFirst, {"d contacts [] 0"}},
        {"newest notes, Cancel", ID_READ_NEWEST_ONLINE_INFO, IDCANCEL, contactsFirst, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win::QueueMessageBoxAnswer(c.answer);
        EXPECT_EQ(Run(c.id), c.calls);
        const auto boxes = win::TakeMessageBoxLog();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.question);
        EXPECT_EQ(boxes[0].caption, "在线信息");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
    }
    // Its store stays without members: the question comes again.
    EXPECT_EQ(bare->contacts->GetItemCount(), 0);
}

TEST_F(UpdateCommandsTest, EnablingRules)
{
    struct Rule {
        UINT id;
        const char* name;
    };
    const Rule classRules[] = {{ID_REFRESH_CLASS_ALL, "32817"},       {ID_REFRESH_BUTTON, "151"},
                               {ID_READ_NEWEST_MESSAGES, "32819"},    {ID_READ_ALL_MESSAGES, "32818"},
                               {ID_STOP_READING_MESSAGES, "32820"},   {ID_READ_PHOTO_DETAILS, "32923"},
                               {ID_STOP_READING_PHOTOS, "32825"},     {ID_READ_ALL_CONTACTS, "32827"},
                               {ID_STOP_READING_CONTACTS, "32826"},   {ID_READ_NEWEST_ONLINE_INFO, "32830"},
                               {ID_STOP_READING_ONLINE_INFO, "32831"}, {ID_STOP_ALL, "32864"},
                               {ID_STOP_BUTTON, "154"},               {ID_REFRESH_ACCOUNT_ALL, "32833"},
                               {ID_REFRESH_ACCOUNT_MESSAGES, "32834"}, {ID_REFRESH_ALL_MESSAGES, "32867"},
                               {ID_REFRESH_ALL_ACCOUNTS, "32871"}};
    auto states = [&] {
        std::string out;
        for (const Rule& r : classRules)
            out += std::string(r.name) + (Enabled(r.id) ? "+ " : "- ");
        return out;
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string expected;
    };
    const Case cases[] = {
        {"no class: the root", [&] { TreeCtrl().SelectItem(TreeCtrl().GetRootItem()); },
         "32817- 151- 32819- 32818- 32820- 32923- 32825- 32827- 32826- 32830- 32831- 32864- 154- 32833- 32834- "
         "32867+ 32871+ "},
        {"an idle class", [&] { Tree().SelectClass(m_a); },
         "32817+ 151+ 32819+ 32818+ 32820- 32923+ 32825- 32827+ 32826- 32830+ 32831- 32864- 154- 32833- 32834- "
         "32867+ 32871+ "},
        {"its messages busy", [&] { Hold(m_a->messages); },
         "32817+ 151+ 32819- 32818- 32820+ 32923+ 32825- 32827+ 32826- 32830+ 32831- 32864+ 154+ 32833- 32834- "
         "32867+ 32871+ "},
        {"all four busy",
         [&] {
             Hold(m_a->pictures);
             Hold(m_a->contacts);
             Hold(m_a->notes);
         },
         "32817- 151+ 32819- 32818- 32820+ 32923- 32825+ 32827- 32826+ 32830- 32831+ 32864+ 154+ 32833- 32834- "
         "32867+ 32871+ "},
        // Stopping reaches every class of every account, whatever is selected.
        {"the account, one class still idle", [&] { Tree().SelectAccount(m_first); },
         "32817- 151- 32819- 32818- 32820- 32923- 32825- 32827- 32826- 32830- 32831- 32864+ 154+ 32833+ 32834+ "
         "32867+ 32871+ "},
        {"the account locked",
         [&] {
             m_first->SetAccessEnabled(TRUE);
             m_first->SetLocked(TRUE);
         },
         "32817- 151- 32819- 32818- 32820- 32923- 32825- 32827- 32826- 32830- 32831- 32864+ 154+ 32833- 32834- "
         "32867+ 32871+ "},
        {"unlocked, its other class busy too",
         [&] {
             m_first->SetLocked(FALSE);
             Hold(m_b->messages);
         },
         "32817- 151- 32819- 32818- 32820- 32923- 32825- 32827- 32826- 32830- 32831- 32864+ 154+ 32833+ 32834- "
         "32867+ 32871+ "},
        {"every message update busy", [&] { Hold(m_c->messages); },
         "32817- 151- 32819- 32818- 32820- 32923- 32825- 32827- 32826- 32830- 32831- 32864+ 154+ 32833+ 32834- "
         "32867- 32871+ "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        Pump();
        EXPECT_EQ(states(), c.expected);
    }

    // An account without classes: every account command is disabled.
    CRecAccount* empty = AddRecAccount("empty");
    Tree().RebuildTree();
    Settle();
    Tree().SelectAccount(empty);
    Pump();
    for (UINT id : {ID_REFRESH_ACCOUNT_ALL, ID_REFRESH_ACCOUNT_MESSAGES, ID_REFRESH_ACCOUNT_PHOTOS,
                    ID_REFRESH_ACCOUNT_CONTACTS, ID_REFRESH_ACCOUNT_ONLINE_INFO})
        EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(UpdateCommandsTest, SplitButtonsActAsTheirCommands)
{
    Tree().SelectClass(m_a);
    Pump();
    EXPECT_EQ(Run(ID_REFRESH_BUTTON), (Calls{"a contacts [] 0", "a messages 0 0", "a notes 1", "a photos [] 2"}));
    // The stop button stops through 32864, which needs a running update.
    EXPECT_FALSE(Enabled(ID_STOP_BUTTON));
    Hold(m_a->pictures);
    EXPECT_TRUE(Enabled(ID_STOP_BUTTON));
}

// The list commands over the message page of class a.
class ListCommandsTest : public UpdateCommandsTest {
protected:
    // The class's message file as given, read as the store reads it.
    void StoreAndLoad(const std::string& xml, CRecClass* c = nullptr)
    {
        c = c ? c : m_a;
        const std::string name = c == m_a ? "cls" : "cls-" + std::string(c->GetId().GetString());
        const fs::path folder = m_dir.Path() / name;
        fs::create_directories(folder);
        std::ofstream(folder / "message.xml", std::ios::binary) << xml;
        c->messages->SetClassFolder(AppDir() + "\\" + name.c_str());
        c->messages->LoadItems(TRUE);
    }
    // Messages from a stored file, so the read marks reach a document.
    void LoadMessages(int count, std::initializer_list<int> read)
    {
        std::string xml = "<message>\n";
        for (int i = 1; i <= count; ++i) {
            const bool isRead = std::find(read.begin(), read.end(), i) != read.end();
            xml += "<item custo_id=\"" + std::to_string(i) + "\" id=\"m" + std::to_string(i) + "\"" +
                   (isRead ? " read=\"1\"" : "") + "><title>t" + std::to_string(i) +
                   "</title><time>2005-06-01 10:" + (i < 10 ? "0" : "") + std::to_string(i) + "</time></item>\n";
        }
        xml += "</message>\n";
        StoreAndLoad(xml);
        Tree().SelectClass(m_a);
        m_frame->m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
        Pump();
    }
    std::string CustoAt(int row)
    {
        CStoreItem* item = m_a->messages->GetItem(row);
        return item ? item->m_custoId.GetString() : "";
    }
    std::string IdAt(int row)
    {
        CStoreItem* item = m_a->messages->GetItem(row);
        return item ? item->m_id.GetString() : "";
    }
    std::string CustoOf(const std::string& id)
    {
        for (int row = 0; row < m_a->messages->GetItemCount(); ++row)
            if (IdAt(row) == id)
                return CustoAt(row);
        return "";
    }
    int RowOf(const char* custoId)
    {
        for (int row = 0; row < m_a->messages->GetItemCount(); ++row)
            if (CustoAt(row) == custoId)
                return row;
        return -1;
    }
    CXTListCtrl& MessageList() { return m_frame->m_pListView->GetList(kMessagePage); }
    // The marks reach the file soon, in one write, leaving this many unread there.
    void ExpectMarksSaved(size_t unread)
    {
        for (int i = 0; i < 1000 && m_a->messages->GetXmlFile()->IsModified(); ++i)
            usleep(10000);
        EXPECT_EQ(m_a->messages->GetUserSaveCount(), 1);
        std::ifstream in(m_dir.Path() / "cls" / "message.xml", std::ios::binary);
        const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t items = 0, read = 0;
        for (size_t at = file.find("<item "); at != std::string::npos; at = file.find("<item ", at + 1))
            ++items;
        for (size_t at = file.find("read=\"1\""); at != std::string::npos; at = file.find("read=\"1\"", at + 1))
            ++read;
        EXPECT_EQ(items - read, unread) << file;
    }
};

TEST_F(ListCommandsTest, MarkSelectedReadClearsTheSelectionAndSavesWhenSomethingChanged)
{
    LoadMessages(5, {1, 2, 4});
    m_a->messages->SetSaveDelay(10);
    ASSERT_EQ(m_a->messages->GetItemCount(), 5);
    SelectRows(m_a, kMessagePage, {RowOf("1"), RowOf("2")});
    EXPECT_FALSE(Enabled(ID_MARK_MESSAGES_READ)) << "all selected rows are read";
    m_frame->SendMessage(WM_COMMAND, ID_MARK_MESSAGES_READ, 0);
    EXPECT_FALSE(m_a->messages->GetXmlFile()->IsModified()) << "nothing changed: nothing saved";

    SelectRows(m_a, kMessagePage, {RowOf("1"), RowOf("3"), RowOf("4")});
    EXPECT_TRUE(Enabled(ID_MARK_MESSAGES_READ));
    m_frame->SendMessage(WM_COMMAND, ID_MARK_MESSAGES_READ, 0);
    EXPECT_TRUE(Selected(kMessagePage).empty()) << "every row leaves the selection";
    EXPECT_EQ(m_a->messages->GetUnreadCount(), 1) << "only 5 is left";
    EXPECT_EQ(MessageList().GetItemCount(), 5) << "the rows stay";
    ExpectMarksSaved(1);
}

TEST_F(ListCommandsTest, MarkAllReadAndItsRules)
{
    LoadMessages(4, {2});
    m_a->messages->SetSaveDelay(10);
    EXPECT_TRUE(Enabled(ID_MARK_ALL_MESSAGES_READ));
    EXPECT_TRUE(Enabled(ID_MARK_ALL_DATA_READ));
    EXPECT_FALSE(Enabled(ID_MARK_ALL_PHOTOS_READ)) << "no photos";
    m_frame->SendMessage(WM_COMMAND, ID_MARK_ALL_MESSAGES_READ, 0);
    EXPECT_EQ(m_a->messages->GetUnreadCount(), 0);
    ExpectMarksSaved(0);
    EXPECT_FALSE(Enabled(ID_MARK_ALL_MESSAGES_READ));
    EXPECT_FALSE(Enabled(ID_MARK_ALL_DATA_READ));

    // 32924 marks notes too; the empty photo store is harmless.
    AddRows(m_a, kNotePage, 2);
    EXPECT_TRUE(Enabled(ID_MARK_ALL_DATA_READ));
    m_frame->SendMessage(WM_COMMAND, ID_MARK_ALL_DATA_READ, 0);
    EXPECT_EQ(m_a->notes->GetUnreadCount(), 0);
    // Without a class nothing is enabled.
    TreeCtrl().SelectItem(TreeCtrl().GetRootItem());
    AddRows(m_a, kNotePage, 1);
    EXPECT_FALSE(Enabled(ID_MARK_ALL_DATA_READ));
    EXPECT_FALSE(Enabled(ID_MARK_ONLINE_INFO_READ));
}

TEST_F(ListCommandsTest, SelectAllSelectsEveryRow)
{
    LoadMessages(4, {});
    m_frame->SendMessage(WM_COMMAND, ID_SELECT_ALL_MESSAGES, 0);
    EXPECT_EQ(Selected(kMessagePage), (std::vector<int>{0, 1, 2, 3}));
}

// The records deleted are those selected when the command came, even when
// an update moves the rows while the question is open; afterwards the
// record after the first deleted one is selected and shown.
TEST_F(ListCommandsTest, DeleteThroughTheDialog)
{
    struct Case {
        const char* what;
        int press;       // the button pressed in the dialog
        int radio;       // the choice clicked first, 0 for none
        bool moved;      // an update puts a record above while the dialog is open
        bool local;      // the records are gone here at once
        Calls calls;     // what reached the server delete
        bool renumbered = false; // a read-all run numbers the board anew meanwhile
    };
    const Case cases[] = {
        {"first choice", IDOK, IDC_DELETE_LOCAL, false, true, {}},
        {"second choice", IDOK, IDC_DELETE_SERVER, false, false, {"a delete messages [3,6,8]"}},
        {"neither choice", IDOK, 0, false, true, {}},
        {"cancel", IDCANCEL, IDC_DELETE_SERVER, false, false, {}},
        {"rows moved during the question", IDOK, IDC_DELETE_LOCAL, true, true, {}},
        {"the board numbered anew during the question", IDOK, IDC_DELETE_LOCAL, false, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadMessages(10, {});
        // A mark on row 9 shows which rows remain and where.
        MessageList().SetItemState(9, LVIS_CUT, LVIS_CUT);
        SelectRows(m_a, kMessagePage, {2, 5, 7});
        const std::string currentBefore = m_a->messages->GetCurrentCustoId().GetString();
        std::string at2 = CustoAt(2), at3 = CustoAt(3), at5 = CustoAt(5), at7 = CustoAt(7);
        const std::string id2 = IdAt(2), id3 = IdAt(3), id5 = IdAt(5), id7 = IdAt(7);
        test::DialogDriver driver;
        std::string text;
        driver.Then("警告", [&](HWND dlg) {
            EXPECT_EQ(::SendMessageA(::GetDlgItem(dlg, IDC_DELETE_ICON), STM_GETICON, 0, 0),
                      reinterpret_cast<LRESULT>(::LoadIcon(nullptr, IDI_WARNING)))
                << "the warning sign, not the program's icon";
            if (c.moved) {
                auto* item = new CMessageItem;
                item->m_custoId = "99";
                item->m_id = "m99";
                m_a->messages->InsertItem(item, 0);
                m_frame->m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
                MessageList().SetItemState(10, LVIS_CUT, LVIS_CUT);
            }
            if (c.renumbered) {
                // The same records under each other's custo_ids, as a
                // read-all run stores the board anew from 1.
                std::ifstream in(m_dir.Path() / "cls" / "message.xml", std::ios::binary);
                std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                in.close();
                for (int i = 1; i <= 10; ++i) {
                    const std::string id = " id=\"m" + std::to_string(i) + "\"";
                    const std::string from = "custo_id=\"" + std::to_string(i) + "\"" + id;
                    file.replace(file.find(from), from.size(), "custo_id=\"" + std::to_string(11 - i) + "\"" + id);
                }
                std::ofstream(m_dir.Path() / "cls" / "message.xml", std::ios::binary) << file;
                m_a->messages->LoadItems(TRUE);
                m_frame->m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
                at2 = CustoOf(id2), at3 = CustoOf(id3), at5 = CustoOf(id5), at7 = CustoOf(id7);
                MessageList().SetItemState(9, LVIS_CUT, LVIS_CUT);
            }
            if (c.radio)
                ::SendMessageA(::GetDlgItem(dlg, c.radio), BM_CLICK, 0, 0);
            test::DialogDriver::Press(dlg, c.press);
        });
        m_frame->SendMessage(WM_COMMAND, ID_DELETE_MESSAGES, 0);
        Settle();
        EXPECT_EQ(driver.Pending(), 0u);
        const int above = c.moved ? 1 : 0;
        if (c.local) {
            EXPECT_EQ(m_a->messages->GetItemCount(), 7 + above);
            EXPECT_EQ(RowOf(at2.c_str()), -1);
            EXPECT_EQ(RowOf(at5.c_str()), -1);
            EXPECT_EQ(RowOf(at7.c_str()), -1);
            for (const std::string& id : {id2, id5, id7})
                EXPECT_EQ(CustoOf(id), "") << id << " is the record selected";
            // Removed from the last up: the marked row moved to 6 and no other row went.
            EXPECT_EQ(MessageList().GetItemCount(), 7 + above);
            EXPECT_EQ(MessageList().GetItemState(6 + above, LVIS_CUT), static_cast<UINT>(LVIS_CUT));
            // The record after the first deleted one takes its place, selected.
            EXPECT_EQ(Selected(kMessagePage), (std::vector<int>{2 + above}));
            // Written at once by the store's pool, before the next case
            // writes the file anew.
            for (int i = 0; i < 1000 && m_a->messages->GetXmlFile()->IsModified(); ++i)
                usleep(10000);
            std::ifstream in(m_dir.Path() / "cls" / "message.xml", std::ios::binary);
            const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(file.find("custo_id=\"" + at5 + "\""), std::string::npos) << file;
        } else {
            EXPECT_EQ(m_a->messages->GetItemCount(), 10);
            EXPECT_EQ(MessageList().GetItemCount(), 10);
        }
        if (c.press == IDOK && c.local) {
            EXPECT_EQ(std::string(m_a->messages->GetCurrentCustoId().GetString()), at3);
        } else if (c.press == IDOK) {
            // Nothing moves before the site has answered.
            EXPECT_EQ(std::string(m_a->messages->GetCurrentCustoId().GetString()), currentBefore);
            EXPECT_EQ(Selected(kMessagePage), (std::vector<int>{2, 5, 7})) << "the rows stay till the site confirms";
        } else {
            EXPECT_EQ(Selected(kMessagePage), (std::vector<int>{2, 5, 7}));
        }
        std::vector<std::string> expected = c.calls;
        if (!expected.empty())
            expected = {"a delete messages [" + at2 + "," + at5 + "," + at7 + "]"};
        EXPECT_EQ(Take(), expected);
    }
}

// Ten messages t1..t10 of one author, with ids m1..m10 or none (as a
// ChinaRen board stores what the user may not delete), message i under the
// custo_id custo(i); written and read as a read-all run stores and lists it.
class RenumberTest : public ListCommandsTest {
protected:
    void StoreBoard(bool ids, const std::function<int(int)>& custo, CRecClass* c = nullptr)
    {
        std::string xml = "<message>\n";
        for (int i = 10; i >= 1; --i) {
            xml += "<item custo_id=\"" + std::to_string(custo(i)) + "\"" +
                   (ids ? " id=\"m" + std::to_string(i) + "\"" : std::string()) + "><title>t" + std::to_string(i) +
                   "</title><user>u</user><time>2005-06-01 10:" + (i < 10 ? "0" : "") + std::to_string(i) +
                   "</time></item>\n";
        }
        xml += "</message>\n";
        StoreAndLoad(xml, c);
    }
    // The board after an update brought new messages n1..n<added> above
    // the stored ones, numbered on from 11 as an update numbers them.
    void StoreUpdatedBoard(int added)
    {
        std::string xml = "<message>\n";
        for (int n = added; n >= 1; --n)
            xml += "<item custo_id=\"" + std::to_string(10 + n) + "\" id=\"n" + std::to_string(n) + "\"><title>n" +
                   std::to_string(n) + "</title><user>v</user><time>2005-06-02 10:0" + std::to_string(n) +
                   "</time></item>\n";
        for (int i = 10; i >= 1; --i) {
            xml += "<item custo_id=\"" + std::to_string(i) + "\" id=\"m" + std::to_string(i) + "\"><title>t" +
                   std::to_string(i) + "</title><user>u</user><time>2005-06-01 10:" + (i < 10 ? "0" : "") +
                   std::to_string(i) + "</time></item>\n";
        }
        xml += "</message>\n";
        StoreAndLoad(xml);
    }
    static int Same(int i) { return i; }
    static int Reversed(int i) { return 11 - i; }
    std::string TitleAt(int row)
    {
        CClassStore::ItemsLock lock = m_a->messages->LockItems();
        CMessageItem* item = m_a->messages->GetItem(row);
        return item ? item->m_title.GetString() : "";
    }
    int RowOfTitle(const std::string& title)
    {
        for (int row = 0; row < m_a->messages->GetItemCount(); ++row)
            if (TitleAt(row) == title)
                return row;
        return -1;
    }
    std::string CurrentTitle()
    {
        int row = -1;
        m_a->messages->LookupItem(CString(), m_a->messages->GetCurrentCustoId(), &row);
        return row < 0 ? "" : TitleAt(row);
    }
    std::set<std::string> SelectedTitles()
    {
        std::set<std::string> titles;
        for (int row : Selected(kMessagePage))
            titles.insert(TitleAt(row));
        return titles;
    }
    // The delete's write of the file is done before the next case writes it anew.
    void AwaitSaved()
    {
        for (int i = 0; i < 1000 && m_a->messages->GetXmlFile()->IsModified(); ++i)
            usleep(10000);
    }
    std::set<std::string> StoredTitles()
    {
        std::set<std::string> titles;
        for (int row = 0; row < m_a->messages->GetItemCount(); ++row)
            titles.insert(TitleAt(row));
        return titles;
    }
    // Starts from the board numbered 1..10 with these rows selected, the last
    // one clicked last: the current record.
    void SelectTitles(bool ids, const std::vector<std::string>& titles)
    {
        // Shown, so that the store's events refresh the list.
        m_frame->ShowWindow(SW_SHOW);
        StoreBoard(ids, Same);
        Tree().SelectClass(m_a);
        m_frame->m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
        Pump();
        CXTListCtrl& list = MessageList();
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (const std::string& title : titles)
            list.SetItemState(RowOfTitle(title), LVIS_SELECTED, LVIS_SELECTED);
        // These pages render nothing: the record is made current as a shown page makes it.
        CString custoId;
        m_a->messages->GetCustoIdAt(RowOfTitle(titles.back()), custoId);
        m_a->messages->SetCurrentCustoId(custoId);
        ASSERT_EQ(CurrentTitle(), titles.back());
    }
};

// A read-all run that reaches the end numbers the board anew; the refresh
// its events bring keeps the records the user had: the current one and
// exactly those selected, by their own ids or, without, by what their rows
// show.
TEST_F(RenumberTest, ARefreshAfterTheBoardIsNumberedAnewKeepsTheCurrentAndTheSelectedRecords)
{
    struct Case {
        const char* what;
        bool ids;
        bool emptied;  // the run's page events empty the list first
        std::vector<std::string> selected;
    };
    const Case cases[] = {
        {"one row, ids, by the end event alone", true, false, {"t8"}},
        {"one row, ids, emptied while the run read", true, true, {"t8"}},
        {"one row without ids", false, true, {"t8"}},
        {"three rows, ids", true, true, {"t2", "t5", "t8"}},
        {"three rows without ids", false, false, {"t2", "t5", "t8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectTitles(c.ids, c.selected);
        if (c.emptied)
            m_frame->m_pListView->UpdateTabTitles(TRUE, FALSE, FALSE, FALSE);
        StoreBoard(c.ids, Reversed);
        m_frame->m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
        Pump();
        EXPECT_EQ(CurrentTitle(), "t8") << "the display pane and the read timer keep their record";
        EXPECT_EQ(SelectedTitles(), std::set<std::string>(c.selected.begin(), c.selected.end()));
        EXPECT_EQ(Selected(kMessagePage).size(), c.selected.size());
    }
}

// New messages come above the selected ones while the user looks at them,
// with the selected record's page shown, or with another record current
// (its page shown before, the selected one's not yet), or none: after the
// refresh, once or twice in a row, exactly the rows the user selected are
// selected and the current record adds none. A row clicked after the store
// changed and before the list is refreshed makes the clicked record
// current. A delete then asked for, while another update comes, goes out
// for the selected records alone.
TEST_F(RenumberTest, AnUpdateAboveTheSelectionLeavesExactlyTheRowsTheUserSelected)
{
    enum Current { kSelected, kOther, kNone };
    struct Case {
        const char* what;
        std::vector<std::string> selected;  // top row first, the last clicked last
        Current current;
        int added;
        bool emptied;           // the update's page events empty the list first
        int refreshes;
        bool clickedMeanwhile;  // the last row clicked between the store's change and the refresh
    };
    const Case cases[] = {
        {"its page shown", {"t8"}, kSelected, 1, false, 1, false},
        {"another record current", {"t8"}, kOther, 1, false, 1, false},
        {"another record current, two refreshes", {"t8"}, kOther, 3, false, 2, false},
        {"another record current, emptied first", {"t8"}, kOther, 1, true, 1, false},
        {"no record current", {"t8"}, kNone, 2, false, 1, false},
        {"three rows, another current", {"t8", "t5", "t2"}, kOther, 1, false, 2, false},
        {"clicked before the refresh", {"t8"}, kOther, 1, false, 1, true},
        {"clicked before the refresh, two refreshes", {"t8"}, kOther, 2, false, 2, true},
        {"three rows, the last clicked before the refresh", {"t8", "t5", "t2"}, kOther, 1, false, 1, true},
    };
    m_frame->ShowWindow(SW_SHOW);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecMessageStore* store = m_a->messages;
        StoreBoard(true, Same);
        Tree().SelectClass(m_a);
        m_frame->m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
        Pump();
        CXTListCtrl& list = MessageList();
        list.SetItemState(-1, 0, LVIS_SELECTED);
        store->SetCurrentCustoId(CString());
        if (c.current == kOther) {
            // t9 clicked and shown first.
            store->rendersPages = true;
            list.SetItemState(RowOfTitle("t9"), LVIS_SELECTED, LVIS_SELECTED);
            list.SetItemState(-1, 0, LVIS_SELECTED);
            ASSERT_EQ(CurrentTitle(), "t9");
        }
        // The selected rows' pages shown only when so asked.
        store->rendersPages = c.current == kSelected;
        const size_t before = c.clickedMeanwhile ? c.selected.size() - 1 : c.selected.size();
        for (size_t k = 0; k < before; ++k)
            list.SetItemState(RowOfTitle(c.selected[k]), LVIS_SELECTED, LVIS_SELECTED);
        const int lastRow = RowOfTitle(c.selected.back());
        if (c.emptied)
            m_frame->m_pListView->UpdateTabTitles(TRUE, FALSE, FALSE, FALSE);
        StoreUpdatedBoard(c.added);
        if (c.clickedMeanwhile) {
            // The list still shows the rows it counted: the click means the row shown there.
            store->rendersPages = true;
            list.SetItemState(lastRow, LVIS_SELECTED, LVIS_SELECTED);
        }
        for (int k = 0; k < c.refreshes; ++k)
            m_frame->m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
        Pump();
        const std::set<std::string> expected(c.selected.begin(), c.selected.end());
        EXPECT_EQ(SelectedTitles(), expected);
        EXPECT_EQ(Selected(kMessagePage).size(), expected.size());
        const std::string current = c.current == kSelected || c.clickedMeanwhile ? c.selected.back()
                                    : c.current == kOther                                       ? "t9"
                                                                                                : "";
        EXPECT_EQ(CurrentTitle(), current);
        // Another tab and back: the selection as it was.
        m_frame->m_pListView->ShowListPage(kPicturePage);
        m_frame->m_pListView->ShowListPage(kMessagePage);
        EXPECT_EQ(SelectedTitles(), expected) << "back from another tab";
        EXPECT_EQ(CurrentTitle(), current);

        // The delete, asked on the site, while one more message comes.
        store->rendersPages = false;
        test::DialogDriver driver;
        driver.Then("警告", [&](HWND dlg) {
            StoreUpdatedBoard(c.added + 1);
            m_frame->m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
            ::SendMessageA(::GetDlgItem(dlg, IDC_DELETE_SERVER), BM_CLICK, 0, 0);
            test::DialogDriver::Press(dlg, IDOK);
        });
        m_frame->SendMessage(WM_COMMAND, ID_DELETE_MESSAGES, 0);
        Settle();
        EXPECT_EQ(driver.Pending(), 0u);
        std::string ids;
        for (const std::string& title : c.selected) {
            if (expected.count(title))
                ids += (ids.empty() ? "" : ",") + title.substr(1);
        }
        EXPECT_EQ(Take(), Calls{"a delete messages [" + ids + "]"});
        EXPECT_EQ(SelectedTitles(), expected) << "the rows stay till the site answers";
        EXPECT_TRUE(win::TakeMessageBoxLog().empty());
    }
    m_a->messages->rendersPages = false;
}

// Marked read between an update's change of the store and the refresh of
// the list: the records the selected rows show, not those now at their rows.
TEST_F(RenumberTest, AMarkReadBeforeTheRefreshMarksTheRecordsTheRowsShow)
{
    SelectTitles(true, {"t8", "t5"});
    StoreUpdatedBoard(2);
    EXPECT_TRUE(Enabled(ID_MARK_MESSAGES_READ));
    m_frame->SendMessage(WM_COMMAND, ID_MARK_MESSAGES_READ, 0);
    std::set<std::string> read;
    {
        CClassStore::ItemsLock lock = m_a->messages->LockItems();
        for (int row = 0; row < m_a->messages->GetItemCount(); ++row)
            if (m_a->messages->GetItem(row)->m_read)
                read.insert(m_a->messages->GetItem(row)->m_title.GetString());
    }
    EXPECT_EQ(read, (std::set<std::string>{"t5", "t8"}));
    EXPECT_TRUE(Selected(kMessagePage).empty());
    AwaitSaved();
}

// The board numbered anew while the delete's question is open, or after
// the server delete was posted and before it ran: exactly the asked records
// go, one row is selected after a local delete, and no other record is ever
// deleted in the place of one.
TEST_F(RenumberTest, ADeleteTakesExactlyTheAskedRecordsWhateverTheBoardIsNumberedMeanwhile)
{
    struct Case {
        const char* what;
        bool ids;
        bool local;
        bool whileAsked;    // numbered anew while the question is open
        bool beforeRun;     // numbered anew after the server delete was posted
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"ids, here only", true, true, true, false, {"t8"}},
        {"no ids, here only", false, true, true, false, {"t8"}},
        {"no ids, two rows, here only", false, true, true, false, {"t2", "t8"}},
        {"ids, on the site", true, false, true, false, {"t8"}},
        {"no ids, on the site", false, false, true, false, {"t2", "t8"}},
        {"ids, on the site, numbered anew before it ran", true, false, false, true, {"t8"}},
        {"no ids, on the site, numbered anew before it ran", false, false, false, true, {"t2", "t8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectTitles(c.ids, c.asked);
        m_a->messages->actsAsSite = true;
        m_a->messages->refused.clear();
        m_a->messages->beforeDelete = nullptr;
        if (c.beforeRun)
            m_a->messages->beforeDelete = [&] { StoreBoard(c.ids, Reversed); };
        test::DialogDriver driver;
        driver.Then("警告", [&](HWND dlg) {
            if (c.whileAsked) {
                StoreBoard(c.ids, Reversed);
                m_frame->m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
            }
            ::SendMessageA(::GetDlgItem(dlg, c.local ? IDC_DELETE_LOCAL : IDC_DELETE_SERVER), BM_CLICK, 0, 0);
            test::DialogDriver::Press(dlg, IDOK);
        });
        m_frame->SendMessage(WM_COMMAND, ID_DELETE_MESSAGES, 0);
        Settle();
        EXPECT_EQ(driver.Pending(), 0u);
        if (!c.local)
            m_frame->SendMessage(WM_CLASS_EVENT, 5, reinterpret_cast<LPARAM>(static_cast<CSchoolClass*>(m_a)));
        Pump();
        std::set<std::string> left;
        for (int i = 1; i <= 10; ++i)
            left.insert("t" + std::to_string(i));
        for (const std::string& title : c.asked)
            left.erase(title);
        EXPECT_EQ(StoredTitles(), left);
        EXPECT_EQ(Selected(kMessagePage).size(), 1u);
        EXPECT_EQ(SelectedTitles().count(CurrentTitle()), 1u) << "the one selected row is the current record";
        EXPECT_TRUE(win::TakeMessageBoxLog().empty()) << "every asked record was found and deleted";
        Take();
        AwaitSaved();
    }
    m_a->messages->actsAsSite = false;
    m_a->messages->beforeDelete = nullptr;
}

// The site refuses a message that is not the user's own: it stays here,
// stays selected and shown, and the user is told in a box; the message the
// site deleted goes. A message the site gave no id of its own cannot be
// deleted there: it stays, told as refused.
TEST_F(RenumberTest, AMessageTheSiteRefusesToDeleteStaysSelectedAndTheUserIsTold)
{
    struct Case {
        const char* what;
        std::vector<std::string> asked;
        std::set<std::string> refused;
        std::set<std::string> selected;  // afterwards
        std::string current;
        const char* box;                 // none when empty
        const char* status;
        bool ids = true;
    };
    const Case cases[] = {
        {"the refused one alone", {"t8"}, {"m8"}, {"t8"}, "t8", "网站拒绝删除下列留言，它们仍然保留：\n“t8”",
         "网站拒绝删除1条留言，留言仍然保留"},
        {"a refused one beside one deleted", {"t5", "t8"}, {"m8"}, {"t8"}, "t8",
         "网站拒绝删除下列留言，它们仍然保留：\n“t8”", "网站拒绝删除1条留言，留言仍然保留"},
        {"the current one deleted beside a refused one", {"t8", "t5"}, {"m8"}, {"t8"}, "t8",
         "网站拒绝删除下列留言，它们仍然保留：\n“t8”", "网站拒绝删除1条留言，留言仍然保留"},
        {"both deleted: the next one takes their place", {"t5", "t8"}, {}, {}, "", "", ""},
        {"no id of its own", {"t8"}, {}, {"t8"}, "t8", "网站拒绝删除下列留言，它们仍然保留：\n“t8”",
         "网站拒绝删除1条留言，留言仍然保留", false},
        {"two without ids of their own", {"t5", "t8"}, {}, {"t5", "t8"}, "t8",
         "网站拒绝删除下列留言，它们仍然保留：\n“t8”\n“t5”", "网站拒绝删除2条留言，留言仍然保留", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectTitles(c.ids, c.asked);
        const std::string next = TitleAt(std::min(RowOfTitle(c.asked[0]), RowOfTitle(c.asked[1 % c.asked.size()])) + 1);
        m_a->messages->actsAsSite = true;
        m_a->messages->keepsWithoutId = true;
        m_a->messages->refused = c.refused;
        test::DialogDriver driver;
        driver.Then("警告", [&](HWND dlg) {
            ::SendMessageA(::GetDlgItem(dlg, IDC_DELETE_SERVER), BM_CLICK, 0, 0);
            test::DialogDriver::Press(dlg, IDOK);
        });
        m_frame->SendMessage(WM_COMMAND, ID_DELETE_MESSAGES, 0);
        Settle();
        win::QueueMessageBoxAnswer(IDOK);
        m_frame->SendMessage(WM_CLASS_EVENT, 5, reinterpret_cast<LPARAM>(static_cast<CSchoolClass*>(m_a)));
        Pump();
        win::ClearMessageBoxAnswers();
        for (const std::string& title : c.asked)
            EXPECT_EQ(StoredTitles().count(title), !c.ids || c.refused.count("m" + title.substr(1)) ? 1u : 0u) << title;
        const bool told = *c.box != '\0';
        if (told) {
            EXPECT_EQ(SelectedTitles(), c.selected);
            EXPECT_EQ(CurrentTitle(), c.current);
        } else {
            EXPECT_EQ(SelectedTitles(), std::set<std::string>{next});
            EXPECT_EQ(CurrentTitle(), next);
        }
        const auto boxes = win::TakeMessageBoxLog();
        ASSERT_EQ(boxes.size(), told ? 1u : 0u);
        if (told) {
            EXPECT_EQ(boxes[0].caption, "错误");
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(0), c.status);
        }
        Take();
        AwaitSaved();
    }
    m_a->messages->actsAsSite = false;
    m_a->messages->keepsWithoutId = false;
}

// A server delete in one class, then one in another before the first
// ended: each class's end tells what its own site kept, in whichever order
// they end.
TEST_F(RenumberTest, EachClassesServerDeleteTellsWhatItsSiteKept)
{
    for (bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "the first ends first" : "the second ends first");
        StoreBoard(true, Same, m_b);
        SelectTitles(true, {"t8"});
        for (CRecClass* c : {m_a, m_b}) {
            c->messages->actsAsSite = true;
            c->messages->refused = {c == m_a ? "m8" : "m3"};
        }
        auto deleteOnTheSite = [&] {
            test::DialogDriver driver;
            driver.Then("警告", [&](HWND dlg) {
                ::SendMessageA(::GetDlgItem(dlg, IDC_DELETE_SERVER), BM_CLICK, 0, 0);
                test::DialogDriver::Press(dlg, IDOK);
            });
            m_frame->SendMessage(WM_COMMAND, ID_DELETE_MESSAGES, 0);
            Settle();
            EXPECT_EQ(driver.Pending(), 0u);
        };
        deleteOnTheSite();
        // The other class, its refused "t3" selected and deleted on its site.
        Tree().SelectClass(m_b);
        Pump();
        CXTListCtrl& list = MessageList();
        list.SetItemState(-1, 0, LVIS_SELECTED);
        int row = -1;
        for (int r = 0; r < m_b->messages->GetItemCount() && row < 0; ++r) {
            CClassStore::ItemsLock lock = m_b->messages->LockItems();
            if (std::string(m_b->messages->GetItem(r)->m_title.GetString()) == "t3")
                row = r;
        }
        ASSERT_GE(row, 0);
        list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        deleteOnTheSite();
        Take();
        std::vector<std::string> told;
        for (CRecClass* c : firstEndsFirst ? std::vector<CRecClass*>{m_a, m_b} : std::vector<CRecClass*>{m_b, m_a}) {
            win::QueueMessageBoxAnswer(IDOK);
            m_frame->SendMessage(WM_CLASS_EVENT, 5, reinterpret_cast<LPARAM>(static_cast<CSchoolClass*>(c)));
            Pump();
            win::ClearMessageBoxAnswers();
            for (const auto& box : win::TakeMessageBoxLog())
                told.push_back(box.text);
        }
        const std::string a = "网站拒绝删除下列留言，它们仍然保留：\n“t8”";
        const std::string b = "网站拒绝删除下列留言，它们仍然保留：\n“t3”";
        EXPECT_EQ(told, firstEndsFirst ? (std::vector<std::string>{a, b}) : (std::vector<std::string>{b, a}));
        for (CRecClass* c : {m_a, m_b}) {
            c->messages->actsAsSite = false;
            c->messages->refused.clear();
        }
        AwaitSaved();
    }
}

TEST_F(ListCommandsTest, ContactsAreDeletedHereOnly)
{
    SelectRows(m_a, kContactPage, {0, 2});
    win::QueueMessageBoxAnswer(IDOK);
    m_frame->SendMessage(WM_COMMAND, ID_DELETE_CONTACTS, 0);
    Settle();
    const auto boxes = win::TakeMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "确定要删除选中的通讯录吗？");
    EXPECT_EQ(boxes[0].caption, "警告");
    EXPECT_EQ(m_a->contacts->GetItemCount(), 1);
    EXPECT_EQ(m_frame->m_pListView->GetList(kContactPage).GetItemCount(), 1);
    EXPECT_TRUE(Take().empty()) << "nothing on the server";

    win::QueueMessageBoxAnswer(IDCANCEL);
    SelectRows(m_a, kContactPage, {0});
    m_frame->SendMessage(WM_COMMAND, ID_DELETE_CONTACTS, 0);
    EXPECT_EQ(m_a->contacts->GetItemCount(), 1);
}

TEST_F(ListCommandsTest, DeleteIsDisabledWhileTheServerDeleteRuns)
{
    Tree().SelectClass(m_a);
    Pump();
    EXPECT_TRUE(Enabled(ID_DELETE_MESSAGES));
    m_a->messages->SetDeleting(true);
    EXPECT_FALSE(Enabled(ID_DELETE_MESSAGES));
    EXPECT_TRUE(Enabled(ID_DELETE_PHOTOS));
}

// The timer: a pass on the manual clock after each rebuild of the tree.
class UpdateTimerTest : public UpdateCommandsTest {
protected:
    // Moves the clock and lets the frame take its timer.
    std::vector<std::string> After(int64_t ms)
    {
        clock::Advance(ms);
        Pump();
        Settle();
        return Take();
    }
    static Calls Everywhere(std::vector<std::string> kinds)
    {
        Calls calls;
        for (const char* c : {"a", "b", "c"})
            for (const std::string& kind : kinds)
                calls.push_back(std::string(c) + " " + kind);
        std::sort(calls.begin(), calls.end());
        return calls;
    }
    void Rebuild()
    {
        Tree().RebuildTree();
        Settle();
    }
    // The options as a fresh program folder has them.
    static void Defaults()
    {
        const std::pair<int, const char*> keys[] = {
            {CFG_UPDATE_PERIOD, "30"},  {CFG_UPDATE_MESSAGE, "1"},         {CFG_UPDATE_PICTURE, "2"},
            {CFG_UPDATE_CONTACT, "1"},  {CFG_UPDATE_PRIVATE_MESSAGE, "1"}, {CFG_UPDATE_OTHER_INFO, "1"},
            {CFG_UPDATE_AFTER_STARTUP, "1"}};
        for (const auto& [key, value] : keys)
            SetConfig(key, value);
    }
};

TEST_F(UpdateTimerTest, DefaultsRunAPassOneSecondAfterARebuildThenEveryThirtyMinutes)
{
    Rebuild();
    EXPECT_EQ(Take(), Everywhere({"info 0"})) << "every rebuild asks for the class information";
    EXPECT_TRUE(After(999).empty());
    const Calls pass = Everywhere({"messages 0 0", "photos [] 2", "contacts [] 1", "notes 1", "info 0"});
    EXPECT_EQ(After(1), pass);
    EXPECT_TRUE(After(30 * 60000 - 1).empty());
    EXPECT_EQ(After(1), pass);
    EXPECT_EQ(After(30 * 60000), pass);
}

TEST_F(UpdateTimerTest, KeysChooseWhatAPassReads)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> keys;
        Calls pass;
    };
    const Case cases[] = {
        {"all messages", {{CFG_UPDATE_MESSAGE, "2"}},
         Everywhere({"messages 841219 1", "photos [] 2", "contacts [] 1", "notes 1", "info 0"})},
        {"the other choices",
         {{CFG_UPDATE_MESSAGE, "0"}, {CFG_UPDATE_PICTURE, "1"}, {CFG_UPDATE_CONTACT, "2"},
          {CFG_UPDATE_PRIVATE_MESSAGE, "2"}, {CFG_UPDATE_OTHER_INFO, "0"}},
         Everywhere({"photos [] 0", "contacts [] 0", "notes 0"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [key, value] : c.keys)
            SetConfig(key, value);
        Rebuild();
        Take();
        EXPECT_EQ(After(1000), c.pass);
        Defaults();
    }
}

TEST_F(UpdateTimerTest, PeriodsThatArmNoTimer)
{
    struct Case {
        const char* what;
        const char* period;
        const char* afterStartup;
        bool firstPass;
    };
    const Case cases[] = {
        {"both off", "0", "0", false},
        {"no period, a pass after the rebuild", "0", "1", true},
        {"a period that is no number", "abc", "1", true},
        {"100000 minutes: too long for the timer", "100000", "1", true},
        {"a negative period", "-5", "1", true},
        {"a period past 64 bits", "999999999999999999999999", "1", true},
    };
    // The timer the fixture's rebuild armed keeps running until it fires;
    // without a period it is not armed again.
    SetConfig(CFG_UPDATE_PERIOD, "0");
    After(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetConfig(CFG_UPDATE_PERIOD, c.period);
        SetConfig(CFG_UPDATE_AFTER_STARTUP, c.afterStartup);
        Rebuild();
        EXPECT_EQ(Take(), Everywhere({"info 0"})) << "the class information is read anyway";
        EXPECT_EQ(!After(1000).empty(), c.firstPass);
        // No period: nothing afterwards, not even in seconds after an overflow.
        EXPECT_TRUE(After(1000).empty());
        EXPECT_TRUE(After(int64_t{60} * 60000).empty());
        EXPECT_TRUE(After(int64_t{30} * 24 * 60 * 60000).empty());
        Defaults();
    }
    // Key 24 off, a period set: only the period counts.
    SetConfig(CFG_UPDATE_AFTER_STARTUP, "0");
    SetConfig(CFG_UPDATE_PERIOD, "2");
    Rebuild();
    Take();
    EXPECT_TRUE(After(2 * 60000 - 1).empty());
    EXPECT_FALSE(After(1).empty());
}

TEST_F(UpdateTimerTest, ABusyStoreIsSkippedForThatPass)
{
    Hold(m_b->messages);
    Rebuild();
    Take();
    Calls pass = Everywhere({"messages 0 0", "photos [] 2", "contacts [] 1", "notes 1", "info 0"});
    pass.erase(std::find(pass.begin(), pass.end(), "b messages 0 0"));
    EXPECT_EQ(After(1000), pass);
}

// A pass whose start waits for a full pool serves the workers' sent events
// meanwhile, and their handlers look the class up in every account: no
// account's classes stay locked over the wait, so a worker of the account can
// take its lock and two accounts never lock in both orders.
TEST_F(UpdateTimerTest, APassWaitingForAFullPoolHoldsNoAccountLock)
{
    Rebuild();
    Take();
    struct Jammed {
        CRecClass* jammed;
        CAccount* account;
        CRecClass* other; // a class of the other account, whose event arrives meanwhile
        std::shared_ptr<Gate> gate = std::make_shared<Gate>();
        bool lockFree = false;
    };
    Jammed cases[] = {{m_a, m_first, m_c}, {m_c, m_second, m_a}};
    for (Jammed& c : cases)
        c.jammed->messages->Jam(c.gate);
    const HWND frame = m_frame->GetSafeHwnd();
    std::thread worker([&] {
        for (Jammed& c : cases) {
            // The pass has claimed the store: its start is waiting for a slot.
            std::time_t deadline = std::time(nullptr) + 20;
            while (!c.jammed->messages->IsUpdating() && std::time(nullptr) < deadline)
                std::this_thread::yield();
            ::SendMessage(frame, WM_CLASS_EVENT, 0, reinterpret_cast<LPARAM>(c.other));
            // A worker of the account takes its lock, as a class-list update does.
            std::atomic<bool> taken{false};
            std::thread lockTaker([&] {
                c.account->GetClassCount();
                taken = true;
            });
            deadline = std::time(nullptr) + 5;
            while (!taken && std::time(nullptr) < deadline)
                std::this_thread::yield();
            c.lockFree = taken;
            c.gate->Open();
            lockTaker.join();
        }
    });
    const Calls pass = After(1000);
    worker.join();
    for (const Jammed& c : cases)
        EXPECT_TRUE(c.lockFree) << c.jammed->GetId().GetString() << ": its account's classes stayed locked";
    EXPECT_EQ(pass, Everywhere({"messages 0 0", "photos [] 2", "contacts [] 1", "notes 1", "info 0"}));
}

// A class-list update of the first account on a thread of its own, as its
// worker runs one: the listed classes stay, leaving is retired.
std::thread RetireOnAWorker(CAccount* account, CSchoolClass* leaving, RetiredClasses& retired,
                            std::atomic<bool>& done)
{
    std::vector<ListedClass> listed;
    for (int i = 0; i < account->GetClassCount(); ++i) {
        CSchoolClass* c = account->GetClassAt(i);
        if (c != leaving)
            listed.push_back(ListedClass{c->GetId(), [] { return static_cast<CSchoolClass*>(nullptr); }, nullptr});
    }
    return std::thread([account, &retired, &done, listed] {
        ReplaceClasses(*account, retired, listed, true);
        done.store(true, std::memory_order_relaxed);
    });
}

// Waits without taking anything from the waited-for thread, so that the
// sanitizers judge what the walk does next on its own.
bool WaitUntil(const std::atomic<bool>& flag, int ms)
{
    for (int i = 0; i < ms && !flag.load(std::memory_order_relaxed); ++i)
        usleep(1000);
    return flag.load(std::memory_order_relaxed);
}

// A class-list update retires a class while a walk of the classes is at work
// in it (a start waiting for a pool slot, say): the walk may use the stores
// it took until it lets go of the class, and the retirement ends then. A
// class retired in an earlier class's turn is skipped, and its retirement
// does not wait for the walk.
TEST_F(UpdateTimerTest, AClassRetiredUnderAWalkKeepsItsStoresUntilTheWalkLetsGo)
{
    Rebuild();
    Take();
    struct Case {
        const char* what;
        CRecClass* turn;    // the class whose turn it is
        CRecClass* leaving; // the class retired meanwhile
    };
    const Case cases[] = {
        {"retired in an earlier class's turn", m_a, m_b},
        {"retired in its own turn", m_a, m_a},
    };
    RetiredClasses retired;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecMessageStore* leavingStore = c.leaving->messages;
        m_classes.erase(std::find(m_classes.begin(), m_classes.end(), c.leaving));
        std::atomic<bool> done{false};
        std::thread retirer;
        bool retiredInTurn = false, storeKept = false, freedInTurn = false;
        std::vector<CSchoolClass*> walked;
        ForEveryClass(&Tree(), [&](CSchoolClass* sc) {
            walked.push_back(sc);
            if (sc != c.turn)
                return;
            CMessageStore* store = sc->GetMessageStore();
            retirer = RetireOnAWorker(m_first, c.leaving, retired, done);
            if (sc != c.leaving) {
                retiredInTurn = WaitUntil(done, 20000);
                return;
            }
            // Under way: the class closes first; then it has a second to end.
            for (int i = 0; i < 20000 && !sc->IsClosing(); ++i)
                usleep(1000);
            retiredInTurn = WaitUntil(done, 1000);
            // What a pass does with the store it took.
            if (!store->IsUpdating())
                store->StartUpdate(0, 0);
            storeKept = sc->GetMessageStore() == store;
            freedInTurn = Freed(store);
        });
        retirer.join();
        EXPECT_EQ(std::count(walked.begin(), walked.end(), c.leaving), c.leaving == c.turn ? 1 : 0);
        if (c.leaving == c.turn) {
            EXPECT_FALSE(retiredInTurn) << "the retirement ended under the walk";
            EXPECT_TRUE(storeKept);
            EXPECT_FALSE(freedInTurn);
        } else {
            EXPECT_TRUE(retiredInTurn) << "the retirement waited for a walk that did not hold its class";
        }
        EXPECT_TRUE(Freed(leavingStore)) << "the retirement ends once the walk lets go";
        EXPECT_EQ(c.leaving->GetMessageStore(), nullptr);
        EXPECT_FALSE(m_first->HasClass(c.leaving));
        // The tree lets go of it too, as at the end of a class-list update.
        m_frame->SendMessage(WM_ACCOUNT_EVENT, 1, reinterpret_cast<LPARAM>(m_first));
        Settle();
        for (const std::string& call : Take())
            EXPECT_NE(call.rfind(c.leaving->GetId().GetString() + std::string(" "), 0), 0u) << call;
    }
}

// A pass waits for a pool slot of a class that a class-list update retires
// meanwhile: the retirement stops the class's work, which lets the waiting
// start go, and both end. The retired class gets no more starts.
TEST_F(UpdateTimerTest, APassWaitingInAClassThatRetiresMeanwhileEndsAndSoDoesTheRetirement)
{
    Rebuild();
    Take();
    auto gate = std::make_shared<Gate>();
    m_a->messages->Jam(gate);
    m_classes.erase(std::find(m_classes.begin(), m_classes.end(), m_a));
    RetiredClasses retired;
    std::atomic<bool> done{false};
    bool closing = false;
    std::thread worker([&] {
        // The pass has claimed the store: its start is waiting for a slot.
        std::time_t deadline = std::time(nullptr) + 20;
        while (!m_a->messages->IsUpdating() && std::time(nullptr) < deadline)
            std::this_thread::yield();
        std::thread retirer = RetireOnAWorker(m_first, m_a, retired, done);
        deadline = std::time(nullptr) + 20;
        while (!m_a->messages->IsClosing() && std::time(nullptr) < deadline)
            std::this_thread::yield();
        closing = m_a->messages->IsClosing();
        // The queue drains, as a closing store's tasks return at once.
        gate->Open();
        retirer.join();
    });
    const Calls pass = After(1000);
    worker.join();
    EXPECT_TRUE(closing);
    EXPECT_TRUE(done.load());
    EXPECT_EQ(m_a->GetMessageStore(), nullptr);
    Calls expected = Everywhere({"messages 0 0", "photos [] 2", "contacts [] 1", "notes 1", "info 0"});
    expected.erase(std::remove_if(expected.begin(), expected.end(), [](const std::string& call) { return call[0] == 'a'; }),
                   expected.end());
    EXPECT_EQ(pass, expected);
    m_frame->SendMessage(WM_ACCOUNT_EVENT, 1, reinterpret_cast<LPARAM>(m_first));
    Settle();
}

// A timed pass ends as a store's does: the photo update begins and ends, and
// the shown class's lists are read again (which shows the current item's page,
// or the empty one, in the display pane).
class FormKeepTest : public UpdateTimerTest {
protected:
    void SetUp() override
    {
        UpdateTimerTest::SetUp();
        m_frame->ShowWindow(SW_SHOW);
        Tree().SelectClass(m_a);
        Pump();
        win::TakeMessageBoxLog();
    }
    CMsgDispView& Disp() { return *m_frame->m_pDispView; }
    browser::HeadlessEngine& Engine() { return *browser::HeadlessEngine::FromHost(Disp().m_wndBrowser.m_hWnd); }
    std::string Shown() { return static_cast<LPCTSTR>(Disp().GetLocationURL()); }
    void TimedPass()
    {
        After(1000);
        m_frame->SendMessage(WM_CLASS_EVENT, 18, reinterpret_cast<LPARAM>(m_a));
        m_frame->SendMessage(WM_CLASS_EVENT, 22, reinterpret_cast<LPARAM>(m_a));
        Pump();
    }
    // The uploads the workers were asked for; an upload claims no busy flag,
    // so its call is waited for.
    std::vector<std::string> Uploads(size_t expected)
    {
        const std::time_t deadline = std::time(nullptr) + 10;
        auto count = [] {
            std::lock_guard<std::mutex> lock(g_lock);
            return static_cast<size_t>(std::count_if(g_calls.begin(), g_calls.end(), [](const std::string& call) {
                return call.find(" upload ") != std::string::npos;
            }));
        };
        while (count() < expected && std::time(nullptr) < deadline)
            std::this_thread::yield();
        std::vector<std::string> uploads;
        for (const std::string& call : Take())
            if (call.find(" upload ") != std::string::npos)
                uploads.push_back(call);
        return uploads;
    }
    static bool EndsWith(const std::string& text, const char* tail)
    {
        const std::string t(tail);
        return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
    }
    // A local page with a vote form of its own.
    std::string FormPage()
    {
        const std::filesystem::path form = m_dir.Write(
            "form.htm", "<html><body><form action=\"tavrin:投票\" method=\"post\"><input name=\"v\"></form>"
                        "</body></html>");
        return ProgramPath(form.string()).Str();
    }
    // Opens the upload form (or the form page) and types the values into it
    // when there are any.
    void OpenForm(bool upload, const std::string& formPage, const browser::HeadlessEngine::FieldValues& typed)
    {
        if (upload)
            m_frame->SendMessage(WM_COMMAND, ID_UPLOAD_PHOTOS, 0);
        else
            Disp().ShowPage(formPage.c_str());
        Pump();
        const std::string page = Shown();
        ASSERT_TRUE(EndsWith(page, upload ? "/upload_picture.htm" : "/form.htm")) << page;
        if (!typed.empty()) {
            ASSERT_TRUE(Engine().TypeIntoForm(0, typed));
        }
    }
};

TEST_F(FormKeepTest, AnUpdateKeepsAPageTheUserIsFillingIn)
{
    const std::string photo = ProgramPath(m_dir.Write("photo.jpg", "JPEGDATA").string()).Str();
    const std::string formPage = FormPage();
    using Values = browser::HeadlessEngine::FieldValues;
    const Values uploadTyped = {{"title", "春游"}, {"photo", photo}};
    const Values voteTyped = {{"v", "3"}};
    struct Case {
        const char* what;
        bool upload;   // the upload form, else a page with another form
        bool typed;    // the user typed into it
        bool sent;     // and sent the form to the program
        bool kept;
    };
    const Case cases[] = {
        {"the upload form, untouched", true, false, false, true},
        {"the upload form, a title typed and a photo picked", true, true, false, true},
        {"a page whose form the user typed into", false, true, false, true},
        {"a page with a form nobody typed into", false, false, false, false},
        {"a page whose form the user typed into and sent", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenForm(c.upload, formPage, c.typed ? (c.upload ? uploadTyped : voteTyped) : Values{});
        if (HasFatalFailure())
            return;
        const std::string page = Shown();
        if (c.sent) {
            ASSERT_TRUE(Engine().SubmitForm(0));
        }
        TimedPass();
        EXPECT_EQ(Shown() == page, c.kept) << Shown();
        if (!c.upload || !c.typed)
            continue;
        // What was typed is sent, to the form's class.
        Take();
        ASSERT_TRUE(Engine().SubmitForm(0));
        const std::vector<std::string> uploads = Uploads(1);
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].rfind("a upload ", 0), 0u);
        EXPECT_NE(uploads[0].find("春游"), std::string::npos);
        EXPECT_NE(uploads[0].find("photo.jpg"), std::string::npos);
        const auto boxes = win::TakeMessageBoxLog();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "上传任务已添加，你可以继续添加任务。");
    }

    // The user's own choice of another page replaces even a filled-in form.
    Engine().TypeIntoForm(0, {{"v", "3"}});
    Tree().SelectClass(m_b);
    Pump();
    EXPECT_FALSE(EndsWith(Shown(), "/form.htm")) << Shown();
}

// A background refresh selects the current photo's row again while the
// form is kept: the photo was not shown, so it is not read; the user's own
// selection shows it and its timer marks it read.
TEST_F(FormKeepTest, AnItemNotShownUnderAKeptFormStaysUnread)
{
    SetConfig(CFG_READ_TIMEOUT, "3");
    AddRows(m_a, kPicturePage, 3);
    m_frame->m_pListView->UpdateTabTitles(FALSE, FALSE, FALSE, FALSE);
    m_frame->m_pListView->ShowListPage(kPicturePage);
    Pump();
    const std::string formPage = FormPage();
    struct Case {
        const char* what;
        bool upload; // the upload form, else a page with another form
        bool typed;  // the user typed into it
        bool kept;
    };
    const Case cases[] = {
        {"the upload form", true, false, true},
        {"a page whose form the user typed into", false, true, true},
        {"a page with a form nobody typed into", false, false, false},
    };
    CStoreItem* photo = m_a->pictures->GetItem(1);
    ASSERT_NE(photo, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Current but unread, as the record after a deleted one becomes.
        photo->m_read = 0;
        m_a->pictures->SetCurrentCustoId(photo->m_custoId);
        OpenForm(c.upload, formPage, c.typed ? browser::HeadlessEngine::FieldValues{{"v", "3"}}
                                             : browser::HeadlessEngine::FieldValues{});
        if (HasFatalFailure())
            return;
        const std::string page = Shown();
        TimedPass();
        EXPECT_EQ(Selected(kPicturePage), (std::vector<int>{1}));
        EXPECT_EQ(Shown() == page, c.kept) << Shown();
        After(5000);
        EXPECT_EQ(photo->m_read, c.kept ? 0 : 1) << "read only when shown";

        // The user's own click on the row shows the photo, and it is read.
        photo->m_read = 0;
        SelectRows(m_a, kPicturePage, {1});
        Pump();
        EXPECT_TRUE(EndsWith(Shown(), "/picture.htm")) << Shown();
        After(2000);
        EXPECT_EQ(photo->m_read, 0) << "not before the delay";
        After(1000);
        EXPECT_EQ(photo->m_read, 1);
    }
}

// A class-list update rebuilds the tree under the form: the form stays and
// uploads to its own class; a class that left the list takes no upload, and
// the user is told.
TEST_F(FormKeepTest, TheUploadFormKeepsItsClassThroughARebuild)
{
    enum What { Stays, Replaced, Leaves };
    struct Case {
        const char* what;
        What change;
        const char* uploadsTo; // the display name of the class that gets it; null for none
    };
    const Case cases[] = {
        {"the class stays listed", Stays, "a"},
        {"the class object is replaced by one of the same id", Replaced, "a2"},
        {"the class leaves the list", Leaves, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree().SelectClass(m_a);
        Pump();
        m_frame->SendMessage(WM_COMMAND, ID_UPLOAD_PHOTOS, 0);
        Pump();
        const std::string page = Shown();
        ASSERT_TRUE(EndsWith(page, "/upload_picture.htm")) << page;
        ASSERT_TRUE(Engine().TypeIntoForm(0, {{"title", "毕业照"}}));
        // As a class-list worker puts its array in place.
        std::unique_ptr<CRecClass> fresh;
        CArray<CSchoolClass*, CSchoolClass*> classes;
        if (c.change == Replaced) {
            fresh = std::make_unique<CRecClass>();
            fresh->SetAccount(m_first);
            fresh->SetId("a");
            fresh->SetCustoName("a2");
            fresh->CreateStores();
            classes.Add(fresh.get());
        }
        if (c.change != Stays) {
            classes.Add(m_b);
            m_first->ExchangeClasses(classes);
        }
        m_frame->SendMessage(WM_ACCOUNT_EVENT, 1, reinterpret_cast<LPARAM>(m_first));
        Settle();
        EXPECT_EQ(Shown(), page);
        EXPECT_NE(Tree().GetCurrentClass(), m_a) << "the tree chose anew";
        Take();
        win::TakeMessageBoxLog();
        ASSERT_TRUE(Engine().SubmitForm(0));
        const std::vector<std::string> uploads = Uploads(c.uploadsTo ? 1 : 0);
        const auto boxes = win::TakeMessageBoxLog();
        ASSERT_EQ(boxes.size(), 1u);
        if (c.uploadsTo) {
            ASSERT_EQ(uploads.size(), 1u);
            EXPECT_EQ(uploads[0].rfind(std::string(c.uploadsTo) + " upload ", 0), 0u) << uploads[0];
            EXPECT_NE(uploads[0].find("毕业照"), std::string::npos);
            EXPECT_EQ(boxes[0].text, "上传任务已添加，你可以继续添加任务。");
        } else {
            EXPECT_TRUE(uploads.empty());
            EXPECT_EQ(boxes[0].text, "照片没有上传：这个班级已不在列表中。");
            EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        }
        if (c.change != Stays) {
            // a is back, for the next case and the fixture's end.
            m_first->ExchangeClasses(classes);
            Tree().RebuildTree();
            Settle();
        }
    }
}

TEST(UpdatePeriod, MinutesBecomeMillisecondsOrNoTimer)
{
    struct Case {
        long long minutes;
        bool armed;
        UINT ms;
    };
    const Case cases[] = {{30, true, 1800000},  {1, true, 60000},      {0, false, 0},
                          {-1, false, 0},       {35791, true, 2147460000}, {35792, false, 0},
                          {100000, false, 0},   {LLONG_MAX, false, 0}};
    for (const Case& c : cases) {
        UINT ms = 0;
        EXPECT_EQ(UpdatePeriodMs(c.minutes, ms), c.armed) << c.minutes;
        if (c.armed) {
            EXPECT_EQ(ms, c.ms) << c.minutes;
        }
    }
    EXPECT_EQ(ConfigNumber64("abc"), 0);
    EXPECT_EQ(ConfigNumber64(""), 0);
    EXPECT_EQ(ConfigNumber64("30"), 30);
    EXPECT_EQ(ConfigNumber64(" -5x"), -5);
    EXPECT_GT(ConfigNumber64("99999999999999999999999"), 35791);
}

} // namespace
