// Processes: the current process, opening another by its id, the full path
// of its main module. The processes are the host's (its process table) and
// the machine's own (platform/machine, MachineSystem::Processes). Process
// handles are kernel objects, closed with CloseHandle; a process started by
// the platform (ShellExecuteExW) can be waited for on its handle. Results
// follow the platform: null / FALSE / 0 with GetLastError().
#pragma once

#include "platform/types/wintypes.h"

constexpr DWORD PROCESS_VM_READ = 0x0010;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
constexpr DWORD SYNCHRONIZE = 0x00100000;

// A pseudo handle that always means the calling process; closing it does
// nothing.
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();

// A handle of the process with that id: null with ERROR_INVALID_PARAMETER
// when there is none (id 0 included), with ERROR_ACCESS_DENIED when it runs
// under another account and more than PROCESS_QUERY_LIMITED_INFORMATION or
// SYNCHRONIZE is asked for (this process runs without the right to read
// other accounts' processes unless it is the system's).
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);

// The full path of the process's main module (hModule null; another module
// fails with ERROR_INVALID_HANDLE). Copies at most nSize - 1 characters and
// terminates; returns the length copied. 0 with ERROR_INVALID_HANDLE for a
// handle that is not a process, ERROR_ACCESS_DENIED when the handle lacks
// PROCESS_QUERY_INFORMATION and PROCESS_VM_READ or the path cannot be read,
// ERROR_PARTIAL_COPY once the process has ended.
DWORD GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize);

// The id of the process a handle names; 0 with ERROR_INVALID_HANDLE for a
// handle that is not a process.
DWORD GetProcessId(HANDLE Process);

constexpr DWORD ERROR_PARTIAL_COPY = 299;
