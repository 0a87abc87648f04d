/*
 * Tests the 5460 photo upload helpers by feeding browser-style multipart bodies to ParseUploadForm
 * and checking the boundary, title, file name and head it pulls out. They then check that
 * BuildUploadRequest puts the file bytes and a fixed Submit part after that head. The remaining
 * tests pin the text helpers: which redirect counts as an accepted upload, how two-digit years are
 * widened, how local photo file names are made, which URLs count as the provider's own, and which
 * links CleanPhotoComment strips from a comment.
 */
#include "providers/5460/PhotoText.h"
#include "providers/5460/PhotoUpload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin::p5460 {
namespace {

// One plain form part, written by Form as a boundary line, a Content-Disposition line, a blank
// line, the value and a closing CRLF.
struct Field {
    std::string name;
    std::string value;
};

// A form as the browser posts it: the fields, then the file part's header
// lines and whatever follows them.
std::string Form(const std::string& boundary, const std::vector<Field>& fields, const std::string& fileHeader,
                 const std::string& tail)
{
    // The boundary is used exactly as passed, with no "--" added, so callers include the dashes;
    // Form("--x", {{"title","t"}}, "", "") gives "--x\r\n...name=\"title\"\r\n\r\nt\r\n--x\r\n".
    std::string body;
    for (const Field& f : fields)
        body += boundary + "\r\nContent-Disposition: form-data; name=\"" + f.name + "\"\r\n\r\n" + f.value + "\r\n";
    // The file part gets no blank line of its own; fileHeader must end with one if the headers are
    // to be complete.
    body += boundary + "\r\n" + fileHeader + tail;
    return body;
}

// Ends with the CRLF CRLF that closes the file part's headers; the path holds non-ASCII characters
// and slashes, which the parser must return unchanged.
const std::string kFileHeader =
    "Content-Disposition: form-data; name=\"picture\"; filename=\"/home/li/照片/毕业.jpg\"\r\n"
    "Content-Type: image/jpeg\r\n\r\n";

TEST(PhotoUploadForm, TitleEndsAtTheBodysOwnBoundaryWhateverItsDashes)
{
    // The dash counts differ, so the parser has to take the boundary from the body's first line.
    for (const char* boundary : {"------WebKitFormBoundaryu7Ab",
                                       "-----------------------------7d61f3a2e0c", "--x"}) {
        SCOPED_TRACE(boundary);
        // The title holds a CRLF, so it may end only at the CRLF that comes before a boundary
        // line; because nothing follows the file headers, the head must equal the whole body.
        std::string body = Form(boundary,
                                {{"classList", "301"}, {"title", "毕业照\r\n第二行"}, {"description", "说明"}, {"pdid", "42"}},
                                kFileHeader, "");
        UploadForm form;
        ASSERT_EQ(ParseUploadForm(body, form), UploadFormError::None);
        EXPECT_EQ(form.boundary, boundary);
        EXPECT_EQ(form.title, "毕业照\r\n第二行");
        EXPECT_EQ(form.fileName, "/home/li/照片/毕业.jpg");
        EXPECT_EQ(form.head, body);
    }
}

TEST(PhotoUploadForm, HeadEndsAfterTheFilePartsHeaderLines)
{
    // File bytes the browser included (a NUL among them) are cut off, so
    // that nothing is sent twice.
    const std::string boundary = "------WebKitFormBoundaryQ";
    std::string head = Form(boundary, {{"title", "t"}}, kFileHeader, "");
    // The length constructor keeps the NUL; the bytes also look like a blank line and a filename
    // parameter, which must neither end the head again nor replace the real file name.
    std::string bytes("\xFF\xD8\x00\x10JFIF\r\n\r\nfilename=\"x\"", 23);
    UploadForm form;
    ASSERT_EQ(ParseUploadForm(head + bytes + "\r\n" + boundary + "--\r\n", form), UploadFormError::None);
    EXPECT_EQ(form.head, head);
    EXPECT_EQ(form.fileName, "/home/li/照片/毕业.jpg");
}

// NoTitle wins whenever no title part comes before the file part, and the title then stays empty.
// NoFile means the title was read (and is kept in form.title) but the file part is missing, has an
// empty file name, or its headers never reach a blank line.
TEST(PhotoUploadForm, Refusals)
{
    const std::string b = "------B";
    struct Case {
        const char* name;
        std::string body;
        UploadFormError error;
        std::string title;
    };
    const Case cases[] = {
        {"empty", "", UploadFormError::NoTitle, ""},
        {"no boundary line", "Content-Disposition: form-data; name=\"title\"\r\n\r\nt\r\n", UploadFormError::NoTitle, ""},
        {"first line is no boundary", "abc\r\n" + Form(b, {{"title", "t"}}, kFileHeader, ""), UploadFormError::NoTitle, ""},
        {"no title part", Form(b, {{"description", "d"}}, kFileHeader, ""), UploadFormError::NoTitle, ""},
        {"title only after the file", Form(b, {}, kFileHeader, "x\r\n" + Form(b, {{"title", "t"}}, "", "")),
         UploadFormError::NoTitle, ""},
        {"title never ends", b + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nt", UploadFormError::NoTitle,
         ""},
        {"no file part", Form(b, {{"title", "t"}}, "", "") + "--\r\n", UploadFormError::NoFile, "t"},
        {"empty file name",
         Form(b, {{"title", "t"}}, "Content-Disposition: form-data; name=\"picture\"; filename=\"\"\r\n\r\n", ""),
         UploadFormError::NoFile, "t"},
        {"file headers never end",
         Form(b, {{"title", "t"}}, "Content-Disposition: form-data; name=\"picture\"; filename=\"/a.jpg\"\r\n", ""),
         UploadFormError::NoFile, "t"},
        {"a title naming a file is no file part", Form(b, {{"title", "filename=\"/etc/passwd\""}}, "", "") + "--\r\n",
         UploadFormError::NoFile, "filename=\"/etc/passwd\""},
    };
    // A fresh UploadForm for each case, so the title check sees only this parse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UploadForm form;
        EXPECT_EQ(ParseUploadForm(c.body, form), c.error);
        EXPECT_EQ(form.title, c.title);
    }
}

