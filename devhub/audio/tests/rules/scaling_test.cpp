// The mixer scaling rules every mixer-based control shares: raw values to the
// library's 0..65535 and back, exact and rounded to nearest, without
// dividing by a zero range or writing outside a control's scale.
#include <gtest/gtest.h>

#include <cstdlib>

#include "devhub/audio/mixer_access.h"

namespace {

TEST(MixerScaling, ReadsRawValuesOnTheLibrarysScale) {
    struct Case {
        DWORD raw;
        DWORD minimum;
        DWORD maximum;
        LONG expected;
    };
    const Case cases[] = {
        {0, 0, 65535, 0},
        {65535, 0, 65535, 65535},  // full scale reads full scale
        {32128, 0, 65535, 32128},
        {32768, 0, 65535, 32768},
        {1, 0, 65535, 1},
        {100, 0, 100, 65535},
        {50, 0, 100, 32768},       // 32767.5 rounds up
        {1, 0, 1, 65535},
        {10, 10, 110, 0},          // the minimum is the bottom of the scale
        {60, 10, 110, 32768},
        {5, 10, 110, 0},           // outside the range: its ends
        {200, 10, 110, 65535},
        {0, 0, 0, 0},              // no range: no division
        {7, 0, 0, 0},
        {0xFFFFFFFFu, 0, 0xFFFFFFFFu, 65535},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixerToVolume(c.raw, c.minimum, c.maximum), c.expected)
            << c.raw << " of " << c.minimum << ".." << c.maximum;
}

TEST(MixerScaling, WritesVolumesIntoTheControlsRange) {
    struct Case {
        LONG volume;
        DWORD minimum;
        DWORD maximum;
        DWORD expected;
    };
    const Case cases[] = {
        {0, 0, 65535, 0},
        {65535, 0, 65535, 65535},
        {32768, 0, 65535, 32768},
        {40000, 0, 100, 61},         // 61.04: the nearest of 100 steps
        {32768, 0, 100, 50},
        {65535, 10, 100, 100},
        {0, 10, 100, 10},
        {70000, 0, 65535, 65535},    // beyond the scale: clamped, never past the maximum
        {-5, 0, 65535, 0},
        {65535, 0, 131070, 131070},
        {1000, 200, 100, 200},       // a range upside down writes its minimum
        {65535, 0, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VolumeToMixer(c.volume, c.minimum, c.maximum), c.expected)
            << c.volume << " into " << c.minimum << ".." << c.maximum;
}

// Every value of the scale, written and read back, lands on the control's
// nearest step: no step is nearer to the value than the one written, and the
// value read back is that step's place on the scale.
TEST(MixerScaling, EveryVolumeWrittenAndReadBackLandsOnTheNearestStep) {
    for (DWORD steps : {1u, 100u, 65535u}) {
        SCOPED_TRACE(steps);
        for (LONG volume = 0; volume <= 65535; ++volume) {
            const DWORD raw = VolumeToMixer(volume, 0, steps);
            // The step's distance from the volume, in units of 1 / (65535 x steps).
            auto distance = [&](long long step) { return std::llabs(step * 65535 - volume * static_cast<long long>(steps)); };
            const bool nearest = raw <= steps && distance(raw) <= distance(raw - 1LL) && distance(raw) <= distance(raw + 1LL);
            const LONG read = MixerToVolume(raw, 0, steps);
            const bool onStep = std::llabs(read * static_cast<long long>(steps) - raw * 65535LL) * 2 <= steps;
            if (!nearest || !onStep) {
                ADD_FAILURE() << volume << " wrote step " << raw << " and read back " << read;
                break;  // one value tells the fault; the rest would repeat it
            }
        }
    }
}

}  // namespace
