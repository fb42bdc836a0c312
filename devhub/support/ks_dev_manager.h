// Kernel-streaming access to a device by its device ID, as the device map
// offers it to the device-type managers.
#pragma once

#include "devhub/support/ks_dev_manager_callback.h"
#include "platform/types/wintypes.h"

class CKsEventListener;

// Every device operation (slots 2 to 17) looks the device up under the map's
// lock and answers E_FAIL when the map is not initialised, the ID is unknown
// or the device has no kernel-streaming object (unclassified and HID
// devices); otherwise it answers what the device object answers. The slot
// order is fixed.
struct IKSDevManager {
    virtual LONG RegisterCallback(IKSDevManagerCallback* pCallback) = 0;
    virtual LONG UnregisterCallback(IKSDevManagerCallback* pCallback) = 0;
    virtual LONG QueryEventSetSupport(LONG lDeviceId, const GUID* pSet) = 0;
    virtual LONG QueryEventSupport(LONG lDeviceId, const GUID* pSet, ULONG ulEventId) = 0;
    virtual LONG EnableEvent(LONG lDeviceId, const GUID* pSet, ULONG ulEventId, ULONG ulDataSize, void* pData,
                             BYTE bFlag, CKsEventListener** ppListener) = 0;
    virtual LONG DisableEvent(LONG lDeviceId, CKsEventListener* pListener) = 0;
    virtual LONG QueryPropertySetSupport(LONG lDeviceId, const GUID* pSet) = 0;
    virtual LONG GetPropertyAccessFlags(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG* pulFlags) = 0;
    virtual LONG GetPropertyPageClsid(LONG lDeviceId, const GUID* pSet, GUID* pClsid) = 0;
    virtual LONG GetPropertyDescription(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize,
                                        void** ppData) = 0;
    virtual LONG GetPropertyDefaultValues(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize,
                                          void** ppData) = 0;
    virtual LONG AccessProperty(LONG lDeviceId, ULONG ulInSize, void* pIn, ULONG ulOutSize, void* pOut,
                                ULONG* pulReturned) = 0;
    virtual LONG GetPropertyRange(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, LONG* plMin, LONG* plMax,
                                  LONG* plStep, LONG* plDefault) = 0;
    virtual LONG GetProperty(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize, void* pData) = 0;
    virtual LONG SetProperty(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, ULONG ulSize,
                             const void* pData) = 0;
    virtual LONG GetDeviceHandle(LONG lDeviceId, HANDLE* phDevice) = 0;
    virtual LONG GetCameraControl(LONG lDeviceId, ULONG ulPropertyId, LONG* plValue, ULONG* pulFlags,
                                  ULONG* pulCapabilities) = 0;
    virtual LONG SetCameraControl(LONG lDeviceId, ULONG ulPropertyId, LONG lValue, ULONG ulFlags) = 0;

protected:
    ~IKSDevManager() = default;
};
