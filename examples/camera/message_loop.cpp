// The example's message loop, on the platform's windows and messages.
#include "message_loop.h"

#include "platform/com/com_runtime.h"
#include "platform/windows/winuser.h"

namespace example_host {

// SUCCEEDED also accepts S_FALSE, which a thread already in the runtime gets, so every true answer
// still needs its LeaveComponentRuntime.
bool JoinComponentRuntime() { return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }

void LeaveComponentRuntime() { CoUninitialize(); }

bool DispatchMessagesUntil(const std::function<bool()>& done, int timeoutMs) {
    const ULONGLONG ullDeadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // done() is checked only after the queue is drained, so with timeoutMs 0 pending messages
        // are still dispatched once.
        if (done()) return true;
        if (GetTickCount64() >= ullDeadline) return false;
        // The wait ends early when input arrives and after 20 ms at most.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

}  // namespace example_host
