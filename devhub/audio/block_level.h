// Sound arithmetic of the recorder and the player: the level of a block, the
// gain ramp that lowers quiet passages to half level, and the fill that
// replays the tail of the last block when a loudspeaker runs dry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types/wintypes.h"

// 0 when the sum of the squared samples is not above 1; otherwise the
// square root of (sum / 10), truncated, at most 65535. The sum is 64-bit.
LONG BlockLevel(const std::int16_t* pSamples, size_t count);

// Each sample in order becomes sample x gain, truncated; then the gain drops
// by 0.00015 and stops at 0.5. The gain carries over between calls.
void ApplyGainRamp(std::int16_t* pSamples, size_t count, double* pGain);

// Fills count samples from the saved block of savedCount samples: position
// p starts at savedCount / 4 - 2 (never before the block) and walks to the
// end and back to that start, each sample through the gain ramp. Nothing is
// written for an empty saved block.
void FillGap(const std::int16_t* pSaved, size_t savedCount, std::int16_t* pOut, size_t count, double* pGain);
