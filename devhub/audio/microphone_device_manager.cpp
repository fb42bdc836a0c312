/*
 * Connects the microphone manager to the core and to its callbacks: device queries go to the core
 * with the microphone type, core IDs are matched to wave input devices by path, and arrivals,
 * removals and recorder levels are posted to the callback window. They come back through
 * OnRegisteredMessage, which dispatches by registered message ID, while volume and mute from the
 * control are delivered on the caller's thread. Every delivery runs through ForEachCallback under
 * the delivery lock, which StopEvents and the destructor also take. The wave device manager is
 * made on demand, dropped with the recording and made again on next need.
 */
#include "devhub/audio/microphone_device_manager.h"

#include <algorithm>

#include "devhub/audio/device_path_rule.h"
#include "devhub/support/debug_log.h"
#include "devhub/support/registered_messages.h"
#include "devhub/support/try_allocate.h"
#include "platform/windows/winuser.h"

// Without a core, no callback window is made, so arrivals and levels are never posted; the wave
// device manager and the audio manager are still made.
CMicrophoneDeviceManager::CMicrophoneDeviceManager(IRKDeviceManager* pCore) {
    if (pCore != nullptr) {
        m_pDeviceManager = pCore;
        // The flag records whether the registration succeeded, so that the destructor unregisters
        // only then.
        if (SUCCEEDED(pCore->GetKSDevManager(&m_pKsDevManager)) && m_pKsDevManager != nullptr)
            m_bRegisteredWithMap = SUCCEEDED(m_pKsDevManager->RegisterCallback(this));
        m_pCallbackWnd = std::make_unique<CRegisteredMessageWnd>(this);
    }
    EnsureWaveDeviceManager();
    m_pVistaAudioManager = GetVistaAudioManager(true);
}

// Everything that reports to this manager stops before what it reports to
// goes: the recorder's levels (posted to the callback window) and the
// control's changes first, the window after them.
CMicrophoneDeviceManager::~CMicrophoneDeviceManager() {
    // Unregistered first, so that no arrival or removal is posted while the rest is torn down.
    if (m_bRegisteredWithMap) m_pKsDevManager->UnregisterCallback(this);
    ReleaseRecording();
    if (m_pMicrophoneControl) {
        m_pMicrophoneControl->Disconnect();
        m_pMicrophoneControl.reset();
    }
    m_pCallbackWnd.reset();
    {
        // A notification still being delivered on another thread ends first.
        std::lock_guard delivery(m_deliveryLock);
        std::lock_guard lock(m_callbacksLock);
        m_callbacks.clear();
    }
    // Reset before the matching release, so that this manager no longer holds the object when the
    // shared manager is released.
    if (m_pVistaAudioManager) {
        m_pVistaAudioManager.reset();
        ReleaseVistaAudioManager();
    }
}

// There is no reference count: each call destroys the manager, so a caller must not touch it
// afterwards.
LONG CMicrophoneDeviceManager::Release() {
    delete this;
    return 0;
}

// The return value of Initialize is ignored; only a failed Create reports false.
bool CMicrophoneDeviceManager::EnsureWaveDeviceManager() {
    if (m_pWaveDeviceManager != nullptr) return true;
    m_pWaveDeviceManager = CWaveDeviceManager::Create();
    if (m_pWaveDeviceManager == nullptr) return false;
    m_pWaveDeviceManager->Initialize();
    return true;
}

// The recorder's events stop before it goes; the wave device manager goes
// with its last reference, which stops recording.
void CMicrophoneDeviceManager::ReleaseRecording() {
    if (m_pRecorder != nullptr) {
        m_pRecorder->SetEventSink(nullptr, 0);
        m_pRecorder->Release();
        m_pRecorder = nullptr;
    }
    if (m_pWaveDeviceManager != nullptr) {
        m_pWaveDeviceManager->Release();
        m_pWaveDeviceManager = nullptr;
    }
}

// Waits for a delivery in progress. The control object is kept, only disconnected, so
// EnsureControl reuses it later.
LONG CMicrophoneDeviceManager::StopEvents() {
    std::lock_guard delivery(m_deliveryLock);
    ReleaseRecording();
    if (m_pMicrophoneControl) m_pMicrophoneControl->Disconnect();
    m_lEventDevice = -1;
    return 0;
}

