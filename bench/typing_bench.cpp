// Typing into the compose pane's body on a real display, as a quick hand
// types: 30 keys a second, "x" after "x", sent with XTest. For each key, the
// time from its press to the first capture that shows it in the body; after
// the last key, the time to the preview (compose.htm holding the whole text,
// and the display pane's pixels settled). Two copies of the program, one
// with the automatic preview on and one with it off, each in a folder of
// its own, pinned to one core, measured in turn (the observer, which sends
// the keys and captures, on the core before).
//
// Each round clears the body (Ctrl+A, BackSpace), lets the window settle,
// then types. A capture shows as many keys as the text's right edge has
// moved by the width of one "x" (measured at start); the caret, a column
// taller than the letters, does not count. A round whose body ends with
// another number of letters than were typed counts as a lost or doubled key.
#include "bench/DisplaySides.h"
#include "bench/Runner.h"
#include "bench/StoreFiles.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/SystemProfile.h"
#include "tests/support/ProgramHarness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace bench = tavrin::bench;
using tavrin::bench::Activate;
using tavrin::bench::Grab;
using tavrin::bench::Spawn;
using tavrin::test::ProgramFolder;
using tavrin::test::XSession;

namespace {

constexpr int kKeys = 30;
constexpr double kKeyGap = 1.0 / 30; // 30 keys a second
constexpr double kSettle = 0.6;
constexpr int kCaretPixels = 40; // changes this small are the caret's blink
constexpr double kTimeout = 20.0;
constexpr int kWidth = 1270, kHeight = 980;
constexpr int kPaneWidth = 400, kPaneHeight = 60;
const char* const kClass = "1000";

struct Point {
    int x = 0, y = 0;
};

// A copy of the program: its folder, process, window and the body's line.
struct Side {
    std::string name;
    ProgramFolder folder;
    pid_t pid = -1;
    unsigned long window = 0;
    Point label;      // the compose pane's "主题:"
    int lineLeft = 0; // the body's first line, in window coordinates
    int lineTop = 0;
    int lineWidth = 400;
    int lineHeight = 22;
    int firstRight = 0; // the right edge of one "x"
    int advance = 0;    // the width one more "x" adds
    Point pane;         // a point of the display pane
    std::vector<double> keyToText, lastToFile, lastToPane;
    int wrongRounds = 0;
};

void WriteFolder(Side& side, bool preview)
{
    side.folder.WriteConfig({{"update", "after_startup", "0"},
                             {"app_update", "startup", "0"},
                             {"placement", "pane_2_2_h", "400"},
                             {"placement", "pane_2_1_1_h", "150"},
                             {"compose", "preview", preview ? "1" : "0"}});
    side.folder.Write("accounts/demo@5460/tavrin.xml",
                      std::string("<account>\n\t<class id=\"") + kClass +
                          "\">\n\t\t<name>甲班</name>\n\t\t<school_name>第一中学</school_name>\n\t</class>\n\t<global>\n"
                          "\t\t<provider>5460(网通用户)</provider>\n\t\t<user_name>demo</user_name>\n"
                          "\t\t<custo_name>demo</custo_name>\n\t</global>\n</account>\n");
    side.folder.Write(std::string("accounts/demo@5460/") + kClass + "/message.xml", bench::MessageXml(200));
}

std::string PreviewFile(const Side& side)
{
    std::ifstream in(fs::path(side.folder.Path()) / "accounts/demo@5460" / kClass / "compose.htm", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The window's pixels of one box as 0xRRGGBB rows; empty when not shown.
std::vector<unsigned> GrabBox(Display* display, unsigned long window, int x0, int y0, int w, int h)
{
    std::vector<unsigned> pixels;
    int sx = 0, sy = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), x0, y0, &sx, &sy, &child))
        return pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), sx, sy, w, h, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(static_cast<unsigned>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}

