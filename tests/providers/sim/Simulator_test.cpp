// The provider simulator itself: routing by the host of absolute targets,
// the request log, faults, sessions and the 5460 sign-in and member pages.
#include "providers/5460/site.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/Fetch.h"
#include "tests/sim/Simulator.h"

#include <gtest/gtest.h>

#include <thread>

namespace tavrin::sim {
namespace {

// kHost1 and kHost2 are absolute-URL prefixes built from the provider's two web hosts. Tests
// append a path to them, so each request target is in absolute form and the simulator routes it by
// that host.
const std::string kHost1 = std::string("http://") + tavrin::p5460::kWebHost1;
const std::string kHost2 = std::string("http://") + tavrin::p5460::kWebHost2;
// These are the sign-in and member paths the installed 5460 routes answer. Count, Requests and
// SetFault are also given bare paths like these.
const std::string kLogin = "/gy5460/jsp/login/login.jsp";
const std::string kPerson = "/gy5460/jsp/person/person.jsp";

// Each test gets a fresh Simulator with the 5460 routes installed and one scenario. Alice is a
// member of class 77, and class 78 exists without her.
class SimulatorTest : public ::testing::Test {
protected:
    SimulatorTest()
    {
        // Installs the 5460 routes on this simulator, so requests to the provider's hosts reach
        // its sign-in and member pages.
        p5460::Install(sim);
        // Alice's password holds '&' and a space, so sign-in forms must send it as p%26ss+word. A
        // sign-in only succeeds if the route decodes form fields.
        sim.Edit([](Scenario& s) {
            User u;
            u.name = "alice";
            u.password = "p&ss word";
            u.realName = "张三";
            u.userId = "501";
            // classIds links alice to class 77 alone; the member-page test relies on her not being
            // in 78.
            u.classIds = {"77"};
            s.users.push_back(u);
            SchoolClass& c = s.Class("77");
            c.schoolName = "一中";
            c.name = "三班";
            Member m;
            m.realName = "张三";
            m.id = "501";
            // The intro holds double quotes so the member page shows how they pass into the
            // TEXTAREA data. The expected text keeps them as plain quotes.
            m.intro = "say \"hi\"";
            c.members.push_back(m);
            // Class 78 gets a name but no members; it is the class alice must not see.
            s.Class("78").name = "other";
        });
    }

    // Sends a GET with an empty body. The URL is sent as the request target exactly as written, so
    // an absolute URL carries its own host.
    Fetched Get(const std::string& url, const std::vector<std::string>& headers = {})
    {
        return Fetch(sim.Port(), "GET", url, "", headers);
    }

    // Signs alice in and returns the cookie header line for later requests.
    std::string SignIn(const std::string& host)
    {
        // Posts the encoded credentials. A status other than 200 is only a non-fatal failure here,
        // and the cookie line is still built and returned.
        Fetched f = Fetch(sim.Port(), "POST", host + kLogin, "username=alice&passwd=p%26ss+word&autologin=1",
                          {"Content-Type: application/x-www-form-urlencoded"});
        EXPECT_EQ(f.status, 200);
        std::string cookie = "Cookie: ";
        // Header names are compared lower-cased. Each Set-Cookie adds only its name=value, cut at
        // the first ';' to drop the attributes: "JSESSIONID=abc; Path=/" adds "JSESSIONID=abc; ".
        // With no Set-Cookie the result is just "Cookie: ".
        for (const auto& [key, value] : f.headers)
            if (ToLower(key) == "set-cookie")
                cookie += value.substr(0, value.find(';')) + "; ";
        return cookie;
    }

