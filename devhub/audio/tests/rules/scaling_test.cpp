// The mixer scaling rules every mixer-based control shares: raw values to the
// library's 0..65535 and back, with the quirks clients rely on and without
// dividing by a zero range or writing outside a control's scale.
#include <gtest/gtest.h>

#include "devhub/audio/mixer_access.h"

namespace {

TEST(MixerScaling, ReadsRawValuesOnTheLibrarysScale) {
    struct Case {
        DWORD raw;
        DWORD maximum;
        LONG expected;
    };
    const Case cases[] = {
        {0, 65535, 0},
        {65535, 65535, 65534},  // the single-precision product loses the last step
        {32768, 65535, 32768},
        {1, 65535, 1},
        {100, 100, 65535},
        {50, 100, 32767},
        {1, 1, 65535},
        {0, 0, 0},              // no range: no division
        {7, 0, 0},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 65535},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixerToVolume(c.raw, c.maximum), c.expected) << c.raw << " of " << c.maximum;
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
        {40000, 0, 100, 0},          // narrower than 65535: always the minimum
        {65535, 10, 100, 10},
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

}  // namespace
