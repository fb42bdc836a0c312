// A capture stream's buffer as a real engine keeps it: a packet is lost only
// when the client left the oldest one unread for as long as the buffer lasts
// (and the next one says so); one that comes in a device's burst while the
// client still has time is refused, to be offered again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/audio/audioclient.h"
#include "platform/audio/endpoint_stream.h"

namespace {

using platform::audio::EndpointStream;
using platform::machine::AudioFlow;

constexpr UINT32 kPeriod = 480;
constexpr ULONGLONG kMs = 10'000;  // 100-nanosecond units

TEST(EndpointStreamTest, APacketIsLostOnlyWhenTheOldestWasNotReadInTime) {
    struct Case {
        const char* what;
        ULONGLONG third_offered_after;  // since the first packet arrived
        bool refused;                   // offered again later
        bool lost;
    };
    const Case cases[] = {
        {"a burst: the third packet right after the first two", 0, true, false},
        {"the oldest packet waited less than the buffer lasts", 19 * kMs, true, false},
        {"the oldest packet waited as long as the buffer lasts", 20 * kMs, false, true},
        {"the oldest packet waited longer", 35 * kMs, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ULONGLONG now = 1'000 * kMs;
        EndpointStream stream(AudioFlow::kCapture, {48000, 2}, 2 * kPeriod,
                              std::make_shared<platform::audio::SessionListeners>(), [&now] { return now; });
        const std::vector<float> samples(kPeriod * 2, 0.5f);
        ASSERT_TRUE(stream.CapturePacket(0, samples.data(), kPeriod, false));
        ASSERT_TRUE(stream.CapturePacket(kPeriod, samples.data(), kPeriod, false));
        now += c.third_offered_after;
        EXPECT_EQ(stream.CapturePacket(2 * kPeriod, samples.data(), kPeriod, false), !c.refused);

        // The client reads what it holds; then the device goes on.
        for (int packet = 0; packet < 2; ++packet) {
            BYTE* data = nullptr;
            UINT32 frames = 0;
            DWORD flags = 0;
            ASSERT_EQ(stream.GetPacket(&data, &frames, &flags, nullptr, nullptr), S_OK);
            EXPECT_EQ(flags, 0u);
            ASSERT_EQ(stream.ReleasePacket(frames), S_OK);
        }
        const ULONGLONG next = c.refused ? 2 * kPeriod : 3 * kPeriod;
        ASSERT_TRUE(stream.CapturePacket(next, samples.data(), kPeriod, false));
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        UINT64 position = 0;
        ASSERT_EQ(stream.GetPacket(&data, &frames, &flags, &position, nullptr), S_OK);
        EXPECT_EQ(position, next);
        EXPECT_EQ((flags & AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY) != 0, c.lost);
        EXPECT_EQ(stream.ReleasePacket(frames), S_OK);
    }
}

}  // namespace
