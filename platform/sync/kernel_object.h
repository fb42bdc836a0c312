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
    // True when the acquisition above came from an abandoned mutex.
    virtual bool WasAbandoned() const { return false; }

protected:
    void NotifyWaiters();
};

HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle);

template <typename T>
std::shared_ptr<T> LookupKernelObjectAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(LookupKernelObject(handle));
}
