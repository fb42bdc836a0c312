// CWASAPICapture: its life (set-up, start, stop, reference count) and the
// stream-switch notifications. The capture thread is in
// wasapi_capture_thread.cpp.
#include "checkup/wasapi_capture.h"

#include "checkup/capture_buffer.h"
#include "platform/com/com_memory.h"
#include "platform/com/com_runtime.h"
#include "platform/sync/synch.h"

namespace {

// The engine signals m_hSamplesReadyEvent when packets are ready, rather than being polled;
// no-persist keeps the session's volume and mute from being remembered.
constexpr DWORD kStreamFlags = AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_NOPERSIST;
// Turned into 100-nanosecond units for the audio client: 20 × 10000 = 200000.
constexpr LONG kEngineLatencyMs = 20;
// Sizes the buffer through CaptureBufferBytes and is what GetProgress reports as asked.
constexpr LONG kRecordingSeconds = 15;
// An extension longer than any format the endpoints report is a damaged record.
constexpr WORD kMaxFormatExtension = 256;

// Nulls the pointer after releasing it, so Stop can run a second time (explicitly, then from the
// destructor) without releasing anything twice.
template <typename T>
void SafeRelease(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// The same for handles, so each handle is closed at most once.
void SafeClose(HANDLE& h) {
    if (h) CloseHandle(h);
    h = nullptr;
}

}  // namespace

// A null endpoint is accepted here; Initialize then refuses it.
CWASAPICapture::CWASAPICapture(IMMDevice* pEndpoint) : m_pEndpoint(pEndpoint) {
    if (m_pEndpoint) m_pEndpoint->AddRef();
}

CWASAPICapture::~CWASAPICapture() {
    Stop();
    SafeRelease(m_pEndpoint);
}

HRESULT CWASAPICapture::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // IUnknown is answered through the IAudioSessionEvents base, so every IUnknown query returns
    // the same pointer, as COM identity requires.
    if (riid == IID_IUnknown || riid == IID_IAudioSessionEvents) *ppv = static_cast<IAudioSessionEvents*>(this);
    else if (riid == IID_IMMNotificationClient) *ppv = static_cast<IMMNotificationClient*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CWASAPICapture::AddRef() { return static_cast<ULONG>(++m_cRef); }

// Atomic, because the capture thread gives back its reference from its own thread.
ULONG CWASAPICapture::Release() {
    const LONG nCount = --m_cRef;
    if (nCount == 0) delete this;
    return static_cast<ULONG>(nCount);
}

bool CWASAPICapture::Initialize() {
    // An existing shutdown event means Initialize already ran, so a second call fails. After Stop
    // the endpoint is released, so the object cannot be initialized again.
    if (!m_pEndpoint || m_hShutdownEvent) return false;
    // Auto-reset: each signal wakes one wait of the capture thread and is then consumed.
    m_hShutdownEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hSamplesReadyEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hStreamSwitchEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_hShutdownEvent || !m_hSamplesReadyEvent || !m_hStreamSwitchEvent) return false;
    if (FAILED(m_pEndpoint->Activate(IID_IAudioClient, CLSCTX_INPROC_SERVER, nullptr,
                                     reinterpret_cast<void**>(&m_pAudioClient))))
        return false;
    if (FAILED(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER, IID_IMMDeviceEnumerator,
                                reinterpret_cast<void**>(&m_pEnumerator))))
        return false;
    // The engine allocates the record; Stop frees it with CoTaskMemFree.
    if (FAILED(m_pAudioClient->GetMixFormat(&m_pMixFormat)) || !m_pMixFormat) return false;
    // The buffer is sized and the file written from this record: refuse one
    // that cannot describe whole frames, or that would make no sane buffer.
    m_nFrameSize = CaptureFrameSize(*m_pMixFormat);
    // An extensible format needs 22 extension bytes, which the float check on the capture thread
    // reads through WAVEFORMATEXTENSIBLE.
    if (m_nFrameSize == 0 || m_pMixFormat->cbSize > kMaxFormatExtension ||
        (m_pMixFormat->wFormatTag == WAVE_FORMAT_EXTENSIBLE && m_pMixFormat->cbSize < 22) ||
        CaptureBufferBytes(m_nFrameSize, kRecordingSeconds, m_pMixFormat->nSamplesPerSec) == 0)
        return false;
    m_nEngineLatencyMs = kEngineLatencyMs;
    // Shared mode with a 200000 × 100 ns buffer request; GetBufferSize then reports the frames the
    // engine actually gave.
    if (FAILED(m_pAudioClient->Initialize(AUDCLNT_SHAREMODE_SHARED, kStreamFlags,
                                          REFERENCE_TIME(m_nEngineLatencyMs) * 10000, 0, m_pMixFormat, nullptr)) ||
        FAILED(m_pAudioClient->GetBufferSize(&m_nBufferFrames)) ||
        FAILED(m_pAudioClient->SetEventHandle(m_hSamplesReadyEvent)) ||
        FAILED(m_pAudioClient->GetService(IID_IAudioCaptureClient, reinterpret_cast<void**>(&m_pCaptureClient))))
        return false;
    // Notifications are registered only when stream switching is enabled.
    return !m_bEnableStreamSwitch || InitializeStreamSwitch();
}

