// The program as its command line runs it: help and usage errors, the
// unattended report, and the headless session.
#include "checkup/checkup_runner.h"

#include <gmock/gmock.h>

#include <sstream>

#include "checkup/checkup_strings.h"
#include "checkup/orv_diagnostic_app.h"
#include "checkup/tests/fake_devhub_loader.h"
#include "checkup/tests/test_devices.h"
#include "platform/loader/loader.h"
#include "sim/machine/machine.h"
#include "testing/scratch_folder.h"
#include "testing/watchdog.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The report's lines that differ from run to run (where the recording
// went, how loud the beep came out) are masked.
std::string MaskVaryingLines(const std::string& report) {
    std::istringstream in(report);
    std::string masked;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("recording: ")) line = "recording: <path>";
        if (line.starts_with("beep: ")) line = "beep: <levels>";
        masked += line + "\n";
    }
    return masked;
}

class CheckupRunnerTest : public ::testing::Test {
protected:
    // The speakerphone test runs on the simulated machine's sound, faster
    // than real time, and records into a folder of the test's own.
    void SetUp() override {
        fake = &LoadFakeDevhub();
        sim::machine().audio().SetSpeed(20);
        setenv("TMPDIR", folder.path().c_str(), 1);
    }
    void TearDown() override {
        fake->Reset();
        sim::machine().audio().SetSpeed(1);
        unsetenv("TMPDIR");
    }

    int Run(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), "checkup");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::istringstream in(input);
        return RunCheckup(app, static_cast<int>(args.size()), argv.data(), {in, out, err});
    }

    ScratchFolder folder;
    COrvDiagnosticApp app;
    Watchdog watchdog{std::chrono::seconds(60), "checkup run"};
    FakeDevhub* fake = nullptr;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CheckupRunnerTest, HelpDocumentsModesOptionsAndHeadlessCommands) {
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_THAT(out.str(), HasSubstr("Usage: checkup"));
    EXPECT_THAT(out.str(), HasSubstr("--auto"));
    EXPECT_THAT(out.str(), HasSubstr("sim <command>"));
    EXPECT_THAT(out.str(), HasSubstr("press"));
    EXPECT_TRUE(err.str().empty());
}

struct UsageErrorCase {
    const char* name;
    std::vector<std::string> args;
    const char* errorText;
};
void PrintTo(const UsageErrorCase& value, std::ostream* out) { *out << value.name; }

class UsageErrorTest : public CheckupRunnerTest, public ::testing::WithParamInterface<UsageErrorCase> {};

