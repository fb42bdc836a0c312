#include "checkup/capture_buffer.h"

DWORD CaptureFrameSize(const WAVEFORMATEX& format) {
    if (format.nChannels == 0 || format.wBitsPerSample == 0 || format.wBitsPerSample % 8 != 0) return 0;
    const DWORD nFrameSize = DWORD(format.nChannels) * (format.wBitsPerSample / 8);
    return nFrameSize == format.nBlockAlign ? nFrameSize : 0;
}

ULONGLONG CaptureBufferBytes(DWORD nFrameSize, DWORD nDurationSeconds, DWORD nSamplesPerSec) {
    if (nFrameSize == 0 || nDurationSeconds == 0 || nSamplesPerSec == 0) return 0;
    // Each product of two 32-bit numbers fits 64 bits; the checks keep the
    // last one from overflowing.
    const ULONGLONG perTick = ULONGLONG(nFrameSize) * nDurationSeconds + nFrameSize / 5;
    if (perTick > kMaxCaptureBufferBytes / nSamplesPerSec) return 0;
    return perTick * nSamplesPerSec;
}
