// The windows registered for device notifications (RegisterDeviceNotificationW):
// for one interface class, for all classes, or for the device behind an open
// handle. Thread-safe; the sending side takes copies and sends without the
// registry's lock.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "platform/types/wintypes.h"

struct DeviceRegistration {
    enum class Kind { kInterfaceClass, kAllInterfaceClasses, kHandle };
    HDEVNOTIFY handle = nullptr;
    HWND window = nullptr;
    Kind kind = Kind::kInterfaceClass;
    GUID category{};      // kInterfaceClass
    DWORD devinst = 0;    // kHandle: the device node of the opened interface
    HANDLE file = nullptr;  // kHandle: the handle the filter named, echoed in the records
    bool ended = false;   // kHandle: the device was removed; no more events
};

class NotificationRegistry {
public:
    static NotificationRegistry& Instance();

    HDEVNOTIFY Add(DeviceRegistration registration);
    bool Remove(HDEVNOTIFY handle);
    bool Active(HDEVNOTIFY handle) const;

    // In registration order.
    std::vector<DeviceRegistration> ForInterface(const GUID& category) const;
    std::vector<DeviceRegistration> ForDevice(DWORD devinst) const;  // handle registrations not yet ended
    void EndDevice(DWORD devinst);
    void EndAllDevices();

private:
    mutable std::mutex mutex_;
    std::map<ULONG_PTR, DeviceRegistration> registrations_;  // keyed by handle value, so in order
    ULONG_PTR next_ = 0xD0E0000;
};
