/*
 * Places the public device-manager object between a program and the shared core. Queries pass
 * straight to the core, and events come back through this object's core callback and are walked
 * over the sink list under a recursive lock. Each RegisterEvents that the core accepts is counted,
 * so the destructor, Destroy and the last UnregisterEvents take back exactly that many
 * registrations. Destruction asked for inside an event waits until the outermost relay on that
 * thread has returned.
 */
#include "devhub/entry/device_manager_wrapper.h"

#include <algorithm>

#include "devhub/entry/client_call_scope.h"
#include "devhub/support/try_allocate.h"

namespace {

// Inner results reach the program as 0 or the negative value.
LONG ToPublic(LONG lResult) { return lResult < 0 ? lResult : 0; }

}  // namespace

CDeviceManagerWrapper::CDeviceManagerWrapper(IRKDeviceManager* pDeviceManager) : m_pDeviceManager(pDeviceManager) {}

CDeviceManagerWrapper::~CDeviceManagerWrapper() {
    LONG lRegistrations = 0;
    {
        std::lock_guard lock(m_sinksLock);
        m_ppSinks.clear();
        // The count is taken and zeroed under the lock but given back to the core after it, since
        // the core relays under its own lock and then takes ours.
        lRegistrations = m_lCoreRegistrations;
        m_lCoreRegistrations = 0;
    }
    UnregisterFromCore(lRegistrations);
}

void CDeviceManagerWrapper::Destroy() {
    bool bInsideEvent = false;
    LONG lRegistrations = 0;
    {
        std::lock_guard lock(m_sinksLock);
        // A nonzero depth seen under the recursive lock can only be this thread's own relay,
        // because every relay holds the lock for its whole walk.
        bInsideEvent = m_nRelayDepth > 0;
        if (bInsideEvent) {
            // An empty list makes the running walk skip every remaining sink; the pending flag
            // leaves the delete to the outermost RelayToSinks.
            m_ppSinks.clear();
            std::swap(lRegistrations, m_lCoreRegistrations);
            m_bDestroyPending = true;
        }
    }
    if (!bInsideEvent) {
        delete this;
        return;
    }
    // The core's relay is below us: it skips what is no longer registered.
    UnregisterFromCore(lRegistrations);
}

void CDeviceManagerWrapper::UnregisterFromCore(LONG lRegistrations) {
    if (m_pDeviceManager == nullptr) return;
    // One UnregisterCallback per counted registration: two accepted RegisterEvents calls give two
    // calls here, and a count of 0 gives none.
    for (LONG i = 0; i < lRegistrations; ++i) m_pDeviceManager->UnregisterCallback(this);
}

LONG CDeviceManagerWrapper::RegisterEvents(IOrvDeviceManagerEvents* pEvents) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    {
        std::lock_guard lock(m_sinksLock);
        // A sink already listed is not added twice, yet the core is still registered once more:
        // registering one sink twice gives one entry and a count of 2.
        if (std::find(m_ppSinks.begin(), m_ppSinks.end(), pEvents) == m_ppSinks.end() &&
            !TryAllocate([&] { m_ppSinks.push_back(pEvents); })) {
            return E_FAIL;
        }
    }
    // Outside the sinks lock: the core relays under its own lock and then
    // takes ours.
    const LONG lResult = m_pDeviceManager->RegisterCallback(this);
    // Only registrations the core accepted are counted, so none it refused is ever handed back.
    if (lResult >= 0) {
        std::lock_guard lock(m_sinksLock);
        ++m_lCoreRegistrations;
    }
    // A success code above 0, such as 1, reaches the program as 0; a negative failure passes
    // unchanged.
    return ToPublic(lResult);
}

LONG CDeviceManagerWrapper::UnregisterEvents(IOrvDeviceManagerEvents* pEvents) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    LONG lRegistrations = 0;
    {
        std::lock_guard lock(m_sinksLock);
        auto found = std::find(m_ppSinks.begin(), m_ppSinks.end(), pEvents);
        // An unknown sink is no error: the answer is S_OK either way.
        if (found != m_ppSinks.end()) m_ppSinks.erase(found);
        // The swap zeroes the count, so only the caller that empties the list gives the
        // registrations back.
        if (m_ppSinks.empty()) std::swap(lRegistrations, m_lCoreRegistrations);
    }
    UnregisterFromCore(lRegistrations);
    return S_OK;
}

