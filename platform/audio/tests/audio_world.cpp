/*
 * Test helpers drive the simulated machine through scenario text and commands, then reach audio
 * through the platform's COM interfaces: the enumerator finds endpoints by friendly name, Open
 * makes an event-driven shared stream, and Record and Play move frames through it. ASSERT in a
 * helper only returns from the helper, so callers wrap Open in ASSERT_NO_FATAL_FAILURE.
 */
#include "platform/audio/tests/audio_world.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/com/com_memory.h"
#include "platform/com/com_runtime.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/machine/scenario_parser.h"
#include "sim/sim.h"

namespace audiotest {

void UseWorld(const std::string& scenario_lines) {
    sim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(sim::ParseScenario(scenario_lines, "test", &scenario, &error)) << error;
    sim::machine().LoadScenario(scenario);
}

void SetAudioSpeed(double speed) { sim::machine().audio().SetSpeed(speed); }

void RunSimCommand(const std::string& line) {
    std::string output;
    ASSERT_TRUE(sim::RunCommand(line, &output)) << output;
}

ComPtr<IMMDeviceEnumerator> MakeEnumerator() {
    ComPtr<IMMDeviceEnumerator> enumerator;
    EXPECT_EQ(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IMMDeviceEnumerator::kIID,
                               enumerator.PutVoid()),
              S_OK);
    return enumerator;
}

ComPtr<IMMDevice> FindEndpoint(EDataFlow flow, const std::u16string& text) {
    ComPtr<IMMDeviceCollection> collection;
    // The full state mask also finds endpoints of unplugged or absent devices.
    if (FAILED(MakeEnumerator()->EnumAudioEndpoints(flow, DEVICE_STATEMASK_ALL, collection.Put()))) return nullptr;
    UINT count = 0;
    collection->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
        ComPtr<IMMDevice> endpoint;
        collection->Item(i, endpoint.Put());
        if (FriendlyNameOf(*endpoint.Get()).find(text) != std::u16string::npos) return endpoint;
    }
    return nullptr;
}

std::u16string IdOf(IMMDevice& endpoint) {
    LPWSTR id = nullptr;
    EXPECT_EQ(endpoint.GetId(&id), S_OK);
    // A null ID yields an empty string.
    std::u16string text = id ? id : u"";
    CoTaskMemFree(id);
    return text;
}

std::u16string FriendlyNameOf(IMMDevice& endpoint) {
    ComPtr<IPropertyStore> store;
    if (FAILED(endpoint.OpenPropertyStore(STGM_READ, store.Put()))) return {};
    PROPVARIANT value;
    PropVariantInit(&value);
    store->GetValue(PKEY_Device_FriendlyName, &value);
    // A failed read or a non-string value yields an empty name.
    std::u16string text = value.vt == VT_LPWSTR ? value.pwszVal : u"";
    PropVariantClear(&value);
    return text;
}

OpenStream::~OpenStream() {
    // Stopped before the last reference goes; the event is closed only after the client that
    // signals it is released.
    if (client) client->Stop();
    client.Reset();
    if (event) CloseHandle(event);
}

void Open(IMMDevice& endpoint, REFERENCE_TIME buffer, OpenStream* stream) {
    ASSERT_EQ(endpoint.Activate(IAudioClient::kIID, CLSCTX_ALL, nullptr, stream->client.PutVoid()), S_OK);
    WAVEFORMATEX* mix = nullptr;
    ASSERT_EQ(stream->client->GetMixFormat(&mix), S_OK);
    stream->channels = mix->nChannels;
    // buffer is in 100-ns units: 200'000 asks for 20 ms, which comes back as 960 frames at 48000
    // Hz.
    const HRESULT hr = stream->client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                                  buffer, 0, mix, nullptr);
    CoTaskMemFree(mix);
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(stream->client->GetBufferSize(&stream->buffer_frames), S_OK);
    stream->event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(stream->client->SetEventHandle(stream->event), S_OK);
}

