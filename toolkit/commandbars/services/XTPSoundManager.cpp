#include "toolkit/commandbars/services/XTPSoundManager.h"

#include "platform/base/KernelObject.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/base/ThreadPriority.h"
#include "platform/win/Sound.h"

CXTPSoundManager CXTPSoundManager::m_instance;

CXTPSoundManager::~CXTPSoundManager()
{
    StopThread();
}

void CXTPSoundManager::PlaySystemSound(int nSound)
{
    if (!m_bEnabled)
        return;
    if (!m_hThread)
        StartThread();
    m_nSoundState = nSound;
    if (m_hWake)
        ::SetEvent(m_hWake);
}

void CXTPSoundManager::StartThread()
{
    if (m_hThread)
        return;
    m_nSoundState = xtpSoundNone;
    m_hWake = ::CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!m_hWake)
        return;
    DWORD dwThreadId = 0;
    m_hThread = ::CreateThread(nullptr, 0, SoundThreadProc, this, CREATE_SUSPENDED, &dwThreadId);
    if (!m_hThread) {
        ::CloseHandle(m_hWake);
        m_hWake = nullptr;
        return;
    }
    ::SetThreadPriority(m_hThread, THREAD_PRIORITY_BELOW_NORMAL);
    ::ResumeThread(m_hThread);
}

void CXTPSoundManager::StopThread()
{
    if (!m_hThread)
        return;
    m_nSoundState = xtpSoundStop;
    ::SetEvent(m_hWake);
    // A sound being played ends first, since nothing may outlive the manager.
    ::WaitForSingleObject(m_hThread, INFINITE);
    ::CloseHandle(m_hThread);
    ::CloseHandle(m_hWake);
    m_hThread = nullptr;
    m_hWake = nullptr;
}

DWORD WINAPI CXTPSoundManager::SoundThreadProc(LPVOID lpParam)
{
    auto* pManager = static_cast<CXTPSoundManager*>(lpParam);
    for (;;) {
        // Woken by each request rather than polling on a timer: a timed
        // wait would follow a clock that tests may hold still, and the stop
        // could then never be seen.
        ::WaitForSingleObject(pManager->m_hWake, INFINITE);
        int nState = pManager->m_nSoundState.load();
        if (nState == xtpSoundStop)
            break;
        if (nState == xtpSoundMenuCommand || nState == xtpSoundMenuPopup) {
            ::PlaySoundA(nState == xtpSoundMenuCommand ? "MenuCommand" : "MenuPopup", nullptr,
                         SND_ALIAS | SND_NOWAIT | SND_NODEFAULT);
            // A stop asked for meanwhile is kept.
            pManager->m_nSoundState.compare_exchange_strong(nState, xtpSoundNone);
        }
    }
    ::PlaySoundA(nullptr, nullptr, SND_PURGE);
    return 0;
}
