/*
 * Checks CXmlFile, which loads an XML file from a path and moves through it by places kept per
 * cursor id. Most methods act on the default place or on the place of the id they are given, and
 * CXmlCursor wraps one such id. The fixture writes files into a temporary folder, loads them and
 * then reads, edits, saves and reloads them. Beyond navigation, the tests cover node handles that
 * go empty when their node is removed, and a content stamp that changes on each edit. They also
 * cover copies kept of damaged files, the dropping of DOCTYPE declarations, and cursors that keep
 * their place while another cursor or a raw node handle changes the tree.
 */
#include "core/services/XmlFile.h"

#include "core/services/XmlCursor.h"
#include "core/services/XmlText.h"
#include "platform/base/Path.h"
#include "tests/core/services/XmlTestUtil.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

#include <sys/stat.h>

using tavrin::test::DumpXml;
using tavrin::test::TempDir;

namespace {

class XmlFileTest : public testing::Test {
protected:
    // Builds the path string the loader takes for a file in the temporary folder; Read returns
    // that file's bytes for comparison.
    std::string Path(const std::string& relative) { return tavrin::ProgramPath((m_dir.Path() / relative).string()).GetString(); }
    std::string Read(const std::string& relative) { return TempDir::Read(m_dir.Path() / relative); }

    // A store-shaped file: root "message" with items 1..count.
    void LoadItems(int count)
    {
        // For a count of 2 this writes items with custo_id 1 and 2, id 101 and 102, and titles t1
        // and t2. The file is loaded with FALSE, so it must already exist.
        std::string text = "<message>\n";
        for (int i = 1; i <= count; ++i)
            text += "\t<item custo_id=\"" + std::to_string(i) + "\" id=\"" + std::to_string(100 + i) + "\">\n\t\t<title>t" + std::to_string(i) +
                    "</title>\n\t</item>\n";
        text += "</message>\n";
        m_dir.Write("items.xml", text);
        ASSERT_TRUE(m_file.Load(Path("items.xml").c_str(), FALSE));
    }

    // custo_ids of the root's items in order.
    std::string Items()
    {
        // A separate cursor walks the items, so the file's default place is left where the test
        // put it.
        CXmlCursor c(m_file);
        std::string out;
        // ResetPos is needed because a new cursor starts at the place last used rather than at the
        // document.
        m_file.ResetPos(c.GetId());
        // Returns "" when there is no root or no item. An item without custo_id gives an empty
        // field, as in ",x,,x".
        if (!c.FindChildElem("message") || !c.FindChildElem("item"))
            return out;
        do
            out += c.GetAttrib("custo_id").Str() + ",";
        while (m_file.FindNextElem(TRUE, c.GetId()));
        // Removes the trailing comma: "2,3," becomes "2,3".
        out.pop_back();
        return out;
    }

