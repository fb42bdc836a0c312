/*
 * Drains the thread's whole message queue, checks done() only after dispatching, then waits up to
 * 20 ms for new input before the next round. Even with a zero timeout, done() is evaluated once
 * before false is returned.
 */
#include "testing/message_pump.h"

#include "platform/windows/winuser.h"

namespace devhub_test {

bool PumpMessagesUntil(const std::function<bool()>& done, int timeoutMs) {
    const ULONGLONG ullDeadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        if (GetTickCount64() >= ullDeadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

}  // namespace devhub_test
