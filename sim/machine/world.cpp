#include "sim/machine/world.h"

#include "platform/types/wstr.h"

namespace sim {

const DeviceNode* World::Node(DevInst devinst) const {
    if (devinst == 0 || devinst > nodes_.size()) return nullptr;
    return &nodes_[devinst - 1];
}

const SimDevice* World::FindDevice(std::string_view name) const {
    for (const SimDevice& device : devices_)
        if (device.name == name) return &device;
    return nullptr;
}

const SimDevice* World::DeviceOf(const DeviceNode& node) const {
    return node.device < 0 ? nullptr : &devices_[static_cast<size_t>(node.device)];
}

const DeviceNode* World::FindInterface(std::u16string_view path, const DeviceInterface** found) const {
    for (const DeviceNode& node : nodes_)
        for (const DeviceInterface& candidate : node.interfaces)
            if (wstr_iequal(candidate.path, path)) {
                if (found) *found = &candidate;
                return &node;
            }
    return nullptr;
}

}  // namespace sim
