/*
 * Tests sending, replying and deleting private notes on the 5460 store, and rendering a note page,
 * against the simulated site. Error message boxes are captured through TakeMessageBoxLog: the
 * constructor drains that log, and Boxes checks that each box is an error box before returning its
 * texts. StoreThreeNotes seeds the site, runs a mode 1 update and marks, so each test's log and
 * code checks start after the stored notes. The delete tests check the store, the XML on disk, the
 * submitted form, and the verdict the list page gives when the submit answer proves nothing.
 */
#include "tests/providers/5460/PrivateStore5460Fixture.h"

#include "tests/providers/common/SiteDeletes.h"

#include "core/model/ContactStore.h"
#include "platform/win/MessageBox.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/StrayBytes.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>

namespace tavrin::test {
namespace {

// The list page of notes and the form that both sends and deletes; the Operation field tells the
// two apart.
const char kList[] = "/gy5460/jsp/privacy/privacyDisplay.jsp";
const char kSubmit[] = "/gy5460/jsp/privacy/privacySubmit.jsp";

std::string Repeat(const std::string& unit, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

std::string ReadFile(const std::string& path)
{
    // Binary mode, so the bytes are read as written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class PrivatePostTest : public PrivateStore5460Test {
protected:
    // Drains boxes left by setup, so Boxes returns only this test's boxes.
    PrivatePostTest() { win::TakeMessageBoxLog(); }

    std::vector<std::string> Boxes()
    {
        std::vector<std::string> out;
        for (const auto& box : win::TakeMessageBoxLog()) {
            EXPECT_EQ(box.caption, "错误");
            EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONHAND));
            out.push_back(box.text);
        }
        return out;
    }

    // Stores the notes 503, 502 and 501 from 甲 and 乙.
    void StoreThreeNotes()
    {
        SetNotes({MakeNote("503", "一", "a", "甲", "11"), MakeNote("502", "二", "b", "乙", "12"),
                  MakeNote("501", "三", "c", "甲", "11")});
        Update(1);
        Mark();
    }

