/*
 * Plays 16-bit mono 16 kHz PCM blocks on one wave output device. A worker thread owns the device
 * handle and a hidden window that receives the device's callbacks. Connect starts the worker and
 * waits for it to open the device. Callers then push blocks through RenderSample into Submit,
 * which copies them into a fixed pool of buffers, softens quiet blocks and queues them. The
 * window's done messages return buffers to the pool, report levels to the sink and fill gaps when
 * the queue runs dry. m_mutex guards the handle, the buffers and the sink. DropLifeHold deletes
 * the object when its hold count reaches zero: Release drops one hold when the last reference
 * goes, and the worker drops the hold that Connect took for it.
 */
#include "devhub/audio/speaker_device.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "devhub/audio/block_level.h"
#include "devhub/audio/microphone_control.h"
#include "devhub/audio/wave_device_enumeration.h"
#include "devhub/audio/wave_worker_steps.h"
#include "platform/sync/synch.h"
#include "platform/windows/winuser.h"

namespace {

constexpr HiddenWindowClass kWindowClass{u"audio_player_wnd_proc", 0x0003, 15};
// How long Connect waits for the worker to report that the device opened or failed.
constexpr DWORD kStartWaitMs = 5000;
// The longest the idle worker sleeps before checking its stop flag again.
constexpr DWORD kIdleWaitMs = 15;

}  // namespace

// Returns null instead of throwing when allocation fails.
CSpeakerDevice* CSpeakerDevice::Create() { return new (std::nothrow) CSpeakerDevice; }

// m_lastBlock holds one full buffer of samples for the gap fill in OnDone.
CSpeakerDevice::CSpeakerDevice() : m_lastBlock(kBufferBytes / 2, 0) {
    // Fixed format: 2 bytes per sample, so 16000 × 2 = 32000 bytes per second.
    m_format.wFormatTag = WAVE_FORMAT_PCM;
    m_format.nChannels = 1;
    m_format.nSamplesPerSec = 16000;
    m_format.nAvgBytesPerSec = 32000;
    m_format.nBlockAlign = 2;
    m_format.wBitsPerSample = 16;
    // -1 marks a record with no device yet.
    m_deviceInfo.lWaveIndex = -1;
}

CSpeakerDevice::~CSpeakerDevice() {
    IAudioMediaStreamSource* pSource = nullptr;
    {
        std::lock_guard lock(m_mutex);
        std::swap(pSource, m_pSource);
    }
    if (pSource != nullptr) pSource->Release();  // outside the lock: it may be the source's last
    // The window is destroyed before the buffers; FreeBuffers frees them only when no device
    // handle is held.
    m_window.Destroy();
    FreeBuffers();
}

ULONG CSpeakerDevice::AddRef() { return static_cast<ULONG>(++m_lRefs); }

ULONG CSpeakerDevice::Release() {
    // Decrements through a compare-exchange loop so the count never goes below zero. A Release at
    // 0 returns 0 and changes nothing.
    LONG lRefs = m_lRefs.load();
    do {
        if (lRefs <= 0) return 0;
    } while (!m_lRefs.compare_exchange_weak(lRefs, lRefs - 1));
    // Only the call that takes the count from 1 to 0 closes the device and drops the references'
    // hold. For example, from 2 it returns 1 and does nothing else.
    if (lRefs - 1 > 0) return static_cast<ULONG>(lRefs - 1);
    Close();
    DropLifeHold();
    return 0;
}

void CSpeakerDevice::DropLifeHold() {
    // Whichever of Release and the worker drops the last hold deletes the object, so neither may
    // touch it afterwards.
    if (--m_nLifeHolds == 0) delete this;
}

LONG CSpeakerDevice::SetEventSink(IAudioMediaStreamEvent* pSink, LONG lContext) {
    std::lock_guard lock(m_mutex);
    m_pSink = pSink;
    m_lContext = lContext;
    return 0;
}

LONG CSpeakerDevice::GetEventSink(IAudioMediaStreamEvent** ppSink) {
    if (ppSink == nullptr) return E_FAIL;
    std::lock_guard lock(m_mutex);
    *ppSink = m_pSink;
    return 0;
}

