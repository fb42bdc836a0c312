// The property accessor over one device handle, on the simulated
// speakerphone's audio function and its echo-cancellation switch: a handle
// it opened or one lent to it, and the failures it passes on.
#include <gtest/gtest.h>

#include "devhub/camera/tests/ks_device/interface_paths.h"
#include "devhub/support/ks_property_handle.h"
#include "platform/files/fileapi.h"
#include "platform/ks/ks.h"
#include "platform/setupapi/setupapi.h"
#include "platform/sync/synch.h"
#include "sim/machine/machine.h"
#include "sim/machine/scenario_parser.h"

namespace {

// The property set in which the simulated speakerphone keeps its echo-cancellation switch;
// kEchoProperty is that switch, and it reads 1 on a freshly loaded scenario.
constexpr GUID kEchoSet = {0x05F610B4, 0xA4F5, 0x4471, {0x9B, 0xF6, 0x5A, 0x17, 0xB4, 0xD1, 0x3E, 0x7F}};
// A set the device does not have; QuerySetSupport reports it as ERROR_SET_NOT_FOUND wrapped in an
// HRESULT.
constexpr GUID kUnknownSet = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr ULONG kEchoProperty = 4;

class KsPropertyHandleTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Scenario scenario;
        std::string error;
        // Each test starts on a machine holding only the speakerphone; if the scenario text fails
        // to parse, the parser's error is printed.
        ASSERT_TRUE(sim::ParseScenario("device mx7700-speakerphone\n", "test", &scenario, &error)) << error;
        sim::machine().LoadScenario(scenario);
        path = devhub_test::FindInterfacePath(KSCATEGORY_AUDIO, "pid_0b22");
        // A fatal failure in SetUp skips the test body, so no test runs without a device path.
        ASSERT_FALSE(path.empty());
    }
    // Pre-fills -1 so that a failed Get shows up as -1. ulSize goes in as the buffer size and
    // comes back as the bytes returned, which must be exactly one LONG.
    LONG ReadEcho(CKsPropertyHandle& handle, HRESULT* phr) {
        LONG lValue = -1;
        ULONG ulSize = sizeof lValue;
        *phr = handle.Get(&kEchoSet, kEchoProperty, &ulSize, &lValue);
        if (SUCCEEDED(*phr)) {
            EXPECT_EQ(ulSize, sizeof lValue);
        }
        return lValue;
    }

    wstring16 path;
};

// Every Open here fails, whether the path is empty, null, or names no device. Each failure leaves
// the object without a handle, so Get, Set and QuerySetSupport answer E_FAIL without reaching any
// device.
TEST_F(KsPropertyHandleTest, WithoutAHandleEveryRequestFails) {
    CKsPropertyHandle handle;
    EXPECT_EQ(handle.Open(nullptr, u""), E_FAIL);
    EXPECT_EQ(handle.Open(nullptr, nullptr), E_FAIL);
    EXPECT_EQ(handle.Open(nullptr, u"\\\\?\\no#such#device#{00000000-0000-0000-0000-000000000000}"), E_FAIL);
    LONG lValue = 0;
    ULONG ulSize = sizeof lValue;
    EXPECT_EQ(handle.Get(&kEchoSet, kEchoProperty, &ulSize, &lValue), E_FAIL);
    EXPECT_EQ(handle.Set(&kEchoSet, kEchoProperty, sizeof lValue, &lValue), E_FAIL);
    EXPECT_EQ(handle.QuerySetSupport(&kEchoSet), E_FAIL);
}

TEST_F(KsPropertyHandleTest, ReadsAndWritesThroughAHandleItOpened) {
    CKsPropertyHandle handle;
    ASSERT_EQ(handle.Open(nullptr, path.c_str()), S_OK);
    EXPECT_EQ(handle.QuerySetSupport(&kEchoSet), S_OK);
    EXPECT_EQ(handle.QuerySetSupport(&kUnknownSet), HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND));
    HRESULT hr = E_FAIL;
    EXPECT_EQ(ReadEcho(handle, &hr), 1);
    EXPECT_EQ(hr, S_OK);
    const LONG lOff = 0;
    // The value written through the handle is read back through the same handle below.
    ASSERT_EQ(handle.Set(&kEchoSet, kEchoProperty, sizeof lOff, &lOff), S_OK);
    EXPECT_EQ(ReadEcho(handle, &hr), 0);
    // The device goes: requests fail with the platform's error, never as success.
    ASSERT_TRUE(sim::machine().Unplug("speakerphone"));
    ReadEcho(handle, &hr);
    // The handle is still held, but the device is gone, so the platform's not-connected error
    // comes back as an HRESULT.
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED));
}

// The test opens the device itself with shared read and write access. The first object is
// destroyed, and then a second Open on the same handle still works and CloseHandle still succeeds.
// Together these show that a lent handle is never closed by the object.
TEST_F(KsPropertyHandleTest, ALentHandleIsUsedAndLeftOpen) {
    const HANDLE hDevice = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hDevice, INVALID_HANDLE_VALUE);
    {
        CKsPropertyHandle handle;
        ASSERT_EQ(handle.Open(hDevice, nullptr), S_OK);
        HRESULT hr = E_FAIL;
        EXPECT_EQ(ReadEcho(handle, &hr), 1);
        EXPECT_EQ(hr, S_OK);
    }
    // Still the caller's to use and close.
    CKsPropertyHandle again;
    ASSERT_EQ(again.Open(hDevice, nullptr), S_OK);
    HRESULT hr = E_FAIL;
    ReadEcho(again, &hr);
    EXPECT_EQ(hr, S_OK);
    // Close on a lent handle also leaves it open, so the CloseHandle below must still return TRUE.
    again.Close();
    EXPECT_TRUE(CloseHandle(hDevice));
}

}  // namespace
