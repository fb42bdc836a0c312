// The command line: modes, component switches, scenario and the errors.
#include "checkup/command_line.h"

#include <gtest/gtest.h>

namespace {

// The expected mode, action and scenario are compared only when error is empty. bKeepRecording
// defaults to false, so only the cases about it spell it out.
struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    std::string error;  // empty when the line is accepted
    RunMode mode;
    AppAction action;
    std::string scenario;
    bool bKeepRecording = false;
};
void PrintTo(const ParseCase& value, std::ostream* out) { *out << value.name; }

class CommandLineTest : public ::testing::TestWithParam<ParseCase> {};

// ASSERT stops the test when acceptance does not match, so the options of a rejected line are
// never compared.
TEST_P(CommandLineTest, Parses) {
    const CommandLineParse parse = ParseCheckupCommandLine(GetParam().args);
    EXPECT_EQ(parse.error, GetParam().error);
    ASSERT_EQ(parse.ok, GetParam().error.empty());
    if (!parse.ok) return;
    EXPECT_EQ(parse.options.mode, GetParam().mode);
    EXPECT_EQ(parse.options.action, GetParam().action);
    EXPECT_EQ(parse.options.scenario, GetParam().scenario);
    EXPECT_EQ(parse.options.bKeepRecording, GetParam().bKeepRecording);
}

using enum RunMode;
using enum AppAction;

// Repeating --auto is accepted. "--scenario=" with nothing after it is rejected like a missing
// name. The COM switches match with a slash or a dash in any case. HelpWinsOverMode keeps mode
// Auto but sets the action to Help.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(ParseCase{"Nothing", {}, "", Default, ShowDialog, ""},
                      ParseCase{"Headless", {"--headless"}, "", Headless, ShowDialog, ""},
                      ParseCase{"Auto", {"--auto"}, "", Auto, ShowDialog, ""},
                      ParseCase{"AutoTwice", {"--auto", "--auto"}, "", Auto, ShowDialog, ""},
                      ParseCase{"ScenarioSeparate", {"--scenario", "two-cameras", "--auto"}, "", Auto, ShowDialog,
                                "two-cameras"},
                      ParseCase{"ScenarioJoined", {"--scenario=/tmp/x.scenario"}, "", Default, ShowDialog,
                                "/tmp/x.scenario"},
                      ParseCase{"Help", {"--help"}, "", Default, Help, ""},
                      ParseCase{"KeepRecordingWithAuto", {"--keep-recording", "--auto"}, "", Auto, ShowDialog, "",
                                true},
                      ParseCase{"KeepRecordingNeedsAuto", {"--headless", "--keep-recording"},
                                "--keep-recording needs --auto", Default, ShowDialog, ""},
                      ParseCase{"KeepRecordingAlone", {"--keep-recording"}, "--keep-recording needs --auto", Default,
                                ShowDialog, ""},
                      ParseCase{"HelpWinsOverMode", {"--auto", "-h"}, "", Auto, Help, ""},
                      ParseCase{"RegServerSlash", {"/RegServer"}, "", Default, Register, ""},
                      ParseCase{"RegServerDashAnyCase", {"-regserver"}, "", Default, Register, ""},
                      ParseCase{"UnregServer", {"/UnregServer"}, "", Default, Unregister, ""},
                      ParseCase{"UnregServerDash", {"-UNREGSERVER"}, "", Default, Unregister, ""},
                      ParseCase{"Embedding", {"/Embedding"}, "", Default, Server, ""},
                      ParseCase{"Automation", {"-Automation"}, "", Default, Server, ""},
                      ParseCase{"UnknownLong", {"--bogus"}, "unknown option '--bogus'", Default, ShowDialog, ""},
                      ParseCase{"UnknownSlash", {"/Bogus"}, "unknown option '/Bogus'", Default, ShowDialog, ""},
                      ParseCase{"StrayWord", {"camera"}, "unknown option 'camera'", Default, ShowDialog, ""},
                      ParseCase{"AutoAndHeadless", {"--auto", "--headless"}, "--auto and --headless cannot be combined",
                                Default, ShowDialog, ""},
                      ParseCase{"ScenarioWithoutName", {"--scenario"}, "--scenario needs a scenario name or file",
                                Default, ShowDialog, ""},
                      ParseCase{"ScenarioEmptyJoined", {"--scenario="}, "--scenario needs a scenario name or file",
                                Default, ShowDialog, ""},
                      ParseCase{"RegisterAndUnregister", {"/RegServer", "/UnregServer"},
                                "only one of the registration and server switches can be given", Default, ShowDialog,
                                ""},
                      ParseCase{"RegisterWithAuto", {"/RegServer", "--auto"},
                                "the registration and server switches cannot be combined with --auto or --headless",
                                Default, ShowDialog, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Besides the switches, the usage must show the report's final line format "result: pass|fail".
TEST(CommandLineUsageTest, DocumentsEveryOption) {
    const std::string usage = CheckupUsage();
    for (const char* option : {"--headless", "--auto", "--scenario", "--help", "/RegServer", "/UnregServer",
                               "/Embedding", "/Automation", "result: pass|fail"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The usage must describe the speakerphone test as running and must not carry the phrase about
// build availability.
TEST(CommandLineUsageTest, DescribesTheSpeakerphoneTestAsItRuns) {
    const std::string usage = CheckupUsage();
    EXPECT_EQ(usage.find("available in this build"), std::string::npos);
    EXPECT_NE(usage.find("The speakerphone test runs"), std::string::npos);
}

TEST(CommandLineTest, UnknownOptionIsNamedInTheError) {
    // The unknown option is named even when a valid option comes before it.
    EXPECT_NE(ParseCheckupCommandLine({"--auto", "--frobnicate"}).error.find("--frobnicate"), std::string::npos);
}

}  // namespace
