/*
 * Implements the shared side of the simulated site: lookups and the site-wide id counter in Data,
 * the time formats, the common page frame, the session check and the home-page route. Site's
 * constructor creates one State (a mutex and a Data) and gives a shared pointer to each route
 * installer, so route handlers keep the data alive. Whatever reads or changes Data takes
 * State::lock first: Edit, CodeFor and the handlers. Handlers call RequireSession before locking,
 * then look up the user and build the page through Page.
 */
#include "tests/sim/chinaren/SiteChinaRen.h"

#include "providers/chinaren/site.h"

#include <algorithm>
#include <cstdlib>

namespace tavrin::sim::chinaren {

// A linear search that returns the first match; the pointer points into users and becomes invalid
// after a later push_back.
User* Data::FindUser(const std::string& name)
{
    for (User& u : users)
        if (u.name == name)
            return &u;
    return nullptr;
}

Class* Data::FindClass(const std::string& id)
{
    for (Class& c : classes)
        if (c.id == id)
            return &c;
    return nullptr;
}

// On first use (nextId 0) it scans every board row, photo and note id in every class and starts
// one above the largest; atoll reads a non-numeric id as 0. If the largest id is 200012, the first
// call returns "200013" and the next returns "200014".
std::string Data::NewId(long long floor)
{
    if (nextId == 0) {
        long long top = 0;
        auto see = [&top](const std::string& id) { top = std::max(top, std::atoll(id.c_str())); };
        for (const Class& c : classes) {
            for (const BoardRow& row : c.board)
                see(row.id);
            for (const AlbumPhoto& p : c.album)
                see(p.id);
            for (const Note& n : c.notes)
                see(n.id);
        }
        nextId = top + 1;
    }
    // floor lets a caller demand a minimum, such as Class::nextRowId: with nextId at 50 and floor
    // 900, the call returns "900" and the counter then continues from 901.
    nextId = std::max(nextId, floor);
    return std::to_string(nextId++);
}

// The time is converted in the local zone, and tm_wday (0 for Sunday) picks the weekday; the
// trailing space in the format separates the weekday from the time, and the 20 characters fit in
// the buffer.
std::string BoardTime(std::time_t at)
{
    std::tm t{};
    localtime_r(&at, &t);
    const char* const days[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S ", &t);
    return text + std::string(days[t.tm_wday]);
}

// There is no millisecond part: 1117584000 seconds becomes "1117584000000".
std::string AlbumTime(std::time_t at)
{
    return std::to_string(static_cast<long long>(at) * 1000);
}

// A duplicate id returns the existing class unchanged; the returned reference becomes invalid
// after a later AddClass that appends.
Class& Data::AddClass(const std::string& id)
{
    if (Class* c = FindClass(id))
        return *c;
    classes.push_back(Class{});
    classes.back().id = id;
    return classes.back();
}

Site::Site(Simulator& sim)
    : m_state(std::make_shared<State>())
{
    InstallPassport(sim, m_state);
    InstallClassHome(sim, m_state);
    InstallVerifyImages(sim, m_state);
    InstallProfile(sim, m_state);
    InstallClassPage(sim, m_state);
    InstallBoard(sim, m_state);
    InstallContacts(sim, m_state);
    InstallNotes(sim, m_state);
    InstallAlbum(sim, m_state);
}

// Only reads the codes, unlike CodeOf, so a query that was never served gives an empty string
// instead of a new code.
std::string Site::CodeFor(const std::string& query)
{
    std::lock_guard<std::mutex> lock(m_state->lock);
    auto it = m_state->data.codes.find(query);
    return it == m_state->data.codes.end() ? std::string() : it->second;
}

// Checks every user with this name, so an unknown user is never a member.
bool IsMemberOf(const Data& data, const std::string& user, const std::string& classId)
{
    for (const User& u : data.users)
        if (u.name == user)
            for (const std::string& id : u.classIds)
                if (id == classId)
                    return true;
    return false;
}

// title and body are spliced in as they are, so callers must pass HTML that is already escaped.
std::string Page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
           "<html>\r\n<head>\r\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
           "<title>" + title + "</title>\r\n"
           "<link href=\"http://" + std::string(tavrin::chinaren::kImageHost) +
           "/product/css/cr.css\" rel=\"stylesheet\" type=\"text/css\">\r\n"
           "<script language=\"javascript\">\r\n"
           "var ad_url=\"http://ad.example.com/click?s=cr\";\r\n"
           "function playAd(){document.write('<a href=\"'+ad_url+'\" target=_blank>广告</a>');}\r\n"
           "</script>\r\n"
           "</head>\r\n<body topmargin=0 leftmargin=0>\r\n"
           "<table width=760 border=0 cellpadding=0 cellspacing=0 align=center><tr>\r\n"
           "<td><a href=\"http://www.chinaren.com/\"><img src=\"http://" +
           std::string(tavrin::chinaren::kImageHost) + "/product/images/logo.gif\" border=0></a></td>\r\n"
           "<td align=right><iframe src=\"http://ad.example.com/banner?s=cr\" width=468 height=60 frameborder=0 "
           "scrolling=no></iframe></td>\r\n"
           "</tr></table>\r\n" + body +
           "\r\n<table width=760 align=center><tr><td align=center class=\"gray\">"
           "Copyright &copy; ChinaRen.com 校友录</td></tr></table>\r\n"
           "</body>\r\n</html>\r\n";
}

void PleaseSignIn(Response& response)
{
    response.Html(Page("请登录", "<form action=\"http://" + std::string(tavrin::chinaren::kPassportHost) +
                                   "/login.jsp\" method=post>\r\n<p>您尚未登录或登录已过期，请先登录。</p>\r\n"
                                   "<input name=loginid><input name=passwd type=password></form>"));
}

std::string SessionName(const std::string& user)
{
    return "chinaren:" + user;
}

// The session must start with the "chinaren:" prefix, and an empty session fails the same way;
// "chinaren:crdemo" yields "crdemo".
std::string RequireSession(Simulator& sim, const Request& request, Response& response)
{
    std::string session = sim.SessionUser(request, kSessionCookie);
    const std::string prefix = SessionName("");
    if (session.compare(0, prefix.size(), prefix) != 0) {
        // Switched: a redirect to the passport instead of the page.
        if (sim.SignedOutAnswer("chinaren") == Simulator::SignedOut::Redirect)
            response.Redirect("http://" + std::string(tavrin::chinaren::kPassportHost) + "/login.jsp");
        else
            PleaseSignIn(response);
        return {};
    }
    return session.substr(prefix.size());
}

// Needs the caller to hold the state lock. Class ids with no class are skipped, and a repeated id
// is listed twice; homeExtra follows the table.
std::string HomePage(Data& data, const User& user)
{
    std::string body = "<table width=760 align=center><tr><td class=cr1>\r\n"
                       "<a href=\"/index.jsp?home=1\" class=cr1>我的校友录</a> | "
                       "<a href=\"/search/search_class.jsp\" class=cr1>找班级</a> | "
                       "<a href=\"/school/school_index.jsp\" class=cr1>学校首页</a> | "
                       "<a href=\"http://club.chinaren.com/\" class=cr1 target=_blank>社区</a>\r\n"
                       "</td></tr></table>\r\n"
                       "<table width=760 align=center cellpadding=2>\r\n"
                       "<tr><td class=title>欢迎您，" + user.realName + "！<script>playAd()</script></td></tr>\r\n";
    for (const std::string& id : user.classIds) {
        const Class* c = data.FindClass(id);
        if (!c)
            continue;
        body += "<tr><td><img src=\"http://" + std::string(tavrin::chinaren::kImageHost) +
                "/product/images/dot.gif\" width=7 height=7> <a href=\"/school/class_list.jsp?schooluuid=" +
                c->schoolId + "\" class=cr2>" + c->schoolName + "</a> &gt; <a href=\"/class/class_index.jsp?classuuid=" +
                c->id + "\" class=cr3>" + c->name + "</a>\r\n <a href=\"/class/class_index.jsp?classuuid=" + c->id +
                "&manage=1\" class=cr1>[管理]</a></td></tr>\r\n";
    }
    body += "</table>\r\n" + user.homeExtra;
    return Page("我的校友录", body);
}

void InstallClassHome(Simulator& sim, const StatePtr& state)
{
    // The home page lists the user's classes (school link, then class link).
    sim.Route(tavrin::chinaren::kClassHost, "/index.jsp", [&sim, state](const Request& request, Response& response) {
        // Checked before taking the lock, because RequireSession does not touch Data.
        const std::string user = RequireSession(sim, request, response);
        if (user.empty())
            return;
        std::lock_guard<std::mutex> lock(state->lock);
        // A valid session whose user has no record gets the sign-in page as well.
        User* u = state->data.FindUser(user);
        if (!u) {
            PleaseSignIn(response);
            return;
        }
        response.Html(HomePage(state->data, *u));
    });
}

} // namespace tavrin::sim::chinaren
