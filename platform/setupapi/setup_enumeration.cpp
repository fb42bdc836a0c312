// Building device-information sets from the machine and walking them.
#include <cstddef>

#include "platform/setupapi/device_info_set.h"
#include "platform/machine/device_keys.h"
#include "platform/machine/machine_backend.h"
#include "platform/types/wstr.h"

namespace {

using platform::machine::DeviceInterface;
using platform::machine::DeviceNode;
using platform::machine::MachineView;

// This is the number of bytes before the path in the detail structure. The size needed adds the
// path and its terminator in WCHARs, so a 40-character path adds 82 bytes.
constexpr DWORD kDetailFixedSize = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// A null or empty enumerator matches every device. Otherwise the instance id must start with the
// enumerator and a backslash, ignoring case, so "USB" matches "usb\X" but not "USBSTOR\X".
bool StartsWithInstance(const std::u16string& instance_id, LPCWSTR enumerator) {
    if (!enumerator || !*enumerator) return true;
    std::u16string prefix = std::u16string(enumerator) + u"\\";
    return instance_id.size() >= prefix.size() && wstr_iequal(instance_id.substr(0, prefix.size()), prefix);
}

size_t AddInterface(DeviceInfoSet& set, const DeviceNode& node, const DeviceInterface& interface,
                    bool present) {
    // The device is added first, so a later detail call can find it through the interface's
    // devinst.
    set.AddDevice({node.devinst, node.setup_class});
    // Presence is recorded once, as SPINT_ACTIVE, when the interface joins the set.
    return set.AddInterface({interface.category, interface.path, platform::machine::InterfaceKeyPath(interface), node.devinst,
                      present ? SPINT_ACTIVE : 0});
}

void AddInterfaces(DeviceInfoSet& set, const MachineView& view, const GUID* category, LPCWSTR enumerator,
                   DWORD flags) {
    for (const DeviceNode& node : view.tree->nodes()) {
        bool present = view.Present(node.devinst);
        // Without DIGCF_PRESENT, interfaces of absent devices are added too, with flags 0.
        if ((flags & DIGCF_PRESENT) && !present) continue;
        for (const DeviceInterface& interface : node.interfaces) {
            // category is null only together with DIGCF_ALLCLASSES, and that flag skips this
            // comparison.
            if (!(flags & DIGCF_ALLCLASSES) && interface.category != *category) continue;
            // Unlike device mode, the enumerator must equal the whole interface path or the whole
            // instance id, ignoring case, not just start it.
            if (enumerator && *enumerator && !wstr_iequal(interface.path, enumerator) &&
                !wstr_iequal(node.instance_id, enumerator))
                continue;
            AddInterface(set, node, interface, present);
        }
    }
}

void AddDevices(DeviceInfoSet& set, const MachineView& view, const GUID* setup_class, LPCWSTR enumerator,
                DWORD flags) {
    for (const DeviceNode& node : view.tree->nodes()) {
        if ((flags & DIGCF_PRESENT) && !view.Present(node.devinst)) continue;
        // setup_class is null only together with DIGCF_ALLCLASSES, and that flag skips this
        // comparison.
        if (!(flags & DIGCF_ALLCLASSES) && node.setup_class != *setup_class) continue;
        if (!StartsWithInstance(node.instance_id, enumerator)) continue;
        set.AddDevice({node.devinst, node.setup_class});
    }
}

// The caller must set cbSize to the structure's own size; any other value fails as
// ERROR_INVALID_USER_BUFFER.
bool ValidInterfaceData(const SP_DEVICE_INTERFACE_DATA* data) {
    return data && data->cbSize == sizeof(SP_DEVICE_INTERFACE_DATA);
}

bool ValidDevinfoData(const SP_DEVINFO_DATA* data) { return data && data->cbSize == sizeof(SP_DEVINFO_DATA); }

void FillDevinfo(const DeviceInfoMember& device, SP_DEVINFO_DATA* data) {
    data->ClassGuid = device.setup_class;
    data->DevInst = device.devinst;
    // Reserved carries the devinst as well.
    data->Reserved = device.devinst;
}

void FillInterfaceData(const InterfaceInfoMember& interface, size_t index, SP_DEVICE_INTERFACE_DATA* data) {
    data->InterfaceClassGuid = interface.category;
    data->Flags = interface.flags;
    // The index is stored one above the set index, so a zeroed Reserved, as in a structure this
    // set never filled, matches no member.
    data->Reserved = index + 1;
}

// The set member an SP_DEVICE_INTERFACE_DATA from this set names.
bool InterfaceOf(const DeviceInfoSet& set, const SP_DEVICE_INTERFACE_DATA* data, InterfaceInfoMember* interface) {
    // This undoes the plus one that FillInterfaceData stores.
    return data->Reserved != 0 && set.Interface(data->Reserved - 1, interface);
}

}  // namespace

