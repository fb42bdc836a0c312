// The device list image: one self-contained block holding a version and size
// header followed by RKDeviceInfoRecords, newest device first. The service
// helper builds it; the device map copies it.
#pragma once

#include <cstddef>

#include "devhub/discovery/rk_device_info_record.h"
#include "platform/types/wintypes.h"

inline constexpr LONG kDeviceListImageVersion = 1;

struct DeviceListImageHeader {
    LONG lVersion;          // kDeviceListImageVersion
    LONG lRecordsByteSize;  // record count x sizeof(RKDeviceInfoRecord)
};
static_assert(sizeof(DeviceListImageHeader) == 8);
static_assert(offsetof(DeviceListImageHeader, lRecordsByteSize) == 4);

// Byte offset of the first record.
inline constexpr size_t kDeviceListImageRecordsOffset = sizeof(DeviceListImageHeader);

inline size_t DeviceListImageByteSize(size_t recordCount) {
    return kDeviceListImageRecordsOffset + recordCount * sizeof(RKDeviceInfoRecord);
}