    TempDir m_dir;
    CXmlFile m_file;
};

TEST_F(XmlFileTest, EmptyFileObjectFailsEverything)
{
    // With nothing loaded, every lookup, edit and save fails, and reads give empty results.
    EXPECT_FALSE(m_file.FindChildElem("a", TRUE));
    EXPECT_FALSE(m_file.AddChildElem("a", "b"));
    EXPECT_FALSE(m_file.SetData("x"));
    EXPECT_EQ(m_file.GetData(), "");
    EXPECT_TRUE(m_file.GetNode().IsEmpty());
    EXPECT_FALSE(m_file.Save());
    EXPECT_FALSE(m_file.IsModified());
}

TEST_F(XmlFileTest, LoadMissingFile)
{
    // With FALSE a missing file fails to load. With TRUE it loads as an empty document marked
    // modified, so the next save writes it.
    EXPECT_FALSE(m_file.Load(Path("missing.xml").c_str(), FALSE));
    EXPECT_FALSE(m_file.FindChildElem("message"));
    EXPECT_FALSE(m_file.IsModified());
    EXPECT_TRUE(m_file.Load(Path("missing.xml").c_str(), TRUE));
    EXPECT_TRUE(m_file.IsModified());
    EXPECT_EQ(m_file.GetChildCount(), 0);
}

TEST_F(XmlFileTest, EntersAndLeavesElements)
{
    LoadItems(2);
    // Right after a load the place is the document itself, which has no tag name.
    EXPECT_EQ(m_file.GetTagName(), "");
    ASSERT_TRUE(m_file.FindChildElem("message"));
    EXPECT_EQ(m_file.GetTagName(), "message");
    EXPECT_EQ(m_file.GetChildCount(), 2);
    // A failed lookup leaves the place on message.
    EXPECT_FALSE(m_file.FindChildElem("none"));
    EXPECT_EQ(m_file.GetTagName(), "message");
    ASSERT_TRUE(m_file.FindChildElem("item"));
    EXPECT_EQ(m_file.GetData(), "t1");  // first text below the element
    EXPECT_TRUE(m_file.FindNextElem());
    EXPECT_EQ(m_file.GetAttrib("custo_id"), "2");
    // A failed step leaves the place on the last item.
    EXPECT_FALSE(m_file.FindNextElem());
    EXPECT_EQ(m_file.GetAttrib("custo_id"), "2");
    EXPECT_TRUE(m_file.OutOfElem());
    EXPECT_TRUE(m_file.OutOfElem());
    // At the document there is nothing to leave, so the third OutOfElem fails.
    EXPECT_FALSE(m_file.OutOfElem());
    EXPECT_FALSE(m_file.FindNextElem());
    // Repeated calls for the same place return equal handles.
    EXPECT_EQ(m_file.GetNode(), m_file.GetNode());
    EXPECT_EQ(m_file.GetNode().GetType(), XmlDocument);
}

TEST_F(XmlFileTest, FindNextElemOfAnyKind)
{
    m_dir.Write("mixed.xml", "<r><a/><!--c--><b/></r>");
    ASSERT_TRUE(m_file.Load(Path("mixed.xml").c_str(), FALSE));
    m_file.FindChildElem("r");
    m_file.FindChildElem("a");
    // With TRUE the step from a finds nothing although b follows. With FALSE it stops on every
    // node, the comment included.
    EXPECT_FALSE(m_file.FindNextElem(TRUE));
    EXPECT_TRUE(m_file.FindNextElem(FALSE));
    EXPECT_EQ(m_file.GetNode().GetType(), XmlComment);
    EXPECT_TRUE(m_file.FindNextElem(FALSE));
    EXPECT_EQ(m_file.GetTagName(), "b");
}

// A declaration or an instruction that bears an element's name is not that
// element: a damaged settings file holding "<!x config>" where <config>
// belongs still gets its <config>, and the walk over items skips them.
TEST_F(XmlFileTest, OnlyElementsAreChildElements)
{
    // config is preceded by a declaration and an instruction that carry its name, and its item is
    // preceded by an ENTITY named item; only the real elements may match.
    m_dir.Write("named.xml", "<!x config>\n<?config a?>\n<config><!ENTITY item \"v\"><item/></config>");
    ASSERT_TRUE(m_file.Load(Path("named.xml").c_str(), FALSE));
    ASSERT_TRUE(m_file.FindChildElem("config"));
    EXPECT_EQ(m_file.GetNode().GetType(), XmlElement);
    ASSERT_TRUE(m_file.FindChildElem("item"));
    EXPECT_EQ(m_file.GetNode().GetType(), XmlElement);
    EXPECT_FALSE(m_file.FindNextElem(TRUE));

    // This file holds only the declaration. It is loaded with TRUE, so config can still be created
    // inside it.
    m_dir.Write("declared.xml", "<!x config>\n");
    ASSERT_TRUE(m_file.Load(Path("declared.xml").c_str(), TRUE));
    EXPECT_FALSE(m_file.FindChildElem("config"));
    ASSERT_TRUE(m_file.FindChildElem("config", TRUE));
    EXPECT_TRUE(m_file.FindChildElem("proxy", TRUE)) << "inside the new element";
    EXPECT_TRUE(m_file.SetData("10.0.0.1"));
}

TEST_F(XmlFileTest, ChildDataReadAndWrite)
{
    LoadItems(1);
    m_file.FindChildElem("message");
    m_file.FindChildElem("item");
    // GetChildData reads a child's text without moving the place, as the tag name after these
    // calls shows.
    EXPECT_EQ(m_file.GetChildData("title"), "t1");
    EXPECT_EQ(m_file.GetChildData("missing"), "");
    EXPECT_EQ(m_file.GetTagName(), "item");
    // SetChildData never creates the child, and a failed call leaves the file unmodified.
    EXPECT_FALSE(m_file.SetChildData("missing", "x"));
    EXPECT_FALSE(m_file.IsModified());
    EXPECT_TRUE(m_file.SetChildData("title", "a b"));
    EXPECT_EQ(m_file.GetTagName(), "item");
    EXPECT_EQ(m_file.GetChildData("title"), "a b");
    EXPECT_TRUE(m_file.IsModified());
    // SetData on an element without text appends a text child.
    ASSERT_TRUE(m_file.FindChildElem("content", TRUE));
    EXPECT_TRUE(m_file.SetData("<c>"));
    EXPECT_EQ(m_file.GetData(), "<c>");
    // DumpXml prints name{children}, with texts in quotes as they are stored, escaped here.
    EXPECT_EQ(DumpXml(m_file.GetNode()), "content{'&lt;c&gt;'}");
}

// A value set is the element's whole text: texts that damage left beside
// the first (the text after a dropped declaration, before, between or after
// it) go, so what was set is what a save and a load give back.
TEST_F(XmlFileTest, SettingAValueReplacesTheWholeText)
{
    const struct {
        const char* what;
        const char* host;  // the element's content in the file
        const char* after; // the element once its value is set
    } cases[] = {
        {"declaration before", "<!ENTITY c>10.0.0.1", "host{'10.0.0.2'}"},
        {"declaration between", "10.0.0.1<!ENTITY c>junk", "host{'10.0.0.2'}"},
        {"declaration after", "10.0.0.1<!ENTITY c>", "host{'10.0.0.2'}"},
        {"three texts", "1<!ELEMENT e ANY>2<!>3", "host{'10.0.0.2'}"},
        {"texts around an element", "a<!>b<port>8</port>c", "host{'10.0.0.2' port{'8'}}"},
        {"the text in a child", "<port>8<!>0</port>x<!>y", "host{port{'10.0.0.2'}}"},
        {"no text", "<!ENTITY c>", "host{'10.0.0.2'}"},
    };
    for (const auto& c : cases) {
        // Each case runs twice: once setting the host's text directly, and once through
        // SetChildData from proxy.
        for (bool child : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (child ? ", SetChildData" : ", SetData"));
            m_dir.Write("set.xml", std::string("<config>\n\t<proxy>\n\t\t<host>") + c.host +
                                       "</host>\n\t</proxy>\n</config>\n");
            CXmlFile file;
            ASSERT_TRUE(file.Load(Path("set.xml").c_str(), FALSE));
            ASSERT_TRUE(file.FindChildElem("config"));
            ASSERT_TRUE(file.FindChildElem("proxy"));
            if (child) {
                ASSERT_TRUE(file.SetChildData("host", "10.0.0.2"));
                ASSERT_TRUE(file.FindChildElem("host"));
            } else {
                ASSERT_TRUE(file.FindChildElem("host"));
                ASSERT_TRUE(file.SetData("10.0.0.2"));
            }
            // The value is checked in memory, then after a save and a load into a fresh object, so
            // any stray text that survived the save would show up.
            EXPECT_EQ(file.GetData(), "10.0.0.2");
            EXPECT_EQ(DumpXml(file.GetNode()), c.after);
            ASSERT_TRUE(file.Save());
            CXmlFile again;
            ASSERT_TRUE(again.Load(Path("set.xml").c_str(), FALSE));
            ASSERT_TRUE(again.FindChildElem("config"));
            ASSERT_TRUE(again.FindChildElem("proxy"));
            EXPECT_EQ(again.GetChildData("host"), "10.0.0.2") << Read("set.xml");
            ASSERT_TRUE(again.FindChildElem("host"));
            EXPECT_EQ(DumpXml(again.GetNode()), c.after) << Read("set.xml");
        }
    }
}

