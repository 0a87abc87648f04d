/*
 * Escapes and unescapes text for XML and writes node trees as text into a string, a std::ostream
 * or an AtomicFile. All writing goes through XmlOutput, which gathers bytes in a 64 KiB buffer and
 * hands them to a subclass's Sink. Once a Sink fails, later bytes are dropped and Flush returns
 * false. Writer walks a subtree with its own stack of frames: an element's start tag is written
 * when it is reached, and its end tag when its frame is popped. Escaping and unescaping step over
 * GBK double-byte characters and turn each reference into one byte.
 */
#include "core/services/XmlText.h"

#include "core/services/XmlScan.h"
#include "core/services/XmlTree.h"
#include "platform/base/AtomicWrite.h"

#include <ostream>
#include <vector>

namespace tavrin {

namespace {
// Size of XmlOutput's buffer. WriteSlow hands a block of at least this size straight to Sink
// instead of copying it.
constexpr size_t kOutputBuffer = 64 * 1024;

// A double-byte character: a GBK lead byte followed by a byte of the trail
// range. A lead byte before anything else stands alone, so a markup
// character after a broken lead byte is still escaped.
inline bool IsPair(const unsigned char* p, const unsigned char* end)
{
    // Example: bytes 0x81 0x3C are not a pair, because 0x3C lies below the trail range. The lead
    // byte counts alone, and the '<' after it is still escaped as "&lt;".
    return p[0] >= 0x81 && p[0] <= 0xFE && p + 1 < end && p[1] >= 0x40 && p[1] <= 0xFE && p[1] != 0x7F;
}

struct StreamOutput : XmlOutput {
    explicit StreamOutput(std::ostream& s) : stream(s) {}
    // Buffered bytes reach the stream when the object dies; a failure found here goes unreported.
    ~StreamOutput() override { Flush(); }
    bool Sink(const char* data, size_t size) override
    {
        // A stream that is already in a failed state gets nothing more written to it.
        if (!stream)
            return false;
        stream.write(data, static_cast<std::streamsize>(size));
        return static_cast<bool>(stream);
    }
    std::ostream& stream;
};

struct AtomicFileOutput : XmlOutput {
    explicit AtomicFileOutput(AtomicFile& f) : file(f) {}
    bool Sink(const char* data, size_t size) override { return file.Write(data, size); }
    AtomicFile& file;
};
} // namespace

// ---- XmlOutput

XmlOutput::XmlOutput() : m_buffer(new char[kOutputBuffer]), m_pos(m_buffer.get()), m_end(m_buffer.get() + kOutputBuffer)
{
}

XmlOutput::~XmlOutput() = default;

// Drain hands the buffer to Sink once and always empties it, even after a failure, so later writes
// find room. After a failure their bytes are simply discarded.
void XmlOutput::Drain()
{
    char* begin = m_buffer.get();
    if (!m_failed && m_pos != begin && !Sink(begin, static_cast<size_t>(m_pos - begin)))
        m_failed = true;
    m_pos = begin;
}

void XmlOutput::WriteSlow(const char* data, size_t size)
{
    Drain();
    // The buffer was emptied just before, so a block smaller than it always fits. A larger block
    // goes to Sink directly, after the buffered bytes, which keeps the order.
    if (size >= kOutputBuffer) {
        if (!m_failed && !Sink(data, size))
            m_failed = true;
        return;
    }
    std::memcpy(m_pos, data, size);
    m_pos += size;
}

// True only if every Sink call so far succeeded.
bool XmlOutput::Flush()
{
    Drain();
    return !m_failed;
}

// Appending to a string cannot fail, so this output never enters the failed state.
bool XmlStringOutput::Sink(const char* data, size_t size)
{
    m_target.append(data, size);
    return true;
}

// ---- escaping

void AppendXmlEscaped(std::string& out, std::string_view text, bool attributeMode)
{
    auto* p = reinterpret_cast<const unsigned char*>(text.data());
    auto* end = p + text.size();
    // A guess at the growth from entities. Example: 100 bytes of text reserve 117 bytes more.
    out.reserve(out.size() + text.size() + 7 + text.size() / 10);
    const unsigned char* run = p;
    while (p < end) {
        // Every character that gets escaped lies below 0x40, so bytes from 0x40 up are copied
        // without a switch.
        if (*p >= 0x40) {
            p += IsPair(p, end) ? 2 : 1;
            continue;
        }
        const char* entity = nullptr;
        switch (*p) {
        // Each space is written as "&nbsp;"; UnescapeOver turns it back into a space.
        case ' ': entity = "&nbsp;"; break;
        case '<': entity = "&lt;"; break;
        case '&': entity = "&amp;"; break;
        case '>': entity = "&gt;"; break;
        // Quotes are escaped only in attribute mode; element text keeps them as they are.
        case '\'': entity = attributeMode ? "&apos;" : nullptr; break;
        case '"': entity = attributeMode ? "&quot;" : nullptr; break;
        default: break;
        }
        if (!entity) {
            ++p;
            continue;
        }
        // The unchanged run before the entity goes out in one append.
        out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        out.append(entity);
        run = ++p;
    }
    // The trailing run. An empty text appends nothing.
    out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(end - run));
}

