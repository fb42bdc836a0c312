// A sink shaped like a window program's: it hands work to a thread of its
// own and waits for it, and the work calls the camera object.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "devhub/entry/tests/camera_object/camera_object_fixture.h"
#include "platform/com/com_runtime.h"

namespace devhub_test {
namespace {

// Caps how long the sink blocks for its helper. A call that never returns then shows as finished
// == false instead of hanging the test.
constexpr auto kHandOffDeadline = std::chrono::seconds(20);

// Records each event like CallbackRecorder. If work is set, it runs work on a new runtime-joined
// thread and blocks the callback until that thread answers or the deadline passes.
class HandingOffSink : public CallbackRecorder {
public:
    // Joins a helper that is still running, because destroying a joinable std::thread calls
    // std::terminate.
    ~HandingOffSink() {
        if (helper.joinable()) helper.join();
    }

    OrvResult OnDevicePropertyEvent(OrvLong lDeviceId, OrvLong lEventType, OrvLong lEventId, OrvLong lReserved) override {
        CallbackRecorder::OnDevicePropertyEvent(lDeviceId, lEventType, lEventId, lReserved);
        if (!work) return 0;
        // Shared with the helper: it may still answer after this call gave up.
        auto answer = std::make_shared<std::promise<LONG>>();
        std::future<LONG> answered = answer->get_future();
        // The helper joins the runtime as a multithreaded member before calling into the object,
        // and leaves the runtime only after the answer is set.
        helper = std::thread([answer, fn = std::move(work)] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            answer->set_value(fn());
            CoUninitialize();
        });
        // After the move, work's state is unspecified, so clearing it ensures later events only
        // record.
        work = nullptr;
        // On timeout, finished is false and result keeps its earlier value.
        finished = answered.wait_for(kHandOffDeadline) == std::future_status::ready;
        if (finished) result = answered.get();
        return 0;
    }

    std::function<LONG()> work;  // handed off at the next event, once
    std::thread helper;
    bool finished = false;
    LONG result = -7;
};

TEST_F(CameraObjectTest, ASinkMayWaitForAnotherThreadCallingTheObject) {
    Open("device mx7700-camera\n", false);
    HandingOffSink handingOff;
    ASSERT_EQ(0, camera->RegisterCallback(&handingOff));
    const LONG id = Id("camera");
    CKsEventListener* pListener = nullptr;
    ASSERT_EQ(0, camera->EnableDevicePropertyEvents(id, 9, 3, &pListener));
    CallbackRecorder second;
    struct Case {
        const char* name;
        std::function<LONG()> work;
    };
    // Each work runs on the helper while the callback thread waits inside the event. The last case
    // unregisters the very sink that is waiting.
    const Case cases[] = {
        {"count the cameras",
         [&] {
             LONG lCount = 0;
             return camera->GetDeviceCount(&lCount) == 0 && lCount == 1 ? 0 : -1;
         }},
        {"read the zoom",
         [&] {
             LONG lZoom = 0;
             return camera->GetDeviceLONGProperty(id, 3, 3, &lZoom);
         }},
        {"move the head", [&] { return camera->MoveCamera(id, 1); }},
        {"register another sink", [&] { return camera->RegisterCallback(&second); }},
        {"unregister the other sink", [&] { return camera->UnregisterCallback(&second); }},
        {"unregister the waiting sink itself", [&] { return camera->UnregisterCallback(&handingOff); }},
    };
    LONG lZoom = 200;
    size_t heard = 0;
    for (const Case& c : cases) {
        handingOff.work = c.work;
        // Each round sets a new zoom value (210, 220, ...), and heard is the running count of
        // event lines expected.
        lZoom += 10;
        ASSERT_EQ(0, camera->SetCameraControl(id, 3, lZoom, 2)) << c.name;
        ASSERT_TRUE(WaitForLines(handingOff, ++heard, 20000)) << c.name;
        // Joining first ensures the helper has finished before finished and result are read.
        if (handingOff.helper.joinable()) handingOff.helper.join();
        ASSERT_TRUE(handingOff.finished) << c.name << ": the sink waited for ever";
        EXPECT_EQ(0, handingOff.result) << c.name;
    }
    EXPECT_EQ(0, camera->DisableDevicePropertyEvents(id, pListener));
}

}  // namespace
}  // namespace devhub_test
