// The machine's version and system folder.
#include "platform/machine/machine_backend.h"
#include "platform/sysinfo/sysinfo.h"
#include "platform/types/wstr.h"

namespace {

// These are used when the current machine has no system side.
constexpr DWORD kDefaultMajor = 6, kDefaultMinor = 1, kDefaultBuild = 7601;

}  // namespace

BOOL GetVersionExW(OSVERSIONINFOW* lpVersionInformation) {
    if (lpVersionInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the exact struct size passes. A larger value fails the same way as a smaller one.
    if (lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    DWORD major = kDefaultMajor, minor = kDefaultMinor, build = kDefaultBuild;
    // A machine without a system side keeps the defaults. Otherwise the system side supplies all
    // three numbers.
    if (auto* system = platform::machine::CurrentMachine().System()) system->Version(&major, &minor, &build);
    lpVersionInformation->dwMajorVersion = major;
    lpVersionInformation->dwMinorVersion = minor;
    lpVersionInformation->dwBuildNumber = build;
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // The service-pack text is always empty.
    lpVersionInformation->szCSDVersion[0] = 0;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
    std::u16string folder;
    auto* system = platform::machine::CurrentMachine().System();
    // With no system side the answer is ERROR_PATH_NOT_FOUND, the same as a machine that has no
    // folder.
    const DWORD error = system ? system->Folder(platform::machine::SystemFolder::kSystem, &folder)
                               : ERROR_PATH_NOT_FOUND;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    // A null buffer or one too small returns the size needed with the terminator. For a
    // 12-character folder and uSize 12, 13 is returned and nothing is written.
    if (lpBuffer == nullptr || uSize <= folder.size()) return static_cast<UINT>(folder.size() + 1);
    wstr_copy(lpBuffer, uSize, folder);
    return static_cast<UINT>(folder.size());
}