// Returns 1 rather than an error when no device is open or the worker is not running. Any format
// other than 16 kHz 16-bit is E_FAIL.
LONG CSpeakerDevice::RenderSample(const AudioSample* pSample) {
    const AudioSampleFormat* pFormat = SampleFormatOf(pSample);
    const void* pData = SampleDataOf(pSample);
    if (pFormat == nullptr || pData == nullptr) return E_INVALIDARG;
    const SampleFormatFields fields = FieldsOf(pFormat);
    std::lock_guard lock(m_mutex);
    if (m_hWaveOut == nullptr || !m_bRunning) return 1;
    if (fields.dwSampleRate != 16000 || fields.wBitsPerSample != 16) return E_FAIL;
    // Two bytes per sample, so 320 samples give 640 bytes. Submit runs under the lock taken above.
    return Submit(static_cast<const std::int16_t*>(pData), DWORD{fields.wSamples} * 2, fields.dwSequence);
}

LONG CSpeakerDevice::AttachSource(IAudioMediaStreamSource* pSource) {
    std::lock_guard lock(m_mutex);
    // Only one source at a time: a second attach fails until the first is detached. The attached
    // source is held by its own reference.
    if (pSource == nullptr || m_pSource != nullptr) return E_FAIL;
    m_pSource = pSource;
    pSource->AddRef();
    return 0;
}

LONG CSpeakerDevice::DetachSource(IAudioMediaStreamSource* pSource) {
    {
        std::lock_guard lock(m_mutex);
        if (pSource == nullptr || pSource != m_pSource) return E_FAIL;
        m_pSource = nullptr;
    }
    // Outside the lock: the source may go with this reference, and it takes
    // its own lock on the way, which comes before the player's.
    pSource->Release();
    return 0;
}

LONG CSpeakerDevice::GetDeviceInfo(AudioDeviceInfo* pInfo) {
    if (pInfo == nullptr) return E_FAIL;
    std::lock_guard lock(m_mutex);
    *pInfo = m_deviceInfo;
    return 0;
}

LONG CSpeakerDevice::GetCapabilities(LONG* plCapabilities) {
    if (plCapabilities == nullptr) return E_FAIL;
    *plCapabilities = 7;
    return 0;
}

LONG CSpeakerDevice::GetRange(LONG, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) {
    FillVolumeRange(plDefault, plMinimum, plMaximum, plStep);
    return 0;
}

bool CSpeakerDevice::ReadScaled(const MixerControlInfo& control, bool bHas, LONG* plValue) {
    DWORD dwRaw = 0;
    if (!bHas || !ReadMixerValue(m_hMixer, control.dwControlId, &dwRaw)) return false;
    *plValue = MixerToVolume(dwRaw, control.dwMinimum, control.dwMaximum);
    return true;
}

LONG CSpeakerDevice::GetValue(LONG lType, LONG* plValue) {
    if (plValue == nullptr) return E_FAIL;
    if (lType == AUDIO_CONTROL_VOLUME) return ReadScaled(m_master, m_bHasMaster, plValue) ? 0 : E_FAIL;
    if (lType == AUDIO_CONTROL_MUTE) return ReadScaled(m_wave, m_bHasWave, plValue) ? 0 : E_FAIL;
    if (lType == kMuteType) {
        DWORD dwRaw = 0;
        if (!m_bHasMute || !ReadMixerValue(m_hMixer, m_mute.dwControlId, &dwRaw)) return E_FAIL;
        *plValue = dwRaw != 0 ? 1 : 0;
    }
    // Other types return 0 without writing *plValue.
    return 0;
}

LONG CSpeakerDevice::SetValue(LONG lType, LONG lValue) {
    if (lType == AUDIO_CONTROL_VOLUME || lType == AUDIO_CONTROL_MUTE) {
        if (m_bHasMaster) WriteMixerValue(m_hMixer, m_master.dwControlId, VolumeToMixer(lValue, m_master.dwMinimum, m_master.dwMaximum));
        if (m_bHasWave) WriteMixerValue(m_hMixer, m_wave.dwControlId, VolumeToMixer(lValue, m_wave.dwMinimum, m_wave.dwMaximum));
    } else if (lType == kMuteType) {
        // The flag is set before the reset, so Submit drops new blocks and OnDone stops filling
        // gaps. The reset hands the queued buffers back through done messages.
        m_bMuted = lValue != 0;
        HWAVEOUT hWaveOut = nullptr;
        {
            std::lock_guard lock(m_mutex);
            // The handle is read under the lock, and the reset runs after the lock is released.
            hWaveOut = m_hWaveOut;
        }
        if (hWaveOut != nullptr) waveOutReset(hWaveOut);
        if (m_bHasMute) WriteMixerValue(m_hMixer, m_mute.dwControlId, lValue != 0 ? 1 : 0);
    }
    return 0;
}

