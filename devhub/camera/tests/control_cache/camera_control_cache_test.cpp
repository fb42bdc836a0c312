// The camera-control cache over the simulated cameras' capture filters:
// which camera it opens, the extension units it finds, pulses and the motor
// command in the cameras themselves, and what a failed reopen leaves.
#include "devhub/camera/camera_control_cache.h"

#include <gtest/gtest.h>

#include "platform/com/com_runtime.h"
#include "platform/setupapi/setupapi.h"
#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/sim.h"
#include "sim/tests/world_fixture.h"

namespace {

constexpr ULONG kPid0B21 = 0x0B21;
constexpr ULONG kPid0B24 = 0x0B24;
constexpr LONG kPanRelative = 10;
constexpr LONG kTiltRelative = 11;

std::u16string CapturePath(const std::string& name) {
    const sim::WorldView view = sim::machine().Current();
    for (sim::DevInst devinst : view.world->FindDevice(name)->nodes)
        for (const auto& interface : view.world->Node(devinst)->interfaces)
            if (interface.category == KSCATEGORY_CAPTURE) return interface.path;
    return {};
}

class ControlCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED)); }
    void TearDown() override {
        cache.Reset();
        CoUninitialize();
    }
    CCameraControlCache cache;
};

TEST_F(ControlCacheTest, PulsesMoveTheHeadAndTheCommandBringsItHome) {
    simtest::UseWorld("device mx7700-camera\n");
    struct Case {
        LONG control;
        LONG step;
        bool pan;
        int sign;
    };
    const Case cases[] = {{kPanRelative, +1, true, +1}, {kPanRelative, -1, true, -1}, {kTiltRelative, +1, false, +1},
                          {kTiltRelative, -1, false, -1}};
    for (const Case& c : cases) {
        sim::machine().State("camera")->With([](sim::DeviceState& s) { s.head.Home(); });
        ASSERT_EQ(0, cache.PulseRelative(kPid0B21, nullptr, c.control, c.step));
        const sim::CameraReading camera = *sim::ReadCamera("camera");
        EXPECT_FALSE(camera.moving);
        EXPECT_EQ(c.sign, ((c.pan ? camera.pan : camera.tilt) > 0) - ((c.pan ? camera.pan : camera.tilt) < 0));
    }
    EXPECT_EQ(0, cache.SendExtensionCommand(kPid0B21, nullptr));
    EXPECT_EQ(0, sim::ReadCamera("camera")->pan);
    EXPECT_EQ(0, sim::ReadCamera("camera")->tilt);
}

TEST_F(ControlCacheTest, FindsTheUnitsAndReadsUnitA) {
    simtest::UseWorld("device mx7700-camera\n");
    LONG lValue = 0;
    ASSERT_EQ(0, cache.ReadExtensionValue(kPid0B21, nullptr, 1, &lValue));
    EXPECT_EQ(0x00020700, lValue);
    EXPECT_EQ(2, cache.UnitNode(0));
    EXPECT_EQ(5, cache.UnitNode(3));
    ASSERT_EQ(0, cache.ReadExtensionValue(kPid0B21, nullptr, 4, &lValue));
    EXPECT_EQ(4, lValue);
    EXPECT_EQ(-1, cache.ReadExtensionValue(kPid0B21, nullptr, 5, &lValue));
    EXPECT_EQ(-1, cache.ReadExtensionValue(kPid0B21, nullptr, 1, nullptr));
}

TEST_F(ControlCacheTest, AnotherProductReopensAndAFailedReopenLeavesItEmpty) {
    simtest::UseWorld("device mx7700-camera\ndevice mx7700-camera name=second pid=0B24\n");
    ASSERT_EQ(0, cache.PulseRelative(kPid0B21, nullptr, kPanRelative, 1));
    EXPECT_TRUE(sim::ReadCamera("camera")->pan > 0);
    ASSERT_EQ(0, cache.PulseRelative(kPid0B24, nullptr, kTiltRelative, 1));
    EXPECT_TRUE(sim::ReadCamera("second")->tilt > 0);
    EXPECT_EQ(0, sim::ReadCamera("camera")->tilt);
    // A product with no camera: nothing stays open and no call goes through
    // a released interface.
    EXPECT_EQ(-1, cache.PulseRelative(0x0BAD, nullptr, kPanRelative, 1));
    EXPECT_FALSE(cache.IsOpen());
    EXPECT_EQ(-1, cache.UnitNode(0));
    LONG lValue = 0;
    EXPECT_EQ(-1, cache.ReadExtensionValue(0x0BAD, nullptr, 4, &lValue));
    EXPECT_EQ(-1, cache.SendExtensionCommand(0x0BAD, nullptr));
    // The camera is still there for the next request.
    EXPECT_EQ(0, cache.ReadExtensionValue(kPid0B24, nullptr, 2, &lValue));
}

