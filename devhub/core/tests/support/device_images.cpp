/*
 * Builds device list images for tests. MakeRecord fills one fixed-size record from a TestDevice.
 * MakeImage writes a header (format version and the records' total byte size) followed by the
 * records in their given order, and MakeLargeImage feeds it a generated list. EventTrace keeps
 * lines under a mutex, so threads can add lines while the test reads copies.
 */
#include "devhub/core/tests/support/device_images.h"

#include <cstring>

#include "platform/types/wstr.h"

namespace devhub_test {

RKDeviceInfoRecord MakeRecord(const TestDevice& device) {
    // Value-initialised, so every field MakeRecord doesn't set stays zero.
    RKDeviceInfoRecord record{};
    record.lDeviceId = device.lDeviceId;
    record.lDeviceType = device.lExplorerType;
    record.lOemDeviceType = device.lOemType;
    record.lIsMakersDevice = device.bMakers ? 1 : 0;
    wstr_copy(record.szFriendlyName, kDeviceStringChars, to_wide(device.pszName));
    wstr_copy(record.szPnPId, kDeviceStringChars, to_wide(device.pszPnPId));
    wstr_copy(record.szDevicePath, kDeviceStringChars, to_wide(device.pszPath));
    return record;
}

std::vector<BYTE> MakeImage(const std::vector<TestDevice>& devices) {
    // The header is written at the start and record i at kDeviceListImageRecordsOffset plus i
    // record sizes; the third record (i = 2), for example, starts two record sizes past that
    // offset.
    std::vector<BYTE> image(DeviceListImageByteSize(devices.size()));
    const DeviceListImageHeader header{kDeviceListImageVersion,
                                       static_cast<LONG>(devices.size() * sizeof(RKDeviceInfoRecord))};
    std::memcpy(image.data(), &header, sizeof(header));
    for (size_t i = 0; i < devices.size(); ++i) {
        const RKDeviceInfoRecord record = MakeRecord(devices[i]);
        std::memcpy(image.data() + kDeviceListImageRecordsOffset + i * sizeof(record), &record, sizeof(record));
    }
    return image;
}

std::vector<BYTE> MakeLargeImage(int nDevices) {
    std::vector<TestDevice> devices;
    for (int i = 1; i <= nDevices; ++i) {
        // Even IDs are audio capture and odd IDs are video capture, so 3 devices give video 1,
        // audio 2, video 3. An nDevices of 0 or less gives a header with no records.
        devices.push_back({i, i % 2 == 0 ? RKDM_DEV_TYPE_AUDIO_CAPTURE : RKDM_DEV_TYPE_VIDEO_CAPTURE});
    }
    return MakeImage(devices);
}

void EventTrace::Add(std::string line) {
    std::lock_guard lock(m_mutex);
    m_lines.push_back(std::move(line));
}

std::vector<std::string> EventTrace::Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void EventTrace::Clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace devhub_test
