/*
 * A loopback HTTP/1.0 server for tests. The constructor binds and starts an accept thread, and
 * each connection gets its own thread. That thread reads one request and logs it, applies any
 * fault set for the host and path, and dispatches to a route handler, a stored file, a placeholder
 * image or a 404. It then writes the answer with Connection: close. Routes, files, faults and
 * gates share m_routeLock; sessions and signed-out answers use m_sessionLock, and the request log
 * uses m_logLock. Stop, also called by the destructor, stops accepting, opens every gate so
 * stalled requests finish, and joins every connection thread.
 */
#include "tests/sim/Simulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace tavrin::sim {

namespace {

// ReadRequest gives up once this many bytes have arrived without the blank line that ends the
// header.
constexpr size_t kMaxHeader = 256 * 1024;
// A larger Content-Length is refused before any of the body is read.
constexpr size_t kMaxBody = 64u * 1024 * 1024;

const char* Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // Statuses not listed here still get a reason phrase, a generic one.
    default: return "Status";
    }
}

bool SendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // With MSG_NOSIGNAL, a peer that has closed yields an error instead of a SIGPIPE that
        // would end the test process.
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero or an error other than EINTR ends the send. Serve ignores the result.
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool EndsWith(const std::string& s, std::string_view suffix)
{
    // Only the tail of s is lowercased, so the suffix must be given in lower case. For example,
    // "A.GIF" matches ".gif".
    return s.size() >= suffix.size() && ToLower(s.substr(s.size() - suffix.size())) == suffix;
}

// A 1x1 GIF, for foreign image hosts.
std::string TinyGif()
{
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                          0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                                          0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01,
                                          0x00, 0x3B};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::string UrlKey(const std::string& url)
{
    Target t;
    // A URL that does not parse is used as its own key. Otherwise the key is host, path and
    // "?query", the same form Dispatch builds from a request.
    if (!ParseTarget(url, "", t))
        return url;
    return t.host + t.path + (t.query.empty() ? "" : "?" + t.query);
}

} // namespace

// ---- Gate ----

void Gate::Open()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_open = true;
    // Every thread waiting in Pass or WaitArrivals is woken.
    m_changed.notify_all();
}

bool Gate::WaitArrivals(int count)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // A safety limit only: a test that works never comes near it.
    return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_arrivals >= count; });
}

int Gate::Arrivals() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_arrivals;
}

void Gate::Pass()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The arrival is counted and announced before blocking, so WaitArrivals sees a request while
    // the gate still holds it. Once the gate is open, Pass returns at once.
    ++m_arrivals;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_open; });
}

// ---- Fault ----

Fault& Fault::WithoutBody()
{
    // Only the Status case of Serve reads noBody. The method returns *this so it can be chained
    // after WithStatus.
    noBody = true;
    return *this;
}

Fault Fault::WithStatus(int code)
{
    Fault f;
    f.kind = Status;
    f.status = code;
    return f;
}

Fault Fault::RedirectTo(std::string location)
{
    Fault f;
    f.kind = Redirect;
    f.status = 302;
    f.location = std::move(location);
    return f;
}

Fault Fault::DropConnection()
{
    Fault f;
    f.kind = Drop;
    return f;
}

Fault Fault::Empty()
{
    Fault f;
    f.kind = EmptyBody;
    return f;
}

Fault Fault::StallAt(std::shared_ptr<Gate> gate)
{
    Fault f;
    f.kind = Stall;
    f.gate = std::move(gate);
    return f;
}

Fault Fault::ExpiredSession()
{
    Fault f;
    f.kind = SessionExpired;
    return f;
}

Fault Fault::RepeatFirstPage(std::string field)
{
    Fault f;
    f.kind = RepeatPage;
    f.pageField = std::move(field);
    return f;
}

Fault Fault::WithoutCookies()
{
    Fault f;
    f.kind = NoCookies;
    return f;
}

Fault Fault::Rewritten(std::function<void(const Request&, Response&)> rewrite)
{
    Fault f;
    f.kind = Rewrite;
    f.rewrite = std::move(rewrite);
    return f;
}

