/*
 * Holds timers in a flat list where each (window, id) pair appears at most once. Set adds or
 * replaces, and Kill and KillWindow remove. FindDue and NextDue scan the list through a
 * MessageFilter for WM_TIMER: one picks the earliest timer already due, the other reports the
 * earliest due time of any accepted timer. Every call walks the whole list.
 */
#include "platform/windows/timer_list.h"

#include <algorithm>

namespace platform::windows {

void TimerList::Set(HWND hwnd, UINT_PTR id, std::chrono::milliseconds interval, TIMERPROC proc,
                    Clock::time_point now) {
    // The due time is now + interval. Setting an existing (hwnd, id) overwrites that entry whole,
    // restarting its countdown with the new interval and proc.
    Timer timer{hwnd, id, interval, proc, now + interval};
    for (Timer& existing : timers_) {
        if (existing.hwnd == hwnd && existing.id == id) {
            existing = timer;
            return;
        }
    }
    timers_.push_back(timer);
}

// Removes at most one entry, since Set keeps pairs unique. Returns false when the pair is absent.
bool TimerList::Kill(HWND hwnd, UINT_PTR id) {
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

void TimerList::KillWindow(HWND hwnd) {
    std::erase_if(timers_, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void TimerList::Clear() { timers_.clear(); }

bool TimerList::Contains(HWND hwnd, UINT_PTR id) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
}

bool TimerList::HasProc(HWND hwnd, UINT_PTR id, TIMERPROC proc) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

// Among accepted timers whose due time is not after now, returns the earliest. The strict < keeps
// the first in list order on ties. It returns null if none is due, and the due time is left
// unchanged.
Timer* TimerList::FindDue(const MessageFilter& filter, Clock::time_point now) {
    Timer* earliest = nullptr;
    for (Timer& timer : timers_) {
        if (timer.due > now || !filter.Accepts(timer.hwnd, WM_TIMER)) continue;
        if (!earliest || timer.due < earliest->due) earliest = &timer;
    }
    return earliest;
}

// Unlike FindDue, this ignores the current time, so the result may already be past. It is empty
// when the filter accepts no timer.
std::optional<Clock::time_point> TimerList::NextDue(const MessageFilter& filter) const {
    std::optional<Clock::time_point> next;
    for (const Timer& timer : timers_) {
        if (!filter.Accepts(timer.hwnd, WM_TIMER)) continue;
        if (!next || timer.due < *next) next = timer.due;
    }
    return next;
}

}  // namespace platform::windows
