// Test helpers: device records and device list images written from a few
// lines of a table, and a recorder of the events a component reports.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "devhub/discovery/device_list_image.h"
#include "devhub/discovery/explorer_device_types.h"
#include "devhub/discovery/rk_device_info_record.h"
#include "platform/types/wintypes.h"

namespace devhub_test {

// One device of a test image.
struct TestDevice {
    LONG lDeviceId;
    LONG lExplorerType;  // RKDM_DEV_TYPE_...
    bool bMakers = true;
    const char* pszName = "Device";
    LONG lOemType = 0;
    const char* pszPnPId = "USB\\VID_2F7A&PID_0B21&REV_0100";
    const char* pszPath = "";
};

RKDeviceInfoRecord MakeRecord(const TestDevice& device);
// Header and records, in the order given.
std::vector<BYTE> MakeImage(const std::vector<TestDevice>& devices);
// n devices with IDs 1..n, alternating cameras and microphones.
std::vector<BYTE> MakeLargeImage(int nDevices);

// Records event lines such as "reset", "arrival 3 1", "removal 2 2",
// "pnp 3 1 8", "power 64", in order, from any thread.
class EventTrace {
public:
    void Add(std::string line);
    std::vector<std::string> Lines() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace devhub_test
