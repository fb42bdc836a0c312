// The core device manager's driver queries against the simulated drivers:
// driver version, USB identifiers, delivered frames, raw properties,
// property pages and which process holds the camera.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "devhub/camera/tests/ks_device/interface_paths.h"
#include "devhub/core/device_manager.h"
#include "devhub/core/tests/support/fake_service_helper.h"
#include "include/devhub.h"
#include "platform/com/com_memory.h"
#include "platform/ks/ks.h"
#include "platform/registry/registry.h"
#include "platform/setupapi/setupapi.h"
#include "platform/types/wstr.h"
#include "sim/drivers/maker_driver_sets.h"
#include "sim/machine/machine.h"
#include "sim/sim.h"

using devhub_test::FakeServiceHelper;
using devhub_test::TestDevice;

namespace {

// The devices of the image: the maker's camera, another maker's camera and
// the speakerphone's microphone, each with its hardware ID.
constexpr LONG kCamera = 1;
constexpr LONG kWebcam = 2;
constexpr LONG kMicrophone = 3;
// An id the helper never publishes, so queries on it find no device.
constexpr LONG kUnknown = 9;
// Fill value for output slots; an expectation equal to it means the call must leave that slot
// unwritten.
constexpr ULONG kUntouched = 0xDDDDDDDD;

// A failed ASSERT_NE inside this void helper only returns from the helper: the test is marked
// failed, but the caller goes on.
void WithState(const char* pszDevice, const std::function<void(sim::DeviceState&)>& change) {
    auto state = sim::machine().State(pszDevice);
    ASSERT_NE(nullptr, state);
    state->With([&](sim::DeviceState& s) { change(s); });
}

class CoreDriverQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim::LoadScenario("default", &error)) << error;
        // The order matches the Publish records below (camera, other maker's camera, microphone);
        // those records hold c_str pointers into paths, so paths must not change afterwards.
        paths = {to_utf8(devhub_test::FindInterfacePath(KSCATEGORY_CAPTURE, "vid_2f7a&pid_0b21")),
                 to_utf8(devhub_test::FindInterfacePath(KSCATEGORY_CAPTURE, "vid_1e4e")),
                 to_utf8(devhub_test::FindInterfacePath(KSCATEGORY_CAPTURE, "vid_2f7a&pid_0b22"))};
        // An empty path means the scenario lacks that device.
        for (const std::string& path : paths) ASSERT_FALSE(path.empty());
        // The helper is made current before the core is constructed with the factory function and
        // before Initialize runs.
        devhub_test::CurrentFakeHelper() = &helper;
        core = new CDeviceManager(&devhub_test::CreateFakeHelper);
        helper.Publish({{kCamera, RKDM_DEV_TYPE_VIDEO_CAPTURE, true, "Camera", 0, "USB\\VID_2F7A&PID_0B21&REV_0100&MI_00",
                         paths[0].c_str()},
                        {kWebcam, RKDM_DEV_TYPE_VIDEO_CAPTURE, false, "Webcam", 0, "USB\\VID_1E4E&PID_0110&REV_0001",
                         paths[1].c_str()},
                        {kMicrophone, RKDM_DEV_TYPE_AUDIO_CAPTURE, true, "Microphone", 0,
                         "USB\\VID_2F7A&PID_0B22&REV_0100&MI_00", paths[2].c_str()}},
                       false, false);
        ASSERT_EQ(S_OK, core->Initialize(DT_VIDEO | DT_MICROPHONE | DT_SPEAKER));
    }
    // The core is destroyed through DestroyCoreDeviceManager, not delete.
    void TearDown() override { DestroyCoreDeviceManager(core); }

    std::vector<std::string> paths;
    FakeServiceHelper helper;
    CDeviceManager* core = nullptr;
};

