// The showcase: what the standalone simulator serves when the whole client
// is tried by hand (scripts/demo). Both providers' demo users in classes
// with long boards, pinned messages, a vote, an album of camera-size
// pictures with comments, members with full details and notes, and new
// messages and notes arriving while it runs. Kept apart from SeedDemo,
// whose small numbers the tests rely on.
#pragma once

#include "tests/sim/Simulator.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tavrin::sim {

namespace chinaren {
class Site;
}

// The numbers per class, the same in every class of both providers.
inline constexpr int kShowcaseMessages = 300; // pinned ones included
inline constexpr int kShowcasePinned = 3;
inline constexpr int kShowcasePhotos = 12;
inline constexpr int kShowcaseMembers = 12;
inline constexpr int kShowcaseNotes = 16; // on the site's list: 5460 received and sent, ChinaRen received
inline constexpr int kShowcaseSentNotes = 4; // of the 5460 notes, sent by the demo user
// The demo users of both sites; WriteShowcaseAccounts finds them by these.
inline constexpr char kShowcaseUser5460[] = "demo";
inline constexpr char kShowcaseUserChinaRen[] = "crdemo";
// The showcase photos' size, as a camera takes them.
inline constexpr int kShowcasePhotoWidth = 1600;
inline constexpr int kShowcasePhotoHeight = 1200;

// The 5460 side (tests/sim/5460/Showcase5460.cpp): user demo / demo in
// classes 20001 and 20002.
void SeedShowcase(Simulator& sim);
// One new message and one new note for the 5460 demo user; returns their
// number, counted in the scenario.
int AddLive5460(Simulator& sim);

// A landscape picture, one of a few scenes, as JPEG bytes; made once per
// scene and size.
std::string ShowcasePicture(int scene, int width, int height);
// Texts the showcase draws its messages and comments from.
const char* ShowcaseLine(int n);
const char* ShowcaseName(int n);

// Both demo accounts, written into a program folder that has none yet, as
// their first class-list read leaves them: the classes with their school
// ids, and on 5460 the user id and real name. The values are the seeded
// sites' own. False when one could not be written.
bool WriteShowcaseAccounts(const std::string& programFolder, Simulator& sim, chinaren::Site& site);

// Adds new messages and notes on both sites every interval until destroyed.
class ShowcaseTicker {
public:
    ShowcaseTicker(Simulator& sim, chinaren::Site& site, int seconds);
    ~ShowcaseTicker();
    ShowcaseTicker(const ShowcaseTicker&) = delete;
    ShowcaseTicker& operator=(const ShowcaseTicker&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::thread m_thread;
};

namespace chinaren {
// The ChinaRen side (tests/sim/chinaren/ShowcaseChinaRen.cpp): user crdemo
// / demo in classes 8801 and 8802; the album's pictures are files of sim.
void SeedShowcase(Site& site, Simulator& sim);
void AddLive(Site& site, int n);
// The birthday list of every showcase class, as the site's page holds it.
std::string ShowcaseBirthdays();
} // namespace chinaren

} // namespace tavrin::sim
