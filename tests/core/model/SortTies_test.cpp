// Records whose sort keys are equal stand in one order, whatever the order
// the file listed them in: the kind's initial order (newest first), then the
// site's id. So a reload of a file with records added in front and numbered
// anew moves none of the records it kept among themselves, in every kind,
// column and direction.
#include "tests/core/model/ModelTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tavrin::test;

namespace {

// One stored record: its own id and its children.
struct Record {
    std::string id;
    std::vector<std::pair<std::string, std::string>> children;
};

struct Kind {
    const char* root;
    const char* file;
    std::vector<int> columns;  // the columns with a key
    std::unique_ptr<CClassStore> (*make)();
    void (*reload)(CClassStore& store);
    // Record n of a class: few values per field, so every column has ties.
    Record (*record)(int n);
};

const char* const kPeople[] = {"王芳", "李明", "ann"};

std::string Day(int n) { return "2006-06-0" + std::to_string(1 + n % 3) + (n % 2 ? " 08:00" : " 09:30"); }
// Ids of different lengths, so they must compare as numbers; some alike in
// time so the id decides.
std::string Id(int n) { return std::to_string(n % 2 ? 7 + n : 95 + 3 * n); }

const Kind kKinds[] = {
    {"message", "message.xml", {1, 2, 3},
     [] { return std::unique_ptr<CClassStore>(new CMessageStore); },
     [](CClassStore& s) { static_cast<CMessageStore&>(s).LoadItems(TRUE); },
     [](int n) {
         return Record{Id(n), {{"title", n % 2 ? "同学会" : "hello"}, {"time", Day(n)}, {"user", kPeople[n % 3]}}};
     }},
    {"picture", "picture.xml", {1, 2, 3, 4, 5},
     [] { return std::unique_ptr<CClassStore>(new CPictureStore); },
     [](CClassStore& s) { static_cast<CPictureStore&>(s).LoadItems(TRUE); },
     [](int n) {
         return Record{Id(n),
                       {{"click", std::to_string(n % 3 == 0 ? 10 : 9)},
                        {"comment_num", std::to_string(n % 2)},
                        {"upload_time", Day(n)},
                        {"tile", n % 2 ? "湖边" : "lake"},
                        {"upload_user", kPeople[n % 3]}}};
     }},
    {"contact", "contact.xml", {1, 2, 3, 4, 5},
     [] { return std::unique_ptr<CClassStore>(new CContactStore); },
     [](CClassStore& s) { static_cast<CContactStore&>(s).LoadItems(TRUE); },
     [](int n) {
         // A member's id is a user name.
         return Record{"u" + std::to_string(n % 5) + std::to_string(n),
                       {{"real_name", kPeople[n % 3]},
                        {"user_name", n % 2 ? "same" : "other"},
                        {"membership", n % 2 ? "<b>会员</b>" : "会员"},
                        {"last_visit", Day(n)},
                        {"visit_time", std::to_string(n % 3 ? 12 : 3)}}};
     }},
    {"private", "private.xml", {1, 2, 3},
     [] { return std::unique_ptr<CClassStore>(new CPrivateStore); },
     [](CClassStore& s) { static_cast<CPrivateStore&>(s).LoadItems(TRUE); },
     [](int n) {
         return Record{Id(n), {{"title", n % 2 ? "纸条" : "note"}, {"time", Day(n)}, {"real_name", kPeople[n % 3]}}};
     }},
};

// The store's file: the records in this order, numbered from the top down.
std::string FileOf(const Kind& kind, const std::vector<Record>& records)
{
    std::string xml = std::string("<") + kind.root + ">\n";
    int custo = static_cast<int>(records.size());
    for (const Record& r : records) {
        xml += "\t<item custo_id=\"" + std::to_string(custo--) + "\" id=\"" + r.id + "\">\n";
        for (const auto& [name, value] : r.children) {
            std::string escaped;
            for (char c : value)
                escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
            xml += "\t\t<" + name + ">" + escaped + "</" + name + ">\n";
        }
        xml += "\t</item>\n";
    }
    return xml + "</" + kind.root + ">\n";
}

// The listed records' ids, in the list's order.
std::vector<std::string> Listed(CClassStore& store)
{
    std::vector<std::string> ids;
    auto lock = store.LockItems();
    for (int i = 0; i < store.GetItemCount(); ++i)
        ids.push_back(store.GetItem(i)->m_id.GetString());
    return ids;
}

std::vector<std::string> Only(const std::vector<std::string>& ids, const std::vector<std::string>& kept)
{
    std::vector<std::string> out;
    for (const std::string& id : ids)
        if (std::find(kept.begin(), kept.end(), id) != kept.end())
            out.push_back(id);
    return out;
}

} // namespace

