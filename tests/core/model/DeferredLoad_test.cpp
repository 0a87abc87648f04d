// Stores whose file is read at the first use: nothing may write, edit or
// count a store before its file is read, and the unread count kept beside the
// file answers exactly as the loaded list would.
#include "core/model/AccountList.h"
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"

#include "core/services/Config.h"
#include "platform/base/Path.h"
#include "tests/core/model/ModelTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;
using namespace tavrin::test;

namespace {

CString ProgramPath(const fs::path& path)
{
    return tavrin::ProgramPath(path.string());
}

// An update that deletes one message and saves, as a provider's update edits
// and writes the document.
class CEditingMessageStore : public CMessageStore {
public:
    ~CEditingMessageStore() override { Close(); }
    void Update(int, int) override
    {
        CStringArray ids;
        ids.Add("2");
        DeleteLocally(ids);
        Xml().Save();
        done.Open();
    }
    Gate done;
};

// Items "read" and "title" per message; ids and custo_ids n..1, newest first.
std::string MessageFile(const std::vector<std::pair<int, std::string>>& items)
{
    std::string xml = "<message>\n";
    int n = static_cast<int>(items.size());
    for (const auto& [read, title] : items) {
        xml += "\t<item read=\"" + std::to_string(read) + "\" custo_id=\"" + std::to_string(n) + "\" id=\"" +
               std::to_string(n) + "\">\n\t\t<title>" + title + "</title>\n\t\t<time>2005-01-0" +
               std::to_string(n % 10) + "</time>\n\t\t<user>u</user>\n\t</item>\n";
        --n;
    }
    return xml + "</message>\n";
}

class DeferredLoadTest : public testing::Test {
protected:
    void SetUp() override
    {
        tavrin::SetProgramFolder(ProgramPath(m_program.Path()));
        tavrin::ReloadConfig();
        m_class = m_dir.Path() / "class";
        fs::create_directories(m_class);
    }
    void TearDown() override
    {
        tavrin::SetProgramFolder(CString());
        tavrin::ReloadConfig();
    }

    template <class Store>
    void Defer(Store& store)
    {
        store.SetClassFolder(ProgramPath(m_class));
        store.DeferLoad();
    }
    template <class Store>
    int EagerUnread()
    {
        Store store;
        store.SetClassFolder(ProgramPath(m_class));
        store.LoadItems(TRUE);
        return store.GetUnreadCount();
    }
    std::string OnDisk(const char* name) { return TempDir::Read(m_class / name); }
    // What a full read of the store file gives.
    int FullUnread(const std::string& file)
    {
        if (file == "message.xml")
            return EagerUnread<CMessageStore>();
        if (file == "picture.xml")
            return EagerUnread<CPictureStore>();
        if (file == "private.xml")
            return EagerUnread<CPrivateStore>();
        return EagerUnread<CContactStore>();
    }

    TempDir m_program;
    TempDir m_dir;
    fs::path m_class;
};

} // namespace

TEST_F(DeferredLoadTest, AStoreNeverUsedLeavesItsFileAsItWas)
{
    m_dir.Write("class/message.xml", MessageFile({{0, "a"}, {1, "b"}, {0, "c"}}));
    const std::string before = OnDisk("message.xml");
    {
        CMessageStore store;
        Defer(store);
        EXPECT_TRUE(store.IsLoadPending());
        // Closing at the program's end writes nothing over the unread file.
    }
    EXPECT_EQ(OnDisk("message.xml"), before);
}

