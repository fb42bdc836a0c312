// The result of an unattended run, printed as "key: value" lines for people
// and scripts, with the verdict that becomes the exit code.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "checkup/maker_devices.h"

enum class TestOutcome { NotRun, Passed, Failed };

// What one test contributes to the report. A test that runs unattended
// fills in its outcome, the reason when it did not pass, and lines of its
// own, printed under its outcome as "<key>: <value>" (keys are the test's,
// e.g. "camera-pictures" or "recording").
struct TestReport {
    TestOutcome outcome = TestOutcome::NotRun;
    std::string reason;  // why it failed or did not run
    std::vector<std::pair<std::string, std::string>> details;
};


struct DiagnosticReport {
    bool bLibraryBound = false;
    std::vector<MakerDevice> devices;
    std::vector<wstring16> messages;  // message-box texts, in order
    bool bCameraButtonEnabled = false;
    bool bSpeakerphoneButtonEnabled = false;
    TestReport cameraTest{TestOutcome::NotRun, "\"Test &Camera\" was not enabled", {}};
    TestReport speakerphoneTest{TestOutcome::NotRun, "\"Test &Speakerphone\" was not enabled", {}};

    // Why the run did not pass, one reason per area (library, camera,
    // speakerphone), in that order; empty when it passed. It passes only
    // when the library was bound, exactly one camera and one speakerphone
    // (its microphone and its loudspeaker) were listed, and both tests ran
    // and passed.
    std::vector<std::string> Reasons() const;
    bool Passed() const { return Reasons().empty(); }
    // 0 when it passed, 1 otherwise.
    int ExitCode() const { return Passed() ? 0 : 1; }

    // Devices, messages, buttons, each test with its lines, the reasons and
    // last "result: pass|fail". Text from the devices is shown escaped.
    // Returns false when the report could not be written whole.
    bool Print(std::ostream& out) const;
};
