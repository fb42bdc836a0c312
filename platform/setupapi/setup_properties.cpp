// Device properties and the registry keys of devices and interfaces.
#include <cstring>

#include "platform/setupapi/device_info_set.h"
#include "platform/types/guid.h"
#include "platform/types/wstr.h"
#include "platform/machine/device_keys.h"
#include "platform/machine/machine_backend.h"

namespace {

using platform::machine::DeviceNode;
using platform::machine::MachineView;

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Calls that return an HKEY signal failure with INVALID_HANDLE_VALUE and set the last error.
HKEY FailKey(DWORD error) {
    SetLastError(error);
    return reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE);
}

struct PropertyValue {
    DWORD type = REG_NONE;
    std::u16string text;  // with its terminators, REG_SZ or REG_MULTI_SZ
};

std::u16string Sz(const std::u16string& text) { return text + u'\0'; }

// Sz appends one terminator; MultiSz appends one per string plus a final one, so {"A","B"} becomes
// A\0B\0\0, five characters.
std::u16string MultiSz(const std::vector<std::u16string>& strings) {
    std::u16string joined;
    for (const std::u16string& text : strings) joined += Sz(text);
    return joined + u'\0';
}

// The property, or the error the platform gives for it.
DWORD ReadProperty(const DeviceNode& node, DWORD property, PropertyValue* value) {
    // The type is REG_SZ unless a case changes it.
    value->type = REG_SZ;
    switch (property) {
        case SPDRP_HARDWAREID:
            value->type = REG_MULTI_SZ;
            value->text = MultiSz(node.hardware_ids);
            // The text is built even for an empty list, but an empty list is reported as
            // ERROR_INVALID_DATA.
            return node.hardware_ids.empty() ? ERROR_INVALID_DATA : ERROR_SUCCESS;
        case SPDRP_DEVICEDESC: value->text = Sz(node.description); break;
        case SPDRP_MFG: value->text = Sz(node.manufacturer); break;
        case SPDRP_SERVICE:
            if (node.service.empty()) return ERROR_INVALID_DATA;
            value->text = Sz(node.service);
            break;
        case SPDRP_CLASS: value->text = Sz(node.class_name); break;
        // This is the setup class GUID in text form, lower-cased.
        case SPDRP_CLASSGUID: value->text = Sz(wstr_lower(guid_format_wide(node.setup_class))); break;
        case SPDRP_DRIVER: value->text = Sz(node.driver); break;
        case SPDRP_FRIENDLYNAME:
            if (node.interfaces.empty()) return ERROR_INVALID_DATA;
            // The name is taken from the node's first interface, so a node without interfaces has
            // none.
            value->text = Sz(node.interfaces.front().friendly_name);
            break;
        // This property is never available.
        case SPDRP_COMPATIBLEIDS: return ERROR_INVALID_DATA;
        default: return ERROR_INVALID_REG_PROPERTY;
    }
    return ERROR_SUCCESS;
}

// The node a set's SP_DEVINFO_DATA names, or the error.
DWORD NodeOf(HDEVINFO handle, const SP_DEVINFO_DATA* data, MachineView* view, const DeviceNode** node) {
    auto set = LookupDeviceInfoSet(handle);
    if (!set) return ERROR_INVALID_HANDLE;
    if (!data || data->cbSize != sizeof(SP_DEVINFO_DATA)) return ERROR_INVALID_USER_BUFFER;
    DeviceInfoMember device;
    // The device must already be in this set: a devinst the set never saw gives
    // ERROR_INVALID_PARAMETER, even when the machine has it.
    if (!set->FindDevice(data->DevInst, &device)) return ERROR_INVALID_PARAMETER;
    *view = platform::machine::CurrentView();
    *node = view->tree->Node(device.devinst);
    // The node is resolved in the machine's current view, which may no longer hold the device. The
    // view goes back to the caller along with the node, which points into view->tree.
    return *node ? ERROR_SUCCESS : ERROR_NO_SUCH_DEVINST;
}

HKEY OpenMachineKey(const std::u16string& path, REGSAM access) {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key);
    // The registry status becomes the last error.
    if (status != ERROR_SUCCESS) return FailKey(static_cast<DWORD>(status));
    return key;
}

}  // namespace

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, SP_DEVINFO_DATA* DeviceInfoData, DWORD Property,
                                       DWORD* PropertyRegDataType, BYTE* PropertyBuffer, DWORD PropertyBufferSize,
                                       DWORD* RequiredSize) {
    MachineView view;
    const DeviceNode* node = nullptr;
    // The helpers return 0 for success, so any nonzero error ends the call here.
    if (DWORD error = NodeOf(DeviceInfoSet, DeviceInfoData, &view, &node)) return Fail(error);
    PropertyValue value;
    if (DWORD error = ReadProperty(*node, Property, &value)) return Fail(error);
    // The size is in bytes and includes the terminators: a description of "Camera" is 7 WCHARs, 14
    // bytes.
    DWORD size = static_cast<DWORD>(value.text.size() * sizeof(WCHAR));
    // Required size and type are reported before the buffer check, so a sizing call with a null
    // buffer gets both.
    if (RequiredSize) *RequiredSize = size;
    if (PropertyRegDataType) *PropertyRegDataType = value.type;
    if (!PropertyBuffer || PropertyBufferSize < size) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(PropertyBuffer, value.text.data(), size);
    return TRUE;
}

HKEY SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, SP_DEVINFO_DATA* DeviceInfoData, DWORD Scope, DWORD,
                          DWORD KeyType, REGSAM samDesired) {
    MachineView view;
    const DeviceNode* node = nullptr;
    if (DWORD error = NodeOf(DeviceInfoSet, DeviceInfoData, &view, &node)) return FailKey(error);
    // Only the global scope is served; the profile argument is unnamed and ignored.
    if (Scope != DICS_FLAG_GLOBAL) return FailKey(ERROR_INVALID_PARAMETER);
    // DIREG_DRV opens the driver key and DIREG_DEV the instance key, both under HKLM; any other
    // key type fails.
    if (KeyType == DIREG_DRV) return OpenMachineKey(platform::machine::DriverKeyPath(*node), samDesired);
    if (KeyType == DIREG_DEV) return OpenMachineKey(platform::machine::InstanceKeyPath(*node), samDesired);
    return FailKey(ERROR_INVALID_PARAMETER);
}

HKEY SetupDiOpenDeviceInterfaceRegKey(HDEVINFO DeviceInfoSet, SP_DEVICE_INTERFACE_DATA* DeviceInterfaceData, DWORD,
                                      REGSAM samDesired) {
    auto set = LookupDeviceInfoSet(DeviceInfoSet);
    if (!set) return FailKey(ERROR_INVALID_HANDLE);
    if (!DeviceInterfaceData || DeviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA))
        return FailKey(ERROR_INVALID_USER_BUFFER);
    InterfaceInfoMember interface;
    // Reserved holds the set index plus one, as FillInterfaceData writes it.
    if (DeviceInterfaceData->Reserved == 0 || !set->Interface(DeviceInterfaceData->Reserved - 1, &interface))
        return FailKey(ERROR_INVALID_PARAMETER);
    // The key path was captured when the interface joined the set.
    return OpenMachineKey(interface.key_path, samDesired);
}
