// Binding the device-manager library, what the dialog shows when it cannot,
// and giving the library back at the end.
#include <gmock/gmock.h>

#include "checkup/checkup_resources.h"
#include "checkup/checkup_strings.h"
#include "checkup/tests/main_dialog_fixture.h"
#include "platform/loader/loader.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Converted once to UTF-8, because MessageBoxTexts is compared as UTF-8 strings.
const std::string kMissingText = to_utf8(kMsgComponentsMissing);

// folder decides which library the dialog finds, failures script the scripted library, bBound is
// the expected outcome, and calls is the expected trace.
struct BindingCase {
    const char* name;
    const char* folder;
    FakeDevhubFailures failures;
    bool bBound;
    std::vector<std::string> calls;  // of the scripted library, when it is the one loaded
};
// Lets gtest print the case by its name.
void PrintTo(const BindingCase& value, std::ostream* out) { *out << value.name; }

const char* const kCreate = "CreateDeviceManagerFactory";
const char* const kGet = "GetDeviceManager";
const char* const kRegister = "RegisterEvents";
const char* const kReleaseManager = "ReleaseDeviceManager";
const char* const kRelease = "Release";

class BindingTest : public MainDialogTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(BindingTest, ShowsTheMissingComponentsMessageAndDisablesBothTestsUnlessBound) {
    // A camera, a microphone and a speaker would enable both tests once bound, so disabled buttons
    // can only come from the binding, not from missing devices.
    AddDevices({Camera(1), Microphone(2), Speaker(3)});
    fake->SetFailures(GetParam().failures);
    // The dialog looks for the library in this folder, so the no-library and no-export folders
    // make binding fail before the scripted library is reached.
    SetLibrarySearchFolder(GetParam().folder);
    bool bCamera = false, bSpeakerphone = false;
    RunMainDialog({Do([&] {
        bCamera = Enabled(IDC_TEST_CAMERA);
        bSpeakerphone = Enabled(IDC_TEST_SPEAKERPHONE);
    })});
    EXPECT_EQ(bCamera, GetParam().bBound);
    EXPECT_EQ(bSpeakerphone, GetParam().bBound);
    if (GetParam().bBound) {
        EXPECT_TRUE(front.MessageBoxTexts().empty());
    } else {
        EXPECT_THAT(front.MessageBoxTexts(), ElementsAre(kMissingText));
    }
    // The trace is checked only when the scripted library is the one loaded; with the other
    // folders it takes no part in the run.
    if (std::string_view(GetParam().folder) == kFakeDevhubFolder) {
        EXPECT_THAT(fake->Calls(), ElementsAreArray(GetParam().calls));
    }
}

