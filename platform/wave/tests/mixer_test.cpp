// The mixers of the audio devices: their lines and controls, values read and
// written on the device, and a change notice to every open mixer's window
// whoever made the change (a mixer, the endpoint volume, a person at the
// machine).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/endpointvolume.h"
#include "platform/audio/tests/audio_world.h"
#include "platform/com/com_runtime.h"
#include "platform/wave/tests/message_log_window.h"
#include "testing/watchdog.h"

namespace {

using namespace wavetest;

// "type:controls" per line of a mixer, e.g. "4:V" for a loudspeaker
// destination with a volume, "1008:VM" for its wave source.
std::vector<std::string> Lines(HMIXER mixer) {
    std::vector<std::string> lines;
    MIXERCAPSW caps{};
    // Passes the open mixer handle where a device ID goes.
    EXPECT_EQ(mixerGetDevCapsW(reinterpret_cast<UINT_PTR>(mixer), &caps, sizeof caps), MMSYSERR_NOERROR);
    for (DWORD d = 0; d < caps.cDestinations; ++d) {
        MIXERLINEW destination{};
        destination.cbStruct = sizeof destination;
        destination.dwDestination = d;
        EXPECT_EQ(mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(mixer), &destination,
                                    MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_DESTINATION),
                  MMSYSERR_NOERROR);
        // The destination comes first and its sources follow, which is the order the expected
        // strings in the tests list.
        std::vector<MIXERLINEW> all{destination};
        for (DWORD s = 0; s < destination.cConnections; ++s) {
            MIXERLINEW source{};
            source.cbStruct = sizeof source;
            source.dwDestination = d;
            source.dwSource = s;
            EXPECT_EQ(mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(mixer), &source,
                                        MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE),
                      MMSYSERR_NOERROR);
            all.push_back(source);
        }
        for (const MIXERLINEW& line : all) {
            char text[32];
            // The component type is printed in hex, so a type of 0x1008 gives "1008:".
            std::snprintf(text, sizeof text, "%lx:", static_cast<unsigned long>(line.dwComponentType));
            std::string entry = text;
            std::vector<MIXERCONTROLW> controls(line.cControls);
            MIXERLINECONTROLSW query{};
            query.cbStruct = sizeof query;
            query.dwLineID = line.dwLineID;
            query.cControls = line.cControls;
            query.cbmxctrl = sizeof(MIXERCONTROLW);
            query.pamxctrl = controls.data();
            // Lines with no controls, such as "7:", are not queried; their entry keeps only the
            // type.
            if (line.cControls > 0) {
                EXPECT_EQ(mixerGetLineControlsW(reinterpret_cast<HMIXEROBJ>(mixer), &query,
                                                MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ALL),
                          MMSYSERR_NOERROR);
            }
            for (const MIXERCONTROLW& control : controls)
                entry += control.dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME ? "V" : "M";
            lines.push_back(entry);
        }
    }
    return lines;
}

// The control of a type on the first line of a component type.
MIXERCONTROLW ControlOf(HMIXER mixer, DWORD component_type, DWORD control_type) {
    MIXERLINEW line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = component_type;
    MIXERCONTROLW control{};
    if (mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(mixer), &line,
                          MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
        return control;
    MIXERLINECONTROLSW query{};
    query.cbStruct = sizeof query;
    query.dwLineID = line.dwLineID;
    query.dwControlType = control_type;
    query.cControls = 1;
    query.cbmxctrl = sizeof control;
    query.pamxctrl = &control;
    mixerGetLineControlsW(reinterpret_cast<HMIXEROBJ>(mixer), &query,
                          MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE);
    return control;
}

MMRESULT Read(HMIXER mixer, DWORD control_id, DWORD* value) {
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = control_id;
    // One channel means a single value for the whole control.
    details.cChannels = 1;
    details.cbDetails = sizeof(DWORD);
    details.paDetails = value;
    return mixerGetControlDetailsW(reinterpret_cast<HMIXEROBJ>(mixer), &details, MIXER_OBJECTF_HMIXER);
}

MMRESULT Write(HMIXER mixer, DWORD control_id, DWORD value) {
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = control_id;
    details.cChannels = 1;
    details.cbDetails = sizeof(DWORD);
    // Points at the parameter's own copy, which lives for the whole call.
    details.paDetails = &value;
    return mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(mixer), &details, MIXER_OBJECTF_HMIXER);
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        // Sets up two devices; the onboard one has 100 volume steps, which later shows as that
        // device's volume maximum.
        audiotest::UseWorld("device mx7700-speakerphone\ndevice onboard-audio volume-steps=100\n");
    }
    void TearDown() override { CoUninitialize(); }
    HMIXER Open(bool capture, const char* text, HWND window = nullptr) {
        HMIXER mixer = nullptr;
        const int index = WaveIndexOf(capture, text);
        EXPECT_GE(index, 0);
        // Opens through the wave device number, with the direction flag saying which numbering it
        // is; CALLBACK_WINDOW is used only when a window is given, so its change notices go there.
        EXPECT_EQ(mixerOpen(&mixer, static_cast<UINT_PTR>(index), reinterpret_cast<DWORD_PTR>(window), 0,
                            (capture ? MIXER_OBJECTF_WAVEIN : MIXER_OBJECTF_WAVEOUT) |
                                (window ? CALLBACK_WINDOW : CALLBACK_NULL)),
                  MMSYSERR_NOERROR);
        return mixer;
    }
};

