// Hands the media pipeline's WAVE reader arbitrary file images: it accepts
// or refuses with its documented results, never reads past the image, and
// what it accepts is whole frames of a format it describes consistently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/mf/mfapi.h"
#include "platform/mf/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::mf::WaveFile wave;
    const HRESULT hr = platform::mf::ParseWaveFile(data, size, &wave);
    if (hr != S_OK) {
        if (hr != MF_E_UNSUPPORTED_BYTESTREAM_TYPE && hr != MF_E_INVALID_FILE_FORMAT) std::abort();
        return 0;
    }
    if (wave.channels == 0 || wave.sample_rate == 0 || wave.block_align == 0) std::abort();
    if (wave.block_align != wave.channels * (wave.bits_per_sample / 8)) std::abort();
    if (wave.data.size() % wave.block_align != 0 || wave.data.size() > size) std::abort();
    return 0;
}
