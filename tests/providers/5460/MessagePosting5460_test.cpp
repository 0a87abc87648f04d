#include "tests/providers/5460/MessageFixture.h"

#include "platform/win/MessageBox.h"
#include "tests/sim/StrayBytes.h"

#include <atomic>
#include <cstdio>
#include <memory>

namespace tavrin::test {
namespace {

std::string Repeat(const std::string& piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

class MessagePosting5460Test : public MessageStore5460Test {
protected:
    MessagePosting5460Test()
    {
        win::ClearMessageBoxAnswers();
        win::TakeMessageBoxLog();
        Board({MakeMessage("102", "别人的", "2006-06-02 10:00", "b", "王五", "9"),
               MakeMessage("101", "我的", "2006-06-01 10:00", "a", "李四", "42")});
    }
    ~MessagePosting5460Test() override { win::ClearMessageBoxAnswers(); }

    void Send(const std::string& subject, const std::string& text)
    {
        store->SetComposeSubject(subject.c_str());
        store->SetComposeContent(text.c_str());
        store->StartSend(subject.c_str(), text.c_str(), 0);
        Await([&] { return store->IsSending() || store->IsUpdating(); });
    }
    void Reply(const std::string& text, const std::string& id)
    {
        store->SetComposeContent(text.c_str());
        store->StartReply("", text.c_str(), id.c_str(), 0);
        Await([&] { return store->IsReplying() || store->IsUpdating(); });
    }
    void Delete(std::vector<std::string> custoIds)
    {
        CStringArray ids;
        for (const std::string& id : custoIds)
            ids.Add(id.c_str());
        store->DeleteItems(ids, FALSE, 0);
        Await([&] { return store->IsDeleting(); });
    }
    // The texts of the boxes shown since the last call.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> out;
        for (const win::MessageBoxRecord& r : win::TakeMessageBoxLog())
            out.push_back(r.caption + ":" + r.text);
        return out;
    }
    std::vector<std::string> NewLog(size_t from)
    {
        auto log = ClassLog(schoolClass);
        return std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())),
                                        log.end());
    }
};

const char kIllegal[] = "错误:对不起，留言中包含非法字符：\n“<”“>”“&lt”“&gt;”！";

TEST_F(MessagePosting5460Test, SendChecksThenPostsAndClearsTheComposeText)
{
    struct Case {
        const char* name;
        std::string subject;
        std::string text;
        std::vector<int> answers;
        std::vector<std::string> boxes;
        bool posted;
    } cases[] = {
        {"limits in characters", Repeat("题", 30), Repeat("字", 2000), {}, {}, true},
        {"subject too long", Repeat("题", 31), "text", {}, {"错误:对不起，留言主题不能多于30个字！"}, false},
        {"text too long", "s", Repeat("a", 2001), {}, {"错误:对不起，留言不能多于2000个字！"}, false},
        {"empty subject, OK", "", "text", {IDOK}, {"信息:您的留言主题为空，就这样发送？"}, true},
        {"empty subject, cancelled", "", "text", {IDCANCEL}, {"信息:您的留言主题为空，就这样发送？"}, false},
        {"empty text, cancelled", "s", "", {IDCANCEL}, {"信息:您的留言为空，就这样发送？"}, false},
        {"angle bracket before the length", "s", Repeat("a", 2001) + ">", {}, {kIllegal}, false},
        {"&lt without its semicolon", "s", "a &lt b", {}, {kIllegal}, false},
        {"&gt without its semicolon", "s", "a &gt b", {}, {}, true},
        {"a bracket in the subject", "a<b", "text", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int answer : c.answers)
            win::QueueMessageBoxAnswer(answer);
        sim.ClearLog();
        const size_t logFrom = ClassLog(schoolClass).size();
        Send(c.subject, c.text);
        EXPECT_EQ(Boxes(), c.boxes);
        auto posts = sim.Requests(kSendPath);
        ASSERT_EQ(posts.size(), c.posted ? 1u : 0u);
        auto log = NewLog(logFrom);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "[留言]开始发送...");
        // Done only when sent: a cancelled or refused send never says so.
        EXPECT_EQ(std::find(log.begin(), log.end(), "[留言]发送完成.") != log.end(), c.posted);
        // 9, or 4 from the update a success starts.
        EXPECT_TRUE(Posted().back() == 9 || Posted().back() == 4);
        if (c.posted) {
            EXPECT_EQ(posts[0].Field("Subject"), c.subject);
            EXPECT_EQ(posts[0].Field("Info"), c.text);
            EXPECT_EQ(posts[0].Field("classID"), "301");
            EXPECT_TRUE(store->GetComposeContent().IsEmpty());
            EXPECT_TRUE(store->GetComposeSubject().IsEmpty());
            // The board is read back for the post, then updated.
            EXPECT_EQ(ListPages(), (std::vector<int>{1, 1}));
        } else {
            EXPECT_EQ(store->GetComposeContent(), CString(c.text.c_str()));
            EXPECT_TRUE(ListPages().empty());
        }
    }
}

