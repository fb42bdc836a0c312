// A simulated world: the device tree (nodes with their identities,
// interfaces and driver-key values) and the scenario's devices that own the
// nodes. Built once from a scenario and never changed afterwards; what
// changes while the machine runs lives in each device's DeviceStateCell.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/types/wintypes.h"
#include "sim/machine/device_models.h"
#include "sim/machine/device_state.h"
#include "sim/machine/scenario.h"

namespace sim {

using DevInst = DWORD;  // the platform's DEVINST: 1 + the node's index

// Registry locations below HKEY_LOCAL_MACHINE.
inline constexpr char16_t kClassKeyRoot[] = u"SYSTEM\\CurrentControlSet\\Control\\Class\\";
inline constexpr char16_t kDeviceClassesKeyRoot[] = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\";
inline constexpr char16_t kEnumKeyRoot[] = u"SYSTEM\\CurrentControlSet\\Enum\\";

struct DeviceInterface {
    GUID category;
    std::u16string path;      // "\\?\usb#vid_2f7a&...#{65e8773d-...}\global"
    std::u16string key_path;  // below HKLM: the interface's "Device Parameters" key
    std::u16string friendly_name;
};

struct RegistryValue {
    std::u16string name;
    DWORD type;
    std::vector<BYTE> data;
};

// One node of the device tree.
struct DeviceNode {
    DevInst devinst = 0;
    DevInst parent = 0;  // 0 for the root
    int device = -1;     // index into World::devices(); -1 for the machine's own nodes
    std::u16string instance_id;
    std::vector<std::u16string> hardware_ids;
    std::u16string description;
    std::u16string manufacturer;
    std::u16string service;
    std::u16string class_name;
    GUID setup_class{};
    std::u16string driver;  // "{class}\0000": the driver key below kClassKeyRoot
    std::vector<DeviceInterface> interfaces;
    std::vector<RegistryValue> driver_values;
    std::optional<DriverKind> driver_kind;  // functions only: who answers requests
};

// A device a scenario line added; its nodes come and go together.
struct SimDevice {
    std::string name;
    std::string model;
    WORD vid = 0;
    WORD pid = 0;
    std::shared_ptr<DeviceStateCell> state;
    std::vector<DevInst> nodes;  // the device's own parent node first, then its functions
};

class World {
public:
    static std::shared_ptr<const World> Build(const Scenario& scenario);

    const std::vector<DeviceNode>& nodes() const { return nodes_; }
    const std::vector<SimDevice>& devices() const { return devices_; }
    const DeviceNode* Node(DevInst devinst) const;
    const SimDevice* FindDevice(std::string_view name) const;
    const SimDevice* DeviceOf(const DeviceNode& node) const;
    // Path match ignores case, as the platform's does. The first node
    // (in devinst order) with the path wins.
    const DeviceNode* FindInterface(std::u16string_view path, const DeviceInterface** found) const;

private:
    friend class WorldBuilder;

    // Where an interface lies: node index, then index in node.interfaces.
    struct InterfaceAt {
        size_t node;
        size_t interface;
    };

    // Builds the look-up tables once the tree is complete, so that a look-up
    // costs the same however many devices the scenario has.
    void Index();

    std::vector<DeviceNode> nodes_;
    std::vector<SimDevice> devices_;
    std::unordered_map<std::u16string, InterfaceAt> interfaces_by_path_;  // lower-cased path
    std::map<std::string, size_t, std::less<>> devices_by_name_;
};

}  // namespace sim
