// WAVE files the pipeline reads: what it accepts, and every damage it
// refuses instead of reading past.
#include "platform/mf/wave_file.h"

#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "platform/audio/wave_format.h"
#include "platform/mf/mfapi.h"

namespace {

void Put16(std::string& s, unsigned v) { s += char(v & 0xFF), s += char((v >> 8) & 0xFF); }
void Put32(std::string& s, unsigned v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// A chunk is its 4-character tag, a 32-bit body size and the body, padded with one zero byte when
// the body is odd. The size excludes the pad, so "odd" is written with size 3 and takes 12 bytes.
std::string Chunk(const char* tag, const std::string& body) {
    std::string chunk(tag, 4);
    Put32(chunk, unsigned(body.size()));
    chunk += body;
    if (body.size() % 2) chunk += '\0';
    return chunk;
}

// align and average default to the values a valid header has: Fmt(1, 2, 48000, 16) gets align 4
// and 192000 bytes a second. The cbSize field, holding the extension's length, is written when
// there is an extension or when with_cb_size asks for it.
std::string Fmt(unsigned tag, unsigned channels, unsigned rate, unsigned bits, unsigned align = 0, unsigned average = 0,
                std::string extension = std::string(), bool with_cb_size = false) {
    if (!align) align = channels * bits / 8;
    if (!average) average = rate * align;
    std::string body;
    Put16(body, tag), Put16(body, channels), Put32(body, rate), Put32(body, average), Put16(body, align), Put16(body, bits);
    if (with_cb_size || !extension.empty()) Put16(body, unsigned(extension.size())), body += extension;
    return Chunk("fmt ", body);
}

// The extension body holds the valid bits, a channel mask of 3, then the sub-format GUID. The
// GUID's first three fields are little-endian and Data4 follows as raw bytes, 22 bytes in all.
std::string Extension(const GUID& sub, unsigned valid_bits) {
    std::string ext;
    Put16(ext, valid_bits), Put32(ext, 3);
    Put32(ext, sub.Data1), Put16(ext, sub.Data2), Put16(ext, sub.Data3);
    ext.append(reinterpret_cast<const char*>(sub.Data4), 8);
    return ext;
}

// The RIFF size counts "WAVE" and the chunks; riff_adjust makes it claim more or less than is
// there.
std::string Riff(const std::string& chunks, long riff_adjust = 0) {
    std::string file = "RIFF";
    Put32(file, unsigned(4 + chunks.size() + riff_adjust));
    return file + "WAVE" + chunks;
}

// A local WaveFile takes the result when the caller does not need it.
HRESULT Parse(const std::string& file, platform::mf::WaveFile* wave = nullptr) {
    platform::mf::WaveFile local;
    return platform::mf::ParseWaveFile(reinterpret_cast<const BYTE*>(file.data()), file.size(), wave ? wave : &local);
}

TEST(WaveFileTest, ReadsThePlayableFormats) {
    const std::string frames(12, '\x01');
    struct Case {
        const char* name;
        std::string file;
        bool floating;
        WORD channels, bits;
        size_t data;
    };
    // The 12 bytes of frames are six 16-bit mono frames or two 24-bit stereo frames. Float stereo
    // with "abcd" added has 16 bytes, two 8-byte frames. The extensible case keeps 8 of its 12
    // bytes, one whole frame. "xyz" is three 8-bit frames, and the padded "LIST" chunk before the
    // format is skipped. Bytes after the RIFF chunk are ignored.
    const Case cases[] = {
        {"Pcm16Mono", Riff(Fmt(1, 1, 48000, 16) + Chunk("data", frames)), false, 1, 16, 12},
        {"Pcm24Stereo", Riff(Fmt(1, 2, 44100, 24) + Chunk("data", frames)), false, 2, 24, 12},
        {"FloatWithCbSize", Riff(Fmt(3, 2, 48000, 32, 0, 0, "", true) + Chunk("data", frames + "abcd")), true, 2, 32, 16},
        {"Extensible", Riff(Fmt(0xFFFE, 2, 48000, 32, 0, 0, Extension(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, 32)) + Chunk("data", frames)),
         true, 2, 32, 8},  // a partial frame at the end is left out
        {"OtherChunksAndPadding", Riff(Chunk("LIST", "odd") + Fmt(1, 1, 8000, 8) + Chunk("fact", "1234") + Chunk("data", "xyz")),
         false, 1, 8, 3},
        {"BytesAfterTheRiffChunk", Riff(Fmt(1, 1, 48000, 16) + Chunk("data", frames)) + "trailing", false, 1, 16, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::mf::WaveFile wave;
        ASSERT_EQ(Parse(c.file, &wave), S_OK);
        EXPECT_EQ(wave.floating_point, c.floating);
        EXPECT_EQ(wave.channels, c.channels);
        EXPECT_EQ(wave.bits_per_sample, c.bits);
        EXPECT_EQ(wave.data.size(), c.data);
    }
}

TEST(WaveFileTest, RefusesDamagedOrUnplayableFiles) {
    const std::string good_fmt = Fmt(1, 1, 48000, 16);
    // Most cases alter good_fmt plus a 4-byte data chunk. ChunkBeyondTheRiff cuts the data chunk
    // to its header and 2 of its 4 bytes. ExtensionBeyondTheChunk sets cbSize, at offset 24 of the
    // fmt chunk, to 16 with no bytes after it. BlockAlignmentDisagrees gives 2 where stereo 16-bit
    // needs 4, and AverageRateDisagrees gives 1000 where 48000 * 2 = 96000. HugeChunkSize claims
    // 0xFFFFFFFF bytes of data.
    const std::string data = Chunk("data", "abcd");
    struct Case {
        const char* name;
        std::string file;
        HRESULT result;
    };
    // The first three cases are not WAVE data at all and answer MF_E_UNSUPPORTED_BYTESTREAM_TYPE.
    // The rest are WAVE files that are damaged or hold a format the pipeline does not play, and
    // they answer MF_E_INVALID_FILE_FORMAT.
    const Case cases[] = {
        {"Empty", "", MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {"NotRiff", "RIFX" + Riff(good_fmt + data).substr(4), MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {"NotWave", Riff(good_fmt + data).replace(8, 4, "AVI "), MF_E_UNSUPPORTED_BYTESTREAM_TYPE},
        {"RiffLongerThanTheFile", Riff(good_fmt + data, 2), MF_E_INVALID_FILE_FORMAT},
        {"ChunkBeyondTheRiff", Riff(good_fmt + Chunk("data", "abcd").substr(0, 10), 0), MF_E_INVALID_FILE_FORMAT},
        {"DataBeforeFormat", Riff(data + good_fmt), MF_E_INVALID_FILE_FORMAT},
        {"NoData", Riff(good_fmt), MF_E_INVALID_FILE_FORMAT},
        {"NoFormat", Riff(data), MF_E_INVALID_FILE_FORMAT},
        {"TwoFormats", Riff(good_fmt + good_fmt + data), MF_E_INVALID_FILE_FORMAT},
        {"FormatTooShort", Riff(Chunk("fmt ", std::string(14, '\x01')) + data), MF_E_INVALID_FILE_FORMAT},
        {"ExtensionBeyondTheChunk", Riff(Fmt(1, 1, 48000, 16, 0, 0, "", true).replace(24, 2, "\x10\x00", 2) + data),
         MF_E_INVALID_FILE_FORMAT},
        {"BlockAlignmentDisagrees", Riff(Fmt(1, 2, 48000, 16, 2) + data), MF_E_INVALID_FILE_FORMAT},
        {"AverageRateDisagrees", Riff(Fmt(1, 1, 48000, 16, 2, 1000) + data), MF_E_INVALID_FILE_FORMAT},
        {"NoChannels", Riff(Fmt(1, 0, 48000, 16, 2, 96000) + data), MF_E_INVALID_FILE_FORMAT},
        {"AbsurdRate", Riff(Fmt(1, 1, 5, 16) + data), MF_E_INVALID_FILE_FORMAT},
        {"Compressed", Riff(Fmt(2, 1, 48000, 4, 1, 24000) + data), MF_E_INVALID_FILE_FORMAT},
        {"OddBits", Riff(Fmt(1, 1, 48000, 12, 2) + data), MF_E_INVALID_FILE_FORMAT},
        {"ExtensibleTooShort", Riff(Fmt(0xFFFE, 1, 48000, 16, 0, 0, "ab") + data), MF_E_INVALID_FILE_FORMAT},
        {"ExtensibleUnknownSubFormat",
         Riff(Fmt(0xFFFE, 1, 48000, 16, 0, 0, Extension(MFMediaType_Video, 16)) + data), MF_E_INVALID_FILE_FORMAT},
        {"ValidBitsBeyondTheContainer",
         Riff(Fmt(0xFFFE, 1, 48000, 16, 0, 0, Extension(KSDATAFORMAT_SUBTYPE_PCM, 24)) + data), MF_E_INVALID_FILE_FORMAT},
        {"HugeChunkSize", Riff(good_fmt + std::string("data\xFF\xFF\xFF\xFF", 8) + "abcd"), MF_E_INVALID_FILE_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.file), c.result);
    }
    platform::mf::WaveFile wave;
    // A path whose folder does not exist reaches the caller as a Win32 path error from
    // ReadWaveFile, not as a format error.
    EXPECT_EQ(platform::mf::ReadWaveFile(u"/nonexistent/none.wav", &wave), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

}  // namespace
