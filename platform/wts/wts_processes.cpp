// The process and session lists of the terminal services.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/process/process_table.h"
#include "platform/security/account_sids.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"
#include "platform/wts/wtsapi.h"

namespace {

// Lays out one block: the records, then each record's text and SID.
class BlockBuilder {
public:
    // The records take the first recordBytes bytes, and each piece added afterwards goes behind
    // them.
    explicit BlockBuilder(size_t recordBytes) : m_bytes(recordBytes) {}
    size_t Add(const void* data, size_t size) {
        // Rounds up to a multiple of 8, e.g. m_bytes 50 gives offset 56, so that every text and
        // SID starts aligned.
        const size_t offset = (m_bytes + 7) & ~size_t{7};
        m_bytes = offset + size;
        // Copies the bytes now, so the caller's buffer need not outlive the builder.
        m_pieces.push_back({offset, std::string(static_cast<const char*>(data), size)});
        return offset;
    }
    // Appends a 0 so the name ends as a C string; an empty text still takes 2 bytes.
    size_t AddText(const std::u16string& text) {
        std::u16string terminated = text;
        terminated.push_back(0);
        return Add(terminated.data(), terminated.size() * sizeof(char16_t));
    }
    // One zero-filled allocation holds the records and all pieces, so the single free in
    // WTSFreeMemory releases everything. The records stay zero for the caller to fill in.
    BYTE* Build() {
        auto* block = static_cast<BYTE*>(std::calloc(1, m_bytes));
        if (block == nullptr) return nullptr;
        for (const auto& [offset, bytes] : m_pieces) std::memcpy(block + offset, bytes.data(), bytes.size());
        return block;
    }

private:
    size_t m_bytes;
    std::vector<std::pair<size_t, std::string>> m_pieces;
};

// Any one wrong argument sets ERROR_INVALID_PARAMETER and the call returns false.
bool CheckArguments(HANDLE hServer, DWORD Reserved, DWORD Version, void* ppInfo, DWORD* pCount) {
    if (hServer != WTS_CURRENT_SERVER_HANDLE || Reserved != 0 || Version != 1 || ppInfo == nullptr ||
        pCount == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

}  // namespace

BOOL WTSEnumerateProcessesW(HANDLE hServer, DWORD Reserved, DWORD Version, WTS_PROCESS_INFOW** ppProcessInfo,
                            DWORD* pCount) {
    if (!CheckArguments(hServer, Reserved, Version, ppProcessInfo, pCount)) return FALSE;
    const auto processes = platform::process::ListProcesses();
    // Reserves room for the records first, so the block's start can be cast to the record array.
    BlockBuilder builder(processes.size() * sizeof(WTS_PROCESS_INFOW));
    std::vector<std::pair<size_t, size_t>> offsets;  // name, SID
    for (const auto& process : processes) {
        const std::vector<BYTE> sid = platform::security::SidOfUid(process.uid);
        // The pair is pushed in process order, so offsets[i] belongs to processes[i]; the braced
        // list evaluates the name before the SID.
        offsets.push_back({builder.AddText(process.name), builder.Add(sid.data(), sid.size())});
    }
    // Pointers can only be set now, once the block's address is known.
    BYTE* block = builder.Build();
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    auto* records = reinterpret_cast<WTS_PROCESS_INFOW*>(block);
    for (size_t i = 0; i < processes.size(); ++i) {
        records[i].SessionId = processes[i].session;
        records[i].ProcessId = processes[i].pid;
        records[i].pProcessName = reinterpret_cast<LPWSTR>(block + offsets[i].first);
        records[i].pUserSid = block + offsets[i].second;
    }
    *ppProcessInfo = records;
    *pCount = static_cast<DWORD>(processes.size());
    // Success clears the last error.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL WTSEnumerateSessionsW(HANDLE hServer, DWORD Reserved, DWORD Version, WTS_SESSION_INFOW** ppSessionInfo,
                           DWORD* pCount) {
    if (!CheckArguments(hServer, Reserved, Version, ppSessionInfo, pCount)) return FALSE;
    // The set holds each session once, in ascending order, and always includes 0 and 1.
    std::set<DWORD> sessions = {0, 1};
    for (const auto& process : platform::process::ListProcesses()) sessions.insert(process.session);
    BlockBuilder builder(sessions.size() * sizeof(WTS_SESSION_INFOW));
    std::vector<size_t> names;
    for (DWORD session : sessions)
        names.push_back(builder.AddText(session == 0 ? u"Services" : session == 1 ? u"Console"
                                                                                  : to_wide("RDP-Tcp#" + std::to_string(session))));
    BYTE* block = builder.Build();
    if (block == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    auto* records = reinterpret_cast<WTS_SESSION_INFOW*>(block);
    // i follows the same set order that filled names, so names[i] is this session's name.
    size_t i = 0;
    for (DWORD session : sessions) {
        records[i].SessionId = session;
        records[i].pWinStationName = reinterpret_cast<LPWSTR>(block + names[i]);
        // Every listed session is reported as active.
        records[i].State = WTSActive;
        ++i;
    }
    *ppSessionInfo = records;
    *pCount = static_cast<DWORD>(sessions.size());
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Frees the single allocation that Build made; free accepts null.
void WTSFreeMemory(void* pMemory) { std::free(pMemory); }

// Nothing is stored: the call only checks for a live window and flags of 0 or 1.
BOOL WTSRegisterSessionNotification(HWND hWnd, DWORD dwFlags) {
    if (!IsWindow(hWnd) || dwFlags > NOTIFY_FOR_ALL_SESSIONS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL WTSUnRegisterSessionNotification(HWND hWnd) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
