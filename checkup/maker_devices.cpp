#include "checkup/maker_devices.h"

#include "checkup/device_checker.h"

namespace {

constexpr LONG kReportedTypes[] = {DT_VIDEO, DT_MICROPHONE, DT_SPEAKER, DT_HID};
constexpr ULONG kNameCapacity = 256;

wstring16 FriendlyName(IOrvDeviceManager& manager, LONG lDeviceId) {
    WCHAR szName[kNameCapacity] = {};
    ULONG nWords = kNameCapacity;
    if (manager.GetDeviceFriendlyName(lDeviceId, szName, &nWords) < 0) return {};
    return wstring16(szName, wstr_len(szName));
}

void AddMakerDevices(IOrvDeviceManager& manager, LONG lDeviceType, std::vector<MakerDevice>& devices) {
    LONG lCount = 0;
    manager.GetDeviceCount(lDeviceType, &lCount);
    for (LONG lIndex = 0; lIndex < lCount; ++lIndex) {
        MakerDevice device;
        device.lDeviceType = lDeviceType;
        manager.GetDeviceByIndex(lDeviceType, lIndex, &device.lDeviceId);
        ULONG nRev = 0;
        manager.GetDeviceVidPidRev(device.lDeviceId, &device.nVid, &device.nPid, &nRev);
        if (device.nVid != kMakerVendorId) continue;
        device.strFriendlyName = FriendlyName(manager, device.lDeviceId);
        devices.push_back(std::move(device));
    }
}

}  // namespace

std::vector<MakerDevice> ListMakerDevices(IOrvDeviceManager& manager) {
    std::vector<MakerDevice> devices;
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
