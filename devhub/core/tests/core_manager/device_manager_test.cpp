// The core device manager over a fake service helper: initialisation, the
// relay of the device map's reports, the lock order with the update thread
// and stopping while that thread is busy.
#include "devhub/core/device_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "devhub/core/tests/support/event_recorder.h"
#include "devhub/core/tests/support/failing_allocations.h"
#include "devhub/core/tests/support/fake_service_helper.h"
#include "testing/watchdog.h"
#include "platform/devnotify/dbt.h"
#include "platform/windows/winuser.h"

using devhub_test::EventRecorder;
using devhub_test::FakeServiceHelper;
using Lines = std::vector<std::string>;

namespace {

// In the recorder's lines below, the second number is 1 for kVideo devices and 2 for kMic devices.
// For example, {2, kVideo} is reported as "arrival 2 1".
constexpr LONG kVideo = RKDM_DEV_TYPE_VIDEO_CAPTURE;
constexpr LONG kMic = RKDM_DEV_TYPE_AUDIO_CAPTURE;
// Classes the core is initialised with in most tests. DT_HID lies outside this mask, so
// type-manager requests for it answer E_INVALIDARG.
constexpr LONG kDefaultMask = DT_VIDEO | DT_MICROPHONE | DT_SPEAKER;

// Each test gets a fresh CDeviceManager built with the fake factory. Tests steer what the core
// sees through `helper`: its published images, its Initialize result and its counters.
class DeviceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake helper is made current before the core is constructed with the fake factory.
        devhub_test::CurrentFakeHelper() = &helper;
        core = new CDeviceManager(&devhub_test::CreateFakeHelper);
        // A short settle delay keeps waits for relayed events brief.
        // UninitializeWithAnUpdatePendingCopiesNothing raises it to 60 * 1000 so that an update
        // stays pending.
        core->SetUpdateSettleDelayForTesting(20);
    }
    void TearDown() override {
        // core is null when a test has already released it successfully. Once the core is gone,
        // the helper must report no outstanding images.
        if (core != nullptr) DestroyCoreDeviceManager(core);
        EXPECT_EQ(0, helper.OutstandingImages());
    }
    // The devices are published before Initialize, so they are part of the initial copy. The
    // callback is registered only afterwards, which is why the initial devices produce no lines.
    void InitializeWith(const std::vector<devhub_test::TestDevice>& devices) {
        helper.Publish(devices, false, false);
        ASSERT_EQ(S_OK, core->Initialize(kDefaultMask));
        ASSERT_EQ(S_OK, core->RegisterCallback(&recorder));
    }
    LONG Count(LONG lClass) {
        // -1 stays visible in a failing comparison if GetDeviceCount never writes the count.
        LONG lCount = -1;
        EXPECT_EQ(S_OK, core->GetDeviceCount(lClass, &lCount));
        return lCount;
    }

    Watchdog watchdog{std::chrono::seconds(60)};
    FakeServiceHelper helper;
    EventRecorder recorder;
    CDeviceManager* core = nullptr;
};

// A zero mask fails. After that, only the first successful call reaches the helper: the second
// call still answers S_OK, and bMonitorAll keeps what the first call's DT_MONITOR_ALL set.
TEST_F(DeviceManagerTest, InitializeNeedsAMaskAndHappensOnce) {
    EXPECT_EQ(E_FAIL, core->Initialize(0));
    EXPECT_EQ(S_OK, core->Initialize(kDefaultMask | DT_MONITOR_ALL));
    EXPECT_EQ(S_OK, core->Initialize(kDefaultMask));
    EXPECT_EQ(1, helper.nInitializeCalls);
    EXPECT_EQ(TRUE, helper.bMonitorAll);
}

