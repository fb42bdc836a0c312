/*
 * Implements the event kernel object and the CreateEventW, SetEvent and ResetEvent calls on it.
 * CreateEventW enters a new EventObject into the handle table. SetEvent and ResetEvent look up
 * that handle, fail with ERROR_INVALID_HANDLE when it names no event, and change signalled_ under
 * the wait lock. Set also wakes the waits so that they poll again. TryAcquire and IsSignalled are
 * only called by the waits, with that lock already held.
 */
#include "platform/sync/event_object.h"

#include <mutex>

#include "platform/sync/synch.h"
#include "platform/sync/wait_lock.h"

namespace platform::sync {

EventObject::EventObject(bool manual_reset, bool initially_signalled)
    : manual_reset_(manual_reset), signalled_(initially_signalled) {}

bool EventObject::TryAcquire(DWORD /*thread_id*/) {
    if (!signalled_) return false;
    // An auto-reset event clears itself on the one wait it satisfies, so one waiter gets through
    // per Set; a manual-reset event stays signalled.
    if (!manual_reset_) signalled_ = false;
    return true;
}

bool EventObject::IsSignalled(DWORD /*thread_id*/) const { return signalled_; }

void EventObject::Set() {
    std::lock_guard<std::mutex> lock(WaitMutex());
    signalled_ = true;
    NotifyWaitersLocked();
}

void EventObject::Reset() {
    std::lock_guard<std::mutex> lock(WaitMutex());
    signalled_ = false;
}

}  // namespace platform::sync

namespace {

// The cast makes a handle to a mutex or to any other kind of object fail here just like an unknown
// handle.
std::shared_ptr<platform::sync::EventObject> FindEvent(HANDLE handle) {
    auto event = LookupKernelObjectAs<platform::sync::EventObject>(handle);
    if (!event) SetLastError(ERROR_INVALID_HANDLE);
    return event;
}

}  // namespace

HANDLE CreateEventW(void* /*lpEventAttributes*/, BOOL bManualReset, BOOL bInitialState, LPCWSTR /*lpName*/) {
    return RegisterKernelObject(
        std::make_shared<platform::sync::EventObject>(bManualReset != FALSE, bInitialState != FALSE));
}

BOOL SetEvent(HANDLE hEvent) {
    auto event = FindEvent(hEvent);
    if (!event) return FALSE;
    event->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
    auto event = FindEvent(hEvent);
    if (!event) return FALSE;
    event->Reset();
    return TRUE;
}
