// The short notes against the simulated note, send and history pages.
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "core/model/ModelEvents.h"
#include "core/services/XmlCursor.h"
#include "core/services/XmlFile.h"
#include "platform/win/MessageBox.h"
#include "providers/chinaren/ContactStoreChinaRen.h"
#include "providers/chinaren/PrivateStoreChinaRen.h"
#include "providers/chinaren/site.h"
#include "tests/sim/StrayBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <functional>

namespace tavrin::test {
namespace {

using sim::chinaren::Note;

const char kSendPath[] = "/online/online_sendmsg.jsp";
const char kHistoryPath[] = "/online/online_gethistory.jsp";

Note MakeNote(const std::string& id, const std::string& from, const std::string& content)
{
    return {id, "2005-05-" + std::to_string(10 + std::atoi(id.c_str()) % 20) + " 10:00", from, "名" + from, content, ""};
}

sim::chinaren::Member Member(const std::string& user)
{
    sim::chinaren::Member m;
    m.userName = user;
    m.realName = "名" + user;
    m.alts = {"班级成员"};
    return m;
}

class ChinaRenNotes : public ChinaRenTest {
protected:
    ChinaRenNotes()
    {
        win::ClearMessageBoxAnswers();
        win::TakeMessageBoxLog();
        SeedUser();
        site.Edit([](sim::chinaren::Data& d) {
            d.users[0].classIds = {"301"};
            sim::chinaren::Class& c = d.AddClass("301");
            c.members = {Member("tom"), Member("a+b"), Member("q\"x")};
        });
        schoolClass = AddClass("301");
        store = static_cast<CPrivateStoreChinaRen*>(schoolClass->GetPrivateStore());
        SignIn();
        CStringArray none;
        window.RunOnWorker([&] { schoolClass->GetContactStore()->Update(none, 1); });
        sim.ClearLog();
    }
    ~ChinaRenNotes() override { win::ClearMessageBoxAnswers(); }

    void SetNotes(std::vector<Note> notes)
    {
        site.Edit([&](sim::chinaren::Data& d) { d.FindClass("301")->notes = std::move(notes); });
    }
    void Update(int mode) { window.RunOnWorker([&] { store->Update(mode); }); }
    // "custo_id:id" of the stored notes in file order.
    std::vector<std::string> Stored(const char* name = "item")
    {
        std::vector<std::string> out;
        CXmlCursor cursor(*store->GetXmlFile());
        store->GetXmlFile()->ResetPos(cursor.GetId());
        if (!cursor.FindChildElem("private") || !cursor.FindChildElem(name))
            return out;
        do {
            out.push_back(cursor.GetAttrib("custo_id").Str() + ":" + cursor.GetAttrib("id").Str());
        } while (store->GetXmlFile()->FindNextElem(TRUE, cursor.GetId()));
        return out;
    }
    CPrivateItemChinaRen Note(const std::string& custoId)
    {
        CPrivateItemChinaRen item;
        CXmlCursor cursor(*store->GetXmlFile());
        store->GetXmlFile()->ResetPos(cursor.GetId());
        if (cursor.FindChildElem("private") && cursor.FindChildElemWithAttrib("item", "custo_id", custoId.c_str()))
            CPrivateItemChinaRen::ReadXml(&item, &cursor);
        return item;
    }
    void Send(const std::string& content, const std::string& user)
    {
        store->StartSend("", content.c_str(), "", user.c_str(), user.c_str(), 0);
        Await([&] { return store->IsSending(); });
    }
    void Reply(const std::string& content, const std::string& user, int number)
    {
        store->StartReply("", content.c_str(), "", user.c_str(), "", number);
        Await([&] { return store->IsReplying(); });
    }
    void Delete(std::vector<std::string> custoIds)
    {
        CStringArray ids;
        for (const std::string& id : custoIds)
            ids.Add(id.c_str());
        store->DeleteItems(ids, FALSE, 0);
        Await([&] { return store->IsDeleting(); });
    }
    std::vector<std::string> Tail(size_t from)
    {
        auto log = ClassLog(schoolClass);
        return std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())),
                                        log.end());
    }
    std::vector<std::string> SentNotes()
    {
        return site.Edit([](sim::chinaren::Data& d) { return d.FindClass("301")->sentNotes; });
    }
    std::vector<std::string> SiteNoteIds()
    {
        return site.Edit([](sim::chinaren::Data& d) {
            std::vector<std::string> out;
            for (const sim::chinaren::Note& n : d.FindClass("301")->notes)
                out.push_back(n.id);
            return out;
        });
    }
    std::filesystem::path File() { return dir.Path() / (ClassFolder("301") + "/private.xml"); }

    CSchoolClassChinaRen* schoolClass = nullptr;
    CPrivateStoreChinaRen* store = nullptr;
};

TEST_F(ChinaRenNotes, RowsOfTheClassPageAreStored)
{
    SetNotes({MakeNote("12", "tom", "hello <b>you</b>"), MakeNote("11", "q\"x", "hi all"),
              MakeNote("10", "a+b", "line1\r\nline2")});
    Update(0);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"3:12", "2:11", "1:10"}));
    EXPECT_EQ(Stored("last"), std::vector<std::string>{"4:12"});
    EXPECT_EQ(Note("2").m_realName, CString("名q\"x"));
    const CPrivateItemChinaRen first = Note("3");
    EXPECT_EQ(first.m_content, CString("hello <b>you</b>"));
    EXPECT_EQ(first.m_realName, CString("名tom"));
    EXPECT_EQ(first.m_userName, CString("tom"));
    EXPECT_EQ(first.m_time, CString("2005-05-22 10:00"));
    EXPECT_EQ(first.m_replyStatus, CString("no"));
    // The site's link value, as the reply sends it back.
    EXPECT_EQ(Note("1").m_userName, CString("a%2Bb"));
    EXPECT_EQ(Note("1").m_content, CString("line1line2"));
    EXPECT_EQ(store->GetNewNoteCount(), 3);
    EXPECT_EQ(ClassLog(schoolClass).back(), "[小纸条]更新完成, 3条新信息.");
    EXPECT_EQ(sim.Count("/online/online_msg.jsp"), 2u);
    EXPECT_EQ(window.Codes(WM_CLASS_EVENT, true).back(), 20);
    EXPECT_EQ(window.Count(WM_CLASS_EVENT, 20), 1);
    auto posted = window.Codes(WM_CLASS_EVENT, false);
    EXPECT_EQ(std::vector<int>(posted.end() - 2, posted.end()), (std::vector<int>{24, 2}));
    EXPECT_TRUE(std::filesystem::exists(File()));
}

