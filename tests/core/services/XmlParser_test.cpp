/*
 * Checks CXmlParser against the DumpXml notation. It runs a table of small texts, each parsed with
 * ParseText and its tree compared as a string. Single tests then cover parse options, parsing into
 * an existing element, searches over runs of every length, and nesting far deeper than a call
 * stack. The XmlLoadFile fixture writes bytes into a TempDir, turns the path into the program's
 * form with ProgramPath and loads it. Its tests cover failure, damage, chunked and pipe reads,
 * reloads, and fixtures that round-trip through WriteXmlText.
 */
#include "core/services/XmlParser.h"

#include "core/services/XmlText.h"
#include "platform/base/Path.h"
#include "tests/core/services/XmlTestUtil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using tavrin::test::DumpXml;
using tavrin::test::ParseText;

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    const char* tree;
};

// gtest finds this overload by argument lookup and prints a failing case by its name instead of
// dumping its bytes.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class XmlParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(XmlParseTable, BuildsTree)
{
    const ParseCase& c = GetParam();
    CXmlParser parser;
    ParseText(parser, c.text);
    // The input is streamed after a mismatch, so the failing text shows beside both trees.
    EXPECT_EQ(DumpXml(parser.GetDocument()), c.tree) << c.text;
}

// Several rows set limits. Trimming removes blanks only at a text's edges, so 'x  y' keeps its two
// inner spaces. Entities stay undecoded. An end tag closes the open element whatever its name. A
// truncated text keeps what was complete before the cut.
const ParseCase kParseCases[] = {
    {"EmptyElement", "<a/>", "a"},
    {"Text", "<a>text</a>", "a{'text'}"},
    {"IndentedElementsMakeNoTextNodes", "  <a>\n\t <b>x</b>\n\t<c/>\n</a>  ", "a{b{'x'} c}"},
    {"TextTrimmedOnBothSides", "<a> \t\r\n x  y \n</a>", "a{'x  y'}"},
    {"LineEndOnlyMakesNoChild", "<a>\n</a>", "a"},
    {"SingleByteAfterWhitespace", "<a>   x</a>", "a{'x'}"},
    {"BothQuoteStyles", "<a x=\"1\" y='2'/>", "a[x=1,y=2]"},
    {"QuotesInsideOtherQuotes", "<a x=\"it's\" y='say \"hi\"'/>", "a[x=it's,y=say \"hi\"]"},
    {"AttributeSpacingAndTrim", "<a x = \" 1 \"\n\ty='2'/>", "a[x=1,y=2]"},
    {"BareAttribute", "<a b c=\"1\"/>", "a[b,c=1]"},
    {"EntitiesStayAsWritten", "<a t=\"&quot;\">&amp;&lt;&nbsp;&#65;</a>", "a[t=&quot;]{'&amp;&lt;&nbsp;&#65;'}"},
    {"Comment", "<a><!--  c  --></a>", "a{#'c'}"},
    {"CommentOfSpaces", "<a><!--   --></a>", "a{#''}"},
    {"TextAfterComment", "<a><!--c--> t </a>", "a{#'c' 't'}"},
    {"Cdata", "<a><![CDATA[ <x> & ]]></a>", "a{C'<x> &'}"},
    {"Include", "<![INCLUDE[ x ]]>", "I'x'"},
    {"ProcessingInstruction", "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<r/>", "?xml[version=1.0,encoding=GBK] r"},
    {"BadProcessingInstructionSkipped", "<? junk ><r/>", "r"},
    {"Doctype", "<!DOCTYPE message SYSTEM \"m.dtd\">\n<r/>", "!DOCTYPE[message=message,SYSTEM=SYSTEM,=m.dtd]'' r"},
    {"DoctypeSubsetEndsParse",
     "<!DOCTYPE m [\n <!ENTITY nbsp \"&#160;\">\n <!ELEMENT m ANY>\n <!ENTITY % p \"a>b\">\n]><r/>",
     "!DOCTYPE[m=m]'<!ENTITY nbsp \"&#160;\">\n <!ELEMENT m ANY>\n <!ENTITY % p \"a>b\">'"
     "{!9:nbsp'\"&#160;\"' !11:m'ANY' !9:% p'\"a>b\"'}"},
    {"NestedBracketsInSubset", "<!DOCTYPE m [ <![INCLUDE[ <!ATTLIST m a CDATA #IMPLIED> ]]> ]>",
     "!DOCTYPE[m=m]'<![INCLUDE[ <!ATTLIST m a CDATA #IMPLIED> ]]>'{I'<!ATTLIST m a CDATA #IMPLIED>'}"},
    {"SeveralTopLevelElements", "<a/><b>1</b><c/>", "a b{'1'} c"},
    {"EndTagNameNotCompared", "<a><b></a><c/></b>", "a{b c}"},
    {"SurplusEndTagsIgnored", "</x></y><a></a></a></z><b/>", "a b"},
    {"MixedContent", "<a>x<b/>y<c>1</c>z</a>", "a{'x' b 'y' c{'1'} 'z'}"},
    {"LoneLessThanStaysInText", "<a>1 < 2</a>", "a{'1 < 2'}"},
    // Only a letter, '_', ':' or a whole GBK character after '<' opens an element.
    {"DamagedByteAfterLessThanIsText", "<a>x <\xB0 y</a><b/>", "a{'x <\xB0 y'} b"},
    {"LeadByteWithoutTrailIsText", "<a><\x81\x7F</a>", "a{'<\x81\x7F'}"},
    {"DigitAfterLessThanIsText", "<a>1 <9 x</a>", "a{'1 <9 x'}"},
    {"LessThanAtTheEndIsText", "<a>x <", "a{'x <'}"},
    {"GbkNamesAndText", "<名字 属性=\"值\">中文 内容</名字>", "名字[属性=值]{'中文 内容'}"},
    {"TruncatedInText", "<a><b>te", "a{b{'te'}}"},
    {"TruncatedInAttribute", "<a><b x=\"1", "a{b}"},
    {"TruncatedInComment", "<a>t<!-- abc", "a{'t'}"},
    {"TruncatedInEndTag", "<a>t</a", "a{'t'}"},
    {"TruncatedAfterLessThan", "<a/><", "a"},
    {"TextOutsideElementsSkipped", "junk<a/>junk", "a"},
    // A declaration inside an element is damage: dropped, and the element's
    // text after it stays.
    {"DeclarationInElementKeepsTheTextAfterIt", "<host><!ENTITY c>10.0.0.1</host>", "host{'10.0.0.1'}"},
    {"DeclarationsBetweenTexts", "<a>x<!ELEMENT e ANY>y<!ATTLIST a b CDATA #IMPLIED></a>", "a{'x' 'y'}"},
    {"DoctypeInElementKeepsTheTextAfterIt", "<a><!DOCTYPE a>t</a>", "a{!DOCTYPE[a=a]'' 't'}"},
    {"BangWithoutNameInElementKeepsTheTextAfterIt", "<a><! junk >t</a>", "a{'t'}"},
    {"DeclarationBeforeTheFirstElementStays", "<!ENTITY c \"x\"><r/>", "!9:c'\"x\"' r"},
    {"WhitespaceOnly", " \t\r\n ", ""},
};

