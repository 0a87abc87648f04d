// The message board update against the simulated board.
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "core/model/ModelEvents.h"
#include "core/services/Config.h"
#include "core/services/XmlFile.h"
#include "providers/chinaren/MessageStoreChinaRen.h"
#include "providers/chinaren/site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tavrin::test {
namespace {

using sim::chinaren::BoardRow;

// Builds one simulated board row. The user name is derived from the id, and " 星期三" is appended to
// the time. For example, Row("13", "2005-05-31 09:00:00", "newest") gives user "用户13" and time
// "2005-05-31 09:00:00 星期三". FirstRunReadsAllThreeListings checks that the stored message keeps
// only "2005-05-31 09:00:00". kind defaults to 0.
BoardRow Row(const std::string& id, const std::string& time, const std::string& content, int kind = 0)
{
    BoardRow row;
    row.id = id;
    row.user = "用户" + id;
    row.time = time + " 星期三";
    row.content = content;
    row.kind = kind;
    return row;
}

// Runs every board test against class 301. The constructor first adds the class to the simulated
// site and to the seeded user's class list, then adds the local class and keeps its message store.
// Every helper below reads through that store.
class ChinaRenBoard : public ChinaRenTest {
protected:
    ChinaRenBoard()
    {
        // The site is edited before AddClass, so class 301 already exists on the simulated site
        // when the local class is created.
        SeedUser();
        site.Edit([](sim::chinaren::Data& d) {
            d.users[0].classIds = {"301"};
            d.AddClass("301").name = "一班";
        });
        schoolClass = AddClass("301");
        // The cast assumes a ChinaRen class hands out a CMessageStoreChinaRen. The helpers below
        // use its ChinaRen-specific item type.
        store = static_cast<CMessageStoreChinaRen*>(schoolClass->GetMessageStore());
    }

    // Replaces the whole board of class 301 and its page size. For example, six rows with perPage
    // 2 make three pages, which FailedRebuildKeepsEveryMessageAndItsReadMark relies on.
    void SetBoard(std::vector<BoardRow> rows, int perPage = 5)
    {
        site.Edit([&](sim::chinaren::Data& d) {
            d.FindClass("301")->board = std::move(rows);
            d.FindClass("301")->rowsPerPage = perPage;
        });
    }
    sim::chinaren::Class& Class(sim::chinaren::Data& d) { return *d.FindClass("301"); }
    // The update runs through window.RunOnWorker. Each test reads the store and the window's event
    // codes right after this returns.
    void Update(int count, int mode) { window.RunOnWorker([&] { store->Update(count, mode); }); }
    // Reads message.xml from disk rather than the in-memory document, so it shows only what the
    // store has saved.
    std::string Xml() { return TempDir::Read(dir.Path() / (ClassFolder("301") + "/message.xml")); }
    // The stored messages' ids in document order, with their custo_ids.
    std::vector<std::string> Items(const char* parent = nullptr)
    {
        // Lists each item as "id:custo_id" in document order, either under <message> or under
        // <message>/<parent> when parent is given. It returns an empty list as soon as any step of
        // the descent fails. A guest row has an empty id, so it shows as ":4".
        std::vector<std::string> out;
        CXmlCursor cursor(*store->GetXmlFile());
        store->GetXmlFile()->ResetPos(cursor.GetId());
        // Thanks to short-circuiting, the parent element is only looked for when one is given.
        // Then the first item below it is found.
        if (!cursor.FindChildElem("message") || (parent && !cursor.FindChildElem(parent)) || !cursor.FindChildElem("item"))
            return out;
        do {
            out.push_back(cursor.GetAttrib("id").Str() + ":" + cursor.GetAttrib("custo_id").Str());
        } while (store->GetXmlFile()->FindNextElem(TRUE, cursor.GetId()));
        return out;
    }
    // Finds an item under <message> by its custo_id. When none matches, a default item comes back,
    // whose fields compare as empty.
    CMessageItemChinaRen Stored(const char* custoId)
    {
        CMessageItemChinaRen item;
        CXmlCursor cursor(*store->GetXmlFile());
        store->GetXmlFile()->ResetPos(cursor.GetId());
        if (cursor.FindChildElem("message") && cursor.FindChildElemWithAttrib("item", "custo_id", custoId))
            CMessageItemChinaRen::ReadXml(&item, &cursor);
        return item;
    }
    // Reads a named child of <message>, such as "last" or "vote". A vote keeps its fields in an
    // inner <item>. When that inner item is absent, the empty item is returned, which is how
    // ClassVoteForms sees a removed vote.
    CMessageItemChinaRen Element(const char* name)
    {
        CMessageItemChinaRen item;
        CXmlCursor cursor(*store->GetXmlFile());
        store->GetXmlFile()->ResetPos(cursor.GetId());
        if (cursor.FindChildElem("message") && cursor.FindChildElem(name)) {
            if (std::string(name) == "vote" && !cursor.FindChildElem("item"))
                return item;
            CMessageItemChinaRen::ReadXml(&item, &cursor);
        }
        return item;
    }
    // Collects the query of every request whose path contains "class_leaveword", in request order.
    // The substring matches both class_leaveword.jsp and class_leaveword2.jsp, so current and
    // history pages land in one list.
    std::vector<std::string> Pages()
    {
        std::vector<std::string> out;
        for (const auto& request : sim.Log())
            if (request.path.find("class_leaveword") != std::string::npos)
                out.push_back(request.query);
        return out;
    }

