// The end of a message update that read 10 new messages, on classes of
// 1,000, 10,000 and 100,000 stored messages already loaded: the messages
// stored at the head of the board, the list made again and the store saved
// (with its kept unread count), as the 5460 update does once its pages are
// read. Each size is its own store in its own class folder on tmpfs; the
// sizes alternate run by run, the order reversed every other round, all on
// one core; medians of CPU and wall time.
//
//   update_bench [--cpu=N] [--wall] [rounds=9] [work folder=/dev/shm]
//
// The peak memory of one update is measured in a child process: its peak
// resident size is reset after the 100,000 messages are loaded, so that the
// peak of the update is set against what the loaded store holds.
//
// Goals: the update of the 100,000 at most 20 ms of CPU, and its peak at
// most 1.2 x the loaded store's. Exit status 2 when one is missed, 1 when
// the board does not hold what was stored.
#include "bench/Runner.h"
#include "bench/StoreFiles.h"
#include "core/services/Config.h"
#include "platform/base/Path.h"
#include "providers/5460/MessageStore5460.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace bench = tavrin::bench;

namespace {

constexpr int kNew = 10;
constexpr double kGoalMs = 20.0;
constexpr double kPeakGoal = 1.2;
const int kSizes[] = {1000, 10000, 100000};

// Ten messages newer than any stored, oldest first, as an update hands them on.
std::vector<CMessageItem5460> NewMessages(int& nextId)
{
    std::vector<CMessageItem5460> messages;
    for (int i = 0; i < kNew; ++i) {
        CMessageItem5460 m;
        const int id = nextId++;
        m.m_id.Format("%d", id);
        m.m_title.Format("新留言 %d", id);
        m.m_time.Format("2009-01-01 %02d:%02d:%02d", (id / 3600) % 24, (id / 60) % 60, id % 60);
        m.m_user = "张三";
        m.m_userId = "100001";
        m.m_content = "大家好";
        m.m_replyNumber = "0";
        messages.push_back(m);
    }
    return messages;
}

int StoredBase(CMessageStore5460& store)
{
    int base = 0;
    auto lock = store.LockItems();
    for (int i = 0; i < store.GetItemCount(); ++i)
        base = std::max(base, std::atoi(store.GetItem(i)->m_custoId));
    return base;
}

// A class folder with a board of this many messages; the store loaded.
std::unique_ptr<CMessageStore5460> LoadClass(const fs::path& folder, int messages)
{
    fs::create_directories(folder);
    std::ofstream(folder / "message.xml", std::ios::binary) << bench::MessageXml(messages);
    auto store = std::make_unique<CMessageStore5460>();
    store->SetClassFolder(tavrin::ProgramPath(folder.string()));
    store->LoadItems(TRUE);
    return store;
}

long StatusKb(const char* name)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(name, 0) == 0)
            return std::atol(line.c_str() + std::strlen(name));
    }
    return -1;
}

// The child: loads the 100,000, resets its peak, updates once, and prints
// the resident size after the load and the peak of the update (kB).
int PeakChild(const fs::path& folder)
{
    tavrin::SetProgramFolder(tavrin::ProgramPath(folder.string()));
    auto store = LoadClass(folder / "peak", kSizes[2]);
    const long loaded = StatusKb("VmRSS:");
    // Resets the peak resident size to the current one.
    std::ofstream("/proc/self/clear_refs") << "5";
    int nextId = 9000000;
    auto messages = NewMessages(nextId);
    if (!store->StoreReadMessages(messages, StoredBase(*store), false))
        return 1;
    std::printf("%ld %ld\n", loaded, StatusKb("VmHWM:"));
    return 0;
}