TEST_F(DeferredLoadTest, EveryFirstUseReadsTheFileBeforeItActs)
{
    // Each way into the records or the document, on a store never read.
    const std::vector<std::pair<const char*, std::function<void(CMessageStore&)>>> uses = {
        {"item count", [](CMessageStore& s) { EXPECT_EQ(s.GetItemCount(), 3); }},
        {"lock", [](CMessageStore& s) { auto lock = s.LockItems(); }},
        {"document", [](CMessageStore& s) { s.GetXmlFile(); }},
        {"lookup", [](CMessageStore& s) { EXPECT_NE(s.FindItem("", "2"), nullptr); }},
        {"sort", [](CMessageStore& s) { s.SortItems(1, TRUE); }},
        {"read marks", [](CMessageStore& s) { s.SaveReadMarks(); }},
        {"rebuild from the document", [](CMessageStore& s) { s.LoadItems(FALSE); }},
        {"local delete", [](CMessageStore& s) {
             CStringArray ids;
             ids.Add("2");
             s.DeleteItems(ids, TRUE, 0);
         }},
    };
    for (const auto& [name, use] : uses) {
        SCOPED_TRACE(name);
        m_dir.Write("class/message.xml", MessageFile({{0, "a"}, {1, "b"}, {0, "c"}}));
        {
            CMessageStore store;
            Defer(store);
            use(store);
            EXPECT_FALSE(store.IsLoadPending());
        }
        // Whatever the use changed, the saved file still holds the others.
        const std::string saved = OnDisk("message.xml");
        EXPECT_NE(saved.find("<title>a</title>"), std::string::npos);
        EXPECT_NE(saved.find("<title>c</title>"), std::string::npos);
        EXPECT_EQ(saved.find("<title>b</title>") == std::string::npos, std::string(name) == "local delete");
    }
}

TEST_F(DeferredLoadTest, AnUpdateOnAStoreNeverReadEditsTheWholeFile)
{
    m_dir.Write("class/message.xml", MessageFile({{0, "a"}, {1, "b"}, {0, "c"}}));
    {
        CEditingMessageStore store;
        Defer(store);
        store.StartUpdate(1, 0);
        store.done.Wait();
        // The program's end then saves the store once more.
    }
    const std::string saved = OnDisk("message.xml");
    EXPECT_NE(saved.find("<title>a</title>"), std::string::npos);
    EXPECT_EQ(saved.find("<title>b</title>"), std::string::npos);
    EXPECT_NE(saved.find("<title>c</title>"), std::string::npos);
}

TEST_F(DeferredLoadTest, ContactsReadThroughTheDocumentAreReadFirst)
{
    m_dir.Write("class/contact.xml", "<contact>\n\t<item custo_id=\"1\" id=\"7\">\n\t\t<real_name>r</real_name>\n"
                                      "\t</item>\n</contact>\n");
    CContactStore contacts;
    Defer(contacts);
    CXmlFile& xml = *contacts.GetXmlFile();
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    ASSERT_TRUE(cursor.FindChildElem("contact"));
    EXPECT_TRUE(cursor.FindChildElem("item"));
    EXPECT_EQ(contacts.GetItemCount(), 1);
}

