// Posting to the simulated board: new messages, replies, the vote and
// deleting, with the verification code's rejection and resubmission.
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "core/model/ModelEvents.h"
#include "core/services/TextUtil.h"
#include "core/services/XmlFile.h"
#include "platform/base/Clock.h"
#include "platform/win/MessageBox.h"
#include "providers/chinaren/MessageStoreChinaRen.h"
#include "providers/chinaren/site.h"
#include "tests/sim/StrayBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace tavrin::test {
namespace {

using sim::chinaren::BoardRow;

const char kPostPath[] = "/class/class_leaveword.jsp";

std::string Repeat(const std::string& piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

BoardRow Row(const std::string& id, const std::string& user, const std::string& time, const std::string& content)
{
    BoardRow row;
    row.id = id;
    row.user = user;
    row.time = time + " 星期三";
    row.content = content;
    return row;
}

class ChinaRenPosting : public ChinaRenTest {
protected:
    ChinaRenPosting()
    {
        win::ClearMessageBoxAnswers();
        win::TakeMessageBoxLog();
        SeedUser();
        site.Edit([](sim::chinaren::Data& d) {
            d.users[0].classIds = {"301"};
            d.AddClass("301").name = "一班";
            d.FindClass("301")->board = {Row("13", "张三", "2005-05-31 09:00:00", "第三条"),
                                         Row("12", "李四", "2005-05-30 09:00:00", "第二条"),
                                         Row("11", "王五", "2005-05-29 09:00:00", "第一条")};
        });
        schoolClass = AddClass("301");
        store = static_cast<CMessageStoreChinaRen*>(schoolClass->GetMessageStore());
        SignIn();
        window.RunOnWorker([&] { store->Update(1, 0); });
        UseDrawnCode();
        sim.ClearLog();
        window.Pump();
        postedFrom = window.Codes(WM_CLASS_EVENT, false).size();
    }
    ~ChinaRenPosting() override { win::ClearMessageBoxAnswers(); }

    // The query of the picture for the store's current key.
    std::string Query()
    {
        sim::chinaren::User user = site.Edit([](sim::chinaren::Data& d) { return d.users[0]; });
        return sim::chinaren::MessagePictureQuery(user, "301", store->GetAuthKey("").Str());
    }
    // Types the code that the site drew for the store's key.
    void UseDrawnCode() { store->SetAuthCode(site.CodeFor(Query()).c_str(), ""); }

    void Send(const std::string& text)
    {
        store->SetComposeContent(text.c_str());
        store->StartSend("", text.c_str(), 0);
        Await([&] { return store->IsSending() || store->IsUpdating(); });
    }
    void Reply(const std::string& text)
    {
        store->SetComposeMode(1);
        store->SetComposeContent(text.c_str());
        store->StartReply("", text.c_str(), "", 0);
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
    std::vector<std::string> Posts()
    {
        std::vector<std::string> out;
        for (const auto& request : sim.Requests(kPostPath))
            if (request.method == "POST")
                out.push_back(request.body);
        return out;
    }
    bool BoardRead()
    {
        for (const auto& request : sim.Requests(kPostPath))
            if (request.method == "GET" && request.query.find("p=1") != std::string::npos)
                return true;
        return false;
    }
    std::string Body(int remLen, const std::string& words)
    {
        return "classuuid=301&type=0&isedit=+&met=add&msgtype=1&wordid=0&add=1&remLen=" + std::to_string(remLen) +
               "&ark=" + store->GetAuthCode("").Str() + "&tm=" + store->GetAuthKey("").Str() + "&words=" + words;
    }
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
    // Posted class events without the log's 0.
    std::vector<int> Posted()
    {
        std::vector<int> out;
        auto codes = window.Codes(WM_CLASS_EVENT, false);
        for (size_t i = postedFrom; i < codes.size(); ++i)
            if (int code = codes[i]; code != 0)
                out.push_back(code);
        return out;
    }
    std::vector<std::string> BoardIds()
    {
        return site.Edit([](sim::chinaren::Data& d) {
            std::vector<std::string> out;
            for (const BoardRow& row : d.FindClass("301")->board)
                out.push_back(row.id);
            return out;
        });
    }
    // custo_ids of the stored items in the store's list.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> out;
        for (int i = 0; i < store->GetItemCount(); ++i)
            out.push_back(store->GetItem(i)->m_custoId.Str());
        return out;
    }
    std::string CustoIdOf(const std::string& id)
    {
        CXmlCursor cursor(*store->GetXmlFile());
        store->GetXmlFile()->ResetPos(cursor.GetId());
        if (cursor.FindChildElem("message") && cursor.FindChildElemWithAttrib("item", "id", id.c_str()))
            return cursor.GetAttrib("custo_id").Str();
        return {};
    }

    CSchoolClassChinaRen* schoolClass = nullptr;
    CMessageStoreChinaRen* store = nullptr;
    size_t postedFrom = 0;
};

TEST_F(ChinaRenPosting, SendBodiesAndLimits)
{
    const std::string chinese = Repeat("字", 1000);
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> answers;
        std::vector<std::string> boxes;
        bool posted;
        int remLen;
        std::string words;
    } cases[] = {
        {"ascii", "abc", {}, {}, true, 997, "abc"},
        {"a space", "a b", {}, {}, true, 997, "a+b"},
        {"1000 Chinese characters", chinese, {}, {}, true, -5000, UrlEncode(chinese.c_str()).Str()},
        {"1000 characters", Repeat("x", 1000), {}, {}, true, 0, Repeat("x", 1000)},
        {"1001 characters", Repeat("x", 1001), {}, {"错误:对不起，留言不能超过1000个字！"}, false, 0, ""},
        {"empty, OK", "", {IDOK}, {"信息:您的留言为空，就这样发送？"}, true, 1000, ""},
        {"empty, cancelled", "", {IDCANCEL}, {"信息:您的留言为空，就这样发送？"}, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int answer : c.answers)
            win::QueueMessageBoxAnswer(answer);
        sim.ClearLog();
        const size_t from = ClassLog(schoolClass).size();
        const std::string expected = Body(c.remLen, c.words);
        Send(c.text);
        EXPECT_EQ(Boxes(), c.boxes);
        auto log = NewLog(from);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "[留言]开始发送...");
        if (!c.posted) {
            EXPECT_TRUE(Posts().empty());
            EXPECT_EQ(store->GetComposeContent(), CString(c.text.c_str()));
            EXPECT_FALSE(BoardRead());
            EXPECT_EQ(log.back(), c.text.empty() ? "[留言]内容为空, 放弃发送." : "[留言]内容太长, 放弃发送.");
            continue;
        }
        ASSERT_EQ(Posts().size(), 1u);
        EXPECT_EQ(Posts()[0], expected);
        EXPECT_NE(std::find(log.begin(), log.end(), "[留言]发送成功."), log.end());
        EXPECT_TRUE(store->GetComposeContent().IsEmpty());
        // The update that follows brings the new message.
        EXPECT_TRUE(BoardRead());
    }
    EXPECT_EQ(window.Count(WM_CLASS_EVENT, 9), 7);
}

