/*
 * Checks the XML text layer. It first tests XmlEscape and XmlUnescape on their own, including high
 * bytes and runs of every length. It then tests WriteXmlText and WriteXmlDocument over parsed and
 * hand-built trees, and finally store files written and reread through CXmlFile and through
 * XmlOutput sinks. Most checks go from text to tree to text and compare bytes. They pin both the
 * written layout (tabs, line feeds, &nbsp; for spaces) and what the parser keeps or trims on the
 * way back. The XmlTextForm fixture supplies a TempDir and program-form paths for the file tests.
 */
#include "core/services/XmlText.h"

#include "core/services/XmlCursor.h"
#include "core/services/XmlFile.h"
#include "platform/base/Path.h"
#include "tests/core/services/XmlTestUtil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

using tavrin::test::DumpXml;
using tavrin::test::ParseText;
using tavrin::test::TempDir;

namespace {

// One escape row: the input, then its expected form in text mode (FALSE) and in attribute mode
// (TRUE).
struct EscapeCase {
    std::string in;
    std::string text;
    std::string attribute;
};

TEST(XmlEscape, ReplacesTheirSets)
{
    // Both modes turn <, & and > into entities and a space into &nbsp;. Only attribute mode also
    // escapes ' and ". Tab and line feed pass through, and an existing &nbsp; is escaped again as
    // &amp;nbsp;.
    const EscapeCase cases[] = {
        {"plain", "plain", "plain"},
        {"a b", "a&nbsp;b", "a&nbsp;b"},
        {"<&>", "&lt;&amp;&gt;", "&lt;&amp;&gt;"},
        {"it's \"x\"", "it's&nbsp;\"x\"", "it&apos;s&nbsp;&quot;x&quot;"},
        {"&nbsp;", "&amp;nbsp;", "&amp;nbsp;"},
        {"\t\n", "\t\n", "\t\n"},
        {"中 文", "中&nbsp;文", "中&nbsp;文"},
        // A lead byte before a markup character is no double-byte character:
        // the markup character is still escaped.
        {"\x81<\x81", "\x81&lt;\x81", "\x81&lt;\x81"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlEscape(c.in.c_str(), FALSE), c.text.c_str()) << c.in;
        EXPECT_EQ(XmlEscape(c.in.c_str(), TRUE), c.attribute.c_str()) << c.in;
        EXPECT_EQ(XmlEscapeString(CString(c.in.c_str()), FALSE), c.text.c_str()) << c.in;
    }
    // A null input gives an empty string.
    EXPECT_EQ(XmlEscape(nullptr, FALSE), "");
}

TEST(XmlUnescape, DecodesReferences)
{
    // Decoded forms are &nbsp;, the five named entities, and decimal or hex references of at most
    // seven digits with a value from 1 to 255. Anything else, &#0; and &#256; included, stays as
    // written. Decoding is a single pass: &amp;lt; becomes &lt;, not <.
    const std::pair<std::string, std::string> cases[] = {
        {"a&nbsp;b&lt;&amp;&gt;&apos;&quot;", "a b<&>'\""},
        {"&#65;&#x41;&#xff;", "AA\xff"},
        {"&#0000065;", "A"},                  // seven digits
        {"&#00000065;", "&#00000065;"},       // eight: stays
        {"&#0;", "&#0;"},
        {"&#256;", "&#256;"},
        {"&#65601;", "&#65601;"},             // never wraps to a small code
        {"&#;", "&#;"},
        {"&#65abc;", "A"},                    // read as far as there are digits
        {"&#65", "&#65"},
        {"&foo;", "&foo;"},
        {"&amp;lt;", "&lt;"},
        {"&nbsp", "&nbsp"},
        {"a&", "a&"},
        {"&&amp;", "&&"},
        {"中&nbsp;文", "中 文"},
        {"\x81&lt;", "\x81<"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(XmlUnescape(in.c_str()), out.c_str()) << in;
        EXPECT_EQ(XmlUnescapeString(CString(in.c_str())), out.c_str()) << in;
    }
}

// Each reference after runs of every length before and after it, GBK text
// among them, and appended to text already there: the decoder copies and
// searches many bytes at a time and must decode exactly the same.
TEST(XmlUnescape, DecodesAtEveryDistance)
{
    const std::pair<std::string, std::string> cases[] = {
        {"&nbsp;", " "}, {"&lt;br&gt;", "<br>"}, {"&#65;", "A"}, {"&amp;&quot;", "&\""}, {"&nbs", "&nbs"}, {"&", "&"}, {"", ""},
    };
    // filler holds high bytes, a tab and a space in 11 bytes. Runs of 0 to 40 bytes cut it at
    // every offset.
    const std::string filler = "ab\xd6\xd0" "c\x81\x40 d\te";
    auto run = [&](size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(filler[i % filler.size()]);
        return out;
    };
    for (const auto& [in, decoded] : cases) {
        for (size_t before = 0; before <= 40; ++before) {
            // The middle run lengths sit just before, on and after 8, 16 and 32 bytes, so the
            // second reference starts at each of those alignments.
            for (size_t after : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{15}, size_t{16}, size_t{17}, size_t{33}}) {
                const std::string text = run(before) + in + run(after) + in;
                const std::string want = run(before) + decoded + run(after) + decoded;
                // out starts non-empty, so AppendXmlUnescaped must add after the existing text.
                std::string out = "head";
                tavrin::AppendXmlUnescaped(out, text);
                EXPECT_EQ(out, "head" + want) << before << " " << after << " " << in;
                EXPECT_EQ(XmlUnescapeString(CString(text)).Str(), want) << before << " " << after << " " << in;
            }
        }
    }
}

TEST(XmlEscape, RoundTripsAnyBytes)
{
    // The input holds every byte but NUL, which would end the C string, plus text that already
    // looks like entities and lone high bytes. Escaping in either mode and then unescaping must
    // give it back.
    std::string all;
    for (int i = 1; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    all += "&nbsp; &#65; \x81 \x81\x40";
    for (BOOL mode : {FALSE, TRUE})
        EXPECT_EQ(XmlUnescapeString(XmlEscape(all.c_str(), mode)).Str(), all);
}

// Every node form of the writer, parsed from text and written back.
TEST(XmlWriter, WritesEveryNodeForm)
{
    // The text holds one node of each kind the writer handles, including a bare attribute b and
    // values with blanks at their edges.
    std::string text =
        "<?xml version=\"1.0\"?>"
        "<!DOCTYPE r SYSTEM \"r.dtd\">"
        "<r a=\"1\" b>"
        "<empty/>"
        "<one x=\"&quot;\">a&amp;b</one>"
        "<many><c/>mixed<!-- note --><![CDATA[ x<y ]]><![INCLUDE[ inc ]]></many>"
        "</r>";
    CXmlParser parser;
    ParseText(parser, text);
    // Default arguments indent with tabs and end each node with a line feed. Comment, CDATA and
    // include values are written trimmed, so ' note ' comes back as 'note'.
    EXPECT_EQ(tavrin::WriteXmlText(parser.GetDocument()),
              "<?xml version=\"1.0\"?>\n"
              "<!DOCTYPE r SYSTEM \"r.dtd\">\n"
              "<r a=\"1\" b>\n"
              "\t<empty/>\n"
              "\t<one x=\"&quot;\">a&amp;b</one>\n"
              "\t<many>\n"
              "\t\t<c/>\n"
              "\t\tmixed\n"
              "\t\t<!--note-->\n"
              "\t\t<![CDATA[x<y]]>\n"
              "\t\t<![INCLUDE[inc]]>\n"
              "\t</many>\n"
              "</r>\n");
    // A '\0' indent with line feeds off writes everything on one line with no layout bytes.
    EXPECT_EQ(tavrin::WriteXmlText(parser.GetDocument(), '\0', false),
              "<?xml version=\"1.0\"?><!DOCTYPE r SYSTEM \"r.dtd\"><r a=\"1\" b><empty/><one x=\"&quot;\">a&amp;b</one>"
              "<many><c/>mixed<!--note--><![CDATA[x<y]]><![INCLUDE[inc]]></many></r>");
}

// A value read from single quotes keeps its double quotes as entities,
// wherever they stand, in short values and long ones.
TEST(XmlWriter, DoubleQuotesInAValueAreWrittenAsEntities)
{
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"", ""},
        {"\"", "&quot;"},
        {"x\"y", "x&quot;y"},
        {"\"a\"b\"", "&quot;a&quot;b&quot;"},
        {"sixteen bytes \"!", "sixteen bytes &quot;!"},
        {"seventeen bytes \"!", "seventeen bytes &quot;!"},
        {"a long value, \"quoted\" twice, and \"again\" at its end\"",
         "a long value, &quot;quoted&quot; twice, and &quot;again&quot; at its end&quot;"},
        {"no quote in a value longer than sixteen", "no quote in a value longer than sixteen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The parser reads the text in place: it outlives the parse.
        const std::string text = std::string("<r a='") + c.value + "' b=\"1\"/>";
        CXmlParser parser;
        ParseText(parser, text);
        // The single quotes around a are rewritten as double quotes, while b, read from double
        // quotes, passes unchanged.
        EXPECT_EQ(tavrin::WriteXmlText(parser.GetDocument(), '\0', false),
                  std::string("<r a=\"") + c.written + "\" b=\"1\"/>");
    }
}

TEST(XmlWriter, WritesDoctypeSubsetAndDeclarations)
{
    std::string text = "<!DOCTYPE m [<!ENTITY nbsp \"&#160;\"><!-- skipped --><!ELEMENT m ANY><!ATTLIST m a CDATA #IMPLIED><!NOTATION n SYSTEM \"x\">]>";
    CXmlParser parser;
    ParseText(parser, text);
    // With the default options, the subset's declarations become children and are written one per
    // line inside brackets on lines of their own. The comment in the subset is dropped on reading.
    EXPECT_EQ(tavrin::WriteXmlText(parser.GetDocument()),
              "<!DOCTYPE m\n"
              "[\n"
              "\t<!ENTITY nbsp \"&#160;\">\n"
              "\t<!ELEMENT m ANY>\n"
              "\t<!ATTLIST m a CDATA #IMPLIED>\n"
              "\t<!NOTATION n SYSTEM \"x\">\n"
              "]>\n");

    std::string unparsed = "<!DOCTYPE m [ <!ENTITY a \"b\"> ]>";
    parser.Create();
    // Without XML_PARSE_DTD, the subset stays one raw value. It is written as read, trimmed of the
    // blanks at its edges, with no children.
    parser.Parse(unparsed.c_str(), parser.GetDocument(), 4, XML_PARSE_DEFAULT & ~XML_PARSE_DTD);
    EXPECT_EQ(tavrin::WriteXmlText(parser.GetDocument()), "<!DOCTYPE m [<!ENTITY a \"b\">]>\n");
}

TEST(XmlWriter, NodesWithoutNameOrValue)
{
    CXmlParser parser;
    parser.Create();
    // None of these hand-built nodes gets a name or value. A nameless element is written as
    // anonymous, and nameless text, comment and declaration nodes write only their indentation
    // line.
    CXmlNode root = parser.GetDocument().AppendChild(XmlElement);
    root.AppendChild(XmlPcdata);
    root.AppendChild(XmlComment);
    root.AppendChild(XmlEntityDecl);
    // A text child set to an empty value still gives this element separate open and close tags
    // instead of the self-closing form.
    root.AppendChild(XmlElement).AppendChild(XmlPcdata).SetValue("");
    EXPECT_EQ(tavrin::WriteXmlText(parser.GetDocument()),
              "<anonymous>\n\t\n\t\n\t\n\t<anonymous></anonymous>\n</anonymous>\n");
}

// The reader keeps the text after markup it drops inside an element, so an
// element can hold texts in a row: written and read again, they are the same
// texts, wherever the dropped markup stood and however the text is laid out.
TEST(XmlWriter, TextsInARowReadBackAsTheyWere)
{
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"<host><!ENTITY c>10.0.0.1</host>", "host{'10.0.0.1'}"},
        {"<host>10.0.0.1<!ENTITY c>junk</host>", "host{'10.0.0.1' 'junk'}"},
        {"<host>10.0.0.1<!ENTITY c></host>", "host{'10.0.0.1'}"},
        {"<a>x<!ELEMENT e ANY>y<!ATTLIST a b CDATA #IMPLIED>z</a>", "a{'x' 'y' 'z'}"},
        {"<b>><!>t", "b{'>' 't'}"},
        {"<a><c/>x<! junk >y<c/>z<!>w</a>", "a{c 'x' 'y' c 'z' 'w'}"},
        {"<r><a>x<!>y</a><a>z</a></r>", "r{a{'x' 'y'} a{'z'}}"},
    };
    // In '<b>><!>t' a lone '>' stays text, and the bare '<!>' is dropped between two texts. Each
    // row is written in both layouts and read again, and the second write must equal the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        CXmlParser parser;
        ParseText(parser, text);
        ASSERT_EQ(DumpXml(parser.GetDocument()), c.tree);
        for (bool lineFeeds : {true, false}) {
            // lineFeeds picks tab indentation with line feeds, or a '\0' indent with none.
            const std::string written = tavrin::WriteXmlText(parser.GetDocument(), lineFeeds ? '\t' : '\0', lineFeeds);
            CXmlParser again;
            ParseText(again, written);
            EXPECT_EQ(DumpXml(again.GetDocument()), c.tree) << written;
            EXPECT_EQ(tavrin::WriteXmlText(again.GetDocument(), lineFeeds ? '\t' : '\0', lineFeeds), written);
        }
    }
}

