// The item lists on a real display, click to settled pixels, against a GTK 3
// program of ours doing the same with the toolkit's own widgets
// (bench/peers/lists_peer.c):
// - switching to a class of 5,000 messages (a click in the tree) against a
//   GtkTreeView given a freshly filled 5,000-row GtkListStore;
// - opening a message page (a click on a row) against a WebKitWebView
//   loading the same page file on a row click;
// - sorting the 5,000 messages by a click on the subject header against a
//   GtkTreeView sorting the same column on its header click.
//
// With --first-click, the first click on the class of 5,000 after a start
// instead: both sides started anew for every run (the start not measured),
// against the peer filling its list store for the first time.
//
// Otherwise both sides are processes started the same way and kept running
// (their start is not measured), pinned to one core, their windows side by side on
// a screen of 2560x1024. Before each run the side's window is activated and
// left to settle, so no focus change is measured. A run lasts from the
// synthetic click (XTest) to the first capture that showed the window's final
// pixels (unchanged for a settle time; for the class switch the part above
// the page pane: the tree, the tabs and the list). The CPU time is the first process's
// own (all its threads); both sides' page engines run in helper processes
// that are not counted.
#include "bench/DisplaySides.h"
#include "bench/Runner.h"
#include "bench/StoreFiles.h"
#include "platform/gdi/Gdi.h"
#include "tests/support/ProgramHarness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iconv.h>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace bench = tavrin::bench;
using tavrin::test::ProgramFolder;
using tavrin::test::XSession;
using tavrin::bench::Activate;
using tavrin::bench::Grab;
using tavrin::bench::ProcessCpu;
using tavrin::bench::Spawn;

#ifndef TAVRIN_LISTS_PEER
#define TAVRIN_LISTS_PEER ""
#endif