namespace {
// A name of up to four bytes as a little-endian word, as Load4 reads it.
constexpr uint32_t Word(const char (&name)[5])
{
    // Example: Word("amp;") puts 'a' in the low byte and ';' in the high byte, the same value
    // Load4 reads from "amp;".
    return static_cast<uint32_t>(static_cast<unsigned char>(name[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(name[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[3])) << 24;
}
} // namespace

// Decodes references from index first of text onward and writes into d, which already holds text's
// bytes before first. It returns the decoded length. Every reference takes more bytes than the one
// it yields, so w never passes i, and d needs at most text.size() bytes.
size_t UnescapeOver(char* d, std::string_view text, size_t first)
{
    auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = first;
    size_t w = first;
    while (i < n) {
        if (s[i] != '&') {
            // Runs without '&' go over whole: no GBK trail byte is an '&', so
            // a run never ends inside a character. The copy is searched as it
            // moves; w <= i, so 16 bytes written at w stay within the copy.
#if defined(__SSE2__)
            const __m128i ampersand = _mm_set1_epi8('&');
            for (; i + 16 <= n; i += 16, w += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + w), bytes);
                if (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, ampersand)))) {
                    const unsigned at = static_cast<unsigned>(__builtin_ctz(mask));
                    i += at;
                    w += at;
                    break;
                }
            }
            // The vector loop stopped on an '&', so the reference is decoded next. Otherwise fewer
            // than 16 bytes are left.
            if (i < n && s[i] == '&')
                continue;
#endif
            // Fewer than 16 bytes left (or no SSE2).
            const char* amp = XmlFindByte(text.data() + i, text.data() + n, '&');
            const size_t next = amp ? static_cast<size_t>(amp - text.data()) : n;
            if (next - i < 16)
                XmlCopyShort(d + w, text.data() + i, next - i);
            else
                std::memcpy(d + w, text.data() + i, next - i);
            w += next - i;
            i = next;
            continue;
        }
        if (i + 1 < n && s[i + 1] == '#') {
            // "&#" digits ";" with at most seven characters before the ';'.
            size_t start = i + 2;
            size_t semi = start;
            // Looks for the ';' among at most eight bytes after "&#". This caps the digits at
            // seven, so value cannot overflow even in hex.
            while (semi < n && semi - start <= 7 && s[semi] != ';')
                ++semi;
            if (semi < n && s[semi] == ';' && semi - start <= 7) {
                bool hex = start < semi && s[start] == 'x';
                unsigned value = 0;
                // Example: "&#x41;" sets hex, reads digits 4 and 1 to get 65, and writes 'A'.
                // "&#38;" gives '&'.
                for (size_t j = start + (hex ? 1 : 0); j < semi; ++j) {
                    unsigned c = s[j], digit;
                    if (c >= '0' && c <= '9')
                        digit = c - '0';
                    else if (hex && c >= 'a' && c <= 'f')
                        digit = c - 'a' + 10;
                    else if (hex && c >= 'A' && c <= 'F')
                        digit = c - 'A' + 10;
                    else
                        break;
                    value = value * (hex ? 16 : 10) + digit;
                }
                // Only a value from 1 to 255 becomes a byte. For "&#300;", "&#0;" or a reference
                // with no ';', only the '&' is written, and the bytes after it are copied as text.
                if (value >= 1 && value <= 255) {
                    d[w++] = static_cast<char>(value);
                    i = semi + 1;
                    continue;
                }
            }
            d[w++] = '&';
            ++i;
            continue;
        }
        // The name's first four bytes as one word (zeros past the text),
        // tested the most common first: the stores write "&nbsp;" most.
        const size_t left = n - i - 1;
        const char* name = text.data() + i + 1;
        uint32_t word = 0;
        if (left >= 4)
            word = detail::Load4(name);
        else
            for (size_t k = 0; k < left; ++k)
                word |= static_cast<uint32_t>(static_cast<unsigned char>(name[k])) << (8 * k);
        // For "lt;" and "gt;" only three bytes must match; the fourth belongs to whatever follows.
        // "&lt" at the end fails, because its third byte is the zero fill, not ';'.
        const uint32_t three = word & 0xFFFFFF;
        char ch = '&';
        size_t length = 0;
        // The five-byte names test left first, so name[4] is read only inside the text.
        if (left >= 5 && word == Word("nbsp") && name[4] == ';') {
            ch = ' ';
            length = 5;
        } else if (three == (Word("lt;_") & 0xFFFFFF)) {
            ch = '<';
            length = 3;
        } else if (three == (Word("gt;_") & 0xFFFFFF)) {
            ch = '>';
            length = 3;
        } else if (word == Word("amp;")) {
            ch = '&';
            length = 4;
        } else if (left >= 5 && word == Word("apos") && name[4] == ';') {
            ch = '\'';
            length = 5;
        } else if (left >= 5 && word == Word("quot") && name[4] == ';') {
            ch = '"';
            length = 5;
        }
        // An unknown name, such as "&copy;", leaves ch as '&' and length as 0. Only the '&' moves,
        // and the name is copied as text on the next pass.
        d[w++] = ch;
        i += 1 + length;
    }
    return w;
}

