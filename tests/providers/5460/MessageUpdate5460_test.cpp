#include "tests/providers/5460/MessageFixture.h"

#include "platform/base/Path.h"
#include "tests/sim/Demo.h"

#include <filesystem>
#include <fstream>

namespace tavrin::test {
namespace {

// A message with two replies, and two without.
std::vector<sim::Message> ThreeMessages()
{
    sim::Message m3 = MakeMessage("103", "主题三", "2006-06-03 10:00");
    m3.replies = {MakeReply("201", "2006-06-04 09:00", "回复一", "王五", "9"),
                  MakeReply("202", "2006-06-05 09:00", "回复二", "赵六", "10")};
    return {m3, MakeMessage("102", "主题二", "2006-06-02 10:00"), MakeMessage("101", "主题一", "2006-06-01 10:00")};
}

// Messages id down to id `last`, one a day, the day the id's last digit.
std::vector<sim::Message> DayByDay(int first, int last)
{
    std::vector<sim::Message> board;
    for (int id = first; id >= last; --id)
        board.push_back(MakeMessage(std::to_string(id), "t", "2006-06-0" + std::to_string(id - 100) + " 10:00"));
    return board;
}

void SetRead(CXmlFile& xml)
{
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    if (!cursor.FindChildElem("message") || !cursor.FindChildElem("item"))
        return;
    do
        cursor.SetAttrib("read", "1");
    while (xml.FindNextElem(TRUE, cursor.GetId()));
}

TEST_F(MessageStore5460Test, FirstRunStoresEveryMessageAndTheStopMark)
{
    Board(ThreeMessages());
    Update(841219, 0);

    auto doc = Document();
    ASSERT_EQ(doc.size(), 3u);
    EXPECT_EQ(doc[0].id, "103`|201`|202");
    EXPECT_EQ(doc[0].custoId, "3");
    EXPECT_EQ(doc[0].read, "0");
    EXPECT_EQ(doc[0].title, "主题三");
    EXPECT_EQ(doc[0].content, "内容103`|回复一`|回复二");
    EXPECT_EQ(doc[0].time, "2006-06-03 10:00`|2006-06-04 09:00`|2006-06-05 09:00");
    EXPECT_EQ(doc[0].user, "张三`|王五`|赵六");
    EXPECT_EQ(doc[0].userId, "7`|9`|10");
    EXPECT_EQ(doc[0].replyNumber, "2");
    EXPECT_EQ(doc[1].id, "102");
    EXPECT_EQ(doc[1].replyNumber, "0");
    EXPECT_EQ(doc[2].id, "101");
    EXPECT_EQ(doc[2].custoId, "1");

    auto last = Last();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].id, "103`|201`|202");
    EXPECT_EQ(last[0].custoId, "4");
    EXPECT_EQ(store->GetNewMessageCount(), 3);
    EXPECT_EQ(store->GetNewReplyCount(), 2);

    EXPECT_EQ(Sent(), (std::vector<int>{17}));
    EXPECT_EQ(Posted(), (std::vector<int>{27, 21, 4}));
    EXPECT_EQ(ClassLog(schoolClass),
              (std::vector<std::string>{"[留言]开始更新...", "[留言]开始读取第1页...", "[留言]共有1页留言.",
                                        "[留言]开始读取No.103条留言的回复...", "[留言]开始读取第2/1页...",
                                        "[留言]更新完成."}));
    EXPECT_EQ(sim.Count(kReplyPath), 1u);
    // Saved at the end of the update, not only when the store goes.
    EXPECT_TRUE(std::filesystem::exists(ClassFolder("301") + "/message.xml"));

    // The list shows the first reply's time and the author.
    ASSERT_EQ(store->GetItemCount(), 3);
    CMessageItem* first = store->GetItem(0);
    EXPECT_EQ(first->m_id, CString("103"));
    EXPECT_EQ(first->m_time, CString("2006-06-04 09:00"));
    EXPECT_EQ(first->m_user, CString("张三"));
}