TEST(SortTies, AReloadWithRecordsAddedInFrontAndNumberedAnewMovesNoKeptRecordAmongItsEquals)
{
    for (const Kind& kind : kKinds) {
        for (int column : kind.columns) {
            for (BOOL ascending : {TRUE, FALSE}) {
                SCOPED_TRACE(std::string(kind.root) + " column " + std::to_string(column) +
                             (ascending ? " ascending" : " descending"));
                std::vector<Record> kept;
                for (int n = 0; n < 12; ++n)
                    kept.push_back(kind.record(n));
                std::vector<std::string> keptIds;
                for (const Record& r : kept)
                    keptIds.push_back(r.id);

                TempDir dir;
                dir.Write(kind.file, FileOf(kind, kept));
                std::unique_ptr<CClassStore> store = kind.make();
                store->SetClassFolder(dir.Path().string().c_str());
                kind.reload(*store);
                store->SortItems(column, ascending);
                const std::vector<std::string> before = Listed(*store);
                ASSERT_EQ(before.size(), kept.size());

                // A sort done again moves nothing.
                store->SortItems(column, ascending);
                EXPECT_EQ(Listed(*store), before) << "sorted again";

                // An update put new records, alike in every key, in front,
                // and the site listed the kept ones the other way round.
                std::vector<Record> updated;
                for (int n = 12; n < 18; ++n)
                    updated.push_back(kind.record(n));
                updated.insert(updated.end(), kept.rbegin(), kept.rend());
                dir.Write(kind.file, FileOf(kind, updated));
                kind.reload(*store);
                const std::vector<std::string> after = Listed(*store);
                ASSERT_EQ(after.size(), updated.size());
                EXPECT_EQ(Only(after, keptIds), before);

                // The same records listed fresh from the updated file stand
                // as the reloaded ones do.
                std::unique_ptr<CClassStore> fresh = kind.make();
                fresh->SetClassFolder(dir.Path().string().c_str());
                fresh->SetSort(column, ascending);
                kind.reload(*fresh);
                EXPECT_EQ(Listed(*fresh), after) << "a fresh listing";
            }
        }
    }
}

