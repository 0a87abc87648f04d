/*
 * Runs the built program as a child process in a temporary folder and drives it through the X
 * server for end-to-end tests. ProgramFolder copies the program and its styles, writes config.xml,
 * and reads back config and registry values. ProgramRun forks and execs that copy with per-folder
 * XDG folders and a log per run, then polls for its exit. XSession uses one display connection to
 * find windows, capture pixels, fake input through XTest, and play desktop parts such as a tray
 * and panels. FindText looks for GDI-rendered text in a capture, and ClipboardOwner holds the
 * clipboard from a thread of its own.
 */
#include "tests/support/ProgramHarness.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Png.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Registry.h"
#include "platform/win/RegistryFile.h"
#include "tests/support/TempDir.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace registry = tavrin::win::registry;

namespace tavrin::test {

namespace {

void Sleep(int ms) { ::usleep(static_cast<useconds_t>(ms) * 1000); }

// Milliseconds of the monotonic clock.
long long NowMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

// The path is set at build time through TAVRIN_PROGRAM; without it the result is empty.
std::string BuiltProgram()
{
#ifdef TAVRIN_PROGRAM
    return TAVRIN_PROGRAM;
#else
    return "";
#endif
}

// Program folder

ProgramFolder::ProgramFolder() : m_dir(std::make_unique<TempDir>())
{
    const fs::path program = BuiltProgram();
    // The copy is named tavrin because ProgramRun::Start executes folder/tavrin. owner_all gives
    // the owner read, write and execute permission, so execv can run it.
    fs::copy_file(program, m_dir->Path() / "tavrin");
    fs::permissions(m_dir->Path() / "tavrin", fs::perms::owner_all);
    // The styles folder is taken from beside the built program and copied with all its subfolders.
    fs::copy(program.parent_path() / "styles", m_dir->Path() / "styles", fs::copy_options::recursive);
    // cfg becomes the child's XDG_CONFIG_HOME in ProgramRun::Start, so the program's user
    // configuration lands inside this folder.
    fs::create_directories(m_dir->Path() / "cfg");
}

ProgramFolder::~ProgramFolder() = default;

std::string ProgramFolder::Path() const { return m_dir->Path().string(); }

// Each row is section, key and value. A row with the same section and key replaces the kept one;
// any other row is appended. Rows therefore accumulate over calls, and the whole file is rewritten
// each time. For example, UseProxy("h", "1") followed by WriteConfig({{"proxy", "port", "2"}})
// writes a proxy section with host h and port 2.
void ProgramFolder::WriteConfig(const std::vector<std::vector<std::string>>& rows)
{
    for (const auto& row : rows) {
        auto same = std::find_if(m_rows.begin(), m_rows.end(),
                                 [&](const std::vector<std::string>& r) { return r[0] == row[0] && r[1] == row[1]; });
        if (same != m_rows.end())
            *same = row;
        else
            m_rows.push_back(row);
    }
    // One element per section, its keys in the order given.
    std::vector<std::string> sections;
    // Sections follow the order in which each first appeared in m_rows.
    for (const auto& row : m_rows)
        if (std::find(sections.begin(), sections.end(), row[0]) == sections.end())
            sections.push_back(row[0]);
    // Names and values go into the XML as given.
    std::string text = "<config>\n";
    for (const std::string& section : sections) {
        text += "\t<" + section + ">\n";
        for (const auto& row : m_rows)
            if (row[0] == section)
                text += "\t\t<" + row[1] + ">" + row[2] + "</" + row[1] + ">\n";
        text += "\t</" + section + ">\n";
    }
    text += "</config>\n";
    m_dir->Write("config.xml", text);
}

void ProgramFolder::UseProxy(const std::string& host, const std::string& port)
{
    WriteConfig({{"proxy", "host", host}, {"proxy", "port", port}});
}

void ProgramFolder::Write(const std::string& relative, const std::string& bytes) const
{
    m_dir->Write(relative, bytes);
}

std::string ProgramFolder::ConfigText() const
{
    const fs::path file = m_dir->Path() / "config.xml";
    // An empty string stands for a folder without config.xml.
    return fs::exists(file) ? TempDir::Read(file) : std::string();
}

// Returns the text between the first <key> anywhere in the file and the next </key>, whatever its
// section. For example, "<port>8460</port>" gives "8460".
std::string ProgramFolder::ConfigValue(const std::string& key) const
{
    const std::string text = ConfigText();
    const std::string open = "<" + key + ">";
    const size_t at = text.find(open);
    // "(none)" tells an absent key apart from an empty value.
    if (at == std::string::npos)
        return "(none)";
    const size_t end = text.find("</" + key + ">", at);
    return text.substr(at + open.size(), end - at - open.size());
}

namespace {

// Searches depth first, at any depth, for a key with exactly this name and returns the first found
// in the subkeys' map order. Returns null when there is none.
const registry::Key* FindKey(const registry::Key& key, const std::string& name)
{
    for (const auto& [folded, pSub] : key.subkeys) {
        if (pSub->name == name)
            return pSub.get();
        if (const registry::Key* pFound = FindKey(*pSub, name))
            return pFound;
    }
    return nullptr;
}

} // namespace

long ProgramFolder::RegistryInt(const std::string& key, const std::string& value) const
{
    // The program's user configuration folder is "cfg" (see ProgramRun::Start).
    const fs::path file = m_dir->Path() / "cfg" / "tavrin" / "registry";
    // -1 also stands for a missing file, a file that does not parse, a missing key, or a value
    // that is missing or not a 4-byte REG_DWORD.
    if (!fs::exists(file))
        return -1;
    registry::Key root;
    if (!registry::Parse(TempDir::Read(file), root))
        return -1;
    const registry::Key* pKey = FindKey(root, key);
    if (!pKey)
        return -1;
    for (const registry::Value& v : pKey->values) {
        if (v.name == value && v.type == REG_DWORD && v.data.size() == 4) {
            uint32_t n = 0;
            std::memcpy(&n, v.data.data(), 4);
            // The four bytes are read in host order, then cast through int32_t, so 0xFFFFFFFF
            // comes back as -1.
            return static_cast<long>(static_cast<int32_t>(n));
        }
    }
    return -1;
}

// Program run

ProgramRun::~ProgramRun()
{
    // Only a child that is still running is killed; waitpid then reaps it so it leaves no zombie.
    if (m_pid > 0 && Running()) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool ProgramRun::Start(const ProgramFolder& folder, const std::vector<std::string>& args,
                       const std::vector<std::string>& env)
{
    // The counter is per process, so each Start writes its own log, even for the same folder:
    // output-1.log, output-2.log, and so on.
    static int serial = 0;
    m_outputPath = folder.Path() + "/output-" + std::to_string(++serial) + ".log";
    const std::string program = folder.Path() + "/tavrin";
    const std::string config = folder.Path() + "/cfg";
    // The desktop's data and caches of this folder's runs only (the chooser's
    // recent files, the engine's storage): programs on other screens neither
    // share them nor make them grow, and the user's own are left alone.
    const std::string desktop = folder.Path() + "/desktop";
    const std::string data = desktop + "/data";
    const std::string cache = desktop + "/cache";
    // The child (pid 0) sets up and calls execv. The parent returns true at once and does not wait
    // for the program to come up.
    m_pid = ::fork();
    if (m_pid < 0)
        return false;
    if (m_pid == 0) {
        // Both stdout and stderr go to the truncated log, which Output reads back.
        int fd = ::open(m_outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::mkdir(desktop.c_str(), 0700);
        ::mkdir(data.c_str(), 0700);
        ::mkdir(cache.c_str(), 0700);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        // Each entry is NAME=VALUE. An entry ending in '=' removes NAME from the child's
        // environment instead. The entries are applied after the XDG settings, so they can
        // override them.
        for (const std::string& e : env) {
            const size_t eq = e.find('=');
            if (eq == e.size() - 1)
                ::unsetenv(e.substr(0, eq).c_str());
            else
                ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        // A failed chdir exits with 126 and a failed execv with 127. Wait returns these codes.
        if (::chdir(folder.Path().c_str()) != 0)
            ::_exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return true;
}

// On the first poll that finds the child ended, this stores its exit code (-1 when a signal ended
// it) and negates m_pid. Later calls and the destructor then see a non-positive pid and no longer
// wait on it.
bool ProgramRun::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_pid = -m_pid;
        return false;
    }
    // 0 means the child still runs. Any other result, such as an error from waitpid, counts as not
    // running.
    return done == 0;
}

// Polls every 20 ms. On time-out it kills and reaps the child and returns -1, the same value as a
// child ended by a signal.
int ProgramRun::Wait(int timeoutMs)
{
    const long long end = NowMs() + timeoutMs;
    while (Running()) {
        if (NowMs() > end) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -m_pid;
            return -1;
        }
        Sleep(20);
    }
    return m_status;
}

// Unlike Wait, this leaves a child that outlives the time-out running.
bool ProgramRun::EndsWithin(int timeoutMs)
{
    const long long end = NowMs() + timeoutMs;
    while (Running()) {
        if (NowMs() > end)
            return false;
        Sleep(20);
    }
    return true;
}

std::string ProgramRun::Output() const
{
    std::ifstream in(m_outputPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ProgramRun::SanitizerReported() const
{
    // Sanitizer reports name their sanitizer, and undefined-behaviour checks print "runtime
    // error:", in the log that holds both output streams.
    const std::string out = Output();
    return out.find("Sanitizer") != std::string::npos || out.find("runtime error:") != std::string::npos;
}

// Text in screenshots

bool FindText(const std::vector<unsigned>& shot, int width, int height, const char* gbkText, void* hfont,
              unsigned long textColour, unsigned long backColour, int* px, int* py)
{
    // Renders the text with the given font into a 32-bit DIB filled with backColour. It crops the
    // rendering to its inked box and scans the shot for an exact match of that box, comparing the
    // low 24 bits of each pixel. So font, colours and rendering must agree pixel for pixel with
    // what Capture produced.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = ::SelectObject(dc, static_cast<HFONT>(hfont));
    SIZE size{};
    const int length = static_cast<int>(std::strlen(gbkText));
    ::GetTextExtentPoint32(dc, gbkText, length, &size);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.cx;
    // A negative height makes the DIB top-down, so row y starts at y * size.cx.
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool found = false;
    if (bitmap && bits && size.cx > 0 && size.cy > 0) {
        HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
        HBRUSH back = ::CreateSolidBrush(static_cast<COLORREF>(backColour));
        RECT all{0, 0, size.cx, size.cy};
        ::FillRect(dc, &all, back);
        ::DeleteObject(back);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, static_cast<COLORREF>(textColour));
        ::TextOut(dc, 0, 0, gbkText, length);
        ::GdiFlush();
        const auto* rendered = static_cast<const unsigned*>(bits);
        // The top-left pixel stands for the background, and every pixel that differs from it
        // counts as ink.
        const unsigned backPixel = rendered[0] & 0xFFFFFF;
        // The inked box of the rendering.
        int left = size.cx, top = size.cy, right = -1, bottom = -1;
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                if ((rendered[y * size.cx + x] & 0xFFFFFF) != backPixel) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // right stays -1 when nothing was inked, for example with only spaces, and the text is
        // then reported as not found.
        if (right >= 0) {
            const int bw = right - left + 1, bh = bottom - top + 1;
            auto at = [&](int x, int y) { return rendered[(top + y) * size.cx + left + x] & 0xFFFFFF; };
            // Tries each position in row order, top to bottom and left to right, and stops at the
            // first match.
            for (int y = 0; y + bh <= height && !found; ++y)
                for (int x = 0; x + bw <= width && !found; ++x) {
                    bool same = true;
                    for (int ty = 0; ty < bh && same; ++ty)
                        for (int tx = 0; tx < bw && same; ++tx)
                            same = shot[static_cast<size_t>(y + ty) * width + x + tx] == at(tx, ty);
                    if (same) {
                        found = true;
                        if (px)
                            *px = x - left;
                        if (py)
                            *py = y - top;
                    }
                }
        }
        ::SelectObject(dc, oldBitmap);
    }
    if (bitmap)
        ::DeleteObject(bitmap);
    ::SelectObject(dc, oldFont);
    ::DeleteDC(dc);
    return found;
}

// X session

namespace {

// A window that went away between a lookup and a request is no failure of the test.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

} // namespace

XSession::XSession() : m_display(XOpenDisplay(nullptr))
{
    // The handler is installed for the whole process, including when the display cannot be opened.
    XSetErrorHandler(IgnoreXError);
    if (!m_display)
        return;
    // A screen serves test after test: the pointer starts where a fresh
    // server puts it, in the middle, not over whatever the last test clicked
    // (a toolbar button there shows its tooltip and status text).
    const Window root = DefaultRootWindow(m_display);
    const int screen = DefaultScreen(m_display);
    // Moves the pointer to the middle of the default screen, in root coordinates.
    XWarpPointer(m_display, None, root, 0, 0, 0, 0, DisplayWidth(m_display, screen) / 2,
                 DisplayHeight(m_display, screen) / 2);
    XSync(m_display, False);
}

XSession::~XSession()
{
    if (m_display && m_tray)
        XDestroyWindow(m_display, m_tray);
    for (unsigned long panel : m_panels)
        if (m_display)
            XDestroyWindow(m_display, panel);
    if (m_display && m_dockHolder)
        XDestroyWindow(m_display, m_dockHolder);
    if (m_display)
        XCloseDisplay(m_display);
}

namespace {

// A 32-bit property's values (X hands them over as longs); empty when unset.
std::vector<long> LongProperty(Display* d, Window w, const char* name, Atom type, long most)
{
    // Xlib returns 32-bit properties as an array of longs, so the data is read as long. most is
    // the largest number of 32-bit units requested.
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, most, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data) {
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
    }
    return values;
}

std::string WindowTitle(Display* d, Window w)
{
    // Reads the UTF-8 _NET_WM_NAME first and falls back to WM_NAME through XFetchName when that is
    // empty.
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

long WindowPid(Display* d, Window w)
{
    const std::vector<long> pid = LongProperty(d, w, "_NET_WM_PID", XA_CARDINAL, 1);
    // -1 when the window has no _NET_WM_PID.
    return pid.size() == 1 ? pid[0] : -1;
}

std::vector<Window> Children(Display* d, Window w)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned n = 0;
    std::vector<Window> list;
    // A failed XQueryTree gives an empty list.
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        list.assign(children, children + n);
        if (children)
            XFree(children);
    }
    return list;
}

void Collect(Display* d, Window w, const std::string& title, std::vector<unsigned long>& out,
             std::vector<Window>& visited)
{
    // A window met twice is counted once: the window manager may frame a
    // window between two reads, so it lies under the root in the first and
    // under its new frame in the second.
    if (std::find(visited.begin(), visited.end(), w) != visited.end())
        return;
    visited.push_back(w);
    const std::string shown = WindowTitle(d, w);
    // A title ending in '*' matches any non-empty title that starts with the rest. For example,
    // "Tavrin*" matches "Tavrin - demo", and "*" alone matches every titled window.
    const bool prefix = !title.empty() && title.back() == '*';
    if (prefix ? shown.compare(0, title.size() - 1, title, 0, title.size() - 1) == 0 && !shown.empty()
               : shown == title) {
        // The children of a matching window are not searched, so a titled frame and the titled
        // client inside it count once.
        out.push_back(w);
        return;
    }
    for (Window child : Children(d, w))
        Collect(d, child, title, out, visited);
}

} // namespace

std::vector<unsigned long> XSession::FindWindows(const std::string& title)
{
    std::vector<unsigned long> found;
    if (!m_display)
        return found;
    const Window root = DefaultRootWindow(m_display);
    std::vector<Window> visited;
    Collect(m_display, root, title, found, visited);
    // The walk is no snapshot: a window the window manager lets go moves
    // from its frame back to the root, and when that falls after the root's
    // list was read and before the frame's, the walk misses it. The root's
    // children read once more find it there; what was seen is not walked
    // again.
    for (Window child : Children(m_display, root))
        Collect(m_display, child, title, found, visited);
    return found;
}

long XSession::WindowProcess(unsigned long window)
{
    return m_display ? WindowPid(m_display, window) : -1;
}

unsigned long XSession::WaitForWindow(const std::string& title, pid_t pid, int timeoutMs)
{
    const long long end = NowMs() + timeoutMs;
    while (NowMs() < end) {
        for (unsigned long w : FindWindows(title))
            if ((pid <= 0 || WindowPid(m_display, w) == pid || WindowPid(m_display, w) == -1) && IsShown(w))
                return w;
        Sleep(50);
    }
    return 0;
}

std::map<int, std::vector<unsigned>> XSession::WindowIcons(unsigned long window)
{
    std::map<int, std::vector<unsigned>> icons;
    if (!m_display)
        return icons;
    // Reads up to 1 << 20 longs, enough for several large icons.
    const std::vector<long> values = LongProperty(m_display, window, "_NET_WM_ICON", XA_CARDINAL, 1 << 20);
    // Width, height and the pixels, one image after another.
    for (size_t at = 0; at + 2 <= values.size();) {
        const long w = values[at], h = values[at + 1];
        // Stops at the first image whose size is not positive or runs past the data. For example,
        // a 16x16 image takes 2 + 256 values.
        if (w <= 0 || h <= 0 || at + 2 + static_cast<size_t>(w * h) > values.size())
            break;
        std::vector<unsigned>& pixels = icons[static_cast<int>(w)];
        for (long i = 0; i < w * h; ++i)
            pixels.push_back(static_cast<unsigned>(values[at + 2 + static_cast<size_t>(i)] & 0xFFFFFFFF));
        at += 2 + static_cast<size_t>(w * h);
    }
    return icons;
}

bool XSession::IsShown(unsigned long window)
{
    XWindowAttributes a{};
    // Viewable means the window and all its ancestors are mapped. IsMapped also accepts a window
    // that is mapped under an unmapped ancestor.
    return XGetWindowAttributes(m_display, window, &a) && a.map_state == IsViewable;
}

bool XSession::IsMapped(unsigned long window)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(m_display, window, &a) && a.map_state != IsUnmapped;
}

bool XSession::Geometry(unsigned long window, int& x, int& y, int& width, int& height)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(m_display, window, &a))
        return false;
    Window child = 0;
    // Translating the window's origin to the root gives its position on screen, not its frame's.
    // Width and height are the window's own.
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    width = a.width;
    height = a.height;
    return true;
}

