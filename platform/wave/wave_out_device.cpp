/*
 * Plays an application's queued WAVEHDR buffers through the machine's render stream. Open checks
 * the format against the device's mix rate, builds a Render client and starts the stream at once.
 * From then on, the machine calls RenderPacket each period; it pulls frames from the front buffer,
 * converts them to float and hands back finished buffers. Every queue change happens under
 * Render's mutex, while MM_WOM_DONE notifications are sent after that mutex is released. m_control
 * serialises Reset and Close, and Close releases the stream only when nothing is queued.
 */
#include "platform/wave/wave_out_device.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/machine/machine_backend.h"
#include "platform/wave/wave_format_check.h"

namespace platform::wave {

// The machine's side: each period takes the next frames from the buffer at
// the front of the queue; a buffer played to its end goes back.
class WaveOutDevice::Render final : public machine::AudioStreamClient {
public:
    Render(const WAVEFORMATEX& format, const machine::AudioStreamFormat& device, WaveNotifier notifier)
        : m_format(format),
          m_device_channels(device.channels),
          m_factor(device.sample_rate / format.nSamplesPerSec),
          m_notifier(notifier) {}

    void SetHandle(HANDLE handle) {
        std::lock_guard lock(m_mutex);
        m_handle = handle;
    }

    MMRESULT Add(WAVEHDR* header) {
        {
            std::lock_guard lock(m_mutex);
            if (m_lost) return MMSYSERR_NODRIVER;
            // Clearing WHDR_DONE lets a header that was returned earlier be queued again.
            header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
            m_queue.push_back(header);
        }
        return MMSYSERR_NOERROR;
    }

    void ReturnAll() {
        std::vector<WAVEHDR*> done;
        HANDLE handle = nullptr;
        {
            std::lock_guard lock(m_mutex);
            handle = m_handle;
            while (!m_queue.empty()) done.push_back(FinishFrontLocked());
        }
        // Notifications are sent outside the lock, so a function callback may call Add or IsQueued
        // without deadlocking on m_mutex.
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

    bool CapturePacket(ULONGLONG, const float*, UINT32, bool) override { return true; }

    UINT32 RenderPacket(float* samples, UINT32 frames) override {
        std::vector<WAVEHDR*> done;
        HANDLE handle = nullptr;
        UINT32 given = 0;
        {
            std::lock_guard lock(m_mutex);
            // After close or loss, no buffer is read and no frames are given.
            if (m_closed || m_lost) return 0;
            handle = m_handle;
            while (given < frames && !m_queue.empty()) {
                WAVEHDR* header = m_queue.front();
                // A buffer (or its rest) without a whole frame has nothing to play.
                if (m_offset + m_format.nBlockAlign > header->dwBufferLength) {
                    // For example, with nBlockAlign 4 and dwBufferLength 10, m_offset stops at 8
                    // because 12 > 10, so the trailing 2 bytes are never played.
                    done.push_back(FinishFrontLocked());
                    continue;
                }
                const BYTE* frame = reinterpret_cast<const BYTE*>(header->lpData) + m_offset;
                const WORD bytes = static_cast<WORD>(m_format.wBitsPerSample / 8);
                for (WORD c = 0; c < m_device_channels; ++c) {
                    // With a mono source on a stereo device, both channels read channel 0; source
                    // channels beyond the device's count are never read.
                    const WORD from = std::min<WORD>(c, static_cast<WORD>(m_format.nChannels - 1));
                    samples[size_t(given) * m_device_channels + c] = LoadSample(frame + from * bytes, m_format.wBitsPerSample);
                }
                ++given;
                // With a factor of 3, the same source frame is written to three device frames
                // before m_offset advances one block.
                if (++m_held < m_factor) continue;
                m_held = 0;
                m_offset += m_format.nBlockAlign;
                // The buffer is finished as soon as its last whole frame is consumed, so it is
                // returned in this period rather than the next.
                if (m_offset + m_format.nBlockAlign > header->dwBufferLength) done.push_back(FinishFrontLocked());
            }
        }
        Tell(handle, done);
        return given;
    }

    // Faster than real time the machine waits a little for the rest of a
    // buffer's worth; an idle device plays silence at once.
    bool ReadyForPacket(UINT32 frames) override {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_lost || m_queue.empty()) return true;
        ULONGLONG queued = 0;
        // This counts the whole source frames left in every queued buffer, minus those already
        // played from the front one; m_held is not counted.
        for (const WAVEHDR* header : m_queue) queued += header->dwBufferLength / m_format.nBlockAlign;
        queued -= m_offset / m_format.nBlockAlign;
        // For example, with 100 source frames left, a factor of 3 and a request for 480 frames,
        // 300 < 480, so the answer is false and the machine waits.
        return queued * m_factor >= frames;
    }

