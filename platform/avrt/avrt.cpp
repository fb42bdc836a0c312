#include "platform/avrt/avrt.h"

#include <iterator>

#include "platform/sync/kernel_object.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"

namespace {

constexpr const char16_t* kTasks[] = {u"Audio",    u"Capture",     u"Distribution",  u"Games",
                                      u"Playback", u"Pro Audio",   u"Window Manager"};

class TaskRegistration final : public KernelObject {
public:
    TaskRegistration(DWORD thread, DWORD task) : thread_(thread), task_(task) {}
    DWORD thread() const { return thread_; }
    DWORD task() const { return task_; }

private:
    DWORD thread_;
    DWORD task_;
};

}  // namespace

HANDLE AvSetMmThreadCharacteristicsW(LPCWSTR TaskName, DWORD* TaskIndex) {
    if (!TaskName || !TaskIndex) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (DWORD task = 0; task < std::size(kTasks); ++task) {
        if (!wstr_iequal(TaskName, kTasks[task])) continue;
        *TaskIndex = task + 1;
        SetLastError(ERROR_SUCCESS);
        return RegisterKernelObject(std::make_shared<TaskRegistration>(GetCurrentThreadId(), task));
    }
    SetLastError(ERROR_INVALID_TASK_NAME);
    return nullptr;
}

BOOL AvRevertMmThreadCharacteristics(HANDLE AvrtHandle) {
    auto registration = LookupKernelObjectAs<TaskRegistration>(AvrtHandle);
    if (!registration || registration->thread() != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(AvrtHandle);
}
