/*
 * Holds one process-wide Profile, guarded by its mutex, from which the Win32 queries for metrics,
 * system colours, system parameters, version and monitors are answered; the tavrin::win setters
 * change it for tests and presenters. The monitor list is never empty: Reset and SetScreenSize
 * install one monitor and SetMonitors ignores an empty list, so front() is always the primary
 * monitor. Metrics derived from the screen, the work area or the monitor set are recomputed on
 * every query unless SetSystemMetric pinned them. Functions that call a helper which takes the
 * lock itself do so without holding it, because the mutex is not recursive.
 */
#include "platform/win/SystemProfile.h"

#include "platform/gdi/GdiSystemColors.h"
#include "platform/win/WindowGeometry.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace tavrin::win {

namespace {

// The count covers every SM_ index up to SM_CMETRICS. SM_REMOTESESSION (0x1000) lies outside it,
// so it reads as 0 and cannot be set.
constexpr int kMetricCount = 100;
constexpr int kColorCount = tavrin::kClassicSysColorCount;
// The default work area is the screen minus this strip at the bottom: a 1280 by 1024 screen gets a
// work area that ends at 994.
constexpr int kTaskbarHeight = 30;

// The fonts of a Chinese system: SimSun 9 points.
LOGFONTA SystemFont(LONG weight)
{
    LOGFONTA lf{};
    // A negative height asks GDI for the character height rather than the cell height.
    lf.lfHeight = -12;
    lf.lfWeight = weight;
    lf.lfCharSet = GB2312_CHARSET;
    std::strcpy(lf.lfFaceName, "\xcb\xce\xcc\xe5");
    return lf;
}

struct Profile {
    std::mutex lock;
    LOGFONTA captionFont;
    LOGFONTA smallCaptionFont;
    LOGFONTA menuFont;
    LOGFONTA statusFont;
    LOGFONTA messageFont;
    LOGFONTA iconTitleFont;
    int metrics[kMetricCount];
    // This marks metrics pinned by SetSystemMetric. Only derived metrics consult it; every other
    // index is simply read from metrics.
    bool metricSet[kMetricCount];
    COLORREF colors[kColorCount];
    std::vector<MonitorProfile> monitors;
    std::map<UINT, UINT> parameters;
    VersionProfile version;
    VisualStyleProfile visualStyle;
    UINT doubleClickTime = 500;

    Profile() { Reset(); }

