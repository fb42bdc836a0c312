// Records fifteen seconds from one capture endpoint into a WAVE file: the
// endpoint's audio client in shared, event-driven mode, a thread of its own
// that copies every packet into a memory buffer, and the file written in
// one go when the buffer is full. The outcome is posted to a window as
// message 2025 (wParam: the code below; lParam: 1 when the buffer was at
// least 0.95 full).
//
// Reference counted. Start takes a reference for the capture thread, which
// gives it back as it ends (also when it cannot start). Stop may be called
// at any time and again; it waits for the thread. The thread never waits
// for anyone: when packets stop coming it gives up after a few seconds.
// Construction, Initialize, Start, Stop and GetProgress belong to one
// thread (the dialog's).
#pragma once

#include <atomic>

#include "platform/audio/audioclient.h"
#include "platform/audio/mmdeviceapi.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"

constexpr UINT WM_CAPTURE_COMPLETE = 2025;

enum CaptureOutcome : WPARAM {
    kCaptureDone = 0,        // the buffer is full and the file has been written
    kCaptureFailed = 1,      // nothing usable: no file
    kCaptureDeviceLost = 2,  // the stream had to be given up: no file
    kCaptureStopped = 3,     // Stop was called: no file
};

// How long the capture thread waits for a packet before it gives up.
constexpr DWORD kCapturePacketTimeoutMs = 2000;

// What the recording has so far, for a progress display.
struct CaptureProgress {
    ULONGLONG nBytesCaptured = 0;
    ULONGLONG nBufferBytes = 0;  // 0 until the thread has its buffer
    DWORD nBytesPerSecond = 0;
    DWORD nSecondsAsked = 0;  // the length the recording was started for
    float fPeak = 0.0f;  // of the last packet, 0..1 of full scale
};

class CWASAPICapture : public IAudioSessionEvents, public IMMNotificationClient {
public:
    // Takes a reference on the endpoint.
    explicit CWASAPICapture(IMMDevice* pEndpoint);

    bool Initialize();
    bool Start(const wstring16& strOutputPath, HWND hNotifyWnd);
    void Stop();
    CaptureProgress GetProgress() const;
    // Why a finished recording could not be written to its file
    // (ERROR_DISK_FULL, ...); ERROR_SUCCESS otherwise. Read once the outcome
    // has been posted.
    DWORD SaveError() const { return m_dwSaveError; }
    // Whether Start made a capture thread (which will post an outcome).
    bool HasCaptureThread() const { return m_hCaptureThread != nullptr; }

    // IUnknown: answers IUnknown, IAudioSessionEvents, IMMNotificationClient.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // IAudioSessionEvents.
    HRESULT OnDisplayNameChanged(LPCWSTR, const GUID*) override { return S_OK; }
    HRESULT OnIconPathChanged(LPCWSTR, const GUID*) override { return S_OK; }
    HRESULT OnSimpleVolumeChanged(float, BOOL, const GUID*) override { return S_OK; }
    HRESULT OnChannelVolumeChanged(DWORD, float[], DWORD, const GUID*) override { return S_OK; }
    HRESULT OnGroupingParamChanged(const GUID*, const GUID*) override { return S_OK; }
    HRESULT OnStateChanged(AudioSessionState) override { return S_OK; }
    HRESULT OnSessionDisconnected(AudioSessionDisconnectReason DisconnectReason) override;

    // IMMNotificationClient.
    HRESULT OnDeviceStateChanged(LPCWSTR, DWORD) override { return S_OK; }
    HRESULT OnDeviceAdded(LPCWSTR) override { return S_OK; }
    HRESULT OnDeviceRemoved(LPCWSTR) override { return S_OK; }
    HRESULT OnDefaultDeviceChanged(EDataFlow Flow, ERole Role, LPCWSTR NewDefaultDeviceId) override;
    HRESULT OnPropertyValueChanged(LPCWSTR, PROPERTYKEY) override { return S_OK; }

private:
    enum class DrainResult { kMore, kComplete, kLost };

    virtual ~CWASAPICapture();
    static DWORD CaptureThreadProc(LPVOID pContext);
    DWORD DoCaptureThread();
    WPARAM CaptureLoop(BYTE* pBuffer, ULONGLONG nBufferBytes, bool* pbAbandoned);
    DrainResult DrainPackets(BYTE* pBuffer, ULONGLONG nBufferBytes);
    void NoteProgress(const BYTE* pData, UINT32 nFrames, bool bSilent);
    bool DeviceGone();
    bool InitializeStreamSwitch();
    void TerminateStreamSwitch();

    std::atomic<LONG> m_cRef{1};
    IMMDevice* m_pEndpoint = nullptr;
    IAudioClient* m_pAudioClient = nullptr;
    IAudioCaptureClient* m_pCaptureClient = nullptr;
    HWND m_hNotifyWnd = nullptr;
    HANDLE m_hCaptureThread = nullptr;
    HANDLE m_hShutdownEvent = nullptr;
    HANDLE m_hSamplesReadyEvent = nullptr;
    WAVEFORMATEX* m_pMixFormat = nullptr;
    UINT32 m_nFrameSize = 0;
    UINT32 m_nBufferFrames = 0;
    LONG m_nDurationSeconds = 10;
    wstring16 m_strOutputPath;
    ULONGLONG m_nBytesCaptured = 0;
    bool m_bEnableStreamSwitch = false;
    ERole m_eEndpointRole = eConsole;
    HANDLE m_hStreamSwitchEvent = nullptr;
    HANDLE m_hStreamSwitchCompleteEvent = nullptr;
    IAudioSessionControl* m_pSessionControl = nullptr;
    IMMDeviceEnumerator* m_pEnumerator = nullptr;
    LONG m_nEngineLatencyMs = 0;
    std::atomic<bool> m_bInStreamSwitch{false};
    // A client that would not start ends the thread as a failure, not a stop.
    std::atomic<bool> m_bClientStartFailed{false};
    // For GetProgress, written by the capture thread.
    std::atomic<ULONGLONG> m_nProgressBytes{0};
    std::atomic<ULONGLONG> m_nProgressBufferBytes{0};
    std::atomic<float> m_fProgressPeak{0.0f};
    std::atomic<DWORD> m_dwSaveError{ERROR_SUCCESS};
};
