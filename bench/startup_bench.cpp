// Start-up: from the exec of the program to the first complete paint of its
// main window, against a minimal GTK 3 program of ours that opens one window
// with one WebKitGTK view on the same empty.htm (bench/peers/startup_peer.c),
// the floor set by the toolkit and the browser engine.
//
// The program folder holds 3 accounts with 20 classes of 5,000 stored
// messages each (100,000 messages). A paint is complete when the window is
// shown, looks painted (our frame: more than one colour; the peer: the white
// page all over) and its pixels stay the same for a settle time; the time
// taken is the one of the first capture that showed those final pixels. Run
// under Xvfb with a window manager, as the display tests are. Goals on wall
// and CPU time: at most 1.3 x and 1.6 x for a start that reads every store
// (--cold), 1.1 x and 1.2 x for one with kept unread counts.
#include "bench/DisplaySides.h"
#include "bench/Runner.h"
#include "bench/StoreFiles.h"
#include "core/model/Account.h"
#include "core/model/AccountList.h"
#include "core/model/MessageStore.h"
#include "core/model/SchoolClass.h"
#include "core/services/Config.h"
#include "platform/base/Path.h"
#include "providers/5460/Provider5460.h"
#include "tests/support/ProgramHarness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace bench = tavrin::bench;
using tavrin::test::ProgramFolder;
using tavrin::test::XSession;
using tavrin::bench::Grab;
using tavrin::bench::ProcessCpu;
using tavrin::bench::Spawn;

#ifndef TAVRIN_STARTUP_PEER
#define TAVRIN_STARTUP_PEER ""
#endif

