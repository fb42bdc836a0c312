// Reads a device list image the way the device map does: by offsets.
#pragma once

#include <cstring>
#include <vector>

#include "devhub/discovery/device_list_image.h"

namespace testing_support {

// Copies through memcpy, so the offset need not be aligned for T.
template <class T>
T ReadAt(const void* pImage, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const BYTE*>(pImage) + offset, sizeof(T));
    return value;
}

// The header holds the version at byte 0 and the total byte size of the records at byte 4.
inline LONG ImageVersion(const void* pImage) { return ReadAt<LONG>(pImage, 0); }
inline LONG ImageByteSize(const void* pImage) { return ReadAt<LONG>(pImage, 4); }
// Records start at kDeviceListImageRecordsOffset and are 1664 bytes each, so index 2 begins 3328
// bytes after that offset.
inline size_t RecordOffset(size_t index) { return kDeviceListImageRecordsOffset + index * 1664; }

inline std::vector<LONG> ImageIds(const void* pImage) {
    std::vector<LONG> ids;
    // The record count is the byte size divided by 1664, so 4992 bytes gives 3 records. Each
    // record's first LONG is its device ID.
    for (LONG i = 0; i < ImageByteSize(pImage) / 1664; ++i) ids.push_back(ReadAt<LONG>(pImage, RecordOffset(i)));
    return ids;
}

}  // namespace testing_support