bool CWASAPICapture::InitializeStreamSwitch() {
    if (FAILED(m_pAudioClient->GetService(IID_IAudioSessionControl, reinterpret_cast<void**>(&m_pSessionControl))))
        return false;
    // Manual-reset and created signalled, so it stays set until it is reset explicitly.
    m_hStreamSwitchCompleteEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    return m_hStreamSwitchCompleteEvent && SUCCEEDED(m_pSessionControl->RegisterAudioSessionNotification(this)) &&
           SUCCEEDED(m_pEnumerator->RegisterEndpointNotificationCallback(this));
}

bool CWASAPICapture::Start(const wstring16& strOutputPath, HWND hNotifyWnd) {
    // Refuses to start before Initialize has succeeded, or while a thread handle from an earlier
    // Start is still held.
    if (!m_pAudioClient || !m_pCaptureClient || !m_pMixFormat || m_hCaptureThread) return false;
    m_nDurationSeconds = kRecordingSeconds;
    m_strOutputPath = strOutputPath;
    m_hNotifyWnd = hNotifyWnd;
    m_nBytesCaptured = 0;
    // The reference is taken before the thread exists, so the thread can never run on a deleted
    // object; it is given back here if the thread cannot be made.
    AddRef();  // the capture thread's
    m_hCaptureThread = CreateThread(nullptr, 0, &CWASAPICapture::CaptureThreadProc, this, 0, nullptr);
    if (!m_hCaptureThread) {
        Release();
        return false;
    }
    // The thread is already running, so it is told to end. m_bClientStartFailed is set before the
    // signal so that CaptureLoop reports kCaptureFailed rather than kCaptureStopped. The thread
    // handle is kept so that Stop still waits for it.
    if (FAILED(m_pAudioClient->Start())) {
        m_bClientStartFailed = true;
        SetEvent(m_hShutdownEvent);
        return false;
    }
    return true;
}

void CWASAPICapture::Stop() {
    if (m_hCaptureThread) {
        // Wakes the thread's wait; the infinite wait then holds until the thread has posted its
        // outcome.
        SetEvent(m_hShutdownEvent);
        WaitForSingleObject(m_hCaptureThread, INFINITE);
        SafeClose(m_hCaptureThread);
    }
    // The client stops and goes before the events it signals are closed.
    if (m_pAudioClient) m_pAudioClient->Stop();
    // Unregisters the notifications before the events that the callbacks signal are closed.
    if (m_bEnableStreamSwitch) TerminateStreamSwitch();
    SafeRelease(m_pCaptureClient);
    SafeRelease(m_pAudioClient);
    SafeClose(m_hShutdownEvent);
    SafeClose(m_hSamplesReadyEvent);
    SafeClose(m_hStreamSwitchEvent);
    // Releases the endpoint here, so the destructor's release later finds it null.
    SafeRelease(m_pEndpoint);
    CoTaskMemFree(m_pMixFormat);
    m_pMixFormat = nullptr;
    SafeRelease(m_pEnumerator);
}

void CWASAPICapture::TerminateStreamSwitch() {
    if (m_pSessionControl) m_pSessionControl->UnregisterAudioSessionNotification(this);
    if (m_pEnumerator) m_pEnumerator->UnregisterEndpointNotificationCallback(this);
    SafeClose(m_hStreamSwitchCompleteEvent);
    SafeRelease(m_pSessionControl);
}

// Reads the values the capture thread stores atomically. Bytes per second comes from the mix
// format, so it reads 0 once Stop has freed that format.
CaptureProgress CWASAPICapture::GetProgress() const {
    CaptureProgress progress;
    progress.nBytesCaptured = m_nProgressBytes;
    progress.nBufferBytes = m_nProgressBufferBytes;
    progress.nBytesPerSecond = m_pMixFormat ? m_pMixFormat->nAvgBytesPerSec : 0;
    progress.nSecondsAsked = static_cast<DWORD>(m_nDurationSeconds);
    progress.fPeak = m_fProgressPeak;
    return progress;
}

HRESULT CWASAPICapture::OnSessionDisconnected(AudioSessionDisconnectReason DisconnectReason) {
    // Device removal or a format change wakes the capture thread through m_hStreamSwitchEvent, and
    // CaptureLoop ends with kCaptureDeviceLost. Other disconnect reasons are ignored.
    if (DisconnectReason == DisconnectReasonDeviceRemoval || DisconnectReason == DisconnectReasonFormatChanged) {
        m_bInStreamSwitch = true;
        SetEvent(m_hStreamSwitchEvent);
        if (DisconnectReason == DisconnectReasonFormatChanged) SetEvent(m_hStreamSwitchCompleteEvent);
    }
    return S_OK;
}

HRESULT CWASAPICapture::OnDefaultDeviceChanged(EDataFlow Flow, ERole Role, LPCWSTR) {
    if (Flow == eCapture && Role == m_eEndpointRole) {
        // exchange sets the switch event only when no switch is already under way, so a removal
        // followed by a default-device change signals it once.
        if (!m_bInStreamSwitch.exchange(true)) SetEvent(m_hStreamSwitchEvent);
        SetEvent(m_hStreamSwitchCompleteEvent);
    }
    return S_OK;
}