HDEVINFO SetupDiGetClassDevsW(const GUID* ClassGuid, LPCWSTR Enumerator, HWND, DWORD Flags) {
    // Without DIGCF_ALLCLASSES a class GUID is required; this failure returns INVALID_HANDLE_VALUE
    // instead of a handle.
    if (!ClassGuid && !(Flags & DIGCF_ALLCLASSES)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto set = std::make_shared<DeviceInfoSet>();
    // The machine is read once here. The set keeps what it saw, and later changes to the machine
    // do not reach it.
    MachineView view = platform::machine::CurrentView();
    // DIGCF_DEVICEINTERFACE decides whether the set holds interfaces with their devices, or
    // devices only. ClassGuid is then an interface category or a setup class respectively.
    if (Flags & DIGCF_DEVICEINTERFACE) AddInterfaces(*set, view, ClassGuid, Enumerator, Flags);
    else AddDevices(*set, view, ClassGuid, Enumerator, Flags);
    SetLastError(ERROR_SUCCESS);
    return RegisterDeviceInfoSet(std::move(set));
}

HDEVINFO SetupDiCreateDeviceInfoList(const GUID*, HWND) {
    SetLastError(ERROR_SUCCESS);
    return RegisterDeviceInfoSet(std::make_shared<DeviceInfoSet>());
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
    // An unknown or already destroyed handle fails.
    if (!DestroyDeviceInfoSet(DeviceInfoSet)) return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, SP_DEVINFO_DATA* DeviceInfoData) {
    auto set = LookupDeviceInfoSet(DeviceInfoSet);
    if (!set) return Fail(ERROR_INVALID_HANDLE);
    if (!ValidDevinfoData(DeviceInfoData)) return Fail(ERROR_INVALID_USER_BUFFER);
    DeviceInfoMember device;
    // Running past the last member ends a walk: callers count MemberIndex up from 0 until they get
    // ERROR_NO_MORE_ITEMS.
    if (!set->Device(MemberIndex, &device)) return Fail(ERROR_NO_MORE_ITEMS);
    FillDevinfo(device, DeviceInfoData);
    return TRUE;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, SP_DEVINFO_DATA* DeviceInfoData,
                                 const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                 SP_DEVICE_INTERFACE_DATA* DeviceInterfaceData) {
    auto set = LookupDeviceInfoSet(DeviceInfoSet);
    if (!set) return Fail(ERROR_INVALID_HANDLE);
    if (!InterfaceClassGuid) return Fail(ERROR_INVALID_PARAMETER);
    if (!ValidInterfaceData(DeviceInterfaceData)) return Fail(ERROR_INVALID_USER_BUFFER);
    if (DeviceInfoData && !ValidDevinfoData(DeviceInfoData)) return Fail(ERROR_INVALID_USER_BUFFER);
    size_t index = 0;
    // With DeviceInfoData, the walk covers only that device's interfaces in the category; without
    // it, the walk covers all of them.
    DEVINST devinst = DeviceInfoData ? DeviceInfoData->DevInst : 0;
    if (!set->FindInterface(*InterfaceClassGuid, devinst, MemberIndex, &index)) return Fail(ERROR_NO_MORE_ITEMS);
    InterfaceInfoMember interface;
    // index comes from FindInterface and members are never removed, so this lookup finds the
    // member.
    set->Interface(index, &interface);
    FillInterfaceData(interface, index, DeviceInterfaceData);
    return TRUE;
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO DeviceInfoSet, SP_DEVICE_INTERFACE_DATA* DeviceInterfaceData,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_W* DeviceInterfaceDetailData,
                                      DWORD DeviceInterfaceDetailDataSize, DWORD* RequiredSize,
                                      SP_DEVINFO_DATA* DeviceInfoData) {
    auto set = LookupDeviceInfoSet(DeviceInfoSet);
    if (!set) return Fail(ERROR_INVALID_HANDLE);
    if (!ValidInterfaceData(DeviceInterfaceData)) return Fail(ERROR_INVALID_USER_BUFFER);
    if (DeviceInfoData && !ValidDevinfoData(DeviceInfoData)) return Fail(ERROR_INVALID_USER_BUFFER);
    if (!DeviceInterfaceDetailData && DeviceInterfaceDetailDataSize != 0) return Fail(ERROR_INVALID_USER_BUFFER);
    if (DeviceInterfaceDetailData && DeviceInterfaceDetailData->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
        return Fail(ERROR_INVALID_USER_BUFFER);
    InterfaceInfoMember interface;
    // Reserved must come from a structure this set filled.
    if (!InterfaceOf(*set, DeviceInterfaceData, &interface)) return Fail(ERROR_INVALID_PARAMETER);
    DWORD needed = kDetailFixedSize + static_cast<DWORD>((interface.path.size() + 1) * sizeof(WCHAR));
    // RequiredSize and DeviceInfoData are filled before the size check, so a sizing call with a
    // null buffer and size 0 gets them too.
    if (RequiredSize) *RequiredSize = needed;
    if (DeviceInfoData) {
        DeviceInfoMember device{interface.devinst, {}};
        // If the device is not in the set, setup_class stays zeroed.
        set->FindDevice(interface.devinst, &device);
        FillDevinfo(device, DeviceInfoData);
    }
    if (!DeviceInterfaceDetailData || DeviceInterfaceDetailDataSize < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
    WCHAR* path = DeviceInterfaceDetailData->DevicePath;
    wstr_copy(path, interface.path.size() + 1, interface.path);
    return TRUE;
}

BOOL SetupDiOpenDeviceInterfaceW(HDEVINFO DeviceInfoSet, LPCWSTR DevicePath, DWORD,
                                 SP_DEVICE_INTERFACE_DATA* DeviceInterfaceData) {
    auto set = LookupDeviceInfoSet(DeviceInfoSet);
    if (!set) return Fail(ERROR_INVALID_HANDLE);
    if (!DevicePath) return Fail(ERROR_INVALID_PARAMETER);
    if (DeviceInterfaceData && !ValidInterfaceData(DeviceInterfaceData)) return Fail(ERROR_INVALID_USER_BUFFER);
    MachineView view = platform::machine::CurrentView();
    const DeviceInterface* found = nullptr;
    // The path is looked up in the machine as it is now, not in the set's snapshot.
    const DeviceNode* node = view.tree->FindInterface(DevicePath, &found);
    if (!node) return Fail(ERROR_NO_SUCH_DEVICE_INTERFACE);
    // A path already in the set, in any letter case, returns its existing index and keeps the
    // flags recorded then.
    size_t index = AddInterface(*set, *node, *found, view.Present(node->devinst));
    InterfaceInfoMember interface;
    set->Interface(index, &interface);
    if (DeviceInterfaceData) FillInterfaceData(interface, index, DeviceInterfaceData);
    return TRUE;
}
