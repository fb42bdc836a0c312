// Reading WAVE files for the media pipeline: the RIFF structure is checked
// throughout (every chunk inside the file and the RIFF size, one format
// chunk before the data, a format the pipeline can play whose sizes agree),
// and whatever fails a check is refused with a result, never read past.
// Platform-internal.
#pragma once

#include <string>
#include <vector>

#include "platform/types/wintypes.h"

namespace platform::mf {

struct WaveFile {
    bool floating_point = false;  // else integer PCM
    WORD channels = 0;
    DWORD sample_rate = 0;
    WORD bits_per_sample = 0;  // of the container: 8, 16, 24, 32 (PCM) or 32, 64 (float)
    WORD block_align = 0;
    std::vector<BYTE> data;  // whole frames only

    ULONGLONG frames() const { return block_align ? data.size() / block_align : 0; }
};

// Files larger than this are refused rather than read into memory.
constexpr ULONGLONG kMaxWaveFileBytes = 512ull << 20;

// A whole file image: S_OK; MF_E_UNSUPPORTED_BYTESTREAM_TYPE when it is no
// RIFF WAVE file; MF_E_INVALID_FILE_FORMAT when it is a damaged one or one
// in a format the pipeline cannot play.
HRESULT ParseWaveFile(const BYTE* bytes, size_t size, WaveFile* wave);
// Reads and parses a file (HRESULT_FROM_WIN32 of the file error when it
// cannot be opened or read).
HRESULT ReadWaveFile(const std::u16string& path, WaveFile* wave);

}  // namespace platform::mf
