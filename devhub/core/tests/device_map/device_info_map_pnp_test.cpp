// The device map's per-device removal notifications, with devices of the
// simulated machine: removals reported at once, registrations counted, and
// no resurrection by an older image.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devhub/camera/tests/ks_device/interface_paths.h"
#include "devhub/core/device_info_map.h"
#include "devhub/core/tests/support/device_images.h"
#include "include/devhub.h"
#include "platform/setupapi/setupapi.h"
#include "platform/types/wstr.h"
#include "sim/sim.h"

using devhub_test::EventTrace;
using devhub_test::MakeImage;
using Lines = std::vector<std::string>;

namespace {

// Records each map notification as one text line in the shared trace, so a test can compare the
// whole sequence at once. ReleaseSharedMemory returns S_OK without writing a line, so handing an
// image back never shows up in the expectations.
class TraceCallback : public IDeviceInfoMapCallback {
public:
    LONG OnDeviceArrival(LONG id, LONG cls) override { return Add("arrival " + std::to_string(id) + " " + std::to_string(cls)); }
    LONG OnDeviceRemoval(LONG id, LONG cls) override { return Add("removal " + std::to_string(id) + " " + std::to_string(cls)); }
    // The line holds the device ID, its class and the event value. A test compares these values as
    // numbers and never interprets the event value.
    LONG OnDevicePnPEvent(LONG id, LONG cls, LONG ev) override {
        return Add("pnp " + std::to_string(id) + " " + std::to_string(cls) + " " + std::to_string(ev));
    }
    LONG OnDeviceListReset() override { return Add("reset"); }
    LONG ReleaseSharedMemory() override { return S_OK; }
    LONG Add(std::string line) {
        trace.Add(std::move(line));
        return S_OK;
    }
    EventTrace trace;
};

// Each test starts from a map that holds camera 1 at the simulated camera's interface path and mic
// 2 at a path that names no device. Only the camera can therefore be registered for device
// notifications.
class DeviceInfoMapPnPTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The camera record needs the path of a device the simulator really has. The assertion
        // stops the test here if the simulated machine has no camera with this vendor and product.
        cameraPath = to_utf8(devhub_test::FindInterfacePath(KSCATEGORY_CAPTURE, "vid_2f7a&pid_0b21"));
        ASSERT_FALSE(cameraPath.empty());
        ASSERT_EQ(S_OK, map.Initialize(&callback, 7));
        image = MakeImage({{1, RKDM_DEV_TYPE_VIDEO_CAPTURE, true, "Camera", 0, "", cameraPath.c_str()},
                           {2, RKDM_DEV_TYPE_AUDIO_CAPTURE, true, "Mic", 0, "", "\\\\?\\nowhere"}});
        // The copy is made without notify, so the trace is still empty when a test body begins.
        ASSERT_EQ(S_OK, map.CopySharedMemory(image.data(), FALSE));
    }
    void TearDown() override { map.Uninitialize(); }
    // A failed simulator command ends the test, and the simulator's output is added to the failure
    // message.
    void Run(const std::string& command) {
        std::string output;
        ASSERT_TRUE(sim::RunCommand(command, &output)) << output;
    }
    // The count starts at -1, so a GetDeviceCount call that never writes it cannot pass for zero
    // cameras.
    LONG Cameras() {
        LONG lCount = -1;
        EXPECT_EQ(S_OK, map.GetDeviceCount(DT_VIDEO, &lCount));
        return lCount;
    }

    std::string cameraPath;
    std::vector<BYTE> image;
    TraceCallback callback;
    CDeviceInfoMap map;
};

// By the time Run returns, the vanished camera has already been reported and dropped. A later
// notifying copy of the image taken before the vanish must then report nothing and must not list
// the camera again.
TEST_F(DeviceInfoMapPnPTest, RemovedOnItsOwnNotificationAndNotBroughtBackByAnOlderImage) {
    ASSERT_EQ(S_OK, map.RegisterForPNPEvents(1));
    Run("vanish camera");
    // The removal comes before the PnP event for the same device.
    EXPECT_EQ((Lines{"removal 1 1", "pnp 1 1 8"}), callback.trace.Lines());
    EXPECT_EQ(0, Cameras());
    // The trace is cleared so the next check sees only what the older image's copy reports.
    callback.trace.Clear();
    // The image taken before the removal still lists the camera.
    ASSERT_EQ(S_OK, map.CopySharedMemory(image.data(), TRUE));
    EXPECT_TRUE(callback.trace.Lines().empty());
    EXPECT_EQ(0, Cameras());
}

TEST_F(DeviceInfoMapPnPTest, SafeRemovalStopsListenersThenRemovesOnce) {
    ASSERT_EQ(S_OK, map.RegisterForPNPEvents(1));
    Run("unplug camera");
    const Lines lines = callback.trace.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("pnp 1 1 1", lines.front());
    // Counting the matches, rather than only finding one, shows the camera is removed exactly once
    // during an unplug.
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "removal 1 1"));
    EXPECT_EQ(0, Cameras());
}

// Two registrations followed by one deregistration still leave the camera registered, so its
// vanish still removes it.
TEST_F(DeviceInfoMapPnPTest, RegistrationLastsUntilTheLastDeregistration) {
    ASSERT_EQ(S_OK, map.RegisterForPNPEvents(1));
    ASSERT_EQ(S_OK, map.RegisterForPNPEvents(1));
    ASSERT_EQ(S_OK, map.DeregisterPNPEvents(1));
    Run("vanish camera");
    EXPECT_EQ(0, Cameras());
}

// After a balanced deregistration a second deregistration answers S_FALSE. The vanish then reaches
// neither the callback nor the count, which stays at 1 because no new image is copied.
TEST_F(DeviceInfoMapPnPTest, DeregisteredDeviceHearsNothing) {
    ASSERT_EQ(S_OK, map.RegisterForPNPEvents(1));
    ASSERT_EQ(S_OK, map.DeregisterPNPEvents(1));
    EXPECT_EQ(S_FALSE, map.DeregisterPNPEvents(1));
    Run("vanish camera");
    EXPECT_TRUE(callback.trace.Lines().empty());
    EXPECT_EQ(1, Cameras());
}

}  // namespace
