// The recording: fifteen seconds from the speakerphone's microphone into a
// WAVE file with nothing lost, and every way it can end without one.
#include "checkup/wasapi_capture.h"

#include <gmock/gmock.h>

#include <cstring>
#include <thread>

#include "checkup/audio_endpoint_lookup.h"
#include "checkup/tests/speakerphone_world.h"
#include "sim/audio/audio_source.h"
#include "sim/machine/machine.h"
#include "sim/sim.h"

namespace {

constexpr ULONG kSpeakerphonePidValue = 0x0B22;
// Stereo float at 48 kHz: (8 x 15 + 8 / 5) x 48,000 bytes.
constexpr size_t kBufferBytes = 5'808'000;
// A 46-byte header plus the 22 extension bytes of the float format gives 68. kBufferBytes / 8 =
// 726,000 stereo frames, which is 15.125 seconds at 48 kHz.
constexpr size_t kHeaderBytes = 46 + 22;

class CaptureTest : public SpeakerphoneWorldTest {
protected:
    // Returns nullptr after a failed expectation when no endpoint has this product ID. Once the
    // capture object is built, it releases the reference the lookup returned.
    CWASAPICapture* Make() {
        IMMDevice* endpoint = nullptr;
        EXPECT_TRUE(FindCaptureEndpoint(kSpeakerphonePidValue, &endpoint));
        if (!endpoint) return nullptr;
        auto* capture = new CWASAPICapture(endpoint);
        endpoint->Release();
        return capture;
    }

    // Records into "rec.wav"; during runs once the recording has started.
    MSG Record(const std::function<void(CWASAPICapture&)>& during = {}) {
        // Stays zeroed when no capture could be made, so the callers' checks on wParam fail
        // instead of crashing.
        MSG done{};
        CWASAPICapture* capture = Make();
        if (!capture) return done;
        EXPECT_TRUE(capture->Initialize());
        // Start's result is not checked here; its outcome arrives as WM_CAPTURE_COMPLETE, posted
        // to the messages window.
        capture->Start(PathOf("rec.wav"), messages.hwnd());
        if (during) during(*capture);
        EXPECT_TRUE(messages.WaitFor(WM_CAPTURE_COMPLETE, &done));
        // The thread has given its reference back: this one is the last.
        EXPECT_EQ(capture->AddRef(), 2u);
        // Drops the probe reference; the count goes back to one.
        capture->Release();
        // Stop comes after the end, and the last Release must then reach zero.
        capture->Stop();
        EXPECT_EQ(capture->Release(), 0u);
        return done;
    }

