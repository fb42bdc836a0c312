// String properties of a device from the device-setup service, read with a
// size query first, type-checked, cut to the caller's buffer and always
// terminated.
#pragma once

#include "devhub/discovery/device_interface_ref.h"

enum class PropertyRead {
    Ok,
    Missing,     // the size query failed with anything but "buffer too small"
    Unreadable,  // wrong type, too large, or the read itself failed
};

// SPDRP_HARDWAREID (a multi-string): the first ID.
PropertyRead ReadFirstHardwareId(const DeviceInterfaceRef& iface, WCHAR* pszOut, size_t capacity);
// A REG_SZ property (SPDRP_DEVICEDESC, SPDRP_MFG), at most maxBytes large.
PropertyRead ReadStringProperty(const DeviceInterfaceRef& iface, DWORD dwProperty, DWORD dwMaxBytes, WCHAR* pszOut,
                                size_t capacity);
