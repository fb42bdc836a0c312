/*
 * Plays a wave through a shared-mode audio endpoint, driven by the client's buffer event. Open
 * resolves the endpoint, initialises the client in the endpoint's mix format and passes the pieces
 * to the constructor. Start fills the buffer ahead, starts the client and launches a thread that
 * refills on each event and reports the end or an error through the handlers. Join is used by
 * Pause, Stop, Start and the destructor: it signals the stop event and waits, so at most one
 * playback thread runs at a time. m_position is the next output frame to queue.
 */
#include "platform/mf/audio_renderer.h"

#include <vector>

#include "platform/audio/mmdeviceapi.h"
#include "platform/com/com_memory.h"
#include "platform/com/com_runtime.h"
#include "platform/sync/synch.h"

namespace platform::mf {
namespace {

// This is the buffer duration requested; the actual size is read back with GetBufferSize.
constexpr REFERENCE_TIME kBufferDuration = 1'000'000;  // 100 ms
// How long the thread waits for a period before it looks again anyway.
constexpr DWORD kWakeMs = 200;

HRESULT OpenEndpoint(const std::u16string& endpoint_id, ComPtr<IMMDevice>* endpoint) {
    ComPtr<IMMDeviceEnumerator> enumerator;
    HRESULT hr = CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER, IMMDeviceEnumerator::kIID,
                                  enumerator.PutVoid());
    if (FAILED(hr)) return hr;
    // An empty id takes the default multimedia render endpoint, which skips the state check that a
    // named endpoint gets.
    if (endpoint_id.empty()) return enumerator->GetDefaultAudioEndpoint(eRender, eMultimedia, endpoint->Put());
    if (FAILED(hr = enumerator->GetDevice(endpoint_id.c_str(), endpoint->Put()))) return hr;
    DWORD state = 0;
    if (FAILED(hr = (*endpoint)->GetState(&state))) return hr;
    // A named endpoint in any state other than active fails as invalidated.
    return state == DEVICE_STATE_ACTIVE ? S_OK : AUDCLNT_E_DEVICE_INVALIDATED;
}

}  // namespace

HRESULT AudioRenderer::Open(const std::u16string& endpoint_id, std::shared_ptr<const WaveFile> wave,
                            std::unique_ptr<AudioRenderer>* renderer) {
    ComPtr<IMMDevice> endpoint;
    HRESULT hr = OpenEndpoint(endpoint_id, &endpoint);
    if (FAILED(hr)) return hr;
    ComPtr<IAudioClient> client;
    if (FAILED(hr = endpoint->Activate(IAudioClient::kIID, CLSCTX_INPROC_SERVER, nullptr, client.PutVoid()))) return hr;
    WAVEFORMATEX* mix = nullptr;
    if (FAILED(hr = client->GetMixFormat(&mix))) return hr;
    // Copied before the allocation is freed, because the converter needs its rate and channel
    // count later.
    const WAVEFORMATEX format = *mix;
    // Event-driven shared mode. The periodicity is 0, as shared mode requires, and NOPERSIST keeps
    // volume changes from being saved.
    hr = client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST,
                            kBufferDuration, 0, mix, nullptr);
    CoTaskMemFree(mix);
    if (FAILED(hr)) return hr;
    UINT32 buffer_frames = 0;
    ComPtr<IAudioRenderClient> render;
    if (FAILED(hr = client->GetBufferSize(&buffer_frames))) return hr;
    if (FAILED(hr = client->GetService(IAudioRenderClient::kIID, render.PutVoid()))) return hr;
    // An auto-reset event, so each signal wakes the thread once.
    const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!event) return E_OUTOFMEMORY;
    // The event is closed here because no renderer owns it yet.
    if (FAILED(hr = client->SetEventHandle(event))) {
        CloseHandle(event);
        return hr;
    }
    // *renderer is set only when every step has succeeded.
    renderer->reset(new AudioRenderer(std::move(wave), std::move(client), std::move(render), event, format,
                                      buffer_frames));
    return S_OK;
}

AudioRenderer::AudioRenderer(std::shared_ptr<const WaveFile> wave, ComPtr<IAudioClient> client,
                             ComPtr<IAudioRenderClient> render, HANDLE event, const WAVEFORMATEX& mix,
                             UINT32 buffer_frames)
    : m_wave(std::move(wave)),
      m_converter(*m_wave, mix.nSamplesPerSec, mix.nChannels),
      m_client(std::move(client)),
      m_render(std::move(render)),
      m_event(event),
      m_stop_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_buffer_frames(buffer_frames) {}