void XSession::ScreenSize(int& width, int& height)
{
    width = DisplayWidth(m_display, DefaultScreen(m_display));
    height = DisplayHeight(m_display, DefaultScreen(m_display));
}

void XSession::Close(unsigned long window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    // Sends WM_DELETE_WINDOW, as a window manager does for its close button, so the program
    // decides what to do.
    e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &e);
    XFlush(m_display);
}

void XSession::Key(const char* keysym)
{
    // keysym is a name as XStringToKeysym takes it, such as "Return" or "a".
    const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(keysym));
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XFlush(m_display);
}

void XSession::Chord(const char* modifier, const char* keysym)
{
    // The modifier is pressed before the key's press and release and released after them.
    const KeyCode held = XKeysymToKeycode(m_display, XStringToKeysym(modifier));
    XTestFakeKeyEvent(m_display, held, True, CurrentTime);
    Key(keysym);
    XTestFakeKeyEvent(m_display, held, False, CurrentTime);
    XFlush(m_display);
}

// x and y are relative to the window. Starting at the root, each step finds the topmost mapped
// child at the point. The result is true if the window is met on the way down.
bool XSession::ShowsAt(unsigned long window, int x, int y)
{
    int wx = 0, wy = 0, w = 0, h = 0;
    if (!Geometry(window, wx, wy, w, h))
        return false;
    // Down the stack of mapped windows at that point of the screen, topmost first.
    const Window root = DefaultRootWindow(m_display);
    Window from = root, child = 0;
    int cx = 0, cy = 0;
    while (XTranslateCoordinates(m_display, root, from, wx + x, wy + y, &cx, &cy, &child) && child) {
        if (child == window)
            return true;
        from = child;
    }
    return false;
}

