// The program's sound resource: type "WAVE", ID 132, the beep the
// speakerphone test plays. A canonical 44-byte PCM WAVE header and 5,470
// data bytes: one channel, 48,000 samples per second, 16 bits, 2,735
// samples (57 ms); 91 samples of near-silence, then a 300 Hz square wave of
// +/-3202 (about -20 dB below full scale) that changes sign every 80
// samples.
#pragma once

#include "platform/types/wintypes.h"

constexpr int IDR_WAVE_BEEP = 132;
inline constexpr const char16_t* kWaveResourceType = u"WAVE";

constexpr DWORD kBeepSamples = 2735;
constexpr DWORD kBeepLeadInSamples = 91;
constexpr DWORD kBeepHalfPeriodSamples = 80;
constexpr SHORT kBeepAmplitude = 3202;

// The bytes of a resource of the program, or false when it has none of that
// type and ID. The bytes live as long as the program.
bool FindProgramResource(LPCWSTR pszType, int nId, const BYTE** ppBytes, DWORD* pnSize);
