// The class list rebuilt from the site's home page.
#include "tests/providers/chinaren/ChinaRenFixture.h"

#include "core/model/MessageStore.h"
#include "core/model/ModelEvents.h"
#include "core/model/PictureStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

namespace tavrin::test {
namespace {

const char kStamp[] = "1117584000500";

// Fixture with one seeded user in three classes across two schools, listed as 301, 302, 303. Class
// 301's site name is wrapped in bold tags, so the tests can check that tags are stripped.
class ChinaRenClassList : public ChinaRenTest {
protected:
    ChinaRenClassList()
    {
        // SeedUser runs before the edit because the edit indexes d.users[0].
        SeedUser();
        site.Edit([](sim::chinaren::Data& d) {
            // This order is the home-page order that the account's class list must keep. Classes
            // 301 and 303 share school 77, and both still appear as separate classes.
            d.users[0].classIds = {"301", "302", "303"};
            auto& a = d.AddClass("301");
            a.schoolId = "77";
            a.schoolName = "学校A";
            a.name = "<b>一班</b>";
            auto& b = d.AddClass("302");
            b.schoolId = "78";
            b.schoolName = "学校B";
            b.name = "二班";
            auto& c = d.AddClass("303");
            c.schoolId = "77";
            c.schoolName = "学校A";
            c.name = "三班";
        });
    }

    // Runs the pass under test through the window's worker helper. ClassDeletedDuringThePass
    // instead drives its own thread, so the test thread can act mid-pass.
    void UpdateClassList()
    {
        window.RunOnWorker([&] { account.UpdateClassList(0); });
    }

    // Returns the ids in account order, so comparisons check order as well as membership.
    std::vector<std::string> Ids()
    {
        std::vector<std::string> ids;
        for (int i = 0; i < account.GetClassCount(); ++i)
            ids.push_back(account.GetClassAt(i)->GetId().Str());
        return ids;
    }

    // Counts the WM_ACCOUNT_EVENT messages with code 1. Each finished pass adds one, whether it
    // succeeds or fails.
    int ClassListEvents() { return window.Count(WM_ACCOUNT_EVENT, 1); }
};

TEST_F(ChinaRenClassList, ClassesOfTheHomePageInPageOrder)
{
    // Writes a stored message file with one item for 302 before the pass. The class object built
    // for 302 must load it, which is checked below through the item count of 1.
    dir.Write(ClassFolder("302") + "/message.xml",
              "<message>\n\t<item read=\"1\" custo_id=\"1\" id=\"\">\n\t\t<time>t</time>\n\t</item>\n</message>\n");
    // Each new class asks for its class page on its own pool.
    auto classPages = std::make_shared<sim::Gate>();
    // The class pages are held at the gate until three have arrived. This shows all three requests
    // are outstanding at once, not made one after another.
    sim.SetFault("", "/class/class_index.jsp", sim::Fault::StallAt(classPages));
    UpdateClassList();
    // UpdateClassList has already returned at this point, since the stalled class pages do not
    // hold up the pass.
    ASSERT_TRUE(classPages->WaitArrivals(3));
    classPages->Open();
    std::set<std::string> asked;
    for (const auto& request : sim.Requests("/class/class_index.jsp"))
        asked.insert(request.query);
    // Compared as a set, because the requests may arrive in any order.
    EXPECT_EQ(asked, (std::set<std::string>{"classuuid=301", "classuuid=302", "classuuid=303"}));
    ASSERT_EQ(Ids(), (std::vector<std::string>{"301", "302", "303"}));
    CSchoolClass* first = account.GetClassAt(0);
    // The bold tags are gone, and the custom name starts out equal to the stripped site name.
    EXPECT_EQ(first->GetName(), CString("一班"));
    EXPECT_EQ(first->GetCustoName(), CString("一班"));
    EXPECT_EQ(first->GetSchoolName(), CString("学校A"));
    EXPECT_EQ(first->GetSchoolId(), CString("77"));
    EXPECT_EQ(account.GetClassAt(1)->GetSchoolId(), CString("78"));
    EXPECT_EQ(account.GetClassAt(1)->GetMessageStore()->GetItemCount(), 1);
    std::vector<std::string> expected;
    for (const char* id : {"301", "302", "303"}) {
        EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / ClassFolder(id))) << id;
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / (ClassFolder(id) + "/auth_message.gif"))) << id;
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / (ClassFolder(id) + "/auth_picture.gif"))) << id;
        // Expects two pictures per class, "lw" then "cp", class by class in page order. The vector
        // comparison checks this exact sequence, each query ending with kStamp.
        expected.push_back(std::string("lw") + id + "tom" + kStamp);
        expected.push_back(std::string("cp") + id + "tom" + kStamp);
    }
    std::vector<std::string> queries;
    for (const auto& request : sim.Requests("/verifyimg"))
        queries.push_back(request.query);
    EXPECT_EQ(queries, expected);
    // Expects one list event for the whole pass, not one per class.
    EXPECT_EQ(ClassListEvents(), 1);
    auto log = AccountLog();
    EXPECT_EQ(log.front(), "[班级信息]开始更新...");
    EXPECT_EQ(log.back(), "[班级信息]更新结束.");
}

