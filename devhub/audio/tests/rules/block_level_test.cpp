// The level of a block, the gain ramp and the gap fill of the player.
#include <gtest/gtest.h>

#include <vector>

#include "devhub/audio/block_level.h"

namespace {

TEST(BlockLevel, FollowsTheSquareRootOfATenthOfTheSum) {
    struct Case {
        std::vector<std::int16_t> samples;
        LONG level;
    };
    const Case cases[] = {
        {{}, 0},
        {{1}, 0},                 // a sum of 1 is not above 1
        {{1, 1}, 0},              // sqrt(0.2) truncated
        {{10, 0, 0}, 3},          // sqrt(10)
        {std::vector<std::int16_t>(10, 100), 100},
        // 640 full-scale samples: 687 million squared a piece; a 32-bit sum
        // would wrap long before the end.
        {std::vector<std::int16_t>(640, -32768), 65535},
        {std::vector<std::int16_t>(320, 8000), 45254},
    };
    for (const Case& c : cases) EXPECT_EQ(BlockLevel(c.samples.data(), c.samples.size()), c.level) << c.samples.size();
}

TEST(GainRamp, FadesToHalfLevelAndCarriesOver) {
    std::vector<std::int16_t> samples(4000, 10000);
    double gain = 1.0;
    ApplyGainRamp(samples.data(), 2000, &gain);
    EXPECT_EQ(samples[0], 10000);
    EXPECT_EQ(samples[1], 9998);
    EXPECT_NEAR(gain, 1.0 - 2000 * 0.00015, 1e-9);
    ApplyGainRamp(samples.data() + 2000, 2000, &gain);  // the next block goes on from there
    EXPECT_EQ(gain, 0.5);
    EXPECT_EQ(samples[3999], 5000);
    double fresh = 0.0;  // a player starts at 0: the first sample is silenced, then half level
    std::int16_t first[2] = {1000, 1000};
    ApplyGainRamp(first, 2, &fresh);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[1], 500);
}

TEST(GapFill, ReplaysTheTailOfTheLastBlockWithinIt) {
    std::vector<std::int16_t> saved(320);
    for (size_t i = 0; i < saved.size(); ++i) saved[i] = static_cast<std::int16_t>(i);
    std::vector<std::int16_t> out(320, -1);
    double gain = 1.0;
    FillGap(saved.data(), saved.size(), out.data(), out.size(), &gain);
    EXPECT_EQ(out[0], 78);  // 320 / 4 - 2
    EXPECT_EQ(out[241], 307);  // the block's last sample, 319 x (1 - 241 x 0.00015)
    EXPECT_EQ(out[242], 75);   // then back to where it started: 78 x (1 - 242 x 0.00015)
    EXPECT_GT(out[1], 0);
    // Blocks shorter than eight samples would start before the block.
    struct Case {
        size_t count;
    };
    for (const Case c : {Case{1}, Case{3}, Case{7}}) {
        std::vector<std::int16_t> tiny(c.count, 1000);
        std::vector<std::int16_t> filled(16, -1);
        double g = 1.0;
        FillGap(tiny.data(), tiny.size(), filled.data(), filled.size(), &g);
        for (std::int16_t sample : filled) EXPECT_GE(sample, 500) << c.count;
    }
    std::vector<std::int16_t> untouched(8, -1);
    FillGap(nullptr, 0, untouched.data(), untouched.size(), &gain);  // nothing saved yet
    EXPECT_EQ(untouched, std::vector<std::int16_t>(8, -1));
}

}  // namespace
