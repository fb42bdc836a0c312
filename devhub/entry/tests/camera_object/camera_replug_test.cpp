// The camera object as a client holds it while its camera is unplugged and
// plugged in again, and the maker's extension unit read for the camera
// asked for.
#include <string>
#include <vector>

#include "devhub/entry/tests/camera_object/camera_object_fixture.h"
#include "sim/sim.h"
#include "testing/message_pump.h"

namespace devhub_test {
namespace {

bool HeardArrival(const CallbackRecorder& sink) {
    for (const std::string& line : sink.lines)
        if (line.rfind("arrival ", 0) == 0) return true;
    return false;
}

int Sign(LONG lValue) { return (lValue > 0) - (lValue < 0); }

// The head moved and the extension unit read before the camera went: after
// it is back, every command reaches the camera that is there now.
TEST_F(CameraObjectTest, ACameraPluggedInAgainMovesAgain) {
    struct Case {
        const char* name;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"unplugged and plugged in again", {"unplug camera", "plug camera"}},
        {"unplugged and plugged in again while the machine slept",
         {"sleep", "unplug camera", "plug camera", "resume"}},
    };
    for (const Case& c : cases) {
        Open("device mx7700-camera\n");
        const LONG lBefore = Id("camera");
        LONG lValue = 0;
        ASSERT_EQ(0, camera->GetDeviceLONGProperty(lBefore, 0, 9, &lValue)) << c.name;
        ASSERT_EQ(0, camera->MoveCamera(lBefore, 1)) << c.name;
        for (const std::string& command : c.commands) Run(command);
        ASSERT_TRUE(PumpMessagesUntil([&] { return HeardArrival(sink); }, 20000)) << c.name;
        const LONG id = Id("camera");
        ASSERT_GT(id, 0) << c.name;

        lValue = 0;
        EXPECT_EQ(0, camera->GetDeviceLONGProperty(id, 0, 9, &lValue)) << c.name;
        EXPECT_EQ(0x00020700, lValue) << c.name;
        Change("camera", [](sim::DeviceState& s) { s.head.pan = 50; });
        EXPECT_EQ(0, camera->MoveCamera(id, 5)) << c.name;
        EXPECT_EQ(0, State("camera").head.Pan()) << c.name << ": the motor command brings it home";
        for (LONG lDirection : {1, 3}) {
            Change("camera", [](sim::DeviceState& s) { s.head.Home(); });
            EXPECT_EQ(0, camera->MoveCamera(id, lDirection)) << c.name << " " << lDirection;
            const auto reading = *sim::ReadCamera("camera");
            EXPECT_EQ(1, Sign(lDirection == 1 ? reading.pan : reading.tilt)) << c.name << " " << lDirection;
        }
        factory->Release();
        factory = nullptr;
        sink.lines.clear();
    }
}

// Property 12 (control 4 of unit A) answers for the camera asked for: on a
// fresh object, and after another camera of the maker without the unit was
// asked.
TEST_F(CameraObjectTest, Category0AnswersForTheCameraAskedFor) {
    Open("device mx7700-camera\ndevice webcam vid=2F7A pid=0C00\n");
    const LONG lWebcam = Id("webcam");
    ASSERT_GT(lWebcam, 0);
    struct Case {
        const char* camera;
        LONG property;
        LONG result;
        LONG value;
    };
    const Case cases[] = {{"camera", 12, 0, 4}, {"webcam", 12, -1, -5}, {"camera", 9, 0, 0x00020700},
                          {"webcam", 12, -1, -5}, {"camera", 12, 0, 4}};
    for (const Case& c : cases) {
        LONG lValue = -5;
        EXPECT_EQ(c.result, camera->GetDeviceLONGProperty(Id(c.camera), 0, c.property, &lValue))
            << c.camera << " " << c.property;
        EXPECT_EQ(c.value, lValue) << c.camera << " " << c.property;
    }
}

}  // namespace
}  // namespace devhub_test
