/*
 * Runs a modal popup menu on the caller's thread. Track builds a Tracker, opens the root menu as
 * the first Level window, takes mouse capture and asks the presenter to hold input, then reads
 * messages itself: mouse messages go to MouseMessage, key messages go to KeyMessage, and
 * everything else is dispatched. The loop ends on a choice, a dismissal, loss of capture or
 * activation, or WM_QUIT. Each open submenu is one more Level stacked in Tracker::levels. Every
 * change to the stack republishes screen item rectangles for GetMenuItemRect.
 */
#include "platform/win/PopupMenu.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/Capture.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/MenuKey.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Painting.h"
#include "platform/win/Presenter.h"
#include "platform/win/SystemProfile.h"
#include "platform/win/WindowGeometry.h"
#include "platform/win/WindowPos.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace tavrin::win {

namespace {

constexpr int kBorder = 3;       // raised edge and a pixel of menu colour
constexpr int kCheckColumn = 20; // room for a check mark left of the text
constexpr int kArrowColumn = 20; // room for a submenu arrow
// Separators take a fixed 9-pixel row, while ordinary rows take their height from the menu font in
// Measure.
constexpr int kSeparatorHeight = 9;
// Space between the widest label and the accelerator column; it is added to the width only when
// some item has accelerator text.
constexpr int kAcceleratorGap = 24;

// One open popup: the menu, its window, a snapshot of its items and one rectangle per item at the
// same index. hot is the highlighted index, or -1 for none. submenuOpen is true only while the
// next entry in Tracker::levels shows the submenu of this level's hot item.
struct Level {
    HMENU menu = nullptr;
    HWND hwnd = nullptr;
    std::vector<MenuItemView> items;
    std::vector<RECT> rects; // client coordinates
    int hot = -1;
    int acceleratorX = 0; // where accelerator texts start
    bool submenuOpen = false;
};

// State of one Track call, living on Track's stack. Each popup window stores its address in
// GWLP_USERDATA so PopupProc can paint. levels[0] is the root menu and back() is the deepest open
// submenu. done ends the loop, and command keeps the chosen id, which stays 0 when nothing was
// chosen.
struct Tracker {
    UINT flags = 0;
    HWND owner = nullptr;
    std::vector<Level> levels;
    HFONT font = nullptr;
    HFONT bold = nullptr;
    bool done = false;
    UINT command = 0;
    bool armed = false; // a button-up chooses only after the menu saw the mouse
    // Copied from TPMPARAMS::rcExclude; an empty rectangle means there is nothing to avoid.
    RECT exclude{0, 0, 0, 0};
};

// The tracker running on this thread, or null. Track saves and restores the outer one, so
// TPM_RECURSE nesting unwinds. EndMenu and TrackPopupMenuEx read it.
thread_local Tracker* t_active = nullptr;
// Item rectangles for GetMenuItemRect from any thread.
std::mutex g_rectsLock;
struct Shown {
    HMENU menu;
    HWND hwnd;
    std::vector<RECT> rects; // screen
};
// Holds only the levels of the most recent PublishRects call, since each call replaces the whole
// list; Track clears it when the menu ends.
std::vector<Shown> g_shown;

// TPM_NONOTIFY silences every message this file sends to the owner except the final WM_COMMAND.
bool Notify(const Tracker& t) { return !(t.flags & TPM_NONOTIFY); }
bool IsSeparator(const MenuItemView& i) { return (i.type & MFT_SEPARATOR) != 0; }
// A grey item can still be highlighted, but Choose never picks it as a command.
bool IsGrey(const MenuItemView& i) { return (i.state & (MF_GRAYED | MF_DISABLED)) != 0; }

// Label and accelerator text of an item ("text\taccelerator").
void SplitText(const std::string& text, std::string& label, std::string& accel)
{
    // Only the first tab splits: "Open\tCtrl+O" gives "Open" and "Ctrl+O". With no tab, the whole
    // text is the label and accel is empty.
    const size_t tab = text.find('\t');
    label = tab == std::string::npos ? text : text.substr(0, tab);
    accel = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// The mnemonic letter after a single "&", upper-cased; 0 for none.
int Mnemonic(const std::string& text)
{
    // Stops one short of the end because a final "&" has no letter after it. "Save &As" gives 'A'.
    // For "R&&D" the pair is skipped and 0 is returned. Lead bytes 0x81 to 0xFE skip their
    // trailing byte, so a trailing byte equal to "&" is never taken as a prefix.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x81 && c <= 0xFE) { // a double-byte character
            ++i;
            continue;
        }
        if (c == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return std::toupper(static_cast<unsigned char>(text[i + 1]));
        }
    }
    return 0;
}