// A window the desktop is still bringing back (mapping it, or growing it from
// its icon) does not yet cover the point: a click there would land on the
// desktop, which then takes the focus away from every window.
void XSession::WaitUntilShownAt(unsigned long window, int x, int y)
{
    // Waits up to 3 seconds in 5 ms steps, then goes on with the click anyway.
    for (int waited = 0; waited < 3000 && !ShowsAt(window, x, y); waited += 5)
        Sleep(5);
}

void XSession::Click(unsigned long window, int x, int y, unsigned button)
{
    // Click adds the wait for delivery that ClickForMenu leaves out.
    ClickForMenu(window, x, y, button);
    WaitForClickDelivered();
}

void XSession::ClickForMenu(unsigned long window, int x, int y, unsigned button)
{
    WaitUntilShownAt(window, x, y);
    int wx = 0, wy = 0, w = 0, h = 0;
    Geometry(window, wx, wy, w, h);
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), wx + x, wy + y, CurrentTime);
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    XFlush(m_display);
}

void XSession::DoubleClick(unsigned long window, int x, int y)
{
    WaitUntilShownAt(window, x, y);
    int wx = 0, wy = 0, w = 0, h = 0;
    Geometry(window, wx, wy, w, h);
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), wx + x, wy + y, CurrentTime);
    // Sends two presses and releases with no pause between them, so they fall within the
    // double-click time.
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    }
    XFlush(m_display);
    WaitForClickDelivered();
}

