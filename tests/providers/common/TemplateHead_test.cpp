// The page templates' shared head: each template links the common style
// sheet, its provider's colours and the common helper script by paths that
// resolve from the folder its page is written to; the script is valid alone.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace tavrin {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = TAVRIN_SOURCE_DIR;

// The program-folder files a page written that many folders below the
// program folder links to (the class folder is accounts/<account>/<class>).
std::vector<fs::path> LinkedFiles(const std::string& page, int depth)
{
    fs::path folder = "program";
    for (int i = 0; i < depth; ++i)
        folder /= "d" + std::to_string(i);
    std::vector<fs::path> files;
    const std::regex link("<(?:link href|script type=\"text/javascript\" src)=\"([^\"]+)\"");
    for (std::sregex_iterator m(page.begin(), page.end(), link), end; m != end; ++m)
        files.push_back((folder / (*m)[1].str()).lexically_normal().lexically_relative("program"));
    return files;
}

TEST(TemplateHead, EveryTemplateLinksTheSharedFilesFromWhereItsPageLies)
{
    using Files = std::vector<fs::path>;
    const Files common = {"styles/common/page.css", "styles/common/page.js"};
    const Files chinaRen = {"styles/common/page.css", "styles/chinaren/default/page.css", "styles/common/page.js"};
    struct Case {
        const char* file;
        int depth;
        const Files& links;
    } cases[] = {
        {"chinaren/default/contact.html", 3, chinaRen}, {"chinaren/default/message.html", 3, chinaRen},
        {"chinaren/default/misc.html", 3, chinaRen},    {"chinaren/default/picture.html", 3, chinaRen},
        {"chinaren/default/private.html", 3, chinaRen}, {"chinaren/default/vote.html", 3, chinaRen},
        {"chinaren/default/profile.html", 2, chinaRen}, {"chinaren/default/upload_picture.html", 3, chinaRen},
        {"5460/default/contact.html", 3, common},       {"5460/default/message.html", 3, common},
        {"5460/default/misc.html", 3, common},          {"5460/default/picture.html", 3, common},
        {"5460/default/private.html", 3, common},       {"5460/default/profile.html", 2, common},
        {"5460/default/upload_picture.html", 3, common}, {"common/thumbnail.html", 3, common},
        {"common/profile_status.htm", 2, common},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string page = test::TempDir::Read(kSource / "styles" / c.file);
        EXPECT_EQ(LinkedFiles(page, c.depth), c.links);
        EXPECT_EQ(page.find("<style"), std::string::npos) << "the style sheet is shared";
    }
    for (const fs::path& shared : chinaRen)
        EXPECT_TRUE(fs::is_regular_file(kSource / shared)) << shared;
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