TEST_F(ChinaRenClassList, ListedClassesComeBackAsNewObjectsWithTheirStoredItemsNamesAndDrafts)
{
    // Writes a stored picture item for 302, which the rebuilt object must load again.
    dir.Write(ClassFolder("302") + "/picture.xml",
              "<picture>\n\t<item read=\"0\" custo_id=\"1\" id=\"p1\" small_id=\"\" status=\"\"/>\n</picture>\n");
    UpdateClassList();
    // Keeps the old pointer so the test can show the pass builds new objects. Only its address is
    // compared after the pass.
    CSchoolClass* old = account.GetClassAt(1);
    old->SetCustoName("我的班");
    // This auth code must not reach the new object, unlike the drafts set below.
    old->GetMessageStore()->SetAuthCode("1234", "");
    // Unsent texts of the message and photo tabs: a reply to message 5 and
    // a comment on photo 1.
    old->GetMessageStore()->SetComposeSubject("主题");
    old->GetMessageStore()->SetComposeContent("留言草稿");
    old->GetMessageStore()->SetComposeMode(1);
    old->GetMessageStore()->SetCurrentCustoId("5");
    old->GetPictureStore()->SetComposeContent("评论草稿");
    old->GetPictureStore()->SetCurrentCustoId("1");
    // A class that leaves the list goes with its name.
    account.GetClassAt(2)->SetCustoName("走了的班");
    // Drops 303 from the home page.
    site.Edit([](sim::chinaren::Data& d) { d.users[0].classIds = {"301", "302"}; });
    UpdateClassList();
    EXPECT_NE(account.GetClassAt(1), old);
    ASSERT_EQ(Ids(), (std::vector<std::string>{"301", "302"}));
    CSchoolClass* again = account.GetClassAt(1);
    EXPECT_EQ(again->GetCustoName(), CString("我的班"));
    EXPECT_EQ(again->GetName(), CString("二班"));
    // Class 301 never had a custom name set, so it keeps the stripped site name.
    EXPECT_EQ(account.GetClassAt(0)->GetCustoName(), CString("一班"));
    EXPECT_TRUE(again->GetMessageStore()->GetAuthCode("").IsEmpty());
    EXPECT_EQ(again->GetMessageStore()->GetComposeSubject(), CString("主题"));
    EXPECT_EQ(again->GetMessageStore()->GetComposeContent(), CString("留言草稿"));
    EXPECT_EQ(again->GetMessageStore()->GetComposeMode(), 1);
    EXPECT_EQ(again->GetMessageStore()->GetCurrentCustoId(), CString("5"));
    EXPECT_EQ(again->GetPictureStore()->GetComposeContent(), CString("评论草稿"));
    EXPECT_EQ(again->GetPictureStore()->GetCurrentCustoId(), CString("1"));
    EXPECT_EQ(again->GetPictureStore()->GetItemCount(), 1);
    site.Edit([](sim::chinaren::Data& d) { d.users[0].classIds = {"301", "302", "303"}; });
    UpdateClassList();
    ASSERT_EQ(Ids(), (std::vector<std::string>{"301", "302", "303"}));
    // Class 303 comes back with its site name, not the custom name it had before it left.
    EXPECT_EQ(account.GetClassAt(2)->GetCustoName(), CString("三班"));
    // Three passes give three events.
    EXPECT_EQ(ClassListEvents(), 3);
}