// A save that fails (here a file stands where the class folder goes) is a
// failure line, never "更新完成"; the messages wait in memory and the next
// update writes them once the file can be written.
TEST_F(MessageStore5460Test, AFailedSaveSaysSoAndTheNextUpdateWritesTheMessages)
{
    namespace fs = std::filesystem;
    Board(ThreeMessages());
    fs::remove_all(ClassFolder("301"));
    fs::create_directories(fs::path(ClassFolder("301")).parent_path());
    {
        std::ofstream blocker(ClassFolder("301"));
        blocker << "in the way";
    }
    Update(841219, 0);
    const auto log = ClassLog(schoolClass);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("[留言]无法保存", 0), 0u) << log.back();
    EXPECT_FALSE(Logged("[留言]更新完成."));
    EXPECT_EQ(Document().size(), 3u) << "kept in memory";
    EXPECT_TRUE(store->GetXmlFile()->IsModified());

    fs::remove(ClassFolder("301"));
    Update(841219, 0);
    EXPECT_TRUE(Logged("[留言]更新完成."));
    EXPECT_FALSE(store->GetXmlFile()->IsModified());
    const std::string saved = TempDir::Read(ClassFolder("301") + "/message.xml");
    for (const char* id : {"101", "102", "103`|201`|202"})
        EXPECT_NE(saved.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
}

TEST_F(MessageStore5460Test, ANulInAPageHidesNothingAfterIt)
{
    sim::Message replied = MakeMessage("102", "二", "2006-06-02 10:00", std::string("前\0后", 5));
    replied.replies = {MakeReply("201", "2006-06-03 10:00", std::string("回\0复", 5)), MakeReply("202", "2006-06-04 10:00", "再")};
    Board({MakeMessage("103", "三", "2006-06-03 10:00"), replied, MakeMessage("101", "一", "2006-06-01 10:00")});
    Update(0, 0);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"103", "102`|201`|202", "101"}));
    auto doc = Document();
    ASSERT_EQ(doc.size(), 3u);
    EXPECT_EQ(doc[1].content, "前 后`|回 复`|再");
}

TEST_F(MessageStore5460Test, RepeatRunStoresNothingButReportsItsEnd)
{
    Board(ThreeMessages());
    Update(0, 0);
    SetRead(*store->GetXmlFile());
    auto before = Document();
    sim.ClearLog();
    const size_t eventsBefore = window.Events().size();

    Update(0, 0);
    auto doc = Document();
    ASSERT_EQ(doc.size(), before.size());
    for (size_t i = 0; i < doc.size(); ++i) {
        EXPECT_EQ(doc[i].id, before[i].id);
        EXPECT_EQ(doc[i].read, "1");
    }
    EXPECT_EQ(Last()[0].custoId, "4");
    EXPECT_EQ(store->GetNewMessageCount(), 0);
    EXPECT_EQ(store->GetNewReplyCount(), 0);
    EXPECT_EQ(ListPages(), (std::vector<int>{1}));
    // Posted codes keep their order; the sent progress code is handled as
    // soon as the window thread looks, so it may come before the posted 27.
    auto events = window.Events();
    std::vector<int> posted, sent;
    for (size_t i = eventsBefore; i < events.size(); ++i)
        if (events[i].code != 0)
            (events[i].sent ? sent : posted).push_back(static_cast<int>(events[i].code));
    EXPECT_EQ(posted, (std::vector<int>{27, 21, 4}));
    EXPECT_EQ(sent, (std::vector<int>{17}));
}

TEST_F(MessageStore5460Test, NewMessageAndNewRepliesOfAStoredOne)
{
    sim::Message b = MakeMessage("102", "有回复", "2006-06-02 10:00");
    b.replies = {MakeReply("201", "2006-06-03 09:00", "一")};
    Board({b, MakeMessage("101", "旧的", "2006-06-01 10:00")});
    Update(0, 0);
    SetRead(*store->GetXmlFile());

    b.replies.push_back(MakeReply("202", "2006-06-05 09:00", "二"));
    b.replies.push_back(MakeReply("203", "2006-06-06 09:00", "三"));
    Board({MakeMessage("103", "新的", "2006-06-04 10:00"), b, MakeMessage("101", "旧的", "2006-06-01 10:00")});
    Update(0, 0);

    EXPECT_EQ(store->GetNewMessageCount(), 1);
    EXPECT_EQ(store->GetNewReplyCount(), 2);
    auto doc = Document();
    ASSERT_EQ(doc.size(), 3u);
    EXPECT_EQ(doc[0].id, "103");
    EXPECT_EQ(doc[0].read, "0");
    // Moved to the head, unread again, stored once.
    EXPECT_EQ(doc[1].id, "102`|201`|202`|203");
    EXPECT_EQ(doc[1].read, "0");
    EXPECT_EQ(doc[1].replyNumber, "3");
    EXPECT_EQ(doc[2].id, "101");
    EXPECT_EQ(doc[2].read, "1");
    EXPECT_EQ(Last()[0].id, "103");
}

