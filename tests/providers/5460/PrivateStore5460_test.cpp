#include "tests/providers/5460/PrivateStore5460Fixture.h"

#include "core/model/ModelEvents.h"
#include "core/services/XmlCursor.h"
#include "providers/5460/site.h"
#include "tests/sim/5460/Site5460.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <thread>

namespace tavrin::test {
namespace {

const char kList[] = "/gy5460/jsp/privacy/privacyDisplay.jsp";

class PrivateUpdateTest : public PrivateStore5460Test {};

// The members' notes of the class's note page are kept in page order; the
// user's own sent notes are left out.
TEST_F(PrivateUpdateTest, StoresTheClassNotesInPageOrder)
{
    SetNotes({MakeNote("503", "问候", "你好<br>吗", "甲", "11"),
              // The user's own note carries the provider's send mark.
              MakeNote("502", "发出", "x", "李四", "42", "11"),
              MakeNote("501", "再会", "y", "乙", "12"),
              MakeNote("500", "再见", "z", "乙", "12")});
    Update(1);

    auto doc = Document();
    ASSERT_EQ(doc.size(), 3u);
    EXPECT_EQ(doc[0].id, "503");
    EXPECT_EQ(doc[0].custoId, "3");
    EXPECT_EQ(doc[0].title, "问候");
    EXPECT_EQ(doc[0].content, "你好<br>吗");
    EXPECT_EQ(doc[0].userId, "11");
    EXPECT_EQ(doc[0].realName, "甲");
    EXPECT_EQ(doc[0].time, "2006-06-10 08:00");
    EXPECT_EQ(doc[0].replyStatus, "no");
    EXPECT_EQ(doc[0].read, "0");
    EXPECT_EQ(doc[1].id, "501");
    EXPECT_EQ(doc[1].realName, "乙");
    EXPECT_EQ(doc[1].custoId, "2");
    EXPECT_EQ(doc[2].id, "500");
    EXPECT_EQ(doc[2].custoId, "1");
    Stored last = Last();
    EXPECT_EQ(last.id, "503");
    EXPECT_EQ(last.custoId, "4");

    EXPECT_EQ(store->GetNewNoteCount(), 3);
    EXPECT_EQ(store->GetItemCount(), 3);
    EXPECT_TRUE(std::filesystem::exists(ClassFolder("301") + "/private.xml"));
    EXPECT_EQ(NoteLog(), (std::vector<std::string>{"[悄悄话]开始更新...", "[悄悄话]更新完成, 3条新信息."}));
    EXPECT_EQ(Codes(true), (std::vector<int>{20}));
    EXPECT_EQ(Codes(false), (std::vector<int>{25, 24, 2}));
    EXPECT_FALSE(store->IsUpdating());
}

TEST_F(PrivateUpdateTest, NewestModeStopsAtTheLastStoredNote)
{
    SetNotes({MakeNote("500", "a", "a", "甲", "11"), MakeNote("499", "b", "b", "乙", "12")});
    Update(1);
    SetNotes({MakeNote("502", "c", "c", "甲", "11"), MakeNote("501", "d", "d", "乙", "12"),
              MakeNote("500", "a", "a", "甲", "11"), MakeNote("499", "b", "b", "乙", "12")});
    Update(1);

    auto doc = Document();
    ASSERT_EQ(doc.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{doc[0].id, doc[1].id, doc[2].id, doc[3].id}),
              (std::vector<std::string>{"502", "501", "500", "499"}));
    EXPECT_EQ((std::vector<std::string>{doc[0].custoId, doc[1].custoId, doc[2].custoId, doc[3].custoId}),
              (std::vector<std::string>{"4", "3", "2", "1"}));
    EXPECT_EQ(Last().id, "502");
    EXPECT_EQ(Last().custoId, "5");
    EXPECT_EQ(store->GetNewNoteCount(), 2);
}

TEST_F(PrivateUpdateTest, NoteIdsCompareAsNumbers)
{
    SetNotes({MakeNote("99", "a", "a", "甲", "11")});
    Update(1);
    SetNotes({MakeNote("100", "b", "b", "甲", "11"), MakeNote("99", "a", "a", "甲", "11")});
    Update(1);

    auto doc = Document();
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc[0].id, "100");
    EXPECT_EQ(Last().id, "100");
}

TEST_F(PrivateUpdateTest, NothingNewLeavesTheDocumentAlone)
{
    SetNotes({MakeNote("7", "a", "a", "甲", "11")});
    Update(1);
    const auto before = std::filesystem::last_write_time(ClassFolder("301") + "/private.xml");
    Update(1);
    EXPECT_EQ(Document().size(), 1u);
    EXPECT_EQ(store->GetNewNoteCount(), 0);
    EXPECT_EQ(NoteLog().back(), "[悄悄话]更新完成, 0条新信息.");
    EXPECT_EQ(std::filesystem::last_write_time(ClassFolder("301") + "/private.xml"), before);
}

TEST_F(PrivateUpdateTest, AllModeReplacesTheStoredNotes)
{
    SetNotes({MakeNote("500", "a", "a", "甲", "11"), MakeNote("499", "b", "b", "乙", "12")});
    Update(1);
    SetNotes({MakeNote("501", "c", "c", "乙", "12")});
    Update(0);

    auto doc = Document();
    ASSERT_EQ(doc.size(), 1u);
    EXPECT_EQ(doc[0].id, "501");
    EXPECT_EQ(doc[0].custoId, "1");
    EXPECT_EQ(Last().custoId, "2");
    EXPECT_EQ(store->GetItemCount(), 1);
    // On disk too.
    store->LoadItems(TRUE);
    EXPECT_EQ(store->GetItemCount(), 1);
}

