/*
 * Writes the report line by line. It takes the verdict from Reasons() and escapes every text taken
 * from devices, messages and test details.
 */
#include "checkup/diagnostic_report.h"

#include <cstdio>

#include "platform/types/printable.h"

namespace {

std::string DeviceLine(const MakerDevice& device) {
    char szIds[48];
    // Masking to 16 bits keeps each ID at four hex digits. For example, vid 0x2F7A, pid 0x0B21 and
    // id 5 give "2f7a:0b21 id=5", well within 48 bytes.
    std::snprintf(szIds, sizeof szIds, "%04x:%04x id=%ld", static_cast<unsigned>(device.nVid & 0xFFFF),
                  static_cast<unsigned>(device.nPid & 0xFFFF), static_cast<long>(device.lDeviceId));
    return std::string("device: ") + DeviceTypeName(device.lDeviceType) + " " + szIds + " \"" +
           EscapeUnprintable(to_utf8(device.strFriendlyName)) + "\"";
}

const char* ButtonState(bool bEnabled) { return bEnabled ? "enabled" : "disabled"; }

// The reason goes to the report's "reason:" lines, so scripts can match
// the outcome word alone.
const char* OutcomeText(const TestReport& test) {
    switch (test.outcome) {
    case TestOutcome::Passed:
        return "passed";
    case TestOutcome::Failed:
        return "failed";
    case TestOutcome::NotRun:
        break;
    }
    return "not-run";
}

void PrintTest(std::ostream& out, const char* pszName, const TestReport& test) {
    // The outcome word comes first, so a test's detail lines always follow their "<name>-test:"
    // line.
    out << pszName << "-test: " << EscapeUnprintable(OutcomeText(test)) << '\n';
    for (const auto& [key, value] : test.details)
        out << EscapeUnprintable(key) << ": " << EscapeUnprintable(value) << '\n';
}

}  // namespace

bool DiagnosticReport::Print(std::ostream& out) const {
    for (const MakerDevice& device : devices) out << DeviceLine(device) << '\n';
    for (const wstring16& message : messages) out << "message: " << EscapeUnprintable(to_utf8(message)) << '\n';
    out << "camera-test-button: " << ButtonState(bCameraButtonEnabled) << '\n';
    out << "speakerphone-test-button: " << ButtonState(bSpeakerphoneButtonEnabled) << '\n';
    PrintTest(out, "camera", cameraTest);
    PrintTest(out, "speakerphone", speakerphoneTest);
    // Reasons() is computed once here. An empty list prints "pass", the same rule that Passed()
    // and ExitCode() use.
    const std::vector<std::string> reasons = Reasons();
    for (const std::string& reason : reasons) out << "reason: " << EscapeUnprintable(reason) << '\n';
    out << "result: " << (reasons.empty() ? "pass" : "fail") << '\n';
    // Flushing first means a failed write of buffered output also shows in fail() before the
    // result is returned.
    out.flush();
    return !out.fail();
}
