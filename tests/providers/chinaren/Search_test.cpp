// The message search over the stored board and the class vote, and a search
// the list shows kept through the updates that rebuild the list.
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "core/model/ModelEvents.h"
#include "core/services/Config.h"
#include "core/services/XmlCursor.h"
#include "providers/chinaren/MessageStoreChinaRen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace tavrin::test {
namespace {

class ChinaRenSearch : public ChinaRenTest {
protected:
    void Load(const std::string& items, bool vote = true)
    {
        // The pinned copy equals message 3 by time and user.
        std::string xml = "<message>\n\t<top>\n\t<item read=\"0\" custo_id=\"-1\" id=\"103\">\n\t\t<time>2005-05-13&nbsp;10:00:00"
              "</time>\n\t\t<user>u3</user>\n\t</item>\n\t</top>\n";
        if (vote)
            xml += "\t<vote>\n\t<item read=\"1\" custo_id=\"-10000\" id=\"-1\">\n\t\t<time>-</time>\n\t\t<user>t</user>"
                   "\n\t\t<title>春游</title>\n\t\t<content>去春游还是秋游</content>\n\t</item>\n\t</vote>\n";
        xml += items + "</message>\n";
        dir.Write(ClassFolder("301") + "/message.xml", xml);
        store = static_cast<CMessageStoreChinaRen*>(AddClass("301")->GetMessageStore());
    }
    std::vector<std::string> Search(const char* text)
    {
        window.RunOnWorker([&] { store->Search(text, 0); });
        std::vector<std::string> out;
        auto lock = store->LockItems();
        for (int i = 0; i < store->GetItemCount(); ++i)
            out.push_back(store->GetItem(i)->m_custoId.Str() + (store->GetItem(i)->m_pinned ? "*" : ""));
        return out;
    }
    std::vector<int> Events()
    {
        std::vector<int> codes;
        for (const auto& e : window.Events())
            if (e.message == WM_CLASS_EVENT && e.code != 0)
                codes.push_back(static_cast<int>(e.code));
        return codes;
    }

