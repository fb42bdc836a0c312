/*
 * Test helpers build the machine's world from scenario text and walk it with the setup calls,
 * keeping each handle they open inside a single helper or object. WalkInterfaces and WalkDevices
 * each open a set, enumerate it until the call fails, expect ERROR_NO_MORE_ITEMS as the reason,
 * and destroy the set before returning plain copies. OpenedInterface holds a set built from one
 * interface path for its whole lifetime, and TextProperty and DriverDword query that set's device
 * record. Label turns a path into a short "id/kind" string that tests compare against.
 */
#include "sim/tests/world_fixture.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/machine/scenario_parser.h"

namespace simtest {

// A parse failure stops the helper before the machine's world is replaced.
void UseWorld(const std::string& scenario_lines) {
    sim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(sim::ParseScenario(scenario_lines, "test", &scenario, &error)) << error;
    sim::machine().LoadScenario(scenario);
}

std::vector<WalkedInterface> WalkInterfaces(const GUID& category, DWORD flags) {
    std::vector<WalkedInterface> found;
    HDEVINFO set = SetupDiGetClassDevsW(&category, nullptr, nullptr, flags);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function returning a value. On
    // failure the walk still runs and adds a failure of its own.
    EXPECT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVICE_INTERFACE_DATA interface{sizeof interface};
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &category, index, &interface); ++index) {
        DWORD size = 0;
        // Step one asks only for the size and must fail with ERROR_INSUFFICIENT_BUFFER.
        EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailW(set, &interface, nullptr, 0, &size, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        // The buffer is rounded up to whole aligned elements, as in the setup error tests.
        std::vector<std::max_align_t> block(size / sizeof(std::max_align_t) + 1);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.data());
        // cbSize is the struct's own size, not the size of the whole block.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        SP_DEVINFO_DATA device{sizeof device};
        // Step two also fills device, which is where each entry's devinst comes from.
        EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &interface, detail, size, nullptr, &device));
        WCHAR* path = detail->DevicePath;
        // The path is copied into a u16string before block goes out of scope.
        found.push_back({path, device.DevInst, interface.Flags});
    }
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

std::vector<DEVINST> WalkDevices(const GUID* category, DWORD flags) {
    std::vector<DEVINST> found;
    // This set is not checked against INVALID_HANDLE_VALUE. If opening fails, the first
    // enumeration call fails on it.
    HDEVINFO set = SetupDiGetClassDevsW(category, nullptr, nullptr, flags);
    SP_DEVINFO_DATA device{sizeof device};
    // Each pass reuses one record, copying only DevInst out of it.
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) found.push_back(device.DevInst);
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

// A fresh empty set gains the one interface named by path when that interface is opened into it.
OpenedInterface::OpenedInterface(const std::u16string& path) : set_(SetupDiCreateDeviceInfoList(nullptr, nullptr)) {
    EXPECT_TRUE(SetupDiOpenDeviceInterfaceW(set_, path.c_str(), 0, &interface_)) << to_utf8(path);
    DWORD size = 0;
    // This call is made only to fill device_ through its last argument. Its false return from the
    // size query is ignored.
    SetupDiGetDeviceInterfaceDetailW(set_, &interface_, nullptr, 0, &size, &device_);
}

OpenedInterface::~OpenedInterface() { SetupDiDestroyDeviceInfoList(set_); }

std::string OpenedInterface::TextProperty(DWORD property) {
    // Zeroing the buffer means a value always has a terminator and an extra zero after it. This
    // ends the loop below.
    BYTE buffer[1024] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set_, &device_, property, &type, buffer, sizeof buffer, nullptr))
        return "error " + std::to_string(GetLastError());
    std::string text;
    // Each step moves past a string and its terminator. For REG_MULTI_SZ "A\0B\0\0", this gives
    // "A|B".
    for (const WCHAR* part = reinterpret_cast<const WCHAR*>(buffer); *part; part += wstr_len(part) + 1) {
        text += (text.empty() ? "" : "|") + to_utf8(part);
        // REG_SZ and other types stop after the first string.
        if (type != REG_MULTI_SZ) break;
    }
    return text;
}

std::optional<DWORD> OpenedInterface::DriverDword(const char* name) {
    HKEY key = SetupDiOpenDevRegKey(set_, &device_, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_QUERY_VALUE);
    EXPECT_NE(key, reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
    // size starts at four bytes, so a value larger than a DWORD does not fit and the query does
    // not succeed.
    DWORD value = 0, type = 0, size = sizeof value;
    LSTATUS status = RegQueryValueExW(key, to_wide(name).c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // Any failure, including a missing value, becomes nullopt. The type is only checked for values
    // that were found.
    if (status != ERROR_SUCCESS) return std::nullopt;
    EXPECT_EQ(type, REG_DWORD) << name;
    return value;
}

std::string Label(const std::u16string& wide_path) {
    // The path is lowercased first, so case differences in the path do not change the label.
    std::string path = to_utf8(wstr_lower(wide_path));
    std::string device = path.substr(4, path.find('#', 4) - 4);  // "usb#vid_2f7a&pid_0b21&mi_00"
    // The kind is chosen by which category fragment appears in the path. A path matching none of
    // them is labelled "hid".
    std::string kind = path.find("65e8773d") != std::string::npos   ? "capture"
                       : path.find("65e8773e") != std::string::npos ? "render"
                       : path.find("6994ad05") != std::string::npos ? "video"
                       : path.find("6994ad04") != std::string::npos ? "audio"
                       : path.find("01083072") != std::string::npos ? "noise"  // the speakerphone's noise cancellation
                                                                    : "hid";
    auto pid = path.find("pid_");
    // The id is the four characters after "pid_". Paths without "pid_" fall back to the four
    // characters after "dev_".
    std::string id = pid != std::string::npos ? path.substr(pid + 4, 4) : path.substr(path.find("dev_") + 4, 4);
    return id + "/" + kind;
}

}  // namespace simtest
