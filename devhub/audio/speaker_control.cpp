/*
 * Binds one wave output device to its mixer and exposes the master volume, wave volume and mute as
 * numbered values. Connect creates a hidden window, resolves the wave index, opens the mixer with
 * that window as its notification target, looks up the three controls and records their current
 * values. The window's handler turns each mixer control-change message into OnControlChange, which
 * compares fresh readings with the recorded ones and reports any difference to the event sink. A
 * control id of -1 marks a control that was not found, and every read or write checks it first.
 */
#include "devhub/audio/speaker_control.h"

#include "devhub/audio/microphone_control.h"
#include "devhub/audio/wave_device_enumeration.h"
#include "platform/windows/winuser.h"

namespace {

constexpr HiddenWindowClass kWindowClass{u"audio_player_wnd_proc2", 0x0003, 15};

}  // namespace

CSpeakerControl::CSpeakerControl() = default;

// The mixer is closed before the window that receives its notifications is destroyed.
CSpeakerControl::~CSpeakerControl() {
    Disconnect();
    m_window.Destroy();
}

// Mixer change messages are acted on and still passed on to the default procedure.
LRESULT CSpeakerControl::ControlWindow::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == MM_MIXM_CONTROL_CHANGE) m_control.OnControlChange();
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

LONG CSpeakerControl::Connect(const AudioDeviceInfo* pInfo) {
    if (pInfo == nullptr) return E_FAIL;
    m_deviceName = pInfo->szName;
    // The window must exist before the mixer is opened, because its handle is the mixer's
    // notification target.
    m_window.Create(kWindowClass, 0, u"", 0, 0, 0, 0);
    // Closes any earlier mixer and resets the ids, recorded volumes and event context.
    Disconnect();
    m_deviceName = pInfo->szName;
    // The lookup by device path wins; the record's own wave index is used only when the path is
    // not found. For example, a lookup of -1 with lWaveIndex 2 gives index 2.
    LONG lIndex = FindWaveIndexByPath(WaveFlow::kOutput, pInfo->szDevicePath);
    if (lIndex < 0) lIndex = pInfo->lWaveIndex;
    m_lWaveIndex = lIndex;
    // Never a "not found" index: it would open the default device's mixer.
    if (lIndex >= 0 && OpenMixerFor(static_cast<UINT_PTR>(lIndex), MIXER_OBJECTF_WAVEOUT, m_window.GetHwnd(), &m_hMixer))
        FindControls();
    // The values are recorded here so the first notification reports only real changes. A volume
    // that cannot be read keeps the 0 set by Disconnect, and the mute keeps its earlier value.
    GetValue(SPEAKER_CONTROL_WAVE_VOLUME, &m_lLastWaveVolume);
    GetValue(SPEAKER_CONTROL_MASTER_VOLUME, &m_lLastMasterVolume);
    GetValue(SPEAKER_CONTROL_MUTE, &m_lLastMute);
    return 0;
}

void CSpeakerControl::FindControls() {
    // All three ids are reset so a control missing from this mixer never keeps the id from an
    // earlier lookup.
    m_lMasterId = m_lWaveId = m_lMuteId = -1;
    if (m_hMixer == nullptr) return;
    MIXERLINEW line{};
    if (FindMixerLine(m_hMixer, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, &line) &&
        FindMixerControl(m_hMixer, line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &m_master))
        m_lMasterId = static_cast<LONG>(m_master.dwControlId);
    // Without the wave-output source line, neither the wave volume nor the mute is looked up, but
    // the master found above is kept.
    if (!FindMixerLine(m_hMixer, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, &line)) return;
    if (FindMixerControl(m_hMixer, line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &m_wave))
        m_lWaveId = static_cast<LONG>(m_wave.dwControlId);
    if (FindMixerControl(m_hMixer, line.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE, &m_mute))
        m_lMuteId = static_cast<LONG>(m_mute.dwControlId);
}

LONG CSpeakerControl::Disconnect() {
    if (m_hMixer != nullptr) mixerClose(m_hMixer);
    m_hMixer = nullptr;
    m_lWaveIndex = -1;
    m_master = m_wave = m_mute = MixerControlInfo{};
    m_lMasterId = m_lWaveId = m_lMuteId = -1;
    m_lLastWaveVolume = m_lLastMasterVolume = 0;
    m_lEventContext = 0;
    return 0;
}

LONG CSpeakerControl::SetEventSink(IAudioMediaStreamEvent* pSink) {
    m_pSink = pSink;
    return 0;
}

