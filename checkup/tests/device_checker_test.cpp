// The camera and speakerphone checks against a mock device-manager object.
#include "checkup/device_checker.h"

#include <gtest/gtest.h>

#include "checkup/tests/mock_device_manager.h"

using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

namespace {

// The three fields are the button change, a warning flag and a not-listed flag; the middle flag is
// set only in the two warn constants and the last only in kMissing.
constexpr CheckResult kEnable{ButtonChange::Enable, false, false};
constexpr CheckResult kDisable{ButtonChange::Disable, false, false};
// Disabled because a device the test needs is not listed at all.
constexpr CheckResult kMissing{ButtonChange::Disable, false, true};
constexpr CheckResult kKeepAndWarn{ButtonChange::Keep, true, false};
constexpr CheckResult kDisableAndWarn{ButtonChange::Disable, true, false};

// One parameterised case: the devices the mock serves, the result the check must return and the id
// it must leave behind.
struct CheckCase {
    const char* name;
    std::vector<TestDevice> devices;
    CheckResult expected;
    LONG lExpectedId;  // camera, or microphone for the speakerphone
    // Zero stands for no device under test; cases that set it check whether the earlier choice
    // survives the check.
    LONG lIdBefore = 0;  // the device under test before the check
};
// gtest prints a parameter through PrintTo in failure messages and test listings, so only the case
// name shows instead of a byte dump.
void PrintTo(const CheckCase& value, std::ostream* out) { *out << value.name; }

class CameraCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CameraCheckTest, DecidesTheButtonAndWhichCameraIsUnderTest) {
    NiceMock<MockDeviceManager> manager;
    manager.ServeDevices(GetParam().devices);
    // The id is passed in and read back, so the check both reads the device under test and writes
    // the one it picked.
    LONG lCameraId = GetParam().lIdBefore;
    EXPECT_EQ(CDeviceChecker(manager).CheckCamera(kCameraPid, kCameraPidAlt, lCameraId), GetParam().expected);
    EXPECT_EQ(lCameraId, GetParam().lExpectedId);
}

// Traced from the cases: a camera of the first product id wins even when listed after one of the
// second (5, not 3). With two alike and none under test, the later id, 2, is kept with a warning.
// An id under test that is still listed stays (1), and one that is gone gives way (1 becomes 2). A
// foreign vendor id, or the speakerphone product id served as video, counts as missing and the id
// stays 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraCheckTest,
    ::testing::Values(CheckCase{"None", {}, kMissing, 0}, CheckCase{"FirstProduct", {Camera(4)}, kEnable, 4},
                      CheckCase{"SecondProduct", {Camera(6, kCameraPidAlt)}, kEnable, 6},
                      CheckCase{"OneOfEachProductFirstWins", {Camera(3, kCameraPidAlt), Camera(5)}, kEnable, 5},
                      CheckCase{"TwoOfTheFirst", {Camera(1), Camera(2)}, kKeepAndWarn, 2},
                      CheckCase{"TwoOfTheSecond", {Camera(1, kCameraPidAlt), Camera(2, kCameraPidAlt)}, kKeepAndWarn, 2},
                      // A second camera of the model does not take over the one under test.
                      CheckCase{"SecondCameraBesideTheOneUnderTest", {Camera(1), Camera(2)}, kKeepAndWarn, 1, 1},
                      CheckCase{"OneUnderTestGoneTheOtherTakesOver", {Camera(2)}, kEnable, 2, 1},
                      CheckCase{"OtherVendorSameProduct", {Camera(7, kCameraPid, kOtherVendorId)}, kMissing, 0},
                      CheckCase{"SpeakerphoneProductAsVideo", {Camera(8, kSpeakerphonePid)}, kMissing, 0},
                      CheckCase{"MakerCameraBesideOtherVendor",
                                {Camera(7, kCameraPid, kOtherVendorId), Camera(9)}, kEnable, 9}),
    [](const auto& info) { return std::string(info.param.name); });

class SpeakerphoneCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SpeakerphoneCheckTest, NeedsMicrophoneAndSpeakerEquallyOften) {
    NiceMock<MockDeviceManager> manager;
    manager.ServeDevices(GetParam().devices);
    // The speaker id goes in as zero and is never compared; only the microphone id is checked.
    LONG lMicrophoneId = GetParam().lIdBefore, lSpeakerId = 0;
    EXPECT_EQ(CDeviceChecker(manager).CheckSpeakerphone(kSpeakerphonePid, lMicrophoneId, lSpeakerId),
              GetParam().expected);
    EXPECT_EQ(lMicrophoneId, GetParam().lExpectedId);
}

