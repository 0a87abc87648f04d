// What a 5460 class's message, photo and note files hold after deletes on
// the site and here (see SiteDeletes.h).
#include "tests/providers/5460/ProviderFixture.h"

#include "tests/providers/5460/MessageFixture.h"
#include "tests/providers/5460/PhotoFixture.h"
#include "tests/providers/common/SiteDeletes.h"
#include "tests/sim/Pictures.h"

#include <gtest/gtest.h>

namespace tavrin::test {
namespace {

class SiteDeletes5460 : public Provider5460Test {
protected:
    // Builds class "301" on the simulated site with two members, four messages, four photos and
    // four notes, then registers the class here and fetches its contacts so that the notes are
    // kept.
    SiteDeletes5460()
    {
        SeedUser();
        // The user "li" is member 42.
        sim::Photo others = MakePhoto(3);
        // This photo's uploader is not member 42, so its delete is the refused case in the photo
        // row.
        others.uploadUserId = "43";
        sim.Edit([&](sim::Scenario& s) {
            sim::SchoolClass& c = s.Class("301");
            for (auto [name, id] : {std::pair<const char*, const char*>{"甲", "11"}, {"乙", "12"}}) {
                sim::Member member;
                member.realName = name;
                member.id = id;
                c.members.push_back(member);
            }
            // Newest first; messages 101, 103 and 104 belong to member 42, while 102 belongs to
            // another member and its delete is expected to be refused.
            c.messages = {MakeMessage("104", "四", "2006-06-04 10:00", "", "李四", "42"),
                          MakeMessage("103", "三", "2006-06-03 10:00", "", "李四", "42"),
                          MakeMessage("102", "二", "2006-06-02 10:00", "", "王五", "9"),
                          MakeMessage("101", "一", "2006-06-01 10:00", "", "李四", "42")};
            // Photo 3 is placed second so the list still reads 4, 3, 2, 1 from the top.
            c.photos = {MakePhoto(4), others, MakePhoto(2), MakePhoto(1)};
            c.notes = {sim::MakeNote("504", "四", "d", "甲", "11", "42"), sim::MakeNote("503", "三", "c", "乙", "12", "42"),
                       sim::MakeNote("502", "二", "b", "甲", "11", "42"), sim::MakeNote("501", "一", "a", "乙", "12", "42")};
        });
        // Image bytes are served for photos 1 to 5, including photo 5, which only appears once a
        // row's later edit adds it.
        for (int n = 1; n <= 5; ++n)
            sim.AddFile(MakePhoto(n).imageUrl, JpegBytes(64, 48), "image/jpeg");
        // The user id matches the owner of the seeded messages and notes.
        account.SetUserId("42");
        schoolClass = AddClass("301");
        // Notes are kept from members only.
        window.RunOnWorker([&] {
            CStringArray all;
            Contacts(schoolClass)->Update(all, 0);
        });
    }

    // Each row pairs a store with ids from its seeded list, the deletes expected to fail, each
    // with a setup step run first, a page path, and a site edit that puts a newer item on top
    // whose id follows.
    std::vector<StoreDeletes> Rows()
    {
        // drop(path) returns a setup step that cuts the connection to that page; the path is
        // captured by value, so each step keeps its own.
        const auto drop = [&](const char* path) { return [this, path] { sim.SetFault("", path, sim::Fault::DropConnection()); }; };
        return {
            {schoolClass->GetMessageStore(), "101", "104",
             {{"another member's message, refused", "102", [] {}},
              {"the delete's connection dropped", "103", drop("/gy5460/jsp/liuyan/deleteLiuyan.jsp")}},
             "", "/gy5460/jsp/liuyan/liuyan.jsp",
             [&] {
                 sim.Edit([](sim::Scenario& s) {
                     auto& messages = s.Class("301").messages;
                     // Inserting at the front keeps the site's list newest first, as seeded.
                     messages.insert(messages.begin(), MakeMessage("105", "五", "2006-06-05 10:00"));
                 });
             },
             "105"},
            {schoolClass->GetPictureStore(), "1", "4",
             {{"another member's photo, refused", "3", [] {}},
              {"the delete's connection dropped", "2", drop("/gy5460/jsp/picture/picturemanager.jsp")}},
             "", "/gy5460/jsp/picture/picture.jsp",
             [&] {
                 sim.Edit([](sim::Scenario& s) {
                     auto& photos = s.Class("301").photos;
                     photos.insert(photos.begin(), MakePhoto(5));
                 });
             },
             "5"},
            {schoolClass->GetPrivateStore(), "501", "504",
             {{"the delete's connection dropped", "503", drop("/gy5460/jsp/privacy/privacySubmit.jsp")},
              {"an error status",
               "502", [&] { sim.SetFault("", "/gy5460/jsp/privacy/privacySubmit.jsp", sim::Fault::WithStatus(500)); }}},
             "", "/gy5460/jsp/privacy/privacyDisplay.jsp",
             [&] {
                 sim.Edit([](sim::Scenario& s) {
                     auto& notes = s.Class("301").notes;
                     notes.insert(notes.begin(), sim::MakeNote("505", "五", "e", "甲", "11", "42"));
                 });
             },
             "505"},
        };
    }

    // Set in the constructor; Rows reads its three stores, so it needs a finished fixture.
    CSchoolClass5460* schoolClass = nullptr;
};

TEST_F(SiteDeletes5460, EveryDeleteIsOnDiskOnceDone)
{
    SiteDeletes(window, sim).ExpectDeletesOnDisk(Rows());
}

TEST_F(SiteDeletes5460, ADeleteDuringAnUpdateIsOnDiskAtTheUpdatesEnd)
{
    SiteDeletes(window, sim).ExpectADeleteDuringAnUpdateOnDiskAtItsEnd(Rows());
}

TEST_F(SiteDeletes5460, ADeleteDuringAnUpdatesOlderPageStaysDone)
{
    // The true argument selects the case where the delete happens during an update's older page.
    SiteDeletes(window, sim).ExpectADeleteDuringAnUpdateOnDiskAtItsEnd(Rows(), true);
}

TEST_F(SiteDeletes5460, APhotoDeleteStaysDoneWhileTheUpdateMakesThumbnails)
{
    // Index 1 is the photo row.
    SiteDeletes(window, sim).ExpectADeleteWhileThumbnailsAreMadeToStay(Rows()[1]);
}

} // namespace
} // namespace tavrin::test
