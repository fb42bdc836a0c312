// The objects of one wait and the check whether the wait is satisfied,
// shared by the object waits and MsgWaitForMultipleObjects.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sync/kernel_object.h"

namespace platform::sync {

using WaitClock = std::chrono::steady_clock;

struct WaitSet {
    std::vector<std::shared_ptr<WaitableObject>> objects;
    bool wait_all = false;
};

// Resolves the handles once, so that a CloseHandle during the wait cannot
// pull an object away. False, with the last error set, for a bad handle
// (ERROR_INVALID_HANDLE) or a handle given twice to a wait for all
// (ERROR_INVALID_PARAMETER).
bool ResolveWaitSet(DWORD count, const HANDLE* handles, bool wait_all, WaitSet* set);

// With the wait lock held: when the wait is satisfied, takes the objects and
// returns WAIT_OBJECT_0 + i or WAIT_ABANDONED + i; otherwise WAIT_TIMEOUT.
// An empty set is never satisfied.
DWORD PollWaitSetLocked(WaitSet& set, DWORD thread_id);

// When a wait of timeout_ms ends; nothing for INFINITE.
std::optional<WaitClock::time_point> DeadlineAfter(DWORD timeout_ms);

}  // namespace platform::sync