// Texts removed by a value set move the places of other cursors along.
TEST_F(XmlFileTest, SettingAValueKeepsOtherCursorsInPlace)
{
    // r holds texts a, b, c and d, split by empty declarations, before and between x and y. other
    // stands on y while SetData removes those texts.
    m_dir.Write("walk.xml", "<r>a<!>b<x>1</x>c<!>d<y>2</y></r>");
    ASSERT_TRUE(m_file.Load(Path("walk.xml").c_str(), FALSE));
    CXmlCursor other(m_file);
    ASSERT_TRUE(other.FindChildElem("r"));
    ASSERT_TRUE(other.FindChildElem("y"));
    ASSERT_TRUE(m_file.FindChildElem("r"));
    ASSERT_TRUE(m_file.SetData("v"));
    EXPECT_EQ(DumpXml(m_file.GetNode()), "r{'v' x{'1'} y{'2'}}");
    // other still reads y, and its data, after the children before it were removed.
    EXPECT_EQ(m_file.GetTagName(other.GetId()), "y");
    EXPECT_EQ(other.GetData(), "2");
}

TEST_F(XmlFileTest, CreatesWhenAsked)
{
    ASSERT_TRUE(m_file.Load(Path("new.xml").c_str(), TRUE));
    EXPECT_FALSE(m_file.FindChildElem("contact"));
    EXPECT_TRUE(m_file.FindChildElem("contact", TRUE));
    EXPECT_TRUE(m_file.FindChildElem("item", TRUE));
    // The integer is written as decimal text, sign included.
    EXPECT_TRUE(m_file.SetAttribInt("read", -5));
    EXPECT_EQ(m_file.GetAttrib("read"), "-5");
    EXPECT_TRUE(m_file.SetAttrib("read", "1"));
    // DumpXml shows attributes as name[attr=value]; GetParent of item gives contact.
    EXPECT_EQ(DumpXml(m_file.GetNode().GetParent()), "contact{item[read=1]}");
}

TEST_F(XmlFileTest, InsertChildElemBefore)
{
    LoadItems(2);
    m_file.FindChildElem("message");
    // The new element goes before the first child named item. When no child has the name, as with
    // none, it goes first, which is why first precedes last.
    EXPECT_TRUE(m_file.InsertChildElemBefore("item", "last"));
    EXPECT_TRUE(m_file.InsertChildElemBefore("none", "first"));
    EXPECT_EQ(m_file.GetTagName(), "message");
    CXmlNode root = m_file.GetNode();
    std::string names;
    for (auto it = root.ChildrenBegin(); it != root.ChildrenEnd(); ++it)
        names += it->GetName().Str() + " ";
    EXPECT_EQ(names, "first last item item ");
    // After OutOfElem the place is the document, where insertion is refused.
    EXPECT_FALSE(m_file.OutOfElem() && m_file.InsertChildElemBefore("message", "x"));  // not at the document
}

