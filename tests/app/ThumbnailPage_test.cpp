// The thumbnail page laid out for the view that shows it: the columns the
// photo viewer and the display pane count for their width, filled into the
// page by the providers' renderer, fit across that width with the page's
// own style sheet (a clipped last column once brought a horizontal scroll
// bar to the maximised viewer).
#include "app/Thumbnails.h"
#include "core/model/PictureStore.h"
#include "core/model/Thumbnail.h"
#include "platform/base/Path.h"
#include "providers/common/PictureSteps.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace tavrin;
using namespace tavrin::app;
using tavrin::test::TempDir;
namespace fs = std::filesystem;

namespace {

class CGridStore : public CPictureStore {
public:
    ~CGridStore() override { Close(); }
};

// The style rules of a sheet, in order: selector and declarations.
struct Rule {
    std::string selector;
    std::map<std::string, std::string> declarations;
};

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

std::vector<Rule> ReadRules(std::string sheet)
{
    sheet = std::regex_replace(sheet, std::regex("/\\*[\\s\\S]*?\\*/"), "");
    std::vector<Rule> rules;
    const std::regex rule("([^{}]+)\\{([^}]*)\\}");
    for (std::sregex_iterator m(sheet.begin(), sheet.end(), rule), end; m != end; ++m) {
        std::map<std::string, std::string> declarations;
        std::stringstream body((*m)[2].str());
        for (std::string item; std::getline(body, item, ';');) {
            const size_t colon = item.find(':');
            if (colon != std::string::npos)
                declarations[Trim(item.substr(0, colon))] = Trim(item.substr(colon + 1));
        }
        std::stringstream selectors((*m)[1].str());
        for (std::string selector; std::getline(selectors, selector, ',');)
            rules.push_back({Trim(selector), declarations});
    }
    return rules;
}

// The value of a property for the first of the selectors (most specific
// first) that any rule sets it for; the later rule wins, as in the cascade.
std::string Property(const std::vector<Rule>& rules, std::initializer_list<const char*> selectors, const char* name)
{
    for (const char* selector : selectors) {
        std::string value;
        for (const Rule& rule : rules)
            if (rule.selector == selector && rule.declarations.count(name))
                value = rule.declarations.at(name);
        if (!value.empty())
            return value;
    }
    return {};
}

// Pixels of a length ("120px", "0"); lengths of other units are not used.
int Pixels(const std::string& length)
{
    return length.empty() ? 0 : std::atoi(length.c_str());
}

// Left plus right of a box side property: its own two sides, else the
// shorthand's (one to four values, as CSS reads them).
int Horizontal(const std::vector<Rule>& rules, std::initializer_list<const char*> selectors, const std::string& name)
{
    const std::string left = Property(rules, selectors, (name + "-left").c_str());
    const std::string right = Property(rules, selectors, (name + "-right").c_str());
    if (!left.empty() || !right.empty())
        return Pixels(left) + Pixels(right);
    std::stringstream shorthand(Property(rules, selectors, name.c_str()));
    std::vector<std::string> values;
    for (std::string v; shorthand >> v;)
        values.push_back(v);
    switch (values.size()) {
    case 1: return 2 * Pixels(values[0]);
    case 2:
    case 3: return 2 * Pixels(values[1]);
    case 4: return Pixels(values[1]) + Pixels(values[3]);
    default: return 0;
    }
}

// A value of the page's script data block.
std::string ScriptValue(const std::string& page, const std::string& name)
{
    std::smatch m;
    return std::regex_search(page, m, std::regex("var " + name + " = \"([^\"]*)\";")) ? m[1].str() : std::string();
}

class ThumbnailPageLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(fs::path(TAVRIN_SOURCE_DIR) / "styles", m_dir.Path() / "styles", fs::copy_options::recursive);
        SetProgramFolder(ProgramPath(m_dir.Path().string()));
    }
    void TearDown() override { SetProgramFolder(CString()); }

    // The page of count photos with the given titles in rows of columns.
    std::string Render(int count, int columns, const std::string& title)
    {
        CGridStore store;
        for (int i = 0; i < count; ++i) {
            auto* item = new CPictureItem;
            item->m_custoId.Format("%d", i + 1);
            item->m_id = item->m_custoId;
            store.AddItem(item);
        }
        return RenderThumbnailPage(store, 0, count, columns, [&](const CString& custoId, ThumbnailEntry& entry) {
                   entry.file = "s_" + custoId + ".jpg";
                   entry.title = title.c_str();
                   entry.id = custoId;
                   return true;
               }).GetString();
    }
    // The style rules the page uses: the sheets it links (from the class
    // folder, three below the program folder) and its own style blocks.
    std::vector<Rule> PageRules(const std::string& page)
    {
        std::string sheets;
        const fs::path folder = m_dir.Path() / "accounts" / "a" / "c";
        const std::regex link("<link href=\"([^\"]+)\" rel=\"stylesheet\"");
        for (std::sregex_iterator m(page.begin(), page.end(), link), end; m != end; ++m)
            sheets += TempDir::Read((folder / (*m)[1].str()).lexically_normal()) + "\n";
        const std::regex style("<style[^>]*>([\\s\\S]*?)</style>");
        for (std::sregex_iterator m(page.begin(), page.end(), style), end; m != end; ++m)
            sheets += (*m)[1].str() + "\n";
        return ReadRules(sheets);
    }
    // How wide the page lays out: the body's margins and a row of columns
    // cells, each as wide as its declared width, its thumbnail (at most the
    // pictures' own limit) or its title's longest piece that may not break,
    // whichever is widest, with its padding. A title's characters are given
    // 6 pixels, fewer than any digit or letter of the page's font takes.
    int LayoutWidth(const std::string& page, int columns, const std::string& title)
    {
        const std::vector<Rule> rules = PageRules(page);
        const auto cell = {".thumbnails td", "td"};
        const auto picture = {".thumbnails img", "img"};
        int thumbnail = kThumbnailSide;
        if (const int limit = Pixels(Property(rules, picture, "max-width")))
            thumbnail = std::min(thumbnail, limit);
        const bool titleBreaks = Property(rules, cell, "word-break") == "break-all";
        size_t piece = 0;
        std::stringstream words(title);
        for (std::string word; words >> word;)
            piece = std::max(piece, word.size());
        const int text = titleBreaks ? 0 : static_cast<int>(piece) * 6;
        const int content = std::max({Pixels(Property(rules, cell, "width")), thumbnail, text});
        return Horizontal(rules, {"body"}, "margin") + columns * (content + Horizontal(rules, cell, "padding"));
    }

    TempDir m_dir;
};

} // namespace