// Only notes whose sender is in the class's member list are kept. A list
// that holds nobody is read in the same update before the notes are judged,
// and one that misses a sender is read once more, so that no member's note
// waits for a contact update. A dropped note is not stored and does not
// become the mark.
TEST_F(ChinaRenNotes, NotesAreKeptOnlyForMembers)
{
    const char kVisits[] = "/class/class_visit.jsp";
    auto listMembers = [&](std::vector<sim::chinaren::Member> members) {
        site.Edit([&](sim::chinaren::Data& d) { d.FindClass("301")->members = std::move(members); });
    };
    auto noList = [&] {
        std::filesystem::remove(dir.Path() / (ClassFolder("301") + "/contact.xml"));
        schoolClass->GetContactStore()->LoadItems(TRUE);
    };
    const std::vector<sim::chinaren::Note> notes = {MakeNote("13", "newcomer", "hi all"), MakeNote("12", "tom", "a"),
                                                    MakeNote("10", "a+b", "b")};
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<sim::chinaren::Note> notes;
        std::vector<std::string> stored;
        size_t memberReads;
        const char* end;
    } cases[] = {
        {"members only, the list read", [] {}, {notes[1], notes[2]}, {"2:12", "1:10"}, 0, "[小纸条]更新完成, 2条新信息."},
        // The stranger's note makes the update read the list once more. The
        // notes an earlier case stored are not new again.
        {"a stranger first, the list read", [] {}, notes, {"2:12", "1:10"}, 1, "[小纸条]更新完成, 0条新信息."},
        {"no member list", noList, notes, {"2:12", "1:10"}, 1, "[小纸条]更新完成, 0条新信息."},
        {"a list without a+b",
         [&] {
             // The visit pass merges: a list read anew.
             noList();
             listMembers({Member("tom")});
             CStringArray none;
             window.RunOnWorker([&] { schoolClass->GetContactStore()->Update(none, 1); });
             listMembers({Member("tom"), Member("a+b")});
         },
         notes, {"2:12", "1:10"}, 1, "[小纸条]更新完成, 0条新信息."},
        // A list that cannot be read decides nothing: the notes stored stay
        // as they are, for the next update.
        {"no list and its page broken",
         [&] {
             noList();
             sim.SetFault(tavrin::chinaren::kClassHost, kVisits, sim::Fault::WithStatus(404));
         },
         {MakeNote("20", "tom", "c")}, {"2:12", "1:10"}, 1, "[小纸条]无法读取班级成员名单, 更新失败."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        SetNotes(c.notes);
        sim.ClearLog();
        Update(0);
        EXPECT_EQ(Stored(), c.stored);
        EXPECT_EQ(Stored("last"), std::vector<std::string>{"3:12"}) << "the stranger's note is no mark";
        EXPECT_EQ(sim.Count(kVisits), c.memberReads);
        EXPECT_EQ(ClassLog(schoolClass).back(), c.end);
        sim.ClearFaults();
    }

    // Newest notes: a stranger's note above the mark is judged again and
    // left out again; the mark moves to the newest member's note.
    SetNotes(notes);
    Update(0);
    SetNotes({MakeNote("15", "newcomer", "again"), MakeNote("14", "a+b", "c"), notes[0], notes[1], notes[2]});
    Update(1);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"3:14", "2:12", "1:10"}));
    EXPECT_EQ(Stored("last"), std::vector<std::string>{"4:14"});
    EXPECT_EQ(store->GetNewNoteCount(), 1);
}

// A stranger's note above the mark comes back at every update: the member
// list is read for it once, not at every update; a note without a sender is
// nobody's and reads nothing.
TEST_F(ChinaRenNotes, AStrangersNoteReadsTheMemberListOnce)
{
    const char kVisits[] = "/class/class_visit.jsp";
    const sim::chinaren::Note member = MakeNote("12", "tom", "a");
    const sim::chinaren::Note stranger = MakeNote("13", "newcomer", "hi all");
    struct Case {
        const char* name;
        std::vector<sim::chinaren::Note> notes;
        size_t memberReads;
    } cases[] = {
        {"a stranger above a member", {stranger, member}, 1},
        {"no sender above them", {MakeNote("14", "", "x"), stranger, member}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetNotes(c.notes);
        sim.ClearLog();
        for (int update = 0; update < 3; ++update)
            Update(1);
        EXPECT_EQ(sim.Count(kVisits), c.memberReads);
        EXPECT_EQ(Stored(), std::vector<std::string>{"1:12"});
        EXPECT_EQ(ClassLog(schoolClass).back(), "[小纸条]更新完成, 0条新信息.");
    }
}

TEST_F(ChinaRenNotes, IdsCompareAsNumbers)
{
    std::vector<sim::chinaren::Note> notes;
    for (int id = 7; id >= 1; --id)
        notes.push_back(MakeNote(std::to_string(id), "tom", "n" + std::to_string(id)));
    SetNotes(notes);
    Update(0);
    ASSERT_EQ(Stored().size(), 7u);
    EXPECT_EQ(Stored("last"), std::vector<std::string>{"8:7"});
    // 10 is newer than the mark 7, though "10" sorts before "7".
    notes.insert(notes.begin(), {MakeNote("10", "tom", "n10"), MakeNote("9", "tom", "n9"), MakeNote("8", "tom", "n8")});
    SetNotes(notes);
    Update(1);
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(stored.begin(), stored.begin() + 4),
              (std::vector<std::string>{"10:10", "9:9", "8:8", "7:7"}));
    EXPECT_EQ(Stored("last"), std::vector<std::string>{"11:10"});
    EXPECT_EQ(store->GetNewNoteCount(), 3);

    // Nothing above the mark: nothing new.
    Update(1);
    EXPECT_EQ(Stored().size(), 10u);
    EXPECT_EQ(ClassLog(schoolClass).back(), "[小纸条]更新完成, 0条新信息.");
}

TEST_F(ChinaRenNotes, APageWithoutNoteRowsKeepsTheNotes)
{
    SetNotes({MakeNote("5", "tom", "keep me")});
    Update(0);
    ASSERT_EQ(Stored(), std::vector<std::string>{"1:5"});
    SetNotes({});
    Update(0);
    EXPECT_EQ(Stored(), std::vector<std::string>{"1:5"});
    EXPECT_EQ(store->GetItemCount(), 1);

    // A failed sign-in keeps them too.
    account.SetCookie("");
    site.Edit([](sim::chinaren::Data& d) { d.users[0].password = "changed"; });
    Update(0);
    EXPECT_EQ(Stored(), std::vector<std::string>{"1:5"});
    auto log = ClassLog(schoolClass);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"[小纸条]登录失败, 无法更新.", "[小纸条]登录失败, 更新失败."}));
}

