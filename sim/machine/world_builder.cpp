// Turns a scenario into a device tree: the machine's own nodes (root, USB
// controller and hub, audio controller), then each device's parent node and
// its functions, with instance IDs, hardware IDs, interface paths and
// driver-key values as the platform would show them.
#include <cstdio>
#include <map>

#include "platform/registry/registry.h"
#include "platform/setupapi/setupapi.h"
#include "platform/types/guid.h"
#include "platform/types/wstr.h"
#include "sim/machine/sim_system.h"
#include "sim/machine/world.h"

namespace sim {
namespace {

constexpr GUID kSystemClass = {0x4D36E97D, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
constexpr GUID kUsbClass = {0x36FC9E60, 0xC465, 0x11CF, {0x80, 0x56, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// These are the devinsts AddMachineNodes gives the root hub and the audio controller, because they
// are added third and fourth. Reordering those calls would break these constants.
constexpr DevInst kUsbHub = 3;
constexpr DevInst kAudioController = 4;

std::string Hex(const char* format, unsigned value) {
    char text[32];
    // snprintf truncates output longer than 31 characters instead of overflowing the buffer.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::u16string SzData(const std::u16string& text, std::vector<BYTE>* data) {
    const BYTE* raw = reinterpret_cast<const BYTE*>(text.c_str());
    // The bytes include the terminating NUL: "ab" becomes 6 bytes, (2 + 1) * 2.
    data->assign(raw, raw + (text.size() + 1) * sizeof(char16_t));
    return text;
}

RegistryValue Sz(const char16_t* name, const std::u16string& text) {
    RegistryValue value{name, REG_SZ, {}};
    SzData(text, &value.data);
    return value;
}

RegistryValue Dword(const char16_t* name, DWORD number) {
    const BYTE* raw = reinterpret_cast<const BYTE*>(&number);
    // The four bytes are in host order.
    return {name, REG_DWORD, std::vector<BYTE>(raw, raw + sizeof number)};
}

std::u16string LowerGuid(const GUID& guid) { return wstr_lower(guid_format_wide(guid)); }

// "\\?\" + the instance ID with '#' for '\' + "#{class}" + "\reference".
std::u16string InterfacePath(const std::u16string& instance_id, const InterfaceModel& model) {
    std::u16string mangled = wstr_lower(instance_id);
    for (char16_t& c : mangled)
        if (c == u'\\') c = u'#';
    std::u16string path = u"\\\\?\\" + mangled + u"#" + LowerGuid(model.category);
    if (*model.reference) path += u"\\" + to_wide(model.reference);
    return path;
}

}  // namespace

// A builder is used once: Build moves out world_ and nodes_, so World::Build creates a new builder
// for each world.
class WorldBuilder {
public:
    std::shared_ptr<const World> Build(const Scenario& scenario) {
        // Machine nodes come first so that devinsts 1 to 4 match kUsbHub and kAudioController.
        // Devices follow in scenario order.
        AddMachineNodes();
        for (const ScenarioDevice& line : scenario.devices) AddDevice(line);
        world_.settings_ = scenario.machine;
        world_.tree_ = std::make_shared<const DeviceTree>(std::move(nodes_));
        // The name index is built after all devices are added. emplace keeps the first device of a
        // duplicated name, so FindDevice returns that one.
        for (size_t d = 0; d < world_.devices_.size(); ++d) world_.devices_by_name_.emplace(world_.devices_[d].name, d);
        return std::make_shared<const World>(std::move(world_));
    }

private:
    DeviceNode& AddNode(DevInst parent, std::string instance_id, std::u16string description, const GUID& setup_class,
                        const char16_t* class_name, const char16_t* service) {
        DeviceNode node;
        // Devinst is the node's 1-based position in nodes_.
        node.devinst = static_cast<DevInst>(nodes_.size() + 1);
        node.parent = parent;
        // The node is owned by the most recently added SimDevice, or by none (-1) before any
        // exists. AddDevice must therefore push its SimDevice before adding that device's nodes.
        int device = static_cast<int>(world_.devices_.size()) - 1;
        world_.owners_.push_back({device, std::nullopt});
        node.instance_id = to_wide(instance_id);
        node.description = std::move(description);
        node.manufacturer = u"(Standard system devices)";
        node.setup_class = setup_class;
        node.class_name = class_name;
        node.service = service;
        int& index = driver_indexes_[guid_format(setup_class)];
        // Each setup class keeps its own counter, starting at 0 through map default-insertion.
        // Example: the second USB-class node gets "{usb class guid}\0001".
        node.driver = LowerGuid(setup_class) + u"\\" + to_wide(Hex("%04u", static_cast<unsigned>(index++)));
        node.driver_values.push_back(Sz(u"DriverDesc", node.description));
        // The parent node is added first, so it comes first in the device's list.
        if (device >= 0) world_.devices_.back().nodes.push_back(node.devinst);
        nodes_.push_back(std::move(node));
        // The returned reference is valid only until the next AddNode, because pushing to nodes_
        // can reallocate it.
        return nodes_.back();
    }

    void AddMachineNodes() {
        // Root is devinst 1. The USB and audio controllers hang under root, and the root hub
        // (devinst 3) hangs under the USB controller (devinst 2).
        AddNode(0, "HTREE\\ROOT\\0", u"Computer", kSystemClass, u"System", u"");
        AddNode(1, "PCI\\VEN_8086&DEV_A36D&SUBSYS_00000000&REV_10\\3&11583659&0&A0",
                u"USB xHCI Compliant Host Controller", kUsbClass, u"USB", u"USBXHCI");
        AddNode(2, "USB\\ROOT_HUB30\\4&2B8E1F3A&0&0", u"USB Root Hub (USB 3.0)", kUsbClass, u"USB", u"USBHUB3");
        AddNode(1, "PCI\\VEN_8086&DEV_A348&SUBSYS_00000000&REV_10\\3&11583659&0&FB",
                u"High Definition Audio Controller", kSystemClass, u"System", u"HDAudBus");
    }

    void AddDevice(const ScenarioDevice& line) {
        // line.model must name a known model, because the result is dereferenced without a check.
        const DeviceModel& model = *FindDeviceModel(line.model);
        SimDevice device;
        device.name = line.name;
        device.model = line.model;
        // Ids given on the scenario line override the model's defaults.
        device.vid = line.vid.value_or(model.vid);
        device.pid = line.pid.value_or(model.pid);
        device.rev = line.rev.value_or(model.rev);
        DeviceState state;
        state.plugged = !line.unplugged;
        state.in_use_by = line.in_use_by;
        state.owner_process = line.in_use_by.empty() ? 0 : HolderProcessId(line.in_use_by);
        state.holder_other_user = line.holder_other_user;
        // "old" and "none" are recognized, and any other text, including empty, selects kNew.
        state.packed_form = line.packed_setting == "old"    ? PackedSettingForm::kOld
                            : line.packed_setting == "none" ? PackedSettingForm::kNone
                                                            : PackedSettingForm::kNew;
        state.head.has_zoom = line.zoom;
        state.effects = line.effects;
        // The maker's driver knows its own device's identity.
        if (model.maker) state.driver_usb_ids = UsbIds{device.vid, device.pid, device.rev};
        state.mic_muted = line.mic == "muted";
        state.mic_stalled = line.mic == "stalled";
        state.audio_start_fails = line.audio_start_fails;
        state.loop_broken = line.loop_broken;
        state.volume_steps = line.volume_steps;
        // Noise cancellation needs a maker model with an "audio" function as well as the line's
        // request.
        state.noise_cancellation = model.maker && HasFunction(model, "audio") && line.noise_cancellation;
        device.state = std::make_shared<DeviceStateCell>(std::move(state));
        world_.devices_.push_back(std::move(device));
        const SimDevice& added = world_.devices_.back();
        // Non-USB models hang their functions directly under the audio controller with ordinal 0.
        // USB models get an ordinal counted only among USB devices: the first is 0, the next 1.
        DevInst parent = kAudioController;
        unsigned ordinal = 0;
        if (model.usb) {
            ordinal = usb_devices_++;
            parent = AddUsbParent(model, added, ordinal).devinst;
        }
        for (const FunctionModel& function : model.functions) AddFunction(model, function, line, parent, ordinal);
    }

    std::string UsbId(const SimDevice& device) const {
        // Example: vid 0x1234 and pid 0x5678 give "VID_1234&PID_5678".
        return Hex("VID_%04X", device.vid) + Hex("&PID_%04X", device.pid);
    }

    DeviceNode& AddUsbParent(const DeviceModel& model, const SimDevice& device, unsigned ordinal) {
        // The device is treated as composite when its first function has an interface number; this
        // requires at least one function. That choice selects both the description and the
        // service.
        bool composite = model.functions.front().interface_number >= 0;
        std::string id = "USB\\" + UsbId(device);
        // The ordinal shifts the instance suffix, keeping USB devices apart. Ordinal 0 gives
        // "\5&3A4B5C6D&0&1" and ordinal 1 gives "\5&3A4B6D7E&0&2".
        DeviceNode& node = AddNode(kUsbHub, id + "\\5&" + Hex("%08X", 0x3A4B5C6Du + ordinal * 0x1111u) +
                                                Hex("&0&%u", ordinal + 1),
                                   composite ? u"USB Composite Device" : u"USB Input Device", kUsbClass, u"USB",
                                   composite ? u"usbccgp" : u"HidUsb");
        node.manufacturer = u"(Standard USB Host Controller)";
        // The revision-qualified ID comes first. Example: rev 0x0100 gives
        // "USB\VID_1234&PID_5678&REV_0100", then "USB\VID_1234&PID_5678".
        node.hardware_ids = {to_wide(id + Rev(device)), to_wide(id)};
        return node;
    }

    static std::string Rev(const SimDevice& device) { return Hex("&REV_%04X", device.rev); }

    // A USB function's own identity: "USB\VID_v&PID_p&MI_nn", with the
    // revision in its first hardware ID as real devices report it.
    std::string UsbFunctionId(const FunctionModel& function, const SimDevice& device, unsigned ordinal,
                              std::vector<std::string>* hardware_ids) const {
        std::string id = "USB\\" + UsbId(device);
        std::string mi = Hex("&MI_%02u", unsigned(function.interface_number));
        *hardware_ids = {id + Rev(device) + mi, id + mi};
        // Example: interface 2 at ordinal 0 gives "USB\VID_1234&PID_5678&MI_02\6&1A2B3C4D&0&0002".
        return id + mi + "\\6&" + Hex("%08X", 0x1A2B3C4Du + ordinal * 0x1111u) +
               Hex("&0&%04u", unsigned(function.interface_number));
    }

    // A composite device's HID function sits under a USB interface node of
    // its own ("USB Input Device"), one level below the composite parent.
    DevInst AddHidInterfaceNode(const FunctionModel& function, const SimDevice& device, DevInst parent,
                                unsigned ordinal) {
        std::vector<std::string> hardware_ids;
        std::string instance_id = UsbFunctionId(function, device, ordinal, &hardware_ids);
        // This node gets no driver in owners_, because AddFunction sets the driver only on the
        // function node added after it. DriverOf therefore returns none for it.
        DeviceNode& node = AddNode(parent, instance_id, u"USB Input Device", function.setup_class,
                                   to_wide(function.class_name).c_str(), u"HidUsb");
        for (const std::string& id : hardware_ids) node.hardware_ids.push_back(to_wide(id));
        return node.devinst;
    }

    std::string FunctionInstanceId(const FunctionModel& function, const SimDevice& device, unsigned ordinal,
                                   std::vector<std::string>* hardware_ids) const {
        if (function.bus == "HDAUDIO") {
            std::string id = "HDAUDIO\\FUNC_01&" + Hex("VEN_%04X", device.vid) + Hex("&DEV_%04X", device.pid);
            *hardware_ids = {id + Hex("&SUBSYS_%04X", device.vid) + Hex("%04X&REV_1001", device.pid), id};
            return hardware_ids->front() + "\\4&" + Hex("%08X", 0x5E6F7A8Bu + ordinal * 0x1111u) + "&0&0001";
        }
        // Every bus other than HDAUDIO and HID is given a USB function identity.
        if (function.bus != "HID") return UsbFunctionId(function, device, ordinal, hardware_ids);
        std::string id = "HID\\" + UsbId(device);
        // A HID function without an interface number has no MI part. Its model's usage IDs follow
        // the two generated hardware IDs.
        std::string mi = function.interface_number < 0 ? "" : Hex("&MI_%02u", unsigned(function.interface_number));
        *hardware_ids = {id + Rev(device) + mi, id + mi};
        hardware_ids->insert(hardware_ids->end(), function.usage_ids.begin(), function.usage_ids.end());
        return id + mi + "\\7&" + Hex("%08X", 0x2C3D4E5Fu + ordinal * 0x1111u) + "&0&0000";
    }

    void AddFunction(const DeviceModel& model, const FunctionModel& function, const ScenarioDevice& line,
                     DevInst parent, unsigned ordinal) {
        const SimDevice& device = world_.devices_.back();
        // A composite HID function is placed under its own interface node, which then serves as
        // its parent.
        if (function.bus == "HID" && function.interface_number >= 0)
            parent = AddHidInterfaceNode(function, device, parent, ordinal);
        std::vector<std::string> hardware_ids;
        std::string instance_id = FunctionInstanceId(function, device, ordinal, &hardware_ids);
        // The line's service override applies only to the function named "video".
        const std::string& service =
            function.name == "video" && line.video_service ? *line.video_service : function.service;
        DeviceNode& node = AddNode(parent, instance_id, to_wide(function.description), function.setup_class,
                                   to_wide(function.class_name).c_str(), to_wide(service).c_str());
        for (const std::string& id : hardware_ids) node.hardware_ids.push_back(to_wide(id));
        node.manufacturer = to_wide(line.manufacturer.value_or(function.manufacturer));
        // owners_.back() belongs to the node just added, so the driver is attached to the function
        // node itself.
        world_.owners_.back().driver = function.driver;
        node.driver_values.push_back(Sz(u"ProviderName", node.manufacturer));
        std::u16string friendly = to_wide(line.friendly_name.value_or(function.friendly_name));
        for (const InterfaceModel& interface : function.interfaces) {
            // Render interfaces are left out when the line has no speaker.
            if (!line.speaker && interface.category == KSCATEGORY_RENDER) continue;
            std::u16string path = InterfacePath(node.instance_id, interface);
            node.interfaces.push_back({interface.category, path, friendly});
        }
        // The maker's audio driver offers noise cancellation on an interface
        // class of its own.
        if (function.driver == DriverKind::kMakerAudio && line.noise_cancellation) {
            const InterfaceModel noise{kNoiseCancellationInterface, "global"};
            node.interfaces.push_back({noise.category, InterfacePath(node.instance_id, noise), friendly});
        }
        // Installer defaults are written before the line's settings, so the scenario can override
        // or delete them.
        if (model.maker) AddInstallerDefaults(&node);
        ApplySettings(function.name, line, &node);
    }

    static void SetValue(DeviceNode* node, RegistryValue value) {
        // A value with the same name is replaced, and the new one moves to the end.
        std::erase_if(node->driver_values, [&](const RegistryValue& old) { return old.name == value.name; });
        node->driver_values.push_back(std::move(value));
    }

    // The values the maker's installer writes for each of its functions.
    static void AddInstallerDefaults(DeviceNode* node) {
        SetValue(node, Dword(u"PelloraNoEnum", 0));
        SetValue(node, Dword(u"PelloraOEMType", 0));
        SetValue(node, Dword(u"PelloraIsOrvDev", 1));
        SetValue(node, Dword(u"PelloraDevDepth", 1));
    }

    static void ApplySettings(const std::string& function, const ScenarioDevice& line, DeviceNode* node) {
        // Unscoped settings apply to every function, and scoped ones only to the function of that
        // name. Settings are applied in line order, so a later one for the same name wins. A
        // setting without data removes the value.
        for (const DriverValueSetting& setting : line.driver_values) {
            if (!setting.function.empty() && setting.function != function) continue;
            std::u16string name = to_wide(setting.value_name);
            std::erase_if(node->driver_values, [&](const RegistryValue& old) { return old.name == name; });
            if (setting.data) node->driver_values.push_back({name, setting.type, *setting.data});
        }
    }

    World world_;
    std::vector<DeviceNode> nodes_;  // the tree being built
    // This holds the next driver-key index for each setup class, keyed by the class's formatted
    // GUID.
    std::map<std::string, int> driver_indexes_;
    // This counts the USB devices added so far and supplies each one's ordinal.
    unsigned usb_devices_ = 0;
};

std::shared_ptr<const World> World::Build(const Scenario& scenario) { return WorldBuilder().Build(scenario); }

}  // namespace sim
