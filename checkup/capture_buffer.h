// The size of a recording's memory buffer: room for the recording's
// duration plus a fifth of a frame per sample tick, B = (frame size x
// seconds + frame size / 5) x samples per second, with the integer division
// of the format. Worked in 64 bits and refused (0) when the format makes no
// sense for it or the buffer would be absurdly large.
#pragma once

#include "platform/audio/wave_format.h"

// The largest buffer a recording may ask for.
constexpr ULONGLONG kMaxCaptureBufferBytes = 256ull << 20;

// Bytes per frame of a mix format: channels x (bits per sample / 8); 0 when
// the format is unusable for recording (no channels, bits not whole bytes,
// or a block alignment that disagrees with the frame size).
DWORD CaptureFrameSize(const WAVEFORMATEX& format);

// B for that frame size, duration and rate; 0 when either is 0 or B would
// exceed kMaxCaptureBufferBytes.
ULONGLONG CaptureBufferBytes(DWORD nFrameSize, DWORD nDurationSeconds, DWORD nSamplesPerSec);
