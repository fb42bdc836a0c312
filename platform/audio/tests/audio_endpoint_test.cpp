// Audio endpoints on the simulated machine: which endpoints each world has
// and what they are called, how streams move packets, what the clients
// refuse, and what a stream sees when its device goes.
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <numbers>
#include <regex>
#include <thread>

#include "platform/audio/tests/audio_world.h"
#include "platform/com/com_memory.h"
#include "platform/com/com_object.h"
#include "platform/com/com_runtime.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"
#include "sim/audio/audio_source.h"
#include "sim/machine/machine.h"
#include "testing/watchdog.h"

using namespace audiotest;
using ::testing::ElementsAre;

namespace {

// REFERENCE_TIME counts 100-ns units, so 200'000 is 20 ms.
constexpr REFERENCE_TIME k20ms = 200'000;
// The camera comes first but, as the name tests show, adds no audio endpoint, so the
// speakerphone's endpoints precede the on-board ones.
constexpr const char* kDefaultWorld = "device mx7700-camera\ndevice mx7700-speakerphone\ndevice onboard-audio\n";

class AudioEndpointTest : public ::testing::Test {
protected:
    // Each test starts from the same three-device world with the audio clock at ten times real
    // time, so a 5000 ms real-time wait covers fifty seconds of audio; TearDown restores normal
    // speed before COM is uninitialized.
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        UseWorld(kDefaultWorld);
        SetAudioSpeed(10);
    }
    void TearDown() override {
        SetAudioSpeed(1);
        CoUninitialize();
    }

    // Lists the friendly names of the endpoints matching flow and mask in enumeration order,
    // suffixing " (not present)" to any endpoint whose state is not exactly ACTIVE, and checks
    // that an index equal to the count is refused.
    std::vector<std::string> Names(EDataFlow flow, DWORD mask) {
        ComPtr<IMMDeviceCollection> collection;
        EXPECT_EQ(MakeEnumerator()->EnumAudioEndpoints(flow, mask, collection.Put()), S_OK);
        UINT count = 0;
        collection->GetCount(&count);
        std::vector<std::string> names;
        for (UINT i = 0; i < count; ++i) {
            ComPtr<IMMDevice> endpoint;
            EXPECT_EQ(collection->Item(i, endpoint.Put()), S_OK);
            DWORD state = 0;
            endpoint->GetState(&state);
            names.push_back(to_utf8(FriendlyNameOf(*endpoint.Get())) + (state == DEVICE_STATE_ACTIVE ? "" : " (not present)"));
        }
        ComPtr<IMMDevice> beyond;
        EXPECT_EQ(collection->Item(count, beyond.Put()), E_INVALIDARG);
        return names;
    }

    Watchdog watchdog{std::chrono::seconds(30), "audio endpoint test"};
};

TEST_F(AudioEndpointTest, EachAudioDeviceHasItsEndpointsNamedForIt) {
    EXPECT_THAT(Names(eRender, DEVICE_STATE_ACTIVE),
                ElementsAre("Speakers (Auditron MX7700 Speakerphone)", "Speakers (High Definition Audio Device)"));
    EXPECT_THAT(Names(eCapture, DEVICE_STATE_ACTIVE), ElementsAre("Microphone (Auditron MX7700 Speakerphone)",
                                                                  "Microphone (High Definition Audio Device)"));
    // eAll yields both render and both capture endpoints.
    EXPECT_EQ(Names(eAll, DEVICE_STATE_ACTIVE).size(), 4u);

    // The first speakerphone has no loudspeaker and the second is unplugged, so the only
    // speakerphone render endpoint is the unplugged one, listed as not present after the on-board
    // device in scenario order, while its microphone drops out of the active capture list.
    UseWorld("device mx7700-speakerphone speaker=no\ndevice onboard-audio\ndevice mx7700-speakerphone unplugged\n");
    EXPECT_THAT(Names(eRender, DEVICE_STATEMASK_ALL),
                ElementsAre("Speakers (High Definition Audio Device)",
                            "Speakers (Auditron MX7700 Speakerphone) (not present)"));
    EXPECT_THAT(Names(eCapture, DEVICE_STATE_ACTIVE), ElementsAre("Microphone (Auditron MX7700 Speakerphone)",
                                                                  "Microphone (High Definition Audio Device)"));
}

