/*
 * Builds form bodies in the three enctypes with text in the form's charset. BuildFormBody picks
 * the encoding, and BuildFormQuery also serves GET queries. RestorePickedFileNames edits an
 * already-built multipart body, putting the full picked path in place of each file part's base
 * name. Every text field passes through EncodedField, which turns each line break into CRLF and
 * then encodes the text in the charset. The only state is a per-thread random generator that
 * MakeBoundary uses.
 */
#include "platform/browser/FormBody.h"

#include "platform/base/CodePage.h"

#include <cctype>
#include <cstdio>
#include <random>

namespace tavrin::browser {

namespace {

// Text in the form's charset; characters the charset lacks become numeric
// character references, as engines send them.
std::string EncodeText(std::string_view utf8, std::string_view charset)
{
    // Any charset other than exactly "UTF-8" is encoded as GBK.
    if (charset == "UTF-8")
        return std::string(utf8);
    std::wstring wide;
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // Input that fails to convert leaves the text empty, so the result is empty.
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    std::string out;
    for (wchar_t ch : wide) {
        std::string one = WideToGbk(std::wstring_view(&ch, 1));
        // A code unit that comes back as "?" without being '?' itself has no GBK form and is sent
        // as a decimal reference: a unit of value 1234 becomes "&#1234;".
        if (one == "?" && ch != L'?') {
            char ref[24];
            std::snprintf(ref, sizeof ref, "&#%u;", static_cast<unsigned>(ch));
            out += ref;
        } else {
            out += one;
        }
    }
    return out;
}

std::string NormaliseLineBreaks(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += "\r\n";
            // A CRLF pair gives one CRLF, not two. Example: "a\rb\nc\r\n" gives "a\r\nb\r\nc\r\n".
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else if (s[i] == '\n') {
            out += "\r\n";
        } else {
            out += s[i];
        }
    }
    return out;
}

void AppendFormEncoded(std::string& out, std::string_view bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Alphanumerics and "-._*" stay, a space becomes '+', and every other byte becomes
        // uppercase %XX. Example: "a b&" gives "a+b%26".
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '*') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
}

// Quoted strings in part headers: quotes and line breaks are escaped.
void AppendQuoted(std::string& out, std::string_view bytes)
{
    for (char c : bytes) {
        // Only the three characters that could end the quoted string or the header line are
        // escaped; every other byte, GBK included, is copied.
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
}

std::string EncodedField(std::string_view utf8, std::string_view charset)
{
    return EncodeText(NormaliseLineBreaks(utf8), charset);
}

// The last component of a program path; a '\' inside a GBK character is a
// trail byte, not a separator.
std::string BaseName(std::string_view path)
{
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        // A GBK lead byte (0x81 to 0xFE) skips its trail byte, so a trail byte of 0x5C is never
        // taken as '\'. Example: "C:\dir\a.txt" gives "a.txt"; a path that ends in a separator
        // gives "".
        if (c >= 0x81 && c <= 0xFE && i + 1 < path.size())
            ++i;
        else if (c == '\\' || c == '/')
            start = i + 1;
    }
    return std::string(path.substr(start));
}

// Where the quoted value of a part's own filename parameter starts in its
// header, or npos. The field name before it is a quoted string that may hold
// the parameter's text; the engine escapes quotes and line breaks in both.
size_t FileNameParameter(std::string_view header)
{
    static constexpr std::string_view disposition = "content-disposition:";
    static constexpr std::string_view parameter = "; filename=\"";
    // Header lines are split at CRLF and matched case-insensitively; only the first
    // Content-Disposition line is examined.
    for (size_t line = 0; line < header.size();) {
        size_t end = header.find("\r\n", line);
        if (end == std::string_view::npos)
            end = header.size();
        std::string_view text = header.substr(line, end - line);
        bool isDisposition = text.size() >= disposition.size();
        for (size_t i = 0; isDisposition && i < disposition.size(); ++i)
            isDisposition = std::tolower(static_cast<unsigned char>(text[i])) == disposition[i];
        if (isDisposition) {
            bool quoted = false;
            for (size_t i = disposition.size(); i < text.size(); ++i) {
                if (!quoted && text.substr(i, parameter.size()) == parameter)
                    return line + i + parameter.size();
                // A match is counted only outside quotes, so parameter-like text inside name="..."
                // is skipped. The offset returned is relative to the header and points just after
                // the opening quote of the value.
                if (text[i] == '"')
                    quoted = !quoted;
            }
            return std::string_view::npos;
        }
        line = end + 2;
    }
    return std::string_view::npos;
}

} // namespace

std::string MakeBoundary()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789AB";
    static thread_local std::mt19937 random{std::random_device{}()};
    std::string boundary = "----WebKitFormBoundary";
    for (int i = 0; i < 16; ++i)
        boundary += alphabet[random() & 63];
    return boundary;
}

std::string FileTypeForName(std::string_view name)
{
    static const std::pair<const char*, const char*> types[] = {
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"jpe", "image/jpeg"}, {"gif", "image/gif"},
        {"png", "image/png"},  {"bmp", "image/bmp"},   {"txt", "text/plain"}, {"htm", "text/html"},
        {"html", "text/html"}, {"xml", "application/xml"}, {"zip", "application/zip"},
    };
    size_t dot = name.rfind('.');
    // The dot must come after the last separator, so "dir.x\file" has no extension. Matching
    // ignores case: "Photo.JPG" gives image/jpeg, and "a.tar" or "noext" gives
    // application/octet-stream.
    if (dot != std::string_view::npos && name.find_first_of("\\/", dot) == std::string_view::npos) {
        std::string ext(name.substr(dot + 1));
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const auto& [e, type] : types)
            if (ext == e)
                return type;
    }
    return "application/octet-stream";
}