Fault Fault::CutShortAfter(std::string mark, std::string added)
{
    // The body is cut after the first mark, and added is appended even when the mark is missing.
    // For example, "abcMARKdef" with mark "MARK" and added "x" becomes "abcMARKx".
    return Rewritten([mark = std::move(mark), added = std::move(added)](const Request&, Response& response) {
        const size_t at = response.body.find(mark);
        if (at != std::string::npos)
            response.body.erase(at + mark.size());
        response.body += added;
    });
}

Fault& Fault::When(std::string field, std::string value)
{
    // The fault then applies only to requests whose field has exactly this value.
    onlyField = std::move(field);
    onlyValue = std::move(value);
    return *this;
}

Fault& Fault::Times(int count)
{
    // TakeFault counts this down and removes the fault at zero. A count of 0 or less never runs
    // out.
    times = count;
    return *this;
}

// ---- Scenario ----

User* Scenario::FindUser(const std::string& name)
{
    // Returns the first user with that name, or null when there is none.
    for (User& u : users)
        if (u.name == name)
            return &u;
    return nullptr;
}

SchoolClass* Scenario::FindClass(const std::string& id)
{
    for (SchoolClass& c : classes)
        if (c.id == id)
            return &c;
    return nullptr;
}

std::string TimeText(const char* format, std::time_t at)
{
    std::tm t{};
    localtime_r(&at, &t);
    char text[64];
    std::strftime(text, sizeof text, format, &t);
    return text;
}

std::string Scenario::NewId()
{
    // The first call scans every message, reply, photo, comment and note id; atoll reads a
    // non-numeric id as 0. For example, ids 5, 7 and 12 make the first new id "13". After that the
    // counter only increases.
    if (nextId == 0) {
        long long top = 0;
        auto see = [&top](const std::string& id) { top = std::max(top, std::atoll(id.c_str())); };
        for (const SchoolClass& c : classes) {
            for (const Message& m : c.messages) {
                see(m.id);
                for (const Reply& r : m.replies)
                    see(r.id);
            }
            for (const Photo& p : c.photos) {
                see(p.id);
                see(p.commentId);
            }
            for (const Note& n : c.notes)
                see(n.id);
        }
        // When no id above 0 exists, the first new id is "1".
        nextId = top + 1;
    }
    return std::to_string(nextId++);
}

SchoolClass& Scenario::Class(const std::string& id)
{
    if (SchoolClass* c = FindClass(id))
        return *c;
    // push_back may reallocate the vector, so pointers from earlier FindClass calls must not be
    // kept across this call.
    classes.push_back(SchoolClass{});
    classes.back().id = id;
    return classes.back();
}

// ---- Simulator ----

Simulator::Simulator(int port)
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        throw std::runtime_error("simulator: socket failed");
    int one = 1;
    // SO_REUSEADDR lets a test rebind a port that still has connections in TIME_WAIT.
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Only loopback connections are accepted.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_listener, 64) != 0) {
        close(m_listener);
        throw std::runtime_error("simulator: cannot listen");
    }
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    // A port of 0 lets the system choose; getsockname reads back the port actually bound.
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

Simulator::~Simulator()
{
    Stop();
}

void Simulator::Stop()
{
    // Only the first call does the work, so the destructor after an explicit Stop returns at once.
    if (m_stopping.exchange(true))
        return;
    // Wakes the blocking accept.
    shutdown(m_listener, SHUT_RDWR);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // The listener is closed only after the accept thread has ended, so that thread never sees the
    // descriptor reused.
    close(m_listener);
    {
        std::lock_guard<std::mutex> lock(m_routeLock);
        // Opening the gates releases threads blocked in Gate::Pass, so the joins below can finish.
        for (auto& gate : m_gates)
            gate->Open();
    }
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        // The list is taken out under the lock, and the joins run without holding it.
        connections.swap(m_connections);
    }
    for (auto& c : connections)
        shutdown(c->fd, SHUT_RDWR);
    for (auto& c : connections) {
        c->thread.join();
        close(c->fd);
    }
}

