// Fault injection for the device-setup service: the test executable defines
// the service's calls itself, forwards them to the platform and lets a test
// make chosen ones fail or answer oversized data. With no hook set every call
// behaves as the platform's own.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/setupapi/setupapi.h"

namespace testing_support {

struct PropertyOverride {
    DWORD dwType;
    std::u16string value;  // stored with its terminator (two for REG_MULTI_SZ)
};

struct PlatformFaults {
    // SetupDiGetClassDevsW answers INVALID_HANDLE_VALUE for the class.
    std::function<bool(const GUID& classGuid)> failClassDevs;
    // SetupDiEnumDeviceInfo fails with ERROR_GEN_FAILURE at this index.
    std::function<bool(const GUID& classGuid, DWORD index)> failEnumDeviceInfo;
    // SetupDiEnumDeviceInterfaces fails with ERROR_GEN_FAILURE at this index.
    std::function<bool(const GUID& classGuid, DWORD index)> failEnumInterface;
    // SetupDiGetDeviceInterfaceDetailW fails for the path (lower case).
    std::function<bool(const std::u16string& path)> failDetail;
    // The path is reported padded to this many characters (0: unchanged).
    std::function<size_t(const std::u16string& path)> padPath;
    // SetupDiGetDeviceRegistryPropertyW fails with ERROR_INVALID_DATA.
    std::function<bool(DEVINST dnDevInst, DWORD dwProperty)> failProperty;
    // SetupDiGetDeviceRegistryPropertyW answers this value instead.
    std::function<std::optional<PropertyOverride>(DEVINST dnDevInst, DWORD dwProperty)> overrideProperty;
};

// The hooks in force; tests set them and ResetPlatformFaults() clears them.
PlatformFaults& Faults();
void ResetPlatformFaults();

}  // namespace testing_support
