// The camera object's commands: property pages (the maker's program or the
// filter's frame), effect availability, moving the head, the three-byte
// setting and the program that holds the camera.
#include <string>
#include <vector>

#include "devhub/entry/tests/camera_object/camera_object_fixture.h"
#include "platform/com/olectl.h"
#include "platform/types/wstr.h"
#include "sim/machine/sim_system.h"
#include "sim/sim.h"

namespace devhub_test {
namespace {

// Builds one string per program start the simulated system recorded, as path and parameters joined
// by one space, so a case can compare the whole ordered list at once. An empty vector means
// nothing was started.
std::vector<std::string> Starts() {
    std::vector<std::string> lines;
    for (const auto& start : sim::machine().system().Starts())
        lines.push_back(to_utf8(start.path) + " " + to_utf8(start.parameters));
    return lines;
}

// One property-pages case. bRegister decides whether Open registers the sink, which binds the
// object. starts is the exact list of expected program starts, and frames is how many property
// frames the component runtime should show.
struct PagesCase {
    const char* name;
    const char* scenario;
    bool bRegister;
    std::vector<std::string> starts;
    size_t frames;
};

// Gives gtest only the case name to print, so a failure names its case instead of dumping the
// struct.
void PrintTo(const PagesCase& c, std::ostream* os) { *os << c.name; }

class PropertyPagesTest : public CameraObjectTest, public ::testing::WithParamInterface<PagesCase> {};

// The full start line in the form Starts builds it, with path, one space, then parameters.
constexpr const char* kPageStart =
    "C:\\Windows\\System32\\OrvDPPApp.exe vid=12154&pid=2852&rev=512&invoker=webcamcontroller&tabindex=1";

TEST_P(PropertyPagesTest, StartTheMakersProgramOrShowTheFiltersFrame) {
    const PagesCase& c = GetParam();
    // Both records are emptied before Open, so the checks below count only what ShowPropertyPages
    // causes and nothing left from earlier.
    sim::machine().system().ClearStarts();
    platform::com::ClearPropertyFramesShown();
    Open(c.scenario, c.bRegister);
    // With a sink registered, the fixture maps the name to an ID. Without one, id stays 0 and the
    // loop below searches for it.
    LONG id = c.bRegister ? Id("camera") : 0;
    // Unbound, the camera is found by its identifiers, which the core answers.
    for (LONG lId = 1; lId < 20 && id == 0; ++lId) {
        ULONG ulVid = 0, ulPid = 0, ulRev = 0;
        // IDs 1 to 19 are tried in turn, and any ID that answers with a nonzero result is skipped.
        // The loop ends at the first ID whose vendor identifier is 0x2F7A.
        if (camera->GetDeviceVidPidRev(lId, &ulVid, &ulPid, &ulRev) == 0 && ulVid == 0x2F7A) id = lId;
    }
    // Stops the case if no camera matched, so ShowPropertyPages is never called with ID 0.
    ASSERT_GT(id, 0);
    // The call returns 0 even in the cases where no program starts and no frame appears. A missing
    // program or system folder therefore counts as success, not an error.
    EXPECT_EQ(0, camera->ShowPropertyPages(id));
    EXPECT_EQ(c.starts, Starts());
    // Only the generic-driver case expects a frame. A maker's driver whose program is absent shows
    // no frame either.
    EXPECT_EQ(c.frames, platform::com::PropertyFramesShown().size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyPagesTest,
    ::testing::Values(
        // Identifiers in decimal: 0x2F7A, 0x0B24, 0x0200.
        PagesCase{"MakersDriverStartsItsProgram", "device mx7700-camera service=orvcam pid=0B24 rev=0200\n", true,
                  {kPageStart}, 0},
        // Before a sink is registered the generic driver cannot be told.
        PagesCase{"UnboundCountsAsTheMakersDriver", "device mx7700-camera pid=0B24 rev=0200\n", false, {kPageStart}, 0},
        PagesCase{"ProgramNotInstalled", "machine page-program=no\ndevice mx7700-camera service=orvcam\n", true, {}, 0},
        // No system folder: nothing is looked for elsewhere.
        PagesCase{"NoSystemFolder", "machine system-folder=none\ndevice mx7700-camera service=orvcam\n", true, {}, 0},
        PagesCase{"GenericDriverShowsTheFiltersFrame", "device mx7700-camera\n", true, {}, 1}),
    [](const ::testing::TestParamInfo<PagesCase>& info) { return std::string(info.param.name); });

// An unknown ID fails with -1 and starts nothing.
TEST_F(CameraObjectTest, PropertyPagesOfAnUnknownCameraFail) {
    sim::machine().system().ClearStarts();
    Open("device mx7700-camera service=orvcam\n");
    EXPECT_EQ(-1, camera->ShowPropertyPages(999));
    EXPECT_TRUE(Starts().empty());
}

TEST_F(CameraObjectTest, EffectsByVersionAndInstalledLibraries) {
    struct Case {
        const char* scenario;
        const char16_t* effect;
        BYTE available;
    };
    // One scenario can answer differently per effect: with os-version 6.2 one name is unavailable
    // and another available. A null effect name still returns 0, with available set to 0.
    const Case cases[] = {
        {"device mx7700-camera\n", u"Lumex", 1},
        {"machine os-version=6.2\ndevice mx7700-camera\n", u"Lumex", 0},
        {"machine os-version=6.2\ndevice mx7700-camera\n", u"Tomra 1.0", 1},
        {"machine effect-libraries=Tarnix.dll\ndevice mx7700-camera\n", u"VEILSCOPE", 0},
        {"device mx7700-camera\n", nullptr, 0},
    };
    for (const Case& c : cases) {
        Open(c.scenario);
        // 7 is a sentinel, so a case that expects 0 proves the call actually wrote the byte.
        BYTE bAvailable = 7;
        EXPECT_EQ(0, camera->IsEffectAvailable(Id("camera"), c.effect, 0, &bAvailable)) << c.scenario;
        EXPECT_EQ(c.available, bAvailable) << c.scenario;
        // A null output pointer fails with -1 even for an effect name that succeeds above.
        EXPECT_EQ(-1, camera->IsEffectAvailable(Id("camera"), c.effect, 0, nullptr));
        // Open replaces factory without releasing it, and TearDown releases only the last one, so
        // each round releases its own factory here.
        factory->Release();
        factory = nullptr;
    }
}

TEST_F(CameraObjectTest, MoveCameraStepsTheHeadOfThatCameraOnly) {
    // Two cameras of the same product; moves go to twin only, so the first camera shows whether a
    // command leaked by product instead of by ID.
    Open("device mx7700-camera\ndevice mx7700-camera name=twin\n");
    struct Case {
        LONG direction;
        LONG result;
        int pan;   // sign afterwards
        int tilt;
    };
    // Directions 1 to 4 move pan up, pan down, tilt up and tilt down. Directions 6 and 0 are
    // refused with -1 and leave the head at home. Only signs are checked, not step sizes.
    const Case cases[] = {{1, 0, +1, 0}, {2, 0, -1, 0}, {3, 0, 0, +1}, {4, 0, 0, -1}, {6, -1, 0, 0}, {0, -1, 0, 0}};
    for (const Case& c : cases) {
        // Twin is re-homed before each case, so the signs reflect that one move alone.
        Change("twin", [](sim::DeviceState& s) { s.head.Home(); });
        EXPECT_EQ(c.result, camera->MoveCamera(Id("twin"), c.direction)) << c.direction;
        const auto twin = *sim::ReadCamera("twin");
        // (x > 0) - (x < 0) is the sign: pan 5 gives 1 - 0 = 1, pan -5 gives 0 - 1 = -1, and pan 0
        // gives 0.
        EXPECT_EQ(c.pan, (twin.pan > 0) - (twin.pan < 0)) << c.direction;
        EXPECT_EQ(c.tilt, (twin.tilt > 0) - (twin.tilt < 0)) << c.direction;
        EXPECT_EQ(0, sim::ReadCamera("camera")->pan) << "the other camera of the same product";
    }
    // Pan is set to 50 directly in the state, so direction 5 has an offset to undo and must bring
    // pan back to 0.
    Change("twin", [](sim::DeviceState& s) { s.head.pan = 50; });
    EXPECT_EQ(0, camera->MoveCamera(Id("twin"), 5));  // the motor command brings it home
    EXPECT_EQ(0, sim::ReadCamera("twin")->pan);
    // An unknown ID fails with -1.
    EXPECT_EQ(-1, camera->MoveCamera(999, 1));
}

TEST_F(CameraObjectTest, PackedSettingInItsTwoForms) {
    struct Case {
        const char* scenario;
        std::uint32_t stored;
        std::vector<LONG> read;  // result, b0, b1, b2
        std::vector<LONG> byDefault;
    };
    // Reading 0x030202 in the new form gives b0 = 2, b1 = 2, b2 = 3, so b0 is the lowest byte.
    // Both forms default to 1, 0, 0. With no packed setting, the read returns E_FAIL and the
    // default returns -1, and neither writes its outputs, which stay at -9.
    const Case cases[] = {
        {"device mx7700-camera packed-setting=new\n", 0x030202, {0, 2, 2, 3}, {0, 1, 0, 0}},
        // The older form reports a first byte other than 0 or 1 as 4.
        {"device mx7700-camera packed-setting=old\n", 0x000002, {0, 4, 0, 0}, {0, 1, 0, 0}},
        {"device mx7700-camera packed-setting=old\n", 0x000001, {0, 1, 0, 0}, {0, 1, 0, 0}},
        {"device mx7700-camera packed-setting=none\n", 0x000001, {E_FAIL, -9, -9, -9}, {-1, -9, -9, -9}},
    };
    for (const Case& c : cases) {
        Open(c.scenario);
        const LONG id = Id("camera");
        Change("camera", [&](sim::DeviceState& s) { s.packed_setting = c.stored; });
        // Slot 0 takes the result and slots 1 to 3 the bytes; -9 marks any slot the call left
        // untouched.
        std::vector<LONG> read(4, -9);
        read[0] = camera->GetPackedSetting(id, &read[1], &read[2], &read[3]);
        EXPECT_EQ(c.read, read) << c.scenario;
        std::vector<LONG> byDefault(4, -9);
        byDefault[0] = camera->GetPackedSettingDefault(id, &byDefault[1], &byDefault[2], &byDefault[3]);
        EXPECT_EQ(c.byDefault, byDefault) << c.scenario;
        factory->Release();
        factory = nullptr;
    }
}

TEST_F(CameraObjectTest, PackedSettingWritesItsBytesUnchanged) {
    Open("device mx7700-camera packed-setting=old\n");
    const LONG id = Id("camera");
    // The bytes are stored as given: a first byte of 4 goes in unchanged even in the older form,
    // whose reads report 4 for any first byte other than 0 or 1.
    ASSERT_EQ(0, camera->SetPackedSetting(id, 4, 0, 0));
    EXPECT_EQ(4u, State("camera").packed_setting);
    ASSERT_EQ(0, camera->SetPackedSetting(id, 1, 2, 3));
    // Writing 1, 2, 3 packs as 0x030201, with b0 in the lowest byte, matching the layout the read
    // above unpacks.
    EXPECT_EQ(0x030201u, State("camera").packed_setting);
    // A byte out of range is refused instead of spilling into the next.
    EXPECT_EQ(E_FAIL, camera->SetPackedSetting(id, 1, 256, 0));
    EXPECT_EQ(E_FAIL, camera->SetPackedSetting(id, -1, 0, 0));
    // Neither refused write touched the stored value.
    EXPECT_EQ(0x030201u, State("camera").packed_setting);
    LONG b0 = 0;
    // A null middle output fails with -1, unlike the E_FAIL of a refused write.
    EXPECT_EQ(-1, camera->GetPackedSetting(id, &b0, nullptr, &b0));
    BYTE bSupported = 7;
    // The old form reports the packed setting as supported and the V2 form as not.
    EXPECT_EQ(0, camera->IsPackedSettingSupported(id, &bSupported));
    EXPECT_EQ(1, bSupported);
    EXPECT_EQ(0, camera->IsPackedSettingV2Supported(id, &bSupported));
    EXPECT_EQ(0, bSupported);
}

TEST_F(CameraObjectTest, TheHoldingProgramIsNamed) {
    Open("device mx7700-camera in-use-by=meeting-app\n");
    BYTE bInUse = 0;
    ULONG ulProcessId = 0;
    WCHAR szApp[64] = {};
    WCHAR szPath[MAX_PATH] = {};
    // Both capacities are counted in WCHARs.
    ULONG ulApp = 64, ulPath = MAX_PATH;
    ASSERT_EQ(0, camera->GetDeviceOwnerApplication(Id("camera"), &bInUse, &ulProcessId, szApp, &ulApp, szPath, &ulPath));
    EXPECT_EQ(1, bInUse);
    EXPECT_EQ(sim::HolderProcessId("meeting-app"), ulProcessId);
    EXPECT_EQ("meeting-app", to_utf8(szApp));
    EXPECT_EQ("C:\\Program Files\\meeting-app\\meeting-app.exe", to_utf8(szPath));
    BYTE bSame = 7;
    EXPECT_EQ(0, camera->IsProcessOfCurrentUser(ulProcessId, &bSame));
    EXPECT_EQ(1, bSame);
    // Four WCHARs cannot hold the name, so the call fails with -1 and writes the needed size back:
    // 11 characters of "meeting-app" plus the terminator gives 12.
    ulApp = 4;
    EXPECT_EQ(-1, camera->GetDeviceOwnerApplication(Id("camera"), &bInUse, &ulProcessId, szApp, &ulApp, szPath, &ulPath));
    EXPECT_EQ(12u, ulApp);
}

}  // namespace
}  // namespace devhub_test
