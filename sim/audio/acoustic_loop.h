// The speakerphone's room: what its loudspeaker plays reaches its microphone
// a little later and quieter, over a little room noise. It is the sink of
// the loudspeaker and the source of the microphone; nothing else reaches
// that microphone.
#pragma once

#include <vector>

#include "sim/audio/audio_source.h"

namespace sim {

struct AcousticLoopSettings {
    UINT32 delay_frames = 96;      // 2 ms at 48 kHz: loudspeaker to microphone
    float gain = 0.5f;             // -6 dB on the way
    float noise_amplitude = 0.002f;  // room noise peaks, about -54 dBFS
    bool connected = true;         // false: a broken loudspeaker, only noise arrives
};

class AcousticLoop final : public AudioSink, public AudioSource {
public:
    explicit AcousticLoop(AcousticLoopSettings settings = {});

    void SetConnected(bool connected);

    // The loudspeaker (mixed down to one channel).
    void Play(ULONGLONG position, const float* samples, UINT32 frames, WORD channels) override;
    // The microphone: the loudspeaker delay_frames earlier, times gain, plus
    // noise, in every channel.
    void Fill(ULONGLONG position, float* samples, UINT32 frames, WORD channels) override;

private:
    float PlayedAt(ULONGLONG position) const;

    std::mutex m_mutex;
    AcousticLoopSettings m_settings;
    std::vector<float> m_ring;  // mono loudspeaker output by position mod size
    ULONGLONG m_played_from = 0;
    ULONGLONG m_played_to = 0;  // nothing played yet when equal
    std::shared_ptr<AudioSource> m_noise;
};

}  // namespace sim
