/*
 * Turns a page's bytes into an HtmlPage: its links with their text, its forms with their controls,
 * and its visible text, all UTF-8. The charset comes first, from a byte order mark or a meta
 * element in the first 1024 bytes, else GBK, and the bytes are converted before a single forward
 * scan. ReadTag splits one tag into a lower-case name and decoded attributes, DecodeEntities
 * handles a small set of character references, and CollapseSpace normalizes whitespace. During the
 * scan, pointers into the page's vectors track the open link, form, select and option; each one is
 * cleared before the vector it points into grows.
 */
#include "platform/browser/HtmlPage.h"

#include "platform/base/CodePage.h"
#include "platform/browser/BrowserUrl.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace tavrin::browser {

namespace {

// Lowers ASCII letters only; the cast to unsigned char keeps bytes above 0x7F valid input for
// tolower.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The HTML whitespace set; a vertical tab is not space here.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Encodes one code point; zero, surrogates and values past U+10FFFF become U+FFFD. Example: 0xA9
// gives 0xC0|(0xA9>>6) = 0xC2, then 0x80|(0xA9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, unsigned long cp)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The character references our pages use; others stay as written.
std::string DecodeEntities(std::string_view s)
{
    // Only these seven names are known; any other named reference keeps its '&' and text.
    static const std::pair<const char*, unsigned long> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}, {"copy", 0xA9},
    };
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(';', i + 1);
        // A reference must close with ';' within 12 characters of the '&'. Otherwise only the '&'
        // is copied, and the scan goes on from the next character, so "a & b" stays as written.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += '&';
            continue;
        }
        std::string_view ref = s.substr(i + 1, semi - i - 1);
        bool done = false;
        // Every character after '#' or '#x' must be a digit of that base, so "&#65;" gives 'A' but
        // "&#x;" and "&#6a;" stay literal. "&#0;" parses to zero and becomes U+FFFD.
        if (ref.size() > 1 && ref[0] == '#') {
            bool hex = ref[1] == 'x' || ref[1] == 'X';
            std::string digits(ref.substr(hex ? 2 : 1));
            char* end = nullptr;
            unsigned long cp = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            if (!digits.empty() && end && *end == '\0') {
                AppendUtf8(out, cp);
                done = true;
            }
        } else {
            for (const auto& [name, cp] : named) {
                if (ref == name) {
                    AppendUtf8(out, cp);
                    done = true;
                    break;
                }
            }
        }
        // On success i moves to the ';' and the loop's ++i steps past it.
        if (done)
            i = semi;
        else
            out += '&';
    }
    return out;
}

