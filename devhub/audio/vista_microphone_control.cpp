/*
 * Implements the endpoint-volume microphone control, and the factory that picks it over the mixer
 * control whenever the process-wide endpoint manager exists. Connect creates a hidden window, maps
 * the device record to a wave input index and capture endpoint through FindEndpoint, activates
 * IAudioEndpointVolume, seeds the last volume and mute, and starts a 250 ms timer on the window.
 * Each WM_TIMER carrying the stored timer ID calls Poll, which reads under the lock through
 * ReadForPoll and calls the sink outside it. Disconnect stops the timer and drops the endpoint
 * volume.
 */
#include "devhub/audio/vista_microphone_control.h"

#include <algorithm>
#include <utility>

#include "devhub/audio/mixer_microphone_control.h"
#include "devhub/audio/wave_device_enumeration.h"
#include "platform/com/com_runtime.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"

namespace {

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr int COLOR_BTNFACE = 15;
constexpr HiddenWindowClass kWindowClass{u"vista_audio_control_wnd_proc", CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE};

}  // namespace

// Same range for every control type: default 32768, 0 to 65535 in steps of 1; null out-pointers
// are skipped.
void FillVolumeRange(LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) {
    if (plDefault != nullptr) *plDefault = 32768;
    if (plMinimum != nullptr) *plMinimum = 0;
    if (plMaximum != nullptr) *plMaximum = 65535;
    if (plStep != nullptr) *plStep = 1;
}

std::unique_ptr<IMicrophoneControl> CreateMicrophoneControl() {
    // Non-null only while endpoint services exist; the reference is dropped at once, but the
    // process instance remains for Connect to fetch.
    if (GetVistaAudioManager(false)) return std::make_unique<CVistaMicrophoneControl>();
    return std::make_unique<CMicrophoneControl>();
}

CVistaMicrophoneControl::CVistaMicrophoneControl() = default;

CVistaMicrophoneControl::~CVistaMicrophoneControl() {
    // Disconnect runs first so KillTimer still has a live window.
    Disconnect();
    m_window.Destroy();
}

LRESULT CVistaMicrophoneControl::ControlWindow::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    bool bPoll = false;
    if (uMsg == WM_TIMER) {
        std::lock_guard lock(m_control.m_lock);
        // Compared under the lock because Connect and Disconnect change m_uTimer on other threads;
        // Poll runs after this lock is released.
        bPoll = wParam == m_control.m_uTimer && m_control.m_uTimer != 0;
    }
    if (bPoll) m_control.Poll();
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// The wave input device whose interface path is the record's, and its
// capture endpoint: the last such device whose endpoint's friendly name
// contains the record's name wins (an empty name always matches).
LONG CVistaMicrophoneControl::FindEndpoint(const AudioDeviceInfo& info) {
    // Refreshing picks up endpoints added since the last connection. With a null manager, only the
    // wave index can be found.
    m_pManager = GetVistaAudioManager(true);
    // What an earlier connection found is no answer for this record.
    m_endpointId.clear();
    m_endpoint.Reset();
    m_friendlyName.clear();
    const LONG lCount = GetWaveDeviceCount(WaveFlow::kInput);
    // An empty record path matches nothing, so Connect falls back to the record's own wave index.
    if (lCount <= 0 || info.szDevicePath[0] == 0) return -1;
    const std::u16string wanted = wstr_lower(info.szDevicePath);
    LONG lFound = -1;
    for (LONG lIndex = 0; lIndex < lCount; ++lIndex) {
        // Compared lower-cased on both sides, so case differences in the driver's path do not
        // matter.
        if (wstr_lower(QueryWaveInterfacePath(WaveFlow::kInput, lIndex)) != wanted) continue;
        lFound = lIndex;
        m_endpointId = QueryWaveFunctionInstanceId(WaveFlow::kInput, lIndex);
        // The device still counts as found without an ID or manager, but the loop goes on, so a
        // later device on the same path can replace lFound and m_endpointId.
        if (m_endpointId.empty() || !m_pManager) continue;
        ComPtr<IMMDevice> endpoint;
        std::u16string name;
        if (m_pManager->FindEndpointById(TRUE, &endpoint, m_endpointId))
            m_pManager->GetEndpointFriendlyName(endpoint.Get(), &name);
        // The first device whose endpoint name contains the record's name stops the search; if
        // none does, the last device on the path and its ID are kept.
        if (name.find(info.szName) != std::u16string::npos) break;
    }
    return lFound;
}

