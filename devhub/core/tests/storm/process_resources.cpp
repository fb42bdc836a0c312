/*
 * Counts three kinds of resource for the current process: handles and user objects as the platform
 * reports them, and threads as entries under /proc/self/task. A failed handle query leaves that
 * count at 0.
 */
#include "devhub/core/tests/storm/process_resources.h"

#include <filesystem>

#include "platform/sync/synch.h"
#include "platform/windows/winuser.h"

namespace devhub_test {

ProcessResources CountProcessResources() {
    ProcessResources resources;
    // INVALID_HANDLE_VALUE is the current process's pseudo handle.
    DWORD dwHandles = 0;
    if (GetProcessHandleCount(INVALID_HANDLE_VALUE, &dwHandles)) resources.handles = dwHandles;
    resources.userObjects = GetGuiResources(INVALID_HANDLE_VALUE, GR_USEROBJECTS);
    std::error_code error;
    // If the directory can't be read or iterated, the thread count stops at the entries counted so
    // far.
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++resources.threads;
    return resources;
}

}  // namespace devhub_test
