// The private-note store: loading "private.xml", sorting, local and server
// deletion, and its four operations with their busy flags.
#include "tests/core/model/ModelTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace tavrin::test;

namespace {

class PrivateStoreTest : public ::testing::Test {
protected:
    // Each test gets its own copy of the fixture in a fresh folder, so the deletes and writes
    // below never touch the shared fixture file and every test starts from the same three loaded
    // notes.
    void SetUp() override
    {
        m_dir.Write("private.xml", TempDir::Read(Fixture("model/private.xml")));
        m_store.SetClassFolder(m_dir.Path().string().c_str());
        m_store.LoadItems(TRUE);
    }

    // Holds the items lock while walking the list, so a background operation cannot change it
    // mid-read. An empty store gives an empty string.
    std::string Ids()
    {
        std::string ids;
        auto lock = m_store.LockItems();
        for (int i = 0; i < m_store.GetItemCount(); ++i)
            ids += m_store.GetItem(i)->m_id.GetString();
        return ids;
    }

    TempDir m_dir;
    CallLog m_log;
    // Declared after m_log, so the log is built before the store that records into it and outlives
    // it on teardown.
    CTestPrivateStore m_store{&m_log};
};

} // namespace

TEST_F(PrivateStoreTest, LoadsNotes)
{
    ASSERT_EQ(3, m_store.GetItemCount());
    EXPECT_EQ("n2n3n1", Ids());  // time, descending
    CPrivateItem* hello = m_store.FindItem("n3", "");
    EXPECT_STREQ("Hello there", hello->m_title);
    EXPECT_STREQ("yes", hello->m_replyStatus);
    EXPECT_STREQ("张三", hello->m_realName);
    EXPECT_STREQ("501", hello->m_userId);
    EXPECT_EQ(1, hello->m_read);
    // Found by its second key alone, with the first left empty.
    CPrivateItem* contentOnly = m_store.FindItem("", "2");
    EXPECT_STREQ("只有内容", contentOnly->m_title);
    EXPECT_STREQ("", contentOnly->m_replyStatus);
    EXPECT_STREQ("", contentOnly->m_userName);
    EXPECT_EQ(0, m_store.FindItem("n1", "")->m_read);
    // Of the three notes, n3 is read and n1 is not. The count of 2 therefore also shows that n2 is
    // unread.
    EXPECT_EQ(2, m_store.GetUnreadCount());
}

TEST_F(PrivateStoreTest, SortsByTitleNameAndTime)
{
    struct Case {
        int column;
        BOOL ascending;
        const char* ids;
    } cases[] = {
        {1, TRUE, "n1n3n2"},
        {2, TRUE, "n1n2n3"},
        {3, TRUE, "n1n3n2"},
        {4, FALSE, "n1n3n2"},  // no key: unchanged
    };
    for (const auto& c : cases) {
        // Each case sorts the order the previous case left, not the load order. So the keyless
        // column 4 keeps case 3's "n1n3n2".
        m_store.SortItems(c.column, c.ascending);
        EXPECT_EQ(c.ids, Ids()) << c.column;
    }
}

TEST(PrivateItem, XmlRoundTripKeepsChildOrder)
{
    CPrivateItem item;
    item.m_custoId = "4";
    item.m_title = "a & b";
    item.m_replyStatus = "no";
    CXmlFile file;
    file.Clear();
    CXmlCursor cursor(file);
    file.ResetPos(cursor.GetId());
    // The file was just cleared, so these calls can only succeed by adding the elements. The
    // assertions show that TRUE adds a missing child.
    ASSERT_TRUE(cursor.FindChildElem("private", TRUE));
    ASSERT_TRUE(cursor.FindChildElem("item", TRUE));
    CPrivateItem::WriteXml(&item, &cursor);
    // Six children are expected, though only three fields were set. A title holding "&" must also
    // come back unescaped.
    EXPECT_EQ(6, file.GetChildCount(cursor.GetId()));
    CPrivateItem back;
    CPrivateItem::ReadXml(&back, &cursor);
    EXPECT_STREQ("a & b", back.m_title);
    EXPECT_STREQ("no", back.m_replyStatus);
    EXPECT_STREQ("4", back.m_custoId);
}