void AppendXmlUnescaped(std::string& out, std::string_view text)
{
    // Copied whole first: most values hold no reference and are done then.
    const size_t base = out.size();
    out.append(text.data(), text.size());
    const char* first = XmlFindByte(text.data(), text.data() + text.size(), '&');
    if (!first)
        return;
    // UnescapeOver counts from base, the start of the copy within out.
    const size_t w = UnescapeOver(out.data() + base, text, static_cast<size_t>(first - text.data()));
    out.resize(base + w);
}

// ---- writer

namespace {
// Written as the tag name of an element that has no name, so its start and end tags still match.
const std::string_view kAnonymous = "anonymous";

// The first double quote of a value: most values are a few digits, looked
// over in place rather than through a call.
size_t FindQuote(std::string_view value)
{
    // Long values are searched with find; short ones in the loop below.
    if (value.size() > 16)
        return value.find('"');
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '"')
            return i;
    }
    return std::string_view::npos;
}

void WriteAttributes(XmlOutput& out, const XmlNodeStruct* node)
{
    // An attribute with a null name is skipped entirely. One with a null value is written as a
    // bare name.
    uint32_t count = XmlAttributeCount(node);
    for (uint32_t i = 0; i < count; ++i) {
        const XmlAttributeStruct* a = XmlAttributeAt(node, i);
        if (!a->name)
            continue;
        out.Put(' ');
        out.Write(XmlAttributeName(a));
        if (!a->value)
            continue;
        out.Write("=\"", 2);
        // A value read from single quotes may hold a double quote; as an
        // entity it reads back the same and cannot end the value early.
        std::string_view value = XmlAttributeValue(a);
        // Example: the value a"b is written as a&quot;b. All other bytes go out as stored.
        for (size_t quote; (quote = FindQuote(value)) != std::string_view::npos; value.remove_prefix(quote + 1)) {
            out.Write(value.data(), quote);
            out.Write("&quot;", 6);
        }
        out.Write(value);
        out.Put('"');
    }
}

bool IsDeclaration(const XmlNodeStruct* node)
{
    // The four declaration types form one range of the enum. kKeywords in Emit is indexed by the
    // offset into this range, so it depends on the same order.
    return node->type >= XmlEntityDecl && node->type <= XmlNotationDecl;
}

// The bracketed list of a DOCTYPE is written when it has declarations to
// show; otherwise its subset text, so that nothing it had is dropped.
bool HasDeclarations(const XmlNodeStruct* doctype)
{
    for (uint32_t i = 0; i < doctype->childCount; ++i)
        if (IsDeclaration(XmlChildAt(doctype, i)))
            return true;
    return false;
}

std::string_view ElementName(const XmlNodeStruct* node)
{
    std::string_view name = XmlName(node);
    return name.empty() ? kAnonymous : name;
}

class Writer {
public:
    Writer(XmlOutput& out, XmlIndentStack& indent, bool lineFeeds) : m_out(out), m_indent(indent), m_lineFeeds(lineFeeds) {}

