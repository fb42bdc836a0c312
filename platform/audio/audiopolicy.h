// Audio sessions: the stream group an audio client belongs to, and the
// notifications its user can ask for (the session was disconnected because
// its device went away, its state changed, ...).
#pragma once

#include "platform/com/unknwn.h"

enum AudioSessionState { AudioSessionStateInactive = 0, AudioSessionStateActive = 1, AudioSessionStateExpired = 2 };

enum AudioSessionDisconnectReason {
    DisconnectReasonDeviceRemoval = 0,
    DisconnectReasonServerShutdown = 1,
    DisconnectReasonFormatChanged = 2,
    DisconnectReasonSessionLogoff = 3,
    DisconnectReasonSessionDisconnected = 4,
    DisconnectReasonExclusiveModeOverride = 5,
};

// What a session's user implements. Called on a thread of the audio
// service; the implementation must not block it for long.
struct IAudioSessionEvents : IUnknown {
    static constexpr IID kIID = {0x24918ACC, 0x64B3, 0x37C1, {0x8C, 0xA9, 0x74, 0xA6, 0x6E, 0x99, 0x57, 0xA8}};

    virtual HRESULT OnDisplayNameChanged(LPCWSTR NewDisplayName, const GUID* EventContext) = 0;
    virtual HRESULT OnIconPathChanged(LPCWSTR NewIconPath, const GUID* EventContext) = 0;
    virtual HRESULT OnSimpleVolumeChanged(float NewVolume, BOOL NewMute, const GUID* EventContext) = 0;
    virtual HRESULT OnChannelVolumeChanged(DWORD ChannelCount, float NewChannelVolumeArray[], DWORD ChangedChannel,
                                           const GUID* EventContext) = 0;
    virtual HRESULT OnGroupingParamChanged(const GUID* NewGroupingParam, const GUID* EventContext) = 0;
    virtual HRESULT OnStateChanged(AudioSessionState NewState) = 0;
    virtual HRESULT OnSessionDisconnected(AudioSessionDisconnectReason DisconnectReason) = 0;

protected:
    ~IAudioSessionEvents() = default;
};

struct IAudioSessionControl : IUnknown {
    static constexpr IID kIID = {0xF4B1A599, 0x7266, 0x4319, {0xA8, 0xCA, 0xE7, 0x0A, 0xCB, 0x11, 0xE8, 0xCD}};

    virtual HRESULT GetState(AudioSessionState* pRetVal) = 0;
    // The session holds a reference on each registered client until it is
    // unregistered. E_POINTER for null; registering one twice is refused
    // (E_INVALIDARG).
    virtual HRESULT RegisterAudioSessionNotification(IAudioSessionEvents* NewNotifications) = 0;
    // HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for one never registered.
    virtual HRESULT UnregisterAudioSessionNotification(IAudioSessionEvents* NewNotifications) = 0;

protected:
    ~IAudioSessionControl() = default;
};

inline constexpr IID IID_IAudioSessionControl = IAudioSessionControl::kIID;
inline constexpr IID IID_IAudioSessionEvents = IAudioSessionEvents::kIID;