LONG CVistaMicrophoneControl::Connect(const AudioDeviceInfo* pInfo) {
    // A null record fails before any lock or window work.
    if (pInfo == nullptr) return E_FAIL;
    std::lock_guard lock(m_lock);
    // The window belongs to the connecting thread, whose message loop then delivers the timer.
    m_window.Create(kWindowClass, 0, u"", 0, 0, 0, 0);
    // Under the same recursive lock, this stops any earlier timer and drops the old endpoint
    // volume before the new lookup.
    Disconnect();
    LONG lIndex = FindEndpoint(*pInfo);
    // With no path match, m_endpointId stays empty, so the record's index is kept but no endpoint
    // is opened.
    if (lIndex < 0) lIndex = pInfo->lWaveIndex;
    m_lWaveIndex = lIndex;
    if (!m_endpointId.empty() && m_pManager) {
        m_endpointVolume.Reset();
        // Capture lists are read anew just before the lookup that sets m_endpoint.
        m_pManager->RefreshEndpoints(1);
        if (m_pManager->FindEndpointById(TRUE, &m_endpoint, m_endpointId))
            m_pManager->GetEndpointFriendlyName(m_endpoint.Get(), &m_friendlyName);
    }
    if (m_endpoint &&
        FAILED(m_endpoint->Activate(IAudioEndpointVolume::kIID, CLSCTX_INPROC_SERVER, nullptr, m_endpointVolume.PutVoid())))
        m_endpointVolume.Reset();
    LONG lValue = 0;
    // Seeds the previous values the first poll reports; a failed read leaves them unchanged, with
    // volume at the 0 Disconnect set.
    if (SUCCEEDED(GetValue(AUDIO_CONTROL_VOLUME, &lValue))) m_lLastVolume = lValue;
    if (SUCCEEDED(GetValue(AUDIO_CONTROL_MUTE, &lValue))) m_lLastMute = lValue;
    // SetTimer returns 0 on failure, and HandleMessage ignores a zero m_uTimer, so polling then
    // stays off.
    if (m_window.GetHwnd() != nullptr) m_uTimer = SetTimer(m_window.GetHwnd(), kTimerId, kTimerPeriodMs, nullptr);
    // Always 0: a device without endpoint volume still connects, and its reads and writes return
    // kNoEndpointVolume.
    return 0;
}

LONG CVistaMicrophoneControl::Disconnect() {
    std::lock_guard lock(m_lock);
    if (m_uTimer != 0 && m_window.GetHwnd() != nullptr) KillTimer(m_window.GetHwnd(), m_uTimer);
    m_uTimer = 0;
    m_endpointVolume.Reset();
    m_lLastVolume = 0;
    return 0;
}

LONG CVistaMicrophoneControl::SetEventSink(IAudioMediaStreamEvent* pSink) {
    std::lock_guard lock(m_lock);
    m_pSink = pSink;
    return 0;
}

LONG CVistaMicrophoneControl::GetValue(LONG lType, LONG* plValue) {
    std::lock_guard lock(m_lock);
    if (!m_endpointVolume) return kNoEndpointVolume;
    if (plValue == nullptr) return E_POINTER;
    if (lType == AUDIO_CONTROL_VOLUME) {
        float fLevel = 0.0f;
        const HRESULT hr = m_endpointVolume->GetMasterVolumeLevelScalar(&fLevel);
        // The 0.0–1.0 scalar times 65536, truncated: 0.5 reads 32768 and 1.0 reads 65536.
        if (SUCCEEDED(hr)) *plValue = static_cast<LONG>(fLevel * 65536.0f);
        return hr;
    }
    if (lType == AUDIO_CONTROL_MUTE) {
        BOOL bMuted = FALSE;
        const HRESULT hr = m_endpointVolume->GetMute(&bMuted);
        if (SUCCEEDED(hr)) *plValue = bMuted ? 1 : 0;
        return hr;
    }
    return 87;
}