void Simulator::AcceptLoop()
{
    while (!m_stopping) {
        // Once Stop has shut down the listener, accept fails and the loop ends.
        int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        // A peer that sends nothing must not keep a thread for ever.
        timeval timeout{30, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        // Finished connections are joined and closed only here and in Stop. Their descriptors stay
        // open until the next accept.
        ReapDone();
        std::lock_guard<std::mutex> lock(m_connectionLock);
        // The flag is checked again under the lock, so no new thread is started once stopping has
        // begun.
        if (m_stopping) {
            close(fd);
            break;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        Connection& ref = *connection;
        m_connections.push_back(std::move(connection));
        // The reference stays valid because the list owns the Connection and list nodes never
        // move. The thread starts only after the connection is in the list, so ReapDone and Stop
        // can find it.
        ref.thread = std::thread([this, &ref] { Serve(ref); });
    }
}

void Simulator::ReapDone()
{
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard<std::mutex> lock(m_connectionLock);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->done) {
                done.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : done) {
        c->thread.join();
        close(c->fd);
    }
}

bool Simulator::ReadRequest(int fd, Request& request)
{
    std::string data;
    size_t headerEnd = std::string::npos;
    char buffer[16384];
    while (headerEnd == std::string::npos) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(n));
        headerEnd = data.find("\r\n\r\n");
        // The limit is checked only while no header end has been found.
        if (headerEnd == std::string::npos && data.size() > kMaxHeader)
            return false;
    }
    std::string_view head(data.data(), headerEnd);
    size_t eol = head.find("\r\n");
    std::string_view line = head.substr(0, eol);
    size_t sp1 = line.find(' ');
    // The target is everything between the first and last space, so "GET /a b HTTP/1.0" gives "/a
    // b". A line with a single space is refused.
    size_t sp2 = line.rfind(' ');
    if (sp1 == std::string_view::npos || sp2 == sp1)
        return false;
    request.method = std::string(line.substr(0, sp1));
    request.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
    // With no header lines after the request line, the header text is empty.
    std::string_view rest = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
    request.headers = ParseHeaderLines(rest);
    size_t length = 0;
    std::string lengthText = request.Header("Content-Length");
    if (!lengthText.empty()) {
        // A non-numeric length reads as 0, so no body is read.
        length = std::strtoull(lengthText.c_str(), nullptr, 10);
        if (length > kMaxBody)
            return false;
    }
    // Body bytes that came in with the header are kept. For example, with the header ending at 100
    // and 150 bytes received, 46 body bytes are already there.
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < length) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        request.body.append(buffer, static_cast<size_t>(n));
    }
    // Bytes beyond Content-Length are dropped. Without that header the length is 0, so the body is
    // empty.
    request.body.resize(length);

    Target target;
    // The Host header is passed in for targets that carry only a path.
    if (!ParseTarget(request.target, request.Header("Host"), target))
        return false;
    request.host = target.host;
    request.path = target.path;
    request.query = target.query;
    // Cookie headers are matched in any letter case. A later cookie of the same name overwrites an
    // earlier one.
    for (const auto& [key, value] : request.headers)
        if (ToLower(key) == "cookie")
            for (auto& [name, v] : ParseCookies(value))
                request.cookies[name] = v;
    // Query fields come before body fields in request.fields.
    request.fields = ParseForm(request.query);
    if (!request.body.empty()) {
        std::string boundary = MultipartBoundary(request.Header("Content-Type"));
        if (!boundary.empty()) {
            // Only parts without a file name become fields; file parts stay in request.parts.
            request.parts = ParseMultipart(request.body, boundary);
            for (const Part& p : request.parts)
                if (!p.hasFileName)
                    request.fields.emplace_back(p.name, p.data);
        } else {
            for (auto& f : ParseForm(request.body))
                request.fields.push_back(std::move(f));
        }
    }
    return true;
}

