/*
 * Mirrors a world's nodes into registry keys under HKEY_LOCAL_MACHINE and deletes them again.
 * WriteWorldToRegistry creates each node's driver key with its values, its instance key and one
 * key per interface. RemoveWorldFromRegistry deletes the same keys as whole trees, so it must be
 * given the world that was written.
 */
#include "sim/machine/world_registry.h"

#include <cstdio>

#include "platform/registry/registry.h"
#include "platform/types/wstr.h"

namespace sim {
namespace {

void WriteKey(const std::u16string& path, const std::vector<RegistryValue>& values) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // A key that cannot be created is reported on stderr and skipped. Writing continues with the
    // next key.
    if (status != ERROR_SUCCESS) {
        std::fprintf(stderr, "sim: cannot create registry key %s (error %d)\n", to_utf8(path).c_str(), status);
        return;
    }
    for (const RegistryValue& value : values)
        RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(),
                       static_cast<DWORD>(value.data.size()));
    RegCloseKey(key);
}

RegistryValue Text(const char16_t* name, const std::u16string& text) {
    const BYTE* raw = reinterpret_cast<const BYTE*>(text.c_str());
    return {name, REG_SZ, std::vector<BYTE>(raw, raw + (text.size() + 1) * sizeof(char16_t))};
}

// "...\##?#usb#...#{class}\#global\Device Parameters" -> "...\##?#usb#...#{class}".
std::u16string InterfaceTopKey(const std::u16string& key_path) {
    // Two trailing path components are dropped, which removes both "\#global" and "\Device
    // Parameters" in the example above.
    std::u16string top = key_path.substr(0, key_path.rfind(u'\\'));
    return top.substr(0, top.rfind(u'\\'));
}

}  // namespace

std::u16string DriverKeyPath(const DeviceNode& node) { return kClassKeyRoot + node.driver; }

std::u16string InstanceKeyPath(const DeviceNode& node) {
    return kEnumKeyRoot + node.instance_id + u"\\Device Parameters";
}

void WriteWorldToRegistry(const World& world) {
    for (const DeviceNode& node : world.nodes()) {
        WriteKey(DriverKeyPath(node), node.driver_values);
        // With no values, this only makes sure the "Device Parameters" key exists.
        WriteKey(InstanceKeyPath(node), {});
        for (const DeviceInterface& interface : node.interfaces)
            WriteKey(interface.key_path, {Text(u"FriendlyName", interface.friendly_name)});
    }
}

void RemoveWorldFromRegistry(const World& world) {
    for (const DeviceNode& node : world.nodes()) {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, DriverKeyPath(node).c_str());
        // The whole instance key is deleted, not just its "Device Parameters" subkey that was
        // written.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kEnumKeyRoot + node.instance_id).c_str());
        for (const DeviceInterface& interface : node.interfaces)
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, InterfaceTopKey(interface.key_path).c_str());
    }
}

}  // namespace sim
