// The message search over the stored board, and a search the list shows
// kept through the updates that rebuild the list.
#include "tests/providers/5460/MessageFixture.h"

#include "core/services/Config.h"


#include <algorithm>
#include <functional>

namespace tavrin::test {
namespace {

class MessageSearch5460Test : public MessageStore5460Test {
protected:
    MessageSearch5460Test()
    {
        sim::Message meeting = MakeMessage("102", "聚会", "2006-06-02 10:00", "吃饭");
        meeting.replies = {MakeReply("201", "2006-06-03 10:00", "公园也行")};
        Board({MakeMessage("103", "通知", "2006-06-03 10:00", "<img src=\"images/x.gif\" alt=\"野餐\"> 见", "野餐哥"),
               meeting, MakeMessage("101", "春游", "2006-06-01 10:00", "去公园")});
        Update(0, 0);
    }

    std::vector<std::string> Search(const char* text, int within)
    {
        OnWorker([&] { store->Search(text, within); });
        std::vector<std::string> ids;
        for (int i = 0; i < store->GetItemCount(); ++i)
            ids.push_back(store->GetItem(i)->m_id.Str());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    size_t EventCount() { return window.Events().size(); }
};

TEST_F(MessageSearch5460Test, WordsFindMessagesByTitleTextAndReplies)
{
    const size_t before = Sent().size();
    EXPECT_EQ(Search("春游 公园", 0), (std::vector<std::string>{"101", "102"}));
    EXPECT_EQ(Sent().size(), before + 1);
    EXPECT_EQ(Posted().back(), 21);
    EXPECT_EQ(store->GetLastSearch(), CString("春游 公园"));

    // The same text, blanks around it: nothing happens.
    const size_t events = EventCount();
    EXPECT_EQ(Search("  春游 公园 ", 0), (std::vector<std::string>{"101", "102"}));
    EXPECT_EQ(EventCount(), events);

    // Only inside a tag or in the author's name: not found.
    EXPECT_TRUE(Search("野餐", 0).empty());
    EXPECT_EQ(Posted().back(), 21);
}

TEST_F(MessageSearch5460Test, WithinTheResultsAndBackToTheFullList)
{
    EXPECT_EQ(Search("春游", 0), (std::vector<std::string>{"101"}));
    EXPECT_EQ(Search("公园", 1), (std::vector<std::string>{"101"}));
    EXPECT_EQ(Search("", 0), (std::vector<std::string>{"101", "102", "103"}));
    EXPECT_TRUE(store->GetLastSearch().IsEmpty());
}

TEST_F(MessageSearch5460Test, AnEmptyBoardStillEndsTheSearch)
{
    CSchoolClass5460* other = AddClass("302");
    auto* empty = static_cast<CMessageStore5460*>(other->GetMessageStore());
    const size_t sent = Sent().size();
    const size_t posted = Posted().size();
    OnWorker([&] { empty->Search("x", 0); });
    EXPECT_EQ(Sent().size(), sent + 1);
    EXPECT_EQ(Posted().size(), posted + 1);
    EXPECT_EQ(Posted().back(), 21);
    EXPECT_EQ(empty->GetItemCount(), 0);
}

// ---- a search kept through updates

class SearchThroughUpdates5460Test : public MessageSearch5460Test {
protected:
    // The board ids listed now, sorted.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> ids;
        auto lock = store->LockItems();
        for (int i = 0; i < store->GetItemCount(); ++i)
            ids.push_back(store->GetItem(i)->m_id.Str());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // What the messages tab's caption shows of the store: unread/count, and
    // whether a search or an update still runs (either hides "[搜索]").
    std::string Counts()
    {
        std::string shown = std::to_string(store->GetUnreadCount()) + "/" + std::to_string(store->GetItemCount());
        if (store->IsSearching())
            shown += " searching";
        if (store->IsUpdating())
            shown += " updating";
        return shown;
    }
    // A search as the search box starts it, on a worker of the store's pool.
    void StartSearch(const char* text, int within)
    {
        store->StartSearch(text, within);
        Await([&] { return store->IsSearching(); });
    }
    // The user reads the listed message with this board id.
    void MarkRead(const char* id)
    {
        {
            auto lock = store->LockItems();
            CMessageItem* item = store->FindItem(id, CString());
            ASSERT_NE(item, nullptr) << id;
            item->m_read = 1;
        }
        store->SaveReadMarks();
    }
    static std::vector<int> Since(const std::vector<int>& codes, size_t from)
    {
        return std::vector<int>(codes.begin() + static_cast<std::ptrdiff_t>(from), codes.end());
    }
    CString CustoIdOf(const char* id)
    {
        auto lock = store->LockItems();
        CMessageItem* item = store->FindItem(id, CString());
        return item ? item->m_custoId : CString("<not listed>");
    }
};

// 104 and 106 hold "去" but not "公园": only a search within the results of
// "公园" leaves them out.
TEST_F(SearchThroughUpdates5460Test, TheListStaysTheSearchOverTheUpdatedBoard)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> listed;
        const char* search;
        const char* counts;
        bool update = false;
        // The current record's custo_id afterwards, when checked.
        const char* current = nullptr;
    } steps[] = {
        {"search", [&] { StartSearch("公园", 0); }, {"101", "102"}, "公园", "2/2"},
        {"read", [&] { MarkRead("101"); }, {"101", "102"}, "公园", "1/2"},
        {"newest",
         [&] {
             EditBoard([](std::vector<sim::Message>& b) {
                 b.insert(b.begin(), {MakeMessage("105", "野餐", "2006-06-05 10:00", "去公园野餐"),
                                      MakeMessage("104", "开会", "2006-06-04 10:00", "去开会")});
             });
             Update(0, 0);
         },
         {"101", "102", "105"}, "公园", "2/3", true},
        {"within", [&] { StartSearch("去", 1); }, {"101", "105"}, "去", "1/2"},
        // A read-all run without 104 numbers the board anew. The full list
        // it loads first, two long, lacks the current record; the search
        // does not.
        {"read all",
         [&] {
             SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, "2");
             store->SetCurrentCustoId(CustoIdOf("105"));
             ASSERT_EQ(store->GetCurrentCustoId(), CString("5"));
             EditBoard([](std::vector<sim::Message>& b) {
                 b.erase(b.begin() + 1);
                 b.insert(b.begin(), {MakeMessage("107", "看花", "2006-06-07 10:00", "去公园看花"),
                                      MakeMessage("106", "开会", "2006-06-06 10:00", "去开会吧")});
             });
             Update(841219, 1);
         },
         {"101", "105", "107"}, "去", "2/3", true, "4"},
        {"empty", [&] { StartSearch("", 0); }, {"106", "107"}, "", "2/2"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const size_t sent = Sent().size(), posted = Posted().size();
        step.act();
        EXPECT_EQ(Listed(), step.listed);
        EXPECT_EQ(store->GetLastSearch(), CString(step.search));
        EXPECT_EQ(Counts(), step.counts);
        if (step.current) {
            // The current record followed its message to its new number.
            EXPECT_EQ(store->GetCurrentCustoId(), CString(step.current));
            EXPECT_EQ(CustoIdOf("105"), CString(step.current));
        }
        if (step.update) {
            // The update's own events, and no more.
            EXPECT_EQ(Since(Sent(), sent), std::vector<int>{17});
            EXPECT_EQ(Since(Posted(), posted), (std::vector<int>{27, 21, 4}));
        }
    }
}

// A search and an update of the same store on two workers of its pool, each
// held at its event 17 while the other runs whole: either way the list ends
// as the searches say, over the updated board.
TEST_F(SearchThroughUpdates5460Test, ASearchAndAnUpdateInEitherOrder)
{
    struct Case {
        const char* what;
        bool searchInsideUpdate;
    } cases[] = {{"the search runs while the update waits", true}, {"the update runs while the search waits", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board({MakeMessage("103", "通知", "2006-06-03 10:00", "见"), MakeMessage("102", "聚会", "2006-06-02 10:00", "公园"),
               MakeMessage("101", "春游", "2006-06-01 10:00", "去公园")});
        StartSearch("", 0);
        Update(841219, 1);
        StartSearch("公园", 0);
        ASSERT_EQ(Listed(), (std::vector<std::string>{"101", "102"}));
        EditBoard([](std::vector<sim::Message>& b) {
            b.insert(b.begin(), {MakeMessage("105", "野餐", "2006-06-05 10:00", "去公园野餐"),
                                 MakeMessage("104", "开会", "2006-06-04 10:00", "去开会")});
        });
        bool ran = false;
        if (c.searchInsideUpdate) {
            window.OnceSent(WM_CLASS_EVENT, 17, [&] {
                ran = true;
                StartSearch("去", 1);
            });
            Update(0, 0);
        } else {
            window.OnceSent(WM_CLASS_EVENT, 17, [&] {
                ran = true;
                Update(0, 0);
            });
            StartSearch("去", 1);
        }
        EXPECT_TRUE(ran);
        EXPECT_EQ(Listed(), (std::vector<std::string>{"101", "105"}));
        EXPECT_EQ(store->GetLastSearch(), CString("去"));
        EXPECT_EQ(Counts(), "2/2");
    }
}

// The current record (the target of a reply or a page) names the same
// message after a read-all numbers the board anew, whether or not the list
// showed it: the read-all without 101 numbers 105..102 as 4..1, so a number
// kept as it was names the next older message.
TEST_F(SearchThroughUpdates5460Test, TheCurrentRecordFollowsItsMessageThroughAReadAll)
{
    // The number of the stored message with this site id; empty when none.
    auto stored = [&](const std::string& id) {
        auto lock = store->LockItems();
        for (const StoredMessage& m : Document())
            if (m.id == id)
                return m.custoId;
        return std::string();
    };
    struct Case {
        const char* what;
        const char* limit;   // the list's display limit
        const char* search;  // the search the list shows
        const char* current;
        const char* before;  // its number before the read-all
        bool listed;         // whether the list shows it then
        const char* after;   // its number after; empty when the site no longer has it
    } cases[] = {
        {"listed", "100", "", "103", "3", true, "2"},
        {"left out by a search", "100", "公园", "103", "3", false, "2"},
        {"beyond the display limit", "2", "", "103", "3", false, "2"},
        // Its old number names no message after the read-all, so the load
        // inside the update cannot look it up by that number.
        {"left out, its number gone from the board", "100", "开会", "105", "5", false, "4"},
        {"no longer on the site", "100", "", "101", "1", true, ""},
        {"no longer on the site, beyond the display limit", "2", "", "101", "1", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartSearch("", 0);
        SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, c.limit);
        Board({MakeMessage("105", "野餐", "2006-06-05 10:00", "去公园野餐"),
               MakeMessage("104", "开会", "2006-06-04 10:00", "去开会"),
               MakeMessage("103", "通知", "2006-06-03 10:00", "见"),
               MakeMessage("102", "聚会", "2006-06-02 10:00", "吃饭"),
               MakeMessage("101", "春游", "2006-06-01 10:00", "去公园")});
        Update(841219, 1);
        if (*c.search)
            StartSearch(c.search, 0);
        ASSERT_EQ(stored(c.current), c.before);
        store->SetCurrentCustoId(c.before);
        ASSERT_EQ(CustoIdOf(c.current) != CString("<not listed>"), c.listed);

        EditBoard([](std::vector<sim::Message>& b) { b.pop_back(); });
        Update(841219, 1);
        ASSERT_EQ(stored("102"), "1");
        EXPECT_EQ(store->GetCurrentCustoId(), CString(c.after));
        EXPECT_EQ(stored(c.current), c.after);
    }
}


// Read marks of messages the search shows and of those it leaves out both
// survive a read-all that numbers the board anew while the search is shown,
// and the list is the search again over the new board.
TEST_F(SearchThroughUpdates5460Test, ReadMarksSurviveAReadAllUnderASearch)
{
    auto marks = [&] {
        std::vector<std::string> out;
        auto lock = store->LockItems();
        for (const StoredMessage& m : Document())
            out.push_back(m.id + ":" + m.read);
        std::sort(out.begin(), out.end());
        return out;
    };
    Board({MakeMessage("104", "开会", "2006-06-04 10:00", "去开会"), MakeMessage("103", "通知", "2006-06-03 10:00", "见"),
           MakeMessage("102", "聚会", "2006-06-02 10:00", "公园"), MakeMessage("101", "春游", "2006-06-01 10:00", "去公园")});
    StartSearch("", 0);
    Update(841219, 1);
    MarkRead("103");
    StartSearch("公园", 0);
    StartSearch("去", 1);
    ASSERT_EQ(Listed(), (std::vector<std::string>{"101"}));
    MarkRead("101");
    EditBoard([](std::vector<sim::Message>& b) { b.pop_back(); });
    EditBoard([](std::vector<sim::Message>& b) {
        b.push_back(MakeMessage("100", "旧", "2006-05-01 10:00", "去公园"));
    });
    Update(841219, 1);
    EXPECT_EQ(marks(), (std::vector<std::string>{"100:0", "102:0", "103:1", "104:0"}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"100"}));
    EXPECT_EQ(store->GetLastSearch(), CString("去"));
    StartSearch("", 0);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"100", "102", "103", "104"}));
}

} // namespace
} // namespace tavrin::test