TEST_F(AudioEndpointTest, IdsAreStableFoundIgnoringCaseAndTheDefaultIsOnBoard) {
    // One name fragment finds both endpoints of a device, since each friendly name carries the
    // device's name.
    ComPtr<IMMDevice> speaker = FindEndpoint(eRender, u"Speakerphone");
    ComPtr<IMMDevice> microphone = FindEndpoint(eCapture, u"Speakerphone");
    ASSERT_TRUE(speaker && microphone);
    const std::string render_id = to_utf8(IdOf(*speaker.Get()));
    const std::string capture_id = to_utf8(IdOf(*microphone.Get()));
    // The GUID must be lowercase hex in 8-4-4-4-12 groups, so the upper-cased ID below differs
    // from it only in case.
    const std::string guid = "\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}";
    EXPECT_TRUE(std::regex_match(render_id, std::regex("\\{0\\.0\\.0\\.00000000\\}\\." + guid))) << render_id;
    EXPECT_TRUE(std::regex_match(capture_id, std::regex("\\{0\\.0\\.1\\.00000000\\}\\." + guid))) << capture_id;

    UseWorld(kDefaultWorld);  // a new world of the same devices keeps the IDs
    ComPtr<IMMDevice> again;
    // Finding the endpoint by the upper-cased ID in a freshly loaded world shows the lookup
    // ignores case and the ID survives a reload.
    EXPECT_EQ(MakeEnumerator()->GetDevice(wstr_upper(to_wide(render_id)).c_str(), again.Put()), S_OK);
    ASSERT_TRUE(again);
    EXPECT_EQ(FriendlyNameOf(*again.Get()), u"Speakers (Auditron MX7700 Speakerphone)");
    // An unknown ID fails with E_NOTFOUND and leaves the out pointer null.
    EXPECT_EQ(MakeEnumerator()->GetDevice(u"{0.0.0.00000000}.{none}", again.Put()), E_NOTFOUND);
    EXPECT_FALSE(again);

    // With the USB speakerphone present, the default for both directions is still the on-board
    // device.
    for (EDataFlow flow : {eRender, eCapture}) {
        ComPtr<IMMDevice> fallback;
        ASSERT_EQ(MakeEnumerator()->GetDefaultAudioEndpoint(flow, eMultimedia, fallback.Put()), S_OK);
        EXPECT_THAT(to_utf8(FriendlyNameOf(*fallback.Get())), ::testing::HasSubstr("High Definition Audio Device"));
    }
}

