// The program as its command line runs it: help and usage errors, the
// unattended report, and the headless session.
#include "checkup/checkup_runner.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <sstream>

#include "checkup/checkup_strings.h"
#include "checkup/orv_diagnostic_app.h"
#include "checkup/tests/fake_devhub_loader.h"
#include "checkup/tests/test_devices.h"
#include "platform/loader/loader.h"
#include "sim/sim.h"
#include "sim/machine/machine.h"
#include "testing/scratch_folder.h"
#include "testing/watchdog.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The report's lines that differ from run to run (where the recording
// went, how loud the beep came out) are masked.
std::string MaskVaryingLines(const std::string& report) {
    // Getline splits on '\n' and each kept line gets its '\n' back, so a report that lacks a final
    // newline gains one. Only the start of a line is tested, so a line such as "beep: 0.42 0.40"
    // becomes "beep: <levels>", and every other line passes through unchanged.
    std::istringstream in(report);
    std::string masked;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("recording: ")) line = "recording: <path>";
        if (line.starts_with("beep: ")) line = "beep: <levels>";
        masked += line + "\n";
    }
    return masked;
}

// Each test gets a fresh app, fresh output streams and a scratch folder. The simulated machine and
// the fake library outlive the test, so SetUp and TearDown set them up and put them back.
class CheckupRunnerTest : public ::testing::Test {
protected:
    // The scripted library is in a folder of its own; the real video
    // component stays reachable beside the test. The speakerphone test runs
    // on the simulated machine's sound, faster than real time, and records
    // into a folder of the test's own.
    void SetUp() override {
        // The pointer is kept so tests can add devices with AddSilently. TearDown resets it so
        // that devices added in one test are gone in the next.
        fake = &LoadFakeDevhub();
        SetDllDirectoryW(to_wide(LENSVIEW_DIR).c_str());
        // The speed is raised for every test and set back to 1 in TearDown, because the machine is
        // shared by the whole process.
        sim::machine().audio().SetSpeed(20);
        // This line reads folder's path, so folder must be declared before tempDir, as it is among
        // the fields.
        tempDir.Set(folder.path());
    }
    void TearDown() override {
        fake->Reset();
        sim::machine().audio().SetSpeed(1);
    }

    // Every call in a test appends to the same out and err, so a test that runs twice sees both
    // outputs.
    int Run(std::vector<std::string> args, const std::string& input = "") { return RunTo(out, std::move(args), input); }

    // The program name is put in front, so Run({"--help"}) gives argc 2 and argv {"checkup",
    // "--help", nullptr}. The trailing null follows main's convention and is not counted in argc.
    // The argv pointers point into args, which lives until RunCheckup returns.
    int RunTo(std::ostream& output, std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), "checkup");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::istringstream in(input);
        // The caller's text is standard input, output is standard output, and the fixture's err is
        // always standard error.
        return RunCheckup(app, static_cast<int>(args.size()), argv.data(), {in, output, err});
    }

    // This field is declared before tempDir because SetUp hands its path to tempDir.
    ScratchFolder folder;
    ScopedTempDir tempDir;
    COrvDiagnosticApp app;
    // A new one is built for each test with a 60 second span and the label "checkup run".
    Watchdog watchdog{std::chrono::seconds(60), "checkup run"};
    // This stays null until SetUp and is shared with the helpers that add devices.
    FakeDevhub* fake = nullptr;
    std::ostringstream out;
    std::ostringstream err;
};

// Help succeeds with exit code 0, goes wholly to standard output and leaves standard error empty.
TEST_F(CheckupRunnerTest, HelpDocumentsModesOptionsAndHeadlessCommands) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_THAT(out.str(), HasSubstr("Usage: checkup"));
    EXPECT_THAT(out.str(), HasSubstr("--auto"));
    EXPECT_THAT(out.str(), HasSubstr("sim <command>"));
    EXPECT_THAT(out.str(), HasSubstr("press"));
    EXPECT_TRUE(err.str().empty());
}