// The site forgot every session while the stored cookie is still fresh: it
// answers the post with its sign-in page, or with a redirect to the
// passport. Either way the post goes again once after one new sign-in, and
// a refused sign-in leaves the text for another try; an update reads on
// after one new sign-in too.
TEST_F(ChinaRenPosting, ALostSessionIsRenewedOnceAndThePostRepeated)
{
    auto signIns = [&] {
        const auto passport = sim.Requests("/login.jsp");
        return std::count_if(passport.begin(), passport.end(), [](const sim::Request& r) { return r.method == "POST"; });
    };
    struct Case {
        const char* name;
        bool refuseSignIn;
        size_t posts;
        const char* line;
    } cases[] = {
        {"signed in again", false, 2, "[留言]发送成功."},
        {"the new sign-in refused too", true, 1, "[留言]发送失败."},
    };
    for (auto answer : {sim::Simulator::SignedOut::Page, sim::Simulator::SignedOut::Redirect}) {
        const bool page = answer == sim::Simulator::SignedOut::Page;
        SCOPED_TRACE(page ? "the sign-in page" : "a redirect to the passport");
        sim.SetSignedOutAnswer("chinaren", answer);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string text = std::string(c.name) + (page ? " 1" : " 2");
            sim.ExpireSessions();
            if (c.refuseSignIn)
                sim.SetFault(tavrin::chinaren::kPassportHost, "/login.jsp", sim::Fault::WithStatus(500));
            sim.ClearLog();
            const size_t from = ClassLog(schoolClass).size();
            Send(text);
            const auto log = NewLog(from);
            EXPECT_NE(std::find(log.begin(), log.end(), c.line), log.end());
            EXPECT_EQ(std::count(log.begin(), log.end(), "[留言]发送成功."), c.refuseSignIn ? 0 : 1);
            EXPECT_EQ(Posts().size(), c.posts);
            EXPECT_GE(signIns(), 1);
            const bool onBoard = site.Edit([&](sim::chinaren::Data& d) {
                for (const BoardRow& row : d.FindClass("301")->board)
                    if (row.content == text)
                        return true;
                return false;
            });
            EXPECT_EQ(onBoard, !c.refuseSignIn);
            EXPECT_EQ(store->GetComposeContent().IsEmpty(), !c.refuseSignIn);
            sim.ClearFaults();
            UseDrawnCode();
        }

        // An update: its first page again after one new sign-in.
        window.RunOnWorker([&] { store->Update(1, 0); });
        sim.ExpireSessions();
        sim.ClearLog();
        const size_t from = ClassLog(schoolClass).size();
        window.RunOnWorker([&] { store->Update(1, 0); });
        EXPECT_EQ(signIns(), 1);
        const auto pages = sim.Requests(kPostPath);
        ASSERT_GE(pages.size(), 2u);
        EXPECT_EQ(pages[0].query, pages[1].query) << "the first page once more";
        EXPECT_EQ(NewLog(from).back(), "[留言]更新完成.");
        UseDrawnCode();
    }
}

