// The demo's ChinaRen classes as the provider reads them: the numbers the
// showcase promises (tests/sim/Showcase.h) arrive whole.
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "providers/chinaren/ContactStoreChinaRen.h"
#include "providers/chinaren/MessageStoreChinaRen.h"
#include "providers/chinaren/PictureStoreChinaRen.h"
#include "providers/chinaren/PrivateStoreChinaRen.h"
#include "tests/sim/Showcase.h"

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

} // namespace
} // namespace tavrin::test