    // Reset also clears every pin, so derived metrics follow the monitors again. It runs inside
    // the constructor and, through ResetSystemProfile, under the lock.
    void Reset()
    {
        std::fill(std::begin(metrics), std::end(metrics), 0);
        std::fill(std::begin(metricSet), std::end(metricSet), false);
        for (int i = 0; i < kColorCount; ++i)
            colors[i] = tavrin::ClassicSysColor(i);
        const std::pair<int, int> base[] = {
            {SM_CXVSCROLL, 16},     {SM_CYHSCROLL, 16},    {SM_CYCAPTION, 19},     {SM_CXBORDER, 1},
            {SM_CYBORDER, 1},       {SM_CXDLGFRAME, 3},    {SM_CYDLGFRAME, 3},     {SM_CYVTHUMB, 16},
            {SM_CXHTHUMB, 16},      {SM_CXICON, 32},       {SM_CYICON, 32},        {SM_CXCURSOR, 32},
            {SM_CYCURSOR, 32},      {SM_CYMENU, 19},       {SM_MOUSEPRESENT, 1},   {SM_CYVSCROLL, 16},
            {SM_CXHSCROLL, 16},     {SM_CXMIN, 112},       {SM_CYMIN, 27},         {SM_CXSIZE, 18},
            {SM_CYSIZE, 18},        {SM_CXFRAME, 4},       {SM_CYFRAME, 4},        {SM_CXMINTRACK, 112},
            {SM_CYMINTRACK, 27},    {SM_CXDOUBLECLK, 4},   {SM_CYDOUBLECLK, 4},    {SM_CXICONSPACING, 75},
            {SM_CYICONSPACING, 75}, {SM_DBCSENABLED, 1},   {SM_CMOUSEBUTTONS, 3},  {SM_CXEDGE, 2},
            {SM_CYEDGE, 2},         {SM_CXMINSPACING, 160}, {SM_CYMINSPACING, 24}, {SM_CXSMICON, 16},
            {SM_CYSMICON, 16},      {SM_CYSMCAPTION, 16},  {SM_CXSMSIZE, 15},      {SM_CYSMSIZE, 15},
            {SM_CXMENUSIZE, 18},    {SM_CYMENUSIZE, 18},   {SM_ARRANGE, 8},        {SM_CXMINIMIZED, 160},
            {SM_CYMINIMIZED, 24},   {SM_NETWORK, 3},       {SM_CXDRAG, 4},         {SM_CYDRAG, 4},
            {SM_CXMENUCHECK, 13},   {SM_CYMENUCHECK, 13},  {SM_MOUSEWHEELPRESENT, 1}, {SM_SAMEDISPLAYFORMAT, 1},
            {SM_IMMENABLED, 1},     {SM_CXFOCUSBORDER, 1}, {SM_CYFOCUSBORDER, 1},
        };
        for (auto [index, value] : base)
            metrics[index] = value;
        // One primary monitor, with the taskbar strip taken off the bottom of its work area.
        monitors = {MonitorProfile{{0, 0, 1280, 1024}, {0, 0, 1280, 1024 - kTaskbarHeight}}};
        visualStyle = VisualStyleProfile{};
        parameters = {
            {SPI_GETBEEP, TRUE},
            {SPI_GETBORDER, 1},
            {SPI_GETKEYBOARDSPEED, 31},
            {SPI_GETKEYBOARDDELAY, 1},
            {SPI_ICONHORIZONTALSPACING, 75},
            {SPI_ICONVERTICALSPACING, 75},
            {SPI_GETICONTITLEWRAP, TRUE},
            {SPI_GETMENUDROPALIGNMENT, FALSE},
            {SPI_GETDRAGFULLWINDOWS, TRUE},
            {SPI_GETSCREENREADER, FALSE},
            {SPI_GETANIMATION, TRUE},
            {SPI_GETFONTSMOOTHING, TRUE},
            {SPI_GETMOUSEHOVERWIDTH, 4},
            {SPI_GETMOUSEHOVERHEIGHT, 4},
            {SPI_GETMOUSEHOVERTIME, 400},
            {SPI_GETWHEELSCROLLLINES, 3},
            {SPI_GETMENUSHOWDELAY, 400},
            {SPI_GETSHOWIMEUI, TRUE},
            {SPI_GETACTIVEWINDOWTRACKING, FALSE},
            {SPI_GETMENUANIMATION, TRUE},
            {SPI_GETCOMBOBOXANIMATION, TRUE},
            {SPI_GETLISTBOXSMOOTHSCROLLING, TRUE},
            {SPI_GETGRADIENTCAPTIONS, TRUE},
            {SPI_GETKEYBOARDCUES, FALSE},
            {SPI_GETHOTTRACKING, TRUE},
            {SPI_GETMENUFADE, FALSE},
            {SPI_GETSELECTIONFADE, TRUE},
            {SPI_GETTOOLTIPANIMATION, TRUE},
            {SPI_GETTOOLTIPFADE, TRUE},
            {SPI_GETCURSORSHADOW, TRUE},
            {SPI_GETFLATMENU, FALSE},
            {SPI_GETDROPSHADOW, TRUE},
            {SPI_GETUIEFFECTS, TRUE},
            {SPI_GETFOREGROUNDLOCKTIMEOUT, 200000},
            {SPI_GETCARETWIDTH, 1},
            {SPI_GETSCREENSAVETIMEOUT, 600},
            {SPI_GETSCREENSAVEACTIVE, FALSE},
        };
        version = VersionProfile();
        doubleClickTime = 500;
        captionFont = smallCaptionFont = SystemFont(FW_BOLD);
        menuFont = statusFont = messageFont = iconTitleFont = SystemFont(FW_NORMAL);
    }

