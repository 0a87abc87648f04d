/*
 * Checks the 5460 sign-in helpers as plain functions, each fed fixed inputs with no network or
 * shared state. The helpers cover which host serves a provider name, whether a reply means the
 * session has ended, how long a saved cookie may be reused, and how the login form is encoded.
 * They also cover how the welcome page and refusal messages are read, and how the first text area
 * is cut out of a page. Most tests run a table of cases and stream each case's name into the
 * failure message.
 */
#include "providers/5460/SignIn.h"
#include "providers/5460/TextArea.h"
#include "providers/5460/site.h"

#include <gtest/gtest.h>

namespace tavrin::p5460 {
namespace {

TEST(SignIn, HostRule)
{
    // Only the name marked for the second network picks kWebHost2; the other name and an empty
    // name both fall back to kWebHost1.
    EXPECT_STREQ(WebHost("5460(网通用户)"), kWebHost2);
    EXPECT_STREQ(WebHost("5460(电信用户)"), kWebHost1);
    EXPECT_STREQ(WebHost(""), kWebHost1);
    // The expected URL is a bare concatenation, so PageUrl adds nothing between the chosen host
    // and the path it is given.
    EXPECT_EQ(PageUrl("5460(网通用户)", kLoginPath), CString("http://") + kWebHost2 + kLoginPath);
}

TEST(SignIn, SignedOutAnswers)
{
    // Most cases report this list page as the URL answered from, so only their status, Location
    // and body decide the result.
    const CString list = CString("http://") + kWebHost1 + "/gy5460/jsp/liuyan/liuyan.jsp?classID=1";
    const CString signIn = CString("http://") + kWebHost1 + kLoginPath;
    const CString board = "<html><head><title>留言板</title></head><body>留言</body></html>";
    const CString pleaseSignIn = "<html><head><title>请先登录</title></head><body><form></form></body></html>";
    // The timeout sentence and a password input inside a form appear together, which the table
    // shows is what a timed-out page needs.
    const CString timedOut = "<html><head><title>5460</title></head><body>您还没有登录或者登录已经超时"
                             "<form><INPUT name=passwd TYPE=PASSWORD></form></body></html>";
    // The same sentence in a member's post, with the password attribute only as entity-escaped
    // text, must not count as signed out.
    const CString memberSaysIt = "<html><head><title>留言板</title></head><body>王芳：您还没有登录或者登录已经超时"
                                 " type=&quot;password&quot;</body></html>";
    struct Case {
        const char* name;
        int status;
        CString location;
        CString answeredUrl;
        CString page;
        // The rows show the rules kept: a Location counts only with a redirect status, a URL
        // counts only when its host is a site host and its path is the sign-in page's exactly, and
        // a 500 status never counts even with the sign-in page as body.
        bool signedOut;
    } cases[] = {
        {"the page asked for", 200, "", list, board, false},
        {"redirected to the sign-in page, followed", 200, "", signIn, "", true},
        {"the second host's sign-in page", 200, "", CString("http://") + kWebHost2 + kLoginPath + "?from=1", "", true},
        {"a redirect to it, not followed", 302, signIn, list, "", true},
        {"a redirect by path to it", 302, kLoginPath, list, "", true},
        {"a redirect elsewhere on the site", 302, "liuyan.jsp?classID=1", list, "", false},
        {"the sign-in path on a foreign host", 200, "", CString("http://evil.example") + kLoginPath, "", false},
        {"a provider name before another host", 200, "", CString("http://") + kWebHost1 + "@evil.example" + kLoginPath,
         "", false},
        {"a page whose name only begins alike", 200, "", CString("http://") + kWebHost1 + "/gy5460/jsp/login/x.jsp",
         "", false},
        {"a location without a redirect status", 200, signIn, list, "", false},
        {"the page titled please sign in, at once", 200, "", list, pleaseSignIn, true},
        {"the title in other letters", 200, "", list, "<TITLE lang=zh>请先登录 - 5460</TITLE>", true},
        {"a page saying the session timed out", 200, "", list, timedOut, true},
        {"a member's message saying it", 200, "", list, memberSaysIt, false},
        // A member's words come after the page's own title.
        {"please sign in said in the body only", 200, "", list,
         "<html><head><title>留言板</title></head><body><title>请先登录</title>请先登录</body></html>", false},
        {"the sign-in page with an error status", 500, "", list, pleaseSignIn, false},
        // The site escapes "<" and ">" in members' text, not quotes.
        {"a member quoting the sentence and the field with plain quotes", 200, "", list,
         "<html><head><title>留言板</title></head><body>王芳：您还没有登录或者登录已经超时"
         " &lt;input name=\"passwd\" type=\"password\"&gt; type=password</body></html>",
         false},
        {"the sentence beside the sign-in form", 200, "", list,
         "<html><head><title>5460</title></head><body>您还没有登录或者登录已经超时"
         "<form method=post action=\"login.jsp\">用户名<input name=username></form></body></html>",
         true},
        {"the sentence beside the form by its path", 200, "", list,
         "<html><body>您还没有登录或者登录已经超时<FORM ACTION='/gy5460/jsp/login/login.jsp?x=1'></FORM></body></html>",
         true},
        {"the sentence beside a form elsewhere", 200, "", list,
         "<html><body>您还没有登录或者登录已经超时<form action=\"mylogin.jsp\"></form></body></html>", false},
        {"a password field inside a script", 200, "", list,
         "<html><body>您还没有登录或者登录已经超时<script>s='<input type=password>';</script></body></html>",
         false},
        {"a password field inside a comment", 200, "", list,
         "<html><body>您还没有登录或者登录已经超时<!-- <input type=password> --></body></html>", false},
        {"a field whose other attribute quotes the type", 200, "", list,
         "<html><body>您还没有登录或者登录已经超时<input value=\"type=password\"></body></html>", false},
        // A title counts only in an HTML page's head.
        {"a script carrying the title", 200, "", list, "var c=['<title>请先登录</title>'];", false},
        {"a script beginning with a comment", 200, "", list,
         "<!--\nvar c=['<title>请先登录</title>'];\n//-->", false},
        {"the title after the body began", 200, "", list,
         "<html><body><p>x</p><title>请先登录</title></body></html>", false},
        {"the title in a comment before the page's own", 200, "", list,
         "<!-- <title>请先登录</title> --><html><head><title>留言板</title></head></html>", false},
        {"the title after the head's script", 200, "", list,
         "\xEF\xBB\xBF\r\n<!DOCTYPE html><html><head><meta charset=gbk><script>var t='</p>';</script>"
         "<title>请先登录</title></head></html>",
         true},
        {"a picture's bytes", 200, "", list,
         CString(std::string("GIF89a") + std::string(2, '\0') + "<title>请先登录</title>"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSignedOutAnswer(c.status, c.location, c.answeredUrl, c.page), c.signedOut) << c.name;
}

TEST(SignIn, CookieReuseBounds)
{
    // Any fixed clock works; each case dates its cookie at now minus age.
    const int64_t now = 1150000000;
    struct Case {
        const char* name;
        const char* cookie;
        int64_t age; // seconds; negative for the future
        // The rows put the bounds at under 46 minutes old and at most 5 minutes ahead, in whole
        // seconds; an empty cookie is never fresh, whatever its age.
        bool fresh;
    } cases[] = {
        {"45:59 old", "a=1; ", 45 * 60 + 59, true},
        {"46:00 old", "a=1; ", 46 * 60, false},
        {"just now", "a=1; ", 0, true},
        {"5:00 ahead", "a=1; ", -5 * 60, true},
        {"5:01 ahead", "a=1; ", -5 * 60 - 1, false},
        {"an hour ahead", "a=1; ", -3600, false},
        {"empty cookie", "", 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsCookieFresh(c.cookie, now - c.age, now), c.fresh) << c.name;
}

TEST(SignIn, FormEncodesNameAndPassword)
{
    // Both fields are percent-encoded with '+' for a space, so '&', '=' and '+' cannot split the
    // form; the autologin and txlHref fields follow unchanged.
    EXPECT_EQ(LoginForm("a&b=c", "p&=+ x"),
              CString("username=a%26b%3Dc&passwd=p%26%3D%2B+x&autologin=1&txlHref=/jsp/login/loginMain.jsp"));
    // '%' is escaped too, and a non-ASCII name becomes one upper-case %XX per byte of its encoded
    // form.
    EXPECT_EQ(LoginForm("张", "%s"), CString("username=%D5%C5&passwd=%25s&autologin=1&txlHref=/jsp/login/loginMain.jsp"));
}

TEST(SignIn, SuccessAndRefusals)
{
    const CString welcome = "<html><title>5460中国同学录欢迎您</title></html>";
    // Signing in needs both a non-empty cookie and the full welcome title; the next two checks
    // drop one of them in turn.
    EXPECT_TRUE(IsSignedIn("JSESSIONID=1; ", welcome));
    EXPECT_FALSE(IsSignedIn("", welcome));
    EXPECT_FALSE(IsSignedIn("JSESSIONID=1; ", "<title>5460中国同学录</title>"));
    // When both the wrong-password and unknown-user messages appear, the first row expects the
    // wrong-password line; a page with none of the known messages, even the welcome page or an
    // empty one, gets the read-error line.
    struct Case {
        const char* page;
        const char* line;
    } cases[] = {
        {"..密码错误，请重新输入..用户名不存在，请重新输入..", "[登录]密码错误, 请重新输入."},
        {"用户名不存在，请重新输入", "[登录]用户名不存在, 请重新输入."},
        {"为保证系统安全，请30分钟后再来！", "[登录]连续输错帐号, 请30分钟后再登录."},
        {"<title>5460中国同学录欢迎您</title>", "[登录]读取网页错误, 登录失败."},
        {"", "[登录]读取网页错误, 登录失败."},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(RefusalLogLine(c.page), c.line) << c.page;
}

TEST(TextArea, FirstTextAreaInAnyCase)
{
    CString data;
    // Tag names match in any case, the opening tag's attributes are skipped, and the text is
    // returned raw up to the first closing tag, so the second text area is ignored.
    EXPECT_TRUE(ExtractTextArea("<p><TEXTAREA name=x rows=3>a`|b\r\nc</TextArea><textarea>2</textarea>", data));
    EXPECT_EQ(data, CString("a`|b\r\nc"));
    EXPECT_TRUE(ExtractTextArea("<textarea></textarea>", data));
    EXPECT_EQ(data, CString(""));
    EXPECT_FALSE(ExtractTextArea("<p>请先登录</p>", data));
    EXPECT_FALSE(ExtractTextArea("<textarea>unclosed", data));
    // A stray NUL before the text area hides nothing.
    std::string withNul = "x";
    // The NUL is appended on its own because a string literal would end at it, so the search must
    // pass the embedded byte to find the tag.
    withNul += '\0';
    withNul += "<textarea>shown</textarea>";
    EXPECT_TRUE(ExtractTextArea(CString(withNul), data));
    EXPECT_EQ(data, CString("shown"));
    // A line break may stand between the tag name and its attributes.
    EXPECT_TRUE(ExtractTextArea("<textarea\r\nrows=2>a</textarea><TEXTAREA>b</TEXTAREA>", data));
    EXPECT_EQ(data, CString("a"));
    // An opening tag cut off before its '>' is no match.
    EXPECT_FALSE(ExtractTextArea("<textarea rows=2", data));
}

// A page of unclosed text areas is a page without one, found in one pass.
TEST(TextArea, UnclosedTagsAreNoMatch)
{
    std::string page;
    // A search that restarted at each unclosed opening would rescan the rest of this page each
    // time.
    for (int i = 0; i < 30000; ++i)
        page += "<textarea>x";
    // A failed extraction must leave the output as it was.
    CString data = "kept";
    EXPECT_FALSE(ExtractTextArea(CString(page), data));
    EXPECT_EQ(data, CString("kept"));
    EXPECT_TRUE(ExtractTextArea(CString(page + "</textarea>"), data));
    // With one closing tag at the end, the match starts after the first opening, so every later
    // opening tag is part of the returned text.
    EXPECT_EQ(data.Left(11), CString("x<textarea>"));
}

} // namespace
} // namespace tavrin::p5460
