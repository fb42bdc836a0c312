// An event kernel object: manual-reset events stay signalled until reset,
// auto-reset events let exactly one wait through per SetEvent.
#pragma once

#include "platform/sync/kernel_object.h"

namespace platform::sync {

class EventObject final : public WaitableObject {
public:
    EventObject(bool manual_reset, bool initially_signalled);

    bool TryAcquire(DWORD thread_id) override;
    bool IsSignalled(DWORD thread_id) const override;
    void Set();
    void Reset();

private:
    const bool manual_reset_;
    bool signalled_;  // guarded by the wait lock
};

}  // namespace platform::sync
