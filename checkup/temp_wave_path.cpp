#include "checkup/temp_wave_path.h"

#include "platform/files/fileapi.h"
#include "platform/shell/shell.h"
#include "platform/sync/synch.h"

namespace {

constexpr DWORD kPathChars = 512;
// A ".wav" name someone else holds makes us try another unique number.
constexpr int kClaimTries = 16;

// Creates the file exclusively; ERROR_SUCCESS or the error.
DWORD ClaimEmptyFile(const wstring16& strPath) {
    const HANDLE hFile =
        CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(hFile);
    return ERROR_SUCCESS;
}

}  // namespace

bool MakeTempWavePath(wstring16* pstrPath) {
    if (!pstrPath) return false;
    WCHAR szFolder[kPathChars] = {};
    const DWORD nLength = GetTempPathW(kPathChars, szFolder);
    if (nLength == 0 || nLength >= kPathChars) return false;
    for (int nTry = 0; nTry < kClaimTries; ++nTry) {
        WCHAR szName[kPathChars] = {};
        if (GetTempFileNameW(szFolder, u"Vtq", 0, szName) == 0) return false;
        const wstring16 strTmp = szName;
        const size_t nDot = strTmp.rfind(u'.');
        if (nDot == wstring16::npos || nDot < wstr_len(szFolder)) {
            DeleteFileW(szName);
            return false;
        }
        const wstring16 strWav = strTmp.substr(0, nDot) + u".wav";
        const DWORD nError = ClaimEmptyFile(strWav);
        if (nError == ERROR_SUCCESS) {
            *pstrPath = strWav;
            return true;
        }
        DeleteFileW(szName);  // ours, and of no use now
        if (nError != ERROR_FILE_EXISTS) return false;
    }
    return false;
}
