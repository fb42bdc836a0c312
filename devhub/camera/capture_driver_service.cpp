/*
 * Lists the present devices that have capture interfaces and stops at the first whose first
 * capture interface is the same interface as the given path. It then reads that device's driver
 * service name from the device registry properties. The device information list is destroyed on
 * every path out of the walk.
 */
#include "devhub/camera/capture_driver_service.h"

#include <vector>

#include "devhub/camera/device_interface_path.h"
#include "platform/setupapi/setupapi.h"

namespace {

// The path of the device's first capture interface; empty when it has none.
wstring16 FirstCapturePath(HDEVINFO hSet, SP_DEVINFO_DATA* pDevice) {
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof interfaceData;
    // Only interface index 0 of each device is considered.
    if (!SetupDiEnumDeviceInterfaces(hSet, pDevice, &KSCATEGORY_CAPTURE, 0, &interfaceData)) return {};
    DWORD dwRequired = 0;
    // This first call only sizes the detail; it is expected to fail for want of a buffer, and only
    // dwRequired is used.
    SetupDiGetDeviceInterfaceDetailW(hSet, &interfaceData, nullptr, 0, &dwRequired, nullptr);
    // A size no larger than the cbSize field leaves no room for a path.
    if (dwRequired <= sizeof(DWORD)) return {};
    std::vector<BYTE> buffer(dwRequired + sizeof(WCHAR), 0);  // a terminator whatever the detail holds
    auto* pDetail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    // cbSize must be the structure's size, not the buffer's.
    pDetail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(hSet, &interfaceData, pDetail, dwRequired, nullptr, nullptr)) return {};
    // The path starts right after the DWORD cbSize field; the extra zeroed WCHAR ends it.
    return wstring16(reinterpret_cast<const WCHAR*>(buffer.data() + sizeof(DWORD)));
}

wstring16 ServiceOf(HDEVINFO hSet, SP_DEVINFO_DATA* pDevice) {
    WCHAR szService[MAX_PATH] = {};
    DWORD dwType = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(hSet, pDevice, SPDRP_SERVICE, &dwType, reinterpret_cast<BYTE*>(szService),
                                           sizeof szService - sizeof(WCHAR), nullptr)) {
        return {};
    }
    return wstring16(szService);
}

}  // namespace

HRESULT FindCaptureDriverService(const WCHAR* pszDevicePath, wstring16* pService) {
    HDEVINFO hSet = SetupDiGetClassDevsW(&KSCATEGORY_CAPTURE, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (hSet == INVALID_HANDLE_VALUE) return E_FAIL;
    HRESULT hr = E_FAIL;
    for (DWORD dwIndex = 0;; ++dwIndex) {
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        if (!SetupDiEnumDeviceInfo(hSet, dwIndex, &device)) break;
        if (!IsSameDeviceInterface(FirstCapturePath(hSet, &device).c_str(), pszDevicePath)) continue;
        *pService = ServiceOf(hSet, &device);
        // The walk stops at the first matching device even when it has no service, giving E_FAIL.
        if (!pService->empty()) hr = S_OK;
        break;
    }
    SetupDiDestroyDeviceInfoList(hSet);
    return hr;
}