AudioRenderer::~AudioRenderer() {
    // The thread is stopped before the client so that Play cannot call into a client that is being
    // torn down.
    Join();
    m_client->Stop();
    // The client goes before the event it signals.
    m_render.Reset();
    m_client.Reset();
    CloseHandle(m_event);
    if (m_stop_event) CloseHandle(m_stop_event);
}

HRESULT AudioRenderer::Start(EndHandler ended, ErrorHandler failed) {
    if (!m_stop_event) return E_OUTOFMEMORY;
    Join();
    // Cleared after Join so that a stop left over from the previous run does not end the new
    // thread at once.
    ResetEvent(m_stop_event);
    HRESULT hr = Fill();  // a full buffer before the first period
    if (SUCCEEDED(hr)) hr = m_client->Start();
    if (FAILED(hr)) return hr;
    // The thread uses this, so the renderer must outlive it; the Join in the destructor ensures
    // that.
    m_thread = std::thread([this, ended = std::move(ended), failed = std::move(failed)] { Play(ended, failed); });
    return S_OK;
}

void AudioRenderer::Join() {
    // With no thread this does nothing. A thread that has already ended by itself is still
    // joinable and is reaped here.
    if (!m_thread.joinable()) return;
    SetEvent(m_stop_event);
    m_thread.join();
}

void AudioRenderer::Pause() {
    Join();
    m_client->Stop();
}

void AudioRenderer::Stop() {
    Pause();
    // Discards the queued audio, and the position goes back to the start.
    m_client->Reset();
    m_position = 0;
}

// Clamped to the end of the output; the new position takes effect at the next Fill.
void AudioRenderer::Seek(ULONGLONG frame) { m_position = std::min(frame, m_converter.OutputFrames()); }

// Queues as much of the rest as there is room for.
HRESULT AudioRenderer::Fill() {
    UINT32 padding = 0;
    HRESULT hr = m_client->GetCurrentPadding(&padding);
    if (FAILED(hr)) return hr;
    const ULONGLONG position = m_position;
    // The frames still to convert; this is 0 once the position has reached or passed the end.
    const ULONGLONG left = m_converter.OutputFrames() - std::min(position, m_converter.OutputFrames());
    // Limited by the free space in the buffer. For example, a 4800-frame buffer with 1200 frames
    // still padded and 10000 frames left gives 3600.
    const UINT32 frames = static_cast<UINT32>(std::min<ULONGLONG>(m_buffer_frames - padding, left));
    // Nothing to write when the buffer is full or the wave has finished.
    if (frames == 0) return S_OK;
    BYTE* data = nullptr;
    if (FAILED(hr = m_render->GetBuffer(frames, &data))) return hr;
    m_converter.Convert(position, reinterpret_cast<float*>(data), frames);
    if (FAILED(hr = m_render->ReleaseBuffer(frames, 0))) return hr;
    // The position advances only after ReleaseBuffer succeeds, so after a failure the same frames
    // are queued again next time.
    m_position = position + frames;
    return S_OK;
}

void AudioRenderer::Play(EndHandler ended, ErrorHandler failed) {
    // Stop comes first, so when both events are signalled, WaitForMultipleObjects reports the
    // stop.
    const HANDLE waits[] = {m_stop_event, m_event};
    while (true) {
        // A timeout also falls through to Fill, so the buffer still gets refilled if an event is
        // missed.
        const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, kWakeMs);
        if (woke == WAIT_OBJECT_0) return;
        HRESULT hr = Fill();
        UINT32 padding = 0;
        if (SUCCEEDED(hr)) hr = m_client->GetCurrentPadding(&padding);
        if (FAILED(hr)) {
            // The thread ends after reporting; stopping the client is left to Pause, Stop or the
            // destructor.
            failed(hr);
            return;
        }
        // Playback ends only when every frame has been queued and the device has played them all
        // (padding 0), so the tail is not cut off.
        if (m_position >= m_converter.OutputFrames() && padding == 0) {
            m_client->Stop();
            // ended runs on the playback thread, so it must not destroy the renderer or call Pause
            // or Stop, because those join this thread.
            ended();
            return;
        }
    }
}

}  // namespace platform::mf
