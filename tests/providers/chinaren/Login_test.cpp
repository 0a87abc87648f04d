// The passport sign-in against the simulated site: the form, the cookie of
// the sign-in script, the reuse of a fresh cookie, failures, and the
// verification pictures renewed for every class.
#include "tests/providers/chinaren/AlbumFixture.h"
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "core/model/MessageStore.h"
#include "providers/chinaren/SignIn.h"
#include "providers/chinaren/site.h"
#include "tests/sim/StrayBytes.h"
#include "tests/sim/chinaren/SiteChinaRen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

namespace tavrin::test {
namespace {

const char kLogin[] = "/login.jsp";
const char kSetCookie[] = "/urs/setcookie.jsp";
const char kReturn[] = "http%3A%2F%2Fprofile.chinaren.com%2Furs%2Fsetcookie.jsp%3Fburl%3Dhttp%3A%2F%2Fclass.chinaren.com"
                       "%2Findex.jsp";

using ChinaRenLogin = ChinaRenTest;

// Each row is judged by IsSignedOutAnswer alone, with no request sent. It passes the status, the
// Location header, the address that answered and the page bytes. An answer counts as signed out
// when the passport's form or its title stands in place of the page asked for. The same text does
// not count inside a member's words, inside a script or data script, in the body, or on a foreign
// host.
TEST(ChinaRenSignIn, SignedOutAnswers)
{
    using tavrin::chinaren::IsSignedOutAnswer;
    const CString board = "http://class.chinaren.com/class/class_leaveword.jsp?classuuid=1";
    const CString form = "<form action=\"http://passport.chinaren.com/login.jsp\" method=post>";
    // location is filled only in the 302 rows. answeredUrl is the address that finally answered,
    // which is how the followed-redirect row reaches the passport host with an empty page.
    struct Case {
        const char* name;
        int status;
        CString location;
        CString answeredUrl;
        CString page;
        bool signedOut;
    } cases[] = {
        {"the page asked for", 200, "", board, "<title>留言板</title>", false},
        {"the passport's form in its place", 200, "", board, "<title>请登录</title>" + form, true},
        {"a page titled please sign in", 200, "", board, "<html><head><title>请先登录</title></head></html>", true},
        // A broken double-byte character before the title's text hides nothing.
        {"the title after a stray lead byte", 200, "", board, "<html><head><title>\x81请先登录</title></head></html>",
         true},
        {"the title after a stray lead byte and Chinese text", 200, "", board,
         "<html><head><title>\x81第一请先登录</title></head></html>", true},
        {"please sign in in a member's text", 200, "", board, "<title>留言板</title>doStr('<title>请先登录</title>')",
         false},
        {"the album host's form in its place", 200, "", "http://alumni.chinaren.com/album/index.jsp", form, true},
        {"a redirect to the passport", 302, "http://passport.chinaren.com/login.jsp?ru=x", board, "", true},
        {"a redirect followed to the passport", 200, "", "http://passport.chinaren.com/login.jsp", "", true},
        {"a redirect on the class host", 302, "/class/class_index.jsp", board, "", false},
        {"a member's text naming the form, escaped", 200, "", board,
         "doStr('action=\\\"http://passport.chinaren.com/login.jsp\\\"')", false},
        {"the form on a foreign page", 200, "", "http://evil.example/x.jsp", form, false},
        {"a passport name before another host", 302, "http://passport.chinaren.com@evil.example/login.jsp", board, "",
         false},
        // Members' words stand raw in the board's scripts and in the album's
        // data scripts: only markup of an HTML page counts.
        {"a member's text naming the form, plain quotes", 200, "", board,
         "<html><head><title>留言板</title></head><body>action=\"http://passport.chinaren.com/login.jsp\"</body></html>",
         false},
        {"a member's form inside the board's script", 200, "", board,
         "<html><head><title>留言板</title></head><body><script>doStr('" + form + "')</script></body></html>", false},
        {"the album's comments script carrying the title", 200, "", "http://albumdata.chinaren.com/album/cl.js?c=1",
         "var cl = new Array();\r\ncl[\"1\"]=\"MESG<title>请先登录</title>\";\n", false},
        {"the album's data script carrying the form", 200, "", "http://albumdata.chinaren.com/album/pl.js?c=1",
         "var pl = new Array();\r\npl[\"1\"]=\"INTR" + form + "\";\n", false},
        {"the title in the body", 200, "", board,
         "<html><head><meta charset=gbk></head><body><title>请先登录</title></body></html>", false},
    };
    // The row's name goes into the failure message, so a failing case is named in the output.
    for (const Case& c : cases)
        EXPECT_EQ(IsSignedOutAnswer(c.status, c.location, c.answeredUrl, c.page), c.signedOut) << c.name;
}

// Builds the exact urlencoded body the passport expects: loginid is the user with a domain chosen
// by account kind, and uid is the bare name. Callers pass values already encoded, e.g. a+b&c as
// a%2Bb%26c and the password "p w&=" as p+w%26%3D.
std::string Form(const std::string& loginId, const std::string& uid, const std::string& password)
{
    return "loginid=" + loginId + "&ru=" + kReturn +
           "&appid=1005&fl=1&vr=1%7C1&ct=1118324909&sg=5e0c7a91d2b84f36a0c1e9d7b3f62a58&uid=" + uid +
           "&utype=0&passwd=" + password;
}

using ChinaRenAlbumSignIn = ChinaRenAlbumTest;

// The album's comments script carries members' comments raw: one that holds
// the sign-in page's title is a comment, not a signed-out answer, so the
// session, and with it every class's verification picture, is kept.
TEST_F(ChinaRenAlbumSignIn, ACommentHoldingThePleaseSignInTitleIsData)
{
    // One photo with one comment, and a first update that signs in, so the second update starts
    // with a live session.
    SetAlbum({Photo("5")}, {Comment("5", "一")});
    Update(1); // signs in
    // Both new comments carry the sign-in page's title raw; the second also opens html and head,
    // like a real page.
    AddComments({Comment("5", "<title>请先登录</title>"), Comment("5", "<html><head><title>请先登录</title>")});
    sim.ClearLog();
    Mark();
    Update(1);
    // No login post in the second update: the comments script was read once and not taken for a
    // signed-out answer, and the count went from 1 to 3 comments.
    EXPECT_EQ(sim.Count(kLogin), 0u);
    EXPECT_EQ(sim.Count("/album/cl.js"), 1u);
    EXPECT_EQ(Stored("5").m_commentNum, CString("3"));
    EXPECT_EQ(NewLog(), (std::vector<std::string>{"[照片]开始更新索引...", "[照片]共有0张新照片.",
                                                  "[照片]更新索引完成.", "[照片]更新完成."}));
}

// Each row seeds one simulated user of the row's kind and checks that the single POST reaches the
// passport host with the body Form builds. The third row shows plus, ampersand, space and equals
// escaped in both name fields and the password.
TEST_F(ChinaRenLogin, FormBytesForBothKinds)
{
    struct Case {
        const char* provider;
        const char* user;
        const char* password;
        bool sohu;
        std::string body;
    } cases[] = {
        {"ChinaRen(ChinaRen用户)", "Tom", "pw", false, Form("Tom@chinaren.com", "Tom", "pw")},
        {"ChinaRen(Sohu用户)", "Tom", "pw", true, Form("Tom@sohu.com", "Tom", "pw")},
        {"ChinaRen(ChinaRen用户)", "a+b&c", "p w&=", false, Form("a%2Bb%26c@chinaren.com", "a%2Bb%26c", "p+w%26%3D")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The site's user list is replaced on every row, so the previous row's user cannot answer.
        site.Edit([&](sim::chinaren::Data& d) {
            d.users.clear();
            sim::chinaren::User u;
            u.name = c.user;
            u.password = c.password;
            u.sohu = c.sohu;
            d.users.push_back(u);
        });
        sim.ClearLog();
        account.SetProvider(c.provider);
        account.SetUserNameAndPassword(c.user, c.password);
        // An empty stored cookie forces a real sign-in; CookieReuseByAge shows an empty cookie is
        // never reused.
        account.SetCookie("");
        CHttpClient client;
        Aim(client);
        CString page;
        EXPECT_EQ(account.Login(&client, &page), 1);
        auto requests = sim.Requests(kLogin);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].host, tavrin::chinaren::kPassportHost);
        EXPECT_EQ(requests[0].body, c.body);
    }
}

// The stored cookie is an hour old, outside the reuse window, so Login posts. Afterwards the
// stored cookie holds only what the setcookie script set: it starts with crclass and holds crinfo,
// without ppinf. Neither the client's stale cookie nor the old stored one survives.
TEST_F(ChinaRenLogin, SuccessKeepsExactlyTheSignInScriptsCookies)
{
    SeedUser();
    account.SetCookie("crclass=old; ");
    account.SetCookieTime(CTime(kNow - 3600));
    CHttpClient client;
    Aim(client);
    client.AddCookie("stale=1; ");
    CString page;
    ASSERT_EQ(account.Login(&client, &page), 1);
    EXPECT_NE(page.Find("登录成功,转入系统,请稍候......"), -1);

    const std::string cookie = account.GetCookie().Str();
    // rfind from position 0 is a starts-with test.
    EXPECT_EQ(cookie.rfind("crclass=S", 0), 0u) << cookie;
    EXPECT_NE(cookie.find("; crinfo=1; "), std::string::npos) << cookie;
    EXPECT_EQ(cookie.find("ppinf"), std::string::npos) << cookie;
    EXPECT_EQ(cookie.find("stale"), std::string::npos) << cookie;
    EXPECT_EQ(cookie.find("old"), std::string::npos) << cookie;
    // The cookie time becomes kNow, the same moment CookieReuseByAge measures ages from.
    EXPECT_EQ(account.GetCookieTime().GetTime(), kNow);
    EXPECT_EQ(AccountLog(), (std::vector<std::string>{"[登录]开始登录...", "[登录]登录结束."}));

    // The script was asked with the captured address, its redirect not followed.
    auto scripts = sim.Requests(kSetCookie);
    // One call to the script on the profile host, carrying the burl from kReturn. No request for
    // /index.jsp follows, so its redirect was not followed.
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].host, tavrin::chinaren::kProfileHost);
    EXPECT_EQ(scripts[0].Field("burl"), "http://class.chinaren.com/index.jsp");
    EXPECT_EQ(sim.Count("/index.jsp"), 0u);

    // The cookie opens the class site.
    CHttpClient reader;
    // A fresh client carrying only the stored cookie gets the class site's greeting for the user,
    // so the kept cookies alone open the site.
    Aim(reader);
    reader.AddCookie(account.GetCookie());
    CByteArray bytes;
    ASSERT_TRUE(reader.Request("http://class.chinaren.com/index.jsp", "", bytes, ""));
    EXPECT_NE(CString(reinterpret_cast<const char*>(bytes.GetData()), static_cast<int>(bytes.GetSize())).Find("欢迎您，汤姆"),
              -1);
}

