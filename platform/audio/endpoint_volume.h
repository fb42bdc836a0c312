// The platform's IAudioEndpointVolume over one endpoint's device controls.
// Platform-internal: endpoints hand it out.
#pragma once

#include "platform/audio/endpoint_list.h"
#include "platform/audio/endpointvolume.h"

namespace platform::audio {

// A new endpoint volume with one reference in *ppv, or E_OUTOFMEMORY.
HRESULT MakeEndpointVolume(const EndpointRecord& endpoint, void** ppv);

}  // namespace platform::audio