// Runs of whitespace become one space, and leading and trailing runs are dropped: "  a \n b "
// gives "a b". A space is only written before a following character, so none can trail.
std::string CollapseSpace(std::string_view s)
{
    std::string out;
    bool space = false;
    for (char c : s) {
        if (IsSpace(c)) {
            space = !out.empty();
            continue;
        }
        if (space)
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// An attribute given without '=' has an empty value, and Has still tells it apart from an absent
// one; this is how checked, disabled, multiple and selected are read.
struct Tag {
    std::string name; // lower case
    bool end = false;
    std::vector<std::pair<std::string, std::string>> attributes; // names lower case, values decoded

    const std::string* Find(std::string_view attr) const
    {
        for (const auto& a : attributes)
            if (a.first == attr)
                return &a.second;
        return nullptr;
    }
    std::string Get(std::string_view attr) const
    {
        const std::string* v = Find(attr);
        return v ? *v : std::string();
    }
    bool Has(std::string_view attr) const { return Find(attr) != nullptr; }
};

// Reads a tag starting at text[pos] == '<'; returns the position after it, or
// npos when this '<' does not start a tag.
size_t ReadTag(std::string_view text, size_t pos, Tag& tag)
{
    // The '<' must be followed by an optional '/' and a letter; "< b" or "<3" return npos, and
    // ParseHtml then keeps the '<' as text.
    size_t i = pos + 1;
    tag = Tag{};
    if (i < text.size() && text[i] == '/') {
        tag.end = true;
        ++i;
    }
    if (i >= text.size() || !std::isalpha(static_cast<unsigned char>(text[i])))
        return std::string_view::npos;
    size_t start = i;
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '>' && text[i] != '/')
        ++i;
    tag.name = Lower(text.substr(start, i - start));
    for (;;) {
        // Slashes between attributes are skipped, so "<br/>" and "<input ... />" read like
        // ordinary start tags.
        while (i < text.size() && (IsSpace(text[i]) || text[i] == '/'))
            ++i;
        // A tag with no '>' runs to the end of the text, and the caller resumes there.
        if (i >= text.size())
            return text.size();
        if (text[i] == '>')
            return i + 1;
        size_t nameStart = i;
        while (i < text.size() && !IsSpace(text[i]) && text[i] != '>' && text[i] != '=' &&
               !(text[i] == '/' && i + 1 < text.size() && text[i + 1] == '>'))
            ++i;
        std::string name = Lower(text.substr(nameStart, i - nameStart));
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        std::string value;
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && IsSpace(text[i]))
                ++i;
            // A quoted value runs to the matching quote and may hold '>'; a quote that never
            // closes takes the rest of the text.
            if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                char quote = text[i++];
                size_t close = text.find(quote, i);
                if (close == std::string_view::npos)
                    close = text.size();
                value = DecodeEntities(text.substr(i, close - i));
                i = close < text.size() ? close + 1 : close;
            } else {
                size_t valueStart = i;
                // An unquoted value stops only at space or '>', so a trailing '/' belongs to it:
                // href=a/ gives "a/".
                while (i < text.size() && !IsSpace(text[i]) && text[i] != '>')
                    ++i;
                value = DecodeEntities(text.substr(valueStart, i - valueStart));
            }
        }
        // The first of repeated attribute names is kept; later ones are dropped.
        if (!name.empty() && !tag.Has(name))
            tag.attributes.emplace_back(std::move(name), std::move(value));
    }
}

// The end of an element whose content is raw text (script, style, textarea,
// title): the position of its end tag, or the end of the text.
size_t FindEndTag(std::string_view text, size_t from, std::string_view name)
{
    // Matches "</name" in any case, followed by space, '>', '/' or the end, so "</scripts>" does
    // not end a script. When no end tag is found, the element takes the rest of the text.
    for (size_t i = text.find("</", from); i != std::string_view::npos; i = text.find("</", i + 2)) {
        if (Lower(text.substr(i + 2, name.size())) == name) {
            size_t after = i + 2 + name.size();
            if (after >= text.size() || IsSpace(text[after]) || text[after] == '>' || text[after] == '/')
                return i;
        }
    }
    return text.size();
}

// A page's UTF-8 as a browser reads it: each invalid sequence becomes U+FFFD.
std::string ValidUtf8(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    // Two passes of each conversion, the first to size the buffer and the second to fill it; a
    // failed sizing call yields an empty page text.
    int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
    if (m <= 0)
        return {};
    std::string out(static_cast<size_t>(m), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out.data(), m, nullptr, nullptr);
    return out;
}

std::string Charset(std::string_view label)
{
    // Trims spaces and quotes from both ends and a ';' from the end. Example: "\"UTF-8\";" becomes
    // "utf-8" and maps to "UTF-8"; every other label, known or not, maps to GBK.
    std::string l = Lower(label);
    while (!l.empty() && (IsSpace(l.back()) || l.back() == '"' || l.back() == '\'' || l.back() == ';'))
        l.pop_back();
    while (!l.empty() && (IsSpace(l.front()) || l.front() == '"' || l.front() == '\''))
        l.erase(l.begin());
    if (l == "utf-8" || l == "utf8" || l == "unicode-1-1-utf-8")
        return "UTF-8";
    return "GBK";
}

} // namespace

