// The core device manager's interface: the one object through which the
// public objects and the device-type managers reach the device list, the
// device events and the drivers. Declared here, in the library's shared
// base, so that the device-type managers can use the core they belong to.
#pragma once

#include "devhub/support/ks_dev_manager.h"
#include "devhub/support/rk_device_manager_callback.h"
#include "platform/types/wintypes.h"

// Beside the device classes, in an Initialize mask only: the explorer then
// watches every interface class, not just the ones it lists.
constexpr LONG DT_MONITOR_ALL = 0x10;

// Slot order is fixed. "Locked" operations run under the core's object lock
// and answer E_FAIL while the core is not initialised; reserved slots ignore
// their arguments and answer S_OK (initialised) or E_FAIL.
struct IRKDeviceManager {
    virtual LONG Initialize(LONG lDeviceTypes) = 0;
    virtual LONG Uninitialize() = 0;
    // Destroys an initialised core and answers S_OK; an uninitialised one
    // answers E_FAIL and stays.
    virtual LONG Release() = 0;
    virtual LONG Reserved3(LONG lParam) = 0;
    // Every registration counts, duplicates included; a callback must be
    // unregistered as often as it was registered before it goes away.
    virtual LONG RegisterCallback(IRKDeviceManagerCallback* pCallback) = 0;
    virtual LONG UnregisterCallback(IRKDeviceManagerCallback* pCallback) = 0;
    virtual LONG Reserved6(LONG lParam1, LONG lParam2) = 0;
    // Hands out the shared manager of one device class (DT_VIDEO,
    // DT_MICROPHONE or DT_SPEAKER) as its type interface; callers do not
    // release it.
    virtual LONG GetDeviceTypeManager(LONG lDeviceType, void** ppManager) = 0;
    virtual LONG ReleaseDeviceTypeManager(LONG lDeviceType, LONG lUnused) = 0;
    virtual LONG GetKSDevManager(IKSDevManager** ppKsDevManager) = 0;
    virtual LONG GetDeviceCount(LONG lDeviceType, LONG* plDeviceCount) = 0;
    virtual LONG GetDeviceByIndex(LONG lDeviceType, LONG lDeviceIndex, LONG* plDeviceId) = 0;
    virtual LONG GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName, DWORD* pdwFriendlyNameWordCount) = 0;
    virtual LONG GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, DWORD* pdwDevicePathWordCount) = 0;
    virtual LONG GetDeviceType(LONG lDeviceId, LONG* plDeviceType) = 0;
    virtual LONG GetDeviceVidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) = 0;
    virtual LONG GetDeliveredFrameCount(LONG lDeviceId, LONG* plCount) = 0;
    virtual LONG GetKsProperty(LONG lDeviceId, const GUID* pSet, ULONG ulPropertyId, void* pBuffer, ULONG ulSize,
                               ULONG* pulReturned) = 0;
    virtual LONG GetDriverVersion(LONG lDeviceId, ULONG* pValue1, ULONG* pValue2, ULONG* pValue3,
                                  ULONG* pValue4) = 0;
    virtual LONG Reserved19(LONG l1, LONG l2, LONG l3, LONG l4, LONG l5) = 0;
    virtual LONG Reserved20(LONG l1, LONG l2) = 0;
    virtual LONG Reserved21(LONG l1, LONG l2, LONG l3, LONG l4) = 0;
    virtual LONG Reserved22(LONG l1, LONG l2, LONG l3, LONG l4) = 0;
    virtual LONG Reserved23(LONG l1, LONG l2, LONG l3, LONG l4) = 0;
    virtual LONG GetDeviceUsage(LONG lDeviceId, DWORD* pdwProcessId, BYTE* pbInUse) = 0;
    virtual LONG Reserved25(LONG l1, LONG l2) = 0;
    virtual LONG Reserved26(LONG l1, LONG l2, LONG l3) = 0;
    virtual LONG Reserved27(LONG l1, LONG l2, LONG l3, LONG l4) = 0;
    virtual LONG Reserved28(LONG l1, LONG l2, LONG l3, LONG l4) = 0;
    virtual LONG RegisterForPNPEvents(LONG lDeviceId) = 0;
    virtual LONG DeregisterPNPEvents(LONG lDeviceId) = 0;
    virtual LONG EnablePowerEvents() = 0;
    virtual LONG DisablePowerEvents() = 0;
    virtual LONG Reserved33(LONG l1, LONG l2, LONG l3, LONG l4) = 0;
    virtual LONG Reserved34(LONG l1) = 0;
    virtual LONG Reserved35(LONG l1, LONG l2, LONG l3, LONG l4) = 0;
    virtual LONG Reserved36(LONG l1, LONG l2, LONG l3) = 0;
    virtual LONG Reserved37(LONG l1, LONG l2, LONG l3) = 0;

protected:
    ~IRKDeviceManager() = default;
};
