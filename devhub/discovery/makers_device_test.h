// Decides whether a device is one of the maker's own: by custom type, by a
// driver probe, by vendor ID in the path, by manufacturer or by the
// installer's flag, first match winning.
#pragma once

#include "devhub/discovery/device_interface_ref.h"
#include "devhub/discovery/device_reg_values.h"

// Sets *pbIsMakers. False when the test could not be made (the manufacturer
// property could not even be queried).
bool TestMakersDevice(const DeviceInterfaceRef& iface, LONG lType, const CDriverKeyValues& values,
                      bool* pbIsMakers);