TEST_F(DeferredLoadTest, TheKeptUnreadCountAnswersAsTheLoadedListWould)
{
    struct Case {
        const char* name;
        std::string file;
        const char* limit;
    };
    const Case cases[] = {
        {"mixed", MessageFile({{0, "a"}, {1, "b"}, {0, "c"}, {1, "d"}}), "50"},
        {"all read", MessageFile({{1, "a"}, {1, "b"}}), "50"},
        {"display limit", MessageFile({{1, "a"}, {0, "b"}, {0, "c"}}), "1"},
        // The same message twice: listed once, the read copy kept.
        {"repeated",
         "<message>\n\t<item read=\"1\" custo_id=\"2\" id=\"5\"><title>a</title><time>t</time><user>u</user></item>\n"
         "\t<item read=\"0\" custo_id=\"1\" id=\"5\"><title>a</title><time>t</time><user>u</user></item>\n"
         "</message>\n",
         "50"},
        {"no messages", "<message>\n</message>\n", "50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, c.limit);
        fs::remove(m_class / "message.xml.unread");
        m_dir.Write("class/message.xml", c.file);
        const int eager = EagerUnread<CMessageStore>();
        // The eager store's end kept the count; this start is to read it.
        fs::remove(m_class / "message.xml.unread");
        {
            // The first start counts by reading the file, and keeps the count;
            // the store itself is read only at its first use.
            CMessageStore store;
            Defer(store);
            EXPECT_EQ(store.GetUnreadCount(), eager);
            EXPECT_TRUE(store.IsLoadPending());
        }
        {
            // The next start answers without reading it.
            CMessageStore store;
            Defer(store);
            EXPECT_EQ(store.GetUnreadCount(), eager);
            EXPECT_TRUE(store.IsLoadPending());
            // Read at the first use of the list, which gives the same count.
            store.GetItemCount();
            EXPECT_FALSE(store.IsLoadPending());
            EXPECT_EQ(store.GetUnreadCount(), eager);
        }
    }
}

// Without a kept count the start counts each store on the side. A file the
// count cannot stand for is read by the store itself at once, so that the
// class's log tells of it as the start always did.
TEST_F(DeferredLoadTest, AStartWithoutKeptCountsReadsWholeOnlyAFileTheCountCannotStandFor)
{
    SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, "50");
    const std::string whole = MessageFile({{0, "a"}, {1, "b"}, {0, "c"}});
    // Cut after its second message: the two are listed, and the file is
    // kept aside before anything writes over it.
    const size_t second = whole.find("</item>\n", whole.find("</item>\n") + 1) + 8;
    struct Case {
        const char* name;
        std::string file;
        bool readAtOnce;
        int items;
        int unread;
    };
    const Case cases[] = {
        {"a sound file", whole, false, 3, 2},
        {"a damaged file", whole.substr(0, second), true, 2, 1},
        {"no file", std::string(), true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_class);
        fs::create_directories(m_class);
        if (!c.file.empty())
            m_dir.Write("class/message.xml", c.file);
        CMessageStore store;
        Defer(store);
        EXPECT_EQ(store.GetUnreadCount(), c.unread);
        EXPECT_EQ(store.IsLoadPending(), !c.readAtOnce);
        EXPECT_EQ(fs::exists(m_class / "message.xml.damaged"), c.file.size() > 0 && c.readAtOnce);
        EXPECT_EQ(store.GetItemCount(), c.items);
        EXPECT_EQ(store.GetUnreadCount(), c.unread);
    }
}

TEST_F(DeferredLoadTest, AKeptCountIsUsedOnlyForTheSameFileAndSettings)
{
    SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, "50");
    m_dir.Write("class/message.xml", MessageFile({{0, "a"}, {0, "b"}, {0, "c"}}));
    {
        CMessageStore store;
        Defer(store);
        EXPECT_EQ(store.GetUnreadCount(), 3);
    }
    ASSERT_TRUE(fs::exists(m_class / "message.xml.unread"));
    struct Case {
        const char* name;
        std::function<void()> change;
        int unread;
    };
    const Case cases[] = {
        {"the file rewritten", [&] { m_dir.Write("class/message.xml", MessageFile({{0, "a"}, {1, "b"}, {0, "c"}})); },
         2},
        {"another display limit", [] { SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, "2"); }, 1},
        // The kept count (1 by now) torn after a wrong digit: never trusted.
        {"a torn count", [&] {
             std::string kept = OnDisk("message.xml.unread");
             m_dir.Write("class/message.xml.unread", kept.substr(0, kept.size() - 6) + "9\n");
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        CMessageStore store;
        Defer(store);
        EXPECT_EQ(store.GetUnreadCount(), c.unread);
        EXPECT_EQ(store.GetUnreadCount(), EagerUnread<CMessageStore>());
    }
}

TEST_F(DeferredLoadTest, PicturesAndNotesKeepTheirCountsToo)
{
    m_dir.Write("class/picture.xml", "<picture>\n\t<item read=\"0\" custo_id=\"2\" id=\"2\"/>\n"
                                      "\t<item read=\"1\" custo_id=\"1\" id=\"1\"/>\n</picture>\n");
    m_dir.Write("class/private.xml", "<private>\n\t<item read=\"0\" custo_id=\"2\" id=\"2\"/>\n"
                                      "\t<item read=\"0\" custo_id=\"1\" id=\"1\"/>\n</private>\n");
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        CPictureStore pictures;
        CPrivateStore notes;
        Defer(pictures);
        Defer(notes);
        EXPECT_EQ(pictures.GetUnreadCount(), 1);
        EXPECT_EQ(notes.GetUnreadCount(), 2);
        // Counted on the side at the first start, from the kept count at the
        // next: either way the stores are read only at their first use.
        EXPECT_TRUE(pictures.IsLoadPending());
        EXPECT_TRUE(notes.IsLoadPending());
        EXPECT_NE(OnDisk("picture.xml.unread").find("\n1\nend\n"), std::string::npos);
        EXPECT_NE(OnDisk("private.xml.unread").find("\n2\nend\n"), std::string::npos);
    }
}

