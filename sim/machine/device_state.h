// The live state of one simulated device (one scenario line): what its
// drivers report and the fault switches tests and people flip.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "sim/machine/camera_head.h"

namespace sim {

// Plain state of a device. The machine owns "plugged"; drivers read the rest
// and consume the fault switches.
struct DeviceState {
    bool plugged = true;
    std::string in_use_by;             // camera: the application that holds it; empty when free
    std::vector<std::string> effects;  // named video effects the device offers
    CameraHead head;                   // camera: pan, tilt and zoom
    bool streaming = false;            // camera: a program reads its pictures
    unsigned long long frames_delivered = 0;  // camera: pictures delivered since the world was loaded
    // Fault switches.
    bool fail_next_request = false;  // the next driver request fails with ERROR_GEN_FAILURE
};

// A device's state behind its own lock, shared by the machine and the
// device's drivers. Never call back into the machine from inside With().
class DeviceStateCell {
public:
    explicit DeviceStateCell(DeviceState initial) : state_(std::move(initial)) {}

    template <typename Fn>
    auto With(Fn&& fn) {
        std::lock_guard lock(mutex_);
        return fn(state_);
    }

    DeviceState Snapshot() const {
        std::lock_guard lock(mutex_);
        return state_;
    }

private:
    mutable std::mutex mutex_;
    DeviceState state_;
};

}  // namespace sim
