// The command line: modes, component switches, scenario and the errors.
#include "checkup/command_line.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* name;
    std::vector<std::string> args;
    bool ok;
    RunMode mode;
    AppAction action;
    std::string scenario;
};
void PrintTo(const ParseCase& value, std::ostream* out) { *out << value.name; }

class CommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CommandLineTest, Parses) {
    const CommandLineParse parse = ParseCheckupCommandLine(GetParam().args);
    ASSERT_EQ(parse.ok, GetParam().ok) << parse.error;
    if (!parse.ok) {
        EXPECT_FALSE(parse.error.empty());
        return;
    }
    EXPECT_EQ(parse.options.mode, GetParam().mode);
    EXPECT_EQ(parse.options.action, GetParam().action);
    EXPECT_EQ(parse.options.scenario, GetParam().scenario);
}

using enum RunMode;
using enum AppAction;

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(ParseCase{"Nothing", {}, true, Default, ShowDialog, ""},
                      ParseCase{"Headless", {"--headless"}, true, Headless, ShowDialog, ""},
                      ParseCase{"Auto", {"--auto"}, true, Auto, ShowDialog, ""},
                      ParseCase{"AutoTwice", {"--auto", "--auto"}, true, Auto, ShowDialog, ""},
                      ParseCase{"ScenarioSeparate", {"--scenario", "two-cameras", "--auto"}, true, Auto, ShowDialog,
                                "two-cameras"},
                      ParseCase{"ScenarioJoined", {"--scenario=/tmp/x.scenario"}, true, Default, ShowDialog,
                                "/tmp/x.scenario"},
                      ParseCase{"Help", {"--help"}, true, Default, Help, ""},
                      ParseCase{"HelpWinsOverMode", {"--auto", "-h"}, true, Auto, Help, ""},
                      ParseCase{"RegServerSlash", {"/RegServer"}, true, Default, Register, ""},
                      ParseCase{"RegServerDashAnyCase", {"-regserver"}, true, Default, Register, ""},
                      ParseCase{"UnregServer", {"/UnregServer"}, true, Default, Unregister, ""},
                      ParseCase{"UnregServerDash", {"-UNREGSERVER"}, true, Default, Unregister, ""},
                      ParseCase{"Embedding", {"/Embedding"}, true, Default, Server, ""},
                      ParseCase{"Automation", {"-Automation"}, true, Default, Server, ""},
                      ParseCase{"UnknownLong", {"--bogus"}, false, Default, ShowDialog, ""},
                      ParseCase{"UnknownSlash", {"/Bogus"}, false, Default, ShowDialog, ""},
                      ParseCase{"StrayWord", {"camera"}, false, Default, ShowDialog, ""},
                      ParseCase{"AutoAndHeadless", {"--auto", "--headless"}, false, Default, ShowDialog, ""},
                      ParseCase{"ScenarioWithoutName", {"--scenario"}, false, Default, ShowDialog, ""},
                      ParseCase{"ScenarioEmptyJoined", {"--scenario="}, false, Default, ShowDialog, ""},
                      ParseCase{"RegisterAndUnregister", {"/RegServer", "/UnregServer"}, false, Default, ShowDialog,
                                ""},
                      ParseCase{"RegisterWithAuto", {"/RegServer", "--auto"}, false, Default, ShowDialog, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineUsageTest, DocumentsEveryOption) {
    const std::string usage = CheckupUsage();
    for (const char* option : {"--headless", "--auto", "--scenario", "--help", "/RegServer", "/UnregServer",
                               "/Embedding", "/Automation", "result: pass|fail"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(CommandLineTest, UnknownOptionIsNamedInTheError) {
    EXPECT_NE(ParseCheckupCommandLine({"--auto", "--frobnicate"}).error.find("--frobnicate"), std::string::npos);
}

}  // namespace
