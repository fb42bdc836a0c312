// Turns a WAVE file's frames into an endpoint's: any integer or float
// sample format to 32-bit float, the file's channels onto the endpoint's
// (one channel to all; otherwise the average of them to all when the counts
// differ), and the file's rate to the endpoint's by linear interpolation.
// Platform-internal.
#pragma once

#include "platform/mf/wave_file.h"

namespace platform::mf {

class SampleConverter {
public:
    SampleConverter(const WaveFile& wave, DWORD output_rate, WORD output_channels);

    // Frames the whole file makes at the output rate.
    ULONGLONG OutputFrames() const { return m_output_frames; }
    // Writes frames output frames starting at output frame position.
    void Convert(ULONGLONG position, float* output, UINT32 frames) const;

private:
    float Sample(ULONGLONG frame, WORD channel) const;  // 0 beyond the end
    float Channel(ULONGLONG frame, WORD output_channel) const;

    const WaveFile& m_wave;
    const DWORD m_output_rate;
    const WORD m_output_channels;
    ULONGLONG m_output_frames = 0;
};

}  // namespace platform::mf
