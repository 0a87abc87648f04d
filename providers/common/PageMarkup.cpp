/*
 * Reads an HTML answer as a stream of tokens, each a text run or a start or end tag with its
 * lowercased name and attribute text. From these it tells whether the answer is a page, finds its
 * head's title, and walks its start tags. MarkupReader keeps only a position in the caller's text,
 * so every view it hands out lives only as long as the page's CString. After a start tag of a
 * raw-text element the caller must call RawText, or script or style content would be read as
 * markup.
 */
#include "providers/common/PageMarkup.h"

#include <string>
#include <string_view>

namespace tavrin {

namespace {

constexpr size_t npos = std::string_view::npos;

bool IsBlank(char c)
{
    // NUL counts as blank, so stray NULs between tags are passed over like spaces.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// word must already be lower case, since only the text is folded; a word running past the end is a
// miss, not an overrun.
bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word)
{
    if (at + word.size() > text.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(text[at + i]) != word[i])
            return false;
    return true;
}

// Elements whose content is text up to their own end tag, never markup.
bool IsRawText(std::string_view name)
{
    return name == "script" || name == "style" || name == "textarea" || name == "title" || name == "xmp";
}

// Elements that may stand in a head; any other starts the body.
bool BelongsToHead(std::string_view name)
{
    return name == "html" || name == "head" || name == "meta" || name == "link" || name == "base" ||
           name == "basefont" || name == "bgsound" || name == "noscript" || name == "script" || name == "style";
}

struct Token {
    enum Kind { End, Text, StartTag, EndTag } kind = End;
    std::string name; // lower case
    std::string_view attributes;
};

class MarkupReader {
public:
    explicit MarkupReader(std::string_view text) : m_text(text)
    {
        // A UTF-8 byte-order mark is skipped, so a page that begins with one still begins with a
        // tag.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF")
            m_pos = 3;
    }

    // The next text run or tag; comments and declarations are passed over,
    // and so are blanks between tags.
    Token Next()
    {
        const size_t n = m_text.size();
        while (m_pos < n) {
            const char c = m_text[m_pos];
            if (IsBlank(c)) {
                ++m_pos;
                continue;
            }
            if (c != '<')
                return TextUpTo(m_pos);
            // A comment runs to the next "-->"; one never closed swallows the rest of the text.
            if (m_text.compare(m_pos, 4, "<!--") == 0) {
                const size_t end = m_text.find("-->", m_pos + 4);
                m_pos = end == npos ? n : end + 3;
                continue;
            }
            const char next = m_pos + 1 < n ? m_text[m_pos + 1] : '\0';
            if (next == '!' || next == '?') {
                const size_t end = m_text.find('>', m_pos + 2);
                m_pos = end == npos ? n : end + 1;
                continue;
            }
            const bool closing = next == '/';
            size_t at = m_pos + (closing ? 2 : 1);
            // A '<' that opens no tag is text, as a browser reads it.
            if (at >= n || !IsLetter(m_text[at]))
                return TextUpTo(m_pos + 1);
            Token token;
            token.kind = closing ? Token::EndTag : Token::StartTag;
            // The name ends at a blank, '>' or '/', so "<br/>" gives the name br with the
            // attribute text "/".
            while (at < n && !IsBlank(m_text[at]) && m_text[at] != '>' && m_text[at] != '/')
                token.name += Lower(m_text[at++]);
            const size_t end = TagEnd(at);
            token.attributes = m_text.substr(at, (end == npos ? n : end) - at);
            m_pos = end == npos ? n : end + 1;
            return token;
        }
        return {};
    }

    // The raw text of element name, whose start tag was just read, up to its
    // end tag, which is passed.
    std::string_view RawText(std::string_view name)
    {
        const size_t n = m_text.size();
        size_t at = m_pos;
        // An end tag counts only when the name is followed by a non-letter: for script,
        // "</scripts>" is passed over but "</SCRIPT >" ends it.
        while ((at = m_text.find("</", at)) != npos) {
            const size_t after = at + 2 + name.size();
            if (StartsWithNoCase(m_text, at + 2, name) && (after >= n || !IsLetter(m_text[after])))
                break;
            at += 2;
        }
        const std::string_view raw = m_text.substr(m_pos, (at == npos ? n : at) - m_pos);
        // With no end tag, the whole rest is raw text and the reader stands at the end.
        if (at == npos) {
            m_pos = n;
        } else {
            const size_t end = m_text.find('>', at);
            m_pos = end == npos ? n : end + 1;
        }
        return raw;
    }

private:
    Token TextUpTo(size_t from)
    {
        const size_t next = m_text.find('<', from);
        m_pos = next == npos ? m_text.size() : next;
        Token token;
        token.kind = Token::Text;
        return token;
    }