namespace {

// A session on a store read at start: what the user or an update did to it
// before the program's end.
struct Session {
    const char* name;
    const char* file;
    std::string content;
    const char* limit;
    std::function<void(CClassStore&)> work;
};

std::unique_ptr<CClassStore> NewStore(const char* file)
{
    const std::string name(file);
    if (name == "message.xml")
        return std::make_unique<CMessageStore>();
    if (name == "picture.xml")
        return std::make_unique<CPictureStore>();
    if (name == "private.xml")
        return std::make_unique<CPrivateStore>();
    return std::make_unique<CContactStore>();
}

// The user reads the first unread item of the list.
void MarkOneRead(CClassStore& store)
{
    for (int i = 0; i < store.GetItemCount(); ++i) {
        if (!store.GetItem(i)->m_read) {
            store.GetItem(i)->m_read = 1;
            break;
        }
    }
    store.SaveReadMarks();
}

void DeleteLocal(CClassStore& store, const char* custoId)
{
    CStringArray ids;
    ids.Add(custoId);
    dynamic_cast<CMessageStore&>(store).DeleteItems(ids, TRUE, 0);
}

const char kRepeated[] =
    "<message>\n\t<item read=\"1\" custo_id=\"3\" id=\"5\"><title>a</title><time>t</time><user>u</user></item>\n"
    "\t<item read=\"0\" custo_id=\"2\" id=\"5\"><title>a</title><time>t</time><user>u</user></item>\n"
    "\t<item read=\"0\" custo_id=\"1\" id=\"4\"><title>b</title><time>s</time><user>u</user></item>\n"
    "</message>\n";

const char kRepeatedEscaped[] =
    "<message>\n\t<item read=\"1\" custo_id=\"4\" id=\"5\"><title>a&amp;b&nbsp;c </title><time>t</time><user>u</user>"
    "</item>\n"
    "\t<item read=\"0\" custo_id=\"3\" id=\"5\"><title>a&amp;b&nbsp;c </title><time>t</time><user>u</user></item>\n"
    "\t<item read=\"0\" custo_id=\"2\" id=\"5\"><title>a&amp;b c </title><time>t</time><user>u</user></item>\n"
    "\t<item read=\"0\" custo_id=\"1\" id=\"4\"><title>&lt;b&gt;</title><time>s</time><user>u</user></item>\n"
    "</message>\n";

const char kVote[] =
    "<message>\n\t<vote><item read=\"0\"><title>v</title><time>t</time><user>u</user></item></vote>\n"
    "\t<top><id>2</id></top>\n"
    "\t<item read=\"0\" custo_id=\"2\" id=\"2\"><title>a</title><time>t</time><user>u</user></item>\n"
    "\t<item read=\"0\" custo_id=\"1\" id=\"1\"><title>b</title><time>s</time><user>u</user></item>\n"
    "</message>\n";

} // namespace

