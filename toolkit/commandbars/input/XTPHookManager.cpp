/*
 * Subclasses windows so that each message goes to the sinks hooked on that window before the
 * window's own procedure sees it. Each hooked window has a record in a shared pointer holding its
 * sinks, the procedure it replaced and an unhooked flag. HookWndProc holds that record for a whole
 * dispatch, so an unhook from inside a sink cannot free it. When the last sink goes, or on
 * WM_NCDESTROY, Unhook puts the old procedure back if HookWndProc is still the window's procedure.
 * Otherwise the window moves to the pass-through map, and HookWndProc, still in the chain below
 * the later subclasser, just forwards.
 */
#include "toolkit/commandbars/input/XTPHookManager.h"

#include "platform/mfc/Wnd.h"

#include <algorithm>

// unhooked is set once the record has left the map, so a dispatch that still holds the record
// stops asking sinks.
struct CXTPHookManager::CHookedWnd {
    std::vector<CXTPHookSink*> sinks; // in the order they were added
    WNDPROC oldProc = nullptr;
    HWND hWnd = nullptr;
    bool unhooked = false;

    bool Has(CXTPHookSink* pSink) const { return std::find(sinks.begin(), sinks.end(), pSink) != sinks.end(); }
};

// A function-local static: one manager for the whole process, built on first call and destroyed at
// exit, when its destructor unhooks what is left.
CXTPHookManager* XTPHookManager()
{
    static CXTPHookManager manager;
    return &manager;
}

CXTPHookManager::~CXTPHookManager()
{
    RemoveAll();
}

CXTPHookManager::HookedWndPtr CXTPHookManager::Lookup(HWND hWnd) const
{
    auto it = m_mapHooks.find(hWnd);
    return it == m_mapHooks.end() ? nullptr : it->second;
}

int CXTPHookManager::GetSinkCount(HWND hWnd) const
{
    HookedWndPtr pRecord = Lookup(hWnd);
    return pRecord ? static_cast<int>(pRecord->sinks.size()) : 0;
}

void CXTPHookManager::SetHook(HWND hWnd, CXTPHookSink* pHook)
{
    // A null window, a null sink or a dead window is ignored, so a record never exists for a
    // handle that was invalid when hooked.
    if (!hWnd || !pHook || !::IsWindow(hWnd))
        return;
    HookedWndPtr pRecord = Lookup(hWnd);
    if (!pRecord) {
        pRecord = std::make_shared<CHookedWnd>();
        pRecord->hWnd = hWnd;
        // Subclassing again here would store the later subclasser's procedure as oldProc, and that
        // procedure calls HookWndProc, so each message would loop between the two.
        auto pass = m_mapPassThrough.find(hWnd);
        if (pass != m_mapPassThrough.end()) {
            // Our procedure is still in the window's chain.
            pRecord->oldProc = pass->second;
            m_mapPassThrough.erase(pass);
        } else {
            pRecord->oldProc = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HookWndProc)));
        }
        m_mapHooks[hWnd] = pRecord;
    }
    // A sink is kept once per window, and adding it again leaves it where it was in the asking
    // order.
    if (!pRecord->Has(pHook))
        pRecord->sinks.push_back(pHook);
}

void CXTPHookManager::Unhook(HWND hWnd)
{
    auto it = m_mapHooks.find(hWnd);
    if (it == m_mapHooks.end())
        return;
    HookedWndPtr pRecord = it->second;
    // The record leaves the map and is marked before anything else, so a HookWndProc further up
    // the stack that holds it skips its remaining sinks.
    m_mapHooks.erase(it);
    pRecord->unhooked = true;
    pRecord->sinks.clear();
    if (!::IsWindow(hWnd))
        return;
    // The old procedure can be put back only while HookWndProc is the current one; otherwise
    // someone subclassed later and restoring would cut them out of the chain.
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == &HookWndProc)
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pRecord->oldProc));
    else
        m_mapPassThrough[hWnd] = pRecord->oldProc;
}