// The stored count of message items, read back from the saved file.
int SavedItems(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int count = 0;
    for (size_t at = text.find("<item "); at != std::string::npos; at = text.find("<item ", at + 1))
        ++count;
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--peak")
        return PeakChild(argv[2]);
    int cpu = bench::PinBench(argc, argv);
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const fs::path parent = argc > 2 ? fs::path(argv[2]) : fs::path("/dev/shm");
    // A folder of this run's own: others' runs may use the same parent.
    std::string pattern = (parent / "tavrin-update-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror(pattern.c_str());
        return 1;
    }
    const fs::path folder = pattern;
    tavrin::SetProgramFolder(tavrin::ProgramPath(folder.string()));

    std::vector<std::unique_ptr<CMessageStore5460>> stores;
    for (int size : kSizes)
        stores.push_back(LoadClass(folder / std::to_string(size), size));
    std::printf("boards of 1,000, 10,000 and 100,000 messages (%.1f MB the largest), %d new each run, core %d, %d "
                "rounds, medians\n",
                static_cast<double>(fs::file_size(folder / "100000" / "message.xml")) / 1e6, kNew, cpu, rounds);

    const int n = static_cast<int>(std::size(kSizes));
    std::vector<std::vector<bench::Sample>> times(n);
    int nextId = 9000000;
    int updates = 0;
    // Round -1 warms up; odd rounds run the sizes largest first.
    for (int round = -1; round < rounds; ++round) {
        for (int k = 0; k < n; ++k) {
            const int s = round % 2 == 0 ? k : n - 1 - k;
            auto messages = NewMessages(nextId);
            const int base = StoredBase(*stores[s]);
            bench::Stopwatch watch;
            const bool saved = stores[s]->StoreReadMessages(messages, base, false);
            const bench::Sample time = watch.Stop();
            if (!saved) {
                std::fprintf(stderr, "the update of %d messages could not save\n", kSizes[s]);
                return 1;
            }
            if (round >= 0)
                times[s].push_back(time);
        }
        ++updates;
    }
    for (int s = 0; s < n; ++s) {
        const int want = kSizes[s] + updates * kNew;
        const int stored = SavedItems(folder / std::to_string(kSizes[s]) / "message.xml");
        if (stored != want || stores[s]->GetNewMessageCount() != kNew) {
            std::fprintf(stderr, "board of %d: %d items saved (%d expected), %d new (%d expected)\n", kSizes[s],
                         stored, want, stores[s]->GetNewMessageCount(), kNew);
            return 1;
        }
    }
    stores.clear();

    bool met = true;
    for (int s = 0; s < n; ++s) {
        std::vector<double> cpuMs, wallMs;
        for (const bench::Sample& t : times[s]) {
            cpuMs.push_back(t.cpu * 1000);
            wallMs.push_back(t.wall * 1000);
        }
        std::sort(cpuMs.begin(), cpuMs.end());
        const double judged = bench::JudgeWallTime() ? bench::Median(wallMs) : bench::Median(cpuMs);
        const bool goal = kSizes[s] == kSizes[n - 1];
        std::printf("update of %6d         | cpu %7.2f ms (%.2f to %.2f) wall %7.2f ms%s\n", kSizes[s],
                    bench::Median(cpuMs), cpuMs.front(), cpuMs.back(), bench::Median(wallMs),
                    goal ? (judged <= kGoalMs ? "  goal <= 20 ms" : "  goal <= 20 ms  MISSED") : "");
        if (goal)
            met = met && judged <= kGoalMs;
    }
    bench::PrintPair("update of 100,000", "update of 1,000", times[n - 1], times[0], 0);

    const std::string out = (folder / "peak.txt").string();
    bench::RunResult peak = bench::Run({bench::SelfPath(), "--peak", folder.string()}, {out, "", {}});
    long loadedKb = 0, peakKb = 0;
    std::ifstream in(out);
    if (!peak.ok || !(in >> loadedKb >> peakKb) || loadedKb <= 0) {
        std::fprintf(stderr, "the peak child failed\n");
        return 1;
    }
    const double ratio = static_cast<double>(peakKb) / static_cast<double>(loadedKb);
    std::printf("peak of an update of 100,000: %.1f MB, the loaded store %.1f MB: %.2f x  goal <= %.1f%s\n",
                peakKb / 1024.0, loadedKb / 1024.0, ratio, kPeakGoal, ratio <= kPeakGoal ? "" : "  MISSED");
    met = met && ratio <= kPeakGoal;
    tavrin::SetProgramFolder(CString());
    fs::remove_all(folder);
    return met ? 0 : 2;
}
