/*
 * Walks one device class by index and hands each device's ID, vendor and product to the callback.
 */
#include "checkup/device_walk.h"

void ForEachDevice(IOrvDeviceManager& manager, LONG lDeviceType, const std::function<void(const ListedDevice&)>& fn) {
    LONG lCount = 0;
    manager.GetDeviceCount(lDeviceType, &lCount);
    for (LONG lIndex = 0; lIndex < lCount; ++lIndex) {
        // A fresh ListedDevice per index means a failed query reports zeros, not the previous
        // device's IDs.
        ListedDevice device;
        manager.GetDeviceByIndex(lDeviceType, lIndex, &device.lDeviceId);
        ULONG nRev = 0;
        manager.GetDeviceVidPidRev(device.lDeviceId, &device.nVid, &device.nPid, &nRev);
        fn(device);
    }
}
