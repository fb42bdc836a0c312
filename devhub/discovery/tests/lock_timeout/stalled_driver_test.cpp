// A hung camera driver answers the explorer's probe late, while the explorer
// holds its device-lists lock for the enumeration: other callers give up
// after their wait, and once the driver answers the lists are whole again.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include "devhub/discovery/dev_explorer.h"
#include "devhub/discovery/tests/support/dev_explorer_test_peer.h"
#include "devhub/discovery/tests/support/explorer_views.h"
#include "devhub/discovery/tests/support/log_capture.h"
#include "devhub/discovery/tests/support/sim_world.h"
#include "sim/machine/machine.h"

using namespace testing_support;

namespace {

constexpr std::chrono::milliseconds kWatchdog{10000};
constexpr DWORD kShortLockWaitMs = 50;

struct StalledCase {
    const char* name;
    std::function<HRESULT(CDevExplorer&)> operation;  // tried while the probe hangs
    const char* message;
};

class StalledDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadWorld("device mx7700-camera\ndevice webcam\ndevice mx7700-speakerphone\n");
        ASSERT_EQ(explorer.Initialize(nullptr, FALSE), S_OK);
        before = ListIds(explorer);
        camera = sim::machine().State("camera");
    }
    void TearDown() override {
        RunSim("stall camera off");
        explorer.Uninitialize();
    }

    LogCapture log;
    CDevExplorer explorer;
    std::vector<LONG> before;
    std::shared_ptr<sim::DeviceStateCell> camera;
};

class StalledDriverLockTest : public StalledDriverTest, public ::testing::WithParamInterface<StalledCase> {};

TEST_P(StalledDriverLockTest, OthersGiveUpAndTheEnumerationEndsWhole) {
    CDevExplorerTestPeer::SetLockTimeout(explorer, kShortLockWaitMs);
    RunSim("stall camera on");
    auto refresh = std::async(std::launch::async, [this] { return explorer.Refresh(TRUE); });
    ASSERT_TRUE(camera->WaitFor(kWatchdog, [](const sim::DeviceState& s) { return s.requests_held > 0; }));

    EXPECT_EQ(GetParam().operation(explorer), E_FAIL);
    EXPECT_TRUE(log.Contains(GetParam().message)) << log.Text();

    RunSim("stall camera off");
    ASSERT_EQ(refresh.wait_for(kWatchdog), std::future_status::ready);
    EXPECT_EQ(refresh.get(), S_OK);
    EXPECT_EQ(ListIds(explorer).size(), before.size());
    EXPECT_NE(FindDevice(explorer, "vid_2f7a&pid_0b21&mi_00"), 0) << "the camera whose driver hung is listed";
}

// The camera is pulled between its enumeration and the answer to the
// explorer's request: the request fails, the enumeration goes on, and the
// removal, which waits for the lock, takes the camera out afterwards.
TEST_F(StalledDriverTest, DeviceVanishingBeforeItsAnswerIsRemovedOnce) {
    RunSim("stall camera on");
    auto refresh = std::async(std::launch::async, [this] { return explorer.Refresh(TRUE); });
    ASSERT_TRUE(camera->WaitFor(kWatchdog, [](const sim::DeviceState& s) { return s.requests_held > 0; }));
    RunSim("vanish camera");
    ASSERT_EQ(refresh.wait_for(kWatchdog), std::future_status::ready);
    EXPECT_EQ(refresh.get(), S_OK);
    PumpMessages();
    EXPECT_EQ(FindDevice(explorer, "vid_2f7a&pid_0b21"), 0) << log.Text();
    EXPECT_NE(FindDevice(explorer, "vid_1e4e"), 0);
    EXPECT_NE(FindDevice(explorer, "vid_2f7a&pid_0b22"), 0);
    EXPECT_FALSE(log.Contains("Failed to get mutex")) << log.Text();
}

HRESULT Enumerate(CDevExplorer& explorer) {
    LONG ids[8];
    DWORD dwCount = 8;
    DWORD dwNeeded = 0;
    const HRESULT hr = explorer.EnumerateLUIDs(0, &dwCount, ids, &dwNeeded);
    return dwCount == 0 ? hr : S_OK;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, StalledDriverLockTest,
    ::testing::Values(StalledCase{"Refresh", [](CDevExplorer& e) { return e.Refresh(-1); },
                                  "Refresh: Failed to get mutex! Exiting..."},
                      StalledCase{"EnumerateLUIDs", Enumerate, "EnumerateLUIDs: Failed to get mutex! Exiting..."}),
    [](const ::testing::TestParamInfo<StalledCase>& info) { return std::string(info.param.name); });

}  // namespace