TEST_F(MixerTest, EachDeviceShowsItsLinesAndControls) {
    // One mixer per present device, so two.
    EXPECT_EQ(mixerGetNumDevs(), 2u);
    struct Case {
        const char* device;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"pid_0b22", {"4:V", "1008:VM", "7:", "1003:VM"}},
        {"ven_14f1", {"4:V", "1008:VM", "7:", "1002:V", "1003:VM"}},
    };
    for (const Case& c : cases) {
        HMIXER by_input = Open(true, c.device);
        HMIXER by_output = Open(false, c.device);
        EXPECT_EQ(Lines(by_input), c.lines) << c.device;
        EXPECT_EQ(Lines(by_output), c.lines) << c.device;  // one mixer per device, from either side
        EXPECT_EQ(mixerClose(by_input), MMSYSERR_NOERROR);
        EXPECT_EQ(mixerClose(by_output), MMSYSERR_NOERROR);
        // Once closed, the handle is no longer in the open set, so a second close finds nothing.
        EXPECT_EQ(mixerClose(by_output), MMSYSERR_INVALHANDLE);
    }
}

TEST_F(MixerTest, ValuesStayWithinEachDevicesSteps) {
    HMIXER speakerphone = Open(true, "pid_0b22");
    HMIXER onboard = Open(true, "ven_14f1");
    const MIXERCONTROLW wide = ControlOf(speakerphone, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, MIXERCONTROL_CONTROLTYPE_VOLUME);
    const MIXERCONTROLW narrow = ControlOf(onboard, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, MIXERCONTROL_CONTROLTYPE_VOLUME);
    // The speakerphone uses the full 16-bit range, while the onboard device's maximum is its 100
    // steps.
    EXPECT_EQ(wide.Bounds.dwMaximum, 65535u);
    EXPECT_EQ(narrow.Bounds.dwMaximum, 100u);
    DWORD value = 0;
    ASSERT_EQ(Read(speakerphone, wide.dwControlID, &value), MMSYSERR_NOERROR);
    EXPECT_EQ(value, 65535u);  // devices start at full volume
    EXPECT_EQ(Write(onboard, narrow.dwControlID, 40), MMSYSERR_NOERROR);
    EXPECT_EQ(Read(onboard, narrow.dwControlID, &value), MMSYSERR_NOERROR);
    EXPECT_EQ(value, 40u);
    // 101 is one above the maximum of 100, so it is refused, not clamped.
    EXPECT_EQ(Write(onboard, narrow.dwControlID, 101), MMSYSERR_INVALPARAM);
    // 99 is not a control ID of this mixer.
    EXPECT_EQ(Read(onboard, 99, &value), MIXERR_INVALCONTROL);
    const MIXERCONTROLW mute = ControlOf(speakerphone, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, MIXERCONTROL_CONTROLTYPE_MUTE);
    EXPECT_EQ(Write(speakerphone, mute.dwControlID, 1), MMSYSERR_NOERROR);
    EXPECT_EQ(Read(speakerphone, mute.dwControlID, &value), MMSYSERR_NOERROR);
    EXPECT_EQ(value, 1u);
    mixerClose(speakerphone);
    mixerClose(onboard);
}

