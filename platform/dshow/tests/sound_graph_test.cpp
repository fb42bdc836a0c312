// Playing a sound file through a filter graph: the audio renderers of the
// category, a graph of a WAVE source and a renderer, running it to its end
// with a notice to a window, and the failures on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/tests/audio_world.h"
#include "platform/com/com_runtime.h"
#include "platform/dshow/control.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"
#include "sim/machine/machine.h"
#include "testing/message_pump.h"
#include "testing/scratch_folder.h"
#include "testing/watchdog.h"

namespace {

// WM_APP + 7 lies in the application's own message range, so the graph's notice cannot be mistaken
// for a system message.
constexpr UINT kNotify = WM_APP + 7;

// The instance values of the notices the test window received: the pump
// dispatches them to the window before any check of the queue could see them.
std::vector<LONG_PTR> g_notices;

// Records only the lParam of kNotify, which carries the instance value given to SetNotifyWindow
// (42 in the playing test). Every other message goes to the default procedure.
LRESULT NoticeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kNotify) {
        g_notices.push_back(lParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// These append bytes little-endian, as RIFF requires. Put16(s, 0x1234) appends 0x34 and then 0x12,
// and Put32 writes its low half first, so 16000 (0x3E80) becomes 80 3E 00 00.
void Put16(std::string& s, unsigned v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); }
void Put32(std::string& s, unsigned v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// A mono 16-bit file of a constant value.
std::string ConstantWave(unsigned rate, unsigned frames, short value) {
    // The RIFF size is 36 plus the data bytes because it counts everything after its own field: 4
    // for "WAVE", 24 for the fmt chunk and 8 for the data chunk's header. For 3200 frames the data
    // is 6400 bytes, so the size is 6436.
    std::string data;
    for (unsigned i = 0; i < frames; ++i) Put16(data, unsigned(value) & 0xFFFF);
    std::string file = "RIFF";
    Put32(file, 36 + unsigned(data.size()));
    file += "WAVEfmt ";
    // The fmt chunk is 16 bytes: format tag 1 (PCM), one channel, the rate, bytes per second of
    // rate * 2 (32000 at 16 kHz), block align 2 and 16 bits.
    Put32(file, 16), Put16(file, 1), Put16(file, 1), Put32(file, rate), Put32(file, rate * 2), Put16(file, 2),
        Put16(file, 16);
    file += "data";
    Put32(file, unsigned(data.size()));
    return file + data;
}

// Lists the category's renderers in enumeration order, each with its FriendlyName and the moniker
// that Build later binds. A category enumerator that returns anything but S_OK yields an empty
// list.
std::vector<std::pair<std::u16string, ComPtr<IMoniker>>> Renderers() {
    std::vector<std::pair<std::u16string, ComPtr<IMoniker>>> renderers;
    ComPtr<ICreateDevEnum> devices;
    EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_ALL, ICreateDevEnum::kIID, devices.PutVoid()), S_OK);
    ComPtr<IEnumMoniker> monikers;
    if (devices->CreateClassEnumerator(CLSID_AudioRendererCategory, monikers.Put(), 0) != S_OK) return renderers;
    for (;;) {
        ComPtr<IMoniker> moniker;
        // Any result but S_OK, such as S_FALSE when no moniker is left, ends the walk.
        if (monikers->Next(1, moniker.Put(), nullptr) != S_OK) break;
        ComPtr<IPropertyBag> bag;
        EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IPropertyBag::kIID, bag.PutVoid()), S_OK);
        VARIANT name;
        VariantInit(&name);
        EXPECT_EQ(bag->Read(u"FriendlyName", &name, nullptr), S_OK);
        // The length comes from SysStringLen, and the text is copied before VariantClear frees the
        // BSTR.
        renderers.emplace_back(std::u16string(name.bstrVal, SysStringLen(name.bstrVal)), moniker);
        VariantClear(&name);
    }
    return renderers;
}

// Returns the first pin and expects it to be the only one, since a second Next must report
// S_FALSE. The WAVE source and the renderer each have exactly one pin here.
ComPtr<IPin> OnlyPin(IBaseFilter* filter) {
    ComPtr<IEnumPins> pins;
    EXPECT_EQ(filter->EnumPins(pins.Put()), S_OK);
    ComPtr<IPin> pin;
    EXPECT_EQ(pins->Next(1, pin.Put(), nullptr), S_OK);
    ComPtr<IPin> more;
    EXPECT_EQ(pins->Next(1, more.Put(), nullptr), S_FALSE);
    return pin;
}

class SoundGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        // COM is initialised for the multithreaded apartment before any CoCreateInstance. TearDown
        // undoes the steps in reverse and puts the audio speed back to 1.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        audiotest::UseWorld("device onboard-audio\ndevice mx7700-speakerphone\n");
        audiotest::SetAudioSpeed(10);
        WNDCLASSW wc{};
        wc.lpfnWndProc = &NoticeWindowProc;
        // The notice list is global, so without this clear it would carry an earlier test's
        // notices into the search in EventsAfterNotice.
        g_notices.clear();
        wc.lpszClassName = u"sound_graph_test_window";
        RegisterClassW(&wc);
        window = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        file = folder.WideFile("half.wav");
        // A value of 16384 is half of 32768, so the played samples sit near 0.5 and clear the 0.4
        // threshold that the playing test counts.
        WriteText(folder.File("half.wav"), ConstantWave(16000, 3200, 16384));  // 0.2 s at half scale
    }
    void TearDown() override {
        DestroyWindow(window);
        audiotest::SetAudioSpeed(1);
        CoUninitialize();
    }
    // A graph of the file and the renderer named name, connected.
    ComPtr<IGraphBuilder> Build(const std::u16string& name) {
        // Failures are reported with EXPECT so that the helper can still return. The null return
        // below lets each test stop on ASSERT_TRUE(graph).
        ComPtr<IGraphBuilder> graph;
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IGraphBuilder::kIID, graph.PutVoid()), S_OK);
        ComPtr<IBaseFilter> source;
        EXPECT_EQ(graph->AddSourceFilter(file.c_str(), u"Source", source.Put()), S_OK);
        ComPtr<IBaseFilter> renderer;
        // The match is exact, so the 31-character short name and the full name bind different
        // enumeration entries.
        for (const auto& [renderer_name, moniker] : Renderers())
            if (renderer_name == name) {
                EXPECT_EQ(moniker->BindToObject(nullptr, nullptr, IBaseFilter::kIID, renderer.PutVoid()), S_OK);
            }
        EXPECT_TRUE(renderer);
        if (!graph || !source || !renderer) return nullptr;
        EXPECT_EQ(graph->AddFilter(renderer.Get(), u"Renderer"), S_OK);
        EXPECT_EQ(graph->Connect(OnlyPin(source.Get()).Get(), OnlyPin(renderer.Get()).Get()), S_OK);
        return graph;
    }
    // Pumps until the window's notice; then the events queued.
    std::vector<LONG> EventsAfterNotice(IMediaEventEx* events) {
        // Messages must be pumped so the window procedure can record notices; the wait ends when
        // the value 42 appears or the limit passes. The events are then drained with a zero
        // timeout, so only what was already queued is returned.
        const bool noticed = devhub_test::PumpMessagesUntil(
            [] { return std::find(g_notices.begin(), g_notices.end(), 42) != g_notices.end(); }, 10000);
        EXPECT_TRUE(noticed) << "the window was never told";
        std::vector<LONG> codes;
        LONG code = 0;
        LONG_PTR p1 = 0, p2 = 0;
        while (events->GetEvent(&code, &p1, &p2, 0) == S_OK) {
            codes.push_back(code);
            // Each event's parameters are freed after GetEvent.
            EXPECT_EQ(events->FreeEventParams(code, p1, p2), S_OK);
        }
        return codes;
    }

    // folder holds the test's scratch files, file is the wide path of half.wav that Build opens,
    // and window receives the graph's notices until TearDown destroys it.
    ScratchFolder folder;
    std::u16string file;
    HWND window = nullptr;
};

// The first world lists the short names first and then the full names. The second world turns
// endpoint services off, and the category becomes empty even though a device is still declared.
TEST_F(SoundGraphTest, EachLoudspeakerHasAShortAndAFullNamedRenderer) {
    std::vector<std::u16string> names;
    for (const auto& [name, moniker] : Renderers()) names.push_back(name);
    const std::vector<std::u16string> expected = {
        u"Speakers (High Definition Audio", u"Speakers (Auditron MX7700 Speak",  // 31 characters
        u"Speakers (High Definition Audio Device)", u"Speakers (Auditron MX7700 Speakerphone)"};
    EXPECT_EQ(names, expected);
    audiotest::UseWorld("machine endpoint-services=no\ndevice mx7700-speakerphone\n");
    EXPECT_TRUE(Renderers().empty());
}

