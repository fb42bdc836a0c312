// The device tree a machine describes to the platform: nodes with their
// identities, device interfaces and the values the installer wrote for them.
// A tree never changes once built; a machine publishes a new one when its
// world changes, and a presence table when devices come and go, so taking a
// view costs the same however large the machine is.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/types/wintypes.h"

namespace platform::machine {

struct DeviceInterface {
    GUID category{};
    std::u16string path;  // "\\?\usb#vid_2f7a&...#{65e8773d-...}\global"
    std::u16string friendly_name;
};

struct RegistryValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// One node of the tree. devinst is 1 + the node's index; parent 0 is the root's.
struct DeviceNode {
    DWORD devinst = 0;
    DWORD parent = 0;
    std::u16string instance_id;
    std::vector<std::u16string> hardware_ids;
    std::u16string description;
    std::u16string manufacturer;
    std::u16string service;
    std::u16string class_name;
    GUID setup_class{};
    std::u16string driver;  // "{class}\0000": the node's driver key below the class key
    std::vector<DeviceInterface> interfaces;
    std::vector<RegistryValue> driver_values;  // what the installer wrote in the driver key
};

class DeviceTree {
public:
    // Nodes must be numbered 1, 2, 3, ... in order.
    explicit DeviceTree(std::vector<DeviceNode> nodes);

    const std::vector<DeviceNode>& nodes() const { return nodes_; }
    const DeviceNode* Node(DWORD devinst) const;
    // Paths match ignoring case, as the platform's do; the first node with
    // the path wins.
    const DeviceNode* FindInterface(std::u16string_view path, const DeviceInterface** found) const;

private:
    struct InterfaceAt {
        size_t node;
        size_t interface;
    };

    std::vector<DeviceNode> nodes_;
    std::unordered_map<std::u16string, InterfaceAt> interfaces_by_path_;  // lower-cased path
};

// The tree and which of its nodes are present, at one moment.
struct MachineView {
    std::shared_ptr<const DeviceTree> tree;
    std::shared_ptr<const std::vector<bool>> present;  // by node index (devinst - 1)

    bool Present(DWORD devinst) const {
        return present && devinst > 0 && devinst <= present->size() && (*present)[devinst - 1];
    }
};

}  // namespace platform::machine
