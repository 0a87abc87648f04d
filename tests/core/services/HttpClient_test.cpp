/*
 * Drives CHttpClient against a loopback server that plays queued replies and records each
 * request's bytes and its count of connections. The tests fix the exact request text, proxy use
 * and credentials, and how a response body ends (by Content-Length, by close, chunked, by
 * time-out, by size cap or by deadline). They also cover which status codes fail, how redirects
 * are followed, how the cookie jar merges and bounds cookies, how retries are counted, Abort and
 * ResetStop, and renewal of a session through a SessionKeeper. The fixture sets a long socket
 * time-out and zero retries, so each request makes one connection unless a test changes that.
 */
#include "core/services/HttpClient.h"

#include "platform/base/Clock.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using tavrin::test::BlockedListener;
using tavrin::test::LoopbackServer;
using tavrin::test::Reply;

namespace {

// The Accept header line the client sends on every request, with its trailing CRLF, so expected
// requests can be spliced from it.
const std::string kAccept = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/vnd.ms-excel, "
                            "application/vnd.ms-powerpoint, application/msword, application/x-shockwave-flash, */*\r\n";
// The User-Agent line sent on every request, likewise with its CRLF.
const std::string kUserAgent =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; .NET CLR 1.1.4322)\r\n";

// Copies a CByteArray into a string byte for byte, so embedded NUL bytes survive comparison.
std::string Text(const CByteArray& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
}

// Builds a CByteArray from every byte of the string, including NULs, for RequestWithRetry's
// byte-array body.
CByteArray Bytes(const std::string& text)
{
    CByteArray bytes;
    for (char c : text)
        bytes.Add(static_cast<BYTE>(c));
    return bytes;
}

// Owns one loopback server and one client per test; tests that need a different retry count or
// limits either change them or build their own client.
class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest()
    {
        tavrin::HttpLimits limits;
        // Ten seconds, so that a wrongly waiting client fails the test instead of stalling the
        // whole suite.
        limits.socketTimeoutMs = 10000; // generous: a hang shows as a failure, not a stuck suite
        client.SetLimits(limits);
        // With no retries, each Get makes exactly one connection, which the connection counts in
        // the tests rely on.
        client.SetRetryCount(0);
    }

    std::string Url(const std::string& path = "/") const { return server.Url(path); }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(server.Port()); }

    // Issues a GET with an empty body and no boundary. The body pointer always receives the bytes,
    // which are empty when the request fails.
    BOOL Get(const std::string& url, std::string* body = nullptr)
    {
        CByteArray out;
        BOOL ok = client.Request(url.c_str(), "", out, "");
        if (body)
            *body = Text(out);
        return ok;
    }

    LoopbackServer server;
    CHttpClient client;
};

// ---- request bytes

TEST_F(HttpClientTest, GetRequestBytes)
{
    // Checks the exact request: HTTP/1.0, headers in a fixed order, the URL itself as Referer when
    // none is set, and a Host line with the port.
    server.Enqueue(Reply::Http(200, "hello"));
    std::string body;
    ASSERT_TRUE(Get(Url("/a/b.jsp?x=1&y=%41"), &body));
    EXPECT_EQ(body, "hello");
    EXPECT_EQ(server.LastRequest(), "GET /a/b.jsp?x=1&y=%41 HTTP/1.0\r\n" + kAccept + "Referer: " +
                                        Url("/a/b.jsp?x=1&y=%41") +
                                        "\r\n"
                                        "Accept-Language: zh-cn\r\n"
                                        "Proxy-Connection: close\r\n"
                                        "Connection: close\r\n" +
                                        kUserAgent + "Host: " + HostPort() + "\r\n\r\n");
}

// Checks a urlencoded POST. Content-Length is 12 because "a=1&b=%D6%D0" is 3 + 1 + 8 bytes. The
// stored cookie text "sid=1; id=2; " is sent without its trailing "; ".
TEST_F(HttpClientTest, UrlencodedPostWithCookieAndReferer)
{
    server.Enqueue(Reply::Http(200, "ok"));
    client.SetReferer("http://site/from.jsp");
    client.AddCookie("sid=1; id=2; ");
    CByteArray out;
    ASSERT_TRUE(client.Request(Url("/post.jsp").c_str(), "a=1&b=%D6%D0", out, ""));
    EXPECT_EQ(server.LastRequest(), "POST /post.jsp HTTP/1.0\r\n" + kAccept +
                                        "Referer: http://site/from.jsp\r\n"
                                        "Accept-Language: zh-cn\r\n"
                                        "Content-Type: application/x-www-form-urlencoded\r\n"
                                        "Proxy-Connection: close\r\n"
                                        "Connection: close\r\n" +
                                        kUserAgent + "Host: " + HostPort() +
                                        "\r\n"
                                        "Content-Length: 12\r\n"
                                        "Cookie: sid=1; id=2\r\n\r\n"
                                        "a=1&b=%D6%D0");
}