TEST_F(ChinaRenPosting, ReplyAddressesTheAuthor)
{
    const std::string custoId = CustoIdOf("13");
    ASSERT_FALSE(custoId.empty());
    store->SetCurrentCustoId(custoId.c_str());
    store->SetComposeMode(1);
    store->SetComposeContent("好");
    // "To ", two characters, ": " and one.
    EXPECT_EQ(store->GetContentLength(), 8);
    Reply("好");
    ASSERT_EQ(Posts().size(), 1u);
    EXPECT_EQ(Posts()[0], Body(1000 - static_cast<int>(UrlEncode("To 张三: 好").GetLength()),
                               UrlEncode("To 张三: 好").Str()));
    EXPECT_EQ(site.Edit([](sim::chinaren::Data& d) { return d.FindClass("301")->board[0].content; }),
              "To 张三: 好");
    EXPECT_EQ(window.Count(WM_CLASS_EVENT, 10), 1);
    // The new message arrived with the update.
    EXPECT_FALSE(CustoIdOf("900").empty());

    // Without a current item nothing is put in front.
    sim.ClearLog();
    store->SetCurrentCustoId("");
    Reply("plain");
    ASSERT_EQ(Posts().size(), 1u);
    EXPECT_NE(Posts()[0].find("&words=plain"), std::string::npos);
}

// A read-all numbers the board anew under the items lock: the document
// first, then the current record follows its message. A reply started in
// between names the author of the message the user chose, not the one the
// old number names in the new document.
TEST_F(ChinaRenPosting, AReplyNamesTheChosenAuthorWhileTheBoardIsNumberedAnew)
{
    const std::string c13 = CustoIdOf("13"), c12 = CustoIdOf("12");
    ASSERT_FALSE(c13.empty() || c12.empty());
    store->SetCurrentCustoId(c13.c_str());
    store->SetComposeMode(1);
    store->SetComposeContent("好");
    {
        CClassStore::ItemsLock lock = store->LockItems();
        CStoreItem* m13 = store->LookupItem(CString(), c13.c_str(), nullptr);
        CStoreItem* m12 = store->LookupItem(CString(), c12.c_str(), nullptr);
        ASSERT_TRUE(m13 && m12);
        CXmlCursor cursor(*store->GetXmlFile());
        ASSERT_TRUE(cursor.SetNodeAttrib(m13->m_element, "custo_id", c12.c_str()));
        ASSERT_TRUE(cursor.SetNodeAttrib(m12->m_element, "custo_id", c13.c_str()));
        store->StartReply("", "好", "", 0);
        // Time for a reply that does not wait for the renumbering to end
        // to read the pair and post.
        for (int waited = 0; sim.Count(kPostPath) == 0 && waited < 100; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        store->SetCurrentCustoId(c12.c_str());
    }
    Await([&] { return store->IsReplying() || store->IsUpdating(); });
    ASSERT_EQ(Posts().size(), 1u);
    EXPECT_NE(Posts()[0].find("&words=" + UrlEncode("To 张三: 好").Str()), std::string::npos) << Posts()[0];
}

TEST_F(ChinaRenPosting, RejectedCodeRefreshesThePictureAndTheResubmissionGoes)
{
    const std::string picture = ClassFolder("301") + "/auth_message.gif";
    const std::string oldPicture = TempDir::Read(dir.Path() / picture);
    ASSERT_FALSE(oldPicture.empty());
    const CString oldKey = store->GetAuthKey("");
    clock::UseManual(kNow + 7);
    store->SetAuthCode("ZZZZ", "");
    const size_t from = ClassLog(schoolClass).size();
    Send("hello");
    ASSERT_EQ(Posts().size(), 1u);
    auto log = NewLog(from);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"[留言]认证信息错误.", "[留言]发送失败."}));
    EXPECT_TRUE(store->GetAuthCode("").IsEmpty());
    EXPECT_EQ(store->GetAuthKey(""), CString("1117584007500"));
    EXPECT_NE(store->GetAuthKey(""), oldKey);
    const std::string code = site.CodeFor(Query());
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(TempDir::Read(dir.Path() / picture), sim::chinaren::DrawCode(code));
    EXPECT_EQ(Posted(), (std::vector<int>{14, 9}));
    EXPECT_EQ(store->GetComposeContent(), CString("hello"));
    EXPECT_FALSE(BoardRead());

    // The main window's resubmission with the code read from the new picture.
    sim.ClearLog();
    store->SetAuthCode(code.c_str(), "");
    store->StartSend(store->GetComposeSubject(), store->GetComposeContent(), 0);
    Await([&] { return store->IsSending() || store->IsUpdating(); });
    EXPECT_EQ(ClassLog(schoolClass).back(), "[留言]更新完成.");
    EXPECT_TRUE(store->GetComposeContent().IsEmpty());
    EXPECT_EQ(BoardIds().front(), "900");
    EXPECT_FALSE(CustoIdOf("900").empty());
}

TEST_F(ChinaRenPosting, RejectedReplyPostsItsOwnEvent)
{
    const std::string custoId = CustoIdOf("12");
    store->SetCurrentCustoId(custoId.c_str());
    store->SetAuthCode("ZZZZ", "");
    Reply("re");
    auto posted = Posted();
    EXPECT_EQ(std::vector<int>(posted.end() - 2, posted.end()), (std::vector<int>{16, 10}));
    EXPECT_EQ(store->GetCurrentCustoId(), CString(custoId.c_str()));
    EXPECT_EQ(store->GetComposeContent(), CString("re"));
}

