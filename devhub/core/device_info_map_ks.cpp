// The device map's kernel-streaming face: forwarding to a device's object
// and relaying its events to the registered callbacks.
#include <memory>

#include "devhub/core/device_info_map.h"
#include "devhub/support/mutex_lock.h"

// Runs fn on the device's kernel-streaming object with the map's lock held for the whole call, so
// the object cannot be removed or retired while fn uses it, since removals happen under the same
// lock. An uninitialised map, an unknown ID and a device with no object all give the same E_FAIL;
// otherwise fn's own result is returned unchanged.
template <typename Fn>
LONG CDeviceInfoMap::WithKsDevice(LONG lDeviceId, Fn&& fn) {
    CMutexLock lock(m_hDevListsMutex);
    if (!m_bInitialized) return E_FAIL;
    CDeviceInfo* pInfo = Find(lDeviceId);
    CKsDevice* pDevice = pInfo != nullptr ? pInfo->GetKsDevice(this) : nullptr;
    if (pDevice == nullptr) return E_FAIL;
    return fn(*pDevice);
}

// The answer holds only at the moment of the read: the lock is released as soon as the value is
// returned.
bool CDeviceInfoMap::IsInitialized() {
    CMutexLock lock(m_hDevListsMutex);
    return m_bInitialized;
}

// The map's lock is not held while the callback list is touched: an
// unregistration waits for the reports in progress, whose callbacks may be
// waiting for the map's lock.
LONG CDeviceInfoMap::RegisterCallback(IKSDevManagerCallback* pCallback) {
    // A null receiver or an uninitialised map is refused before the list is touched; Add's boolean
    // result becomes S_OK or E_FAIL.
    if (!IsInitialized() || pCallback == nullptr) return E_FAIL;
    return m_ksCallbacks.Add(pCallback) ? S_OK : E_FAIL;
}

// Honoured also while the map is not initialised: a receiver that goes away
// then (a device-type manager released after Uninitialize) must never be
// reported to once the map is initialised again.
LONG CDeviceInfoMap::UnregisterCallback(IKSDevManagerCallback* pCallback) {
    return m_ksCallbacks.Remove(pCallback) ? S_OK : E_FAIL;
}

LONG CDeviceInfoMap::OnKsEvent(LONG_PTR lContext, const GUID* pEventSet, ULONG ulEventId, ULONG ulDataSize,
                               void* pData) {
    // lContext and the event data pass through untouched and no map lock is taken here, so a
    // listener thread can report while another thread holds the map's lock; the result is S_OK
    // whatever the list does.
    m_ksCallbacks.Report(lContext, pEventSet, ulEventId, ulDataSize, pData);
    return S_OK;
}

// Each forwarder below has this shape: the lambda captures the arguments by reference and runs
// inside WithKsDevice, so its result is the device object's own unless the device cannot be
// reached.
LONG CDeviceInfoMap::QueryEventSetSupport(LONG lDeviceId, const GUID* pSet) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) { return device.QueryEventSetSupport(pSet); });
}

LONG CDeviceInfoMap::QueryEventSupport(LONG lDeviceId, const GUID* pSet, ULONG ulEventId) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) { return device.QueryEventSupport(pSet, ulEventId); });
}

// ppListener is written only by the device object; when WithKsDevice fails early, the lambda never
// runs and *ppListener keeps whatever the caller put there.
LONG CDeviceInfoMap::EnableEvent(LONG lDeviceId, const GUID* pSet, ULONG ulEventId, ULONG ulDataSize, void* pData,
                                 BYTE bFlag, CKsEventListener** ppListener) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) {
        return device.EnableEvent(pSet, ulEventId, ulDataSize, pData, bFlag, ppListener);
    });
}

LONG CDeviceInfoMap::DisableEvent(LONG lDeviceId, CKsEventListener* pListener) {
    // Ended after the map's lock is released: its callback may be waiting for it.
    std::unique_ptr<CKsEventListener> taken;
    // taken is declared outside the lambda, so it is destroyed when DisableEvent returns, after
    // WithKsDevice's lock guard has already gone; an unknown device leaves it empty.
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) { return device.DetachEventListener(pListener, &taken); });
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

// The raw in and out buffers and their sizes go straight to the device object without the map
// looking at them.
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

// The handle is fetched while the lock is held; the lock covers only the fetch, not the caller's
// later use of the handle.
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

// Part of the map's own HRESULT API but served like the kernel-streaming forwarders; *pdwProcessId
// and *pbInUse are untouched when the device cannot be reached.
HRESULT CDeviceInfoMap::GetDeviceUsage(LONG lDeviceId, DWORD* pdwProcessId, BYTE* pbInUse) {
    return WithKsDevice(lDeviceId, [&](CKsDevice& device) { return device.GetDeviceUsage(pdwProcessId, pbInUse); });
}
