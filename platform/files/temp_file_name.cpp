// GetTempFileNameW: unique names in a folder, claimed by creating the file.
#include <sys/stat.h>

#include <cerrno>
#include <random>

#include "platform/files/fileapi.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"

namespace {

constexpr UINT kNumbers = 0xFFFF;  // 1 .. 0xFFFF

UINT Fail(DWORD error) {
    SetLastError(error);
    return 0;
}

// ERROR_SUCCESS for a folder; a missing name is told from one that is
// something else (a file, a pipe).
DWORD CheckFolder(const wstring16& folder) {
    struct stat info {};
    // With its trailing '/', a file's name fails with ENOTDIR.
    if (::stat(to_utf8(folder).c_str(), &info) != 0)
        return errno == ENOTDIR ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND;
    return S_ISDIR(info.st_mode) ? ERROR_SUCCESS : ERROR_DIRECTORY;
}

// A random first number, so that programs started together do not all walk
// the same names.
UINT FirstNumber() {
    std::random_device source;
    return std::uniform_int_distribution<UINT>(1, kNumbers)(source);
}

// Tries to claim the name; ERROR_SUCCESS, ERROR_FILE_EXISTS or another error.
DWORD Claim(const wstring16& name) {
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A link at the name is a name in use, like any other entry.
        return error == ERROR_CANT_ACCESS_FILE ? ERROR_FILE_EXISTS : error;
    }
    CloseHandle(file);
    return ERROR_SUCCESS;
}

}  // namespace

UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
    if (lpPathName == nullptr || lpPrefixString == nullptr || lpTempFileName == nullptr || *lpPathName == 0)
        return Fail(ERROR_INVALID_PARAMETER);
    wstring16 folder(lpPathName);
    if (folder.back() != u'/') folder += u'/';
    if (const DWORD error = CheckFolder(folder); error != ERROR_SUCCESS) return Fail(error);
    const wstring16 start = folder + wstring16(lpPrefixString).substr(0, 3);
    auto nameOf = [&start](UINT number) { return start + wstr_printf("%X", number) + u".tmp"; };
    // The longest name: four hexadecimal digits, and the terminator.
    if (nameOf(kNumbers).size() + 1 > MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW);
    if (uUnique != 0) {
        const UINT number = uUnique & kNumbers;
        wstr_copy(lpTempFileName, MAX_PATH, nameOf(number));
        SetLastError(ERROR_SUCCESS);
        return uUnique;
    }
    const UINT first = FirstNumber();
    for (UINT tried = 0; tried < kNumbers; ++tried) {
        const UINT number = (first - 1 + tried) % kNumbers + 1;
        const wstring16 name = nameOf(number);
        const DWORD error = Claim(name);
        if (error == ERROR_FILE_EXISTS) continue;
        if (error != ERROR_SUCCESS) return Fail(error);
        wstr_copy(lpTempFileName, MAX_PATH, name);
        SetLastError(ERROR_SUCCESS);
        return number;
    }
    return Fail(ERROR_FILE_EXISTS);
}
