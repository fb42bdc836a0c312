// Why a test file could not be written, in words for a person or a script:
// the temporary folder is missing or is no folder, access is denied, the
// disk is full. The device is not to blame for any of these.
#pragma once

#include <string>

#include "platform/types/wstr.h"

// "the recording could not be written to <where>: <reason>".
std::string RecordingWriteProblem(const wstring16& strWhere, DWORD dwError);
