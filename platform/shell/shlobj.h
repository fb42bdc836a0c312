// The shell's named folders: where the machine keeps its system files and
// the programs' shared files. The folders are the machine's
// (platform/machine, MachineSystem::Folder).
#pragma once

#include "platform/types/wintypes.h"

constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 0x002B;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// The folder's full path, without a trailing separator, into pszPath (at
// least MAX_PATH characters). S_OK; E_INVALIDARG for another folder;
// HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) when the machine has none (also
// for a path that would not fit; pszPath is then empty).
HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
