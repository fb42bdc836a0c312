// One device interface as the device-setup service hands it out while a set
// is open: what the set-up of a device record reads from.
#pragma once

#include "platform/setupapi/setupapi.h"

struct DeviceInterfaceRef {
    HDEVINFO hDevInfo;
    SP_DEVICE_INTERFACE_DATA* pInterfaceData;
    SP_DEVINFO_DATA* pDevInfoData;
    const WCHAR* pszDevicePath;  // terminated, shorter than kDeviceStringChars
};

// The interface classes the explorer watches.
enum class InterfaceKind { Capture, Render, Hid, Other };
