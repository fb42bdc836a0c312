// A thread kernel object: signalled when its thread has ended, holding the
// thread's exit code from then on.
#pragma once

#include "platform/sync/kernel_object.h"

namespace platform::sync {

class ThreadObject final : public WaitableObject {
public:
    bool TryAcquire(DWORD thread_id) override;
    bool IsSignalled(DWORD thread_id) const override;
    void Finish(DWORD exit_code);
    // STILL_ACTIVE while the thread runs.
    DWORD ExitCode() const;

private:
    // Guarded by the wait lock.
    bool finished_ = false;
    DWORD exit_code_ = 0;
};

}  // namespace platform::sync
