/*
 * Sends kernel-streaming property requests through DeviceIoControl on one device handle, and
 * remembers whether it opened that handle so that Close, and so the destructor, releases only
 * owned ones. Open must succeed before any request; until then Request answers E_FAIL. Set, Get
 * and QuerySetSupport differ only in the flag and buffers they pass to Request.
 */
#include "devhub/support/ks_property_handle.h"

#include "platform/files/fileapi.h"
#include "platform/ks/ks.h"
#include "platform/sync/synch.h"

namespace {

// The HRESULT of the platform call that just failed; E_FAIL when it left no
// error, so a failure never reads as success.
HRESULT LastErrorResult() {
    const DWORD dwError = GetLastError();
    return dwError == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(dwError);
}

}  // namespace

HRESULT CKsPropertyHandle::Open(HANDLE hExisting, const WCHAR* pszPath) {
    // Releases any handle still held, so a second Open never leaks an owned one.
    Close();
    if (hExisting != nullptr && hExisting != INVALID_HANDLE_VALUE) {
        m_hDevice = hExisting;
        m_bOwned = false;
        return S_OK;
    }
    if (pszPath == nullptr || *pszPath == 0) return E_FAIL;
    const HANDLE hDevice = CreateFileW(pszPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (hDevice == INVALID_HANDLE_VALUE || hDevice == nullptr) return E_FAIL;
    m_hDevice = hDevice;
    m_bOwned = true;
    return S_OK;
}

void CKsPropertyHandle::Close() {
    if (m_hDevice != nullptr && m_bOwned) CloseHandle(m_hDevice);
    m_hDevice = nullptr;
    m_bOwned = false;
}

HRESULT CKsPropertyHandle::Request(const GUID* pSet, ULONG ulId, ULONG ulFlags, void* pData, ULONG ulSize,
                                   ULONG* pulReturned) {
    if (m_hDevice == nullptr || pSet == nullptr) return E_FAIL;
    // The property header is the input. pData is the output buffer, also for SET, where the driver
    // reads the value from it.
    KSPROPERTY property{*pSet, ulId, ulFlags};
    DWORD dwReturned = 0;
    if (!DeviceIoControl(m_hDevice, IOCTL_KS_PROPERTY, &property, sizeof property, pData, ulSize, &dwReturned, nullptr))
        return LastErrorResult();
    if (pulReturned != nullptr) *pulReturned = dwReturned;
    return S_OK;
}

HRESULT CKsPropertyHandle::Set(const GUID* pSet, ULONG ulId, ULONG ulSize, const void* pData) {
    return Request(pSet, ulId, KSPROPERTY_TYPE_SET, const_cast<void*>(pData), ulSize, nullptr);
}

HRESULT CKsPropertyHandle::Get(const GUID* pSet, ULONG ulId, ULONG* pulSize, void* pData) {
    if (pulSize == nullptr) return E_POINTER;
    ULONG ulReturned = 0;
    // *pulSize is the buffer's capacity going in and is replaced by the byte count only on
    // success; a failed call leaves it as it was.
    const HRESULT hr = Request(pSet, ulId, KSPROPERTY_TYPE_GET, pData, *pulSize, &ulReturned);
    if (SUCCEEDED(hr)) *pulSize = ulReturned;
    return hr;
}

HRESULT CKsPropertyHandle::QuerySetSupport(const GUID* pSet) {
    return Request(pSet, 0, KSPROPERTY_TYPE_SETSUPPORT, nullptr, 0, nullptr);
}
