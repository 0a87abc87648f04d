// The provider simulator: an HTTP/1.0 server on a loopback port that the
// client reaches through its proxy setting. Requests carry absolute targets
// ("http://host/path"), so the server routes by the providers' own host names
// without DNS. Sites install their routes (see tests/sim/5460/); a test seeds
// the scenario, switches faults on per route and reads the request log.
//
// Every request runs on a thread of its own, so a stalled request never
// holds up the others. Handlers read and change the scenario under Edit.
#pragma once

#include "tests/sim/Http.h"
#include "tests/sim/Scenario.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavrin::sim {

// Holds the requests that reach a stalled route until the test opens it.
class Gate {
public:
    void Open();
    // Blocks until at least count requests have arrived at the gate; false
    // when that does not happen within a generous safety limit.
    bool WaitArrivals(int count);
    int Arrivals() const;

    // On the request's thread: counts the arrival and waits until opened.
    void Pass();

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_arrivals = 0;
};

struct Fault {
    enum Kind {
        Status,         // answer with this status and a short page
        Redirect,       // 302 to location
        Drop,           // close the connection without a reply
        EmptyBody,      // 200 with no body
        Stall,          // wait at the gate, then serve normally
        SessionExpired, // the site sees no session
        RepeatPage,     // the page-number field reads "1" whatever was asked
        NoCookies,      // serve normally but set no cookie
        Rewrite,        // serve normally, then hand the answer to rewrite
    };
    Kind kind = Status;
    int status = 500;
    std::string location;
    std::shared_ptr<Gate> gate;
    std::string pageField = "PageNum";
    // Number of requests the fault applies to; -1 for every one.
    int times = -1;
    // A status fault answers with no page at all.
    bool noBody = false;
    // With a field name: the fault meets only requests whose field is onlyValue.
    std::string onlyField, onlyValue;
    // Changes the served answer of a rewrite fault (status, headers, bytes).
    std::function<void(const Request&, Response&)> rewrite;

    static Fault WithStatus(int code);
    static Fault RedirectTo(std::string location);
    static Fault DropConnection();
    static Fault Empty();
    static Fault StallAt(std::shared_ptr<Gate> gate);
    static Fault ExpiredSession();
    static Fault RepeatFirstPage(std::string field = "PageNum");
    static Fault WithoutCookies();
    static Fault Rewritten(std::function<void(const Request&, Response&)> rewrite);
    // The page as a connection that ends early inside a whole answer leaves
    // it: cut just after the first mark, then added (a page's own end, say).
    static Fault CutShortAfter(std::string mark, std::string added = "");
    Fault& Times(int count);
    // Only requests whose field holds value meet the fault (and count).
    Fault& When(std::string field, std::string value);
    Fault& WithoutBody();
};

class Simulator {
public:
    using Handler = std::function<void(const Request&, Response&)>;

    // Listens on 127.0.0.1; port 0 picks a free one.
    explicit Simulator(int port = 0);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    int Port() const { return m_port; }
    // What the client's proxy setting takes.
    std::string ProxyHost() const { return "127.0.0.1"; }
    std::string ProxyPort() const { return std::to_string(m_port); }
    // Stops listening and ends every connection; the destructor calls it.
    void Stop();

    // A route by host and path (without query); host "" serves every host
    // that has no route of its own for the path. Host names in lower case.
    void Route(const std::string& host, const std::string& path, Handler handler);
    // A fixed reply for an absolute URL, on any host, known or foreign.
    void AddFile(const std::string& url, std::string bytes, std::string contentType = "");
    // The bytes of a fixed reply added for the url; false when there is none.
    bool FileBytes(const std::string& url, std::string& bytes) const;
    // Hosts without any route answer image paths (.gif, .jpg, .jpeg, .png)
    // that have no file with a small generated picture; on by default.
    void SetForeignImages(bool on);

    // Faults by host and path; host "" for every host.
    void SetFault(const std::string& host, const std::string& path, Fault fault);
    void ClearFault(const std::string& host, const std::string& path);
    void ClearFaults();

    template <class F>
    auto Edit(F&& f)
    {
        std::lock_guard<std::mutex> lock(m_dataLock);
        return f(m_scenario);
    }

    // Sessions by cookie, shared by the sites: a session names a user.
    std::string OpenSession(const std::string& user);
    // The user of the session in the request's cookie of that name; empty
    // when there is none (or the session-expired fault is on).
    std::string SessionUser(const Request& request, const std::string& cookie) const;
    void ExpireSessions();
    // How a site ("5460", "chinaren") answers a request without a session:
    // its own way by default, or this one, so that tests try both.
    enum class SignedOut { SiteDefault, Redirect, Page };
    void SetSignedOutAnswer(const std::string& site, SignedOut how);
    SignedOut SignedOutAnswer(const std::string& site) const;
    // The sessions (cookie to user) and the next session's number, so that a
    // later run of the same sites honours the cookies handed out.
    std::map<std::string, std::string> Sessions(int& next) const;
    void RestoreSessions(std::map<std::string, std::string> sessions, int next);

    // Every request received, in order of arrival (before faults applied).
    std::vector<Request> Log() const;
    // Those whose path equals path, on any host.
    std::vector<Request> Requests(std::string_view path) const;
    size_t Count(std::string_view path) const;
    void ClearLog();

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void AcceptLoop();
    void Serve(Connection& connection);
    // Reads one request; false when the peer sent none.
    bool ReadRequest(int fd, Request& request);
    void Dispatch(Request& request, Response& response);
    bool TakeFault(const Request& request, Fault& fault);
    void ReapDone();

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    std::mutex m_connectionLock;
    std::list<std::unique_ptr<Connection>> m_connections;

    mutable std::mutex m_routeLock;
    std::map<std::pair<std::string, std::string>, Handler> m_routes;
    std::map<std::string, std::pair<std::string, std::string>> m_files; // url -> (bytes, type)
    std::map<std::pair<std::string, std::string>, Fault> m_faults;
    std::vector<std::shared_ptr<Gate>> m_gates;
    bool m_foreignImages = true;

    std::mutex m_dataLock;
    Scenario m_scenario;

    mutable std::mutex m_sessionLock;
    std::map<std::string, std::string> m_sessions;
    std::map<std::string, SignedOut> m_signedOut;
    int m_nextSession = 1;

    mutable std::mutex m_logLock;
    std::vector<Request> m_log;
};

} // namespace tavrin::sim
