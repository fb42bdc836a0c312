// Kernel-streaming requests through CreateFileW and DeviceIoControl: which
// driver answers, unknown sets, devices that went away, closed handles, and
// the reply rules a handler follows.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include "platform/ks/ks.h"
#include "platform/sync/synch.h"
#include "sim/drivers/maker_probe_set.h"
#include "sim/drivers/sim_driver.h"
#include "sim/machine/machine.h"
#include "sim/tests/world_fixture.h"

namespace {

// A property set that none of the simulated drivers in these worlds registers.
constexpr GUID kUnknownSet = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// Sends only the KSPROPERTY header as input; the output buffer is optional and the byte count is
// reported even when the call fails.
DWORD Request(HANDLE device, const GUID& set, ULONG id, ULONG flags, void* output = nullptr, DWORD size = 0,
              DWORD* returned = nullptr) {
    KSPROPERTY property{set, id, flags};
    DWORD bytes = 0;
    BOOL ok = DeviceIoControl(device, IOCTL_KS_PROPERTY, &property, sizeof property, output, size, &bytes, nullptr);
    if (returned) *returned = bytes;
    return ok ? ERROR_SUCCESS : GetLastError();
}

// Opens an existing device for reading and writing, sharing both, and returns INVALID_HANDLE_VALUE
// on failure.
HANDLE Open(const std::u16string& path) {
    return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

class KsDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        // Capture interfaces come in world order, so the first is taken as the camera's and the
        // second as the webcam's.
        simtest::UseWorld("device mx7700-camera\ndevice webcam");
        auto capture = simtest::WalkInterfaces(KSCATEGORY_CAPTURE);
        ASSERT_EQ(capture.size(), 2u);
        camera_path_ = capture[0].path;
        webcam_path_ = capture[1].path;
        camera_ = Open(camera_path_);
        ASSERT_NE(camera_, INVALID_HANDLE_VALUE);
    }
    // Closes the camera handle even in tests where its device vanished.
    void TearDown() override { CloseHandle(camera_); }

    std::u16string camera_path_, webcam_path_;
    HANDLE camera_ = nullptr;
};

// The maker's probe: only the maker's camera driver knows the set.
TEST_F(KsDispatch, SetSupportProbeTellsTheMakersCameraApart) {
    EXPECT_EQ(Request(camera_, sim::kMakerProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT), ERROR_SUCCESS);
    // An unknown set is refused before its flags are looked at, for a support probe and a GET
    // alike.
    EXPECT_EQ(Request(camera_, kUnknownSet, 0, KSPROPERTY_TYPE_SETSUPPORT), ERROR_SET_NOT_FOUND);
    EXPECT_EQ(Request(camera_, kUnknownSet, 0, KSPROPERTY_TYPE_GET), ERROR_SET_NOT_FOUND);
    // A set the driver knows, asked for an id it does not handle, answers ERROR_NOT_FOUND, unlike
    // a set it does not know.
    EXPECT_EQ(Request(camera_, sim::kMakerProbeSet, 7, KSPROPERTY_TYPE_GET), ERROR_NOT_FOUND);
    HANDLE webcam = Open(webcam_path_);
    ASSERT_NE(webcam, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Request(webcam, sim::kMakerProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT), ERROR_SET_NOT_FOUND);
    CloseHandle(webcam);
}