TEST_F(DeviceManagerTest, FailedHelperFailsInitializeAndQueriesAnswerFail) {
    // Initialize fails, so the core stays uninitialised and every later call answers E_FAIL.
    helper.hrInitialize = E_FAIL;
    EXPECT_EQ(E_FAIL, core->Initialize(kDefaultMask));
    LONG lCount = 0;
    EXPECT_EQ(E_FAIL, core->GetDeviceCount(DT_VIDEO, &lCount));
    EXPECT_EQ(E_FAIL, core->RegisterCallback(&recorder));
    EXPECT_EQ(E_FAIL, core->Release());  // stays: the fixture frees it
}

TEST_F(DeviceManagerTest, InitialDevicesAreCopiedWithoutEvents) {
    InitializeWith({{1, kVideo}, {2, kMic}});
    EXPECT_EQ(1, Count(DT_VIDEO));
    EXPECT_EQ(1, Count(DT_MICROPHONE));
    EXPECT_TRUE(recorder.Lines().empty());
}

// Worked example: the map goes from {1 video, 2 mic} to {3 mic, 1 video}. Device 2 is gone, so its
// removal comes first; device 3 arrives after it. Device 1 is unchanged and gives no line.
TEST_F(DeviceManagerTest, ChangedImageReachesCallbacksAsRemovalsThenArrivals) {
    InitializeWith({{1, kVideo}, {2, kMic}});
    helper.Publish({{3, kMic}, {1, kVideo}});
    ASSERT_TRUE(recorder.WaitForLines(2));
    EXPECT_EQ((Lines{"removal 2 2", "arrival 3 2"}), recorder.Lines());
}

TEST_F(DeviceManagerTest, EventsOutsideTheMaskAreNotPassedOn) {
    InitializeWith({{1, kVideo}});
    // Only mic device 2 falls inside the mask. The HID and video-render records produce no line,
    // both now and when they vanish at the next publish.
    helper.Publish({{4, RKDM_DEV_TYPE_HID}, {3, RKDM_DEV_TYPE_VIDEO_RENDER, false}, {2, kMic}, {1, kVideo}});
    ASSERT_TRUE(recorder.WaitForLines(1));
    helper.Publish({{1, kVideo}});
    ASSERT_TRUE(recorder.WaitForLines(2));
    EXPECT_EQ((Lines{"arrival 2 2", "removal 2 2"}), recorder.Lines());
}

TEST_F(DeviceManagerTest, ResumeEmptiesTheMapAndTheNextCopyReportsResetAndArrivals) {
    InitializeWith({{1, kVideo}, {2, kMic}});
    // After a resume the map is emptied first, so the copy reports a reset followed by every
    // device as an arrival, here in the image's record order. Both IDs kept their numbers but
    // swapped types.
    helper.Publish({{2, kVideo}, {1, kMic}}, true);
    ASSERT_TRUE(recorder.WaitForLines(3));
    EXPECT_EQ((Lines{"reset", "arrival 2 1", "arrival 1 2"}), recorder.Lines());
}

TEST_F(DeviceManagerTest, LastDeviceGoingAwayIsReportedFromAnImageWithoutRecords) {
    InitializeWith({{1, kVideo}});
    // An image with no records still counts as a copy, so device 1's removal is reported and the
    // video count drops to 0.
    helper.Publish({});
    ASSERT_TRUE(recorder.WaitForLines(1));
    EXPECT_EQ((Lines{"removal 1 1"}), recorder.Lines());
    EXPECT_EQ(0, Count(DT_VIDEO));
}

TEST_F(DeviceManagerTest, EveryRegistrationCountsAndUnregisterRemovesOne) {
    // The same callback registered twice holds two entries, and each event reaches it once per
    // entry. Starting from an empty map, the first copy is reported as a reset plus arrivals.
    InitializeWith({});
    ASSERT_EQ(S_OK, core->RegisterCallback(&recorder));
    helper.Publish({{1, kVideo}});
    ASSERT_TRUE(recorder.WaitForLines(4));  // reset twice, arrival twice
    EXPECT_EQ((Lines{"reset", "reset", "arrival 1 1", "arrival 1 1"}), recorder.Lines());
    recorder.Clear();
    ASSERT_EQ(S_OK, core->UnregisterCallback(&recorder));
    helper.Publish({});
    ASSERT_TRUE(recorder.WaitForLines(1));
    EXPECT_EQ((Lines{"removal 1 1"}), recorder.Lines());
    // The second unregister removes the last entry, so a third call finds nothing and answers
    // E_FAIL.
    ASSERT_EQ(S_OK, core->UnregisterCallback(&recorder));
    EXPECT_EQ(E_FAIL, core->UnregisterCallback(&recorder));
}

