/*
 * Checks the helpers that carry URLs, form bodies and pages between the program side, whose
 * strings here are GBK, and the engine side, which works in UTF-8. UrlFromTarget and ProgramUrl
 * move a URL in each direction. ResolveUrl joins an href to the page URL, and IsLocalPage and
 * IsProgramAction tell which URLs are the program's own. BuildFormBody, BuildFormQuery and
 * RestorePickedFileNames build submitted data in the form's charset and put picked paths back into
 * it. ParseHtml and DetectCharset read a page's charset, links, forms and visible text.
 */
#include "platform/base/CodePage.h"
#include "platform/browser/BrowserUrl.h"
#include "platform/browser/FormBody.h"
#include "platform/browser/HtmlPage.h"

#include <gtest/gtest.h>

using namespace tavrin::browser;

namespace {
// Literals here are GBK; the engine side of these helpers is UTF-8.
std::string U(const char* gbk) { return tavrin::GbkToUtf8(gbk); }
} // namespace

TEST(BrowserUrl, TargetsBecomeUrls)
{
    struct Case {
        const char* target; // GBK
        const char* url;
    } cases[] = {
        {"\\tmp\\a b\\message.htm", "file:///tmp/a%20b/message.htm"},
        {"\\tmp\\班级\\x.htm", "file:///tmp/%E7%8F%AD%E7%BA%A7/x.htm"},
        // A trail byte 0x5C inside a GBK character is not a separator.
        {"\\tmp\\\x81\\x.htm", "file:///tmp/%E4%B9%97x.htm"},
        {"http://example.com/a?b=1", "http://example.com/a?b=1"},
        {"tavrin:投票", "tavrin:%E6%8A%95%E7%A5%A8"},
        {"", ""},
        {"relative\\x.htm", ""},
    };
    // All cases share one test, so streaming the target into the failure message shows which one
    // broke.
    for (const Case& c : cases)
        EXPECT_EQ(UrlFromTarget(c.target), c.url) << c.target;
}

// ProgramUrl undoes the escaping for the program. Escapes that decode to valid UTF-8 are converted
// to GBK text. Byte runs that are not valid UTF-8 are kept as raw bytes, since they are taken to
// be GBK already.
TEST(BrowserUrl, ProgramSeesDecodedGbk)
{
    // Escaped UTF-8, brackets included, comes back equal to a GBK literal, so the program can
    // compare it with its own strings.
    EXPECT_EQ(ProgramUrl("tavrin:%E7%82%B9%E5%87%BB%E6%9F%A5%E7%9C%8B%5B%E5%BC%A0%E4%B8%89%5D%E7%9A%84%E9%80%9A%E8%AE%AF%E5%BD%95"),
              "tavrin:点击查看[张三]的通讯录");
    // %20 decodes to a space in a file URL too, the reverse of what UrlFromTarget does.
    EXPECT_EQ(ProgramUrl("file:///tmp/a%20b/thumbnail.html"), "file:///tmp/a b/thumbnail.html");
    // A query a GBK page encoded in its own charset is GBK already.
    EXPECT_EQ(ProgramUrl("tavrin:x?n=%D5%C5"), std::string("tavrin:x?n=\xD5\xC5"));
    // GBK that looks like a malformed UTF-8 sequence (an overlong form, a
    // surrogate) is GBK.
    EXPECT_EQ(ProgramUrl("file:///tmp/%E0%80%80.htm"), std::string("file:///tmp/\xE0\x80\x80.htm"));
    EXPECT_EQ(ProgramUrl("tavrin:%ED%A0%80"), std::string("tavrin:\xED\xA0\x80"));
    // A GET form's query is in the form's charset, even where those bytes
    // would also read as UTF-8; a link's query is UTF-8.
    EXPECT_EQ(ProgramUrl("tavrin:%E6%90%9C?q=%CD%AC%D1%A7#%E6%90%9C", "GBK"), "tavrin:搜?q=\xCD\xAC\xD1\xA7#搜");
    // With no charset given, a query that is valid UTF-8 is converted like the path.
    EXPECT_EQ(ProgramUrl("tavrin:x?q=%E6%90%9C"), "tavrin:x?q=搜");
    // Broken escapes stay as written.
    EXPECT_EQ(ProgramUrl("tavrin:%zz%4"), "tavrin:%zz%4");
}

