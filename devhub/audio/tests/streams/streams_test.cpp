// The wave recorder and the wave player on the simulated speakerphone: the
// recorder's numbered blocks and levels, the player's refusal of malformed
// blocks, and the recorder feeding the player while renderers and sinks come
// and go on another thread (source lock before renderer lock; reversed, the
// churn below deadlocks and the watchdog ends the run).
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "devhub/audio/microphone_device.h"
#include "devhub/audio/speaker_device.h"
#include "devhub/audio/wave_device_enumeration.h"
#include "platform/com/com_runtime.h"
#include "sim/machine/machine.h"
#include "sim/machine/scenario_parser.h"
#include "testing/watchdog.h"

namespace {

constexpr auto kDeadline = std::chrono::seconds(20);

// Counts what it is told and lets a test wait for enough of it.
class Counter {
public:
    void Add(LONG lValue) {
        std::lock_guard lock(m_mutex);
        m_values.push_back(lValue);
        m_changed.notify_all();
    }
    bool WaitFor(size_t n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kDeadline, [&] { return m_values.size() >= n; });
    }
    std::vector<LONG> Values() {
        std::lock_guard lock(m_mutex);
        return m_values;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<LONG> m_values;
};

// The levels a recorder or player reports.
class LevelSink : public IAudioMediaStreamEvent {
public:
    LONG OnMediaStreamEvent(LONG lCode, const AudioSample*, LONG lValue1, LONG, LONG) override {
        if (lCode == AUDIO_EVENT_MICROPHONE_LEVEL || lCode == AUDIO_EVENT_SPEAKER_LEVEL) levels.Add(lValue1);
        return 0;
    }
    Counter levels;
};

// A renderer that keeps each block's sequence number and whether it was
// silent.
class BlockLog final : public IAudioMediaStreamRenderer {
public:
    ULONG AddRef() override { return static_cast<ULONG>(++m_lRefs); }
    ULONG Release() override { return static_cast<ULONG>(--m_lRefs); }  // on the test's stack
    LONG SetEventSink(IAudioMediaStreamEvent*, LONG) override { return 0; }
    LONG GetEventSink(IAudioMediaStreamEvent**) override { return 0; }
    LONG Reserved(LONG) override { return 0; }
    LONG RenderSample(const AudioSample* pSample) override {
        const SampleFormatFields fields = FieldsOf(SampleFormatOf(pSample));
        std::vector<std::int16_t> samples(fields.wSamples);
        std::memcpy(samples.data(), SampleDataOf(pSample), samples.size() * 2);
        bool bSilent = true;
        for (std::int16_t s : samples) bSilent = bSilent && s == 0;
        if (fields.wSamples != 320 || fields.dwSampleRate != 16000 || fields.wBitsPerSample != 16) malformed = true;
        (bSilent ? silent : sequences).Add(static_cast<LONG>(fields.dwSequence));
        return 0;
    }
    LONG AttachSource(IAudioMediaStreamSource*) override { return 0; }
    LONG DetachSource(IAudioMediaStreamSource*) override { return 0; }
    LONG GetDeviceInfo(AudioDeviceInfo*) override { return 0; }
    LONG GetCapabilities(LONG*) override { return 0; }
    LONG GetRange(LONG, LONG*, LONG*, LONG*, LONG*) override { return 0; }
    LONG GetValue(LONG, LONG*) override { return 0; }
    LONG SetValue(LONG, LONG) override { return 0; }

