/*
 * Drives a microphone's volume and mute through the mixer of its wave input device and reports
 * changes to a sink. Connect resolves the wave index, opens the mixer with the control's window as
 * callback, picks the controls in FindControls, records their values as a baseline and starts a
 * one-second timer; Disconnect undoes each step. The window's messages feed CheckForChanges, which
 * uses Changed under the recursive lock to compare fresh reads with the baseline and calls the
 * sink outside the lock. A control ID of -1 and m_bHasVolume false mark controls the device lacks.
 */
#include "devhub/audio/mixer_microphone_control.h"

#include "devhub/audio/wave_device_enumeration.h"
#include "platform/windows/winuser.h"

namespace {

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr int COLOR_BTNFACE = 15;
constexpr HiddenWindowClass kWindowClass{u"audio_control_wnd_proc2", CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE};

}  // namespace

CMicrophoneControl::CMicrophoneControl() = default;

// Disconnect stops the timer and closes the mixer before the window that receives their messages
// is destroyed.
CMicrophoneControl::~CMicrophoneControl() {
    Disconnect();
    m_window.Destroy();
}

// Timer ticks check only mute, while mixer notifications check volume and mute. The timer ID is
// compared under the lock, but CheckForChanges runs outside it, so a sink it calls can reenter the
// control. Every message still goes on to DefWindowProcW.
LRESULT CMicrophoneControl::ControlWindow::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    bool bTimer = false;
    if (uMsg == WM_TIMER) {
        std::lock_guard lock(m_control.m_lock);
        // A tick that arrives after Disconnect has set m_uTimer to 0 is ignored.
        bTimer = wParam == m_control.m_uTimer && m_control.m_uTimer != 0;
    }
    if (bTimer) m_control.CheckForChanges(false);
    else if (uMsg == MM_MIXM_LINE_CHANGE || uMsg == MM_MIXM_CONTROL_CHANGE) m_control.CheckForChanges(true);
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LONG CMicrophoneControl::Connect(const AudioDeviceInfo* pInfo) {
    if (pInfo == nullptr) return E_FAIL;
    std::lock_guard lock(m_lock);
    // Connecting again to the device already connected, compared by name, does nothing.
    if (!m_deviceName.empty() && m_deviceName == pInfo->szName) return 0;
    // The window is created before the mixer is opened, because its handle becomes the mixer's
    // callback target and the owner of the timer.
    m_window.Create(kWindowClass, 0, u"", 0, 0, 0, 0);
    Disconnect();
    // The wave index found by device path wins; the index in pInfo is used only when the path
    // matches no wave input.
    LONG lIndex = FindWaveIndexByPath(WaveFlow::kInput, pInfo->szDevicePath);
    if (lIndex < 0) lIndex = pInfo->lWaveIndex;
    m_lWaveIndex = lIndex;
    OpenMixer();
    FindControls();
    LONG lValue = 0;
    // The current values become the baseline, so the first check reports only later changes.
    if (ReadVolume(&lValue)) m_lLastVolume = lValue;
    if (m_lMuteControlId != -1 && ReadMute(&lValue)) m_lLastMute = lValue;
    m_deviceName = pInfo->szName;
    if (m_window.GetHwnd() != nullptr) m_uTimer = SetTimer(m_window.GetHwnd(), kTimerId, kTimerPeriodMs, nullptr);
    return 0;
}

// Returns every field to its unconnected state, with -1 for the wave index and the mute control,
// no volume controls and an empty name, so the next Connect starts over.
LONG CMicrophoneControl::Disconnect() {
    std::lock_guard lock(m_lock);
    if (m_uTimer != 0 && m_window.GetHwnd() != nullptr) KillTimer(m_window.GetHwnd(), m_uTimer);
    m_uTimer = 0;
    if (m_hMixer != nullptr) mixerClose(m_hMixer);
    m_hMixer = nullptr;
    m_lLastVolume = 0;
    m_lLastMute = 0;
    m_lWaveIndex = -1;
    m_volume = MixerControlInfo{};
    m_bHasVolume = false;
    m_lMuteControlId = -1;
    m_lLastMuteWritten = 0;
    m_volumeControlIds.clear();
    m_deviceName.clear();
    return 0;
}