// ResolveUrl joins an href to the page's directory. Dot segments collapse, a leading slash
// restarts at the root, and a fragment-only href keeps the page. Surrounding spaces are trimmed,
// tabs and newlines are dropped, and spaces and non-ASCII are escaped as UTF-8. An empty href
// gives the page itself without a fragment.
TEST(BrowserUrl, LinksResolveAgainstThePage)
{
    const char* base = "file:///data/acc/class/message.htm";
    struct Case {
        const char* href;
        const char* url;
    } cases[] = {
        {"picture.htm", "file:///data/acc/class/picture.htm"},
        {"../../../styles/a.css", "file:///styles/a.css"},
        {"./images/x.gif", "file:///data/acc/class/images/x.gif"},
        {"/abs/p.htm", "file:///abs/p.htm"},
        {"#top", "file:///data/acc/class/message.htm#top"},
        {" tavrin:下一页 ", "tavrin:%E4%B8%8B%E4%B8%80%E9%A1%B5"},
        {"tavrin:a\tb\nc", "tavrin:abc"},
        {"http://x.org/a b", "http://x.org/a%20b"},
        {"sub/p.htm?q=1#f", "file:///data/acc/class/sub/p.htm?q=1#f"},
        {"", "file:///data/acc/class/message.htm"},
    };
    // Hrefs go in as UTF-8, as the engine would hand them, while every expected URL is pure ASCII.
    for (const Case& c : cases)
        EXPECT_EQ(ResolveUrl(base, U(c.href)), c.url) << c.href;
}

// Scheme checks ignore case and look only at the start of the URL. A file: or tavrin: later in an
// http URL makes it neither local nor a program action.
TEST(BrowserUrl, OwnPagesAndActions)
{
    EXPECT_TRUE(IsLocalPage("file:///x.htm"));
    EXPECT_TRUE(IsLocalPage("FILE:///x.htm"));
    EXPECT_FALSE(IsLocalPage("http://x/file:"));
    EXPECT_TRUE(IsProgramAction("Tavrin:投票"));
    EXPECT_FALSE(IsProgramAction("http://evil/tavrin:投票"));
}

// BuildFormBody encodes names and values in the page charset and turns spaces into +. It makes
// every line break CRLF, leaves * - . _ bare and escapes other punctuation, ~ included. A
// character the charset lacks is sent as a decimal character reference.
TEST(FormBody, UrlencodedInThePageCharset)
{
    std::vector<FormEntry> entries = {
        {"name", U("张 三")},       // GBK bytes D5C5 C8FD
        {"text", "a\nb\r\nc\rd"},   // line breaks become CRLF
        {"sym", "a+b&c=d*-._~"},
        {"rare", "\xF0\x9F\x98\x80"}, // not in GBK: a character reference
    };
    FormBody body = BuildFormBody(entries, "application/x-www-form-urlencoded", "GBK");
    EXPECT_EQ(body.contentType, "application/x-www-form-urlencoded");
    // Tracing rare: the character becomes its reference &#128512;, whose &, # and ; then escape to
    // %26, %23 and %3B.
    EXPECT_EQ(body.data, "name=%D5%C5+%C8%FD&text=a%0D%0Ab%0D%0Ac%0D%0Ad&sym=a%2Bb%26c%3Dd*-._%7E&rare=%26%23128512%3B");
    // BuildFormQuery uses the same encoding for a query. With UTF-8 as the charset, the character
    // is escaped as its UTF-8 bytes, not the GBK pair used for name above.
    EXPECT_EQ(BuildFormQuery({{"n", U("张")}}, "UTF-8"), "n=%E5%BC%A0");
}

