// The media source of a WAVE file: one audio stream, selected, in the
// file's format. The session reads its samples through IWaveSamples, an
// interface of the pipeline itself. Platform-internal.
#pragma once

#include <memory>

#include "platform/mf/mfidl.h"
#include "platform/mf/wave_file.h"

namespace platform::mf {

struct IWaveSamples : IUnknown {
    static constexpr IID kIID = {0x6A1E5C10, 0x7B2D, 0x4C3E, {0x9F, 0x40, 0x51, 0x62, 0x73, 0x84, 0x95, 0xA6}};
    // Null once the source has been shut down.
    virtual std::shared_ptr<const WaveFile> Samples() = 0;

protected:
    ~IWaveSamples() = default;
};

HRESULT MakeWaveSource(std::shared_ptr<const WaveFile> wave, IMFMediaSource** source);

}  // namespace platform::mf