std::string DetectCharset(std::string_view bytes)
{
    // A byte order mark outranks any declaration.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return "UTF-8";
    // Meta elements within the first 1024 bytes, as browsers pre-scan.
    std::string_view head = bytes.substr(0, 1024);
    // Within one meta tag a charset attribute wins over http-equiv; the first meta that declares
    // one decides.
    Tag tag;
    for (size_t i = head.find('<'); i != std::string_view::npos; i = head.find('<', i + 1)) {
        // A comment is skipped whole, and one that does not close inside the 1024 bytes ends the
        // scan with GBK.
        if (head.substr(i, 4) == "<!--") {
            size_t close = head.find("-->", i + 4);
            if (close == std::string_view::npos)
                break;
            i = close;
            continue;
        }
        size_t next = ReadTag(head, i, tag);
        if (next == std::string_view::npos || tag.end || tag.name != "meta")
            continue;
        if (const std::string* cs = tag.Find("charset"))
            return Charset(*cs);
        // The content is lowered before the search, so "CHARSET=" matches; the label is everything
        // after the '=', trimmed only at its ends by Charset.
        std::string content = Lower(tag.Get("content"));
        size_t at = content.find("charset=");
        if (at != std::string::npos && Lower(tag.Get("http-equiv")) == "content-type")
            return Charset(std::string_view(content).substr(at + 8));
    }
    return "GBK";
}

