// The message store: loading "message.xml" (joined reply fields, pinned
// messages, the class vote, repeated messages), sorting, local deletes and
// the start operations.
#include "core/model/MessageStore.h"

#include "core/services/Config.h"
#include "core/services/XmlText.h"
#include "platform/base/Path.h"
#include "tests/core/model/ModelTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tavrin::test;

namespace {

// Hands the path's string form to tavrin::ProgramPath, so std::filesystem paths from the temp
// folders can go to the store and config calls that take a CString.
CString ProgramPath(const fs::path& path)
{
    return tavrin::ProgramPath(path.string());
}

// A message store with operations that record their calls and can block.
class CRecordingMessageStore : public CMessageStore {
public:
    // Both release gates open before Close, so an Update or Delete still parked in
    // BlockingOperation::Run can return while the store closes instead of staying stuck on its
    // gate.
    ~CRecordingMessageStore() override
    {
        update.release.Open();
        del.release.Open();
        Close();
    }
    // Records the arguments first, then runs the optional hook, then Run, which parks the call
    // while update.block is armed; updates shows which starts really reached the provider, so a
    // refused second start leaves a single pair.
    void Update(int count, int mode) override
    {
        updates.push_back({count, mode});
        if (onUpdate)
            onUpdate(this);
        update.Run();
    }
    // Keeps only the first custo_id, or an empty string when the array is empty; these checks
    // delete one id at a time.
    void Delete(CStringArray& custoIds, int param) override
    {
        deleted = custoIds.GetSize() ? std::string(custoIds[0]) : std::string();
        deleteParam = param;
        del.Run();
    }
    // Joins the arguments with '|' so one string comparison checks all three, e.g. subject "s",
    // text "text" and param 3 give "s|text|3".
    void Send(CString subject, CString text, int param) override
    {
        sent = std::string(subject) + "|" + std::string(text) + "|" + std::to_string(param);
    }
    void Reply(CString subject, CString text, CString targetId, int param) override
    {
        replied = std::string(subject) + "|" + std::string(text) + "|" + std::string(targetId) + "|" +
                  std::to_string(param);
    }
    // The string is built from the data pointer and the explicit size, so NUL bytes in the form
    // survive: the form "a\0b" with param 2 becomes the five bytes "a\0b|2".
    void Vote(CByteArray& form, int param) override
    {
        voted = std::string(reinterpret_cast<const char*>(form.GetData()), form.GetSize()) + "|" +
                std::to_string(param);
    }
    // Exposes the store's update client so an onUpdate hook can prepare it, limit its retries,
    // send a request or read its stop state from inside Update.
    CHttpClient* UpdateClient() { return &m_updateClient; }

    BlockingOperation update, del;
    // Runs inside Update, on the thread that calls it, before the blocking step.
    std::function<void(CRecordingMessageStore*)> onUpdate;
    std::vector<std::pair<int, int>> updates;
    std::string deleted, sent, replied, voted;
    // Stays -1 until Delete runs, so a later value of 7 shows that the provider got the caller's
    // param.
    int deleteParam = -1;
};

// Reporting subject lines makes the store keep a message's empty title rather than let its content
// stand in.
class CSubjectAccount : public CTestAccount {
public:
    BOOL HasMessageSubject() override { return TRUE; }
};

class MessageStoreTest : public testing::Test {
protected:
    // Each test gets its own program folder and a reloaded configuration, so a SetConfig in one
    // test cannot reach another; the class folder starts empty.
    void SetUp() override
    {
        tavrin::SetProgramFolder(ProgramPath(m_program.Path()));
        tavrin::ReloadConfig();
        m_class = m_dir.Path() / "class";
        fs::create_directories(m_class);
    }
    void TearDown() override
    {
        // Clearing the program folder and reloading leaves later tests with the default
        // configuration.
        tavrin::SetProgramFolder(CString());
        tavrin::ReloadConfig();
    }

    // Copies the shared fixture into the class folder under the name the store loads.
    void UseFixture() { fs::copy_file(Fixture("model/message.xml"), m_class / "message.xml"); }

