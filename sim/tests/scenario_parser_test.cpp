// Scenario text: what good lines produce and the exact complaint for each
// kind of malformed line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/machine/scenario_parser.h"
#include "sim/sim.h"

namespace {

using sim::ParseScenario;
using sim::Scenario;

// Names come from the model, so mx7700-camera gives "camera", and repeats get 2, 3 and so on. An
// explicit name= is claimed first, and automatic names skip any name already taken.
TEST(ScenarioParser, GoodLines) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // In the seven-webcam case, webcam2 and webcam5 are claimed explicitly. The plain lines then
    // get webcam, webcam3 (2 is taken), webcam4, webcam6 (5 is taken) and webcam7, all listed in
    // line order. webcam02 does not claim webcam2, since names compare as text.
    const Case cases[] = {
        {"", {}},
        {"# only a comment\n\n   \n", {}},
        {"device mx7700-camera", {"camera"}},
        {"device mx7700-camera\ndevice mx7700-camera\ndevice mx7700-camera", {"camera", "camera2", "camera3"}},
        {"device mx7700-camera   # trailing comment", {"camera"}},
        {"device mx7700-camera name=camera\ndevice mx7700-camera", {"camera", "camera2"}},
        {"device mx7700-camera\ndevice mx7700-camera name=camera2\ndevice mx7700-camera", {"camera", "camera2", "camera3"}},
        {"device mx7700-camera name=front\ndevice mx7700-camera", {"front", "camera"}},
        {"device mx7700-speakerphone speaker=no\ndevice onboard-audio\ndevice keyboard\ndevice webcam",
         {"speakerphone", "onboard-audio", "keyboard", "webcam"}},
        {"device webcam\ndevice keyboard\ndevice webcam\ndevice keyboard", {"webcam", "keyboard", "webcam2", "keyboard2"}},
        {"device webcam name=webcam2\ndevice webcam\ndevice webcam\ndevice webcam name=webcam5\ndevice webcam\n"
         "device webcam\ndevice webcam",
         {"webcam2", "webcam", "webcam3", "webcam5", "webcam4", "webcam6", "webcam7"}},
        {"device keyboard name=webcam\ndevice webcam\ndevice keyboard name=webcam3\ndevice webcam\ndevice webcam",
         {"webcam", "webcam2", "webcam3", "webcam4", "webcam5"}},
        {"device webcam name=webcam02\ndevice webcam\ndevice webcam", {"webcam02", "webcam", "webcam2"}},
        {"\tdevice  mx7700-camera\tpid=0b24  vid=2F7A noenum=0 oemtype=3 customtype=1001 excl=2,3 isorv=1 depth=2 "
         "in-use=yes effects=blur,frame unplugged \"friendly=A B\"",
         {"camera"}},
        {"device mx7700-camera video.noenum=1 hid.depth=0", {"camera"}},
    };
    for (const Case& c : cases) {
        Scenario scenario;
        std::string error;
        // ASSERT stops at the first text that fails to parse, printing the text and the parser's
        // error.
        ASSERT_TRUE(ParseScenario(c.text, "t.scenario", &scenario, &error)) << c.text << "\n" << error;
        std::vector<std::string> names;
        // Names are compared in line order, so the order of devices in the scenario is checked
        // too.
        for (const auto& device : scenario.devices) names.push_back(device.name);
        EXPECT_EQ(names, c.names) << c.text;
    }
}

// audio-start=fails and loop=no each set a flag. A device without loop keeps loop_broken false,
// and a text with no machine line leaves endpoint services on.
TEST(ScenarioParser, AudioSettingsLandInTheDevice) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario("device mx7700-speakerphone mic=stalled audio-start=fails loop=no\n"
                              "device onboard-audio mic=muted",
                              "t", &scenario, &error))
        << error;
    EXPECT_EQ(scenario.devices.at(0).mic, "stalled");
    EXPECT_TRUE(scenario.devices.at(0).audio_start_fails);
    EXPECT_TRUE(scenario.devices.at(0).loop_broken);
    EXPECT_EQ(scenario.devices.at(1).mic, "muted");
    EXPECT_FALSE(scenario.devices.at(1).loop_broken);
    EXPECT_TRUE(scenario.machine.endpoint_services);
}