// Every start gives the store a new key while the account keeps the code
// typed in the last run (and the picture on disk is the last run's): that
// code is never sent. The post fetches the picture of the new key, when it
// has none in this run, and asks for its code (30 for a message, 32 for a
// reply, the replied item kept); the code typed then goes. A post whose own
// sign-in brings the new picture asks too; a picture that cannot be fetched
// asks nothing.
TEST_F(ChinaRenPosting, ACodeKeptFromAnOlderPictureIsAskedForNotSent)
{
    const std::string picture = ClassFolder("301") + "/auth_message.gif";
    const std::string replied = CustoIdOf("12");
    struct Case {
        const char* name;
        bool reply;
        bool signInAgain;   // the stored cookie has aged: the post signs in
        bool pictureFails;
        std::vector<int> posted;
        std::vector<std::string> lastLines;
        size_t pictures;    // picture requests
    } cases[] = {
        {"a message", false, false, false, {30, 9}, {"[留言]请输入新的验证码."}, 1},
        {"a reply", true, false, false, {32, 10}, {"[留言]请输入新的验证码."}, 1},
        {"a message after a new sign-in", false, true, false, {30, 9}, {"[留言]请输入新的验证码."}, 1},
        {"no picture", false, false, true, {9}, {"[留言]读取验证码失败.", "[留言]发送失败."}, 1},
    };
    int second = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last run's code, right for the last run's picture and key.
        const std::string oldCode = site.CodeFor(Query());
        ASSERT_FALSE(oldCode.empty());
        clock::UseManual(kNow + second++);
        store->SetAuthKey(store->GetAuthTime(), "");
        store->SetAuthCode(oldCode.c_str(), "");
        if (c.signInAgain)
            account.SetCookieTime(CTime(2005, 5, 1, 0, 0, 0));
        if (c.pictureFails)
            sim.SetFault(tavrin::chinaren::kVerifyHost, "/verifyimg", sim::Fault::WithStatus(404));
        store->SetCurrentCustoId(c.reply ? replied.c_str() : "");
        sim.ClearLog();
        postedFrom = window.Codes(WM_CLASS_EVENT, false).size();
        const size_t from = ClassLog(schoolClass).size();
        if (c.reply)
            Reply("回复");
        else
            Send("新留言");
        EXPECT_TRUE(Posts().empty()) << "nothing sent, nothing refused";
        EXPECT_EQ(Posted(), c.posted);
        EXPECT_EQ(sim.Count("/verifyimg"), c.pictures);
        const auto log = NewLog(from);
        ASSERT_GE(log.size(), c.lastLines.size());
        EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<std::ptrdiff_t>(c.lastLines.size()), log.end()),
                  c.lastLines);
        EXPECT_TRUE(store->GetAuthCode("").IsEmpty());
        EXPECT_EQ(store->GetComposeContent(), CString(c.reply ? "回复" : "新留言"));
        EXPECT_EQ(store->GetCurrentCustoId(), CString(c.reply ? replied.c_str() : ""));
        sim.ClearFaults();
        if (c.pictureFails)
            continue;
        // The dialog shows the picture of the store's key; its code goes.
        const std::string code = site.CodeFor(Query());
        ASSERT_FALSE(code.empty());
        EXPECT_EQ(TempDir::Read(dir.Path() / picture), sim::chinaren::DrawCode(code));
        sim.ClearLog();
        store->SetAuthCode(code.c_str(), "");
        if (c.reply)
            Reply("回复");
        else
            Send("新留言");
        ASSERT_EQ(Posts().size(), 1u);
        EXPECT_NE(Posts()[0].find("&ark=" + code + "&tm=" + store->GetAuthKey("").Str() + "&"), std::string::npos);
        EXPECT_EQ(sim.Count("/verifyimg"), 0u);
        EXPECT_TRUE(store->GetComposeContent().IsEmpty());
    }
}

TEST_F(ChinaRenPosting, AnErrorAnswerKeepsTheText)
{
    sim.SetFault(tavrin::chinaren::kClassHost, kPostPath, sim::Fault::WithStatus(500));
    const size_t from = ClassLog(schoolClass).size();
    Send("hello");
    auto log = NewLog(from);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"[留言]发送失败.", "[留言]为避免重复, 请先更新后再重试."}));
    EXPECT_EQ(store->GetComposeContent(), CString("hello"));
    EXPECT_EQ(sim.Requests(kPostPath).size(), 1u);
    EXPECT_EQ(Posted().back(), 9);
}

// An empty answer holds no refusal, and shows no post either: the site
// took nothing, and the typed text stays.
TEST_F(ChinaRenPosting, AnEmptyAnswerKeepsTheText)
{
    sim.SetFault(tavrin::chinaren::kClassHost, kPostPath, sim::Fault::Empty());
    const size_t from = ClassLog(schoolClass).size();
    Send("hello");
    auto log = NewLog(from);
    EXPECT_EQ(std::count(log.begin(), log.end(), "[留言]发送成功."), 0);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"[留言]发送失败.", "[留言]为避免重复, 请先更新后再重试."}));
    EXPECT_EQ(store->GetComposeContent(), CString("hello"));
    EXPECT_EQ(Posted().back(), 9);
}

