// The live state of one simulated device (one scenario line): what its
// drivers report and the fault switches tests and people flip.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace sim {

// Plain state of a device. The machine owns "plugged"; drivers read the rest
// and consume the fault switches.
struct DeviceState {
    bool plugged = true;
    bool in_use = false;                // camera: another application holds it
    std::vector<std::string> effects;  // named video effects the device offers
    // Fault switches.
    bool fail_next_request = false;  // the next driver request fails with ERROR_GEN_FAILURE
    // Audio (the speakerphone, on-board audio).
    bool mic_muted = false;          // the microphone's packets come flagged as silence
    bool mic_stalled = false;        // the microphone delivers no packets at all
    bool audio_start_fails = false;  // the device refuses to start a stream
    bool loop_broken = false;        // the loudspeaker's sound never reaches the microphone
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