TEST_F(ThumbnailPageLayout, EveryColumnFitsTheViewThatCountedIt)
{
    // A vertical scroll bar may take its width when the titles make the
    // rows taller than counted.
    constexpr int kScrollBar = 16;
    struct Case {
        const char* view;
        bool viewer;
        int width, height;
        const char* title;
    } cases[] = {
        // The maximised viewer on the test screens (1280 x 1024) and on others.
        {"maximised viewer", true, 1280, 990, "湖边日落"},
        {"maximised viewer, a camera's file name", true, 1280, 990, "IMG_20050601_123456789"},
        {"viewer, 1024", true, 1024, 740, "春游"},
        {"viewer, 1920", true, 1920, 1050, "雪后"},
        {"viewer, just ten columns", true, 1260, 700, "海边"},
        {"display pane", false, 700, 400, "湖边日落"},
        {"display pane, just five columns", false, 654, 400, "IMG_20050601_123456789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const ThumbnailGrid grid = c.viewer ? ViewerThumbnailGrid(c.width, c.height) : PaneThumbnailGrid(c.width, c.height);
        const std::string page = Render(grid.pageSize, grid.columns, c.title);
        ASSERT_FALSE(page.empty());
        const int columns = std::atoi(ScriptValue(page, "row_length").c_str());
        EXPECT_EQ(columns, grid.columns);
        EXPECT_LE(LayoutWidth(page, columns, c.title) + kScrollBar, c.width)
            << columns << " columns of the page in a view " << c.width << " pixels wide";
    }
}
