// The simulated machine's sound: the clock, the speakerphone's acoustic
// loop, and how the audio thread treats streams that are behind, devices
// that go and devices that refuse.
#include <gmock/gmock.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/setupapi/setupapi.h"
#include "sim/audio/acoustic_loop.h"
#include "sim/audio/audio_clock.h"
#include "sim/machine/machine.h"
#include "sim/sim.h"
#include "sim/tests/world_fixture.h"
#include "testing/watchdog.h"

namespace {

using platform::machine::AudioFlow;
using std::chrono::milliseconds;

// Each case builds a new clock rebased so that tick 0 falls at start, and expects tick × period ÷
// speed after it: at speed 20, tick 100 is 100 × 10 ms ÷ 20 = 50 ms; at speed 0.5, tick 3 is 30 ms
// ÷ 0.5 = 60 ms.
TEST(AudioClockTest, TicksFollowTheSpeedFromTheLastRebase) {
    // A fixed instant on the real clock, so due times are compared as offsets from it without
    // reading the time.
    const auto start = sim::AudioClock::RealClock::time_point{} + std::chrono::seconds(100);
    const std::chrono::nanoseconds period = milliseconds(10);
    struct Case {
        double speed;
        unsigned long long tick;
        std::chrono::nanoseconds after;
    };
    const Case cases[] = {
        {1, 0, {}}, {1, 1, milliseconds(10)}, {1, 100, milliseconds(1000)},
        {20, 100, milliseconds(50)}, {0.5, 3, milliseconds(60)},
        {1e9, 1000, std::chrono::microseconds(10'000)},  // clamped to 1000 times real time
    };
    for (const Case& c : cases) {
        sim::AudioClock clock(c.speed);
        clock.Rebase(0, start);
        EXPECT_EQ(clock.Due(c.tick, period) - start, c.after) << c.speed << " " << c.tick;
    }
    sim::AudioClock clock(1);
    // After the rebase, tick 50 falls at start; tick 60 lies 10 ticks later, 10 × 10 ms = 100 ms
    // on at speed 1.
    clock.Rebase(50, start);
    EXPECT_EQ(clock.Due(40, period), start);  // ticks before the base are due at once
    EXPECT_EQ(clock.Due(60, period) - start, milliseconds(100));
}

TEST(AcousticLoopTest, TheMicrophoneHearsTheLoudspeakerLaterAndQuieter) {
    // Four frames of delay, half gain and no noise make every microphone sample exactly
    // predictable.
    sim::AcousticLoop loop({.delay_frames = 4, .gain = 0.5f, .noise_amplitude = 0.0f});
    const std::vector<float> played = {1, 1, 0.5f, 0.5f, -1, -1, 0, 0};  // stereo: 1, 0.5, -1, 0
    loop.Play(100, played.data(), 4, 2);
    std::vector<float> heard(8 * 2);
    // Reading from the same position 100 gives four silent frames for the delay, then the played
    // frames at half level: 1 becomes 0.5, 0.5 becomes 0.25, -1 becomes -0.5.
    loop.Fill(100, heard.data(), 8, 2);
    EXPECT_THAT(heard, ::testing::ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0.25f, 0.25f, -0.5f, -0.5f, 0, 0));
    loop.SetConnected(false);  // a broken loudspeaker: nothing of it arrives
    loop.Fill(100, heard.data(), 8, 2);
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](float v) { return v == 0.0f; }));
}

// A default loop adds room noise, which must be present yet stay at or below 0.002 over both
// channels of every frame.
TEST(AcousticLoopTest, RoomNoiseStaysFaint) {
    sim::AcousticLoop loop;
    std::vector<float> heard(4800 * 2);
    loop.Fill(0, heard.data(), 4800, 2);
    float loudest = 0;
    for (float v : heard) loudest = std::max(loudest, std::fabs(v));
    EXPECT_GT(loudest, 0.0f);
    EXPECT_LE(loudest, 0.002f);
}

// A stream's platform side that records what it is told and can refuse packets.
class FakeClient final : public platform::machine::AudioStreamClient {
public:
    // Records the position of each accepted packet and can turn down only the packet that directly
    // follows the first one.
    bool CapturePacket(ULONGLONG position, const float*, UINT32 frames, bool) override {
        std::lock_guard lock(m_mutex);
        // A packet counts as the second only while exactly one is recorded and it starts 480
        // frames after the first, so a re-offer of that packet is judged the same way.
        const bool second = positions.size() == 1 && position == positions[0] + 480;
        if (second && refusals != 0) {
            // A negative count is never decremented, so -1 refuses the second packet every time it
            // is offered.
            if (refusals > 0) --refusals;
            return false;
        }
        positions.push_back(position);
        m_changed.notify_all();
        // The position is recorded even for an empty packet, but only a packet with frames reports
        // itself accepted.
        return frames > 0;
    }
    UINT32 RenderPacket(float*, UINT32) override { return 0; }
    bool ReadyForPacket(UINT32) override { return true; }
    void DeviceLost() override {
        std::lock_guard lock(m_mutex);
        ++lost;
        m_changed.notify_all();
    }
    // Waits at most 10 seconds, rechecking done under the mutex after each change; false means the
    // timeout passed first, which the tests assert against.
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), done);
    }

    // Guards positions, refusals and lost, which the audio thread writes and the test reads.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ULONGLONG> positions;
    int refusals = 0;  // how often the second packet is turned down (-1: always)
    int lost = 0;
};

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override { simtest::UseWorld("device mx7700-speakerphone\ndevice mx7700-camera\n"); }
    // The audio engine belongs to the shared machine, so a speed set by one test would otherwise
    // carry into the next.
    void TearDown() override { sim::machine().audio().SetSpeed(1); }

    // Devinst of the first interface in the category, or 0 when there is none; 0 is itself refused
    // by OpenStream.
    DWORD NodeOf(const GUID& category) {
        auto found = simtest::WalkInterfaces(category);
        return found.empty() ? 0 : found.front().devinst;
    }
    // Opens with whatever client the fixture holds at the time of the call, so a replaced client
    // must be set before this.
    DWORD Open(DWORD devinst, AudioFlow flow, std::unique_ptr<platform::machine::AudioStream>* stream) {
        return sim::machine().audio().OpenStream(devinst, flow, client, stream);
    }

    std::shared_ptr<FakeClient> client = std::make_shared<FakeClient>();
    Watchdog watchdog{std::chrono::seconds(20), "audio engine test"};
};