// The name is used for both PrintTo and the generated test name. The error text only has to occur
// somewhere in standard error.
struct UsageErrorCase {
    const char* name;
    std::vector<std::string> args;
    const char* errorText;
};
// With this, gtest prints the case's name in failure messages instead of the raw bytes of the
// struct.
void PrintTo(const UsageErrorCase& value, std::ostream* out) { *out << value.name; }

class UsageErrorTest : public CheckupRunnerTest, public ::testing::WithParamInterface<UsageErrorCase> {};

// Any usage error gives exit code 2 and writes nothing to standard output.
TEST_P(UsageErrorTest, ExitsWithTwoAndSaysWhyOnStandardError) {
    EXPECT_EQ(Run(GetParam().args), 2);
    EXPECT_THAT(err.str(), HasSubstr(GetParam().errorText));
    EXPECT_TRUE(out.str().empty());
}

// Whatever the option, the expected texts start with "checkup: " and end with a newline. In the
// last case, the control characters inside the option are expected to appear in the message as \x
// hex escapes and not as raw bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    ::testing::Values(UsageErrorCase{"UnknownOption", {"--bogus"}, "unknown option '--bogus'"},
                      UsageErrorCase{"UnknownOptionAfterAuto", {"--auto", "-x"}, "unknown option '-x'"},
                      UsageErrorCase{"AutoAndHeadless", {"--auto", "--headless"}, "cannot be combined"},
                      UsageErrorCase{"ScenarioWithoutName", {"--auto", "--scenario"}, "--scenario needs"},
                      UsageErrorCase{"ScenarioThatDoesNotExist",
                                     {"--auto", "--scenario", "/nonexistent/none.scenario"},
                                     "checkup: /nonexistent/none.scenario: cannot be read: No such file or directory\n"},
                      UsageErrorCase{"ScenarioThatIsAFolder",
                                     {"--headless", "--scenario", "/tmp/"},
                                     "checkup: /tmp/: not a regular file (a folder)\n"},
                      UsageErrorCase{"EscapeSequenceInAnOption", {"--\x1b]0;owned\x07"},
                                     "checkup: unknown option '--\\x1B]0;owned\\x07'\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Devices are added before the run, and the report is compared whole after camera checks are
// dropped and varying lines masked. In these cases a passing report exits 0 and a failing one
// exits 1.
struct AutoCase {
    const char* name;
    std::vector<TestDevice> devices;
    std::string report;
    int nExitCode;
};
void PrintTo(const AutoCase& value, std::ostream* out) { *out << value.name; }

class AutoReportTest : public CheckupRunnerTest, public ::testing::WithParamInterface<AutoCase> {};

// The camera test's own lines (how far the head moved, how many pictures)
// depend on timing; they are checked to be all right, then left out.
std::string WithoutCameraChecks(const std::string& report) {
    std::istringstream lines(report);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        // A test with rfind at position 0 is a prefix test. "camera-pictures: ..." is checked and
        // dropped, while "camera-test: ..." and "camera-test-button: ..." are kept for the exact
        // comparison.
        const bool bCheck = line.rfind("camera-", 0) == 0 && line.rfind("camera-test", 0) != 0;
        // A checked line that reports anything other than ok, such as "wrong (...)", fails here
        // and is also left out of the kept text.
        if (bCheck) EXPECT_THAT(line, HasSubstr(": ok (")) << line;
        else kept += line + '\n';
    }
    return kept;
}

TEST_P(AutoReportTest, PrintsTheReportAndExitsByItsVerdict) {
    // The order in which devices are added does not set the report's order. In AllPresent, Hid(9),
    // Speaker(3), Camera(4, ...), Microphone(2), Camera(1) come out as camera 1, microphone 2,
    // speaker 3, hid 9, and the camera built with the other vendor ID is not listed at all.
    for (const TestDevice& device : GetParam().devices) AddSilently(*fake, device);
    EXPECT_EQ(Run({"--auto"}), GetParam().nExitCode);
    // Camera lines are removed before masking, and the result is compared with the whole expected
    // report, not with a substring.
    EXPECT_EQ(MaskVaryingLines(WithoutCameraChecks(out.str())), GetParam().report);
}

