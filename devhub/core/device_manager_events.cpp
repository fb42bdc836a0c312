// CDeviceManager's callback registrations and the relay of device and power
// events to the device-type managers and the registered callbacks.
#include <algorithm>

#include "devhub/core/device_manager.h"
#include "devhub/support/mutex_lock.h"
#include "devhub/support/try_allocate.h"
#include "platform/devnotify/dbt.h"

namespace {

// Power broadcast to the flag passed on; 0 for broadcasts not passed on.
LONG PowerFlag(WPARAM wParam) {
    switch (wParam) {
        case PBT_APMQUERYSUSPEND: return 4;
        case PBT_APMQUERYSUSPENDFAILED: return 8;
        case PBT_APMSUSPEND: return 128;
        case PBT_APMRESUMECRITICAL: return 32;
        case PBT_APMRESUMESUSPEND: return 64;
        case PBT_APMBATTERYLOW: return 16;
        case PBT_APMPOWERSTATUSCHANGE: return 1;
        case PBT_APMOEMEVENT: return 2;
        default: return 0;
    }
}

}  // namespace

LONG CDeviceManager::RegisterCallback(IRKDeviceManagerCallback* pCallback) {
    CMutexLock lock(m_hObjectLock);
    if (!m_bInitialized) return E_FAIL;
    return TryAllocate([&] { m_callbacks.push_back(pCallback); }) ? S_OK : E_FAIL;
}

LONG CDeviceManager::UnregisterCallback(IRKDeviceManagerCallback* pCallback) {
    CMutexLock lock(m_hObjectLock);
    if (!m_bInitialized) return E_FAIL;
    auto found = std::find(m_callbacks.begin(), m_callbacks.end(), pCallback);
    if (found == m_callbacks.end()) return E_FAIL;
    m_callbacks.erase(found);
    return S_OK;
}

bool CDeviceManager::IsStillRegistered(IRKDeviceManagerCallback* pCallback) const {
    return std::find(m_callbacks.begin(), m_callbacks.end(), pCallback) != m_callbacks.end();
}

// Called with the object lock held. Walks copies: a receiver may register or
// unregister (itself or another) from inside the call; one that is gone by
// the time its turn comes is skipped. A receiver may also release or
// uninitialise the manager: nothing is delivered after that. An event that
// cannot be copied for the walk is dropped.
template <typename Fn>
void CDeviceManager::Relay(Fn&& fn) {
    if (!m_bInitialized) return;
    std::vector<TypeManager> managers;
    std::vector<IRKDeviceManagerCallback*> callbacks;
    if (!TryAllocate([&] {
            managers = m_ksDeviceTypeManagerMap;
            callbacks = m_callbacks;
        })) {
        return;
    }
    ++m_nRelayDepth;
    for (const TypeManager& manager : managers) {
        const bool bAlive = std::any_of(m_ksDeviceTypeManagerMap.begin(), m_ksDeviceTypeManagerMap.end(),
                                        [&](const TypeManager& m) { return m.pKsManager == manager.pKsManager; });
        if (bAlive && m_bInitialized) fn(static_cast<IRKDeviceManagerCallback*>(manager.pKsManager));
    }
    for (IRKDeviceManagerCallback* pCallback : callbacks) {
        if (pCallback != nullptr && m_bInitialized && IsStillRegistered(pCallback)) fn(pCallback);
    }
    EndRelay();
}

LONG CDeviceManager::OnDeviceArrival(LONG lDeviceId, LONG lDeviceClass) {
    CMutexLock lock(m_hObjectLock);
    if ((lDeviceClass & m_lDeviceTypes) == 0) return S_OK;
    Relay([&](IRKDeviceManagerCallback* pCallback) { pCallback->OnDeviceArrival(lDeviceId, lDeviceClass); });
    return S_OK;
}

LONG CDeviceManager::OnDeviceRemoval(LONG lDeviceId, LONG lDeviceClass) {
    CMutexLock lock(m_hObjectLock);
    if ((lDeviceClass & m_lDeviceTypes) == 0) return S_OK;
    Relay([&](IRKDeviceManagerCallback* pCallback) { pCallback->OnDeviceRemoval(lDeviceId, lDeviceClass); });
    return S_OK;
}

LONG CDeviceManager::OnDevicePnPEvent(LONG lDeviceId, LONG lDeviceClass, LONG lEvent) {
    CMutexLock lock(m_hObjectLock);
    if ((lDeviceClass & m_lDeviceTypes) == 0) return S_OK;
    Relay([&](IRKDeviceManagerCallback* pCallback) { pCallback->OnDevicePnPEvent(lDeviceId, lDeviceClass, lEvent); });
    return S_OK;
}

LONG CDeviceManager::OnDeviceListReset() {
    CMutexLock lock(m_hObjectLock);
    Relay([](IRKDeviceManagerCallback* pCallback) { pCallback->OnDeviceListReset(); });
    return S_OK;
}

LONG CDeviceManager::ReleaseSharedMemory() {
    CMutexLock lock(m_hObjectLock);
    GiveBackImage();
    return S_OK;
}

LRESULT CDeviceManager::OnPowerBroadcast(UINT /*uMsg*/, WPARAM wParam, LPARAM /*lParam*/) {
    CMutexLock lock(m_hObjectLock);
    const LONG lFlag = PowerFlag(wParam);
    if (!m_bPowerEvents || lFlag == 0) return TRUE;
    Relay([lFlag](IRKDeviceManagerCallback* pCallback) { pCallback->OnPowerEvent(lFlag); });
    return TRUE;
}

LONG CDeviceManager::EnablePowerEvents() {
    CMutexLock lock(m_hObjectLock);
    if (!m_bInitialized) return E_FAIL;
    m_bPowerEvents = true;
    return S_OK;
}

LONG CDeviceManager::DisablePowerEvents() {
    CMutexLock lock(m_hObjectLock);
    if (!m_bInitialized) return E_FAIL;
    m_bPowerEvents = false;
    return S_OK;
}
