/*
 * Text rules of the 5460 photo album: an upload time's full year, the local file name of a photo,
 * the clean-up of a photo's comment rows, the placeholder image paths and the provider host check.
 * The comment clean-up runs two passes over the text. The first pass removes the link tags and,
 * except for authors' links, their text; the second pass removes the end tags left behind.
 */
#include "providers/5460/PhotoText.h"

#include "providers/5460/site.h"
#include "core/services/NumericId.h"
#include "providers/common/PageMarkup.h"
#include "providers/common/ProviderUrl.h"

#include <cctype>
#include <string>
#include <string_view>

namespace tavrin::p5460 {

namespace {

// ASCII only and locale-free, so the bytes of multibyte text never count as digits or letters.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAlnum(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

CString FullUploadTime(const CString& shown)
{
    if (shown.GetLength() < 2 || !IsDigit(shown[0]) || !IsDigit(shown[1]))
        return shown;
    // For example, "05-12-31 10:20" gives 5, which is not above 50, so the result is "2005-12-31
    // 10:20". "98-…" gives "1998-…", and "50" still falls in the 2000s.
    int year = (shown[0] - '0') * 10 + (shown[1] - '0');
    return (year > 50 ? "19" : "20") + shown;
}

CString PhotoFileName(const CString& id, const CString& url)
{
    if (!IsNumericId(id))
        return CString();
    // The last dot of the whole address. With no dot in the file part, the text after it usually
    // holds a '/', which the letter check below rejects, leaving the id alone.
    int dot = url.ReverseFind('.');
    if (dot < 0)
        return id;
    CString extension = url.Mid(dot + 1);
    // For example, id "123" with ".../a.JPG" gives "123.JPG". "x." (empty) or ".jpeg2x" (six
    // characters) gives "123".
    if (extension.IsEmpty() || extension.GetLength() > 5)
        return id;
    for (int i = 0; i < extension.GetLength(); ++i)
        if (!IsAlnum(extension[i]))
            return id;
    return id + "." + extension;
}

const char kPhotoIdPattern[] = "<input type=\"hidden\" name=\"picid\" value=\"([0-9]*)\">";
const char kCommentTablePattern[] =
    "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">(.*?)</table>";
// Groups: the author's numeric user id, the link text (the name), then the next cell's content.
const char kCommentFieldPattern[] =
    "<a href=\"\\./listuser\\.jsp\\?userid=([0-9]*)\"[^>]*>(.*?)</a>.*?<td[^>]*>(.*?)</td>";

namespace {

// A link's start: "<a" and a blank or the tag's end.
size_t FindLinkStart(const std::string& text, size_t from)
{
    // Only "<a" followed by '>', a space or a tab counts, so tags such as "<abbr" are passed over.
    // The bounds check keeps text[at + 2] inside the string.
    for (size_t at = text.find('<', from); at != std::string::npos; at = text.find('<', at + 1)) {
        if (at + 2 < text.size() && (text[at + 1] == 'a' || text[at + 1] == 'A') &&
            (text[at + 2] == '>' || text[at + 2] == ' ' || text[at + 2] == '\t'))
            return at;
    }
    return std::string::npos;
}

size_t FindLinkEnd(const std::string& text, size_t from)
{
    // Returns the position of '<' in "</a>" (either letter case). Callers skip the four characters
    // of the tag.
    for (size_t at = text.find("</", from); at != std::string::npos; at = text.find("</", at + 2)) {
        if (at + 3 < text.size() && (text[at + 2] == 'a' || text[at + 2] == 'A') && text[at + 3] == '>')
            return at;
    }
    return std::string::npos;
}

// The author's name links to the member's page.
bool IsAuthorLink(std::string_view attributes)
{
    std::string href;
    // The attributes that follow "<a". Without an href the link is not an author's. The href is
    // lowercased so that "ListUser.JSP?UserID=" also matches.
    if (!tavrin::TagAttribute(attributes, "href", href))
        return false;
    for (char& c : href)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return href.find("listuser.jsp?userid=") != std::string::npos;
}

} // namespace

void CleanPhotoComment(CString& comment)
{
    comment.Remove('\r');
    comment.Remove('\n');
    // The authors' links keep their text, the names; every other link of
    // the site's rows (the delete links, dead here) goes with its text.
    const std::string text = comment.Str();
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t open = FindLinkStart(text, at);
        // With no further link, or a link whose tag never closes with '>', the rest of the text is
        // copied as it is.
        const size_t tagEnd = open == std::string::npos ? open : text.find('>', open);
        if (tagEnd == std::string::npos) {
            out.append(text, at, std::string::npos);
            break;
        }
        out.append(text, at, open - at);
        // A link ends at its end tag; one that meets the next link first
        // has none and loses only its tag.
        const size_t close = FindLinkEnd(text, tagEnd + 1);
        // When no link follows, FindLinkStart gives npos, so any end tag that was found counts.
        const bool ended = close != std::string::npos && close < FindLinkStart(text, tagEnd + 1);
        // Unended links and authors' links lose only their opening tag, keeping their text. An
        // author's end tag is removed by the second pass.
        if (!ended || IsAuthorLink(std::string_view(text).substr(open + 2, tagEnd - open - 2))) {
            at = tagEnd + 1;
            continue;
        }
        // Any other link goes whole: its tag, its text and its "</a>".
        at = close + 4;
    }
    // The end tags left: those of the authors' links and stray ones.
    std::string cleaned;
    at = 0;
    // For example, `<a href="./listuser.jsp?userid=7">name</a> hi <a href="del.jsp">x</a>` becomes
    // "name</a> hi " after the first pass and "name hi " after this one.
    for (size_t close = FindLinkEnd(out, 0); close != std::string::npos; close = FindLinkEnd(out, at)) {
        cleaned.append(out, at, close - at);
        at = close + 4;
    }
    cleaned.append(out, at, std::string::npos);
    comment = CString(std::move(cleaned));
}

CString PhotoCommentTable(const CString& comment)
{
    // An empty comment stays empty rather than becoming an empty table.
    return comment.IsEmpty() ? comment : "<table>" + comment + "</table>";
}

CString DetailPlaceholder(const CString& status)
{
    return "../../../../styles/5460/default/images/" + status + ".png";
}

CString ThumbnailPlaceholder(const CString& status)
{
    // The "s_" prefix matches the one RenderThumbnails puts before a downloaded photo's file name.
    return "../../../../styles/5460/default/images/s_" + status + ".png";
}

} // namespace tavrin::p5460

namespace tavrin::p5460 {

bool IsProviderUrl(const CString& url)
{
    // The two web hosts, the upload host and the image host from site.h.
    return tavrin::IsProviderUrl(url, {kWebHost1, kWebHost2, kUploadHost, kImageHost});
}

} // namespace tavrin::p5460
