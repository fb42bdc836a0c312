/*
 * Moves the simulated head over time. Advance carries any running pan or tilt motion forward from
 * the last update. MovePan and MoveTilt call Advance before changing the motion, so the old motion
 * applies up to now.
 */
#include "sim/machine/camera_head.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

void Follow(double& position, int motion, double speed, double seconds, LONG minimum, LONG maximum) {
    // For example, pan 170 moving +1 at 30 a second for 0.5 s gives 185, which is clamped to 180.
    position = std::clamp(position + motion * speed * seconds, double(minimum), double(maximum));
}

void Start(double& position, int& motion, int direction, LONG minimum, LONG maximum) {
    // A new nonzero direction jumps one degree at once. Repeating the current direction or
    // stopping moves nothing.
    if (direction != 0 && motion != direction)
        position = std::clamp(position + direction, double(minimum), double(maximum));
    motion = direction;
}

}  // namespace

void CameraHead::Advance(Clock::time_point now) {
    // A time at or before the last update changes nothing, so the head never moves backwards in
    // time.
    if (now <= updated) return;
    const double seconds = std::chrono::duration<double>(now - updated).count();
    Follow(pan, pan_motion, kPanSpeed, seconds, kPanMin, kPanMax);
    Follow(tilt, tilt_motion, kTiltSpeed, seconds, kTiltMin, kTiltMax);
    updated = now;
}

void CameraHead::MovePan(int direction, Clock::time_point now) {
    Advance(now);
    Start(pan, pan_motion, direction, kPanMin, kPanMax);
}

void CameraHead::MoveTilt(int direction, Clock::time_point now) {
    Advance(now);
    Start(tilt, tilt_motion, direction, kTiltMin, kTiltMax);
}

void CameraHead::Home() {
    pan = tilt = 0;
    zoom = kZoomHome;
    pan_motion = tilt_motion = 0;
    updated = Clock::now();
}

LONG CameraHead::Pan() const { return static_cast<LONG>(std::lround(pan)); }
LONG CameraHead::Tilt() const { return static_cast<LONG>(std::lround(tilt)); }

}  // namespace sim