// The lambda names each instance after its row, so row names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Xml, XmlParseTable, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(XmlParse, OptionsSkipNodeKinds)
{
    std::string text = "<?pi a=\"1\"?><!--c--><!DOCTYPE d><r><![CDATA[x]]> t </r>";
    CXmlParser parser;
    parser.Create();
    // Options 0 keep only elements and text. The processing instruction, comment, doctype and
    // CDATA are dropped, and ' t ' keeps its blanks, so trimming belongs to the default options.
    parser.Parse(text.c_str(), parser.GetDocument(), 4, 0);
    EXPECT_EQ(DumpXml(parser.GetDocument()), "r{' t '}");
}

TEST(XmlParse, ParseIntoElementAppendsToItsChildren)
{
    std::string first = "<r><a/></r>";
    std::string second = "<b/></r><c/>";
    CXmlParser parser;
    ParseText(parser, first);
    CXmlNode root = parser.GetDocument().FindElement("r");
    // Parsing into r appends after its existing child a. The stray </r> is ignored there, so c
    // also lands in r, giving a, b, c in that order.
    parser.Parse(second.c_str(), root, 4, XML_PARSE_DEFAULT);
    // The stray end tag cannot climb above the node parsed into.
    EXPECT_EQ(DumpXml(parser.GetDocument()), "r{a b c}");
}