TEST_F(DeferredLoadTest, AStoreTheProgramSavedKeepsTheCountItsNextStartWouldRead)
{
    const std::string pictures = "<picture>\n\t<item read=\"0\" custo_id=\"2\" id=\"2\"><tile>x</tile></item>\n"
                                 "\t<item read=\"0\" custo_id=\"1\" id=\"1\"><tile>y</tile></item>\n</picture>\n";
    const std::string notes = "<private>\n\t<item read=\"0\" custo_id=\"2\" id=\"2\"><title>x</title></item>\n"
                              "\t<item read=\"1\" custo_id=\"1\" id=\"1\"><title>y</title></item>\n</private>\n";
    const std::string contacts = "<contact>\n\t<item custo_id=\"2\" id=\"2\"><real_name>r</real_name></item>\n"
                                 "\t<item custo_id=\"1\" id=\"1\"><real_name>s</real_name></item>\n</contact>\n";
    const Session sessions[] = {
        {"a message read", "message.xml", MessageFile({{0, "a"}, {0, "b"}, {1, "c"}}), "50",
         [](CClassStore& s) { MarkOneRead(s); }},
        {"every message read", "message.xml", MessageFile({{0, "a"}, {0, "b"}}), "50",
         [](CClassStore& s) {
             MarkOneRead(s);
             MarkOneRead(s);
         }},
        // Read in the list but never marked in the document: nothing to keep.
        {"a read mark not saved", "message.xml", MessageFile({{0, "a"}, {0, "b"}}), "50",
         [](CClassStore& s) {
             s.GetItem(0)->m_read = 1;
             CXmlFile& xml = *s.GetXmlFile();
             CXmlCursor cursor(xml);
             xml.ResetPos(cursor.GetId());
             ASSERT_TRUE(cursor.FindChildElem("message"));
             cursor.SetAttrib("touched", "1");
         }},
        {"the display limit", "message.xml", MessageFile({{0, "a"}, {0, "b"}, {0, "c"}, {0, "d"}}), "2",
         [](CClassStore& s) { MarkOneRead(s); }},
        // The limit changed in the options during the session: the next
        // start lists with the new one.
        {"the display limit changed", "message.xml", MessageFile({{0, "a"}, {0, "b"}, {0, "c"}, {0, "d"}}), "50",
         [](CClassStore& s) {
             MarkOneRead(s);
             SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, "2");
         }},
        // One read and one unread copy of the same message: listed once.
        {"a repeated message", "message.xml", kRepeated, "50", [](CClassStore& s) { MarkOneRead(s); }},
        // The user sorted by another column; the next start sorts as new.
        {"sorted by the user", "message.xml", kRepeated, "50",
         [](CClassStore& s) {
             s.SortItems(1, TRUE);
             MarkOneRead(s);
         }},
        {"a vote and a pinned message", "message.xml", kVote, "50", [](CClassStore& s) { MarkOneRead(s); }},
        // A save that kept no count, then nothing more to save at the end.
        {"saved during the session", "message.xml", MessageFile({{0, "a"}, {0, "b"}, {1, "c"}}), "50",
         [](CClassStore& s) {
             DeleteLocal(s, "3");
             ASSERT_TRUE(s.GetXmlFile()->Save());
         }},
        // An operation's save keeps the count at once: a start after a
        // crash that follows it needs no read either.
        {"an operation's save, then a crash", "message.xml", MessageFile({{0, "a"}, {0, "b"}, {1, "c"}}), "50",
         [](CClassStore& s) {
             DeleteLocal(s, "3");
             ASSERT_TRUE(s.SaveDocument());
             CMessageStore next;
             next.SetClassFolder(s.GetClassFolder());
             next.DeferLoad();
             EXPECT_EQ(next.GetUnreadCount(), 1);
             EXPECT_TRUE(next.IsLoadPending());
         }},
        // The count kept at a save is the document's as written, not the
        // list's: a read mark only in the list is not in the file.
        {"an operation's save with a read mark not saved", "message.xml",
         MessageFile({{0, "a"}, {0, "b"}, {1, "c"}}), "50",
         [](CClassStore& s) {
             s.GetItem(0)->m_read = 1;
             DeleteLocal(s, "3");
             ASSERT_TRUE(s.SaveDocument());
         }},
        // Repeated messages whose titles hold escapes, as a file read back
        // compares them.
        {"repeated messages with escaped titles", "message.xml", kRepeatedEscaped, "50",
         [](CClassStore& s) { MarkOneRead(s); }},
        {"a photo seen", "picture.xml", pictures, "50", [](CClassStore& s) { MarkOneRead(s); }},
        {"a note read", "private.xml", notes, "50", [](CClassStore& s) { MarkOneRead(s); }},
        {"a contact removed", "contact.xml", contacts, "50",
         [](CClassStore& s) {
             CStringArray ids;
             ids.Add("1");
             dynamic_cast<CContactStore&>(s).DeleteItems(ids, TRUE);
         }},
    };
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.name);
        SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, session.limit);
        const fs::path file = m_class / session.file;
        fs::remove(fs::path(file) += ".unread");
        m_dir.Write(std::string("class/") + session.file, session.content);
        const std::string before = OnDisk(session.file);
        {
            std::unique_ptr<CClassStore> store = NewStore(session.file);
            Defer(*store);
            store->GetUnreadCount();
            store->GetItemCount();
            session.work(*store);
        }
        ASSERT_NE(OnDisk(session.file), before);
        int kept = -1;
        {
            // The next start answers from the kept count without reading.
            std::unique_ptr<CClassStore> store = NewStore(session.file);
            Defer(*store);
            kept = store->GetUnreadCount();
            EXPECT_TRUE(store->IsLoadPending());
        }
        EXPECT_EQ(kept, FullUnread(session.file));
    }
}

