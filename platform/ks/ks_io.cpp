// Device I/O on interface paths: open the driver, send it requests.
#include "platform/ks/driver_file.h"
#include "platform/ks/ks.h"
#include "platform/machine/machine_backend.h"
#include "platform/types/wstr.h"

// Asks the current machine to open the interface path. A nonzero result is that machine's error:
// it is passed to SetLastError, and INVALID_HANDLE_VALUE is returned.
HANDLE OpenDriverFile(std::u16string_view path) {
    std::shared_ptr<platform::machine::DeviceChannel> channel;
    DWORD devinst = 0;
    if (DWORD error = platform::machine::CurrentMachine().OpenDevice(path, &channel, &devinst)) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    // The DriverFile keeps the channel so that later requests reach this device. The path is
    // copied because the view need not outlive the call.
    HANDLE handle =
        RegisterKernelObject(std::make_shared<DriverFile>(std::move(channel), devinst, std::u16string(path)));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                     LPVOID lpOutBuffer, DWORD nOutBufferSize, DWORD* lpBytesReturned, OVERLAPPED*) {
    // A handle that is not a registered DriverFile fails with ERROR_INVALID_HANDLE.
    auto file = LookupKernelObjectAs<DriverFile>(hDevice);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD returned = 0;
    DWORD error = file->channel().IoControl(dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer,
                                           nOutBufferSize, &returned);
    // The byte count is written even on failure, so a too-small buffer still reports the size it
    // needed. lpBytesReturned may be null, and the OVERLAPPED argument is ignored.
    if (lpBytesReturned) *lpBytesReturned = returned;
    // The last error is set on success as well, to ERROR_SUCCESS.
    SetLastError(error);
    return error == ERROR_SUCCESS ? TRUE : FALSE;
}
