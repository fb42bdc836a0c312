/*
 * Thin helpers over the platform calls for kernel-streaming devices. They open a device path with
 * CreateFileW, send one synchronous DeviceIoControl, turn the thread's last error into an HRESULT
 * and build a KSPROPERTY header. KsIoControl clears the last error before its call so that
 * KsLastErrorResult reports only what that call recorded.
 */
#include "devhub/camera/ks_io.h"

#include "platform/sync/synch.h"

HANDLE KsOpenDevice(const WCHAR* pszPath) {
    // A null or empty path is refused before CreateFileW, with the last error set so callers can
    // still use KsLastErrorResult.
    if (pszPath == nullptr || pszPath[0] == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE hDevice = CreateFileW(pszPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    // A null handle is folded into INVALID_HANDLE_VALUE, so callers test only one failure value.
    return hDevice == nullptr ? INVALID_HANDLE_VALUE : hDevice;
}

void KsCloseDevice(HANDLE hDevice) {
    if (hDevice != INVALID_HANDLE_VALUE && hDevice != nullptr) CloseHandle(hDevice);
}

HRESULT KsLastErrorResult() {
    const DWORD dwError = GetLastError();
    return dwError == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(dwError);
}

HRESULT KsIoControl(HANDLE hDevice, DWORD dwCode, void* pIn, ULONG ulInSize, void* pOut, ULONG ulOutSize,
                    ULONG* pulReturned) {
    DWORD dwReturned = 0;
    // Without this reset, a DeviceIoControl failure that records no error would report a stale
    // code from an earlier call; with it, the failure becomes E_FAIL.
    SetLastError(ERROR_SUCCESS);
    if (!DeviceIoControl(hDevice, dwCode, pIn, ulInSize, pOut, ulOutSize, &dwReturned, nullptr)) {
        return KsLastErrorResult();
    }
    // A driver that claims more than the buffer holds is not believed.
    if (dwReturned > ulOutSize) return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    // The returned byte count is written only on success.
    if (pulReturned != nullptr) *pulReturned = dwReturned;
    return S_OK;
}

KSPROPERTY KsMakeRequest(const GUID& set, ULONG ulId, ULONG ulFlags) {
    // Value-initialised, so every field other than Set, Id and Flags is zero.
    KSPROPERTY request{};
    request.Set = set;
    request.Id = ulId;
    request.Flags = ulFlags;
    return request;
}