TEST(ScenarioParser, MixerAndMachineSettings) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario("machine endpoint-services=no\n"
                              "device mx7700-speakerphone noise-cancellation=no\n"
                              "device onboard-audio volume-steps=100",
                              "t", &scenario, &error))
        << error;
    ASSERT_EQ(scenario.devices.size(), 2u);  // the machine line is no device
    EXPECT_FALSE(scenario.machine.endpoint_services);
    EXPECT_FALSE(scenario.devices.at(0).noise_cancellation);
    // A speakerphone without volume-steps gets 65535, the top of the accepted 1 to 65535 range.
    EXPECT_EQ(scenario.devices.at(0).volume_steps, 65535u);
    EXPECT_EQ(scenario.devices.at(1).volume_steps, 100u);
}

TEST(ScenarioParser, SettingsLandInTheDevice) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario("device mx7700-camera pid=0B24 unplugged in-use=yes effects=blur,frame video.excl=4",
                              "t", &scenario, &error))
        << error;
    const sim::ScenarioDevice& device = scenario.devices.at(0);
    // pid is read as four hex digits, so 0B24 becomes 0x0B24. vid is not given, so it stays empty
    // rather than zero.
    EXPECT_EQ(device.pid, WORD{0x0B24});
    EXPECT_FALSE(device.vid.has_value());
    EXPECT_TRUE(device.unplugged);
    // in-use=yes without a holder records a default program name.
    EXPECT_EQ(device.in_use_by, "another-application");
    EXPECT_EQ(device.effects, (std::vector<std::string>{"blur", "frame"}));
    // video.excl=4 becomes a single driver value tied to the video function, stored under the
    // registry name expected below, with one byte per listed number.
    ASSERT_EQ(device.driver_values.size(), 1u);
    EXPECT_EQ(device.driver_values[0].function, "video");
    EXPECT_EQ(device.driver_values[0].value_name, "PelloraExclDevs");
    EXPECT_EQ(device.driver_values[0].data, (std::vector<BYTE>{4}));
}