TEST_F(MessageStore5460Test, StopMarkInMidPageEndsTheRun)
{
    Board({MakeMessage("103", "c", "2006-06-03 10:00"), MakeMessage("102", "b", "2006-06-02 10:00"),
           MakeMessage("101", "a", "2006-06-01 10:00")},
          3);
    Update(0, 0);
    EXPECT_EQ(Last()[0].id, "103");
    EditBoard([](std::vector<sim::Message>& board) {
        board.insert(board.begin(), MakeMessage("104", "d", "2006-06-04 10:00"));
        board.insert(board.begin(), MakeMessage("105", "e", "2006-06-05 10:00"));
    });
    sim.ClearLog();
    Update(0, 0);
    // Page 1 now shows e, d, c: the run stops at c and reads no page 2.
    EXPECT_EQ(ListPages(), (std::vector<int>{1}));
    EXPECT_EQ(Ids(), (std::vector<std::string>{"105", "104", "103", "102", "101"}));
    EXPECT_EQ(store->GetNewMessageCount(), 2);
    EXPECT_EQ(Last()[0].id, "105");
    EXPECT_EQ(Document()[0].custoId, "5");
}

TEST_F(MessageStore5460Test, ReadAllWithAPageLimitReplacesTheStoredBoard)
{
    Board({MakeMessage("90", "旧", "2006-01-01 10:00")});
    Update(0, 0);
    Board(DayByDay(106, 101), 2);
    sim.ClearLog();

    Update(2, 1);
    EXPECT_EQ(ListPages(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Ids(), (std::vector<std::string>{"106", "105", "104", "103"}));
    EXPECT_EQ(Document()[0].custoId, "4");
    EXPECT_EQ(Last()[0].id, "106");
}

// A whole read-all run rebuilds the stored board: what was stored before
// keeps its read mark by the board's id and is not announced; a message
// with new replies is unread again, a message the board has dropped goes.
TEST_F(MessageStore5460Test, ReadAllKeepsTheReadMarksOfStoredMessages)
{
    Board(DayByDay(104, 101), 2);
    Update(0, 0);
    SetRead(*store->GetXmlFile());

    EditBoard([](std::vector<sim::Message>& b) {
        b[1].replies = {MakeReply("201", "2006-06-05 10:00", "新回复")};  // 103
        b.pop_back();                                                       // 101 gone
        b.insert(b.begin(), MakeMessage("105", "新", "2006-06-06 10:00"));
    });
    Update(841219, 1);
    auto doc = Document();
    ASSERT_EQ(Ids(), (std::vector<std::string>{"105", "104", "103`|201", "102"}));
    std::vector<std::string> read;
    for (const StoredMessage& m : doc)
        read.push_back(m.read);
    EXPECT_EQ(read, (std::vector<std::string>{"0", "1", "0", "1"}));
    EXPECT_EQ(store->GetNewMessageCount(), 1);
    EXPECT_EQ(store->GetNewReplyCount(), 1);
    EXPECT_EQ(store->GetUnreadCount(), 2);
    EXPECT_EQ(Last()[0].id, "105");

    // Once more with nothing new: nothing is announced, every mark stays,
    // and the stop mark is there for the next newest-first run.
    SetRead(*store->GetXmlFile());
    Update(841219, 1);
    EXPECT_EQ(store->GetNewMessageCount(), 0);
    EXPECT_EQ(store->GetNewReplyCount(), 0);
    EXPECT_EQ(store->GetUnreadCount(), 0);
    EXPECT_EQ(Last()[0].id, "105");
}

TEST_F(MessageStore5460Test, ReadAllThatFailsKeepsTheStoredMessages)
{
    Board(DayByDay(104, 101), 2);
    Update(0, 0);
    ASSERT_EQ(Ids(), (std::vector<std::string>{"104", "103", "102", "101"}));
    SetRead(*store->GetXmlFile());

    struct Case {
        const char* name;
        std::function<void()> arrange;
        int count;
    } cases[] = {
        {"second page fails", [&] { sim.Edit([](sim::Scenario& s) { s.Class("301").brokenMessagePage = 2; }); },
         841219},
        {"second page empty",
         [&] {
             sim.Edit([](sim::Scenario& s) {
                 s.Class("301").brokenMessagePage = 2;
                 s.Class("301").brokenMessageStatus = 200;
             });
         },
         841219},
        {"first page dropped", [&] { sim.SetFault("", kListPath, sim::Fault::DropConnection()); }, 841219},
        {"signed out", [&] { sim.SetFault("", kListPath, sim::Fault::ExpiredSession()); }, 841219},
        {"no page asked for", [] {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        Update(c.count, 1);
        EXPECT_EQ(Ids(), (std::vector<std::string>{"104", "103", "102", "101"}));
        // Messages read again without news keep their read marks.
        for (const StoredMessage& m : Document())
            EXPECT_EQ(m.read, "1");
        EXPECT_EQ(store->GetItemCount(), 4);
        sim.ClearFaults();
        sim.Edit([](sim::Scenario& s) {
            s.Class("301").brokenMessagePage = 0;
            s.Class("301").brokenMessageStatus = 500;
        });
    }
}

TEST_F(MessageStore5460Test, PinnedMessagesStayPinned)
{
    sim::Message pinned = MakeMessage("100", "置顶的", "2006-05-01 08:00");
    pinned.pinned = true;
    pinned.replies = {MakeReply("150", "2006-05-02 08:00", "顶")};
    Board({pinned, MakeMessage("103", "c", "2006-06-03 10:00"), MakeMessage("102", "b", "2006-06-02 10:00")});
    Update(0, 0);

    EXPECT_EQ(TopIds(), (std::vector<std::string>{"100"}));
    auto doc = Document();
    ASSERT_EQ(doc.size(), 3u);
    EXPECT_EQ(doc[0].id, "100`|150");
    EXPECT_EQ(doc[0].title, "置顶的");
    // The stop mark is the newest regular message, not the old pinned one.
    EXPECT_EQ(Last()[0].id, "103");
    ASSERT_EQ(store->GetItemCount(), 3);
    EXPECT_EQ(store->GetItem(0)->m_id, CString("100"));
    EXPECT_EQ(store->GetItem(0)->m_pinned, 1);
    EXPECT_EQ(store->GetItem(1)->m_pinned, 0);

    // Nothing new: the pinned message is not stored again.
    Update(0, 0);
    EXPECT_EQ(store->GetNewMessageCount(), 0);
    EXPECT_EQ(Document().size(), 3u);

    // Unpinned on the board: "top" goes in a read-all run.
    EditBoard([](std::vector<sim::Message>& board) { board[0].pinned = false; });
    Update(841219, 1);
    EXPECT_TRUE(TopIds().empty());
    EXPECT_EQ(store->GetItem(0)->m_pinned, 0);
}

TEST_F(MessageStore5460Test, StopDuringARunStoresWhatWasRead)
{
    sim::Message b = MakeMessage("102", "b", "2006-06-02 10:00");
    b.replies = {MakeReply("201", "2006-06-03 09:00", "一")};
    Board({b, MakeMessage("101", "a", "2006-06-01 10:00")}, 1);
    auto gate = std::make_shared<sim::Gate>();
    sim.SetFault("", kReplyPath, sim::Fault::StallAt(gate));

    store->StartUpdate(0, 0);
    while (gate->Arrivals() < 1) {
        window.Pump();
        std::this_thread::yield();
    }
    store->StopUpdate();
    Await([&] { return store->IsUpdating(); });
    gate->Open();

    EXPECT_EQ(ListPages(), (std::vector<int>{1}));
    EXPECT_TRUE(Logged("[留言]更新已停止."));
    EXPECT_FALSE(Logged("[留言]更新完成."));
    EXPECT_EQ(Sent(), (std::vector<int>{17}));
    EXPECT_EQ(Posted(), (std::vector<int>{27, 21, 4}));
    EXPECT_LE(Document().size(), 1u);
}

TEST_F(MessageStore5460Test, ABoardThatRepeatsItsFirstPageEnds)
{
    Board(DayByDay(104, 101), 2);
    sim.SetFault("", kListPath, sim::Fault::RepeatFirstPage());
    Update(0, 0);
    EXPECT_EQ(ListPages(), (std::vector<int>{1, 2}));
    EXPECT_EQ(Ids(), (std::vector<std::string>{"104", "103"}));
}

TEST_F(MessageStore5460Test, APageWithoutItsTotalIsTheOnlyPage)
{
    Board({MakeMessage("102", "b", "2006-06-02 10:00"), MakeMessage("101", "a", "2006-06-01 10:00")}, 1);
    sim.Edit([](sim::Scenario& s) { s.Class("301").showMessagePageTotal = false; });
    Update(0, 0);
    EXPECT_EQ(ListPages(), (std::vector<int>{1}));
    EXPECT_EQ(Ids(), (std::vector<std::string>{"102"}));
}

TEST_F(MessageStore5460Test, TheDemoBoardReadsWhole)
{
    sim::SeedDemo(sim);
    account.SetUserNameAndPassword("demo", "demo");
    CSchoolClass5460* demo = AddClass("20001");
    store = static_cast<CMessageStore5460*>(demo->GetMessageStore());
    Update(0, 0);
    EXPECT_EQ(ListPages(), (std::vector<int>{1, 2}));
    EXPECT_EQ(store->GetItemCount(), 20);
    EXPECT_EQ(TopIds(), (std::vector<std::string>{"5001"}));
    EXPECT_EQ(store->GetItem(0)->m_id, CString("5001"));
    EXPECT_EQ(store->GetNewReplyCount(), 3);
    CMessageItem* notice = store->FindItem("5020", "");
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(store->RenderPage(notice->m_custoId).Find("tavrin:点击查看编号[7001]的照片"), -1);
}

TEST_F(MessageStore5460Test, DisplayValueOfJoinedFields)
{
    EXPECT_EQ(CMessageStore5460::GetDisplayValue("2006-06-01"), CString("2006-06-01"));
    EXPECT_EQ(CMessageStore5460::GetDisplayValue("a`| b `|c"), CString("b"));
    EXPECT_EQ(CMessageStore5460::GetDisplayValue(""), CString(""));
}

// Board times have minute precision and the board lists a minute's messages
// in no set order: the newer (higher id) goes first on the board and in the
// list, sorting again reshuffles nothing, and the next update finds nothing
// new among them.
TEST_F(MessageStore5460Test, AmongEqualTimesTheNewerGoesFirst)
{
    const char kMinute[] = "2006-06-02 10:00";
    Board({MakeMessage("101", "早", kMinute), MakeMessage("103", "我的", kMinute, "", "李四", "42"),
           MakeMessage("102", "中", kMinute), MakeMessage("100", "前一分钟", "2006-06-02 09:59")});
    auto listed = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < store->GetItemCount(); ++i)
            out.push_back(store->GetItem(i)->m_id.Str());
        return out;
    };
    const std::vector<std::string> newestFirst = {"103", "102", "101", "100"};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first update" : "second update");
        Update(0, 0);
        EXPECT_EQ(Ids(), newestFirst);
        EXPECT_EQ(listed(), newestFirst);
        // The stop mark is the message the board lists first.
        ASSERT_EQ(Last().size(), 1u);
        EXPECT_EQ(Last()[0].id, "101");
        if (run == 1) {
            EXPECT_EQ(store->GetNewMessageCount(), 0);
        }
    }
    struct Case {
        BOOL ascending;
        std::vector<std::string> order;
    } cases[] = {{TRUE, {"100", "101", "102", "103"}}, {FALSE, newestFirst}, {FALSE, newestFirst}};
    for (const Case& c : cases) {
        store->SortItems(3, c.ascending);
        EXPECT_EQ(listed(), c.order);
    }

    // A read-all run stores the board anew in the same order.
    Update(0, 1);
    EXPECT_EQ(Ids(), newestFirst);
}

} // namespace
} // namespace tavrin::test