TEST_F(DeviceManagerTest, CallbackMayUnregisterItselfAndRegisterAnotherFromInsideAnEvent) {
    InitializeWith({});
    EventRecorder second;
    std::atomic<bool> bSwapped{false};
    recorder.onEvent = [&](const std::string&) {
        // exchange lets only the first event perform the swap. Later events leave the
        // registrations as they are.
        if (bSwapped.exchange(true)) return;
        core->UnregisterCallback(&recorder);
        core->RegisterCallback(&second);
    };
    helper.Publish({{1, kVideo}});
    // `second`, registered during the "reset" relay, still receives the arrival from the same
    // copy. `recorder`, unregistered during that relay, gets nothing further.
    ASSERT_TRUE(second.WaitForLine("arrival 1 1"));
    EXPECT_EQ((Lines{"reset"}), recorder.Lines());
    EXPECT_EQ(S_OK, core->UnregisterCallback(&second));
}

TEST_F(DeviceManagerTest, CallbackMayQueryTheCoreFromTheUpdateThread) {
    InitializeWith({});
    std::atomic<LONG> lSeen{-1};
    recorder.onEvent = [&](const std::string& line) {
        // GetDeviceCount runs on the update thread inside a relay. It must not block, and it
        // already sees device 1, so the map is updated before the arrival is passed on.
        if (line == "arrival 1 1") lSeen = Count(DT_VIDEO);
    };
    helper.Publish({{1, kVideo}});
    ASSERT_TRUE(recorder.WaitForLine("arrival 1 1"));
    EXPECT_EQ(1, lSeen.load());
}

// Release while the update thread is inside a callback that still needs the
// object lock: the core must not wait for the thread while holding that lock,
// nor free anything before the thread has left.
TEST_F(DeviceManagerTest, ReleaseWhileAnEventIsBeingRelayedWaitsForTheRelayWithoutDeadlock) {
    // The reset relay parks on the gate until the main thread is about to call Release. Only then
    // does it ask for the count, which needs the object lock.
    InitializeWith({});
    std::mutex gateMutex;
    std::condition_variable gate;
    bool bEntered = false;
    bool bReleasing = false;
    recorder.onEvent = [&](const std::string& line) {
        if (line != "reset") return;
        std::unique_lock lock(gateMutex);
        bEntered = true;
        gate.notify_all();
        gate.wait(lock, [&] { return bReleasing; });
        lock.unlock();
        Count(DT_VIDEO);  // needs the object lock again
    };
    helper.Publish({{1, kVideo}});
    {
        std::unique_lock lock(gateMutex);
        // Waits until the update thread is parked inside the callback, so that Release really
        // starts while a relay is in progress.
        ASSERT_TRUE(gate.wait_for(lock, std::chrono::seconds(10), [&] { return bEntered; }));
        bReleasing = true;
        gate.notify_all();
    }
    EXPECT_EQ(S_OK, core->Release());
    // Release answered S_OK and freed the core, so TearDown must not destroy it again.
    core = nullptr;
}

TEST_F(DeviceManagerTest, UninitializeWithAnUpdatePendingCopiesNothing) {
    InitializeWith({{1, kVideo}});
    // With this delay the copy that the publish asks for cannot start before Uninitialize.
    core->SetUpdateSettleDelayForTesting(60 * 1000);
    const int nRequests = helper.ImageRequests();
    helper.Publish({});
    EXPECT_EQ(S_OK, core->Uninitialize());
    // An unchanged request count shows that no image was fetched or copied after Uninitialize.
    EXPECT_EQ(nRequests, helper.ImageRequests());
    EXPECT_TRUE(recorder.Lines().empty());
    LONG lCount = 0;
    EXPECT_EQ(E_FAIL, core->GetDeviceCount(DT_VIDEO, &lCount));
    // An uninitialised core answers E_FAIL and is not freed by Release; TearDown destroys it.
    EXPECT_EQ(E_FAIL, core->Release());
}

