/*
 * Implements the stock microphone sources (silence, a sine tone, seeded noise, a frame counter)
 * and a recording loudspeaker sink. Sources that use the position derive each sample from the
 * absolute frame position, so successive periods join without a jump. RecordingSink appends under
 * a mutex, so a test can read it while the audio thread plays.
 */
#include "sim/audio/audio_source.h"

#include <cmath>
#include <numbers>

namespace sim {
namespace {

// Every value k / 2^23 with k below 2^23 is exact in a float's 24-bit mantissa, so the counter
// round-trips without loss.
constexpr ULONGLONG kCounterRange = 1ull << 23;

class Silence final : public AudioSource {
public:
    void Fill(ULONGLONG, float* samples, UINT32 frames, WORD channels) override {
        std::fill(samples, samples + size_t(frames) * channels, 0.0f);
    }
};

class Tone final : public AudioSource {
public:
    // Radians per frame: 1000 Hz at 48000 gives 2π/48, so one cycle every 48 frames.
    Tone(double frequency, double amplitude, DWORD rate) : m_step(2 * std::numbers::pi * frequency / rate), m_amplitude(amplitude) {}
    void Fill(ULONGLONG position, float* samples, UINT32 frames, WORD channels) override {
        for (UINT32 f = 0; f < frames; ++f) {
            const float value = static_cast<float>(m_amplitude * std::sin(m_step * double(position + f)));
            for (WORD c = 0; c < channels; ++c) samples[size_t(f) * channels + c] = value;
        }
    }

private:
    double m_step;
    double m_amplitude;
};

class Noise final : public AudioSource {
public:
    // Forcing the low bit keeps the state nonzero, since xorshift stays at zero forever once
    // there.
    Noise(double amplitude, unsigned seed) : m_amplitude(amplitude), m_state(seed | 1u) {}
    // The position is ignored: each call continues the sequence, so replaying a position yields
    // different noise.
    void Fill(ULONGLONG, float* samples, UINT32 frames, WORD channels) override {
        for (size_t i = 0; i < size_t(frames) * channels; ++i) samples[i] = static_cast<float>(m_amplitude * Next());
    }

private:
    // xorshift32 mapped to -1..1.
    double Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // The state spans 0..2^32-1; dividing by 2147483647.5 gives 0..2, then shifting gives
        // -1..1.
        return double(m_state) / 2147483647.5 - 1.0;
    }
    double m_amplitude;
    std::uint32_t m_state;
};

class FrameCounter final : public AudioSource {
public:
    void Fill(ULONGLONG position, float* samples, UINT32 frames, WORD channels) override {
        for (UINT32 f = 0; f < frames; ++f) {
            const float value = float((position + f) % kCounterRange) / float(kCounterRange);
            for (WORD c = 0; c < channels; ++c) samples[size_t(f) * channels + c] = value;
        }
    }
};

}  // namespace

std::shared_ptr<AudioSource> MakeSilence() { return std::make_shared<Silence>(); }
std::shared_ptr<AudioSource> MakeTone(double frequency_hz, double amplitude, DWORD sample_rate) {
    return std::make_shared<Tone>(frequency_hz, amplitude, sample_rate);
}
std::shared_ptr<AudioSource> MakeNoise(double amplitude, unsigned seed) {
    return std::make_shared<Noise>(amplitude, seed);
}
std::shared_ptr<AudioSource> MakeFrameCounter() { return std::make_shared<FrameCounter>(); }

ULONGLONG FrameCounterValue(float sample) {
    // Rounds back to the counter, e.g. 0.5 gives 4194304.
    return static_cast<ULONGLONG>(std::llround(double(sample) * double(kCounterRange)));
}

void RecordingSink::Play(ULONGLONG position, const float* samples, UINT32 frames, WORD channels) {
    std::lock_guard lock(m_mutex);
    // Only the first call sets the position; later gaps between calls are not recorded.
    if (!m_any) m_first_position = position;
    m_any = true;
    // Keeps channel 0 only, striding over the interleaved channels.
    for (UINT32 f = 0; f < frames; ++f) m_first_channel.push_back(samples[size_t(f) * channels]);
}

std::vector<float> RecordingSink::FirstChannel() const {
    std::lock_guard lock(m_mutex);
    return m_first_channel;
}

ULONGLONG RecordingSink::FirstPosition() const {
    std::lock_guard lock(m_mutex);
    return m_first_position;
}

}  // namespace sim
