/*
 * Implements a shared-mode audio client that accepts only 32-bit float in the device's own channel
 * count and rate, on top of the machine backend's audio streams. Initialize checks the format,
 * rounds the buffer up to whole periods, opens a machine stream that feeds a new EndpointStream,
 * and marks the client initialized only after that succeeds. Every later stream call goes through
 * StreamOrError, which reports an uninitialized client or a lost device. m_mutex guards the
 * client's fields; Padding reads and session state changes happen outside it. Capture and render
 * services and the session control share the stream and the session with the client.
 */
#include "platform/audio/audio_client.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/audio_services.h"
#include "platform/com/com_memory.h"
#include "platform/com/com_ptr.h"
#include "platform/machine/machine_backend.h"

namespace platform::audio {
namespace {

// REFERENCE_TIME counts 100-nanosecond units, so one second is 10,000,000.
constexpr REFERENCE_TIME kUnitsPerSecond = 10'000'000;

// Success maps to S_OK, a disconnected or missing device to AUDCLNT_E_DEVICE_INVALIDATED, and any
// other machine error to AUDCLNT_E_DEVICE_IN_USE.
HRESULT FromMachineError(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS: return S_OK;
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_FILE_NOT_FOUND: return AUDCLNT_E_DEVICE_INVALIDATED;
    default: return AUDCLNT_E_DEVICE_IN_USE;
    }
}

}  // namespace

// Builds the float mix format; for example, 2 channels at 48000 Hz give nBlockAlign 8 and
// nAvgBytesPerSec 384000, and cbSize is the 22 extension bytes. One channel maps to front centre,
// and every other count to front left and right.
WAVEFORMATEXTENSIBLE MixFormatOf(const machine::AudioStreamFormat& format) {
    WAVEFORMATEXTENSIBLE mix{};
    mix.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    mix.Format.nChannels = format.channels;
    mix.Format.nSamplesPerSec = format.sample_rate;
    mix.Format.nBlockAlign = static_cast<WORD>(format.channels * sizeof(float));
    mix.Format.nAvgBytesPerSec = format.sample_rate * mix.Format.nBlockAlign;
    mix.Format.wBitsPerSample = 32;
    mix.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    mix.Samples.wValidBitsPerSample = 32;
    mix.dwChannelMask = format.channels == 1 ? SPEAKER_FRONT_CENTER : SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    mix.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    return mix;
}

AudioClient::AudioClient(DWORD devinst, machine::AudioFlow flow, machine::AudioStreamFormat format,
                         UINT32 period_frames)
    : m_devinst(devinst), m_flow(flow), m_format(format), m_period_frames(period_frames) {}

// Closes the EndpointStream, which services may still share, before the machine stream is
// released.
AudioClient::~AudioClient() {
    if (m_stream) m_stream->Close();
    m_machine_stream.reset();
}