void Simulator::Serve(Connection& connection)
{
    Request request;
    if (ReadRequest(connection.fd, request)) {
        {
            std::lock_guard<std::mutex> lock(m_logLock);
            // A copy is logged before any fault is applied, so the log shows the request as sent,
            // dropped requests included.
            m_log.push_back(request);
        }
        Fault fault;
        // The fault is copied out, so the handler and gate run without holding m_routeLock.
        bool faulty = TakeFault(request, fault);
        Response response;
        bool reply = true;
        if (faulty) {
            switch (fault.kind) {
            case Fault::Status:
                response.status = fault.status;
                if (!fault.noBody)
                    response.Html("<html><body>" + std::to_string(fault.status) + "</body></html>");
                break;
            case Fault::Redirect:
                response.Redirect(fault.location, fault.status);
                break;
            case Fault::Drop:
                // Nothing is sent; the connection is only shut down for writing.
                reply = false;
                break;
            case Fault::EmptyBody:
                // The answer is status 200 with a content type and an empty body.
                response.SetHeader("Content-Type", "text/html; charset=GBK");
                break;
            case Fault::Stall:
                // The request blocks until the test opens the gate, then gets its normal answer.
                fault.gate->Pass();
                Dispatch(request, response);
                break;
            case Fault::SessionExpired:
                // noSession makes SessionUser return empty for this request alone; the stored
                // sessions remain.
                request.noSession = true;
                Dispatch(request, response);
                break;
            case Fault::RepeatPage:
                // Every field of that name is set to "1", so the handler serves the first page
                // again.
                for (auto& [key, value] : request.fields)
                    if (key == fault.pageField)
                        value = "1";
                Dispatch(request, response);
                break;
            case Fault::NoCookies:
                Dispatch(request, response);
                // Only the handler's Set-Cookie headers are removed; the other headers remain.
                response.headers.erase(std::remove_if(response.headers.begin(), response.headers.end(),
                                                      [](const auto& h) { return ToLower(h.first) == "set-cookie"; }),
                                       response.headers.end());
                break;
            case Fault::Rewrite:
                Dispatch(request, response);
                fault.rewrite(request, response);
                // The length is counted again from the rewritten bytes.
                response.headers.erase(std::remove_if(response.headers.begin(), response.headers.end(),
                                                      [](const auto& h) { return ToLower(h.first) == "content-length"; }),
                                       response.headers.end());
                break;
            }
        } else {
            Dispatch(request, response);
        }
        // No answer is sent once Stop has begun.
        if (reply && !m_stopping) {
            std::string out = "HTTP/1.0 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
            for (const auto& [key, value] : response.headers)
                out += key + ": " + value + "\r\n";
            // A Content-Length set by the handler is kept. Rewrite faults have removed theirs, so
            // it is counted from the body as sent.
            if (response.Header("Content-Length").empty())
                out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += response.body;
            SendAll(connection.fd, out);
        }
    }
    // The reaper closes the descriptor; here only the orderly end.
    shutdown(connection.fd, SHUT_WR);
    connection.done = true;
}

bool Simulator::TakeFault(const Request& request, Fault& fault)
{
    std::lock_guard<std::mutex> lock(m_routeLock);
    // The exact host is tried first. A fault stored with an empty host then applies to any host.
    auto it = m_faults.find({request.host, request.path});
    if (it == m_faults.end())
        it = m_faults.find({std::string(), request.path});
    if (it == m_faults.end())
        return false;
    // When the When condition does not match, the request passes untouched and uses up none of the
    // times.
    if (!it->second.onlyField.empty() && request.Field(it->second.onlyField) != it->second.onlyValue)
        return false;
    fault = it->second;
    // Times(2) faults two matching requests and removes the fault on the second.
    if (it->second.times > 0 && --it->second.times == 0)
        m_faults.erase(it);
    return true;
}

void Simulator::Dispatch(Request& request, Response& response)
{
    Handler handler;
    std::pair<std::string, std::string> file;
    bool haveFile = false;
    bool knownHost = false;
    bool foreignImages = false;
    {
        std::lock_guard<std::mutex> lock(m_routeLock);
        // Route lookup uses the same order as fault lookup: exact host first, then the empty host.
        auto it = m_routes.find({request.host, request.path});
        if (it == m_routes.end())
            it = m_routes.find({std::string(), request.path});
        if (it != m_routes.end())
            handler = it->second;
        auto f = m_files.find(request.host + request.path + (request.query.empty() ? "" : "?" + request.query));
        if (f != m_files.end()) {
            file = f->second;
            haveFile = true;
        }
        // The first key at or after (host, "") belongs to this host exactly when any route is
        // registered for it. Placeholder images are served only for hosts with no routes.
        auto lower = m_routes.lower_bound({request.host, std::string()});
        knownHost = lower != m_routes.end() && lower->first.first == request.host;
        foreignImages = m_foreignImages;
    }
    // The order of precedence is a route, then a stored file, then a placeholder image, then 404.
    if (handler) {
        handler(request, response);
        return;
    }
    if (haveFile) {
        response.body = file.first;
        if (!file.second.empty())
            response.SetHeader("Content-Type", file.second);
        return;
    }
    if (!knownHost && foreignImages &&
        (EndsWith(request.path, ".gif") || EndsWith(request.path, ".jpg") || EndsWith(request.path, ".jpeg") ||
         EndsWith(request.path, ".png"))) {
        response.SetHeader("Content-Type", "image/gif");
        response.body = TinyGif();
        return;
    }
    response.status = 404;
    response.Html("<html><body>404 Not Found</body></html>");
}

