// The device map's kernel-streaming callbacks against its own lock, with the
// simulated camera: a callback that calls back into the map while another
// thread removes the device, and registrations while a callback is busy.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devhub/camera/tests/ks_device/interface_paths.h"
#include "devhub/core/device_info_map.h"
#include "devhub/core/tests/support/device_images.h"
#include "devhub/core/tests/support/ks_event_probe.h"
#include "devhub/support/device_notifications.h"
#include "testing/watchdog.h"
#include "include/devhub.h"
#include "platform/setupapi/setupapi.h"
#include "platform/devnotify/dbt.h"
#include "platform/loader/loader.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"
#include "sim/sim.h"

using devhub_test::ActingCallback;
using devhub_test::EventTrace;
using devhub_test::MakeImage;
using devhub_test::Signal;

namespace {

// Records only removals and PnP events. Arrivals and list resets return S_OK without writing a
// line, so the expectations list only those two kinds.
class RecordingMapCallback : public IDeviceInfoMapCallback {
public:
    LONG OnDeviceArrival(LONG, LONG) override { return S_OK; }
    LONG OnDeviceRemoval(LONG id, LONG cls) override {
        trace.Add("removal " + std::to_string(id) + " " + std::to_string(cls));
        return S_OK;
    }
    LONG OnDevicePnPEvent(LONG id, LONG cls, LONG ev) override {
        trace.Add("pnp " + std::to_string(id) + " " + std::to_string(cls) + " " + std::to_string(ev));
        return S_OK;
    }
    LONG OnDeviceListReset() override { return S_OK; }
    LONG ReleaseSharedMemory() override { return S_OK; }
    EventTrace trace;
};

// Another application that holds the device and refuses to let it go.
class RemovalRefuser {
public:
    // Creates a zero-size window and asks for handle notifications on the given path through it.
    // If that request fails, m_hNotify stays null, which is what Registered reports.
    explicit RemovalRefuser(const wstring16& path) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &RemovalRefuser::WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = u"RemovalRefuser";
        RegisterClassW(&wc);
        m_hWnd = CreateWindowExW(0, u"RemovalRefuser", u"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
        RegisterDeviceHandleNotification(m_hWnd, path.c_str(), &m_hNotify);
    }
    // Unregisters only when the registration succeeded, then destroys the window.
    ~RemovalRefuser() {
        if (m_hNotify != nullptr) UnregisterDeviceNotification(m_hNotify);
        DestroyWindow(m_hWnd);
    }
    bool Registered() const { return m_hNotify != nullptr; }

private:
    // Answers every query-remove with BROADCAST_QUERY_DENY, so a removal asked of this window is
    // refused. All other messages get default handling.
    static LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        if (uMsg == WM_DEVICECHANGE && wParam == DBT_DEVICEQUERYREMOVE) return BROADCAST_QUERY_DENY;
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }

    HWND m_hWnd = nullptr;
    HDEVNOTIFY m_hNotify = nullptr;
};

// Each test starts with one camera record, ID 1, at the simulated camera's path, loaded without
// notify. The watchdog is given 90 seconds.
class DeviceInfoMapThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        cameraPath = devhub_test::FindInterfacePath(KSCATEGORY_CAPTURE, "vid_2f7a&pid_0b21");
        const std::string path = to_utf8(cameraPath);
        ASSERT_FALSE(path.empty());
        ASSERT_EQ(S_OK, map.Initialize(&mapCallback, DT_VIDEO | DT_MICROPHONE | DT_SPEAKER));
        const std::vector<BYTE> image = MakeImage({{1, RKDM_DEV_TYPE_VIDEO_CAPTURE, true, "Camera", 0, "", path.c_str()}});
        ASSERT_EQ(S_OK, map.CopySharedMemory(image.data(), FALSE));
    }
    void TearDown() override { map.Uninitialize(); }

    // True only when the pan event on device 1 is enabled and a pan move is then seen by acting.
    // The && means no move is tried if enabling fails.
    bool FireFirstEvent() {
        return devhub_test::EnablePanEvent(map, 1) && devhub_test::MovePanUntilSeen(map, 1, acting);
    }
    // Copying an empty image with notify drops camera 1 through the merge. The copy's result is
    // not checked.
    void RemoveCamera() {
        const std::vector<BYTE> empty = MakeImage({});
        map.CopySharedMemory(empty.data(), TRUE);
    }

    Watchdog watchdog{std::chrono::seconds(90)};
    wstring16 cameraPath;
    RecordingMapCallback mapCallback;
    // acting runs its action inside each kernel-streaming callback and marks when the call is
    // finished. other is used only as a second registration.
    ActingCallback acting;
    ActingCallback other;
    CDeviceInfoMap map;
};

