// The device-type manager for microphones: turns the core's microphone IDs
// into wave input devices, answers property queries by property ID through a
// microphone control (volume, mute), a wave recorder (energy), the device's
// kernel-streaming echo-cancellation property and the noise-cancellation
// interface, and passes arrivals, removals and property changes on to its
// callbacks.
//
// Threads: operations run on the callers' threads, one at a time. Arrival,
// removal, echo, noise and energy reach the callbacks on the thread that
// made the manager (through its callback window); volume and mute on the
// control's window thread. The callback list is guarded and each
// notification walks a copy of it, skipping callbacks unregistered meanwhile.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devhub/audio/audio_media_stream.h"
#include "devhub/audio/microphone_control.h"
#include "devhub/audio/microphone_device_manager_interface.h"
#include "devhub/audio/vista_audio_manager.h"
#include "devhub/audio/wave_device_manager.h"
#include "devhub/support/ks_device_type_manager.h"
#include "devhub/support/registered_message_wnd.h"
#include "devhub/support/rk_device_manager.h"

// The echo-cancellation property of the maker's audio driver.
inline constexpr GUID kEchoCancellationSet = {0x05F610B4, 0xA4F5, 0x4471, {0x9B, 0xF6, 0x5A, 0x17, 0xB4, 0xD1, 0x3E, 0x7F}};
constexpr ULONG kEchoCancellationProperty = 4;

class CMicrophoneDeviceManager final : public IMicrophoneDeviceManager,
                                       public IKsDeviceTypeManager,
                                       public IRegisteredMessageCallback,
                                       public IAudioMediaStreamEvent {
public:
    // pCore may be null (every device operation then fails); borrowed.
    explicit CMicrophoneDeviceManager(IRKDeviceManager* pCore);
    ~CMicrophoneDeviceManager();
    CMicrophoneDeviceManager(const CMicrophoneDeviceManager&) = delete;
    CMicrophoneDeviceManager& operator=(const CMicrophoneDeviceManager&) = delete;

    // IMicrophoneDeviceManager.
    LONG RegisterCallback(IMicrophoneDeviceManagerCallback* pCallback) override;
    LONG UnregisterCallback(IMicrophoneDeviceManagerCallback* pCallback) override;
    LONG GetDeviceCount(LONG* plDeviceCount) override;
    LONG GetDeviceByIndex(LONG lDeviceIndex, LONG* plDeviceId) override;
    LONG GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName, DWORD* pdwFriendlyNameWordCount) override;
    LONG GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, DWORD* pdwDevicePathWordCount) override;
    LONG GetDevicePropertyAccessType(LONG lDeviceId, LONG prop, LONG* plPropertyAccessType) override;
    LONG GetDevicePropertyAttributes(LONG lDeviceId, LONG prop, LONG* plMin, LONG* plMax, LONG* plStep,
                                     LONG* plDefault) override;
    LONG GetDeviceLONGProperty(LONG lDeviceId, LONG prop, LONG* plValue) override;
    LONG SetDeviceLONGProperty(LONG lDeviceId, LONG prop, LONG lValue) override;
    LONG EnableDevicePropertyEvents(LONG lDeviceId, LONG prop) override;
    LONG DisableDevicePropertyEvents(LONG lDeviceId, LONG prop) override;
    LONG GetDefaultDevice(LONG* plDeviceId) override;
    LONG Reserved(LONG) override { return 0; }
    LONG StopEvents() override;

    // IKsDeviceTypeManager.
    LONG OnKsEvent(LONG_PTR, const GUID*, ULONG, ULONG, void*) override { return 0; }
    LONG Release() override;
    // IRKDeviceManagerCallback.
    LONG OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) override;
    LONG OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) override;
    LONG OnDevicePnPEvent(LONG, LONG, LONG) override { return 0; }
    LONG OnPowerEvent(LONG) override { return 0; }
    LONG OnExtendedEvent(LONG, LONG, LONG, LONG, LONG) override { return 0; }
    LONG OnDeviceListReset() override { return 0; }
    // IRegisteredMessageCallback.
    LRESULT OnRegisteredMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // IAudioMediaStreamEvent: levels from the recorder, volume and mute from
    // the control.
    LONG OnMediaStreamEvent(LONG lCode, const AudioSample* pSample, LONG lValue1, LONG lValue2, LONG lContext) override;

    // The wave input device of a device ID, by the device-path rule; -1.
    LONG GetDeviceIndexInWave(LONG lDeviceId);
    // Makes the device the one whose control (and, with bRestart, recorder)
    // is held, checking the ID against the current devices on every call.
    // False when it cannot be served; a failure for another device leaves
    // the one served as it was.
    bool SetEventDevice(LONG lDeviceId, bool bRestart);

private:
    bool HasCore() const { return m_pDeviceManager != nullptr && m_pKsDevManager != nullptr; }
    bool EnsureWaveDeviceManager();
    void ReleaseRecording();
    bool EnsureControl();
    bool FindWaveDevice(LONG lDeviceId, AudioDeviceInfo* pInfo, LONG* plWaveIndex);
    bool StartRecording(LONG lDeviceId, AudioDeviceInfo& info);
    bool ConnectControl(LONG lDeviceId, AudioDeviceInfo& info);
    void DropEventDevice();
    LONG EchoAccessType(LONG lDeviceId);
    bool NoiseCancellationAvailable();
    void BroadcastChange(UINT uMsg, LONG lDeviceId, LONG lValue);
    template <typename Fn>
    void ForEachCallback(Fn&& fn);

    // Held while callbacks are called (recursive: a callback may come back
    // in), so that StopEvents and destruction wait for a notification being
    // delivered on another thread.
    std::recursive_mutex m_deliveryLock;
    std::mutex m_callbacksLock;
    std::vector<IMicrophoneDeviceManagerCallback*> m_callbacks;
    IRKDeviceManager* m_pDeviceManager = nullptr;
    IKSDevManager* m_pKsDevManager = nullptr;
    bool m_bRegisteredWithMap = false;
    std::unique_ptr<CRegisteredMessageWnd> m_pCallbackWnd;
    IAudioDeviceManager* m_pWaveDeviceManager = nullptr;
    std::atomic<LONG> m_lEventDevice{-1};
    // The wave device path the control was connected to for the event device.
    std::u16string m_eventDevicePath;
    // The device the recorder records, which labels its levels.
    std::atomic<LONG> m_lRecordingDevice{-1};
    std::unique_ptr<IMicrophoneControl> m_pMicrophoneControl;
    IAudioMediaStreamSource* m_pRecorder = nullptr;
    std::shared_ptr<CVistaAudioManager> m_pVistaAudioManager;
};