TEST_F(MessagePosting5460Test, AFailedSendKeepsTheComposeText)
{
    struct Case {
        const char* name;
        sim::Fault fault;
    } cases[] = {
        {"server error", sim::Fault::WithStatus(500)},
        {"not found", sim::Fault::WithStatus(404)},
        {"signed out", sim::Fault::ExpiredSession()},
        {"dropped", sim::Fault::DropConnection()},
        {"empty answer", sim::Fault::Empty()},
        // Nothing is a sign of a post, even when the board took it: the user
        // is asked to update before trying again.
        {"empty answer, the post taken",
         sim::Fault::Rewritten([](const sim::Request&, sim::Response& response) { response.body.clear(); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.SetFault("", kSendPath, c.fault);
        sim.ClearLog();
        const size_t logFrom = ClassLog(schoolClass).size();
        Send("s", "text");
        EXPECT_EQ(NewLog(logFrom), (std::vector<std::string>{"[留言]开始发送...", "[留言]发送失败.",
                                                             "[留言]为避免重复, 请先更新后再重试."}));
        EXPECT_EQ(store->GetComposeContent(), CString("text"));
        EXPECT_TRUE(ListPages().empty());
        EXPECT_EQ(Posted().back(), 9);
        sim.ClearFaults();
    }
    // Sent with a single retry.
    sim.SetFault("", kSendPath, sim::Fault::DropConnection());
    sim.ClearLog();
    Send("s", "text");
    EXPECT_EQ(sim.Count(kSendPath), 2u);
}

// The site forgot every session (a restart) while the stored cookie is still
// fresh: it answers with a redirect to its sign-in page, or with its "please
// sign in" page itself. Either way the post goes again once after one new
// sign-in, and counts only when the board has it; an update reads on after
// one new sign-in too.
TEST_F(MessagePosting5460Test, ALostSessionIsRenewedOnceAndThePostRepeated)
{
    const char kLogin[] = "/gy5460/jsp/login/login.jsp";
    const char kList[] = "/gy5460/jsp/liuyan/liuyan.jsp";
    auto signIns = [&] {
        const auto logins = sim.Requests(kLogin);
        return std::count_if(logins.begin(), logins.end(), [](const sim::Request& r) { return r.method == "POST"; });
    };
    struct Case {
        const char* name;
        bool refuseSignIn;
        size_t sends;
        const char* line;
    } cases[] = {
        {"signed in again", false, 2, "[留言]发送成功."},
        {"the new sign-in refused too", true, 1, "[留言]发送失败."},
    };
    for (auto answer : {sim::Simulator::SignedOut::Redirect, sim::Simulator::SignedOut::Page}) {
        SCOPED_TRACE(answer == sim::Simulator::SignedOut::Page ? "the sign-in page at 200" : "a redirect");
        sim.SetSignedOutAnswer("5460", answer);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Update(0, 0); // signs in: the cookie is fresh
            sim.ExpireSessions();
            if (c.refuseSignIn)
                sim.SetFault("", kLogin, sim::Fault::WithoutCookies());
            sim.ClearLog();
            const size_t logFrom = ClassLog(schoolClass).size();
            const size_t accountFrom = AccountLog().size();
            const size_t eventsFrom = window.Codes(WM_ACCOUNT_EVENT, false).size();
            const std::string text = std::string(c.name) + (answer == sim::Simulator::SignedOut::Page ? " 1" : " 2");
            Send("重来", text);
            const auto log = NewLog(logFrom);
            EXPECT_NE(std::find(log.begin(), log.end(), c.line), log.end());
            EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                    [](const std::string& l) { return l == "[留言]发送成功." || l == "[留言]发送失败."; }),
                      1);
            // One new sign-in, then the post once more.
            EXPECT_EQ(signIns(), 1);
            EXPECT_EQ(sim.Requests(kSendPath).size(), c.sends);
            const auto account = AccountLog();
            EXPECT_EQ(std::count(account.begin() + static_cast<std::ptrdiff_t>(accountFrom), account.end(),
                                 "[登录]登录已失效, 重新登录..."),
                      1);
            bool onBoard = false;
            EditBoard([&](std::vector<sim::Message>& messages) {
                for (const sim::Message& m : messages)
                    onBoard = onBoard || m.content == text;
            });
            EXPECT_EQ(onBoard, !c.refuseSignIn);
            EXPECT_EQ(store->GetComposeContent().IsEmpty(), !c.refuseSignIn);
            // The refused sign-in of the user's post is shown (event 5).
            const auto accountEvents = window.Codes(WM_ACCOUNT_EVENT, false);
            EXPECT_EQ(std::count(accountEvents.begin() + static_cast<std::ptrdiff_t>(eventsFrom), accountEvents.end(), 5),
                      c.refuseSignIn ? 1 : 0);
            sim.ClearFaults();
        }

        // An update: its first page again after one new sign-in.
        Update(0, 0);
        sim.ExpireSessions();
        sim.ClearLog();
        const size_t logFrom = ClassLog(schoolClass).size();
        Update(0, 0);
        EXPECT_EQ(signIns(), 1);
        const auto pages = sim.Requests(kList);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages[0].Field("PageNum"), pages[1].Field("PageNum"));
        EXPECT_EQ(NewLog(logFrom).back(), "[留言]更新完成.");
    }
}