TEST_P(UsageErrorTest, ExitsWithTwoAndSaysWhyOnStandardError) {
    EXPECT_EQ(Run(GetParam().args), 2);
    EXPECT_THAT(err.str(), HasSubstr(GetParam().errorText));
    EXPECT_TRUE(out.str().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    ::testing::Values(UsageErrorCase{"UnknownOption", {"--bogus"}, "unknown option '--bogus'"},
                      UsageErrorCase{"UnknownOptionAfterAuto", {"--auto", "-x"}, "unknown option '-x'"},
                      UsageErrorCase{"AutoAndHeadless", {"--auto", "--headless"}, "cannot be combined"},
                      UsageErrorCase{"ScenarioWithoutName", {"--auto", "--scenario"}, "--scenario needs"},
                      UsageErrorCase{"ScenarioThatDoesNotExist",
                                     {"--auto", "--scenario", "/nonexistent/none.scenario"}, "none.scenario"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AutoCase {
    const char* name;
    std::vector<TestDevice> devices;
    std::string report;
    int nExitCode;
};
void PrintTo(const AutoCase& value, std::ostream* out) { *out << value.name; }

class AutoReportTest : public CheckupRunnerTest, public ::testing::WithParamInterface<AutoCase> {};

TEST_P(AutoReportTest, PrintsTheReportAndExitsByItsVerdict) {
    for (const TestDevice& device : GetParam().devices) AddSilently(*fake, device);
    EXPECT_EQ(Run({"--auto"}), GetParam().nExitCode);
    EXPECT_EQ(MaskVaryingLines(out.str()), GetParam().report);
}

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
                 "camera-test: not-run\n"
                 "speakerphone-test: passed\n"
                 "recording: <path>\n"
                 "recording-length: 15.125 s\n"
                 "beep: <levels>\n"
                 "result: pass\n",
                 0},
        AutoCase{"NoDevice",
                 {},
                 "camera-test-button: disabled\n"
                 "speakerphone-test-button: disabled\n"
                 "camera-test: not-run\n"
                 "speakerphone-test: not-run\n"
                 "result: fail\n",
                 1},
        AutoCase{"TwoCameras",
                 {Camera(1), Camera(5, kCameraPidAlt), Camera(6, kCameraPidAlt), Microphone(2), Speaker(3)},
                 "device: camera 2f7a:0b21 id=1 \"MX7700 Camera\"\n"
                 "device: camera 2f7a:0b24 id=5 \"MX7700 Camera\"\n"
                 "device: camera 2f7a:0b24 id=6 \"MX7700 Camera\"\n"
                 "device: microphone 2f7a:0b22 id=2 \"MX7700 Microphone\"\n"
                 "device: speaker 2f7a:0b22 id=3 \"MX7700 Speaker\"\n"
                 "camera-test-button: enabled\n"
                 "speakerphone-test-button: enabled\n"
                 "camera-test: not-run\n"
                 "speakerphone-test: passed\n"
                 "recording: <path>\n"
                 "recording-length: 15.125 s\n"
                 "beep: <levels>\n"
                 "result: pass\n",
                 0},
        AutoCase{"TwoSpeakerphones",
                 {Camera(1), Microphone(2), Speaker(3), Microphone(4), Speaker(5)},
                 "device: camera 2f7a:0b21 id=1 \"MX7700 Camera\"\n"
                 "device: microphone 2f7a:0b22 id=2 \"MX7700 Microphone\"\n"
                 "device: microphone 2f7a:0b22 id=4 \"MX7700 Microphone\"\n"
                 "device: speaker 2f7a:0b22 id=3 \"MX7700 Speaker\"\n"
                 "device: speaker 2f7a:0b22 id=5 \"MX7700 Speaker\"\n"
                 "message: The Diagnostic tool has detected more than 1 device. Please connect one device at a time.\n"
                 "camera-test-button: enabled\n"
                 "speakerphone-test-button: disabled\n"
                 "camera-test: not-run\n"
                 "speakerphone-test: not-run\n"
                 "result: fail\n",
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckupRunnerTest, AutoWithoutTheLibraryReportsTheMissingComponents) {
    SetLibrarySearchFolder(kNoDevhubFolder);
    EXPECT_EQ(Run({"--auto"}), 1);
    EXPECT_EQ(out.str(), "message: " + to_utf8(kMsgComponentsMissing) +
                             "\n"
                             "camera-test-button: disabled\n"
                             "speakerphone-test-button: disabled\n"
                             "camera-test: not-run\n"
                             "speakerphone-test: not-run\n"
                             "result: fail\n");
}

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
    EXPECT_EQ(Run({"--scenario", "default", "--auto"}), 1);
    EXPECT_TRUE(err.str().empty()) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("result: fail\n"));
}

// The simulated machine answers the same through "sim <command>" and the
// command's own name.
TEST_F(CheckupRunnerTest, HeadlessOffersTheSimulatedMachinesCommands) {
    EXPECT_EQ(Run({"--headless"}, "sim devices\n# between\ndevices\n"), 0);
    const std::string text = out.str();
    EXPECT_THAT(text, Not(HasSubstr("error:")));
    const std::string half = text.substr(0, text.size() / 2);
    EXPECT_FALSE(half.empty());
    EXPECT_EQ(half + half, text);
}

// While recording, "show" prints the status line as it blinks: its text,
// hidden in one phase and shown in the other.
TEST_F(CheckupRunnerTest, HeadlessShowsTheSpeakerphoneTestsStatusLine) {
    AddSilently(*fake, Microphone(2));
    AddSilently(*fake, Speaker(3));
    EXPECT_EQ(Run({"--headless"}, "press Test &Speakerphone\npress Start\nshow\nwait 3300\nshow\n"), 0);
    const std::string text = out.str();
    EXPECT_THAT(text, HasSubstr("dialog 130 \"Speakerphone Test\""));
    EXPECT_THAT(text, HasSubstr("1008 button \"Start\" disabled"));
    EXPECT_THAT(text, HasSubstr("1009 static \"Recording is in progress\""));
}

TEST_F(CheckupRunnerTest, HeadlessPrintsEveryMessageBoxOnItsOwnLine) {
    SetLibrarySearchFolder(kNoDevhubFolder);
    EXPECT_EQ(Run({"--headless"}), 0);
    EXPECT_THAT(out.str(), HasSubstr(to_utf8(kMsgComponentsMissing) + "\n"));
}

}  // namespace
