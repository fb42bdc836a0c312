// Kernel-streaming events through CKsDevice's listeners: the simulated
// camera signals a change of a camera control, and the listener reports it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "devhub/camera/ks_device.h"
#include "devhub/camera/tests/ks_device/interface_paths.h"
#include "testing/watchdog.h"
#include "platform/setupapi/setupapi.h"
#include "platform/sync/synch.h"
#include "sim/sim.h"

namespace {

// Event set passed to EnableEvent and compared with the set each report carries; OnKsEvent records
// whether the two match.
constexpr GUID kCameraEventSet = {0x7E3DA7C1, 0xD1B5, 0x11D0, {0x8B, 0x18, 0x00, 0xAA, 0x00, 0xCF, 0x90, 0xF9}};

// Counts events; can keep the listener inside the first one.
class EventCounter : public IKSDevManagerCallback {
public:
    // Records the latest report's context, set and id under the mutex and wakes every waiter.
    // While Hold(true) is in effect, it then keeps the calling listener thread inside this report
    // until Hold(false). This lets a test raise a second change while the first report is still
    // being handled.
    LONG OnKsEvent(LONG_PTR lContext, const GUID* pEventSet, ULONG ulEventId, ULONG, void*) override {
        std::unique_lock lock(m_mutex);
        ++m_nEvents;
        m_lContext = lContext;
        m_bSetMatches = *pEventSet == kCameraEventSet;
        m_ulEventId = ulEventId;
        m_changed.notify_all();
        // The wait releases the mutex, so WaitFor, Events and Hold can still run while a listener
        // thread is parked here.
        m_changed.wait(lock, [this] { return !m_bHold; });
        return S_OK;
    }
    // True as soon as at least n reports have been counted; false after ten seconds without them.
    bool WaitFor(int n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_nEvents >= n; });
    }
    void Hold(bool bHold) {
        std::lock_guard lock(m_mutex);
        m_bHold = bHold;
        m_changed.notify_all();
    }
    int Events() {
        std::lock_guard lock(m_mutex);
        return m_nEvents;
    }
    LONG_PTR m_lContext = 0;
    bool m_bSetMatches = false;
    // 99 differs from the pan id, so the event-id check cannot pass on the initial value alone.
    ULONG m_ulEventId = 99;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nEvents = 0;
    bool m_bHold = false;
};

class KsDeviceEventsTest : public ::testing::Test {
protected:
    // The simulated camera is found by its vendor and product fragment. The device gets counter as
    // its callback and kContext as the context that every report must carry back.
    void SetUp() override {
        path = devhub_test::FindInterfacePath(KSCATEGORY_CAPTURE, "vid_2f7a&pid_0b21");
        ASSERT_FALSE(path.empty());
        device = std::make_unique<CKsDevice>(path.c_str(), &counter, kContext);
    }
    void Run(const std::string& command) {
        std::string output;
        ASSERT_TRUE(sim::RunCommand(command, &output)) << output;
    }
    void SetPan(LONG lValue) {
        ASSERT_EQ(S_OK, device->SetCameraControl(KSPROPERTY_CAMERACONTROL_PAN, lValue, 2));
    }
    CKsEventListener* EnablePan() {
        CKsEventListener* pListener = nullptr;
        // EXPECT rather than ASSERT because gtest's ASSERT macros need a void function. On failure
        // the caller gets the null listener and its own ASSERT_NE stops the test.
        EXPECT_EQ(S_OK, device->EnableEvent(&kCameraEventSet, KSPROPERTY_CAMERACONTROL_PAN, 0, nullptr, 0, &pListener));
        return pListener;
    }
    // The listener thread enables the event on its own; a change made before
    // that would be missed, so keep changing until the first report.
    bool ChangeUntilReported(int nEvents) {
        // Up to 1999 tries, 5 ms apart, which is about ten seconds. i % 100 runs 1, 2, …, 99, 0,
        // 1, so each call sets a value different from the previous one.
        for (LONG i = 1; i < 2000; ++i) {
            SetPan(i % 100);
            if (counter.Events() >= nEvents) return true;
            Sleep(5);
        }
        return false;
    }