// The right edge of the letters on the body's line (the caret, taller than
// a letter, left out); -1 when it shows none.
int TextRight(Display* display, const Side& side)
{
    const std::vector<unsigned> line =
        GrabBox(display, side.window, side.lineLeft, side.lineTop, side.lineWidth, side.lineHeight);
    if (line.empty())
        return -1;
    auto dark = [&](int x, int y) {
        const unsigned p = line[static_cast<size_t>(y) * side.lineWidth + x];
        return ((p >> 16) & 0xFF) < 110 && ((p >> 8) & 0xFF) < 110 && (p & 0xFF) < 110;
    };
    // The body's edge, a line across the box, is not a letter.
    std::vector<bool> edge(static_cast<size_t>(side.lineHeight));
    for (int y = 0; y < side.lineHeight; ++y) {
        int n = 0;
        for (int x = 0; x < side.lineWidth; ++x)
            n += dark(x, y);
        edge[static_cast<size_t>(y)] = n > side.lineWidth / 2;
    }
    int right = -1;
    for (int x = 0; x < side.lineWidth; ++x) {
        int n = 0;
        for (int y = 0; y < side.lineHeight; ++y)
            n += !edge[static_cast<size_t>(y)] && dark(x, y);
        if (n > 0 && n <= 10)
            right = x;
    }
    return right;
}

int Shown(Display* display, const Side& side)
{
    const int right = TextRight(display, side);
    if (right < 0 || side.advance <= 0)
        return 0;
    return (right - side.firstRight + side.advance / 2) / side.advance + 1;
}

// Whether two captures differ in more than a blinking caret's pixels.
bool Differs(const std::vector<unsigned>& a, const std::vector<unsigned>& b)
{
    if (a.size() != b.size())
        return true;
    int changed = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && ++changed > kCaretPixels)
            return true;
    return false;
}

// Waits until the box's pixels stay the same for the settle time; the time
// of the capture that first showed them.
double Settle(Display* display, unsigned long window, int x0, int y0, int w, int h)
{
    std::vector<unsigned> last;
    double lastChange = bench::Now();
    const double start = lastChange;
    while (bench::Now() - start < kTimeout) {
        const double at = bench::Now();
        std::vector<unsigned> shot = GrabBox(display, window, x0, y0, w, h);
        if (Differs(shot, last)) {
            last = std::move(shot);
            lastChange = at;
        } else if (at - lastChange >= kSettle) {
            break;
        }
        ::usleep(1000);
    }
    return lastChange;
}

void SettleWindow(Display* display, const Side& side)
{
    Settle(display, side.window, 0, 0, kWidth, kHeight);
}

void Key(Display* display, const char* keysym)
{
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

void Chord(Display* display, const char* modifier, const char* keysym)
{
    const KeyCode held = XKeysymToKeycode(display, XStringToKeysym(modifier));
    XTestFakeKeyEvent(display, held, True, CurrentTime);
    Key(display, keysym);
    XTestFakeKeyEvent(display, held, False, CurrentTime);
    XFlush(display);
}

bool FindLabel(XSession& x, unsigned long window, const char* text, Point& found)
{
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = 134;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "宋体");
    HFONT font = ::CreateFontIndirectA(&lf);
    bool ok = false;
    for (int i = 0; i < 300 && !ok; ++i) {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = x.Capture(window, w, h);
        ok = !shot.empty() && tavrin::test::FindText(shot, w, h, text, font, ::GetSysColor(COLOR_BTNTEXT),
                                                     ::GetSysColor(COLOR_BTNFACE), &found.x, &found.y);
        if (!ok)
            ::usleep(100000);
    }
    ::DeleteObject(font);
    return ok;
}

bool Failed(XSession& x, const Side& side, const char* step)
{
    std::fprintf(stderr, "typing_bench: %s: %s\n", side.name.c_str(), step);
    int w = 0, h = 0;
    if (side.window)
        x.Capture(side.window, w, h, "typing-bench-failed");
    return false;
}

