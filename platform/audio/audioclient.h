// Audio streams on an endpoint: IAudioClient opens a shared-mode stream in
// the endpoint's mix format, and its capture or render service moves the
// packets. Event-driven streams get their event signalled once per device
// period, when a packet has arrived (capture) or room has been made
// (render). Once the endpoint's device has gone, every call answers
// AUDCLNT_E_DEVICE_INVALIDATED.
#pragma once

#include "platform/audio/audiopolicy.h"
#include "platform/audio/wave_format.h"
#include "platform/com/unknwn.h"

using REFERENCE_TIME = LONGLONG;  // 100-nanosecond units

enum AUDCLNT_SHAREMODE { AUDCLNT_SHAREMODE_SHARED = 0, AUDCLNT_SHAREMODE_EXCLUSIVE = 1 };

constexpr DWORD AUDCLNT_STREAMFLAGS_LOOPBACK = 0x00020000;
constexpr DWORD AUDCLNT_STREAMFLAGS_EVENTCALLBACK = 0x00040000;
constexpr DWORD AUDCLNT_STREAMFLAGS_NOPERSIST = 0x00080000;

constexpr DWORD AUDCLNT_BUFFERFLAGS_DATA_DISCONTINUITY = 0x1;  // packets were lost before this one
constexpr DWORD AUDCLNT_BUFFERFLAGS_SILENT = 0x2;              // treat the packet as silence
constexpr DWORD AUDCLNT_BUFFERFLAGS_TIMESTAMP_ERROR = 0x4;

constexpr HRESULT AUDCLNT_E_NOT_INITIALIZED = static_cast<HRESULT>(0x88890001u);
constexpr HRESULT AUDCLNT_E_ALREADY_INITIALIZED = static_cast<HRESULT>(0x88890002u);
constexpr HRESULT AUDCLNT_E_WRONG_ENDPOINT_TYPE = static_cast<HRESULT>(0x88890003u);
constexpr HRESULT AUDCLNT_E_DEVICE_INVALIDATED = static_cast<HRESULT>(0x88890004u);
constexpr HRESULT AUDCLNT_E_NOT_STOPPED = static_cast<HRESULT>(0x88890005u);
constexpr HRESULT AUDCLNT_E_BUFFER_TOO_LARGE = static_cast<HRESULT>(0x88890006u);
constexpr HRESULT AUDCLNT_E_OUT_OF_ORDER = static_cast<HRESULT>(0x88890007u);
constexpr HRESULT AUDCLNT_E_UNSUPPORTED_FORMAT = static_cast<HRESULT>(0x88890008u);
constexpr HRESULT AUDCLNT_E_INVALID_SIZE = static_cast<HRESULT>(0x88890009u);
constexpr HRESULT AUDCLNT_E_DEVICE_IN_USE = static_cast<HRESULT>(0x8889000Au);
constexpr HRESULT AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED = static_cast<HRESULT>(0x8889000Eu);
constexpr HRESULT AUDCLNT_E_EVENTHANDLE_NOT_EXPECTED = static_cast<HRESULT>(0x88890011u);
constexpr HRESULT AUDCLNT_E_EVENTHANDLE_NOT_SET = static_cast<HRESULT>(0x88890014u);
constexpr HRESULT AUDCLNT_S_BUFFER_EMPTY = static_cast<HRESULT>(0x08890001u);

struct IAudioClient : IUnknown {
    static constexpr IID kIID = {0x1CB9AD4C, 0xDBFA, 0x4C32, {0xB1, 0x78, 0xC2, 0xF5, 0x68, 0xA7, 0x03, 0xB2}};