    void DeviceLost() override {
        {
            std::lock_guard lock(m_mutex);
            // Once the device is closed, a loss is ignored and m_lost stays false.
            if (m_closed) return;
            m_lost = true;
        }
        // Every queued buffer goes back marked done, and later Add calls fail with
        // MMSYSERR_NODRIVER because m_lost is set.
        ReturnAll();
    }

private:
    // The caller holds m_mutex. The position is reset so the next buffer starts at its first frame
    // with a fresh hold count.
    WAVEHDR* FinishFrontLocked() {
        WAVEHDR* header = m_queue.front();
        m_queue.pop_front();
        m_offset = 0;
        m_held = 0;
        header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        return header;
    }

    void Tell(HANDLE handle, const std::vector<WAVEHDR*>& done) const {
        for (WAVEHDR* header : done) m_notifier.Notify(handle, MM_WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
    }

    const WAVEFORMATEX m_format;
    const WORD m_device_channels;
    const DWORD m_factor;
    const WaveNotifier m_notifier;
    std::mutex m_mutex;
    HANDLE m_handle = nullptr;
    std::deque<WAVEHDR*> m_queue;
    DWORD m_offset = 0;  // bytes of the front buffer played
    DWORD m_held = 0;    // device frames its current sample has been held
    bool m_closed = false;
    bool m_lost = false;
};

WaveOutDevice::WaveOutDevice(DWORD devinst, UINT number, const WaveNotifier& notifier)
    : m_devinst(devinst), m_number(number), m_notifier(notifier) {}

WaveOutDevice::~WaveOutDevice() {
    // m_render is shared with the stream; marking it closed here stops RenderPacket from reading
    // buffers once the stream members are destroyed after this body.
    if (m_render) m_render->Close();
}

MMRESULT WaveOutDevice::Open(DWORD devinst, UINT number, const WAVEFORMATEX& format, const WaveNotifier& notifier,
                             std::shared_ptr<WaveOutDevice>* device) {
    machine::AudioMachine* audio = machine::CurrentMachine().Audio();
    if (!audio) return MMSYSERR_NODRIVER;
    const machine::AudioStreamFormat mix = audio->MixFormat(devinst, machine::AudioFlow::kRender);
    // The format can only be checked against the device's own sample rate.
    if (!IsPlayableFormat(format, mix.sample_rate)) return WAVERR_BADFORMAT;
    std::shared_ptr<WaveOutDevice> opened(new WaveOutDevice(devinst, number, notifier));
    opened->m_render = std::make_shared<Render>(format, mix, notifier);
    // On any failure, *device is untouched and the partly built device is released with opened.
    if (audio->OpenStream(devinst, machine::AudioFlow::kRender, opened->m_render, &opened->m_stream) != ERROR_SUCCESS)
        return MMSYSERR_BADDEVICEID;
    // A stream that will not start is reported as MMSYSERR_ALLOCATED.
    if (opened->m_stream->Start() != ERROR_SUCCESS) return MMSYSERR_ALLOCATED;
    *device = std::move(opened);
    return MMSYSERR_NOERROR;
}

void WaveOutDevice::SetHandle(HANDLE handle) { m_render->SetHandle(handle); }

MMRESULT WaveOutDevice::Write(WAVEHDR* header) { return m_render->Add(header); }

MMRESULT WaveOutDevice::Reset() {
    std::lock_guard lock(m_control);
    // m_stream is null only after a successful Close.
    if (!m_stream) return MMSYSERR_INVALHANDLE;
    m_render->ReturnAll();
    return MMSYSERR_NOERROR;
}

MMRESULT WaveOutDevice::Close() {
    std::lock_guard lock(m_control);
    if (!m_stream) return MMSYSERR_INVALHANDLE;
    // Close does not return buffers itself; the application must Reset first to get them back.
    if (m_render->AnyQueued()) return WAVERR_STILLPLAYING;
    m_render->Close();
    // m_closed is set before the stream is released, so a later RenderPacket gives 0 frames.
    m_stream.reset();
    return MMSYSERR_NOERROR;
}

bool WaveOutDevice::IsQueued(const WAVEHDR* header) { return m_render->IsQueued(header); }

}  // namespace platform::wave