    // A store of the class folder, loaded from its file.
    void Load(CMessageStore& store)
    {
        // The class folder must be set before LoadItems, which reads message.xml from it.
        store.SetClassFolder(ProgramPath(m_class));
        store.LoadItems(TRUE);
    }

    // "title|user|time|id|read|pinned" of every listed record.
    static std::vector<std::string> Listing(CMessageStore& store)
    {
        // One row per listed record in list order, so a single comparison checks both the order
        // and the fields of every row.
        std::vector<std::string> rows;
        for (int i = 0; i < store.GetItemCount(); ++i) {
            CMessageItem* item = store.GetItem(i);
            rows.push_back(std::string(item->m_title) + "|" + std::string(item->m_user) + "|" +
                           std::string(item->m_time) + "|" + std::string(item->m_id) + "|" +
                           std::to_string(item->m_read) + "|" +
                           std::to_string(item->m_pinned));
        }
        return rows;
    }

    static std::vector<std::string> Titles(CMessageStore& store)
    {
        std::vector<std::string> titles;
        for (int i = 0; i < store.GetItemCount(); ++i)
            titles.push_back(std::string(store.GetItem(i)->m_title));
        return titles;
    }

    // A message file of count items with ids 1..count, newest first.
    void WriteItems(int count)
    {
        // Items are written from id count down to 1, so the first in the file is the newest; the
        // day is padded to two digits so that, as text, day 3 reads "03" and sorts before day
        // "10".
        std::string xml = "<message>\n";
        for (int i = count; i >= 1; --i) {
            xml += "\t<item read=\"0\" custo_id=\"" + std::to_string(i) + "\" id=\"" + std::to_string(i) +
                   "\">\n\t\t<title>t" + std::to_string(i) + "</title>\n\t\t<time>2005-01-" +
                   (i < 10 ? "0" : "") + std::to_string(i) + "</time>\n\t\t<user>u</user>\n\t</item>\n";
        }
        xml += "</message>\n";
        m_dir.Write("class/message.xml", xml);
    }

    TempDir m_program;
    TempDir m_dir;
    fs::path m_class;
};

} // namespace

TEST_F(MessageStoreTest, LoadsPinnedMessagesTheVoteAndRepliesFromTheFixture)
{
    UseFixture();
    CMessageStore store;
    Load(store);
    EXPECT_EQ(Listing(store), (std::vector<std::string>{
                                  "[班级投票]班级 聚会|班长|2005-03-10 00:00|v1|0|1",
                                  // pinned: the copy's match, then the ids in reverse document order
                                  "pinned by copy|王五|2005-03-01 10:00|m1|1|1",
                                  "third|carol|2005-03-03 10:00|m3|0|1",
                                  "fifth|alice|2005-03-05 10:00|m5|0|1",
                                  // the rest by time, newest first
                                  "eight|alice|2005-03-08 10:00|m8|0|0",
                                  // the latest reply's time, the first author and id
                                  "with replies|bob|2005-03-07 12:00|m7|1|0",
                                  // no subject line: the content stands in
                                  "no subject|李四|2005-03-06 10:00|m6|0|0",
                                  "two  spaces|bob|2005-03-04 10:00|m4|0|0",
                                  // listed once although stored twice
                                  "twice|dave|2005-03-02 10:00|m2|0|0",
                              }));
    // FindItem is given only an id here; the record listed as m7 must carry custo_id 7.
    EXPECT_EQ(store.FindItem("m7", "")->m_custoId, CString("7"));
    // The records keep their elements: read marks go back into the document.
    store.GetItem(4)->m_read = 1;
    // Index 4 of the listing above is m8, so after SaveReadMarks the element with id m8 must carry
    // read="1".
    store.SaveReadMarks();
    // After ResetPos the cursor stands at the document root; the message element is found first,
    // then its item with id m8.
    CXmlCursor cursor(store.GetXmlFile()[0]);
    store.GetXmlFile()->ResetPos(cursor.GetId());
    ASSERT_TRUE(cursor.FindChildElem("message"));
    ASSERT_TRUE(cursor.FindChildElemWithAttrib("item", "id", "m8"));
    EXPECT_EQ(cursor.GetAttrib("read"), CString("1"));
}

