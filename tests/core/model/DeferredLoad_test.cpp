// Stores whose file is read at the first use: nothing may write, edit or
// count a store before its file is read, and the unread count kept beside the
// file answers exactly as the loaded list would.
#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"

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
        {
            // The first start counts by reading the file, and keeps the count.
            CMessageStore store;
            Defer(store);
            EXPECT_EQ(store.GetUnreadCount(), eager);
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
        EXPECT_EQ(pictures.IsLoadPending(), start == 1);
        EXPECT_EQ(notes.IsLoadPending(), start == 1);
    }
}
