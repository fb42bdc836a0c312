// The PCM formats the wave devices take, and the conversions between them and
// the machine's streams (interleaved 32-bit float at the device's rate).
// Platform-internal.
#pragma once

#include "platform/audio/wave_format.h"

namespace platform::wave {

// PCM, 8 or 16 bits, 1 or 2 channels, a rate that divides the device's, with
// consistent block alignment and byte rate.
bool IsPlayableFormat(const WAVEFORMATEX& format, DWORD device_rate);

// One sample of the application's format from a float (clamped), and back.
void StoreSample(float value, WORD bits, BYTE* out);
float LoadSample(const BYTE* in, WORD bits);

}  // namespace platform::wave
