// CreateFileW: a device-namespace path opens a driver, any other path a file.
#include "platform/files/fileapi.h"
#include "platform/files/host_file.h"
#include "platform/ks/driver_file.h"
#include "platform/types/wstr.h"

namespace {

bool IsDevicePath(wstring16_view path) {
    return path.size() >= 4 && path[0] == u'\\' && path[1] == u'\\' && (path[2] == u'?' || path[2] == u'.') &&
           path[3] == u'\\';
}

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD, void*, DWORD dwCreationDisposition, DWORD,
                   HANDLE) {
    if (lpFileName == nullptr || *lpFileName == 0) return Fail(ERROR_INVALID_PARAMETER);
    const wstring16_view path(lpFileName);
    if (IsDevicePath(path)) {
        // A driver is opened only as an existing device, and any other disposition is refused
        // before the driver is looked up.
        if (dwCreationDisposition != OPEN_EXISTING) return Fail(ERROR_INVALID_PARAMETER);
        return OpenDriverFile(path);
    }
    int fd = -1;
    if (const DWORD error = platform::files::OpenHostFile(to_utf8(path), dwDesiredAccess, dwCreationDisposition, &fd))
        return Fail(error);
    const HANDLE handle = RegisterKernelObject(std::make_shared<platform::files::HostFile>(
        fd, (dwDesiredAccess & GENERIC_READ) != 0, (dwDesiredAccess & GENERIC_WRITE) != 0));
    // The last error is set on success too, so a caller does not read an earlier call's error.
    SetLastError(ERROR_SUCCESS);
    return handle;
}