// Header and parameter names match in any letter case, Content-Type may come before the
// disposition, filename may come before name, and the semicolon inside the quoted file name does
// not split it.
TEST(PhotoUploadForm, DispositionInAnyCaseAndOrder)
{
    std::string body = "--b\r\ncontent-disposition: form-data; NAME=\"title\"\r\n\r\nt\r\n"
                       "--b\r\nContent-Type: image/gif\r\nCONTENT-DISPOSITION: form-data; filename=\"C:\\a;b.gif\"; "
                       "name=\"picture\"\r\n\r\n";
    UploadForm form;
    ASSERT_EQ(ParseUploadForm(body, form), UploadFormError::None);
    EXPECT_EQ(form.title, "t");
    EXPECT_EQ(form.fileName, "C:\\a;b.gif");
}

TEST(PhotoUploadForm, RequestBytes)
{
    UploadForm form;
    form.boundary = "------B";
    form.head = "HEAD\r\n\r\n";
    std::string file("J\0PG", 4);
    // Head (8 bytes) plus the 4 file bytes makes the first 12. After them come a CRLF, the
    // boundary, the fixed Submit field, and the boundary with "--" that closes the body.
    EXPECT_EQ(BuildUploadRequest(form, file), std::string("HEAD\r\n\r\nJ\0PG", 12) +
                                                   "\r\n------B\r\nContent-Disposition: form-data; name=\"Submit\"\r\n\r\n"
                                                   "确定上传\r\n------B--\r\n");
}

TEST(PhotoUploadForm, AcceptedLocations)
{
    struct Case {
        const char* location;
        bool accepted;
    };
    // Only a www or cnc host with the update.jsp?op=1&pdid= path is accepted, with any or no id.
    // The login page, another 5460 host and a URL that merely carries the accepted one in its
    // query are refused.
    const Case cases[] = {
        {"http://www.5460.net/gy5460/jsp/update.jsp?op=1&pdid=42", true},
        {"http://cnc.5460.net/gy5460/jsp/update.jsp?op=1&pdid=42", true},
        {"http://www.5460.net/gy5460/jsp/update.jsp?op=1&pdid=", true},
        {"", false},
        {"http://www.5460.net/gy5460/jsp/login/login.jsp", false},
        {"http://upload.5460.net/gy5460/jsp/update.jsp?op=1&pdid=42", false},
        {"http://evil.example/?u=http://www.5460.net/gy5460/jsp/update.jsp?op=1&pdid=42", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUploadAccepted(c.location), c.accepted) << c.location;
}

TEST(PhotoText, UploadTimeCentury)
{
    // Years 00 to 50 become 20xx and 51 to 99 become 19xx. Text not shaped like "yy-mm-dd hh:mm",
    // including the empty string, comes back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"05-12-31 10:20", "2005-12-31 10:20"}, {"98-01-02 08:00", "1998-01-02 08:00"},
        {"50-01-01 00:00", "2050-01-01 00:00"}, {"51-01-01 00:00", "1951-01-01 00:00"},
        {"00-02-29 12:00", "2000-02-29 12:00"}, {"", ""}, {"5-1-1", "5-1-1"}, {"昨天", "昨天"},
    };
    for (const auto& [shown, stored] : cases)
        EXPECT_EQ(FullUploadTime(shown), CString(stored)) << shown;
}

