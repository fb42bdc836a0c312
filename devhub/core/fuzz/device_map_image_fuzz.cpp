// Feeds the device map a run of device list images made of arbitrary bytes
// (any record contents, torn records, negative sizes, repeated and missing
// devices) and reads every device back through the queries a client uses.
// Input: one flags byte, then images, each a header (version, record byte
// size) followed by its record bytes. A header claiming more bytes than the
// input holds is cut to what is there: the map trusts the size written by
// the service helper, which always matches the block it shares.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "devhub/core/device_info_map.h"
#include "devhub/discovery/device_list_image.h"
#include "include/devhub.h"

namespace {

class IgnoringCallback : public IDeviceInfoMapCallback {
public:
    LONG OnDeviceArrival(LONG, LONG) override { return S_OK; }
    LONG OnDeviceRemoval(LONG, LONG) override { return S_OK; }
    LONG OnDevicePnPEvent(LONG, LONG, LONG) override { return S_OK; }
    LONG OnDeviceListReset() override { return S_OK; }
    LONG ReleaseSharedMemory() override { return S_OK; }
};

// A string query must give at most the record's characters, terminated, and
// ask for a larger buffer the way it documents.
void CheckString(CDeviceInfoMap* pMap, HRESULT (CDeviceInfoMap::*query)(LONG, WCHAR*, DWORD*), LONG lDeviceId) {
    WCHAR buffer[kDeviceStringChars + 8];
    DWORD dwWords = static_cast<DWORD>(std::size(buffer));
    if ((pMap->*query)(lDeviceId, buffer, &dwWords) == S_OK) {
        if (dwWords >= kDeviceStringChars || buffer[dwWords] != 0) std::abort();
    }
    WCHAR tiny[1];
    DWORD dwTiny = 1;
    const HRESULT hr = (pMap->*query)(lDeviceId, tiny, &dwTiny);
    if (hr == HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) && dwTiny > kDeviceStringChars) std::abort();
}

void ReadEveryDevice(CDeviceInfoMap* pMap) {
    for (LONG lClass : {DT_VIDEO, DT_MICROPHONE, DT_SPEAKER, DT_HID}) {
        LONG lCount = 0;
        if (pMap->GetDeviceCount(lClass, &lCount) != S_OK) continue;
        for (LONG i = 0; i <= lCount; ++i) {  // one past the end too
            LONG lDeviceId = 0;
            if (pMap->GetDeviceByIndex(lClass, i, &lDeviceId) != S_OK) continue;
            CheckString(pMap, &CDeviceInfoMap::GetDeviceFriendlyName, lDeviceId);
            CheckString(pMap, &CDeviceInfoMap::GetDevicePath, lDeviceId);
            CheckString(pMap, &CDeviceInfoMap::GetPnPId, lDeviceId);
            LONG lOemType = 0;
            pMap->GetDeviceType(lDeviceId, &lOemType);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    ++data;
    --size;
    IgnoringCallback callback;
    CDeviceInfoMap map;
    if (map.Initialize(&callback, DT_VIDEO | DT_MICROPHONE | DT_SPEAKER | DT_HID) != S_OK) return 0;
    for (int nImage = 0; nImage < 8 && size >= sizeof(DeviceListImageHeader); ++nImage) {
        DeviceListImageHeader header{};
        std::memcpy(&header, data, sizeof(header));
        data += sizeof(header);
        size -= sizeof(header);
        const size_t cbRecords =
            header.lRecordsByteSize < 0 ? 0 : std::min(static_cast<size_t>(header.lRecordsByteSize), size);
        if (header.lRecordsByteSize >= 0) header.lRecordsByteSize = static_cast<LONG>(cbRecords);
        std::vector<BYTE> image(sizeof(header) + cbRecords);
        std::memcpy(image.data(), &header, sizeof(header));
        if (cbRecords != 0) std::memcpy(image.data() + sizeof(header), data, cbRecords);
        data += cbRecords;
        size -= cbRecords;
        map.CopySharedMemory(image.data(), (flags >> nImage) & 1 ? TRUE : FALSE);
        ReadEveryDevice(&map);
    }
    map.Uninitialize();
    return 0;
}