// The mixer of the wave input device; none (and no controls) for a device
// that has none, and never for a "not found" index, which would name the
// default device instead.
void CMicrophoneControl::OpenMixer() {
    // The range is cleared first so that a failed open leaves no stale bounds.
    m_volume = MixerControlInfo{};
    if (m_lWaveIndex < 0) return;
    if (!OpenMixerFor(static_cast<UINT_PTR>(m_lWaveIndex), MIXER_OBJECTF_WAVEIN, m_window.GetHwnd(), &m_hMixer)) {
        m_hMixer = nullptr;
        return;
    }
    if (m_hMixer != nullptr) {
        MIXERCAPSW caps{};
        mixerGetDevCapsW(reinterpret_cast<UINT_PTR>(m_hMixer), &caps, sizeof caps);
    }
}

// Walks the recording destination's sources, collecting each source's volume control into
// m_volumeControlIds and taking a microphone source's volume as m_volume; the walk stops at the
// first microphone source that also has a mute. If none does, the destination's own volume and
// mute are used, replacing a microphone volume found earlier.
void CMicrophoneControl::FindControls() {
    MIXERLINEW destination{};
    // A mixer without a recording destination leaves the controls as Disconnect set them.
    if (!FindMixerLine(m_hMixer, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, &destination)) return;
    m_volumeControlIds.clear();
    bool bFound = false;
    for (DWORD dwSource = 0; dwSource < destination.cConnections && !bFound; ++dwSource) {
        MIXERLINEW source{};
        if (!GetMixerSourceLine(m_hMixer, destination.dwDestination, dwSource, &source) || source.cControls == 0) continue;
        MixerControlInfo volume;
        if (!FindMixerControl(m_hMixer, source.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &volume)) continue;
        m_volumeControlIds.push_back(volume.dwControlId);
        if (source.dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE) continue;
        m_volume = volume;
        m_bHasVolume = true;
        MixerControlInfo mute;
        if (FindMixerControl(m_hMixer, source.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE, &mute)) {
            m_lMuteControlId = static_cast<LONG>(mute.dwControlId);
            bFound = true;
        }
    }
    if (bFound) return;
    // No microphone line with both controls: the destination's own.
    MixerControlInfo volume;
    if (!FindMixerControl(m_hMixer, destination.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &volume)) return;
    m_volume = volume;
    m_bHasVolume = true;
    m_volumeControlIds.push_back(volume.dwControlId);
    MixerControlInfo mute;
    if (FindMixerControl(m_hMixer, destination.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE, &mute))
        m_lMuteControlId = static_cast<LONG>(mute.dwControlId);
}

bool CMicrophoneControl::ReadVolume(LONG* plVolume) {
    DWORD dwRaw = 0;
    // Returns false when no volume control was chosen or the read fails, leaving *plVolume
    // unchanged.
    if (!m_bHasVolume || !ReadMixerValue(m_hMixer, m_volume.dwControlId, &dwRaw)) return false;
    *plVolume = MixerToVolume(dwRaw, m_volume.dwMinimum, m_volume.dwMaximum);
    return true;
}

bool CMicrophoneControl::ReadMute(LONG* plMute) {
    DWORD dwRaw = 0;
    if (m_lMuteControlId == -1 || !ReadMixerValue(m_hMixer, static_cast<DWORD>(m_lMuteControlId), &dwRaw)) return false;
    *plMute = dwRaw != 0 ? 1 : 0;
    return true;
}

LONG CMicrophoneControl::SetEventSink(IAudioMediaStreamEvent* pSink) {
    std::lock_guard lock(m_lock);
    m_pSink = pSink;
    return 0;
}

LONG CMicrophoneControl::GetValue(LONG lType, LONG* plValue) {
    std::lock_guard lock(m_lock);
    if (plValue == nullptr) return E_FAIL;
    if (lType == AUDIO_CONTROL_VOLUME) return ReadVolume(plValue) ? 0 : E_FAIL;
    if (lType == AUDIO_CONTROL_MUTE) {
        if (m_lMuteControlId == -1) return E_FAIL;
        return ReadMute(plValue) ? 0 : E_FAIL;
    }
    // Unknown types succeed without writing *plValue.
    return 0;
}

