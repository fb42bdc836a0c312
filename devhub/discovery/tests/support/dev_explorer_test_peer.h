// Gives tests a look inside the device explorer: its lock (to hold it from
// another thread), the lock's wait time, and its records.
#pragma once

#include "devhub/discovery/dev_explorer.h"

class CDevExplorerTestPeer {
public:
    static HANDLE Lock(CDevExplorer& explorer) { return explorer.m_hDevListsMutex; }
    // Shortens the 5000 ms wait so that time-out tests stay quick.
    static void SetLockTimeout(CDevExplorer& explorer, DWORD dwMs) { explorer.m_dwLockTimeoutMs = dwMs; }
    static CDeviceStore& Store(CDevExplorer& explorer) { return *explorer.m_pStore; }
    static DWORD LockTimeout(const CDevExplorer& explorer) { return explorer.m_dwLockTimeoutMs; }
};