// The boundary given to the client has two more leading dashes than the one announced in
// Content-Type; the body is sent exactly as passed, so its length matches Content-Length.
TEST_F(HttpClientTest, MultipartPostAnnouncesTheBoundaryWithoutItsFirstTwoCharacters)
{
    server.Enqueue(Reply::Http(200, "ok"));
    std::string body = "-----------------------------7d5\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n";
    body += std::string("\0\xff", 2); // binary content passes untouched
    body += "\r\n-----------------------------7d5--\r\n";
    CByteArray out;
    ASSERT_TRUE(client.RequestWithRetry(Url("/up").c_str(), Bytes(body), out, "-----------------------------7d5"));
    std::string request = server.LastRequest();
    EXPECT_NE(request.find("\r\nContent-Type: multipart/form-data; boundary=---------------------------7d5\r\n"),
              std::string::npos);
    EXPECT_NE(request.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
    EXPECT_EQ(request.substr(request.find("\r\n\r\n") + 4), body);
}

// An empty body makes a GET with no Content- headers at all, even when a boundary is given.
TEST_F(HttpClientTest, EmptyBodyMakesAGetEvenWithABoundary)
{
    server.Enqueue(Reply::Http(200, "ok"));
    CByteArray out;
    ASSERT_TRUE(client.Request(Url("/x").c_str(), "", out, "--b"));
    std::string request = server.LastRequest();
    EXPECT_EQ(request.rfind("GET /x HTTP/1.0\r\n", 0), 0u);
    EXPECT_EQ(request.find("Content-"), std::string::npos);
}

// A space in the path or query is sent as %20 and a tab as %09.
TEST_F(HttpClientTest, SpacesAndControlsInTheTargetAreEncoded)
{
    server.Enqueue(Reply::Http(200, "ok"));
    ASSERT_TRUE(Get(Url("/a b\t.jsp?q=x y")));
    EXPECT_EQ(server.LastRequest().rfind("GET /a%20b%09.jsp?q=x%20y HTTP/1.0\r\n", 0), 0u);
}

// A CR LF in the Referer, the boundary or the URL makes Request fail. Each case uses its own
// client, and the server must see no connection at all.
TEST_F(HttpClientTest, LineBreaksInHeaderTextFailWithoutAConnection)
{
    struct Case {
        const char* name;
        std::function<void(CHttpClient&)> set;
        const char* boundary;
        const char* body;
    } cases[] = {
        {"referer", [](CHttpClient& c) { c.SetReferer("http://a/\r\nX-Evil: 1"); }, "", ""},
        {"boundary", [](CHttpClient&) {}, "--abc\r\nX-Evil: 1", "data"},
        {"url", [](CHttpClient&) {}, "", ""},
    };
    for (const auto& c : cases) {
        CHttpClient client;
        client.SetRetryCount(0);
        c.set(client);
        std::string url = std::string(c.name) == "url" ? Url("/a\r\nX-Evil: 1") : Url("/a");
        CByteArray out;
        EXPECT_FALSE(client.Request(url.c_str(), c.body, out, c.boundary)) << c.name;
    }
    EXPECT_EQ(server.Connections(), 0);
}

// ---- proxy

TEST_F(HttpClientTest, ProxyRequestKeepsThePortAndSendsCredentialsOnlyToTheProxy)
{
    server.Enqueue(Reply::Http(200, "via proxy"));
    // The proxy is the loopback server itself; the password holds a non-ASCII byte pair, which
    // goes into the Basic value unchanged.
    client.SetProxy("127.0.0.1", std::to_string(server.Port()).c_str(), "", "user", "p\xc3\xa4ss", TRUE);
    std::string body;
    // The host does not resolve: through a proxy it is not looked up.
    ASSERT_TRUE(Get("http://www.example.invalid:8080/gy5460/jsp/a.jsp?id=1", &body));
    EXPECT_EQ(body, "via proxy");
    EXPECT_EQ(server.LastRequest(), "GET HTTP://www.example.invalid:8080/gy5460/jsp/a.jsp?id=1 HTTP/1.0\r\n" +
                                        kAccept +
                                        "Referer: http://www.example.invalid:8080/gy5460/jsp/a.jsp?id=1\r\n"
                                        "Accept-Language: zh-cn\r\n"
                                        "Proxy-Connection: close\r\n"
                                        "Connection: close\r\n" +
                                        kUserAgent +
                                        "Host: www.example.invalid:8080\r\n"
                                        "Proxy-Authorization: Basic dXNlcjpww6Rzcw==\r\n\r\n");
}

// A realm set with the proxy is appended after the Basic value as realm="zone". A URL without a
// port gives a Host line without one.
TEST_F(HttpClientTest, ProxyRealmAndDefaultPort)
{
    server.Enqueue(Reply::Http(200, "ok"));
    client.SetProxy("127.0.0.1", std::to_string(server.Port()).c_str(), "zone", "u", "p", TRUE);
    ASSERT_TRUE(Get("http://site.invalid/x"));
    std::string request = server.LastRequest();
    EXPECT_EQ(request.rfind("GET HTTP://site.invalid/x HTTP/1.0\r\n", 0), 0u);
    EXPECT_NE(request.find("\r\nHost: site.invalid\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nProxy-Authorization: Basic dTpw realm=\"zone\"\r\n"), std::string::npos);
    EXPECT_EQ(request.find("\r\nAuthorization:"), std::string::npos);
}

// The proxy is used only when host and port are both set and the flag is TRUE; otherwise the
// request goes straight to the server and carries no authorization.
TEST_F(HttpClientTest, ProxyIsUsedOnlyWithHostPortAndFlag)
{
    std::string port = std::to_string(server.Port());
    struct Case {
        const char* host;
        std::string port;
        BOOL use;
    } direct[] = {{"127.0.0.1", "", TRUE}, {"", port, TRUE}, {"127.0.0.1", "1", FALSE}};
    for (const auto& c : direct) {
        server.Enqueue(Reply::Http(200, "direct"));
        client.SetProxy(c.host, c.port.c_str(), "", "user", "pw", c.use);
        std::string body;
        ASSERT_TRUE(Get(Url("/d"), &body)) << c.host << ":" << c.port;
        EXPECT_EQ(body, "direct");
        std::string request = server.LastRequest();
        EXPECT_EQ(request.rfind("GET /d HTTP/1.0\r\n", 0), 0u);
        EXPECT_EQ(request.find("Authorization"), std::string::npos);
    }
    // A port of zero, one above 65535, a negative one, one with a trailing letter, and one too
    // large for an int all make the request fail.
    for (const char* bad : {"0", "65536", "-1", "80x", "99999999999"}) {
        client.SetProxy("127.0.0.1", bad, "", "", "", TRUE);
        EXPECT_FALSE(Get(Url("/d"))) << bad;
    }
    // Only the three direct requests connected; the bad proxy ports failed before any connection.
    EXPECT_EQ(server.Connections(), 3);
}

// ---- responses

TEST_F(HttpClientTest, ContentLengthEndsTheReceiveWithoutWaitingForClose)
{
    // Stall keeps the connection open after the reply, so success shows the client stopped after
    // the 7 announced bytes.
    server.Enqueue(Reply::Http(200, "exactly").Stall());
    std::string body;
    ASSERT_TRUE(Get(Url(), &body));
    EXPECT_EQ(body, "exactly");
    EXPECT_EQ(client.GetHeaderValue("Content-Length"), "7");
}

TEST_F(HttpClientTest, WithoutContentLengthTheBodyRunsToTheClose)
{
    // The trailing false leaves out the Content-Length line, so the 10003-byte body ends only when
    // the server closes.
    server.Enqueue(Reply::Http(200, std::string(10000, 'x') + "end", {}, false));
    std::string body;
    ASSERT_TRUE(Get(Url(), &body));
    EXPECT_EQ(body, std::string(10000, 'x') + "end");
    // Without a Content-Length line, the header value reads as "-1".
    EXPECT_EQ(client.GetHeaderValue("Content-Length"), "-1");
    EXPECT_EQ(client.GetStatusCode(), 200);
}

TEST_F(HttpClientTest, BytesBeyondContentLengthInTheSameChunkAreKept)
{
    // The header announces 2 bytes, but all six that arrived with it are kept.
    server.Enqueue(Reply().Send("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nabcdef"));
    std::string body;
    ASSERT_TRUE(Get(Url(), &body));
    EXPECT_EQ(body, "abcdef");
}

// With no length and a stalled connection, the 50 ms receive time-out ends the request, and it
// fails with no bytes.
TEST_F(HttpClientTest, OpenConnectionWithoutLengthFailsAfterTheReceiveTimeout)
{
    tavrin::HttpLimits limits;
    limits.socketTimeoutMs = 50;
    client.SetLimits(limits);
    server.Enqueue(Reply().Send("HTTP/1.0 200 OK\r\n\r\nthe whole page").Stall());
    std::string body = "unchanged";
    EXPECT_FALSE(Get(Url(), &body));
    EXPECT_EQ(body, "");
}

// The result depends on the status code only where the table says so: 500 and 599 succeed while
// 501, 503 and 598 fail, and 407 fails too. A failing code leaves out empty but the status
// readable.
TEST_F(HttpClientTest, StatusCodesThatFail)
{
    struct Case {
        int status;
        bool ok;
    } cases[] = {{200, true}, {404, true}, {500, true}, {501, false}, {503, false},
                 {598, false}, {599, true}, {407, false}, {100, true}};
    for (const auto& c : cases) {
        server.Enqueue(Reply::Http(c.status, "page"));
        std::string body;
        EXPECT_EQ(Get(Url(), &body), c.ok ? TRUE : FALSE) << c.status;
        EXPECT_EQ(body, c.ok ? "page" : "") << c.status;
        EXPECT_EQ(client.GetStatusCode(), c.status); // the failing header stays readable
    }
}

TEST_F(HttpClientTest, ProxyAuthenticationRequiredEndsTheReceiveAtTheHeader)
{
    // A 407 header is acted on as soon as it is read, even though the connection stays open.
    server.Enqueue(Reply().Send("HTTP/1.0 407 Proxy Authentication Required\r\n\r\n").Stall());
    EXPECT_FALSE(Get(Url()));
    EXPECT_EQ(client.GetStatusCode(), 407);
}

TEST_F(HttpClientTest, IncompleteResponsesFail)
{
    // An empty reply, a header never ended by a blank line, and a header ended by a bare LF all
    // fail.
    for (const char* partial : {"", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n", "HTTP/1.0 200 OK\r\n\n"}) {
        server.Enqueue(Reply().Send(partial));
        EXPECT_FALSE(Get(Url())) << partial;
    }
    // The server resets after 5 of the 50 announced bytes.
    server.Enqueue(Reply().Send("HTTP/1.0 200 OK\r\nContent-Length: 50\r\n\r\nshort").Reset());
    EXPECT_FALSE(Get(Url()));
}

// A body cut short of its Content-Length, by an orderly close or a reset,
// is a failed attempt: it is retried and never handed out as a whole page.
TEST_F(HttpClientTest, BodyShorterThanItsLengthFails)
{
    // Runs once with the short body ended by an orderly close and once by a reset.
    for (bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "close");
        auto half = [reset] {
            Reply reply = Reply::Http(200, "12345", {"Content-Length: 10"});
            return reset ? reply.Reset() : reply;
        };
        LoopbackServer server;
        server.Enqueue(half());
        server.Enqueue(Reply::Http(200, "1234567890"));
        CHttpClient client;
        // One retry: the short first reply is dropped and the whole second reply is returned, over
        // two connections.
        client.SetRetryCount(1);
        CByteArray out;
        EXPECT_TRUE(client.Request(server.Url().c_str(), "", out, ""));
        EXPECT_EQ(Text(out), "1234567890");
        EXPECT_EQ(server.Connections(), 2);

        server.Enqueue(half());
        client.SetRetryCount(0);
        // With no retries the short reply fails, and out, which still held the previous page, is
        // emptied.
        EXPECT_FALSE(client.Request(server.Url().c_str(), "", out, ""));
        EXPECT_EQ(Text(out), "");
    }
}

// A chunked body is handed out as its data; one that ends before its last
// chunk was cut short in transit and fails, as a body short of its
// Content-Length does, whatever Content-Length came beside it.
TEST_F(HttpClientTest, AChunkedBodyCountsOnlyWithItsLastChunk)
{
    const char kTe[] = "Transfer-Encoding: chunked";
    const struct {
        const char* name;
        std::vector<std::string> headers;
        std::string body;
        bool whole;
        std::string data;
    } cases[] = {
        {"two chunks and the last", {kTe}, "5\r\n<html\r\nA;x=1\r\n></html>\r\n\r\n0\r\n\r\n", true,
         "<html></html>\r\n"},
        {"a trailer after the last chunk", {"Transfer-Encoding: gzip, Chunked"}, "2\r\nab\r\n0\r\nX-End: 1\r\n\r\n",
         true, "ab"},
        {"no chunk but the last", {kTe}, "0\r\n\r\n", true, ""},
        {"a length that says otherwise", {kTe, "Content-Length: 3"}, "2\r\nab\r\n0\r\n\r\n", true, "ab"},
        {"cut after a whole chunk", {kTe}, "5\r\n<html\r\n", false, ""},
        {"cut inside a chunk", {kTe}, "5\r\n<ht", false, ""},
        {"cut inside a size line", {kTe}, "5\r\n<html\r\n1", false, ""},
        {"a chunk longer than its size", {kTe}, "2\r\nabc\r\n0\r\n\r\n", false, ""},
        {"a size that is no number", {kTe}, "zz\r\nab\r\n0\r\n\r\n", false, ""},
        {"not chunked: the bytes as they came", {"Transfer-Encoding: identity"}, "2\r\nab\r\n", true,
         "2\r\nab\r\n"},
    };
    // Each reply goes out without a generated Content-Length, so only the chunk framing or the
    // close ends the body. The data is compared only for cases expected to succeed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Enqueue(Reply::Http(200, c.body, c.headers, false));
        std::string body;
        EXPECT_EQ(Get(Url(), &body), c.whole ? TRUE : FALSE);
        if (c.whole) {
            EXPECT_EQ(body, c.data);
        }
    }
}

