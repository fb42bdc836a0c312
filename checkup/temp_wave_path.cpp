/*
 * Names the test's WAVE files in the user's temporary folder. The name function (GetTempFileNameW
 * unless a test passes another) creates a unique "Vtq" file, its extension is swapped for ".wav",
 * and that name is created exclusively too. A clash deletes the ".tmp" and tries a new number, up
 * to 16 times. Failures return false with the last error set. RemoveTempWave later deletes the
 * pair, or only the ".tmp".
 */
#include "checkup/temp_wave_path.h"

#include "platform/files/fileapi.h"
#include "platform/shell/shell.h"
#include "platform/sync/synch.h"

namespace {

// Buffer size in characters for the folder and the names; GetTempPathW returning this many or more
// means the folder did not fit.
constexpr DWORD kPathChars = 512;
// A ".wav" name someone else holds makes us try another unique number.
constexpr int kClaimTries = 16;

// Creates the file exclusively; ERROR_SUCCESS or the error.
DWORD ClaimEmptyFile(const wstring16& strPath) {
    // No sharing and CREATE_NEW: any file or link already holding the name makes this fail, so an
    // existing file is never opened.
    const HANDLE hFile =
        CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(hFile);
    return ERROR_SUCCESS;
}

// Sets the caller's last error and returns false, so each failure path is a single return.
bool Fail(DWORD nError) {
    SetLastError(nError);
    return false;
}

// The name with its extension replaced; empty when it has none after the folder.
wstring16 WithExtension(const wstring16& strName, size_t nFolderChars, const char16_t* pszExtension) {
    // The dot must come after the folder, or a dot in a folder name would be taken as the
    // extension; RemoveTempWave passes 0 and accepts any dot.
    const size_t nDot = strName.rfind(u'.');
    if (nDot == wstring16::npos || nDot < nFolderChars) return {};
    return strName.substr(0, nDot) + pszExtension;
}

}  // namespace

bool MakeTempWavePath(wstring16* pstrPath, TempFileNameFn pfnTempFileName) {
    if (!pstrPath) return Fail(ERROR_INVALID_PARAMETER);
    if (!pfnTempFileName) pfnTempFileName = &GetTempFileNameW;
    WCHAR szFolder[kPathChars] = {};
    const DWORD nLength = GetTempPathW(kPathChars, szFolder);
    if (nLength == 0) return false;
    if (nLength >= kPathChars) return Fail(ERROR_BUFFER_OVERFLOW);
    for (int nTry = 0; nTry < kClaimTries; ++nTry) {
        WCHAR szName[kPathChars] = {};
        // A unique number of 0 makes the function create the ".tmp" itself; a 0 result keeps its
        // own last error.
        if (pfnTempFileName(szFolder, u"Vtq", 0, szName) == 0) return false;
        const wstring16 strWav = WithExtension(szName, wstr_len(szFolder), u".wav");
        if (strWav.empty()) {
            DeleteFileW(szName);
            return Fail(ERROR_INVALID_NAME);
        }
        const DWORD nError = ClaimEmptyFile(strWav);
        if (nError == ERROR_SUCCESS) {
            *pstrPath = strWav;
            return true;
        }
        DeleteFileW(szName);  // ours, and of no use now
        // Only a name that is taken or held leads to another try; every other error ends the
        // search.
        if (nError != ERROR_FILE_EXISTS && nError != ERROR_CANT_ACCESS_FILE) return Fail(nError);
    }
    // Reached after 16 tries that each found their ".wav" name taken.
    return Fail(ERROR_FILE_EXISTS);
}

wstring16 TempWaveFolder() {
    WCHAR szFolder[kPathChars] = {};
    const DWORD nLength = GetTempPathW(kPathChars, szFolder);
    return nLength == 0 || nLength >= kPathChars ? wstring16() : wstring16(szFolder);
}

void RemoveTempWave(const wstring16& strWave, bool bKeepWave) {
    if (strWave.empty()) return;
    if (!bKeepWave) DeleteFileW(strWave.c_str());
    // The ".tmp" twin goes in either case, even when the WAVE file is kept.
    const wstring16 strTmp = WithExtension(strWave, 0, u".tmp");
    if (!strTmp.empty()) DeleteFileW(strTmp.c_str());
}
