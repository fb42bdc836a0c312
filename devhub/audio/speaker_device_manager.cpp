/*
 * Maps the core's speaker IDs to wave output devices by comparing device paths, then answers
 * identity queries from the core and volume and mute queries through one speaker control that
 * SetEventDevice reconnects whenever a different device is asked about. Arrivals and removals from
 * the core are posted to the registered-message window and reach the callbacks on that window's
 * thread. Control events and sound-player notifications go straight to the callbacks. The callback
 * list is copied under its lock before any callback runs, so a callback may register or unregister
 * without blocking on that lock.
 */
#include "devhub/audio/speaker_device_manager.h"

#include <algorithm>

#include "devhub/audio/device_path_rule.h"
#include "devhub/support/registered_messages.h"
#include "devhub/support/try_allocate.h"
#include "include/devhub.h"
#include "platform/types/wstr.h"

namespace {

// Identity properties are 0 through 2 and device-selecting ones 4 through 7, so property 3 falls
// in neither range.
bool IsIdentity(LONG prop) { return prop >= RK_SDP_PRODUCT_ID && prop <= RK_SDP_REVISION; }
bool SelectsDevice(LONG prop) { return prop >= RK_SDP_VOLUME && prop <= RK_SDP_MUTE; }

}  // namespace

// Without a core no callback window exists, so arrivals and removals are dropped; a failed wave
// manager creation leaves it null for later calls to retry.
CSpeakerDeviceManager::CSpeakerDeviceManager(IRKDeviceManager* pCore) : m_pDeviceManager(pCore) {
    if (pCore != nullptr) m_pCallbackWnd = std::make_unique<CRegisteredMessageWnd>(this);
    EnsureWaveDeviceManager();
}

// Whatever reports to the manager goes first: the sound players (their
// completions) and the control (its changes), then the window.
CSpeakerDeviceManager::~CSpeakerDeviceManager() {
    m_players.Clear();
    if (m_pSpeakerControl) {
        m_pSpeakerControl->Disconnect();
        m_pSpeakerControl.reset();
    }
    m_pCallbackWnd.reset();
    // The wave manager is released only after the players and the control, which may still be
    // using wave devices.
    if (m_pWaveDeviceManager != nullptr) m_pWaveDeviceManager->Release();
    m_pWaveDeviceManager = nullptr;
    std::lock_guard lock(m_callbacksLock);
    m_callbacks.clear();
}

// No reference count: the first Release deletes the manager, and the pointer must not be used
// afterwards.
LONG CSpeakerDeviceManager::Release() {
    delete this;
    return 0;
}

// Lazy creation: a failure leaves the pointer null, so the next caller tries again instead of
// failing for good.
bool CSpeakerDeviceManager::EnsureWaveDeviceManager() {
    if (m_pWaveDeviceManager != nullptr) return true;
    m_pWaveDeviceManager = CWaveDeviceManager::Create();
    if (m_pWaveDeviceManager == nullptr) return false;
    m_pWaveDeviceManager->Initialize();
    return true;
}

template <typename Fn>
void CSpeakerDeviceManager::ForEachCallback(Fn&& fn) {
    std::vector<ISpeakerDeviceManagerCallback*> callbacks;
    {
        std::lock_guard lock(m_callbacksLock);
        // If copying the list cannot allocate, this event reaches no callback at all rather than
        // only some of them.
        if (!TryAllocate([&] { callbacks = m_callbacks; })) return;
    }
    for (ISpeakerDeviceManagerCallback* pCallback : callbacks)
        if (pCallback != nullptr) fn(pCallback);
}

// The same pointer may be registered twice and is then notified twice; UnregisterCallback removes
// only the first match, so each registration needs its own unregister.
LONG CSpeakerDeviceManager::RegisterCallback(ISpeakerDeviceManagerCallback* pCallback) {
    std::lock_guard lock(m_callbacksLock);
    return TryAllocate([&] { m_callbacks.push_back(pCallback); }) ? 0 : E_FAIL;
}

