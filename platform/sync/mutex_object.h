// A mutex kernel object: recursive, owned by one thread at a time. When its
// owner ends without releasing it, the next thread to take it is told that
// it was abandoned.
#pragma once

#include "platform/sync/kernel_object.h"

namespace platform::sync {

class MutexObject final : public WaitableObject {
public:
    explicit MutexObject(DWORD initial_owner);

    bool TryAcquire(DWORD thread_id) override;
    bool IsSignalled(DWORD thread_id) const override;
    bool WasAbandoned() const override;
    // False when thread_id does not own the mutex.
    bool Release(DWORD thread_id);

private:
    // All guarded by the wait lock.
    DWORD owner_;
    DWORD recursion_;
    bool abandoned_ = false;  // about the latest acquisition only
};

}  // namespace platform::sync
