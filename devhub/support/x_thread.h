// The library's small thread object: runs one body on a new thread, gives
// the body a stop event to watch, and stops it with a bounded wait.
//
// The object is shared between its owner and its thread: the thread holds it
// (and so the events it waits on) until the thread has ended, so an owner
// may drop its reference after a Stop that timed out without the thread
// ever touching freed state. Whatever else the body uses, the owner must
// keep alive until the body returns (Stop tells whether it has).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/types/wintypes.h"

class CXThread : public std::enable_shared_from_this<CXThread> {
public:
    // The body gets the thread object twice (as the interface has it) and
    // the owner's value, at pointer size; its result is not read.
    using Body = DWORD (*)(CXThread* pThread, CXThread* pSelf, void* pUser);

    // A new object with its stop event; null when the event cannot be made.
    static std::shared_ptr<CXThread> Create();
    virtual ~CXThread();
    CXThread(const CXThread&) = delete;
    CXThread& operator=(const CXThread&) = delete;

    // Starts the body on a new thread. E_FAIL when the thread cannot be made
    // or when this object has been started (or stopped) before: a stopped
    // object never runs again.
    HRESULT Start(Body pBody, void* pUser);
    // Signals the stop event and waits up to dwTimeoutMs for the body to
    // return. S_OK when it has (or never ran); HRESULT_FROM_WIN32(
    // ERROR_TIMEOUT) while it still runs. May be called again (the same
    // answers), from the owner's thread only.
    HRESULT Stop(DWORD dwTimeoutMs);
    // Manual-reset, never reset once signalled.
    HANDLE GetStopEvent() const { return m_hStopEvent; }
    // Whether the body has been started and has not returned yet.
    bool IsRunning() const { return m_bStarted && !m_bDone.load(); }

private:
    CXThread() = default;
    static DWORD ThreadProc(void* pParameter);

    HANDLE m_hStopEvent = nullptr;
    HANDLE m_hDoneEvent = nullptr;     // auto-reset in the interface; manual here so every Stop sees it
    HANDLE m_hStartedEvent = nullptr;
    HANDLE m_hThread = nullptr;
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bDone{false};
    bool m_bStarted = false;
    Body m_pBody = nullptr;
    void* m_pUser = nullptr;
};