LONG CSpeakerDeviceManager::UnregisterCallback(ISpeakerDeviceManagerCallback* pCallback) {
    std::lock_guard lock(m_callbacksLock);
    auto found = std::find(m_callbacks.begin(), m_callbacks.end(), pCallback);
    if (found == m_callbacks.end()) return E_FAIL;
    m_callbacks.erase(found);
    return 0;
}

LONG CSpeakerDeviceManager::GetDeviceCount(LONG* plDeviceCount) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    return m_pDeviceManager->GetDeviceCount(DT_SPEAKER, plDeviceCount);
}

LONG CSpeakerDeviceManager::GetDeviceByIndex(LONG lDeviceIndex, LONG* plDeviceId) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    return m_pDeviceManager->GetDeviceByIndex(DT_SPEAKER, lDeviceIndex, plDeviceId);
}

LONG CSpeakerDeviceManager::GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, DWORD* pdwDevicePathWordCount) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    return m_pDeviceManager->GetDevicePath(lDeviceId, pszDevicePath, pdwDevicePathWordCount);
}

// Any failure yields -1; the first wave speaker whose path matches wins, e.g. a core path matching
// wave device 2 returns 2.
LONG CSpeakerDeviceManager::GetDeviceIndexInWave(LONG lDeviceId) {
    if (m_pDeviceManager == nullptr) return -1;
    WCHAR szPath[260] = {};
    DWORD dwCount = 260;
    if (FAILED(m_pDeviceManager->GetDevicePath(lDeviceId, szPath, &dwCount)) || !EnsureWaveDeviceManager()) return -1;
    LONG lWaveCount = 0;
    // A failed count leaves lWaveCount at 0, so the loop is skipped and -1 results.
    m_pWaveDeviceManager->GetSpeakerDeviceCount(&lWaveCount);
    for (LONG lIndex = 0; lIndex < lWaveCount; ++lIndex) {
        AudioDeviceInfo info{};
        if (SUCCEEDED(m_pWaveDeviceManager->GetSpeakerDeviceByIndex(lIndex, &info)) &&
            IsSameDevicePath(info.szDevicePath, szPath))
            return lIndex;
    }
    return -1;
}

// A repeated device returns at once. The control is created once with this manager as its sink and
// disconnected before each new connect, so events come from only one device at a time.
bool CSpeakerDeviceManager::SetEventDevice(LONG lDeviceId) {
    if (lDeviceId == m_lEventDevice) return true;
    // Stored before connecting so that events raised during Connect already carry the new ID.
    m_lEventDevice = lDeviceId;
    if (!m_pSpeakerControl) {
        m_pSpeakerControl = std::make_unique<CSpeakerControl>();
        m_pSpeakerControl->SetEventSink(this);
    }
    m_pSpeakerControl->Disconnect();
    const LONG lWaveIndex = GetDeviceIndexInWave(lDeviceId);
    AudioDeviceInfo info{};
    if (m_pWaveDeviceManager != nullptr && SUCCEEDED(m_pWaveDeviceManager->GetSpeakerDeviceByIndex(lWaveIndex, &info)) &&
        m_pSpeakerControl->Connect(&info) >= 0)
        return true;
    // Not kept: a device without a wave output fails every time, never once
    // and then "succeeds" on a control connected to nothing.
    m_lEventDevice = -1;
    return false;
}

// The name comes from the wave device's record, not the core. Counts are in wide characters; for
// an 8-character name and a 5-word buffer, the count becomes 9 and ERROR_INSUFFICIENT_BUFFER is
// returned.
LONG CSpeakerDeviceManager::GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName,
                                                  DWORD* pdwFriendlyNameWordCount) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    if (pdwFriendlyNameWordCount == nullptr || pszFriendlyName == nullptr) return E_INVALIDARG;
    const LONG lWaveIndex = GetDeviceIndexInWave(lDeviceId);
    AudioDeviceInfo info{};
    // A non-negative index means GetDeviceIndexInWave already created the wave manager, so the
    // dereference has a target.
    if (lWaveIndex < 0 || FAILED(m_pWaveDeviceManager->GetSpeakerDeviceByIndex(lWaveIndex, &info))) return E_FAIL;
    const size_t length = wstr_len(info.szName);
    if (*pdwFriendlyNameWordCount < length + 1) {
        *pdwFriendlyNameWordCount = static_cast<DWORD>(length + 1);
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    wstr_copy(pszFriendlyName, *pdwFriendlyNameWordCount, info.szName);
    *pdwFriendlyNameWordCount = static_cast<DWORD>(length);
    return 0;
}

