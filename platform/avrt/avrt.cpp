#include "platform/avrt/avrt.h"

#include <atomic>
#include <cstdio>
#include <iterator>

#include "platform/avrt/thread_boost.h"
#include "platform/sync/kernel_object.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"

namespace {

// The scheduler's tasks, with the real-time priority each one's threads run
// at: "Pro Audio" is the scheduler's high category, the rest its medium one.
// Without real time, a nice value stands in for the boost.
struct Task {
    const char16_t* name;
    int realtime_priority;
};

constexpr Task kTasks[] = {{u"Audio", 10},    {u"Capture", 10},   {u"Distribution", 10}, {u"Games", 10},
                           {u"Playback", 10}, {u"Pro Audio", 20}, {u"Window Manager", 10}};
constexpr int kBoostNice = -10;

class TaskRegistration final : public KernelObject {
public:
    TaskRegistration(DWORD thread, DWORD task, platform::avrt::ThreadBoost boost)
        : thread_(thread), task_(task), boost_(std::move(boost)) {}
    DWORD thread() const { return thread_; }
    DWORD task() const { return task_; }
    const platform::avrt::ThreadBoost& boost() const { return boost_; }

private:
    DWORD thread_;
    DWORD task_;
    platform::avrt::ThreadBoost boost_;
};

// A registration that gets no boost says so once: the audio of a busy
// machine may then break up, and whoever reads the output should know why.
void SayWhenNotRaised(const char16_t* task, const platform::avrt::ThreadBoost& boost) {
    static std::atomic<bool> said{false};
    if (boost.level() != platform::avrt::BoostLevel::kNone || said.exchange(true)) return;
    std::fprintf(stderr, "avrt: the threads of task \"%s\" run at %s\n", to_utf8(task).c_str(),
                 boost.description().c_str());
}

}  // namespace

HANDLE AvSetMmThreadCharacteristicsW(LPCWSTR TaskName, DWORD* TaskIndex) {
    if (!TaskName || !TaskIndex) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (DWORD task = 0; task < std::size(kTasks); ++task) {
        if (!wstr_iequal(TaskName, kTasks[task].name)) continue;
        auto boost = platform::avrt::ThreadBoost::RaiseCallingThread(kTasks[task].realtime_priority, kBoostNice);
        SayWhenNotRaised(kTasks[task].name, boost);
        *TaskIndex = task + 1;
        SetLastError(ERROR_SUCCESS);
        return RegisterKernelObject(std::make_shared<TaskRegistration>(GetCurrentThreadId(), task, std::move(boost)));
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
    registration->boost().Restore();
    return CloseHandle(AvrtHandle);
}

std::string AvDescribeMmThreadScheduling(HANDLE AvrtHandle) {
    auto registration = LookupKernelObjectAs<TaskRegistration>(AvrtHandle);
    return registration ? registration->boost().description() : std::string();
}