// The cap is 5000 bytes: a 4000-byte body passes, and a 5000-byte body run to the close fails.
TEST_F(HttpClientTest, ResponseSizeIsCapped)
{
    tavrin::HttpLimits limits;
    limits.maxResponseBytes = 5000;
    client.SetLimits(limits);
    server.Enqueue(Reply::Http(200, std::string(4000, 'a')));
    EXPECT_TRUE(Get(Url()));
    server.Enqueue(Reply::Http(200, std::string(5000, 'a'), {}, false));
    EXPECT_FALSE(Get(Url()));
    // A length beyond the cap fails before anything is set aside for it.
    server.Enqueue(Reply::Http(200, "x", {"Content-Length: 999999999999"}).Stall());
    EXPECT_FALSE(Get(Url()));
}

TEST_F(HttpClientTest, TheWholeRequestHasADeadline)
{
    // The clock is set by hand from 1000000 ms, so the deadline can be passed without real
    // waiting.
    tavrin::clock::ManualScope manual(1000000);
    tavrin::HttpLimits limits;
    limits.requestTimeoutMs = 60000;
    client.SetLimits(limits);
    // Every byte arrives well within the receive time-out, but the clock
    // passes the request's deadline halfway through the header.
    std::string response = "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody";
    // The callback runs per byte sent; at byte 10 it moves the clock 61 s ahead, past the 60 s
    // request deadline.
    server.Enqueue(Reply().Trickle(response, [](size_t i) {
        if (i == 10)
            tavrin::clock::Advance(61000);
    }));
    EXPECT_FALSE(Get(Url()));
    server.Enqueue(Reply::Http(200, "body"));
    // A fresh request succeeds, showing the deadline counts from each Request call.
    EXPECT_TRUE(Get(Url())); // a new request has a new deadline
}