// Only properties 4, 5 and 7 consult the control; RK_SDP_VOLUME and RK_SDP_ALL_VOLUMES stay
// not-available, because lSupported is never set for them.
LONG CSpeakerDeviceManager::GetDevicePropertyAccessType(LONG lDeviceId, LONG prop, LONG* plPropertyAccessType) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    if (plPropertyAccessType == nullptr) return E_INVALIDARG;
    *plPropertyAccessType = RK_PROPERTY_NOT_AVAILABLE;
    if (IsIdentity(prop)) {
        *plPropertyAccessType = RK_PROPERTY_READ_ONLY;
        return 0;
    }
    if (prop != RK_SDP_VOLUME && prop != RK_SDP_MASTER_VOLUME && prop != RK_SDP_MUTE) return 0;
    if (!SetEventDevice(lDeviceId) || !m_pSpeakerControl) return E_FAIL;
    // The control knows only the master volume and the mute as supported.
    LONG lSupported = 0;
    if (prop == RK_SDP_MASTER_VOLUME) m_pSpeakerControl->IsSupported(SPEAKER_CONTROL_MASTER_VOLUME, &lSupported);
    else if (prop == RK_SDP_MUTE) m_pSpeakerControl->IsSupported(SPEAKER_CONTROL_MUTE, &lSupported);
    if (lSupported) *plPropertyAccessType = RK_PROPERTY_READ_WRITE;
    return 0;
}

LONG CSpeakerDeviceManager::GetDevicePropertyAttributes(LONG lDeviceId, LONG prop, LONG* plMin, LONG* plMax,
                                                        LONG* plStep, LONG* plDefault) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    if (plMin == nullptr || plMax == nullptr || plStep == nullptr || plDefault == nullptr) return E_INVALIDARG;
    // Both volume properties report the wave volume's range. The control's result is ignored, so 0
    // is returned even if the outputs were not filled.
    if (prop == RK_SDP_VOLUME || prop == RK_SDP_MASTER_VOLUME) {
        if (!SetEventDevice(lDeviceId) || !m_pSpeakerControl) return E_FAIL;
        m_pSpeakerControl->GetRange(SPEAKER_CONTROL_WAVE_VOLUME, plDefault, plMin, plMax, plStep);
        return 0;
    }
    // Other properties, such as 3 or RK_SDP_ALL_VOLUMES, succeed and leave the outputs untouched.
    if (IsIdentity(prop) || prop == RK_SDP_MUTE) return E_INVALIDARG;
    return 0;
}

LONG CSpeakerDeviceManager::GetDeviceLONGProperty(LONG lDeviceId, LONG prop, LONG* plValue) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    if (plValue == nullptr) return E_INVALIDARG;
    if (IsIdentity(prop)) {
        ULONG ulVid = 0, ulPid = 0, ulRev = 0;
        // A failing core call leaves the chosen value at 0, which is still reported with success.
        m_pDeviceManager->GetDeviceVidPidRev(lDeviceId, &ulVid, &ulPid, &ulRev);
        *plValue = static_cast<LONG>(prop == RK_SDP_PRODUCT_ID ? ulPid : prop == RK_SDP_VENDOR_ID ? ulVid : ulRev);
        return 0;
    }
    const LONG lType = prop == RK_SDP_VOLUME          ? SPEAKER_CONTROL_WAVE_VOLUME
                       : prop == RK_SDP_MASTER_VOLUME ? SPEAKER_CONTROL_MASTER_VOLUME
                       : prop == RK_SDP_MUTE          ? SPEAKER_CONTROL_MUTE
                                                      : 0;
    // Property 3, RK_SDP_ALL_VOLUMES and unknown values return 0 with *plValue untouched.
    if (lType == 0) return 0;
    if (!SetEventDevice(lDeviceId) || !m_pSpeakerControl) return E_FAIL;
    // A value the control could not read is no value.
    return SUCCEEDED(m_pSpeakerControl->GetValue(lType, plValue)) ? 0 : E_FAIL;
}