    // Shared mode only, in the mix format (AUDCLNT_E_UNSUPPORTED_FORMAT
    // otherwise). The buffer holds at least hnsBufferDuration and at least
    // two device periods, in whole periods. hnsPeriodicity must be 0.
    virtual HRESULT Initialize(AUDCLNT_SHAREMODE ShareMode, DWORD StreamFlags, REFERENCE_TIME hnsBufferDuration,
                               REFERENCE_TIME hnsPeriodicity, const WAVEFORMATEX* pFormat,
                               const GUID* AudioSessionGuid) = 0;
    virtual HRESULT GetBufferSize(UINT32* pNumBufferFrames) = 0;
    virtual HRESULT GetStreamLatency(REFERENCE_TIME* phnsLatency) = 0;
    // Render: frames queued and not yet played. Capture: frames waiting.
    virtual HRESULT GetCurrentPadding(UINT32* pNumPaddingFrames) = 0;
    // S_OK for the mix format; S_FALSE with *ppClosestMatch (task memory)
    // for another shared-mode format the endpoint could take after
    // conversion; AUDCLNT_E_UNSUPPORTED_FORMAT otherwise.
    virtual HRESULT IsFormatSupported(AUDCLNT_SHAREMODE ShareMode, const WAVEFORMATEX* pFormat,
                                      WAVEFORMATEX** ppClosestMatch) = 0;
    // The shared-mode mix format in task memory (the caller frees it with
    // CoTaskMemFree): WAVEFORMATEXTENSIBLE, 32-bit float.
    virtual HRESULT GetMixFormat(WAVEFORMATEX** ppDeviceFormat) = 0;
    virtual HRESULT GetDevicePeriod(REFERENCE_TIME* phnsDefaultDevicePeriod,
                                    REFERENCE_TIME* phnsMinimumDevicePeriod) = 0;
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;  // S_FALSE when not running
    virtual HRESULT Reset() = 0;  // empties the buffer; only when stopped
    virtual HRESULT SetEventHandle(HANDLE eventHandle) = 0;
    // IAudioCaptureClient (capture endpoints), IAudioRenderClient (render
    // endpoints), IAudioSessionControl.
    virtual HRESULT GetService(REFIID riid, void** ppv) = 0;

protected:
    ~IAudioClient() = default;
};

struct IAudioCaptureClient : IUnknown {
    static constexpr IID kIID = {0xC8ADBD64, 0xE71E, 0x48A0, {0xA4, 0xDE, 0x18, 0x5C, 0x39, 0x5C, 0xD3, 0x17}};

    // The oldest packet: its frames stay valid until ReleaseBuffer. No
    // packet: AUDCLNT_S_BUFFER_EMPTY with 0 frames. A packet already held:
    // AUDCLNT_E_OUT_OF_ORDER. pu64DevicePosition: the frame position of its
    // first frame; pu64QPCPosition: when it was recorded (100 ns).
    virtual HRESULT GetBuffer(BYTE** ppData, UINT32* pNumFramesToRead, DWORD* pdwFlags, UINT64* pu64DevicePosition,
                              UINT64* pu64QPCPosition) = 0;
    // NumFramesRead: all of the packet's frames, or 0 to keep it for the
    // next GetBuffer; anything else is AUDCLNT_E_INVALID_SIZE.
    virtual HRESULT ReleaseBuffer(UINT32 NumFramesRead) = 0;
    virtual HRESULT GetNextPacketSize(UINT32* pNumFramesInNextPacket) = 0;

protected:
    ~IAudioCaptureClient() = default;
};

struct IAudioRenderClient : IUnknown {
    static constexpr IID kIID = {0xF294ACFC, 0x3146, 0x4483, {0xA7, 0xBF, 0xAD, 0xDC, 0xA7, 0xC2, 0x60, 0xE2}};

    // Room for NumFramesRequested frames at the end of the queue
    // (AUDCLNT_E_BUFFER_TOO_LARGE beyond the free space).
    virtual HRESULT GetBuffer(UINT32 NumFramesRequested, BYTE** ppData) = 0;
    // Queues NumFramesWritten of them (AUDCLNT_BUFFERFLAGS_SILENT: as silence).
    virtual HRESULT ReleaseBuffer(UINT32 NumFramesWritten, DWORD dwFlags) = 0;

protected:
    ~IAudioRenderClient() = default;
};

inline constexpr IID IID_IAudioClient = IAudioClient::kIID;
inline constexpr IID IID_IAudioCaptureClient = IAudioCaptureClient::kIID;
inline constexpr IID IID_IAudioRenderClient = IAudioRenderClient::kIID;