// Retries share the request's deadline: a server that trickles and then
// drops every attempt cannot hold the worker for six full deadlines.
TEST_F(HttpClientTest, RetriesShareTheDeadline)
{
    // Each attempt advances the clock 25 s. After two attempts 50 s have passed, under the 60 s
    // deadline, so a third starts; after it 75 s have passed, so no fourth follows.
    tavrin::clock::ManualScope manual(1000000);
    tavrin::HttpLimits limits;
    limits.requestTimeoutMs = 60000;
    client.SetLimits(limits);
    client.SetRetryCount(5);
    // Each attempt takes 25 s of the clock before the server drops it.
    for (int i = 0; i < 6; ++i) {
        server.Enqueue(Reply()
                           .Trickle("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nab",
                                    [](size_t i) {
                                        if (i == 5)
                                            tavrin::clock::Advance(25000);
                                    })
                           .Reset());
    }
    // The fallback would answer a fourth connection; it must never be used.
    server.SetFallback(Reply::Http(200, "too late"));
    std::string body;
    EXPECT_FALSE(Get(Url(), &body));
    EXPECT_EQ(body, "");
    // The third attempt passed the deadline; no fourth was made.
    EXPECT_EQ(server.Connections(), 3);
}

// ---- redirects

TEST_F(HttpClientTest, RedirectsAreFollowedAsGets)
{
    // A POST redirected twice: the first target is absolute, and the second is relative and
    // resolved against /dir/. Both steps are sent as GETs without a body.
    server.Enqueue(Reply::Redirect("/dir/next.jsp?a=1"));
    server.Enqueue(Reply::Redirect("last.jsp", 301));
    server.Enqueue(Reply::Http(200, "arrived"));
    CByteArray out;
    ASSERT_TRUE(client.Request(Url("/start.jsp").c_str(), "form=1", out, ""));
    EXPECT_EQ(Text(out), "arrived");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].rfind("POST /start.jsp HTTP/1.0\r\n", 0), 0u);
    EXPECT_EQ(requests[1].rfind("GET /dir/next.jsp?a=1 HTTP/1.0\r\n", 0), 0u);
    EXPECT_EQ(requests[2].rfind("GET /dir/last.jsp HTTP/1.0\r\n", 0), 0u);
    // On a redirect step the Referer is the URL being fetched at that step.
    EXPECT_NE(requests[2].find("\r\nReferer: " + Url("/dir/last.jsp") + "\r\n"), std::string::npos);
    EXPECT_EQ(requests[2].find("Content-Length"), std::string::npos);
}

