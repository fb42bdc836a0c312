#include "sim/machine/world.h"

#include "platform/types/wstr.h"

namespace sim {

const DeviceNode* World::Node(DevInst devinst) const {
    if (devinst == 0 || devinst > nodes_.size()) return nullptr;
    return &nodes_[devinst - 1];
}

const SimDevice* World::FindDevice(std::string_view name) const {
    auto found = devices_by_name_.find(name);
    return found == devices_by_name_.end() ? nullptr : &devices_[found->second];
}

const SimDevice* World::DeviceOf(const DeviceNode& node) const {
    return node.device < 0 ? nullptr : &devices_[static_cast<size_t>(node.device)];
}

// Lower-casing folds exactly what wstr_iequal ignores (ASCII letters).
const DeviceNode* World::FindInterface(std::u16string_view path, const DeviceInterface** found) const {
    auto at = interfaces_by_path_.find(wstr_lower(path));
    if (at == interfaces_by_path_.end()) return nullptr;
    const DeviceNode& node = nodes_[at->second.node];
    if (found) *found = &node.interfaces[at->second.interface];
    return &node;
}

// emplace keeps the first entry for a repeated key, as the scans it replaces
// returned the first match.
void World::Index() {
    interfaces_by_path_.clear();
    devices_by_name_.clear();
    for (size_t n = 0; n < nodes_.size(); ++n)
        for (size_t i = 0; i < nodes_[n].interfaces.size(); ++i)
            interfaces_by_path_.emplace(wstr_lower(nodes_[n].interfaces[i].path), InterfaceAt{n, i});
    for (size_t d = 0; d < devices_.size(); ++d) devices_by_name_.emplace(devices_[d].name, d);
}

}  // namespace sim