TEST_F(ChinaRenPosting, AnAnsweredPostStoresTheCookie)
{
    site.Edit([](sim::chinaren::Data& d) { d.postCookie = "fresh"; });
    Send("hello");
    EXPECT_NE(account.GetCookie().Find("crpost=fresh"), -1);
}

TEST_F(ChinaRenPosting, VoteRemovesTheButtonAndPostsTheBallot)
{
    site.Edit([](sim::chinaren::Data& d) {
        sim::chinaren::Class& c = *d.FindClass("301");
        c.vote = sim::chinaren::VoteForm::Ballot;
        c.voteTitle = "去哪儿";
    });
    auto storedVote = [&] {
        CMessageItemChinaRen vote;
        CXmlCursor cursor(*store->GetXmlFile());
        store->GetXmlFile()->ResetPos(cursor.GetId());
        if (cursor.FindChildElem("message") && cursor.FindChildElem("vote") && cursor.FindChildElem("item"))
            CMessageItemChinaRen::ReadXml(&vote, &cursor);
        return vote.m_content;
    };
    struct Case {
        const char* name;
        bool fault;
        int status;
        const char* line;
    } cases[] = {
        {"taken", false, 0, "[留言]投票成功."},
        {"failed", true, 500, "[留言]投票失败."},
        {"not recognised", true, 200, "[留言]未知错误, 无法投票."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->vote = sim::chinaren::VoteForm::Ballot; });
        window.RunOnWorker([&] { store->Update(1, 0); });
        ASSERT_NE(storedVote().Find(tavrin::chinaren::kVoteButton), -1);
        sim.ClearLog();
        sim.ClearFaults();
        if (c.fault)
            sim.SetFault(tavrin::chinaren::kClassHost, "/class/class_vote.jsp", sim::Fault::WithStatus(c.status));
        const size_t from = ClassLog(schoolClass).size();
        std::string ballot = "voteitem=2&classuuid=301";
        CByteArray form;
        form.SetSize(static_cast<INT_PTR>(ballot.size() + 4));
        std::copy(ballot.begin(), ballot.end(), form.GetData());
        std::copy_n("\0xx", 4, form.GetData() + ballot.size());
        window.RunOnWorker([&] { store->Vote(form, 0); });
        Await([&] { return store->IsUpdating(); });
        EXPECT_EQ(storedVote().Find(tavrin::chinaren::kVoteButton), -1);
        auto log = NewLog(from);
        EXPECT_NE(std::find(log.begin(), log.end(), c.line), log.end());
        EXPECT_EQ(std::find(log.begin(), log.end(), "[留言]投票完成.") != log.end(), !c.fault)
            << "完成 only for a vote taken";
        ASSERT_EQ(sim.Requests("/class/class_vote.jsp").size(), 1u);
        EXPECT_EQ(sim.Requests("/class/class_vote.jsp")[0].body, ballot);
        EXPECT_EQ(sim.Requests("/class/class_vote.jsp")[0].query, "action=VOTE");
        EXPECT_EQ(BoardRead(), !c.fault);
    }
    EXPECT_EQ(site.Edit([](sim::chinaren::Data& d) { return d.FindClass("301")->ballots; }),
              std::vector<std::string>{"voteitem=2&classuuid=301"});
    EXPECT_EQ(window.Count(WM_CLASS_EVENT, 13), 3);
}

