// The command language people and scripts use to drive the machine.
#include <gtest/gtest.h>

#include "sim/sim.h"
#include "sim/tests/world_fixture.h"

namespace {

// The speakerphone starts unplugged, so the first plug of it in the table has something to do.
TEST(CommandLanguage, CommandsAndTheirAnswers) {
    simtest::UseWorld("device mx7700-camera\ndevice mx7700-speakerphone unplugged");
    struct Case {
        const char* line;
        bool ok;
        const char* output;
    };
    // Cases run in order against one world and depend on those before: the second unplug fails
    // because the first succeeded, the second resume because the first woke the machine, and
    // "camera camera" reports the program set two lines earlier.
    const Case cases[] = {
        {"unplug camera", true, "camera: unplugged"},
        {"unplug camera", false, "\"camera\" is not plugged in"},
        {"plug camera", true, "camera: plugged in"},
        {"  plug   speakerphone ", true, "speakerphone: plugged in"},
        {"vanish speakerphone", true, "speakerphone: vanished"},
        {"plug toaster", false, "no device named \"toaster\""},
        {"plug", false, "usage: plug NAME"},
        {"sleep now", false, "usage: sleep"},
        {"sleep", true, "machine: asleep"},
        {"resume", true, "machine: awake"},
        {"resume", false, "the machine is not asleep"},
        {"fail camera", true, "camera: the next request will fail"},
        {"stall camera on", true, "camera: requests are held unanswered"},
        {"stall camera off", true, "camera: requests are answered"},
        {"stall camera forever", false, "\"stall\" needs on or off"},
        {"in-use camera maybe", false, "\"in-use\" needs yes or no"},
        {"in-use camera yes", true, "camera: in use by another-application"},
        {"in-use-by camera meeting-app", true, "camera: in use by meeting-app"},
        {"camera camera", true, "camera: pan 0 tilt 0 zoom 100 frames 0 idle in-use-by=meeting-app"},
        {"in-use-by camera none", true, "camera: free"},
        {"in-use-by camera meeting app", false, "usage: in-use-by NAME APP|none"},
        {"in-use-by camera a/b", false, "\"in-use-by\" needs a program name (letters, digits, '-' or '_') or none"},
        {"in-use-by speakerphone x", false, "no camera named \"speakerphone\""},
        {"camera speakerphone", false, "no camera named \"speakerphone\""},
        {"mic speakerphone stalled", true, "speakerphone: microphone stalled"},
        {"mic speakerphone loud", false, "\"mic\" needs ok, muted or stalled"},
        {"audio-start speakerphone fails", true, "speakerphone: audio streams will not start"},
        {"loop speakerphone no", true, "speakerphone: the loudspeaker is not heard"},
        {"volume speakerphone mic 40", true, "speakerphone: mic volume 40%"},
        {"volume speakerphone master 100", true, "speakerphone: master volume 100%"},
        {"volume speakerphone line-in 10", false, "speakerphone has no such control"},
        {"volume speakerphone mic 101", false, "\"volume\" needs mic, line-in, master or wave and a percentage from 0 to 100"},
        {"volume speakerphone bass 10", false, "\"volume\" needs mic, line-in, master or wave and a percentage from 0 to 100"},
        {"volume camera mic 10", false, "camera has no such control"},
        {"mute speakerphone mic on", true, "speakerphone: mic muted"},
        {"mute speakerphone wave off", true, "speakerphone: wave unmuted"},
        {"mute speakerphone mic maybe", false, "\"mute\" needs mic or wave and on or off"},
        {"audio-speed 4", true, "audio clock: 4 times real time"},
        {"audio-speed 1", true, "audio clock: 1 times real time"},
        {"audio-speed fast", false, "\"audio-speed\" needs a positive number"},
        {"audio-speed -2", false, "\"audio-speed\" needs a positive number"},
        {"fly away", false, "unknown command \"fly\" (try \"help\")"},
        {"", false, "empty command (try \"help\")"},
    };
    // Output is filled on failure too, so both the success flag and the exact text are checked for
    // every line.
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(sim::RunCommand(c.line, &output), c.ok) << c.line;
        EXPECT_EQ(output, c.output) << c.line;
    }
}

