// The recording buffer's size and the frame sizes it is made of.
#include "checkup/capture_buffer.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureBufferTest, SizeIsFifteenSecondsAndAFifthOfAFramePerTick) {
    struct Case {
        DWORD frame, seconds, rate;
        ULONGLONG bytes;
    };
    const Case cases[] = {
        {8, 15, 48000, 5'808'000},    // stereo float: 15 s plus 48,000 bytes
        {4, 15, 48000, 2'880'000},    // mono float or stereo 16-bit: exactly 15 s
        {2, 15, 16000, 480'000},      // a fifth of 2 is 0
        {10, 15, 44100, 6'703'200},   // (150 + 2) x 44,100
        {0, 15, 48000, 0},            // no frames: no buffer
        {8, 0, 48000, 0},
        {8, 15, 0, 0},
        {0xFFFFFFFFu, 15, 48000, 0},  // would not fit: refused, never wrapped
        {8, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {32, 15, 768000, 0},          // over the cap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " x " << c.seconds << " x " << c.rate);
        EXPECT_EQ(CaptureBufferBytes(c.frame, c.seconds, c.rate), c.bytes);
    }
}

TEST(CaptureBufferTest, FrameSizeNeedsWholeBytesAndAnAgreeingBlockAlignment) {
    struct Case {
        WAVEFORMATEX format;
        DWORD frame;
    };
    const Case cases[] = {
        {{WAVE_FORMAT_EXTENSIBLE, 2, 48000, 384000, 8, 32, 22}, 8},
        {{WAVE_FORMAT_PCM, 1, 16000, 32000, 2, 16, 0}, 2},
        {{WAVE_FORMAT_PCM, 2, 48000, 288000, 6, 24, 0}, 6},
        {{WAVE_FORMAT_PCM, 0, 48000, 0, 0, 16, 0}, 0},       // no channels
        {{WAVE_FORMAT_PCM, 1, 48000, 72000, 2, 12, 0}, 0},   // not whole bytes
        {{WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 0, 4, 32, 0}, 0},  // alignment disagrees
    };
    for (const Case& c : cases) EXPECT_EQ(CaptureFrameSize(c.format), c.frame);
}

}  // namespace