TEST_F(DeferredLoadTest, ACountKeptAtTheEndIsNotUsedForAFileChangedSince)
{
    SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, "50");
    struct Case {
        const char* name;
        std::function<void()> change;
        int unread;
    };
    const Case cases[] = {
        // Rewritten in place with one more message.
        {"edited in place", [&] { m_dir.Write("class/message.xml", MessageFile({{0, "a"}, {0, "b"}, {0, "c"}})); },
         3},
        // Another file of the same size put in its place.
        {"replaced",
         [&] {
             m_dir.Write("class/other.xml", MessageFile({{0, "a"}, {0, "b"}}));
             fs::rename(m_class / "other.xml", m_class / "message.xml");
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dir.Write("class/message.xml", MessageFile({{0, "a"}, {0, "b"}}));
        {
            CMessageStore store;
            Defer(store);
            MarkOneRead(store);
        }
        {
            CMessageStore store;
            Defer(store);
            EXPECT_EQ(store.GetUnreadCount(), 1);
            EXPECT_TRUE(store.IsLoadPending());
        }
        const std::string keptBefore = OnDisk("message.xml.unread");
        c.change();
        CMessageStore store;
        Defer(store);
        EXPECT_EQ(store.GetUnreadCount(), c.unread);
        // Counted anew from the changed file, and kept for it.
        EXPECT_NE(OnDisk("message.xml.unread"), keptBefore);
        EXPECT_NE(OnDisk("message.xml.unread").find("\n" + std::to_string(c.unread) + "\nend\n"), std::string::npos);
        store.GetItemCount();
        EXPECT_FALSE(store.IsLoadPending());
        EXPECT_EQ(store.GetUnreadCount(), c.unread);
    }
}

namespace {

// An account whose messages have subjects, as one provider's do: the
// message list depends on it.
class CSubjectAccount : public CTestAccount {
public:
    BOOL HasMessageSubject() override { return TRUE; }
};

} // namespace

TEST_F(DeferredLoadTest, TheStoresOfAnAccountKeepTheirCountsAtTheProgramsEnd)
{
    SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, "50");
    m_dir.Write("data/11/message.xml", MessageFile({{0, "a"}, {0, "b"}, {1, "c"}}));
    auto start = [&](CAccount& account) {
        account.SetDataFolder(ProgramPath(m_dir.Path() / "data"));
        account.SetUserNameAndPassword("u", "p");
        auto* schoolClass = new CTestSchoolClass(nullptr, true);
        schoolClass->SetAccount(&account);
        schoolClass->SetId("11");
        schoolClass->CreateStores();
        account.AddClass(schoolClass);
        schoolClass->GetMessageStore()->DeferLoad();
        return schoolClass->GetMessageStore();
    };
    {
        CAccountList list;
        auto* account = new CSubjectAccount;
        CClassStore* messages = start(*account);
        ASSERT_TRUE(list.Add(account));
        EXPECT_EQ(messages->GetUnreadCount(), 2);
        messages->GetItemCount();
        MarkOneRead(*messages);
        // The list's end closes, saves and frees every account.
    }
    CSubjectAccount account;
    CClassStore* messages = start(account);
    EXPECT_EQ(messages->GetUnreadCount(), 1);
    EXPECT_TRUE(messages->IsLoadPending());
    account.Close();
}