    CSchoolClassChinaRen* schoolClass = nullptr;
    CMessageStoreChinaRen* store = nullptr;
};

TEST_F(ChinaRenBoard, FirstRunReadsAllThreeListings)
{
    // Quotes, an apostrophe and a backslash check that stored content keeps them verbatim. The
    // guest row also stores an empty id.
    BoardRow guest = Row("12", "2005-05-30 09:00:00", "guest's \"hello\" C:\\dir");
    guest.guest = true;
    guest.deletable = false;
    BoardRow flat = Row("11", "2005-05-29 09:00:00", "flat <b>text</b>");
    flat.flat = true;
    SetBoard({Row("13", "2005-05-31 09:00:00", "newest"), guest, flat, Row("7", "2004-01-02 10:00:00", "old", 1),
              Row("3", "2003-01-02 10:00:00", "oldest", 2)});
    Update(1, 0);
    // Custo ids count down from 5 for the newest row to 1 for the oldest, across all three
    // listings.
    EXPECT_EQ(Items(), (std::vector<std::string>{"13:5", ":4", "11:3", "7:2", "3:1"}));
    const CMessageItemChinaRen newest = Stored("5");
    EXPECT_EQ(newest.m_time, CString("2005-05-31 09:00:00"));
    EXPECT_EQ(newest.m_user, CString("用户13"));
    EXPECT_EQ(newest.m_content, CString("newest"));
    EXPECT_EQ(newest.m_title, CString("newest"));
    const CMessageItemChinaRen fromGuest = Stored("4");
    EXPECT_EQ(fromGuest.m_user, CString("用户12"));
    EXPECT_EQ(fromGuest.m_content, CString("guest's \"hello\" C:\\dir"));
    EXPECT_TRUE(fromGuest.m_id.IsEmpty());
    const CMessageItemChinaRen flatItem = Stored("3");
    EXPECT_EQ(flatItem.m_content, CString("flat <b>text</b>"));
    // The title is the content with its tags removed: "flat <b>text</b>" becomes "flat text".
    EXPECT_EQ(flatItem.m_title, CString("flat text"));
    const CMessageItemChinaRen last = Element("last");
    // "last" carries a custo_id one above the newest item's (6 against 5) and the newest item's
    // time.
    EXPECT_EQ(last.m_custoId, CString("6"));
    EXPECT_EQ(last.m_time, newest.m_time);
    EXPECT_EQ(store->GetNewMessageCount(), 5);
    EXPECT_EQ(store->GetItemCount(), 5);
    EXPECT_EQ(Pages(), (std::vector<std::string>{"classuuid=301&p=1", "classuuid=301&p=1&msgtype=1&type=3",
                                                 "classuuid=301&p=1&msgtype=1&type=4"}));
    EXPECT_EQ(window.Codes(WM_CLASS_EVENT, true), std::vector<int>{17});
    std::vector<int> posted;
    // Zero codes are dropped before the posted codes are compared.
    for (int code : window.Codes(WM_CLASS_EVENT, false))
        if (code != 0)
            posted.push_back(code);
    EXPECT_EQ(posted, (std::vector<int>{27, 21, 4}));
    // Written at the end.
    EXPECT_NE(Xml().find("custo_id=\"5\""), std::string::npos);
}

TEST_F(ChinaRenBoard, NewestRunStopsAtTheMark)
{
    // Ten rows, ids 20 down to 11, with three per page, so four pages.
    std::vector<BoardRow> rows;
    for (int i = 20; i >= 11; --i)
        rows.push_back(Row(std::to_string(i), "2005-05-" + std::to_string(i) + " 09:00:00", "m" + std::to_string(i)));
    SetBoard(rows, 3);
    Update(1, 0);
    ASSERT_EQ(Items().size(), 10u);
    // Inserting 22 and then 21 at the front gives 21, 22, 20, and the swap restores newest-first
    // order: 22, 21, 20. Page 1 then holds 22, 21 and the old mark 20.
    rows.insert(rows.begin(), Row("22", "2005-05-22 09:00:00", "m22"));
    rows.insert(rows.begin(), Row("21", "2005-05-21 09:00:00", "m21"));
    std::swap(rows[0], rows[1]);
    SetBoard(rows, 3);
    sim.ClearLog();
    Update(1, 0);
    // The mark stands on page 1: no further page, the vote still read.
    EXPECT_EQ(Pages(), std::vector<std::string>{"classuuid=301&p=1"});
    EXPECT_EQ(sim.Count("/class/class_index.jsp"), 1u);
    auto items = Items();
    ASSERT_EQ(items.size(), 12u);
    // New items continue the custo ids from 10: 21 gets 11 and 22 gets 12. "last" then moves to
    // 13.
    EXPECT_EQ(items[0], "22:12");
    EXPECT_EQ(items[1], "21:11");
    EXPECT_EQ(store->GetNewMessageCount(), 2);
    EXPECT_EQ(Element("last").m_custoId, CString("13"));
}

TEST_F(ChinaRenBoard, PageLimitAndClosingPages)
{
    // The current board closes on its first page; that page is not counted.
    SetBoard({Row("9", "2005-05-09 09:00:00", "a"), Row("8", "2005-05-08 09:00:00", "b", 1),
              Row("7", "2005-05-07 09:00:00", "c", 1), Row("6", "2005-05-06 09:00:00", "d", 1)},
             2);
    site.Edit([&](sim::chinaren::Data& d) { Class(d).closingText = true; });
    Update(1, 1);
    // With two rows per page, only the first page of the current listing and of the type=3 listing
    // is read, and type=4 is never requested. So row 6 on the second history page is not stored.
    EXPECT_EQ(Pages(), (std::vector<std::string>{"classuuid=301&p=1", "classuuid=301&p=1&msgtype=1&type=3"}));
    EXPECT_EQ(Items(), (std::vector<std::string>{"9:3", "8:2", "7:1"}));
}

TEST_F(ChinaRenBoard, RepeatingBoardEndsItsListing)
{
    // Five rows per page with two rows means page 2 answers page 1 again. That repetition is what
    // ends the current listing here.
    SetBoard({Row("9", "2005-05-09 09:00:00", "a"), Row("8", "2005-05-08 09:00:00", "b")}, 5);
    site.Edit([&](sim::chinaren::Data& d) { Class(d).closingText = false; });
    Update(1, 0);
    // Page 2 repeats page 1; the history listings answer no rows.
    EXPECT_EQ(Pages(), (std::vector<std::string>{"classuuid=301&p=1", "classuuid=301&p=2",
                                                 "classuuid=301&p=1&msgtype=1&type=3",
                                                 "classuuid=301&p=1&msgtype=1&type=4"}));
    EXPECT_EQ(Items(), (std::vector<std::string>{"9:2", "8:1"}));
}

TEST_F(ChinaRenBoard, PinnedRows)
{
    BoardRow p1 = Row("31", "2005-05-31 09:00:00", "pinned one");
    p1.pinned = true;
    BoardRow p2 = Row("30", "2005-05-10 09:00:00", "pinned two");
    p2.pinned = true;
    const std::vector<BoardRow> ordinary = {Row("20", "2005-05-20 09:00:00", "x"), Row("5", "2005-05-05 09:00:00", "y")};
    std::vector<BoardRow> rows = {p1, p2};
    rows.insert(rows.end(), ordinary.begin(), ordinary.end());
    SetBoard(rows);
    Update(1, 0);
    // Each pinned row is also stored at its place in time.
    EXPECT_EQ(Items(), (std::vector<std::string>{"31:4", "20:3", "30:2", "5:1"}));
    // Under "top" every pinned row has custo_id -1, and the order is the reverse of the board's:
    // p1, p2 on the board gives 30, 31.
    EXPECT_EQ(Items("top"), (std::vector<std::string>{"30:-1", "31:-1"}));

    // The same pinned rows in another order: "top" stays as it is.
    store->GetXmlFile()->Save();
    const std::string before = Xml();
    rows = {p2, p1};
    rows.insert(rows.end(), ordinary.begin(), ordinary.end());
    SetBoard(rows);
    Update(1, 0);
    EXPECT_EQ(Items("top"), (std::vector<std::string>{"30:-1", "31:-1"}));

    // One more pinned row: "top" is written again with all of them.
    BoardRow p3 = Row("32", "2005-05-15 09:00:00", "pinned three");
    p3.pinned = true;
    // The board order p1, p3, p2 comes back reversed in "top" as 30, 32, 31.
    rows = {p1, p3, p2};
    rows.insert(rows.end(), ordinary.begin(), ordinary.end());
    SetBoard(rows);
    Update(1, 0);
    EXPECT_EQ(Items("top"), (std::vector<std::string>{"30:-1", "32:-1", "31:-1"}));

    // No pinned row any more: mode 0 keeps "top", mode 1 empties it.
    SetBoard(ordinary);
    Update(1, 0);
    EXPECT_EQ(Items("top").size(), 3u);
    // Only the rebuild, mode 1 with count 3000, empties "top" once the board has no pinned rows.
    Update(3000, 1);
    EXPECT_TRUE(Items("top").empty());
}

// A board whose rows are all pinned answers every page with them: a page
// that brings nothing new ends its listing, pinned rows included, and each
// pinned row is kept once, however often the updates run.
TEST_F(ChinaRenBoard, ABoardOfPinnedRowsIsReadOnceAndEachRowKeptOnce)
{
    BoardRow p1 = Row("31", "2005-05-31 09:00:00", "pinned one");
    p1.pinned = true;
    BoardRow p2 = Row("30", "2005-05-10 09:00:00", "pinned two");
    p2.pinned = true;
    SetBoard({p1, p2});
    site.Edit([&](sim::chinaren::Data& d) { Class(d).closingText = false; });
    const std::vector<std::string> pages = {"classuuid=301&p=1", "classuuid=301&p=2",
                                            "classuuid=301&p=1&msgtype=1&type=3",
                                            "classuuid=301&p=1&msgtype=1&type=4"};
    struct Case {
        int count;
        int mode;
    } cases[] = {{1, 0}, {1, 0}, {3000, 1}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        sim.ClearLog();
        Update(c.count, c.mode);
        EXPECT_EQ(Pages(), pages);
        EXPECT_EQ(Items(), (std::vector<std::string>{"31:2", "30:1"}));
        EXPECT_EQ(ClassLog(schoolClass).back(), "[留言]更新完成.");
    }
}

TEST_F(ChinaRenBoard, PinnedRowBetweenTheMarkAndTheRowsIsTheOldestNewMessage)
{
    SetBoard({Row("20", "2005-05-20 09:00:00", "a"), Row("10", "2005-05-10 09:00:00", "b")});
    Update(1, 0);
    BoardRow pinned = Row("25", "2005-05-25 09:00:00", "p");
    pinned.pinned = true;
    // The pinned row 25 sits in time between the new row 30 and the old mark 20. It is counted as
    // new, so the new-message count is 2 and "last" moves to 5.
    SetBoard({pinned, Row("30", "2005-05-30 09:00:00", "c"), Row("20", "2005-05-20 09:00:00", "a"),
              Row("10", "2005-05-10 09:00:00", "b")});
    Update(1, 0);
    EXPECT_EQ(Items(), (std::vector<std::string>{"30:4", "25:3", "20:2", "10:1"}));
    EXPECT_EQ(store->GetNewMessageCount(), 2);
    EXPECT_EQ(Element("last").m_custoId, CString("5"));
}

TEST_F(ChinaRenBoard, FailedRebuildKeepsEveryMessageAndItsReadMark)
{
    std::vector<BoardRow> rows;
    for (int i = 16; i >= 11; --i)
        rows.push_back(Row(std::to_string(i), "2005-05-" + std::to_string(i) + " 09:00:00", "m" + std::to_string(i)));
    // Six rows at two per page give three pages. brokenBoardPage = 3 later makes the last of them
    // unreadable.
    SetBoard(rows, 2);
    Update(1, 0);
    ASSERT_EQ(Items().size(), 6u);
    {
        // Sets read="1" on message 12 in the in-memory document. Both rebuilds below must keep it.
        CXmlCursor cursor(*store->GetXmlFile());
        store->GetXmlFile()->ResetPos(cursor.GetId());
        ASSERT_TRUE(cursor.FindChildElem("message") && cursor.FindChildElemWithAttrib("item", "id", "12"));
        cursor.SetAttrib("read", "1");
    }
    site.Edit([&](sim::chinaren::Data& d) { Class(d).brokenBoardPage = 3; });
    // A rebuild that fails on page 3 still leaves all six messages, read mark included.
    Update(3000, 1);
    auto items = Items();
    ASSERT_EQ(items.size(), 6u);
    CXmlCursor cursor(*store->GetXmlFile());
    store->GetXmlFile()->ResetPos(cursor.GetId());
    ASSERT_TRUE(cursor.FindChildElem("message") && cursor.FindChildElemWithAttrib("item", "id", "12"));
    EXPECT_EQ(cursor.GetAttrib("read"), CString("1"));

    // A rebuild that reads the whole board keeps the read mark too.
    site.Edit([&](sim::chinaren::Data& d) { Class(d).brokenBoardPage = 0; });
    Update(3000, 1);
    ASSERT_EQ(Items().size(), 6u);
    CXmlCursor again(*store->GetXmlFile());
    store->GetXmlFile()->ResetPos(again.GetId());
    ASSERT_TRUE(again.FindChildElem("message") && again.FindChildElemWithAttrib("item", "id", "12"));
    EXPECT_EQ(again.GetAttrib("read"), CString("1"));
}

TEST_F(ChinaRenBoard, ContentIsCleaned)
{
    SetBoard({Row("9", "2005-05-09 09:00:00", "hi<ScRiPt>alert(1)</ScRiPt><img src=x onerror=alert(1) >there")});
    Update(1, 0);
    // The script element is removed whatever its case, and the onerror attribute is dropped from
    // the img tag.
    EXPECT_EQ(Stored("1").m_content, CString("hi<img src=x >there"));
}

// A notice's pictures are stored linked to their photos, and the message
// page keeps those links; a link a message writes itself never passes for
// one, on its own or inside a notice.
TEST_F(ChinaRenBoard, NoticePhotoLinksAreOursAlone)
{
    const std::string image = "http://img.chinaren.com/b/";
    const std::string album = "http://alumni.chinaren.com/album/classpic_index.jsp?classuuid=301&picid=";
    const std::string alt = " alt=\"点击查看原图\"";
    const std::string forged = "<a href=\"tavrin:点击查看编号[1]的照片\">";
    // Expected stored form of a notice picture: a tavrin: link naming the photo id, wrapping an
    // img whose source is images/ plus the file name, with alt text added.
    auto link = [&](const char* id, const std::string& file) {
        return "<a href=\"tavrin:点击查看编号[" + std::string(id) + "]的照片\"><img src=images/" + file + " border=0" +
               alt + "></a>";
    };
    struct Case {
        const char* name;
        std::string content;
        std::string stored;
    } cases[] = {
        {"a notice", "上传新图片<a href=" + album + "101 target=_blank><img src=" + image + "s_101.jpg border=0></a>",
         "上传新图片" + link("101", "s_101.jpg")},
        {"two pictures, two photos",
         "转贴新图片<a href=" + album + "7 target=_blank><img src=" + image + "x.jpg border=0></a> <a href=" + album +
             "8 target=_blank><img src=" + image + "y.jpg border=0></a>",
         "转贴新图片" + link("7", "x.jpg") + " " + link("8", "y.jpg")},
        {"a forged link", "看" + forged + "这里</a>", "看这里"},
        {"a forged link in capitals", "看<A HREF='tavrin:点击查看编号[1]的照片'>这里</A>", "看这里"},
        {"a forged link around a picture of the notice",
         "上传新图片<a href=" + album + "102 target=_blank><img src=" + image + "s_102.jpg border=0></a>" + forged +
             "<img src=images/s_102.jpg border=0></a>",
         "上传新图片" + link("102", "s_102.jpg") + link("102", "s_102.jpg")},
        {"a forged link split by a tag", "看<<a>a href=\"tavrin:点击查看编号[1]的照片\">这里</a>", "看这里"},
    };
    std::vector<BoardRow> rows;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Case i is dated the 30th minus i, so the first case is newest and gets the highest custo
        // id, std::size(cases) - i.
        const std::string day = std::to_string(30 - i);
        rows.push_back(Row(day, "2005-05-" + day + " 09:00:00", cases[i].content));
    }
    SetBoard(rows, 10);
    Update(1, 0);
    ASSERT_EQ(Items().size(), std::size(cases));
    SetConfig(CFG_STYLE_VIEW_MESSAGE_NUMBER, "1");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string custoId = std::to_string(std::size(cases) - i);
        const std::string stored = Stored(custoId.c_str()).m_content.Str();
        EXPECT_EQ(stored, cases[i].stored);
        // The page: the same links, as script text.
        const std::string page = store->RenderPage(custoId.c_str()).Str();
        // The rendered page carries markup as escaped script text, with "<" as \x3C and quotes as
        // \". Each of our links there must match one tavrin: link in the stored content.
        const std::string ours = "\\x3Ca href=\\\"tavrin:";
        size_t count = 0;
        // Searching from at + 1 keeps a match from being counted twice.
        for (size_t at = 0; (at = page.find(ours, at)) != std::string::npos; ++at)
            ++count;
        size_t expected = 0;
        for (size_t at = 0; (at = stored.find("<a href=\"tavrin:", at)) != std::string::npos; ++at)
            ++expected;
        EXPECT_EQ(count, expected);
        // The id [1] appears only in forged links, so it must never reach the page.
        EXPECT_EQ(page.find("tavrin:点击查看编号[1]的照片"), std::string::npos);
    }
}