TEST_F(ControlCacheTest, IdenticalCamerasAreToldApartByTheirPaths) {
    simtest::UseWorld("device mx7700-camera\ndevice mx7700-camera name=twin\n");
    const std::u16string twin = CapturePath("twin");
    ASSERT_FALSE(twin.empty());
    ASSERT_EQ(0, cache.PulseRelative(kPid0B21, twin.c_str(), kPanRelative, -1));
    EXPECT_LT(sim::ReadCamera("twin")->pan, 0);
    EXPECT_EQ(0, sim::ReadCamera("camera")->pan);
    const std::u16string first = CapturePath("camera");
    ASSERT_EQ(0, cache.PulseRelative(kPid0B21, first.c_str(), kPanRelative, -1));
    EXPECT_LT(sim::ReadCamera("camera")->pan, 0);
}

int Sign(LONG lValue) { return (lValue > 0) - (lValue < 0); }

// The cache opened the camera's filter; then the camera went, perhaps came
// back, without the cache being told. A step of 2 is one the camera
// refuses as a relative move.
TEST_F(ControlCacheTest, APulseThroughAFilterWhoseCameraWentOpensItAgainOrFails) {
    struct Case {
        const char* name;
        bool unplug;
        bool plugAgain;
        LONG step;
        LONG result;
        int pan;  // sign afterwards, when the camera is there
    };
    const Case cases[] = {
        {"still there", false, false, +1, 0, +1},
        {"still there, refusing the step", false, false, +2, 0, 0},
        {"gone", true, false, +1, -1, 0},
        {"plugged in again", true, true, +1, 0, +1},
        {"plugged in again, refusing the step", true, true, +2, 0, 0},
    };
    for (const Case& c : cases) {
        simtest::UseWorld("device mx7700-camera\n");
        ASSERT_EQ(0, cache.PulseRelative(kPid0B21, nullptr, kTiltRelative, 1)) << c.name;
        if (c.unplug) {
            ASSERT_TRUE(sim::machine().Unplug("camera")) << c.name;
        }
        if (c.plugAgain) {
            ASSERT_TRUE(sim::machine().Plug("camera")) << c.name;
        }
        sim::machine().State("camera")->With([](sim::DeviceState& s) { s.head.Home(); });
        EXPECT_EQ(c.result, cache.PulseRelative(kPid0B21, nullptr, kPanRelative, c.step)) << c.name;
        const sim::CameraReading camera = *sim::ReadCamera("camera");
        EXPECT_EQ(c.pan, Sign(camera.pan)) << c.name;
        EXPECT_FALSE(camera.moving) << c.name;
        cache.Reset();
    }
}

// Told that the camera may have gone, the cache opens it afresh for the
// next request of any kind.
TEST_F(ControlCacheTest, AfterInvalidateTheNextRequestReachesTheCameraPluggedInAgain) {
    simtest::UseWorld("device mx7700-camera\n");
    LONG lValue = 0;
    ASSERT_EQ(0, cache.ReadExtensionValue(kPid0B21, nullptr, 1, &lValue));
    ASSERT_TRUE(sim::machine().Unplug("camera"));
    ASSERT_TRUE(sim::machine().Plug("camera"));
    cache.Invalidate();
    sim::machine().State("camera")->With([](sim::DeviceState& s) { s.head.pan = 50; });
    EXPECT_EQ(0, cache.SendExtensionCommand(kPid0B21, nullptr));
    EXPECT_EQ(0, sim::ReadCamera("camera")->pan);
    cache.Invalidate();
    lValue = 0;
    EXPECT_EQ(0, cache.ReadExtensionValue(kPid0B21, nullptr, 2, &lValue));
    EXPECT_EQ(0x00010300, lValue);
}

// Each read of unit A goes to the camera asked for, whatever an earlier
// request left open; the webcam of the maker has no unit A.
TEST_F(ControlCacheTest, UnitAIsReadFromTheCameraAskedFor) {
    simtest::UseWorld("device mx7700-camera\ndevice webcam vid=2F7A pid=0C00\n");
    struct Case {
        ULONG product;
        LONG control;
        LONG result;
        LONG value;
    };
    const Case cases[] = {{kPid0B21, 4, 0, 4}, {0x0C00, 4, -1, -5}, {kPid0B21, 4, 0, 4}, {0x0C00, 1, -1, -5},
                          {kPid0B21, 1, 0, 0x00020700}};
    for (const Case& c : cases) {
        LONG lValue = -5;
        EXPECT_EQ(c.result, cache.ReadExtensionValue(c.product, nullptr, c.control, &lValue))
            << std::hex << c.product << " " << c.control;
        EXPECT_EQ(c.value, lValue) << std::hex << c.product << " " << c.control;
    }
}

TEST_F(ControlCacheTest, ACameraWithoutUnitsAnswersTheirRequestsWithFailure) {
    simtest::UseWorld("device mx7700-camera\ndevice webcam vid=2F7A pid=0C00\n");
    LONG lValue = 0;
    EXPECT_EQ(-1, cache.ReadExtensionValue(0x0C00, nullptr, 1, &lValue));
    EXPECT_EQ(-1, cache.UnitNode(0));
    // Pulses need the camera control alone.
    EXPECT_EQ(0, cache.PulseRelative(0x0C00, nullptr, kPanRelative, 1));
    EXPECT_GT(sim::ReadCamera("webcam")->pan, 0);
}

}  // namespace
