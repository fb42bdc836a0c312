// The platform's IAudioClient on one endpoint and its capture, render and
// session services. Platform-internal: endpoints hand them out.
#pragma once

#include <memory>
#include <mutex>

#include "platform/audio/audioclient.h"
#include "platform/audio/endpoint_stream.h"
#include "platform/com/com_object.h"

namespace platform::audio {

// The mix format of a machine format: WAVEFORMATEXTENSIBLE, 32-bit float.
WAVEFORMATEXTENSIBLE MixFormatOf(const machine::AudioStreamFormat& format);

// The class is final and its destructor is private. Outside code therefore cannot put one on the
// stack or delete it directly; destruction has to go through the base's virtual destructor.
class AudioClient final : public ComObject<IAudioClient> {
public:
    // Takes everything that stays fixed for the client's life: device instance, direction, machine
    // stream format and device period in frames.
    AudioClient(DWORD devinst, machine::AudioFlow flow, machine::AudioStreamFormat format, UINT32 period_frames);

    HRESULT Initialize(AUDCLNT_SHAREMODE ShareMode, DWORD StreamFlags, REFERENCE_TIME hnsBufferDuration,
                       REFERENCE_TIME hnsPeriodicity, const WAVEFORMATEX* pFormat,
                       const GUID* AudioSessionGuid) override;
    HRESULT GetBufferSize(UINT32* pNumBufferFrames) override;
    HRESULT GetStreamLatency(REFERENCE_TIME* phnsLatency) override;
    HRESULT GetCurrentPadding(UINT32* pNumPaddingFrames) override;
    HRESULT IsFormatSupported(AUDCLNT_SHAREMODE ShareMode, const WAVEFORMATEX* pFormat,
                              WAVEFORMATEX** ppClosestMatch) override;
    HRESULT GetMixFormat(WAVEFORMATEX** ppDeviceFormat) override;
    HRESULT GetDevicePeriod(REFERENCE_TIME* phnsDefaultDevicePeriod, REFERENCE_TIME* phnsMinimumDevicePeriod) override;
    HRESULT Start() override;
    HRESULT Stop() override;
    HRESULT Reset() override;
    HRESULT SetEventHandle(HANDLE eventHandle) override;
    HRESULT GetService(REFIID riid, void** ppv) override;

private:
    ~AudioClient() override;
    bool IsMixFormat(const WAVEFORMATEX& format) const;
    // The stream, or null with *hr set when the client cannot stream now.
    std::shared_ptr<EndpointStream> StreamOrError(HRESULT* hr);

    // These four are const and set only by the constructor, so reading them never needs m_mutex.
    const DWORD m_devinst;
    const machine::AudioFlow m_flow;
    const machine::AudioStreamFormat m_format;
    const UINT32 m_period_frames;
    // Created for each client and held by shared_ptr. A SessionControl given this pointer keeps
    // the listener set alive on its own, even after the client is gone.
    const std::shared_ptr<SessionListeners> m_session = std::make_shared<SessionListeners>();
    std::mutex m_mutex;
    bool m_initialized = false;
    DWORD m_stream_flags = 0;
    UINT32 m_buffer_frames = 0;
    bool m_event_set = false;
    bool m_running = false;
    // Held by shared_ptr because the capture and render services made by MakeCaptureService and
    // MakeRenderService each keep their own reference to the stream they are given.
    std::shared_ptr<EndpointStream> m_stream;
    std::unique_ptr<machine::AudioStream> m_machine_stream;
};

}  // namespace platform::audio