LONG CSpeakerDeviceManager::SetDeviceLONGProperty(LONG lDeviceId, LONG prop, LONG lValue) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    if (IsIdentity(prop)) return E_FAIL;
    // Properties outside 4 through 7 succeed without touching any device.
    if (!SelectsDevice(prop)) return 0;
    if (!SetEventDevice(lDeviceId) || !m_pSpeakerControl) return E_FAIL;
    // The control's write results are ignored, so a failed write still returns 0.
    switch (prop) {
        case RK_SDP_VOLUME: m_pSpeakerControl->SetValue(SPEAKER_CONTROL_WAVE_VOLUME, lValue); break;
        case RK_SDP_MASTER_VOLUME: m_pSpeakerControl->SetValue(SPEAKER_CONTROL_MASTER_VOLUME, lValue); break;
        case RK_SDP_ALL_VOLUMES:
            m_pSpeakerControl->SetValue(SPEAKER_CONTROL_MASTER_VOLUME, lValue);
            m_pSpeakerControl->SetValue(SPEAKER_CONTROL_WAVE_VOLUME, lValue);
            break;
        case RK_SDP_MUTE: m_pSpeakerControl->SetValue(SPEAKER_CONTROL_MUTE, lValue); break;
        default: break;
    }
    return 0;
}

// Enabling events only makes this the event device; with a single control, enabling a second
// device moves events away from the first.
LONG CSpeakerDeviceManager::EnableDevicePropertyEvents(LONG lDeviceId, LONG prop) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    if (IsIdentity(prop)) return E_INVALIDARG;
    if (!SelectsDevice(prop)) return 0;
    return SetEventDevice(lDeviceId) && m_pSpeakerControl ? 0 : E_FAIL;
}

// Zero is stored first, so each failure path leaves 0 in *plDeviceId.
LONG CSpeakerDeviceManager::GetDefaultDevice(LONG* plDeviceId) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    if (plDeviceId == nullptr) return E_INVALIDARG;
    *plDeviceId = 0;
    AudioDeviceInfo info{};
    if (!EnsureWaveDeviceManager() || FAILED(m_pWaveDeviceManager->GetDefaultSpeakerDevice(&info))) return E_FAIL;
    LONG lCount = 0;
    if (FAILED(m_pDeviceManager->GetDeviceCount(DT_SPEAKER, &lCount))) return E_FAIL;
    for (LONG lIndex = 0; lIndex < lCount; ++lIndex) {
        LONG lDeviceId = 0;
        WCHAR szPath[260] = {};
        DWORD dwCount = 260;
        // Core speakers whose ID or path cannot be read are skipped, not treated as failure.
        if (FAILED(m_pDeviceManager->GetDeviceByIndex(DT_SPEAKER, lIndex, &lDeviceId)) ||
            FAILED(m_pDeviceManager->GetDevicePath(lDeviceId, szPath, &dwCount)))
            continue;
        if (IsSameDevicePath(info.szDevicePath, szPath)) {
            *plDeviceId = lDeviceId;
            return 0;
        }
    }
    return E_FAIL;
}