LONG CSpeakerDevice::GetDeviceCount(LONG* plCount) {
    if (plCount == nullptr) return E_FAIL;
    *plCount = GetWaveDeviceCount(WaveFlow::kOutput);
    return 0;
}

LONG CSpeakerDevice::GetDeviceByIndex(LONG lIndex, AudioDeviceInfo* pInfo) {
    return GetWaveDeviceByIndex(WaveFlow::kOutput, lIndex, pInfo);
}

LONG CSpeakerDevice::Connect(const AudioDeviceInfo* pInfo, BOOL bOpenMixer) {
    // A null record selects wave index 0.
    m_lWaveIndex = pInfo != nullptr ? pInfo->lWaveIndex : 0;
    if (!StopWorker()) return E_FAIL;  // the earlier worker still runs: never a second beside it
    {
        std::lock_guard lock(m_mutex);
        m_bOpened = false;
        m_lQueued = 0;
        // A new connection takes a source's numbering from its start.
        m_bHaveFirstSequence = false;
        m_dwFirstSequence = 0;
    }
    // An auto-reset event that the worker signals once, whether opening succeeds or fails.
    m_hStartEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_pThread = m_hStartEvent != nullptr ? CXThread::Create() : nullptr;
    // WorkerBody drops this hold when the thread ends; it is dropped here at once if the thread
    // never starts.
    ++m_nLifeHolds;
    if (!m_pThread || FAILED(m_pThread->Start(&CSpeakerDevice::WorkerBody, this))) {
        --m_nLifeHolds;
        m_pThread.reset();
        if (m_hStartEvent != nullptr) CloseHandle(m_hStartEvent);
        m_hStartEvent = nullptr;
        Close();
        return E_FAIL;
    }
    // Whether the wait ends by signal or by timeout, only m_bRunning decides success below.
    WaitForSingleObject(m_hStartEvent, kStartWaitMs);
    CloseHandle(m_hStartEvent);
    m_hStartEvent = nullptr;
    if (!m_bRunning) {
        Close();
        return E_FAIL;
    }
    // The mixer is opened on the open device handle, with the worker's window as its notification
    // target. It is set up under the lock.
    if (bOpenMixer) {
        std::lock_guard lock(m_mutex);
        if (OpenMixerFor(reinterpret_cast<UINT_PTR>(m_hWaveOut), MIXER_OBJECTF_HWAVEOUT, m_hWorkerWindow.load(), &m_hMixer))
            FindMixerControls();
        ReadScaled(m_wave, m_bHasWave, &m_lLastWaveVolume);
        ReadScaled(m_master, m_bHasMaster, &m_lLastMasterVolume);
        GetValue(kMuteType, &m_lLastMute);
    }
    return 0;
}

// Master volume on the loudspeaker destination, then the wave output's
// volume and mute, stopping at the first that is missing.
void CSpeakerDevice::FindMixerControls() {
    MIXERLINEW line{};
    if (!FindMixerLine(m_hMixer, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, &line)) return;
    if (!(m_bHasMaster = FindMixerControl(m_hMixer, line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &m_master))) return;
    if (!FindMixerLine(m_hMixer, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, &line)) return;
    if (!(m_bHasWave = FindMixerControl(m_hMixer, line.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &m_wave))) return;
    m_bHasMute = FindMixerControl(m_hMixer, line.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE, &m_mute);
}

bool CSpeakerDevice::StopWorker() { return StopWaveWorker(m_pThread, kStopTimeoutMs); }

// Closes the mixer, marks the worker stopped, posts the stop message and waits. The queue state is
// reset only if the worker really ended.
bool CSpeakerDevice::Close() {
    {
        std::lock_guard lock(m_mutex);
        if (m_hMixer != nullptr) mixerClose(m_hMixer);
        m_hMixer = nullptr;
        m_bHasMaster = m_bHasWave = m_bHasMute = false;
    }
    m_bStopped = true;
    // The posted message wakes a worker that is waiting for input. The flag alone would be seen
    // only after its idle wait.
    if (HWND hWnd = m_hWorkerWindow.load()) PostMessageW(hWnd, kStopMessage, 0, 0);
    const bool bEnded = StopWorker();
    if (bEnded) {
        std::lock_guard lock(m_mutex);
        m_bOpened = false;
        m_lQueued = 0;
    }
    return bEnded;
}

