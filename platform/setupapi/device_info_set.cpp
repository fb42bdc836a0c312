#include "platform/setupapi/device_info_set.h"

#include <map>

#include "platform/types/wstr.h"

size_t DeviceInfoSet::AddDevice(const DeviceInfoMember& device) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < devices_.size(); ++i)
        if (devices_[i].devinst == device.devinst) return i;
    devices_.push_back(device);
    return devices_.size() - 1;
}

size_t DeviceInfoSet::AddInterface(const InterfaceInfoMember& interface) {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < interfaces_.size(); ++i)
        if (wstr_iequal(interfaces_[i].path, interface.path)) return i;
    interfaces_.push_back(interface);
    return interfaces_.size() - 1;
}

bool DeviceInfoSet::Device(size_t index, DeviceInfoMember* device) const {
    std::lock_guard lock(mutex_);
    if (index >= devices_.size()) return false;
    *device = devices_[index];
    return true;
}

bool DeviceInfoSet::FindDevice(DEVINST devinst, DeviceInfoMember* device) const {
    std::lock_guard lock(mutex_);
    for (const DeviceInfoMember& candidate : devices_)
        if (candidate.devinst == devinst) {
            *device = candidate;
            return true;
        }
    return false;
}

bool DeviceInfoSet::Interface(size_t index, InterfaceInfoMember* interface) const {
    std::lock_guard lock(mutex_);
    if (index >= interfaces_.size()) return false;
    *interface = interfaces_[index];
    return true;
}

bool DeviceInfoSet::FindInterface(const GUID& category, DEVINST devinst, size_t index, size_t* found) const {
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < interfaces_.size(); ++i) {
        if (interfaces_[i].category != category || (devinst != 0 && interfaces_[i].devinst != devinst)) continue;
        if (index-- == 0) {
            *found = i;
            return true;
        }
    }
    return false;
}

namespace {

struct SetTable {
    std::mutex mutex;
    std::map<HDEVINFO, std::shared_ptr<DeviceInfoSet>> sets;
    ULONG_PTR next = 0x5E70000;
};

SetTable& Table() {
    static SetTable table;
    return table;
}

}  // namespace

HDEVINFO RegisterDeviceInfoSet(std::shared_ptr<DeviceInfoSet> set) {
    SetTable& table = Table();
    std::lock_guard lock(table.mutex);
    HDEVINFO handle = reinterpret_cast<HDEVINFO>(table.next);
    table.next += 0x10;
    table.sets[handle] = std::move(set);
    return handle;
}

std::shared_ptr<DeviceInfoSet> LookupDeviceInfoSet(HDEVINFO handle) {
    SetTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto found = table.sets.find(handle);
    return found == table.sets.end() ? nullptr : found->second;
}

bool DestroyDeviceInfoSet(HDEVINFO handle) {
    SetTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.sets.erase(handle) > 0;
}
