// Finding the camera under test in the video component's list: which entry
// is opened, and what a failed step leaves behind.
#include <gmock/gmock.h>

#include "checkup/tests/camera_dialog_fixture.h"
#include "checkup/tests/fake_lensview_loader.h"
#include "sim/tests/world_fixture.h"

using ::testing::ElementsAreArray;

namespace {

// The path that the starting cases list first; its UTF-8 form, kCameraText, is what the fake
// records in the "Open" line of the trace.
const std::u16string kCamera = LensPath("vid_2f7a&pid_0b21");
const std::u16string kCameraAlt = LensPath("vid_2f7a&pid_0b24");
const std::string kCameraText = to_utf8(kCamera);

// What a camera that starts leaves in the trace after the search.
std::vector<std::string> Started(const std::string& opened_path) {
    // Once a camera has opened, the list is released at once; the renderer is then set up and
    // started, and at close the preview is released before the device. Join puts this after the
    // search's own GetCount and GetItem lines.
    return {"Open " + opened_path, "Release list", "SetOption 1", "SetFormat 640 360 30", "Initialize",
            "Attach 0 0 640 360 0 0 device", "Start", "Release preview", "Release device"};
}

// head is taken by value and returned with tail appended; for example, Join({"GetCount", "GetItem
// 0"}, Started(x)) gives eleven lines, starting with "GetCount".
std::vector<std::string> Join(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// One row of the parameterised search test; name becomes the instance's name through the generator
// at the end of the instantiation, and also through PrintTo.
struct SearchCase {
    const char* name;
    const char* world;
    FakeLensScript script;
    std::vector<std::string> calls;  // the whole trace, the dialog's close included
    // What HasCameraControl must report while the dialog is shown, read from inside the dialog's
    // loop.
    bool bCameraControl;
};
// With this, a failure message names the case instead of dumping the struct's bytes.
void PrintTo(const SearchCase& value, std::ostream* out) { *out << value.name; }

// Only entries is set; every other field keeps FakeLensScript's default.
FakeLensScript Entries(std::vector<FakeLensEntry> entries) {
    FakeLensScript script;
    script.entries = std::move(entries);
    return script;
}

// The script is changed as a copy and then returned, so one case's tweak reaches no other case.
FakeLensScript With(FakeLensScript script, const std::function<void(FakeLensScript&)>& change) {
    change(script);
    return script;
}

// The trace for a single entry that does not match: it is fetched, no Open follows, and the list
// is released.
const std::vector<std::string> kNothingFound = {"GetCount", "GetItem 0", "Release list"};

class CameraSearchTest : public CameraDialogTest, public ::testing::WithParamInterface<SearchCase> {};

// The whole call trace is compared, including the dialog's close. After the close the fake must
// hold no live reference, so every object it handed out was given back, on each path through the
// search.
TEST_P(CameraSearchTest, OpensTheFirstCameraOfTheMakerWithAProductIdUnderTest) {
    simtest::UseWorld(GetParam().world);
    FakeLensView& fake = LoadFakeLensView(GetParam().script);
    bool bControlWhileOpen = false;
    Show([&](CDialog&) { bControlWhileOpen = dialog.HasCameraControl(); });
    EXPECT_THAT(fake.Calls(), ElementsAreArray(GetParam().calls));
    EXPECT_EQ(bControlWhileOpen, GetParam().bCameraControl);
    EXPECT_EQ(fake.LiveReferences(), 0);
}

// When Open fails, the second matching camera is never fetched, because no "GetItem 1" follows. An
// empty list or a failing count stops right after GetCount. A failure before the list exists
// leaves an empty trace.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraSearchTest,
    ::testing::Values(
        SearchCase{"FirstProductId", "device mx7700-camera", Entries({{kCamera}}),
                   Join({"GetCount", "GetItem 0"}, Started(kCameraText)), true},
        SearchCase{"CapitalisedPathIsLowerCased", "device mx7700-camera",
                   Entries({{u"\\\\?\\USB#VID_2F7A&PID_0B21&MI_00#6&1A2B3C4D&0&0000#{65E8773D-8F56-11D0-A3B9-00A0C9223196}\\GLOBAL"}}),
                   Join({"GetCount", "GetItem 0"}, Started(kCameraText)), true},
        SearchCase{"AnotherVendorWithTheProductId", "device mx7700-camera",
                   Entries({{LensPath("vid_1e4e&pid_0b21")}}), kNothingFound, false},
        SearchCase{"SecondProductId", "device mx7700-camera pid=0B24", Entries({{kCameraAlt}}),
                   Join({"GetCount", "GetItem 0"}, Started(to_utf8(kCameraAlt))), true},
        SearchCase{"OtherProductOfTheMakerIsSkipped", "device mx7700-camera",
                   Entries({{LensPath("vid_2f7a&pid_0b22")}, {kCamera}}),
                   Join({"GetCount", "GetItem 0", "GetItem 1"}, Started(kCameraText)), true},
        SearchCase{"ProductIdAtTheVeryStartCountsAsNone", "device mx7700-camera",
                   Entries({{u"pid_0b21&vid_2f7a"}}), kNothingFound, false},
        SearchCase{"OnlyTheFirstOfTwoCamerasIsTried", "device mx7700-camera",
                   With(Entries({{kCamera}, {LensPath("vid_2f7a&pid_0b21", '1')}}),
                        [](FakeLensScript& s) { s.hrOpen = E_FAIL; }),
                   {"GetCount", "GetItem 0", "Open " + kCameraText, "Release list"}, false},
        SearchCase{"EntryThatFailsIsSkipped", "device mx7700-camera",
                   Entries({{kCamera, E_FAIL}, {kCamera}}),
                   Join({"GetCount", "GetItem 0", "GetItem 1"}, Started(kCameraText)), true},
        SearchCase{"EntryAnsweredWithSFalseIsSkipped", "device mx7700-camera",
                   Entries({{kCamera, S_FALSE}, {kCamera}}),
                   Join({"GetCount", "GetItem 0", "GetItem 1"}, Started(kCameraText)), true},
        SearchCase{"EntryWithoutAPathIsSkipped", "device mx7700-camera",
                   Entries({{kCamera, S_OK, true}, {kCamera}}),
                   Join({"GetCount", "GetItem 0", "GetItem 1"}, Started(kCameraText)), true},
        SearchCase{"OpenThatSucceedsWithoutAnObject", "device mx7700-camera",
                   With(Entries({{kCamera}}), [](FakeLensScript& s) { s.bOpenReturnsNoObject = true; }),
                   {"GetCount", "GetItem 0", "Open " + kCameraText, "Release list"}, false},
        SearchCase{"CountThatFails", "device mx7700-camera",
                   With(Entries({{kCamera}}), [](FakeLensScript& s) { s.hrGetCount = E_FAIL; }),
                   {"GetCount", "Release list"}, false},
        SearchCase{"EmptyList", "device mx7700-camera", Entries({}), {"GetCount", "Release list"}, false},
        SearchCase{"ClassObjectExportFailsButHandsOutAPointer", "device mx7700-camera",
                   With(Entries({{kCamera}}),
                        [](FakeLensScript& s) {
                            // The export answers with a failure yet fills in a pointer; the empty
                            // trace shows that the failing HRESULT alone decides.
                            s.hrGetClassObject = E_FAIL;
                            s.bPointerWithFailure = true;
                        }),
                   {}, false},
        SearchCase{"ListRefusedByTheComponent", "device mx7700-camera",
                   With(Entries({{kCamera}}), [](FakeLensScript& s) { s.hrCreateList = E_OUTOFMEMORY; }), {}, false},
        // The component opens it, but the framework lists no such camera:
        // no control, no picture, and the device stays open until the end.
        SearchCase{"OpenedCameraWithoutCameraControl", "device webcam", Entries({{kCamera}}),
                   {"GetCount", "GetItem 0", "Open " + kCameraText, "Release list", "Release device"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A camera control from an earlier showing is given back when the next
// search starts, so a search that fails leaves the buttons moving nothing.
TEST_F(CameraDialogTest, SearchThatFailsKeepsNoCameraControlFromBefore) {
    simtest::UseWorld("device mx7700-camera");
    FakeLensScript script = Entries({{kCamera}});
    FakeLensView& fake = LoadFakeLensView(script);
    bool bFirst = false;
    Show([&](CDialog&) { bFirst = dialog.HasCameraControl(); });
    // The changed copy reaches the fake only through Reset, so the list cannot be created at the
    // second showing, while the first showing had a control.
    script.hrCreateList = E_FAIL;
    fake.Reset(script);
    bool bSecond = true;
    // Taken before the second showing, so a tilt click that moved the camera would show up in the
    // checks below.
    long zoomBefore = SimulatedZoom();
    Show([&](CDialog& shown) {
        bSecond = dialog.HasCameraControl();
        // The click comes while no control is held; tilt must stay 0 and zoom must stay unchanged.
        shown.ClickControl(IDC_TILT_UP);
    });
    EXPECT_TRUE(bFirst);
    EXPECT_FALSE(bSecond);
    EXPECT_EQ(SimulatedZoom(), zoomBefore);
    EXPECT_EQ(sim::ReadCamera("camera")->tilt, 0);
}

}  // namespace
