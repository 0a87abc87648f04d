// How the four updates of a class end when the site cannot be reached or
// their file cannot be saved: each with its failure, never with "更新完成".
#include "tests/providers/5460/ProviderFixture.h"

#include "tests/providers/5460/MessageFixture.h"
#include "tests/providers/5460/PhotoFixture.h"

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

TEST_F(UpdateEnds5460, AFailedSaveEndsEveryUpdateWithItsLineAndIsShownOnce)
{
    SeedUser();
    sim.Edit([](sim::Scenario& s) {
        sim::SchoolClass& c = s.Class("301");
        sim::Member member;
        member.realName = "甲";
        member.id = "11";
        c.members = {member};
        c.messages = {MakeMessage("101", "一", "2006-06-01 10:00")};
        c.photos = {MakePhoto(1)};
        c.notes = {sim::MakeNote("5", "主题", "内容", "甲", "11", "42")};
    });
    CSchoolClass5460* schoolClass = AddClass("301");
    ExpectFailedSavesAreSaidShownOnceAndRetried(*schoolClass, window, [&] { return ClassLog(schoolClass); },
                                                {"留言", "照片", "通讯录", "悄悄话"}, ClassFolder("301"));
}

} // namespace
} // namespace tavrin::test
