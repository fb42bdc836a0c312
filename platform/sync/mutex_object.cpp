/*
 * Implements the recursive mutex kernel object together with CreateMutexW and ReleaseMutex. An
 * owner of 0 means unowned. The waits take the mutex through TryAcquire under the wait lock.
 * Release takes that lock itself, drops one level of recursion and wakes the waits once the count
 * reaches zero. A mutex whose owner thread is no longer alive counts as signalled, and the thread
 * that takes it next sees WasAbandoned true.
 */
#include "platform/sync/mutex_object.h"

#include <mutex>

#include "platform/sync/synch.h"
#include "platform/sync/thread_registry.h"
#include "platform/sync/wait_lock.h"
#include "platform/windows/winuser.h"

namespace platform::sync {

// A mutex created owned starts at recursion 1, so its creator must release it once more than it
// has waited on it.
MutexObject::MutexObject(DWORD initial_owner) : owner_(initial_owner), recursion_(initial_owner != 0 ? 1 : 0) {}

bool MutexObject::TryAcquire(DWORD thread_id) {
    if (!IsSignalled(thread_id)) return false;
    if (owner_ == thread_id) {
        ++recursion_;
        abandoned_ = false;
        return true;
    }
    // IsSignalled has just passed, so a nonzero owner other than this thread must be dead. For
    // example, owner 12 has ended and thread 40 takes the mutex: abandoned_ becomes true, owner_
    // becomes 40 and recursion_ becomes 1.
    abandoned_ = owner_ != 0;  // a live owner was ruled out above
    owner_ = thread_id;
    recursion_ = 1;
    return true;
}

bool MutexObject::IsSignalled(DWORD thread_id) const {
    return owner_ == 0 || owner_ == thread_id || !IsThreadAliveLocked(owner_);
}

bool MutexObject::WasAbandoned() const { return abandoned_; }

bool MutexObject::Release(DWORD thread_id) {
    std::lock_guard<std::mutex> lock(WaitMutex());
    if (owner_ != thread_id || recursion_ == 0) return false;
    if (--recursion_ == 0) {
        owner_ = 0;
        NotifyWaitersLocked();
    }
    return true;
}

}  // namespace platform::sync

HANDLE CreateMutexW(void* /*lpMutexAttributes*/, BOOL bInitialOwner, LPCWSTR /*lpName*/) {
    DWORD owner = bInitialOwner ? GetCurrentThreadId() : 0;
    return RegisterKernelObject(std::make_shared<platform::sync::MutexObject>(owner));
}

BOOL ReleaseMutex(HANDLE hMutex) {
    auto mutex = LookupKernelObjectAs<platform::sync::MutexObject>(hMutex);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!mutex->Release(GetCurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
