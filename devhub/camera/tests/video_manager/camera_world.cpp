/*
 * Supports the camera tests: CameraWorld loads a simulated scenario, then creates and initialises
 * a core device manager for the video, microphone and speaker types, destroying it with the
 * fixture. A camera is found by scenario name by taking the simulated device's capture interface
 * path and matching it against the paths the core lists. CallbackRecorder turns each
 * camera-manager callback into a space-separated text line. The wait helpers pump this thread's
 * messages while polling those lines.
 */
#include "devhub/camera/tests/video_manager/camera_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "devhub/core/core_device_manager.h"
#include "devhub/core/device_manager.h"
#include "platform/types/wstr.h"
#include "platform/setupapi/setupapi.h"
#include "sim/machine/machine.h"
#include "sim/sim.h"
#include "sim/tests/world_fixture.h"
#include "testing/message_pump.h"

namespace devhub_test {

CameraWorld::CameraWorld(const std::string& scenario) {
    // The scenario is loaded before the core is created, so the core starts on that world.
    simtest::UseWorld(scenario);
    EXPECT_EQ(S_OK, CreateCoreDeviceManager(&m_pCore));
    EXPECT_EQ(S_OK, m_pCore->Initialize(DT_VIDEO | DT_MICROPHONE | DT_SPEAKER));
}

CameraWorld::~CameraWorld() {
    // Only a core that was actually created is destroyed.
    if (m_pCore != nullptr) DestroyCoreDeviceManager(m_pCore);
}

IVideoDeviceManager* CameraWorld::Manager() {
    void* pManager = nullptr;
    EXPECT_EQ(S_OK, m_pCore->GetDeviceTypeManager(DT_VIDEO, &pManager));
    return static_cast<IVideoDeviceManager*>(pManager);
}

// The cast reaches a testing hook that the interface lacks; 50 becomes the core's settle delay.
void CameraWorld::SettleQuickly() { static_cast<CDeviceManager*>(m_pCore)->SetUpdateSettleDelayForTesting(50); }

// The camera whose capture interface path the core lists for it.
LONG CameraWorld::CameraId(const std::string& name) const {
    // When several nodes or interfaces are capture interfaces, the last one seen wins, since each
    // match overwrites capture.
    const sim::WorldView view = sim::machine().Current();
    const sim::SimDevice* device = view.world->FindDevice(name);
    if (device == nullptr) return 0;
    std::u16string capture;
    for (sim::DevInst devinst : device->nodes) {
        for (const auto& interface : view.world->Node(devinst)->interfaces)
            if (interface.category == KSCATEGORY_CAPTURE) capture = interface.path;
    }
    LONG lCount = 0;
    m_pCore->GetDeviceCount(DT_VIDEO, &lCount);
    // Walks the core's video devices by index and returns the first whose path equals the capture
    // path, ignoring case. An index whose id or path lookup fails is skipped.
    for (LONG i = 0; i < lCount; ++i) {
        LONG lId = 0;
        WCHAR szPath[MAX_PATH] = {};
        DWORD dwWords = MAX_PATH;
        if (SUCCEEDED(m_pCore->GetDeviceByIndex(DT_VIDEO, i, &lId)) &&
            SUCCEEDED(m_pCore->GetDevicePath(lId, szPath, &dwWords)) && wstr_iequal(szPath, capture)) {
            return lId;
        }
    }
    return 0;
}

namespace {
// For example, Line("property", {3, 9, 3, 0}) gives "property 3 9 3 0", the form that tests
// compare against.
std::string Line(const char* name, std::initializer_list<OrvLong> args) {
    std::string line = name;
    for (OrvLong arg : args) line += " " + std::to_string(arg);
    return line;
}
}  // namespace

OrvResult CallbackRecorder::OnDevicePropertyEvent(OrvLong lDeviceId, OrvLong lEventType, OrvLong lEventId,
                                                  OrvLong lReserved) {
    lines.push_back(Line("property", {lDeviceId, lEventType, lEventId, lReserved}));
    return 0;
}
OrvResult CallbackRecorder::OnDeviceArrival(OrvLong lDeviceId) {
    lines.push_back(Line("arrival", {lDeviceId}));
    return 0;
}
OrvResult CallbackRecorder::OnDeviceRemoval(OrvLong lDeviceId) {
    lines.push_back(Line("removal", {lDeviceId}));
    return 0;
}
OrvResult CallbackRecorder::OnDeviceListReset() {
    lines.push_back("reset");
    return 0;
}

bool WaitForLine(const CallbackRecorder& recorder, const std::string& line, int timeoutMs) {
    // Scans all recorded lines on each poll, so any earlier line that matches also counts.
    return PumpMessagesUntil(
        [&] { return std::find(recorder.lines.begin(), recorder.lines.end(), line) != recorder.lines.end(); },
        timeoutMs);
}

bool WaitForLines(const CallbackRecorder& recorder, size_t count, int timeoutMs) {
    return PumpMessagesUntil([&] { return recorder.lines.size() >= count; }, timeoutMs);
}

void PumpFor(int milliseconds) {
    // The condition is never true, so this pumps for the full time.
    PumpMessagesUntil([] { return false; }, milliseconds);
}

}  // namespace devhub_test
