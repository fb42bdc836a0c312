// The microphone manager on a machine without the audio endpoint services:
// its control works through the mixer, with the mixer's scale and reports
// of changes only. A process of its own: once the endpoint services were
// found missing, the library never looks for them again.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "devhub/audio/microphone_device_manager.h"
#include "devhub/audio/mixer_microphone_control.h"
#include "devhub/audio/tests/managers/callback_log.h"
#include "devhub/audio/tests/support/audio_world.h"
#include "devhub/audio/wave_device_enumeration.h"
#include "sim/machine/machine.h"
#include "testing/watchdog.h"

namespace audio_test {
namespace {

constexpr ULONG kSpeakerphonePid = 0x0B22;
constexpr LONG kUntouched = 0x5A5A5A5A;

// The wave input record of the speakerphone; false when there is none.
bool FindSpeakerphoneInput(AudioDeviceInfo* pInfo) {
    for (LONG index = 0; index < GetWaveDeviceCount(WaveFlow::kInput); ++index)
        if (SUCCEEDED(GetWaveDeviceByIndex(WaveFlow::kInput, index, pInfo)) &&
            pInfo->lProductId == static_cast<LONG>(kSpeakerphonePid))
            return true;
    return false;
}

// What a control reports, as "code value" lines.
class ControlReports : public IAudioMediaStreamEvent {
public:
    LONG OnMediaStreamEvent(LONG lCode, const AudioSample*, LONG, LONG lValue2, LONG) override {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(std::to_string(lCode) + " " + std::to_string(lValue2));
        return 0;
    }
    bool Has(const std::string& line) {
        std::lock_guard lock(m_mutex);
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class MixerPathTest : public ::testing::Test {
protected:
    explicit MixerPathTest(const std::string& settings = "")
        : world("machine endpoint-services=no\ndevice mx7700-speakerphone " + settings + "\ndevice onboard-audio\n"),
          manager(static_cast<IMicrophoneDeviceManager*>(world.TypeManager(DT_MICROPHONE))),
          id(world.DeviceId(DT_MICROPHONE, kSpeakerphonePid)) {}
    void SetUp() override {
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(id, 0);
        ASSERT_EQ(manager->RegisterCallback(&log), S_OK);
    }
    void TearDown() override { manager->UnregisterCallback(&log); }
    std::string Line(LONG prop, LONG value) {
        return "property " + std::to_string(id) + " " + std::to_string(prop) + " " + std::to_string(value);
    }

    Watchdog watchdog{std::chrono::seconds(60)};
    AudioWorld world;
    IMicrophoneDeviceManager* manager;
    LONG id;
    CallbackLog log;
};

TEST_F(MixerPathTest, VolumesKeepTheMixersScale) {
    struct Case {
        LONG written;
        LONG read;
        double hardware;
    };
    const Case cases[] = {
        {65535, 65535, 1.0},
        {32768, 32768, 0.5},
        {0, 0, 0.0},
        {70000, 65535, 1.0},  // beyond the scale: clamped
        {-5, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_VOLUME, c.written), S_OK);
        LONG value = kUntouched;
        ASSERT_EQ(manager->GetDeviceLONGProperty(id, RK_MDP_VOLUME, &value), S_OK);
        EXPECT_EQ(value, c.read);
        EXPECT_NEAR(sim::machine().State("speakerphone")->Snapshot().mic_volume, c.hardware, 0.001);
    }
    LONG access = kUntouched;
    ASSERT_EQ(manager->GetDevicePropertyAccessType(id, RK_MDP_VOLUME, &access), S_OK);
    EXPECT_EQ(access, RK_PROPERTY_READ_WRITE);
    ASSERT_EQ(manager->GetDevicePropertyAccessType(id, RK_MDP_MUTE, &access), S_OK);
    EXPECT_EQ(access, RK_PROPERTY_READ_WRITE);
    ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_MUTE, 1), S_OK);
    LONG mute = kUntouched;
    ASSERT_EQ(manager->GetDeviceLONGProperty(id, RK_MDP_MUTE, &mute), S_OK);
    EXPECT_EQ(mute, 1);
    EXPECT_TRUE(sim::machine().State("speakerphone")->Snapshot().mic_mute);
}

// Controls of 1, 100 and 65535 steps: a volume written lands on the
// control's nearest step (half volume on 100 steps is step 50, not silence)
// and reads back as that step's place on the scale.
TEST(MixerPathSteps, VolumesLandOnTheControlsNearestStep) {
    Watchdog watchdog{std::chrono::seconds(60)};
    struct Case {
        LONG written;
        unsigned step;  // the hardware's step, of steps
        LONG read;
    };
    struct Control {
        unsigned steps;
        std::vector<Case> cases;
    };
    const Control controls[] = {
        {1, {{0, 0, 0}, {32767, 0, 0}, {32768, 1, 65535}, {65535, 1, 65535}}},
        {100, {{32768, 50, 32768}, {327, 0, 0}, {328, 1, 655}, {40000, 61, 39976}, {65535, 100, 65535}}},
        {65535, {{32128, 32128, 32128}, {65535, 65535, 65535}, {1, 1, 1}}},
    };
    for (const Control& control : controls) {
        SCOPED_TRACE(control.steps);
        AudioWorld world("machine endpoint-services=no\ndevice mx7700-speakerphone volume-steps=" +
                         std::to_string(control.steps) + "\n");
        auto* manager = static_cast<IMicrophoneDeviceManager*>(world.TypeManager(DT_MICROPHONE));
        const LONG id = world.DeviceId(DT_MICROPHONE, kSpeakerphonePid);
        ASSERT_NE(manager, nullptr);
        for (const Case& c : control.cases) {
            SCOPED_TRACE(c.written);
            ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_VOLUME, c.written), S_OK);
            EXPECT_DOUBLE_EQ(sim::machine().State("speakerphone")->Snapshot().mic_volume,
                             static_cast<double>(c.step) / control.steps);
            LONG value = kUntouched;
            ASSERT_EQ(manager->GetDeviceLONGProperty(id, RK_MDP_VOLUME, &value), S_OK);
            EXPECT_EQ(value, c.read);
        }
    }
}