// Runs on the worker thread. The buffers are freed after ThreadMain has cleared the device handle.
// The hold is dropped last, because dropping it may delete the object.
DWORD CSpeakerDevice::WorkerBody(CXThread*, CXThread*, void* pUser) {
    auto* pPlayer = static_cast<CSpeakerDevice*>(pUser);
    const DWORD dwResult = pPlayer->ThreadMain();
    pPlayer->FreeBuffers();
    pPlayer->DropLifeHold();
    return dwResult;
}

DWORD CSpeakerDevice::ThreadMain() {
    // Signals Connect on every failure path, so Connect does not wait out the full timeout.
    auto fail = [this] {
        m_bRunning = false;
        SetEvent(m_hStartEvent);
        return static_cast<DWORD>(E_FAIL);
    };
    if (!m_window.Create(kWindowClass, 0, u"", 0, 0, 0, 0)) return fail();
    const HWND hWnd = m_window.GetHwnd();
    // Published so Close can post to this window and Connect can route mixer notifications to it.
    m_hWorkerWindow = hWnd;
    auto end_window = [this] {
        m_hWorkerWindow = nullptr;
        m_window.Destroy();
    };
    HWAVEOUT hWaveOut = nullptr;
    // A "not found" -1 would open the default device instead.
    if (m_lWaveIndex < 0 || waveOutOpen(&hWaveOut, static_cast<UINT>(m_lWaveIndex), &m_format,
                                        reinterpret_cast<DWORD_PTR>(hWnd), 0, CALLBACK_WINDOW) != MMSYSERR_NOERROR ||
        hWaveOut == nullptr) {
        end_window();
        return fail();
    }
    {
        std::lock_guard lock(m_mutex);
        m_hWaveOut = hWaveOut;
    }
    MSG msg{};
    while (!m_bOpened && PeekMessageW(&msg, hWnd, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) DispatchMessageW(&msg);
    m_bStopped = false;
    {
        AudioDeviceInfo info{};
        // A failed lookup keeps the earlier device record.
        const HRESULT hr = GetWaveDeviceByIndex(WaveFlow::kOutput, m_lWaveIndex, &info);
        std::lock_guard lock(m_mutex);
        if (SUCCEEDED(hr)) m_deviceInfo = info;
    }
    m_bRunning = true;
    // Connect is released only after the handle is published and m_bRunning is true.
    SetEvent(m_hStartEvent);
    const HANDLE hStop = m_pThread ? m_pThread->GetStopEvent() : nullptr;
    bool bLoop = true;
    while (bLoop && !m_bStopped) {
        if (PeekMessageW(&msg, hWnd, 0, 0, PM_REMOVE)) {
            // On the stop message, the device is reset and the queue pumped for up to 1000 ms
            // before the loop is left.
            if (msg.message == kStopMessage) {
                waveOutReset(hWaveOut);
                PumpWhileQueued(1000);
                break;
            }
            DispatchMessageW(&msg);
            continue;
        }
        // The loop ends when the thread's stop event is signaled; a timeout or new input goes
        // round again.
        bLoop = MsgWaitForMultipleObjects(1, &hStop, FALSE, kIdleWaitMs, QS_ALLINPUT) != WAIT_OBJECT_0;
    }
    m_bStopped = true;
    // The reset returns every queued buffer. The pump lets their done messages unprepare the
    // headers before the device is closed.
    waveOutReset(hWaveOut);
    PumpWhileQueued(1000);
    waveOutClose(hWaveOut);
    {
        std::lock_guard lock(m_mutex);
        // Cleared under the lock, so RenderSample, Submit and OnDone see no device from here on.
        m_hWaveOut = nullptr;
    }
    end_window();
    m_bRunning = false;
    return 0;
}

void CSpeakerDevice::PumpWhileQueued(DWORD dwTimeoutMs) {
    ::PumpWhileQueued(m_window.GetHwnd(), m_mutex, m_lQueued, dwTimeoutMs);
}

LRESULT CSpeakerDevice::PlayerWindow::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        // Open, close and done messages are consumed. Mixer changes fall through to the default
        // procedure.
        case MM_WOM_OPEN: m_player.OnOpen(); return 0;
        case MM_WOM_CLOSE: return 0;
        case MM_WOM_DONE: m_player.OnDone(reinterpret_cast<WAVEHDR*>(lParam)); return 0;
        case MM_MIXM_CONTROL_CHANGE: m_player.OnMixerChange(); break;
        default: break;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

void CSpeakerDevice::OnOpen() {
    std::lock_guard lock(m_mutex);
    // A second open message, or one after the handle was cleared, changes nothing. Buffers made
    // once are reused on a later connection.
    if (m_bOpened || m_hWaveOut == nullptr) return;
    m_bOpened = true;
    if (!m_buffers.empty()) return;
    try {
        // Each header points at its own samples and carries its buffer's address in dwUser, which
        // OnDone turns back into the buffer.
        for (size_t i = 0; i < kBufferCount; ++i) {
            auto buffer = std::make_unique<Buffer>();
            buffer->samples.assign(kBufferBytes / 2, 0);
            buffer->header.lpData = reinterpret_cast<char*>(buffer->samples.data());
            buffer->header.dwUser = reinterpret_cast<DWORD_PTR>(buffer.get());
            m_free.push_back(buffer.get());
            m_buffers.push_back(std::move(buffer));
        }
    } catch (const std::bad_alloc&) {
        m_free.clear();
        m_buffers.clear();
        return;
    }
    m_lQueued = 0;
}

bool CSpeakerDevice::Write(Buffer& buffer) {
    buffer.header.dwBufferLength = buffer.dwLength;  // the buffer's own length
    buffer.header.dwFlags = 0;
    // A header that fails to be prepared or written ends up unprepared, and the caller returns the
    // buffer to the pool.
    if (waveOutPrepareHeader(m_hWaveOut, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
    buffer.bPrepared = true;
    if (waveOutWrite(m_hWaveOut, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        waveOutUnprepareHeader(m_hWaveOut, &buffer.header, sizeof(WAVEHDR));
        buffer.bPrepared = false;
        return false;
    }
    // Counts the buffers the device holds; OnDone subtracts one for each buffer returned.
    ++m_lQueued;
    return true;
}

// Called with m_mutex held. Rejects empty, odd-sized or oversize blocks. Muted input is dropped
// with success. A full queue or an empty pool returns 1.
LONG CSpeakerDevice::Submit(const std::int16_t* pSamples, DWORD dwBytes, DWORD dwSequence) {
    if (dwBytes == 0 || dwBytes > kBufferBytes || dwBytes % 2 != 0) return E_INVALIDARG;
    if (m_hWaveOut == nullptr || m_bStopped) return E_FAIL;
    if (m_bMuted) return 0;
    if (m_lQueued > kQueueLimit || m_free.empty()) return 1;
    // The first sequence number after a connect is kept, and later blocks numbered at or below it
    // are refused with 1. For example, after a first block of 100, another 100 or a 99 is refused
    // and 101 is taken.
    if (!m_bHaveFirstSequence) {
        m_bHaveFirstSequence = true;
        m_dwFirstSequence = dwSequence;
    } else if (dwSequence <= m_dwFirstSequence) {
        return 1;
    }
    Buffer* pBuffer = m_free.front();
    m_free.pop_front();
    std::memcpy(pBuffer->samples.data(), pSamples, dwBytes);
    pBuffer->dwLength = dwBytes;
    m_pending.push_back(pBuffer);
    // The very first block only waits; nothing is written until a second block arrives.
    if (m_pending.size() < 2) return 0;
    const Buffer& newest = *m_pending.back();
    // A copy of the newest block is kept for OnDone to extend when the queue runs dry.
    std::copy_n(newest.samples.begin(), newest.dwLength / 2, m_lastBlock.begin());
    m_dwLastBlockBytes = newest.dwLength;
    // The newest block stays pending until the next one arrives: its level
    // decides whether the one before it keeps full gain.
    while (m_pending.size() > 1) {
        Buffer& oldest = *m_pending.front();
        const Buffer& next = *m_pending[1];
        const LONG lLevel = BlockLevel(oldest.samples.data(), oldest.dwLength / 2);
        // A block keeps full gain, and the gain resets to 1, when it, the block before it or the
        // block after it is louder than kLoudLevel. Otherwise ApplyGainRamp scales it and carries
        // m_dGain forward.
        const bool bLoud = lLevel > kLoudLevel || m_lPreviousLevel > kLoudLevel ||
                           BlockLevel(next.samples.data(), next.dwLength / 2) > kLoudLevel;
        if (bLoud) m_dGain = 1.0;
        else ApplyGainRamp(oldest.samples.data(), oldest.dwLength / 2, &m_dGain);
        m_lPreviousLevel = lLevel;
        m_pending.pop_front();
        // A block the device refuses goes back to the pool unplayed.
        if (!Write(oldest)) m_free.push_back(&oldest);
    }
    return 0;
}

void CSpeakerDevice::OnDone(WAVEHDR* pHeader) {
    std::lock_guard lock(m_mutex);
    // A null header only resets the queue count.
    if (pHeader == nullptr) {
        m_lQueued = 0;
        return;
    }
    auto* pBuffer = reinterpret_cast<Buffer*>(pHeader->dwUser);
    // The address in dwUser is used only after it is found among this player's own buffers.
    const bool bOurs = std::any_of(m_buffers.begin(), m_buffers.end(), [&](const auto& b) { return b.get() == pBuffer; });
    if (m_hWaveOut == nullptr || !bOurs) return;
    if (m_pSink != nullptr) {
        AudioSampleFormat format{};
        format.wSize = sizeof(AudioSampleFormat);
        format.wBitsPerSample = 16;
        format.wSamples = static_cast<WORD>(pBuffer->dwLength / 2);
        format.dwSequence = pBuffer->dwStamp;
        format.dwSampleRate = 16000;
        AudioSample sample{};
        sample.bVersion = 1;
        sample.pFormat = &format;
        sample.pData = pBuffer->samples.data();
        // The level is measured on one block in four and reused for the other three, as the
        // counter cycles 0, 1, 2, 3. A muted player reports level 0.
        if (m_nLevelCounter == 0) m_lLevel = BlockLevel(pBuffer->samples.data(), pBuffer->dwLength / 2);
        if (++m_nLevelCounter > 3) m_nLevelCounter = 0;
        m_pSink->OnMediaStreamEvent(AUDIO_EVENT_SPEAKER_LEVEL, &sample, m_bMuted ? 0 : m_lLevel, 0, m_lContext);
    }
    // The buffer is unprepared before it returns to the pool, so Write can prepare it again.
    waveOutUnprepareHeader(m_hWaveOut, pHeader, sizeof(WAVEHDR));
    pBuffer->bPrepared = false;
    --m_lQueued;
    m_free.push_back(pBuffer);
    // Run dry: the tail of the last block again, fading, until blocks come.
    if (m_bMuted || m_bStopped || m_lQueued != 0 || m_dwLastBlockBytes == 0 || m_free.empty()) return;
    Buffer* pFill = m_free.front();
    const size_t count = m_dwLastBlockBytes / 2;
    FillGap(m_lastBlock.data(), count, pFill->samples.data(), count, &m_dGain);
    pFill->dwLength = m_dwLastBlockBytes;
    // The fill replaces the saved last block, so each further fill continues from the one before
    // it.
    std::copy_n(pFill->samples.begin(), count, m_lastBlock.begin());
    // A fill the device refuses stays in the pool.
    if (Write(*pFill)) m_free.pop_front();
}

// The mixer's controls are set up by Connect on the caller's thread under
// the lock, so a notification handled here never sees them half made.
void CSpeakerDevice::OnMixerChange() {
    std::lock_guard lock(m_mutex);
    // A reading that fails keeps the recorded value, so a failed read is never reported as a
    // change.
    LONG lWave = m_lLastWaveVolume;
    LONG lMaster = m_lLastMasterVolume;
    LONG lMute = m_lLastMute;
    ReadScaled(m_wave, m_bHasWave, &lWave);
    ReadScaled(m_master, m_bHasMaster, &lMaster);
    GetValue(kMuteType, &lMute);
    const LONG lPreviousWave = m_lLastWaveVolume;
    const LONG lPreviousMute = m_lLastMute;
    m_lLastWaveVolume = lWave;
    m_lLastMasterVolume = lMaster;
    m_lLastMute = lMute;
    if (m_pSink != nullptr && lWave != lPreviousWave)
        m_pSink->OnMediaStreamEvent(AUDIO_EVENT_SPEAKER_VOLUME, nullptr, lPreviousWave, lWave, m_lContext);
    if (m_pSink != nullptr && lMute != lPreviousMute)
        m_pSink->OnMediaStreamEvent(AUDIO_EVENT_SPEAKER_MUTE, nullptr, lPreviousMute, lMute, m_lContext);
}

void CSpeakerDevice::FreeBuffers() {
    std::lock_guard lock(m_mutex);
    if (m_hWaveOut != nullptr) return;  // never while the device may hold one
    // Pending blocks point into the pool, so they are dropped before the buffers are freed.
    m_pending.clear();
    m_free.clear();
    m_buffers.clear();
}