TEST_F(ChinaRenNotes, PageEscapesValuesAndCleansTheContent)
{
    SetNotes({MakeNote("5", "q\"x", "say \\\"hi\\\" <img src=x onerror=alert(1)></script>")});
    // The sender's real name carries a quote as well.
    site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->notes[0].fromReal = "引\"号"; });
    Update(0);
    ASSERT_EQ(Stored(), std::vector<std::string>{"1:5"});
    const std::string page = store->RenderPage("1").Str();
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.find("onerror"), std::string::npos);
    EXPECT_NE(page.find("引\\\"号"), std::string::npos);
    EXPECT_EQ(page.find("</script>\";"), std::string::npos);
    EXPECT_NE(page.find("否"), std::string::npos);
}

TEST_F(ChinaRenNotes, SendAndReplyBodies)
{
    SetNotes({MakeNote("5", "a+b", "question")});
    Update(0);
    Send("hi there", "a+b");
    Reply("回答", "a%2Bb", 1);
    auto sent = SentNotes();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "classuuid=301&towho=a%2Bb&add=1&pid=0&send=1&content=hi+there&ZKEY=k&1 1001");
    EXPECT_EQ(sent[1], "classuuid=301&towho=a%2Bb&add=1&pid=0&send=1&content=%BB%D8%B4%F0&ZKEY=k&1 1002");
    auto log = ClassLog(schoolClass);
    EXPECT_NE(std::find(log.begin(), log.end(), "[小纸条]发送成功."), log.end());
    EXPECT_EQ(log.back(), "[小纸条]回复完成.");
    // The reply marks the note and saves at once.
    EXPECT_EQ(Note("1").m_replyStatus, CString("yes"));
    EXPECT_NE(TempDir::Read(File()).find("yes"), std::string::npos);
    EXPECT_NE(store->RenderPage("1").Str().find("是"), std::string::npos);
    EXPECT_EQ(window.Count(WM_CLASS_EVENT, 12), 2);

    // A reply to a note deleted meanwhile still goes.
    Reply("again", "a%2Bb", 77);
    EXPECT_EQ(SentNotes().size(), 3u);
    EXPECT_EQ(ClassLog(schoolClass).back(), "[小纸条]回复完成.");
}

TEST_F(ChinaRenNotes, LengthLimitsAndAMissingMarker)
{
    struct Case {
        const char* name;
        std::string content;
        const char* box; // nullptr: sent
    } cases[] = {
        {"150 characters", std::string(150, 'x'), nullptr},
        {"150 Chinese characters", [] {
             std::string s;
             for (int i = 0; i < 150; ++i)
                 s += "字";
             return s;
         }(), nullptr},
        {"151 characters", std::string(151, 'x'), "错误:对不起，留言内容不能超过150字！"},
        {"one space", " ", nullptr},
        {"empty", "", "错误:对不起，请输入留言内容！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = SentNotes().size();
        const size_t from = ClassLog(schoolClass).size();
        Send(c.content, "tom");
        std::vector<std::string> boxes;
        for (const win::MessageBoxRecord& r : win::TakeMessageBoxLog())
            boxes.push_back(r.caption + ":" + r.text);
        EXPECT_EQ(boxes, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_EQ(SentNotes().size(), before + (c.box ? 0 : 1));
        auto log = Tail(from);
        EXPECT_EQ(log.front(), "[小纸条]开始发送...");
        // Done only when sent.
        EXPECT_EQ(log.back() == "[小纸条]发送完成.", !c.box);
    }
    site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->noSendMarker = true; });
    schoolClass->GetContactStore()->SetComposeContent("kept");
    const size_t from = ClassLog(schoolClass).size();
    Send("lost?", "tom");
    EXPECT_EQ(Tail(from), (std::vector<std::string>{"[小纸条]开始发送...", "[小纸条]发送失败."}));
    EXPECT_EQ(schoolClass->GetContactStore()->GetComposeContent(), CString("kept"));
}

// The site's success text is found by its bytes: a broken double-byte
// character before it does not turn a note that went into a failure.
TEST_F(ChinaRenNotes, TheSuccessTextAfterABrokenCharacterStillCounts)
{
    for (const sim::StrayByte& where : sim::StrayBytes()) {
        SCOPED_TRACE(where.name);
        auto seen = std::make_shared<std::atomic<int>>(0);
        sim.SetFault(tavrin::chinaren::kClassHost, kSendPath,
                     sim::AroundTexts({"<SCRIPT>alert('发送成功');</SCRIPT>"}, where, seen));
        schoolClass->GetContactStore()->SetComposeContent("纸条");
        const size_t from = ClassLog(schoolClass).size();
        Send("纸条", "tom");
        sim.ClearFaults();
        EXPECT_EQ(seen->load(), 1) << "the site's text in its answer";
        EXPECT_EQ(Tail(from), (std::vector<std::string>{"[小纸条]开始发送...", "[小纸条]发送成功.", "[小纸条]发送完成."}));
        EXPECT_TRUE(schoolClass->GetContactStore()->GetComposeContent().IsEmpty());
    }
}

TEST_F(ChinaRenNotes, DeleteByTheRequestOrTheHistory)
{
    SetNotes({MakeNote("14", "tom", "d"), MakeNote("13", "tom", "c"), MakeNote("12", "tom", "b"),
              MakeNote("11", "tom", "a")});
    Update(0);
    ASSERT_EQ(Stored(), (std::vector<std::string>{"4:14", "3:13", "2:12", "1:11"}));

    // A good request, and the same custo_id twice.
    size_t from = ClassLog(schoolClass).size();
    Delete({"4", "4"});
    EXPECT_EQ(Tail(from), (std::vector<std::string>{"[小纸条]开始删除...", "[小纸条]开始删除留言, 编号14...",
                                                    "[小纸条]成功删除小纸条, 编号14...", "[小纸条]删除完成."}));
    EXPECT_EQ(sim.Requests(kHistoryPath).size(), 1u);
    EXPECT_EQ(SiteNoteIds(), (std::vector<std::string>{"13", "12", "11"}));

    // A failed request that the history still lists, and one it does not.
    sim.ClearLog();
    sim.SetFault(tavrin::chinaren::kClassHost, kHistoryPath, sim::Fault::WithStatus(500).Times(1));
    from = ClassLog(schoolClass).size();
    Delete({"3"});
    EXPECT_EQ(Tail(from)[2], "[小纸条]删除小纸条失败, 编号13.");
    auto requests = sim.Requests(kHistoryPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].query, "classuuid=301&del=1&tm=13");
    EXPECT_EQ(requests[1].query, "classuuid=301");
    site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->notes.erase(d.FindClass("301")->notes.begin() + 1); });
    sim.SetFault(tavrin::chinaren::kClassHost, kHistoryPath, sim::Fault::WithStatus(500).Times(1));
    from = ClassLog(schoolClass).size();
    Delete({"2"});
    EXPECT_EQ(Tail(from)[2], "[小纸条]删除小纸条成功, 编号12.");
    EXPECT_EQ(Stored(), (std::vector<std::string>{"3:13", "1:11"}));

    // A failed sign-in leaves the note on the site, and here.
    account.SetCookie("");
    site.Edit([](sim::chinaren::Data& d) { d.users[0].password = "changed"; });
    from = ClassLog(schoolClass).size();
    Delete({"1"});
    EXPECT_EQ(Tail(from), (std::vector<std::string>{"[小纸条]开始删除...", "[小纸条]开始删除留言, 编号11...",
                                                    "[小纸条]登录失败, 无法删除小纸条.", "[小纸条]删除完成."}));
    EXPECT_EQ(Stored(), (std::vector<std::string>{"3:13", "1:11"}));
    EXPECT_EQ(window.Count(WM_CLASS_EVENT, 6), 4);
}

