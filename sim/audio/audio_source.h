// What a simulated microphone hears and where a simulated loudspeaker's
// sound goes: pluggable sources and sinks of interleaved float frames,
// addressed by the device clock's frame position. The machine's audio
// thread calls them one device period at a time; tests may plug their own.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/types/wintypes.h"

namespace sim {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills frames frames of channels channels, starting at frame position.
    virtual void Fill(ULONGLONG position, float* samples, UINT32 frames, WORD channels) = 0;
};

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // What the loudspeaker plays from frame position on (silence included).
    virtual void Play(ULONGLONG position, const float* samples, UINT32 frames, WORD channels) = 0;
};

// Silence.
std::shared_ptr<AudioSource> MakeSilence();
// A sine tone in every channel; amplitude 0..1 of full scale.
std::shared_ptr<AudioSource> MakeTone(double frequency_hz, double amplitude, DWORD sample_rate);
// White noise of a fixed seed, peaks up to amplitude.
std::shared_ptr<AudioSource> MakeNoise(double amplitude, unsigned seed);
// Every sample tells its frame position: (position mod 2^23) / 2^23, exact in
// a float, so a recording shows each lost or repeated frame.
std::shared_ptr<AudioSource> MakeFrameCounter();
// The frame position a sample of MakeFrameCounter() stands for (mod 2^23).
ULONGLONG FrameCounterValue(float sample);

// Keeps everything played, with the position of its first frame (tests).
class RecordingSink final : public AudioSink {
public:
    void Play(ULONGLONG position, const float* samples, UINT32 frames, WORD channels) override;
    // The first channel of everything played so far.
    std::vector<float> FirstChannel() const;
    ULONGLONG FirstPosition() const;

private:
    mutable std::mutex m_mutex;
    std::vector<float> m_first_channel;
    ULONGLONG m_first_position = 0;
    bool m_any = false;
};

}  // namespace sim
