// The sign-in form and the welcome page it answers with.
#include "tests/sim/5460/Site5460.h"

namespace tavrin::sim::p5460 {

namespace {

// Builds the welcome body from the user's name, id and login count, then adds one link per entry
// in classIds. Each link is matched by scanning every class, so an id with no matching class adds
// nothing, and an id listed twice adds its link twice. The links open in the "gongneng" frame with
// the class id as csid.
std::string WelcomePage(const Scenario& s, const User& user)
{
    std::string body = "<table>\r\n<tr><td class=\"unnamed1\">姓名:" + user.realName + "</td></tr>\r\n"
                       "<tr><td class=\"unnamed1\">ID:" + user.userId + "</td></tr>\r\n"
                       "<tr><td class=\"unnamed1\">登录次数:" + std::to_string(user.loginCount) + "</td></tr>\r\n"
                       "</table>\r\n";
    for (const std::string& id : user.classIds) {
        for (const SchoolClass& c : s.classes) {
            if (c.id != id)
                continue;
            body += "<a class=\"style1\" target=\"gongneng\" href=\"gongneng.jsp?csid=" + c.id + "\">" +
                    c.schoolName + "/" + c.name + "</a><br>\r\n";
        }
    }
    // welcomeExtra is appended as raw markup after the class links, so a scenario can add any
    // content to the end of the page.
    body += user.welcomeExtra;
    return Page("5460中国同学录欢迎您", body);
}

} // namespace

void InstallLogin(Simulator& sim)
{
    RouteBoth(sim, "login/login.jsp", [&sim](const Request& request, Response& response) {
        // A browser sent here by a redirect gets the form.
        if (request.method != "POST") {
            response.Html(SignInPage());
            return;
        }
        // The fields are read before Edit so the scenario lock covers only the lookup and the
        // update, not the request parsing.
        const std::string name = request.Field("username");
        const std::string password = request.Field("passwd");
        std::string page;
        bool success = false;
        // The checks run in a fixed order: unknown name, then locked, then wrong password. A
        // locked account gets the wait notice whatever password was sent, so the password is never
        // compared for it.
        sim.Edit([&](Scenario& s) {
            User* user = s.FindUser(name);
            if (!user) {
                page = Page("5460中国同学录", "<script>alert('用户名不存在，请重新输入');</script>");
            } else if (user->locked) {
                page = Page("5460中国同学录", "<p>为保证系统安全，请30分钟后再来！</p>");
            } else if (user->password != password) {
                page = Page("5460中国同学录", "<script>alert('密码错误，请重新输入');</script>");
            } else {
                // The count goes up before the page is built, so the page shows the count that
                // includes this sign-in: a stored 7 shows 8.
                ++user->loginCount;
                page = WelcomePage(s, *user);
                success = true;
            }
        });
        // The session cookie and the autologin flag are set only after a full success. The session
        // is opened outside Edit, once the scenario has been updated.
        if (success) {
            response.SetCookie(kSessionCookie, sim.OpenSession(name));
            response.SetCookie("autologin", "1");
        }
        response.Html(page);
    });
}

} // namespace tavrin::sim::p5460