    // Writes node and its subtree without recursion: a hostile file may nest
    // deeper than the stack allows.
    void Run(const XmlNodeStruct* node)
    {
        Emit(node);
        // A failed output ends the walk; frames left on the stack get no end tags.
        while (!m_stack.empty() && !m_out.Failed()) {
            Frame& f = m_stack.back();
            if (f.next < f.node->childCount) {
                const XmlNodeStruct* child = XmlChildAt(f.node, f.next++);
                // Under a DOCTYPE only declarations are written; its other children are skipped.
                if (f.node->type == XmlDoctype && !IsDeclaration(child))
                    continue;
                // next has already moved past child, so next - 2 is the child written just before
                // it.
                if (child->type == XmlPcdata && f.next >= 2 && XmlChildAt(f.node, f.next - 2)->type == XmlPcdata)
                    Separate();
                Emit(child);
            } else {
                const XmlNodeStruct* done = f.node;
                m_stack.pop_back();
                // The frame is popped before Close so Close can pop the indent that Emit pushed
                // for it.
                Close(done);
            }
        }
    }

private:
    // next is the index of the next child of node to write.
    struct Frame { const XmlNodeStruct* node; uint32_t next; };

    void LineEnd()
    {
        if (m_lineFeeds)
            m_out.Put('\n');
    }

    // Two texts in a row (the reader keeps the text after markup it drops)
    // would read back as one: an empty "<!>" between them reads as nothing
    // and keeps them two.
    void Separate()
    {
        m_out.Write(m_indent.Get());
        m_out.Write("<!>", 3);
        LineEnd();
    }

    // An element with children other than a single text, or a DOCTYPE with declarations, pushes a
    // frame and returns before LineEnd. Run then writes the children and calls Close.
    void Emit(const XmlNodeStruct* node)
    {
        if (m_out.Failed())
            return;
        m_out.Write(m_indent.Get());
        std::string_view value = XmlValue(node);
        // Tells a null value from an empty one. A CDATA or comment whose value is null is dropped
        // whole, while an empty one is still written, for example as "<!---->".
        bool hasValue = IsXmlLeaf(node->type) ? node->text != nullptr
                        : IsXmlFull(node->type) ? static_cast<const XmlFullStruct*>(node)->value != nullptr
                                                 : false;
        switch (node->type) {
        case XmlElement: {
            std::string_view name = ElementName(node);
            m_out.Put('<');
            m_out.Write(name);
            WriteAttributes(m_out, node);
            if (node->childCount == 0) {
                m_out.Write("/>", 2);
            } else if (node->childCount == 1 && XmlChildAt(node, 0)->type == XmlPcdata) {
                m_out.Put('>');
                m_out.Write(XmlValue(XmlChildAt(node, 0)));
                m_out.Write("</", 2);
                m_out.Write(name);
                m_out.Put('>');
            } else {
                m_out.Put('>');
                LineEnd();
                m_indent.Push();
                m_stack.push_back({node, 0});
                return;
            }
            break;
        }
        case XmlPcdata:
            m_out.Write(value);
            break;
        case XmlCdata:
        case XmlInclude:
            if (hasValue) {
                m_out.Write(node->type == XmlCdata ? std::string_view("<![CDATA[") : std::string_view("<![INCLUDE["));
                m_out.Write(value);
                m_out.Write("]]>", 3);
            }
            break;
        case XmlComment:
            if (hasValue) {
                m_out.Write("<!--", 4);
                m_out.Write(value);
                m_out.Write("-->", 3);
            }
            break;
        case XmlPi:
            m_out.Write("<?", 2);
            m_out.Write(XmlName(node));
            WriteAttributes(m_out, node);
            m_out.Write("?>", 2);
            break;
        case XmlDoctype: {
            m_out.Write("<!DOCTYPE", 9);
            uint32_t count = XmlAttributeCount(node);
            for (uint32_t i = 0; i < count; ++i) {
                const XmlAttributeStruct* a = XmlAttributeAt(node, i);
                m_out.Put(' ');
                if (a->name) {
                    m_out.Write(XmlAttributeName(a));
                } else {
                    std::string_view literal = XmlAttributeValue(a);
                    // The literal is wrapped in double quotes unless it contains one; then single
                    // quotes are used.
                    char quote = literal.find('"') == std::string_view::npos ? '"' : '\'';
                    m_out.Put(quote);
                    m_out.Write(literal);
                    m_out.Put(quote);
                }
            }
            if (HasDeclarations(node)) {
                LineEnd();
                m_out.Put('[');
                LineEnd();
                m_indent.Push();
                m_stack.push_back({node, 0});
                return;
            }
            // With no declarations, the stored subset text is written between the brackets
            // instead.
            if (hasValue) {
                m_out.Write(" [", 2);
                m_out.Write(value);
                m_out.Put(']');
            }
            m_out.Put('>');
            break;
        }
        case XmlEntityDecl:
        case XmlAttlistDecl:
        case XmlElementDecl:
        case XmlNotationDecl: {
            std::string_view name = XmlName(node);
            // A declaration without text is left out entirely.
            if (!node->text)
                break;
            static const std::string_view kKeywords[] = {"<!ENTITY ", "<!ATTLIST ", "<!ELEMENT ", "<!NOTATION "};
            m_out.Write(kKeywords[node->type - XmlEntityDecl]);
            m_out.Write(name);
            if (!value.empty()) {
                m_out.Put(' ');
                m_out.Write(value);
            }
            m_out.Put('>');
            break;
        }
        default:
            break;
        }
        LineEnd();
    }

