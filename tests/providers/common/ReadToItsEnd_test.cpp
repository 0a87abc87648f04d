// Whether a list page was read to its end, judged by its own markup.
#include "providers/common/PageScrape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kItem[] = "(<li>.*?</li>)";
const char kStart[] = "<li>";

TEST(ReadToItsEnd, AListIsWholeOnlyWhenItClosesWithNoItemBegunAfterTheLast)
{
    const struct {
        const char* name;
        std::string page;
        bool whole;
    } cases[] = {
        {"two items", "<html><ul><li>a</li><li>b</li></ul></html>", true},
        {"an empty list", "<html><ul></ul></html>", true},
        {"closing tag in capitals, blanks after it", "<HTML><ul><li>a</li></ul></HTML>\r\n \t", true},
        {"a NUL among the items", std::string("<html><li>a\0b</li></html>", 25), true},
        {"cut short before the first item", "<html><ul>", false},
        {"cut short between two items", "<html><ul><li>a</li>", false},
        {"cut short inside the last item", "<html><ul><li>a</li><li>b", false},
        {"cut short inside an item whose text closes a page", "<html><li>a</li><li>b</html>", false},
        {"an item begun in capitals after the last", "<html><li>a</li><LI>b</html>", false},
        {"the closing tag before the end, text after it", "<html><li>a</li></html>x", false},
        {"only the closing tag", "</html>", true},
        {"nothing", "", false},
        {"shorter than the closing tag", "tml>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tavrin::ReadToItsEnd(CString(c.page.data(), static_cast<int>(c.page.size())), kItem, kStart,
                                       "</html>"),
                  c.whole);
    }
}

// A list of notes reaches its end when its own end tag follows the last
// item and the last numbered check box, with no item begun between them;
// what stands after the list's end is none of the list's. A page cut at an
// item's end and closed anyway lacks the tag, and a member's text inside an
// item cannot stand in for it.
TEST(ListReachesItsEnd, TheListsEndTagMustFollowTheLastItemAndBox)
{
    const char kBox[] = "<input name=\"n\" value=\"1\">";
    const struct {
        const char* name;
        std::string page;
        bool whole;
    } cases[] = {
        {"two items, the list closed", "<html><ul><li>a</li><li>b</li></ul></html>", true},
        {"an empty list", "<html><ul></ul></html>", true},
        {"the end tag in capitals", "<html><ul><li>a</li></UL></html>", true},
        {"text after the page's end", "<html><ul><li>a</li></ul></html><script>count()</script>", true},
        {"no page end at all", "<html><ul><li>a</li></ul>", true},
        {"an item begun after the list's end", "<ul><li>a</li></ul><form><li>subject <input name=t></form>", true},
        {"cut at the first item's end, closed", "<html><ul><li>a</li></html>", false},
        {"cut at the first item's end", "<html><ul><li>a</li>", false},
        {"cut inside the second item, the list closed", "<html><ul><li>a</li><li>b</ul></html>", false},
        {"the end tag only inside an item", "<html><ul><li>a</ul></li></html>", false},
        {"the end tag before the last item", "<html><ul><li>a</li></ul><li>b</li></html>", false},
        // The boxes name the notes: a numbered box after the last item
        // counts as a note, and one begun but cut off with the text counts
        // as a note cut short, also after the list's end.
        {"a box after the last item, the list closed", std::string("<ul><li>a</li>") + kBox + "</ul>", true},
        {"a box after the last item, the end tag before it", std::string("<ul><li>a</li></ul>") + kBox, false},
        {"a box with its number after it", "<ul><li>a</li></ul><input value=2 name=n>", false},
        {"a box cut short after the last item", "<ul><li>a</li></ul><input name=\"n\" value=\"2\"", false},
        {"a box cut short after the page's end", "<ul><li>a</li></ul></html><input name=n", false},
        {"a select-all box after the end", "<ul><li>a</li></ul><input type=checkbox name=n onclick=all()>", true},
        {"another box name after the end", "<ul><li>a</li></ul><input name=\"nx\" value=\"2\"", true},
        {"a box inside the last item", std::string("<ul><li>a") + kBox + "</li></ul>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tavrin::ListReachesItsEnd(CString(c.page.data(), static_cast<int>(c.page.size())), kItem, "n",
                                            kStart, "</ul>"),
                  c.whole);
    }
}

// Each item once with the box that names it, and every box outside the
// items on its own, in page order.
TEST(ListedItems, ItemsAndBoxesInPageOrder)
{
    const char kPage[] = "<input type=checkbox name=n value=1>"
                         "<li>a<input name='n' value='2'><INPUT NAME=\"N\" VALUE=\"3\"></li>"
                         "<li>b</li>"
                         "<input name=\"nx\" value=\"9\"><input value=4 name=n/>";
    const auto first = tavrin::ListedItems(kPage, kItem, "n", tavrin::BoxPlace::First);
    std::vector<std::string> seen;
    for (const auto& item : first)
        seen.push_back(item.text.Str() + "|" + item.box.Str());
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "|1",
                        "<li>a<input name='n' value='2'><INPUT NAME=\"N\" VALUE=\"3\"></li>|2",
                        "<li>b</li>|",
                        "|4",
                    }));
    const auto last = tavrin::ListedItems(kPage, kItem, "n", tavrin::BoxPlace::Last);
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last[1].box, "3");
}

} // namespace
