// Camera events through the public camera object, the binding by the first
// sink, and the object's life beside the core and its camera manager.
#include <string>

#include "devhub/camera/video_device_manager_interface.h"
#include "devhub/entry/tests/camera_object/camera_object_fixture.h"
#include "devhub/entry/video_device_manager_wrapper.h"
#include "platform/process/processes.h"
#include "sim/sim.h"

namespace devhub_test {
namespace {

std::string Property(LONG id, LONG eventId) { return "property " + std::to_string(id) + " 9 " + std::to_string(eventId) + " 0"; }

TEST_F(CameraObjectTest, UntilASinkIsRegisteredTheCameraSlotsAnswerMinusOne) {
    Open("device mx7700-camera\n", false);
    LONG lCount = -7;
    EXPECT_EQ(-1, camera->GetDeviceCount(&lCount));
    EXPECT_EQ(-7, lCount);
    BYTE bResult = 7;
    EXPECT_EQ(1, camera->IsProcessOfCurrentUser(GetCurrentProcessId(), &bResult));
    EXPECT_EQ(1, bResult);
    BYTE block[36];
    EXPECT_EQ(E_FAIL, dynamic_cast<IDeepAccess*>(camera)->GetDeviceStatusBlock(1, block));
    ASSERT_EQ(0, camera->RegisterCallback(&sink));
    ASSERT_EQ(0, camera->RegisterCallback(&sink));  // once in the list
    EXPECT_EQ(0, camera->GetDeviceCount(&lCount));
    EXPECT_EQ(1, lCount);
    EXPECT_EQ(0, camera->IsProcessOfCurrentUser(GetCurrentProcessId(), &bResult));
    EXPECT_EQ(1, bResult);
    EXPECT_EQ(0, camera->IsProcessOfCurrentUser(0x3FFFFFF0, &bResult));
    EXPECT_EQ(0, bResult);
    EXPECT_EQ(0, dynamic_cast<IDeepAccess*>(camera)->GetDeviceStatusBlock(Id("camera"), block));
    EXPECT_EQ(1, block[0]);
}

TEST_F(CameraObjectTest, AZoomChangeReachesTheSinkOnce) {
    Open("device mx7700-camera service=orvcam\n");
    const LONG id = Id("camera");
    CKsEventListener* pListener = nullptr;
    ASSERT_EQ(0, camera->EnableDevicePropertyEvents(id, 9, 3, &pListener));
    ASSERT_EQ(0, camera->SetDeviceLONGProperty(id, 2, 54, 220));  // through the maker's lens set
    ASSERT_TRUE(WaitForLine(sink, Property(id, 3)));
    ASSERT_EQ(0, camera->SetCameraControl(id, 3, 240, 2));  // through camera control
    EXPECT_TRUE(WaitForLines(sink, 2));
    EXPECT_EQ(std::vector<std::string>({Property(id, 3), Property(id, 3)}), sink.lines);
    EXPECT_EQ(0, camera->DisableDevicePropertyEvents(id, pListener));
    EXPECT_EQ(-1, camera->DisableDevicePropertyEvents(id, pListener));
}

TEST_F(CameraObjectTest, RemovalAndArrivalReachTheSink) {
    Open("device mx7700-camera\n");
    const LONG id = Id("camera");
    Run("unplug camera");
    EXPECT_TRUE(WaitForLine(sink, "removal " + std::to_string(id), 20000));
    // The only device came back: a copy into an empty map is a list reset
    // followed by the arrivals.
    Run("plug camera");
    ASSERT_TRUE(WaitForLines(sink, 3, 20000));
    EXPECT_EQ("reset", sink.lines.at(1));
    EXPECT_EQ(0u, sink.lines.at(2).find("arrival ")) << sink.lines.at(2);
}

TEST_F(CameraObjectTest, TheLastSinkUnregisteredHearsNothingMore) {
    Open("device mx7700-camera\n");
    const LONG id = Id("camera");
    CKsEventListener* pListener = nullptr;
    ASSERT_EQ(0, camera->EnableDevicePropertyEvents(id, 9, 3, &pListener));
    ASSERT_EQ(0, camera->UnregisterCallback(&sink));
    // Still bound: the slots keep working.
    ASSERT_EQ(0, camera->SetCameraControl(id, 3, 300, 2));
    PumpFor(300);
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(0, camera->DisableDevicePropertyEvents(id, pListener));
}

// A sink that has the factory take everything down from inside its call.
class ReleasingSink : public CallbackRecorder {
public:
    OrvResult OnDevicePropertyEvent(OrvLong lDeviceId, OrvLong lEventType, OrvLong lEventId, OrvLong lReserved) override {
        CallbackRecorder::OnDevicePropertyEvent(lDeviceId, lEventType, lEventId, lReserved);
        if (factory != nullptr) factory->ReleaseVideoDevice(nullptr);
        return 0;
    }
    IOrvDeviceManagerFactory* factory = nullptr;
};

TEST_F(CameraObjectTest, ASinkMayReleaseTheObjectAndTheCoreFromInsideItsCall) {
    Open("device mx7700-camera\n", false);
    ReleasingSink first;
    CallbackRecorder second;
    first.factory = factory;
    ASSERT_EQ(0, camera->RegisterCallback(&first));
    ASSERT_EQ(0, camera->RegisterCallback(&second));
    const LONG id = Id("camera");
    CKsEventListener* pListener = nullptr;
    ASSERT_EQ(0, camera->EnableDevicePropertyEvents(id, 9, 3, &pListener));
    ASSERT_EQ(0, camera->SetCameraControl(id, 3, 300, 2));
    ASSERT_TRUE(WaitForLine(first, Property(id, 3)));
    PumpFor(200);
    // The object, its camera manager and the core are gone; the second sink
    // heard nothing after the release.
    EXPECT_TRUE(second.lines.empty());
}

// The core releases its camera manager while the object is bound: the
// object never uses the released one and finds the new one.
TEST_F(CameraObjectTest, TheObjectFollowsACameraManagerTheCoreReplaced) {
    CameraWorld world("device mx7700-camera\n");
    auto* object = new CVideoDeviceManagerWrapper(world.core());
    ASSERT_EQ(0, object->RegisterCallback(&sink));
    ASSERT_EQ(S_OK, world.core()->ReleaseDeviceTypeManager(DT_VIDEO, 0));
    LONG lCount = 0;
    EXPECT_EQ(0, object->GetDeviceCount(&lCount));
    EXPECT_EQ(1, lCount);
    const LONG id = world.CameraId("camera");
    CKsEventListener* pListener = nullptr;
    ASSERT_EQ(0, object->EnableDevicePropertyEvents(id, 9, 3, &pListener));
    ASSERT_EQ(0, object->SetCameraControl(id, 3, 320, 2));
    EXPECT_TRUE(WaitForLine(sink, Property(id, 3)));
    EXPECT_EQ(0, object->DisableDevicePropertyEvents(id, pListener));
    object->Destroy();
}

// Destroyed while registered: the manager forgets it first and calls only
// the callbacks that remain.
TEST_F(CameraObjectTest, ADestroyedObjectIsNoLongerCalled) {
    CameraWorld world("device mx7700-camera\n");
    auto* object = new CVideoDeviceManagerWrapper(world.core());
    ASSERT_EQ(0, object->RegisterCallback(&sink));
    object->Destroy();
    CallbackRecorder remaining;
    IVideoDeviceManager* manager = world.Manager();
    ASSERT_EQ(S_OK, manager->RegisterCallback(&remaining));
    const LONG id = world.CameraId("camera");
    CKsEventListener* pListener = nullptr;
    ASSERT_EQ(S_OK, manager->EnableDevicePropertyEvents(id, 9, 3, &pListener));
    ASSERT_EQ(S_OK, manager->SetCameraControl(id, 3, 330, 2));
    EXPECT_TRUE(WaitForLine(remaining, Property(id, 3)));
    EXPECT_TRUE(sink.lines.empty());
    manager->UnregisterCallback(&remaining);
}

TEST_F(CameraObjectTest, AnObjectWithoutACore) {
    CVideoDeviceManagerWrapper object(nullptr);
    ULONG values[4] = {7, 7, 7, 7};
    EXPECT_EQ(0, object.GetDriverVersion(1, &values[0], &values[1], &values[2], &values[3]));
    EXPECT_EQ(7u, values[0]);
    EXPECT_EQ(-1, object.RegisterCallback(&sink));
    EXPECT_EQ(-1, object.GetDeviceVidPidRev(1, &values[0], &values[1], &values[2]));
    EXPECT_EQ(-1, object.MoveCamera(1, 1));
}

}  // namespace
}  // namespace devhub_test
