// The library loader. A library named "name.dll" is the shared object
// "libname.so" in the folder of the running executable (or an absolute path
// given as is). Libraries are reference counted; GetProcAddress finds
// exports by their unadorned names.
#pragma once

#include "platform/types/wintypes.h"

constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;

// "name.dll" (ending matched ignoring case) or a bare "name" load
// "libname.so" from the search folder; an absolute path or a name ending in
// ".so" is handed to the dynamic linker as is. Missing file: null with
// ERROR_MOD_NOT_FOUND. A file that is not a loadable library: null with
// ERROR_BAD_FORMAT.
HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// Missing export (or an ordinal): null with ERROR_PROC_NOT_FOUND; a module
// not loaded (or already freed): null with ERROR_INVALID_HANDLE.
FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName);
BOOL FreeLibrary(HMODULE hLibModule);
// Null module: the executable. Returns the length copied, 0 on failure; a
// short buffer gets the cut, terminated path, nSize and
// ERROR_INSUFFICIENT_BUFFER. GetModuleHandleW adds no reference.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);

// Adds a folder that bare library names are looked for in when the
// executable's folder does not have them; null or "" removes it again.
// Platform separators ('\\') are accepted.
BOOL SetDllDirectoryW(LPCWSTR lpPathName);

// Folder that library names resolve against; defaults to the executable's
// folder. Tests point it at their build folder; null restores the default.
void SetLibrarySearchFolder(const char* folder);
