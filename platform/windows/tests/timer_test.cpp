// Window and thread timers on one thread: delivery, TIMERPROCs, replacement,
// and the end of a timer with KillTimer or its window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/sync/synch.h"
#include "testing/watchdog.h"
#include "platform/windows/tests/trace_window.h"
#include "platform/windows/winuser.h"

namespace {

// One TIMERPROC call as logged by RecordTimer. g_timer_calls is shared by the tests here and is
// not cleared in this file.
struct TimerCall {
    HWND hwnd;
    UINT_PTR id;
};
std::vector<TimerCall> g_timer_calls;

// A TIMERPROC that checks it was called for WM_TIMER and appends the window and id.
void RecordTimer(HWND hwnd, UINT message, UINT_PTR id, DWORD /*time*/) {
    EXPECT_EQ(message, WM_TIMER);
    g_timer_calls.push_back({hwnd, id});
}

// The next message, dispatched; fails the test after the watchdog's limit.
MSG NextDispatched() {
    // msg starts zeroed, so its fields are defined even when GetMessageW fails. The failure is
    // recorded as a test error, not thrown.
    MSG msg{};
    EXPECT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
    DispatchMessageW(&msg);
    return msg;
}

TEST(TimerTest, WindowTimerReachesTheProcedureRepeatedly) {
    Watchdog watchdog;
    HWND hwnd = CreateTraceWindow();
    // With a window, SetTimer returns the caller's id, 5, rather than choosing one.
    ASSERT_EQ(SetTimer(hwnd, 5, USER_TIMER_MINIMUM, nullptr), 5u);
    // Each pass waits for one tick. Three ticks from a single SetTimer show the timer rearms after
    // each delivery.
    for (int tick = 0; tick < 3; ++tick) {
        MSG msg = NextDispatched();
        EXPECT_EQ(msg.hwnd, hwnd);
        EXPECT_EQ(msg.message, WM_TIMER);
        EXPECT_EQ(msg.wParam, 5u);
    }
    EXPECT_EQ(Trace().Of(WM_TIMER).size(), 3u);
    DestroyWindow(hwnd);
}

TEST(TimerTest, TimerProcIsCalledInsteadOfTheWindowProcedure) {
    Watchdog watchdog;
    HWND hwnd = CreateTraceWindow();
    // With a TIMERPROC set, DispatchMessageW calls RecordTimer instead of the window procedure, so
    // the trace gets no WM_TIMER.
    SetTimer(hwnd, 9, USER_TIMER_MINIMUM, RecordTimer);
    NextDispatched();
    ASSERT_EQ(g_timer_calls.size(), 1u);
    EXPECT_EQ(g_timer_calls[0].hwnd, hwnd);
    EXPECT_EQ(g_timer_calls[0].id, 9u);
    EXPECT_TRUE(Trace().Of(WM_TIMER).empty());

    // A forged WM_TIMER cannot make DispatchMessageW call an arbitrary function.
    MSG forged{hwnd, WM_TIMER, 10, reinterpret_cast<LPARAM>(&RecordTimer), 0, {0, 0}};
    // The forged message carries id 10, which names no timer, and RecordTimer's address as lParam.
    // Dispatching it leaves the call count at 1.
    DispatchMessageW(&forged);
    EXPECT_EQ(g_timer_calls.size(), 1u);
    DestroyWindow(hwnd);
}

TEST(TimerTest, ThreadTimersGetNewIds) {
    Watchdog watchdog;
    // With a null window, SetTimer ignores the 0 and chooses the id itself. The two calls get
    // distinct nonzero ids.
    UINT_PTR first = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, RecordTimer);
    UINT_PTR second = SetTimer(nullptr, 0, 100000, RecordTimer);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    // Passing an existing thread-timer id replaces that timer and returns the same id.
    EXPECT_EQ(SetTimer(nullptr, second, 100000, RecordTimer), second);  // replaced, same ID

    // Only first, at USER_TIMER_MINIMUM, can be due here, since second's interval is 100000 ms.
    // The single dispatched call therefore names first.
    MSG msg = NextDispatched();
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(msg.wParam, first);
    ASSERT_EQ(g_timer_calls.size(), 1u);
    EXPECT_EQ(g_timer_calls[0].id, first);
    EXPECT_TRUE(KillTimer(nullptr, first));
    EXPECT_TRUE(KillTimer(nullptr, second));
}

TEST(TimerTest, DueTimerIsQueuedOnlyOnce) {
    HWND hwnd = CreateTraceWindow();
    SetTimer(hwnd, 1, 200, nullptr);
    // About three 200 ms intervals pass, yet PeekMessageW below finds a single WM_TIMER. A due
    // timer gives one message when looked for, not one per interval missed.
    Sleep(700);  // several intervals pass without anyone looking at the queue

    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(hwnd);
}

