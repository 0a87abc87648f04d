// How the four updates of a class end when the site cannot be reached or
// their file cannot be saved: each with its failure, never with "更新完成".
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "core/services/Config.h"
#include "platform/base/Time.h"
#include "tests/providers/common/UpdateEnds.h"

#include <gtest/gtest.h>

namespace tavrin::test {
namespace {

using UpdateEndsChinaRen = ChinaRenTest;

// The proxy port is set to a closed port before any update starts, so each of the four updates
// fails to reach the site.
TEST_F(UpdateEndsChinaRen, AnUnreachableSiteEndsEveryUpdateWithItsFailure)
{
    SeedUser();
    CSchoolClassChinaRen* schoolClass = AddClass("301");
    SetConfig(CFG_PROXY_PORT, CString(std::to_string(ClosedPort())));
    // The lambda reads the class log afresh on each call, so the helper sees the lines written
    // while the updates run; the four labels name the message, photo, address book and note
    // updates.
    ExpectEveryUpdateEndsWithItsFailure(account, *schoolClass, window, [&] { return ClassLog(schoolClass); },
                                        {"留言", "照片", "通讯录", "小纸条"}, "crclass=1; ");
}

TEST_F(UpdateEndsChinaRen, AFailedSaveEndsEveryUpdateWithItsLineAndIsShownOnce)
{
    SeedUser();
    // Tom joins class 301 and the simulated class gets one board row, photo, member and note, so
    // each of the four updates has a record to store and reaches its save.
    site.Edit([](sim::chinaren::Data& d) {
        d.FindUser("Tom")->classIds = {"301"};
        sim::chinaren::Class& c = d.AddClass("301");
        sim::chinaren::BoardRow row;
        row.id = "9001";
        row.user = "amy";
        row.time = "2005-06-01 10:00 星期三";
        row.content = "你好";
        c.board = {row};
        sim::chinaren::AlbumPhoto photo;
        photo.id = "201";
        photo.title = "合影";
        c.album = {photo};
        sim::chinaren::Member member;
        member.userName = "amy";
        member.realName = "艾米";
        member.alts = {"班级成员"};
        member.visitTime = "12";
        member.lastVisit = "2005-05-30 10:00";
        c.members = {member};
        sim::chinaren::Note note;
        note.id = "77";
        note.time = "2005-06-01 10:00";
        note.fromUser = "amy";
        note.fromReal = "艾米";
        note.content = "见面吧";
        c.notes = {note};
    });
    // The class is added after the site edit, under the same id 301 the simulated site uses, so
    // the updates read the class filled in above.
    CSchoolClassChinaRen* schoolClass = AddClass("301");
    // The last argument is the folder under the temporary dir that this class's files are saved
    // to; the labels are the same four updates as in the test above.
    ExpectFailedSavesAreSaidShownOnceAndRetried(*schoolClass, window, [&] { return ClassLog(schoolClass); },
                                                {"留言", "照片", "通讯录", "小纸条"},
                                                (dir.Path() / ClassFolder("301")).string());
}

} // namespace
} // namespace tavrin::test