    CMessageStoreChinaRen* store = nullptr;
};

TEST_F(ChinaRenSearch, WordsTagsCaseAndPinned)
{
    Load(MessageXmlItem(5, "u5", "hello world") + MessageXmlItem(4, "u4", "&lt;img&nbsp;src=findme.gif&gt;") +
         MessageXmlItem(3, "u3", "Hello pinned") + MessageXmlItem(2, "u2", "a&amp;nbsp;b") + MessageXmlItem(1, "u1", "秋游"));
    struct Case {
        const char* text;
        std::vector<std::string> listed;
    } cases[] = {
        {"  world   nothing ", {"5"}},
        {"HELLO", {}},
        {"Hello hello", {"3*", "5"}},
        {"findme", {}},
        {"nbsp", {"2"}},
        {"秋游", {"-10000*", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Search(c.text), c.listed);
    }
    // An empty text brings the list back.
    EXPECT_EQ(Search("").size(), 6u);
    EXPECT_EQ(store->GetLastSearch(), CString());
}

TEST_F(ChinaRenSearch, EveryAnnouncedSearchEnds)
{
    Load(MessageXmlItem(1, "u1", "abc"));
    Search("abc");
    EXPECT_EQ(Events(), (std::vector<int>{17, 21}));
    // The same text again does nothing at all.
    Search(" abc ");
    EXPECT_EQ(Events(), (std::vector<int>{17, 21}));
}

TEST_F(ChinaRenSearch, NoItemsStillEndsAndFindsTheVote)
{
    Load("");
    EXPECT_EQ(Search("春游"), std::vector<std::string>{"-10000*"});
    EXPECT_EQ(Events(), (std::vector<int>{17, 21}));
}

// ---- a search kept through updates

sim::chinaren::BoardRow Row(const std::string& id, int day, const std::string& content)
{
    sim::chinaren::BoardRow row;
    row.id = id;
    row.user = "用户" + id;
    row.time = "2005-05-" + std::to_string(day) + " 09:00:00 星期三";
    row.content = content;
    return row;
}

class ChinaRenSearchThroughUpdates : public ChinaRenTest {
protected:
    ChinaRenSearchThroughUpdates()
    {
        SeedUser();
        site.Edit([](sim::chinaren::Data& d) {
            d.users[0].classIds = {"301"};
            d.AddClass("301").name = "一班";
        });
        schoolClass = AddClass("301");
        store = static_cast<CMessageStoreChinaRen*>(schoolClass->GetMessageStore());
    }

    // The board, newest first, and the class vote "去公园吗".
    void SetBoard(std::vector<sim::chinaren::BoardRow> rows)
    {
        site.Edit([&](sim::chinaren::Data& d) {
            sim::chinaren::Class& c = *d.FindClass("301");
            c.board = std::move(rows);
            c.vote = sim::chinaren::VoteForm::Shown;
            c.voteCreator = "班长";
            c.voteReason = "春天到了";
            c.voteTitle = "去公园吗";
        });
    }
    void EditBoard(const std::function<void(std::vector<sim::chinaren::BoardRow>&)>& edit)
    {
        site.Edit([&](sim::chinaren::Data& d) { edit(d.FindClass("301")->board); });
    }
    // An update and a search as the window starts them, on workers of the
    // store's pool.
    void Update(int count, int mode)
    {
        store->StartUpdate(count, mode);
        Await([&] { return store->IsUpdating(); });
    }
    void StartSearch(const char* text, int within)
    {
        store->StartSearch(text, within);
        Await([&] { return store->IsSearching(); });
    }
    // The ids listed now, sorted; the vote is "-1".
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
    // The user reads the listed message with this id.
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
    CString CustoIdOf(const char* id)
    {
        auto lock = store->LockItems();
        CMessageItem* item = store->FindItem(id, CString());
        return item ? item->m_custoId : CString("<not listed>");
    }
    // Class events other than log lines, sent or posted, from the index on.
    std::vector<int> Codes(bool sent, size_t from)
    {
        std::vector<int> codes;
        for (int code : window.Codes(WM_CLASS_EVENT, sent))
            if (code != 0)
                codes.push_back(code);
        return std::vector<int>(codes.begin() + static_cast<std::ptrdiff_t>(std::min(from, codes.size())),
                                codes.end());
    }

    CSchoolClassChinaRen* schoolClass = nullptr;
    CMessageStoreChinaRen* store = nullptr;
};

// 14 and 16 hold "去" but not "公园": only a search within the results of
// "公园" leaves them out. The vote holds both words.
TEST_F(ChinaRenSearchThroughUpdates, TheListStaysTheSearchOverTheUpdatedBoard)
{
    SetBoard({Row("13", 13, "明天见"), Row("12", 12, "聚会在公园"), Row("11", 11, "春游去公园")});
    Update(1, 0);
    ASSERT_EQ(Listed(), (std::vector<std::string>{"-1", "11", "12", "13"}));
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
        {"search", [&] { StartSearch("公园", 0); }, {"-1", "11", "12"}, "公园", "2/3"},
        {"read", [&] { MarkRead("11"); }, {"-1", "11", "12"}, "公园", "1/3"},
        {"newest",
         [&] {
             EditBoard([](std::vector<sim::chinaren::BoardRow>& b) {
                 b.insert(b.begin(), {Row("15", 15, "去公园野餐"), Row("14", 14, "去开会")});
             });
             Update(1, 0);
         },
         {"-1", "11", "12", "15"}, "公园", "2/4", true},
        {"within", [&] { StartSearch("去", 1); }, {"-1", "11", "15"}, "去", "1/3"},
        // A read-all run without 14 numbers the board anew. The full list
        // it loads first, two long, lacks the current record; the search
        // does not.
        {"read all",
         [&] {
             SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, "2");
             store->SetCurrentCustoId(CustoIdOf("15"));
             ASSERT_EQ(store->GetCurrentCustoId(), CString("5"));
             EditBoard([](std::vector<sim::chinaren::BoardRow>& b) {
                 b.erase(b.begin() + 1);
                 b.insert(b.begin(), {Row("17", 17, "去公园看花"), Row("16", 16, "去开会吧")});
             });
             Update(3000, 1);
         },
         {"-1", "11", "15", "17"}, "去", "2/4", true, "4"},
        {"empty", [&] { StartSearch("", 0); }, {"-1", "16", "17"}, "", "2/3"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const size_t sent = Codes(true, 0).size(), posted = Codes(false, 0).size();
        step.act();
        EXPECT_EQ(Listed(), step.listed);
        EXPECT_EQ(store->GetLastSearch(), CString(step.search));
        EXPECT_EQ(Counts(), step.counts);
        if (step.current) {
            // The current record followed its message to its new number.
            EXPECT_EQ(store->GetCurrentCustoId(), CString(step.current));
            EXPECT_EQ(CustoIdOf("15"), CString(step.current));
        }
        if (step.update) {
            // The update's own events, and no more.
            EXPECT_EQ(Codes(true, sent), std::vector<int>{17});
            EXPECT_EQ(Codes(false, posted), (std::vector<int>{27, 21, 4}));
        }
    }
}

// A search and an update of the same store on two workers of its pool, each
// held at its event 17 while the other runs whole: either way the list ends
// as the searches say, over the updated board.
TEST_F(ChinaRenSearchThroughUpdates, ASearchAndAnUpdateInEitherOrder)
{
    struct Case {
        const char* what;
        bool searchInsideUpdate;
    } cases[] = {{"the search runs while the update waits", true}, {"the update runs while the search waits", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBoard({Row("13", 13, "明天见"), Row("12", 12, "聚会在公园"), Row("11", 11, "春游去公园")});
        StartSearch("", 0);
        Update(3000, 1);
        StartSearch("公园", 0);
        ASSERT_EQ(Listed(), (std::vector<std::string>{"-1", "11", "12"}));
        EditBoard([](std::vector<sim::chinaren::BoardRow>& b) {
            b.insert(b.begin(), {Row("15", 15, "去公园野餐"), Row("14", 14, "去开会")});
        });
        bool ran = false;
        if (c.searchInsideUpdate) {
            window.OnceSent(WM_CLASS_EVENT, 17, [&] {
                ran = true;
                StartSearch("去", 1);
            });
            Update(1, 0);
        } else {
            window.OnceSent(WM_CLASS_EVENT, 17, [&] {
                ran = true;
                Update(1, 0);
            });
            StartSearch("去", 1);
        }
        EXPECT_TRUE(ran);
        EXPECT_EQ(Listed(), (std::vector<std::string>{"-1", "11", "15"}));
        EXPECT_EQ(store->GetLastSearch(), CString("去"));
        EXPECT_EQ(Counts(), "2/3");
    }
}

// The current record names the same message after a read-all numbers the
// board anew, also where the list does not show it: the read-all without 11
// numbers 15..12 as 4..1.
TEST_F(ChinaRenSearchThroughUpdates, TheCurrentRecordFollowsItsMessageThroughAReadAll)
{
    // The number of the stored message with this site id; empty when none.
    auto stored = [&](const std::string& id) {
        auto lock = store->LockItems();
        CXmlFile& xml = *store->GetXmlFile();
        CXmlCursor cursor(xml);
        xml.ResetPos(cursor.GetId());
        if (cursor.FindChildElem("message") && cursor.FindChildElem("item")) {
            do {
                if (cursor.GetAttrib("id").Str() == id)
                    return cursor.GetAttrib("custo_id").Str();
            } while (xml.FindNextElem(TRUE, cursor.GetId()));
        }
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
        {"left out by a search", "100", "公园", "13", "3", false, "2"},
        {"beyond the display limit", "2", "", "13", "3", false, "2"},
        {"no longer on the site, beyond the display limit", "2", "", "11", "1", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartSearch("", 0);
        SetConfig(CFG_MESSAGE_LIST_DISPALY_NUMBER, c.limit);
        SetBoard({Row("15", 15, "去公园野餐"), Row("14", 14, "去开会"), Row("13", 13, "明天见"),
                  Row("12", 12, "聚会"), Row("11", 11, "春游去公园")});
        Update(3000, 1);
        if (*c.search)
            StartSearch(c.search, 0);
        ASSERT_EQ(stored(c.current), c.before);
        store->SetCurrentCustoId(c.before);
        ASSERT_EQ(CustoIdOf(c.current) != CString("<not listed>"), c.listed);

        EditBoard([](std::vector<sim::chinaren::BoardRow>& b) { b.pop_back(); });
        Update(3000, 1);
        ASSERT_EQ(stored("12"), "1");
        EXPECT_EQ(store->GetCurrentCustoId(), CString(c.after));
        EXPECT_EQ(stored(c.current), c.after);
    }
}

} // namespace
} // namespace tavrin::test