// A second connection to the device already connected (known by its name)
// leaves the control as it is: a change the mixer announced just before is
// still reported, as the connection it was announced to is still the one
// held.
TEST_F(MixerPathTest, ASecondConnectWithTheSameNameKeepsTheConnection) {
    AudioDeviceInfo info{};
    ASSERT_TRUE(FindSpeakerphoneInput(&info));
    ControlReports reports;
    CMicrophoneControl control;
    control.SetEventSink(&reports);
    ASSERT_EQ(control.Connect(&info), S_OK);
    RunSimCommand("volume speakerphone mic 50");  // announced; handled at the next pump
    ASSERT_EQ(control.Connect(&info), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return reports.Has(std::to_string(AUDIO_EVENT_MICROPHONE_VOLUME) + " 32768"); }));
    control.Disconnect();
}

// The mixer control reports a change once, and nothing while nothing
// changes.
TEST_F(MixerPathTest, OnlyChangesAreReported) {
    ASSERT_EQ(manager->EnableDevicePropertyEvents(id, RK_MDP_VOLUME), S_OK);
    PumpUntil([] { return false; }, 1500);  // more than a mute poll
    EXPECT_TRUE(log.With("property").empty());
    RunSimCommand("volume speakerphone mic 50");
    ASSERT_TRUE(PumpUntil([&] { return log.Count(Line(RK_MDP_VOLUME, 32768)) == 1; }));
    RunSimCommand("mute speakerphone mic on");
    ASSERT_TRUE(PumpUntil([&] { return log.Count(Line(RK_MDP_MUTE, 1)) == 1; }));
    PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(log.With("property"), (std::vector<std::string>{Line(RK_MDP_VOLUME, 32768), Line(RK_MDP_MUTE, 1)}));
}

// Recording needs no endpoint: the recorder's levels still come.
TEST_F(MixerPathTest, RecordingStillReportsEnergy) {
    ASSERT_EQ(manager->EnableDevicePropertyEvents(id, RK_MDP_ENERGY), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return log.Count("property " + std::to_string(id) + " 4 ") >= 3; }));
    ASSERT_EQ(manager->DisableDevicePropertyEvents(id, RK_MDP_ENERGY), S_OK);
}

}  // namespace
}  // namespace audio_test
