/*
 * Unit tests pin down the text services: Base64 encoding with and without line breaks, the GIF
 * signature check, URL encoding of GBK text, the three HTML tag removers, the tokenizer and the
 * string splitter. Most tests are tables of inputs and expected outputs run in a loop, with the
 * input streamed or traced so a failing row names itself. The HTML removers are also compared
 * against plain reference functions from the fuzz model on a few thousand generated strings, and
 * one test guards against rescanning the text from its start. Several tests seed the output
 * argument with "stale" so that appending instead of replacing fails.
 */
#include "core/services/Base64Encoder.h"
#include "core/services/HtmlTags.h"
#include "core/services/StringTokenizer.h"
#include "core/services/TextUtil.h"
#include "fuzz/HtmlTagsModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Encode(const std::string& bytes, BOOL breakLines = TRUE)
{
    CBase64Encoder encoder;
    // Seeded with text so every comparison also shows that Encode replaces the output rather than
    // appending to it.
    CString out("stale");
    EXPECT_TRUE(encoder.Encode(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()), out,
                               breakLines));
    return out.Str();
}

std::string Repeat(const std::string& piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

} // namespace

TEST(Base64, StandardVectors)
{
    struct Case { std::string in; const char* out; };
    const Case cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
        {"user:pass", "dXNlcjpwYXNz"},
    };
    // The NUL row keeps its third byte because the length-taking constructor is used; a plain
    // literal would stop at it.
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.in), c.out) << c.in;
}