TEST_F(KsDispatch, MalformedRequestsAreRefused) {
    DWORD returned = 0;
    BYTE small[8] = {};
    // Input shorter than a KSPROPERTY is refused before any set lookup.
    EXPECT_FALSE(DeviceIoControl(camera_, IOCTL_KS_PROPERTY, small, sizeof small, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    KSPROPERTY property{sim::kMakerProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT};
    // A control code that is neither the property nor the event code is refused as an invalid
    // function.
    EXPECT_FALSE(DeviceIoControl(camera_, 0x00220000, &property, sizeof property, nullptr, 0, &returned, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    // The event code does reach set lookup and fails there, because the camera's driver registers
    // no event sets.
    EXPECT_FALSE(DeviceIoControl(camera_, IOCTL_KS_ENABLE_EVENT, &property, sizeof property, nullptr, 0, &returned,
                                 nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SET_NOT_FOUND) << "the camera has no event sets yet";
}

TEST_F(KsDispatch, OpeningPathsOfNoDeviceFails) {
    struct Case {
        const char* name;
        std::u16string path;
    };
    // The webcam's path was valid in SetUp; after the vanish it must fail like a path that never
    // existed.
    sim::machine().Vanish("webcam");
    const Case cases[] = {
        {"unknown path", u"\\\\?\\usb#vid_0000&pid_0000#0#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global"},
        {"unplugged device", webcam_path_},
        {"plain file", u"/tmp/not-a-device"},
    };
    // All three cases fail with the same error, so a caller cannot tell a vanished device from a
    // bad path.
    for (const Case& c : cases) {
        EXPECT_EQ(Open(c.path), INVALID_HANDLE_VALUE) << c.name;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << c.name;
    }
}

// A handle opened before the vanish keeps answering not-connected after the same device is plugged
// again; only a fresh open of the path reaches it.
TEST_F(KsDispatch, HandleOfAnUnpluggedDeviceStaysDeadAfterReplug) {
    ASSERT_TRUE(sim::machine().Vanish("camera"));
    EXPECT_EQ(Request(camera_, sim::kMakerProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT), ERROR_DEVICE_NOT_CONNECTED);
    ASSERT_TRUE(sim::machine().Plug("camera"));
    EXPECT_EQ(Request(camera_, sim::kMakerProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT), ERROR_DEVICE_NOT_CONNECTED);
    HANDLE fresh = Open(camera_path_);
    EXPECT_EQ(Request(fresh, sim::kMakerProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT), ERROR_SUCCESS);
    CloseHandle(fresh);
}

TEST_F(KsDispatch, ClosedHandleIsInvalid) {
    HANDLE second = Open(camera_path_);
    ASSERT_TRUE(CloseHandle(second));
    // The closed handle is refused as invalid, while the fixture's handle to the same device still
    // works.
    EXPECT_EQ(Request(second, sim::kMakerProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Request(camera_, sim::kMakerProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT), ERROR_SUCCESS)
        << "other handles of the device keep working";
}

TEST_F(KsDispatch, FailNextRequestFailsExactlyOnce) {
    // The flag is consumed by the first request, so only that one fails.
    sim::machine().State("camera")->With([](sim::DeviceState& state) { state.fail_next_request = true; });
    EXPECT_EQ(Request(camera_, sim::kMakerProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT), ERROR_GEN_FAILURE);
    EXPECT_EQ(Request(camera_, sim::kMakerProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT), ERROR_SUCCESS);
}

// Bounds every wait so a request that is never released fails the test instead of hanging it.
constexpr std::chrono::milliseconds kWatchdog{10000};

struct StallCase {
    const char* name;
    std::function<void()> let_go;  // what ends the hung request
    DWORD answer;                  // what the held request then answers
};

class StalledRequest : public KsDispatch, public ::testing::WithParamInterface<StallCase> {};

// A hung driver holds the request until the stall is lifted or the device
// goes; other devices answer meanwhile.
TEST_P(StalledRequest, IsHeldUntilLetGo) {
    auto state = sim::machine().State("camera");
    // The stall is set in the shared device state, which the driver reads when a request arrives.
    state->With([](sim::DeviceState& s) { s.requests_stalled = true; });
    // The stalled request blocks its caller, so it runs on its own thread while the test goes on.
    auto held = std::async(std::launch::async,
                           [this] { return Request(camera_, sim::kMakerProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT); });
    // Waits until the driver reports the request held, so let_go acts on a held request rather
    // than on one still on its way.
    ASSERT_TRUE(state->WaitFor(kWatchdog, [](const sim::DeviceState& s) { return s.requests_held == 1; }));
    HANDLE webcam = Open(webcam_path_);
    // The webcam answers while the camera's request is held, so a stall holds only its own device.
    EXPECT_EQ(Request(webcam, sim::kMakerProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT), ERROR_SET_NOT_FOUND);
    CloseHandle(webcam);
    GetParam().let_go();
    ASSERT_EQ(held.wait_for(kWatchdog), std::future_status::ready);
    EXPECT_EQ(held.get(), GetParam().answer);
    // After release the held count is back at 0, whichever way the request ended.
    EXPECT_EQ(state->Snapshot().requests_held, 0u);
}

// A held request ends when the stall is lifted (success), when the device vanishes, or when a
// world without the camera replaces it (both not-connected).
INSTANTIATE_TEST_SUITE_P(
    Faults, StalledRequest,
    ::testing::Values(
        StallCase{"StallLifted",
                  [] {
                      sim::machine().State("camera")->With(
                          [](sim::DeviceState& s) { s.requests_stalled = false; });
                  },
                  ERROR_SUCCESS},
        StallCase{"DeviceVanishes", [] { ASSERT_TRUE(sim::machine().Vanish("camera")); }, ERROR_DEVICE_NOT_CONNECTED},
        StallCase{"WorldReplaced", [] { simtest::UseWorld("device webcam"); }, ERROR_DEVICE_NOT_CONNECTED}),
    [](const ::testing::TestParamInfo<StallCase>& info) { return std::string(info.param.name); });

// A handler that answers GET of property 1 with a 8-byte value, the way
// later property sets do.
class EightBytes : public sim::PropertySetHandler {
public:
    // Answers only GET of id 1; everything else is not found, and WriteReply applies the size
    // rules to the 8-byte value.
    DWORD Handle(const sim::KsRequest& request, DWORD* returned) override {
        if (request.property.Id != 1 || !(request.property.Flags & KSPROPERTY_TYPE_GET)) return ERROR_NOT_FOUND;
        const ULONGLONG value = 0x1122334455667788ull;
        return sim::WriteReply(request, &value, sizeof value, returned);
    }
};

TEST(SimDriver, HandlersReplyWithTheSizeRules) {
    const GUID set = {0xABCDEF01, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // The driver is built directly on its own state cell, outside any machine or world.
    sim::SimDriver driver(std::make_shared<sim::DeviceStateCell>(sim::DeviceState{}));
    driver.AddPropertySet(set, std::make_unique<EightBytes>());
    KSPROPERTY get{set, 1, KSPROPERTY_TYPE_GET};
    ULONGLONG value = 0;
    struct Case {
        const char* name;
        DWORD output_size;
        DWORD error;
    };
    // No room gives ERROR_INSUFFICIENT_BUFFER and too little room ERROR_MORE_DATA; in every case
    // the 8 needed bytes are reported, so a caller learns the size to allocate.
    const Case cases[] = {
        {"size probe", 0, ERROR_INSUFFICIENT_BUFFER},
        {"short", 4, ERROR_MORE_DATA},
        {"exact", 8, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        DWORD returned = 0;
        EXPECT_EQ(driver.IoControl(IOCTL_KS_PROPERTY, &get, sizeof get, &value, c.output_size, &returned), c.error)
            << c.name;
        EXPECT_EQ(returned, 8u) << c.name;
    }
    // The exact case leaves the whole value in the buffer.
    EXPECT_EQ(value, 0x1122334455667788ull);
    driver.Disconnect();
    DWORD returned = 0;
    // After Disconnect the driver refuses even a correctly sized request.
    EXPECT_EQ(driver.IoControl(IOCTL_KS_PROPERTY, &get, sizeof get, &value, 8, &returned), ERROR_DEVICE_NOT_CONNECTED);
}

}  // namespace
