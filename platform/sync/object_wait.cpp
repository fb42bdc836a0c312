/*
 * Implements WaitForSingleObject and WaitForMultipleObjects on top of the shared wait lock and
 * condition. The handles are resolved into a WaitSet once. The wait then polls that set under the
 * lock and sleeps on the condition until a Set or Release notifies it or the deadline passes. A
 * wait for any takes the first signalled object in handle order. A wait for all checks every
 * object before taking any, so a failed attempt consumes nothing. WaitForSingleObject is a wait
 * for any over one handle.
 */
#include "platform/sync/object_wait.h"

#include <algorithm>
#include <mutex>

#include "platform/sync/synch.h"
#include "platform/sync/wait_lock.h"
#include "platform/windows/winuser.h"

namespace platform::sync {
namespace {

// Compares the resolved objects rather than the handle values; the quadratic scan is bounded
// because ResolveWaitSet has already limited the count to 64.
bool HasDuplicates(const std::vector<std::shared_ptr<WaitableObject>>& objects) {
    for (size_t i = 0; i < objects.size(); ++i)
        for (size_t j = i + 1; j < objects.size(); ++j)
            if (objects[i] == objects[j]) return true;
    return false;
}

DWORD AcquireAnyLocked(WaitSet& set, DWORD thread_id) {
    for (DWORD i = 0; i < set.objects.size(); ++i) {
        WaitableObject& object = *set.objects[i];
        // The index goes into the result, so that a third object which is an abandoned mutex gives
        // WAIT_ABANDONED + 2, that is 0x82.
        if (object.TryAcquire(thread_id)) return (object.WasAbandoned() ? WAIT_ABANDONED : WAIT_OBJECT_0) + i;
    }
    return WAIT_TIMEOUT;
}

DWORD AcquireAllLocked(WaitSet& set, DWORD thread_id) {
    // Everything is checked before anything is taken; taking an auto-reset event first and only
    // then finding another object clear would use up its signal for nothing.
    bool all = std::all_of(set.objects.begin(), set.objects.end(),
                           [thread_id](const auto& object) { return object->IsSignalled(thread_id); });
    if (!all) return WAIT_TIMEOUT;
    DWORD result = WAIT_OBJECT_0;
    for (DWORD i = 0; i < set.objects.size(); ++i) {
        // The TryAcquire result is not checked, because IsSignalled just held true under the same
        // lock. Only the first abandoned mutex is reported, though later ones are still taken.
        set.objects[i]->TryAcquire(thread_id);
        if (result == WAIT_OBJECT_0 && set.objects[i]->WasAbandoned()) result = WAIT_ABANDONED + i;
    }
    return result;
}

}  // namespace

bool ResolveWaitSet(DWORD count, const HANDLE* handles, bool wait_all, WaitSet* set) {
    // The count is checked before any lookup, so 65 valid handles still fail with
    // ERROR_INVALID_PARAMETER. A count of 0 passes here, and WaitForMultipleObjects rejects it
    // itself.
    if (count > MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    set->wait_all = wait_all;
    set->objects.clear();
    for (DWORD i = 0; i < count; ++i) {
        auto object = LookupKernelObjectAs<WaitableObject>(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        set->objects.push_back(std::move(object));
    }
    // Only a wait for all rejects repeats; a wait for any may name an object twice and reports the
    // lower index.
    if (wait_all && HasDuplicates(set->objects)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

DWORD PollWaitSetLocked(WaitSet& set, DWORD thread_id) {
    if (set.objects.empty()) return WAIT_TIMEOUT;
    return set.wait_all ? AcquireAllLocked(set, thread_id) : AcquireAnyLocked(set, thread_id);
}

// A timeout of 0 gives a deadline of now, so the wait polls, finds the deadline already passed and
// polls once more.
std::optional<WaitClock::time_point> DeadlineAfter(DWORD timeout_ms) {
    if (timeout_ms == INFINITE) return std::nullopt;
    return WaitClock::now() + std::chrono::milliseconds(timeout_ms);
}

}  // namespace platform::sync

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    using namespace platform::sync;
    WaitSet set;
    if (nCount == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    if (!ResolveWaitSet(nCount, lpHandles, bWaitAll != FALSE, &set)) return WAIT_FAILED;
    auto deadline = DeadlineAfter(dwMilliseconds);
    DWORD thread_id = GetCurrentThreadId();
    // The lock is held from the first poll until the thread sleeps; Set and Release notify under
    // the same lock, so a signal between a poll and the sleep cannot be missed.
    std::unique_lock<std::mutex> lock(WaitMutex());
    for (;;) {
        DWORD result = PollWaitSetLocked(set, thread_id);
        if (result != WAIT_TIMEOUT) return result;
        if (!deadline) {
            ObjectWaitCondition().wait(lock);
        } else if (ObjectWaitCondition().wait_until(lock, *deadline) == std::cv_status::timeout) {
            return PollWaitSetLocked(set, thread_id);
        }
    }
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}
