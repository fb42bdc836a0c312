// The multimedia class scheduler: a thread that moves audio registers under
// a task ("Audio", "Pro Audio", ...) for the duration of its work and
// reverts when done. As the real scheduler lifts such threads into its
// real-time range, the stand-in raises the thread to SCHED_FIFO where the
// system allows it, else to a lower nice value; when it can do neither, the
// registration still succeeds and the first such one says so on stderr.
#pragma once

#include <string>

#include "platform/types/wintypes.h"

constexpr DWORD ERROR_INVALID_TASK_NAME = 1550;

// A registration handle, or null: ERROR_INVALID_PARAMETER (null arguments),
// ERROR_INVALID_TASK_NAME (a task the scheduler does not know). *TaskIndex
// gets the task's number.
HANDLE AvSetMmThreadCharacteristicsW(LPCWSTR TaskName, DWORD* TaskIndex);
// Ends a registration of the calling thread and puts back the scheduling
// the thread had; FALSE with ERROR_INVALID_HANDLE for anything else (a
// handle of another thread, one already reverted).
BOOL AvRevertMmThreadCharacteristics(HANDLE AvrtHandle);

// The stand-in's own: what a registration did to its thread, in words
// ("real-time (SCHED_FIFO, priority 10)", "nice -10", "normal priority
// (...why...)"); empty for a handle that is not a registration.
std::string AvDescribeMmThreadScheduling(HANDLE AvrtHandle);