// Item rectangles are offset by each popup's window origin to get screen coordinates. Holding the
// lock for the whole rebuild keeps GetMenuItemRect from seeing a half-built list.
void PublishRects(const Tracker& t)
{
    std::lock_guard<std::mutex> lock(g_rectsLock);
    g_shown.clear();
    for (const Level& l : t.levels) {
        Shown s{l.menu, l.hwnd, {}};
        RECT w;
        GetWindowRect(l.hwnd, &w);
        for (RECT r : l.rects) {
            OffsetRect(&r, w.left, w.top);
            s.rects.push_back(r);
        }
        g_shown.push_back(std::move(s));
    }
}

// Measures with the screen DC, then lays out the items top to bottom. Example: with tmHeight 13,
// rows are max(19, 18) = 19 pixels. With a widest label of 80 and a widest accelerator of 40, the
// width is 6+20+80+24+40+20 = 190 and acceleratorX is 3+20+80+24 = 127. Two items and a separator
// stack to 3+19+9+19+3 = 53 pixels high.
SIZE Measure(Tracker& t, Level& l)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, t.font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    const int itemHeight = std::max<int>(tm.tmHeight + 6, 18);
    int labelWidth = 0, accelWidth = 0;
    for (const MenuItemView& item : l.items) {
        if (IsSeparator(item))
            continue;
        std::string label, accel;
        SplitText(item.text, label, accel);
        // A default item is measured in the bold font, so its wider text still fits.
        SelectObject(dc, (item.state & MFS_DEFAULT) ? t.bold : t.font);
        RECT r{0, 0, 0, 0};
        // DT_CALCRECT with an empty rectangle returns the width in r.right. Prefixes are
        // processed, so "&File" is measured without its ampersand, matching how Paint draws it.
        DrawTextA(dc, label.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
        labelWidth = std::max<int>(labelWidth, r.right);
        if (!accel.empty()) {
            SIZE s{};
            GetTextExtentPoint32A(dc, accel.c_str(), static_cast<int>(accel.size()), &s);
            accelWidth = std::max<int>(accelWidth, s.cx);
        }
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int width = kBorder * 2 + kCheckColumn + labelWidth + (accelWidth ? kAcceleratorGap + accelWidth : 0) +
                      kArrowColumn;
    l.acceleratorX = kBorder + kCheckColumn + labelWidth + kAcceleratorGap;
    int y = kBorder;
    l.rects.clear();
    for (const MenuItemView& item : l.items) {
        const int h = IsSeparator(item) ? kSeparatorHeight : itemHeight;
        l.rects.push_back(RECT{kBorder, y, width - kBorder, y + h});
        y += h;
    }
    return SIZE{std::max(width, 60), y + kBorder};
}

// MONITOR_DEFAULTTONEAREST gives a work area even for a point that lies off every monitor.
RECT WorkAreaAt(POINT pt)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

// Keeps a popup of size s on the work area: it flips to the other side of
// the point it hangs from when it does not fit, at either edge, where it
// fits there; else it is pushed in.
POINT Place(SIZE s, int left, int top, int flipLeft, int flipTop, const RECT& work)
{
    // The fits check requires the whole span inside [low, high]. Example: work area 0..1024, width
    // 200, left 900: 1100 is past the right edge. A flipLeft of 700 fits, so left becomes 700. If
    // neither fits, left stays at 900 and the clamp below moves it to 824.
    auto fits = [](int at, int size, LONG low, LONG high) { return at >= low && at + size <= high; };
    if (!fits(left, s.cx, work.left, work.right) && fits(flipLeft, s.cx, work.left, work.right))
        left = flipLeft;
    if (!fits(top, s.cy, work.top, work.bottom) && fits(flipTop, s.cy, work.top, work.bottom))
        top = flipTop;
    // min comes before max, so a popup wider or taller than the work area keeps its left or top
    // edge on the work area.
    left = std::max<int>(std::min<int>(left, work.right - s.cx), work.left);
    top = std::max<int>(std::min<int>(top, work.bottom - s.cy), work.top);
    return POINT{left, top};
}

// Paints at once, so the new highlight is visible before WM_MENUSELECT reaches the owner.
void Redraw(const Level& l)
{
    InvalidateRect(l.hwnd, nullptr, TRUE);
    UpdateWindow(l.hwnd);
}

// With no hot item, the owner gets item 0, no flags and the menu handle. Otherwise the low word is
// the id, or the position for a submenu item, and the high word holds the flags.
void SendSelect(Tracker& t, size_t depth, bool mouse)
{
    if (!Notify(t))
        return;
    const Level& l = t.levels[depth];
    if (l.hot < 0) {
        SendMessageA(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>(l.menu));
        return;
    }
    const MenuItemView& item = l.items[static_cast<size_t>(l.hot)];
    // Only the low byte of GetMenuState is kept, because for a submenu item the high byte holds
    // its item count rather than flags.
    UINT flags = GetMenuState(l.menu, static_cast<UINT>(l.hot), MF_BYPOSITION) & 0xFF;
    flags |= MF_HILITE | (mouse ? MF_MOUSESELECT : 0) | (item.submenu ? MF_POPUP : 0);
    const UINT id = item.submenu ? static_cast<UINT>(l.hot) : item.id;
    SendMessageA(t.owner, WM_MENUSELECT, MAKEWPARAM(id, flags), reinterpret_cast<LPARAM>(l.menu));
}

// Keeps levels 0..depth and destroys the rest from the deepest up; depth must be below
// levels.size(). Track calls it with 0 to close every submenu before destroying the root.
void CloseLevelsBelow(Tracker& t, size_t depth)
{
    while (t.levels.size() > depth + 1) {
        DestroyWindow(t.levels.back().hwnd);
        t.levels.pop_back();
    }
    t.levels[depth].submenuOpen = false;
    PublishRects(t);
}

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Registers the class once per process, even when several threads track menus. The null background
// works because PopupProc skips erasing and Paint fills the whole client area.
bool RegisterPopupClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc{};
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = PopupProc;
        wc.hbrBackground = nullptr;
        wc.lpszClassName = POPUPMENU_CLASS;
        RegisterClassA(&wc);
    });
    return true;
}