TEST_F(MessageStoreTest, AccountsWithSubjectLinesKeepEmptyTitles)
{
    UseFixture();
    CSubjectAccount account;
    // The class is made with no call log and without stores; it only carries the subject-line
    // account to the store.
    CTestSchoolClass schoolClass(nullptr, false);
    schoolClass.SetAccount(&account);
    CMessageStore store;
    store.SetSchoolClass(&schoolClass);
    Load(store);
    CMessageItem* item = store.FindItem("m6", "");
    ASSERT_NE(item, nullptr);
    // m6 has no subject line; with the default account its title becomes "no subject", as the
    // first listing shows.
    EXPECT_EQ(item->m_title, CString());
}

TEST_F(MessageStoreTest, DisplayLimitCountsListedMessages)
{
    struct Case {
        const char* limit;
        int listed;
    };
    // Ten items are on file: a limit of 3 lists 3, a limit of 20 still lists the 10 there are, and
    // 0 or -2 list one, so the list never drops below one record.
    for (const Case& c : {Case{"3", 3}, Case{"10", 10}, Case{"20", 10}, Case{"0", 1}, Case{"-2", 1}}) {
        SCOPED_TRACE(c.limit);
        // The file is rewritten and a fresh store built each round, after SetConfig, so each limit
        // is read at load.
        WriteItems(10);
        SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, c.limit);
        CMessageStore store;
        Load(store);
        EXPECT_EQ(store.GetItemCount(), c.listed);
        // The newest ones of the file.
        EXPECT_EQ(store.GetItem(0)->m_id, CString("10"));
    }
}

TEST_F(MessageStoreTest, FilesWithoutMessagesListNothing)
{
    struct Case {
        const char* name;
        const char* xml;  // null: no file
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"empty file", ""},
        {"another root", "<picture>\n\t<item id=\"1\"/>\n</picture>\n"},
        {"a vote but no item", "<message>\n\t<vote>\n\t\t<item id=\"v\"/>\n\t</vote>\n</message>\n"},
        {"pinned ids but no item", "<message>\n\t<top>\n\t\t<id>1</id>\n\t</top>\n</message>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps every case from seeing a file left by an earlier round;
        // std::filesystem::remove on a missing file returns false without throwing.
        fs::remove(m_class / "message.xml");
        if (c.xml)
            m_dir.Write("class/message.xml", c.xml);
        CMessageStore store;
        Load(store);
        // Vote and pinned entries without any item list nothing, so a vote row shows only beside
        // at least one item.
        EXPECT_EQ(store.GetItemCount(), 0);
    }
}

TEST_F(MessageStoreTest, SortsBehindThePinnedRecords)
{
    UseFixture();
    CMessageStore store;
    Load(store);
    // Column 1 is the title; the vote and the three pinned records keep the front in their load
    // order while the other five sort by title ascending.
    store.SortItems(1, TRUE);
    EXPECT_EQ(Titles(store), (std::vector<std::string>{"[班级投票]班级 聚会", "pinned by copy", "third", "fifth",
                                                       "eight", "no subject", "twice", "two  spaces",
                                                       "with replies"}));
    store.SortItems(2, FALSE);
    // Index 4 is the first row after the four front ones; descending by user puts the GBK name
    // first among the unpinned five.
    EXPECT_EQ(std::string(store.GetItem(4)->m_user), "李四");  // GBK bytes above ASCII
    // A column the store lacks must leave the previous sort order untouched.
    std::vector<std::string> before = Titles(store);
    store.SortItems(4, TRUE);  // no such column
    EXPECT_EQ(Titles(store), before);
}

