// The microphone the manager serves, checked on every use: after an unplug
// the ID serves nothing, after a renumbering it serves the microphone it now
// names, levels keep the label of the microphone recorded, a failed start of
// recording labels nothing with -1, and the default device is wave input 0
// only when the core knows it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "devhub/audio/microphone_device_manager.h"
#include "devhub/audio/tests/managers/callback_log.h"
#include "devhub/audio/tests/support/audio_world.h"
#include "sim/machine/machine.h"
#include "testing/watchdog.h"

namespace audio_test {
namespace {

constexpr ULONG kSpeakerphonePid = 0x0B22;
constexpr int kCoreCopyMs = 20000;  // the core's copy follows a change by 2 s

// The core's microphones in index order.
std::vector<LONG> Microphones(IRKDeviceManager* core) {
    std::vector<LONG> ids;
    LONG count = 0;
    if (FAILED(core->GetDeviceCount(DT_MICROPHONE, &count))) return ids;
    for (LONG i = 0; i < count; ++i) {
        LONG id = 0;
        if (SUCCEEDED(core->GetDeviceByIndex(DT_MICROPHONE, i, &id))) ids.push_back(id);
    }
    return ids;
}

double MicVolume(const char* name) { return sim::machine().State(name)->Snapshot().mic_volume; }

// Two speakerphones, "speakerphone" and "speakerphone2".
class MicrophoneEventDeviceTest : public ::testing::Test {
protected:
    MicrophoneEventDeviceTest()
        : world("device mx7700-speakerphone\ndevice mx7700-speakerphone\n"),
          manager(static_cast<IMicrophoneDeviceManager*>(world.TypeManager(DT_MICROPHONE))),
          ids(Microphones(world.core())) {}
    void SetUp() override {
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(ids.size(), 2u);
        ASSERT_EQ(manager->RegisterCallback(&log), S_OK);
    }
    void TearDown() override { manager->UnregisterCallback(&log); }
    // The ID the core gives the named speakerphone now: the one through
    // which a write of a quarter volume reaches it.
    LONG IdOf(const std::string& name) {
        for (LONG id : Microphones(world.core())) {
            RunSimCommand("volume " + name + " mic 100");
            if (manager->SetDeviceLONGProperty(id, RK_MDP_VOLUME, 16384) == S_OK && MicVolume(name.c_str()) == 0.25)
                return id;
        }
        return 0;
    }

    // The control's volume reports, whatever device they name.
    std::vector<std::string> VolumeReports() {
        std::vector<std::string> lines;
        for (const std::string& line : log.With("property ")) {
            std::istringstream words(line);
            std::string word;
            LONG device = 0, prop = -1;
            words >> word >> device >> prop;
            if (prop == RK_MDP_VOLUME) lines.push_back(line);
        }
        return lines;
    }