TEST_F(HttpClientTest, EndlessRedirectsStopAfterTen)
{
    // Every reply redirects again: the first request plus ten followed redirects make 11
    // connections, and then the request fails.
    server.SetFallback(Reply::Redirect("/again"));
    EXPECT_FALSE(Get(Url("/again")));
    EXPECT_EQ(server.Connections(), 11);
}

// With following off, the 302's own body is returned, and its Location, sent here with a header
// name in capitals, is still readable.
TEST_F(HttpClientTest, WithRedirectsOffTheRedirectIsTheResult)
{
    client.SetFollowRedirects(FALSE);
    server.Enqueue(Reply::Http(302, "moved body", {"LOCATION: http://other/done?x=1"}));
    std::string body;
    ASSERT_TRUE(Get(Url(), &body));
    EXPECT_EQ(body, "moved body");
    EXPECT_EQ(client.GetLocation(), "http://other/done?x=1");
    EXPECT_EQ(server.Connections(), 1);
}

// Content-Location is neither followed nor reported as the Location.
TEST_F(HttpClientTest, ContentLocationIsNoRedirect)
{
    server.Enqueue(Reply::Http(200, "here", {"Content-Location: /elsewhere"}));
    std::string body;
    ASSERT_TRUE(Get(Url(), &body));
    EXPECT_EQ(body, "here");
    EXPECT_EQ(client.GetLocation(), "");
}

// A redirect to https fails without a second connection.
TEST_F(HttpClientTest, RedirectToHttpsFails)
{
    server.Enqueue(Reply::Redirect("https://secure.invalid/"));
    EXPECT_FALSE(Get(Url()));
    EXPECT_EQ(server.Connections(), 1);
}

// ---- cookies

TEST_F(HttpClientTest, SetCookieIsMergedOnlyWhenAccepted)
{
    // The stored cookie text keeps its trailing "; ". Set-Cookie lines are ignored until
    // SetAcceptCookies(TRUE).
    client.AddCookie("sid=old; keep=1; id=7; ");
    server.Enqueue(Reply::Http(200, "", {"Set-Cookie: id=8; path=/", "Set-Cookie: new=x", "Set-Cookie: keep=deleted"}));
    ASSERT_TRUE(Get(Url()));
    EXPECT_EQ(client.GetCookies(), "sid=old; keep=1; id=7; ");

    client.SetAcceptCookies(TRUE);
    server.Enqueue(Reply::Http(200, "", {"Set-Cookie: id=8; path=/", "Set-Cookie: new=x", "Set-Cookie: keep=deleted"}));
    ASSERT_TRUE(Get(Url()));
    // Accepted, id becomes 8 and drops its path attribute, new=x is appended, and "keep=deleted"
    // leaves keep=1 where it was.
    EXPECT_EQ(client.GetCookies(), "sid=old; keep=1; id=8; new=x; ");

    server.Enqueue(Reply::Http(200, ""));
    ASSERT_TRUE(Get(Url()));
    // The Cookie line sends the jar without its trailing "; ".
    EXPECT_NE(server.LastRequest().find("\r\nCookie: sid=old; keep=1; id=8; new=x\r\n"), std::string::npos);

    // After ClearCookies no Cookie line is sent at all.
    client.ClearCookies();
    server.Enqueue(Reply::Http(200, ""));
    ASSERT_TRUE(Get(Url()));
    EXPECT_EQ(server.LastRequest().find("Cookie:"), std::string::npos);
}

