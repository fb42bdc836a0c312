// Which user account a process runs under, asked of the platform's
// terminal services and security functions, which are loaded by name
// ("Wtsapi32.dll", "ADVAPI32.DLL", "KERNEL32.DLL") when the object is made:
// a system without them makes the question unanswerable rather than the
// library unloadable. Also the text of a platform error code.
#pragma once

#include <optional>
#include <vector>

#include "platform/security/security.h"
#include "platform/types/wstr.h"
#include "platform/wts/wtsapi.h"

// Made for one question on one thread and destroyed after it.
class CProcessTools {
public:
    CProcessTools();
    ~CProcessTools();
    CProcessTools(const CProcessTools&) = delete;
    CProcessTools& operator=(const CProcessTools&) = delete;

    // TRUE when the process runs under the account of the calling process,
    // compared by the accounts' SIDs (sessions are not compared); also TRUE
    // whenever the tools cannot tell (a platform older than 5.1, a function
    // missing, the lists or the caller's SID unreadable). FALSE for a
    // process that does not exist.
    BOOL IsProcessOfCurrentUser(DWORD dwProcessId);

    // The system's text of an error code up to its first carriage return,
    // or "UNKNOWN_ERROR_STRING".
    static wstring16 ErrorText(DWORD dwCode);

private:
    using PFN_WTSEnumerateProcessesW = BOOL (*)(HANDLE, DWORD, DWORD, WTS_PROCESS_INFOW**, DWORD*);
    using PFN_WTSRegisterSessionNotification = BOOL (*)(HWND, DWORD);
    using PFN_WTSUnRegisterSessionNotification = BOOL (*)(HWND);
    using PFN_WTSEnumerateSessionsW = BOOL (*)(HANDLE, DWORD, DWORD, WTS_SESSION_INFOW**, DWORD*);
    using PFN_WTSFreeMemory = void (*)(void*);
    using PFN_GetCurrentProcess = HANDLE (*)();
    using PFN_OpenProcessToken = BOOL (*)(HANDLE, DWORD, HANDLE*);
    using PFN_GetTokenInformation = BOOL (*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, DWORD*);
    using PFN_IsValidSid = BOOL (*)(PSID);
    using PFN_ConvertSidToStringSidW = BOOL (*)(PSID, LPWSTR*);
    using PFN_LookupAccountSidW = BOOL (*)(LPCWSTR, PSID, LPWSTR, DWORD*, LPWSTR, DWORD*, SID_NAME_USE*);

    void LoadFunctions();
    void ReadVersion();
    bool CanAnswer() const;
    bool ReadCurrentUserSid();
    std::optional<wstring16> SidText(PSID pSid) const;

    HMODULE m_hWtsapi32 = nullptr;
    HMODULE m_hAdvapi32 = nullptr;
    HMODULE m_hKernel32 = nullptr;
    PFN_WTSEnumerateProcessesW m_pfnWTSEnumerateProcessesW = nullptr;
    PFN_WTSRegisterSessionNotification m_pfnWTSRegisterSessionNotification = nullptr;
    PFN_WTSUnRegisterSessionNotification m_pfnWTSUnRegisterSessionNotification = nullptr;
    PFN_WTSEnumerateSessionsW m_pfnWTSEnumerateSessionsW = nullptr;
    PFN_WTSFreeMemory m_pfnWTSFreeMemory = nullptr;
    PFN_GetCurrentProcess m_pfnGetCurrentProcess = nullptr;
    PFN_OpenProcessToken m_pfnOpenProcessToken = nullptr;
    PFN_GetTokenInformation m_pfnGetTokenInformation = nullptr;
    PFN_IsValidSid m_pfnIsValidSid = nullptr;
    PFN_ConvertSidToStringSidW m_pfnConvertSidToStringSidW = nullptr;
    PFN_LookupAccountSidW m_pfnLookupAccountSidW = nullptr;
    DWORD m_dwMajorVersion = 4;
    DWORD m_dwMinorVersion = 0;
    bool m_bVersion51OrLater = false;
    std::vector<BYTE> m_currentUserSid;  // empty until read
    DWORD m_dwProcessCount = 0;          // processes the terminal services listed
};