template <typename Fn>
void CDeviceManagerWrapper::RelayToSinks(Fn&& fn) {
    std::unique_lock lock(m_sinksLock);
    // The walk uses a copy so that sinks added or removed by a sink do not disturb it; each is
    // checked against the live list before its call.
    std::vector<IOrvDeviceManagerEvents*> sinks;
    // On the core's update thread: an event that cannot be copied is dropped.
    if (!TryAllocate([&] { sinks = m_ppSinks; })) return;
    ++m_nRelayDepth;
    CClientCallScope scope;
    for (IOrvDeviceManagerEvents* pSink : sinks) {
        // A sink removed by an earlier sink of this walk is skipped (all of
        // them once the object is being destroyed).
        if (pSink != nullptr && std::find(m_ppSinks.begin(), m_ppSinks.end(), pSink) != m_ppSinks.end()) fn(pSink);
    }
    // Only the outermost relay may free the object; a nested relay returns into a frame that still
    // uses it.
    const bool bDestroy = --m_nRelayDepth == 0 && m_bDestroyPending;
    // The lock is a member of this object, so it is let go before the delete.
    lock.unlock();
    if (bDestroy) delete this;
}

LONG CDeviceManagerWrapper::OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) {
    RelayToSinks([&](IOrvDeviceManagerEvents* pSink) { pSink->OnDeviceArrival(lDeviceId, lDeviceType); });
    // The core gets S_OK whatever the sinks did.
    return S_OK;
}

LONG CDeviceManagerWrapper::OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) {
    RelayToSinks([&](IOrvDeviceManagerEvents* pSink) { pSink->OnDeviceRemoval(lDeviceId, lDeviceType); });
    return S_OK;
}

LONG CDeviceManagerWrapper::OnDevicePnPEvent(LONG lDeviceId, LONG lDeviceType, LONG lEvent) {
    RelayToSinks([&](IOrvDeviceManagerEvents* pSink) { pSink->OnDevicePnPEvent(lDeviceId, lDeviceType, lEvent); });
    return S_OK;
}

LONG CDeviceManagerWrapper::OnPowerEvent(LONG lFlags) {
    RelayToSinks([&](IOrvDeviceManagerEvents* pSink) { pSink->OnPowerEvent(lFlags); });
    return S_OK;
}

LONG CDeviceManagerWrapper::OnExtendedEvent(LONG lParam1, LONG lParam2, LONG lParam3, LONG lParam4, LONG lParam5) {
    RelayToSinks([&](IOrvDeviceManagerEvents* pSink) {
        pSink->OnExtendedEvent(lParam1, lParam2, lParam3, lParam4, lParam5);
    });
    return S_OK;
}

LONG CDeviceManagerWrapper::OnDeviceListReset() {
    RelayToSinks([](IOrvDeviceManagerEvents* pSink) { pSink->OnDeviceListReset(); });
    return S_OK;
}

LONG CDeviceManagerWrapper::Reserved3(LONG lParam) {
    return m_pDeviceManager != nullptr ? ToPublic(m_pDeviceManager->Reserved3(lParam)) : E_FAIL;
}

LONG CDeviceManagerWrapper::Reserved6(LONG lParam1, LONG lParam2) {
    return m_pDeviceManager != nullptr ? ToPublic(m_pDeviceManager->Reserved6(lParam1, lParam2)) : E_FAIL;
}

// Without a core each query answers E_FAIL, which is negative and reaches the program as it is.
LONG CDeviceManagerWrapper::GetDeviceCount(LONG lDeviceType, LONG* plDeviceCount) {
    return m_pDeviceManager != nullptr ? ToPublic(m_pDeviceManager->GetDeviceCount(lDeviceType, plDeviceCount))
                                       : E_FAIL;
}

LONG CDeviceManagerWrapper::GetDeviceByIndex(LONG lDeviceType, LONG lDeviceIndex, LONG* plDeviceId) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    return ToPublic(m_pDeviceManager->GetDeviceByIndex(lDeviceType, lDeviceIndex, plDeviceId));
}

LONG CDeviceManagerWrapper::GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName,
                                                  ULONG* pdwFriendlyNameWordCount) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    // The buffer and its word count go to the core unchanged; how short buffers are answered is up
    // to the core.
    return ToPublic(m_pDeviceManager->GetDeviceFriendlyName(lDeviceId, pszFriendlyName, pdwFriendlyNameWordCount));
}

LONG CDeviceManagerWrapper::GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, ULONG* pdwDevicePathWordCount) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    return ToPublic(m_pDeviceManager->GetDevicePath(lDeviceId, pszDevicePath, pdwDevicePathWordCount));
}

LONG CDeviceManagerWrapper::GetDeviceType(LONG lDeviceId, LONG* plDeviceType) {
    return m_pDeviceManager != nullptr ? ToPublic(m_pDeviceManager->GetDeviceType(lDeviceId, plDeviceType)) : E_FAIL;
}

LONG CDeviceManagerWrapper::GetDeviceVidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    return ToPublic(m_pDeviceManager->GetDeviceVidPidRev(lDeviceId, pVid, pPid, pRev));
}