// Callbacks are called on a copy, with m_callbacksLock released, so a callback can register or
// unregister without blocking on that non-recursive mutex. If the copy cannot be allocated, the
// notification is dropped.
template <typename Fn>
void CMicrophoneDeviceManager::ForEachCallback(Fn&& fn) {
    std::lock_guard delivery(m_deliveryLock);
    std::vector<IMicrophoneDeviceManagerCallback*> callbacks;
    {
        std::lock_guard lock(m_callbacksLock);
        if (!TryAllocate([&] { callbacks = m_callbacks; })) return;
    }
    // Each entry is checked again before its call, so a callback removed by an earlier callback in
    // the same pass is skipped.
    const auto listed = [this](IMicrophoneDeviceManagerCallback* pCallback) {
        std::lock_guard lock(m_callbacksLock);
        return std::find(m_callbacks.begin(), m_callbacks.end(), pCallback) != m_callbacks.end();
    };
    for (IMicrophoneDeviceManagerCallback* pCallback : callbacks)
        if (pCallback != nullptr && listed(pCallback)) fn(pCallback);
}

// A duplicate returns 0 and is not added twice. A null pointer is stored but skipped at delivery.
// A failed allocation gives E_FAIL.
LONG CMicrophoneDeviceManager::RegisterCallback(IMicrophoneDeviceManagerCallback* pCallback) {
    std::lock_guard lock(m_callbacksLock);
    if (std::find(m_callbacks.begin(), m_callbacks.end(), pCallback) != m_callbacks.end()) return 0;
    return TryAllocate([&] { m_callbacks.push_back(pCallback); }) ? 0 : E_FAIL;
}

LONG CMicrophoneDeviceManager::UnregisterCallback(IMicrophoneDeviceManagerCallback* pCallback) {
    std::lock_guard lock(m_callbacksLock);
    auto found = std::find(m_callbacks.begin(), m_callbacks.end(), pCallback);
    // Unregistering a callback that is not listed fails instead of succeeding quietly.
    if (found == m_callbacks.end()) return E_FAIL;
    m_callbacks.erase(found);
    return 0;
}

// The count and index are the core's view of microphones only.
LONG CMicrophoneDeviceManager::GetDeviceCount(LONG* plDeviceCount) {
    if (!HasCore()) return E_FAIL;
    return m_pDeviceManager->GetDeviceCount(DT_MICROPHONE, plDeviceCount);
}

LONG CMicrophoneDeviceManager::GetDeviceByIndex(LONG lDeviceIndex, LONG* plDeviceId) {
    if (!HasCore()) return E_FAIL;
    return m_pDeviceManager->GetDeviceByIndex(DT_MICROPHONE, lDeviceIndex, plDeviceId);
}

LONG CMicrophoneDeviceManager::GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, DWORD* pdwDevicePathWordCount) {
    if (!HasCore()) return E_FAIL;
    return m_pDeviceManager->GetDevicePath(lDeviceId, pszDevicePath, pdwDevicePathWordCount);
}

// Called on the core's thread; posting moves the callbacks onto the callback window's thread, with
// the ID in wParam. Other device types are ignored, yet 0 is still returned.
LONG CMicrophoneDeviceManager::OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) {
    if (lDeviceType == DT_MICROPHONE && m_pCallbackWnd)
        m_pCallbackWnd->Post(GetRegisteredMessages().uDeviceArrival, static_cast<WPARAM>(lDeviceId), 0);
    return 0;
}

LONG CMicrophoneDeviceManager::OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) {
    if (lDeviceType == DT_MICROPHONE && m_pCallbackWnd)
        m_pCallbackWnd->Post(GetRegisteredMessages().uDeviceRemoval, static_cast<WPARAM>(lDeviceId), 0);
    return 0;
}

LRESULT CMicrophoneDeviceManager::OnRegisteredMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    const RegisteredMessages& messages = GetRegisteredMessages();
    // A zero message would equal every entry whose registration yielded zero, so it is ignored.
    if (uMsg == 0) return 0;
    const auto lDeviceId = static_cast<LONG>(wParam);
    const auto lValue = static_cast<LONG>(lParam);
    if (uMsg == messages.uDeviceArrival) {
        ForEachCallback([&](IMicrophoneDeviceManagerCallback* p) { p->OnDeviceArrival(lDeviceId); });
    } else if (uMsg == messages.uDeviceRemoval) {
        ForEachCallback([&](IMicrophoneDeviceManagerCallback* p) { p->OnDeviceRemoval(lDeviceId); });
    } else if (uMsg == messages.uAecChange) {
        ForEachCallback([&](IMicrophoneDeviceManagerCallback* p) { p->OnDevicePropertyChanged(lDeviceId, RK_MDP_AEC, lValue); });
    } else if (uMsg == messages.uNcChange) {
        ForEachCallback([&](IMicrophoneDeviceManagerCallback* p) { p->OnDevicePropertyChanged(lDeviceId, RK_MDP_NC, lValue); });
    } else if (uMsg == messages.uEnergyChange) {
        ForEachCallback(
            [&](IMicrophoneDeviceManagerCallback* p) { p->OnDevicePropertyChanged(lDeviceId, RK_MDP_ENERGY, lValue); });
    }
    return 0;
}

