// One walk over the devices of a class as the device-manager object lists
// them, shared by the checks and the device report.
#pragma once

#include <functional>

#include "devhub.h"
#include "platform/types/wintypes.h"

struct ListedDevice {
    LONG lDeviceId = 0;
    ULONG nVid = 0;
    ULONG nPid = 0;
};

// Calls fn for every index the library counts, in its order. Result codes are
// not looked at: a failed query leaves its outputs at 0, which match no
// vendor, so callers skip such devices without a check of their own.
void ForEachDevice(IOrvDeviceManager& manager, LONG lDeviceType, const std::function<void(const ListedDevice&)>& fn);