TEST_F(MessageStoreTest, LocalDeleteIsWrittenAtOnceAndRenumberedAtTheEnd)
{
    UseFixture();
    // The file as copied, kept to show that the delete rewrote it.
    std::string onDisk = TempDir::Read(m_class / "message.xml");
    {
        CMessageStore store;
        Load(store);
        int count = store.GetItemCount();
        CStringArray ids;
        ids.Add("5");
        ids.Add("404");  // no such record
        // Only the record with custo_id 5 leaves; "404" matches nothing, so the count drops by
        // exactly one.
        store.DeleteItems(ids, TRUE, 0);
        EXPECT_EQ(store.GetItemCount(), count - 1);
        EXPECT_EQ(store.FindItem("", "5"), nullptr);
        // The element must already be gone from the in-memory document, before any write.
        CXmlCursor cursor(*store.GetXmlFile());
        store.GetXmlFile()->ResetPos(cursor.GetId());
        ASSERT_TRUE(cursor.FindChildElem("message"));
        EXPECT_FALSE(cursor.FindChildElemWithAttrib("item", "custo_id", "5"));
        // IsModified turning false marks the write done off this thread; the file on disk then
        // lacks m5.
        ASSERT_TRUE(WaitUntil([&] { return !store.GetXmlFile()->IsModified(); }));
        const std::string written = TempDir::Read(m_class / "message.xml");
        EXPECT_NE(written, onDisk);
        EXPECT_EQ(written.find("id=\"m5\""), std::string::npos);
    }
    // Written when the store goes, renumbered from the first item down.
    std::string saved = TempDir::Read(m_class / "message.xml");
    EXPECT_EQ(saved.find("id=\"m5\""), std::string::npos);
    // The element below m5, id m4, now carries custo_id 5: the items were numbered again from the
    // first down, skipping the removed one.
    EXPECT_NE(saved.find("custo_id=\"5\" id=\"m4\""), std::string::npos);
}

// An update writes the document anew before it lists the records again: in
// between, a custo_id of the listing names another element. A local delete
// takes the element its record was listed from, and no other.
TEST_F(MessageStoreTest, ALocalDeleteTakesTheElementItsRecordWasListedFrom)
{
    UseFixture();
    CMessageStore store;
    Load(store);
    const int count = store.GetItemCount();
    {
        // Holding the items lock keeps the listing and its records still while the document is
        // renumbered under them.
        CClassStore::ItemsLock lock = store.LockItems();
        CMessageItem* five = store.FindItem("", "5");
        CMessageItem* four = store.FindItem("", "4");
        ASSERT_TRUE(five && four);
        // The document numbers m5 and m4 the other way round now.
        CXmlCursor cursor(*store.GetXmlFile());
        // Each record keeps the element it was listed from in m_element, so swapping the
        // attributes does not change which record answers to custo_id 5.
        ASSERT_TRUE(cursor.SetNodeAttrib(five->m_element, "custo_id", "4"));
        ASSERT_TRUE(cursor.SetNodeAttrib(four->m_element, "custo_id", "5"));
    }
    CStringArray ids;
    ids.Add("5");
    // The delete finds the listed record 5 and removes its element, m5, even though that element
    // now reads custo_id 4.
    store.DeleteItems(ids, TRUE, 0);
    EXPECT_EQ(store.GetItemCount(), count - 1);
    CXmlCursor cursor(*store.GetXmlFile());
    store.GetXmlFile()->ResetPos(cursor.GetId());
    ASSERT_TRUE(cursor.FindChildElem("message"));
    EXPECT_FALSE(cursor.FindChildElemWithAttrib("item", "id", "m5")) << "the record listed as 5 went";
    // FindChildElem moved the cursor, so it is reset to the root before the second search.
    store.GetXmlFile()->ResetPos(cursor.GetId());
    ASSERT_TRUE(cursor.FindChildElem("message"));
    EXPECT_TRUE(cursor.FindChildElemWithAttrib("item", "id", "m4")) << "the one the document numbers 5 now stays";
    // Waiting for the write lets the test end only after the background save has finished.
    ASSERT_TRUE(WaitUntil([&] { return !store.GetXmlFile()->IsModified(); }));
}