    // Supplies the window the capture posts to and collects the messages it receives.
    PostedMessages messages;
};

TEST_F(CaptureTest, FifteenSecondsLandInTheFileWithoutALostOrRepeatedFrame) {
    // Each sample encodes its frame number, so a lost or repeated frame shows up as a break in the
    // sequence.
    sim::machine().audio().SetCaptureSource(sim::machine().State("speakerphone"), sim::MakeFrameCounter());
    const MSG done = Record();
    EXPECT_EQ(done.wParam, kCaptureDone);
    EXPECT_EQ(done.lParam, 1);
    const std::vector<BYTE> file = FileBytes(PathOf("rec.wav"));
    ASSERT_EQ(file.size(), kHeaderBytes + kBufferBytes);
    DWORD data_size = 0;
    // The data chunk's size field sits at 42 + 22 = 64, which is the last four bytes of the
    // 68-byte header.
    std::memcpy(&data_size, file.data() + 42 + 22, 4);
    EXPECT_EQ(data_size, kBufferBytes);
    const auto* samples = reinterpret_cast<const float*>(file.data() + kHeaderBytes);
    const ULONGLONG first = sim::FrameCounterValue(samples[0]);
    size_t wrong = 0;
    // Both channels of frame n must hold first + n, wrapping modulo 2^23. For example, with first
    // = 8,388,607, frame 1 must read 0.
    for (size_t frame = 0; frame < kBufferBytes / 8; ++frame) {
        const ULONGLONG expected = (first + frame) % (1ull << 23);
        if (sim::FrameCounterValue(samples[2 * frame]) != expected || sim::FrameCounterValue(samples[2 * frame + 1]) != expected)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(CaptureTest, SilentPacketsAreRecordedAsZerosNotAsTheirBytes) {
    Sim("mic speakerphone muted");  // its packets hold garbage behind the silent flag
    EXPECT_EQ(Record().wParam, kCaptureDone);
    const std::vector<BYTE> file = FileBytes(PathOf("rec.wav"));
    ASSERT_EQ(file.size(), kHeaderBytes + kBufferBytes);
    // Every byte after the header must be zero.
    EXPECT_TRUE(std::all_of(file.begin() + kHeaderBytes, file.end(), [](BYTE b) { return b == 0; }));
}

// before is a simulator command run before recording, and is skipped when empty; during runs once
// Start has been called; code is the expected wParam.
struct EndCase {
    const char* name;
    const char* before;  // a switch flipped before the recording
    std::function<void(CWASAPICapture&, SpeakerphoneWorldTest&)> during;
    WPARAM code;
};
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class CaptureEndTest : public CaptureTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CaptureEndTest, EndsWithItsOutcomeAndNoFile) {
    const EndCase& c = GetParam();
    if (*c.before) Sim(c.before);
    const MSG done = Record([&](CWASAPICapture& capture) {
        if (c.during) c.during(capture, *this);
    });
    EXPECT_EQ(done.wParam, c.code);
    // Each of these endings posts lParam 0 and leaves no file.
    EXPECT_EQ(done.lParam, 0);
    EXPECT_TRUE(FileBytes(PathOf("rec.wav")).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureEndTest,
    ::testing::Values(
        EndCase{"MicrophoneDeliversNothing", "mic speakerphone stalled", nullptr, kCaptureFailed},
        EndCase{"ClientWillNotStart", "audio-start speakerphone fails", nullptr, kCaptureFailed},
        EndCase{"DeviceVanishes", "",
                [](CWASAPICapture&, SpeakerphoneWorldTest&) {
                    std::string output;
                    // ASSERT_TRUE returns from this lambda only, so Record still waits for the
                    // completion message.
                    ASSERT_TRUE(sim::RunCommand("vanish speakerphone", &output)) << output;
                },
                kCaptureDeviceLost},
        EndCase{"StoppedWhileRecording", "", [](CWASAPICapture& capture, SpeakerphoneWorldTest&) { capture.Stop(); },
                kCaptureStopped},
        EndCase{"MicrophoneStallsHalfWay", "",
                [](CWASAPICapture& capture, SpeakerphoneWorldTest&) {
                    while (capture.GetProgress().nBytesCaptured == 0) std::this_thread::yield();
                    // Spins until the first bytes are captured, so the stall strikes after the
                    // recording has begun.
                    std::string output;
                    ASSERT_TRUE(sim::RunCommand("mic speakerphone stalled", &output)) << output;
                },
                kCaptureFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureTest, AFileThatCannotBeWrittenIsAFailure) {
    CWASAPICapture* capture = Make();
    ASSERT_NE(capture, nullptr);
    ASSERT_TRUE(capture->Initialize());
    // Start still succeeds with a folder that does not exist; the failure only arrives later,
    // through the completion message.
    ASSERT_TRUE(capture->Start(PathOf("no-such-folder/rec.wav"), messages.hwnd()));
    MSG done{};
    ASSERT_TRUE(messages.WaitFor(WM_CAPTURE_COMPLETE, &done));
    EXPECT_EQ(done.wParam, kCaptureFailed);
    capture->Stop();
    capture->Release();
}

TEST_F(CaptureTest, StopIsSafeBeforeStartTwiceAndAfterTheEnd) {
    CWASAPICapture* capture = Make();
    ASSERT_NE(capture, nullptr);
    capture->Stop();  // before Initialize: nothing to do
    capture->Stop();
    // Stop released the endpoint, so the capture cannot be initialized or started again.
    EXPECT_FALSE(capture->Initialize());  // its endpoint went with Stop
    EXPECT_FALSE(capture->Start(PathOf("rec.wav"), messages.hwnd()));
    EXPECT_TRUE(messages.Collect(100).empty());  // no thread, no message
    EXPECT_EQ(capture->Release(), 0u);

    // A second object checks that a Stop between Initialize and Start also makes Start fail.
    capture = Make();
    ASSERT_TRUE(capture->Initialize());
    capture->Stop();  // after Initialize, before Start
    capture->Stop();
    EXPECT_FALSE(capture->Start(PathOf("rec.wav"), messages.hwnd()));
    EXPECT_EQ(capture->Release(), 0u);
}

}  // namespace
