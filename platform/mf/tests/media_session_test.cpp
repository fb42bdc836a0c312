// The media pipeline end to end on the simulated machine: start-up
// counting, the events a session raises for a WAVE file played to its end,
// and the samples that reach the endpoint after conversion.
#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include "platform/audio/tests/audio_world.h"
#include "platform/com/com_runtime.h"
#include "platform/mf/mfapi.h"
#include "sim/audio/audio_source.h"
#include "sim/machine/machine.h"
#include "testing/message_pump.h"
#include "testing/scratch_folder.h"
#include "testing/watchdog.h"

namespace {

using namespace audiotest;

// Little-endian writers for the RIFF headers; Put32 is two Put16 calls, low half first.
void Put16(std::string& s, unsigned v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); }
void Put32(std::string& s, unsigned v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// A mono 16-bit file of a constant value.
std::string ConstantWave(unsigned rate, unsigned frames, short value) {
    std::string data;
    for (unsigned i = 0; i < frames; ++i) Put16(data, unsigned(value) & 0xFFFF);
    std::string file = "RIFF";
    Put32(file, 36 + unsigned(data.size()));
    file += "WAVEfmt ";
    Put32(file, 16), Put16(file, 1), Put16(file, 1), Put32(file, rate), Put32(file, rate * 2), Put16(file, 2),
        Put16(file, 16);
    file += "data";
    Put32(file, unsigned(data.size()));
    return file + data;
}

TEST(MediaPipelineStartupTest, StartsAndShutdownsAreCounted) {
    IMFMediaSession* session = nullptr;
    // Before any start-up a session cannot be made, a version other than MF_VERSION is refused,
    // and a shutdown with nothing started answers MF_E_SHUTDOWN.
    EXPECT_EQ(MFCreateMediaSession(nullptr, &session), MF_E_PLATFORM_NOT_INITIALIZED);
    EXPECT_EQ(MFStartup(0x20070, MFSTARTUP_FULL), MF_E_BAD_STARTUP_VERSION);
    EXPECT_EQ(MFShutdown(), MF_E_SHUTDOWN);
    // Start-ups of either kind are counted: after two of them, one shutdown leaves the pipeline
    // running and only the second one stops it.
    ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_FULL), S_OK);
    ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_LITE), S_OK);
    EXPECT_EQ(MFShutdown(), S_OK);
    ASSERT_EQ(MFCreateMediaSession(nullptr, &session), S_OK);  // one start-up is still there
    session->Shutdown();
    session->Release();
    EXPECT_EQ(MFShutdown(), S_OK);
    EXPECT_EQ(MFShutdown(), MF_E_SHUTDOWN);
}