    Counter sequences;  // of blocks with sound
    Counter silent;
    std::atomic<bool> malformed{false};
    std::atomic<LONG> m_lRefs{0};
};

AudioDeviceInfo SpeakerphoneDevice(WaveFlow flow) {
    AudioDeviceInfo info{};
    for (LONG i = 0; i < GetWaveDeviceCount(flow); ++i) {
        if (SUCCEEDED(GetWaveDeviceByIndex(flow, i, &info)) &&
            std::u16string(info.szName).find(u"Auditron") != std::u16string::npos)
            return info;
    }
    ADD_FAILURE() << "no speakerphone";
    return info;
}

AudioSample SampleOf(AudioSampleFormat* pFormat, const std::vector<std::int16_t>& data, DWORD dwSequence) {
    pFormat->wSize = sizeof(AudioSampleFormat);
    pFormat->wBitsPerSample = 16;
    pFormat->wSamples = static_cast<WORD>(data.size());
    pFormat->dwSequence = dwSequence;
    pFormat->dwSampleRate = 16000;
    AudioSample sample{};
    sample.bVersion = 1;
    sample.pFormat = pFormat;
    sample.pData = data.data();
    return sample;
}

class StreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        sim::Scenario scenario;
        std::string error;
        ASSERT_TRUE(sim::ParseScenario("device onboard-audio\ndevice mx7700-speakerphone\n", "test", &scenario, &error))
            << error;
        sim::machine().LoadScenario(scenario);
        sim::machine().audio().SetSpeed(4.0);
        recorder = CMicrophoneDevice::Create();
        player = CSpeakerDevice::Create();
        ASSERT_NE(recorder, nullptr);
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override {
        if (recorder) recorder->Release();
        if (player) player->Release();
        sim::machine().audio().SetSpeed(1.0);
        CoUninitialize();
    }

    Watchdog watchdog{std::chrono::seconds(60)};
    // What the recorder and the player report to: alive until both are gone.
    BlockLog blocks;
    LevelSink sink;
    LevelSink played;
    CMicrophoneDevice* recorder = nullptr;
    CSpeakerDevice* player = nullptr;
};

TEST_F(StreamsTest, TheRecorderNumbersItsBlocksAndReportsEveryTenthLevel) {
    ASSERT_EQ(recorder->AddRenderer(&blocks), S_OK);
    ASSERT_EQ(recorder->SetEventSink(&sink, 7), S_OK);
    const AudioDeviceInfo microphone = SpeakerphoneDevice(WaveFlow::kInput);
    ASSERT_EQ(recorder->Connect(&microphone, 2, TRUE), S_OK);
    ASSERT_TRUE(blocks.sequences.WaitFor(30));
    ASSERT_TRUE(sink.levels.WaitFor(30));
    const std::vector<LONG> sequences = blocks.sequences.Values();
    for (size_t i = 0; i < sequences.size(); ++i) ASSERT_EQ(sequences[i], static_cast<LONG>(i + 1));
    EXPECT_FALSE(blocks.malformed);
    // The level of the first block stands for ten blocks.
    const std::vector<LONG> levels = sink.levels.Values();
    for (size_t i = 1; i < 10; ++i) EXPECT_EQ(levels[i], levels[0]) << i;
    EXPECT_GT(levels[0] + levels[10] + levels[20], 0);  // room noise is not silence
    AudioDeviceInfo opened{};
    ASSERT_EQ(recorder->GetDeviceInfo(&opened), S_OK);
    EXPECT_EQ(opened.lWaveIndex, microphone.lWaveIndex);
    ASSERT_EQ(recorder->RemoveRenderer(&blocks), S_OK);
    EXPECT_EQ(recorder->RemoveRenderer(&blocks), S_OK);  // not attached: still 0
    EXPECT_EQ(blocks.m_lRefs, 0);
}

// With its mute written, the recorder hands out silence and a level of 0.
TEST_F(StreamsTest, AMutedRecorderDeliversSilence) {
    const AudioDeviceInfo microphone = SpeakerphoneDevice(WaveFlow::kInput);
    ASSERT_EQ(recorder->Connect(&microphone, 2, TRUE), S_OK);
    LONG supported = 0;
    ASSERT_EQ(recorder->IsSupported(AUDIO_CONTROL_MUTE, &supported), S_OK);
    ASSERT_EQ(supported, 1);
    ASSERT_EQ(recorder->SetValue(AUDIO_CONTROL_MUTE, 1), S_OK);
    ASSERT_EQ(recorder->AddRenderer(&blocks), S_OK);
    ASSERT_EQ(recorder->SetEventSink(&sink, 0), S_OK);
    ASSERT_TRUE(blocks.silent.WaitFor(12));
    ASSERT_TRUE(sink.levels.WaitFor(12));
    EXPECT_TRUE(blocks.sequences.Values().empty());
    EXPECT_EQ(sink.levels.Values()[11], 0);
    LONG mute = 0;
    ASSERT_EQ(recorder->GetValue(AUDIO_CONTROL_MUTE, &mute), S_OK);
    EXPECT_EQ(mute, 1);
    recorder->RemoveRenderer(&blocks);
}

