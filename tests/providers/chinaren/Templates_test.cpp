// The ChinaRen page templates: GBK with a GBK charset declaration, each data
// block with the values its page fills, and scripts that stay valid whatever
// escaped values fill them.
#include "platform/base/CodePage.h"
#include "providers/common/Escape.h"
#include "providers/common/PageTemplate.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrin {
namespace {

// Template files are read from the source tree's default ChinaRen style, not from an installed
// copy.
CString StylePath(const std::string& relative)
{
    return CString(std::string(TAVRIN_SOURCE_DIR) + "/styles/chinaren/default/" + relative);
}

// The "%s" conversions; other is set when a '%' starts anything but "%s" or "%%".
int Conversions(std::string_view text, bool& other)
{
    // Each '%' skips the character after it, so "%%s" counts as an escaped percent followed by a
    // plain 's'. For example, "a%s%%b%d" gives 1 with other set by "%d", and a '%' at the very end
    // also sets other.
    int count = 0;
    other = false;
    for (size_t p = 0; p < text.size(); ++p) {
        if (text[p] != '%')
            continue;
        if (p + 1 < text.size() && text[p + 1] == 's')
            ++count;
        else if (!(p + 1 < text.size() && text[p + 1] == '%'))
            other = true;
        ++p;
    }
    return count;
}

// Collects the text between the '>' that closes each "<script" tag and the next "</script>"; the
// search stops at the first script left unclosed.
std::vector<std::string> Scripts(const std::string& page)
{
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = page.find("<script", at)) != std::string::npos) {
        size_t open = page.find('>', at);
        size_t close = page.find("</script>", open);
        if (open == std::string::npos || close == std::string::npos)
            break;
        out.push_back(page.substr(open + 1, close - open - 1));
        // Resumes from the closing tag, so a "<script" inside one script's text is not read as a
        // new one.
        at = close;
    }
    return out;
}

// label names the data block, and values is how many "%s" conversions it holds.
struct TemplateCase {
    const char* file;
    const char* label;
    int values;
};

const TemplateCase kTemplates[] = {
    {"profile.html", "个人资料", 25},   {"misc.html", "其他信息", 11}, {"contact.html", "通讯录", 22},
    {"message.html", "留言", 3},        {"vote.html", "投票", 4},      {"upload_picture.html", "上传照片", 3},
    {"picture.html", "照片", 11},       {"private.html", "在线信息", 4},
};

TEST(ChinaRenTemplates, GbkWithTheirDataBlocks)
{
    for (const TemplateCase& t : kTemplates) {
        SCOPED_TRACE(t.file);
        CString text;
        ASSERT_TRUE(ReadTemplateFile(StylePath(t.file), text));
        // The converter writes U+FFFD, bytes EF BF BD in UTF-8, for any byte sequence that is not
        // valid GBK.
        EXPECT_EQ(GbkToUtf8(text.View()).find("\xEF\xBF\xBD"), std::string::npos) << "not GBK";
        EXPECT_NE(text.Find("charset=gbk"), -1);
        CString block;
        ASSERT_TRUE(FindDataBlock(text, t.label, block));
        bool other = false;
        EXPECT_EQ(Conversions(block.View(), other), t.values);
        EXPECT_FALSE(other);
    }
}

TEST(ChinaRenTemplates, MessageAndVoteHaveItemTemplateAndSeparator)
{
    for (const char* word : {"留言", "投票"}) {
        SCOPED_TRACE(word);
        CString text;
        ASSERT_TRUE(ReadTemplateFile(StylePath(CString(word) == "留言" ? "message.html" : "vote.html"), text));
        CString item;
        ASSERT_TRUE(FindMarkedBlock(text, CString("<!--") + word + "模板开始-->", CString("<!--") + word + "模板结束-->",
                                    item));
        CString block;
        ASSERT_TRUE(FindDataBlock(text, word, block));
        // Find returns -1 when the data block is not part of the item template's text.
        EXPECT_NE(item.Find(block), -1) << "the data block stands inside the item template";
        CString separator;
        ASSERT_TRUE(FindMarkedBlock(text, CString("<!--") + word + "分割开始-->", CString("<!--") + word + "分割结束-->",
                                    separator));
        // The separator must itself begin with an HTML comment.
        EXPECT_EQ(separator.Left(4), CString("<!--"));
    }
}

TEST(ChinaRenTemplates, PicturesTheFilledPagesName)
{
    const std::filesystem::path images = std::filesystem::path(TAVRIN_SOURCE_DIR) / "styles/chinaren/default/images";
    for (const char* name : {"s_missing.png", "administrator.gif", "member.gif", "vip.gif", "friend.gif", "jdd03.gif",
                             "download.png", "missing.png", "not download.png", "s_download.png",
                             "s_not download.png"})
        EXPECT_TRUE(std::filesystem::is_regular_file(images / name)) << name;
}

// The upload sends the form only up to the file's part, so every field of
// the upload form, the other classes' boxes too, stands before the file input.
TEST(ChinaRenTemplates, UploadFieldsPrecedeTheFileInput)
{
    CString text;
    ASSERT_TRUE(ReadTemplateFile(StylePath("upload_picture.html"), text));
    const std::string page = text.Str();
    const size_t file = page.find("type=\"file\"");
    ASSERT_NE(file, std::string::npos);
    for (const char* field : {"name=\"classid\"", "name=\"PICINTRO\"", "id=\"classes\""}) {
        SCOPED_TRACE(field);
        const size_t at = page.find(field);
        ASSERT_NE(at, std::string::npos);
        EXPECT_LT(at, file);
    }
    // The first "<input" after the file input's tag must sit 7 characters ("<input ") before its
    // type="submit", so the submit button is the next input and no field follows the file.
    EXPECT_EQ(page.find("<input", page.find('>', file)), page.find("type=\"submit\"", file) - 7);
}

TEST(ChinaRenTemplates, FilledScriptsStayValidWithHostileValues)
{
    // Script checking needs node on the PATH, and the test skips when it is missing.
    if (std::system("node --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "node is not installed (scripts/setup installs it)";
    // The values cover quotes, a backslash, a line break, a closing script tag, a GBK pair whose
    // trail byte is a backslash, printf-like and backtick text, plain GBK bytes, and option
    // markup.
    const char* hostile[] = {"a\"b", "c\\", "line1\r\nline2", "</script><script>x()</script>", "it's",
                             "\x81\x5C\"", "%s%%", "`|", "\xD5\xC5\xC8\xFD",
                             "<option value=1>1</option><option value='2' selected>2</option>"};
    test::TempDir dir;
    for (const TemplateCase& t : kTemplates) {
        SCOPED_TRACE(t.file);
        CString text;
        ASSERT_TRUE(ReadTemplateFile(StylePath(t.file), text));
        std::vector<CString> values;
        for (int i = 0; i < t.values; ++i)
            values.push_back(hostile[i % std::size(hostile)]);
        ASSERT_TRUE(FillScriptDataBlock(text, t.label, values));
        auto scripts = Scripts(GbkToUtf8(text.View()));
        // A filled page must yield at least two scripts.
        ASSERT_GE(scripts.size(), 2u);
        std::string all;
        for (const std::string& s : scripts)
            all += s + "\n;\n";
        auto file = dir.Write("check.js", all);
        // "node --check" only parses the file, so none of the filled script text is run.
        std::string command = "node --check '" + file.string() + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << all;
    }
}

} // namespace
} // namespace tavrin
