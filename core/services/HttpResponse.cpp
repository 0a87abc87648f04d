/*
 * Reads the response bytes a client received. It finds where the header ends, reads the status
 * code and the values of named header lines, checks Content-Length, detects and decodes a chunked
 * body, and resolves a Location against the current URL. Every function is stateless and works on
 * string_views. HeaderValue, ContentLength and IsChunked all walk header lines through
 * ForEachValue, and name matching folds only ASCII letters.
 */
#include "core/services/HttpResponse.h"

namespace tavrin::http {

namespace {

char Lower(char c)
{
    // Only 'A' to 'Z' are folded, so bytes of multibyte characters never change.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // The length test comes first so that the loop never indexes past text.
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != Lower(prefix[i]))
            return false;
    }
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The bare header name: blanks and one trailing colon removed.
std::string_view BareName(std::string_view name)
{
    // Trimming before and after the colon is cut turns "Set-Cookie: " and "Set-Cookie :" both into
    // "Set-Cookie".
    name = TrimBlanks(name);
    if (!name.empty() && name.back() == ':')
        name.remove_suffix(1);
    return TrimBlanks(name);
}

// Calls visit(value) for every line of the header whose name is name.
template <typename Visit>
void ForEachValue(std::string_view header, std::string_view name, Visit visit)
{
    if (name.empty())
        return;
    size_t lineStart = 0;
    // The test is <= so that an empty header, or a last line without CR LF, is still visited; the
    // break below ends the loop.
    while (lineStart <= header.size()) {
        size_t lineEnd = header.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = header.size();
        std::string_view line = header.substr(lineStart, lineEnd - lineStart);
        // The colon must follow the name directly, so "Content-Lengthy:" does not match
        // "Content-Length". The size test keeps line[name.size()] in range.
        if (line.size() > name.size() && line[name.size()] == ':' && StartsWithNoCase(line, name))
            visit(TrimBlanks(line.substr(name.size() + 1)));
        if (lineEnd == header.size())
            break;
        // Adding 2 skips the CR LF.
        lineStart = lineEnd + 2;
    }
}

bool HasScheme(std::string_view url)
{
    size_t i = 0;
    while (i < url.size()) {
        char c = url[i];
        bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!(alpha || (i > 0 && other)))
            break;
        ++i;
    }
    return i > 0 && i < url.size() && url[i] == ':';
}

} // namespace

size_t FindHeaderEnd(std::string_view bytes, size_t from)
{
    if (from >= bytes.size())
        return kNoHeaderEnd;
    return bytes.find("\r\n\r\n", from);
}