    CString CustoIdOf(const char* id)
    {
        // Holds the item lock during the lookup; a note that is not stored gives an empty CString.
        auto lock = store->LockItems();
        CPrivateItem* item = store->FindItem(id, "");
        return item ? item->m_custoId : CString();
    }
};

TEST_F(PrivatePostTest, SendLimitsInCharacters)
{
    // The limits count characters: 60 double-byte characters pass just as 60 ASCII letters do.
    const std::string subject60 = Repeat("题", 60);
    const std::string content2000 = Repeat("文", 2000);
    struct Case {
        std::string subject, content;
        const char* box;  // nullptr: sent
    } cases[] = {
        {subject60, content2000, nullptr},
        {Repeat("a", 60), Repeat("b", 2000), nullptr},
        {subject60 + "x", "c", "输入的悄悄话主题长度不能大于60个字！"},
        {"s", content2000 + "x", "输入的悄悄话内容长度不能大于2000个字！"},
        // Both over: only the body is named.
        {subject60 + "x", content2000 + "x", "输入的悄悄话内容长度不能大于2000个字！"},
        {"", "c", "请输入想要发送的主题和信息！"},
        {"s", "", "请输入想要发送的主题和信息！"},
    };
    for (const Case& c : cases) {
        // The subject's byte length tells the cases apart in a failure message.
        SCOPED_TRACE(c.subject.size());
        sim.ClearLog();
        Mark();
        store->Send(CString(c.subject), CString(c.content), "甲", "", "11", 0);
        window.Pump();
        const size_t posts = sim.Count(kSubmit);
        if (c.box) {
            // A refused send shows one box, posts nothing and logs only the start line.
            EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
            EXPECT_EQ(posts, 0u);
            EXPECT_EQ(NoteLog(), (std::vector<std::string>{"[悄悄话]开始发送..."}));
        } else {
            EXPECT_TRUE(Boxes().empty());
            EXPECT_EQ(posts, 1u);
            EXPECT_EQ(NoteLog(), (std::vector<std::string>{"[悄悄话]开始发送...", "[悄悄话]发送成功.",
                                                           "[悄悄话]发送完成."}));
        }
        // Each attempt, sent or refused, posts code 12 exactly once.
        EXPECT_EQ(Codes(false), std::vector<int>{12});
    }
}

TEST_F(PrivatePostTest, SendEncodesTheFormAndEmptiesTheComposeTexts)
{
    CContactStore* contacts = Contacts(schoolClass);
    contacts->SetComposeSubject("a&b=c 主题");
    contacts->SetComposeContent("x&y=1+2%");
    store->Send(contacts->GetComposeSubject(), contacts->GetComposeContent(), "甲&乙", "jia", "11", 0);

    auto posts = sim.Requests(kSubmit);
    ASSERT_EQ(posts.size(), 1u);
    // The simulator decodes the form, so each value must arrive exactly as given, its & = + % and
    // Chinese characters included.
    EXPECT_EQ(posts[0].Field("Title"), "a&b=c 主题");
    EXPECT_EQ(posts[0].Field("Info"), "x&y=1+2%");
    EXPECT_EQ(posts[0].Field("ReceiverName"), "甲&乙");
    EXPECT_EQ(posts[0].Field("ReceiverID"), "11");
    EXPECT_EQ(posts[0].Field("classID"), "301");
    // 1 marks a send; the delete tests expect 2.
    EXPECT_EQ(posts[0].Field("Operation"), "1");
    // A successful send empties the contact store's compose texts.
    EXPECT_TRUE(contacts->GetComposeSubject().IsEmpty());
    EXPECT_TRUE(contacts->GetComposeContent().IsEmpty());
    // The simulator filed it for member 11.
    EXPECT_EQ(sim.Edit([](sim::Scenario& s) { return s.Class("301").notes.at(0).receiverId; }), "11");
}

TEST_F(PrivatePostTest, FailedSendKeepsTheComposeTexts)
{
    CContactStore* contacts = Contacts(schoolClass);
    contacts->SetComposeSubject("题");
    contacts->SetComposeContent("文");
    // A 200 answer without the success text counts as a failed send and keeps the compose texts.
    sim.SetFault("", kSubmit, sim::Fault::WithStatus(200));
    store->Send("题", "文", "甲", "", "11", 0);
    EXPECT_EQ(NoteLog(), (std::vector<std::string>{"[悄悄话]开始发送...", "[悄悄话]发送失败."}));
    EXPECT_EQ(contacts->GetComposeSubject(), CString("题"));

    Mark();
    // Clears the cookie and sets a wrong password, so the store has to sign in again and fails.
    account.SetCookie("");
    account.SetUserNameAndPassword("li", "wrong");
    store->Send("题", "文", "甲", "", "11", 0);
    EXPECT_EQ(NoteLog(), (std::vector<std::string>{"[悄悄话]开始发送...", "[悄悄话]登录失败, 无法发送."}));
    window.Pump();
    EXPECT_EQ(Codes(false), std::vector<int>{12});
}

// The site's success text is found by its bytes: a broken double-byte
// character before it does not take a note that went for failed.
TEST_F(PrivatePostTest, TheSuccessTextAfterABrokenCharacterStillCounts)
{
    CContactStore* contacts = Contacts(schoolClass);
    for (const sim::StrayByte& where : sim::StrayBytes()) {
        SCOPED_TRACE(where.name);
        auto seen = std::make_shared<std::atomic<int>>(0);
        // Wraps the site's success text with a stray byte at each position in turn; seen counts
        // how often the text was in the answer.
        sim.SetFault("", kSubmit, sim::AroundTexts({"同学悄悄话发送成功！"}, where, seen));
        contacts->SetComposeContent("文");
        Mark();
        store->Send("题", "文", "甲", "", "11", 0);
        // Clears the fault before the checks, so a failed expectation cannot leave it for the next
        // case.
        sim.ClearFaults();
        EXPECT_EQ(seen->load(), 1) << "the site's text in its answer";
        const std::vector<std::string> log = NoteLog();
        EXPECT_NE(std::find(log.begin(), log.end(), "[悄悄话]发送成功."), log.end());
        EXPECT_TRUE(contacts->GetComposeContent().IsEmpty());
    }
}

TEST_F(PrivatePostTest, AnswerGoesToTheStoredNameAndMarksTheNote)
{
    StoreThreeNotes();
    const CString custoId = CustoIdOf("502");
    ASSERT_FALSE(custoId.IsEmpty());
    store->SetComposeSubject("回");
    store->SetComposeContent("好的");
    CPrivateItem* note = store->FindItem("502", "");
    // The last argument is the note's custo_id as an int; the receiver comes from the stored note.
    store->Reply("回", "好的", note->m_realName, note->m_userName, note->m_userId, atoi(custoId));

    auto posts = sim.Requests(kSubmit);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].Field("ReceiverID"), "12");
    EXPECT_EQ(posts[0].Field("ReceiverName"), "乙");
    EXPECT_EQ(NoteLog(), (std::vector<std::string>{"[悄悄话]开始回复...", "[悄悄话]回复成功.", "[悄悄话]回复完成."}));
    EXPECT_TRUE(store->GetComposeSubject().IsEmpty());
    EXPECT_TRUE(store->GetComposeContent().IsEmpty());
    // A reply marks the answered note "yes", saves the file and shows the note as replied on its
    // page.
    EXPECT_EQ(store->FindItem("502", "")->m_replyStatus, CString("yes"));
    // Saved: the file on disk says so.
    const std::string file = ReadFile(ClassFolder("301") + "/private.xml");
    EXPECT_NE(file.find("<reply_status>yes</reply_status>"), std::string::npos);
    EXPECT_NE(store->RenderPage(custoId).Find("var replied = \"是\";"), -1);

    // An empty subject is refused for an answer too.
    Mark();
    store->Reply("", "x", "乙", "", "12", atoi(custoId));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"请输入想要发送的主题和信息！"});
    // The refused reply posts nothing: the count stays at the one earlier reply.
    EXPECT_EQ(sim.Requests(kSubmit).size(), 1u);
}