    // The bounding box of all monitors, starting from the primary. For example, monitors spanning
    // 0 to 1280 and 1280 to 2304 across give a virtual screen from 0 to 2304.
    RECT VirtualScreen() const
    {
        RECT r = monitors.front().rect;
        for (const auto& m : monitors) {
            r.left = std::min(r.left, m.rect.left);
            r.top = std::min(r.top, m.rect.top);
            r.right = std::max(r.right, m.rect.right);
            r.bottom = std::max(r.bottom, m.rect.bottom);
        }
        return r;
    }

    // Caller holds the lock.
    int Metric(int index) const
    {
        if (index < 0 || index >= kMetricCount)
            return 0;
        // A pinned value wins over every derivation below.
        if (metricSet[index])
            return metrics[index];
        const RECT& screen = monitors.front().rect;
        const RECT& work = monitors.front().work;
        const RECT virt = VirtualScreen();
        switch (index) {
        case SM_CXSCREEN: return screen.right - screen.left;
        case SM_CYSCREEN: return screen.bottom - screen.top;
        case SM_CXFULLSCREEN: return work.right - work.left;
        // With the defaults this is 994 - 19 = 975.
        case SM_CYFULLSCREEN: return work.bottom - work.top - metrics[SM_CYCAPTION];
        // The maximized size is the work area plus a sizing frame on each side: 1280 + 2 * 4 =
        // 1288 with the defaults.
        case SM_CXMAXIMIZED: return work.right - work.left + 2 * metrics[SM_CXFRAME];
        case SM_CYMAXIMIZED: return work.bottom - work.top + 2 * metrics[SM_CYFRAME];
        // The virtual screen plus two frames and four more pixels: 1280 + 8 + 4 = 1292 for the
        // default single monitor.
        case SM_CXMAXTRACK: return virt.right - virt.left + 2 * metrics[SM_CXFRAME] + 4;
        case SM_CYMAXTRACK: return virt.bottom - virt.top + 2 * metrics[SM_CYFRAME] + 4;
        case SM_XVIRTUALSCREEN: return virt.left;
        case SM_YVIRTUALSCREEN: return virt.top;
        case SM_CXVIRTUALSCREEN: return virt.right - virt.left;
        case SM_CYVIRTUALSCREEN: return virt.bottom - virt.top;
        case SM_CMONITORS: return static_cast<int>(monitors.size());
        default: return metrics[index];
        }
    }
};

Profile& Get()
{
    // The profile is never deleted, so queries made during static destruction still find it.
    static Profile* profile = new Profile;
    return *profile;
}

COLORREF ProfileColor(int index)
{
    return GetSysColor(index);
}

// The drawing layer's own uses of system colours follow the profile.
const bool g_colorSourceInstalled = (tavrin::SetGdiSysColorSource(&ProfileColor), true);

void Broadcast(UINT message, WPARAM wParam, LPARAM lParam)
{
    SendMessageA(HWND_BROADCAST, message, wParam, lParam);
}

LONG Area(const RECT& r)
{
    // A negative span counts as zero, so the intersection of two disjoint rectangles has area 0.
    return std::max<LONG>(0, r.right - r.left) * std::max<LONG>(0, r.bottom - r.top);
}

LONG DistanceSquared(const RECT& r, POINT pt)
{
    // Right and bottom are exclusive: a point at x == right is 1 away. A point inside the
    // rectangle gives 0 on both axes.
    LONG dx = pt.x < r.left ? r.left - pt.x : pt.x >= r.right ? pt.x - r.right + 1 : 0;
    LONG dy = pt.y < r.top ? r.top - pt.y : pt.y >= r.bottom ? pt.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

HMONITOR MonitorHandle(size_t index)
{
    // Monitor handles are just the index offset by 0x10000, so index 1 becomes 0x10001; they are
    // never dereferenced.
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x10000 + index));
}

