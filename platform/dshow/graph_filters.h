// The filters a sound-playing graph is made of: a WAVE file's source (one
// output pin) and an audio renderer bound to an endpoint (one input pin),
// with the private interface through which the graph connects and plays
// them. Platform-internal.
#pragma once

#include <memory>

#include "platform/dshow/audio_renderer_devices.h"
#include "platform/mf/wave_file.h"

namespace platform::dshow {

struct IGraphFilter : IUnknown {
    static constexpr IID kIID = {0x7A1B2C3D, 0x4E5F, 0x4A6B, {0x8C, 0x9D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x5D}};

    // The source's samples; null for a renderer.
    virtual std::shared_ptr<const mf::WaveFile> Wave() = 0;
    // The renderer's endpoint; empty for a source.
    virtual wstring16 EndpointId() = 0;

protected:
    ~IGraphFilter() = default;
};

// A pin knows its filter and direction.
struct IGraphPin : IUnknown {
    static constexpr IID kIID = {0x7A1B2C3E, 0x4E5F, 0x4A6B, {0x8C, 0x9D, 0x0E, 0x1F, 0x2A, 0x3B, 0x4C, 0x5D}};

    virtual IBaseFilter* Filter() = 0;  // no reference taken
    virtual PIN_DIRECTION Direction() = 0;

protected:
    ~IGraphPin() = default;
};

HRESULT MakeWaveSourceFilter(std::shared_ptr<const mf::WaveFile> wave, IBaseFilter** ppFilter);

}  // namespace platform::dshow
