// The device-type manager for loudspeakers: maps the core's speaker IDs to
// wave output devices, reads and writes their volumes and mute through one
// speaker control held for its current event device, plays sound files on
// them (one sound player per speaker device), and passes arrivals, removals,
// property changes and sound events on to its callbacks (duplicates
// allowed). Threads as the microphone manager's; a sound's completion comes
// on the thread that first played on that speaker.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "devhub/audio/sound_player.h"
#include "devhub/audio/speaker_control.h"
#include "devhub/audio/speaker_device_manager_interface.h"
#include "devhub/audio/wave_device_manager.h"
#include "devhub/support/ks_device_type_manager.h"
#include "devhub/support/registered_message_wnd.h"
#include "devhub/support/rk_device_manager.h"

class CSpeakerDeviceManager final : public ISpeakerDeviceManager,
                                    public IKsDeviceTypeManager,
                                    public IRegisteredMessageCallback,
                                    public IAudioMediaStreamEvent,
                                    public ISoundPlayerCallback {
public:
    explicit CSpeakerDeviceManager(IRKDeviceManager* pCore);
    ~CSpeakerDeviceManager();
    CSpeakerDeviceManager(const CSpeakerDeviceManager&) = delete;
    CSpeakerDeviceManager& operator=(const CSpeakerDeviceManager&) = delete;

    LONG RegisterCallback(ISpeakerDeviceManagerCallback* pCallback) override;
    LONG UnregisterCallback(ISpeakerDeviceManagerCallback* pCallback) override;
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
    LONG Reserved(LONG, LONG) override { return 0; }
    LONG GetDefaultDevice(LONG* plDeviceId) override;
    LONG PlaySound(LONG lDeviceId, const WCHAR* pszFile, LONG lUnused, BOOL bLoop) override;
    LONG StopSound(LONG lDeviceId) override;

    LONG OnKsEvent(LONG_PTR, const GUID*, ULONG, ULONG, void*) override { return 0; }
    LONG Release() override;
    LONG OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) override;
    LONG OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) override;
    LONG OnDevicePnPEvent(LONG, LONG, LONG) override { return 0; }
    LONG OnPowerEvent(LONG) override { return 0; }
    LONG OnExtendedEvent(LONG, LONG, LONG, LONG, LONG) override { return 0; }
    LONG OnDeviceListReset() override { return 0; }
    LRESULT OnRegisteredMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LONG OnMediaStreamEvent(LONG lCode, const AudioSample* pSample, LONG lValue1, LONG lValue2, LONG lContext) override;
    void OnSoundStarted(LONG lDeviceId) override;
    void OnSoundCompleted(LONG lDeviceId) override;

    // The wave output device of a device ID, by the device-path rule; -1.
    LONG GetDeviceIndexInWave(LONG lDeviceId);
    bool SetEventDevice(LONG lDeviceId);

private:
    template <typename Fn>
    void ForEachCallback(Fn&& fn);
    bool EnsureWaveDeviceManager();

    std::mutex m_callbacksLock;
    std::vector<ISpeakerDeviceManagerCallback*> m_callbacks;
    IRKDeviceManager* m_pDeviceManager = nullptr;
    std::unique_ptr<CRegisteredMessageWnd> m_pCallbackWnd;
    CSoundPlayerArray m_players;
    IAudioDeviceManager* m_pWaveDeviceManager = nullptr;
    std::atomic<LONG> m_lEventDevice{-1};
    std::unique_ptr<CSpeakerControl> m_pSpeakerControl;
};
