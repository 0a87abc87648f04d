// The demo's 5460 classes as the provider reads them: the numbers the
// showcase promises (tests/sim/Showcase.h) arrive whole.
#include "tests/providers/5460/ProviderFixture.h"

#include "core/model/ModelEvents.h"
#include "providers/5460/MessageStore5460.h"
#include "providers/5460/PictureStore5460.h"
#include "providers/5460/PrivateStore5460.h"
#include "tests/sim/Showcase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace tavrin::test {
namespace {

class Showcase5460 : public Provider5460Test {
protected:
    Showcase5460()
    {
        sim::SeedShowcase(sim);
        account.SetUserNameAndPassword("demo", "demo");
    }
    void PumpWhile(const std::function<bool()>& busy)
    {
        while (busy()) {
            window.Pump();
            std::this_thread::yield();
        }
        window.Pump();
    }
};

TEST_F(Showcase5460, EveryClassReadsWhole)
{
    for (const char* id : {"20001", "20002"}) {
        SCOPED_TRACE(id);
        CSchoolClass5460* schoolClass = AddClass(id);

        auto* messages = static_cast<CMessageStore5460*>(schoolClass->GetMessageStore());
        messages->StartUpdate(0, 0);
        PumpWhile([&] { return messages->IsUpdating() != FALSE; });
        EXPECT_EQ(messages->GetItemCount(), sim::kShowcaseMessages);

        CStringArray none;
        window.RunOnWorker([&] { Contacts(schoolClass)->Update(none, 0); });
        EXPECT_EQ(Contacts(schoolClass)->GetItemCount(), sim::kShowcaseMembers);

        auto* notes = static_cast<CPrivateStore5460*>(schoolClass->GetPrivateStore());
        window.RunOnWorker([&] { notes->Update(0); });
        // The list shows the sent notes too; the store keeps the received.
        EXPECT_EQ(notes->GetItemCount(), sim::kShowcaseNotes - sim::kShowcaseSentNotes);

        auto* photos = static_cast<CPictureStore5460*>(schoolClass->GetPictureStore());
        auto done = [&] {
            const std::vector<int> codes = window.Codes(WM_CLASS_EVENT, false);
            return std::count(codes.begin(), codes.end(), 7);
        };
        const auto before = done();
        photos->StartUpdate(none, 0);
        PumpWhile([&] { return done() == before || photos->IsBusy(); });
        EXPECT_EQ(photos->GetItemCount(), sim::kShowcasePhotos);
    }
}

} // namespace
} // namespace tavrin::test