TEST(XmlWriter, DocumentWithoutChildrenWritesNothing)
{
    CXmlParser parser;
    parser.Create();
    // An empty document and a default-constructed CXmlNode both write nothing.
    EXPECT_EQ(tavrin::WriteXmlText(parser.GetDocument()), "");
    EXPECT_EQ(tavrin::WriteXmlText(CXmlNode()), "");
}

TEST(XmlWriter, SubtreeOfOneNode)
{
    CXmlParser parser;
    std::string text = "<r><a><b>1</b></a></r>";
    ParseText(parser, text);
    // Writing starts at the given node, so a is laid out as the top level, at indentation zero.
    EXPECT_EQ(tavrin::WriteXmlText(parser.GetDocument().FindElement("a")), "<a>\n\t<b>1</b>\n</a>\n");
}

TEST(XmlWriter, FailedStreamStopsWriting)
{
    CXmlParser parser;
    std::string text = "<r><a>1</a></r>";
    ParseText(parser, text);
    std::ostringstream stream;
    // With badbit set before any write, nothing reaches the stream. The same tree written to a
    // good stream shows what would have gone out.
    stream.setstate(std::ios::badbit);
    WriteXmlDocument(stream, parser.GetDocument(), '\t', TRUE);
    EXPECT_EQ(stream.str(), "");
    std::ostringstream good;
    WriteXmlDocument(good, parser.GetDocument(), '\t', TRUE);
    EXPECT_EQ(good.str(), "<r>\n\t<a>1</a>\n</r>\n");
}