// Opens the menu as a new level at (x, y) screen, or beside the parent item.
bool OpenLevel(Tracker& t, HMENU menu, int x, int y, int parentIndex)
{
    // Sent before the items are read, so changes the owner makes in its handler are shown. The
    // owner may call EndMenu there, which is why done is checked next.
    if (Notify(t))
        SendMessageA(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(parentIndex < 0 ? 0 : parentIndex, FALSE));
    if (t.done)
        return false;
    Level l;
    l.menu = menu;
    // An unreadable or empty menu opens no level. For the root, Track then skips its loop and
    // returns 0.
    if (!GetMenuItemsView(menu, l.items) || l.items.empty())
        return false;
    const SIZE s = Measure(t, l);
    POINT at;
    if (t.levels.empty()) {
        const UINT f = t.flags;
        // Example: TPM_RIGHTALIGN, x 500, width 190 gives left 310. If that does not fit, Place
        // tries 500, where the menu starts at the point.
        int left = (f & TPM_RIGHTALIGN) ? x - s.cx : (f & TPM_CENTERALIGN) ? x - s.cx / 2 : x;
        int top = (f & TPM_BOTTOMALIGN) ? y - s.cy : (f & TPM_VCENTERALIGN) ? y - s.cy / 2 : y;
        const RECT work = WorkAreaAt(POINT{x, y});
        // A right- or bottom-aligned menu flips to start at the point.
        at = Place(s, left, top, (f & TPM_RIGHTALIGN) ? x : x - s.cx, (f & TPM_BOTTOMALIGN) ? y : y - s.cy, work);
        // Beside the exclusion rectangle rather than over it.
        RECT mine{at.x, at.y, at.x + s.cx, at.y + s.cy}, overlap;
        // With TPM_VERTICAL the menu moves below the rectangle, or above it if that fits.
        // Otherwise it moves to the right, or to the left.
        if (!IsRectEmpty(&t.exclude) && IntersectRect(&overlap, &mine, &t.exclude)) {
            if (f & TPM_VERTICAL)
                at = Place(s, at.x, t.exclude.bottom, at.x, t.exclude.top - s.cy, work);
            else
                at = Place(s, t.exclude.right, at.y, t.exclude.left - s.cx, at.y, work);
        }
    } else {
        const Level& parent = t.levels.back();
        // A submenu overlaps its parent by kBorder and lines up its first row with the parent
        // item. Example: parent window right edge 400, top 100, item top 30 gives (397, 127). If
        // that does not fit, it flips to the left with its bottom level with the item's bottom.
        RECT pw, item = parent.rects[static_cast<size_t>(parentIndex)];
        GetWindowRect(parent.hwnd, &pw);
        const RECT work = WorkAreaAt(POINT{pw.right, pw.top + item.top});
        at = Place(s, pw.right - kBorder, pw.top + item.top - kBorder, pw.left - s.cx + kBorder,
                   pw.top + item.bottom + kBorder - s.cy, work);
    }
    RegisterPopupClass();
    // WS_EX_NOACTIVATE, together with MA_NOACTIVATE in PopupProc, keeps the popup from taking
    // activation; the loop in Track ends the menu when the active window changes.
    l.hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, POPUPMENU_CLASS, "", WS_POPUP,
                             at.x, at.y, s.cx, s.cy, t.owner, nullptr, nullptr, nullptr);
    if (!l.hwnd)
        return false;
    t.levels.push_back(std::move(l));
    // Only the Tracker's address is stored. A Level's address can move when levels grows, but t
    // lives until Track returns.
    SetWindowLongPtrA(t.levels.back().hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&t));
    // Shown topmost without activation, then painted at once by UpdateWindow.
    SetWindowPos(t.levels.back().hwnd, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(t.levels.back().hwnd);
    PublishRects(t);
    return true;
}

