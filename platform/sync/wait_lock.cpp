#include "platform/sync/wait_lock.h"

#include <algorithm>
#include <vector>

#include "platform/sync/kernel_object.h"
#include "platform/sync/priority_inheritance.h"

namespace platform::sync {
namespace {

// Lives for the process: threads may still wait while statics are destroyed.
// Every wait and every message queue takes the lock, real-time threads too.
struct WaitState {
    WaitState() { InheritPriority(mutex); }
    std::mutex mutex;
    std::condition_variable objects_changed;
    std::vector<WaitListener*> listeners;
};

WaitState& State() {
    static WaitState* state = new WaitState;
    return *state;
}

}  // namespace

std::mutex& WaitMutex() { return State().mutex; }

std::condition_variable& ObjectWaitCondition() { return State().objects_changed; }

void AddWaitListenerLocked(WaitListener* listener) { State().listeners.push_back(listener); }

void RemoveWaitListenerLocked(WaitListener* listener) {
    auto& listeners = State().listeners;
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end()) listeners.erase(it);
}

void NotifyWaitersLocked() {
    State().objects_changed.notify_all();
    for (WaitListener* listener : State().listeners) listener->OnObjectsChanged();
}

}  // namespace platform::sync

void WaitableObject::NotifyWaiters() {
    std::lock_guard<std::mutex> lock(platform::sync::WaitMutex());
    platform::sync::NotifyWaitersLocked();
}