// A note the site gave no number cannot be asked about: it stays, and the
// log says so.
TEST_F(ChinaRenNotes, ANoteWithoutANumberStays)
{
    SetNotes({MakeNote("14", "tom", "d")});
    Update(0);
    {
        CXmlCursor cursor(*store->GetXmlFile());
        store->GetXmlFile()->ResetPos(cursor.GetId());
        ASSERT_TRUE(cursor.FindChildElem("private") && cursor.FindChildElemWithAttrib("item", "id", "14"));
        cursor.SetAttrib("id", "");
    }
    sim.ClearLog();
    const size_t from = ClassLog(schoolClass).size();
    Delete({"1"});
    EXPECT_EQ(Tail(from), (std::vector<std::string>{"[小纸条]开始删除...", "[小纸条]小纸条没有编号, 无法从网站上删除.",
                                                    "[小纸条]删除完成."}));
    EXPECT_EQ(sim.Requests(kHistoryPath).size(), 0u);
    EXPECT_EQ(store->GetItemCount(), 1);
}

// The answer to a delete is the history page: a note leaves here only when a
// real history page no longer lists it; one the site answered for and still
// lists was refused and is noted so. The timer's next update agrees.
TEST_F(ChinaRenNotes, ADeleteIsDoneOnlyWhenTheHistoryNoLongerListsTheNote)
{
    const auto emptied = [](const sim::Request&, sim::Response& response) { response.body.clear(); };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* line;
        std::vector<std::string> site;
        bool refused;
        const char* text = "d";
    } cases[] = {
        {"the history without the note", [] {}, "[小纸条]成功删除小纸条, 编号14...", {"13"}, false},
        {"the site keeps the note",
         [&] { site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->notes[0].keptOnDelete = true; }); },
         "[小纸条]删除小纸条失败, 编号14.", {"14", "13"}, true},
        {"an empty answer, the note kept",
         [&] { sim.SetFault(tavrin::chinaren::kClassHost, kHistoryPath, sim::Fault::Empty()); },
         "[小纸条]删除小纸条失败, 编号14.", {"14", "13"}, false},
        // Gone on the site, but nothing says so.
        {"an empty answer, the note gone",
         [&] { sim.SetFault(tavrin::chinaren::kClassHost, kHistoryPath, sim::Fault::Rewritten(emptied)); },
         "[小纸条]删除小纸条失败, 编号14.", {"13"}, false},
        {"an error status",
         [&] { sim.SetFault(tavrin::chinaren::kClassHost, kHistoryPath, sim::Fault::WithStatus(500)); },
         "[小纸条]删除小纸条失败, 编号14.", {"14", "13"}, false},
        {"the sign-in page of a lost session",
         [&] { sim.SetFault(tavrin::chinaren::kClassHost, kHistoryPath, sim::Fault::ExpiredSession()); },
         "[小纸条]删除小纸条失败, 编号14.", {"14", "13"}, false},
        // Only the whole history tells.
        {"every history cut short before the note's row, the note kept",
         [&] {
             site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->notes[0].keptOnDelete = true; });
             sim.SetFault(tavrin::chinaren::kClassHost, kHistoryPath, sim::Fault::CutShortAfter("<td>历史</td></tr>"));
         },
         "[小纸条]删除小纸条失败, 编号14.", {"14", "13"}, false},
        {"every history cut short inside the note's row, closed",
         [&] {
             site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->notes[0].keptOnDelete = true; });
             sim.SetFault(tavrin::chinaren::kClassHost, kHistoryPath,
                          sim::Fault::CutShortAfter("<td align=\"left\">1", "</html>"));
         },
         "[小纸条]删除小纸条失败, 编号14.", {"14", "13"}, false},
        {"the answer cut short, the history read again without the note",
         [&] {
             sim.SetFault(tavrin::chinaren::kClassHost, kHistoryPath,
                          sim::Fault::CutShortAfter("<td>历史</td></tr>").Times(1));
         },
         "[小纸条]删除小纸条成功, 编号14.", {"13"}, false},
        {"the answer cut short, the history read again with the note",
         [&] {
             site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->notes[0].keptOnDelete = true; });
             sim.SetFault(tavrin::chinaren::kClassHost, kHistoryPath,
                          sim::Fault::CutShortAfter("<td>历史</td></tr>").Times(1));
         },
         "[小纸条]删除小纸条失败, 编号14.", {"14", "13"}, true},
        // A member's words holding cell markup do not hide the row's own box.
        {"the site keeps a note whose words hold cell markup",
         [&] { site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->notes[0].keptOnDelete = true; }); },
         "[小纸条]删除小纸条失败, 编号14.", {"14", "13"}, true, "见</td><td align=\"center\"><input value=\"99\">"},
        // The site writing the number with leading zeros still lists it.
        {"the history writing the kept note's number as 014",
         [&] {
             site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->notes[0].keptOnDelete = true; });
             sim.SetFault(tavrin::chinaren::kClassHost, kHistoryPath,
                          sim::Fault::Rewritten([](const sim::Request&, sim::Response& response) {
                              const size_t at = response.body.find("value=\"14\"");
                              if (at != std::string::npos)
                                  response.body.replace(at, 10, "value=\"014\"");
                          }));
         },
         "[小纸条]删除小纸条失败, 编号14.", {"14", "13"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetNotes({MakeNote("14", "tom", c.text), MakeNote("13", "tom", "c")});
        Update(0);
        ASSERT_EQ(Stored(), (std::vector<std::string>{"2:14", "1:13"}));
        store->TakeRefusedDeletes();
        c.arrange();
        const size_t from = ClassLog(schoolClass).size();
        Delete({"2"});
        sim.ClearFaults();
        EXPECT_EQ(Tail(from), (std::vector<std::string>{"[小纸条]开始删除...", "[小纸条]开始删除留言, 编号14...",
                                                        c.line, "[小纸条]删除完成."}));
        EXPECT_EQ(SiteNoteIds(), c.site);
        const bool kept = std::string(c.line).find("失败") != std::string::npos;
        EXPECT_EQ(Stored(), (kept ? std::vector<std::string>{"2:14", "1:13"} : std::vector<std::string>{"1:13"}));
        EXPECT_EQ(store->TakeRefusedDeletes(), c.refused ? std::vector<CString>{"14"} : std::vector<CString>{});
        // The timer's next update: a note the site keeps is listed.
        Update(0);
        std::vector<std::string> ids;
        for (const std::string& stored : Stored())
            ids.push_back(stored.substr(stored.find(':') + 1));
        if (c.site.front() == "14") {
            EXPECT_EQ(ids, c.site);
        }
    }
}

