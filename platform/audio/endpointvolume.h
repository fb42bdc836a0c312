// The volume of an audio endpoint: its device's master level (a scalar from
// 0.0 to 1.0) and mute, the same values the device's legacy mixer shows
// (capture endpoints: the microphone's volume and mute; render endpoints:
// the master volume and the wave output's mute). Activate it on an endpoint
// (IMMDevice::Activate with IAudioEndpointVolume::kIID). A write names an
// event context that every registered callback is told with the change, so
// a client can tell its own writes from others'. Once the endpoint's device
// has gone every call answers AUDCLNT_E_DEVICE_INVALIDATED.
#pragma once

#include "platform/com/unknwn.h"

struct AUDIO_VOLUME_NOTIFICATION_DATA {
    GUID guidEventContext;  // the writer's context; GUID_NULL for changes made at the machine
    BOOL bMuted;
    float fMasterVolume;
    UINT nChannels;
    float afChannelVolumes[1];
};
using PAUDIO_VOLUME_NOTIFICATION_DATA = AUDIO_VOLUME_NOTIFICATION_DATA*;

// What a client implements to hear of changes. Called on the thread that
// made the change (a writer's own thread, or the machine's), without the
// endpoint's locks held; it must not unregister itself from inside.
struct IAudioEndpointVolumeCallback : IUnknown {
    static constexpr IID kIID = {0x657804FA, 0xD6AD, 0x4496, {0x8A, 0x60, 0x35, 0x27, 0x52, 0xAF, 0x4F, 0x89}};
    virtual HRESULT OnNotify(PAUDIO_VOLUME_NOTIFICATION_DATA pNotify) = 0;

protected:
    ~IAudioEndpointVolumeCallback() = default;
};

// QueryHardwareSupport's bits: what the device does itself.
constexpr DWORD ENDPOINT_HARDWARE_SUPPORT_VOLUME = 0x1;
constexpr DWORD ENDPOINT_HARDWARE_SUPPORT_MUTE = 0x2;
constexpr DWORD ENDPOINT_HARDWARE_SUPPORT_METER = 0x4;

struct IAudioEndpointVolume : IUnknown {
    static constexpr IID kIID = {0x5CDF2C82, 0x841E, 0x4546, {0x97, 0x22, 0x0C, 0xF7, 0x40, 0x78, 0x22, 0x9A}};

    // The endpoint holds a reference on each callback until it is
    // unregistered (E_NOTFOUND-like E_INVALIDARG for one it does not hold).
    virtual HRESULT RegisterControlChangeNotify(IAudioEndpointVolumeCallback* pNotify) = 0;
    virtual HRESULT UnregisterControlChangeNotify(IAudioEndpointVolumeCallback* pNotify) = 0;
    virtual HRESULT GetChannelCount(UINT* pnChannelCount) = 0;
    // fLevel from 0.0 to 1.0 (E_INVALIDARG outside it).
    virtual HRESULT SetMasterVolumeLevelScalar(float fLevel, const GUID* pguidEventContext) = 0;
    virtual HRESULT GetMasterVolumeLevelScalar(float* pfLevel) = 0;
    virtual HRESULT SetMute(BOOL bMute, const GUID* pguidEventContext) = 0;
    virtual HRESULT GetMute(BOOL* pbMute) = 0;
    virtual HRESULT QueryHardwareSupport(DWORD* pdwHardwareSupportMask) = 0;

protected:
    ~IAudioEndpointVolume() = default;
};

inline constexpr IID IID_IAudioEndpointVolume = IAudioEndpointVolume::kIID;
inline constexpr IID IID_IAudioEndpointVolumeCallback = IAudioEndpointVolumeCallback::kIID;