    Watchdog watchdog{std::chrono::seconds(90)};
    AudioWorld world;
    IMicrophoneDeviceManager* manager;
    std::vector<LONG> ids;
    CallbackLog log;
};

// Once the microphone served is unplugged and the core has let it go, its ID
// is refused like any ID that names no microphone.
TEST_F(MicrophoneEventDeviceTest, AnUnpluggedMicrophoneIsNoLongerServed) {
    const LONG id = IdOf("speakerphone");
    ASSERT_NE(id, 0);
    RunSimCommand("unplug speakerphone");
    ASSERT_TRUE(PumpUntil([&] { return Microphones(world.core()).size() == 1; }, kCoreCopyMs));
    LONG value = 0, range[4] = {};
    const struct {
        const char* what;
        std::function<LONG()> call;
    } cases[] = {
        {"set volume", [&] { return manager->SetDeviceLONGProperty(id, RK_MDP_VOLUME, 100); }},
        {"set mute", [&] { return manager->SetDeviceLONGProperty(id, RK_MDP_MUTE, 1); }},
        {"get volume", [&] { return manager->GetDeviceLONGProperty(id, RK_MDP_VOLUME, &value); }},
        {"get mute", [&] { return manager->GetDeviceLONGProperty(id, RK_MDP_MUTE, &value); }},
        {"access type", [&] { return manager->GetDevicePropertyAccessType(id, RK_MDP_VOLUME, &value); }},
        {"attributes", [&] { return manager->GetDevicePropertyAttributes(id, RK_MDP_VOLUME, &range[0], &range[1], &range[2], &range[3]); }},
        {"enable volume", [&] { return manager->EnableDevicePropertyEvents(id, RK_MDP_VOLUME); }},
        {"enable mute", [&] { return manager->EnableDevicePropertyEvents(id, RK_MDP_MUTE); }},
        {"enable energy", [&] { return manager->EnableDevicePropertyEvents(id, RK_MDP_ENERGY); }},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call(), E_FAIL) << c.what;
}

// After a sleep in which the first speakerphone went, the devices are
// numbered anew and the first one's ID names the second: volume and mute
// act on the second.
TEST_F(MicrophoneEventDeviceTest, ARenumberedIdActsOnTheMicrophoneItNowNames) {
    const LONG id = IdOf("speakerphone");
    ASSERT_NE(id, 0);
    RunSimCommand("sleep");
    RunSimCommand("unplug speakerphone");
    RunSimCommand("resume");
    ASSERT_TRUE(PumpUntil([&] { return Microphones(world.core()) == std::vector<LONG>{id}; }, kCoreCopyMs))
        << "the second speakerphone did not take the first one's ID";
    ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_VOLUME, 16384), S_OK);
    EXPECT_EQ(MicVolume("speakerphone2"), 0.25);
    ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_MUTE, 1), S_OK);
    EXPECT_TRUE(sim::machine().State("speakerphone2")->Snapshot().mic_mute);
    RunSimCommand("volume speakerphone2 mic 50");
    LONG value = 0;
    ASSERT_EQ(manager->GetDeviceLONGProperty(id, RK_MDP_VOLUME, &value), S_OK);
    EXPECT_EQ(value, 32768);
}

// Levels carry the microphone recorded, also while the control serves
// another one; and a failed start of recording elsewhere leaves the control's
// reports under the ID they belong to, never -1.
TEST_F(MicrophoneEventDeviceTest, ReportsCarryTheMicrophoneTheyComeFrom) {
    const LONG recorded = ids[0], other = ids[1];
    ASSERT_EQ(manager->EnableDevicePropertyEvents(recorded, RK_MDP_ENERGY), S_OK);
    LONG value = 0;
    ASSERT_EQ(manager->GetDeviceLONGProperty(other, RK_MDP_VOLUME, &value), S_OK);  // the control moves on
    log.Clear();
    ASSERT_TRUE(PumpUntil([&] { return log.Count("property " + std::to_string(recorded) + " 4 ") >= 3; }));
    EXPECT_TRUE(log.With("property " + std::to_string(other) + " 4 ").empty());

    ASSERT_EQ(manager->EnableDevicePropertyEvents(999, RK_MDP_ENERGY), E_FAIL);
    log.Clear();
    ASSERT_TRUE(PumpUntil([&] { return VolumeReports().size() >= 2; }));
    EXPECT_TRUE(log.With("property -1 ").empty());
    for (const std::string& line : VolumeReports()) EXPECT_EQ(line.rfind("property " + std::to_string(other) + " ", 0), 0u) << line;
}

// The default device is the core's ID of wave input 0, or none when the core
// does not list that device among its microphones.
TEST(MicrophoneDefaultDevice, IsWaveInputZeroWhenTheCoreKnowsIt) {
    Watchdog watchdog{std::chrono::seconds(60)};
    const struct {
        const char* scenario;
        bool found;
    } cases[] = {
        {"device mx7700-speakerphone\ndevice mx7700-speakerphone name=second\n", true},
        {"device mx7700-speakerphone noenum=1\ndevice mx7700-speakerphone name=second\n", false},
        {"device mx7700-camera\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        AudioWorld world(c.scenario);
        auto* manager = static_cast<IMicrophoneDeviceManager*>(world.TypeManager(DT_MICROPHONE));
        ASSERT_NE(manager, nullptr);
        LONG id = -1;
        EXPECT_EQ(manager->GetDefaultDevice(&id), c.found ? S_OK : E_FAIL);
        if (!c.found) {
            EXPECT_EQ(id, 0);
            continue;
        }
        // Wave input 0 is the first speakerphone: a write through the ID moves it.
        ASSERT_EQ(manager->SetDeviceLONGProperty(id, RK_MDP_VOLUME, 16384), S_OK);
        EXPECT_EQ(MicVolume("speakerphone"), 0.25);
        EXPECT_EQ(MicVolume("second"), 1.0);
    }
}

}  // namespace
}  // namespace audio_test
