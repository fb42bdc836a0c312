// Holds a platform mutex for a scope, waiting for it at most a given time.
// A mutex abandoned by a thread that ended counts as obtained.
#pragma once

#include "platform/sync/synch.h"

class CTimedMutexLock {
public:
    CTimedMutexLock(HANDLE hMutex, DWORD dwTimeoutMs) : m_hMutex(hMutex) {
        if (!hMutex) return;
        const DWORD dwWait = WaitForSingleObject(hMutex, dwTimeoutMs);
        m_bHeld = dwWait == WAIT_OBJECT_0 || dwWait == WAIT_ABANDONED;
    }
    ~CTimedMutexLock() {
        if (m_bHeld) ReleaseMutex(m_hMutex);
    }
    CTimedMutexLock(const CTimedMutexLock&) = delete;
    CTimedMutexLock& operator=(const CTimedMutexLock&) = delete;

    bool Held() const { return m_bHeld; }

private:
    HANDLE m_hMutex;
    bool m_bHeld = false;
};
