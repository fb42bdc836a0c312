// A core device manager over a simulated world, with its camera manager, for
// tests of the camera part: the cameras by scenario name, events pumped.
#pragma once

#include <string>
#include <vector>

#include "devhub/camera/video_device_manager_interface.h"
#include "devhub/support/rk_device_manager.h"
#include "include/devhub.h"

namespace devhub_test {

class CameraWorld {
public:
    // Loads the scenario, makes and initialises a core on this thread.
    explicit CameraWorld(const std::string& scenario);
    ~CameraWorld();
    CameraWorld(const CameraWorld&) = delete;
    CameraWorld& operator=(const CameraWorld&) = delete;

    IRKDeviceManager* core() const { return m_pCore; }
    // The core's camera manager (made on first use).
    IVideoDeviceManager* Manager();
    // The device ID of the scenario's camera of that name; 0 when none.
    LONG CameraId(const std::string& name) const;
    // Shortens the core's settle time for arrivals and removals.
    void SettleQuickly();

private:
    IRKDeviceManager* m_pCore = nullptr;
};

// Records a camera manager's (or camera object's) calls as lines.
class CallbackRecorder : public IVideoDeviceManagerCallback {
public:
    OrvResult OnDevicePropertyEvent(OrvLong lDeviceId, OrvLong lEventType, OrvLong lEventId, OrvLong lReserved) override;
    OrvResult OnDeviceArrival(OrvLong lDeviceId) override;
    OrvResult OnDeviceRemoval(OrvLong lDeviceId) override;
    OrvResult OnDeviceListReset() override;
    std::vector<std::string> lines;
};

// Pumps this thread's messages until the recorder has a line; false after
// timeoutMs.
bool WaitForLine(const CallbackRecorder& recorder, const std::string& line, int timeoutMs = 10000);
// Pumps this thread's messages until the recorder has count lines.
bool WaitForLines(const CallbackRecorder& recorder, size_t count, int timeoutMs = 10000);
// Pumps messages for a while (for "nothing more arrives").
void PumpFor(int milliseconds);

}  // namespace devhub_test
