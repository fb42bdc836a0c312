// Scoped ownership of one of the platform's recursive mutexes, waiting
// without limit unless a timeout is given.
#pragma once

#include "platform/sync/synch.h"
#include "platform/types/wintypes.h"

// Holds the mutex from construction to destruction. A wait that fails or
// times out leaves the guard without ownership (Owns() false) so that callers
// can refuse. A mutex abandoned by a thread that ended counts as obtained.
class CMutexLock {
public:
    explicit CMutexLock(HANDLE hMutex, DWORD dwTimeoutMs = INFINITE) : m_hMutex(hMutex) {
        if (m_hMutex == nullptr) return;
        const DWORD dwWait = WaitForSingleObject(m_hMutex, dwTimeoutMs);
        m_bOwns = dwWait == WAIT_OBJECT_0 || dwWait == WAIT_ABANDONED;
    }
    ~CMutexLock() {
        if (m_bOwns) ReleaseMutex(m_hMutex);
    }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

    bool Owns() const { return m_bOwns; }

private:
    HANDLE m_hMutex;
    bool m_bOwns = false;
};
