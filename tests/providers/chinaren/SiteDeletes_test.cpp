// What a ChinaRen class's message, photo and note files hold after deletes
// on the site and here (see SiteDeletes.h).
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "providers/chinaren/site.h"
#include "tests/providers/common/SiteDeletes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavrin::test {
namespace {

// Builds one board row whose date takes the given day, so ("14", "24") gives "2005-05-24 09:00:00
// 星期三" and content "留言14"; the fixture lists the rows newest first, ids 14 down to 11 with days 24
// down to 21.
sim::chinaren::BoardRow BoardRowOf(const std::string& id, const std::string& day)
{
    sim::chinaren::BoardRow row;
    row.id = id;
    row.user = "张三";
    row.time = "2005-05-" + day + " 09:00:00 星期三";
    row.content = "留言" + id;
    return row;
}

sim::chinaren::AlbumPhoto AlbumPhotoOf(const std::string& id)
{
    sim::chinaren::AlbumPhoto photo;
    photo.id = id;
    photo.title = "照片" + id;
    return photo;
}

// The id also serves as the day of the month, so "14" is dated "2005-05-14 10:00"; every note
// comes from tom, the one member the fixture seeds.
sim::chinaren::Note NoteOf(const std::string& id)
{
    return {id, "2005-05-" + id + " 10:00", "tom", "名tom", "纸条" + id, ""};
}

// Seeds one class, 301, with four messages, photos and notes each, then signs in and reads the
// member list before any test runs.
class SiteDeletesChinaRen : public ChinaRenTest {
protected:
    SiteDeletesChinaRen()
    {
        SeedUser();
        site.Edit([](sim::chinaren::Data& d) {
            // The seeded user belongs to class 301 only.
            d.users[0].classIds = {"301"};
            sim::chinaren::Class& c = d.AddClass("301");
            c.name = "一班";
            sim::chinaren::Member tom;
            tom.userName = "tom";
            tom.realName = "名tom";
            tom.alts = {"班级成员"};
            c.members = {tom};
            c.board = {BoardRowOf("14", "24"), BoardRowOf("13", "23"), BoardRowOf("12", "22"), BoardRowOf("11", "21")};
            c.album = {AlbumPhotoOf("3"), AlbumPhotoOf("5"), AlbumPhotoOf("7"), AlbumPhotoOf("12")};
            c.notes = {NoteOf("14"), NoteOf("13"), NoteOf("12"), NoteOf("11")};
        });
        schoolClass = AddClass("301");
        SignIn();
        // Notes are kept from members only.
        window.RunOnWorker([&] {
            CStringArray all;
            schoolClass->GetContactStore()->Update(all, 1);
        });
    }

    // Dereferences FindClass unchecked, so class 301 must exist, which the constructor guarantees.
    sim::chinaren::Class& Class(sim::chinaren::Data& d) { return *d.FindClass("301"); }
    template <class Records>
    static auto& ById(Records& records, const std::string& id)
    {
        // The id must be among the records, since the find_if result is dereferenced without a
        // check against end().
        return *std::find_if(records.begin(), records.end(), [&](const auto& r) { return r.id == id; });
    }

    // Builds one entry each for the message, picture and note stores: two ids, two named cases
    // that each pair an id with a setup lambda, a host and path, a lambda that puts a new record
    // first on the site, and that record's id. The lambdas capture the fixture by reference, so
    // they act on its site and sim only when the shared checks run them.
    std::vector<StoreDeletes> Rows()
    {
        using tavrin::chinaren::kAlbumDataHost;
        using tavrin::chinaren::kAlbumHost;
        using tavrin::chinaren::kClassHost;
        const char* board = "/class/class_leaveword.jsp";
        const char* history = "/online/online_gethistory.jsp";
        return {
            {schoolClass->GetMessageStore(), "11", "14",
             {{"kept by the board, refused", "12",
               [&] { site.Edit([&](sim::chinaren::Data& d) { ById(Class(d).board, "12").keptOnDelete = true; }); }},
              {"the delete's connection dropped", "13",
               [&, board] { sim.SetFault(kClassHost, board, sim::Fault::DropConnection().When("met", "del")); }}},
             kClassHost, board,
             [&] { site.Edit([&](sim::chinaren::Data& d) { Class(d).board.insert(Class(d).board.begin(), BoardRowOf("15", "25")); }); },
             "15"},
            {schoolClass->GetPictureStore(), "3", "5",
             // The album may have deleted it, but nothing read says so.
             {{"the album's data script unread", "7",
               [&] { sim.SetFault(kAlbumDataHost, "/album/pl.js", sim::Fault::WithStatus(404)); }},
              {"kept by the album, refused", "12",
               [&] { site.Edit([&](sim::chinaren::Data& d) { Class(d).keepDeleted = true; }); }}},
             kAlbumHost, "/album/classpic_index.jsp",
             [&] { site.Edit([&](sim::chinaren::Data& d) { Class(d).album.insert(Class(d).album.begin(), AlbumPhotoOf("20")); }); },
             "20"},
            {schoolClass->GetPrivateStore(), "11", "14",
             {{"kept by the site, refused", "12",
               [&] { site.Edit([&](sim::chinaren::Data& d) { ById(Class(d).notes, "12").keptOnDelete = true; }); }},
              {"every history answered empty", "13",
               [&, history] { sim.SetFault(kClassHost, history, sim::Fault::Empty()); }}},
             kClassHost, "/online/online_msg.jsp",
             [&] { site.Edit([&](sim::chinaren::Data& d) { Class(d).notes.insert(Class(d).notes.begin(), NoteOf("15")); }); },
             "15"},
        };
    }

    // Set by the constructor from AddClass("301").
    CSchoolClassChinaRen* schoolClass = nullptr;
};

TEST_F(SiteDeletesChinaRen, EveryDeleteIsOnDiskOnceDone)
{
    // All the checking lives in SiteDeletes; this fixture only supplies the three store rows.
    SiteDeletes(window, sim).ExpectDeletesOnDisk(Rows());
}

TEST_F(SiteDeletesChinaRen, ADeleteDuringAnUpdateIsOnDiskAtTheUpdatesEnd)
{
    SiteDeletes(window, sim).ExpectADeleteDuringAnUpdateOnDiskAtItsEnd(Rows());
}

TEST_F(SiteDeletesChinaRen, ADeleteDuringAnUpdatesOlderPageStaysDone)
{
    // The same check, with true selecting the variant this test's name gives, a delete during the
    // update's older page.
    SiteDeletes(window, sim).ExpectADeleteDuringAnUpdateOnDiskAtItsEnd(Rows(), true);
}

TEST_F(SiteDeletesChinaRen, APhotoDeleteStaysDoneWhileTheUpdateMakesThumbnails)
{
    // Index 1 is the picture store's row, the only store that makes thumbnails.
    SiteDeletes(window, sim).ExpectADeleteWhileThumbnailsAreMadeToStay(Rows()[1]);
}

} // namespace
} // namespace tavrin::test
