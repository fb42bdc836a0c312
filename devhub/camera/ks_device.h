// Kernel-streaming access to one device: property and event requests sent to
// its driver through its interface path, and the device's event listeners.
#pragma once

#include <memory>
#include <vector>

#include "devhub/camera/ks_event_listener.h"
#include "devhub/support/ks_dev_manager_callback.h"
#include "platform/ks/ks.h"
#include "platform/types/wintypes.h"

using KsEventListeners = std::vector<std::unique_ptr<CKsEventListener>>;

// The device map creates one per camera, microphone and speaker record and
// calls it under the map's lock, so one object never serves two requests at
// once; the map ends listeners (and destroys the object) only once it no
// longer reaches them and has released its lock. Every request opens the device for its own duration, except
// AccessProperty, the hot path, which keeps a handle open. Results are
// HRESULTs; a failed I/O call answers the HRESULT form of its error.
class CKsDevice {
public:
    // The path is copied (at most MAX_PATH - 1 characters). The callback is
    // borrowed; it receives every event of every listener with lContext.
    CKsDevice(const WCHAR* pszDevicePath, IKSDevManagerCallback* pCallback, LONG_PTR lContext);
    ~CKsDevice();
    CKsDevice(const CKsDevice&) = delete;
    CKsDevice& operator=(const CKsDevice&) = delete;

    HRESULT QueryEventSetSupport(const GUID* pSet);
    HRESULT QueryEventSupport(const GUID* pSet, ULONG ulEventId);
    // Creates and starts a listener; *ppListener identifies it for
    // DisableEvent. pData is the caller's and must outlive the listener.
    HRESULT EnableEvent(const GUID* pSet, ULONG ulEventId, ULONG ulDataSize, void* pData, BYTE bFlag,
                        CKsEventListener** ppListener);
    // E_INVALIDARG for a listener that is not this device's.
    HRESULT DisableEvent(CKsEventListener* pListener);
    // DisableEvent's first half: the listener leaves the list into *pTaken,
    // still running; destroying it ends it.
    HRESULT DetachEventListener(CKsEventListener* pListener, std::unique_ptr<CKsEventListener>* pTaken);
    HRESULT QueryPropertySetSupport(const GUID* pSet);
    HRESULT GetPropertyAccessFlags(const GUID* pSet, ULONG ulPropertyId, ULONG* pulFlags);
    HRESULT GetPropertyPageClsid(const GUID* pSet, GUID* pClsid);
    // *ppData must be null on entry; on success it is task memory that the
    // caller frees with CoTaskMemFree.
    HRESULT GetPropertyDescription(const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize, void** ppData);
    HRESULT GetPropertyDefaultValues(const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize, void** ppData);
    HRESULT AccessProperty(ULONG ulInSize, void* pIn, ULONG ulOutSize, void* pOut, ULONG* pulReturned);
    HRESULT GetPropertyRange(const GUID* pSet, ULONG ulPropertyId, LONG* plMin, LONG* plMax, LONG* plStep,
                             LONG* plDefault);
    HRESULT GetProperty(const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize, void* pData);
    HRESULT SetProperty(const GUID* pSet, ULONG ulPropertyId, ULONG ulSize, const void* pData);
    // The caller closes the handle.
    HRESULT GetDeviceHandle(HANDLE* phDevice);
    HRESULT GetCameraControl(ULONG ulPropertyId, LONG* plValue, ULONG* pulFlags, ULONG* pulCapabilities);
    HRESULT SetCameraControl(ULONG ulPropertyId, LONG lValue, ULONG ulFlags);
    // Which process holds the camera: S_OK also when the driver cannot tell.
    HRESULT GetDeviceUsage(DWORD* pdwProcessId, BYTE* pbInUse);

    // Start or stop every listener's thread (while the device must be let
    // go, for instance); both answer the number of listeners.
    LONG StartEventListeners();
    LONG StopEventListeners();
    // Lend every listener out (to be stopped without the owner's lock) and
    // take them back after the listeners added meanwhile. When memory runs
    // out, the ones not taken back stay in *pListeners.
    KsEventListeners DetachEventListeners();
    void AttachEventListeners(KsEventListeners* pListeners);

private:
    HRESULT SendToDevice(DWORD dwCode, void* pIn, ULONG ulInSize, void* pOut, ULONG ulOutSize, ULONG* pulReturned);
    HRESULT SendCameraControl(ULONG ulPropertyId, ULONG ulRequestFlags, LONG lValue, ULONG ulFlags,
                              KSPROPERTY_CAMERACONTROL_S* pAnswer);
    template <typename Fn>
    HRESULT WithDescriptionHeader(const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize, void** ppData, Fn&& rest);

    HANDLE m_hDevice;  // AccessProperty's handle, INVALID_HANDLE_VALUE while none
    WCHAR m_szDevicePath[MAX_PATH] = {};
    KsEventListeners m_listeners;
    IKSDevManagerCallback* m_pCallback;
    LONG_PTR m_lContext;
};
