// The wave recorder: captures 16-bit mono 16 kHz audio from one wave input
// device in blocks of 20 ms on a worker thread, hands every block to the
// renderers attached to it and a level (recomputed every tenth block) to its
// event sink.
//
// Lifetime: clients count references (atomically); the worker thread holds
// the recorder too while it runs, so a worker that does not stop in time
// keeps the buffers, mutex and window state it uses until it ends, and a
// connection is then refused rather than a second worker started beside it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devhub/audio/audio_media_stream.h"
#include "devhub/audio/message_window.h"
#include "devhub/audio/mixer_access.h"
#include "devhub/support/x_thread.h"
#include "platform/wave/mmsystem.h"

class CMicrophoneDevice final : public IAudioMediaStreamSource {
public:
    // A new recorder with one reference, or null.
    static CMicrophoneDevice* Create();

    ULONG AddRef() override;
    ULONG Release() override;
    LONG AddRenderer(IAudioMediaStreamRenderer* pRenderer) override;
    LONG RemoveRenderer(IAudioMediaStreamRenderer* pRenderer) override;
    LONG SetEventSink(IAudioMediaStreamEvent* pSink, LONG lContext) override;
    LONG GetEventSink(IAudioMediaStreamEvent** ppSink) override;
    LONG GetDeviceInfo(AudioDeviceInfo* pInfo) override;
    LONG GetCapabilities(LONG* plCapabilities) override;
    LONG GetRange(LONG lType, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) override;
    LONG GetValue(LONG lType, LONG* plValue) override;
    LONG SetValue(LONG lType, LONG lValue) override;
    LONG IsSupported(LONG lType, LONG* plSupported) override;

    LONG Initialize() { return 0; }
    LONG SetFormat(const WAVEFORMATEX* pFormat);
    LONG GetFormat(WAVEFORMATEX* pFormat);
    // Chooses the device (by interface path, else the record's index; no
    // record: device 0) and, with bStart, captures from it until closed.
    // E_FAIL when capture cannot start (the recorder is then closed), or
    // while an earlier worker is still running.
    LONG Connect(const AudioDeviceInfo* pInfo, LONG lReserved, BOOL bStart);
    LONG GetDeviceCount(LONG* plCount);
    LONG GetDeviceByIndex(LONG lIndex, AudioDeviceInfo* pInfo);
    // The worker's body: the window, the device, the message loop.
    DWORD ThreadMain();

    static constexpr DWORD kBufferBytes = 640;  // 320 samples, 20 ms
    static constexpr size_t kBufferCount = 25;
    static constexpr UINT kStopMessage = 0x5C1;
    static constexpr DWORD kStopTimeoutMs = 15000;

private:
    struct Buffer {
        WAVEHDR header{};
        std::vector<BYTE> data;
        DWORD dwStamp = 0;
    };
    class RecorderWindow final : public Window {
    public:
        explicit RecorderWindow(CMicrophoneDevice& recorder) : m_recorder(recorder) {}
        ~RecorderWindow() override { Destroy(); }
        LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    private:
        CMicrophoneDevice& m_recorder;
    };

    CMicrophoneDevice();
    ~CMicrophoneDevice();
    static DWORD WorkerBody(CXThread* pThread, CXThread* pSelf, void* pUser);
    void DropLifeHold();
    // Stops the worker; false when it did not end in time.
    bool Close();
    bool StopWorker();
    void FindMixerControls();
    void OnOpen();
    void OnData(WAVEHDR* pHeader);
    void Deliver(Buffer& buffer);
    bool QueueBuffer(Buffer& buffer);
    void PumpWhileQueued(DWORD dwTimeoutMs);
    bool ReadVolume(LONG* plVolume);
    bool ReadMute(LONG* plMute);
    void FreeBuffers();

    std::recursive_mutex m_mutex;  // the renderers, the sink, the buffers
    std::vector<IAudioMediaStreamRenderer*> m_renderers;
    std::atomic<LONG> m_lRefs{0};
    std::atomic<int> m_nLifeHolds{1};  // the clients together, and a running worker
    std::shared_ptr<CXThread> m_pThread;
    HANDLE m_hStartEvent = nullptr;
    RecorderWindow m_window{*this};
    std::atomic<HWND> m_hWorkerWindow{nullptr};
    HWAVEIN m_hWaveIn = nullptr;  // the worker's; read by Connect once the worker runs
    std::atomic<bool> m_bStopped{true};
    std::atomic<bool> m_bRunning{false};
    bool m_bOpened = false;
    LONG m_lQueued = 0;
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    WAVEFORMATEX m_format{};
    AudioDeviceInfo m_deviceInfo{};
    LONG m_lWaveIndex = 0;
    std::u16string m_deviceName;
    DWORD m_dwSequence = 1;
    IAudioMediaStreamEvent* m_pSink = nullptr;
    LONG m_lContext = 0;
    int m_nLevelCounter = 0;
    LONG m_lLevel = 0;
    LONG m_lReserved = 0;
    HMIXER m_hMixer = nullptr;
    MixerControlInfo m_volume;
    bool m_bHasVolume = false;
    LONG m_lMuteControlId = -1;
    std::atomic<LONG> m_lLastMuteWritten{0};  // also silences captured blocks
    LONG m_lLastVolume = 0;
    LONG m_lLastMute = 0;
};
