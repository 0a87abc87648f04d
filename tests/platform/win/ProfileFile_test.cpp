/*
 * Tests the ANSI profile-string calls against files kept in a temporary user configuration folder.
 * Bare file names resolve inside that folder, and full paths are used as given. Each test writes
 * through WritePrivateProfileStringA and checks the result in one of two ways. Get reads values
 * back through GetPrivateProfileStringA, and Ini reads the raw file text to pin down its exact
 * line layout. SetUp must run before any call so that bare names land in the temporary folder, not
 * a real one.
 */
#include "platform/win/ProfileFile.h"
#include "platform/win/UserFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

using tavrin::test::TempDir;

namespace {

class ProfileFileTest : public ::testing::Test {
protected:
    // Points the configuration folder at "config" under the temporary directory, so "tavrin.ini"
    // resolves to the file that Ini reads.
    void SetUp() override { tavrin::win::SetUserConfigFolder((m_dir.Path() / "config").string()); }
    // Resets the folder setting to empty so no later test keeps resolving names into this test's
    // temporary directory.
    void TearDown() override { tavrin::win::SetUserConfigFolder(""); }

    std::string Get(const char* section, const char* key, const char* def = "", const char* file = "tavrin.ini")
    {
        char buffer[4096];
        // The return value counts the characters copied without the terminating NUL, so building
        // the string from n bytes yields exactly the value.
        const DWORD n = GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, file);
        return std::string(buffer, n);
    }
    // Reads the file as raw bytes, so the CRLF line ends and the blank line between sections are
    // compared exactly.
    std::string Ini() const { return TempDir::Read(m_dir.Path() / "config" / "tavrin.ini"); }

    TempDir m_dir;
};

} // namespace

