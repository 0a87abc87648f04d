// The pieces of the 5460 sign-in that do not need the account: the host rule,
// the cookie reuse rule, the sign-in form and the reading of a refusal.
#pragma once

#include "platform/base/String.h"
#include "providers/common/Session.h"


namespace tavrin::p5460 {

inline constexpr char kLoginPath[] = "/gy5460/jsp/login/login.jsp";
inline constexpr char kLoginSuccess[] = "<title>5460中国同学录欢迎您</title>";

// The second web host for accounts of the type "5460(网通用户)", the first
// for every other.
const char* WebHost(const CString& provider);
// "http://" host path, for a path that begins with '/'.
CString PageUrl(const CString& provider, const char* path);

// The sign-in form, user name and password URL-encoded.
CString LoginForm(const CString& userName, const CString& password);

// Whether a reply signed in: cookies came and the welcome page's title.
bool IsSignedIn(const CString& cookies, const CString& page);
// The log line for a reply that did not sign in: the first refusal text the
// page holds, or the read error.
const char* RefusalLogLine(const CString& page);

// Whether a page is the site's own "please sign in" page, which it serves in
// place of the page asked for: its head titled "请先登录", or saying that the
// visitor is not signed in or the session timed out beside its sign-in form
// or a password field (real tags, not text).
bool IsSignInPage(const CString& page);

// Whether an answer is the site's own to a request without a valid session:
// a redirect to the sign-in page (location, with redirects off), the sign-in
// page reached by following one (answeredUrl), or the "please sign in" page
// given at once.
bool IsSignedOutAnswer(int status, const CString& location, const CString& answeredUrl, const CString& page);

} // namespace tavrin::p5460
