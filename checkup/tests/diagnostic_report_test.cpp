// The unattended report: its lines, its verdict, and the list of the maker's
// devices it is built from.
#include "checkup/diagnostic_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "checkup/checkup_strings.h"
#include "checkup/tests/mock_device_manager.h"

using ::testing::NiceMock;

namespace {

// Renders the report into a string so whole printouts can be compared.
std::string Printed(const DiagnosticReport& report) {
    std::ostringstream out;
    report.Print(out);
    return out.str();
}

// The fields are class, id, vendor id, product id and name. The microphone and speaker share
// product id 0x0B22 as one speakerphone, and kCameraAlt differs from kCamera only in id and
// product id.
const MakerDevice kCamera{DT_VIDEO, 1, 0x2F7A, 0x0B21, u"MX7700 Camera"};
const MakerDevice kCameraAlt{DT_VIDEO, 5, 0x2F7A, 0x0B24, u"MX7700 Camera"};
const MakerDevice kMicrophone{DT_MICROPHONE, 2, 0x2F7A, 0x0B22, u"MX7700 Microphone"};
const MakerDevice kSpeaker{DT_SPEAKER, 3, 0x2F7A, 0x0B22, u"MX7700 Speaker"};
const MakerDevice kControls{DT_HID, 9, 0x2F7A, 0x0B23, u"MX7700 Controls"};

// Bound, one of each device, both tests passed.
DiagnosticReport AllGood() {
    DiagnosticReport report;
    report.bLibraryBound = true;
    report.devices = {kCamera, kMicrophone, kSpeaker, kControls};
    report.bCameraButtonEnabled = true;
    report.bSpeakerphoneButtonEnabled = true;
    // The empty reason and empty detail list leave only the outcome line in the printout.
    report.cameraTest = {TestOutcome::Passed, "", {}};
    report.speakerphoneTest = {TestOutcome::Passed, "", {}};
    return report;
}

// The expected text fixes the print order: devices, messages, both button states, each test
// followed by its own details, then reasons and the verdict. Ids print as four lowercase hex
// digits, the UTF-16 name is written as UTF-8 (U+00E4 becomes C3 A4), and the unset speakerphone
// button prints disabled. With no microphone or speaker listed, the only reason expected is "no
// speakerphone found", not the test's "no echo".
TEST(DiagnosticReportTest, PrintsDevicesMessagesButtonsTestsReasonsAndVerdict) {
    DiagnosticReport report;
    report.bLibraryBound = true;
    report.devices = {{DT_VIDEO, 3, 0x2F7A, 0x0B21, u"MX7700 Camera"}, {DT_HID, 12, 0x2F7A, 0x0B23, u"Bedienfeld \u00e4"}};
    report.messages = {kMsgMoreThanOneDevice};
    report.bCameraButtonEnabled = true;
    report.cameraTest = {TestOutcome::Passed, "", {{"camera-pan", "left and right"}, {"camera-zoom", "1x to 4x"}}};
    report.speakerphoneTest = {TestOutcome::Failed, "no echo", {}};
    EXPECT_EQ(Printed(report),
              "device: camera 2f7a:0b21 id=3 \"MX7700 Camera\"\n"
              "device: hid 2f7a:0b23 id=12 \"Bedienfeld \xC3\xA4\"\n"
              "message: The Diagnostic tool has detected more than 1 device. Please connect one device at a time.\n"
              "camera-test-button: enabled\n"
              "speakerphone-test-button: disabled\n"
              "camera-test: passed\n"
              "camera-pan: left and right\n"
              "camera-zoom: 1x to 4x\n"
              "speakerphone-test: failed\n"
              "reason: no speakerphone found\n"
              "result: fail\n");
}

// A device's name comes from its driver's registry key: it reaches the
// terminal escaped.
TEST(DiagnosticReportTest, DeviceNamesAreShownEscaped) {
    DiagnosticReport report = AllGood();
    // ESC and BEL must come out as \x1B and \x07 in uppercase hex, while the printable text
    // between them passes through unchanged.
    report.devices = {{DT_VIDEO, 1, 0x2F7A, 0x0B21, u"Cam\x1b]0;owned\x07"}};
    EXPECT_NE(Printed(report).find("device: camera 2f7a:0b21 id=1 \"Cam\\x1B]0;owned\\x07\"\n"), std::string::npos);
}

TEST(DiagnosticReportTest, ATestsDetailsFollowItsLine) {
    DiagnosticReport report = AllGood();
    // Detail values such as a path or a length are printed as given, and a failed test's reason
    // appears after every test line, prefixed with the test's name.
    report.speakerphoneTest = {TestOutcome::Passed, "", {{"recording", "/tmp/Vtq1.wav"}, {"recording-length", "15.125 s"}}};
    report.cameraTest = {TestOutcome::Failed, "no picture", {{"camera-pictures", "wrong (0 received)"}}};
    EXPECT_EQ(Printed(report),
              "device: camera 2f7a:0b21 id=1 \"MX7700 Camera\"\n"
              "device: microphone 2f7a:0b22 id=2 \"MX7700 Microphone\"\n"
              "device: speaker 2f7a:0b22 id=3 \"MX7700 Speaker\"\n"
              "device: hid 2f7a:0b23 id=9 \"MX7700 Controls\"\n"
              "camera-test-button: enabled\n"
              "speakerphone-test-button: enabled\n"
              "camera-test: failed\n"
              "camera-pictures: wrong (0 received)\n"
              "speakerphone-test: passed\n"
              "recording: /tmp/Vtq1.wav\n"
              "recording-length: 15.125 s\n"
              "reason: camera test failed: no picture\n"
              "result: fail\n");
}

// One verdict case: a report and the reasons it must yield, in order; no reasons means a pass.
struct VerdictCase {
    const char* name;
    DiagnosticReport report;
    std::vector<std::string> reasons;
};
void PrintTo(const VerdictCase& value, std::ostream* out) { *out << value.name; }

// Takes a captureless lambda, which converts to this function pointer, and applies it to a fresh
// copy of the all-good report.
DiagnosticReport With(void (*change)(DiagnosticReport&)) {
    DiagnosticReport report = AllGood();
    change(report);
    return report;
}

class DiagnosticVerdictTest : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(DiagnosticVerdictTest, PassesOnlyWhenBoundWithOneOfEachAndBothTestsPassed) {
    const DiagnosticReport& report = GetParam().report;
    const bool bPassed = GetParam().reasons.empty();
    EXPECT_EQ(report.Reasons(), GetParam().reasons);
    EXPECT_EQ(report.Passed(), bPassed);
    // The exit code is 0 for a pass and 1 for a fail.
    EXPECT_EQ(report.ExitCode(), bPassed ? 0 : 1);
    std::string tail;
    for (const std::string& reason : GetParam().reasons) tail += "reason: " + reason + "\n";
    tail += bPassed ? "result: pass\n" : "result: fail\n";
    const std::string printed = Printed(report);
    // The min keeps substr in range when the printout is shorter than the expected tail; the
    // comparison then fails instead of throwing.
    EXPECT_EQ(printed.substr(printed.size() - std::min(printed.size(), tail.size())), tail);
}

// The cases show that a camera of either product id counts, a message alone never fails, and
// reasons come in a fixed order, camera before speakerphone. Two cameras or two speakerphones ask
// for one at a time, and a microphone without a loudspeaker is reported with both counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticVerdictTest,
    ::testing::Values(
        VerdictCase{"EverythingPassed", AllGood(), {}},
        VerdictCase{"SecondCameraProductId",
                    With([](DiagnosticReport& r) { r.devices[0] = kCameraAlt; }), {}},
        VerdictCase{"AMessageAloneDoesNotFail", With([](DiagnosticReport& r) { r.messages.push_back(u"x"); }), {}},
        VerdictCase{"LibraryNotBound", With([](DiagnosticReport& r) { r.bLibraryBound = false; }),
                    {"the device-manager library could not be bound"}},
        VerdictCase{"TestsNotRun",
                    With([](DiagnosticReport& r) {
                        // A default-constructed test must read as not run, and without a reason
                        // nothing follows "camera test not run".
                        r.cameraTest = {};
                        r.speakerphoneTest = {TestOutcome::NotRun, "\"Test &Speakerphone\" was not enabled", {}};
                    }),
                    {"camera test not run", "speakerphone test not run: \"Test &Speakerphone\" was not enabled"}},
        VerdictCase{"CameraTestFailed",
                    With([](DiagnosticReport& r) { r.cameraTest = {TestOutcome::Failed, "no picture", {}}; }),
                    {"camera test failed: no picture"}},
        VerdictCase{"NoCamera", With([](DiagnosticReport& r) { r.devices.erase(r.devices.begin()); }),
                    {"no camera found"}},
        VerdictCase{"OneCameraOfEachProductId", With([](DiagnosticReport& r) { r.devices.push_back(kCameraAlt); }),
                    {"2 cameras found (connect one at a time)"}},
        VerdictCase{"NoSpeakerphone",
                    With([](DiagnosticReport& r) { r.devices = {kCamera, kControls}; }), {"no speakerphone found"}},
        VerdictCase{"MicrophoneWithoutLoudspeaker",
                    With([](DiagnosticReport& r) { r.devices = {kCamera, kMicrophone}; }),
                    {"speakerphone incomplete: 1 microphone and 0 loudspeakers found"}},
        VerdictCase{"TwoSpeakerphones",
                    With([](DiagnosticReport& r) {
                        // A second microphone and speaker pair makes two speakerphones.
                        r.devices.push_back(kMicrophone);
                        r.devices.push_back(kSpeaker);
                    }),
                    {"2 speakerphones found (connect one at a time)"}},
        VerdictCase{"NothingAtAll", With([](DiagnosticReport& r) { r.devices.clear(); }),
                    {"no camera found", "no speakerphone found"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The devices are served in mixed order, yet the list comes out grouped by class (camera,
// microphone, speaker, hid) and keeps served order within a class (2 before 5). The camera with
// the other vendor id is left out.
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
    // A failed identifier query for the only device leaves the list empty.
    EXPECT_CALL(manager, GetDeviceVidPidRev(2, testing::_, testing::_, testing::_)).WillOnce(testing::Return(E_FAIL));
    EXPECT_TRUE(ListMakerDevices(manager).empty());
}

}  // namespace
