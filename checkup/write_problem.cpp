/*
 * Turns a Win32 error code into a short English reason, placed after the place the recording was
 * meant for. Known codes map to fixed phrases, with several codes sharing one. Any other code
 * reads as "error" followed by its decimal number.
 */
#include "checkup/write_problem.h"

#include <cstdio>

#include "platform/files/fileapi.h"

namespace {

std::string Reason(DWORD dwError) {
    switch (dwError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "the folder does not exist";
    case ERROR_DIRECTORY: return "it is not a folder";
    case ERROR_ACCESS_DENIED: return "access is denied";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_FILE_TOO_LARGE: return "the file is larger than allowed";
    case ERROR_CANT_ACCESS_FILE: return "a link is in the way";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "no free name is left";
    case ERROR_BUFFER_OVERFLOW:
    case ERROR_INVALID_NAME: return "the path is too long";
    case ERROR_NOT_ENOUGH_MEMORY: return "not enough memory";
    default: break;
    }
    // 32 bytes hold "error " plus the at most ten digits of a 32-bit value.
    char szText[32];
    std::snprintf(szText, sizeof szText, "error %lu", static_cast<unsigned long>(dwError));
    return szText;
}

}  // namespace

std::string RecordingWriteProblem(const wstring16& strWhere, DWORD dwError) {
    // An empty place is reported as the temporary folder.
    const std::string strPlace = strWhere.empty() ? "the temporary folder" : to_utf8(strWhere);
    return "the recording could not be written to " + strPlace + ": " + Reason(dwError);
}