// A board page that cannot be had ends the run with its failure, not as a
// finished update; the window still hears the end, and what was stored stays.
TEST_F(ChinaRenBoard, AFailedPageEndsTheRunAsAFailure)
{
    SetBoard({Row("9", "2005-05-09 09:00:00", "a"), Row("8", "2005-05-08 09:00:00", "b")}, 5);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* last;
    } cases[] = {
        {"none", [] {}, "[留言]更新完成."},
        {"the first page", [&] { sim.SetFault("", "/class/class_leaveword.jsp", sim::Fault::DropConnection()); },
         "[留言]网络错误, 更新失败."},
        {"a history page", [&] { sim.SetFault("", "/class/class_leaveword2.jsp", sim::Fault::DropConnection()); },
         "[留言]网络错误, 更新失败."},
        {"the sign-in", [&] { account.SetUserNameAndPassword("Tom", "wrong"); }, "[留言]登录失败, 更新失败."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cookie is cleared so each run signs in again, which the wrong-password case needs to
        // fail.
        account.SetCookie("");
        c.arrange();
        // Baselines taken before the run, so only this run's event codes and log lines are
        // checked.
        const size_t before = window.Codes(WM_CLASS_EVENT, false).size();
        const int lines = schoolClass->GetLogCount();
        Update(3000, 1);
        const std::vector<std::string> log = ClassLog(schoolClass);
        EXPECT_EQ(log.back(), c.last);
        // The finished line appears exactly once, and only in the case where nothing fails.
        EXPECT_EQ(std::count(log.begin() + lines, log.end(), std::string("[留言]更新完成.")),
                  std::string(c.last) == "[留言]更新完成." ? 1 : 0);
        std::vector<int> posted;
        const std::vector<int> codes = window.Codes(WM_CLASS_EVENT, false);
        for (size_t i = before; i < codes.size(); ++i)
            if (codes[i] != 0)
                posted.push_back(codes[i]);
        // Every case, failed or not, posts the same codes, and the two stored messages stay.
        EXPECT_EQ(posted, (std::vector<int>{27, 21, 4}));
        EXPECT_EQ(Items(), (std::vector<std::string>{"9:2", "8:1"}));
        sim.ClearFaults();
        // The right credentials are restored, so a failed sign-in does not carry into the next
        // case.
        account.SetUserNameAndPassword("Tom", "pw");
    }
}

