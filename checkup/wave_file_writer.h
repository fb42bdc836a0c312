// Writes a recording as a WAVE file: "RIFF" header, a format chunk that is
// the mix format record exactly as the platform supplied it (18 + cbSize
// bytes, never the 16-byte short form), a "data" chunk and no pad byte.
// Every number is written little-endian at its offset, never by laying a
// struct over the bytes.
#pragma once

#include <functional>
#include <vector>

#include "platform/audio/wave_format.h"

// Writes up to size bytes and says how many went out; false on an error.
using WriteBytesFn = std::function<bool(const BYTE* data, DWORD size, DWORD* written)>;

// The 46 + cbSize header bytes for dataBytes of data, or an empty vector
// when the file would not fit the RIFF sizes (over 4 GiB).
std::vector<BYTE> BuildWaveHeader(const WAVEFORMATEX& format, ULONGLONG dataBytes);

// Builds the whole file in one memory block and writes it, continuing after
// short writes. True only when every byte was written; false (and nothing
// written) when the block cannot be allocated or the sizes do not fit.
bool WriteWaveFile(const WAVEFORMATEX& format, const BYTE* data, ULONGLONG dataBytes, const WriteBytesFn& write);

// The same into an open file handle (WriteFile).
bool WriteWaveFile(HANDLE hFile, const WAVEFORMATEX& format, const BYTE* data, ULONGLONG dataBytes);

// Creates (or empties) the file at strPath and writes the recording into
// it. A file that cannot be written completely is deleted: false then
// means there is no file, never a damaged one.
bool SaveWaveFile(LPCWSTR pszPath, const WAVEFORMATEX& format, const BYTE* data, ULONGLONG dataBytes);