// Given a fixed boundary, the body must match byte for byte what the engine sends. Text values are
// in the page charset with quotes left raw. File parts carry a filename and a Content-Type, and
// the closing delimiter ends with -- and CRLF.
TEST(FormBody, MultipartAsTheEngineBuildsIt)
{
    // File entries are given as name, unused value, file flag, file name, type and content. The
    // photo content holds a NUL byte, so it is built with an explicit length of 4.
    std::vector<FormEntry> entries = {
        {"title", U("我的\"照片\"")},
        {"photo", "", true, "a.jpg", "image/jpeg", std::string("\xFF\xD8\0\x01", 4)},
        {"empty", "", true, "", "application/octet-stream", ""},
    };
    // The part body is binary and passes through unchanged, NUL included. The empty file part
    // still gets filename="" and its type, with no content between the blank line and the next
    // delimiter.
    FormBody body = BuildFormBody(entries, "multipart/form-data", "GBK", "----WebKitFormBoundaryABCDEFGHIJKLMNOP");
    // The content type names the boundary alone. Each delimiter in the body adds two more dashes
    // in front.
    EXPECT_EQ(body.contentType, "multipart/form-data; boundary=----WebKitFormBoundaryABCDEFGHIJKLMNOP");
    const std::string expected = std::string("------WebKitFormBoundaryABCDEFGHIJKLMNOP\r\n"
                                             "Content-Disposition: form-data; name=\"title\"\r\n\r\n") +
                                 "\xCE\xD2\xB5\xC4\"\xD5\xD5\xC6\xAC\"" +
                                 "\r\n------WebKitFormBoundaryABCDEFGHIJKLMNOP\r\n"
                                 "Content-Disposition: form-data; name=\"photo\"; filename=\"a.jpg\"\r\n"
                                 "Content-Type: image/jpeg\r\n\r\n" +
                                 std::string("\xFF\xD8\0\x01", 4) +
                                 "\r\n------WebKitFormBoundaryABCDEFGHIJKLMNOP\r\n"
                                 "Content-Disposition: form-data; name=\"empty\"; filename=\"\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n"
                                 "\r\n------WebKitFormBoundaryABCDEFGHIJKLMNOP--\r\n";
    EXPECT_EQ(body.data, expected);

    // MakeBoundary gives the 22-character prefix plus 16 more characters, 38 in all. Two calls
    // differing shows the tail varies from call to call.
    std::string boundary = MakeBoundary();
    ASSERT_EQ(boundary.size(), 38u);
    EXPECT_EQ(boundary.substr(0, 22), "----WebKitFormBoundary");
    EXPECT_NE(boundary, MakeBoundary());
}