TEST_F(PrivateUpdateTest, AFailedAllModeRunKeepsTheNotes)
{
    SetNotes({MakeNote("500", "a", "a", "甲", "11"), MakeNote("499", "b", "b", "乙", "12")});
    Update(1);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* line;
        const char* end;
    } cases[] = {
        {"sign-in refused",
         [&] {
             account.SetCookie("");
             account.SetUserNameAndPassword("li", "wrong");
         },
         "[悄悄话]登录失败, 无法更新.", "[悄悄话]登录失败, 更新失败."},
        {"dropped connection", [&] { sim.SetFault("", kList, sim::Fault::DropConnection()); }, nullptr,
         "[悄悄话]网络错误, 更新失败."},
        {"empty page", [&] { sim.SetFault("", kList, sim::Fault::Empty()); }, nullptr,
         "[悄悄话]读取网页错误, 更新失败."},
        // Still signed out after one new sign-in: the list never came.
        {"signed out", [&] { sim.SetFault("", kList, sim::Fault::ExpiredSession()); }, nullptr,
         "[悄悄话]网络错误, 更新失败."},
        // A page that is not the list is not taken for an empty list, nor
        // told as read.
        {"no note block",
         [&] { sim.Route(tavrin::p5460::kWebHost1, kList, [](const sim::Request&, sim::Response& r) {
             r.Html("<html><body>系统维护中</body></html>");
         }); },
         nullptr, "[悄悄话]读取网页错误, 更新失败."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        Update(0);
        if (c.line) {
            auto log = NoteLog();
            EXPECT_NE(std::find(log.begin(), log.end(), c.line), log.end());
        }
        EXPECT_EQ(NoteLog().back(), c.end);
        EXPECT_EQ(Document().size(), 2u);
        EXPECT_EQ(store->GetItemCount(), 2);
        store->LoadItems(TRUE);
        EXPECT_EQ(store->GetItemCount(), 2);
        sim.ClearFaults();
        account.SetUserNameAndPassword("li", "pw");
    }
}

TEST_F(PrivateUpdateTest, OddBlocks)
{
    auto block = [](const std::string& id, const std::string& title) {
        return "<td width=\"320\" nowrap>主题：" + title +
               "<br>body</td><td><a href=\"s.jsp?ReceiverID=11&ReceiverName=甲&classID=301\">回复</a></td>"
               "<td  align=\"center\" nowrap>t</td><td><input type=\"checkbox\" name=\"isDelete\" value=\"" +
               id + "\"></td>";
    };
    sim.Edit([&](sim::Scenario& s) {
        auto& c = s.Class("301");
        c.rawNotes = true;
        // A note without a number is left out, and the reading goes on; a
        // block whose fields match twice gives its first note only.
        c.rawNoteBlocks = block("", "无编号") + block("9", "第一") +
                          "<td width=\"320\" nowrap>主题：双一<br>b</td><td><a href=\"s.jsp?ReceiverID=11&"
                          "ReceiverName=甲&classID=301\">回复</a></td><td  align=\"center\" nowrap>t</td>"
                          "<td><input type=\"hidden\" value=\"6\"></td>" +
                          block("4", "双二") + "\r\n" + block("5", "末尾");
    });
    Update(1);
    auto doc = Document();
    std::vector<std::string> titles;
    for (const Stored& s : doc)
        titles.push_back(s.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"第一", "双一", "末尾"}));
}

// Only notes whose sender is in the class's member list are kept. A list
// that holds nobody (the default contact update reads only the visits) is
// read in the same update before the notes are judged, and one that misses a
// sender is read once more, so that no member's note waits for a contact
// update. A dropped note is not stored and does not become the mark.
TEST_F(PrivateUpdateTest, NotesAreKeptOnlyForMembers)
{
    const char kMembers[] = "/gy5460/jsp/person/person.jsp";
    auto listMembers = [&](std::vector<std::pair<const char*, const char*>> members) {
        sim.Edit([&](sim::Scenario& sc) {
            auto& list = sc.Class("301").members;
            list.clear();
            for (auto [name, id] : members) {
                sim::Member m;
                m.realName = name;
                m.id = id;
                list.push_back(m);
            }
        });
    };
    auto readContacts = [&] {
        RunOnWorker([&] {
            CStringArray ids;
            Contacts(schoolClass)->Update(ids, 0);
        });
    };
    const std::vector<sim::Note> notes = {MakeNote("504", "陌生", "x", "路人", "99"),
                                          // The name left out: the member list gives it.
                                          MakeNote("503", "问候", "a", "", "11"),
                                          MakeNote("502", "再见", "b", "乙", "12")};
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<sim::Note> notes;
        std::vector<std::string> stored;
        size_t memberReads;
        const char* end;
    } cases[] = {
        {"members only, the list read", [] {}, {notes[1], notes[2]}, {"503", "502"}, 0,
         "[悄悄话]更新完成, 2条新信息."},
        // The stranger's note makes the update read the list once more. The
        // notes an earlier case stored are not new again.
        {"a stranger first, the list read", [] {}, notes, {"503", "502"}, 1, "[悄悄话]更新完成, 0条新信息."},
        {"no member list",
         [&] {
             std::filesystem::remove(ClassFolder("301") + "/contact.xml");
             Contacts(schoolClass)->LoadItems(TRUE);
         },
         notes, {"503", "502"}, 1, "[悄悄话]更新完成, 0条新信息."},
        {"a list without 乙",
         [&] {
             listMembers({{"甲", "11"}});
             readContacts();
             listMembers({{"甲", "11"}, {"乙", "12"}});
         },
         notes, {"503", "502"}, 1, "[悄悄话]更新完成, 0条新信息."},
        // A list that cannot be read decides nothing: the notes stored
        // stay as they are, for the next update.
        {"no list and its page broken",
         [&] {
             std::filesystem::remove(ClassFolder("301") + "/contact.xml");
             Contacts(schoolClass)->LoadItems(TRUE);
             sim.SetFault("", kMembers, sim::Fault::WithStatus(404));
         },
         {MakeNote("600", "新", "c", "甲", "11")}, {"503", "502"}, 1, "[悄悄话]无法读取班级成员名单, 更新失败."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        SetNotes(c.notes);
        sim.ClearLog();
        Mark();
        Update(0);
        std::vector<std::string> ids;
        for (const Stored& n : Document())
            ids.push_back(n.id);
        EXPECT_EQ(ids, c.stored);
        EXPECT_EQ(sim.Count(kMembers), c.memberReads);
        EXPECT_EQ(NoteLog().back(), c.end);
        EXPECT_EQ(Last().id, "503") << "the stranger's note is no mark";
        EXPECT_EQ(Document()[0].realName, "甲");
        sim.ClearFaults();
    }

    // Newest notes: a stranger's note above the mark is judged again and
    // left out again; the mark moves to the newest member's note.
    SetNotes({MakeNote("505", "又来", "d", "甲", "11"), notes[0], notes[1], notes[2]});
    Update(0);
    ASSERT_EQ(Last().id, "505");
    SetNotes({MakeNote("507", "陌生", "f", "路人", "99"), MakeNote("506", "再来", "e", "乙", "12"),
              MakeNote("505", "又来", "d", "甲", "11"), notes[0], notes[1], notes[2]});
    Update(1);
    std::vector<std::string> ids;
    for (const Stored& n : Document())
        ids.push_back(n.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"506", "505", "503", "502"}));
    EXPECT_EQ(Last().id, "506");
    EXPECT_EQ(store->GetNewNoteCount(), 1);
}