// One state, two views: the endpoint volume and the mixer show the same
// microphone, and every change reaches the windows of the open mixers.
TEST_F(MixerTest, EveryChangeReachesEveryMixerWindowAndTheEndpointShowsIt) {
    // Bounds the whole test, since the waits below pump messages.
    Watchdog watchdog(std::chrono::seconds(20));
    MessageLogWindow first;
    MessageLogWindow second;
    HMIXER mixer = Open(true, "pid_0b22", first.hwnd());
    HMIXER other = Open(false, "pid_0b22", second.hwnd());
    HMIXER onboard = Open(true, "ven_14f1", second.hwnd());
    const MIXERCONTROLW volume = ControlOf(mixer, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, MIXERCONTROL_CONTROLTYPE_VOLUME);
    ComPtr<IAudioEndpointVolume> endpoint;
    ASSERT_EQ(audiotest::FindEndpoint(eCapture, u"Speakerphone")
                  ->Activate(IAudioEndpointVolume::kIID, CLSCTX_ALL, nullptr, endpoint.PutVoid()),
              S_OK);
    // 16384 of 65535 is about 0.25, which the endpoint volume must then show as its scalar.
    ASSERT_EQ(Write(mixer, volume.dwControlID, 16384), MMSYSERR_NOERROR);
    float level = 0;
    ASSERT_EQ(endpoint->GetMasterVolumeLevelScalar(&level), S_OK);
    EXPECT_NEAR(level, 0.25, 0.001);
    ASSERT_EQ(endpoint->SetMute(TRUE, nullptr), S_OK);
    // Three changes from three sources: the mixer write, the endpoint mute and the machine's own
    // volume command. Each must send one control change to each open mixer of the device.
    audiotest::RunSimCommand("volume speakerphone mic 50");
    ASSERT_TRUE(first.WaitFor(MM_MIXM_CONTROL_CHANGE, 3));
    ASSERT_TRUE(second.WaitFor(MM_MIXM_CONTROL_CHANGE, 3));
    std::vector<LPARAM> controls;
    for (const LoggedMessage& m : first.messages()) {
        // Every notice to the first window names the mixer opened on that window.
        EXPECT_EQ(reinterpret_cast<HMIXER>(m.wparam), mixer);
        controls.push_back(m.lparam);
    }
    const MIXERCONTROLW mute = ControlOf(mixer, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, MIXERCONTROL_CONTROLTYPE_MUTE);
    const std::vector<LPARAM> expected = {static_cast<LPARAM>(volume.dwControlID), static_cast<LPARAM>(mute.dwControlID),
                                          static_cast<LPARAM>(volume.dwControlID)};
    EXPECT_EQ(controls, expected);
    // The second window also holds the onboard mixer, but only the speakerphone's output-side
    // mixer should have sent it notices so far.
    for (const LoggedMessage& m : second.messages()) EXPECT_EQ(reinterpret_cast<HMIXER>(m.wparam), other);
    DWORD value = 0;
    ASSERT_EQ(Read(mixer, mute.dwControlID, &value), MMSYSERR_NOERROR);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(Read(mixer, volume.dwControlID, &value), MMSYSERR_NOERROR);
    // The command's 50 percent of 65535 reads back as 32768.
    EXPECT_EQ(value, 32768u);
    // Writing what is already there is no change.
    first.Clear();
    ASSERT_EQ(Write(mixer, volume.dwControlID, 32768), MMSYSERR_NOERROR);
    // The onboard line volume starts at full, so writing 1 is a real change and yields the second
    // window's fourth notice.
    ASSERT_EQ(Write(onboard, ControlOf(onboard, MIXERLINE_COMPONENTTYPE_SRC_LINE, MIXERCONTROL_CONTROLTYPE_VOLUME).dwControlID, 1),
              MMSYSERR_NOERROR);  // a second message as a barrier: the first came before it or not at all
    ASSERT_TRUE(second.WaitFor(MM_MIXM_CONTROL_CHANGE, 4));
    // The first window's count is still 0 after the barrier arrived, so the unchanged volume write
    // sent no notice.
    EXPECT_EQ(first.Count(MM_MIXM_CONTROL_CHANGE), 0u);
    mixerClose(mixer);
    mixerClose(other);
    mixerClose(onboard);
}

TEST_F(MixerTest, AMixerOfAGoneDeviceAnswersNoDriver) {
    HMIXER mixer = Open(true, "pid_0b22");
    const MIXERCONTROLW volume = ControlOf(mixer, MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, MIXERCONTROL_CONTROLTYPE_VOLUME);
    audiotest::RunSimCommand("unplug speakerphone");
    DWORD value = 0;
    // The handle stays open after the unplug, but its control reads fail with NODRIVER.
    EXPECT_EQ(Read(mixer, volume.dwControlID, &value), MMSYSERR_NODRIVER);
    // Closing still succeeds, so the handle can be released after its device is gone.
    EXPECT_EQ(mixerClose(mixer), MMSYSERR_NOERROR);
    HMIXER none = nullptr;
    // Only mixer IDs 0 and 1 exist.
    EXPECT_EQ(mixerOpen(&none, 5, 0, 0, MIXER_OBJECTF_MIXER), MMSYSERR_BADDEVICEID);
    // 0x12340 is at or above kFirstHandle, so it is taken as a handle, not a device number; since
    // no such handle is open, the answer is INVALHANDLE, not BADDEVICEID.
    EXPECT_EQ(mixerOpen(&none, 0x12340, 0, 0, MIXER_OBJECTF_HWAVEIN), MMSYSERR_INVALHANDLE);
}

}  // namespace
