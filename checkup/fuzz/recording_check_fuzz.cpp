// Hands the recording check arbitrary file images: whatever the bytes, it
// gives a verdict (a problem or a pass) and never reads past the image.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "checkup/recording_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<BYTE> bytes(data, data + size);
    const RecordingCheck check = CheckRecordingBytes(bytes);
    // A pass needs the beep it describes, measured in real numbers.
    if (check.Passed() && (!check.bBeepFound || !std::isfinite(check.fBeepLevelDb) ||
                           !std::isfinite(check.fNoiseLevelDb) || !std::isfinite(check.fBeepAtSeconds))) {
        std::abort();
    }
    return 0;
}