// Returns early when the index is unchanged, so repeated mouse moves neither redraw nor resend
// WM_MENUSELECT. Any real change first closes the deeper levels, so no other item's submenu stays
// open under a moved highlight.
void SetHot(Tracker& t, size_t depth, int index, bool mouse)
{
    Level& l = t.levels[depth];
    if (l.hot == index)
        return;
    if (t.levels.size() > depth + 1)
        CloseLevelsBelow(t, depth);
    l.hot = index;
    Redraw(t.levels[depth]);
    SendSelect(t, depth, mouse);
}

void OpenSubmenu(Tracker& t, size_t depth, bool selectFirst);

// Separators are ignored. A submenu item, grey or not, is highlighted and opened; the keyboard
// also selects its first item. A grey command is ignored. Any other item records its id and ends
// the loop.
void Choose(Tracker& t, size_t depth, int index, bool mouse)
{
    const MenuItemView& item = t.levels[depth].items[static_cast<size_t>(index)];
    if (IsSeparator(item))
        return;
    if (item.submenu) {
        SetHot(t, depth, index, mouse);
        if (!t.levels[depth].submenuOpen)
            OpenSubmenu(t, depth, !mouse);
        return;
    }
    if (IsGrey(item))
        return;
    t.command = item.id;
    t.done = true;
}