TEST_F(MessagePosting5460Test, ReplyLimitsAndSuccess)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> boxes;
        bool posted;
    } cases[] = {
        {"1000 characters", Repeat("回", 1000), {}, true},
        {"1001 characters", Repeat("回", 1001), {"错误:对不起，留言不能多于1000个字！"}, false},
        {"empty, no question", "", {}, true},
        {"illegal", "a<b", {kIllegal}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearLog();
        const size_t logFrom = ClassLog(schoolClass).size();
        Reply(c.text, "102");
        EXPECT_EQ(Boxes(), c.boxes);
        auto posts = sim.Requests(kReplyFormPath);
        ASSERT_EQ(posts.size(), c.posted ? 1u : 0u);
        auto log = NewLog(logFrom);
        EXPECT_EQ(log.front(), "[留言]开始回复...");
        if (c.posted) {
            EXPECT_EQ(posts[0].Field("liuyanID"), "102");
            EXPECT_EQ(posts[0].Field("Info"), c.text);
            EXPECT_NE(std::find(log.begin(), log.end(), "[留言]回复成功."), log.end());
            EXPECT_NE(std::find(log.begin(), log.end(), "[留言]回复完成."), log.end());
            EXPECT_TRUE(store->GetComposeContent().IsEmpty());
            EXPECT_EQ(ListPages(), (std::vector<int>{1}));
        } else {
            EXPECT_EQ(log, std::vector<std::string>{"[留言]开始回复..."});
            EXPECT_EQ(Posted().back(), 10);
        }
    }
    sim.SetFault("", kReplyFormPath, sim::Fault::ExpiredSession());
    const size_t logFrom = ClassLog(schoolClass).size();
    Reply("again", "102");
    EXPECT_EQ(NewLog(logFrom), (std::vector<std::string>{"[留言]开始回复...", "[留言]回复失败.",
                                                         "[留言]为避免重复, 请先更新后再重试."}));
    EXPECT_EQ(store->GetComposeContent(), CString("again"));
}

