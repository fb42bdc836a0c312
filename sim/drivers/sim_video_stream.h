// The pictures of a simulated camera: one frame every 1/rate seconds,
// rendered from where the camera's head points when it is due. A camera
// gives one stream at a time and none while another application holds it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/machine/video_stream.h"
#include "sim/machine/device_state.h"

namespace sim {

class SimDriver;

class SimVideoStream final : public platform::machine::VideoStream {
public:
    // Claims the camera: ERROR_BUSY while another application holds it or
    // a stream is open, ERROR_NOT_SUPPORTED for a format it does not offer.
    static DWORD Open(std::shared_ptr<const SimDriver> driver, std::shared_ptr<DeviceStateCell> state,
                      const platform::machine::VideoFormat& format, std::unique_ptr<platform::machine::VideoStream>* stream);
    ~SimVideoStream() override;  // gives the camera back

    DWORD NextFrame(platform::machine::VideoFrame* frame) override;
    void Stop() override;

    // Formats the simulated cameras deliver: 320 x 180, 640 x 360, 640 x 480
    // and 1280 x 720, at 1 to 30 frames a second.
    static bool Supports(const platform::machine::VideoFormat& format);

private:
    using Clock = std::chrono::steady_clock;

    SimVideoStream(std::shared_ptr<const SimDriver> driver, std::shared_ptr<DeviceStateCell> state,
                   const platform::machine::VideoFormat& format);
    // Waits until the next frame is due; false when stopped meanwhile.
    bool WaitForDueTime();
    void Render(platform::machine::VideoFrame* frame);

    const std::shared_ptr<const SimDriver> driver_;
    const std::shared_ptr<DeviceStateCell> state_;
    const platform::machine::VideoFormat format_;
    const Clock::duration period_;
    const Clock::time_point started_ = Clock::now();
    Clock::time_point due_ = started_;
    unsigned long long sequence_ = 0;
    std::mutex mutex_;
    std::condition_variable stopped_changed_;
    bool stopped_ = false;
};

}  // namespace sim
