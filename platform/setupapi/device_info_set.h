// A device-information set (what an HDEVINFO names): a snapshot of devices
// and device interfaces taken when the set was built, plus the table that
// hands out and checks HDEVINFO values.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/setupapi/setupapi.h"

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
    mutable std::mutex mutex_;
    std::vector<DeviceInfoMember> devices_;
    std::vector<InterfaceInfoMember> interfaces_;
};

// The HDEVINFO table. Lookups of unknown or destroyed handles give null.
HDEVINFO RegisterDeviceInfoSet(std::shared_ptr<DeviceInfoSet> set);
std::shared_ptr<DeviceInfoSet> LookupDeviceInfoSet(HDEVINFO handle);
bool DestroyDeviceInfoSet(HDEVINFO handle);
