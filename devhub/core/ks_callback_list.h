// The device map's registered kernel-streaming callbacks and the walks that
// report an event to them from listener threads.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "devhub/support/ks_dev_manager_callback.h"
#include "platform/types/wintypes.h"

// Callbacks are called without the list's lock, so a callback may call back
// into the device map (whose lock may be held by a thread that is ending the
// callback's listener). Once Remove has returned, the callback removed is
// not called again, except when Remove runs inside a callback of this list on
// the same thread: that one does not wait, and a walk on another thread may
// still be finishing its call.
class CKsCallbackList {
public:
    // Appends (duplicates allowed); false when out of memory.
    bool Add(IKSDevManagerCallback* pCallback);
    // Removes one occurrence and waits for the walks that may still call it;
    // false when absent.
    bool Remove(IKSDevManagerCallback* pCallback);
    void Clear();
    // Calls OnKsEvent on every callback, in list order, skipping any removed
    // meanwhile. An event that cannot be copied for the walk is dropped.
    void Report(LONG_PTR lContext, const GUID* pEventSet, ULONG ulEventId, ULONG ulDataSize, void* pData);

private:
    bool Contains(IKSDevManagerCallback* pCallback);
    bool IsWalkingOnThisThread() const;

    std::mutex m_mutex;
    std::condition_variable m_walkEnded;
    std::vector<IKSDevManagerCallback*> m_callbacks;
    int m_nWalks = 0;  // walks in progress, on any thread
};