TEST(XmlWriter, DeepTreeNeedsNoStack)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += "<a>";
    CXmlParser parser;
    ParseText(parser, text);
    std::string out = tavrin::WriteXmlText(parser.GetDocument(), '\0', false);
    // The innermost a is written as <a/> (4 bytes). Each of the other 99999 levels writes <a> and
    // </a> (7 bytes), with no layout bytes in this mode.
    EXPECT_EQ(out.size(), 99999u * 7 + 4);
}

// The bytes of a store file written through the file's operations.
class XmlTextForm : public testing::Test {
protected:
    // Both helpers resolve relative names inside the fixture's TempDir: Path gives the program's
    // form for CXmlFile, and Read gives the raw bytes.
    std::string Path(const std::string& relative) { return tavrin::ProgramPath((m_dir.Path() / relative).string()).GetString(); }
    std::string Read(const std::string& relative) { return TempDir::Read(m_dir.Path() / relative); }
    TempDir m_dir;
};

// These are the bytes GoldenBytes must produce. Attributes appear in the order they were set,
// spaces and <, >, & are escaped, the non-ASCII user name stays as is, and the line feed inside
// content is written raw.
const char kGolden[] =
    "<message>\n"
    "\t<item read=\"0\" custo_id=\"1\" id=\"42\">\n"
    "\t\t<title>a&nbsp;&lt;b&gt;&amp;c</title>\n"
    "\t\t<time>2008-01-02&nbsp;03:04</time>\n"
    "\t\t<user>张三</user>\n"
    "\t\t<content>&nbsp;one\ntwo&nbsp;</content>\n"
    "\t\t<empty></empty>\n"
    "\t</item>\n"
    "\t<last/>\n"
    "</message>\n";

