// The shell and process services: where a program may keep temporary files.
// Results follow the platform: a count, or 0 with GetLastError().
#pragma once

#include "platform/types/wintypes.h"

// The temporary folder, always with a trailing '/': $TMPDIR when it holds an
// absolute path, else "/tmp". Returns the characters written without the
// terminator; when nBufferLength cannot hold the path and its terminator,
// writes nothing and returns the size needed including the terminator; 0 with
// ERROR_INVALID_PARAMETER for a null buffer of non-zero length. Safe to call
// from any thread that does not change the environment at the same time.
DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
