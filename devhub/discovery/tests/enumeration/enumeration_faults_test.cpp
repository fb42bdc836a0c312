// Enumeration when the platform misbehaves: one bad device is left out and
// the walk goes on; a failed full enumeration keeps the last good lists;
// oversized or mistyped strings never spill past a record's fields.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "devhub/discovery/dev_explorer.h"
#include "devhub/discovery/tests/support/explorer_views.h"
#include "devhub/discovery/tests/support/log_capture.h"
#include "devhub/discovery/tests/support/platform_faults.h"
#include "devhub/discovery/tests/support/sim_world.h"
#include "platform/registry/registry.h"

using namespace testing_support;

namespace {

// Fragments matched as substrings of device paths; the camera's video interface is expected in
// every skip case.
constexpr const char* kCameraVideo = "vid_2f7a&pid_0b21&mi_00";
constexpr const char* kWebcam = "vid_1e4e";
constexpr const char* kKeyboard = "vid_1a2c";
constexpr const char* kOnboard = "hdaudio#";
constexpr const char* kPhoneHid = "vid_2f7a&pid_0b22&mi_03";

// Widens each char on its own, so only ASCII fragments compare correctly.
bool Contains(const std::u16string& path, const char* part) {
    return path.find(std::u16string(part, part + std::char_traits<char>::length(part))) != std::u16string::npos;
}

class EnumerationFaultTest : public ::testing::Test {
protected:
    // Every test starts from the same default world.
    void SetUp() override { LoadWorld(kDefaultWorld); }
    void TearDown() override {
        // Faults are reset after the explorer stops, so no injected fault carries into the next
        // test.
        explorer.Uninitialize();
        ResetPlatformFaults();
    }

