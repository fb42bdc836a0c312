// The capture filter of a camera, for controls the platform's media
// framework offers on it: image controls (IAMVideoProcAmp), lens controls
// (IAMCameraControl) and the filter's property pages. Each operation finds
// the filter afresh and releases what it obtained before returning; E_FAIL
// when no filter is found or it lacks the interface. The calling thread
// must be in an apartment of the component runtime.
#pragma once

#include "include/devhub.h"
#include "platform/com/unknwn.h"

// The camera's filter: the video input whose "DevicePath" names the same
// interface as the camera's path, so that two cameras with one friendly name
// are told apart; by friendly name (ignoring case) only when the camera's
// path cannot be read. S_OK with one reference in *ppFilter.
HRESULT FindCaptureFilterByName(IOrvVideoDevice* pDevice, LONG lDeviceId, IUnknown** ppFilter);

// Range of an image control; a failed range is the answer (no zeroes
// reported as a range), else the result of reading the control.
HRESULT GetVideoProcAmpRange(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG* plMin, LONG* plMax,
                             LONG* plStep, LONG* plDefault);
HRESULT GetVideoProcAmpValue(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG* plValue);
// *plIsAuto = 1 when the control runs automatically, else 0.
HRESULT GetVideoProcAmpAuto(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG* plIsAuto);
// Writes the value with the control's current flags; nothing is written
// when those cannot be read.
HRESULT SetVideoProcAmpValue(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG lValue);
// Writes the current value back, automatic when lAuto is 1, else manual;
// nothing is written when the value cannot be read.
HRESULT SetVideoProcAmpAuto(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG lAuto);
HRESULT GetFilterCameraControlRange(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG* plMin,
                                    LONG* plMax, LONG* plStep, LONG* plDefault);
HRESULT GetFilterCameraControl(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG* plValue);
// Manual.
HRESULT SetFilterCameraControl(IOrvVideoDevice* pDevice, LONG lDeviceId, LONG lControl, LONG lValue);

// Shows the filter's own property pages in the platform's modal frame,
// owned by the desktop at (30, 30); S_OK also when it has none.
HRESULT ShowFilterPropertyFrame(IUnknown* pFilter);
