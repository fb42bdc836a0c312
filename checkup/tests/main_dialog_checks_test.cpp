// The camera and speakerphone checks of the main dialog, at start and on the
// library's device events, end to end through the scripted library.
#include <gmock/gmock.h>

#include "checkup/checkup_resources.h"
#include "checkup/checkup_strings.h"
#include "checkup/tests/main_dialog_fixture.h"

namespace {

// Filled in during a step, because the buttons can only be read while the dialog is open.
struct ButtonsSeen {
    bool bCamera = false;
    bool bSpeakerphone = false;
};

struct StartCase {
    const char* name;
    std::vector<TestDevice> devices;
    bool bCamera;
    bool bSpeakerphone;
    // Counts the "more than 1 device" message boxes; the assertion also demands that no other box
    // appear.
    size_t nMessages;  // "more than 1 device"
};
void PrintTo(const StartCase& value, std::ostream* out) { *out << value.name; }

class StartupCheckTest : public MainDialogTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartupCheckTest, EnablesEachTestForExactlyOneDevice) {
    AddDevices(GetParam().devices);
    ButtonsSeen seen;
    // Reads both buttons in one step after startup, once the startup checks have run.
    RunMainDialog({Do([&] { seen = {Enabled(IDC_TEST_CAMERA), Enabled(IDC_TEST_SPEAKERPHONE)}; })});
    EXPECT_EQ(seen.bCamera, GetParam().bCamera);
    EXPECT_EQ(seen.bSpeakerphone, GetParam().bSpeakerphone);
    // Builds nMessages copies of the message, so for example 1 expects exactly one such box and 0
    // expects none at all.
    EXPECT_EQ(front.MessageBoxTexts(),
              std::vector<std::string>(GetParam().nMessages, to_utf8(kMsgMoreThanOneDevice)));
}