TEST_F(DeviceManagerTest, TypeManagerRequestsCheckTheMask) {
    InitializeWith({});
    void* pManager = nullptr;
    EXPECT_EQ(E_INVALIDARG, core->GetDeviceTypeManager(DT_HID, &pManager));
    // Only one class at a time is accepted: even two classes that are both in the mask are
    // refused.
    EXPECT_EQ(E_INVALIDARG, core->GetDeviceTypeManager(DT_VIDEO | DT_MICROPHONE, &pManager));
    // Releasing a class whose manager was never made is no failure.
    EXPECT_EQ(S_OK, core->ReleaseDeviceTypeManager(DT_SPEAKER, 0));
    EXPECT_EQ(S_OK, core->GetDeviceTypeManager(DT_SPEAKER, &pManager));
    EXPECT_NE(nullptr, pManager);
    EXPECT_EQ(S_OK, core->ReleaseDeviceTypeManager(DT_SPEAKER, 0));
    EXPECT_EQ(E_INVALIDARG, core->ReleaseDeviceTypeManager(DT_HID, 0));
}

TEST_F(DeviceManagerTest, TheCameraManagerIsSharedUntilReleased) {
    InitializeWith({});
    void* pFirst = nullptr;
    void* pAgain = nullptr;
    ASSERT_EQ(S_OK, core->GetDeviceTypeManager(DT_VIDEO, &pFirst));
    // While it is held, a second request for the camera manager returns the same pointer.
    ASSERT_EQ(S_OK, core->GetDeviceTypeManager(DT_VIDEO, &pAgain));
    EXPECT_NE(nullptr, pFirst);
    EXPECT_EQ(pFirst, pAgain);
    EXPECT_EQ(S_OK, core->ReleaseDeviceTypeManager(DT_VIDEO, 0));
    // A new one answers; the core's teardown releases it.
    void* pNew = nullptr;
    ASSERT_EQ(S_OK, core->GetDeviceTypeManager(DT_VIDEO, &pNew));
    EXPECT_NE(nullptr, pNew);
}

// 1024 registrations fill the callback list's storage exactly (it doubles
// from 1), so the next one and every copy for a relay need at least 8 KiB.
TEST_F(DeviceManagerTest, RunningOutOfMemoryAnswersFailOrDropsTheEvent) {
    constexpr size_t kRegistrations = 1024;
    InitializeWith({});
    // The loop starts at 1 because InitializeWith already registered once, bringing the total to
    // 1024.
    for (size_t i = 1; i < kRegistrations; ++i) ASSERT_EQ(S_OK, core->RegisterCallback(&recorder));
    LONG lRegistered = S_OK;
    {
        devhub_test::FailingAllocations failing(kRegistrations * sizeof(void*));
        lRegistered = core->RegisterCallback(&recorder);
        // The relay runs on the calling thread here: the lines are checked right after the calls,
        // without any wait.
        core->OnDeviceArrival(1, DT_VIDEO);
    }
    EXPECT_EQ(E_FAIL, lRegistered);
    EXPECT_TRUE(recorder.Lines().empty());
    core->OnDeviceArrival(2, DT_VIDEO);
    // Arrival 1 was dropped while allocations failed. Arrival 2 reaches all 1024 registrations and
    // no 1025th one, so exactly 1024 lines appear.
    EXPECT_EQ(kRegistrations, recorder.Lines().size());
}

// The broadcast numbers as the platform sends them, and the flag each one is
// passed on as; "" for broadcasts that are not passed on.
struct PowerCase {
    WPARAM wParam;
    const char* pszLine;
};

