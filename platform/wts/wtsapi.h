// Terminal services: the sessions of this machine and the processes running
// in them, each with its session, id, image name and user's SID. Lists come
// in one block the caller frees with WTSFreeMemory. Results follow the
// platform: FALSE with GetLastError().
#pragma once

#include "platform/security/security.h"
#include "platform/types/wintypes.h"

inline HANDLE const WTS_CURRENT_SERVER_HANDLE = nullptr;

struct WTS_PROCESS_INFOW {
    DWORD SessionId;
    DWORD ProcessId;
    LPWSTR pProcessName;
    PSID pUserSid;  // null when the owner cannot be told
};

enum WTS_CONNECTSTATE_CLASS { WTSActive = 0, WTSDisconnected = 4 };

struct WTS_SESSION_INFOW {
    DWORD SessionId;
    LPWSTR pWinStationName;
    WTS_CONNECTSTATE_CLASS State;
};

constexpr DWORD NOTIFY_FOR_THIS_SESSION = 0;
constexpr DWORD NOTIFY_FOR_ALL_SESSIONS = 1;

// Every process of the server (this machine only: hServer must be
// WTS_CURRENT_SERVER_HANDLE). Reserved must be 0 and Version 1, else
// ERROR_INVALID_PARAMETER.
BOOL WTSEnumerateProcessesW(HANDLE hServer, DWORD Reserved, DWORD Version, WTS_PROCESS_INFOW** ppProcessInfo,
                            DWORD* pCount);
// The sessions: 0 "Services" and 1 "Console", and any other a process runs in.
BOOL WTSEnumerateSessionsW(HANDLE hServer, DWORD Reserved, DWORD Version, WTS_SESSION_INFOW** ppSessionInfo,
                           DWORD* pCount);
// Accepts null.
void WTSFreeMemory(void* pMemory);
// Session changes are not reported on this machine; registering succeeds
// for a window and changes nothing.
BOOL WTSRegisterSessionNotification(HWND hWnd, DWORD dwFlags);
BOOL WTSUnRegisterSessionNotification(HWND hWnd);