struct VersionCase {
    const char* name;
    LONG lDeviceId;
    unsigned requestsBeforeFailure;  // of the camera's requests; 0: none fails
    HRESULT hr;
    ULONG expected[4];
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class DriverVersionTest : public CoreDriverQueryTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(DriverVersionTest, ComesFromTheMakersDriverInformation) {
    const VersionCase& c = GetParam();
    // A count of 0 leaves the camera's requests unfailed.
    if (c.requestsBeforeFailure != 0) {
        WithState("camera", [&](sim::DeviceState& s) {
            s.fail_next_request = true;
            s.requests_before_failure = c.requestsBeforeFailure;
        });
    }
    // The prefill lets the S_OK cases that expect all four untouched prove that nothing was
    // written.
    ULONG values[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(c.hr, core->GetDriverVersion(c.lDeviceId, &values[0], &values[1], &values[2], &values[3]));
    EXPECT_EQ(std::vector<ULONG>(c.expected, c.expected + 4), std::vector<ULONG>(values, values + 4));
}

// Only the maker's camera yields the simulated driver version; the other maker's camera and the
// unknown id still return S_OK but write nothing. Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(
    Devices, DriverVersionTest,
    ::testing::Values(
        VersionCase{"MakersCamera", kCamera, 0, S_OK,
                    {sim::kSimDriverVersion[0], sim::kSimDriverVersion[1], sim::kSimDriverVersion[2],
                     sim::kSimDriverVersion[3]}},
        // Support answered, the read failing: nothing is stored.
        VersionCase{"ReadFails", kCamera, 1, E_FAIL, {kUntouched, kUntouched, kUntouched, kUntouched}},
        VersionCase{"OtherMakersCamera", kWebcam, 0, S_OK, {kUntouched, kUntouched, kUntouched, kUntouched}},
        VersionCase{"UnknownDevice", kUnknown, 0, S_OK, {kUntouched, kUntouched, kUntouched, kUntouched}}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

struct VidPidRevCase {
    const char* name;
    LONG lDeviceId;
    bool bDriverReportsIds;          // the camera's driver reports 2F7A:0B24 revision 0317
    unsigned requestsBeforeFailure;  // of the camera's requests; 0: none fails
    ULONG expected[3];
};

void PrintTo(const VidPidRevCase& c, std::ostream* os) { *os << c.name; }

class VidPidRevTest : public CoreDriverQueryTest, public ::testing::WithParamInterface<VidPidRevCase> {};

// The driver's own answer when it gives all three, else the hardware ID.
TEST_P(VidPidRevTest, ComeFromTheDriverOrElseTheHardwareId) {
    const VidPidRevCase& c = GetParam();
    WithState("camera", [&](sim::DeviceState& s) {
        if (c.bDriverReportsIds) s.driver_usb_ids = sim::UsbIds{0x2F7A, 0x0B24, 0x0317};
        else s.driver_usb_ids.reset();
        // A zero count clears the failure flag, so only the failing case arms it.
        s.fail_next_request = c.requestsBeforeFailure != 0;
        s.requests_before_failure = c.requestsBeforeFailure;
    });
    ULONG values[3] = {kUntouched, kUntouched, kUntouched};
    // S_OK is expected in every case, including the unknown device and the failing read.
    EXPECT_EQ(S_OK, core->GetDeviceVidPidRev(c.lDeviceId, &values[0], &values[1], &values[2]));
    EXPECT_EQ(std::vector<ULONG>(c.expected, c.expected + 3), std::vector<ULONG>(values, values + 3));
}

// Example: without the driver's ids the hardware ID USB\VID_2F7A&PID_0B21&REV_0100&MI_00 gives
// 0x2F7A, 0x0B21, 0x0100; when the third request fails, the whole answer falls back to those
// values rather than mixing in the driver's.
INSTANTIATE_TEST_SUITE_P(
    Devices, VidPidRevTest,
    ::testing::Values(VidPidRevCase{"DriverReportsThem", kCamera, true, 0, {0x2F7A, 0x0B24, 0x0317}},
                      VidPidRevCase{"DriverDoesNotOfferThem", kCamera, false, 0, {0x2F7A, 0x0B21, 0x0100}},
                      // Support, vendor and product answered, the revision failing.
                      VidPidRevCase{"OneReadFails", kCamera, true, 3, {0x2F7A, 0x0B21, 0x0100}},
                      VidPidRevCase{"OtherMakersCamera", kWebcam, false, 0, {0x1E4E, 0x0110, 0x0001}},
                      VidPidRevCase{"UnknownDevice", kUnknown, false, 0, {kUntouched, kUntouched, kUntouched}}),
    [](const ::testing::TestParamInfo<VidPidRevCase>& info) { return std::string(info.param.name); });

struct FramesCase {
    const char* name;
    LONG lDeviceId;
    LONGLONG llCaptured;
    LONGLONG llDropped;
    HRESULT hr;
    LONG lExpected;
};

void PrintTo(const FramesCase& c, std::ostream* os) { *os << c.name; }

class DeliveredFramesTest : public CoreDriverQueryTest, public ::testing::WithParamInterface<FramesCase> {};

TEST_P(DeliveredFramesTest, AreTheCapturedLessTheDropped) {
    const FramesCase& c = GetParam();
    // Both cameras get the counters, so the other maker's case reads its own device.
    for (const char* pszCamera : {"camera", "webcam"}) {
        WithState(pszCamera, [&](sim::DeviceState& s) {
            s.frames_captured = c.llCaptured;
            s.frames_dropped = c.llDropped;
        });
    }
    // The fill value stays whenever the call fails, as in the microphone and unknown-device cases.
    LONG lCount = -12345;
    EXPECT_EQ(c.hr, core->GetDeliveredFrameCount(c.lDeviceId, &lCount));
    EXPECT_EQ(c.lExpected, lCount);
}

// Example: 0x100000010 captured less 5 dropped is 0x10000000B; its low 32 bits are 0x0B, that is
// 11.
INSTANTIATE_TEST_SUITE_P(
    Devices, DeliveredFramesTest,
    ::testing::Values(FramesCase{"MakersCamera", kCamera, 1000, 25, S_OK, 975},
                      FramesCase{"OtherMakersCamera", kWebcam, 30, 0, S_OK, 30},
                      // Only the low 32 bits count.
                      FramesCase{"PastFourGigaFrames", kCamera, 0x100000010LL, 5, S_OK, 0x0B},
                      FramesCase{"Microphone", kMicrophone, 1000, 25, HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND), -12345},
                      FramesCase{"UnknownDevice", kUnknown, 1000, 25, E_FAIL, -12345}),
    [](const ::testing::TestParamInfo<FramesCase>& info) { return std::string(info.param.name); });

struct KsPropertyCase {
    const char* name;
    GUID set;
    ULONG ulPropertyId;
    ULONG ulSize;
    HRESULT hr;
    LONG lValue;  // what the buffer holds afterwards
};

void PrintTo(const KsPropertyCase& c, std::ostream* os) { *os << c.name; }

class KsPropertyTest : public CoreDriverQueryTest, public ::testing::WithParamInterface<KsPropertyCase> {};

TEST_P(KsPropertyTest, ReadsTheValueOfASupportedSet) {
    const KsPropertyCase& c = GetParam();
    // The value buffer is a LONG, but ulSize tells the call how big it is; BufferTooSmall passes 2
    // bytes, so ERROR_MORE_DATA comes back and -1 remains.
    LONG lValue = -1;
    ULONG ulReturned = 0;
    EXPECT_EQ(c.hr, core->GetKsProperty(kCamera, &c.set, c.ulPropertyId, &lValue, c.ulSize, &ulReturned));
    EXPECT_EQ(c.lValue, lValue);
    // The returned size is checked only on success.
    if (SUCCEEDED(c.hr)) {
        EXPECT_EQ(sizeof(LONG), ulReturned);
    }
}

constexpr GUID kUnknownSet = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};

// Brightness (id 0) reads 128 and Contrast (id 1) reads 50 in the default scenario; an unknown id
// and an unknown set fail with different codes.
INSTANTIATE_TEST_SUITE_P(
    Properties, KsPropertyTest,
    ::testing::Values(KsPropertyCase{"Brightness", PROPSETID_VIDCAP_VIDEOPROCAMP, 0, sizeof(LONG), S_OK, 128},
                      KsPropertyCase{"Contrast", PROPSETID_VIDCAP_VIDEOPROCAMP, 1, sizeof(LONG), S_OK, 50},
                      KsPropertyCase{"UnknownProperty", PROPSETID_VIDCAP_VIDEOPROCAMP, 77, sizeof(LONG),
                                     HRESULT_FROM_WIN32(ERROR_NOT_FOUND), -1},
                      KsPropertyCase{"UnknownSet", kUnknownSet, 0, sizeof(LONG), HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND),
                                     -1},
                      KsPropertyCase{"BufferTooSmall", PROPSETID_VIDCAP_VIDEOPROCAMP, 0, 2,
                                     HRESULT_FROM_WIN32(ERROR_MORE_DATA), -1}),
    [](const ::testing::TestParamInfo<KsPropertyCase>& info) { return std::string(info.param.name); });

