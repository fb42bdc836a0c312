/*
 * Reads a parsed WAVE file's frames by output position. The constructor fixes how many output
 * frames the file yields, and Convert fills a caller's buffer of interleaved floats from any
 * position. Each output value comes from Channel, which maps channels, and Sample, which decodes
 * one stored value. The converter keeps a reference to the WaveFile, so the file must outlive it.
 */
#include "platform/mf/sample_converter.h"

#include <cstring>

namespace platform::mf {

SampleConverter::SampleConverter(const WaveFile& wave, DWORD output_rate, WORD output_channels)
    : m_wave(wave), m_output_rate(output_rate), m_output_channels(output_channels) {
    const ULONGLONG frames = wave.frames();
    // The count is rounded up so a partial last frame still plays: 3 frames taken from 44100 to
    // 48000 give (144000 + 44099) / 44100 = 4.
    m_output_frames = wave.sample_rate == output_rate
                          ? frames
                          : (frames * output_rate + wave.sample_rate - 1) / wave.sample_rate;
}

float SampleConverter::Sample(ULONGLONG frame, WORD channel) const {
    if (frame >= m_wave.frames()) return 0.0f;
    // The frame offset uses block_align and the channel offset uses the sample's byte width; in
    // 16-bit stereo, frame 2, channel 1 starts at byte 2 * 4 + 2 = 10.
    const BYTE* p = m_wave.data.data() + frame * m_wave.block_align + channel * (m_wave.bits_per_sample / 8);
    if (m_wave.floating_point) {
        if (m_wave.bits_per_sample == 64) {
            double value;
            std::memcpy(&value, p, sizeof value);
            return static_cast<float>(value);
        }
        float value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    switch (m_wave.bits_per_sample) {
    // 8-bit samples are unsigned around 128: 0 becomes -1 and 255 about 0.992.
    case 8: return (float(p[0]) - 128.0f) / 128.0f;
    case 16: return float(std::int16_t(p[0] | (p[1] << 8))) / 32768.0f;
    case 24: {
        // The three bytes are placed in the top of a 32-bit word and shifted back down by 8 so
        // that byte 2's sign bit carries; bytes FF FF FF give -1, that is -1/8388608.
        const std::int32_t value = std::int32_t(std::uint32_t(p[0] << 8) | std::uint32_t(p[1] << 16) |
                                                std::uint32_t(p[2]) << 24) >> 8;
        return float(value) / 8388608.0f;
    }
    default: {
        const std::int32_t value = std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                                std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
        return float(double(value) / 2147483648.0);
    }
    }
}

// With equal counts each channel passes through. A mono file feeds every output channel. Any other
// mismatch writes the average of all file channels to every output channel, for stereo to mono and
// stereo to six channels alike.
float SampleConverter::Channel(ULONGLONG frame, WORD output_channel) const {
    if (m_wave.channels == m_output_channels) return Sample(frame, output_channel);
    if (m_wave.channels == 1) return Sample(frame, 0);
    float sum = 0.0f;
    for (WORD c = 0; c < m_wave.channels; ++c) sum += Sample(frame, c);
    return sum / m_wave.channels;
}

void SampleConverter::Convert(ULONGLONG position, float* output, UINT32 frames) const {
    for (UINT32 f = 0; f < frames; ++f) {
        const ULONGLONG out = position + f;
        float* frame = output + size_t(f) * m_output_channels;
        // Frames beyond the whole file's output length are filled with silence, so a caller may
        // ask past the end.
        if (out >= m_output_frames) {
            std::fill(frame, frame + m_output_channels, 0.0f);
            continue;
        }
        if (m_wave.sample_rate == m_output_rate) {
            for (WORD c = 0; c < m_output_channels; ++c) frame[c] = Channel(out, c);
            continue;
        }
        // Output frame out sits at out * file rate / output rate within the file. From 16 kHz to
        // 48 kHz, output 4 sits at 1.333, so it takes 2/3 of frame 1 and 1/3 of frame 2. Past the
        // last file frame Sample answers 0, so the final output frames blend toward silence.
        const double at = double(out) * m_wave.sample_rate / m_output_rate;
        const ULONGLONG before = static_cast<ULONGLONG>(at);
        const float weight = static_cast<float>(at - double(before));
        for (WORD c = 0; c < m_output_channels; ++c)
            frame[c] = Channel(before, c) * (1.0f - weight) + Channel(before + 1, c) * weight;
    }
}

}  // namespace platform::mf
