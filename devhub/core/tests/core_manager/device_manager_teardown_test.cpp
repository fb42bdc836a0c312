// The core device manager going away while its events are being delivered:
// a receiver that releases or uninitialises it from inside an event, and
// kernel-streaming receivers that need the object lock while their device
// is dropped.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "devhub/camera/tests/ks_device/interface_paths.h"
#include "devhub/core/device_manager.h"
#include "devhub/core/tests/support/event_recorder.h"
#include "devhub/core/tests/support/fake_service_helper.h"
#include "devhub/core/tests/support/ks_event_probe.h"
#include "platform/setupapi/setupapi.h"
#include "platform/types/wstr.h"
#include "sim/sim.h"
#include "testing/message_pump.h"
#include "testing/watchdog.h"

using devhub_test::ActingCallback;
using devhub_test::EventRecorder;
using devhub_test::FakeServiceHelper;
using devhub_test::TestDevice;
using Lines = std::vector<std::string>;

namespace {

constexpr LONG kVideo = RKDM_DEV_TYPE_VIDEO_CAPTURE;
constexpr LONG kMic = RKDM_DEV_TYPE_AUDIO_CAPTURE;
constexpr LONG kDefaultMask = DT_VIDEO | DT_MICROPHONE | DT_SPEAKER;

class CoreTeardownTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(sim::LoadScenario("default", &error)) << error;
        cameraPath = to_utf8(devhub_test::FindInterfacePath(KSCATEGORY_CAPTURE, "vid_2f7a&pid_0b21"));
        ASSERT_FALSE(cameraPath.empty());
        devhub_test::CurrentFakeHelper() = &helper;
        core = new CDeviceManager(&devhub_test::CreateFakeHelper);
        core->SetUpdateSettleDelayForTesting(20);
        helper.Publish({Camera()}, false, false);
        ASSERT_EQ(S_OK, core->Initialize(kDefaultMask));
        ASSERT_EQ(S_OK, core->RegisterCallback(&recorder));
    }
    void TearDown() override {
        if (core != nullptr) DestroyCoreDeviceManager(core);
        EXPECT_EQ(0, helper.OutstandingImages());
    }
    TestDevice Camera() const { return {1, kVideo, true, "Camera", 0, "USB\\VID_2F7A&PID_0B21", cameraPath.c_str()}; }
    LONG Cameras() {
        LONG lCount = -1;
        return SUCCEEDED(core->GetDeviceCount(DT_VIDEO, &lCount)) ? lCount : -1;
    }

    Watchdog watchdog{std::chrono::seconds(60)};
    std::string cameraPath;
    ActingCallback acting;  // outlives the core, whose listeners call it
    FakeServiceHelper helper;
    EventRecorder recorder;
    CDeviceManager* core = nullptr;
};

struct InsideEventCase {
    const char* name;
    bool bRelease;         // Release, else Uninitialize
    bool bOnUpdateThread;  // an arrival of the update thread's copy, else a removal from the map's window
};

void PrintTo(const InsideEventCase& c, std::ostream* os) { *os << c.name; }

class TeardownInsideEventTest : public CoreTeardownTest, public ::testing::WithParamInterface<InsideEventCase> {};

