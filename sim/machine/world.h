// A simulated world: the device tree the machine shows the platform, and the
// scenario's devices that own its nodes. Built once from a scenario and never
// changed afterwards; what changes while the machine runs lives in each
// device's DeviceStateCell.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/device_tree.h"
#include "sim/machine/device_models.h"
#include "sim/machine/device_state.h"
#include "sim/machine/scenario.h"

namespace sim {

using DevInst = DWORD;  // the platform's DEVINST: 1 + the node's index
using platform::machine::DeviceInterface;
using platform::machine::DeviceNode;
using platform::machine::DeviceTree;
using platform::machine::RegistryValue;

// A device a scenario line added; its nodes come and go together.
struct SimDevice {
    std::string name;
    std::string model;
    WORD vid = 0;
    WORD pid = 0;
    WORD rev = 0;  // bcdDevice, as in "REV_0100"
    std::shared_ptr<DeviceStateCell> state;
    std::vector<DevInst> nodes;  // the device's own parent node first, then its functions
};

class World {
public:
    static std::shared_ptr<const World> Build(const Scenario& scenario);

    const std::shared_ptr<const DeviceTree>& tree() const { return tree_; }
    const std::vector<DeviceNode>& nodes() const { return tree_->nodes(); }
    const std::vector<SimDevice>& devices() const { return devices_; }
    const DeviceNode* Node(DevInst devinst) const { return tree_->Node(devinst); }
    const SimDevice* FindDevice(std::string_view name) const;
    // The device that owns a node; null for the machine's own nodes.
    const SimDevice* DeviceOf(const DeviceNode& node) const;
    // Who answers a node's requests; none for nodes without a driver to open.
    std::optional<DriverKind> DriverOf(const DeviceNode& node) const;
    const DeviceNode* FindInterface(std::u16string_view path, const DeviceInterface** found) const {
        return tree_->FindInterface(path, found);
    }
    // The machine's own settings: version, folders, the maker's software.
    const MachineSettings& settings() const { return settings_; }

private:
    friend class WorldBuilder;

    // What the simulation knows of a node beyond what the platform sees.
    struct NodeOwner {
        int device = -1;  // index into devices_; -1 for the machine's own nodes
        std::optional<DriverKind> driver;
    };

    std::shared_ptr<const DeviceTree> tree_;
    std::vector<NodeOwner> owners_;  // by node index
    std::vector<SimDevice> devices_;
    std::map<std::string, size_t, std::less<>> devices_by_name_;
    MachineSettings settings_;
};

}  // namespace sim