TEST_F(PrivatePostTest, AnswerToANoteNoLongerStored)
{
    StoreThreeNotes();
    // 77 matches no stored note: the reply is still sent, and every note stays unanswered.
    store->Reply("回", "好的", "乙", "", "12", 77);
    EXPECT_EQ(NoteLog(), (std::vector<std::string>{"[悄悄话]开始回复...", "[悄悄话]回复成功.", "[悄悄话]回复完成."}));
    for (const Stored& s : Document())
        EXPECT_EQ(s.replyStatus, "no");
}

TEST_F(PrivatePostTest, DeleteRemovesLocallyThenAtTheProvider)
{
    StoreThreeNotes();
    ASSERT_EQ(IdsOnDisk(*store), (std::vector<std::string>{"503", "502", "501"}));
    CStringArray ids;
    ids.Add(CustoIdOf("503"));
    // 999 matches nothing and is skipped, so only 503 is submitted.
    ids.Add("999");
    store->Delete(ids, 0);

    EXPECT_EQ(store->GetItemCount(), 2);
    EXPECT_EQ(store->FindItem("503", ""), nullptr);
    EXPECT_EQ(Document().size(), 2u);
    // The site deleted it: so has the file, before any update.
    EXPECT_EQ(IdsOnDisk(*store), (std::vector<std::string>{"502", "501"}));
    // After the delete, the file on disk matches memory, with no unsaved change.
    EXPECT_FALSE(store->GetXmlFile()->IsModified());
    auto posts = sim.Requests(kSubmit);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].Field("Operation"), "2");
    EXPECT_EQ(posts[0].Field("isDelete"), "503");
    EXPECT_EQ(NoteLog(), (std::vector<std::string>{"[悄悄话]开始删除...", "[悄悄话]开始删除悄悄话, 编号503...",
                                                   "[悄悄话]成功删除留言, 编号503...", "[悄悄话]删除完成."}));
    window.Pump();
    // Delete posts code 6 once.
    EXPECT_EQ(Codes(false), std::vector<int>{6});
}

