/*
 * Wraps the winmm mixer queries that the library's controls share: finding a line by component
 * type or by destination and source number, finding the first control of a type on a line, reading
 * and writing one unsigned control value, and opening the mixer of a wave object. Each query first
 * rejects a null HMIXER and succeeds only on MMSYSERR_NOERROR. Callers convert values with
 * MixerToVolume on read and VolumeToMixer on write, passing both the bounds of the same
 * MixerControlInfo so that a value survives the round trip.
 */
#include "devhub/audio/mixer_access.h"

#include <algorithm>
#include <cstdint>

// Only cbStruct and the component type are filled before the query; the mixer writes the first
// line of that type into pLine, which stays zeroed if the query fails.
bool FindMixerLine(HMIXER hMixer, DWORD dwComponentType, MIXERLINEW* pLine) {
    if (hMixer == nullptr) return false;
    *pLine = MIXERLINEW{};
    pLine->cbStruct = sizeof(MIXERLINEW);
    pLine->dwComponentType = dwComponentType;
    return mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(hMixer), pLine,
                             MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) == MMSYSERR_NOERROR;
}

// Sources are numbered from 0 to the destination's cConnections minus 1; the query addresses one
// source by the destination index and that number.
bool GetMixerSourceLine(HMIXER hMixer, DWORD dwDestination, DWORD dwSource, MIXERLINEW* pLine) {
    if (hMixer == nullptr) return false;
    *pLine = MIXERLINEW{};
    pLine->cbStruct = sizeof(MIXERLINEW);
    pLine->dwDestination = dwDestination;
    pLine->dwSource = dwSource;
    return mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(hMixer), pLine,
                             MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE) == MMSYSERR_NOERROR;
}

// ONEBYTYPE with a one-element buffer returns the first control of the type on the line; pControl
// is written only on success.
bool FindMixerControl(HMIXER hMixer, DWORD dwLineId, DWORD dwControlType, MixerControlInfo* pControl) {
    if (hMixer == nullptr) return false;
    MIXERCONTROLW control{};
    control.cbStruct = sizeof control;
    MIXERLINECONTROLSW controls{};
    controls.cbStruct = sizeof controls;
    controls.dwLineID = dwLineId;
    controls.dwControlType = dwControlType;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof control;
    controls.pamxctrl = &control;
    if (mixerGetLineControlsW(reinterpret_cast<HMIXEROBJ>(hMixer), &controls,
                              MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR)
        return false;
    pControl->dwControlId = control.dwControlID;
    pControl->dwMinimum = control.Bounds.dwMinimum;
    pControl->dwMaximum = control.Bounds.dwMaximum;
    return true;
}

// With cChannels set to 1, the control is read as a single value; *pdwRaw is written only on
// success.
bool ReadMixerValue(HMIXER hMixer, DWORD dwControlId, DWORD* pdwRaw) {
    if (hMixer == nullptr) return false;
    MIXERCONTROLDETAILS_UNSIGNED value{};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = dwControlId;
    details.cChannels = 1;
    details.cbDetails = sizeof value;
    details.paDetails = &value;
    if (mixerGetControlDetailsW(reinterpret_cast<HMIXEROBJ>(hMixer), &details,
                                MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
        return false;
    *pdwRaw = value.dwValue;
    return true;
}

bool WriteMixerValue(HMIXER hMixer, DWORD dwControlId, DWORD dwRaw) {
    if (hMixer == nullptr) return false;
    MIXERCONTROLDETAILS_UNSIGNED value{dwRaw};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = dwControlId;
    details.cChannels = 1;
    details.cbDetails = sizeof value;
    details.paDetails = &value;
    return mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(hMixer), &details,
                                  MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE) == MMSYSERR_NOERROR;
}

// Both directions scale exactly in 64-bit integers and round to nearest, so
// a volume written and read back lands on the control's nearest step
// whatever its range.
LONG MixerToVolume(DWORD dwRaw, DWORD dwMinimum, DWORD dwMaximum) {
    // A range with zero width, or an inverted range, has no position, so it reads as 0.
    if (dwMaximum <= dwMinimum) return 0;
    const uint64_t range = dwMaximum - dwMinimum;
    // Example: with bounds 0..100 and raw 50, the offset is 50 and (50 x 65535 + 50) / 100 gives
    // 32768.
    const uint64_t offset = std::clamp(dwRaw, dwMinimum, dwMaximum) - dwMinimum;
    // The products stay below 2^48, so uint64_t can't overflow.
    return static_cast<LONG>((offset * 65535u + range / 2) / range);
}

DWORD VolumeToMixer(LONG lVolume, DWORD dwMinimum, DWORD dwMaximum) {
    // When the maximum equals the minimum, the range is 0 and the formula below also yields the
    // minimum.
    if (dwMaximum < dwMinimum) return dwMinimum;
    const uint64_t volume = static_cast<uint64_t>(std::clamp<LONG>(lVolume, 0, 65535));
    const uint64_t range = dwMaximum - dwMinimum;
    // Example: 32768 on 0..100 gives (32768 x 100 + 32767) / 65535 = 50, which MixerToVolume maps
    // back to 32768.
    return dwMinimum + static_cast<DWORD>((volume * range + 65535u / 2) / 65535u);
}

bool OpenMixerFor(UINT_PTR uObject, DWORD dwObjectType, HWND hCallbackWindow, HMIXER* phMixer) {
    *phMixer = nullptr;
    // Having no mixer device in the system counts as success with *phMixer left null; every helper
    // above then returns false for that null handle.
    if (mixerGetNumDevs() == 0) return true;
    // When a window is given, the mixer posts its line and control change messages to it.
    const DWORD dwCallback = hCallbackWindow != nullptr ? CALLBACK_WINDOW : CALLBACK_NULL;
    return mixerOpen(phMixer, uObject, reinterpret_cast<DWORD_PTR>(hCallbackWindow), 0, dwObjectType | dwCallback) ==
           MMSYSERR_NOERROR;
}