// A microphone alone is reported missing yet still writes its id 2, while a speaker alone leaves
// 0. Equal counts above one disable and warn, and unequal counts disable without a warning. In
// both, the later microphone, 4, is taken unless 2 was already under test.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeakerphoneCheckTest,
    ::testing::Values(CheckCase{"None", {}, kMissing, 0},
                      CheckCase{"MicrophoneAndSpeaker", {Microphone(2), Speaker(3)}, kEnable, 2},
                      CheckCase{"MicrophoneWithoutSpeaker", {Microphone(2)}, kMissing, 2},
                      CheckCase{"SpeakerWithoutMicrophone", {Speaker(3)}, kMissing, 0},
                      CheckCase{"TwoOfEach", {Microphone(2), Speaker(3), Microphone(4), Speaker(5)}, kDisableAndWarn,
                                4},
                      CheckCase{"SecondSpeakerphoneBesideTheOneUnderTest",
                                {Microphone(2), Speaker(3), Microphone(4), Speaker(5)}, kDisableAndWarn, 2, 2},
                      CheckCase{"CountsDiffer", {Microphone(2), Speaker(3), Microphone(4)}, kDisable, 4},
                      CheckCase{"OtherVendor", {Microphone(2, kOtherVendorId), Speaker(3, kOtherVendorId)}, kMissing,
                                0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceCheckerTest, CameraOfTheFirstProductMeansTheSecondIsNeverCounted) {
    NiceMock<MockDeviceManager> manager;
    manager.ServeDevices({Camera(1), Camera(2, kCameraPidAlt), Camera(3, kCameraPidAlt)});
    // Exactly one count query for video shows the second product id is not looked at once the
    // first one matched.
    EXPECT_CALL(manager, GetDeviceCount(DT_VIDEO, _)).Times(1);
    LONG lCameraId = 0;
    EXPECT_EQ(CDeviceChecker(manager).CheckCamera(kCameraPid, kCameraPidAlt, lCameraId), kEnable);
    EXPECT_EQ(lCameraId, 1);
}

TEST(DeviceCheckerTest, CountKeepsTheOldDeviceIdWhenNothingMatches) {
    NiceMock<MockDeviceManager> manager;
    manager.ServeDevices({Camera(1, kCameraPidAlt)});
    // 42 is a value no served device carries, so an untouched output can be seen.
    LONG lDeviceId = 42;
    EXPECT_EQ(CDeviceChecker(manager).CountDevices(DT_VIDEO, kCameraPid, lDeviceId), 0);
    EXPECT_EQ(lDeviceId, 42);
}

// Failed queries leave the zero outputs, which match nothing; the count goes
// on with the next index instead of stopping.
TEST(DeviceCheckerTest, FailedQueriesCountAsNoMatch) {
    NiceMock<MockDeviceManager> manager;
    manager.ServeDevices({Camera(1), Camera(2)});
    // Only device 1 fails its identifier query; device 2 still matches, giving a count of 1 and id
    // 2.
    ON_CALL(manager, GetDeviceVidPidRev(1, _, _, _)).WillByDefault(Return(E_FAIL));
    LONG lDeviceId = 0;
    EXPECT_EQ(CDeviceChecker(manager).CountDevices(DT_VIDEO, kCameraPid, lDeviceId), 1);
    EXPECT_EQ(lDeviceId, 2);
}

TEST(DeviceCheckerTest, FailedCountQueryCountsNothing) {
    NiceMock<MockDeviceManager> manager;
    // No devices are served here; the failing count alone must stop the enumeration, as the
    // Times(0) on index queries checks.
    EXPECT_CALL(manager, GetDeviceCount(DT_VIDEO, _)).WillRepeatedly(Return(E_FAIL));
    EXPECT_CALL(manager, GetDeviceByIndex(_, _, _)).Times(0);
    LONG lCameraId = 0;
    EXPECT_EQ(CDeviceChecker(manager).CheckCamera(kCameraPid, kCameraPidAlt, lCameraId), kMissing);
}

TEST(DeviceCheckerTest, FailedIndexQueryAsksForDeviceZeroAndCountsNothing) {
    NiceMock<MockDeviceManager> manager;
    manager.ServeDevices({Camera(1)});
    EXPECT_CALL(manager, GetDeviceByIndex(DT_VIDEO, 0, _)).WillRepeatedly(Return(E_FAIL));
    // The failed index query leaves the zero id. With one video device, that id is looked up once
    // for each of the two product ids, and both counts find nothing, hence two calls with id 0.
    EXPECT_CALL(manager, GetDeviceVidPidRev(0, _, _, _)).Times(2).WillRepeatedly(Return(E_FAIL));
    LONG lCameraId = 0;
    EXPECT_EQ(CDeviceChecker(manager).CheckCamera(kCameraPid, kCameraPidAlt, lCameraId), kMissing);
}

}  // namespace
