/*
 * Checks a recording image in four steps. ReadLayout accepts only one fixed WAVE shape, whose
 * sizes must match the file exactly. FirstChannel converts the first channel to floats at full
 * scale 1.0. FindBeep measures the room noise from the tail of the recording and looks for the
 * first run of 10 ms windows whose 300 Hz content clears a threshold. CheckRecordingBytes turns
 * these findings into a single problem text. CheckRecordingFile first reads the file whole,
 * refusing files above a size cap.
 */
#include "checkup/recording_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "checkup/capture_buffer.h"
#include "platform/audio/wave_format.h"
#include "platform/files/fileapi.h"
#include "platform/sync/synch.h"

namespace {

constexpr double kBeepHz = 300.0;
// A loud run shorter than 30 ms or longer than 200 ms is not taken for the beep; with 10 ms
// windows a 55 ms beep gives a run of about five or six.
constexpr double kMinBeepSeconds = 0.03;  // the beep lasts 55 ms
constexpr double kMaxBeepSeconds = 0.2;
constexpr double kQuietestBeep = 0.003;   // about -50 dBFS
// Keeps Db finite for silence and keeps the noise level, and so the threshold, above zero.
constexpr double kFloor = 1e-6;           // -120 dBFS
// No recording is larger than its buffer and header.
constexpr ULONGLONG kMaxRecordingBytes = kMaxCaptureBufferBytes + 4096;

// These read little-endian fields byte by byte, whatever the host's byte order or the pointer's
// alignment.
DWORD Le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
double Db(double rms) { return 20.0 * std::log10(std::max(rms, kFloor)); }

struct Layout {
    bool bFloat = false;
    WORD nChannels = 0;
    DWORD nRate = 0;
    WORD nBits = 0;
    WORD nBlockAlign = 0;
    size_t nDataOffset = 0;
    size_t nDataBytes = 0;
};

// The layout the recorder writes, every size checked against the file.
std::string ReadLayout(const std::vector<BYTE>& bytes, Layout* layout) {
    const BYTE* p = bytes.data();
    // 46 bytes is the smallest accepted file: 12 bytes of RIFF header, an 8-byte fmt chunk header,
    // an 18-byte format and an 8-byte data chunk header.
    if (bytes.size() < 46 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0 ||
        std::memcmp(p + 12, "fmt ", 4) != 0)
        return "the file is not a WAVE file";
    const DWORD nFormatBytes = Le32(p + 16);
    const WORD cbSize = Le16(p + 36);
    // Example: an extensible format with cbSize 22 needs a fmt size of 40, "data" at offset 60,
    // its size at 64 and samples from 68. The RIFF and data sizes must then cover exactly the rest
    // of the file, so any trailing chunk is refused.
    if (nFormatBytes != 18u + cbSize || 46ull + cbSize > bytes.size() || std::memcmp(p + 38 + cbSize, "data", 4) != 0 ||
        Le32(p + 4) != bytes.size() - 8 || Le32(p + 42 + cbSize) != bytes.size() - (46 + cbSize))
        return "the file's header does not describe its data";
    WORD nTag = Le16(p + 20);
    layout->nChannels = Le16(p + 22);
    layout->nRate = Le32(p + 24);
    layout->nBlockAlign = Le16(p + 32);
    layout->nBits = Le16(p + 34);
    // cbSize sits at 36; after it come 2 bytes of valid bits and 4 of channel mask, so the
    // sub-format GUID starts at 44, and its first two bytes hold the format tag.
    if (nTag == WAVE_FORMAT_EXTENSIBLE && cbSize >= 22) nTag = Le16(p + 38 + 6);  // the sub-format's first word
    layout->bFloat = nTag == WAVE_FORMAT_IEEE_FLOAT;
    const bool bKnown = (layout->bFloat && layout->nBits == 32) ||
                        (nTag == WAVE_FORMAT_PCM && (layout->nBits == 16 || layout->nBits == 32));
    // Rates below 1000 are refused, which keeps FindBeep's window (rate / 100) at 10 samples or
    // more. Block align must equal channels × bytes per sample, so it is never zero for the modulo
    // and divisions that follow.
    if (!bKnown || layout->nChannels == 0 || layout->nRate < 1000 ||
        layout->nBlockAlign != layout->nChannels * (layout->nBits / 8))
        return "the recording's sample format is not one the check reads";
    layout->nDataOffset = 46 + cbSize;
    layout->nDataBytes = bytes.size() - layout->nDataOffset;
    if (layout->nDataBytes % layout->nBlockAlign != 0) return "the file's data does not end on a whole frame";
    return {};
}

std::vector<float> FirstChannel(const std::vector<BYTE>& bytes, const Layout& layout) {
    // One sample per frame. Only the first channel's bytes, at the start of each frame, are read.
    std::vector<float> samples(layout.nDataBytes / layout.nBlockAlign);
    const BYTE* frame = bytes.data() + layout.nDataOffset;
    for (float& sample : samples) {
        if (layout.bFloat) std::memcpy(&sample, frame, 4);
        else if (layout.nBits == 16) sample = float(std::int16_t(Le16(frame))) / 32768.0f;
        else sample = float(double(std::int32_t(Le32(frame))) / 2147483648.0);
        frame += layout.nBlockAlign;
    }
    return samples;
}

// Covers the half-open range [from, to); an empty range gives 0.
double Rms(const std::vector<float>& samples, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// RMS of the 300 Hz part of a window (Goertzel).
double ToneRms(const std::vector<float>& samples, size_t from, size_t count, DWORD nRate) {
    // Goertzel filter: after count samples, s1 and s2 give the squared magnitude at 300 Hz. Twice
    // its root divided by count is the amplitude of that component, and dividing by √2 turns it
    // into the RMS of a sine of that amplitude.
    const double w = 2 * std::numbers::pi * kBeepHz / nRate;
    const double coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < from + count; ++i) {
        const double s0 = samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(count) / std::sqrt(2.0);
}

void FindBeep(const std::vector<float>& samples, DWORD nRate, RecordingCheck* check) {
    // The window is rate/100 samples and a 300 Hz period is rate/300, so each window holds three
    // periods at any rate; at 44.1 kHz that is 441 samples with periods of 147.
    const size_t nWindow = nRate / 100;  // 10 ms: three whole periods of 300 Hz at 48 kHz
    const size_t nSearch = std::min(samples.size(), size_t(nRate) * 3);
    // The room: everything after the first three seconds (or the second half).
    const size_t nNoiseFrom = samples.size() > size_t(nRate) * 4 ? size_t(nRate) * 3 : samples.size() / 2;
    const double fNoise = std::max(Rms(samples, nNoiseFrom, samples.size()), kFloor);
    check->fNoiseLevelDb = Db(fNoise);
    // The threshold is the noise raised by kBeepMarginDb, at least kQuietestBeep. Example: noise
    // 0.001 (-60 dBFS) gives 0.01; noise 0.0001 gives 0.001, raised to 0.003.
    const double fThreshold = std::max(fNoise * std::pow(10.0, kBeepMarginDb / 20.0), kQuietestBeep);
    size_t nFirst = 0, nWindows = 0;
    // Takes only the first run of consecutive loud windows within the first three seconds; the
    // first quiet window after it ends the search.
    for (size_t at = 0; at + nWindow <= nSearch; at += nWindow) {
        const bool bLoud = ToneRms(samples, at, nWindow, nRate) >= fThreshold;
        if (bLoud && nWindows == 0) nFirst = at;
        if (bLoud) ++nWindows;
        else if (nWindows > 0) break;
    }
    if (nWindows == 0) return;
    check->bBeepFound = true;
    check->fBeepAtSeconds = double(nFirst) / nRate;
    // The level is the full-band RMS over the run, not only its 300 Hz part.
    check->fBeepLevelDb = Db(Rms(samples, nFirst, nFirst + nWindows * nWindow));
    const double fLength = double(nWindows * nWindow) / nRate;
    // A run of the wrong length still leaves its time and level in the result. Example at 48 kHz:
    // 6 windows make 60 ms and pass, 2 windows make 20 ms and fail.
    if (fLength < kMinBeepSeconds || fLength > kMaxBeepSeconds) check->bBeepFound = false;
}

}  // namespace

// Problems are checked in order: header, beep missing, beep late, beep too quiet against the
// noise. The first one found is the one reported.
RecordingCheck CheckRecordingBytes(const std::vector<BYTE>& bytes) {
    RecordingCheck check;
    Layout layout;
    check.strProblem = ReadLayout(bytes, &layout);
    if (!check.strProblem.empty()) return check;
    const std::vector<float> samples = FirstChannel(bytes, layout);
    // Counts frames, so the length is independent of the channel count.
    check.fSeconds = double(samples.size()) / layout.nRate;
    FindBeep(samples, layout.nRate, &check);
    if (!check.bBeepFound) check.strProblem = "the beep was not heard in the recording";
    else if (check.fBeepAtSeconds > kBeepLatestStartSeconds)
        check.strProblem = "the beep was heard too late in the recording";
    else if (check.fBeepLevelDb - check.fNoiseLevelDb < kBeepMarginDb)
        check.strProblem = "the beep was not louder than the room noise";
    return check;
}

namespace {

// The whole file, or false.
bool ReadWholeFile(const wstring16& strPath, std::vector<BYTE>* pBytes) {
    const HANDLE hFile =
        CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    // A size above kMaxRecordingBytes fails before any memory is allocated.
    bool bRead = GetFileSizeEx(hFile, &size) && size.QuadPart >= 0 && size.QuadPart <= LONGLONG(kMaxRecordingBytes);
    if (bRead) {
        pBytes->resize(static_cast<size_t>(size.QuadPart));
        size_t nDone = 0;
        // A read that returns zero bytes ends the loop as a failure, so a file that shrinks while
        // being read does not loop forever.
        while (bRead && nDone < pBytes->size()) {
            DWORD nRead = 0;
            bRead = ReadFile(hFile, pBytes->data() + nDone, static_cast<DWORD>(pBytes->size() - nDone), &nRead, nullptr) &&
                    nRead > 0;
            nDone += nRead;
        }
    }
    CloseHandle(hFile);
    return bRead;
}

}  // namespace

// A file that cannot be read carries only the problem text; every other field keeps its default.
RecordingCheck CheckRecordingFile(const wstring16& strPath) {
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(strPath, &bytes)) {
        RecordingCheck check;
        check.strProblem = "the recording could not be read";
        return check;
    }
    return CheckRecordingBytes(bytes);
}