// "custo_id:id:read" of the contact document's members, top down.
std::vector<std::string> ContactMarks(CContactStore& contacts)
{
    std::vector<std::string> out;
    CXmlFile& xml = *contacts.GetXmlFile();
    CXmlCursor cursor(xml);
    xml.ResetPos(cursor.GetId());
    if (!cursor.FindChildElem("contact") || !cursor.FindChildElem("item"))
        return out;
    do
        out.push_back(
            (cursor.GetAttrib("custo_id") + ":" + cursor.GetAttrib("id") + ":" + cursor.GetAttrib("read")).Str());
    while (xml.FindNextElem(TRUE, cursor.GetId()));
    return out;
}

// A stranger's note stays above the stop mark and comes back at every
// update: the member list is read for it once, not at every update, and the
// marks the user put on contacts stay. A note without a sender id is nobody's
// and reads nothing; a newer note of the same stranger reads once more.
TEST_F(PrivateUpdateTest, AStrangersNoteReadsTheMemberListOnce)
{
    const char kMembers[] = "/gy5460/jsp/person/person.jsp";
    CContactStore5460& contacts = *Contacts(schoolClass);
    {
        CXmlFile& xml = *contacts.GetXmlFile();
        CXmlCursor cursor(xml);
        xml.ResetPos(cursor.GetId());
        ASSERT_TRUE(cursor.FindChildElem("contact") && cursor.FindChildElemWithAttrib("item", "id", "11"));
        cursor.SetAttrib("read", "1");
        contacts.LoadItems(FALSE);
    }
    const std::vector<std::string> marks = ContactMarks(contacts);
    ASSERT_EQ(marks, (std::vector<std::string>{"2:12:0", "1:11:1"}));

    const sim::Note member = MakeNote("503", "问候", "a", "甲", "11");
    const sim::Note stranger = MakeNote("504", "陌生", "x", "路人", "99");
    const sim::Note nobody = MakeNote("505", "无名", "y", "某人", "");
    struct Case {
        const char* name;
        std::vector<sim::Note> notes;
        size_t memberReads;
    } cases[] = {
        {"a stranger above a member", {stranger, member}, 1},
        {"no sender id above them", {nobody, stranger, member}, 0},
        {"the stranger's newer note", {MakeNote("506", "又来", "z", "路人", "99"), nobody, stranger, member}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetNotes(c.notes);
        sim.ClearLog();
        for (int update = 0; update < 3; ++update)
            Update(1);
        EXPECT_EQ(sim.Count(kMembers), c.memberReads);
        ASSERT_EQ(Document().size(), 1u);
        EXPECT_EQ(Document()[0].id, "503");
        EXPECT_EQ(Last().id, "503");
        EXPECT_EQ(ContactMarks(contacts), marks);
        EXPECT_FALSE(contacts.IsBusy());
    }
}

// A member pass keeps the read marks and custo_ids of the members it had;
// a newcomer is numbered above every number held before the pass, those of
// members who left included, and a member who left is gone.
TEST_F(PrivateUpdateTest, TheMemberPassKeepsTheMarksOfKnownMembers)
{
    CContactStore5460& contacts = *Contacts(schoolClass);
    {
        CXmlFile& xml = *contacts.GetXmlFile();
        CXmlCursor cursor(xml);
        xml.ResetPos(cursor.GetId());
        ASSERT_TRUE(cursor.FindChildElem("contact") && cursor.FindChildElemWithAttrib("item", "id", "12"));
        cursor.SetAttrib("read", "1");
    }
    // The member at one end of the page leaves as another joins at its end;
    // then the member pass runs.
    auto leaveAndJoin = [&](bool firstLeaves, const char* name, const char* id) {
        sim.Edit([&](sim::Scenario& s) {
            auto& members = s.Class("301").members;
            members.erase(firstLeaves ? members.begin() : members.end() - 1);
            sim::Member m;
            m.realName = name;
            m.id = id;
            members.push_back(m);
        });
        RunOnWorker([&] {
            CStringArray ids;
            contacts.Update(ids, 0);
        });
    };
    leaveAndJoin(true, "丙", "13"); // 甲 left
    EXPECT_EQ(ContactMarks(contacts), (std::vector<std::string>{"3:13:0", "2:12:1"}));
    EXPECT_EQ(contacts.GetItemCount(), 2);

    // The member with the highest number leaves as another joins: the
    // newcomer does not take the number the user's current contact had.
    contacts.SetCurrentCustoId("3");
    leaveAndJoin(false, "丁", "14"); // 丙 left
    EXPECT_EQ(ContactMarks(contacts), (std::vector<std::string>{"4:14:0", "2:12:1"}));
    CClassStore::ItemsLock lock = contacts.LockItems();
    EXPECT_EQ(contacts.FindItem(CString(), contacts.GetCurrentCustoId()), nullptr);
}

// A note whose sender the list does not know yet, while a contact update
// reads the list: the note update waits for that update, looks the sender up
// again and reads no list of its own.
TEST_F(PrivateUpdateTest, ANoteUpdateWaitsForARunningContactUpdate)
{
    const char kMembers[] = "/gy5460/jsp/person/person.jsp";
    sim.Edit([](sim::Scenario& s) {
        sim::Member m;
        m.realName = "丙";
        m.id = "13";
        s.Class("301").members.push_back(m);
    });
    SetNotes({MakeNote("503", "你好", "a", "", "13")});
    auto gate = std::make_shared<sim::Gate>();
    sim.SetFault("", kMembers, sim::Fault::StallAt(gate).Times(1));
    sim.ClearLog();
    CContactStore5460& contacts = *Contacts(schoolClass);
    CStringArray ids;
    contacts.StartUpdate(ids, 0);
    ASSERT_TRUE(gate->WaitArrivals(1));
    store->StartUpdate(1);
    // The note update reads its page and meets the contact update's claim.
    const auto pump = [&](std::chrono::milliseconds span) {
        const auto until = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < until) {
            window.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // Each wait is bounded: a run that never ends fails here.
    const auto within = [&](const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < limit)
            pump(std::chrono::milliseconds(5));
        return done();
    };
    ASSERT_TRUE(within([&] { return sim.Count(kList) >= 1; }));
    pump(std::chrono::milliseconds(300));
    EXPECT_TRUE(store->IsUpdating());
    gate->Open();
    ASSERT_TRUE(within([&] { return !store->IsUpdating() && !contacts.IsBusy(); }));
    window.Pump();

    EXPECT_EQ(sim.Count(kMembers), 1u);
    ASSERT_EQ(Document().size(), 1u);
    EXPECT_EQ(Document()[0].id, "503");
    EXPECT_EQ(Document()[0].realName, "丙");
    EXPECT_EQ(NoteLog().back(), "[悄悄话]更新完成, 1条新信息.");
}

// What the user did to the notes (read marks, answers) against a read-all
// of the notes, which writes every note the page lists anew.
class PrivateReadAllTest : public PrivateStore5460Test {
protected:
    const sim::Note n504 = MakeNote("504", "四", "d", "乙", "12");
    const sim::Note n503 = MakeNote("503", "一", "a", "甲", "11");
    const sim::Note n502 = MakeNote("502", "二", "b", "乙", "12");
    const sim::Note n501 = MakeNote("501", "三", "c", "甲", "11");

    // Serves the window until done.
    void Await(const std::function<bool()>& done)
    {
        while (!done()) {
            window.Pump();
            std::this_thread::yield();
        }
        window.Pump();
    }
    // Stores 503, 502 and 501 afresh.
    void StoreAfresh()
    {
        {
            CClassStore::ItemsLock lock = store->LockItems();
            store->GetXmlFile()->Clear();
            store->LoadItems(FALSE);
        }
        std::filesystem::remove(ClassFolder("301") + "/private.xml");
        SetNotes({n503, n502, n501});
        Update(0);
    }
    // Stores 503, 502 and 501 afresh; the user reads 502 and answers 501.
    void StoreAndUse()
    {
        StoreAfresh();
        MarkRead("502");
        StartAnswer("501");
        Await([&] { return !store->IsReplying(); });
        Mark();
    }
    // As the main frame marks: the record first, the document after.
    void SetRead(const char* id)
    {
        CClassStore::ItemsLock lock = store->LockItems();
        CPrivateItem* item = store->FindItem(id, "");
        ASSERT_NE(item, nullptr) << id;
        item->m_read = 1;
    }
    void MarkRead(const char* id)
    {
        SetRead(id);
        store->SaveReadMarks();
    }
    // As the compose view answers the note.
    void StartAnswer(const char* id)
    {
        CClassStore::ItemsLock lock = store->LockItems();
        CPrivateItem* item = store->FindItem(id, "");
        ASSERT_NE(item, nullptr) << id;
        store->SetReplyRecord(store->KeyOf(*item));
        store->StartReply("回", "好的", item->m_realName, item->m_userName, item->m_userId, atoi(item->m_custoId));
    }
    // "id:read:reply_status" of the notes of private.xml on disk, top down.
    std::vector<std::string> OnDisk()
    {
        CXmlFile xml;
        CXmlCursor cursor(xml);
        std::vector<std::string> out;
        if (!cursor.Load((ClassFolder("301") + "/private.xml").c_str(), FALSE))
            return out;
        xml.ResetPos(cursor.GetId());
        if (!cursor.FindChildElem("private") || !cursor.FindChildElem("item"))
            return out;
        do
            out.push_back((cursor.GetAttrib("id") + ":" + cursor.GetAttrib("read") + ":" +
                           cursor.GetChildData("reply_status")).Str());
        while (xml.FindNextElem(TRUE, cursor.GetId()));
        return out;
    }
    // The same of the list, in the order of the file.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> out;
        CClassStore::ItemsLock lock = store->LockItems();
        for (int i = 0; i < store->GetItemCount(); ++i) {
            const CPrivateItem* item = store->GetItem(i);
            out.push_back(item->m_custoId.Str() + "|" + item->m_id.Str() + ":" + std::to_string(item->m_read) + ":" +
                          item->m_replyStatus.Str());
        }
        std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a) > std::stoi(b);
        });
        for (std::string& row : out)
            row.erase(0, row.find('|') + 1);
        return out;
    }
};

