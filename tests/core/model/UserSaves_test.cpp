// The user's changes to a store (read marks, local deletes) reach the file
// soon, off the caller's thread: a burst makes one or two writes, a delete
// is written at once, and no user save ever writes while an operation of the
// store has its work half done in the document.
#include "core/model/MessageStore.h"

#include "core/services/Config.h"
#include "core/services/XmlCursor.h"
#include "platform/base/Path.h"
#include "tests/core/model/ModelTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tavrin::test;

namespace {

// A message store whose update and send write into the document, then wait
// for the test, then finish their work (the update saving it, as every
// provider update does; the send not).
class CWritingMessageStore : public CMessageStore {
public:
    ~CWritingMessageStore() override
    {
        release.Open();
        Close();
    }
    void Update(int, int) override { Work("update", true); }
    void Send(CString, CString, int) override { Work("send", false); }
    // The site deleted the records: each leaves as the providers' deletes
    // take it, then the delete waits for the test.
    void Delete(CStringArray& custoIds, int) override
    {
        for (INT_PTR n = 0; n < custoIds.GetSize(); ++n)
            RemoveAtTheSite(*this, custoIds[n]);
        halfDone.Open();
        release.Wait();
    }

    static void RemoveAtTheSite(CClassStore& store, const CString& custoId)
    {
        {
            CClassStore::ItemsLock lock = store.LockItems();
            int row = -1;
            store.LookupItem(CString(), custoId, &row);
            store.RemoveListedRecord(row);
        }
        store.SaveSiteChange();
    }