// Markup, quotes, names and blanks at every distance from where a search
// starts, short and long: the searches look at many bytes at a time and
// must neither miss nor pass the first match, nor read past the text.
TEST(XmlParse, FindsMarkupAtEveryDistance)
{
    // Lengths 0 to 40 cover every short offset. Lengths 250 to 270 are long enough for the
    // searches' many-byte steps to repeat and end at each alignment.
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    for (size_t n = 250; n <= 270; ++n)
        lengths.push_back(n);
    for (size_t n : lengths) {
        // run cycles through the alphabet. name starts with 'n' and puts '_' at every third
        // position, so for n = 1 run is "a" and name is "n_".
        std::string run, name = "n";
        for (size_t i = 0; i < n; ++i) {
            run.push_back(static_cast<char>('a' + i % 26));
            name.push_back(static_cast<char>(i % 3 ? 'a' + i % 26 : '_'));
        }
        // Blank runs are n % 37 bytes long: spaces for odd n, tabs for even n, and none for n = 0.
        const std::string blanks(n % 37, n % 2 ? ' ' : '\t');
        const std::string text = "<r v=\"" + run + "\" w='" + run + "'>" + blanks + run + "<" + name + blanks + "/>" +
                                 blanks + "<" + name + ">" + run + "</" + name + ">" + blanks + "</r>";
        // An empty run makes no text child, so both the text and the inner element's braces drop
        // out. For n = 0 the tree is r[v=,w=]{n n}. For n = 1 it is r[v=a,w=a]{'a' n_ n_{'a'}},
        // with the blank before 'a' trimmed.
        const std::string value = run.empty() ? "" : "'" + run + "' ";
        CXmlParser parser;
        ParseText(parser, text);
        EXPECT_EQ(DumpXml(parser.GetDocument()),
                  "r[v=" + run + ",w=" + run + "]{" + value + name + " " + name + (run.empty() ? "" : "{'" + run + "'}") + "}")
            << n;
    }
}

TEST(XmlParse, DeepNestingNeedsNoStack)
{
    std::string text;
    // The text is 200000 unclosed <a> tags, each nested inside the one before, all still open at
    // the end.
    for (int i = 0; i < 200000; ++i)
        text += "<a>";
    CXmlParser parser;
    ParseText(parser, text);
    CXmlNode n = parser.GetDocument();
    int depth = 0;
    // Follows first children to the bottom, counting one level per step.
    while (n.GetChildCount()) {
        n = *n.ChildrenBegin();
        ++depth;
    }
    EXPECT_EQ(depth, 200000);
    // A search for a name absent from the whole chain must walk every level and come back empty.
    EXPECT_TRUE(parser.GetDocument().FindElement("b").IsEmpty());
}

class XmlLoadFile : public testing::Test {
protected:
    // Writes the bytes into the fixture's temporary directory and returns the path in the
    // program's form that LoadFile takes.
    CString Path(const std::string& name, const std::string& bytes) { return tavrin::ProgramPath(m_dir.Write(name, bytes).string()); }
    tavrin::test::TempDir m_dir;
};

TEST_F(XmlLoadFile, MissingOrEmptyFileFails)
{
    CXmlParser parser;
    // An empty file fails, and the failure leaves GetDocument an empty handle, unlike a loaded
    // document with no children.
    EXPECT_FALSE(parser.LoadFile(Path("empty.xml", "")));
    EXPECT_TRUE(parser.GetDocument().IsEmpty());
    // This name is formed by appending to an existing file's path and opens no file.
    EXPECT_FALSE(parser.LoadFile(Path("x", "") + "\\missing.xml"));
    EXPECT_FALSE(parser.LoadFile(nullptr));
    EXPECT_FALSE(parser.LoadFile(""));
    EXPECT_TRUE(parser.GetDocument().IsEmpty());
}

TEST_F(XmlLoadFile, WhitespaceOnlyFileIsEmptyDocument)
{
    CXmlParser parser;
    // Blanks alone still load. The document exists, so IsEmpty is false, but it holds no children.
    ASSERT_TRUE(parser.LoadFile(Path("ws.xml", " \n\t\n")));
    EXPECT_FALSE(parser.GetDocument().IsEmpty());
    EXPECT_EQ(parser.GetDocument().GetChildCount(), 0);
}

