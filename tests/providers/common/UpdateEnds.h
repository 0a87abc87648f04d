// Runs the four updates of a class one after another, as the window's
// "all" command does, and reads how each ended.
#pragma once

#include "core/model/ContactStore.h"
#include "core/model/MessageStore.h"
#include "core/model/PictureStore.h"
#include "core/model/PrivateStore.h"
#include "core/model/SchoolClass.h"
#include "tests/sim/Simulator.h"
#include "tests/support/EventWindow.h"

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

// A loopback port that nothing listens on any more.
inline int ClosedPort()
{
    sim::Simulator gone;
    return gone.Port();
}

} // namespace tavrin::test
