#include "checkup/diagnostic_report.h"

#include <cstdio>

namespace {

std::string DeviceLine(const MakerDevice& device) {
    char szIds[48];
    std::snprintf(szIds, sizeof szIds, "%04x:%04x id=%ld", static_cast<unsigned>(device.nVid & 0xFFFF),
                  static_cast<unsigned>(device.nPid & 0xFFFF), static_cast<long>(device.lDeviceId));
    return std::string("device: ") + DeviceTypeName(device.lDeviceType) + " " + szIds + " \"" +
           to_utf8(device.strFriendlyName) + "\"";
}

const char* ButtonState(bool bEnabled) { return bEnabled ? "enabled" : "disabled"; }

std::string TestLine(const TestResult& result) {
    switch (result.outcome) {
    case TestOutcome::Passed:
        return "passed";
    case TestOutcome::Failed:
        return result.reason.empty() ? "failed" : "failed (" + result.reason + ")";
    case TestOutcome::NotRun:
        break;
    }
    return "not-run";
}

}  // namespace

bool DiagnosticReport::Passed() const {
    return bCameraButtonEnabled && bSpeakerphoneButtonEnabled && messages.empty() &&
           cameraTest.outcome != TestOutcome::Failed && speakerphoneTest.outcome != TestOutcome::Failed;
}

void DiagnosticReport::Print(std::ostream& out) const {
    for (const MakerDevice& device : devices) out << DeviceLine(device) << '\n';
    for (const wstring16& message : messages) out << "message: " << to_utf8(message) << '\n';
    out << "camera-test-button: " << ButtonState(bCameraButtonEnabled) << '\n';
    out << "speakerphone-test-button: " << ButtonState(bSpeakerphoneButtonEnabled) << '\n';
    out << "camera-test: " << TestLine(cameraTest) << '\n';
    for (const std::string& line : cameraTest.details) out << line << '\n';
    out << "speakerphone-test: " << TestLine(speakerphoneTest) << '\n';
    for (const std::string& line : speakerphoneTest.details) out << line << '\n';
    out << "result: " << (Passed() ? "pass" : "fail") << '\n';
    out.flush();
}
