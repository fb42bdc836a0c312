/*
 * Records from a machine audio stream into the application's queued buffers. WaveInDevice owns the
 * stream and serializes its control calls under m_control. Its Capture is the stream's client and
 * keeps the queue, the flags and the partial frame under m_mutex. Each packet is averaged down to
 * the application's rate and channels one frame at a time into the front buffer, and a full buffer
 * is marked done and notified once the lock is released. Close is refused while buffers are
 * queued, so the caller resets first.
 */
#include "platform/wave/wave_in_device.h"

#include <algorithm>

#include "platform/machine/machine_backend.h"
#include "platform/wave/wave_format_check.h"

namespace platform::wave {

// The machine's side: packets arrive on its audio thread and fill the
// buffer at the front of the queue; a full buffer goes back to the
// application. Notifications are sent after the lock is let go.
class WaveInDevice::Capture final : public machine::AudioStreamClient {
public:
    // IsPlayableFormat has made the device rate a whole multiple, so a 48000 device and a 16000
    // format give a factor of 3.
    Capture(const WAVEFORMATEX& format, const machine::AudioStreamFormat& device, WaveNotifier notifier)
        : m_format(format),
          m_device_channels(device.channels),
          m_factor(device.sample_rate / format.nSamplesPerSec),
          m_notifier(notifier) {}

    void SetHandle(HANDLE handle) {
        std::lock_guard lock(m_mutex);
        m_handle = handle;
    }

    MMRESULT Add(WAVEHDR* header) {
        std::lock_guard lock(m_mutex);
        if (m_lost) return MMSYSERR_NODRIVER;
        // Clearing done and the count lets a returned buffer be queued again and start empty.
        header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        header->dwBytesRecorded = 0;
        m_queue.push_back(header);
        return MMSYSERR_NOERROR;
    }

    void SetRunning(bool running) {
        std::lock_guard lock(m_mutex);
        m_running = running;
    }

    // Returns the buffer being filled (all of them with everything) as it is.
    void Return(bool everything) {
        std::vector<WAVEHDR*> done;
        HANDLE handle = nullptr;
        {
            std::lock_guard lock(m_mutex);
            handle = m_handle;
            // Without everything, only the front buffer goes back, and only if it holds data, as
            // Stop needs; with everything, each queued buffer does.
            while (!m_queue.empty() && (everything || m_queue.front()->dwBytesRecorded > 0)) {
                done.push_back(FinishFrontLocked());
                if (!everything) break;
            }
        }
        // Outside the lock, so a notice that calls back into Add meets no held mutex.
        Tell(handle, done);
    }

    bool IsQueued(const WAVEHDR* header) {
        std::lock_guard lock(m_mutex);
        return std::find(m_queue.begin(), m_queue.end(), header) != m_queue.end();
    }
    bool AnyQueued() {
        std::lock_guard lock(m_mutex);
        return !m_queue.empty();
    }
    void Close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }

    bool CapturePacket(ULONGLONG, const float* samples, UINT32 frames, bool silent) override {
        std::vector<WAVEHDR*> done;
        HANDLE handle = nullptr;
        {
            std::lock_guard lock(m_mutex);
            // While stopped, closed or lost, packets are taken and dropped.
            if (m_closed || m_lost || !m_running) return true;
            handle = m_handle;
            // Device frames are interleaved; a silent packet feeds zeros.
            for (UINT32 f = 0; f < frames; ++f) Accumulate(silent ? nullptr : samples + size_t(f) * m_device_channels, &done);
        }
        Tell(handle, done);
        return true;
    }
    UINT32 RenderPacket(float*, UINT32) override { return 0; }
    // Faster than real time the machine waits a little while the
    // application has no buffer to fill.
    bool ReadyForPacket(UINT32) override {
        std::lock_guard lock(m_mutex);
        // True whenever there is nothing to wait for: stopped, closed, lost, or a buffer ready to
        // fill.
        return m_closed || m_lost || !m_running || !m_queue.empty();
    }
    void DeviceLost() override {
        {
            std::lock_guard lock(m_mutex);
            if (m_closed) return;
            m_lost = true;
        }
        // Every queued buffer goes back at once, and from now on Add answers MMSYSERR_NODRIVER.
        Return(true);
    }

private:
    // One frame of the device: summed per channel until a frame of the
    // application's rate is complete, then stored in the front buffer.
    void Accumulate(const float* frame, std::vector<WAVEHDR*>* done) {
        for (WORD c = 0; c < 2; ++c) {
            // A mono device feeds channel 0 to both sums. A device with more than two channels
            // gives only its first two.
            const WORD from = std::min<WORD>(c, static_cast<WORD>(m_device_channels - 1));
            m_sum[c] += frame ? frame[from] : 0.0f;
        }
        // The sums and the count carry over between packets, so a frame split across two packets
        // still averages all factor device frames.
        if (++m_count < m_factor) return;
        float out[2] = {m_sum[0] / float(m_factor), m_sum[1] / float(m_factor)};
        // A mono format averages the two channel averages again.
        if (m_format.nChannels == 1) out[0] = (out[0] + out[1]) / 2.0f;
        m_sum[0] = m_sum[1] = 0.0f;
        m_count = 0;
        if (m_queue.empty()) return;  // no buffer: the frame is lost, as a device overruns
        WAVEHDR* header = m_queue.front();
        const WORD bytes = static_cast<WORD>(m_format.wBitsPerSample / 8);
        for (WORD c = 0; c < m_format.nChannels; ++c)
            StoreSample(out[c], m_format.wBitsPerSample,
                        reinterpret_cast<BYTE*>(header->lpData) + header->dwBytesRecorded + c * bytes);
        header->dwBytesRecorded += m_format.nBlockAlign;
        // A buffer finishes when the next frame would not fit. With 2 bytes a frame, both 640-byte
        // and 641-byte buffers finish after 320 frames, leaving the 641st byte unused.
        if (header->dwBytesRecorded + m_format.nBlockAlign > header->dwBufferLength) done->push_back(FinishFrontLocked());
    }

