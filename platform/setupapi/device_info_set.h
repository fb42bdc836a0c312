// A device-information set (what an HDEVINFO names): a snapshot of devices
// and device interfaces taken when the set was built, plus the table that
// hands out and checks HDEVINFO values.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/setupapi/setupapi.h"
#include "platform/types/guid.h"

struct DeviceInfoMember {
    DEVINST devinst;
    GUID setup_class;
};

struct InterfaceInfoMember {
    GUID category;
    std::u16string path;
    std::u16string key_path;  // below HKLM
    DEVINST devinst;
    DWORD flags;  // SPINT_ACTIVE while present
};

class DeviceInfoSet {
public:
    // Adding a member already in the set does nothing; both return its index.
    size_t AddDevice(const DeviceInfoMember& device);
    size_t AddInterface(const InterfaceInfoMember& interface);

    bool Device(size_t index, DeviceInfoMember* device) const;
    bool FindDevice(DEVINST devinst, DeviceInfoMember* device) const;
    bool Interface(size_t index, InterfaceInfoMember* interface) const;
    // The index-th interface of the category (of one device when devinst is not 0).
    bool FindInterface(const GUID& category, DEVINST devinst, size_t index, size_t* found) const;

private:
    // The interfaces of one category in the order they were added, all and
    // per device, so that walking a set costs the same for every index.
    struct CategoryMembers {
        std::vector<size_t> all;
        std::unordered_map<DEVINST, std::vector<size_t>> by_device;
    };

    mutable std::mutex mutex_;
    std::vector<DeviceInfoMember> devices_;
    std::vector<InterfaceInfoMember> interfaces_;
    std::unordered_map<DEVINST, size_t> device_at_;
    std::unordered_map<std::u16string, size_t> interface_at_;  // by lower-cased path
    std::map<GUID, CategoryMembers, GuidLess> categories_;
};

// The HDEVINFO table. Lookups of unknown or destroyed handles give null.
HDEVINFO RegisterDeviceInfoSet(std::shared_ptr<DeviceInfoSet> set);
std::shared_ptr<DeviceInfoSet> LookupDeviceInfoSet(HDEVINFO handle);
bool DestroyDeviceInfoSet(HDEVINFO handle);
