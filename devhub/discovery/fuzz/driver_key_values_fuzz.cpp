// Writes one of the maker's values into the camera's driver key with any
// type and any bytes (wrong types, odd sizes, strings without terminators,
// values far larger than the explorer expects) and reads every value back the
// way the explorer does: a value of the wrong type or size counts as missing,
// and a string is cut to the buffer and always terminated.
// Input: value name, capacity of the string buffer, type (4 bytes), data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "devhub/discovery/device_reg_values.h"
#include "devhub/discovery/rk_device_info_record.h"
#include "platform/registry/registry.h"
#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/machine/scenario_parser.h"

namespace {

const WCHAR* const kNames[] = {kRegNoEnum, kRegOemType, kRegCustomDevType, kRegExclDevs,
                               kRegIsOrvDev, kRegDevDepth, kRegFriendlyName};
const DWORD kTypes[] = {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD};

// The maker's camera in a set that stays open for the whole run.
struct Camera {
    HDEVINFO hSet = nullptr;
    SP_DEVICE_INTERFACE_DATA interfaceData{sizeof(SP_DEVICE_INTERFACE_DATA)};
    SP_DEVINFO_DATA deviceData{sizeof(SP_DEVINFO_DATA)};
    std::u16string path;
    HKEY hWritable = nullptr;

    DeviceInterfaceRef Ref() { return {hSet, &interfaceData, &deviceData, path.c_str()}; }
};

Camera& TheCamera() {
    static Camera camera = [] {
        sim::Scenario scenario;
        std::string error;
        if (!sim::ParseScenario("device mx7700-camera\n", "fuzz", &scenario, &error)) std::abort();
        sim::machine().LoadScenario(scenario);
        Camera found;
        found.hSet = SetupDiGetClassDevsW(&KSCATEGORY_CAPTURE, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        if (found.hSet == INVALID_HANDLE_VALUE ||
            !SetupDiEnumDeviceInterfaces(found.hSet, nullptr, &KSCATEGORY_CAPTURE, 0, &found.interfaceData)) {
            std::abort();
        }
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailW(found.hSet, &found.interfaceData, nullptr, 0, &size, nullptr);
        std::vector<std::max_align_t> block(size / sizeof(std::max_align_t) + 1);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(found.hSet, &found.interfaceData, detail, size, nullptr,
                                              &found.deviceData)) {
            std::abort();
        }
        found.path = detail->DevicePath;
        found.hWritable = SetupDiOpenDevRegKey(found.hSet, &found.deviceData, DICS_FLAG_GLOBAL, 0, DIREG_DRV,
                                               KEY_QUERY_VALUE | KEY_SET_VALUE);
        if (found.hWritable == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) std::abort();
        return found;
    }();
    return camera;
}

void ReadLikeTheExplorer(Camera* pCamera, size_t capacity) {
    CDriverKeyValues values(pCamera->Ref());
    for (const WCHAR* pszName : kNames) {
        values.Dword(pszName);
        if (const auto binary = values.Binary(pszName); binary && binary->size() > 256) std::abort();
        std::vector<WCHAR> text(capacity + 1, u'\xFFFF');
        if (ReadRegistryString(pCamera->hWritable, pszName, text.data(), capacity)) {
            // Terminated inside the buffer, and nothing written past it.
            if (wstr_len(text.data()) >= capacity || text[capacity] != u'\xFFFF') std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Camera& camera = TheCamera();
    if (size < 3) return 0;
    const WCHAR* pszName = kNames[data[0] % std::size(kNames)];
    const size_t capacity = std::max<size_t>(1, data[1] % (kDeviceStringChars + 1));
    DWORD dwType = kTypes[data[2] % std::size(kTypes)];
    if (data[2] >= 0xF0 && size >= 7) std::memcpy(&dwType, data + 3, sizeof(dwType));  // any type at all
    const std::uint8_t* value = data + 3;
    const size_t cbValue = size - 3;
    if (RegSetValueExW(camera.hWritable, pszName, 0, dwType, cbValue ? value : nullptr, DWORD(cbValue)) ==
        ERROR_SUCCESS) {
        ReadLikeTheExplorer(&camera, capacity);
        RegDeleteValueW(camera.hWritable, pszName);
    }
    return 0;
}