// A message leaves the list only when the board's edit page, asked after
// the delete, says "装入留言失败"; one the board answered for and still
// holds was refused and is noted so. The timer's next update agrees.
TEST_F(ChinaRenPosting, ADeleteIsDoneOnlyOnTheBoardsSign)
{
    const auto emptied = [](const sim::Request&, sim::Response& response) { response.body.clear(); };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* line;
        std::vector<std::string> board;
        bool refused;
        const char* text = "第三条";
    } cases[] = {
        {"the board's sign", [] {}, "[留言]成功删除留言, 编号13...", {"12", "11"}, false},
        // Its edit page shows the words: they are not the board's sign.
        {"the board keeps a message whose words carry the sign",
         [&] { site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->board[0].keptOnDelete = true; }); },
         "[留言]删除留言失败, 编号13.", {"13", "12", "11"}, false,
         "<SCRIPT>alert('装入留言失败');history.go(-1);</SCRIPT>"},
        // The page before cut short ahead of the words says nothing of them;
        // the edit page after still has its box for the words.
        {"the edit page cut short before the words that carry the sign",
         [&] {
             site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->board[0].keptOnDelete = true; });
             sim.SetFault(tavrin::chinaren::kClassHost, kPostPath,
                          sim::Fault::CutShortAfter("<textarea name=words>").When("met", "edit").Times(1));
         },
         "[留言]删除留言失败, 编号13.", {"13", "12", "11"}, true,
         "<SCRIPT>alert('装入留言失败');history.go(-1);</SCRIPT>"},
        // Nor can it tell when the page before the delete said nothing.
        {"the edit page answered empty before the delete",
         [&] { sim.SetFault(tavrin::chinaren::kClassHost, kPostPath, sim::Fault::Empty().When("met", "edit").Times(1)); },
         "[留言]删除留言失败, 编号13.", {"12", "11"}, false},
        {"the board keeps a message the user may not delete",
         [&] { site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->board[0].keptOnDelete = true; }); },
         "[留言]删除留言失败, 编号13.", {"13", "12", "11"}, true},
        {"the delete answered empty, the message kept",
         [&] { sim.SetFault(tavrin::chinaren::kClassHost, kPostPath, sim::Fault::Empty().When("met", "del")); },
         "[留言]删除留言失败, 编号13.", {"13", "12", "11"}, false},
        // Done on the site all the same: the edit page tells it.
        {"the delete answered empty, the message gone",
         [&] { sim.SetFault(tavrin::chinaren::kClassHost, kPostPath, sim::Fault::Rewritten(emptied).When("met", "del")); },
         "[留言]成功删除留言, 编号13.", {"12", "11"}, false},
        {"dropped, still there",
         [&] { sim.SetFault(tavrin::chinaren::kClassHost, kPostPath, sim::Fault::DropConnection().When("met", "del")); },
         "[留言]删除留言失败, 编号13.", {"13", "12", "11"}, false},
        // 500 is not retried by the client.
        {"error status, still there",
         [&] { sim.SetFault(tavrin::chinaren::kClassHost, kPostPath, sim::Fault::WithStatus(500).When("met", "del")); },
         "[留言]删除留言失败, 编号13.", {"13", "12", "11"}, false},
        {"the sign-in page of a lost session",
         [&] { sim.SetFault(tavrin::chinaren::kClassHost, kPostPath, sim::Fault::ExpiredSession()); },
         "[留言]删除留言失败, 编号13.", {"13", "12", "11"}, false},
        // The board took it, but the edit page answered nothing after: not confirmed.
        {"the check answered empty",
         [&] {
             auto first = std::make_shared<std::atomic<bool>>(true);
             sim.SetFault(tavrin::chinaren::kClassHost, kPostPath,
                          sim::Fault::Rewritten([first](const sim::Request&, sim::Response& response) {
                              if (!first->exchange(false))
                                  response.body.clear();
                          }).When("met", "edit"));
         },
         "[留言]删除留言失败, 编号13.", {"12", "11"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        site.Edit([&](sim::chinaren::Data& d) {
            d.FindClass("301")->board = {Row("13", "张三", "2005-05-31 09:00:00", c.text),
                                         Row("12", "李四", "2005-05-30 09:00:00", "第二条"),
                                         Row("11", "王五", "2005-05-29 09:00:00", "第一条")};
        });
        window.RunOnWorker([&] { store->Update(1, 1); });
        const std::string custoId = CustoIdOf("13");
        ASSERT_FALSE(custoId.empty());
        store->TakeRefusedDeletes();
        c.arrange();
        sim.ClearLog();
        const size_t from = ClassLog(schoolClass).size();
        Delete({custoId});
        sim.ClearFaults();
        EXPECT_EQ(NewLog(from), (std::vector<std::string>{"[留言]开始删除...", "[留言]开始删除留言, 编号13...", c.line,
                                                          "[留言]删除完成."}));
        EXPECT_EQ(BoardIds(), c.board);
        const bool kept = std::string(c.line).find("失败") != std::string::npos;
        EXPECT_EQ(!CustoIdOf("13").empty(), kept);
        auto listed = Listed();
        EXPECT_EQ(std::find(listed.begin(), listed.end(), custoId) != listed.end(), kept);
        EXPECT_EQ(store->TakeRefusedDeletes(), c.refused ? std::vector<CString>{"13"} : std::vector<CString>{});
        EXPECT_EQ(Posted().back(), 5);
        // The timer's next update: what the board holds is listed.
        window.RunOnWorker([&] { store->Update(0, 0); });
        if (c.board.front() == "13") {
            EXPECT_FALSE(CustoIdOf("13").empty());
        }
    }
}

// What is no answer at all (an empty page, an error status, the sign-in
// page of a session the site forgot) never counts as a post, a reply or a
// vote taken: the typed text stays and the board is not read as after one.
TEST_F(ChinaRenPosting, NoAnswerIsEverAWriteDone)
{
    const std::string ballot = "voteitem=2&classuuid=301";
    struct Write {
        const char* name;
        const char* path;
        std::function<void()> act;
        const char* done;
        const char* failed;
    } writes[] = {
        {"post", kPostPath, [&] { Send("一条留言"); }, "[留言]发送成功.", "[留言]发送失败."},
        {"reply", kPostPath, [&] { Reply("一条回复"); }, "[留言]回复成功.", "[留言]回复失败."},
        {"vote", "/class/class_vote.jsp",
         [&] {
             CByteArray form;
             form.SetSize(static_cast<INT_PTR>(ballot.size()));
             std::copy(ballot.begin(), ballot.end(), form.GetData());
             window.RunOnWorker([&] { store->Vote(form, 0); });
         },
         "[留言]投票成功.", "[留言]投票失败."},
    };
    struct Answer {
        const char* name;
        sim::Fault fault;
    } answers[] = {
        {"an empty answer", sim::Fault::Empty()},
        {"an error status", sim::Fault::WithStatus(500)},
        {"the sign-in page of a lost session", sim::Fault::ExpiredSession()},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        for (const Answer& a : answers) {
            SCOPED_TRACE(a.name);
            site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->vote = sim::chinaren::VoteForm::Ballot; });
            window.RunOnWorker([&] { store->Update(1, 0); });
            UseDrawnCode();
            sim.SetFault(tavrin::chinaren::kClassHost, w.path, a.fault);
            sim.ClearLog();
            const size_t from = ClassLog(schoolClass).size();
            w.act();
            sim.ClearFaults();
            const auto log = NewLog(from);
            EXPECT_EQ(std::count(log.begin(), log.end(), w.done), 0);
            EXPECT_EQ(std::count(log.begin(), log.end(), w.failed), 1);
            if (std::string(w.name) != "vote") {
                EXPECT_FALSE(store->GetComposeContent().IsEmpty());
                EXPECT_FALSE(BoardRead());
            }
        }
    }
}

