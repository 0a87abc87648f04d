/*
 * Recognises the site's sign-in and signed-out answers and builds the sign-in request. Page URLs
 * go to one of two hosts, chosen by provider name, and the sign-in form carries the URL-encoded
 * user name and password. A sign-in counts as done only with cookies and the site's success text.
 * A refused sign-in is mapped to a log line. An answer counts as signed out when it is a redirect
 * to the sign-in path, was itself answered from that path, or is a 2xx page that is the real
 * sign-in page.
 */
#include "providers/5460/SignIn.h"

#include "core/services/TextUtil.h"
#include "core/services/HttpResponse.h"
#include "providers/5460/site.h"
#include "providers/common/PageMarkup.h"
#include "providers/common/PageScrape.h"
#include "providers/common/ProviderUrl.h"

#include <cctype>
#include <string>
#include <string_view>

namespace tavrin::p5460 {

const char* WebHost(const CString& provider)
{
    // Only this exact provider string picks the second host; every other provider, including an
    // empty one, gets the first.
    return provider == "5460(网通用户)" ? kWebHost2 : kWebHost1;
}

CString PageUrl(const CString& provider, const char* path)
{
    CString url = "http://";
    url += WebHost(provider);
    url += path;
    return url;
}

CString LoginForm(const CString& userName, const CString& password)
{
    CString form;
    form.Format("username=%s&passwd=%s&autologin=1&txlHref=/jsp/login/loginMain.jsp", UrlEncode(userName),
                UrlEncode(password));
    return form;
}

bool IsSignedIn(const CString& cookies, const CString& page)
{
    // A success text with no cookies is not a sign-in, since later requests would carry no
    // session.
    return !cookies.IsEmpty() && HoldsText(page, kLoginSuccess);
}

const char* RefusalLogLine(const CString& page)
{
    static const struct {
        const char* text;
        const char* line;
    } refusals[] = {
        {"密码错误，请重新输入", "[登录]密码错误, 请重新输入."},
        {"用户名不存在，请重新输入", "[登录]用户名不存在, 请重新输入."},
        {"为保证系统安全，请30分钟后再来！", "[登录]连续输错帐号, 请30分钟后再登录."},
    };
    // Table order decides when several texts appear; a page with none of them gets the generic
    // read-error line.
    for (const auto& r : refusals)
        if (HoldsText(page, r.text))
            return r.line;
    return "[登录]读取网页错误, 登录失败.";
}

namespace {

// The sign-in form's action: the sign-in script, by path or by name.
bool IsSignInAction(std::string action)
{
    // For example, "/jsp/Login.jsp?x=1" becomes "/jsp/login.jsp" and matches, while "mylogin.jsp"
    // fails the '/' check.
    action = action.substr(0, action.find_first_of("?#"));
    for (char& c : action)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string script = "login.jsp";
    if (action.size() < script.size())
        return false;
    const size_t name = action.size() - script.size();
    return action.compare(name, script.size(), script) == 0 && (name == 0 || action[name - 1] == '/');
}

} // namespace

bool IsSignInPage(const CString& page)
{
    // A matching title is enough on its own, without the timeout sentence.
    if (HoldsText(PageTitle(page), kSignInTitle))
        return true;
    if (!HoldsText(page, "您还没有登录或者登录已经超时"))
        return false;
    // A member can write the sentence into a message, and the attribute text
    // beside it: the site escapes "<" and ">" in members' text, not quotes.
    // Only the site's own page has the sign-in form or a password field as
    // real tags.
    return FindTag(page, [](std::string_view name, std::string_view attributes) {
        std::string value;
        if (name == "form")
            return TagAttribute(attributes, "action", value) && IsSignInAction(value);
        if (name != "input" || !TagAttribute(attributes, "type", value))
            return false;
        for (char& c : value)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return value == "password";
    });
}

namespace {

bool IsSignInUrl(const CString& url)
{
    if (!tavrin::IsProviderUrl(url, {kWebHost1, kWebHost2}))
        return false;
    const std::string text = url.Str();
    const size_t path = text.find('/', 7);
    // A URL with no '/' after the host has no path, so it is never the sign-in URL.
    return path != std::string::npos && text.compare(path, sizeof kLoginPath - 1, kLoginPath) == 0;
}

} // namespace

bool IsSignedOutAnswer(int status, const CString& location, const CString& answeredUrl, const CString& page)
{
    // The Location is resolved against the answered URL, so a relative redirect to the sign-in
    // path also counts.
    if (status >= 300 && status < 400 && !location.IsEmpty() &&
        IsSignInUrl(CString(tavrin::http::ResolveLocation(answeredUrl.View(), location.View()))))
        return true;
    if (IsSignInUrl(answeredUrl))
        return true;
    // A page body is only judged on 2xx answers.
    return status >= 200 && status < 300 && IsSignInPage(page);
}

} // namespace tavrin::p5460
