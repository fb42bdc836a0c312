// What the core hands out as the microphone device-type manager: the
// microphones of the core by index and ID, their properties (RK_MDP_* of
// include/devhub.h) and events. Results are HRESULTs; the slot order is fixed.
#pragma once

#include "include/devhub.h"
#include "platform/types/wintypes.h"

struct IMicrophoneDeviceManager {
    virtual LONG RegisterCallback(IMicrophoneDeviceManagerCallback* pCallback) = 0;
    virtual LONG UnregisterCallback(IMicrophoneDeviceManagerCallback* pCallback) = 0;
    virtual LONG GetDeviceCount(LONG* plDeviceCount) = 0;
    virtual LONG GetDeviceByIndex(LONG lDeviceIndex, LONG* plDeviceId) = 0;
    virtual LONG GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName, DWORD* pdwFriendlyNameWordCount) = 0;
    virtual LONG GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, DWORD* pdwDevicePathWordCount) = 0;
    virtual LONG GetDevicePropertyAccessType(LONG lDeviceId, LONG prop, LONG* plPropertyAccessType) = 0;
    virtual LONG GetDevicePropertyAttributes(LONG lDeviceId, LONG prop, LONG* plMin, LONG* plMax, LONG* plStep,
                                             LONG* plDefault) = 0;
    virtual LONG GetDeviceLONGProperty(LONG lDeviceId, LONG prop, LONG* plValue) = 0;
    virtual LONG SetDeviceLONGProperty(LONG lDeviceId, LONG prop, LONG lValue) = 0;
    virtual LONG EnableDevicePropertyEvents(LONG lDeviceId, LONG prop) = 0;
    virtual LONG DisableDevicePropertyEvents(LONG lDeviceId, LONG prop) = 0;
    virtual LONG GetDefaultDevice(LONG* plDeviceId) = 0;
    virtual LONG Reserved(LONG lValue) = 0;
    // Stops recording and the control's polling (the next use that needs
    // them starts them again) and waits for a notification being delivered
    // on another thread. For a client that is going: call it after its
    // callback is unregistered, never while holding a lock that a callback
    // may need. 0.
    virtual LONG StopEvents() = 0;

protected:
    ~IMicrophoneDeviceManager() = default;
};
