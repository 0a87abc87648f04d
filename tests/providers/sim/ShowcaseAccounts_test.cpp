// The demo program folder's accounts, as the program loads them at start,
// hold what an account added through the dialog holds after its first
// class-list read of the same sites: a demo user who has never run that read
// still owns his photos and messages.
#include "core/model/Account.h"
#include "core/model/AccountFactory.h"
#include "core/model/AccountList.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "platform/base/Path.h"
#include "tests/sim/5460/Site5460.h"
#include "tests/sim/Showcase.h"
#include "tests/sim/chinaren/SiteChinaRen.h"
#include "tests/support/EventWindow.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace tavrin::sim {
namespace {

class ShowcaseAccounts : public ::testing::Test {
protected:
    ShowcaseAccounts()
    {
        p5460::Install(sim);
        SeedShowcase(sim);
        chinaren::SeedShowcase(site, sim);
        SetProgramFolder(ProgramPath((dir.Path() / "program").string()));
        ReloadConfig();
        SetConfig(CFG_PROXY_HOST, "127.0.0.1");
        SetConfig(CFG_PROXY_PORT, CString(sim.ProxyPort()));
    }
    ~ShowcaseAccounts() override
    {
        SetProgramFolder(CString());
        ReloadConfig();
    }

    test::TempDir dir;
    Simulator sim;
    chinaren::Site site{sim};
    test::EventWindow window;
};

TEST_F(ShowcaseAccounts, HoldWhatTheFirstClassListReadStores)
{
    ASSERT_TRUE(WriteShowcaseAccounts((dir.Path() / "program").string(), sim, site));
    CAccountList list;
    list.LoadAll();
    ASSERT_EQ(list.GetLoadFailures().GetSize(), 0);

    struct Row {
        const char* provider;
        const char* user;
        // The read takes the user id and real name from the welcome page.
        bool readsTheUser;
    } rows[] = {
        {"5460(电信用户)", kShowcaseUser5460, true},
        {"ChinaRen(ChinaRen用户)", kShowcaseUserChinaRen, false},
    };
    ASSERT_EQ(list.GetCount(), static_cast<int>(std::size(rows)));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.provider);
        CAccount* demo = nullptr;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetAt(i)->GetProvider() == CString(row.provider))
                demo = list.GetAt(i);
        ASSERT_NE(demo, nullptr);
        EXPECT_EQ(demo->GetUserName(), CString(row.user));

        // The same user added through the dialog, after its class-list read.
        std::unique_ptr<CAccount> added(CreateAccount(row.provider));
        ASSERT_NE(added, nullptr);
        added->SetUserNameAndPassword(demo->GetUserName(), demo->GetPassword());
        added->SetDataFolder(ProgramPath((dir.Path() / "added" / row.user).string()));
        added->SetNotifyWnd(window.Handle());
        window.RunOnWorker([&] { added->UpdateClassList(0); });
        ASSERT_GT(added->GetLogCount(), 0);
        ASSERT_EQ(added->GetLogLine(added->GetLogCount() - 1).Mid(10), CString("[班级信息]更新结束."));

        if (row.readsTheUser) {
            EXPECT_FALSE(added->GetUserId().IsEmpty());
            EXPECT_FALSE(added->GetRealName().IsEmpty());
        }
        EXPECT_EQ(demo->GetUserId(), added->GetUserId());
        EXPECT_EQ(demo->GetRealName(), added->GetRealName());
        ASSERT_EQ(demo->GetClassCount(), added->GetClassCount());
        ASSERT_GT(demo->GetClassCount(), 0);
        for (int i = 0; i < demo->GetClassCount(); ++i) {
            CSchoolClass* mine = demo->GetClassAt(i);
            CSchoolClass* read = added->GetClassAt(i);
            SCOPED_TRACE(read->GetId().Str());
            EXPECT_FALSE(read->GetSchoolId().IsEmpty());
            EXPECT_EQ(mine->GetId(), read->GetId());
            EXPECT_EQ(mine->GetSchoolId(), read->GetSchoolId());
            EXPECT_EQ(mine->GetSchoolName(), read->GetSchoolName());
            EXPECT_EQ(mine->GetName(), read->GetName());
            EXPECT_EQ(mine->GetCustoName(), read->GetCustoName());
        }
        added->Close();
        window.Pump();
    }
}

} // namespace
} // namespace tavrin::sim
