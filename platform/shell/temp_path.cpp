#include <cstdlib>

#include "platform/shell/shell.h"
#include "platform/types/wstr.h"

namespace {

// A relative $TMPDIR would change meaning with the working folder, so only an
// absolute one is taken.
wstring16 TemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    wstring16 folder = to_wide(tmp && tmp[0] == '/' ? tmp : "/tmp");
    if (folder.back() != u'/') folder += u'/';
    return folder;
}

}  // namespace

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
    if (!lpBuffer && nBufferLength != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const wstring16 folder = TemporaryFolder();
    const DWORD length = static_cast<DWORD>(folder.size());
    if (nBufferLength <= length) return length + 1;
    wstr_copy(lpBuffer, nBufferLength, folder);
    return length;
}
