// The microphone control through the multimedia mixer of the wave input
// device (for systems without the audio endpoint services): volume writes go
// to every volume control of the recording destination, changes are read
// when the mixer says something changed and mute once a second, and only
// values that changed are reported.
//
// The checks run on the thread that first connected the control; the other
// operations on their callers' threads. The fields are guarded, and the sink
// is called without the lock, so it may call the control again.
#pragma once

#include <mutex>
#include <vector>

#include "devhub/audio/message_window.h"
#include "devhub/audio/microphone_control.h"
#include "devhub/audio/mixer_access.h"

class CMicrophoneControl final : public IMicrophoneControl {
public:
    CMicrophoneControl();
    ~CMicrophoneControl() override;

    LONG Connect(const AudioDeviceInfo* pInfo) override;
    LONG Disconnect() override;
    LONG SetEventSink(IAudioMediaStreamEvent* pSink) override;
    LONG GetValue(LONG lType, LONG* plValue) override;
    LONG SetValue(LONG lType, LONG lValue) override;
    LONG GetRange(LONG lType, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) override;
    LONG IsSupported(LONG lType, LONG* plSupported) override;
    void GetDeviceName(std::u16string* pName) override;
    void StartCapture() override {}
    void StopCapture() override {}

    static constexpr UINT_PTR kTimerId = 101;
    static constexpr UINT kTimerPeriodMs = 1000;

private:
    class ControlWindow final : public Window {
    public:
        explicit ControlWindow(CMicrophoneControl& control) : m_control(control) {}
        ~ControlWindow() override { Destroy(); }
        LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    private:
        CMicrophoneControl& m_control;
    };

    void OpenMixer();
    void FindControls();
    // The full check (volume and mute) after a mixer notification, the
    // mute-only check on the timer.
    void CheckForChanges(bool bVolumeToo);
    // One value of a check: true, with its previous value and the sink to
    // tell, when it changed.
    bool Changed(LONG lType, LONG* plPrevious, LONG* plValue, IAudioMediaStreamEvent** ppSink);
    bool ReadVolume(LONG* plVolume);
    bool ReadMute(LONG* plMute);

    std::recursive_mutex m_lock;  // guards every field below but the window
    IAudioMediaStreamEvent* m_pSink = nullptr;
    ControlWindow m_window{*this};
    LONG m_lLastVolume = 0;
    LONG m_lWaveIndex = -1;
    HMIXER m_hMixer = nullptr;
    MixerControlInfo m_volume;  // its ID is meaningful only when m_bHasVolume
    bool m_bHasVolume = false;
    LONG m_lMuteControlId = -1;
    LONG m_lLastMuteWritten = 0;
    LONG m_lEventContext = 0;
    LONG m_lLastMute = 0;
    UINT_PTR m_uTimer = 0;
    std::vector<DWORD> m_volumeControlIds;  // every volume control of the recording destination
    std::u16string m_deviceName;
};