// gtest names a failing case by its wParam instead of dumping the struct's bytes.
void PrintTo(const PowerCase& c, std::ostream* os) { *os << "wParam " << c.wParam; }

class PowerTableTest : public DeviceManagerTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerTableTest, BroadcastIsPassedOnAsItsFlag) {
    InitializeWith({});
    ASSERT_EQ(S_OK, core->EnablePowerEvents());
    // Every broadcast in the table answers TRUE, whether or not it is passed on.
    EXPECT_EQ(TRUE, core->OnPowerBroadcast(WM_POWERBROADCAST, GetParam().wParam, 0));
    // A second, known broadcast marks the end of what the first produced.
    core->OnPowerBroadcast(WM_POWERBROADCAST, 4, 0);
    Lines expected;
    // An empty pszLine means the broadcast produced nothing, so only the marker broadcast's line
    // is expected.
    if (*GetParam().pszLine != '\0') expected.push_back(GetParam().pszLine);
    expected.push_back("power 128");
    EXPECT_EQ(expected, recorder.Lines());
}

INSTANTIATE_TEST_SUITE_P(Broadcasts, PowerTableTest,
                         ::testing::Values(PowerCase{0, "power 4"}, PowerCase{1, ""}, PowerCase{2, "power 8"},
                                           PowerCase{3, ""}, PowerCase{4, "power 128"}, PowerCase{5, ""},
                                           PowerCase{6, "power 32"}, PowerCase{7, "power 64"},
                                           PowerCase{8, "power 16"}, PowerCase{9, "power 1"},
                                           PowerCase{10, "power 2"}, PowerCase{11, ""}, PowerCase{18, ""}),
                         [](const ::testing::TestParamInfo<PowerCase>& info) {
                             // Cases appear in test names as "WParam" followed by the number, for
                             // example "WParam18".
                             return "WParam" + std::to_string(info.param.wParam);
                         });

TEST_F(DeviceManagerTest, PowerEventsArePassedOnOnlyWhileEnabled) {
    InitializeWith({});
    // The suspend broadcast is dropped because power events are not yet enabled.
    core->OnPowerBroadcast(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    ASSERT_EQ(S_OK, core->EnablePowerEvents());
    core->OnPowerBroadcast(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    // Even while enabled, the automatic-resume broadcast produces no line.
    core->OnPowerBroadcast(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    ASSERT_EQ(S_OK, core->DisablePowerEvents());
    // Disabled again, so the query-suspend broadcast is dropped as well. Only the resume-suspend
    // line remains.
    core->OnPowerBroadcast(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0);
    EXPECT_EQ((Lines{"power 64"}), recorder.Lines());
}

TEST_F(DeviceManagerTest, VidPidRevFallsBackToTheHardwareId) {
    // The VID_, PID_ and REV_ digits in the hardware ID are read as hexadecimal: 1234 gives 0x1234
    // and 0100 gives 0x100.
    InitializeWith({{1, RKDM_DEV_TYPE_HID, true, "Hid", 0, "HID\\VID_1234&PID_5678&REV_0100"}});
    ULONG ulVid = 0, ulPid = 0, ulRev = 0;
    EXPECT_EQ(S_OK, core->GetDeviceVidPidRev(1, &ulVid, &ulPid, &ulRev));
    EXPECT_EQ(0x1234u, ulVid);
    EXPECT_EQ(0x5678u, ulPid);
    EXPECT_EQ(0x100u, ulRev);
}

TEST_F(DeviceManagerTest, ReservedSlotsAnswerByState) {
    // Before Initialize, Reserved3 fails while Reserved36 already answers S_OK. After Initialize,
    // Reserved3 also answers S_OK.
    EXPECT_EQ(E_FAIL, core->Reserved3(0));
    EXPECT_EQ(S_OK, core->Reserved36(0, 0, 0));
    InitializeWith({});
    EXPECT_EQ(S_OK, core->Reserved3(0));
    EXPECT_EQ(S_OK, core->Reserved37(0, 0, 0));
}

}  // namespace