TEST_F(MessageStoreTest, StartsPostOnlyWhenTheOperationIsFree)
{
    UseFixture();
    CRecordingMessageStore store;
    Load(store);
    // Armed, Update parks in Run, so the update stays running while the store is probed.
    store.update.block = true;
    store.StartUpdate(841219, 1);
    store.update.entered.Wait();
    EXPECT_TRUE(store.IsUpdating());
    EXPECT_TRUE(store.IsBusy());
    store.StartUpdate(5, 0);  // refused: the update runs
    store.update.release.Open();
    ASSERT_TRUE(WaitUntil([&] { return !store.IsUpdating(); }));
    // Only the first start reached Update, with its arguments unchanged.
    EXPECT_EQ(store.updates, (std::vector<std::pair<int, int>>{{841219, 1}}));

    store.del.block = true;
    CStringArray ids;
    ids.Add("8");
    // A non-local delete hands the ids and param 7 to the provider's Delete on a worker.
    store.DeleteItems(ids, FALSE, 7);
    store.del.entered.Wait();
    EXPECT_TRUE(store.IsDeleting());
    int count = store.GetItemCount();
    store.DeleteItems(ids, TRUE, 0);  // ignored while the provider deletes
    EXPECT_EQ(store.GetItemCount(), count);
    store.del.release.Open();
    // IsBusy turning false means the parked Delete was released and returned.
    ASSERT_TRUE(WaitUntil([&] { return !store.IsBusy(); }));
    EXPECT_EQ(store.deleted, "8");
    EXPECT_EQ(store.deleteParam, 7);

    store.StartSend("s", "text", 3);
    store.StartReply("re", "body", "m7", 0);
    CByteArray form;
    // The string is built with length 3 so its NUL byte enters the form.
    for (char c : std::string("a\0b", 3))
        form.Add(static_cast<BYTE>(c));
    store.StartVote(form, 2);
    // The three starts use different operations; the checks below expect all three to have run
    // once the store is no longer busy.
    ASSERT_TRUE(WaitUntil([&] { return !store.IsBusy(); }));
    EXPECT_EQ(store.sent, "s|text|3");
    EXPECT_EQ(store.replied, "re|body|m7|0");
    EXPECT_EQ(store.voted, std::string("a\0b|2", 5));
}

TEST_F(MessageStoreTest, StopAndDestroyAbortAStalledUpdate)
{
    // Two servers, so the second update connects to a fresh listener whose accepted gate has not
    // opened yet.
    StalledServer first, second;
    StalledServer* server = &first;
    // Made with new so the store can be deleted while the second request hangs.
    auto* store = new CRecordingMessageStore;
    std::atomic<int> result{-1};
    // The hook posts to a server that never answers, with one retry; the reply size, -1 until set,
    // shows whether the request ended with an empty page.
    store->onUpdate = [&](CRecordingMessageStore* s) {
        CByteArray reply;
        CString url;
        url.Format("http://127.0.0.1:%d/stall", server->Port());
        s->PrepareHttpClient(s->UpdateClient());
        s->UpdateClient()->SetRetryCount(1);
        // An aborted series ends with an empty page.
        s->UpdateClient()->Request(url, "", reply, "");
        result = static_cast<int>(reply.GetSize());
    };
    store->StopUpdate();  // nothing runs: nothing to stop
    store->StartUpdate(1, 0);
    // accepted opening means the request is connected and waiting, so the stop meets a live
    // request.
    first.accepted.Wait();
    store->StopUpdate();
    ASSERT_TRUE(WaitUntil([&] { return !store->IsUpdating(); }));
    // An aborted request leaves an empty reply, so the hook stored 0.
    EXPECT_EQ(result.load(), 0);

    result = -1;
    // The hook reads server when it runs, so switching the pointer aims the second update at the
    // second server.
    server = &second;
    store->StartUpdate(1, 0);
    second.accepted.Wait();
    delete store;  // aborts the request instead of waiting out the socket time-out
    // result is read right after delete, so the destructor must have let the hook finish with its
    // request aborted.
    EXPECT_EQ(result.load(), 0);
}