TEST_F(ChinaRenClassList, FailuresKeepTheClasses)
{
    // This first pass fills the list that every failure case below must leave unchanged.
    UpdateClassList();
    // The class pages this pass started sign in again once a case below
    // empties the cookie; their log lines would land among the cases'.
    Await([&] {
        for (int i = 0; i < account.GetClassCount(); ++i) {
            if (account.GetClassAt(i)->IsUpdatingClassInfo())
                return TRUE;
        }
        return FALSE;
    });
    const std::vector<std::string> before = Ids();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* line;
        // Only the sign-in failure is expected to leave the account's cookie empty.
        bool cookieEmpty;
    } cases[] = {
        {"sign-in failure", [&] { account.SetUserNameAndPassword("Tom", "wrong"); }, "[班级信息]更新失败.", true},
        {"home page request failure", [&] { sim.SetFault("", "/index.jsp", sim::Fault::DropConnection()); },
         "[班级信息]网络错误, 更新失败.", false},
        {"a page without class links",
         [&] { site.Edit([](sim::chinaren::Data& d) { d.users[0].classIds.clear(); }); },
         "[班级信息]读取网页错误, 更新失败.", false},
    };
    // The count starts after the first pass, and each case must add exactly one event.
    int events = ClassListEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        UpdateClassList();
        EXPECT_EQ(Ids(), before);
        // The last log line tells which failure happened.
        EXPECT_EQ(AccountLog().back(), c.line);
        EXPECT_EQ(ClassListEvents(), ++events);
        if (c.cookieEmpty) {
            EXPECT_TRUE(account.GetCookie().IsEmpty());
        }
        // Restores the credentials and clears the faults, so the next case starts from the working
        // setup. The third case's site edit stays, as it is the last case.
        account.SetUserNameAndPassword("Tom", "pw");
        sim.ClearFaults();
    }
}

TEST_F(ChinaRenClassList, RepeatedClassIdIsSkipped)
{
    // Lists 301 twice. The repeat is dropped and the first position is kept.
    site.Edit([](sim::chinaren::Data& d) { d.users[0].classIds = {"301", "302", "301"}; });
    UpdateClassList();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"301", "302"}));
}

TEST_F(ChinaRenClassList, FailedPictureLeavesItMissing)
{
    // Leaves a stale picture on disk. A 404 answer for "cp302" must remove it, not keep the old
    // one.
    dir.Write(ClassFolder("302") + "/auth_picture.gif", "old picture");
    site.Edit([](sim::chinaren::Data& d) { d.pictureAnswers["cp302"] = sim::chinaren::PictureAnswer::Gif404; });
    UpdateClassList();
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / (ClassFolder("302") + "/auth_picture.gif")));
    // Only that one picture is missing. Class 302's message picture and the other classes'
    // pictures still arrive.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / (ClassFolder("302") + "/auth_message.gif")));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / (ClassFolder("301") + "/auth_picture.gif")));
}

TEST_F(ChinaRenClassList, ClassDeletedDuringThePass)
{
    auto gate = std::make_shared<sim::Gate>();
    // Times(1) stalls only the first picture request, which in page order is class 301's "lw"
    // picture.
    sim.SetFault("", "/verifyimg", sim::Fault::StallAt(gate).Times(1));
    // Uses a plain thread so the test thread stays free to delete the class while the pass is
    // blocked.
    std::thread worker([&] { account.UpdateClassList(0); });
    ASSERT_TRUE(gate->WaitArrivals(1));
    // The pass waits on the first class's picture; the window deletes it.
    account.DeleteClass("301");
    gate->Open();
    worker.join();
    window.Pump();
    // The deleted class stays out of the list, even though the pass read it from the home page.
    EXPECT_EQ(Ids(), (std::vector<std::string>{"302", "303"}));
    // Nothing is written into the deleted class's folder after the deletion.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / (ClassFolder("301") + "/auth_message.gif")));
}

} // namespace
} // namespace tavrin::test
