// The event queue behind an event generator (a session, a source): events
// wait until asked for, one BeginGetEvent may wait for the next event, and
// its callback is invoked on the worker thread. Platform-internal.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/com/com_ptr.h"
#include "platform/mf/mfapi.h"

namespace platform::mf {

class EventQueue {
public:
    ~EventQueue();

    HRESULT GetEvent(DWORD flags, IMFMediaEvent** event);
    HRESULT BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state);
    HRESULT EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event);
    HRESULT QueueEvent(MediaEventType type, REFGUID extended, HRESULT status, const PROPVARIANT* value);
    // A new event with MF_EVENT_TOPOLOGY_STATUS and the like set by the caller.
    HRESULT QueueEventObject(ComPtr<IMFMediaEvent> event);
    // Every later call answers MF_E_SHUTDOWN; waiting events and a pending
    // callback are released (outside the lock).
    void Shutdown();

private:
    // Hands the next event to the pending callback when both are there.
    void Dispatch(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<ComPtr<IMFMediaEvent>> m_events;
    ComPtr<IMFAsyncCallback> m_callback;
    ComPtr<IUnknown> m_state;
    bool m_shutdown = false;
};

// An asynchronous result carrying an object (for EndGetEvent, the event).
HRESULT MakeAsyncResult(IUnknown* object, IMFAsyncCallback* callback, IUnknown* state, IMFAsyncResult** result);

}  // namespace platform::mf
