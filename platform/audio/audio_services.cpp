/*
 * Builds the COM objects that an audio client hands out as services. The capture and render
 * services pass every call straight to a shared EndpointStream, and the session control passes its
 * calls to a shared SessionListeners. Each stream service also holds a ComPtr to the IAudioClient
 * it came from. Hand allocates with nothrow new, so running out of memory returns E_OUTOFMEMORY
 * instead of throwing. On success it stores the requested interface pointer in *ppv. On failure it
 * leaves *ppv as it was.
 */
#include "platform/audio/audio_services.h"

#include <new>

#include "platform/com/com_object.h"

namespace platform::audio {
namespace {

class CaptureService final : public ComObject<IAudioCaptureClient> {
public:
    CaptureService(ComPtr<IAudioClient> client, std::shared_ptr<EndpointStream> stream)
        : m_client(std::move(client)), m_stream(std::move(stream)) {}

    HRESULT GetBuffer(BYTE** ppData, UINT32* pNumFramesToRead, DWORD* pdwFlags, UINT64* pu64DevicePosition,
                      UINT64* pu64QPCPosition) override {
        // Forwards the call unchanged, so every check on pointers and packet order is left to
        // EndpointStream.
        return m_stream->GetPacket(ppData, pNumFramesToRead, pdwFlags, pu64DevicePosition, pu64QPCPosition);
    }
    HRESULT ReleaseBuffer(UINT32 NumFramesRead) override { return m_stream->ReleasePacket(NumFramesRead); }
    HRESULT GetNextPacketSize(UINT32* pNumFramesInNextPacket) override {
        return m_stream->NextPacketFrames(pNumFramesInNextPacket);
    }

private:
    // No method reads this. It is held only for its reference, so the client stays alive as long
    // as the service does.
    ComPtr<IAudioClient> m_client;
    std::shared_ptr<EndpointStream> m_stream;
};

class RenderService final : public ComObject<IAudioRenderClient> {
public:
    RenderService(ComPtr<IAudioClient> client, std::shared_ptr<EndpointStream> stream)
        : m_client(std::move(client)), m_stream(std::move(stream)) {}

    HRESULT GetBuffer(UINT32 NumFramesRequested, BYTE** ppData) override {
        return m_stream->GetRenderBuffer(NumFramesRequested, ppData);
    }
    HRESULT ReleaseBuffer(UINT32 NumFramesWritten, DWORD dwFlags) override {
        return m_stream->ReleaseRenderBuffer(NumFramesWritten, dwFlags);
    }

private:
    ComPtr<IAudioClient> m_client;
    std::shared_ptr<EndpointStream> m_stream;
};

class SessionControl final : public ComObject<IAudioSessionControl> {
public:
    explicit SessionControl(std::shared_ptr<SessionListeners> session) : m_session(std::move(session)) {}

    HRESULT GetState(AudioSessionState* pRetVal) override {
        // This check is made here because SessionListeners::State only returns a value and cannot
        // report a bad output pointer.
        if (!pRetVal) return E_POINTER;
        *pRetVal = m_session->State();
        return S_OK;
    }
    HRESULT RegisterAudioSessionNotification(IAudioSessionEvents* NewNotifications) override {
        // No null or duplicate check is made here; whatever SessionListeners::Add returns goes
        // back to the caller as it is.
        return m_session->Add(NewNotifications);
    }
    HRESULT UnregisterAudioSessionNotification(IAudioSessionEvents* NewNotifications) override {
        return m_session->Remove(NewNotifications);
    }

private:
    std::shared_ptr<SessionListeners> m_session;
};

template <typename Object, typename Interface, typename... Args>
HRESULT Hand(void** ppv, Args&&... args) {
    auto* object = new (std::nothrow) Object(std::forward<Args>(args)...);
    if (!object) return E_OUTOFMEMORY;
    *ppv = static_cast<Interface*>(object);
    return S_OK;
}

}  // namespace

HRESULT MakeCaptureService(ComPtr<IAudioClient> client, std::shared_ptr<EndpointStream> stream, void** ppv) {
    return Hand<CaptureService, IAudioCaptureClient>(ppv, std::move(client), std::move(stream));
}

HRESULT MakeRenderService(ComPtr<IAudioClient> client, std::shared_ptr<EndpointStream> stream, void** ppv) {
    return Hand<RenderService, IAudioRenderClient>(ppv, std::move(client), std::move(stream));
}

HRESULT MakeSessionControl(std::shared_ptr<SessionListeners> session, void** ppv) {
    return Hand<SessionControl, IAudioSessionControl>(ppv, std::move(session));
}

}  // namespace platform::audio
