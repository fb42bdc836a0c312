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
#include "testing/watchdog.h"
#include "include/devhub.h"
#include "platform/setupapi/setupapi.h"
#include "platform/types/wstr.h"

using devhub_test::EventTrace;
using devhub_test::MakeImage;

namespace {

constexpr GUID kCameraEventSet = {0x7E3DA7C1, 0xD1B5, 0x11D0, {0x8B, 0x18, 0x00, 0xAA, 0x00, 0xCF, 0x90, 0xF9}};
constexpr auto kDeadline = std::chrono::seconds(20);

// A one-shot signal with a deadline.
class Signal {
public:
    void Set() {
        std::lock_guard lock(m_mutex);
        m_bSet = true;
        m_changed.notify_all();
    }
    bool Wait(std::chrono::milliseconds timeout = kDeadline) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return m_bSet; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bSet = false;
};

// Runs its action inside the first event only; later events just count.
class ActingCallback : public IKSDevManagerCallback {
public:
    LONG OnKsEvent(LONG_PTR, const GUID*, ULONG, ULONG, void*) override {
        {
            std::lock_guard lock(m_mutex);
            ++m_nEvents;
            if (m_nEvents > 1) return S_OK;
        }
        entered.Set();
        if (action) action();
        finished.Set();
        return S_OK;
    }
    int Events() {
        std::lock_guard lock(m_mutex);
        return m_nEvents;
    }

    std::function<void()> action;
    Signal entered;
    Signal finished;

private:
    std::mutex m_mutex;
    int m_nEvents = 0;
};

class RecordingMapCallback : public IDeviceInfoMapCallback {
public:
    LONG OnDeviceArrival(LONG, LONG) override { return S_OK; }
    LONG OnDeviceRemoval(LONG id, LONG cls) override {
        trace.Add("removal " + std::to_string(id) + " " + std::to_string(cls));
        return S_OK;
    }
    LONG OnDevicePnPEvent(LONG, LONG, LONG) override { return S_OK; }
    LONG OnDeviceListReset() override { return S_OK; }
    LONG ReleaseSharedMemory() override { return S_OK; }
    EventTrace trace;
};

class DeviceInfoMapThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = to_utf8(devhub_test::FindInterfacePath(KSCATEGORY_CAPTURE, "vid_2f7a&pid_0b21"));
        ASSERT_FALSE(path.empty());
        ASSERT_EQ(S_OK, map.Initialize(&mapCallback, DT_VIDEO | DT_MICROPHONE | DT_SPEAKER));
        const std::vector<BYTE> image = MakeImage({{1, RKDM_DEV_TYPE_VIDEO_CAPTURE, true, "Camera", 0, "", path.c_str()}});
        ASSERT_EQ(S_OK, map.CopySharedMemory(image.data(), FALSE));
    }
    void TearDown() override { map.Uninitialize(); }

    // The listener enables the event on its own thread: a change made before
    // that is missed, so keep changing until the callback is entered.
    bool FireFirstEvent() {
        CKsEventListener* pListener = nullptr;
        if (map.EnableEvent(1, &kCameraEventSet, KSPROPERTY_CAMERACONTROL_PAN, 0, nullptr, 0, &pListener) != S_OK) {
            return false;
        }
        for (LONG i = 1; i < 2000; ++i) {
            map.SetCameraControl(1, KSPROPERTY_CAMERACONTROL_PAN, i % 100, 2);
            if (acting.entered.Wait(std::chrono::milliseconds(5))) return true;
        }
        return false;
    }
    void RemoveCamera() {
        const std::vector<BYTE> empty = MakeImage({});
        map.CopySharedMemory(empty.data(), TRUE);
    }

    Watchdog watchdog{std::chrono::seconds(90)};
    RecordingMapCallback mapCallback;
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
        while ((hrLast = map.QueryEventSetSupport(1, &kCameraEventSet)) == S_OK) std::this_thread::yield();
    };
    ASSERT_EQ(S_OK, map.RegisterCallback(&acting));
    ASSERT_TRUE(FireFirstEvent());
    std::thread remover([this] { RemoveCamera(); });
    remover.join();
    EXPECT_TRUE(acting.finished.Wait());
    EXPECT_EQ(E_FAIL, hrLast);
    EXPECT_EQ((std::vector<std::string>{"removal 1 1"}), mapCallback.trace.Lines());
}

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

TEST_F(DeviceInfoMapThreadsTest, CallbackMayUnregisterItselfFromInsideTheCall) {
    LONG lUnregistered = E_FAIL;
    acting.action = [&] { lUnregistered = map.UnregisterCallback(&acting); };
    ASSERT_EQ(S_OK, map.RegisterCallback(&acting));
    ASSERT_TRUE(FireFirstEvent());
    ASSERT_TRUE(acting.finished.Wait());
    EXPECT_EQ(S_OK, lUnregistered);
    EXPECT_EQ(E_FAIL, map.UnregisterCallback(&acting));
}

}  // namespace
