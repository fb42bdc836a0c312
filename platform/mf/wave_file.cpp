/*
 * Parses a RIFF WAVE image into a WaveFile, either from a caller's buffer or from a file that is
 * read whole into memory first. ParseWaveFile walks the chunks that follow the 12-byte RIFF
 * header, within the smaller of the RIFF size and the buffer. It passes the single fmt chunk to
 * ReadFormat, which decodes its fields and checks that the pipeline can play the format. The walk
 * stops at the first data chunk after it. The result is written to the caller only on success, so
 * a failed parse leaves *wave as it was.
 */
#include "platform/mf/wave_file.h"

#include <cstring>
#include <optional>

#include "platform/audio/wave_format.h"
#include "platform/files/fileapi.h"
#include "platform/mf/mfapi.h"
#include "platform/sync/synch.h"

namespace platform::mf {
namespace {

constexpr DWORD kMinRate = 1000;
constexpr DWORD kMaxRate = 768000;
constexpr WORD kMaxChannels = 32;

// RIFF fields are little-endian whatever the host byte order, so they are built byte by byte.
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Le32(const BYTE* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }
bool IsTag(const BYTE* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// In the file a GUID has its first three fields little-endian and its last eight bytes in plain
// order.
GUID GuidAt(const BYTE* p) {
    GUID guid{};
    guid.Data1 = Le32(p);
    guid.Data2 = Le16(p + 4);
    guid.Data3 = Le16(p + 6);
    std::memcpy(guid.Data4, p + 8, 8);
    return guid;
}

// The format chunk, checked; false when the pipeline cannot play it.
bool ReadFormat(const BYTE* chunk, ULONGLONG size, WaveFile* wave) {
    // Sixteen bytes is the smallest format chunk: tag, channels, rate, average bytes per second,
    // block align and bits per sample.
    if (size < 16) return false;
    WORD tag = Le16(chunk);
    wave->channels = Le16(chunk + 2);
    wave->sample_rate = Le32(chunk + 4);
    const DWORD average = Le32(chunk + 8);
    wave->block_align = Le16(chunk + 12);
    wave->bits_per_sample = Le16(chunk + 14);
    const WORD extension = size >= 18 ? Le16(chunk + 16) : 0;
    // The extension length counts from byte 18 and must fit in the chunk; for example, a 40-byte
    // chunk allows an extension of at most 22.
    if (size >= 18 && 18ull + extension > size) return false;
    if (tag == WAVE_FORMAT_EXTENSIBLE) {
        // Twenty-two extension bytes are enough for the valid bits at offset 18 and the subformat
        // GUID at offsets 24 to 39, which are read next.
        if (extension < 22) return false;
        const WORD valid_bits = Le16(chunk + 18);
        const GUID sub = GuidAt(chunk + 24);
        if (valid_bits > wave->bits_per_sample) return false;
        // An extensible format is reduced to its plain tag, so the bit-depth checks below apply to
        // both forms.
        if (sub == KSDATAFORMAT_SUBTYPE_PCM) tag = WAVE_FORMAT_PCM;
        else if (sub == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT) tag = WAVE_FORMAT_IEEE_FLOAT;
        else return false;
    }
    const WORD bits = wave->bits_per_sample;
    if (tag == WAVE_FORMAT_PCM) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    } else if (tag == WAVE_FORMAT_IEEE_FLOAT) {
        if (bits != 32 && bits != 64) return false;
    } else {
        return false;
    }
    wave->floating_point = tag == WAVE_FORMAT_IEEE_FLOAT;
    // The sizes must agree. For example, 2 channels of 16 bits need a block_align of 4 and, at
    // 44100 Hz, an average of 176400 bytes per second. These checks also make block_align nonzero,
    // which ParseWaveFile divides by.
    return wave->channels >= 1 && wave->channels <= kMaxChannels && wave->sample_rate >= kMinRate &&
           wave->sample_rate <= kMaxRate && wave->block_align == wave->channels * (bits / 8) &&
           average == ULONGLONG(wave->sample_rate) * wave->block_align;
}

}  // namespace

HRESULT ParseWaveFile(const BYTE* bytes, size_t size, WaveFile* wave) {
    if (!wave) return E_POINTER;
    if (!bytes || size < 12 || !IsTag(bytes, "RIFF") || !IsTag(bytes + 8, "WAVE")) return MF_E_UNSUPPORTED_BYTESTREAM_TYPE;
    // The RIFF size counts from byte 8, just after the size field.
    const ULONGLONG end = 8ull + Le32(bytes + 4);  // what the RIFF chunk claims
    // A RIFF size larger than the buffer is refused, so nothing past the buffer is read; bytes
    // after a smaller RIFF size are ignored.
    if (end < 12 || end > size) return MF_E_INVALID_FILE_FORMAT;
    WaveFile parsed;
    bool have_format = false;
    std::optional<std::pair<ULONGLONG, ULONGLONG>> data;  // offset, size
    ULONGLONG at = 12;
    while (at + 8 <= end && !data) {
        const BYTE* header = bytes + at;
        const ULONGLONG chunk_size = Le32(header + 4);
        const ULONGLONG body = at + 8;
        // The check is written as a subtraction so a huge chunk size cannot wrap the sum; body <=
        // end holds because the loop needs at + 8 <= end.
        if (chunk_size > end - body) return MF_E_INVALID_FILE_FORMAT;
        if (IsTag(header, "fmt ")) {
            // A second fmt chunk is refused, as is one that ReadFormat rejects.
            if (have_format || !ReadFormat(bytes + body, chunk_size, &parsed)) return MF_E_INVALID_FILE_FORMAT;
            have_format = true;
        } else if (IsTag(header, "data")) {
            if (!have_format) return MF_E_INVALID_FILE_FORMAT;
            // Chunks with other tags are skipped, and setting data ends the loop at the first data
            // chunk.
            data = std::make_pair(body, chunk_size);
        }
        // For example, a 7-byte chunk whose header is at 12 moves at to 12 + 8 + 7 + 1 = 28. A
        // padded position past end simply ends the loop.
        at = body + chunk_size + (chunk_size & 1);  // chunks are padded to even sizes
    }
    if (!have_format || !data) return MF_E_INVALID_FILE_FORMAT;
    // A trailing partial frame is dropped; for example, 10 data bytes with a block_align of 4 keep
    // 8.
    const ULONGLONG whole = data->second - data->second % parsed.block_align;
    parsed.data.assign(bytes + data->first, bytes + data->first + whole);
    *wave = std::move(parsed);
    return S_OK;
}

HRESULT ReadWaveFile(const std::u16string& path, WaveFile* wave) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    LARGE_INTEGER size{};
    HRESULT hr = S_OK;
    std::vector<BYTE> bytes;
    if (!GetFileSizeEx(file, &size)) hr = HRESULT_FROM_WIN32(GetLastError());
    else if (size.QuadPart < 0 || ULONGLONG(size.QuadPart) > kMaxWaveFileBytes) hr = MF_E_INVALID_FILE_FORMAT;
    if (SUCCEEDED(hr)) {
        // The size was bounded by kMaxWaveFileBytes above, so the allocation and each DWORD-sized
        // read request stay within range.
        bytes.resize(static_cast<size_t>(size.QuadPart));
        size_t filled = 0;
        while (filled < bytes.size()) {
            DWORD read = 0;
            if (!ReadFile(file, bytes.data() + filled, static_cast<DWORD>(bytes.size() - filled), &read, nullptr)) {
                hr = HRESULT_FROM_WIN32(GetLastError());
                break;
            }
            if (read == 0) break;  // the file shrank meanwhile: parse what is there
            filled += read;
        }
        bytes.resize(filled);
    }
    CloseHandle(file);
    // A read error takes precedence over parsing; the handle is closed on every path once the file
    // has been opened.
    return FAILED(hr) ? hr : ParseWaveFile(bytes.data(), bytes.size(), wave);
}

}  // namespace platform::mf
