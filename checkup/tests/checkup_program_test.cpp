// The built program with the real device-manager library on the simulated
// machine, run as a person runs it: a process of its own started from the
// build's bin folder, its exit code, its report and its error messages.
#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "checkup/tests/program_run.h"
#include "testing/watchdog.h"

using ::testing::HasSubstr;

namespace {

constexpr const char* kScenarioVariable = "MX7700_SIM_SCENARIO";

// A private temporary folder (for the library's debug log and planted
// files), no display (so that no window opens) and no scenario from the
// caller's environment. A sanitizer's finding ends the program with a code
// of its own, so that it cannot pass for one of the program's.
class CheckupProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char root[] = "/tmp/checkup-program-XXXXXX";
        ASSERT_NE(mkdtemp(root), nullptr);
        m_root = root;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    ProgramResult Run(ProgramCall call) const {
        Watchdog watchdog(std::chrono::seconds(90), "checkup");
        call.environment.emplace("TMPDIR", m_root);
        call.environment.emplace("DISPLAY", "");
        call.environment.emplace(kScenarioVariable, "");
        // The speakerphone test's fifteen seconds of sound pass faster.
        call.environment.emplace("MX7700_SIM_AUDIO_SPEED", "20");
        call.environment.emplace("ASAN_OPTIONS", WithExitCode("ASAN_OPTIONS"));
        call.environment.emplace("UBSAN_OPTIONS", WithExitCode("UBSAN_OPTIONS"));
        ProgramResult result = RunProgram(CHECKUP_EXE, call);
        EXPECT_FALSE(result.bTimedOut) << "checkup did not end";
        return result;
    }

    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = m_root + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    static std::string WithExitCode(const char* pszVariable) {
        const char* pszOptions = std::getenv(pszVariable);
        return std::string(pszOptions != nullptr ? pszOptions : "") + ":exitcode=86";
    }

    std::string m_root;
};