// Setting a cookie again, even to the same value, moves it to the end: a then b leave c first.
TEST_F(HttpClientTest, ACookieSetAgainMovesToTheEnd)
{
    client.SetAcceptCookies(TRUE);
    client.AddCookie("a=1; b=2; c=3; ");
    server.Enqueue(Reply::Http(200, "", {"Set-Cookie: a=1; path=/", "Set-Cookie: b=5"}));
    ASSERT_TRUE(Get(Url()));
    EXPECT_EQ(client.GetCookies(), "c=3; a=1; b=5; ");
}

// A cookie set by the 302 is sent on the request to its Location and stays in the jar.
TEST_F(HttpClientTest, CookiesSetDuringRedirectsAreSentOnTheNextStep)
{
    client.SetAcceptCookies(TRUE);
    server.Enqueue(Reply::Http(302, "", {"Set-Cookie: session=abc; path=/", "Location: /home"}));
    server.Enqueue(Reply::Http(200, "home"));
    ASSERT_TRUE(Get(Url("/login")));
    EXPECT_NE(server.LastRequest().find("\r\nCookie: session=abc\r\n"), std::string::npos);
    EXPECT_EQ(client.GetCookies(), "session=abc; ");
}

// A redirect to another server must not take the session along: that
// server gets no Cookie line, and what it sets is not kept.
TEST_F(HttpClientTest, ARedirectToAnotherServerGetsNoCookies)
{
    // A second server on another port counts as another site.
    LoopbackServer other;
    client.SetAcceptCookies(TRUE);
    client.AddCookie("session=abc; ");
    const std::string otherUrl = other.Url("/a.gif");
    struct Case {
        std::string location;
    };
    // Another port is another server; so is the same port under another name.
    const Case cases[] = {{otherUrl}, {"http://localhost:" + std::to_string(server.Port()) + "/a.gif"}};
    for (const Case& c : cases) {
        server.Enqueue(Reply::Http(302, "", {"Location: " + c.location}));
        // The other server is chosen only for the first case; the localhost case reaches the first
        // server under the other name.
        LoopbackServer& target = c.location == otherUrl ? other : server;
        target.Enqueue(Reply::Http(200, "picture", {"Set-Cookie: tracker=1"}));
        std::string body;
        ASSERT_TRUE(Get(Url("/img"), &body)) << c.location;
        EXPECT_EQ(body, "picture");
        EXPECT_EQ(target.LastRequest().find("Cookie:"), std::string::npos) << target.LastRequest();
        // The tracker cookie set by the other host is not merged, so the jar still holds only the
        // session.
        EXPECT_EQ(client.GetCookies(), "session=abc; ") << c.location;
    }
    // Back on the first server the session is sent as before.
    server.Enqueue(Reply::Http(200, "page"));
    ASSERT_TRUE(Get(Url("/page")));
    EXPECT_NE(server.LastRequest().find("\r\nCookie: session=abc\r\n"), std::string::npos);
}

// One bad Set-Cookie must not poison the client: a cookie holding a control
// byte is dropped, and the requests that follow still go out.
TEST_F(HttpClientTest, SetCookieWithAControlByteIsDropped)
{
    client.SetAcceptCookies(TRUE);
    // Runs once each for LF, CR and a NUL byte, placed in a cookie's value and in a cookie's name.
    for (std::string control : {std::string("\n"), std::string("\r"), std::string(1, '\0')}) {
        client.ClearCookies();
        server.Enqueue(Reply::Http(200, "", {"Set-Cookie: good=1; path=/", "Set-Cookie: bad=x" + control + "y",
                                             "Set-Cookie: na" + control + "me=2"}));
        ASSERT_TRUE(Get(Url()));
        // Only the clean cookie is kept; both cookies holding the control byte are dropped.
        EXPECT_EQ(client.GetCookies(), "good=1; ");
        server.Enqueue(Reply::Http(200, "next"));
        std::string body;
        EXPECT_TRUE(Get(Url(), &body));
        EXPECT_EQ(body, "next");
        EXPECT_NE(server.LastRequest().find("\r\nCookie: good=1\r\n"), std::string::npos);
    }
    // A stored cookie text passes the same check.
    client.ClearCookies();
    // AddCookie splits on "; " and drops the entry holding CR LF, keeping b=2.
    client.AddCookie("a=1\r\nX-Evil: 1; b=2; ");
    EXPECT_EQ(client.GetCookies(), "b=2; ");
}

