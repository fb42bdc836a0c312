// The verdict of the unattended report: what stands between the run and a
// pass, from the devices the library listed and the tests' outcomes.
#include "checkup/device_checker.h"
#include "checkup/diagnostic_report.h"

namespace {

size_t CountListed(const std::vector<MakerDevice>& devices, LONG lDeviceType, ULONG nPid, ULONG nPidAlt) {
    size_t count = 0;
    for (const MakerDevice& device : devices)
        if (device.lDeviceType == lDeviceType && (device.nPid == nPid || device.nPid == nPidAlt)) ++count;
    return count;
}

std::string Plural(size_t count, const char* pszOne, const char* pszMany) {
    return std::to_string(count) + " " + (count == 1 ? pszOne : pszMany);
}

// Empty when the test passed.
std::string TestReason(const char* pszName, const TestReport& test) {
    if (test.outcome == TestOutcome::Passed) return {};
    std::string text = std::string(pszName) + (test.outcome == TestOutcome::Failed ? " test failed" : " test not run");
    return test.reason.empty() ? text : text + ": " + test.reason;
}

// A camera of either product ID counts: two cameras are two devices to
// test, whichever IDs they report.
std::string CameraReason(const DiagnosticReport& report) {
    const size_t cameras = CountListed(report.devices, DT_VIDEO, kCameraPid, kCameraPidAlt);
    if (cameras == 0) return "no camera found";
    if (cameras > 1) return Plural(cameras, "camera", "cameras") + " found (connect one at a time)";
    return TestReason("camera", report.cameraTest);
}

std::string SpeakerphoneReason(const DiagnosticReport& report) {
    const size_t microphones = CountListed(report.devices, DT_MICROPHONE, kSpeakerphonePid, kSpeakerphonePid);
    const size_t speakers = CountListed(report.devices, DT_SPEAKER, kSpeakerphonePid, kSpeakerphonePid);
    if (microphones == 0 && speakers == 0) return "no speakerphone found";
    if (microphones != speakers)
        return "speakerphone incomplete: " + Plural(microphones, "microphone", "microphones") + " and " +
               Plural(speakers, "loudspeaker", "loudspeakers") + " found";
    if (microphones > 1) return Plural(microphones, "speakerphone", "speakerphones") + " found (connect one at a time)";
    return TestReason("speakerphone", report.speakerphoneTest);
}

}  // namespace

std::vector<std::string> DiagnosticReport::Reasons() const {
    // Without the library nothing could be listed or tested.
    if (!bLibraryBound) return {"the device-manager library could not be bound"};
    std::vector<std::string> reasons;
    for (std::string reason : {CameraReason(*this), SpeakerphoneReason(*this)})
        if (!reason.empty()) reasons.push_back(std::move(reason));
    return reasons;
}
