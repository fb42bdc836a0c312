// The legacy wave audio interface: wave input and output devices numbered
// from 0 in each direction, one per active audio endpoint in the endpoint
// services' order, and the driver queries that tie each to its endpoint
// (its function instance ID is the endpoint's ID) and to its device (the
// device's audio interface path).
#pragma once

#include "platform/types/wintypes.h"

using MMRESULT = UINT;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

struct HWAVEIN__;
using HWAVEIN = HWAVEIN__*;
struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;

// Driver queries of waveInMessage and waveOutMessage. The handle argument
// may be a device number cast to the handle type. The size queries write
// the size in bytes, terminator included, into the ULONG that dw1 points
// at; the string queries write the string into the buffer dw1 points at,
// whose size in bytes dw2 gives (MMSYSERR_INVALPARAM, nothing written, when
// it is too small).
constexpr UINT DRV_QUERYDEVICEINTERFACE = 0x080C;
constexpr UINT DRV_QUERYDEVICEINTERFACESIZE = 0x080D;
constexpr UINT DRV_QUERYFUNCTIONINSTANCEID = 0x0811;
constexpr UINT DRV_QUERYFUNCTIONINSTANCEIDSIZE = 0x0812;

UINT waveInGetNumDevs();
UINT waveOutGetNumDevs();
// MMSYSERR_BADDEVICEID for a number without device, MMSYSERR_NOTSUPPORTED
// for a message the stand-in's drivers do not answer.
MMRESULT waveInMessage(HWAVEIN hwi, UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2);
MMRESULT waveOutMessage(HWAVEOUT hwo, UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2);