bool MonitorIndex(HMONITOR monitor, size_t count, size_t* index)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(monitor);
    // The unsigned subtraction also rejects handles from an index at or beyond the current monitor
    // count, for example after the list shrank.
    if (value < 0x10000 || value - 0x10000 >= count)
        return false;
    *index = value - 0x10000;
    return true;
}

} // namespace

void SetMonitors(const std::vector<MonitorProfile>& monitors)
{
    if (monitors.empty())
        return;
    std::lock_guard<std::mutex> lock(Get().lock);
    Get().monitors = monitors;
}

std::vector<MonitorProfile> GetMonitors()
{
    std::lock_guard<std::mutex> lock(Get().lock);
    return Get().monitors;
}

void SetScreenSize(int width, int height)
{
    std::lock_guard<std::mutex> lock(Get().lock);
    // This replaces the whole list with one monitor at the origin. For small heights the work area
    // is clamped to zero height.
    Get().monitors = {MonitorProfile{{0, 0, width, height}, {0, 0, width, std::max(0, height - kTaskbarHeight)}}};
}

void SetWorkArea(const RECT& work)
{
    std::lock_guard<std::mutex> lock(Get().lock);
    // Only the primary monitor's work area changes.
    Get().monitors.front().work = work;
}

void SetSystemColor(int index, COLORREF color)
{
    if (index < 0 || index >= kColorCount)
        return;
    std::lock_guard<std::mutex> lock(Get().lock);
    Get().colors[index] = color;
}

void SetSystemParameter(UINT getAction, UINT value)
{
    std::lock_guard<std::mutex> lock(Get().lock);
    // Entries are keyed by the get action, and this adds a key the defaults do not have.
    // GetSystemParameter reads an absent key as 0.
    Get().parameters[getAction] = value;
}

UINT GetSystemParameter(UINT getAction)
{
    std::lock_guard<std::mutex> lock(Get().lock);
    auto it = Get().parameters.find(getAction);
    return it == Get().parameters.end() ? 0 : it->second;
}

void SetVersion(const VersionProfile& version)
{
    std::lock_guard<std::mutex> lock(Get().lock);
    Get().version = version;
}

void SetNonClientMetrics(const NONCLIENTMETRICSA& m)
{
    Profile& p = Get();
    std::lock_guard<std::mutex> lock(p.lock);
    p.captionFont = m.lfCaptionFont;
    p.smallCaptionFont = m.lfSmCaptionFont;
    p.menuFont = m.lfMenuFont;
    p.statusFont = m.lfStatusFont;
    p.messageFont = m.lfMessageFont;
    // Both scroll metrics take iScrollWidth.
    p.metrics[SM_CXVSCROLL] = p.metrics[SM_CYHSCROLL] = m.iScrollWidth;
    // The caption and menu heights are stored one pixel higher than the record gives them, and
    // SPI_GETNONCLIENTMETRICS subtracts the pixel again, so an iCaptionHeight of 18 becomes
    // SM_CYCAPTION 19 and reads back as 18.
    p.metrics[SM_CYCAPTION] = m.iCaptionHeight + 1;
    p.metrics[SM_CXSIZE] = m.iCaptionWidth;
    p.metrics[SM_CYSIZE] = m.iCaptionHeight;
    p.metrics[SM_CYSMCAPTION] = m.iSmCaptionHeight + 1;
    p.metrics[SM_CXSMSIZE] = m.iSmCaptionWidth;
    p.metrics[SM_CYSMSIZE] = m.iSmCaptionHeight;
    p.metrics[SM_CYMENU] = m.iMenuHeight + 1;
    p.metrics[SM_CXMENUSIZE] = m.iMenuWidth;
    p.metrics[SM_CYMENUSIZE] = m.iMenuHeight;
}

