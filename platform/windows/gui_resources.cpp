// GetGuiResources: what the process holds of the window manager.
#include "platform/windows/message_queue.h"
#include "platform/windows/window_table.h"
#include "platform/windows/winuser.h"

DWORD GetGuiResources(HANDLE hProcess, DWORD uiFlags) {
    // INVALID_HANDLE_VALUE is what GetCurrentProcess answers.
    if (hProcess != INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (uiFlags == GR_GDIOBJECTS) return 0;
    if (uiFlags != GR_USEROBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return static_cast<DWORD>(platform::windows::CountWindows() + platform::windows::CountTimers());
}
