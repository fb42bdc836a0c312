// Whether a file or folder exists and what it is, on the machine's file
// system ("C:\...") or the host's.
#pragma once

#include "platform/types/wintypes.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// The attributes, or INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND (a
// missing file) or ERROR_INVALID_PARAMETER (null or empty).
DWORD GetFileAttributesW(LPCWSTR lpFileName);
