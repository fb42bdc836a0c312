// Joining paths and asking whether they exist.
#include <sys/stat.h>

#include "platform/machine/machine_backend.h"
#include "platform/shell/file_attributes.h"
#include "platform/shell/shlwapi.h"
#include "platform/types/wstr.h"

namespace {

// Both slash directions count as separators on either file system.
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// A path that starts with '/' is a host path and joins with '/'; anything else, empty included,
// joins with '\'.
char16_t SeparatorFor(std::u16string_view path) { return !path.empty() && path[0] == u'/' ? u'/' : u'\\'; }

// A drive path of the machine, or an absolute path of the host.
bool IsFullPath(std::u16string_view path) {
    return platform::machine::IsMachinePath(path) || (!path.empty() && path[0] == u'/');
}

// Trailing separators of the first part and leading separators of the second are dropped, then one
// separator is placed between them. For "C:\A\" and "\B\C.dll" this gives "C:\A" + '\' +
// "B\C.dll".
std::u16string Join(std::u16string_view first, std::u16string_view second) {
    const char16_t separator = SeparatorFor(first);
    std::u16string joined(first);
    while (!joined.empty() && IsSeparator(joined.back())) joined.pop_back();
    size_t skip = 0;
    while (skip < second.size() && IsSeparator(second[skip])) ++skip;
    // A first part made only of separators, such as "/", is emptied by the trim, yet it still gets
    // its separator back, so "/" and "x" give "/x". An empty first part gets none.
    if (!joined.empty() || (!first.empty() && IsSeparator(first[0]))) joined.push_back(separator);
    joined.append(second.substr(skip));
    return joined;
}

// ERROR_SUCCESS with *is_folder, or ERROR_FILE_NOT_FOUND.
DWORD Lookup(std::u16string_view path, bool* is_folder) {
    if (platform::machine::IsMachinePath(path)) {
        auto* system = platform::machine::CurrentMachine().System();
        return system != nullptr && system->PathExists(path, is_folder) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    }
    // Any path that is not a machine path is passed to stat as UTF-8, so a relative one resolves
    // against the process's working folder.
    struct stat info {};
    if (stat(to_utf8(path).c_str(), &info) != 0) return ERROR_FILE_NOT_FOUND;
    *is_folder = S_ISDIR(info.st_mode);
    return ERROR_SUCCESS;
}

}  // namespace

BOOL PathAppendW(LPWSTR pszPath, LPCWSTR pszMore) {
    if (pszPath == nullptr || pszMore == nullptr) return FALSE;
    // An empty pszMore leaves pszPath as it is and still succeeds.
    if (*pszMore == 0) return TRUE;  // nothing to append
    const std::u16string joined = Join(pszPath, pszMore);
    // The full path is not checked here, so "C:\A" with "D:\B" gives "C:\A\D:\B".
    if (joined.size() >= MAX_PATH) return FALSE;
    wstr_copy(pszPath, MAX_PATH, joined);
    return TRUE;
}

LPWSTR PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile) {
    if (pszDest == nullptr) return nullptr;
    if (pszDir == nullptr && pszFile == nullptr) {
        pszDest[0] = 0;
        return nullptr;
    }
    const std::u16string_view dir = pszDir ? std::u16string_view(pszDir) : std::u16string_view();
    const std::u16string_view file = pszFile ? std::u16string_view(pszFile) : std::u16string_view();
    // A full pszFile, or an empty or null pszDir, gives pszFile alone. An empty pszFile gives
    // pszDir alone. Only two non-empty parts are joined.
    const std::u16string joined = IsFullPath(file) || dir.empty() ? std::u16string(file)
                                  : file.empty()                 ? std::u16string(dir)
                                                                 : Join(dir, file);
    if (joined.size() >= MAX_PATH) {
        pszDest[0] = 0;
        return nullptr;
    }
    wstr_copy(pszDest, MAX_PATH, joined);
    return pszDest;
}

BOOL PathFileExistsW(LPCWSTR pszPath) {
    bool is_folder = false;
    return pszPath != nullptr && *pszPath != 0 && Lookup(pszPath, &is_folder) == ERROR_SUCCESS ? TRUE : FALSE;
}

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    if (lpFileName == nullptr || *lpFileName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    bool is_folder = false;
    if (DWORD error = Lookup(lpFileName, &is_folder)) {
        SetLastError(error);
        return INVALID_FILE_ATTRIBUTES;
    }
    // Success clears the last error, so a caller can tell success from an earlier failure.
    SetLastError(ERROR_SUCCESS);
    // Only two attributes are reported: a folder, and an archive for any other file that exists.
    return is_folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
}