// Does nothing with no highlight, a command item, or a submenu that is already open.
void OpenSubmenu(Tracker& t, size_t depth, bool selectFirst)
{
    Level& l = t.levels[depth];
    if (l.hot < 0)
        return;
    HMENU sub = l.items[static_cast<size_t>(l.hot)].submenu;
    if (!sub || l.submenuOpen)
        return;
    CloseLevelsBelow(t, depth);
    if (!OpenLevel(t, sub, 0, 0, t.levels[depth].hot))
        return;
    // Indexes levels again because OpenLevel's push_back may have moved the storage that l
    // referred to.
    t.levels[depth].submenuOpen = true;
    if (selectFirst) {
        Level& child = t.levels.back();
        for (size_t i = 0; i < child.items.size(); ++i)
            if (!IsSeparator(child.items[i])) {
                SetHot(t, t.levels.size() - 1, static_cast<int>(i), false);
                break;
            }
    }
}

// The level and item under a screen point; false when over no popup.
bool HitTest(const Tracker& t, POINT pt, size_t& depth, int& index)
{
    // Searches deepest first, since a submenu overlaps its parent and should win there. The index
    // stays -1 over a border or a separator-free gap; the search still reports the level.
    for (size_t d = t.levels.size(); d-- > 0;) {
        RECT w;
        GetWindowRect(t.levels[d].hwnd, &w);
        if (!PtInRect(&w, pt))
            continue;
        depth = d;
        index = -1;
        POINT local{pt.x - w.left, pt.y - w.top};
        for (size_t i = 0; i < t.levels[d].rects.size(); ++i)
            if (PtInRect(&t.levels[d].rects[i], local))
                index = static_cast<int>(i);
        return true;
    }
    return false;
}

// Uses msg.pt in screen coordinates, because captured messages carry coordinates relative to the
// capture window, not the popup under the mouse.
void MouseMessage(Tracker& t, const MSG& msg)
{
    size_t depth = 0;
    int index = -1;
    const bool over = HitTest(t, msg.pt, depth, index);
    const UINT m = msg.message;
    // Double clicks count as presses, since a quick second click arrives as a DBLCLK message
    // rather than a BUTTONDOWN.
    const bool down = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_NCLBUTTONDOWN ||
                      m == WM_NCRBUTTONDOWN || m == WM_NCMBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
                      m == WM_RBUTTONDBLCLK;
    const bool up = m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_NCLBUTTONUP || m == WM_NCRBUTTONUP;
    const bool right = m == WM_RBUTTONUP || m == WM_NCRBUTTONUP;
    if (m == WM_MOUSEMOVE || m == WM_NCMOUSEMOVE) {
        if (!over) {
            // Off the menus: the highlight goes unless it holds a submenu open.
            Level& deepest = t.levels.back();
            if (deepest.hot >= 0 && !deepest.submenuOpen)
                SetHot(t, t.levels.size() - 1, -1, true);
            return;
        }
        if (index >= 0 && !IsSeparator(t.levels[depth].items[static_cast<size_t>(index)])) {
            t.armed = true;
            SetHot(t, depth, index, true);
            if (t.levels[depth].items[static_cast<size_t>(index)].submenu)
                OpenSubmenu(t, depth, false);
        } else if (index < 0 || IsSeparator(t.levels[depth].items[static_cast<size_t>(index)])) {
            // Over a border or separator the highlight is cleared, unless it holds a submenu open.
            if (!t.levels[depth].submenuOpen)
                SetHot(t, depth, -1, true);
        }
        return;
    }
    if (down) {
        if (!over) {
            t.done = true; // a click elsewhere dismisses the menu
            return;
        }
        t.armed = true;
        // A press only opens submenus; a command is chosen on the button-up.
        if (index >= 0 && t.levels[depth].items[static_cast<size_t>(index)].submenu)
            Choose(t, depth, index, true);
        return;
    }
    // A right button chooses only with TPM_RIGHTBUTTON. A middle button-up never chooses, because
    // it is not counted in up.
    if (up && over && index >= 0 && t.armed && (!right || (t.flags & TPM_RIGHTBUTTON)))
        Choose(t, depth, index, true);
}

