// The volumes and mute of one wave output device through its mixer: type 1
// the master volume (the loudspeaker destination), type 2 the wave output's
// volume (a write sets both), type 4 the wave output's mute. Changes of the
// wave output volume and of mute are reported (codes 5 and 6) when the mixer
// says something changed.
#pragma once

#include <string>

#include "devhub/audio/audio_types.h"
#include "devhub/audio/message_window.h"
#include "devhub/audio/mixer_access.h"

constexpr LONG SPEAKER_CONTROL_MASTER_VOLUME = 1;
constexpr LONG SPEAKER_CONTROL_WAVE_VOLUME = 2;
constexpr LONG SPEAKER_CONTROL_MUTE = 4;

class ISpeakerControl {
public:
    virtual ~ISpeakerControl() = default;
    virtual LONG Connect(const AudioDeviceInfo* pInfo) = 0;
    virtual LONG Disconnect() = 0;
    virtual LONG SetEventSink(IAudioMediaStreamEvent* pSink) = 0;
    virtual LONG GetValue(LONG lType, LONG* plValue) = 0;
    virtual LONG SetValue(LONG lType, LONG lValue) = 0;
    virtual LONG GetRange(LONG lType, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) = 0;
    virtual void GetDeviceName(std::u16string* pName) = 0;
};

class CSpeakerControl final : public ISpeakerControl {
public:
    CSpeakerControl();
    ~CSpeakerControl() override;

    // E_FAIL for a null record; else 0, also without mixer or controls.
    LONG Connect(const AudioDeviceInfo* pInfo) override;
    LONG Disconnect() override;
    LONG SetEventSink(IAudioMediaStreamEvent* pSink) override;
    // A value that cannot be read is not reported: E_FAIL, *plValue unchanged.
    LONG GetValue(LONG lType, LONG* plValue) override;
    LONG SetValue(LONG lType, LONG lValue) override;
    LONG GetRange(LONG lType, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) override;
    void GetDeviceName(std::u16string* pName) override;
    // Whether the master volume (1) or the mute (4) control exists; other
    // types leave *plSupported as it is.
    void IsSupported(LONG lType, LONG* plSupported) const;

private:
    class ControlWindow final : public Window {
    public:
        explicit ControlWindow(CSpeakerControl& control) : m_control(control) {}
        ~ControlWindow() override { Destroy(); }
        LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    private:
        CSpeakerControl& m_control;
    };

    void FindControls();
    bool ReadVolume(const MixerControlInfo& control, LONG lId, LONG* plValue);
    void OnControlChange();

    HMIXER m_hMixer = nullptr;
    MixerControlInfo m_master, m_wave, m_mute;
    LONG m_lMasterId = -1, m_lWaveId = -1, m_lMuteId = -1;
    ControlWindow m_window{*this};
    LONG m_lWaveIndex = -1;
    LONG m_lLastWaveVolume = 0;
    LONG m_lLastMasterVolume = 0;
    IAudioMediaStreamEvent* m_pSink = nullptr;
    LONG m_lEventContext = 0;
    LONG m_lLastMute = 0;
    std::u16string m_deviceName;
};
