// Every file that the program's code and the page templates point into the
// styles folder is there: the fixed references, and the pictures and sounds
// that the providers' rewrites move from the sites' image folders into
// styles/<provider>/default/images/ for the pages the simulated sites serve.
#include "providers/5460/site.h"
#include "providers/chinaren/site.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin::style_files {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = TAVRIN_SOURCE_DIR;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The files below the folders with one of the extensions, each with its text
// (backslashes as slashes: code builds paths both ways).
std::map<fs::path, std::string> Texts(std::initializer_list<const char*> folders,
                                      std::initializer_list<const char*> extensions)
{
    std::map<fs::path, std::string> texts;
    for (const char* folder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || std::find(extensions.begin(), extensions.end(), ext) == extensions.end())
                continue;
            std::string text = ReadAll(entry.path());
            std::replace(text.begin(), text.end(), '\\', '/');
            texts[entry.path()] = text;
        }
    return texts;
}

const std::regex kFileName(R"(^.*?\.(gif|png|jpg|jpeg|mid|midi|wav|css|js|html|htm)\b)", std::regex::icase);

// "styles/<folder>/..." up to the end of its string or attribute; a name
// with a picture, sound or page extension ends there even when unquoted.
std::vector<std::string> StyleReferences(const std::string& text)
{
    std::vector<std::string> found;
    const std::regex reference(R"(styles/+(5460|chinaren|common)/[^"'<>()]*)");
    for (std::sregex_iterator m(text.begin(), text.end(), reference), end; m != end; ++m) {
        std::string path = m->str();
        std::smatch name;
        if (std::regex_search(path, name, kFileName))
            path = name.str();
        else
            path = path.substr(0, path.find_first_of(" \t\r\n"));
        found.push_back(std::regex_replace(path, std::regex("/+"), "/"));
    }
    return found;
}

TEST(StyleFiles, EveryReferenceOfTheCodeAndTemplatesIsThere)
{
    auto code = Texts({"app", "core", "providers", "reports"}, {".cpp", ".h"});
    auto templates = Texts({"styles"}, {".html", ".htm", ".css", ".js"});
    code.insert(templates.begin(), templates.end());
    std::set<std::string> seen;
    for (const auto& [file, text] : code) {
        for (const std::string& reference : StyleReferences(text)) {
            SCOPED_TRACE(file.string() + ": " + reference);
            seen.insert(reference);
            const fs::path path = kSource / reference;
            if (reference.back() == '/') {
                EXPECT_TRUE(fs::is_directory(path));
            } else if (std::regex_search(reference, kFileName)) {
                EXPECT_TRUE(fs::is_regular_file(path));
                EXPECT_GT(fs::file_size(path), 0u);
            } else {
                // A name the code completes ("s_" and the photo's status).
                bool any = false;
                for (const auto& entry : fs::directory_iterator(path.parent_path()))
                    any = any || entry.path().filename().string().rfind(path.filename().string(), 0) == 0;
                EXPECT_TRUE(any);
            }
        }
    }
    // The scan finds what it is for.
    EXPECT_TRUE(seen.count("styles/common/page.css"));
    EXPECT_TRUE(seen.count("styles/chinaren/default/images/jdd03.gif"));
    EXPECT_TRUE(seen.count("styles/5460/default/images/s_not download.png"));
    EXPECT_TRUE(seen.count("styles/chinaren/default/images/"));
}

// The sites' image folders that a provider rewrites into its styles folder
// are the string literals of its code ending in images/, icon/, sound/ or
// the 5460 member-icon folder; every file of such a folder that the
// simulated sites' pages name must be in the provider's styles images, on
// a host the provider maps (a page may build the address from the host's
// name in site.h; one written out must be such a host).
TEST(StyleFiles, EveryPictureTheRewritesMoveIntoStylesIsThere)
{
    const std::regex folderLiteral(R"rx("(/[A-Za-z0-9_/]*/(images|icon|sound|baoyue)/)")rx");
    std::map<std::string, std::string> folders; // site folder -> styles images
    for (const char* provider : {"5460", "chinaren"})
        for (const auto& [file, text] : Texts({(std::string("providers/") + provider).c_str()}, {".cpp", ".h"}))
            for (std::sregex_iterator m(text.begin(), text.end(), folderLiteral), end; m != end; ++m)
                folders[(*m)[1].str()] = std::string("styles/") + provider + "/default/images/";
    ASSERT_TRUE(folders.count("/product/tavrin3/images/"));
    ASSERT_TRUE(folders.count("/cs/sms/tavrin3/sound/"));
    ASSERT_TRUE(folders.count("/images/baoyue/"));

    const std::set<std::string> imageHosts = {tavrin::chinaren::kImageHost, tavrin::chinaren::kSohuImageHost,
                                              tavrin::p5460::kImageHost};
    std::set<std::string> named;
    for (const auto& [file, text] : Texts({"tests/sim"}, {".cpp", ".h"}))
        for (const auto& [folder, styles] : folders) {
            const std::regex picture("(http://([A-Za-z0-9.]+))?" + folder + R"(([^"'/\s<>?]+))");
            for (std::sregex_iterator m(text.begin(), text.end(), picture), end; m != end; ++m) {
                const std::string name = (*m)[3].str();
                SCOPED_TRACE(file.string() + ": " + m->str());
                named.insert(name);
                EXPECT_TRUE(fs::is_regular_file(kSource / styles / name));
                if ((*m)[1].matched) {
                    EXPECT_TRUE(imageHosts.count((*m)[2].str())) << "not an image host of the providers";
                }
            }
        }
    EXPECT_TRUE(named.count("cake.gif"));
    EXPECT_TRUE(named.count("birthday.mid"));
}

// The generated pictures and sounds are files of their kind.
TEST(StyleFiles, TheBirthdayPictureAndSoundAreWhole)
{
    const fs::path images = kSource / "styles/chinaren/default/images";
    const std::string cake = ReadAll(images / "cake.gif");
    ASSERT_GT(cake.size(), 13u);
    EXPECT_EQ(cake.substr(0, 6), "GIF89a");
    EXPECT_EQ(cake.back(), ';');
    const std::string song = ReadAll(images / "birthday.mid");
    ASSERT_GT(song.size(), 22u);
    EXPECT_EQ(song.substr(0, 4), "MThd");
    EXPECT_EQ(song.substr(14, 4), "MTrk");
    const size_t length = (static_cast<unsigned char>(song[18]) << 24) | (static_cast<unsigned char>(song[19]) << 16) |
                          (static_cast<unsigned char>(song[20]) << 8) | static_cast<unsigned char>(song[21]);
    EXPECT_EQ(song.size(), 22 + length);
    EXPECT_EQ(song.substr(song.size() - 3), std::string("\xFF\x2F\x00", 3));
}

} // namespace
} // namespace tavrin::style_files
