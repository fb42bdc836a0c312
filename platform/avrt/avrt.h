// The multimedia class scheduler: a thread that moves audio registers under
// a task ("Audio", "Pro Audio", ...) for the duration of its work and
// reverts when done. The stand-in keeps the registration (who, which task)
// and gives no extra priority.
#pragma once

#include "platform/types/wintypes.h"

constexpr DWORD ERROR_INVALID_TASK_NAME = 1550;

// A registration handle, or null: ERROR_INVALID_PARAMETER (null arguments),
// ERROR_INVALID_TASK_NAME (a task the scheduler does not know). *TaskIndex
// gets the task's number.
HANDLE AvSetMmThreadCharacteristicsW(LPCWSTR TaskName, DWORD* TaskIndex);
// Ends a registration of the calling thread; FALSE with ERROR_INVALID_HANDLE
// for anything else (a handle of another thread, one already reverted).
BOOL AvRevertMmThreadCharacteristics(HANDLE AvrtHandle);
