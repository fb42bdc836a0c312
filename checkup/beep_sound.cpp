/*
 * Builds the beep's WAVE file in memory on the first request and serves it as the program's only
 * resource.
 */
#include "checkup/beep_sound.h"

#include <vector>

#include "platform/types/wstr.h"

namespace {

// Little-endian, low byte first, as RIFF stores numbers.
void Put16(std::vector<BYTE>& out, WORD value) {
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

void Put32(std::vector<BYTE>& out, DWORD value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

void PutTag(std::vector<BYTE>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// The lead-in's faint hiss: a fixed pattern within +/-35.
SHORT LeadIn(DWORD i) { return static_cast<SHORT>(int((i * 37 + 11) % 71) - 35); }

SHORT BeepSample(DWORD i) {
    // Example: samples 0 to 90 are the lead-in, 91 to 170 the first high half-period, 171 to 250
    // low, and so on.
    if (i < kBeepLeadInSamples) return LeadIn(i);
    const bool bHigh = ((i - kBeepLeadInSamples) / kBeepHalfPeriodSamples) % 2 == 0;
    return bHigh ? kBeepAmplitude : static_cast<SHORT>(-kBeepAmplitude);
}

std::vector<BYTE> MakeBeep() {
    constexpr DWORD kDataBytes = kBeepSamples * 2;
    std::vector<BYTE> bytes;
    bytes.reserve(44 + kDataBytes);
    PutTag(bytes, "RIFF");
    // The RIFF size counts what follows it: "WAVE" (4), the fmt chunk (24) and the data header
    // (8), 36 in all, plus the samples.
    Put32(bytes, 36 + kDataBytes);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    Put32(bytes, 16);
    Put16(bytes, 1);          // PCM
    Put16(bytes, 1);          // one channel
    Put32(bytes, 48000);      // samples per second
    Put32(bytes, 96000);      // bytes per second
    Put16(bytes, 2);          // block alignment
    Put16(bytes, 16);         // bits per sample
    PutTag(bytes, "data");
    Put32(bytes, kDataBytes);
    for (DWORD i = 0; i < kBeepSamples; ++i) Put16(bytes, static_cast<WORD>(BeepSample(i)));
    return bytes;
}

}  // namespace

bool FindProgramResource(LPCWSTR pszType, int nId, const BYTE** ppBytes, DWORD* pnSize) {
    if (!pszType || !ppBytes || !pnSize || !wstr_iequal(pszType, kWaveResourceType) || nId != IDR_WAVE_BEEP)
        return false;
    // Built once, on the first matching request, into a function-local static, so the pointer
    // handed out stays valid.
    static const std::vector<BYTE> beep = MakeBeep();
    *ppBytes = beep.data();
    *pnSize = static_cast<DWORD>(beep.size());
    return true;
}