// Among equal keys the newest stands first, and at equal times the higher
// id; sorted by time itself the ids follow the chosen direction.
TEST(SortTies, EqualKeysStandNewestFirstThenByTheSitesId)
{
    auto message = [](const char* id, const char* user, const char* time) {
        return Record{id, {{"title", "t"}, {"time", time}, {"user", user}}};
    };
    const std::vector<Record> records = {
        message("9", "ann", "2006-06-01 08:00"),  message("31", "bob", "2006-06-02 08:00"),
        message("100", "ann", "2006-06-01 08:00"), message("12", "ann", "2006-06-03 08:00"),
        message("", "ann", "2006-06-01 08:00"),   message("40", "bob", "2006-06-02 08:00"),
    };
    struct Case {
        int column;
        BOOL ascending;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        // A record the site gave no id orders after every number, as ids
        // that are not numbers do: first where the ids run newest first.
        {2, TRUE, {"12", "", "100", "9", "40", "31"}},
        {2, FALSE, {"40", "31", "12", "", "100", "9"}},
        {1, TRUE, {"12", "40", "31", "", "100", "9"}},
        {3, FALSE, {"12", "40", "31", "", "100", "9"}},
        {3, TRUE, {"9", "100", "", "31", "40", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + (c.ascending ? " ascending" : " descending"));
        for (bool reversed : {false, true}) {
            std::vector<Record> listed = records;
            if (reversed)
                std::reverse(listed.begin(), listed.end());
            TempDir dir;
            dir.Write("message.xml", FileOf(kKinds[0], listed));
            CMessageStore store;
            store.SetClassFolder(dir.Path().string().c_str());
            store.SetSort(c.column, c.ascending);
            store.LoadItems(TRUE);
            EXPECT_EQ(Listed(store), c.ids) << (reversed ? "file reversed" : "file as written");
        }
    }
}

// Records alike in every key of the sort, their ids equal in value or
// missing, still stand in one order: by the ids' text, then by what else the
// row shows (a photo's clicks and comments, a member's visits).
TEST(SortTies, RecordsAlikeButForACountOrTheirIdsTextStandInOneOrder)
{
    auto photo = [](const char* id, const char* clicks, const char* comments) {
        return Record{id,
                      {{"click", clicks}, {"comment_num", comments}, {"upload_time", "2006-06-01"}, {"tile", "湖边"},
                       {"upload_user", "ann"}}};
    };
    auto member = [](const char* id, const char* visits) {
        return Record{id,
                      {{"real_name", "王芳"}, {"user_name", "wf"}, {"last_visit", "2006-06-01"}, {"visit_time", visits}}};
    };
    // What tells the rows apart on the screen.
    auto photoRow = [](CStoreItem* item) {
        auto* p = static_cast<CPictureItem*>(item);
        return std::string(p->m_id.GetString()) + "/" + p->m_click.GetString() + "/" + p->m_commentNum.GetString();
    };
    auto memberRow = [](CStoreItem* item) {
        return std::string(item->m_id.GetString()) + "/" + static_cast<CContactItem*>(item)->m_visitTime.GetString();
    };
    struct Case {
        const char* what;
        const Kind& kind;
        std::vector<Record> records;
        std::string (*row)(CStoreItem*);
    };
    const Case cases[] = {
        {"photos alike but for their clicks", kKinds[1], {photo("7", "9", "0"), photo("7", "3", "0")}, photoRow},
        {"photos alike but for their comments", kKinds[1], {photo("", "1", "0"), photo("", "1", "2")}, photoRow},
        {"photos whose ids are one number", kKinds[1], {photo("7", "1", "0"), photo("007", "1", "0")}, photoRow},
        {"members alike but for their visits", kKinds[2], {member("wf", "3"), member("wf", "12")}, memberRow},
    };
    for (const Case& c : cases) {
        for (int column : c.kind.columns) {
            for (BOOL ascending : {TRUE, FALSE}) {
                SCOPED_TRACE(std::string(c.what) + ", column " + std::to_string(column) +
                             (ascending ? " ascending" : " descending"));
                std::vector<std::vector<std::string>> orders;
                for (bool reversed : {false, true}) {
                    std::vector<Record> listed = c.records;
                    if (reversed)
                        std::reverse(listed.begin(), listed.end());
                    TempDir dir;
                    dir.Write(c.kind.file, FileOf(c.kind, listed));
                    std::unique_ptr<CClassStore> store = c.kind.make();
                    store->SetClassFolder(dir.Path().string().c_str());
                    store->SetSort(column, ascending);
                    c.kind.reload(*store);
                    std::vector<std::string> rows;
                    auto lock = store->LockItems();
                    for (int i = 0; i < store->GetItemCount(); ++i)
                        rows.push_back(c.row(store->GetItem(i)));
                    orders.push_back(rows);
                }
                EXPECT_EQ(orders[0], orders[1]);
            }
        }
    }
}
