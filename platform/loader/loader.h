// The library loader. A library named "name.dll" is the shared object
// "libname.so" in the folder of the running executable (or an absolute path
// given as is). Libraries are reference counted; GetProcAddress finds
// exports by their unadorned names.
#pragma once

#include "platform/types/wintypes.h"

constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;

// Missing file: null with ERROR_MOD_NOT_FOUND. A file that is not a loadable
// library: null with ERROR_BAD_FORMAT.
HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// Missing export: null with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
// Null module: the executable. Returns the length copied, 0 on failure.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);

// Folder that library names resolve against; defaults to the executable's
// folder. Tests point it at their build folder.
void SetLibrarySearchFolder(const char* folder);
