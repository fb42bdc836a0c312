// The devices of the audio renderer category: for each active render
// endpoint a renderer under the wave output device's product name (cut to
// 31 characters), then one under the endpoint's full friendly name, as the
// framework lists its wave-output and its endpoint renderers. None without
// the endpoint services. Platform-internal.
#pragma once

#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/dshow/strmif.h"
#include "platform/types/wstr.h"

namespace platform::dshow {

struct AudioRendererDevice {
    wstring16 friendly_name;
    wstring16 endpoint_id;  // where it plays
};

std::vector<AudioRendererDevice> FindAudioRenderers();

// The renderer filter of a device (the sound plays on its endpoint).
HRESULT MakeAudioRendererFilter(const AudioRendererDevice& device, REFIID riid, void** ppv);
// The monikers of the category, in the order above.
std::vector<ComPtr<IMoniker>> AudioRendererMonikers();

}  // namespace platform::dshow
