// A GoogleMock device-manager object. ServeDevices() makes it answer the
// queries from a list, as the library would; tests then add expectations.
#pragma once

#include <gmock/gmock.h>

#include <vector>

#include "checkup/tests/test_devices.h"
#include "devhub.h"
#include "platform/types/wintypes.h"

class MockDeviceManager : public IOrvDeviceManager {
public:
    MOCK_METHOD(LONG, RegisterEvents, (IOrvDeviceManagerEvents*), (override));
    MOCK_METHOD(LONG, UnregisterEvents, (IOrvDeviceManagerEvents*), (override));
    MOCK_METHOD(LONG, Reserved3, (LONG), (override));
    MOCK_METHOD(LONG, Reserved6, (LONG, LONG), (override));
    MOCK_METHOD(LONG, GetDeviceCount, (LONG, LONG*), (override));
    MOCK_METHOD(LONG, GetDeviceByIndex, (LONG, LONG, LONG*), (override));
    MOCK_METHOD(LONG, GetDeviceFriendlyName, (LONG, WCHAR*, ULONG*), (override));
    MOCK_METHOD(LONG, GetDevicePath, (LONG, WCHAR*, ULONG*), (override));
    MOCK_METHOD(LONG, GetDeviceType, (LONG, LONG*), (override));
    MOCK_METHOD(LONG, GetDeviceVidPidRev, (LONG, ULONG*, ULONG*, ULONG*), (override));

    // Answers count, index, USB identifier and name queries from devices.
    void ServeDevices(std::vector<TestDevice> devices);

private:
    std::vector<TestDevice> m_devices;
};