namespace {

constexpr int kAccounts = 3;
constexpr int kClasses = 20;
constexpr int kMessages = 5000;
constexpr double kSettle = 1.0;   // seconds of unchanged pixels
constexpr double kTimeout = 60.0; // a side that shows nothing in this time failed

// Three accounts of one provider sharing the twenty classes.
void WriteAccounts(const ProgramFolder& folder)
{
    int classIndex = 0;
    for (int a = 0; a < kAccounts; ++a) {
        const std::string user = "demo" + std::to_string(a + 1);
        const std::string accountFolder = "accounts/" + user + "@5460";
        const int classes = kClasses / kAccounts + (a < kClasses % kAccounts ? 1 : 0);
        std::string xml = "<account>\n";
        for (int c = 0; c < classes; ++c, ++classIndex) {
            const std::string id = std::to_string(1000 + classIndex);
            xml += "\t<class id=\"" + id + "\">\n\t\t<name>" + std::to_string(classIndex + 1) +
                   "班</name>\n\t\t<school_name>第一中学</school_name>\n\t</class>\n";
            folder.Write(accountFolder + "/" + id + "/message.xml", bench::MessageXml(kMessages, 3000000 + classIndex * 100000));
        }
        xml += "\t<global>\n\t\t<provider>5460(网通用户)</provider>\n\t\t<user_name>" + user +
               "</user_name>\n\t\t<custo_name>" + user + "</custo_name>\n\t</global>\n</account>\n";
        folder.Write(accountFolder + "/tavrin.xml", xml);
    }
}

// The pixels of 32-bit captures, colour bits only.
bool AnyPixel(const std::vector<char>& bytes, bool (*test)(uint32_t pixel, uint32_t first))
{
    const uint32_t* px = reinterpret_cast<const uint32_t*>(bytes.data());
    const size_t count = bytes.size() / 4;
    for (size_t i = 0; i < count; ++i)
        if (test(px[i] & 0xFFFFFF, px[0] & 0xFFFFFF))
            return true;
    return false;
}

// Our frame is painted when it shows its panes and bars (more than one
// colour); the peer when its view shows the white page all over.
bool FramePainted(const std::vector<char>& bytes)
{
    return !bytes.empty() && AnyPixel(bytes, [](uint32_t p, uint32_t first) { return p != first; });
}

bool PagePainted(const std::vector<char>& bytes)
{
    return !bytes.empty() && !AnyPixel(bytes, [](uint32_t p, uint32_t) { return p != 0xFFFFFF; });
}

void ForgetUnreadCounts(const std::string& programFolder)
{
    for (const auto& entry : fs::recursive_directory_iterator(programFolder + "/accounts"))
        if (entry.path().extension() == ".unread")
            fs::remove(entry.path());
}

// A session that changed every class, left as the program leaves it: the
// program's own store code reads every message store, marks one more
// message of each read, and the account list's end (as at the program's
// close) saves them all. Returns the seconds that end took.
double SessionChangingEveryClass(const std::string& programFolder)
{
    tavrin::SetProgramFolder(tavrin::ProgramPath(programFolder));
    tavrin::ReloadConfig();
    double start = 0;
    {
        CAccountList accounts;
        accounts.LoadAll();
        for (int a = 0; a < accounts.GetCount(); ++a) {
            CAccount* account = accounts.GetAt(a);
            for (int c = 0; c < account->GetClassCount(); ++c) {
                CMessageStore* store = account->GetClassAt(c)->GetMessageStore();
                if (!store)
                    continue;
                CClassStore::ItemsLock lock = store->LockItems();
                for (int i = 0; i < store->GetItemCount(); ++i) {
                    if (!store->GetItem(i)->m_read) {
                        store->GetItem(i)->m_read = 1;
                        break;
                    }
                }
                store->SaveReadMarks();
            }
        }
        start = bench::Now();
    }
    return bench::Now() - start;
}

// One start: exec to the first capture of the window's final pixels. The
// window is the started process's own: a stray window of the same title
// (another run's, another program's) is never taken for it.
bench::RunResult MeasureOne(XSession& x, Display* display, const std::vector<std::string>& args,
                            const std::string& folder, const std::string& title, bool (*painted)(const std::vector<char>&),
                            int cpu)
{
    bench::RunResult result;
    const double start = bench::Now();
    const pid_t pid = Spawn(args, folder, cpu);
    if (pid <= 0)
        return result;
    std::vector<char> last;
    double lastChange = 0, lastCpu = 0;
    while (bench::Now() - start < kTimeout) {
        unsigned long window = 0;
        for (unsigned long w : x.FindWindows(title))
            if (x.WindowProcess(w) == pid)
                window = w;
        std::vector<char> shot;
        const double at = bench::Now();
        const double cpuAt = ProcessCpu(pid);
        if (window)
            shot = Grab(display, window);
        if (!painted(shot)) {
            last.clear();
        } else if (shot != last) {
            last = std::move(shot);
            lastChange = at;
            lastCpu = cpuAt;
        } else if (at - lastChange >= kSettle) {
            result.ok = true;
            result.time.wall = lastChange - start;
            result.time.cpu = lastCpu;
            break;
        }
        ::usleep(2000);
    }
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The next start finds no window of this one.
    auto stillShown = [&] {
        for (unsigned long w : x.FindWindows(title))
            if (x.WindowProcess(w) == pid)
                return true;
        return false;
    };
    for (int i = 0; i < 100 && stillShown(); ++i)
        ::usleep(20000);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // --cold: every start of ours finds no unread counts kept beside the
    // store files and counts by reading them all (the first start after an
    // upgrade, or after every store changed).
    const bool cold = bench::TakeFlag(argc, argv, "cold");
    // --after-session: before every start of ours, a session changed and
    // saved every class's messages (see SessionChangingEveryClass).
    const bool afterSession = bench::TakeFlag(argc, argv, "after-session");
    const int cpu = bench::TakeIntFlag(argc, argv, "cpu", bench::CpuCount() - 1);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "startup_bench: no display; run it under xvfb-run with a window manager\n");
        return 1;
    }
    if (tavrin::test::BuiltProgram().empty() || std::string(TAVRIN_STARTUP_PEER).empty()) {
        std::fprintf(stderr, "startup_bench: the program or the peer is not built\n");
        return 1;
    }
    // The observer (lookups, captures) runs on another core than the sides.
    if (cpu > 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu - 1, &set);
        sched_setaffinity(0, sizeof set, &set);
    }

    ProgramFolder folder;
    WriteAccounts(folder);
    const std::string empty = folder.Path() + "/styles/common/empty.htm";
    if (!fs::exists(empty))
        folder.Write("styles/common/empty.htm", "<html><body style=\"background:#fff\"></body></html>\n");
    XSession x;
    Display* display = XOpenDisplay(nullptr);
    if (!x.IsOpen() || !display) {
        std::fprintf(stderr, "startup_bench: cannot open the display\n");
        return 1;
    }
    std::printf("start-up: %d accounts, %d classes of %d messages, core %d, %d rounds, medians; settled after %.1f s "
                "of unchanged pixels; %s\n",
                kAccounts, kClasses, kMessages, cpu, rounds, kSettle,
                cold           ? "cold: no kept unread counts"
                : afterSession ? "after a session that saved every class"
                               : "kept unread counts (kept by an unmeasured first start)");
    RegisterProvider5460();
    // Kept counts from the first measured start on: the program keeps them
    // at its first start, which is a cold one and is not measured.
    if (!cold && !afterSession &&
        !MeasureOne(x, display, {folder.Path() + "/tavrin"}, folder.Path(), "Tavrin", FramePainted, cpu).ok) {
        std::fprintf(stderr, "startup_bench: the first start showed no settled window within %.0f s\n", kTimeout);
        return 1;
    }
    std::vector<bench::Sample> ours, peer;
    std::vector<double> sessionEnds;
    const bool ok = bench::Alternate(
        rounds,
        [&](bool oursNow) {
            if (oursNow && cold)
                ForgetUnreadCounts(folder.Path());
            if (oursNow && afterSession)
                sessionEnds.push_back(SessionChangingEveryClass(folder.Path()));
            if (oursNow)
                return MeasureOne(x, display, {folder.Path() + "/tavrin"}, folder.Path(), "Tavrin", FramePainted, cpu);
            return MeasureOne(x, display, {TAVRIN_STARTUP_PEER, empty}, folder.Path(), "Tavrin start-up peer", PagePainted,
                              cpu);
        },
        ours, peer);
    XCloseDisplay(display);
    if (!ok) {
        std::fprintf(stderr, "startup_bench: a side showed no settled window within %.0f s\n", kTimeout);
        return 1;
    }
    std::printf("(cpu: the first process only; the peer's browser processes are not counted)\n");
    if (!sessionEnds.empty()) {
        std::sort(sessionEnds.begin(), sessionEnds.end());
        std::printf("the end of each session (saves and kept counts of every class): median %.0f ms\n",
                    sessionEnds[sessionEnds.size() / 2] * 1000);
    }
    // Goals on both times: a cold start reads every store, a start with kept
    // counts reads none.
    const double wallGoal = cold ? 1.3 : 1.1, cpuGoal = cold ? 1.6 : 1.2;
    bench::JudgeWallTime() = true;
    bool met = bench::PrintPair("start-up to paint", "GTK 3 + WebKitGTK window", ours, peer, wallGoal);
    bench::JudgeWallTime() = false;
    met = bench::PrintPair("start-up to paint", "GTK 3 + WebKitGTK window", ours, peer, cpuGoal) && met;
    return met ? 0 : 2;
}
