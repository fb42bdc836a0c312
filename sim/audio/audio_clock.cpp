/*
 * Maps audio ticks to real time by counting from a base tick at a base time, scaled by the speed.
 * Rebase moves that base, so a new speed applies only from then on.
 */
#include "sim/audio/audio_clock.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace sim {

AudioClock::AudioClock(double speed) : m_speed(Clamp(speed)) {}

double AudioClock::Clamp(double speed) { return std::clamp(speed, 0.01, 1000.0); }

void AudioClock::Rebase(unsigned long long tick, RealClock::time_point now) {
    m_base_tick = tick;
    m_base_time = now;
}

AudioClock::RealClock::time_point AudioClock::Due(unsigned long long tick, std::chrono::nanoseconds period) const {
    // Ticks before the base count as 0 and are due at the base time.
    const double ticks = double(tick - std::min(tick, m_base_tick));
    // E.g. a 10 ms period at speed 20, 40 ticks past the base: 400 ms of audio is due 20 ms of
    // real time later.
    const auto offset = std::chrono::nanoseconds(static_cast<long long>(ticks * double(period.count()) / m_speed));
    return m_base_time + offset;
}

double SpeedFromEnvironment() {
    const char* text = std::getenv("MX7700_SIM_AUDIO_SPEED");
    if (!text || !*text) return 1.0;
    char* end = nullptr;
    const double speed = std::strtod(text, &end);
    // Trailing text, zero, negatives or no number give 1; "20" gives 20 and "5000" is clamped to
    // 1000.
    return end && *end == 0 && speed > 0 ? AudioClock::Clamp(speed) : 1.0;
}

}  // namespace sim
