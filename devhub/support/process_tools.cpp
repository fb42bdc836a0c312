/*
 * Loads three system libraries by name and resolves its functions by name, so any missing one
 * leaves a null pointer that CanAnswer detects. IsProcessOfCurrentUser lists the processes with
 * their SIDs, reads the calling process's user SID from its token, and compares the two as text.
 * Every step that fails before the comparison answers TRUE. ErrorText needs none of this state.
 */
#include "devhub/support/process_tools.h"

#include "platform/loader/loader.h"
#include "platform/sync/synch.h"
#include "platform/sysinfo/sysinfo.h"

namespace {

constexpr DWORD kTokenAccess = TOKEN_QUERY | TOKEN_ADJUST_PRIVILEGES;

// A null module yields a null pointer instead of a lookup, so a library that failed to load shows
// up as missing functions.
template <typename Fn>
void Find(HMODULE hModule, const char* pszName, Fn* ppfn) {
    *ppfn = hModule != nullptr ? reinterpret_cast<Fn>(GetProcAddress(hModule, pszName)) : nullptr;
}

// The list of the terminal services, freed with it however the question ends.
class ProcessList {
public:
    // pfnFree is called only when the enumeration filled m_pInfo, and CanAnswer has already
    // required it to be non-null.
    ProcessList(void (*pfnFree)(void*)) : m_pfnFree(pfnFree) {}
    ~ProcessList() {
        if (m_pInfo != nullptr) m_pfnFree(m_pInfo);
    }
    WTS_PROCESS_INFOW* m_pInfo = nullptr;
    DWORD m_dwCount = 0;

private:
    void (*m_pfnFree)(void*);
};

}  // namespace

CProcessTools::CProcessTools() {
    m_hWtsapi32 = LoadLibraryW(u"Wtsapi32.dll");
    m_hAdvapi32 = LoadLibraryW(u"ADVAPI32.DLL");
    m_hKernel32 = LoadLibraryW(u"KERNEL32.DLL");
    LoadFunctions();
    ReadVersion();
}

CProcessTools::~CProcessTools() {
    if (m_hWtsapi32 != nullptr) FreeLibrary(m_hWtsapi32);
    if (m_hAdvapi32 != nullptr) FreeLibrary(m_hAdvapi32);
    if (m_hKernel32 != nullptr) FreeLibrary(m_hKernel32);
}

void CProcessTools::LoadFunctions() {
    Find(m_hWtsapi32, "WTSEnumerateProcessesW", &m_pfnWTSEnumerateProcessesW);
    Find(m_hWtsapi32, "WTSRegisterSessionNotification", &m_pfnWTSRegisterSessionNotification);
    Find(m_hWtsapi32, "WTSUnRegisterSessionNotification", &m_pfnWTSUnRegisterSessionNotification);
    Find(m_hWtsapi32, "WTSEnumerateSessionsW", &m_pfnWTSEnumerateSessionsW);
    Find(m_hWtsapi32, "WTSFreeMemory", &m_pfnWTSFreeMemory);
    Find(m_hKernel32, "GetCurrentProcess", &m_pfnGetCurrentProcess);
    Find(m_hAdvapi32, "OpenProcessToken", &m_pfnOpenProcessToken);
    Find(m_hAdvapi32, "GetTokenInformation", &m_pfnGetTokenInformation);
    Find(m_hAdvapi32, "IsValidSid", &m_pfnIsValidSid);
    Find(m_hAdvapi32, "ConvertSidToStringSidW", &m_pfnConvertSidToStringSidW);
    Find(m_hAdvapi32, "LookupAccountSidW", &m_pfnLookupAccountSidW);
}

void CProcessTools::ReadVersion() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (GetVersionExW(&info)) {
        m_dwMajorVersion = info.dwMajorVersion;
        m_dwMinorVersion = info.dwMinorVersion;
    }
    // The defaults 4.0 stand when GetVersionExW fails, making this false; 5.1 and 6.0 give true,
    // 5.0 gives false.
    m_bVersion51OrLater = m_dwMajorVersion > 5 || (m_dwMajorVersion == 5 && m_dwMinorVersion >= 1);
}

