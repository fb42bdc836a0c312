// The library's plain-text diagnostic log: every logged failure appends one
// three-line record (message, source file, "Line: n") to one file. The file
// is the one the current user's "DiagPath" value under "Software\DedUder\Zem"
// names (a full file path of at least 4 characters, taken as it is), else
// "ZemDebugOut.txt" in the temporary folder. The choice is made at the first
// record and kept for the life of the process. Logging never fails its
// caller: a record that cannot be written is dropped silently. Safe to call
// from any thread.
#pragma once

#include "platform/types/wintypes.h"

// Appends one record. sourceFile is the caller's __FILE__, line its __LINE__.
void LogDebugMessage(const WCHAR* pszMessage, const char* pszSourceFile, int nLine);

// Appends "<message>: <value>" as one record; used for messages that end in
// the words naming the value.
void LogDebugMessageValue(const WCHAR* pszMessage, LONG lValue, const char* pszSourceFile, int nLine);

// Shorthands that fill in the caller's position.
#define DH_LOG(message) LogDebugMessage((message), __FILE__, __LINE__)
#define DH_LOG_VALUE(message, value) LogDebugMessageValue((message), (value), __FILE__, __LINE__)