// The current element moves up with the insertion, so the walk does not
// meet it again.
TEST_F(XmlFileTest, InsertElemBeforeKeepsWalkGoing)
{
    LoadItems(3);
    m_file.FindChildElem("message");
    m_file.FindChildElem("item");
    int visited = 0;
    do {
        ++visited;
        // The new sibling carries no custo_id, which gives the empty fields in the expected list.
        ASSERT_TRUE(m_file.InsertElemBefore("item"));
        m_file.SetAttrib("custo_id", "x");  // still the element the walk stands on
    } while (m_file.FindNextElem() && visited < 10);
    EXPECT_EQ(visited, 3);
    // Each original item is preceded by a new empty one, and its own custo_id was overwritten with
    // x.
    EXPECT_EQ(Items(), ",x,,x,,x");
}

TEST_F(XmlFileTest, RemoveChildElem)
{
    LoadItems(3);
    m_file.FindChildElem("message");
    EXPECT_FALSE(m_file.RemoveChildElem("none"));
    // Only the first matching child is removed, and the place stays on message.
    EXPECT_TRUE(m_file.RemoveChildElem("item"));
    EXPECT_EQ(m_file.GetTagName(), "message");
    EXPECT_EQ(Items(), "2,3");
    EXPECT_TRUE(m_file.RemoveChildElemWithAttrib("item", "custo_id", "3"));
    // The second call fails because item 3 is already gone.
    EXPECT_FALSE(m_file.RemoveChildElemWithAttrib("item", "custo_id", "3"));
    EXPECT_EQ(Items(), "2");
}

// Quotes are stored as entities; lookups decode both sides, so escaped and
// plain values find the element, in new and in existing files.
TEST_F(XmlFileTest, AttributeValuesWithQuotesAndSpaces)
{
    // The file holds a literal apostrophe in one value and an &nbsp; entity in the other.
    m_dir.Write("old.xml", "<r><item id=\"a'b\"/><item id=\"x&nbsp;y\"/></r>");
    ASSERT_TRUE(m_file.Load(Path("old.xml").c_str(), FALSE));
    m_file.FindChildElem("r");
    // OutOfElem after each successful lookup returns the place to r for the next lookup.
    EXPECT_TRUE(m_file.FindChildElemWithAttrib("item", "id", "a'b") && m_file.OutOfElem());
    EXPECT_TRUE(m_file.FindChildElemWithAttrib("item", "id", XmlEscapeString("x y")) && m_file.OutOfElem());
    EXPECT_TRUE(m_file.FindChildElemWithAttrib("item", "id", "x y") && m_file.OutOfElem());
    EXPECT_FALSE(m_file.FindChildElemWithAttrib("item", "id", "x"));
    // An absent attribute does not match, even when the sought value is empty.
    EXPECT_FALSE(m_file.FindChildElemWithAttrib("item", "missing", ""));

    ASSERT_TRUE(m_file.CreateChildElem("new"));
    m_file.FindChildElem("new");
    m_file.SetAttrib("id", "say \"hi\" it's");
    // SetAttrib stores the value escaped, and GetAttrib gives the decoded text back.
    EXPECT_EQ(m_file.GetAttrib("id"), "say \"hi\" it's");
    m_file.OutOfElem();
    EXPECT_TRUE(m_file.FindChildElemWithAttrib("new", "id", XmlEscapeString("say \"hi\" it's")));
    ASSERT_TRUE(m_file.SaveAs(Path("new.xml").c_str()));
    // Saves indent with tabs, one element per line. Values read from the file are written as they
    // were; the new value has spaces as &nbsp;, quotes as &quot; and the apostrophe as &apos;.
    EXPECT_EQ(Read("new.xml"),
              "<r>\n\t<item id=\"a'b\"/>\n\t<item id=\"x&nbsp;y\"/>\n\t<new id=\"say&nbsp;&quot;hi&quot;&nbsp;it&apos;s\"/>\n</r>\n");
    CXmlFile reread;
    ASSERT_TRUE(reread.Load(Path("new.xml").c_str(), FALSE));
    reread.FindChildElem("r");
    ASSERT_TRUE(reread.FindChildElemWithAttrib("new", "id", "say \"hi\" it's"));
    EXPECT_EQ(reread.GetAttrib("id"), "say \"hi\" it's");
}