TEST_F(ProfileFileTest, BareNameLivesInTheConfigurationFolder)
{
    EXPECT_TRUE(WritePrivateProfileStringA("S", "E", "V", "tavrin.ini"));
    // A first write creates both the section header and the key line, each ended by CRLF.
    EXPECT_EQ(Ini(), "[S]\r\nE=V\r\n");
    EXPECT_EQ(Get("s", "e"), "V") << "names ignore case";
    // Section "s" and key "e" match the existing "S" and "E", so this overwrites the entry instead
    // of adding one.
    EXPECT_TRUE(WritePrivateProfileStringA("s", "e", "W", "tavrin.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("S", "F", "1", "tavrin.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("T", "G", "2", "tavrin.ini"));
    // The overwrite stores the key as last spelled ("e") but keeps the header's first spelling,
    // "S". New keys are appended to their section, and a new section follows a blank line.
    EXPECT_EQ(Ini(), "[S]\r\ne=W\r\nF=1\r\n\r\n[T]\r\nG=2\r\n");
}

TEST_F(ProfileFileTest, NullKeyRemovesTheSectionNullValueTheKey)
{
    WritePrivateProfileStringA("A", "x", "1", "tavrin.ini");
    WritePrivateProfileStringA("A", "y", "2", "tavrin.ini");
    WritePrivateProfileStringA("B", "z", "3", "tavrin.ini");
    EXPECT_TRUE(WritePrivateProfileStringA("A", "x", nullptr, "tavrin.ini"));
    EXPECT_EQ(Get("A", "x", "gone"), "gone");
    EXPECT_EQ(Get("A", "y"), "2");
    // A null key with a null value removes the whole section; the lower-case "a" still finds "A".
    EXPECT_TRUE(WritePrivateProfileStringA("a", nullptr, nullptr, "tavrin.ini"));
    EXPECT_EQ(Get("A", "y", "gone"), "gone");
    EXPECT_EQ(Get("B", "z"), "3");
    // Removing a section or key that does not exist still reports success.
    EXPECT_TRUE(WritePrivateProfileStringA("Missing", nullptr, nullptr, "tavrin.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("B", "missing", nullptr, "tavrin.ini"));
    // A null section with a real key and value is refused.
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "v", "tavrin.ini"));
    // Texts that would break a line are refused, the file stays.
    EXPECT_FALSE(WritePrivateProfileStringA("B", "z", "1\r\n[Evil]\r\nk=v", "tavrin.ini"));
    // A key holding '=' would split at the wrong place when read back. The last error is checked
    // right after this call, and the earlier CRLF case is refused the same way.
    EXPECT_FALSE(WritePrivateProfileStringA("B", "a=b", "v", "tavrin.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // Both refused writes left the old value of z in place.
    EXPECT_EQ(Get("B", "z"), "3");
}

// Names with blanks around them (a name cut at a NUL often ends in one)
// are stored as the file reads them back: a write that reports success can
// be read, and a second write finds the same entry.
TEST_F(ProfileFileTest, NamesWithBlanksAroundThemReadBack)
{
    // The embedded NUL ends c_str() after "S ", so the section name passed is "S" with a trailing
    // blank.
    const std::string cut("S \0]", 4);
    EXPECT_TRUE(WritePrivateProfileStringA(cut.c_str(), " k\t", "1", "tavrin.ini"));
    EXPECT_EQ(Get(cut.c_str(), " k\t"), "1");
    // The blanks around the section and key were dropped when stored, so the plain names find the
    // entry.
    EXPECT_EQ(Get("S", "k"), "1");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "2", "tavrin.ini"));
    // A lookup with a trailing blank on the key is trimmed the same way and finds the entry
    // written as "k".
    EXPECT_EQ(Get(cut.c_str(), "k "), "2");
    // Only one entry exists, with trimmed names, so the two spellings did not create a second key.
    EXPECT_EQ(Ini(), "[S]\r\nk=2\r\n");
    // A key that would read as a header, or as no key at all, is refused.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "[k", "5", "tavrin.ini"));
    // A key of only blanks trims to nothing and would read as no key, so it is refused like "[k".
    EXPECT_FALSE(WritePrivateProfileStringA("S", " ", "5", "tavrin.ini"));
    EXPECT_EQ(Ini(), "[S]\r\nk=2\r\n");
}

TEST_F(ProfileFileTest, GbkValuesAndQuotesAndDefaults)
{
    const char* gbk = "\xc0\xcf\xcd\xac\xd1\xa7\x5c"; // ends in a 0x5C trail byte
    // Multibyte section, key and value bytes round-trip unchanged, including the final byte that
    // equals an ASCII backslash.
    EXPECT_TRUE(WritePrivateProfileStringA("\xb0\xe0\xbc\xb6", "\xc3\xfb", gbk, "tavrin.ini"));
    EXPECT_EQ(Get("\xb0\xe0\xbc\xb6", "\xc3\xfb"), gbk);
    // Writes the file directly, so the reader's trimming is tested on blanks the writer would
    // never produce.
    m_dir.Write("config/tavrin.ini", "[Q]\r\n  k  =  \"quoted\"  \r\nn=12abc\r\nneg=-5\r\n");
    // Blanks around the key and the value are trimmed, then the surrounding double quotes are
    // removed.
    EXPECT_EQ(Get("Q", "k"), "quoted");
    EXPECT_EQ(Get("Q", "none", "dflt   "), "dflt") << "trailing blanks of the default go";
    // A null default reads as an empty string.
    EXPECT_EQ(Get("Q", "none", nullptr), "");
    // Only the leading digits count: "12abc" gives 12.
    EXPECT_EQ(GetPrivateProfileIntA("Q", "n", 7, "tavrin.ini"), 12u);
    // A leading minus is not accepted, so "-5" gives 0 and not the default of 7.
    EXPECT_EQ(GetPrivateProfileIntA("Q", "neg", 7, "tavrin.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("Q", "none", 7, "tavrin.ini"), 7u);
    // A value that exists but starts with no digit gives 0; only a missing key gives the default.
    EXPECT_EQ(GetPrivateProfileIntA("Q", "k", 7, "tavrin.ini"), 0u);
}

TEST_F(ProfileFileTest, TruncationAndCounts)
{
    WritePrivateProfileStringA("S", "long", "0123456789", "tavrin.ini");
    WritePrivateProfileStringA("S", "b", "x", "tavrin.ini");
    WritePrivateProfileStringA("T", "c", "y", "tavrin.ini");
    char buffer[8];
    memset(buffer, '#', sizeof buffer);
    // A size of 5 leaves room for 4 characters and the NUL, so the copy is cut to "0123" and the
    // call returns 4.
    EXPECT_EQ(GetPrivateProfileStringA("S", "long", "", buffer, 5, "tavrin.ini"), 4u);
    EXPECT_STREQ(buffer, "0123");
    // buffer[4] holds the NUL and buffer[5] keeps its fill byte, so the cut never writes past the
    // given size.
    EXPECT_EQ(buffer[5], '#') << "nothing past the size";
    // Lists: names each ended by a zero, then one more; cut lists give size - 2.
    char list[32];
    // Null section and key list the section names. The count of 4 covers "S\0T\0" and leaves out
    // the final zero.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, "tavrin.ini"), 4u);
    EXPECT_EQ(std::string(list, 5), std::string("S\0T\0\0", 5));
    // A null key lists that section's keys in file order: "long\0b\0" is 7 characters.
    EXPECT_EQ(GetPrivateProfileStringA("S", nullptr, "", list, sizeof list, "tavrin.ini"), 7u);
    EXPECT_EQ(std::string(list, 8), std::string("long\0b\0\0", 8));
    // The list does not fit in 5 bytes, so it is cut to "lon" plus two zeros and the call returns
    // 5 - 2 = 3.
    EXPECT_EQ(GetPrivateProfileStringA("S", nullptr, "", list, 5, "tavrin.ini"), 3u);
    EXPECT_EQ(std::string(list, 5), std::string("lon\0\0", 5));
    // A buffer size of 0 returns 0.
    EXPECT_EQ(GetPrivateProfileStringA("S", "long", "", list, 0, "tavrin.ini"), 0u);
}

TEST_F(ProfileFileTest, SecondFileNameAndFullPaths)
{
    WritePrivateProfileStringA("S", "k", "one", "tavrin.ini");
    // A second bare name is a separate file in the same configuration folder, so each file keeps
    // its own value of the same key.
    WritePrivateProfileStringA("S", "k", "two", "other.ini");
    EXPECT_EQ(Get("S", "k", "", "tavrin.ini"), "one");
    EXPECT_EQ(Get("S", "k", "", "other.ini"), "two");
    // A program path with a folder is used as it stands.
    const std::string path = (m_dir.Path() / "elsewhere.ini").string();
    std::string gbkPath = path;
    // Turns the separators into backslashes, so the write sees a Windows-style path with a folder.
    // The check below reads the file through the unchanged path.
    for (char& c : gbkPath)
        if (c == '/')
            c = '\\';
    EXPECT_TRUE(WritePrivateProfileStringA("S", "k", "three", gbkPath.c_str()));
    EXPECT_EQ(TempDir::Read(path), "[S]\r\nk=three\r\n");
}

TEST_F(ProfileFileTest, UnreadableFileIsNeverReplaced)
{
    // Makes "tavrin.ini" a folder holding a file, so the profile file exists but cannot be read as
    // a file.
    m_dir.Write("config/tavrin.ini/inside", "kept");
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", "tavrin.ini"));
    EXPECT_EQ(Get("S", "k", "dflt"), "dflt");
    // The refused write left the folder and its contents in place.
    EXPECT_EQ(TempDir::Read(m_dir.Path() / "config" / "tavrin.ini" / "inside"), "kept");
}
