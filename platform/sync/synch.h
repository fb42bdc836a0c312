// Kernel objects: events, mutexes, threads and the waits on them, with the
// platform's results. Handles of all kernel objects (also files opened with
// CreateFileW) share one table and are closed with CloseHandle.
#pragma once

#include "platform/types/wintypes.h"

constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
// ReleaseMutex by a thread that does not own the mutex.
constexpr DWORD ERROR_NOT_OWNER = 288;

// Names are accepted and ignored: objects are never shared by name here.
HANDLE CreateEventW(void* lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

// Recursive, owned by a thread. A mutex whose owner thread ended is handed to
// the next waiter with WAIT_ABANDONED.
HANDLE CreateMutexW(void* lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
BOOL ReleaseMutex(HANDLE hMutex);

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
// The handle is signalled when the thread ends.
HANDLE CreateThread(void* lpThreadAttributes, size_t dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, DWORD* lpThreadId);
BOOL GetExitCodeThread(HANDLE hThread, DWORD* lpExitCode);
constexpr DWORD STILL_ACTIVE = 259;

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);
BOOL CloseHandle(HANDLE hObject);
// How many handles the process has open (the current process only; another
// fails with ERROR_ACCESS_DENIED), so that a test can count what is left open.
BOOL GetProcessHandleCount(HANDLE hProcess, DWORD* pdwHandleCount);
void Sleep(DWORD dwMilliseconds);
