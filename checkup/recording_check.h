// Checks a speakerphone recording without a person: the WAVE file's header
// must describe exactly its data, and the beep (the 300 Hz square wave
// played when the recording started) must be heard in it at its start,
// well above the room's noise.
#pragma once

#include <string>
#include <vector>

#include "platform/types/wstr.h"

// Where the beep must begin, counted from the start of the recording.
constexpr double kBeepLatestStartSeconds = 2.0;
// How far above the room noise the beep must be.
constexpr double kBeepMarginDb = 20.0;

struct RecordingCheck {
    std::string strProblem;  // empty when the recording passed
    double fSeconds = 0.0;   // length of the recording
    double fBeepAtSeconds = 0.0;
    double fBeepLevelDb = -120.0;   // RMS of the beep, dB below full scale
    double fNoiseLevelDb = -120.0;  // RMS of the rest of the recording
    bool bBeepFound = false;

    bool Passed() const { return strProblem.empty(); }
};

// The recording as a file image.
RecordingCheck CheckRecordingBytes(const std::vector<BYTE>& bytes);
// Reads the file; a file that cannot be read fails the check.
RecordingCheck CheckRecordingFile(const wstring16& strPath);