int StatusCode(std::string_view header)
{
    // Without any CR LF the whole header counts as the status line.
    std::string_view line = header.substr(0, header.find("\r\n"));
    size_t blank = line.find(' ');
    // Example "HTTP/1.0 200 OK": the blank is at 8, and characters 9 to 11 read as 200.
    if (blank == std::string_view::npos || line.size() < blank + 4)
        return 0;
    int code = 0;
    for (size_t i = blank + 1; i < blank + 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

std::string HeaderValue(std::string_view header, std::string_view name)
{
    name = BareName(name);
    std::string result;
    bool found = false;
    // The size check combined with the prefix test makes this a whole-name, case-insensitive
    // match.
    if (name.size() == 10 && StartsWithNoCase(name, "set-cookie")) {
        ForEachValue(header, name, [&](std::string_view value) {
            found = true;
            size_t semicolon = value.find(';');
            // With no ';', substr with npos takes the whole value.
            std::string_view piece = value.substr(0, semicolon);
            size_t equals = piece.find('=');
            // Example: "id=deleted; expires=..." adds nothing.
            if (equals != std::string_view::npos && TrimBlanks(piece.substr(equals + 1)) == "deleted")
                return;
            // A line such as "; path=/" yields an empty piece, and that piece is skipped.
            if (TrimBlanks(piece).empty())
                return;
            result.append(piece);
            result += "; ";
        });
    } else {
        ForEachValue(header, name, [&](std::string_view value) {
            found = true;
            result.append(value);
        });
    }
    // "-1" is returned only when there is no such line at all; an empty Content-Length line gives
    // "".
    if (!found && name.size() == 14 && StartsWithNoCase(name, "content-length"))
        return "-1";
    return result;
}

int64_t ContentLength(std::string_view header)
{
    int64_t length = -1;
    bool valid = true;
    ForEachValue(header, "content-length", [&](std::string_view value) {
        // At most 18 digits keeps n below 10^18, inside int64_t.
        if (value.empty() || value.size() > 18) {
            valid = false;
            return;
        }
        int64_t n = 0;
        for (char c : value) {
            if (c < '0' || c > '9') {
                valid = false;
                return;
            }
            n = n * 10 + (c - '0');
        }
        // Repeated lines must agree. Two lines of 5 give 5; lines of 5 and 6 give -1, because
        // valid stays false.
        if (length >= 0 && n != length)
            valid = false;
        length = n;
    });
    return valid ? length : -1;
}

bool IsChunked(std::string_view header)
{
    bool chunked = false;
    ForEachValue(header, "transfer-encoding", [&](std::string_view value) {
        // The last coding applied is the one named last.
        const size_t comma = value.rfind(',');
        const std::string_view last = TrimBlanks(comma == std::string_view::npos ? value : value.substr(comma + 1));
        // Each line replaces the earlier result. "gzip, chunked" counts as chunked, and "chunked,
        // gzip" does not.
        chunked = last.size() == 7 && StartsWithNoCase(last, "chunked");
    });
    return chunked;
}

bool DecodeChunked(std::string_view body, std::string& out)
{
    std::string data;
    size_t at = 0;
    for (;;) {
        const size_t lineEnd = body.find("\r\n", at);
        if (lineEnd == std::string_view::npos)
            return false;
        std::string_view line = body.substr(at, lineEnd - at);
        // A chunk extension after ';' is dropped before the hex digits are read.
        line = TrimBlanks(line.substr(0, line.find(';')));
        // A size line must hold between 1 and 15 hexadecimal digits.
        if (line.empty() || line.size() > 15)
            return false;
        size_t size = 0;
        for (char c : line) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            size = size * 16 + static_cast<size_t>(digit);
        }
        at = lineEnd + 2;
        // The chunk of size 0 ends the body; nothing after its size line is checked.
        if (size == 0)
            break;
        // A chunk's data must be followed by CR LF. Example: "5\r\nhello\r\n0\r\n\r\n" decodes to
        // "hello".
        if (body.size() - at < size + 2 || body.substr(at + size, 2) != "\r\n")
            return false;
        data.append(body.substr(at, size));
        at += size + 2;
    }
    // Trailer lines may follow the last chunk; the body has ended with it.
    out = std::move(data);
    return true;
}

std::string ResolveLocation(std::string_view currentUrl, std::string_view location)
{
    location = TrimBlanks(location);
    if (location.empty())
        return {};
    if (HasScheme(location))
        return std::string(location);
    if (location.substr(0, 2) == "//")
        return "http:" + std::string(location);

    size_t authorityStart = currentUrl.find("://");
    // Without "://" the authority is taken to start at offset 0.
    authorityStart = authorityStart == std::string_view::npos ? 0 : authorityStart + 3;
    size_t pathStart = currentUrl.find_first_of("/?#", authorityStart);
    if (pathStart == std::string_view::npos)
        pathStart = currentUrl.size();
    std::string_view origin = currentUrl.substr(0, pathStart);
    std::string_view path = currentUrl.substr(pathStart);
    // The path drops its query and fragment. When pathStart is at '?' or '#', the path becomes
    // empty and is then set to "/", so it always starts with '/'.
    path = path.substr(0, path.find_first_of("?#"));
    if (path.empty())
        path = "/";

    std::string next(origin);
    if (location.front() == '/') {
        next.append(location);
    } else if (location.front() == '?') {
        next.append(path);
        next.append(location);
    } else {
        next.append(path.substr(0, path.rfind('/') + 1));
        next.append(location);
    }
    return next;
}

} // namespace tavrin::http
