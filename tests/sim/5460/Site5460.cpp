/*
 * Registers every 5460 page group on the simulator and holds the helpers those pages share.
 * RouteBoth puts one handler on both web hosts, and Page wraps a body in the GB2312 HTML frame.
 * RequireSession returns the signed-in user's name; when it returns empty, it has already filled
 * the response with the signed-out answer chosen for "5460". IsMemberOf checks a class id against
 * the scenario.
 */
#include "tests/sim/5460/Site5460.h"

#include "providers/5460/site.h"

#include <algorithm>

namespace tavrin::sim::p5460 {

void Install(Simulator& sim)
{
    InstallLogin(sim);
    InstallMembers(sim);
    InstallMessages(sim);
    InstallNotes(sim);
    InstallClassPage(sim);
    InstallProfile(sim);
    InstallPhotos(sim);
}

void RouteBoth(Simulator& sim, const std::string& page, Simulator::Handler handler)
{
    const std::string path = std::string(tavrin::p5460::kBasePath) + page;
    // The handler is copied here and moved only into the second route, because both routes need
    // their own copy.
    sim.Route(tavrin::p5460::kWebHost1, path, handler);
    sim.Route(tavrin::p5460::kWebHost2, path, std::move(handler));
}

std::string Page(const std::string& title, const std::string& body)
{
    return "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
           "<title>" + title + "</title>\r\n</head>\r\n<body>\r\n" + body + "\r\n</body>\r\n</html>\r\n";
}

void PleaseSignIn(const Request& request, Response& response)
{
    // The upload host is redirected to the first web host's sign-in page; any other host is sent
    // to its own.
    const std::string host = request.host == tavrin::p5460::kUploadHost ? tavrin::p5460::kWebHost1 : request.host;
    response.Redirect("http://" + host + tavrin::p5460::kBasePath + "login/login.jsp");
    // The frame is set as the body that goes with the redirect.
    response.body = Page("对象已移动", "<p>您还没有登录，请先登录。</p>");
}

namespace {

const char kSignInForm[] = "<form method=post action=\"login.jsp\">用户名：<input name=\"username\"> "
                           "密码：<input name=\"passwd\" type=\"password\"><input type=submit value=\"登录\">"
                           "</form>";

} // namespace

std::string SignInPage()
{
    return Page("5460中国同学录", kSignInForm);
}

std::string RequireSession(Simulator& sim, const Request& request, Response& response)
{
    std::string user = sim.SessionUser(request, kSessionCookie);
    if (!user.empty())
        return user;
    // Switched: the "please sign in" page itself, at status 200.
    if (sim.SignedOutAnswer("5460") == Simulator::SignedOut::Page)
        response.Html(Page("请先登录", std::string("<p>您还没有登录或者登录已经超时，请重新登录。</p>") + kSignInForm));
    else
        PleaseSignIn(request, response);
    // This point is reached only when no session was found, so the empty name tells the caller the
    // response is already filled.
    return user;
}

bool IsMemberOf(Simulator& sim, const std::string& user, const std::string& classId)
{
    // The result is false when the user or the class is missing from the scenario, even if the
    // user's classIds lists that id.
    return sim.Edit([&](Scenario& s) {
        User* u = s.FindUser(user);
        return u && s.FindClass(classId) &&
               std::find(u->classIds.begin(), u->classIds.end(), classId) != u->classIds.end();
    });
}

} // namespace tavrin::sim::p5460