// The window manager takes a click on a client with a synchronous grab and
// replays it when it has focused and raised the window; meanwhile the pointer
// is frozen but keys are not, so keys typed right after a click could reach
// the program before the click. While frozen the release waits and the
// button shows as down; once no button is down the press and release have
// gone on to the program. (Whether the pointer can be grabbed says nothing
// once the click has opened a menu: the menu holds the pointer.)
void XSession::WaitForClickDelivered()
{
    const Window root = DefaultRootWindow(m_display);
    const unsigned buttons = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    // Polls every 2 ms for up to 3 seconds, then returns even if a button still shows as down.
    for (int waited = 0; waited < 3000; waited += 2) {
        Window rootReturn = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        if (XQueryPointer(m_display, root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask) && !(mask & buttons))
            return;
        Sleep(2);
    }
}

bool XSession::WaitForFocus(unsigned long window, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        // The window itself or a window inside it (a toolkit's focus window).
        for (Window w = focus; w && w != PointerRoot;) {
            if (w == window)
                return true;
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(m_display, w, &root, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            if (parent == root)
                break;
            w = parent;
        }
        Sleep(10);
    }
    return false;
}

std::string XSession::ClipboardText(int timeoutMs)
{
    const Atom clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    const Atom property = XInternAtom(m_display, "TAVRIN_TEST_CLIPBOARD", False);
    // The 1x1 window is never mapped; it only receives the converted property and the
    // SelectionNotify.
    const Window requestor = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    // Asks the CLIPBOARD owner for UTF8_STRING. The answer arrives as a SelectionNotify, with
    // property None when nothing was converted, and the result is then empty. It is also empty on
    // time-out.
    XConvertSelection(m_display, clipboard, utf8, property, requestor, CurrentTime);
    XFlush(m_display);
    std::string text;
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        XEvent event;
        // Only this window's SelectionNotify is taken from the queue; other events stay queued.
        if (XCheckTypedWindowEvent(m_display, requestor, SelectionNotify, &event)) {
            if (event.xselection.property != None) {
                Atom type = 0;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* data = nullptr;
                // Passing True deletes the property once it has been read.
                if (XGetWindowProperty(m_display, requestor, property, 0, 1 << 20, True, AnyPropertyType, &type,
                                       &format, &count, &after, &data) == Success &&
                    data) {
                    text.assign(reinterpret_cast<const char*>(data), count);
                }
                if (data)
                    XFree(data);
            }
            break;
        }
        Sleep(5);
    }
    XDestroyWindow(m_display, requestor);
    XFlush(m_display);
    return text;
}