// The friendly-name lookup also proves the speaker has a wave output; the loop flag is applied
// before each Play.
LONG CSpeakerDeviceManager::PlaySound(LONG lDeviceId, const WCHAR* pszFile, LONG, BOOL bLoop) {
    if (m_pDeviceManager == nullptr || pszFile == nullptr) return E_FAIL;
    WCHAR szName[260] = {};
    DWORD dwCount = 260;
    if (FAILED(GetDeviceFriendlyName(lDeviceId, szName, &dwCount))) return E_FAIL;
    // One player per speaker device: two speakers of one name are still two.
    CSoundPlayer* pPlayer = m_players.FindOrAdd(lDeviceId, szName, this);
    if (pPlayer == nullptr) return E_FAIL;
    pPlayer->SetLoop(bLoop != FALSE);
    return pPlayer->Play(pszFile) ? 0 : E_FAIL;
}

LONG CSpeakerDeviceManager::StopSound(LONG lDeviceId) {
    if (m_pDeviceManager == nullptr) return E_FAIL;
    WCHAR szName[260] = {};
    DWORD dwCount = 260;
    if (FAILED(GetDeviceFriendlyName(lDeviceId, szName, &dwCount))) return E_FAIL;
    // A speaker that never played has no player, and stopping it succeeds as a no-op.
    if (CSoundPlayer* pPlayer = m_players.Find(lDeviceId)) pPlayer->Stop();
    return 0;
}

// Posting rather than calling delivers the callbacks later, on the window's thread; non-speaker
// device types are ignored.
LONG CSpeakerDeviceManager::OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) {
    if (lDeviceType == DT_SPEAKER && m_pCallbackWnd)
        m_pCallbackWnd->Post(GetRegisteredMessages().uDeviceArrival, static_cast<WPARAM>(lDeviceId), 0);
    return 0;
}

LONG CSpeakerDeviceManager::OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) {
    if (lDeviceType == DT_SPEAKER && m_pCallbackWnd)
        m_pCallbackWnd->Post(GetRegisteredMessages().uDeviceRemoval, static_cast<WPARAM>(lDeviceId), 0);
    return 0;
}

LRESULT CSpeakerDeviceManager::OnRegisteredMessage(UINT uMsg, WPARAM wParam, LPARAM) {
    const RegisteredMessages& messages = GetRegisteredMessages();
    const auto lDeviceId = static_cast<LONG>(wParam);
    // Zero is never dispatched, so a message entry left at 0 cannot match it.
    if (uMsg == 0) return 0;
    if (uMsg == messages.uDeviceArrival)
        ForEachCallback([&](ISpeakerDeviceManagerCallback* p) { p->OnDeviceArrival(lDeviceId); });
    else if (uMsg == messages.uDeviceRemoval)
        ForEachCallback([&](ISpeakerDeviceManagerCallback* p) { p->OnDeviceRemoval(lDeviceId); });
    return 0;
}

LONG CSpeakerDeviceManager::OnMediaStreamEvent(LONG lCode, const AudioSample*, LONG, LONG lValue2, LONG) {
    // The ID is read when the event arrives. Volume changes are reported as RK_SDP_VOLUME with
    // lValue2 as the value, and other event codes are dropped.
    const LONG lDevice = m_lEventDevice.load();
    if (lCode == AUDIO_EVENT_SPEAKER_VOLUME)
        ForEachCallback([&](ISpeakerDeviceManagerCallback* p) { p->OnDevicePropertyChanged(lDevice, RK_SDP_VOLUME, lValue2); });
    else if (lCode == AUDIO_EVENT_SPEAKER_MUTE)
        ForEachCallback([&](ISpeakerDeviceManagerCallback* p) { p->OnDevicePropertyChanged(lDevice, RK_SDP_MUTE, lValue2); });
    return 0;
}

void CSpeakerDeviceManager::OnSoundStarted(LONG lDeviceId) {
    // FALSE marks a sound that started, as opposed to one that finished.
    ForEachCallback([&](ISpeakerDeviceManagerCallback* p) { p->OnSoundEvent(lDeviceId, FALSE); });
}

void CSpeakerDeviceManager::OnSoundCompleted(LONG lDeviceId) {
    // TRUE marks a sound that played to its end.
    ForEachCallback([&](ISpeakerDeviceManagerCallback* p) { p->OnSoundEvent(lDeviceId, TRUE); });
}