// Every failure returns 0 and ends the account log with its own line. The stored cookie and its
// time stay as they were, so a later sign-in still sees them; several causes share the
// network-error line.
TEST_F(ChinaRenLogin, FailuresKeepTheStoredCookie)
{
    SeedUser();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* line;
    } cases[] = {
        {"wrong password", [&] { account.SetUserNameAndPassword("Tom", "wrong"); }, "[登录]用户名密码错误, 登录失败."},
        {"unknown page", [&] { sim.SetFault("", kLogin, sim::Fault::WithStatus(200)); }, "[登录]读取网页错误, 登录失败."},
        {"no location.href",
         [&] {
             // The passport answers with the success text, but its script sets top.location rather
             // than location.href, so no address for the sign-in script is found.
             sim.Route(tavrin::chinaren::kPassportHost, kLogin, [](const sim::Request&, sim::Response& response) {
                 response.Html(sim::chinaren::Page("通行证", "登录成功,转入系统,请稍候......<script>top.location=\"x\";"
                                                             "</script>"));
             });
         },
         "[登录]网络错误, 登录失败."},
        {"sign-in script without a cookie",
         [&] { sim.SetFault("", kSetCookie, sim::Fault::WithoutCookies()); }, "[登录]网络错误, 登录失败."},
        {"passport unreachable", [&] { sim.SetFault("", kLogin, sim::Fault::DropConnection()); },
         "[登录]网络错误, 登录失败."},
    };
    // Name, password, cookie and time are set again before each row's arrange step, since the
    // first row changes the password. Faults are cleared at the end so the next row starts clean.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account.SetUserNameAndPassword("Tom", "pw");
        account.SetCookie("crclass=kept; ");
        account.SetCookieTime(CTime(kNow - 3600));
        c.arrange();
        CHttpClient client;
        Aim(client);
        CString page;
        EXPECT_EQ(account.Login(&client, &page), 0);
        EXPECT_EQ(AccountLog().back(), c.line);
        EXPECT_EQ(account.GetCookie(), CString("crclass=kept; "));
        EXPECT_EQ(account.GetCookieTime().GetTime(), kNow - 3600);
        sim.ClearFaults();
    }
}