// What the user did to the notes (read marks, answers) against a read-all
// of the notes, which writes every note the page lists anew.
class ChinaRenReadAll : public ChinaRenNotes {
protected:
    const sim::chinaren::Note n14 = MakeNote("14", "a+b", "four");
    const sim::chinaren::Note n13 = MakeNote("13", "tom", "one");
    const sim::chinaren::Note n12 = MakeNote("12", "a+b", "two");
    const sim::chinaren::Note n11 = MakeNote("11", "tom", "three");

    // Stores 13, 12 and 11 afresh; the user reads 12 and answers 11.
    void StoreAndUse()
    {
        {
            CClassStore::ItemsLock lock = store->LockItems();
            store->GetXmlFile()->Clear();
            store->LoadItems(FALSE);
        }
        std::filesystem::remove(File());
        SetNotes({n13, n12, n11});
        Update(0);
        MarkRead("12");
        StartAnswer("11");
        Await([&] { return store->IsReplying(); });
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
        store->StartReply("", "回答", item->m_realName, item->m_userName, item->m_userId, atoi(item->m_custoId));
    }
    // "id:read:reply_status" of the notes of private.xml on disk, top down.
    std::vector<std::string> OnDisk()
    {
        CXmlFile xml;
        CXmlCursor cursor(xml);
        std::vector<std::string> out;
        if (!cursor.Load(File().string().c_str(), FALSE))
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
        std::vector<std::pair<int, std::string>> rows;
        CClassStore::ItemsLock lock = store->LockItems();
        for (int i = 0; i < store->GetItemCount(); ++i) {
            const CPrivateItem* item = store->GetItem(i);
            rows.emplace_back(std::atoi(item->m_custoId), item->m_id.Str() + ":" + std::to_string(item->m_read) + ":" +
                                                              item->m_replyStatus.Str());
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<std::string> out;
        for (const auto& row : rows)
            out.push_back(row.second);
        return out;
    }
    std::string LastLine() { return ClassLog(schoolClass).back(); }
};

// A read-all keeps the read marks and answers of the notes the site still
// lists (matched by their number), drops those it no longer lists, and
// counts only notes the store did not hold; one that fails keeps all.
TEST_F(ChinaRenReadAll, KeepsWhatTheUserDidToTheNotesStillListed)
{
    const std::vector<std::string> used = {"13:0:no", "12:1:no", "11:0:yes"};
    auto zeros = [](sim::chinaren::Note note) {
        note.id = "0" + note.id;
        return note;
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<sim::chinaren::Note> notes;
        std::vector<std::string> after;
        int fresh;
        const char* end;
        const char* last;
    } cases[] = {
        {"the same notes", [] {}, {n13, n12, n11}, used, 0, "[小纸条]更新完成, 0条新信息.", "13"},
        {"a new note", [] {}, {n14, n13, n12, n11}, {"14:0:no", "13:0:no", "12:1:no", "11:0:yes"}, 1,
         "[小纸条]更新完成, 1条新信息.", "14"},
        {"the read note no longer listed", [] {}, {n13, n11}, {"13:0:no", "11:0:yes"}, 0,
         "[小纸条]更新完成, 0条新信息.", "13"},
        {"the answered note no longer listed", [] {}, {n13, n12}, {"13:0:no", "12:1:no"}, 0,
         "[小纸条]更新完成, 0条新信息.", "13"},
        // A row without a number ends the page; a note stored without one is
        // told from no other: it goes.
        {"notes without a number",
         [&] {
             CClassStore::ItemsLock lock = store->LockItems();
             CXmlCursor cursor(*store->GetXmlFile());
             store->GetXmlFile()->ResetPos(cursor.GetId());
             ASSERT_TRUE(cursor.FindChildElem("private") && cursor.InsertChildElemBefore("item", "item") &&
                         cursor.FindChildElem("item"));
             CPrivateItemChinaRen old;
             old.m_custoId = "9";
             old.m_read = 1;
             old.m_replyStatus = "yes";
             old.m_content = "old";
             CPrivateItemChinaRen::WriteXml(&old, &cursor);
             store->LoadItems(FALSE);
         },
         {n13, n12, n11, MakeNote("", "tom", "bare")}, used, 0, "[小纸条]更新完成, 0条新信息.", "13"},
        {"numbers written with leading zeros", [] {}, {zeros(n13), zeros(n12), zeros(n11)},
         {"013:0:no", "012:1:no", "011:0:yes"}, 0, "[小纸条]更新完成, 0条新信息.", "013"},
        {"an error status",
         [&] { sim.SetFault(tavrin::chinaren::kClassHost, "/online/online_msg.jsp", sim::Fault::WithStatus(500)); },
         {n14, n13}, used, 0, "[小纸条]网络错误, 更新失败.", "13"},
        {"sign-in refused",
         [&] {
             account.SetCookie("");
             site.Edit([](sim::chinaren::Data& d) { d.users[0].password = "changed"; });
         },
         {n14, n13}, used, 0, "[小纸条]登录失败, 更新失败.", "13"},
        {"an empty page",
         [&] { sim.SetFault(tavrin::chinaren::kClassHost, "/online/online_msg.jsp", sim::Fault::Empty()); },
         {n14, n13}, used, 0, "[小纸条]读取网页错误, 更新失败.", "13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAndUse();
        ASSERT_EQ(OnDisk(), used);
        c.arrange();
        SetNotes(c.notes);
        Update(0);
        sim.ClearFaults();
        site.Edit([](sim::chinaren::Data& d) { d.users[0].password = "pw"; });

        EXPECT_EQ(OnDisk(), c.after);
        EXPECT_EQ(Listed(), c.after);
        EXPECT_EQ(store->GetNewNoteCount(), c.fresh);
        EXPECT_EQ(LastLine(), c.end);
        std::vector<std::string> last = Stored("last");
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(last[0].substr(last[0].find(':') + 1), c.last);
    }
}

// A read-all that finds nothing new still leaves the stop mark: the next
// newest-first update stores no note twice.
TEST_F(ChinaRenReadAll, ANewestFirstUpdateAfterItStoresNothingTwice)
{
    SetNotes({n13, n12, n11});
    Update(0);
    Update(0);
    EXPECT_EQ(store->GetNewNoteCount(), 0);
    EXPECT_EQ(Stored("last"), std::vector<std::string>{"4:13"});
    Update(1);
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"13:0:no", "12:0:no", "11:0:no"}));
    EXPECT_EQ(store->GetItemCount(), 3);
    EXPECT_EQ(store->GetNewNoteCount(), 0);
    EXPECT_EQ(LastLine(), "[小纸条]更新完成, 0条新信息.");

    SetNotes({n14, n13, n12, n11});
    Update(1);
    EXPECT_EQ(Stored(), (std::vector<std::string>{"4:14", "3:13", "2:12", "1:11"}));
    EXPECT_EQ(store->GetNewNoteCount(), 1);
}