// A save right after a listing keeps the listed records' count, unless the
// document or the way the next start lists it changed since: then the saved
// document is listed anew. Either way the count is the file's.
TEST_F(DeferredLoadTest, ASaveAfterAListingKeepsTheCountOfTheFileItWrote)
{
    auto firstItem = [](CClassStore& s) {
        CXmlFile& xml = *s.GetXmlFile();
        CXmlCursor cursor(xml);
        xml.ResetPos(cursor.GetId());
        cursor.FindChildElem("message");
        cursor.FindChildElem("item");
        return cursor.GetNode();
    };
    struct Case {
        const char* name;
        std::string content;
        std::function<void(CMessageStore&)> work;
    };
    const Case cases[] = {
        {"nothing changed", MessageFile({{0, "a"}, {1, "b"}, {0, "c"}}), [](CMessageStore&) {}},
        // The list's own read mark is not in the file.
        {"a read mark only in the list", MessageFile({{0, "a"}, {1, "b"}, {0, "c"}}),
         [](CMessageStore& s) { s.GetItem(0)->m_read = 1; }},
        {"a read mark saved and listed again", MessageFile({{0, "a"}, {1, "b"}, {0, "c"}}),
         [](CMessageStore& s) {
             MarkOneRead(s);
             s.LoadItems(FALSE);
         }},
        {"a read mark saved, not listed again", MessageFile({{0, "a"}, {1, "b"}, {0, "c"}}),
         [](CMessageStore& s) { MarkOneRead(s); }},
        {"an attribute set through a node", MessageFile({{0, "a"}, {1, "b"}, {0, "c"}}),
         [&](CMessageStore& s) { firstItem(s).FindAttribute("read").SetValue("1"); }},
        // Two copies of one message listed once; a title changed through its
        // node lists them apart.
        {"a title changed through a node", kRepeated,
         [&](CMessageStore& s) { firstItem(s).FindElement("title").FindFirstOfType(XmlPcdata).SetValue("z"); }},
        {"a message removed", MessageFile({{0, "a"}, {1, "b"}, {0, "c"}}),
         [](CMessageStore& s) { DeleteLocal(s, "3"); }},
        // The next start lists with its own sort and limit.
        {"sorted by the user", kRepeated,
         [](CMessageStore& s) {
             s.SetSort(1, TRUE);
             s.LoadItems(FALSE);
         }},
        {"the display limit changed", MessageFile({{0, "a"}, {0, "b"}, {1, "c"}, {0, "d"}}),
         [](CMessageStore&) { SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, "2"); }},
        {"listed under another limit", MessageFile({{0, "a"}, {0, "b"}, {1, "c"}, {0, "d"}}),
         [](CMessageStore& s) {
             SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, "2");
             s.LoadItems(FALSE);
             SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, "50");
         }},
        {"a vote and a pinned message", kVote, [](CMessageStore& s) { s.LoadItems(FALSE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, "50");
        fs::remove(m_class / "message.xml.unread");
        m_dir.Write("class/message.xml", c.content);
        {
            CMessageStore store;
            store.SetClassFolder(ProgramPath(m_class));
            store.LoadItems(TRUE);
            c.work(store);
            ASSERT_TRUE(store.SaveDocument());
            int kept = -1;
            {
                // A crash now: the next start answers from the kept count.
                CMessageStore next;
                Defer(next);
                kept = next.GetUnreadCount();
                EXPECT_TRUE(next.IsLoadPending());
            }
            EXPECT_EQ(kept, FullUnread("message.xml"));
        }
    }
}