TEST_F(XmlLoadFile, MalformedFileLoadsAsFarAsItParses)
{
    CXmlParser parser;
    // The cut inside the second item's <tit keeps everything parsed so far, including the
    // unfinished element tit, and the load still reports success.
    ASSERT_TRUE(parser.LoadFile(Path("bad.xml", "<message><item id=\"1\"><title>x</title></item><item id=\"2\"><tit")));
    EXPECT_EQ(DumpXml(parser.GetDocument()), "message{item[id=1]{title{'x'}} item[id=2]{tit}}");
}

TEST_F(XmlLoadFile, NulByteEndsText)
{
    CXmlParser parser;
    // The length 13 is given so the NUL and the <b/> after it reach the file; the bare literal
    // would stop at the NUL. Parsing stops at that byte, so b never appears.
    ASSERT_TRUE(parser.LoadFile(Path("nul.xml", std::string("<a>x</a>\0<b/>", 13))));
    EXPECT_EQ(DumpXml(parser.GetDocument()), "a{'x'}");
}

// Whether a loaded file was read whole: what it holds after damage.
TEST_F(XmlLoadFile, TellsAFileReadWholeFromADamagedOne)
{
    std::string deep, deepEnd;
    // deep opens kMaxXmlDepth + 1 levels and allowed exactly kMaxXmlDepth, so these two rows sit
    // on either side of the depth limit.
    for (size_t i = 0; i <= kMaxXmlDepth; ++i) {
        deep += "<a>";
        deepEnd += "</a>";
    }
    std::string allowed, allowedEnd;
    for (size_t i = 0; i < kMaxXmlDepth; ++i) {
        allowed += "<a>";
        allowedEnd += "</a>";
    }
    const struct {
        const char* what;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"well formed", "<?xml version=\"1.0\"?>\n<m><item id=\"1\"/><!-- c --></m>\n", true},
        {"blanks only", " \n\t", true},
        {"nested to the limit", allowed + allowedEnd, true},
        {"cut inside an element", "<m><item id=\"1\"><title>x</ti", false},
        {"cut inside a tag", "<m><item id=\"1", false},
        {"cut inside a comment", "<m><!-- c", false},
        {"a NUL inside", std::string("<m><a/>") + '\0' + "<b/></m>", false},
        {"nested past the limit", deep + deepEnd, false},
        {"random bytes", "\x8a\x13zq&;\xff\x01 junk", false},
        {"UTF-16", std::string("\xff\xfe<\0m\0/\0>\0", 10), false},
    };
    // LoadFile succeeds for every row, damaged or not. Only IsWhole tells the rows apart: it is
    // true for text that parsed fully and false for cuts, a NUL, excess depth, random bytes and
    // UTF-16.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CXmlParser parser;
        ASSERT_TRUE(parser.LoadFile(Path("f.xml", c.bytes)));
        EXPECT_EQ(parser.IsWhole(), c.whole);
    }
}

TEST_F(XmlLoadFile, ChunksEndExactlyAtTheFileEnd)
{
    // Read in chunks of 8 bytes: files ending on, just before and just after
    // a chunk boundary, and a NUL in a later chunk.
    const std::string text = "<a><b>12</b></a>";  // 16 bytes
    // With 8-byte chunks, the 16-byte text ends exactly on a boundary and 15 bytes end one byte
    // short; the missing '>' leaves a truncated end tag with the same tree. The trailing blank
    // spills one byte into a third chunk. In the last variant the NUL is byte 16, the first byte
    // of the third chunk.
    for (const std::string& bytes : {text, text.substr(0, 15), text + " ", text + std::string("\0<c/>", 5)}) {
        CXmlParser parser;
        ASSERT_TRUE(parser.LoadFile(Path("chunks.xml", bytes), XML_PARSE_KEEP_OPTIONS, 8)) << bytes;
        EXPECT_EQ(DumpXml(parser.GetDocument()), "a{b{'12'}}") << bytes;
    }
    // A file of one NUL holds bytes: it loads as an empty document.
    CXmlParser parser;
    // One NUL byte loads, unlike an empty file. The file has bytes, and the NUL ends the text
    // before anything parses.
    ASSERT_TRUE(parser.LoadFile(Path("nul-only.xml", std::string("\0", 1)), XML_PARSE_KEEP_OPTIONS, 8));
    EXPECT_EQ(parser.GetDocument().GetChildCount(), 0);
}