TEST_F(XmlFileTest, SetNodeAttribOnRecordHandles)
{
    LoadItems(2);
    // The handle outlives the cursor that found it and stays usable until its node is removed or
    // the tree reloaded.
    CXmlNode second;
    {
        CXmlCursor c(m_file);
        c.FindChildElem("message");
        c.FindChildElem("item");
        // Steps cursor c, and only c, to the second item.
        m_file.FindNextElem(TRUE, c.GetId());
        second = c.GetNode();
    }
    EXPECT_TRUE(m_file.SetNodeAttrib(second, "read", "1"));
    EXPECT_EQ(second.FindAttribute("read").GetValue(), "1");
    // An empty handle is refused, and so is a handle into another file's tree.
    EXPECT_FALSE(m_file.SetNodeAttrib(CXmlNode(), "read", "1"));
    CXmlFile other;
    other.Load(Path("other.xml").c_str(), TRUE);
    EXPECT_FALSE(other.SetNodeAttrib(second, "read", "1"));  // not its tree
    // After a removal or a reload the record's handle reads as gone.
    {
        CXmlCursor c(m_file);
        m_file.ResetPos(c.GetId());  // a new cursor starts where the last one was
        c.FindChildElem("message");
        EXPECT_TRUE(c.RemoveChildElemWithAttrib("item", "custo_id", "2"));
    }
    // After the removal the handle reads as empty and writes through it fail. A Clear does the
    // same to the first item's handle below.
    EXPECT_FALSE(m_file.SetNodeAttrib(second, "read", "1"));
    EXPECT_TRUE(second.IsEmpty());
    CXmlCursor c(m_file);
    m_file.ResetPos(c.GetId());
    c.FindChildElem("message");
    c.FindChildElem("item");
    CXmlNode first = c.GetNode();
    EXPECT_FALSE(first.IsEmpty());
    m_file.Clear();
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_FALSE(m_file.SetNodeAttrib(first, "read", "1"));
}

// Every change, by a cursor or through a handle on a node, gives a stamp
// never seen before; reads and saves keep it.
TEST_F(XmlFileTest, TheContentStampChangesWithEveryChangeAndOnlyThen)
{
    // Each call finds the first item through a fresh cursor, so it follows the tree as the cases
    // change it.
    auto firstItem = [this] {
        CXmlCursor c(m_file);
        m_file.ResetPos(c.GetId());
        c.FindChildElem("message");
        c.FindChildElem("item");
        return c.GetNode();
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        bool changes;
    };
    // The cases run in order on one document, each on the state the previous one left. For
    // example, title is renamed head before a child is removed, and the load afterwards starts
    // over.
    const Case cases[] = {
        {"reads", [&] {
             EXPECT_EQ(Items(), "1,2");
             EXPECT_EQ(firstItem().FindAttribute("id").GetValue(), "101");
         }, false},
        {"a save", [&] { ASSERT_TRUE(m_file.SaveAs(Path("saved.xml").c_str())); }, false},
        {"an attribute by the cursor", [&] {
             CXmlCursor c(m_file);
             m_file.ResetPos(c.GetId());
             c.FindChildElem("message");
             c.FindChildElem("item");
             c.SetAttrib("read", "1");
         }, true},
        {"the same attribute again", [&] { m_file.SetNodeAttrib(firstItem(), "read", "0"); }, true},
        {"an attribute through its handle", [&] { firstItem().FindAttribute("id").SetValue("7"); }, true},
        {"a new attribute on the node", [&] { firstItem().AddAttribute("x", "y"); }, true},
        {"a text through its node", [&] {
             firstItem().FindElement("title").FindFirstOfType(XmlPcdata).SetValue("u");
         }, true},
        {"a name through its node", [&] { firstItem().FindElement("title").SetName("head"); }, true},
        {"a child added", [&] { firstItem().AppendChild(XmlElement).SetName("n"); }, true},
        {"a child removed", [&] {
             CXmlCursor c(m_file);
             m_file.ResetPos(c.GetId());
             c.FindChildElem("message");
             c.RemoveChildElem("item");
         }, true},
        {"a load", [&] { LoadItems(2); }, true},
        {"a clear", [&] { m_file.Clear(); }, true},
    };
    LoadItems(2);
    // seen starts with the stamp of the first load. A changing case must yield a pair not yet in
    // the set, while a non-changing case must keep the pair exactly.
    std::set<std::pair<uint64_t, uint64_t>> seen{m_file.ContentStamp()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = m_file.ContentStamp();
        c.act();
        const auto after = m_file.ContentStamp();
        // The first half of the stamp is never zero.
        EXPECT_NE(after.first, 0u);
        if (c.changes)
            EXPECT_TRUE(seen.insert(after).second);
        else
            EXPECT_EQ(after, before);
    }
    // Another document never shares a stamp.
    CXmlFile other;
    ASSERT_TRUE(other.Load(Path("items.xml").c_str(), FALSE));
    // A second object loading the same file still gets a stamp outside the set.
    EXPECT_EQ(seen.count(other.ContentStamp()), 0u);
}

TEST_F(XmlFileTest, ClearKeepsNameAndMarksModifiedOnlyWhenThereWasContent)
{
    // The first Clear finds no content, so the file stays unmodified. The second Clear removes r
    // and marks it modified. The file keeps its name, so later saves still write c.xml.
    m_file.Load(Path("c.xml").c_str(), TRUE);
    ASSERT_TRUE(m_file.Save());
    m_file.Clear();
    EXPECT_FALSE(m_file.IsModified());
    m_file.AddChildElem("r", "v");
    ASSERT_TRUE(m_file.Save());
    m_file.Clear();
    EXPECT_TRUE(m_file.IsModified());
    m_file.AddChildElem("s", "w");
    ASSERT_TRUE(m_file.Save());
    EXPECT_EQ(Read("c.xml"), "<s>w</s>\n");
}

