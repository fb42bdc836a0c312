// The result of an unattended run, printed as "key: value" lines for people
// and scripts, with the verdict that becomes the exit code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "checkup/maker_devices.h"

enum class TestOutcome { NotRun, Passed, Failed };

struct TestResult {
    TestOutcome outcome = TestOutcome::NotRun;
    std::string reason;  // why it failed
    std::vector<std::string> details;  // "key: value" lines printed after the test's own line
};

struct DiagnosticReport {
    std::vector<MakerDevice> devices;
    std::vector<wstring16> messages;  // message-box texts, in order
    bool bCameraButtonEnabled = false;
    bool bSpeakerphoneButtonEnabled = false;
    TestResult cameraTest;
    TestResult speakerphoneTest;

    // Everything that could be checked passed: both tests available, no
    // message, and no test that ran failed.
    bool Passed() const;
    int ExitCode() const { return Passed() ? 0 : 1; }
    void Print(std::ostream& out) const;
};
