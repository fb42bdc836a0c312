// The process-wide table of message queues by thread, and the creation and
// end of the calling thread's queue.
#include <unordered_map>

#include "platform/sync/thread_registry.h"
#include "platform/windows/message_queue.h"
#include "platform/windows/window_table.h"

namespace platform::windows {
namespace {

using platform::sync::WaitMutex;

// Guarded by the wait lock; lives for the process.
std::unordered_map<DWORD, std::shared_ptr<MessageQueue>>& QueuesLocked() {
    static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<MessageQueue>>;
    return *queues;
}

// Plain pointer: stays readable while the thread's thread_local objects are
// destroyed. The table (or the exit action) keeps the queue alive.
thread_local MessageQueue* t_queue = nullptr;

void CloseQueue(const std::shared_ptr<MessageQueue>& queue) {
    std::lock_guard<std::mutex> lock(WaitMutex());
    queue->CloseLocked();
    QueuesLocked().erase(queue->ThreadId());
}

void EndQueue(const std::shared_ptr<MessageQueue>& queue) {
    CloseQueue(queue);
    t_queue = nullptr;
    DiscardWindowsOfThread(queue->ThreadId());
}

}  // namespace

std::shared_ptr<MessageQueue> CurrentQueue() {
    if (t_queue) return t_queue->shared_from_this();
    auto queue = std::make_shared<MessageQueue>(GetCurrentThreadId());
    {
        std::lock_guard<std::mutex> lock(WaitMutex());
        QueuesLocked()[queue->ThreadId()] = queue;
    }
    t_queue = queue.get();
    if (!platform::sync::AtThreadExit([queue] { EndQueue(queue); })) {
        // Asked for while the thread is already ending: the queue is born
        // closed, so that nothing waits for it.
        CloseQueue(queue);
        t_queue = nullptr;
    }
    return queue;
}

std::shared_ptr<MessageQueue> FindQueueLocked(DWORD thread_id) {
    auto it = QueuesLocked().find(thread_id);
    return it == QueuesLocked().end() ? nullptr : it->second;
}

size_t CountTimers() {
    std::lock_guard<std::mutex> lock(WaitMutex());
    size_t count = 0;
    for (const auto& [thread_id, queue] : QueuesLocked()) count += queue->TimersLocked().Size();
    return count;
}

}  // namespace platform::windows

void SetThreadMessageWaitHook(MessageWaitHook* hook) {
    auto queue = platform::windows::CurrentQueue();
    std::lock_guard<std::mutex> lock(platform::sync::WaitMutex());
    queue->SetHookLocked(hook);
    // A wait already running on this thread goes back round and sees the change.
    queue->WakeLocked();
}