// The call succeeds, nothing is delivered after it, and the teardown is
// finished once the client thread dispatches its messages.
TEST_P(TeardownInsideEventTest, FinishesOnTheClientThreadAndDeliversNothingMore) {
    const InsideEventCase& c = GetParam();
    const std::string trigger = c.bOnUpdateThread ? "arrival 3 2" : "removal 1 1";
    LONG lResult = 1;
    recorder.onEvent = [&](const std::string& line) {
        if (line != trigger || lResult != 1) return;
        lResult = c.bRelease ? core->Release() : core->Uninitialize();
    };
    if (c.bOnUpdateThread) {
        // Two arrivals in one copy: the second comes after the call.
        helper.Publish({Camera(), {3, kMic}, {4, kMic}});
    } else {
        // A removal notification reports the removal, then the PnP event.
        ASSERT_EQ(S_OK, core->RegisterForPNPEvents(1));
        std::string output;
        ASSERT_TRUE(sim::RunCommand("vanish camera", &output)) << output;
    }
    ASSERT_TRUE(recorder.WaitForLine(trigger));
    ASSERT_TRUE(devhub_test::PumpMessagesUntil([&] { return helper.nReleaseCalls == 1; }, 10000));
    EXPECT_EQ(S_OK, lResult);
    EXPECT_EQ(Lines{trigger}, recorder.Lines());
    if (c.bRelease) {
        core = nullptr;
        return;
    }
    EXPECT_EQ(-1, Cameras());
    EXPECT_EQ(E_FAIL, core->Release());
    // Uninitialised cores can be initialised again.
    EXPECT_EQ(S_OK, core->Initialize(kDefaultMask));
    EXPECT_EQ(1, Cameras());
}

INSTANTIATE_TEST_SUITE_P(Calls, TeardownInsideEventTest,
                         ::testing::Values(InsideEventCase{"ReleaseOnTheUpdateThread", true, true},
                                           InsideEventCase{"UninitializeOnTheUpdateThread", false, true},
                                           InsideEventCase{"ReleaseOnTheClientThread", true, false},
                                           InsideEventCase{"UninitializeOnTheClientThread", false, false}),
                         [](const ::testing::TestParamInfo<InsideEventCase>& info) { return info.param.name; });

struct DroppedListenerCase {
    const char* name;
    // Drops the camera, and its listener with it.
    std::function<void(CDeviceManager* core, FakeServiceHelper& helper)> drop;
    // The queries fail as soon as the manager is marked uninitialised; the
    // dropping starts later, when it gives up its service helper.
    bool bUninitializes = false;
};

void PrintTo(const DroppedListenerCase& c, std::ostream* os) { *os << c.name; }

class DroppedListenerTest : public CoreTeardownTest, public ::testing::WithParamInterface<DroppedListenerCase> {};

// The receiver of the camera's event asks the core about cameras until it
// sees the camera dropped, which it can only see under the object lock that
// the dropping holds. The listener must be ended after that lock is released.
TEST_P(DroppedListenerTest, ListenerEndsAfterTheObjectLockIsReleased) {
    IKSDevManager* pKs = nullptr;
    ASSERT_EQ(S_OK, core->GetKSDevManager(&pKs));
    LONG lLastSeen = -2;
    acting.action = [&] {
        while ((lLastSeen = Cameras()) > 0 || (GetParam().bUninitializes && !helper.Uninitialized())) {
            std::this_thread::yield();
        }
    };
    ASSERT_EQ(S_OK, pKs->RegisterCallback(&acting));
    ASSERT_TRUE(devhub_test::EnablePanEvent(*pKs, 1));
    ASSERT_TRUE(devhub_test::MovePanUntilSeen(*pKs, 1, acting));
    GetParam().drop(core, helper);
    EXPECT_TRUE(acting.finished.Wait());
    EXPECT_LE(lLastSeen, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Drops, DroppedListenerTest,
    ::testing::Values(
        DroppedListenerCase{"CopyWithoutTheCamera", [](CDeviceManager*, FakeServiceHelper& helper) { helper.Publish({}); }},
        DroppedListenerCase{"ResumeEmptiesTheMap",
                            [](CDeviceManager*, FakeServiceHelper& helper) { helper.Publish({}, true); }},
        DroppedListenerCase{"Uninitialize",
                            [](CDeviceManager* core, FakeServiceHelper&) { EXPECT_EQ(S_OK, core->Uninitialize()); },
                            true}),
    [](const ::testing::TestParamInfo<DroppedListenerCase>& info) { return info.param.name; });

}  // namespace
