/*
 * Registers a window for device-change broadcasts, either for the interfaces of one class or of
 * all classes, or for one device opened by its path.
 */
#include "devhub/support/device_notifications.h"

#include <cstddef>

#include "platform/devnotify/dbt.h"
#include "platform/ks/ks.h"
#include "platform/sync/synch.h"

HDEVNOTIFY RegisterInterfaceClassNotification(HWND hWnd, const GUID* pClassGuid, bool bAllClasses) {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    // With bAllClasses the class stays zero and the all-classes flag decides instead; a null class
    // without it also leaves the class zero.
    if (pClassGuid && !bAllClasses) filter.dbcc_classguid = *pClassGuid;
    DWORD dwFlags = DEVICE_NOTIFY_WINDOW_HANDLE;
    if (bAllClasses) dwFlags |= DEVICE_NOTIFY_ALL_INTERFACE_CLASSES;
    return RegisterDeviceNotificationW(hWnd, &filter, dwFlags);
}

HRESULT RegisterDeviceHandleNotification(HWND hWnd, const WCHAR* pszDevicePath, HDEVNOTIFY* phDevNotify) {
    *phDevNotify = nullptr;
    // Opened with no access rights, only to name the device in the filter; it is closed again once
    // registration has been asked for.
    HANDLE hDevice = CreateFileW(pszDevicePath, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (hDevice == INVALID_HANDLE_VALUE || !hDevice) return E_HANDLE;
    DEV_BROADCAST_HANDLE filter{};
    filter.dbch_size = sizeof(filter);
    filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
    filter.dbch_handle = hDevice;
    *phDevNotify = RegisterDeviceNotificationW(hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    CloseHandle(hDevice);
    return *phDevNotify ? S_OK : E_FAIL;
}