// What the user does while a read-all reads its page is not lost when the
// read-all writes the notes anew: a read mark set on the record (the window
// writes it to the document after), one written to the document, an answer.
TEST_F(ChinaRenReadAll, WhatTheUserDoesWhileItRunsIsKept)
{
    struct Case {
        const char* name;
        std::function<void()> during;
        std::function<void()> after;
        std::vector<std::string> kept;
    } cases[] = {
        {"a read mark on the record", [&] { SetRead("13"); }, [&] { store->SaveReadMarks(); },
         {"13:1:no", "12:1:no", "11:0:yes"}},
        {"a read mark written", [&] { MarkRead("13"); }, [] {}, {"13:1:no", "12:1:no", "11:0:yes"}},
        {"an answer",
         [&] {
             StartAnswer("13");
             Await([&] { return store->IsReplying(); });
         },
         [] {}, {"13:0:yes", "12:1:no", "11:0:yes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAndUse();
        auto gate = std::make_shared<sim::Gate>();
        sim.SetFault(tavrin::chinaren::kClassHost, "/online/online_msg.jsp", sim::Fault::StallAt(gate).Times(1));
        store->StartUpdate(0);
        ASSERT_TRUE(gate->WaitArrivals(1));
        c.during();
        gate->Open();
        Await([&] { return store->IsUpdating(); });
        c.after();
        sim.ClearFaults();
        EXPECT_EQ(OnDisk(), c.kept);
        EXPECT_EQ(Listed(), c.kept);
        EXPECT_EQ(LastLine(), "[小纸条]更新完成, 0条新信息.");
    }
}

// An answer that ends after a read-all numbered the notes anew marks the
// note it answered, not the one that has its number now.
TEST_F(ChinaRenReadAll, AnAnswerEndingAfterARenumberingMarksItsNote)
{
    SetNotes({n13, n12, n11});
    Update(0);
    auto gate = std::make_shared<sim::Gate>();
    sim.SetFault(tavrin::chinaren::kClassHost, kSendPath, sim::Fault::StallAt(gate).Times(1));
    StartAnswer("12");
    ASSERT_TRUE(gate->WaitArrivals(1));
    // 11 leaves: 12 is numbered 1, 13 takes 12's number.
    SetNotes({n13, n12});
    Update(0);
    ASSERT_EQ(Stored(), (std::vector<std::string>{"2:13", "1:12"}));
    gate->Open();
    Await([&] { return store->IsReplying(); });
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"13:0:no", "12:0:yes"}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"13:0:no", "12:0:yes"}));
}


// A read-all takes only a whole note page for the list: one cut short after
// its first row, or one whose first row carries no number, leaves the notes
// it did not reach, and what the user did to them, and is not done.
TEST_F(ChinaRenReadAll, APageCutShortOrARowWithoutANumberFirstDropsNoNote)
{
    const std::vector<std::string> used = {"13:0:no", "12:1:no", "11:0:yes"};
    const char kFirstRowEnd[] = "回复</a></td></tr>\r\n";
    struct Case {
        const char* name;
        std::vector<sim::chinaren::Note> notes;
        std::function<void()> arrange;
    } cases[] = {
        {"cut after the first row", {n13, n12, n11},
         [&] {
             sim.SetFault(tavrin::chinaren::kClassHost, "/online/online_msg.jsp",
                          sim::Fault::CutShortAfter(kFirstRowEnd));
         }},
        // Cut at a row's end and closed as the site closes it, a page is
        // what the site could have sent; cut inside a row, it is not.
        {"cut inside the second row, the page closed", {n13, n12, n11},
         [&] {
             sim.SetFault(tavrin::chinaren::kClassHost, "/online/online_msg.jsp",
                          sim::Fault::CutShortAfter(std::string(kFirstRowEnd) + "<tr bgcolor=#FFFFFF><td",
                                                    "</table>\r\n</body></html>"));
         }},
        {"a row without a number first", {MakeNote("", "tom", "bare"), n13, n12, n11}, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAndUse();
        ASSERT_EQ(OnDisk(), used);
        SetNotes(c.notes);
        c.arrange();
        Update(0);
        sim.ClearFaults();
        EXPECT_EQ(OnDisk(), used);
        EXPECT_EQ(Listed(), used);
        if (std::string(c.name) != "a row without a number first") {
            EXPECT_NE(LastLine(), "[小纸条]更新完成, 0条新信息.");
        }
    }
}

// An answer that ends after a read-all whose page writes the numbers with
// leading zeros still marks the note it answered (numbers compare as numbers).
TEST_F(ChinaRenReadAll, AnAnswerEndingAfterAReadAllWritingItsNumberWithZerosMarksItsNote)
{
    auto zeros = [](sim::chinaren::Note note) {
        note.id = "0" + note.id;
        return note;
    };
    SetNotes({n13, n12, n11});
    Update(0);
    store->SetCurrentCustoId("2");  // 12
    auto gate = std::make_shared<sim::Gate>();
    sim.SetFault(tavrin::chinaren::kClassHost, kSendPath, sim::Fault::StallAt(gate).Times(1));
    StartAnswer("12");
    ASSERT_TRUE(gate->WaitArrivals(1));
    SetNotes({zeros(n13), zeros(n12)});
    Update(0);
    gate->Open();
    Await([&] { return store->IsReplying(); });
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"013:0:no", "012:0:yes"}));
    EXPECT_EQ(store->GetCurrentCustoId(), CString("1"));
}