// This is the tail for runs in which neither test can start.
constexpr const char* kTestsNotRun =
    "camera-test: not-run\n"
    "speakerphone-test: not-run\n";
constexpr const char* kCameraPassedSpeakerphoneNotRun =
    "camera-test: passed\n"
    "speakerphone-test: not-run\n";

// NoDevice prints no device lines and gives a reason for each missing device. TwoSpeakerphones
// adds a message, disables only the speakerphone button and still runs the camera test.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoReportTest,
    ::testing::Values(
        AutoCase{"AllPresent",
                 {Hid(9), Speaker(3), Camera(4, kCameraPid, kOtherVendorId), Microphone(2), Camera(1)},
                 "device: camera 2f7a:0b21 id=1 \"MX7700 Camera\"\n"
                 "device: microphone 2f7a:0b22 id=2 \"MX7700 Microphone\"\n"
                 "device: speaker 2f7a:0b22 id=3 \"MX7700 Speaker\"\n"
                 "device: hid 2f7a:0b23 id=9 \"MX7700 Controls\"\n"
                 "camera-test-button: enabled\n"
                 "speakerphone-test-button: enabled\n"
                 "camera-test: passed\n"
                 "speakerphone-test: passed\n"
                 "recording-length: 15.125 s\n"
                 "beep: <levels>\n"
                 "result: pass\n",
                 0},
        AutoCase{"NoDevice",
                 {},
                 std::string("camera-test-button: disabled\n"
                             "speakerphone-test-button: disabled\n") +
                     kTestsNotRun +
                     "reason: no camera found\n"
                     "reason: no speakerphone found\n"
                     "result: fail\n",
                 1},
        // The dialog takes the camera of the first product ID and enables
        // its test; the report still counts three cameras.
        AutoCase{"ThreeCameras",
                 {Camera(1), Camera(5, kCameraPidAlt), Camera(6, kCameraPidAlt), Microphone(2), Speaker(3)},
                 "device: camera 2f7a:0b21 id=1 \"MX7700 Camera\"\n"
                 "device: camera 2f7a:0b24 id=5 \"MX7700 Camera\"\n"
                 "device: camera 2f7a:0b24 id=6 \"MX7700 Camera\"\n"
                 "device: microphone 2f7a:0b22 id=2 \"MX7700 Microphone\"\n"
                 "device: speaker 2f7a:0b22 id=3 \"MX7700 Speaker\"\n"
                 "camera-test-button: enabled\n"
                 "speakerphone-test-button: enabled\n"
                 "camera-test: passed\n"
                 "speakerphone-test: passed\n"
                 "recording-length: 15.125 s\n"
                 "beep: <levels>\n"
                 "reason: 3 cameras found (connect one at a time)\n"
                 "result: fail\n",
                 1},
        AutoCase{"TwoSpeakerphones",
                 {Camera(1), Microphone(2), Speaker(3), Microphone(4), Speaker(5)},
                 std::string("device: camera 2f7a:0b21 id=1 \"MX7700 Camera\"\n"
                             "device: microphone 2f7a:0b22 id=2 \"MX7700 Microphone\"\n"
                             "device: microphone 2f7a:0b22 id=4 \"MX7700 Microphone\"\n"
                             "device: speaker 2f7a:0b22 id=3 \"MX7700 Speaker\"\n"
                             "device: speaker 2f7a:0b22 id=5 \"MX7700 Speaker\"\n"
                             "message: The Diagnostic tool has detected more than 1 device. Please connect one "
                             "device at a time.\n"
                             "camera-test-button: enabled\n"
                             "speakerphone-test-button: disabled\n") +
                     kCameraPassedSpeakerphoneNotRun +
                     "reason: 2 speakerphones found (connect one at a time)\n"
                     "result: fail\n",
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A camera another application holds: the test's message, a failed test
// and exit code 1.
TEST_F(CheckupRunnerTest, AutoWithTheCameraInUseReportsTheMessageAndFails) {
    // The three devices make the camera test reachable. The scenario then makes the camera busy.
    for (const TestDevice& device : {Camera(1), Microphone(2), Speaker(3)}) AddSilently(*fake, device);
    EXPECT_EQ(Run({"--auto", "--scenario", "camera-in-use"}), 1);
    // The message must be the program's own string, converted to UTF-8, on a line of its own.
    EXPECT_THAT(out.str(), HasSubstr("message: " + to_utf8(kMsgCameraNotConnected) + "\n"));
    EXPECT_THAT(out.str(), HasSubstr("camera-test: failed\ncamera-pictures: wrong (the picture did not start)\n"));
    EXPECT_THAT(out.str(), HasSubstr("reason: camera test failed: the picture did not start\n"));
    EXPECT_THAT(out.str(), HasSubstr("result: fail\n"));
}

// The loudspeaker's endpoint is missing when the recording is to be played
// back: the run ends at once as failed instead of waiting for its deadline.
TEST_F(CheckupRunnerTest, AutoWithAPlaybackThatFailsReportsIt) {
    for (const TestDevice& device : {Camera(1), Microphone(2), Speaker(3)}) AddSilently(*fake, device);
    EXPECT_EQ(Run({"--auto", "--scenario", "speakerphone-no-speaker"}), 1);
    EXPECT_THAT(out.str(), HasSubstr("speakerphone-test: failed\nmessage: Playback failed.\n"));
    EXPECT_THAT(out.str(), HasSubstr("reason: speakerphone test failed: Playback failed.\n"));
    // The machine is the process's: the next test finds its usual world.
    std::string error;
    // LoadScenario reports failure through its result and fills error, which is streamed into the
    // failure message.
    EXPECT_TRUE(sim::LoadScenario("default", &error)) << error;
}

TEST_F(CheckupRunnerTest, AutoWithoutTheLibraryReportsTheMissingComponents) {
    // With the library missing, no device lines appear. The message is the first line and the
    // whole output is compared exactly.
    SetLibrarySearchFolder(kNoDevhubFolder);
    EXPECT_EQ(Run({"--auto"}), 1);
    EXPECT_EQ(out.str(), "message: " + to_utf8(kMsgComponentsMissing) +
                             "\n"
                             "camera-test-button: disabled\n"
                             "speakerphone-test-button: disabled\n" +
                             kTestsNotRun +
                             "reason: the device-manager library could not be bound\n"
                             "result: fail\n");
}

// A scenario named by the environment is loaded before the program starts,
// like one of the command line, which wins over it.
struct EnvironmentScenarioCase {
    // This is used for PrintTo and the generated test name.
    const char* name;
    // This is the variable's value, either a file path or a bare scenario name.
    const char* environment;
    std::vector<std::string> args;
    int nExitCode;
    // This must match all of standard error, so an empty string means nothing may be written
    // there.
    const char* errorText;
};
void PrintTo(const EnvironmentScenarioCase& value, std::ostream* out) { *out << value.name; }

class EnvironmentScenarioTest : public CheckupRunnerTest,
                                public ::testing::WithParamInterface<EnvironmentScenarioCase> {
protected:
    // The variable is removed before the base TearDown, so a later test in the same process never
    // inherits it.
    void TearDown() override {
        unsetenv(sim::kScenarioEnvironmentVariable);
        CheckupRunnerTest::TearDown();
    }
};

TEST_P(EnvironmentScenarioTest, BrokenScenarioStopsTheProgramWithItsReason) {
    // The last argument 1 replaces any value already set.
    setenv(sim::kScenarioEnvironmentVariable, GetParam().environment, 1);
    EXPECT_EQ(Run(GetParam().args), GetParam().nExitCode);
    EXPECT_EQ(err.str(), GetParam().errorText);
    // Only usage errors, exit code 2, are held to empty output. Runs that exit 1 have already
    // printed a report.
    if (GetParam().nExitCode == 2) {
        EXPECT_EQ(out.str(), "");
    }
}

// UnknownNameWithHeadless shows that a bare name is looked up as SIM_SCENARIO_DIR/name.scenario.
// CommandLineWins shows that an unreadable scenario in the environment is never reported when
// --scenario is given.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentScenarioTest,
    ::testing::Values(
        EnvironmentScenarioCase{"MissingFileWithAuto", "/nonexistent/none.scenario", {"--auto"}, 2,
                                "checkup: /nonexistent/none.scenario: cannot be read: No such file or directory "
                                "(named by MX7700_SIM_SCENARIO)\n"},
        EnvironmentScenarioCase{"UnknownNameWithHeadless", "no-such-world", {"--headless"}, 2,
                                "checkup: " SIM_SCENARIO_DIR "/no-such-world.scenario: cannot be read: No such file or "
                                "directory (named by MX7700_SIM_SCENARIO)\n"},
        EnvironmentScenarioCase{"CommandLineWins", "/nonexistent/none.scenario", {"--scenario", "default", "--auto"}, 1,
                                ""},
        EnvironmentScenarioCase{"GoodName", "two-cameras", {"--auto"}, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Output that never arrives (a full disk, a closed pipe) is not a success.
class FullDevice : public std::streambuf {
protected:
    // A single character is refused with eof, and bulk writes below accept nothing. Either makes
    // the ostream set badbit, which the runner must notice.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

struct LostOutputCase {
    const char* name;
    std::vector<std::string> args;
    int nExitCode;
    const char* errorText;
};
void PrintTo(const LostOutputCase& value, std::ostream* out) { *out << value.name; }

class LostOutputTest : public CheckupRunnerTest, public ::testing::WithParamInterface<LostOutputCase> {};

TEST_P(LostOutputTest, FailsAndSaysSoOnStandardError) {
    // The devices let --auto run both tests, so a report exists to be written.
    AddSilently(*fake, Camera(1));
    AddSilently(*fake, Microphone(2));
    AddSilently(*fake, Speaker(3));
    FullDevice full;
    std::ostream lost(&full);
    // Only standard output is lost. The reason still reaches the fixture's err, and the "show"
    // input is read only by the headless run.
    EXPECT_EQ(RunTo(lost, GetParam().args, "show\n"), GetParam().nExitCode);
    EXPECT_EQ(err.str(), GetParam().errorText);
}

// Lost help and lost headless output both exit with 2, but a lost report exits with 1. Each names
// what could not be written.
INSTANTIATE_TEST_SUITE_P(
    Cases, LostOutputTest,
    ::testing::Values(
        LostOutputCase{"Help", {"--help"}, 2, "checkup: the help could not be written to standard output\n"},
        LostOutputCase{"Report", {"--auto"}, 1, "checkup: the report could not be written to standard output\n"},
        LostOutputCase{"Headless", {"--headless"}, 2, "checkup: the output could not be written to standard output\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The script ends when the input runs out, with exit code 0. A command error such as a bare "sim"
// is printed as "error: ..." and does not change the exit code.
TEST_F(CheckupRunnerTest, HeadlessRunsCommandsAndEndsWithTheInput) {
    AddSilently(*fake, Camera(1));
    EXPECT_EQ(Run({"--headless"}, "show\npress Test &Camera\nshow\nclose\nsim\n"), 0);
    const std::string text = out.str();
    EXPECT_THAT(text, HasSubstr("1003 button \"Test &Camera\" enabled"));
    EXPECT_THAT(text, HasSubstr("1004 button \"Test &Speakerphone\" disabled"));
    EXPECT_THAT(text, HasSubstr("dialog 129 \"Camera Test\""));
    EXPECT_THAT(text, HasSubstr("error: sim needs a command"));
}

TEST_F(CheckupRunnerTest, ScenarioThatLoadsRunsTheProgram) {
    // No devices are added here, so the default scenario loads without complaint and the report
    // fails.
    EXPECT_EQ(Run({"--scenario", "default", "--auto"}), 1);
    EXPECT_TRUE(err.str().empty()) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("result: fail\n"));
}

// The simulated machine answers the same through "sim <command>" and the
// command's own name.
TEST_F(CheckupRunnerTest, HeadlessOffersTheSimulatedMachinesCommands) {
    // "sim devices" and "devices" print the same text, and the "# between" line prints nothing.
    // The output must therefore be exactly two equal halves; an odd length or any difference fails
    // the check at the end.
    EXPECT_EQ(Run({"--headless"}, "sim devices\n# between\ndevices\n"), 0);
    const std::string text = out.str();
    EXPECT_THAT(text, Not(HasSubstr("error:")));
    const std::string half = text.substr(0, text.size() / 2);
    // A check for a non-empty half keeps an empty output from passing as two equal empty halves.
    EXPECT_FALSE(half.empty());
    EXPECT_EQ(half + half, text);
}

// While recording, "show" prints the status line as it blinks: its text,
// hidden in one phase and shown in the other.
TEST_F(CheckupRunnerTest, HeadlessShowsTheSpeakerphoneTestsStatusLine) {
    AddSilently(*fake, Microphone(2));
    AddSilently(*fake, Speaker(3));
    // At twice real time the recording lasts 7.5 s, from 1.5 s after "Start".
    EXPECT_EQ(Run({"--headless"},
                  "sim audio-speed 2\npress Test &Speakerphone\npress Start\nshow\nwait 2500\nshow\n"),
              0);
    // One of the two "show" outputs must contain the recording text, and the Start button must be
    // reported as disabled.
    const std::string text = out.str();
    EXPECT_THAT(text, HasSubstr("dialog 130 \"Speakerphone Test\""));
    EXPECT_THAT(text, HasSubstr("1008 button \"Start\" disabled"));
    EXPECT_THAT(text, HasSubstr("1009 static \"Recording is in progress\""));
}

// The three seconds before the beep only give a person time: with the
// simulated sound twenty times faster they pass as fast, so the beep has
// come (and the recording begun, or even ended) long before three seconds.
TEST_F(CheckupRunnerTest, TheWaitBeforeTheBeepPassesAsFastAsTheSimulatedSound) {
    AddSilently(*fake, Microphone(2));
    AddSilently(*fake, Speaker(3));
    // A 1500 ms wait can land in recording, playback or after completion, so any of the three is
    // accepted.
    EXPECT_EQ(Run({"--headless"}, "press Test &Speakerphone\npress Start\nwait 1500\nshow\n"), 0);
    EXPECT_THAT(out.str(), ::testing::AnyOf(HasSubstr("1009 static \"Recording is in progress\""),
                                            HasSubstr("1009 static \"Playback is in progress.\""),
                                            HasSubstr("The Speakerphone Test is complete.")));
}

// In headless mode the missing library does not fail the run: exit code 0, with the message
// printed on its own line.
TEST_F(CheckupRunnerTest, HeadlessPrintsEveryMessageBoxOnItsOwnLine) {
    SetLibrarySearchFolder(kNoDevhubFolder);
    // Nothing is sent to standard input, so the session ends as soon as the empty input is read.
    EXPECT_EQ(Run({"--headless"}), 0);
    EXPECT_THAT(out.str(), HasSubstr(to_utf8(kMsgComponentsMissing) + "\n"));
}

}  // namespace