// Reads the raw value and scales it from the control's own range with MixerToVolume. A false
// return leaves *plValue unchanged.
bool CSpeakerControl::ReadVolume(const MixerControlInfo& control, LONG lId, LONG* plValue) {
    DWORD dwRaw = 0;
    if (lId == -1 || !ReadMixerValue(m_hMixer, control.dwControlId, &dwRaw)) return false;
    *plValue = MixerToVolume(dwRaw, control.dwMinimum, control.dwMaximum);
    return true;
}

LONG CSpeakerControl::GetValue(LONG lType, LONG* plValue) {
    if (plValue == nullptr) return E_FAIL;
    switch (lType) {
        case SPEAKER_CONTROL_MASTER_VOLUME: return ReadVolume(m_master, m_lMasterId, plValue) ? 0 : E_FAIL;
        case SPEAKER_CONTROL_WAVE_VOLUME: return ReadVolume(m_wave, m_lWaveId, plValue) ? 0 : E_FAIL;
        case SPEAKER_CONTROL_MUTE: {
            DWORD dwRaw = 0;
            if (m_lMuteId == -1 || !ReadMixerValue(m_hMixer, m_mute.dwControlId, &dwRaw)) return E_FAIL;
            *plValue = dwRaw != 0 ? 1 : 0;
            return 0;
        }
        // Unknown types return 0 without touching *plValue.
        default: return 0;
    }
}

LONG CSpeakerControl::SetValue(LONG lType, LONG lValue) {
    switch (lType) {
        case SPEAKER_CONTROL_MASTER_VOLUME:
        case SPEAKER_CONTROL_WAVE_VOLUME:
            // Both volume types write the master volume when it exists. Only the wave type also
            // writes the wave control, with the same value scaled to that control's range.
            if (m_lMasterId != -1)
                WriteMixerValue(m_hMixer, m_master.dwControlId, VolumeToMixer(lValue, m_master.dwMinimum, m_master.dwMaximum));
            if (lType == SPEAKER_CONTROL_WAVE_VOLUME && m_lWaveId != -1)
                WriteMixerValue(m_hMixer, m_wave.dwControlId, VolumeToMixer(lValue, m_wave.dwMinimum, m_wave.dwMaximum));
            return 0;
        case SPEAKER_CONTROL_MUTE:
            // Any nonzero value mutes.
            if (m_hMixer != nullptr && m_lMuteId != -1) WriteMixerValue(m_hMixer, m_mute.dwControlId, lValue != 0 ? 1 : 0);
            return 0;
        default: return 0;
    }
}

// Every type gets the same range, which FillVolumeRange supplies.
LONG CSpeakerControl::GetRange(LONG, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) {
    FillVolumeRange(plDefault, plMinimum, plMaximum, plStep);
    return 0;
}

void CSpeakerControl::GetDeviceName(std::u16string* pName) {
    if (pName != nullptr) *pName = m_deviceName;
}

void CSpeakerControl::IsSupported(LONG lType, LONG* plSupported) const {
    if (plSupported == nullptr) return;
    if (lType == SPEAKER_CONTROL_MUTE) *plSupported = m_lMuteId != -1 ? 1 : 0;
    else if (lType == SPEAKER_CONTROL_MASTER_VOLUME) *plSupported = m_lMasterId != -1 ? 1 : 0;
}

// Only the wave output volume and mute are reported; the master volume is
// kept up to date silently.
void CSpeakerControl::OnControlChange() {
    LONG lValue = 0;
    // Only a successful read that differs from the recorded value is reported, with the old and
    // new values. For example, a recorded 40 and a reading of 55 report previous 40 and new 55,
    // and 55 is recorded.
    if (GetValue(SPEAKER_CONTROL_WAVE_VOLUME, &lValue) == 0 && lValue != m_lLastWaveVolume) {
        const LONG lPrevious = m_lLastWaveVolume;
        m_lLastWaveVolume = lValue;
        if (m_pSink != nullptr)
            m_pSink->OnMediaStreamEvent(AUDIO_EVENT_SPEAKER_VOLUME, nullptr, lPrevious, lValue, m_lEventContext);
    }
    // The master reading is recorded but never reported.
    if (GetValue(SPEAKER_CONTROL_MASTER_VOLUME, &lValue) == 0) m_lLastMasterVolume = lValue;
    if (GetValue(SPEAKER_CONTROL_MUTE, &lValue) == 0 && lValue != m_lLastMute) {
        const LONG lPrevious = m_lLastMute;
        m_lLastMute = lValue;
        if (m_pSink != nullptr)
            m_pSink->OnMediaStreamEvent(AUDIO_EVENT_SPEAKER_MUTE, nullptr, lPrevious, lValue, m_lEventContext);
    }
}