// Each line gives name, model, vendor:product id, plug state and, for cameras only, who holds it;
// the list ends with the machine's power state.
TEST(CommandLanguage, DevicesListsNamesModelsIdsAndState) {
    // Two devices of the same model; the second gets its own name through name=spare and shows as
    // free because nothing holds it.
    simtest::UseWorld(
        "device mx7700-camera in-use=yes\ndevice mx7700-speakerphone unplugged\ndevice webcam in-use-by=meeting-app\n"
        "device mx7700-camera name=spare");
    std::string output;
    ASSERT_TRUE(sim::RunCommand("devices", &output));
    EXPECT_EQ(output,
              "camera           mx7700-camera        2F7A:0B21  plugged  in-use-by=another-application\n"
              "speakerphone     mx7700-speakerphone  2F7A:0B22  unplugged\n"
              "webcam           webcam               1E4E:0110  plugged  in-use-by=meeting-app\n"
              "spare            mx7700-camera        2F7A:0B21  plugged  free\n"
              "# the machine is awake\n");
    // A stall is appended after the in-use column rather than replacing it.
    ASSERT_TRUE(sim::RunCommand("stall webcam on", &output));
    ASSERT_TRUE(sim::RunCommand("devices", &output));
    EXPECT_NE(output.find("webcam           webcam               1E4E:0110  plugged  in-use-by=meeting-app"
                          "  requests stalled\n"),
              std::string::npos)
        << output;
    // Audio devices have no in-use column; their faults follow the plug state in the order mic,
    // audio start, loop.
    simtest::UseWorld("device mx7700-speakerphone mic=muted audio-start=fails loop=no\ndevice onboard-audio mic=stalled");
    ASSERT_TRUE(sim::RunCommand("devices", &output));
    EXPECT_EQ(output,
              "speakerphone     mx7700-speakerphone  2F7A:0B22  plugged  mic muted  audio start fails  loop broken\n"
              "onboard-audio    onboard-audio        14F1:5043  plugged  mic stalled\n"
              "# the machine is awake\n");
    ASSERT_TRUE(sim::RunCommand("volume speakerphone mic 25", &output));
    ASSERT_TRUE(sim::RunCommand("mute speakerphone mic on", &output));
    // A volume of 0 is still listed, so a setting at zero is told apart from no setting.
    ASSERT_TRUE(sim::RunCommand("volume onboard-audio line-in 0", &output));
    ASSERT_TRUE(sim::RunCommand("devices", &output));
    EXPECT_EQ(output,
              "speakerphone     mx7700-speakerphone  2F7A:0B22  plugged  mic muted  audio start fails  loop broken"
              "  mic-volume=25%  mic-mute\n"
              "onboard-audio    onboard-audio        14F1:5043  plugged  mic stalled  line-in-volume=0%\n"
              "# the machine is awake\n");
}

// Help must mention each listed command, and the help command prints exactly the same text as
// CommandHelp.
TEST(CommandLanguage, HelpNamesEveryCommand) {
    std::string help = sim::CommandHelp();
    for (const char* command : {"devices", "plug NAME", "unplug NAME", "sleep", "resume", "help"})
        EXPECT_NE(help.find(command), std::string::npos) << command;
    std::string output;
    EXPECT_TRUE(sim::RunCommand("help", &output));
    EXPECT_EQ(output, help);
}

// The scenario command loads a shipped scenario by name; two-cameras yields two video interfaces.
TEST(CommandLanguage, ScenarioCommandReplacesTheWorld) {
    std::string output;
    EXPECT_TRUE(sim::RunCommand("scenario two-cameras", &output)) << output;
    EXPECT_EQ(simtest::WalkInterfaces(KSCATEGORY_VIDEO).size(), 2u);
    EXPECT_FALSE(sim::RunCommand("scenario no-such-world", &output));
    // The ".scenario" ending is added to the name, and the error begins with that file name.
    EXPECT_NE(output.find("no-such-world.scenario: cannot be read"), std::string::npos) << output;
}

}  // namespace
