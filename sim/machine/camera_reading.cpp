// Readings of the simulated cameras for checks and the command language.
#include "sim/machine/machine.h"
#include "sim/sim.h"

namespace sim {
namespace {

// Only devices whose model is known and has a "video" function count as cameras. The head is
// advanced to now inside With before it is read, so pan, tilt and moving include motion up to this
// call. This also updates the shared head.
std::optional<CameraReading> Read(const SimDevice& device) {
    const DeviceModel* model = FindDeviceModel(device.model);
    if (!model || !HasFunction(*model, "video")) return std::nullopt;
    CameraReading reading;
    reading.name = device.name;
    reading.vid = device.vid;
    reading.pid = device.pid;
    device.state->With([&](DeviceState& state) {
        state.head.Advance(CameraHead::Clock::now());
        reading.plugged = state.plugged;
        reading.pan = state.head.Pan();
        reading.tilt = state.head.Tilt();
        reading.zoom = state.head.zoom;
        reading.moving = state.head.pan_motion != 0 || state.head.tilt_motion != 0;
        reading.has_zoom = state.head.has_zoom;
        reading.frames = state.frames_delivered;
        reading.streaming = state.streaming;
        reading.in_use_by = state.in_use_by;
    });
    return reading;
}

}  // namespace

std::optional<CameraReading> ReadCamera(const std::string& name) {
    const WorldView view = machine().Current();
    const SimDevice* device = view.world->FindDevice(name);
    // An unknown name and a device that is not a camera both give nullopt.
    return device ? Read(*device) : std::nullopt;
}

std::vector<CameraReading> ReadCameras() {
    const WorldView view = machine().Current();
    std::vector<CameraReading> cameras;
    for (const SimDevice& device : view.world->devices())
        if (std::optional<CameraReading> reading = Read(device)) cameras.push_back(std::move(*reading));
    return cameras;
}

}  // namespace sim