// A page cut at a row's end and closed with only "</html>" lacks the note
// table's end: it is not the whole list.
TEST_F(ChinaRenReadAll, APageCutAtARowsEndAndClosedDropsNoNote)
{
    const std::vector<std::string> used = {"13:0:no", "12:1:no", "11:0:yes"};
    StoreAndUse();
    ASSERT_EQ(OnDisk(), used);
    SetNotes({n13, n12, n11});
    sim.SetFault(tavrin::chinaren::kClassHost, "/online/online_msg.jsp",
                 sim::Fault::CutShortAfter("回复</a></td></tr>\r\n", "</html>"));
    Update(0);
    sim.ClearFaults();
    EXPECT_EQ(OnDisk(), used);
    EXPECT_NE(LastLine(), "[小纸条]更新完成, 0条新信息.");
}

// The same cut on a newest-first run: the note it never reached must not
// fall below the stop mark.
TEST_F(ChinaRenReadAll, ANewestFirstRunOnAPageCutAtARowsEndLosesNoNewNote)
{
    SetNotes({n13, n12, n11});
    Update(0);
    const sim::chinaren::Note n15 = MakeNote("15", "tom", "five");
    SetNotes({n15, n14, n13, n12, n11});
    sim.SetFault(tavrin::chinaren::kClassHost, "/online/online_msg.jsp",
                 sim::Fault::CutShortAfter("回复</a></td></tr>\r\n", "</html>"));
    Update(1);
    sim.ClearFaults();
    Update(1);
    std::vector<std::string> ids;
    for (const std::string& s : Stored())
        ids.push_back(s.substr(s.find(':') + 1));
    EXPECT_NE(std::find(ids.begin(), ids.end(), "14"), ids.end()) << "14 never stored";
}

