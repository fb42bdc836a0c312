// Starting programs by file, without a command interpreter.
#include "platform/machine/machine_backend.h"
#include "platform/process/process_object.h"
#include "platform/shell/shellapi.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"

namespace {

// ERROR_ACCESS_DENIED and ERROR_NO_ASSOCIATION map to their own codes; every other error is
// reported as SE_ERR_FNF.
BOOL Fail(SHELLEXECUTEINFOW* info, DWORD error) {
    info->hInstApp = reinterpret_cast<HINSTANCE>(error == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED
                                                 : error == ERROR_NO_ASSOCIATION ? SE_ERR_NOASSOC
                                                                                 : SE_ERR_FNF);
    SetLastError(error);
    return FALSE;
}

// ERROR_SUCCESS with a process handle, or the error.
DWORD StartOnMachine(const std::u16string& file, const std::u16string& parameters, HANDLE* phProcess) {
    auto* system = platform::machine::CurrentMachine().System();
    // A machine with no system has nothing to start, which is reported as a missing file.
    if (system == nullptr) return ERROR_FILE_NOT_FOUND;
    DWORD pid = 0;
    if (DWORD error = system->StartProgram(file, parameters, &pid)) return error;
    *phProcess = platform::process::MachineProcessHandle(pid);
    return ERROR_SUCCESS;
}

}  // namespace

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo) {
    if (pExecInfo == nullptr || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // hProcess is cleared before any check, so every failure after the cbSize test leaves it null.
    pExecInfo->hProcess = nullptr;
    // A null or empty verb counts as "open", and the comparison ignores letter case.
    if (pExecInfo->lpVerb != nullptr && *pExecInfo->lpVerb != 0 && !wstr_iequal(pExecInfo->lpVerb, u"open"))
        return Fail(pExecInfo, ERROR_NO_ASSOCIATION);
    if (pExecInfo->lpFile == nullptr || *pExecInfo->lpFile == 0) return Fail(pExecInfo, ERROR_FILE_NOT_FOUND);
    const std::u16string file = pExecInfo->lpFile;
    const std::u16string parameters = pExecInfo->lpParameters ? pExecInfo->lpParameters : u"";
    HANDLE hProcess = nullptr;
    // A name that is neither a machine path nor an absolute host path keeps this error, so
    // relative names are never searched for.
    DWORD error = ERROR_FILE_NOT_FOUND;
    if (platform::machine::IsMachinePath(file)) {
        error = StartOnMachine(file, parameters, &hProcess);
    } else if (file[0] == u'/') {
        error = platform::process::StartHostProgram(file, parameters, &hProcess);
    }
    if (error != ERROR_SUCCESS) return Fail(pExecInfo, error);
    if (pExecInfo->fMask & SEE_MASK_NOCLOSEPROCESS) {
        pExecInfo->hProcess = hProcess;
    } else if (hProcess != nullptr) {
        CloseHandle(hProcess);
    }
    // Any value above 32 marks success.
    pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