    Gate halfDone, release;

private:
    void Work(const char* name, bool save)
    {
        AddMarker(std::string(name) + "-half");
        halfDone.Open();
        release.Wait();
        AddMarker(std::string(name) + "-whole");
        if (save)
            SaveDocument();
    }
    void AddMarker(const std::string& name)
    {
        CXmlCursor cursor(Xml());
        Xml().ResetPos(cursor.GetId());
        cursor.FindChildElem("message", FALSE);
        cursor.AddChildElem(name.c_str(), "");
    }
};

std::string MessageFile(int count, int read = 0)
{
    std::string xml = "<message>\n";
    for (int i = count; i >= 1; --i)
        xml += "\t<item read=\"" + std::to_string(read) + "\" custo_id=\"" + std::to_string(i) + "\" id=\"" +
               std::to_string(i) + "\">\n\t\t<title>t" + std::to_string(i) +
               "</title>\n\t\t<time>2005-" + std::to_string(1000 + i) + "</time>\n\t\t<user>u</user>\n\t</item>\n";
    return xml + "</message>\n";
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class UserSavesTest : public testing::Test {
protected:
    void SetUp() override
    {
        tavrin::SetProgramFolder(tavrin::ProgramPath(m_program.Path().string()));
        tavrin::ReloadConfig();
        fs::create_directories(m_dir.Path() / "class");
    }
    void TearDown() override
    {
        tavrin::SetProgramFolder(CString());
        tavrin::ReloadConfig();
    }
    void Load(CMessageStore& store, const std::string& xml)
    {
        m_dir.Write("class/message.xml", xml);
        store.SetClassFolder(tavrin::ProgramPath((m_dir.Path() / "class").string()));
        store.LoadItems(TRUE);
    }
    std::string OnDisk() { return TempDir::Read(m_dir.Path() / "class" / "message.xml"); }
    // The user reads the record at the row, as the read timer and the mark commands do.
    static void MarkRead(CMessageStore& store, int row)
    {
        {
            CClassStore::ItemsLock lock = store.LockItems();
            store.GetItem(row)->m_read = 1;
        }
        store.SaveReadMarks();
    }
    static void DeleteLocal(CMessageStore& store, const char* custoId)
    {
        CStringArray ids;
        ids.Add(custoId);
        store.DeleteItems(ids, TRUE, 0);
    }

    TempDir m_program;
    TempDir m_dir;
};

} // namespace

TEST_F(UserSavesTest, BurstsOfChangesMakeOneOrTwoWrites)
{
    struct Case {
        const char* name;
        int items;
        int initialRead;
        std::function<void(CMessageStore&)> changes;
        int minSaves, maxSaves;
        size_t readOnDisk;  // read="1" in the file once the saves are done
        size_t itemsOnDisk;
    };
    const std::vector<Case> cases = {
        {"500 messages marked read one by one", 500, 0,
         [](CMessageStore& s) {
             for (int i = 0; i < 500; ++i)
                 MarkRead(s, i);
         },
         1, 2, 500, 500},
        {"marks already stored, then one new", 20, 1,
         [](CMessageStore& s) {
             for (int i = 0; i < 10; ++i)
                 s.SaveReadMarks();  // nothing new: nothing owed
             DeleteLocal(s, "20");
         },
         1, 1, 19, 19},
        {"marks waiting, then a delete takes them along at once", 20, 0,
         [](CMessageStore& s) {
             s.SetSaveDelay(600000);  // only the delete can bring the write
             for (int i = 0; i < 5; ++i)
                 MarkRead(s, i);
             DeleteLocal(s, "20");
         },
         1, 1, 4, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMessageStore store;
        Load(store, MessageFile(c.items, c.initialRead));
        c.changes(store);
        // Written, and the count kept beside the file follows the write.
        const std::string unread = "\n" + std::to_string(c.itemsOnDisk - c.readOnDisk) + "\nend\n";
        ASSERT_TRUE(WaitUntil([&] {
            return !store.GetXmlFile()->IsModified() &&
                   TempDir::Read(m_dir.Path() / "class" / "message.xml.unread").find(unread) != std::string::npos;
        }));
        EXPECT_GE(store.GetUserSaveCount(), c.minSaves);
        EXPECT_LE(store.GetUserSaveCount(), c.maxSaves);
        const std::string file = OnDisk();
        EXPECT_EQ(Occurrences(file, "read=\"1\""), c.readOnDisk);
        EXPECT_EQ(Occurrences(file, "<item "), c.itemsOnDisk);
    }
}

TEST_F(UserSavesTest, AStoreClosedBeforeItsDelayWritesAtItsEnd)
{
    {
        CMessageStore store;
        Load(store, MessageFile(3));
        store.SetSaveDelay(600000);
        MarkRead(store, 0);
        EXPECT_EQ(Occurrences(OnDisk(), "read=\"1\""), 0u);
    }
    EXPECT_EQ(Occurrences(OnDisk(), "read=\"1\""), 1u);
}

TEST_F(UserSavesTest, NoUserSaveWritesWhileAnOperationWorksOnTheDocument)
{
    struct Case {
        const char* operation;
        std::function<void(CMessageStore&)> start;
        int userSavesAfter;  // the update's own save takes the marks along
    };
    const std::vector<Case> cases = {
        {"update", [](CMessageStore& s) { s.StartUpdate(1, 0); }, 0},
        {"send", [](CMessageStore& s) { s.StartSend("s", "c", 0); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        CWritingMessageStore store;
        Load(store, MessageFile(3));
        const std::string before = OnDisk();
        store.SetSaveDelay(10);
        c.start(store);
        store.halfDone.Wait();
        MarkRead(store, 1);
        DeleteLocal(store, "3");
        // Tried and put off again and again, the file untouched meanwhile.
        ASSERT_TRUE(WaitUntil([&] { return store.GetPutOffSaveCount() >= 3; }));
        EXPECT_EQ(OnDisk(), before);
        EXPECT_EQ(store.GetUserSaveCount(), 0);

        store.release.Open();
        ASSERT_TRUE(WaitUntil([&] { return !store.IsBusy() && !store.GetXmlFile()->IsModified(); }));
        EXPECT_EQ(store.GetUserSaveCount(), c.userSavesAfter);
        const std::string file = OnDisk();
        const std::string op = c.operation;
        EXPECT_EQ(Occurrences(file, "<" + op + "-half"), 1u) << file;
        EXPECT_EQ(Occurrences(file, "<" + op + "-whole"), 1u) << file;
        EXPECT_EQ(Occurrences(file, "read=\"1\""), 1u);
        EXPECT_EQ(Occurrences(file, "<item "), 2u);
    }
}

// A record the site deleted is written at once; only an operation that has
// its work half done in the document holds the write off, and then until
// that operation ends, not a save delay later.
TEST_F(UserSavesTest, ASiteDeleteIsWrittenAtOnceOrAtTheEndOfTheWorkThatHoldsTheDocument)
{
    struct Case {
        const char* operation;
        std::function<void(CWritingMessageStore&)> start;  // null: none runs
        bool heldOff;
    };
    const std::vector<Case> cases = {
        {"none", nullptr, false},
        {"update", [](CWritingMessageStore& s) { s.StartUpdate(1, 0); }, true},
        // Saves nothing at its end: its end brings the save task's write.
        {"send", [](CWritingMessageStore& s) { s.StartSend("s", "c", 0); }, true},
        // Another delete's removals are each whole: they hold nothing off.
        {"delete", [](CWritingMessageStore& s) {
             CStringArray ids;
             ids.Add("1");
             s.DeleteItems(ids, FALSE, 0);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        CWritingMessageStore store;
        Load(store, MessageFile(3));
        const std::string before = OnDisk();
        // Only the operation's end can bring a held-off write in time.
        store.SetSaveDelay(600000);
        if (c.start) {
            c.start(store);
            store.halfDone.Wait();
        }
        CWritingMessageStore::RemoveAtTheSite(store, "3");
        const auto gone = [&] { return Occurrences(OnDisk(), "custo_id=\"3\"") == 0; };
        if (c.heldOff) {
            // Tried and put off before the operation ends.
            ASSERT_TRUE(WaitUntil([&] { return store.GetPutOffSaveCount() > 0; }));
            EXPECT_EQ(OnDisk(), before) << "no half-done work is written";
            store.release.Open();
            ASSERT_TRUE(WaitUntil(gone));
        } else {
            EXPECT_TRUE(gone()) << "written before the call returns";
        }
        store.release.Open();
        ASSERT_TRUE(WaitUntil([&] { return !store.IsBusy() && !store.GetXmlFile()->IsModified(); }));
        const std::string file = OnDisk();
        const std::string op = c.operation;
        if (c.heldOff) {
            EXPECT_EQ(Occurrences(file, "<" + op + "-half"), 1u) << file;
            EXPECT_EQ(Occurrences(file, "<" + op + "-whole"), 1u) << file;
        }
        EXPECT_EQ(Occurrences(file, "<item "), op == "delete" ? 1u : 2u) << file;
    }
}
