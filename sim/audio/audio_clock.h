// The simulated machine's audio clock: device periods tick at real time, or
// faster when a test or a person asks (speed 20 plays fifteen seconds of
// audio in under a second). Faster than real time the clock is also
// patient: it waits a little for streams that are behind instead of
// dropping their packets, so a busy test machine hears the same audio.
#pragma once

#include <chrono>

namespace sim {

class AudioClock {
public:
    using RealClock = std::chrono::steady_clock;

    // speed: audio seconds per real second, clamped to 0.01 .. 1000.
    explicit AudioClock(double speed = 1.0);

    double speed() const { return m_speed; }
    bool faster_than_real_time() const { return m_speed > 1.0; }
    // Takes effect from the next Rebase.
    void SetSpeed(double speed) { m_speed = Clamp(speed); }
    // Starts counting from tick at now (after an idle spell or a speed change).
    void Rebase(unsigned long long tick, RealClock::time_point now);
    // When tick is due, in real time; period is one tick's audio duration.
    RealClock::time_point Due(unsigned long long tick, std::chrono::nanoseconds period) const;

    static double Clamp(double speed);

private:
    double m_speed;
    unsigned long long m_base_tick = 0;
    RealClock::time_point m_base_time{};
};

// The speed the environment asks for (MX7700_SIM_AUDIO_SPEED, a positive
// number), else 1.
double SpeedFromEnvironment();

}  // namespace sim