// The jar keeps what a browser keeps per host: 50 cookies of at most 4096
// bytes; beyond the count the oldest go, a longer cookie is not taken.
TEST_F(HttpClientTest, TheCookieJarIsBounded)
{
    client.SetAcceptCookies(TRUE);
    std::vector<std::string> lines;
    // 10000 cookies in one reply; only the last 50, c9950 to c9999, remain.
    for (int i = 0; i < 10000; ++i)
        lines.push_back("Set-Cookie: c" + std::to_string(i) + "=v");
    server.Enqueue(Reply::Http(200, "", lines));
    ASSERT_TRUE(Get(Url()));
    std::string expected;
    for (int i = 9950; i < 10000; ++i)
        expected += "c" + std::to_string(i) + "=v; ";
    EXPECT_EQ(client.GetCookies(), expected.c_str());

    client.ClearCookies();
    // A 30 MiB cookie (30 << 20 bytes) is refused while the small one after it is kept, and the
    // next request stays under 1000 bytes.
    server.Enqueue(Reply::Http(200, "", {"Set-Cookie: big=" + std::string(30 << 20, 'x'), "Set-Cookie: small=1"}));
    ASSERT_TRUE(Get(Url()));
    EXPECT_EQ(client.GetCookies(), "small=1; ");
    server.Enqueue(Reply::Http(200, "next"));
    EXPECT_TRUE(Get(Url()));
    EXPECT_LT(server.LastRequest().size(), 1000u);

    struct Case {
        size_t bytes;
        bool kept;
    } cases[] = {{4096, true}, {4097, false}};
    for (const auto& c : cases) {
        client.ClearCookies();
        // The size counts name, '=' and value: "k=" plus 4094 bytes is 4096, which is kept, and
        // one byte more is refused.
        std::string cookie = "k=" + std::string(c.bytes - 2, 'v');
        client.AddCookie((cookie + "; ").c_str());
        EXPECT_EQ(client.GetCookies(), c.kept ? (cookie + "; ").c_str() : "") << c.bytes;
    }
}

// ---- retries

TEST_F(HttpClientTest, RetriesAreCountedByConnections)
{
    // Each case sets retries and a run of 503 replies before a 200 fallback. Connections are at
    // most retries + 1: 5 retries and 5 failures need 6 connections to reach "fine". A negative
    // count such as -3 makes one attempt.
    struct Case {
        int retryCount;
        int failures;
        BOOL result;
        int connections;
    } cases[] = {{0, 1, FALSE, 1}, {0, 0, TRUE, 1}, {1, 2, FALSE, 2}, {5, 6, FALSE, 6}, {5, 5, TRUE, 6}, {-3, 9, FALSE, 1}};
    for (const auto& c : cases) {
        LoopbackServer server;
        for (int i = 0; i < c.failures; ++i)
            server.Enqueue(Reply::Http(503, "busy"));
        server.SetFallback(Reply::Http(200, "fine"));
        CHttpClient client;
        client.SetRetryCount(c.retryCount);
        CByteArray out;
        EXPECT_EQ(client.Request(server.Url().c_str(), "", out, ""), c.result) << c.retryCount << "/" << c.failures;
        EXPECT_EQ(Text(out), c.result ? "fine" : "");
        EXPECT_EQ(server.Connections(), c.connections) << c.retryCount << "/" << c.failures;
    }
}

// ---- abort

TEST_F(HttpClientTest, AbortDuringReceiveEndsTheSeries)
{
    client.SetRetryCount(5);
    // Every connection sends a status line and stalls, so the first attempt waits until Abort.
    server.SetFallback(Reply().Send("HTTP/1.0 200 OK\r\n").Stall());
    auto result = std::async(std::launch::async, [&] {
        CByteArray out;
        // out starts with one byte, so the size of 0 afterwards shows it was emptied.
        out.Add(1);
        BOOL ok = client.Request(Url().c_str(), "", out, "");
        return std::make_pair(ok, out.GetSize());
    });
    ASSERT_TRUE(server.WaitForRequests(1));
    // Aborting while attempts remain ends the series, returns TRUE with no bytes and leaves the
    // client stopped.
    client.Abort();
    auto [ok, size] = result.get();
    EXPECT_TRUE(ok); // attempts were left: the series reports TRUE, without bytes
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(client.IsStopped());
    EXPECT_EQ(server.Connections(), 1);

    // Stopped: no connection until the flag is cleared.
    EXPECT_TRUE(Get(Url()));
    client.SetRetryCount(0);
    EXPECT_FALSE(Get(Url()));
    EXPECT_EQ(server.Connections(), 1);
    // ResetStop clears the stopped state, and requests connect again.
    client.ResetStop();
    server.SetFallback(Reply::Http(200, "again"));
    std::string body;
    EXPECT_TRUE(Get(Url(), &body));
    EXPECT_EQ(body, "again");
}

TEST_F(HttpClientTest, AbortDuringTheLastAttemptFails)
{
    // The default zero retries make the first attempt the last, so the Abort turns into a failure.
    server.SetFallback(Reply().Stall());
    auto result = std::async(std::launch::async, [&] { return Get(Url()); });
    ASSERT_TRUE(server.WaitForRequests(1));
    client.Abort();
    EXPECT_FALSE(result.get());
}

TEST_F(HttpClientTest, AbortDuringConnect)
{
    // The listener takes connections that never complete, so the attempt is stuck in connect when
    // Abort arrives.
    BlockedListener listener;
    client.SetRetryCount(3);
    std::string url = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/";
    auto result = std::async(std::launch::async, [&] { return Get(url); });
    // Spins until a connection attempt has reached the listener, so Abort falls during connect.
    while (listener.ConnectingCount() == 0)
        std::this_thread::yield();
    client.Abort();
    EXPECT_TRUE(result.get());
    EXPECT_TRUE(client.IsStopped());
}

// Abort with no request in flight only sets the stopped state; calling it twice is harmless, and
// the next request fails without connecting.
TEST_F(HttpClientTest, AbortWithoutARequestOnlyStops)
{
    client.Abort();
    client.Abort();
    EXPECT_TRUE(client.IsStopped());
    EXPECT_FALSE(Get(Url()));
    EXPECT_EQ(server.Connections(), 0);
}

