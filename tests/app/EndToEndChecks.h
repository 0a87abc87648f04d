// Checks and input shared by the end-to-end display tests of the program:
// texts found in screenshots in the program's own fonts, the buttons of a
// desktop message box, and typed keys.
#pragma once

#include "platform/base/CodePage.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/SystemProfile.h"
#include "tests/support/ProgramHarness.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavrin::test {

// Whether a label shows in the shot in the tree's font, plain or bold, in
// one of the ways the tree paints an item.
inline bool ShowsLabel(const std::vector<unsigned>& shot, int w, int h, const char* text, bool bold, int* x = nullptr,
                       int* y = nullptr)
{
    LOGFONT lf{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    HFONT font = ::CreateFontIndirectA(&lf);
    const std::pair<int, int> looks[] = {{COLOR_WINDOWTEXT, COLOR_WINDOW},
                                         {COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT},
                                         {COLOR_WINDOWTEXT, COLOR_BTNFACE}};
    bool found = false;
    for (const auto& [text_, back] : looks)
        found = found || FindText(shot, w, h, text, font, ::GetSysColor(text_), ::GetSysColor(back), x, y);
    ::DeleteObject(font);
    return found;
}

// A text in the dialogs' font (宋体, 9 points) in one of the ways a control
// paints it.
inline bool ShowsDialogText(const std::vector<unsigned>& shot, int w, int h, const char* text)
{
    LOGFONT lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = 134;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "宋体");
    HFONT font = ::CreateFontIndirectA(&lf);
    const std::pair<int, int> looks[] = {{COLOR_WINDOWTEXT, COLOR_WINDOW},
                                         {COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT},
                                         {COLOR_BTNTEXT, COLOR_BTNFACE}};
    bool found = false;
    for (const auto& [text_, back] : looks)
        found = found || FindText(shot, w, h, text, font, ::GetSysColor(text_), ::GetSysColor(back));
    ::DeleteObject(font);
    return found;
}

// The caption bar's text: the program's bold face at 18 pixels,
// window-coloured on the shadow colour.
inline bool ShowsCaptionText(const std::vector<unsigned>& shot, int w, int h, const char* text, int* x = nullptr,
                             int* y = nullptr)
{
    LOGFONT lf{};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfHeight = 18;
    lf.lfWidth = 0;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = 134;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "宋体");
    HFONT font = ::CreateFontIndirectA(&lf);
    const bool found = !shot.empty() && FindText(shot, w, h, text, font, ::GetSysColor(COLOR_WINDOW),
                                                 ::GetSysColor(COLOR_BTNSHADOW), x, y);
    ::DeleteObject(font);
    return found;
}

// The two buttons of a desktop message box lie side by side along its bottom.
inline void ClickBoxButton(XSession& x, unsigned long box, bool first)
{
    int bx = 0, by = 0, bw = 0, bh = 0;
    x.Geometry(box, bx, by, bw, bh);
    x.Click(box, first ? bw / 4 : bw * 3 / 4, bh - 15);
}

// Closes the frame through the window manager, again until the program has
// ended: a close sent while the window is being mapped again can be lost,
// and an update still running asks "警告" first. With confirm the question
// is answered OK; without, Cancel, so the update finishes before the close.
inline int CloseAnsweringUpdate(XSession& x, ProgramRun& run, unsigned long window, bool confirm)
{
    for (int attempt = 0; attempt < 40 && run.Running(); ++attempt) {
        x.Close(window);
        if (run.EndsWithin(1000))
            break;
        if (unsigned long warning = x.WaitForWindow(tavrin::GbkToUtf8("警告"), run.Pid(), 2000)) {
            ClickBoxButton(x, warning, confirm);
            run.EndsWithin(300); // the box goes before the next close
        }
    }
    return run.Wait();
}

// Types letters, digits, dots and slashes as key presses.
inline void TypeKeys(XSession& x, const std::string& text)
{
    for (char c : text) {
        const std::string key = c == '.' ? "period" : c == '/' ? "slash" : std::string(1, c);
        x.Key(key.c_str());
    }
}

// Waits until the splash over the frame's middle is gone (its timer or a click).
inline bool WaitForSplashGone(XSession& x, unsigned long window)
{
    // Generous: a loaded machine paints late.
    for (int i = 0; i < 600; ++i) {
        int cw = 0, ch = 0;
        const std::vector<unsigned> shot = x.Capture(window, cw, ch);
        if (!shot.empty() && shot[static_cast<size_t>(ch / 2 - 110) * cw + cw / 2 - 190] == 0xFFFFFF)
            return true;
        usleep(50000);
    }
    return false;
}

// A stored message.xml of count unread messages "主题01".."主题<count>",
// newest first as the store keeps them (custo_ids count down); top goes
// before the items (the pinned ones' <id> elements).
inline std::string MessagesXml(int count, const std::string& top = "")
{
    std::string xml = "<message>\n" + top;
    for (int i = count; i >= 1; --i) {
        char item[512];
        std::snprintf(item, sizeof item,
                      "\t<item custo_id=\"%d\" id=\"%d\" read=\"0\">\n\t\t<title>主题%02d</title>\n"
                      "\t\t<time>2005-06-%02d 10:00</time>\n\t\t<user>张三</user>\n\t\t<content>内容%d</content>\n"
                      "\t</item>\n",
                      i, 1000 + i, i, 1 + i % 28, i);
        xml += item;
    }
    return xml + "</message>\n";
}

