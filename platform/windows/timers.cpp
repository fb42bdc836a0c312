// SetTimer and KillTimer. A window's timers live in its owner thread's queue
// (and die with the window); thread timers in the calling thread's queue.
#include <algorithm>
#include <atomic>

#include "platform/windows/message_queue.h"
#include "platform/windows/window_table.h"

namespace {

using platform::sync::WaitMutex;
using platform::windows::MessageQueue;

// Thread timers get IDs that no other thread timer of the process has had.
std::atomic<UINT_PTR> g_next_thread_timer_id{0x7FFF0001};

// The elapse is clamped into [USER_TIMER_MINIMUM, 0x7FFFFFFF] milliseconds. For example, 0 becomes
// USER_TIMER_MINIMUM and 0xFFFFFFFF becomes 0x7FFFFFFF.
std::chrono::milliseconds TimerInterval(UINT elapse) {
    return std::chrono::milliseconds(std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, 0x7FFFFFFF));
}

UINT_PTR SetWindowTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    auto window = platform::windows::LookupWindow(hwnd);
    if (!window) return 0;
    std::lock_guard<std::mutex> lock(WaitMutex());
    // gone is read under the wait lock, the lock under which RetireWindow sets it, so no timer can
    // be added to a window that has already been retired.
    if (window->gone) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    window->queue->TimersLocked().Set(hwnd, id, TimerInterval(elapse), proc, platform::windows::Clock::now());
    window->queue->TimersChangedLocked();
    // A zero ID is stored as given, but 1 is returned, so a successful call never returns 0.
    return id != 0 ? id : 1;
}

UINT_PTR SetThreadTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) {
    auto queue = platform::windows::CurrentQueue();
    std::lock_guard<std::mutex> lock(WaitMutex());
    // Only the ID of an existing thread timer in this queue is kept, and then that timer is
    // replaced. Any other ID gets a fresh one: SetTimer(nullptr, 5, ...) with no timer 5 returns
    // the next counter value, not 5.
    if (id == 0 || !queue->TimersLocked().Contains(nullptr, id)) id = g_next_thread_timer_id++;
    queue->TimersLocked().Set(nullptr, id, TimerInterval(elapse), proc, platform::windows::Clock::now());
    queue->TimersChangedLocked();
    return id;
}

}  // namespace

// A null window selects a thread timer in the calling thread's queue.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    return hWnd ? SetWindowTimer(hWnd, nIDEvent, uElapse, lpTimerFunc) : SetThreadTimer(nIDEvent, uElapse, lpTimerFunc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    std::shared_ptr<MessageQueue> queue;
    if (hWnd) {
        auto window = platform::windows::LookupWindow(hWnd);
        if (!window) return FALSE;
        queue = window->queue;
    } else {
        queue = platform::windows::CurrentQueue();
    }
    std::lock_guard<std::mutex> lock(WaitMutex());
    // A thread timer is looked for only in the calling thread's queue. Killing a timer that does
    // not exist fails with ERROR_INVALID_PARAMETER.
    if (!queue->TimersLocked().Kill(hWnd, uIDEvent)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