// The board answers a post as usual but does not keep it: reading it back
// finds nothing of this account's, so the post failed and its text stays.
// A message or reply the store already holds is no proof either.
TEST_F(MessagePosting5460Test, APostTheBoardDidNotKeepFailsAndKeepsTheText)
{
    EditBoard([](std::vector<sim::Message>& b) { b[0].replies = {MakeReply("103", "2006-06-03 10:00", "好", "李四", "42")}; });
    Update(0, 0);
    struct Case {
        const char* name;
        bool lose;
        std::string subject, text, target;
        bool sent;
    } cases[] = {
        {"send lost", true, "新的", "一条\r\n新留言", "", false},
        {"send the same as a stored one", true, "我的", "a", "", false},
        {"send kept, with line breaks", false, "新的", "一条\r\n新留言", "", true},
        {"reply lost", true, "", "回 复", "102", false},
        {"reply the same as a stored one", true, "", "好", "102", false},
        {"reply kept", false, "", "回 复", "102", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Edit([&](sim::Scenario& s) { s.Class("301").losePosts = c.lose; });
        sim.ClearLog();
        const size_t logFrom = ClassLog(schoolClass).size();
        const bool reply = !c.target.empty();
        if (reply)
            Reply(c.text, c.target);
        else
            Send(c.subject, c.text);
        const char* verb = reply ? "回复" : "发送";
        const std::string start = std::string("[留言]开始") + verb + "...";
        std::vector<std::string> expected = {start};
        if (c.sent) {
            expected.push_back(std::string("[留言]") + verb + "成功.");
            expected.push_back(std::string("[留言]") + verb + "完成.");
        } else {
            expected.push_back(std::string("[留言]") + verb + "失败.");
            expected.push_back("[留言]为避免重复, 请先更新后再重试.");
        }
        auto log = NewLog(logFrom);
        // A success goes on with the update it starts.
        log.resize(std::min(log.size(), expected.size()));
        EXPECT_EQ(log, expected);
        EXPECT_EQ(store->GetComposeContent().IsEmpty(), c.sent);
        Await([&] { return store->IsUpdating(); });
    }
    sim.Edit([](sim::Scenario& s) { s.Class("301").losePosts = false; });
}

// A classmate's message that quotes the timed-out sentence and a password
// field (the site escapes "<" and ">", not quotes) is a message: the board
// reads, a post is sent once, and the session is kept.
TEST_F(MessagePosting5460Test, AMessageQuotingTheSignInPageIsReadAsAMessage)
{
    const char kLogin[] = "/gy5460/jsp/login/login.jsp";
    const std::string quoted = "您还没有登录或者登录已经超时，请重新登录 &lt;input name=\"passwd\" type=\"password\"&gt;"
                               " &lt;form action=\"login.jsp\"&gt; &lt;title&gt;请先登录&lt;/title&gt;";
    Board({MakeMessage("103", "登录?", "2006-06-03 10:00", quoted, "王五", "9"),
           MakeMessage("102", "别人的", "2006-06-02 10:00", "b", "王五", "9")});
    Update(0, 0); // the first sign-in
    sim.ClearLog();
    const size_t logFrom = ClassLog(schoolClass).size();
    Update(0, 0);
    EXPECT_EQ(NewLog(logFrom).back(), "[留言]更新完成.");
    ASSERT_FALSE(Document().empty());
    EXPECT_EQ(Document()[0].id, "103");
    EXPECT_NE(Document()[0].content.find("type=\"password\""), std::string::npos);

    // The post's answer and the board read back for it carry the message.
    Send("新的", "一条");
    const auto log = NewLog(logFrom);
    EXPECT_NE(std::find(log.begin(), log.end(), "[留言]发送成功."), log.end());
    EXPECT_EQ(sim.Requests(kSendPath).size(), 1u);
    EXPECT_EQ(sim.Count(kLogin), 0u);
    const auto account = AccountLog();
    EXPECT_EQ(std::count(account.begin(), account.end(), "[登录]登录已失效, 重新登录..."), 0);
}

TEST_F(MessagePosting5460Test, DeleteRemovesLocallyAndConfirmsOnTheBoard)
{
    Update(0, 0);
    ASSERT_EQ(Ids(), (std::vector<std::string>{"102", "101"}));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> custoIds;
        std::vector<std::string> lines;
        size_t deletes;
    } cases[] = {
        {"unknown custo_id", [] {}, {"9"}, {}, 0},
        {"empty list", [] {}, {}, {}, 0},
        {"another member's message", [] {}, {"2"}, {"[留言]开始删除留言, 编号102...", "[留言]无权删除该留言, 编号102..."}, 1},
        {"own message", [] {}, {"1"}, {"[留言]开始删除留言, 编号101...", "[留言]成功删除留言, 编号101..."}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        sim.ClearLog();
        const size_t logFrom = ClassLog(schoolClass).size();
        const size_t posted = Posted().size();
        Delete(c.custoIds);
        std::vector<std::string> expected = {"[留言]开始删除..."};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back("[留言]删除完成.");
        EXPECT_EQ(NewLog(logFrom), expected);
        EXPECT_EQ(sim.Count(kDeletePath), c.deletes);
        EXPECT_EQ(Posted().size(), posted + 1);
        EXPECT_EQ(Posted().back(), 5);
    }
    // The board refused another member's message: it stays listed, as it
    // stays on the board. The own message is gone.
    EXPECT_EQ(Ids(), (std::vector<std::string>{"102"}));
    ASSERT_EQ(store->GetItemCount(), 1);
    EXPECT_EQ(store->GetItem(0)->m_id, CString("102"));
}

TEST_F(MessagePosting5460Test, DeleteJudgesByTheMessagesOwnPage)
{
    sim.Edit([](sim::Scenario& s) {
        for (int id = 110; id < 114; ++id)
            s.Class("301").messages.insert(s.Class("301").messages.begin(),
                                           MakeMessage(std::to_string(id), "t", "2006-06-0" + std::to_string(id - 107) + " 10:00",
                                                       "x", "李四", "42"));
    });
    Update(0, 0);
    ASSERT_EQ(Ids().size(), 6u);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string custoId;
        std::string line;
        std::string id;
        bool kept;
    } cases[] = {
        // The request failed but the message is gone from the board.
        {"dropped, gone",
         [&] {
             sim.SetFault("", kDeletePath, sim::Fault::DropConnection());
             EditBoard([](std::vector<sim::Message>& b) { b.erase(b.begin()); });
         },
         "6", "[留言]成功删除留言, 编号113.", "113", false},
        {"dropped, still there", [&] { sim.SetFault("", kDeletePath, sim::Fault::DropConnection()); }, "5",
         "[留言]删除留言失败, 编号112.", "112", true},
        // A sign-in page is no success: the message still shows its form.
        {"signed out", [&] { sim.SetFault("", kDeletePath, sim::Fault::ExpiredSession()); }, "4",
         "[留言]删除留言失败, 编号111.", "111", true},
        {"check page signed out too",
         [&] {
             sim.SetFault("", kDeletePath, sim::Fault::DropConnection());
             sim.SetFault("", kReplyPath, sim::Fault::ExpiredSession());
             EditBoard([](std::vector<sim::Message>& b) {
                 b.erase(std::find_if(b.begin(), b.end(), [](const sim::Message& m) { return m.id == "110"; }));
             });
         },
         "3", "[留言]删除留言失败, 编号110.", "110", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const size_t logFrom = ClassLog(schoolClass).size();
        Delete({c.custoId});
        auto log = NewLog(logFrom);
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[log.size() - 2], c.line);
        // Only a deletion the board shows done removes the message here.
        std::vector<std::string> ids = Ids();
        EXPECT_EQ(std::find(ids.begin(), ids.end(), c.id) != ids.end(), c.kept);
        sim.ClearFaults();
    }
}