// "全部停止" while an update waits for its turn: readying its client when it
// runs keeps that stop, and the next start runs unstopped.
TEST_F(MessageStoreTest, AStopGivenBeforeTheUpdateReadiesItsClientHolds)
{
    CRecordingMessageStore store;
    Gate stopped;
    std::vector<bool> seen;
    // The hook waits on stopped, so StopUpdate is given before the client is prepared.
    store.onUpdate = [&](CRecordingMessageStore* s) {
        stopped.Wait();
        s->PrepareHttpClient(s->UpdateClient());
        seen.push_back(s->UpdateClient()->IsStopped());
    };
    // Opening release first keeps Run from ever parking the update.
    store.update.release.Open();
    store.StartUpdate(1, 0);
    // The stop lands while the hook still waits, before PrepareHttpClient runs.
    store.StopUpdate();
    stopped.Open();
    ASSERT_TRUE(WaitUntil([&] { return !store.IsUpdating(); }));
    store.StartUpdate(1, 0);
    ASSERT_TRUE(WaitUntil([&] { return !store.IsUpdating(); }));
    // The first run sees its client stopped although it was prepared after the stop; the second
    // run, started later, sees it not stopped.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(MessageStoreTest, RecordsReadAndWriteTheirElements)
{
    CMessageStore store;
    // The store's own document is cleared and given a message root with one item, where the cursor
    // then stands.
    CXmlFile& xml = *store.GetXmlFile();
    xml.Clear();
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    cursor.FindChildElem("message", TRUE);
    cursor.FindChildElem("item", TRUE);
    CMessageItem item;
    item.m_read = 1;
    item.m_custoId = "3";
    item.m_id = "m3";
    item.m_title = "标题 <b>";
    item.m_time = "2005-03-03";
    item.m_user = "user";
    // Writing and then reading the same element must return every field, including a title with a
    // space, Chinese text and markup characters.
    CMessageItem::WriteXml(&item, &cursor);
    CMessageItem back;
    CMessageItem::ReadXml(&back, &cursor);
    EXPECT_EQ(back.m_read, 1);
    EXPECT_EQ(back.m_custoId, CString("3"));
    EXPECT_EQ(back.m_id, CString("m3"));
    EXPECT_EQ(back.m_title, item.m_title);
    EXPECT_EQ(back.m_time, item.m_time);
    EXPECT_EQ(back.m_user, item.m_user);
    EXPECT_TRUE(back == item);
    // The serialized element starts with its attributes in the order read, custo_id, id, and its
    // children follow as title, time, user.
    std::string text = tavrin::WriteXmlText(xml.GetNode(cursor.GetId()));
    EXPECT_EQ(text.find("<item read=\"1\" custo_id=\"3\" id=\"m3\">"), 0u) << text;
    EXPECT_LT(text.find("<title>"), text.find("<time>"));
    EXPECT_LT(text.find("<time>"), text.find("<user>"));
}

TEST_F(MessageStoreTest, VerificationImageLiesInTheClassFolder)
{
    CMessageStore store;
    store.SetClassFolder("a\\b\\7");
    // The path is the class folder with auth_message.gif appended, whatever the argument.
    EXPECT_EQ(store.GetAuthImagePath("anything"), CString("a\\b\\7\\auth_message.gif"));
}

// Every reader of a stored message's id, user or the item lists' record keys
// takes the message's own value by this one rule.
TEST(FirstPiece, TheMessagesOwnValueOfAJoinedField)
{
    struct Case {
        const char* joined;
        const char* own;
    };
    // "`|" separates the pieces and only the first counts, so an empty first piece gives "" and a
    // trailing separator is dropped.
    const Case cases[] = {
        {"123", "123"},
        {"123`|456`|789", "123"},
        {"", ""},
        {"`|456", ""},
        {"123`|", "123"},
        {" 12 3 `|456", "12 3"},
        {"1\t23`|456", "123"},
        // A grave accent that ends a double-byte character starts no separator.
        {"\x81`|456", "\x81`|456"},
        {"\x81``|456", "\x81`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joined);
        EXPECT_EQ(FirstPiece(c.joined), CString(c.own));
    }
}
