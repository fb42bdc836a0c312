// The machine's named folders.
#include "platform/machine/machine_backend.h"
#include "platform/shell/shlobj.h"
#include "platform/types/wstr.h"

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath) {
    if (pszPath == nullptr) return E_INVALIDARG;
    // The output is emptied first, so every failure after this point leaves an empty path.
    pszPath[0] = 0;
    platform::machine::SystemFolder folder;
    // Only the low byte selects the folder, so bits above it do not change the lookup.
    switch (csidl & 0xFF) {
        case CSIDL_SYSTEM: folder = platform::machine::SystemFolder::kSystem; break;
        case CSIDL_PROGRAM_FILES_COMMON: folder = platform::machine::SystemFolder::kProgramFilesCommon; break;
        default: return E_INVALIDARG;
    }
    auto* system = platform::machine::CurrentMachine().System();
    std::u16string path;
    // A path of MAX_PATH characters or more would leave no room for the terminator.
    if (system == nullptr || system->Folder(folder, &path) != ERROR_SUCCESS || path.empty() || path.size() >= MAX_PATH)
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    wstr_copy(pszPath, MAX_PATH, path);
    return S_OK;
}
