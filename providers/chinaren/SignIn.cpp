#include "providers/chinaren/SignIn.h"

#include "core/services/TextUtil.h"
#include "core/services/HttpResponse.h"
#include "providers/chinaren/site.h"
#include "providers/common/PageMarkup.h"
#include "providers/common/PageScrape.h"
#include "providers/common/ProviderUrl.h"
#include "providers/common/Session.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace tavrin::chinaren {

CString PassportUrl()
{
    CString url;
    url.Format("http://%s%s", kPassportHost, kLoginPath);
    return url;
}

CString ReturnAddress()
{
    CString address;
    address.Format("http://%s/urs/setcookie.jsp?burl=http://%s/index.jsp", kProfileHost, kClassHost);
    address.Replace(":", "%3A");
    address.Replace("/", "%2F");
    address.Replace("?", "%3F");
    address.Replace("=", "%3D");
    return address;
}

CString LoginForm(const CString& userName, const CString& password, bool sohu)
{
    // The user name is encoded like the password: a '&' or '=' in it would
    // otherwise add fields of its own.
    const CString user = UrlEncode(userName);
    CString form;
    form.Format("loginid=%s@%s&ru=%s&appid=1005&fl=1&vr=1%%7C1&ct=1118324909&sg=5e0c7a91d2b84f36a0c1e9d7b3f62a58"
                "&uid=%s&utype=0&passwd=%s",
                user, sohu ? kSohuMailDomain : kMailDomain, ReturnAddress(), user, UrlEncode(password));
    return form;
}

bool IsSignedOutAnswer(int status, const CString& location, const CString& answeredUrl, const CString& page)
{
    if (status >= 300 && status < 400 && !location.IsEmpty() &&
        IsProviderUrl(CString(tavrin::http::ResolveLocation(answeredUrl.View(), location.View())), {kPassportHost}))
        return true;
    if (IsProviderUrl(answeredUrl, {kPassportHost}))
        return true;
    if (!IsChinaRenUrl(answeredUrl))
        return false;
    // Judged by the markup of an HTML page only: members' words stand raw in
    // the board's scripts and in the album's data scripts, and an attribute's
    // text can be typed by anyone. The passport's form is a real tag, and the
    // page's own title stands in its head.
    const std::string passport = PassportUrl().Str();
    const bool form = FindTag(page, [&passport](std::string_view name, std::string_view attributes) {
        std::string action;
        return name == "form" && TagAttribute(attributes, "action", action) && action.size() == passport.size() &&
               std::equal(action.begin(), action.end(), passport.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    });
    return form || HoldsText(PageTitle(page), kSignInTitle);
}

bool IsChinaRenUrl(const CString& url)
{
    return IsProviderUrl(url, {kPassportHost, kProfileHost, kClassHost, kVerifyHost, kAlbumHost, kAlbumDataHost,
                               kImageHost, kSohuImageHost});
}

} // namespace tavrin::chinaren