TEST_F(SoundGraphTest, PlaysTheFileToItsEndOnTheNamedSpeaker) {
    Watchdog watchdog(std::chrono::seconds(20));
    auto heard = std::make_shared<sim::RecordingSink>();
    // The recording sink is attached to the speakerphone's render state, so it hears exactly what
    // the graph plays on that device.
    sim::machine().audio().AddRenderSink(sim::machine().State("speakerphone"), heard);
    ComPtr<IGraphBuilder> graph = Build(u"Speakers (Auditron MX7700 Speakerphone)");
    ASSERT_TRUE(graph);
    ComPtr<IMediaEventEx> events = graph.As<IMediaEventEx>();
    ComPtr<IMediaControl> control = graph.As<IMediaControl>();
    ASSERT_EQ(events->SetNotifyWindow(reinterpret_cast<LONG_PTR>(window), kNotify, 42), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    OAFilterState state = State_Stopped;
    EXPECT_EQ(control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Running);
    // Exactly one event must be queued: EC_COMPLETE, once the renderer has reached the end of the
    // file.
    EXPECT_EQ(EventsAfterNotice(events.Get()), std::vector<LONG>{EC_COMPLETE});
    const std::vector<float> played = heard->FirstChannel();
    // This counts played samples above 0.4. At 48 kHz, 0.2 s makes 9600 samples, so the 9000
    // required leaves 600 for the start and end.
    size_t loud = 0;
    for (float sample : played) loud += sample > 0.4f ? 1 : 0;
    EXPECT_GE(loud, 9000u);  // 0.2 s at 48 kHz, give or take the edges
    EXPECT_EQ(control->Stop(), S_OK);
}

// The short name binds a working renderer too. A graph stopped before the end queues no event, and
// once the device refuses to start, Run fails and the graph reports itself stopped.
TEST_F(SoundGraphTest, AStoppedGraphReportsNothingAndARefusingDeviceFailsRun) {
    Watchdog watchdog(std::chrono::seconds(20));
    ComPtr<IGraphBuilder> graph = Build(u"Speakers (Auditron MX7700 Speak");
    ASSERT_TRUE(graph);
    ComPtr<IMediaEventEx> events = graph.As<IMediaEventEx>();
    ComPtr<IMediaControl> control = graph.As<IMediaControl>();
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_EQ(control->Stop(), S_OK);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // E_ABORT is GetEvent's result when the 600 ms pass with nothing queued.
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 600), E_ABORT);  // longer than the sound: nothing came
    audiotest::RunSimCommand("audio-start speakerphone fails");
    EXPECT_TRUE(FAILED(control->Run()));
    OAFilterState state = State_Running;
    EXPECT_EQ(control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
}

// Failures are checked in order: a missing file, a file that is not WAVE data, and a pin connected
// to itself. An unconnected graph then refuses to run.
TEST_F(SoundGraphTest, RefusesWhatCannotBePlayed) {
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IGraphBuilder::kIID, graph.PutVoid()), S_OK);
    ComPtr<IBaseFilter> source;
    EXPECT_EQ(graph->AddSourceFilter(folder.WideFile("missing.wav").c_str(), u"Source", source.Put()),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    WriteText(folder.File("text.wav"), "not a sound");
    EXPECT_EQ(graph->AddSourceFilter(folder.WideFile("text.wav").c_str(), u"Source", source.Put()),
              VFW_E_INVALID_FILE_FORMAT);
    // The same source pointer is reused, and after the two failures the third add must still
    // succeed.
    ASSERT_EQ(graph->AddSourceFilter(file.c_str(), u"Source", source.Put()), S_OK);
    ComPtr<IPin> output = OnlyPin(source.Get());
    // The failed self-connection leaves the output pin unconnected, which is why Run reports
    // VFW_E_NOT_CONNECTED.
    EXPECT_EQ(graph->Connect(output.Get(), output.Get()), VFW_E_CANNOT_CONNECT);
    EXPECT_EQ(graph.As<IMediaControl>()->Run(), VFW_E_NOT_CONNECTED);
}

}  // namespace
