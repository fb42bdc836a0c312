// The camera and speakerphone test dialogs: a removal of the device under
// test closes its test, any other removal does not (also when a second
// device of the model came during the test); and what they show.
#include <gmock/gmock.h>

#include "checkup/checkup_resources.h"
#include "checkup/tests/main_dialog_fixture.h"

namespace {

// One removal scenario. bClosesTest says whether the removal must end the open test, and
// bButtonAfter gives the test button's expected state once no test runs. Devices in plugged arrive
// after the test opened and before the removal; when it is left empty, the second step does
// nothing.
struct RemovalCase {
    const char* name;
    TestDevice removed;
    bool bClosesTest;
    bool bButtonAfter;
    std::vector<TestDevice> plugged = {};  // during the test, before the removal
};
void PrintTo(const RemovalCase& value, std::ostream* out) { *out << value.name; }

// While the test is open: after the removal was handled, whether the test
// dialog was still there; then the button once the test is over.
struct RemovalSeen {
    // Read just before the removal, to prove that the test was really up. Otherwise a test that
    // never opened would pass every "closes" case.
    int nActiveBefore = 0;
    bool bRunningBefore = false;
    bool bStillOpen = false;
    bool bButtonAfter = false;
};

class CameraRemovalTest : public MainDialogTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(CameraRemovalTest, ClosesTheCameraTestOnlyForTheCameraUnderTest) {
    // Camera 9 is built with kOtherVendorId. The cases show it alone does not enable the camera
    // button.
    AddDevices({Camera(5), Camera(9, kCameraPid, kOtherVendorId)});
    RemovalSeen seen;
    // An Open step, so every later step runs inside the camera test's modal loop.
    RunMainDialog({Open([&] { EXPECT_TRUE(dialog->ClickControl(IDC_TEST_CAMERA)); }),
                   Do([&] {
                       // Each plug is handled before the next step, so camera 6 is known to the
                       // dialog before anything is removed.
                       for (const TestDevice& device : GetParam().plugged) Plug(*fake, device);
                   }),
                   Do([&] {
                       seen.nActiveBefore = ActiveDialogId();
                       seen.bRunningBefore = dialog->IsCameraTestRunning();
                       Unplug(*fake, GetParam().removed);
                   }),
                   Do([&] {
                       // Both the top dialog and the running flag are needed. A test window
                       // without the flag, or the reverse, counts as not open.
                       seen.bStillOpen = ActiveDialogId() == IDD_CAMERA_TEST && dialog->IsCameraTestRunning();
                       // A test left open is closed by hand, so the button is read with no test
                       // running and the final EXPECT_FALSE holds in every case.
                       if (seen.bStillOpen) CloseActiveDialog();
                   }),
                   Do([&] { seen.bButtonAfter = Enabled(IDC_TEST_CAMERA); })});
    EXPECT_EQ(seen.nActiveBefore, IDD_CAMERA_TEST);
    EXPECT_TRUE(seen.bRunningBefore);
    EXPECT_EQ(seen.bStillOpen, !GetParam().bClosesTest);
    EXPECT_EQ(seen.bButtonAfter, GetParam().bButtonAfter);
    EXPECT_FALSE(dialog->IsCameraTestRunning());
}

// In "CameraUnderTestAfterASecondOneCame", removing camera 5 ends the test, yet the button stays
// on because camera 6 is still listed. Removing camera 6 instead leaves the test running.
INSTANTIATE_TEST_SUITE_P(Cases, CameraRemovalTest,
                         ::testing::Values(RemovalCase{"CameraUnderTest", Camera(5), true, false},
                                           RemovalCase{"AnotherCamera", Camera(9, kCameraPid, kOtherVendorId), false,
                                                       true},
                                           RemovalCase{"CameraUnderTestAfterASecondOneCame", Camera(5), true, true,
                                                       {Camera(6)}},
                                           RemovalCase{"SecondCameraThatCameDuringTheTest", Camera(6), false, true,
                                                       {Camera(6)}}),
                         [](const auto& info) { return std::string(info.param.name); });

class SpeakerphoneRemovalTest : public MainDialogTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(SpeakerphoneRemovalTest, ClosesTheSpeakerphoneTestOnlyForItsMicrophoneOrSpeaker) {
    // Microphone 3 and speaker 4 are the pair under test, and microphone 7 carries kOtherVendorId.
    AddDevices({Microphone(3), Speaker(4), Microphone(7, kOtherVendorId)});
    RemovalSeen seen;
    RunMainDialog({Open([&] { EXPECT_TRUE(dialog->ClickControl(IDC_TEST_SPEAKERPHONE)); }),
                   Do([&] {
                       for (const TestDevice& device : GetParam().plugged) Plug(*fake, device);
                   }),
                   Do([&] {
                       seen.nActiveBefore = ActiveDialogId();
                       seen.bRunningBefore = dialog->IsSpeakerphoneTestRunning();
                       Unplug(*fake, GetParam().removed);
                   }),
                   Do([&] {
                       seen.bStillOpen =
                           ActiveDialogId() == IDD_SPEAKERPHONE_TEST && dialog->IsSpeakerphoneTestRunning();
                       if (seen.bStillOpen) CloseActiveDialog();
                   }),
                   Do([&] { seen.bButtonAfter = Enabled(IDC_TEST_SPEAKERPHONE); })});
    EXPECT_EQ(seen.nActiveBefore, IDD_SPEAKERPHONE_TEST);
    EXPECT_TRUE(seen.bRunningBefore);
    EXPECT_EQ(seen.bStillOpen, !GetParam().bClosesTest);
    EXPECT_EQ(seen.bButtonAfter, GetParam().bButtonAfter);
    EXPECT_FALSE(dialog->IsSpeakerphoneTestRunning());
}

// "IdOfItsMicrophoneReportedAsCamera" removes ID 3 as a video device and must not end the test.
// The match therefore depends on the type as well as the ID. Both cases with the second
// speakerphone expect the button off afterwards, whether or not the test closed.
INSTANTIATE_TEST_SUITE_P(Cases, SpeakerphoneRemovalTest,
                         ::testing::Values(RemovalCase{"ItsMicrophone", Microphone(3), true, false},
                                           RemovalCase{"ItsSpeaker", Speaker(4), true, false},
                                           RemovalCase{"AnotherMicrophone", Microphone(7, kOtherVendorId), false,
                                                       true},
                                           RemovalCase{"IdOfItsMicrophoneReportedAsCamera",
                                                       TestDevice{DT_VIDEO, 3, kMakerVendorId, kSpeakerphonePid, u""},
                                                       false, true},
                                           RemovalCase{"ItsMicrophoneAfterASecondSpeakerphoneCame", Microphone(3),
                                                       true, false, {Microphone(8), Speaker(9)}},
                                           RemovalCase{"MicrophoneOfTheSecondSpeakerphone", Microphone(8), false,
                                                       false, {Microphone(8), Speaker(9)}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainDialogTest, TestDialogsOpenAndCanBeLeft) {
    AddDevices({Camera(1), Microphone(2), Speaker(3)});
    std::string notice;
    RunMainDialog({Open([&] { EXPECT_TRUE(dialog->ClickControl(IDC_TEST_CAMERA)); }),
                   Do([&] { CloseActiveDialog(); }),
                   Open([&] { EXPECT_TRUE(dialog->ClickControl(IDC_TEST_SPEAKERPHONE)); }),
                   Do([&] {
                       // Guarded so that a missing control leaves the notice empty. The HasSubstr
                       // expectation then fails instead of the test crashing.
                       CWnd* text = CDialog::ActiveDialog()->GetDlgItem(IDC_SPEAKERPHONE_TEXT);
                       notice = text != nullptr ? to_utf8(text->GetWindowText()) : "";
                       CloseActiveDialog();
                   })});
    EXPECT_THAT(notice, testing::HasSubstr("Press the\"Start\" Button"));
    // The trace requires each test dialog to be shown and closed before the next one is shown, all
    // between the main dialog's show and its close.
    EXPECT_THAT(front.Trace(), testing::ElementsAre("shown 102", "shown 129", "closed 129", "shown 130", "closed 130",
                                                    "closed 102"));
}

// After the machine slept, a camera unplugged meanwhile is never reported
// as removed; the list reset's check finds no camera and ends its test.
TEST_F(MainDialogTest, ListResetWithoutTheCameraEndsTheCameraTest) {
    AddDevices({Camera(5)});
    bool bOpenBefore = false;
    bool bOpenAfter = true;
    RunMainDialog({Open([&] { EXPECT_TRUE(dialog->ClickControl(IDC_TEST_CAMERA)); }),
                   Do([&] {
                       bOpenBefore = ActiveDialogId() == IDD_CAMERA_TEST;
                       // Nothing is re-added and no removal is reported. Only the list reset can
                       // tell the dialog that the camera is gone.
                       fake->RemoveAllDevices();
                       fake->RaiseListReset();
                   }),
                   Do([&] {
                       bOpenAfter = ActiveDialogId() == IDD_CAMERA_TEST;
                       // Closed by hand only when still open, so the script can leave even when
                       // the expectation fails.
                       if (bOpenAfter) CloseActiveDialog();
                   })});
    EXPECT_TRUE(bOpenBefore);
    EXPECT_FALSE(bOpenAfter);
    EXPECT_FALSE(dialog->IsCameraTestRunning());
    // With no camera listed after the reset, the button must be off.
    EXPECT_FALSE(Enabled(IDC_TEST_CAMERA));
}

// A reset that still lists the camera (with a new ID) keeps the test open.
TEST_F(MainDialogTest, ListResetWithTheCameraKeepsTheCameraTest) {
    AddDevices({Camera(5)});
    bool bOpenAfter = false;
    RunMainDialog({Open([&] { EXPECT_TRUE(dialog->ClickControl(IDC_TEST_CAMERA)); }),
                   Do([&] {
                       fake->RemoveAllDevices();
                       // It comes back as ID 1 instead of 5. The test staying open shows that the
                       // reset's check does not look for the old ID.
                       AddSilently(*fake, Camera(1));
                       fake->RaiseListReset();
                   }),
                   Do([&] {
                       bOpenAfter = ActiveDialogId() == IDD_CAMERA_TEST;
                       if (bOpenAfter) CloseActiveDialog();
                   })});
    EXPECT_TRUE(bOpenAfter);
}

}  // namespace
