/*
 * Builds the progress line from a capture snapshot. It shows the seconds captured, capped at the
 * seconds asked for (or at the whole seconds the buffer holds when none were asked), and the peak
 * in dBFS, or "silent" when the peak is zero.
 */
#include "checkup/recording_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

wstring16 RecordingProgressText(const CaptureProgress& progress) {
    if (progress.nBytesPerSecond == 0) return {};
    const double fBufferSeconds = double(progress.nBufferBytes) / progress.nBytesPerSecond;
    // Example: a 15.4 s buffer with nothing asked shows "of 15 s".
    const double fAsked = progress.nSecondsAsked != 0 ? double(progress.nSecondsAsked) : std::floor(fBufferSeconds);
    const double fSeconds = std::min(double(progress.nBytesCaptured) / progress.nBytesPerSecond, fAsked);
    // Cut to tenths, not rounded, so that printing cannot pass the length either.
    const double fTenths = std::floor(fSeconds * 10) / 10;
    char szLevel[32] = "silent";
    if (progress.fPeak > 0.0f) std::snprintf(szLevel, sizeof szLevel, "%.0f dBFS", 20.0 * std::log10(progress.fPeak));
    char szText[96];
    std::snprintf(szText, sizeof szText, "Recorded %.1f of %.0f s, microphone level %s", fTenths, fAsked,
                  szLevel);
    return to_wide(szText);
}
