/*
 * Runs a worker thread that waits on a shutdown event and an update event, and calls the target's
 * OnDeviceUpdateDue once update signals have stopped arriving for the settle delay.
 * CreateResources must come before Start, which refuses to run without both events. Signal sets
 * the auto-reset update event. Stop raises the stop flag, sets the shutdown event, waits for the
 * thread and closes every handle, so a restart needs CreateResources again.
 */
#include "devhub/core/device_update_thread.h"

#include "devhub/support/debug_log.h"
#include "platform/sync/synch.h"

CDeviceUpdateThread::CDeviceUpdateThread(IDeviceUpdateTarget* pTarget) : m_pTarget(pTarget) {}

CDeviceUpdateThread::~CDeviceUpdateThread() { Stop(); }

HRESULT CDeviceUpdateThread::CreateResources() {
    // Clearing the flag lets a restart after Stop run instead of ending at once.
    m_bStopRequested = false;
    // Auto-reset and unsignalled; an event that already exists is kept, so a repeated call neither
    // leaks it nor loses a pending signal.
    if (m_hShutdownEvent == nullptr) m_hShutdownEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (m_hShutdownEvent == nullptr) {
        DH_LOG(u"CDeviceManager::CreateUpdateThreadResources() - NULL == m_hShutdownEvent");
        return E_FAIL;
    }
    if (m_hDeviceUpdateEvent == nullptr) m_hDeviceUpdateEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (m_hDeviceUpdateEvent == nullptr) {
        DH_LOG(u"CDeviceManager::CreateUpdateThreadResources() - NULL == m_hDeviceUpdateEvent");
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CDeviceUpdateThread::Start() {
    // A second Start while the thread runs is a no-op that succeeds.
    if (m_hDeviceUpdateThread != nullptr) return S_OK;
    if (m_hShutdownEvent == nullptr || m_hDeviceUpdateEvent == nullptr) return E_FAIL;
    m_hDeviceUpdateThread = CreateThread(nullptr, 0, &CDeviceUpdateThread::ThreadProc, this, 0, nullptr);
    if (m_hDeviceUpdateThread == nullptr) {
        DH_LOG(u"CDeviceManager::CreateUpdateThreadResources() - NULL == m_hDeviceUpdateThread");
        return E_FAIL;
    }
    return S_OK;
}

void CDeviceUpdateThread::Signal() {
    if (m_hDeviceUpdateEvent != nullptr) SetEvent(m_hDeviceUpdateEvent);
}

void CDeviceUpdateThread::Stop() {
    m_bStopRequested = true;
    if (m_hDeviceUpdateThread != nullptr) {
        SetEvent(m_hShutdownEvent);
        if (WaitForSingleObject(m_hDeviceUpdateThread, kStopWaitMs) != WAIT_OBJECT_0) {
            DH_LOG(u"CDeviceManager::StopUpdateThread() - update thread still busy, waiting for it");
            WaitForSingleObject(m_hDeviceUpdateThread, INFINITE);
        }
    }
    CloseHandles();
}

void CDeviceUpdateThread::CloseHandles() {
    // Each handle is nulled even when it was already null, so a second Stop or the destructor
    // closes nothing twice.
    for (HANDLE* pHandle : {&m_hDeviceUpdateThread, &m_hShutdownEvent, &m_hDeviceUpdateEvent}) {
        if (*pHandle != nullptr) CloseHandle(*pHandle);
        *pHandle = nullptr;
    }
}

DWORD CDeviceUpdateThread::ThreadProc(LPVOID pParam) {
    static_cast<CDeviceUpdateThread*>(pParam)->Run();
    return 0;
}

void CDeviceUpdateThread::Run() {
    const HANDLE handles[2] = {m_hShutdownEvent, m_hDeviceUpdateEvent};
    bool bPending = false;
    for (;;) {
        // Debounce example with a 2000 ms delay: a signal at t=0 sets bPending and waits 2000 ms;
        // another at t=1500 ends that wait early and starts a new 2000 ms wait, so the target is
        // called at t=3500.
        const DWORD dwWait = WaitForMultipleObjects(2, handles, FALSE, bPending ? m_dwSettleDelayMs.load() : INFINITE);
        // Shutdown is index 0, and WaitForMultipleObjects reports the lowest signalled index, so
        // shutdown wins over a pending update; the flag also catches RequestStop, which sets no
        // event.
        if (dwWait == WAIT_OBJECT_0 || m_bStopRequested) return;
        if (dwWait == WAIT_OBJECT_0 + 1) {
            bPending = true;
        } else if (dwWait == WAIT_TIMEOUT) {
            bPending = false;
            m_pTarget->OnDeviceUpdateDue();
        } else {
            // A wait that fails would fail again at once: end rather than spin.
            DH_LOG(u"CDeviceManager::DeviceUpdateThread() - wait failed");
            return;
        }
    }
}
