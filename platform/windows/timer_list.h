// The timers of one thread's message queue (its windows' and its own). A
// timer is never queued: it is looked at when messages are retrieved, and a
// retrieved WM_TIMER moves it one interval on, so it can never be pending twice.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "platform/windows/message_filter.h"

namespace platform::windows {

using Clock = std::chrono::steady_clock;

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    std::chrono::milliseconds interval;
    TIMERPROC proc;
    Clock::time_point due;
};

// Not thread-safe: its queue guards it with the wait lock.
class TimerList {
public:
    // Adds a timer, or replaces the one with the same window and ID.
    void Set(HWND hwnd, UINT_PTR id, std::chrono::milliseconds interval, TIMERPROC proc, Clock::time_point now);
    bool Kill(HWND hwnd, UINT_PTR id);
    void KillWindow(HWND hwnd);
    void Clear();
    bool Contains(HWND hwnd, UINT_PTR id) const;
    bool HasProc(HWND hwnd, UINT_PTR id, TIMERPROC proc) const;
    size_t Size() const { return timers_.size(); }

    // The earliest timer due at now that the filter accepts, or null.
    Timer* FindDue(const MessageFilter& filter, Clock::time_point now);
    // When the next timer the filter accepts falls due.
    std::optional<Clock::time_point> NextDue(const MessageFilter& filter) const;

private:
    std::vector<Timer> timers_;
};

}  // namespace platform::windows
