// The live state of one simulated device (one scenario line): what its
// drivers report and the fault switches tests and people flip.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/machine/camera_head.h"

namespace sim {

// A camera's picture controls, shared by the framework's processing
// amplifier set and the maker's own image set.
struct CameraImage {
    std::int32_t brightness = 128;     // 0..255
    std::int32_t contrast = 50;        // 0..100
    std::int32_t saturation = 50;      // 0..100
    std::int32_t sharpness = 5;        // 0..10
    std::int32_t white_balance = 4600;  // kelvin, 2800..6500
    bool white_balance_auto = true;
};

// Which forms of the maker's three-byte setting a camera's driver offers:
// the older property 0 only, or the newer property 4 beside it, or neither.
enum class PackedSettingForm { kNone, kOld, kNew };

// The USB identity a driver reports of its device.
struct UsbIds {
    std::uint32_t vid = 0;
    std::uint32_t pid = 0;
    std::uint32_t revision = 0;
};

// Plain state of a device. The machine owns "plugged"; drivers read the rest
// and consume the fault switches.
struct DeviceState {
    bool plugged = true;
    std::string in_use_by;             // camera: the application that holds it; empty when free
    std::uint32_t owner_process = 0;    // camera: the process holding it (0: the driver cannot tell)
    std::uint32_t usage_mask = 0;       // camera: the driver's mask of the owner (0: unmasked)
    std::vector<std::string> effects;  // named video effects the device offers
    CameraHead head;                   // camera: pan, tilt and zoom
    bool streaming = false;            // camera: a program reads its pictures
    unsigned long long frames_delivered = 0;  // camera: pictures delivered since the world was loaded
    std::int64_t frames_captured = 0;  // camera: picture number of the dropped-frames set
    std::int64_t frames_dropped = 0;
    // The maker's camera driver reports these (properties 0 to 2 of its
    // driver-information set) only when set; every maker's device starts
    // with its own.
    std::optional<UsbIds> driver_usb_ids;
    bool holder_other_user = false;  // camera: the program holding it runs under another account
    CameraImage image;                 // camera: brightness, contrast, white balance, ...
    PackedSettingForm packed_form = PackedSettingForm::kNew;  // the maker's camera
    std::uint32_t packed_setting = 0x000001;                   // its three bytes
    // Fault switches.
    bool fail_next_request = false;  // the next driver request fails with ERROR_GEN_FAILURE
    unsigned requests_before_failure = 0;  // with fail_next_request: that many succeed first
    // Driver requests wait unanswered while this is set (a hung driver), for
    // at most kRequestStallLimitMs; requests_held counts those waiting now.
    bool requests_stalled = false;
    unsigned requests_held = 0;
    // Audio (the speakerphone, on-board audio).
    bool mic_muted = false;          // the microphone's packets come flagged as silence
    bool mic_stalled = false;        // the microphone delivers no packets at all
    bool audio_start_fails = false;  // the device refuses to start a stream
    bool loop_broken = false;        // the loudspeaker's sound never reaches the microphone
    // Audio controls as the device's hardware holds them (volumes 0..1); the
    // microphone's apply to what it records, the others to what its
    // loudspeaker plays.
    double mic_volume = 1.0;
    bool mic_mute = false;
    double line_in_volume = 1.0;  // on-board audio's line input (nothing is connected to it)
    double master_volume = 1.0;
    double wave_volume = 1.0;
    bool wave_mute = false;
    unsigned volume_steps = 65535;  // the volumes' hardware resolution
    bool noise_cancellation = false;  // the speakerphone offers its noise-cancellation interface
};

// The longest a stalled driver request is held: a hung driver's "never",
// bounded so that a forgotten switch cannot hang a test run for good.
constexpr unsigned kRequestStallLimitMs = 60000;

// A device's state behind its own lock, shared by the machine and the
// device's drivers. Never call back into the machine from inside With().
class DeviceStateCell {
public:
    explicit DeviceStateCell(DeviceState initial) : state_(std::move(initial)) {}

    // Every change wakes those waiting in WaitFor, so a switch flipped by a
    // test or a person takes effect on requests already held.
    template <typename Fn>
    auto With(Fn&& fn) {
        struct Notify {
            std::condition_variable& changed;
            ~Notify() { changed.notify_all(); }
        } notify{changed_};
        std::lock_guard lock(mutex_);
        return fn(state_);
    }

    // Waits until the predicate holds for the state (checked under the lock)
    // or the time is up; answers whether it holds.
    template <typename Predicate>
    bool WaitFor(std::chrono::milliseconds timeout, Predicate&& holds) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return holds(state_); });
    }

    DeviceState Snapshot() const {
        std::lock_guard lock(mutex_);
        return state_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    DeviceState state_;
};

}  // namespace sim