TEST_F(XmlTextForm, GoldenBytes)
{
    CXmlFile file;
    // golden.xml does not exist yet, but the load with TRUE succeeds. FindChildElem with TRUE then
    // yields message and item in the new document, and the following calls act inside item.
    ASSERT_TRUE(file.Load(Path("golden.xml").c_str(), TRUE));
    ASSERT_TRUE(file.FindChildElem("message", TRUE));
    ASSERT_TRUE(file.FindChildElem("item", TRUE));
    file.SetAttribInt("read", 0);
    file.SetAttrib("custo_id", "1");
    file.SetAttrib("id", "42");
    file.AddChildElem("title", "a <b>&c");
    file.AddChildElem("time", "2008-01-02 03:04");
    file.AddChildElem("user", "张三");
    file.AddChildElem("content", " one\ntwo ");
    file.AddChildElem("empty", "");
    // OutOfElem steps back up to message, so last becomes item's sibling, not its child.
    file.OutOfElem();
    file.CreateChildElem("last");
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(Read("golden.xml"), kGolden);
}

TEST_F(XmlTextForm, SaveLoadSaveGivesSameBytesAndValues)
{
    m_dir.Write("a.xml", kGolden);
    CXmlFile file;
    ASSERT_TRUE(file.Load(Path("a.xml").c_str(), FALSE));
    ASSERT_TRUE(file.FindChildElem("message"));
    ASSERT_TRUE(file.FindChildElem("item"));
    // Values come back unescaped. The &nbsp; at both edges of content keeps blanks that plain
    // spaces would lose to trimming.
    EXPECT_EQ(file.GetChildData("title"), "a <b>&c");
    EXPECT_EQ(file.GetChildData("user"), "张三");
    EXPECT_EQ(file.GetChildData("content"), " one\ntwo ");
    ASSERT_TRUE(file.SaveAs(Path("b.xml").c_str()));
    // An element whose text was set empty reads back without a text child.
    std::string expected = kGolden;
    // 15 is the length of "<empty></empty>".
    expected.replace(expected.find("<empty></empty>"), 15, "<empty/>");
    EXPECT_EQ(Read("b.xml"), expected);
    CXmlFile again;
    ASSERT_TRUE(again.Load(Path("b.xml").c_str(), FALSE));
    // A second load and save must not change the bytes again.
    ASSERT_TRUE(again.SaveAs(Path("c.xml").c_str()));
    EXPECT_EQ(Read("c.xml"), expected);
}