LONG CVistaMicrophoneControl::SetValue(LONG lType, LONG lValue) {
    std::lock_guard lock(m_lock);
    if (!m_endpointVolume) return kNoEndpointVolume;
    LONG lResult = 87;
    // The manager's GUID is passed as each write's event context; null without a manager.
    const GUID* pContext = m_pManager ? m_pManager->GetEventContext() : nullptr;
    if (lType == AUDIO_CONTROL_VOLUME) {
        // Clamped to 0..65536 and then scaled: 32768 sets 0.5, -5 sets 0.0, 70000 sets 1.0.
        const float fLevel = static_cast<float>(std::clamp<LONG>(lValue, 0, 65536)) / 65536.0f;
        lResult = m_endpointVolume->SetMasterVolumeLevelScalar(fLevel, pContext);
    } else if (lType == AUDIO_CONTROL_MUTE) {
        lResult = m_endpointVolume->SetMute(lValue != 0 ? TRUE : FALSE, pContext);
    }
    // Runs for any type, including one that matched neither branch.
    MarkWritten();
    return lResult;
}

LONG CVistaMicrophoneControl::GetRange(LONG, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) {
    FillVolumeRange(plDefault, plMinimum, plMaximum, plStep);
    return 0;
}

LONG CVistaMicrophoneControl::IsSupported(LONG lType, LONG* plSupported) {
    // Every path returns 0; support is reported only through *plSupported.
    if (plSupported == nullptr) return 0;
    *plSupported = 0;
    std::lock_guard lock(m_lock);
    DWORD dwMask = 0;
    // No endpoint volume, or a failed hardware query, reports unsupported.
    if (!m_endpointVolume || FAILED(m_endpointVolume->QueryHardwareSupport(&dwMask))) return 0;
    if (lType == AUDIO_CONTROL_VOLUME) *plSupported = (dwMask & ENDPOINT_HARDWARE_SUPPORT_VOLUME) ? 1 : 0;
    else if (lType == AUDIO_CONTROL_MUTE) *plSupported = (dwMask & ENDPOINT_HARDWARE_SUPPORT_MUTE) ? 1 : 0;
    return 0;
}

void CVistaMicrophoneControl::GetDeviceName(std::u16string* pName) {
    std::lock_guard lock(m_lock);
    if (pName != nullptr) *pName = m_friendlyName;
}

void CVistaMicrophoneControl::StartCapture() {
    std::lock_guard lock(m_lock);
    if (m_pManager) m_pManager->StartCapture(m_endpointId);
}

void CVistaMicrophoneControl::StopCapture() {
    std::lock_guard lock(m_lock);
    if (m_pManager) m_pManager->StopCapture(m_endpointId);
}

bool CVistaMicrophoneControl::ReadForPoll(LONG lType, LONG* plPrevious, LONG* plValue, IAudioMediaStreamEvent** ppSink) {
    std::lock_guard lock(m_lock);
    if (FAILED(GetValue(lType, plValue))) return false;
    // Reading the value and swapping the stored last value happen under one lock, so each reported
    // pair is consistent.
    LONG& lLast = lType == AUDIO_CONTROL_VOLUME ? m_lLastVolume : m_lLastMute;
    *plPrevious = lLast;
    lLast = *plValue;
    *ppSink = m_pSink;
    return true;
}

// The sink is called without the lock. A poll that a disconnection overtook
// reports nothing more.
void CVistaMicrophoneControl::Poll() {
    // Volume first, then mute; each pair maps a control type to the event code sent for it.
    static constexpr std::pair<LONG, LONG> kReports[] = {{AUDIO_CONTROL_VOLUME, AUDIO_EVENT_MICROPHONE_VOLUME},
                                                          {AUDIO_CONTROL_MUTE, AUDIO_EVENT_MICROPHONE_MUTE}};
    for (const auto& [lType, lCode] : kReports) {
        LONG lPrevious = 0;
        LONG lValue = 0;
        IAudioMediaStreamEvent* pSink = nullptr;
        if (ReadForPoll(lType, &lPrevious, &lValue, &pSink) && pSink != nullptr)
            pSink->OnMediaStreamEvent(lCode, nullptr, lPrevious, lValue, m_lEventContext);
    }
}