// The passport's answer is judged by its texts' bytes: a broken double-byte
// character before them neither fails a sign-in that went through nor hides
// why one was refused.
TEST_F(ChinaRenLogin, TheAnswersTextsAfterABrokenCharacterStillCount)
{
    // Each row runs once for every stray-byte position StrayBytes lists. seen must end at 1, which
    // shows the wrapped text really stood in the answer beside the stray byte.
    SeedUser();
    struct Case {
        const char* name;
        const char* password;
        const char* text;
        int result;
        const char* line;
    } cases[] = {
        {"signed in", "pw", "登录成功,转入系统,请稍候......", 1, "[登录]登录结束."},
        {"refused", "wrong", "登录失败,请您重新输入通行证和密码:", 0, "[登录]用户名密码错误, 登录失败."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const sim::StrayByte& where : sim::StrayBytes()) {
            SCOPED_TRACE(where.name);
            account.SetUserNameAndPassword("Tom", c.password);
            // An empty cookie, so every pass posts instead of reusing the previous pass's cookie.
            account.SetCookie("");
            auto seen = std::make_shared<std::atomic<int>>(0);
            sim.SetFault("", kLogin, sim::AroundTexts({c.text}, where, seen));
            CHttpClient client;
            Aim(client);
            // Login is called with a null page pointer here, and the result and log are still
            // checked.
            EXPECT_EQ(account.Login(&client, nullptr), c.result);
            sim.ClearFaults();
            EXPECT_EQ(seen->load(), 1) << "the site's text in its answer";
            EXPECT_EQ(AccountLog().back(), c.line);
        }
    }
}

