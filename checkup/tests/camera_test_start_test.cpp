// Starting the picture: the renderer set up in its order, a camera another
// application holds, renderers that fail, and what each leaves to give back.
#include <gmock/gmock.h>

#include "checkup/checkup_strings.h"
#include "checkup/tests/camera_dialog_fixture.h"
#include "checkup/tests/fake_lensview_loader.h"
#include "sim/tests/world_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

const std::u16string kCamera = LensPath("vid_2f7a&pid_0b21");
const std::vector<std::string> kSearch = {"GetCount", "GetItem 0", "Open " + to_utf8(kCamera), "Release list"};

struct StartCase {
    const char* name;
    std::function<void(FakeLensScript&)> change;
    INT_PTR nResult;
    bool bMessage;
    std::vector<std::string> calls;  // after the search
};
void PrintTo(const StartCase& value, std::ostream* out) { *out << value.name; }

class PictureStartTest : public CameraDialogTest, public ::testing::WithParamInterface<StartCase> {};

// Each object is given back exactly once, whichever step failed.
TEST_P(PictureStartTest, GivesBackEveryObjectOnce) {
    simtest::UseWorld("device mx7700-camera");
    FakeLensScript script;
    script.entries = {{kCamera}};
    GetParam().change(script);
    FakeLensView& fake = LoadFakeLensView(script);
    EXPECT_EQ(Show(), GetParam().nResult);
    std::vector<std::string> calls = kSearch;
    calls.insert(calls.end(), GetParam().calls.begin(), GetParam().calls.end());
    EXPECT_THAT(fake.Calls(), ElementsAreArray(calls));
    if (GetParam().bMessage) EXPECT_THAT(front.MessageBoxTexts(), ElementsAre(to_utf8(kMsgCameraNotConnected)));
    else EXPECT_TRUE(front.MessageBoxTexts().empty());
    EXPECT_EQ(fake.LiveReferences(), 0);
    EXPECT_FALSE(dialog.HasVideoDevice() || dialog.HasPreview() || dialog.HasEventSink());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureStartTest,
    ::testing::Values(
        StartCase{"Starts", [](FakeLensScript&) {}, IDOK,
                  false,
                  {"SetOption 1", "SetFormat 640 360 30", "Initialize", "Attach 0 0 640 360 0 0 device", "Start",
                   "Release preview", "Release device"}},
        // The dialog closes by itself with 1 after the message.
        StartCase{"CameraInUse", [](FakeLensScript& s) { s.hrStart = HRESULT_FROM_WIN32(ERROR_BUSY); }, 1, true,
                  {"SetOption 1", "SetFormat 640 360 30", "Initialize", "Attach 0 0 640 360 0 0 device", "Start",
                   "Release preview", "Release device"}},
        // Only exactly 0 is a start.
        StartCase{"StartAnsweredWithSFalse", [](FakeLensScript& s) { s.hrStart = S_FALSE; }, 1, true,
                  {"SetOption 1", "SetFormat 640 360 30", "Initialize", "Attach 0 0 640 360 0 0 device", "Start",
                   "Release preview", "Release device"}},
        // A renderer that fails leaves everything open until the dialog goes.
        StartCase{"RendererFailsToInitialise", [](FakeLensScript& s) { s.hrInitialize = E_FAIL; }, IDOK, false,
                  {"SetOption 1", "SetFormat 640 360 30", "Initialize", "Release preview", "Release device"}},
        StartCase{"RendererFailsToAttach", [](FakeLensScript& s) { s.hrAttach = E_INVALIDARG; }, IDOK, false,
                  {"SetOption 1", "SetFormat 640 360 30", "Initialize", "Attach 0 0 640 360 0 0 device",
                   "Release preview", "Release device"}},
        StartCase{"NoRenderer", [](FakeLensScript& s) { s.hrCreatePreview = E_OUTOFMEMORY; }, IDOK, false,
                  {"SetFormat 640 360 30", "Start", "Release device"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Events reach the dialog's sink while it is advised, and not after.
TEST_F(CameraDialogTest, EventsReachTheSinkOnlyWhileTheDialogIsOpen) {
    simtest::UseWorld("device mx7700-camera");
    FakeLensScript script;
    script.entries = {{kCamera}};
    FakeLensView& fake = LoadFakeLensView(script);
    Show([&](CDialog&) {
        EXPECT_TRUE(dialog.HasEventSink());
        fake.RaiseEvent(1);
        fake.RaiseEvent(2);
    });
    fake.RaiseEvent(1);  // no device, no sink: nothing to call
    EXPECT_EQ(fake.LiveReferences(), 0);
}

}  // namespace
