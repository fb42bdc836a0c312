// CDeviceManager's locked slots: device queries passed to the device map,
// the device-type managers and the reserved slots.
#include <algorithm>

#include "devhub/support/debug_log.h"
#include "devhub/core/device_manager.h"
#include "devhub/core/device_type_manager_factory.h"
#include "devhub/support/mutex_lock.h"
#include "devhub/support/try_allocate.h"
#include "include/devhub.h"

// Every reserved slot but Reserved36 lands here; it only reports, under the object lock, whether
// the manager is initialised.
LONG CDeviceManager::LockedReserved() {
    CMutexLock lock(m_hObjectLock);
    return m_bInitialized ? S_OK : E_FAIL;
}

// Initialisation is checked before the pointer, so a null pointer on an uninitialised manager
// gives E_FAIL. The address handed out is the embedded device map itself, with no reference taken,
// so it is usable only while this object lives.
LONG CDeviceManager::GetKSDevManager(IKSDevManager** ppKsDevManager) {
    CMutexLock lock(m_hObjectLock);
    if (!m_bInitialized) return E_FAIL;
    if (ppKsDevManager == nullptr) return E_POINTER;
    *ppKsDevManager = &m_DeviceInfoMap;
    return S_OK;
}

// These queries take the object lock and then, inside the map, the map's own lock, the order the
// class keeps. Before Initialize succeeds, or after Uninitialize, they return E_FAIL without
// touching the map.
LONG CDeviceManager::GetDeviceCount(LONG lDeviceType, LONG* plDeviceCount) {
    CMutexLock lock(m_hObjectLock);
    return m_bInitialized ? m_DeviceInfoMap.GetDeviceCount(lDeviceType, plDeviceCount) : E_FAIL;
}

LONG CDeviceManager::GetDeviceByIndex(LONG lDeviceType, LONG lDeviceIndex, LONG* plDeviceId) {
    CMutexLock lock(m_hObjectLock);
    return m_bInitialized ? m_DeviceInfoMap.GetDeviceByIndex(lDeviceType, lDeviceIndex, plDeviceId) : E_FAIL;
}

LONG CDeviceManager::GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName, DWORD* pdwFriendlyNameWordCount) {
    CMutexLock lock(m_hObjectLock);
    if (!m_bInitialized) return E_FAIL;
    return m_DeviceInfoMap.GetDeviceFriendlyName(lDeviceId, pszFriendlyName, pdwFriendlyNameWordCount);
}

LONG CDeviceManager::GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, DWORD* pdwDevicePathWordCount) {
    CMutexLock lock(m_hObjectLock);
    return m_bInitialized ? m_DeviceInfoMap.GetDevicePath(lDeviceId, pszDevicePath, pdwDevicePathWordCount) : E_FAIL;
}

LONG CDeviceManager::GetDeviceType(LONG lDeviceId, LONG* plDeviceType) {
    CMutexLock lock(m_hObjectLock);
    return m_bInitialized ? m_DeviceInfoMap.GetDeviceType(lDeviceId, plDeviceType) : E_FAIL;
}

LONG CDeviceManager::GetDeviceUsage(LONG lDeviceId, DWORD* pdwProcessId, BYTE* pbInUse) {
    CMutexLock lock(m_hObjectLock);
    return m_bInitialized ? m_DeviceInfoMap.GetDeviceUsage(lDeviceId, pdwProcessId, pbInUse) : E_FAIL;
}

// Registration passes straight to the map by device id; the manager keeps no record of it.
LONG CDeviceManager::RegisterForPNPEvents(LONG lDeviceId) {
    CMutexLock lock(m_hObjectLock);
    return m_bInitialized ? m_DeviceInfoMap.RegisterForPNPEvents(lDeviceId) : E_FAIL;
}

LONG CDeviceManager::DeregisterPNPEvents(LONG lDeviceId) {
    CMutexLock lock(m_hObjectLock);
    return m_bInitialized ? m_DeviceInfoMap.DeregisterPNPEvents(lDeviceId) : E_FAIL;
}

