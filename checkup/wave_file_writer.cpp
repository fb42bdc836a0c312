#include "checkup/wave_file_writer.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/files/fileapi.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"

namespace {

constexpr ULONGLONG kRiffLimit = 0xFFFFFFFFull;

void Put16(BYTE* at, WORD value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

void Put32(BYTE* at, DWORD value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

void PutTag(BYTE* at, const char* tag) { std::memcpy(at, tag, 4); }

}  // namespace

std::vector<BYTE> BuildWaveHeader(const WAVEFORMATEX& format, ULONGLONG dataBytes) {
    const ULONGLONG cbSize = format.cbSize;
    if (38 + cbSize + dataBytes > kRiffLimit) return {};
    std::vector<BYTE> header(46 + cbSize);
    BYTE* p = header.data();
    PutTag(p, "RIFF");
    Put32(p + 4, static_cast<DWORD>(38 + cbSize + dataBytes));
    PutTag(p + 8, "WAVE");
    PutTag(p + 12, "fmt ");
    Put32(p + 16, static_cast<DWORD>(18 + cbSize));
    Put16(p + 20, format.wFormatTag);
    Put16(p + 22, format.nChannels);
    Put32(p + 24, format.nSamplesPerSec);
    Put32(p + 28, format.nAvgBytesPerSec);
    Put16(p + 32, format.nBlockAlign);
    Put16(p + 34, format.wBitsPerSample);
    Put16(p + 36, format.cbSize);
    // The extension follows the record in memory, as the platform hands it out.
    std::memcpy(p + 38, reinterpret_cast<const BYTE*>(&format) + sizeof(WAVEFORMATEX), cbSize);
    PutTag(p + 38 + cbSize, "data");
    Put32(p + 42 + cbSize, static_cast<DWORD>(dataBytes));
    return header;
}

bool WriteWaveFile(const WAVEFORMATEX& format, const BYTE* data, ULONGLONG dataBytes, const WriteBytesFn& write) {
    if (!data && dataBytes != 0) return false;
    const std::vector<BYTE> header = BuildWaveHeader(format, dataBytes);
    if (header.empty()) return false;
    const ULONGLONG total = header.size() + dataBytes;
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[total]);
    if (!block) return false;
    std::memcpy(block.get(), header.data(), header.size());
    if (dataBytes) std::memcpy(block.get() + header.size(), data, dataBytes);
    ULONGLONG done = 0;
    while (done < total) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<ULONGLONG>(total - done, 0x7FFFFFFFu));
        const bool ok = write(block.get() + done, chunk, &written);
        if (!ok || written == 0 || written > chunk) return false;
        done += written;
    }
    return true;
}

bool WriteWaveFile(HANDLE hFile, const WAVEFORMATEX& format, const BYTE* data, ULONGLONG dataBytes) {
    return WriteWaveFile(format, data, dataBytes, [hFile](const BYTE* bytes, DWORD size, DWORD* written) {
        return WriteFile(hFile, bytes, size, written, nullptr) != FALSE;
    });
}

namespace {

// The error of the call that just failed, never ERROR_SUCCESS.
DWORD LastFailure() {
    const DWORD nError = GetLastError();
    return nError != ERROR_SUCCESS ? nError : ERROR_WRITE_FAULT;
}

// Writes the whole file under a name of its own beside the final one; the
// error, and no file, when that fails.
DWORD WritePart(const wstring16& strPart, const WAVEFORMATEX& format, const BYTE* data, ULONGLONG dataBytes) {
    const HANDLE hFile = CreateFileW(strPart.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                     FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
    // Nothing was created, so nothing is deleted (the name may be someone else's).
    if (hFile == INVALID_HANDLE_VALUE) return LastFailure();
    SetLastError(ERROR_SUCCESS);
    DWORD nError = WriteWaveFile(hFile, format, data, dataBytes) ? ERROR_SUCCESS : LastFailure();
    if (!CloseHandle(hFile) && nError == ERROR_SUCCESS) nError = LastFailure();
    if (nError != ERROR_SUCCESS) DeleteFileW(strPart.c_str());
    return nError;
}

}  // namespace

DWORD SaveWaveFile(LPCWSTR pszPath, const WAVEFORMATEX& format, const BYTE* data, ULONGLONG dataBytes) {
    if (!pszPath || !*pszPath) return ERROR_INVALID_PARAMETER;
    const wstring16 strPart = wstring16(pszPath) + u".part";
    if (const DWORD nError = WritePart(strPart, format, data, dataBytes); nError != ERROR_SUCCESS) return nError;
    // The rename puts the whole file in place at once, over the claimed
    // empty name and never through whatever was planted there.
    if (MoveFileExW(strPart.c_str(), pszPath, MOVEFILE_REPLACE_EXISTING)) return ERROR_SUCCESS;
    const DWORD nError = LastFailure();
    DeleteFileW(strPart.c_str());
    return nError;
}
