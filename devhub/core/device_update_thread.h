// The core device manager's worker thread that brings the device map up to
// date once a burst of device-list changes has settled.
#pragma once

#include <atomic>

#include "platform/types/wintypes.h"

// What the update thread calls once the changes have settled.
struct IDeviceUpdateTarget {
    // Called on the update thread. The target takes its own lock and then
    // checks StopRequested() before it touches anything, so that a stop
    // signalled meanwhile is honoured.
    virtual void OnDeviceUpdateDue() = 0;

protected:
    ~IDeviceUpdateTarget() = default;
};

// Waits for update signals; copies (through its target) once no further
// signal came for the settle delay. Created, started and stopped by the
// core on the client thread; Signal() may come from any thread.
class CDeviceUpdateThread {
public:
    static constexpr DWORD kSettleDelayMs = 2000;
    static constexpr DWORD kStopWaitMs = 1000;

    // The target is borrowed and must outlive Stop().
    explicit CDeviceUpdateThread(IDeviceUpdateTarget* pTarget);
    ~CDeviceUpdateThread();
    CDeviceUpdateThread(const CDeviceUpdateThread&) = delete;
    CDeviceUpdateThread& operator=(const CDeviceUpdateThread&) = delete;

    // Creates the two events; the thread starts only with Start(), and a
    // signal given before that is kept.
    HRESULT CreateResources();
    HRESULT Start();
    // Asks for a copy after the settle delay (restarting the delay).
    void Signal();
    // Asks the thread to end and waits for it: kStopWaitMs, then, should a
    // report still be running on it, until it returns (logged), since
    // nothing the thread uses may go away while it runs. Never call it while
    // holding a lock the target takes. Closes the handles.
    void Stop();
    // Asks the thread to copy no more, from any thread, without waiting for
    // it; Stop() still ends it.
    void RequestStop() { m_bStopRequested = true; }
    bool StopRequested() const { return m_bStopRequested.load(); }
    bool IsRunning() const { return m_hDeviceUpdateThread != nullptr; }

    // Tests shorten the settle delay; the product keeps kSettleDelayMs.
    void SetSettleDelayForTesting(DWORD dwSettleDelayMs) { m_dwSettleDelayMs = dwSettleDelayMs; }

private:
    static DWORD ThreadProc(LPVOID pParam);
    void Run();
    void CloseHandles();

    IDeviceUpdateTarget* m_pTarget;
    std::atomic<DWORD> m_dwSettleDelayMs{kSettleDelayMs};
    HANDLE m_hShutdownEvent = nullptr;
    HANDLE m_hDeviceUpdateEvent = nullptr;
    HANDLE m_hDeviceUpdateThread = nullptr;
    std::atomic<bool> m_bStopRequested{false};
};
