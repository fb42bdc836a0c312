// CKsDevice's queries that are not plain property access: which process
// holds the camera, and the property page registered for a set.
#include <unistd.h>

#include <cstring>

#include "devhub/camera/ks_device.h"
#include "devhub/camera/ks_io.h"
#include "platform/com/com_memory.h"
#include "platform/registry/registry.h"
#include "platform/types/guid.h"

namespace {

// The maker's driver tells who holds the device through this set: property
// 2 a per-driver mask word, property 1 {in use, owner}.
constexpr GUID kDeviceUsageSet = {0x7D2C5E6F, 0x1ED0, 0x4668, {0xA5, 0xA3, 0xEA, 0xC3, 0xF6, 0xCD, 0xBF, 0x9F}};
constexpr ULONG kUsagePropertyInUse = 1;
constexpr ULONG kUsagePropertyMask = 2;
constexpr WCHAR kPropertyPageKey[] = u"Software\\Orvane\\Pellora\\ppagedbase";

struct UsageAnswer {
    ULONG ulInUse;
    ULONG ulOwner;
};

// True only when the get succeeds and at least ulSize bytes come back; a short reply counts as a
// failure.
bool GetWord(HANDLE hDevice, ULONG ulId, void* pOut, ULONG ulSize) {
    KSPROPERTY request = KsMakeRequest(kDeviceUsageSet, ulId, KSPROPERTY_TYPE_GET);
    ULONG ulReturned = 0;
    return SUCCEEDED(KsIoControl(hDevice, IOCTL_KS_PROPERTY, &request, sizeof(request), pOut, ulSize, &ulReturned)) &&
           ulReturned >= ulSize;
}

// The platform's process ID is the host's.
DWORD CurrentProcessId() { return static_cast<DWORD>(getpid()); }

}  // namespace

HRESULT CKsDevice::GetDeviceUsage(DWORD* pdwProcessId, BYTE* pbInUse) {
    if (pdwProcessId == nullptr || pbInUse == nullptr) return E_POINTER;
    *pbInUse = 0;
    *pdwProcessId = 0;
    HANDLE hDevice = KsOpenDevice(m_szDevicePath);
    // This returns E_FAIL rather than the open's last error, with both outputs already 0.
    if (hDevice == INVALID_HANDLE_VALUE) return E_FAIL;
    ULONG ulMask = 0;
    if (GetWord(hDevice, kUsagePropertyMask, &ulMask, sizeof(ulMask))) {
        // With a mask of 0, owner IDs are reported unchanged. Otherwise the owner is XORed with
        // the mask and this process's ID. Example: mask 0x10 and process 0x3 give a local mask of
        // 0x13, so owner 0x25 reports 0x25 ^ 0x13 = 0x36.
        const ULONG ulLocalMask = ulMask != 0 ? ulMask ^ CurrentProcessId() : 0;
        UsageAnswer answer{};
        // An unreadable mask or an in-use flag of 0 still answers S_OK with both outputs 0. In use
        // with owner 0 reports in use and process 0.
        if (GetWord(hDevice, kUsagePropertyInUse, &answer, sizeof(answer)) && answer.ulInUse != 0) {
            *pbInUse = 1;
            *pdwProcessId = answer.ulOwner != 0 ? answer.ulOwner ^ ulLocalMask : 0;
        }
    }
    KsCloseDevice(hDevice);
    return S_OK;
}

HRESULT CKsDevice::GetPropertyPageClsid(const GUID* pSet, GUID* pClsid) {
    if (pClsid == nullptr || pSet == nullptr) return E_POINTER;
    LPWSTR pszSet = nullptr;
    if (FAILED(StringFromCLSID(*pSet, &pszSet))) return E_FAIL;
    HRESULT hr = E_FAIL;
    HKEY hKey = nullptr;
    // RegCreateKeyExW creates the key when it is missing; a new key has no value for the set, and
    // the result stays E_FAIL.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPropertyPageKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                        &hKey, nullptr) == ERROR_SUCCESS) {
        WCHAR szClsid[64] = {};
        DWORD dwType = 0;
        DWORD cbData = sizeof(szClsid) - sizeof(WCHAR);  // keeps a terminator
        // The value is named by the set's string form, and it must be a REG_SZ that parses as a
        // CLSID.
        if (RegQueryValueExW(hKey, pszSet, nullptr, &dwType, reinterpret_cast<BYTE*>(szClsid), &cbData) ==
                ERROR_SUCCESS &&
            dwType == REG_SZ && SUCCEEDED(CLSIDFromString(szClsid, pClsid))) {
            hr = S_OK;
        }
        RegCloseKey(hKey);
    }
    // pszSet is freed on every path that got this far, since StringFromCLSID returned it in task
    // memory.
    CoTaskMemFree(pszSet);
    return hr;
}
