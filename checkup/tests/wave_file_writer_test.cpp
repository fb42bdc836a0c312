// The WAVE file a recording becomes: its bytes for known formats, short
// writes continued, and that a file that cannot be written whole is gone.
#include "checkup/wave_file_writer.h"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "platform/files/fileapi.h"
#include "testing/scratch_folder.h"

namespace {

WAVEFORMATEXTENSIBLE FloatStereo48k() {
    WAVEFORMATEXTENSIBLE format{};
    format.Format = {WAVE_FORMAT_EXTENSIBLE, 2, 48000, 384000, 8, 32, 22};
    format.Samples.wValidBitsPerSample = 32;
    format.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    format.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    return format;
}

const std::vector<BYTE> kData = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// What the recorder must write for FloatStereo48k() and kData, byte by byte.
const std::vector<BYTE> kExpectedFloatHeader = {
    'R', 'I', 'F', 'F', 0x4C, 0x00, 0x00, 0x00,  // 38 + 22 + 16 = 76
    'W', 'A', 'V', 'E',
    'f', 'm', 't', ' ', 0x28, 0x00, 0x00, 0x00,  // 18 + 22 = 40
    0xFE, 0xFF,                                  // WAVE_FORMAT_EXTENSIBLE
    0x02, 0x00,                                  // channels
    0x80, 0xBB, 0x00, 0x00,                      // 48000
    0x00, 0xDC, 0x05, 0x00,                      // 384000
    0x08, 0x00,                                  // block alignment
    0x20, 0x00,                                  // bits per sample
    0x16, 0x00,                                  // cbSize 22
    0x20, 0x00,                                  // valid bits
    0x03, 0x00, 0x00, 0x00,                      // channel mask
    0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71,  // float
    'd', 'a', 't', 'a', 0x10, 0x00, 0x00, 0x00,
};

std::vector<BYTE> Joined(const std::vector<BYTE>& header, const std::vector<BYTE>& data) {
    std::vector<BYTE> all = header;
    all.insert(all.end(), data.begin(), data.end());
    return all;
}

TEST(WaveFileWriterTest, HeaderIsTheRecordersLayoutByteForByte) {
    const WAVEFORMATEXTENSIBLE format = FloatStereo48k();
    EXPECT_EQ(BuildWaveHeader(format.Format, kData.size()), kExpectedFloatHeader);

    // Without an extension: an 18-byte format chunk (never the short form) and a 46-byte header.
    const WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 1, 16000, 32000, 2, 16, 0};
    const std::vector<BYTE> header = BuildWaveHeader(pcm, 6);
    const std::vector<BYTE> expected = {'R', 'I', 'F', 'F', 44, 0, 0, 0,   'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                        18,  0,   0,   0,   1,  0, 1, 0,   0x80, 0x3E, 0, 0, 0, 0x7D, 0, 0,
                                        2,   0,   16,  0,   0,  0, 'd', 'a', 't', 'a', 6, 0, 0, 0};
    EXPECT_EQ(header, expected);
}

TEST(WaveFileWriterTest, SizesBeyondTheRiffLimitAreRefused) {
    const WAVEFORMATEXTENSIBLE format = FloatStereo48k();
    const ULONGLONG limit = 0xFFFFFFFFull - 38 - 22;
    EXPECT_EQ(BuildWaveHeader(format.Format, limit).size(), 68u);
    EXPECT_TRUE(BuildWaveHeader(format.Format, limit + 1).empty());
    bool called = false;
    EXPECT_FALSE(WriteWaveFile(format.Format, kData.data(), limit + 1, [&](const BYTE*, DWORD, DWORD*) {
        called = true;
        return true;
    }));
    EXPECT_FALSE(called);
}

struct WriterCase {
    const char* name;
    DWORD most_per_call;  // what the writer takes at most per call
    int fail_at_call;     // -1: never
    bool zero_at_fail;    // the failing call reports success with 0 bytes instead of an error
    bool written;
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.name; }

class WriterCaseTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(WriterCaseTest, EveryByteIsWrittenOrTheWriteFails) {
    const WriterCase& c = GetParam();
    const WAVEFORMATEXTENSIBLE format = FloatStereo48k();
    std::vector<BYTE> out;
    int calls = 0;
    const bool ok = WriteWaveFile(format.Format, kData.data(), kData.size(), [&](const BYTE* data, DWORD size, DWORD* written) {
        if (calls++ == c.fail_at_call) {
            *written = 0;
            return c.zero_at_fail;
        }
        *written = std::min(size, c.most_per_call);
        out.insert(out.end(), data, data + *written);
        return true;
    });
    EXPECT_EQ(ok, c.written);
    if (c.written) {
        EXPECT_EQ(out, Joined(kExpectedFloatHeader, kData));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriterCaseTest,
                         ::testing::Values(WriterCase{"OneWrite", 1000, -1, false, true},
                                           WriterCase{"ShortWritesContinue", 7, -1, false, true},
                                           WriterCase{"AByteAtATime", 1, -1, false, true},
                                           WriterCase{"FailureMidway", 7, 3, false, false},
                                           WriterCase{"NothingWrittenIsAFailure", 7, 2, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class SaveWaveFileTest : public ::testing::Test {
protected:
    DWORD Save(const std::string& name, const std::vector<BYTE>& data) {
        const WAVEFORMATEXTENSIBLE format = FloatStereo48k();
        return SaveWaveFile(folder.WideFile(name).c_str(), format.Format, data.data(), data.size());
    }
    // The folder's names, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    ScratchFolder folder;
};

TEST_F(SaveWaveFileTest, WritesTheWholeFileOverTheClaimedName) {
    WriteText(folder.File("rec.wav"), "");  // claimed empty, as the temporary name is
    ASSERT_EQ(Save("rec.wav", kData), ERROR_SUCCESS);
    const std::string text = ReadText(folder.File("rec.wav"));
    EXPECT_EQ(std::vector<BYTE>(text.begin(), text.end()), Joined(kExpectedFloatHeader, kData));
    EXPECT_EQ(Names(), std::vector<std::string>{"rec.wav"});
}

// Whatever was planted at the name (a link to someone's file, a second
// name of it) is replaced by the recording, never written through.
TEST_F(SaveWaveFileTest, APlantedLinkIsReplacedNotWrittenThrough) {
    WriteText(folder.File("victim"), "keep");
    ASSERT_EQ(::symlink(folder.File("victim").c_str(), folder.File("symbolic.wav").c_str()), 0);
    ASSERT_EQ(::link(folder.File("victim").c_str(), folder.File("hard.wav").c_str()), 0);
    for (const char* name : {"symbolic.wav", "hard.wav"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Save(name, kData), ERROR_SUCCESS);
        struct stat info {};
        ASSERT_EQ(::lstat(folder.File(name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_nlink, 1u);
        EXPECT_EQ(ReadText(folder.File(name)).size(), kExpectedFloatHeader.size() + kData.size());
    }
    EXPECT_EQ(ReadText(folder.File("victim")), "keep");
}

TEST_F(SaveWaveFileTest, AFileThatCannotBeCreatedIsNotThere) {
    EXPECT_EQ(Save("missing/rec.wav", kData), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(Exists(folder.File("missing/rec.wav")));
    // A part file planted beside the name is not written through either.
    WriteText(folder.File("victim"), "keep");
    ASSERT_EQ(::symlink(folder.File("victim").c_str(), folder.File("planted.wav.part").c_str()), 0);
    EXPECT_EQ(Save("planted.wav", kData), ERROR_FILE_EXISTS);
    EXPECT_EQ(ReadText(folder.File("victim")), "keep");
    EXPECT_FALSE(Exists(folder.File("planted.wav")));
}

// The file system refuses the write half-way (the file-size limit plays a
// full disk): the claimed name keeps what it held, and no part is left.
TEST_F(SaveWaveFileTest, AWriteThatFailsHalfWayLeavesNoPart) {
    std::vector<BYTE> data(256 * 1024);
    std::iota(data.begin(), data.end(), 0);
    WriteText(folder.File("rec.wav"), "");
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const DWORD error = Save("rec.wav", data);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    EXPECT_EQ(error, ERROR_FILE_TOO_LARGE);
    EXPECT_EQ(ReadText(folder.File("rec.wav")), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"rec.wav"});
}

}  // namespace
