// Recording and playing through the wave devices: buffers come back full at
// the device's pace through each kind of callback, what the speakerphone's
// loudspeaker plays is heard by its microphone, and the queue rules hold.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/tests/audio_world.h"
#include "platform/sync/synch.h"
#include "platform/wave/tests/message_log_window.h"
#include "testing/message_pump.h"
#include "testing/watchdog.h"

namespace {

using namespace wavetest;

// 320 samples of 2 bytes. The tone loop's b * 320 + i counts samples at the same 320 per block,
// and every recorded block must come back holding exactly these 640 bytes.
constexpr DWORD kBlockBytes = 640;  // 20 ms of 16 kHz mono 16-bit

// Owns the sample memory and the headers that point into it. The inner vectors are never resized,
// so each lpData stays valid for the object's life. Headers start value-initialized, so their
// flags and counts are zero, and dwUser holds the index so a returned header tells which buffer it
// was.
struct Buffers {
    explicit Buffers(size_t count, DWORD bytes = kBlockBytes) : data(count, std::vector<char>(bytes)), headers(count) {
        for (size_t i = 0; i < count; ++i) {
            headers[i].lpData = data[i].data();
            headers[i].dwBufferLength = bytes;
            headers[i].dwUser = static_cast<DWORD_PTR>(i);
        }
    }
    std::vector<std::vector<char>> data;
    std::vector<WAVEHDR> headers;
};

// Root mean square over the recorded bytes only, read as 16-bit samples; a buffer that recorded
// nothing gives 0 instead of dividing by zero. A sine of amplitude 16000 gives about 11314.
double BlockRms(const WAVEHDR& header) {
    const auto* samples = reinterpret_cast<const std::int16_t*>(header.lpData);
    double sum = 0;
    const size_t count = header.dwBytesRecorded / 2;
    for (size_t i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

// Each test runs with the audio speed at 10. TearDown puts it back to 1 so no later test inherits
// that pace.
class WaveIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        audiotest::UseWorld("device mx7700-speakerphone\ndevice onboard-audio\n");
        audiotest::SetAudioSpeed(10);
        // The speakerphone's capture and render numbers. A negative result fails the assertions
        // below and ends the test there.
        speakerphone_in = WaveIndexOf(true, "pid_0b22");
        speakerphone_out = WaveIndexOf(false, "pid_0b22");
        ASSERT_GE(speakerphone_in, 0);
        ASSERT_GE(speakerphone_out, 0);
    }
    void TearDown() override { audiotest::SetAudioSpeed(1); }

    int speakerphone_in = -1;
    int speakerphone_out = -1;
    // 16 kHz mono 16-bit is what makes kBlockBytes exactly 20 ms.
    const WAVEFORMATEX format = Pcm(16000, 1, 16);
};

// A function callback has no object to report to, so it counts into this global. Only buffer
// returns carrying the instance value 7 given at open are counted, so open and close notices stay
// out. It is atomic because the test loop reads it while calls arrive.
std::atomic<int> g_function_calls{0};
void CountingCallback(HANDLE, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    if (message == WIM_DATA && instance == 7) ++g_function_calls;
}

// Every kind of callback hears each buffer come back full, and in order.
TEST_F(WaveIoTest, BuffersComeBackFullThroughEveryKindOfCallback) {
    Watchdog watchdog(std::chrono::seconds(20));
    enum class Kind { kWindow, kThread, kEvent, kFunction };
    for (Kind kind : {Kind::kWindow, Kind::kThread, Kind::kEvent, Kind::kFunction}) {
        SCOPED_TRACE(static_cast<int>(kind));
        MessageLogWindow window;
        // Auto-reset and unsignaled: each wait consumes one signal, so two notices set before one
        // wait would count as a single buffer.
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        g_function_calls = 0;
        DWORD_PTR callback = 0;
        DWORD flags = 0;
        switch (kind) {
            case Kind::kWindow: callback = reinterpret_cast<DWORD_PTR>(window.hwnd()); flags = CALLBACK_WINDOW; break;
            case Kind::kThread: callback = GetCurrentThreadId(); flags = CALLBACK_THREAD; break;
            case Kind::kEvent: callback = reinterpret_cast<DWORD_PTR>(event); flags = CALLBACK_EVENT; break;
            case Kind::kFunction: callback = reinterpret_cast<DWORD_PTR>(&CountingCallback); flags = CALLBACK_FUNCTION; break;
        }
        HWAVEIN device = nullptr;
        // The instance value 7 is what CountingCallback matches on.
        ASSERT_EQ(waveInOpen(&device, speakerphone_in, &format, callback, 7, flags), MMSYSERR_NOERROR);
        Buffers buffers(3);
        for (WAVEHDR& header : buffers.headers) {
            // Preparing must come first; an unprepared header is refused with WAVERR_UNPREPARED.
            ASSERT_EQ(waveInPrepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
            ASSERT_EQ(waveInAddBuffer(device, &header, sizeof header), MMSYSERR_NOERROR);
        }
        // The event is waited on at once for each buffer; in real time the
        // buffers come 20 ms apart, so no two signals merge.
        if (kind == Kind::kEvent) {
            audiotest::SetAudioSpeed(1);
            // waveInOpen signals MM_WIM_OPEN through the same event. A zero-timeout wait takes
            // that signal here so it is not counted as a buffer.
            EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // the open
        }
        ASSERT_EQ(waveInStart(device), MMSYSERR_NOERROR);
        // Returned buffer indices for the window and thread kinds. For the event and function
        // kinds only its length matters, as a count.
        std::vector<DWORD_PTR> order;
        // The thread's messages are the test's to read: no pump may take them.
        auto pump_until = [&](const std::function<bool()>& done, int timeout_ms) {
            if (kind == Kind::kEvent) {
                // Each signal counts as one returned buffer. A wait that times out ends the loop
                // and leaves the verdict to done().
                while (!done() && WaitForSingleObject(event, static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0)
                    order.push_back(order.size());
                return done();
            }
            // Window and function kinds go through the test pump, which dispatches messages so the
            // log window receives its notices.
            if (kind != Kind::kThread) return devhub_test::PumpMessagesUntil(done, timeout_ms);
            const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
            while (!done()) {
                if (GetTickCount64() >= deadline) return false;
                // Wakes on queued input or after 20 ms without removing anything, which leaves the
                // messages for done() to read.
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            }
            return true;
        };
        const bool all_back = pump_until(
            [&] {
                MSG msg;
                // An hWnd of -1 takes only messages posted to the thread, not to a window. The
                // range leaves MM_WIM_OPEN in the queue, and lParam is the returned header.
                if (kind == Kind::kThread)
                    while (PeekMessageW(&msg, reinterpret_cast<HWND>(-1), MM_WIM_DATA, MM_WIM_DATA, PM_REMOVE))
                        order.push_back(reinterpret_cast<WAVEHDR*>(msg.lParam)->dwUser);
                if (kind == Kind::kWindow) {
                    // The log holds every message so far, so the order is rebuilt on each poll
                    // instead of appended to.
                    order.clear();
                    for (const LoggedMessage& m : window.messages())
                        if (m.message == MM_WIM_DATA) order.push_back(reinterpret_cast<WAVEHDR*>(m.lparam)->dwUser);
                }
                if (kind == Kind::kFunction) order.assign(static_cast<size_t>(g_function_calls.load()), 0);
                return order.size() >= 3;
            },
            5000);
        // Restores the speed the event case lowered; for the other kinds it is already 10.
        audiotest::SetAudioSpeed(10);
        ASSERT_TRUE(all_back);
        if (kind == Kind::kWindow || kind == Kind::kThread) {
            // Only these kinds see dwUser. The buffers must come back in the order they were
            // queued.
            EXPECT_EQ(order, (std::vector<DWORD_PTR>{0, 1, 2}));
        }
        for (const WAVEHDR& header : buffers.headers) {
            // Full to the byte: with 2-byte frames, a buffer is finished when the next frame would
            // not fit, which is after 320 frames.
            EXPECT_EQ(header.dwBytesRecorded, kBlockBytes);
            EXPECT_EQ(header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
        }
        // Unprepare and close succeed only once nothing is queued; all three buffers are back by
        // now.
        for (WAVEHDR& header : buffers.headers)
            EXPECT_EQ(waveInUnprepareHeader(device, &header, sizeof header), MMSYSERR_NOERROR);
        EXPECT_EQ(waveInClose(device), MMSYSERR_NOERROR);
        if (kind == Kind::kWindow) {
            EXPECT_TRUE(window.WaitFor(MM_WIM_CLOSE, 1));
            // Open is notified before any buffer can return, so it heads the log.
            EXPECT_EQ(window.messages().front().message, MM_WIM_OPEN);  // the open notice comes first
        }
        CloseHandle(event);
    }
}

// What the loudspeaker plays reaches the microphone: the recording of a
// tone is far louder than one made while nothing plays.
TEST_F(WaveIoTest, TheSpeakerphoneHearsWhatItPlays) {
    Watchdog watchdog(std::chrono::seconds(20));
    MessageLogWindow window;
    HWAVEOUT out = nullptr;
    HWAVEIN in = nullptr;
    // Both directions report to one log window, so the waits below count each kind of notice in
    // the same log.
    ASSERT_EQ(waveOutOpen(&out, speakerphone_out, &format, reinterpret_cast<DWORD_PTR>(window.hwnd()), 0, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    ASSERT_EQ(waveInOpen(&in, speakerphone_in, &format, reinterpret_cast<DWORD_PTR>(window.hwnd()), 0, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    // Half a second of a 400 Hz tone at half scale.
    Buffers tone(25);
    // 25 blocks of 20 ms make the half second.
    for (size_t b = 0; b < 25; ++b) {
        auto* samples = reinterpret_cast<std::int16_t*>(tone.data[b].data());
        // The index b * 320 + i runs on across blocks, so the sine has no break at block edges. An
        // amplitude of 16000 of 32767 gives an RMS of about 11314.
        for (size_t i = 0; i < kBlockBytes / 2; ++i)
            samples[i] = static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * 400 * double(b * 320 + i) / 16000));
    }
    // 40 blocks make 800 ms, so the recording outlasts the 500 ms tone and its last blocks hold
    // only the room.
    Buffers recorded(40);
    for (WAVEHDR& header : recorded.headers) {
        waveInPrepareHeader(in, &header, sizeof header);
        waveInAddBuffer(in, &header, sizeof header);
    }
    // Capture is running before the first tone block is written, so the start of the tone is
    // recorded.
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    for (WAVEHDR& header : tone.headers) {
        waveOutPrepareHeader(out, &header, sizeof header);
        ASSERT_EQ(waveOutWrite(out, &header, sizeof header), MMSYSERR_NOERROR);
    }
    ASSERT_TRUE(window.WaitFor(MM_WOM_DONE, 25));
    ASSERT_TRUE(window.WaitFor(MM_WIM_DATA, 40));
    double loudest = 0;
    for (const WAVEHDR& header : recorded.headers) loudest = std::max(loudest, BlockRms(header));
    // An RMS of about 11314 drops by 6 dB to about 5657, so a block holding the tone clears 2000
    // with room to spare.
    EXPECT_GT(loudest, 2000.0);  // half of the tone's level after the room's -6 dB, give or take
    // The last block covers 780 to 800 ms of recording, well after the 500 ms tone even with some
    // lag between playing and hearing.
    EXPECT_LT(BlockRms(recorded.headers.back()), 500.0);  // room noise once the tone has passed
    // Stops the stream; every buffer is already back, so nothing is left to return.
    waveInReset(in);
    for (WAVEHDR& header : recorded.headers) waveInUnprepareHeader(in, &header, sizeof header);
    for (WAVEHDR& header : tone.headers) waveOutUnprepareHeader(out, &header, sizeof header);
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
}

TEST_F(WaveIoTest, QueuedBuffersStayTheDevicesUntilReset) {
    Watchdog watchdog(std::chrono::seconds(20));
    MessageLogWindow window;
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, speakerphone_in, &format, reinterpret_cast<DWORD_PTR>(window.hwnd()), 0, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    Buffers buffers(2);
    WAVEHDR& header = buffers.headers[0];
    // A fresh header has no flags, so queueing it before preparing is refused.
    EXPECT_EQ(waveInAddBuffer(in, &header, sizeof header), WAVERR_UNPREPARED);
    ASSERT_EQ(waveInPrepareHeader(in, &header, sizeof header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInAddBuffer(in, &header, sizeof header), MMSYSERR_NOERROR);
    // The same header again: the device finds it already in its queue.
    EXPECT_EQ(waveInAddBuffer(in, &header, sizeof header), WAVERR_STILLPLAYING);
    // While a header is queued, it cannot be unprepared and the device cannot be closed.
    EXPECT_EQ(waveInUnprepareHeader(in, &header, sizeof header), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInClose(in), WAVERR_STILLPLAYING);
    // Reset returns every queued buffer as done with whatever it holds. Queueing zeroed the count
    // and nothing ran, so it holds 0 bytes.
    ASSERT_EQ(waveInReset(in), MMSYSERR_NOERROR);  // never started: returned empty
    EXPECT_EQ(header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    EXPECT_EQ(header.dwBytesRecorded, 0u);
    EXPECT_EQ(waveInUnprepareHeader(in, &header, sizeof header), MMSYSERR_NOERROR);
    WAVEHDR empty{};
    // A zeroed header has no data pointer and no length.
    EXPECT_EQ(waveInPrepareHeader(in, &empty, sizeof empty), MMSYSERR_INVALPARAM);
    // A size one byte short of WAVEHDR.
    EXPECT_EQ(waveInPrepareHeader(in, &header, sizeof header - 1), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
    // The first close removed the handle, so it names no device any more.
    EXPECT_EQ(waveInClose(in), MMSYSERR_INVALHANDLE);
    // The buffer the reset returned was notified once.
    EXPECT_TRUE(window.WaitFor(MM_WIM_DATA, 1));
}

TEST_F(WaveIoTest, OpenTakesThePcmFormatsTheDeviceConvertsTo) {
    struct Case {
        WAVEFORMATEX format;
        MMRESULT expected;
    };
    // A non-PCM tag at 32 bits, so it fails on both the tag and the bit depth.
    WAVEFORMATEX floating = Pcm(16000, 1, 32);
    floating.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    WAVEFORMATEX misaligned = Pcm(16000, 1, 16);
    // 16-bit mono aligns on 2 bytes, so 4 disagrees.
    misaligned.nBlockAlign = 4;
    // The accepted rates 16000, 48000 and 8000 divide the device's rate and 44100 does not; 3
    // channels and 24 bits fall outside what is taken.
    const Case cases[] = {
        {Pcm(16000, 1, 16), MMSYSERR_NOERROR}, {Pcm(48000, 2, 16), MMSYSERR_NOERROR},
        {Pcm(8000, 2, 8), MMSYSERR_NOERROR},   {Pcm(44100, 2, 16), WAVERR_BADFORMAT},
        {Pcm(16000, 3, 16), WAVERR_BADFORMAT}, {Pcm(16000, 1, 24), WAVERR_BADFORMAT},
        {floating, WAVERR_BADFORMAT},          {misaligned, WAVERR_BADFORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format.nSamplesPerSec);
        // A format query needs no handle pointer and opens nothing.
        EXPECT_EQ(waveInOpen(nullptr, speakerphone_in, &c.format, 0, 0, WAVE_FORMAT_QUERY), c.expected);
        HWAVEOUT out = nullptr;
        const MMRESULT opened = waveOutOpen(&out, speakerphone_out, &c.format, 0, 0, CALLBACK_NULL);
        EXPECT_EQ(opened, c.expected);
        // Only a successful open leaves a handle to close.
        if (opened == MMSYSERR_NOERROR) {
            EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
        }
    }
    HWAVEIN in = nullptr;
    // No wave device has the number 9 here.
    EXPECT_EQ(waveInOpen(&in, 9, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveInOpen(&in, speakerphone_in, &format, 0, 0, 0x00070000), MMSYSERR_INVALPARAM);
}

TEST_F(WaveIoTest, ADeviceThatRefusesToStartOrGoesAwayReturnsItsBuffers) {
    Watchdog watchdog(std::chrono::seconds(20));
    // Starting the speakerphone's stream fails until the matching ok command.
    audiotest::RunSimCommand("audio-start speakerphone fails");
    HWAVEOUT out = nullptr;
    EXPECT_EQ(waveOutOpen(&out, speakerphone_out, &format, 0, 0, CALLBACK_NULL), MMSYSERR_ALLOCATED);
    MessageLogWindow window;
    HWAVEIN in = nullptr;
    ASSERT_EQ(waveInOpen(&in, speakerphone_in, &format, reinterpret_cast<DWORD_PTR>(window.hwnd()), 0, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    // Start clears the running flag again when the stream will not start, so the same handle can
    // start later.
    EXPECT_EQ(waveInStart(in), MMSYSERR_ERROR);
    audiotest::RunSimCommand("audio-start speakerphone ok");
    Buffers buffers(2);
    for (WAVEHDR& header : buffers.headers) {
        waveInPrepareHeader(in, &header, sizeof header);
        waveInAddBuffer(in, &header, sizeof header);
    }
    ASSERT_EQ(waveInStart(in), MMSYSERR_NOERROR);
    // Losing the device returns both queued buffers, one MM_WIM_DATA each.
    audiotest::RunSimCommand("unplug speakerphone");
    ASSERT_TRUE(window.WaitFor(MM_WIM_DATA, 2));
    for (const WAVEHDR& header : buffers.headers) EXPECT_TRUE(header.dwFlags & WHDR_DONE);
    // A lost device refuses new buffers, yet it closes, because its queue is empty.
    EXPECT_EQ(waveInAddBuffer(in, &buffers.headers[0], sizeof(WAVEHDR)), MMSYSERR_NODRIVER);
    EXPECT_EQ(waveInClose(in), MMSYSERR_NOERROR);
}

}  // namespace