bool CProcessTools::CanAnswer() const {
    return m_bVersion51OrLater && m_pfnWTSEnumerateProcessesW != nullptr && m_pfnWTSFreeMemory != nullptr &&
           m_pfnGetCurrentProcess != nullptr && m_pfnOpenProcessToken != nullptr &&
           m_pfnGetTokenInformation != nullptr && m_pfnIsValidSid != nullptr &&
           m_pfnConvertSidToStringSidW != nullptr;
}

bool CProcessTools::ReadCurrentUserSid() {
    HANDLE hToken = nullptr;
    if (!m_pfnOpenProcessToken(m_pfnGetCurrentProcess(), kTokenAccess, &hToken)) return false;
    DWORD dwSize = 0;
    // Asked with no buffer, this call fails but stores the size needed; a size smaller than
    // TOKEN_USER counts as failure.
    m_pfnGetTokenInformation(hToken, TokenUser, nullptr, 0, &dwSize);
    std::vector<BYTE> buffer(dwSize >= sizeof(TOKEN_USER) ? dwSize : 0, 0);
    const bool bRead = !buffer.empty() && m_pfnGetTokenInformation(hToken, TokenUser, buffer.data(), dwSize, &dwSize);
    // Closed before any later return, whatever was read.
    CloseHandle(hToken);
    if (!bRead) return false;
    PSID pSid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (!m_pfnIsValidSid(pSid)) return false;
    // The SID lives inside buffer, which ends with this call, so it is copied into
    // m_currentUserSid.
    std::vector<BYTE> copy(GetLengthSid(pSid));
    if (copy.empty() || !CopySid(static_cast<DWORD>(copy.size()), copy.data(), pSid)) return false;
    m_currentUserSid = std::move(copy);
    return true;
}

// A SID that cannot be turned into text matches nothing.
std::optional<wstring16> CProcessTools::SidText(PSID pSid) const {
    LPWSTR pszText = nullptr;
    if (pSid == nullptr || !m_pfnConvertSidToStringSidW(pSid, &pszText) || pszText == nullptr) return std::nullopt;
    wstring16 text(pszText);
    LocalFree(pszText);
    return text;
}

BOOL CProcessTools::IsProcessOfCurrentUser(DWORD dwProcessId) {
    if (!CanAnswer()) return TRUE;
    ProcessList list(m_pfnWTSFreeMemory);
    // Level 1 with reserved 0 asks for WTS_PROCESS_INFOW entries; list frees them on every return.
    if (!m_pfnWTSEnumerateProcessesW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &list.m_pInfo, &list.m_dwCount)) return TRUE;
    m_dwProcessCount = list.m_dwCount;
    if (!ReadCurrentUserSid()) return TRUE;
    const std::optional<wstring16> user = SidText(m_currentUserSid.data());
    if (!user) return TRUE;
    // Only the asked process is compared: a busy machine's long process
    // list never pushes it out of the answer.
    for (DWORD i = 0; i < list.m_dwCount; ++i) {
        if (list.m_pInfo[i].ProcessId != dwProcessId) continue;
        const std::optional<wstring16> owner = SidText(list.m_pInfo[i].pUserSid);
        // Both SIDs are compared as text with wstr_icmp, where zero means equal; a SID without
        // text never matches.
        return owner && wstr_icmp(*owner, *user) == 0 ? TRUE : FALSE;
    }
    // The process was not in the list.
    return FALSE;
}

wstring16 CProcessTools::ErrorText(DWORD dwCode) {
    LPWSTR pszMessage = nullptr;
    const DWORD dwLength = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, dwCode,
                                          0, reinterpret_cast<LPWSTR>(&pszMessage), 0, nullptr);
    // Language 0 lets the system pick; a code it has no text for gives the fixed string.
    if (dwLength == 0 || pszMessage == nullptr) return u"UNKNOWN_ERROR_STRING";
    wstring16 text(pszMessage, dwLength);
    LocalFree(pszMessage);
    // A message ending in \r\n loses the line break. Text without '\r' is kept whole, since find
    // returns npos.
    return text.substr(0, text.find(u'\r'));
}
