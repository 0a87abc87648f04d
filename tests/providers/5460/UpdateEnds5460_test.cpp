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
    ExpectEveryUpdateEndsWithItsFailure(account, *schoolClass, window, [&] { return ClassLog(schoolClass); },
                                        {"留言", "照片", "通讯录", "悄悄话"}, "JSESSIONID=1; ");
}

} // namespace
} // namespace tavrin::test