TEST(PhotoText, FileNames)
{
    struct Case {
        const char* id;
        const char* url;
        const char* name;
    };
    // The name is the id plus the extension of the URL's last segment, with its letter case kept.
    // No extension, a query, a trailing dot, an extension with other characters, or a dot only in
    // an earlier segment leaves the id alone. An empty id or one holding a path gives an empty
    // name.
    const Case cases[] = {
        {"456", "http://image.5460.net/photo/123.jpg", "456.jpg"},
        {"456", "http://image.5460.net/photo/123.JPEG", "456.JPEG"},
        {"456", "http://image.5460.net/photo/a.b/123.gif", "456.gif"},
        {"7", "http://image.5460.net/photo/123", "7"},
        {"7", "http://image.5460.net/photo/123.jpg?x=1", "7"},
        {"7", "http://image.5460.net/photo/123.jpeg2x", "7"},
        {"7", "http://image.5460.net/x/..\\..\\evil", "7"},
        {"7", "http://image.5460.net/x/a.", "7"},
        {"7", "http://image.5460.net/x/a.j/p", "7"},
        {"", "http://image.5460.net/photo/123.jpg", ""},
        {"../1", "http://image.5460.net/photo/123.jpg", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoFileName(c.id, c.url), CString(c.name)) << c.id << " " << c.url;
}

TEST(PhotoText, ProviderUrls)
{
    struct Case {
        const char* url;
        bool provider;
    };
    // Only plain http, in any case, to a 5460.net host counts. One trailing dot and ports 80 or
    // 8080 pass. Any @ user part, a backslash, a double colon, an out-of-range port, two dots, a
    // leading dot, https and a URL without a scheme are refused.
    const Case cases[] = {
        {"http://image.5460.net/photo/1.jpg", true},
        {"HTTP://WWW.5460.NET/x", true},
        {"http://cnc.5460.net:80/x", true},
        {"http://upload.5460.net", true},
        {"http://evil.example/5460.net", false},
        {"http://www.5460.net.evil.example/x", false},
        {"http://www.5460.net@evil.example/x", false},
        {"http://www.5460.net:80@evil.example/x", false},
        // Read by the HTTP client as user information before "evil.example",
        // or as a host with a colon.
        {"http://www.5460.net\\@evil.example/x", false},
        {"http://www.5460.net\\x@evil.example/x", false},
        {"http://WWW.5460.NET::80/x", false},
        {"http://www.5460.net:99999/x", false},
        {"http://image.5460.net./photo/1.jpg", true},
        {"http://Image.5460.Net.:8080/photo/1.jpg", true},
        {"http://image.5460.net../photo/1.jpg", false},
        {"http://.image.5460.net/photo/1.jpg", false},
        {"http://image.5460.net.:80@evil.example/x", false},
        {"http://evil.example./image.5460.net/x", false},
        {"https://www.5460.net/x", false},
        {"//www.5460.net/x", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsProviderUrl(c.url), c.provider) << c.url;
}

// The authors' names stay, the site's delete links go with their text;
// odd links before, between and after the normal ones.
TEST(PhotoComment, AuthorsStayDeleteLinksGo)
{
    // The author link is relative and points at listuser.jsp; the delete link below uses
    // upper-case tag letters.
    const std::string author = "<a href=\"./listuser.jsp?userid=5\" target=_blank>李娜</a>";
    const std::string erase = "<A HREF=\"picturePL.jsp?picid=7&delPL=1\">[删除]</A>";
    struct Case {
        const char* name;
        std::string comment;
        std::string cleaned;
    } cases[] = {
        {"a row", "<tr><td>" + author + " 2007-05-19 10:02 " + erase + "</td></tr>",
         "<tr><td>李娜 2007-05-19 10:02 </td></tr>"},
        {"line breaks", author + "\r\n" + erase + "\n好", "李娜好"},
        {"two rows", author + erase + "|" + author + erase, "李娜|李娜"},
        {"a link without its end before", "<a href=\"x.jsp\">半" + author + erase, "半李娜"},
        {"a stray end between", author + "</a>" + erase + author, "李娜李娜"},
        {"an unended tag after", author + erase + "<a href=\"", "李娜<a href=\""},
        {"a name link in other letters", "<A Href='LISTUSER.JSP?USERID=9'>王五</A>[删除]", "王五[删除]"},
        {"a tag beginning with a", "<abbr>x</abbr>" + author, "<abbr>x</abbr>李娜"},
        {"a link to another page", "<a href=\"http://x.example/listuser.jsp\">外</a>" + author, "李娜"},
    };
    // CleanPhotoComment edits in place. Author links are unwrapped and keep their text; delete
    // links and links to other pages go with their text. Line breaks and stray or unclosed link
    // tags are dropped. A dangling tag at the very end and tags such as abbr stay.
    for (const Case& c : cases) {
        CString comment = c.comment.c_str();
        CleanPhotoComment(comment);
        EXPECT_EQ(comment.Str(), c.cleaned) << c.name;
    }
}

} // namespace
} // namespace tavrin::p5460
