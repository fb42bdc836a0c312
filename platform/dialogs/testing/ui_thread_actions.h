// UiThreadActions: runs closures on the thread that created it, from inside
// whatever message loop that thread is running (a modal dialog, a message
// box), so a test can act while DoModal() has not returned.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "platform/windows/winuser.h"

class UiThreadActions {
public:
    // Creates a message window on the calling thread.
    UiThreadActions();
    ~UiThreadActions();
    UiThreadActions(const UiThreadActions&) = delete;
    UiThreadActions& operator=(const UiThreadActions&) = delete;

    // Any thread. The action runs on the owning thread once it pumps
    // messages, in posting order with everything else posted there.
    void Post(std::function<void()> action);
    // Owning thread. Runs the action when a timer of this many milliseconds
    // fires (timers come after posted messages).
    void PostAfter(UINT delay_ms, std::function<void()> action);

private:
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void RunNext();
    void RunTimer(UINT_PTR id);

    HWND m_hwnd = nullptr;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_actions;
    std::deque<std::pair<UINT_PTR, std::function<void()>>> m_timed;
    UINT_PTR m_next_timer = 1;
};
