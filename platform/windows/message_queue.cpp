/*
 * Runs one thread's message queue. Other threads add posted messages, sent messages and quit
 * requests under the wait lock, and each add wakes the owner through the condition variable and
 * through any installed wait hook. The owner takes posted messages first, then WM_QUIT, then a due
 * timer. It blocks in BlockLocked until it is woken, or until the earlier of its deadline and the
 * next accepted timer. Closing the queue answers pending senders with 0 and makes later adds fail.
 */
#include "platform/windows/message_queue.h"

#include <algorithm>

namespace platform::windows {
namespace {

constexpr DWORD kPostedInput = QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;

// Turns an optional deadline into the hook's millisecond timeout: no deadline gives -1 and a past
// one gives 0. The remainder is rounded up, so 2.3 ms left gives 3 and the hook does not wake just
// before the timer is due.
int HookTimeout(std::optional<Clock::time_point> until) {
    if (!until) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, 0x7FFFFFFF));
}

// An empty deadline means no limit, so the other one wins.
std::optional<Clock::time_point> Earliest(std::optional<Clock::time_point> a, std::optional<Clock::time_point> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

bool MessageQueue::PostLocked(const MSG& message) {
    if (closed_) return false;
    posted_.push_back(message);
    WakeLocked();
    return true;
}

bool MessageQueue::AddSentLocked(std::shared_ptr<SentMessage> sent) {
    if (closed_) return false;
    sent_.push_back(std::move(sent));
    WakeLocked();
    return true;
}

std::shared_ptr<SentMessage> MessageQueue::TakeSentLocked() {
    if (sent_.empty()) return nullptr;
    std::shared_ptr<SentMessage> sent = std::move(sent_.front());
    sent_.pop_front();
    return sent;
}

void MessageQueue::PostQuitLocked(int exit_code) {
    quit_ = true;
    quit_code_ = exit_code;
    WakeLocked();
}

bool MessageQueue::TakeMessageLocked(const MessageFilter& filter, bool remove, MSG* message) {
    auto posted = std::find_if(posted_.begin(), posted_.end(),
                               [&](const MSG& m) { return filter.Accepts(m.hwnd, m.message); });
    if (posted != posted_.end()) {
        *message = *posted;
        if (remove) posted_.erase(posted);
        return true;
    }
    if (quit_) {
        *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(quit_code_), 0, GetTickCount(), {0, 0}};
        // The flag is cleared only when the message is removed, so a peek leaves WM_QUIT pending
        // for the next take.
        if (remove) quit_ = false;
        return true;
    }
    Clock::time_point now = Clock::now();
    if (Timer* timer = timers_.FindDue(filter, now)) {
        *message = MSG{timer->hwnd, WM_TIMER, timer->id, reinterpret_cast<LPARAM>(timer->proc), GetTickCount(), {0, 0}};
        // The timer is rearmed one interval from now, not from its old due time, so an owner that
        // falls behind gets one WM_TIMER rather than a burst of them.
        if (remove) timer->due = now + timer->interval;
        return true;
    }
    return false;
}

bool MessageQueue::HasInputLocked(DWORD wake_mask) const {
    // The posted-message bits cover both the posted queue and the quit flag; sent messages are not
    // checked here.
    if ((wake_mask & kPostedInput) && (!posted_.empty() || quit_)) return true;
    if (!(wake_mask & QS_TIMER)) return false;
    // Timers are checked with a default-constructed filter, not with the filter a caller passes to
    // TakeMessageLocked.
    auto next = timers_.NextDue(MessageFilter{});
    return next && *next <= Clock::now();
}

void MessageQueue::ForgetWindowLocked(HWND hwnd) {
    std::erase_if(posted_, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    timers_.KillWindow(hwnd);
    auto for_window = [hwnd](const std::shared_ptr<SentMessage>& s) { return s->hwnd == hwnd; };
    // Senders blocked on this window are answered with 0 before their entries are dropped;
    // otherwise nothing would ever answer them.
    for (auto& sent : sent_)
        if (for_window(sent)) AnswerLocked(*sent, 0);
    std::erase_if(sent_, for_window);
}

void MessageQueue::CloseLocked() {
    closed_ = true;
    for (auto& sent : sent_) AnswerLocked(*sent, 0);
    sent_.clear();
    posted_.clear();
    timers_.Clear();
    quit_ = false;
    // Clearing the hook keeps later WakeLocked calls from other threads away from a hook whose
    // thread has ended.
    hook_ = nullptr;
}

void MessageQueue::WakeLocked() {
    wake_.notify_all();
    if (hook_) hook_->Wake();
}

void MessageQueue::BlockLocked(std::unique_lock<std::mutex>& lock, std::optional<Clock::time_point> until,
                               const MessageFilter& timer_filter) {
    // Capping the wait at the next accepted timer lets a due timer end the sleep without any wake.
    until = Earliest(until, timers_.NextDue(timer_filter));
    if (hook_) {
        // The toolkit runs its own events meanwhile and may call back into the
        // window system, so the lock is let go. A Wake() that comes before
        // Wait() makes Wait() return at once, so nothing is missed.
        MessageWaitHook* hook = hook_;
        // The hook is read into a local first because hook_ may change while the lock is released.
        lock.unlock();
        hook->Wait(HookTimeout(until));
        lock.lock();
    } else if (until) {
        // A spurious or timed-out return is harmless, because callers recheck the queue in a loop.
        wake_.wait_until(lock, *until);
    } else {
        wake_.wait(lock);
    }
}

}  // namespace platform::windows