// Moves the highlight to the next non-separator item and wraps around. With no highlight it starts
// at the first or last item. Example: 4 items, hot 3, down gives 0; hot 0, up gives (0-1+4)%4 = 3.
// The number of tries is bounded by n, so a menu of separators is left unchanged.
void Step(Tracker& t, int direction)
{
    const size_t depth = t.levels.size() - 1;
    Level& l = t.levels[depth];
    const int n = static_cast<int>(l.items.size());
    int i = l.hot;
    for (int tries = 0; tries < n; ++tries) {
        i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
        if (!IsSeparator(l.items[static_cast<size_t>(i)])) {
            SetHot(t, depth, i, false);
            return;
        }
    }
}

void KeyMessage(Tracker& t, const MSG& msg)
{
    // Keys always act on the deepest open level.
    const size_t depth = t.levels.size() - 1;
    Level& l = t.levels[depth];
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        // Turns a letter key into a WM_CHAR that a later turn of the loop delivers to the mnemonic
        // branch below.
        TranslateMessage(&msg);
        switch (msg.wParam) {
        case VK_ESCAPE:
            // Esc closes one level; at the root it ends the menu with no command.
            if (depth == 0)
                t.done = true;
            else
                CloseLevelsBelow(t, depth - 1);
            break;
        case VK_UP: Step(t, -1); break;
        case VK_DOWN: Step(t, 1); break;
        // On an item without a submenu, OpenSubmenu does nothing.
        case VK_RIGHT: OpenSubmenu(t, depth, true); break;
        case VK_LEFT:
            if (depth > 0)
                CloseLevelsBelow(t, depth - 1);
            break;
        case VK_RETURN:
            if (l.hot >= 0)
                Choose(t, depth, l.hot, false);
            break;
        // Alt or F10 ends the menu with no command, as Esc does at the root.
        case VK_MENU:
        case VK_F10: t.done = true; break;
        default: break;
        }
        return;
    }
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
        // Control characters such as Enter's and Esc's CR and ESC are ignored here; the WM_KEYDOWN
        // branch already handled those keys.
        if (msg.wParam < 0x20)
            return;
        const int key = std::toupper(static_cast<int>(msg.wParam & 0xFF));
        std::vector<int> matches;
        for (size_t i = 0; i < l.items.size(); ++i)
            if (!IsSeparator(l.items[i]) && Mnemonic(l.items[i].text) == key)
                matches.push_back(static_cast<int>(i));
        if (matches.empty()) {
            MessageBeep(0);
            return;
        }
        if (matches.size() == 1) {
            Choose(t, depth, matches[0], false);
            return;
        }
        // Several items share the letter: the highlight moves through them.
        auto next = std::upper_bound(matches.begin(), matches.end(), l.hot);
        SetHot(t, depth, next == matches.end() ? matches[0] : *next, false);
    }
}