// A read-all keeps the read marks and answers of the notes the site still
// lists (matched by their number), drops those it no longer lists, and
// counts only notes the store did not hold; one that fails keeps all.
TEST_F(PrivateReadAllTest, KeepsWhatTheUserDidToTheNotesStillListed)
{
    const std::vector<std::string> used = {"503:0:no", "502:1:no", "501:0:yes"};
    sim::Note bare = MakeNote("", "无号", "e", "乙", "12");
    auto zeros = [](sim::Note note) {
        note.id = "0" + note.id;
        return note;
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<sim::Note> notes;
        std::vector<std::string> after;
        int fresh;
        const char* end;
        const char* last;
    } cases[] = {
        {"the same notes", [] {}, {n503, n502, n501}, used, 0, "[悄悄话]更新完成, 0条新信息.", "503"},
        {"a new note", [] {}, {n504, n503, n502, n501}, {"504:0:no", "503:0:no", "502:1:no", "501:0:yes"}, 1,
         "[悄悄话]更新完成, 1条新信息.", "504"},
        {"the read note no longer listed", [] {}, {n503, n501}, {"503:0:no", "501:0:yes"}, 0,
         "[悄悄话]更新完成, 0条新信息.", "503"},
        {"the answered note no longer listed", [] {}, {n503, n502}, {"503:0:no", "502:1:no"}, 0,
         "[悄悄话]更新完成, 0条新信息.", "503"},
        // Neither a note of the page nor one stored without a number is
        // told from another: the stored one goes, the page's is not taken.
        {"notes without a number",
         [&] {
             CClassStore::ItemsLock lock = store->LockItems();
             CXmlCursor cursor(*store->GetXmlFile());
             store->GetXmlFile()->ResetPos(cursor.GetId());
             ASSERT_TRUE(cursor.FindChildElem("private") && cursor.InsertChildElemBefore("item", "item") &&
                         cursor.FindChildElem("item"));
             CPrivateItem5460 old;
             old.m_custoId = "9";
             old.m_read = 1;
             old.m_replyStatus = "yes";
             old.m_title = "旧";
             CPrivateItem5460::WriteXml(&old, &cursor);
             store->LoadItems(FALSE);
         },
         {n503, bare, n502, n501}, used, 0, "[悄悄话]更新完成, 0条新信息.", "503"},
        {"numbers written with leading zeros", [] {}, {zeros(n503), zeros(n502), zeros(n501)},
         {"0503:0:no", "0502:1:no", "0501:0:yes"}, 0, "[悄悄话]更新完成, 0条新信息.", "0503"},
        {"an error status", [&] { sim.SetFault("", kList, sim::Fault::WithStatus(500)); }, {n504, n503}, used, 0,
         "[悄悄话]网络错误, 更新失败.", "503"},
        {"sign-in refused",
         [&] {
             account.SetCookie("");
             account.SetUserNameAndPassword("li", "wrong");
         },
         {n504, n503}, used, 0, "[悄悄话]登录失败, 更新失败.", "503"},
        {"an empty page", [&] { sim.SetFault("", kList, sim::Fault::Empty()); }, {n504, n503}, used, 0,
         "[悄悄话]读取网页错误, 更新失败.", "503"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAndUse();
        ASSERT_EQ(OnDisk(), used);
        c.arrange();
        SetNotes(c.notes);
        Update(0);
        sim.ClearFaults();
        account.SetUserNameAndPassword("li", "pw");

        EXPECT_EQ(OnDisk(), c.after);
        EXPECT_EQ(Listed(), c.after);
        EXPECT_EQ(store->GetNewNoteCount(), c.fresh);
        EXPECT_EQ(NoteLog().back(), c.end);
        EXPECT_EQ(Last().id, c.last);
    }
}

// A read-all that finds nothing new still leaves the stop mark: the next
// newest-first update stores no note twice.
TEST_F(PrivateReadAllTest, ANewestFirstUpdateAfterItStoresNothingTwice)
{
    SetNotes({n503, n502, n501});
    Update(0);
    Update(0);
    EXPECT_EQ(store->GetNewNoteCount(), 0);
    EXPECT_EQ(Last().id, "503");
    EXPECT_EQ(Last().custoId, "4");
    Update(1);
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"503:0:no", "502:0:no", "501:0:no"}));
    EXPECT_EQ(store->GetItemCount(), 3);
    EXPECT_EQ(store->GetNewNoteCount(), 0);
    EXPECT_EQ(NoteLog().back(), "[悄悄话]更新完成, 0条新信息.");

    SetNotes({n504, n503, n502, n501});
    Update(1);
    std::vector<std::string> custoIds;
    for (const Stored& note : Document())
        custoIds.push_back(note.custoId + ":" + note.id);
    EXPECT_EQ(custoIds, (std::vector<std::string>{"4:504", "3:503", "2:502", "1:501"}));
    EXPECT_EQ(store->GetNewNoteCount(), 1);
}