TEST_F(ChinaRenBoard, ClassVoteForms)
{
    SetBoard({Row("9", "2005-05-09 09:00:00", "a")});
    site.Edit([&](sim::chinaren::Data& d) {
        Class(d).vote = sim::chinaren::VoteForm::Ballot;
        Class(d).voteCreator = "王老师";
        Class(d).voteReason = "定一下";
        Class(d).voteTitle = "春游还是秋游";
    });
    Update(1, 0);
    CMessageItemChinaRen vote = Element("vote");
    // A vote is stored with custo_id -10000, id -1 and time "-".
    EXPECT_EQ(vote.m_custoId, CString("-10000"));
    EXPECT_EQ(vote.m_id, CString("-1"));
    EXPECT_EQ(vote.m_time, CString("-"));
    EXPECT_EQ(vote.m_user, CString("王老师"));
    EXPECT_EQ(vote.m_title, CString("春游还是秋游"));
    EXPECT_EQ(vote.m_voteReason, CString("定一下"));
    // The stored form has no script, target=_blank links or 查看 text. Its form action becomes
    // tavrin:投票 and its button calls doSubmit().
    EXPECT_EQ(vote.m_content.Find("<script"), -1) << vote.m_content.Str();
    EXPECT_EQ(vote.m_content.Find("target=_blank"), -1);
    EXPECT_EQ(vote.m_content.Find("查看"), -1);
    EXPECT_NE(vote.m_content.Find("action=\"tavrin:投票\""), -1) << vote.m_content.Str();
    EXPECT_NE(vote.m_content.Find("<input class=txtbtn type=\"button\" value=\"投票\" onclick=\"doSubmit()\">"), -1);
    EXPECT_NE(vote.m_content.Find("<input type=radio name=voteitem value=1>"), -1);

    site.Edit([&](sim::chinaren::Data& d) { Class(d).vote = sim::chinaren::VoteForm::Shown; });
    Update(1, 0);
    vote = Element("vote");
    EXPECT_EQ(vote.m_title, CString("春游还是秋游"));
    EXPECT_EQ(vote.m_content.Find("class_vote.jsp"), -1);
    EXPECT_NE(vote.m_content.Find("<td width=200>比例</td>"), -1);

    // A class page that could not be read keeps the stored vote, in a
    // newest run and in a rebuild alike.
    const char kClassPage[] = "/class/class_index.jsp";
    struct Unread {
        const char* name;
        sim::Fault fault;
        int mode;
    } unread[] = {
        {"a dropped connection", sim::Fault::DropConnection(), 0},
        {"an error status", sim::Fault::WithStatus(404), 0},
        {"an empty answer", sim::Fault::Empty(), 0},
        {"a dropped connection in a rebuild", sim::Fault::DropConnection(), 1},
    };
    // The class page now has no vote. Because each case makes that page unreadable, the stored
    // vote must survive.
    site.Edit([&](sim::chinaren::Data& d) { Class(d).vote = sim::chinaren::VoteForm::None; });
    for (const Unread& u : unread) {
        SCOPED_TRACE(u.name);
        sim.SetFault(tavrin::chinaren::kClassHost, kClassPage, u.fault);
        const int lines = schoolClass->GetLogCount();
        // A rebuild is run with count 3000, as elsewhere in these tests.
        Update(u.mode == 1 ? 3000 : 1, u.mode);
        const std::vector<std::string> log = ClassLog(schoolClass);
        EXPECT_NE(std::find(log.begin() + lines, log.end(), "[留言]无法读取班级投票信息."), log.end());
        EXPECT_EQ(Element("vote").m_title, CString("春游还是秋游"));
        EXPECT_EQ(Element("vote").m_custoId, CString("-10000"));
        EXPECT_EQ(Items(), std::vector<std::string>{"9:1"});
        sim.ClearFaults();
    }
    // Reloading the items from the document counts the vote alongside the one message.
    store->LoadItems(FALSE);
    EXPECT_EQ(store->GetItemCount(), 2) << "the message and the vote";

    // A good page without a vote takes it away.
    Update(1, 0);
    EXPECT_TRUE(Element("vote").m_custoId.IsEmpty());
    EXPECT_EQ(Xml().find("<vote>"), std::string::npos);
}

} // namespace
} // namespace tavrin::test
