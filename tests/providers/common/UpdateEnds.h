// Runs the four updates of a class one after another, as the window's
// "all" command does, and reads how each ended.
#pragma once

#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/Account.h"
#include "core/model/ModelEvents.h"
#include "core/model/SchoolClass.h"
#include "platform/base/Time.h"
#include "tests/sim/Simulator.h"
#include "tests/support/EventWindow.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin::test {

inline void RunEveryUpdate(CSchoolClass& schoolClass, EventWindow& window)
{
    auto await = [&](auto busy) {
        while (busy()) {
            window.Pump();
            std::this_thread::yield();
        }
        window.Pump();
    };
    schoolClass.GetMessageStore()->StartUpdate(3000, 0);
    await([&] { return schoolClass.GetMessageStore()->IsUpdating(); });
    schoolClass.GetPictureStore()->StartUpdate(CStringArray(), 0);
    await([&] { return schoolClass.GetPictureStore()->IsUpdating(); });
    schoolClass.GetContactStore()->StartUpdate(CStringArray(), 0);
    await([&] { return schoolClass.GetContactStore()->IsUpdating(); });
    schoolClass.GetPrivateStore()->StartUpdate(0);
    await([&] { return schoolClass.GetPrivateStore()->IsUpdating(); });
}

// The last line of each feature's in log, in the order of features.
inline std::vector<std::string> LastLines(const std::vector<std::string>& log, const std::vector<std::string>& features)
{
    std::vector<std::string> out;
    for (const std::string& feature : features) {
        std::string last;
        for (const std::string& line : log)
            if (line.rfind("[" + feature + "]", 0) == 0)
                last = line;
        out.push_back(last);
    }
    return out;
}

// The four updates of a class whose site cannot be reached, with and without
// a fresh cookie: each ends with its failure, none with "更新完成". classLog
// reads the class's log; the account's cookie is set to freshCookie or none.
template <class ClassLog>
void ExpectEveryUpdateEndsWithItsFailure(CAccount& account, CSchoolClass& schoolClass, EventWindow& window,
                                          ClassLog classLog, const std::vector<std::string>& features,
                                          const char* freshCookie)
{
    struct Case {
        const char* name;
        bool freshCookie;
        const char* end;
    } cases[] = {
        {"no sign-in possible", false, "登录失败, 更新失败."},
        {"a fresh cookie, the pages fail", true, "网络错误, 更新失败."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        account.SetCookie(c.freshCookie ? freshCookie : "");
        account.SetCookieTime(CTime::GetCurrentTime());
        const size_t from = classLog().size();
        RunEveryUpdate(schoolClass, window);
        const std::vector<std::string> all = classLog();
        const std::vector<std::string> log(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
        std::vector<std::string> expected;
        for (const std::string& feature : features)
            expected.push_back("[" + feature + "]" + c.end);
        EXPECT_EQ(LastLines(log, features), expected);
        // Nothing reads as a finished run: no counts, and no pass says it is
        // done right after its failure.
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].find("更新完成"), std::string::npos) << log[i];
            EXPECT_EQ(log[i].find("共有"), std::string::npos) << log[i];
            if (i == 0 || log[i].find("完成") == std::string::npos)
                continue;
            for (const char* failure : {"失败", "错误", "无法"}) {
                EXPECT_EQ(log[i - 1].find(failure), std::string::npos) << log[i - 1] << " / " << log[i];
            }
        }
    }
}

// The four updates of a class whose folder cannot be written (a file stands
// in its place): each logs its save failure and none "更新完成"; the window
// is asked once a store to show the line, and not again while the saves
// keep failing; once the folder can be written the next updates write
// their files and end done.
template <class ClassLog>
void ExpectFailedSavesAreSaidShownOnceAndRetried(CSchoolClass& schoolClass, EventWindow& window, ClassLog classLog,
                                                 const std::vector<std::string>& features,
                                                 const std::string& classFolder)
{
    namespace fs = std::filesystem;
    CClassStore* stores[] = {schoolClass.GetMessageStore(), schoolClass.GetPictureStore(),
                             schoolClass.GetContactStore(), schoolClass.GetPrivateStore()};
    fs::remove_all(classFolder);
    fs::create_directories(fs::path(classFolder).parent_path());
    {
        std::ofstream blocker(classFolder);
        blocker << "in the way";
    }
    ASSERT_TRUE(fs::is_regular_file(classFolder));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first failing run" : "second failing run");
        const size_t from = classLog().size();
        RunEveryUpdate(schoolClass, window);
        const std::vector<std::string> all = classLog();
        const std::vector<std::string> log(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
        for (const std::string& line : log)
            EXPECT_EQ(line.find("更新完成"), std::string::npos) << line;
        const std::vector<std::string> last = LastLines(log, features);
        for (size_t i = 0; i < features.size(); ++i)
            EXPECT_EQ(last[i].rfind("[" + features[i] + "]无法保存", 0), 0u) << last[i];
        EXPECT_EQ(window.Count(WM_CLASS_EVENT, kSaveFailedEvent), 4);
        for (CClassStore* store : stores) {
            const std::string shown = store->TakeSaveFailure().Str();
            if (run == 0)
                EXPECT_NE(shown.find("无法保存"), std::string::npos) << store->GetXmlFileName().Str();
            else
                EXPECT_EQ(shown, "") << "shown once until a save succeeds";
            EXPECT_EQ(store->TakeSaveFailure(), CString());
        }
    }

    fs::remove(classFolder);
    const size_t from = classLog().size();
    RunEveryUpdate(schoolClass, window);
    const std::vector<std::string> all = classLog();
    const std::vector<std::string> log(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    const std::vector<std::string> last = LastLines(log, features);
    for (size_t i = 0; i < features.size(); ++i)
        EXPECT_EQ(last[i].rfind("[" + features[i] + "]更新完成", 0), 0u) << last[i];
    for (CClassStore* store : stores) {
        EXPECT_TRUE(fs::exists(fs::path(classFolder) / store->GetXmlFileName().Str()));
        EXPECT_EQ(store->TakeSaveFailure(), CString());
    }
}

// A loopback port that nothing listens on any more.
inline int ClosedPort()
{
    sim::Simulator gone;
    return gone.Port();
}

} // namespace tavrin::test