TEST_F(HttpClientTest, UnreachableAndUnsupportedUrlsFail)
{
    // An empty URL, other schemes, https, a URL with no host, and a host that does not resolve all
    // fail.
    for (const char* url : {"", "ftp://127.0.0.1/", "https://127.0.0.1/", "http:///x", "http://nosuchhost.invalid/"})
        EXPECT_FALSE(Get(url)) << url;
    // A port that nothing on loopback is listening on refuses the connection.
    uint16_t port = tavrin::test::FreeLoopbackPort();
    EXPECT_FALSE(Get("http://127.0.0.1:" + std::to_string(port) + "/"));
}

// ---- a session the site forgot

// Takes a body of "signed out" for the site's sign-in answer; its sign-in
// makes a request of its own on the client, which is never judged.
class ScriptedKeeper : public tavrin::SessionKeeper {
public:
    // Any answer whose whole body is "signed out" counts as signed out.
    bool IsSignedOutAnswer(CHttpClient&, const CByteArray& answer) override { return Text(answer) == "signed out"; }
    // Records the stale cookie text and whether the request was a post. It then signs in with a
    // request on the same client and, only when that is answered and signInWorks is set, swaps the
    // jar to sid=new.
    bool RenewSession(CHttpClient& client, const CString& staleCookie, bool post) override
    {
        stale = staleCookie.Str();
        posted = post;
        ++renewals;
        CByteArray page;
        const BOOL answered = client.Request(signInUrl.c_str(), "user=a", page, "");
        if (!answered || !signInWorks)
            return false;
        client.ClearCookies();
        client.AddCookie("sid=new; ");
        return true;
    }
    std::string signInUrl;
    bool signInWorks = true;
    std::string stale;
    bool posted = false;
    int renewals = 0;
};

// Each case lists the replies the site gives in order. A signed-out answer leads to one renewal
// and one repeat of the request, and the repeat is not judged again.
TEST_F(HttpClientTest, ASignedOutAnswerSignsInOnceAndRepeatsTheRequestOnce)
{
    struct Case {
        const char* name;
        // The queued replies are taken in order by the original request, the keeper's sign-in
        // request and the repeated request.
        std::vector<std::string> answers; // the request's, then the sign-in's, then the repeat's
        bool signInWorks;
        bool ok;
        std::string body;
        int renewals;
        size_t requests;
    } cases[] = {
        {"answered", {"page"}, true, true, "page", 0, 1},
        {"signed out, then answered", {"signed out", "welcome", "page"}, true, true, "page", 1, 3},
        {"signed out twice", {"signed out", "welcome", "signed out"}, true, false, "", 1, 3},
        {"the sign-in refused", {"signed out", "refused"}, false, false, "", 1, 2},
        // The sign-in's own answer looks signed out too: not judged.
        {"a sign-in page like the answer", {"signed out", "signed out", "page"}, true, true, "page", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer site;
        for (const std::string& answer : c.answers)
            site.Enqueue(Reply::Http(200, answer));
        ScriptedKeeper keeper;
        keeper.signInUrl = site.Url("/login.jsp");
        keeper.signInWorks = c.signInWorks;
        CHttpClient poster;
        poster.SetRetryCount(0);
        poster.AddCookie("sid=old; ");
        // The stale cookie given here is what RenewSession receives, as checked below.
        poster.SetSession(&keeper, "sid=old; ");
        CByteArray out;
        EXPECT_EQ(poster.Request(site.Url("/post.jsp").c_str(), "words=hi", out, ""), c.ok ? TRUE : FALSE);
        EXPECT_EQ(Text(out), c.body);
        EXPECT_EQ(keeper.renewals, c.renewals);
        if (c.renewals) {
            EXPECT_EQ(keeper.stale, "sid=old; ");
            // The original request had a body, so the keeper is told it was a post.
            EXPECT_TRUE(keeper.posted);
        }
        const std::vector<std::string> requests = site.Requests();
        ASSERT_EQ(requests.size(), c.requests);
        if (c.requests == 3) {
            // The same post again, with the new session.
            EXPECT_EQ(requests[2].rfind("POST /post.jsp ", 0), 0u);
            EXPECT_NE(requests[2].find("Cookie: sid=new\r\n"), std::string::npos) << requests[2];
            EXPECT_NE(requests[2].find("words=hi"), std::string::npos);
        }
    }
    // Without a session nothing is judged.
    server.Enqueue(Reply::Http(200, "signed out"));
    std::string body;
    EXPECT_TRUE(Get(Url(), &body));
    EXPECT_EQ(body, "signed out");

    // Nor is a request that carried no cookie (a host not the provider's):
    // a new sign-in would hand that host the session.
    LoopbackServer foreign;
    foreign.Enqueue(Reply::Http(200, "signed out"));
    ScriptedKeeper keeper;
    keeper.signInUrl = foreign.Url("/login.jsp");
    CHttpClient client;
    client.SetRetryCount(0);
    // The client has a session but no cookie in its jar, so its request carries no Cookie line and
    // its answer is never judged: no renewal, one request.
    client.SetSession(&keeper, "sid=old; ");
    CByteArray out;
    EXPECT_TRUE(client.Request(foreign.Url("/data.js").c_str(), "", out, ""));
    EXPECT_EQ(Text(out), "signed out");
    EXPECT_EQ(keeper.renewals, 0);
    EXPECT_EQ(foreign.Requests().size(), 1u);
}

} // namespace