TEST_F(PrivatePostTest, AFailedDeleteIsJudgedByTheListPage)
{
    StoreThreeNotes();
    // Every submit in these cases fails, so the list page alone decides.
    sim.SetFault("", kSubmit, sim::Fault::DropConnection());
    struct Case {
        const char* id;
        std::function<void()> arrange;
        // The cases run in order on one store; a failed delete leaves 503 stored for the last
        // case.
        const char* line;
    } cases[] = {
        {"503", [] {}, "[悄悄话]删除悄悄话失败, 编号503."},
        {"502",
         [&] {
             sim.Edit([](sim::Scenario& s) {
                 auto& notes = s.Class("301").notes;
                 // Removes 502 from the site, so the list page no longer shows it.
                 notes.erase(notes.begin() + 1);
             });
         },
         "[悄悄话]删除悄悄话成功, 编号502."},
        {"501", [&] { sim.SetFault("", kList, sim::Fault::DropConnection()); }, "[悄悄话]删除悄悄话失败, 编号501."},
        // Still listed, though its block does not read: not gone.
        {"503",
         [&] {
             sim.SetFault("", kList, sim::Fault::Rewritten([](const sim::Request&, sim::Response& response) {
                              // Strips the first link to privacySend.jsp through its closing tag,
                              // the 4 being the length of "</a>", so that note's block no longer
                              // reads.
                              const size_t link = response.body.find("<a href=\"privacySend.jsp");
                              if (link != std::string::npos)
                                  response.body.erase(link, response.body.find("</a>", link) + 4 - link);
                          }));
         },
         "[悄悄话]删除悄悄话失败, 编号503."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        c.arrange();
        Mark();
        CStringArray ids;
        ids.Add(CustoIdOf(c.id));
        store->Delete(ids, 0);
        EXPECT_TRUE(Logged(c.line));
        EXPECT_EQ(NoteLog().back(), "[悄悄话]删除完成.");
        // Only a note the list page no longer shows leaves here.
        EXPECT_EQ(store->FindItem(c.id, "") == nullptr, std::string(c.line).find("成功") != std::string::npos);
    }
}

// The site gives no sign of its own: a delete is done on any page of the
// site, never on a failed request, an error status, an empty answer or the
// sign-in page; then the list page decides. The timer's next update agrees.
TEST_F(PrivatePostTest, ADeleteIsNeverTakenForDoneOnANonAnswer)
{
    // Answers with an empty body; notTheList answers with a site page that is not the list.
    const auto emptied = [](const sim::Request&, sim::Response& response) { response.body.clear(); };
    const auto notTheList = [](const sim::Request&, sim::Response& response) {
        response.body =
            "<html><head><title>5460中国同学录</title></head><body><p>对不起，您不是该班成员。</p></body></html>";
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* line;
        // Whether the simulated site still holds the note after the delete.
        bool onSite;
    } cases[] = {
        {"the site's page", [] {}, "[悄悄话]成功删除留言, 编号503...", false},
        {"an error status", [&] { sim.SetFault("", kSubmit, sim::Fault::WithStatus(500)); },
         "[悄悄话]删除悄悄话失败, 编号503.", true},
        {"an empty answer", [&] { sim.SetFault("", kSubmit, sim::Fault::Empty()); },
         "[悄悄话]删除悄悄话失败, 编号503.", true},
        // Done on the site all the same: the list page tells it.
        {"an empty answer, the note gone", [&] { sim.SetFault("", kSubmit, sim::Fault::Rewritten(emptied)); },
         "[悄悄话]删除悄悄话成功, 编号503.", false},
        {"the sign-in page of a lost session", [&] { sim.SetFault("", kSubmit, sim::Fault::ExpiredSession()); },
         "[悄悄话]删除悄悄话失败, 编号503.", true},
        {"the list page empty as well",
         [&] {
             sim.SetFault("", kSubmit, sim::Fault::Rewritten(emptied));
             sim.SetFault("", kList, sim::Fault::Empty());
         },
         "[悄悄话]删除悄悄话失败, 编号503.", false},
        // The list page tells only when it is the whole list.
        {"the list page cut short before the note",
         [&] {
             sim.SetFault("", kSubmit, sim::Fault::Empty());
             sim.SetFault("", kList, sim::Fault::CutShortAfter("<tr>"));
         },
         "[悄悄话]删除悄悄话失败, 编号503.", true},
        {"the list page cut short inside the note",
         [&] {
             sim.SetFault("", kSubmit, sim::Fault::Empty());
             sim.SetFault("", kList, sim::Fault::CutShortAfter("<br>"));
         },
         "[悄悄话]删除悄悄话失败, 编号503.", true},
        {"the list page cut short, closed, inside the note",
         [&] {
             sim.SetFault("", kSubmit, sim::Fault::Empty());
             sim.SetFault("", kList, sim::Fault::CutShortAfter("<br>", "</html>"));
         },
         "[悄悄话]删除悄悄话失败, 编号503.", true},
        {"a page of the site that is not the list",
         [&] {
             sim.SetFault("", kSubmit, sim::Fault::Empty());
             sim.SetFault("", kList, sim::Fault::Rewritten(notTheList));
         },
         "[悄悄话]删除悄悄话失败, 编号503.", true},
        // An empty list is a real answer.
        {"the list page left empty",
         [&] {
             sim.SetFault("", kSubmit, sim::Fault::Rewritten(emptied));
             sim.Edit([](sim::Scenario& s) {
                 auto& notes = s.Class("301").notes;
                 notes.erase(notes.begin() + 1, notes.end());
             });
         },
         "[悄悄话]删除悄悄话成功, 编号503.", false},
    };
    // Ids from 510 up: each case gets a new note above 502 and above any note from an earlier
    // case.
    int number = 510;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A note of its own for each case, newer than every stored one.
        const std::string id = std::to_string(number++);
        // Replaces the site's notes with the case's note and 502, then stores them with a mode 1
        // update.
        SetNotes({MakeNote(id, "新", "d", "甲", "11"), MakeNote("502", "二", "b", "乙", "12")});
        Update(1);
        ASSERT_NE(store->FindItem(id.c_str(), ""), nullptr);
        Mark();
        c.arrange();
        CStringArray ids;
        ids.Add(CustoIdOf(id.c_str()));
        store->Delete(ids, 0);
        sim.ClearFaults();
        CString line(c.line);
        // The expected lines are written for 503 and rewritten with the case's id.
        line.Replace("503", id.c_str());
        EXPECT_EQ(NoteLog(), (std::vector<std::string>{"[悄悄话]开始删除...", "[悄悄话]开始删除悄悄话, 编号" + id + "...",
                                                       line.Str(), "[悄悄话]删除完成."}));
        const bool onSite = sim.Edit([&](sim::Scenario& s) {
            for (const sim::Note& n : s.Class("301").notes)
                if (n.id == id)
                    return true;
            return false;
        });
        EXPECT_EQ(onSite, c.onSite);
        // A note stays stored exactly when the line reports a failure.
        const bool kept = std::string(c.line).find("失败") != std::string::npos;
        EXPECT_EQ(store->FindItem(id.c_str(), "") != nullptr, kept);
        // The timer's next update: a note the site keeps is listed.
        Update(1);
        // A note still on the site must come back, or already be stored, after the next update.
        if (c.onSite) {
            EXPECT_NE(store->FindItem(id.c_str(), ""), nullptr);
        }
    }
}

