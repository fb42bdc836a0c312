// The microphone manager on a machine without the audio endpoint services:
// its control works through the mixer, with the mixer's scale and reports
// of changes only. A process of its own: once the endpoint services were
// found missing, the library never looks for them again.
#include <gtest/gtest.h>

#include <string>

#include "devhub/audio/microphone_device_manager.h"
#include "devhub/audio/tests/managers/callback_log.h"
#include "devhub/audio/tests/support/audio_world.h"
#include "sim/machine/machine.h"
#include "testing/watchdog.h"

namespace audio_test {
namespace {

constexpr ULONG kSpeakerphonePid = 0x0B22;
constexpr LONG kUntouched = 0x5A5A5A5A;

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

class NarrowMixerPathTest : public MixerPathTest {
protected:
    NarrowMixerPathTest() : MixerPathTest("volume-steps=100") {}
};

TEST_F(MixerPathTest, VolumesKeepTheMixersScale) {
    struct Case {
        LONG written;
        LONG read;
        double hardware;
    };
    const Case cases[] = {
        {65535, 65534, 1.0},  // full scale reads one step below
        {32768, 32768, 0.5},
        {0, 0, 0.0},
        {70000, 65534, 1.0},  // beyond the scale: clamped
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

// A control of 100 steps: every write sets its minimum; reads scale up.
TEST_F(NarrowMixerPathTest, EveryWriteOfANarrowControlSetsItsMinimum) {
    for (LONG written : {65535, 32768, 655}) {
        SCOPED_TRACE(written);
        ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_VOLUME, written), S_OK);
        EXPECT_EQ(sim::machine().State("speakerphone")->Snapshot().mic_volume, 0.0);
    }
    RunSimCommand("volume speakerphone mic 50");
    LONG value = kUntouched;
    ASSERT_EQ(manager->GetDeviceLONGProperty(id, RK_MDP_VOLUME, &value), S_OK);
    EXPECT_EQ(value, 32767);  // 50 of 100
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
