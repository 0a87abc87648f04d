// The two sides of a display benchmark: processes started alike in a folder
// of their own, and their windows captured as the screen shows them.
#pragma once

#include "bench/Runner.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace tavrin::bench {

// Starts a side in the folder, in a process group of its own (the browser
// engine's helper processes go with it), pinned to the measured core.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& folder, int cpu)
{
    const std::string config = folder + "/cfg";
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::setpgid(0, 0);
    PinTo(cpu);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    if (::chdir(folder.c_str()) != 0)
        ::_exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// CPU time (user and system) of a running process, all its threads, ended
// ones included, in the scheduler's nanoseconds rather than clock ticks.
inline double ProcessCpu(pid_t pid)
{
    clockid_t clock;
    timespec t{};
    if (::clock_getcpuclockid(pid, &clock) != 0 || ::clock_gettime(clock, &t) != 0)
        return 0;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The window's pixels as the screen shows them, down to `bottom` rows when
// given; a window partly off the screen as far as it shows; empty while it
// is not shown.
inline std::vector<char> Grab(Display* display, Window window, int bottom = 0)
{
    std::vector<char> bytes;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable)
        return bytes;
    int sx = 0, sy = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &sx, &sy, &child);
    const int w = std::min(a.width, DisplayWidth(display, DefaultScreen(display)) - sx);
    int h = std::min(a.height, DisplayHeight(display, DefaultScreen(display)) - sy);
    if (bottom > 0)
        h = std::min(h, bottom);
    if (sx < 0 || sy < 0 || w <= 0 || h <= 0)
        return bytes;
    XImage* image = XGetImage(display, DefaultRootWindow(display), sx, sy, w, h, AllPlanes, ZPixmap);
    if (!image)
        return bytes;
    bytes.assign(image->data, image->data + static_cast<size_t>(image->bytes_per_line) * h);
    XDestroyImage(image);
    return bytes;
}

// Asks the window manager to focus and raise the window.
inline void Activate(Display* display, Window window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // from a pager: honoured at once
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display);
}

} // namespace tavrin::bench
