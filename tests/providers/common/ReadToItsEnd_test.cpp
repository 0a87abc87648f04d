// Whether a list page was read to its end, judged by its own markup.
#include "providers/common/PageScrape.h"

#include <gtest/gtest.h>

#include <string>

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

// With the list's own end tag asked for, a page cut at an item's end and
// closed anyway is told from the whole list; a member's text inside an item
// cannot stand in for the tag.
TEST(ReadToItsEnd, TheListsEndTagMustFollowTheLastItem)
{
    const struct {
        const char* name;
        const char* page;
        bool whole;
    } cases[] = {
        {"two items, the list closed", "<html><ul><li>a</li><li>b</li></ul></html>", true},
        {"an empty list", "<html><ul></ul></html>", true},
        {"the end tag in capitals", "<html><ul><li>a</li></UL></html>", true},
        {"cut at the first item's end, closed", "<html><ul><li>a</li></html>", false},
        {"the end tag only inside an item", "<html><ul><li>a</ul></li></html>", false},
        {"the end tag before the last item", "<html><ul><li>a</li></ul><li>b</li></html>", false},
        {"cut inside the second item after the end tag", "<html><ul><li>a</li></ul><li>b</html>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tavrin::ReadToItsEnd(c.page, kItem, kStart, "</html>", "</ul>"), c.whole);
    }
}

} // namespace