// Started, its class clicked, the caret in the body, one "x" measured.
bool Start(XSession& x, Display* display, int cpu, Side& side)
{
    side.pid = Spawn({side.folder.Path() + "/tavrin"}, side.folder.Path(), cpu);
    side.window = x.WaitForWindow("Tavrin", side.pid, 30000);
    if (!side.window)
        return Failed(x, side, "the window did not show");
    XMoveResizeWindow(display, side.window, 0, 0, kWidth, kHeight);
    XFlush(display);
    ::usleep(3500000); // the splash goes by itself
    SettleWindow(display, side);
    // The class's label, bold while it has unread messages.
    LOGFONT lf{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    HFONT plain = ::CreateFontIndirectA(&lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = ::CreateFontIndirectA(&lf);
    Point cls;
    bool found = false;
    for (int i = 0; i < 300 && !found; ++i) {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = x.Capture(side.window, w, h);
        for (HFONT font : {plain, bold})
            found = found || tavrin::test::FindText(shot, w, h, "甲班", font, ::GetSysColor(COLOR_WINDOWTEXT),
                                                    ::GetSysColor(COLOR_WINDOW), &cls.x, &cls.y);
        if (!found)
            ::usleep(100000);
    }
    ::DeleteObject(plain);
    ::DeleteObject(bold);
    if (!found)
        return Failed(x, side, "the tree shows no class");
    x.Click(side.window, cls.x + 10, cls.y + 6);
    SettleWindow(display, side);
    if (!FindLabel(x, side.window, "主题:", side.label))
        return Failed(x, side, "no compose pane");
    side.lineLeft = side.label.x - 8;
    side.lineTop = side.label.y + 24; // below the subject's row
    side.pane = {side.label.x, side.label.y - 290}; // the display pane's first lines
    x.Click(side.window, side.label.x + 80, side.label.y + 60);
    SettleWindow(display, side);
    Chord(display, "Control_L", "a");
    Key(display, "BackSpace");
    SettleWindow(display, side);
    Key(display, "x");
    SettleWindow(display, side);
    side.firstRight = TextRight(display, side);
    Key(display, "x");
    SettleWindow(display, side);
    side.advance = TextRight(display, side) - side.firstRight;
    if (side.firstRight < 0 || side.advance <= 0) {
        std::fprintf(stderr, "typing_bench: label at %d,%d; one letter's right edge %d, the next adds %d\n",
                     side.label.x, side.label.y, side.firstRight, side.advance);
        return Failed(x, side, "the typed letters do not show in the body");
    }
    return true;
}

// One round: the body emptied, then the keys at their pace.
bool Round(Display* display, Side& side)
{
    Chord(display, "Control_L", "a");
    Key(display, "BackSpace");
    SettleWindow(display, side);
    if (Shown(display, side) != 0)
        return false;
    const bool preview = side.name == "preview on";
    auto grabPane = [&] { return GrabBox(display, side.window, side.pane.x, side.pane.y, kPaneWidth, kPaneHeight); };
    std::vector<unsigned> pane = grabPane();
    std::vector<double> sent(kKeys, 0), seen(kKeys, 0);
    const double start = bench::Now();
    double paneAt = 0; // the pane's last change
    int next = 0, shown = 0;
    while (shown < kKeys && bench::Now() - start < kTimeout) {
        const double now = bench::Now();
        if (next < kKeys && now >= start + next * kKeyGap) {
            sent[static_cast<size_t>(next)] = now;
            Key(display, "x");
            ++next;
        }
        const int count = std::min(Shown(display, side), next);
        const double at = bench::Now();
        for (; shown < count; ++shown)
            seen[static_cast<size_t>(shown)] = at;
        if (std::vector<unsigned> now = grabPane(); Differs(now, pane)) {
            pane = std::move(now);
            paneAt = at;
        }
    }
    // The preview: compose.htm with every letter, and the pane's pixels
    // unchanged for the settle time after it.
    const double last = sent[kKeys - 1];
    const std::string all(kKeys, 'x');
    double fileAt = 0;
    for (double now = bench::Now(); now - last < kTimeout; now = bench::Now()) {
        if (preview && fileAt == 0 && PreviewFile(side).find(all) != std::string::npos)
            fileAt = now;
        if (std::vector<unsigned> shot = grabPane(); Differs(shot, pane)) {
            pane = std::move(shot);
            paneAt = now;
        }
        if ((fileAt > 0 || !preview) && now - std::max({fileAt, paneAt, last}) >= kSettle)
            break;
        ::usleep(1000);
    }
    const int final = Shown(display, side);
    if (preview && fileAt == 0)
        std::fprintf(stderr, "typing_bench: no preview of the whole text within %.0f s\n", kTimeout);
    if (shown < kKeys || final != kKeys || (preview && fileAt == 0)) {
        std::fprintf(stderr, "typing_bench: %s: %d keys typed, %d letters in the body\n", side.name.c_str(), kKeys,
                     final);
        ++side.wrongRounds;
        return true;
    }
    for (int i = 0; i < kKeys; ++i)
        side.keyToText.push_back(seen[static_cast<size_t>(i)] - sent[static_cast<size_t>(i)]);
    if (preview) {
        side.lastToFile.push_back(fileAt - last);
        side.lastToPane.push_back(paneAt - last);
    }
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

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

void Print(const char* what, const std::vector<double>& ms)
{
    if (ms.empty()) {
        std::printf("  %-34s -\n", what);
        return;
    }
    std::printf("  %-34s median %7.1f ms, range %.1f to %.1f, 90th %.1f (%zu)\n", what, bench::Median(ms) * 1000,
                *std::min_element(ms.begin(), ms.end()) * 1000, *std::max_element(ms.begin(), ms.end()) * 1000,
                Percentile(ms, 0.9) * 1000, ms.size());
}

} // namespace

int main(int argc, char** argv)
{
    const int cpu = bench::TakeIntFlag(argc, argv, "cpu", bench::CpuCount() - 1);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "typing_bench: no display; run it under xvfb-run with a window manager\n");
        return 1;
    }
    if (tavrin::test::BuiltProgram().empty()) {
        std::fprintf(stderr, "typing_bench: the program is not built\n");
        return 1;
    }
    if (cpu > 0)
        bench::PinTo(cpu - 1); // the observer: captures and keys
    XSession x;
    Display* display = XOpenDisplay(nullptr);
    if (!x.IsOpen() || !display) {
        std::fprintf(stderr, "typing_bench: cannot open the display\n");
        return 1;
    }
    Side on, off;
    on.name = "preview on";
    off.name = "preview off";
    WriteFolder(on, true);
    WriteFolder(off, false);
    // Both kept running in the same place; the measured one is raised and
    // focused, its caret put in the body, and left to settle first. Sides
    // alternate, the order reversed every other round.
    bool ok = Start(x, display, cpu, on) && Start(x, display, cpu, off);
    for (int round = 0; round < rounds && ok; ++round) {
        for (Side* side : round % 2 ? std::vector<Side*>{&off, &on} : std::vector<Side*>{&on, &off}) {
            Activate(display, side->window);
            SettleWindow(display, *side);
            x.Click(side->window, side->label.x + 80, side->label.y + 60);
            SettleWindow(display, *side);
            ok = Round(display, *side);
            if (!ok) {
                Failed(x, *side, "the body did not empty");
                break;
            }
        }
    }
    Stop(on);
    Stop(off);
    XCloseDisplay(display);
    if (!ok)
        return 1;
    std::printf("typing into the compose body: %d keys at 30 a second, core %d, %d rounds\n", kKeys, cpu, rounds);
    for (Side* side : {&on, &off}) {
        std::printf("%s (%d rounds with a lost or doubled key)\n", side->name.c_str(), side->wrongRounds);
        Print("key to text in the body", side->keyToText);
        Print("last key to compose.htm", side->lastToFile);
        Print("last key to the pane settled", side->lastToPane);
    }
    return on.wrongRounds + off.wrongRounds ? 2 : 0;
}
