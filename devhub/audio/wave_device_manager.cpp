/*
 * Forwards device listing and connection requests to the one recorder and the one player that the
 * manager creates when it is constructed and releases when it is destroyed. The count and lookup
 * calls go straight to them and give E_FAIL when the recorder or player is missing or the output
 * pointer is null. The connect calls hand out the recorder or player itself with one added
 * reference, so the caller's Release balances it.
 */
#include "devhub/audio/wave_device_manager.h"

#include <new>

CWaveDeviceManager* CWaveDeviceManager::Create() {
    // With nothrow, a failed allocation yields null instead of throwing, and Create returns that
    // null; otherwise AddRef takes the count from 0 to 1 for the caller.
    auto* pManager = new (std::nothrow) CWaveDeviceManager;
    if (pManager != nullptr) pManager->AddRef();
    return pManager;
}

// Either Create may return null, so every method checks its member before use.
CWaveDeviceManager::CWaveDeviceManager() : m_pRecorder(CMicrophoneDevice::Create()), m_pPlayer(CSpeakerDevice::Create()) {}

CWaveDeviceManager::~CWaveDeviceManager() {
    if (m_pRecorder != nullptr) m_pRecorder->Release();
    if (m_pPlayer != nullptr) m_pPlayer->Release();
}

LONG CWaveDeviceManager::AddRef() {
    ++m_lRefs;
    // The result is 0 whatever the count, as for Release; callers cannot read the count from it.
    return 0;
}

LONG CWaveDeviceManager::Release() {
    LONG lRefs = m_lRefs.load();
    // Decrements only while the count is positive, so an extra Release on a zero count changes
    // nothing; a failed compare_exchange_weak (spurious ones too) reloads lRefs and the loop
    // retries.
    do {
        if (lRefs <= 0) return 0;
    } while (!m_lRefs.compare_exchange_weak(lRefs, lRefs - 1));
    // Only the thread whose exchange took the count from 1 to 0 deletes, so two racing Releases
    // cannot both delete.
    if (lRefs == 1) delete this;
    return 0;
}

LONG CWaveDeviceManager::Initialize() {
    // Neither Initialize result is checked.
    if (m_pRecorder != nullptr) m_pRecorder->Initialize();
    if (m_pPlayer != nullptr) m_pPlayer->Initialize();
    return 0;
}

LONG CWaveDeviceManager::GetSpeakerDeviceCount(LONG* plCount) {
    if (plCount == nullptr || m_pPlayer == nullptr) return E_FAIL;
    return m_pPlayer->GetDeviceCount(plCount);
}

LONG CWaveDeviceManager::GetSpeakerDeviceByIndex(LONG lIndex, AudioDeviceInfo* pInfo) {
    if (pInfo == nullptr || m_pPlayer == nullptr) return E_FAIL;
    return m_pPlayer->GetDeviceByIndex(lIndex, pInfo);
}

LONG CWaveDeviceManager::GetMicrophoneDeviceCount(LONG* plCount) {
    if (plCount == nullptr || m_pRecorder == nullptr) return E_FAIL;
    return m_pRecorder->GetDeviceCount(plCount);
}

LONG CWaveDeviceManager::GetMicrophoneDevicebyIndex(LONG lIndex, AudioDeviceInfo* pInfo) {
    if (pInfo == nullptr || m_pRecorder == nullptr) return E_FAIL;
    return m_pRecorder->GetDeviceByIndex(lIndex, pInfo);
}

LONG CWaveDeviceManager::ConnectToMicrophone(const AudioDeviceInfo* pInfo, IAudioMediaStreamSource** ppSource,
                                             BOOL bStart) {
    // Returns 0 even here; only *ppSource tells whether a connection was made.
    if (ppSource == nullptr) return 0;
    *ppSource = nullptr;
    if (m_pRecorder != nullptr && m_pRecorder->Connect(pInfo, m_lRecorderValue, bStart) == 0) {
        m_pRecorder->AddRef();
        *ppSource = m_pRecorder;
    }
    return 0;
}

LONG CWaveDeviceManager::ConnectToSpeaker(const AudioDeviceInfo* pInfo, IAudioMediaStreamRenderer** ppRenderer,
                                          BOOL bStart) {
    if (ppRenderer == nullptr) return 0;
    *ppRenderer = nullptr;
    if (m_pPlayer != nullptr && m_pPlayer->Connect(pInfo, bStart) == 0) {
        m_pPlayer->AddRef();
        *ppRenderer = m_pPlayer;
    }
    return 0;
}

LONG CWaveDeviceManager::GetDefaultMicrophoneDevice(AudioDeviceInfo* pInfo) {
    // The default device is index 0 of the recorder's list; the null check on pInfo is left to
    // GetDeviceByIndex.
    return m_pRecorder != nullptr ? m_pRecorder->GetDeviceByIndex(0, pInfo) : E_FAIL;
}

LONG CWaveDeviceManager::GetDefaultSpeakerDevice(AudioDeviceInfo* pInfo) {
    return m_pPlayer != nullptr ? m_pPlayer->GetDeviceByIndex(0, pInfo) : E_FAIL;
}
