// The shell's path helpers: joining paths and asking whether a file or
// folder exists. Paths of the machine's file system ("C:\...") join with
// '\'; the host's (beginning with '/') with '/'.
#pragma once

#include "platform/types/wintypes.h"

// Appends pszMore to pszPath (a buffer of MAX_PATH characters) with exactly
// one separator between them. FALSE, with pszPath unchanged, when the result
// would not fit in MAX_PATH characters with its terminator or an argument is
// null.
BOOL PathAppendW(LPWSTR pszPath, LPCWSTR pszMore);
// pszDest (MAX_PATH characters) = pszDir joined with pszFile; a pszFile that
// is already a full path is taken alone. Returns pszDest, or null (with
// pszDest empty) when the result would not fit or both parts are null.
LPWSTR PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile);
// TRUE when the file or folder exists.
BOOL PathFileExistsW(LPCWSTR pszPath);
