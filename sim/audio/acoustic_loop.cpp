/*
 * Loudspeaker periods are mixed to mono into a ring indexed by position, and microphone fills get
 * room noise plus the ring's sample delay_frames earlier, times gain. One mutex guards the
 * settings, the ring and the played range across Play, Fill and SetConnected. Only positions
 * inside the played range are heard; any other position reads as silence.
 */
#include "sim/audio/acoustic_loop.h"

namespace sim {
namespace {

constexpr size_t kRingFrames = 1 << 16;  // over a second at 48 kHz: far more than delay plus a period

}  // namespace

AcousticLoop::AcousticLoop(AcousticLoopSettings settings)
    : m_settings(settings), m_ring(kRingFrames, 0.0f), m_noise(MakeNoise(settings.noise_amplitude, 0x5EED)) {}

void AcousticLoop::SetConnected(bool connected) {
    std::lock_guard lock(m_mutex);
    m_settings.connected = connected;
}

void AcousticLoop::Play(ULONGLONG position, const float* samples, UINT32 frames, WORD channels) {
    std::lock_guard lock(m_mutex);
    // A block that does not continue the last one, or a first block, restarts the played range, so
    // old ring contents are not heard across a gap.
    if (m_played_to != position || m_played_to == m_played_from) m_played_from = position;  // a gap starts afresh
    for (UINT32 f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (WORD c = 0; c < channels; ++c) sum += samples[size_t(f) * channels + c];
        // Stores the channel mean, e.g. stereo 0.4 and 0.2 gives 0.3; zero channels store 0.
        m_ring[(position + f) % kRingFrames] = channels ? sum / channels : 0.0f;
    }
    m_played_to = position + frames;
    // Caps the range at the ring's size, so positions already overwritten by wrapping are not read
    // as played.
    if (m_played_to - m_played_from > kRingFrames) m_played_from = m_played_to - kRingFrames;
}

float AcousticLoop::PlayedAt(ULONGLONG position) const {
    // Called with m_mutex held, by Fill.
    if (position < m_played_from || position >= m_played_to) return 0.0f;
    return m_ring[position % kRingFrames];
}

void AcousticLoop::Fill(ULONGLONG position, float* samples, UINT32 frames, WORD channels) {
    std::lock_guard lock(m_mutex);
    m_noise->Fill(position, samples, frames, channels);
    // A disconnected loop still delivers the noise.
    if (!m_settings.connected) return;
    for (UINT32 f = 0; f < frames; ++f) {
        const ULONGLONG at = position + f;
        // Positions before the delay hear nothing. For example, with delay 96 and gain 0.5,
        // position 100 hears half of what was played at 4.
        const float heard = at >= m_settings.delay_frames ? m_settings.gain * PlayedAt(at - m_settings.delay_frames) : 0.0f;
        for (WORD c = 0; c < channels; ++c) samples[size_t(f) * channels + c] += heard;
    }
}

}  // namespace sim