    LogCapture log;
    CDevExplorer explorer;
};

// Each case injects one fault that hits one interface and states what must survive it.
struct SkipCase {
    const char* name;
    std::function<void()> inject;
    const char* missingPath;  // the interface left out
    LONG lMissingType;        // its type, 0 for any
    const char* stillThere;   // an interface found after it (later member or walk)
    const char* message;      // what the log says about it
};

class OneBadDeviceTest : public EnumerationFaultTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(OneBadDeviceTest, IsLeftOutAndTheOthersAreEnumerated) {
    const SkipCase& c = GetParam();
    // Injected before Initialize, so the fault acts during the first enumeration.
    c.inject();
    ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
    // A type of 0 matches a record of any type.
    EXPECT_EQ(FindDevice(explorer, c.missingPath, c.lMissingType), 0);
    EXPECT_NE(FindDevice(explorer, kCameraVideo), 0);
    EXPECT_NE(FindDevice(explorer, c.stillThere), 0);
    // On failure the captured log is printed for diagnosis.
    EXPECT_TRUE(log.Contains(c.message)) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OneBadDeviceTest,
    ::testing::Values(
        SkipCase{"NoDetail", [] { Faults().failDetail = [](const std::u16string& p) { return Contains(p, kWebcam); }; },
                 kWebcam, 0, kKeyboard, "Refresh: Failed to get interface detail! Skipping..."},
        SkipCase{"PathTooLong",
                 [] {
                     // Pads only the webcam's path by 300 characters, past the 259 a record can
                     // hold, which triggers the PathTooLong skip.
                     Faults().padPath = [](const std::u16string& p) -> size_t { return Contains(p, kWebcam) ? 300 : 0; };
                 },
                 kWebcam, 0, kKeyboard, "Refresh: Device path too long! Skipping..."},
        SkipCase{"ManufacturerQueryFails",
                 [] { Faults().failProperty = [](DEVINST, DWORD dwProperty) { return dwProperty == SPDRP_MFG; }; },
                 kWebcam, 0, kPhoneHid, "SetupDevice: Failed to Get IsOrvane! Exiting..."},
        SkipCase{"NameQueryFails",
                 [] {
                     // Only the onboard audio-render record is dropped; another onboard record of
                     // a different type must still be found, as stillThere shows.
                     Faults().failProperty = [](DEVINST, DWORD dwProperty) { return dwProperty == SPDRP_DEVICEDESC; };
                 },
                 kOnboard, RKDM_DEV_TYPE_AUDIO_RENDER, kOnboard, "Refresh: Failed to Setup capture Device! Exiting..."},
        SkipCase{"CaptureMemberUnreadable",
                 [] {
                     // Fails only member 2 of the capture class; the case expects the webcam there
                     // and later members still walked.
                     Faults().failEnumInterface = [](const GUID& c, DWORD index) {
                         return c == KSCATEGORY_CAPTURE && index == 2;
                     };
                 },
                 kWebcam, 0, kKeyboard, "Refresh: Failed to get an interface! Skipping..."}),
    [](const ::testing::TestParamInfo<SkipCase>& info) { return std::string(info.param.name); });

TEST_F(EnumerationFaultTest, UnreadablePnPIdKeepsTheRecordWithAnEmptyId) {
    Faults().overrideProperty = [](DEVINST, DWORD dwProperty) -> std::optional<PropertyOverride> {
        if (dwProperty != SPDRP_HARDWAREID) return std::nullopt;
        // The length 13 keeps the embedded terminator: 12 characters plus the zero, given as
        // REG_SZ instead of a multi-string.
        return PropertyOverride{REG_SZ, std::u16string(u"USB\\VID_1E4E\0", 13)};  // not a multi-string
    };
    ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
    const LONG lId = FindDevice(explorer, kWebcam);
    ASSERT_NE(lId, 0);
    EXPECT_EQ(Utf8(Info(explorer, lId).szPnPId), "");
    EXPECT_TRUE(log.Contains("SetupDevice: Failed to Get PNP ID! Exiting..."));
}

TEST_F(EnumerationFaultTest, OverlongHardwareIdAndNameAreCutWithinTheirFields) {
    // The ID is 22 + 600 characters, far beyond the 259 a field holds.
    const std::u16string longId = u"USB\\VID_1A2C&PID_0E24" + std::u16string(600, u'9');
    const std::u16string longName(500, u'K');
    Faults().overrideProperty = [&](DEVINST, DWORD dwProperty) -> std::optional<PropertyOverride> {
        // A multi-string with a long first ID, a second ID "X" and the closing double terminator;
        // only the first ID is expected in the record.
        if (dwProperty == SPDRP_HARDWAREID) return PropertyOverride{REG_MULTI_SZ, longId + u'\0' + u"X" + u'\0' + u'\0'};
        if (dwProperty == SPDRP_DEVICEDESC) return PropertyOverride{REG_SZ, longName + u'\0'};
        return std::nullopt;
    };
    ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
    const RKDeviceInfoRecord info = Info(explorer, FindDevice(explorer, kKeyboard));
    // Cut to kDeviceStringChars − 1 = 259 characters, leaving room for the terminator.
    EXPECT_EQ(Utf8(info.szPnPId), Utf8(longId.substr(0, kDeviceStringChars - 1).c_str()));
    EXPECT_EQ(Utf8(info.szFriendlyName), std::string(kDeviceStringChars - 1, 'K'));
    // The path field still holds the keyboard, so the cut strings did not spill into it.
    EXPECT_NE(Utf8(info.szDevicePath).find(kKeyboard), std::string::npos);
}

TEST_F(EnumerationFaultTest, UnterminatedDescriptionIsTerminatedWhenRead) {
    Faults().overrideProperty = [](DEVINST, DWORD dwProperty) -> std::optional<PropertyOverride> {
        if (dwProperty != SPDRP_DEVICEDESC) return std::nullopt;
        // Built from a literal, the data is the 4 characters without any zero.
        return PropertyOverride{REG_SZ, u"Keys"};  // no terminator in the data
    };
    ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
    EXPECT_EQ(Utf8(Info(explorer, FindDevice(explorer, kKeyboard)).szFriendlyName), "Keys");
}

struct FailedRefreshCase {
    const char* name;
    std::function<void()> inject;
};

class FailedRefreshTest : public EnumerationFaultTest, public ::testing::WithParamInterface<FailedRefreshCase> {};

TEST_P(FailedRefreshTest, KeepsTheLastGoodLists) {
    ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
    const std::vector<LONG> before = ListIds(explorer);
    const std::string cameraPath = Utf8(Info(explorer, FindDevice(explorer, kCameraVideo)).szDevicePath);
    // Faults come only after a good first enumeration, so Refresh(-1) must fail and leave both the
    // ID list and the records unchanged.
    GetParam().inject();
    EXPECT_EQ(explorer.Refresh(-1), E_FAIL);
    EXPECT_EQ(ListIds(explorer), before);
    EXPECT_EQ(Utf8(Info(explorer, FindDevice(explorer, kCameraVideo)).szDevicePath), cameraPath);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedRefreshTest,
    ::testing::Values(
        FailedRefreshCase{"AudioCategory",
                          [] { Faults().failClassDevs = [](const GUID& c) { return c == KSCATEGORY_AUDIO; }; }},
        FailedRefreshCase{"VideoCategoryWalk",
                          [] {
                              // The device-info walk of the video category fails at its second
                              // member.
                              Faults().failEnumDeviceInfo = [](const GUID& c, DWORD index) {
                                  return c == KSCATEGORY_VIDEO && index == 1;
                              };
                          }},
        FailedRefreshCase{"HidClass",
                          [] { Faults().failClassDevs = [](const GUID& c) { return c == GUID_DEVINTERFACE_HID; }; }},
        FailedRefreshCase{"RenderWalkNeverEnds",
                          [] {
                              // Every render member fails, and the platform never answers no more
                              // items.
                              Faults().failEnumInterface = [](const GUID& c, DWORD) { return c == KSCATEGORY_RENDER; };
                          }}),
    [](const ::testing::TestParamInfo<FailedRefreshCase>& info) { return std::string(info.param.name); });

// After start, a failed category query fails the refresh and is logged by category name.
TEST_F(EnumerationFaultTest, FailedCategoryQueryIsLogged) {
    ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
    Faults().failClassDevs = [](const GUID& c) { return c == KSCATEGORY_VIDEO; };
    EXPECT_EQ(explorer.Refresh(-1), E_FAIL);
    EXPECT_TRUE(log.Contains("Refresh: Failed to get Video Devices! Exiting..."));
}

struct UnreadableClassCase {
    const char* name;
    GUID interfaceClass;
    const char* missingPath;  // an interface of that class
    LONG lMissingType;
    const char* stillThere;   // an interface of another class
};

// Lets gtest print the case by name instead of dumping the GUID bytes.
void PrintTo(const UnreadableClassCase& c, std::ostream* os) { *os << c.name; }

class UnreadableClassAtStartTest : public EnumerationFaultTest,
                                   public ::testing::WithParamInterface<UnreadableClassCase> {};

// At start there are no lists to keep: a class whose devices cannot be
// listed is left out and the others are listed.
TEST_P(UnreadableClassAtStartTest, IsLeftOutAndTheOtherClassesAreListed) {
    const UnreadableClassCase& c = GetParam();
    // Captures c by reference; the parameter outlives the test body, and TearDown resets the
    // fault.
    Faults().failClassDevs = [&](const GUID& interfaceClass) { return interfaceClass == c.interfaceClass; };
    // Unlike a failed refresh, the first enumeration succeeds with the failing class left out.
    ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
    EXPECT_EQ(FindDevice(explorer, c.missingPath, c.lMissingType), 0);
    EXPECT_NE(FindDevice(explorer, c.stillThere), 0);
    EXPECT_TRUE(log.Contains("Refresh: Failed to open an interface class! Skipping...")) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Classes, UnreadableClassAtStartTest,
    ::testing::Values(UnreadableClassCase{"Capture", KSCATEGORY_CAPTURE, kCameraVideo, 0, kKeyboard},
                      UnreadableClassCase{"Render", KSCATEGORY_RENDER, kOnboard, RKDM_DEV_TYPE_AUDIO_RENDER, kCameraVideo},
                      UnreadableClassCase{"Hid", GUID_DEVINTERFACE_HID, kKeyboard, 0, kCameraVideo}),
    [](const ::testing::TestParamInfo<UnreadableClassCase>& info) { return std::string(info.param.name); });

}  // namespace