    // 0x7FFF00001234 needs more than 32 bits, so it only compares equal if the context reaches the
    // callback at full pointer width.
    static constexpr LONG_PTR kContext = static_cast<LONG_PTR>(0x7FFF00001234LL);
    Watchdog watchdog{std::chrono::seconds(60)};
    wstring16 path;
    EventCounter counter;
    // Members are destroyed in reverse order, so device, and with it its listener threads, goes
    // before counter, which they call into.
    std::unique_ptr<CKsDevice> device;
};

TEST_F(KsDeviceEventsTest, ChangeOfTheWatchedControlIsReportedWithPointerSizedContext) {
    ASSERT_NE(nullptr, EnablePan());
    ASSERT_TRUE(ChangeUntilReported(1));
    EXPECT_EQ(kContext, counter.m_lContext);
    EXPECT_TRUE(counter.m_bSetMatches);
    EXPECT_EQ(KSPROPERTY_CAMERACONTROL_PAN, counter.m_ulEventId);
}

// The first report is held inside OnKsEvent while SetPan(77) changes the control again. Once
// released, a second report must still arrive, bringing the count to 2.
TEST_F(KsDeviceEventsTest, SignalRaisedWhileTheCallbackRunsIsNotLost) {
    ASSERT_NE(nullptr, EnablePan());
    counter.Hold(true);
    ASSERT_TRUE(ChangeUntilReported(1));
    SetPan(77);  // the listener is inside the first report
    counter.Hold(false);
    EXPECT_TRUE(counter.WaitFor(2));
}

TEST_F(KsDeviceEventsTest, RestartedListenerKeepsListening) {
    // Enabled while the camera is away: the thread finds no device and ends.
    Run("unplug camera");
    ASSERT_NE(nullptr, EnablePan());
    // The listener is counted as stopped even though its thread already ended for lack of a
    // device; Start then runs it again against the replugged camera.
    EXPECT_EQ(1, device->StopEventListeners());
    Run("plug camera");
    EXPECT_EQ(1, device->StartEventListeners());
    EXPECT_TRUE(ChangeUntilReported(1));
}

// other opens the same path with the same counter but context 2. This device's DisableEvent
// refuses other's listener, null, and its own listener once it has already been disabled.
// Afterwards this device has no listeners left to stop, while other still has its one.
TEST_F(KsDeviceEventsTest, DisableEventAcceptsOnlyThisDevicesListeners) {
    CKsDevice other(path.c_str(), &counter, 2);
    CKsEventListener* pOther = nullptr;
    ASSERT_EQ(S_OK, other.EnableEvent(&kCameraEventSet, KSPROPERTY_CAMERACONTROL_PAN, 0, nullptr, 0, &pOther));
    CKsEventListener* pMine = EnablePan();
    EXPECT_EQ(E_INVALIDARG, device->DisableEvent(pOther));
    EXPECT_EQ(E_INVALIDARG, device->DisableEvent(nullptr));
    EXPECT_EQ(S_OK, device->DisableEvent(pMine));
    EXPECT_EQ(E_INVALIDARG, device->DisableEvent(pMine));
    EXPECT_EQ(0, device->StopEventListeners());
    EXPECT_EQ(1, other.StopEventListeners());
}

TEST_F(KsDeviceEventsTest, EventSupportQueries) {
    EXPECT_EQ(S_OK, device->QueryEventSetSupport(&kCameraEventSet));
    EXPECT_EQ(S_OK, device->QueryEventSupport(&kCameraEventSet, KSPROPERTY_CAMERACONTROL_PAN));
    // The camera-control property set is not an event set on this device, so the query fails with
    // ERROR_SET_NOT_FOUND as an HRESULT.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND), device->QueryEventSetSupport(&PROPSETID_VIDCAP_CAMERACONTROL));
}

TEST_F(KsDeviceEventsTest, DeviceGoingAwayWithListenersRunningEndsThemCleanly) {
    ASSERT_NE(nullptr, EnablePan());
    ASSERT_NE(nullptr, EnablePan());
    // Needs two reports in all, from either listener; both listener threads are still running when
    // the device is destroyed.
    ASSERT_TRUE(ChangeUntilReported(2));
    device.reset();  // stops both threads before the callback goes
}

}  // namespace