// Notes whose text looks like the page's own markup: the page still reads
// whole and every note stays with what the user did to it.
TEST_F(ChinaRenReadAll, NoteTextsLikeTheMarkupKeepEveryNote)
{
    const std::vector<std::string> used = {"13:0:no", "12:1:no", "11:0:yes"};
    const struct {
        const char* text;
        const char* end;
    } cases[] = {
        {"a<tr bgcolor=#123>b", "[小纸条]更新完成, 0条新信息."},
        {"</table></html>", "[小纸条]更新完成, 0条新信息."},
        {"</form>", "[小纸条]更新完成, 0条新信息."},
        {"a</td>b", "[小纸条]更新完成, 0条新信息."},
        // A text that ends its row leaves a note that does not read: held,
        // it stays as it was, and the run goes on.
        {"a</tr>b", "[小纸条]更新完成, 0条新信息."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        StoreAndUse();
        ASSERT_EQ(OnDisk(), used);
        sim::chinaren::Note odd = n12;
        odd.content = c.text;
        SetNotes({n13, odd, n11});
        Update(0);
        EXPECT_EQ(OnDisk(), used);
        EXPECT_EQ(LastLine(), c.end);
    }
}

// A page without a single note row cannot be told from a page of the class
// that is not the list: it empties nothing.
TEST_F(ChinaRenReadAll, APageWithoutANoteRowEmptiesNothing)
{
    const std::vector<std::string> used = {"13:0:no", "12:1:no", "11:0:yes"};
    StoreAndUse();
    SetNotes({});
    Update(0);
    EXPECT_EQ(OnDisk(), used);
}

// The note page as a site may well send it: a page the update cannot read
// drops no note, one odd note stops no update, and the next newest-first
// run brings what is new. Each row: how the site writes the page, the notes
// on disk with their marks after a read-all, its closing line and the notes
// it could not read, then what a newest-first run brings once 15 is new.
TEST_F(ChinaRenReadAll, ReadsWhatTheSiteListsHoweverThePageIsWritten)
{
    const std::vector<std::string> used = {"13:0:no", "12:1:no", "11:0:yes"};
    const std::vector<std::string> newest = {"15:0:no", "14:0:no", "13:0:no", "12:1:no", "11:0:yes"};
    const sim::chinaren::Note n15 = MakeNote("15", "tom", "five");
    using Rewrite = std::function<void(std::string&)>;
    // The reply link of the note numbered id taken out (a member who left).
    auto unlinked = [](std::vector<std::string> ids) -> Rewrite {
        return [ids](std::string& body) {
            for (const std::string& id : ids) {
                const size_t box = body.find("name=msgid value=\"" + id + "\"");
                const size_t link = body.find("<a href=\"online_sendmsg.jsp", box);
                if (box != std::string::npos && link != std::string::npos)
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
    sim::chinaren::Note tr = n12;
    tr.content = "a</tr>b";
    struct Case {
        const char* name;
        std::vector<sim::chinaren::Note> notes;
        Rewrite rewrite;
        std::vector<std::string> after;
        const char* end;
        std::vector<std::string> unread;
    } cases[] = {
        {"text after the page's end", {n14, n13, n12, n11},
         [](std::string& body) { body += "<script>count();</script>\r\n<!-- 0.012 s -->"; },
         {"14:0:no", "13:0:no", "12:1:no", "11:0:yes"}, "[小纸条]更新完成, 1条新信息.", {}},
        {"no page end", {n14, n13, n12, n11}, replaced("</html>", ""),
         {"14:0:no", "13:0:no", "12:1:no", "11:0:yes"}, "[小纸条]更新完成, 1条新信息.", {}},
        // The held note stays as it was, the run goes on to the new one.
        {"a note text with a row's end", {n14, n13, tr, n11}, [](std::string&) {},
         {"14:0:no", "13:0:no", "12:1:no", "11:0:yes"}, "[小纸条]更新完成, 1条新信息.",
         {"[小纸条]无法读取小纸条, 编号12."}},
        // The held note stays as it was; the new one waits for a page that
        // shows it whole.
        {"a held and a new note without their reply links", {n14, n13, n12, n11}, unlinked({"14", "12"}), used,
         "[小纸条]更新完成, 0条新信息.", {"[小纸条]无法读取小纸条, 编号14.", "[小纸条]无法读取小纸条, 编号12."}},
        {"no row reads while the boxes list the notes", {n14, n13, n12, n11},
         replaced("<tr bgcolor=#FFFFFF>", "<tr bgcolor=\"#FFFFFF\">"), used, "[小纸条]读取网页错误, 更新失败.", {}},
        // A page without a note cannot be told from one that is not the list.
        {"a whole, empty list", {}, [](std::string&) {}, used, "[小纸条]更新完成, 0条新信息.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAndUse();
        ASSERT_EQ(OnDisk(), used);
        SetNotes(c.notes);
        sim.SetFault(tavrin::chinaren::kClassHost, "/online/online_msg.jsp",
                     sim::Fault::Rewritten([rewrite = c.rewrite](const sim::Request&, sim::Response& r) {
                         rewrite(r.body);
                     }));
        const size_t from = ClassLog(schoolClass).size();
        Update(0);
        sim.ClearFaults();
        EXPECT_EQ(OnDisk(), c.after);
        EXPECT_EQ(Listed(), c.after);
        EXPECT_EQ(LastLine(), c.end);
        std::vector<std::string> unread;
        for (const std::string& line : Tail(from))
            if (line.find("无法读取") != std::string::npos)
                unread.push_back(line);
        EXPECT_EQ(unread, c.unread);

        SetNotes({n15, n14, n13, n12, n11});
        Update(1);
        EXPECT_EQ(OnDisk(), newest);
    }
}

// A newest-first run goes past a note that does not read, stores those that
// do and sets its mark from them; one that reads later is brought while it
// is above the mark.
TEST_F(ChinaRenReadAll, ANewestFirstRunGoesPastANoteThatDoesNotRead)
{
    const sim::chinaren::Note n15 = MakeNote("15", "tom", "five");
    struct Case {
        const char* odd;
        std::vector<std::string> stored;
        const char* last;
        std::vector<std::string> next;
    } cases[] = {
        // Read on the next run: it stands above the mark.
        {"15", {"14:0:no", "13:0:no", "12:0:no", "11:0:no"}, "14",
         {"15:0:no", "14:0:no", "13:0:no", "12:0:no", "11:0:no"}},
        // Below the mark of the note above it: passed over for good, as a
        // row that does not read is.
        {"14", {"15:0:no", "13:0:no", "12:0:no", "11:0:no"}, "15", {"15:0:no", "13:0:no", "12:0:no", "11:0:no"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.odd);
        {
            CClassStore::ItemsLock lock = store->LockItems();
            store->GetXmlFile()->Clear();
            store->LoadItems(FALSE);
        }
        SetNotes({n13, n12, n11});
        Update(0);
        std::vector<sim::chinaren::Note> notes = {n15, n14, n13, n12, n11};
        for (sim::chinaren::Note& note : notes)
            if (note.id == c.odd)
                note.content = "a</tr>b";
        SetNotes(notes);
        const size_t from = ClassLog(schoolClass).size();
        Update(1);
        EXPECT_EQ(OnDisk(), c.stored);
        std::vector<std::string> last = Stored("last");
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(last[0].substr(last[0].find(':') + 1), c.last);
        const std::vector<std::string> lines = Tail(from);
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("[小纸条]无法读取小纸条, 编号") + c.odd + "."),
                  lines.end());
        EXPECT_EQ(LastLine(), "[小纸条]更新完成, 1条新信息.");
        SetNotes({n15, n14, n13, n12, n11});
        Update(1);
        EXPECT_EQ(OnDisk(), c.next);
    }
}

// A whole note page that lists every held note keeps them all with their
// marks, whatever else the page holds; a page whose note rows all fail to
// read, their boxes without a number, is a failed read, not a page read.
TEST_F(ChinaRenReadAll, AReadAllOfAnOrdinaryOrUnreadablePageKeepsTheHeldNotes)
{
    const std::vector<std::string> used = {"13:0:no", "12:1:no", "11:0:yes"};
    using Rewrite = std::function<void(std::string&)>;
    auto inserted = [](std::string before, std::string text) -> Rewrite {
        return [before, text](std::string& body) {
            const size_t at = body.find(before);
            ASSERT_NE(at, std::string::npos) << before;
            body.insert(at, text);
        };
    };
    struct Case {
        const char* name;
        Rewrite rewrite;
        const char* end;
    } cases[] = {
        {"a select-all box in the header row", inserted("选择</td>", "<input type=checkbox name=msgid onclick=all(this)>"),
         "[小纸条]更新完成, 0条新信息."},
        // The list's "select all" box and its delete button under the table.
        {"a select-all box under the table",
         inserted("\r\n</body>", "<input type=checkbox name=msgid onclick=all(this)>全选 <input type=button value=删除>"),
         "[小纸条]更新完成, 0条新信息."},
        // Three notes listed, none reads: nothing is known of them.
        {"every box without a number",
         [](std::string& body) {
             for (const char* id : {"13", "12", "11"}) {
                 const std::string box = std::string(" value=\"") + id + "\"";
                 body.erase(body.find(box), box.size());
             }
         },
         "[小纸条]读取网页错误, 更新失败."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAndUse();
        ASSERT_EQ(OnDisk(), used);
        SetNotes({n13, n12, n11});
        sim.SetFault(tavrin::chinaren::kClassHost, "/online/online_msg.jsp",
                     sim::Fault::Rewritten([rewrite = c.rewrite](const sim::Request&, sim::Response& r) {
                         rewrite(r.body);
                     }));
        Update(0);
        sim.ClearFaults();
        EXPECT_EQ(OnDisk(), used);
        EXPECT_EQ(LastLine(), c.end);
    }
}

// A note the site deleted while a read-all waited for its page (made before
// the delete) stays deleted: told done, it comes back neither in the list
// nor on disk, nor is it counted new.
TEST_F(ChinaRenReadAll, ASiteDeleteDuringAReadAllStaysDone)
{
    StoreAndUse();
    store->SetSaveDelay(600000);
    auto gate = std::make_shared<sim::Gate>();
    // The update reads the page twice and lists the second: that one is
    // made, then held.
    auto served = std::make_shared<std::atomic<int>>(0);
    sim.SetFault(tavrin::chinaren::kClassHost, "/online/online_msg.jsp",
                 sim::Fault::Rewritten([gate, served](const sim::Request&, sim::Response&) {
                     if (++*served == 2)
                         gate->Pass();
                 }));
    store->StartUpdate(0);
    ASSERT_TRUE(gate->WaitArrivals(1));
    std::string custoId;
    {
        CClassStore::ItemsLock lock = store->LockItems();
        custoId = store->FindItem("12", "")->m_custoId.Str();
    }
    const size_t from = ClassLog(schoolClass).size();
    Delete({custoId});
    const std::vector<std::string> lines = Tail(from);
    ASSERT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                               return line.find("成功") != std::string::npos &&
                                      line.find("编号12") != std::string::npos;
                           }),
              lines.end());

    gate->Open();
    Await([&] { return store->IsUpdating(); });
    sim.ClearFaults();
    Await([&] { return store->GetXmlFile()->IsModified(); });
    {
        CClassStore::ItemsLock lock = store->LockItems();
        EXPECT_EQ(store->FindItem("12", ""), nullptr);
    }
    EXPECT_EQ(OnDisk(), (std::vector<std::string>{"13:0:no", "11:0:yes"}));
    EXPECT_EQ(store->GetNewNoteCount(), 0);
    EXPECT_EQ(LastLine(), "[小纸条]更新完成, 0条新信息.");
}

} // namespace
} // namespace tavrin::test