namespace {

constexpr int kMessages = 5000;
constexpr double kSettle = 0.6;   // seconds of unchanged pixels
constexpr int kCaretPixels = 40;  // changes this small are a caret's blink
constexpr double kTimeout = 30.0; // a run that shows nothing new in this time failed
constexpr int kWidth = 1270, kHeight = 980;
const char* const kClassA = "1000";
const char* const kClassB = "1001";

struct Point {
    int x = 0, y = 0;
};

// A side: its process, its window and the places clicked.
struct Side {
    pid_t pid = -1;
    unsigned long window = 0;
    Point classA, classB, row0, row1, header;
    int listsBottom = 0; // the rows above the page pane: the tree, the tabs and the list
    int nextRow = 0;
};

std::string Account(const ProgramFolder& folder) { return folder.Path() + "/accounts/demo@5460"; }

void WriteAccount(const ProgramFolder& folder)
{
    folder.Write("accounts/demo@5460/tavrin.xml",
                 std::string("<account>\n\t<class id=\"") + kClassA +
                     "\">\n\t\t<name>甲班</name>\n\t\t<school_name>第一中学</school_name>\n\t</class>\n\t<class id=\"" +
                     kClassB +
                     "\">\n\t\t<name>乙班</name>\n\t\t<school_name>第一中学</school_name>\n\t</class>\n\t<global>\n\t\t<provider>"
                     "5460(网通用户)</provider>\n\t\t<user_name>demo</user_name>\n\t\t<custo_name>demo</custo_name>\n\t</global>\n"
                     "</account>\n");
    folder.Write(std::string("accounts/demo@5460/") + kClassA + "/message.xml", bench::MessageXml(kMessages));
    folder.Write(std::string("accounts/demo@5460/") + kClassB + "/message.xml", bench::MessageXml(3, 9000000));
}

std::string ToUtf8(const std::string& gbk)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return gbk;
    std::string out(gbk.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(gbk.data());
    size_t inLeft = gbk.size();
    char* to = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Text between <tag> and </tag> from at; "&nbsp;" as a space.
std::string Field(const std::string& xml, size_t at, const std::string& tag)
{
    const size_t b = xml.find("<" + tag + ">", at);
    const size_t e = xml.find("</" + tag + ">", b);
    std::string text = xml.substr(b + tag.size() + 2, e - b - tag.size() - 2);
    for (size_t p; (p = text.find("&nbsp;")) != std::string::npos;)
        text.replace(p, 6, " ");
    return text;
}

// The peer's rows: the same subjects, authors and times as our class shows.
void WritePeerRows(const std::string& path)
{
    const std::string xml = bench::MessageXml(kMessages);
    std::string out = "甲班\t乙班\n主题\t留言人\t时间\n";
    for (size_t at = xml.find("<item "); at != std::string::npos; at = xml.find("<item ", at + 1))
        out += Field(xml, at, "title") + "\t" + Field(xml, at, "user") + "\t" + Field(xml, at, "time") + "\n";
    std::ofstream(path, std::ios::binary) << ToUtf8(out);
}

// Whether two captures differ in more than a blinking caret's pixels (our
// compose pane holds the focus after a class click and blinks).
bool Differs(const std::vector<char>& a, const std::vector<char>& b)
{
    if (a.size() != b.size())
        return true;
    const uint32_t* pa = reinterpret_cast<const uint32_t*>(a.data());
    const uint32_t* pb = reinterpret_cast<const uint32_t*>(b.data());
    int changed = 0;
    for (size_t i = 0, n = a.size() / 4; i < n; ++i)
        if (pa[i] != pb[i] && ++changed > kCaretPixels)
            return true;
    return false;
}

// Waits until the window's pixels stay the same for the settle time; the
// pixels and the time of the capture that first showed them. With before
// given, those pixels do not count as settled: a side may take longer than
// the settle time to show anything new.
std::vector<char> Settle(Display* display, Window window, int bottom = 0, double* changedAt = nullptr,
                         double* cpuAt = nullptr, pid_t pid = -1, const std::vector<char>* before = nullptr)
{
    std::vector<char> last;
    double lastChange = bench::Now(), lastCpu = pid > 0 ? ProcessCpu(pid) : 0;
    const double start = lastChange;
    while (bench::Now() - start < kTimeout) {
        const double at = bench::Now();
        const double cpu = pid > 0 ? ProcessCpu(pid) : 0;
        std::vector<char> shot = Grab(display, window, bottom);
        if (Differs(shot, last)) {
            last = std::move(shot);
            lastChange = at;
            lastCpu = cpu;
        } else if (at - lastChange >= kSettle && !(before && !Differs(last, *before))) {
            break;
        }
        ::usleep(1000);
    }
    if (changedAt)
        *changedAt = lastChange;
    if (cpuAt)
        *cpuAt = lastCpu;
    return last;
}

void Place(Display* display, Window window, int x)
{
    XMoveResizeWindow(display, window, x, 0, kWidth, kHeight);
    XFlush(display);
}

// One timed click: activated and settled first, then the click to the first
// capture of the final pixels (of the rows above bottom, when given). Fails
// when the click changed nothing.
bench::RunResult Measure(XSession& x, Display* display, const Side& side, Point at, int bottom = 0)
{
    bench::RunResult result;
    Activate(display, side.window);
    const std::vector<char> before = Settle(display, side.window, bottom);
    if (std::getenv("LISTS_BENCH_SHOTS")) {
        int w = 0, h = 0;
        static int shots = 0;
        x.Capture(side.window, w, h, "lists-bench-before-" + std::to_string(++shots));
    }
    // LISTS_BENCH_PERF=FILE: a call-graph profile of the side's process from
    // just before the click to its settled pixels, into FILE.N.
    pid_t perf = -1;
    if (const char* profile = std::getenv("LISTS_BENCH_PERF")) {
        static int profiles = 0;
        const std::string out = std::string(profile) + "." + std::to_string(++profiles);
        const std::string pid = std::to_string(side.pid);
        perf = ::fork();
        if (perf == 0) {
            ::execlp("perf", "perf", "record", "-q", "-g", "-o", out.c_str(), "-p", pid.c_str(), nullptr);
            ::_exit(127);
        }
        ::usleep(500000);
    }
    const double cpu0 = ProcessCpu(side.pid);
    const double start = bench::Now();
    x.Click(side.window, at.x, at.y);
    double changedAt = 0, cpuAt = 0;
    const std::vector<char> after = Settle(display, side.window, bottom, &changedAt, &cpuAt, side.pid, &before);
    result.ok = !after.empty() && Differs(after, before);
    if (perf > 0) {
        ::kill(perf, SIGINT);
        ::waitpid(perf, nullptr, 0);
    }
    if (std::getenv("LISTS_BENCH_SHOTS")) {
        int w = 0, h = 0;
        x.Capture(side.window, w, h, "lists-bench-after");
        std::fprintf(stderr, "run: wall %.3f\n", changedAt - start);
    }
    if (!result.ok) {
        int w = 0, h = 0;
        std::fprintf(stderr, "lists_bench: the click at %d,%d of window %lx changed nothing\n", at.x, at.y, side.window);
        x.Capture(side.window, w, h, "lists-bench-unchanged");
    }
    result.time.wall = changedAt - start;
    result.time.cpu = cpuAt - cpu0;
    return result;
}

// The most common colours of a shot, the backgrounds texts are looked for on.
std::vector<unsigned> CommonColours(const std::vector<unsigned>& shot)
{
    std::map<unsigned, int> counts;
    for (unsigned p : shot)
        ++counts[p];
    std::vector<std::pair<int, unsigned>> common;
    for (const auto& [colour, count] : counts)
        common.emplace_back(count, colour);
    std::sort(common.rbegin(), common.rend());
    std::vector<unsigned> colours;
    for (size_t i = 0; i < common.size() && i < 6; ++i)
        colours.push_back(common[i].second);
    return colours;
}

// A black text of the lists' and the tree's fonts within the rows y0..y1 of
// the window; its top left corner.
bool FindText(XSession& x, unsigned long window, const char* text, int y0, int y1, Point& found)
{
    int w = 0, h = 0;
    std::vector<unsigned> shot = x.Capture(window, w, h);
    y0 = std::max(0, y0);
    y1 = std::min(h, y1);
    if (shot.empty() || y1 <= y0)
        return false;
    std::vector<unsigned> band(shot.begin() + static_cast<long>(y0) * w, shot.begin() + static_cast<long>(y1) * w);
    LOGFONT faces[3] = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof faces[0], &faces[0]);
    for (int i : {1, 2}) {
        faces[i].lfHeight = i == 1 ? -12 : 12;
        faces[i].lfCharSet = 134;
        std::snprintf(faces[i].lfFaceName, LF_FACESIZE, "%s", "宋体");
    }
    for (bool bold : {false, true})
        for (LOGFONT lf : faces) {
            lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
            HFONT font = ::CreateFontIndirectA(&lf);
            bool ok = false;
            for (unsigned back : CommonColours(band)) {
                const COLORREF ref = RGB((back >> 16) & 0xFF, (back >> 8) & 0xFF, back & 0xFF);
                if (!ok && ref != RGB(0, 0, 0))
                    ok = tavrin::test::FindText(band, w, y1 - y0, text, font, RGB(0, 0, 0), ref, &found.x, &found.y);
            }
            ::DeleteObject(font);
            if (ok) {
                found.y += y0;
                return true;
            }
        }
    return false;
}

bool WaitForText(XSession& x, unsigned long window, const char* text, int y0, int y1, Point& found)
{
    for (int i = 0; i < 300; ++i) {
        if (FindText(x, window, text, y0, y1, found))
            return true;
        ::usleep(100000);
    }
    int w = 0, h = 0;
    x.Capture(window, w, h, std::string("lists-bench-missing-") + std::to_string(text[0] & 0xFF));
    return false;
}

// Our program: started in the folder, placed on the left half, its places
// found on screen; the two page files written by two row clicks.
// The tops of the first row below the header and of the first row after it
// that shows another subject (rows of one subject hold the same page).
std::vector<int> RowsBelow(XSession& x, unsigned long window, int headerY)
{
    static const char* const kWords[] = {"同学们好", "好久不见", "毕业十年了", "大家都还好吗", "聚会的时间定了吗", "我在北京",
                                         "照片已经上传", "祝大家新年快乐", "老师身体可好", "下次一起吃饭"};
    std::vector<int> ys;
    Point row;
    for (const char* word : kWords)
        if (FindText(x, window, word, headerY + 12, headerY + 40, row)) {
            ys.push_back(row.y);
            int next = -1;
            for (const char* other : kWords)
                if (other != word && FindText(x, window, other, ys[0] + 8, ys[0] + 150, row) && (next < 0 || row.y < next))
                    next = row.y;
            if (next > 0)
                ys.push_back(next);
            break;
        }
    return ys;
}

bool Failed(XSession& x, const Side& side, const char* step)
{
    std::fprintf(stderr, "lists_bench: %s\n", step);
    int w = 0, h = 0;
    if (side.window)
        x.Capture(side.window, w, h, "lists-bench-failed");
    return false;
}

bool StartOurs(XSession& x, Display* display, const ProgramFolder& folder, int cpu, Side& side)
{
    side.pid = Spawn({folder.Path() + "/tavrin"}, folder.Path(), cpu);
    side.window = x.WaitForWindow("Tavrin", side.pid, 30000);
    if (!side.window)
        return Failed(x, side, "our window did not show");
    Place(display, side.window, 0);
    Settle(display, side.window);
    Point a, b;
    if (!WaitForText(x, side.window, "甲班", 0, kHeight, a) || !WaitForText(x, side.window, "乙班", 0, kHeight, b))
        return Failed(x, side, "our tree shows no classes");
    side.classA = {a.x + 10, a.y + 6};
    side.classB = {b.x + 10, b.y + 6};
    // A click on the splash only ends it: the class is clicked until its rows show.
    Point header;
    std::vector<int> ys;
    for (int attempt = 0; attempt < 5 && ys.size() < 2; ++attempt) {
        x.Click(side.window, side.classA.x, side.classA.y);
        Settle(display, side.window);
        if (!FindText(x, side.window, "留言人", 0, kHeight, header) ||
            !FindText(x, side.window, "主题", header.y - 4, header.y + 16, header))
            continue;
        ys = RowsBelow(x, side.window, header.y);
    }
    if (ys.size() < 2)
        return Failed(x, side, "our list shows no rows");
    side.header = {header.x + 8, header.y + 6};
    // The list ends where the splitter's face runs across for a few rows.
    {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = x.Capture(side.window, w, h);
        const int cx = header.x + 200;
        for (int y = ys[0] + 20, same = 0; y + 1 < h && cx < w && !side.listsBottom; ++y) {
            const unsigned p = shot[static_cast<size_t>(y) * w + cx];
            same = p != 0xFFFFFF && p == shot[static_cast<size_t>(y + 1) * w + cx] ? same + 1 : 0;
            if (same >= 3)
                side.listsBottom = y - 3;
        }
        if (!side.listsBottom)
            return Failed(x, side, "our list shows no end");
    }
    side.row0 = {header.x + 20, ys[0] + 6};
    side.row1 = {header.x + 20, ys[1] + 6};
    const fs::path pageFile = fs::path(Account(folder)) / kClassA / "message.htm";
    for (int i = 0; i < 2; ++i) {
        fs::remove(pageFile);
        x.Click(side.window, (i ? side.row1 : side.row0).x, (i ? side.row1 : side.row0).y);
        Settle(display, side.window);
        if (!fs::exists(pageFile))
            return Failed(x, side, "our row click wrote no page");
        fs::copy_file(pageFile, pageFile.parent_path() / (i ? "page-b.htm" : "page-a.htm"), fs::copy_options::overwrite_existing);
    }
    std::ifstream fileA(pageFile.parent_path() / "page-a.htm"), fileB(pageFile.parent_path() / "page-b.htm");
    const std::string pageA((std::istreambuf_iterator<char>(fileA)), {}), pageB((std::istreambuf_iterator<char>(fileB)), {});
    if (pageA == pageB)
        return Failed(x, side, "our two rows showed the same page");
    return true;
}

std::vector<std::string> PeerCommand(const ProgramFolder& folder, bool blank)
{
    const std::string classFolder = Account(folder) + "/" + kClassA;
    std::vector<std::string> command = {TAVRIN_LISTS_PEER, folder.Path() + "/peer-rows.txt",
                                        classFolder + "/page-a.htm", classFolder + "/page-b.htm",
                                        folder.Path() + "/peer-geometry.txt"};
    if (blank)
        command.push_back("blank");
    return command;
}

bool StartPeer(XSession& x, Display* display, const ProgramFolder& folder, int cpu, Side& side)
{
    const std::string geometry = folder.Path() + "/peer-geometry.txt";
    WritePeerRows(folder.Path() + "/peer-rows.txt");
    side.pid = Spawn(PeerCommand(folder, false), folder.Path(), cpu);
    side.window = x.WaitForWindow("Tavrin lists peer", side.pid, 30000);
    if (!side.window)
        return Failed(x, side, "the peer's window did not show");
    Place(display, side.window, 1280);
    Settle(display, side.window);
    // The peer shows the first class at start and writes its places once the
    // list has drawn its rows.
    std::map<std::string, Point> places;
    for (int i = 0; i < 300 && places.size() < 6; ++i) {
        std::ifstream in(geometry);
        std::string name;
        Point p;
        while (in >> name >> p.x >> p.y)
            places[name] = p;
        ::usleep(100000);
    }
    if (places.size() < 6)
        return Failed(x, side, "the peer wrote no places");
    side.listsBottom = places["page"].y;
    side.classA = places["class0"];
    side.classB = places["class1"];
    side.row0 = places["row0"];
    side.row1 = places["row1"];
    side.header = places["header"];
    return true;
}

void Stop(Side& side)
{
    if (side.pid > 0) {
        ::kill(-side.pid, SIGKILL);
        ::waitpid(side.pid, nullptr, 0);
    }
    side.pid = -1;
}

// A side started anew, its places those of the first start (the same
// layout); settled, with our splash gone (it stays 3 s from before the
// window shows), but nothing clicked yet.
bool Restart(XSession& x, Display* display, const ProgramFolder& folder, int cpu, Side& side, bool ours)
{
    side.pid = ours ? Spawn({folder.Path() + "/tavrin"}, folder.Path(), cpu)
                    : Spawn(PeerCommand(folder, true), folder.Path(), cpu);
    side.window = x.WaitForWindow(ours ? "Tavrin" : "Tavrin lists peer", side.pid, 30000);
    if (!side.window)
        return Failed(x, side, "a window did not show again");
    Place(display, side.window, ours ? 0 : 1280);
    if (ours)
        ::usleep(3500000);
    Settle(display, side.window);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::JudgeWallTime() = !bench::TakeFlag(argc, argv, "cpu-time");
    const bool firstClick = bench::TakeFlag(argc, argv, "first-click");
    const int cpu = bench::TakeIntFlag(argc, argv, "cpu", bench::CpuCount() - 1);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "lists_bench: no display; run it under xvfb-run -s '-screen 0 2560x1024x24' with a window manager\n");
        return 1;
    }
    if (tavrin::test::BuiltProgram().empty() || std::string(TAVRIN_LISTS_PEER).empty()) {
        std::fprintf(stderr, "lists_bench: the program or the peer is not built\n");
        return 1;
    }
    if (cpu > 0)
        bench::PinTo(cpu - 1); // the observer: captures and clicks

    ProgramFolder folder;
    folder.WriteConfig({{"read", "timeout", "100000"}, {"update", "after_startup", "0"}, {"app_update", "startup", "0"}});
    WriteAccount(folder);
    XSession x;
    Display* display = XOpenDisplay(nullptr);
    if (!x.IsOpen() || !display) {
        std::fprintf(stderr, "lists_bench: cannot open the display\n");
        return 1;
    }
    Side ours, peer;
    if (!StartOurs(x, display, folder, cpu, ours) || !StartPeer(x, display, folder, cpu, peer)) {
        std::fprintf(stderr, "lists_bench: a side did not come up with its class, rows and header\n");
        Stop(ours);
        Stop(peer);
        return 1;
    }
    std::printf("item lists: a class of %d messages, core %d, %d rounds, medians; settled after %.1f s of unchanged "
                "pixels\n",
                kMessages, cpu, rounds, kSettle);
    if (firstClick) {
        // The places are known; every run starts its side anew.
        Stop(ours);
        Stop(peer);
        std::vector<bench::Sample> firstOurs, firstPeer;
        const bool clicked = bench::Alternate(
            rounds,
            [&](bool oursNow) {
                Side& side = oursNow ? ours : peer;
                bench::RunResult result;
                if (Restart(x, display, folder, cpu, side, oursNow))
                    result = Measure(x, display, side, side.classA, side.listsBottom);
                Stop(side);
                return result;
            },
            firstOurs, firstPeer);
        XCloseDisplay(display);
        if (!clicked) {
            std::fprintf(stderr, "lists_bench: a first click changed nothing on screen\n");
            return 1;
        }
        std::printf("(cpu: the first process of each side, all its threads; the page engines' processes are not "
                    "counted)\n");
        return bench::PrintPair("first click, 5,000", "first fill of a GtkListStore", firstOurs, firstPeer, 1.5) ? 0
                                                                                                                : 2;
    }
    std::vector<bench::Sample> switchOurs, switchPeer, sortOurs, sortPeer, pageOurs, pagePeer;
    const bool switched = bench::Alternate(
        rounds,
        [&](bool oursNow) {
            Side& side = oursNow ? ours : peer;
            Activate(display, side.window);
            x.Click(side.window, side.classB.x, side.classB.y);
            return Measure(x, display, side, side.classA, side.listsBottom);
        },
        switchOurs, switchPeer);
    const bool sorted = switched && bench::Alternate(
                                        rounds,
                                        [&](bool oursNow) {
                                            Side& side = oursNow ? ours : peer;
                                            return Measure(x, display, side, side.header);
                                        },
                                        sortOurs, sortPeer);
    const bool opened = sorted && bench::Alternate(
                                      rounds,
                                      [&](bool oursNow) {
                                          Side& side = oursNow ? ours : peer;
                                          const Point row = side.nextRow++ % 2 ? side.row1 : side.row0;
                                          return Measure(x, display, side, row);
                                      },
                                      pageOurs, pagePeer);
    Stop(ours);
    Stop(peer);
    XCloseDisplay(display);
    if (!opened) {
        std::fprintf(stderr, "lists_bench: a click changed nothing on screen (switch %d, sort %d, page %d)\n", switched,
                     sorted, opened);
        return 1;
    }
    std::printf("(cpu: the first process of each side, all its threads; the page engines' processes are not counted)\n");
    bool met = bench::PrintPair("class of 5,000", "kept GtkListStore set again", switchOurs, switchPeer, 1.0);
    met = bench::PrintPair("sort by header", "GtkTreeView header sort", sortOurs, sortPeer, 1.0) && met;
    met = bench::PrintPair("message page", "WebKitWebView load on click", pageOurs, pagePeer, 1.3) && met;
    return met ? 0 : 2;
}
