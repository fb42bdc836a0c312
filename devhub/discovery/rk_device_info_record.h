// The fixed 1664-byte description of one device. It is copied byte for byte
// between the explorer, the device list image and the device map, so its
// layout is part of the contract and checked below.
#pragma once

#include <cstddef>

#include "platform/types/wintypes.h"

inline constexpr size_t kDeviceStringChars = 260;  // with the terminator
inline constexpr size_t kExclusionIdCount = 10;

struct RKDeviceInfoRecord {
    LONG lDeviceId;
    LONG lReserved;  // always 0
    LONG lParentId;  // 0 when the device has no grouping parent
    LONG lDeviceType;     // explorer device type (explorer_device_types.h)
    LONG lOemDeviceType;  // "PelloraOEMType", 0 by default
    WCHAR szFriendlyName[kDeviceStringChars];
    WCHAR szPnPId[kDeviceStringChars];  // first hardware ID
    WCHAR szDevicePath[kDeviceStringChars];
    // Devices that exclude this one; unused entries 0. The second array
    // repeats the first.
    LONG alExclusionIds[kExclusionIdCount];
    LONG alExclusionIds2[kExclusionIdCount];
    LONG lIsMakersDevice;  // 0 or 1
};

static_assert(sizeof(RKDeviceInfoRecord) == 1664);
static_assert(offsetof(RKDeviceInfoRecord, lDeviceId) == 0);
static_assert(offsetof(RKDeviceInfoRecord, lReserved) == 4);
static_assert(offsetof(RKDeviceInfoRecord, lParentId) == 8);
static_assert(offsetof(RKDeviceInfoRecord, lDeviceType) == 12);
static_assert(offsetof(RKDeviceInfoRecord, lOemDeviceType) == 16);
static_assert(offsetof(RKDeviceInfoRecord, szFriendlyName) == 20);
static_assert(offsetof(RKDeviceInfoRecord, szPnPId) == 540);
static_assert(offsetof(RKDeviceInfoRecord, szDevicePath) == 1060);
static_assert(offsetof(RKDeviceInfoRecord, alExclusionIds) == 1580);
static_assert(offsetof(RKDeviceInfoRecord, alExclusionIds2) == 1620);
static_assert(offsetof(RKDeviceInfoRecord, lIsMakersDevice) == 1660);