LONG CMicrophoneControl::SetValue(LONG lType, LONG lValue) {
    std::lock_guard lock(m_lock);
    if (lType == AUDIO_CONTROL_VOLUME) {
        // One raw value, scaled by m_volume's bounds, is written to every collected volume
        // control; the results are not checked.
        const DWORD dwRaw = VolumeToMixer(lValue, m_volume.dwMinimum, m_volume.dwMaximum);
        for (DWORD dwControlId : m_volumeControlIds) WriteMixerValue(m_hMixer, dwControlId, dwRaw);
        return 0;
    }
    if (lType == AUDIO_CONTROL_MUTE) {
        if (m_lMuteControlId == -1) return E_FAIL;
        m_lLastMuteWritten = lValue;
        // The mixer receives 0 or 1 for any value; for example, 7 writes 1.
        WriteMixerValue(m_hMixer, static_cast<DWORD>(m_lMuteControlId), lValue != 0 ? 1 : 0);
    }
    return 0;
}

LONG CMicrophoneControl::GetRange(LONG, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) {
    FillVolumeRange(plDefault, plMinimum, plMaximum, plStep);
    return 0;
}

LONG CMicrophoneControl::IsSupported(LONG lType, LONG* plSupported) {
    std::lock_guard lock(m_lock);
    if (plSupported == nullptr) return 0;
    // Volume counts as supported when any volume control was collected; unknown types leave
    // *plSupported as it is.
    if (lType == AUDIO_CONTROL_MUTE) *plSupported = m_lMuteControlId != -1 ? 1 : 0;
    else if (lType == AUDIO_CONTROL_VOLUME) *plSupported = m_volumeControlIds.empty() ? 0 : 1;
    return 0;
}

void CMicrophoneControl::GetDeviceName(std::u16string* pName) {
    std::lock_guard lock(m_lock);
    if (pName != nullptr) *pName = m_deviceName;
}

// Reads the current value and compares it with the last one recorded. Example: with the last
// volume at 32768, a read of 40000 returns previous 32768, stores 40000 and returns true, and a
// second call that reads 40000 returns false. The sink is copied under the lock so the caller can
// use it afterwards.
bool CMicrophoneControl::Changed(LONG lType, LONG* plPrevious, LONG* plValue, IAudioMediaStreamEvent** ppSink) {
    std::lock_guard lock(m_lock);
    const bool bVolume = lType == AUDIO_CONTROL_VOLUME;
    if (bVolume ? !ReadVolume(plValue) : (m_lMuteControlId == -1 || !ReadMute(plValue))) return false;
    LONG& lLast = bVolume ? m_lLastVolume : m_lLastMute;
    if (*plValue == lLast) return false;
    *plPrevious = lLast;
    lLast = *plValue;
    *ppSink = m_pSink;
    return true;
}

// The sink is called without the lock. A check that a disconnection
// overtook finds nothing more to read.
void CMicrophoneControl::CheckForChanges(bool bVolumeToo) {
    struct Report {
        LONG lType;
        LONG lCode;
    };
    // Volume is checked before mute.
    static constexpr Report kReports[] = {{AUDIO_CONTROL_VOLUME, AUDIO_EVENT_MICROPHONE_VOLUME},
                                          {AUDIO_CONTROL_MUTE, AUDIO_EVENT_MICROPHONE_MUTE}};
    for (const Report& report : kReports) {
        if (report.lType == AUDIO_CONTROL_VOLUME && !bVolumeToo) continue;
        LONG lPrevious = 0;
        LONG lValue = 0;
        IAudioMediaStreamEvent* pSink = nullptr;
        // The sink copied by Changed is called after the lock is released, with m_lEventContext as
        // the event's context value.
        if (Changed(report.lType, &lPrevious, &lValue, &pSink) && pSink != nullptr)
            pSink->OnMediaStreamEvent(report.lCode, nullptr, lPrevious, lValue, m_lEventContext);
    }
}
