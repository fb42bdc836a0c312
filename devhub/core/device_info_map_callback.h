// What the device map reports to its owner, the core device manager.
#pragma once

#include "platform/types/wintypes.h"

// The map makes these calls after releasing its own lock, so a receiver may
// take its locks in its own order.
struct IDeviceInfoMapCallback {
    virtual LONG OnDeviceArrival(LONG lDeviceId, LONG lDeviceClass) = 0;
    virtual LONG OnDeviceRemoval(LONG lDeviceId, LONG lDeviceClass) = 0;
    virtual LONG OnDevicePnPEvent(LONG lDeviceId, LONG lDeviceClass, LONG lEvent) = 0;
    virtual LONG OnDeviceListReset() = 0;
    // The map has taken its copy of the device list image.
    virtual LONG ReleaseSharedMemory() = 0;

protected:
    ~IDeviceInfoMapCallback() = default;
};