TEST_F(XmlTextForm, EdgeWhitespaceOfValues)
{
    CXmlFile file;
    file.Load(Path("ws.xml").c_str(), TRUE);
    file.FindChildElem("r", TRUE);
    // Spaces are written as &nbsp; and survive. The tab, carriage return and line feed are written
    // raw and trimmed on reading. Text that already looks like an entity is escaped again and
    // reads back as typed.
    file.AddChildElem("spaces", "  x  ");
    file.AddChildElem("tabs", "\tx\r\n");
    file.AddChildElem("entity", "&amp; typed");
    ASSERT_TRUE(file.Save());
    CXmlFile reread;
    ASSERT_TRUE(reread.Load(Path("ws.xml").c_str(), FALSE));
    reread.FindChildElem("r");
    EXPECT_EQ(reread.GetChildData("spaces"), "  x  ");
    EXPECT_EQ(reread.GetChildData("tabs"), "x");  // the parser trims them
    EXPECT_EQ(reread.GetChildData("entity"), "&amp; typed");
}

TEST_F(XmlTextForm, GbkTextRoundTrips)
{
    // Every double-byte GBK character whose trail byte is a markup-free
    // ASCII byte ('\\', '|', '`', '@', '[', ']', letters).
    std::string text;
    // Five lead bytes times nine trail bytes give 45 pairs. Text with blanks at both edges
    // follows, stored both as element text and as an attribute value.
    for (int lead : {0x81, 0x95, 0xB0, 0xD6, 0xFE})
        for (int trail : {0x40, 0x5B, 0x5C, 0x5D, 0x60, 0x7C, 0x80, 0xA1, 0xFE})
            text += {static_cast<char>(lead), static_cast<char>(trail)};
    text += " 中文 ";
    CXmlFile file;
    file.Load(Path("gbk.xml").c_str(), TRUE);
    file.FindChildElem("r", TRUE);
    file.AddChildElem("t", text.c_str());
    file.SetAttrib("a", text.c_str());
    ASSERT_TRUE(file.Save());
    CXmlFile reread;
    ASSERT_TRUE(reread.Load(Path("gbk.xml").c_str(), FALSE));
    reread.FindChildElem("r");
    EXPECT_EQ(reread.GetChildData("t").Str(), text);
    EXPECT_EQ(reread.GetAttrib("a").Str(), text);
}

TEST_F(XmlTextForm, EmptyDocumentWritesEmptyFile)
{
    CXmlFile file;
    ASSERT_TRUE(file.Load(Path("none.xml").c_str(), TRUE));
    // Loading an absent file with TRUE marks the document modified, so Save writes it. A document
    // with no children writes a zero-byte file, and the save clears the modified flag.
    EXPECT_TRUE(file.IsModified());
    ASSERT_TRUE(file.Save());
    EXPECT_FALSE(file.IsModified());
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path() / "none.xml"));
    EXPECT_EQ(Read("none.xml"), "");
}

} // namespace

