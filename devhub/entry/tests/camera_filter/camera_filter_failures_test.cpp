// A camera on the platform's generic driver, reached through its capture
// filter, whose driver refuses one request: a range that cannot be read is
// no range, and a value whose current flags cannot be read is not written.
#include <vector>

#include "devhub/entry/tests/camera_object/camera_object_fixture.h"

namespace devhub_test {
namespace {

constexpr const char* kGenericDriver = "device mx7700-camera\n";

TEST_F(CameraObjectTest, ARangeThatCannotBeReadIsNoRange) {
    Open(kGenericDriver);
    const LONG id = Id("camera");
    ASSERT_GT(id, 0);
    const struct {
        const char* name;
        LONG category;
        LONG property;
        std::vector<LONG> range;  // when the driver answers
    } cases[] = {
        {"image control", 1, 0, {0, 255, 1, 128}},
        {"camera control", 3, 3, {100, 400, 10, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LONG> range(4, -7);
        ASSERT_EQ(0, camera->GetDevicePropertyAttributes(id, c.category, c.property, &range[0], &range[1], &range[2], &range[3]));
        EXPECT_EQ(c.range, range);
        Run("fail camera");
        EXPECT_EQ(-1, camera->GetDevicePropertyAttributes(id, c.category, c.property, &range[0], &range[1], &range[2], &range[3]));
    }
}

TEST_F(CameraObjectTest, NoWriteWhenTheCurrentValueCannotBeRead) {
    Open(kGenericDriver);
    const LONG id = Id("camera");
    ASSERT_GT(id, 0);
    const LONG before = State("camera").image.brightness;
    ASSERT_NE(before, 200);
    Run("fail camera");
    EXPECT_EQ(-1, camera->SetDeviceLONGProperty(id, 1, 0, 200));
    EXPECT_EQ(before, State("camera").image.brightness);
    // The driver answers again: the same write goes through.
    EXPECT_EQ(0, camera->SetDeviceLONGProperty(id, 1, 0, 200));
    EXPECT_EQ(200, State("camera").image.brightness);
}

}  // namespace
}  // namespace devhub_test
