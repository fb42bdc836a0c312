// Finds wave devices and opens them: the wave device manager owns one
// recorder and one player, lists devices through them and connects them to
// a device. Reference counted (atomically); its creator holds the first
// reference.
#pragma once

#include <atomic>

#include "devhub/audio/microphone_device.h"
#include "devhub/audio/speaker_device.h"

class IAudioDeviceManager {
public:
    virtual LONG AddRef() = 0;
    virtual LONG Release() = 0;
    virtual LONG Initialize() = 0;
    virtual LONG GetSpeakerDeviceCount(LONG* plCount) = 0;
    virtual LONG GetSpeakerDeviceByIndex(LONG lIndex, AudioDeviceInfo* pInfo) = 0;
    virtual LONG GetMicrophoneDeviceCount(LONG* plCount) = 0;
    virtual LONG GetMicrophoneDevicebyIndex(LONG lIndex, AudioDeviceInfo* pInfo) = 0;
    // 0 always; *ppSource is the recorder (one reference added) when it
    // connected, else null.
    virtual LONG ConnectToMicrophone(const AudioDeviceInfo* pInfo, IAudioMediaStreamSource** ppSource, BOOL bStart) = 0;
    virtual LONG ConnectToSpeaker(const AudioDeviceInfo* pInfo, IAudioMediaStreamRenderer** ppRenderer,
                                  BOOL bStart) = 0;
    virtual LONG GetDefaultMicrophoneDevice(AudioDeviceInfo* pInfo) = 0;
    virtual LONG GetDefaultSpeakerDevice(AudioDeviceInfo* pInfo) = 0;

protected:
    virtual ~IAudioDeviceManager() = default;
};

class CWaveDeviceManager final : public IAudioDeviceManager {
public:
    // A new manager with one reference, or null.
    static CWaveDeviceManager* Create();

    LONG AddRef() override;
    LONG Release() override;
    LONG Initialize() override;
    LONG GetSpeakerDeviceCount(LONG* plCount) override;
    LONG GetSpeakerDeviceByIndex(LONG lIndex, AudioDeviceInfo* pInfo) override;
    LONG GetMicrophoneDeviceCount(LONG* plCount) override;
    LONG GetMicrophoneDevicebyIndex(LONG lIndex, AudioDeviceInfo* pInfo) override;
    LONG ConnectToMicrophone(const AudioDeviceInfo* pInfo, IAudioMediaStreamSource** ppSource, BOOL bStart) override;
    LONG ConnectToSpeaker(const AudioDeviceInfo* pInfo, IAudioMediaStreamRenderer** ppRenderer, BOOL bStart) override;
    LONG GetDefaultMicrophoneDevice(AudioDeviceInfo* pInfo) override;
    LONG GetDefaultSpeakerDevice(AudioDeviceInfo* pInfo) override;

private:
    CWaveDeviceManager();
    ~CWaveDeviceManager() override;

    std::atomic<LONG> m_lRefs{0};
    CMicrophoneDevice* m_pRecorder;
    CSpeakerDevice* m_pPlayer;
    const LONG m_lRecorderValue = 2;  // given to the recorder on connection; unused there
};
