// Device messages handled inside a check's message box, a device list
// rebuilt after the machine resumed: the buttons must still follow the last
// device list, and boxes must never stack.
#include <gmock/gmock.h>

#include "checkup/checkup_resources.h"
#include "checkup/checkup_strings.h"
#include "checkup/tests/main_dialog_fixture.h"

namespace {

const std::string kMoreThanOne = to_utf8(kMsgMoreThanOneDevice);

TEST_F(MainDialogTest, CheckAskedForInsideABoxRunsAfterItInsteadOfStackingASecondBox) {
    AddDevices({Camera(1)});
    bool bCamera = false;
    RunMainDialog({Do([&] {
                       front.HoldMessageBoxes(true);
                       Plug(*fake, Camera(2));  // its check opens the first box
                   }),
                   Do([&] { Plug(*fake, Camera(3)); }),  // arrives while that box is open
                   Do([&] { front.DismissMessageBox(); }),
                   Do([&] { front.DismissMessageBox(); }),
                   Do([&] {
                       front.HoldMessageBoxes(false);
                       front.DismissMessageBox();
                       bCamera = Enabled(IDC_TEST_CAMERA);
                   })});
    EXPECT_EQ(front.MaxBoxDepth(), 1);
    EXPECT_THAT(front.MessageBoxTexts(), testing::ElementsAre(kMoreThanOne, kMoreThanOne));
    EXPECT_TRUE(bCamera);
}

// Two speakerphones warn and disable; one of them goes while the warning is
// open. The check that follows the box must find the one that is left.
TEST_F(MainDialogTest, ButtonFollowsTheDeviceListAsItIsWhenTheBoxCloses) {
    AddDevices({Microphone(1), Speaker(2)});
    bool bSpeakerphone = false;
    RunMainDialog({Do([&] {
                       front.HoldMessageBoxes(true);
                       AddSilently(*fake, Speaker(4));
                       Plug(*fake, Microphone(3));
                   }),
                   Do([&] {
                       fake->RemoveDevice(4);
                       Unplug(*fake, Microphone(3));
                   }),
                   Do([&] { front.DismissMessageBox(); }),
                   Do([&] {
                       front.HoldMessageBoxes(false);
                       front.DismissMessageBox();
                       bSpeakerphone = Enabled(IDC_TEST_SPEAKERPHONE);
                   })});
    EXPECT_EQ(front.MaxBoxDepth(), 1);
    EXPECT_THAT(front.MessageBoxTexts(), testing::ElementsAre(kMoreThanOne));
    EXPECT_TRUE(bSpeakerphone);
}

struct ResetCase {
    const char* name;
    std::vector<TestDevice> afterResume;
    bool bCamera;
    bool bSpeakerphone;
};
void PrintTo(const ResetCase& value, std::ostream* out) { *out << value.name; }

class DeviceListResetTest : public MainDialogTest, public ::testing::WithParamInterface<ResetCase> {};

// After a resume the library renumbers its devices and reports only the
// ones still there; one unplugged during sleep is never reported removed.
TEST_P(DeviceListResetTest, ChecksBothAgainAfterTheListWasRebuilt) {
    AddDevices({Camera(1), Microphone(2), Speaker(3)});
    bool bBefore = false;
    bool bCamera = true, bSpeakerphone = true;
    RunMainDialog({Do([&] {
                       bBefore = Enabled(IDC_TEST_CAMERA) && Enabled(IDC_TEST_SPEAKERPHONE);
                       fake->RemoveAllDevices();
                       AddDevices(GetParam().afterResume);
                       fake->RaiseListReset();
                   }),
                   Do([&] {
                       bCamera = Enabled(IDC_TEST_CAMERA);
                       bSpeakerphone = Enabled(IDC_TEST_SPEAKERPHONE);
                   })});
    EXPECT_TRUE(bBefore);
    EXPECT_EQ(bCamera, GetParam().bCamera);
    EXPECT_EQ(bSpeakerphone, GetParam().bSpeakerphone);
    EXPECT_TRUE(front.MessageBoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceListResetTest,
    ::testing::Values(ResetCase{"EverythingUnpluggedDuringSleep", {}, false, false},
                      ResetCase{"CameraUnpluggedDuringSleep", {Microphone(1), Speaker(2)}, false, true},
                      ResetCase{"NothingChanged", {Camera(1), Microphone(2), Speaker(3)}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
