// The progress line of the speakerphone test: its figures never pass the
// length the recording was asked for, although the buffer holds a little
// more than that.
#include "checkup/recording_progress.h"

#include <gtest/gtest.h>

namespace {

// 48 kHz stereo float: 384,000 bytes a second; fifteen seconds asked for,
// a buffer of 15.125 s.
constexpr DWORD kBytesPerSecond = 384000;
constexpr ULONGLONG kBufferBytes = 15125ull * kBytesPerSecond / 1000;

struct ProgressCase {
    const char* name;
    ULONGLONG nBytesCaptured;
    float fPeak;
    const char* text;
};
void PrintTo(const ProgressCase& value, std::ostream* out) { *out << value.name; }

class RecordingProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(RecordingProgressTest, SaysHowFarTheRecordingIs) {
    const ProgressCase& c = GetParam();
    const CaptureProgress progress{c.nBytesCaptured, kBufferBytes, kBytesPerSecond, 15, c.fPeak};
    EXPECT_EQ(to_utf8(RecordingProgressText(progress)), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingProgressTest,
    ::testing::Values(ProgressCase{"Started", 0, 0.0f, "Recorded 0.0 of 15 s, microphone level silent"},
                      ProgressCase{"HalfWay", 7500ull * kBytesPerSecond / 1000, 0.1f,
                                   "Recorded 7.5 of 15 s, microphone level -20 dBFS"},
                      ProgressCase{"JustShortOfTheLength", 14990ull * kBytesPerSecond / 1000, 0.1f,
                                   "Recorded 14.9 of 15 s, microphone level -20 dBFS"},
                      ProgressCase{"WholeBuffer", kBufferBytes, 0.1f,
                                   "Recorded 15.0 of 15 s, microphone level -20 dBFS"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingProgressTextTest, NothingBeforeTheRecordingHasItsFormat) {
    EXPECT_TRUE(RecordingProgressText(CaptureProgress{}).empty());
}

}  // namespace