void XSession::Hover(unsigned long window, int x, int y)
{
    // Only moves the pointer, so hover effects can show; no button is pressed.
    int wx = 0, wy = 0, w = 0, h = 0;
    Geometry(window, wx, wy, w, h);
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), wx + x, wy + y, CurrentTime);
    XFlush(m_display);
}

void XSession::Drag(unsigned long window, int x0, int y0, int x1, int y1)
{
    int wx = 0, wy = 0, w = 0, h = 0;
    Geometry(window, wx, wy, w, h);
    const int screen = DefaultScreen(m_display);
    XTestFakeMotionEvent(m_display, screen, wx + x0, wy + y0, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    // Ten motion steps let the program see movement while the button is held. For example, a drag
    // from x 0 to 100 passes 10, 20, up to 100.
    const int steps = 10;
    for (int i = 1; i <= steps; ++i)
        XTestFakeMotionEvent(m_display, screen, wx + x0 + (x1 - x0) * i / steps, wy + y0 + (y1 - y0) * i / steps,
                             CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XFlush(m_display);
}

void XSession::Type(const std::string& text, int msPerKey)
{
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    for (const char c : text) {
        // Each byte is used as a keysym, since Latin-1 keysyms equal their codes. Characters
        // without a keycode are skipped.
        const KeySym sym = static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (!code)
            continue;
        // The character is the shifted one of its key when the plain one differs.
        const bool shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != sym;
        if (shifted)
            XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
        if (msPerKey > 0) {
            XFlush(m_display);
            Sleep(msPerKey);
        }
    }
    XFlush(m_display);
}

void XSession::TypeUnicode(const std::string& utf8)
{
    // Each character gets a keycode of its own that has no symbol, mapped
    // to its Unicode keysym. All are mapped before the first key, and the
    // mapping stays: a client reads the keyboard map again when told it
    // changed, which may be after later keys arrived.
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(m_display, &minCode, &maxCode);
    std::vector<KeyCode> keys;
    bool changed = false;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // Decodes one UTF-8 sequence. For example, "é" is C3 A9: C3 is below E0, so one extra
        // byte; C3 & 0x1F gives 3, and (3 << 6) | 0x29 gives 0xE9.
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        unsigned point = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += static_cast<size_t>(extra) + 1;
        // Code points below 0x100 are their own Latin-1 keysyms; others become Unicode keysyms.
        // For example, U+4E2D becomes 0x1004E2D.
        KeySym sym = point < 0x100 ? point : 0x1000000 | point;
        KeyCode code = XKeysymToKeycode(m_display, sym);
        if (!code) {
            int perCode = 0;
            KeySym* map = XGetKeyboardMapping(m_display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
            // Looks from the highest keycode down for one that has no symbol in any column.
            for (int c = maxCode; c >= minCode && !code; --c) {
                bool empty = true;
                for (int k = 0; k < perCode; ++k)
                    empty = empty && map[(c - minCode) * perCode + k] == NoSymbol;
                if (empty)
                    code = static_cast<KeyCode>(c);
            }
            XFree(map);
            // With no free keycode left, the character is skipped.
            if (!code)
                continue;
            KeySym both[2] = {sym, sym};
            // Puts the symbol in both columns of one keycode, so the character comes out with or
            // without Shift. After XSync, a repeated character finds this keycode through
            // XKeysymToKeycode and needs no new mapping.
            XChangeKeyboardMapping(m_display, code, 2, both, 1);
            XSync(m_display, False);
            changed = true;
        }
        keys.push_back(code);
    }
    if (changed)
        Sleep(500); // the clients take the new map before the keys come
    for (KeyCode code : keys) {
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
    }
}

// Reads the window's area from the root. Pixels are row-major 0xRRGGBB. With a name, the capture
// is also saved as name.png in the current folder and its path printed.
std::vector<unsigned> XSession::Capture(unsigned long window, int& width, int& height, const std::string& name)
{
    std::vector<unsigned> pixels;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(m_display, window, &a))
        return pixels;
    width = a.width;
    height = a.height;
    // From the screen, so windows above it (a splash, a popup) show as a user sees them.
    int sx = 0, sy = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &sx, &sy, &child);
    int screenW = 0, screenH = 0;
    ScreenSize(screenW, screenH);
    // Clips to the screen's right and bottom edges. For example, an 800-wide window at x 1000 on a
    // 1280-wide screen gives 280.
    width = std::max(0, std::min(width, screenW - sx));
    height = std::max(0, std::min(height, screenH - sy));
    if (width == 0 || height == 0)
        return pixels;
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), sx, sy, width, height, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.resize(static_cast<size_t>(width) * height);
    auto surface = Surface::Create(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned p = static_cast<unsigned>(XGetPixel(image, x, y)) & 0xFFFFFF;
            pixels[static_cast<size_t>(y) * width + x] = p;
            if (surface)
                surface->SetPixel(x, y, 0xFF000000u | p);
        }
    XDestroyImage(image);
    if (!name.empty() && surface) {
        const fs::path path = fs::absolute(name + ".png");
        SavePng(*surface, path.string().c_str());
        std::cout << "screenshot: " << path.string() << std::endl;
    }
    return pixels;
}

