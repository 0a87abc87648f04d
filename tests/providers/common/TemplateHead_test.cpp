// The page templates' shared head: each template links its provider's style
// sheet and the common helper script by a path that resolves from the folder
// its page is written to, and the helper script is valid on its own.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace tavrin {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = TAVRIN_SOURCE_DIR;

// Where a linked file lands, from a page written at that depth below the
// program folder (the class folder is accounts/<account>/<class>).
fs::path Resolve(int depth, const std::string& link)
{
    fs::path folder = "program";
    for (int i = 0; i < depth; ++i)
        folder /= "d" + std::to_string(i);
    return (folder / link).lexically_normal();
}

TEST(TemplateHead, EveryTemplateLinksTheSharedFilesFromWhereItsPageLies)
{
    struct Case {
        const char* provider;
        const char* file;
        int depth;
    } cases[] = {
        {"chinaren", "contact.html", 3}, {"chinaren", "message.html", 3},        {"chinaren", "misc.html", 3},
        {"chinaren", "picture.html", 3}, {"chinaren", "private.html", 3},        {"chinaren", "vote.html", 3},
        {"chinaren", "profile.html", 2}, {"chinaren", "upload_picture.html", 3}, {"5460", "contact.html", 3},
        {"5460", "message.html", 3},     {"5460", "misc.html", 3},               {"5460", "picture.html", 3},
        {"5460", "private.html", 3},     {"5460", "profile.html", 2},            {"5460", "upload_picture.html", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.provider) + "/" + c.file);
        const std::string page = test::TempDir::Read(kSource / "styles" / c.provider / "default" / c.file);
        std::smatch sheet, script;
        ASSERT_TRUE(std::regex_search(page, sheet, std::regex("<link href=\"([^\"]+)\" rel=\"stylesheet\"")));
        ASSERT_TRUE(std::regex_search(page, script, std::regex("<script type=\"text/javascript\" src=\"([^\"]+)\">")));
        EXPECT_EQ(Resolve(c.depth, sheet[1]), fs::path("program/styles") / c.provider / "default/page.css");
        EXPECT_EQ(Resolve(c.depth, script[1]), fs::path("program/styles/common/page.js"));
        EXPECT_EQ(page.find("<style"), std::string::npos) << "the style sheet is shared";
    }
    for (const char* shared : {"chinaren/default/page.css", "5460/default/page.css", "common/page.js"})
        EXPECT_TRUE(fs::is_regular_file(kSource / "styles" / shared)) << shared;
}

TEST(TemplateHead, HelperScriptIsValid)
{
    if (std::system("node --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed (scripts/setup installs it)";
    const std::string command = "node --check '" + (kSource / "styles/common/page.js").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
} // namespace tavrin
