// The wave player: renders a stream of 16-bit mono 16 kHz blocks on one wave
// output device with a one-block look-ahead, lowers quiet passages to half
// level, fills gaps by replaying the tail of the last block, and reports the
// output level and changes of the speaker's volume and mute to its sink.
//
// Lifetime as the recorder's: counted references (atomic), and the worker
// holds the player while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "devhub/audio/audio_media_stream.h"
#include "devhub/audio/message_window.h"
#include "devhub/audio/mixer_access.h"
#include "devhub/support/x_thread.h"
#include "platform/wave/mmsystem.h"

class CSpeakerDevice final : public IAudioMediaStreamRenderer {
public:
    // A new player with one reference (its creator's), or null.
    static CSpeakerDevice* Create();

    ULONG AddRef() override;
    ULONG Release() override;
    LONG SetEventSink(IAudioMediaStreamEvent* pSink, LONG lContext) override;
    LONG GetEventSink(IAudioMediaStreamEvent** ppSink) override;
    LONG Reserved(LONG) override { return 0; }
    // 1 (dropped) while idle, with a full queue, no free buffer or an old
    // sequence number; 0 while muted; E_INVALIDARG for a malformed block or
    // one larger than a buffer; E_FAIL for another format.
    LONG RenderSample(const AudioSample* pSample) override;
    LONG AttachSource(IAudioMediaStreamSource* pSource) override;
    LONG DetachSource(IAudioMediaStreamSource* pSource) override;
    LONG GetDeviceInfo(AudioDeviceInfo* pInfo) override;
    LONG GetCapabilities(LONG* plCapabilities) override;
    LONG GetRange(LONG lType, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) override;
    // 1 master volume, 2 wave output volume, 4 mute.
    LONG GetValue(LONG lType, LONG* plValue) override;
    LONG SetValue(LONG lType, LONG lValue) override;

    LONG Initialize() { return 0; }
    // Plays on the record's wave output device (no record: device 0); with
    // bOpenMixer its mixer controls become available. E_FAIL when the device
    // cannot play, or while an earlier worker is still running.
    LONG Connect(const AudioDeviceInfo* pInfo, BOOL bOpenMixer);
    LONG GetDeviceCount(LONG* plCount);
    LONG GetDeviceByIndex(LONG lIndex, AudioDeviceInfo* pInfo);
    DWORD ThreadMain();

    static constexpr DWORD kBufferBytes = 1280;
    static constexpr size_t kBufferCount = 25;
    static constexpr LONG kQueueLimit = 10;
    static constexpr UINT kStopMessage = 0x625;
    static constexpr DWORD kStopTimeoutMs = 15000;
    static constexpr LONG kLoudLevel = 7999;
    static constexpr LONG kMuteType = 4;

private:
    struct Buffer {
        WAVEHDR header{};
        std::vector<std::int16_t> samples;  // kBufferBytes / 2
        DWORD dwStamp = 0;
        DWORD dwLength = 0;  // bytes used
        bool bPrepared = false;
    };
    class PlayerWindow final : public Window {
    public:
        explicit PlayerWindow(CSpeakerDevice& player) : m_player(player) {}
        ~PlayerWindow() override { Destroy(); }
        LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    private:
        CSpeakerDevice& m_player;
    };

    CSpeakerDevice();
    ~CSpeakerDevice();
    static DWORD WorkerBody(CXThread* pThread, CXThread* pSelf, void* pUser);
    void DropLifeHold();
    bool Close();
    bool StopWorker();
    void FindMixerControls();
    LONG Submit(const std::int16_t* pSamples, DWORD dwBytes, DWORD dwSequence);
    bool Write(Buffer& buffer);
    void OnOpen();
    void OnDone(WAVEHDR* pHeader);
    void OnMixerChange();
    void PumpWhileQueued(DWORD dwTimeoutMs);
    bool ReadScaled(const MixerControlInfo& control, bool bHas, LONG* plValue);
    void FreeBuffers();

    std::recursive_mutex m_mutex;  // the sink, the source, the queues
    std::atomic<LONG> m_lRefs{1};
    std::atomic<int> m_nLifeHolds{1};
    std::shared_ptr<CXThread> m_pThread;
    HANDLE m_hStartEvent = nullptr;
    PlayerWindow m_window{*this};
    std::atomic<HWND> m_hWorkerWindow{nullptr};
    HWAVEOUT m_hWaveOut = nullptr;
    WAVEFORMATEX m_format{};
    LONG m_lWaveIndex = 0;
    AudioDeviceInfo m_deviceInfo{};
    std::atomic<bool> m_bStopped{true};
    std::atomic<bool> m_bRunning{false};
    bool m_bOpened = false;
    std::atomic<bool> m_bMuted{false};
    std::vector<std::unique_ptr<Buffer>> m_buffers;
    std::deque<Buffer*> m_free;
    std::deque<Buffer*> m_pending;
    LONG m_lQueued = 0;
    std::vector<std::int16_t> m_lastBlock;  // 640 samples
    DWORD m_dwLastBlockBytes = 0;
    double m_dGain = 0.0;
    LONG m_lPreviousLevel = 0;
    int m_nLevelCounter = 0;
    LONG m_lLevel = 0;
    bool m_bHaveFirstSequence = false;
    DWORD m_dwFirstSequence = 0;
    IAudioMediaStreamSource* m_pSource = nullptr;
    IAudioMediaStreamEvent* m_pSink = nullptr;
    LONG m_lContext = 0;
    HMIXER m_hMixer = nullptr;
    MixerControlInfo m_master, m_wave, m_mute;
    bool m_bHasMaster = false, m_bHasWave = false, m_bHasMute = false;
    LONG m_lLastWaveVolume = 0, m_lLastMasterVolume = 0, m_lLastMute = 0;
};