TEST_F(XmlFileTest, SaveCreatesMissingFolders)
{
    // The path continues with backslashes below a folder that does not exist. The save must create
    // a, b and c before writing.
    std::string path = Path("a") + "\\b\\c\\message.xml";
    ASSERT_TRUE(m_file.Load(path.c_str(), TRUE));
    m_file.AddChildElem("message", "");
    ASSERT_TRUE(m_file.Save());
    EXPECT_FALSE(m_file.IsModified());
    EXPECT_EQ(Read("a/b/c/message.xml"), "<message></message>\n");
}

TEST_F(XmlFileTest, FailedSaveKeepsOldFileAndModifiedFlag)
{
    m_dir.Write("ro/keep.xml", "<old/>\n");
    ASSERT_TRUE(m_file.Load(Path("ro/keep.xml").c_str(), FALSE));
    m_file.AddChildElem("new", "x");
    // The folder is made read-only so the save fails. When the process still has write access
    // there, as root does, this part is skipped.
    chmod((m_dir.Path() / "ro").c_str(), 0555);
    bool writable = access((m_dir.Path() / "ro").c_str(), W_OK) == 0;  // root writes anyway
    if (!writable) {
        EXPECT_FALSE(m_file.Save());
        EXPECT_TRUE(m_file.IsModified());
        EXPECT_EQ(Read("ro/keep.xml"), "<old/>\n");
    }
    chmod((m_dir.Path() / "ro").c_str(), 0755);
    // A folder in the way of the file.
    std::filesystem::create_directories(m_dir.Path() / "dir.xml");
    EXPECT_FALSE(m_file.SaveAs(Path("dir.xml").c_str()));
    EXPECT_TRUE(m_file.IsModified());
    // A file in the way of a folder.
    EXPECT_FALSE(m_file.SaveAs((Path("ro/keep.xml") + "\\sub.xml").c_str()));
    EXPECT_TRUE(m_file.IsModified());
    EXPECT_EQ(Read("ro/keep.xml"), "<old/>\n");
    // A successful save to a writable path clears the modified flag.
    EXPECT_TRUE(m_file.SaveAs(Path("ro/keep.xml").c_str()));
    EXPECT_FALSE(m_file.IsModified());
}

// A file read only in part keeps a copy of its bytes aside before the
// recovered part is written back; copies of older damage rotate, the newest
// three stay, and meeting the same damage again adds no copy.
TEST_F(XmlFileTest, DamagedFileIsCopiedAsideBeforeItIsRewritten)
{
    // The NUL byte ends the read after item 1, so only that item is recovered.
    const std::string first = std::string("<message><item custo_id=\"1\"/>") + '\0' + "<item custo_id=\"2\"/></message>";
    m_dir.Write("m.xml", first);
    ASSERT_TRUE(m_file.Load(Path("m.xml").c_str(), FALSE));
    EXPECT_TRUE(m_file.IsDamaged());
    EXPECT_FALSE(m_file.IsFileKept());
    EXPECT_TRUE(m_file.IsModified()) << "the recovered part is written at the next save";
    EXPECT_EQ(Items(), "1");
    // The copy holds the original bytes, NUL included.
    EXPECT_EQ(Read("m.xml.damaged"), first);
    ASSERT_TRUE(m_file.Load(Path("m.xml").c_str(), FALSE));
    // Loading the same damaged bytes again adds no second copy.
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "m.xml.damaged.1")) << "the same damage is kept once";
    // The save writes the recovered part, so the next load of m.xml is no longer damaged, and the
    // copy is untouched.
    ASSERT_TRUE(m_file.Save());
    EXPECT_EQ(Read("m.xml.damaged"), first);
    ASSERT_TRUE(m_file.Load(Path("m.xml").c_str(), FALSE));
    EXPECT_FALSE(m_file.IsDamaged());

    const std::string later[] = {"<message><item custo_id=\"3\">", "<message><a><b>", "<message><c"};
    // Three new damages are each loaded and then saved over. Copies shift from .damaged to .1 to
    // .2, and the first damage, pushed past .2, is not kept.
    for (const std::string& bytes : later) {
        m_dir.Write("m.xml", bytes);
        ASSERT_TRUE(m_file.Load(Path("m.xml").c_str(), FALSE));
        EXPECT_TRUE(m_file.IsDamaged());
        ASSERT_TRUE(m_file.Save());
    }
    EXPECT_EQ(Read("m.xml.damaged"), later[2]);
    EXPECT_EQ(Read("m.xml.damaged.1"), later[1]);
    EXPECT_EQ(Read("m.xml.damaged.2"), later[0]);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "m.xml.damaged.3"));
}

// ---- cursors