std::string BuildFormQuery(const std::vector<FormEntry>& entries, std::string_view charset)
{
    std::string out;
    // No entries give an empty query. Example: UTF-8 entries (q, "a b") and (r, "1") give
    // "q=a+b&r=1".
    for (const FormEntry& e : entries) {
        if (!out.empty())
            out += '&';
        AppendFormEncoded(out, EncodedField(e.name, charset));
        out += '=';
        // A file control in a urlencoded form sends its file's name only.
        AppendFormEncoded(out, EncodedField(e.isFile ? e.fileName : e.value, charset));
    }
    return out;
}

FormBody BuildFormBody(const std::vector<FormEntry>& entries, std::string_view enctype, std::string_view charset,
                       std::string boundary)
{
    FormBody body;
    if (enctype == "multipart/form-data") {
        if (boundary.empty())
            boundary = MakeBoundary();
        body.contentType = "multipart/form-data; boundary=" + boundary;
        std::string& out = body.data;
        for (const FormEntry& e : entries) {
            // With boundary B and one entry (a, "1"), the body is "--B\r\nContent-Disposition:
            // form-data; name=\"a\"\r\n\r\n1\r\n--B--\r\n".
            out += "--" + boundary + "\r\n";
            out += "Content-Disposition: form-data; name=\"";
            AppendQuoted(out, EncodedField(e.name, charset));
            out += '"';
            if (e.isFile) {
                out += "; filename=\"";
                // The file name goes through EncodeText only, without line-break normalising; the
                // escaping here still keeps it inside its quotes.
                AppendQuoted(out, EncodeText(e.fileName, charset));
                out += "\"\r\nContent-Type: ";
                out += e.fileType.empty() ? "application/octet-stream" : e.fileType;
            }
            out += "\r\n\r\n";
            // File bytes are sent raw; a text value is encoded like its name.
            out += e.isFile ? e.fileData : EncodedField(e.value, charset);
            out += "\r\n";
        }
        out += "--" + boundary + "--\r\n";
    } else if (enctype == "text/plain") {
        body.contentType = "text/plain";
        // Text/plain entries are written unescaped as name=value lines that each end in CRLF.
        for (const FormEntry& e : entries)
            body.data += EncodedField(e.name, charset) + "=" +
                         EncodedField(e.isFile ? e.fileName : e.value, charset) + "\r\n";
    } else {
        // Every other enctype, an empty one included, is sent urlencoded.
        body.contentType = "application/x-www-form-urlencoded";
        body.data = BuildFormQuery(entries, charset);
    }
    return body;
}

std::string QuotedInHeader(std::string_view bytes)
{
    std::string out;
    AppendQuoted(out, bytes);
    return out;
}

std::string RestorePickedFileNames(std::string_view contentType, std::string_view body,
                                   const std::vector<std::string>& pickedPaths, std::string_view charset)
{
    size_t at = contentType.find("boundary=");
    // 19 is the length of "multipart/form-data". A body with no picks, no boundary or another type
    // is returned unchanged.
    if (pickedPaths.empty() || at == std::string_view::npos ||
        contentType.substr(0, 19) != "multipart/form-data")
        return std::string(body);
    // The boundary is the rest of the header after "boundary=", with surrounding quotes removed.
    std::string boundary(contentType.substr(at + 9));
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    const std::string delimiter = "--" + boundary + "\r\n";

    // The quoted forms of each picked file's base name and path in the form's
    // charset. Only that one: an ASCII name reads the same in both, and its
    // path must come back in the charset of the rest of the body.
    const bool utf8 = charset == "UTF-8";
    struct Pick {
        std::string quotedName;
        std::string quotedPath;
    };
    std::vector<Pick> picks;
    // The paths are walked in reverse, so when two picked paths share a base name, each matching
    // part gets the one picked last.
    for (auto it = pickedPaths.rbegin(); it != pickedPaths.rend(); ++it) {
        Pick p;
        std::string name = BaseName(*it);
        AppendQuoted(p.quotedName, utf8 ? GbkToUtf8(name) : name);
        AppendQuoted(p.quotedPath, utf8 ? GbkToUtf8(*it) : *it);
        picks.push_back(std::move(p));
    }

    std::string out;
    size_t copied = 0;
    size_t pos = 0;
    while ((pos = body.find(delimiter, pos)) != std::string_view::npos) {
        // A delimiter starts the body or a line.
        if (pos != 0 && (pos < 2 || body.substr(pos - 2, 2) != "\r\n")) {
            pos += delimiter.size();
            continue;
        }
        size_t headerStart = pos + delimiter.size();
        size_t headerEnd = body.find("\r\n\r\n", headerStart);
        // A part whose header has no blank line after it ends the scan; the body from the last
        // replacement on is copied unchanged.
        if (headerEnd == std::string_view::npos)
            break;
        std::string_view header = body.substr(headerStart, headerEnd - headerStart);
        size_t nameAt = FileNameParameter(header);
        if (nameAt != std::string_view::npos) {
            size_t valueStart = headerStart + nameAt;
            size_t valueEnd = body.find('"', valueStart);
            if (valueEnd != std::string_view::npos && valueEnd <= headerEnd) {
                std::string_view value = body.substr(valueStart, valueEnd - valueStart);
                for (const Pick& p : picks) {
                    // An empty filename, as sent when no file was picked, is never replaced.
                    if (!value.empty() && value == p.quotedName) {
                        out.append(body.substr(copied, valueStart - copied));
                        out += p.quotedPath;
                        copied = valueEnd;
                        break;
                    }
                }
            }
        }
        // The search goes on after this header, so each part is visited once.
        pos = headerEnd;
    }
    out.append(body.substr(copied));
    return out;
}

} // namespace tavrin::browser
