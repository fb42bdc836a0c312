// The events the core device manager raises to whoever registered for them:
// the public device-manager object and every device-type manager.
#pragma once

#include "platform/types/wintypes.h"

// Per-device plug-and-play event codes of OnDevicePnPEvent.
constexpr LONG RKDM_PNP_QUERY_REMOVE = 1;
constexpr LONG RKDM_PNP_QUERY_REMOVE_FAILED = 2;
constexpr LONG RKDM_PNP_REMOVE_PENDING = 4;
constexpr LONG RKDM_PNP_REMOVE_COMPLETE = 8;

// Receives the core's device and power events; the slot order is fixed.
// Calls arrive on the core's update thread or on the client thread, with the
// core's object lock held, so a receiver may call back into the core.
struct IRKDeviceManagerCallback {
    virtual LONG OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) = 0;
    virtual LONG OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) = 0;
    virtual LONG OnDevicePnPEvent(LONG lDeviceId, LONG lDeviceType, LONG lEvent) = 0;
    virtual LONG OnPowerEvent(LONG lFlags) = 0;
    virtual LONG OnExtendedEvent(LONG lParam1, LONG lParam2, LONG lParam3, LONG lParam4, LONG lParam5) = 0;
    virtual LONG OnDeviceListReset() = 0;

protected:
    ~IRKDeviceManagerCallback() = default;
};