void Simulator::Route(const std::string& host, const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_routeLock);
    // The host is lowercased; the path keeps its case.
    m_routes[{ToLower(host), path}] = std::move(handler);
}

void Simulator::AddFile(const std::string& url, std::string bytes, std::string contentType)
{
    std::lock_guard<std::mutex> lock(m_routeLock);
    m_files[UrlKey(url)] = {std::move(bytes), std::move(contentType)};
}

bool Simulator::FileBytes(const std::string& url, std::string& bytes) const
{
    std::lock_guard<std::mutex> lock(m_routeLock);
    auto it = m_files.find(UrlKey(url));
    if (it == m_files.end())
        return false;
    bytes = it->second.first;
    return true;
}

void Simulator::SetForeignImages(bool on)
{
    std::lock_guard<std::mutex> lock(m_routeLock);
    m_foreignImages = on;
}

void Simulator::SetFault(const std::string& host, const std::string& path, Fault fault)
{
    std::lock_guard<std::mutex> lock(m_routeLock);
    // Gates are remembered so that Stop can open them. A gate added after Stop has begun is opened
    // at once.
    if (fault.gate) {
        if (m_stopping)
            fault.gate->Open();
        m_gates.push_back(fault.gate);
    }
    m_faults[{ToLower(host), path}] = std::move(fault);
}

void Simulator::ClearFault(const std::string& host, const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_routeLock);
    m_faults.erase({ToLower(host), path});
}

void Simulator::ClearFaults()
{
    std::lock_guard<std::mutex> lock(m_routeLock);
    m_faults.clear();
}

std::string Simulator::OpenSession(const std::string& user)
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    char token[32];
    // For example, counter 7 on port 8080 gives "S0007X8080". Putting the port in the token makes
    // tokens from simulators on different ports differ.
    std::snprintf(token, sizeof token, "S%04dX%d", m_nextSession++, m_port);
    m_sessions[token] = user;
    return token;
}

std::string Simulator::SessionUser(const Request& request, const std::string& cookie) const
{
    // This is set for one request by the ExpiredSession fault.
    if (request.noSession)
        return {};
    std::lock_guard<std::mutex> lock(m_sessionLock);
    auto it = m_sessions.find(request.Cookie(cookie));
    return it == m_sessions.end() ? std::string() : it->second;
}

void Simulator::ExpireSessions()
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    m_sessions.clear();
}

void Simulator::SetSignedOutAnswer(const std::string& site, SignedOut how)
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    m_signedOut[site] = how;
}

Simulator::SignedOut Simulator::SignedOutAnswer(const std::string& site) const
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    auto it = m_signedOut.find(site);
    // Sites with no setting get SiteDefault.
    return it == m_signedOut.end() ? SignedOut::SiteDefault : it->second;
}

std::map<std::string, std::string> Simulator::Sessions(int& next) const
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    next = m_nextSession;
    return m_sessions;
}

void Simulator::RestoreSessions(std::map<std::string, std::string> sessions, int next)
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    m_sessions = std::move(sessions);
    // Taking the larger counter keeps new tokens from repeating ones issued since the snapshot was
    // taken.
    m_nextSession = std::max(m_nextSession, next);
}

std::vector<Request> Simulator::Log() const
{
    std::lock_guard<std::mutex> lock(m_logLock);
    return m_log;
}

std::vector<Request> Simulator::Requests(std::string_view path) const
{
    std::lock_guard<std::mutex> lock(m_logLock);
    std::vector<Request> out;
    for (const Request& r : m_log)
        if (r.path == path)
            out.push_back(r);
    return out;
}

size_t Simulator::Count(std::string_view path) const
{
    std::lock_guard<std::mutex> lock(m_logLock);
    return static_cast<size_t>(std::count_if(m_log.begin(), m_log.end(), [&](const Request& r) { return r.path == path; }));
}

void Simulator::ClearLog()
{
    std::lock_guard<std::mutex> lock(m_logLock);
    m_log.clear();
}

} // namespace tavrin::sim
