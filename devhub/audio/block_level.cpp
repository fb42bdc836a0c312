/*
 * Sample arithmetic on 16-bit blocks: a block's level as a scaled root of its energy, and a gain
 * that falls per sample towards one half, shared by the plain ramp and by the gap fill that loops
 * the later part of a saved block. The gain lives with the caller, so a ramp continues across
 * blocks and across fills.
 */
#include "devhub/audio/block_level.h"

#include <algorithm>
#include <cmath>

namespace {

// The sample uses the gain as passed, then the gain falls: 1000 at gain 1.0 stays 1000, the next
// at 0.99985 gives 999. From 1.0 the floor is reached after 3334 samples.
std::int16_t Ramp(std::int16_t sample, double* pGain) {
    const auto out = static_cast<std::int16_t>(static_cast<double>(sample) * *pGain);
    *pGain -= 0.00015;
    if (*pGain <= 0.5) *pGain = 0.5;
    return out;
}

}  // namespace

LONG BlockLevel(const std::int16_t* pSamples, size_t count) {
    std::uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto sample = static_cast<std::int64_t>(pSamples[i]);
        // Each square is at most 2^30, so the 64-bit sum holds about 2^34 full-scale samples.
        sum += static_cast<std::uint64_t>(sample * sample);
    }
    if (sum <= 1) return 0;
    // 320 samples of 100 sum to 3,200,000; the root of 320,000 is 565.7, returned as 565. 320
    // full-scale samples give about 185,363, held at 65535.
    const double level = std::sqrt(static_cast<double>(sum) / 10.0);
    return static_cast<LONG>(std::min(level, 65535.0));
}

void ApplyGainRamp(std::int16_t* pSamples, size_t count, double* pGain) {
    for (size_t i = 0; i < count; ++i) pSamples[i] = Ramp(pSamples[i], pGain);
}

void FillGap(const std::int16_t* pSaved, size_t savedCount, std::int16_t* pOut, size_t count, double* pGain) {
    if (savedCount == 0) return;
    // For 320 saved samples the loop runs over positions 78 to 319, 242 samples; with fewer than 8
    // it runs over the whole block from 0.
    const size_t start = savedCount / 4 >= 2 ? savedCount / 4 - 2 : 0;
    size_t position = start;
    for (size_t i = 0; i < count; ++i) {
        pOut[i] = Ramp(pSaved[position], pGain);
        // Filling 320 samples from 320 saved ones takes positions 78 to 319 and then 78 to 155.
        if (++position >= savedCount) position = start;
    }
}