void SetIconTitleFont(const LOGFONTA& font)
{
    std::lock_guard<std::mutex> lock(Get().lock);
    Get().iconTitleFont = font;
}

void SetVisualStyle(const VisualStyleProfile& style)
{
    std::lock_guard<std::mutex> lock(Get().lock);
    Get().visualStyle = style;
}

VisualStyleProfile GetVisualStyle()
{
    std::lock_guard<std::mutex> lock(Get().lock);
    return Get().visualStyle;
}

VisualStyleProfile BlueVisualStyle()
{
    return {"C:\\WINDOWS\\Resources\\Themes\\Luna\\Luna.msstyles", "NormalColor"};
}

void ResetSystemProfile()
{
    std::lock_guard<std::mutex> lock(Get().lock);
    Get().Reset();
}

void SetSystemMetric(int index, int value)
{
    if (index < 0 || index >= kMetricCount)
        return;
    Profile& p = Get();
    std::lock_guard<std::mutex> lock(p.lock);
    // Screen size does not pin a metric. Instead it moves the primary's right or bottom edge and
    // keeps its origin and its taskbar inset.
    if (index == SM_CXSCREEN || index == SM_CYSCREEN) {
        MonitorProfile& m = p.monitors.front();
        LONG& edge = index == SM_CXSCREEN ? m.rect.right : m.rect.bottom;
        LONG& workEdge = index == SM_CXSCREEN ? m.work.right : m.work.bottom;
        const LONG origin = index == SM_CXSCREEN ? m.rect.left : m.rect.top;
        const LONG inset = edge - workEdge; // the taskbar keeps its size
        edge = origin + value;
        // For example, with the defaults, setting SM_CYSCREEN to 768 keeps the inset of 30 and
        // ends the work area at 738. An inset larger than the new size clamps the work edge to the
        // origin.
        workEdge = std::max(origin, edge - inset);
        return;
    }
    // Any other index is pinned, so it overrides the derivation in Metric from now on.
    p.metrics[index] = value;
    p.metricSet[index] = true;
}

} // namespace tavrin::win

using tavrin::win::Get;
using tavrin::win::MonitorProfile;

int GetSystemMetrics(int index)
{
    std::lock_guard<std::mutex> lock(Get().lock);
    return Get().Metric(index);
}

DWORD GetSysColor(int index)
{
    if (index < 0 || index >= tavrin::win::kColorCount)
        return 0;
    std::lock_guard<std::mutex> lock(Get().lock);
    return Get().colors[index];
}