// A stored cookie is reused while its time is at most 45:59 in the past or 5:00 in the future. One
// second past either bound signs in again, as does an empty cookie. E.g. an age of 46*60 = 2760
// seconds posts, while 2759 is reused.
TEST_F(ChinaRenLogin, CookieReuseByAge)
{
    SeedUser();
    struct Case {
        const char* name;
        const char* cookie;
        int64_t age;
        bool reused;
    } cases[] = {
        {"45:59 old", "crclass=old; ", 45 * 60 + 59, true},
        {"5:00 ahead", "crclass=old; ", -5 * 60, true},
        {"46:00 old", "crclass=old; ", 46 * 60, false},
        {"5:01 ahead", "crclass=old; ", -(5 * 60 + 1), false},
        {"empty cookie", "", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearLog();
        account.SetCookie(c.cookie);
        account.SetCookieTime(CTime(kNow - c.age));
        const int lines = account.GetLogCount();
        CHttpClient client;
        Aim(client);
        // The stale client cookie shows what reuse does: the client's cookies become exactly the
        // stored cookie. No request, no log line, and the page keeps "untouched".
        client.AddCookie("stale=1; ");
        CString page = "untouched";
        ASSERT_EQ(account.Login(&client, &page), 1);
        if (c.reused) {
            EXPECT_TRUE(sim.Log().empty());
            EXPECT_EQ(account.GetLogCount(), lines);
            EXPECT_EQ(client.GetCookies(), CString(c.cookie));
            EXPECT_EQ(page, CString("untouched"));
        } else {
            // A new sign-in posts once, and the client's cookies become exactly the new stored
            // cookie, dated kNow.
            EXPECT_EQ(sim.Count(kLogin), 1u);
            EXPECT_NE(account.GetCookie(), CString(c.cookie));
            EXPECT_EQ(client.GetCookies(), account.GetCookie());
            EXPECT_EQ(account.GetCookieTime().GetTime(), kNow);
        }
    }
}

// The login post is held at the gate while Abort stops the client. Login then returns 0 with the
// network-error line, the cookie stays empty, and the setcookie script is never called.
TEST_F(ChinaRenLogin, StopDuringThePostFailsAndStaysStopped)
{
    SeedUser();
    auto gate = std::make_shared<sim::Gate>();
    sim.SetFault("", kLogin, sim::Fault::StallAt(gate));
    CHttpClient client;
    Aim(client);
    int result = -1;
    std::thread worker([&] {
        CString page;
        result = account.Login(&client, &page);
    });
    // Waiting for the held post means Abort lands while the request is in flight, not before it
    // starts.
    ASSERT_TRUE(gate->WaitArrivals(1));
    client.Abort();
    gate->Open();
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(client.IsStopped());
    EXPECT_EQ(AccountLog().back(), "[登录]网络错误, 登录失败.");
    EXPECT_TRUE(account.GetCookie().IsEmpty());
    EXPECT_EQ(sim.Count(kSetCookie), 0u);

    // A client stopped before is not started again by a sign-in.
    sim.ClearFaults();
    sim.ClearLog();
    CString page;
    EXPECT_EQ(account.Login(&client, &page), 0);
    EXPECT_TRUE(client.IsStopped());
    EXPECT_TRUE(sim.Log().empty());
}

// Four threads sign in with the same hour-old cookie while the first post is held. Each must
// return 1 with client cookies that begin with the new stored cookie.
TEST_F(ChinaRenLogin, ConcurrentStaleSignInsSendOnePost)
{
    SeedUser();
    account.SetCookie("crclass=old; ");
    account.SetCookieTime(CTime(kNow - 3600));
    auto gate = std::make_shared<sim::Gate>();
    sim.SetFault("", kLogin, sim::Fault::StallAt(gate));
    CHttpClient clients[4];
    int results[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        Aim(clients[i]);
        threads.emplace_back([&, i] {
            CString page;
            results[i] = account.Login(&clients[i], &page);
        });
    }
    // The gate opens after the first arrival; the single login post counted afterwards shows no
    // other thread posted.
    ASSERT_TRUE(gate->WaitArrivals(1));
    gate->Open();
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(sim.Count(kLogin), 1u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i], 1);
        EXPECT_EQ(clients[i].GetCookies().Find(account.GetCookie()), 0);
    }
}

