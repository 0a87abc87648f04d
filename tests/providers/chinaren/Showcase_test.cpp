// The demo's ChinaRen classes as the provider reads them: the numbers the
// showcase promises (tests/sim/Showcase.h) arrive whole.
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "providers/chinaren/ContactStoreChinaRen.h"
#include "providers/chinaren/MessageStoreChinaRen.h"
#include "providers/chinaren/PictureStoreChinaRen.h"
#include "providers/chinaren/PrivateStoreChinaRen.h"
#include "providers/chinaren/site.h"
#include "tests/sim/Fetch.h"
#include "tests/sim/Showcase.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace tavrin::test {
namespace {

class ChinaRenShowcase : public ChinaRenTest {
protected:
    ChinaRenShowcase()
    {
        sim::chinaren::SeedShowcase(site, sim);
        account.SetUserNameAndPassword("crdemo", "demo");
    }
};

TEST_F(ChinaRenShowcase, EveryClassReadsWhole)
{
    SignIn();
    for (const char* id : {"8801", "8802"}) {
        SCOPED_TRACE(id);
        CSchoolClassChinaRen* schoolClass = AddClass(id);

        auto* messages = static_cast<CMessageStoreChinaRen*>(schoolClass->GetMessageStore());
        window.RunOnWorker([&] { messages->Update(3000, 1); });
        // The class vote heads the list as a pinned item of its own.
        EXPECT_EQ(messages->GetItemCount(), sim::kShowcaseMessages + 1);
        auto* vote = static_cast<CMessageItem*>(messages->GetItem(0));
        ASSERT_NE(vote, nullptr);
        EXPECT_EQ(vote->m_id, CString("-1"));
        EXPECT_TRUE(vote->m_pinned);

        CStringArray none;
        CClassStore* contacts = schoolClass->GetContactStore();
        window.RunOnWorker([&] { static_cast<CContactStoreChinaRen*>(contacts)->Update(none, 1); });
        EXPECT_EQ(contacts->GetItemCount(), sim::kShowcaseMembers);

        auto* notes = static_cast<CPrivateStoreChinaRen*>(schoolClass->GetPrivateStore());
        window.RunOnWorker([&] { notes->Update(0); });
        EXPECT_EQ(notes->GetItemCount(), sim::kShowcaseNotes);

        auto* photos = static_cast<CPictureStoreChinaRen*>(schoolClass->GetPictureStore());
        photos->StartUpdate(none, 0);
        Await([&] { return photos->IsUpdating(); });
        EXPECT_EQ(photos->GetItemCount(), sim::kShowcasePhotos);
    }
}

// A photo uploaded to the album comes with the next index read, new, and
// its picture downloads at once.
TEST_F(ChinaRenShowcase, AnUploadedPhotoComesWithTheNextIndexReadAndItsPicture)
{
    SignIn();
    CSchoolClassChinaRen* schoolClass = AddClass("8801");
    auto* photos = static_cast<CPictureStoreChinaRen*>(schoolClass->GetPictureStore());
    auto read = [&](const CStringArray& ids, int mode) {
        photos->StartUpdate(ids, mode);
        Await([&] { return photos->IsUpdating(); });
    };
    read(CStringArray(), 0);
    ASSERT_EQ(photos->GetItemCount(), sim::kShowcasePhotos);

    const std::string boundary = "----upload";
    const std::string picture = sim::ShowcasePicture(1, 160, 120);
    const std::string form = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"PICINTRO\"\r\n\r\n新照片\r\n--" +
                             boundary + "\r\nContent-Disposition: form-data; name=\"PICFILE\"; filename=\"a.jpg\"\r\n"
                             "Content-Type: image/jpeg\r\n\r\n" + picture + "\r\n--" + boundary + "--\r\n";
    const sim::Fetched uploaded = sim::Fetch(
        sim.Port(), "POST", std::string("http://") + tavrin::chinaren::kAlbumHost + "/album/classalbum_upload.jsp?classuuid=8801",
        form,
        {std::string("Cookie: ") + sim::chinaren::kSessionCookie + "=" +
             sim.OpenSession(sim::chinaren::SessionName("crdemo")),
         "Content-Type: multipart/form-data; boundary=" + boundary});
    ASSERT_NE(uploaded.body.find("上传成功"), std::string::npos);

    const size_t lines = ClassLog(schoolClass).size();
    read(CStringArray(), 0);
    const std::vector<std::string> log = ClassLog(schoolClass);
    EXPECT_NE(std::find(log.begin() + static_cast<std::ptrdiff_t>(lines), log.end(), "[照片]共有1张新照片."), log.end());
    ASSERT_EQ(photos->GetItemCount(), sim::kShowcasePhotos + 1);
    const std::string id = site.Edit([](sim::chinaren::Data& d) { return d.FindClass("8801")->album[0].id; });
    CStringArray ids;
    for (int i = 0; i < photos->GetItemCount(); ++i) {
        if (photos->GetItem(i)->m_id == id.c_str())
            ids.Add(photos->GetItem(i)->m_custoId);
    }
    ASSERT_EQ(ids.GetSize(), 1);
    read(ids, 2);
    const std::string file = ClassFolder("8801") + "/pictures/" + id + ".jpg";
    EXPECT_EQ(TempDir::Read(dir.Path() / file), picture) << file;
}

} // namespace
} // namespace tavrin::test