// The current note names the same note after a read-all numbers the notes
// anew (without 501, 503 and 502 become 2 and 1), or none once it is gone.
TEST_F(PrivateReadAllTest, TheCurrentNoteFollowsItsNote)
{
    auto stored = [&](const std::string& id) {
        CClassStore::ItemsLock lock = store->LockItems();
        for (const Stored& note : Document())
            if (note.id == id)
                return note.custoId;
        return std::string();
    };
    struct Case {
        const char* current;
        const char* before;
        const char* after;
    } cases[] = {{"502", "2", "1"}, {"501", "1", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        SetNotes({n503, n502, n501});
        Update(0);
        ASSERT_EQ(stored(c.current), c.before);
        store->SetCurrentCustoId(c.before);
        SetNotes({n503, n502});
        Update(0);
        ASSERT_EQ(stored("503"), "2");
        EXPECT_EQ(store->GetCurrentCustoId(), CString(c.after));
        EXPECT_EQ(stored(c.current), c.after);
    }
}

// What the user does while a read-all reads its page is not lost when the
// read-all writes the notes anew: a read mark set on the record (the window
// writes it to the document after), one written to the document, an answer.
TEST_F(PrivateReadAllTest, WhatTheUserDoesWhileItRunsIsKept)
{
    struct Case {
        const char* name;
        std::function<void()> during;
        std::function<void()> after;
        std::vector<std::string> kept;
    } cases[] = {
        {"a read mark on the record", [&] { SetRead("503"); }, [&] { store->SaveReadMarks(); },
         {"503:1:no", "502:1:no", "501:0:yes"}},
        {"a read mark written", [&] { MarkRead("503"); }, [] {}, {"503:1:no", "502:1:no", "501:0:yes"}},
        {"an answer",
         [&] {
             StartAnswer("503");
             Await([&] { return !store->IsReplying(); });
         },
         [] {}, {"503:0:yes", "502:1:no", "501:0:yes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAndUse();
        auto gate = std::make_shared<sim::Gate>();
        sim.SetFault("", kList, sim::Fault::StallAt(gate).Times(1));
        store->StartUpdate(0);
        ASSERT_TRUE(gate->WaitArrivals(1));
        c.during();
        gate->Open();
        Await([&] { return !store->IsUpdating(); });
        c.after();
        sim.ClearFaults();
        EXPECT_EQ(OnDisk(), c.kept);
        EXPECT_EQ(Listed(), c.kept);
        EXPECT_EQ(NoteLog().back(), "[悄悄话]更新完成, 0条新信息.");
    }
}

// An answer that ends after a read-all numbered the notes anew marks the
// note it answered, not the one that has its number now.
TEST_F(PrivateReadAllTest, AnAnswerEndingAfterARenumberingMarksItsNote)
{
    const char kSubmit[] = "/gy5460/jsp/privacy/privacySubmit.jsp";
    SetNotes({n503, n502, n501});
    Update(0);
    auto gate = std::make_shared<sim::Gate>();
    sim.SetFault("", kSubmit, sim::Fault::StallAt(gate).Times(1));
    StartAnswer("502");
    ASSERT_TRUE(gate->WaitArrivals(1));
    // 501 leaves: 502 is numbered 1, 503 takes 502's number.
    SetNotes({n503, n502});
    Update(0);
    ASSERT_EQ(Document()[0].custoId, "2");
    gate->Open();
    Await([&] { return !store->IsReplying(); });
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"503:0:no", "502:0:yes"}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"503:0:no", "502:0:yes"}));
}