TEST(TimerTest, PostedMessagesComeBeforeADueTimer) {
    Watchdog watchdog;
    HWND hwnd = CreateTraceWindow();
    SetTimer(hwnd, 1, USER_TIMER_MINIMUM, nullptr);
    // The wait returns once the timer is due, so the timer is already pending when WM_USER is
    // posted. The posted message is still removed first.
    ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_TIMER), WAIT_OBJECT_0);
    PostMessageW(hwnd, WM_USER, 0, 0);

    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    DestroyWindow(hwnd);
}

TEST(TimerTest, KilledTimerStops) {
    HWND hwnd = CreateTraceWindow();
    SetTimer(hwnd, 3, USER_TIMER_MINIMUM, nullptr);
    EXPECT_TRUE(KillTimer(hwnd, 3));
    // The second KillTimer fails because the id is already gone.
    EXPECT_FALSE(KillTimer(hwnd, 3));
    // With the timer killed and nothing posted, a 100 ms wait for any input times out.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT), WAIT_TIMEOUT);
    DestroyWindow(hwnd);
}

TEST(TimerTest, TimersDieWithTheirWindow) {
    HWND hwnd = CreateTraceWindow();
    HWND child = CreateTraceWindow(hwnd, 1);
    SetTimer(hwnd, 1, USER_TIMER_MINIMUM, nullptr);
    SetTimer(child, 2, USER_TIMER_MINIMUM, RecordTimer);
    // Destroying hwnd also destroys child, which ends both timers, including child's TIMERPROC
    // timer.
    DestroyWindow(hwnd);

    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_FALSE(KillTimer(hwnd, 1));
    // SetTimer on a destroyed window returns 0 with ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_EQ(SetTimer(hwnd, 1, USER_TIMER_MINIMUM, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_TRUE(Trace().Of(WM_TIMER).empty());
    EXPECT_TRUE(g_timer_calls.empty());
}

TEST(TimerTest, FiltersApplyToTimers) {
    Watchdog watchdog;
    HWND a = CreateTraceWindow();
    HWND b = CreateTraceWindow();
    SetTimer(a, 1, USER_TIMER_MINIMUM, nullptr);
    SetTimer(b, 2, USER_TIMER_MINIMUM, nullptr);

    MSG msg;
    // The window filter on b yields b's timer even if a's timer is due as well.
    ASSERT_GT(GetMessageW(&msg, b, 0, 0), 0);
    EXPECT_EQ(msg.hwnd, b);
    EXPECT_EQ(msg.wParam, 2u);
    // A WM_TIMER..WM_TIMER range accepts any window's timer message.
    ASSERT_GT(GetMessageW(&msg, nullptr, WM_TIMER, WM_TIMER), 0);
    EXPECT_EQ(msg.message, WM_TIMER);
    // A WM_USER range matches no timer, so nothing is found.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    DestroyWindow(a);
    DestroyWindow(b);
}

}  // namespace

namespace {

// INVALID_HANDLE_VALUE is the current process's pseudo handle.
DWORD UserObjects() { return GetGuiResources(INVALID_HANDLE_VALUE, GR_USEROBJECTS); }

// A test that counts what is left behind sees every window and timer.
TEST(GuiResourcesTest, CountWindowsAndTimersUntilTheyEnd) {
    Watchdog watchdog;
    const DWORD before = UserObjects();
    HWND hwnd = CreateTraceWindow();
    // One window adds one user object.
    EXPECT_EQ(UserObjects(), before + 1);
    ASSERT_NE(SetTimer(hwnd, 7, 60000, nullptr), 0u);
    const UINT_PTR threadTimer = SetTimer(nullptr, 0, 60000, nullptr);
    ASSERT_NE(threadTimer, 0u);
    // The window's timer and the thread timer add one each, giving before + 3.
    EXPECT_EQ(UserObjects(), before + 3);
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
    EXPECT_TRUE(DestroyWindow(hwnd));
    EXPECT_EQ(UserObjects(), before) << "the window's timer ends with it";
    // The GDI count for this process is expected to be 0.
    EXPECT_EQ(GetGuiResources(INVALID_HANDLE_VALUE, GR_GDIOBJECTS), 0u);
    // Any handle other than INVALID_HANDLE_VALUE gives 0 with ERROR_ACCESS_DENIED.
    EXPECT_EQ(GetGuiResources(reinterpret_cast<HANDLE>(0x1234), GR_USEROBJECTS), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
