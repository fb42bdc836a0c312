#include "platform/machine/device_tree.h"

#include "platform/types/wstr.h"

namespace platform::machine {

// emplace keeps the first entry for a repeated path, so the first node wins.
DeviceTree::DeviceTree(std::vector<DeviceNode> nodes) : nodes_(std::move(nodes)) {
    for (size_t n = 0; n < nodes_.size(); ++n)
        for (size_t i = 0; i < nodes_[n].interfaces.size(); ++i)
            interfaces_by_path_.emplace(wstr_lower(nodes_[n].interfaces[i].path), InterfaceAt{n, i});
}

const DeviceNode* DeviceTree::Node(DWORD devinst) const {
    if (devinst == 0 || devinst > nodes_.size()) return nullptr;
    return &nodes_[devinst - 1];
}

// Lower-casing folds exactly what wstr_iequal ignores (ASCII letters).
const DeviceNode* DeviceTree::FindInterface(std::u16string_view path, const DeviceInterface** found) const {
    auto at = interfaces_by_path_.find(wstr_lower(path));
    if (at == interfaces_by_path_.end()) return nullptr;
    const DeviceNode& node = nodes_[at->second.node];
    if (found) *found = &node.interfaces[at->second.interface];
    return &node;
}

}  // namespace platform::machine