// A read-all whose list page ends early (the connection closed inside it)
// is not the whole list: the notes it did not reach, and what the user did
// to them, stay, and the run does not call itself done.
TEST_F(PrivateReadAllTest, APageCutShortDropsNoNote)
{
    const std::vector<std::string> used = {"503:0:no", "502:1:no", "501:0:yes"};
    const char kFirstNoteEnd[] = "\"></td>\r\n</tr>\r\n";
    struct Case {
        const char* name;
        sim::Fault fault;
    } cases[] = {
        {"cut after the first note", sim::Fault::CutShortAfter(kFirstNoteEnd)},
        {"cut after the first note, the page closed", sim::Fault::CutShortAfter(kFirstNoteEnd, "</html>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAndUse();
        ASSERT_EQ(OnDisk(), used);
        SetNotes({n503, n502, n501});
        sim.SetFault("", kList, c.fault);
        Update(0);
        sim.ClearFaults();
        EXPECT_EQ(OnDisk(), used);
        EXPECT_EQ(Listed(), used);
        EXPECT_NE(NoteLog().back(), "[悄悄话]更新完成, 0条新信息.");
    }
}

// The site's number compared as a number names the note across a read-all:
// an answer that ends after a read-all whose page writes the numbers with
// leading zeros, or lists the answered note twice, still marks it; the
// current note stays the same note.
TEST_F(PrivateReadAllTest, ANoteNamedByItsNumberAcrossAReadAllThatWritesItOtherwise)
{
    const char kSubmit[] = "/gy5460/jsp/privacy/privacySubmit.jsp";
    auto zeros = [](sim::Note note) {
        note.id = "0" + note.id;
        return note;
    };
    struct Case {
        const char* name;
        std::vector<sim::Note> after;
        std::vector<std::string> answered;
        const char* current;
    } cases[] = {
        {"numbers written with leading zeros", {zeros(n503), zeros(n502)}, {"0503:0:no", "0502:0:yes"}, "1"},
        // One note at the site, stored once.
        {"the answered note listed twice", {n503, n502, n502}, {"503:0:no", "502:0:yes"}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAfresh();
        store->SetCurrentCustoId("2");  // 502
        auto gate = std::make_shared<sim::Gate>();
        sim.SetFault("", kSubmit, sim::Fault::StallAt(gate).Times(1));
        Mark();
        StartAnswer("502");
        ASSERT_TRUE(gate->WaitArrivals(1));
        SetNotes(c.after);
        Update(0);
        gate->Open();
        Await([&] { return !store->IsReplying(); });
        sim.ClearFaults();
        EXPECT_TRUE(Logged("[悄悄话]回复成功."));
        EXPECT_EQ(OnDisk(), c.answered);
        if (*c.current) {
            EXPECT_EQ(store->GetCurrentCustoId(), CString(c.current));
        }
    }
}

// Notes whose text looks like the list's own markup are a
// whole page the site sends; every note stays with what the user did to it.
TEST_F(PrivateReadAllTest, NoteTextsLikeTheMarkupKeepEveryNote)
{
    const std::vector<std::string> used = {"503:0:no", "502:1:no", "501:0:yes"};
    const char* texts[] = {"a</form>b", "</table></form></html>", "a</td>b", "<form action=x>"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        StoreAndUse();
        ASSERT_EQ(OnDisk(), used);
        sim::Note odd = n501;
        odd.content = text;
        SetNotes({n503, n502, odd});
        Update(0);
        EXPECT_EQ(OnDisk(), used);
        EXPECT_EQ(NoteLog().back(), "[悄悄话]更新完成, 0条新信息.");
    }
}

// A whole list with no note (the user deleted them all at the site).
TEST_F(PrivateReadAllTest, AWholeEmptyListEmptiesTheStore)
{
    StoreAndUse();
    SetNotes({});
    Update(0);
    EXPECT_EQ(OnDisk(), std::vector<std::string>{});
    EXPECT_EQ(NoteLog().back(), "[悄悄话]更新完成, 0条新信息.");
}

// The list page as a site may well send it: a page the update cannot read
// drops no note, one odd note stops no update, and the next newest-first
// run brings what is new. Each row: how the site writes the page, the notes
// on disk with their marks after a read-all, its closing line and the notes
// it could not read, then what a newest-first run brings once 505 is new.
TEST_F(PrivateReadAllTest, ReadsWhatTheSiteListsHoweverThePageIsWritten)
{
    const std::vector<std::string> used = {"503:0:no", "502:1:no", "501:0:yes"};
    const sim::Note n505 = MakeNote("505", "五", "e", "甲", "11");
    using Rewrite = std::function<void(std::string&)>;
    // The answer link of the note numbered id taken out.
    auto unlinked = [](std::vector<std::string> ids) -> Rewrite {
        return [ids](std::string& body) {
            for (const std::string& id : ids) {
                const size_t box = body.find("name=\"isDelete\" value=\"" + id + "\"");
                const size_t link = body.rfind("<a href=\"privacySend.jsp", box);
                ASSERT_NE(link, std::string::npos) << id;
                body.erase(link, body.find("</a>", link) + 4 - link);
            }
        };
    };
    auto replaced = [](std::string from, std::string to) -> Rewrite {
        return [from, to](std::string& body) {
            for (size_t at = body.find(from); at != std::string::npos; at = body.find(from, at + to.size()))
                body.replace(at, from.size(), to);
        };
    };
    sim::Note tr = n502;
    tr.content = "a</tr>b";
    struct Case {
        const char* name;
        std::vector<sim::Note> notes;
        Rewrite rewrite;
        std::vector<std::string> after;
        const char* end;
        std::vector<std::string> unread;
        std::vector<std::string> newest;
    } cases[] = {
        {"text after the page's end", {n504, n503, n502, n501},
         [](std::string& body) { body += "<script>count();</script>\r\n<!-- 0.012 s -->"; },
         {"504:0:no", "503:0:no", "502:1:no", "501:0:yes"}, "[悄悄话]更新完成, 1条新信息.", {},
         {"505:0:no", "504:0:no", "503:0:no", "502:1:no", "501:0:yes"}},
        {"no page end", {n504, n503, n502, n501}, replaced("</html>", ""),
         {"504:0:no", "503:0:no", "502:1:no", "501:0:yes"}, "[悄悄话]更新完成, 1条新信息.", {},
         {"505:0:no", "504:0:no", "503:0:no", "502:1:no", "501:0:yes"}},
        {"a note text with a row's end", {n504, n503, tr, n501}, [](std::string&) {},
         {"504:0:no", "503:0:no", "502:1:no", "501:0:yes"}, "[悄悄话]更新完成, 1条新信息.", {},
         {"505:0:no", "504:0:no", "503:0:no", "502:1:no", "501:0:yes"}},
        // The held note stays as it was; the new one waits for a page that
        // shows it whole.
        {"a held and a new note without their answer links", {n504, n503, n502, n501}, unlinked({"504", "502"}),
         used, "[悄悄话]更新完成, 0条新信息.",
         {"[悄悄话]无法读取悄悄话, 编号504.", "[悄悄话]无法读取悄悄话, 编号502."},
         {"505:0:no", "504:0:no", "503:0:no", "502:1:no", "501:0:yes"}},
        {"no block reads while the boxes list the notes", {n504, n503, n502, n501},
         replaced("<td width=\"320\" nowrap>", "<td width=320 nowrap>"), used, "[悄悄话]读取网页错误, 更新失败.",
         {}, {"505:0:no", "504:0:no", "503:0:no", "502:1:no", "501:0:yes"}},
        // The site keeps no note: the store keeps none either.
        {"a whole, empty list", {}, [](std::string&) {}, {}, "[悄悄话]更新完成, 0条新信息.", {},
         {"505:0:no", "504:0:no", "503:0:no", "502:0:no", "501:0:no"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAndUse();
        ASSERT_EQ(OnDisk(), used);
        SetNotes(c.notes);
        sim.SetFault("", kList, sim::Fault::Rewritten([rewrite = c.rewrite](const sim::Request&, sim::Response& r) {
            rewrite(r.body);
        }));
        Mark();
        Update(0);
        sim.ClearFaults();
        EXPECT_EQ(OnDisk(), c.after);
        EXPECT_EQ(Listed(), c.after);
        const std::vector<std::string> log = NoteLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), c.end);
        std::vector<std::string> unread;
        std::copy_if(log.begin(), log.end(), std::back_inserter(unread),
                     [](const std::string& line) { return line.find("无法读取") != std::string::npos; });
        EXPECT_EQ(unread, c.unread);

        SetNotes({n505, n504, n503, n502, n501});
        Update(1);
        EXPECT_EQ(OnDisk(), c.newest);
    }
}

// A newest-first run goes past a note that does not read, stores those that
// do and sets its mark from them; one that reads later is brought while it
// is above the mark.
TEST_F(PrivateReadAllTest, ANewestFirstRunGoesPastANoteThatDoesNotRead)
{
    const sim::Note n505 = MakeNote("505", "五", "e", "甲", "11");
    auto unlink = [](const std::string& id) {
        return sim::Fault::Rewritten([id](const sim::Request&, sim::Response& r) {
            const size_t box = r.body.find("name=\"isDelete\" value=\"" + id + "\"");
            const size_t link = r.body.rfind("<a href=\"privacySend.jsp", box);
            if (box != std::string::npos && link != std::string::npos)
                r.body.erase(link, r.body.find("</a>", link) + 4 - link);
        });
    };
    struct Case {
        const char* unlinked;
        std::vector<std::string> stored;
        const char* last;
        std::vector<std::string> next;
    } cases[] = {
        // Read on the next run: it stands above the mark.
        {"505", {"504:0:no", "503:0:no", "502:0:no", "501:0:no"}, "504",
         {"505:0:no", "504:0:no", "503:0:no", "502:0:no", "501:0:no"}},
        // Below the mark of the note above it: passed over for good, as a
        // note that does not read is.
        {"504", {"505:0:no", "503:0:no", "502:0:no", "501:0:no"}, "505",
         {"505:0:no", "503:0:no", "502:0:no", "501:0:no"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlinked);
        StoreAfresh();
        SetNotes({n505, n504, n503, n502, n501});
        sim.SetFault("", kList, unlink(c.unlinked));
        Mark();
        Update(1);
        sim.ClearFaults();
        EXPECT_EQ(OnDisk(), c.stored);
        EXPECT_EQ(Last().id, c.last);
        EXPECT_TRUE(Logged(std::string("[悄悄话]无法读取悄悄话, 编号") + c.unlinked + "."));
        EXPECT_EQ(NoteLog().back(), "[悄悄话]更新完成, 1条新信息.");
        Update(1);
        EXPECT_EQ(OnDisk(), c.next);
    }
}

// A whole list page that lists every held note keeps them all with their
// marks, whatever else the page holds; a page whose note blocks all fail to
// read, their boxes without a number, says nothing of the notes and empties
// nothing.
TEST_F(PrivateReadAllTest, AnOrdinaryPageKeepsTheHeldNotesAndOneOfNotesWithoutNumbersIsNoList)
{
    const std::vector<std::string> used = {"503:0:no", "502:1:no", "501:0:yes"};
    using Rewrite = std::function<void(std::string&)>;
    auto inserted = [](std::string before, std::string text) -> Rewrite {
        return [before, text](std::string& body) {
            const size_t at = body.find(before);
            if (at != std::string::npos)
                body.insert(at, text);
        };
    };
    auto unnumbered = [](const char* to) -> Rewrite {
        return [to](std::string& body) {
            for (const char* id : {"503", "502", "501"}) {
                const std::string box = std::string(" value=\"") + id + "\"";
                body.replace(body.find(box), box.size(), to);
            }
        };
    };
    struct Case {
        const char* name;
        Rewrite rewrite;
        const char* end;
    } cases[] = {
        // The list's own "select all" box, in the form after the notes.
        {"a select-all box after the notes",
         inserted("</table>\r\n</form>",
                  "<tr><td colspan=\"4\"><input type=\"checkbox\" name=\"isDelete\" onclick=\"all(this)\">全选"
                  "</td></tr>\r\n"),
         "[悄悄话]更新完成, 0条新信息."},
        // A short send form under the list: its subject cell is no note.
        {"a send form after the list",
         inserted("\r\n</body>",
                  "<form action=\"privacySend.jsp\"><table><tr><td>主题：<input name=\"Title\"></td></tr>"
                  "</table></form>"),
         "[悄悄话]更新完成, 0条新信息."},
        {"every box without a number", unnumbered(""), "[悄悄话]读取网页错误, 更新失败."},
        {"every box with an empty number", unnumbered(" value=\"\""), "[悄悄话]读取网页错误, 更新失败."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAndUse();
        ASSERT_EQ(OnDisk(), used);
        SetNotes({n503, n502, n501});
        sim.SetFault("", kList, sim::Fault::Rewritten([rewrite = c.rewrite](const sim::Request&, sim::Response& r) {
            rewrite(r.body);
        }));
        Mark();
        Update(0);
        sim.ClearFaults();
        EXPECT_EQ(OnDisk(), used);
        EXPECT_EQ(NoteLog().back(), c.end);
    }
}

} // namespace
} // namespace tavrin::test