// After a sign-in each class asks /verifyimg, with a query of lwc, the class id, the user and a
// key, for a new picture. Class c1 gets one, so its stored key is renewed, its code cleared and
// the picture written to its folder.
TEST_F(ChinaRenLogin, SignInRenewsEveryClassesMessagePicture)
{
    SeedUser();
    CSchoolClassChinaRen* first = AddClass("c1");
    CSchoolClassChinaRen* second = AddClass("c2");
    CMessageStore* firstStore = first->GetMessageStore();
    CMessageStore* secondStore = second->GetMessageStore();
    firstStore->SetAuthKey("111", "");
    firstStore->SetAuthCode("1111", "");
    secondStore->SetAuthKey("222", "");
    secondStore->SetAuthCode("2222", "");
    dir.Write(ClassFolder("c2") + "/auth_message.gif", "old picture");
    // The entry lwc2 makes the site answer class c2's picture request with HTML instead of an
    // image.
    site.Edit([](sim::chinaren::Data& d) { d.pictureAnswers["lwc2"] = sim::chinaren::PictureAnswer::Html; });

    CHttpClient client;
    Aim(client);
    CString page;
    ASSERT_EQ(account.Login(&client, &page), 1);

    const std::string query = "lwc1tom1117584000500";
    EXPECT_EQ(firstStore->GetAuthKey(""), CString("1117584000500"));
    EXPECT_TRUE(firstStore->GetAuthCode("").IsEmpty());
    EXPECT_EQ(TempDir::Read(dir.Path() / (ClassFolder("c1") + "/auth_message.gif")),
              sim::chinaren::DrawCode(site.CodeFor(query)));
    // The class whose answer was no picture keeps picture and code, not its key.
    EXPECT_EQ(secondStore->GetAuthKey(""), CString("1117584000500"));
    EXPECT_EQ(secondStore->GetAuthCode(""), CString("2222"));
    EXPECT_EQ(TempDir::Read(dir.Path() / (ClassFolder("c2") + "/auth_message.gif")), "old picture");
    // Picture requests go in class order, c1 before c2.
    auto pictures = sim.Requests("/verifyimg");
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].query, query);
    EXPECT_EQ(pictures[1].query, "lwc2tom1117584000500");
    EXPECT_EQ(AccountLog(), (std::vector<std::string>{"[登录]开始登录...", "[登录]登录结束."}));
}

TEST_F(ChinaRenLogin, AccountWithoutClassesSignsIn)
{
    // A seeded user of the Sohu kind with no class added: the sign-in asks for no picture and logs
    // only its start and end.
    SeedUser(true);
    account.SetProvider("ChinaRen(Sohu用户)");
    CHttpClient client;
    Aim(client);
    CString page;
    EXPECT_EQ(account.Login(&client, &page), 1);
    EXPECT_EQ(sim.Count("/verifyimg"), 0u);
    EXPECT_EQ(AccountLog(), (std::vector<std::string>{"[登录]开始登录...", "[登录]登录结束."}));
}

// The class is deleted while its picture request is held at the gate. The sign-in still returns 1,
// and no picture file is written into the deleted class's folder.
TEST_F(ChinaRenLogin, ClassDeletedDuringItsPictureRequestGetsNothing)
{
    SeedUser();
    AddClass("c1");
    auto gate = std::make_shared<sim::Gate>();
    sim.SetFault("", "/verifyimg", sim::Fault::StallAt(gate));
    CHttpClient client;
    Aim(client);
    int result = -1;
    std::thread worker([&] {
        CString page;
        result = account.Login(&client, &page);
    });
    ASSERT_TRUE(gate->WaitArrivals(1));
    account.DeleteClass("c1");
    gate->Open();
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / (ClassFolder("c1") + "/auth_message.gif")));
}

} // namespace
} // namespace tavrin::test