TEST_F(DeviceInfoMapThreadsTest, CallbackCallingIntoTheMapWhileTheDeviceIsRemovedFinishes) {
    // Asks the map about the device until it is gone: without the lock
    // released before the listener is ended, the removal would wait for this
    // callback and this callback for the removal's lock.
    HRESULT hrLast = S_OK;
    acting.action = [&] {
        while ((hrLast = map.QueryEventSetSupport(1, &devhub_test::kCameraEventSet)) == S_OK) std::this_thread::yield();
    };
    ASSERT_EQ(S_OK, map.RegisterCallback(&acting));
    ASSERT_TRUE(FireFirstEvent());
    // The removal runs on another thread while acting's callback is still looping inside the map.
    std::thread remover([this] { RemoveCamera(); });
    remover.join();
    EXPECT_TRUE(acting.finished.Wait());
    // The loop ends only when the query stops returning S_OK. E_FAIL shows the map no longer
    // answers for the removed camera.
    EXPECT_EQ(E_FAIL, hrLast);
    EXPECT_EQ((std::vector<std::string>{"removal 1 1"}), mapCallback.trace.Lines());
}

// The test thread holds the mutex, so acting's callback blocks inside the call. If
// RegisterCallback waited for that call, this thread would never reach the unlock and the test
// would hang.
TEST_F(DeviceInfoMapThreadsTest, RegistrationIsNotHeldUpByABusyCallback) {
    std::mutex held;
    std::unique_lock holding(held);
    acting.action = [&] { std::lock_guard wait(held); };
    ASSERT_EQ(S_OK, map.RegisterCallback(&acting));
    ASSERT_TRUE(FireFirstEvent());
    // The callback now waits for this thread.
    EXPECT_EQ(S_OK, map.RegisterCallback(&other));
    holding.unlock();
    EXPECT_TRUE(acting.finished.Wait());
}

// The callback blocks until released. After UnregisterCallback returns, the finished signal is
// checked without waiting; it being already set shows the unregistration waited for the call in
// progress.
TEST_F(DeviceInfoMapThreadsTest, UnregistrationWaitsForTheCallInProgress) {
    Signal release;
    acting.action = [&] { release.Wait(); };
    ASSERT_EQ(S_OK, map.RegisterCallback(&acting));
    ASSERT_TRUE(FireFirstEvent());
    Signal unregistering;
    bool bFinishedFirst = false;
    std::thread unregisterer([&] {
        unregistering.Set();
        EXPECT_EQ(S_OK, map.UnregisterCallback(&acting));
        bFinishedFirst = acting.finished.Wait(std::chrono::milliseconds(0));
    });
    ASSERT_TRUE(unregistering.Wait());
    release.Set();
    unregisterer.join();
    EXPECT_TRUE(bFinishedFirst);
}

// The callback removes itself from inside its own call and gets S_OK without blocking. A second
// unregistration then gets E_FAIL because the callback is no longer registered.
TEST_F(DeviceInfoMapThreadsTest, CallbackMayUnregisterItselfFromInsideTheCall) {
    LONG lUnregistered = E_FAIL;
    acting.action = [&] { lUnregistered = map.UnregisterCallback(&acting); };
    ASSERT_EQ(S_OK, map.RegisterCallback(&acting));
    ASSERT_TRUE(FireFirstEvent());
    ASSERT_TRUE(acting.finished.Wait());
    EXPECT_EQ(S_OK, lUnregistered);
    EXPECT_EQ(E_FAIL, map.UnregisterCallback(&acting));
}

// A removal that another application refuses: the listeners stopped for the
// query are started again, and the device's events keep coming.
TEST_F(DeviceInfoMapThreadsTest, RefusedRemovalRestartsTheListeners) {
    ASSERT_EQ(S_OK, map.RegisterCallback(&acting));
    ASSERT_TRUE(FireFirstEvent());
    ASSERT_EQ(S_OK, map.RegisterForPNPEvents(1));
    RemovalRefuser refuser(cameraPath);  // asked after the map
    ASSERT_TRUE(refuser.Registered());
    std::string output;
    // The simulator reports the unplug as failed because the refuser vetoes it. The trace then
    // holds two PnP events, 1 then 2, and no removal.
    EXPECT_FALSE(sim::RunCommand("unplug camera", &output));
    EXPECT_EQ((std::vector<std::string>{"pnp 1 1 1", "pnp 1 1 2"}), mapCallback.trace.Lines());
    // The camera's listener is running again, because pan moves still reach acting.
    EXPECT_TRUE(devhub_test::MovePanUntilSeen(map, 1, acting));
}

}  // namespace
