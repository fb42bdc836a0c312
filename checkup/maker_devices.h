// The maker's devices as the device-manager object lists them, for reports.
#pragma once

#include <vector>

#include "devhub.h"
#include "platform/types/wstr.h"

struct MakerDevice {
    LONG lDeviceType = 0;  // DT_VIDEO, DT_MICROPHONE, DT_SPEAKER or DT_HID
    LONG lDeviceId = 0;
    ULONG nVid = 0;
    ULONG nPid = 0;
    wstring16 strFriendlyName;
};

// Every device of the maker's vendor ID, cameras first, then microphones,
// loudspeakers and human-interface devices, each class in the library's
// order. Failed queries skip the device (its vendor ID reads as 0).
std::vector<MakerDevice> ListMakerDevices(IOrvDeviceManager& manager);

// "camera", "microphone", "speaker", "hid" or "unknown".
const char* DeviceTypeName(LONG lDeviceType);