class MediaSessionTest : public ::testing::Test {
protected:
    // The world of devices is chosen before MFStartup, and speaker_id is the render endpoint
    // FindEndpoint finds for "Speakerphone".
    void SetUp() override {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        UseWorld("device mx7700-speakerphone\ndevice onboard-audio\n");
        SetAudioSpeed(10);
        ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_FULL), S_OK);
        speaker_id = IdOf(*FindEndpoint(eRender, u"Speakerphone").Get());
    }
    // Undoes SetUp in reverse: the pipeline stops before the audio speed is reset and COM is
    // uninitialized.
    void TearDown() override {
        EXPECT_EQ(MFShutdown(), S_OK);
        SetAudioSpeed(1);
        CoUninitialize();
    }

    // A session with the file's one audio branch bound to the endpoint.
    IMFMediaSession* OpenSession(const std::u16string& url, const std::u16string& endpoint) {
        IMFSourceResolver* resolver = nullptr;
        EXPECT_EQ(MFCreateSourceResolver(&resolver), S_OK);
        MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
        IUnknown* object = nullptr;
        // The resolver is released right after use. The media source is kept in source so that
        // Release can shut it down after the session.
        EXPECT_EQ(resolver->CreateObjectFromURL(url.c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr, &type, &object), S_OK);
        resolver->Release();
        // A failed resolution has already recorded an expectation failure; returning null lets the
        // caller's ASSERT_NE stop the test.
        if (!object) return nullptr;
        EXPECT_EQ(type, MF_OBJECT_MEDIASOURCE);
        object->QueryInterface(IMFMediaSource::kIID, reinterpret_cast<void**>(&source));
        object->Release();
        IMFPresentationDescriptor* pd = nullptr;
        EXPECT_EQ(source->CreatePresentationDescriptor(&pd), S_OK);
        IMFStreamDescriptor* sd = nullptr;
        BOOL selected = FALSE;
        EXPECT_EQ(pd->GetStreamDescriptorByIndex(0, &selected, &sd), S_OK);
        EXPECT_TRUE(selected);
        IMFTopology* topology = nullptr;
        IMFTopologyNode* source_node = nullptr;
        IMFTopologyNode* output_node = nullptr;
        IMFActivate* renderer = nullptr;
        // The topology has two nodes. A source-stream node names the source, its presentation
        // descriptor and its first stream. Its output 0 is connected to input 0 of an output node,
        // whose object is the audio renderer activation bound to endpoint.
        MFCreateTopology(&topology);
        MFCreateTopologyNode(MF_TOPOLOGY_SOURCESTREAM_NODE, &source_node);
        MFCreateTopologyNode(MF_TOPOLOGY_OUTPUT_NODE, &output_node);
        MFCreateAudioRendererActivate(&renderer);
        renderer->SetString(MF_AUDIO_RENDERER_ATTRIBUTE_ENDPOINT_ID, endpoint.c_str());
        source_node->SetUnknown(MF_TOPONODE_SOURCE, source);
        source_node->SetUnknown(MF_TOPONODE_PRESENTATION_DESCRIPTOR, pd);
        source_node->SetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, sd);
        output_node->SetObject(renderer);
        topology->AddNode(source_node);
        topology->AddNode(output_node);
        EXPECT_EQ(source_node->ConnectOutput(0, output_node, 0), S_OK);
        IMFMediaSession* session = nullptr;
        EXPECT_EQ(MFCreateMediaSession(nullptr, &session), S_OK);
        EXPECT_EQ(session->SetTopology(0, topology), S_OK);
        // The test's own references are dropped once the topology has been set.
        for (IUnknown* p : std::initializer_list<IUnknown*>{pd, sd, topology, source_node, output_node, renderer}) p->Release();
        return session;
    }

    // The next event's type and status ("111 0 100": its topology status too).
    std::string NextEvent(IMFMediaSession& session) {
        IMFMediaEvent* event = nullptr;
        // With flags 0, GetEvent waits for the next event instead of answering
        // MF_E_NO_EVENTS_AVAILABLE.
        const HRESULT hr = session.GetEvent(0, &event);
        if (FAILED(hr)) return "failed " + std::to_string(hr);
        MediaEventType type = 0;
        HRESULT status = S_OK;
        event->GetType(&type);
        event->GetStatus(&status);
        // A failed status adds " failed", and a failed GetEvent call becomes "failed" followed by
        // its HRESULT in decimal.
        std::string text = std::to_string(type) + (SUCCEEDED(status) ? "" : " failed");
        UINT32 topology_status = 0;
        if (SUCCEEDED(event->GetUINT32(MF_EVENT_TOPOLOGY_STATUS, &topology_status)))
            text += " " + std::to_string(topology_status);
        event->Release();
        return text;
    }

    void Release(IMFMediaSession* session) {
        // The session is shut down before the source, and source is cleared so that a second call
        // leaves it alone.
        session->Shutdown();
        session->Release();
        if (source) source->Shutdown(), source->Release();
        source = nullptr;
    }

    ScratchFolder folder;
    Watchdog watchdog{std::chrono::seconds(30), "media session test"};
    std::u16string speaker_id;
    IMFMediaSource* source = nullptr;
};

