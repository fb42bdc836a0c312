// The microphone control through the endpoint volume of the capture endpoint
// that belongs to the wave input device. Volume and mute are polled four
// times a second and reported every time, changed or not; full scale reads
// 65536.
//
// The poll runs on the thread that first connected the control; the other
// operations on their callers' threads. The fields are guarded, and the sink
// is called without the lock, so it may call the control again.
#pragma once

#include <memory>
#include <mutex>

#include "devhub/audio/message_window.h"
#include "devhub/audio/microphone_control.h"
#include "devhub/audio/vista_audio_manager.h"
#include "platform/audio/endpointvolume.h"

class CVistaMicrophoneControl final : public IMicrophoneControl {
public:
    CVistaMicrophoneControl();
    ~CVistaMicrophoneControl() override;

    LONG Connect(const AudioDeviceInfo* pInfo) override;
    LONG Disconnect() override;
    LONG SetEventSink(IAudioMediaStreamEvent* pSink) override;
    LONG GetValue(LONG lType, LONG* plValue) override;
    LONG SetValue(LONG lType, LONG lValue) override;
    LONG GetRange(LONG lType, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) override;
    LONG IsSupported(LONG lType, LONG* plSupported) override;
    void GetDeviceName(std::u16string* pName) override;
    void StartCapture() override;
    void StopCapture() override;
    // Run by the timer: reports volume and mute as they are now. A value that
    // cannot be read is skipped.
    virtual void Poll();
    // Called after each write; no effect.
    virtual void MarkWritten() {}

    static constexpr UINT_PTR kTimerId = 105;
    static constexpr UINT kTimerPeriodMs = 250;
    // The answer of a read or write without an endpoint volume.
    static constexpr LONG kNoEndpointVolume = static_cast<LONG>(0x8009300Bu);

private:
    class ControlWindow final : public Window {
    public:
        explicit ControlWindow(CVistaMicrophoneControl& control) : m_control(control) {}
        ~ControlWindow() override { Destroy(); }
        LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    private:
        CVistaMicrophoneControl& m_control;
    };

    LONG FindEndpoint(const AudioDeviceInfo& info);
    // Reads one value for the poll; its previous value and the sink to tell,
    // or false when it cannot be read.
    bool ReadForPoll(LONG lType, LONG* plPrevious, LONG* plValue, IAudioMediaStreamEvent** ppSink);

    std::recursive_mutex m_lock;  // guards every field below but the window
    IAudioMediaStreamEvent* m_pSink = nullptr;
    ControlWindow m_window{*this};
    LONG m_lLastVolume = 0;
    LONG m_lWaveIndex = -1;
    LONG m_lEventContext = 0;
    UINT_PTR m_uTimer = 0;
    ComPtr<IMMDevice> m_endpoint;
    ComPtr<IAudioEndpointVolume> m_endpointVolume;
    std::u16string m_endpointId;
    std::u16string m_friendlyName;
    LONG m_lLastMute = 0;
    std::shared_ptr<CVistaAudioManager> m_pManager;
};
