/*
 * Finds the monitor functions in the already loaded USER32 module at run time and turns a
 * rectangle, a window or the cursor position into the work area of the monitor under it. Every
 * public query calls Init first, and Init looks the functions up only once; if any one of them is
 * missing, all of them are cleared and every later query falls back to SPI_GETWORKAREA. WorkAreaOf
 * is the one place where a monitor handle becomes a rectangle, and a null handle takes the same
 * fallback. The free functions all go through one function-local static instance.
 */
#include "toolkit/controls/common/XTMultiMonitor.h"

#include "platform/mfc/Wnd.h"
#include "platform/win/OptionalLibrary.h"

namespace {

template <typename Fn>
Fn Lookup(HMODULE module, LPCSTR name)
{
    // GetProcAddress gives a generic function pointer, and void (*)() is used as a plain
    // function-pointer type on the way to Fn; a name that is not found stays a null pointer.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace

BOOL CXTMultiMonitor::Init()
{
    if (!m_bInitialized) {
        // The flag is set before the lookup, so a failed lookup is never tried again, and every
        // later Init returns FALSE.
        m_bInitialized = TRUE;
        // GetModuleHandleA does not load anything, so the lookups only happen when USER32 is
        // already mapped into the process.
        if (HMODULE user = GetModuleHandleA("USER32")) {
            m_pfnGetSystemMetrics = Lookup<PFNGETSYSTEMMETRICS>(user, "GetSystemMetrics");
            m_pfnMonitorFromWindow = Lookup<PFNMONITORFROMWINDOW>(user, "MonitorFromWindow");
            m_pfnMonitorFromRect = Lookup<PFNMONITORFROMRECT>(user, "MonitorFromRect");
            m_pfnMonitorFromPoint = Lookup<PFNMONITORFROMPOINT>(user, "MonitorFromPoint");
            m_pfnGetMonitorInfo = Lookup<PFNGETMONITORINFO>(user, "GetMonitorInfoA");
        }
        // All or nothing: after this, either all five pointers are set or none is, so a successful
        // Init lets the callers use any of them without another null check.
        if (!m_pfnGetSystemMetrics || !m_pfnMonitorFromWindow || !m_pfnMonitorFromRect || !m_pfnMonitorFromPoint ||
            !m_pfnGetMonitorInfo) {
            m_pfnGetSystemMetrics = nullptr;
            m_pfnMonitorFromWindow = nullptr;
            m_pfnMonitorFromRect = nullptr;
            m_pfnMonitorFromPoint = nullptr;
            m_pfnGetMonitorInfo = nullptr;
        }
    }
    // GetMonitorInfo stands for all five because of the reset above.
    return m_pfnGetMonitorInfo != nullptr;
}

CRect CXTMultiMonitor::WorkAreaOf(HMONITOR hMonitor)
{
    // A non-null handle only comes from a MonitorFrom call made after a successful Init, so
    // m_pfnGetMonitorInfo is set whenever this branch runs.
    if (hMonitor) {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        if (m_pfnGetMonitorInfo(hMonitor, &info))
            return CRect(info.rcWork);
    }
    CRect work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

CRect CXTMultiMonitor::GetWorkArea(LPCRECT lpRect)
{
    if (!Init() || !lpRect)
        return WorkAreaOf(nullptr);
    // MONITOR_DEFAULTTONULL makes a rectangle that lies on no monitor give a null handle, which
    // WorkAreaOf turns into the primary work area.
    return WorkAreaOf(m_pfnMonitorFromRect(lpRect, MONITOR_DEFAULTTONULL));
}

CRect CXTMultiMonitor::GetWorkArea(const CWnd* pWnd)
{
    if (!Init())
        return WorkAreaOf(nullptr);
    return WorkAreaOf(m_pfnMonitorFromWindow(pWnd ? pWnd->GetSafeHwnd() : nullptr, MONITOR_DEFAULTTONULL));
}

CRect CXTMultiMonitor::GetWorkAreaAtCursor()
{
    if (!Init())
        return WorkAreaOf(nullptr);
    // The cursor starts at the origin, so a failed GetCursorPos looks up the monitor at (0, 0).
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    return WorkAreaOf(m_pfnMonitorFromPoint(cursor, MONITOR_DEFAULTTONULL));
}

CXTMultiMonitor& XTMultiMonitor()
{
    // The instance is built on the first call and fills its pointers lazily on its first query.
    static CXTMultiMonitor monitors;
    return monitors;
}

CRect XTGetWorkAreaOfRect(LPCRECT lpRect)
{
    return XTMultiMonitor().GetWorkArea(lpRect);
}

CRect XTGetWorkAreaOfWindow(CWnd* pWnd)
{
    return XTMultiMonitor().GetWorkArea(pWnd);
}

CRect XTGetWorkAreaAtCursor()
{
    return XTMultiMonitor().GetWorkAreaAtCursor();
}