// Cameras are counted per product: one of each product still enables the button, two of the same
// product disable it and warn once. The speakerphone needs one microphone and one speaker of our
// vendor: unequal counts disable it with no message, two of each warn. Devices of another vendor
// are ignored, even with our product ID.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupCheckTest,
    ::testing::Values(
        StartCase{"NoDevice", {}, false, false, 0},
        StartCase{"CameraOfFirstProduct", {Camera(1)}, true, false, 0},
        StartCase{"CameraOfSecondProduct", {Camera(1, kCameraPidAlt)}, true, false, 0},
        StartCase{"OneCameraOfEachProduct", {Camera(1, kCameraPidAlt), Camera(2)}, true, false, 0},
        StartCase{"TwoCamerasKeepTheButtonDisabled", {Camera(1), Camera(2)}, false, false, 1},
        StartCase{"TwoCamerasOfSecondProduct", {Camera(1, kCameraPidAlt), Camera(2, kCameraPidAlt)}, false, false, 1},
        StartCase{"OtherVendorsCameraWithOurProductId", {Camera(1, kCameraPid, kOtherVendorId)}, false, false, 0},
        StartCase{"Speakerphone", {Microphone(1), Speaker(2)}, false, true, 0},
        StartCase{"MicrophoneWithoutSpeaker", {Microphone(1)}, false, false, 0},
        StartCase{"TwoSpeakerphones", {Microphone(1), Speaker(2), Microphone(3), Speaker(4)}, false, false, 1},
        StartCase{"CountsDiffer", {Microphone(1), Speaker(2), Microphone(3)}, false, false, 0},
        StartCase{"OtherVendorsSpeakerphone", {Microphone(1, kOtherVendorId), Speaker(2, kOtherVendorId)}, false,
                  false, 0},
        StartCase{"EverythingOnce", {Camera(1), Microphone(2), Speaker(3), Hid(4)}, true, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// What the library does while the dialog is open.
struct DeviceAction {
    // The two Raise kinds only raise the event for the given device's ID and class and do not
    // touch the device list.
    enum Kind { kPlug, kUnplug, kAddSilently, kRaiseArrival, kRaiseRemoval } kind;
    TestDevice device;
};

struct EventCase {
    const char* name;
    std::vector<TestDevice> initial;
    std::vector<DeviceAction> actions;
    bool bCamera;
    bool bSpeakerphone;
    size_t nMessages;
};
void PrintTo(const EventCase& value, std::ostream* out) { *out << value.name; }

// Maps each kind to the fixture helper or to raising the event directly on the scripted library.
void Apply(FakeDevhub& fake, const DeviceAction& action) {
    switch (action.kind) {
    case DeviceAction::kPlug: Plug(fake, action.device); break;
    case DeviceAction::kUnplug: Unplug(fake, action.device); break;
    case DeviceAction::kAddSilently: AddSilently(fake, action.device); break;
    case DeviceAction::kRaiseArrival: fake.RaiseArrival(action.device.lDeviceId, action.device.lDeviceType); break;
    case DeviceAction::kRaiseRemoval: fake.RaiseRemoval(action.device.lDeviceId, action.device.lDeviceType); break;
    }
}

// Returns a copy with only the class changed, so an event of another class can name a listed
// device.
TestDevice AsClass(TestDevice device, LONG lDeviceType) {
    device.lDeviceType = lDeviceType;
    return device;
}

class DeviceEventTest : public MainDialogTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(DeviceEventTest, RepeatsTheCheckOfTheDeviceClass) {
    AddDevices(GetParam().initial);
    ButtonsSeen seen;
    // One step per action, so that each event is handled before the next
    // change of the device list.
    std::vector<ScriptStep> steps;
    // action refers into GetParam().actions, which outlives the dialog run.
    for (const DeviceAction& action : GetParam().actions) steps.push_back(Do([&] { Apply(*fake, action); }));
    steps.push_back(Do([&] { seen = {Enabled(IDC_TEST_CAMERA), Enabled(IDC_TEST_SPEAKERPHONE)}; }));
    RunMainDialog(std::move(steps));
    EXPECT_EQ(seen.bCamera, GetParam().bCamera);
    EXPECT_EQ(seen.bSpeakerphone, GetParam().bSpeakerphone);
    EXPECT_EQ(front.MessageBoxTexts(),
              std::vector<std::string>(GetParam().nMessages, to_utf8(kMsgMoreThanOneDevice)));
}

using enum DeviceAction::Kind;

// After startup, events behave unlike the startup check: a second camera warns yet keeps the
// button enabled, and a second speakerphone warns and disables. An event rechecks only its own
// class. A silently added camera stays unnoticed through a HID arrival or a microphone plug, so
// those cases keep the camera button where startup left it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceEventTest,
    ::testing::Values(
        EventCase{"CameraPlugged", {}, {{kPlug, Camera(1)}}, true, false, 0},
        EventCase{"CameraUnplugged", {Camera(1)}, {{kUnplug, Camera(1)}}, false, false, 0},
        EventCase{"SecondCameraWarnsAndKeepsTheButtonEnabled", {Camera(1)}, {{kPlug, Camera(2)}}, true, false, 1},
        EventCase{"SecondCameraUnpluggedAgain", {Camera(1)}, {{kPlug, Camera(2)}, {kUnplug, Camera(2)}}, true, false,
                  1},
        EventCase{"HidArrivalChangesNothing", {}, {{kAddSilently, Camera(1)}, {kRaiseArrival, AsClass(Camera(1), DT_HID)}},
                  false, false, 0},
        EventCase{"HidRemovalChangesNothing", {Camera(1)}, {{kRaiseRemoval, AsClass(Camera(1), DT_HID)}}, true, false,
                  0},
        EventCase{"MicrophoneEventChecksOnlyTheSpeakerphone",
                  {Camera(1)},
                  {{kAddSilently, Camera(2)}, {kPlug, Microphone(3)}},
                  true, false, 0},
        EventCase{"MicrophoneThenSpeakerPlugged", {}, {{kPlug, Microphone(3)}, {kPlug, Speaker(4)}}, false, true, 0},
        EventCase{"SpeakerUnplugged", {Microphone(3), Speaker(4)}, {{kUnplug, Speaker(4)}}, false, false, 0},
        EventCase{"SecondSpeakerphoneWarnsAndDisables",
                  {Microphone(3), Speaker(4)},
                  {{kAddSilently, Microphone(5)}, {kPlug, Speaker(6)}},
                  false, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
