// The notifications plug, unplug, sleep and resume send, in order, as a
// window on the test's own thread sees them.
#include <gtest/gtest.h>

#include "platform/setupapi/setupapi.h"
#include "sim/machine/machine.h"
#include "sim/tests/recording_window.h"
#include "sim/tests/world_fixture.h"

namespace {

using simtest::RecordingWindow;
using Trace = std::vector<std::string>;

// Default world; the window watches capture interfaces, all classes, and the
// camera's two functions and the speakerphone by handle.
class NotificationOrder : public ::testing::Test {
protected:
    // The camera's capture interface comes first and the speakerphone's second; the camera's first
    // HID interface is watched by handle as well.
    void SetUp() override {
        simtest::UseWorld("device mx7700-camera\ndevice mx7700-speakerphone");
        auto capture = simtest::WalkInterfaces(KSCATEGORY_CAPTURE);
        auto hid = simtest::WalkInterfaces(GUID_DEVINTERFACE_HID);
        ASSERT_EQ(capture.size(), 2u);
        // Both class registrations cover capture interfaces, so each capture event reaches the
        // window twice.
        window_.WatchClass(KSCATEGORY_CAPTURE);
        window_.WatchAllClasses();
        camera_video_ = window_.WatchDevice(capture[0].path, "camera-video");
        camera_hid_ = window_.WatchDevice(hid[0].path, "camera-hid");
        window_.WatchDevice(capture[1].path, "speakerphone-audio");
    }

    RecordingWindow window_;
    HDEVNOTIFY camera_video_ = nullptr;
    HDEVNOTIFY camera_hid_ = nullptr;
};

// Handle registrations hear first for each function, then the class registrations for its
// interfaces; capture appears twice because both class registrations cover it, while video and hid
// come only through the all-classes one.
const Trace kCameraRemoveComplete = {
    "remove-complete camera-video", "remove-complete 0b21/capture", "remove-complete 0b21/capture",
    "remove-complete 0b21/video",   "remove-complete camera-hid",   "remove-complete 0b21/hid",
};

// Appends tail to a copy of head.
Trace Join(Trace head, const Trace& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// An unplug asks every handle registration first, announces pending only once all agreed, then
// completes; afterwards no video interface is left.
TEST_F(NotificationOrder, UnplugAsksThenAnnouncesPendingThenComplete) {
    ASSERT_TRUE(sim::machine().Unplug("camera"));
    Trace expected = Join({"query-remove camera-video", "query-remove camera-hid", "remove-pending camera-video",
                           "remove-pending camera-hid"},
                          kCameraRemoveComplete);
    EXPECT_EQ(window_.Trace(), expected);
    EXPECT_TRUE(simtest::WalkInterfaces(KSCATEGORY_VIDEO).empty());
}

TEST_F(NotificationOrder, PlugAnnouncesEachInterfaceToClassRegistrations) {
    // A vanish skips the query and pending steps and sends only the completions.
    ASSERT_TRUE(sim::machine().Vanish("camera"));
    ASSERT_TRUE(sim::machine().Plug("camera"));
    // Arrivals go only to class registrations, because the handle registrations ended with the
    // removal.
    Trace expected = Join(kCameraRemoveComplete, {"arrival 0b21/capture", "arrival 0b21/capture",
                                                  "arrival 0b21/video", "arrival 0b21/hid"});
    EXPECT_EQ(window_.Trace(), expected) << "handle registrations end with their device";
    EXPECT_EQ(simtest::WalkInterfaces(KSCATEGORY_VIDEO).size(), 1u);
}

// Loading another world under running applications is reported as what it
// is: every present device leaves, then every device of the new world arrives.
TEST_F(NotificationOrder, AnotherWorldIsReportedAsRemovalsThenArrivals) {
    // The camera comes back with another product id, and the speakerphone is unplugged in the new
    // world, so it leaves without arriving.
    simtest::UseWorld("device mx7700-camera pid=0B24\ndevice mx7700-speakerphone unplugged");
    Trace expected = Join(kCameraRemoveComplete,
                          {"remove-complete speakerphone-audio", "remove-complete 0b22/capture",
                           "remove-complete 0b22/capture", "remove-complete 0b22/render", "remove-complete 0b22/audio",
                           "remove-complete 0b22/noise", "remove-complete 0b22/hid", "arrival 0b24/capture", "arrival 0b24/capture",
                           "arrival 0b24/video", "arrival 0b24/hid"});
    EXPECT_EQ(window_.Trace(), expected);
    auto capture = simtest::WalkInterfaces(KSCATEGORY_CAPTURE);
    ASSERT_EQ(capture.size(), 1u);
    // The interface path carries the new product id in lower case.
    EXPECT_NE(capture[0].path.find(u"pid_0b24"), std::u16string::npos);
}

TEST_F(NotificationOrder, RefusedQueryRemoveKeepsTheDevice) {
    // Only the camera's HID registration refuses, yet the removal is cancelled for both of its
    // registrations.
    window_.DenyRemoval(camera_hid_);
    std::string error;
    EXPECT_FALSE(sim::machine().Unplug("camera", &error));
    EXPECT_EQ(error, "an application refused the removal of \"camera\"");
    // Each registration that was asked also hears that the query failed, including the one that
    // agreed.
    EXPECT_EQ(window_.Trace(), (Trace{"query-remove camera-video", "query-remove camera-hid",
                                      "query-remove-failed camera-video", "query-remove-failed camera-hid"}));
    // The refused unplug leaves the camera's video interface in place.
    EXPECT_EQ(simtest::WalkInterfaces(KSCATEGORY_VIDEO).size(), 1u);
}

TEST_F(NotificationOrder, UnregisteredRegistrationsHearNothing) {
    // A second unregister of the same registration fails with ERROR_INVALID_HANDLE.
    ASSERT_TRUE(UnregisterDeviceNotification(camera_video_));
    EXPECT_FALSE(UnregisterDeviceNotification(camera_video_));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    ASSERT_TRUE(sim::machine().Vanish("camera"));
    Trace trace = window_.Trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "remove-complete camera-video"), 0);
    // The HID registration is still live and hears the removal exactly once.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "remove-complete camera-hid"), 1);
}

