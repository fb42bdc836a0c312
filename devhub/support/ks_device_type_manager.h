// The face a device-type manager (camera, microphone, speaker) shows to the
// core device manager that created it.
#pragma once

#include "devhub/support/ks_dev_manager_callback.h"
#include "devhub/support/rk_device_manager_callback.h"

// Slot 0 is OnKsEvent, slot 1 Release (deletes the manager); the
// IRKDeviceManagerCallback part receives the core's events, before any
// registered callback sees them.
struct IKsDeviceTypeManager : IKSDevManagerCallback, IRKDeviceManagerCallback {
    virtual LONG Release() = 0;

protected:
    ~IKsDeviceTypeManager() = default;
};
