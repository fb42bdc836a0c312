// The device map's kernel-streaming face: forwarding to a device's object
// and relaying its events to the registered callbacks.
#include <algorithm>

#include "devhub/core/device_info_map.h"
#include "devhub/core/mutex_lock.h"

template <typename Fn>
LONG CDeviceInfoMap::WithKsDevice(LONG lDeviceId, Fn&& fn) {
    CMutexLock lock(m_hDevListsMutex);
    if (!m_bInitialized) return E_FAIL;
    CDeviceInfo* pInfo = Find(lDeviceId);
    CKsDevice* pDevice = pInfo != nullptr ? pInfo->GetKsDevice(this) : nullptr;
    if (pDevice == nullptr) return E_FAIL;
    return fn(*pDevice);
}

bool CDeviceInfoMap::IsInitialized() {
    CMutexLock lock(m_hDevListsMutex);
    return m_bInitialized;
}

// The map's lock is not held while the callback list is touched: a listener
// thread holds the list's lock while it reports, and the map's lock is held
// while a listener thread is ended.
LONG CDeviceInfoMap::RegisterCallback(IKSDevManagerCallback* pCallback) {
    if (!IsInitialized() || pCallback == nullptr) return E_FAIL;
    std::lock_guard callbacksLock(m_ksCallbacksLock);
    m_ksCallbacks.push_back(pCallback);
    return S_OK;
}

LONG CDeviceInfoMap::UnregisterCallback(IKSDevManagerCallback* pCallback) {
    if (!IsInitialized()) return E_FAIL;
    std::lock_guard callbacksLock(m_ksCallbacksLock);
    auto found = std::find(m_ksCallbacks.begin(), m_ksCallbacks.end(), pCallback);
    if (found == m_ksCallbacks.end()) return E_FAIL;
    m_ksCallbacks.erase(found);
    return S_OK;
}

LONG CDeviceInfoMap::OnKsEvent(LONG_PTR lContext, const GUID* pEventSet, ULONG ulEventId, ULONG ulDataSize,
                               void* pData) {
    // Walk a copy under the list's own lock: a callback may unregister
    // itself (or another) from inside the call.
    std::lock_guard callbacksLock(m_ksCallbacksLock);
    const std::vector<IKSDevManagerCallback*> callbacks = m_ksCallbacks;
    for (IKSDevManagerCallback* pCallback : callbacks) {
        if (std::find(m_ksCallbacks.begin(), m_ksCallbacks.end(), pCallback) == m_ksCallbacks.end()) continue;
        pCallback->OnKsEvent(lContext, pEventSet, ulEventId, ulDataSize, pData);
    }
    return S_OK;
}

LONG CDeviceInfoMap::QueryEventSetSupport(LONG lDeviceId, const GUID* pSet) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) { return device.QueryEventSetSupport(pSet); });
}

LONG CDeviceInfoMap::QueryEventSupport(LONG lDeviceId, const GUID* pSet, ULONG ulEventId) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) { return device.QueryEventSupport(pSet, ulEventId); });
}

LONG CDeviceInfoMap::EnableEvent(LONG lDeviceId, const GUID* pSet, ULONG ulEventId, ULONG ulDataSize, void* pData,
                                 BYTE bFlag, CKsEventListener** ppListener) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) {
        return device.EnableEvent(pSet, ulEventId, ulDataSize, pData, bFlag, ppListener);
    });
}

LONG CDeviceInfoMap::DisableEvent(LONG lDeviceId, CKsEventListener* pListener) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) { return device.DisableEvent(pListener); });
}

LONG CDeviceInfoMap::QueryPropertySetSupport(LONG lDeviceId, const GUID* pSet) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) { return device.QueryPropertySetSupport(pSet); });
}

LONG CDeviceInfoMap::GetPropertyAccessFlags(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG* pulFlags) {
    return WithKsDevice(lDeviceId,
                        [&](CKsDevice& device) { return device.GetPropertyAccessFlags(pSet, ulPropertyId, pulFlags); });
}

LONG CDeviceInfoMap::GetPropertyPageClsid(LONG lDeviceId, const GUID* pSet, GUID* pClsid) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) { return device.GetPropertyPageClsid(pSet, pClsid); });
}

LONG CDeviceInfoMap::GetPropertyDescription(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize,
                                            void** ppData) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) {
        return device.GetPropertyDescription(pSet, ulPropertyId, pulSize, ppData);
    });
}

LONG CDeviceInfoMap::GetPropertyDefaultValues(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize,
                                              void** ppData) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) {
        return device.GetPropertyDefaultValues(pSet, ulPropertyId, pulSize, ppData);
    });
}

LONG CDeviceInfoMap::AccessProperty(LONG lDeviceId, ULONG ulInSize, void* pIn, ULONG ulOutSize, void* pOut,
                                    ULONG* pulReturned) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) {
        return device.AccessProperty(ulInSize, pIn, ulOutSize, pOut, pulReturned);
    });
}

LONG CDeviceInfoMap::GetPropertyRange(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, LONG* plMin,
                                      LONG* plMax, LONG* plStep, LONG* plDefault) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) {
        return device.GetPropertyRange(pSet, ulPropertyId, plMin, plMax, plStep, plDefault);
    });
}

LONG CDeviceInfoMap::GetProperty(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize, void* pData) {
    return WithKsDevice(lDeviceId,
                        [&](CKsDevice& device) { return device.GetProperty(pSet, ulPropertyId, pulSize, pData); });
}

LONG CDeviceInfoMap::SetProperty(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG ulSize,
                                 const void* pData) {
    return WithKsDevice(lDeviceId,
                        [&](CKsDevice& device) { return device.SetProperty(pSet, ulPropertyId, ulSize, pData); });
}

LONG CDeviceInfoMap::GetDeviceHandle(LONG lDeviceId, HANDLE* phDevice) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) { return device.GetDeviceHandle(phDevice); });
}

LONG CDeviceInfoMap::GetCameraControl(LONG lDeviceId, ULONG ulPropertyId, LONG* plValue, ULONG* pulFlags,
                                      ULONG* pulCapabilities) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) {
        return device.GetCameraControl(ulPropertyId, plValue, pulFlags, pulCapabilities);
    });
}

LONG CDeviceInfoMap::SetCameraControl(LONG lDeviceId, ULONG ulPropertyId, LONG lValue, ULONG ulFlags) {
    return WithKsDevice(lDeviceId,
                        [&](CKsDevice& device) { return device.SetCameraControl(ulPropertyId, lValue, ulFlags); });
}

HRESULT CDeviceInfoMap::GetDeviceUsage(LONG lDeviceId, DWORD* pdwProcessId, BYTE* pbInUse) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) { return device.GetDeviceUsage(pdwProcessId, pbInUse); });
}