// The document numbers the messages anew before the list is read again: in
// between, a custo_id of the list names another element. The delete asks
// the site about the message the user chose, and takes that one alone.
TEST_F(ChinaRenPosting, DeleteTakesTheElementTheMessageWasListedFrom)
{
    site.Edit([](sim::chinaren::Data& d) {
        d.FindClass("301")->board = {Row("13", "张三", "2005-05-31 09:00:00", "第三条"),
                                     Row("12", "李四", "2005-05-30 09:00:00", "第二条"),
                                     Row("11", "王五", "2005-05-29 09:00:00", "第一条")};
    });
    window.RunOnWorker([&] { store->Update(1, 1); });
    const std::string c13 = CustoIdOf("13"), c12 = CustoIdOf("12");
    {
        CClassStore::ItemsLock lock = store->LockItems();
        CStoreItem* m13 = store->LookupItem(CString(), c13.c_str(), nullptr);
        CStoreItem* m12 = store->LookupItem(CString(), c12.c_str(), nullptr);
        ASSERT_TRUE(m13 && m12);
        CXmlCursor cursor(*store->GetXmlFile());
        ASSERT_TRUE(cursor.SetNodeAttrib(m13->m_element, "custo_id", c12.c_str()));
        ASSERT_TRUE(cursor.SetNodeAttrib(m12->m_element, "custo_id", c13.c_str()));
    }
    sim.ClearLog();
    Delete({c13});
    const auto asked = sim.Requests(kPostPath);
    ASSERT_EQ(asked.size(), 3u);
    for (const auto& request : asked) {
        EXPECT_NE(request.query.find("wordid=13&"), std::string::npos) << request.query;
    }
    EXPECT_EQ(BoardIds(), (std::vector<std::string>{"12", "11"}));
    EXPECT_TRUE(CustoIdOf("13").empty());
    EXPECT_FALSE(CustoIdOf("12").empty()) << "the message the document numbered as the chosen one stays";
}

TEST_F(ChinaRenPosting, DeleteSettledByTheCheckWhenTheMessageIsGone)
{
    const std::string custoId = CustoIdOf("12");
    // The site deleted it but the answer was lost.
    sim.SetFault(tavrin::chinaren::kClassHost, kPostPath,
                 sim::Fault::Rewritten([](const sim::Request&, sim::Response& response) {
                     response.status = 500;
                 }).When("met", "del"));
    const size_t from = ClassLog(schoolClass).size();
    Delete({custoId});
    auto log = NewLog(from);
    EXPECT_EQ(log[2], "[留言]成功删除留言, 编号12.");
    auto requests = sim.Requests(kPostPath);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].query, "type=2&wordid=12&classuuid=301&msgtype=1&met=edit&add=1");
    EXPECT_EQ(requests[1].query, "type=2&wordid=12&classuuid=301&met=del&add=1");
    EXPECT_EQ(requests[2].query, "type=2&wordid=12&classuuid=301&msgtype=1&met=edit&add=1");
}

TEST_F(ChinaRenPosting, DeleteSendsNothingForUnknownItemsAndStopsAtAFailedSignIn)
{
    // A custo_id not listed and a stored message without an id.
    const std::string noId = CustoIdOf("11");
    {
        CXmlCursor cursor(*store->GetXmlFile());
        store->GetXmlFile()->ResetPos(cursor.GetId());
        ASSERT_TRUE(cursor.FindChildElem("message") && cursor.FindChildElemWithAttrib("item", "id", "11"));
        cursor.SetAttrib("id", "");
    }
    size_t from = ClassLog(schoolClass).size();
    Delete({"999", noId});
    EXPECT_TRUE(sim.Requests(kPostPath).empty());
    // The board cannot be asked about it: it stays, and the log says why.
    auto listed = Listed();
    EXPECT_NE(std::find(listed.begin(), listed.end(), noId), listed.end());
    EXPECT_EQ(NewLog(from), (std::vector<std::string>{"[留言]开始删除...", "[留言]留言没有编号, 无法从网站上删除.",
                                                      "[留言]删除完成."}));

    // A sign-in that fails ends the server phase.
    const std::string a = CustoIdOf("13");
    const std::string b = CustoIdOf("12");
    account.SetCookie("");
    site.Edit([](sim::chinaren::Data& d) { d.users[0].password = "changed"; });
    from = ClassLog(schoolClass).size();
    Delete({a, b});
    EXPECT_EQ(NewLog(from), (std::vector<std::string>{"[留言]开始删除...", "[留言]开始删除留言, 编号13...",
                                                      "[留言]登录失败, 无法删除留言.", "[留言]删除完成."}));
    EXPECT_TRUE(sim.Requests(kPostPath).empty());
    EXPECT_EQ(BoardIds(), (std::vector<std::string>{"13", "12", "11"}));
}