std::vector<float> Record(OpenStream& stream, size_t frames, int timeout_ms, DWORD* flags_seen) {
    ComPtr<IAudioCaptureClient> capture;
    EXPECT_EQ(stream.client->GetService(IAudioCaptureClient::kIID, capture.PutVoid()), S_OK);
    std::vector<float> recorded;
    if (!capture) return recorded;
    // The outer loop waits for a packet event; the inner loop drains every ready packet and stops
    // on AUDCLNT_S_BUFFER_EMPTY or an error, since both differ from S_OK.
    while (recorded.size() < frames) {
        // A timeout ends the recording early, so a stalled microphone returns 0 frames.
        if (WaitForSingleObject(stream.event, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) break;
        while (recorded.size() < frames) {
            BYTE* data = nullptr;
            UINT32 count = 0;
            DWORD flags = 0;
            const HRESULT hr = capture->GetBuffer(&data, &count, &flags, nullptr, nullptr);
            if (hr != S_OK) break;
            if (flags_seen) *flags_seen |= flags;
            const auto* samples = reinterpret_cast<const float*>(data);
            for (UINT32 f = 0; f < count; ++f)
                recorded.push_back((flags & AUDCLNT_BUFFERFLAGS_SILENT) ? 0.0f : samples[size_t(f) * stream.channels]);
            EXPECT_EQ(capture->ReleaseBuffer(count), S_OK);
        }
    }
    // The last packet can overshoot: asking 1000 frames in 480-frame packets reads 1440, trimmed
    // here to 1000.
    recorded.resize(std::min(recorded.size(), frames));
    return recorded;
}

void Play(OpenStream& stream, const std::vector<float>& mono) {
    ComPtr<IAudioRenderClient> render;
    ASSERT_EQ(stream.client->GetService(IAudioRenderClient::kIID, render.PutVoid()), S_OK);
    size_t next = 0;
    auto fill = [&] {
        UINT32 padding = 0;
        ASSERT_EQ(stream.client->GetCurrentPadding(&padding), S_OK);
        // Room is buffer size minus frames still queued, capped by what remains: 4800 frames of
        // buffer with 1200 queued leaves 3600.
        const UINT32 frames = static_cast<UINT32>(std::min<size_t>(stream.buffer_frames - padding, mono.size() - next));
        if (frames == 0) return;
        BYTE* data = nullptr;
        ASSERT_EQ(render->GetBuffer(frames, &data), S_OK);
        auto* samples = reinterpret_cast<float*>(data);
        for (UINT32 f = 0; f < frames; ++f)
            for (WORD c = 0; c < stream.channels; ++c) samples[size_t(f) * stream.channels + c] = mono[next + f];
        ASSERT_EQ(render->ReleaseBuffer(frames, 0), S_OK);
        next += frames;
    };
    // Filled once before Start so playback does not begin on an empty buffer.
    fill();
    ASSERT_EQ(stream.client->Start(), S_OK);
    // Starting at 1 enters the loop, which runs until every sample is queued and the queue has
    // drained to zero.
    UINT32 padding = 1;
    while (next < mono.size() || padding > 0) {
        ASSERT_EQ(WaitForSingleObject(stream.event, 5000), WAIT_OBJECT_0);
        fill();
        ASSERT_EQ(stream.client->GetCurrentPadding(&padding), S_OK);
    }
}

double Rms(const std::vector<float>& samples, size_t from, size_t count) {
    // SIZE_MAX means up to the end, tested apart so from + count cannot overflow; from 12000,
    // count 12000 gives end 24000.
    const size_t end = std::min(samples.size(), count == SIZE_MAX ? samples.size() : from + count);
    double sum = 0;
    for (size_t i = from; i < end; ++i) sum += double(samples[i]) * samples[i];
    // An empty range gives 0 instead of dividing by zero.
    return end > from ? std::sqrt(sum / double(end - from)) : 0.0;
}

}  // namespace audiotest