TEST_F(StreamsTest, ThePlayerRefusesMalformedBlocksAndRestartsItsSequence) {
    const AudioDeviceInfo speaker = SpeakerphoneDevice(WaveFlow::kOutput);
    AudioSampleFormat format{};
    const std::vector<std::int16_t> block(320, 100);
    AudioSample sample = SampleOf(&format, block, 5);
    EXPECT_EQ(player->RenderSample(&sample), 1);  // idle: dropped
    ASSERT_EQ(player->Connect(&speaker, TRUE), S_OK);
    EXPECT_EQ(player->RenderSample(nullptr), E_INVALIDARG);
    AudioSample no_data = sample;
    no_data.pData = nullptr;
    EXPECT_EQ(player->RenderSample(&no_data), E_INVALIDARG);
    const std::vector<std::int16_t> too_long(641, 100);  // more than a buffer holds
    AudioSampleFormat long_format{};
    AudioSample long_sample = SampleOf(&long_format, too_long, 6);
    EXPECT_EQ(player->RenderSample(&long_sample), E_INVALIDARG);
    AudioSampleFormat other_format{};
    AudioSample other = SampleOf(&other_format, block, 6);
    other_format.dwSampleRate = 8000;
    EXPECT_EQ(player->RenderSample(&other), E_FAIL);
    EXPECT_EQ(player->RenderSample(&sample), S_OK);   // the first: remembered
    format.dwSequence = 5;
    EXPECT_EQ(player->RenderSample(&sample), 1);      // not after the first: dropped
    format.dwSequence = 6;
    EXPECT_EQ(player->RenderSample(&sample), S_OK);
    // A new connection starts a new stream, numbered from 1 again.
    ASSERT_EQ(player->Connect(&speaker, TRUE), S_OK);
    format.dwSequence = 1;
    EXPECT_EQ(player->RenderSample(&sample), S_OK);
    format.dwSequence = 2;
    EXPECT_EQ(player->RenderSample(&sample), S_OK);
}

// The recorder delivers into the player holding its lock, the player takes
// its own inside. Meanwhile another thread attaches and detaches the player
// and swaps both sinks, taking the locks one at a time from outside.
TEST_F(StreamsTest, TheRecorderFeedsThePlayerWhileRenderersAndSinksChange) {
    LevelSink& recorded = sink;
    ASSERT_EQ(player->SetEventSink(&played, 0), S_OK);
    const AudioDeviceInfo speaker = SpeakerphoneDevice(WaveFlow::kOutput);
    const AudioDeviceInfo microphone = SpeakerphoneDevice(WaveFlow::kInput);
    ASSERT_EQ(player->Connect(&speaker, TRUE), S_OK);
    ASSERT_EQ(recorder->AddRenderer(player), S_OK);
    ASSERT_EQ(recorder->SetEventSink(&recorded, 0), S_OK);
    ASSERT_EQ(recorder->Connect(&microphone, 2, TRUE), S_OK);
    ASSERT_TRUE(played.levels.WaitFor(10));  // blocks reach the loudspeaker and finish

    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop) {
            recorder->RemoveRenderer(player);
            player->SetEventSink(&played, 0);
            recorder->AddRenderer(player);
            IAudioMediaStreamEvent* pSink = nullptr;
            recorder->GetEventSink(&pSink);
            recorder->SetEventSink(pSink, 0);
            player->GetEventSink(&pSink);
            std::this_thread::yield();
        }
    });
    const size_t before = played.levels.Values().size();
    const bool bFlowed = played.levels.WaitFor(before + 20) && recorded.levels.WaitFor(60);
    stop = true;
    churn.join();
    EXPECT_TRUE(bFlowed);
    recorder->RemoveRenderer(player);
}

}  // namespace
