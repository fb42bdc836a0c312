// What the core hands out as the speaker device-type manager: the core's
// loudspeakers, their volumes and mute, and sounds played on them. The
// library's public objects do not hand it out. Slot orders are fixed.
#pragma once

#include "platform/types/wintypes.h"

// Properties of a loudspeaker.
constexpr LONG RK_SDP_PRODUCT_ID = 0;
constexpr LONG RK_SDP_VENDOR_ID = 1;
constexpr LONG RK_SDP_REVISION = 2;
constexpr LONG RK_SDP_VOLUME = 4;         // the wave output volume (a write sets the master too)
constexpr LONG RK_SDP_MASTER_VOLUME = 5;
constexpr LONG RK_SDP_ALL_VOLUMES = 6;    // write only: master, then wave output
constexpr LONG RK_SDP_MUTE = 7;

struct ISpeakerDeviceManagerCallback {
    virtual void OnDevicePropertyChanged(LONG lDeviceId, LONG prop, LONG value) = 0;
    // FALSE when a sound started, TRUE when it has played to its end.
    virtual void OnSoundEvent(LONG lDeviceId, BOOL bFinished) = 0;
    virtual void OnDeviceArrival(LONG lDeviceId) = 0;
    virtual void OnDeviceRemoval(LONG lDeviceId) = 0;

protected:
    ~ISpeakerDeviceManagerCallback() = default;
};

struct ISpeakerDeviceManager {
    virtual LONG RegisterCallback(ISpeakerDeviceManagerCallback* pCallback) = 0;
    virtual LONG UnregisterCallback(ISpeakerDeviceManagerCallback* pCallback) = 0;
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
    virtual LONG Reserved(LONG lValue1, LONG lValue2) = 0;
    virtual LONG GetDefaultDevice(LONG* plDeviceId) = 0;
    // Plays a sound file on the speaker (again and again with bLoop).
    virtual LONG PlaySound(LONG lDeviceId, const WCHAR* pszFile, LONG lUnused, BOOL bLoop) = 0;
    virtual LONG StopSound(LONG lDeviceId) = 0;

protected:
    ~ISpeakerDeviceManager() = default;
};