unsigned XSession::PixelAt(unsigned long window, int x, int y)
{
    int sx = 0, sy = 0;
    Window child = 0;
    if (!XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &sx, &sy, &child))
        return 0xFFFFFFFFu;
    int screenW = 0, screenH = 0;
    ScreenSize(screenW, screenH);
    if (sx < 0 || sy < 0 || sx >= screenW || sy >= screenH)
        return 0xFFFFFFFFu;
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), sx, sy, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0xFFFFFFFFu;
    const unsigned p = static_cast<unsigned>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

std::vector<unsigned> XSession::CapturePainted(unsigned long window, int& width, int& height, const std::string& name,
                                              int timeoutMs)
{
    // Captures every 100 ms until two captures in a row are equal and not all one colour, so
    // painting has settled. On time-out it still takes the final, named capture.
    const long long end = NowMs() + timeoutMs;
    std::vector<unsigned> last;
    while (NowMs() < end) {
        std::vector<unsigned> shot = Capture(window, width, height);
        const bool varied = !shot.empty() && std::any_of(shot.begin(), shot.end(), [&](unsigned p) { return p != shot[0]; });
        if (varied && shot == last)
            break;
        last = std::move(shot);
        Sleep(100);
    }
    return Capture(window, width, height, name);
}

XSession::Treatment XSession::Treated(unsigned long window)
{
    Treatment t;
    // Reads the EWMH window type, WM_TRANSIENT_FOR, the allowed actions and the Motif hints.
    auto atom = [&](const char* name) { return static_cast<long>(XInternAtom(m_display, name, False)); };
    for (long type : LongProperty(m_display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM, 8))
        t.dialog = t.dialog || type == atom("_NET_WM_WINDOW_TYPE_DIALOG");
    const std::vector<long> owner = LongProperty(m_display, window, "WM_TRANSIENT_FOR", XA_WINDOW, 1);
    t.transientFor = owner.empty() ? 0 : static_cast<unsigned long>(owner[0]);
    const std::vector<long> actions = LongProperty(m_display, window, "_NET_WM_ALLOWED_ACTIONS", XA_ATOM, 32);
    // managed means the window manager has set at least one allowed action on the window.
    t.managed = !actions.empty();
    for (long action : actions) {
        t.minimize = t.minimize || action == atom("_NET_WM_ACTION_MINIMIZE");
        t.maximize = t.maximize || action == atom("_NET_WM_ACTION_MAXIMIZE_HORZ") ||
                     action == atom("_NET_WM_ACTION_MAXIMIZE_VERT");
        t.resize = t.resize || action == atom("_NET_WM_ACTION_RESIZE");
        t.close = t.close || action == atom("_NET_WM_ACTION_CLOSE");
    }
    // flags, functions, decorations, input mode, status.
    const std::vector<long> motif =
        LongProperty(m_display, window, "_MOTIF_WM_HINTS", XInternAtom(m_display, "_MOTIF_WM_HINTS", False), 5);
    if (motif.size() >= 3) {
        // Flag bit 1 says the functions field is set, and bit 2 says the decorations field is set.
        t.motifFunctions = motif[0] & 1;
        t.motifDecorations = motif[0] & 2;
        // ALL (1) means every one but those named.
        auto offers = [](long bits, long minimize) { return bits & 1 ? !(bits & minimize) : (bits & minimize) != 0; };
        t.motifMinimize = (t.motifFunctions && offers(motif[1], 8)) || (t.motifDecorations && offers(motif[2], 0x20));
    }
    return t;
}

int XSession::WmState(unsigned long window)
{
    const std::vector<long> state =
        LongProperty(m_display, window, "WM_STATE", XInternAtom(m_display, "WM_STATE", False), 2);
    // The first WM_STATE value is the ICCCM state: 1 normal, 3 iconic. 0 also stands for a missing
    // property.
    return state.empty() ? 0 : static_cast<int>(state[0]);
}

bool XSession::WaitForWmState(unsigned long window, int state, int timeoutMs)
{
    const long long end = NowMs() + timeoutMs;
    while (WmState(window) != state) {
        if (NowMs() > end)
            return false;
        Sleep(20);
    }
    return true;
}

void XSession::Iconify(unsigned long window)
{
    // XIconifyWindow asks the window manager to iconify the window; WaitForWmState shows when that
    // is done.
    XIconifyWindow(m_display, window, DefaultScreen(m_display));
    XFlush(m_display);
}