TEST_F(NotificationOrder, SleepAndResumeReportDevicesChangedWhileAsleep) {
    // While asleep, unplugs and plugs send nothing; changes are compared when the machine resumes.
    ASSERT_TRUE(sim::machine().Sleep());
    ASSERT_TRUE(sim::machine().Unplug("camera"));
    ASSERT_TRUE(sim::machine().Unplug("speakerphone"));
    ASSERT_TRUE(sim::machine().Plug("speakerphone"));  // back before waking: no change
    EXPECT_EQ(window_.Trace(), (Trace{"power query-suspend", "power suspend"}));
    ASSERT_TRUE(sim::machine().Resume());
    // On resume, the automatic wake comes first, then a removal for the camera alone, since the
    // speakerphone was back, and finally the resume that windows react to.
    Trace expected = Join(Join({"power query-suspend", "power suspend", "power resume-automatic"},
                               kCameraRemoveComplete),
                          {"power resume-suspend"});
    EXPECT_EQ(window_.Trace(), expected);
}

TEST_F(NotificationOrder, EventsThatCannotHappenAreRefused) {
    struct Case {
        const char* name;
        std::function<bool(std::string*)> event;
        const char* error;
    };
    sim::Machine& machine = sim::machine();
    // Each impossible event returns false and explains why in the error text.
    const Case cases[] = {
        {"plug plugged", [&](std::string* e) { return machine.Plug("camera", e); }, "\"camera\" is already plugged in"},
        {"unknown", [&](std::string* e) { return machine.Unplug("toaster", e); }, "no device named \"toaster\""},
        {"resume awake", [&](std::string* e) { return machine.Resume(e); }, "the machine is not asleep"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(c.event(&error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    // Once the camera has vanished, unplugging it again is refused as not plugged in.
    ASSERT_TRUE(machine.Vanish("camera"));
    std::string error;
    EXPECT_FALSE(machine.Unplug("camera", &error));
    EXPECT_EQ(error, "\"camera\" is not plugged in");
    ASSERT_TRUE(machine.Sleep());
    // Sleeping twice is refused as well.
    EXPECT_FALSE(machine.Sleep(&error));
    EXPECT_EQ(error, "the machine is already asleep");
}

// Each bad registration returns nullptr and sets its own last error.
TEST(DeviceNotificationRegistration, BadFiltersAreRefused) {
    simtest::UseWorld("device mx7700-camera");
    RecordingWindow window;
    // A handle record whose handle belongs to no open device.
    DEV_BROADCAST_HANDLE not_a_device{};
    not_a_device.dbch_size = sizeof not_a_device;
    not_a_device.dbch_devicetype = DBT_DEVTYP_HANDLE;
    not_a_device.dbch_handle = reinterpret_cast<HANDLE>(0x4321);
    // A record type the simulation does not accept for registration.
    DEV_BROADCAST_HDR volume{sizeof volume, DBT_DEVTYP_VOLUME, 0};
    DEV_BROADCAST_DEVICEINTERFACE_W capture{sizeof capture, DBT_DEVTYP_DEVICEINTERFACE, 0, KSCATEGORY_CAPTURE, {0}};
    struct Case {
        const char* name;
        HWND window;
        void* filter;
        DWORD error;
    };
    const Case cases[] = {
        {"no filter", window.hwnd(), nullptr, ERROR_INVALID_PARAMETER},
        {"not a window", reinterpret_cast<HWND>(0x777), &capture, ERROR_INVALID_WINDOW_HANDLE},
        {"handle of no device", window.hwnd(), &not_a_device, ERROR_INVALID_HANDLE},
        {"unsupported record", window.hwnd(), &volume, ERROR_INVALID_DATA},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegisterDeviceNotificationW(c.window, c.filter, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
}

}  // namespace
