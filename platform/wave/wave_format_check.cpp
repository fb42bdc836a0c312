/*
 * Decides which PCM formats a device takes, and converts single samples between those formats and
 * floats in the range -1 to 1.
 */
#include "platform/wave/wave_format_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::wave {

bool IsPlayableFormat(const WAVEFORMATEX& format, DWORD device_rate) {
    if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
    if (format.nChannels != 1 && format.nChannels != 2) return false;
    // Zero is refused before the modulo. A 48000 device takes 16000 but not 44100.
    if (format.nSamplesPerSec == 0 || device_rate % format.nSamplesPerSec != 0) return false;
    const WORD align = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    return format.nBlockAlign == align && format.nAvgBytesPerSec == format.nSamplesPerSec * align;
}

void StoreSample(float value, WORD bits, BYTE* out) {
    const float clamped = std::clamp(value, -1.0f, 1.0f);
    // 8-bit samples are unsigned: -1 stores 1, 0 stores 128 and 1 stores 255.
    if (bits == 8) {
        *out = static_cast<BYTE>(std::lround(clamped * 127.0f) + 128);
        return;
    }
    const auto sample = static_cast<std::int16_t>(std::lround(clamped * 32767.0f));
    std::memcpy(out, &sample, sizeof sample);
}

float LoadSample(const BYTE* in, WORD bits) {
    if (bits == 8) return (static_cast<float>(*in) - 128.0f) / 128.0f;
    std::int16_t sample = 0;
    std::memcpy(&sample, in, sizeof sample);
    // Dividing by 32768 maps -32768 to exactly -1.
    return static_cast<float>(sample) / 32768.0f;
}

}  // namespace platform::wave
