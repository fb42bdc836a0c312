// The camera device-type manager's interface, as the core hands it out
// (GetDeviceTypeManager(DT_VIDEO)) to the public camera object, and the
// deep-access side both of them offer. The slot order is fixed.
#pragma once

#include "include/devhub.h"
#include "platform/types/wintypes.h"

// Results are HRESULTs; "bound" operations answer E_FAIL while the manager
// has no core or no device map. Property categories: 0 to 10 (see
// camera_property_sets.h); 9 and any other number have no set (E_FAIL).
struct IVideoDeviceManager {
    // 0 if already listed; the callback is borrowed until unregistered.
    virtual LONG RegisterCallback(IVideoDeviceManagerCallback* pCallback) = 0;
    virtual LONG UnregisterCallback(IVideoDeviceManagerCallback* pCallback) = 0;
    virtual LONG GetDeviceCount(LONG* plDeviceCount) = 0;
    virtual LONG GetDeviceByIndex(LONG lDeviceIndex, LONG* plDeviceId) = 0;
    virtual LONG IsUvcDevice(LONG lDeviceId, BYTE* pbIsUvc) = 0;
    virtual LONG GetDeviceType(LONG lDeviceId, LONG* plDeviceType) = 0;
    virtual LONG GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName, DWORD* pdwFriendlyNameWordCount) = 0;
    virtual LONG GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, DWORD* pdwDevicePathWordCount) = 0;
    virtual LONG GetDevicePropertyAccessType(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG* plType) = 0;
    virtual LONG IsDevicePropertySetSupported(LONG lDeviceId, LONG lCategory, BYTE* pbSupported) = 0;
    virtual LONG IsDevicePropertySupported(LONG lDeviceId, LONG lCategory, LONG lProperty, BYTE* pbSupported) = 0;
    virtual LONG GetDevicePropertyAttributes(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG* plMin, LONG* plMax,
                                             LONG* plStep, LONG* plDefault) = 0;
    virtual LONG GetDeviceLONGProperty(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG* plValue) = 0;
    virtual LONG SetDeviceLONGProperty(LONG lDeviceId, LONG lCategory, LONG lProperty, LONG lValue) = 0;
    virtual LONG EnableDevicePropertyEvents(LONG lDeviceId, LONG lEventType, LONG lEventId,
                                            CKsEventListener** ppListener) = 0;
    virtual LONG DisableDevicePropertyEvents(LONG lDeviceId, CKsEventListener* pListener) = 0;
    virtual LONG GetDeviceOwnerApplication(LONG lDeviceId, BYTE* pbInUse, DWORD* pdwProcessId, WCHAR* pszAppName,
                                           DWORD* pdwAppNameCount, WCHAR* pszAppPath, DWORD* pdwAppPathCount) = 0;
    virtual LONG Reserved17(LONG l1, LONG l2, LONG l3, LONG l4) = 0;
    virtual LONG Reserved18(LONG l1, LONG l2, LONG l3, LONG l4, LONG l5, LONG l6, LONG l7) = 0;
    virtual LONG Reserved19(LONG l1, LONG l2, LONG l3, LONG l4) = 0;
    virtual LONG Reserved20(LONG l1, LONG l2, LONG l3, LONG l4) = 0;
    virtual LONG Reserved21(LONG l1, LONG l2, LONG l3, LONG l4, LONG l5, LONG l6) = 0;
    virtual LONG GetDeviceStatus(LONG lDeviceId, LONG* plWord7, LONG* plWord8, BYTE* pbByte2) = 0;
    virtual LONG GetCameraControl(LONG lDeviceId, ULONG ulProperty, LONG* plValue, ULONG* pulFlags,
                                  ULONG* pulCapabilities) = 0;
    virtual LONG SetCameraControl(LONG lDeviceId, ULONG ulProperty, LONG lValue, ULONG ulFlags) = 0;
    // Needs no binding. *pbResult 1 also when the answer cannot be told.
    virtual LONG IsProcessOfCurrentUser(DWORD dwProcessId, BYTE* pbResult) = 0;

protected:
    ~IVideoDeviceManager() = default;
};

// The 36-byte status block of a camera, zeroed first and filled from the
// driver; 0 even when the read failed.
struct IDeepAccess {
    virtual LONG GetDeviceStatusBlock(LONG lDeviceId, void* pBlock) = 0;

protected:
    ~IDeepAccess() = default;
};

// Size of the status block.
constexpr ULONG kDeviceStatusBlockSize = 36;