TEST_F(PrivateStoreTest, LocalDeletionWaitsForNoServerDelete)
{
    std::string onDisk = TempDir::Read(m_dir.Path() / "private.xml");
    CStringArray ids;
    ids.Add("3");
    ids.Add("1");

    m_store.del.block = true;
    m_store.DeleteItems(ids, FALSE, 0);
    // Waiting on the entered gate makes sure the server delete is really running before the busy
    // flag and the refusal are checked.
    m_store.del.entered.Wait();
    EXPECT_TRUE(m_store.IsDeleting());
    m_store.DeleteItems(ids, TRUE, 0);  // refused while the server delete runs
    // The refused local delete removed nothing.
    EXPECT_EQ(3, m_store.GetItemCount());
    m_store.del.release.Open();
    ASSERT_TRUE(WaitUntil([&] { return !m_store.IsDeleting(); }));
    EXPECT_EQ(1, m_log.Count("delete 2"));

    m_store.DeleteItems(ids, TRUE, 0);
    EXPECT_EQ("n2", Ids());
    CXmlCursor cursor(*m_store.GetXmlFile());
    m_store.GetXmlFile()->ResetPos(cursor.GetId());
    cursor.FindChildElem("private", FALSE);
    EXPECT_EQ(1, m_store.GetXmlFile()->GetChildCount(cursor.GetId()));
    // Written at once, off this thread.
    ASSERT_TRUE(WaitUntil([&] { return !m_store.GetXmlFile()->IsModified(); }));
    EXPECT_NE(onDisk, TempDir::Read(m_dir.Path() / "private.xml"));
}

TEST_F(PrivateStoreTest, SendAndReplyRunSideBySide)
{
    m_store.send.block = true;
    m_store.StartSend("s", "c", "名", "user", "77", 0);
    m_store.send.entered.Wait();
    // Refused because the first send is blocked. The call count of 1 below confirms it never ran.
    m_store.StartSend("again", "c", "", "", "", 0);  // refused: a send runs
    m_store.StartReply("re", "body", "张三", "", "501", 3);
    m_store.reply.entered.Wait();
    // The reply finishes while the send is still held, so the two do not wait on each other.
    ASSERT_TRUE(WaitUntil([&] { return !m_store.IsReplying(); }));
    EXPECT_TRUE(m_store.IsSending());
    EXPECT_TRUE(m_store.IsBusy());
    m_store.send.release.Open();
    ASSERT_TRUE(WaitUntil([&] { return !m_store.IsBusy(); }));
    EXPECT_EQ(1, m_store.send.calls.load());
    EXPECT_EQ(1, m_log.Count("send s|c|名|user|77|0"));
    EXPECT_EQ(1, m_log.Count("reply re|body|张三||501|3"));
}

TEST(PrivateStoreEvents, StoppingUpdateLogsOnceThenAborts)
{
    NotifyWindow window;
    CallLog log;
    auto* account = new CTestAccount(&log);
    account->SetNotifyWnd(window.Handle());
    auto* schoolClass = new CTestSchoolClass(&log);
    schoolClass->SetAccount(account);
    schoolClass->SetId("c1");
    account->AddClass(schoolClass);
    schoolClass->CreateStores();
    auto* store = static_cast<CTestPrivateStore*>(schoolClass->GetPrivateStore());

    // With no update running, stopping adds no log line.
    store->StopUpdate();  // nothing runs: no line
    EXPECT_EQ(0, schoolClass->GetLogCount());

    store->update.block = true;
    store->StartUpdate(1);
    store->update.entered.Wait();
    // The store's running update shows as the account being busy.
    EXPECT_TRUE(account->IsBusy());
    store->StopUpdate();
    EXPECT_EQ(1, schoolClass->GetLogCount());
    EXPECT_NE(-1, schoolClass->GetLogLine(0).Find("[悄悄话]停止更新..."));

    // Teardown while the update still runs: one more stop line, not one per
    // wait; the operation ends once released.
    std::thread releaser([&] {
        // Close waits for the blocked update. The gate opens only once Close has logged its one
        // stop line, so Close can return, and a second line per wait would show as a count above
        // 2.
        WaitUntil([&] { return schoolClass->GetLogCount() == 2; });
        store->update.release.Open();
    });
    account->Close();
    releaser.join();
    EXPECT_EQ(2, schoolClass->GetLogCount());
    delete account;
    // Pumping delivers the posted class events, which are counted only after the account is gone.
    window.Pump();
    EXPECT_EQ(2, window.Count(WM_CLASS_EVENT, 0));
}
