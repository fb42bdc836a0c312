/*
 * Runs one kernel-streaming event subscription on a thread of its own. Configure records the set,
 * id and data once. Start creates the thread and waits a bounded time for it to arm, and Stop
 * signals the stop event and joins the thread. The thread enables the event with a handle-notified
 * KSEVENTDATA, calls the callback once per signal seen, then disables the event and closes the
 * device.
 */
#include "devhub/camera/ks_event_listener.h"

#include <cstring>
#include <vector>

#include "devhub/camera/ks_io.h"
#include "platform/ks/ks.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"

CKsEventListener::CKsEventListener(const WCHAR* pszDevicePath, IKSDevManagerCallback* pCallback, LONG_PTR lContext)
    : m_pCallback(pCallback), m_lContext(lContext) {
    wstr_copy(m_szDevicePath, MAX_PATH, pszDevicePath);
    // Both events auto-reset, so each signal is consumed by the one wait that sees it. A failed
    // creation leaves null, which makes Configure refuse.
    m_hStopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hArmedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CKsEventListener::~CKsEventListener() { Close(); }

void CKsEventListener::Close() {
    Stop();
    if (m_hStopEvent != nullptr) CloseHandle(m_hStopEvent);
    if (m_hArmedEvent != nullptr) CloseHandle(m_hArmedEvent);
    m_hStopEvent = nullptr;
    m_hArmedEvent = nullptr;
    m_bConfigured = false;
}

HRESULT CKsEventListener::Configure(const GUID& set, ULONG ulEventId, ULONG ulDataSize, void* pData, BYTE bFlag) {
    // A second Configure keeps the first settings and still answers S_OK; only Close clears them.
    if (m_bConfigured) return S_OK;
    if (m_hStopEvent == nullptr) return E_FAIL;
    if (ulDataSize != 0 && pData == nullptr) return E_INVALIDARG;
    m_eventSet = set;
    m_ulEventId = ulEventId;
    m_ulDataSize = ulDataSize;
    m_pData = pData;
    m_bFlag = bFlag;
    m_bConfigured = true;
    return S_OK;
}

HRESULT CKsEventListener::Start() {
    if (!m_bConfigured) return E_FAIL;
    if (m_hThread != nullptr) return S_OK;
    // A stop signalled after the previous thread had already left would
    // otherwise end the new thread at once.
    ResetEvent(m_hStopEvent);
    if (m_hArmedEvent != nullptr) ResetEvent(m_hArmedEvent);
    m_hThread = CreateThread(nullptr, 0, &CKsEventListener::ThreadProc, this, 0, nullptr);
    if (m_hThread == nullptr) return E_FAIL;
    // A change made just after the caller hears S_OK must be reported: wait
    // (a bounded while) until the driver has the enable request.
    if (m_hArmedEvent != nullptr) WaitForSingleObject(m_hArmedEvent, kArmTimeoutMs);
    return S_OK;
}

void CKsEventListener::Stop() {
    if (m_hThread == nullptr) return;
    SetEvent(m_hStopEvent);
    // The wait has no limit, so Stop never returns if called from the listener's own callback.
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
}

DWORD CKsEventListener::ThreadProc(LPVOID pParam) {
    static_cast<CKsEventListener*>(pParam)->Listen();
    return 0;
}

void CKsEventListener::Listen() {
    HANDLE hNotify = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (hNotify == nullptr) {
        // Every exit from the thread signals armed, so Start does not sit out its timeout when the
        // event could not be enabled.
        SignalArmed();
        return;
    }
    // The buffer is the KSEVENTDATA header followed by m_ulDataSize zero bytes. The driver never
    // sees pData; it is only handed to the callback.
    std::vector<BYTE> eventData(sizeof(KSEVENTDATA) + m_ulDataSize, 0);
    KSEVENTDATA header{};
    header.NotificationType = KSEVENTF_EVENT_HANDLE;
    header.hEvent = hNotify;
    std::memcpy(eventData.data(), &header, sizeof(header));
    HANDLE hDevice = KsOpenDevice(m_szDevicePath);
    if (hDevice != INVALID_HANDLE_VALUE) {
        KSEVENT request = KsMakeRequest(m_eventSet, m_ulEventId, KSEVENT_TYPE_ENABLE);
        const ULONG ulDataBytes = static_cast<ULONG>(eventData.size());
        const bool bEnabled = SUCCEEDED(KsIoControl(hDevice, IOCTL_KS_ENABLE_EVENT, &request, sizeof(request),
                                                    eventData.data(), ulDataBytes, nullptr));
        SignalArmed();
        if (bEnabled) WaitForSignals(hNotify);
        // The disable request is sent even when enabling failed, using the same buffer that
        // identified the event.
        KsIoControl(hDevice, IOCTL_KS_DISABLE_EVENT, eventData.data(), ulDataBytes, nullptr, 0, nullptr);
        KsCloseDevice(hDevice);
    } else {
        SignalArmed();
    }
    CloseHandle(hNotify);
}

void CKsEventListener::SignalArmed() {
    if (m_hArmedEvent != nullptr) SetEvent(m_hArmedEvent);
}

void CKsEventListener::WaitForSignals(HANDLE hNotify) {
    const HANDLE handles[2] = {m_hStopEvent, hNotify};
    for (;;) {
        const DWORD dwWait = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
        // Anything but the notify handle ends the loop: the stop event or a failed wait.
        if (dwWait != WAIT_OBJECT_0 + 1) return;
        // Reset before reporting: a signal raised while the callback runs
        // then stays set for the next wait instead of being wiped out.
        ResetEvent(hNotify);
        if (m_pCallback != nullptr) {
            m_pCallback->OnKsEvent(m_lContext, &m_eventSet, m_ulEventId, m_ulDataSize, m_pData);
        }
    }
}
