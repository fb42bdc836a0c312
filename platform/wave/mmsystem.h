// The legacy wave audio interface: wave input and output devices numbered
// from 0 in each direction, one per active audio endpoint in the endpoint
// services' order; the driver queries that tie each to its endpoint (its
// function instance ID is the endpoint's ID) and to its device (the device's
// audio interface path); recording and playing buffers of PCM samples at the
// device's pace. The devices' mixers are in platform/wave/mixer.h.
#pragma once

#include "platform/audio/wave_format.h"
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

// ---- Capabilities, formats and buffers ----------------------------------


constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;  // "whichever device": the default one

constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr DWORD WAVE_FORMAT_1M16 = 0x00000004;   // 11.025 kHz mono 16-bit, and so on: the
constexpr DWORD WAVE_FORMAT_4M16 = 0x00000400;   // rates this stand-in converts to
constexpr DWORD WAVE_FORMAT_48M16 = 0x00004000;
constexpr DWORD WAVE_FORMAT_48S16 = 0x00008000;

constexpr DWORD WAVECAPS_VOLUME = 0x0004;
constexpr DWORD WAVECAPS_LRVOLUME = 0x0008;

// The capabilities of a device: szPname is its product name, at most 31
// characters (the endpoint's friendly name cut short).
struct WAVEINCAPSW {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    WCHAR szPname[32];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
};
struct WAVEOUTCAPSW {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    WCHAR szPname[32];
    DWORD dwFormats;
    WORD wChannels;
    WORD wReserved1;
    DWORD dwSupport;
};

// One buffer of samples the application lends the device. dwUser is the
// application's own, at pointer size; the device writes only dwFlags and
// dwBytesRecorded while the buffer is queued.
struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR*;

constexpr DWORD WHDR_DONE = 0x00000001;      // the device has finished with it
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_BEGINLOOP = 0x00000004;
constexpr DWORD WHDR_ENDLOOP = 0x00000008;
constexpr DWORD WHDR_INQUEUE = 0x00000010;   // queued to the device

// How a device tells its application of open, close and finished buffers
// (the flags of waveInOpen and waveOutOpen, and of mixerOpen):
// CALLBACK_WINDOW posts MM_WIM_* / MM_WOM_* to the window dwCallback names
// (wParam the device handle, lParam the buffer header for data/done);
// CALLBACK_THREAD posts them to the thread whose ID dwCallback holds;
// CALLBACK_EVENT signals the event handle dwCallback holds; CALLBACK_FUNCTION
// calls dwCallback, a WAVECALLBACK, with WIM_* / WOM_*, the instance value and
// the header as dwParam1. A function is called on the machine's audio
// thread (or the caller's, for open and close) and must not call wave
// functions other than the time and position ones, nor wait.
constexpr DWORD CALLBACK_TYPEMASK = 0x00070000;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_WINDOW = 0x00010000;
constexpr DWORD CALLBACK_TASK = 0x00020000;
constexpr DWORD CALLBACK_THREAD = CALLBACK_TASK;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;
constexpr DWORD CALLBACK_EVENT = 0x00050000;
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;

constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD;
constexpr UINT MM_WIM_OPEN = 0x3BE;
constexpr UINT MM_WIM_CLOSE = 0x3BF;
constexpr UINT MM_WIM_DATA = 0x3C0;
constexpr UINT WOM_OPEN = MM_WOM_OPEN;
constexpr UINT WOM_CLOSE = MM_WOM_CLOSE;
constexpr UINT WOM_DONE = MM_WOM_DONE;
constexpr UINT WIM_OPEN = MM_WIM_OPEN;
constexpr UINT WIM_CLOSE = MM_WIM_CLOSE;
constexpr UINT WIM_DATA = MM_WIM_DATA;

using WAVECALLBACK = void (*)(HANDLE hdrvr, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);

// Device IDs: 0 to the count - 1, or WAVE_MAPPER for the default device (the
// first of the direction). A device ID may also be an open handle of that
// direction. MMSYSERR_BADDEVICEID for anything else.
MMRESULT waveInGetDevCapsW(UINT_PTR uDeviceID, WAVEINCAPSW* pwic, UINT cbwic);
MMRESULT waveOutGetDevCapsW(UINT_PTR uDeviceID, WAVEOUTCAPSW* pwoc, UINT cbwoc);

// Opens a device for PCM of 8 or 16 bits, 1 or 2 channels, at 8000, 16000,
// 24000 or 48000 samples a second (WAVERR_BADFORMAT otherwise; the device
// converts to and from its own format). With WAVE_FORMAT_QUERY nothing is
// opened. The open notification (MM_WIM_OPEN / MM_WOM_OPEN) is sent before
// this returns; MMSYSERR_ALLOCATED when the device refuses to stream.
MMRESULT waveInOpen(HWAVEIN* phwi, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                    DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMATEX* pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen);
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;

// Recording: buffers added to the queue are filled in order at the device's
// pace once started, each returned (WHDR_DONE, MM_WIM_DATA) when full. Stop
// returns the buffer being filled as it is; Reset stops and returns every
// queued buffer (with what it holds). Close fails with WAVERR_STILLPLAYING
// while buffers are queued. A device that goes away returns its buffers.
MMRESULT waveInPrepareHeader(HWAVEIN hwi, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveInUnprepareHeader(HWAVEIN hwi, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveInAddBuffer(HWAVEIN hwi, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveInStart(HWAVEIN hwi);
MMRESULT waveInStop(HWAVEIN hwi);
MMRESULT waveInReset(HWAVEIN hwi);
MMRESULT waveInClose(HWAVEIN hwi);

// Playing: written buffers play in order at the device's pace, each returned
// (WHDR_DONE, MM_WOM_DONE) once heard; with none queued the device plays
// silence. Reset returns every queued buffer at once.
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* pwh, UINT cbwh);
MMRESULT waveOutReset(HWAVEOUT hwo);
MMRESULT waveOutClose(HWAVEOUT hwo);
// The device's wave output volume: low word left, high word right, 0 to
// 0xFFFF (both channels share one control here: the louder one sets it).
MMRESULT waveOutGetVolume(HWAVEOUT hwo, DWORD* pdwVolume);
MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD dwVolume);

// Milliseconds since some fixed point, wrapping after about 49.7 days.
DWORD timeGetTime();
