#include "devhub/core/ks_callback_list.h"

#include <algorithm>

#include "devhub/support/try_allocate.h"

namespace {

// The walks in progress on this thread, innermost first: a chain of stack
// frames, so that marking a walk never allocates.
struct WalkFrame {
    const CKsCallbackList* pList;
    const WalkFrame* pOuter;
};
thread_local const WalkFrame* t_pInnermostWalk = nullptr;

}  // namespace

bool CKsCallbackList::Add(IKSDevManagerCallback* pCallback) {
    std::lock_guard lock(m_mutex);
    return TryAllocate([&] { m_callbacks.push_back(pCallback); });
}

bool CKsCallbackList::Remove(IKSDevManagerCallback* pCallback) {
    std::unique_lock lock(m_mutex);
    auto found = std::find(m_callbacks.begin(), m_callbacks.end(), pCallback);
    if (found == m_callbacks.end()) return false;
    m_callbacks.erase(found);
    // Waiting from inside a walk would wait for ourselves, or for another
    // thread's walk that may be waiting for us.
    if (!IsWalkingOnThisThread()) m_walkEnded.wait(lock, [this] { return m_nWalks == 0; });
    return true;
}

void CKsCallbackList::Clear() {
    std::lock_guard lock(m_mutex);
    m_callbacks.clear();
}

bool CKsCallbackList::Contains(IKSDevManagerCallback* pCallback) {
    std::lock_guard lock(m_mutex);
    return std::find(m_callbacks.begin(), m_callbacks.end(), pCallback) != m_callbacks.end();
}

bool CKsCallbackList::IsWalkingOnThisThread() const {
    for (const WalkFrame* pFrame = t_pInnermostWalk; pFrame != nullptr; pFrame = pFrame->pOuter) {
        if (pFrame->pList == this) return true;
    }
    return false;
}

void CKsCallbackList::Report(LONG_PTR lContext, const GUID* pEventSet, ULONG ulEventId, ULONG ulDataSize,
                             void* pData) {
    std::vector<IKSDevManagerCallback*> callbacks;
    {
        std::lock_guard lock(m_mutex);
        if (!TryAllocate([&] { callbacks = m_callbacks; })) return;
        ++m_nWalks;
    }
    const WalkFrame frame{this, t_pInnermostWalk};
    t_pInnermostWalk = &frame;
    for (IKSDevManagerCallback* pCallback : callbacks) {
        if (Contains(pCallback)) pCallback->OnKsEvent(lContext, pEventSet, ulEventId, ulDataSize, pData);
    }
    t_pInnermostWalk = frame.pOuter;
    {
        std::lock_guard lock(m_mutex);
        --m_nWalks;
    }
    m_walkEnded.notify_all();
}