BOOL SetSysColors(int count, const INT* indexes, const COLORREF* colors)
{
    // A count of zero with null arrays is accepted.
    if (count < 0 || (count && (!indexes || !colors))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Indexes out of range are skipped one by one by SetSystemColor, which takes the lock for each
    // colour.
    for (int i = 0; i < count; ++i)
        tavrin::win::SetSystemColor(indexes[i], colors[i]);
    // WM_SYSCOLORCHANGE is broadcast once per call, even when nothing changed.
    tavrin::win::Broadcast(WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
}

UINT GetDoubleClickTime()
{
    std::lock_guard<std::mutex> lock(Get().lock);
    return Get().doubleClickTime;
}

BOOL SetDoubleClickTime(UINT ms)
{
    std::lock_guard<std::mutex> lock(Get().lock);
    // A time of zero restores the default of 500 ms.
    Get().doubleClickTime = ms ? ms : 500;
    return TRUE;
}

UINT GetCaretBlinkTime()
{
    return 530;
}

BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID pvParam, UINT winIni)
{
    auto& p = Get();
    // A get that succeeds returns TRUE from its own case. A set sets changed and breaks so that it
    // reaches the optional broadcast. Any case that breaks with changed still false fails with
    // ERROR_INVALID_PARAMETER.
    bool changed = false;
    switch (action) {
    case SPI_GETWORKAREA: {
        if (!pvParam)
            break;
        std::lock_guard<std::mutex> lock(p.lock);
        *static_cast<RECT*>(pvParam) = p.monitors.front().work;
        return TRUE;
    }
    case SPI_SETWORKAREA: {
        std::lock_guard<std::mutex> lock(p.lock);
        // A null rectangle resets the work area to the whole primary monitor.
        p.monitors.front().work = pvParam ? *static_cast<const RECT*>(pvParam) : p.monitors.front().rect;
        changed = true;
        break;
    }
    case SPI_GETANIMATION: {
        auto* info = static_cast<ANIMATIONINFO*>(pvParam);
        // uiParam may be 0 or the record's size; cbSize must match either way.
        if (!info || info->cbSize != sizeof(ANIMATIONINFO) || (uiParam && uiParam != sizeof(ANIMATIONINFO)))
            break;
        // No lock is taken here because GetSystemParameter takes it itself; holding it here would
        // deadlock the non-recursive mutex.
        info->iMinAnimate = static_cast<int>(tavrin::win::GetSystemParameter(SPI_GETANIMATION));
        return TRUE;
    }
    case SPI_SETANIMATION: {
        auto* info = static_cast<const ANIMATIONINFO*>(pvParam);
        if (!info || info->cbSize != sizeof(ANIMATIONINFO))
            break;
        tavrin::win::SetSystemParameter(SPI_GETANIMATION, info->iMinAnimate ? TRUE : FALSE);
        changed = true;
        break;
    }
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICSA*>(pvParam);
        if (!m || m->cbSize != sizeof(NONCLIENTMETRICSA))
            break;
        std::lock_guard<std::mutex> lock(p.lock);
        // The border width is reported as 1, and the heights are read through Metric so that
        // pinned values count.
        m->iBorderWidth = 1;
        m->iScrollWidth = p.Metric(SM_CXVSCROLL);
        m->iScrollHeight = p.Metric(SM_CYHSCROLL);
        m->iCaptionWidth = p.Metric(SM_CXSIZE);
        m->iCaptionHeight = p.Metric(SM_CYCAPTION) - 1;
        m->lfCaptionFont = p.captionFont;
        m->iSmCaptionWidth = p.Metric(SM_CXSMSIZE);
        m->iSmCaptionHeight = p.Metric(SM_CYSMCAPTION) - 1;
        m->lfSmCaptionFont = p.smallCaptionFont;
        m->iMenuWidth = p.Metric(SM_CXMENUSIZE);
        m->iMenuHeight = p.Metric(SM_CYMENU) - 1;
        m->lfMenuFont = p.menuFont;
        m->lfStatusFont = p.statusFont;
        m->lfMessageFont = p.messageFont;
        return TRUE;
    }
    case SPI_SETNONCLIENTMETRICS: {
        auto* m = static_cast<const NONCLIENTMETRICSA*>(pvParam);
        if (!m || m->cbSize != sizeof(NONCLIENTMETRICSA))
            break;
        tavrin::win::SetNonClientMetrics(*m);
        changed = true;
        break;
    }
    case SPI_GETICONTITLELOGFONT: {
        if (!pvParam || (uiParam && uiParam != sizeof(LOGFONTA)))
            break;
        std::lock_guard<std::mutex> lock(p.lock);
        *static_cast<LOGFONTA*>(pvParam) = p.iconTitleFont;
        return TRUE;
    }
    case SPI_GETHIGHCONTRAST: {
        auto* info = static_cast<HIGHCONTRASTA*>(pvParam);
        if (!info || info->cbSize != sizeof(HIGHCONTRASTA))
            break;
        // SPI_GETHIGHCONTRAST has no default entry, so it reads 0 and high contrast is off unless
        // SetSystemParameter stored a value.
        info->dwFlags = tavrin::win::GetSystemParameter(SPI_GETHIGHCONTRAST) ? HCF_HIGHCONTRASTON : 0;
        info->lpszDefaultScheme = nullptr;
        return TRUE;
    }
    case SPI_GETMOUSE: {
        if (!pvParam)
            break;
        int* values = static_cast<int*>(pvParam);
        // The caller must provide three ints, and they always receive these fixed values.
        values[0] = 6;
        values[1] = 10;
        values[2] = 1;
        return TRUE;
    }
    case SPI_SETDOUBLECLICKTIME:
        // The function takes the lock itself, so this case holds none.
        SetDoubleClickTime(uiParam);
        changed = true;
        break;
    case SPI_SETDRAGFULLWINDOWS:
    case SPI_SETMOUSEHOVERWIDTH:
    case SPI_SETMOUSEHOVERHEIGHT:
    case SPI_SETMOUSEHOVERTIME:
    case SPI_SETWHEELSCROLLLINES:
        // Each of these set actions must be numbered one above the get action whose map entry it
        // updates.
        tavrin::win::SetSystemParameter(action - 1, uiParam);
        changed = true;
        break;
    case SPI_SETMENUANIMATION:
    case SPI_SETKEYBOARDCUES:
    case SPI_SETMENUFADE:
    case SPI_SETFLATMENU:
    case SPI_SETDROPSHADOW:
    case SPI_SETUIEFFECTS:
        // These take their value in pvParam.
        tavrin::win::SetSystemParameter(action - 1, pvParam ? TRUE : FALSE);
        changed = true;
        break;
    // Only actions that have a stored entry are answered here. Any other action breaks and fails
    // as invalid.
    default: {
        // Plain values: BOOL for the switches, UINT for counts and times.
        std::unique_lock<std::mutex> lock(p.lock);
        auto it = p.parameters.find(action);
        if (it == p.parameters.end())
            break;
        if (!pvParam) {
            // The lock is released before the failure is reported.
            lock.unlock();
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The icon spacings are written as int; every other value is written as UINT.
        if (action == SPI_ICONHORIZONTALSPACING || action == SPI_ICONVERTICALSPACING)
            *static_cast<int*>(pvParam) = static_cast<int>(it->second);
        else
            *static_cast<UINT*>(pvParam) = it->second;
        return TRUE;
    }
    }
    if (!changed) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (winIni & SPIF_SENDCHANGE)
        tavrin::win::Broadcast(WM_SETTINGCHANGE, action, 0);
    return TRUE;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(Get().lock);
    const auto& v = Get().version;
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = v.platform;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    // The service pack string is truncated to leave room for the terminator that the memset put in
    // place.
    std::memcpy(info->szCSDVersion, v.servicePack.data(), std::min(v.servicePack.size(), sizeof info->szCSDVersion - 1));
    // Only a caller whose record is the extended size gets these fields; a basic record is never
    // written past its size.
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
        auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
        ex->wServicePackMajor = v.servicePackMajor;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0x100; // single user
        ex->wProductType = VER_NT_WORKSTATION;
        ex->wReserved = 0;
    }
    return TRUE;
}