    // The member is constructed before the constructor body runs, so Install, Edit and Port in the
    // tests all act on it.
    Simulator sim;
};

TEST_F(SimulatorTest, RoutesByTheHostOfTheAbsoluteTarget)
{
    // The same sign-in route answers on both hosts; the welcome title shows the sign-in succeeded
    // on each.
    for (const std::string& host : {kHost1, kHost2}) {
        Fetched f = Fetch(sim.Port(), "POST", host + kLogin, "username=alice&passwd=p%26ss+word");
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.status, 200);
        EXPECT_NE(f.body.find("<title>5460中国同学录欢迎您</title>"), std::string::npos) << host;
    }
    // Scheme and host in any letter case, with a port.
    Fetched upper = Fetch(sim.Port(), "POST", "HTTP://WWW.5460.NET:80" + kLogin, "username=alice&passwd=p%26ss+word");
    EXPECT_NE(upper.body.find("欢迎您"), std::string::npos);
    // A known host without the path, and an origin-form target without Host.
    EXPECT_EQ(Get(kHost1 + "/nothing.jsp").status, 404);
    // An origin-form target with no Host header cannot be routed. The fetch fails outright (ok is
    // false) and is not logged, which is why the log below holds four entries.
    EXPECT_EQ(Fetch(sim.Port(), "GET", "/x").ok, false);
    auto log = sim.Log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].host, tavrin::p5460::kWebHost1);
    EXPECT_EQ(log[1].host, tavrin::p5460::kWebHost2);
    EXPECT_EQ(log[2].host, "www.5460.net");
    EXPECT_EQ(log[2].path, kLogin);
}

TEST_F(SimulatorTest, ForeignHostsServeFilesAndImages)
{
    // AddFile registers one exact URL, query included, and serves it with the given content type.
    sim.AddFile("http://pics.example.org/a/b.jpg?x=1", "JPEGDATA", "image/jpeg");
    Fetched file = Get("http://pics.example.org/a/b.jpg?x=1");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, "JPEGDATA");
    EXPECT_EQ(file.Header("Content-Type"), "image/jpeg");

    // No file is registered on this foreign host. An image path is still answered with a generated
    // GIF, and the ".GIF" case shows the extension is matched in any letter case; the .html path
    // gets 404.
    Fetched any = Get("http://elsewhere.example.com/img/s_12.GIF");
    EXPECT_EQ(any.status, 200);
    EXPECT_EQ(any.body.substr(0, 6), "GIF89a");
    EXPECT_EQ(Get("http://elsewhere.example.com/page.html").status, 404);
    // Not on a provider's own host: there the routes decide.
    EXPECT_EQ(Get(kHost1 + "/logo.gif").status, 404);
    // With foreign images off, the same kind of path on a foreign host gets 404.
    sim.SetForeignImages(false);
    EXPECT_EQ(Get("http://elsewhere.example.com/img/s_12.gif").status, 404);
}

TEST_F(SimulatorTest, LogsDecodedFieldsCookiesAndMultipartParts)
{
    const std::string boundary = "---------------------------7d51a3b1d0a";
    // The file part's data ends in "\r\n--x", which looks like the start of a boundary line but is
    // not the full boundary. The parser must keep it as data, as the check on parts[1].data shows.
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n照片一\r\n" + "--" +
                       boundary +
                       "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"C:\\pic\\a.jpg\"\r\n"
                       "Content-Type: image/jpeg\r\n\r\n\xFF\xD8\r\n--x\r\n" +
                       "--" + boundary + "--\r\n";
    // Query fields are percent-decoded to raw bytes with no charset conversion: %D5%C5 becomes
    // "\xD5\xC5". The Cookie header is split into separate name/value pairs.
    Fetch(sim.Port(), "POST", "http://upload.example.com/up.jsp?classID=77&name=%D5%C5", body,
          {"Content-Type: multipart/form-data; boundary=" + boundary, "Cookie: a=1; JSESSIONID=xyz"});
    // Requests selects logged requests by path alone; the foreign host does not matter.
    auto requests = sim.Requests("/up.jsp");
    ASSERT_EQ(requests.size(), 1u);
    const Request& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.Field("classID"), "77");
    EXPECT_EQ(r.Field("name"), "\xD5\xC5");
    EXPECT_EQ(r.Cookie("a"), "1");
    EXPECT_EQ(r.Cookie("JSESSIONID"), "xyz");
    ASSERT_EQ(r.parts.size(), 2u);
    EXPECT_EQ(r.parts[0].name, "title");
    EXPECT_EQ(r.parts[0].data, "照片一");
    // Field finds multipart form fields as well as query fields.
    EXPECT_EQ(r.Field("title"), "照片一");
    EXPECT_EQ(r.parts[1].fileName, "C:\\pic\\a.jpg");
    EXPECT_EQ(r.parts[1].contentType, "image/jpeg");
    EXPECT_EQ(r.parts[1].data, "\xFF\xD8\r\n--x");
    EXPECT_EQ(sim.Count("/up.jsp"), 1u);
    // ClearLog empties the whole log, not only the requests for one path.
    sim.ClearLog();
    EXPECT_TRUE(sim.Log().empty());
}