void CXTPHookManager::RemoveHook(HWND hWnd, CXTPHookSink* pHook)
{
    HookedWndPtr pRecord = Lookup(hWnd);
    if (!pRecord)
        return;
    auto& sinks = pRecord->sinks;
    // Every copy of the sink is removed, and a window left with no sinks is unhooked. A sink that
    // is not on the window changes nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), pHook), sinks.end());
    if (sinks.empty())
        Unhook(hWnd);
}

void CXTPHookManager::RemoveAll(CXTPHookSink* pHook)
{
    // The windows are collected first because RemoveHook can unhook a window and erase it from
    // m_mapHooks while it is being iterated.
    std::vector<HWND> windows;
    for (const auto& [hWnd, pRecord] : m_mapHooks)
        if (pRecord->Has(pHook))
            windows.push_back(hWnd);
    for (HWND hWnd : windows)
        RemoveHook(hWnd, pHook);
}

void CXTPHookManager::RemoveAll()
{
    std::vector<HWND> windows;
    for (const auto& entry : m_mapHooks)
        windows.push_back(entry.first);
    for (HWND hWnd : windows)
        Unhook(hWnd);
}

LRESULT CALLBACK CXTPHookManager::HookWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CXTPHookManager* pManager = XTPHookManager();
    // The framework's record of the message being handled (Default() and
    // GetCurrentMessage() read it) describes this message while we run.
    MSG& curMsg = *const_cast<MSG*>(CWnd::GetCurrentMessage());
    // The saved record is put back on every return, so a message sent from inside a sink leaves
    // the outer message's record as it was.
    const MSG oldMsg = curMsg;
    curMsg.hwnd = hWnd;
    curMsg.message = message;
    curMsg.wParam = wParam;
    curMsg.lParam = lParam;

    // The record is held until this dispatch ends, so a sink that unhooks the
    // window (or destroys it) never leaves us on a freed record.
    HookedWndPtr pRecord = pManager->Lookup(hWnd);
    WNDPROC oldProc = nullptr;
    if (pRecord) {
        oldProc = pRecord->oldProc;
    } else {
        // With no record, the window was unhooked while a later subclasser sat above us, and the
        // message is only forwarded. On WM_NCDESTROY the entry is dropped, because the handle is
        // about to die and may be reused.
        auto pass = pManager->m_mapPassThrough.find(hWnd);
        if (pass != pManager->m_mapPassThrough.end()) {
            oldProc = pass->second;
            if (message == WM_NCDESTROY)
                pManager->m_mapPassThrough.erase(pass);
        }
    }

    // WM_NCDESTROY is the window's last message, so the record is dropped before it is forwarded.
    // The sinks are not asked about it.
    if (pRecord && message == WM_NCDESTROY) {
        pManager->Unhook(hWnd);
    } else if (pRecord) {
        // Asked from a snapshot, newest first; a sink removed meanwhile is
        // not asked (it may be gone).
        const std::vector<CXTPHookSink*> snapshot = pRecord->sinks;
        // Newest first: with sinks A then B, B is asked first. If B returns 2, A is not asked and
        // the window gets the message.
        for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
            if (pRecord->unhooked || !pRecord->Has(*it))
                continue;
            LRESULT lResult = 0;
            int nResult = (*it)->OnHookMessage(hWnd, message, wParam, lParam, lResult);
            if (nResult == 1) {
                curMsg = oldMsg;
                return lResult;
            }
            if (nResult == 2)
                break;
        }
        // A sink destroyed the window: its procedure has seen the end already.
        if (!::IsWindow(hWnd)) {
            curMsg = oldMsg;
            return 0;
        }
    }

    // DefWindowProcA is the fallback when no replaced procedure is known: there is no record and
    // no pass-through entry, or subclassing returned null.
    LRESULT lResult = oldProc ? ::CallWindowProcA(oldProc, hWnd, message, wParam, lParam)
                              : ::DefWindowProcA(hWnd, message, wParam, lParam);
    curMsg = oldMsg;
    return lResult;
}