TEST(Base64, LineBreaksFollowEvery72Characters)
{
    // lines holds each line's length without its CRLF, and trailingBreak says whether the text
    // ends in CRLF. Every 3 bytes give 4 characters, so 54 bytes give 18 full groups, exactly 72
    // characters and a break; 53 bytes also give 18 groups and 72 characters, but the last group
    // is padded and no break follows. 110 bytes give 37 groups: 148 characters, split 72, 72, 4.
    struct Case { size_t bytes; std::vector<size_t> lines; bool trailingBreak; };
    const Case cases[] = {
        {53, {72}, false},   // 72 characters, the last group of 2 bytes: no break
        {54, {72}, true},    // a full group reaches 72: break also at the end
        {55, {72, 4}, false},
        {60, {72, 8}, false},
        {108, {72, 72}, true},
        {110, {72, 72, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::string encoded = Encode(std::string(c.bytes, 'x'));
        std::vector<size_t> lines;
        size_t start = 0;
        // Each line length is the gap between the end of the previous CRLF and the start of the
        // next one.
        for (size_t crlf; (crlf = encoded.find("\r\n", start)) != std::string::npos; start = crlf + 2)
            lines.push_back(crlf - start);
        // When the last CRLF ends the text, start equals its size and no empty final line is
        // counted.
        bool trailing = start == encoded.size();
        if (!trailing)
            lines.push_back(encoded.size() - start);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(trailing, c.trailingBreak);
        // The first LF must sit right after the first CR, or both must be absent.
        EXPECT_EQ(encoded.find('\n'), encoded.find('\r') == std::string::npos ? std::string::npos : encoded.find('\r') + 1);
    }
}

TEST(Base64, HeaderFormHasNoLineBreaks)
{
    // Long proxy credentials must stay one header line and must not be cut.
    std::string credentials = "user:" + std::string(3000, 'p');
    std::string encoded = Encode(credentials, FALSE);
    // (n + 2) / 3 * 4 is the padded length: 3005 bytes round up to 1002 groups, so 4008 characters
    // with no break.
    EXPECT_EQ(encoded.size(), (credentials.size() + 2) / 3 * 4);
    EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
    std::string broken = Encode(credentials, TRUE);
    std::string joined;
    for (char c : broken)
        if (c != '\r' && c != '\n')
            joined += c;
    // Dropping the CR and LF from the broken form must give the header form, so breaks only insert
    // and never change characters.
    EXPECT_EQ(joined, encoded);
    EXPECT_EQ(Encode(Repeat("abc", 2)), "YWJjYWJj");
}

TEST(TextUtil, GifSignature)
{
    struct Case { std::string data; BOOL gif; };
    // Only the exact six-byte prefix GIF87a or GIF89a matches; bytes after it are allowed, while
    // shorter data, other versions, lowercase and a JPEG header are rejected.
    const Case cases[] = {
        {"GIF87a\x01\x00", TRUE},
        {"GIF89a", TRUE},
        {"GIF88a", FALSE},
        {"GIF89b", FALSE},
        {"GIF8", FALSE},
        {"GIF89", FALSE},
        {"gif89a", FALSE},
        {"\xFF\xD8\xFF\xE0\x00\x10", FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsGifSignature(reinterpret_cast<const BYTE*>(c.data.data()), static_cast<int>(c.data.size())), c.gif)
            << c.data;
    // A null pointer with a nonzero length must give FALSE.
    EXPECT_FALSE(IsGifSignature(nullptr, 6));
}

TEST(TextUtil, UrlEncode)
{
    struct Case { const char* in; const char* out; };
    // Only ASCII letters and digits pass through and a space becomes +; every other byte,
    // including -_.~* and each byte of a double-byte character, becomes % and two uppercase hex
    // digits.
    const Case cases[] = {
        {"", ""},
        {"a b&c", "a+b%26c"},
        {"AZaz09", "AZaz09"},
        {"-_.~*", "%2D%5F%2E%7E%2A"},
        {"100%=\r\n", "100%25%3D%0D%0A"},
        {"中", "%D6%D0"},                  // a GBK character gives two groups
        {"\x81\x7C" "a", "%81%7Ca"},      // its trail byte is encoded as a byte too
        {"\xFF", "%FF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlEncode(CString(c.in)).Str(), c.out) << c.in;
}

TEST(HtmlTags, StripHtmlTags)
{
    struct Case { const char* in; const char* out; };
    // A < opens a span that ends at the next >, and the whole span goes; a < with no later >
    // stays, as does a > with no open <. In <<a>> the first < runs to the first >, so only the
    // last > is left.
    const Case cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a<b>c</b>d", "acd"},
        {"x<y", "x<y"},
        {"<p>a</p> 1<2 and 3", "a 1<2 and 3"},
        {"a>b<c>d", "a>bd"},
        {"<<a>>", ">"},
        {"中<font color=red>文</font>", "中文"},
    };
    for (const Case& c : cases) {
        CString text(c.in);
        StripHtmlTags(text);
        EXPECT_EQ(text.Str(), c.out) << c.in;
    }
}

TEST(HtmlTags, RemoveHtmlTags)
{
    struct Case { const char* tag; const char* in; const char* out; };
    // An opening tag with its attributes and a closing tag both go. The name matches as given or
    // in all uppercase, but not in mixed case, as the two font rows show. In <<a>a x>, removing
    // <a> joins < with a x> into a new tag; x<<<a1>a2>a3>y removes <a1>, then <a2>, then <a3>,
    // each join reaching one < further back.
    const Case cases[] = {
        {"<a>", "see <A HREF='x.htm' target=_blank>this</A> page", "see this page"},
        {"<a>", "<a href=1>x</a> <abbr>y", "x y"},
        {"<a>", "<a>1</a><A>2</A><A>3</a>", "123"},
        {"<a>", "x</a><a y", "x<a y"},
        {"<a>", "<<a>a x>", ""},                  // a tag joined by a removal goes too
        {"<a>", "x<<<a1>a2>a3>y", "xy"},          // joins after joins, reaching further back
        {"<a>", "中<a href=\"b\">文</a>", "中文"},
        {"<font>", "<Font size=2>x</Font>", "<Font size=2>x</Font>"},
        {"<font>", "<FONT size=2>x</FONT>", "x"},
        {"<b>", "<b>x</b><br><body><B>y</B>", "x<br><body>y"},
        {"<br>", "line<br>next<BR>last</br><br/>", "linenextlast"},
        {"<input>", "a<input type=text></input>b", "a</input>b"},
    };
    for (const Case& c : cases) {
        CString text(c.in);
        RemoveHtmlTags(text, CString(c.tag));
        EXPECT_EQ(text.Str(), c.out) << c.tag << " " << c.in;
    }
}

TEST(HtmlTags, RemoveHtmlElements)
{
    struct Case { const char* tag; const char* in; const char* out; };
    // An element goes from its opening tag through its closing tag, content included. An unclosed
    // tag stays, as do a pair whose cases differ and a mixed-case tag. In <<a>x</a>a>y</a>z,
    // removing <a>x</a> forms <a>y</a>, which goes too, leaving z.
    const Case cases[] = {
        {"<a>", "x<a href=1>link</a>y", "xy"},
        {"<a>", "<a>1</a><A>2</A>3", "3"},
        {"<a>", "<a>unclosed", "<a>unclosed"},
        {"<a>", "<a>x</A>", "<a>x</A>"},
        {"<a>", "<<a>x</a>a>y</a>z", "z"},
        {"<a>", "<<<a</a>a</a>a</a>", ""},
        {"<SCRIPT>", "<SCRIPT>var a;</SCRIPT>text<script>b()</script>", "text"},
        {"<SCRIPT>", "<Script>x</Script>", "<Script>x</Script>"},
        {"<input>", "a<input>b", "a<input>b"},
        {"<a>", "中<a>文</a>字", "中字"},
    };
    for (const Case& c : cases) {
        CString text(c.in);
        RemoveHtmlElements(text, CString(c.tag));
        EXPECT_EQ(text.Str(), c.out) << c.tag << " " << c.in;
    }
}

TEST(HtmlTags, ManyTagsStayLinear)
{
    // Hostile pages: many removals must not rescan the text from its start.
    std::string page = Repeat("<a>x", 100000);
    CString text(page);
    RemoveHtmlTags(text, CString("<a>"));
    EXPECT_EQ(text.Str(), std::string(100000, 'x'));
}

using fuzz::RemoveAllPlainly;
using fuzz::RemoveSpansPlainly;

TEST(HtmlTags, RemovalsMatchSearchingFromTheStart)
{
    // < and a appear twice so tags form often, and the lead bytes 0xD6 and 0x81 put double-byte
    // characters next to tags.
    const char alphabet[] = {'<', '<', 'a', 'a', '>', '/', 'x', '\xD6', '\x81'};
    unsigned seed = 12345;
    // A linear congruential generator with a fixed seed, so each run tests the same 3000 strings;
    // the shift and mask keep a value below 32768.
    auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        size_t length = next() % 24;
        for (size_t i = 0; i < length; ++i)
            text += alphabet[next() % sizeof alphabet];
        SCOPED_TRACE(text);
        CString stripped(text);
        StripHtmlTags(stripped);
        EXPECT_EQ(stripped.Str(), RemoveSpansPlainly(text, "<", ">"));
        CString elements(text);
        RemoveHtmlElements(elements, CString("<a>"));
        // Elements are expected to match removing every <a to </a> span and then every <A to </A>
        // span, so a mixed-case pair never matches.
        EXPECT_EQ(elements.Str(), RemoveSpansPlainly(RemoveSpansPlainly(text, "<a", "</a>"), "<A", "</A>"));
        CString tags(text);
        RemoveHtmlTags(tags, CString("<aa>"));
        // Tags are expected to match removing every </aa> first and then each span from <aa to the
        // next >.
        EXPECT_EQ(tags.Str(), RemoveSpansPlainly(RemoveAllPlainly(text, "</aa>"), "<aa", ">"));
        // Stops at the first failing string so the trace shows one input rather than thousands.
        if (HasFailure())
            break;
    }
}

TEST(StringTokenizer, SkipsDelimiterRuns)
{
    struct Case { const char* text; const char* delimiters; std::vector<std::string> tokens; };
    // A run of delimiters counts as one, so no empty token appears, and an empty delimiter set
    // yields the whole text as a single token.
    const Case cases[] = {
        {" ,one,, two , ", " ,", {"one", "two"}},
        {"", " ", {}},
        {"   ", " ", {}},
        {"word", "", {"word"}},
        {"a\tb\nc", "\t\n", {"a", "b", "c"}},
        {"\x81\x7C|x", "|", {"\x81\x7C", "x"}},   // a trail byte is not a delimiter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CStringTokenizer tokenizer{CString(c.text), CString(c.delimiters)};
        std::vector<std::string> tokens;
        // Seeded so the check after the loop shows that a failed NextToken clears the token.
        CString token("stale");
        while (tokenizer.NextToken(token))
            tokens.push_back(token.Str());
        EXPECT_EQ(tokens, c.tokens);
        EXPECT_TRUE(token.Str().empty());
        // An exhausted tokenizer keeps returning false.
        EXPECT_FALSE(tokenizer.NextToken(token));
    }
}

TEST(StringTokenizer, SplitString)
{
    struct Case { const char* text; const char* separator; std::vector<std::string> pieces; };
    // Empty text gives one empty piece, and a separator at the end gives an empty last piece. Each
    // piece loses blanks at both ends and tabs inside, but keeps inner spaces; an empty separator
    // returns the text as one piece.
    const Case cases[] = {
        {"", "`|", {""}},
        {"one", "`|", {"one"}},
        {"a`|b", "`|", {"a", "b"}},
        {"a`|", "`|", {"a", ""}},
        {"a`|`|b", "`|", {"a", "", "b"}},
        {" a \t`|\tb c ", "`|", {"a", "b c"}},
        {"\t\t", "`|", {""}},
        {"2008-01-02`|2008-03-04", "`|", {"2008-01-02", "2008-03-04"}},
        // GBK characters whose trail bytes are 0x60 and 0x7C never split.
        {"\x81\x60|x`|\x81\x7C", "`|", {"\x81\x60|x", "\x81\x7C"}},
        {"a,b", "", {"a,b"}},
        // One piece: blanks at either end and tabs inside still go.
        {" a", "`|", {"a"}},
        {"a\r\n", "`|", {"a"}},
        {"a\tb", "`|", {"ab"}},
        {"\v", "`|", {""}},
        {"\xB0\xA1 \xB0\xA1", "`|", {"\xB0\xA1 \xB0\xA1"}},
        {"\x81\x60|", "`|", {"\x81\x60|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CStringArray out;
        // The stale entry must be gone afterwards, so SplitString has to clear the array first.
        out.Add(CString("stale"));
        SplitString(CString(c.text), CString(c.separator), out);
        std::vector<std::string> pieces;
        for (INT_PTR i = 0; i < out.GetSize(); ++i)
            pieces.push_back(out[i].Str());
        EXPECT_EQ(pieces, c.pieces);
    }
}
