/*
 * Queues media events for one generator and hands each event out once, either to a blocking
 * GetEvent or to the single callback left by BeginGetEvent, which is invoked through PostWork on
 * the pipeline's worker. One mutex guards the deque, the pending callback with its state, and the
 * shutdown flag. Dispatch runs after every BeginGetEvent and every queued event, so whichever of
 * the two comes second triggers delivery. EndGetEvent then takes the event out of the AsyncResult
 * built here.
 */
#include "platform/mf/event_queue.h"

#include <new>

#include "platform/com/com_object.h"
#include "platform/mf/work_queue.h"

namespace platform::mf {
namespace {

class AsyncResult final : public ComObject<IMFAsyncResult> {
public:
    AsyncResult(IUnknown* object, IUnknown* state)
        : m_object(ComPtr<IUnknown>::Share(object)), m_state(ComPtr<IUnknown>::Share(state)) {}

    HRESULT GetState(IUnknown** ppunkState) override {
        if (!ppunkState) return E_POINTER;
        *ppunkState = ComPtr<IUnknown>(m_state).Detach();
        return m_state ? S_OK : E_POINTER;
    }
    HRESULT GetStatus() override { return m_status; }
    HRESULT SetStatus(HRESULT hrStatus) override {
        m_status = hrStatus;
        return S_OK;
    }
    HRESULT GetObject(IUnknown** ppObject) override {
        if (!ppObject) return E_POINTER;
        *ppObject = ComPtr<IUnknown>(m_object).Detach();
        return m_object ? S_OK : E_POINTER;
    }
    IUnknown* GetStateNoAddRef() override { return m_state.Get(); }

private:
    ComPtr<IUnknown> m_object;
    ComPtr<IUnknown> m_state;
    HRESULT m_status = S_OK;
};

}  // namespace

HRESULT MakeAsyncResult(IUnknown* object, IMFAsyncCallback*, IUnknown* state, IMFAsyncResult** result) {
    *result = new (std::nothrow) AsyncResult(object, state);
    return *result ? S_OK : E_OUTOFMEMORY;
}

EventQueue::~EventQueue() { Shutdown(); }

HRESULT EventQueue::GetEvent(DWORD flags, IMFMediaEvent** event) {
    if (!event) return E_POINTER;
    *event = nullptr;
    std::unique_lock lock(m_mutex);
    if (m_shutdown) return MF_E_SHUTDOWN;
    // A pending BeginGetEvent owns the next event, so a synchronous read is refused instead of
    // racing it.
    if (m_callback) return MF_E_MULTIPLE_BEGIN;
    if (m_events.empty() && (flags & MF_EVENT_FLAG_NO_WAIT)) return MF_E_NO_EVENTS_AVAILABLE;
    // Wakes on a queued event or on Shutdown; the check below turns a shutdown wake-up into
    // MF_E_SHUTDOWN.
    m_arrived.wait(lock, [this] { return m_shutdown || !m_events.empty(); });
    if (m_shutdown) return MF_E_SHUTDOWN;
    *event = m_events.front().Detach();
    m_events.pop_front();
    return S_OK;
}

HRESULT EventQueue::BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) {
    if (!callback) return E_POINTER;
    std::unique_lock lock(m_mutex);
    if (m_shutdown) return MF_E_SHUTDOWN;
    if (m_callback) return MF_E_MULTIPLE_BEGIN;
    m_callback = ComPtr<IMFAsyncCallback>::Share(callback);
    m_state = ComPtr<IUnknown>::Share(state);
    Dispatch(lock);
    return S_OK;
}

HRESULT EventQueue::EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) {
    if (!result || !event) return E_POINTER;
    *event = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_shutdown) return MF_E_SHUTDOWN;
    }
    ComPtr<IUnknown> object;
    HRESULT hr = result->GetObject(object.Put());
    if (FAILED(hr)) return hr;
    // The event comes from the result's object, since Dispatch already took it off the queue.
    return object->QueryInterface(IMFMediaEvent::kIID, reinterpret_cast<void**>(event));
}

HRESULT EventQueue::QueueEvent(MediaEventType type, REFGUID extended, HRESULT status, const PROPVARIANT* value) {
    ComPtr<IMFMediaEvent> event;
    const HRESULT hr = MFCreateMediaEvent(type, extended, status, value, event.Put());
    if (FAILED(hr)) return hr;
    return QueueEventObject(std::move(event));
}

HRESULT EventQueue::QueueEventObject(ComPtr<IMFMediaEvent> event) {
    if (!event) return E_POINTER;
    std::unique_lock lock(m_mutex);
    if (m_shutdown) return MF_E_SHUTDOWN;
    m_events.push_back(std::move(event));
    m_arrived.notify_all();
    Dispatch(lock);
    return S_OK;
}

void EventQueue::Dispatch(std::unique_lock<std::mutex>& lock) {
    if (!m_callback || m_events.empty()) return;
    ComPtr<IMFMediaEvent> event = std::move(m_events.front());
    m_events.pop_front();
    // Moving the callback out frees the slot, so the invoked callback may call BeginGetEvent
    // again.
    ComPtr<IMFAsyncCallback> callback = std::move(m_callback);
    ComPtr<IUnknown> state = std::move(m_state);
    // The result is made and posted without m_mutex held; the lock is taken again because the
    // caller's unique_lock must own it on return.
    lock.unlock();
    ComPtr<IMFAsyncResult> result;
    // If the result cannot be made, the event and callback are released without an Invoke.
    if (SUCCEEDED(MakeAsyncResult(event.Get(), callback.Get(), state.Get(), result.Put()))) {
        PostWork([callback, result] { callback->Invoke(result.Get()); });
    }
    lock.lock();
}

void EventQueue::Shutdown() {
    std::deque<ComPtr<IMFMediaEvent>> events;
    ComPtr<IMFAsyncCallback> callback;
    ComPtr<IUnknown> state;
    {
        std::lock_guard lock(m_mutex);
        m_shutdown = true;
        // Swapping into locals makes the releases run after the lock is left, when the locals go
        // out of scope; a second call finds nothing to release.
        events.swap(m_events);
        callback = std::move(m_callback);
        state = std::move(m_state);
    }
    m_arrived.notify_all();
}

}  // namespace platform::mf