TEST(ScenarioParser, MalformedLinesNameFileLineAndProblem) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"camera mx7700-camera", "w.scenario:1: unknown statement \"camera\" (expected \"device\" or \"machine\")"},
        {"# fine\ndevice", "w.scenario:2: \"device\" needs a model name"},
        {"device mx7701-camera", "w.scenario:1: unknown device model \"mx7701-camera\""},
        {"device mx7700-camera colour=red", "w.scenario:1: unknown setting \"colour\""},
        {"device mx7700-camera pid", "w.scenario:1: setting \"pid\" needs a value"},
        {"device mx7700-camera pid=B24", "w.scenario:1: bad value \"B24\" for \"pid\" (expected 4 hex digits)"},
        {"device mx7700-camera vid=2F7G", "w.scenario:1: bad value \"2F7G\" for \"vid\" (expected 4 hex digits)"},
        {"device mx7700-camera noenum=yes", "w.scenario:1: bad value \"yes\" for \"noenum\" (expected a number or none)"},
        {"device mx7700-camera excl=2,,3",
         "w.scenario:1: bad value \"2,,3\" for \"excl\" (expected numbers 0 to 255 separated by commas)"},
        {"device mx7700-camera excl=256",
         "w.scenario:1: bad value \"256\" for \"excl\" (expected numbers 0 to 255 separated by commas)"},
        {"device mx7700-camera in-use=maybe", "w.scenario:1: bad value \"maybe\" for \"in-use\" (expected yes or no)"},
        {"device webcam speaker=no", "w.scenario:1: \"speaker\" does not apply to webcam"},
        {"device webcam mic=muted", "w.scenario:1: \"mic\" does not apply to webcam"},
        {"device onboard-audio mic=deaf", "w.scenario:1: bad value \"deaf\" for \"mic\" (expected ok, muted or stalled)"},
        {"device mx7700-speakerphone audio-start=no",
         "w.scenario:1: bad value \"no\" for \"audio-start\" (expected ok or fails)"},
        {"device onboard-audio loop=no", "w.scenario:1: \"loop\" does not apply to onboard-audio"},
        {"device keyboard in-use=yes", "w.scenario:1: \"in-use\" does not apply to keyboard"},
        {"device keyboard in-use-by=app", "w.scenario:1: \"in-use-by\" does not apply to keyboard"},
        {"device webcam in-use-by=a/b",
         "w.scenario:1: bad value \"a/b\" for \"in-use-by\" (expected a program name (letters, digits, '-' or '_'))"},
        {"device mx7700-camera zoom=maybe", "w.scenario:1: bad value \"maybe\" for \"zoom\" (expected yes or no)"},
        {"device onboard-audio zoom=no", "w.scenario:1: \"zoom\" does not apply to onboard-audio"},
        {"device onboard-audio volume-steps=0",
         "w.scenario:1: bad value \"0\" for \"volume-steps\" (expected 1 to 65535)"},
        {"device mx7700-camera volume-steps=10", "w.scenario:1: \"volume-steps\" does not apply to mx7700-camera"},
        {"device onboard-audio noise-cancellation=yes",
         "w.scenario:1: \"noise-cancellation\" does not apply to onboard-audio"},
        {"machine endpoint-services=maybe",
         "w.scenario:1: bad value \"maybe\" for \"endpoint-services\" (expected yes or no)"},
        {"machine speed=2", "w.scenario:1: unknown machine setting \"speed\""},
        {"machine endpoint-services", "w.scenario:1: setting \"endpoint-services\" needs a value"},
        {"device mx7700-camera unplugged=yes", "w.scenario:1: \"unplugged\" takes no value"},
        {"device mx7700-camera audio.noenum=1", "w.scenario:1: mx7700-camera has no function \"audio\""},
        {"device mx7700-camera video.pid=0B24", "w.scenario:1: \"pid\" cannot be limited to a function"},
        {"device mx7700-camera name=my camera", "w.scenario:1: unknown setting \"camera\""},
        {"device mx7700-camera name=a/b",
         "w.scenario:1: bad value \"a/b\" for \"name\" (expected letters, digits, '-' or '_')"},
        {"device mx7700-camera pid=0B24 pid=0B21", "w.scenario:1: setting \"pid\" is given twice"},
        {"device mx7700-camera \"friendly=Board", "w.scenario:1: unterminated quote"},
        {"device webcam name=cam\n\ndevice keyboard name=cam", "w.scenario:3: device name \"cam\" is already used"},
        {"device \x1b]0;owned\x07", "w.scenario:1: unknown device model \"\\x1B]0;owned\\x07\""},
        {"device mx7700-camera\x9b", "w.scenario:1: unknown device model \"mx7700-camera\\x9B\""},
    };
    for (const Case& c : cases) {
        Scenario scenario;
        // Acts as a sentinel: a refused text must leave the scenario it was given unchanged, and
        // source checks that.
        scenario.source = "untouched";
        std::string error;
        EXPECT_FALSE(ParseScenario(c.text, "w.scenario", &scenario, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_EQ(scenario.source, "untouched") << c.text;
    }
}

// A line may be as long as the limit, not longer; the error comes before
// any word of it is looked at.
TEST(ScenarioParser, LongLinesAreRefusedWithTheirPlace) {
    // The prefix up to and including "friendly=" is 24 characters and the closing quote adds 1. So
    // 25 plus (limit minus 25) x's makes a line of exactly the limit.
    const std::string longest = "device webcam \"friendly=" +
                                std::string(sim::kMaxScenarioLineChars - 25, 'x') + "\"";
    ASSERT_EQ(longest.size(), sim::kMaxScenarioLineChars);
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(ParseScenario(longest, "w.scenario", &scenario, &error)) << error;
    EXPECT_FALSE(ParseScenario("# fine\n" + longest + "x\ndevice toaster", "w.scenario", &scenario, &error));
    EXPECT_EQ(error, "w.scenario:2: line longer than " + std::to_string(sim::kMaxScenarioLineChars) + " characters");
}

// Every scenario that ships must load.
TEST(ShippedScenarios, AllParse) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SIM_SCENARIO_DIR)) {
        // Other files in the directory are skipped and not counted.
        if (entry.path().extension() != ".scenario") continue;
        ++files;
        std::string error;
        // The name is passed without its directory or extension.
        EXPECT_TRUE(sim::LoadScenario(entry.path().stem().string(), &error)) << error;
    }
    // Without this check, an empty or misnamed directory would pass with no file checked.
    EXPECT_GT(files, 0);
}

TEST(ShippedScenarios, MalformedFileIsRefusedWithItsPlace) {
    std::filesystem::path file = std::filesystem::temp_directory_path() / "sim-broken-test.scenario";
    {
        std::ofstream out(file);
        out << "device mx7700-camera\ndevice toaster\n";
    }
    std::string error;
    EXPECT_FALSE(sim::LoadScenario(file.string(), &error));
    EXPECT_EQ(error, file.string() + ":2: unknown device model \"toaster\"");
    std::filesystem::remove(file);
}

}  // namespace