DWORD GetVersion()
{
    std::lock_guard<std::mutex> lock(Get().lock);
    const auto& v = Get().version;
    // For example, version 5.1 build 2600 on NT packs to 0x0A280105. A non-NT platform puts 0x8000
    // in the high word in place of the build.
    DWORD build = v.platform == VER_PLATFORM_WIN32_NT ? (v.build & 0x7FFF) : 0x8000;
    return (v.major & 0xFF) | ((v.minor & 0xFF) << 8) | (build << 16);
}

HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags)
{
    if (!rect)
        return nullptr;
    std::lock_guard<std::mutex> lock(Get().lock);
    const auto& monitors = Get().monitors;
    // The monitor holding most of the rectangle; an empty rectangle counts as its corner.
    LONG best = 0;
    size_t found = monitors.size();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const RECT& m = monitors[i].rect;
        RECT r{std::max(m.left, rect->left), std::max(m.top, rect->top), std::min(m.right, rect->right),
               std::min(m.bottom, rect->bottom)};
        LONG area = tavrin::win::Area(r);
        // Strictly greater means that, on a tie, the earlier monitor keeps the rectangle.
        if (area > best) {
            best = area;
            found = i;
        }
    }
    // No monitor overlaps the rectangle, which happens when it is empty or lies off every screen.
    // The top-left corner then decides, and the last monitor containing it wins. For example, the
    // empty rectangle {100, 100, 100, 100} lands on the primary monitor.
    if (found == monitors.size()) {
        POINT corner{rect->left, rect->top};
        for (size_t i = 0; i < monitors.size(); ++i)
            if (tavrin::win::DistanceSquared(monitors[i].rect, corner) == 0)
                found = i;
    }
    if (found < monitors.size())
        return tavrin::win::MonitorHandle(found);
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return tavrin::win::MonitorHandle(0);
    if (flags == MONITOR_DEFAULTTONEAREST) {
        // The nearest monitor is measured from the rectangle's centre; ties keep the lower index.
        POINT center{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
        size_t nearest = 0;
        for (size_t i = 1; i < monitors.size(); ++i)
            if (tavrin::win::DistanceSquared(monitors[i].rect, center) <
                tavrin::win::DistanceSquared(monitors[nearest].rect, center))
                nearest = i;
        return tavrin::win::MonitorHandle(nearest);
    }
    return nullptr;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD flags)
{
    // A 1 by 1 rectangle has area 1 on the monitor that contains the point.
    RECT r{pt.x, pt.y, pt.x + 1, pt.y + 1};
    return MonitorFromRect(&r, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    RECT r;
    if (!GetWindowRect(hwnd, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info)
{
    if (!info || (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXA))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(Get().lock);
    size_t index;
    if (!tavrin::win::MonitorIndex(monitor, Get().monitors.size(), &index)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const MonitorProfile& m = Get().monitors[index];
    info->rcMonitor = m.rect;
    info->rcWork = m.work;
    // Index 0 is always the primary monitor.
    info->dwFlags = index == 0 ? MONITORINFOF_PRIMARY : 0;
    if (info->cbSize == sizeof(MONITORINFOEXA)) {
        auto* ex = reinterpret_cast<MONITORINFOEXA*>(info);
        std::memset(ex->szDevice, 0, sizeof ex->szDevice);
        // The device name numbers monitors from 1, so index 1 becomes "\\.\DISPLAY2".
        std::string name = "\\\\.\\DISPLAY" + std::to_string(index + 1);
        std::memcpy(ex->szDevice, name.data(), std::min(name.size(), sizeof ex->szDevice - 1));
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC hdc, LPCRECT clip, MONITORENUMPROC proc, LPARAM data)
{
    if (!proc || hdc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The callback runs on a copy of the list, without the lock, so it may call back into these
    // functions.
    auto monitors = tavrin::win::GetMonitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        RECT r = monitors[i].rect;
        if (clip) {
            r = RECT{std::max(r.left, clip->left), std::max(r.top, clip->top), std::min(r.right, clip->right),
                     std::min(r.bottom, clip->bottom)};
            // With a clip, monitors outside it are skipped, and each callback receives its
            // monitor's rectangle cut to the clip.
            if (tavrin::win::Area(r) == 0)
                continue;
        }
        // A callback returning FALSE stops the walk, but the call still returns TRUE.
        if (!proc(tavrin::win::MonitorHandle(i), nullptr, &r, data))
            break;
    }
    return TRUE;
}