namespace tavrin::test {

// The merge at the end of a newest-first run, straight from the messages it
// read (oldest first): each goes to the head with the next custo_id and
// replaces the first stored copy of its own id, wherever that stands.
TEST_F(MessageStore5460Test, AMergeStoresAtTheHeadAndReplacesTheFirstStoredCopyOnly)
{
    const std::string board = "<message>\n"
                              "\t<item read=\"1\" custo_id=\"5\" id=\"105\"><reply_number>0</reply_number></item>\n"
                              "\t<item read=\"1\" custo_id=\"4\" id=\"104`|301\"><reply_number>1</reply_number></item>\n"
                              "\t<item read=\"1\" custo_id=\"3\" id=\"0103\"><reply_number>0</reply_number></item>\n"
                              "\t<item read=\"1\" custo_id=\"2\" id=\"102\"><reply_number>0</reply_number></item>\n"
                              "\t<item read=\"0\" custo_id=\"1\" id=\"102\"><reply_number>0</reply_number></item>\n"
                              "</message>\n";
    struct Read {
        std::string id;
        std::string replies;
    };
    struct Case {
        const char* name;
        std::vector<Read> read;
        std::vector<std::string> ids;    // the board afterwards, head first
        std::vector<std::string> reads;  // their read marks
        std::vector<std::string> custoIds;
        int newMessages;
        int newReplies;
    };
    const Case cases[] = {
        {"two new messages", {{"106", "0"}, {"107", "2"}},
         {"107", "106", "105", "104`|301", "0103", "102", "102"},
         {"0", "0", "1", "1", "1", "1", "0"},
         {"7", "6", "5", "4", "3", "2", "1"}, 2, 2},
        // Stored with leading zeros, last but two: found by its number.
        {"a message far down with a new reply", {{"103`|302", "1"}},
         {"103`|302", "105", "104`|301", "102", "102"},
         {"0", "1", "1", "1", "0"},
         {"6", "5", "4", "2", "1"}, 0, 1},
        {"a stored message read again unchanged", {{"104`|301", "1"}},
         {"104`|301", "105", "0103", "102", "102"},
         {"1", "1", "1", "1", "0"},
         {"6", "5", "3", "2", "1"}, 0, 0},
        // The board's repeated copy further down stays as it is.
        {"an id stored twice", {{"102", "0"}},
         {"102", "105", "104`|301", "0103", "102"},
         {"1", "1", "1", "1", "0"},
         {"6", "5", "4", "3", "1"}, 0, 0},
    };
    const std::filesystem::path folder = tavrin::NativePath(store->GetClassFolder().View());
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "message.xml").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << board;
        store->LoadItems(TRUE);
        std::vector<CMessageItem5460> messages;
        for (const Read& r : c.read) {
            CMessageItem5460 m;
            m.m_id = r.id.c_str();
            m.m_title = "t";
            m.m_time = "2006-06-09 10:00";
            m.m_user = "u";
            m.m_replyNumber = r.replies.c_str();
            messages.push_back(m);
        }
        ASSERT_TRUE(store->StoreReadMessages(messages, 5, false));
        EXPECT_EQ(store->GetNewMessageCount(), c.newMessages);
        EXPECT_EQ(store->GetNewReplyCount(), c.newReplies);
        // As saved: read back from the file.
        store->LoadItems(TRUE);
        std::vector<std::string> ids, reads, custoIds;
        for (const StoredMessage& m : Document()) {
            ids.push_back(m.id);
            reads.push_back(m.read);
            custoIds.push_back(m.custoId);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(custoIds, c.custoIds);
        // The stop mark moves only when something was new.
        const std::vector<StoredMessage> last = Last();
        if (c.newMessages + c.newReplies > 0) {
            ASSERT_EQ(last.size(), 1u);
            EXPECT_EQ(last[0].id, c.read.back().id);
        } else {
            EXPECT_TRUE(last.empty());
        }
        // The next start answers from the count kept at the save, which is
        // the one its own read of the file gives. Checked last: that store
        // may write the file at its end.
        {
            CMessageStore5460 next;
            next.SetSchoolClass(store->GetSchoolClass());
            next.SetClassFolder(store->GetClassFolder());
            next.DeferLoad();
            const int kept = next.GetUnreadCount();
            EXPECT_TRUE(next.IsLoadPending());
            next.GetItemCount();
            EXPECT_FALSE(next.IsLoadPending());
            EXPECT_EQ(kept, next.GetUnreadCount());
        }
    }
}

} // namespace tavrin::test