// lDevice is read once, so a volume or mute event is labelled with the event device as it was when
// the event arrived.
LONG CMicrophoneDeviceManager::OnMediaStreamEvent(LONG lCode, const AudioSample*, LONG lValue1, LONG lValue2, LONG) {
    const LONG lDevice = m_lEventDevice.load();
    switch (lCode) {
        case AUDIO_EVENT_MICROPHONE_LEVEL:
            // Levels come from the recorder, whose microphone may no longer
            // be the one the control serves.
            if (m_pCallbackWnd)
                m_pCallbackWnd->Post(GetRegisteredMessages().uEnergyChange, static_cast<WPARAM>(m_lRecordingDevice.load()),
                                     static_cast<LPARAM>(lValue1));
            break;
        case AUDIO_EVENT_MICROPHONE_VOLUME:
            ForEachCallback([&](IMicrophoneDeviceManagerCallback* p) { p->OnDevicePropertyChanged(lDevice, RK_MDP_VOLUME, lValue2); });
            break;
        case AUDIO_EVENT_MICROPHONE_MUTE:
            ForEachCallback([&](IMicrophoneDeviceManagerCallback* p) { p->OnDevicePropertyChanged(lDevice, RK_MDP_MUTE, lValue2); });
            break;
        default: break;
    }
    return 0;
}

// Resolves by device path, not by position. For example, if the core's path matches the wave
// device at index 2 of 3, the result is 2. Any failure, or no match, gives -1.
LONG CMicrophoneDeviceManager::GetDeviceIndexInWave(LONG lDeviceId) {
    if (m_pDeviceManager == nullptr) {
        DH_LOG(u"CMicrophoneDeviceManager::GetDeviceIndexInWave() - !m_pDeviceManager");
        return -1;
    }
    // dwCount passes the buffer's capacity in characters.
    WCHAR szPath[260] = {};
    DWORD dwCount = 260;
    if (FAILED(m_pDeviceManager->GetDevicePath(lDeviceId, szPath, &dwCount))) {
        DH_LOG_VALUE(u"CMicrophoneDeviceManager::GetDeviceIndexInWave() - failed  GetDevicePath - device ID: ", lDeviceId);
        return -1;
    }
    if (!EnsureWaveDeviceManager()) return -1;
    LONG lWaveCount = 0;
    // The result is not checked, but lWaveCount stays 0 on failure, so the check below catches it.
    m_pWaveDeviceManager->GetMicrophoneDeviceCount(&lWaveCount);
    if (lWaveCount == 0) {
        DH_LOG_VALUE(u"CMicrophoneDeviceManager::GetDeviceIndexInWave() - 0 == lWaveDeviceCount - device ID: ", lDeviceId);
        return -1;
    }
    for (LONG lIndex = 0; lIndex < lWaveCount; ++lIndex) {
        AudioDeviceInfo info{};
        // An index whose lookup fails is skipped rather than ending the search; the first matching
        // path wins.
        if (SUCCEEDED(m_pWaveDeviceManager->GetMicrophoneDevicebyIndex(lIndex, &info)) &&
            IsSameDevicePath(info.szDevicePath, szPath))
            return lIndex;
    }
    DH_LOG_VALUE(u"CMicrophoneDeviceManager::GetDeviceIndexInWave() - failed to find match for device path - device ID: ",
                 lDeviceId);
    DH_LOG(szPath);
    return -1;
}

// The control is made once and reused across device changes, with this manager as its sink, so its
// volume and mute events reach OnMediaStreamEvent.
bool CMicrophoneDeviceManager::EnsureControl() {
    if (m_pMicrophoneControl) return true;
    m_pMicrophoneControl = CreateMicrophoneControl();
    if (!m_pMicrophoneControl) return false;
    m_pMicrophoneControl->SetEventSink(this);
    return true;
}

void CMicrophoneDeviceManager::BroadcastChange(UINT uMsg, LONG lDeviceId, LONG lValue) {
    // HWND_BROADCAST posts to every top-level window, with the device ID in wParam and the value
    // in lParam.
    if (uMsg != 0) PostMessageW(HWND_BROADCAST, uMsg, static_cast<WPARAM>(lDeviceId), static_cast<LPARAM>(lValue));
}
