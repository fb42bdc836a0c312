/*
 * Keeps the registry keys that mirror a device tree: driver keys under the class root, instance
 * keys under Enum and interface keys under DeviceClasses. SyncDeviceKeys remembers the last tree
 * it wrote by shared pointer. When it gets a different tree, it deletes every key of the old tree
 * and then creates the keys of the new one. Passing the same shared_ptr again does nothing. The
 * exported path builders give other services the same key names that are written here.
 */
#include "platform/machine/device_keys.h"

#include <cstdio>
#include <mutex>

#include "platform/registry/registry.h"
#include "platform/types/guid.h"
#include "platform/types/wstr.h"

namespace platform::machine {
namespace {

constexpr char16_t kClassKeyRoot[] = u"SYSTEM\\CurrentControlSet\\Control\\Class\\";
constexpr char16_t kDeviceClassesKeyRoot[] = u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\";
constexpr char16_t kEnumKeyRoot[] = u"SYSTEM\\CurrentControlSet\\Enum\\";

// "\\?\usb#...#{class}" of "\\?\usb#...#{class}\reference".
std::u16string SymbolicPart(const std::u16string& path) { return path.substr(0, path.find(u'\\', 4)); }

std::u16string ReferencePart(const std::u16string& path) {
    size_t slash = path.find(u'\\', 4);
    return slash == std::u16string::npos ? std::u16string() : path.substr(slash + 1);
}

// "...\DeviceClasses\{class}\##?#usb#...#{class}": the key that holds the
// interface's reference keys.
std::u16string InterfaceTopKey(const DeviceInterface& interface) {
    std::u16string symbolic = SymbolicPart(interface.path);
    if (symbolic.size() >= 4) symbolic.replace(0, 4, u"##?#");
    // The key below DeviceClasses is named by the lower-cased text of the category GUID.
    return kDeviceClassesKeyRoot + wstr_lower(guid_format_wide(interface.category)) + u"\\" + symbolic;
}

void WriteKey(const std::u16string& path, const std::vector<RegistryValue>& values) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &key, nullptr);
    // The failure is logged and this key's values are skipped; the caller still goes on to write
    // the other keys.
    if (status != ERROR_SUCCESS) {
        std::fprintf(stderr, "platform: cannot create registry key %s (error %d)\n", to_utf8(path).c_str(), status);
        return;
    }
    // Each value is written with its stored type and raw bytes, exactly as given.
    for (const RegistryValue& value : values)
        RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(),
                       static_cast<DWORD>(value.data.size()));
    RegCloseKey(key);
}

RegistryValue Text(const char16_t* name, const std::u16string& text) {
    const BYTE* raw = reinterpret_cast<const BYTE*>(text.c_str());
    // The byte length includes the terminating NUL, so "ab" gives (2+1)*2 = 6 bytes.
    return {name, REG_SZ, std::vector<BYTE>(raw, raw + (text.size() + 1) * sizeof(char16_t))};
}

void WriteKeys(const DeviceTree& tree) {
    for (const DeviceNode& node : tree.nodes()) {
        WriteKey(DriverKeyPath(node), node.driver_values);
        // This key is created with no values, so that the "Device Parameters" key exists when a
        // service opens it.
        WriteKey(InstanceKeyPath(node), {});
        for (const DeviceInterface& interface : node.interfaces)
            WriteKey(InterfaceKeyPath(interface), {Text(u"FriendlyName", interface.friendly_name)});
    }
}

void RemoveKeys(const DeviceTree& tree) {
    for (const DeviceNode& node : tree.nodes()) {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, DriverKeyPath(node).c_str());
        // The whole Enum instance key is deleted, not just its Device Parameters subkey.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kEnumKeyRoot + node.instance_id).c_str());
        for (const DeviceInterface& interface : node.interfaces)
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, InterfaceTopKey(interface).c_str());
    }
}

}  // namespace

std::u16string DriverKeyPath(const DeviceNode& node) { return kClassKeyRoot + node.driver; }

std::u16string InstanceKeyPath(const DeviceNode& node) {
    return kEnumKeyRoot + node.instance_id + u"\\Device Parameters";
}

std::u16string InterfaceKeyPath(const DeviceInterface& interface) {
    return InterfaceTopKey(interface) + u"\\#" + ReferencePart(interface.path) + u"\\Device Parameters";
}

void SyncDeviceKeys(const std::shared_ptr<const DeviceTree>& tree) {
    // This state is shared by all callers. Because written holds a reference to the last tree,
    // that tree stays alive, so the pointer comparison cannot match a new tree that reuses a freed
    // address.
    static std::mutex mutex;
    static std::shared_ptr<const DeviceTree> written;
    std::lock_guard lock(mutex);
    if (written == tree) return;
    // The old keys go before the new ones are written. A node that appears in both trees therefore
    // ends up with the new tree's keys instead of having them deleted.
    if (written) RemoveKeys(*written);
    // A null tree only removes the old keys.
    if (tree) WriteKeys(*tree);
    written = tree;
}

}  // namespace platform::machine
