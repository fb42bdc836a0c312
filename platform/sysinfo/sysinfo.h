// System information: the operating system's version, its system folder,
// the text of its error numbers, and the local memory its answers come in.
// The version and the folder are the machine's (platform/machine); results
// follow the platform: a count or TRUE, else 0 / FALSE with GetLastError().
#pragma once

#include "platform/types/wintypes.h"

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// dwOSVersionInfoSize must be sizeof(OSVERSIONINFOW), else FALSE with
// ERROR_INSUFFICIENT_BUFFER. A machine without a system side reports 6.1.
BOOL GetVersionExW(OSVERSIONINFOW* lpVersionInformation);

// The machine's system folder ("C:\Windows\System32"): the length without
// the terminator; when uSize cannot hold it and its terminator, nothing is
// written and the size needed (with the terminator) is returned; 0 with
// ERROR_PATH_NOT_FOUND when the machine has none.
UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);

constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;

// The system's text of an error number, ending "\r\n" as the system's texts
// do. Only FORMAT_MESSAGE_FROM_SYSTEM is offered (with IGNORE_INSERTS
// accepted): other sources fail with ERROR_INVALID_PARAMETER. With
// FORMAT_MESSAGE_ALLOCATE_BUFFER, lpBuffer is really a WCHAR** that gets a
// block the caller frees with LocalFree; otherwise the text goes into
// lpBuffer of nSize characters (ERROR_INSUFFICIENT_BUFFER when it does not
// fit with its terminator). Returns the length without the terminator; 0
// with ERROR_MR_MID_NOT_FOUND for a number the system has no text for.
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                     DWORD nSize, void* Arguments);

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
using HLOCAL = void*;

// Local memory: the blocks system calls hand out (FormatMessageW,
// ConvertSidToStringSidW). LocalFree accepts null and returns null.
HLOCAL LocalAlloc(UINT uFlags, size_t uBytes);
HLOCAL LocalFree(HLOCAL hMem);