// Draws in the check column, centred on the row. The pen and brush are created and deleted on each
// call.
void DrawCheck(HDC dc, const RECT& r, COLORREF colour, bool radio)
{
    const int cx = r.left + kCheckColumn / 2 + 1, cy = (r.top + r.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (radio) {
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 3);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    } else {
        for (int k = 0; k < 3; ++k) { // a tick three pixels thick
            MoveToEx(dc, cx - 3, cy - 1 + k, nullptr);
            LineTo(dc, cx - 1, cy + 1 + k);
            LineTo(dc, cx + 4, cy - 4 + k);
        }
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void DrawArrow(HDC dc, const RECT& r, COLORREF colour)
{
    // Draws a filled right-pointing triangle 4 pixels wide in the arrow column.
    const int x = r.right - kArrowColumn / 2 - 2, cy = (r.top + r.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    POINT tri[3] = {{x, cy - 4}, {x + 4, cy}, {x, cy + 4}};
    Polygon(dc, tri, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Fills the whole client area, then draws the raised frame. Each non-separator row is drawn with
// its highlight, label, accelerator, check and arrow.
void Paint(const Tracker& t, const Level& l, HDC dc)
{
    RECT client;
    GetClientRect(l.hwnd, &client);
    HBRUSH face = GetSysColorBrush(COLOR_MENU);
    FillRect(dc, &client, face);
    DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < l.items.size(); ++i) {
        const MenuItemView& item = l.items[i];
        const RECT& r = l.rects[i];
        if (IsSeparator(item)) {
            RECT line{r.left + 1, (r.top + r.bottom) / 2 - 1, r.right - 1, (r.top + r.bottom) / 2 + 1};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        const bool hot = static_cast<int>(i) == l.hot;
        const bool grey = IsGrey(item);
        if (hot)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        const COLORREF text = grey ? GetSysColor(COLOR_GRAYTEXT)
                                   : GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        std::string label, accel;
        SplitText(item.text, label, accel);
        HGDIOBJ old = SelectObject(dc, (item.state & MFS_DEFAULT) ? t.bold : t.font);
        RECT tr{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
        // Every accelerator starts at the level's shared acceleratorX, so they line up in one
        // column.
        RECT ar{l.acceleratorX, r.top, r.right - kArrowColumn, r.bottom};
        if (grey && !hot) { // the classic embossed grey: a light copy one pixel down and right
            SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
            RECT s = tr, sa = ar;
            OffsetRect(&s, 1, 1);
            OffsetRect(&sa, 1, 1);
            DrawTextA(dc, label.c_str(), -1, &s, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            if (!accel.empty())
                DrawTextA(dc, accel.c_str(), -1, &sa, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        }
        SetTextColor(dc, text);
        DrawTextA(dc, label.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        if (!accel.empty())
            DrawTextA(dc, accel.c_str(), -1, &ar, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        SelectObject(dc, old);
        // The check and arrow use the text colour, so they follow the highlight and grey states.
        if (item.state & MFS_CHECKED)
            DrawCheck(dc, r, text, (item.type & MFT_RADIOCHECK) != 0);
        if (item.submenu)
            DrawArrow(dc, r, text);
    }
}

// t is null until OpenLevel sets GWLP_USERDATA after CreateWindowExA returns, so a paint before
// that only validates the window.
LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* t = reinterpret_cast<Tracker*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        // Returning nonzero skips erasing; Paint covers every pixel, so erasing first would only
        // flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (t)
            for (const Level& l : t->levels)
                if (l.hwnd == hwnd)
                    Paint(*t, l, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

bool IsMouse(UINT m)
{
    // Includes the non-client range, because a press on another window's frame must also close the
    // menu.
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}
bool IsKey(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }

UINT Track(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude)
{
    Tracker t;
    t.flags = flags;
    t.owner = owner;
    if (exclude)
        t.exclude = *exclude;
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // The fonts are created for each Track and deleted at its end; every level of this menu shares
    // them.
    t.font = CreateFontIndirectA(&metrics.lfMenuFont);
    LOGFONTA boldFont = metrics.lfMenuFont;
    boldFont.lfWeight = FW_BOLD;
    t.bold = CreateFontIndirectA(&boldFont);

    Tracker* outer = t_active;
    t_active = &t;
    if (Notify(t))
        SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
    bool quit = false;
    WPARAM quitCode = 0;
    // If the root does not open, the loop is skipped and 0 is returned.
    if (OpenLevel(t, menu, x, y, -1)) {
        HWND oldCapture = GetCapture();
        const HWND held = t.levels[0].hwnd;
        // With capture on the root popup, every mouse message of this thread comes back through
        // this loop.
        SetCapture(held);
        tavrin::display::GetPresenter().HoldInput(held, true);
        // The program losing the activation ends the menu, as a click on
        // another program's window does.
        const HWND active = GetActiveWindow();
        MSG msg;
        while (!t.done) {
            if (!IsWindow(owner) || !IsWindow(t.levels[0].hwnd))
                break;
            if (GetCapture() != t.levels[0].hwnd)
                break; // another window took the mouse: the menu gives way
            if (active && GetActiveWindow() != active)
                break;
            // GetMessageA returns 0 on WM_QUIT. Its code is kept and reposted after cleanup, so
            // the caller's own loop also ends.
            if (!GetMessageA(&msg, nullptr, 0, 0)) {
                quit = true;
                quitCode = msg.wParam;
                break;
            }
            // Mouse and key messages are consumed by the menu and never dispatched. Others, such
            // as paints and timers, are dispatched so the program keeps running.
            if (IsMouse(msg.message))
                MouseMessage(t, msg);
            else if (IsKey(msg.message))
                KeyMessage(t, msg);
            else
                DispatchMessageA(&msg);
        }
        tavrin::display::GetPresenter().HoldInput(held, false);
        // Capture is released only if the menu still holds it, so a window that took it keeps it.
        if (GetCapture() == t.levels[0].hwnd)
            ReleaseCapture();
        (void)oldCapture;
    }
    if (!t.levels.empty()) {
        CloseLevelsBelow(t, 0);
        DestroyWindow(t.levels[0].hwnd);
        t.levels.clear();
    }
    {
        std::lock_guard<std::mutex> lock(g_rectsLock);
        g_shown.clear();
    }
    if (Notify(t) && IsWindow(owner)) {
        // Item 0xFFFF with a null menu tells the owner the menu has closed.
        SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
    }
    DeleteObject(t.font);
    DeleteObject(t.bold);
    t_active = outer;
    if (quit)
        PostQuitMessage(static_cast<int>(quitCode));
    return t.command;
}

} // namespace

} // namespace tavrin::win

using namespace tavrin::win;

// The owner must belong to the calling thread because the loop runs here. With TPM_RETURNCMD the
// chosen id, or 0, is the result. Otherwise WM_COMMAND is posted after the menu has closed, and
// TRUE is returned even when nothing was chosen.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params)
{
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!IsWindow(owner) || GetWindowThreadProcessId(owner, nullptr) != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (t_active && !(flags & TPM_RECURSE)) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    const UINT command = Track(menu, flags, x, y, owner, params ? &params->rcExclude : nullptr);
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(command);
    if (command && IsWindow(owner))
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return TRUE;
}

// The reserved argument and the rectangle are not passed on.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// Ends only the innermost menu tracking on the calling thread, since t_active is per thread.
BOOL EndMenu()
{
    if (!t_active)
        return FALSE;
    t_active->done = true;
    // GetMessageA could otherwise block, so the loop would not see done until the next input.
    PostMessageA(nullptr, WM_NULL, 0, 0); // wakes the loop
    return TRUE;
}

// The window is ignored and item is a position. The first shown level of that menu answers in
// screen coordinates; FALSE when the menu is not shown or the position is past its end.
BOOL GetMenuItemRect(HWND, HMENU menu, UINT item, LPRECT rect)
{
    if (!rect)
        return FALSE;
    std::lock_guard<std::mutex> lock(g_rectsLock);
    for (const Shown& s : g_shown)
        if (s.menu == menu && item < s.rects.size()) {
            *rect = s.rects[item];
            return TRUE;
        }
    return FALSE;
}