TEST_F(XmlLoadFile, FileLongerThanItsReportedSizeIsReadWhole)
{
    // A pipe reports no size: the text is still read to its end.
    std::string items;
    for (int i = 0; i < 50; ++i)
        items += "<i>" + std::to_string(i) + "</i>";
    std::string fifo = (m_dir.Path() / "pipe.xml").string();
    // A named pipe reports no size, so LoadFile must keep reading 64-byte chunks until the writer
    // closes. The 447 bytes of text take seven chunks.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
    // thread. join comes before the assertions, so no early return leaves the thread running.
    std::thread writer([&] {
        int fd = open(fifo.c_str(), O_WRONLY);
        std::string text = "<r>" + items + "</r>";
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    });
    CXmlParser parser;
    bool loaded = parser.LoadFile(tavrin::ProgramPath(fifo), XML_PARSE_KEEP_OPTIONS, 64);
    writer.join();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(parser.GetDocument().FindElement("r").GetChildCount(), 50);
}

TEST_F(XmlLoadFile, ReloadReplacesTreeAndEmptiesOldHandles)
{
    CXmlParser parser;
    ASSERT_TRUE(parser.LoadFile(Path("a.xml", "<a><b/></a>")));
    // b is a handle into the first tree. After the second load it reads as empty, with an empty
    // name.
    CXmlNode b = parser.GetDocument().FindElement("b");
    ASSERT_FALSE(b.IsEmpty());
    ASSERT_TRUE(parser.LoadFile(Path("c.xml", "<c/>")));
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.GetName(), "");
    EXPECT_EQ(DumpXml(parser.GetDocument()), "c");
    // Create discards the loaded tree too, leaving a document that writes as nothing.
    parser.Create();
    EXPECT_EQ(DumpXml(parser.GetDocument()), "");
}

// A damaged byte after a stray '<' in one item's text once opened an element
// that swallowed every following item.
TEST_F(XmlLoadFile, StrayLessThanInOneItemKeepsEveryItem)
{
    std::string text = "<message>\n";
    for (int i = 0; i < 1000; ++i) {
        // Only item 3's title holds a '<' followed by a lone high byte; the other 999 titles are
        // plain.
        std::string title = i == 3 ? "a <\xB0 b" : "t" + std::to_string(i);
        text += "\t<item custo_id=\"" + std::to_string(i) + "\">\n\t\t<title>" + title + "</title>\n\t</item>\n";
    }
    text += "</message>\n";
    CXmlParser parser;
    ASSERT_TRUE(parser.LoadFile(Path("message.xml", text)));
    CXmlNode root = parser.GetDocument().FindElement("message");
    // All 1000 items must stay children of message, and item 3 must keep the damaged bytes as its
    // text.
    EXPECT_EQ(root.GetChildCount(), 1000);
    auto it = root.ChildrenBegin();
    for (int i = 0; i < 3; ++i)
        ++it;
    EXPECT_EQ(DumpXml(*it), "item[custo_id=3]{title{'a <\xB0 b'}}");
}

// Files in the program's own form read and write back byte for byte, with
// the tree they had.
TEST_F(XmlLoadFile, StoredFilesKeepTheirBytes)
{
    // Each fixture is loaded, written and loaded again. Both trees must match, and writing the
    // reloaded tree must give the same bytes as the first write.
    for (const char* name : {"model/contact.xml", "model/message.xml", "model/private.xml", "model/tavrin.xml"}) {
        std::string bytes = tavrin::test::TempDir::Read(tavrin::test::Fixture(name));
        ASSERT_FALSE(bytes.empty()) << name;
        CXmlParser first;
        ASSERT_TRUE(first.LoadFile(Path("fixture.xml", bytes))) << name;
        std::string written = tavrin::WriteXmlText(first.GetDocument());
        CXmlParser again;
        ASSERT_TRUE(again.LoadFile(Path("written.xml", written))) << name;
        EXPECT_EQ(DumpXml(again.GetDocument()), DumpXml(first.GetDocument())) << name;
        EXPECT_EQ(tavrin::WriteXmlText(again.GetDocument()), written) << name;
    }
}

} // namespace