// The property-page table: value name the set's braced text, data a class
// identifier's text.
struct PageCase {
    const char* name;
    DWORD dwType;            // 0: no value for the set
    const char16_t* pszData;  // REG_SZ data
    HRESULT hr;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PropertyPageTest : public CoreDriverQueryTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PropertyPageTest, ClassComesFromTheRegisteredTable) {
    const PageCase& c = GetParam();
    // The identifier whose braced text the Registered case stores; a successful lookup must return
    // exactly it.
    constexpr GUID kPage = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
    const GUID set = PROPSETID_VIDCAP_CAMERACONTROL;
    HKEY hKey = nullptr;
    // Creates or opens the table key with write access so each case can set or remove its value.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Orvane\\Pellora\\ppagedbase", 0, nullptr,
                                             REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &hKey, nullptr));
    LPWSTR pszSet = nullptr;
    // The value name is the set's braced text; the string is freed with CoTaskMemFree once the
    // value is written.
    ASSERT_EQ(S_OK, StringFromCLSID(set, &pszSet));
    const DWORD dwNumber = 7;
    if (c.dwType == REG_SZ) {
        // The byte count includes the terminating null: 38 characters of braced text give 39 × 2 =
        // 78 bytes.
        const DWORD cbData = static_cast<DWORD>((wstr_len(c.pszData) + 1) * sizeof(WCHAR));
        EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(hKey, pszSet, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.pszData), cbData));
    } else if (c.dwType == REG_DWORD) {
        EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(hKey, pszSet, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwNumber),
                                                sizeof(dwNumber)));
    } else {
        // The result is ignored, since an absent value is the wanted state.
        RegDeleteValueW(hKey, pszSet);
    }
    CoTaskMemFree(pszSet);
    RegCloseKey(hKey);
    IKSDevManager* pKs = nullptr;
    ASSERT_EQ(S_OK, core->GetKSDevManager(&pKs));
    GUID clsid{};
    EXPECT_EQ(c.hr, pKs->GetPropertyPageClsid(kCamera, &set, &clsid));
    if (SUCCEEDED(c.hr)) {
        EXPECT_EQ(kPage, clsid);
    }
    // A null output pointer gives E_POINTER whatever the table holds.
    EXPECT_EQ(E_POINTER, pKs->GetPropertyPageClsid(kCamera, &set, nullptr));
}