inline std::string FortyMessagesXml(const std::string& top = "") { return MessagesXml(40, top); }

// Whether a part of the window looks as it did in an earlier shot.
inline bool SameArea(const std::vector<unsigned>& a, const std::vector<unsigned>& b, int w, int x0, int y0, int x1,
                     int y1)
{
    if (a.size() != b.size() || static_cast<int>(a.size()) < w * y1)
        return false;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (a[static_cast<size_t>(y) * w + x] != b[static_cast<size_t>(y) * w + x])
                return false;
    return true;
}

// Polls a condition for a generous while (a loaded machine is slow); each
// check may take a while itself, so the limit is in seconds.
inline bool Eventually(const std::function<bool()>& done, int seconds = 30)
{
    const std::time_t deadline = std::time(nullptr) + seconds;
    while (std::time(nullptr) < deadline) {
        if (done())
            return true;
        usleep(50000);
    }
    return done();
}

// The status bar at the window's foot shows one of the texts, within ten seconds.
inline bool StatusBarShows(XSession& x, unsigned long window, std::initializer_list<const char*> texts)
{
    return Eventually(
        [&] {
            int w = 0, h = 0;
            const std::vector<unsigned> shot = x.Capture(window, w, h);
            for (const char* text : texts) {
                int tx = 0, ty = 0;
                if (!shot.empty() &&
                    FindText(shot, w, h, text, ::GetStockObject(DEFAULT_GUI_FONT), ::GetSysColor(COLOR_BTNTEXT),
                             ::GetSysColor(COLOR_BTNFACE), &tx, &ty) &&
                    ty > h - 30)
                    return true;
            }
            return false;
        },
        10);
}

// What is wrong with a dialog or message box as the window manager treats
// it; empty when it is typed as a dialog, transient for its owner, offers
// neither maximise nor, unless it sizes, resizing, and asks in its Motif
// hints for no minimising. (A window manager that reads no such hint may
// still offer to minimise it: it then minimises the owner with it.)
inline std::string DialogTreatment(XSession& x, unsigned long dialog, unsigned long owner, bool sizes = false)
{
    XSession::Treatment t;
    Eventually([&] { return (t = x.Treated(dialog)).managed; }, 10);
    std::string wrong;
    if (!t.managed)
        wrong += " not managed;";
    if (!t.dialog)
        wrong += " not typed as a dialog;";
    if (t.transientFor != owner)
        wrong += " transient for " + std::to_string(t.transientFor) + ", not " + std::to_string(owner) + ";";
    if (t.maximize)
        wrong += " can be maximised;";
    if (t.resize != sizes)
        wrong += sizes ? " cannot be resized;" : " can be resized;";
    if (!t.motifFunctions || !t.motifDecorations)
        wrong += " no Motif functions and decorations;";
    if (t.motifMinimize)
        wrong += " asks to be minimisable;";
    return wrong;
}

// Distinct pictures of a window (a docked icon) over a few seconds.
inline size_t DistinctPictures(XSession& x, unsigned long window)
{
    std::set<std::vector<unsigned>> seen;
    for (int i = 0; i < 16; ++i) {
        int w = 0, h = 0;
        const std::vector<unsigned> shot = x.Capture(window, w, h);
        if (!shot.empty())
            seen.insert(shot);
        usleep(200000);
    }
    return seen.size();
}

// The part of a shot from x0, y0 up to x1, y1 (outside).
inline std::vector<unsigned> Crop(const std::vector<unsigned>& shot, int w, int x0, int y0, int x1, int y1)
{
    std::vector<unsigned> part;
    for (int y = y0; y < y1; ++y)
        part.insert(part.end(), shot.begin() + static_cast<std::ptrdiff_t>(y) * w + x0,
                    shot.begin() + static_cast<std::ptrdiff_t>(y) * w + x1);
    return part;
}

// Pixels of a box of the shot whose red, green and blue match.
inline int CountPixels(const std::vector<unsigned>& shot, int cw, int x0, int y0, int x1, int y1,
                const std::function<bool(int, int, int)>& match)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned c = shot[static_cast<size_t>(y) * cw + x];
            n += match((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
        }
    return n;
}

// The standard toolbar's refresh button (every update of the selected class)
// and its stop button, in the frame on the test's 1280x1024 screen.
constexpr int kRefreshX = 91, kStopX = 132, kButtonY = 41;
// Its 写留言 button, which shows or hides the compose pane.
constexpr int kComposeX = 212;

// The stop button's icon is red while it is enabled, grey otherwise.
inline bool StopEnabled(const std::vector<unsigned>& shot, int cw, int ch)
{
    if (ch < kButtonY + 14)
        return false;
    return CountPixels(shot, cw, kStopX - 14, kButtonY - 13, kStopX + 14, kButtonY + 13,
                       [](int r, int g, int b) { return r > 170 && g < 100 && b < 100; }) > 20;
}

// The rows of the message list on the test's 1280x1024 screen.
constexpr int kRowsLeft = 350, kRowsRight = 860, kRowsTop = 155, kRowsBottom = 420;

// Text in the message list's rows (an empty list shows only its grid).
inline int ListInk(const std::vector<unsigned>& shot, int cw, int ch)
{
    if (ch < kRowsBottom)
        return 0;
    return CountPixels(shot, cw, kRowsLeft, kRowsTop, kRowsRight, kRowsBottom,
                       [](int r, int g, int b) { return r < 90 && g < 90 && b < 90; });
}

} // namespace tavrin::test
