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

// The notes list holds what members sent the demo user. The notes the user
// sent, which the site lists beside them, stay off it; so does one sent
// from the program.
TEST_F(Showcase5460, TheNotesListHoldsTheReceivedNotesOnly)
{
    CSchoolClass5460* schoolClass = AddClass("20001");
    CStringArray none;
    window.RunOnWorker([&] { Contacts(schoolClass)->Update(none, 0); });
    auto* notes = static_cast<CPrivateStore5460*>(schoolClass->GetPrivateStore());
    window.RunOnWorker([&] { notes->Update(0); });
    // Notes whose sender is the demo user himself.
    auto own = [&] {
        int count = 0;
        for (int i = 0; i < notes->GetItemCount(); ++i)
            count += notes->GetItem(i)->m_userId == CString("100001");
        return count;
    };
    ASSERT_EQ(notes->GetItemCount(), sim::kShowcaseNotes - sim::kShowcaseSentNotes);
    EXPECT_EQ(own(), 0);

    notes->StartSend("聚会", "八月八日见。", "", "", "100003", 0);
    PumpWhile([&] { return notes->IsSending() != FALSE; });
    const size_t sent = sim.Edit([](sim::Scenario& s) {
        const auto& list = s.FindClass("20001")->notes;
        return static_cast<size_t>(std::count_if(list.begin(), list.end(), [](const sim::Note& n) {
            return n.senderId == "100001" && n.content == "八月八日见。";
        }));
    });
    ASSERT_EQ(sent, 1u) << "the site has the note";
    window.RunOnWorker([&] { notes->Update(1); });
    EXPECT_EQ(notes->GetItemCount(), sim::kShowcaseNotes - sim::kShowcaseSentNotes);
    EXPECT_EQ(own(), 0);
}

// What the demo user sends and replies comes with the newest update that
// the post starts, beside what arrived meanwhile: new, unread, at the head.
TEST_F(Showcase5460, TheNewestUpdateAfterASendOrAReplyBringsIt)
{
    CSchoolClass5460* schoolClass = AddClass("20001");
    auto* messages = static_cast<CMessageStore5460*>(schoolClass->GetMessageStore());
    messages->StartUpdate(0, 0);
    PumpWhile([&] { return messages->IsUpdating() != FALSE; });
    ASSERT_EQ(messages->GetItemCount(), sim::kShowcaseMessages);
    auto item = [&](const CString& id) -> CMessageItem* {
        for (int i = 0; i < messages->GetItemCount(); ++i)
            if (messages->GetItem(i)->m_id == id)
                return messages->GetItem(i);
        return nullptr;
    };

    sim::AddLive5460(sim);
    messages->StartSend("周末聚会", "周六晚上老地方。", 0);
    PumpWhile([&] { return messages->IsSending() || messages->IsUpdating(); });
    EXPECT_EQ(messages->GetNewMessageCount(), 2);
    const std::string posted = sim.Edit([](sim::Scenario& s) { return s.FindClass("20001")->messages[sim::kShowcasePinned].id; });
    CMessageItem* mine = item(posted.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->m_title, CString("周末聚会"));
    EXPECT_EQ(mine->m_read, 0);

    // A reply to a message far down the board.
    const std::string old =
        sim.Edit([](sim::Scenario& s) { return s.FindClass("20001")->messages[sim::kShowcasePinned + 40].id; });
    messages->StartReply("", "我也去！", old.c_str(), 0);
    PumpWhile([&] { return messages->IsReplying() || messages->IsUpdating(); });
    EXPECT_EQ(messages->GetNewMessageCount(), 0);
    EXPECT_EQ(messages->GetNewReplyCount(), 1);
    EXPECT_EQ(messages->GetItemCount(), sim::kShowcaseMessages + 2);
    CMessageItem* replied = item(old.c_str());
    ASSERT_NE(replied, nullptr);
    EXPECT_EQ(replied->m_read, 0);
}

} // namespace
} // namespace tavrin::test