    // The '>' that ends a tag: one inside a quoted value does not.
    size_t TagEnd(size_t from) const
    {
        const size_t n = m_text.size();
        for (size_t i = from; i < n; ++i) {
            if (m_text[i] == '>')
                return i;
            // Only a quote right after '=' (blanks allowed) opens a value. In title="a>b" the
            // inner '>' is skipped, while a lone quote elsewhere is an ordinary byte.
            if (m_text[i] != '=')
                continue;
            size_t j = i + 1;
            while (j < n && IsBlank(m_text[j]))
                ++j;
            if (j < n && (m_text[j] == '"' || m_text[j] == '\'')) {
                const size_t close = m_text.find(m_text[j], j + 1);
                if (close == npos)
                    return npos;
                i = close;
            } else {
                // An unquoted value is rescanned from its first byte, so a '>' in it ends the tag.
                i = j - 1;
            }
        }
        return npos;
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

} // namespace

bool IsHtmlPage(const CString& page)
{
    MarkupReader reader(page.View());
    // Only the first token counts: text of any kind before the first tag makes it no page.
    return reader.Next().kind == Token::StartTag;
}

CString PageTitle(const CString& page)
{
    MarkupReader reader(page.View());
    for (;;) {
        const Token token = reader.Next();
        if (token.kind == Token::StartTag) {
            if (token.name == "title")
                return CString(std::string(reader.RawText("title")));
            if (!BelongsToHead(token.name))
                return CString();
            if (IsRawText(token.name))
                reader.RawText(token.name);
            continue;
        }
        if (token.kind == Token::EndTag && token.name != "head" && token.name != "html" && token.name != "body")
            continue;
        // Text, the body or the head's end: the head is over.
        return CString();
    }
}

bool FindTag(const CString& page, const std::function<bool(std::string_view name, std::string_view attributes)>& visit)
{
    MarkupReader reader(page.View());
    Token token = reader.Next();
    if (token.kind != Token::StartTag)
        return false;
    for (; token.kind != Token::End; token = reader.Next()) {
        if (token.kind != Token::StartTag)
            continue;
        if (visit(token.name, token.attributes))
            return true;
        if (IsRawText(token.name))
            reader.RawText(token.name);
    }
    return false;
}

bool TagAttribute(std::string_view attributes, std::string_view name, std::string& value)
{
    const std::string_view a = attributes;
    const size_t n = a.size();
    size_t i = 0;
    while (i < n) {
        // Blanks and '/' separate attributes, so a self-closing slash is never read as a name.
        while (i < n && (IsBlank(a[i]) || a[i] == '/'))
            ++i;
        std::string attribute;
        while (i < n && !IsBlank(a[i]) && a[i] != '=' && a[i] != '/')
            attribute += Lower(a[i++]);
        if (attribute.empty()) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && IsBlank(a[j]))
            ++j;
        std::string_view text;
        if (j < n && a[j] == '=') {
            ++j;
            while (j < n && IsBlank(a[j]))
                ++j;
            if (j < n && (a[j] == '"' || a[j] == '\'')) {
                size_t close = a.find(a[j], j + 1);
                if (close == npos)
                    close = n;
                text = a.substr(j + 1, close - j - 1);
                i = close < n ? close + 1 : n;
            } else {
                size_t k = j;
                while (k < n && !IsBlank(a[k]))
                    ++k;
                text = a.substr(j, k - j);
                i = k;
            }
        } else {
            // An attribute without '=' has an empty value, so checked is found with the value "".
            i = j;
        }
        // The first attribute of that name wins; name must be lower case, since attribute names
        // are folded.
        if (attribute == name) {
            value.assign(text);
            return true;
        }
    }
    return false;
}

} // namespace tavrin