std::vector<std::string> Lines(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

// "camera 2f7a:0b21" of each "device:" line, sorted: what the library
// listed, without the numbering it chose.
std::vector<std::string> DeviceKinds(const std::string& text) {
    std::vector<std::string> kinds;
    for (const std::string& line : Lines(text, "device: ")) {
        std::istringstream words(line.substr(8));
        std::string type, ids;
        words >> type >> ids;
        kinds.push_back(type + " " + ids);
    }
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

// The exit code of every kind of --auto run, each for its exact value, with
// the reasons the report gives.
struct AutoCase {
    const char* name;
    std::vector<std::string> args;
    std::string environmentScenario;  // MX7700_SIM_SCENARIO; "" for none
    int nExitCode;
    std::vector<std::string> reasons;  // the report's "reason:" lines
    std::string error;                 // standard error, whole
    std::vector<std::string> devices;  // DeviceKinds of the report, when given
};
void PrintTo(const AutoCase& value, std::ostream* out) { *out << value.name; }

class AutoExitCodeTest : public CheckupProgramTest, public ::testing::WithParamInterface<AutoCase> {};

TEST_P(AutoExitCodeTest, ExitCodeAndReasonsAreExact) {
    const AutoCase& c = GetParam();
    ProgramCall call{c.args, "", {}, ""};
    if (!c.environmentScenario.empty()) call.environment[kScenarioVariable] = c.environmentScenario;
    const ProgramResult result = Run(call);
    EXPECT_EQ(result.nExitCode, c.nExitCode) << result.err;
    EXPECT_EQ(result.err, c.error);
    if (c.nExitCode == 2) {
        EXPECT_EQ(result.out, "");
        return;
    }
    EXPECT_EQ(Lines(result.out, "reason: "), c.reasons) << result.out;
    EXPECT_EQ(Lines(result.out, "result: "), std::vector<std::string>{c.nExitCode == 0 ? "result: pass" : "result: fail"});
    if (!c.devices.empty()) {
        EXPECT_EQ(DeviceKinds(result.out), c.devices);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoExitCodeTest,
    ::testing::Values(
        AutoCase{"DefaultWorld",
                 {"--auto"},
                 "",
                 0,
                 {},
                 "",
                 {"camera 2f7a:0b21", "hid 2f7a:0b21", "hid 2f7a:0b22", "microphone 2f7a:0b22", "speaker 2f7a:0b22"}},
        AutoCase{"SecondCameraProductId",
                 {"--auto", "--scenario", "camera-0b24"},
                 "",
                 0,
                 {},
                 "",
                 {"camera 2f7a:0b24", "hid 2f7a:0b22", "hid 2f7a:0b24", "microphone 2f7a:0b22", "speaker 2f7a:0b22"}},
        AutoCase{"NoCameraOnTheCommandLine",
                 {"--auto", "--scenario", "no-camera"},
                 "",
                 1,
                 {"reason: no camera found"},
                 "",
                 {}},
        AutoCase{"TwoCamerasFromTheEnvironment",
                 {"--auto"},
                 "two-cameras",
                 1,
                 {"reason: 2 cameras found (connect one at a time)"},
                 "",
                 {"camera 2f7a:0b21", "camera 2f7a:0b21", "hid 2f7a:0b21", "hid 2f7a:0b21", "hid 2f7a:0b22",
                  "microphone 2f7a:0b22", "speaker 2f7a:0b22"}},
        AutoCase{"SpeakerphoneWithoutLoudspeaker",
                 {"--auto", "--scenario=speakerphone-no-speaker"},
                 "",
                 1,
                 {"reason: speakerphone incomplete: 1 microphone and 0 loudspeakers found"},
                 "",
                 {}},
        AutoCase{"CommandLineScenarioWinsOverTheEnvironment",
                 {"--auto", "--scenario", "empty"},
                 "/nonexistent/none.scenario",
                 1,
                 {"reason: no camera found", "reason: no speakerphone found"},
                 "",
                 {}},
        AutoCase{"AutoWithHeadless",
                 {"--auto", "--headless"},
                 "",
                 2,
                 {},
                 "checkup: --auto and --headless cannot be combined\nTry 'checkup --help' for the options.\n",
                 {}},
        AutoCase{"UnknownOptionIsShownEscaped",
                 {"--auto", "-\x1b[2J"},
                 "",
                 2,
                 {},
                 "checkup: unknown option '-\\x1B[2J'\nTry 'checkup --help' for the options.\n",
                 {}},
        AutoCase{"MissingScenarioFile",
                 {"--auto", "--scenario", "/nonexistent/none.scenario"},
                 "",
                 2,
                 {},
                 "checkup: /nonexistent/none.scenario: cannot be read: No such file or directory\n",
                 {}},
        AutoCase{"UnknownScenarioInTheEnvironment",
                 {"--auto"},
                 "no-such-world",
                 2,
                 {},
                 "checkup: " SIM_SCENARIO_DIR "/no-such-world.scenario: cannot be read: No such file or directory "
                 "(named by MX7700_SIM_SCENARIO)\n",
                 {}},
        AutoCase{"EndlessDeviceInTheEnvironment",
                 {"--auto"},
                 "/dev/zero",
                 2,
                 {},
                 "checkup: /dev/zero: not a regular file (a character device) (named by MX7700_SIM_SCENARIO)\n",
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Files a person or another user can put in the program's way.
TEST_F(CheckupProgramTest, ScenarioFilesThatAreNotPlainTextStopTheProgramAtOnce) {
    const std::string pipe = m_root + "/pipe.scenario";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string broken = Write("broken.scenario", "device mx7700-camera\ndevice \x1b]0;owned\x07\n");
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string environmentScenario;
        std::string error;
    };
    const Case cases[] = {
        {"named pipe on the command line", {"--auto", "--scenario", pipe}, "",
         "checkup: " + pipe + ": not a regular file (a named pipe)\n"},
        {"named pipe in the environment", {"--headless"}, pipe,
         "checkup: " + pipe + ": not a regular file (a named pipe) (named by MX7700_SIM_SCENARIO)\n"},
        {"folder", {"--auto", "--scenario", m_root}, "", "checkup: " + m_root + ": not a regular file (a folder)\n"},
        {"malformed line shown escaped", {"--auto", "--scenario", broken}, "",
         "checkup: " + broken + ":2: unknown device model \"\\x1B]0;owned\\x07\"\n"},
    };
    for (const Case& c : cases) {
        ProgramCall call{c.args, "", {}, ""};
        if (!c.environmentScenario.empty()) call.environment[kScenarioVariable] = c.environmentScenario;
        const ProgramResult result = Run(call);
        EXPECT_EQ(result.nExitCode, 2) << c.label;
        EXPECT_EQ(result.err, c.error) << c.label;
        EXPECT_EQ(result.out, "") << c.label;
    }
}

// The README's example: unplugging the camera disables its test once the
// library has let the device list settle.
TEST_F(CheckupProgramTest, HeadlessUnplugDisablesTheCameraTest) {
    const ProgramResult result = Run({{"--headless"}, "show\nunplug camera\nwait 2500\nshow\n", {}, ""});
    EXPECT_EQ(result.nExitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(Lines(result.out, "camera: "), std::vector<std::string>{"camera: unplugged"});
    EXPECT_EQ(Lines(result.out, "  1003 "), (std::vector<std::string>{"  1003 button \"Test &Camera\" enabled",
                                                                       "  1003 button \"Test &Camera\" disabled"}));
    EXPECT_EQ(Lines(result.out, "  1004 "), (std::vector<std::string>{"  1004 button \"Test &Speakerphone\" enabled",
                                                                       "  1004 button \"Test &Speakerphone\" enabled"}));
}

// The "scenario" command refuses the same files with the same reasons; the
// session goes on with the world it had.
TEST_F(CheckupProgramTest, HeadlessScenarioCommandRefusesWhatIsNotAPlainFile) {
    const std::string pipe = m_root + "/pipe.scenario";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const ProgramResult result =
        Run({{"--headless"}, "sim scenario " + pipe + "\nsim scenario /dev/zero\nshow\n", {}, ""});
    EXPECT_EQ(result.nExitCode, 0) << result.err;
    EXPECT_EQ(Lines(result.out, "error: "),
              (std::vector<std::string>{"error: " + pipe + ": not a regular file (a named pipe)",
                                        "error: /dev/zero: not a regular file (a character device)"}));
    EXPECT_THAT(result.out, HasSubstr("  1003 button \"Test &Camera\" enabled"));
}

TEST_F(CheckupProgramTest, HeadlessOverlongLineIsSkippedWithAnError) {
    const ProgramResult result = Run({{"--headless"}, std::string(100000, 'x') + "\nshow\n", {}, ""});
    EXPECT_EQ(result.nExitCode, 0) << result.err;
    EXPECT_EQ(Lines(result.out, "error: "),
              std::vector<std::string>{"error: line 1 is longer than 4096 characters; skipped"});
    EXPECT_THAT(result.out, HasSubstr("  1003 button \"Test &Camera\" enabled"));
}

// Output that lands on a full device is lost: the program must not say all
// went well.
TEST_F(CheckupProgramTest, OutputToAFullDeviceIsAFailure) {
    struct Case {
        std::vector<std::string> args;
        int nExitCode;
        std::string error;
    };
    const Case cases[] = {
        {{"--auto"}, 1, "checkup: the report could not be written to standard output\n"},
        {{"--help"}, 2, "checkup: the help could not be written to standard output\n"},
        {{"--headless"}, 2, "checkup: the output could not be written to standard output\n"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = Run({c.args, "show\n", {}, "/dev/full"});
        EXPECT_EQ(result.nExitCode, c.nExitCode) << c.args[0];
        EXPECT_EQ(result.err, c.error) << c.args[0];
    }
}

}  // namespace
