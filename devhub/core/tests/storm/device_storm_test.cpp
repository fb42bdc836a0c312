// Many plug, unplug, vanish and sleep cycles in random order across several
// devices, with the real explorer and service helper behind the core and a
// client sink in front. Afterwards the client's picture, replayed from the
// events alone, must equal the machine's: nothing lost, nothing doubled.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "devhub/core/device_manager.h"
#include "devhub/core/tests/storm/storm_devices.h"
#include "devhub/core/tests/support/event_recorder.h"
#include "testing/message_pump.h"
#include "testing/watchdog.h"
#include "devhub/entry/device_manager_wrapper.h"
#include "sim/sim.h"

using devhub_test::CountClasses;
using devhub_test::EventRecorder;
using devhub_test::kStormDeviceCount;
using devhub_test::kStormDevices;
using devhub_test::PumpMessagesUntil;

namespace {


// Devices by ID and class, as the client learns them from events.
struct Replay {
    // Each device ID maps to the class its last arrival line gave; a "reset" line empties the map.
    std::map<LONG, LONG> devices;
    // Arrivals of an ID already in the map; a removal of an ID not in it counts as lost.
    int doubled = 0;
    int lost = 0;
};

// Replays the lines in order. Lines that fit neither the arrival nor the removal format ("pnp
// ...", "power ...", "extended") are skipped. For example, "arrival 3 1", "arrival 3 1", "removal
// 2 2" ends with devices {3: 1}, doubled 1 and lost 1.
Replay ReplayEvents(const std::vector<std::string>& lines) {
    Replay replay;
    for (const std::string& line : lines) {
        LONG id = 0, cls = 0;
        if (line == "reset") {
            replay.devices.clear();
        } else if (std::sscanf(line.c_str(), "arrival %d %d", &id, &cls) == 2) {
            // The check comes before the assignment, because the assignment would make the ID
            // present either way.
            replay.doubled += replay.devices.count(id) != 0 ? 1 : 0;
            replay.devices[id] = cls;
        } else if (std::sscanf(line.c_str(), "removal %d %d", &id, &cls) == 2) {
            replay.lost += replay.devices.erase(id) == 0 ? 1 : 0;
        }
    }
    return replay;
}

// Counts the replayed devices whose last arrival reported class lClass.
int CountOf(const Replay& replay, LONG lClass) {
    int n = 0;
    for (const auto& [id, cls] : replay.devices) n += cls == lClass ? 1 : 0;
    return n;
}

class DeviceStormTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The scenario is loaded before the core is made, so Initialize sees the default machine.
        ASSERT_TRUE(sim::LoadScenario("default", &error)) << error;
        core = new CDeviceManager();
        // A short settle delay lets list updates follow the storm's steps quickly.
        core->SetUpdateSettleDelayForTesting(5);
        ASSERT_EQ(S_OK, core->Initialize(DT_VIDEO | DT_MICROPHONE | DT_SPEAKER));
        wrapper = std::make_unique<CDeviceManagerWrapper>(core);
        ASSERT_EQ(0, wrapper->RegisterEvents(&sink));
    }
    void TearDown() override {
        // The wrapper goes before the core is released. The core is released only if SetUp got as
        // far as creating it.
        wrapper.reset();
        if (core != nullptr) {
            EXPECT_EQ(S_OK, core->Release());
        }
    }
    void Run(const std::string& command) {
        std::string output;
        ASSERT_TRUE(sim::RunCommand(command, &output)) << command << ": " << output;
    }
    // Per-device removal registrations, as device-type managers make them,
    // so that removals also reach the map through its own window.
    void RegisterListedDevices() {
        // Only video and microphone devices get per-device registrations; a class whose count
        // fails is skipped.
        for (LONG lClass : {DT_VIDEO, DT_MICROPHONE}) {
            LONG lCount = 0;
            if (FAILED(core->GetDeviceCount(lClass, &lCount))) continue;
            for (LONG i = 0; i < lCount; ++i) {
                LONG lId = 0;
                if (SUCCEEDED(core->GetDeviceByIndex(lClass, i, &lId))) core->RegisterForPNPEvents(lId);
            }
        }
    }
    bool Matches(const bool (&plugged)[kStormDeviceCount]) {
        // The expected counts come from the test's own plug flags, not from the core.
        const auto [video, microphones, speakers] = CountClasses(plugged);
        const Replay replay = ReplayEvents(sink.Lines());
        // The core's video list must hold exactly one device when the first storm device
        // ("camera") is plugged and none otherwise, whatever the others' state.
        return CountOf(replay, DT_VIDEO) == video && CountOf(replay, DT_MICROPHONE) == microphones &&
               CountOf(replay, DT_SPEAKER) == speakers && Listed(DT_VIDEO) == (plugged[0] ? 1 : 0) &&
               Listed(DT_MICROPHONE) == microphones && Listed(DT_SPEAKER) == speakers;
    }
    LONG Listed(LONG lClass) {
        // Starts at -1, so a failed count never equals an expected count.
        LONG lCount = -1;
        core->GetDeviceCount(lClass, &lCount);
        return lCount;
    }

    // Constructed first and destroyed last, so the 100-second deadline also covers SetUp, TearDown
    // and member destruction.
    Watchdog watchdog{std::chrono::seconds(100)};
    CDeviceManager* core = nullptr;
    std::unique_ptr<CDeviceManagerWrapper> wrapper;
    // Members are destroyed in reverse order, sink before wrapper, so the wrapper must already be
    // gone (reset in TearDown) when the sink it registered dies.
    EventRecorder sink;
};

