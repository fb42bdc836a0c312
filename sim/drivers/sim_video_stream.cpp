/*
 * Open checks the connection and the format, then claims the camera by setting streaming in the
 * shared device state; the destructor clears it again. NextFrame waits on the condition variable
 * until due_ or until Stop. It then renders from the head position in the state and moves due_ on
 * by period_. Stop may come from another thread and aborts the waiting NextFrame and all later
 * ones.
 */
#include "sim/drivers/sim_video_stream.h"

#include "sim/drivers/camera_scene.h"
#include "sim/drivers/sim_driver.h"

namespace sim {

bool SimVideoStream::Supports(const platform::machine::VideoFormat& format) {
    // Only these four sizes are accepted. A rate of 0 is refused, which also keeps the period's
    // division off zero.
    const bool size = (format.width == 320 && format.height == 180) || (format.width == 640 && format.height == 360) ||
                      (format.width == 640 && format.height == 480) || (format.width == 1280 && format.height == 720);
    return size && format.frames_per_second >= 1 && format.frames_per_second <= 30;
}

DWORD SimVideoStream::Open(std::shared_ptr<const SimDriver> driver, std::shared_ptr<DeviceStateCell> state,
                           const platform::machine::VideoFormat& format,
                           std::unique_ptr<platform::machine::VideoStream>* stream) {
    stream->reset();
    if (!driver->Connected()) return ERROR_DEVICE_NOT_CONNECTED;
    if (!Supports(format)) return ERROR_NOT_SUPPORTED;
    const bool claimed = state->With([](DeviceState& s) {
        // A non-empty in_use_by means another application holds the camera, and streaming means a
        // stream is open; either answers ERROR_BUSY.
        if (!s.in_use_by.empty() || s.streaming) return false;
        s.streaming = true;
        return true;
    });
    if (!claimed) return ERROR_BUSY;
    stream->reset(new SimVideoStream(std::move(driver), std::move(state), format));
    return ERROR_SUCCESS;
}

SimVideoStream::SimVideoStream(std::shared_ptr<const SimDriver> driver, std::shared_ptr<DeviceStateCell> state,
                               const platform::machine::VideoFormat& format)
    : driver_(std::move(driver)),
      state_(std::move(state)),
      format_(format),
      period_(std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / format.frames_per_second) {}

SimVideoStream::~SimVideoStream() {
    state_->With([](DeviceState& s) { s.streaming = false; });
}

void SimVideoStream::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopped_changed_.notify_all();
}

bool SimVideoStream::WaitForDueTime() {
    std::unique_lock lock(mutex_);
    // due_ starts at started_, so the first frame is returned at once.
    stopped_changed_.wait_until(lock, due_, [this] { return stopped_; });
    return !stopped_;
}

DWORD SimVideoStream::NextFrame(platform::machine::VideoFrame* frame) {
    if (!WaitForDueTime()) return ERROR_OPERATION_ABORTED;
    if (!driver_->Connected()) return ERROR_DEVICE_NOT_CONNECTED;
    Render(frame);
    // A reader that fell behind skips what it missed instead of racing.
    const Clock::time_point now = Clock::now();
    due_ += period_;
    // Example: with a period of 100 ms, due_ at 0 and now at 350 ms, due_ becomes 100 ms. 100 +
    // 100 is below 350, so due_ jumps to 450 ms and the frames in between are skipped.
    if (due_ + period_ < now) due_ = now + period_;
    return ERROR_SUCCESS;
}

void SimVideoStream::Render(platform::machine::VideoFrame* frame) {
    SceneView view;
    view.frame = ++sequence_;
    // Scene time comes from the due time, not the clock, so the picture and the time stamp agree
    // even when rendering runs late.
    view.seconds = std::chrono::duration<double>(due_ - started_).count();
    state_->With([&](DeviceState& s) {
        // The head is advanced to the present inside the state cell before its position is read.
        s.head.Advance(Clock::now());
        view.pan = s.head.pan;
        view.tilt = s.head.tilt;
        view.zoom = s.head.zoom;
        ++s.frames_delivered;
    });
    frame->format = format_;
    frame->sequence = view.frame;
    // The time stamp is in 100 ns units from the stream's start: 0.5 s gives 5,000,000.
    frame->time_100ns = static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::nanoseconds>(due_ - started_).count() / 100);
    // Four bytes per pixel: 640 x 480 needs 1,228,800 bytes.
    frame->pixels.resize(static_cast<size_t>(format_.width) * static_cast<size_t>(format_.height) * 4);
    RenderCameraScene(view, reinterpret_cast<std::uint32_t*>(frame->pixels.data()), format_.width, format_.height);
}

}  // namespace sim
