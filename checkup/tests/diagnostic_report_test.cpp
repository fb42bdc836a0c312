// The unattended report: its lines, its verdict, and the list of the maker's
// devices it is built from.
#include "checkup/diagnostic_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "checkup/checkup_strings.h"
#include "checkup/tests/mock_device_manager.h"

using ::testing::NiceMock;

namespace {

std::string Printed(const DiagnosticReport& report) {
    std::ostringstream out;
    report.Print(out);
    return out.str();
}

DiagnosticReport AllGood() {
    DiagnosticReport report;
    report.bCameraButtonEnabled = true;
    report.bSpeakerphoneButtonEnabled = true;
    return report;
}

TEST(DiagnosticReportTest, PrintsDevicesMessagesButtonsTestsAndVerdict) {
    DiagnosticReport report;
    report.devices = {{DT_VIDEO, 3, 0x2F7A, 0x0B21, u"MX7700 Camera"}, {DT_HID, 12, 0x2F7A, 0x0B23, u"Bedienfeld \u00e4"}};
    report.messages = {kMsgMoreThanOneDevice};
    report.bCameraButtonEnabled = true;
    report.speakerphoneTest = {TestOutcome::Failed, "no echo"};
    EXPECT_EQ(Printed(report),
              "device: camera 2f7a:0b21 id=3 \"MX7700 Camera\"\n"
              "device: hid 2f7a:0b23 id=12 \"Bedienfeld \xC3\xA4\"\n"
              "message: The Diagnostic tool has detected more than 1 device. Please connect one device at a time.\n"
              "camera-test-button: enabled\n"
              "speakerphone-test-button: disabled\n"
              "camera-test: not-run\n"
              "speakerphone-test: failed (no echo)\n"
              "result: fail\n");
}

TEST(DiagnosticReportTest, ATestsDetailsFollowItsLine) {
    DiagnosticReport report = AllGood();
    report.speakerphoneTest = {TestOutcome::Passed, "", {"recording: /tmp/Vtq1.wav", "recording-length: 15.125 s"}};
    report.cameraTest = {TestOutcome::Failed, "", {"message: no picture"}};
    EXPECT_EQ(Printed(report),
              "camera-test-button: enabled\n"
              "speakerphone-test-button: enabled\n"
              "camera-test: failed\n"
              "message: no picture\n"
              "speakerphone-test: passed\n"
              "recording: /tmp/Vtq1.wav\n"
              "recording-length: 15.125 s\n"
              "result: fail\n");
}

struct VerdictCase {
    const char* name;
    DiagnosticReport report;
    bool bPassed;
};
void PrintTo(const VerdictCase& value, std::ostream* out) { *out << value.name; }

DiagnosticReport With(void (*change)(DiagnosticReport&)) {
    DiagnosticReport report = AllGood();
    change(report);
    return report;
}

class DiagnosticVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(DiagnosticVerdictTest, PassesOnlyWhenEverythingCheckablePassed) {
    EXPECT_EQ(GetParam().report.Passed(), GetParam().bPassed);
    EXPECT_EQ(GetParam().report.ExitCode(), GetParam().bPassed ? 0 : 1);
    EXPECT_NE(Printed(GetParam().report).find(GetParam().bPassed ? "result: pass\n" : "result: fail\n"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticVerdictTest,
    ::testing::Values(
        VerdictCase{"BothButtonsTestsNotRun", AllGood(), true},
        VerdictCase{"TestsPassed", With([](DiagnosticReport& r) { r.cameraTest.outcome = TestOutcome::Passed; }), true},
        VerdictCase{"CameraButtonOff", With([](DiagnosticReport& r) { r.bCameraButtonEnabled = false; }), false},
        VerdictCase{"SpeakerphoneButtonOff", With([](DiagnosticReport& r) { r.bSpeakerphoneButtonEnabled = false; }),
                    false},
        VerdictCase{"AMessage", With([](DiagnosticReport& r) { r.messages.push_back(u"x"); }), false},
        VerdictCase{"ATestFailed", With([](DiagnosticReport& r) { r.cameraTest.outcome = TestOutcome::Failed; }),
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakerDevicesTest, ListsTheMakersDevicesByClassWithNames) {
    NiceMock<MockDeviceManager> manager;
    manager.ServeDevices({Hid(9), Speaker(4), Camera(7, kCameraPid, kOtherVendorId), Microphone(3), Camera(2),
                          Camera(5, kCameraPidAlt)});
    const std::vector<MakerDevice> devices = ListMakerDevices(manager);
    std::vector<std::string> lines;
    for (const MakerDevice& device : devices)
        lines.push_back(std::string(DeviceTypeName(device.lDeviceType)) + " " + std::to_string(device.lDeviceId) +
                        " " + to_utf8(device.strFriendlyName));
    EXPECT_EQ(lines, (std::vector<std::string>{"camera 2 MX7700 Camera", "camera 5 MX7700 Camera",
                                               "microphone 3 MX7700 Microphone", "speaker 4 MX7700 Speaker",
                                               "hid 9 MX7700 Controls"}));
}

TEST(MakerDevicesTest, DeviceWhoseIdentifiersCannotBeReadIsLeftOut) {
    NiceMock<MockDeviceManager> manager;
    manager.ServeDevices({Camera(2)});
    EXPECT_CALL(manager, GetDeviceVidPidRev(2, testing::_, testing::_, testing::_)).WillOnce(testing::Return(E_FAIL));
    EXPECT_TRUE(ListMakerDevices(manager).empty());
}

}  // namespace
