/*
 * Looks up a built world's devices by name and maps a node's devinst back to its owning device and
 * driver.
 */
#include "sim/machine/world.h"

namespace sim {

const SimDevice* World::FindDevice(std::string_view name) const {
    auto found = devices_by_name_.find(name);
    return found == devices_by_name_.end() ? nullptr : &devices_[found->second];
}

const SimDevice* World::DeviceOf(const DeviceNode& node) const {
    // A devinst is 1 plus the node index, so 0 and values past owners_ have no entry. Both return
    // null here and no driver in DriverOf.
    if (node.devinst == 0 || node.devinst > owners_.size()) return nullptr;
    int device = owners_[node.devinst - 1].device;
    return device < 0 ? nullptr : &devices_[static_cast<size_t>(device)];
}

std::optional<DriverKind> World::DriverOf(const DeviceNode& node) const {
    if (node.devinst == 0 || node.devinst > owners_.size()) return std::nullopt;
    return owners_[node.devinst - 1].driver;
}

}  // namespace sim
