// MsgWaitForMultipleObjects: a wait for kernel objects that also ends when
// input arrives in the calling thread's queue.
#include "platform/sync/object_wait.h"
#include "platform/sync/synch.h"
#include "platform/windows/message_queue.h"

namespace {

using platform::sync::WaitMutex;
using platform::windows::MessageQueue;

// Keeps the queue registered for object changes while the wait runs, so that
// a SetEvent wakes the queue's own wait (and its wait hook).
class ObjectChangeSubscription {
public:
    explicit ObjectChangeSubscription(MessageQueue& queue) : queue_(queue) {
        std::lock_guard<std::mutex> lock(WaitMutex());
        platform::sync::AddWaitListenerLocked(&queue_);
    }
    ~ObjectChangeSubscription() {
        std::lock_guard<std::mutex> lock(WaitMutex());
        platform::sync::RemoveWaitListenerLocked(&queue_);
    }
    ObjectChangeSubscription(const ObjectChangeSubscription&) = delete;
    ObjectChangeSubscription& operator=(const ObjectChangeSubscription&) = delete;

private:
    MessageQueue& queue_;
};

}  // namespace

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask) {
    platform::sync::WaitSet set;
    if (nCount >= MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    if (!platform::sync::ResolveWaitSet(nCount, pHandles, fWaitAll != FALSE, &set)) return WAIT_FAILED;
    auto deadline = platform::sync::DeadlineAfter(dwMilliseconds);
    DWORD thread_id = GetCurrentThreadId();
    auto queue = platform::windows::CurrentQueue();
    platform::windows::MessageFilter timer_filter;
    if (!(dwWakeMask & QS_TIMER)) timer_filter.scope = platform::windows::MessageFilter::Scope::Windows;  // none

    ObjectChangeSubscription subscription(*queue);
    for (;;) {
        platform::windows::ServeSentMessages(*queue);
        std::unique_lock<std::mutex> lock(WaitMutex());
        if (queue->HasSentLocked()) continue;
        DWORD result = platform::sync::PollWaitSetLocked(set, thread_id);
        if (result != WAIT_TIMEOUT) return result;
        if (queue->HasInputLocked(dwWakeMask)) return WAIT_OBJECT_0 + nCount;
        if (deadline && platform::sync::WaitClock::now() >= *deadline) return WAIT_TIMEOUT;
        queue->BlockLocked(lock, deadline, timer_filter);
    }
}