    WAVEHDR* FinishFrontLocked() {
        WAVEHDR* header = m_queue.front();
        m_queue.pop_front();
        header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        return header;
    }

    void Tell(HANDLE handle, const std::vector<WAVEHDR*>& done) const {
        for (WAVEHDR* header : done) m_notifier.Notify(handle, MM_WIM_DATA, reinterpret_cast<DWORD_PTR>(header));
    }

    const WAVEFORMATEX m_format;
    const WORD m_device_channels;
    const DWORD m_factor;
    const WaveNotifier m_notifier;
    std::mutex m_mutex;
    HANDLE m_handle = nullptr;
    std::deque<WAVEHDR*> m_queue;
    bool m_running = false;
    bool m_closed = false;
    bool m_lost = false;
    float m_sum[2] = {0.0f, 0.0f};
    DWORD m_count = 0;
};

WaveInDevice::WaveInDevice(DWORD devinst, UINT number, const WaveNotifier& notifier)
    : m_devinst(devinst), m_number(number), m_notifier(notifier) {}

// Closing the capture makes any packet that still reaches it a no-op.
WaveInDevice::~WaveInDevice() {
    if (m_capture) m_capture->Close();
}

MMRESULT WaveInDevice::Open(DWORD devinst, UINT number, const WAVEFORMATEX& format, const WaveNotifier& notifier,
                            std::shared_ptr<WaveInDevice>* device) {
    machine::AudioMachine* audio = machine::CurrentMachine().Audio();
    if (!audio) return MMSYSERR_NODRIVER;
    const machine::AudioStreamFormat mix = audio->MixFormat(devinst, machine::AudioFlow::kCapture);
    // Checked against the node's capture mix rate, the same test a format query makes.
    if (!IsPlayableFormat(format, mix.sample_rate)) return WAVERR_BADFORMAT;
    std::shared_ptr<WaveInDevice> opened(new WaveInDevice(devinst, number, notifier));
    opened->m_capture = std::make_shared<Capture>(format, mix, notifier);
    if (audio->OpenStream(devinst, machine::AudioFlow::kCapture, opened->m_capture, &opened->m_stream) != ERROR_SUCCESS)
        return MMSYSERR_BADDEVICEID;
    *device = std::move(opened);
    return MMSYSERR_NOERROR;
}

void WaveInDevice::SetHandle(HANDLE handle) { m_capture->SetHandle(handle); }

MMRESULT WaveInDevice::AddBuffer(WAVEHDR* header) { return m_capture->Add(header); }

MMRESULT WaveInDevice::Start() {
    std::lock_guard lock(m_control);
    if (!m_stream) return MMSYSERR_INVALHANDLE;
    // Running is set before the stream starts so its first packet is kept, and it is cleared again
    // if the start fails.
    m_capture->SetRunning(true);
    if (m_stream->Start() != ERROR_SUCCESS) {
        m_capture->SetRunning(false);
        return MMSYSERR_ERROR;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT WaveInDevice::Stop() {
    std::lock_guard lock(m_control);
    if (!m_stream) return MMSYSERR_INVALHANDLE;
    m_stream->Stop();
    m_capture->SetRunning(false);
    // Returns only a partly filled front buffer; empty buffers stay queued.
    m_capture->Return(false);
    return MMSYSERR_NOERROR;
}

MMRESULT WaveInDevice::Reset() {
    std::lock_guard lock(m_control);
    if (!m_stream) return MMSYSERR_INVALHANDLE;
    m_stream->Stop();
    m_capture->SetRunning(false);
    // Every queued buffer goes back, filled or not.
    m_capture->Return(true);
    return MMSYSERR_NOERROR;
}

MMRESULT WaveInDevice::Close() {
    std::lock_guard lock(m_control);
    if (!m_stream) return MMSYSERR_INVALHANDLE;
    if (m_capture->AnyQueued()) return WAVERR_STILLPLAYING;
    m_capture->Close();
    // With no stream, later calls to Start, Stop, Reset and Close answer MMSYSERR_INVALHANDLE.
    m_stream.reset();
    return MMSYSERR_NOERROR;
}

bool WaveInDevice::IsQueued(const WAVEHDR* header) { return m_capture->IsQueued(header); }

}  // namespace platform::wave