// Channels, rate, bit depth and block alignment must all match exactly; after that a plain IEEE
// float tag is enough, while an extensible format needs cbSize of at least 22 before its SubFormat
// is read.
bool AudioClient::IsMixFormat(const WAVEFORMATEX& format) const {
    if (format.nChannels != m_format.channels || format.nSamplesPerSec != m_format.sample_rate ||
        format.wBitsPerSample != 32 || format.nBlockAlign != m_format.channels * sizeof(float))
        return false;
    if (format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return true;
    if (format.wFormatTag != WAVE_FORMAT_EXTENSIBLE || format.cbSize < 22) return false;
    const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
    return extensible.SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
}

HRESULT AudioClient::Initialize(AUDCLNT_SHAREMODE ShareMode, DWORD StreamFlags, REFERENCE_TIME hnsBufferDuration,
                                REFERENCE_TIME hnsPeriodicity, const WAVEFORMATEX* pFormat, const GUID*) {
    if (!pFormat) return E_POINTER;
    // Exclusive mode is refused before any other argument is checked.
    if (ShareMode == AUDCLNT_SHAREMODE_EXCLUSIVE) return AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED;
    const DWORD known = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST;
    // Only the event-callback and no-persist flags are accepted, periodicity must be 0, and a
    // negative duration is rejected.
    if (ShareMode != AUDCLNT_SHAREMODE_SHARED || (StreamFlags & ~known) || hnsBufferDuration < 0 ||
        hnsPeriodicity != 0)
        return E_INVALIDARG;
    if (!IsMixFormat(*pFormat)) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    std::lock_guard lock(m_mutex);
    if (m_initialized) return AUDCLNT_E_ALREADY_INITIALIZED;
    // The requested duration is rounded up to frames, then to whole periods, with at least two; at
    // 48000 Hz with 480-frame periods, 200000 units give 960 frames and 2 periods, and 0 or 100000
    // units also give 2 periods.
    const REFERENCE_TIME asked = (hnsBufferDuration * m_format.sample_rate + kUnitsPerSecond - 1) / kUnitsPerSecond;
    const UINT32 periods = std::max<UINT32>(2, static_cast<UINT32>((asked + m_period_frames - 1) / m_period_frames));
    // The stream is opened before any field is set, so a failed open leaves the client
    // uninitialized and a later Initialize can try again.
    auto stream = std::make_shared<EndpointStream>(m_flow, m_format, periods * m_period_frames, m_session);
    machine::AudioMachine* audio = machine::CurrentMachine().Audio();
    std::unique_ptr<machine::AudioStream> machine_stream;
    // A machine without audio counts as a missing device, which maps to
    // AUDCLNT_E_DEVICE_INVALIDATED.
    const DWORD error = audio ? audio->OpenStream(m_devinst, m_flow, stream, &machine_stream) : ERROR_FILE_NOT_FOUND;
    if (error != ERROR_SUCCESS) return FromMachineError(error);
    m_stream = std::move(stream);
    m_machine_stream = std::move(machine_stream);
    m_buffer_frames = periods * m_period_frames;
    m_stream_flags = StreamFlags;
    m_initialized = true;
    return S_OK;
}

// The caller must hold m_mutex; once the stream is lost, every call that goes through here fails
// with AUDCLNT_E_DEVICE_INVALIDATED.
std::shared_ptr<EndpointStream> AudioClient::StreamOrError(HRESULT* hr) {
    if (!m_initialized) {
        *hr = AUDCLNT_E_NOT_INITIALIZED;
        return nullptr;
    }
    if (m_stream->Lost()) {
        *hr = AUDCLNT_E_DEVICE_INVALIDATED;
        return nullptr;
    }
    *hr = S_OK;
    return m_stream;
}

HRESULT AudioClient::GetBufferSize(UINT32* pNumBufferFrames) {
    if (!pNumBufferFrames) return E_POINTER;
    std::lock_guard lock(m_mutex);
    HRESULT hr = S_OK;
    if (!StreamOrError(&hr)) return hr;
    *pNumBufferFrames = m_buffer_frames;
    return S_OK;
}

HRESULT AudioClient::GetStreamLatency(REFERENCE_TIME* phnsLatency) {
    if (!phnsLatency) return E_POINTER;
    std::lock_guard lock(m_mutex);
    HRESULT hr = S_OK;
    if (!StreamOrError(&hr)) return hr;
    *phnsLatency = REFERENCE_TIME(m_period_frames) * kUnitsPerSecond / m_format.sample_rate;
    return S_OK;
}

HRESULT AudioClient::GetCurrentPadding(UINT32* pNumPaddingFrames) {
    if (!pNumPaddingFrames) return E_POINTER;
    // A local reference to the stream lets Padding run without m_mutex held.
    std::shared_ptr<EndpointStream> stream;
    HRESULT hr = S_OK;
    {
        std::lock_guard lock(m_mutex);
        stream = StreamOrError(&hr);
    }
    if (!stream) return hr;
    *pNumPaddingFrames = stream->Padding();
    return S_OK;
}

HRESULT AudioClient::IsFormatSupported(AUDCLNT_SHAREMODE ShareMode, const WAVEFORMATEX* pFormat,
                                       WAVEFORMATEX** ppClosestMatch) {
    // The closest match is cleared first, so every return leaves it either null or set.
    if (ppClosestMatch) *ppClosestMatch = nullptr;
    if (!pFormat) return E_POINTER;
    if (ShareMode == AUDCLNT_SHAREMODE_EXCLUSIVE) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    if (IsMixFormat(*pFormat)) return S_OK;
    // A format that does not match needs somewhere to put the closest match; without that, the
    // call returns E_POINTER.
    if (!ppClosestMatch) return E_POINTER;
    const bool pcm_like = pFormat->wFormatTag == WAVE_FORMAT_PCM || pFormat->wFormatTag == WAVE_FORMAT_IEEE_FLOAT ||
                          pFormat->wFormatTag == WAVE_FORMAT_EXTENSIBLE;
    // Only PCM, float or extensible formats with nonzero channels and rate get a suggestion; any
    // other format is reported unsupported.
    if (!pcm_like || pFormat->nChannels == 0 || pFormat->nSamplesPerSec == 0) return AUDCLNT_E_UNSUPPORTED_FORMAT;
    // S_FALSE comes with the mix format as the closest match; GetMixFormat fails here only when
    // allocation fails.
    return GetMixFormat(ppClosestMatch) == S_OK ? S_FALSE : E_OUTOFMEMORY;
}

HRESULT AudioClient::GetMixFormat(WAVEFORMATEX** ppDeviceFormat) {
    if (!ppDeviceFormat) return E_POINTER;
    *ppDeviceFormat = nullptr;
    const WAVEFORMATEXTENSIBLE mix = MixFormatOf(m_format);
    // The block comes from CoTaskMemAlloc, so the caller frees it with CoTaskMemFree.
    void* block = CoTaskMemAlloc(sizeof mix);
    if (!block) return E_OUTOFMEMORY;
    std::memcpy(block, &mix, sizeof mix);
    *ppDeviceFormat = static_cast<WAVEFORMATEX*>(block);
    return S_OK;
}

HRESULT AudioClient::GetDevicePeriod(REFERENCE_TIME* phnsDefaultDevicePeriod, REFERENCE_TIME* phnsMinimumDevicePeriod) {
    // Either output may be null, but not both; both get the same one-period value, even before
    // Initialize.
    if (!phnsDefaultDevicePeriod && !phnsMinimumDevicePeriod) return E_POINTER;
    const REFERENCE_TIME period = REFERENCE_TIME(m_period_frames) * kUnitsPerSecond / m_format.sample_rate;
    if (phnsDefaultDevicePeriod) *phnsDefaultDevicePeriod = period;
    if (phnsMinimumDevicePeriod) *phnsMinimumDevicePeriod = period;
    return S_OK;
}

HRESULT AudioClient::Start() {
    {
        std::lock_guard lock(m_mutex);
        HRESULT hr = S_OK;
        if (!StreamOrError(&hr)) return hr;
        if (m_running) return AUDCLNT_E_NOT_STOPPED;
        // A stream set up for event callbacks cannot start until SetEventHandle has succeeded.
        if ((m_stream_flags & AUDCLNT_STREAMFLAGS_EVENTCALLBACK) && !m_event_set) return AUDCLNT_E_EVENTHANDLE_NOT_SET;
        // If the machine stream fails to start, m_running stays false and the session state is
        // left unchanged.
        if (FAILED(hr = FromMachineError(m_machine_stream->Start()))) return hr;
        m_running = true;
    }
    // The session state changes only after the lock has been released.
    m_session->SetState(AudioSessionStateActive);
    return S_OK;
}

HRESULT AudioClient::Stop() {
    {
        std::lock_guard lock(m_mutex);
        HRESULT hr = S_OK;
        if (!StreamOrError(&hr)) return hr;
        // Stopping a stopped client returns S_FALSE and leaves the session state as it is.
        if (!m_running) return S_FALSE;
        m_machine_stream->Stop();
        m_running = false;
    }
    m_session->SetState(AudioSessionStateInactive);
    return S_OK;
}

HRESULT AudioClient::Reset() {
    std::lock_guard lock(m_mutex);
    HRESULT hr = S_OK;
    if (!StreamOrError(&hr)) return hr;
    // The stream can be reset only while it is stopped.
    if (m_running) return AUDCLNT_E_NOT_STOPPED;
    m_stream->Reset();
    return S_OK;
}

HRESULT AudioClient::SetEventHandle(HANDLE eventHandle) {
    if (!eventHandle) return E_INVALIDARG;
    std::lock_guard lock(m_mutex);
    HRESULT hr = S_OK;
    if (!StreamOrError(&hr)) return hr;
    // A handle is accepted only when Initialize was given AUDCLNT_STREAMFLAGS_EVENTCALLBACK.
    if (!(m_stream_flags & AUDCLNT_STREAMFLAGS_EVENTCALLBACK)) return AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED;
    m_stream->SetEventHandle(eventHandle);
    m_event_set = true;
    return S_OK;
}

HRESULT AudioClient::GetService(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    std::lock_guard lock(m_mutex);
    HRESULT hr = S_OK;
    if (!StreamOrError(&hr)) return hr;
    // Session control is offered for either flow; the capture and render services need the
    // matching flow and otherwise return AUDCLNT_E_WRONG_ENDPOINT_TYPE.
    if (riid == IAudioSessionControl::kIID) return MakeSessionControl(m_session, ppv);
    const bool capture = m_flow == machine::AudioFlow::kCapture;
    if (riid == IAudioCaptureClient::kIID) {
        if (!capture) return AUDCLNT_E_WRONG_ENDPOINT_TYPE;
        // The service holds its own reference to this client, taken with Share, and shares its
        // stream.
        return MakeCaptureService(ComPtr<IAudioClient>::Share(this), m_stream, ppv);
    }
    if (riid == IAudioRenderClient::kIID) {
        if (capture) return AUDCLNT_E_WRONG_ENDPOINT_TYPE;
        return MakeRenderService(ComPtr<IAudioClient>::Share(this), m_stream, ppv);
    }
    return E_NOINTERFACE;
}

}  // namespace platform::audio
