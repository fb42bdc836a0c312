// Sleep and the millisecond tick counts, all on the monotonic clock.
#include <chrono>
#include <thread>

#include "platform/sync/synch.h"
#include "platform/windows/winuser.h"

void Sleep(DWORD dwMilliseconds) {
    if (dwMilliseconds == INFINITE) {
        for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
    }
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

ULONGLONG GetTickCount64() {
    auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

// Wraps after about 49.7 days, as the platform's does.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }
