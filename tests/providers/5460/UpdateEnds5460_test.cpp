// How the four updates of a class end when the site cannot be reached: each
// with its failure, never with "更新完成".
#include "tests/providers/5460/ProviderFixture.h"

#include "core/services/Config.h"
#include "platform/base/Time.h"
#include "tests/providers/common/UpdateEnds.h"

#include <gtest/gtest.h>

namespace tavrin::test {
namespace {

using UpdateEnds5460 = Provider5460Test;

TEST_F(UpdateEnds5460, AnUnreachableSiteEndsEveryUpdateWithItsFailure)
{
    SeedUser();
    CSchoolClass5460* schoolClass = AddClass("301");
    SetConfig(CFG_PROXY_PORT, CString(std::to_string(ClosedPort())));
    const std::vector<std::string> features = {"留言", "照片", "通讯录", "悄悄话"};
    struct Case {
        const char* name;
        bool freshCookie;
        const char* end;
    } cases[] = {
        {"no sign-in possible", false, "登录失败, 更新失败."},
        {"a fresh cookie, the pages fail", true, "网络错误, 更新失败."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account.SetCookie(c.freshCookie ? "JSESSIONID=1; " : "");
        account.SetCookieTime(CTime::GetCurrentTime());
        const size_t from = ClassLog(schoolClass).size();
        RunEveryUpdate(*schoolClass, window);
        const std::vector<std::string> all = ClassLog(schoolClass);
        const std::vector<std::string> log(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
        std::vector<std::string> expected;
        for (const std::string& feature : features)
            expected.push_back("[" + feature + "]" + c.end);
        EXPECT_EQ(LastLines(log, features), expected);
        for (const std::string& line : log)
            EXPECT_EQ(line.find("更新完成"), std::string::npos) << line;
    }
}

} // namespace
} // namespace tavrin::test