// RestorePickedFileNames changes only the filename parameter in a part header, replacing the sent
// base name with the picked full path. The part's content, which here repeats the same filename
// text, stays as sent. So does the second part, whose name was not picked.
TEST(FormBody, PickedFilesGetTheirFullPath)
{
    // The boundary is read from the content type, so the delimiter in the body is --XyZ.
    const std::string type = "multipart/form-data; boundary=XyZ";
    const std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"a\"; filename=\"照片.jpg\"\r\n"
                             "Content-Type: image/jpeg\r\n\r\nfilename=\"照片.jpg\"\r\n"
                             "--XyZ\r\nContent-Disposition: form-data; name=\"b\"; filename=\"other.jpg\"\r\n"
                             "Content-Type: image/jpeg\r\n\r\nx\r\n--XyZ--\r\n";
    // Body, path and charset are all GBK here, so the path is written into the header unchanged.
    std::string restored = RestorePickedFileNames(type, body, {"\\home\\u\\相册\\照片.jpg"}, "GBK");
    // The part header gets the path; the file's own bytes stay untouched.
    EXPECT_EQ(restored, "--XyZ\r\nContent-Disposition: form-data; name=\"a\"; filename=\"\\home\\u\\相册\\照片.jpg\"\r\n"
                        "Content-Type: image/jpeg\r\n\r\nfilename=\"照片.jpg\"\r\n"
                        "--XyZ\r\nContent-Disposition: form-data; name=\"b\"; filename=\"other.jpg\"\r\n"
                        "Content-Type: image/jpeg\r\n\r\nx\r\n--XyZ--\r\n");
    // A UTF-8 page's part gets the path in UTF-8.
    std::string utf8Body = "--XyZ\r\nContent-Disposition: form-data; name=\"a\"; filename=\"" +
                           tavrin::GbkToUtf8("照片.jpg") + "\"\r\n\r\n\r\n--XyZ--\r\n";
    // For a UTF-8 form, the GBK path is converted to UTF-8 before it is written. The check only
    // looks for the converted path anywhere in the result.
    EXPECT_NE(RestorePickedFileNames(type, utf8Body, {"\\home\\照片.jpg"}, "UTF-8").find(tavrin::GbkToUtf8("\\home\\照片.jpg")),
              std::string::npos);
    // An ASCII name reads the same in both charsets: its path comes back in
    // the form's.
    const std::string asciiBody = "--XyZ\r\nContent-Disposition: form-data; name=\"a\"; filename=\"a.jpg\"\r\n\r\n\r\n--XyZ--\r\n";
    // The name a.jpg has the same bytes in both charsets, so nothing in the body tells them apart.
    // The charset argument alone decides whether the path comes back as GBK or UTF-8.
    for (const char* charset : {"GBK", "UTF-8"}) {
        std::string path = std::string(charset) == "GBK" ? "\\相册\\a.jpg" : U("\\相册\\a.jpg");
        EXPECT_EQ(RestorePickedFileNames(type, asciiBody, {"\\相册\\a.jpg"}, charset),
                  "--XyZ\r\nContent-Disposition: form-data; name=\"a\"; filename=\"" + path + "\"\r\n\r\n\r\n--XyZ--\r\n")
            << charset;
    }
    // A body that is not multipart comes back unchanged, whatever paths were picked.
    EXPECT_EQ(RestorePickedFileNames("application/x-www-form-urlencoded", "a=1", {"\\x\\a"}, "GBK"), "a=1");
}

// A field name may hold the parameter's own text: only the part header's
// filename parameter names the file, wherever the odd name stands.
TEST(FormBody, PickedFileNameIsTheHeadersOwnParameter)
{
    // With this name the header reads name="x; filename=", so a search for the filename text alone
    // would land inside the name parameter.
    const std::string odd = "x; filename=";
    const FormEntry text = {"t", "v"};
    const FormEntry oddText = {odd, "v"};
    struct Case {
        const char* what;
        std::vector<FormEntry> entries; // names of file entries are their program paths
    } cases[] = {
        {"plain", {text, {"f", "\\相册\\a.jpg", true}, text}},
        {"odd text field before", {oddText, {"f", "\\相册\\a.jpg", true}}},
        {"odd file field", {text, {odd, "\\相册\\a.jpg", true}, text}},
        {"odd file fields around an odd text", {{odd, "\\相册\\a.jpg", true}, oddText, {odd + "\"", "\\b.gif", true}}},
        {"odd text field after", {{"f", "\\相册\\a.jpg", true}, oddText}},
        {"odd name and file name", {{odd, "\\相册\\y; filename=.jpg", true}, oddText}},
    };
    // Each case is built twice with BuildFormBody: once with base names as the engine sends them,
    // and once with full paths. Restoring the first must give exactly the second, in both
    // charsets.
    for (Case& c : cases) {
        for (const char* charset : {"GBK", "UTF-8"}) {
            std::vector<FormEntry> asSent, withPaths;
            std::vector<std::string> picked;
            for (const FormEntry& e : c.entries) {
                if (!e.isFile) {
                    asSent.push_back(e);
                    withPaths.push_back(e);
                    continue;
                }
                std::string path = e.value;
                // This takes the text after the last backslash. rfind returns npos when there is
                // none, and npos + 1 wraps to 0, so a bare name would be kept whole.
                std::string base = path.substr(path.rfind('\\') + 1);
                // The GBK base name and path are converted, since BuildFormBody takes entry text
                // as UTF-8.
                asSent.emplace_back(e.name, "", true, tavrin::GbkToUtf8(base), "image/jpeg", "data");
                withPaths.emplace_back(e.name, "", true, tavrin::GbkToUtf8(path), "image/jpeg", "data");
                // picked keeps the GBK paths in the order the file entries appear.
                picked.push_back(path);
            }
            FormBody sent = BuildFormBody(asSent, "multipart/form-data", charset, "XyZ");
            FormBody full = BuildFormBody(withPaths, "multipart/form-data", charset, "XyZ");
            EXPECT_EQ(RestorePickedFileNames(sent.contentType, sent.data, picked, charset), full.data)
                << c.what << " " << charset;
        }
    }
}

