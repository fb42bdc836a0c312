// The message queue of one thread: sent messages from other threads, posted
// messages, the quit flag and the thread's timers, and the way the thread
// blocks until any of them needs it. Other threads only add to a queue; the
// owner thread takes from it.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/sync/wait_lock.h"
#include "platform/windows/message_filter.h"
#include "platform/windows/message_wait_hook.h"
#include "platform/windows/sent_message.h"
#include "platform/windows/timer_list.h"

namespace platform::windows {

// Every member function named ...Locked needs the wait lock
// (platform::sync::WaitMutex()), which guards all queue state.
class MessageQueue final : public std::enable_shared_from_this<MessageQueue>, public platform::sync::WaitListener {
public:
    explicit MessageQueue(DWORD thread_id) : thread_id_(thread_id) {}

    DWORD ThreadId() const { return thread_id_; }
    bool ClosedLocked() const { return closed_; }

    // Both false once the owner thread has ended.
    bool PostLocked(const MSG& message);
    bool AddSentLocked(std::shared_ptr<SentMessage> sent);
    std::shared_ptr<SentMessage> TakeSentLocked();
    bool HasSentLocked() const { return !sent_.empty(); }
    void PostQuitLocked(int exit_code);

    // Call TimersChangedLocked after changing the timers, so that a blocked
    // owner recomputes how long it may sleep.
    TimerList& TimersLocked() { return timers_; }
    void TimersChangedLocked() { WakeLocked(); }

    // Posted messages in order, then WM_QUIT, then a due timer.
    bool TakeMessageLocked(const MessageFilter& filter, bool remove, MSG* message);
    // Whether a posted message, WM_QUIT or a due timer matches the QS_* mask.
    bool HasInputLocked(DWORD wake_mask) const;

    // Drops everything that is queued for a window that is going away.
    void ForgetWindowLocked(HWND hwnd);
    // The owner thread ends: answers waiting senders with 0, drops the rest.
    void CloseLocked();

    void SetHookLocked(MessageWaitHook* hook) { hook_ = hook; }
    void WakeLocked();
    // On the owner thread: sleeps until woken, until `until` or until a timer
    // the filter accepts falls due; through the wait hook when there is one.
    void BlockLocked(std::unique_lock<std::mutex>& lock, std::optional<Clock::time_point> until,
                     const MessageFilter& timer_filter);
    // On the owner thread: sleeps until woken, never through the hook (used
    // while waiting for the answer to a sent message).
    void BlockForAnswerLocked(std::unique_lock<std::mutex>& lock) { wake_.wait(lock); }

    void OnObjectsChanged() override { WakeLocked(); }

private:
    const DWORD thread_id_;
    std::condition_variable wake_;
    std::deque<MSG> posted_;
    std::deque<std::shared_ptr<SentMessage>> sent_;
    TimerList timers_;
    bool quit_ = false;
    int quit_code_ = 0;
    bool closed_ = false;
    MessageWaitHook* hook_ = nullptr;
};

// The calling thread's queue, created on first use and closed when the
// thread ends.
std::shared_ptr<MessageQueue> CurrentQueue();
// With the wait lock held: the queue of a thread, or null.
std::shared_ptr<MessageQueue> FindQueueLocked(DWORD thread_id);
// The timers of every thread's queue together.
size_t CountTimers();

}  // namespace platform::windows