TEST_F(PrivatePostTest, DeleteWithoutMatchingNotes)
{
    StoreThreeNotes();
    for (bool empty : {true, false}) {
        Mark();
        CStringArray ids;
        if (!empty)
            ids.Add("999");
        store->Delete(ids, 0);
        EXPECT_EQ(NoteLog(), (std::vector<std::string>{"[悄悄话]开始删除...", "[悄悄话]删除完成."}));
        window.Pump();
        EXPECT_EQ(Codes(false), std::vector<int>{6});
    }
    // Neither pass submits anything, yet both post code 6.
    EXPECT_EQ(sim.Count(kSubmit), 0u);
    EXPECT_EQ(store->GetItemCount(), 3);
}

TEST_F(PrivatePostTest, DeleteStopsAtASignInFailure)
{
    StoreThreeNotes();
    account.SetCookie("");
    account.SetUserNameAndPassword("li", "wrong");
    CStringArray ids;
    ids.Add(CustoIdOf("503"));
    ids.Add(CustoIdOf("502"));
    store->Delete(ids, 0);
    EXPECT_EQ(NoteLog(), (std::vector<std::string>{"[悄悄话]开始删除...", "[悄悄话]开始删除悄悄话, 编号503...",
                                                   "[悄悄话]登录失败, 无法删除悄悄话.", "[悄悄话]删除完成."}));
    EXPECT_EQ(store->GetItemCount(), 3);
}

TEST_F(PrivatePostTest, NotePage)
{
    // A title with a quote and a backslash, a content with allowed and disallowed markup, and a
    // sender name that closes a script tag.
    SetNotes({MakeNote("503", "a\"b\\c", "<b>粗</b><script>alert(1)</script><img src=x onerror=y>", "甲</script>",
                       "11")});
    Update(1);
    const CString page = store->RenderPage(CustoIdOf("503"));
    // Quotes and backslashes are escaped for the script string.
    EXPECT_NE(page.Find("var title = \"a\\\"b\\\\c\";"), -1);
    EXPECT_EQ(page.Find("alert"), -1);
    EXPECT_EQ(page.Find("onerror"), -1);
    // Allowed markup stays, escaped for the script string like every value.
    EXPECT_NE(page.Find("var content = \"\\x3Cb\\x3E粗\\x3C/b\\x3E"), -1);
    EXPECT_NE(page.Find("var real_name = \"甲\\x3C/script\\x3E\";"), -1);
    EXPECT_NE(page.Find("var replied = \"否\";"), -1);
    // The markers stay.
    EXPECT_NE(page.Find("<!--在线信息数据变量赋值开始-->"), -1);

    // An empty custo_id gives a page with empty values and an unanswered mark.
    const CString empty = store->RenderPage("");
    EXPECT_NE(empty.Find("var title = \"\";"), -1);
    EXPECT_NE(empty.Find("var replied = \"否\";"), -1);

    // Without the template file, the rendered page is empty.
    std::filesystem::remove(dir.Path() / "styles" / "5460" / "default" / "private.html");
    EXPECT_TRUE(store->RenderPage(CustoIdOf("503")).IsEmpty());
}

} // namespace
} // namespace tavrin::test
