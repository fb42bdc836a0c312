// The moving parts of a simulated camera: where the head points (pan and
// tilt, in degrees) and the lens's zoom (100 = no magnification). Relative
// pan and tilt set the head moving one way until they are set back to 0;
// every start moves it at least one step at once, as a real head's motor
// does for the shortest press.
#pragma once

#include <chrono>

#include "platform/types/wintypes.h"

namespace sim {

struct CameraHead {
    using Clock = std::chrono::steady_clock;

    static constexpr LONG kPanMin = -180, kPanMax = 180;
    static constexpr LONG kTiltMin = -90, kTiltMax = 90;
    static constexpr LONG kZoomMin = 100, kZoomMax = 400, kZoomStep = 10, kZoomHome = 100;
    static constexpr double kPanSpeed = 30.0;   // degrees a second while moving
    static constexpr double kTiltSpeed = 20.0;

    double pan = 0;
    double tilt = 0;
    LONG zoom = kZoomHome;
    int pan_motion = 0;   // -1, 0 or +1
    int tilt_motion = 0;
    Clock::time_point updated = Clock::now();
    bool has_zoom = true;  // a fixed lens has no zoom control

    // Follows a running move up to now.
    void Advance(Clock::time_point now);
    // direction -1, 0 or +1; starts (with one step at once) or stops a move.
    void MovePan(int direction, Clock::time_point now);
    void MoveTilt(int direction, Clock::time_point now);
    // Back to the straight-ahead, unmagnified position, standing still.
    void Home();

    LONG Pan() const;
    LONG Tilt() const;
};

}  // namespace sim