// When the delete's answer is lost, the message's own page decides; a check
// answered with nothing of the board (empty, an error, the sign-in page) says
// nothing of the message, which stays, as the timer's next update shows.
TEST_F(MessagePosting5460Test, ACheckThatSaysNothingKeepsTheMessage)
{
    sim.Edit([](sim::Scenario& s) {
        for (int id = 110; id < 116; ++id)
            s.Class("301").messages.insert(s.Class("301").messages.begin(),
                                           MakeMessage(std::to_string(id), "t", "2006-06-0" + std::to_string(id - 107) + " 10:00",
                                                       "x", "李四", "42"));
        s.Class("301").messages[1].replies.push_back({"9001", "2006-06-08 11:00", "回复</html>", "王五", "43"});
        s.Class("301").messages[0].replies.push_back(
            {"9002", "2006-06-09 11:00", "<span class=\"style53\">【举报】</span></html>", "王五", "43"});
    });
    Update(0, 0);
    struct Case {
        const char* name;
        sim::Fault check;
        std::string id;
    } cases[] = {
        {"an empty answer", sim::Fault::Empty(), "112"},
        {"an error status", sim::Fault::WithStatus(500), "111"},
        {"the sign-in page of a lost session", sim::Fault::ExpiredSession(), "110"},
        {"a page cut short before its reply form", sim::Fault::CutShortAfter("<!---回复开始时-->"), "113"},
        {"a page cut short inside a reply whose text closes a page", sim::Fault::CutShortAfter("回复</html>"), "114"},
        {"a page cut short after a reply whose text ends a reply and a page",
         sim::Fault::CutShortAfter("【举报】</span></html>"), "115"},
    };
    // The stored message of a board id, replies joined after it or not.
    const auto custoIdOf = [&](const std::string& id) {
        for (const StoredMessage& m : Document())
            if (m.id.substr(0, m.id.find(kReplySeparator)) == id)
                return m.custoId;
        return std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string custoId = custoIdOf(c.id);
        ASSERT_FALSE(custoId.empty());
        sim.SetFault("", kDeletePath, sim::Fault::DropConnection());
        sim.SetFault("", kReplyPath, c.check);
        const size_t logFrom = ClassLog(schoolClass).size();
        Delete({custoId});
        sim.ClearFaults();
        auto log = NewLog(logFrom);
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log[log.size() - 2], "[留言]删除留言失败, 编号" + c.id + ".");
        EXPECT_FALSE(custoIdOf(c.id).empty());
        // The timer's next update: the board still holds it, and so does the list.
        Update(0, 0);
        EXPECT_FALSE(custoIdOf(c.id).empty());
    }
}

