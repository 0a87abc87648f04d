/*
 * Each thread has its own keyboard manager, owning two thread-local hooks that are installed with
 * the first sink and removed with the last. The WH_KEYBOARD hook hands each key press to the sinks
 * as WM_KEYDOWN, and discards the key when they take it. The WH_CALLWNDPROC hook watches for the
 * application losing activation. In both cases tracking is ended through the same thread's mouse
 * manager, which also decides how Alt is handled.
 */
#include "toolkit/commandbars/input/XTPKeyboardManager.h"

#include "platform/win/Hooks.h"
#include "platform/win/Input.h"
#include "toolkit/commandbars/input/XTPMouseManager.h"

#include <algorithm>
#include <memory>

CXTPKeyboardManager* XTPKeyboardManager()
{
    // thread_local is used because the hooks are set for GetCurrentThreadId only. Each thread gets
    // its own manager, and it is unhooked when the thread ends.
    thread_local std::unique_ptr<CXTPKeyboardManager> manager(new CXTPKeyboardManager);
    return manager.get();
}

CXTPKeyboardManager::~CXTPKeyboardManager()
{
    if (m_hHookKeyboard)
        ::UnhookWindowsHookEx(m_hHookKeyboard);
    if (m_hHookCallWndProc)
        ::UnhookWindowsHookEx(m_hHookCallWndProc);
}

bool CXTPKeyboardManager::Has(CXTPHookSink* pHook) const
{
    return std::find(m_arrSinks.begin(), m_arrSinks.end(), pHook) != m_arrSinks.end();
}

void CXTPKeyboardManager::HookKeyboard(CXTPHookSink* pHook)
{
    // Each hook is installed only if it is missing, so repeated calls install it once. A null sink
    // only makes sure the hooks exist.
    if (!m_hHookKeyboard)
        m_hHookKeyboard = ::SetWindowsHookExA(WH_KEYBOARD, &KeyboardProc, nullptr, ::GetCurrentThreadId());
    if (!m_hHookCallWndProc)
        m_hHookCallWndProc = ::SetWindowsHookExA(WH_CALLWNDPROC, &CallWndProc, nullptr, ::GetCurrentThreadId());
    if (pHook && !Has(pHook))
        m_arrSinks.push_back(pHook);
}

void CXTPKeyboardManager::UnhookKeyboard(CXTPHookSink* pHook)
{
    // All copies of the sink go. The hooks stay while any other sink remains.
    m_arrSinks.erase(std::remove(m_arrSinks.begin(), m_arrSinks.end(), pHook), m_arrSinks.end());
    if (!m_arrSinks.empty())
        return;
    if (m_hHookCallWndProc) {
        ::UnhookWindowsHookEx(m_hHookCallWndProc);
        m_hHookCallWndProc = nullptr;
    }
    if (m_hHookKeyboard) {
        ::UnhookWindowsHookEx(m_hHookKeyboard);
        m_hHookKeyboard = nullptr;
    }
}

BOOL CXTPKeyboardManager::ProcessKeyboardHooks(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Sink 1 gives TRUE and 2 gives FALSE; all 0, or all removed meanwhile, gives TRUE. Example:
    // with sinks A then B, B returns 0 and A returns 2, so FALSE is returned and the key reaches
    // the focus window.
    if (m_arrSinks.empty())
        return TRUE;
    // A sink may end tracking and so empty the list being walked: walk a
    // copy and skip sinks removed meanwhile.
    const std::vector<CXTPHookSink*> snapshot = m_arrSinks;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (!Has(*it))
            continue;
        // Each sink gets fresh copies, because OnHookMessage takes references: a change one sink
        // makes reaches neither the next sink nor the caller.
        WPARAM wp = wParam;
        LPARAM lp = lParam;
        LRESULT lResult = 0;
        int nResult = (*it)->OnHookMessage(nullptr, message, wp, lp, lResult);
        if (nResult != 0)
            return nResult == 1;
    }
    return TRUE;
}

LRESULT CALLBACK CXTPKeyboardManager::KeyboardProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    CXTPKeyboardManager* pManager = XTPKeyboardManager();
    // Kept: a sink may end tracking and unhook meanwhile.
    HHOOK hHook = pManager->m_hHookKeyboard;
    // Bit 31 of the keyboard hook's lParam is the transition state, set on release, so only
    // presses and their auto-repeats go to the sinks.
    const bool bPress = (lParam & 0x80000000) == 0;
    if (nCode == HC_ACTION && bPress && !pManager->m_arrSinks.empty()) {
        // KF_ALTDOWN is a flag in the high word of the key data, hence the shift. While tracking
        // is locked, Alt combinations pass untouched to the next hook.
        if (lParam & (KF_ALTDOWN << 16)) {
            CXTPMouseManager* pMouseManager = XTPMouseManager();
            if (pMouseManager->IsTrackingLocked())
                return ::CallNextHookEx(hHook, nCode, wParam, lParam);
            if (wParam == VK_MENU) {
                // Alt alone ends the menus; its auto-repeat does nothing more.
                if (lParam & (KF_REPEAT << 16))
                    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
                pMouseManager->SendTrackLost();
                return TRUE;
            }
        }
        // A nonzero return from a WH_KEYBOARD hook discards the key. The sinks get only the
        // virtual-key code; lParam defaults to 0.
        if (pManager->ProcessKeyboardHooks(WM_KEYDOWN, wParam))
            return TRUE;
    }
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}

LRESULT CALLBACK CXTPKeyboardManager::CallWndProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    CXTPKeyboardManager* pManager = XTPKeyboardManager();
    HHOOK hHook = pManager->m_hHookCallWndProc;
    auto* pMsg = reinterpret_cast<CWPSTRUCT*>(lParam);
    // WM_ACTIVATEAPP with wParam FALSE means this thread's application is losing activation, so
    // the open bars stop tracking. The message itself is always passed on.
    if (nCode == HC_ACTION && pMsg && pMsg->message == WM_ACTIVATEAPP && !pMsg->wParam)
        XTPMouseManager()->SendTrackLost();
    return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}
