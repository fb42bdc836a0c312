// Test helpers: build the machine's world from scenario lines written in the
// test, and walk it with the setup calls the way discovery code does.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/setupapi/setupapi.h"

namespace simtest {

// Replaces the machine's world; fails the test on a malformed line.
void UseWorld(const std::string& scenario_lines);

struct WalkedInterface {
    std::u16string path;
    DEVINST devinst = 0;
    DWORD flags = 0;
};

// Interfaces of a class (or KS category), by the two-step detail call.
std::vector<WalkedInterface> WalkInterfaces(const GUID& category, DWORD flags = DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
// Device instances of a set opened with these flags.
std::vector<DEVINST> WalkDevices(const GUID* category, DWORD flags);

// A set that holds one interface, opened by path, with its device data.
class OpenedInterface {
public:
    explicit OpenedInterface(const std::u16string& path);
    ~OpenedInterface();
    OpenedInterface(const OpenedInterface&) = delete;
    OpenedInterface& operator=(const OpenedInterface&) = delete;

    HDEVINFO set() const { return set_; }
    SP_DEVINFO_DATA* device() { return &device_; }
    SP_DEVICE_INTERFACE_DATA* interface() { return &interface_; }
    // A REG_SZ / REG_MULTI_SZ property as UTF-8, strings joined with '|'.
    std::string TextProperty(DWORD property);
    // A DWORD (or absent: nullopt) value of the device's driver key.
    std::optional<DWORD> DriverDword(const char* name);

private:
    HDEVINFO set_;
    SP_DEVINFO_DATA device_{sizeof(SP_DEVINFO_DATA)};
    SP_DEVICE_INTERFACE_DATA interface_{sizeof(SP_DEVICE_INTERFACE_DATA)};
};

// Label for a path in traces: "<vid>:<pid>/<class>", e.g. "0b21/capture".
std::string Label(const std::u16string& path);

}  // namespace simtest
