// One enabled kernel-streaming event of one device, with the thread that
// waits for the driver's signal and reports each occurrence to a callback.
#pragma once

#include "devhub/support/ks_dev_manager_callback.h"
#include "platform/types/wintypes.h"

// The device is enabled for the event only while the thread runs: every
// Start sends a fresh enable request, every Stop ends it with a disable
// request. Start, Stop and destruction are called by the owning device (or
// by the device map, once it has taken the listener out of it), never from
// the listener's own callback.
class CKsEventListener {
public:
    // The callback is borrowed and must outlive the listener's thread.
    CKsEventListener(const WCHAR* pszDevicePath, IKSDevManagerCallback* pCallback, LONG_PTR lContext);
    ~CKsEventListener();
    CKsEventListener(const CKsEventListener&) = delete;
    CKsEventListener& operator=(const CKsEventListener&) = delete;

    // Sets what to watch. A second call does nothing and answers S_OK.
    // E_FAIL without a stop event, E_INVALIDARG for a data size without
    // data. The data stays the caller's and must outlive the listener.
    HRESULT Configure(const GUID& set, ULONG ulEventId, ULONG ulDataSize, void* pData, BYTE bFlag);
    // Starts the thread when configured and not running: S_OK, or E_FAIL.
    // Returns once the thread has sent its enable request (or given up), at
    // most kArmTimeoutMs later.
    HRESULT Start();
    // Ends the thread (waits for a running callback to return).
    void Stop();

    bool IsRunning() const { return m_hThread != nullptr; }
    const GUID& EventSet() const { return m_eventSet; }

private:
    static DWORD ThreadProc(LPVOID pParam);
    void Listen();
    void WaitForSignals(HANDLE hNotify);
    void SignalArmed();

    static constexpr DWORD kArmTimeoutMs = 1000;
    void Close();

    // The event set stays the first member: receivers identify a listener
    // by a pointer to it.
    GUID m_eventSet{};
    ULONG m_ulEventId = 0;
    ULONG m_ulDataSize = 0;
    void* m_pData = nullptr;
    BYTE m_bFlag = 0;
    bool m_bConfigured = false;
    HANDLE m_hStopEvent = nullptr;
    HANDLE m_hArmedEvent = nullptr;  // set by the thread once the enable request is answered
    HANDLE m_hThread = nullptr;
    WCHAR m_szDevicePath[MAX_PATH] = {};
    IKSDevManagerCallback* m_pCallback;
    LONG_PTR m_lContext;
};
