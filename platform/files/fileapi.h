// Files: opening, creating, reading, writing and deleting files by path, and
// unique temporary file names. CreateFileW also opens drivers: a path in the
// device namespace ("\\?\..." or "\\.\...") reaches the machine's device
// behind that interface (see platform/ks/ks.h); every other path is a file of
// the host's file system, written with '/' as on Linux. Handles are kernel
// objects, closed with CloseHandle. Results follow the platform: FALSE,
// INVALID_HANDLE_VALUE or 0 with GetLastError().
#pragma once

#include "platform/types/wintypes.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

// Creation dispositions.
constexpr DWORD CREATE_NEW = 1;         // only when nothing has the name yet
constexpr DWORD CREATE_ALWAYS = 2;      // a new file, or the existing one emptied
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;  // needs GENERIC_WRITE

constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;

// More error numbers of the file services.
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_CANT_ACCESS_FILE = 1920;

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

// Files: dwDesiredAccess GENERIC_READ and/or GENERIC_WRITE; the share mode
// and attributes are accepted and have no effect. Only regular files are
// opened (a folder, a pipe or a device node fails with ERROR_ACCESS_DENIED,
// without waiting for a pipe's other end). A disposition that creates or
// truncates never follows a symbolic link at the name, and write access is
// refused to a file with more than one name (a hard link): both fail with
// ERROR_CANT_ACCESS_FILE and leave the file as it was, so a link planted in
// a shared folder cannot redirect the write. CREATE_NEW on an existing name fails with ERROR_FILE_EXISTS;
// OPEN_EXISTING on a missing one with ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND
// when the folder is missing). New files are readable and writable by their
// owner only.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, void* lpSecurityAttributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);

// Writes at the file position. *lpNumberOfBytesWritten is what was written
// even when the call fails part-way (ERROR_DISK_FULL, ERROR_FILE_TOO_LARGE,
// ERROR_WRITE_FAULT). ERROR_ACCESS_DENIED without GENERIC_WRITE access,
// ERROR_INVALID_HANDLE for a handle that is not a file. Overlapped I/O is not
// offered (ERROR_INVALID_PARAMETER).
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, DWORD* lpNumberOfBytesWritten,
               OVERLAPPED* lpOverlapped);
// Reads from the file position; at the end of the file it succeeds with 0.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, DWORD* lpNumberOfBytesRead,
              OVERLAPPED* lpOverlapped);
BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize);
BOOL FlushFileBuffers(HANDLE hFile);
// Removes a file (a symbolic link itself, never what it points at). A folder
// fails with ERROR_ACCESS_DENIED.
BOOL DeleteFileW(LPCWSTR lpFileName);

// Gives a file a new name (rename): with MOVEFILE_REPLACE_EXISTING whatever
// held the new name (a file, or a link, which is replaced and never
// followed) goes, at once, so that a reader sees the old entry or the new
// file and nothing between. Without the flag an existing new name fails
// with ERROR_ALREADY_EXISTS. Both names are on one file system.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
// A temporary file name in lpPathName (a folder, with or without its
// trailing '/'): the first three characters of lpPrefixString, then the
// unique number in upper-case hexadecimal, then ".tmp". With uUnique 0 the
// number is chosen and the file created empty and exclusively (CREATE_NEW,
// never through a link); a name in use is skipped, up to 65,535 tries. With
// another uUnique its low 16 bits make the name and nothing is created.
// lpTempFileName holds MAX_PATH characters. Returns the number used, or 0:
// ERROR_INVALID_PARAMETER (null arguments), ERROR_PATH_NOT_FOUND (no such
// folder), ERROR_DIRECTORY (the name is not a folder), ERROR_BUFFER_OVERFLOW
// (the name would not fit), ERROR_FILE_EXISTS (every number taken), or the
// error of the creation.
UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName);
