/*
 * Builds the report list of the maker's devices. It walks the device manager once for each
 * reported type, keeps the devices whose vendor ID matches, and looks up each kept device's
 * friendly name.
 */
#include "checkup/maker_devices.h"

#include "checkup/device_checker.h"
#include "checkup/device_walk.h"

namespace {

constexpr LONG kReportedTypes[] = {DT_VIDEO, DT_MICROPHONE, DT_SPEAKER, DT_HID};
constexpr ULONG kNameCapacity = 256;

wstring16 FriendlyName(IOrvDeviceManager& manager, LONG lDeviceId) {
    WCHAR szName[kNameCapacity] = {};
    ULONG nWords = kNameCapacity;
    // nWords passes the buffer size in. A failed name query gives an empty name; the device itself
    // is still listed.
    if (manager.GetDeviceFriendlyName(lDeviceId, szName, &nWords) < 0) return {};
    // The length is counted up to the first null character.
    return wstring16(szName, wstr_len(szName));
}

void AddMakerDevices(IOrvDeviceManager& manager, LONG lDeviceType, std::vector<MakerDevice>& devices) {
    ForEachDevice(manager, lDeviceType, [&](const ListedDevice& listed) {
        if (listed.nVid != kMakerVendorId) return;
        MakerDevice device;
        device.lDeviceType = lDeviceType;
        device.lDeviceId = listed.lDeviceId;
        device.nVid = listed.nVid;
        device.nPid = listed.nPid;
        device.strFriendlyName = FriendlyName(manager, device.lDeviceId);
        devices.push_back(std::move(device));
    });
}

}  // namespace

std::vector<MakerDevice> ListMakerDevices(IOrvDeviceManager& manager) {
    std::vector<MakerDevice> devices;
    // The order of kReportedTypes sets the list's order: all cameras come before any microphone.
    for (LONG lDeviceType : kReportedTypes) AddMakerDevices(manager, lDeviceType, devices);
    return devices;
}

const char* DeviceTypeName(LONG lDeviceType) {
    switch (lDeviceType) {
    case DT_VIDEO:
        return "camera";
    case DT_MICROPHONE:
        return "microphone";
    case DT_SPEAKER:
        return "speaker";
    case DT_HID:
        return "hid";
    default:
        return "unknown";
    }
}
