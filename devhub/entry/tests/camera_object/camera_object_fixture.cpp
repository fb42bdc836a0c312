/*
 * Sets up the shared camera-object fixture. SetUp starts a 60-second watchdog and joins the test
 * thread to the component runtime as a multithreaded member; TearDown releases the factory, leaves
 * the runtime, then stops the watchdog. Open loads a simulated scenario and creates a new factory
 * and its camera object, optionally registering the sink. Id needs that object, since it maps a
 * scenario device name to the object's device ID by comparing capture-interface paths. State,
 * Change and Run read, edit and drive the simulated machine directly.
 */
#include "devhub/entry/tests/camera_object/camera_object_fixture.h"

#include "platform/com/com_runtime.h"
#include "platform/setupapi/setupapi.h"
#include "platform/types/wstr.h"
#include "sim/sim.h"
#include "sim/tests/world_fixture.h"

namespace devhub_test {

void CameraObjectTest::SetUp() {
    watchdog = std::make_unique<Watchdog>(std::chrono::seconds(60), "camera object test");
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
}

void CameraObjectTest::TearDown() {
    // The factory is released before CoUninitialize, because it was created while this thread was
    // in the runtime.
    if (factory != nullptr) factory->Release();
    factory = nullptr;
    CoUninitialize();
    watchdog.reset();
}

void CameraObjectTest::Open(const std::string& scenario, bool bRegister) {
    simtest::UseWorld(scenario);
    // Any earlier factory is not released here, so callers that open twice release it themselves
    // first.
    factory = new CDeviceManagerFactory();
    ASSERT_EQ(0, factory->GetVideoDevice(&camera));
    ASSERT_NE(nullptr, camera);
    if (bRegister) {
        ASSERT_EQ(0, camera->RegisterCallback(&sink));
    }
}

LONG CameraObjectTest::Id(const std::string& name) {
    const sim::WorldView view = sim::machine().Current();
    const sim::SimDevice* device = view.world->FindDevice(name);
    if (device == nullptr) return 0;
    std::u16string capture;
    // Across all of the device's nodes, the last interface in the capture category wins.
    for (sim::DevInst devinst : device->nodes)
        for (const auto& interface : view.world->Node(devinst)->interfaces)
            if (interface.category == KSCATEGORY_CAPTURE) capture = interface.path;
    LONG lCount = 0;
    camera->GetDeviceCount(&lCount);
    for (LONG i = 0; i < lCount; ++i) {
        LONG lId = 0;
        WCHAR szPath[MAX_PATH] = {};
        ULONG ulWords = MAX_PATH;
        // Paths are compared without regard to case. The first matching ID is returned, and 0
        // means no match, which tests assert against.
        if (camera->GetDeviceByIndex(i, &lId) == 0 && camera->GetDevicePath(lId, szPath, &ulWords) == 0 &&
            wstr_iequal(szPath, capture)) {
            return lId;
        }
    }
    return 0;
}

sim::DeviceState CameraObjectTest::State(const std::string& name) {
    return sim::machine().State(name)->Snapshot();
}

void CameraObjectTest::Change(const std::string& name, const std::function<void(sim::DeviceState&)>& change) {
    sim::machine().State(name)->With([&](sim::DeviceState& s) { change(s); });
}

void CameraObjectTest::Run(const std::string& command) {
    std::string output;
    ASSERT_TRUE(sim::RunCommand(command, &output)) << command << ": " << output;
}

}  // namespace devhub_test