TEST_F(AudioEndpointTest, CapturePacketsComeAtThePeriodInTheMixFormat) {
    // A frame-counter source makes each sample encode its frame number, so a lost or repeated
    // frame shows as a counter that no longer matches the stream position.
    sim::machine().audio().SetCaptureSource(sim::machine().State("speakerphone"), sim::MakeFrameCounter());
    ComPtr<IMMDevice> microphone = FindEndpoint(eCapture, u"Speakerphone");
    OpenStream stream;
    ASSERT_NO_FATAL_FAILURE(Open(*microphone.Get(), k20ms, &stream));
    WAVEFORMATEX* mix = nullptr;
    ASSERT_EQ(stream.client->GetMixFormat(&mix), S_OK);
    const auto& extensible = *reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(mix);
    EXPECT_EQ(mix->wFormatTag, WAVE_FORMAT_EXTENSIBLE);
    EXPECT_EQ(mix->nChannels, 2);
    EXPECT_EQ(mix->nSamplesPerSec, 48000u);
    // Two channels of 32-bit floats make 8-byte frames, and 48000 such frames a second give 384000
    // bytes; cbSize 22 counts the bytes of the extensible part.
    EXPECT_EQ(mix->nBlockAlign, 8);
    EXPECT_EQ(mix->nAvgBytesPerSec, 384000u);
    EXPECT_EQ(mix->wBitsPerSample, 32);
    EXPECT_EQ(mix->cbSize, 22);
    EXPECT_EQ(extensible.SubFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    CoTaskMemFree(mix);
    EXPECT_EQ(stream.buffer_frames, 960u);  // 20 ms: two periods

    ComPtr<IAudioCaptureClient> capture;
    ASSERT_EQ(stream.client->GetService(IAudioCaptureClient::kIID, capture.PutVoid()), S_OK);
    ASSERT_EQ(stream.client->Start(), S_OK);
    UINT64 expected_position = 0;
    ULONGLONG first_counter = 0;
    for (int packet = 0; packet < 20; ++packet) {
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        UINT64 position = 0;
        HRESULT hr;
        // AUDCLNT_S_BUFFER_EMPTY is a success code, so it is handled by waiting on the event
        // rather than as a failure.
        while ((hr = capture->GetBuffer(&data, &frames, &flags, &position, nullptr)) == AUDCLNT_S_BUFFER_EMPTY)
            ASSERT_EQ(WaitForSingleObject(stream.event, 5000), WAIT_OBJECT_0);
        ASSERT_EQ(hr, S_OK);
        // Each packet is one period: 480 frames, 10 ms at 48000 Hz.
        EXPECT_EQ(frames, 480u);
        EXPECT_EQ(flags, 0u);
        EXPECT_EQ(position, expected_position);
        const auto* samples = reinterpret_cast<const float*>(data);
        // The counter may have run before the stream started, so the first packet fixes the
        // offset; with a first value of 7000, the packet at position 480 must start at 7480.
        if (packet == 0) first_counter = sim::FrameCounterValue(samples[0]);
        EXPECT_EQ(sim::FrameCounterValue(samples[0]), first_counter + position);  // nothing lost or repeated
        EXPECT_EQ(sim::FrameCounterValue(samples[1]), first_counter + position);
        EXPECT_EQ(capture->ReleaseBuffer(frames), S_OK);
        expected_position += frames;
    }
}

TEST_F(AudioEndpointTest, OnlyTheSpeakerphonesMicrophoneHearsItsLoudspeaker) {
    struct Case {
        const char16_t* played_on;
        const char16_t* recorded_from;
        bool heard;
    };
    const Case cases[] = {
        {u"Speakerphone", u"Speakerphone", true},
        {u"Speakerphone", u"High Definition", false},
        {u"High Definition", u"Speakerphone", false},
    };
    // One second of a 1000 Hz sine at amplitude 0.2, at 48000 frames a second.
    std::vector<float> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.2f * float(std::sin(2 * std::numbers::pi * 1000 * i / 48000.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(to_utf8(c.played_on) + " -> " + to_utf8(c.recorded_from));
        OpenStream microphone, speaker;
        ASSERT_NO_FATAL_FAILURE(Open(*FindEndpoint(eCapture, c.recorded_from).Get(), k20ms, &microphone));
        // The speaker gets a 100 ms buffer (1'000'000 units) so Play can queue ahead; the
        // microphone starts before the player thread so the recording covers the tone's start.
        ASSERT_NO_FATAL_FAILURE(Open(*FindEndpoint(eRender, c.played_on).Get(), 1'000'000, &speaker));
        ASSERT_EQ(microphone.client->Start(), S_OK);
        std::thread player([&] { Play(speaker, tone); });
        const std::vector<float> heard = Record(microphone, 36000);
        player.join();
        ASSERT_EQ(heard.size(), 36000u);
        // The middle of the recording lies well inside the tone.
        const double level = Rms(heard, 12000, 12000);
        // The window is frames 12000 to 24000, 0.25 s to 0.5 s in; a sine of amplitude 0.2 has RMS
        // 0.2/√2 ≈ 0.141, and the speakerphone's own microphone hears it at half, ≈ 0.071 within
        // 0.02, while the other pairs must stay below 0.005.
        if (c.heard) EXPECT_NEAR(level, 0.2 / std::sqrt(2.0) * 0.5, 0.02);
        else EXPECT_LT(level, 0.005);
    }
}

TEST_F(AudioEndpointTest, ClientsRefuseWhatTheyCannotDo) {
    ComPtr<IMMDevice> microphone = FindEndpoint(eCapture, u"Speakerphone");
    ComPtr<IAudioClient> client;
    ASSERT_EQ(microphone->Activate(IAudioClient::kIID, CLSCTX_ALL, nullptr, client.PutVoid()), S_OK);
    WAVEFORMATEX* mix = nullptr;
    ASSERT_EQ(client->GetMixFormat(&mix), S_OK);
    // Mono 16-bit PCM at 16000 Hz, 2-byte frames and 32000 bytes a second; shared mode refuses it,
    // and IsFormatSupported answers S_FALSE with a closest format at 48000 Hz.
    WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 1, 16000, 32000, 2, 16, 0};
    UINT32 frames = 0;
    // Before Initialize, size queries and Start are refused.
    EXPECT_EQ(client->GetBufferSize(&frames), AUDCLNT_E_NOT_INITIALIZED);
    EXPECT_EQ(client->Start(), AUDCLNT_E_NOT_INITIALIZED);
    // The endpoint allows no exclusive mode, even in its own mix format.
    EXPECT_EQ(client->Initialize(AUDCLNT_SHAREMODE_EXCLUSIVE, 0, k20ms, 0, mix, nullptr),
              AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED);
    EXPECT_EQ(client->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, k20ms, 0, &pcm, nullptr), AUDCLNT_E_UNSUPPORTED_FORMAT);
    WAVEFORMATEX* closest = nullptr;
    EXPECT_EQ(client->IsFormatSupported(AUDCLNT_SHAREMODE_SHARED, &pcm, &closest), S_FALSE);
    ASSERT_NE(closest, nullptr);
    EXPECT_EQ(closest->nSamplesPerSec, 48000u);
    CoTaskMemFree(closest);
    ASSERT_EQ(client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, k20ms, 0, mix, nullptr),
              S_OK);
    EXPECT_EQ(client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, k20ms, 0, mix, nullptr),
              AUDCLNT_E_ALREADY_INITIALIZED);
    CoTaskMemFree(mix);
    // An event-callback stream cannot start until a non-null handle is set.
    EXPECT_EQ(client->Start(), AUDCLNT_E_EVENTHANDLE_NOT_SET);
    EXPECT_EQ(client->SetEventHandle(nullptr), E_INVALIDARG);
    ComPtr<IAudioRenderClient> render;
    EXPECT_EQ(client->GetService(IAudioRenderClient::kIID, render.PutVoid()), AUDCLNT_E_WRONG_ENDPOINT_TYPE);
    ComPtr<IAudioCaptureClient> capture;
    ASSERT_EQ(client->GetService(IAudioCaptureClient::kIID, capture.PutVoid()), S_OK);
    // data and flags are preset to nonzero values so the checks below show GetBuffer writes null
    // data and zero frames when nothing is ready.
    BYTE* data = reinterpret_cast<BYTE*>(1);
    DWORD flags = 7;
    EXPECT_EQ(capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr), AUDCLNT_S_BUFFER_EMPTY);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(frames, 0u);
    // With no buffer held, even a release of zero frames is out of order.
    EXPECT_EQ(capture->ReleaseBuffer(0), AUDCLNT_E_OUT_OF_ORDER);

    const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_EQ(client->SetEventHandle(event), S_OK);
    ASSERT_EQ(client->Start(), S_OK);
    // A running stream refuses a second Start and a Reset.
    EXPECT_EQ(client->Start(), AUDCLNT_E_NOT_STOPPED);
    EXPECT_EQ(client->Reset(), AUDCLNT_E_NOT_STOPPED);
    ASSERT_EQ(WaitForSingleObject(event, 5000), WAIT_OBJECT_0);
    ASSERT_EQ(capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr), S_OK);
    // A buffer is already held, so a second GetBuffer is refused, and the release must name the
    // whole packet: one frame less is rejected.
    EXPECT_EQ(capture->GetBuffer(&data, &frames, &flags, nullptr, nullptr), AUDCLNT_E_OUT_OF_ORDER);
    EXPECT_EQ(capture->ReleaseBuffer(frames - 1), AUDCLNT_E_INVALID_SIZE);
    EXPECT_EQ(capture->ReleaseBuffer(frames), S_OK);
    EXPECT_EQ(client->Stop(), S_OK);
    // Stopping a stopped stream returns S_FALSE rather than an error.
    EXPECT_EQ(client->Stop(), S_FALSE);
    client.Reset();
    capture.Reset();
    CloseHandle(event);
}

