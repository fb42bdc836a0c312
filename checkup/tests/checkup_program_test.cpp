// The built program with the real device-manager library on the simulated
// machine, run as a person runs it: a process of its own started from the
// build's bin folder, its exit code, its report and its error messages.
#include <gmock/gmock.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "checkup/tests/program_run.h"
#include "testing/scratch_folder.h"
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
        std::string root = (std::filesystem::temp_directory_path() / "checkup-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(root.data()), nullptr);
        m_root = root;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    ProgramResult Run(ProgramCall call, const ProgramSignal* pSignal = nullptr) const {
        Watchdog watchdog(std::chrono::seconds(90), "checkup");
        call.environment.emplace("TMPDIR", m_root + "/tmp");
        std::filesystem::create_directory(m_root + "/tmp");
        call.environment.emplace("DISPLAY", "");
        call.environment.emplace(kScenarioVariable, "");
        // The speakerphone test's fifteen seconds of sound pass faster.
        call.environment.emplace("MX7700_SIM_AUDIO_SPEED", "20");
        call.environment.emplace("ASAN_OPTIONS", WithExitCode("ASAN_OPTIONS"));
        call.environment.emplace("UBSAN_OPTIONS", WithExitCode("UBSAN_OPTIONS"));
        ProgramResult result = RunProgram(CHECKUP_EXE, call, std::chrono::seconds(60), pSignal);
        EXPECT_FALSE(result.bTimedOut) << "checkup did not end";
        return result;
    }

    // What is left in the program's temporary folder, by name, sorted.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_root + "/tmp", ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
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

// The program itself: exact exit codes (a crash or another code is never a
// pass), the speakerphone test's report, and the temporary folder left
// as it was found.
struct ProgramCase {
    const char* name;
    std::vector<std::string> args;
    int nExitCode;
    std::vector<std::string> lines;  // report lines (or the start of standard error) that must appear, in order
};
void PrintTo(const ProgramCase& value, std::ostream* out) { *out << value.name; }

class ProgramExitCodeTest : public CheckupProgramTest, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ProgramExitCodeTest, ExitsWithItsCodeAndLeavesNoFileBehind) {
    const ProgramCase& c = GetParam();
    const ProgramResult result = Run({c.args, "", {}, ""});
    EXPECT_EQ(result.nExitCode, c.nExitCode) << result.err;
    const std::string text = c.nExitCode == 2 ? result.err : result.out;
    size_t at = 0;
    for (const std::string& line : c.lines) {
        at = text.find(line, at);
        EXPECT_NE(at, std::string::npos) << "missing \"" << line << "\" in:\n" << text;
        if (at == std::string::npos) break;
    }
    EXPECT_EQ(Lines(result.out, "recording: "), std::vector<std::string>{});
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramExitCodeTest,
    ::testing::Values(
        ProgramCase{"Help", {"--help"}, 0, {"Usage: checkup", "--keep-recording"}},
        ProgramCase{"UnknownOption", {"--no-such-option"}, 2, {"checkup: unknown option '--no-such-option'\n"}},
        ProgramCase{"KeepRecordingWithoutAuto", {"--keep-recording"}, 2, {"checkup: --keep-recording needs --auto\n"}},
        ProgramCase{"SpeakerphoneTestPasses",
                    {"--auto"},
                    0,
                    {"speakerphone-test: passed\n", "recording-length: 15.125 s\nbeep: ", "result: pass\n"}},
        ProgramCase{"SilentMicrophone",
                    {"--auto", "--scenario", "speakerphone-silent-microphone"},
                    1,
                    {"speakerphone-test: failed\nmessage: Record failed.\n",
                     "reason: speakerphone test failed: Record failed.\n", "result: fail\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Asked to, the run keeps its recording (only that) and names it.
TEST_F(CheckupProgramTest, AutoKeepsTheRecordingWhenAskedAndNamesIt) {
    const ProgramResult result = Run({{"--auto", "--keep-recording"}, "", {}, ""});
    EXPECT_EQ(result.nExitCode, 0) << result.err;
    const std::vector<std::string> files = TempFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Lines(result.out, "recording: "), std::vector<std::string>{"recording: " + m_root + "/tmp/" + files[0]});
    EXPECT_TRUE(files[0].starts_with("Vtq") && files[0].ends_with(".wav")) << files[0];
    EXPECT_EQ(std::filesystem::file_size(m_root + "/tmp/" + files[0]), 46u + 22u + 15u * 48000u * 8u + 48000u);
}

// Ctrl+C or a kill while the recording runs (in real time, so that it is
// still running): the run stops, removes what it wrote, the half-made
// recording's name too, and says it was interrupted.
TEST_F(CheckupProgramTest, AutoInterruptedDuringTheRecordingRemovesItsFiles) {
    struct Case {
        int nSignal;
        int nExitCode;
    };
    for (const Case& c : {Case{SIGTERM, 143}, Case{SIGINT, 130}}) {
        SCOPED_TRACE(c.nSignal);
        // Once the beep's file and the recording's claimed name are there.
        const ProgramSignal signal{[this] {
                                       const std::vector<std::string> files = TempFiles();
                                       return std::count_if(files.begin(), files.end(), [](const std::string& f) {
                                                  return f.ends_with(".wav");
                                              }) == 2;
                                   },
                                   c.nSignal};
        const ProgramResult result = Run({{"--auto"}, "", {{"MX7700_SIM_AUDIO_SPEED", "1"}}, ""}, &signal);
        EXPECT_TRUE(result.bSignalled);
        EXPECT_EQ(result.nExitCode, c.nExitCode) << result.err;
        EXPECT_EQ(result.err, "checkup: interrupted; the files of this run were removed\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(TempFiles(), std::vector<std::string>{});
    }
}

// A temporary folder the recording cannot go to is not the device's fault:
// the report says where and why, and nothing is left behind.
TEST_F(CheckupProgramTest, AutoSaysWhereTheRecordingCouldNotBeWritten) {
    WriteText(m_root + "/plain", "");
    ASSERT_EQ(mkfifo((m_root + "/pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string tmpdir;
        std::string reason;
    };
    const std::string prefix = "reason: speakerphone test failed: the recording could not be written to " + m_root;
    const Case cases[] = {
        {"Missing", m_root + "/gone", prefix + "/gone/: the folder does not exist"},
        {"AFile", m_root + "/plain", prefix + "/plain/: it is not a folder"},
        {"APipe", m_root + "/pipe", prefix + "/pipe/: it is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult result = Run({{"--auto"}, "", {{"TMPDIR", c.tmpdir}}, ""});
        EXPECT_EQ(result.nExitCode, 1) << result.err;
        EXPECT_EQ(Lines(result.out, "reason: "), std::vector<std::string>{c.reason}) << result.out;
    }
    EXPECT_EQ(ReadText(m_root + "/plain"), "");
}

// The file-size limit stands in for a full disk: the finished recording
// cannot be written; the report names the file and the reason, and no
// part of it stays.
TEST_F(CheckupProgramTest, AutoSaysWhenTheFinishedRecordingCouldNotBeWritten) {
    ProgramCall call{{"--fsize=1000000", CHECKUP_EXE, "--auto"}, "", {}, ""};
    call.environment.emplace("TMPDIR", m_root + "/tmp");
    std::filesystem::create_directory(m_root + "/tmp");
    call.environment.emplace("DISPLAY", "");
    call.environment.emplace(kScenarioVariable, "");
    call.environment.emplace("MX7700_SIM_AUDIO_SPEED", "20");
    Watchdog watchdog(std::chrono::seconds(90), "checkup");
    const ProgramResult result = RunProgram("/usr/bin/prlimit", call);
    EXPECT_EQ(result.nExitCode, 1) << result.err;
    const std::vector<std::string> reasons = Lines(result.out, "reason: ");
    ASSERT_EQ(reasons.size(), 1u) << result.out;
    EXPECT_THAT(reasons[0],
                ::testing::MatchesRegex("reason: speakerphone test failed: the recording could not be written to " +
                                        m_root + "/tmp/Vtq[0-9A-F]+\\.wav: the file is larger than allowed"));
    EXPECT_EQ(TempFiles(), std::vector<std::string>{});
}

}  // namespace
