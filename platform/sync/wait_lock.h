// The one lock behind every kernel-object wait and every message queue. One
// lock for both lets a thread wait for objects and for queue input at once
// without losing a wake-up between the two.
#pragma once

#include <condition_variable>
#include <mutex>

namespace platform::sync {

std::mutex& WaitMutex();

// Condition variable of the plain object waits (WaitForSingleObject and
// WaitForMultipleObjects); used with WaitMutex().
std::condition_variable& ObjectWaitCondition();

// A waiter that does not sleep on ObjectWaitCondition() (a message queue in
// MsgWaitForMultipleObjects) but must still hear when objects change state.
class WaitListener {
public:
    // Called with the wait lock held; must not block.
    virtual void OnObjectsChanged() = 0;

protected:
    ~WaitListener() = default;
};

// Both with the wait lock held. A listener stays registered until removed.
void AddWaitListenerLocked(WaitListener* listener);
void RemoveWaitListenerLocked(WaitListener* listener);

// Wakes every object wait and every listener; with the wait lock held.
void NotifyWaitersLocked();

}  // namespace platform::sync
