// The unattended check of a recording: where it finds the beep, and what
// makes it refuse a recording.
#include "checkup/recording_check.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "checkup/wave_file_writer.h"

namespace {

// Frames per second of every synthetic recording; the times in Sound become frame numbers through
// it.
constexpr DWORD kRate = 48000;

// One synthetic recording; the defaults pass: a 55 ms beep with peak 0.049 at 0.05 s over faint
// noise, five seconds in all.
struct Sound {
    double beep_at = 0.05;      // seconds; negative: no beep
    double beep_seconds = 0.055;
    double beep_amplitude = 0.049;
    bool sine_instead = false;  // a 1 kHz tone where the beep would be
    double noise = 0.002;
    double seconds = 5.0;
};

// A stereo float recording as the recorder writes it.
std::vector<BYTE> Recording(const Sound& sound) {
    WAVEFORMATEXTENSIBLE format{};
    // Two channels of 4-byte floats make an 8-byte frame, so 48000 × 8 = 384,000 bytes a second;
    // 22 is the size of the extensible part after the base format.
    format.Format = {WAVE_FORMAT_EXTENSIBLE, 2, kRate, kRate * 8, 8, 32, 22};
    format.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    // For the default 5.0 s: 240,000 frames, so 480,000 floats across both channels.
    const size_t frames = size_t(sound.seconds * kRate);
    std::vector<float> samples(frames * 2);
    unsigned state = 12345;
    for (size_t i = 0; i < frames; ++i) {
        // A fixed seed makes every run produce the same noise, so the thresholds give the same
        // result each time.
        state = state * 1103515245u + 12345u;
        // The top 24 bits scaled to [0, 1), doubled and shifted give uniform noise in [−noise,
        // noise), whose RMS is noise/√3.
        float value = float(sound.noise * (double(state >> 8) / double(1u << 24) * 2 - 1));
        // t counts from the beep's start; a negative beep_at switches the beep off in the
        // condition below.
        const double t = double(i) / kRate - sound.beep_at;
        if (sound.beep_at >= 0 && t >= 0 && t < sound.beep_seconds) {
            // The square wave flips sign every 80 samples, a 160-sample period, so 300 Hz at 48
            // kHz; its RMS equals its peak, so 0.049 is about −26.2 dB.
            value += sound.sine_instead ? float(sound.beep_amplitude * std::sin(2 * std::numbers::pi * 1000 * t))
                                        : float(((i / 80) % 2 == 0) ? sound.beep_amplitude : -sound.beep_amplitude);
        }
        samples[2 * i] = samples[2 * i + 1] = value;
    }
    std::vector<BYTE> file;
    // The callback appends each chunk to file and reports it fully written.
    WriteWaveFile(format.Format, reinterpret_cast<const BYTE*>(samples.data()), samples.size() * 4,
                  [&](const BYTE* data, DWORD size, DWORD* written) {
                      file.insert(file.end(), data, data + size);
                      *written = size;
                      return true;
                  });
    return file;
}

TEST(RecordingCheckTest, FindsTheBeepAtItsMomentAboveTheRoom) {
    const RecordingCheck check = CheckRecordingBytes(Recording({}));
    EXPECT_TRUE(check.Passed()) << check.strProblem;
    EXPECT_NEAR(check.fSeconds, 5.0, 1e-9);
    EXPECT_NEAR(check.fBeepAtSeconds, 0.05, 0.011);
    EXPECT_NEAR(check.fBeepLevelDb, 20 * std::log10(0.049), 1.5);
    // 0.002/√3 ≈ 0.00115, about −58.8 dB.
    EXPECT_NEAR(check.fNoiseLevelDb, 20 * std::log10(0.002 / std::sqrt(3.0)), 1.0);
}

TEST(RecordingCheckTest, RefusesRecordingsWithoutTheRightBeep) {
    struct Case {
        const char* name;
        Sound sound;
        const char* problem;
    };
    // TooLate puts the beep at 2.5 s of five; DrownedInNoise gives the beep the noise's own peak;
    // AnotherTone swaps the square wave for a 1 kHz sine; FarTooLong stretches the beep from 55 ms
    // to one second.
    const Case cases[] = {
        {"NoBeep", {.beep_at = -1}, "the beep was not heard in the recording"},
        {"Silence", {.beep_at = -1, .noise = 0}, "the beep was not heard in the recording"},
        {"TooLate", {.beep_at = 2.5}, "the beep was heard too late in the recording"},
        {"AnotherTone", {.sine_instead = true}, "the beep was not heard in the recording"},
        {"DrownedInNoise", {.beep_amplitude = 0.004, .noise = 0.004}, "the beep was not heard in the recording"},
        {"FarTooLong", {.beep_seconds = 1.0}, "the beep was not heard in the recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckRecordingBytes(Recording(c.sound)).strProblem, c.problem);
    }
}

TEST(RecordingCheckTest, AHeaderThatDoesNotDescribeTheDataFails) {
    const std::vector<BYTE> good = Recording({.seconds = 1.0});
    struct Case {
        const char* name;
        std::function<void(std::vector<BYTE>&)> damage;
        const char* problem;
    };
    // Byte 64 is the low byte of the data chunk's size: 12 bytes of RIFF header, 8 of format
    // header, an 18-byte base format and the 4-byte data tag make 42, plus 22 extension bytes.
    // Byte 4 starts the RIFF size, byte 16 the format chunk's size (40 here), and byte 8 holds the
    // form type.
    const Case cases[] = {
        {"DataSizeTooLarge", [](std::vector<BYTE>& f) { f[42 + 22] += 8; }, "the file's header does not describe its data"},
        {"RiffSizeWrong", [](std::vector<BYTE>& f) { f[4] -= 1; }, "the file's header does not describe its data"},
        {"Truncated", [](std::vector<BYTE>& f) { f.resize(f.size() - 8); }, "the file's header does not describe its data"},
        {"TrailingBytes", [](std::vector<BYTE>& f) { f.push_back(0); }, "the file's header does not describe its data"},
        {"FormatChunkSize", [](std::vector<BYTE>& f) { f[16] = 16; }, "the file's header does not describe its data"},
        {"NotWave", [](std::vector<BYTE>& f) { std::memcpy(f.data() + 8, "AVI ", 4); }, "the file is not a WAVE file"},
        {"Empty", [](std::vector<BYTE>& f) { f.clear(); }, "the file is not a WAVE file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so the damage of one case never carries into the next.
        std::vector<BYTE> file = good;
        c.damage(file);
        EXPECT_EQ(CheckRecordingBytes(file).strProblem, c.problem);
    }
    EXPECT_EQ(CheckRecordingFile(u"/nonexistent/rec.wav").strProblem, "the recording could not be read");
}

}  // namespace