// A read ends at a DOCTYPE with a bracketed list, wherever it stands: the
// DOCTYPE, written back, would end every later read before what the save
// wrote. It is dropped, so the save reads back whole.
TEST_F(XmlFileTest, DoctypeIsNeverWrittenBack)
{
    const struct {
        const char* what;
        std::string text;
        bool damaged;
    } cases[] = {
        {"a bracketed list before the root", "<!DOCTYPE s [<!ENTITY e \"v\">]>\n<search><text/></search>", true},
        {"a cut list, then junk", "x<!DOCTYPE \xff\xfb <co [E\xff>\n<\xff<!DOCTY]E\xff", true},
        {"a plain one before the root", "<!DOCTYPE search>\n<search><text/></search>", false},
        {"a bracketed list inside an element", "<a><b>x<!DOCTYPE s [<!--c-->]></b></a>", true},
        {"after another root", "<other/><!DOCTYPE s [<!ENTITY e \"v\">]>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_dir.Write("d.xml", c.text);
        // Each file is loaded with TRUE, so cases without a search root can still create one.
        ASSERT_TRUE(m_file.Load(Path("d.xml").c_str(), TRUE));
        EXPECT_EQ(m_file.IsDamaged() != FALSE, c.damaged);
        ASSERT_TRUE(m_file.FindChildElem("search", TRUE));
        ASSERT_TRUE(m_file.AddChildElem("item", "new"));
        ASSERT_TRUE(m_file.Save());
        // The save holds no DOCTYPE, and a fresh load reads it whole, with the added item.
        EXPECT_EQ(Read("d.xml").find("DOCTYPE"), std::string::npos) << Read("d.xml");
        CXmlFile again;
        ASSERT_TRUE(again.Load(Path("d.xml").c_str(), FALSE));
        EXPECT_FALSE(again.IsDamaged()) << Read("d.xml");
        ASSERT_TRUE(again.FindChildElem("search"));
        EXPECT_EQ(again.GetChildData("item"), "new");
        // The damage copy is removed so each case starts without one from the case before.
        std::filesystem::remove(m_dir.Path() / "d.xml.damaged");
    }
}

TEST_F(XmlFileTest, TwoInterleavedCursors)
{
    LoadItems(5);
    CXmlCursor a(m_file), b(m_file);
    ASSERT_TRUE(a.FindChildElem("message"));
    ASSERT_TRUE(a.FindChildElem("item"));
    // Steps with a's id move only a, here to item 3.
    m_file.FindNextElem(TRUE, a.GetId());
    m_file.FindNextElem(TRUE, a.GetId());
    EXPECT_EQ(a.GetAttrib("custo_id"), "3");
    // b starts at the document and then walks all five items without disturbing a.
    m_file.ResetPos(b.GetId());
    ASSERT_TRUE(b.FindChildElem("message"));
    ASSERT_TRUE(b.FindChildElem("item"));
    int seen = 1;
    while (m_file.FindNextElem(TRUE, b.GetId()))
        ++seen;
    EXPECT_EQ(seen, 5);
    // a resumes from item 3 to item 4, and b stays on item 5.
    EXPECT_TRUE(m_file.FindNextElem(TRUE, a.GetId()));
    EXPECT_EQ(a.GetAttrib("custo_id"), "4");
    EXPECT_EQ(b.GetAttrib("custo_id"), "5");
}

TEST_F(XmlFileTest, ResetPosOfOneCursorLeavesTheOther)
{
    LoadItems(2);
    CXmlCursor a(m_file), b(m_file);
    a.FindChildElem("message");
    a.FindChildElem("item");
    m_file.ResetPos(b.GetId());
    EXPECT_EQ(m_file.GetTagName(b.GetId()), "");
    EXPECT_EQ(m_file.GetTagName(a.GetId()), "item");
}

TEST_F(XmlFileTest, CursorIdsAreFreshAndUnknownIdsAdoptTheLivePlace)
{
    LoadItems(1);
    int first = m_file.NewCursor();
    int second = m_file.NewCursor();
    // Ids are positive and each new one is larger than the last.
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    m_file.FindChildElem("message", FALSE, second);
    m_file.ReleaseCursor(second);
    // An id never handed out reads the place last used, which here is message, left by second
    // before it was released.
    EXPECT_EQ(m_file.GetTagName(12345678), "message");
    m_file.ReleaseCursor(first);
    // Releasing the same id twice is accepted.
    m_file.ReleaseCursor(first);
}

TEST_F(XmlFileTest, LoadAndClearForgetCursors)
{
    LoadItems(2);
    CXmlCursor a(m_file);
    a.FindChildElem("message");
    a.FindChildElem("item");
    // Clear sends every cursor back to the document, so a's next lookup after the reload starts
    // from the top.
    m_file.Clear();
    EXPECT_EQ(m_file.GetTagName(a.GetId()), "");
    EXPECT_FALSE(a.FindChildElem("message"));
    LoadItems(2);
    EXPECT_TRUE(a.FindChildElem("message"));
}

// Another cursor removes the element a walk stands on: the walk reads
// nothing there and goes on with the element that followed.
TEST_F(XmlFileTest, RemovalUnderAnotherCursor)
{
    LoadItems(5);
    CXmlCursor walker(m_file), editor(m_file);
    walker.FindChildElem("message");
    walker.FindChildElem("item");
    m_file.FindNextElem(TRUE, walker.GetId());  // item 2
    CXmlNode kept = walker.GetNode();
    m_file.ResetPos(editor.GetId());
    editor.FindChildElem("message");
    // Removing an element before the walker leaves the walker on item 2.
    ASSERT_TRUE(editor.RemoveChildElemWithAttrib("item", "custo_id", "1"));  // before the walker
    EXPECT_EQ(walker.GetAttrib("custo_id"), "2");
    // Now the walker's own element goes: its handle empties, its reads give "", and edits through
    // it fail until the walk steps on.
    ASSERT_TRUE(editor.RemoveChildElemWithAttrib("item", "custo_id", "2"));  // under the walker
    EXPECT_TRUE(kept.IsEmpty());
    EXPECT_EQ(walker.GetAttrib("custo_id"), "");
    EXPECT_EQ(walker.GetChildData("title"), "");
    EXPECT_TRUE(walker.GetNode().IsEmpty());
    EXPECT_FALSE(walker.SetAttrib("x", "1"));
    EXPECT_FALSE(walker.FindChildElem("title"));
    EXPECT_FALSE(m_file.InsertElemBefore("x", walker.GetId()));
    // The step lands on item 3, the element that followed the removed one.
    ASSERT_TRUE(m_file.FindNextElem(TRUE, walker.GetId()));
    EXPECT_EQ(walker.GetAttrib("custo_id"), "3");

    // The whole branch under a deeper walker goes away.
    CXmlCursor deep(m_file);
    m_file.ResetPos(deep.GetId());
    deep.FindChildElem("message");
    deep.FindChildElem("item");
    deep.FindChildElem("title");
    // Removing item 3 takes deep's title with it. deep reads as the document, yet its next step
    // reaches item 4, and walker climbs back to message.
    editor.RemoveChildElemWithAttrib("item", "custo_id", "3");
    EXPECT_EQ(m_file.GetTagName(deep.GetId()), "");
    EXPECT_EQ(walker.GetAttrib("custo_id"), "");
    ASSERT_TRUE(m_file.FindNextElem(TRUE, deep.GetId()));
    EXPECT_EQ(deep.GetAttrib("custo_id"), "4");
    EXPECT_TRUE(m_file.OutOfElem(walker.GetId()));
    EXPECT_EQ(m_file.GetTagName(walker.GetId()), "message");
}

// Insertions before a walk's element move it along: the walk neither
// repeats nor skips an element.
TEST_F(XmlFileTest, InsertionUnderAnotherCursor)
{
    LoadItems(3);
    CXmlCursor walker(m_file), editor(m_file);
    walker.FindChildElem("message");
    walker.FindChildElem("item");
    editor.FindChildElem("message");
    std::string seen;
    do {
        seen += walker.GetAttrib("custo_id").Str() + " ";
        // Each pass inserts an empty item at the front. The walker still sees 1, 2 and 3 once
        // each, and the three new items lead the list.
        editor.InsertChildElemBefore("item", "item");
    } while (m_file.FindNextElem(TRUE, walker.GetId()));
    EXPECT_EQ(seen, "1 2 3 ");
    EXPECT_EQ(Items(), ",,,1,2,3");
}

// Changes made around the file through node handles are caught too: the
// place never leads to a freed node.
TEST_F(XmlFileTest, ChangesBehindTheFilesBackNeverReachFreedNodes)
{
    LoadItems(3);
    CXmlCursor walker(m_file);
    walker.FindChildElem("message");
    walker.FindChildElem("item");
    walker.FindChildElem("title");
    CXmlCursor other(m_file);
    m_file.ResetPos(other.GetId());
    other.FindChildElem("message");
    CXmlNode root = other.GetNode();
    // Item 1, the branch holding the walker, is removed and freed through the raw node API, behind
    // the file's back. Five new items are then put in front.
    FreeXmlNodeTree(root.RemoveChildAt(0));
    for (int i = 0; i < 5; ++i)
        root.InsertChild(0, XmlElement).SetName("item");
    // The walker reads nothing rather than the freed node, and OutOfElem brings it back to
    // message.
    EXPECT_EQ(walker.GetData(), "");
    EXPECT_TRUE(walker.GetNode().IsEmpty());
    EXPECT_TRUE(m_file.OutOfElem(walker.GetId()));
    EXPECT_EQ(m_file.GetTagName(walker.GetId()), "message");
    // A place that only moved is found again.
    other.FindChildElem("item");
    m_file.FindNextElem(TRUE, other.GetId());
    // The insertion at index 0 shifts other's element one place along, and other still finds it.
    root.InsertChild(0, XmlElement);
    EXPECT_EQ(m_file.GetTagName(other.GetId()), "item");
    EXPECT_EQ(DumpXml(other.GetNode().GetSibling(2)), "item");
}

} // namespace