// The checks run in order: initialised, the type within the mask given to Initialize, exactly one
// of the three single types, then the pointer. So DT_VIDEO | DT_MICROPHONE is refused even when
// both were asked for.
LONG CDeviceManager::GetDeviceTypeManager(LONG lDeviceType, void** ppManager) {
    CMutexLock lock(m_hObjectLock);
    if (!m_bInitialized) return E_FAIL;
    if ((lDeviceType & m_lDeviceTypes) == 0) {
        DH_LOG(u"CDeviceManager::GetDeviceTypeManager() - ! (m_lDeviceTypes & deviceType)");
        return E_INVALIDARG;
    }
    if (lDeviceType != DT_VIDEO && lDeviceType != DT_MICROPHONE && lDeviceType != DT_SPEAKER) return E_INVALIDARG;
    if (ppManager == nullptr) return E_POINTER;
    // There is one manager per type: a later call returns the interface made the first time, with
    // no second creation.
    for (const TypeManager& manager : m_ksDeviceTypeManagerMap) {
        if (manager.lDeviceType != lDeviceType) continue;
        *ppManager = manager.pTypeInterface;
        return S_OK;
    }
    DeviceTypeManagerObjects objects;
    // pKsManager is what the list keeps and later releases; pTypeInterface is what the caller
    // gets.
    const HRESULT hr = CreateDeviceTypeManager(lDeviceType, this, &objects);
    if (FAILED(hr) || objects.pKsManager == nullptr) {
        DH_LOG(lDeviceType == DT_VIDEO        ? u"CDeviceManager::GetDeviceTypeManager() - failed to create CVideoDeviceManager"
               : lDeviceType == DT_MICROPHONE ? u"CDeviceManager::GetDeviceTypeManager() - failed to create CMicrophoneDeviceManager"
                                              : u"CDeviceManager::GetDeviceTypeManager() - failed to create CSpeakerDeviceManager");
        return E_FAIL;
    }
    // If the list cannot grow, the new manager is released here, since no entry would hold it.
    if (!TryAllocate([&] {
            m_ksDeviceTypeManagerMap.push_back({lDeviceType, objects.pKsManager, objects.pTypeInterface});
        })) {
        DH_LOG(u"CDeviceManager::GetDeviceTypeManager() - m_ksDeviceTypeManagerMap Add - failed");
        objects.pKsManager->Release();
        return E_FAIL;
    }
    *ppManager = objects.pTypeInterface;
    return S_OK;
}

LONG CDeviceManager::ReleaseDeviceTypeManager(LONG lDeviceType, LONG /*lUnused*/) {
    CMutexLock lock(m_hObjectLock);
    if (!m_bInitialized) return E_FAIL;
    if ((lDeviceType & m_lDeviceTypes) == 0) return E_INVALIDARG;
    auto found = std::find_if(m_ksDeviceTypeManagerMap.begin(), m_ksDeviceTypeManagerMap.end(),
                              [lDeviceType](const TypeManager& m) { return m.lDeviceType == lDeviceType; });
    // A type with no manager yet answers S_OK, so releasing twice is not an error.
    if (found == m_ksDeviceTypeManagerMap.end()) return S_OK;
    IKsDeviceTypeManager* pManager = found->pKsManager;
    // The entry leaves the list before Release, so a relay running below this call, which checks
    // the list before each delivery, skips it, and a call made from within Release no longer finds
    // it.
    m_ksDeviceTypeManagerMap.erase(found);
    pManager->Release();
    return S_OK;
}

LONG CDeviceManager::Reserved3(LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved6(LONG, LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved19(LONG, LONG, LONG, LONG, LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved20(LONG, LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved21(LONG, LONG, LONG, LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved22(LONG, LONG, LONG, LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved23(LONG, LONG, LONG, LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved25(LONG, LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved26(LONG, LONG, LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved27(LONG, LONG, LONG, LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved28(LONG, LONG, LONG, LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved33(LONG, LONG, LONG, LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved34(LONG) { return LockedReserved(); }
LONG CDeviceManager::Reserved35(LONG, LONG, LONG, LONG) { return LockedReserved(); }
// This slot answers S_OK without the lock or the initialisation check the other slots make.
LONG CDeviceManager::Reserved36(LONG, LONG, LONG) { return S_OK; }
LONG CDeviceManager::Reserved37(LONG, LONG, LONG) { return LockedReserved(); }