    // The indent is popped first so the end tag lines up with its start tag. A DOCTYPE closes its
    // list with "]>" and no indent.
    void Close(const XmlNodeStruct* node)
    {
        m_indent.Pop();
        if (node->type == XmlDoctype) {
            m_out.Write("]>", 2);
        } else {
            m_out.Write(m_indent.Get());
            m_out.Write("</", 2);
            m_out.Write(ElementName(node));
            m_out.Put('>');
        }
        LineEnd();
    }

    XmlOutput& m_out;
    XmlIndentStack& m_indent;
    bool m_lineFeeds;
    std::vector<Frame> m_stack;
};
} // namespace

std::string WriteXmlText(const CXmlNode& node, char indentChar, bool lineFeeds)
{
    std::string text;
    {
        XmlStringOutput out(text);
        // WriteXmlDocument flushes before it returns, so text is complete once out is gone.
        WriteXmlDocument(out, node, indentChar, lineFeeds);
    }
    return text;
}

bool WriteXmlFile(const char* gbkPath, const CXmlNode& node, char indentChar, bool lineFeeds, bool ownerOnly)
{
    AtomicFile file;
    if (!file.Open(gbkPath))
        return false;
    // Sets mode 0600, so only the owner can read and write the file.
    if (ownerOnly)
        file.SetMode(0600);
    AtomicFileOutput out(file);
    WriteXmlDocument(out, node, indentChar, lineFeeds);
    // Commit runs only if every write reached the file. The result is true only if both steps
    // succeed.
    return out.Flush() && file.Commit();
}

} // namespace tavrin

void WriteXmlNode(tavrin::XmlOutput& out, XmlIndentStack& indent, const CXmlNode& node, BOOL lineFeeds)
{
    const XmlNodeStruct* n = node.Get();
    // A document node is never written here; only WriteXmlDocument unwraps it into its children.
    if (!n || n->type == XmlDocument || out.Failed())
        return;
    tavrin::Writer(out, indent, lineFeeds != FALSE).Run(n);
}

void WriteXmlDocument(tavrin::XmlOutput& out, const CXmlNode& node, char indentChar, BOOL lineFeeds)
{
    const XmlNodeStruct* n = node.Get();
    if (!n)
        return;
    XmlIndentStack indent(indentChar);
    tavrin::Writer writer(out, indent, lineFeeds != FALSE);
    // A document node has no markup of its own. Each child is written at the top level with one
    // shared writer and indent.
    if (n->type == XmlDocument) {
        for (uint32_t i = 0; i < n->childCount && !out.Failed(); ++i)
            writer.Run(tavrin::XmlChildAt(n, i));
    } else {
        writer.Run(n);
    }
    // The result is not returned; a caller learns it from a later Flush or Failed, as WriteXmlFile
    // does.
    out.Flush();
}

void WriteXmlDocument(std::ostream& out, const CXmlNode& node, char indentChar, BOOL lineFeeds)
{
    // StreamOutput flushes again when it is destroyed, after the flush WriteXmlDocument already
    // did.
    tavrin::StreamOutput sink(out);
    WriteXmlDocument(sink, node, indentChar, lineFeeds);
}

CString XmlEscape(const char* text, BOOL attributeMode)
{
    std::string out;
    // A null text is escaped as empty and yields an empty string.
    tavrin::AppendXmlEscaped(out, text ? std::string_view(text) : std::string_view(), attributeMode != FALSE);
    return CString(std::move(out));
}

CString XmlEscapeString(const CString& text, BOOL attributeMode)
{
    std::string out;
    tavrin::AppendXmlEscaped(out, text.View(), attributeMode != FALSE);
    return CString(std::move(out));
}

CString XmlUnescape(const char* text)
{
    std::string out;
    tavrin::AppendXmlUnescaped(out, text ? std::string_view(text) : std::string_view());
    return CString(std::move(out));
}

CString XmlUnescapeString(const CString& text)
{
    std::string out;
    tavrin::AppendXmlUnescaped(out, text.View());
    return CString(std::move(out));
}
