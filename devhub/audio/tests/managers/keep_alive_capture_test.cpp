// The endpoint manager's keep-alive capture, started and stopped through the
// endpoint microphone control: a stream runs on the control's capture
// endpoint until it is stopped, and can run again after.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "devhub/audio/tests/support/audio_world.h"
#include "devhub/audio/vista_audio_manager.h"
#include "devhub/audio/vista_microphone_control.h"
#include "devhub/audio/wave_device_enumeration.h"
#include "sim/audio/audio_source.h"
#include "sim/machine/machine.h"
#include "testing/watchdog.h"

namespace audio_test {
namespace {

constexpr LONG kSpeakerphonePid = 0x0B22;

// Silence that counts the periods the machine asked it for.
class CountingSource final : public sim::AudioSource {
public:
    void Fill(ULONGLONG, float* samples, UINT32 frames, WORD channels) override {
        std::fill(samples, samples + static_cast<size_t>(frames) * channels, 0.0f);
        ++m_periods;
    }
    long Periods() const { return m_periods; }

private:
    std::atomic<long> m_periods{0};
};

TEST(KeepAliveCapture, RunsOnTheControlsEndpointUntilStopped) {
    Watchdog watchdog{std::chrono::seconds(60)};
    AudioWorld world("device mx7700-speakerphone\ndevice onboard-audio\n");
    auto source = std::make_shared<CountingSource>();
    sim::machine().audio().SetCaptureSource(sim::machine().State("speakerphone"), source);
    const std::shared_ptr<CVistaAudioManager> manager = GetVistaAudioManager(false);
    ASSERT_NE(manager, nullptr);
    AudioDeviceInfo info{};
    for (LONG index = 0; index < GetWaveDeviceCount(WaveFlow::kInput) && info.lProductId != kSpeakerphonePid; ++index)
        ASSERT_EQ(GetWaveDeviceByIndex(WaveFlow::kInput, index, &info), S_OK);
    ASSERT_EQ(info.lProductId, kSpeakerphonePid);

    CVistaMicrophoneControl control;
    control.StartCapture();  // no endpoint yet: nothing to keep alive
    EXPECT_FALSE(manager->IsCapturing());
    ASSERT_EQ(control.Connect(&info), S_OK);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        control.StartCapture();
        EXPECT_TRUE(manager->IsCapturing());
        const long before = source->Periods();
        EXPECT_TRUE(PumpUntil([&] { return source->Periods() >= before + 3; }));
        control.StopCapture();
        EXPECT_FALSE(manager->IsCapturing());
    }
    control.Disconnect();
}

}  // namespace
}  // namespace audio_test
