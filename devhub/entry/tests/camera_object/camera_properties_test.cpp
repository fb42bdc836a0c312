// Every property category through the public camera object: written, read
// back, and seen in the simulated driver; on the maker's driver through the
// camera manager, on the generic driver through the capture filter.
#include <functional>
#include <string>
#include <vector>

#include "devhub/entry/tests/camera_object/camera_object_fixture.h"
#include "sim/sim.h"

namespace devhub_test {
namespace {

// The service entry selects the maker's driver; without it the camera runs on the generic driver.
constexpr const char* kMakerDriver = "device mx7700-camera service=orvcam\n";
constexpr const char* kGenericDriver = "device mx7700-camera\n";

// One round-trip case. inDriver reads what the simulated driver holds, so a case fails if the
// write only reached a cache.
struct PropertyCase {
    const char* name;
    const char* scenario;
    LONG category;
    LONG property;
    LONG value;
    // What the driver holds afterwards.
    std::function<LONG(const sim::DeviceState&)> inDriver;
};

void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.name; }

class PropertyCategoryTest : public CameraObjectTest, public ::testing::WithParamInterface<PropertyCase> {};

TEST_P(PropertyCategoryTest, WrittenReadBackAndInTheDriver) {
    const PropertyCase& c = GetParam();
    Open(c.scenario);
    const LONG id = Id("camera");
    ASSERT_GT(id, 0);
    ASSERT_EQ(0, camera->SetDeviceLONGProperty(id, c.category, c.property, c.value));
    // -12345 is a sentinel, so a read that returns 0 without writing still fails the value check.
    LONG lValue = -12345;
    ASSERT_EQ(0, camera->GetDeviceLONGProperty(id, c.category, c.property, &lValue));
    EXPECT_EQ(c.value, lValue);
    EXPECT_EQ(c.value, c.inDriver(State("camera")));
}

// Pan and tilt come from head accessors, while zoom is read straight from its field.
LONG Pan(const sim::DeviceState& s) { return s.head.Pan(); }
LONG Tilt(const sim::DeviceState& s) { return s.head.Tilt(); }
LONG Zoom(const sim::DeviceState& s) { return s.head.zoom; }

// Zoom is reached by two routes, category 2 property 54 and category 3 property 3, and both land
// in head.zoom. The packed case writes 0x030201 as one LONG through category 6, the same layout
// SetPackedSetting builds from 1, 2, 3.
INSTANTIATE_TEST_SUITE_P(
    Categories, PropertyCategoryTest,
    ::testing::Values(
        PropertyCase{"MakerBrightness", kMakerDriver, 1, 0, 200, [](const sim::DeviceState& s) { return s.image.brightness; }},
        PropertyCase{"MakerContrast", kMakerDriver, 1, 1, 70, [](const sim::DeviceState& s) { return s.image.contrast; }},
        PropertyCase{"MakerSaturation", kMakerDriver, 1, 2, 30, [](const sim::DeviceState& s) { return s.image.saturation; }},
        PropertyCase{"MakerWhiteBalance", kMakerDriver, 1, 3, 5200, [](const sim::DeviceState& s) { return s.image.white_balance; }},
        PropertyCase{"MakerWhiteBalanceAuto", kMakerDriver, 1, 4, 0,
                     [](const sim::DeviceState& s) { return LONG{s.image.white_balance_auto}; }},
        PropertyCase{"MakerLensPan", kMakerDriver, 2, 52, 30, Pan},
        PropertyCase{"MakerLensTilt", kMakerDriver, 2, 53, -10, Tilt},
        PropertyCase{"MakerLensZoom", kMakerDriver, 2, 54, 250, Zoom},
        PropertyCase{"CameraControlZoom", kMakerDriver, 3, 3, 300, Zoom},
        PropertyCase{"CameraControlPan", kGenericDriver, 3, 0, -45, Pan},
        PropertyCase{"PackedSettingNewForm", kMakerDriver, 6, 4, 0x030201,
                     [](const sim::DeviceState& s) { return static_cast<LONG>(s.packed_setting); }},
        PropertyCase{"GenericBrightness", kGenericDriver, 1, 0, 90, [](const sim::DeviceState& s) { return s.image.brightness; }},
        PropertyCase{"GenericSaturation", kGenericDriver, 1, 2, 80, [](const sim::DeviceState& s) { return s.image.saturation; }},
        PropertyCase{"GenericWhiteBalance", kGenericDriver, 1, 3, 3000,
                     [](const sim::DeviceState& s) { return s.image.white_balance; }},
        PropertyCase{"GenericWhiteBalanceAuto", kGenericDriver, 1, 4, 0,
                     [](const sim::DeviceState& s) { return LONG{s.image.white_balance_auto}; }},
        PropertyCase{"GenericPan", kGenericDriver, 2, 52, 20, Pan},
        PropertyCase{"GenericZoom", kGenericDriver, 2, 54, 350, Zoom}),
    [](const ::testing::TestParamInfo<PropertyCase>& info) { return std::string(info.param.name); });

// result is the expected return; range is compared only when result is 0, so failing cases leave
// it empty.
struct RangeCase {
    const char* name;
    const char* scenario;
    LONG category;
    LONG property;
    LONG result;
    std::vector<LONG> range;  // min, max, step, default
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class PropertyRangeTest : public CameraObjectTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PropertyRangeTest, RangesAsTheirRouteDescribesThem) {
    const RangeCase& c = GetParam();
    Open(c.scenario);
    // -7 in each slot shows which outputs the call filled.
    std::vector<LONG> range(4, -7);
    EXPECT_EQ(c.result, camera->GetDevicePropertyAttributes(Id("camera"), c.category, c.property, &range[0], &range[1],
                                                            &range[2], &range[3]));
    if (c.result == 0) {
        EXPECT_EQ(c.range, range);
    }
}

// The zoom step depends on the route: 10 from the generic filter and 1 from the maker's driver.
// The maker's driver with pid 0C3A reports step 10 again. Category 9 and the unknown 5/77 both
// fail with -1.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PropertyRangeTest,
    ::testing::Values(RangeCase{"GenericWhiteBalanceAutoIsAFlag", kGenericDriver, 1, 4, 0, {0, 1, 1, 1}},
                      RangeCase{"GenericBrightness", kGenericDriver, 1, 0, 0, {0, 255, 1, 128}},
                      RangeCase{"GenericZoomFromTheFilter", kGenericDriver, 2, 54, 0, {100, 400, 10, 100}},
                      RangeCase{"MakerZoomAsItsDriverDescribesIt", kMakerDriver, 2, 54, 0, {100, 400, 1, 100}},
                      RangeCase{"ZoomLimitsOfTheLens", "device mx7700-camera service=orvcam pid=0C3A\n", 2, 54, 0,
                                {100, 400, 10, 100}},
                      RangeCase{"CameraControlFromTheFilter", kMakerDriver, 3, 1, 0, {-90, 90, 1, 0}},
                      RangeCase{"DriverWordsOfUnitA", kMakerDriver, 0, 9, 0, {0, 0x7FFFFFFF, 1, 0}},
                      RangeCase{"NoSetForCategory9", kMakerDriver, 9, 0, -1, {}},
                      RangeCase{"UnknownProperty", kMakerDriver, 5, 77, -1, {}}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(CameraObjectTest, Category0IsTheMakersExtensionUnit) {
    Open("device mx7700-camera\ndevice webcam vid=1E4E\n");
    const LONG id = Id("camera");
    struct Case {
        LONG property;
        LONG result;
        LONG value;
    };
    // Properties 9 to 12 answer. Properties 8 and 13 fail with -1 and leave the output at -5.
    const Case cases[] = {{9, 0, 0x00020700}, {10, 0, 0x00010300}, {11, 0, 0}, {12, 0, 4}, {8, -1, -5}, {13, -1, -5}};
    for (const Case& c : cases) {
        LONG lValue = -5;
        EXPECT_EQ(c.result, camera->GetDeviceLONGProperty(id, 0, c.property, &lValue)) << c.property;
        EXPECT_EQ(c.value, lValue) << c.property;
    }
    // Another maker's camera, and a device nobody knows, are not asked.
    LONG lWebcam = 0;
    // The second camera is found by its vendor identifier, the same way the property-pages test
    // finds an unbound camera.
    for (LONG lId = 1; lId < 20 && lWebcam == 0; ++lId) {
        ULONG ulVid = 0, ulPid = 0, ulRev = 0;
        if (camera->GetDeviceVidPidRev(lId, &ulVid, &ulPid, &ulRev) == 0 && ulVid == 0x1E4E) lWebcam = lId;
    }
    ASSERT_GT(lWebcam, 0);
    // Both another maker's camera and an unknown ID fail with -1 without writing the output.
    for (LONG lOther : {lWebcam, LONG{999}}) {
        LONG lValue = -5;
        EXPECT_EQ(-1, camera->GetDeviceLONGProperty(lOther, 0, 9, &lValue)) << lOther;
        EXPECT_EQ(-5, lValue);
    }
}

TEST_F(CameraObjectTest, FailuresOfPropertyRequests) {
    Open(kMakerDriver);
    const LONG id = Id("camera");
    LONG lValue = 0;
    struct Case {
        const char* name;
        std::function<LONG()> call;
    };
    const Case cases[] = {
        {"unknown device", [&] { return camera->GetDeviceLONGProperty(999, 1, 0, &lValue); }},
        {"unsupported property", [&] { return camera->GetDeviceLONGProperty(id, 1, 77, &lValue); }},
        {"no set", [&] { return camera->GetDeviceLONGProperty(id, 9, 0, &lValue); }},
        {"null output", [&] { return camera->GetDeviceLONGProperty(id, 1, 0, nullptr); }},
        {"out of range", [&] { return camera->SetDeviceLONGProperty(id, 1, 0, 256); }},
        {"read-only", [&] { return camera->SetDeviceLONGProperty(id, 2, 48, 1); }},
        {"null range output", [&] { return camera->GetDevicePropertyAttributes(id, 1, 0, &lValue, nullptr, &lValue, &lValue); }},
        {"null status output", [&] { return camera->GetDeviceStatus(id, nullptr, &lValue, nullptr); }},
    };
    // Every case must fail with -1, whether the request is refused, out of range or has a null
    // output.
    for (const Case& c : cases) EXPECT_EQ(-1, c.call()) << c.name;
    // Brightness still reads 128, so the refused write of 256 never reached the driver.
    EXPECT_EQ(128, State("camera").image.brightness);
}

TEST_F(CameraObjectTest, SupportAndAccessTypes) {
    Open(kMakerDriver);
    const LONG id = Id("camera");
    BYTE bSupported = 7;
    // Set 10 is reported as supported, while set 9 fails with -1 instead of reporting 0. An
    // unsupported property in a known set, 57, returns 0 with bSupported 0.
    EXPECT_EQ(0, camera->IsDevicePropertySetSupported(id, 10, &bSupported));
    EXPECT_EQ(1, bSupported);
    EXPECT_EQ(0, camera->IsDevicePropertySupported(id, 2, 56, &bSupported));
    EXPECT_EQ(1, bSupported);
    EXPECT_EQ(0, camera->IsDevicePropertySupported(id, 2, 57, &bSupported));
    EXPECT_EQ(0, bSupported);
    EXPECT_EQ(-1, camera->IsDevicePropertySetSupported(id, 9, &bSupported));
    LONG lType = 7;
    // Property 48 reports access type 1; the failures test shows writes to it are refused.
    EXPECT_EQ(0, camera->GetDevicePropertyAccessType(id, 2, 48, &lType));
    EXPECT_EQ(1, lType);
    BYTE bPanTilt = 7;
    EXPECT_EQ(0, camera->IsPanTiltSupported(id, &bPanTilt));
    EXPECT_EQ(1, bPanTilt);
    // A null output fails with -1.
    EXPECT_EQ(-1, camera->IsPanTiltSupported(id, nullptr));
}

// Two cameras on the generic driver under one friendly name: the controls
// served by the capture filter reach the filter of the camera asked for,
// found by its path, and leave the other one alone.
TEST_F(CameraObjectTest, TheFilterOfEachOfTwoCamerasOfOneNameIsFoundByItsPath) {
    // The same friendly name on both cameras means a lookup by name cannot tell them apart; only
    // the path can.
    Open("device mx7700-camera friendly=\"Desk Camera\"\ndevice mx7700-camera name=twin friendly=\"Desk Camera\"\n");
    struct Case {
        const char* camera;
        const char* other;
        LONG category;
        LONG property;
        LONG value;
        LONG (*inDriver)(const sim::DeviceState&);
    };
    // A lambda with no captures converts to the function pointer type that Case.inDriver holds.
    const auto brightness = [](const sim::DeviceState& s) { return LONG{s.image.brightness}; };
    const Case cases[] = {
        {"twin", "camera", 2, 54, 250, Zoom},  {"camera", "twin", 2, 54, 160, Zoom},
        {"twin", "camera", 2, 52, -30, Pan},   {"camera", "twin", 2, 53, 20, Tilt},
        {"twin", "camera", 1, 0, 40, brightness}, {"camera", "twin", 1, 0, 210, brightness},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.camera) + " " + std::to_string(c.category) + "/" + std::to_string(c.property);
        // The other camera's value is read before the write, so the check after it proves that
        // camera was left alone.
        const LONG lOtherBefore = c.inDriver(State(c.other));
        ASSERT_EQ(0, camera->SetDeviceLONGProperty(Id(c.camera), c.category, c.property, c.value)) << what;
        EXPECT_EQ(c.value, c.inDriver(State(c.camera))) << what;
        EXPECT_EQ(lOtherBefore, c.inDriver(State(c.other))) << what;
        LONG lValue = 0;
        // The read goes back through the same ID, so it must come from the filter of the camera
        // just written.
        ASSERT_EQ(0, camera->GetDeviceLONGProperty(Id(c.camera), c.category, c.property, &lValue)) << what;
        EXPECT_EQ(c.value, lValue) << what;
    }
}

}  // namespace
}  // namespace devhub_test