std::string LocalPageCharset(std::string_view url)
{
    // Without a file path from the url the answer is GBK.
    const std::string path = FilePathOfUrl(url);
    if (path.empty())
        return "GBK";
    // Only the bytes DetectCharset looks at are read; a file that cannot be opened reads nothing,
    // gcount is 0, and the empty head gives GBK.
    std::string head(1024, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return DetectCharset(head);
}

HtmlPage ParseHtml(std::string_view bytes)
{
    HtmlPage page;
    page.charset = DetectCharset(bytes);
    // Tags are found after conversion, so the scan works on UTF-8 in either case.
    std::string text = page.charset == "UTF-8" ? ValidUtf8(bytes) : GbkToUtf8(bytes);
    std::string_view t = text;

    HtmlForm* form = nullptr;
    HtmlControl* select = nullptr;
    HtmlOption* option = nullptr;
    std::string optionText;
    bool optionHasValue = false;
    HtmlLink* link = nullptr;
    std::string linkText;
    std::string pageText;

    // An option with no value attribute takes its collapsed text as value. This runs before
    // anything that could start another option, leave the select or end the page.
    auto endOption = [&] {
        if (option && !optionHasValue)
            option->value = CollapseSpace(DecodeEntities(optionText));
        option = nullptr;
    };
    // Text inside a link goes to the link and to the page text. Text inside a select goes to the
    // page text nowhere: option text goes to the option, and text between options is dropped.
    auto appendText = [&](std::string_view s) {
        if (link)
            linkText += s;
        if (option)
            optionText += s;
        else if (!select)
            pageText += s;
    };

    size_t i = 0;
    Tag tag;
    while (i < t.size()) {
        size_t lt = t.find('<', i);
        if (lt == std::string_view::npos) {
            appendText(t.substr(i));
            break;
        }
        appendText(t.substr(i, lt - i));
        // A comment that never closes ends the parse.
        if (t.substr(lt, 4) == "<!--") {
            size_t close = t.find("-->", lt + 4);
            i = close == std::string_view::npos ? t.size() : close + 3;
            continue;
        }
        // Doctype declarations and processing instructions are skipped to their next '>'.
        if (t.substr(lt, 2) == "<!" || t.substr(lt, 2) == "<?") {
            size_t close = t.find('>', lt);
            i = close == std::string_view::npos ? t.size() : close + 1;
            continue;
        }
        size_t next = ReadTag(t, lt, tag);
        if (next == std::string_view::npos) {
            appendText("<");
            i = lt + 1;
            continue;
        }
        i = next;
        const std::string& name = tag.name;
        // The content of these elements is never scanned for tags and adds nothing to the page
        // text or link text. A textarea outside a form is skipped the same way.
        if (!tag.end && (name == "script" || name == "style" || name == "title" || name == "textarea")) {
            size_t close = FindEndTag(t, i, name);
            if (name == "textarea" && form) {
                endOption();
                select = nullptr;
                HtmlControl c;
                c.tag = "textarea";
                c.type = "textarea";
                c.name = tag.Get("name");
                c.disabled = tag.Has("disabled");
                std::string_view content = t.substr(i, close - i);
                // A line break right after the start tag is not part of the value.
                if (content.substr(0, 2) == "\r\n")
                    content.remove_prefix(2);
                else if (!content.empty() && content[0] == '\n')
                    content.remove_prefix(1);
                c.value = DecodeEntities(content);
                form->controls.push_back(std::move(c));
            }
            // Moves past the end tag's '>'; when there was no end tag, close is the text's size
            // and the parse ends.
            size_t gt = t.find('>', close);
            i = gt == std::string_view::npos ? t.size() : gt + 1;
            continue;
        }
        if (name == "a") {
            // Any a tag, start or end, closes the open link, so links never nest. An a without
            // href only closes one.
            if (link) {
                link->text = CollapseSpace(DecodeEntities(linkText));
                link = nullptr;
            }
            if (!tag.end && tag.Has("href")) {
                page.links.push_back(HtmlLink{tag.Get("href"), {}});
                link = &page.links.back();
                linkText.clear();
            }
        } else if (name == "form") {
            if (tag.end) {
                endOption();
                form = nullptr;
                select = nullptr;
            } else if (!form) {
                HtmlForm f;
                f.action = tag.Get("action");
                // The method is get unless it reads post in any case; an unknown enctype falls
                // back to urlencoded.
                f.method = Lower(tag.Get("method")) == "post" ? "post" : "get";
                std::string enctype = Lower(tag.Get("enctype"));
                f.enctype = enctype == "multipart/form-data" || enctype == "text/plain"
                                ? enctype
                                : "application/x-www-form-urlencoded";
                page.forms.push_back(std::move(f));
                form = &page.forms.back();
            }
        } else if (form && !tag.end && (name == "input" || name == "button")) {
            HtmlControl c;
            c.tag = name;
            c.type = Lower(tag.Get("type"));
            // An input without a type is text. A button without a type, or with one other than
            // reset or button, is submit: type=foo gives submit.
            if (c.type.empty() || (name == "button" && c.type != "reset" && c.type != "button"))
                c.type = name == "button" ? "submit" : "text";
            c.name = tag.Get("name");
            c.value = tag.Get("value");
            c.checked = tag.Has("checked");
            c.disabled = tag.Has("disabled");
            c.multiple = tag.Has("multiple");
            // A check box or radio button without a value attribute submits "on".
            if (c.tag == "input" && (c.type == "checkbox" || c.type == "radio") && !tag.Has("value"))
                c.value = "on";
            // Any input or button ends an open select, so options after it attach to nothing.
            endOption();
            select = nullptr;
            form->controls.push_back(std::move(c));
        } else if (form && name == "select") {
            endOption();
            // A second select start while one is open replaces it as the current one.
            if (tag.end) {
                select = nullptr;
            } else {
                HtmlControl c;
                c.tag = "select";
                c.type = tag.Has("multiple") ? "select-multiple" : "select-one";
                c.name = tag.Get("name");
                c.disabled = tag.Has("disabled");
                c.multiple = tag.Has("multiple");
                form->controls.push_back(std::move(c));
                select = &form->controls.back();
            }
        } else if (select && name == "option") {
            endOption();
            if (!tag.end) {
                // The value here is provisional when the attribute is absent; endOption fills it
                // from the text.
                select->options.push_back(HtmlOption{tag.Get("value"), tag.Has("selected"), tag.Has("disabled")});
                option = &select->options.back();
                optionHasValue = tag.Has("value");
                optionText.clear();
            }
        }
    }
    // Closes an option and a link left open at the end of the text, so an unclosed link still gets
    // its text.
    endOption();
    if (link)
        link->text = CollapseSpace(DecodeEntities(linkText));
    // References are decoded after the text is joined, so "&lt;b&gt;" shows as "<b>" and never
    // starts a tag.
    page.text = CollapseSpace(DecodeEntities(pageText));
    return page;
}

} // namespace tavrin::browser
