// The handle table behind every kernel-object HANDLE, for the platform's own
// services (events, mutexes, threads, driver files). Product code never uses
// this header; it calls the platform operations instead.
#pragma once

#include <functional>
#include <memory>

#include "platform/types/wintypes.h"

// Base of every object a HANDLE can name. CloseHandle drops the table's
// reference; the object lives on while a wait or a call still holds one.
class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// An object that waits can watch. Implementations call NotifyWaiters() after
// becoming signalled; TryAcquire() is called with the wait lock held and
// consumes the signal where the object's kind says so (auto-reset event,
// mutex ownership).
class WaitableObject : public KernelObject {
public:
    // True when signalled; consumes an auto-reset signal or takes ownership.
    virtual bool TryAcquire(DWORD thread_id) = 0;
    // True when TryAcquire(thread_id) would succeed; consumes nothing. Called
    // with the wait lock held, so that a wait for all objects can check every
    // one before it takes any.
    virtual bool IsSignalled(DWORD thread_id) const = 0;
    // True when the acquisition above came from an abandoned mutex.
    virtual bool WasAbandoned() const { return false; }

protected:
    // Wakes every wait so that it looks at its objects again. Takes the wait
    // lock itself: call it without holding it.
    void NotifyWaiters();
};

// Enters an object into the table and returns its new handle (never a value
// handed out before), or null when object is null.
HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null for a handle that is not (or no longer)
// in the table.
std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupKernelObjectAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupKernelObject(handle));
}