TEST_F(DeviceStormTest, ClientPictureEqualsTheMachineAfterARandomStorm) {
    // A resume first: the client then knows every device from events alone.
    Run("sleep");
    // From here on, the events alone must bring the client to the same picture as the core.
    Run("resume");
    bool plugged[kStormDeviceCount] = {true, true, true, true};
    // A fixed seed makes every run take the same 80 steps.
    std::mt19937 random(20261212);
    for (int step = 0; step < 80; ++step) {
        const size_t device = random() % kStormDeviceCount;
        // Action 9 (one in ten) is a sleep and resume, whatever device was drawn. Otherwise a
        // plugged device is unplugged for 0-4 or vanishes for 5-8, and an unplugged one is plugged
        // for any of 0-8.
        const unsigned action = random() % 10;
        if (action == 9) {
            Run("sleep");
            Run("resume");
        } else if (plugged[device]) {
            Run(std::string(action < 5 ? "unplug " : "vanish ") + kStormDevices[device].name);
            plugged[device] = false;
        } else {
            Run(std::string("plug ") + kStormDevices[device].name);
            plugged[device] = true;
        }
        // The predicate is never true, so each pump runs to its limit of 0 to 14. Events are
        // therefore handled at varying points between steps.
        PumpMessagesUntil([] { return false; }, static_cast<int>(random() % 15));
        // Repeated after every step, so devices that came back are registered again.
        RegisterListedDevices();
    }
    // Each poll replays every recorded line from the start, so the wait succeeds only once the
    // client's counts and the core's lists both match the plug flags.
    ASSERT_TRUE(PumpMessagesUntil([&] { return Matches(plugged); }, 30000));
    const Replay replay = ReplayEvents(sink.Lines());
    EXPECT_EQ(0, replay.doubled);
    EXPECT_EQ(0, replay.lost);
    // The client's picture is the core's list.
    for (LONG lClass : {DT_MICROPHONE, DT_SPEAKER}) {
        LONG lCount = 0;
        ASSERT_EQ(S_OK, core->GetDeviceCount(lClass, &lCount));
        EXPECT_EQ(CountOf(replay, lClass), lCount);
        for (LONG i = 0; i < lCount; ++i) {
            LONG lId = 0;
            ASSERT_EQ(S_OK, core->GetDeviceByIndex(lClass, i, &lId));
            EXPECT_EQ(1u, replay.devices.count(lId)) << "device " << lId;
        }
    }
}

}  // namespace
