/*
 * Finds video input devices by asking the device setup service for two interface categories.
 * FindVideoInputDevices collects the device instances that expose a video interface into a set. It
 * then keeps each capture interface whose device instance is in that set, in the capture
 * category's order. InterfacesOf walks one category, ReadInterface fetches each interface's path
 * and device instance, and FriendlyName reads the name from the interface's registry key.
 */
#include "platform/dshow/video_input_devices.h"

#include <set>

#include "platform/setupapi/setupapi.h"

namespace platform::dshow {
namespace {

struct Interface {
    DEVINST devinst = 0;
    wstring16 path;
    wstring16 friendly_name;
};

wstring16 FriendlyName(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data) {
    HKEY key = SetupDiOpenDeviceInterfaceRegKey(set, &data, 0, KEY_READ);
    if (key == nullptr || key == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) return {};
    WCHAR name[256] = {};
    DWORD size = sizeof name - sizeof(WCHAR);  // keeps a terminator whatever the value holds
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExW(key, u"FriendlyName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
    RegCloseKey(key);
    // A missing value, or one of another type, gives an empty name, which the caller replaces with
    // the path.
    if (status != ERROR_SUCCESS || type != REG_SZ) return {};
    return wstring16(name, wstr_len(name));
}

bool ReadInterface(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& data, Interface* found) {
    DWORD required = 0;
    // With no buffer, this first call only measures, setting required to the full detail size.
    SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return false;
    std::vector<BYTE> buffer(required);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, required, nullptr, &device)) return false;
    // The path follows the detail's leading DWORD, cbSize. chars counts the WCHARs after it, and
    // the view is cut at the first terminator because the buffer can be longer than the path.
    const size_t chars = (required - sizeof(DWORD)) / sizeof(WCHAR);
    const WCHAR* path = reinterpret_cast<const WCHAR*>(buffer.data() + sizeof(DWORD));
    const wstring16_view text(path, chars);
    found->path = wstring16(text.substr(0, text.find(u'\0')));
    found->devinst = device.DevInst;
    found->friendly_name = FriendlyName(set, data);
    return true;
}

// The present interfaces of a category.
std::vector<Interface> InterfacesOf(const GUID& category) {
    std::vector<Interface> interfaces;
    HDEVINFO set = SetupDiGetClassDevsW(&category, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return interfaces;
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        // Only a failed enumeration ends the walk. An interface whose details cannot be read is
        // skipped, and the walk goes on.
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &category, index, &data)) break;
        Interface found;
        if (ReadInterface(set, data, &found)) interfaces.push_back(std::move(found));
    }
    SetupDiDestroyDeviceInfoList(set);
    return interfaces;
}

}  // namespace

std::vector<VideoInputDevice> FindVideoInputDevices() {
    std::set<DEVINST> video;
    for (const Interface& each : InterfacesOf(KSCATEGORY_VIDEO)) video.insert(each.devinst);
    std::vector<VideoInputDevice> devices;
    for (Interface& capture : InterfacesOf(KSCATEGORY_CAPTURE)) {
        // A capture interface whose device has no video interface is left out.
        if (video.count(capture.devinst) == 0) continue;
        wstring16 name = capture.friendly_name.empty() ? capture.path : std::move(capture.friendly_name);
        devices.push_back({std::move(capture.path), std::move(name)});
    }
    return devices;
}

}  // namespace platform::dshow
