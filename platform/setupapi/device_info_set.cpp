/*
 * Keeps the devices and interfaces of one device-information set in vectors, in the order they
 * were added. Hash maps from devinst and from lower-cased path lead back to vector indexes, so
 * adding the same member again yields its first index. Interfaces are also indexed per category
 * and per device within each category, and FindInterface walks those lists by position. Each set's
 * mutex guards all of its methods. The handle table at the end maps HDEVINFO values to shared
 * sets, which setup calls look up by handle and hold while they work.
 */
#include "platform/setupapi/device_info_set.h"

#include <map>

#include "platform/types/wstr.h"

size_t DeviceInfoSet::AddDevice(const DeviceInfoMember& device) {
    std::lock_guard lock(mutex_);
    // devices_.size() is the index the new device will get; emplace keeps an existing entry and
    // its index unchanged.
    auto [at, added] = device_at_.emplace(device.devinst, devices_.size());
    if (added) devices_.push_back(device);
    return at->second;
}

// Paths match ignoring ASCII case, which lower-casing the key folds.
size_t DeviceInfoSet::AddInterface(const InterfaceInfoMember& interface) {
    std::lock_guard lock(mutex_);
    auto [at, added] = interface_at_.emplace(wstr_lower(interface.path), interfaces_.size());
    if (!added) return at->second;
    CategoryMembers& members = categories_[interface.category];
    // interfaces_.size() is the new interface's index here, because the interface is pushed only
    // after these lists are updated.
    members.all.push_back(interfaces_.size());
    members.by_device[interface.devinst].push_back(interfaces_.size());
    interfaces_.push_back(interface);
    return at->second;
}

bool DeviceInfoSet::Device(size_t index, DeviceInfoMember* device) const {
    std::lock_guard lock(mutex_);
    if (index >= devices_.size()) return false;
    *device = devices_[index];
    return true;
}

bool DeviceInfoSet::FindDevice(DEVINST devinst, DeviceInfoMember* device) const {
    std::lock_guard lock(mutex_);
    auto at = device_at_.find(devinst);
    if (at == device_at_.end()) return false;
    *device = devices_[at->second];
    return true;
}

bool DeviceInfoSet::Interface(size_t index, InterfaceInfoMember* interface) const {
    std::lock_guard lock(mutex_);
    if (index >= interfaces_.size()) return false;
    *interface = interfaces_[index];
    return true;
}

bool DeviceInfoSet::FindInterface(const GUID& category, DEVINST devinst, size_t index, size_t* found) const {
    std::lock_guard lock(mutex_);
    auto members = categories_.find(category);
    if (members == categories_.end()) return false;
    // A devinst of 0 means the whole category. For a list holding set indexes 0, 2 and 5, an index
    // of 1 yields 2.
    const std::vector<size_t>* list = &members->second.all;
    if (devinst != 0) {
        auto of_device = members->second.by_device.find(devinst);
        if (of_device == members->second.by_device.end()) return false;
        list = &of_device->second;
    }
    if (index >= list->size()) return false;
    *found = (*list)[index];
    return true;
}

namespace {

struct SetTable {
    std::mutex mutex;
    std::map<HDEVINFO, std::shared_ptr<DeviceInfoSet>> sets;
    // Handles start at a fixed nonzero value and grow by 0x10 with each registration.
    ULONG_PTR next = 0x5E70000;
};

SetTable& Table() {
    // A function-local static is created on first use, with initialization that C++ makes
    // thread-safe.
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
    // A shared pointer is returned, so a set that is destroyed meanwhile stays alive for a caller
    // still using it.
    return found == table.sets.end() ? nullptr : found->second;
}

bool DestroyDeviceInfoSet(HDEVINFO handle) {
    SetTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.sets.erase(handle) > 0;
}