TEST_F(AudioEndpointTest, MicrophoneSwitchesShowInTheStream) {
    struct Case {
        const char* command;
        size_t frames_expected;
        DWORD flags_expected;
    };
    // Each command switches the speakerphone's microphone before a fresh stream opens on it; 4800
    // frames is 100 ms. A muted microphone still delivers packets flagged silent, a stalled one
    // delivers nothing within the 500 ms real-time wait, and ok restores normal packets.
    const Case cases[] = {
        {"mic speakerphone muted", 4800, AUDCLNT_BUFFERFLAGS_SILENT},
        {"mic speakerphone stalled", 0, 0},
        {"mic speakerphone ok", 4800, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        RunSimCommand(c.command);
        OpenStream microphone;
        ASSERT_NO_FATAL_FAILURE(Open(*FindEndpoint(eCapture, u"Speakerphone").Get(), k20ms, &microphone));
        ASSERT_EQ(microphone.client->Start(), S_OK);
        DWORD flags = 0;
        const std::vector<float> heard = Record(microphone, 4800, 500, &flags);
        EXPECT_EQ(heard.size(), c.frames_expected);
        EXPECT_EQ(flags, c.flags_expected);
    }
    // Initialize still succeeds; only Start reports the device failure, as
    // AUDCLNT_E_DEVICE_IN_USE.
    RunSimCommand("audio-start speakerphone fails");
    OpenStream microphone;
    ASSERT_NO_FATAL_FAILURE(Open(*FindEndpoint(eCapture, u"Speakerphone").Get(), k20ms, &microphone));
    EXPECT_EQ(microphone.client->Start(), AUDCLNT_E_DEVICE_IN_USE);
}

// Records what reaches it, on whichever thread tells it.
// True once done() holds, false after a generous deadline.
bool Eventually(const std::function<bool()>& done) {
    // Polls every millisecond for up to ten seconds of real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Keeps only the disconnect reason, -1 until one arrives; it is atomic because the reason is
// written on the machine's thread while the test reads it.
class SessionWatcher final : public ComObject<IAudioSessionEvents> {
public:
    HRESULT OnDisplayNameChanged(LPCWSTR, const GUID*) override { return S_OK; }
    HRESULT OnIconPathChanged(LPCWSTR, const GUID*) override { return S_OK; }
    HRESULT OnSimpleVolumeChanged(float, BOOL, const GUID*) override { return S_OK; }
    HRESULT OnChannelVolumeChanged(DWORD, float[], DWORD, const GUID*) override { return S_OK; }
    HRESULT OnGroupingParamChanged(const GUID*, const GUID*) override { return S_OK; }
    HRESULT OnStateChanged(AudioSessionState) override { return S_OK; }
    HRESULT OnSessionDisconnected(AudioSessionDisconnectReason reason) override {
        disconnected = static_cast<int>(reason);
        return S_OK;
    }
    std::atomic<int> disconnected{-1};
};

// Records state changes, additions and removals as text under a mutex, since the enumerator calls
// it on whatever thread reported the change.
class EndpointWatcher final : public ComObject<IMMNotificationClient> {
public:
    HRESULT OnDeviceStateChanged(LPCWSTR id, DWORD state) override { return Note("state " + to_utf8(id), state); }
    HRESULT OnDeviceAdded(LPCWSTR id) override { return Note("added " + to_utf8(id), 0); }
    HRESULT OnDeviceRemoved(LPCWSTR id) override { return Note("removed " + to_utf8(id), 0); }
    HRESULT OnDefaultDeviceChanged(EDataFlow, ERole, LPCWSTR) override { return S_OK; }
    HRESULT OnPropertyValueChanged(LPCWSTR, PROPERTYKEY) override { return S_OK; }
    std::vector<std::string> Trace() {
        std::lock_guard lock(m_mutex);
        return m_trace;
    }

private:
    HRESULT Note(std::string what, DWORD state) {
        std::lock_guard lock(m_mutex);
        // Additions and removals pass 0, so their lines carry no number; a change to NOTPRESENT
        // reads "state <id> 4".
        m_trace.push_back(what + (state ? " " + std::to_string(state) : ""));
        return S_OK;
    }
    std::mutex m_mutex;
    std::vector<std::string> m_trace;
};

TEST_F(AudioEndpointTest, AStreamWhoseDeviceGoesIsInvalidatedAndItsListenersAreTold) {
    ComPtr<IMMDevice> microphone = FindEndpoint(eCapture, u"Speakerphone");
    const std::string id = to_utf8(IdOf(*microphone.Get()));
    const std::string speaker_id = to_utf8(IdOf(*FindEndpoint(eRender, u"Speakerphone").Get()));
    OpenStream stream;
    ASSERT_NO_FATAL_FAILURE(Open(*microphone.Get(), k20ms, &stream));
    ComPtr<IAudioSessionControl> session;
    ASSERT_EQ(stream.client->GetService(IAudioSessionControl::kIID, session.PutVoid()), S_OK);
    auto watcher = ComPtr<SessionWatcher>::Adopt(new SessionWatcher);
    ASSERT_EQ(session->RegisterAudioSessionNotification(watcher.Get()), S_OK);
    // Registering the same watcher twice is refused, leaving one registration.
    EXPECT_EQ(session->RegisterAudioSessionNotification(watcher.Get()), E_INVALIDARG);
    auto endpoints = ComPtr<EndpointWatcher>::Adopt(new EndpointWatcher);
    ComPtr<IMMDeviceEnumerator> enumerator = MakeEnumerator();
    ASSERT_EQ(enumerator->RegisterEndpointNotificationCallback(endpoints.Get()), S_OK);
    ASSERT_EQ(stream.client->Start(), S_OK);
    // 960 frames shows the stream ran before its device goes.
    ASSERT_EQ(Record(stream, 960).size(), 960u);

    RunSimCommand("vanish speakerphone");
    // The loss wakes the reader; a packet that came just before it may have
    // woken it already, so wait for the stream to say it is gone.
    ASSERT_EQ(WaitForSingleObject(stream.event, 5000), WAIT_OBJECT_0);
    UINT32 padding = 0;
    ASSERT_TRUE(Eventually([&] { return stream.client->GetCurrentPadding(&padding) == AUDCLNT_E_DEVICE_INVALIDATED; }));
    ComPtr<IAudioCaptureClient> capture;
    // Once the loss is noticed, GetService also fails with AUDCLNT_E_DEVICE_INVALIDATED.
    EXPECT_EQ(stream.client->GetService(IAudioCaptureClient::kIID, capture.PutVoid()), AUDCLNT_E_DEVICE_INVALIDATED);
    // Both are told on the machine's threads, so they may come a little later.
    ASSERT_TRUE(Eventually([&] { return watcher->disconnected >= 0; }));
    EXPECT_EQ(watcher->disconnected, DisconnectReasonDeviceRemoval);
    DWORD state = 0;
    // The endpoint object outlives its device: GetState still answers, with NOTPRESENT.
    EXPECT_EQ(microphone->GetState(&state), S_OK);
    EXPECT_EQ(state, DEVICE_STATE_NOTPRESENT);
    EXPECT_TRUE(Eventually([&] { return endpoints->Trace().size() >= 2; }));
    // The device's render and capture endpoints both move to state 4, in either order.
    EXPECT_THAT(endpoints->Trace(), ::testing::UnorderedElementsAre("state " + id + " 4", "state " + speaker_id + " 4"));
    ComPtr<IAudioClient> another;
    // An endpoint that is no longer active cannot be activated again.
    EXPECT_EQ(microphone->Activate(IAudioClient::kIID, CLSCTX_ALL, nullptr, another.PutVoid()),
              AUDCLNT_E_DEVICE_INVALIDATED);

    EXPECT_EQ(enumerator->UnregisterEndpointNotificationCallback(endpoints.Get()), S_OK);
    // A second unregistration finds nothing to remove.
    EXPECT_EQ(enumerator->UnregisterEndpointNotificationCallback(endpoints.Get()), E_NOTFOUND);
    EXPECT_EQ(session->UnregisterAudioSessionNotification(watcher.Get()), S_OK);
}

}  // namespace