TEST_F(SimulatorTest, FaultsPerRoute)
{
    // A route with an empty host answers "/page" on every host. This is why other.example keeps
    // the normal body while any.example is faulted.
    sim.Route("", "/page", [](const Request&, Response& r) { r.Html("normal"); });
    // Each case gives the fault to install, then the expected ok flag, status, body and Location
    // header.
    struct Case {
        const char* name;
        Fault fault;
        bool ok;
        int status;
        std::string body;
        std::string location;
    } cases[] = {
        {"404", Fault::WithStatus(404), true, 404, "<html><body>404</body></html>", ""},
        {"500", Fault::WithStatus(500), true, 500, "<html><body>500</body></html>", ""},
        {"302", Fault::RedirectTo("http://x.example/y"), true, 302, "", "http://x.example/y"},
        {"drop", Fault::DropConnection(), false, 0, "", ""},
        {"empty", Fault::Empty(), true, 200, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each iteration sets a new fault for the same host and path. It replaces the previous
        // case's fault, since every iteration expects only its own effect.
        sim.SetFault("any.example", "/page", c.fault);
        Fetched f = Get("http://any.example/page");
        EXPECT_EQ(f.ok, c.ok);
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(f.body, c.body);
        EXPECT_EQ(f.Header("Location"), c.location);
        // Other hosts are not affected.
        EXPECT_EQ(Get("http://other.example/page").body, "normal");
    }
    sim.ClearFault("any.example", "/page");
    EXPECT_EQ(Get("http://any.example/page").body, "normal");

    // A fault for a number of requests, on every host.
    sim.SetFault("", "/page", Fault::WithStatus(500).Times(2));
    EXPECT_EQ(Get("http://a.example/page").status, 500);
    EXPECT_EQ(Get("http://b.example/page").status, 500);
    EXPECT_EQ(Get("http://a.example/page").body, "normal");
    // ClearFaults removes every fault at once, including this unlimited one.
    sim.SetFault("", "/page", Fault::WithStatus(404));
    sim.ClearFaults();
    EXPECT_EQ(Get("http://a.example/page").status, 200);
}

TEST_F(SimulatorTest, StalledRouteWaitsForTheTestWhileOthersAreServed)
{
    sim.Route("", "/slow", [](const Request&, Response& r) { r.Html("late"); });
    sim.Route("", "/fast", [](const Request&, Response& r) { r.Html("quick"); });
    // The gate is shared with the simulator. StallAt holds any request for /slow at the gate until
    // Open is called.
    auto gate = std::make_shared<Gate>();
    sim.SetFault("", "/slow", Fault::StallAt(gate));
    Fetched slow;
    // The fetch runs on its own thread because Get blocks while the route is stalled.
    std::thread t([&] { slow = Get("http://h.example/slow"); });
    // WaitArrivals(1) returns true once one request has reached the gate. The fast request is
    // therefore sent only while the slow one is surely held.
    ASSERT_TRUE(gate->WaitArrivals(1));
    EXPECT_EQ(Get("http://h.example/fast").body, "quick");
    // slow still holds its default-constructed value, because the stalled fetch has not returned
    // yet.
    EXPECT_FALSE(slow.ok);
    gate->Open();
    t.join();
    // After Open, the held request goes on to its route and gets the normal body. It is counted as
    // one arrival only.
    EXPECT_EQ(slow.body, "late");
    EXPECT_EQ(gate->Arrivals(), 1);
}

TEST_F(SimulatorTest, StopEndsStalledRequests)
{
    auto gate = std::make_shared<Gate>();
    // /stuck has no route at all; the stall alone holds the request.
    sim.SetFault("", "/stuck", Fault::StallAt(gate));
    Fetched stuck;
    std::thread t([&] { stuck = Get("http://h.example/stuck"); });
    ASSERT_TRUE(gate->WaitArrivals(1));
    // Stop ends held requests even though the gate is never opened. Without that, join would wait
    // forever; the client sees a failed fetch.
    sim.Stop();
    t.join();
    EXPECT_FALSE(stuck.ok);
}

TEST_F(SimulatorTest, RepeatedPageAnswersPageOneForEveryNumber)
{
    // The route echoes the PageNum field it sees, which shows which page number reached it.
    sim.Route("", "/list.jsp", [](const Request& q, Response& r) { r.Html("page " + q.Field("PageNum")); });
    EXPECT_EQ(Get("http://h.example/list.jsp?PageNum=3").body, "page 3");
    // RepeatFirstPage makes the route see page 1 whatever number was asked for.
    sim.SetFault("", "/list.jsp", Fault::RepeatFirstPage());
    EXPECT_EQ(Get("http://h.example/list.jsp?PageNum=3").body, "page 1");
    // The log keeps what the client asked for.
    EXPECT_EQ(sim.Log().back().Field("PageNum"), "3");
}

TEST_F(SimulatorTest, SignInRefusalsAndTheLockout)
{
    // Bob is locked, which adds the lockout refusal to the cases.
    sim.Edit([](Scenario& s) {
        User u;
        u.name = "bob";
        u.password = "x";
        u.locked = true;
        s.users.push_back(u);
    });
    // form is the posted body, and text is the refusal that page must contain.
    struct Case {
        std::string form;
        std::string text;
    } cases[] = {
        {"username=alice&passwd=wrong", "密码错误，请重新输入"},
        {"username=nobody&passwd=x", "用户名不存在，请重新输入"},
        {"username=bob&passwd=x", "为保证系统安全，请30分钟后再来！"},
    };
    for (const Case& c : cases) {
        Fetched f = Fetch(sim.Port(), "POST", kHost1 + kLogin, c.form);
        EXPECT_NE(f.body.find(c.text), std::string::npos) << c.form;
        EXPECT_EQ(f.body.find("欢迎您"), std::string::npos);
        // A refused sign-in sets no session cookie.
        EXPECT_EQ(f.Header("Set-Cookie"), "");
    }
    // WithoutCookies still gives a successful sign-in page but strips Set-Cookie, as the checks on
    // bare show.
    sim.SetFault("", kLogin, Fault::WithoutCookies());
    Fetched bare = Fetch(sim.Port(), "POST", kHost1 + kLogin, "username=alice&passwd=p%26ss+word");
    EXPECT_NE(bare.body.find("欢迎您"), std::string::npos);
    EXPECT_EQ(bare.Header("Set-Cookie"), "");
}

TEST_F(SimulatorTest, MemberPagesNeedASessionOfAClassMember)
{
    // Without a session the site sends the browser to its sign-in page.
    Fetched anonymous = Get(kHost1 + kPerson + "?classID=77");
    // Without a session, the member page answers 302 to the sign-in page on the same host, and the
    // body holds no member data.
    EXPECT_EQ(anonymous.status, 302);
    EXPECT_EQ(anonymous.Header("Location"), kHost1 + "/gy5460/jsp/login/login.jsp");
    // The body is lower-cased so that a TEXTAREA in any letter case is found.
    EXPECT_EQ(ToLower(anonymous.body).find("<textarea"), std::string::npos);
    Fetched form = Get(kHost1 + "/gy5460/jsp/login/login.jsp");
    EXPECT_EQ(form.status, 200);
    EXPECT_NE(form.body.find("name=\"passwd\""), std::string::npos) << form.body;

    // The session comes from kHost2 and is used on kHost1, so sessions are shared between the two
    // hosts.
    std::string cookie = SignIn(kHost2);
    Fetched page = Get(kHost1 + kPerson + "?classID=77", {cookie});
    // A member record has fields separated by `| and ends with ^~`@. The intro appears with its
    // quotes unescaped.
    EXPECT_NE(page.body.find("<TEXTAREA name=\"data\" style=\"display:none\">张三`|`|501`|`|`|`|`|`|`|say \"hi\"^~`@"
                             "</TEXTAREA>"),
              std::string::npos)
        << page.body;
    // The member page declares its charset as GBK in the Content-Type header.
    EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=GBK");

    // Alice is not a member of class 78, so its page holds no member data even with a valid
    // session.
    Fetched other = Get(kHost1 + kPerson + "?classID=78", {cookie});
    EXPECT_EQ(ToLower(other.body).find("<textarea"), std::string::npos);

    // ExpiredSession with Times(1) treats only the next request as expired. The request after it
    // succeeds, so the session itself was kept.
    sim.SetFault("", kPerson, Fault::ExpiredSession().Times(1));
    EXPECT_EQ(ToLower(Get(kHost1 + kPerson + "?classID=77", {cookie}).body).find("<textarea"), std::string::npos);
    EXPECT_NE(ToLower(Get(kHost1 + kPerson + "?classID=77", {cookie}).body).find("<textarea"), std::string::npos);
    // ExpireSessions really ends the session, so the same cookie no longer reaches member data.
    sim.ExpireSessions();
    EXPECT_EQ(ToLower(Get(kHost1 + kPerson + "?classID=77", {cookie}).body).find("<textarea"), std::string::npos);
}

TEST_F(SimulatorTest, VisitPageAndRawRecords)
{
    // These fields feed the visit page. rawMembers makes the member page serve rawMemberData
    // exactly as written instead of built records.
    sim.Edit([](Scenario& s) {
        Member& m = s.Class("77").members[0];
        m.registered = "2006-01-02";
        m.visitCount = "9";
        m.lastVisit = "2006-03-04";
        m.membership = "成员";
        s.Class("77").rawMembers = true;
        s.Class("77").rawMemberData = "`|odd^~`@short`|1";
    });
    std::string cookie = SignIn(kHost1);
    Fetched visits = Get(kHost1 + "/gy5460/jsp/txlClass/visitCount.jsp?classID=77", {cookie});
    // A visit record holds the name, registered date, visit count, last visit and membership, in
    // that order.
    EXPECT_NE(visits.body.find(">张三`|2006-01-02`|9`|2006-03-04`|成员^~`@</TEXTAREA>"), std::string::npos);
    Fetched members = Get(kHost1 + kPerson + "?classID=77", {cookie});
    // The malformed raw text comes back unchanged inside the TEXTAREA.
    EXPECT_NE(members.body.find(">`|odd^~`@short`|1</TEXTAREA>"), std::string::npos);
}

TEST_F(SimulatorTest, ServesConcurrentSignIns)
{
    std::vector<std::thread> threads;
    // There is one cookie slot per thread, and each thread writes only its own index.
    std::vector<std::string> cookies(8);
    for (size_t i = 0; i < cookies.size(); ++i)
        threads.emplace_back([&, i] { cookies[i] = SignIn(i % 2 ? kHost1 : kHost2); });
    for (auto& t : threads)
        t.join();
    // All eight sign-in posts are logged under the sign-in path.
    EXPECT_EQ(sim.Count(kLogin), cookies.size());
    for (size_t i = 1; i < cookies.size(); ++i)
        EXPECT_NE(cookies[i], cookies[0]); // a session each
    // Edit also returns its lambda's result, here alice's loginCount. The expected value is the
    // eight sign-ins on top of a base of one.
    EXPECT_EQ(sim.Edit([](Scenario& s) { return s.FindUser("alice")->loginCount; }), 1 + 8);
}

} // namespace
} // namespace tavrin::sim