bool XSession::Resize(unsigned long window, int width, int height, int timeoutMs)
{
    // Succeeds only when the geometry reports exactly the requested size before the time-out,
    // checked every 20 ms.
    XResizeWindow(m_display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(m_display);
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        int x = 0, y = 0, w = 0, h = 0;
        if (Geometry(window, x, y, w, h) && w == width && h == height)
            return true;
        Sleep(20);
    }
    return false;
}

void XSession::Activate(unsigned long window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // from a pager: the request is honoured
    e.xclient.data.l[1] = CurrentTime;
    // Sent to the root with substructure masks so the window manager receives it.
    XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(m_display);
}

void XSession::PlayTray()
{
    // Does nothing while a tray is already up.
    if (m_tray)
        return;
    const int screen = DefaultScreen(m_display);
    Window root = DefaultRootWindow(m_display);
    m_tray = XCreateSimpleWindow(m_display, root, 0, 0, 1, 1, 0, 0, 0);
    // Owning _NET_SYSTEM_TRAY_S<screen> with a 1x1 window, then announcing it with MANAGER on the
    // root, is how tray icon clients learn that a tray exists.
    const Atom selection = XInternAtom(m_display, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
    XSetSelectionOwner(m_display, selection, m_tray, CurrentTime);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = root;
    e.xclient.message_type = XInternAtom(m_display, "MANAGER", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = static_cast<long>(selection);
    e.xclient.data.l[2] = static_cast<long>(m_tray);
    XSendEvent(m_display, root, False, StructureNotifyMask, &e);
    XFlush(m_display);
}

void XSession::StopTray()
{
    if (!m_display || !m_tray)
        return;
    if (m_docked) {
        // The icon is moved back to the root before its holder is destroyed, because destroying a
        // window destroys its subwindows too.
        XUnmapWindow(m_display, m_docked);
        XReparentWindow(m_display, m_docked, DefaultRootWindow(m_display), 0, 0);
        m_docked = 0;
    }
    if (m_dockHolder) {
        XDestroyWindow(m_display, m_dockHolder);
        m_dockHolder = 0;
    }
    // Destroying the tray window ends its ownership of the tray selection.
    XDestroyWindow(m_display, m_tray);
    m_tray = 0;
    XSync(m_display, False);
}

bool XSession::WaitForDockRequest(int timeoutMs)
{
    const Atom opcode = XInternAtom(m_display, "_NET_SYSTEM_TRAY_OPCODE", False);
    const long long end = NowMs() + timeoutMs;
    while (NowMs() < end) {
        // Reads this connection's events and discards any that are not a dock request to the tray.
        // data.l[2] is the icon window, kept in m_docked for EmbedDockedIcon.
        while (XPending(m_display)) {
            XEvent e{};
            XNextEvent(m_display, &e);
            if (e.type == ClientMessage && e.xclient.window == m_tray && e.xclient.message_type == opcode &&
                e.xclient.data.l[1] == 0 /* SYSTEM_TRAY_REQUEST_DOCK */) {
                m_docked = static_cast<unsigned long>(e.xclient.data.l[2]);
                return true;
            }
        }
        Sleep(20);
    }
    return false;
}

unsigned long XSession::Root() { return m_display ? DefaultRootWindow(m_display) : 0; }

unsigned long XSession::TopWindowAt(int x, int y)
{
    if (!m_display)
        return 0;
    const Window root = DefaultRootWindow(m_display);
    Window child = 0;
    int cx = 0, cy = 0;
    if (!XTranslateCoordinates(m_display, root, root, x, y, &cx, &cy, &child))
        return 0;
    // The root's child at the point is a top-level window or its frame; 0 when there is none
    // there.
    return child;
}

std::vector<unsigned long> XSession::Popups()
{
    std::vector<unsigned long> popups;
    if (!m_display)
        return popups;
    // Popups are the viewable override-redirect children of the root, such as menus and tooltips.
    // The dock holder is excluded because it is override-redirect too.
    for (Window child : Children(m_display, DefaultRootWindow(m_display))) {
        XWindowAttributes a{};
        if (child != m_dockHolder && XGetWindowAttributes(m_display, child, &a) && a.override_redirect &&
            a.map_state == IsViewable)
            popups.push_back(child);
    }
    return popups;
}

unsigned long XSession::EmbedDockedIcon(int x, int y)
{
    // Returns 0 until WaitForDockRequest has seen an icon.
    if (!m_display || !m_docked)
        return 0;
    // Creates a 32x32 white override-redirect holder at screen point x, y on the first call and
    // only moves and raises it on later calls.
    if (!m_dockHolder) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0xFFFFFF;
        m_dockHolder = XCreateWindow(m_display, DefaultRootWindow(m_display), x, y, 32, 32, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(m_display, m_dockHolder);
    } else {
        XMoveWindow(m_display, m_dockHolder, x, y);
        XRaiseWindow(m_display, m_dockHolder);
    }
    XReparentWindow(m_display, m_docked, m_dockHolder, 0, 0);
    XResizeWindow(m_display, m_docked, 32, 32);
    XMapWindow(m_display, m_docked);
    // The embedding protocol's first message: the icon now has its tray.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = m_docked;
    e.xclient.message_type = XInternAtom(m_display, "_XEMBED", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 0; // XEMBED_EMBEDDED_NOTIFY
    // l[3] names the embedder, here the holder.
    e.xclient.data.l[3] = static_cast<long>(m_dockHolder);
    XSendEvent(m_display, m_docked, False, NoEventMask, &e);
    XFlush(m_display);
    return m_docked;
}

bool XSession::WorkArea(int& x, int& y, int& width, int& height)
{
    if (!m_display)
        return false;
    const std::vector<long> area =
        LongProperty(m_display, DefaultRootWindow(m_display), "_NET_WORKAREA", XA_CARDINAL, 4);
    // Reports the first desktop's area, the first four values, and false when the window manager
    // has not set one.
    if (area.size() < 4)
        return false;
    x = static_cast<int>(area[0]);
    y = static_cast<int>(area[1]);
    width = static_cast<int>(area[2]);
    height = static_cast<int>(area[3]);
    return true;
}

void XSession::PlayBottomPanel(int height) { PlayPanel(false, height); }

void XSession::PlayTopPanel(int height) { PlayPanel(true, height); }

void XSession::PlayPanel(bool top, int height)
{
    int sw = 0, sh = 0;
    ScreenSize(sw, sh);
    Window root = DefaultRootWindow(m_display);
    // A full-width dock window at the top or bottom edge of the screen; the destructor destroys it
    // with the others in m_panels.
    const Window panel =
        XCreateSimpleWindow(m_display, root, 0, top ? 0 : sh - height, sw, height, 0, 0, 0x808080);
    m_panels.push_back(panel);
    const Atom type = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE", False);
    Atom dock = XInternAtom(m_display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(m_display, panel, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
    // Where it asks to be, not where the window manager would put it.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = 0;
    hints.y = top ? 0 : sh - height;
    XSetWMNormalHints(m_display, panel, &hints);
    // Left, right, top, bottom, then the start and end of each strut.
    long strut[12] = {};
    // _NET_WM_STRUT_PARTIAL puts top_end_x at index 9 and bottom_end_x at index 11. For example, a
    // bottom panel 30 high on a 1280x1024 screen sets bottom 30, bottom_start_x 0 and bottom_end_x
    // 1279. _NET_WM_STRUT takes only the first four values.
    strut[top ? 2 : 3] = height;
    strut[top ? 9 : 11] = sw - 1;
    XChangeProperty(m_display, panel, XInternAtom(m_display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
    XChangeProperty(m_display, panel, XInternAtom(m_display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
    XMapWindow(m_display, panel);
    XFlush(m_display);
    // The work area follows once the window manager has taken the strut.
    const long long end = NowMs() + 5000;
    while (NowMs() < end) {
        const std::vector<long> area = LongProperty(m_display, root, "_NET_WORKAREA", XA_CARDINAL, 4);
        // For example, a top panel 30 high expects the area to start at y 30. A bottom one on a
        // 1024-high screen expects y + height to be 994. The wait gives up after 5 seconds.
        if (area.size() >= 4 && (top ? area[1] == height : area[1] + area[3] == sh - height))
            return;
        Sleep(20);
    }
}

// Clipboard owner

// A connection of its own, served on a thread of its own: the test's thread
// waits on the program meanwhile.
struct ClipboardOwner::Server {
    Display* display = nullptr;
    Window window = 0;
    std::string text;
    std::atomic<bool> stop{false};
    std::atomic<bool> lost{false};
    std::thread thread;

    // TARGETS is answered with the three offered targets. UTF8_STRING and text/plain;charset=utf-8
    // get the whole text as 8-bit data in one property. Any other target is refused.
    void Answer(const XSelectionRequestEvent& request)
    {
        const Atom targets = XInternAtom(display, "TARGETS", False);
        const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        const Atom plain = XInternAtom(display, "text/plain;charset=utf-8", False);
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // Old clients name no property: the target's name serves.
        reply.xselection.property = request.property != None ? request.property : request.target;
        if (request.target == targets) {
            Atom offered[] = {targets, utf8, plain};
            XChangeProperty(display, request.requestor, reply.xselection.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered), 3);
        } else if (request.target == utf8 || request.target == plain) {
            XChangeProperty(display, request.requestor, reply.xselection.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        } else {
            // None tells the requestor that the conversion was refused.
            reply.xselection.property = None;
        }
        XSendEvent(display, request.requestor, False, 0, &reply);
        XFlush(display);
    }

    void Serve()
    {
        // Drains pending events, then waits up to 50 ms on the connection's socket, so stop is
        // noticed within about that time.
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        while (!stop) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                // SelectionClear means another client has taken the clipboard, which Lost reports.
                if (event.type == SelectionRequest)
                    Answer(event.xselectionrequest);
                else if (event.type == SelectionClear)
                    lost = true;
            }
            poll(&connection, 1, 50);
        }
    }
};

// The server sits behind a unique_ptr, so the thread's reference stays valid for the owner's
// lifetime. If the display cannot be opened, no thread starts and the destructor returns at once.
ClipboardOwner::ClipboardOwner(const std::string& utf8) : m_server(std::make_unique<Server>())
{
    Server& server = *m_server;
    server.text = utf8;
    server.display = XOpenDisplay(nullptr);
    if (!server.display)
        return;
    server.window = XCreateSimpleWindow(server.display, DefaultRootWindow(server.display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(server.display, "CLIPBOARD", False);
    XSetSelectionOwner(server.display, clipboard, server.window, CurrentTime);
    // m_owns is true only when the server confirms this window as the owner.
    m_owns = XGetSelectionOwner(server.display, clipboard) == server.window;
    XFlush(server.display);
    server.thread = std::thread([&server] { server.Serve(); });
}

bool ClipboardOwner::Lost() const { return m_server->lost; }

ClipboardOwner::~ClipboardOwner()
{
    if (!m_server->display)
        return;
    m_server->stop = true;
    // The thread is joined before its window and connection go, because it uses them until it
    // stops.
    m_server->thread.join();
    XDestroyWindow(m_server->display, m_server->window);
    XCloseDisplay(m_server->display);
}

} // namespace tavrin::test
