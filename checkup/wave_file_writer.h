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

// Writes the recording into "<pszPath>.part" (created new, never through a
// link) and renames that over pszPath, so the name holds the whole
// recording or what it held before, never a part of it, even when the
// program is killed meanwhile. ERROR_SUCCESS, or the error of the step that
// failed (ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ...), and then no part file.
DWORD SaveWaveFile(LPCWSTR pszPath, const WAVEFORMATEX& format, const BYTE* data, ULONGLONG dataBytes);