// DetectCharset reads a meta charset or an http-equiv content value, matching names in any case.
// It maps gb2312 to GBK and ignores a declaration inside a comment. With nothing declared it gives
// GBK, and a UTF-8 byte order mark wins over a meta that says gbk.
TEST(HtmlPage, Charset)
{
    struct Case {
        const char* html;
        const char* charset;
    } cases[] = {
        {"<html><head><meta charset=\"utf-8\"></head>", "UTF-8"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", "GBK"},
        {"<META HTTP-EQUIV=content-type CONTENT='text/html; charset=UTF-8'>", "UTF-8"},
        {"<!-- <meta charset=utf-8> --><p>", "GBK"},
        {"<p>no declaration", "GBK"},
        {"\xEF\xBB\xBF<meta charset=gbk><p>", "UTF-8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectCharset(c.html), c.charset) << c.html;
}

// ParseHtml decodes the page in its charset, which here is the GBK default, and returns UTF-8
// fields. Link text drops tags and decodes entities. Nothing inside a script is parsed. Inputs,
// textarea, select and button each become a control of their form, in document order.
TEST(HtmlPage, LinksAndForms)
{
    // The page is GBK; every field comes out UTF-8.
    std::string html = tavrin::Utf8ToGbk("<html><body>")
        + "<a href=\"tavrin:\xB5\xE3\xBB\xF7\">\xB2\xE9 &amp; <b>\xBF\xB4</b></a>"
        + "<a name=x>no href</a><A HREF='p.htm?a=1&amp;b=2'>next</A>"
        + "<script>var s = '<a href=\"bad\">x</a>';</script>"
        + "<form action=\"tavrin:\xCD\xB6\xC6\xB1\" method=POST enctype=\"multipart/form-data\">"
        + "<input name=t value=\"a&quot;b\"><input type=checkbox name=c checked><input type=radio name=r value=1>"
        + "<textarea name=ta>\nline&lt;1&gt;</textarea>"
        + "<select name=s><option>one<option value=2 selected>two</select>"
        + "<input type=file name=f disabled><button name=go>Go</button></form>";
    HtmlPage page = ParseHtml(html);
    // The anchor with only a name, and the anchor inside the script string, are not counted, which
    // leaves two links.
    ASSERT_EQ(page.links.size(), 2u);
    EXPECT_EQ(page.links[0].href, U("tavrin:点击"));
    EXPECT_EQ(page.links[0].text, U("查 & 看"));
    // &amp; in an attribute decodes to &.
    EXPECT_EQ(page.links[1].href, "p.htm?a=1&b=2");
    ASSERT_EQ(page.forms.size(), 1u);
    const HtmlForm& form = page.forms[0];
    EXPECT_EQ(form.action, U("tavrin:投票"));
    // method is lowercased from POST.
    EXPECT_EQ(form.method, "post");
    EXPECT_EQ(form.enctype, "multipart/form-data");
    // The seven controls are the text input, checkbox, radio, textarea, select, file input and
    // button, in that order.
    ASSERT_EQ(form.controls.size(), 7u);
    EXPECT_EQ(form.controls[0].value, "a\"b");
    // A checkbox with no value attribute reports on.
    EXPECT_EQ(form.controls[1].value, "on");
    EXPECT_TRUE(form.controls[1].checked);
    // The newline right after the <textarea> tag is dropped, and the entities are decoded.
    EXPECT_EQ(form.controls[3].value, "line<1>");
    ASSERT_EQ(form.controls[4].options.size(), 2u);
    EXPECT_EQ(form.controls[4].options[0].value, "one");
    // The first option takes its text as its value; the second is marked selected.
    EXPECT_TRUE(form.controls[4].options[1].selected);
    EXPECT_TRUE(form.controls[5].disabled);
    // A button with no type attribute counts as submit.
    EXPECT_EQ(form.controls[6].type, "submit");
}

// The text a selection of the whole page copies, as a browser copies it.
TEST(HtmlPage, ThePagesTextLeavesOutScriptsAndControls)
{
    struct Case {
        const char* html; // GBK
        const char* text; // GBK
    } cases[] = {
        {"<p>  班级\n\t相册 </p>", "班级 相册"},
        {"<a href=\"tavrin:x\">张三</a>&amp;<b>&lt;李四&gt;</b>", "张三&<李四>"},
        {"<title>标题</title><style>p{}</style><script>var s='<p>x</p>';</script>正文", "正文"},
        {"<!-- 注释 -->正文<!doctype x>", "正文"},
        {"<form><input value=\"甲\"><textarea>乙</textarea><select><option>丙<option>丁</select></form>尾", "尾"},
        {"<form><input name=t>", ""},
    };
    // Whitespace runs collapse to one space and are trimmed. Title, style, script, comments,
    // doctype and form controls add nothing, so a page holding only a form gives empty text.
    for (const Case& c : cases)
        EXPECT_EQ(ParseHtml(c.html).text, U(c.text)) << c.html;
}

// On a UTF-8 page each invalid byte or cut-off sequence becomes one EF BF BD. The lone FF, the C3
// ended by (, and the E2 82 ended by the tag each give one. The three-byte surrogate gives three.
TEST(HtmlPage, InvalidBytesOfAUtf8PageBecomeReplacementCharacters)
{
    // Fields are UTF-8 whatever the page holds, as a browser reads it.
    HtmlPage page = ParseHtml("<meta charset=utf-8><a href=\"x\xFF.htm\">a\xC3(b\xE2\x82</a>"
                              "<form><input name=n value=\"\xED\xA0\x80\"></form>");
    ASSERT_EQ(page.links.size(), 1u);
    EXPECT_EQ(page.links[0].href, "x\xEF\xBF\xBD.htm");
    EXPECT_EQ(page.links[0].text, "a\xEF\xBF\xBD(b\xEF\xBF\xBD");
    ASSERT_EQ(page.forms.size(), 1u);
    ASSERT_EQ(page.forms[0].controls.size(), 1u);
    EXPECT_EQ(page.forms[0].controls[0].value, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(FormBody, BodiesNotStartingWithADelimiterAreCopiedThrough)
{
    // A delimiter one byte into the body has no line break before it.
    const std::string body = "x--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.jpg\"\r\n\r\nz\r\n--B--\r\n";
    // The header names a.jpg and a path was picked for it, yet the body comes back unchanged
    // because it does not open with the delimiter.
    EXPECT_EQ(RestorePickedFileNames("multipart/form-data; boundary=B", body, {"\\d\\a.jpg"}, "GBK"), body);
}
