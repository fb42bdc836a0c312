// Registration of windows for device notifications.
#include "platform/devnotify/dbt.h"
#include "platform/devnotify/notification_registry.h"
#include "platform/ks/driver_file.h"
#include "platform/windows/winuser.h"

namespace {

// Sets the error for GetLastError and yields the null handle that every failing path returns.
HDEVNOTIFY Fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

}  // namespace

HDEVNOTIFY RegisterDeviceNotificationW(HANDLE hRecipient, LPVOID NotificationFilter, DWORD Flags) {
    HWND window = static_cast<HWND>(hRecipient);
    // The only flags allowed are DEVICE_NOTIFY_WINDOW_HANDLE, optionally with
    // DEVICE_NOTIFY_ALL_INTERFACE_CLASSES; for example, 0x4 passes and 0x1 fails.
    if ((Flags & ~DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != DEVICE_NOTIFY_WINDOW_HANDLE)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!NotificationFilter) return Fail(ERROR_INVALID_PARAMETER);
    if (!IsWindow(window)) return Fail(ERROR_INVALID_WINDOW_HANDLE);
    // Only the header's device type is read first; the filter is then treated as the fuller record
    // that this type names.
    const auto* header = static_cast<const DEV_BROADCAST_HDR*>(NotificationFilter);
    DeviceRegistration registration;
    registration.window = window;
    if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
        const auto* filter = static_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(NotificationFilter);
        // With the all-classes flag the GUID is still stored, but ForInterface ignores it for this
        // kind.
        bool all = (Flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES) != 0;
        registration.kind = all ? DeviceRegistration::Kind::kAllInterfaceClasses
                                : DeviceRegistration::Kind::kInterfaceClass;
        registration.category = filter->dbcc_classguid;
    } else if (header->dbch_devicetype == DBT_DEVTYP_HANDLE && !(Flags & DEVICE_NOTIFY_ALL_INTERFACE_CLASSES)) {
        const auto* filter = static_cast<const DEV_BROADCAST_HANDLE*>(NotificationFilter);
        // The handle must name an open driver file; its device node is what ForDevice later
        // matches.
        auto file = LookupKernelObjectAs<DriverFile>(filter->dbch_handle);
        if (!file) return Fail(ERROR_INVALID_HANDLE);
        registration.kind = DeviceRegistration::Kind::kHandle;
        registration.devinst = file->devinst();
        registration.file = filter->dbch_handle;
        // A file whose channel is already disconnected registers as ended, so it never receives
        // handle events.
        registration.ended = !file->channel().Connected();
    } else {
        // This includes a handle filter combined with the all-classes flag.
        return Fail(ERROR_INVALID_DATA);
    }
    SetLastError(ERROR_SUCCESS);
    return NotificationRegistry::Instance().Add(registration);
}

BOOL UnregisterDeviceNotification(HDEVNOTIFY Handle) {
    // An unknown or already removed handle fails with ERROR_INVALID_HANDLE.
    if (!NotificationRegistry::Instance().Remove(Handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
