// The services an audio client hands out: capture and render packets, and
// its session's control. Each keeps its client alive. Platform-internal.
#pragma once

#include <memory>

#include "platform/audio/audioclient.h"
#include "platform/audio/endpoint_stream.h"
#include "platform/com/com_ptr.h"

namespace platform::audio {

HRESULT MakeCaptureService(ComPtr<IAudioClient> client, std::shared_ptr<EndpointStream> stream, void** ppv);
HRESULT MakeRenderService(ComPtr<IAudioClient> client, std::shared_ptr<EndpointStream> stream, void** ppv);
HRESULT MakeSessionControl(std::shared_ptr<SessionListeners> session, void** ppv);

}  // namespace platform::audio