// Teardown order can be read from the traces: once GetDeviceManager has been called, the factory
// is released even though the call failed, and a refused sink still gets ReleaseDeviceManager
// before the factory's Release. A register result of 1 binds while E_FAIL does not, so only
// failure codes refuse the sink.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindingTest,
    ::testing::Values(
        BindingCase{"NoLibrary", kNoDevhubFolder, {}, false, {}},
        BindingCase{"NoExport", kNoExportDevhubFolder, {}, false, {}},
        BindingCase{"ExportFails", kFakeDevhubFolder, {.lCreateResult = -1}, false, {kCreate}},
        BindingCase{"NullFactory", kFakeDevhubFolder, {.bNullFactory = true}, false, {kCreate}},
        BindingCase{"NoDeviceManager", kFakeDevhubFolder, {.lGetManagerResult = -1}, false, {kCreate, kGet, kRelease}},
        BindingCase{"NullDeviceManager", kFakeDevhubFolder, {.bNullManager = true}, false, {kCreate, kGet, kRelease}},
        BindingCase{"SinkRefused", kFakeDevhubFolder, {.lRegisterResult = E_FAIL}, false,
                    {kCreate, kGet, kRegister, kReleaseManager, kRelease}},
        BindingCase{"SinkAcceptedWithPositiveResult", kFakeDevhubFolder, {.lRegisterResult = 1}, true,
                    {kCreate, kGet, kRegister, kReleaseManager, kRelease}},
        BindingCase{"Bound", kFakeDevhubFolder, {}, true, {kCreate, kGet, kRegister, kReleaseManager, kRelease}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainDialogTest, MissingLibraryMessageCarriesTheApplicationNameAndIsShownOnce) {
    SetLibrarySearchFolder(kNoDevhubFolder);
    std::string caption;
    // Records the caption of each box shown; the text assertion below also proves only one box
    // appeared.
    front.WhenMessageBox([&](MessageBoxRequest& box) { caption = to_utf8(box.caption); });
    RunMainDialog();
    EXPECT_EQ(caption, "Auditron MX7700 Diagnostic Utility");
    EXPECT_THAT(front.MessageBoxTexts(), ElementsAre(kMissingText));
}

TEST_F(MainDialogTest, MissingLibraryLeavesTheDialogUsableForAboutBoxAndSupportLink) {
    SetLibrarySearchFolder(kNoDevhubFolder);
    // The about box is opened with an Open step, so the following step runs while it is the active
    // dialog and closes it from there.
    RunMainDialog({Do([&] { EXPECT_TRUE(dialog->ClickControl(IDC_LINK_SUPPORT)); }),
                   Open([&] { EXPECT_TRUE(dialog->SystemCommand(IDM_ABOUTBOX)); }),
                   Do([&] {
                       EXPECT_EQ(ActiveDialogId(), IDD_ABOUTBOX);
                       CWnd* version = CDialog::ActiveDialog()->GetDlgItem(IDC_ABOUT_VERSION);
                       EXPECT_EQ(version != nullptr ? to_utf8(version->GetWindowText()) : "",
                                 "Auditron MX7700 Diagnostic Utility, Version 1.0");
                       CloseActiveDialog();
                   })});
    EXPECT_THAT(front.OpenedUrls(), ElementsAre(to_utf8(kSupportUrl)));
    EXPECT_THAT(front.Trace(), testing::Contains("closed 100"));
}

TEST_F(MainDialogTest, SystemMenuOffersTheAboutBox) {
    std::vector<std::pair<UINT, wstring16>> items;
    RunMainDialog({Do([&] { items = dialog->SystemMenuItems(); })});
    // Exactly one item is expected on the system menu.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].first, IDM_ABOUTBOX);
    EXPECT_EQ(to_utf8(items[0].second), "&About Auditron MX7700 Diagnostic Utility...");
}

// The sink is closed before the device-manager object is given back: the
// scripted library calls it on entry to ReleaseDeviceManager and must be
// turned away, and the object goes before the factory.
TEST_F(MainDialogTest, TeardownClosesTheSinkThenReleasesManagerThenFactory) {
    RunMainDialog();
    // With no failures scripted, binding and teardown produce the full five-call trace.
    EXPECT_THAT(fake->Calls(), ElementsAre(kCreate, kGet, kRegister, kReleaseManager, kRelease));
    EXPECT_THAT(fake->SinkAnswersAtRelease(), ElementsAre(S_FALSE));
}

// Events keep coming from a library thread while the dialog closes; none
// may reach the dialog once it has started to go (run under ThreadSanitizer).
TEST_F(MainDialogTest, EventsRaisedDuringTeardownNeverReachTheDialog) {
    RunMainDialog({Do([&] { fake->StartEventStorm(77, DT_HID); })});
    // A count above zero proves events really flowed during the run, so the teardown checks below
    // were exercised under load.
    EXPECT_GT(fake->StormEventsRaised(), 0);
    EXPECT_THAT(fake->SinkAnswersAtRelease(), ElementsAre(S_FALSE));
    EXPECT_THAT(fake->Calls(), ElementsAre(kCreate, kGet, kRegister, kReleaseManager, kRelease));
}

TEST_F(MainDialogTest, SinkForwardsWhileTheDialogIsOpen) {
    // Starts as a failure code, so the test also fails if the step never runs.
    LONG lAnswer = E_FAIL;
    RunMainDialog({Do([&] { lAnswer = dialog->OnDeviceArrival(5, DT_HID); })});
    EXPECT_EQ(lAnswer, S_OK);
}

}  // namespace