// The camera's video node is not an audio node, and device 0 is no node; both are refused the same
// way as an absent device.
TEST_F(AudioEngineTest, OnlyPresentAudioNodesOpenAndRefusingDevicesDoNotStart) {
    std::unique_ptr<platform::machine::AudioStream> stream;
    EXPECT_EQ(Open(NodeOf(KSCATEGORY_VIDEO), AudioFlow::kCapture, &stream), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(0, AudioFlow::kCapture, &stream), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(Open(NodeOf(KSCATEGORY_AUDIO), AudioFlow::kCapture, &stream), ERROR_SUCCESS);
    std::string output;
    ASSERT_TRUE(sim::RunCommand("audio-start speakerphone fails", &output));
    EXPECT_EQ(stream->Start(), ERROR_GEN_FAILURE);
    // A speakerphone loaded with speaker=no keeps its capture node but offers no render flow.
    simtest::UseWorld("device mx7700-speakerphone speaker=no\n");
    EXPECT_EQ(Open(NodeOf(KSCATEGORY_AUDIO), AudioFlow::kRender, &stream), ERROR_FILE_NOT_FOUND);
}

// A client without room yet may still make some: the packet is offered
// again, at any speed, and dropped only when the client keeps refusing it.
TEST_F(AudioEngineTest, ARefusedPacketIsOfferedAgainUntilTheClientGivesUp) {
    struct Case {
        double speed;
        int refusals;
        bool gap;
    };
    // One refusal then acceptance leaves no gap at either speed; a client that always refuses
    // makes the engine drop the packet and move on.
    for (const Case c : {Case{1, 1, false}, Case{20, 1, false}, Case{1, -1, true}, Case{20, -1, true}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", refusals " << c.refusals);
        sim::machine().audio().SetSpeed(c.speed);
        client = std::make_shared<FakeClient>();
        client->refusals = c.refusals;
        std::unique_ptr<platform::machine::AudioStream> stream;
        ASSERT_EQ(Open(NodeOf(KSCATEGORY_AUDIO), AudioFlow::kCapture, &stream), ERROR_SUCCESS);
        ASSERT_EQ(stream->Start(), ERROR_SUCCESS);
        // Three recorded packets mean the second packet has either been taken or given up and a
        // later one has arrived.
        ASSERT_TRUE(client->WaitFor([&] { return client->positions.size() >= 3; }));
        stream.reset();
        std::lock_guard lock(client->m_mutex);
        // With one refusal the re-offered packet is recorded at first + 480; when it is dropped
        // the next recorded position lies further on.
        const bool gap = client->positions[1] - client->positions[0] != 480;
        EXPECT_EQ(gap, c.gap);
    }
}

TEST_F(AudioEngineTest, AStreamHearsOfItsDevicesLossOnceAndCannotStartAgain) {
    std::unique_ptr<platform::machine::AudioStream> stream;
    ASSERT_EQ(Open(NodeOf(KSCATEGORY_AUDIO), AudioFlow::kCapture, &stream), ERROR_SUCCESS);
    ASSERT_EQ(stream->Start(), ERROR_SUCCESS);
    std::string output;
    ASSERT_TRUE(sim::RunCommand("unplug speakerphone", &output)) << output;
    // The unplug is reported to the stream's client on the audio side; the wait ends once it has
    // been heard.
    ASSERT_TRUE(client->WaitFor([&] { return client->lost > 0; }));
    // A stream whose device was lost stays dead and cannot be restarted.
    EXPECT_EQ(stream->Start(), ERROR_DEVICE_NOT_CONNECTED);
    ASSERT_TRUE(sim::RunCommand("plug speakerphone", &output)) << output;
    std::unique_ptr<platform::machine::AudioStream> another;
    // The new stream shares the same client, so lost staying at 1 shows the replug and the fresh
    // open reported no loss again.
    EXPECT_EQ(Open(NodeOf(KSCATEGORY_AUDIO), AudioFlow::kCapture, &another), ERROR_SUCCESS);
    std::lock_guard lock(client->m_mutex);
    EXPECT_EQ(client->lost, 1);
}

}  // namespace
