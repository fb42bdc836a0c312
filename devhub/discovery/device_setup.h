// Fills a freshly inserted device record from its interface: type overrides,
// OEM type, PnP ID, maker's flag, friendly name, grouping parent and
// exclusions, all from the device-setup service and the driver key.
#pragma once

#include "devhub/discovery/device_interface_ref.h"
#include "devhub/discovery/device_lists.h"

// The record already carries its ID and device instance. Returns false (and
// logs why) when the record cannot be completed; the caller then removes it.
// A parent record it needs is found or created in store.parents.
bool SetupDevice(CDeviceStore& store, FullLUIDListMember& record, const DeviceInterfaceRef& iface, LONG lType);
