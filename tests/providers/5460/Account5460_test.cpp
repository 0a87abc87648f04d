/*
 * Tests the 5460 account's sign-in against the simulated site: its feature flags, when a stored
 * cookie is reused instead of posting the login form, how the form is encoded, which web host is
 * used, and what refusals, broken bytes, network errors, stops and concurrent callers leave
 * behind. Each test aims a CHttpClient at the simulator, calls account.Login, and then checks the
 * simulator's request log, the account log and the stored cookie and its time. Counting requests
 * to the login path is how a real sign-in is told apart from a reused cookie.
 */
#include "providers/5460/site.h"
#include "tests/providers/5460/ProviderFixture.h"

#include "core/model/ModelEvents.h"
#include "tests/sim/StrayBytes.h"

#include <atomic>
#include <memory>
#include <thread>

namespace tavrin::test {
namespace {

// Requests to this path are counted to tell a real sign-in from a reused cookie.
const char kLogin[] = "/gy5460/jsp/login/login.jsp";

// Adds a second, locked user beside the one SeedUser creates, so the refusal cases can reach the
// lock-out answer.
class Account5460Test : public Provider5460Test {
protected:
    // A user the site locks out after too many wrong passwords.
    void SeedLockedUser()
    {
        sim.Edit([](sim::Scenario& s) {
            sim::User u;
            u.name = "locked";
            u.password = "pw";
            u.locked = true;
            s.users.push_back(u);
        });
    }
};

// CreateClass hands a new object to the caller, which is why the test deletes it after checking
// its type.
TEST_F(Account5460Test, FeatureFlags)
{
    EXPECT_TRUE(account.HasMessageSubject());
    EXPECT_TRUE(account.HasPrivateSubject());
    EXPECT_FALSE(account.SupportsSmileys());
    // The answer is the same for argument 0 and argument 1.
    EXPECT_FALSE(account.NeedsVerifyCode(0));
    EXPECT_FALSE(account.NeedsVerifyCode(1));
    EXPECT_EQ(account.GetPrivateFeatureName(), CString("悄悄话"));
    CSchoolClass* made = account.CreateClass();
    EXPECT_NE(dynamic_cast<CSchoolClass5460*>(made), nullptr);
    delete made;
}

// The cookie time is set to kNow - age, so a positive age is a cookie from the past. 45*60+59 =
// 2759 s is still reused and 46*60 = 2760 s is not. A cookie dated 300 s in the future is reused
// and one dated 3600 s ahead is not. An empty cookie is never reused.
TEST_F(Account5460Test, CookieReuseBySignInAge)
{
    SeedUser();
    struct Case {
        const char* name;
        const char* cookie;
        int64_t age;
        bool reused;
    } cases[] = {
        {"45:59 old", "JSESSIONID=old; ", 45 * 60 + 59, true},
        {"46:00 old", "JSESSIONID=old; ", 46 * 60, false},
        {"5 minutes ahead", "JSESSIONID=old; ", -5 * 60, true},
        {"an hour ahead", "JSESSIONID=old; ", -3600, false},
        {"empty cookie", "", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log so that Count(kLogin) sees only this case's requests.
        sim.ClearLog();
        account.SetCookie(c.cookie);
        account.SetCookieTime(CTime(kNow - c.age));
        // A reused cookie must add no log lines, so the count is taken before the call.
        const int lines = account.GetLogCount();
        CHttpClient client;
        Aim(client);
        // A cookie already on the client: reuse replaces it with exactly the stored one, and a
        // fresh sign-in drops it.
        client.AddCookie("stale=1; ");
        CString page = "untouched";
        // Login returns 1 whether it reused the cookie or signed in.
        ASSERT_EQ(account.Login(&client, &page), 1);
        // Reuse sends no request, writes no log line, gives the client the stored cookie and
        // leaves the page out-parameter alone.
        if (c.reused) {
            EXPECT_EQ(sim.Count(kLogin), 0u);
            EXPECT_EQ(account.GetLogCount(), lines);
            EXPECT_EQ(client.GetCookies(), CString(c.cookie));
            EXPECT_EQ(page, CString("untouched"));
        } else {
            // A fresh sign-in posts once, logs a start line and an end line, returns the welcome
            // page, and stores the client's cookies with kNow as their time.
            EXPECT_EQ(sim.Count(kLogin), 1u);
            auto log = AccountLog();
            ASSERT_GE(log.size(), 2u);
            EXPECT_EQ(log[log.size() - 2], "[登录]开始登录...");
            EXPECT_EQ(log.back(), "[登录]登录结束.");
            EXPECT_NE(page.Find("<title>5460中国同学录欢迎您</title>"), -1);
            EXPECT_EQ(account.GetCookie(), client.GetCookies());
            EXPECT_EQ(account.GetCookieTime().GetTime(), kNow);
            EXPECT_EQ(client.GetCookies().Find("stale="), -1);
        }
    }
}

// The name and password contain form metacharacters. The expected body shows & as %26, = as %3D, +
// as %2B and space as +, followed by the fixed autologin and txlHref fields. The default provider
// posts to kWebHost1.
TEST_F(Account5460Test, FormCarriesEncodedNameAndPassword)
{
    sim.Edit([](sim::Scenario& s) {
        sim::User u;
        u.name = "a&b=c d";
        u.password = "p&=+ x";
        s.users.push_back(u);
    });
    account.SetUserNameAndPassword("a&b=c d", "p&=+ x");
    CHttpClient client;
    Aim(client);
    CString page;
    EXPECT_EQ(account.Login(&client, &page), 1);
    auto requests = sim.Requests(kLogin);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body,
              "username=a%26b%3Dc+d&passwd=p%26%3D%2B+x&autologin=1&txlHref=/jsp/login/loginMain.jsp");
    EXPECT_EQ(requests[0].host, tavrin::p5460::kWebHost1);
}

TEST_F(Account5460Test, SecondWebHostForItsProviderType)
{
    SeedUser();
    // This provider name moves the sign-in to the second web host.
    account.SetProvider("5460(网通用户)");
    CHttpClient client;
    Aim(client);
    CString page;
    EXPECT_EQ(account.Login(&client, &page), 1);
    EXPECT_EQ(sim.Log().at(0).host, tavrin::p5460::kWebHost2);
}

// Each refusal returns 0 and ends the log with its own line. The hour-old stored cookie and its
// time stay exactly as they were.
TEST_F(Account5460Test, RefusalsKeepTheStoredCookie)
{
    SeedUser();
    SeedLockedUser();
    struct Case {
        const char* user;
        const char* password;
        bool noCookies;
        const char* line;
    } cases[] = {
        {"li", "wrong", false, "[登录]密码错误, 请重新输入."},
        {"nobody", "pw", false, "[登录]用户名不存在, 请重新输入."},
        {"locked", "pw", false, "[登录]连续输错帐号, 请30分钟后再登录."},
        {"li", "pw", true, "[登录]读取网页错误, 登录失败."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        account.SetUserNameAndPassword(c.user, c.password);
        account.SetCookie("JSESSIONID=kept; ");
        account.SetCookieTime(CTime(kNow - 3600));
        // An answer that sets no cookies counts as a page that could not be read.
        if (c.noCookies)
            sim.SetFault("", kLogin, sim::Fault::WithoutCookies());
        CHttpClient client;
        Aim(client);
        CString page;
        EXPECT_EQ(account.Login(&client, &page), 0);
        EXPECT_EQ(AccountLog().back(), c.line);
        EXPECT_EQ(account.GetCookie(), CString("JSESSIONID=kept; "));
        EXPECT_EQ(account.GetCookieTime().GetTime(), kNow - 3600);
        // Faults are cleared for each case so the next case sees a normal site.
        sim.ClearFaults();
    }
}

// The sign-in's answer is judged by its texts' bytes: a broken double-byte
// character before them neither fails a sign-in that went through nor hides
// why one was refused.
TEST_F(Account5460Test, TheAnswersTextsAfterABrokenCharacterStillCount)
{
    SeedUser();
    SeedLockedUser();
    struct Case {
        const char* user;
        const char* password;
        const char* text;
        int result;
        const char* line;
    } cases[] = {
        {"li", "pw", "<title>5460中国同学录欢迎您</title>", 1, "[登录]登录结束."},
        {"li", "wrong", "密码错误，请重新输入", 0, "[登录]密码错误, 请重新输入."},
        {"nobody", "pw", "用户名不存在，请重新输入", 0, "[登录]用户名不存在, 请重新输入."},
        {"locked", "pw", "为保证系统安全，请30分钟后再来！", 0, "[登录]连续输错帐号, 请30分钟后再登录."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each placement of a broken double-byte character that sim::StrayBytes yields is tried
        // around the site's text for this case.
        for (const sim::StrayByte& where : sim::StrayBytes()) {
            SCOPED_TRACE(where.name);
            account.SetUserNameAndPassword(c.user, c.password);
            // An empty cookie forces a real sign-in on every try.
            account.SetCookie("");
            auto seen = std::make_shared<std::atomic<int>>(0);
            sim.SetFault("", kLogin, sim::AroundTexts({c.text}, where, seen));
            CHttpClient client;
            Aim(client);
            // A null page pointer is accepted; only the result and the log are checked.
            EXPECT_EQ(account.Login(&client, nullptr), c.result);
            sim.ClearFaults();
            // seen must be 1, which proves the fault found the site's text in the answer, so the
            // broken byte really sat before it.
            EXPECT_EQ(seen->load(), 1) << "the site's text in its answer";
            EXPECT_EQ(AccountLog().back(), c.line);
        }
    }
}

TEST_F(Account5460Test, NetworkFailures)
{
    SeedUser();
    // The port of a simulator that no longer exists, so a connection to it is refused.
    int closedPort = 0;
    {
        // Leaving this scope destroys the simulator and frees its port.
        sim::Simulator gone;
        closedPort = gone.Port();
    }
    CHttpClient client;
    client.SetProxy("127.0.0.1", CString(std::to_string(closedPort)), "", "", "", TRUE);
    // Without retries, the refused connection fails the sign-in at once.
    client.SetRetryCount(0);
    CString page = "untouched";
    EXPECT_EQ(account.Login(&client, &page), 0);
    EXPECT_EQ(AccountLog().back(), "[登录]网络错误, 登录失败.");
    // A failed sign-in leaves the page out-parameter as it was.
    EXPECT_EQ(page, CString("untouched"));

    // Second failure: the site closes the connection on the login request, and no cookie is
    // stored.
    sim.SetFault("", kLogin, sim::Fault::DropConnection());
    Aim(client);
    EXPECT_EQ(account.Login(&client, &page), 0);
    EXPECT_EQ(AccountLog().back(), "[登录]网络错误, 登录失败.");
    EXPECT_TRUE(account.GetCookie().IsEmpty());
}

// A stop given during an operation is not undone when a stale cookie makes
// the operation sign in again: the sign-in fails without a request.
TEST_F(Account5460Test, StoppedClientStaysStopped)
{
    // The client is stopped before Login is called: the sign-in fails without a request, and the
    // stop is still in force afterwards.
    SeedUser();
    CHttpClient client;
    Aim(client);
    client.Abort();
    CString page;
    EXPECT_EQ(account.Login(&client, &page), 0);
    EXPECT_TRUE(client.IsStopped());
    EXPECT_TRUE(sim.Requests(kLogin).empty());
    EXPECT_TRUE(account.GetCookie().IsEmpty());
}

// Four threads sign in at once with an hour-old cookie. Only one login request may reach the site,
// and every caller must end with the new cookie on its client and a result of 1.
TEST_F(Account5460Test, ConcurrentStaleSignInsSendOneRequest)
{
    SeedUser();
    account.SetCookie("JSESSIONID=old; ");
    account.SetCookieTime(CTime(kNow - 3600));
    auto gate = std::make_shared<sim::Gate>();
    // The gate holds the first login request inside the simulator until it is opened.
    sim.SetFault("", kLogin, sim::Fault::StallAt(gate));
    CHttpClient clients[4];
    int results[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        Aim(clients[i]);
        // Capturing by reference is fine here because every thread is joined before results and
        // clients go out of scope.
        threads.emplace_back([&, i] {
            CString page;
            results[i] = account.Login(&clients[i], &page);
        });
    }
    // Waits until one request is held, then lets it through.
    ASSERT_TRUE(gate->WaitArrivals(1));
    gate->Open();
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(sim.Count(kLogin), 1u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[i], 1);
        EXPECT_EQ(clients[i].GetCookies(), account.GetCookie());
    }
    EXPECT_NE(account.GetCookie(), CString("JSESSIONID=old; "));
}

} // namespace
} // namespace tavrin::test