// A message the board gave no id cannot be asked about: it stays, and the
// log says so.
TEST_F(MessagePosting5460Test, AMessageWithoutAnIdStays)
{
    Update(0, 0);
    const std::vector<std::string> before = Ids();
    std::string custoId;
    {
        CXmlCursor cursor(*store->GetXmlFile());
        store->GetXmlFile()->ResetPos(cursor.GetId());
        ASSERT_TRUE(cursor.FindChildElem("message") && cursor.FindChildElem("item"));
        custoId = cursor.GetAttrib("custo_id").Str();
        cursor.SetAttrib("id", "");
    }
    sim.ClearLog();
    const size_t logFrom = ClassLog(schoolClass).size();
    Delete({custoId});
    EXPECT_EQ(NewLog(logFrom), (std::vector<std::string>{"[留言]开始删除...", "[留言]留言没有编号, 无法从网站上删除.",
                                                         "[留言]删除完成."}));
    EXPECT_EQ(sim.Count(kDeletePath), 0u);
    bool listed = false;
    for (int i = 0; i < store->GetItemCount(); ++i)
        listed = listed || store->GetItem(i)->m_custoId == CString(custoId.c_str());
    EXPECT_TRUE(listed);
    EXPECT_EQ(Document().size(), before.size());
}

// The board's answers to a delete are judged by the site's own texts, found
// by their bytes: with a broken double-byte character before a refusal, a
// message's own reply form or the sign-in page, the message is not taken for
// deleted and stays.
TEST_F(MessagePosting5460Test, ADeleteIsJudgedByTheBytesOfTheSitesTexts)
{
    // Own messages 120 to 127, one for each case and answer below.
    EditBoard([](std::vector<sim::Message>& board) {
        for (int id = 120; id < 128; ++id) {
            char time[32];
            std::snprintf(time, sizeof time, "2006-06-%02d 10:00", id - 117);
            board.insert(board.begin(), MakeMessage(std::to_string(id), "t", time, "x", "李四", "42"));
        }
    });
    Update(0, 0);
    const auto custoIdOf = [&](const std::string& id) {
        for (const StoredMessage& m : Document())
            if (m.id == id)
                return m.custoId;
        return std::string();
    };
    const std::string signInPage = sim::p5460::Page(
        "请先登录", "<p>您还没有登录或者登录已经超时，请重新登录。</p><form method=post action=\"login.jsp\">用户名："
                    "<input name=\"username\"> 密码：<input name=\"passwd\" type=\"password\"></form>");
    struct Case {
        const char* name;
        const char* path;
        std::vector<std::string> texts;
        // The board's answer in place of the route's own; empty: the route's.
        std::string page;
        // The message asked about, or the first of one per answer.
        int id;
        bool onePerAnswer;
        const char* line;
    } cases[] = {
        {"another member's message", kDeletePath, {"<p align=\"center\">对不起，你无权删除该留言</td>"}, "", 102, false,
         "[留言]无权删除该留言, 编号%d..."},
        // The delete's answer was lost; the message's page still has its form.
        {"the message still shows its form", kReplyPath, {">回帖内容：（注意换行，不能超过2000个字节）<"}, "", 120, true,
         "[留言]删除留言失败, 编号%d."},
        {"the check answered with the sign-in page", kReplyPath, {"请先登录", "您还没有登录或者登录已经超时"}, signInPage,
         124, true, "[留言]删除留言失败, 编号%d."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int id = c.id;
        for (const sim::StrayByte& where : sim::StrayBytes()) {
            SCOPED_TRACE(where.name);
            auto seen = std::make_shared<std::atomic<int>>(0);
            const sim::Fault stray = sim::AroundTexts(c.texts, where, seen);
            sim.SetFault("", c.path,
                         sim::Fault::Rewritten([page = c.page, rewrite = stray.rewrite](const sim::Request& request,
                                                                                         sim::Response& response) {
                             if (!page.empty()) {
                                 response = sim::Response();
                                 response.Html(page);
                             }
                             rewrite(request, response);
                         }));
            if (std::string(c.path) != kDeletePath)
                sim.SetFault("", kDeletePath, sim::Fault::DropConnection());
            const std::string custoId = custoIdOf(std::to_string(id));
            ASSERT_FALSE(custoId.empty());
            const size_t logFrom = ClassLog(schoolClass).size();
            Delete({custoId});
            sim.ClearFaults();
            EXPECT_GE(seen->load(), 1) << "the site's text in its answer";
            CString line;
            line.Format(c.line, id);
            const auto log = NewLog(logFrom);
            EXPECT_EQ(log.size() >= 2 ? log[log.size() - 2] : std::string(), line.Str());
            EXPECT_EQ(custoIdOf(std::to_string(id)), custoId) << "kept, as on the board";
            if (c.onePerAnswer)
                ++id;
        }
    }
}

TEST_F(MessagePosting5460Test, ContentLengthCountsCharacters)
{
    store->SetComposeContent("中文ab");
    EXPECT_EQ(store->GetContentLength(), 4);
    store->SetComposeContent("");
    EXPECT_EQ(store->GetContentLength(), 0);
}

} // namespace
} // namespace tavrin::test