namespace {

// Counts the bytes written and refuses everything past a bound, so a writer
// that runs away stops early instead of filling the disk.
class BoundedOutput : public tavrin::XmlOutput {
public:
    explicit BoundedOutput(size_t bound) : m_bound(bound) {}
    ~BoundedOutput() override { Flush(); }
    size_t Count() const { return m_count; }

protected:
    // Counts every byte offered, even past the bound, so Count shows how much was attempted. It
    // returns false once the total exceeds m_bound: with a bound of 10, sinks of 6 and 4 bytes
    // pass and any further byte is refused.
    bool Sink(const char*, size_t size) override
    {
        m_count += size;
        return m_count <= m_bound;
    }

private:
    size_t m_bound;
    size_t m_count = 0;
};

} // namespace

// Pieces of every short length, at every offset of the buffer's end, come
// out as they went in.
TEST_F(XmlTextForm, OutputKeepsPiecesOfEveryLengthWhole)
{
    // 100 printable bytes that cycle through 90 values starting at '!'.
    std::string source;
    for (int i = 0; i < 100; ++i)
        source.push_back(static_cast<char>('!' + i % 90));
    std::string expected, written;
    {
        tavrin::XmlStringOutput out(written);
        // About three buffers' worth, so that pieces also meet its end.
        for (size_t round = 0; expected.size() < 200 * 1024; ++round) {
            for (size_t length = 0; length <= 40; ++length) {
                // from stays at most 99 - length, so each piece fits in source. For round 1 and
                // length 40, (7 + 40) % 60 = 47, giving bytes 47 to 86. A round writes 820 bytes
                // of pieces and 41 separators.
                const size_t from = (round * 7 + length) % (source.size() - length);
                out.Write(source.data() + from, length);
                expected.append(source, from, length);
                out.Put('|');
                expected.push_back('|');
            }
        }
        // Flush must succeed before out goes out of scope and written is compared.
        ASSERT_TRUE(out.Flush());
    }
    // The strings are compared with ==, so a failure does not print two 200 KB strings; the size
    // check beside it gives a readable difference.
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(written.size(), expected.size());
}

// Indentation stops growing at 64 levels, so a deeply nested file (as deep
// as a file may be) saves to a size linear in its own and reads back as the
// same tree.
TEST_F(XmlTextForm, DeepNestingSavesLinearly)
{
    // depth is the most a file may nest, so this file loads whole.
    const int depth = static_cast<int>(kMaxXmlDepth);
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    text += "x";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    m_dir.Write("deep.xml", text);
    CXmlFile file;
    ASSERT_TRUE(file.Load(Path("deep.xml").c_str(), FALSE));
    CXmlCursor cursor(file);
    {
        // The bound of 32 times the input size only stops a runaway writer early; the real limit
        // is checked below.
        BoundedOutput out(text.size() * 32);
        WriteXmlDocument(out, file.GetNode(cursor.GetId()), '\t', TRUE);
        ASSERT_TRUE(out.Flush());
        // Each level: at most 64 tabs, its tags and two line feeds.
        EXPECT_LE(out.Count(), static_cast<size_t>(depth) * (2 * 64 + 9));
    }
    // The saved file keeps the same per-level limit of 2 * 64 + 9 = 137 bytes: two runs of at most
    // 64 tabs, 7 bytes for <a> and </a>, and two line feeds.
    ASSERT_TRUE(file.SaveAs(Path("saved.xml").c_str()));
    EXPECT_LE(std::filesystem::file_size(m_dir.Path() / "saved.xml"), static_cast<size_t>(depth) * (2 * 64 + 9));
    std::string saved = tavrin::WriteXmlText(file.GetNode(cursor.GetId()));
    // The innermost element sits at the cap of 64 tabs with its text inline, and no line anywhere
    // holds 65 tabs.
    EXPECT_NE(saved.find("\n" + std::string(64, '\t') + "<a>x</a>\n" + std::string(64, '\t') + "</a>\n"),
              std::string::npos);
    EXPECT_EQ(saved.find(std::string(65, '\t')), std::string::npos);
    // Without the layout it is the file that was loaded.
    saved.erase(std::remove_if(saved.begin(), saved.end(), [](char c) { return c == '\t' || c == '\n'; }),
                saved.end());
    // Removing tabs and line feeds restores the input exactly, since the input had none of its
    // own.
    EXPECT_TRUE(saved == text);
}