TEST_F(MediaSessionTest, PlaysAFileToItsEndWithEveryStepAsAnEvent) {
    // 16384 / 32768 = 0.5, and 1600 frames at 16000 Hz last 0.1 s.
    WriteText(folder.File("half.wav"), ConstantWave(16000, 1600, 16384));  // 0.1 s at half scale, 16 kHz mono
    auto heard = std::make_shared<sim::RecordingSink>();
    // The sink is attached before the session opens, so it records everything the speakerphone
    // plays.
    sim::machine().audio().AddRenderSink(sim::machine().State("speakerphone"), heard);
    IMFMediaSession* session = OpenSession(u"file://" + folder.WideFile("half.wav"), speaker_id);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(NextEvent(*session), std::to_string(MESessionTopologySet));
    EXPECT_EQ(NextEvent(*session), std::to_string(MESessionTopologyStatus) + " 100");
    PROPVARIANT start;
    PropVariantInit(&start);
    // A VT_EMPTY start position plays from where the session is, which here is the beginning.
    ASSERT_EQ(session->Start(&GUID_NULL, &start), S_OK);
    EXPECT_EQ(NextEvent(*session), std::to_string(MESessionStarted));
    // The end of the media raises MEEndOfPresentation first and MESessionEnded after it.
    EXPECT_EQ(NextEvent(*session), std::to_string(MEEndOfPresentation));
    EXPECT_EQ(NextEvent(*session), std::to_string(MESessionEnded));
    ASSERT_EQ(session->Close(), S_OK);
    EXPECT_EQ(NextEvent(*session), std::to_string(MESessionClosed));
    // A closed session refuses a second Close at once, by return value rather than through an
    // event.
    EXPECT_EQ(session->Close(), MF_E_INVALIDREQUEST);
    session->Shutdown();
    // After Shutdown, GetEvent fails at once with MF_E_SHUTDOWN instead of waiting.
    EXPECT_EQ(NextEvent(*session), "failed " + std::to_string(MF_E_SHUTDOWN));
    Release(session);
    // 16 kHz mono became 48 kHz stereo: three times the frames, the same
    // level. The device may still be playing the last ones when the end is told.
    auto loud = [&] {
        const std::vector<float> played = heard->FirstChannel();
        // Counts first-channel samples within 1e-3 of 0.5. The 1600 frames at three times the rate
        // make 4800, and the margin of 3 allows for frames at the edges of the sound.
        return double(std::count_if(played.begin(), played.end(), [](float v) { return std::fabs(v - 0.5f) < 1e-3f; }));
    };
    // Playback may still be going on after the session has ended, so messages are pumped until
    // nearly all 4800 have arrived, within a limit of 5000.
    devhub_test::PumpMessagesUntil([&] { return loud() >= 4797.0; }, 5000);
    EXPECT_NEAR(loud(), 4800.0, 3.0);
}

TEST_F(MediaSessionTest, ARendererThatCannotOpenItsEndpointFailsTheTopology) {
    WriteText(folder.File("half.wav"), ConstantWave(48000, 480, 100));
    // The renderer cannot open either endpoint; the second is the capture side of the
    // speakerphone. The failure arrives as the status of MESessionTopologySet, since SetTopology
    // itself already returned S_OK in OpenSession.
    for (const std::u16string& endpoint : {std::u16string(u"{0.0.0.00000000}.{none}"),
                                           IdOf(*FindEndpoint(eCapture, u"Speakerphone").Get())}) {
        // The file is given as a plain path rather than a URL, which the resolver also accepts.
        IMFMediaSession* session = OpenSession(folder.WideFile("half.wav"), endpoint);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(NextEvent(*session), std::to_string(MESessionTopologySet) + " failed");
        Release(session);
    }
}

TEST_F(MediaSessionTest, OneEventRequestAtATimeAndNoneAfterShutdown) {
    // Lives on: the pipeline may still hold it when the test ends.
    static struct Callback final : IMFAsyncCallback {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
        HRESULT Invoke(IMFAsyncResult*) override { return S_OK; }
    } callback;
    IMFMediaSession* session = nullptr;
    // With no topology no event is ever raised, so the first request stays pending and the second
    // is refused with MF_E_MULTIPLE_BEGIN.
    ASSERT_EQ(MFCreateMediaSession(nullptr, &session), S_OK);  // no topology: no event comes
    EXPECT_EQ(session->BeginGetEvent(&callback, nullptr), S_OK);
    EXPECT_EQ(session->BeginGetEvent(&callback, nullptr), MF_E_MULTIPLE_BEGIN);
    // Shutdown gives up the pending callback without invoking it. From then on every call answers
    // MF_E_SHUTDOWN, a second Shutdown included.
    EXPECT_EQ(session->Shutdown(), S_OK);
    EXPECT_EQ(session->BeginGetEvent(&callback, nullptr), MF_E_SHUTDOWN);
    PROPVARIANT start;
    PropVariantInit(&start);
    EXPECT_EQ(session->Start(nullptr, &start), MF_E_SHUTDOWN);
    EXPECT_EQ(session->Shutdown(), MF_E_SHUTDOWN);
    session->Release();
}

}  // namespace