// Text that is not a class identifier and a value that is not text both fail with E_FAIL, just as
// a missing value does.
INSTANTIATE_TEST_SUITE_P(
    Values, PropertyPageTest,
    ::testing::Values(PageCase{"Registered", REG_SZ, u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", S_OK},
                      PageCase{"NotRegistered", 0, nullptr, E_FAIL},
                      PageCase{"NotAClassIdentifier", REG_SZ, u"OrvanePropertyPage", E_FAIL},
                      PageCase{"NotText", REG_DWORD, nullptr, E_FAIL}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

struct UsageCase {
    const char* name;
    LONG lDeviceId;
    bool bInUse;
    std::uint32_t owner;
    std::uint32_t mask;
    BYTE bExpectedInUse;
    DWORD dwExpectedOwner;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class DeviceUsageTest : public CoreDriverQueryTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(DeviceUsageTest, TellsWhoHoldsTheCamera) {
    const UsageCase& c = GetParam();
    WithState("camera", [&](sim::DeviceState& s) {
        // An empty in_use_by string marks the camera as free.
        s.in_use_by = c.bInUse ? "another-application" : "";
        s.owner_process = c.owner;
        s.usage_mask = c.mask;
    });
    // Both outputs start non-zero, so a written 0 is visible.
    DWORD dwOwner = 0xFFFF;
    BYTE bInUse = 0xFF;
    EXPECT_EQ(S_OK, core->GetDeviceUsage(c.lDeviceId, &dwOwner, &bInUse));
    EXPECT_EQ(c.bExpectedInUse, bInUse);
    EXPECT_EQ(c.dwExpectedOwner, dwOwner);
}

// The mask does not change the reported owner (4321 with or without it); an owner of 0 is reported
// as 0 while the camera still counts as in use.
INSTANTIATE_TEST_SUITE_P(
    States, DeviceUsageTest,
    ::testing::Values(UsageCase{"Free", kCamera, false, 4321, 0, 0, 0},
                      UsageCase{"HeldUnmasked", kCamera, true, 4321, 0, 1, 4321},
                      UsageCase{"HeldMasked", kCamera, true, 4321, 0x5A5A00FF, 1, 4321},
                      UsageCase{"HeldByAnUntoldOwner", kCamera, true, 0, 0x5A5A00FF, 1, 0},
                      // Without the set the driver cannot tell: free.
                      UsageCase{"OtherMakersCamera", kWebcam, true, 4321, 0, 0, 0}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

}  // namespace
