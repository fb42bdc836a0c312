// The device class (DT_VIDEO, DT_MICROPHONE, DT_SPEAKER, DT_HID or 0) that
// the device manager reports for an explorer device type.
#pragma once

#include "devhub/discovery/explorer_device_types.h"
#include "include/devhub.h"

inline LONG DeviceClassFromExplorerType(LONG lExplorerType) {
    switch (lExplorerType) {
        case RKDM_DEV_TYPE_VIDEO_CAPTURE: return DT_VIDEO;
        case RKDM_DEV_TYPE_AUDIO_CAPTURE: return DT_MICROPHONE;
        case RKDM_DEV_TYPE_AUDIO_RENDER: return DT_SPEAKER;
        case RKDM_DEV_TYPE_HID: return DT_HID;
        default: return 0;
    }
}

// Classes that get a kernel-streaming device object.
inline bool DeviceClassHasKsDevice(LONG lDeviceClass) {
    return lDeviceClass == DT_VIDEO || lDeviceClass == DT_MICROPHONE || lDeviceClass == DT_SPEAKER;
}
