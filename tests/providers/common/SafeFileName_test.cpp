/*
 * Checks two sets of helpers for names and ids taken from the sites. SafeFileName keeps a short
 * name such as "s_456.GIF" as it is, and turns any other name into a stable one beginning with 'f'
 * that keeps only a clean extension. CompareIds, IdsEqual and IsNumericId treat ids made of digits
 * as numbers.
 */
#include "core/services/NumericId.h"
#include "providers/common/SafeFileName.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

TEST(SafeFileName, WhitelistedNamesStay)
{
    for (const char* name : {"123.jpg", "s_456.GIF", "a-b_c.d.png", "x"})
        EXPECT_EQ(SafeFileName(name), CString(name));
    // A name of exactly kMaxSafeFileName characters still stays; one character more, further down,
    // is hashed to at most 17 characters.
    CString longest(std::string(kMaxSafeFileName, 'a'));
    EXPECT_EQ(SafeFileName(longest), longest);
}

TEST(SafeFileName, OtherNamesAreHashedWithTheirExtension)
{
    const char* unsafe[] = {"", ".", "..", ".hidden", "a/b.jpg", "..\\..\\x.jpg", "a b.gif", "照片.jpg",
                            "x.jpg\r\n", "a:b", "%2e%2e"};
    for (const char* name : unsafe) {
        CString safe = SafeFileName(name);
        SCOPED_TRACE(name);
        EXPECT_EQ(safe.GetAt(0), 'f');
        // Each result passes through again unchanged, and the same input always gives the same
        // result, so a name already made safe is not hashed a second time.
        EXPECT_EQ(SafeFileName(safe), safe); // already safe
        EXPECT_EQ(safe, SafeFileName(name)); // stable
    }
    EXPECT_EQ(SafeFileName("照片.jpg").Right(4), CString(".jpg"));
    EXPECT_EQ(SafeFileName("a/b.jpeg").Right(5), CString(".jpeg"));
    EXPECT_EQ(SafeFileName("..").Find('.'), -1);
    EXPECT_EQ(SafeFileName("x.jpg\r\n").Find('.'), -1); // no clean extension to keep
    // A space is not turned into '_': the two names get different results, so their files cannot
    // overwrite each other.
    EXPECT_NE(SafeFileName("a b.gif"), SafeFileName("a_b.gif"));
    CString tooLong(std::string(kMaxSafeFileName + 1, 'a'));
    EXPECT_LE(SafeFileName(tooLong).GetLength(), 17);
}

TEST(NumericId, ComparesNumbersByValue)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"9", "10", -1},
        {"10", "9", 1},
        {"0012", "12", 0},
        {"0", "000", 0},
        {"123456789012345678901234567890", "123456789012345678901234567891", -1},
        {"99999999999999999999", "100000000000000000000", -1},
        {"12", "abc", -1},   // numbers before other text
        {"", "1", 1},
        {"abc", "abd", -1},  // other text byte-wise
        {"-1", "1", 1},
        {" 1", "1", 1},
    };
    for (const Case& c : cases) {
        int r = CompareIds(c.a, c.b);
        // Only the sign of the result is checked, since its size is not fixed; for example "0012"
        // against "12" must give 0, and 30-digit ids too long for any integer type still order by
        // value.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_TRUE(IdsEqual("007", "7"));
    EXPECT_FALSE(IsNumericId(""));
    EXPECT_FALSE(IsNumericId("1a"));
    EXPECT_TRUE(IsNumericId("0"));
}

} // namespace
} // namespace tavrin