// The board's answers are judged by the site's own texts, found by their
// bytes: a broken double-byte character before the text (or further up, with
// Chinese text between) neither passes a refused post for sent, emptying the
// compose text and reading the board as after a success, nor takes a vote or
// a deletion the site confirmed for failed.
TEST_F(ChinaRenPosting, EveryAnswerIsJudgedByTheBytesOfTheSitesText)
{
    const auto has = [](const std::vector<std::string>& log, const char* line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    struct Case {
        const char* name;
        const char* path;
        std::string text;
        std::function<void()> arrange;
        std::function<void()> act;
        std::function<void(const std::vector<std::string>&)> verify;
        // Answers the first write of the path with an error status (the edit
        // page asked before a delete is no write).
        bool firstFails = false;
    } cases[] = {
        {"a message refused for its code", kPostPath, "请输入正确的认证信息",
         [&] { store->SetAuthCode("ZZZZ", ""); }, [&] { Send("被拒的留言"); },
         [&](const std::vector<std::string>& log) {
             EXPECT_TRUE(has(log, "[留言]认证信息错误."));
             EXPECT_TRUE(has(log, "[留言]发送失败."));
             EXPECT_FALSE(has(log, "[留言]发送成功."));
             EXPECT_EQ(store->GetComposeContent(), CString("被拒的留言"));
             EXPECT_FALSE(BoardRead());
         }},
        {"a reply refused for its code", kPostPath, "请输入正确的认证信息",
         [&] { store->SetAuthCode("ZZZZ", ""); }, [&] { Reply("被拒的回复"); },
         [&](const std::vector<std::string>& log) {
             EXPECT_TRUE(has(log, "[留言]认证信息错误."));
             EXPECT_TRUE(has(log, "[留言]回复失败."));
             EXPECT_FALSE(has(log, "[留言]回复成功."));
             EXPECT_EQ(store->GetComposeContent(), CString("被拒的回复"));
             EXPECT_FALSE(BoardRead());
         }},
        {"a vote taken", "/class/class_vote.jsp",
         "<script language=\"JavaScript\">window.location.href='class_vote.jsp?classuuid=",
         [&] {
             site.Edit([](sim::chinaren::Data& d) { d.FindClass("301")->vote = sim::chinaren::VoteForm::Ballot; });
             window.RunOnWorker([&] { store->Update(1, 0); });
         },
         [&] {
             const std::string ballot = "voteitem=2&classuuid=301";
             CByteArray form;
             form.SetSize(static_cast<INT_PTR>(ballot.size()));
             std::copy(ballot.begin(), ballot.end(), form.GetData());
             window.RunOnWorker([&] { store->Vote(form, 0); });
             Await([&] { return store->IsUpdating(); });
         },
         [&](const std::vector<std::string>& log) {
             EXPECT_TRUE(has(log, "[留言]投票成功."));
             EXPECT_TRUE(has(log, "[留言]投票完成."));
         }},
        // The site deleted the message but its answer was an error: the
        // message's page says it is gone.
        {"a delete the check confirms", kPostPath, "<SCRIPT>alert('装入留言失败');history.go(-1);</SCRIPT>",
         [&] { window.RunOnWorker([&] { store->Update(1, 1); }); },
         [&] { Delete({CustoIdOf("12")}); },
         [&](const std::vector<std::string>& log) {
             EXPECT_TRUE(has(log, "[留言]成功删除留言, 编号12."));
             EXPECT_FALSE(has(log, "[留言]删除留言失败, 编号12."));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const sim::StrayByte& where : sim::StrayBytes()) {
            SCOPED_TRACE(where.name);
            site.Edit([](sim::chinaren::Data& d) {
                d.FindClass("301")->board = {Row("13", "张三", "2005-05-31 09:00:00", "第三条"),
                                             Row("12", "李四", "2005-05-30 09:00:00", "第二条"),
                                             Row("11", "王五", "2005-05-29 09:00:00", "第一条")};
            });
            c.arrange();
            auto seen = std::make_shared<std::atomic<int>>(0);
            sim::Fault stray = sim::AroundTexts({c.text}, where, seen);
            if (c.firstFails) {
                auto first = std::make_shared<std::atomic<bool>>(true);
                stray = sim::Fault::Rewritten([first, rewrite = stray.rewrite](const sim::Request& request,
                                                                               sim::Response& response) {
                    if (request.Field("met") != "edit" && first->exchange(false))
                        response.status = 500;
                    else
                        rewrite(request, response);
                });
            }
            sim.SetFault(tavrin::chinaren::kClassHost, c.path, stray);
            sim.ClearLog();
            const size_t from = ClassLog(schoolClass).size();
            c.act();
            sim.ClearFaults();
            EXPECT_EQ(seen->load(), 1) << "the site's text in its answer";
            c.verify(NewLog(from));
            UseDrawnCode();
        }
    }
}

} // namespace
} // namespace tavrin::test
