// The mixer steps every mixer-based control of the library takes (the
// microphone and speaker controls, the recorder, the player): finding a line
// and its controls, reading and writing one control's value, and the
// scaling between a control's raw range and the library's 0 to 65535.
#pragma once

#include "platform/wave/mixer.h"

// One control found on a line: its ID and raw range as the mixer reports them.
struct MixerControlInfo {
    DWORD dwControlId = 0;
    DWORD dwMinimum = 0;
    DWORD dwMaximum = 0;
};

// The first line of a component type on an open mixer.
bool FindMixerLine(HMIXER hMixer, DWORD dwComponentType, MIXERLINEW* pLine);
// Source line dwSource of a destination.
bool GetMixerSourceLine(HMIXER hMixer, DWORD dwDestination, DWORD dwSource, MIXERLINEW* pLine);
// The line's control of a type (MIXERCONTROL_CONTROLTYPE_VOLUME or _MUTE).
bool FindMixerControl(HMIXER hMixer, DWORD dwLineId, DWORD dwControlType, MixerControlInfo* pControl);

// One channel, one 32-bit value. False when the mixer refuses.
bool ReadMixerValue(HMIXER hMixer, DWORD dwControlId, DWORD* pdwRaw);
bool WriteMixerValue(HMIXER hMixer, DWORD dwControlId, DWORD dwRaw);

// A raw volume on the library's scale: its place between the control's
// minimum and maximum as 0 to 65535, rounded to nearest; values outside the
// range count as its ends, and a range without width reads as 0.
LONG MixerToVolume(DWORD dwRaw, DWORD dwMinimum, DWORD dwMaximum);
// A volume of the library's scale as a raw value: the control's nearest step,
// minimum + v x (maximum - minimum) / 65535 rounded to nearest. v is taken as
// 0 to 65535; a maximum below the minimum writes the minimum.
DWORD VolumeToMixer(LONG lVolume, DWORD dwMinimum, DWORD dwMaximum);

// Opens the mixer of a wave device or handle (MIXER_OBJECTF_*, the object
// carried at pointer size) with the window as its callback, if any.
// No mixer in the system counts as success with no handle.
bool OpenMixerFor(UINT_PTR uObject, DWORD dwObjectType, HWND hCallbackWindow, HMIXER* phMixer);
